#include "devicesetup/SetupTreeNodes.h"

#include <QTreeWidgetItem>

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
