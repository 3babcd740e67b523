/*
 * Checks the sensors before a recording starts and leaves in the shared recording state what the
 * acquisition works with. CheckSensors is the entry: it counts the ids, then listens passively,
 * walks a range or asks one sensor, reads the serial numbers where the bus is polled, and has the
 * configuration word and the ring prepared last. Results go to the status table, where column 0
 * holds the id, 1 the serial number, 2 the time and 3 the outcome. A failure is passed on through
 * StopRequested, which the recording loop looks at. The conversion of raw readings with the
 * coefficients a, b and c is here too.
 */
#include "recording/Acquisition.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "modules/BasisDefs.h"
#include "modules/DblVec.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/FiniteStatistics.h"
#include "recording/WaitAnswering.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kMethodsDifferTextId = 1264;
constexpr int kNoRecordingMethodTextId = 1223;
constexpr const char* kStreamStatus = "keine Angaben verf\xFC" "gbar! passives Streaming!";
constexpr const char* kStreamMessage = "Datenaufnahme erfolgt per passivem streaming!";

// Same rule as CRecordingState::CountIds: 0x1E is a sensor, 0x1F is not. The two must agree, or
// the ids walked here no longer match SensorCount.
bool IsSensorId(int id)
{
    return (id & 0xF) != 0xF;
}
} // namespace

AcquisitionSettings AcquisitionSettings::From(const COptionen& options)
{
    AcquisitionSettings s;
    s.SensorIdFirst = options.SensorIdFirst;
    s.SensorIdLast = options.SensorIdLast;
    s.SubSensorIdFirst = options.SubSensorIdFirst;
    s.SubSensorIdLast = options.SubSensorIdLast;
    s.Transmitiv = options.Transmitiv;
    s.Methode = options.Methode;
    s.MonitorTrigger = options.MonitorTrigger;
    s.MonitorTriggerValue = options.MonitorTriggerValue;
    s.Geometry = RecordingGeometry::From(options);
    s.DelayIfNoReceive = options.DelayIfNoReceive;
    s.ComMonitor = options.ComMonitor;
    return s;
}

// A missing vector or a row outside it falls back to 1, 1 and 0, which leaves the reading as it
// is. A result that cannot be represented becomes the missing marker, so that computations skip
// it.
double AbcCoefficients::Value(int row, double raw) const
{
    auto coefficient = [row](const CDblVec* vector, double none) {
        return vector && row >= 0 && row < vector->Size() ? vector->Get(static_cast<unsigned>(row)) : none;
    };
    const double a = coefficient(Factors, 1.0);
    const double b = coefficient(Divisors, 1.0);
    const double c = coefficient(Offsets, 0.0);
    return Recorded(a, b, c, raw).value_or(RecordingMissingValue);
}

// Empty for a divisor of 0 and for a result that is still not finite after the second attempt
// below; Value turns both into the missing marker.
std::optional<double> AbcCoefficients::Recorded(double a, double b, double c, double raw)
{
    // A divisor of 0 comes only from an edited settings file.
    if (b == 0.0)
        return std::nullopt;
    // If the scaled term is 2e308, it overflows to infinity although c = -1e308 would bring the
    // sum back into range. The halves give 1e308 - 0.5e308 = 0.5e308, doubled 1e308.
    double value = c + FiniteScaled(a, raw, b);
    // A term beyond the largest real that the offset brings back: the
    // halves' sum, doubled.
    if (!std::isfinite(value))
        value = 2 * (c / 2 + FiniteScaled(a / 2, raw, b));
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

CAcquisition::CAcquisition(CRecordingState& state, CComPortQEL2& port, CRecordingHost& host,
                           const AcquisitionSettings& settings, const AbcCoefficients& coefficients)
    : state_(state), port_(port), host_(host), settings_(settings), coefficients_(coefficients)
{
}

std::string CAcquisition::Hex(int id) const
{
    return Long2HexString(id, 1);
}

// The reads take no id of their own, so the peer has to be set before them. The id is cut to its
// low 8 bits; without a codec nothing happens.
void CAcquisition::SetPeer(int id)
{
    if (port_.Codec)
        port_.Codec->SetPeerId(static_cast<uint8_t>(id));
}

// Follows the type stored in the state, so within a range check the answer can change once the
// first sensor has told its method.
bool CAcquisition::NeedsPause() const
{
    const int m = state_.MeasurementType;
    return m == 2 || m == 10 || m == 12 || m == 14;
}

void CAcquisition::PauseIfNeeded()
{
    if (NeedsPause())
        Wait(settings_.DelayIfNoReceive);
}

// Window messages are handled during the wait, so a button can change the shared state before this
// returns. A delay of 0 or less returns at once, without handling messages.
void CAcquisition::Wait(int ms)
{
    if (ms <= 0)
        return;
    WaitAnswering(TickMs() + static_cast<uint64_t>(ms), [this] { host_.ProcessMessages(); });
}

// False means the check broke off before the ring and the configuration were prepared. True is not
// yet success: a single sensor that fails, or a missing serial number, only sets StopRequested, so
// the caller has to look at that as well.
bool CAcquisition::CheckSensors()
{
    host_.ClearSensorStatus();
    status_.Clear();
    if (TwoChannelsPerSensor()) {
        // Settings the dialog no longer takes (an older settings file): a
        // second channel of polled sensors has no row of its own.
        state_.StopRequested = true;
        host_.Message(GetText(kNoRecordingMethodTextId));
        host_.MemoLine(host_.DateTimeText() + GetText(kNoRecordingMethodTextId));
        return false;
    }
    // Ids 0x10 to 0x1F give 15 here, since 0x1F is left out.
    state_.SensorCount = CRecordingState::CountIds(settings_.SensorIdFirst, settings_.SensorIdLast);
    state_.SubSensorCount = CRecordingState::CountSubSensors(settings_.SubSensorIdFirst, settings_.SubSensorIdLast);
    port_.ClearBroadcast();
    std::string errorText;
    if (settings_.MonitorTrigger == 3) {
        CheckStream();
    } else if (coefficients_.SensorRange || settings_.Transmitiv > 0) {
        if (!CheckRange(errorText))
            return false;
        ReadSerialNumbers(true);
    } else {
        // A failure does not end the check here: the serial number is still tried, and the message
        // comes after it, when the status row is filled.
        CheckOneSensor(errorText);
        ReadSerialNumbers(false);
        if (!errorText.empty())
            host_.Message(errorText);
    }
    // Has to come after the checks: they assign the configuration word, and this adds to it.
    BuildConfiguration();
    return true;
}

// With pairs, channel bits 0 to 2 count, otherwise only bits 1 and 2. Clearing the lowest set bit
// leaves something only if a second one is set: bits 0 and 1 give 3 & 2 = 2 with pairs, so true;
// without pairs only 2 remains, and 2 & 1 = 0, so false.
bool SeveralChannelsPerPolledSensor(int methode, int trigger, int firstId, bool range, bool pairs)
{
    if (trigger != 2 || !(static_cast<unsigned>(methode) & Configuration::MoistureIndex) || firstId < 0x10
        || !(range || pairs))
        return false;
    const int channels = methode & (pairs ? 7 : 6);
    return (channels & (channels - 1)) != 0;
}

bool CAcquisition::TwoChannelsPerSensor() const
{
    return SeveralChannelsPerPolledSensor(settings_.Methode, settings_.MonitorTrigger, settings_.SensorIdFirst,
                                          coefficients_.SensorRange, settings_.Transmitiv > 0);
}

void CAcquisition::CheckStream()
{
    state_.MeasurementType = 2;
    SetPeer((settings_.SensorIdFirst));
    host_.SetSensorStatus(0, 1, Hex(settings_.SensorIdFirst));
    host_.SetSensorStatus(1, 1, "???");
    host_.SetSensorStatus(2, 1, host_.DateTimeText());
    host_.SetSensorStatus(3, 1, kStreamStatus);
    host_.Message(kStreamMessage);
    state_.MeasuringConfiguration = Configuration::OneSensor;
}

// Walks from the last id down to the first. The first sensor that answers sets the measurement
// type and the others must match it. A failed read lets the walk go on, so the remaining sensors
// still get their status; a differing type ends it at once.
bool CAcquisition::CheckRange(std::string& errorText)
{
    state_.MeasuringConfiguration = Configuration::SensorRange;
    state_.BroadcastIdList.clear();
    const int first = settings_.SensorIdFirst;
    bool firstRead = true;
    for (int id = settings_.SensorIdLast; id >= first; --id) {
        if (!IsSensorId(id))
            continue;
        if (settings_.Transmitiv > 0) {
            // The partner id lies DimY above its sensor and so does its row: with first 16, id 17
            // and DimY 8 the receiver is 25 in row 10, the sensor itself in row 2.
            // ReadSerialNumbers counts on the same layout.
            const int receiver = id + settings_.Geometry.DimY;
            state_.BroadcastIdList += Hex(receiver) + " ";
            host_.SetSensorStatus(0, receiver - first + 1, Hex(receiver));
        }
        state_.BroadcastIdList += Hex(id) + " ";
        const int row = id - first + 1;
        host_.SetSensorStatus(0, row, Hex(id));
        SetPeer((id));
        Wait(settings_.DelayIfNoReceive);
        int error = 0;
        uint16_t method = 0;
        std::string result;
        if (ReadMethod(error, method)) {
            if (firstRead) {
                state_.MeasurementType = method;
                firstRead = false;
            } else if (method != state_.MeasurementType) {
                errorText = GetText(kMethodsDifferTextId);
                state_.StopRequested = true;
                host_.MemoLine(errorText + host_.DateTimeText());
                host_.SetSensorStatus(3, row, errorText);
                host_.SetSensorStatus(2, row, host_.DateTimeText());
                break;
            }
            result = GetErrorText("", 0);
        } else {
            state_.StopRequested = true;
            result = GetErrorText("", error);
            errorText = result;
            host_.MemoLine(host_.DateTimeText() + result);
        }
        PauseIfNeeded();
        host_.SetSensorStatus(3, row, result);
        host_.SetSensorStatus(2, row, host_.DateTimeText());
    }
    // One message after the walk, with the text of the last error, instead of one per sensor.
    if (!errorText.empty()) {
        host_.Message(errorText);
        return false;
    }
    // Each id was added with a space behind it; the one after the last id is taken off.
    while (!state_.BroadcastIdList.empty() && state_.BroadcastIdList.back() == ' ')
        state_.BroadcastIdList.pop_back();
    return true;
}

bool CAcquisition::ReadMethod(int& error, uint16_t& method)
{
    return RepeatRead(port_, CComPortQEL2::LineAttempts, error,
                      [&](int& e) { return port_.ReadSetting(e, 0, method); });
}

void CAcquisition::CheckOneSensor(std::string& errorText)
{
    state_.MeasuringConfiguration = Configuration::OneSensor;
    SetPeer((settings_.SensorIdFirst));
    host_.SetSensorStatus(0, 1, Hex(settings_.SensorIdFirst));
    int error = 0;
    uint16_t method = 0;
    if (ReadMethod(error, method)) {
        state_.MeasurementType = method;
    } else {
        state_.StopRequested = true;
        errorText = GetErrorText("", error);
    }
    const std::string result = GetErrorText("", error);
    host_.MemoLine(host_.DateTimeText() + result);
    host_.SetSensorStatus(3, 1, result);
    host_.SetSensorStatus(2, 1, host_.DateTimeText());
}

// Transmissive sensors count twice, which stays so in SensorCount. Two pairs give 4 and step 2, so
// w runs from 2 to 5 and fills rows 1, DimY + 1, 2 and DimY + 2 from answers 0 to 3. Otherwise row
// w takes answer w - 1.
void CAcquisition::ReadSerialNumbers(bool range)
{
    const bool transmissive = settings_.Transmitiv > 0;
    const int step = transmissive ? 2 : 1;
    if (transmissive)
        state_.SensorCount *= 2;
    PauseIfNeeded();
    const BusRead read = [this](int& error, std::vector<int32_t>& values) {
        uint32_t serial = 0;
        const bool ok = port_.ReadSerialNumber(error, serial);
        // The answer vector is signed, so the serial number passes through int32_t and is cast
        // back for display: 3000000000 becomes -1294967296 and then 3000000000 again. It is filled
        // on failure too.
        values.assign(1, static_cast<int32_t>(serial));
        return ok;
    };
    std::vector<PolledAnswer> answers;
    if (range) {
        // The request every sensor hears; each then answers its poll.
        CBroadcastPolls polls;
        answers = polls.Measure(state_.SensorCount, Bus(read, [this] { PauseIfNeeded(); }));
    } else {
        PolledAnswer& answer = answers.emplace_back();
        answer.ok = RepeatRead(port_, CComPortQEL2::LineAttempts, answer.error,
                               [&](int& e) { return read(e, answer.values); });
        PauseIfNeeded();
    }
    for (int w = step; w < state_.SensorCount + step; ++w) {
        int row = w / step;
        if (transmissive && w % 2 == 1)
            row = settings_.Geometry.DimY + w / step;
        host_.SetSensorStatus(2, row, host_.DateTimeText());
        const size_t position = static_cast<size_t>(w - step);
        const PolledAnswer answer = position < answers.size() ? answers[position] : PolledAnswer {};
        if (answer.ok) {
            host_.SetSensorStatus(1, row, std::to_string(static_cast<uint32_t>(answer.values[0])));
            host_.SetSensorStatus(3, row, GetErrorText("", 0));
        } else {
            const std::string text = GetErrorText("", answer.error);
            host_.SetSensorStatus(1, row, "0");
            host_.SetSensorStatus(3, row, text);
            state_.StopRequested = true;
            host_.MemoLine(host_.DateTimeText() + text);
        }
    }
    port_.ClearBroadcast();
}

// Adds to the value a check has just assigned; a second call without a new check would add the
// bits twice. The ring gets its zeroed columns here, and its counters start at 0.
void CAcquisition::BuildConfiguration()
{
    state_.PrepareColumns(CRecordingState::PreparedColumns, settings_.Geometry.DimY);
    state_.AcquisitionRunning = true;
    state_.MeasuringConfiguration += static_cast<unsigned>(settings_.Methode);
    if (settings_.MonitorTrigger == 0 || settings_.MonitorTrigger == 1)
        state_.MeasuringConfiguration += Configuration::Triggered;
    else if (settings_.MonitorTrigger == 3)
        state_.MeasuringConfiguration += Configuration::Stream;
    // The highest of the three channel bits wins: Methode with bits 0 and 2 set gives channel 2,
    // with none of them 0.
    state_.AdcChannel = 0;
    for (int channel = 0; channel <= 2; ++channel)
        if (settings_.Methode & (1 << channel))
            state_.AdcChannel = channel;
}
