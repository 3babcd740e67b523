#pragma once
// The archive tree of the main window: the recording archives the user has
// linked (the settings' archive list), each with its record choices (first
// record, the whole recording, last record) and, for archives of several
// fields per file, the fields below each choice. A chosen archive, record
// or field goes to the offline analysis.
//
// Nodes carry no data: an archive node's index among the root's children is
// its index in the settings' archive list, so the tree mirrors that list
// exactly.
#include "mainwindow/TreeHost.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CQelArchiv;
class CQelDatei;
class CWorkspace;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CArchiveTreePart : public QObject {
public:
    CArchiveTreePart(QTreeWidget* tree, QPushButton* link, QPushButton* unlink, QPushButton* closeAll, CWorkspace& workspace,
                     CTreeHost& host);
    ~CArchiveTreePart() override;
    CArchiveTreePart(const CArchiveTreePart&) = delete;
    CArchiveTreePart& operator=(const CArchiveTreePart&) = delete;

    void RebuildArchiveTree();
    // From the link button the user chooses the folder; anything else passes
    // the folder's path (the recording, after it wrote an archive).
    void Button_LinkArchiveClick(QObject* sender);
    void Button_LinkArchiveClick(const std::string& path);
    void Button_UnlinkArchivClick();
    void Button_CloseAllArchivNodesClick();
    void Archive_TreeViewDblClick();
    void Archive_TreeViewMouseDown(Qt::MouseButton button, QPoint position);

    // The text of the duration node: two blanks, text 984, a blank, the
    // whole days, "d " and the rest as a time of day.
    static std::string DurationText(double days);

    // The root's caption: the number of archives and text 983, in the
    // current language.
    void SetRootCaption();
    // Every caption made of texts, in the current language: the root's, the
    // duration of the whole recording and the fields' (after a language
    // switch); the nodes, their selection and expansion stay.
    void RelabelArchiveTree();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void LinkFolder(const std::string& path);
    QTreeWidgetItem* Root() const;

    QTreeWidget* tree_;
    QPushButton* link_;
    QPushButton* unlink_;
    QPushButton* closeAll_;
    // The archive under analysis is the workspace's.
    CWorkspace& ws_;
    CTreeHost& host_;
    // Unlinked archives the offline analysis still holds.
    std::vector<std::unique_ptr<CQelArchiv>> retired_;
};
