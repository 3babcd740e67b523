// Editing the edges of a field across its layers: the edge grids, the cell
// colours, moving column contents, deleting empty lines and inserting one.
#include "tests/data/EdgeFieldFixture.h"

#include "data/EdgeEdit.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

std::vector<int> EdgeGridColumn(const EdgeGridData& grid, int column)
{
    std::vector<int> cells;
    for (int r = 0; r < grid.Rows; ++r)
        cells.push_back(grid.At(column, r));
    return cells;
}

// Two layers; column 1 is full at the top, column 2 has no full point,
// column 3 holds a marked cell, column 4 nothing at all.
const EdgeFieldLayers kTwoLayers = {
    {". 1 . . .",
     "1 1 . . .",
     "1 1 1 m ."},
    {". 1 . . .",
     ". 1 . . .",
     "1 1 . . ."},
};

TEST(EdgeGrids, WalksStopAtTheFirstFullPoint)
{
    CMessfeld f;
    BuildEdgeField(f, kTwoLayers);
    const EdgeGrids g = ComputeEdgeGrids(f);

    ASSERT_EQ(g.Upper.Rows, 3); // column 2 walks every row
    EXPECT_EQ(EdgeGridColumn(g.Upper, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(EdgeGridColumn(g.Upper, 1), (std::vector<int>{2, -1, -1})); // empty below the full point
    EXPECT_EQ(EdgeGridColumn(g.Upper, 2), (std::vector<int>{0, 0, 1}));
    EXPECT_EQ(EdgeGridColumn(g.Upper, 3), (std::vector<int>{0, 0, 0}));

    // The lower grid keeps the lower edge in its last row.
    ASSERT_EQ(g.Lower.Rows, 3);
    EXPECT_EQ(EdgeGridColumn(g.Lower, 0), (std::vector<int>{-1, -1, 2}));
    EXPECT_EQ(EdgeGridColumn(g.Lower, 2), (std::vector<int>{0, 0, 1}));

    // Only the column of plain no-value cells is flagged, not the marked one.
    EXPECT_EQ(g.EmptyColumnFlags, (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST(EdgeGrids, FollowTheOrientation)
{
    CMessfeld f;
    BuildEdgeField(f, kTwoLayers, 3); // both mirrored
    EXPECT_EQ(EdgeFieldColumn(f, 0), 4);
    EXPECT_EQ(EdgeFieldRow(f, 0), 2);
    const EdgeGrids g = ComputeEdgeGrids(f);
    // What the view shows is the same; the field beneath is mirrored.
    EXPECT_EQ(EdgeGridColumn(g.Upper, 0), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(g.EmptyColumnFlags, (std::vector<int>{0, 0, 0, 0, 1}));
}

TEST(EdgeGrids, CellColours)
{
    constexpr int kWhite = 0xFFFFFF, kRed = 255;
    const int grey127 = 128 | 128 << 8 | 128 << 16; // 255 - 1 * (255 / 2)
    const int black = 1 | 1 << 8 | 1 << 16;          // 255 - 2 * 127
    struct Case {
        int count, layers;
        EdgeCellState state;
        int colour;
    } cases[] = {
        {0, 2, {}, kWhite},
        {1, 2, {}, grey127},
        {2, 2, {}, black},
        {-1, 2, {}, black}, // an empty cell counts as all layers
        {0, 2, {true, false, true, false, 0}, kRed},
        {0, 2, {true, false, false, true, 0}, kWhite},  // selected, but not moving
        {1, 2, {true, false, true, false, 0}, grey127}, // moving, but not a 0 point
        {0, 2, {false, true, false, true, 1}, kRed},
        {0, 2, {false, true, false, true, 0}, kWhite}, // column not flagged empty
        {0, 0, {}, kWhite},                            // no layers: no division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdgeCellColour(c.count, c.layers, c.state), c.colour) << c.count << " of " << c.layers;
}

TEST(EdgeMove, UpperEdgeClosesTheGapAndEmptiesTheLastRows)
{
    CMessfeld f;
    BuildEdgeField(f, {{"1 .", ". 2", ". 3", "4 4"}, {"1 .", ". .", "5 6", "4 4"}});
    const EdgeGrids g = ComputeEdgeGrids(f);
    // Column 0: counts 2 at the top is full: nothing to move. Column 1: "0" at rows 0..1.
    EdgeSelection sel{0, 0, 1, 1};
    ASSERT_TRUE(MoveEdgeColumnContents(f, g.Upper, false, sel));
    EXPECT_EQ(EdgeDisplayRows(f, 0), (std::vector<std::string>{"1 2", ". 3", ". 4", "4 ."}));
    EXPECT_EQ(EdgeDisplayRows(f, 1), (std::vector<std::string>{"1 .", ". 6", "5 4", "4 ."}));
}

TEST(EdgeMove, LowerEdgeEmptiesTheFirstRows)
{
    CMessfeld f;
    BuildEdgeField(f, {{"1 1", "2 2", "3 .", "4 ."}, {"1 1", "2 2", "3 .", "4 ."}});
    const EdgeGrids g = ComputeEdgeGrids(f);
    ASSERT_EQ(g.Lower.Rows, 3);
    EXPECT_EQ(EdgeGridColumn(g.Lower, 1), (std::vector<int>{2, 0, 0}));
    EdgeSelection sel{1, 1, 1, 2};
    ASSERT_TRUE(MoveEdgeColumnContents(f, g.Lower, true, sel));
    for (int layer : {0, 1})
        EXPECT_EQ(EdgeDisplayRows(f, layer), (std::vector<std::string>{"1 .", "2 .", "3 1", "4 2"}));
}

TEST(EdgeMove, AFirstCellOtherThanZeroMovesNothing)
{
    CMessfeld f;
    BuildEdgeField(f, kTwoLayers);
    const std::vector<std::string> before = EdgeDisplayRows(f, 0);
    const EdgeGrids g = ComputeEdgeGrids(f);
    EXPECT_FALSE(MoveEdgeColumnContents(f, g.Upper, false, EdgeSelection{0, 1, 0, 2})); // starts at a "1"
    EXPECT_FALSE(MoveEdgeColumnContents(f, g.Upper, false, EdgeSelection{}));          // no selection
    EXPECT_EQ(EdgeDisplayRows(f, 0), before);
}

TEST(EdgeClear, MarkedColumnsAndEmptyEdgesGoNeverBelowTwoLines)
{
    CMessfeld f;
    // Column 0 empty (leading), column 2 empty in the middle, column 4 marked
    // only (trailing), row 0 empty (leading).
    BuildEdgeField(f, {{". . . . .", ". 1 . 2 m", ". 3 . 4 ."}, {". . . . .", ". . . . .", ". . . 5 ."}});
    const EdgeGrids g = ComputeEdgeGrids(f);
    EXPECT_EQ(g.EmptyColumnFlags, (std::vector<int>{1, 0, 1, 0, 0}));
    const EdgeSelection sel{2, 0, 2, 2};
    ASSERT_TRUE(ClearEmptyEdgeLines(f, g.EmptyColumnFlags, &sel));
    EXPECT_EQ(f.Columns, 2);
    EXPECT_EQ(f.Rows, 2);
    EXPECT_EQ(EdgeDisplayRows(f, 0), (std::vector<std::string>{"1 2", "3 4"}));
    EXPECT_EQ(EdgeDisplayRows(f, 1), (std::vector<std::string>{". .", ". 5"}));
    // The marked middle column closes up from the high end, the trimmed
    // edges take their own positions.
    EXPECT_EQ(f.XRuler, (std::vector<int>{100, 200}));
    EXPECT_EQ(f.YRuler, (std::vector<int>{50, 0}));
    EXPECT_EQ(f.Width, 100);
    EXPECT_EQ(f.XOffset, 100);
    EXPECT_EQ(f.Height, 50);
    EXPECT_EQ(f.YOffset, 0);
    unsigned code = 0;
    EXPECT_TRUE(f.CheckConsistency(code)) << code;

    // An empty field of two by two stays two by two.
    CMessfeld empty;
    BuildEdgeField(empty, {{". .", ". ."}});
    const EdgeGrids e = ComputeEdgeGrids(empty);
    const EdgeSelection both{0, 0, 1, 1};
    EXPECT_FALSE(ClearEmptyEdgeLines(empty, e.EmptyColumnFlags, &both));
    EXPECT_EQ(empty.Columns, 2);
    EXPECT_EQ(empty.Rows, 2);
}

TEST(EdgeInsert, PositionBySideAndOrientation)
{
    struct Case {
        EdgeInsertSide side;
        unsigned flags;
        bool column;
        int index;
    } cases[] = {
        {EdgeInsertSide::ColumnRight, 0, true, 3}, {EdgeInsertSide::ColumnRight, 1, true, 0},
        {EdgeInsertSide::ColumnRight, 2, true, 3}, {EdgeInsertSide::ColumnRight, 3, true, 0},
        {EdgeInsertSide::ColumnLeft, 0, true, 0},  {EdgeInsertSide::ColumnLeft, 1, true, 3},
        {EdgeInsertSide::ColumnLeft, 3, true, 3},  {EdgeInsertSide::RowUpper, 0, false, 0},
        {EdgeInsertSide::RowUpper, 1, false, 0},   {EdgeInsertSide::RowUpper, 2, false, 2},
        {EdgeInsertSide::RowLower, 0, false, 2},   {EdgeInsertSide::RowLower, 2, false, 0},
        {EdgeInsertSide::RowLower, 3, false, 0},
    };
    for (const Case& c : cases) {
        CMessfeld f;
        BuildEdgeField(f, {{"1 2 3", "4 5 6"}}, c.flags);
        bool column = false;
        int index = -1;
        ASSERT_TRUE(EdgeInsertPosition(f, c.side, column, index));
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(index, c.index) << static_cast<int>(c.side) << " flags " << c.flags;
    }
    CMessfeld f;
    BuildEdgeField(f, {{"1 2", "3 4"}});
    bool column = false;
    int index = -1;
    EXPECT_FALSE(EdgeInsertPosition(f, EdgeInsertSide::None, column, index));
    EXPECT_FALSE(InsertEmptyEdgeLine(f, EdgeInsertSide::None));
    EXPECT_EQ(f.Columns, 2);
}

TEST(EdgeInsert, EveryLayerGetsTheLineAndEveryLineKeepsItsPosition)
{
    CMessfeld f;
    BuildEdgeField(f, {{"1 2", "3 4"}, {"5 6", "7 8"}});
    ASSERT_TRUE(InsertEmptyEdgeLine(f, EdgeInsertSide::ColumnLeft));
    EXPECT_EQ(EdgeDisplayRows(f, 0), (std::vector<std::string>{". 1 2", ". 3 4"}));
    EXPECT_EQ(EdgeDisplayRows(f, 1), (std::vector<std::string>{". 5 6", ". 7 8"}));
    // The new column stands one raster step before the first; the old ones stay put.
    EXPECT_EQ(f.XRuler, (std::vector<int>{-100, 0, 100}));
    EXPECT_EQ(f.XOffset, -100);
    EXPECT_EQ(f.Width, 200);

    ASSERT_TRUE(InsertEmptyEdgeLine(f, EdgeInsertSide::RowLower));
    EXPECT_EQ(EdgeDisplayRows(f, 1), (std::vector<std::string>{". 5 6", ". 7 8", ". . ."}));
    EXPECT_EQ(f.YRuler, (std::vector<int>{50, 0, -50})); // the descending ruler goes on downwards
    EXPECT_EQ(f.YOffset, -50);
    EXPECT_EQ(f.Height, 100);
    unsigned code = 0;
    EXPECT_TRUE(f.CheckConsistency(code)) << code;
}

TEST(EdgeInsert, RulersOfFewerThanTwoPositionsStillGrow)
{
    std::vector<int> none;
    GrowRuler(none, false, true);
    EXPECT_EQ(none, (std::vector<int>{0}));
    std::vector<int> one{40};
    GrowRuler(one, false, true);
    EXPECT_EQ(one, (std::vector<int>{40, 41}));
    std::vector<int> oneY{40};
    GrowRuler(oneY, false, false);
    EXPECT_EQ(oneY, (std::vector<int>{40, 39}));
    std::vector<int> front{40};
    GrowRuler(front, true, true);
    EXPECT_EQ(front, (std::vector<int>{39, 40}));
}

// A new line continues the ruler only from defined positions and only
// within what a ruler holds; otherwise its position is undefined and the
// field keeps its width and offset, instead of a made-up position from the
// undefined marker's arithmetic.
TEST(EdgeInsert, ANewLineFromAnUndefinedOrFarPositionIsUndefined)
{
    const int U = MF_UNDEF_INT;
    const int L = MF_RULER_LIMIT;
    const struct {
        std::vector<int> ruler;
        EdgeInsertSide side;
        std::vector<int> grown;
        int width, offset; // after the insertion; 777/333 stay
    } cases[] = {
        {{U}, EdgeInsertSide::ColumnRight, {U, U}, 777, 333},
        {{U}, EdgeInsertSide::ColumnLeft, {U, U}, 777, 333},
        {{0, U}, EdgeInsertSide::ColumnRight, {0, U, U}, 777, 333},
        {{U, 100}, EdgeInsertSide::ColumnLeft, {U, U, 100}, 777, 333},
        {{U, 100}, EdgeInsertSide::ColumnRight, {U, 100, U}, 777, 333},
        {{L - 600, L}, EdgeInsertSide::ColumnRight, {L - 600, L, U}, 777, 333},
        {{-L, -L + 600}, EdgeInsertSide::ColumnLeft, {U, -L, -L + 600}, 777, 333},
        {{L}, EdgeInsertSide::ColumnRight, {L, U}, 777, 333},
        {{-L, L}, EdgeInsertSide::ColumnRight, {-L, L, U}, 777, 333},
        {{L - 1}, EdgeInsertSide::ColumnRight, {L - 1, L}, 1, L - 1},
        {{0, 100}, EdgeInsertSide::ColumnRight, {0, 100, 200}, 200, 0},
        {{L - 200, L - 100}, EdgeInsertSide::ColumnRight, {L - 200, L - 100, L}, 200, L - 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.ruler) + " side " + std::to_string(static_cast<int>(c.side)));
        CMessfeld f;
        std::string row;
        for (size_t i = 0; i < c.ruler.size(); ++i)
            row += i == 0 ? "1" : " 1";
        BuildEdgeField(f, {{row, row}});
        f.XRuler = c.ruler;
        f.Width = 777;
        f.XOffset = 333;
        ASSERT_TRUE(InsertEmptyEdgeLine(f, c.side));
        EXPECT_EQ(f.XRuler, c.grown);
        EXPECT_EQ(f.Width, c.width);
        EXPECT_EQ(f.XOffset, c.offset);
    }
}

TEST(FieldEditSnapshot, PutsLayersCountsAndRulersBack)
{
    CMessfeld f;
    BuildEdgeField(f, kTwoLayers);
    const FieldEditSnapshot s = TakeFieldEditSnapshot(f);
    const std::vector<std::string> before = EdgeDisplayRows(f, 1);
    const EdgeGrids g = ComputeEdgeGrids(f);
    ASSERT_TRUE(ClearEmptyEdgeLines(f, g.EmptyColumnFlags, nullptr));
    ASSERT_TRUE(InsertEmptyEdgeLine(f, EdgeInsertSide::RowUpper));
    RestoreFieldEditSnapshot(f, s);
    EXPECT_EQ(f.Columns, 5);
    EXPECT_EQ(f.Rows, 3);
    EXPECT_EQ(EdgeDisplayRows(f, 1), before);
    EXPECT_EQ(f.Values.size(), 5u); // the working matrix follows
    EXPECT_EQ(f.XRuler.size(), 5u);
    unsigned code = 0;
    EXPECT_TRUE(f.CheckConsistency(code)) << code;
}

} // namespace
