// The edge page of the format dialog: the layer counts near the upper and
// the lower edge of the field as two grids, the column selections in them,
// and the three edits across all layers (moving column contents, deleting
// empty lines, inserting an empty line). The arithmetic is in
// data/EdgeEdit; this page shows its grids and drives it.
#include "views/FormatMessfeldForm.h"

#include "data/Messfeld.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kEdgeGridLineWidth = 1;
constexpr int kEdgePanelHeight = 273;
constexpr int kEdgeGridTop = 100; // where the upper grid starts inside Panel1

void EdgeClearSelection(TStringGrid* grid) { grid->SetSelection(TGridRect{}); }

bool EdgeSelectionValid(const TGridRect& r)
{
    return r.Left <= r.Right && r.Top <= r.Bottom && r.Left >= 0 && r.Top >= 0;
}

// A single cell does not count: {3,2,3,2} gives false, {3,2,4,2} gives true. The handlers drop a
// larger selection when the other grid or another function takes over, and leave a single cell
// standing.
bool EdgeMoreThanOneCell(const TGridRect& r) { return !r.Empty() && (r.Left != r.Right || r.Top != r.Bottom); }

// The grid's lines at the top and the number of rows that fit.
int EdgeVisibleRows(const TStringGrid* grid, int spare)
{
    // Each row takes its height plus one line, and the division drops a row that is cut off. With
    // 9-pixel rows, a grid 164 pixels high and 15 spare gives (164 - 1 - 15) / 10 = 14.
    return (grid->height() - kEdgeGridLineWidth - spare) / (grid->DefaultRowHeight() + kEdgeGridLineWidth);
}

// Scrolls so that the last row comes into view: with 40 rows and 14 visible the top row becomes
// 26. When every row fits, the scroll position is left alone.
void EdgeShowLowerEdge(TStringGrid* grid)
{
    const int visible = EdgeVisibleRows(grid, 15);
    if (visible < grid->RowCount())
        grid->SetTopRow(std::max(0, grid->RowCount() - visible));
}

void EdgeGridLook(TStringGrid* grid)
{
    grid->SetFixedCols(0);
    grid->SetFixedRows(0);
    grid->SetDefaultColWidth(6);
    grid->SetDefaultRowHeight(9);
    grid->Color = clWindow;
    grid->SetScrollBars(TScrollStyle::Vertical);
    QFont font("Arial");
    font.setPixelSize(8);
    grid->setFont(font);
}

} // namespace

// Has to run after BuildFrame, which makes EdgePage, and before the first FillFromMessfeld, which
// sets CB_AddRowColumnAt. The grids get no drawing handler here; FillEdgeGrids installs it once
// there are counts to draw.
void TFormatMessfeldForm::BuildEdgePage()
{
    auto* layout = new QVBoxLayout(EdgePage);
    layout->setContentsMargins(0, 0, 0, 0);
    SplitterUperLowerTabel = new QSplitter(Qt::Vertical, EdgePage);
    SplitterUperLowerTabel->setObjectName("SplitterUperLowerTabel");
    SplitterUperLowerTabel->setChildrenCollapsible(false);
    layout->addWidget(SplitterUperLowerTabel);

    Panel1 = NewControl<QWidget>(nullptr, "Panel1", 0);
    Panel1->setMinimumHeight(kEdgeGridTop + 10);
    RB_MoveColumnContent = NewControl<QRadioButton>(Panel1, "RB_MoveColumnContent", 5094, 8, 4, 600, 18);
    RB_ClearEmptyLinesAndRows = NewControl<QRadioButton>(Panel1, "RB_ClearEmptyLinesAndRows", 5095, 8, 24, 600, 18);
    // "insert empty", the side and "column/row" read as one line: the radio
    // button as wide as its caption in the language shown, the box and the
    // label after it.
    auto* insertRow = NewControl<QWidget>(Panel1, "InsertRow", 0, 8, 42, 600, 22);
    RB_AddEmptyLinesAndRows = NewControl<QRadioButton>(insertRow, "RB_AddEmptyLinesAndRows", 6302, 0, 2, 60, 18);
    CB_AddRowColumnAt = NewControl<QComboBox>(insertRow, "CB_AddRowColumnAt", 6301, 62, 0, 140, 21);
    CB_AddRowColumnAt->setFixedWidth(140);
    Label25 = NewControl<QLabel>(insertRow, "Label25", 6300, 208, 3, 200, 16);
    auto* insertLayout = new QHBoxLayout(insertRow);
    insertLayout->setContentsMargins(0, 0, 0, 0);
    insertLayout->setSpacing(6);
    insertLayout->addWidget(RB_AddEmptyLinesAndRows);
    insertLayout->addWidget(CB_AddRowColumnAt);
    insertLayout->addWidget(Label25);
    insertLayout->addStretch(1);
    ButtonEdgeCalc = NewControl<QPushButton>(Panel1, "ButtonEdgeCalc", 5096, 680, 20, 90, 28);
    Label26 = NewControl<QLabel>(Panel1, "Label26", 4999, 8, 72, 200, 16);
    MakeBold(Label26);
    LabelTabUp = NewControl<QLabel>(Panel1, "LabelTabUp", 5097, 210, 72, 500, 16);
    RB_MoveColumnContent->setChecked(true);
    // The position in this list is later cast to EdgeInsertSide in InsertEmptyEdgeLine, so the
    // order of the entries in text 6301 has to follow that enum in each language.
    SetItemsFromText(CB_AddRowColumnAt, 6301);

    StringGridUp = new TStringGrid(Panel1);
    StringGridUp->setObjectName("StringGridUp");
    Panel2 = NewControl<QWidget>(nullptr, "Panel2", 0);
    StringGridDown = new TStringGrid(Panel2);
    StringGridDown->setObjectName("StringGridDown");
    auto* lower = new QVBoxLayout(Panel2);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->addWidget(StringGridDown);
    auto* upper = new QVBoxLayout(Panel1);
    // The layout holds the grid alone. The margin keeps the top 100 pixels free for the radio
    // buttons, the labels and the button, which sit at fixed positions in Panel1.
    upper->setContentsMargins(0, kEdgeGridTop, 0, 0);
    upper->addWidget(StringGridUp);
    SplitterUperLowerTabel->addWidget(Panel1);
    SplitterUperLowerTabel->addWidget(Panel2);
    SplitterUperLowerTabel->setSizes({kEdgePanelHeight, 520 - kEdgePanelHeight});
    Panel2->setMinimumHeight(64);

    for (TStringGrid* grid : {StringGridUp, StringGridDown}) {
        EdgeGridLook(grid);
        grid->OnMouseDown = [this, grid](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            StringGridMouseDown(grid, b, x, y);
        };
        grid->OnMouseMove = [this, grid](Qt::KeyboardModifiers, int x, int y) { StringGridMouseMove(grid, x, y); };
        grid->OnMouseUp = [this, grid](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
            StringGridMouseUp(grid, b, x, y);
        };
        grid->OnSelectionChanged = [this, grid] { StringGridSelectCell(grid); };
        QObject::connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                         [this, grid] { StringGridTopLeftChanged(grid); });
    }
    QObject::connect(SplitterUperLowerTabel, &QSplitter::splitterMoved, this, [this] { SplitterUperLowerTabelMoved(); });
    QObject::connect(RB_MoveColumnContent, &QRadioButton::clicked, this,
                     [this] { RB_EdgeFunctionClick(RB_MoveColumnContent); });
    QObject::connect(RB_ClearEmptyLinesAndRows, &QRadioButton::clicked, this,
                     [this] { RB_EdgeFunctionClick(RB_ClearEmptyLinesAndRows); });
    QObject::connect(CB_AddRowColumnAt, QOverload<int>::of(&QComboBox::activated), this,
                     [this] { CB_AddRowColumnAtClick(); });
    CB_AddRowColumnAt->installEventFilter(this);
    QObject::connect(ButtonEdgeCalc, &QPushButton::clicked, this, [this] { ButtonEdgeCalcClick(); });
}

TStringGrid* TFormatMessfeldForm::OtherEdgeGrid(const TStringGrid* grid) const
{
    return grid == StringGridUp ? StringGridDown : StringGridUp;
}

// --- filling ------------------------------------------------------------------

void TFormatMessfeldForm::FillEdgeGrids()
{
    if (!Messfeld)
        return;
    for (TStringGrid* grid : {StringGridUp, StringGridDown}) {
        grid->OnDrawCell = [this, grid](QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state) {
            EdgeGridDrawCell(grid, painter, col, row, rect, state);
        };
        EdgeClearSelection(grid);
    }
    if (Messfeld->Flags & 2u) {
        SetTag(LabelTabUp, 5098);
        SetCaption(LabelTabUp, ::GetText(5098));
    }
    // Kept in the form because ButtonEdgeCalcClick hands the same counts to
    // MoveEdgeColumnContents; the user's selection refers to the rows and columns of exactly this
    // result.
    edgeGrids_ = ComputeEdgeGrids(*Messfeld);
    EmptyColumnFlags = edgeGrids_.EmptyColumnFlags;

    auto fill = [](TStringGrid* grid, const EdgeGridData& data) {
        grid->ClearCells();
        grid->SetSize(std::max(data.Columns, 1), data.Rows);
        for (int c = 0; c < data.Columns; ++c)
            for (int r = 0; r < data.Rows; ++r) {
                const int count = data.At(c, r);
                // A negative count stands for no value and leaves the cell blank; EdgeGridDrawCell
                // turns the blank back into -1. A count of 0 is written as 0.
                grid->SetCell(c, r, count < 0 ? std::string() : IntToStr(count));
            }
    };
    fill(StringGridUp, edgeGrids_.Upper);
    fill(StringGridDown, edgeGrids_.Lower);

    // The upper panel shrinks to the rows of the upper edge when they fit.
    const int h = StringGridUp->DefaultRowHeight() + kEdgeGridLineWidth;
    // With 10 pixels a row, 8 rows in a grid 170 pixels high fit, since 8 < 16. The panel becomes
    // 8 * 10 + 100 + 3 = 183 pixels, and of a total of 520 the lower one gets 337. The size asked
    // for the lower panel does not go below 64.
    if (StringGridUp->RowCount() < (StringGridUp->height() - kEdgeGridLineWidth) / h) {
        const int height = h * StringGridUp->RowCount() + kEdgeGridTop + 3;
        const QList<int> sizes = SplitterUperLowerTabel->sizes();
        const int total = sizes.value(0) + sizes.value(1);
        SplitterUperLowerTabel->setSizes({height, std::max(total - height, 64)});
        // Lets the new panel sizes reach the grids, because EdgeShowLowerEdge works from the lower
        // grid's current height.
        QApplication::processEvents();
    }
    EdgeShowLowerEdge(StringGridDown);
    StringGridUp->viewport()->update();
    StringGridDown->viewport()->update();
}

// EdgeCellColour decides the colour from the count, the number of layers, the selection, the
// chosen function and the column's flag. The selection and the radio buttons are read at drawing
// time, so a change to either needs an update of the viewport.
void TFormatMessfeldForm::EdgeGridDrawCell(TStringGrid* grid, QPainter& painter, int col, int row, const QRect& rect,
                                           TGridDrawState state)
{
    if (state.Fixed || !Messfeld)
        return;
    const int layers = static_cast<int>(Messfeld->Layers.size());
    int count = -1;
    if (!TryStrToInt(grid->Cell(col, row), count))
        count = -1;
    const TGridRect sel = grid->Selection();
    EdgeCellState cell;
    cell.DrawnSelected = state.Selected;
    cell.ColumnInSelection = sel.Left <= col && col <= sel.Right;
    cell.MoveChecked = RB_MoveColumnContent->isChecked();
    cell.ClearChecked = RB_ClearEmptyLinesAndRows->isChecked();
    cell.EmptyFlag = col >= 0 && col < static_cast<int>(EmptyColumnFlags.size()) ? EmptyColumnFlags[static_cast<size_t>(col)] : 0;
    const int colour = EdgeCellColour(count, layers, cell);
    painter.fillRect(rect, WinColour(colour));
    painter.setPen(WinColour(0xFFFFFF - colour));
    painter.drawText(rect.left() + 1, rect.top() + 1 + painter.fontMetrics().ascent(),
                     QString::fromStdString(grid->Cell(col, row)));
}

// --- selection ----------------------------------------------------------------

void TFormatMessfeldForm::RB_EdgeFunctionClick(QRadioButton* sender)
{
    for (TStringGrid* grid : {StringGridUp, StringGridDown})
        if (EdgeMoreThanOneCell(grid->Selection()))
            EdgeClearSelection(grid);
    // When clearing lines, the mouse handlers select whole columns themselves, so the grid's own
    // range selection is switched off.
    const bool range = sender == RB_MoveColumnContent;
    StringGridUp->RangeSelect = range;
    StringGridDown->RangeSelect = range;
    StringGridUp->viewport()->update();
    StringGridDown->viewport()->update();
}

// Runs on a selection change in either grid. A new selection here drops a range in the other grid;
// when clearing lines, one in the upper grid is stretched over the full height, for example
// {3,2,5,2} to {3,0,5,7} with 8 rows.
void TFormatMessfeldForm::StringGridSelectCell(TStringGrid* grid)
{
    if (edgeSelecting_)
        return;
    // The SetSelection calls below may report a change themselves; the flag stops that from coming
    // back in here.
    edgeSelecting_ = true;
    TStringGrid* other = OtherEdgeGrid(grid);
    if (!grid->Selection().Empty() && EdgeMoreThanOneCell(other->Selection())) {
        EdgeClearSelection(other);
        other->viewport()->update();
    }
    if (grid == StringGridUp && RB_ClearEmptyLinesAndRows->isChecked() && !grid->Selection().Empty()) {
        const TGridRect sel = grid->Selection();
        grid->SetSelection({sel.Left, 0, sel.Right, grid->RowCount() - 1});
    }
    grid->viewport()->update();
    edgeSelecting_ = false;
}

// Starts a column selection when clearing lines; otherwise it just notes the button. The selection
// begins with one flagged column, and ColumnSelectAnchor keeps that as the fixed end for the move
// and release handlers.
void TFormatMessfeldForm::StringGridMouseDown(TStringGrid* grid, Qt::MouseButton button, int x, int y)
{
    edgeLeftDown_ = button == Qt::LeftButton;
    if (!RB_ClearEmptyLinesAndRows->isChecked())
        return;
    EdgeClearSelection(OtherEdgeGrid(grid));
    int col = -1, row = -1;
    grid->MouseToCell(x, y, col, row);
    const bool flagged = col >= 0 && col < static_cast<int>(EmptyColumnFlags.size())
                         && EmptyColumnFlags[static_cast<size_t>(col)] > 0;
    if (button == Qt::LeftButton && flagged) {
        grid->SetSelection({col, 0, col, grid->RowCount() - 1});
        ColumnSelectAnchor = col;
    } else {
        // Another button or an unflagged column ends the selection. The anchor of -1 makes the
        // following moves do nothing and the release clear both grids.
        EdgeClearSelection(grid);
        ColumnSelectAnchor = -1;
    }
    grid->viewport()->update();
}

// Stretches the selection from the anchor to the column under the mouse, in either direction:
// anchor 12 and column 8 give columns 8 to 12.
void TFormatMessfeldForm::StringGridMouseMove(TStringGrid* grid, int x, int y)
{
    if (!RB_ClearEmptyLinesAndRows->isChecked() || !edgeLeftDown_ || ColumnSelectAnchor < 0)
        return;
    int col = -1, row = -1;
    // With 7 pixels a column and LeftCol 10, x = 200 gives 10 + 28 = 38 and x = -20 gives 10 - 2 =
    // 8; the clamp keeps either inside the grid.
    if (!grid->MouseToCell(x, y, col, row)) {
        // Beyond the last visible column: the column the mouse would be over.
        col = std::clamp(grid->LeftCol() + x / (grid->DefaultColWidth() + kEdgeGridLineWidth), 0,
                         grid->ColCount() - 1);
    }
    grid->SetSelection({std::min(ColumnSelectAnchor, col), 0, std::max(ColumnSelectAnchor, col), grid->RowCount() - 1});
    // Whole columns in view, with 15 pixels held back. At 97 visible columns and LeftCol 0,
    // reaching column 97 sets LeftCol to 1, which makes it the last one in view. To the left the
    // grid goes one column further than the mouse, so the drag can continue.
    const int visible = (grid->width() - 15) / (grid->DefaultColWidth() + kEdgeGridLineWidth);
    if (col > ColumnSelectAnchor && col >= grid->LeftCol() + visible)
        grid->SetLeftCol(std::min(grid->ColCount() - visible, col - visible + 1));
    else if (col <= ColumnSelectAnchor && grid->LeftCol() >= col)
        grid->SetLeftCol(std::max(0, col - 1));
    if (grid->Selection().Left < grid->LeftCol())
        grid->SetLeftCol(std::max(0, grid->Selection().Left - 1));
    grid->viewport()->update();
}

// Fixes the selection on release and copies its columns into the other grid, so both edges show
// the same choice. A release without an anchor clears both grids.
void TFormatMessfeldForm::StringGridMouseUp(TStringGrid* grid, Qt::MouseButton button, int x, int y)
{
    edgeLeftDown_ = false;
    if (!RB_ClearEmptyLinesAndRows->isChecked())
        return;
    TStringGrid* other = OtherEdgeGrid(grid);
    if (button == Qt::LeftButton && ColumnSelectAnchor >= 0) {
        int col = -1, row = -1;
        // Off the cells, the end opposite the anchor counts: with anchor 12, a selection of 8 to
        // 12 gives 8 and one of 12 to 15 gives 15. Without a selection it is the anchor column
        // alone.
        if (!grid->MouseToCell(x, y, col, row))
            col = grid->Selection().Empty() ? ColumnSelectAnchor
                                            : (grid->Selection().Left < ColumnSelectAnchor ? grid->Selection().Left
                                                                                           : grid->Selection().Right);
        const int left = std::min(ColumnSelectAnchor, col), right = std::max(ColumnSelectAnchor, col);
        grid->SetSelection({left, 0, right, grid->RowCount() - 1});
        const TGridRect o = other->Selection();
        if (o.Left != left || o.Right != right) {
            // Without the flag, StringGridSelectCell would take this copy for a new selection and
            // clear the range in the grid just released.
            edgeSelecting_ = true;
            other->SetSelection({left, 0, right, other->RowCount() - 1});
            edgeSelecting_ = false;
        }
    } else {
        EdgeClearSelection(grid);
        EdgeClearSelection(other);
    }
    ColumnSelectAnchor = -1;
    grid->viewport()->update();
    other->viewport()->update();
}

// The comparison also ends the exchange: the other grid scrolls, calls this in turn and finds both
// equal.
void TFormatMessfeldForm::StringGridTopLeftChanged(TStringGrid* grid)
{
    TStringGrid* other = OtherEdgeGrid(grid);
    if (other->LeftCol() != grid->LeftCol())
        other->SetLeftCol(grid->LeftCol());
}

void TFormatMessfeldForm::SplitterUperLowerTabelMoved()
{
    EdgeShowLowerEdge(StringGridDown);
    StringGridUp->SetTopRow(0);
}

void TFormatMessfeldForm::CB_AddRowColumnAtClick() { RB_AddEmptyLinesAndRows->setChecked(true); }

// --- running a function -------------------------------------------------------

int TFormatMessfeldForm::AskEdgeConfirmation()
{
    // The answer 2 means no, and the caller makes no change on it. Without a control box nobody
    // can be asked, so the answer is no as well.
    if (!ControlBox)
        return 2;
    ControlBox->SetTitle(::GetText(1007));
    ControlBox->SetTwoButtons(::GetText(1003), ::GetText(1004), true, true);
    ControlBox->ShowText(::GetText(5099));
    if (WaitForPrompt)
        return WaitForPrompt();
    // Discards a result left from an earlier question, which would otherwise answer this one at
    // once.
    ControlBox->TakeResult();
    ControlBox->show();
    ControlBox->raise();
    ControlBox->repaint();
    QCoreApplication::processEvents();
    int answer = 0;
    // A result of 0 means no answer yet. The loop keeps handling events so that the box can react,
    // which also lets other handlers run meanwhile; the sleep keeps the waiting from using a
    // processor fully.
    while ((answer = ControlBox->TakeResult()) == 0) {
        QCoreApplication::processEvents();
        SleepMs(50);
    }
    ControlBox->hide();
    return answer;
}

// Asks first, then runs the chosen function on the field itself. Inserting is tested first and
// needs no selection; moving needs one; clearing works with the selection or, without one, passes
// a null pointer.
void TFormatMessfeldForm::ButtonEdgeCalcClick()
{
    if (!Messfeld)
        return;
    if (AskEdgeConfirmation() == 2) {
        EdgeClearSelection(StringGridUp);
        EdgeClearSelection(StringGridDown);
        StringGridUp->viewport()->update();
        StringGridDown->viewport()->update();
        return;
    }
    // The copies of whole layers (Cancel's snapshot, the insertion's work
    // arrays) may not fit into memory: that is said, and the field stays as
    // it was, instead of the exception ending the program.
    try {
        // What Cancel puts back: the field before the first edit since the last save.
        if (!editSnapshot_.Taken)
            editSnapshot_ = TakeFieldEditSnapshot(*Messfeld);
        if (RB_AddEmptyLinesAndRows->isChecked()) {
            InsertEmptyEdgeLine();
            return;
        }
    } catch (const std::exception&) {
        MessageBox(InterfaceText("Der Speicher reicht f\xFCr diese \xC4nderung nicht aus; das Messfeld bleibt, wie es war.",
                                 "There is not enough memory for this change; the field stays as it was."),
                   ::GetText(1007), MsgButtons::Ok, MsgIcon::Error);
        return;
    }
    const TGridRect up = StringGridUp->Selection();
    const TGridRect down = StringGridDown->Selection();
    // The lower grid wins when both hold a selection, which is the normal state after columns were
    // marked for clearing; both then name the same columns.
    const bool lower = EdgeSelectionValid(down);
    const bool chosen = lower || EdgeSelectionValid(up);
    if (!chosen && RB_MoveColumnContent->isChecked())
        return;
    const TGridRect r = lower ? down : up;
    const EdgeSelection selection{r.Left, r.Top, r.Right, r.Bottom};

    bool changed = false;
    if (RB_MoveColumnContent->isChecked())
        changed = MoveEdgeColumnContents(*Messfeld, lower ? edgeGrids_.Lower : edgeGrids_.Upper, lower, selection);
    else if (RB_ClearEmptyLinesAndRows->isChecked())
        changed = ClearEmptyEdgeLines(*Messfeld, EmptyColumnFlags, chosen ? &selection : nullptr);
    if (changed)
        EdgeChanged = true;
    EdgeFunctionDone();
}

void TFormatMessfeldForm::InsertEmptyEdgeLine()
{
    if (Messfeld) {
        // The index follows the order of text 6301; with no entry chosen it is -1. The :: below
        // calls the free function, since the plain name would mean this method.
        const auto side = static_cast<EdgeInsertSide>(CB_AddRowColumnAt->currentIndex());
        ::InsertEmptyEdgeLine(*Messfeld, side);
    }
    // Also without a side: the dialog refills as after an insertion.
    EdgeChanged = true;
    EdgeFunctionDone();
}

void TFormatMessfeldForm::EdgeFunctionDone()
{
    if (!Messfeld)
        return;
    // The layer selection is dropped even without a change. The refill also rebuilds the edge
    // grids while their page is shown, which clears the selections. UpdateSaveButton comes after
    // it, because the fill resets change flags.
    Messfeld->SelectLayer(-1);
    if (EdgeChanged && PlotPreview) {
        FillFromMessfeld(true);
        UpdateSaveButton(0);
    }
}
