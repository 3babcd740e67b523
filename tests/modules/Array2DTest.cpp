/*
 * Checks a heap-allocated grid of doubles, first through a pair of free functions and then through
 * an owning class. With the free functions the caller passes the same two counts to the release as
 * to the allocation. C2DArray remembers its counts, replaces its array on Reset and hands it on by
 * move.
 */
#include "modules/Array2D.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

TEST(Alloc2DArray, FillsEveryCellAndIndexesFirstThenSecond)
{
    double** grid = Alloc2DArray(3, 2, true, 7.5);
    ASSERT_NE(grid, nullptr);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(grid[i][j], 7.5);
    grid[2][1] = 1.0; // the last cell is the inner array's last of the last outer one
    EXPECT_EQ(grid[2][0], 7.5);
    Free2DArray(grid, 3, 2, true);
    EXPECT_EQ(grid, nullptr);
}

TEST(Alloc2DArray, ZeroCounts)
{
    // Zero is a valid count: an outer count of 0 still yields a non-null pointer, which goes
    // through Free2DArray like a filled grid.
    double** noColumns = Alloc2DArray(0, 5, true, 1.0);
    EXPECT_NE(noColumns, nullptr); // an empty outer array
    Free2DArray(noColumns, 0, 5, true);
    EXPECT_EQ(noColumns, nullptr);

    double** noRows = Alloc2DArray(4, 0, true, 1.0);
    ASSERT_NE(noRows, nullptr);
    Free2DArray(noRows, 4, 0, true);
}

TEST(Free2DArray, ClearFlagDecidesWhetherThePointerIsNulled)
{
    double** grid = Alloc2DArray(2, 2, false, 0.0);
    double** alias = grid;
    Free2DArray(alias, 2, 2, false);
    EXPECT_EQ(alias, grid); // left dangling, as asked

    double** none = nullptr;
    Free2DArray(none, 5, 5, true); // nothing to release
    EXPECT_EQ(none, nullptr);
}

TEST(Alloc2DArray, ImpossibleRequestsEndInAClearMessage)
{
    EXPECT_THROW(Alloc2DArray(-1, 3, true, 0.0), ERangeError);
    EXPECT_THROW(Alloc2DArray(3, -1, true, 0.0), ERangeError);
    try {
        // 1 << 20 is 1048576, so 2 to the 40 cells are asked for, and the message has to name both
        // counts.
        Alloc2DArray(1 << 20, 1 << 20, true, 0.0);
        FAIL() << "a terabyte grid was made";
    } catch (const EOutOfMemory& e) {
        EXPECT_NE(std::string(e.what()).find("1048576 x 1048576"), std::string::npos) << e.what();
    }
}

TEST(C2DArray, OwnsOneArrayAndReleasesItOnReset)
{
    C2DArray grid(2, 3, true, 4.0);
    EXPECT_EQ(grid.Outer(), 2);
    EXPECT_EQ(grid.Inner(), 3);
    EXPECT_EQ(grid[1][2], 4.0);
    grid.Reset(1, 1, true, -1.0);
    EXPECT_EQ(grid.Outer(), 1);
    EXPECT_EQ(grid[0][0], -1.0);

    // The move leaves the source empty, so a single object still owns the array.
    C2DArray moved(std::move(grid));
    EXPECT_FALSE(grid);
    EXPECT_TRUE(moved);
    moved.Clear();
    EXPECT_FALSE(moved);
    EXPECT_EQ(moved.Outer(), 0);
}

} // namespace
