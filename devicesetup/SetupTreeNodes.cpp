#include "devicesetup/SetupTreeNodes.h"

#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>

namespace {
constexpr int PictureRole = Qt::UserRole + 3;
}

int NodePicture(const QTreeWidgetItem* node)
{
    if (!node)
        return -1;
    const QVariant picture = node->data(0, PictureRole);
    return picture.isValid() ? picture.toInt() : -1;
}

void SetNodePicture(QTreeWidgetItem* node, int picture)
{
    if (node)
        node->setData(0, PictureRole, picture);
}

namespace {
constexpr int ParaRole = Qt::UserRole + 4;
}

CPara* NodePara(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    return reinterpret_cast<CPara*>(node->data(0, ParaRole).value<quintptr>());
}

void SetNodePara(QTreeWidgetItem* node, CPara* para)
{
    if (node)
        node->setData(0, ParaRole, QVariant::fromValue(reinterpret_cast<quintptr>(para)));
}

std::unique_ptr<CPara> TakeNodePara(QTreeWidgetItem* node)
{
    std::unique_ptr<CPara> para(NodePara(node));
    if (para)
        SetNodePara(node, nullptr);
    return para;
}

namespace {
constexpr int CurveRole = Qt::UserRole + 5;
}

CCalibrationCurve* NodeCurve(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    return reinterpret_cast<CCalibrationCurve*>(node->data(0, CurveRole).value<quintptr>());
}

void SetNodeCurve(QTreeWidgetItem* node, CCalibrationCurve* curve)
{
    if (node)
        node->setData(0, CurveRole, QVariant::fromValue(reinterpret_cast<quintptr>(curve)));
}

void DeleteSetupChildren(QTreeWidgetItem* node)
{
    if (!node)
        return;
    while (node->childCount() > 0)
        DeleteSetupBranch(node->child(node->childCount() - 1));
}

void DeleteSetupBranch(QTreeWidgetItem* node)
{
    if (!node)
        return;
    // A parameter takes its dependent parameters and their nodes with it.
    TakeNodePara(node).reset();
    DeleteSetupChildren(node);
    // Taken out of its tree, the node is ours and goes with its owner.
    if (QTreeWidgetItem* parent = node->parent())
        parent->takeChild(parent->indexOfChild(node));
    else if (QTreeWidget* tree = node->treeWidget())
        tree->takeTopLevelItem(tree->indexOfTopLevelItem(node));
    const std::unique_ptr<QTreeWidgetItem> taken(node);
}

namespace {
constexpr int ParaSetRole = Qt::UserRole + 6;
}

CParaSet* NodeParaSet(const QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    return reinterpret_cast<CParaSet*>(node->data(0, ParaSetRole).value<quintptr>());
}

namespace {
void PutNodeParaSet(QTreeWidgetItem* node, CParaSet* set)
{
    node->setData(0, ParaSetRole, QVariant::fromValue(reinterpret_cast<quintptr>(set)));
}
} // namespace

CParaSet* SetNodeParaSet(QTreeWidgetItem* node, std::unique_ptr<CParaSet> set)
{
    if (!node)
        return nullptr;
    CParaSet* held = set.release();
    PutNodeParaSet(node, held);
    return held;
}

std::unique_ptr<CParaSet> TakeNodeParaSet(QTreeWidgetItem* node)
{
    std::unique_ptr<CParaSet> set(NodeParaSet(node));
    if (set)
        PutNodeParaSet(node, nullptr);
    return set;
}

void ExpandSetupBranch(QTreeWidgetItem* node)
{
    if (!node)
        return;
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i)
        ExpandSetupBranch(node->child(i));
}
