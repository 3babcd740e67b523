#pragma once
// A simulated Kelmo device (or a bus of them) behind the master side of a
// pseudo-terminal. The program opens the slave side as its serial port.
//
// The simulator speaks the framed sensor protocol with its own encoder and
// decoder (a bitwise CRC, independent of the program's codec): it answers a
// request frame addressed to one of its devices with a frame of the same
// TYPE from that device to the sender, whose payload is the echoed command
// byte and the data, or 0x00 and an error code. Tunnel frames (TYPE 0x21 to
// 0x2F) carry a whole frame for a device behind the addressed one; the answer
// carries that device's whole answer frame. Garbage between frames is skipped.
//
// A device made a bus sensor (SimDevice::MakeSensor) answers the sensor
// commands from a model: a 64 KiB memory of little-endian words that block
// and word writes change only in service mode, entered with its access code
// and left with 'Q' or by the restart after a finished block-write sequence;
// a frequency sweep over a configured range; settings, calibration curves,
// records, value blocks and data sets; and the device's error answers
// (101 writes outside service mode, 106 a missing curve, 116 a sweep or
// reading outside its range, 119 a request too short). A probe in front of
// the sensor (SensorModel::probe) shapes its sweeps and readings; its heater
// may follow the temperature set point.
//
// Tests script how it misbehaves (silent, slow, in chunks with gaps, a wrong
// echo, a bad CRC, a missing ETX, a foreign source, an error answer, an
// endless trickle, an answer held back until the test lets it go), put a
// line between the devices and the program that spoils one byte of what
// they send (SpoiledLine), and read back every request it got. Thread-safe:
// one thread of its own serves the line.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace devsim {

using Bytes = std::vector<uint8_t>;

// CRC-8/MAXIM computed bit by bit (reflected polynomial 0x8C, start 0).
uint8_t Crc8Maxim(const uint8_t* data, size_t count);
// A whole frame: STX, type, dest, src, LEN, payload, CRC, ETX.
Bytes EncodeFrame(uint8_t type, uint8_t dest, uint8_t src, const Bytes& payload);

struct Frame {
    uint8_t type = 0;
    uint8_t dest = 0;
    uint8_t src = 0;
    Bytes payload;
    Bytes raw;
};

// Takes the first valid frame out of stream. Bytes before it that cannot
// start a valid frame are dropped (counted in skipped). False when no
// complete frame is there yet.
bool DecodeFrame(Bytes& stream, Frame& frame, size_t* skipped = nullptr);

// How the next answer goes wrong (or right).
struct Reaction {
    enum Kind {
        Normal,
        Silent,        // no answer at all
        WrongEcho,     // the first payload byte differs from the command
        BadCrc,
        MissingEtx,    // the last byte is not ETX
        ForeignSource, // SRC is code instead of the addressed device
        ErrorAnswer,   // payload 0x00 and code
        Raw,           // bytes sent as they are, in place of the answer
        Trickle,       // a frame announcing 255 payload bytes that never ends: one byte per gapMs
        Held,          // the whole answer, sent only when the test releases it (a device that stalls)
        Unheard,       // the request never reaches the device (a line that is gone): no answer, nothing done
    };
    Kind kind = Normal;
    int delayMs = 0;         // before the first byte
    std::vector<int> chunks; // sizes of the pieces the answer is cut into (the rest goes last)
    int gapMs = 0;           // pause between pieces
    uint8_t code = 0;
    Bytes raw;
    bool inner = false;      // for tunnel frames: spoil the tunnel device's frame instead
    int cutAt = -1;          // 0 or more: only that many bytes of the answer are sent

    static Reaction Of(Kind kind, uint8_t code = 0)
    {
        Reaction r;
        r.kind = kind;
        r.code = code;
        return r;
    }
};

// What a line does to one place of what the devices send.
enum class LineFault {
    Flip,        // the byte at the place arrives with a bit flipped
    Drop,        // the byte at the place is lost
    Double,      // the byte at the place arrives twice
    NoiseBefore, // three bytes of noise (one of them a frame start) arrive in front of the byte at the place
    Late,        // the piece's bytes from the place on arrive late: in front of the next piece the devices send
    Unheard,     // the program's request at the place (counted in requests, not bytes) never reaches the devices
};
const char* LineFaultName(LineFault fault);

// The line between the simulator's devices and the program, spoiling one
// place of all the bytes the devices send on it (DeviceSimulator::SetLine).
// The devices send in pieces: an answer (a whole answer frame, or a raw
// responder's reply), or the frames a streaming sensor sends in one go. The
// place counts the bytes of those pieces as they would come whole, from the
// first piece after the line was set; every other place passes whole.
// Without a place it only counts, so that a clean run tells how long the
// conversation is and where its pieces start. An unheard request takes the
// place among the program's requests instead: the devices neither hear nor
// answer the request at that count. Thread-safe.
class SpoiledLine {
public:
    SpoiledLine() = default;
    SpoiledLine(LineFault fault, size_t at) : fault_(fault), at_(at), armed_(true) {}

    struct Passed {
        Bytes bytes; // with a late tail of an earlier piece in front; empty: nothing arrives
        // A spoiled answer comes in parts, as a line hands on what it
        // carries: its bytes up to the spoiled one first, the rest a moment
        // later (a streamed burst comes in one write all the same). 0: all
        // at once.
        size_t firstPart = 0;
    };
    // The piece as the line hands it on.
    Passed Pass(const Bytes& piece);
    // The program's next request on the line: false when the line loses it.
    bool PassRequest();
    // The bytes of the pieces so far, as they came whole.
    size_t Seen() const;
    // The program's requests so far, the lost one included.
    size_t RequestsSeen() const;
    // Where each piece started in them.
    std::vector<size_t> Starts() const;
    // The fault reached the program (a late tail: it came in front of the
    // next piece).
    bool Done() const;
    // How often the program sent something while the rest of a piece that
    // came in parts was still on its way: it talked while the device did,
    // which a line of one pair of wires does not survive. The simulator
    // tells the line (NoteTalkedOver).
    size_t TalkedOver() const;
    void NoteTalkedOver();

private:
    mutable std::mutex m_;
    LineFault fault_ = LineFault::Flip;
    size_t at_ = 0;
    bool armed_ = false;
    bool applied_ = false;
    bool done_ = false;
    size_t seen_ = 0;
    size_t requests_ = 0;
    size_t talkedOver_ = 0;
    std::vector<size_t> starts_;
    Bytes carry_;
};

// A calibration curve in a simulated sensor.
struct SimCurve {
    std::string name;
    std::string unit;
    // 'L' parameters 0 to 12; index 10 (the point count) is answered from
    // points unless pointCount is set.
    uint16_t parameters[13] = {};
    std::optional<uint16_t> pointCount;
    std::vector<std::pair<uint16_t, uint16_t>> points; // FI value, target value
};

// A sensor head with a probe in front of it: its sweep answers FI values
// with a resonance dip whose frequency and depth follow the probe's value,
// plus seeded noise. Every sweep point answers the first value 4000 and
// the FI as second value, so that a host of full scale 4000 reads the FI
// itself.
struct ProbeResonance {
    double probeValue = 10;   // the probe's value (a moisture in %)
    double centre = 3400;     // the dip's frequency at probe value 0
    double centreShift = -30; // its shift per unit of the probe value
    double width = 150;       // the dip's half-width in frequency units
    double level = 3000;      // the FI away from the dip
    double depth = 1200;      // the dip's depth at probe value 0
    double depthShift = 20;   // its change per unit of the probe value
    double noise = 0;         // amplitude of the uniform noise, in FI
    uint32_t seed = 1;

    double MinimumFrequency() const { return centre + centreShift * probeValue; }
    // The FI at frequency f without noise.
    double Fi(double f) const;
};

// What a bus sensor's commands read and change.
struct SensorModel {
    // The access code built into the simulated sensors.
    static constexpr uint32_t BuiltInAccessCode = 0x6B3E29D1;
    static constexpr size_t MemorySize = 0x10000;

    Bytes memory = Bytes(MemorySize, 0xFF); // words little-endian
    uint32_t accessCode = BuiltInAccessCode;
    bool inService = false;
    int16_t temperature = 231; // 0.1 degC
    uint16_t sweepLow = 2000;  // the range the sensor sweeps
    uint16_t sweepHigh = 4000;
    std::map<uint8_t, uint16_t> settings;       // 'A' / 'M'
    std::map<uint8_t, uint16_t> configWords;    // 'K'; 1 defaults to the curve count
    std::map<uint8_t, uint16_t> tableAddresses; // 0xEF
    // Statuses the next data blocks answer instead of taking the block
    // (5 takes it); the finishing request answers finishStatus.
    std::deque<uint8_t> blockStatuses;
    uint8_t finishStatus = 6;
    std::vector<SimCurve> curves; // curve number n (from 1) is curves[n - 1]
    // 0xA2 hands out stored records from the front, each recordWidth bytes;
    // 0xA1 the current record.
    int recordWidth = 6;
    std::deque<Bytes> storedRecords;
    uint8_t recordStatus = 0;
    Bytes currentRecord;
    uint16_t valueBase = 1000; // 'y' answers valueBase, valueBase + 1, ...
    // 'y' answers at most this many records of the records asked for (the
    // answer keeps its length).
    std::optional<int> blockRecords;
    // Data sets the sensor measured and keeps for block reads ('y'). Set,
    // 'y' answers from them: data set n holds valueBase + n x k + v for its
    // value v of k (16-bit, wrapping), the status byte is the number still
    // pending behind the answer (at most 255). The request byte's upper
    // bits steer the read-out: 0x80 acknowledges the data sets of the last
    // answer, which the sensor then drops; 0x40 (a new read-out) and 0
    // (the last answer was lost) acknowledge nothing, so the next answer
    // starts at the oldest data set still kept.
    struct StoredSets {
        uint32_t oldest = 0;      // number of the oldest data set kept
        int kept = 0;             // data sets kept, the oldest first
        int measuredPerRequest = 0; // new data sets measured before each 'y' is answered
        int unacknowledged = 0;   // data sets of the last answer
        // A streaming sensor sends its data sets unasked (the program only
        // listens), in frames to the host shaped as the answer to a block
        // read of the sub-sensors streamFirst to streamLast for streamSets
        // data sets; each data set is sent once. With streams set it sends
        // on its own, a frame whenever it holds data sets and the line takes
        // them; with a streamBurst above 1 it gathers that many full blocks
        // and sends them back to back in one write. DeviceSimulator::
        // SendStreamed sends frames now.
        bool streams = false;
        int streamBurst = 1;
        uint8_t streamFirst = 1;
        uint8_t streamLast = 1;
        int streamSets = 1;
        int streamedBlocks = 0; // frames sent so far, and the data sets they held
        int streamedSets = 0;
        // The line took nothing at the sensor's last try while it held data
        // sets: it keeps them, and says how many in the pending count of the
        // frames that carry them once the line takes them again.
        bool lineFull = false;
        std::vector<uint8_t> requestFlags; // the upper two bits of every 'y' request, in order
        // The number of the next data set the sensor was to measure when it
        // answered each 'y' request, in order.
        std::vector<uint32_t> nextAtRequest;
        // The time since the last data set measured, in ms (see
        // SimDevice::MeasureFor).
        long long dueMs = 0;
    };
    // What a sensor's memory holds of data sets at most.
    static constexpr int MaxKeptSets = 60000;
    std::optional<StoredSets> storedSets;
    // '@' answers these words (as far as they reach) for a measurement type,
    // else type x 100 + word index + first parameter.
    std::map<uint8_t, std::vector<uint16_t>> measurementWords;
    std::map<uint8_t, uint8_t> channelKinds;                      // 0x94
    std::map<std::pair<uint8_t, uint8_t>, int8_t> dataSetInfo;    // 0x90
    std::map<uint8_t, std::string> dataSetTexts;                  // 0x91
    std::map<uint8_t, uint16_t> dataSetValues;                    // 0x92
    int blocksWritten = 0;
    int restarts = 0;
    // Every word (0xF4) and block (0xF2) write request in order, with
    // whether the sensor was in service mode when it came: a write outside
    // service mode is refused and changes nothing.
    struct MemoryWrite {
        uint16_t address = 0;
        Bytes bytes; // the word little-endian, or the block
        bool inService = false;
    };
    std::vector<MemoryWrite> writes;
    // Set by LayOutParameterBlock: the curve commands ('e', 'L', 'J') then
    // answer from the curve blocks the parameter block's jump table points
    // at (count at block start + 24, curve k at the entry at block start +
    // 26 + 2k), so that a set written into memory reads back; otherwise
    // they answer from curves.
    bool curvesInMemory = false;
    uint16_t blockStart = 0;
    // Word addresses whose reads (0xF5) the sensor answers with error 106,
    // as a sensor does while a part of its memory cannot be read.
    std::set<uint16_t> unreadableWords;

    // Readings that move: with a seed, a measurement ('@') of a type that
    // neither measurementWords nor the probe answers gives, as each of its
    // values, a reading drawn anew for every measurement (1000 to 3999,
    // never the one the measurement before gave for that value), so that
    // no two measurements in a row answer alike.
    std::optional<uint32_t> readingSeed;
    uint64_t readingsTaken = 0;
    std::vector<uint16_t> lastReadings;
    // The next measurement's count moving readings.
    std::vector<uint16_t> NextReadings(int count);
    // A probe in front of the head: sweeps ('W') and the readings of '@'
    // types 4 (FI at a frequency) and 9 (FI and frequency at the minimum of
    // a band) answer from it; without one the sweep answers SweepFirst and
    // SweepSecond. The noise draws count up from 0.
    std::optional<ProbeResonance> probe;
    uint64_t noiseDraws = 0;
    // The head's heater: 'T' answers the set point of setting 4 plus
    // heaterOffset once it was written; a temperatureError answers every
    // 'T' with that error code.
    bool heaterFollowsSetting = false;
    int16_t heaterOffset = 0;
    uint8_t temperatureError = 0;

    uint16_t Word(size_t address) const;
    // The FI the probe gives at f, with the next noise draw.
    double ProbeFi(double f);
    // The first and second value of a sweep point at frequency f.
    static uint16_t SweepFirst(int f);
    static uint16_t SweepSecond(int f);
};

// A sensor's parameter block as a device holds it: the table addresses
// (2 block start, 3 block end, 4 the calibration set, 0 table 0), the serial
// number (high half at block start, low half at block start + 2), the set's
// revision (+ 20) and curve count (+ 24), the jump table (+ 26: the curve
// header at block end - 41, then one entry per curve), that block-end
// header of the 1:1 curve with its raw range, and the curve blocks from the
// calibration-set address on.
struct ParameterBlockLayout {
    uint16_t start = 0x0100;
    uint16_t end = 0x01FF;
    std::optional<uint16_t> calibrationSet = uint16_t(0x0400);
    std::optional<uint16_t> table0 = std::nullopt;
    uint32_t serial = 74565;
    uint16_t revision = 1;
    std::optional<uint16_t> curveCount; // the count word; the curves' number unless set
    uint16_t fiLow = 0;
    uint16_t fiHigh = 4095;
    std::vector<SimCurve> curves;
};
void LayOutParameterBlock(SensorModel& sensor, const ParameterBlockLayout& layout);

// One device on the bus: its id and how it answers each command. A handler
// gets the request payload (command first) and gives the data behind the
// echo; no value means no answer. A full handler gives the whole answer
// payload, echo included (0x00 and a code for an error answer).
class SimDevice {
public:
    using Handler = std::function<std::optional<Bytes>(const Bytes& request)>;
    using FullHandler = std::function<std::optional<Bytes>(const Bytes& request)>;

    explicit SimDevice(uint8_t id);
    uint8_t Id() const { return id_; }
    void On(uint8_t command, Handler handler);
    void OnFull(uint8_t command, FullHandler handler);
    // Makes this device a bus sensor answering from sensor.
    void MakeSensor();
    SensorModel sensor;
    // The answer payload to a request (echo first), or nothing.
    std::optional<Bytes> Answer(const Bytes& request) const;
    // The payload of the next frame a streaming sensor sends unasked, if
    // it has data sets to send (see SensorModel::StoredSets).
    std::optional<Bytes> NextStreamed();
    // A sensor that keeps data sets measures one every measurement period
    // (the high byte of its setting 6, in 10 ms; 0 counts as 1) over ms
    // more of its time, as far as its memory holds them.
    void MeasureFor(uint64_t ms);

    // Data of the standard commands.
    uint32_t serialNumber = 74565;
    std::string identification = "Kelmo Sensor";
    std::string version = "V2.0";
    int8_t deviceType = 45;
    // The answer data of a broadcast poll (0x80) before the device has
    // heard any broadcast.
    Bytes pollData = {0x12, 0x34};
    // Commands this device never answers, asked directly or by a poll
    // after a broadcast (a sensor whose measurement stays silent).
    std::set<uint8_t> silentCommands;
    // Requests this device never answers: those whose payload begins with
    // one of these byte strings (0x92 0x81: the value of property 129 only).
    std::vector<Bytes> unansweredRequests;
    // A request sent to all devices (destination 0xFF): every device hears
    // it without answering, carries it out at once and keeps the result,
    // the answer that request would have had (none for a measurement that
    // stays silent). A poll (0x80) answers the kept result, the same however
    // often it is polled, until the device hears the next broadcast.
    void HearBroadcast(const Bytes& request);
    // Every result kept at a broadcast heard, in order: what the device
    // measured each time (no value: it gave none).
    std::vector<std::optional<Bytes>> broadcastResults;

private:
    uint8_t id_;
    std::map<uint8_t, FullHandler> handlers_;
    // Whether a broadcast was heard, and the result kept from the last one.
    bool heardBroadcast_ = false;
    std::optional<Bytes> keptResult_;
};

// The time of a line that the simulator keeps instead of waiting: every
// byte it sends or reads moves it by the time the byte takes on the line
// (see DeviceSimulator::PaceLine), and its sensors measure by it. A program
// whose clock reads it meets a real line's timing without waiting for it.
// Thread-safe.
class LineClock {
public:
    uint64_t Micros() const { return us_.load(); }
    void Pass(uint64_t us) { us_ += us; }

private:
    std::atomic<uint64_t> us_ {0};
};

class DeviceSimulator {
public:
    // Opens a pseudo-terminal (raw on both sides) with one device of id 16
    // and starts serving it.
    DeviceSimulator();
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator&) = delete;
    DeviceSimulator& operator=(const DeviceSimulator&) = delete;

    bool Ok() const { return master_ >= 0; }
    // The device path the program opens.
    const std::string& SlavePath() const { return slavePath_; }

    // Changes a device on the bus (created on first use) or a device behind
    // a bus device's tunnel channel, under the simulator's lock, so that a
    // test may do it while the simulator serves.
    void Configure(uint8_t id, const std::function<void(SimDevice&)>& change);
    void ConfigureTunnel(uint8_t parentId, int channel, uint8_t id, const std::function<void(SimDevice&)>& change);
    void RemoveDevice(uint8_t id);
    // Ids that hear frames but never answer (a broadcast receiver).
    void SetListenOnly(uint8_t id);
    // A bus of sensors: every id from first to last whose low hex digit is
    // not F becomes a bus sensor (change, when given, runs on each).
    void AddSensorBus(uint8_t first, uint8_t last, const std::function<void(SimDevice&)>& change = nullptr);

    // Reactions for the next answers, one each, in order; then Normal.
    void QueueReaction(const Reaction& reaction);
    // A line that spoils chosen answers: the next `times` requests whose
    // payload starts with `prefix` get this reaction (before any queued
    // one); the other answers pass as they are.
    void ReactTo(const Bytes& prefix, const Reaction& reaction, int times = 1);
    // Unframed mode: every burst of bytes received goes to the responder
    // instead of the frame decoder; what it returns is sent back.
    void SetRawResponder(std::function<Bytes(const Bytes& received)> responder);
    // Puts line between the devices and the program: every piece they
    // send (an answer after its reaction, or streamed frames) passes it.
    // None: everything passes whole.
    void SetLine(std::shared_ptr<SpoiledLine> line);

    // Paces the line at a baud rate (ten bits a byte, both ways), as a real
    // line does: a request is answered once its bytes have passed, and an
    // answer reaches the program byte by byte at that pace. With a line
    // clock the time passes on that clock instead of in real time, and the
    // sensors that keep data sets measure by it before each answer. 0: the
    // line takes no time.
    void PaceLine(int baud, LineClock* clock = nullptr);
    // Every sensor that keeps data sets measures over ms more of its time
    // (SimDevice::MeasureFor).
    void MeasureFor(uint64_t ms);

    // Sends bytes nobody asked for.
    void Inject(const Bytes& bytes);
    // Sends the next frames of the streaming sensor id now, back to back in
    // one write (one piece on the line); false when it held fewer data sets
    // than frames to send (the frames it had are sent).
    bool SendStreamed(uint8_t id, int frames = 1);
    // Ends a trickle now.
    void StopTrickle();
    // Sends the answer a Held reaction keeps back, now, and returns once it
    // is on the line; the simulator reads no request while it holds one.
    // Called while the request is still on its way to the hold, it waits for
    // it: call it only once a request met a Held reaction.
    void ReleaseHeld();
    // Whether an answer is held back now.
    bool Holding() const;
    // Whether the simulator is reading or serving what it was sent, or
    // holds an answer back.
    bool Serving() const;
    // Whether the simulator sent anything in answer to the last request it
    // served.
    bool LastRequestAnswered() const;
    // Closes the master side: the program's port hangs up.
    void HangUp();

    // What arrived: every frame decoded (outer frames), every raw byte.
    std::vector<Frame> Requests() const;
    // The requests from index first on (none when there are no more).
    std::vector<Frame> RequestsFrom(size_t first) const;
    // How many requests are recorded, and the last of them (an empty frame
    // when none).
    size_t RequestCount() const;
    Frame LastRequest() const;
    Bytes ReceivedBytes() const;
    size_t SkippedBytes() const;
    // The bytes the simulator wrote to the line, and those it read off it,
    // since it started (ClearRecord leaves them).
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;
    void ClearRecord();
    // Waits until at least count requests were decoded; false after timeoutMs.
    bool WaitForRequests(size_t count, int timeoutMs) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    int master_ = -1;
    std::string slavePath_;
};

} // namespace devsim
