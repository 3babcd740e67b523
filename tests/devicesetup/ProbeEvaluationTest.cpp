// Measuring a probe by sweeps and evaluating its sweeps.
#include "devicesetup/ProbeEvaluation.h"

#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

namespace {

// Builds an ascending, evenly spaced frequency grid. With the defaults, GridOf(51) runs from 2200
// to 2700, which is 50 steps between 51 points. A count of 0 gives an empty grid.
std::vector<int> GridOf(int count, int first = 2200, int step = 10)
{
    std::vector<int> grid;
    for (int i = 0; i < count; ++i)
        grid.push_back(first + i * step);
    return grid;
}

TEST(ProbeEvaluation, CentreDropsTheExtremesFromThreeValuesOn)
{
    // The lowest and highest value are dropped, so the outlier 400 cannot pull the centre away
    // from 110.
    EXPECT_DOUBLE_EQ(SweepCentre({100, 110, 400}), 110);
    // Two values would leave nothing after dropping both extremes, so their plain mean is
    // expected.
    EXPECT_DOUBLE_EQ(SweepCentre({110, 100}), 105);
    EXPECT_DOUBLE_EQ(SweepCentre({7}), 7);
    // Dropping 1 and 10 leaves 2 and 3, hence 2.5.
    EXPECT_DOUBLE_EQ(SweepCentre({1, 2, 3, 10}), 2.5);
}

TEST(ProbeEvaluation, RepresentativeSweepAndVarianceIndex)
{
    // Sweep 1 lies on the centres; sweep 2 is far off.
    const std::vector<std::vector<double>> fi = {{100, 1000}, {110, 1010}, {400, 1300}};
    const ProbeEvaluationResult r = EvaluateProbeSweeps(fi, ProbeResultMode::MinimumDifference, 4000);
    // The representative is a zero-based index into the sweeps, and the centres here are 110 and
    // 1010.
    EXPECT_EQ(r.representative, 1);
    EXPECT_EQ(r.curve, fi[1]);
    EXPECT_DOUBLE_EQ(r.varianceIndex, 0);
    // Centre (110 + 130) / 2 = 120; sweeps 1 and 3 lie 10 off, the first wins.
    const ProbeEvaluationResult r0 =
        EvaluateProbeSweeps({{100}, {130}, {400}, {110}}, ProbeResultMode::MinimumDifference, 4000);
    EXPECT_EQ(r0.representative, 1);
    // The chosen sweep lies 10 off its centre: 10 squared is 100, taken relative to the full scale
    // squared (4000 * 4000 = 16e6) and divided by 4, with four sweeps given.
    EXPECT_DOUBLE_EQ(r0.varianceIndex, (100.0 / 16e6) / 4);

    // Equal distances: the lower sweep number.
    EXPECT_EQ(EvaluateProbeSweeps({{100}, {110}}, ProbeResultMode::MinimumDifference, 4000).representative, 0);
    // One sweep: variance 0.
    EXPECT_EQ(EvaluateProbeSweeps({{100, 120}}, ProbeResultMode::MinimumDifference, 4000).varianceIndex, 0);
    // A 16-bit full scale squared lies beyond 32 bits.
    EXPECT_GE(EvaluateProbeSweeps(fi, ProbeResultMode::MinimumDifference, 65530).varianceIndex, 0);

    const ProbeEvaluationResult avg = EvaluateProbeSweeps({{100, 1000}, {200, 1100}}, ProbeResultMode::Average, 4000);
    // Averaging reports 0, which keeps it apart from the -1 of an evaluation without a result.
    EXPECT_EQ(avg.varianceIndex, 0);
    EXPECT_EQ(avg.curve, (std::vector<double> {150, 1050}));
}

// The average of sweeps at every magnitude of either sign is their exact
// mean at each frequency.
TEST(ProbeEvaluation, TheAverageOverTheWholeRange)
{
    for (const std::vector<double>& values : EndReadingSets()) {
        std::vector<std::vector<double>> fi;
        // Each reading becomes a sweep of its own with two frequencies, the second mirrored, so
        // both signs are averaged in one call.
        for (const double v : values)
            fi.push_back({v, -v});
        const ProbeEvaluationResult avg = EvaluateProbeSweeps(fi, ProbeResultMode::Average, 4000);
        ASSERT_EQ(avg.curve.size(), 2u);
        EXPECT_TRUE(NearExact(avg.curve[0], ExactMean(values))) << ReadingsText(values);
        EXPECT_TRUE(NearExact(avg.curve[1], -ExactMean(values))) << ReadingsText(values);
    }
}

TEST(ProbeEvaluation, NothingValidGivesMinusOne)
{
    EXPECT_EQ(EvaluateProbeSweeps({}, ProbeResultMode::Average, 4000).varianceIndex, -1);
    // A single missing value voids the whole evaluation, even though the other frequency was
    // measured.
    EXPECT_EQ(EvaluateProbeSweeps({{100, MF_NO_VALUE}}, ProbeResultMode::MinimumDifference, 4000).varianceIndex, -1);
    // Sweeps of unequal length are refused too.
    EXPECT_EQ(EvaluateProbeSweeps({{100, 1}, {100}}, ProbeResultMode::MinimumDifference, 4000).varianceIndex, -1);
}

TEST(ProbeEvaluation, FullScale)
{
    EXPECT_EQ(ProbeFullScale(4095, 0, 0, 4095), 4000);
    // 4096 still belongs to the small full scale; 4097 in the last argument already selects 65530.
    EXPECT_EQ(ProbeFullScale(4096, 0, 0, 4095), 4000);
    EXPECT_EQ(ProbeFullScale(0, 0, 0, 4097), 65530);
    EXPECT_EQ(ProbeFullScale(0, 0, 0, 65535), 65530);
    // One large argument is enough, even when the last one stays within the small range.
    EXPECT_EQ(ProbeFullScale(65535, 0, 0, 4095), 65530);
}

TEST(ProbeEvaluation, SweepsInBlocksOfTwentyFiveSteps)
{
    const std::vector<int> grid = GridOf(51);
    const std::vector<ProbeSweepBlock> blocks = ProbeSweepBlocks(grid);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].firstIndex, 0);
    EXPECT_EQ(blocks[0].from, grid[0]);
    // Both ends of a block are inclusive, so neighbouring blocks share a point: 2450 at index 25
    // ends the first and starts the second.
    EXPECT_EQ(blocks[0].to, grid[25]);
    EXPECT_EQ(blocks[0].step, 10);
    EXPECT_EQ(blocks[1].firstIndex, 25);
    EXPECT_EQ(blocks[1].from, grid[25]);
    EXPECT_EQ(blocks[1].to, grid[50]);

    // A short last block runs to the grid's end by the step before it.
    const std::vector<ProbeSweepBlock> odd = ProbeSweepBlocks(GridOf(30));
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[1].from, 2450);
    // Indices 25 to 29 remain, only four steps, so the block ends at 2490.
    EXPECT_EQ(odd[1].to, 2490);
    EXPECT_EQ(odd[1].step, 10);
    // A single point has no step to sweep by, so no block results.
    EXPECT_TRUE(ProbeSweepBlocks(GridOf(1)).empty());
}

TEST(ProbeEvaluation, MeasuringStoresEveryBlockAndStopsOnCancelOrFailure)
{
    const std::vector<int> grid = GridOf(51);
    std::vector<ProbeSweepBlock> sent;
    // Stands in for the device: it records each block and answers one point per frequency, end
    // included.
    auto answer = [&sent](const ProbeSweepBlock& b) -> std::optional<std::vector<SweepAnswerPoint>> {
        sent.push_back(b);
        std::vector<SweepAnswerPoint> points;
        for (int f = b.from; f <= b.to; f += b.step)
            points.push_back({2000, static_cast<double>(f - 2000)});
        return points;
    };
    std::vector<std::vector<double>> fi;
    ASSERT_TRUE(MeasureProbeSweeps(fi, grid, 3, 4000, nullptr, answer));
    // Three sweeps of two blocks each.
    EXPECT_EQ(sent.size(), 6u);
    ASSERT_EQ(fi.size(), 3u);
    // The answers are scaled to the full scale: at 2200 the point {2000, 200} becomes 200 * 4000 /
    // 2000 = 400. Checking every index also covers the point shared by both blocks.
    for (size_t j = 0; j < grid.size(); ++j)
        EXPECT_DOUBLE_EQ(fi[2][j], (grid[j] - 2000) * 2.0);
    EXPECT_GE(EvaluateProbeSweeps(fi, ProbeResultMode::MinimumDifference, 4000).varianceIndex, 0);

    // Cancel before the first sweep: nothing is swept.
    sent.clear();
    std::vector<std::vector<double>> cancelled;
    // The callback returning false cancels; the other calls pass nullptr and run without one.
    EXPECT_FALSE(MeasureProbeSweeps(cancelled, grid, 3, 4000, [](int) { return false; }, answer));
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(EvaluateProbeSweeps(cancelled, ProbeResultMode::MinimumDifference, 4000).varianceIndex, -1);

    // A failed command ends the measurement; what came before stays.
    int calls = 0;
    std::vector<std::vector<double>> failed;
    // The second request fails, after the first block has been answered.
    EXPECT_FALSE(MeasureProbeSweeps(failed, grid, 2, 4000, nullptr,
                                    [&](const ProbeSweepBlock& b) -> std::optional<std::vector<SweepAnswerPoint>> {
                                        if (++calls == 2)
                                            return std::nullopt;
                                        return answer(b);
                                    }));
    EXPECT_NE(failed[0][0], MF_NO_VALUE);
    // Index 50 lies only in the second block, so it still holds the marker for an unmeasured
    // value.
    EXPECT_EQ(failed[0][50], MF_NO_VALUE);
}

TEST(ProbeEvaluation, TableAndEnvelope)
{
    const std::vector<std::vector<double>> fi = {{100.7, 200}, {90, 210.2}};
    // The heading drops the sign of -12345, and readings lose their decimals without rounding:
    // 100.7 becomes 100. Each sweep is a column, each frequency a row, and no line break follows
    // the last row.
    EXPECT_EQ(ProbeEvaluationTable(-12345, {2200, 2210}, fi),
              "12345\t Referenz[*1/1000]\r\nFrequenzIdx\tFI-Wobbel0\tFI-Wobbel1\r\n2200\t100\t90\r\n2210\t200\t210");
    std::vector<double> lo, hi;
    // The envelope takes the minimum and maximum across the sweeps at each frequency and, unlike
    // the table, keeps the decimals.
    SweepEnvelope(fi, lo, hi);
    EXPECT_EQ(lo, (std::vector<double> {90, 200}));
    EXPECT_EQ(hi, (std::vector<double> {100.7, 210.2}));
}

} // namespace
