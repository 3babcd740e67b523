#pragma once
// The project tree of the main window: the project files and project
// folders the user has linked (the settings' project list), the measurement
// fields of each project file and, once a file is loaded, their layers. Its
// commands create, rename, format, join and remove projects, fields and
// layers; fields, layers and project files are copied and moved by dragging
// them within the tree, and fields and layers of the imported device data by
// dragging them from the device-data tree.
//
// The tree is a view of the workspace: loading a project file hands it to
// the workspace, which owns it; the open field and the selection the
// commands act on are the workspace's. The main window owns the controls and
// gives the part what it needs of the window through CTreeHost.
//
// Files: ProjectTree.cpp (filling, loading, linking, opening),
// ProjectTreeCommands.cpp (the commands of the popup menus and renaming),
// ProjectTreeDragDrop.cpp (drag and drop).
#include "mainwindow/TreeHost.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CMessfeld;
class CQelArchiv;
class CQelDatei;
class CTreeNode;
class CWorkspace;
class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFormatMessfeldForm;
class TStringList;
struct FileStamp;

class CProjectTreePart : public QObject {
public:
    // A node a command holds across a step that may delete nodes (taking in
    // what another program wrote, a save, a refill): the part lets go of it
    // before the node is freed, so that it then reads as null.
    class WatchedNode {
    public:
        WatchedNode(CProjectTreePart& part, QTreeWidgetItem* node);
        ~WatchedNode();
        WatchedNode(const WatchedNode&) = delete;
        WatchedNode& operator=(const WatchedNode&) = delete;
        QTreeWidgetItem* Node() const { return node_; }
        void Watch(QTreeWidgetItem* node) { node_ = node; }

    private:
        friend class CProjectTreePart;
        CProjectTreePart& part_;
        QTreeWidgetItem* node_;
    };

    // The control sheet of the main window that is active; opening a field
    // acts by it.
    using ControlSheet = CTreeHost::ControlSheet;
    using enum CTreeHost::ControlSheet;

    CProjectTreePart(QTreeWidget* tree, QPushButton* linkFile, QPushButton* linkFolder, QPushButton* unlinkOrNew,
                     QPushButton* closeAllNodes, CWorkspace& workspace, const TStringList& fieldKinds, CTreeHost& host);
    ~CProjectTreePart() override;
    CProjectTreePart(const CProjectTreePart&) = delete;
    CProjectTreePart& operator=(const CProjectTreePart&) = delete;

    // The device-data tree: a source of drags, renamed in place like this one.
    void AttachDeviceDataTree(QTreeWidget* deviceTree);

    // The layer nodes below fieldNode follow field's layers: the nodes of
    // layers it still holds in their order stay, the rest are made anew.
    void FollowLayers(QTreeWidgetItem* fieldNode, CMessfeld* field);

    // --- filling and selection (ProjectTree.cpp)
    // Full rebuild for a null node, or when the selected node is neither a
    // folder nor an unloaded project file; otherwise re-lists that node,
    // whose old children the caller has removed.
    void FillProjectTree(QTreeWidgetItem* node);
    // Adds nodes for new project files and new fields of unloaded files and
    // refreshes captions, without removing or reordering anything. Null node:
    // the root; null paths: the linked paths. True when a path was handled.
    bool UpdateProjectTreeNode(QTreeWidgetItem* node = nullptr, const TStringList* paths = nullptr);
    // Prepares the selection of tree (this tree or the device-data tree) for
    // a command: SelectedNodePath, SelectedFieldNode, SelectedProjectFile,
    // loading the project file when needed.
    bool LoadSelectedProjectFile(QTreeWidget* tree);
    // The project file at path was loaded elsewhere (the device-data view):
    // nodes of this tree that hold it go back to unloaded ones, so that a
    // file is loaded once wherever it is shown.
    void ReleaseCopiesOf(const std::string& path);

    // --- buttons and mouse (ProjectTree.cpp)
    void Button_LinkFolderClick();
    void Button_LinkFileClick();
    void Button_CloseAllNodesClick();
    void Button_UnlinkOrNewFileOrFolderClick();
    void QELFiles_TreeViewMouseDown(Qt::MouseButton button, QPoint position);
    void QELFiles_TreeViewDblClick();
    // Opens the selected field or layer (the path prepared by LoadSelectedProjectFile).
    void MMFD_OeffnenClick(QObject* sender = nullptr);

    // --- commands (ProjectTreeCommands.cpp)
    void MMFD_FormatierenClick(QObject* sender = nullptr);
    void MMFD_EigenschaftenClick();
    void MMFD_LoeschenClick();
    void MMFD_UmbenennenClick();
    void PRJ_RenameClick();
    void PRJ_NewClick();
    void PRJ_aus_TerminalClick();
    void PRJ_ClearClick();
    // tree: the tree whose selected project file gets the field (the
    // device-data tree's root is its device file); none: the project tree.
    void PRJ_emptyMFClick(QTreeWidget* tree = nullptr);
    void PRJ_JoinMFClick();
    // In-place renaming of a node of either tree: whether it may start, and
    // the end of it (S the edited caption, which the handler may change and
    // which then becomes the caption).
    bool TreeViewNodeNameEditing(QTreeWidget* tree, QTreeWidgetItem* node);
    void TreeViewNodeNameEdited(QTreeWidget* tree, QTreeWidgetItem* node, std::string& S);
    // Save callback of the format dialog.
    bool OnMessfeldFormatSaved(int flags);

    // --- drag and drop (ProjectTreeDragDrop.cpp)
    // Whether the selected node of source may be dropped on target (a node
    // of this tree, or null for no node under the mouse).
    bool DragOverNode(QTreeWidget* source, QTreeWidgetItem* target);
    // The pointer of a drag has rested on target: a closed folder under a
    // dragged field opens, so that its project files can take the field.
    void DragRestedOn(QTreeWidget* source, QTreeWidgetItem* target);
    void DropOnNode(QTreeWidget* source, QTreeWidgetItem* target);
    bool QELFiles_TreeViewsDragOver(QTreeWidget* source, QPoint position);
    void QELFiles_TreeViewsDragDrop(QTreeWidget* source, QPoint position);

    // --- rules, for the tree and its tests
    // Level-1 caption of a linked path.
    static std::string LinkCaption(const std::string& path);
    // Caption of a linked folder from its level-1 caption.
    static std::string FolderCaption(const std::string& linkCaption, bool holdsProjectFiles);
    // Field names of a project file without loading it (its first lines).
    // Level-1 files show old-format files as "MF(version250)" fields; files
    // in a folder take the index line whatever the first line says. False
    // (caption in parentheses, no fields) when the file cannot show fields.
    static bool PeekFieldNames(const std::string& path, bool inFolder, std::vector<std::string>& names);
    // Whether a path is a project file: an existing file ending in ".qel" in any case.
    static bool IsProjectFile(const std::string& path);
    // The first free name of a new project in folder: text 1714 with ".qel",
    // then with 1 .. 1000; empty when every one is taken (by a file, a
    // folder or a link).
    static std::string NewProjectPath(const std::string& folder);
    // The dimension check of a new empty field: true when input ("a * b [* c]")
    // is valid for the kind.
    static bool CheckFieldDimensions(int kind, const std::string& input, int& a, int& b, int& c);

    // The menus of the tree.
    QMenu* MessfeldMenue;
    QAction* MMFD_Oeffnen;
    QAction* MMFD_Formatieren;
    QAction* MMFD_Eigenschaften;
    QAction* MMFD_Umbenennen;
    QAction* MMFD_Loeschen;
    QMenu* ProjectMenue;
    QAction* PRJ_New;
    QAction* PRJ_aus_Terminal;
    QAction* PRJ_Rename;
    QAction* PRJ_Clear;
    QAction* PRJ_emptyMF;
    QAction* PRJ_joinMFs;

    // Seams: the prompt box's wait for an answer and the modal run of the
    // format dialog. Tests answer through them.
    std::function<int()> WaitForPrompt;
    std::function<void(TFormatMessfeldForm& form)> RunFormatDialog;

    QTreeWidget* Tree() const { return tree_; }
    // The root's caption: the number of links and text 1708, in the
    // current language.
    void SetRootCaption();
    // Saves project over its own file; true when the file now holds it. A
    // failed save is reported; for a file that is never written over (the
    // old format, or not read whole) the user is told why and may save the
    // data in the current format under a new name, which is then linked.
    bool SaveProject(CQelDatei* project);
    // Adds field to project and writes the project; returns the field, now
    // the project's. On any refusal (null) the project and its file stay as
    // they were, the field is freed, and a refused write has been reported
    // to the user.
    CMessfeld* AddFieldToProject(CQelDatei* project, std::unique_ptr<CMessfeld> field);
    // Tells the user that a field or layer could not be deleted, and why.
    void ShowDeleteRefused(CQelDatei& project);
    // Tells why a save over a file another program changed wrote nothing
    // (lead first) and lets the project show what the file holds; false,
    // telling nothing, for a save refused for another reason.
    bool TellDiskRefusal(CQelDatei& project, const std::string& lead);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether the format dialog now showing wrote its field at least once.
    bool formatSaved_ = false;
    // After LoadSelectedProjectFile: opens the chosen field, as a double
    // click does.
    void OpenChosenField();
    int Mode() const;
    void Vuz(const std::string& line) const;
    void ProcessMessages() const;
    void SetUnlinkButton(int textId);
    // Gives the new-project/remove button the caption of what it does for
    // the selected node: "new project" for none or the root, else "remove".
    void FollowSelection();
    // Writes an empty project under the first free name in folder and adds
    // its loaded node below parent (linked when link). A write that fails is
    // reported with the file and the system's reason; null then.
    CTreeNode* NewProjectIn(const std::string& folder, QTreeWidgetItem* parent, bool link);
    QTreeWidgetItem* Root() const;
    // The nodes that can stand for project files: those on level 1 and those
    // in a linked folder on level 2.
    std::vector<QTreeWidgetItem*> ProjectFileNodes() const;
    // Adds the node of a linked path below the root (or fills node).
    void AddLinkedPath(const std::string& path, QTreeWidgetItem* into);
    void AddProjectFileNode(QTreeWidgetItem* parent, const std::string& path, const std::string& caption,
                            bool inFolder, QTreeWidgetItem* into = nullptr);
    void AddFieldNodes(QTreeWidgetItem* node, const std::vector<std::string>& names, std::size_t from);
    // Field node below project node for field, with layer nodes for
    // fields of version 320 and later.
    QTreeWidgetItem* AddFieldNode(QTreeWidgetItem* projectNode, CMessfeld* field);
    // Before nodes are deleted: lets the workspace release the project files
    // the subtree holds (which closes the open field when it lies in one) and
    // forgets references into the subtree, the watched nodes' among them.
    // Every node of the trees is freed after it, by DeleteNode.
    void BeforeRelease(QTreeWidgetItem* node);
    void DeleteNode(QTreeWidgetItem* node);
    // Turns a loaded project-file node back into an unloaded one: its
    // project goes, its children are listed again from the file's header.
    void ForgetLoadedProject(QTreeWidgetItem* node);
    // Other nodes of this tree that hold the file at path loaded go back to
    // unloaded nodes: a file is held by one node at a time, so that an older
    // copy never writes over changes made through another node.
    void UnloadOtherNodesOf(const std::string& path, const QTreeWidgetItem* keep);
    // Before the device-data view's project file is used: copies of the same
    // file in this tree are let go (the view's copy takes in what they wrote
    // as any loaded project takes in a change of its file).
    bool TakeBackDeviceCopy();
    // Whether node stands for the project file at path (loaded or not).
    static bool NodeNamesFile(const QTreeWidgetItem* node, const std::string& path);
    // The field node's project node (a project-file node of either tree).
    static QTreeWidgetItem* ProjectNodeOf(QTreeWidgetItem* node);
    void ResetOpenFieldNode();
    void ApplyLayerImages(QTreeWidgetItem* fieldNode, CMessfeld* field);
    // Puts a loaded project back to what its file holds, keeping the object.
    void ReloadFromFile(CQelDatei* project);
    // --- files another program changes (ProjectTreeSync.cpp)
    // A loaded project whose file changed takes in what the file holds now
    // (FollowFileChanges then). A node the caller holds meanwhile is held
    // as a WatchedNode: it reads as null when its field left.
    void TakeInFileChanges(CQelDatei* project);
    // After this program saved project: other loaded copies of its file (in
    // either tree) take in what was written.
    void FollowOwnSave(const CQelDatei* project);
    // After project took in what its file holds (by a save or
    // TakeInFileChanges): an open field that left it is closed with a word,
    // a selected one is let go, and the field nodes of both trees that show
    // the project follow its fields. told: the user was told already that
    // the project shows what its file holds, so the open field closes and
    // changes give way without a further word.
    void FollowFileChanges(CQelDatei* project, bool told = false);
    // The fields whose unsaved changes gave way to the file's, but for
    // except, as a word for the user; empty when there are none.
    static std::string DiscardedChangesText(const CQelDatei& project, const std::string& except);
    // The field nodes below projectNode follow project's fields by name: a
    // node keeps standing for the field whose name it shows, nodes of fields
    // that left go, new fields get nodes. listedAs, when given, holds for
    // each field the name an unloaded listing showed it by (the file's
    // index): a node showing that name stands for the field as well, and
    // takes the field's own name.
    void SyncFieldNodes(QTreeWidgetItem* projectNode, CQelDatei* project,
                        const std::vector<std::string>* listedAs = nullptr);
    // Nodes of this tree that list the file at path without holding it
    // loaded list its fields again, after this program wrote it.
    void RelistUnloadedNodesOf(const std::string& path);
    // Why a save over a file another program changed wrote nothing; empty
    // for any other reason.
    static std::string DiskRefusalText(const CQelDatei& project);
    // The field the user chose is no longer in the file.
    void TellFieldGone(const std::string& name, const std::string& file) const;
    // Adds a node for a new project file below the root and links it.
    void LinkNewProjectFile(const std::string& path);
    bool RenameProjectFile(QTreeWidget* tree, QTreeWidgetItem* node, std::string& S);
    void RenameField(QTreeWidgetItem* node, std::string& S);
    void RenameLayer(QTreeWidgetItem* node, std::string& S);
    void DropLayer(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t);
    void DropProjectFile(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t);
    // Tells the user that a file could not be written, with the system's
    // reason.
    void TellNotWritten(const std::string& path, const std::string& reason) const;
    // Deletes the project file the user agreed to delete when asked (asked:
    // the file as it was then). A file another program changed since stays,
    // and so does one the system refuses to remove; the user learns which
    // and why. True when the file is gone.
    bool DeleteAskedProjectFile(const std::string& path, const FileStamp& asked) const;
    // A level-1 node whose file could not be deleted: its link comes back
    // at its place and the tree shows it again.
    void KeepLink(int index, const std::string& path);
    // Every name for a new project in folder is taken.
    void TellNoProjectName(const std::string& folder) const;
    void DropField(QTreeWidget* source, QTreeWidgetItem* s, QTreeWidgetItem* t);
    int AskPrompt();
    // The tree whose node the field commands act on: the selected field
    // node's, else this one.
    QTreeWidget* ChoiceTree() const;
    // With no field chosen while one is shown, the field shown is chosen.
    void ChooseShownFieldWhenNoneChosen();
    // A command of the field menu, run once the chosen node's field is
    // looked up again in what its file holds now.
    void RunOnChosenField(const std::function<void()>& command);
    // Where the file of the chosen node changed since the choice was
    // prepared, prepares it again; false when the chosen field is gone
    // (the user has been told) or the choice no longer holds.
    bool RecheckChoice(QTreeWidget* tree);
    void BuildMenus();
    // Lets the nodes of tree be renamed in place through the two handlers.
    void InstallNameEditor(QTreeWidget* tree);

    QTreeWidget* tree_;
    QTreeWidget* deviceTree_ = nullptr;
    QPushButton* linkFile_;
    QPushButton* linkFolder_;
    QPushButton* unlinkOrNew_;
    QPushButton* closeAllNodes_;
    CWorkspace& ws_;
    // Field kinds offered for a new empty field; object: the kind.
    const TStringList& fieldKinds_;
    CTreeHost& host_;
    int subscription_ = 0;
    // Drag hover: the folder last hovered with a dragged field and its time.
    QTreeWidgetItem* hoverNode_ = nullptr;
    double hoverStamp_ = 0;
    // The nodes commands hold meanwhile (WatchedNode).
    std::vector<WatchedNode*> watches_;
};
