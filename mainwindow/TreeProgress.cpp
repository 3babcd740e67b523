#include "mainwindow/TreeProgress.h"

#include "app/Optionen.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr int kReadingDataTextId = 2009;
// How often the window answers while a file is read.
constexpr uint32_t kReadingPulseMs = 50;

} // namespace

NodeReadingProgress::NodeReadingProgress(QTreeWidgetItem* node)
    : tree_(node ? node->treeWidget() : nullptr),
      caption_(node ? GetNodeText(node) : std::string()),
      pulse_(kReadingPulseMs, [this](int percent) { Show(percent); })
{
    if (tree_)
        index_ = QPersistentModelIndex(tree_->indexFromItem(node));
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

NodeReadingProgress::~NodeReadingProgress()
{
    QApplication::restoreOverrideCursor();
    if (QTreeWidgetItem* node = Node(); node && shown_)
        SetNodeText(node, caption_);
}

QTreeWidgetItem* NodeReadingProgress::Node() const
{
    return tree_ && index_.isValid() ? tree_->itemFromIndex(index_) : nullptr;
}

void NodeReadingProgress::Show(int percent)
{
    QTreeWidgetItem* node = Node();
    if (!node || !Optionen)
        return;
    SetNodeText(node, caption_ + " - " + Optionen->GetText(kReadingDataTextId) + " " + IntToStr(percent) + " %");
    shown_ = true;
}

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
