#include "mainwindow/TreeProgress.h"

#include "app/Optionen.h"
#include "platform/Files.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace {

constexpr int kReadingDataTextId = 2009;

} // namespace

std::string ReadingStepText(const std::string& path)
{
    return ExtractFileName(path) + " - " + (Optionen ? Optionen->GetText(kReadingDataTextId) : std::string());
}

std::string SavingStepText(const std::string& path)
{
    // The text table has no line for it.
    const bool german = Optionen && Optionen->Language == CTexts::German;
    return ExtractFileName(path) + " - " + (german ? "speichere Daten" : "saving data");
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
