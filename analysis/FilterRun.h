#pragma once
// Runs a spatial filter over a whole grid: copies the values into a work
// grid with room for the filter's border rings on every side, fills the
// rings (CFilter::PadBorders) and computes every output cell
// (CFilter::ApplyAt) into a grid of its own, so that outputs never feed
// later windows.
//
// The work grid has RingCount() = max(width, height) / 2 cells of room on
// every side, as far as PadBorders fills, also for masks whose width and
// height differ; the data block handed to PadBorders is exactly the
// field's cells, so the last column and row are padded like the first.
// The work grid is kept between calls of the same size, so that a run over
// many records allocates it once.
#include "analysis/Filter.h"
#include "data/Messfeld.h"
#include "modules/Array2D.h"

#include <cstddef>

class CFilterRun {
public:
    // result becomes a grid of the shape of values (columns of equal
    // length, values[column][row]) holding the filtered values. A grid
    // without cells gives an empty result.
    // A filtered value beyond the largest real is no value, and so is a
    // value given that is none (an infinity or NaN): both return the number
    // of cells whose result left the range.
    std::size_t Apply(CFilter& filter, const CDoubleVectorVector& values, CDoubleVectorVector& result);
    // Filters the cells 0..columns - 1, 0..rows - 1 of a grid of columns in
    // place (a sequence step's result grid).
    std::size_t ApplyInPlace(CFilter& filter, double** grid, int columns, int rows);

    // The work grid of the last call, for inspection.
    int WorkColumns() const { return work_.Outer(); }
    int WorkRows() const { return work_.Inner(); }

private:
    // Makes the work grid for the filter and the data size, all cells 0.
    int Prepare(const CFilter& filter, int columns, int rows);
    // The filtered column out of count cells kept in the range.
    static std::size_t KeepInRange(double* out, int count);

    C2DArray work_;
};
