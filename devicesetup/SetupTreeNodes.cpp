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
