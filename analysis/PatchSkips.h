#pragma once
// Patch skips: finds the cells of a grid that match a skip definition (a
// value above, equal to or below a limit, or no value at all) and replaces
// each by the mean of its usable neighbours of one neighbour set.
//
// A neighbour that lies outside the grid or holds a marker is missing; one
// that is itself a skip is not usable and keeps the cell as it is (a skip
// beside a skip is not corrected). A skip is corrected when at least one
// neighbour is usable and every other neighbour of the set is missing.
// Cells holding MF_MARKED_NO_VALUE are never examined, nor are cells
// holding MF_NO_VALUE unless the definition is "=?/?".
#include "data/Messfeld.h"

#include <string>
#include <vector>

enum SkipDefinition { SkipAbove = 0, SkipEqual = 1, SkipBelow = 2, SkipNoValue = 3 };
enum SkipNeighbours { NeighboursX = 0, NeighboursAll = 1, NeighboursY = 2 };

// The items of the definition row, by definition: ">", "=", "<", "=?/?".
std::vector<std::string> SkipDefinitionItems();

// result gets the shape of values: every cell copied, every correctable
// skip replaced. Returns the number of skips found (corrected or not). A
// definition or neighbour set out of range finds nothing.
int PatchSkips(const CDoubleVectorVector& values, int definition, double limit, int neighbours,
               CDoubleVectorVector& result);

// The closing summary: the count followed by "x > ", "x = " or "x < " and
// the limit in general real form, or "x ?/?" alone ("12x > 65000").
std::string PatchSkipsSummary(int count, int definition, double limit);

// The records corrected after the user agreed on the shown record, which
// is already corrected and saved and so is not done again: with an
// archive the range set on it (rangeStart..rangeEnd) or, without a range
// (both -1), every file; without an archive none.
std::vector<int> PatchSkipsFollowingRecords(int shown, bool archive, int fileCount, int rangeStart, int rangeEnd);
