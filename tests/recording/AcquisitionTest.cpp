// The sensor check and the acquisition cycle against a bus of simulated
// sensors: the range check with its ID list and serial numbers, mixed
// methods, the single sensor, the stream read, every configuration of the
// dispatch, the block read and its retry, unsupported configurations and
// the trigger wait.
#include "tests/recording/RecordingTestSupport.h"

#include "modules/DblVec.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "recording/DataSetAcquisition.h"
#include "recording/TuningPage.h"
#include "recording/WaitAnswering.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "tests/support/FloatValues.h"
#include "tests/support/SpoiledAnswers.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace {

using recordingtest::FakeHost;
using devsim::SimDevice;

// Drives CAcquisition against a simulated bus and compares what it leaves behind. A test prepares
// the devices in sim, fills settings, coefficients or state, builds an acquisition with Make(),
// and runs CheckSensors() or AcquireCycle(). The outcome is then read in three places: the
// recording state with its ring of columns, the host's grid cells, memo and messages, and the
// requests that sim recorded. Tests that run a cycle without the check before it must set up by
// hand what the check would have left: configuration, sensor count, ID list, peer and prepared
// columns.
class Acquisition : public recordingtest::SensorBus {
protected:
    void SetUp() override
    {
        // The base sets up the bus first; what follows adds the settings and coefficients the
        // cycles here rely on.
        SensorBus::SetUp();
        settings.DelayIfNoReceive = 20;
        // Row 0: 1 + 2 x raw / 4; the other rows record the raw value.
        a.Set(0, 2);
        b.Set(0, 4);
        c.Set(0, 1);
        // Holds the addresses of the three columns, so a later a.Set() or b.Set() in a test
        // reaches the acquisition without assigning this again. Tests of a sensor range switch
        // SensorRange on themselves.
        coefficients = {&a, &b, &c, false};
    }
    // Binds the acquisition to the state object of this moment. A test that replaces state must
    // call Make() again, or the acquisition would still work on the destroyed one.
    CAcquisition Make() { return CAcquisition(*state, port, host, settings, coefficients); }
    // A slot is one recorded line of the ring, an element one value within that line; the element
    // also picks the row of coefficients.
    double Value(int slot, int element) const { return state->RingColumns[slot]->Get(element); }

    std::unique_ptr<CRecordingState> state = std::make_unique<CRecordingState>();
    FakeHost host;
    AcquisitionSettings settings;
    // The fill values make c + a x raw / b equal to raw: 0 + 1 x raw / 1. SetUp changes row 0
    // alone, so element 0 shows that the coefficients were applied and the others show the raw
    // reading.
    CDblVec a {32, 1.0};
    CDblVec b {32, 1.0};
    CDblVec c {32, 0.0};
    AbcCoefficients coefficients;
};

// The IDs 0x10 to 0x21 are 18 numbers, but 0x1F is left out of the range, which makes 17 sensors.
// DimY is set to the same 17.
TEST_F(Acquisition, RangeCheckListsEverySensorAndReadsItsSerialNumber)
{
    sim.AddSensorBus(0x10, 0x21, [](SimDevice& device) {
        device.serialNumber = 1000 + device.Id();
        // Setting 0 is the method that the check reads with an 'A' request; the 10 comes back
        // below as MeasurementType.
        device.sensor.settings[0] = 10;
    });
    settings.SensorIdFirst = 0x10;
    settings.SensorIdLast = 0x21;
    settings.Geometry.DimY = 17;
    settings.Methode = 0x12;
    settings.MonitorTrigger = 2;
    coefficients.SensorRange = true;
    CAcquisition acquisition = Make();
    ASSERT_TRUE(acquisition.CheckSensors());
    EXPECT_FALSE(state->StopRequested);
    EXPECT_EQ(state->SensorCount, 17);
    // The list runs from the highest ID down, while the polls and the grid rows run from the
    // lowest up. Code that pairs a row with an entry of this list has to turn the order round.
    EXPECT_EQ(state->BroadcastIdList, "21 20 1E 1D 1C 1B 1A 19 18 17 16 15 14 13 12 11 10");
    EXPECT_EQ(RequestsOf('A').size(), 17u) << "0x1F is never asked";
    EXPECT_EQ(state->MeasurementType, 10);
    // Made of 0x200 for a range of sensors and the 0x12 of Methode; the trigger setting 2 adds
    // nothing.
    EXPECT_EQ(state->MeasuringConfiguration, 0x212u);
    EXPECT_EQ(state->AdcChannel, 1);
    // One broadcast request, then one poll per sensor from the lowest ID up.
    const auto polls = RequestsOf(0x80);
    ASSERT_EQ(polls.size(), 17u);
    EXPECT_EQ(polls.front().dest, 0x10);
    EXPECT_EQ(polls.back().dest, 0x21);
    // Row 1 belongs to the lowest ID, 0x10 or 16 in decimal, hence 1000 + 16. Row 17 belongs to
    // 0x21, hence 1033. Column 0 shows the ID in hexadecimal, column 3 the text of the last
    // result.
    EXPECT_EQ(host.Cell(1, 1), "1016");
    EXPECT_EQ(host.Cell(1, 17), std::to_string(1000 + 0x21));
    EXPECT_EQ(host.Cell(0, 1), "10");
    EXPECT_EQ(host.Cell(3, 1), GetErrorText("", 0));
    EXPECT_EQ(host.Clears, 1);
    // The ring is ready: 59 columns of dim_y zeros from slot 0.
    EXPECT_TRUE(state->AcquisitionRunning);
    EXPECT_EQ(state->RingIndex, 0);
    // Column 58 is the last of the 59, so its size shows that the preparation reached the end of
    // the ring.
    EXPECT_EQ(state->RingColumns[58]->Size(), 17);
    EXPECT_TRUE(host.Messages.empty());
}

// The methods are read from the highest ID down: 0x13 answers 1, 0x12 answers 12, and the check
// gives up there. It returns false, asks no serial number, and reports once as a message and once
// in the memo.
TEST_F(Acquisition, MixedMethodsStopAtTheFirstMismatch)
{
    sim.AddSensorBus(0x10, 0x13, [](SimDevice& device) { device.sensor.settings[0] = device.Id() == 0x12 ? 12 : 1; });
    settings.SensorIdFirst = 0x10;
    settings.SensorIdLast = 0x13;
    coefficients.SensorRange = true;
    CAcquisition acquisition = Make();
    EXPECT_FALSE(acquisition.CheckSensors());
    EXPECT_TRUE(state->StopRequested);
    EXPECT_EQ(RequestsOf('A').size(), 2u) << "0x13, then 0x12 differs";
    EXPECT_TRUE(RequestsOf('s').empty());
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], GetText(1264));
    ASSERT_EQ(host.Memo.size(), 1u);
    EXPECT_EQ(host.Memo[0], GetText(1264) + "<now>") << "a text line: the text, then the date and time";
}

// The configuration is a sum. The low byte is Methode, 0x100 stands for a single sensor, and the
// trigger adds 0 for setting 2 or 0x1000 for settings 0 and 1. So 0x22 with trigger 0 gives 0x1000
// + 0x100 + 0x22 = 0x1122.
TEST_F(Acquisition, ConfigurationFollowsMethodAndTrigger)
{
    struct Case {
        int methode, trigger;
        unsigned configuration;
        bool supported;
    };
    const Case cases[] = {
        {0x22, 2, 0x122, true},   // calibrated, ADC 1, synchronous: dispatched as 0x120
        {0x22, 0, 0x1122, false}, // the same triggered externally has no acquisition
        {0x11, 2, 0x111, true},
        {0x40, 1, 0x1140, false},
    };
    sim.Configure(0x20, [](SimDevice& device) { device.MakeSensor(); });
    for (const Case& t : cases) {
        // State and host start afresh for each case, since an unsupported one leaves StopRequested
        // set and a message behind that would spoil the next comparison.
        state = std::make_unique<CRecordingState>();
        host = {};
        settings.SensorIdFirst = settings.SensorIdLast = 0x20;
        settings.Methode = t.methode;
        settings.MonitorTrigger = t.trigger;
        CAcquisition acquisition = Make();
        // The check accepts an unsupported configuration too; it is the dispatch in AcquireCycle()
        // that finds no reading for it and requests the stop.
        ASSERT_TRUE(acquisition.CheckSensors());
        EXPECT_EQ(state->MeasuringConfiguration, t.configuration);
        EXPECT_EQ(state->SensorCount, 1);
        acquisition.AcquireCycle();
        EXPECT_EQ(state->StopRequested, !t.supported) << std::hex << t.configuration;
        if (!t.supported) {
            EXPECT_EQ(host.Messages, std::vector<std::string> {GetText(1223)});
            EXPECT_EQ(host.Memo.back(), "<now>" + GetText(1223));
        }
    }
}

// CheckSensors() returning true does not mean that recording may go on: here it returns true with
// StopRequested set, so a caller has to look at both.
TEST_F(Acquisition, OneSensorThatDoesNotAnswerStopsAfterTheCheck)
{
    sim.Configure(0x20, [](SimDevice& device) { device.MakeSensor(); });
    settings.SensorIdFirst = settings.SensorIdLast = 0x20;
    // One queued reaction spoils one request, the method read that comes first. The serial number
    // read after it is answered normally and overwrites the error text in the sensor's row, so the
    // failure remains in the memo and the message.
    sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    CAcquisition acquisition = Make();
    EXPECT_TRUE(acquisition.CheckSensors()) << "the check runs to its end";
    EXPECT_TRUE(state->StopRequested);
    const std::string text = GetErrorText("", 106);
    EXPECT_EQ(host.Cell(3, 1), GetErrorText("", 0)) << "the serial number was read";
    EXPECT_EQ(host.Memo.front(), "<now>" + text);
    EXPECT_EQ(host.Messages, std::vector<std::string> {text});
}

TEST_F(Acquisition, StreamReadAddressesNoSensor)
{
    settings.SensorIdFirst = settings.SensorIdLast = 0x01;
    settings.MonitorTrigger = 3;
    settings.Methode = 0x10;
    CAcquisition acquisition = Make();
    ASSERT_TRUE(acquisition.CheckSensors());
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_EQ(state->MeasurementType, 2);
    EXPECT_EQ(state->MeasuringConfiguration, 0x2110u);
    EXPECT_EQ(host.Cell(1, 1), "???");
    EXPECT_EQ(host.Messages, std::vector<std::string> {"Datenaufnahme erfolgt per passivem streaming!"});
}

TEST_F(Acquisition, EachConfigurationReadsItsValues)
{
    const double missing = RecordingMissingValue;
    // One row of the dispatch: the words each sensor answers, and the line that must come out of
    // them. Element 0 passes through 1 + 2 x raw / 4, later elements are raw.
    struct Case {
        const char* name;
        unsigned configuration;
        int measurementType;
        int transmitiv;
        std::map<uint8_t, std::vector<uint16_t>> words; // per sensor id, for its type
        std::vector<double> line;                        // slot 0
        uint8_t type;                                    // the type asked
    };
    // Moisture index takes the second word: 1 + 2 x 101 / 4 = 51.5. Calibrated takes the first:
    // 51. Reflective scales a channel by the sensor's own first word: 100 x 4000 / 400 = 1000,
    // recorded as 501. A transmissive pair takes the reference from sensor 0x10 and the channels
    // from 0x11: 7 x 4000 / 200 = 140 gives 71, and 50 x 4000 / 200 = 1000 stays raw in element 1.
    // A reference of 0 gives the missing value instead of a division.
    const Case cases[] = {
        {"one sensor, moisture index", 0x110, 0, 0, {{0x10, {100, 101}}}, {1 + 2 * 101 / 4.0}, 1},
        {"one sensor, calibrated", 0x120, 0, 0, {{0x10, {100, 101}}}, {51}, 1},
        {"one sensor, calibrated by the sensor's method", 0x120, 10, 0, {{0x10, {1000, 7}}}, {501}, 10},
        {"reflective range, channel 1", 0x212, 0, 0, {{0x10, {400, 100}}, {0x11, {0, 5}}}, {501, missing}, 7},
        {"reflective range, channels 1 and 2", 0x216, 0, 0, {{0x10, {400, 100, 200}}, {0x11, {800, 100, 400}}},
         {501, 2000, 500, 2000}, 7},
        // Each ADC channel is its word of the receiver's answer.
        {"transmissive pair, channels 0 and 1", 0x213, 0, 1, {{0x10, {200, 9}}, {0x11, {7, 50}}}, {71, 1000}, 7},
        {"transmissive pair, channel 0", 0x211, 0, 1, {{0x10, {200}}, {0x11, {50}}}, {501}, 7},
        {"transmissive pair, channel 2", 0x214, 0, 1, {{0x10, {200, 9, 9}}, {0x11, {7, 50, 20}}}, {201}, 7},
        {"transmissive pair without reference", 0x213, 0, 1, {{0x10, {0, 9}}, {0x11, {7, 50}}}, {missing, missing},
         7},
        {"reflective range, calibrated", 0x220, 0, 0, {{0x10, {40, 1}}, {0x11, {0, 1}}}, {21, missing}, 1},
    };
    sim.AddSensorBus(0x10, 0x11);
    // No check runs in this test, so the peer that a single-sensor read addresses is set by hand.
    port.Codec->SetPeerId(0x10);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        for (const auto& [id, words] : t.words)
            sim.Configure(id, [&](SimDevice& device) {
                // Words left from the case before are removed, so a request for the wrong type
                // cannot be answered with them by chance.
                device.sensor.measurementWords.clear();
                device.sensor.measurementWords[t.type] = words;
            });
        state = std::make_unique<CRecordingState>();
        host = {};
        sim.ClearRecord();
        settings.Transmitiv = t.transmitiv;
        settings.Geometry.DimY = 4;
        state->MeasuringConfiguration = t.configuration;
        state->MeasurementType = t.measurementType;
        // The low bits of the configuration name the channels. With 4 set the highest channel is
        // 2, with 2 set it is 1, otherwise 0; so 0x216, with both bits, takes 2 and 0x213 takes 1.
        state->AdcChannel = (t.configuration & 4) ? 2 : (t.configuration & 2) ? 1 : 0;
        state->SensorCount = t.words.size() == 1 && t.transmitiv == 0 ? 1 : 2;
        state->BroadcastIdList = "11 10";
        state->PrepareColumns(CRecordingState::PreparedColumns, settings.Geometry.DimY);
        Make().AcquireCycle();
        EXPECT_EQ(state->RingIndex, 1) << "one line";
        // Compares as many elements as the case lists; the rest of the DimY of 4 are not looked
        // at.
        for (size_t k = 0; k < t.line.size(); ++k)
            EXPECT_DOUBLE_EQ(Value(0, static_cast<int>(k)), t.line[k]) << k;
        const auto asked = RequestsOf('@');
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().payload[1], t.type);
        EXPECT_FALSE(state->StopRequested);
        EXPECT_FALSE(state->AcquisitionRunning);
    }
}

// With b = 0 in row 0 the value 1 + 2 x 101 / 0 does not exist. The cycle still completes its line
// and puts the missing value in it, so the ring moves on as usual.
TEST_F(Acquisition, ADivisorOfZeroFromAnEditedSettingsFileRecordsNoValue)
{
    sim.AddSensorBus(0x10, 0x11);
    sim.Configure(0x10, [](SimDevice& device) { device.sensor.measurementWords[1] = {100, 101}; });
    port.Codec->SetPeerId(0x10);
    b.Set(0, 0);
    state->MeasuringConfiguration = 0x110;
    state->PrepareColumns(CRecordingState::PreparedColumns, 1);
    Make().AcquireCycle();
    ASSERT_EQ(state->RingIndex, 1);
    EXPECT_DOUBLE_EQ(Value(0, 0), RecordingMissingValue);
}

// Coefficients at the ends of the range of reals: the recorded value is
// c + a x raw / b wherever that is finite, whichever product on the way
// would leave the range, and the missing value where it is not.
TEST_F(Acquisition, CoefficientsAtTheEndsOfTheRangeRecordEveryFiniteValue)
{
    struct Case {
        double a, b, c, raw, value;
    };
    // Each row breaks at least one simple order of computing. In the first, a x raw = 1e310
    // overflows although a / b x raw is 1e300. In the row with c = -1e308, the product 2e308
    // overflows although the sum is 1e308. In the last, raw / b overflows and a factor of 0 would
    // turn that into NaN, where 0 is expected.
    const Case cases[] = {
        {1e308, 1e10, 0, 100, 1e300},
        {kLargest, 4, 0, 2, kLargest / 2},
        {-kLargest, -8000, 0, 4000, kLargest / 2},
        {kLargest, kLargest, 0, 3999, 3999},
        {1e-300, 1e300, 0, 1, 0},
        {1e-300, 1e-300, 1e300, 7, 1e300},
        {1e308, 1, -1e308, 2, 1e308},
        {kSmallest, kSmallest, 0, 65535, 65535},
        {1e-200, 1e200, 0, 3, 0},
        {1e300, 1e-300, 0, 1e15, kInf},
        {kLargest, 1, 0, 2, kInf},
        {-kLargest, 1, -kLargest, 1, -kInf},
        {0, 1e-300, 0, 1e19, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(FloatToStr(k.a) + " " + FloatToStr(k.b) + " " + FloatToStr(k.c) + " raw " + FloatToStr(k.raw));
        // The result is empty where no finite value exists, so the infinities in the table serve
        // as a mark for "no value" and are not compared themselves.
        const std::optional<double> recorded = AbcCoefficients::Recorded(k.a, k.b, k.c, k.raw);
        if (std::isfinite(k.value)) {
            ASSERT_TRUE(recorded.has_value());
            EXPECT_DOUBLE_EQ(*recorded, k.value);
        } else {
            EXPECT_FALSE(recorded.has_value());
        }
    }

    // Through a cycle: the sensor's reading (about 100 counts) under
    // a = 1e308 and b = 1e10 is recorded as that many times 1e298, under
    // a = b = the largest real as itself, and under a = the largest real and
    // b = 1e-10 as no value.
    sim.AddSensorBus(0x10, 0x11);
    sim.Configure(0x10, [](SimDevice& device) { device.sensor.measurementWords[1] = {100, 101}; });
    port.Codec->SetPeerId(0x10);
    // The third number is a / b, the recorded value of one count. A unit of 0 marks the pair whose
    // result leaves the range of reals.
    for (const auto& [factor, divisor, unit] : {std::tuple{1e308, 1e10, 1e298}, std::tuple{kLargest, kLargest, 1.0},
                                                std::tuple{kLargest, 1e-10, 0.0}}) {
        a.Set(0, factor);
        b.Set(0, divisor);
        state = std::make_unique<CRecordingState>();
        state->MeasuringConfiguration = 0x110;
        state->PrepareColumns(CRecordingState::PreparedColumns, 1);
        Make().AcquireCycle();
        ASSERT_EQ(state->RingIndex, 1);
        const double value = Value(0, 0);
        if (unit == 0) {
            EXPECT_EQ(value, RecordingMissingValue) << factor << " / " << divisor;
        } else {
            // Dividing by the unit and rounding recovers the counts: 101 x 1e298 / 1e298 = 101.
            // The bounds then check the reading, and the comparison below checks that scaling lost
            // no precision.
            const double counts = std::round(value / unit);
            EXPECT_GE(counts, 100) << factor << " / " << divisor;
            EXPECT_LE(counts, 120) << factor << " / " << divisor;
            EXPECT_DOUBLE_EQ(value, counts * unit) << factor << " / " << divisor;
        }
    }
}

// A failure is handled differently for one sensor and for a range. With a single sensor there is
// nothing to record, so the ring index stays and FieldEnd is set; in a range the other sensors'
// values are worth a line, and the failed element is marked missing.
TEST_F(Acquisition, FailedReadsLeaveMissingValuesOrNoLine)
{
    sim.AddSensorBus(0x10, 0x11);
    port.Codec->SetPeerId(0x10);
    // One sensor: the line is given back.
    state->MeasuringConfiguration = 0x110;
    state->PrepareColumns(CRecordingState::PreparedColumns, 2);
    sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    Make().AcquireCycle();
    EXPECT_EQ(state->RingIndex, 0);
    EXPECT_TRUE(state->FieldEnd);
    const std::string text = GetErrorText("", 106);
    EXPECT_EQ(host.Cell(3, 1), text);
    EXPECT_EQ(host.Memo, std::vector<std::string> {"<now>" + text});
    EXPECT_FALSE(state->StopRequested) << "a failed read never ends the recording";

    // A range: the failed poll's elements are missing, its row says why.
    state = std::make_unique<CRecordingState>();
    host = {};
    state->MeasuringConfiguration = 0x220;
    state->SensorCount = 2;
    state->BroadcastIdList = "11 10";
    state->PrepareColumns(CRecordingState::PreparedColumns, 2);
    // The broadcast measuring request gets no answer, so the queued error falls on the first poll,
    // that of 0x10, which is element 0.
    sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    Make().AcquireCycle();
    EXPECT_EQ(state->RingIndex, 1);
    EXPECT_DOUBLE_EQ(Value(0, 0), RecordingMissingValue);
    // Element 1 has the neutral coefficients, so the good sensor's raw 100 appears unchanged.
    EXPECT_DOUBLE_EQ(Value(0, 1), 100.0);
    EXPECT_EQ(host.Cell(3, 1), text);
    EXPECT_EQ(host.Cell(3, 2), "");
}

// The range check reads the serial numbers by a request every sensor hears
// and one poll each: a spoiled answer is polled again, and a request no
// sensor heard (each answers what it kept from before) is sent once more.
TEST_F(Acquisition, RangeCheckReadsEverySerialNumberThroughASpoiledAnswerOrAnUnheardRequest)
{
    // On a clean line two sensors take one serial request and two polls. A spoiled answer costs
    // one more poll, 3 in all. An unheard request is noticed from the polls' answers, so both
    // sensors are polled, the request is repeated and both are polled again: 2 requests and 4
    // polls.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        size_t serialRequests; // sent to all
        size_t polls;
    };
    const Case cases[] = {
        {"a poll's answer spoiled", [&] { sim.ReactTo({0x80}, spoiled::Flipped()); }, 1, 3},
        // Request 0 has the sensors keep the result of a measurement; then
        // requests 1 and 2 of the check read their methods.
        {"the request unheard",
         [&] {
             // The fault strikes the request with index 3, counted from 0: the measurement below,
             // two method reads, then the serial request. Another request sent before it in the
             // check would move the fault to the wrong place.
             sim.SetLine(std::make_shared<devsim::SpoiledLine>(devsim::LineFault::Unheard, 3));
             port.SetBroadcast(0xFF, "");
             int error = 0;
             std::vector<int32_t> values;
             // Its values and error are ignored. What matters is that each sensor now holds an
             // older result, which it gives when polled after the unheard request.
             port.ReadMeasurement(error, 1, nullptr, values);
         },
         2, 4},
    };
    sim.AddSensorBus(0x10, 0x11, [](SimDevice& device) { device.serialNumber = 7000 + device.Id(); });
    settings.SensorIdFirst = 0x10;
    settings.SensorIdLast = 0x11;
    settings.Geometry.DimY = 2;
    settings.Methode = 0x12;
    settings.MonitorTrigger = 2;
    coefficients.SensorRange = true;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        state = std::make_unique<CRecordingState>();
        host = {};
        sim.ClearRecord();
        k.spoil();
        ASSERT_TRUE(Make().CheckSensors());
        // Takes the faulty line away, so that it cannot act on the requests of the next case.
        sim.SetLine(nullptr);
        EXPECT_FALSE(state->StopRequested);
        EXPECT_EQ(host.Cell(1, 1), std::to_string(7000 + 0x10));
        EXPECT_EQ(host.Cell(1, 2), std::to_string(7000 + 0x11));
        EXPECT_EQ(host.Cell(3, 1), GetErrorText("", 0));
        EXPECT_EQ(RequestsOf('s').size(), k.serialRequests);
        EXPECT_EQ(RequestsOf(0x80).size(), k.polls);
    }
}

// A sensor keeps its result of a measurement until it hears the next
// measuring request. A poll whose answer is spoiled is sent again, and the
// sensor answers the same result; a measuring request that no sensor heard
// leaves every sensor answering its result of the cycle before, and the
// sensors are made to measure once more. Only a sensor's own error answer
// stays a missing value, told in the memo.
TEST_F(Acquisition, PollsAreAskedAgainAndAnUnheardMeasurementIsMadeAgain)
{
    using devsim::Bytes;
    sim.AddSensorBus(0x10, 0x11, [](SimDevice& device) { device.sensor.readingSeed = device.Id(); });
    // Undoes the scaling of row 0 from SetUp, so both elements hold the raw value and can be
    // compared directly with lastResult.
    a.Set(0, 1);
    b.Set(0, 1);
    c.Set(0, 0);
    settings.Geometry.DimY = 2;
    state->MeasuringConfiguration = 0x212;
    state->AdcChannel = 1;
    state->SensorCount = 2;
    state->BroadcastIdList = "11 10";
    state->PrepareColumns(CRecordingState::PreparedColumns, 2);
    CAcquisition acquisition = Make();
    acquisition.AcquireCycle(); // the results of a cycle before
    // The line's value of a sensor's last result: its reading scaled by its reference.
    auto lastResult = [&](uint8_t id) {
        double value = 0;
        // Configure serves here to look into the device, not to change it.
        sim.Configure(id, [&](SimDevice& device) {
            const Bytes& answer = *device.broadcastResults.back();
            // Bytes 1 and 2 are the reference and bytes 3 and 4 the channel, high byte first. The
            // division is in whole numbers: a channel of 100 over a reference of 300 gives 400000
            // / 300 = 1333.
            value = ((answer[3] << 8 | answer[4]) * 4000) / (answer[1] << 8 | answer[2]);
        });
        return value;
    };
    const Bytes measure = {'@', 7, 0, 1};
    const Bytes poll = {0x80};
    // The traffic is the complete list of requests in order, so a superfluous poll fails the test
    // as much as a lacking one.
    struct Case {
        const char* what;
        std::function<void()> spoil;
        std::vector<std::pair<int, Bytes>> traffic; // destination and payload
        std::vector<bool> missing;
    };
    // The spoiled answer costs a second poll of sensor 0x10 alone. For the unheard request both
    // sensors are polled before the broadcast is repeated, and both are polled again, because all
    // results were old. The error answer is a valid reply, so it is not asked again and its
    // element is missing.
    const Case cases[] = {
        {"sensor 10's answer spoiled", [&] { sim.QueueReaction(spoiled::Flipped()); },
         {{0xFF, measure}, {0x10, poll}, {0x10, poll}, {0x11, poll}}, {false, false}},
        {"the measuring request unheard",
         [&] { sim.SetLine(std::make_shared<devsim::SpoiledLine>(devsim::LineFault::Unheard, 0)); },
         {{0xFF, measure}, {0x10, poll}, {0x11, poll}, {0xFF, measure}, {0x10, poll}, {0x11, poll}}, {false, false}},
        {"sensor 10's error answer",
         [&] { sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106)); },
         {{0xFF, measure}, {0x10, poll}, {0x11, poll}}, {true, false}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        sim.ClearRecord();
        host.Memo.clear();
        k.spoil();
        // State and acquisition run on through the cases, so the line is looked up at the index
        // before the cycle rather than at slot 0.
        const int slot = state->RingIndex;
        acquisition.AcquireCycle();
        sim.SetLine(nullptr);
        EXPECT_EQ(state->RingIndex, slot + 1) << "one line";
        std::vector<std::pair<int, Bytes>> traffic;
        for (const devsim::Frame& frame : sim.Requests())
            traffic.emplace_back(frame.dest, frame.payload);
        EXPECT_EQ(traffic, k.traffic);
        for (int s = 0; s < 2; ++s) {
            if (k.missing[s]) {
                EXPECT_EQ(Value(slot, s), RecordingMissingValue) << s;
            } else {
                EXPECT_EQ(Value(slot, s), lastResult(static_cast<uint8_t>(0x10 + s))) << s;
            }
        }
        // One memo line is expected per missing value; the faults that a repetition mended leave
        // the memo empty.
        const size_t told = static_cast<size_t>(std::count(k.missing.begin(), k.missing.end(), true));
        ASSERT_EQ(host.Memo.size(), told);
        if (told > 0) {
            EXPECT_EQ(host.Memo[0], "<now>" + GetErrorText("", 106));
        }
    }
}

// One request brings several records, and each becomes a line of its own. The device at 0x01
// answers for the sub-sensors 0x10 to 0x12, so a record has three values.
TEST_F(Acquisition, BlockReadsTakeOneLinePerRecord)
{
    sim.Configure(0x01, [](SimDevice& device) {
        device.MakeSensor();
        device.sensor.valueBase = 500;
        device.sensor.blockRecords = 2;
    });
    settings.SubSensorIdFirst = 0x10;
    settings.SubSensorIdLast = 0x12;
    settings.Geometry.DimY = 3;
    state->MeasuringConfiguration = 0x1110;
    state->SubSensorCount = 3;
    state->PrepareColumns(CRecordingState::PreparedColumns, 3);
    port.Codec->SetPeerId(0x01);
    Make().AcquireCycle();
    const auto asked = RequestsOf('y');
    ASSERT_EQ(asked.size(), 1u);
    // As many whole records as fit in 59 values are asked for: 59 / 3 = 19. The bit 0x40 marks the
    // first request.
    EXPECT_EQ(asked[0].payload[3], 0x40 | (59 / 3)) << "the first request of a cycle";
    EXPECT_EQ(state->RingIndex, 2);
    EXPECT_DOUBLE_EQ(Value(0, 0), 1 + 2 * 500 / 4.0);
    // The simulated values count on through the records: 500 + 3 for the first record + 2 = 505.
    // Element 0 of the first line is scaled to 251.
    EXPECT_DOUBLE_EQ(Value(1, 2), 505);
    EXPECT_FALSE(state->FieldEnd);
}

TEST_F(Acquisition, StreamReadListensWithoutTimeOut)
{
    sim.Configure(0x01, [](SimDevice& device) { device.MakeSensor(); });
    settings.SubSensorIdFirst = 0x10;
    settings.SubSensorIdLast = 0x11;
    state->MeasuringConfiguration = 0x2110;
    state->SubSensorCount = 2;
    state->PrepareColumns(CRecordingState::PreparedColumns, 2);
    port.Codec->SetPeerId(0x01);
    // An ordinary request shows how the device's frames are addressed.
    int error = 0;
    uint16_t method = 0;
    ASSERT_TRUE(port.ReadSetting(error, 0, method));
    // Shows type, source and destination of a request to this device. The injected frame below
    // swaps source and destination, so it looks like one coming from the device.
    const devsim::Frame probe = sim.Requests().back();
    sim.ClearRecord();
    // The device sends its records unasked: one record of two values, the
    // answer as long as 29 records would be. The listening begins in the
    // middle of the frame before it, whose rest is no failure of the sensor.
    devsim::Bytes payload = {'y', 1, 0, 0x01, 0x2C, 0x00, 0x07};
    // Three leading bytes, then room for 29 records of 2 values of 2 bytes each, 119 bytes in all.
    // The rest is zeros, and just the one real record, 0x012C = 300 and 7, may become a line.
    payload.resize(3 + 2 * 29 * 2, 0);
    // Both timers are set before the cycle starts, because AcquireCycle() does not return until
    // the stream has been read. They fire from the event loop, so the waiting read has to keep
    // processing events.
    QTimer::singleShot(10, [this] { sim.Inject({0x55, 0x66, 0x77, 0x03}); });
    QTimer::singleShot(40, [this, payload, probe] {
        EXPECT_LE(port.DefaultTimeoutMs(), 0) << "the stream read waits without time-out";
        sim.Inject(devsim::EncodeFrame(probe.type, probe.src, probe.dest, payload));
    });
    Make().AcquireCycle();
    // The stray bytes must not be told to the user as a frame-start error.
    for (const std::string& line : host.Memo)
        EXPECT_EQ(line.find(GetErrorText("", ErrorCode::FrameStart)), std::string::npos) << line;
    EXPECT_TRUE(RequestsOf('y').empty()) << "a stream is only listened to";
    EXPECT_EQ(state->RingIndex, 1);
    EXPECT_DOUBLE_EQ(Value(0, 0), 1 + 2 * 300 / 4.0);
    EXPECT_DOUBLE_EQ(Value(0, 1), 7);
    EXPECT_EQ(port.DefaultTimeoutMs(), 2000) << "the stream read leaves the usual time-out";
}

// An answer with zero records is not a failure: no line is written, and FieldEnd reports that the
// field is over.
TEST_F(Acquisition, BlockReadWithoutRecordsEndsTheField)
{
    sim.Configure(0x01, [](SimDevice& device) {
        device.MakeSensor();
        device.sensor.blockRecords = 0;
    });
    state->MeasuringConfiguration = 0x1110;
    state->SubSensorCount = 2;
    settings.SubSensorIdFirst = 0x10;
    settings.SubSensorIdLast = 0x11;
    port.Codec->SetPeerId(0x01);
    Make().AcquireCycle();
    EXPECT_TRUE(state->FieldEnd);
    EXPECT_EQ(state->RingIndex, 0);
}

TEST_F(Acquisition, FailedBlockRequestIsRepeatedWithoutTheFirstFlag)
{
    sim.Configure(0x01, [](SimDevice& device) { device.MakeSensor(); });
    state->MeasuringConfiguration = 0x1110;
    state->SubSensorCount = 2;
    settings.SubSensorIdFirst = 0x10;
    settings.SubSensorIdLast = 0x11;
    port.Codec->SetPeerId(0x01);
    // Two errors are queued, so the first two requests fail and the third is answered.
    sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    Make().AcquireCycle();
    const auto asked = RequestsOf('y');
    ASSERT_EQ(asked.size(), 3u);
    // With two sub-sensors, 59 / 2 = 29 records are asked for. The repetitions carry the plain 29,
    // as the 0x40 belongs to the first request of the cycle alone.
    EXPECT_EQ(asked[0].payload[3], 0x40 | 29);
    EXPECT_EQ(asked[1].payload[3], 29);
    EXPECT_EQ(asked[2].payload[3], 29);
    EXPECT_EQ(host.Memo.size(), 2u);
    // The memo keeps the failures; the row shows the sensor answering again.
    EXPECT_EQ(host.Cell(3, 1), GetErrorText("", 0));
    // The successful third request delivers all 29 records, one line each.
    EXPECT_EQ(state->RingIndex, 29);

    // A request that keeps failing is repeated until the user stops.
    state = std::make_unique<CRecordingState>();
    host = {};
    state->MeasuringConfiguration = 0x1110;
    state->SubSensorCount = 2;
    // More errors than the three used up before the stop, so it is the stop and not a good answer
    // that ends the cycle.
    for (int i = 0; i < 5; ++i)
        sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
    // The repetition has no limit of its own, so the stop must come from the host's processing
    // hook. It is set once three failures are in the memo, and the count of exactly 3 below shows
    // that no further request fails after it.
    host.OnProcess = [this] {
        if (host.Memo.size() >= 3)
            state->StopRequested = true;
    };
    Make().AcquireCycle();
    EXPECT_EQ(host.Memo.size(), 3u);
    EXPECT_EQ(state->RingIndex, 0);
}

// With ComMonitor set, a configuration that has no reading does not stop the recording. A line is
// made up instead: element 0 is 0, the others lie from 0 to below 4000. One memo line tells of it,
// and nothing goes out on the bus.
TEST_F(Acquisition, UnsupportedConfigurationIsSimulatedWithTheCommunicationVuz)
{
    settings.ComMonitor = true;
    state->MeasuringConfiguration = 0x1120;
    state->SensorCount = 1;
    state->SubSensorCount = 3;
    state->SetRingGeometry(2, 0);
    state->PrepareColumns(CRecordingState::PreparedColumns, 3);
    CAcquisition acquisition = Make();
    acquisition.AcquireCycle();
    EXPECT_FALSE(state->StopRequested);
    EXPECT_EQ(state->RingIndex, 1);
    EXPECT_DOUBLE_EQ(Value(0, 0), 0);
    for (int m : {1, 2}) {
        EXPECT_GE(Value(0, m), 0);
        EXPECT_LT(Value(0, m), 4000);
    }
    EXPECT_EQ(host.Memo, std::vector<std::string> {"<now>" + GetText(1244)});
    EXPECT_TRUE(host.Messages.empty());
    EXPECT_TRUE(sim.Requests().empty());
}

// A clock that keeps every sleep; a sleep of 0 still lets a millisecond pass.
class SleepRecorder : public ClockSource {
public:
    // Installs itself as the clock for its lifetime, and the destructor removes whatever clock is
    // set. Two at once would therefore disturb each other, which is why each part of the test
    // below has a block of its own.
    SleepRecorder() { SetClockSource(this); }
    ~SleepRecorder() override { SetClockSource(nullptr); }
    uint64_t TickMs() override { return now; }
    // Time moves by the requested sleep without really passing, so a wait of a minute tests at
    // once and its slices can be counted.
    void SleepMs(uint32_t ms) override
    {
        sleeps.push_back(static_cast<int>(ms));
        now += ms == 0 ? 1 : ms;
    }
    double LocalNow() override { return 45000.5; }
    uint64_t now = 1000;
    std::vector<int> sleeps;
};

// The window answers at least every AnswerSliceMs while the recording waits.
TEST(TriggerWait, WaitsInSlicesThatLeaveTheWindowAnswering)
{
    CComPortQEL2 port;
    FakeHost host;
    CRecordingState state;
    CAcquisition acquisition(state, port, host, AcquisitionSettings {}, AbcCoefficients {});
    {
        SleepRecorder clock;
        // Cycle started at 1000, the previous wait ended 100 ms before it.
        acquisition.WaitForTrigger(1000, 100, 1000);
        EXPECT_EQ(clock.sleeps, std::vector<int>(90, static_cast<int>(AnswerSliceMs)));
        EXPECT_EQ(clock.now, 1900u);
    }
    // A period of zero or less means no wait at all, not even one slice.
    for (int period : {0, -1}) {
        SleepRecorder clock;
        acquisition.WaitForTrigger(1000, 0, period);
        EXPECT_TRUE(clock.sleeps.empty()) << period;
    }
    {
        SleepRecorder clock;
        // The stop is set when two slices have passed, and the slice under way is still slept,
        // hence 3. The callback refers to the clock of this block and must not be called after it.
        host.OnProcess = [&] {
            if (clock.sleeps.size() == 2)
                state.StopRequested = true;
        };
        acquisition.WaitForTrigger(1000, 0, 60000);
        EXPECT_EQ(clock.sleeps.size(), 3u) << "a stop ends the wait";
    }
}

// Each read of one sensor whose first answer the line spoils is asked again:
// the check, the cycle, the archive's reading and the tuning page end as on
// a clean line, with one request more.
TEST_F(Acquisition, ASensorsReadWhoseFirstAnswerIsSpoiledEndsAsOnACleanLine)
{
    // The same contents on each device, with the serial number telling them apart, so the outcomes
    // of the cases depend on known values.
    const auto sensor = [](SimDevice& device) {
        device.MakeSensor();
        device.serialNumber = 4700 + device.Id();
        device.sensor.settings[0] = 2;
        device.sensor.settings[6] = 0x0A37;
        device.sensor.measurementWords[1] = {11, 22};
    };
    sim.Configure(0x03, sensor);
    sim.Configure(0x20, sensor);
    sim.AddSensorBus(0x10, 0x11, sensor);
    // Each case runs its action, spoil() just before the read it is about,
    // and tells what the action left.
    using Spoil = std::function<void()>;
    // Runs a complete check and packs its result, flags, ID list, type, serial number and error
    // text into one string, so a single comparison finds a difference in any of them.
    const auto check = [this](int first, int last, int trigger) {
        settings.SensorIdFirst = first;
        settings.SensorIdLast = last;
        settings.Methode = 0x22;
        settings.MonitorTrigger = trigger;
        coefficients.SensorRange = first != last;
        CAcquisition acquisition = Make();
        const bool checked = acquisition.CheckSensors();
        return std::to_string(checked) + std::to_string(state->StopRequested) + " " + state->BroadcastIdList + " "
               + std::to_string(state->MeasurementType) + " " + host.Cell(1, 1) + " " + host.Cell(3, 1);
    };
    // Plays one round of the tuning page: fill the list, move the bar, write the change. It takes
    // two hooks because the page reads the device both while filling and again before writing, and
    // each read is to be spoiled on its own.
    const auto tuning = [](CTuningDevice& device, const Spoil& spoilFill, const Spoil& spoilChange) {
        QWidget sheet;
        QWidget* group = new QWidget(&sheet);
        TStringGrid* list = new TStringGrid(group);
        CTrackBar* bar = new CTrackBar(group);
        CTuningPage page({group, list, bar, new QLabel(group), new QLabel(group), new QLabel(&sheet)}, device);
        // Connects the bar to the page; the change of position below has to reach the page before
        // ReadTuningChanges() can find it.
        bar->OnChange = [&page] { page.TrackBarChanged(); };
        TuningSettings tuned;
        tuned.SensorIdFirst = tuned.SensorIdLast = 3;
        tuned.Geometry.RasterX = 50;
        tuned.Geometry.Visualisation = 1;
        spoilFill();
        page.FillTuningList(tuned);
        const std::string filled = std::to_string(group->isHidden()) + " " + list->Cell(2, 2);
        bar->SetPosition(251);
        spoilChange();
        return filled + " " + std::to_string(page.ReadTuningChanges());
    };
    const Spoil none = [] {};
    // The prefix is the beginning of the request a case is about. It selects both the answer to
    // spoil and the requests to count.
    const struct Case {
        const char* name;
        devsim::Bytes prefix;
        std::function<std::string(const Spoil&)> act;
    } cases[] = {
        {"method of one sensor", {'A', 0}, [&](const Spoil& spoil) { spoil(); return check(0x20, 0x20, 2); }},
        {"serial number of one sensor", {'s'}, [&](const Spoil& spoil) { spoil(); return check(0x20, 0x20, 2); }},
        {"method of a sensor of a range", {'A', 0}, [&](const Spoil& spoil) { spoil(); return check(0x10, 0x11, 2); }},
        {"measurement of one sensor", {'@', 1},
         [&](const Spoil& spoil) {
             check(0x20, 0x20, 2);
             // Replaces the configuration the check derived, 0x122, by the moisture index of one
             // sensor. The second word, 22, is then recorded as 1 + 2 x 22 / 4 = 12.
             state->MeasuringConfiguration = 0x110;
             spoil();
             Make().AcquireCycle();
             return std::to_string(state->FieldEnd) + " " + FloatToStr(Value(0, 0));
         }},
        {"archive's measurement of one sensor", {'@', 1},
         [&](const Spoil& spoil) {
             check(0x20, 0x20, 2);
             state->MeasuringConfiguration = 0x110;
             state->SetRingGeometry(10, 0);
             // The archive's reading uses a ring of its own length, so the columns the check
             // prepared are made anew for it.
             state->PrepareColumns(state->RingLength, 6);
             CPortDataSetDevice device(port);
             CDataSetAcquisition acquisition(*state, device, host, {settings}, coefficients);
             spoil();
             acquisition.AcquireDataSet();
             return std::to_string(state->RingIndex) + " " + FloatToStr(state->RingColumns[0]->Get(0));
         }},
        {"tuning page's method", {'A', 0},
         [&](const Spoil& spoil) {
             CPortTuningDevice device(port);
             return tuning(device, spoil, none);
         }},
        {"tuning page's period", {'A', 6},
         [&](const Spoil& spoil) {
             CPortTuningDevice device(port);
             return tuning(device, spoil, none);
         }},
        {"period before the tuning page's write", {'A', 6},
         [&](const Spoil& spoil) {
             CPortTuningDevice device(port);
             return tuning(device, none, spoil);
         }},
    };
    const auto asked = [this](const devsim::Bytes& prefix) {
        const std::vector<devsim::Frame> requests = sim.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](const devsim::Frame& frame) {
            // The size is compared first, since std::equal would otherwise read past the end of a
            // payload shorter than the prefix.
            return frame.payload.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), frame.payload.begin());
        });
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcome[2];
        long requests[2] = {};
        // The first pass is the clean run and gives the outcome and number of requests that the
        // spoiled second pass is measured against.
        for (int spoiled = 0; spoiled < 2; ++spoiled) {
            state = std::make_unique<CRecordingState>();
            host = {};
            // The tuning cases may write this setting, so it is put back before each pass;
            // otherwise the second would start from the changed period and differ for that reason.
            sim.Configure(0x03, [](SimDevice& device) { device.sensor.settings[6] = 0x0A37; });
            // The record of requests is not cleared between the passes, so the count of a pass is
            // a difference.
            const long before = asked(c.prefix);
            outcome[spoiled] = c.act([&] {
                if (spoiled)
                    sim.ReactTo(c.prefix, devsim::Reaction::Of(devsim::Reaction::BadCrc));
            });
            requests[spoiled] = asked(c.prefix) - before;
        }
        EXPECT_EQ(outcome[1], outcome[0]);
        // Exactly one more: none would mean that the fault was never met, two that the repetition
        // asks too often.
        EXPECT_EQ(requests[1], requests[0] + 1);
    }
}

} // namespace
