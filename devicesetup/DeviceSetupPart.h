#pragma once
// The main window's device-setup part: the chooser sheet
// (PageDeviceSetupChoose: the destination, the connect and ">>" buttons and
// the device-setup tree with one branch per device or parameter file), the
// control sheet (PageDevSetupControl: the info memo and the buttons that read
// again, remove and write) and the view sheet (PageDeviceSetupVisualisation
// with the parameter editors, the curve view and the curve generator).
//
// Ownership: the part owns every CParaSet hung on a device or file node of
// its tree (deleted with the node or when the tree is cleared) and the
// parameter editors it builds. The main window creates the part, puts its
// sheets into its page controls and gives it the shell below and its main
// port.
#include "workspace/FeaturePart.h"
#include "workspace/ModeHost.h"

#include <qnamespace.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CComPortQEL2;
class CCurveGeneratorPage;
class CCurvePage;
class CSweepSimulation;
struct DeviceIdentity;
class CInputValue;
class CPara;
class CParaSet;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class TStringList;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

class CDeviceSetupPart : public CFeaturePart {
public:
    // Without a host the part is on its own: mode 0, nothing else follows.
    CDeviceSetupPart();
    // host: the main window's mode, its control sheet and its file-choice
    // pages (locked while the measurement simulation runs).
    explicit CDeviceSetupPart(CModeHost& host);
    ~CDeviceSetupPart() override;
    CDeviceSetupPart(const CDeviceSetupPart&) = delete;
    CDeviceSetupPart& operator=(const CDeviceSetupPart&) = delete;

    // --- destinations, connecting and scanning
    // The resting state for the current destination; outside device-setup
    // mode the tree is cleared first.
    bool ResetDeviceSetupPage();
    void ChooseDeviceSetupDestination(QAction* item);
    // ">>": the destinations menu at the mouse.
    void Button_DeviceSetupDestClick();
    // Searches for devices, reads the described one or opens a parameter
    // file, by the destination kind in the label's tag.
    void Button_DeviceSetupConnectClick(QObject* sender);
    void MainMenue_DeviceSetupClick();

    // --- the tree and the parameter editors
    void DeviceSetup_TreeViewMouseDown(QObject* sender, Qt::MouseButton button, int x, int y);
    void DeviceSetup_TreeViewDblClick(QObject* sender);
    bool DeviceSetup_TreeViewDragOver(QObject* sender, QTreeWidgetItem* target);
    void DeviceSetup_TreeViewDragDrop(QObject* sender, QTreeWidgetItem* target, QTreeWidgetItem* dragged);
    QTreeWidgetItem* SelectDeviceSetupNode(QTreeWidgetItem* node);
    void BuildParaEditors(QWidget* box, QTreeWidgetItem* node, int depth, int& top, CPara* selected);
    void FreeParaEditors(QTreeWidgetItem* node);
    void RemoveParaEditorControls(QWidget* box);
    void ShowParaHint(QObject* control);
    void ParameterChange(QObject* control);
    void DeviceSetupViewPagesChange(QObject* sender);

    // --- reading again, deleting and writing
    void DeviceSetupButton_ReadNewClick(QObject* sender);
    void DeviceSetupButton_DeleteClick(QObject* sender);
    void DEviceSetupButton_Write2DeviceClick(QObject* sender);
    void DeviceSetupButton_Write2FileClick(QObject* sender);
    void DeviceSetupCloseCOMPortClick(QObject* sender);
    // Before the program ends: the sets of the tree that hold work written
    // nowhere yet (changed parameters or curves, or probe work that no probe
    // file holds) are asked about in one question of removing sets, which
    // names each of them; false when the user keeps it (nothing is
    // dropped).
    bool MayDropUnsavedWork();
    // Before one set is dropped to be read again: its unsaved work is asked
    // about with the question of reading again; false when the user keeps it.
    bool MayDropUnsavedWorkOf(const CParaSet& set);

    // The first result sweep mode and the second simulated sweep range.
    // The control sheet, the visualisation and the device chooser.
    void PlaceSheets(CSheetHost& host) override;
    void Prepare() override;
    // The parameter view page, the sheets reset (the main window's first paint).
    void Start() override;
    void LanguageChanged() override;
    // Device-setup mode shows the simulation box from user level 2 on.
    void ModeEntered(int mode) override;
    // The tree's root says the device is no longer connected.
    void ShowDisconnected();
    // Before the mode is left or the port closed: a running measurement
    // simulation ends as its stop button ends it, the device's curve
    // restored while the port is open (true). False while the device is
    // busy with the simulation's command: then leave runs once it has ended.
    bool EndSimulation(std::function<void()> leave);

    // Shows a branch: the editors of its parameters (focus focused) and the
    // curve view of the set's curve in focus. Without a node only the curve
    // view follows: it shows the curve in focus, or hides with its tab
    // while no curve is in focus.
    void ShowCalibrationCurve(QTreeWidgetItem* shown, CPara* focus);

    // The set the page works on; always the set of a node of the tree.
    CParaSet* CurrentParaSet = nullptr;
    // The branch node whose parameters have editors; none when null.
    QTreeWidgetItem* ShownDeviceSetupNode = nullptr;
    // The editor whose change rebuilt the editors: hidden, destroyed at the
    // start of the next change.
    std::unique_ptr<CInputValue> PendingParaEditor;
    CComPortQEL2* MainPort = nullptr;

    QWidget* PageDeviceSetupChoose;
    QLabel* Label_lastDeviceSetupDestination;
    // The parameter file the destination label names (its caption then shows
    // the path; a language switch puts it back); empty when none is chosen.
    std::string DestinationFile;
    QTreeWidget* DeviceSetup_TreeView;
    QPushButton* Button_DeviceSetupConnect;
    QPushButton* Button_DeviceSetupClose;
    QMenu* DeviceSetupDestinationsMenu;
    QMenu* DeviceSetupCalibCurveMoveMenu;
    QAction* CalibCurveUp;
    QAction* CalibCuveDown;
    QAction* CalibCurveClear;
    QAction* DeviceSetupCloseCOMPort;

    QWidget* PageDevSetupControl;
    QPlainTextEdit* DeviceSetup_InfoMemo;
    QWidget* DeviceSetup_ButtonPanel;
    QPushButton* DeviceSetupButton_ReadNew;
    QPushButton* DeviceSetupButton_Delete;
    QPushButton* DEviceSetupButton_Write2Device;
    QPushButton* DeviceSetupButton_Write2File;
    QWidget* DeviceSetup_ProbeButtonsPanel;
    QPushButton* Button_SensorReset;

    QWidget* PageDeviceSetupVisualisation;
    QTabWidget* DeviceSetupViewPages;
    QWidget* DeviceSetupParaViewPageSheet;
    QScrollArea* DeviceSetupParaViewScroll;
    QWidget* DeviceSetupParaViewPage;
    QWidget* DeviceSetupCurveViewPage;
    // The chart and table of a curve node, filling DeviceSetupCurveViewPage.
    CCurvePage* CurvePage;
    QWidget* DeviceSetupCurveGeneratorPage;
    // The probes and the new curve, filling DeviceSetupCurveGeneratorPage.
    CCurveGeneratorPage* CurveGenerator;
    QGroupBox* DeviceSetup_GroupBoxSimulation;
    QPushButton* DeviceSetup_SimulationButton;
    QComboBox* CB_ResultWobbelMode;
    QComboBox* CB_SimuWobbelRange;
    QTimer* TimerDeviceSetupSimulation;
    // The measurement simulation of the control sheet (owned by the sheet).
    CSweepSimulation* Simulation;

private:
    // An entry ended by Enter, by leaving its box or by an item chosen: its
    // value is taken at once, so that whatever the key or click goes on to
    // do (a write, another node) finds it stored; what the value rebuilds
    // waits until that event is done.
    void ParameterEntryFinished(QComboBox* combo);
    // The write buttons as they were before the entry being typed offered
    // them (write to device, write to file); a refused entry gives them back.
    bool typingOfferedWrite_ = false;
    // The node whose editors the parameter page shows; another node starts
    // the page at its left top corner.
    const QTreeWidgetItem* paraPageNode_ = nullptr;
    bool writeDeviceBeforeTyping_ = false;
    bool writeFileBeforeTyping_ = false;
    // The tree walked by its keys: the focus goes back to the tree when a
    // node shown there moved it elsewhere (into a parameter's editor).
    void KeepKeysInTree();
    // Enter on a parameter node: the focus goes into its editor when the
    // node has one that takes input; false otherwise.
    bool FocusCurrentParaEditor();
    void BuildControls();
    // Layouts that keep every control of the three sheets inside its sheet
    // at any size the main window gives them.
    void LayOutSheets();
    // The texts the part sets itself: the view tabs, the sensor-reset
    // button and the tree's popup item.
    void ShowTexts();
    void Connect();
    // Locks the file choice, the parameter tab and the write buttons while
    // the simulation runs; unlocking shows the shown node again.
    void LockForSimulation(bool running);
    // The write buttons after a change of set: the file always, the device
    // unless the set was read from a parameter file.
    void EnableWriteButtons(const CParaSet* set);
    // The curves' branch of set built again; no parameter editor and no
    // shown node remain.
    void RebuildCurvesBranch(CParaSet& set);
    void InfoLines(const std::vector<int>& textIds);
    void Info(const std::string& line);
    // Many lines at once, as Info for each in turn shows them.
    void Info(const TStringList& lines);
    // Clears the tree, deleting the sets of its nodes; no set is current.
    void ClearTree();
    // The nodes that may hold a parameter set: the top-level nodes (the
    // computer's and the devices') and the computer node's children (the
    // parameter files').
    std::vector<QTreeWidgetItem*> SetOwnerNodes() const;
    QTreeWidgetItem* ComputerNode() const;
    void ShowPortOnComputerNode(int port, const std::string& baud);
    // A prompt-box question with its buttons, the first the one that
    // cancels or refuses (Escape answers with it); the pressed button's
    // position.
    int Ask(int titleId, const std::string& message, const std::vector<std::string>& buttons);
    void ConnectByDescription(bool search);
    // A device that answered: its node (found by identification or
    // description, else a new one) and, outside a search, its set.
    void AddFoundDevice(const std::string& description, const DeviceIdentity& identity, int busId, bool search);
    void ReadDeviceSet(QTreeWidgetItem* node, const DeviceIdentity& identity, int busId);
    // Makes set the one the page works on. The editors, the curve view and
    // the curve generator of another set shown so far go with it: what is
    // shown and typed there belongs to the set the buttons act on.
    void MakeSetCurrent(CParaSet* set);
    void OpenParameterFile();
    void MarkChanged(CPara& para);
    void RebuildShownBranch(CPara& para);
    // The editors of the parameter nodes below node in a column at left;
    // a parameter's dependents in a column right of its caption and box.
    // focus: the selected parameter's editor; right: the editors' right end.
    void BuildParaEditorColumn(QWidget* box, QTreeWidgetItem* node, int left, int& top, CPara* selected,
                               CInputValue*& focus, int& right);
    void UpdateWriteButtons();
    // The curve page shows the curve of the shown branch, or hides itself.
    void ShowCurveOfBranch();
    // The curve page lets go of its set before a set is deleted.
    void ForgetShownCurve();
    bool SomethingToWrite() const;
    bool WriteToDevice(CParaSet& set);

    explicit CDeviceSetupPart(CModeHost* host);

    CModeHost* host_ = nullptr;
    // The text ids the info memo was last filled with, and what it showed
    // then: a language switch shows them again while the memo is unchanged.
    // What the reading of a device's set could not read, for the memo once
    // the connect has shown the set's node (which shows that node's lines).
    std::vector<std::string> readReport_;
    // Shows the measurement simulation's box, enabled, while it is offered.
    void ShowSimulationOffer();
    std::vector<int> infoTextIds_;
    std::u16string infoShown_;
};
