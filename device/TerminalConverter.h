#pragma once
// The terminal converter: turns what a handheld device, a lab device, a data
// file or the clipboard delivers into measurement fields, hands them over as
// its result list and writes that list as the terminal buffer file (a project
// file). One converter serves one kind of source (its Mode), fixed when it is
// created. It also erases a raw-stream handheld after a download and reads
// the calibration set of a sensing head plugged into a framed handheld.
//
// Every read fills the working list; CommitFields moves it into the result
// list (asking before earlier results are replaced) and makes the field
// names unique. Readers report through Status and never pass an error on.
//
// Device data is outside input: every length is checked before use, every
// loop over device answers is bounded, and an erase is sent only when the
// device holds exactly the data that was downloaded, completely, and saved.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "platform/StringList.h"

#include "device/CalibrationCurveData.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CComPortQEL2;

// The kind of an import source.
enum ConverterMode {
    ConverterRawHandheld = 2,    // Kelmo520: one raw request, the memory as an unframed stream
    ConverterFramedHandheld = 3, // Kelmo640: framed directory walk
    ConverterLabDevice = 4,      // KelmoLab: framed directory walk of recordings
    ConverterTextTable = -1,     // any other value: a text table (the open routine uses 9)
};

// The state of a converter (Status).
enum ConverterStatus {
    ConverterIdle = 0,             // nothing done yet
    ConverterReading = 2,          // a read is under way (or gave up before reaching the device)
    ConverterNothing = 1,          // nothing to read / nothing read; after an erase: the device is empty
    ConverterFieldsRead = 3,       // fields read; after an erase: data are still (or may be) in the device
    ConverterErasing = 4,
    ConverterDeclined = 5,         // the user declined (replacing results, erasing) or cancelled
    ConverterFailed = -1,          // the read failed
    ConverterEraseNotSent = -2,    // no erase was sent (port, device type, or data not safely kept)
    ConverterNoCalibration = -3,   // calibration read not possible with this device type
    ConverterNoTable = -5,         // the text gives no table
};

// What the tunnel read of a sensing head's calibration set fills. The
// calibration subsystem's set implements it, so that this layer needs no
// knowledge of its classes.
class SensorCalibrationTarget {
public:
    virtual ~SensorCalibrationTarget() = default;
    // The identity read from the head: state 1 (read), the name
    // ("Sensor_" and the serial number), the number (the serial number),
    // the revision, the curve count as the head reports it and the set's
    // base address.
    virtual void SetIdentity(const std::string& name, uint32_t number, int revision, int curveCount,
                             int baseAddress) = 0;
    // A new curve of the set's kind, numbered number (1 ..), to be read.
    virtual std::unique_ptr<CalibrationCurveData> NewCurve(int number) = 0;
    // Takes a curve that was read whole; the set lists it under its name.
    virtual void AddCurve(std::unique_ptr<CalibrationCurveData> curve) = 0;
    // The number of curves read, when some could not be read.
    virtual void SetCurveCount(int count) = 0;
};

// Why a text table was refused when its text holds no line but blanks.
std::string EmptyTableText();

class CTerminalConverter {
public:
    static constexpr int ReceiveBufferSize = 32767;
    // The raw handheld's requests: identify (answered with '2' and two more
    // bytes), send the whole memory, erase it.
    static constexpr uint8_t RawIdentifyRequest = 0x92;
    static constexpr uint8_t RawStreamRequest = 0x82;
    static constexpr uint8_t RawEraseRequest = 0x87;

    CTerminalConverter(CComPortQEL2* mainPort, CComPortQEL2* secondPort, int mode, const CFarbProfil* colourSource,
                       uint32_t lowColour, uint32_t highColour);
    ~CTerminalConverter();
    CTerminalConverter(const CTerminalConverter&) = delete;
    CTerminalConverter& operator=(const CTerminalConverter&) = delete;

    // Reads the source of the converter's mode (text: the lines of a text
    // table, for the text modes). Status and result as the readers set them;
    // an error raised inside a reader gives status -1 and false.
    bool Convert(TStringList* text);
    // The same for a text table given as one text (lines broken at CR LF,
    // CR or LF), read in place: a table of many megabytes costs the import
    // little more than its values. Device modes read nothing here.
    bool ConvertText(std::string_view text);

    // The readers (checkOnly: the check before and after an erase).
    bool ReadRawStream(bool checkOnly);
    bool ReadHandheldDevice(bool checkOnly);
    bool ReadLabDevice(bool checkOnly);
    bool ImportTextTable(TStringList* lines);
    bool ImportText(std::string_view text);
    // Converts the count bytes at the start of ReceiveBuffer as a complete
    // raw download and commits the fields (the second half of
    // ReadRawStream, after the transfer).
    bool ConvertRawStream(int count);
    // How often the raw stream is asked for at most until two answers agree
    // (a stream without a check byte is proven only so).
    static constexpr int RawStreamReads = 4;

    // Results.
    bool CommitFields();
    // What a failed or cancelled read completed, held back because taking
    // it over would replace earlier results: offered to the user after the
    // failure was reported, with failure (what went wrong) leading the
    // question. True when the user took it over (PartialResults is set,
    // the status stays that of the failure); otherwise it is dropped.
    bool PartialResultsPending() const { return partialPending_; }
    bool OfferPartialResults(const std::string& failure);
    std::string FindDuplicateName() const;
    // Writes the result list as the terminal buffer file. False (with the
    // reason shown to the user) when it could not be written; the previous
    // file is then unchanged.
    bool SaveToFile(const std::string& path);
    // Writes the result list as the terminal buffer file at path and reads
    // that file back: the file as read, or null when it was not written
    // (written false; the results stay as they were, and the user has been
    // told which file and why) or could not be read (errorCode and reason as
    // CQelDatei::Open gives them). loaded is what was read of the buffer
    // file before (null: nothing could be read): a buffer file holding what
    // was not read is kept as a copy first (KeepUnreadableBuffer), and not
    // written over when no copy can be made. Once written, the results keep
    // no tables of their own (CMessfeld::ReleaseValues): the file holds
    // them, and a big import never holds its table more than twice.
    std::unique_ptr<CQelDatei> StoreAndReadBack(const std::string& path, const CQelDatei* loaded, bool& written,
                                                int& errorCode, std::string* reason, CQelDatei::UnreadReport report);

    // Erasing a raw-stream handheld.
    bool CanClearDevice() const { return Mode == ConverterRawHandheld; }
    // This converter downloaded the device's data whole, so an erase can
    // compare the device with them.
    bool HasDownloadToCompare() const { return !downloadedStream_.empty(); }
    bool CheckDevice();
    bool SendClearCommand();
    bool ClearDevice(int dataSet);

    // Calibration set of the sensing head behind a framed handheld.
    bool ReadSensorCalibration(SensorCalibrationTarget* set);
    bool ReadSensorCalibrationViaTunnel(SensorCalibrationTarget* set, int& error);

    // Recognising the device behind the port before a download.
    // The raw handheld answers its identify request with '2' first.
    static bool IsRawHandheldAnswer(const uint8_t* answer, int count);
    // A lab device's version or identification text: "KLab" at its start,
    // or "KLab" or "VUZ" of a "KControl" right after its first '@'.
    static bool IsLabDeviceText(const std::string& text);
    enum class LabIdentity { Failed = -1, Incompatible = 0, Recognised = 1 };
    // 'V', and when its text is not recognised 'n'. A device that does not
    // answer 'n' counts as recognised, with its version text. text gets the
    // recognised text; error the code of a failed 'V'.
    static LabIdentity IdentifyLabDevice(CComPortQEL2& port, std::string& text, int& error);

    // Asks a running download to stop: framed walks stop before their next
    // command, a raw stream ends at once (the line is closed). What was
    // received completely is kept.
    void Cancel();

    // Public state read by the import dialog, the open routine and the tree.
    CComPortQEL2* MainPort;
    CComPortQEL2* SecondPort;
    int Mode;
    uint32_t LowColour;
    uint32_t HighColour;
    const CFarbProfil* ColourSource;
    OwningVector<CMessfeld> WorkingList;
    uint8_t ReceiveBuffer[ReceiveBufferSize] = {};
    bool SameDevice = false;
    OwningVector<CMessfeld> Results;
    int Status = ConverterIdle;
    uint32_t DeviceSerial = 0;
    std::string ProgressText;
    // What the last read lost for good, named for the user, one line each:
    // the data sets, blocks or curves it could not read, and why. Empty
    // when it lost nothing. A read that lost something never reports
    // success.
    std::vector<std::string> Lost;
    // A failed or cancelled read that still committed the fields it had
    // received completely: the caller keeps them like a successful read's
    // and reports the failure.
    bool PartialResults = false;
    // The device's data sets the working list holds, where they are not one
    // field each (a framed handheld's single values close a data set whose
    // grid is a field of its own); -1: one field each. The result list's
    // count of them, once taken over.
    int WorkingDataSets = -1;
    int ResultDataSets = 0;
    // The last raw download held every data set its count announced.
    bool LastStreamComplete = false;
    // The result list has been written since it was last committed.
    bool ResultsSaved = false;
    // New results would replace imported data that are kept nowhere else
    // (the terminal buffer file of an earlier import, not stored in a
    // project): committing them asks first, as for results of this
    // converter's own.
    bool ReplacesKeptData = false;
    // The last erase was not sent to keep data safe (the data downloaded
    // were not saved, or there is no download of this converter's own to
    // compare the device with); the user has been told.
    bool EraseRefused = false;
    // The silence on the line that ends the raw stream (the device sends its
    // memory without a length).
    int RawSilenceMs = 2000;

private:
    // The fields of the working list are deleted.
    void ClearWorkingList();
    // Received bytes of the raw download: at most the buffer's size.
    int ReceivedRawCount() const;
    bool RequestRawStream(uint8_t command, int& count);
    // What identifies the device's data in a stream of count bytes.
    std::vector<uint8_t> StreamDataPart(int count) const;
    void DumpRawStream(int count) const;
    // Converts what at least two of streams (no two of which are the same)
    // agree on from their start: the data sets whole inside it.
    bool ConvertProvenStream(const std::vector<std::vector<uint8_t>>& streams);
    // Parses the stream into the working list; false when it ended before
    // every announced data set was read. wholeOnly: a data set cut off by
    // the end of the stream is dropped instead of padded.
    bool ParseRawStream(int count, bool checkOnly, bool& verdict, bool wholeOnly);
    // Commits what a failed read had completed; holds it back, without a
    // question, when earlier results would be replaced (see
    // OfferPartialResults).
    bool CommitPartial();
    // Adds a line to Lost: what was lost, and the text of the error that
    // lost it (none for 0).
    void NoteLost(const std::string& what, int error);
    // Moves the working list into the result list with unique names.
    void TakeWorkingList();
    bool partialPending_ = false;
    // Runs a reader as Convert does: status 2 first, an error it raises
    // gives status -1 and false.
    template <typename Reader> bool RunReader(Reader read);
    // The table of lines (the first one trimmed) into one field.
    bool ImportTableLines(const std::vector<std::string_view>& lines);

    bool cancelled_ = false;
    bool downloading_ = false;
    // The data part of the last complete, committed raw download (count byte
    // and data sets), compared with the device before an erase.
    std::vector<uint8_t> downloadedStream_;
    std::vector<uint8_t> checkedStream_;
    // The check before an erase: CheckDevice, read a second time when a raw
    // stream differs from the download. checkFailed_ tells that no
    // trustworthy answer came (none whole, or two that differ).
    bool ConfirmDeviceForErase();
    // Refuses an erase that would not keep the data safe, and tells the user.
    // The erase is not sent: text 2017, and the reason behind it.
    void RefuseErase(const std::string& reason);
    bool checkFailed_ = false;
};

// Keeps a copy of the terminal buffer file at path, which holds what could
// not be read, before it is replaced: the first free name of path ".bak",
// ".bak2", ... The user learns where the copy is; false (the user told which
// copy could not be made and why) when none could be made: the file must
// then stay as it is.
bool KeepUnreadableBuffer(const std::string& path);
