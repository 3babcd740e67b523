#include "analysis/PatchSkips.h"
#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A 3 x 3 grid of value 10 with the centre replaced.
CDoubleVectorVector CentreGrid(double centre)
{
    CDoubleVectorVector grid(3, CDoubleVector(3, 10.0));
    grid[1][1] = centre;
    return grid;
}

TEST(PatchSkips, TheFourDefinitions)
{
    EXPECT_EQ(SkipDefinitionItems(), (std::vector<std::string>{">", "=", "<", "=?/?"}));
    const struct {
        int definition;
        double limit, centre;
        int skips;
    } cases[] = {
        {SkipAbove, 50, 70, 1},           {SkipAbove, 50, 50, 0}, {SkipEqual, 70, 70, 1},
        {SkipEqual, 70, 70.5, 0},         {SkipBelow, 5, 1, 1},   {SkipBelow, 5, 5, 0},
        {SkipNoValue, 0, MF_NO_VALUE, 1}, {SkipAbove, 50, MF_NO_VALUE, 0},
        // The marked cell is never examined, whatever the definition.
        {SkipNoValue, 0, MF_MARKED_NO_VALUE, 0}, {SkipAbove, 50, MF_MARKED_NO_VALUE, 0},
    };
    for (const auto& c : cases) {
        CDoubleVectorVector result;
        const CDoubleVectorVector grid = CentreGrid(c.centre);
        EXPECT_EQ(PatchSkips(grid, c.definition, c.limit, NeighboursAll, result), c.skips)
            << c.definition << " " << c.centre;
        EXPECT_EQ(result[1][1], c.skips ? 10.0 : c.centre) << c.definition << " " << c.centre;
    }
}

// Neighbours at the ends of the range, from the smallest real to the
// largest: the corrected cell is their mean, finite and exact.
TEST(PatchSkips, NeighboursAtTheEndsOfTheRangeCorrectToTheirMean)
{
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            HangGuard guard("patch skips of " + std::to_string(v));
            CDoubleVectorVector grid(3, CDoubleVector(3, v));
            grid[1][1] = MF_NO_VALUE;
            for (const int set : {NeighboursX, NeighboursY, NeighboursAll}) {
                CDoubleVectorVector result;
                EXPECT_EQ(PatchSkips(grid, SkipNoValue, 0, set, result), 1);
                EXPECT_DOUBLE_EQ(result[1][1], v) << set;
            }
        }
    }
}

TEST(PatchSkips, NeighbourSetsAndTheirMeans)
{
    // Columns differ in x, rows in y: the sets average different cells.
    const CDoubleVectorVector grid = {{1, 2, 3}, {4, 99, 6}, {7, 8, 9}};
    const struct {
        int set;
        double corrected;
    } cases[] = {{NeighboursX, (2 + 8) / 2.0}, {NeighboursY, (4 + 6) / 2.0}, {NeighboursAll, 40 / 8.0}};
    for (const auto& c : cases) {
        CDoubleVectorVector result;
        EXPECT_EQ(PatchSkips(grid, SkipAbove, 50, c.set, result), 1);
        EXPECT_DOUBLE_EQ(result[1][1], c.corrected) << c.set;
        result[1][1] = 99;
        EXPECT_EQ(result, grid);
    }
}

TEST(PatchSkips, CornersSkipsBesideSkipsAndMarkers)
{
    // A corner skip with all neighbours: three exist and are usable.
    CDoubleVectorVector grid = {{99, 2, 3}, {4, 6, 6}, {7, 8, 9}};
    CDoubleVectorVector result;
    EXPECT_EQ(PatchSkips(grid, SkipAbove, 50, NeighboursAll, result), 1);
    EXPECT_DOUBLE_EQ(result[0][0], (2 + 4 + 6) / 3.0);
    // A marker among them counts as missing, the rest still correct it.
    grid[1][1] = MF_MARKED_NO_VALUE;
    EXPECT_EQ(PatchSkips(grid, SkipAbove, 50, NeighboursAll, result), 1);
    EXPECT_DOUBLE_EQ(result[0][0], 3.0);
    EXPECT_EQ(result[1][1], MF_MARKED_NO_VALUE);
    // Two skips side by side keep their values; both are counted.
    grid = {{99, 98, 3}, {4, 6, 6}, {7, 8, 9}};
    EXPECT_EQ(PatchSkips(grid, SkipAbove, 50, NeighboursAll, result), 2);
    EXPECT_EQ(result, grid);
    // No usable neighbour at all: kept.
    grid = {{MF_NO_VALUE, MF_NO_VALUE}, {MF_NO_VALUE, MF_MARKED_NO_VALUE}};
    EXPECT_EQ(PatchSkips(grid, SkipNoValue, 0, NeighboursAll, result), 3);
    EXPECT_EQ(result, grid);
    // "=?/?" fills no-value cells from their values, never the marked cell.
    grid = {{MF_NO_VALUE, 4}, {2, MF_MARKED_NO_VALUE}};
    EXPECT_EQ(PatchSkips(grid, SkipNoValue, 0, NeighboursAll, result), 1);
    EXPECT_EQ(result, (CDoubleVectorVector{{3, 4}, {2, MF_MARKED_NO_VALUE}}));
}

TEST(PatchSkips, SummaryText)
{
    LocaleGuard locale(FormatSettings::German());
    EXPECT_EQ(PatchSkipsSummary(12, SkipAbove, 65000), "12x > 65000");
    EXPECT_EQ(PatchSkipsSummary(1, SkipEqual, 0.5), "1x = 0,5");
    EXPECT_EQ(PatchSkipsSummary(3, SkipBelow, -2), "3x < -2");
    EXPECT_EQ(PatchSkipsSummary(4, SkipNoValue, 65000), "4x ?/?");
}

TEST(PatchSkips, RecordsAfterConsentLeaveTheShownOneOut)
{
    EXPECT_EQ(PatchSkipsFollowingRecords(4, true, 10, 3, 5), (std::vector<int>{3, 5}));
    EXPECT_EQ(PatchSkipsFollowingRecords(0, true, 10, 3, 5), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(PatchSkipsFollowingRecords(1, true, 3, -1, -1), (std::vector<int>{0, 2}));
    EXPECT_EQ(PatchSkipsFollowingRecords(0, false, 1, -1, -1), std::vector<int>{});
    // A range beyond the files is cut to them.
    EXPECT_EQ(PatchSkipsFollowingRecords(0, true, 3, 1, 9), (std::vector<int>{1, 2}));
}

} // namespace
