// The commands of the project tree's popup menus and of in-place renaming:
// format, delete, rename, new projects, a project from the imported data, a
// new empty field and joining fields.
#include "mainwindow/ProjectTree.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/QuotedPiece.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/StorableText.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"
#include "views/FormatMessfeldForm.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <memory>

namespace {

constexpr int kWarningCaptionTextId = 1007;
// Project files whose first number is below this are the old format 250;
// files are written in the current format.
constexpr int kFirstCurrentVersion = 300;
constexpr int kCurrentVersion = 322;
// Background of the format dialog's table preview (clGreen).
constexpr int kFormatTableColour = 0x008000;

// The wait cursor while a piece of work runs without taking messages.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { End(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    void End()
    {
        if (on_)
            QApplication::restoreOverrideCursor();
        on_ = false;
    }

private:
    bool on_ = true;
};

// The answer the user gave in the prompt box stays in sight while the work
// it asked for runs: the box shows again with its pressed button marked and
// is painted before the work starts (the work takes no messages), and the
// wait cursor shows until it ends.
class AnswerInSight {
public:
    explicit AnswerInSight(TControlBox* box) : box_(box)
    {
        if (box_) {
            box_->show();
            box_->raise();
        }
        // The showing and its painting are done now, not after the work;
        // what the user does meanwhile waits.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (box_)
            box_->repaint();
    }
    ~AnswerInSight() { End(); }
    AnswerInSight(const AnswerInSight&) = delete;
    AnswerInSight& operator=(const AnswerInSight&) = delete;
    void End()
    {
        if (box_)
            box_->hide();
        box_ = nullptr;
        cursor_.End();
    }

private:
    WaitCursor cursor_;
    TControlBox* box_;
};
// A project that could not be saved under path, with the reason of its
// refusal (the system's, for a write that failed).
std::string NotSavedText(const CQelDatei& project, const std::string& path)
{
    return InterfaceText("Die Projektdatei konnte nicht gespeichert werden:", "The project file could not be saved:") + "\r\n"
           + path + "\r\n" + project.RefusalReason();
}

std::string Parenthesised(const std::string& text)
{
    return "(" + text + ")";
}

QTreeWidgetItem* ItemFromIndex(QTreeWidget* tree, const QModelIndex& index)
{
    std::vector<int> rows;
    for (QModelIndex i = index; i.isValid(); i = i.parent())
        rows.push_back(i.row());
    QTreeWidgetItem* item = nullptr;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        item = item ? item->child(*row) : tree->topLevelItem(*row);
        if (!item)
            return nullptr;
    }
    return item;
}

// The in-place editor of node captions: the part decides whether editing
// may start and what the edited caption becomes.
class NodeNameDelegate : public QStyledItemDelegate {
public:
    NodeNameDelegate(CProjectTreePart* part, QTreeWidget* tree) : QStyledItemDelegate(tree), part_(part), tree_(tree) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QTreeWidgetItem* node = ItemFromIndex(tree_, index);
        if (!node || !part_->TreeViewNodeNameEditing(tree_, node))
            return nullptr;
        return QStyledItemDelegate::createEditor(parent, option, index);
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line && refused_.isValid() && refused_ == index) {
            line->setText(refusedText_);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        QTreeWidgetItem* node = ItemFromIndex(tree_, index);
        auto* line = qobject_cast<QLineEdit*>(editor);
        // The save of a big project lets the window answer while the editor
        // still shows: the editor losing its focus meanwhile commits nothing
        // a second time.
        if (!node || !line || storing_)
            return;
        const QScopedValueRollback<bool> storing(storing_, true);
        // A project's name is a file name, which holds whatever the system
        // names; the names of fields and layers live in the file's 1252
        // text, so a character beyond it is refused rather than changed.
        const bool fileName = NodeKind(node) == TreeNodeKind::ProjectFile;
        std::string caption;
        if (fileName)
            caption = GetText(line);
        else if (const QString typed = line->text(); !TakeText(line, caption))
            return AskAgain(typed, index);
        // The handler may find the node's field gone from its file, and the
        // node with it; a node that stays is followed where it moves.
        const QPersistentModelIndex kept(index);
        part_->TreeViewNodeNameEdited(tree_, node, caption);
        if (kept.isValid())
            if (QTreeWidgetItem* still = ItemFromIndex(tree_, kept))
                SetNodeText(still, caption);
    }

private:
    // The editor closes once its text is refused: it opens again on the
    // same node holding what was typed, so the user corrects it there.
    void AskAgain(const QString& typed, const QModelIndex& index) const
    {
        refused_ = QPersistentModelIndex(index);
        refusedText_ = typed;
        QMetaObject::invokeMethod(
            tree_,
            [this] {
                if (refused_.isValid())
                    tree_->edit(refused_);
                refused_ = QPersistentModelIndex();
            },
            Qt::QueuedConnection);
    }

    CProjectTreePart* part_;
    QTreeWidget* tree_;
    mutable bool storing_ = false;
    mutable QPersistentModelIndex refused_;
    mutable QString refusedText_;
};

void RemoveBars(std::string& text)
{
    ReplaceChar(text, '|', "");
}

} // namespace

void CProjectTreePart::TellNotWritten(const std::string& path, const std::string& reason) const
{
    MessageBox(InterfaceText("Die Datei konnte nicht geschrieben werden:", "The file could not be written:") + "\r\n" + path
                   + "\r\n" + reason,
               GetText(kWarningCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
}

bool CProjectTreePart::DeleteAskedProjectFile(const std::string& path, const FileStamp& asked) const
{
    std::vector<std::string> left;
    std::string reason;
    if (DeleteAskedFiles({{path, asked}}, left, reason))
        return true;
    MessageBox(GetText(1719) + "\r\n" + path + "\r\n" + reason, GetText(1717), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

void CProjectTreePart::KeepLink(int index, const std::string& path)
{
    if (!Optionen || index < 0)
        return;
    Optionen->ProjectFileList.Insert(std::min(index, Optionen->ProjectFileList.Count()), path);
    Optionen->Save(false);
    FillProjectTree(nullptr);
}

void CProjectTreePart::InstallNameEditor(QTreeWidget* tree)
{
    tree->setItemDelegate(new NodeNameDelegate(this, tree));
    // A rename starts from the rename commands or the edit key, never from
    // the mouse: a click on the selected node, or the first click of a
    // double click that opens a field, would otherwise start one.
    tree->setEditTriggers(QAbstractItemView::EditKeyPressed);
}

void CProjectTreePart::AttachDeviceDataTree(QTreeWidget* deviceTree)
{
    deviceTree_ = deviceTree;
    if (!deviceTree_)
        return;
    deviceTree_->setDragEnabled(true);
    deviceTree_->setDragDropMode(QAbstractItemView::DragOnly);
    deviceTree_->setDefaultDropAction(Qt::CopyAction);
    InstallNameEditor(deviceTree_);
}

// --- format dialog

void CProjectTreePart::ChooseShownFieldWhenNoneChosen()
{
    // A drop or a rebuild lets the selection go while a field stays shown:
    // the entries that stay offered then act on the field shown.
    CMessfeld* shown = ws_.CurrentMessfeld();
    if (ws_.SelectedMessfeld() || !shown || !ws_.CurrentFieldNode() || !ws_.CurrentProjectFile())
        return;
    const OwningVector<CMessfeld>& fields = ws_.CurrentProjectFile()->Fields;
    const auto at = std::find(fields.begin(), fields.end(), shown);
    if (at == fields.end())
        return;
    ws_.SelectProjectFile(ws_.CurrentProjectFile());
    ws_.SelectNode(ws_.CurrentFieldNode(), {static_cast<int>(at - fields.begin())});
    ws_.SelectField(shown);
}

void CProjectTreePart::MMFD_FormatierenClick(QObject*)
{
    CloseFormatMessfeldForm();
    ChooseShownFieldWhenNoneChosen();
    CQelDatei* project = ws_.SelectedProjectFile();
    const std::vector<int>& path = ws_.SelectedNodePath();
    if (!ws_.CurrentFieldNode() && project && !path.empty()) {
        const std::size_t index = static_cast<std::size_t>(path.back());
        if (index < project->Fields.size()) {
            ws_.SelectField(project->Fields[index]);
            if (path.size() == 2)
                ws_.SelectedMessfeld()->SelectLayer(path[0]);
        }
    }
    CMessfeld* field = ws_.SelectedMessfeld();
    if (!field)
        return;
    OpenFormatMessfeldForm(tree_->window(), field, [this](int flags) { return OnMessfeldFormatSaved(flags); }, 1);
    FormatMessfeldForm->WaitForPrompt = WaitForPrompt;
    FormatMessfeldForm->ShowPage(
        FormatMessfeldForm->FormatPages->isTabVisible(FormatMessfeldForm->FormatPages->indexOf(FormatMessfeldForm->DataFormatPage))
            ? FormatMessfeldForm->DataFormatPage
            : FormatMessfeldForm->PropertyPage);
    formatSaved_ = false;
    const bool consistentBefore = field->Consistent;
    if (RunFormatDialog)
        RunFormatDialog(*FormatMessfeldForm);
    // The field left its project while the dialog showed it: the dialog
    // goes with it.
    if (!FormatMessfeldForm || FormatMessfeldForm->FieldLeft) {
        CloseFormatMessfeldForm();
        return;
    }
    QTreeWidgetItem* node = ws_.SelectedFieldNode();
    if (field->Consistent && ws_.CurrentFieldNode()) {
        if (node)
            SetNodeState(node, TreeNodeState::Open);
        // The pages are built anew only for what the dialog saved: left
        // without a save, they stay as they were, with the analysis page's
        // unsaved filter edit.
        if (formatSaved_ || !consistentBefore)
            MMFD_OeffnenClick();
    } else if (field->Consistent) {
        if (node)
            SetNodeState(node, TreeNodeState::Plain);
    } else {
        if (ws_.CurrentMessfeld())
            host_.CloseOpenField();
        if (node)
            SetNodeState(node, TreeNodeState::Inconsistent);
    }
    node = ws_.SelectedFieldNode();
    if (node)
        ApplyLayerImages(node, field);
}

void CProjectTreePart::ApplyLayerImages(QTreeWidgetItem* fieldNode, CMessfeld* field)
{
    for (int i = 0; i < fieldNode->childCount() && i < static_cast<int>(field->Layers.size()); ++i) {
        QTreeWidgetItem* child = fieldNode->child(i);
        CLayer* layer = field->Layers[static_cast<std::size_t>(i)];
        auto* own = dynamic_cast<CTreeNode*>(child);
        if (layer->NoValue) {
            if (own)
                own->EmptySize = std::make_unique<EmptyLayerSize>(EmptyLayerSize{
                    static_cast<int>(layer->Values.size()),
                    layer->Values.empty() ? 0 : static_cast<int>(layer->Values[0].size())});
            SetNodeState(child, TreeNodeState::Empty);
        } else if (NodeState(child) == TreeNodeState::Empty) {
            if (own)
                own->EmptySize.reset();
            SetNodeState(child, TreeNodeState::Plain);
        }
    }
}

void CProjectTreePart::MMFD_EigenschaftenClick()
{
    CloseFormatMessfeldForm();
    ChooseShownFieldWhenNoneChosen();
    if (!ws_.SelectedMessfeld())
        return;
    OpenFormatMessfeldForm(tree_->window(), ws_.SelectedMessfeld(),
                           [this](int flags) { return OnMessfeldFormatSaved(flags); }, 0);
    FormatMessfeldForm->WaitForPrompt = WaitForPrompt;
    // The properties use shows the values read-only.
    if (FormatMessfeldForm->TablePreview)
        FormatMessfeldForm->TablePreview->SetViewOptions(0, kFormatTableColour, FormatMessfeldForm->TableCallback, 0);
    FormatMessfeldForm->ShowPage(FormatMessfeldForm->PropertyPage);
    if (RunFormatDialog)
        RunFormatDialog(*FormatMessfeldForm);
    if (FormatMessfeldForm && FormatMessfeldForm->FieldLeft)
        CloseFormatMessfeldForm();
}

bool CProjectTreePart::OnMessfeldFormatSaved(int flags)
{
    CMessfeld* field = FormatMessfeldForm && FormatMessfeldForm->Messfeld ? FormatMessfeldForm->Messfeld : ws_.SelectedMessfeld();
    if (!field)
        return false;
    if ((flags & 4) && Optionen) {
        Optionen->DefaultUserName = field->Editor;
        Optionen->DefaultCompanyName = field->Company;
        Optionen->Save(false);
    }
    const bool dialogActive = FormatMessfeldForm && FormatMessfeldForm->isVisible()
                              && (FormatMessfeldForm->isActiveWindow() || QApplication::activeModalWidget() == FormatMessfeldForm);
    if (!(flags & 3) || !dialogActive)
        return false;
    CQelDatei* project = ws_.SelectedProjectFile();
    // The other fields' signatures as their file holds them, given back when
    // the file is not written.
    std::vector<std::pair<CMessfeld*, std::unique_ptr<CMessfeld>>> signatures;
    if (project && (flags == 2 || flags == 6)) {
        for (CMessfeld* other : project->Fields)
            if (other != field) {
                signatures.emplace_back(other, std::make_unique<CMessfeld>());
                signatures.back().second->CopySignature(other);
                other->CopySignature(field);
            }
    }
    // A file that could not be written (its reason told) leaves the dialog
    // with its changes, so that Save can be pressed again.
    bool written = true;
    if (project && (field->Modified || flags == 2 || flags == 6)) {
        written = SaveProject(project);
        if (written)
            field->Modified = false;
    }
    if (!written)
        for (const auto& [other, signature] : signatures)
            other->CopySignature(signature.get());
    // The refusal took in what the file holds, and the field the dialog
    // shows left the project with it (the message said so): the dialog goes
    // with the field.
    if (!written && project && FormatMessfeldForm
        && std::find(project->Retired.begin(), project->Retired.end(), field) != project->Retired.end()) {
        FormatMessfeldForm->FieldLeft = true;
        return false;
    }
    formatSaved_ = formatSaved_ || written;
    unsigned code = 0;
    if (ws_.SelectedFieldNode())
        SetNodeState(ws_.SelectedFieldNode(), FieldState(field->CheckConsistency(code)));
    return written;
}

// --- deleting fields and layers

QTreeWidget* CProjectTreePart::ChoiceTree() const
{
    QTreeWidgetItem* fieldNode = ws_.SelectedFieldNode();
    return fieldNode && fieldNode->treeWidget() ? fieldNode->treeWidget() : tree_;
}

void CProjectTreePart::MMFD_LoeschenClick()
{
    // The node the user chose stands for its field by name: the field is
    // looked up in what the file holds now (another program may have
    // changed it since the click), and a field no longer there is refused.
    QTreeWidget* tree = ChoiceTree();
    if (!RecheckChoice(tree))
        return;
    std::vector<int> path = ws_.SelectedNodePath();
    CQelDatei* project = ws_.SelectedProjectFile();
    if (path.empty() || !project)
        return;
    std::size_t fieldIndex = static_cast<std::size_t>(path.back());
    if (fieldIndex >= project->Fields.size())
        return;
    CMessfeld* field = project->Fields[fieldIndex];
    std::string shown = QuotedPiece(field->Name);
    if (path.size() == 2 && path[0] >= 0 && path[0] < static_cast<int>(field->Layers.size()))
        shown += " / " + QuotedPiece(field->Layers[static_cast<std::size_t>(path[0])]->QuantityName);
    // The question names what goes; the answer may come long after, so the
    // field is looked up once more then.
    auto confirmed = [&] {
        if (MessageBox(GetText(1716) + "\r\n\r\n" + shown, GetText(1717), MsgButtons::OkCancel) != MsgAnswer::Ok)
            return false;
        if (!RecheckChoice(tree) || ws_.SelectedProjectFile() != project || ws_.SelectedNodePath().size() != path.size())
            return false;
        path = ws_.SelectedNodePath();
        fieldIndex = static_cast<std::size_t>(path.back());
        if (fieldIndex >= project->Fields.size())
            return false;
        field = project->Fields[fieldIndex];
        return true;
    };
    CQelDatei* deviceFile = host_.ImportedDeviceFile();
    bool deleted = false;
    if (path.size() == 1) {
        if (project->Fields.size() < 2) {
            MessageBox(GetText(1720), GetText(1717), MsgButtons::Ok);
            return;
        }
        if (!confirmed())
            return;
        if (project == deviceFile && !host_.AskClearDevice())
            return;
        // The views of the open field must not outlive it, and a project
        // that is loaded again below must not hold the open field either.
        ws_.CloseFieldOf(project == deviceFile ? nullptr : project, field);
        // The field chosen, whatever its name: a file may hold several
        // fields of one name.
        const auto at = std::find(project->Fields.begin(), project->Fields.end(), field);
        if (at != project->Fields.end()) {
            // The deletion writes the file at once.
            const StepProgress step(SavingStepText(project->FileName));
            deleted = project->DeleteFieldAt(static_cast<std::size_t>(at - project->Fields.begin()));
        }
        if (deleted)
            ws_.SelectField(nullptr);
    } else {
        if (field->Layers.size() <= 1) {
            MessageBox(GetText(1721), GetText(1717), MsgButtons::Ok);
            return;
        }
        if (!confirmed())
            return;
        ws_.CloseFieldOf(project == deviceFile ? nullptr : project, field);
        deleted = field->DeleteLayer(path[0]);
    }
    if (!deleted) {
        ShowDeleteRefused(*project);
        return;
    }
    FollowFileChanges(project);
    // A layer is deleted in memory first: when its file keeps it, the
    // project goes back to what the file holds.
    if (path.size() == 2 && !SaveProject(project) && project == deviceFile)
        ReloadFromFile(project);
    if (project == deviceFile) {
        // The rebuild replaces every node of the device-data tree.
        ws_.SelectFieldNode(nullptr);
        if (ws_.CurrentFieldNode() && ws_.CurrentFieldNode()->treeWidget() == deviceTree_)
            ws_.ShowFieldAt(nullptr);
        host_.RefillDeviceDataTree();
        return;
    }
    QTreeWidgetItem* projectNode = ws_.SelectedFieldNode() ? ProjectNodeOf(ws_.SelectedFieldNode())
                                                            : ProjectNodeOf(SelectedNode(tree_));
    ws_.SelectFieldNode(nullptr);
    auto* own = dynamic_cast<CTreeNode*>(projectNode);
    if (!own || own->treeWidget() != tree_)
        return;
    // Back to an unloaded node, which is loaded again from the file: one
    // step of reading, from letting go of the project as it was (a big
    // one's fields and nodes take a while) to its fields read and listed;
    // then the chosen field opens, as a double click opens it.
    bool loaded = false;
    {
        const StepProgress step(ReadingStepText(project->FileName));
        {
            const ProgressSpan forgetting(0, 10);
            ForgetLoadedProject(own);
            SelectNode(tree_, own);
            FillProjectTree(own);
            FollowSelection();
        }
        const ProgressSpan reading(10, 100);
        loaded = LoadSelectedProjectFile(tree_);
    }
    if (loaded)
        OpenChosenField();
    ExpandOneLevel(own);
}

// --- renaming

void CProjectTreePart::MMFD_UmbenennenClick()
{
    QTreeWidgetItem* node = ws_.SelectedFieldNode();
    if (!node)
        return;
    if (ws_.SelectedNodePath().size() == 2) {
        const int layer = ws_.SelectedNodePath()[0];
        node = layer < node->childCount() ? node->child(layer) : nullptr;
    } else if (ws_.SelectedNodePath().size() != 1) {
        return;
    }
    if (node && node->treeWidget()) {
        node->setFlags(node->flags() | Qt::ItemIsEditable);
        node->treeWidget()->editItem(node);
    }
}

void CProjectTreePart::PRJ_RenameClick()
{
    if (QTreeWidgetItem* node = SelectedNode(tree_))
        tree_->editItem(node);
}

bool CProjectTreePart::TreeViewNodeNameEditing(QTreeWidget* tree, QTreeWidgetItem* node)
{
    const int mode = Mode();
    if (!(mode == 0 || (mode == 2 && !ws_.CurrentMessfeld())))
        return false;
    if (!node || !tree || node == tree->topLevelItem(0))
        return false;
    // Neither the open field nor its shown layer, nor an empty layer.
    switch (NodeKind(node)) {
    case TreeNodeKind::ProjectFile:
        return true;
    case TreeNodeKind::Field:
        return NodeState(node) != TreeNodeState::Open;
    case TreeNodeKind::Layer:
        return NodeState(node) == TreeNodeState::Plain;
    default:
        return false;
    }
}

void CProjectTreePart::TreeViewNodeNameEdited(QTreeWidget* tree, QTreeWidgetItem* node, std::string& S)
{
    const std::string old = GetNodeText(node);
    if (SelectedNode(tree) != node)
        SelectNode(tree, node);
    if ((Mode() == 2 && ws_.CurrentMessfeld()) || !LoadSelectedProjectFile(tree) || node == tree->topLevelItem(0)) {
        S = old;
        return;
    }
    const std::vector<int>& path = ws_.SelectedNodePath();
    CQelDatei* project = ws_.SelectedProjectFile();
    if (!path.empty()) {
        const std::size_t index = static_cast<std::size_t>(path.back());
        if (index >= project->Fields.size()) {
            S = old;
            return;
        }
        ws_.SelectField(project->Fields[index]);
    }
    if (path.empty())
        RenameProjectFile(tree, node, S);
    else if (path.size() == 1)
        RenameField(node, S);
    else
        RenameLayer(node, S);
}

bool CProjectTreePart::RenameProjectFile(QTreeWidget* tree, QTreeWidgetItem* node, std::string& S)
{
    CQelDatei* project = ws_.SelectedProjectFile();
    const std::string oldPath = project->FileName;
    // The parentheses around the caption of a project without fields are
    // the tree's decoration, never part of its name.
    while (S.size() >= 2 && S.front() == '(' && S.back() == ')')
        S = S.substr(1, S.size() - 2);
    if (S.size() < 4 || UpperCase1252(S.substr(S.size() - 4)) != ".QEL")
        S += ".qel";
    const std::string newPath = ExtractFilePath(oldPath) + S;
    // An unchanged name renames nothing and leaves the link alone.
    if (newPath == oldPath) {
        if (project->Fields.empty())
            S = Parenthesised(S);
        return false;
    }
    // The device-data view may hold its own copy of the same file: it
    // follows the rename, so that its next save goes to the file's new name.
    CQelDatei* device = host_.ImportedDeviceFile();
    std::error_code sameError;
    const bool deviceFollows = device && device != project && !device->FileName.empty()
                               && (device->FileName == oldPath
                                   || std::filesystem::equivalent(NativePath(device->FileName), NativePath(oldPath),
                                                                  sameError));
    // Other nodes of the project tree may name the same file (linked itself
    // and listed in a linked folder): they follow the rename as well.
    std::vector<QTreeWidgetItem*> sameFile;
    if (tree == tree_)
        for (QTreeWidgetItem* other : ProjectFileNodes())
            if (other != node
                && ((NodePath(other) && *NodePath(other) == oldPath)
                    || (NodeProject(other) && NodeProject(other)->FileName == oldPath)))
                sameFile.push_back(other);
    bool moved = false;
    // Every refusal names the file, the name asked for and the system's
    // reason: a folder that cannot be written keeps the file under its old
    // name.
    auto refuse = [&](int error) {
        MessageBox(InterfaceText("Die Projektdatei konnte nicht umbenannt werden:", "The project file could not be renamed:")
                       + "\r\n" + oldPath + "\r\n-> " + S + "\r\n" + SystemErrorText(static_cast<unsigned>(error)),
                   GetText(kWarningCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
    };
    // A name is a name: no folder part. A plain rename on this system
    // replaces an existing file silently, so the rename takes the name only
    // where nothing (file, folder or link) holds it.
    if (S.find(kPathDelimiter) != std::string::npos) {
        refuse(EINVAL);
    } else if (const int error = RenameWithoutReplacing(NativePath(oldPath), NativePath(newPath))) {
        refuse(error);
    } else {
        moved = true;
    }
    if (moved) {
        project->FileName = newPath;
        project->FollowRename();
        for (QTreeWidgetItem* other : sameFile) {
            auto* own = dynamic_cast<CTreeNode*>(other);
            if (!own)
                continue;
            if (own->HasPath)
                own->Path = newPath;
            if (own->Project) {
                own->Project->FileName = newPath;
                own->Project->FollowRename();
            }
            const std::string caption = GetNodeText(other);
            const bool parenthesised = caption.size() >= 2 && caption.front() == '(' && caption.back() == ')';
            SetNodeText(other, parenthesised ? Parenthesised(ExtractFileName(newPath)) : ExtractFileName(newPath));
            if (other->parent() == tree->topLevelItem(0) && Optionen) {
                const int index = NodeIndex(other);
                if (index >= 0 && index < Optionen->ProjectFileList.Count()) {
                    Optionen->ProjectFileList.Put(index, newPath);
                    Optionen->Save(false);
                }
            }
        }
        if (deviceFollows) {
            device->FileName = newPath;
            device->FollowRename();
            QTreeWidgetItem* deviceRoot = deviceTree_ ? deviceTree_->topLevelItem(0) : nullptr;
            if (deviceRoot && GetNodeText(deviceRoot) == ExtractFileName(oldPath))
                SetNodeText(deviceRoot, ExtractFileName(newPath));
        }
        QTreeWidgetItem* root = tree->topLevelItem(0);
        if (tree == tree_ && node->parent() == root && Optionen) {
            const int index = NodeIndex(node);
            if (index >= 0 && index < Optionen->ProjectFileList.Count()) {
                Optionen->ProjectFileList.Put(index, newPath);
                Optionen->Save(false);
            }
        }
    } else {
        S = ExtractFileName(oldPath);
    }
    if (project->Fields.empty())
        S = Parenthesised(S);
    return moved;
}

void CProjectTreePart::RenameField(QTreeWidgetItem*, std::string& S)
{
    CQelDatei* project = ws_.SelectedProjectFile();
    CMessfeld* field = ws_.SelectedMessfeld();
    RemoveBars(S);
    auto borneByOther = [&](const std::string& name) {
        for (CMessfeld* other : project->Fields)
            if (other != field && other->Name == name)
                return true;
        return false;
    };
    auto borne = [&](const std::string& name) {
        for (CMessfeld* f : project->Fields)
            if (f->Name == name)
                return true;
        return false;
    };
    std::string name = S;
    if (borneByOther(S)) {
        name.clear();
        for (int n = 1; n <= 999 && name.empty(); ++n) {
            const std::string candidate = S + "(" + IntToStr(n) + ")";
            if (!borne(candidate))
                name = candidate;
        }
        if (name.empty()) {
            S = field->Name;
            return;
        }
    }
    const std::string oldName = field->Name;
    field->Name = name;
    if (SaveProject(project)) {
        // A name the file gained meanwhile gave way to the next free one.
        S = field->Name;
    } else {
        field->Name = oldName;
        S = oldName;
    }
}

void CProjectTreePart::RenameLayer(QTreeWidgetItem* node, std::string& S)
{
    CQelDatei* project = ws_.SelectedProjectFile();
    CMessfeld* field = ws_.SelectedMessfeld();
    const int layerIndex = ws_.SelectedNodePath()[0];
    if (layerIndex < 0 || layerIndex >= static_cast<int>(field->Layers.size())) {
        S = GetNodeText(node);
        return;
    }
    RemoveBars(S);
    field->SelectLayer(layerIndex);
    CLayer* layer = field->Layers[static_cast<std::size_t>(layerIndex)];
    const std::string old = layer->QuantityName;
    layer->QuantityName = S;
    field->SelectLayer(layerIndex);
    if (!SaveProject(project)) {
        S = old;
        layer->QuantityName = old;
        field->SelectLayer(layerIndex);
    }
}

// --- projects

void CProjectTreePart::PRJ_NewClick()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    QTreeWidgetItem* root = Root();
    if (!node || node == root || !Optionen)
        return;
    const bool levelOne = node->parent() == root;
    std::string folder;
    if (levelOne) {
        folder = Optionen->ProjectPath;
    } else if (const std::string* linked = NodePath(node->parent())) {
        folder = *linked;
    } else {
        return;
    }
    if (NewProjectIn(folder, node->parent(), levelOne) && levelOne)
        SetRootCaption();
}

void CProjectTreePart::TellNoProjectName(const std::string& folder) const
{
    TellNotWritten(AddTrailingBackslash(folder) + GetText(1714) + ".qel",
                   InterfaceText("Alle Namen f\xFCr ein neues Projekt sind vergeben.",
                                 "Every name for a new project is taken."));
}

CTreeNode* CProjectTreePart::NewProjectIn(const std::string& folder, QTreeWidgetItem* parent, bool link)
{
    const std::string path = NewProjectPath(folder);
    if (path.empty()) {
        TellNoProjectName(folder);
        return nullptr;
    }
    // The empty project is written first: a folder that cannot be written,
    // or a full disk, is named with the system's reason and adds no node.
    // Never over a file that took the name meanwhile.
    std::string reason, written;
    if (!WriteNewFile([&](int n) { return n == 0 ? path : std::string(); }, IntToStr(CQelDatei("").Version) + " 0\r\n",
                      written, &reason)) {
        TellNotWritten(path, reason);
        return nullptr;
    }
    // Read back as written, so that a later save knows the file it wrote
    // (and refuses where another program removed it meanwhile).
    int error = 0;
    std::unique_ptr<CQelDatei> project = CQelDatei::Open(path, error);
    if (!project) {
        TellNotWritten(path, GetErrorText("", error));
        return nullptr;
    }
    CTreeNode* added = AddTreeNode(tree_, parent, ExtractFileName(path), TreeNodeKind::ProjectFile, TreeNodeState::Loaded);
    added->Project = ws_.AdoptProjectFile(std::move(project));
    if (link) {
        Optionen->ProjectFileList.Add(path);
        Optionen->Save(false);
    }
    return added;
}

void CProjectTreePart::PRJ_aus_TerminalClick()
{
    if (!Optionen || !Root())
        return;
    // The project holds what the device-data tree shows: the buffer of the
    // last import, or the project file opened in its place (from the
    // command line), whose every change is written at once.
    const CQelDatei* shown = host_.ImportedDeviceFile();
    const std::string source = shown && !shown->FileName.empty() ? shown->FileName : Optionen->TerminalBuffer;
    const std::string path = NewProjectPath(Optionen->ProjectPath);
    if (path.empty()) {
        TellNoProjectName(Optionen->ProjectPath);
        return;
    }
    if (!FileExists(source)) {
        TellNotWritten(path, InterfaceText("Die Datei der Ger\xE4tedaten ist nicht mehr da:",
                                           "The file of the device data is no longer there:")
                                 + "\r\n" + source);
        return;
    }
    if (!CopyFile(source, path, true)) {
        TellNotWritten(path, LastOSErrorText());
        return;
    }
    // The imported fields are in a project now: the next import may replace
    // the buffer without asking.
    if (TerminalForm && source == Optionen->TerminalBuffer)
        TerminalForm->BufferStoredInProject = true;
    LinkNewProjectFile(path);
}

void CProjectTreePart::LinkNewProjectFile(const std::string& path)
{
    QTreeWidgetItem* root = Root();
    if (!Optionen || !root)
        return;
    CTreeNode* added = AddTreeNode(tree_, root, ExtractFileName(path), TreeNodeKind::ProjectFile);
    added->HasPath = true;
    added->Path = path;
    root->setExpanded(true);
    Optionen->ProjectFileList.Add(path);
    Optionen->Save(false);
    UpdateProjectTreeNode();
}

bool CProjectTreePart::SaveProject(CQelDatei* project)
{
    SetLastOSError(0);
    bool saved;
    {
        // A big project takes a while to write: the status line shows how
        // far it is, the window answers, and the user's input waits.
        const StepProgress step(SavingStepText(project->FileName));
        saved = project->Save();
    }
    // A save over a file another program changed took in what it holds.
    FollowFileChanges(project);
    if (saved) {
        RelistUnloadedNodesOf(project->FileName);
        FollowOwnSave(project);
        return true;
    }
    if (TellDiskRefusal(*project, ""))
        return false;
    if (project->LastRefusal != CQelDatei::Refusal::NotFullyRead) {
        MessageBox(NotSavedText(*project, project->FileName), GetText(kWarningCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
        return false;
    }
    const std::string offer = InterfaceText("Wollen Sie die Daten im aktuellen Format unter einem neuen Namen speichern?",
                                      "Do you want to save the data in the current format under a new name?");
    // Yes keeps the data (a save dialog follows, which may still be
    // cancelled): Enter gives it.
    if (MessageBox(project->RefusalReason() + "\r\n\r\n" + offer, GetText(kWarningCaptionTextId), MsgButtons::YesNo,
                   MsgIcon::Warning, MsgAnswer::Yes)
        != MsgAnswer::Yes)
        return false;
    FileDialogRequest request;
    request.Filter = "*.qel|*.qel";
    request.DefaultExt = "qel";
    const std::string& name = project->FileName;
    request.FileName = name.substr(0, name.size() - ExtractFileExt(name).size()) + "_" + IntToStr(kCurrentVersion) + ".qel";
    FileChoice choice;
    if (!SaveFileDialog(request, choice) || choice.FileName.empty())
        return false;
    // The copy is a project of its own: its original stays as it is.
    SetLastOSError(0);
    bool copied = false;
    if (choice.FileName != project->FileName) {
        const StepProgress step(SavingStepText(choice.FileName));
        copied = project->Save(choice.FileName);
    }
    if (copied)
        LinkNewProjectFile(choice.FileName);
    else
        MessageBox(NotSavedText(*project, choice.FileName), GetText(kWarningCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
    return false;
}

bool CProjectTreePart::TellDiskRefusal(CQelDatei& project, const std::string& lead)
{
    const std::string text = DiskRefusalText(project);
    if (text.empty())
        return false;
    // A field changed here and there: the project shows what the file holds,
    // and one message says so (with other changes that gave way as well).
    const bool follow = project.LastRefusal == CQelDatei::Refusal::ChangedTooOnDisk && project.Refresh();
    const std::string others = follow ? DiscardedChangesText(project, project.RefusedField) : std::string();
    MessageBox((lead.empty() ? "" : lead + "\r\n\r\n") + text + (others.empty() ? "" : "\r\n\r\n" + others),
               GetText(kWarningCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
    if (follow)
        FollowFileChanges(&project, true);
    return true;
}

void CProjectTreePart::ShowDeleteRefused(CQelDatei& project)
{
    if (TellDiskRefusal(project, GetText(1719)))
        return;
    // A field is deleted only together with its file; say what kept the file:
    // why it is never written over, or the system's reason the write failed
    // (a full disk, a file made read-only).
    const std::string reason = project.LastRefusal == CQelDatei::Refusal::WriteFailed
                                   ? NotSavedText(project, project.FileName)
                                   : project.RefusalReason();
    MessageBox(GetText(1719) + (reason.empty() ? "" : "\r\n\r\n" + reason), GetText(1717), MsgButtons::Ok);
}

CMessfeld* CProjectTreePart::AddFieldToProject(CQelDatei* project, std::unique_ptr<CMessfeld> field)
{
    // The field is named and added in memory first (a project without a file
    // name is not written), so that only want of a free name refuses it there;
    // the write then goes through SaveProject, which says why a file is not
    // written and offers to keep the data under a new name.
    const std::string fileName = project->FileName;
    project->FileName.clear();
    const bool added = project->AddField(field.get());
    project->FileName = fileName;
    if (!added) {
        // No free name: the file stays as it was, and the user learns why.
        TellNotWritten(fileName, project->RefusalReason());
        return nullptr;
    }
    CMessfeld* const kept = field.release(); // the project's now
    if (SaveProject(project))
        return kept;
    // The file stays as it was, and so does the project in memory.
    const std::unique_ptr<CMessfeld> refused = project->Fields.Release(project->Fields.size() - 1);
    return nullptr;
}

void CProjectTreePart::ReloadFromFile(CQelDatei* project)
{
    ws_.CloseFieldOf(project, nullptr);
    ws_.SelectField(nullptr);
    // Reading a file that went would create an empty one in its place.
    if (!FileExists(project->FileName))
        return;
    int error = 0;
    std::unique_ptr<CQelDatei> stored;
    {
        const StepProgress step(ReadingStepText(project->FileName));
        stored = CQelDatei::Open(project->FileName, error);
    }
    if (!stored)
        return;
    std::swap(project->Fields, stored->Fields);
    std::swap(project->UnreadBlocks, stored->UnreadBlocks);
    project->Version = stored->Version;
    project->BinaryValues = stored->BinaryValues;
    project->NotFullyRead = stored->NotFullyRead;
}

void CProjectTreePart::PRJ_ClearClick()
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    QTreeWidgetItem* root = Root();
    if (!node || node == root)
        return;
    // The file of the node itself: a caption in parentheses names no file.
    std::string filePath;
    if (const std::string* p = NodePath(node))
        filePath = *p;
    else if (CQelDatei* project = NodeProject(node))
        filePath = project->FileName;
    if (node->parent() == root) {
        const int index = NodeIndex(node);
        const FileStamp asked = StampFile(filePath);
        if (Optionen && index >= 0 && index < Optionen->ProjectFileList.Count()) {
            Optionen->ProjectFileList.Delete(index);
            Optionen->Save(false);
        }
        DeleteNode(node);
        SetRootCaption();
        ExpandOneLevel(root);
        if (MessageBox(GetText(1715) + " " + GetText(1718), GetText(1717), MsgButtons::OkCancel) == MsgAnswer::Ok) {
            if (!DeleteAskedProjectFile(filePath, asked))
                KeepLink(index, filePath);
            FollowSelection();
        }
        return;
    }
    if (NodeKind(node) != TreeNodeKind::ProjectFile)
        return;
    const FileStamp asked = StampFile(filePath);
    if (MessageBox(GetText(1716), GetText(1717), MsgButtons::OkCancel) != MsgAnswer::Ok)
        return;
    DeleteNode(node);
    if (FileExists(filePath)) {
        // A file that stays shows again in its folder.
        if (!DeleteAskedProjectFile(filePath, asked))
            UpdateProjectTreeNode();
        FollowSelection();
    }
}

// --- new empty field

bool CProjectTreePart::CheckFieldDimensions(int kind, const std::string& input, int& a, int& b, int& c)
{
    a = b = c = 0;
    TStringList pieces;
    SplitString(input, '*', pieces);
    int* numbers[3] = {&a, &b, &c};
    for (int i = 0; i < 3 && i < pieces.Count(); ++i) {
        std::string piece = pieces[i];
        const auto first = piece.find_first_not_of(' ');
        const auto last = piece.find_last_not_of(' ');
        piece = first == std::string::npos ? std::string() : piece.substr(first, last - first + 1);
        double value = 0;
        if (!TryStrToFloat(piece, value) || !TruncFits(value, *numbers[i]))
            break;
    }
    auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    switch (kind) {
    case 0: return in(a, 2, 1000) && in(b, 2, 1000) && c == 0;
    case 1: return in(a, 1, 1000) && in(b, 2, 100) && c == 0;
    case 2: return in(a, 2, 1000) && in(b, 2, 1000) && in(c, 1, 32);
    case 3: return in(a, 1, 1000) && in(b, 3, 10) && in(c, 1, 32);
    default: return false;
    }
}

void CProjectTreePart::PRJ_emptyMFClick(QTreeWidget* tree)
{
    QTreeWidget* from = tree ? tree : tree_;
    if (!LoadSelectedProjectFile(from) || !ws_.SelectedNodePath().empty())
        return;
    const TStringList& kinds = fieldKinds_;
    if (kinds.Count() == 0 || !ControlBox)
        return;
    int kind = 0;
    if (kinds.Count() == 1) {
        kind = static_cast<int>(reinterpret_cast<std::intptr_t>(kinds.Objects(0)));
    } else {
        std::string list;
        for (int i = 0; i < kinds.Count(); ++i)
            list += (i ? "#" : "") + kinds[i];
        ControlBox->SetTitle(GetText(1732));
        ControlBox->ShowTwoButtons(GetText(830), GetText(821));
        ControlBox->AskInput(GetText(1728), list, 2);
        if (AskPrompt() != 1)
            return;
        const int index = kinds.IndexOf(ControlBox->GetInput());
        if (index < 0)
            return;
        kind = static_cast<int>(reinterpret_cast<std::intptr_t>(kinds.Objects(index)));
    }
    static const struct {
        int rangeText;
        const char* proposal;
    } kDimensions[] = {{1734, "10 * 15"}, {1731, "15 * 8"}, {1730, "10 * 15 * 3"}, {1733, "25 * 10 * 3"}};
    if (kind < 0 || kind > 3)
        return;
    const std::string hint = GetText(1729) + "\r\n" + GetText(kDimensions[kind].rangeText);
    std::string input = kDimensions[kind].proposal;
    std::string verdict;
    const std::string valid = GetText(1047) + "\r\n";
    int a = 0, b = 0, c = 0;
    for (;;) {
        ControlBox->SetThreeButtons(GetText(1045), GetText(830), GetText(821), true, verdict == valid, true);
        ControlBox->AskInput(verdict + hint, input, -1);
        const int button = AskPrompt();
        if (button == 1) {
            input = ControlBox->GetInput();
            verdict = CheckFieldDimensions(kind, input, a, b, c) ? valid : GetText(1046) + "\r\n";
            continue;
        }
        if (button == 2 && verdict == valid)
            break;
        if (button != 2)
            return;
    }
    CQelDatei* project = ws_.SelectedProjectFile();
    // A large field takes seconds to make (and to write, under the wait
    // cursor of the save).
    AnswerInSight making(ControlBox);
    auto made = std::make_unique<CMessfeld>();
    const int layers = kind == 0 || kind == 1 ? 1 : c;
    made->Init(kind, a, b, layers, Optionen ? Optionen->ActiveColorProfile.get() : nullptr, false);
    made->Name = GetText(5047 + kind);
    making.End();
    CMessfeld* field = AddFieldToProject(project, std::move(made));
    if (!field)
        return;
    if (from != tree_) {
        // The device-data tree shows its file anew, under its own caption.
        host_.RefillDeviceDataTree();
        return;
    }
    QTreeWidgetItem* projectNode = ProjectNodeOf(SelectedNode(tree_));
    if (!projectNode)
        return;
    SyncFieldNodes(projectNode, project);
    SetNodeText(projectNode, ExtractFileName(project->FileName));
}

// --- joining

void CProjectTreePart::PRJ_JoinMFClick()
{
    if (!LoadSelectedProjectFile(tree_))
        return;
    CQelDatei* project = ws_.SelectedProjectFile();
    if (!project)
        return;
    project->LastRefusal = CQelDatei::Refusal::None;
    host_.RunJoinDialog(*project);
    // The join wrote the project (taking in what another program wrote
    // into its file meanwhile), or told that a field it joined changed
    // there and took in the file: the nodes follow its fields.
    FollowFileChanges(project, project->LastRefusal == CQelDatei::Refusal::ChangedTooOnDisk);
    QTreeWidgetItem* projectNode = ProjectNodeOf(SelectedNode(tree_));
    if (!projectNode)
        return;
    SyncFieldNodes(projectNode, project);
    SetNodeText(projectNode, ExtractFileName(project->FileName));
}
