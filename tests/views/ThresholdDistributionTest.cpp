/*
 * Checks functions that spread thresholds over a range, size scroll bars, clamp range ends and
 * preset an animation range, against fixed expected results. The distribution cases pass through
 * Rounded, which drops the lower sentinel and rounds to the pattern of the largest threshold, so
 * short decimals are compared instead of raw quotients. The scroll bar checks follow a range into
 * units, a step and bar positions, and back to units.
 */
#include "views/ThresholdDistribution.h"

#include "platform/Locale.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <vector>

namespace {

// t[1] .. t[last] rounded as the editor rounds them ("0.#" up to 1000).
std::vector<double> Rounded(int last, double low, double high, double dLow, double dHigh, int mode)
{
    // There are last + 1 elements: t[0] is a sentinel below every threshold, so the thresholds
    // start at t[1].
    const std::vector<double> t = DistributeThresholdValues(last, low, high, dLow, dHigh, mode);
    EXPECT_EQ(t[0], -DBL_MAX);
    // A largest threshold of 100 selects "0.#", which turns 6.666... into 6.7.
    const RangeScale scale = RangeScaleFor(t.back());
    std::vector<double> result;
    for (size_t k = 1; k < t.size(); ++k)
        result.push_back(RoundToPattern(scale.Format, t[k]));
    return result;
}

TEST(ThresholdDistribution, SpreadsOverTheRangeAndItsDetailRange)
{
    LocaleGuard dot(FormatSettings::English());
    // Dense modes let the gaps grow as 1:2:3:4:5, so the first is 100 / 15 = 6.7 and the second
    // ends at 20. With a detail range inside, the outer thresholds stay at 0 and 100 and the
    // others share it: four values over 40..60 lie 6.7 apart. A detail end that meets a range end
    // needs no threshold of its own, so five values cover 0..60 in steps of 15. A detail end of 99
    // already counts as meeting 100.
    const struct {
        const char* what;
        int last;
        double dLow, dHigh;
        int mode;
        std::vector<double> expected;
    } cases[] = {
        {"even over the whole range", 6, 0, 100, kDistributeEven, {0, 20, 40, 60, 80, 100}},
        {"no button down is even", 6, 0, 100, 0, {0, 20, 40, 60, 80, 100}},
        {"dense at small values", 6, 0, 100, kDistributeDenseSmall, {0, 6.7, 20, 40, 66.7, 100}},
        {"dense at large values", 6, 0, 100, kDistributeDenseLarge, {0, 33.3, 60, 80, 93.3, 100}},
        {"detail range inside, four", 4, 40, 60, kDistributeEven, {0, 40, 60, 100}},
        {"detail range inside, six", 6, 40, 60, kDistributeEven, {0, 40, 46.7, 53.3, 60, 100}},
        {"joined at the low end", 6, 0, 60, kDistributeEven, {0, 15, 30, 45, 60, 100}},
        {"dense small, not joined", 6, 40, 60, kDistributeDenseSmall, {0, 40, 43.3, 50, 60, 100}},
        {"dense large, not joined", 6, 40, 60, kDistributeDenseLarge, {0, 40, 50, 56.7, 60, 100}},
        {"four, joined high", 4, 50, 100, kDistributeEven, {0, 50, 75, 100}},
        {"four, joined low", 4, 0, 50, kDistributeEven, {0, 25, 50, 100}},
        {"four, both joined", 4, 0, 99, kDistributeEven, {0, 33, 66, 100}},
        {"three: the detail middle", 3, 20, 40, kDistributeEven, {0, 30, 100}},
        {"two: the ends", 2, 20, 40, kDistributeEven, {0, 100}},
        {"one: the middle", 1, 20, 40, kDistributeEven, {50}},
    };
    for (const auto& c : cases) {
        const std::vector<double> t = Rounded(c.last, 0, 100, c.dLow, c.dHigh, c.mode);
        // The loop below indexes expected by the size of t, so a difference in length must stop
        // the test first.
        ASSERT_EQ(t.size(), c.expected.size()) << c.what;
        for (size_t k = 0; k < t.size(); ++k)
            EXPECT_DOUBLE_EQ(t[k], c.expected[k]) << c.what << ", t[" << k + 1 << "]";
    }
    EXPECT_EQ(DistributeThresholdValues(0, 0, 100, 0, 100, kDistributeEven).size(), 1u);
}

TEST(ThresholdDistribution, ScaleScrollBarsAndClamps)
{
    const struct {
        double high;
        const char* format;
        int scale;
    } scales[] = {{25, "0.0#", 100}, {99.99, "0.0#", 100}, {100, "0.#", 10}, {999, "0.#", 10}, {1000, "0", 1}};
    for (const auto& s : scales) {
        EXPECT_EQ(RangeScaleFor(s.high).Format, s.format) << s.high;
        EXPECT_EQ(RangeScaleFor(s.high).Scale, s.scale) << s.high;
    }
    // At 100 units per 1.0 the range is 2500 units and its middle 1250. The smallest size is a
    // tenth, 250, and the centre keeps half of that, 125, from both ends.
    const DetailScrollBars bars = DetailScrollBarsFor(0, 25, 100);
    EXPECT_EQ(bars.CentrePosition, 1250);
    EXPECT_EQ(bars.CentreMin, 125);
    EXPECT_EQ(bars.CentreMax, 2375);
    EXPECT_EQ(bars.SizePosition, 2500);
    EXPECT_EQ(bars.SizeMin, 250);
    EXPECT_EQ(bars.SizeMax, 2500);
    // A field's values far beyond a scroll bar do not overflow it: the bar
    // takes coarser steps, and its ends still stand for the whole range.
    const DetailUnits hugeUnits = DetailUnitsFor(-1e300, 1e300, 1);
    EXPECT_EQ(hugeUnits.SizeMax, 2e300);
    const double step = DetailBarStep(hugeUnits);
    const DetailScrollBars huge = DetailScrollBarsFor(hugeUnits, step);
    EXPECT_LE(huge.SizeMax, INT_MAX);
    // The last bar position must give the exact range end, not a rounded multiple of the step.
    EXPECT_EQ(BarToUnits(huge.SizeMax, huge.SizeMin, huge.SizeMax, hugeUnits.SizeMin, hugeUnits.SizeMax, step), 2e300);
    EXPECT_EQ(DetailBarStep(DetailUnitsFor(0, 25, 100)), 1.0);
    EXPECT_EQ(TruncToScrollUnits(-2.7), -2);
    // NaN has no defined conversion to int in C++, so zero is the agreed result.
    EXPECT_EQ(TruncToScrollUnits(0.0 / 0.0), 0);

    // A low end above the high end becomes 0. For 70000 .. 60000 the high end is cut to 50000 and
    // the low end, still above it, drops to 0.
    const struct {
        double low, high, clampedLow, clampedHigh;
    } ends[] = {{30, 20, 0, 20}, {10, 60000, 10, 50000}, {-5, 20, 0, 20}, {70000, 60000, 0, 50000}, {5, 8, 5, 8}};
    for (const auto& e : ends) {
        double low = e.low, high = e.high;
        ClampRangeEnds(low, high);
        EXPECT_EQ(low, e.clampedLow) << e.low << " .. " << e.high;
        EXPECT_EQ(high, e.clampedHigh) << e.low << " .. " << e.high;
    }
}

TEST(ThresholdDistribution, AnimationPresetsByTheFieldsLargestValue)
{
    // "x" and "y" show that a call returning false leaves both strings as they were.
    const struct {
        double max;
        bool preset;
        const char *from, *to;
    } cases[] = {{80, true, "0", "25"}, {100, true, "0", "25"}, {500, false, "x", "y"},
                 {1000, false, "x", "y"}, {2000, true, "1000", "3000"}};
    for (const auto& c : cases) {
        std::string from = "x", to = "y";
        EXPECT_EQ(AnimationPresetRange(c.max, from, to), c.preset) << c.max;
        EXPECT_EQ(from, c.from) << c.max;
        EXPECT_EQ(to, c.to) << c.max;
    }
}

} // namespace
