#pragma once
// Reading the sensors of a recording: the sensor check that starts every
// recording (which sensors answer, their measuring method and serial
// numbers, and the measuring configuration that follows from the settings)
// and the acquisition of one measurement cycle, which turns each raw reading
// into a recorded value through the sensor row's coefficients a, b, c.
// Both run on the window thread inside a recording loop; every device
// command is a synchronous transaction of the main port that keeps the
// windows alive while it waits.
#include "recording/BroadcastPolls.h"
#include "recording/RecordingGeometry.h"
#include "recording/RecordingState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

// The bus address every sensor listens to: a broadcast goes to all of them.
inline constexpr uint8_t kAllSensors = 0xFF;
// The port's read time-out outside a stream read, in milliseconds.
inline constexpr int kDefaultTimeoutMs = 2000;

class CComPortQEL2;
class CDblVec;
class COptionen;

// What the check and the acquisition report to the recording page.
class CRecordingHost {
public:
    virtual ~CRecordingHost() = default;
    // The sensor status table (row 0 is its header).
    virtual void ClearSensorStatus() = 0;
    virtual void SetSensorStatus(int column, int row, const std::string& text) = 0;
    // A line of the communication vuz memo.
    virtual void MemoLine(const std::string& text) = 0;
    // A plain message box.
    virtual void Message(const std::string& text) = 0;
    // The current date and time in the user's format.
    virtual std::string DateTimeText() = 0;
    // Handles pending window messages (the buttons of a running recording).
    virtual void ProcessMessages() = 0;
};

// The sensor status rows as the acquisitions report to them: a failed
// request shows its error text and time in the sensor's row (row 0: in the
// memo only) and a memo line; the next answer of that sensor shows that it
// answers again (" in Ordnung / kein Fehler" and the time), so that a row
// tells the state now, not an error that has passed. A row that shows no
// failure is left as it is: an answer costs no repaint.
class CSensorStatusRows {
public:
    explicit CSensorStatusRows(CRecordingHost& host) : host_(host) {}
    void Failed(int row, int error);
    void Answered(int row);
    // A notice about the sensor of the row (its time and text) and a memo
    // line; the row keeps it when the sensor answers next.
    void Noted(int row, const std::string& text);
    // A new recording: its sensor check has filled the rows afresh.
    void Clear() { failing_.clear(); }

private:
    CRecordingHost& host_;
    std::vector<bool> failing_;
};

// The recording settings the acquisition works with.
struct AcquisitionSettings {
    int SensorIdFirst = 1;
    int SensorIdLast = 1;
    int SubSensorIdFirst = 16;
    int SubSensorIdLast = 17;
    int Transmitiv = 0;
    int Methode = 32;
    int MonitorTrigger = 0;
    int MonitorTriggerValue = -1;
    RecordingGeometry Geometry;
    int DelayIfNoReceive = 20;
    bool ComMonitor = false;

    static AcquisitionSettings From(const COptionen& options);
};

// The coefficients of the sensor rows: recorded value = c + a x raw / b.
struct AbcCoefficients {
    const CDblVec* Factors = nullptr;
    const CDblVec* Divisors = nullptr;
    const CDblVec* Offsets = nullptr;
    bool SensorRange = false;

    // A row without coefficients (more sensors than the table has rows)
    // records its raw reading: a = 1, b = 1, c = 0.
    double Value(int row, double raw) const;
    // c + a x raw / b wherever it is finite, however large a or however
    // small b; nothing for a value beyond the largest real or a divisor of
    // 0, which Value records as the missing value: the views and files
    // cannot take an infinity.
    static std::optional<double> Recorded(double a, double b, double c, double raw);
};

// Measuring configurations (MeasuringConfiguration masked with 0xFFF0).
namespace Configuration {
constexpr unsigned OneSensor = 0x100;
constexpr unsigned SensorRange = 0x200;
constexpr unsigned MoistureIndex = 0x10;
constexpr unsigned Calibrated = 0x20;
constexpr unsigned MultiValues = 0x40;
constexpr unsigned Triggered = 0x1000;
constexpr unsigned Stream = 0x2000;
constexpr unsigned AdcBits = 0x7;
} // namespace Configuration

// Polled sensors (a range or pairs, read each cycle with the periodic
// synchronous trigger) give one value per sensor row: the rows of the a/b/c
// table, the status table and the recorded fields are the sensors. More than
// one channel of the moisture index would have no row of its own (a
// reflective range reads channels 1 and 2, pairs every channel). The other
// triggers poll nothing: a stream reads blocks of one sensor, and the
// external triggers take no range at all. The settings dialog refuses such a
// configuration and a recording does not start with one.
bool SeveralChannelsPerPolledSensor(int methode, int trigger, int firstId, bool range, bool pairs);

// A stream's listen that failed only because the listening began in the
// middle of a frame the sensor was sending (joining: no whole frame has come
// since the start or resume): no failure of the sensor, and not reported.
bool JoinedMidFrame(bool joining, int error);

class CAcquisition {
public:
    CAcquisition(CRecordingState& state, CComPortQEL2& port, CRecordingHost& host, const AcquisitionSettings& settings,
                 const AbcCoefficients& coefficients);

    // The sensor check of the initialising state; it ends with the ring's
    // columns prepared and MeasuringConfiguration built. False when it had
    // to be left early (a sensor range that failed or mixes methods; the
    // message has been shown and StopRequested is set); a failure that
    // lets the check finish sets StopRequested and returns true.
    bool CheckSensors();

    // One measurement cycle: reads the values by the configuration into the
    // ring from slot 0 on. A failed read leaves its elements missing (or
    // drops its line) and sets FieldEnd; an unsupported configuration sets
    // StopRequested and says so (or, with the communication vuz on, records
    // simulated values).
    void AcquireCycle();

    // Waits until period ms after cycleStart less gap have passed, the
    // window answering meanwhile (WaitAnswering). A period of 0 or less does
    // not wait. A stop ends the wait.
    void WaitForTrigger(uint64_t cycleStart, uint64_t gap, int period);

    // Waits ms milliseconds on the program's clock, handling messages.
    void Wait(int ms);

private:
    // Polled sensors with more than one channel: no recording takes them.
    bool TwoChannelsPerSensor() const;
    void CheckStream();
    bool CheckRange(std::string& errorText);
    void CheckOneSensor(std::string& errorText);
    // The measuring method (setting 0) of the sensor addressed, asked again
    // as often as a polled sensor while its answer is lost or spoiled.
    bool ReadMethod(int& error, uint16_t& method);
    void ReadSerialNumbers(bool range);
    void BuildConfiguration();

    void ReadOne(int type, int word);
    // One read of the sensors of a bus: the request they all hear, or the
    // poll of one of them.
    using BusRead = std::function<bool(int& error, std::vector<int32_t>& values)>;
    // The commands of a broadcast of read and its polls, each poll followed
    // by afterPoll when given.
    BusCommands Bus(const BusRead& read, const std::function<void()>& afterPoll);
    // A measurement of the type with its parameters (kept by the caller).
    BusRead Measurement(int type, const int32_t* parameters);
    void ReadReflective(int type, bool scaled);
    void ReadTransmissive();
    void ReadBlocks(bool stream);
    void Unsupported();
    void Simulate();

    // A read of a sensor that failed: its status row, the memo, the end of
    // the field.
    void ReadFailed(int row, int error);
    // The device id that the next commands address.
    void SetPeer(int id);
    bool NeedsPause() const;
    void PauseIfNeeded();
    CDblVec* TakeLine();
    std::string Hex(int id) const;

    CRecordingState& state_;
    CComPortQEL2& port_;
    CRecordingHost& host_;
    CSensorStatusRows status_ {host_};
    AcquisitionSettings settings_;
    AbcCoefficients coefficients_;
    std::minstd_rand random_;
    // A stream read has had no whole frame yet (JoinedMidFrame).
    bool joining_ = true;
    CBroadcastPolls polls_;
};
