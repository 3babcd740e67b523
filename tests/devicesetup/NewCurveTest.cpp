// Building a new calibration curve from the probes' representative sweeps.
#include "devicesetup/NewCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Probes of the given references (value units) with one FI per frequency.
NewCurveInput ProbesAt(const std::vector<double>& references, const std::vector<std::vector<double>>& fi,
                       double from, double to, unsigned fiHigh = 65535)
{
    NewCurveInput input;
    for (size_t k = 0; k < fi[0].size(); ++k)
        input.frequencies.push_back(2200 + 10 * static_cast<int>(k));
    for (size_t j = 0; j < references.size(); ++j)
        input.sweeps.push_back({static_cast<int>(j), static_cast<int>(std::lround(references[j] * 1000)), fi[j]});
    input.from = from;
    input.to = to;
    input.fiHigh = fiHigh;
    return input;
}

// The point of a Bezier curve by repeated linear interpolation.
NewCurvePoint DeCasteljau(std::vector<NewCurvePoint> p, double t)
{
    for (size_t n = p.size(); n > 1; --n)
        for (size_t i = 0; i + 1 < n; ++i)
            p[i] = {p[i].x + t * (p[i + 1].x - p[i].x), p[i].y + t * (p[i + 1].y - p[i].y)};
    return p[0];
}

// The curve's points strictly between two X values.
std::vector<NewCurvePoint> Between(const std::vector<NewCurvePoint>& curve, double x0, double x1)
{
    std::vector<NewCurvePoint> out;
    for (const NewCurvePoint& p : curve)
        if (p.x > x0 && p.x < x1)
            out.push_back(p);
    return out;
}

TEST(NewCurve, SlopeFiguresOfTheAutomaticChoice)
{
    const NewCurveInput input = ProbesAt({10, 20, 30}, {{1000}, {1500}, {2100}}, 10, 30);
    const SlopeFigures fig = FrequencySlopeFigures(UsableSweeps(input), 0);
    EXPECT_DOUBLE_EQ(fig.a, 110.0 / 3);
    EXPECT_DOUBLE_EQ(fig.b, 36);
    // A slope against the first one's direction gives nothing.
    const NewCurveInput broken = ProbesAt({10, 20, 30}, {{1000}, {1500}, {1400}}, 10, 30);
    EXPECT_EQ(FrequencySlopeFigures(UsableSweeps(broken), 0).a, 0);
}

TEST(NewCurve, FixedIndexIsRoundedHalfUpAndChecked)
{
    const std::vector<std::vector<double>> fi = {{1, 2, 3, 1000, 5}, {2, 3, 4, 2000, 6}};
    const NewCurveInput input = ProbesAt({10, 20}, fi, 10, 20);
    EXPECT_EQ(BuildNewCurve(input, 2.5).frequencyIndex, 3);
    EXPECT_EQ(BuildNewCurve(input, 2.49).frequencyIndex, 2);
    const NewCurveResult beyond = BuildNewCurve(input, 4.5);
    EXPECT_FALSE(beyond.built);
    EXPECT_FALSE(beyond.pointsSet);
    const NewCurveResult r = BuildNewCurve(input, 3);
    ASSERT_EQ(r.probePoints.size(), 2u);
    EXPECT_DOUBLE_EQ(r.probePoints[1].x, 20);
    EXPECT_DOUBLE_EQ(r.probePoints[1].y, 2000);
    EXPECT_DOUBLE_EQ(r.sweepPoints[0].x, 2230);
}

TEST(NewCurve, TwoProbesAreNeverRedAndExtendStraight)
{
    // Equal FI too: the curve through them is flat.
    for (const std::vector<std::vector<double>>& fi :
         {std::vector<std::vector<double>> {{2000}, {3000}}, std::vector<std::vector<double>> {{3000}, {2000}},
          std::vector<std::vector<double>> {{2000}, {2000}}}) {
        const NewCurveResult r = BuildNewCurve(ProbesAt({10, 20}, fi, 0, 30), 0);
        EXPECT_FALSE(r.red) << fi[0][0] << " " << fi[1][0];
        ASSERT_TRUE(r.built);
        // The extension keeps the one slope (f = 1), no smoothing.
        ASSERT_EQ(r.curve.size(), 4u);
        const double slope = (fi[1][0] - fi[0][0]) / 10;
        EXPECT_DOUBLE_EQ(r.curve[0].y, fi[0][0] - 10 * slope);
        EXPECT_DOUBLE_EQ(r.curve[3].y, fi[1][0] + 10 * slope);
    }
}

TEST(NewCurve, ProbesCoveringTheRangeAreNotExtendedAndCollinearOnesNotSmoothed)
{
    const NewCurveResult r =
        BuildNewCurve(ProbesAt({10, 20, 30, 40}, {{1000}, {1500}, {2000}, {2500}}, 10, 40), 0);
    ASSERT_TRUE(r.built);
    ASSERT_EQ(r.curve.size(), 4u);
    EXPECT_DOUBLE_EQ(r.curve.front().x, 10);
    EXPECT_DOUBLE_EQ(r.curve.back().x, 40);
    EXPECT_EQ(r.quality, "50");
    EXPECT_EQ(r.riseOverall, "1500 / 30 = 50");
}

TEST(NewCurve, AnEndPulledIntoTheRangeArrivesFlat)
{
    // Extended to To = 40 the curve would end at 5000 above the 12-bit range.
    const NewCurveResult r = BuildNewCurve(ProbesAt({10, 20}, {{2000}, {3000}}, 0, 40, 4095), 0);
    ASSERT_TRUE(r.built);
    EXPECT_DOUBLE_EQ(r.curve.back().y, 4094);
    const std::vector<NewCurvePoint> smooth = Between(r.curve, 20, 40);
    ASSERT_EQ(smooth.size(), 3u);
    const std::vector<NewCurvePoint> controls = {{20, 3000}, {20, 4094}, {40, 4094}};
    for (size_t k = 0; k < 3; ++k) {
        const NewCurvePoint expected = DeCasteljau(controls, 0.25 * static_cast<double>(k + 1));
        EXPECT_NEAR(smooth[k].x, expected.x, 1e-9);
        EXPECT_NEAR(smooth[k].y, expected.y, 1e-9);
    }
    // The last piece is flatter than the one before it.
    const double before = (smooth[2].y - smooth[1].y) / (smooth[2].x - smooth[1].x);
    const double last = (4094 - smooth[2].y) / (40 - smooth[2].x);
    EXPECT_LT(last, before);
    EXPECT_EQ(r.riseOverall, "4000 / 40 = 100");

    // A falling curve extended below 0 ends at 1.
    const NewCurveResult falling = BuildNewCurve(ProbesAt({10, 20}, {{1000}, {500}}, 0, 40, 4095), 0);
    ASSERT_TRUE(falling.built);
    EXPECT_DOUBLE_EQ(falling.curve.back().y, 1);
}

TEST(NewCurve, InnerSegmentsAreSmoothedAsBezierCurves)
{
    // Slopes 100, 200, 100: the middle segment is steeper than both tangents.
    NewCurveResult r = BuildNewCurve(ProbesAt({10, 20, 30, 40}, {{1000}, {2000}, {4000}, {5000}}, 10, 40), 0);
    ASSERT_TRUE(r.built);
    std::vector<NewCurvePoint> smooth = Between(r.curve, 20, 30);
    ASSERT_EQ(smooth.size(), 4u);
    const double m0 = 150, m1 = 150, dy = 2000;
    std::vector<NewCurvePoint> controls = {
        {20, 2000}, {20 + dy / (3 * m0), 2000 + dy / 3}, {30 - dy / (3 * m1), 4000 - dy / 3}, {30, 4000}};
    for (size_t k = 0; k < 4; ++k) {
        const NewCurvePoint expected = DeCasteljau(controls, 0.2 * static_cast<double>(k + 1));
        EXPECT_NEAR(smooth[k].x, expected.x, 1e-9);
        EXPECT_NEAR(smooth[k].y, expected.y, 1e-9);
    }
    EXPECT_TRUE(Between(r.curve, 10, 20).empty());

    // Slopes 100, 200, 300: one control point where the end tangents cross.
    r = BuildNewCurve(ProbesAt({10, 20, 30, 40}, {{1000}, {2000}, {4000}, {7000}}, 10, 40), 0);
    ASSERT_TRUE(r.built);
    smooth = Between(r.curve, 20, 30);
    ASSERT_EQ(smooth.size(), 3u);
    const double t0 = 150, t1 = 250;
    const double x = (2000 - 4000 + 30 * t1 - 20 * t0) / (t1 - t0);
    controls = {{20, 2000}, {x, (x - 20) * t0 + 2000}, {30, 4000}};
    for (size_t k = 0; k < 3; ++k) {
        const NewCurvePoint expected = DeCasteljau(controls, 0.25 * static_cast<double>(k + 1));
        EXPECT_NEAR(smooth[k].x, expected.x, 1e-9);
        EXPECT_NEAR(smooth[k].y, expected.y, 1e-9);
    }
}

TEST(NewCurve, RedPointsAndMethods)
{
    // Not monotonic at the fixed frequency.
    NewCurveResult r = BuildNewCurve(ProbesAt({10, 20, 30}, {{1000}, {2000}, {1500}}, 10, 30), 0);
    EXPECT_TRUE(r.red);
    EXPECT_FALSE(r.built);
    EXPECT_EQ(r.quality, "???");
    EXPECT_EQ(r.riseOverall, "???");
    // Equal neighbouring FI would give a flat piece: red too.
    r = BuildNewCurve(ProbesAt({10, 20, 30}, {{1000}, {1000}, {1500}}, 10, 30), 0);
    EXPECT_TRUE(r.red);
    // At one frequency only a difference on the other side of 0 than the
    // first breaks the direction: a difference of 0 goes with falling.
    EXPECT_TRUE(BuildNewCurve(ProbesAt({10, 20, 30}, {{1000}, {1500}, {1500}}, 10, 30), 0).red);
    r = BuildNewCurve(ProbesAt({10, 20, 30}, {{2000}, {1500}, {1500}}, 10, 30), 0);
    EXPECT_FALSE(r.red);
    EXPECT_TRUE(r.built);

    // Minimum method: the minima's FI, or their frequencies; equal ones are red.
    const std::vector<std::vector<double>> dips = {{900, 500, 800}, {900, 800, 600}};
    NewCurveInput input = ProbesAt({10, 20}, dips, 10, 20);
    r = BuildNewCurve(input, NewCurveSweepMinimum);
    ASSERT_TRUE(r.built);
    EXPECT_EQ(r.frequencyIndex, -1);
    EXPECT_DOUBLE_EQ(r.probePoints[0].y, 500);
    EXPECT_DOUBLE_EQ(r.probePoints[1].y, 600);
    EXPECT_DOUBLE_EQ(r.sweepPoints[1].x, 2220);
    input.resonanceFrequency = true;
    r = BuildNewCurve(input, NewCurveSweepMinimum);
    EXPECT_DOUBLE_EQ(r.probePoints[0].y, 2210);
    EXPECT_DOUBLE_EQ(r.probePoints[1].y, 2220);
    input = ProbesAt({10, 20}, {{900, 500, 800}, {900, 500, 800}}, 10, 20);
    input.resonanceFrequency = true;
    EXPECT_TRUE(BuildNewCurve(input, NewCurveSweepMinimum).red);

    // Automatic choice: the frequency where the FI rises most evenly.
    r = BuildNewCurve(ProbesAt({10, 20, 30}, {{1000, 1000, 1000}, {900, 1500, 1400}, {800, 2000, 1900}}, 10, 30),
                      NewCurveAutomaticFrequency);
    EXPECT_EQ(r.frequencyIndex, 1);
    EXPECT_TRUE(r.built);
    // Falling everywhere: nothing qualifies, the axis runs 0 to 1.
    r = BuildNewCurve(ProbesAt({10, 20}, {{1000, 900}, {800, 700}}, 10, 20), NewCurveAutomaticFrequency);
    EXPECT_FALSE(r.built);
    EXPECT_EQ(r.frequencyIndex, -1);
    EXPECT_EQ(r.axisMinimum, 0);
    EXPECT_EQ(r.axisMaximum, 1);
    // A single frequency is chosen when it qualifies.
    r = BuildNewCurve(ProbesAt({10, 20}, {{1000}, {2000}}, 10, 20), NewCurveAutomaticFrequency);
    EXPECT_EQ(r.frequencyIndex, 0);
    EXPECT_TRUE(r.built);
}

TEST(NewCurve, UnusedAndRepeatedReferencesAreLeftOut)
{
    NewCurveInput input = ProbesAt({10, 20, 30}, {{1000}, {2000}, {3000}}, 10, 30);
    input.sweeps[1].referenceEntry = -20000;
    EXPECT_EQ(BuildNewCurve(input, 0).probePoints.size(), 2u);
    input.sweeps[1].referenceEntry = 10000; // the same reference as row 0: row 0 stands for it
    const NewCurveResult r = BuildNewCurve(input, 0);
    ASSERT_EQ(r.probePoints.size(), 2u);
    EXPECT_EQ(r.sweepRows[0], 0);
}

TEST(NewCurve, NeverNaN)
{
    std::mt19937 random(51);
    std::uniform_int_distribution<int> probes(2, 5), frequencies(1, 4), pick(0, 4);
    const double values[] = {0, 1, 1000, 1000, 5000};
    const double methods[] = {NewCurveSweepMinimum, NewCurveAutomaticFrequency, 0, 1.6, 3};
    for (int round = 0; round < 3000; ++round) {
        const int n = probes(random), m = frequencies(random);
        std::vector<double> references;
        std::vector<std::vector<double>> fi(static_cast<size_t>(n));
        for (int j = 0; j < n; ++j) {
            references.push_back(10.0 * pick(random));
            for (int k = 0; k < m; ++k)
                fi[static_cast<size_t>(j)].push_back(values[pick(random)]);
        }
        const double from = 10.0 * pick(random) - 5, to = from + 10.0 * pick(random);
        NewCurveInput input = ProbesAt(references, fi, from, to, pick(random) < 2 ? 4095 : 1000);
        input.resonanceFrequency = pick(random) < 2;
        const NewCurveResult r = BuildNewCurve(input, methods[pick(random)]);
        for (const auto* series : {&r.curve, &r.probePoints, &r.sweepPoints})
            for (const NewCurvePoint& p : *series)
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << "round " << round;
        ASSERT_EQ(r.quality.find("nan"), std::string::npos);
    }
}

} // namespace
