#include "recording/DataSetAcquisition.h"
#include "platform/Numbers.h"

#include "device/ComPortQEL2.h"
#include "device/GivenAgain.h"
#include "device/RepeatedRead.h"
#include "modules/DblVec.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/SystemReason.h"
#include "recording/WaitAnswering.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kDataSetUnsupportedTextId = 1223;
constexpr int kDataSetSimulatedTextId = 1244;
// A single sensor's read is repeated at most this many times.
constexpr int kDataSetRetries = 10;
constexpr int kDataSetAttempts = 1 + kDataSetRetries;
// The data sets a block read may bring in one request at most.
constexpr int kDataSetBlockCapacity = 59;
// The pending count of a block answer is one byte: at its top the sensor may
// hold more.
constexpr int kPendingTop = 255;
// A value a block answer did not hold (its values are 16-bit).
constexpr int32_t kMissingRaw = -1;

bool DataSetIsCalibratedType(int type)
{
    return type == 2 || type == 10 || type == 12 || type == 14;
}

int32_t DataSetWord(const std::vector<int32_t>& values, size_t i)
{
    return i < values.size() ? values[i] : 0;
}
} // namespace

int CDataSetAcquisition::PolledSensorRow(int g) const
{
    // Transmitters (even) from row 1 on, receivers (odd) below the dim_y
    // rows of the transmitters, as the sensor check lists them.
    return (g % 2 == 1 ? settings_.Sensors.Geometry.DimY : 0) + (g + 2) / 2;
}

bool CPortDataSetDevice::ReadMeasurement(int& error, int type, int parameter, std::vector<int32_t>& values)
{
    const int32_t parameters[3] = {parameter, 0, 0};
    return port_.ReadMeasurement(error, type, parameters, values);
}

bool CPortDataSetDevice::ReadValueBlock(int& error, int first, int last, ValueBlockRequest& request,
                                        std::vector<int32_t>& values)
{
    return port_.ReadValueBlock(error, first, last, request, values);
}

void CPortDataSetDevice::SetBroadcast(const std::string& idList)
{
    port_.ClearBroadcast();
    port_.SetBroadcast(kAllSensors, idList);
}

void CPortDataSetDevice::PollAgain()
{
    port_.PollAgain();
}

bool CPortDataSetDevice::Connected() const
{
    return port_.Connected;
}

bool CPortDataSetDevice::ReadSetting(int& error, int index, uint16_t& value)
{
    return port_.ReadSetting(error, index, value);
}

void CPortDataSetDevice::SetTimeout(int ms)
{
    port_.SetTimeout(ms);
    if (ms > 0)
        port_.EndStreamListening();
}

CDataSetAcquisition::CDataSetAcquisition(CRecordingState& state, CDataSetDevice& device, CRecordingHost& host,
                                         const DataSetSettings& settings, const AbcCoefficients& coefficients)
    : state_(state), device_(device), host_(host), settings_(settings), coefficients_(coefficients)
{
}

void CDataSetAcquisition::Configure(const DataSetSettings& settings, const AbcCoefficients& coefficients)
{
    settings_ = settings;
    coefficients_ = coefficients;
    status_.Clear();
    polls_.Forget();
}

bool CDataSetAcquisition::NeedsDelay(int type) const
{
    return DataSetIsCalibratedType(type);
}

void CDataSetAcquisition::Delay()
{
    const int ms = settings_.Sensors.DelayIfNoReceive;
    if (ms <= 0)
        return;
    WaitAnswering(TickMs() + static_cast<uint64_t>(ms), [this] { host_.ProcessMessages(); });
}

CDblVec* CDataSetAcquisition::OpenColumn(bool stamp)
{
    const int index = state_.RingIndex;
    if (index < 0 || index >= CRecordingState::RingSlots)
        return nullptr;
    std::unique_ptr<CDblVec>& column = state_.RingColumns[static_cast<size_t>(index)];
    if (!column)
        column = std::make_unique<CDblVec>(settings_.Sensors.Geometry.DimY, 0.0);
    if (stamp)
        state_.RingTimes[static_cast<size_t>(index)] = Now();
    state_.RingIndex = index + 1;
    ++state_.LinesTaken;
    return column.get();
}

void CDataSetAcquisition::Store(CDblVec* column, int& w, int64_t raw)
{
    if (column)
        column->Set(static_cast<unsigned>(w), coefficients_.Value(w, static_cast<double>(raw)));
    ++w;
}

void CDataSetAcquisition::StoreMissing(CDblVec* column, int& w)
{
    if (column)
        column->Set(static_cast<unsigned>(w), RecordingMissingValue);
    ++w;
}

void CDataSetAcquisition::ReportFailure(int row, int error)
{
    // The table has 32 rows; a sensor beyond them is reported in the memo only.
    status_.Failed(row < StatusRows ? row : 0, error);
}

void CDataSetAcquisition::ReportRead(int row, bool ok, int error)
{
    if (ok)
        status_.Answered(row < StatusRows ? row : 0);
    else
        ReportFailure(row, error);
}

void CDataSetAcquisition::Refuse()
{
    state_.StopRequested = true;
    host_.Message(GetText(kDataSetUnsupportedTextId));
    host_.MemoLine(host_.DateTimeText() + GetText(kDataSetUnsupportedTextId));
}

int CDataSetAcquisition::AcquireDataSet()
{
    const bool transmissive = settings_.Sensors.Transmitiv > 0;
    switch (state_.MeasuringConfiguration & 0xFFF0) {
    case 0x1110: return ReadBlocks(false);
    case 0x2110: return ReadBlocks(true);
    default: break;
    }
    // One column a cycle. The first cycle after a resume stores the data
    // sets held from before the pause first; each of them, and then the
    // cycle's own column, goes through the file schedule as it is stored.
    const int held = StoreHeldDataSets();
    const int slot = state_.RingIndex;
    int result = 0;
    switch (state_.MeasuringConfiguration & 0xFFF0) {
    case 0x110: result = ReadSingle(false); break;
    case 0x120: result = ReadSingle(true); break;
    case 0x210: result = transmissive ? ReadPairs() : ReadRange(); break;
    case 0x220:
        if (transmissive) {
            Refuse();
            result = 1;
            break;
        }
        result = ReadCalibratedRange();
        break;
    default: result = Unsupported(); break;
    }
    if (held > 0 && stored_ && state_.RingIndex != slot)
        stored_(slot);
    return held + result;
}

int CDataSetAcquisition::StoreHeldDataSets()
{
    if (held_.empty() || !state_.FreshStart || state_.RingIndex != 0)
        return 0;
    const int length = state_.RingLength > 0 ? std::min(state_.RingLength, CRecordingState::RingSlots)
                                             : CRecordingState::RingSlots;
    std::vector<HeldDataSet> held;
    held.swap(held_);
    int stored = 0;
    for (const HeldDataSet& set : held) {
        const int slot = state_.RingIndex;
        CDblVec* column = OpenColumn(false);
        if (state_.RingIndex >= length) {
            state_.RingIndex = 0;
            ++state_.RingWrapped;
        }
        if (!column)
            continue;
        state_.RingTimes[static_cast<size_t>(slot)] = set.time;
        for (size_t i = 0; i < set.values.size(); ++i)
            column->Set(static_cast<unsigned>(i), set.values[i]);
        ++stored;
        if (stored_)
            stored_(slot);
    }
    return stored;
}

int CDataSetAcquisition::ReadSingle(bool calibrated)
{
    int type = 1;
    if (calibrated && DataSetIsCalibratedType(state_.MeasurementType)) {
        type = state_.MeasurementType;
        Delay();
    }
    const int index = state_.RingIndex;
    CDblVec* column = OpenColumn(false);
    // Each failed attempt that another may follow shows in the sensor's row
    // and the memo (the device's error answer ends the attempts there); the
    // last of all attempts only gives the column back.
    int error = 0;
    int failures = 0;
    const bool ok = RepeatReadWhile([this] { return device_.Connected(); }, kDataSetAttempts, error, [&](int& e) {
        const bool read = device_.ReadMeasurement(e, type, 0, values_);
        if (!read && ++failures < kDataSetAttempts)
            ReportFailure(1, e);
        return read;
    });
    if (!ok) {
        // The column is given back: nothing stored, no time stamp.
        state_.RingIndex = index;
        if (column)
            --state_.LinesTaken;
        return 0;
    }
    status_.Answered(1);
    state_.RingTimes[static_cast<size_t>(index)] = Now();
    int w = 0;
    Store(column, w, DataSetWord(values_, calibrated ? 0 : 1));
    if (type != 1)
        Delay();
    return 0;
}

CDblVec* CDataSetAcquisition::MeasureOnBus(int type, int parameter, std::vector<PolledAnswer>& answers)
{
    CDblVec* column = OpenColumn(true);
    BusCommands bus;
    bus.measure = [this, type, parameter] {
        int error = 0;
        device_.SetBroadcast(state_.BroadcastIdList);
        device_.ReadMeasurement(error, type, parameter, values_); // heard by every sensor, answered by none
    };
    bus.poll = [this, type, parameter](int& error, std::vector<int32_t>& values) {
        const bool ok = device_.ReadMeasurement(error, type, parameter, values);
        if (NeedsDelay(type))
            Delay();
        return ok;
    };
    bus.pollAgain = [this] { device_.PollAgain(); };
    bus.connected = [this] { return device_.Connected(); };
    answers = polls_.Measure(state_.SensorCount, bus);
    return column;
}

int CDataSetAcquisition::ReadRange()
{
    const int adc = state_.AdcChannel;
    std::vector<PolledAnswer> answers;
    CDblVec* column = MeasureOnBus(7, adc, answers);
    const unsigned config = state_.MeasuringConfiguration;
    int w = 0;
    for (int g = 0; g < state_.SensorCount; ++g) {
        const PolledAnswer& answer = answers[static_cast<size_t>(g)];
        const int64_t reference = DataSetWord(answer.values, 0);
        ReportRead(PolledSensorRow(g), answer.ok, answer.error);
        for (int bit : {1, 2}) {
            if (!(config & (1u << bit)))
                continue;
            if (answer.ok && reference != 0)
                Store(column, w, DataSetWord(answer.values, static_cast<size_t>(bit)) * RatioScale / reference);
            else
                StoreMissing(column, w);
        }
    }
    return 1;
}

int CDataSetAcquisition::ReadPairs()
{
    const int adc = state_.AdcChannel;
    std::vector<PolledAnswer> answers;
    CDblVec* column = MeasureOnBus(7, adc, answers);
    const unsigned config = state_.MeasuringConfiguration;
    int w = 0;
    int64_t reference = 0;
    for (int g = 0; g < state_.SensorCount; ++g) {
        const PolledAnswer& answer = answers[static_cast<size_t>(g)];
        const std::vector<int32_t>& values = answer.values;
        const bool odd = g % 2 == 1;
        if (!odd)
            reference = 0;
        ReportRead(PolledSensorRow(g), answer.ok, answer.error);
        if (!odd) {
            if (answer.ok)
                reference = DataSetWord(values, 0);
            continue;
        }
        // ADC channel n is word n of the receiver's answer; a word the
        // answer does not hold is a missing value, not a reading of 0.
        for (int bit : {0, 1, 2}) {
            if (!(config & (1u << bit)))
                continue;
            const size_t word = static_cast<size_t>(bit);
            if (answer.ok && reference > 0 && word < values.size())
                Store(column, w, DataSetWord(values, word) * RatioScale / reference);
            else
                StoreMissing(column, w);
        }
    }
    return 1;
}

int CDataSetAcquisition::ReadCalibratedRange()
{
    const int type = DataSetIsCalibratedType(state_.MeasurementType) ? state_.MeasurementType : 1;
    std::vector<PolledAnswer> answers;
    CDblVec* column = MeasureOnBus(type, 0, answers);
    int w = 0;
    for (int g = 0; g < state_.SensorCount; ++g) {
        const PolledAnswer& answer = answers[static_cast<size_t>(g)];
        const int32_t value = DataSetWord(answer.values, 0);
        ReportRead(g + 1, answer.ok, answer.error);
        if (answer.ok && value != 0)
            Store(column, w, value);
        else
            StoreMissing(column, w);
    }
    return 1;
}

int CDataSetAcquisition::SetsSentAgain(const std::vector<int32_t>& answer, int received, int pending) const
{
    // Asked without acknowledging after a failed request, the sensor sends
    // first again what it sent last when it never heard the request that
    // acknowledged it. Those data sets are not stored a second time; what
    // follows them is new.
    const int perSet = std::max(state_.SubSensorCount, 1);
    const int held = static_cast<int>(lastBlock_.size()) / perSet;
    return GivenAgain(lastBlock_, held, lastPending_, answer, received, pending) ? held : 0;
}

int CDataSetAcquisition::ReadBlocks(bool stream)
{
    const int perSet = state_.SubSensorCount;
    if (perSet <= 0) {
        // No sub-sensor to read: there is no block of data sets to ask for.
        Refuse();
        return 0;
    }
    const int limit = settings_.Sensors.Geometry.DimX / 3;
    const int length = state_.RingLength > 0 ? std::min(state_.RingLength, CRecordingState::RingSlots)
                                             : CRecordingState::RingSlots;
    int result = 0;
    if (state_.FreshStart && state_.RingIndex == 0) {
        // The first request after a start or resume; it also acknowledges
        // the block the last request brought (0x80 stays), so that the
        // sensor does not send those data sets a second time.
        blockFlags_ = 0x40 | (blockFlags_ & 0x80);
        setsPerRequest_ = kDataSetBlockCapacity / perSet;
        // The data sets taken before the pause that no file holds go first.
        result += StoreHeldDataSets();
    }
    if (stream) {
        countBacklog_ = false;
    } else {
        // A block read tells its backlog by the count the start asks for.
        backlogAwaited_ = false;
    }
    bool again = false;
    do {
        int pending = 0;
        ValueBlockRequest request;
        const bool counting = countBacklog_;
        request.Request = (counting ? 0 : setsPerRequest_) | blockFlags_;
        if (!counting && !stream && (request.Request & 0xC0) == 0 && acknowledgementFailed_)
            request.Last = {lastBlock_, static_cast<int32_t>(lastBlock_.size()) / std::max(perSet, 1), lastPending_};
        if (stream)
            device_.SetTimeout(-1);
        // A sensor asked counts what it holds as the request reaches it; a
        // streaming sensor counts as it sends.
        const double asked = Now();
        int error = 0;
        const bool ok = device_.ReadValueBlock(error, settings_.Sensors.SubSensorIdFirst,
                                               settings_.Sensors.SubSensorIdLast, request, values_);
        int received = ok ? std::max(request.RecordsReceived, 0) : 0;
        std::vector<int32_t> answer;
        int sentAgain = 0;
        if (ok && !stream) {
            answer.assign(values_.begin(),
                          values_.begin()
                              + static_cast<std::ptrdiff_t>(std::min(values_.size(), static_cast<size_t>(received)
                                                                                     * static_cast<size_t>(perSet))));
            if (!counting && (request.Request & 0xC0) == 0)
                sentAgain = SetsSentAgain(answer, received, request.Status);
            values_.erase(values_.begin(), values_.begin() + static_cast<std::ptrdiff_t>(sentAgain) * perSet);
            received -= sentAgain;
        }
        if (ok) {
            blockFlags_ = 0x80;
            // A stream that passed over bytes in front of this frame lost
            // what they were (a frame whose start was spoiled), unless the
            // listening began in the middle of a frame.
            if (stream && request.Skipped > 0 && !joining_)
                ReportFailure(1, ErrorCode::FrameStart);
            joining_ = false;
            pending = std::max(request.Status, 0);
            const double at = stream ? Now() : asked;
            if (!stream) {
                lastBlock_ = std::move(answer);
                lastPending_ = pending;
            }
            if (counting) {
                // Everything the sensor holds now it measured before the
                // start. A count that came only after a failed one holds what
                // the sensor measured since the start as well: the backlog's
                // size is then told by the period, as for a count at its top.
                countBacklog_ = false;
                const bool late = countFailed_;
                countFailed_ = false;
                startedAt_ = late ? countAskedAt_ : asked;
                marks_.assign(1, CountMark {startedAt_, taken_});
                backlogLeft_ = pending + received;
                backlogCut_ = pending >= kPendingTop || late;
                backlogFloor_ = late ? 0 : kPendingTop;
                asideValues_.clear();
                asideSets_ = 0;
                periodMs_ = backlogCut_ ? ReadMeasurementPeriod() : 0;
                periodLost_ = backlogCut_ && periodMs_ <= 0;
                heldCounts_.clear();
            }
            const std::vector<int32_t> sets = SetsAfterBacklog(received, pending, at);
            const int count = static_cast<int>(sets.size()) / perSet;
            for (int set = 0; set < count; ++set) {
                ++result;
                const int slot = state_.RingIndex;
                CDblVec* column = OpenColumn(false);
                const double measured = MeasuredAt(taken_++);
                if (column)
                    state_.RingTimes[static_cast<size_t>(slot)] = measured;
                if (state_.RingIndex >= length) {
                    state_.RingIndex = 0;
                    ++state_.RingWrapped;
                }
                int w = 0;
                for (int i = 0; i < perSet; ++i) {
                    const int32_t raw = sets[static_cast<size_t>(set) * static_cast<size_t>(perSet) + static_cast<size_t>(i)];
                    if (raw == kMissingRaw)
                        StoreMissing(column, w);
                    else
                        Store(column, w, raw);
                }
                if (stored_)
                    stored_(slot);
            }
            status_.Answered(1);
        } else {
            acknowledgementFailed_ = (request.Request & 0x80) != 0;
            blockFlags_ = 0;
            // A listen that the user's pause or stop ended is no failure of
            // the sensor: nothing is reported for it.
            const bool endedByUser = stream && error == ErrorCode::Timeout
                                     && (state_.StopRequested
                                         || state_.MonitorState.Requested == CRecordingState::StatePaused);
            // Nor is the rest of a frame the sensor was sending when the
            // listening began: the line was joined in the middle of it.
            const bool joinedMidFrame = stream && JoinedMidFrame(joining_, error);
            if (!endedByUser && !joinedMidFrame)
                ReportFailure(1, error);
            host_.ProcessMessages();
        }
        again = (pending > (request.Request & 0x3F) / 4 || !ok || sentAgain > 0) && !state_.StopRequested
                && result < limit;
        // A failed count is asked again at the next cycle.
        if (!ok && counting) {
            if (!countFailed_)
                countAskedAt_ = asked;
            countFailed_ = true;
            again = false;
        }
    } while (again);
    // A stream read must not leave the port waiting without end for the
    // commands that follow the recording.
    if (stream)
        device_.SetTimeout(kDefaultTimeoutMs);
    return result;
}

void CDataSetAcquisition::DropSensorBacklog(bool start)
{
    const bool stream = (state_.MeasuringConfiguration & 0xF000) == 0x2000;
    backlogAwaited_ = true;
    joining_ = stream;
    backlogLeft_ = 0;
    backlogCut_ = false;
    countBacklog_ = start;
    countFailed_ = false;
    backlogFloor_ = kPendingTop;
    periodLost_ = false;
    asideValues_.clear();
    asideSets_ = 0;
    periodMs_ = 0;
    heldCounts_.clear();
    if (start) {
        taken_ = 0;
        lastStamp_ = 0;
        lastBlock_.clear();
    }
    startedAt_ = Now();
    // A block read's count goes on through a pause: the sensor kept
    // measuring, and what it measured then is stamped across the pause. A
    // stream drops what it held at the resume and counts from there.
    if (start || stream || marks_.empty())
        marks_.assign(1, CountMark {startedAt_, taken_});
}

int CDataSetAcquisition::ReadMeasurementPeriod()
{
    // Asked again as often as a single sensor's reading is: one spoiled
    // answer must not cost the data sets the period places. The window
    // answers between the attempts, and a stop the user gave meanwhile ends
    // them; the first is asked in any case.
    int error = 0;
    uint16_t setting6 = 0;
    bool stopped = false;
    const bool ok = RepeatReadWhile(
        [this] { return device_.Connected(); }, kDataSetAttempts, error,
        [&](int& e) {
            const bool read = device_.ReadSetting(e, 6, setting6);
            stopped = state_.StopRequested;
            if (!read && !stopped)
                host_.ProcessMessages();
            return read;
        },
        &stopped);
    if (!ok) {
        // Without it the data sets that cannot be told from the backlog are
        // kept, and the user learns that their times are estimated.
        status_.Noted(1, GetErrorText("", error) + " - "
                             + InterfaceText("Messzeitpunkte gesch\xE4tzt (Messperiode nicht lesbar)",
                                             "measuring times estimated (measurement period not readable)"));
        return 0;
    }
    return 10 * (setting6 < 256 ? 1 : setting6 >> 8);
}

bool CDataSetAcquisition::BacklogFromCounts(int& backlog) const
{
    const HeldCount& fell = heldCounts_.front();
    // The count stood at its top at the start: the backlog was at least that.
    const long long floorOfBacklog = std::min(fell.held, backlogFloor_);
    // Without the sensor's period the time of none of them can be known. A
    // stream's backlog is everything it held then (it sends as the line
    // takes them). Where the period was asked and not had, only what the
    // count proves to be the backlog is left out, and the rest is kept with
    // estimated times.
    if (periodMs_ <= 0) {
        backlog = periodLost_ ? static_cast<int>(floorOfBacklog) : fell.held;
        return true;
    }
    // The sensor measures once a period at a phase unknown to us. Each
    // count since the fall tells how many it measured between two requests,
    // which leaves only some phases possible; each of those tells how many
    // it measured between the start and the fall. The backlog is known once
    // they agree.
    const auto p = static_cast<long long>(periodMs_);
    const auto ticks = [p](double from, double to, long long phase) {
        const auto upTo = [&](double t) {
            const long long ms = static_cast<long long>(std::floor(t)) - phase;
            return ms >= 0 ? ms / p : -((-ms + p - 1) / p);
        };
        return upTo(to) - upTo(from);
    };
    std::vector<long long> since;
    for (long long phase = 0; phase < p; ++phase) {
        bool fits = true;
        for (size_t k = 1; k < heldCounts_.size() && fits; ++k)
            fits = ticks(fell.ms, heldCounts_[k].ms, phase) == heldCounts_[k].held - fell.held;
        if (fits)
            since.push_back(ticks(0.0, fell.ms, phase));
    }
    constexpr size_t kCountsEnough = 16;
    long long measured = 0;
    if (since.empty()) {
        // The counts follow no steady period (a sensor triggered from
        // outside): the period's share of the time since the start.
        // A share beyond a whole count tells no backlog.
        if (!TruncFits(std::round(fell.ms / static_cast<double>(p)), measured))
            return false;
    } else if (std::all_of(since.begin(), since.end(), [&](long long m) { return m == since.front(); })
               || heldCounts_.size() >= kCountsEnough) {
        measured = since[since.size() / 2];
    } else {
        return false;
    }
    backlog = static_cast<int>(std::clamp<long long>(fell.held - measured, floorOfBacklog, fell.held));
    return true;
}

std::vector<int32_t> CDataSetAcquisition::SetsAfterBacklog(int received, int pending, double at)
{
    const int perSet = std::max(state_.SubSensorCount, 1);
    const auto valuesOf = [&](int from, int to) {
        std::vector<int32_t> sets;
        for (int set = from; set < to; ++set)
            for (int i = 0; i < perSet; ++i) {
                const size_t index = static_cast<size_t>(set) * static_cast<size_t>(perSet) + static_cast<size_t>(i);
                // A value the answer does not hold is a missing one.
                sets.push_back(index < values_.size() ? values_[index] : kMissingRaw);
            }
        return sets;
    };
    if (backlogAwaited_) {
        backlogAwaited_ = false;
        // Nothing held behind the first frame: the sensor sent its data
        // sets as the line took them, and this one came after the start.
        if (pending > 0) {
            backlogLeft_ = received + pending;
            backlogCut_ = pending >= kPendingTop;
        }
    }
    std::vector<int32_t> sets;
    if (backlogCut_) {
        // The backlog's size is not known yet: keep the data sets aside.
        const std::vector<int32_t> frame = valuesOf(0, received);
        asideValues_.insert(asideValues_.end(), frame.begin(), frame.end());
        asideSets_ += received;
        if (pending >= kPendingTop)
            return {};
        heldCounts_.push_back(HeldCount {(at - startedAt_) * 86400000.0, asideSets_ + pending});
        int backlog = 0;
        if (!BacklogFromCounts(backlog))
            return {};
        backlogCut_ = false;
        heldCounts_.clear();
        const int drop = std::min(backlog, asideSets_);
        backlogLeft_ = backlog - drop;
        sets.assign(asideValues_.begin() + static_cast<std::ptrdiff_t>(drop) * perSet, asideValues_.end());
        asideValues_.clear();
        asideSets_ = 0;
    } else {
        const int drop = std::min(received, backlogLeft_);
        backlogLeft_ -= drop;
        sets = valuesOf(drop, received);
    }
    // What the sensor had measured for the recording by now: what it sent
    // of it so far and what it still holds beyond the backlog.
    const long long measured = taken_ + static_cast<long long>(sets.size()) / perSet
                               + std::max(pending - backlogLeft_, 0);
    // A clock put back (the end of summer time) moves no count before the last.
    const double markAt = marks_.empty() ? at : std::max(at, marks_.back().at);
    if (marks_.empty() || measured > marks_.back().measured)
        marks_.push_back(CountMark {markAt, measured});
    return sets;
}

double CDataSetAcquisition::MeasuredAt(long long n)
{
    // The marks around n: by a's time the sensor had measured fewer than
    // n + 1, by b's time at least n + 1; the ones between lie evenly.
    while (marks_.size() > 2 && marks_[1].measured <= n)
        marks_.erase(marks_.begin());
    double stamp = marks_.empty() ? Now() : marks_.back().at;
    if (marks_.size() >= 2 && marks_[1].measured > n && marks_[0].measured <= n) {
        const CountMark& a = marks_[0];
        const CountMark& b = marks_[1];
        stamp = a.at + (b.at - a.at) * static_cast<double>(n - a.measured + 1)
                           / static_cast<double>(b.measured - a.measured);
    }
    stamp = std::max(stamp, lastStamp_);
    lastStamp_ = stamp;
    return stamp;
}

int CDataSetAcquisition::Unsupported()
{
    state_.StopRequested = !settings_.Sensors.ComMonitor;
    if (settings_.Sensors.ComMonitor)
        return Simulate();
    host_.Message(GetText(kDataSetUnsupportedTextId));
    host_.MemoLine(host_.DateTimeText() + GetText(kDataSetUnsupportedTextId));
    return 0;
}

int CDataSetAcquisition::Simulate()
{
    const int length = state_.RingLength > 0 ? std::min(state_.RingLength, CRecordingState::RingSlots)
                                             : CRecordingState::RingSlots;
    CDblVec* column = OpenColumn(true);
    if (state_.RingIndex >= length) {
        state_.RingIndex = 0;
        ++state_.RingWrapped;
    }
    if (column) {
        column->Set(0, state_.RingIndex - 1);
        std::uniform_int_distribution<int> raw(0, 3999);
        for (int i = 1; i < state_.SubSensorCount * state_.SensorCount; ++i)
            column->Set(static_cast<unsigned>(i), coefficients_.Value(i, raw(random_)));
    }
    host_.MemoLine(host_.DateTimeText() + GetText(kDataSetSimulatedTextId));
    return 1;
}
