#include "analysis/Filter.h"
#include "analysis/FilterRun.h"
#include "data/Messfeld.h"
#include "platform/Numbers.h"
#include "tests/analysis/AnalysisTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A filter text from its parts; reals are written as given.
std::string Text(const std::string& head, std::initializer_list<const char*> rest)
{
    std::string text = head;
    for (const char* token : rest)
        text += std::string(" ") + token;
    return text;
}

// "name w h kind count" followed by count parameters, the ring codes and
// w x h weights of 1.
std::string Plain(int w, int h, int kind, int count, const std::vector<int>& rings)
{
    std::string text = "f " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(kind) + " "
                       + std::to_string(count);
    for (int i = 0; i < count; ++i)
        text += " 1.0E+0000";
    for (int ring : rings)
        text += " " + std::to_string(ring);
    for (int i = 0; i < w * h; ++i)
        text += " 1.0E+0000";
    return text;
}

TEST(FilterText, RefusesWhatIsNoWholeFilter)
{
    EnglishTexts texts;
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"six tokens", "f 1 1 0 0 1.0E+0000"},
        {"width 0", Plain(0, 3, 0, 0, {0})},
        {"height not a number", "f 3 x 0 0 0 1 1 1 1 1 1 1 1 1"},
        {"kind 8 of eight formulas", Plain(3, 3, 8, 0, {0})},
        {"kind -1", Plain(3, 3, -1, 0, {0})},
        {"four parameters", Plain(3, 3, 0, 4, {0})},
        {"a token too many", Plain(3, 3, 0, 0, {0}) + " 1.0E+0000"},
        {"a token too few", Plain(3, 3, 0, 0, {0}).substr(0, Plain(3, 3, 0, 0, {0}).rfind(' '))},
        {"ring code -1", Plain(3, 3, 0, 0, {-1})},
        {"ring code beyond the options", Plain(3, 3, 0, 0, {2})},
        {"a weight that is no number", Text("f 3 3 0 0 0", {"1", "1", "1", "1", "one", "1", "1", "1", "1"})},
        {"a parameter that is no number", Text("f 3 3 2 1 A 0", {"1", "1", "1", "1", "1", "1", "1", "1", "1"})},
        // Eleven rings do not fit the ten ring codes.
        {"a mask of 23 cells", Plain(23, 1, 0, 0, std::vector<int>(11, 0))},
    };
    for (const auto& c : cases) {
        CFilter filter(2300, 2301);
        ASSERT_TRUE(filter.FromText(Plain(3, 3, 1, 0, {1})));
        const std::string before = filter.ToText();
        EXPECT_FALSE(filter.FromText(c.text)) << c.what;
        // Sizes, kind, weights and rings stay those of the whole filter read before.
        EXPECT_EQ(filter.ToText().substr(1), before.substr(1)) << c.what;
    }
    CFilter largest(2300, 2301);
    EXPECT_TRUE(largest.FromText(Plain(21, 1, 0, 0, std::vector<int>(10, 0))));
}

class FilterTextUnderLocale : public ::testing::TestWithParam<FormatSettings> {};

TEST_P(FilterTextUnderLocale, WritesRealsWithTwoDigitsAndAFourDigitExponent)
{
    LocaleGuard locale(GetParam());
    EnglishTexts texts;
    const char sep = GetParam().DecimalSeparator;
    auto real = [sep](std::string text) {
        std::replace(text.begin(), text.end(), '.', sep);
        return text;
    };
    CFilter filter(2300, 2301);
    ASSERT_TRUE(filter.FromText(Plain(3, 3, 0, 0, {0})));
    ASSERT_TRUE(filter.SetKind(3));
    filter.Params = {0.25, 123.0, 5.0};
    filter.Weights = {1, 0.25, 123, -2, 0, 1, 1, 1, 1};
    EXPECT_EQ(filter.ToText(), real("f 3 3 3 2 2.5E-0001 1.2E+0002 0 1.0E+0000 2.5E-0001 1.2E+0002 -2.0E+0000 "
                                    "0.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000"));

    CFilter back(2300, 2301);
    ASSERT_TRUE(back.FromText(filter.ToText()));
    EXPECT_EQ(back.GetKind(), 3);
    EXPECT_EQ(back.GetParamCount(), 2);
    EXPECT_EQ(back.GetMaskWidth(), 3);
    EXPECT_EQ(back.RingCodes[0], 0);
    EXPECT_EQ(back.Params[1], 120.0); // two significant digits
    EXPECT_EQ(back.Weights[2], 120.0);
    EXPECT_EQ(back.ToText(), filter.ToText());
}

TEST_P(FilterTextUnderLocale, ReadsATextWrittenUnderTheOtherSeparator)
{
    LocaleGuard locale(GetParam());
    CFilter filter;
    const std::string foreign = GetParam().DecimalSeparator == ',' ? "2.5E-0001" : "2,5E-0001";
    ASSERT_TRUE(filter.FromText("f 1 1 2 1 " + foreign + " " + foreign));
    EXPECT_EQ(filter.Params[0], 0.25);
    EXPECT_EQ(filter.Weights, std::vector<double>{0.25});
}

INSTANTIATE_TEST_SUITE_P(Locales, FilterTextUnderLocale,
                         ::testing::Values(FormatSettings::English(), FormatSettings::German()),
                         [](const auto& info) { return info.param.DecimalSeparator == ',' ? "Comma" : "Point"; });

TEST(FilterText, NameFromATextIdUntilRenamed)
{
    EnglishTexts texts;
    CFilter filter(2300, 2301);
    ASSERT_TRUE(filter.FromText("2301 1 1 0 1 1.0E+0000 1.0E+0000"));
    EXPECT_EQ(filter.GetNameTextId(), 2301);
    EXPECT_EQ(filter.GetName(), "equal neighbor");
    EXPECT_EQ(filter.ToText().rfind("equal neighbor 1 1 0 1 ", 0), 0u);
    EXPECT_FALSE(filter.SetName(""));
    EXPECT_TRUE(filter.SetName("smooth"));
    EXPECT_FALSE(filter.SetName("smooth"));
    EXPECT_EQ(filter.GetNameTextId(), -1);
    EXPECT_EQ(filter.ToText().rfind("smooth 1 1 0 1 ", 0), 0u);
}

TEST(FilterText, ASecondTextLeavesExactlyItsWeightsAndRings)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText(Plain(5, 5, 0, 0, {0, 1})));
    ASSERT_TRUE(filter.FromText("g 3 1 1 0 1 2.0E+0000 3.0E+0000 4.0E+0000"));
    EXPECT_EQ(filter.Weights, (std::vector<double>{2, 3, 4}));
    EXPECT_EQ(filter.RingCodes[0], 1);
    for (int i = 1; i < CFilter::MaxRings; ++i)
        EXPECT_EQ(filter.RingCodes[static_cast<size_t>(i)], -1) << i;
    EXPECT_EQ(filter.ToText(), "g 3 1 1 0 1 2.0E+0000 3.0E+0000 4.0E+0000");
}

TEST(FilterKind, SetsParameterCountAndDefaultsEveryTime)
{
    EnglishTexts texts;
    CFilter filter(2300, 2301);
    EXPECT_EQ(filter.GetKindList().Count(), 8);
    EXPECT_EQ(filter.GetKindList()[6], "abs(median(M0)-average(M0))");
    const struct {
        int kind, count;
        double a, b;
    } cases[] = {{0, 0, 7, 7}, {1, 0, 7, 7}, {2, 1, 1, 7}, {3, 2, 1, 1}, {4, 1, 1, 7},
                 {5, 1, 1, 7}, {6, 0, 7, 7}, {7, 2, 1, 1}};
    for (const auto& c : cases) {
        filter.Params = {7, 7, 7};
        ASSERT_TRUE(filter.SetKind(c.kind));
        EXPECT_EQ(filter.GetParamCount(), c.count) << c.kind;
        EXPECT_EQ(filter.Params[0], c.a) << c.kind;
        EXPECT_EQ(filter.Params[1], c.b) << c.kind;
        EXPECT_EQ(filter.Params[2], 7) << c.kind;
    }
    EXPECT_FALSE(filter.SetKind(8));
    EXPECT_FALSE(filter.SetKind(-1));
    EXPECT_EQ(filter.GetKind(), 7);
}

// --- border rings

// A padded grid of (cols + 2 r) x (rows + 2 r) cells with the data from
// column r and row r on; the room is filled with 0 as the analysis run does.
C2DArray Padded(const std::vector<std::vector<double>>& data, int r)
{
    const int cols = static_cast<int>(data.size());
    const int rows = static_cast<int>(data[0].size());
    C2DArray grid(cols + 2 * r, rows + 2 * r, true, 0.0);
    for (int i = 0; i < cols; ++i)
        for (int j = 0; j < rows; ++j)
            grid[i + r][j + r] = data[static_cast<size_t>(i)][static_cast<size_t>(j)];
    return grid;
}

TEST(FilterBorders, CodeZeroCopiesOutwardAndCornersTakeTheMean)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText(Plain(5, 5, 0, 0, {0, 0})));
    // columns of rows: column 0 holds 1, 2, 3; column 1 holds 4, 5, 6
    C2DArray grid = Padded({{1, 2, 3}, {4, 5, 6}}, 2);
    ASSERT_TRUE(filter.PadBorders(2, 2, 3, 4, grid.Get()));
    // Ring 0: edges copy their neighbour, corners the mean of three.
    EXPECT_EQ(grid[2][1], 1);
    EXPECT_EQ(grid[3][5], 6);
    EXPECT_EQ(grid[1][3], 2);
    EXPECT_EQ(grid[4][3], 5);
    EXPECT_DOUBLE_EQ(grid[1][1], (1 + 1 + 1) / 3.0);
    EXPECT_DOUBLE_EQ(grid[4][5], 6);
    // Ring 1 copies ring 0, its corners included.
    EXPECT_DOUBLE_EQ(grid[1][0], grid[1][1]);
    EXPECT_EQ(grid[0][4], 3);
    EXPECT_DOUBLE_EQ(grid[0][0], grid[1][1]);
}

TEST(FilterBorders, OtherCodesKeepTheEdgesAndAverageOnlyTheCorners)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText(Plain(3, 3, 0, 0, {1})));
    C2DArray grid = Padded({{3, 6}, {9, 12}}, 1);
    filter.PadBorders(1, 1, 2, 2, grid.Get());
    EXPECT_EQ(grid[1][0], 0); // the edge as the caller left it
    EXPECT_DOUBLE_EQ(grid[0][0], 1.0);   // (3 + 0 + 0) / 3
    EXPECT_DOUBLE_EQ(grid[3][3], 4.0);   // (12 + 0 + 0) / 3
}

TEST(FilterBorders, CornersAverageOnlyNeighboursThatHoldAValue)
{
    CFilter copying;
    ASSERT_TRUE(copying.FromText(Plain(3, 3, 0, 0, {0})));
    C2DArray grid = Padded({{MF_NO_VALUE, 2}, {4, MF_MARKED_NO_VALUE}}, 1);
    copying.PadBorders(1, 1, 2, 2, grid.Get());
    EXPECT_EQ(grid[1][0], MF_NO_VALUE); // markers are copied like values
    EXPECT_EQ(grid[0][0], MF_NO_VALUE); // no neighbour holds a value
    EXPECT_EQ(grid[3][3], MF_NO_VALUE);
    EXPECT_EQ(grid[3][0], 4);
    EXPECT_EQ(grid[0][3], 2);

    CFilter keeping;
    ASSERT_TRUE(keeping.FromText(Plain(3, 3, 0, 0, {1})));
    C2DArray kept = Padded({{MF_NO_VALUE, 2}, {4, 5}}, 1);
    kept[0][1] = 6; // edges the caller filled
    kept[1][0] = 3;
    keeping.PadBorders(1, 1, 2, 2, kept.Get());
    EXPECT_EQ(kept[0][0], 4.5); // (6 + 3) / 2: the marker left out
    EXPECT_DOUBLE_EQ(kept[0][3], 2.0 / 3.0); // (2 + 0 + 0) / 3
}

// Fields of one value from the smallest real to the largest: a corner is
// the finite mean of its neighbours, that value.
TEST(FilterBorders, CornersOfValuesAtTheEndsOfTheRangeAreTheirFiniteMean)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText(Plain(3, 3, 0, 0, {0})));
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            HangGuard guard("corners of " + std::to_string(v));
            C2DArray grid = Padded({{v, v}, {v, v}}, 1);
            filter.PadBorders(1, 1, 2, 2, grid.Get());
            for (const auto& [x, y] : {std::pair {0, 0}, {0, 3}, {3, 0}, {3, 3}})
                EXPECT_DOUBLE_EQ(grid[x][y], v) << v << " at " << x << "," << y;
        }
    }
}

TEST(FilterBorders, AOneCellMaskHasNoRing)
{
    CFilter filter;
    ASSERT_TRUE(filter.FromText("one 1 1 2 1 2.0E+0000 1.0E+0000"));
    EXPECT_EQ(filter.RingCount(), 0);
    EXPECT_EQ(filter.ToText(), "one 1 1 2 1 2.0E+0000 1.0E+0000");
    C2DArray grid = Grid({{5, 6}});
    filter.PadBorders(0, 0, 0, 1, grid.Get());
    EXPECT_EQ(grid[0][0], 5);
    EXPECT_EQ(grid[0][1], 6);
    EXPECT_DOUBLE_EQ(filter.ApplyAt(0, 1, grid.Get()), 3.0);
}

// --- output cells against a direct computation

struct Masked {
    double value, weight, turned;
};

// The cells under the mask at (x, y): mask cell (a, b) covers
// (x - w/2 + a, y - h/2 + b); the turned weight is that of (w-1-a) * w + b
// for a square mask.
std::vector<Masked> Window(double** grid, int x, int y, int w, int h, const std::vector<double>& weights)
{
    std::vector<Masked> cells;
    for (int a = 0; a < w; ++a)
        for (int b = 0; b < h; ++b) {
            const double weight = weights[static_cast<size_t>(b * w + a)];
            const double turned = w == h ? weights[static_cast<size_t>((w - 1 - a) * w + b)] : weight;
            cells.push_back({grid[x - w / 2 + a][y - h / 2 + b], weight, turned});
        }
    return cells;
}

// The formulas computed straight from their definitions, in the reals of
// Real: long double holds every sum and square of a window of doubles.
template <typename Real>
Real Corr(const std::vector<Masked>& cells, bool turned)
{
    Real values = 0, weights = 0;
    const Real n = static_cast<Real>(cells.size());
    for (const Masked& c : cells)
        if (IsDefinedValue(c.value)) {
            values += c.value;
            weights += c.weight;
        }
    Real cross = 0, vv = 0, ww = 0;
    for (const Masked& c : cells)
        if (IsDefinedValue(c.value)) {
            const Real dv = c.value - values / n;
            cross += dv * ((turned ? c.turned : c.weight) - weights / n);
            vv += dv * dv;
            ww += (c.weight - weights / n) * (c.weight - weights / n);
        }
    if (vv > 0 && ww > 0)
        return cross / std::sqrt(vv * ww);
    return vv + ww == 0 ? 1 : 0;
}

template <typename Real = double>
Real Direct(double** grid, int x, int y, int w, int h, const std::vector<double>& weights, int kind, double a,
            double b)
{
    const double own = grid[x][y];
    if (!IsDefinedValue(own))
        return own;
    const std::vector<Masked> cells = Window(grid, x, y, w, h, weights);
    Real m0 = 0, m90 = 0, weightSum = 0, allWeights = 0;
    int valued = 0;
    std::vector<double> ones;
    for (const Masked& c : cells) {
        allWeights += c.weight;
        if (!IsDefinedValue(c.value))
            continue;
        ++valued;
        m0 += static_cast<Real>(c.weight) * c.value;
        m90 += static_cast<Real>(c.turned) * c.value;
        weightSum += c.weight;
        if (c.weight == 1)
            ones.push_back(c.value);
    }
    std::sort(ones.begin(), ones.end());
    const size_t k = ones.size();
    const Real median = k == 0 ? NAN : k % 2 ? ones[k / 2] : (static_cast<Real>(ones[k / 2 - 1]) + ones[k / 2]) / 2;
    switch (kind) {
    case 0: return m0 / valued;
    case 1: return allWeights == 0 ? own : m0 / allWeights;
    case 2: return a == 0 ? own : m0 / (valued / static_cast<Real>(cells.size()) * a);
    case 3: return std::sqrt(std::max<Real>(0, a * m0 * m0 + b * m90 * m90));
    case 4: return k == 0 || a == 0 ? own : median / a;
    case 5: return k == 0 || a == 0 ? 0 : own - median / a;
    case 6: return k == 0 || weightSum == 0 ? 0 : std::trunc(std::fabs(median - m0 / weightSum));
    default: return std::fabs(Corr<Real>(cells, false)) * a + std::fabs(Corr<Real>(cells, true)) * b;
    }
}

TEST(FilterApply, EveryKindMatchesTheDirectComputationOnRandomGrids)
{
    std::mt19937 random(7);
    const double weightChoices[] = {1, 1, 1, 0.5, 2, -1, 0};
    // Median sets from a few cells up to beyond the sorting network's 64.
    const struct {
        int w, h;
    } masks[] = {{3, 3}, {5, 5}, {2, 2}, {3, 1}, {1, 3}, {5, 3}, {9, 9}, {13, 13}};
    for (const auto& mask : masks) {
        for (int kind = 0; kind < 8; ++kind) {
            for (int round = 0; round < 4; ++round) {
                const int rings = std::max(mask.w, mask.h) / 2;
                std::vector<std::vector<double>> data(5, std::vector<double>(4));
                for (auto& column : data)
                    for (double& v : column) {
                        const int pick = static_cast<int>(random() % 10);
                        v = pick == 0 ? MF_NO_VALUE : pick == 1 ? MF_MARKED_NO_VALUE : double(random() % 21) - 5;
                    }
                std::vector<double> weights(static_cast<size_t>(mask.w * mask.h));
                for (double& weight : weights)
                    weight = weightChoices[random() % 7];
                CFilter filter;
                std::string text = "r " + std::to_string(mask.w) + " " + std::to_string(mask.h) + " "
                                   + std::to_string(kind) + " 0";
                for (int i = 0; i < rings; ++i)
                    text += " 0";
                for (double weight : weights)
                    text += " " + FloatToStr(weight);
                ASSERT_TRUE(filter.FromText(text)) << text;
                const double a = round == 3 ? 0.0 : 0.5 + round;
                const double b = round == 2 ? -3.0 : 1.5;
                filter.Params = {a, b, 0};
                C2DArray grid = Padded(data, rings);
                filter.PadBorders(rings, rings, rings + 4, rings + 3, grid.Get());
                for (int x = rings; x < rings + 5; ++x)
                    for (int y = rings; y < rings + 4; ++y) {
                        const double expected = Direct(grid.Get(), x, y, mask.w, mask.h, weights, kind, a, b);
                        const double got = filter.ApplyAt(x, y, grid.Get());
                        ASSERT_TRUE(std::isfinite(got)) << text << " at " << x << "," << y;
                        if (!IsDefinedValue(expected))
                            ASSERT_EQ(got, expected) << text;
                        else
                            ASSERT_NEAR(got, expected, 1e-9 * std::max(1.0, std::fabs(expected)))
                                << text << " kind " << kind << " at " << x << "," << y;
                    }
            }
        }
    }
}

// A whole column at once gives ApplyAt's values bit for bit: the median
// formulas with all weights 1 over windows of up to 64 cells (and one of
// 81, which stays with ApplyAt), on grids with markers, edges, many ties,
// 0 beside -0 and NaN now and then, over more rows than one block; with
// every copy of the vector code that this processor can run.
TEST(FilterApply, ColumnsGiveTheCellByCellValuesBitForBit)
{
    const std::vector<std::string> copies = MedianCopies();
    ASSERT_FALSE(copies.empty());
    for (const std::string& copy : copies) {
        SCOPED_TRACE("copy " + copy);
        ASSERT_TRUE(ChooseMedianCopy(copy));
        ASSERT_EQ(MedianCopyName(), copy);
        std::mt19937 random(101);
        const struct {
            int w, h;
        } masks[] = {{3, 1}, {2, 2}, {3, 3}, {5, 5}, {5, 3}, {1, 5}, {7, 7}, {9, 7}, {9, 9}};
        const double specials[] = {0.0, -0.0, std::nan(""), MF_NO_VALUE, MF_MARKED_NO_VALUE};
        for (const auto& mask : masks) {
            for (int kind : {4, 5, 6}) {
                for (int round = 0; round < 4; ++round) {
                    const int rings = std::max(mask.w, mask.h) / 2;
                    const int columns = 6, rows = 75;
                    // Rounds 0 and 1 few specials, 2 many, 3 none: whole blocks
                    // without a marker and blocks full of them.
                    const int specialShare = round == 2 ? 4 : round == 3 ? 0 : 40;
                    std::vector<std::vector<double>> data(columns, std::vector<double>(rows));
                    for (auto& column : data)
                        for (double& v : column) {
                            const int pick = static_cast<int>(random() % 200);
                            const double tie = double(random() % 9) - 4 + (round == 1 ? 0.25 : 0);
                            v = specialShare && pick % specialShare == 0 ? specials[random() % 5] : tie;
                        }
                    CFilter filter;
                    std::string text = "m " + std::to_string(mask.w) + " " + std::to_string(mask.h) + " "
                                       + std::to_string(kind) + " 0";
                    for (int i = 0; i < rings; ++i)
                        text += " 0";
                    for (int i = 0; i < mask.w * mask.h; ++i)
                        text += " 1";
                    ASSERT_TRUE(filter.FromText(text)) << text;
                    filter.Params = {round == 0 ? 0.0 : 0.5 + round, 1, 0};
                    C2DArray grid = Padded(data, rings);
                    filter.PadBorders(rings, rings, rings + columns - 1, rings + rows - 1, grid.Get());
                    for (int x = rings; x < rings + columns; ++x) {
                        std::vector<double> cellByCell(rows), column(rows);
                        const double weightSumBefore = filter.WeightSum;
                        for (int y = 0; y < rows; ++y)
                            cellByCell[static_cast<size_t>(y)] = filter.ApplyAt(x, rings + y, grid.Get());
                        const double weightSum = filter.WeightSum;
                        filter.WeightSum = weightSumBefore;
                        filter.ApplyColumn(x, rings, rows, grid.Get(), column.data());
                        for (int y = 0; y < rows; ++y)
                            ASSERT_EQ(std::memcmp(&cellByCell[static_cast<size_t>(y)], &column[static_cast<size_t>(y)],
                                                  sizeof(double)),
                                      0)
                                << text << " at " << x << "," << y << ": " << cellByCell[static_cast<size_t>(y)]
                                << " != " << column[static_cast<size_t>(y)];
                        EXPECT_EQ(filter.WeightSum, weightSum) << text;
                    }
                }
            }
        }
    }
    ChooseMedianCopy(copies.front());
}

// A field's 5 x 5 median through the filter run (which sorts the rows of
// a block of windows once and shares them between neighbouring windows)
// gives each window's own value bit for bit, with every copy of the vector
// code this processor can run, on the fields where shared rows could differ:
// zeros of both signs, NaN, infinities, the ends of the range, ties, steps
// at blocks' edges, the cells by the field's borders, and columns of one
// block, a block and one cell, and more.
TEST(FilterApply, FiveByFiveMedianOfARunKeepsEachWindowsOwnValue)
{
    const struct {
        const char* name;
        double (*value)(int x, int y);
    } fields[] = {
        {"all equal", [](int, int) { return 3.5; }},
        {"0 and -0 alone", [](int x, int y) { return (x * 3 + y) % 4 == 1 ? -0.0 : 0.0; }},
        {"-0 alone", [](int, int) { return -0.0; }},
        {"-0 in one window of a middle 0", [](int x, int y) { return x == 4 && y == 40 ? -0.0 : double((x + y) % 3 - 1); }},
        {"-0 beside middles that are not 0", [](int x, int y) { return x == 2 && y == 9 ? -0.0 : 5.0 + (x * 7 + y) % 4; }},
        {"0 without -0", [](int x, int y) { return double((x * 7 + y * 3) % 5 - 2); }},
        {"one NaN", [](int x, int y) { return x == 3 && y == 37 ? std::nan("") : double((x * 5 + y * 11) % 13); }},
        {"NaN in every block", [](int x, int y) { return y % 29 == 7 ? std::nan("") : double((x * 5 + y * 11) % 13); }},
        {"+inf beside -inf", [](int x, int y) { return y % 3 ? double(x - y) : (x % 2 ? HUGE_VAL : -HUGE_VAL); }},
        {"ends of the range", [](int x, int y) {
             const double ends[] = {DBL_MAX, -DBL_MAX, 5e-324, -5e-324, DBL_MIN, 1.0};
             return ends[(x * 5 + y * 7) % 6];
         }},
        {"few values, many ties", [](int x, int y) { return double((x * y) % 3); }},
        {"steps at blocks' edges", [](int x, int y) { return y % 64 < 32 ? 1.0 + x : 2.0 - x; }},
        {"rising", [](int x, int y) { return x * 1000.0 + y; }},
        {"falling", [](int x, int y) { return -x * 1000.0 - y; }},
    };
    const std::vector<std::string> copies = MedianCopies();
    for (const std::string& copy : copies) {
        ASSERT_TRUE(ChooseMedianCopy(copy));
        for (const auto& field : fields)
            for (int rows : {33, 64, 65, 68, 131}) {
                SCOPED_TRACE(copy + ", " + field.name + ", " + std::to_string(rows) + " rows");
                const int columns = 7, rings = 2;
                CDoubleVectorVector values(columns, CDoubleVector(static_cast<size_t>(rows)));
                for (int x = 0; x < columns; ++x)
                    for (int y = 0; y < rows; ++y)
                        values[static_cast<size_t>(x)][static_cast<size_t>(y)] = field.value(x, y);
                CFilter filter;
                ASSERT_TRUE(filter.FromText(Plain(5, 5, 4, 1, {0, 0})));
                CFilterRun run;
                CDoubleVectorVector result;
                run.Apply(filter, values, result);
                // The run takes a value that is none (an infinity, NaN) as no
                // value, and keeps a result beyond the reals as none.
                CDoubleVectorVector kept = values;
                for (CDoubleVector& column : kept)
                    for (double& v : column)
                        v = std::isfinite(v) ? v : MF_NO_VALUE;
                C2DArray grid = Padded(kept, rings);
                filter.PadBorders(rings, rings, rings + columns - 1, rings + rows - 1, grid.Get());
                for (int x = 0; x < columns; ++x)
                    for (int y = 0; y < rows; ++y) {
                        std::size_t left = 0;
                        const double own = KeptInRange(filter.ApplyAt(rings + x, rings + y, grid.Get()), left);
                        const double got = result[static_cast<size_t>(x)][static_cast<size_t>(y)];
                        ASSERT_EQ(std::memcmp(&own, &got, sizeof(double)), 0)
                            << "at " << x << "," << y << ": " << own << " != " << got;
                    }
            }
    }
    ChooseMedianCopy(copies.front());
}

// A 3 x 3 filter of the kind with all weights 1 over one window.
double OneWindow(int kind, const std::vector<double>& window, double a = 1, double b = 1,
                 std::vector<double> weights = std::vector<double>(9, 1.0))
{
    CFilter filter;
    std::string text = "w 3 3 " + std::to_string(kind) + " 0 0";
    for (double weight : weights)
        text += " " + FloatToStr(weight);
    EXPECT_TRUE(filter.FromText(text)) << text;
    filter.Params = {a, b, 0};
    C2DArray grid(3, 3, true, 0);
    for (int i = 0; i < 9; ++i)
        grid[i % 3][i / 3] = window[static_cast<size_t>(i)];
    return filter.ApplyAt(1, 1, grid.Get());
}

// Readings of one window near magnitude m: (1 + (7c + 3r + p) mod 11) / 12
// of it, finite at every magnitude; p shifts the pattern.
std::vector<double> PatternWindow(double m, int p)
{
    std::vector<double> window(9);
    for (int i = 0; i < 9; ++i)
        window[static_cast<size_t>(i)] =
            static_cast<double>(m * static_cast<long double>(1 + (7 * (i % 3) + 3 * (i / 3) + p) % 11) / 12);
    return window;
}

// The gradient sqrt(A M0^2 + B M90^2) of the shipped 3 x 3 Sobel mask, with
// A or B negative among them, and from the smallest subnormal to the
// largest real, over windows at every magnitude of either
// sign: terms beyond the largest real of both signs still give the root
// of their exact difference (long double holds the sums and squares), 0
// where that is not above 0, and never a root lost to NaN.
TEST(FilterApply, GradientUnderEveryParameterIsTheRootOfTheExactRadicand)
{
    const std::vector<double> sobel = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    int wrong = 0, cases = 0;
    for (const double magnitude : EndMagnitudes())
        for (const double m : {magnitude, -magnitude})
            for (int p = 0; p < 11; ++p)
                for (const auto& [a, b] :
                     {std::pair(-1.0, 1.0), std::pair(1.0, -1.0), std::pair(-2.5, 0.5), std::pair(1.0, 1.0),
                      std::pair(-1.0, -1.0), std::pair(1e-300, 1.0), std::pair(1.0, -1e-300),
                      std::pair(1e-300, 1e-300), std::pair(kSmallest, -kSmallest), std::pair(1e300, 1.0),
                      std::pair(kLargest, -1.0), std::pair(-kLargest, kLargest)}) {
                    const std::vector<double> window = PatternWindow(m, p);
                    long double m0 = 0, m90 = 0;
                    for (int i = 0; i < 9; ++i) {
                        const int c = i % 3, r = i / 3;
                        m0 += sobel[static_cast<size_t>(i)] * static_cast<long double>(window[static_cast<size_t>(i)]);
                        m90 += sobel[static_cast<size_t>((2 - c) * 3 + r)]
                               * static_cast<long double>(window[static_cast<size_t>(i)]);
                    }
                    const long double radicand = a * m0 * m0 + b * m90 * m90;
                    const long double size = std::fabs(a) * m0 * m0 + std::fabs(b) * m90 * m90;
                    const double expected = radicand > 0 ? static_cast<double>(std::sqrt(radicand)) : 0.0;
                    const double got = OneWindow(3, window, a, b, sobel);
                    ++cases;
                    bool right;
                    if (!std::isfinite(expected)) {
                        right = !std::isfinite(got) || got == MF_NO_VALUE;
                    } else {
                        // The radicand rounded within the size of its terms,
                        // the root within its last places.
                        const long double roots = static_cast<long double>(got) + expected;
                        const long double tolerance = std::max<long double>(4 * DBL_EPSILON * expected, 2 * kSmallest)
                                                      + 16 * DBL_EPSILON * size / std::max(roots, 1e-4000L);
                        right = std::isfinite(got) && std::fabs(got - static_cast<long double>(expected)) <= tolerance;
                    }
                    if (!right && ++wrong <= 5)
                        ADD_FAILURE() << "m " << m << " p " << p << " A " << a << " B " << b << ": " << got
                                      << " for " << expected;
                }
    EXPECT_EQ(wrong, 0) << "of " << cases;
}

// The shipped Laplace mask (kind M0/A, A = 1) leaves its corners out: a
// large reading there changes nothing, also where the other readings are
// so small that their products fall below the normal reals.
TEST(FilterApply, LaplaceIgnoresItsWeightZeroCornersAtEveryMagnitude)
{
    const std::vector<double> laplace = {0, -1, 0, -1, 4, -1, 0, -1, 0};
    int wrong = 0, cases = 0;
    for (const double magnitude : EndMagnitudes())
        for (const double m : {magnitude, -magnitude})
            for (int p = 0; p < 11; ++p)
                for (const double corner : {0.0, 1e10, -1e300, kLargest}) {
                    std::vector<double> window = PatternWindow(m, p);
                    for (const int i : {0, 2, 6, 8})
                        window[static_cast<size_t>(i)] = corner;
                    long double m0 = 0, size = 0;
                    for (int i = 0; i < 9; ++i) {
                        const long double term = laplace[static_cast<size_t>(i)] * static_cast<long double>(window[static_cast<size_t>(i)]);
                        m0 += term;
                        size += std::fabs(term);
                    }
                    const double expected = static_cast<double>(m0);
                    const double got = OneWindow(2, window, 1, 0, laplace);
                    ++cases;
                    const bool right = !std::isfinite(expected)
                                           ? !std::isfinite(got)
                                           : std::isfinite(got)
                                                 && std::fabs(got - m0) <= 8 * DBL_EPSILON * size + 2 * kSmallest;
                    if (!right && ++wrong <= 5)
                        ADD_FAILURE() << "m " << m << " p " << p << " corner " << corner << ": " << got << " for "
                                      << expected;
                }
    EXPECT_EQ(wrong, 0) << "of " << cases;
}

TEST(FilterApply, EdgeCasesOfTheFormulas)
{
    const double n = MF_NO_VALUE, m = MF_MARKED_NO_VALUE;
    // Marked corners leave the mean of the five other cells.
    EXPECT_DOUBLE_EQ(OneWindow(0, {n, 2, m, 4, 5, 6, m, 8, n}), (2 + 4 + 5 + 6 + 8) / 5.0);
    // A marked output cell comes back unchanged, bit for bit, whatever the kind.
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(OneWindow(kind, {1, 2, 3, 4, m, 6, 7, 8, 9}), m) << kind;
        EXPECT_EQ(OneWindow(kind, {1, 2, 3, 4, n, 6, 7, 8, 9}), n) << kind;
    }
    // Median of 1 ... 9 over A, and of an even count the mean of the middle two.
    EXPECT_DOUBLE_EQ(OneWindow(4, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 2), 2.5);
    EXPECT_DOUBLE_EQ(OneWindow(4, {1, 2, 3, 4, 5, 6, 7, 8, n}, 1), 4.5);
    EXPECT_DOUBLE_EQ(OneWindow(5, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1), 0.0);
    // Median 0, mean 2.7: kind 6 gives the whole number 2.
    EXPECT_EQ(OneWindow(6, {0, 0, 0, 0, 0, 0, 0, 0, 24.3}), 2.0);
    // Equal values: A + B under equal weights, 0 under unequal ones.
    EXPECT_DOUBLE_EQ(OneWindow(7, std::vector<double>(9, 4.0), 2, 3), 5.0);
    EXPECT_DOUBLE_EQ(OneWindow(7, std::vector<double>(9, 4.0), 2, 3, {1, 2, 1, 2, 1, 2, 1, 2, 1}), 0.0);
    // Weights adding up to 0 (kind 1) and A = 0 (kind 2): the cell's own value.
    EXPECT_EQ(OneWindow(1, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 1, {1, -1, 1, -1, 0, 1, -1, 1, -1}), 5);
    EXPECT_EQ(OneWindow(2, {1, 2, 3, 4, 5, 6, 7, 8, 9}, 0), 5);
}

// Windows from the smallest real to the largest with either sign. Equal
// values correlate fully (A + B) with equal weights, whatever their mean's
// rounding, and not at all with unequal ones. A window of powers of two
// times the value has the correlation of the powers alone and their
// gradient times the value, as long as that is a real.
TEST(FilterApply, CorrelationAndGradientOverWindowsAtTheEndsOfTheRange)
{
    const std::vector<double> ones(9, 1.0), tenths(9, 0.1), unequal = {1, 2, 1, 2, 1, 2, 1, 2, 1};
    const std::vector<double> sobel = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    const std::vector<double> powers = {1, 0.5, 0.25, 0.125, 0.0625, 0.5, 1, 0.25, 0.125};
    const double correlation = OneWindow(7, powers, 2, 3, sobel);
    const long double gradient = OneWindow(3, powers, 1, 1, sobel);
    ASSERT_GT(correlation, 0);
    ASSERT_GT(gradient, 0);
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            HangGuard guard("correlation and gradient of " + std::to_string(v));
            const std::vector<double> equal(9, v);
            char where[40];
            std::snprintf(where, sizeof where, "%.17g", v);
            EXPECT_EQ(OneWindow(7, equal, 2, 3, ones), 5.0) << where;
            EXPECT_EQ(OneWindow(7, equal, 2, 3, tenths), 5.0) << where;
            EXPECT_EQ(OneWindow(7, equal, 2, 3, unequal), 0.0) << where;
            if (m < DBL_MIN)
                continue; // the powers of subnormal values are rounded
            std::vector<double> window;
            for (const double p : powers)
                window.push_back(v * p);
            EXPECT_NEAR(OneWindow(7, window, 2, 3, sobel), correlation, 1e-14) << where;
            const long double exact = gradient * m;
            const double got = OneWindow(3, window, 1, 1, sobel);
            if (exact > DBL_MAX)
                EXPECT_EQ(got, kInf) << where;
            else
                EXPECT_NEAR(got / exact, 1.0, 1e-14) << where << ": " << got;
        }
    }
}

// The weighted means and M0 over A over windows at the ends of the range of
// reals, under weights and A from the smallest subnormal to the largest
// real: each is the exact answer rounded wherever that is finite, however
// small or large the products and sums on the way.
TEST(FilterApply, WeightedMeansAndQuotientsOfAOverTheEndsOfTheRange)
{
    auto apply = [](int kind, const std::vector<double>& window, double weight, double a) {
        CFilter filter;
        EXPECT_TRUE(filter.FromText("w 3 3 " + std::to_string(kind) + " 0 0 1 1 1 1 1 1 1 1 1"));
        filter.Weights.assign(9, weight);
        filter.Params = {a, 1, 0};
        C2DArray grid(3, 3, true, 0);
        for (int i = 0; i < 9; ++i)
            grid[i % 3][i / 3] = window[static_cast<size_t>(i)];
        return filter.ApplyAt(1, 1, grid.Get());
    };
    const double weights[] = {kSmallest, 1e-300, 1e-15, 1, 1e15, 1e19, 1e300, 1e308, kLargest};
    const double quotients[] = {kSmallest, 1e-300, 1, 1e19, 1e300, 1.7e308, kLargest};
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            // Sixteenths of v from 1 to 9, and one value throughout.
            std::vector<double> rising, flat(9, v);
            for (int k = 1; k <= 9; ++k)
                rising.push_back(v * (k / 16.0));
            for (const std::vector<double>* window : {&rising, &flat}) {
                long double sum = 0;
                for (const double cell : *window)
                    sum += cell;
                for (const double w : weights) {
                    for (int kind : {0, 1, 2}) {
                        for (const double a : quotients) {
                            if (kind != 2 && a != 1)
                                continue;
                            long double exact = kind == 0   ? sum * w / 9
                                                : kind == 1 ? sum / 9
                                                            : sum * w / a;
                            const double got = apply(kind, *window, w, a);
                            char where[160];
                            std::snprintf(where, sizeof where, "kind %d of %.17g (%s) weights %.17g A %.17g", kind, v,
                                          window == &flat ? "flat" : "rising", w, a);
                            if (std::fabs(exact) > DBL_MAX)
                                EXPECT_EQ(got, exact > 0 ? kInf : -kInf) << where;
                            else
                                EXPECT_NEAR(got, static_cast<double>(exact),
                                            std::max(1e-14 * std::fabs(static_cast<double>(exact)), kSmallest))
                                    << where;
                        }
                    }
                }
            }
        }
    }
}

// Magnitudes at which square sums of a window still are reals while their
// products are not, beside the ends of the range.
std::vector<double> MagnitudesWithSquareEnds()
{
    std::vector<double> values = EndMagnitudes();
    for (const double m : {1e153, 3e153, 1e155})
        values.push_back(m);
    return values;
}

// A correlation does not depend on the readings' scale: every window of
// normal readings correlates with the mask as its pattern does at 1.
TEST(FilterApply, CorrelationIsTheSameAtEveryScaleOfTheReadings)
{
    const std::vector<std::vector<double>> masks = {{-1, 0, 1, -2, 0, 2, -1, 0, 1}, {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                                    {1e150, 0, 1, 1, 2, 3, 0, 0, 1e-150}};
    int wrong = 0, cases = 0;
    for (const std::vector<double>& mask : masks)
        for (int p = 0; p < 11; ++p) {
            const double atOne = OneWindow(7, PatternWindow(1, p), 2, 3, mask);
            for (const double m : MagnitudesWithSquareEnds())
                for (const double v : {m, -m}) {
                    if (m < 1e-290)
                        continue; // a pattern below the normal reals is rounded
                    const double got = OneWindow(7, PatternWindow(v, p), 2, 3, mask);
                    ++cases;
                    if (!(std::fabs(got - atOne) <= 1e-12) && ++wrong <= 5)
                        ADD_FAILURE() << "readings of " << v << ", pattern " << p << ": " << got << " for " << atOne;
                }
        }
    EXPECT_EQ(wrong, 0) << "of " << cases;
}

// Weights that add up to exactly 0 leave M0 over the sum of weights the
// cell's own value, bit for bit, however large the weights and the
// readings: also where adding them up in order passes the largest real.
TEST(FilterApply, WeightsAddingUpToZeroLeaveTheCellItsOwnValue)
{
    int wrong = 0, cases = 0;
    for (const double w : {kSmallest, 1e-300, 1.0, 1e300, kLargest})
        for (const std::vector<double>& weights :
             {std::vector<double>{w, -w, w, -w, 0, w, -w, w, -w}, std::vector<double>{w, w, -w, -w, w, w, -w, -w, 0},
              std::vector<double>{w, -w, w, -w, w, -w, w, -w, 0}})
            for (const double m : MagnitudesWithSquareEnds())
                for (const double v : {m, -m})
                    for (int p = 0; p < 3; ++p) {
                        const std::vector<double> window = PatternWindow(v, p);
                        const double got = OneWindow(1, window, 1, 1, weights);
                        ++cases;
                        if (std::memcmp(&got, &window[4], sizeof got) != 0 && ++wrong <= 5)
                            ADD_FAILURE() << "weights " << weights[0] << ", " << weights[1] << " ... readings of " << v
                                          << ": " << got << " for " << window[4];
                    }
    EXPECT_EQ(wrong, 0) << "of " << cases;
}

// A large weight over a gap takes no part in the sums of the cells that
// hold a value (only in the sum of all weights): the results stay the
// exact ones rounded, and one beyond the largest real stays beyond it.
TEST(FilterApply, LargeWeightsOverGapsLeaveTheValuedCellsTheirDigits)
{
    int wrong = 0, cases = 0;
    for (const auto& [small, large] : {std::pair(1e-150, 1e150), std::pair(1e-300, 1e300), std::pair(1.0, kLargest)})
        for (int kind : {0, 1, 2, 3, 7})
            for (const double a : {1.0, 1e-300, 1e300})
                for (const double m : MagnitudesWithSquareEnds())
                    for (const double v : {m, -m}) {
                        if (m < 1e-290)
                            continue; // a pattern below the normal reals is rounded
                        std::vector<double> window = PatternWindow(v, 1);
                        window[0] = MF_NO_VALUE;
                        std::vector<double> weights;
                        for (int i = 0; i < 9; ++i)
                            weights.push_back(i == 0 ? large : small * (1 + i % 4));
                        CFilter filter;
                        std::string text = "w 3 3 " + std::to_string(kind) + " 0 0";
                        for (double weight : weights)
                            text += " " + FloatToStr(weight);
                        ASSERT_TRUE(filter.FromText(text)) << text;
                        filter.Weights = weights;
                        filter.Params = {a, 3, 0};
                        C2DArray grid(3, 3, true, 0);
                        for (int i = 0; i < 9; ++i)
                            grid[i % 3][i / 3] = window[static_cast<size_t>(i)];
                        const long double exact = Direct<long double>(grid.Get(), 1, 1, 3, 3, weights, kind, a, 3);
                        const double got = filter.ApplyAt(1, 1, grid.Get());
                        ++cases;
                        const bool right =
                            std::fabs(exact) > DBL_MAX
                                ? got == (exact > 0 ? kInf : -kInf)
                                : std::fabs(got - exact) <= std::max<long double>(1e-13L * std::fabs(exact), 4 * kSmallest);
                        if (!right && ++wrong <= 8)
                            ADD_FAILURE() << "kind " << kind << " weights " << small << " and " << large << " A " << a
                                          << " readings of " << v << ": " << got << " for "
                                          << static_cast<double>(exact);
                    }
    EXPECT_EQ(wrong, 0) << "of " << cases;
}

TEST(FilterApply, OpenCasesGiveFiniteResults)
{
    const std::vector<double> window = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::vector<double> noOnes(9, 2.0);
    // No cell of weight 1: no median.
    EXPECT_EQ(OneWindow(4, window, 1, 1, noOnes), 5);
    EXPECT_EQ(OneWindow(5, window, 1, 1, noOnes), 0);
    EXPECT_EQ(OneWindow(6, window, 1, 1, noOnes), 0);
    // A = 0 for the median kinds.
    EXPECT_EQ(OneWindow(4, window, 0), 5);
    EXPECT_EQ(OneWindow(5, window, 0), 0);
    // Valued weights adding up to 0: no mean.
    EXPECT_EQ(OneWindow(6, window, 1, 1, {1, -1, 1, -1, 1, -1, 1, -1, 0}), 0);
    // A negative radicand.
    EXPECT_EQ(OneWindow(3, window, -1, 0), 0);
    EXPECT_DOUBLE_EQ(OneWindow(3, window, 1, 0), 45);
}

} // namespace
