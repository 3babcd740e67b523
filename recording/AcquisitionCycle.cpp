/*
 * Runs one measurement cycle and keeps the status rows that tell how the sensors answered.
 * AcquireCycle chooses a read by the masked configuration; the read takes lines from the ring,
 * turns raw words into values through the coefficients and reports success or failure to the
 * status rows. Sensor ranges go through a broadcast that starts the measurement and polls that
 * fetch the answers one by one. A failed single read or poll ends the field through ReadFailed,
 * while a block read repeats its request until it succeeds or a stop is requested.
 */
#include "recording/Acquisition.h"

#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "modules/DblVec.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "recording/WaitAnswering.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kUnsupportedTextId = 1223;
constexpr int kSimulatedTextId = 1244;
// The readings of a broadcast measurement are scaled by the reference.
constexpr int kScale = 4000;
// The answer time-out a stream read ends with.

int32_t Word(const std::vector<int32_t>& words, size_t i)
{
    // A word the answer does not hold reads as 0, so a caller that must tell it from a real 0 has
    // to check the size itself.
    return i < words.size() ? words[i] : 0;
}
} // namespace

CDblVec* CAcquisition::TakeLine()
{
    // The line carries the time at which it is taken: before the measurement in ReadOne and the
    // polled reads, after the transfer in ReadBlocks.
    return state_.TakeSlot(Now(), settings_.Geometry.DimY);
}

bool JoinedMidFrame(bool joining, int error)
{
    return joining && error == ErrorCode::FrameStart;
}

void CSensorStatusRows::Failed(int row, int error)
{
    // Noted already keeps row 0 out of the table; the row is marked as failing afterwards, so that
    // Answered knows there is an error text to replace.
    Noted(row, GetErrorText("", error));
    if (row >= 1) {
        // The row number is the index itself, so row 3 needs four elements and element 0 stays
        // unused.
        if (failing_.size() <= static_cast<size_t>(row))
            failing_.resize(static_cast<size_t>(row) + 1, false);
        failing_[static_cast<size_t>(row)] = true;
    }
}

void CSensorStatusRows::Noted(int row, const std::string& text)
{
    if (row >= 1) {
        host_.SetSensorStatus(2, row, host_.DateTimeText());
        host_.SetSensorStatus(3, row, text);
    }
    host_.MemoLine(host_.DateTimeText() + text);
}

void CSensorStatusRows::Answered(int row)
{
    // A row beyond the end of failing_ has had no failure since the last Clear and counts as fine.
    if (row < 1 || static_cast<size_t>(row) >= failing_.size() || !failing_[static_cast<size_t>(row)])
        return;
    failing_[static_cast<size_t>(row)] = false;
    host_.SetSensorStatus(2, row, host_.DateTimeText());
    host_.SetSensorStatus(3, row, GetErrorText("", 0));
}

void CAcquisition::ReadFailed(int row, int error)
{
    status_.Failed(row, error);
    state_.FieldEnd = true;
}

void CAcquisition::AcquireCycle()
{
    state_.AcquisitionRunning = true;
    // The lines of the cycle follow those of the cycle before in the ring,
    // so that the live view finds the recent ones behind the newest.
    const unsigned config = state_.MeasuringConfiguration & 0xFFF0;
    // The mask drops the low four bits, which hold the ADC channels: 0x216 selects case 0x210
    // here, and the range reads take the channel bits 1 and 2 from the unmasked value.
    const bool transmissive = settings_.Transmitiv > 0;
    // Types 10 and 2 are measured as set; another type falls back to 1, which is read without the
    // pauses of DelayIfNoReceive.
    const int calibratedType = state_.MeasurementType == 10 || state_.MeasurementType == 2 ? state_.MeasurementType : 1;
    switch (config) {
    case 0x110: ReadOne(1, 1); break;
    case 0x120: ReadOne(calibratedType, 0); break;
    case 0x210:
        if (transmissive)
            ReadTransmissive();
        else
            ReadReflective(7, true);
        break;
    case 0x220:
        if (transmissive)
            Unsupported();
        else
            ReadReflective(calibratedType, false);
        break;
    case 0x1110: ReadBlocks(false); break;
    case 0x2110: ReadBlocks(true); break;
    default: Unsupported(); break;
    }
    state_.AcquisitionRunning = false;
}

// Reads one sensor into column 0 of a new line; word picks the element of the answer that is
// recorded, 1 for the moisture index and 0 for a calibrated value.
void CAcquisition::ReadOne(int type, int word)
{
    CDblVec* line = TakeLine();
    const int32_t none[3] = {};
    std::vector<int32_t> words;
    int error = 0;
    if (type != 1)
        Wait(settings_.DelayIfNoReceive);
    // A measurement asked again is a fresh measurement of the same sensor.
    if (!RepeatRead(port_, CComPortQEL2::LineAttempts, error,
                    [&](int& e) { return port_.ReadMeasurement(e, type, none, words); })) {
        // The line was taken before the read, so it goes back to the ring on failure; line must
        // not be used after this.
        state_.GiveBackSlot();
        ReadFailed(1, error);
        return;
    }
    status_.Answered(1);
    if (type != 1)
        Wait(settings_.DelayIfNoReceive);
    line->Set(0, coefficients_.Value(0, Word(words, static_cast<size_t>(word))));
}

// Wraps one read function as both the broadcast and the poll, so that the two send the same
// request. The read is copied into the commands, but what it points to must live until the polling
// is over.
BusCommands CAcquisition::Bus(const BusRead& read, const std::function<void()>& afterPoll)
{
    BusCommands bus;
    bus.measure = [this, read] {
        // The old broadcast state is cleared before the address and the list of sensor ids are set
        // for the new one.
        port_.ClearBroadcast();
        port_.SetBroadcast(kAllSensors, state_.BroadcastIdList);
        std::vector<int32_t> none;
        int error = 0;
        read(error, none); // heard by all, answered by none
    };
    bus.poll = [read, afterPoll](int& error, std::vector<int32_t>& values) {
        const bool ok = read(error, values);
        // The pause follows a failed poll as well, and the result is kept in ok meanwhile.
        if (afterPoll)
            afterPoll();
        return ok;
    };
    bus.pollAgain = [this] { port_.PollAgain(); };
    bus.connected = [this] { return port_.Connected; };
    return bus;
}

CAcquisition::BusRead CAcquisition::Measurement(int type, const int32_t* parameters)
{
    return [this, type, parameters](int& error, std::vector<int32_t>& values) {
        return port_.ReadMeasurement(error, type, parameters, values);
    };
}

// Measures a range with one broadcast and fills one line. A scaled reading is related to word 0 of
// the same answer: reading 1000 with reference 2000 gives 1000 x 4000 / 2000 = 2000, in whole
// numbers with the fraction cut off.
void CAcquisition::ReadReflective(int type, bool scaled)
{
    CDblVec* line = TakeLine();
    const int32_t parameters[3] = {scaled ? state_.AdcChannel : 0, 0, 0};
    std::function<void()> pause;
    if (!scaled && type != 1)
        pause = [this] { Wait(settings_.DelayIfNoReceive); };
    const std::vector<PolledAnswer> answers = polls_.Measure(state_.SensorCount, Bus(Measurement(type, parameters), pause));
    port_.ClearBroadcast();
    const unsigned config = state_.MeasuringConfiguration;
    int k = 0;
    for (int position = 0; position < state_.SensorCount; ++position) {
        // The index is not checked, so Measure has to return an answer for each of the SensorCount
        // positions, failed ones included.
        const PolledAnswer& answer = answers[static_cast<size_t>(position)];
        const bool ok = answer.ok;
        const int32_t w0 = Word(answer.values, 0);
        if (!scaled) {
            // A first word of 0 is recorded as missing even when the poll succeeded; k advances
            // all the same, so that later sensors keep their columns and coefficients.
            line->Set(static_cast<unsigned>(k), ok && w0 != 0 ? coefficients_.Value(k, w0) : RecordingMissingValue);
            ++k;
        } else {
            // k is both the column and the coefficient row, and it moves on once per selected
            // channel, not once per sensor.
            for (int bit : {1, 2}) {
                if (!(config & (1u << bit)))
                    continue;
                const int32_t reading = Word(answer.values, static_cast<size_t>(bit));
                line->Set(static_cast<unsigned>(k),
                          ok && w0 != 0 ? coefficients_.Value(k, reading * kScale / w0) : RecordingMissingValue);
                ++k;
            }
        }
        if (!ok)
            ReadFailed(position + 1, answer.error);
        else
            status_.Answered(position + 1);
    }
}

// Measures pairs with one broadcast: even positions are transmitters, odd ones their receivers.
// Only receivers fill columns, so the transmitter must come directly before its receiver in the id
// order.
void CAcquisition::ReadTransmissive()
{
    CDblVec* line = TakeLine();
    const int32_t parameters[3] = {state_.AdcChannel, 0, 0};
    const std::vector<PolledAnswer> answers = polls_.Measure(state_.SensorCount, Bus(Measurement(7, parameters), {}));
    port_.ClearBroadcast();
    const unsigned config = state_.MeasuringConfiguration;
    int32_t reference = 0;
    int k = 0;
    for (int position = 0; position < state_.SensorCount; ++position) {
        const PolledAnswer& answer = answers[static_cast<size_t>(position)];
        const bool ok = answer.ok;
        const std::vector<int32_t>& words = answer.values;
        // A transmitter that failed sets the reference to 0, so its receiver records missing
        // values instead of being scaled by the pair before.
        if (position % 2 == 0) {
            // The transmitter's answer is the reference of its receiver.
            reference = ok ? Word(words, 0) : 0;
        } else {
            // ADC channel n is word n of the receiver's answer (it answers
            // one word per channel up to the highest one asked for), as the
            // archive recording reads it; a word the answer does not hold is
            // a missing value, not a reading of 0.
            for (int bit : {0, 1, 2}) {
                if (!(config & (1u << bit)))
                    continue;
                const size_t word = static_cast<size_t>(bit);
                const int32_t reading = Word(words, word);
                line->Set(static_cast<unsigned>(k), ok && reference >= 1 && word < words.size()
                                                        ? coefficients_.Value(k, reading * kScale / reference)
                                                        : RecordingMissingValue);
                ++k;
            }
        }
        // The table lists the transmitters first and the receivers DimY rows below: with DimY 4,
        // positions 0, 1, 2 and 3 go to rows 1, 5, 2 and 6.
        const int row = (position % 2) * settings_.Geometry.DimY + (position + 2) / 2;
        if (!ok)
            ReadFailed(row, answer.error);
        else
            status_.Answered(row);
    }
}

void CAcquisition::ReadBlocks(bool stream)
{
    // At least 1, because the next line divides by it.
    const int perRecord = std::max(state_.SubSensorCount, 1);
    const int wanted = CRecordingState::PreparedColumns / perRecord;
    bool firstRequest = true;
    while (!state_.StopRequested) {
        ValueBlockRequest request;
        // The 0x40 bit goes out with the first request of a call; repeats after a failure are sent
        // without it.
        request.Request = wanted | (firstRequest ? 0x40 : 0);
        if (stream)
            port_.SetTimeout(-1);
        std::vector<int32_t> values;
        int error = 0;
        if (port_.ReadValueBlock(error, settings_.SubSensorIdFirst, settings_.SubSensorIdLast, request, values)) {
            // From the first whole answer on, a missing frame start is reported like any other
            // failure.
            joining_ = false;
            status_.Answered(1);
            // A block without records adds no line to the ring, but it still ends the field and
            // the loop.
            if (request.RecordsReceived <= 0)
                state_.FieldEnd = true;
            for (int record = 0; record < request.RecordsReceived; ++record) {
                CDblVec* line = TakeLine();
                // The values lie record by record: with three sub sensors, value 1 of record 2 is
                // word 2 x 3 + 1 = 7.
                for (int m = 0; m < state_.SubSensorCount; ++m)
                    line->Set(static_cast<unsigned>(m),
                              coefficients_.Value(m, Word(values, static_cast<size_t>(record * perRecord + m))));
            }
            break;
        }
        // Failed is called directly and not through ReadFailed, since a block that is asked for
        // again does not end the field.
        if (!(stream && JoinedMidFrame(joining_, error)))
            status_.Failed(1, error);
        firstRequest = false;
        // A port that fails at once must still let the stop button through.
        host_.ProcessMessages();
    }
    // Stands behind the loop so that both ways out, an answer and a stop, give the port its normal
    // time-out back.
    if (stream)
        port_.SetTimeout(kDefaultTimeoutMs);
}

void CAcquisition::Unsupported()
{
    if (settings_.ComMonitor) {
        Simulate();
        return;
    }
    state_.StopRequested = true;
    host_.Message(GetText(kUnsupportedTextId));
    host_.MemoLine(host_.DateTimeText() + GetText(kUnsupportedTextId));
}

void CAcquisition::Simulate()
{
    // The ring index is read before TakeLine takes the slot; column 0 then shows it as it is,
    // without coefficients.
    const int slot = state_.RingIndex;
    CDblVec* line = TakeLine();
    line->Set(0, slot);
    std::uniform_int_distribution<int> raw(0, 3999);
    for (int m = 1; m < state_.SensorCount * state_.SubSensorCount; ++m)
        line->Set(static_cast<unsigned>(m), coefficients_.Value(m, raw(random_)));
    host_.MemoLine(host_.DateTimeText() + GetText(kSimulatedTextId));
}

void CAcquisition::WaitForTrigger(uint64_t cycleStart, uint64_t gap, int period)
{
    if (period <= 0)
        return;
    // Signed arithmetic, so that a gap larger than start plus period gives a negative time and no
    // wait instead of a huge one. Start 10000, period 500 and gap 20 wait until 10480.
    const int64_t until = static_cast<int64_t>(cycleStart + static_cast<uint64_t>(period)) - static_cast<int64_t>(gap);
    if (until <= 0)
        return;
    WaitAnswering(static_cast<uint64_t>(until), [this] { host_.ProcessMessages(); },
                  [this] { return state_.StopRequested; });
}
