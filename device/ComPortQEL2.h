#pragma once
// The device port of the framed sensor protocol: a CComPort whose
// transactions are framed by default, with one method per device command.
//
// A command is one request whose payload begins with the command byte and
// one answer whose payload begins with the same byte (the echo), followed by
// the data. Numbers inside payloads are big-endian; single-byte arguments are
// the low byte of the caller's value. Every method returns true on success
// and leaves the code in its error out-parameter: 0 on success; 50 when the
// answer echoes another command; 51 for answer data out of range; 53 for
// parameters the device refused; 105 while the port is busy with another
// transaction; 258 for a request this protocol cannot carry; 261 for
// arguments that give no valid request (nothing is sent for these two); else
// the port's transport code (14 time-out, 263 an answer that never ended,
// 52 write failed, 259 not connected, frame errors) or the device's code 100
// to 127 from an error answer (names in modules/ErrorCodes.h). The
// methods never show messages; callers look the text up by the code.
//
// Everything the device answers is checked against the answer's length
// before it is used; counts the device reports never reach past its answer.
#include "device/ComPortPure.h"

#include <cstdint>
#include <string>
#include <vector>

class CalibrationCurveData;
class QPlainTextEdit;
class TStringList;

// Request and result of ReadStoredRecords / ReadCurrentRecord.
struct RecordRequest {
    int32_t Request = 0;         // sent as it is: low 6 bits the records wanted
    int32_t RecordWidth = 0;     // bytes per record when no channel codes are given
    int32_t RecordsReceived = 0; // answer byte 1, signed
    int32_t Status = 0;          // answer byte 2 (0xA2 unsigned, 0xA1 signed)
};

// Request and result of ReadValueBlock.
struct ValueBlockRequest {
    int32_t Request = 0;         // low 6 bits the records wanted
    int32_t RecordsReceived = 0; // answer byte 1, signed
    int32_t Status = 0;          // answer byte 2, unsigned
    // A streamed frame only: bytes the listen passed over in front of it
    // that begin no frame (the rest of one whose start was spoiled, or
    // line noise).
    int32_t Skipped = 0;
    // After a request that acknowledged a block failed, the block taken
    // last: its values, its data sets and the count held behind it. A
    // request that does not acknowledge it brings it again first when the
    // device never heard the one that did.
    struct {
        std::vector<int32_t> Values;
        int32_t Sets = 0;
        int32_t Behind = 0;
    } Last;
};

class CComPortQEL2 : public CComPort {
public:
    // Time-out of the sweep and of block writes, which the device needs
    // longer for than the port's default.
    static constexpr int LongTimeoutMs = 3000;
    static constexpr int WordTimeoutMs = 2000;

    CComPortQEL2();
    ~CComPortQEL2() override;

    // --- service mode
    // 'Q': leaves service mode; the state byte '<' clears inService.
    bool QuitServiceMode(int& error, bool& inService);
    // 0x0D with the access code (0 only asks): '>' sets inService, '<'
    // clears it, any other state byte is error 51. The code never appears in
    // the vuz.
    bool check_ServiceMode(int& error, uint32_t accessCode, bool& inService);

    // --- identity and simple values
    bool ReadConfigWord(int& error, int index, uint16_t& value);  // 'K'; index 1: curves stored
    bool ReadSerialNumber(int& error, uint32_t& serialNumber);    // 's'
    bool ReadIdentification(int& error, std::string& text);       // 'n'
    bool ReadVersion(int& error, std::string& text);              // 'V'
    bool ReadDeviceType(int& error, int& type);                   // 'X', signed byte
    // 'T': 0.1 degC, signed; an answer to another command also sets value
    // to 134217728.
    bool ReadTemperature(int& error, int& value);
    bool ReadSetting(int& error, int index, uint16_t& value);     // 'A'; value unchanged on failure
    bool ReadTableAddress(int& error, int index, uint16_t& address); // 0xEF
    bool ReadChannelKind(int& error, int channel, uint8_t& kind); // 0x94

    // --- measuring
    // 'W' from, to, step (each sent as 16 bits); time-out 3000 ms. points is
    // (to - from) / step + 1, or 1 when from equals to or step is 0; more
    // than 63 points do not fit one answer (261, nothing sent). On success
    // frequencies holds from, from + step, ... up to and including to (at
    // most points entries; none when to is below from); first and second
    // values hold the two words of each point, each raised to at least 1.
    bool Sweep(int& error, int from, int to, int step, int& points, std::vector<int>& frequencies,
               std::vector<int>& firstValues, std::vector<int>& secondValues);
    // '@' of measurement type 0 to 22 except 8 (258 otherwise, nothing
    // sent); the low 16 bits of parameters[0..2] are sent as the type needs.
    // values receives the 16-bit answer words.
    bool ReadMeasurement(int& error, int type, const int32_t parameters[3], std::vector<int32_t>& values);
    // 'y': k = ValuesPerDataSet(first, last) values per record; values
    // receives records received x k words, record after record.
    bool ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request, std::vector<int32_t>& values);
    // The values one record of a block read of the sub-sensors first to last
    // holds: k = last - first + 1, less k / 16.
    static int ValuesPerDataSet(int first, int last);
    // 0xA2 / 0xA1. channelCodes: a zero-terminated list of quantity ids,
    // one per channel, whose catalogue widths give the record width; null to
    // use request.RecordWidth. pointers[0] is the first record in the
    // receive buffer; with channel codes, entry r x c + j points at channel j
    // of record r. The pointers stay valid until the port's next transaction.
    bool ReadStoredRecords(int& error, RecordRequest& request, const uint8_t* channelCodes,
                           std::vector<const uint8_t*>& pointers);
    bool ReadCurrentRecord(int& error, RecordRequest& request, const uint8_t* channelCodes,
                           std::vector<const uint8_t*>& pointers);

    // --- calibration curves in the device
    bool ReadCurvePoint(int& error, int curve, int point, uint16_t& fiValue, uint16_t& targetValue); // 'J'
    bool ReadCurveParameter(int& error, int curve, int index, uint16_t& value);                      // 'L'
    bool ReadCurveText(int& error, int curve, int index, std::string& text);                         // 'e'

    // --- device memory
    // 0xF4; the device echoes the value, another value is error 51.
    bool WriteWord(int& error, uint16_t address, uint16_t value);
    // 0xF5; value is 0 until the answer is there.
    bool ReadWord(int& error, uint16_t address, uint16_t& value);
    // 0xF2 with 2^n data bytes (n 0 to 7), or n 255 without data to finish a
    // write sequence; time-out 3000 ms. status gets the device's status
    // whenever the echo is right: 5 (block taken) and 6 (device restarts)
    // give true, 4 error 53, any other 51.
    bool WriteBlock(int& error, uint16_t address, int sizeExponent, const uint8_t* data, int& status);

    // How often a request is sent in all while its answer is lost or
    // spoiled on the line or the device did not hear it: a read, a poll and
    // a write each cost one more request then, not what they carry.
    static constexpr int LineAttempts = 3;

    // --- checked writes (ComPortQEL2Memory.cpp)
    // A write whose answer is lost or spoiled on the line is sent again, at
    // most LineAttempts times in all; the device's own error answer ends
    // the attempts at once. A memory write goes out again only once a read
    // shows that the device does not hold it yet: a write that landed is not
    // sent twice. answerLost is set when the device held a write whose
    // answer was lost.
    // 0xF4, the word read back (0xF5) after an attempt without its answer.
    bool StoreWord(int& error, uint16_t address, uint16_t value, bool& answerLost);
    // 'M': sets a setting to value; true when the answer echoes 'M'. The
    // device is in the same state however often it arrives, so it goes out
    // again without asking first: a setting written back unchanged (which
    // restarts the sensor's measuring with its curve) reads back the same
    // whether the write arrived or not.
    bool WriteSetting(int& error, int index, int value);
    // The memo's note behind a write whose answer was lost and that the
    // device was found to hold.
    static std::string AnswerLostText();

    // --- data sets of handhelds
    bool ReadDataSetInfo(int& error, int dataSet, int item, int& value); // 0x90, signed byte
    bool ReadDataSetText(int& error, int item, std::string& text);       // 0x91
    bool ReadDataSetValue(int& error, int item, uint16_t& value);        // 0x92

    // --- composite operations (ComPortQEL2Memory.cpp)
    // Writes a calibration set's memory image, given as the lines of its
    // ".hex" file, in 64-byte blocks with gaps filled by 0xFF, then finishes
    // the write sequence so that the device restarts with the new set.
    // targetAddress -1 keeps the lines' addresses, else moves the image to
    // start there. Progress and failures go to memo (may be null). True when
    // every block was taken and the finishing request was answered with 6.
    // A block whose answer is lost is read back before it goes out again; a
    // finishing request whose answer is lost, by asking whether the device
    // left service mode (it restarts).
    bool WriteHexImage(const TStringList& lines, QPlainTextEdit* memo, int targetAddress);
    // Reads texts, parameters and points of the curve whose number curve
    // holds. Partly filled after a failure.
    bool ReadCalibrationCurve(CalibrationCurveData& curve, int& error);
    // Widens a range around startFrequency by step on each side until each
    // side meets the device's limit. rangeText (may be null) gets "low-high"
    // after every successful sweep. True when both ends were found.
    bool FindSweepRange(int startFrequency, int step, int& low, int& high, std::string* rangeText);

    // The listens to a streaming device are over: frames they kept are
    // dropped at the next transaction.
    void EndStreamListening();

private:
    // One command transaction of sendCount payload bytes: sends, waits and
    // checks that at least minAnswer bytes arrived and that they echo the
    // command. Sets error in every case.
    // Payload bytes [hideFrom, hideFrom + hideCount) are kept out of the vuz.
    bool Command(int& error, int sendCount, int expected, int timeout = 0, int minAnswer = -1, int hideFrom = 0,
                 int hideCount = 0);
    // The zero-terminated text behind the echo of a successful text answer.
    std::string AnswerText() const;
    // A block read's answer payload (count bytes, k values a record): the
    // records it counts, the count held behind them and their values; false
    // when the records counted do not lie inside it.
    static bool ValueBlockOf(const uint8_t* payload, int count, int k, int& received, int& behind,
                             std::vector<int32_t>& values);
    bool ReadRecords(int& error, uint8_t command, RecordRequest& request, const uint8_t* channelCodes,
                     std::vector<const uint8_t*>& pointers);
    bool ReadText(int& error, int sendCount, std::string& text);
    // 'M', one attempt.
    bool SendSetting(int& error, int index, int value);
    // A command with a one-byte index answered by one 16-bit word.
    bool IndexedWord(int& error, uint8_t command, int index, uint16_t& value);
    // 0xF2 of a 64-byte block, or of the finishing request (data null),
    // checked as the writes above.
    bool StoreBlock(int& error, uint16_t address, const uint8_t* data, int& status, bool& answerLost);
};
