// The simulated sensor bus of the archive recording, through the program's
// own port: a broadcast request that nobody answers and one poll per queued
// id, each id answering from its own state (readings, a reference of 0, a
// silent measurement, serial numbers, settings 0 and 6), and the block
// reads of the data sets a sensor keeps, with their pending count and the
// request flags that acknowledge or repeat a block.
#include "tests/recording/RecordingTestSupport.h"

#include "device/ProtocolQEL2.h"
#include "modules/ErrorCodes.h"
#include "tools/SensorProfiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using devsim::Bytes;

class SimulatedSensorBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        sim.RemoveDevice(16);
        recordingtest::ConnectSimulatedPort(sim, port, 8);
        ASSERT_TRUE(port.Codec);
    }
    void TearDown() override { recordingtest::DisconnectSimulatedPort(port); }
    // The frames the bus got after the first skip ones: destination and payload.
    std::vector<std::pair<int, Bytes>> Traffic(size_t skip = 0) const
    {
        std::vector<std::pair<int, Bytes>> traffic;
        const std::vector<devsim::Frame> requests = sim.Requests();
        for (size_t i = skip; i < requests.size(); ++i)
            traffic.emplace_back(requests[i].dest, requests[i].payload);
        return traffic;
    }

    // Sensor 01 streams blocks of 19 data sets of three values (sub-sensors
    // 1 to 3), keeping that many data sets now; the port only listens.
    void ListenToStreamingSensor(int kept)
    {
        devsim::SensorBusProfile bus;
        bus.ids = {0x01};
        devsim::InstallSensorBus(sim, bus);
        sim.Configure(0x01, [kept](devsim::SimDevice& d) {
            d.sensor.storedSets->streamFirst = 1;
            d.sensor.storedSets->streamLast = 3;
            d.sensor.storedSets->streamSets = 19;
            d.sensor.storedSets->kept = kept;
        });
        port.Codec->SetPeerId(0x01);
        port.SetTimeout(-1);
    }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    ScopedDialogScript dialogs;
    CComPortQEL2 port;
};

TEST_F(SimulatedSensorBus, BroadcastMeasurementThenEachQueuedIdAnswersItsOwnReadings)
{
    devsim::SensorBusProfile bus;
    bus.ids = {0x10, 0x11, 0x12, 0x13};
    bus.referenceZero = {0x12};
    bus.silent = {0x11};
    devsim::InstallSensorBus(sim, bus);
    // The silent sensor's poll times out at once on the test clock.
    clock.TimeOutUnanswered(
        sim, [](size_t, const devsim::Frame& f) { return f.dest == 0x11 && f.payload == Bytes {0x80}; }, 2000);

    // Per measurement, the answer of each id in the order they are polled
    // (none: no answer).
    using Answers = std::vector<std::optional<std::vector<int32_t>>>;
    struct Measurement {
        int type;
        int32_t parameter;
        Bytes broadcast;
        Answers answers;
    };
    const Measurement measurements[] = {
        // Type 7 with ADC 2: reference, ADC 1, ADC 2; 12 has its reference 0 in place.
        {7, 2, {'@', 7, 0, 2},
         {std::vector<int32_t> {2000, 1000, 600}, std::nullopt, std::vector<int32_t> {0, 1400, 800},
          std::vector<int32_t> {2000, 1600, 900}}},
        {7, 2, {'@', 7, 0, 2}, {}}, // the same again in the next cycle
        // A type of the calibrated method: its first value 0 at 12 as well.
        {10, 0, {'@', 10},
         {std::vector<int32_t> {1000, 1000}, std::nullopt, std::vector<int32_t> {0, 1400},
          std::vector<int32_t> {1600, 1600}}},
    };
    Answers previous;
    for (const Measurement& m : measurements) {
        const Answers& answers = m.answers.empty() ? previous : m.answers;
        previous = answers;
        const size_t before = sim.Requests().size();
        ASSERT_EQ(port.SetBroadcast(0xFF, "13 12 11 10"), 4);
        int error = 0;
        const int32_t parameters[3] = {m.parameter, 0, 0};
        std::vector<int32_t> values;
        port.ReadMeasurement(error, m.type, parameters, values); // heard by all, answered by none
        int id = 0x10;
        for (const auto& answer : answers) {
            values.clear();
            const bool answered = port.ReadMeasurement(error, m.type, parameters, values);
            EXPECT_EQ(answered, answer.has_value()) << id << " type " << m.type;
            if (answer)
                EXPECT_EQ(values, *answer) << id << " type " << m.type;
            else
                EXPECT_EQ(error, ErrorCode::Timeout) << id;
            ++id;
        }
        const std::vector<std::pair<int, Bytes>> expected = {
            {0xFF, m.broadcast}, {0x10, Bytes {0x80}}, {0x11, Bytes {0x80}}, {0x12, Bytes {0x80}},
            {0x13, Bytes {0x80}}};
        EXPECT_EQ(Traffic(before), expected) << "type " << m.type;
    }
    // The silent sensor still answers everything but its measurement.
    port.Codec->SetPeerId(0x11);
    int error = 0;
    uint32_t serial = 0;
    EXPECT_TRUE(port.ReadSerialNumber(error, serial));
    EXPECT_EQ(serial, 50000u + 0x11);
}

// A sensor measures when it hears the measuring request and keeps that
// result: every poll answers it, however often, until the next request it
// hears. A request the line loses leaves the result of the one before.
// Seeded readings move from measurement to measurement, and the simulator
// keeps what each sensor measured at every request it heard.
TEST_F(SimulatedSensorBus, APollAnswersTheResultKeptSinceTheLastMeasuringRequestHeard)
{
    sim.AddSensorBus(0x10, 0x11, [](devsim::SimDevice& d) { d.sensor.readingSeed = d.Id(); });
    const int32_t parameters[3] = {1, 0, 0};
    // Each sensor polled twice after each request; the third request is lost.
    std::map<int, std::vector<std::vector<int32_t>>> polled;
    for (bool lost : {false, false, true, false}) {
        if (lost)
            sim.SetLine(std::make_shared<devsim::SpoiledLine>(devsim::LineFault::Unheard, 0));
        ASSERT_EQ(port.SetBroadcast(0xFF, "11 11 10 10"), 4);
        int error = 0;
        std::vector<int32_t> values;
        port.ReadMeasurement(error, 7, parameters, values);
        for (int id : {0x10, 0x10, 0x11, 0x11}) {
            ASSERT_TRUE(port.ReadMeasurement(error, 7, parameters, values)) << id << ": " << error;
            polled[id].push_back(values);
        }
        sim.SetLine(nullptr);
    }
    for (int id : {0x10, 0x11}) {
        SCOPED_TRACE(id);
        const auto& answers = polled[id];
        for (size_t round = 0; round < 4; ++round)
            EXPECT_EQ(answers[2 * round], answers[2 * round + 1]) << "polled again: " << round;
        EXPECT_NE(answers[2], answers[0]) << "the readings move";
        EXPECT_EQ(answers[4], answers[2]) << "the request before's result";
        EXPECT_NE(answers[6], answers[4]);
        std::vector<std::vector<int32_t>> measured;
        sim.Configure(static_cast<uint8_t>(id), [&](devsim::SimDevice& d) {
            for (const auto& result : d.broadcastResults) {
                ASSERT_TRUE(result && result->size() == 5);
                measured.push_back({(*result)[1] << 8 | (*result)[2], (*result)[3] << 8 | (*result)[4]});
            }
        });
        EXPECT_EQ(measured, (std::vector<std::vector<int32_t>> {answers[0], answers[2], answers[6]}));
    }
    EXPECT_NE(polled[0x10][0], polled[0x11][0]);
}

TEST_F(SimulatedSensorBus, SerialNumbersAndSettingsBelongToEachId)
{
    devsim::SensorBusProfile bus;
    ASSERT_TRUE(devsim::ParseBusIds("0E-10,2E-30", bus.ids));
    ASSERT_EQ(bus.ids, (std::vector<uint8_t> {0x0E, 0x10, 0x2E, 0x30}));
    bus.firstSerial = 7000;
    bus.settingsOfId[0x30][0] = 12;
    devsim::InstallSensorBus(sim, bus);

    // Serial numbers by broadcast and polls, from the lowest id up.
    ASSERT_EQ(port.SetBroadcast(0xFF, "30 2E 10 0E"), 4);
    int error = 0;
    uint32_t serial = 0;
    port.ReadSerialNumber(error, serial);
    for (uint32_t id : {0x0E, 0x10, 0x2E, 0x30}) {
        ASSERT_TRUE(port.ReadSerialNumber(error, serial)) << id << ": " << error;
        EXPECT_EQ(serial, 7000 + id);
    }

    // A new period written to one sensor keeps the others' settings.
    port.Codec->SetPeerId(0x2E);
    ASSERT_TRUE(port.WriteSetting(error, 6, 0x1437));
    struct Setting {
        uint8_t id;
        int index;
        uint16_t value;
    };
    const Setting settings[] = {{0x0E, 0, 1},      {0x0E, 6, 0x0A37}, {0x10, 6, 0x0A37},
                                {0x2E, 0, 1},      {0x2E, 6, 0x1437}, {0x30, 0, 12},
                                {0x30, 6, 0x0A37}};
    for (const Setting& s : settings) {
        port.Codec->SetPeerId(s.id);
        uint16_t value = 0;
        ASSERT_TRUE(port.ReadSetting(error, s.index, value)) << int(s.id);
        EXPECT_EQ(value, s.value) << "setting " << s.index << " of " << int(s.id);
    }
    // 0F and 2F are no sensors.
    EXPECT_EQ(Traffic().size(), 5u + 1u + 7u);
    clock.TimeOutUnanswered(sim, PortTestClock::Every, 2000);
    port.Codec->SetPeerId(0x0F);
    EXPECT_FALSE(port.ReadSerialNumber(error, serial));
    EXPECT_EQ(error, ErrorCode::Timeout);
}

TEST(SensorBusIds, ListsOfIdsAndRanges)
{
    struct Case {
        const char* text;
        std::vector<uint8_t> ids; // empty: refused
    };
    const Case cases[] = {
        {"10-13", {0x10, 0x11, 0x12, 0x13}},
        {"20,0e-11,10", {0x0E, 0x10, 0x11, 0x20}},
        {"1E-21", {0x1E, 0x20, 0x21}},
        {"1F", {}},
        {"13-10", {}},
        {"", {}},
        {"10,,11", {}},
        {"00", {}},
        {"FF", {}},
        {"10-1G", {}},
        {"100", {}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> ids;
        EXPECT_EQ(devsim::ParseBusIds(c.text, ids), !c.ids.empty()) << c.text;
        if (!c.ids.empty()) {
            EXPECT_EQ(ids, c.ids) << c.text;
        }
    }
}

// Block reads of the data sets a sensor keeps, one step after the other:
// 0x80 acknowledges the last answer's data sets, 0x40 and 0 hand them out
// again (a new read-out, or the answer was lost), and the status byte counts
// those still pending behind the answer.
TEST_F(SimulatedSensorBus, ValueBlocksHandOutKeptDataSetsWithTheirPendingCount)
{
    devsim::SensorBusProfile bus;
    bus.ids = {0x01};
    bus.storedSets = 10;
    devsim::InstallSensorBus(sim, bus);
    port.Codec->SetPeerId(0x01);

    struct Step {
        int flags;
        int measuredPerRequest;
        bool lost; // the answer arrives spoilt (an error answer instead)
        int records;
        int pending;
        uint32_t firstSet;
    };
    const Step steps[] = {
        {0x40, 0, false, 4, 6, 0},
        {0x80, 0, false, 4, 2, 4},
        {0x80, 0, true, 0, 0, 0}, // 8 and 9 handed out, but lost on the way
        {0x00, 0, false, 2, 0, 8},
        {0x80, 3, false, 3, 0, 10}, // measured since
        {0x80, 6, false, 4, 2, 13},
        {0x40, 0, false, 4, 2, 13}, // a new read-out begins at the oldest kept
    };
    int stepNumber = 0;
    for (const Step& step : steps) {
        sim.Configure(0x01, [&step](devsim::SimDevice& d) {
            d.sensor.storedSets->measuredPerRequest = step.measuredPerRequest;
        });
        if (step.lost)
            sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
        ValueBlockRequest request;
        request.Request = step.flags | 4;
        std::vector<int32_t> values;
        int error = 0;
        // Sub-sensors 1 to 3: three values a data set.
        const bool ok = port.ReadValueBlock(error, 1, 3, request, values);
        ++stepNumber;
        ASSERT_EQ(ok, !step.lost) << "step " << stepNumber << ": " << error;
        if (step.lost)
            continue;
        EXPECT_EQ(request.RecordsReceived, step.records) << "step " << stepNumber;
        EXPECT_EQ(request.Status, step.pending) << "step " << stepNumber;
        for (int r = 0; r < step.records; ++r) {
            // Data set n holds 1000 + 3n, 1000 + 3n + 1 and 1000 + 3n + 2.
            const int32_t first = 1000 + 3 * static_cast<int32_t>(step.firstSet + static_cast<uint32_t>(r));
            EXPECT_EQ(values[static_cast<size_t>(3 * r)], first) << "step " << stepNumber << ", set " << r;
            EXPECT_EQ(values[static_cast<size_t>(3 * r + 2)], first + 2) << "step " << stepNumber << ", set " << r;
        }
    }
    std::vector<uint8_t> flags;
    sim.Configure(0x01, [&flags](devsim::SimDevice& d) { flags = d.sensor.storedSets->requestFlags; });
    EXPECT_EQ(flags, (std::vector<uint8_t> {0x40, 0x80, 0x80, 0x00, 0x80, 0x80, 0x40}));
}

// A streaming sensor sends its data sets unasked, block by block with the
// count still pending, while the program only listens; each data set once.
TEST_F(SimulatedSensorBus, StreamingSensorSendsItsDataSetsUnasked)
{
    // Each block is sent once the program listens for it.
    ListenToStreamingSensor(0);
    struct Block {
        int measured; // data sets measured before it is sent
        int records;
        int pending;
        int32_t firstValue;
    };
    const Block blocks[] = {{25, 19, 6, 1000}, {0, 6, 0, 1057}, {1, 1, 0, 1075}};
    for (const Block& block : blocks) {
        const int measured = block.measured;
        clock.When([this] { return port.ExpectedCount() != 0; },
                   [this, measured] {
                       sim.Configure(0x01, [measured](devsim::SimDevice& d) { d.sensor.storedSets->kept += measured; });
                       EXPECT_TRUE(sim.SendStreamed(0x01));
                   });
        ValueBlockRequest request;
        request.Request = 0x80 | 19;
        std::vector<int32_t> values;
        int error = 0;
        ASSERT_TRUE(port.ReadValueBlock(error, 1, 3, request, values)) << error;
        EXPECT_EQ(request.RecordsReceived, block.records);
        EXPECT_EQ(request.Status, block.pending);
        EXPECT_EQ(values[0], block.firstValue);
        EXPECT_EQ(values[static_cast<size_t>(3 * block.records - 1)], block.firstValue + 3 * block.records - 1);
    }
    EXPECT_FALSE(sim.SendStreamed(0x01)) << "every data set was sent";
    EXPECT_TRUE(sim.Requests().empty()) << "the program sends nothing";
}

// Blocks the streaming sensor sends back to back, in one write, are each
// taken by one listen, in order, however many there are: from three on the
// write holds more than one read takes (the port's buffers hold 266 bytes, a
// block 124), so a block lies split between what the reader kept and what
// is still on the line. A command after the listens gets its own answer,
// not the rest of the stream.
TEST_F(SimulatedSensorBus, BlocksStreamedBackToBackAreEachTaken)
{
    for (int burst : {2, 3, 8}) {
        SCOPED_TRACE("burst " + std::to_string(burst));
        sim.ClearRecord();
        ListenToStreamingSensor(19 * (2 * burst + 2)); // enough for a fallback block at every listen
        // The first listen has the sensor send the burst; a later one that
        // still waits has it send one block more, so that a listen that
        // missed its block ends all the same (with the wrong data sets).
        clock.When([this] { return port.ExpectedCount() != 0; },
                   [this, burst] { EXPECT_TRUE(sim.SendStreamed(0x01, burst)); });
        auto listening = std::make_shared<int>(0);
        int32_t next = -1;
        for (int listen = 0; listen < burst; ++listen) {
            *listening = listen;
            if (listen > 0)
                clock.When([this, listening, listen] { return *listening == listen && port.ExpectedCount() != 0; },
                           [this] { sim.SendStreamed(0x01); });
            ValueBlockRequest request;
            request.Request = 0x80 | 19;
            std::vector<int32_t> values;
            int error = 0;
            ASSERT_TRUE(port.ReadValueBlock(error, 1, 3, request, values)) << "listen " << listen << ": " << error;
            ASSERT_EQ(request.RecordsReceived, 19) << "listen " << listen;
            EXPECT_EQ(values[0], next >= 0 ? next : 1000) << "listen " << listen << " takes the block behind the last";
            EXPECT_EQ(request.Status, std::min(19 * (2 * burst + 1 - listen), 255)) << "listen " << listen;
            next = values[3 * 19 - 1] + 1;
        }
        *listening = -1;
        EXPECT_TRUE(sim.Requests().empty()) << "the program sends nothing while it listens";
        // One more block lies on the line; an ordinary command drops it.
        ASSERT_TRUE(sim.SendStreamed(0x01));
        port.SetTimeout(2000);
        uint32_t serial = 0;
        int error = 0;
        EXPECT_TRUE(port.ReadSerialNumber(error, serial)) << error;
        EXPECT_EQ(serial, 50000u + 1);
    }
}

// A listen that is ended from outside (the pause button) while part of a
// frame has come loses nothing of the stream: the next listen takes that
// frame whole, and the one behind it follows.
TEST_F(SimulatedSensorBus, AListenEndedHalfwayThroughAFrameLeavesItForTheNextListen)
{
    ListenToStreamingSensor(19 * 3);
    devsim::Bytes frame;
    sim.Configure(0x01, [&frame](devsim::SimDevice& d) { frame = devsim::EncodeFrame(0, 0x00, 0x01, *d.NextStreamed()); });
    const size_t half = frame.size() / 2;
    clock.When([this] { return port.ExpectedCount() != 0; },
               [&] { sim.Inject(devsim::Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(half))); });
    clock.When([this] { return port.ExpectedCount() != 0 && port.GetReceivedCount() > 0; },
               [this] { port.EndPendingWait(); });
    ValueBlockRequest request;
    request.Request = 0x80 | 19;
    std::vector<int32_t> values;
    int error = 0;
    EXPECT_FALSE(port.ReadValueBlock(error, 1, 3, request, values));
    EXPECT_EQ(error, ErrorCode::Timeout);
    sim.Inject(devsim::Bytes(frame.begin() + static_cast<std::ptrdiff_t>(half), frame.end()));
    ASSERT_TRUE(sim.SendStreamed(0x01));
    for (int32_t first : {1000, 1000 + 3 * 19}) {
        ASSERT_TRUE(port.ReadValueBlock(error, 1, 3, request, values)) << error;
        ASSERT_EQ(request.RecordsReceived, 19);
        EXPECT_EQ(values[0], first);
    }
}

} // namespace
