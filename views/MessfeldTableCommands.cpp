// The commands of the table's popup menu: they change the selected cells
// (or the table's structure) in the field's working matrix, in the field's
// own values, and the grid then shows the changed cells from the field;
// nothing reaches a layer or a file here.
#include "views/MessfeldTable.h"

#include "views/TableCells.h"
#include "views/TablePaste.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <utility>

using namespace table_cells;

namespace {

bool Defined(const std::string& label) { return !label.empty() && label != kNoValue; }

// The labels of the data rows (column col) or data columns (row 0).
std::vector<std::string> Labels(const TStringGrid& grid, bool rows, int fixedIndex)
{
    std::vector<std::string> out;
    if (rows)
        for (int r = grid.FixedRows(); r < grid.RowCount(); ++r)
            out.push_back(grid.Cell(fixedIndex, r));
    else
        for (int c = grid.FixedCols(); c < grid.ColCount(); ++c)
            out.push_back(grid.Cell(c, fixedIndex));
    return out;
}

void WriteLabels(TStringGrid& grid, bool rows, int fixedIndex, const std::vector<std::string>& labels)
{
    for (std::size_t k = 0; k < labels.size(); ++k) {
        if (rows)
            grid.SetCell(fixedIndex, grid.FixedRows() + static_cast<int>(k), labels[k]);
        else
            grid.SetCell(grid.FixedCols() + static_cast<int>(k), fixedIndex, labels[k]);
    }
}

// The position labels when both ends are defined: the ends kept, the
// inner ones undefined, so that the ruler check spreads them evenly.
bool SpreadLabels(std::vector<std::string>& labels, const std::string& first, const std::string& last)
{
    if (labels.empty() || !Defined(first) || !Defined(last))
        return false;
    for (std::string& label : labels)
        label = kNoValue;
    labels.front() = first;
    labels.back() = last;
    return true;
}

std::size_t MatrixCells(const CMessfeld& f)
{
    return f.Values.size() * 1000003u + (f.Values.empty() ? 0 : f.Values[0].size());
}

// The working matrix's index of the row (row) or column a 2D field shows at
// a data index of the grid: orientation bit 0 shows the columns from the
// last one, bit 1 the rows. between: the index is a place between lines (0
// to the count), as an insertion takes it, not a line. The header labels
// stay with the grid's positions; only the values are mapped.
int MatrixLine(const CMessfeld& f, bool row, int index, bool between)
{
    if (!IsPlanar(f.Type) || !(f.Flags & (row ? 2u : 1u)))
        return index;
    const int count = row ? (f.Values.empty() ? 0 : static_cast<int>(f.Values[0].size()))
                          : static_cast<int>(f.Values.size());
    return (between ? count : count - 1) - index;
}

// Swaps the rows and columns of the working matrix as the table shows
// them: the value shown at data column c and row r is then shown at column
// r and row c. The orientation stays, so a 2D field with one mirrored axis
// has its values reordered through it (a plain transpose would show each
// of them elsewhere).
void TransposeAsShown(CMessfeld& f)
{
    const bool mirrorX = IsPlanar(f.Type) && (f.Flags & 1u);
    const bool mirrorY = IsPlanar(f.Type) && (f.Flags & 2u);
    const int columns = static_cast<int>(f.Values.size());
    const int rows = columns > 0 ? static_cast<int>(f.Values[0].size()) : 0;
    CDoubleVectorVector swapped(static_cast<std::size_t>(rows), CDoubleVector(static_cast<std::size_t>(columns), MF_NO_VALUE));
    for (int a = 0; a < columns; ++a) {
        const CDoubleVector& column = f.Values[static_cast<std::size_t>(a)];
        for (int b = 0; b < rows && b < static_cast<int>(column.size()); ++b) {
            const int shownColumn = mirrorX ? columns - 1 - a : a;
            const int shownRow = mirrorY ? rows - 1 - b : b;
            // Shown at column shownRow and row shownColumn of the swapped
            // table, which has rows columns and columns rows.
            const int toColumn = mirrorX ? rows - 1 - shownRow : shownRow;
            const int toRow = mirrorY ? columns - 1 - shownColumn : shownColumn;
            swapped[static_cast<std::size_t>(toColumn)][static_cast<std::size_t>(toRow)] = column[static_cast<std::size_t>(b)];
        }
    }
    f.Values = std::move(swapped);
}

} // namespace

bool ConvertMoistureBase(int q, double v, double& result)
{
    // The parts of the whole in the quantity's unit: %, 0.1 %, 0.01 %.
    double parts = 0;
    bool dry = false;
    switch (q) {
    case 2: case 54: parts = 100; dry = true; break;
    case 48: parts = 1000; dry = true; break;
    case 68: parts = 10000; dry = true; break;
    case 3: case 55: parts = 100; break;
    case 49: parts = 1000; break;
    case 69: parts = 10000; break;
    default: return false;
    }
    return OtherBaseShare(v, parts, dry, result);
}

namespace {

long long BlockCells(const TGridRect& sel)
{
    return sel.Empty() ? 0 : static_cast<long long>(sel.Right - sel.Left + 1) * (sel.Bottom - sel.Top + 1);
}

} // namespace

// --- cells ------------------------------------------------------------------

void CMessfeldTable::FillSelection(const char* text)
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    CellContent marker;
    marker.Text = true;
    marker.Chars = text;
    {
        const ProgressSpan field(0, kFieldProgressShare);
        for (int c = sel.Left; c <= sel.Right; ++c) {
            for (int r = sel.Top; r <= sel.Bottom; ++r)
                PutFieldCell(c, r, marker);
            PulseProgress(static_cast<uint64_t>(c - sel.Left + 1), static_cast<uint64_t>(sel.Right - sel.Left + 1));
        }
    }
    CellsChanged(sel);
}

void CMessfeldTable::MarkUnmeasuredClick() { FillSelection(kNoValue); }

// The marker the colour map fills diagonally from the cell's corners.
void CMessfeldTable::FillDiagonallyClick() { FillSelection(kMarkedNoValue); }

void CMessfeldTable::MirrorVerticalClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    const int k = (sel.Right - sel.Left + 1) / 2;
    {
        const ProgressSpan field(0, kFieldProgressShare);
        for (int r = sel.Top; r <= sel.Bottom; ++r) {
            for (int i = 0; i < k; ++i)
                SwapFieldCells(sel.Left + i, r, sel.Right - i, r);
            PulseProgress(static_cast<uint64_t>(r - sel.Top + 1), static_cast<uint64_t>(sel.Bottom - sel.Top + 1));
        }
    }
    CellsChanged(sel);
}

void CMessfeldTable::MirrorHorizontalClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    const int k = (sel.Bottom - sel.Top + 1) / 2;
    {
        const ProgressSpan field(0, kFieldProgressShare);
        for (int c = sel.Left; c <= sel.Right; ++c) {
            for (int i = 0; i < k; ++i)
                SwapFieldCells(c, sel.Top + i, c, sel.Bottom - i);
            PulseProgress(static_cast<uint64_t>(c - sel.Left + 1), static_cast<uint64_t>(sel.Right - sel.Left + 1));
        }
    }
    CellsChanged(sel);
}

// --- structure --------------------------------------------------------------

void CMessfeldTable::SwapRowsColumnsClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    if (SelSquare && !SelWholeGrid) {
        const int n = sel.Right - sel.Left;
        {
            const ProgressSpan field(0, kFieldProgressShare);
            for (int i = 0; i <= n; ++i) {
                for (int j = i + 1; j <= n; ++j)
                    SwapFieldCells(sel.Left + i, sel.Top + j, sel.Left + j, sel.Top + i);
                PulseProgress(static_cast<uint64_t>(i + 1), static_cast<uint64_t>(n + 1));
            }
        }
        CellsChanged(sel);
        return;
    }
    if (!SelWholeGrid)
        return;
    const bool labels = Field->Layers.size() == 1 && IsPlanar(Field->Type);
    std::vector<std::string> top, side;
    if (labels) {
        for (int c = 1; c < Grid->ColCount(); ++c)
            top.push_back(Grid->Cell(c, 0));
        for (int r = 1; r < Grid->RowCount(); ++r)
            side.push_back(Grid->Cell(0, r));
    }
    const int d = (Grid->ColCount() - Grid->FixedCols()) - (Grid->RowCount() - Grid->FixedRows());
    if (d <= 0) {
        Grid->SetColCount(Grid->ColCount() - d);
        Grid->SetRowCount(Grid->RowCount() + d);
    } else {
        Grid->SetRowCount(Grid->RowCount() + d);
        Grid->SetColCount(Grid->ColCount() - d);
    }
    if (labels) {
        for (std::size_t k = 0; k < side.size(); ++k)
            Grid->SetCell(1 + static_cast<int>(k), 0, side[k]);
        for (std::size_t k = 0; k < top.size(); ++k)
            Grid->SetCell(0, 1 + static_cast<int>(k), top[k]);
    }
    FitCellSizes();
    TransposeAsShown(*Field);
    std::swap(Field->Columns, Field->Rows);
    RefillValues();
    WriteIndexCells();
    CheckRulers();
    RulersChanged = true;
    ValuesChanged = true;
    if (ChangeCallback)
        ChangeCallback(0);
    EnableUndo();
    // The whole table was selected, and is again, swapped.
    KeepSelection({Grid->FixedCols(), Grid->FixedRows(), Grid->ColCount() - 1, Grid->RowCount() - 1});
}

// The index row and column that FillRulers writes, after the grid's shape
// changed without it.
void CMessfeldTable::WriteIndexCells()
{
    const CMessfeld& f = *Field;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    if (IsPlanar(f.Type)) {
        const int cols = Grid->ColCount() - fc;
        const int rows = Grid->RowCount() - fr;
        for (int j = 0; j < cols; ++j)
            Grid->SetCell(fc + j, 1, IntToStr(f.Flags & 1 ? cols - 1 - j : j));
        for (int i = 0; i < rows; ++i)
            Grid->SetCell(1, fr + i, IntToStr(f.Flags & 2 ? rows - 1 - i : i));
    } else if (f.Type == MF_TYPE_3D_POINTS) {
        for (int p = fr; p < Grid->RowCount(); ++p)
            Grid->SetCell(2, p, IntToStr(p - fr));
        for (int s = fc; s < Grid->ColCount(); ++s)
            Grid->SetCell(s, 1, IntToStr(s - fc));
    }
}

void CMessfeldTable::KeepSelection(const TGridRect& sel)
{
    // A grid that changes its size drops its selection; the table's keeps
    // what is left of it (or takes the first data cell), so that the keys
    // and the next command still have a current cell.
    const int fc = Grid->FixedCols(), fr = Grid->FixedRows();
    const int lastCol = Grid->ColCount() - 1, lastRow = Grid->RowCount() - 1;
    if (fc > lastCol || fr > lastRow)
        return;
    TGridRect kept = sel.Empty() ? TGridRect{fc, fr, fc, fr} : sel;
    kept.Left = std::clamp(kept.Left, fc, lastCol);
    kept.Right = std::clamp(kept.Right, fc, lastCol);
    kept.Top = std::clamp(kept.Top, fr, lastRow);
    kept.Bottom = std::clamp(kept.Bottom, fr, lastRow);
    Grid->SetSelection(kept);
}

void CMessfeldTable::SwapFieldCells(int colA, int rowA, int colB, int rowB)
{
    CellContent a = FieldCell(colA, rowA);
    PutFieldCell(colA, rowA, FieldCell(colB, rowB));
    PutFieldCell(colB, rowB, a);
}

void CMessfeldTable::ShowFieldValues() { RefillValues(); }

void CMessfeldTable::RefillValues()
{
    std::optional<StepProgress> step;
    OpenStep(step, static_cast<long long>(Grid->ColCount()) * Grid->RowCount());
    // The working matrix still holds the table's own values, in the quantity
    // a dry / wet base conversion gave them, not yet the layer's.
    const int quantity = QuantityId;
    FillValues();
    QuantityId = quantity;
    UpdateDryWetTag();
}

void CMessfeldTable::StructureChanged()
{
    FitCellSizes();
    RulersChanged = true;
    ValuesChanged = true;
    CheckRulers();
    RefillValues();
    WriteIndexCells();
    if (ChangeCallback)
        ChangeCallback(0);
    EnableUndo();
}

// The field's counts after a line of the working matrix went or came.
void CMessfeldTable::CountsFromMatrix()
{
    CMessfeld& f = *Field;
    const int lines = static_cast<int>(f.Values.empty() ? 0 : f.Values[0].size());
    f.Columns = static_cast<int>(f.Values.size());
    if (IsPlanar(f.Type))
        f.Rows = lines;
    else if (f.Type == MF_TYPE_3D_POINTS)
        f.Steps = lines;
}

// Removes a data row (gridRow) or data column of the grid from the field;
// false when the field refused (its last line, a protected record).
bool CMessfeldTable::DeleteFieldLine(bool gridRow, int index)
{
    CMessfeld& f = *Field;
    // The field holds every cell already: the line goes from the field
    // itself, whatever form its cells are shown in.
    if (!FieldHoldsGrid())
        return false;
    const std::size_t before = MatrixCells(f);
    // A planar grid row is a matrix row; a row of points or records a column.
    if (IsPlanar(f.Type) == gridRow)
        f.DeleteRow(MatrixLine(f, true, index, false));
    else
        f.DeleteColumn(MatrixLine(f, false, index, false));
    if (MatrixCells(f) == before)
        return false;
    CountsFromMatrix();
    return true;
}

void CMessfeldTable::DeleteRowClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || Grid->RowCount() - Grid->FixedRows() < 2)
        return;
    CMessfeld& f = *Field;
    const int r = sel.Bottom - Grid->FixedRows();
    if (!DeleteFieldLine(true, r))
        return;
    const bool oneLayer = f.Layers.size() == 1;
    std::vector<std::string> first, second;
    if (oneLayer) {
        first = Labels(*Grid, true, 0);
        const std::string a = first.front(), b = first.back();
        first.erase(first.begin() + r);
        if (IsPlanar(f.Type)) {
            if (SpreadLabels(first, a, b))
                EditRow = Grid->RowCount() - 2;
        } else {
            second = Labels(*Grid, true, 1);
            second.erase(second.begin() + r);
        }
    }
    Grid->SetRowCount(Grid->RowCount() - 1);
    FitCellSizes();
    WriteLabels(*Grid, true, 0, first);
    WriteLabels(*Grid, true, 1, second);
    StructureChanged();
    KeepSelection(sel);
    if (RowsChanged)
        RowsChanged({TableRowsChange::Deleted, sel.Bottom});
}

void CMessfeldTable::DeleteColumnClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || Grid->ColCount() - Grid->FixedCols() < 2)
        return;
    CMessfeld& f = *Field;
    if (!IsPlanar(f.Type) && f.Type != MF_TYPE_3D_POINTS)
        return;
    const int c = sel.Right - Grid->FixedCols();
    if (!DeleteFieldLine(false, c))
        return;
    std::vector<std::string> labels;
    if (f.Layers.size() == 1) {
        labels = Labels(*Grid, false, 0);
        const std::string a = labels.front(), b = labels.back();
        labels.erase(labels.begin() + c);
        if (SpreadLabels(labels, a, b))
            EditCol = Grid->ColCount() - 2;
    }
    Grid->SetColCount(Grid->ColCount() - 1);
    FitCellSizes();
    WriteLabels(*Grid, false, 0, labels);
    StructureChanged();
    KeepSelection(sel);
}

void CMessfeldTable::InsertBeforeClick() { InsertCells(false); }
void CMessfeldTable::InsertBehindClick() { InsertCells(true); }

void CMessfeldTable::InsertCells(bool behind)
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty())
        return;
    int n = 1;
    int i = -1;
    if (SelAllColumns && !SelSingleRow)
        n = sel.Bottom - sel.Top + 1;
    else if (SelAllRows && !SelSingleColumn)
        n = sel.Right - sel.Left + 1;
    if (SelAllColumns)
        i = (behind ? sel.Bottom + 1 : sel.Top) - Grid->FixedRows();
    else if (SelAllRows)
        i = (behind ? sel.Right + 1 : sel.Left) - Grid->FixedCols();
    const bool rows = SelAllColumns;
    const bool columns = SelAllRows;
    for (int k = 0; i >= 0 && k < n; ++k) {
        // Each insertion refills the grid, which clears the selection flags.
        SelAllColumns = rows;
        SelAllRows = columns;
        if (!InsertLineAt(i))
            break;
    }
    KeepSelection(sel);
}

bool CMessfeldTable::InsertLineAt(int i)
{
    CMessfeld& f = *Field;
    if ((!IsPlanar(f.Type) && f.Type != MF_TYPE_3D_POINTS) || !FieldHoldsGrid())
        return false;
    const bool oneLayer = f.Layers.size() == 1;
    const std::size_t before = MatrixCells(f);
    // The refill clears the selection flags.
    const bool rows = SelAllColumns;
    // Inserts the label "?/?" at i into labels, or spreads them between
    // defined ends; true when spread.
    auto relabel = [&](std::vector<std::string>& labels, bool spread) {
        const std::string a = labels.empty() ? std::string() : labels.front();
        const std::string b = labels.empty() ? std::string() : labels.back();
        labels.insert(labels.begin() + std::min<std::size_t>(i, labels.size()), kNoValue);
        return spread && SpreadLabels(labels, a, b);
    };
    if (rows) {
        if (IsPlanar(f.Type))
            f.InsertRow(MatrixLine(f, true, i, true));
        else
            f.InsertColumn(i);
        if (MatrixCells(f) == before)
            return false;
        CountsFromMatrix();
        std::vector<std::string> first, second;
        if (oneLayer) {
            first = Labels(*Grid, true, 0);
            if (f.Type == MF_TYPE_3D_POINTS)
                second = Labels(*Grid, true, 1);
        }
        Grid->SetRowCount(Grid->RowCount() + 1);
        if (oneLayer) {
            if (relabel(first, IsPlanar(f.Type)))
                EditRow = Grid->RowCount() - 1;
            if (f.Type == MF_TYPE_3D_POINTS)
                relabel(second, false);
            WriteLabels(*Grid, true, 0, first);
            WriteLabels(*Grid, true, 1, second);
        }
    } else if (SelAllRows) {
        if (IsPlanar(f.Type))
            f.InsertColumn(MatrixLine(f, false, i, true));
        else
            f.InsertRow(i);
        if (MatrixCells(f) == before)
            return false;
        CountsFromMatrix();
        std::vector<std::string> labels;
        if (oneLayer)
            labels = Labels(*Grid, false, 0);
        Grid->SetColCount(Grid->ColCount() + 1);
        if (oneLayer) {
            if (relabel(labels, true))
                EditCol = Grid->ColCount() - 1;
            WriteLabels(*Grid, false, 0, labels);
        }
    } else {
        return false;
    }
    StructureChanged();
    if (rows && RowsChanged)
        RowsChanged({TableRowsChange::Inserted, Grid->FixedRows() + i});
    return true;
}

// --- single cell, clipboard, undo, base -------------------------------------

void CMessfeldTable::ChangeCellValueClick()
{
    if (!SelSingleRow || !SelSingleColumn)
        return;
    const TGridRect sel = Grid->Selection();
    if (sel.Empty())
        return;
    EditCol = sel.Left;
    EditRow = sel.Top;
    LayoutEditActive = Layout != nullptr || (Field->Type == MF_TYPE_TIME_VECTOR && sel.Left == Grid->ColCount() - 1 &&
                                             Field->ColumnTexts.Count() > 0);
    SecondEdit->hide();
    ChoiceBox->hide();
    PlaceEditor(ValueEdit, sel.Left, sel.Top, Grid->Cell(sel.Left, sel.Top));
    ValueEdit->setFocus();
    ValueEdit->selectAll();
}

void CMessfeldTable::PasteClipboardClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty() || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    const int rows = sel.Bottom - sel.Top + 1;
    // Each number as a cell shows it: a cell that shows its value as it was
    // keeps the value unrounded.
    CellContent pasted;
    pasted.Text = true;
    {
        const ProgressSpan field(0, kFieldProgressShare);
        ReadPasteBlock(ClipboardText(), rows, sel.Right - sel.Left + 1,
                       [this, &sel, &pasted, rows, lastRow = -1](int row, int column, double value) mutable {
                           pasted.Chars = FormatFloat(kValueFormat, value);
                           PutFieldCell(sel.Left + column, sel.Top + row, pasted);
                           if (row != lastRow)
                               PulseProgress(static_cast<uint64_t>(lastRow = row), static_cast<uint64_t>(rows));
                       });
    }
    CellsChanged(sel);
}

void CMessfeldTable::MoveContentClick()
{
    const TGridRect sel = Grid->Selection();
    if (sel.Empty())
        return;
    MoveMode = true;
    Grid->viewport()->setCursor(Qt::DragMoveCursor);
    MoveBlockColumns = sel.Right - sel.Left + 1;
    MoveBlockRows = sel.Bottom - sel.Top + 1;
    EditCol = sel.Left;
    EditRow = sel.Top;
    const int colWidth = std::max(Grid->DefaultColWidth(), 1);
    const int rowHeight = std::max(Grid->DefaultRowHeight(), 1);
    const bool fits = MoveBlockColumns < static_cast<int>(Grid->ClientWidth() / colWidth + 0.5) &&
                      MoveBlockRows < static_cast<int>(Grid->ClientHeight() / rowHeight + 0.5);
    MoveFrameShown = false;
    if (fits) {
        MoveFrame = QRect(QPoint(sel.Left, sel.Top), QPoint(sel.Right, sel.Bottom));
        DrawMoveFrame(MoveFrame);
        MoveFrameShown = true;
    }
}

void CMessfeldTable::UndoAllClick()
{
    CMessfeld& f = *Field;
    f.SelectLayer(-1);
    // The counts follow the layers again (inserting, removing and swapping
    // layers changed them).
    unsigned code = 0;
    f.CheckConsistency(code);
    QuantityId = f.CurrentLayer ? f.CurrentLayer->Quantity : 0;
    SetTag(Item_DryWetBase, IsDryBaseMoisture(QuantityId) ? 5137 : IsWetBaseMoisture(QuantityId) ? 5138 : 5139);
    if (Optionen)
        SetCaption(Item_DryWetBase, Optionen->GetText(GetTag(Item_DryWetBase)));
    FillRulers();
    FillValues();
    UpdatePopupMenu();
    RulersChanged = false;
    ValuesChanged = false;
    Item_UndoAll->setEnabled(false);
    CheckRulers();
    if (RowsChanged)
        RowsChanged({TableRowsChange::Restored});
    // Nothing is left to save: the owner's save button follows.
    if (ChangeCallback)
        ChangeCallback(0);
}

void CMessfeldTable::ConvertWetDryBaseClick()
{
    const TGridRect sel = Grid->Selection();
    const int q = QuantityId;
    if ((!IsDryBaseMoisture(q) && !IsWetBaseMoisture(q)) || !FieldHoldsGrid())
        return;
    std::optional<StepProgress> step;
    OpenStep(step, BlockCells(sel));
    CellContent result;
    result.Text = true;
    {
        const ProgressSpan field(0, kFieldProgressShare);
        for (int c = sel.Left; !sel.Empty() && c <= sel.Right; ++c) {
            PulseProgress(static_cast<uint64_t>(c - sel.Left), static_cast<uint64_t>(sel.Right - sel.Left + 1));
            for (int r = sel.Top; r <= sel.Bottom; ++r) {
                const CellContent cell = FieldCell(c, r);
                double v = cell.Value, converted = 0;
                if (cell.Text ? !TryStrToFloat(cell.Chars, v) : !IsDefinedValue(v))
                    continue;
                // A value without a counterpart on the other base (a wet base of
                // 100 % or more) would keep its number under the new quantity and
                // mean something else: it becomes no value instead.
                result.Chars = ConvertMoistureBase(q, v, converted) ? FormatFloat("###0.##", converted) : kNoValue;
                PutFieldCell(c, r, result);
            }
        }
    }
    QuantityId = IsDryBaseMoisture(q) ? q + 1 : q - 1;
    SetTag(Item_DryWetBase, IsDryBaseMoisture(QuantityId) ? 5137 : 5138);
    if (Optionen)
        SetCaption(Item_DryWetBase, Optionen->GetText(GetTag(Item_DryWetBase)));
    CellsChanged(sel);
}
