// The transformation of a layer through a support-point curve: the mapping,
// the value pass, the primary range and the placing of inner points.
#include "data/LayerTransformMap.h"

#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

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

// Support points up to the ends of the range of reals, rising and falling:
// a value maps onto its share of the way between the destinations, also
// where the differences between the points leave the range; spread and
// added inner points lie between their ends.
TEST(TransformMapping, PointsAtTheEndsOfTheRangeMapEveryValueBetweenThem)
{
    const LocaleGuard locale{FormatSettings::German()};
    for (const double m : EndMagnitudes()) {
        if (m < DBL_MIN)
            continue; // a subnormal's half is rounded
        for (const auto& [from, to] : {std::pair{-kLargest, kLargest}, std::pair{kLargest, -kLargest},
                                       std::pair{-m, m}, std::pair{0.0, kLargest}}) {
            const TransformCurve curve = {{from, -m}, {to, m}}; // destination, primary
            for (const double share : {0.0, 0.25, 0.5, 1.0}) {
                const double v = -m + share * m + share * m;
                const long double exact = from + static_cast<long double>(share) * (static_cast<long double>(to) - from);
                double w = 0;
                ASSERT_TRUE(MapThroughCurve(curve, v, w)) << m << " " << from << " " << to << " at " << share;
                EXPECT_NEAR(w, static_cast<double>(exact), 1e-15 * std::max(std::fabs(from), std::fabs(to)))
                    << m << " " << from << " " << to << " at " << share;
            }
        }
        // Three parts between -m and m, the ends of the column as typed.
        for (void (*fill)(std::vector<std::string>&) : {&SpreadInnerPoints, &FillAddedInnerPoints}) {
            std::vector<std::string> column = {"Ziel", TransformInnerText(-m), "", "", TransformInnerText(m)};
            double first = 0, last = 0;
            ASSERT_TRUE(ReadTransformNumber(column[1], first) && ReadTransformNumber(column[4], last)) << column[1];
            fill(column);
            for (int k : {2, 3}) {
                double inner = 0;
                ASSERT_TRUE(ReadTransformNumber(column[static_cast<size_t>(k)], inner))
                    << m << ": " << column[static_cast<size_t>(k)];
                const long double exact = first + (static_cast<long double>(last) - first) * (k - 1) / 3;
                EXPECT_NEAR(inner, static_cast<double>(exact), 1e-3 * std::fabs(last)) << m << " row " << k;
            }
        }
    }
}

TEST(TransformValuePass, IdentityFindsTheRangeAndApplyRewritesOnlyEnclosedValues)
{
    CDoubleVectorVector values = {{2, MF_NO_VALUE, -4}, {MF_MARKED_NO_VALUE, 8, 6}};
    std::vector<TransformValuePoint> points;
    double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
    TransformValuePass(values, nullptr, false, &points, lo, hi);
    EXPECT_EQ(lo, -4);
    EXPECT_EQ(hi, 8);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].X, 2);
    EXPECT_EQ(points[0].Y, 2);

    const TransformCurve doubling = {{0, 0}, {16, 8}};
    points.clear();
    TransformValuePass(values, &doubling, true, &points, lo, hi);
    EXPECT_EQ(values, (CDoubleVectorVector{{4, MF_NO_VALUE, -4}, {MF_MARKED_NO_VALUE, 16, 12}}));
    EXPECT_EQ(points.size(), 3u); // the negative value is neither changed nor shown
}

TEST(TransformPicturePoints, EachValueOnceAndOnePointForACellOfTheGrid)
{
    // 3000 values, each met in two columns, among cells without a value;
    // over 0 .. 1500 every value has a cell of its own.
    CDoubleVectorVector values(2);
    for (int i = 2999; i >= 0; --i)
        for (CDoubleVector& column : values)
            column.push_back(i * 0.5);
    values[1].push_back(MF_NO_VALUE);
    values[0].push_back(MF_MARKED_NO_VALUE);
    std::vector<TransformValuePoint> points = TransformPicturePoints(values, nullptr, 0, 1500, 0, 1500);
    ASSERT_EQ(points.size(), 3000u);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(points[i].X, static_cast<double>(i) * 0.5);
        EXPECT_EQ(points[i].Y, points[i].X);
    }

    // A million values between 0 and 1: as many points as the grid has
    // cells along the line, the smallest and the largest among them.
    values.assign(1, {});
    for (int i = 0; i <= 1000000; ++i)
        values[0].push_back(i / 1e6);
    const TransformCurve halving = {{0, 0}, {0.5, 1}};
    points = TransformPicturePoints(values, &halving, 0, 0.5, 0, 1);
    EXPECT_LE(points.size(), 2u * kTransformPictureCells + 2);
    EXPECT_GE(points.size(), static_cast<size_t>(kTransformPictureCells));
    EXPECT_EQ(points.front().Y, 0);
    EXPECT_EQ(points.back().Y, 1);
    EXPECT_EQ(points.back().X, 0.5);
    EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                               [](const auto& a, const auto& b) { return a.X < b.X; }));
}

TEST(TransformPicturePoints, KeepsTheExtremesBeyondTheRangeAndAtTheEndsOfTheNumbers)
{
    // Values far beyond the ranges gather at the sides, but the smallest and
    // the largest stay, whatever their cell; no range's width overflows.
    const double big = 1.7976931348623157e308;
    CDoubleVectorVector values = {{-big, -1e300, 5, 5.0000001, 1e300, big}};
    std::vector<TransformValuePoint> points = TransformPicturePoints(values, nullptr, 0, 10, 0, 10);
    std::vector<double> ys;
    for (const TransformValuePoint& p : points)
        ys.push_back(p.Y);
    EXPECT_EQ(ys, (std::vector<double>{-big, 5, 1e300, big}));
    // Over all numbers a cell is 2 * big / 4096 (about 8.8e304) wide: 5 and
    // 1e300 share one, -1e300 lies in the one below.
    ys.clear();
    for (const TransformValuePoint& p : TransformPicturePoints(values, nullptr, -big, big, -big, big))
        ys.push_back(p.Y);
    EXPECT_EQ(ys, (std::vector<double>{-big, -1e300, 5, big}));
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
