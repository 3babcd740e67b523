/*
 * Shows the linked archives as a tree and opens a record of one of them for the offline analysis.
 * Below the root stands one node per archive, below that up to three record choices, and below
 * each choice the fields if there are several. An archive node's position is its index in
 * Optionen->ArchiveList, so nodes and list must stay in the same order. Linking and unlinking
 * change that list, the owning Archives list and the tree together. A click only selects; a double
 * click turns the selected node's place into a record and field number, which go to the host once
 * the workspace has the archive.
 */
#include "mainwindow/ArchiveTree.h"

#include "app/Optionen.h"
#include "data/QelArchiv.h"
#include "mainwindow/TreeNodes.h"
#include "modules/TextLookup.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/TreeKeys.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

// Leading and trailing blanks and control characters removed.
std::string Trimmed(const std::string& text)
{
    // The cast keeps bytes above 127, such as those of UTF-8 letters: as a signed char they would
    // be negative and count as blanks.
    auto kept = [](char c) { return static_cast<unsigned char>(c) > ' '; };
    const auto first = std::find_if(text.begin(), text.end(), kept);
    const auto last = std::find_if(text.rbegin(), text.rend(), kept).base();
    // For text made only of blanks, first ends up at the end and last at the beginning, so the
    // comparison yields an empty string instead of building one from a reversed range.
    return first < last ? std::string(first, last) : std::string();
}

// A start or end time as shown; one read from a damaged archive may lie
// beyond the calendar, which has no text for it.
std::string TimeStampText(double value)
{
    try {
        return DateTimeToStr(value);
    } catch (const EConvertError&) {
        return "?";
    }
}

} // namespace

CArchiveTreePart::CArchiveTreePart(QTreeWidget* tree, QPushButton* link, QPushButton* unlink, QPushButton* closeAll,
                                   CWorkspace& workspace, CTreeHost& host)
    : tree_(tree), link_(link), unlink_(unlink), closeAll_(closeAll), ws_(workspace), host_(host)
{
    PrepareFileTree(tree_);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse events of a scrolling widget arrive at its viewport, so the filter sits there and not
    // on the tree itself.
    tree_->viewport()->installEventFilter(this);
    // Keyboard use runs through the same two handlers as the mouse, so selection and button states
    // follow alike.
    FollowTreeKeys(tree_, {[this](QPoint at) { Archive_TreeViewMouseDown(Qt::LeftButton, at); },
                           [this](QPoint) { Archive_TreeViewDblClick(); }, {}});
    if (unlink_)
        unlink_->setEnabled(false);
    if (link_)
        QObject::connect(link_, &QPushButton::clicked, this, [this] { Button_LinkArchiveClick(link_); });
    if (unlink_)
        QObject::connect(unlink_, &QPushButton::clicked, this, [this] { Button_UnlinkArchivClick(); });
    if (closeAll_)
        QObject::connect(closeAll_, &QPushButton::clicked, this, [this] { Button_CloseAllArchivNodesClick(); });
}

CArchiveTreePart::~CArchiveTreePart() = default;

// Null while the tree is still empty, so callers check it before use.
QTreeWidgetItem* CArchiveTreePart::Root() const
{
    return tree_->topLevelItemCount() > 0 ? tree_->topLevelItem(0) : nullptr;
}

void CArchiveTreePart::SetRootCaption()
{
    const int count = Optionen ? Optionen->ArchiveList.Count() : 0;
    if (QTreeWidgetItem* root = Root())
        SetNodeText(root, IntToStr(count) + " " + GetText(983));
}

// Renews the captions that depend on the language without rebuilding, so the nodes, their
// selection and their expansion stay. The loop ends at the shorter of tree and list.
void CArchiveTreePart::RelabelArchiveTree()
{
    SetRootCaption();
    QTreeWidgetItem* root = Root();
    if (!root || !Optionen)
        return;
    for (int i = 0; i < root->childCount() && i < Optionen->ArchiveList.Count(); ++i) {
        QTreeWidgetItem* node = root->child(i);
        const auto* archive = static_cast<const CQelArchiv*>(Optionen->ArchiveList.Objects(i));
        for (int r = 0; r < node->childCount(); ++r) {
            QTreeWidgetItem* choice = node->child(r);
            // A whole-record node carries a duration only when it stands between a first and a
            // last record. With a single file it is the lone child and shows start and end, which
            // must not be overwritten.
            if (archive && NodeKind(choice) == TreeNodeKind::WholeRecord && node->childCount() == 3)
                SetNodeText(choice, DurationText(archive->EndTime - archive->StartTime));
            for (int j = 0; j < choice->childCount(); ++j)
                SetNodeText(choice->child(j), GetText(1562) + IntToStr(j));
        }
    }
}

// Splits a time span in days into whole days and a rest shown as a time: 1.75 gives 1 day and
// 0.75, which is 18 hours. A span that is not finite, as from damaged times, shows as zero.
std::string CArchiveTreePart::DurationText(double days)
{
    double whole = 0;
    double rest = 0;
    if (std::isfinite(days)) {
        whole = std::trunc(days);
        rest = days - whole;
    }
    if (!std::isfinite(rest)) {
        whole = 0;
        rest = 0;
    }
    return "  " + GetText(984) + " " + TruncatedText(whole) + "d " + TimeToStr(rest);
}

void CArchiveTreePart::RebuildArchiveTree()
{
    tree_->clear();
    QTreeWidgetItem* root = AddTreeNode(tree_, nullptr, "", TreeNodeKind::Root);
    SetRootCaption();
    const int count = Optionen ? Optionen->ArchiveList.Count() : 0;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* node = AddTreeNode(tree_, root, Optionen->ArchiveList[i], TreeNodeKind::Archive);
        // The caption ends with the archive folder's name, which shows as
        // the system names it.
        SetNodeText(node, Optionen->ArchiveList[i]);
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
        const auto* archive = static_cast<const CQelArchiv*>(Optionen->ArchiveList.Objects(i));
        const int fields = archive ? archive->State : 0;
        // An archive without fields still keeps its node, just without children; leaving the node
        // out would shift the indices of those after it.
        if (fields <= 0)
            continue;
        // Three or more files share one layout: 40 files give first, whole span and last, 2 files
        // give first and last, and 1 file gives a single entry.
        const int c = std::min(archive->Files.Count(), 3);
        const std::string start = TimeStampText(archive->StartTime);
        const std::string end = TimeStampText(archive->EndTime);
        std::vector<std::pair<std::string, TreeNodeKind>> choices;
        if (c == 1) {
            choices = {{start + "..." + end, TreeNodeKind::WholeRecord}};
        } else if (c == 2) {
            choices = {{start, TreeNodeKind::FirstRecord}, {end, TreeNodeKind::LastRecord}};
        } else if (c == 3) {
            // Archive_TreeViewDblClick reads the choice from its position, so this order of 0, 1
            // and 2 must match the record numbers worked out there.
            choices = {{start, TreeNodeKind::FirstRecord},
                       {DurationText(archive->EndTime - archive->StartTime), TreeNodeKind::WholeRecord},
                       {end, TreeNodeKind::LastRecord}};
        }
        for (const auto& [caption, kind] : choices) {
            QTreeWidgetItem* choice = AddTreeNode(tree_, node, caption, kind);
            // With a single field the choice itself opens field 0, so no level is added below it.
            if (fields > 1) {
                QList<QTreeWidgetItem*> fieldNodes;
                for (int j = 0; j < fields; ++j)
                    fieldNodes.append(new CTreeNode(TreeNodeKind::Field, GetText(1562) + IntToStr(j)));
                // The field nodes are collected first and inserted in one call, which spares the
                // tree an update for each; the choice node owns them from here on.
                choice->addChildren(fieldNodes);
            }
        }
    }
    tree_->setRootIsDecorated(false);
    ExpandOneLevel(root);
}

void CArchiveTreePart::Button_LinkArchiveClick(QObject* sender)
{
    if (sender != link_)
        return;
    FolderRequest request;
    request.Root = Optionen ? Optionen->ProjectPath : std::string();
    std::string folder;
    // A cancelled dialog leaves the path empty, and LinkFolder then returns without touching list
    // or tree.
    if (!BrowseForFolder(request, folder))
        folder.clear();
    LinkFolder(folder);
}

void CArchiveTreePart::Button_LinkArchiveClick(const std::string& path)
{
    LinkFolder(Trimmed(path));
}

void CArchiveTreePart::LinkFolder(const std::string& path)
{
    if (path.empty() || !DirectoryExists(path) || !Optionen)
        return;
    auto archive = std::make_unique<CQelArchiv>(path);
    // The records passed over at either end are named, with their causes.
    const std::string skipped = archive->UntoldSkippedText();
    if (archive->State < 0) {
        MessageBox("not valid archive:" + path + (skipped.empty() ? std::string() : "\r\n\r\n" + skipped),
                   GetText(1007), MsgButtons::Ok);
    } else {
        if (!skipped.empty())
            MessageBox(skipped, GetText(1007), MsgButtons::Ok, MsgIcon::Warning);
        // The list gets the plain pointer before the move below empties the unique pointer.
        // Archives is the owner, and the object keeps its address when ownership moves, so the
        // pointer in ArchiveList stays valid until Button_UnlinkArchivClick removes both.
        Optionen->ArchiveList.AddObject(archive->Caption, archive.get());
        Optionen->Archives.push_back(std::move(archive));
        Optionen->Save(false);
    }
    RebuildArchiveTree();
}

void CArchiveTreePart::Button_UnlinkArchivClick()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    QTreeWidgetItem* root = Root();
    if (!node || node == root || !Optionen) {
        if (unlink_)
            unlink_->setEnabled(false);
        return;
    }
    // Any node below an archive will do: the loop climbs to the one directly under the root, whose
    // position is the list index.
    while (node->parent() && node->parent() != root)
        node = node->parent();
    const int index = NodeIndex(node);
    if (index < 0 || index >= Optionen->ArchiveList.Count())
        return;
    auto* archive = static_cast<CQelArchiv*>(Optionen->ArchiveList.Objects(index));
    Optionen->ArchiveList.Delete(index);
    auto owned = std::find_if(Optionen->Archives.begin(), Optionen->Archives.end(),
                              [archive](const std::unique_ptr<CQelArchiv>& a) { return a.get() == archive; });
    if (owned != Optionen->Archives.end()) {
        // The offline analysis may still work on the archive.
        if (archive && archive == ws_.OfflineArchive())
            retired_.push_back(std::move(*owned));
        Optionen->Archives.erase(owned);
    }
    Optionen->Save(false);
    SetRootCaption();
    // Only this node goes, with its children. The nodes after it move up by one just as the list
    // entries did, so positions and indices still agree without a rebuild.
    TakeNode(node).reset();
    ExpandOneLevel(root);
}

void CArchiveTreePart::Button_CloseAllArchivNodesClick()
{
    ExpandOneLevel(Root());
}

void CArchiveTreePart::Archive_TreeViewMouseDown(Qt::MouseButton, QPoint position)
{
    QTreeWidgetItem* node = tree_->itemAt(position);
    if (!node) {
        SelectNode(tree_, nullptr);
        if (unlink_)
            unlink_->setEnabled(false);
        return;
    }
    SelectNode(tree_, node);
    // Any node except the root lies in an archive that can be unlinked.
    if (unlink_)
        unlink_->setEnabled(node != Root());
}

void CArchiveTreePart::Archive_TreeViewDblClick()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    QTreeWidgetItem* root = Root();
    if (!node || node == root || !Optionen) {
        SelectNode(tree_, nullptr);
        ExpandOneLevel(root);
        return;
    }
    std::vector<int> path; // child indices from the selected node up, below the archive node
    QTreeWidgetItem* archiveNode = node;
    // Collects the positions on the way up: field 4 under choice 1 gives path {4, 1}, so the
    // choice is at the back and the field at the front. The archive node itself leaves the path
    // empty, which opens record 0 and field 0.
    while (archiveNode->parent() && archiveNode->parent() != root) {
        path.push_back(NodeIndex(archiveNode));
        archiveNode = archiveNode->parent();
    }
    const int index = NodeIndex(archiveNode);
    if (index < 0 || index >= Optionen->ArchiveList.Count())
        return;
    auto* archive = static_cast<CQelArchiv*>(Optionen->ArchiveList.Objects(index));
    if (!archive)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int check = archive->CheckFiles();
    // The normal cursor is back before a message box may open below.
    QApplication::restoreOverrideCursor();
    // Another program's file, or a damaged one, among the records: the
    // archive opens with the others, and the user learns which file is
    // left out and why (once).
    if (const std::string skipped = archive->UntoldSkippedText(); !skipped.empty())
        MessageBox(skipped, GetText(1007), MsgButtons::Ok, MsgIcon::Warning);
    if (check != 0) {
        // The archive's own caption in parentheses: opening it again after
        // another failed check leaves it so, not wrapped once more.
        SetNodeText(archiveNode, "(" + Optionen->ArchiveList[index] + ")");
        ws_.CloseArchive();
        return;
    }
    // The archive must be in the workspace first, since the host call below passes only a record
    // and a field number.
    ws_.OpenArchive(archive);
    const int n = archive->Files.Count();
    int record = 0;
    int field = 0;
    if (!path.empty()) {
        const int choice = path.back();
        // Choice 1 means the whole span, passed as -1, when there are three or more files; with
        // two files it is the last record, number 1. Choice 2 is the last one, so 40 files give
        // record 39.
        if (choice == 1)
            record = n >= 3 ? -1 : n - 1;
        else if (choice == 2)
            record = n - 1;
        // Two entries mean that a field node was selected; one entry is a choice, which keeps
        // field 0.
        if (path.size() == 2)
            field = path.front();
    }
    const bool loaded = host_.LoadOfflineAnalyse(record, field);
    // Linking and unlinking are switched off only after a successful load; a failed one leaves the
    // buttons as they were.
    if (loaded) {
        if (unlink_)
            unlink_->setEnabled(false);
        if (link_)
            link_->setEnabled(false);
    }
}

bool CArchiveTreePart::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_->viewport()) {
        // A press is handled here and still passed on to the tree. A double click is preceded by a
        // press, which has already selected the node the double-click handler reads; it is then
        // consumed, so the tree does not also expand or collapse the node.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            Archive_TreeViewMouseDown(mouse->button(), mouse->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            Archive_TreeViewDblClick();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
