#pragma once
// Work on the trees that may take long (reading a big project file whole,
// bringing many nodes in line with it).
#include <QPointer>

#include <string>

class QTreeWidget;

// The steps of the trees as the status line shows them (StepProgress,
// platform/StepProgress.h): the file's name and what is done with it.
std::string ReadingStepText(const std::string& path);
std::string SavingStepText(const std::string& path);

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
