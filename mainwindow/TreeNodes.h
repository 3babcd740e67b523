#pragma once
// The nodes of the main window's file trees (project tree, device-data tree,
// archive tree). Every node carries its kind as a field; the picture the
// tree shows follows the kind. A project-tree node owns its data: the path text
// of a folder or of a project file not loaded yet, or the size of an empty
// layer; a loaded project file is the workspace's, the node only names it. The device-data tree's root refers to the
// import's device file without owning it.
#include <QTreeWidgetItem>

#include <memory>
#include <string>

class CQelDatei;
class QIcon;
class QTreeWidget;

// The node kinds; each also numbers the picture of its nodes.
enum TreeNodeKind : int {
    IMG_MISSING = -1,       // linked path that is neither a project file nor a folder
    IMG_ARCHIVE = 0,        // archive tree: an archive
    IMG_FOLDER = 1,         // linked folder
    IMG_PROJECT = 2,        // project file, not loaded
    IMG_FIELD = 3,          // consistent field
    IMG_OPEN_FIELD = 4,     // the open field
    IMG_FIRST_RECORD = 5,   // archive tree: first record
    IMG_WHOLE_RECORD = 6,   // archive tree: the whole recording (or the only record)
    IMG_LAST_RECORD = 7,    // archive tree: last record
    IMG_LOADED_PROJECT = 8, // project file, loaded
    IMG_LAYER = 9,
    IMG_DEVICE_FILE = 10,   // device-data tree root
    IMG_ROOT = 11,
    IMG_BAD_FIELD = 12,     // inconsistent field
    IMG_SHOWN_LAYER = 13,   // the shown layer of the open field
    IMG_EMPTY_LAYER = 15,
};

// Column and row count of an empty layer's value matrix.
struct EmptyLayerSize {
    int Columns = 0;
    int Rows = 0;
};

// A tree node with data of its own.
class CTreeNode : public QTreeWidgetItem {
public:
    CTreeNode(int kind, const std::string& caption);
    ~CTreeNode() override;

    // What the node stands for (TreeNodeKind); set through SetNodeKind so
    // that the picture follows.
    int Kind = IMG_MISSING;

    // Folder or project file not loaded: its full path.
    bool HasPath = false;
    std::string Path;
    // Project file loaded from Path; the workspace owns it.
    CQelDatei* Project = nullptr;
    // Empty layer.
    std::unique_ptr<EmptyLayerSize> EmptySize;
};

// The kind of a node; nodes that carry none count as missing links.
int NodeKind(const QTreeWidgetItem* node);
// Sets the kind of a node and its picture.
void SetNodeKind(QTreeWidgetItem* node, int kind);

// The project file of a loaded node: its own, or the device file a
// device-data root refers to. Null when none.
CQelDatei* NodeProject(const QTreeWidgetItem* node);
// Lets a node refer to a project file it does not own (the device file).
void SetNodeDeviceFile(QTreeWidgetItem* node, CQelDatei* file);
// The path text of a folder or unloaded project node; null when none.
const std::string* NodePath(const QTreeWidgetItem* node);
EmptyLayerSize* NodeEmptySize(const QTreeWidgetItem* node);

// Adds a node with its caption and kind below parent, or as a top node of
// tree when parent is null.
CTreeNode* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& caption, int kind);

// Index among the siblings (top nodes count as siblings of each other).
int NodeIndex(const QTreeWidgetItem* node);
// Level in the tree: 0 for top nodes.
int NodeLevel(const QTreeWidgetItem* node);

// The tree's selected node, null when none.
QTreeWidgetItem* SelectedNode(const QTreeWidget* tree);
// Selects node (null clears the selection).
void SelectNode(QTreeWidget* tree, QTreeWidgetItem* node);

// Collapses the node with all its descendants.
void CollapseFully(QTreeWidgetItem* node);
// Collapses the node fully, then expands it one level.
void ExpandOneLevel(QTreeWidgetItem* node);
// Expands the node with all its descendants.
void ExpandFully(QTreeWidgetItem* node);

// True when inner is node or lies below it.
bool IsInSubtree(const QTreeWidgetItem* node, const QTreeWidgetItem* inner);

// The picture of a node kind (an empty icon for -1 and unknown kinds).
QIcon TreeImageIcon(int kind);

// Gives a tree the look and behaviour the file trees share: one column
// without header, single selection, a context menu that selects the node.
void PrepareFileTree(QTreeWidget* tree);
