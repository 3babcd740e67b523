/*
 * A grid of text cells that scrolls by whole columns and rows behind a fixed block at the left and
 * top. Short texts sit in equal slots of one byte array and longer ones in a map under the same
 * index. leftCol_ and topRow_ name the first scrolling cell in view; the setters clamp them and
 * UpdateScrollBars copies them to the bars, while scrollContentsBy brings a user's scrolling back.
 * Painting, hit testing and the keys all build on these two and on ColWidth and RowHeight. Mouse
 * and keys change the selection through SetSelection, which tells the listener.
 */
#include "platform/StringGrid.h"

#include "platform/Cp1252.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace {
constexpr int kLine = 1; // grid line width
constexpr int kSizingMargin = 3;
} // namespace

QColor WinColour(int colour)
{
    // Red is in the lowest byte and blue in the third: 0x0000FF is pure red, 0xFF0000 pure blue.
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

int WinColourOf(const QColor& colour)
{
    return colour.red() | (colour.green() << 8) | (colour.blue() << 16);
}

TStringGrid::TStringGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    // The bars count columns and rows, not pixels, so one step is one cell.
    horizontalScrollBar()->setSingleStep(1);
    verticalScrollBar()->setSingleStep(1);
    Resize(5, 5);
    fixedCols_ = 1;
    fixedRows_ = 1;
    topRow_ = 1;
    leftCol_ = 1;
    UpdateScrollBars();
}

// --- size -------------------------------------------------------------------

void TStringGrid::Resize(int cols, int rows)
{
    cols = std::max(cols, 1);
    rows = std::max(rows, 1);
    if (cols == cols_ && rows == rows_)
        return;
    // Zeroed slots are empty texts, since the first byte of a slot is the length; cells added by
    // growing need no further setup.
    std::vector<unsigned char> slots(static_cast<std::size_t>(cols) * rows * SlotBytes, 0);
    std::unordered_map<std::size_t, std::string> longTexts;
    const int keepCols = std::min(cols, cols_);
    const int keepRows = std::min(rows, rows_);
    for (int r = 0; r < keepRows; ++r) {
        // Each row is copied by itself because its start moves when the number of columns changes.
        if (keepCols > 0)
            std::memcpy(&slots[static_cast<std::size_t>(r) * cols * SlotBytes], &slots_[Index(0, r) * SlotBytes],
                        static_cast<std::size_t>(keepCols) * SlotBytes);
    }
    // The key of a long text depends on the column count and is worked out anew: in a grid of 5
    // columns index 7 is column 2, row 1, and with 8 columns that cell has index 10. This has to
    // run while cols_ still holds the old count.
    for (auto& [index, text] : long_) {
        const int c = static_cast<int>(index % cols_);
        const int r = static_cast<int>(index / cols_);
        if (c < cols && r < rows)
            longTexts.emplace(static_cast<std::size_t>(r) * cols + c, std::move(text));
    }
    slots_ = std::move(slots);
    long_ = std::move(longTexts);
    cols_ = cols;
    rows_ = rows;
    // A width of 0 stands for the default width, which new columns thus follow.
    colWidths_.resize(cols_, 0);
    // At least one column and one row stay free to scroll; the clamps to cols_ - 1 and rows_ - 1
    // elsewhere rely on that.
    fixedCols_ = std::min(fixedCols_, cols_ - 1);
    fixedRows_ = std::min(fixedRows_, rows_ - 1);
    selection_ = {};
    // MaxLeftCol and MaxTopRow read the new counts and the fixed cells, so the scroll position is
    // settled after both.
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetColCount(int count) { Resize(count, rows_); }
void TStringGrid::SetRowCount(int count) { Resize(cols_, count); }
void TStringGrid::SetSize(int cols, int rows) { Resize(cols, rows); }

void TStringGrid::SetFixedCols(int count)
{
    fixedCols_ = std::clamp(count, 0, cols_ - 1);
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    selection_ = {};
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetFixedRows(int count)
{
    fixedRows_ = std::clamp(count, 0, rows_ - 1);
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    selection_ = {};
    UpdateScrollBars();
    viewport()->update();
}

// --- texts ------------------------------------------------------------------

std::string TStringGrid::Cell(int col, int row) const
{
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return {};
    const std::size_t index = Index(col, row);
    const unsigned char* slot = &slots_[index * SlotBytes];
    // LongMark in the length byte says that the text is in long_ under the same index; SetCell
    // keeps the two in step, and at() relies on it.
    if (slot[0] == LongMark)
        return long_.at(index);
    return std::string(reinterpret_cast<const char*>(slot + 1), slot[0]);
}

bool TStringGrid::CellIs(int col, int row, std::string_view text) const
{
    // A cell outside the grid compares as an empty text, just as Cell returns one.
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return text.empty();
    const std::size_t index = Index(col, row);
    const unsigned char* slot = &slots_[index * SlotBytes];
    if (slot[0] == LongMark)
        return long_.at(index) == text;
    return slot[0] == text.size() && std::memcmp(slot + 1, text.data(), text.size()) == 0;
}

void TStringGrid::SetCell(int col, int row, const std::string& text)
{
    if (col < 0 || row < 0 || col >= cols_ || row >= rows_)
        return;
    const std::size_t index = Index(col, row);
    unsigned char* slot = &slots_[index * SlotBytes];
    // The old long text goes first; otherwise a short text written over it would leave its entry
    // behind in long_.
    if (slot[0] == LongMark)
        long_.erase(index);
    // One byte of the slot is the length, so the longest text that fits has SlotBytes - 1
    // characters.
    if (text.size() < SlotBytes) {
        slot[0] = static_cast<unsigned char>(text.size());
        std::memcpy(slot + 1, text.data(), text.size());
    } else {
        slot[0] = LongMark;
        long_[index] = text;
    }
    // Only the cell's own rectangle is repainted, and a cell out of view asks for no painting,
    // which keeps filling a big grid cheap.
    const QRect shown = CellRect(col, row);
    if (!shown.isEmpty())
        viewport()->update(shown);
}

void TStringGrid::ClearCells()
{
    std::fill(slots_.begin(), slots_.end(), 0);
    long_.clear();
    viewport()->update();
}

// --- sizes ------------------------------------------------------------------

void TStringGrid::SetDefaultColWidth(int width)
{
    defaultColWidth_ = std::max(width, 0);
    // The widths set for single columns are given up too: 0 makes each follow the new default.
    std::fill(colWidths_.begin(), colWidths_.end(), 0);
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetDefaultRowHeight(int height)
{
    defaultRowHeight_ = std::max(height, 0);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::ColWidth(int col) const
{
    if (col >= 0 && col < cols_ && colWidths_[col] > 0)
        return colWidths_[col];
    return defaultColWidth_;
}

void TStringGrid::SetColWidth(int col, int width)
{
    if (col < 0 || col >= cols_)
        return;
    // At least 1, because a stored 0 would bring the default width back, for example when a drag
    // goes past the column's left edge.
    colWidths_[col] = std::max(width, 1);
    UpdateScrollBars();
    viewport()->update();
}

int TStringGrid::ClientWidth() const { return viewport()->width(); }
int TStringGrid::ClientHeight() const { return viewport()->height(); }

// --- scrolling --------------------------------------------------------------

int TStringGrid::MaxLeftCol() const
{
    // Fills the view from the last column backwards to find the leftmost column from which the
    // rest still fits. With a view of 300, ten columns of 50 and one of them fixed, 249 pixels
    // remain, four columns of 51 fit, and the result is 6.
    int room = ClientWidth();
    for (int c = 0; c < fixedCols_; ++c)
        room -= ColWidth(c) + kLine;
    int first = cols_;
    while (first > fixedCols_ && room >= ColWidth(first - 1) + kLine) {
        room -= ColWidth(first - 1) + kLine;
        --first;
    }
    // When not even the last column fits, first is still cols_; the last column is then the
    // furthest that can stand at the left.
    return std::max(std::min(first, cols_ - 1), fixedCols_);
}

int TStringGrid::VisibleRowCount() const
{
    const int step = RowHeight() + kLine;
    const int room = ClientHeight() - fixedRows_ * step;
    // Only whole rows count: a view 210 high with a step of 20 and one fixed row leaves 190, so 9
    // rows. It is at least 1, so that paging always moves.
    return step > 0 ? std::max(room / step, 1) : rows_;
}

int TStringGrid::MaxTopRow() const
{
    const int fit = VisibleRowCount();
    // With 100 rows and room for 9 the last top row is 91, which shows rows 91 to 99.
    return std::max(std::min(rows_ - fit, rows_ - 1), fixedRows_);
}

void TStringGrid::SetTopRow(int row)
{
    topRow_ = std::clamp(row, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetLeftCol(int col)
{
    leftCol_ = std::clamp(col, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    UpdateScrollBars();
    viewport()->update();
}

void TStringGrid::SetScrollBars(TScrollStyle style)
{
    scrollStyle_ = style;
    const bool h = style == TScrollStyle::Horizontal || style == TScrollStyle::Both;
    const bool v = style == TScrollStyle::Vertical || style == TScrollStyle::Both;
    // A bar that is switched off still gets its range and value, so the grid can be scrolled by
    // keys and by code without it.
    setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    UpdateScrollBars();
}

void TStringGrid::UpdateScrollBars()
{
    // Setting a range or value can call scrollContentsBy at once. Without the flag a change of the
    // horizontal bar would copy the vertical bar's old value into topRow_ before that bar has been
    // set.
    syncing_ = true;
    horizontalScrollBar()->setRange(fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    horizontalScrollBar()->setValue(leftCol_);
    verticalScrollBar()->setRange(fixedRows_, std::max(fixedRows_, MaxTopRow()));
    verticalScrollBar()->setValue(topRow_);
    syncing_ = false;
}

void TStringGrid::scrollContentsBy(int, int)
{
    if (syncing_)
        return;
    leftCol_ = horizontalScrollBar()->value();
    topRow_ = verticalScrollBar()->value();
    viewport()->update();
}

void TStringGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A larger view lowers the furthest scroll position, so the old one may now leave empty space
    // behind the last cells and is pulled back.
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, MaxLeftCol()));
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, MaxTopRow()));
    UpdateScrollBars();
}

// --- geometry ---------------------------------------------------------------

int TStringGrid::ColX(int col) const
{
    // -1 means not in view; here it covers columns scrolled away between the fixed ones and
    // leftCol_.
    if (col < 0 || col >= cols_ || (col >= fixedCols_ && col < leftCol_))
        return -1;
    int x = 0;
    for (int c = 0; c < fixedCols_ && c < col; ++c)
        x += ColWidth(c) + kLine;
    if (col >= fixedCols_) {
        for (int c = leftCol_; c < col; ++c) {
            x += ColWidth(c) + kLine;
            // Nothing further right can be in view, so the walk stops at the edge instead of
            // running through all the columns up to col.
            if (x > ClientWidth())
                return -1;
        }
    }
    return x <= ClientWidth() ? x : -1;
}

int TStringGrid::RowY(int row) const
{
    if (row < 0 || row >= rows_ || (row >= fixedRows_ && row < topRow_))
        return -1;
    const int step = RowHeight() + kLine;
    // A scrolling row stands behind the fixed ones: with one fixed row, topRow_ 10 and a step of
    // 20, row 12 is at (1 + 12 - 10) * 20 = 60. The product is formed in long long because a far
    // row times the step can exceed an int.
    const long long y = row < fixedRows_ ? 1LL * row * step : 1LL * (fixedRows_ + row - topRow_) * step;
    return y <= ClientHeight() ? static_cast<int>(y) : -1;
}

QRect TStringGrid::CellRect(int col, int row) const
{
    // The row first: it is found in one step, the column by a walk over the
    // columns in view, and most cells of a big grid lie in rows out of view.
    const int y = RowY(row);
    if (y < 0)
        return {};
    const int x = ColX(col);
    if (x < 0)
        return {};
    return QRect(x, y, ColWidth(col), RowHeight());
}

bool TStringGrid::MouseToCell(int x, int y, int& col, int& row) const
{
    col = -1;
    row = -1;
    if (x < 0 || y < 0)
        return false;
    int left = 0;
    for (int c = 0; c < cols_ && left <= x; ++c) {
        // The walk jumps from the fixed columns to the first one in view. With widths of 50, one
        // fixed column and leftCol_ 3, x = 60 passes column 0, which ends at 51, and lands in
        // column 3.
        if (c == fixedCols_)
            c = leftCol_;
        if (c >= cols_)
            break;
        // The grid line belongs to the cell on its left, so no point between two columns is left
        // without a cell.
        if (x < left + ColWidth(c) + kLine) {
            col = c;
            break;
        }
        left += ColWidth(c) + kLine;
    }
    const int step = RowHeight() + kLine;
    if (step > 0) {
        const int line = y / step;
        row = line < fixedRows_ ? line : topRow_ + line - fixedRows_;
        if (row >= rows_)
            row = -1;
    }
    if (col < 0 || row < 0) {
        // Half an answer is no answer: a point beyond the last column or row gives -1 for both.
        col = row = -1;
        return false;
    }
    return true;
}

// --- selection --------------------------------------------------------------

void TStringGrid::SetSelection(const TGridRect& range)
{
    TGridRect r = range;
    if (!r.Empty()) {
        // The corners may come in any order. Each side is computed from range, not from r, whose
        // sides are being overwritten, and fixed cells are cut off.
        r.Left = std::clamp(std::min(range.Left, range.Right), fixedCols_, cols_ - 1);
        r.Right = std::clamp(std::max(range.Left, range.Right), fixedCols_, cols_ - 1);
        r.Top = std::clamp(std::min(range.Top, range.Bottom), fixedRows_, rows_ - 1);
        r.Bottom = std::clamp(std::max(range.Top, range.Bottom), fixedRows_, rows_ - 1);
    } else {
        // An empty range is brought to the one default form, so that the comparison below sees two
        // empty ranges as equal.
        r = {};
    }
    // An unchanged range tells nobody; a drag within one cell does not call the listener at each
    // move.
    if (r == selection_)
        return;
    selection_ = r;
    viewport()->update();
    if (OnSelectionChanged)
        OnSelectionChanged();
}

void TStringGrid::SetFixedColor(int colour)
{
    FixedColor = colour;
    viewport()->update();
}

// --- painting ---------------------------------------------------------------

void TStringGrid::PaintCells(QPainter& painter)
{
    // The area behind the last column and row belongs to no cell and is painted here.
    painter.fillRect(QRect(0, 0, ClientWidth(), ClientHeight()), palette().color(QPalette::Window));
    const QColor lineColour(160, 160, 160);
    const QColor fixed = WinColour(FixedColor);
    const QColor normal = WinColour(Color);
    const QColor selected = palette().color(QPalette::Highlight);
    std::vector<int> visibleCols;
    for (int c = 0; c < fixedCols_; ++c)
        visibleCols.push_back(c);
    for (int c = leftCol_; c < cols_; ++c) {
        // The columns are walked from left to right, so the first one out of view ends the search.
        if (ColX(c) < 0)
            break;
        visibleCols.push_back(c);
    }
    std::vector<int> visibleRows;
    for (int r = 0; r < fixedRows_; ++r)
        visibleRows.push_back(r);
    for (int r = topRow_; r < rows_ && RowY(r) >= 0; ++r)
        visibleRows.push_back(r);
    for (int r : visibleRows) {
        for (int c : visibleCols) {
            const QRect rect = CellRect(c, r);
            if (rect.isEmpty())
                continue;
            TGridDrawState state;
            state.Fixed = c < fixedCols_ || r < fixedRows_;
            state.Selected = !state.Fixed && selection_.Contains(c, r);
            painter.fillRect(rect, state.Fixed ? fixed : state.Selected ? selected : normal);
            painter.setPen(lineColour);
            // QRect::right() is the last pixel inside the cell, so one more is the grid line that
            // the steps of width plus kLine leave free.
            painter.drawLine(rect.right() + 1, rect.top(), rect.right() + 1, rect.bottom() + 1);
            painter.drawLine(rect.left(), rect.bottom() + 1, rect.right() + 1, rect.bottom() + 1);
            painter.setPen(state.Selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text));
            painter.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             AnsiToQString(Cell(c, r)));
            // The handler paints last, over background and text. Clip and save keep it inside its
            // cell and its pen or font out of the next one.
            if (OnDrawCell) {
                painter.save();
                painter.setClipRect(rect);
                OnDrawCell(painter, c, r, rect, state);
                painter.restore();
            }
        }
    }
}

void TStringGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setFont(font());
    PaintCells(painter);
}

// --- input ------------------------------------------------------------------

void TStringGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    sizingCol_ = -1;
    if (AllowColSizing && event->button() == Qt::LeftButton) {
        int col = -1, row = -1;
        // Sizing starts only in the heading rows and only for a column that scrolls.
        if (MouseToCell(p.x(), p.y(), col, row) && row < fixedRows_ && col >= fixedCols_) {
            const QRect rect = CellRect(col, row);
            // A column at x 51 with a width of 50 has its right edge at 100: presses from 97 to
            // 101, the grid line included, take hold of it.
            if (p.x() >= rect.right() - kSizingMargin)
                sizingCol_ = col;
        }
    }
    // A press that takes hold of a column edge leaves the selection alone.
    if (sizingCol_ < 0 && event->button() == Qt::LeftButton) {
        int col = -1, row = -1;
        if (MouseToCell(p.x(), p.y(), col, row) && col >= fixedCols_ && row >= fixedRows_) {
            // Shift stretches the range from the cell of the last plain press or key move; a
            // negative anchor means there is none yet.
            if (RangeSelect && (event->modifiers() & Qt::ShiftModifier) && anchorCol_ >= 0)
                SetSelection({anchorCol_, anchorRow_, col, row});
            else {
                anchorCol_ = col;
                anchorRow_ = row;
                SetSelection({col, row, col, row});
            }
        }
    }
    // The handler comes last and finds the new selection already in place.
    if (OnMouseDown)
        OnMouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (sizingCol_ >= 0 && (event->buttons() & Qt::LeftButton)) {
        const int x = ColX(sizingCol_);
        // A column that has scrolled out of view has no left edge to measure from, so its width
        // stays as it is.
        if (x >= 0)
            SetColWidth(sizingCol_, p.x() - x);
    } else if (RangeSelect && (event->buttons() & Qt::LeftButton) && anchorCol_ >= 0) {
        int col = -1, row = -1;
        // While the pointer is over a fixed cell or outside the cells, the range keeps its last
        // extent.
        if (MouseToCell(p.x(), p.y(), col, row) && col >= fixedCols_ && row >= fixedRows_)
            SetSelection({anchorCol_, anchorRow_, col, row});
    }
    if (OnMouseMove)
        OnMouseMove(event->modifiers(), p.x(), p.y());
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event)
{
    sizingCol_ = -1;
    const QPoint p = event->position().toPoint();
    if (OnMouseUp)
        OnMouseUp(event->button(), event->modifiers(), p.x(), p.y());
}

void TStringGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (OnDblClick)
        OnDblClick();
    else
        QAbstractScrollArea::mouseDoubleClickEvent(event);
}

void TStringGrid::keyPressEvent(QKeyEvent* event)
{
    int key = event->key();
    if (OnKeyDown)
        OnKeyDown(key, event->modifiers());
    // A handler that sets key to 0 has used the key up, and the grid does nothing more with it.
    if (key == 0)
        return;
    // Escape is no key of the grid: it goes on to the window (a dialog cancels).
    if (key == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    const bool control = event->modifiers() & Qt::ControlModifier;
    const bool moves = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down
        || key == Qt::Key_PageUp || key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    if (selection_.Empty()) {
        // Without a chosen cell a moving key chooses the first one that
        // scrolls: the keys have a cell to start from.
        if (moves && cols_ > fixedCols_ && rows_ > fixedRows_) {
            anchorCol_ = fixedCols_;
            anchorRow_ = fixedRows_;
            SetSelection({fixedCols_, fixedRows_, fixedCols_, fixedRows_});
        }
        return;
    }
    // Ctrl+A chooses every cell that scrolls, as a range of the mouse does.
    if (key == Qt::Key_A && control && RangeSelect) {
        anchorCol_ = fixedCols_;
        anchorRow_ = fixedRows_;
        SetSelection({fixedCols_, fixedRows_, cols_ - 1, rows_ - 1});
        return;
    }
    // With Shift the keys move the far corner of the range from the cell
    // it started at (as a drag with the mouse does); else the cell alone.
    const bool extend = RangeSelect && (event->modifiers() & Qt::ShiftModifier);
    // The range may have been set by SetSelection without the anchor moving along. An anchor that
    // is not one of its corners cannot serve as the fixed end, so the top left cell takes over.
    if (extend && !(selection_.Contains(anchorCol_, anchorRow_)
                    && (anchorCol_ == selection_.Left || anchorCol_ == selection_.Right)
                    && (anchorRow_ == selection_.Top || anchorRow_ == selection_.Bottom))) {
        anchorCol_ = selection_.Left;
        anchorRow_ = selection_.Top;
    }
    // The moving corner is the one opposite the anchor: with the anchor at column 2, row 3 and a
    // range up to column 4, row 5, Shift and Down go from row 5 to 6.
    int col = extend ? (anchorCol_ == selection_.Left ? selection_.Right : selection_.Left) : selection_.Left;
    int row = extend ? (anchorRow_ == selection_.Top ? selection_.Bottom : selection_.Top) : selection_.Top;
    // A page is the rows in view; Home and End go to the row's first and
    // last cell, with Ctrl to the first and last cell of the grid.
    const int page = VisibleRowCount();
    switch (key) {
    case Qt::Key_Left: --col; break;
    case Qt::Key_Right: ++col; break;
    case Qt::Key_Up: --row; break;
    case Qt::Key_Down: ++row; break;
    case Qt::Key_PageUp: row -= page; break;
    case Qt::Key_PageDown: row += page; break;
    case Qt::Key_Home:
        col = fixedCols_;
        if (control)
            row = fixedRows_;
        break;
    case Qt::Key_End:
        col = cols_ - 1;
        if (control)
            row = rows_ - 1;
        break;
    // Any other key leaves here, before the scrolling and the selection are touched.
    default: return;
    }
    // Steps beyond the edge stop at it: a page down near the end goes to the last row, and no key
    // leads into the fixed cells.
    col = std::clamp(col, fixedCols_, cols_ - 1);
    row = std::clamp(row, fixedRows_, rows_ - 1);
    // The cell reached comes into view before the selection tells of it,
    // so that what follows the selection (an editor) finds it shown.
    ScrollIntoView(col, row);
    if (extend) {
        SetSelection({anchorCol_, anchorRow_, col, row});
    } else {
        anchorCol_ = col;
        anchorRow_ = row;
        SetSelection({col, row, col, row});
    }
}

void TStringGrid::ScrollIntoView(int col, int row)
{
    // The cell reached shows whole: a column or row cut by the view's right
    // or bottom edge scrolls on until it ends inside the view, as far as the
    // grid scrolls (a column wider than the view shows from its left edge).
    if (col >= fixedCols_ && col < leftCol_) {
        SetLeftCol(col);
    } else if (col >= fixedCols_ && col < cols_) {
        // right is where the column ends in the view, its grid line included; hence the - kLine
        // below.
        long long right = 0;
        for (int c = 0; c < fixedCols_; ++c)
            right += ColWidth(c) + kLine;
        for (int c = leftCol_; c <= col; ++c)
            right += ColWidth(c) + kLine;
        int left = leftCol_;
        // The search stops at col itself, so that a column wider than the view is not scrolled out
        // to the left.
        const int last = std::min(col, MaxLeftCol());
        // Columns leave at the left until the end fits. With a view of 300, widths of 50, one
        // fixed column and leftCol_ 1, column 6 ends at 356; without columns 1 and 2 it ends at
        // 254, so left becomes 3.
        while (left < last && right - kLine > ClientWidth()) {
            right -= ColWidth(left) + kLine;
            ++left;
        }
        if (left != leftCol_)
            SetLeftCol(left);
    }
    // A row above the view becomes the top row and one below it the last whole row: with 9 rows in
    // view from row 10, row 20 makes row 12 the top.
    if (row >= fixedRows_ && row < topRow_)
        SetTopRow(row);
    else if (row >= fixedRows_ && row >= topRow_ + VisibleRowCount())
        SetTopRow(row - VisibleRowCount() + 1);
}
