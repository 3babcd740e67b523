#include "platform/TreeKeys.h"

#include "platform/MenuKey.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPersistentModelIndex>
#include <QTreeWidget>

namespace {

class TreeKeyFilter : public QObject {
public:
    TreeKeyFilter(QTreeWidget* tree, TreeKeyHandlers handlers) : QObject(tree), tree_(tree), handlers_(std::move(handlers))
    {
        tree->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Keys typed into an editor of a node reach the tree only when the
        // editor leaves them (Enter after a rename): they are not the tree's.
        if (watched != tree_ || !tree_->hasFocus())
            return false;
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
            const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
            const bool menu = IsMenuKey(key->key(), modifiers);
            if (enter && handlers_.Enter) {
                if (tree_->currentItem()) {
                    const QPersistentModelIndex node = tree_->currentIndex();
                    handlers_.Enter(CurrentPoint());
                    // Then, as after a double click, a node with children
                    // that is still there opens or closes where the tree
                    // does so on a double click.
                    if (node.isValid() && tree_->expandsOnDoubleClick() && tree_->itemsExpandable()
                        && tree_->model()->hasChildren(node))
                        tree_->setExpanded(node, !tree_->isExpanded(node));
                }
                return true;
            }
            if (menu && handlers_.Menu) {
                if (tree_->currentItem())
                    handlers_.Menu(CurrentPoint());
                return true;
            }
            // The tree moves its current node itself; the release tells.
            pressed_ = true;
            before_ = tree_->currentItem();
            return false;
        }
        case QEvent::KeyRelease: {
            if (!pressed_ || static_cast<QKeyEvent*>(event)->isAutoRepeat())
                return false;
            pressed_ = false;
            QTreeWidgetItem* now = tree_->currentItem();
            if (now && now != before_ && handlers_.Moved)
                handlers_.Moved(CurrentPoint());
            return false;
        }
        case QEvent::ContextMenu:
            // The window system's own menu-key event, after the key: the
            // key press has already opened the popup.
            return handlers_.Menu && static_cast<QContextMenuEvent*>(event)->reason() == QContextMenuEvent::Keyboard;
        case QEvent::FocusOut:
            pressed_ = false;
            return false;
        default:
            return false;
        }
    }

private:
    QPoint CurrentPoint() const
    {
        QTreeWidgetItem* node = tree_->currentItem();
        if (!node)
            return QPoint(-1, -1);
        tree_->scrollToItem(node);
        return tree_->visualItemRect(node).center();
    }

    QTreeWidget* tree_;
    TreeKeyHandlers handlers_;
    bool pressed_ = false;
    const QTreeWidgetItem* before_ = nullptr;
};

} // namespace

void FollowTreeKeys(QTreeWidget* tree, TreeKeyHandlers handlers)
{
    if (tree)
        new TreeKeyFilter(tree, std::move(handlers));
}
