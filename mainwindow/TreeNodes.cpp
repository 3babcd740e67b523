/*
 * Builds and changes the nodes of the file trees and answers questions about them. A node's kind
 * and state are stored together, and SetNodeKind turns the pair into an image number and then into
 * an icon, so changes that go through it keep the picture in step. The query functions accept
 * plain Qt items and null and then return neutral answers. Icons come from a shared cache that is
 * filled on first use.
 */
#include "mainwindow/TreeNodes.h"

#include "data/QelDatei.h"
#include "platform/TreePicture.h"
#include "platform/WidgetText.h"

#include <QIcon>
#include <QTreeWidget>

namespace {

// Item data slot for the device file's address, kept apart from the Project field of CTreeNode.
constexpr int kDeviceFileRole = Qt::UserRole + 1;

// A small square in the colour of the kind, framed; the standard folder and
// file pictures where the kind is one.
QIcon MakeIcon(int image)
{
    // Kinds with a standard picture return here; the others go on to the colour table.
    switch (image) {
    case IMG_FOLDER: return StandardTreePicture(StandardPicture::Folder);
    case IMG_ROOT: return StandardTreePicture(StandardPicture::Drive);
    case IMG_PROJECT: return StandardTreePicture(StandardPicture::File);
    case IMG_DEVICE_FILE: return StandardTreePicture(StandardPicture::Computer);
    default: break;
    }
    QColor colour;
    switch (image) {
    case IMG_ARCHIVE: colour = QColor(120, 90, 40); break;
    case IMG_FIELD: colour = QColor(40, 150, 60); break;
    case IMG_OPEN_FIELD: colour = QColor(30, 90, 220); break;
    case IMG_FIRST_RECORD: colour = QColor(200, 200, 60); break;
    case IMG_WHOLE_RECORD: colour = QColor(220, 150, 40); break;
    case IMG_LAST_RECORD: colour = QColor(200, 90, 40); break;
    case IMG_LOADED_PROJECT: colour = QColor(90, 130, 200); break;
    case IMG_LAYER: colour = QColor(130, 190, 130); break;
    case IMG_BAD_FIELD: colour = QColor(210, 40, 40); break;
    case IMG_SHOWN_LAYER: colour = QColor(60, 140, 240); break;
    case IMG_EMPTY_LAYER: colour = QColor(220, 220, 220); break;
    // Numbers without a picture, such as 14, give an empty icon.
    default: return QIcon();
    }
    return SquarePicture(colour);
}

} // namespace

// The fields already hold their defaults when the body runs, and the new node has no icon yet, so
// SetNodeKind cannot take its early return.
CTreeNode::CTreeNode(TreeNodeKind kind, const std::string& caption, TreeNodeState state)
{
    // Qt's items are not editable by default.
    setFlags(flags() | Qt::ItemIsEditable);
    SetNodeText(this, caption);
    SetNodeKind(this, kind, state);
}

CTreeNode::~CTreeNode() = default;

// Child i of the field node is taken to be layer i of the field, so the two must be in the same
// order.
void ShowFieldNodeClosed(QTreeWidgetItem* fieldNode, const CMessfeld* field)
{
    if (!fieldNode)
        return;
    // Plain replaces whatever state the field node had, Inconsistent included.
    SetNodeState(fieldNode, TreeNodeState::Plain);
    for (int i = 0; i < fieldNode->childCount(); ++i) {
        QTreeWidgetItem* child = fieldNode->child(i);
        auto* layerNode = dynamic_cast<CTreeNode*>(child);
        if (!field) {
            // Without the field, the stored matrix size is the only sign that a layer is empty.
            SetNodeState(child, NodeEmptySize(child) ? TreeNodeState::Empty : TreeNodeState::Plain);
            continue;
        }
        // A child beyond the last layer gets null here and ends up Plain: with two layers and
        // three children, that is the third child.
        const CLayer* layer =
            i < static_cast<int>(field->Layers.size()) ? field->Layers[static_cast<std::size_t>(i)] : nullptr;
        if (layer && layer->NoValue) {
            SetNodeState(child, TreeNodeState::Empty);
            if (layerNode)
                layerNode->EmptySize = std::make_unique<EmptyLayerSize>(EmptyLayerSize{
                    // The outer vector counts the columns and the first column gives the rows, so
                    // 5 columns of 8 values are stored as 5 and 8. With no columns there is no
                    // first one to ask, and both become 0.
                    static_cast<int>(layer->Values.size()),
                    layer->Values.empty() ? 0 : static_cast<int>(layer->Values[0].size())});
        } else {
            // A layer with values must lose its old size too, or a later call without the field
            // would mark it empty again.
            SetNodeState(child, TreeNodeState::Plain);
            if (layerNode)
                layerNode->EmptySize.reset();
        }
    }
}

// A state that has no picture for its kind is ignored: a Field in state Empty gets IMG_FIELD.
int TreeImageOf(TreeNodeKind kind, TreeNodeState state)
{
    switch (kind) {
    case TreeNodeKind::MissingLink: return IMG_MISSING;
    case TreeNodeKind::Root: return IMG_ROOT;
    case TreeNodeKind::Folder: return IMG_FOLDER;
    case TreeNodeKind::ProjectFile: return state == TreeNodeState::Loaded ? IMG_LOADED_PROJECT : IMG_PROJECT;
    case TreeNodeKind::Field:
        return state == TreeNodeState::Open           ? IMG_OPEN_FIELD
               : state == TreeNodeState::Inconsistent ? IMG_BAD_FIELD
                                                      : IMG_FIELD;
    case TreeNodeKind::Layer:
        return state == TreeNodeState::Open    ? IMG_SHOWN_LAYER
               : state == TreeNodeState::Empty ? IMG_EMPTY_LAYER
                                               : IMG_LAYER;
    case TreeNodeKind::DeviceFile: return IMG_DEVICE_FILE;
    case TreeNodeKind::Archive: return IMG_ARCHIVE;
    case TreeNodeKind::FirstRecord: return IMG_FIRST_RECORD;
    case TreeNodeKind::WholeRecord: return IMG_WHOLE_RECORD;
    case TreeNodeKind::LastRecord: return IMG_LAST_RECORD;
    }
    // Reached only by a value outside the enumeration.
    return IMG_MISSING;
}

// The cast yields null both for a null node and for a plain Qt item, so both count as MissingLink.
TreeNodeKind NodeKind(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? own->Kind : TreeNodeKind::MissingLink;
}

TreeNodeState NodeState(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? own->State : TreeNodeState::Plain;
}

bool IsProjectNode(const QTreeWidgetItem* node)
{
    const TreeNodeKind kind = NodeKind(node);
    return kind == TreeNodeKind::ProjectFile || kind == TreeNodeKind::DeviceFile;
}

int NodeImage(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? TreeImageOf(own->Kind, own->State) : IMG_MISSING;
}

// Does nothing for null or for items that are not a CTreeNode. A missing link has an empty icon,
// so it never meets the early return and its icon is set each time.
void SetNodeKind(QTreeWidgetItem* node, TreeNodeKind kind, TreeNodeState state)
{
    auto* own = dynamic_cast<CTreeNode*>(node);
    if (!own)
        return;
    // A node that shows its kind already is left alone: every change makes
    // the tree lay out and measure its rows anew.
    if (own->Kind == kind && own->State == state && !own->icon(0).isNull())
        return;
    own->Kind = kind;
    own->State = state;
    own->setIcon(0, TreeImageIcon(TreeImageOf(kind, state)));
}

void SetNodeState(QTreeWidgetItem* node, TreeNodeState state)
{
    SetNodeKind(node, NodeKind(node), state);
}

// A node's own project comes before the device file stored as item data. The caller does not own
// the result either way.
CQelDatei* NodeProject(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    if (const auto* own = dynamic_cast<const CTreeNode*>(node); own && own->Project)
        return own->Project;
    const QVariant file = node->data(0, kDeviceFileRole);
    return file.isValid() ? reinterpret_cast<CQelDatei*>(file.value<quintptr>()) : nullptr;
}

// Stores the address as an integer, so the entry must be cleared with null before the file is
// freed. The invalid value written for null is what NodeProject reads as no file.
void SetNodeDeviceFile(QTreeWidgetItem* node, CQelDatei* file)
{
    if (!node)
        return;
    if (file)
        node->setData(0, kDeviceFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file)));
    else
        node->setData(0, kDeviceFileRole, QVariant());
}

// HasPath decides, not the text: a node with the flag set and an empty path still returns a
// pointer. It points into the node and is valid only while the node lives.
const std::string* NodePath(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own && own->HasPath ? &own->Path : nullptr;
}

// The node keeps ownership. ShowFieldNodeClosed can replace or drop the size, so the pointer
// should not be kept across that call.
EmptyLayerSize* NodeEmptySize(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? own->EmptySize.get() : nullptr;
}

// A negative index appends: below a parent with 3 children, -1 becomes 3. Qt ignores an index
// beyond the count, which would leave the node outside the tree. The tree is used only when parent
// is null.
CTreeNode* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& caption, TreeNodeKind kind,
                       TreeNodeState state, int at)
{
    auto* node = new CTreeNode(kind, caption, state);
    if (parent)
        parent->insertChild(at < 0 ? parent->childCount() : at, node);
    else
        tree->insertTopLevelItem(at < 0 ? tree->topLevelItemCount() : at, node);
    return node;
}

// A node in no tree is simply wrapped, and null gives an empty pointer. The caller must keep the
// result, as dropping it deletes the node.
std::unique_ptr<QTreeWidgetItem> TakeNode(QTreeWidgetItem* node)
{
    if (node && node->parent())
        node->parent()->removeChild(node);
    else if (node && node->treeWidget())
        node->treeWidget()->takeTopLevelItem(node->treeWidget()->indexOfTopLevelItem(node));
    return std::unique_ptr<QTreeWidgetItem>(node);
}

// Returns -1 for null and 0 for a node that is in no tree. Qt's index functions take non-const
// items, hence the casts; nothing is changed.
int NodeIndex(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    if (node->parent())
        return node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node));
    return node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)) : 0;
}

// Counts the parents, so a node two steps below a top node gives 2. Null gives 0, the same as a
// top node.
int NodeLevel(const QTreeWidgetItem* node)
{
    int level = 0;
    for (const QTreeWidgetItem* p = node ? node->parent() : nullptr; p; p = p->parent())
        ++level;
    return level;
}

QTreeWidgetItem* SelectedNode(const QTreeWidget* tree)
{
    if (!tree)
        return nullptr;
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

// Qt keeps the current item and the selection separately, so both are set and both are cleared.
void SelectNode(QTreeWidget* tree, QTreeWidgetItem* node)
{
    if (!tree)
        return;
    if (node) {
        tree->setCurrentItem(node);
        node->setSelected(true);
    } else {
        tree->clearSelection();
        tree->setCurrentItem(nullptr);
    }
}

// Goes through the children first, because Qt remembers each node's expansion even while its
// parent is closed.
void CollapseFully(QTreeWidgetItem* node)
{
    if (!node)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        CollapseFully(node->child(i));
    node->setExpanded(false);
}

void ExpandOneLevel(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // Without this, descendants left open earlier would show again and more than one level would
    // appear.
    CollapseFully(node);
    node->setExpanded(true);
}

void ExpandFully(QTreeWidgetItem* node)
{
    if (!node)
        return;
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandFully(node->child(i));
}

// Climbs from inner to the top, so the cost depends on the depth and not on the size of the
// subtree. A null inner gives false.
bool IsInSubtree(const QTreeWidgetItem* node, const QTreeWidgetItem* inner)
{
    for (const QTreeWidgetItem* p = inner; p; p = p->parent())
        if (p == node)
            return true;
    return false;
}

// Makes each picture once and then hands out copies, which share their data in Qt.
QIcon TreeImageIcon(int image)
{
    static QIcon icons[16];
    // A separate flag is needed because an empty icon can be a finished result, as for 14.
    static bool made[16] = {};
    // The limits match the 16 slots and also catch IMG_MISSING, which is -1.
    if (image < 0 || image > 15)
        return QIcon();
    if (!made[image]) {
        icons[image] = MakeIcon(image);
        made[image] = true;
    }
    return icons[image];
}

void PrepareFileTree(QTreeWidget* tree)
{
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    // SelectedNode returns the first selected item, which is the only one in this mode.
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setRootIsDecorated(false);
    // Leaves the double click free for the trees' own actions, without also opening or closing the
    // node.
    tree->setExpandsOnDoubleClick(false);
}
