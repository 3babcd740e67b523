#pragma once
// Device profiles of the devices whose stored data the import downloads,
// built on the device simulator:
//
// - RawHandheld: the older handheld that answers single command bytes on an
//   unframed line (identify 0x92, memory stream 0x82, erase 0x87); its
//   memory is one byte stream (RawStreamBuilder composes one).
// - FramedHandheld: the handheld with a directory of data sets and items
//   over the framed protocol (0x90 item flags, 0x91 texts, 0x92 values, 0xA2
//   the words of a grid), and a sensing head behind its tunnel channel 1
//   that holds a calibration set.
// - LabDevice: the lab device with numbered data sets of channels and blocks
//   of records (0x90 blocks, 0x94 channel kinds, 0xA2 records, curves by 'e',
//   'L' and 'K').
//
// Record requests (0xA2): a request byte of 0x40 asks only for the count
// (answer: 0 records, status = the number stored, capped at 255); a request
// with bit 0x80 and n records sends the next chunk, the same request without
// 0x80 sends the last chunk again. A chunk answer holds the records sent, the
// number still stored behind them and n records' room, unused room padded,
// so that its length is what the request announces.
//
// Profiles keep their state in shared objects that the simulator's handlers
// hold, so a profile may go before the simulator. Thread-safe.
#include "tools/DeviceSimulator.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace devsim {

// Composes the memory stream of the raw handheld: the data-set count, two
// unused bytes and the data sets back to back.
class RawStreamBuilder {
public:
    // name: at most 14 bytes in the device's display codes (longer is cut);
    // material: display codes, a NUL is appended; columns: raw values.
    RawStreamBuilder& Add(const std::string& name, const std::string& material, uint16_t head,
                          const std::vector<std::vector<int16_t>>& columns);
    // With count the announced count (default: the data sets added).
    Bytes Build(std::optional<int> count = std::nullopt) const;

private:
    std::vector<Bytes> sets_;
};

class RawHandheld {
public:
    // Installs itself as the simulator's raw responder.
    explicit RawHandheld(DeviceSimulator& sim);

    void SetMemory(const Bytes& stream);
    Bytes Memory() const;
    // Identify answer (default '2', 0x00, 0x01).
    void SetIdentifyAnswer(const Bytes& answer);
    // Faults: the stream breaks off after bytes (-1: whole); the device says
    // nothing any more after an erase; an erase leaves the memory as it is.
    void CutStreamAfter(int bytes);
    // The line spoils the next stream answers: in the n-th one the byte at
    // positions[n] arrives with its bits flipped (-1: that answer comes whole).
    void FlipInStreams(const std::vector<int>& positions);
    void SilentAfterErase(bool on);
    void IgnoreErase(bool on);
    int EraseCount() const;
    int StreamRequests() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// ------------------------------------------------------------------ framed

// One item of a framed handheld's data set: a grid measurement or a single
// value. Texts and values the device cannot give are left out.
struct HandheldItem {
    bool exists = true;       // false: answered as "no such item" (the data set's end)
    bool measurement = true;
    bool single = false;
    std::map<int, std::string> texts;   // 128 name, 129 remark, 130 unit/label, 131 time stamp
    std::map<int, uint16_t> values;     // 128 .. 136
    std::vector<uint16_t> words;        // grid words: values, 0xFFFD, 0xFFFE, ending with 0xFFFF
    bool failColourRange = false;       // 135 and 136 answered with device error 100
    bool unreadable = false;            // its flags (0x90) answered with device error 102
};

struct HandheldDataSet {
    std::map<int, std::string> texts; // 0 name, 1 memo
    std::map<int, uint16_t> values;   // 0 type, 1 x spacing, 2 y spacing
    std::vector<HandheldItem> items;
};

// A calibration curve as a sensing head keeps it.
struct HeadCurve {
    std::string name;
    std::string unit;
    uint16_t parameters[13] = {};      // 10 is the point count
    std::vector<std::pair<uint16_t, uint16_t>> points;
    bool broken = false;               // reading its parameters fails
};

struct SensingHead {
    uint32_t serial = 0;
    uint16_t revision = 0;
    uint16_t identityAddress = 0x0100; // table 2
    uint16_t baseAddress = 0x0400;     // table 4
    std::vector<HeadCurve> curves;     // curve numbers 1 ..
};

// A device on the simulator's bus with its identity commands.
class BusProfile {
public:
    void SetSerial(uint32_t serial);
    void SetDeviceType(int8_t type);

protected:
    BusProfile(DeviceSimulator& sim, uint8_t id) : sim_(sim), id_(id) {}
    DeviceSimulator& sim_;
    uint8_t id_;
};

class FramedHandheld : public BusProfile {
public:
    // The handheld on the bus as id (the import addresses handhelds as 1).
    FramedHandheld(DeviceSimulator& sim, uint8_t id = 1);

    void SetDataSets(const std::vector<HandheldDataSet>& sets);
    // The sensing head behind tunnel channel 1 (id 16).
    void SetSensingHead(const SensingHead& head);
    // The commands that read a data set (its flags, texts, values and
    // records): the ones AnswerOnly and DataSetRequests count.
    static bool IsDataSetCommand(uint8_t command);
    // The device answers this many more data-set commands, then none.
    void AnswerOnly(int requests);
    // The record chunks of every grid answer no words at all.
    void EmptyChunks(bool on);
    int DataSetRequests() const;
    // Bytes of the frames that answered the data-set commands (0x90, 0x91,
    // 0x92, 0xA2), frame overhead included.
    size_t DataSetAnswerBytes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

// ------------------------------------------------------------------- lab

struct LabDataSet {
    std::vector<uint8_t> channelKinds;       // quantity ids; the list ends before the first 0
    std::vector<std::vector<Bytes>> blocks;  // records per block, each the raw bytes of all channels
};

struct LabCurve {
    std::string name;
    std::string unit;
    uint16_t divisor = 1;
};

class LabDevice : public BusProfile {
public:
    LabDevice(DeviceSimulator& sim, uint8_t id = 1);

    void SetDataSets(const std::vector<LabDataSet>& sets);
    // Curve 0 and the stored curves 1 .. ('K' 1 answers their number).
    void SetCurves(const std::vector<LabCurve>& curves);
    // The device answers this many more commands, then none.
    void AnswerOnly(int requests);
    // Largest number of records per chunk the device sends (default: what is asked).
    void LimitChunk(int records);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// A measuring device with data sets (type 9) seen live: the recording asks
// it for its channel layout (0x94), for its calibration curves ('e', 'L',
// 'K', 0xEF; curve 0 first) and, once per cycle, for the records measured
// since it last asked (0xA1: up to the records wanted, in the low six bits
// of the request byte; the answer keeps the length asked for). Records wait
// in a queue; with automatic measuring on, an empty queue measures one
// record per request.
class DataSetRecorder : public BusProfile {
public:
    DataSetRecorder(DeviceSimulator& sim, uint8_t id = 1);

    // The channels' quantity ids; each channel takes its device width (the
    // calendar 12 digit values, offset curve points 4 bytes, others 2).
    void SetChannels(const std::vector<uint8_t>& kinds);
    void SetCurves(const std::vector<LabCurve>& curves);
    // Records waiting for the next requests.
    void AddRecords(const std::vector<Bytes>& records);
    // A record of the current channels: the calendar at second `second`
    // after 09:00 on 14.12.2026, every other channel value (little-endian).
    Bytes Record(int second, uint16_t value) const;
    // The same with a value of its own for each channel other than the
    // calendar, in the channels' order.
    Bytes Record(int second, const std::vector<uint16_t>& values) const;
    void SetAutomatic(bool on);
    // Once it has given this many records (-1: never), the logger answers
    // every further record request with the device error code, as a logger
    // whose service mode was left does with error 101.
    void RefuseRecordsAfter(int records, uint8_t code = 101);
    // Requests of current records answered so far.
    int RecordRequests() const;
    // Records given out and acknowledged by a later request so far.
    int RecordsAcknowledged() const;
    static int ChannelWidth(uint8_t kind);

private:
    struct State;
    static Bytes RecordLocked(const State& s, int second, const std::vector<uint16_t>& values);
    std::shared_ptr<State> state_;
};

} // namespace devsim
