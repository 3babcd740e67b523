// The table's mouse: selecting rows and columns by their headers, the
// corner that selects or clears everything, the editors a click opens, the
// popup menu and its enabling, and the drop of a moved block of cells.
#include "views/MessfeldTable.h"

#include "views/TableCells.h"
#include "views/TablePaste.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/CControlBoxForm.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/StringGrid.h"
#include "platform/Tags.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>

using namespace table_cells;

namespace {

// Gives an empty string while there are no options, so callers can join texts without a check of
// their own.
std::string Text(int id) { return Optionen ? Optionen->GetText(id) : std::string(); }

} // namespace

// --- enabling ---------------------------------------------------------------

TableSelection SelectionFlags(int left, int top, int right, int bottom, int dataCols, int dataRows)
{
    // An empty selection has a negative left or top and keeps the default flags, so no column or
    // row counts are worked out for it.
    TableSelection s;
    if (left < 0 || top < 0)
        return s;
    // Both ends belong to the selection: left 2 and right 4 are three columns.
    const int cols = right - left + 1;
    const int rows = bottom - top + 1;
    s.SingleRow = rows == 1;
    s.SingleColumn = cols == 1;
    // A single cell stops here. In a table of one row, a lone cell is therefore not reported as a
    // whole column or a square, although its counts would match.
    if (s.SingleRow && s.SingleColumn)
        return s;
    s.Square = cols == rows;
    // In a table of 5 columns and 3 rows, a selection 5 wide and 1 high sets AllColumns and
    // SingleRow; WholeGrid needs all 3 rows as well.
    s.AllColumns = cols == dataCols;
    s.AllRows = rows == dataRows;
    s.WholeGrid = s.AllColumns && s.AllRows;
    return s;
}

// Works from the passed values alone and touches no menu entry; UpdatePopupMenu gathers the input
// and carries the result over to the actions.
TablePopupEnabling PopupEnabling(const TablePopupInput& in)
{
    TablePopupEnabling e;
    int type = in.Type;
    // A multi-layer field with one layer edits like a single-layer one.
    if (type == MF_TYPE_2D_LAYERS && in.LayerCount == 1)
        type = MF_TYPE_2D;
    const bool E = in.EditValues;
    const TableSelection& sel = in.Selection;
    const bool one = sel.SingleRow && sel.SingleColumn;
    // A complete column can go as long as others remain. If the table has one column, selecting it
    // is already WholeGrid, so the last column cannot be deleted; the same holds for the last row.
    const bool deleteColumn = E && sel.SingleColumn && sel.AllRows && !sel.WholeGrid;
    const bool deleteRow = E && sel.SingleRow && sel.AllColumns && !sel.WholeGrid;
    const bool dryWet = E && sel.WholeGrid && in.DryWetTag != 5139;
    // Set ahead of the switch for all types; the default branch takes it back for a type without
    // rules here.
    e.PasteClipboard = E && in.ClipboardHasNumber;
    switch (type) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS: {
        const bool single = type == MF_TYPE_2D;
        e.MarkUnmeasured = E;
        e.FillDiagonally = E && one;
        // A part of the table must be square to be swapped. A 3 by 5 selection qualifies if it is
        // the whole grid of a single-layer field, but not with several layers.
        e.SwapRowsColumns = E && (sel.Square || (single && sel.WholeGrid));
        // Mirroring needs at least two columns here and at least two rows in the next line, so a
        // single cell gets neither.
        e.MirrorVertical = E && !sel.SingleColumn;
        e.MirrorHorizontal = E && !sel.SingleRow;
        e.MoveContent = E && !sel.WholeGrid;
        // Adding cells, inserting and deleting are kept to single-layer fields; a field with
        // several layers keeps its rows and columns.
        e.AddCells = single && E && (sel.AllColumns || sel.AllRows);
        e.Insert = single && E;
        e.DeleteColumn = single && deleteColumn;
        e.DeleteRow = single && deleteRow;
        e.ChangeValue = E && one && in.ColumnWidth == 0;
        e.DryWetBase = dryWet;
        break;
    }
    case MF_TYPE_3D_POINTS:
        // For points the rules go by rows: marking and moving work within one row, and a single
        // cell counts as one too.
        e.MarkUnmeasured = E && sel.SingleRow;
        e.MirrorVertical = E && (sel.SingleRow || sel.WholeGrid);
        e.MoveContent = E && sel.SingleRow;
        e.AddCells = E && (sel.AllColumns || sel.AllRows);
        e.Insert = E;
        e.DeleteColumn = deleteColumn;
        e.DeleteRow = deleteRow;
        e.ChangeValue = E && one;
        e.DryWetBase = dryWet;
        break;
    case MF_TYPE_TIME_VECTOR:
        e.DeleteRow = deleteRow;
        e.ChangeValue = E && one;
        break;
    default:
        // Covered is not set on this path, so UpdatePopupMenu leaves the entries' enabling as it
        // was.
        e.PasteClipboard = false;
        return e;
    }
    e.Covered = true;
    return e;
}

std::string CMessfeldTable::ClipboardText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? QStringToAnsi(clipboard->text()) : std::string();
}

bool CMessfeldTable::ClipboardStartsWithNumber() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Only the head is converted: a clipboard of megabytes costs no more.
    return clipboard && PasteStartsWithNumber(QStringToAnsi(clipboard->text().left(512)));
}

// Brings the selection flags, the entries and ActivePopup up to date with the grid. Callers run it
// before they read an entry's enabling or open ActivePopup, and again after changing the
// selection. The result tells whether there is anything worth a menu.
bool CMessfeldTable::UpdatePopupMenu()
{
    const TGridRect sel = Grid->Selection();
    // The fixed header cells are taken off the counts, as a selection of all data cells would
    // otherwise not match them.
    const TableSelection s = SelectionFlags(sel.Left, sel.Top, sel.Right, sel.Bottom,
                                            Grid->ColCount() - Grid->FixedCols(), Grid->RowCount() - Grid->FixedRows());
    SelWholeGrid = s.WholeGrid;
    SelSquare = s.Square;
    SelAllColumns = s.AllColumns;
    SelAllRows = s.AllRows;
    SelSingleRow = s.SingleRow;
    SelSingleColumn = s.SingleColumn;
    // The clipboard is looked at only if values may be edited, because the result serves nothing
    // but the paste entry.
    ClipboardHasNumber = EditValues && ClipboardStartsWithNumber();

    QAction* entries[] = {Item_MarkUnmeasured, Item_FillDiagonally, Item_SwapRowsColumns, Item_MirrorVertical,
                          Item_MirrorHorizontal, Item_MoveContent, Item_DeleteRow, Item_DeleteColumn,
                          Item_AddCells->menuAction(), Item_ChangeValue, Item_PasteClipboard, Item_UndoAll,
                          Item_DryWetBase};
    const bool editing = EditValues || EditRulers;
    for (QAction* entry : entries)
        entry->setVisible(editing);
    if (editing) {
        TablePopupInput in;
        in.Type = Field->Type;
        in.LayerCount = static_cast<int>(Field->Layers.size());
        in.EditValues = EditValues;
        in.ColumnWidth = ColumnWidth;
        in.Selection = s;
        in.ClipboardHasNumber = ClipboardHasNumber;
        in.DryWetTag = GetTag(Item_DryWetBase);
        const TablePopupEnabling e = PopupEnabling(in);
        if (e.Covered) {
            Item_MarkUnmeasured->setEnabled(e.MarkUnmeasured);
            Item_FillDiagonally->setEnabled(e.FillDiagonally);
            Item_SwapRowsColumns->setEnabled(e.SwapRowsColumns);
            Item_MirrorVertical->setEnabled(e.MirrorVertical);
            Item_MirrorHorizontal->setEnabled(e.MirrorHorizontal);
            Item_MoveContent->setEnabled(e.MoveContent);
            Item_AddCells->menuAction()->setEnabled(e.AddCells);
            Item_InsertBefore->setEnabled(e.Insert);
            Item_InsertBehind->setEnabled(e.Insert);
            Item_DeleteColumn->setEnabled(e.DeleteColumn);
            Item_DeleteRow->setEnabled(e.DeleteRow);
            Item_ChangeValue->setEnabled(e.ChangeValue);
            Item_PasteClipboard->setEnabled(e.PasteClipboard);
            Item_DryWetBase->setEnabled(e.DryWetBase);
        }
    }
    // The table's own popup is the default. A table that can be exported but not edited gets the
    // report menu directly instead.
    ActivePopup = TablePopup.get();
    if (AllowExport && ReportMenu) {
        Item_CopyTable->setEnabled(true);
        // A refused field's grid holds only the reason: its own entry says
        // so when chosen, and the copy targets are not offered directly.
        if (!editing && !Refused) {
            ActivePopup = ReportMenu;
            // The template entry shows up only if at least one export template exists.
            if (QAction* templates = ReportMenuEntry(ReportMenu, kTemplateEntry))
                templates->setVisible(Optionen && Optionen->ExportTemplates.Count() > 0);
        }
    } else {
        Item_CopyTable->setEnabled(false);
    }
    // Moving, pasting, undo and the dry/wet entry are not in this list: if they alone are enabled,
    // the result is still false.
    for (const QAction* entry : {Item_MirrorVertical, Item_MirrorHorizontal, Item_MarkUnmeasured, Item_FillDiagonally,
                                 Item_SwapRowsColumns, Item_AddCells->menuAction(), Item_DeleteColumn, Item_DeleteRow,
                                 Item_ChangeValue, Item_CopyTable})
        if (entry->isEnabled())
            return true;
    return false;
}

void CMessfeldTable::PopupAt(QMenu* menu, const QPoint& globalPos)
{
    if (menu)
        menu->popup(globalPos);
}

// Points allow it at any ColumnWidth, planar fields only at 0. Mouse and keyboard both rely on
// this check, the keyboard through OpenRulerEditor.
bool CMessfeldTable::RulersEditable() const
{
    const int type = Field->Type;
    return EditRulers && (type == MF_TYPE_3D_POINTS || (IsPlanar(type) && ColumnWidth == 0));
}

// Takes a column or a row, with -1 for the other; a column wins. What it leaves in EditCol and
// EditRow tells GridKeyDown on Enter that ruler positions are to be committed, not a value.
void CMessfeldTable::OpenRulerEditor(int col, int row)
{
    if (!RulersEditable())
        return;
    HideEditors();
    if (col >= 0) {
        // The X position (or the depth) in the first fixed row.
        SecondEdit->hide();
        PlaceEditor(ValueEdit, col, 0, Grid->Cell(col, 0));
        EditCol = col;
        EditRow = 0;
    } else if (Field->Type == MF_TYPE_3D_POINTS) {
        // A point's two positions together.
        PlaceEditor(ValueEdit, 0, row, Grid->Cell(0, row));
        PlaceEditor(SecondEdit, 1, row, Grid->Cell(1, row));
        // The -1 stands for the pair: GridKeyDown then commits ValueEdit to column 0 and
        // SecondEdit to column 1 of this row.
        EditCol = -1;
        EditRow = row;
    } else {
        SecondEdit->hide();
        PlaceEditor(ValueEdit, 0, row, Grid->Cell(0, row));
        // Column 0 marks a row's ruler position for the commit, just as row 0 marks a column's.
        EditCol = 0;
        EditRow = row;
    }
}

// --- mouse ------------------------------------------------------------------

void CMessfeldTable::GridMouseDown(Qt::MouseButton button, int x, int y)
{
    // GridDblClick sets the flag and the next release clears it. A press in between must not go
    // on, since the code below would commit and hide the editor the double click has just opened.
    if (DoubleClicked)
        return;
    // While this stays false, the release goes on to adjust the selection and show the menu.
    MouseDownHandled = false;
    if (ValueEdit->isVisible() || SecondEdit->isVisible() || ChoiceBox->isVisible()) {
        // A click elsewhere commits like Enter. GridKeyDown keeps the editor open after a refused
        // input, so it is hidden here in any case before the click is evaluated.
        int key = Qt::Key_Return;
        GridKeyDown(key);
        HideEditors();
    }
    int col = -1, row = -1;
    if (!Grid->MouseToCell(x, y, col, row))
        return;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    const int type = Field->Type;
    const bool left = button == Qt::LeftButton;
    if (col < fc && row >= fr && left && !MoveMode) {
        // Row header: the ruler column opens its editor, the rest selects.
        if (IsPlanar(type) || type == MF_TYPE_3D_POINTS) {
            // The last fixed column selects, the ones before it open the editor: with two fixed
            // columns, column 0 edits the position and column 1 selects the row.
            if (RulersEditable() && col < fc - 1) {
                MouseDownHandled = true;
                OpenRulerEditor(-1, row);
            } else {
                Grid->SetSelection({fc, row, Grid->ColCount() - 1, row});
            }
        } else if (type != MF_TYPE_TIME_VECTOR) {
            return;
        }
    } else if (col >= fc && row < fr && left && !MoveMode) {
        // Column header.
        if (IsPlanar(type) || type == MF_TYPE_3D_POINTS) {
            // The same split by rows: the last fixed row selects the column, a row above it opens
            // the ruler editor.
            if (RulersEditable() && row < fr - 1) {
                MouseDownHandled = true;
                OpenRulerEditor(col, -1);
            } else {
                Grid->SetSelection({col, fr, col, Grid->RowCount() - 1});
            }
        } else if (type != MF_TYPE_TIME_VECTOR) {
            return;
        }
    } else if (col < fc && row < fr && !MoveMode) {
        // The corner selects everything, or clears a larger selection.
        UpdatePopupMenu();
        HideEditors();
        if (EditValues || AllowExport) {
            MouseDownHandled = false;
            if (left) {
                const TGridRect sel = Grid->Selection();
                // A selection of one cell counts as none, so the first click selects everything
                // and the next one clears it.
                if (sel.Empty() || (sel.Left == sel.Right && sel.Top == sel.Bottom)) {
                    Grid->SetSelection({fc, fr, Grid->ColCount() - 1, Grid->RowCount() - 1});
                } else {
                    MouseDownHandled = true;
                    Grid->SetSelection({});
                }
            }
            if (UpdatePopupMenu() && button == Qt::RightButton) {
                // The menu opens two default cells right of and below the click: with cells of 60
                // by 20, a click at (5, 5) puts it at (125, 45).
                const QPoint at = Grid->viewport()->mapToGlobal(
                    QPoint(x + 2 * Grid->DefaultColWidth(), y + 2 * Grid->DefaultRowHeight()));
                PopupAt(ActivePopup, at);
                // The release of this click shows no second menu.
                MouseDownHandled = true;
            }
        }
        UpdatePopupMenu();
    } else {
        if (left && (EditValues || AllowExport))
            MouseDownHandled = false;
        // ColumnOrder counts records from 1; a column with 0 or less has no record and gets no
        // editor.
        if (type == MF_TYPE_TIME_VECTOR && Layout && row >= fr && col < static_cast<int>(Layout->ColumnOrder.size()) &&
            Layout->ColumnOrder[col] > 0)
            OpenLayoutEditor(col, row);
    }
    // The clicked column decides between the two editors of a point: column 0 focuses the first,
    // another column the second.
    FocusEditor(col);
}

void CMessfeldTable::GridMouseUp(Qt::MouseButton button, int x, int y)
{
    // This release ends the double click. It only clears the flag, so the opened editor stays and
    // no menu appears.
    if (DoubleClicked) {
        DoubleClicked = false;
        return;
    }
    // Runs before the early return, so flags and enabling fit the selection even when the press
    // was already dealt with.
    UpdatePopupMenu();
    if (MouseDownHandled)
        return;
    int col = -1, row = -1;
    if (!Grid->MouseToCell(x, y, col, row))
        return;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    const QPoint global = Grid->viewport()->mapToGlobal(QPoint(x, y));
    if (col >= fc && row >= fr) {
        if (MoveMode && button == Qt::LeftButton) {
            DropBlock(col, row);
            return;
        }
        // A button other than the left one ends the move without a drop.
        if (MoveMode) {
            MoveMode = false;
            HideEditors();
            return;
        }
        // Without a layout, a drag within one row or one column grows to all of it: from column 2
        // to 3 in row 4 selects the whole of row 4. A single cell or a larger block stays as
        // dragged.
        const TGridRect sel = Grid->Selection();
        if (Field->Type == MF_TYPE_TIME_VECTOR && !Layout && !sel.Empty()) {
            const bool oneRow = sel.Top == sel.Bottom;
            const bool oneCol = sel.Left == sel.Right;
            if (oneRow && !oneCol)
                Grid->SetSelection({fc, sel.Bottom, Grid->ColCount() - 1, sel.Bottom});
            else if (oneCol && !oneRow)
                Grid->SetSelection({sel.Right, fr, sel.Right, Grid->RowCount() - 1});
        }
        if (UpdatePopupMenu() && (EditValues || AllowExport) && button == Qt::RightButton)
            PopupAt(ActivePopup, global);
        return;
    }
    // Header area: a whole column or row dragged along the header widens.
    const TGridRect sel = Grid->Selection();
    if (!sel.Empty()) {
        // Only a selection of exactly one full column or row is widened: with column 2 selected, a
        // release over the header of column 5 selects columns 2 to 5.
        const bool wholeColumn = sel.Left == sel.Right && sel.Top == fr && sel.Bottom == Grid->RowCount() - 1;
        const bool wholeRow = sel.Top == sel.Bottom && sel.Left == fc && sel.Right == Grid->ColCount() - 1;
        if (wholeColumn && col >= fc)
            Grid->SetSelection({sel.Left, fr, col, Grid->RowCount() - 1});
        else if (wholeRow && row >= fr)
            Grid->SetSelection({fc, sel.Top, Grid->ColCount() - 1, row});
    }
    if (UpdatePopupMenu() && button == Qt::RightButton)
        PopupAt(ActivePopup, global);
}

// --- moving a block ---------------------------------------------------------

void CMessfeldTable::ClippedBlock(int col, int row, int& cols, int& rows) const
{
    // Negative if the block sticks out of the grid. With 10 columns, a block of 4 dropped at
    // column 8 gives 10 - 12 = -2, which leaves 2 columns; spare room is cut to 0 by the min
    // below.
    const int dx = Grid->ColCount() - (col + MoveBlockColumns);
    const int dy = Grid->RowCount() - (row + MoveBlockRows);
    cols = MoveBlockColumns + std::min(dx, 0);
    rows = MoveBlockRows + std::min(dy, 0);
}

void CMessfeldTable::DrawMoveFrame(const QRect& cells)
{
    // Only the visible part of the block is framed.
    QRect area;
    // The cells along the edges are enough, as uniting their rectangles gives the box around the
    // block.
    for (int c = cells.left(); c <= cells.right(); ++c)
        for (int r : {cells.top(), cells.bottom()})
            area |= Grid->CellRect(c, r);
    for (int r = cells.top(); r <= cells.bottom(); ++r)
        for (int c : {cells.left(), cells.right()})
            area |= Grid->CellRect(c, r);
    if (area.isEmpty())
        return;
    // Made once and reused. As a child of the viewport it shares the coordinates of CellRect, and
    // it lets mouse events through, or it would catch the very moves and the release that steer
    // the block.
    if (!moveFrame_) {
        auto* frame = new QFrame(Grid->viewport());
        frame->setObjectName("MoveFrame");
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        frame->setStyleSheet("QFrame#MoveFrame { border: 2px solid rgb(255, 0, 0); background: transparent; }");
        moveFrame_.reset(frame);
    }
    moveFrame_->setGeometry(area.adjusted(-1, -1, 1, 1));
    moveFrame_->show();
    moveFrame_->raise();
}

// Shows where the block would land while MoveMode is on; no cell is changed before DropBlock.
void CMessfeldTable::GridMouseMove(int x, int y)
{
    if (!MoveMode)
        return;
    int col = -1, row = -1;
    if (!Grid->MouseToCell(x, y, col, row))
        return;
    // Below 0 if the block does not fit at this place. The pointer then shows that as forbidden,
    // whereas DropBlock itself clips the block to the grid.
    const int dx = std::min(Grid->ColCount() - (col + MoveBlockColumns), 0);
    const int dy = std::min(Grid->RowCount() - (row + MoveBlockRows), 0);
    auto noDrop = [this] {
        if (moveFrame_)
            moveFrame_->hide();
        Grid->viewport()->setCursor(Qt::ForbiddenCursor);
        MoveFrameShown = false;
    };
    if (col < Grid->FixedCols() || row < Grid->FixedRows() || dx < 0 || dy < 0) {
        noDrop();
        return;
    }
    Grid->viewport()->setCursor(Qt::DragMoveCursor);
    // Holds cell indexes, not pixels, with both corners included: a block of 3 columns at column 4
    // spans 4 to 6.
    const QRect frame(QPoint(col, row), QPoint(col + MoveBlockColumns - 1, row + MoveBlockRows - 1));
    // The pointer moves many times within one cell; the frame is redrawn only when the target
    // changes.
    if (MoveFrameShown && frame != MoveFrame) {
        if (moveFrame_)
            moveFrame_->hide();
        MoveFrameShown = false;
    }
    if (!MoveFrameShown) {
        MoveFrame = frame;
        DrawMoveFrame(frame);
        MoveFrameShown = true;
    }
}

// Reached by the left button's release and by Enter. Asks the user first, then copies or moves the
// block through the field's cells and redraws what changed.
void CMessfeldTable::DropBlock(int col, int row)
{
    // Cleared before the question, because the wait below processes events and a mouse move would
    // otherwise go on dragging the frame.
    MoveMode = false;
    Grid->viewport()->unsetCursor();
    if (moveFrame_)
        moveFrame_->hide();
    int cols = 0, rows = 0;
    ClippedBlock(col, row, cols, rows);
    // During a move EditCol and EditRow hold the block's source. They are copied here because the
    // editors are hidden before the cells are read.
    const int fromCol = EditCol;
    const int fromRow = EditRow;
    // Decides nothing but whether the question starts with an extra text about the target.
    bool targetEmpty = true;
    for (int i = 0; i < cols; ++i) {
        for (int j = 0; j < rows; ++j) {
            const std::string target = Grid->Cell(col + i, row + j);
            targetEmpty = targetEmpty && (target.empty() || target == kNoValue);
        }
    }

    // 3 leaves everything as it is, 2 clears the source as well, any other answer copies. Without
    // a control box it stays at 3, so nothing is moved unasked.
    int answer = 3;
    if (ControlBox) {
        std::string message;
        if (!targetEmpty)
            message = Text(5132) + "\r\n\r\n";
        message += Text(5133);
        ControlBox->SetTitle(Text(5131));
        ControlBox->ShowThreeButtons(Text(5134), Text(5135), Text(5136));
        ControlBox->ShowText(message);
        Grid->RangeSelect = false;
        // Takes out an answer left from before, so that the loop below waits for a new one; 0
        // means no button yet.
        ControlBox->TakeResult();
        ControlBox->show();
        ControlBox->raise();
        // Events are processed in the wait so the box can react to its buttons; the pause keeps
        // the loop from using a full processor core.
        while ((answer = ControlBox->TakeResult()) == 0) {
            QCoreApplication::processEvents();
            SleepMs(50);
        }
        ControlBox->hide();
    }
    // Restored before the answer is looked at, so a cancelled move gets range selection back too.
    Grid->RangeSelect = true;
    if (answer == 3) {
        HideEditors();
        return;
    }
    HideEditors();
    if (cols > 0 && rows > 0 && FieldHoldsGrid()) {
        std::optional<StepProgress> step;
        // Two passes over the cells are announced, so 3 by 4 cells make 24; 2LL keeps the product
        // from overflowing an int.
        OpenStep(step, 2LL * cols * rows);
        // The block's own values, taken before the move clears its cells.
        std::vector<CellContent> block;
        block.reserve(static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows));
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j)
                block.push_back(FieldCell(fromCol + i, fromRow + j));
        const TGridRect from{fromCol, fromRow, fromCol + cols - 1, fromRow + rows - 1};
        // The source is cleared before the target is written. If the two overlap, as with 2
        // columns moved from column 2 to 3, the other order would wipe values just placed in
        // column 3.
        if (answer == 2) {
            const CellContent none;
            for (int i = 0; i < cols; ++i)
                for (int j = 0; j < rows; ++j)
                    PutFieldCell(fromCol + i, fromRow + j, none);
        }
        // Runs columns outside and rows inside, as the block was gathered; another order would
        // scatter the values. In a block 3 rows high, k = 4 is the second column's second row.
        std::size_t k = 0;
        for (int i = 0; i < cols; ++i)
            for (int j = 0; j < rows; ++j)
                PutFieldCell(col + i, row + j, block[k++]);
        // A copy leaves the source as it was, so only a move has to redraw it.
        if (answer == 2)
            ShowFieldCells(from);
        ShowFieldCells({col, row, col + cols - 1, row + rows - 1});
    }
    // The values moved: the save must store them, not only the labels.
    RulersChanged = true;
    ValuesChanged = true;
    if (ChangeCallback)
        ChangeCallback(0);
    EnableUndo();
}
