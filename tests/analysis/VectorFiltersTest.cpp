/*
 * Checks the floating average, floating median and PBA filters as plain functions, without the
 * page. A test passes time stamps and values to a filter, then compares the returned start-up
 * points, filtered points and statistics with hand-worked numbers or a simple recomputation. Label
 * tests pass such a result on to VectorFilterLabel, so they cover the text as well as the figures
 * behind it. The tests share no state beyond the small helpers for time stamps and point values.
 */
#include "analysis/VectorFilters.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/FloatValues.h"
#include "platform/Numbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Keeps only the Y values, in order, so that a result can be compared with a plain list; X and
// WindowCount need their own checks.
std::vector<double> PointValues(const std::vector<VectorFilterPoint>& points)
{
    std::vector<double> values;
    for (const VectorFilterPoint& p : points)
        values.push_back(p.Y);
    return values;
}

// The stamps rise by one from 45000, so a point's X tells which value it belongs to: 45002 is
// index 2. Whole numbers of this size are exact in a double and can be compared with ==.
std::vector<double> TimeStamps(size_t count)
{
    std::vector<double> x(count);
    std::iota(x.begin(), x.end(), 45000.0);
    return x;
}

TEST(VectorFilters, FloatingAverageStartUpAndFiltered)
{
    const std::vector<double> y = {1, 2, 3, 4, 5};
    const VectorFilterResult r = FloatingAverage(TimeStamps(5), y, 3);
    ASSERT_TRUE(r.Valid);
    // The average's start-up runs up to and including the first full window: 1, (1+2)/2,
    // (1+2+3)/3. That last mean, 2, appears again as the first filtered value.
    EXPECT_EQ(PointValues(r.StartUp), (std::vector<double>{1, 1.5, 2}));
    EXPECT_EQ(PointValues(r.Filtered), (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(r.StartUp[1].WindowCount, 2);
    // A filtered point carries the stamp of the newest value in its window, here the third one,
    // not that of the window's middle.
    EXPECT_EQ(r.Filtered[0].X, 45002.0);
    EXPECT_EQ(r.Smallest, 2);
    EXPECT_EQ(r.Largest, 4);
    EXPECT_EQ(r.Sum.Mean(), 3);
    EXPECT_EQ(r.Sum.Count(), 3u);
}

TEST(VectorFilters, FloatingMedianStartUpAndFiltered)
{
    const std::vector<double> y = {5, 1, 4, 2, 8};
    const VectorFilterResult r = FloatingMedian(TimeStamps(5), y, 4);
    // The median's start-up stops one short of the period, unlike the average's. The windows {5},
    // {5,1} and {5,1,4} give 5, 3 and 4; the full windows sort to 1,2,4,5 and 1,2,4,8, and both
    // have (2+4)/2 = 3 in the middle.
    EXPECT_EQ(PointValues(r.StartUp), (std::vector<double>{5, 3, 4}));
    EXPECT_EQ(PointValues(r.Filtered), (std::vector<double>{3, 3}));
    // The statistics start after the first full window.
    EXPECT_EQ(r.Sum.Count(), 1u);
    EXPECT_EQ(r.Sum.Mean(), 3);
}

TEST(VectorFilters, AverageAndMedianEqualANaiveWindowOnRandomSeries)
{
    // The fixed seed repeats the same series on each run with the same standard library, so a
    // failing period and position can be looked at again.
    std::mt19937 random(41);
    std::uniform_real_distribution<double> value(-1000, 1000);
    // Draws 0 to 2 of 0 to 9 copy the previous value, about three in ten. The first position has
    // no predecessor, hence the p > 0 test.
    std::uniform_int_distribution<int> repeated(0, 9);
    for (int period : {1, 2, 3, 7, 50}) {
        std::vector<double> y(400);
        for (size_t p = 0; p < y.size(); ++p)
            // Repeated values test the replacing of equal entries.
            y[p] = repeated(random) < 3 && p > 0 ? y[p - 1] : std::round(value(random));
        const VectorFilterResult average = FloatingAverage(TimeStamps(y.size()), y, period);
        const VectorFilterResult median = FloatingMedian(TimeStamps(y.size()), y, period);
        ASSERT_EQ(median.StartUp.size() + median.Filtered.size(), y.size());
        ASSERT_EQ(average.Filtered.size(), y.size() - static_cast<size_t>(period) + 1);
        for (size_t p = 0; p < y.size(); ++p) {
            // Start of the window ending at p, cut off at the series' beginning: with period 3, p
            // = 4 starts at 2 and p = 1 at 0. The comparison comes before the subtraction because
            // size_t would wrap below zero.
            const size_t first = p + 1 >= static_cast<size_t>(period) ? p + 1 - static_cast<size_t>(period) : 0;
            std::vector<double> window(y.begin() + static_cast<std::ptrdiff_t>(first),
                                       y.begin() + static_cast<std::ptrdiff_t>(p) + 1);
            const double mean = std::accumulate(window.begin(), window.end(), 0.0) / window.size();
            std::sort(window.begin(), window.end());
            const size_t n = window.size();
            const double middle = n % 2 ? window[n / 2] : (window[n / 2 - 1] + window[n / 2]) / 2;
            // A full window is looked up in Filtered, whose index 0 belongs to p = period - 1;
            // shorter ones are in StartUp at p itself. With period 1 the first window is already
            // full, so the median's StartUp is not indexed.
            const bool full = n == static_cast<size_t>(period);
            const VectorFilterPoint& m =
                full ? median.Filtered[p + 1 - static_cast<size_t>(period)] : median.StartUp[p];
            // The rounded inputs are whole numbers, so a median is whole or a half and must match
            // exactly. Means over 3 or 7 values are not exact in binary and get a tolerance.
            EXPECT_EQ(m.Y, middle) << "O " << period << " p " << p;
            const VectorFilterPoint& a = full ? average.Filtered[p + 1 - static_cast<size_t>(period)] : average.StartUp[p];
            EXPECT_NEAR(a.Y, mean, 1e-9) << "O " << period << " p " << p;
        }
    }
}

TEST(VectorFilters, PbaAlternatesBetweenTheExtremes)
{
    // "8:2": the mean of entries 2 and 3 of the sorted window.
    std::vector<double> y = {1, 2, 3, 4, 5, 6, 7, 8, 100, 50, 0};
    const VectorFilterResult r = PbaFilter(TimeStamps(y.size()), y, 0, PbaAlternate);
    ASSERT_TRUE(r.Valid);
    EXPECT_EQ(r.Period, 8);
    EXPECT_EQ(r.Averaged, 2);
    // Before the window is full, the plain mean of the values so far is given: seven points for a
    // window of eight, ending with (1+...+7)/7 = 4.
    EXPECT_EQ(PointValues(r.StartUp), (std::vector<double>{1, 1.5, 2, 2.5, 3, 3.5, 4}));
    // 100 replaces the largest (8), 50 the smallest (1), 0 the largest (100).
    EXPECT_EQ(PointValues(r.Filtered), (std::vector<double>{3.5, 3.5, 4.5, 3.5}));
}

TEST(VectorFilters, PbaCentralWindows)
{
    const struct {
        int choice, length, averaged;
        double mean;
    } cases[] = {{0, 8, 2, 2.5}, {2, 8, 6, 2.5}, {6, 10, 8, 3.5}, {22, 30, 8, 13.5}, {19, 30, 2, 13.5}};
    // The values fall from length - 1 to 0, so after sorting an entry equals its zero-based
    // position and the mean reveals which positions were averaged. For 8:2, 2.5 means positions 2
    // and 3; for 30:8, 13.5 means 10 to 17. As many values as the window is long give exactly one
    // filtered point.
    for (const auto& c : cases) {
        std::vector<double> y(static_cast<size_t>(c.length));
        for (int k = 0; k < c.length; ++k)
            y[static_cast<size_t>(k)] = c.length - 1 - k;
        const VectorFilterResult r = PbaFilter(TimeStamps(y.size()), y, c.choice, PbaAlternate);
        EXPECT_EQ(r.Period, c.length);
        EXPECT_EQ(r.Averaged, c.averaged);
        ASSERT_EQ(r.Filtered.size(), 1u) << c.choice;
        EXPECT_EQ(r.Filtered[0].Y, c.mean) << c.choice;
    }
    int length = 0, averaged = 0;
    // The last valid choice is 22; an index outside the list is refused rather than clamped.
    EXPECT_FALSE(PbaWindowOf(23, length, averaged));
    EXPECT_FALSE(PbaFilter(TimeStamps(3), {1, 2, 3}, -1, 0).Valid);
}

TEST(VectorFilters, PbaGradientModes)
{
    // Eight values fill the 8:2 window and the ninth makes the one replacement under test. Its
    // jump of 20 after steps of 10 is what makes the second gradient mode also insert the
    // midpoint, 90 or 0. For the rising series that leaves 30 to 100, whose entries 2 and 3 are 50
    // and 60, hence 55.
    const std::vector<double> rising = {10, 20, 30, 40, 50, 60, 70, 80, 100};
    const std::vector<double> falling = {80, 70, 60, 50, 40, 30, 20, 10, -10};
    const struct {
        const std::vector<double>* y;
        int mode;
        double filtered;
    } cases[] = {
        {&rising, PbaAlternate, 35},  // 100 replaces the largest
        {&rising, PbaGradient1, 45},  // 100 replaces the smallest
        {&rising, PbaGradient2, 55},  // and, the rise growing, 90 the second smallest
        {&falling, PbaGradient1, 25}, // -10 replaces the largest
        {&falling, PbaGradient2, 15}, // and 0 the second largest
    };
    for (const auto& c : cases) {
        const VectorFilterResult r = PbaFilter(TimeStamps(c.y->size()), *c.y, 0, c.mode);
        ASSERT_EQ(r.Filtered.size(), 2u);
        EXPECT_EQ(r.Filtered[1].Y, c.filtered) << c.mode << " " << c.y->front();
    }
}

// Series at the ends of the range, from the smallest real to the largest:
// a constant series (every window of zero width) filters to itself, a
// window that held a value far larger than the rest averages the rest once
// it has left, and the label's figures are finite and read back.
TEST(VectorFilters, SeriesAtTheEndsOfTheRangeStayFiniteAndExact)
{
    EnglishTexts texts;
    const std::vector<double> x = TimeStamps(30);
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            SCOPED_TRACE(v);
            HangGuard guard("vector filters of " + std::to_string(v));
            const std::vector<double> constant(30, v);
            const VectorFilterResult results[] = {FloatingAverage(x, constant, 4), FloatingMedian(x, constant, 4),
                                                  PbaFilter(x, constant, 6, PbaGradient2)};
            for (const VectorFilterResult& r : results) {
                ASSERT_FALSE(r.Filtered.empty());
                for (const VectorFilterPoint& point : r.Filtered)
                    EXPECT_DOUBLE_EQ(point.Y, v);
                EXPECT_DOUBLE_EQ(r.Sum.Mean(), v);
            }
            const std::string label = VectorFilterLabel(VectorFloatingAverage, "floating average", results[0], 30,
                                                        "ch1", "");
            // Cuts out the mean between the first "(" and ")...". This works because neither the
            // method name nor the channel name contains a bracket and no mode text is passed.
            const std::string meanText = label.substr(label.find("(") + 1, label.find(")...") - label.find("(") - 1);
            double mean = 0;
            EXPECT_TRUE(TryStrToFloat(meanText, mean)) << label;
            // The tolerance is relative to v, as a fixed one would be meaningless across these
            // magnitudes.
            EXPECT_NEAR(mean, v, std::fabs(v) * 1e-14) << label;

            // The large value leaves the window of two: the mean of the rest.
            const VectorFilterResult after = FloatingAverage(x, {v, 1, 1, 1, 1}, 2);
            ASSERT_EQ(after.Filtered.size(), 4u);
            // Near the largest real, adding 1 to v changes nothing, so a plain running sum that
            // later subtracted v would have lost the ones. The windows after the first must still
            // average to exactly 1.
            EXPECT_DOUBLE_EQ(after.Filtered[0].Y, v / 2 + 0.5);
            for (size_t k = 1; k < 4; ++k)
                EXPECT_DOUBLE_EQ(after.Filtered[k].Y, 1) << k;
            // A rising and a falling series of both ends: the gradient's
            // midpoints stay between their neighbours.
            for (const double sign : {1.0, -1.0}) {
                // With sign 1 the values run from -m/15 to -m, jump to m/15 and climb to m. The
                // fraction is at most 1, so no element overflows, while the difference across the
                // jump can exceed the range when m is near its top.
                std::vector<double> ramp;
                for (int k = 0; k < 30; ++k)
                    ramp.push_back(sign * (k < 15 ? -m : m) * ((k % 15 + 1) / 15.0));
                for (const VectorFilterPoint& point : PbaFilter(x, ramp, 6, PbaGradient2).Filtered)
                    EXPECT_TRUE(std::isfinite(point.Y) && std::fabs(point.Y) <= m) << point.Y;
            }
        }
    }
}

TEST(VectorFilters, Labels)
{
    EnglishTexts texts;
    const std::vector<double> y = {1, 2, 3, 4, 5};
    const VectorFilterResult average = FloatingAverage(TimeStamps(5), y, 3);
    // The mean of the three filtered values 2, 3, 4.
    EXPECT_EQ(VectorFilterLabel(VectorFloatingAverage, "floating average", average, 5, "ch1", ""),
              "floating average[3]   ch1:2...(3)...4");
    // Median and PBA labels have a blank after the colon, the average's has none. The single value
    // counted in the statistics makes all three figures 3.
    const VectorFilterResult median = FloatingMedian(TimeStamps(5), {5, 1, 4, 2, 8}, 4);
    EXPECT_EQ(VectorFilterLabel(VectorFloatingMedian, "floating median", median, 5, "ch1", ""),
              "floating median[4]   ch1: 3...(3)...3");
    // The expected figures are cut to integers, not rounded: the last replacement leaves 10.5 and
    // 12.5 at entries 2 and 3, so the largest filtered value is 11.5 and must show as 11.
    std::vector<double> longer(20);
    std::iota(longer.begin(), longer.end(), 0.5);
    const VectorFilterResult pba = PbaFilter(TimeStamps(20), longer, 0, PbaAlternate);
    EXPECT_EQ(VectorFilterLabel(VectorPba, "PBA-filter", pba, 20, "T", "alternate"),
              "PBA-filter[8:2](alternate)   T: " + std::to_string(static_cast<int>(pba.Smallest)) + "...("
                  + std::to_string(static_cast<int>(pba.Sum.Mean())) + ")..."
                  + std::to_string(static_cast<int>(pba.Largest)));
    // A period as long as the values leaves nothing to filter.
    const std::string tooFew = "There are less values marked than used in the displayed period.";
    EXPECT_EQ(VectorFilterLabel(VectorFloatingAverage, "floating average", FloatingAverage(TimeStamps(5), y, 5), 5,
                                "ch1", ""),
              tooFew);
    EXPECT_EQ(VectorFilterLabel(VectorFloatingMedian, "floating median", FloatingMedian(TimeStamps(5), y, 9), 5,
                                "ch1", ""),
              tooFew);
    // The period comes first and must be strictly smaller than the number of values. The label
    // applies this rule although PbaFilter, for one, still returns a point when both are equal.
    EXPECT_FALSE(VectorFilterEnoughValues(5, 5));
    EXPECT_TRUE(VectorFilterEnoughValues(4, 5));
    EXPECT_FALSE(FloatingAverage(TimeStamps(5), y, 0).Valid);
    EXPECT_FALSE(FloatingMedian(TimeStamps(5), y, -3).Valid);
}

} // namespace
