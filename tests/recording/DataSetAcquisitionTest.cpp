// One cycle of the archive recording's acquisition against a small scripted
// device: each method of the dispatch with its retries, ratios, missing
// values, status rows, block flags, ring wrap and the ends of a block read.
#include "recording/DataSetAcquisition.h"

#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "tests/recording/RecordingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>

namespace {

using recordingtest::FakeHost;

// An answer of the scripted device; no answer when ok is false.
struct DataSetAnswer {
    bool ok = true;
    std::vector<int32_t> values {};
    int records = 0;
    int pending = 0;
};

class ScriptedDataSetDevice : public CDataSetDevice {
public:
    bool ReadMeasurement(int& error, int type, int parameter, std::vector<int32_t>& values) override
    {
        Requests.push_back({type, parameter});
        if (broadcastNext_) {
            broadcastNext_ = false;
            values.clear();
            error = 0;
            return false; // nobody answers a broadcast
        }
        if (pollAgain_) {
            // A sensor polled again answers as it did.
            pollAgain_ = false;
            error = last_.ok ? 0 : 2;
            values = last_.values;
            return last_.ok;
        }
        return Next(error, values, nullptr);
    }
    void PollAgain() override { pollAgain_ = true; }
    bool ReadValueBlock(int& error, int, int, ValueBlockRequest& request, std::vector<int32_t>& values) override
    {
        BlockRequests.push_back(request.Request);
        Timeouts.push_back(0);
        return Next(error, values, &request);
    }
    void SetBroadcast(const std::string& idList) override
    {
        Broadcasts.push_back(idList);
        broadcastNext_ = true;
    }
    void SetTimeout(int ms) override { Timeouts.push_back(ms); }

    std::deque<DataSetAnswer> Answers; // when empty every request fails
    std::vector<std::pair<int, int>> Requests;
    std::vector<int> BlockRequests;
    std::vector<std::string> Broadcasts;
    std::vector<int> Timeouts; // 0 marks a block request

private:
    bool Next(int& error, std::vector<int32_t>& values, ValueBlockRequest* request)
    {
        DataSetAnswer answer;
        answer.ok = false;
        if (!Answers.empty()) {
            answer = Answers.front();
            Answers.pop_front();
        }
        last_ = answer;
        error = answer.ok ? 0 : 2;
        values = answer.values;
        if (request && answer.ok) {
            request->RecordsReceived = answer.records;
            request->Status = answer.pending;
        }
        return answer.ok;
    }
    bool broadcastNext_ = false;
    bool pollAgain_ = false;
    DataSetAnswer last_;
};

constexpr double kNoValue = RecordingMissingValue;

class DataSetAcquisitionTest : public ::testing::Test {
protected:
    DataSetAcquisitionTest()
    {
        SetClockSource(&clock);
        // Row 0: 1 + 2 x raw / 4; row 1: raw / 2; the others raw.
        a.Set(0, 2);
        b.Set(0, 4);
        c.Set(0, 1);
        b.Set(1, 2);
        coefficients = {&a, &b, &c, false};
        settings.Sensors.Geometry.DimY = 6;
        settings.Sensors.DelayIfNoReceive = 0;
        settings.Sensors.Geometry.DimX = 30;
        state.SetRingGeometry(10, 0); // a ring of 30
        state.PrepareColumns(state.RingLength, 6);
    }
    ~DataSetAcquisitionTest() override { SetClockSource(nullptr); }
    int Acquire()
    {
        CDataSetAcquisition acquisition(state, device, host, settings, coefficients);
        return acquisition.AcquireDataSet();
    }
    std::vector<double> Column(int slot) const
    {
        std::vector<double> values;
        for (int k = 0; k < state.RingColumns[slot]->Size(); ++k)
            values.push_back(state.RingColumns[slot]->Get(k));
        return values;
    }

    ManualClock clock {1000, 45000.5};
    CRecordingState state;
    ScriptedDataSetDevice device;
    FakeHost host;
    DataSetSettings settings;
    CDblVec a {32, 1.0};
    CDblVec b {32, 1.0};
    CDblVec c {32, 0.0};
    AbcCoefficients coefficients;
};

TEST_F(DataSetAcquisitionTest, SingleSensorRetriesTenTimesThenGivesTheColumnBack)
{
    struct Case {
        unsigned configuration;
        int measurementType;
        int failures;
        int askedType;
        double value; // element 0 of the column, or none
        bool filled;
    };
    const Case cases[] = {
        {0x110, 0, 0, 1, 1 + 2 * 22 / 4.0, true},  // the second value
        {0x120, 12, 0, 12, 1 + 2 * 11 / 4.0, true}, // the first value, the device's type
        {0x120, 5, 0, 1, 1 + 2 * 11 / 4.0, true},   // a type without a calibrated read
        {0x110, 0, 10, 1, 1 + 2 * 22 / 4.0, true},  // the eleventh request answers
        {0x110, 0, 11, 1, 0, false},                // all eleven fail
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.failures);
        device = {};
        host = {};
        state.MeasuringConfiguration = k.configuration;
        state.MeasurementType = k.measurementType;
        state.RingIndex = 4;
        state.RingColumns[4]->Set(0, 0.0);
        state.RingTimes[4] = 7.0;
        for (int f = 0; f < k.failures; ++f)
            device.Answers.push_back({false});
        device.Answers.push_back({true, {11, 22}});
        EXPECT_EQ(Acquire(), 0);
        const size_t requests = static_cast<size_t>(std::min(k.failures, 10) + 1);
        ASSERT_EQ(device.Requests.size(), requests);
        EXPECT_EQ(device.Requests.back().first, k.askedType);
        EXPECT_EQ(host.Memo.size(), static_cast<size_t>(std::min(k.failures, 10)));
        if (k.filled) {
            EXPECT_EQ(state.RingIndex, 5);
            EXPECT_DOUBLE_EQ(state.RingColumns[4]->Get(0), k.value);
            EXPECT_DOUBLE_EQ(state.RingTimes[4], 45000.5);
        } else {
            EXPECT_EQ(state.RingIndex, 4);
            EXPECT_EQ(state.RingColumns[4]->Get(0), 0.0);
            EXPECT_EQ(state.RingTimes[4], 7.0);
        }
    }
}

TEST_F(DataSetAcquisitionTest, PolledSensorsKeepTheirPlacesWhenAValueIsMissing)
{
    struct Case {
        unsigned configuration;
        int transmitiv;
        int sensorCount;
        std::vector<DataSetAnswer> answers;
        std::vector<double> column;
        std::vector<int> failedRows;
    };
    const DataSetAnswer none {false};
    const std::vector<Case> cases = {
        // ADC 1 and 2: whole-number ratios x 4000 / reference, then a/b/c.
        // The silent third sensor (G = 2, even) is reported in row 0 + 4 / 2.
        {0x216, 0, 3, {{true, {3, 1, 2}}, {true, {0, 5, 5}}, none},
         {1 + 2 * 1333 / 4.0, 2666 / 2.0, kNoValue, kNoValue, kNoValue, kNoValue}, {2}},
        // A silent second sensor (G = 1, odd) is reported below the dim_y rows.
        {0x212, 0, 2, {{true, {2000, 1000, 3000}}, none}, {1 + 2 * 2000 / 4.0, kNoValue, 0, 0, 0, 0}, {7}},
        // ADC 1 only.
        {0x212, 0, 2, {{true, {2000, 1000, 3000}}, {true, {4000, 10, 0}}}, {1 + 2 * 2000 / 4.0, 10 / 2.0, 0, 0, 0, 0}, {}},
        // Pairs, ADC 0 and 1: each of the receiver's words scaled by its
        // transmitter's reference; a pair whose transmitter fails has no values.
        {0x213, 1, 4, {{true, {1000}}, {true, {7, 500, 9}}, none, {true, {7, 500, 9}}},
         {1 + 2 * 28 / 4.0, 2000 / 2.0, kNoValue, kNoValue, 0, 0}, {2}},
        // Pairs, ADC 0 only: the receiver answers one word, which is its reading.
        {0x211, 1, 4, {{true, {1000}}, {true, {500}}, {true, {800}}, {true, {200}}},
         {1 + 2 * 2000 / 4.0, 1000 / 2.0, 0, 0, 0, 0}, {}},
        // Pairs, ADC 1: a receiver's answer without that word has no value.
        {0x212, 1, 4, {{true, {1000}}, {true, {500}}, {true, {800}}, {true, {7, 200}}},
         {kNoValue, 1000 / 2.0, 0, 0, 0, 0}, {}},
        // Pairs, ADC 2: value 2; a reference of 0 gives missing values.
        {0x214, 1, 4, {{true, {0}}, {true, {1, 1, 1}}, {true, {800}}, {true, {1, 1, 200}}},
         {kNoValue, 1000 / 2.0, 0, 0, 0, 0}, {}},
        // Calibrated: value 0 as it is; 0 is missing.
        {0x220, 0, 3, {{true, {9}}, {true, {0}}, none}, {1 + 2 * 9 / 4.0, kNoValue, kNoValue, 0, 0, 0}, {3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.configuration);
        device = {};
        host = {};
        state.PrepareColumns(state.RingLength, 6);
        state.RingIndex = 2;
        state.MeasuringConfiguration = k.configuration;
        state.AdcChannel = (k.configuration & 4) ? 2 : (k.configuration & 2) ? 1 : 0;
        state.SensorCount = k.sensorCount;
        state.BroadcastIdList = "12 11 10";
        settings.Sensors.Transmitiv = k.transmitiv;
        settings.Sensors.Geometry.DimY = 6;
        device.Answers.assign(k.answers.begin(), k.answers.end());
        EXPECT_EQ(Acquire(), 1);
        EXPECT_EQ(state.RingIndex, 3);
        EXPECT_EQ(Column(2), k.column);
        EXPECT_EQ(device.Broadcasts, std::vector<std::string> {"12 11 10"});
        // A sensor that does not answer is polled again while attempts are left.
        const auto silent = std::count_if(k.answers.begin(), k.answers.end(), [](const DataSetAnswer& a) { return !a.ok; });
        ASSERT_EQ(device.Requests.size(),
                  static_cast<size_t>(k.sensorCount + 1 + silent * (CComPortQEL2::LineAttempts - 1)));
        const int type = (k.configuration & 0xF0) == 0x20 ? 1 : 7;
        EXPECT_EQ(device.Requests.front(), std::make_pair(type, type == 7 ? state.AdcChannel : 0));
        std::vector<int> rows;
        for (const auto& [cell, text] : host.Status)
            if (cell.second == 3)
                rows.push_back(cell.first);
        EXPECT_EQ(rows, k.failedRows);
        EXPECT_FALSE(state.StopRequested);
    }
}

TEST_F(DataSetAcquisitionTest, FailuresBeyondTheStatusTableGoToTheMemoOnly)
{
    state.MeasuringConfiguration = 0x212;
    state.AdcChannel = 1;
    state.SensorCount = 40;
    // The odd sensors' rows lie below the 40 rows of the even ones: beyond
    // the table of 32 rows.
    settings.Sensors.Geometry.DimY = 40;
    state.PrepareColumns(state.RingLength, 40);
    EXPECT_EQ(Acquire(), 1);
    EXPECT_EQ(host.Memo.size(), 40u);
    std::set<int> rows;
    for (const auto& entry : host.Status)
        rows.insert(entry.first.first);
    EXPECT_EQ(rows.size(), 20u);
    EXPECT_EQ(*rows.begin(), 1);
    EXPECT_EQ(*rows.rbegin(), 20);
}

TEST_F(DataSetAcquisitionTest, BlockReadsFlagTheirRequestsWrapTheRingAndEnd)
{
    struct Case {
        const char* what;
        unsigned configuration;
        bool freshStart;
        int dimX;
        std::vector<DataSetAnswer> answers;
        int stopAfterFailures;
        int result;
        std::vector<int> requests;
        int ringIndex;
        int wrapped;
    };
    const DataSetAnswer none {false};
    // Two sub-sensors: 29 data sets per request; a ring of 6.
    const std::vector<Case> cases = {
        {"pending, failure, done", 0x1110, true, 30,
         {{true, {1, 2, 3, 4, 5, 6}, 3, 20}, none, {true, {7, 8, 9, 10}, 2, 7}}, 0, 5,
         {0x40 | 29, 0x80 | 29, 29}, 5, 0},
        {"dim_x / 3 reached", 0x1110, false, 9,
         {{true, {1, 2, 3, 4}, 2, 50}, {true, {5, 6, 7, 8}, 2, 50}, {true, {9, 9}, 1, 50}}, 0, 4,
         {0x80 | 29, 0x80 | 29}, 2, 1},
        {"stopped while failing", 0x2110, false, 30, {}, 3, 0, {29, 29}, 4, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        device = {};
        host = {};
        state.SetRingGeometry(2, 0);
        state.PrepareColumns(state.RingLength, 6);
        state.RingIndex = k.freshStart ? 0 : 4;
        state.FreshStart = k.freshStart;
        state.StopRequested = false;
        state.MeasuringConfiguration = k.configuration;
        state.SubSensorCount = 2;
        settings.Sensors.Geometry.DimX = k.dimX;
        device.Answers.assign(k.answers.begin(), k.answers.end());
        int failures = 0;
        host.OnProcess = [&] {
            if (++failures >= k.stopAfterFailures && k.stopAfterFailures > 0)
                state.StopRequested = true;
        };
        CDataSetAcquisition acquisition(state, device, host, settings, coefficients);
        if (!k.freshStart) {
            // The flags of an earlier cycle: a success.
            state.FreshStart = true;
            state.RingIndex = 0;
            device.Answers.push_front({true, {}, 0, 0});
            acquisition.AcquireDataSet();
            device.BlockRequests.clear();
            device.Timeouts.clear();
            state.FreshStart = false;
            state.RingIndex = 4;
            if (k.configuration == 0x2110)
                device.Answers.clear();
        }
        if (k.configuration == 0x2110) {
            // A failing request flags nothing.
            device.Answers.push_front(none);
        }
        const int result = acquisition.AcquireDataSet();
        EXPECT_EQ(result, k.result);
        std::vector<int> expected = k.requests;
        if (k.configuration == 0x2110)
            expected.insert(expected.begin(), 0x80 | 29);
        EXPECT_EQ(device.BlockRequests, expected);
        EXPECT_EQ(state.RingIndex, k.ringIndex);
        EXPECT_EQ(state.RingWrapped, k.wrapped);
        if (k.configuration == 0x2110) {
            // Each stream request waits without time-out; the port gets its
            // time-out back at the end.
            EXPECT_EQ(device.Timeouts.front(), -1);
            EXPECT_EQ(device.Timeouts.back(), kDefaultTimeoutMs);
        }
    }
}

// After a failed request the block read asks without acknowledging. An
// answer that begins with the block stored last, byte for byte, with no
// fewer data sets held in all, is that block sent again (the sensor did not
// hear the acknowledgement): only what follows it is stored. Equal bytes
// whose counts show that the sensor moved on are new data sets.
TEST_F(DataSetAcquisitionTest, ABlockSentAgainAfterAFailedRequestIsStoredOnce)
{
    struct Case {
        const char* what;
        DataSetAnswer again;
        std::vector<double> firstValues; // sub-sensor 1's raw value of each data set stored
        std::vector<int> requests;
    };
    const DataSetAnswer none {false};
    const DataSetAnswer first {true, {1, 2, 3, 4}, 2, 20};
    const Case cases[] = {
        {"sent again with one more", {true, {1, 2, 3, 4, 5, 6}, 3, 20}, {1, 3, 5, 7}, {0x40 | 29, 0x80 | 29, 29, 0x80 | 29}},
        {"sent again alone", {true, {1, 2, 3, 4}, 2, 21}, {1, 3, 7}, {0x40 | 29, 0x80 | 29, 29, 0x80 | 29}},
        {"equal bytes, fewer held", {true, {1, 2, 3, 4}, 2, 10}, {1, 3, 1, 3, 7}, {0x40 | 29, 0x80 | 29, 29, 0x80 | 29}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        device = {};
        host = {};
        state.SetRingGeometry(10, 0);
        state.PrepareColumns(state.RingLength, 6);
        state.RingIndex = 0;
        state.FreshStart = true;
        state.MeasuringConfiguration = 0x1110;
        state.SubSensorCount = 2;
        device.Answers.assign({first, none, k.again, {true, {7, 8}, 1, 0}});
        // Row 0 holds 1 + 2 x raw / 4.
        std::vector<double> stored;
        CDataSetAcquisition acquisition(state, device, host, settings, coefficients);
        acquisition.SetDataSetStored(
            [&](int slot) { stored.push_back((state.RingColumns[slot]->Get(0) - 1) * 2); });
        EXPECT_EQ(acquisition.AcquireDataSet(), static_cast<int>(k.firstValues.size()));
        EXPECT_EQ(stored, k.firstValues);
        EXPECT_EQ(device.BlockRequests, k.requests);
    }
}

TEST_F(DataSetAcquisitionTest, BlockValuesGoThroughTheRowsCoefficients)
{
    state.MeasuringConfiguration = 0x1110;
    state.SubSensorCount = 2;
    state.FreshStart = true;
    state.RingIndex = 0;
    device.Answers.push_back({true, {8, 10, 4, 6}, 2, 0});
    EXPECT_EQ(Acquire(), 2);
    EXPECT_EQ(Column(0), (std::vector<double> {1 + 2 * 8 / 4.0, 5, 0, 0, 0, 0}));
    EXPECT_EQ(Column(1), (std::vector<double> {1 + 2 * 4 / 4.0, 3, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(state.RingTimes[1], 45000.5);
}

TEST_F(DataSetAcquisitionTest, ConfigurationWithoutMethodStopsUnlessSimulated)
{
    for (bool simulated : {false, true}) {
        host = {};
        state.StopRequested = false;
        state.MeasuringConfiguration = 0x1120;
        state.SensorCount = 1;
        state.SubSensorCount = 3;
        state.RingIndex = 0;
        settings.Sensors.ComMonitor = simulated;
        EXPECT_EQ(Acquire(), simulated ? 1 : 0);
        EXPECT_EQ(state.StopRequested, !simulated);
        EXPECT_TRUE(device.Requests.empty());
        ASSERT_EQ(host.Memo.size(), 1u);
        EXPECT_EQ(host.Memo[0], "<now>" + GetText(simulated ? 1244 : 1223));
        EXPECT_EQ(host.Messages.size(), simulated ? 0u : 1u);
        EXPECT_EQ(state.RingIndex, simulated ? 1 : 0);
    }
    // No sub-sensor: no block to ask for.
    state.StopRequested = false;
    state.MeasuringConfiguration = 0x1110;
    state.SubSensorCount = 0;
    EXPECT_EQ(Acquire(), 0);
    EXPECT_TRUE(state.StopRequested);
    EXPECT_TRUE(device.BlockRequests.empty());
}

} // namespace
