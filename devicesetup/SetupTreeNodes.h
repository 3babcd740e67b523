#pragma once
// The picture index of a device-setup tree node, which tells the node's kind
// (a device type, a parameter file, a group, a curve, a parameter), and the
// objects a node carries: a parameter (owned through the node) or a
// calibration curve (owned by its calibration set).
class QTreeWidgetItem;

int NodePicture(const QTreeWidgetItem* node);
void SetNodePicture(QTreeWidgetItem* node, int picture);

class CPara;
// The parameter a parameter node carries as its data; null for other nodes.
CPara* NodePara(const QTreeWidgetItem* node);
void SetNodePara(QTreeWidgetItem* node, CPara* para);

class CCalibrationCurve;
// The curve a calibration-curve node shows; null for other nodes.
CCalibrationCurve* NodeCurve(const QTreeWidgetItem* node);
void SetNodeCurve(QTreeWidgetItem* node, CCalibrationCurve* curve);

// Deletes the node's children with the parameters they carry.
void DeleteSetupChildren(QTreeWidgetItem* node);
// Deletes the node itself too.
void DeleteSetupBranch(QTreeWidgetItem* node);
