/*
 * Builds a grid as one array of pointers plus a separate heap array for each first index, which is
 * why releasing it needs the same outer count.
 */
#include "modules/Array2D.h"

#include "platform/Errors.h"
#include "platform/MessagePulse.h"

#include <new>
#include <string>

namespace {

std::string SizeText(int outer, int inner)
{
    return std::to_string(outer) + " x " + std::to_string(inner);
}

} // namespace

double** Alloc2DArray(int outer, int inner, bool fill, double value)
{
    if (outer < 0 || inner < 0)
        throw ERangeError("a work array of " + SizeText(outer, inner) + " cells cannot be made");
    // Widening one factor first keeps the product from overflowing int: 100000 x 100000 gives
    // 10,000,000,000 and is refused.
    if (static_cast<long long>(outer) * inner > Array2DMaxCells)
        throw EOutOfMemory("a work array of " + SizeText(outer, inner) + " cells is too large");
    double** grid = new (std::nothrow) double*[static_cast<size_t>(outer)];
    if (!grid)
        throw EOutOfMemory("not enough memory for a work array of " + SizeText(outer, inner) + " cells");
    for (int i = 0; i < outer; ++i) {
        // A work array of a large field takes a while: the window answers
        // between its columns.
        PulseMessages();
        grid[i] = new (std::nothrow) double[static_cast<size_t>(inner)];
        if (!grid[i]) {
            // Only the arrays 0 to i-1 exist here, so i is the outer count to release. Nothrow
            // allocation makes this cleanup possible before the exception leaves.
            Free2DArray(grid, i, inner, true);
            throw EOutOfMemory("not enough memory for a work array of " + SizeText(outer, inner) + " cells");
        }
        if (fill)
            for (int j = 0; j < inner; ++j)
                grid[i][j] = value;
    }
    return grid;
}

void Free2DArray(double**& grid, int outer, int, bool clear)
{
    if (!grid)
        return;
    for (int i = 0; i < outer; ++i)
        delete[] grid[i];
    delete[] grid;
    if (clear)
        grid = nullptr;
}
