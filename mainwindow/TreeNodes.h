#pragma once
// The nodes of the main window's file trees (project tree, device-data tree,
// archive tree). Every node carries its kind and its state as fields; the
// picture the tree shows follows from the two. A project-tree node owns its
// data: the path text of a folder or of a project file not loaded yet, or the
// size of an empty layer; a loaded project file is the workspace's, the node
// only names it. The device-data tree's root refers to the import's device
// file without owning it. A node belongs to its parent or its tree until
// TakeNode hands it out.
#include <QTreeWidgetItem>

#include <memory>
#include <string>

class CMessfeld;
class CQelDatei;
class QIcon;
class QTreeWidget;

// What a node stands for.
enum class TreeNodeKind {
    MissingLink, // linked path that is neither a project file nor a folder
    Root,
    Folder,      // linked folder
    ProjectFile,
    Field,
    Layer,
    DeviceFile,  // device-data tree root
    Archive,     // archive tree: an archive
    FirstRecord, // archive tree: first record
    WholeRecord, // archive tree: the whole recording (or the only record)
    LastRecord,  // archive tree: last record
};

// What the screen shows of a node besides its kind.
enum class TreeNodeState {
    Plain,
    Loaded,       // project file: loaded
    Inconsistent, // field: fails its consistency check
    Open,         // field: the open field; layer: the layer the open field shows
    Empty,        // layer: holds no values yet
};

// The pictures of the nodes, numbered as in the trees' image list.
enum TreeImage : int {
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
    CTreeNode(TreeNodeKind kind, const std::string& caption, TreeNodeState state = TreeNodeState::Plain);
    ~CTreeNode() override;

    // What the node stands for and what the screen shows of it; set through
    // SetNodeKind and SetNodeState so that the picture follows.
    TreeNodeKind Kind = TreeNodeKind::MissingLink;
    TreeNodeState State = TreeNodeState::Plain;

    // Folder or project file not loaded: its full path.
    bool HasPath = false;
    std::string Path;
    // Project file loaded from Path; the workspace owns it.
    CQelDatei* Project = nullptr;
    // Empty layer.
    std::unique_ptr<EmptyLayerSize> EmptySize;
};

// The open field's node is shown closed again: the field node and each
// layer node lose their "open" pictures. With the field, each layer node
// shows whether its layer holds values (an empty one keeps its matrix size);
// without it, a layer node keeps what it knew.
void ShowFieldNodeClosed(QTreeWidgetItem* fieldNode, const CMessfeld* field);

// The kind and state of a node; nodes that carry none count as plain
// missing links.
TreeNodeKind NodeKind(const QTreeWidgetItem* node);
TreeNodeState NodeState(const QTreeWidgetItem* node);
// Sets the kind (and state) of a node, or its state; the picture follows.
void SetNodeKind(QTreeWidgetItem* node, TreeNodeKind kind, TreeNodeState state = TreeNodeState::Plain);
void SetNodeState(QTreeWidgetItem* node, TreeNodeState state);
// The picture a node shows (IMG_MISSING for nodes that carry no kind).
int NodeImage(const QTreeWidgetItem* node);
// The picture of a kind in a state.
int TreeImageOf(TreeNodeKind kind, TreeNodeState state);
// A field's node in the state its consistency gives.
inline TreeNodeState FieldState(bool consistent)
{
    return consistent ? TreeNodeState::Plain : TreeNodeState::Inconsistent;
}

// Whether a node stands for a project file: a project file of the project
// tree, loaded or not, or the device-data tree's root.
bool IsProjectNode(const QTreeWidgetItem* node);

// The project file of a loaded node: its own, or the device file a
// device-data root refers to. Null when none.
CQelDatei* NodeProject(const QTreeWidgetItem* node);
// Lets a node refer to a project file it does not own (the device file).
void SetNodeDeviceFile(QTreeWidgetItem* node, CQelDatei* file);
// The path text of a folder or unloaded project node; null when none.
const std::string* NodePath(const QTreeWidgetItem* node);
EmptyLayerSize* NodeEmptySize(const QTreeWidgetItem* node);

// Adds a node with its caption, kind and state below parent, or as a top
// node of tree when parent is null: the last one, or the one at index at.
CTreeNode* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& caption, TreeNodeKind kind,
                       TreeNodeState state = TreeNodeState::Plain, int at = -1);

// Takes node out of its parent or its tree: the caller owns it then, and
// freeing it frees its subtree.
std::unique_ptr<QTreeWidgetItem> TakeNode(QTreeWidgetItem* node);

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

// The picture of a number of the image list (an empty icon for -1 and
// unknown numbers).
QIcon TreeImageIcon(int image);

// Gives a tree the look and behaviour the file trees share: one column
// without header, single selection, a context menu that selects the node.
void PrepareFileTree(QTreeWidget* tree);
