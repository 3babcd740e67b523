// The recordings of four sensors on one bus (a measuring request that every
// sensor hears, then one poll per sensor) behind a line that spoils one
// place of the conversation: every byte of every answer with every fault a
// line brings to a byte or an answer, and every request of the program lost
// in turn, the measuring requests among them. Each cycle's line is counted
// against what the simulated sensors measured: per sensor that cycle's own
// value, or a missing value with a memo line saying why; never another
// sensor's value, an earlier cycle's or a value changed on the way, and one
// line a cycle. Everything runs on the line's own clock.
#include "tests/recording/LineTime.h"
#include "tests/recording/RecordingTestSupport.h"

#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"
#include "recording/DataSetAcquisition.h"
#include "tests/support/SpoiledAnswers.h"

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using devsim::Bytes;
using devsim::LineFault;
using recordingtest::FakeHost;

constexpr int kCom = 9;
constexpr int kBaud = 4800;
constexpr uint8_t kFirstSensor = 0x10;
constexpr int kSensors = 4;
constexpr int kCycles = 5;

// The recorded value of a measurement's answer ('@', reference, reading of
// ADC 1): the reading scaled by the reference, as the rows record it with
// a = b = 1 and c = 0.
double Recorded(const Bytes& answer)
{
    if (answer.size() < 5)
        return -2;
    const int reference = answer[1] << 8 | answer[2];
    const int reading = answer[3] << 8 | answer[4];
    return reference == 0 ? -2 : static_cast<double>(reading * 4000 / reference);
}

// What the lines of one recording held against what the sensors measured.
struct Tally {
    long long cases = 0;
    long long values = 0;
    long long measured = 0;  // the cycle's own value of that sensor
    long long told = 0;      // missing, with a memo line saying why
    long long untold = 0;    // missing without a memo line
    long long earlier = 0;   // a value the sensor measured in an earlier cycle
    long long foreign = 0;   // a value another sensor measured
    long long changed = 0;   // a value no sensor measured
    long long lines = 0;     // cycles that did not take exactly one line
    long long Bad() const { return untold + earlier + foreign + changed + lines; }
};

// The bus of four simulated sensors whose readings move from measurement to
// measurement, behind a paced line whose time the program's clock follows.
struct Bus : recordingtest::PacedLinePort {
    Bus() : PacedLinePort(kCom)
    {
        sim.AddSensorBus(kFirstSensor, kFirstSensor + kSensors - 1, [](devsim::SimDevice& d) {
            d.sensor.readingSeed = d.Id();
            d.sensor.settings[0] = 1;
        });
        settings.SensorIdFirst = kFirstSensor;
        settings.SensorIdLast = kFirstSensor + kSensors - 1;
        settings.Methode = 0x12; // the moisture index of ADC channel 1
        settings.MonitorTrigger = 2;
        settings.DelayIfNoReceive = 0;
        settings.Geometry.DimX = 30;
        settings.Geometry.DimY = kSensors;
        coefficients.SensorRange = true;
    }
    // Connects and checks the sensors as a recording's start does.
    bool Start()
    {
        if (!Connect(kBaud))
            return false;
        CAcquisition check(state, port, host, settings, coefficients);
        return check.CheckSensors() && !state.StopRequested && (state.MeasuringConfiguration & 0xFFF0) == 0x210;
    }
    // What each sensor measured at each measuring request it heard.
    std::vector<std::vector<std::optional<Bytes>>> Measured()
    {
        std::vector<std::vector<std::optional<Bytes>>> measured;
        for (int s = 0; s < kSensors; ++s)
            sim.Configure(static_cast<uint8_t>(kFirstSensor + s),
                          [&](devsim::SimDevice& d) { measured.push_back(d.broadcastResults); });
        return measured;
    }

    CRecordingState state;
    FakeHost host;
    AcquisitionSettings settings;
    CDblVec a {32, 1.0};
    CDblVec b {32, 1.0};
    CDblVec c {32, 0.0};
    AbcCoefficients coefficients {&a, &b, &c, false};
};

// The recordings that poll the bus: the single-file recording's cycle and
// the archive recording's.
enum class Kind { SingleFile, Archive };

const char* KindName(Kind kind)
{
    return kind == Kind::SingleFile ? "single files" : "archive";
}

class BusOfFourLine : public ::testing::TestWithParam<LineFault> {
protected:
    // One recording of kCycles cycles with line between the sensors and the
    // program, counted into tally.
    void Record(Kind kind, const std::shared_ptr<devsim::SpoiledLine>& line, const std::string& name, Tally& tally)
    {
        Bus bus;
        ASSERT_TRUE(bus.Start()) << name;
        CAcquisition single(bus.state, bus.port, bus.host, bus.settings, bus.coefficients);
        CPortDataSetDevice device(bus.port);
        std::unique_ptr<CDataSetAcquisition> archive;
        if (kind == Kind::Archive) {
            bus.state.SetRingGeometry(kCycles + 1, 0);
            bus.state.PrepareColumns(bus.state.RingLength, kSensors);
            archive = std::make_unique<CDataSetAcquisition>(bus.state, device, bus.host,
                                                            DataSetSettings {bus.settings}, bus.coefficients);
        }
        bus.sim.SetLine(line);
        ++tally.cases;
        std::vector<size_t> before(kSensors, 0);
        for (int cycle = 0; cycle < kCycles; ++cycle) {
            const int slot = bus.state.RingIndex;
            const int taken = bus.state.LinesTaken;
            const size_t memo = bus.host.Memo.size();
            if (archive)
                archive->AcquireDataSet();
            else
                single.AcquireCycle();
            const auto measured = bus.Measured();
            if (bus.state.LinesTaken - taken != 1) {
                ++tally.lines;
                Fail(name, "cycle " + std::to_string(cycle) + " took " + std::to_string(bus.state.LinesTaken - taken)
                               + " lines");
                continue;
            }
            const CDblVec& stored = *bus.state.RingColumns[static_cast<size_t>(slot)];
            size_t missing = 0;
            for (int s = 0; s < kSensors; ++s) {
                ++tally.values;
                const double v = stored.Get(static_cast<unsigned>(s));
                const auto& own = measured[static_cast<size_t>(s)];
                auto among = [&](size_t from, size_t to) {
                    for (size_t m = from; m < to && m < own.size(); ++m)
                        if (own[m] && Recorded(*own[m]) == v)
                            return true;
                    return false;
                };
                if (among(before[static_cast<size_t>(s)], own.size())) {
                    ++tally.measured;
                    continue;
                }
                std::string what;
                if (v == RecordingMissingValue) {
                    ++missing;
                    continue;
                }
                if (among(0, before[static_cast<size_t>(s)])) {
                    ++tally.earlier;
                    what = "an earlier cycle's value";
                } else {
                    bool other = false;
                    for (int o = 0; o < kSensors && !other; ++o)
                        for (const auto& m : measured[static_cast<size_t>(o)])
                            other = other || (o != s && m && Recorded(*m) == v);
                    ++(other ? tally.foreign : tally.changed);
                    what = other ? "another sensor's value" : "a value changed";
                }
                Fail(name, "cycle " + std::to_string(cycle) + ", sensor " + std::to_string(s) + ": " + what);
            }
            // Each failed sensor has its memo line.
            const size_t lines = bus.host.Memo.size() - memo;
            tally.told += static_cast<long long>(std::min(missing, lines));
            if (missing > lines) {
                tally.untold += static_cast<long long>(missing - lines);
                Fail(name, "cycle " + std::to_string(cycle) + ": a value missing without a memo line");
            }
            for (int s = 0; s < kSensors; ++s)
                before[static_cast<size_t>(s)] = measured[static_cast<size_t>(s)].size();
        }
        if (line) {
            EXPECT_EQ(line->TalkedOver(), 0u) << name;
        }
    }

    void Sweep(Kind kind)
    {
        const LineFault fault = GetParam();
        Tally clean;
        auto count = std::make_shared<devsim::SpoiledLine>();
        Record(kind, count, "clean", clean);
        EXPECT_EQ(clean.measured, clean.values) << "a clean line measures every value";
        // Faults that spoil an answer's bytes are put on the answers' bytes;
        // a request lost on the line at every request.
        Tally tally;
        for (size_t at : spoiled::Places(*count, fault)) {
            auto line = std::make_shared<devsim::SpoiledLine>(fault, at);
            Record(kind, line, spoiled::PlaceName(fault, at), tally);
            EXPECT_TRUE(line->Done()) << spoiled::PlaceName(fault, at);
        }
        std::cout << "[ counts   ] bus of four (" << KindName(kind) << "), " << spoiled::FaultName(fault) << ": "
                  << tally.cases << " cases, " << tally.values << " values: " << tally.measured
                  << " the cycle's own, " << tally.told << " missing and told; " << tally.untold
                  << " missing untold, " << tally.earlier << " an earlier cycle's, " << tally.foreign
                  << " another sensor's, " << tally.changed << " changed, " << tally.lines
                  << " cycles without one line" << std::endl;
        EXPECT_EQ(tally.Bad(), 0);
        EXPECT_EQ(tally.told, 0) << "a poll is asked again, a measurement made again";
    }

    void Fail(const std::string& name, const std::string& what)
    {
        if (++failures_ <= 12)
            ADD_FAILURE() << name << ": " << what;
    }
    int failures_ = 0;
};

TEST_P(BusOfFourLine, SingleFileCyclesStoreEachSensorsOwnMeasurement)
{
    Sweep(Kind::SingleFile);
}

TEST_P(BusOfFourLine, ArchiveCyclesStoreEachSensorsOwnMeasurement)
{
    Sweep(Kind::Archive);
}

INSTANTIATE_TEST_SUITE_P(Faults, BusOfFourLine, ::testing::ValuesIn(spoiled::kEveryLineFault),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
