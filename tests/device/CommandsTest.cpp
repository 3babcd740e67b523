// The device commands against the simulated bus sensor: what each sends,
// how long an answer it waits for and how long, what it makes of the answer,
// and how each failure reaches the caller's error code.
#include "modules/QuantityCatalogue.h"
#include "tests/device/SensorTestSupport.h"

#include <chrono>
#include <utility>

namespace {

using namespace sensortest;

// One command run: the call with its decoding checks, and what must go out.
struct CommandCase {
    // Goes into SCOPED_TRACE, so a failed expectation inside the shared loops says which command
    // it belongs to.
    const char* name;
    // Sets up the simulated sensor before the call. It may be nullptr, and the loops then leave
    // the sensor as the previous case left it, since one simulator serves a whole test.
    std::function<void(SensorModel&)> prepare;
    // Returns true when the command succeeded and the decoded values are the expected ones. The
    // out variables inside mostly start with a value that differs from the expected one, so an
    // answer that was never decoded cannot pass.
    std::function<bool(CComPortQEL2&, int&)> call;
    // The command byte and its arguments as LastRequest() gives them, without the frame and CRC
    // bytes around them. 16-bit arguments go out high byte first: 400 is 0x01, 0x90.
    Bytes request;
    int expected; // answer length waited for (echo included; -1 open)
    // In milliseconds. For commands that follow the port's default, the 2000 here holds as long as
    // nobody calls SetTimeout; FixedTimeOutsDoNotFollowThePortsDefault shows the difference.
    int timeout;
    // Looks at the sensor after the call, for commands whose effect is not in the answer. May be
    // nullptr, and is left out in the failure runs.
    std::function<void(CComPortQEL2&, const SensorModel&)> check;
    int attempts = 1; // requests sent before a lost or spoiled answer fails
};

// The first quantity of the catalogue whose raw value takes width bytes.
uint8_t QuantityOfWidth(int width)
{
    // Starts at 1 because 0 serves as the end mark of the quantity lists built from these ids.
    for (int id = 1; id < 128; ++id) {
        if (QuantityRawWidth(id) == width)
            return static_cast<uint8_t>(id);
    }
    // No quantity of that width. In a quantity list this 0 would end the list early, so the 0xA2
    // case would fail rather than use a wrong quantity.
    return 0;
}

// Builds the table anew for each test that walks it. The cases run in order on one simulated
// sensor, so what a prepare step changes stays for the cases after it; a new case that needs a
// certain state should set it itself.
std::vector<CommandCase> CommandTable()
{
    std::vector<CommandCase> cases;
    auto add = [&](CommandCase c) { cases.push_back(std::move(c)); };

    // The answer is the echo and one state byte, hence 2. The flag starts as true, so the false
    // must come from that byte.
    add({"Q leaves service mode", [](SensorModel& s) { s.inService = true; },
         [](CComPortQEL2& p, int& e) {
             bool inService = true;
             return p.QuitServiceMode(e, inService) && !inService;
         },
         {0x51}, 2, 2000, [](CComPortQEL2&, const SensorModel& s) { EXPECT_FALSE(s.inService); }});
    // The four code bytes go out even when they are all 0; a code of 0 asks for the state without
    // trying to enter service mode.
    add({"0x0D with code 0 only asks", nullptr,
         [](CComPortQEL2& p, int& e) {
             bool inService = true;
             return p.check_ServiceMode(e, 0, inService) && !inService;
         },
         {0x0D, 0, 0, 0, 0}, 2, 2000, nullptr});
    add({"K config word 1 is the curve count", [](SensorModel& s) { s.curves.resize(3); },
         [](CComPortQEL2& p, int& e) {
             uint16_t value = 0;
             return p.ReadConfigWord(e, 1, value) && value == 3;
         },
         {0x4B, 1}, 3, 2000, nullptr});
    // 74565 is 0x00012345, four bytes after the echo, hence 5. The vuz test below looks for the
    // same bytes as 73 00 01 23 45.
    add({"s serial number", nullptr,
         [](CComPortQEL2& p, int& e) {
             uint32_t serial = 0;
             return p.ReadSerialNumber(e, serial) && serial == 74565;
         },
         {0x73}, 5, 2000, nullptr});
    // The length of a text is not known before it arrives, so the port waits for an open length,
    // -1, as in the other text commands.
    add({"n identification", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::string text;
             return p.ReadIdentification(e, text) && text == "Kelmo Sensor";
         },
         {0x6E}, -1, 2000, nullptr});
    add({"V version", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::string text;
             return p.ReadVersion(e, text) && text == "V2.0";
         },
         {0x56}, -1, 2000, nullptr});
    // -52 travels as 0xFFCC; read as unsigned it would come out as 65484.
    add({"T temperature is signed", [](SensorModel& s) { s.temperature = -52; },
         [](CComPortQEL2& p, int& e) {
             int value = 0;
             return p.ReadTemperature(e, value) && value == -52;
         },
         {0x54}, 3, 2000, nullptr});
    // The number of points is (3800 - 2200) / 1600 + 1 = 2. A point brings two 16-bit values, so
    // the answer takes 1 + 2 * 4 = 9 bytes.
    add({"W sweep of two points", nullptr,
         [](CComPortQEL2& p, int& e) {
             int points = 0;
             std::vector<int> f, first, second;
             return p.Sweep(e, 2200, 3800, 1600, points, f, first, second) && points == 2
                    && f == std::vector<int> {2200, 3800}
                    && first == std::vector<int> {SensorModel::SweepFirst(2200), SensorModel::SweepFirst(3800)}
                    && second == std::vector<int> {SensorModel::SweepSecond(2200), SensorModel::SweepSecond(3800)};
         },
         {0x57, 0x08, 0x98, 0x0E, 0xD8, 0x06, 0x40}, 9, 3000, nullptr});
    add({"A setting is unsigned", [](SensorModel& s) { s.settings[12] = 0xBEEF; },
         [](CComPortQEL2& p, int& e) {
             uint16_t value = 0;
             return p.ReadSetting(e, 12, value) && value == 0xBEEF;
         },
         {0x41, 12}, 3, 2000, nullptr});
    // The answer is the bare echo, so the check has to look into the sensor for the written value.
    // This command is sent up to LineAttempts times, which the failure runs must know to spoil all
    // of its attempts.
    add({"M writes a setting", nullptr, [](CComPortQEL2& p, int& e) { return p.WriteSetting(e, 4, 400); },
         {0x4D, 4, 0x01, 0x90}, 1, 2000,
         [](CComPortQEL2&, const SensorModel& s) { EXPECT_EQ(s.settings.at(4), 400); }, CComPortQEL2::LineAttempts});
    // The caller passes three parameters, yet the request stops after the type: how many go out
    // depends on the type. Two 16-bit values after the echo make 5 bytes.
    add({"@ type 0 without parameters", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::vector<int32_t> values;
             const int32_t parameters[3] = {7, 8, 9};
             return p.ReadMeasurement(e, 0, parameters, values) && values == std::vector<int32_t> {0, 1};
         },
         {0x40, 0}, 5, 2000, nullptr});
    // The expected values of these cases follow one pattern, type * 100 plus the first parameter
    // sent, then counting up: 4 * 100 + 3500 = 3900, then 3901.
    add({"@ type 4 with the frequency", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::vector<int32_t> values;
             const int32_t parameters[3] = {3500, 0, 0};
             return p.ReadMeasurement(e, 4, parameters, values) && values == std::vector<int32_t> {3900, 3901};
         },
         {0x40, 4, 0x0D, 0xAC}, 5, 2000, nullptr});
    // The parameter n gives n + 1 values, so 3 makes 4 values and 1 + 4 * 2 = 9 bytes. The refused
    // request with n = 127 further down rests on the same rule.
    add({"@ type 6 with n 3 gives 4 values", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::vector<int32_t> values;
             const int32_t parameters[3] = {3, 0, 0};
             return p.ReadMeasurement(e, 6, parameters, values)
                    && values == std::vector<int32_t> {603, 604, 605, 606};
         },
         {0x40, 6, 0x00, 0x03}, 9, 2000, nullptr});
    // The first parameter is above 16 bits on purpose: its low word goes out, so 0x10000 + 3500 is
    // sent as 0x0DAC and the values start at 900 + 3500 = 4400.
    add({"@ type 9 with three parameters", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::vector<int32_t> values;
             const int32_t parameters[3] = {0x10000 + 3500, 10, 20};
             return p.ReadMeasurement(e, 9, parameters, values)
                    && values == std::vector<int32_t> {4400, 4401, 4402};
         },
         {0x40, 9, 0x0D, 0xAC, 0x00, 0x0A, 0x00, 0x14}, 7, 2000, nullptr});
    // The waited length still covers all three words, 1 + 3 * 2 = 7; the third is dropped after it
    // was received.
    add({"@ type 15 keeps the first two of three words", nullptr,
         [](CComPortQEL2& p, int& e) {
             std::vector<int32_t> values;
             const int32_t parameters[3] = {1, 2, 3};
             return p.ReadMeasurement(e, 15, parameters, values) && values == std::vector<int32_t> {1501, 1502};
         },
         {0x40, 15, 0, 1, 0, 2, 0, 3}, 7, 2000, nullptr});
    // The length is 3 leading bytes plus 2 records * 30 values * 2 bytes = 123. The range 0 to 31
    // would suggest 32 values a record, so a length taken from the range alone would be 131 and
    // wrong.
    add({"y value block of 0 to 31 has 30 values a record", [](SensorModel& s) { s.valueBase = 1000; },
         [](CComPortQEL2& p, int& e) {
             ValueBlockRequest request;
             request.Request = 0x42; // upper bits go out as they are; 2 records
             std::vector<int32_t> values;
             return p.ReadValueBlock(e, 0, 31, request, values) && request.RecordsReceived == 2
                    && values.size() == 60u && values.front() == 1000 && values.back() == 1059;
         },
         {0x79, 0, 31, 0x42}, 123, 2000, nullptr});
    // Three records are asked for, so 3 + 3 * 6 = 21 bytes are waited for, but the sensor holds
    // two and the shorter answer is still accepted. The widths 2 and 4 put the second channel at
    // offset 2 of a record: pointers[1][0] is 3, and pointers[3][3] is the last byte, 12. The
    // pointers lead into ReceiveBuffer, not to copies.
    add({"0xA2 records with a pointer per channel",
         [](SensorModel& s) {
             s.recordWidth = 6;
             s.recordStatus = 0xF0;
             s.storedRecords = {{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
         },
         [](CComPortQEL2& p, int& e) {
             const uint8_t codes[] = {QuantityOfWidth(2), QuantityOfWidth(4), 0};
             RecordRequest request;
             request.Request = 3;
             std::vector<const uint8_t*> pointers;
             // Status unsigned for 0xA2; two records of two channels.
             return p.ReadStoredRecords(e, request, codes, pointers) && request.RecordsReceived == 2
                    && request.Status == 0xF0 && pointers.size() == 4u && pointers[0] == p.ReceiveBuffer + 3
                    && pointers[1][0] == 3 && pointers[2][0] == 7 && pointers[3][3] == 12;
         },
         {0xA2, 3}, 21, 2000, nullptr});
    // Without a quantity list the record width comes from the request and there is one pointer for
    // the record, not one per channel. The length is 3 + 4 = 7. Status byte 0xFE reads as -2 here,
    // where 0xA2 would give 254.
    add({"0xA1 current record of a given width", [](SensorModel& s) {
             s.currentRecord = {9, 8, 7, 6};
             s.recordStatus = 0xFE;
         },
         [](CComPortQEL2& p, int& e) {
             RecordRequest request;
             request.Request = 1;
             request.RecordWidth = 4;
             std::vector<const uint8_t*> pointers;
             // Status signed for 0xA1.
             return p.ReadCurrentRecord(e, request, nullptr, pointers) && request.Status == -2
                    && pointers == std::vector<const uint8_t*> {p.ReceiveBuffer + 3} && p.ReceiveBuffer[3] == 9;
         },
         {0xA1, 1}, 7, 2000, nullptr});
    // Shared by the three curve commands. It replaces the whole curve list, so the three empty
    // curves of the 'K' case are gone and this one is curve 1.
    auto curve = [](SensorModel& s) {
        devsim::SimCurve c;
        c.name = "Estrich";
        c.unit = "%";
        c.parameters[4] = 400;
        c.points = {{100, 0}, {2000, 450}};
        s.curves = {c};
    };
    // Curves count from 1 but points from 0: curve 1, point 1 is the second entry, 2000 and 450.
    add({"J curve point", curve,
         [](CComPortQEL2& p, int& e) {
             uint16_t fi = 0, target = 0;
             return p.ReadCurvePoint(e, 1, 1, fi, target) && fi == 2000 && target == 450;
         },
         {0x4A, 1, 1}, 5, 2000, nullptr});
    add({"L curve parameter", curve,
         [](CComPortQEL2& p, int& e) {
             uint16_t value = 0;
             return p.ReadCurveParameter(e, 1, 4, value) && value == 400;
         },
         {0x4C, 1, 4}, 3, 2000, nullptr});
    add({"e curve text", curve,
         [](CComPortQEL2& p, int& e) {
             std::string text;
             return p.ReadCurveText(e, 1, 0, text) && text == "Estrich";
         },
         {0x65, 1, 0}, -1, 2000, nullptr});
    add({"0xEF table address", [](SensorModel& s) { s.tableAddresses[4] = 0x8000; },
         [](CComPortQEL2& p, int& e) {
             uint16_t address = 0;
             return p.ReadTableAddress(e, 4, address) && address == 0x8000;
         },
         {0xEF, 4}, 3, 2000, nullptr});
    // Service mode is needed: the same command without it is answered with device error 101, as
    // DeviceErrorAnswersGiveTheDeviceCode shows.
    add({"0xF4 writes a word in service mode", [](SensorModel& s) { s.inService = true; },
         [](CComPortQEL2& p, int& e) { return p.WriteWord(e, 0x1234, 0xABCD); }, {0xF4, 0x12, 0x34, 0xAB, 0xCD}, 3,
         2000, [](CComPortQEL2&, const SensorModel& s) { EXPECT_EQ(s.Word(0x1234), 0xABCD); }});
    // The sensor's memory holds the low byte first, so 0x34, 0x12 is the word 0x1234, while the
    // address in the request goes out high byte first. The value starts at 1 because ReadWord
    // itself sets 0 before an answer is there.
    add({"0xF5 reads a word", [](SensorModel& s) { s.memory[0x2000] = 0x34, s.memory[0x2001] = 0x12; },
         [](CComPortQEL2& p, int& e) {
             uint16_t value = 1;
             return p.ReadWord(e, 0x2000, value) && value == 0x1234;
         },
         {0xF5, 0x20, 0x00}, 3, 2000, nullptr});
    // The request carries the exponent 2, not the byte count 4. The bytes 3 and 4 land at 0x0102
    // and 0x0103, which read low byte first as 0x0403.
    add({"0xF2 writes a block of 2^2 bytes", [](SensorModel& s) { s.inService = true; },
         [](CComPortQEL2& p, int& e) {
             const uint8_t data[] = {1, 2, 3, 4};
             int status = 0;
             return p.WriteBlock(e, 0x0100, 2, data, status) && status == 5;
         },
         {0xF2, 0x01, 0x00, 0x02, 1, 2, 3, 4}, 2, 3000,
         [](CComPortQEL2&, const SensorModel& s) { EXPECT_EQ(s.Word(0x0102), 0x0403); }});
    // The exponent 255 carries no data, so a null pointer is accepted here, unlike for a real
    // block. The restart count covers the whole run of the table: another case before this one
    // that restarts the sensor would break the check.
    add({"0xF2 with n 255 finishes without data", nullptr,
         [](CComPortQEL2& p, int& e) {
             int status = 0;
             return p.WriteBlock(e, 0xFFFF, 255, nullptr, status) && status == 6;
         },
         {0xF2, 0xFF, 0xFF, 0xFF}, 2, 3000,
         [](CComPortQEL2&, const SensorModel& s) { EXPECT_EQ(s.restarts, 1); }});
    // The info is a single byte: -5 is 0xFB, which would be 251 if read as unsigned.
    add({"0x90 data-set info is signed", [](SensorModel& s) { s.dataSetInfo[{2, 3}] = -5; },
         [](CComPortQEL2& p, int& e) {
             int value = 0;
             return p.ReadDataSetInfo(e, 2, 3, value) && value == -5;
         },
         {0x90, 2, 3}, 2, 2000, nullptr});
    add({"0x91 data-set text", [](SensorModel& s) { s.dataSetTexts[1] = "Wand Nord"; },
         [](CComPortQEL2& p, int& e) {
             std::string text;
             return p.ReadDataSetText(e, 1, text) && text == "Wand Nord";
         },
         {0x91, 1}, -1, 2000, nullptr});
    add({"0x92 data-set value", [](SensorModel& s) { s.dataSetValues[2] = 0x8001; },
         [](CComPortQEL2& p, int& e) {
             uint16_t value = 0;
             return p.ReadDataSetValue(e, 2, value) && value == 0x8001;
         },
         {0x92, 2}, 3, 2000, nullptr});
    add({"0x94 channel kind", [](SensorModel& s) { s.channelKinds[3] = 22; },
         [](CComPortQEL2& p, int& e) {
             uint8_t kind = 0;
             return p.ReadChannelKind(e, 3, kind) && kind == 22;
         },
         {0x94, 3}, 2, 2000, nullptr});
    add({"X device type is signed", nullptr,
         [](CComPortQEL2& p, int& e) {
             int type = 0;
             return p.ReadDeviceType(e, type) && type == 45;
         },
         {0x58}, 2, 2000, nullptr});
    return cases;
}

// Adds the loop shared by the failure tests to the fixture, which supplies the port, the simulator
// and the clock.
class Commands : public SensorPort {
protected:
    // Every command of the table, answered with reaction, fails with error.
    void EveryCommandFails(Reaction::Kind reaction, int expectedError)
    {
        for (const CommandCase& c : CommandTable()) {
            SCOPED_TRACE(c.name);
            // An entry without a prepare step holds an empty std::function, and calling that would
            // throw.
            if (c.prepare)
                Sensor(c.prepare);
            // One reaction for each request the command sends. With fewer, a repeated request
            // would get a normal answer and the call would succeed; with more, the rest would hit
            // the next command in the table.
            for (int a = 0; a < c.attempts; ++a)
                sim.QueueReaction(Reaction::Of(reaction));
            int error = 0;
            EXPECT_FALSE(c.call(port, error));
            // Needed beside the result, because the call also returns false when a value merely
            // decodes wrongly. The code proves that the transaction itself failed in the expected
            // way.
            EXPECT_EQ(error, expectedError);
        }
    }
};

TEST_F(Commands, EachSendsItsRequestAndDecodesTheAnswer)
{
    for (const CommandCase& c : CommandTable()) {
        SCOPED_TRACE(c.name);
        if (c.prepare)
            Sensor(c.prepare);
        // Starts at a value that is neither success nor a code expected here, so the 0 checked
        // below must have been written by the command.
        int error = -1;
        EXPECT_TRUE(c.call(port, error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(LastRequest(), c.request);
        EXPECT_EQ(port.LastExpectedLength(), c.expected);
        EXPECT_EQ(port.LastTimeoutMs(), c.timeout);
        // Comes last, with the sensor's state fetched after the command has run.
        if (c.check)
            c.check(port, SensorState());
    }
}

TEST_F(Commands, AnAnswerToAnotherCommandIsError50)
{
    EveryCommandFails(Reaction::WrongEcho, 50);
}

TEST_F(Commands, TemperatureOfAWrongEchoIsMarked)
{
    sim.QueueReaction(Reaction::Of(Reaction::WrongEcho));
    int error = 0;
    int value = 0;
    EXPECT_FALSE(port.ReadTemperature(error, value));
    EXPECT_EQ(error, 50);
    // 134217728 is 0x08000000, far outside the signed 16-bit range of a temperature, so it cannot
    // be mistaken for a reading.
    EXPECT_EQ(value, 134217728);
}

TEST_F(Commands, EveryFailureReachesTheErrorCode)
{
    // Also the three whose error the port alone would have kept: 'Q', 0x0D, 'K'.
    clock.TimeOutUnanswered(sim, PortTestClock::Every, CComPortQEL2::LongTimeoutMs);
    // Covers commands with 2000 and with 3000 ms alike, since the clock was set above to run out
    // the long time-out for whatever stays unanswered.
    EveryCommandFails(Reaction::Silent, ErrorCode::Timeout);
}

TEST_F(Commands, DeviceErrorAnswersGiveTheDeviceCode)
{
    // No sensor state is prepared in this test: it is outside service mode and has no curve 5, and
    // the requests are well formed, so the refusals come from the device and not from the port.
    int error = 0;
    EXPECT_FALSE(port.WriteWord(error, 0x0100, 1));
    EXPECT_EQ(error, 101) << "outside service mode";
    uint16_t value = 0;
    EXPECT_FALSE(port.ReadCurveParameter(error, 5, 0, value));
    EXPECT_EQ(error, 106) << "no such curve";
    int points = 0;
    std::vector<int> f, a, b;
    EXPECT_FALSE(port.Sweep(error, 1000, 3000, 1000, points, f, a, b));
    EXPECT_EQ(error, 116) << "below the sensor's range";
}

TEST_F(Commands, TimeOutsAreWaitedInFull)
{
    struct Case {
        const char* name;
        std::function<bool(int&)> call;
        uint64_t timeout;
    };
    const std::vector<Case> cases = {
        {"sweep", [&](int& e) {
             int points = 0;
             std::vector<int> f, a, b;
             return port.Sweep(e, 2200, 3800, 1600, points, f, a, b);
         }, 3000},
        {"block write", [&](int& e) {
             int status = 0;
             return port.WriteBlock(e, 0xFFFF, 255, nullptr, status);
         }, 3000},
        {"serial number", [&](int& e) {
             uint32_t serial = 0;
             return port.ReadSerialNumber(e, serial);
         }, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.QueueReaction(Reaction::Of(Reaction::Silent));
        // The clock steps 100 ms a millisecond while this request waits,
        // 900 ms further than its time-out.
        clock.TimeOutUnanswered(sim, [first = true](size_t, const devsim::Frame&) mutable {
            // Returns true once and false from then on, so the clock runs fast for the first
            // request alone. The lambda is mutable because it changes its own flag.
            return std::exchange(first, false);
        }, c.timeout + 900, 100);
        // Taken right before the call, so the difference below holds the wait and not the set-up.
        const uint64_t start = clock.TickMs();
        int error = 0;
        EXPECT_FALSE(c.call(error));
        EXPECT_EQ(error, ErrorCode::Timeout);
        const uint64_t waited = clock.TickMs() - start;
        // With the bound below, a 2000 ms command has to give up from 2000 to below 3000, and a
        // 3000 ms command from 3000 to below 4000. Mixing up the two time-outs fails one of the
        // bounds in either direction.
        EXPECT_GE(waited, c.timeout);
        // The bound tells 2000 from 3000.
        EXPECT_LT(waited, c.timeout + 1000);
    }
}

TEST_F(Commands, FixedTimeOutsDoNotFollowThePortsDefault)
{
    // Differs from both fixed time-outs, so it shows which commands take it over: the word and
    // block commands keep 2000 and 3000, while the serial number follows the port.
    port.SetTimeout(500);
    int error = 0;
    uint16_t word = 0;
    ASSERT_TRUE(port.ReadWord(error, 0x10, word));
    EXPECT_EQ(port.LastTimeoutMs(), 2000);
    int status = 0;
    ASSERT_TRUE(port.WriteBlock(error, 0xFFFF, 255, nullptr, status));
    EXPECT_EQ(port.LastTimeoutMs(), 3000);
    uint32_t serial = 0;
    ASSERT_TRUE(port.ReadSerialNumber(error, serial));
    EXPECT_EQ(port.LastTimeoutMs(), 500);
}

TEST_F(Commands, RequestsThatCannotBeCarriedAreNotSent)
{
    struct Case {
        const char* name;
        std::function<bool(int&)> call;
        int error;
    };
    // The 127 matters for type 6: it asks for 128 values, an answer of 1 + 128 * 2 = 257 bytes.
    // The types refused with 258 fail on the type, whatever the parameters are.
    const int32_t parameters[3] = {127, 0, 0};
    // As large as the 2^8 block asks for, so that case is refused for its size and not for missing
    // data.
    const uint8_t data[256] = {};
    const std::vector<Case> cases = {
        {"@ type 8", [&](int& e) { std::vector<int32_t> v; return port.ReadMeasurement(e, 8, parameters, v); }, 258},
        {"@ type 23", [&](int& e) { std::vector<int32_t> v; return port.ReadMeasurement(e, 23, parameters, v); }, 258},
        {"@ type -1", [&](int& e) { std::vector<int32_t> v; return port.ReadMeasurement(e, -1, parameters, v); }, 258},
        {"@ type 6 with 128 values", [&](int& e) { std::vector<int32_t> v; return port.ReadMeasurement(e, 6, parameters, v); }, 261},
        {"sweep of 64 points", [&](int& e) {
             // 2000 to 2063 in steps of 1 gives 64 points, and 1 + 64 * 4 = 257 bytes of answer.
             int n = 0;
             std::vector<int> f, a, b;
             return port.Sweep(e, 2000, 2063, 1, n, f, a, b);
         }, 261},
        {"sweep downwards", [&](int& e) {
             int n = 0;
             std::vector<int> f, a, b;
             return port.Sweep(e, 3800, 2000, 100, n, f, a, b);
         }, 261},
        {"block of 2^8 bytes", [&](int& e) { int s = 0; return port.WriteBlock(e, 0, 8, data, s); }, 261},
        {"block without data", [&](int& e) { int s = 0; return port.WriteBlock(e, 0, 6, nullptr, s); }, 261},
        {"value block backwards", [&](int& e) {
             ValueBlockRequest r;
             r.Request = 1;
             std::vector<int32_t> v;
             return port.ReadValueBlock(e, 10, 5, r, v);
         }, 261},
        {"records beyond one frame", [&](int& e) {
             // 63 records of 8 bytes would need 3 + 504 = 507 bytes.
             RecordRequest r;
             r.Request = 63;
             r.RecordWidth = 8;
             std::vector<const uint8_t*> p;
             return port.ReadStoredRecords(e, r, nullptr, p);
         }, 261},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int error = 0;
        EXPECT_FALSE(c.call(error));
        EXPECT_EQ(error, c.error);
    }
    // Checked once after the loop, which covers all the cases: a single request sent by one of
    // them would show here.
    EXPECT_TRUE(NothingSent());
}

TEST_F(Commands, BlockWriteStatuses)
{
    Sensor([](SensorModel& s) {
        s.inService = true;
        // Answered in this order, one for each block write, so the cases in the loop below must
        // keep the same order.
        s.blockStatuses = {6, 4, 7};
    });
    const uint8_t data[64] = {};
    struct Case {
        bool result;
        int error;
        int status;
    };
    for (const Case& c : {Case {true, 0, 6}, Case {false, 53, 4}, Case {false, 51, 7}}) {
        SCOPED_TRACE(c.status);
        int error = -1;
        int status = 0;
        EXPECT_EQ(port.WriteBlock(error, 0x0100, 6, data, status), c.result);
        EXPECT_EQ(error, c.error);
        // The status byte reaches the caller on failure too; the error code alone does not carry
        // it.
        EXPECT_EQ(status, c.status);
        // Four leading bytes, command, two address bytes and exponent, plus 2^6 = 64 data bytes.
        EXPECT_EQ(LastRequest().size(), 68u);
    }
}

TEST_F(Commands, ServiceModeAnswers)
{
    // The messages checked below go to the vuz, so it has to be on before the first call.
    port.VuzOn = true;
    const uint32_t code = SensorModel::BuiltInAccessCode;
    struct Case {
        const char* name;
        uint32_t code;
        bool inServiceBefore;
        bool inService;
        const char* line;
    };
    // The first and last case both end outside service mode but need different lines: code 0 was a
    // question, any other code an attempt to enter. Flipping the lowest bit of the right code
    // makes a surely wrong one.
    const std::vector<Case> cases = {
        {"asked outside", 0, false, false, "check_ServiceMode : Service mode war NICHT eingenommen!"},
        {"right code", code, false, true, "check_ServiceMode : Service mode ist eingenommen!"},
        {"asked inside", 0, true, true, "check_ServiceMode : Service mode ist eingenommen!"},
        {"wrong code", code ^ 1, false, false,
         "check_ServiceMode : Service mode wurde NICHT eingenommen! (Passwort falsch?)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the mode for each case, so that no case depends on where the previous one left the
        // sensor.
        Sensor([&](SensorModel& s) { s.inService = c.inServiceBefore; });
        ClearVuz();
        int error = -1;
        // Starts as the opposite of the expected value, so the call has to write it.
        bool inService = !c.inService;
        // A wrong code is no failure of the command: it returns true with error 0, and the refusal
        // shows in inService alone. Callers must check both.
        EXPECT_TRUE(port.check_ServiceMode(error, c.code, inService));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(inService, c.inService);
        // The line breaks on both sides demand a whole line, so a longer message that merely
        // contains the text does not count.
        EXPECT_NE(VuzText().find("\n" + std::string(c.line) + "\n"), std::string::npos) << VuzText();
    }

    // Any other state byte.
    sim.Configure(16, [](devsim::SimDevice& d) {
        // Replaces the sensor's own handling of 0x0D by a fixed answer: the right echo, then a
        // state byte the port does not know.
        d.OnFull(0x0D, [](const Bytes&) { return std::optional<Bytes>(Bytes {0x0D, '?'}); });
    });
    int error = 0;
    bool inService = true;
    EXPECT_FALSE(port.check_ServiceMode(error, code, inService));
    EXPECT_EQ(error, 51);
    EXPECT_TRUE(inService) << "left alone";
}

TEST_F(Commands, QuitLeavesTheFlagForAnotherStateByte)
{
    sim.Configure(16, [](devsim::SimDevice& d) {
        d.OnFull('Q', [](const Bytes&) { return std::optional<Bytes>(Bytes {'Q', '>'}); });
    });
    int error = -1;
    bool inService = true;
    // Unlike check_ServiceMode, which fails with 51 here, quitting accepts an unknown state byte
    // and reports success. The flag alone tells the caller that leaving was not confirmed.
    EXPECT_TRUE(port.QuitServiceMode(error, inService));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(inService);
}

// The hex text of the built-in code as the vuz would show its bytes.
std::string CodeHex(uint32_t code)
{
    // Four groups of two digits and a space make 12 characters, plus the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%02X %02X %02X %02X ", code >> 24, (code >> 16) & 0xFF, (code >> 8) & 0xFF,
                  code & 0xFF);
    return text;
}

TEST_F(Commands, TheAccessCodeNeverShowsInTheVuz)
{
    port.VuzOn = true;
    const uint32_t code = SensorModel::BuiltInAccessCode;
    int error = 0;
    bool inService = false;
    ASSERT_TRUE(port.check_ServiceMode(error, code, inService));
    // The code must really have been sent and accepted, or its absence from the vuz would prove
    // nothing.
    ASSERT_TRUE(inService);
    const std::string vuz = VuzText();
    EXPECT_EQ(vuz.find(CodeHex(code)), std::string::npos) << vuz;
    // Four of the stars cover the code and the fifth the CRC, whose value depends on the code.
    EXPECT_NE(vuz.find("0D ** ** ** ** ** 03 "), std::string::npos) << "code and CRC hidden: " << vuz;
    // The bytes around the code show; the vuz window lets messages through
    // while it writes, so an answer's lines may come between "send: " and them.
    EXPECT_NE(vuz.find("02 00 10 00 05 0D "), std::string::npos) << vuz;
    // The next transaction shows its bytes again.
    uint32_t serial = 0;
    ASSERT_TRUE(port.ReadSerialNumber(error, serial));
    EXPECT_NE(VuzText().find("73 00 01 23 45"), std::string::npos);

    // Through a tunnel: neither the tunnel port nor its parent shows it.
    sim.ConfigureTunnel(16, 1, 16, [](devsim::SimDevice& d) { d.MakeSensor(); });
    CComPortQEL2 tunnel;
    tunnel.VuzOn = true;
    // The port under test is handed over as the parent, so the code passes through two ports that
    // both have their vuz on.
    ASSERT_TRUE(tunnel.Connect(1, ProtocolKindQEL2, 0, 57600, &port));
    // Drops what the first half wrote; its stars would otherwise satisfy the last check by
    // themselves.
    ClearVuz();
    inService = false;
    EXPECT_TRUE(tunnel.check_ServiceMode(error, code, inService));
    EXPECT_TRUE(inService);
    EXPECT_EQ(VuzText().find(CodeHex(code)), std::string::npos) << VuzText();
    EXPECT_NE(VuzText().find("** ** ** **"), std::string::npos);
    tunnel.Disconnect();
}

TEST_F(Commands, CountsInTheAnswerNeverReachPastIt)
{
    // Five records claimed in an answer that holds one.
    sim.Configure(16, [](devsim::SimDevice& d) {
        // Seven bytes, exactly what one record of width 4 should take (3 + 4), so the length looks
        // right and the count of 5 is the one thing wrong.
        d.OnFull(0xA2, [](const Bytes&) { return std::optional<Bytes>(Bytes {0xA2, 5, 0, 1, 2, 3, 4}); });
        // Likewise nine bytes for one record of the three values 0 to 2 (3 + 3 * 2), but with 9
        // records claimed.
        d.OnFull('y', [](const Bytes&) { return std::optional<Bytes>(Bytes {'y', 9, 0, 0, 1, 0, 2, 0, 3}); });
    });
    int error = 0;
    RecordRequest records;
    records.Request = 1;
    records.RecordWidth = 4;
    std::vector<const uint8_t*> pointers;
    EXPECT_FALSE(port.ReadStoredRecords(error, records, nullptr, pointers));
    EXPECT_EQ(error, 51);

    ValueBlockRequest block;
    block.Request = 1;
    std::vector<int32_t> values;
    EXPECT_FALSE(port.ReadValueBlock(error, 0, 2, block, values));
    EXPECT_EQ(error, 51);
    // The answer is rejected as a whole; the three values it does hold are not handed out.
    EXPECT_TRUE(values.empty());
}

TEST_F(Commands, TextAnswersEndAtTheirFirstZero)
{
    sim.Configure(16, [](devsim::SimDevice& d) {
        // The bytes after the first zero arrive with the answer but must not appear in the text.
        d.OnFull('n', [](const Bytes&) { return std::optional<Bytes>(Bytes {'n', 'a', 'b', 'c', 0, 'd', 'e', 0}); });
        d.OnFull('V', [](const Bytes&) { return std::optional<Bytes>(Bytes {'V', 0}); });
    });
    int error = 0;
    std::string text = "old";
    ASSERT_TRUE(port.ReadIdentification(error, text));
    EXPECT_EQ(text, "abc");
    // The string still holds "abc" here, so this also shows that an empty answer clears the old
    // text and counts as success.
    ASSERT_TRUE(port.ReadVersion(error, text));
    EXPECT_EQ(text, "");
}

TEST_F(Commands, SweepOfOnePointRaisesZeroValues)
{
    int error = 0;
    int points = 0;
    // Filled beforehand to show that the sweep replaces the caller's list instead of appending to
    // it.
    std::vector<int> f = {1, 2, 3}, first, second;
    ASSERT_TRUE(port.Sweep(error, 3000, 3000, 100, points, f, first, second));
    // Start and end are equal, so (3000 - 3000) / 100 + 1 = 1 point, whatever the step is.
    EXPECT_EQ(points, 1);
    EXPECT_EQ(f, std::vector<int> {3000});
    EXPECT_EQ(first, std::vector<int> {1}) << "0 is raised to 1";
    EXPECT_EQ(LastRequest(), (Bytes {0x57, 0x0B, 0xB8, 0x0B, 0xB8, 0x00, 0x64}));
}

TEST_F(Commands, ValuesOnFailure)
{
    sim.QueueReaction(Reaction::Of(Reaction::ErrorAnswer, 102));
    int error = 0;
    // 77 is a marker: afterwards it tells a value that was reset from one that was left alone. The
    // two read commands differ in this, so callers cannot rely on either behaviour in general.
    uint16_t word = 77;
    EXPECT_FALSE(port.ReadWord(error, 0x10, word));
    EXPECT_EQ(word, 0) << "0 until an answer is there";
    sim.QueueReaction(Reaction::Of(Reaction::ErrorAnswer, 102));
    uint16_t setting = 77;
    EXPECT_FALSE(port.ReadSetting(error, 1, setting));
    EXPECT_EQ(setting, 77) << "kept";
    EXPECT_EQ(error, 102);
}

TEST_F(Commands, ACommandWhileThePortIsBusyIsRefused)
{
    // The device holds its answer until the second command was tried.
    sim.QueueReaction(Reaction::Of(Reaction::Held));
    int innerError = 0;
    bool innerResult = true;
    // Fires while ReadVersion below is waiting: the port expects an answer and the simulator holds
    // it back. The second command therefore runs nested inside the first one's wait, on the same
    // port.
    clock.When([this] { return port.ExpectedCount() != 0 && sim.Holding(); }, [&] {
        // A second request that went out would wait behind the held answer:
        // it is let through, so that the test fails instead of hanging.
        clock.When([this] { return sim.RequestCount() > 1 && sim.Holding(); }, [this] { sim.ReleaseHeld(); });
        uint32_t serial = 0;
        innerResult = port.ReadSerialNumber(innerError, serial);
        // Lets the outer command finish. The answer may already have been let go by the safeguard
        // above, hence the question first.
        if (sim.Holding())
            sim.ReleaseHeld();
    });
    int error = -1;
    std::string text;
    // The nested attempt happens inside this call, so the inner results can be checked only after
    // it. That it still gets its text shows that the refused command did not disturb the running
    // one.
    EXPECT_TRUE(port.ReadVersion(error, text));
    EXPECT_EQ(text, "V2.0");
    EXPECT_FALSE(innerResult);
    EXPECT_EQ(innerError, 105);
}

} // namespace
