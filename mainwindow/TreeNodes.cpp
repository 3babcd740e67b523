#include "mainwindow/TreeNodes.h"

#include "data/QelDatei.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>

namespace {

constexpr int kDeviceFileRole = Qt::UserRole + 1;

// A small square in the colour of the kind, framed; the standard folder and
// file pictures where the kind is one.
QIcon MakeIcon(int image)
{
    QStyle* style = QApplication::style();
    switch (image) {
    case IMG_FOLDER:
        return style->standardIcon(QStyle::SP_DirIcon);
    case IMG_ROOT:
        return style->standardIcon(QStyle::SP_DriveHDIcon);
    case IMG_PROJECT:
        return style->standardIcon(QStyle::SP_FileIcon);
    case IMG_DEVICE_FILE:
        return style->standardIcon(QStyle::SP_ComputerIcon);
    default:
        break;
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
    default: return QIcon();
    }
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(colour);
    painter.drawRect(2, 2, 11, 11);
    return QIcon(picture);
}

} // namespace

CTreeNode::CTreeNode(int kind, const std::string& caption)
{
    setFlags(flags() | Qt::ItemIsEditable);
    SetNodeText(this, caption);
    SetNodeKind(this, kind);
}

CTreeNode::~CTreeNode() = default;

int NodeKind(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? own->Kind : IMG_MISSING;
}

void SetNodeKind(QTreeWidgetItem* node, int kind)
{
    if (!node)
        return;
    if (auto* own = dynamic_cast<CTreeNode*>(node))
        own->Kind = kind;
    node->setIcon(0, TreeImageIcon(kind));
}

CQelDatei* NodeProject(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    if (const auto* own = dynamic_cast<const CTreeNode*>(node); own && own->Project)
        return own->Project;
    const QVariant file = node->data(0, kDeviceFileRole);
    return file.isValid() ? reinterpret_cast<CQelDatei*>(file.value<quintptr>()) : nullptr;
}

void SetNodeDeviceFile(QTreeWidgetItem* node, CQelDatei* file)
{
    if (!node)
        return;
    if (file)
        node->setData(0, kDeviceFileRole, QVariant::fromValue(reinterpret_cast<quintptr>(file)));
    else
        node->setData(0, kDeviceFileRole, QVariant());
}

const std::string* NodePath(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own && own->HasPath ? &own->Path : nullptr;
}

EmptyLayerSize* NodeEmptySize(const QTreeWidgetItem* node)
{
    const auto* own = dynamic_cast<const CTreeNode*>(node);
    return own ? own->EmptySize.get() : nullptr;
}

CTreeNode* AddTreeNode(QTreeWidget* tree, QTreeWidgetItem* parent, const std::string& caption, int kind)
{
    auto* node = new CTreeNode(kind, caption);
    if (parent)
        parent->addChild(node);
    else
        tree->addTopLevelItem(node);
    return node;
}

int NodeIndex(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    if (node->parent())
        return node->parent()->indexOfChild(const_cast<QTreeWidgetItem*>(node));
    return node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(node)) : 0;
}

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

bool IsInSubtree(const QTreeWidgetItem* node, const QTreeWidgetItem* inner)
{
    for (const QTreeWidgetItem* p = inner; p; p = p->parent())
        if (p == node)
            return true;
    return false;
}

QIcon TreeImageIcon(int kind)
{
    static QIcon icons[16];
    static bool made[16] = {};
    if (kind < 0 || kind > 15)
        return QIcon();
    if (!made[kind]) {
        icons[kind] = MakeIcon(kind);
        made[kind] = true;
    }
    return icons[kind];
}

void PrepareFileTree(QTreeWidget* tree)
{
    tree->setColumnCount(1);
    tree->setHeaderHidden(true);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setRootIsDecorated(false);
    tree->setExpandsOnDoubleClick(false);
}
