// The device-data tree: filling it from the import dialog, its mouse
// handling and popup menu, and the choice of the terminal buffer file.
#include "mainwindow/DeviceDataTree.h"

#include "app/FirstRun.h"
#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/FormDialog.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/TreeKeys.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

namespace {

// Before the settings exist the number itself stands in for the text, so id 2000 gives "?2000?"
// instead of a crash on a null pointer.
std::string TreeText(int id)
{
    return Optionen ? Optionen->GetText(id) : "?" + std::to_string(id) + "?";
}

// The menu is the action's parent and frees it. A null "before" appends the entry at the end. The
// text id is kept as the action's tag beside the caption made from it.
QAction* NewEntry(QMenu* menu, QAction* before, const char* name, int textId)
{
    auto* action = new QAction(menu);
    action->setObjectName(name);
    SetTag(action, textId);
    SetCaption(action, TreeText(textId));
    menu->insertAction(before, action);
    return action;
}

// A path in one spelling, for comparing paths.
std::string Normalised(const std::string& path)
{
    // Relative paths are taken from the current directory, and "." and ".." are resolved in the
    // text alone: "/data/x/../a.qel" becomes "/data/a.qel". Symbolic links are not followed, and a
    // slash at the end stays.
    return std::filesystem::absolute(std::filesystem::path(NativePath(path))).lexically_normal().string();
}

} // namespace

CDeviceDataTree::CDeviceDataTree(QTreeWidget* tree, QPushButton* readDevice, QMenu* terminalMenu, CWorkspace& workspace,
                                 FieldMenu fieldMenu, CTreeHost& host)
    : tree_(tree), readDevice_(readDevice), terminalMenu_(terminalMenu), ws_(workspace), fieldMenu_(fieldMenu),
      host_(host)
{
    if (terminalMenu_) {
        // Taken once, before anything is inserted: each new entry goes before this same action, so
        // the four keep the order in which they are made and stand above what the menu already
        // held. In an empty menu it is null and they are appended.
        QAction* first = terminalMenu_->actions().isEmpty() ? nullptr : terminalMenu_->actions().first();
        TML_COM_Load = NewEntry(terminalMenu_, first, "TML_COM_Load", 2120);
        TML_COM_Clear = NewEntry(terminalMenu_, first, "TML_COM_Clear", 2121);
        TML_File_Load = NewEntry(terminalMenu_, first, "TML_File_Load", 2122);
        TML_Clipboard_Load = NewEntry(terminalMenu_, first, "TML_Clipboard_Load", 2123);
        connect(TML_COM_Load, &QAction::triggered, this, [this] { TML_COM_LoadClick(); });
        connect(TML_COM_Clear, &QAction::triggered, this, [this] { TML_COM_ClearClick(); });
        connect(TML_File_Load, &QAction::triggered, this, [this] { TML_File_LoadClick(); });
        connect(TML_Clipboard_Load, &QAction::triggered, this, [this] { TML_Clipboard_LoadClick(); });
    }
    if (readDevice_)
        connect(readDevice_, &QPushButton::clicked, this, [this] { Button_ReadDeviceClick(); });
    if (tree_) {
        // Qt delivers a tree's mouse events to its viewport, so the filter sits there and not on
        // the tree itself.
        tree_->viewport()->installEventFilter(this);
        // By keyboard as by mouse; only the root, which a left click
        // collapses, keeps its tree as it stands when the keys reach it.
        FollowTreeKeys(tree_, {[this](QPoint) {
                                   if (QTreeWidgetItem* node = SelectedNode(tree_); node && NodeLevel(node) > 0)
                                       SelectField();
                               },
                               [this](QPoint) { Terminal_TreeViewDblClick(tree_); },
                               [this](QPoint at) { Terminal_TreeViewMouseDown(Qt::RightButton, at); }});
    }
    // Whoever closes a field opened from this tree, its node shows it
    // closed.
    subscription_ = ws_.Subscribe([this](const CWorkspace::Event& event) {
        // The workspace reports the closing of fields opened from other trees too; the owner of
        // the node tells whether this tree has to redraw it.
        if (event.What == CWorkspace::Change::CurrentField && event.Node && tree_
            && event.Node->treeWidget() == tree_)
            ShowFieldNodeClosed(event.Node, event.Field);
    });
}

CDeviceDataTree::~CDeviceDataTree()
{
    // The subscribed function holds a pointer to this object, so the subscription has to end
    // before the object does.
    ws_.Unsubscribe(subscription_);
    if (tree_)
        tree_->viewport()->removeEventFilter(this);
}

int CDeviceDataTree::Mode() const
{
    return host_.WindowMode();
}

TTerminalForm* CDeviceDataTree::Dialog() const
{
    return host_.ImportDialog();
}

void CDeviceDataTree::Popup(QMenu* menu, QPoint position)
{
    if (!menu)
        return;
    // When the PopupMenu hook is set it replaces the real menu and receives the position in
    // viewport coordinates; otherwise the position is mapped to the screen, as QMenu::popup
    // expects.
    if (PopupMenu)
        PopupMenu(menu, position);
    else
        menu->popup(tree_->viewport()->mapToGlobal(position));
}

bool CDeviceDataTree::eventFilter(QObject* watched, QEvent* event)
{
    if (tree_ && watched == tree_->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The selection comes before the handler, which works on the selected node and not on
            // the one under the mouse. A press on empty space selects nothing here; the handler
            // then clears the old selection. The event still goes on to the tree afterwards.
            const QPoint position = mouse->position().toPoint();
            // The node under the mouse is selected for either button.
            if (QTreeWidgetItem* node = tree_->itemAt(position))
                SelectNode(tree_, node);
            Terminal_TreeViewMouseDown(mouse->button(), position);
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            Terminal_TreeViewDblClick(tree_);
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- filling

void CDeviceDataTree::AddFieldNodes(QTreeWidgetItem* root, const OwningVector<CMessfeld>& fields)
{
    // One child per field, in the order of the list, so a field node's index under the root equals
    // the field's index in the list. FillDeviceDataTree relies on this to find the open field's
    // node again; leaving out a field would break it.
    for (CMessfeld* field : fields) {
        CTreeNode* node = AddTreeNode(tree_, root, field->Name, TreeNodeKind::Field, FieldState(field->Consistent));
        for (const CLayer* layer : field->Layers)
            AddTreeNode(tree_, node, layer->QuantityName, TreeNodeKind::Layer);
        ExpandFully(node);
    }
}

std::string CDeviceDataTree::RootCaption() const
{
    const TTerminalForm* dialog = Dialog();
    // A project file opened in the buffer's place is named by its own file,
    // never by the buffer or the device of an earlier import.
    const CQelDatei* file = dialog ? dialog->DeviceFile.get() : nullptr;
    if (file && Optionen && !file->FileName.empty() && file->FileName != Optionen->TerminalBuffer)
        return ExtractFileName(file->FileName);
    if (dialog && !dialog->DeviceText.empty())
        return dialog->DeviceText;
    if (file && Optionen)
        return ExtractFileName(Optionen->TerminalBuffer);
    return TreeText(2000) + " ???";
}

void CDeviceDataTree::RelabelRoot()
{
    if (tree_->topLevelItemCount() > 0)
        SetNodeText(tree_->topLevelItem(0), RootCaption());
}

// Has to run before the tree is cleared, since clearing deletes the nodes the workspace still
// points to. Returns the index of the open field so that the refill can put its node back, or -1
// if there is none in this tree.
int CDeviceDataTree::ForgetNodes(const CQelDatei* file)
{
    if (QTreeWidgetItem* selected = ws_.SelectedFieldNode(); selected && selected->treeWidget() == tree_)
        ws_.SelectFieldNode(nullptr);
    // A device file replaced by an import is gone: addresses are compared only.
    const CQelDatei* selectedFile = ws_.SelectedProjectFile();
    // True only if the selection belonged to the file shown so far and another one, or none, takes
    // its place. With A shown and selected and B arriving, the whole selection is dropped; a
    // project file selected in another tree is left alone.
    const bool replaced = selectedFile && selectedFile == shownFile_ && selectedFile != file;
    // The same file is still there but its list no longer holds the selected field. Then the node
    // and field are dropped while the file stays selected.
    const bool fieldGone = file && selectedFile == file && ws_.SelectedMessfeld()
                           && std::find(file->Fields.begin(), file->Fields.end(), ws_.SelectedMessfeld())
                                  == file->Fields.end();
    if (replaced || fieldGone) {
        ws_.SelectNode(nullptr, {});
        ws_.SelectField(nullptr);
        if (replaced)
            ws_.SelectProjectFile(nullptr);
    }
    int openIndex = -1;
    if (QTreeWidgetItem* open = ws_.CurrentFieldNode(); open && open->treeWidget() == tree_) {
        // Only a node at level 1 stands for a field by its index; an open layer node gives -1 and
        // is not restored.
        openIndex = NodeLevel(open) == 1 ? NodeIndex(open) : -1;
        ws_.ShowFieldAt(nullptr);
    }
    return openIndex;
}

void CDeviceDataTree::FillDeviceDataTree()
{
    TTerminalForm* dialog = Dialog();
    CQelDatei* file = dialog ? dialog->DeviceFile.get() : nullptr;
    // The order matters: ForgetNodes compares the selection with the file of the previous fill, so
    // shownFile_ changes only after it, and the nodes are deleted only once the workspace has let
    // go of them.
    const int openIndex = ForgetNodes(file);
    shownFile_ = file;
    tree_->clear();
    CTreeNode* root = AddTreeNode(tree_, nullptr, "", TreeNodeKind::DeviceFile);
    SetNodeText(root, RootCaption()); // a file's name, or the device's
    if (file) {
        AddFieldNodes(root, file->Fields);
        SetNodeDeviceFile(root, file);
        // The open field of the device file keeps its node.
        if (openIndex >= 0 && openIndex < root->childCount()
            && file->Fields[static_cast<std::size_t>(openIndex)] == ws_.CurrentMessfeld()) {
            // Reached only if the field at the old index is the very object that is open, so a
            // different field that has moved to that position is not marked as open.
            ws_.ShowFieldAt(root->child(openIndex));
            SetNodeState(root->child(openIndex), TreeNodeState::Open);
        }
    } else if (dialog && dialog->Converter && !dialog->Converter->Results.empty()) {
        // Shown in place of the file, the results are opened like its fields:
        // those let go once written take up their working matrices again.
        for (CMessfeld* field : dialog->Converter->Results)
            field->TakeUpWorkingMatrix();
        AddFieldNodes(root, dialog->Converter->Results);
    }
    root->setExpanded(true); // the field nodes keep their expansion
}

// ---- mouse

bool CDeviceDataTree::SelectField()
{
    // The load comes first because the file and node path used below are read from the workspace
    // after it. An empty path means no field is chosen, and an index outside the list, such as 3
    // with three fields, is refused. On failure this method itself selects no field, so callers
    // must test the result.
    if (!host_.LoadSelectedProjectFile(tree_))
        return false;
    CQelDatei* file = ws_.SelectedProjectFile();
    if (!file || ws_.SelectedNodePath().empty())
        return false;
    const int index = ws_.SelectedNodePath().back();
    if (index < 0 || index >= static_cast<int>(file->Fields.size()))
        return false;
    ws_.SelectField(file->Fields[static_cast<size_t>(index)]);
    return true;
}

// Called by the event filter and, with the right button, for the keyboard's menu key. Both expect
// the node to be selected already.
void CDeviceDataTree::Terminal_TreeViewMouseDown(Qt::MouseButton button, QPoint position)
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    if (!node)
        return;
    // On empty space the selected node is still the one from before, so the selection is cleared
    // and no menu opens for it.
    if (!tree_->itemAt(position)) {
        SelectNode(tree_, nullptr);
        return;
    }
    const bool isRoot = NodeLevel(node) == 0;
    if (button == Qt::LeftButton) {
        if (isRoot) {
            // Folding everything first and then opening one level shows the fields with their
            // layers closed, whatever was expanded before.
            CollapseFully(node);
            ExpandOneLevel(node);
        } else {
            SelectField();
        }
    } else if (button == Qt::RightButton) {
        if (isRoot) {
            TTerminalForm* dialog = Dialog();
            // The entry follows the dialog's own button. The test is isHidden because isVisible
            // would also be false whenever the dialog itself is closed.
            if (TML_COM_Clear)
                TML_COM_Clear->setEnabled(dialog && dialog->Button_clear->isEnabled() &&
                                          !dialog->Button_clear->isHidden());
            // As in the main menu: no import replaces the buffer file while
            // it is open as the project.
            const bool bufferOpen = BufferOpenAsProject();
            if (TML_COM_Load)
                TML_COM_Load->setEnabled(!bufferOpen);
            if (TML_File_Load)
                TML_File_Load->setEnabled(!bufferOpen);
            if (TML_Clipboard_Load) {
                const QClipboard* clipboard = QGuiApplication::clipboard();
                TML_Clipboard_Load->setEnabled(!bufferOpen && clipboard && !clipboard->text().isEmpty());
            }
            Popup(terminalMenu_, position);
        } else if (Mode() == 0 && SelectField()) {
            // SelectField has just succeeded, which is what allows the selected field to be used
            // below without a null test. Level 2 is a layer, which cannot be deleted or renamed
            // apart from its field.
            const bool layer = NodeLevel(node) == 2;
            if (fieldMenu_.Open)
                fieldMenu_.Open->setEnabled(ws_.SelectedMessfeld()->Consistent);
            if (fieldMenu_.Delete)
                fieldMenu_.Delete->setEnabled(!layer);
            if (fieldMenu_.Rename)
                fieldMenu_.Rename->setEnabled(!layer);
            Popup(fieldMenu_.Menu, position);
        }
    }
}

// A null sender, as the read button passes it, or the root node leads to the import dialog;
// another node opens or formats its field.
void CDeviceDataTree::Terminal_TreeViewDblClick(QObject* sender)
{
    QTreeWidgetItem* node = SelectedNode(tree_);
    if (!sender || (node && NodeLevel(node) == 0)) {
        SelectNode(tree_, nullptr);
        // The selection is already cleared at this point, so a refused import leaves the tree as
        // it was but with nothing selected.
        if (!MayImport())
            return;
        if (TTerminalForm* dialog = Dialog())
            dialog->ShowModal();
        // Refilled however the dialog ended, because the device file may have been replaced while
        // it was open.
        FillDeviceDataTree();
        return;
    }
    // The field is not looked up again here: it is the one that the mouse press or the key
    // selection before this call put into the workspace.
    if (!node || !ws_.SelectedMessfeld())
        return;
    if (ws_.SelectedMessfeld()->Consistent)
        host_.OpenSelectedField();
    else
        host_.FormatSelectedField();
}

void CDeviceDataTree::Button_ReadDeviceClick()
{
    Terminal_TreeViewDblClick(nullptr);
}

bool CDeviceDataTree::BufferOpenAsProject() const
{
    const CQelDatei* buffer = host_.ImportedDeviceFile();
    // Compares addresses, not file names. The null test keeps "no buffer and no project" from
    // counting as open.
    return buffer && ws_.CurrentProjectFile() == buffer;
}

bool CDeviceDataTree::MayImport() const
{
    // An import writes the buffer file anew and frees the one read before:
    // while that one is open as the project, a field of it may be on screen.
    if (!BufferOpenAsProject())
        return true;
    Beep();
    return false;
}

// ---- popup menu

void CDeviceDataTree::TML_COM_LoadClick()
{
    if (!MayImport())
        return;
    if (TTerminalForm* dialog = Dialog()) {
        // The load runs inside the modal dialog, so the main window waits.
        dialog->LoadOnShow = dialog->Button_load->isEnabled();
        // LoadOnShow has to be set before this call, which returns only when the dialog is closed;
        // the refill below therefore sees the result of the load.
        dialog->ShowModal();
    }
    FillDeviceDataTree();
}

void CDeviceDataTree::TML_COM_ClearClick()
{
    if (TTerminalForm* dialog = Dialog()) {
        // Unlike the load, the dialog is not run modally here: it is shown, its clear command is
        // called directly, and the tree is refilled at once.
        ShowActive(dialog);
        if (!dialog->Button_clear->isHidden())
            dialog->Button_clearClick();
    }
    FillDeviceDataTree();
}

void CDeviceDataTree::TML_File_LoadClick()
{
    // No refill follows here, unlike after the device load: the import as a whole is left to the
    // host.
    if (MayImport())
        host_.ImportFromFile();
}

void CDeviceDataTree::TML_Clipboard_LoadClick()
{
    if (MayImport())
        host_.ImportFromClipboard();
}

// ---- the terminal buffer file

bool CDeviceDataTree::UsableBufferPath(const std::string& path)
{
    // The folder is tested, not the file, so a buffer file that does not exist yet can be chosen.
    if (!IsDirectoryWritable(ExtractFilePath(path)))
        return false;
    if (!Optionen)
        return true;
    const std::string canonical = Normalised(path);
    for (const std::string& linked : Optionen->ProjectFileList.Lines()) {
        if (linked.empty())
            continue;
        std::string other = Normalised(linked);
        // Without its last slash a linked folder compares equal to the same path written without
        // one, and the prefix built below ends in exactly one slash.
        while (other.size() > 1 && other.back() == '/')
            other.pop_back();
        if (other == canonical)
            return false;
        // A file in a linked folder (or below it) is a project file of its own.
        const std::string folder = other + "/";
        // The slash at the end of the prefix keeps neighbours apart: linked "/data/proj" excludes
        // "/data/proj/b.qel" but not "/data/proj2/b.qel".
        if (DirectoryExists(linked) && canonical.compare(0, folder.size(), folder) == 0)
            return false;
    }
    return true;
}

void CDeviceDataTree::SubMenu_TerminalBufferfileClick()
{
    if (!Optionen || !ControlBox)
        return;
    TControlBox* box = ControlBox;
    // A working copy: the settings stay untouched until the user confirms, so leaving the box in
    // another way changes nothing.
    std::string chosen = Optionen->TerminalBuffer;
    box->SetTitle(TreeText(2023));
    // The middle button, which confirms, starts disabled and becomes usable only after a visit to
    // the file dialog.
    box->SetThreeButtons(TreeText(2026), TreeText(2027), TreeText(2028), true, false, true);
    box->AskInput(TreeText(2025), chosen, -1);
    bool accept = false;
    for (;;) {
        const int result = box->WaitForResult();
        if (result == 1) {
            FileDialogRequest request;
            request.Filter = "*.qel|*.qel";
            request.InitialDir = ExtractFilePath(chosen);
            request.FileName = chosen;
            FileChoice choice;
            if (OpenFileDialog(request, choice)) {
                // The buffer file is rewritten whole by every import: only a
                // writable place that is no linked project is taken.
                accept = UsableBufferPath(choice.FileName);
                // A refused path is not taken over: the earlier one stays on display, and
                // confirming is disabled until the next choice.
                if (accept)
                    chosen = choice.FileName;
            } else {
                // Cancelling the file dialog keeps the path shown, which is either the stored one
                // or one that has passed the check, so it may be confirmed.
                accept = true;
            }
            box->SetThreeButtons(TreeText(2026), TreeText(2027), TreeText(2028), true, accept, true);
            box->AskInput(TreeText(2025) + "\n\n" + chosen, chosen, -1);
        } else if (result == 2) {
            box->hide();
            QTreeWidgetItem* root = tree_->topLevelItem(0);
            // Must be compared before the setting is overwritten below. Only a root that shows the
            // old buffer's name is renamed; one named after a device or another file keeps its
            // caption.
            if (root && GetNodeText(root) == ExtractFileName(Optionen->TerminalBuffer))
                SetNodeText(root, ExtractFileName(chosen));
            Optionen->TerminalBuffer = chosen;
            Optionen->Save(false);
            return;
        } else {
            box->hide();
            return;
        }
    }
}
