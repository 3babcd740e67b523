#pragma once
// Work on the trees that may take long (bringing many nodes in line with a
// big project file).
#include <QPointer>

class QTreeWidget;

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
