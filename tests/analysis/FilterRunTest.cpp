#include "analysis/FilterRun.h"
#include "analysis/ResultRange.h"
#include "data/Messfeld.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/analysis/ScipyOracle.h"
#include "tests/support/FloatValues.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// A mean filter (kind 0) of w x h weights 1 whose rings copy the
// neighbour outward.
std::string MeanFilterText(int w, int h)
{
    std::string text = "mean " + std::to_string(w) + " " + std::to_string(h) + " 0 0";
    for (int i = 0; i < std::max(w, h) / 2; ++i)
        text += " 0";
    for (int i = 0; i < w * h; ++i)
        text += " 1.0E+0000";
    return text;
}

// The mean over the mask with every cell outside the field replaced by the
// nearest edge cell, as copying the neighbour outward makes it.
double EdgeCopiedMean(const CDoubleVectorVector& values, int w, int h, int x, int y)
{
    const int columns = static_cast<int>(values.size());
    const int rows = static_cast<int>(values.front().size());
    double sum = 0;
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < h; ++b) {
            const int i = std::clamp(x - w / 2 + a, 0, columns - 1);
            const int j = std::clamp(y - h / 2 + b, 0, rows - 1);
            sum += values[static_cast<size_t>(i)][static_cast<size_t>(j)];
        }
    return sum / (w * h);
}

TEST(FilterRun, MasksOverAFourByFourFieldCopyEveryEdgeAlike)
{
    CDoubleVectorVector field(4, CDoubleVector(4));
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            field[static_cast<size_t>(i)][static_cast<size_t>(j)] = 10.0 * i + j * j;
    const CDoubleVectorVector constant(4, CDoubleVector(4, 5.0));
    const struct {
        int w, h;
    } masks[] = {{3, 3}, {5, 3}, {3, 1}, {1, 3}, {1, 5}};
    CFilterRun run;
    for (const auto& mask : masks) {
        CFilter filter;
        ASSERT_TRUE(filter.FromText(MeanFilterText(mask.w, mask.h)));
        CDoubleVectorVector result;
        run.Apply(filter, field, result);
        // Room for every ring on every side, also across a non-square mask.
        EXPECT_EQ(run.WorkColumns(), 4 + 2 * filter.RingCount());
        EXPECT_EQ(run.WorkRows(), 4 + 2 * filter.RingCount());
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_DOUBLE_EQ(result[static_cast<size_t>(i)][static_cast<size_t>(j)],
                                 EdgeCopiedMean(field, mask.w, mask.h, i, j))
                    << mask.w << "x" << mask.h << " at " << i << "," << j;
        // The last column and row see no zeros beyond the field.
        run.Apply(filter, constant, result);
        EXPECT_EQ(result, constant) << mask.w << "x" << mask.h;
    }
}

TEST(FilterRun, InPlaceOverAStepGridAndMarkersKept)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText(MeanFilterText(5, 3)));
    const CDoubleVectorVector field = {{1, 2, 3}, {4, MF_MARKED_NO_VALUE, 6}, {7, 8, MF_NO_VALUE}};
    CFilterRun run;
    CDoubleVectorVector expected;
    run.Apply(filter, field, expected);
    EXPECT_EQ(expected[1][1], MF_MARKED_NO_VALUE);
    EXPECT_EQ(expected[2][2], MF_NO_VALUE);
    // A grid with a spare column and row beyond the cells filtered keeps them.
    C2DArray grid(4, 4, true, 99.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            grid[i][j] = field[static_cast<size_t>(i)][static_cast<size_t>(j)];
    run.ApplyInPlace(filter, grid.Get(), 3, 3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(grid[i][j], expected[static_cast<size_t>(i)][static_cast<size_t>(j)]);
    EXPECT_EQ(grid[3][3], 99.0);
    EXPECT_EQ(grid[0][3], 99.0);
}

// Fields of one value, from the smallest real to the largest with either
// sign, through every formula over masks with an even and an odd count and
// the block paths of the median: where the exact answer is finite, so is
// the result, and it is that answer.
TEST(FilterRun, EveryKindOverFieldsOfOneValueAtTheEndsOfTheRangeGivesTheFiniteAnswer)
{
    CFilterRun run;
    for (const int side : {2, 3, 5}) {
        for (int kind = 0; kind < 8; ++kind) {
            CFilter filter;
            ASSERT_TRUE(filter.FromText(MeanFilterText(side, side)));
            ASSERT_TRUE(filter.SetKind(kind));
            const long double cells = side * side;
            // And 0.1, whose sum of three over three is not 0.1.
            std::vector<double> magnitudes = EndMagnitudes();
            magnitudes.push_back(0.1);
            for (const double m : magnitudes) {
                for (const double v : {m, -m}) {
                    HangGuard guard("filter kind " + std::to_string(kind) + " of " + std::to_string(v));
                    // More rows than one block of the median's column paths.
                    const CDoubleVectorVector field(3, CDoubleVector(70, v));
                    CDoubleVectorVector result;
                    const std::size_t leftRange = run.Apply(filter, field, result);
                    // The exact answers with A = B = 1 and every weight 1;
                    // equal values under equal weights correlate fully: A + B.
                    long double exact = v;
                    if (kind == 2)
                        exact = cells * v;
                    else if (kind == 3)
                        exact = std::sqrt(2.0L) * cells * std::fabs(v);
                    else if (kind == 5 || kind == 6)
                        exact = 0;
                    else if (kind == 7)
                        exact = 2;
                    const bool finite = std::fabs(exact) <= DBL_MAX;
                    // The first cell whose result is not the answer.
                    double wrong = 0;
                    bool allRight = true;
                    for (const CDoubleVector& column : result)
                        for (const double got : column) {
                            bool right = false;
                            if (!finite) // beyond the largest real: no value
                                right = got == MF_NO_VALUE;
                            else // differences of equal values within the rounding of the value
                                 // (a correlation within its own), subnormal results within their last place
                                right = std::isfinite(got)
                                        && std::fabs(got - static_cast<double>(exact))
                                               <= std::max(1e-14 * (kind == 7 ? 2 : std::max(std::fabs(got), m)),
                                                           kSmallest);
                            if (!right && allRight)
                                wrong = got;
                            allRight = allRight && right;
                        }
                    char where[80];
                    std::snprintf(where, sizeof where, "kind %d %dx%d of %.17g", kind, side, side, v);
                    EXPECT_TRUE(allRight) << where << ": " << wrong;
                    EXPECT_EQ(leftRange, finite ? 0u : 3u * 70u) << where;
                }
            }
        }
    }
}

// The median over A, and a reading less it, with A from the smallest
// subnormal to the largest real of either sign, over fields of one reading
// at every magnitude: the exact quotient (long double holds it) rounded
// once, and where it lies beyond the largest real no value, each such cell
// counted once by the run.
TEST(FilterRun, MedianOverAnyABeyondTheLargestRealIsNoValueAndCounted)
{
    CFilterRun run;
    std::vector<double> readings;
    for (const double m : EndMagnitudes())
        readings.insert(readings.end(), {m, -m});
    readings.push_back(5.55);
    for (const int kind : {4, 5}) {
        CFilter filter;
        ASSERT_TRUE(filter.FromText(MeanFilterText(3, 3)));
        ASSERT_TRUE(filter.SetKind(kind));
        for (const double a : {kSmallest, -1e-300, 1e-15, 0.5, -7.0, 1e300, -kLargest})
            for (const double v : readings) {
                filter.Params[0] = a;
                const CDoubleVectorVector field(3, CDoubleVector(4, v));
                CDoubleVectorVector result;
                const std::size_t left = run.Apply(filter, field, result);
                const long double quotient = static_cast<long double>(v) / a;
                const long double exact = kind == 4 ? quotient : v - quotient;
                const double rounded = static_cast<double>(exact);
                const double expected = std::isfinite(rounded) ? rounded : MF_NO_VALUE;
                for (const CDoubleVector& column : result)
                    for (const double got : column)
                        ASSERT_TRUE(got == expected
                                    || (std::isfinite(rounded) && std::fabs(got - exact) <= 2 * DBL_EPSILON * std::fabs(exact)))
                            << "kind " << kind << " A " << a << " reading " << v << ": " << got << " for " << expected;
                EXPECT_EQ(left, std::isfinite(rounded) ? 0u : 12u) << "kind " << kind << " A " << a << " reading " << v;
            }
    }
}

TEST(ResultRange, RecordAndCommonRanges)
{
    CResultRange range;
    range.StartRecord();
    range.Widen(CDoubleVectorVector{{MF_NO_VALUE, 4, -2}, {MF_MARKED_NO_VALUE, 7}});
    EXPECT_EQ(range.RecordMin(), -2);
    EXPECT_EQ(range.RecordMax(), 7);
    // A record without a value keeps the range before it.
    range.StartRecord();
    range.Widen(CDoubleVectorVector{{MF_NO_VALUE}});
    EXPECT_EQ(range.RecordMin(), -2);
    EXPECT_EQ(range.RecordMax(), 7);
    range.StartRecord();
    range.Widen(CDoubleVectorVector{{10, 12}});
    EXPECT_EQ(range.RecordMin(), 10);
    EXPECT_EQ(range.RecordMax(), 12);
    EXPECT_EQ(range.CommonMin(), -2);
    EXPECT_EQ(range.CommonMax(), 12);
    // The common range is not reset by a later record of one value only.
    CResultRange flat;
    flat.Widen(3.0);
    flat.StartRecord();
    flat.Widen(8.0);
    EXPECT_EQ(flat.CommonMin(), 3.0);
    EXPECT_EQ(flat.CommonMax(), 8.0);
    CResultRange none;
    EXPECT_FALSE(none.HasCommon());
    EXPECT_EQ(none.RecordMin(), 0);
}

// A 5 x 5 median (kind 4, weights 1, A = 1) over 1024 x 1024 cells equals
// scipy's median filter on every cell at least two cells from the edge.
TEST(FilterRunOracle, MedianEqualsScipyAwayFromTheEdge)
{
    if (!ScipyOracleAvailable())
        GTEST_SKIP() << "python3 with scipy is not installed";
    constexpr int kSide = 1024;
    std::mt19937 random(40);
    std::uniform_real_distribution<double> value(-500.0, 500.0);
    CDoubleVectorVector field(kSide, CDoubleVector(kSide));
    std::vector<double> flat;
    flat.reserve(static_cast<size_t>(kSide) * kSide);
    for (auto& column : field)
        for (double& cell : column) {
            cell = value(random);
            flat.push_back(cell);
        }
    CFilter filter;
    std::string text = "median 5 5 4 1 1.0E+0000 0 0";
    for (int i = 0; i < 25; ++i)
        text += " 1.0E+0000";
    ASSERT_TRUE(filter.FromText(text));
    CDoubleVectorVector result;
    CFilterRun run;
    run.Apply(filter, field, result);

    TempDir dir;
    WriteOracleDoubles(dir / "in.bin", flat);
    std::string output;
    ASSERT_TRUE(RunScipyOracle("import sys, numpy, scipy.ndimage\n"
                               "a = numpy.fromfile(sys.argv[1], dtype='<f8').reshape(1024, 1024)\n"
                               "scipy.ndimage.median_filter(a, size=5).astype('<f8').tofile(sys.argv[2])\n",
                               {dir / "in.bin", dir / "out.bin"}, output))
        << output;
    const std::vector<double> expected = ReadOracleDoubles(dir / "out.bin");
    ASSERT_EQ(expected.size(), flat.size());
    int differing = 0;
    for (int i = 2; i < kSide - 2; ++i)
        for (int j = 2; j < kSide - 2; ++j)
            if (result[static_cast<size_t>(i)][static_cast<size_t>(j)] != expected[static_cast<size_t>(i) * kSide + j])
                ++differing;
    EXPECT_EQ(differing, 0);
}

} // namespace
