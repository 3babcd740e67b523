#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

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

} // namespace
