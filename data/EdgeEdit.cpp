/*
 * Edits the edges of a field whose layers share one grid of columns and rows. ComputeEdgeGrids
 * walks each displayed column inward from both edges and counts the layers that hold a value; its
 * grids and empty flags then steer moving column contents to the edge and deleting empty lines.
 * Grids and selections use display positions, layer matrices use field indices, and
 * EdgeFieldColumn and EdgeFieldRow convert between them. The edits leave the grids as they were,
 * so these have to be computed again afterwards. A snapshot taken before an edit can put values,
 * rulers and dimensions back.
 */
#include "data/EdgeEdit.h"

#include "modules/Array2D.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// A cell of a layer, or MF_NO_VALUE outside its matrix.
double EdgeCellValue(const CLayer& layer, int column, int row)
{
    if (column < 0 || row < 0 || static_cast<size_t>(column) >= layer.Values.size())
        return MF_NO_VALUE;
    const CDoubleVector& values = layer.Values[static_cast<size_t>(column)];
    return static_cast<size_t>(row) < values.size() ? values[static_cast<size_t>(row)] : MF_NO_VALUE;
}

// The writable counterpart of EdgeCellValue: null outside the layer's matrix, so that callers can
// skip cells a smaller layer lacks. The pointer holds only until the layer's vectors change size.
double* EdgeCellSlot(CLayer& layer, int column, int row)
{
    if (column < 0 || row < 0 || static_cast<size_t>(column) >= layer.Values.size())
        return nullptr;
    CDoubleVector& values = layer.Values[static_cast<size_t>(column)];
    return static_cast<size_t>(row) < values.size() ? &values[static_cast<size_t>(row)] : nullptr;
}

int EdgeLayerTotal(const CMessfeld& field) { return static_cast<int>(field.Layers.size()); }

// The walk of one display column from the upper (or lower) edge: the layer
// counts up to and including the first point all layers hold, and the
// number of MF_NO_VALUE cells seen on the way.
std::vector<int> EdgeWalkColumn(const CMessfeld& field, int displayColumn, bool fromLower, int& empties)
{
    const int layers = EdgeLayerTotal(field);
    const int column = EdgeFieldColumn(field, displayColumn);
    std::vector<int> counts;
    empties = 0;
    for (int step = 0; step < field.Rows; ++step) {
        // The direction is applied to the display row first and the mirroring after it, so that
        // "lower" means the lower edge as shown, whatever the field's orientation.
        const int row = EdgeFieldRow(field, fromLower ? field.Rows - 1 - step : step);
        int count = 0;
        for (const CLayer* layer : field.Layers) {
            const double v = EdgeCellValue(*layer, column, row);
            if (IsDefinedValue(v))
                ++count;
            else if (v == MF_NO_VALUE)
                ++empties;
        }
        // Each row is counted on its own. With three layers whose values begin at rows 0, 1 and 3,
        // the counts are 1, 2, 2, 3 and the walk ends there; a column without a full row is walked
        // through all rows.
        counts.push_back(count);
        if (count == layers)
            break;
    }
    return counts;
}

void EdgeGrowGrid(EdgeGridData& grid, int rows)
{
    if (grid.Rows >= rows)
        return;
    // The new cells hold -1, which tells "not reached by the walk" from 0, "reached, but no layer
    // has a value". All columns get the same length, as EdgeGridData::At checks the row against
    // Rows alone.
    grid.Rows = rows;
    for (std::vector<int>& column : grid.Cells)
        column.resize(static_cast<size_t>(rows), -1);
}

bool EdgeColumnEmpty(const CMessfeld& field, int column)
{
    // Takes a field index. A layer without this column does not speak against its being empty, and
    // a field without layers counts as empty throughout.
    for (const CLayer* layer : field.Layers) {
        if (column < 0 || static_cast<size_t>(column) >= layer->Values.size())
            continue;
        for (double v : layer->Values[static_cast<size_t>(column)])
            if (IsDefinedValue(v))
                return false;
    }
    return true;
}

bool EdgeRowEmpty(const CMessfeld& field, int row)
{
    for (const CLayer* layer : field.Layers)
        for (const CDoubleVector& column : layer->Values)
            if (row >= 0 && static_cast<size_t>(row) < column.size() && IsDefinedValue(column[static_cast<size_t>(row)]))
                return false;
    return true;
}

void EdgeEraseColumn(CMessfeld& field, int column)
{
    // Only the matrices shrink here. The field's count, its ruler and the extent derived from it
    // are left to the caller, which has to bring them into line.
    for (CLayer* layer : field.Layers)
        if (column >= 0 && static_cast<size_t>(column) < layer->Values.size())
            layer->Values.erase(layer->Values.begin() + column);
}

void EdgeEraseRow(CMessfeld& field, int row)
{
    for (CLayer* layer : field.Layers)
        for (CDoubleVector& column : layer->Values)
            if (row >= 0 && static_cast<size_t>(row) < column.size())
                column.erase(column.begin() + row);
}

void EdgeRulerDropFront(std::vector<int>& ruler, int count)
{
    // A ruler may be shorter than the number of deleted lines; it then loses all it has instead of
    // being erased past its end.
    count = std::clamp(count, 0, static_cast<int>(ruler.size()));
    ruler.erase(ruler.begin(), ruler.begin() + count);
}

void EdgeRulerDropBack(std::vector<int>& ruler, int count)
{
    count = std::clamp(count, 0, static_cast<int>(ruler.size()));
    ruler.erase(ruler.end() - count, ruler.end());
}

// Counts, rulers and dimensions, between a field and a snapshot (both
// name them alike).
template <class To, class From>
void EdgeCopyShape(To& to, const From& from)
{
    // The orientation flags are not among the copied members, so restoring a snapshot leaves the
    // field's mirroring as it is at that moment.
    to.Columns = from.Columns;
    to.Rows = from.Rows;
    to.XRuler = from.XRuler;
    to.YRuler = from.YRuler;
    to.Width = from.Width;
    to.Height = from.Height;
    to.XOffset = from.XOffset;
    to.YOffset = from.YOffset;
}

// Extent and offset are derived from the ruler's end positions, so this has to follow each change
// of the ruler.
void EdgeUpdateX(CMessfeld& field) { RulerSpan(field.XRuler, field.Width, field.XOffset); }
void EdgeUpdateY(CMessfeld& field) { RulerSpan(field.YRuler, field.Height, field.YOffset); }

// The columns or the rows of a field, as edge trimming sees them.
struct EdgeTrimAxis {
    int CMessfeld::*Count;
    std::vector<int> CMessfeld::*Ruler;
    bool (*Empty)(const CMessfeld&, int);
    void (*Erase)(CMessfeld&, int);
    void (*Update)(CMessfeld&);
    unsigned MirrorFlag;
};
// Empty and Erase work on field indices. The last entry is the bit of Flags that EdgeFieldColumn
// (1) and EdgeFieldRow (2) test, and has to stay the same as theirs.
const EdgeTrimAxis kEdgeColumns{&CMessfeld::Columns, &CMessfeld::XRuler, EdgeColumnEmpty, EdgeEraseColumn, EdgeUpdateX, 1u};
const EdgeTrimAxis kEdgeRows{&CMessfeld::Rows, &CMessfeld::YRuler, EdgeRowEmpty, EdgeEraseRow, EdgeUpdateY, 2u};

// Deletes the lines without any value at both ends of one axis, examining
// at most count - 2 lines from each end, so that two lines always remain.
// The ruler's positions belong to the displayed lines: a mirrored axis shows
// its first field lines at the ruler's end, and loses positions there.
bool EdgeTrimEnds(CMessfeld& field, const EdgeTrimAxis& axis)
{
    // A reference into the field: the subtractions below change Columns or Rows itself, and the
    // search from the far end already works with the reduced count.
    int& count = field.*axis.Count;
    const bool mirrored = (field.Flags & axis.MirrorFlag) != 0;
    auto dropFront = [&](int n) {
        if (mirrored)
            EdgeRulerDropBack(field.*axis.Ruler, n);
        else
            EdgeRulerDropFront(field.*axis.Ruler, n);
    };
    auto dropBack = [&](int n) {
        if (mirrored)
            EdgeRulerDropFront(field.*axis.Ruler, n);
        else
            EdgeRulerDropBack(field.*axis.Ruler, n);
    };
    bool deleted = false;
    int leading = 0;
    while (leading < count - 2 && axis.Empty(field, leading))
        ++leading;
    if (leading > 0) {
        // Index 0 each time, because every deletion moves the next line to the front.
        for (int i = 0; i < leading; ++i)
            axis.Erase(field, 0);
        count -= leading;
        dropFront(leading);
        axis.Update(field);
        deleted = true;
    }
    int trailing = 0;
    while (count - 1 - trailing >= 2 && axis.Empty(field, count - 1 - trailing))
        ++trailing;
    if (trailing > 0) {
        // From the last line inward; count is lowered only after the loop, so count - 1 - i names
        // the current last line each time.
        for (int i = 0; i < trailing; ++i)
            axis.Erase(field, count - 1 - i);
        count -= trailing;
        dropBack(trailing);
        axis.Update(field);
        deleted = true;
    }
    return deleted;
}

} // namespace

int EdgeGridData::At(int column, int row) const
{
    // Outside the grid the answer is the same -1 as for a cell the walk did not reach, so loops
    // that look for 0 end at the grid's border by themselves.
    if (column < 0 || row < 0 || column >= Columns || row >= Rows)
        return -1;
    return Cells[static_cast<size_t>(column)][static_cast<size_t>(row)];
}

int EdgeFieldColumn(const CMessfeld& field, int displayColumn)
{
    // Mirroring is its own inverse, so the same call turns a field index back into a display
    // column: with five columns, 0 gives 4 and 4 gives 0. The range is not checked.
    return (field.Flags & 1u) ? field.Columns - 1 - displayColumn : displayColumn;
}

int EdgeFieldRow(const CMessfeld& field, int displayRow)
{
    return (field.Flags & 2u) ? field.Rows - 1 - displayRow : displayRow;
}

int EdgeLayerCount(const CMessfeld& field, int column, int row)
{
    int count = 0;
    // Column and row are field indices here, unlike those of the grids, which are display
    // positions.
    for (const CLayer* layer : field.Layers)
        if (IsDefinedValue(EdgeCellValue(*layer, column, row)))
            ++count;
    return count;
}

EdgeGrids ComputeEdgeGrids(const CMessfeld& field)
{
    EdgeGrids grids;
    const int columns = std::max(field.Columns, 0);
    const int layers = EdgeLayerTotal(field);
    grids.EmptyColumnFlags.assign(static_cast<size_t>(columns), 0);

    for (EdgeGridData* grid : {&grids.Upper, &grids.Lower}) {
        grid->Columns = columns;
        grid->Rows = 1;
        grid->Cells.assign(static_cast<size_t>(columns), std::vector<int>(1, -1));
    }

    // The lower walks are kept until all columns are done, because they are entered from the
    // grid's last row and its final height is known only after the longest walk.
    std::vector<std::vector<int>> lowerWalks(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        int empties = 0;
        const std::vector<int> upper = EdgeWalkColumn(field, c, false, empties);
        EdgeGrowGrid(grids.Upper, static_cast<int>(upper.size()));
        for (size_t r = 0; r < upper.size(); ++r)
            grids.Upper.Cells[static_cast<size_t>(c)][r] = upper[r];
        // Two layers of ten rows without any value give 20 empties, 20 / 2 = 10 rows, and the flag
        // is set. A walk that ended at a full row stays below that, since this row adds none. The
        // test for layers also keeps the division from a zero divisor.
        grids.EmptyColumnFlags[static_cast<size_t>(c)] = layers > 0 && empties / layers == field.Rows ? 1 : 0;

        int ignored = 0;
        lowerWalks[static_cast<size_t>(c)] = EdgeWalkColumn(field, c, true, ignored);
        EdgeGrowGrid(grids.Lower, static_cast<int>(lowerWalks[static_cast<size_t>(c)].size()));
    }
    // The lower edge point of every column sits in the grid's last row.
    for (int c = 0; c < columns; ++c) {
        const std::vector<int>& walk = lowerWalks[static_cast<size_t>(c)];
        // In a grid of four rows, a walk of 0, 0, 2 fills rows 3, 2 and 1, and row 0 keeps its -1.
        // The grid is at least as high as the longest walk, so the index cannot fall below 0.
        for (size_t step = 0; step < walk.size(); ++step)
            grids.Lower.Cells[static_cast<size_t>(c)][static_cast<size_t>(grids.Lower.Rows) - 1 - step] = walk[step];
    }
    return grids;
}

int EdgeCellColour(int count, int layerCount, const EdgeCellState& state)
{
    // A cell the walk did not reach lies beyond the first full point and is drawn like a full one.
    const int n = count < 0 ? layerCount : count;
    // The integer step decides the darkest shade: with three layers it is 85, and a full cell gets
    // 255 - 255 = 0; with two it is 127, and a full cell gets 255 - 254 = 1.
    const int s = layerCount > 0 ? n * (255 / layerCount) : 0;
    // Only cells without a value in any layer are marked: those a move would close, or those in a
    // selected empty column that clearing would delete. The mark fills just the lowest colour
    // byte, whereas a grey has three equal bytes.
    if ((state.DrawnSelected && s == 0 && state.MoveChecked)
        || (s == 0 && state.ColumnInSelection && state.ClearChecked && state.EmptyFlag > 0))
        return 255;
    const int grey = std::clamp(255 - s, 0, 255);
    return grey | grey << 8 | grey << 16;
}

bool MoveEdgeColumnContents(CMessfeld& field, const EdgeGridData& grid, bool lower, const EdgeSelection& selection)
{
    if (!selection.Valid())
        return false;
    const int rows = field.Rows;
    bool moved = false;
    for (int n = selection.Left; n <= selection.Right && n < grid.Columns; ++n) {
        // The gap is the unbroken run of cells without any value, counted from the selection's
        // outer end and at most as long as the selection. It is taken over all layers together, so
        // that every layer moves by the same distance and they stay aligned.
        int gaps = 0;
        if (!lower) {
            for (int r = selection.Top; r <= selection.Bottom && grid.At(n, r) == 0; ++r)
                ++gaps;
        } else {
            for (int r = selection.Bottom; r >= selection.Top && grid.At(n, r) == 0; --r)
                ++gaps;
        }
        if (gaps == 0)
            continue;
        moved = true;
        const int column = EdgeFieldColumn(field, n);
        for (CLayer* layer : field.Layers) {
            auto slot = [&](int displayRow) { return EdgeCellSlot(*layer, column, EdgeFieldRow(field, displayRow)); };
            auto copy = [&](int to, int from) {
                double* target = slot(to);
                const double* source = slot(from);
                if (target && source)
                    *target = *source;
            };
            auto clear = [&](int row) {
                if (double* target = slot(row))
                    *target = MF_NO_VALUE;
            };
            if (!lower) {
                // The whole rest of the column moves, not just the selected part. With six rows,
                // Top 1 and two gaps, rows 3, 4, 5 go to 1, 2, 3, and rows 4 and 5 are cleared.
                // Going upwards in r reads each source before it is overwritten.
                for (int r = selection.Top + gaps; r < rows; ++r)
                    copy(r - gaps, r);
                for (int r = std::max(rows - gaps, 0); r < rows; ++r)
                    clear(r);
            } else {
                // The lower grid's last row stands for the field's last displayed row, so its rows
                // need shifting: with ten field rows, a grid of four and Bottom 3, this gives row
                // 9. The upper grid starts at row 0 and needs no such step.
                const int bottom = selection.Bottom + rows - grid.Rows;
                // Runs towards row 0, because the targets lie below their sources and the other
                // direction would overwrite cells still to be copied.
                for (int r = bottom - gaps; r >= 0; --r)
                    copy(r + gaps, r);
                for (int r = 0; r < gaps && r < rows; ++r)
                    clear(r);
            }
        }
    }
    return moved;
}

bool ClearEmptyEdgeLines(CMessfeld& field, const std::vector<int>& emptyFlags, const EdgeSelection* selection)
{
    bool deleted = false;

    // Marked columns, from the highest field index down, so that no deletion
    // shifts a column still to be deleted.
    if (selection && selection->Valid()) {
        // The flags are indexed by display column, while the deletion needs field indices; on a
        // mirrored field the two run in opposite directions.
        std::vector<int> marked;
        for (int n = selection->Left; n <= selection->Right; ++n)
            if (n >= 0 && static_cast<size_t>(n) < emptyFlags.size() && emptyFlags[static_cast<size_t>(n)] > 0)
                marked.push_back(EdgeFieldColumn(field, n));
        std::sort(marked.rbegin(), marked.rend());
        int count = 0;
        for (int column : marked) {
            // At least two columns remain, judged by the first layer; further marked columns are
            // then left standing.
            if (field.Layers.empty() || field.Layers[0]->Values.size() <= 2)
                break;
            EdgeEraseColumn(field, column);
            ++count;
        }
        if (count > 0) {
            // After one deletion a ruler 0, 10, 20, 30 becomes 0, 10, 20, and a descending 30, 20,
            // 10, 0 becomes 20, 10, 0, whichever column was removed.
            field.Columns -= count;
            // The ruler loses its positions at the high end: the field closes up.
            if (!field.XRuler.empty() && field.XRuler.front() < field.XRuler.back())
                EdgeRulerDropBack(field.XRuler, count);
            else
                EdgeRulerDropFront(field.XRuler, count);
            EdgeUpdateX(field);
            deleted = true;
        }
    }

    // Leading and trailing columns, then rows, without any value.
    deleted = EdgeTrimEnds(field, kEdgeColumns) || deleted;
    // The call stands before the "||" so that the rows are trimmed even when columns were deleted
    // already.
    deleted = EdgeTrimEnds(field, kEdgeRows) || deleted;
    return deleted;
}

bool EdgeInsertPosition(const CMessfeld& field, EdgeInsertSide side, bool& column, int& index)
{
    // The index is the field line before which the new one goes, and Columns or Rows means after
    // the last. On a mirrored field the right or lower side shown is field index 0.
    const bool mirrorX = field.Flags & 1u;
    const bool mirrorY = field.Flags & 2u;
    switch (side) {
    case EdgeInsertSide::ColumnRight:
        column = true;
        index = mirrorX ? 0 : field.Columns;
        return true;
    case EdgeInsertSide::ColumnLeft:
        column = true;
        index = mirrorX ? field.Columns : 0;
        return true;
    case EdgeInsertSide::RowUpper:
        column = false;
        index = mirrorY ? field.Rows : 0;
        return true;
    case EdgeInsertSide::RowLower:
        column = false;
        index = mirrorY ? 0 : field.Rows;
        return true;
    default:
        return false;
    }
}

bool InsertEmptyEdgeLine(CMessfeld& field, EdgeInsertSide side)
{
    bool column = false;
    int index = 0;
    if (!EdgeInsertPosition(field, side, column, index))
        return false;

    // All layers are rebuilt before the first is replaced, so an allocation that fails during the
    // rebuilding leaves the field as it was.
    std::vector<CDoubleVectorVector> rebuilt;
    rebuilt.reserve(field.Layers.size());
    for (const CLayer* layer : field.Layers) {
        const int columns = static_cast<int>(layer->Values.size());
        // The first column's length serves as the height of the whole layer; the field's own count
        // is used only for a layer without columns.
        const int rows = columns > 0 ? static_cast<int>(layer->Values[0].size()) : std::max(field.Rows, 0);
        C2DArray copy(columns, rows, true, 0.0);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows && static_cast<size_t>(r) < layer->Values[static_cast<size_t>(c)].size(); ++r)
                copy[c][r] = layer->Values[static_cast<size_t>(c)][static_cast<size_t>(r)];

        const int newColumns = column ? columns + 1 : columns;
        const int newRows = column ? rows : rows + 1;
        // The index comes from the field's counts; in a layer smaller than these the new line goes
        // to the layer's own end.
        const int at = std::clamp(index, 0, column ? columns : rows);
        CDoubleVectorVector next(static_cast<size_t>(newColumns), CDoubleVector(static_cast<size_t>(newRows)));
        for (int c = 0; c < newColumns; ++c) {
            for (int r = 0; r < newRows; ++r) {
                double& cell = next[static_cast<size_t>(c)][static_cast<size_t>(r)];
                if ((column && c == at) || (!column && r == at)) {
                    cell = MF_NO_VALUE;
                    continue;
                }
                // Lines behind the inserted one come from one index lower: with the new column at
                // 2, new columns 0 and 1 are the old 0 and 1, and new column 3 is the old 2.
                const int oc = column && c > at ? c - 1 : c;
                const int orow = !column && r > at ? r - 1 : r;
                cell = copy[oc][orow];
            }
        }
        rebuilt.push_back(std::move(next));
    }
    for (size_t i = 0; i < rebuilt.size(); ++i)
        field.Layers[i]->Values = std::move(rebuilt[i]);

    // The ruler's positions belong to the displayed lines: it grows at the
    // side shown left or upper, or at its end, whichever field index the
    // orientation gave the new line.
    if (column) {
        // The count is tested before it grows: in a field that had no columns yet, the side makes
        // no difference and the position goes to the ruler's end.
        GrowRuler(field.XRuler, side == EdgeInsertSide::ColumnLeft && field.Columns > 0, true);
        ++field.Columns;
        EdgeUpdateX(field);
    } else {
        GrowRuler(field.YRuler, side == EdgeInsertSide::RowUpper && field.Rows > 0, false);
        ++field.Rows;
        EdgeUpdateY(field);
    }
    return true;
}

void GrowRuler(std::vector<int>& ruler, bool atFront, bool usuallyAscending)
{
    if (ruler.empty()) {
        ruler.push_back(0);
        return;
    }
    // The new line continues the ruler's step from its end. Where a position
    // it comes from is undefined, or the step leads beyond what a ruler
    // holds, the new line's position is undefined as well: no made-up
    // millimetres.
    const auto continued = [](int end, double step) {
        int position = MF_UNDEF_INT;
        if (end == MF_UNDEF_INT || !RulerPosition(end + step, position))
            return MF_UNDEF_INT;
        return position;
    };
    const size_t n = ruler.size();
    const int end = atFront ? ruler[0] : ruler[n - 1];
    // A single position has no neighbour to take a step from, so it continues by 1 in the axis's
    // usual direction: an ascending ruler of just 5 gets 6 at its end or 4 at its front, a
    // descending one 4 or 6.
    double step = usuallyAscending ? 1 : -1;
    if (n == 1)
        step = atFront ? -step : step;
    else if (const int inner = atFront ? ruler[1] : ruler[n - 2]; inner == MF_UNDEF_INT)
        step = std::numeric_limits<double>::quiet_NaN();
    else
        step = static_cast<double>(end) - inner;
    // A ruler 0, 10, 20 grows to 30 at its end and to -10 at its front, since the step is measured
    // outwards from the inner neighbour. It is a double, so that the difference of two far-apart
    // positions cannot overflow.
    const int position = continued(end, step);
    if (atFront)
        ruler.insert(ruler.begin(), position);
    else
        ruler.push_back(position);
}

void RulerSpan(const std::vector<int>& ruler, int& extent, int& origin)
{
    if (ruler.empty())
        return;
    // Without both end positions, or with ends farther apart than an int
    // holds, the extent and the origin stay as they were.
    const int first = ruler.front(), last = ruler.back();
    int span = 0;
    if (first == MF_UNDEF_INT || last == MF_UNDEF_INT
        || !TruncFits(std::fabs(static_cast<double>(last) - first), span))
        return;
    // Only the two end positions count, in either direction: 30, 20, 10 gives an extent of 20 and
    // an origin of 10. Both results are written together or not at all.
    extent = span;
    origin = std::min(first, last);
}

FieldEditSnapshot TakeFieldEditSnapshot(const CMessfeld& field)
{
    FieldEditSnapshot s;
    // Tells the snapshot of a field without layers from one that was never taken.
    s.Taken = true;
    for (const CLayer* layer : field.Layers) {
        CopyValueColumns(layer->Values, s.LayerValues.emplace_back());
        s.LayerQuantities.push_back({layer->Quantity, layer->QuantityName, layer->QuantityUnit});
    }
    EdgeCopyShape(s, field);
    return s;
}

void RestoreFieldEditSnapshot(CMessfeld& field, const FieldEditSnapshot& s)
{
    // Layers are matched by index, so a field that has gained or lost layers since the snapshot is
    // left entirely unchanged.
    if (!s.Taken || s.LayerValues.size() != field.Layers.size())
        return;
    for (size_t i = 0; i < s.LayerValues.size(); ++i) {
        CLayer& layer = *field.Layers[i];
        CopyValueColumns(s.LayerValues[i], layer.Values);
        if (i < s.LayerQuantities.size()) {
            layer.Quantity = s.LayerQuantities[i].Id;
            layer.QuantityName = s.LayerQuantities[i].Name;
            layer.QuantityUnit = s.LayerQuantities[i].Unit;
        }
    }
    // The counts and rulers have to return together with the matrices, whose size an insertion or
    // deletion may have changed since.
    EdgeCopyShape(field, s);
    field.SelectLayer(-1);
}
