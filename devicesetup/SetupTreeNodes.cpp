#include "devicesetup/SetupTreeNodes.h"

#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "platform/TreePicture.h"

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

namespace {

// The picture a node's kind shows: the computer, a parameter file, one
// colour per device type, and one per group, curve and parameter kind
// (editable parameters green, read-only ones grey; the curve the device
// measures with green, the others pale).
QIcon SetupPicture(int picture)
{
    switch (picture) {
    case 0: return StandardTreePicture(StandardPicture::Computer);
    case 6: return StandardTreePicture(StandardPicture::File);
    default: break;
    }
    QColor colour;
    switch (picture) {
    case 1: colour = QColor(30, 90, 200); break;    // KControl720
    case 2: colour = QColor(120, 60, 170); break;   // KLab
    case 3: colour = QColor(0, 140, 150); break;    // Kelmo640
    case 4: colour = QColor(200, 120, 0); break;    // KScan
    case 5: colour = QColor(170, 30, 60); break;    // PQT720
    case 16: colour = QColor(90, 90, 30); break;    // KVuz
    case 18: colour = QColor(220, 70, 150); break;  // HQT720
    case 7: colour = QColor(250, 220, 120); break;  // identification
    case 8: colour = QColor(150, 200, 250); break;  // ports
    case 9: colour = QColor(250, 160, 90); break;   // current measurement
    case 10: colour = QColor(200, 230, 200); break; // a curve not measured with
    case 11: colour = QColor(180, 140, 90); break;  // calibrations
    case 12: colour = QColor(200, 170, 230); break; // derivate parameters
    case 13: colour = QColor(20, 160, 40); break;   // the curve measured with
    case 14: colour = QColor(60, 200, 60); break;   // editable parameter
    case 15: colour = QColor(160, 160, 160); break; // read-only parameter
    case 17: colour = QColor(120, 200, 200); break; // measuring conditions
    case 19: colour = QColor(230, 230, 90); break;  // offset lines
    default: return QIcon();                        // no picture (-1: a type not known)
    }
    return SquarePicture(colour);
}

} // namespace

void SetNodePicture(QTreeWidgetItem* node, int picture)
{
    if (!node)
        return;
    node->setData(0, PictureRole, picture);
    node->setIcon(0, SetupPicture(picture));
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
