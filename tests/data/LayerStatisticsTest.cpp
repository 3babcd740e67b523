#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iterator>
#include <limits>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Stats {
    int count = 0;
    double mean = -99, median = 1, sd = -99, lo = -99, hi = -99;
    std::vector<double> classes, groups;
};

Stats Compute(CLayer& layer, bool withMedian = true)
{
    Stats s;
    s.median = withMedian ? 1 : 0;
    s.count = layer.ComputeStatistics(&s.mean, &s.median, &s.classes, &s.groups, &s.sd, &s.lo, &s.hi);
    return s;
}

TEST(LayerStatistics, OneToFour)
{
    CLayer layer;
    layer.Values = {{1, MF_NO_VALUE}, {2, 3}, {MF_MARKED_NO_VALUE, 4}};
    const Stats s = Compute(layer);
    EXPECT_EQ(s.count, 4);
    EXPECT_DOUBLE_EQ(s.mean, 2.5);
    EXPECT_DOUBLE_EQ(s.sd, std::sqrt(1.25));
    EXPECT_DOUBLE_EQ(s.median, 2.5);
    EXPECT_EQ(s.lo, 1);
    EXPECT_EQ(s.hi, 4);
    EXPECT_FALSE(layer.NoValue);
    ASSERT_EQ(s.classes.size(), 1u);
    EXPECT_EQ(s.classes[0], 4);
}

// Mean, standard deviation and median are finite wherever the answer is: for
// readings from the smallest subnormal to the largest real, against the same
// figures in the wider long double.
TEST(LayerStatistics, FiguresStayFiniteOverTheWholeRange)
{
    for (const double v : EndMagnitudes()) {
        const std::vector<std::vector<double>> sets{{0, 1, v}, {v, v}, {-v, v}, {v, v, -v}, {-v, -v, 0, v}};
        for (const std::vector<double>& values : sets) {
            SCOPED_TRACE(testing::Message() << v << " in a set of " << values.size());
            CLayer layer;
            layer.Values = {values};
            const Stats s = Compute(layer);
            long double sum = 0;
            for (const double x : values)
                sum += x;
            const long double mean = sum / values.size();
            long double squares = 0;
            for (const double x : values)
                squares += (mean - x) * (mean - x);
            std::vector<double> sorted = values;
            std::sort(sorted.begin(), sorted.end());
            const size_t h = sorted.size() / 2;
            const long double median =
                sorted.size() % 2 ? sorted[h] : (static_cast<long double>(sorted[h - 1]) + sorted[h]) / 2;
            const struct {
                const char* name;
                double got;
                long double want;
            } figures[] = {{"mean", s.mean, mean},
                           {"standard deviation", s.sd, std::sqrt(squares / values.size())},
                           {"median", s.median, median}};
            for (const auto& f : figures) {
                ASSERT_TRUE(std::isfinite(f.got)) << f.name;
                EXPECT_NEAR(f.got, static_cast<double>(f.want), std::fabs(static_cast<double>(f.want)) * 1e-14 + 1e-320)
                    << f.name;
            }
        }
    }
}

TEST(LayerStatistics, MedianOfThreeShortensTheSortedList)
{
    CLayer layer;
    layer.Values = {{3, 1, 2}};
    Stats s = Compute(layer);
    EXPECT_DOUBLE_EQ(s.median, 2);
    EXPECT_EQ(layer.SortedValues(), (std::vector<double>{2, 3}));

    s = Compute(layer, false);
    EXPECT_EQ(s.median, 0);
    EXPECT_EQ(layer.SortedValues(), (std::vector<double>{1, 2, 3}));
}

TEST(LayerStatistics, WithoutValuesAndWithOne)
{
    CLayer empty;
    empty.ColorProfile.FromText("1 0 2 10 3 ");
    empty.Values = {{MF_NO_VALUE, MF_MARKED_NO_VALUE}, {MF_NO_VALUE, MF_NO_VALUE}};
    Stats s = Compute(empty);
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.mean, 0);
    EXPECT_EQ(s.lo, MF_NO_VALUE);
    EXPECT_EQ(s.hi, MF_NO_VALUE);
    EXPECT_EQ(s.sd, -1);
    EXPECT_EQ(s.median, MF_NO_VALUE);
    EXPECT_EQ(s.classes, std::vector<double>(3, 0.0));
    EXPECT_EQ(s.groups, std::vector<double>(6, 0.0));
    EXPECT_TRUE(empty.NoValue);

    CLayer one;
    one.Values = {{MF_NO_VALUE, 5}};
    s = Compute(one);
    EXPECT_EQ(s.count, 1);
    EXPECT_EQ(s.mean, 5);
    EXPECT_EQ(s.lo, 5);
    EXPECT_EQ(s.hi, 5);
    EXPECT_EQ(s.sd, -1);
    EXPECT_EQ(s.median, 5);

    // mean and spread may be left out.
    std::vector<double> classes, groups;
    double median = 0, lo, hi;
    EXPECT_EQ(one.ComputeStatistics(nullptr, &median, &classes, &groups, nullptr, &lo, &hi), 1);
}

TEST(LayerStatistics, GroupHistogramCountsEveryGroupAndSharesSumToOne)
{
    CLayer layer;
    layer.ColorProfile.FromText("1 0 2 10 3 20 4 ");
    // 3 x 3 cells hold four 2x2 groups.
    layer.Values = {{5, 15, 25}, {5, 15, 25}, {25, 25, 25}};
    const Stats s = Compute(layer);
    ASSERT_EQ(s.groups.size(), 8u);
    EXPECT_NEAR(std::accumulate(s.groups.begin(), s.groups.begin() + 4, 0.0), 1.0, 1e-12);
    for (int k = 4; k < 8; ++k)
        EXPECT_EQ(s.groups[k], 0);
    EXPECT_EQ(s.classes, (std::vector<double>{0, 2, 2, 5}));
}

TEST(LayerStatistics, DiagonalSpreadsHalfAGroupOverItsClasses)
{
    // One group; the first diagonal runs from class 3 to class 1, the second
    // stays in class 2.
    CLayer layer;
    layer.ColorProfile.FromText("1 0 2 10 3 20 4 ");
    layer.Values = {{25, 15}, {15, 5}};
    Stats s = Compute(layer);
    EXPECT_NEAR(s.groups[1], 0.5 / 3, 1e-12);
    EXPECT_NEAR(s.groups[2], 0.5 / 3 + 0.5, 1e-12);
    EXPECT_NEAR(s.groups[3], 0.5 / 3, 1e-12);
    EXPECT_EQ(s.groups[0], 0);

    layer.Values = {{5, 15}, {15, 25}};
    s = Compute(layer);
    EXPECT_NEAR(s.groups[1], 0.5 / 3, 1e-12);
    EXPECT_NEAR(s.groups[3], 0.5 / 3, 1e-12);

    // A group with an undefined corner is not counted.
    layer.Values = {{5, MF_NO_VALUE}, {15, 25}};
    s = Compute(layer);
    EXPECT_EQ(s.groups[1] + s.groups[2] + s.groups[3], 0);
}

// Layers of one reading, and of halves of a reading and its negative, at
// every magnitude, large enough to be counted in parts on several threads:
// the mean and the standard deviation are the exact ones (long double sums
// every cell), rounded once, also where the plain sums pass the largest
// real; one reading has no spread at all.
// Every set of readings over the magnitudes, in one column: the count, the
// exact mean and the exact standard deviation (around the mean as rounded).
TEST(LayerStatistics, MeanAndSpreadOfEveryReadingSet)
{
    for (const std::vector<double>& values : EndReadingSets()) {
        SCOPED_TRACE(ReadingsText(values));
        CLayer layer;
        layer.Values = {CDoubleVector(values.begin(), values.end())};
        const Stats s = Compute(layer, false);
        EXPECT_EQ(s.count, static_cast<int>(values.size()));
        const long double mean = ExactMean(values);
        long double squares = 0;
        for (const double x : values)
            squares += (mean - x) * (mean - x) / values.size();
        EXPECT_TRUE(NearExact(s.mean, mean));
        // Taken around the mean rounded: within the rounding of the mean.
        const double sd = static_cast<double>(std::sqrt(squares));
        EXPECT_NEAR(s.sd, sd, 1e-15 * std::max(sd, std::fabs(static_cast<double>(mean))) + 4 * kSmallest);
    }
}

// A layer of two parts whose first holds the largest real and a reading
// below half its last place, the second another such reading: put
// together, the rounding kept aside alone passes the largest real, while
// the mean is finite.
TEST(LayerStatistics, PartsWhoseRoundingKeptAsidePassesTheLargestReal)
{
    constexpr size_t rows = size_t(1) << 18;
    CLayer layer;
    layer.Values.assign(2, CDoubleVector(rows, 0.0));
    layer.Values[0][0] = kLargest;
    layer.Values[0][1] = 9e291;
    layer.Values[1][0] = 9e291;
    const Stats s = Compute(layer, false);
    EXPECT_EQ(s.count, static_cast<int>(2 * rows));
    const long double mean = (static_cast<long double>(kLargest) + 1.8e292L) / (2 * rows);
    EXPECT_TRUE(NearExact(s.mean, mean));
    const long double sd = std::sqrt(((kLargest - mean) * (kLargest - mean) + 2 * (9e291L - mean) * (9e291L - mean)
                                      + (2 * rows - 3) * mean * mean) / (2 * rows));
    EXPECT_TRUE(NearExact(s.sd, sd, 4));
}

TEST(LayerStatistics, OneReadingAndOppositeHalvesHaveTheExactMeanAndSpreadAtEveryMagnitude)
{
    constexpr size_t columns = 301, rows = 1000; // two parts
    std::vector<double> magnitudes = {1e308, kLargest, 1e305, 1.797693134862315e308, 1e-300, kSmallest, 5.55};
    for (const double m : magnitudes)
        for (const double v : {m, -m})
            for (const bool halves : {false, true}) {
                CLayer layer;
                layer.Values.assign(columns, CDoubleVector(rows, v));
                if (halves)
                    for (size_t o = columns / 2; o < columns; ++o)
                        std::fill(layer.Values[o].begin(), layer.Values[o].end(), -v);
                // p cells of v and q of -v: exact in long double.
                const long double p = static_cast<long double>((halves ? columns / 2 : columns) * rows);
                const long double q = static_cast<long double>(columns * rows) - p;
                const long double n = p + q;
                const long double mean = (p - q) * v / n;
                const long double sd = std::sqrt((p * (v - mean) * (v - mean) + q * (v + mean) * (v + mean)) / n);
                const Stats s = Compute(layer, false);
                SCOPED_TRACE(std::to_string(v) + (halves ? " and its negative" : " alone"));
                EXPECT_EQ(s.count, static_cast<int>(columns * rows));
                // Rounded once: within the last place, a subnormal's too.
                EXPECT_LE(std::fabs(s.mean - mean), 2 * DBL_EPSILON * std::fabs(mean) + kSmallest) << s.mean;
                EXPECT_LE(std::fabs(s.sd - sd), 4 * DBL_EPSILON * sd + kSmallest) << s.sd;
                if (!halves) {
                    EXPECT_EQ(s.mean, v);
                    EXPECT_EQ(s.sd, 0);
                }
                EXPECT_TRUE(std::isfinite(s.mean) && std::isfinite(s.sd));
            }
}

// A layer of over half a million cells is counted in parts of whole columns
// on several threads: its figures are those of one walk over its cells in
// their order, wherever its first value lies and whatever a part starts
// with. The reference below is that walk.
TEST(LayerStatistics, ABigLayerCountedInPartsHasTheFiguresOfOneWalk)
{
    constexpr size_t columns = 700, rows = 1000;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* Name;
        size_t FirstColumn;  // the columns before it hold no value
        bool FirstIsNaN;     // the first value is no number
        size_t NaNColumn;    // a column whose first cell is no number (columns: none)
    };
    for (const Case c : {Case{"values throughout", 0, false, columns}, Case{"a part starting with no number", 0, false, 263},
                         Case{"the first value in the last part", 600, false, 650},
                         Case{"the first value no number, in a later part", 300, true, 500}}) {
        SCOPED_TRACE(c.Name);
        CLayer layer;
        layer.ColorProfile.FromText("1 0 2 10 3 20 4 30 5 ");
        layer.Values.assign(columns, CDoubleVector(rows, MF_NO_VALUE));
        uint32_t seed = 7;
        for (size_t o = c.FirstColumn; o < columns; ++o)
            for (size_t t = 0; t < rows; ++t) {
                seed = seed * 1664525u + 1013904223u;
                const uint32_t draw = seed >> 8;
                layer.Values[o][t] = draw % 11 == 0 ? MF_NO_VALUE : draw % 13 == 0 ? MF_MARKED_NO_VALUE
                                                                                 : (draw % 40000) / 1000.0 - 2;
            }
        if (c.NaNColumn < columns)
            layer.Values[c.NaNColumn][0] = nan;
        if (c.FirstIsNaN)
            layer.Values[c.FirstColumn][0] = nan;
        else
            layer.Values[c.FirstColumn][0] = 17.5;

        // One walk over the cells in their order.
        int count = 0;
        double sum = 0, lo = MF_NO_VALUE, hi = MF_NO_VALUE;
        std::vector<double> values, classes(5, 0), groups(10, 0);
        std::vector<int> left, levels;
        int groupCount = 0;
        for (size_t o = 0; o < columns; ++o) {
            levels.assign(rows, -1);
            for (size_t t = 0; t < rows; ++t) {
                const double cell = layer.Values[o][t];
                if (!IsDefinedValue(cell))
                    continue;
                ++count;
                values.push_back(cell);
                if (!std::isnan(cell))
                    sum += cell;
                if (hi == MF_NO_VALUE)
                    lo = hi = cell;
                else if (cell > hi)
                    hi = cell;
                else if (cell < lo)
                    lo = cell;
                levels[t] = layer.ColorProfile.FindLevel(cell);
                classes[static_cast<size_t>(levels[t])] += 1;
            }
            for (size_t t = 0; o > 0 && t + 1 < rows; ++t) {
                const int corners[4] = {left[t], levels[t + 1], levels[t], left[t + 1]};
                if (std::any_of(corners, corners + 4, [](int level) { return level < 0; }))
                    continue;
                for (const auto& [a, b] : {std::pair(corners[0], corners[1]), std::pair(corners[2], corners[3])})
                    for (int k = std::min(a, b); k <= std::max(a, b); ++k)
                        groups[static_cast<size_t>(k)] += 0.5 / (std::abs(a - b) + 1);
                ++groupCount;
            }
            left.swap(levels);
        }
        std::vector<double> numbers;
        std::copy_if(values.begin(), values.end(), std::back_inserter(numbers), [](double v) { return !std::isnan(v); });
        const double mean = sum / static_cast<double>(numbers.size());
        double squares = 0;
        for (const double v : numbers)
            squares += (mean - v) * (mean - v);
        const double sd = std::sqrt(squares / static_cast<double>(numbers.size()));
        std::sort(numbers.begin(), numbers.end());

        // A NaN reading has no place in an order: the median is asked where
        // every value is a number.
        const bool ordered = numbers.size() == values.size();
        const Stats s = Compute(layer, ordered);
        EXPECT_EQ(s.count, count);
        EXPECT_NEAR(s.mean, mean, 1e-9);
        EXPECT_NEAR(s.sd, sd, 1e-9);
        // The extremes are those of the numbers, wherever a cell that is
        // none stands.
        EXPECT_EQ(s.lo, numbers.front());
        EXPECT_EQ(s.hi, numbers.back());
        EXPECT_EQ(s.classes, classes);
        ASSERT_EQ(s.groups.size(), groups.size());
        for (size_t k = 0; k < 5; ++k)
            EXPECT_NEAR(s.groups[k], groups[k] / groupCount, 1e-12) << k;
        // The median, and the half of the order the sorted list leaves.
        if (ordered) {
            const size_t half = numbers.size() / 2;
            EXPECT_EQ(s.median, numbers.size() % 2 ? numbers[half] : (numbers[half - 1] + numbers[half]) / 2);
            EXPECT_EQ(layer.SortedValues(), std::vector<double>(numbers.begin() + static_cast<std::ptrdiff_t>(half), numbers.end()));
        }
    }
}

} // namespace
