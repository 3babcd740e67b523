#include "analysis/FilterRun.h"

#include "platform/MessagePulse.h"

#include <algorithm>
#include <cmath>

int CFilterRun::Prepare(const CFilter& filter, int columns, int rows)
{
    const int rings = filter.RingCount();
    const int outer = columns + 2 * rings;
    const int inner = rows + 2 * rings;
    // A large grid takes a while to clear: the window answers between
    // columns.
    if (work_.Outer() != outer || work_.Inner() != inner)
        work_.Reset(outer, inner, false);
    for (int x = 0; x < outer; ++x) {
        PulseMessages();
        std::fill(work_[x], work_[x] + inner, 0.0);
    }
    return rings;
}

std::size_t CFilterRun::KeepInRange(double* out, int count)
{
    std::size_t left = 0;
    for (int k = 0; k < count; ++k)
        out[k] = KeptInRange(out[k], left);
    return left;
}

std::size_t CFilterRun::Apply(CFilter& filter, const CDoubleVectorVector& values, CDoubleVectorVector& result)
{
    const int columns = static_cast<int>(values.size());
    const int rows = columns ? static_cast<int>(values.front().size()) : 0;
    // A large field takes a while at every step: the window answers
    // between columns.
    result.resize(static_cast<size_t>(columns));
    for (CDoubleVector& column : result) {
        PulseMessages();
        column.assign(static_cast<size_t>(rows), 0.0);
    }
    if (columns == 0 || rows == 0)
        return 0;
    const int rings = Prepare(filter, columns, rows);
    double** grid = work_.Get();
    for (int i = 0; i < columns; ++i) {
        PulseMessages();
        const CDoubleVector& column = values[static_cast<size_t>(i)];
        // A short column leaves its missing cells without a value; so does
        // a value that is none.
        for (int j = 0; j < rows; ++j) {
            const double v = j < static_cast<int>(column.size()) ? column[static_cast<size_t>(j)] : MF_NO_VALUE;
            grid[rings + i][rings + j] = std::isfinite(v) ? v : MF_NO_VALUE;
        }
    }
    filter.PadBorders(rings, rings, rings + columns - 1, rings + rows - 1, grid);
    std::size_t left = 0;
    for (int i = 0; i < columns; ++i) {
        PulseProgress(static_cast<uint64_t>(i), static_cast<uint64_t>(columns));
        double* out = result[static_cast<size_t>(i)].data();
        filter.ApplyColumn(rings + i, rings, rows, grid, out);
        left += KeepInRange(out, rows);
    }
    return left;
}

std::size_t CFilterRun::ApplyInPlace(CFilter& filter, double** target, int columns, int rows)
{
    if (columns <= 0 || rows <= 0 || !target)
        return 0;
    const int rings = Prepare(filter, columns, rows);
    double** grid = work_.Get();
    for (int i = 0; i < columns; ++i)
        std::transform(target[i], target[i] + rows, grid[rings + i] + rings,
                       [](double v) { return std::isfinite(v) ? v : MF_NO_VALUE; });
    filter.PadBorders(rings, rings, rings + columns - 1, rings + rows - 1, grid);
    // The work grid holds the unfiltered copy, so the outputs can go
    // straight back into the target.
    std::size_t left = 0;
    for (int i = 0; i < columns; ++i) {
        filter.ApplyColumn(rings + i, rings, rows, grid, target[i]);
        left += KeepInRange(target[i], rows);
    }
    return left;
}
