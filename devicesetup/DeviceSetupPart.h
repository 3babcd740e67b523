#pragma once
// The main window's device-setup part: the device-setup chooser sheet
// (PageDeviceSetupChoose with the device tree), the control sheet
// (PageDevSetupControl) and the view sheet (PageDeviceSetupVisualisation
// with its own view pages). The main window creates it, puts its sheets
// into its page controls and resets it on its first paint. Reading and
// writing devices, parameter sets and calibration curves are the device-setup
// subsystem's work.
#include "workspace/FeaturePart.h"

class CCurvePage;
class CParaSet;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QWidget;
class QObject;

class CDeviceSetupPart : public CFeaturePart {
public:
    CDeviceSetupPart();
    CDeviceSetupPart(const CDeviceSetupPart&) = delete;
    CDeviceSetupPart& operator=(const CDeviceSetupPart&) = delete;

    // Resets the sheets: tree root, info texts, last-destination label and
    // connect button.
    void ResetDeviceSetupPage();
    // Shows the info text of the chosen view page.
    void DeviceSetupViewPagesChange(QObject* sender);

    // The first result sweep mode and the second simulated sweep range.
    void Prepare() override;
    // The parameter view page with its info text, the file writer and the
    // simulation; the sheets reset.
    void Start() override;
    // The tree's root says the device is no longer connected.
    void ShowDisconnected();

    // The parameter set of the device or file selected in the tree; none yet.
    CParaSet* SelectedParaSet = nullptr;

    QWidget* PageDeviceSetupChoose;
    QLabel* Label_lastDeviceSetupDestination;
    QTreeWidget* DeviceSetup_TreeView;
    QPushButton* Button_DeviceSetupConnect;
    QPushButton* Button_DeviceSetupClose;

    QWidget* PageDevSetupControl;

    QWidget* PageDeviceSetupVisualisation;
    QTabWidget* DeviceSetupViewPages;
    QWidget* DeviceSetupParaViewPageSheet;
    QWidget* DeviceSetupCurveViewPage;
    // The chart and table of a curve node, filling DeviceSetupCurveViewPage.
    CCurvePage* CurvePage;
    QWidget* DeviceSetupCurveGeneratorPage;
    QLabel* Label_DeviceSetupInfo;
    QPushButton* DeviceSetupButton_Write2File;
    QGroupBox* DeviceSetup_GroupBoxSimulation;
    QComboBox* CB_ResultWobbelMode;
    QComboBox* CB_SimuWobbelRange;
    QTimer* TimerDeviceSetupSimulation;
};
