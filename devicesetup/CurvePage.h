#pragma once
// The curve page of the device-setup view: the chart and the point table of
// one calibration curve of a parameter set, the change menu with its step
// controls, undo and OK, and the curve-move menu of the tree's curve nodes.
// What the page edits is kept by CCurveEditModel; the page draws it and
// passes clicks, drags and menu choices on.
//
// The device-setup page shows a curve node by ShowCalibrationCurve(set,
// curve number from 1, or 0 for the measuring range, negative for none) and
// learns through the On... callbacks when the tree or the write buttons must
// follow.
#include "devicesetup/CurveEditModel.h"
#include "devicesetup/CurveOrder.h"

#include <QPoint>
#include <QWidget>

#include <functional>
#include <string>

class CChart;
class CChartSeries;
class CTrackBar;
class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class TStringGrid;

class CCurvePage : public QWidget, public CurveEditHost, public CurveOrderHost {
    Q_OBJECT
public:
    explicit CCurvePage(QWidget* parent = nullptr);
    ~CCurvePage() override;

    // Fills the page with curve curveInFocus of the set's calibration set
    // (0: the measuring range of the set's parameters; negative: none, the
    // page hides itself). paraSet may be null to show calibrationSet alone.
    void ShowCalibrationCurve(CParaSet* paraSet, CCalibrationSet* calibrationSet, int curveInFocus);
    void Button_DeviceSetupRollBackClick();

    // Event handlers (also called by the tests with cell or pixel positions).
    void Table_Curve_ValuesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y);
    void Table_Curve_ValuesMouseMove(bool leftHeld, int x, int y);
    void Table_Curve_ValuesMouseUp(QPoint globalPos);
    void CalibCurveSeriesClick(int index, QPoint globalPos);
    void CalibCurveSelectedPointsClick(int k, QPoint pos, QPoint globalPos);
    void CalibChartMouseUp(QPoint pos);
    void CalibCurveChange(CurveSender sender, int itemTag = 0);

    // The move menu of a curve node and the sensor reset of the probe panel.
    void CalibCurveUpClick();
    void CalibCuveDownClick();
    void CalibCurveClearClick();

    // Enables the change menu's items for the selection; false when nothing
    // is selected (the menu then stays closed).
    bool PrepareChangeMenu();

    CCurveEditModel Model{this};
    CParaSet* CurrentParaSet = nullptr;
    CCalibrationSet* ShownCalibrationSet = nullptr;
    QPoint CurveDragStart{-2, -2};

    QLabel* Label_CurveName;
    CChart* CalibChart;
    // The table, the change box and the undo button stand in a column beside
    // the chart; on a page lower than they need the column scrolls, and it
    // follows the focus.
    QScrollArea* CurveColumnScroll;
    QWidget* CurveColumn;
    TStringGrid* Table_Curve_Values;
    QGroupBox* DeviceSetup_CurveChangeGroupBox;
    QLabel* Label_DeviceSetupStepWidth;
    QLabel* Label_DeviceSetupResultValue;
    QPushButton* Label_DeviceSetupStepRangeSmaler;
    QPushButton* Label_DeviceSetupStepRangeBigger;
    CTrackBar* DeviceSetup_StepTrackBar;
    QPushButton* Button_DeviceSetupUp;
    QPushButton* Button_DeviceSetupDown;
    QPushButton* Button_DeviceSetupOK;
    QPushButton* Button_DeviceSetupRollBack;

    CChartSeries* CalibCurveSeries;
    CChartSeries* CalibCurveOriginalSeries;
    CChartSeries* CalibCurveSelectedPoints;
    CChartSeries* CalibCurveHelpA;
    CChartSeries* CalibCurveHelpB;
    CChartSeries* CalibCurveHelpPoints;
    CChartSeries* CalibCurveWobbel;
    CChartSeries* WobbelCurveHelpA;
    CChartSeries* WobbelCurveHelpB;
    CChartSeries* CalibCurve_RefPoints;

    QMenu* DeviceSetupCalibCurveChange_PopupMenu;
    QAction* CurveChange_wet_togle_dry;
    QAction* CurveChange_12togle16;
    QAction* CurveChange_move_y;
    QAction* CurveChange_turn_around_Point;
    QAction* CurveChange_turn_around_PointLeft;
    QAction* CurveChange_turn_around_PointMiddle;
    QAction* CurveChange_turn_around_PointRight;
    QAction* CurveChange_move_x;
    QAction* CurveChange_add_point_right;
    QAction* CurveChange_add_point_left;
    QAction* CurveChange_delete_point;
    QAction* CurveChange_Clipboard;
    QAction* CurveChange_Export;

    QMenu* DeviceSetupCalibCurveMoveMenu;
    QAction* CalibCurveUp;
    QAction* CalibCuveDown;
    QAction* CalibCurveClear;

    // The device-setup page follows: the tree is locked while a change is
    // pending, the write buttons are enabled after a change, the curves'
    // branch is rebuilt (selecting curve select from 1, 0 its first child).
    std::function<void(bool enabled)> OnTreeEnabled;
    std::function<void(bool device)> OnEnableWriteButtons;
    std::function<void(CParaSet&, int select)> OnRebuildCalibrationNode;
    // The two-button prompt (title, message, left, right): 2 for the right
    // button, 1 for the left. Unset: the program's prompt box.
    std::function<int(const std::string&, const std::string&, const std::string&, const std::string&)> Prompt;

    // CurveEditHost and CurveOrderHost.
    bool AskDeletePoints() override;
    void ShowError(const std::string& text, const std::string& caption) override;
    std::string ClipboardText() override;
    void SetClipboardText(const std::string& text) override;
    void RebuildCalibrationNode() override;
    void EnableWriteButtons(bool device) override;
    void Refresh() override;
    // Puts the curve's name and the step and value labels back in the new
    // language (the relabelling gave them their plain texts).
    void LanguageChanged();
    bool AskTwoButtons(const std::string& title, const std::string& message, const std::string& left,
                       const std::string& right) override;
    void ShowMessage(const std::string& text) override;
    void RebuildCalibrationNode(CParaSet& set, int select) override;

protected:
    // The chart takes the width the table and the change controls leave.
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildChart();
    void BuildMenus();
    void FillTable();
    // The three column names in the current language.
    void FillTableHeader();
    void FillSeries();
    void OpenChangeMenu(QPoint globalPos);
    QAction* MenuAction(QMenu* menu, const char* name, int textId);
    // The keyboard's road (CurvePageKeys.cpp): the menu key and Shift+F10
    // anywhere on the page open the change menu at the table's current row;
    // the arrow keys (with Shift: a range) choose the points in the table.
    void BuildKeys();
    void OpenChangeMenuAtCurrentRow();
    void TakeTableSelection();
    // After a menu item left its change pending, the keys go on with the
    // change box: its first step button, else OK.
    void FocusPendingChange();
    // OK and undo grey themselves once they have acted: pressed by the keys,
    // they hand the keys to the table, where the next points are chosen,
    // rather than to a control beyond the page.
    void PressKeepingKeys(QPushButton* button, const std::function<void()>& action);

    // The data row the keys or a click made current last; the change menu
    // opens there while it lies in the selection.
    int currentRow_ = 0;

    bool refreshing_ = false;
    // The curve shown last (set and number in it): the validation points
    // belong to it and go when another curve or the range is shown.
    const CCalibrationSet* lastShownSet_ = nullptr;
    int lastShownCurve_ = -1;
};
