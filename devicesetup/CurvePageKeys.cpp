// The curve page by keyboard: the change menu opens at the table's current
// row by the menu key or Shift+F10 from any control of the page, the arrow
// keys in the table choose the points (Shift with them a range, Ctrl+A all),
// and a change the menu leaves pending hands the keys to the change box.
#include "devicesetup/CurvePage.h"

#include "platform/StringGrid.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>

#include <algorithm>

namespace {

// The step-range buttons read as plain labels beside the track bar; while
// one has the keys it stands out as a button, so that the user sees where
// the keys are (a flat button draws no focus).
class RaisedWhileFocused : public QObject {
public:
    explicit RaisedWhileFocused(QPushButton* button) : QObject(button), button_(button)
    {
        button->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == button_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
            button_->setFlat(event->type() == QEvent::FocusOut);
        return false;
    }

private:
    QPushButton* button_;
};

} // namespace

void CCurvePage::BuildKeys()
{
    for (QPushButton* label : {Label_DeviceSetupStepRangeSmaler, Label_DeviceSetupStepRangeBigger})
        new RaisedWhileFocused(label);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { OpenChangeMenuAtCurrentRow(); });
    }
    // The grid moves its selection by the keys itself; the page takes it as
    // the chosen points. A press of the mouse chooses by the page's own
    // handlers, and the page's redrawing sets the selection it holds.
    Table_Curve_Values->OnSelectionChanged = [this] {
        if (!refreshing_ && QGuiApplication::mouseButtons() == Qt::NoButton)
            TakeTableSelection();
    };
}

void CCurvePage::TakeTableSelection()
{
    const TGridRect chosen = Table_Curve_Values->Selection();
    const int rows = static_cast<int>(Model.Rows.size());
    if (chosen.Empty() || rows == 0) {
        Refresh();
        return;
    }
    const int top = std::clamp(chosen.Top, 1, rows);
    const int bottom = std::clamp(chosen.Bottom, 1, rows);
    const bool same =
        !Model.Selected.empty() && top == Model.SelectionTopRow() && bottom == Model.SelectionBottomRow();
    if (!same) {
        // The end that moved is the current row: the top when it moved,
        // else the bottom.
        const bool topMoved = Model.Selected.empty() || top != Model.SelectionTopRow();
        currentRow_ = topMoved ? top : bottom;
        // As a click on a row: a pending change is completed first.
        Model.SelectRows(top, bottom);
    }
    // The table shows the whole rows of the chosen points again.
    Refresh();
}

void CCurvePage::OpenChangeMenuAtCurrentRow()
{
    TStringGrid* grid = Table_Curve_Values;
    if (Model.Selected.empty()) {
        // No point chosen: the rows the table shows chosen (it keeps them
        // while another curve is shown), else the first row, as the first
        // arrow key chooses it.
        const int rows = static_cast<int>(Model.Rows.size());
        if (rows == 0)
            return;
        const TGridRect shown = grid->Selection();
        const int top = shown.Empty() ? 1 : std::clamp(shown.Top, 1, rows);
        const int bottom = shown.Empty() ? 1 : std::clamp(shown.Bottom, 1, rows);
        currentRow_ = std::clamp(currentRow_, top, bottom);
        Model.SelectRows(top, bottom);
        Refresh();
    }
    const int top = Model.SelectionTopRow();
    const int bottom = Model.SelectionBottomRow();
    const int row = currentRow_ >= top && currentRow_ <= bottom ? currentRow_ : top;
    if (grid->CellRect(1, row).isEmpty())
        grid->SetTopRow(std::max(grid->FixedRows(), row - grid->VisibleRowCount() + 1));
    const QRect cell = grid->CellRect(1, row);
    QPoint at = grid->viewport()->mapToGlobal(cell.isEmpty() ? QPoint(2, 2) : cell.center());
    // Where the column is scrolled away from the table, the menu opens at
    // the edge of the column's view nearest to the row.
    const QWidget* view = CurveColumnScroll->viewport();
    const QRect shown(view->mapToGlobal(QPoint(0, 0)), view->size());
    if (!shown.isEmpty())
        at = QPoint(std::clamp(at.x(), shown.left(), shown.right()), std::clamp(at.y(), shown.top(), shown.bottom()));
    OpenChangeMenu(at);
}

void CCurvePage::FocusPendingChange()
{
    if (Model.Pending == CurveOp::Idle)
        return;
    for (QPushButton* button : {Button_DeviceSetupUp, Button_DeviceSetupOK}) {
        if (button->isEnabled() && button->isVisibleTo(this)) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void CCurvePage::PressKeepingKeys(QPushButton* button, const std::function<void()>& action)
{
    const bool keys = button->hasFocus();
    action();
    if (keys && !button->isEnabled())
        Table_Curve_Values->setFocus(Qt::OtherFocusReason);
}
