#pragma once
// The picture index of a device-setup tree node, which tells the node's kind
// (a device type, a parameter file, a group, a curve, a parameter).
class QTreeWidgetItem;

int NodePicture(const QTreeWidgetItem* node);
void SetNodePicture(QTreeWidgetItem* node, int picture);

class CPara;
// The parameter a parameter node carries as its data; null for other nodes.
CPara* NodePara(const QTreeWidgetItem* node);
void SetNodePara(QTreeWidgetItem* node, CPara* para);
