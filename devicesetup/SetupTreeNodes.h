#pragma once
// The picture index of a device-setup tree node, which tells the node's kind
// (a device type, a parameter file, a group, a curve, a parameter), and the
// objects a node carries: a parameter (owned through the node) or a
// calibration curve (owned by its calibration set).
#include <memory>

class QTreeWidgetItem;

// Pictures of the group and curve nodes (a device node carries its type's,
// a parameter-file node 6, a parameter node 14 or 15).
inline constexpr int ComputerPicture = 0;
inline constexpr int IdentificationPicture = 7;
inline constexpr int PortsPicture = 8;
inline constexpr int CurrentCurvePicture = 9;
inline constexpr int CurvePicture = 10;
inline constexpr int CalibrationPicture = 11;
inline constexpr int DerivatePicture = 12;
inline constexpr int MeasuredCurvePicture = 13;
inline constexpr int ConditionsPicture = 17;
inline constexpr int OffsetLinesPicture = 19;

int NodePicture(const QTreeWidgetItem* node);
void SetNodePicture(QTreeWidgetItem* node, int picture);

class CPara;
// The parameter a parameter node carries as its data; null for other nodes.
// A parameter puts itself into its node when it is made; from then on it is
// owned through the node until TakeNodePara hands it out.
CPara* NodePara(const QTreeWidgetItem* node);
void SetNodePara(QTreeWidgetItem* node, CPara* para);
std::unique_ptr<CPara> TakeNodePara(QTreeWidgetItem* node);

class CCalibrationCurve;
// The curve a calibration-curve node shows; null for other nodes.
CCalibrationCurve* NodeCurve(const QTreeWidgetItem* node);
void SetNodeCurve(QTreeWidgetItem* node, CCalibrationCurve* curve);

// Deletes the node's children with the parameters they carry.
void DeleteSetupChildren(QTreeWidgetItem* node);
// Deletes the node itself too.
void DeleteSetupBranch(QTreeWidgetItem* node);

class CParaSet;
// The set a device or parameter-file node carries; null for a device only
// found by a search and for every other node. The node holds the set from
// SetNodeParaSet until TakeNodeParaSet hands it out.
CParaSet* NodeParaSet(const QTreeWidgetItem* node);
CParaSet* SetNodeParaSet(QTreeWidgetItem* node, std::unique_ptr<CParaSet> set);
std::unique_ptr<CParaSet> TakeNodeParaSet(QTreeWidgetItem* node);

// Expands the node with every node below it.
void ExpandSetupBranch(QTreeWidgetItem* node);
