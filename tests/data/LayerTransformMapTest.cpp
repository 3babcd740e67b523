// The transformation of a layer through a support-point curve: the mapping,
// the value pass, the primary range and the placing of inner points.
#include "data/LayerTransformMap.h"

#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(TransformMapping, InterpolatesOnTheEnclosingSegment)
{
    const TransformCurve curve = {{0, 0}, {10, 50}, {40, 100}};
    struct Case {
        double v;
        bool mapped;
        double w;
    } cases[] = {
        {0, true, 0}, {25, true, 5}, {50, true, 10}, {75, true, 25}, {100, true, 40},
        {-3, false, -3}, // below the first point: untouched
        {120, false, 120},
    };
    for (const Case& c : cases) {
        double w = 0;
        EXPECT_EQ(MapThroughCurve(curve, c.v, w), c.mapped) << c.v;
        EXPECT_DOUBLE_EQ(w, c.w) << c.v;
    }
}

TEST(TransformMapping, EqualOrFallingPointsNeverDivideByZero)
{
    // Typed into the table: a flat segment and a falling one.
    const TransformCurve flat = {{0, 0}, {1, 0}};
    double w = 7;
    EXPECT_FALSE(MapThroughCurve(flat, 0, w));
    EXPECT_EQ(w, 0);

    const TransformCurve steps = {{0, 0}, {5, 20}, {6, 20}, {9, 10}, {20, 40}};
    EXPECT_TRUE(MapThroughCurve(steps, 20, w)); // the first segment that holds it
    EXPECT_DOUBLE_EQ(w, 5);
    EXPECT_TRUE(MapThroughCurve(steps, 10, w));
    EXPECT_DOUBLE_EQ(w, 2.5);
    EXPECT_TRUE(MapThroughCurve(steps, 30, w)); // 10 .. 40 of the last segment
    EXPECT_TRUE(std::isfinite(w));
}

TEST(TransformValuePass, IdentityFindsTheRangeAndApplyRewritesOnlyEnclosedValues)
{
    CDoubleVectorVector values = {{2, MF_NO_VALUE, -4}, {MF_MARKED_NO_VALUE, 8, 6}};
    std::vector<TransformValuePoint> points;
    double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
    TransformValuePass(values, nullptr, false, points, lo, hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 8);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].X, 2);
    EXPECT_EQ(points[0].Y, 2);

    const TransformCurve doubling = {{0, 0}, {16, 8}};
    points.clear();
    TransformValuePass(values, &doubling, true, points, lo, hi);
    EXPECT_EQ(values, (CDoubleVectorVector{{4, MF_NO_VALUE, -4}, {MF_MARKED_NO_VALUE, 16, 12}}));
    EXPECT_EQ(points.size(), 3u); // the negative value is neither changed nor shown
}

TEST(TransformDistinctValues, KeepsEachValueOnceAcrossTheTablesGrowth)
{
    // More distinct values than the first table holds, each met in two
    // columns, and the bit pattern that marks a free slot among them.
    const double freeMark = std::bit_cast<double>(~uint64_t{0});
    CDoubleVectorVector values(2);
    for (int i = 0; i < 3000; ++i)
        for (CDoubleVector& column : values)
            column.push_back(i * 0.5);
    values[0].push_back(freeMark);
    values[1].push_back(freeMark);
    values[1].push_back(MF_NO_VALUE);
    const CDoubleVectorVector distinct = DistinctValues(values);
    ASSERT_EQ(distinct.size(), 1u);
    std::vector<uint64_t> bits;
    for (double v : distinct[0])
        bits.push_back(std::bit_cast<uint64_t>(v));
    std::sort(bits.begin(), bits.end());
    std::vector<uint64_t> expected;
    for (int i = 0; i < 3000; ++i)
        expected.push_back(std::bit_cast<uint64_t>(i * 0.5));
    expected.push_back(~uint64_t{0});
    expected.push_back(std::bit_cast<uint64_t>(MF_NO_VALUE));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(bits, expected);
}

TEST(TransformRange, UpperEnd)
{
    struct Case {
        double largest, saturation, upper;
    } cases[] = {
        {40, MF_NO_VALUE, 40}, {40, 55, 55}, {40, 20, 40}, {100, 0, 100},
        {100.5, 55, 4000}, {MF_NO_VALUE, 55, 4000}, {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TransformPrimaryRangeMax(c.largest, c.saturation), c.upper) << c.largest << " " << c.saturation;
}

TEST(TransformTable, AddedPointsLieOnTheLineAndSpreadPointsEvenly)
{
    const LocaleGuard locale{FormatSettings::German()};
    std::vector<std::string> added = {"prim", "0", "", "", "30"};
    FillAddedInnerPoints(added);
    EXPECT_EQ(added, (std::vector<std::string>{"prim", "0", "10", "20", "30"}));

    // One more point behind an existing inner one.
    std::vector<std::string> more = {"prim", "0", "12", "", "40"};
    FillAddedInnerPoints(more);
    EXPECT_EQ(more[3], "26");

    // An unreadable cell is passed over and filled with the empty one.
    std::vector<std::string> garbled = {"prim", "0", "", "x", "1"};
    FillAddedInnerPoints(garbled);
    EXPECT_EQ(garbled, (std::vector<std::string>{"prim", "0", "0,333", "0,667", "1"}));

    std::vector<std::string> spread = {"Ziel", "2", "9", "1", "8"};
    SpreadInnerPoints(spread);
    EXPECT_EQ(spread, (std::vector<std::string>{"Ziel", "2", "4", "6", "8"}));

    double v = 0;
    EXPECT_TRUE(ReadTransformNumber("1,5", v));
    EXPECT_FALSE(ReadTransformNumber("1.5", v)); // the other separator is not taken
    EXPECT_EQ(TransformEndText(0.1 + 0.2), "0,3");
}

} // namespace
