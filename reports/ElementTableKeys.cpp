#include "reports/ElementTableKeys.h"

#include "platform/MenuKey.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QTableWidget>

#include <algorithm>

namespace {

class ElementTableKeyFilter : public QObject {
public:
    ElementTableKeyFilter(QTableWidget* grid, std::function<int()> rows)
        : QObject(grid), grid_(grid), rows_(std::move(rows))
    {
        grid->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != grid_)
            return false;
        if (event->type() == QEvent::ContextMenu)
            // The window system's own menu-key event, after the key: the key
            // press has already asked for the menu.
            return static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (IsMenuKey(key->key(), modifiers)) {
            AskForMenu();
            return true;
        }
        if (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)
            return false;
        const int rows = Rows();
        const int row = CurrentElementRow();
        int target = 0;
        switch (key->key()) {
        case Qt::Key_Down:
            target = row + 1;
            break;
        case Qt::Key_Up:
            target = row ? row - 1 : 1;
            break;
        case Qt::Key_PageDown:
            target = row + PageRows();
            break;
        case Qt::Key_PageUp:
            target = row ? row - PageRows() : 1;
            break;
        case Qt::Key_Home:
            target = 1;
            break;
        case Qt::Key_End:
            target = rows;
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            target = row ? row : 1;
            break;
        default:
            return false;
        }
        if (rows > 0) {
            target = std::clamp(target, 1, rows);
            if (target != row || grid_->currentColumn() != 1)
                grid_->setCurrentCell(target, 1);
        }
        return true;
    }

private:
    int Rows() const { return rows_ ? rows_() : 0; }
    // The current element row, 0 when no element row is current.
    int CurrentElementRow() const
    {
        const int row = grid_->currentRow();
        return grid_->currentColumn() == 1 && row >= 1 && row <= Rows() ? row : 0;
    }
    // The element rows a page of the table shows, at least one.
    int PageRows() const
    {
        const int height = std::max(1, grid_->rowHeight(std::min(1, grid_->rowCount() - 1)));
        return std::max(1, grid_->viewport()->height() / height - 1);
    }
    // The menu where a right click on the current row would ask for it: on
    // its kind cell, which is always in sight; the heading row without one.
    void AskForMenu()
    {
        const int row = CurrentElementRow();
        if (grid_->rowCount() <= row)
            return;
        const QModelIndex cell = grid_->model()->index(row, 0);
        grid_->scrollTo(cell);
        const QRect rect = grid_->visualRect(cell);
        const QRect view = grid_->viewport()->rect();
        const QPoint at(std::clamp(rect.center().x(), view.left(), view.right()),
                        std::clamp(rect.center().y(), view.top(), view.bottom()));
        Q_EMIT grid_->customContextMenuRequested(at);
    }

    QTableWidget* grid_;
    std::function<int()> rows_;
};

} // namespace

void FollowElementTableKeys(QTableWidget* grid, std::function<int()> rows)
{
    if (grid)
        new ElementTableKeyFilter(grid, std::move(rows));
}
