// The probe measurement's device side over the simulated sensor: sweeps
// with a resonance dip that follows the probe, the head temperature that
// follows the heater's set point, and the readings of a fast probe.
#include "device/ComPortQEL2.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/NewCurve.h"
#include "devicesetup/ProbeEvaluation.h"
#include "devicesetup/SweepMath.h"
#include "platform/DialogScript.h"
#include "tests/devicesetup/ProbeSensorSupport.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// Each test talks to the simulated sensor through a real port object, which exercises the protocol
// as well as the arithmetic. The probe is changed in the simulator behind the port's back, and the
// next sweep or reading shows the effect.
class ProbeSimulatorTest : public ::testing::Test {
protected:
    // The helper's ASSERT macros only leave the helper itself, but googletest skips the test body
    // after a fatal failure during SetUp.
    void SetUp() override { ConnectProbeSensor(sim_, port_, 12); }
    void TearDown() override
    {
        // The port is closed before the mapping it was opened through disappears.
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
    }

    void SetProbe(double value, double noise = 0, uint32_t seed = 1) { SetSimulatedProbe(sim_, value, noise, seed); }

    // A sweep of the port as FI values (full scale 4000), in commands of at
    // most 26 points as a frame holds them.
    std::vector<double> SweepFi(int from, int to, int step, std::vector<double>* frequencies = nullptr)
    {
        std::vector<double> fi;
        // Both ends of a command are measured, so 26 points span 25 steps and the next command
        // starts 26 steps on. With step 10 that is 2200 to 2450, then 2460 to 2710, with no
        // frequency twice. std::min cuts the last command at the end of the range.
        for (int start = from; start <= to; start += 26 * step) {
            int error = 0, points = 0;
            std::vector<int> f, a, b;
            EXPECT_TRUE(port_.Sweep(error, start, std::min(to, start + 25 * step), step, points, f, a, b)) << error;
            for (int i = 0; i < points; ++i) {
                fi.push_back(SweepPointValue(a[static_cast<size_t>(i)], b[static_cast<size_t>(i)], 4000));
                if (frequencies)
                    frequencies->push_back(f[static_cast<size_t>(i)]);
            }
        }
        return fi;
    }

    // Members are destroyed in reverse order, so the port goes before the simulator it is
    // connected to.
    devsim::DeviceSimulator sim_;
    ScopedDialogScript dialogs_;
    CComPortQEL2 port_;
};

TEST_F(ProbeSimulatorTest, TheSweepMinimumFollowsTheProbe)
{
    // The dip moves down by 30 and deepens by 20 per unit of the probe. The values 0, 10 and 20
    // put it at 3400, 3100 and 2800, all on the grid of 10, which allows the exact comparison of
    // x.
    for (double value : {0.0, 10.0, 20.0}) {
        SetProbe(value);
        std::vector<double> f;
        const std::vector<double> fi = SweepFi(2200, 3800, 10, &f);
        const SeriesExtremum minimum = FindSeriesExtremum(f, fi, SeriesMinimumLevel);
        EXPECT_DOUBLE_EQ(minimum.x, 3400 - 30 * value) << value;
        // The levels at the dip are 1800, 1600 and 1400. The tolerance of 1 is for the whole
        // numbers in which the sensor answers.
        EXPECT_NEAR(fi[static_cast<size_t>(minimum.index)], 3000 - (1200 + 20 * value), 1) << value;
        EXPECT_NEAR(fi.front(), 3000, 1);
    }
    int error = 0, points = 0;
    std::vector<int> f, a, b;
    // A sweep beginning at 1900 is refused by the sensor, and its error number reaches the caller
    // through the port.
    EXPECT_FALSE(port_.Sweep(error, 1900, 2100, 10, points, f, a, b));
    EXPECT_EQ(error, 116);
}

// The walk of the README: probes 5 % apart make a curve with the method the
// page starts with (fixed frequency, chosen automatically); probes 10 %
// apart have dips that no longer overlap, so that no frequency qualifies,
// which is told, while both resonance methods make the curve.
TEST_F(ProbeSimulatorTest, TheReadmesProbesMakeACurveWithTheMethodThePageStartsWith)
{
    // Probes 5 apart shift the dip by 150 each, probes 10 apart by 300.
    struct Case {
        std::vector<double> probes;
        bool automatic;
    };
    for (const Case& c : {Case{{0, 5, 10, 15}, true}, Case{{0, 10, 20, 30}, false}}) {
        // Both cases begin with probe 0, so the second probe is what tells them apart in a failure
        // message.
        SCOPED_TRACE(c.probes[1]);
        NewCurveInput input;
        input.from = 0;
        input.to = 40;
        input.fiHigh = 4095;
        for (size_t i = 0; i < c.probes.size(); ++i) {
            SetProbe(c.probes[i]);
            std::vector<double> f;
            NewCurveSweep sweep;
            sweep.row = static_cast<int>(i);
            // Reference entries are whole thousandths, so probe 15 is entered as 15000.
            sweep.referenceEntry = static_cast<int>(c.probes[i] * 1000);
            sweep.fi = SweepFi(2200, 3800, 10, &f);
            // The grid is the same for every probe, so assigning it again in each round changes
            // nothing.
            input.frequencies.assign(f.begin(), f.end());
            input.sweeps.push_back(sweep);
        }
        const NewCurveResult automatic = BuildNewCurve(input, NewCurveAutomaticFrequency);
        EXPECT_EQ(automatic.built, c.automatic);
        EXPECT_EQ(automatic.fault, c.automatic ? NewCurveFault::None : NewCurveFault::NoRisingFrequency);
        // Both the dip's frequency and its level fall steadily with the probe: from 3400 and 1800
        // at 0 to 2500 and 1200 at 30. That is why either method can make a curve even from the
        // widely spaced probes.
        for (bool frequency : {false, true}) {
            input.resonanceFrequency = frequency;
            EXPECT_TRUE(BuildNewCurve(input, NewCurveSweepMinimum).built) << frequency;
        }
    }
}

TEST_F(ProbeSimulatorTest, NoiseIsSeeded)
{
    SetProbe(10, 5, 7);
    const std::vector<double> first = SweepFi(2200, 2300, 10);
    // Setting the probe again also resets the count of noise draws. Without that the second sweep
    // would go on in the random sequence and differ despite the equal seed.
    SetProbe(10, 5, 7);
    EXPECT_EQ(SweepFi(2200, 2300, 10), first);
    SetProbe(10, 5, 8);
    EXPECT_NE(SweepFi(2200, 2300, 10), first);
    // The range 2200 to 2300 lies far from the dip at 3100, so only the base level of 3000 and the
    // noise of 5 remain, with 1 more for rounding.
    for (double v : first)
        EXPECT_NEAR(v, 3000, 6);
}

TEST_F(ProbeSimulatorTest, HeadTemperatureFollowsTheHeaterOrFails)
{
    int error = 0, t = 0;
    ASSERT_TRUE(port_.ReadTemperature(error, t));
    EXPECT_EQ(t, 231); // no set point yet
    // The simulated heater follows setting 4, so the head takes on the new temperature at once, in
    // tenths of a degree.
    ASSERT_TRUE(port_.WriteSetting(error, 4, HeaterSetPointWord(45.0)));
    ASSERT_TRUE(port_.ReadTemperature(error, t));
    EXPECT_EQ(t, 450);
    EXPECT_TRUE(HeadTemperatureInRange(t, 45.0));
    // The limit of 10 tenths is inclusive: 440 and 460 still pass for a set point of 45.0, while
    // 439 and 461 do not.
    for (int offset : {-10, 10, -11, 11}) {
        sim_.Configure(16, [offset](devsim::SimDevice& d) { d.sensor.heaterOffset = static_cast<int16_t>(offset); });
        ASSERT_TRUE(port_.ReadTemperature(error, t));
        EXPECT_EQ(HeadTemperatureInRange(t, 45.0), std::abs(offset) <= 10) << offset;
    }
    sim_.Configure(16, [](devsim::SimDevice& d) { d.sensor.temperatureError = 100; });
    EXPECT_FALSE(port_.ReadTemperature(error, t));
    EXPECT_EQ(error, 100);
}

TEST_F(ProbeSimulatorTest, ProbeSweepsGoInBlocksOfTwentyFive)
{
    SetProbe(10, 3, 2);
    // 51 points are 50 steps, exactly two blocks of 25 steps.
    std::vector<int> grid;
    for (int f = 3000; f <= 3500; f += 10)
        grid.push_back(f);
    ASSERT_EQ(grid.size(), 51u);
    // Requests sent while connecting must not be counted among the sweeps.
    sim_.ClearRecord();
    std::vector<std::vector<double>> fi;
    // The callback returns nullopt for a failed sweep, which keeps a failure distinct from an
    // answer without points.
    const bool measured = MeasureProbeSweeps(
        fi, grid, 2, 4000, nullptr,
        [this](const ProbeSweepBlock& b) -> std::optional<std::vector<SweepAnswerPoint>> {
            int error = 0, points = 0;
            std::vector<int> f, a, c;
            if (!port_.Sweep(error, b.from, b.to, b.step, points, f, a, c))
                return std::nullopt;
            std::vector<SweepAnswerPoint> answer;
            for (int i = 0; i < points; ++i)
                answer.push_back({static_cast<double>(a[static_cast<size_t>(i)]),
                                  static_cast<double>(c[static_cast<size_t>(i)])});
            return answer;
        });
    ASSERT_TRUE(measured);
    std::vector<std::pair<int, int>> swept;
    // A sweep request carries its limits after the 'W' as two 16-bit numbers, high byte first:
    // 3000 arrives as 0x0B and 0xB8.
    for (const devsim::Frame& frame : sim_.Requests())
        if (!frame.payload.empty() && frame.payload[0] == 'W' && frame.payload.size() >= 5)
            swept.emplace_back(frame.payload[1] << 8 | frame.payload[2], frame.payload[3] << 8 | frame.payload[4]);
    // The blocks share their border, so 3250 is measured twice per sweep. The first sweep is
    // finished before the second one starts.
    const std::vector<std::pair<int, int>> expected = {{3000, 3250}, {3250, 3500}, {3000, 3250}, {3250, 3500}};
    EXPECT_EQ(swept, expected);
    const ProbeEvaluationResult r = EvaluateProbeSweeps(fi, ProbeResultMode::MinimumDifference, 4000);
    ASSERT_GE(r.varianceIndex, 0);
    std::vector<double> f(grid.begin(), grid.end());
    // The noise of 3 must not move the minimum of the resulting curve from 3400 - 30 * 10.
    EXPECT_DOUBLE_EQ(FindSeriesExtremum(f, r.curve, SeriesMinimumLevel).x, 3100);
}

TEST_F(ProbeSimulatorTest, FastProbeReadings)
{
    SetProbe(10);
    int error = 0;
    const int32_t fixed[3] = {3000, 0, 0};
    std::vector<int32_t> values;
    ASSERT_TRUE(port_.ReadMeasurement(error, 4, fixed, values));
    ASSERT_EQ(values.size(), 2u);
    // A fresh model has the same defaults that the sensor was set up with, so with the same probe
    // value it predicts the reading.
    devsim::ProbeResonance model;
    model.probeValue = 10;
    EXPECT_EQ(values[1], std::lround(model.Fi(3000)));
    EXPECT_EQ(values[0], values[1]);

    const int32_t band[3] = {2200, 3800, 1};
    ASSERT_TRUE(port_.ReadMeasurement(error, 9, band, values));
    ASSERT_EQ(values.size(), 3u);
    // The search over a band returns the minimum's level in values[1] and its frequency in
    // values[2]; the fixed frequency above gave two values only.
    EXPECT_EQ(values[2], 3100);
    EXPECT_EQ(values[1], 3000 - 1400);

    const int32_t outside[3] = {1000, 0, 0};
    EXPECT_FALSE(port_.ReadMeasurement(error, 4, outside, values));
    EXPECT_EQ(error, 116);

    // Five noisy readings reduce to their mean and spread.
    SetProbe(10, 4, 3);
    std::vector<FastReading> readings;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(port_.ReadMeasurement(error, 9, band, values));
        // The level and the frequency are carried together, as the reduction gives a result for
        // both.
        readings.push_back({static_cast<double>(values[1]), static_cast<double>(values[2])});
    }
    const FastProbeResult r = ReduceFastProbe(readings, FastProbeMethod::Minimum, false);
    EXPECT_NEAR(r.meanValue, 1600, 4);
    EXPECT_LE(r.spread, 16);
    EXPECT_DOUBLE_EQ(r.frequency, 3100);
}

} // namespace
