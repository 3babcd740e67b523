#pragma once
// Work on the trees that may take long (reading a big project file whole,
// bringing many nodes in line with it).
#include "platform/InputHold.h"
#include "platform/MessagePulse.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <string>

class QTreeWidget;
class QTreeWidgetItem;

// While a project file of node is read on the window thread: the wait
// cursor shows, the window repaints, the node's caption says how far the
// reading is ("reading data 40 %") and the user's input waits for the end;
// the caption comes back afterwards.
class NodeReadingProgress {
public:
    explicit NodeReadingProgress(QTreeWidgetItem* node);
    ~NodeReadingProgress();
    NodeReadingProgress(const NodeReadingProgress&) = delete;
    NodeReadingProgress& operator=(const NodeReadingProgress&) = delete;

private:
    // The node, while it is still in its tree.
    QTreeWidgetItem* Node() const;
    void Show(int percent);

    QPointer<QTreeWidget> tree_;
    QPersistentModelIndex index_;
    std::string caption_;
    bool shown_ = false;
    UserInputHold hold_;
    MessagePulse pulse_;
};

// Many nodes of tree changed at once: a tree whose column fits its captions
// measures its rows once at the end, not once for every node changed.
class TreeChangeBatch {
public:
    explicit TreeChangeBatch(QTreeWidget* tree);
    ~TreeChangeBatch();
    TreeChangeBatch(const TreeChangeBatch&) = delete;
    TreeChangeBatch& operator=(const TreeChangeBatch&) = delete;

private:
    QPointer<QTreeWidget> tree_;
    bool fitting_ = false;
};
