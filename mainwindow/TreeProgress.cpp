/*
 * Switches the first column from fitting its contents to a fixed width while the object lives,
 * then back, unless the tree has gone by then.
 */
#include "mainwindow/TreeProgress.h"


#include <QHeaderView>
#include <QTreeWidget>

TreeChangeBatch::TreeChangeBatch(QTreeWidget* tree) : tree_(tree)
{
    if (tree_ && tree_->header()->count() > 0
        && tree_->header()->sectionResizeMode(0) == QHeaderView::ResizeToContents) {
        fitting_ = true;
        tree_->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    }
}

TreeChangeBatch::~TreeChangeBatch()
{
    if (fitting_ && tree_)
        tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}
