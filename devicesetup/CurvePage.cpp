/*
 * Draws one calibration curve as a chart and a point table, and turns clicks, drags, buttons and
 * menu choices into calls on Model, which keeps the curve, the selection and the pending change.
 * Nearly every handler has the same two steps: tell Model, then call Refresh, which copies Model's
 * state back into the controls. ShowCalibrationCurve chooses what is shown and must come before
 * the curve-order handlers can act, since they work on CurrentParaSet. The page is also the host
 * that Model and the curve-order functions call for prompts, clipboard, messages and tree updates,
 * which it passes on through its callbacks where these are set.
 */
#include "devicesetup/CurvePage.h"
#include "platform/Numbers.h"

#include "devicesetup/CalibrationSet.h"
#include "devicesetup/ParaSet.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/BusyControl.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/PageTabs.h"
#include "platform/ScrollFollowsFocus.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QClipboard>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabWidget>

#include <cmath>

namespace {

constexpr int CurvePageTableWidth = 185;
// The column beside the chart: the table at least 80 pixels high, then the
// change box (160) and the undo button (24), 4 apart, and 9 below.
constexpr int CurveTableLeastHeight = 80;
// The sum behind it is in resizeEvent: the box starts 3 pixels below the table, the undo button
// 164 below the box's top and 24 high, so 3 + 164 + 24 = 191, and 9 stay free. A change to any of
// these heights must be made here too.
constexpr int CurveColumnBelowTable = 200;
// 80 + 200 = 280 pixels; with the 24 above the column, a page lower than 304 pixels makes it
// scroll.
constexpr int CurveColumnLeastHeight = CurveTableLeastHeight + CurveColumnBelowTable;
constexpr int CurvePageTop = 24;
const QColor CurvePageGray(128, 128, 128);
const QColor CurvePageFuchsia(255, 0, 255);

// The returned pointer is borrowed: it must not be deleted and is good only while the chart lives.
// The order of the calls to this function matters, as BuildChart relies on it for what is drawn on
// top.
CChartSeries* NewCurveSeries(CChart* chart, SeriesKind kind, QColor colour, const char* title)
{
    // The chart owns the series and ends them with itself.
    CChartSeries* series = chart->AdoptSeries(std::make_unique<CChartSeries>(kind, colour));
    series->SetTitle(title);
    series->SetOrdered(true);
    return series;
}

// Replaces the whole content of the series. Without a colour the points get an invalid QColor, so
// none of their own; the guide curves are filled that way and take their look from the series,
// which FillSeries recolours for the removal preview.
void FillCurveSeries(CChartSeries* series, const std::vector<CurvePoint>& points, QColor colour = QColor())
{
    series->Clear();
    for (const CurvePoint& p : points)
        series->AddXY(p.X, p.Y, {}, colour);
}

// The tab of the page control that holds the curve page (its sheet's tab),
// shown or hidden with the page.
void ShowCurveViewTab(QWidget* page, bool shown)
{
    // QTabWidget keeps its sheets in an inner QStackedWidget, so the way up is page, sheet, stack,
    // tab widget. A page placed anywhere else, for example standing alone, ends with tabs null and
    // nothing is shown or hidden.
    QWidget* sheet = page->parentWidget();
    auto* stack = sheet ? qobject_cast<QStackedWidget*>(sheet->parentWidget()) : nullptr;
    auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
    if (!tabs)
        return;
    // indexOf gives -1 when the sheet is not one of this widget's tabs.
    const int index = tabs->indexOf(sheet);
    if (index >= 0)
        ShowTab(tabs, index, shown);
}

} // namespace

// Builds from the outside in: title, chart, scrolling column with table and change box, then
// signals, menus and keys. The control pointers have no initial value, so nothing that leads to
// Refresh or resizeEvent may run before they are all set.
CCurvePage::CCurvePage(QWidget* parent) : QWidget(parent)
{
    setObjectName("DeviceSetupCurveView");
    Label_CurveName = NewControl<QLabel>(this, "Label_CurveName", 5849, 8, 4, 400, 18);
    QFont bold = Label_CurveName->font();
    bold.setBold(true);
    Label_CurveName->setFont(bold);
    SetCaption(Label_CurveName, GetText(5849));

    BuildChart();

    CurveColumnScroll = NewControl<QScrollArea>(this, "CurveColumnScroll", 0);
    CurveColumnScroll->setFrameShape(QFrame::NoFrame);
    // The scroll area itself takes no focus, so the Tab key goes straight to the controls in the
    // column.
    CurveColumnScroll->setFocusPolicy(Qt::NoFocus);
    // No horizontal bar is needed because resizeEvent widens the area by the width of the vertical
    // one.
    CurveColumnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it. The area does not resize its widget by default, so the column keeps the size that
    // resizeEvent gives it.
    CurveColumn = NewControl<QWidget>(nullptr, "CurveColumn", 0);
    CurveColumn->resize(CurvePageTableWidth, CurveColumnLeastHeight);

    Table_Curve_Values = NewControl<TStringGrid>(CurveColumn, "Table_Curve_Values", 0);
    // Columns are point number, primary and secondary value. Their widths add up to 48 + 59 + 55 =
    // 162, which leaves 23 of the 185 pixels for frame, lines and the vertical scroll bar.
    Table_Curve_Values->SetColCount(3);
    Table_Curve_Values->SetFixedCols(0);
    // One heading row and one data row, the least that FillTable keeps even for a curve without
    // points.
    Table_Curve_Values->SetRowCount(2);
    Table_Curve_Values->SetFixedRows(1);
    Table_Curve_Values->SetDefaultRowHeight(18);
    Table_Curve_Values->SetColWidth(0, 48);
    Table_Curve_Values->SetColWidth(1, 59);
    Table_Curve_Values->SetColWidth(2, 55);
    Table_Curve_Values->SetScrollBars(TScrollStyle::Vertical);
    Table_Curve_Values->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int x, int y) {
        Table_Curve_ValuesMouseDown(b, m, x, y);
    };
    // The grid's move event brings no mouse buttons, so the state of the left one is asked from
    // the application.
    Table_Curve_Values->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) {
        Table_Curve_ValuesMouseMove(QGuiApplication::mouseButtons() & Qt::LeftButton, x, y);
    };
    // The position is relative to the grid's viewport and has to be mapped from there. The button
    // is not looked at: since a press of another button leaves the selection alone, a right click
    // opens the menu for the points already chosen.
    Table_Curve_Values->OnMouseUp = [this](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
        Table_Curve_ValuesMouseUp(Table_Curve_Values->viewport()->mapToGlobal(QPoint(x, y)));
    };

    // The box's tag names the pending operation; it starts idle and Refresh keeps it equal to
    // Model.Pending.
    DeviceSetup_CurveChangeGroupBox =
        NewControl<QGroupBox>(CurveColumn, "DeviceSetup_CurveChangeGroupBox", CurveOp::Idle);
    QGroupBox* box = DeviceSetup_CurveChangeGroupBox;
    Label_DeviceSetupStepWidth = NewControl<QLabel>(box, "Label_DeviceSetupStepWidth", 5853, 8, 18, 170, 16);
    Label_DeviceSetupResultValue = NewControl<QLabel>(box, "Label_DeviceSetupResultValue", 5854, 8, 36, 170, 16);
    Label_DeviceSetupStepRangeSmaler =
        NewControl<QPushButton>(box, "Label_DeviceSetupStepRangeSmaler", 5850, 8, 56, 60, 18);
    Label_DeviceSetupStepRangeBigger =
        NewControl<QPushButton>(box, "Label_DeviceSetupStepRangeBigger", 5851, 112, 56, 60, 18);
    // Both are flat buttons that look like labels but can be clicked and reached by keys. Each
    // takes its caption from the text id in its own tag.
    for (QPushButton* label : {Label_DeviceSetupStepRangeSmaler, Label_DeviceSetupStepRangeBigger}) {
        label->setFlat(true);
        SetCaption(label, GetText(GetTag(label)));
    }
    DeviceSetup_StepTrackBar = NewControl<CTrackBar>(box, "DeviceSetup_StepTrackBar", 0, 8, 76, 164, 24);
    // Starting values only; Refresh replaces the maximum and the position with the model's.
    DeviceSetup_StepTrackBar->SetMin(0);
    DeviceSetup_StepTrackBar->SetMax(9);
    DeviceSetup_StepTrackBar->SetPosition(5);
    Button_DeviceSetupUp = NewControl<QPushButton>(box, "Button_DeviceSetupUp", Model.UpText, 8, 104, 80, 22);
    Button_DeviceSetupDown = NewControl<QPushButton>(box, "Button_DeviceSetupDown", Model.DownText, 92, 104, 80, 22);
    Button_DeviceSetupOK = NewControl<QPushButton>(box, "Button_DeviceSetupOK", 5848, 8, 130, 164, 22);
    SetCaption(Button_DeviceSetupOK, GetText(5848));
    Button_DeviceSetupRollBack = NewControl<QPushButton>(CurveColumn, "Button_DeviceSetupRollBack", 5855);
    SetCaption(Button_DeviceSetupRollBack, GetText(5855));
    CurveColumnScroll->setWidget(CurveColumn);
    ScrollFollowsFocus(CurveColumnScroll);

    connect(Label_DeviceSetupStepRangeSmaler, &QPushButton::clicked, this,
            [this] { CalibCurveChange(CurveSender::StepLess); });
    connect(Label_DeviceSetupStepRangeBigger, &QPushButton::clicked, this,
            [this] { CalibCurveChange(CurveSender::StepMore); });
    // Refresh moves this bar as well. Without the test, a change reported during that would count
    // as a step by the user and go back into the model.
    DeviceSetup_StepTrackBar->OnChange = [this] {
        if (refreshing_)
            return;
        // Must come before CalibCurveChange, which passes on only who sent the change and not the
        // bar's position.
        Model.SetTrackPosition(DeviceSetup_StepTrackBar->Position());
        CalibCurveChange(CurveSender::TrackBar);
    };
    connect(Button_DeviceSetupUp, &QPushButton::clicked, this, [this] { CalibCurveChange(CurveSender::UpButton); });
    connect(Button_DeviceSetupDown, &QPushButton::clicked, this,
            [this] { CalibCurveChange(CurveSender::DownButton); });
    connect(Button_DeviceSetupOK, &QPushButton::clicked, this, [this] {
        PressKeepingKeys(Button_DeviceSetupOK, [this] { CalibCurveChange(CurveSender::OkButton); });
    });
    connect(Button_DeviceSetupRollBack, &QPushButton::clicked, this, [this] {
        PressKeepingKeys(Button_DeviceSetupRollBack, [this] { Button_DeviceSetupRollBackClick(); });
    });

    BuildMenus();
    BuildKeys();
    resize(700, 470);
    // Comes last because the model has this page as its host: a Refresh it asks for touches the
    // table, the series and the buttons without checking that they exist.
    Model.Change(CurveSender::NoSender);
}

CCurvePage::~CCurvePage() = default;

void CCurvePage::BuildChart()
{
    CalibChart = NewControl<CChart>(this, "CalibChart", 0);
    CalibChart->BottomAxis().SetTitle("sek.");
    CalibChart->LeftAxis().SetTitle("prim.");
    CalibChart->TopAxis().SetTitle("Frequenz-Index");
    // The fixed range serves the three sweep series, which are tied to this axis below; the axis
    // itself starts hidden.
    CalibChart->TopAxis().SetMinMax(2000, 5000);
    CalibChart->TopAxis().SetVisible(false);
    CalibChart->SetBackColor(Qt::white);

    // Drawing order: the undo state under the working curve, the selection
    // and the guides on top.
    CalibCurveOriginalSeries = NewCurveSeries(CalibChart, SeriesKind::Line, CurvePageGray, "CalibCurveOriginalSeries");
    CalibCurveOriginalSeries->SetPointers({true, PointerStyle::Square, 3, 3, CurvePageGray});
    CalibCurveSeries = NewCurveSeries(CalibChart, SeriesKind::Line, Qt::red, "CalibCurveSeries");
    // No pointer colour is set here, as FillSeries gives each point its own: yellow for range
    // points, red for the others.
    CalibCurveSeries->SetPointers({true, PointerStyle::Square, 6, 6, QColor()});
    CalibCurveHelpA = NewCurveSeries(CalibChart, SeriesKind::Line, CurvePageGray, "CalibCurveHelpA");
    CalibCurveHelpB = NewCurveSeries(CalibChart, SeriesKind::Line, CurvePageGray, "CalibCurveHelpB");
    for (CChartSeries* help : {CalibCurveHelpA, CalibCurveHelpB}) {
        help->SetPenStyle(Qt::DashLine);
        help->SetPointers({true, PointerStyle::Square, 5, 5, Qt::red});
    }
    CalibCurveHelpPoints = NewCurveSeries(CalibChart, SeriesKind::Point, Qt::red, "CalibCurveHelpPoints");
    CalibCurveWobbel = NewCurveSeries(CalibChart, SeriesKind::Line, Qt::darkGreen, "CalibCurveWobbel");
    WobbelCurveHelpA = NewCurveSeries(CalibChart, SeriesKind::Line, CurvePageGray, "WobbelCurveHelpA");
    WobbelCurveHelpB = NewCurveSeries(CalibChart, SeriesKind::Line, CurvePageGray, "WobbelCurveHelpB");
    for (CChartSeries* sweep : {CalibCurveWobbel, WobbelCurveHelpA, WobbelCurveHelpB})
        sweep->SetHorizAxis(HorizontalAxis::Top);
    CalibCurve_RefPoints = NewCurveSeries(CalibChart, SeriesKind::Point, CurvePageFuchsia, "CalibCurve_RefPoints");
    CalibCurve_RefPoints->SetPointers({true, PointerStyle::Circle, 7, 7, CurvePageFuchsia});
    // At 8 pixels the blue squares cover the 6 pixel ones of the working curve. A press on them
    // arrives as a click on this series and can begin a drag, while a click on the curve's own
    // points only selects.
    CalibCurveSelectedPoints = NewCurveSeries(CalibChart, SeriesKind::Point, Qt::blue, "CalibCurveSelectedPoints");
    CalibCurveSelectedPoints->SetPointers({true, PointerStyle::Square, 8, 8, Qt::blue});

    // Clicks on the other series are ignored. The position is handed on in two forms: chart
    // coordinates measure a drag, screen coordinates place the menu.
    CalibChart->OnClickSeries = [this](CChartSeries* series, int index, Qt::MouseButton, Qt::KeyboardModifiers,
                                       QPoint pos) {
        const QPoint global = CalibChart->mapToGlobal(pos);
        if (series == CalibCurveSeries)
            CalibCurveSeriesClick(index, global);
        else if (series == CalibCurveSelectedPoints)
            CalibCurveSelectedPointsClick(index, pos, global);
    };
    CalibChart->OnMouseUp = [this](const ChartMouse& mouse) { CalibChartMouseUp(mouse.Pos); };
}

// The text id is stored as the action's tag. For the change menu that id is at the same time the
// CurveOp code, so one number gives the caption and tells the model which operation was chosen.
QAction* CCurvePage::MenuAction(QMenu* menu, const char* name, int textId)
{
    QAction* action = menu->addAction(DisplayText(GetText(textId)));
    action->setObjectName(name);
    SetTag(action, textId);
    return action;
}

void CCurvePage::BuildMenus()
{
    QMenu* menu = DeviceSetupCalibCurveChange_PopupMenu = new QMenu(this);
    menu->setObjectName("DeviceSetupCalibCurveChange_PopupMenu");
    CurveChange_wet_togle_dry = MenuAction(menu, "CurveChange_wet_togle_dry", CurveOp::DryWet);
    CurveChange_12togle16 = MenuAction(menu, "CurveChange_12togle16", CurveOp::Bits12To16);
    CurveChange_move_y = MenuAction(menu, "CurveChange_move_y", CurveOp::MoveY);
    // Turning is a submenu. Its entry in the main menu only opens it, so that action is missing
    // from the connecting loop below and just its three children start an operation.
    QMenu* turn = new QMenu(DisplayText(GetText(CurveOp::Turn)), menu);
    CurveChange_turn_around_Point = menu->addMenu(turn);
    CurveChange_turn_around_Point->setObjectName("CurveChange_turn_around_Point");
    SetTag(CurveChange_turn_around_Point, CurveOp::Turn);
    CurveChange_turn_around_PointLeft = MenuAction(turn, "CurveChange_turn_around_PointLeft", CurveOp::TurnLeft);
    CurveChange_turn_around_PointMiddle =
        MenuAction(turn, "CurveChange_turn_around_PointMiddle", CurveOp::TurnMiddle);
    CurveChange_turn_around_PointRight = MenuAction(turn, "CurveChange_turn_around_PointRight", CurveOp::TurnRight);
    CurveChange_move_x = MenuAction(menu, "CurveChange_move_x", CurveOp::MoveX);
    CurveChange_add_point_right = MenuAction(menu, "CurveChange_add_point_right", CurveOp::AddRight);
    CurveChange_add_point_left = MenuAction(menu, "CurveChange_add_point_left", CurveOp::AddLeft);
    CurveChange_delete_point = MenuAction(menu, "CurveChange_delete_point", CurveOp::Delete);
    CurveChange_Clipboard = MenuAction(menu, "CurveChange_Clipboard", CurveOp::Import);
    CurveChange_Export = MenuAction(menu, "CurveChange_Export", CurveOp::Export);
    for (QAction* action : {CurveChange_wet_togle_dry, CurveChange_12togle16, CurveChange_move_y,
                            CurveChange_turn_around_PointLeft, CurveChange_turn_around_PointMiddle,
                            CurveChange_turn_around_PointRight, CurveChange_move_x, CurveChange_add_point_right,
                            CurveChange_add_point_left, CurveChange_delete_point, CurveChange_Clipboard,
                            CurveChange_Export}) {
        // One handler serves all these items, and the tag tells them apart. The focus moves after
        // the change, when Refresh has already enabled or disabled the buttons for the new state.
        connect(action, &QAction::triggered, this,
                [this, action] {
                    CalibCurveChange(CurveSender::MenuItem, GetTag(action));
                    FocusPendingChange();
                });
    }

    QMenu* move = DeviceSetupCalibCurveMoveMenu = new QMenu(this);
    move->setObjectName("DeviceSetupCalibCurveMoveMenu");
    CalibCurveUp = MenuAction(move, "CalibCurveUp", 5943);
    CalibCuveDown = MenuAction(move, "CalibCuveDown", 5944);
    CalibCurveClear = MenuAction(move, "CalibCurveClear", 5945);
    // These three act on CurrentParaSet and the curve in focus there, not on the points selected
    // on this page.
    connect(CalibCurveUp, &QAction::triggered, this, [this] { CalibCurveUpClick(); });
    connect(CalibCuveDown, &QAction::triggered, this, [this] { CalibCuveDownClick(); });
    connect(CalibCurveClear, &QAction::triggered, this, [this] { CalibCurveClearClick(); });
}

// ---------------------------------------------------------------- showing

void CCurvePage::ShowCalibrationCurve(CParaSet* paraSet, CCalibrationSet* calibrationSet, int curveInFocus)
{
    // Set before the early return, so that the curve-order handlers work with the new set even
    // when the page shows no curve, and do nothing when it is null.
    CurrentParaSet = paraSet;
    // Hiding leaves lastShownSet_ and lastShownCurve_ as they are. Going from curve 2 to none and
    // back to curve 2 of the same set therefore keeps the reference points.
    if (curveInFocus < 0) {
        Model.Show(nullptr, paraSet, curveInFocus);
        ShownCalibrationSet = nullptr;
        setVisible(false);
        ShowCurveViewTab(this, false);
        return;
    }
    // Set and number both have to match: curve 2 of another set clears the reference points just
    // as curve 3 of the same set does. The stored set pointer is only compared, never followed.
    if (calibrationSet != lastShownSet_ || curveInFocus != lastShownCurve_) {
        CalibCurve_RefPoints->Clear();
        CalibCurve_RefPoints->SetActive(false);
        lastShownSet_ = calibrationSet;
        lastShownCurve_ = curveInFocus;
    }
    ShownCalibrationSet = calibrationSet;
    Model.Show(calibrationSet, paraSet, curveInFocus);
    SetCaption(Label_CurveName, Model.CurveName);
    // Whether an item is visible depends on the user level and on showing a real curve (1 and up)
    // or the measuring range (0); without a parameter set level 3 is assumed. Whether a visible
    // item is enabled depends on the selection and is decided in PrepareChangeMenu at each
    // opening.
    const CurveMenuVisibility shown = CurveMenuItemsShown(paraSet ? paraSet->UserLevel : 3, curveInFocus >= 1);
    CurveChange_wet_togle_dry->setVisible(shown.WetDry);
    CurveChange_12togle16->setVisible(shown.Bits12To16);
    CurveChange_move_y->setVisible(shown.MoveY);
    CurveChange_turn_around_Point->setVisible(shown.Turn);
    CurveChange_move_x->setVisible(shown.MoveX);
    CurveChange_add_point_right->setVisible(shown.AddRight);
    CurveChange_add_point_left->setVisible(shown.AddLeft);
    CurveChange_delete_point->setVisible(shown.Delete);
    CurveChange_Clipboard->setVisible(shown.Import);
    CurveChange_Export->setVisible(shown.Export);
    setVisible(true);
    ShowCurveViewTab(this, true);
    // Needed after Model.Show so that table, series and buttons take over the new curve's state.
    Refresh();
}

void CCurvePage::Button_DeviceSetupRollBackClick()
{
    Model.Undo();
    Refresh();
}

// ---------------------------------------------------------------- selection

void CCurvePage::Table_Curve_ValuesMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int x, int y)
{
    // Other buttons keep the selection, so that their release can open the menu for it.
    if (button != Qt::LeftButton)
        return;
    int col = -1;
    int row = -1;
    const bool inCell = Table_Curve_Values->MouseToCell(x, y, col, row);
    // Row 0 is the heading. Its first cell selects all points; the other headings and the space
    // outside the cells clear the selection.
    if (!inCell || row < 1) {
        if (inCell && row == 0 && col == 0)
            Model.SelectAll();
        else
            Model.ClearSelection();
    } else if ((modifiers & Qt::ShiftModifier) && Model.SelectionTopRow() > 0) {
        currentRow_ = row;
        // Shift only widens the range. With rows 3 to 5 selected, a click on 8 gives 3 to 8, and a
        // click on 4 leaves 3 to 5.
        Model.SelectRows(std::min(row, Model.SelectionTopRow()), std::max(row, Model.SelectionBottomRow()));
    } else {
        currentRow_ = row;
        Model.SelectRows(row, row);
    }
    Refresh();
}

void CCurvePage::Table_Curve_ValuesMouseMove(bool leftHeld, int x, int y)
{
    // A move counts only with the left button held and something selected, which the press before
    // it normally provides.
    if (!leftHeld || Model.SelectedCurvePoint < 0)
        return;
    int col = -1;
    int row = -1;
    if (!Table_Curve_Values->MouseToCell(x, y, col, row) || row < 1)
        return;
    // The range grows with the drag and never shrinks: from row 4 down to 7 and back to 5, rows 4
    // to 7 stay selected.
    const int top = std::min(row, Model.SelectionTopRow());
    const int bottom = std::max(row, Model.SelectionBottomRow());
    // Spares a full redraw for each small movement within the rows already selected.
    if (top == Model.SelectionTopRow() && bottom == Model.SelectionBottomRow())
        return;
    Model.SelectRows(top, bottom);
    Refresh();
}

void CCurvePage::Table_Curve_ValuesMouseUp(QPoint globalPos)
{
    OpenChangeMenu(globalPos);
}

// The page is redrawn before the menu opens, so the new selection can be seen behind it.
void CCurvePage::CalibCurveSeriesClick(int index, QPoint globalPos)
{
    Model.ClickPoint(index);
    Refresh();
    OpenChangeMenu(globalPos);
}

// With no change pending, a click selects and opens the menu. With one pending the menu would be
// in the way of the drag that moves the points, so only the model is told.
void CCurvePage::CalibCurveSelectedPointsClick(int k, QPoint pos, QPoint globalPos)
{
    if (Model.Pending == CurveOp::Idle) {
        Model.ClickSelectedPoint(k);
        Refresh();
        OpenChangeMenu(globalPos);
    } else {
        Model.ClickSelectedPoint(k);
    }
    // Kept in both cases. The menu's popup returns at once, so this line is reached while the menu
    // is still open.
    CurveDragStart = pos;
}

// Turns the distance between press and release into axis units and hands it to the model in one
// step; nothing moves while the mouse is still on its way. A release without a stored start
// changes nothing.
void CCurvePage::CalibChartMouseUp(QPoint pos)
{
    if (CurveDragStart.x() >= 0 || CurveDragStart.y() >= 0) {
        const QRect plot = CalibChart->ChartRect();
        const int dx = pos.x() - CurveDragStart.x();
        // Screen y grows downwards and the axis upwards, hence the reversed difference: a drag up
        // gives a positive value.
        const int dy = CurveDragStart.y() - pos.y();
        const double xRange = CalibChart->BottomAxis().Maximum() - CalibChart->BottomAxis().Minimum();
        const double yRange = CalibChart->LeftAxis().Maximum() - CalibChart->LeftAxis().Minimum();
        // A drag over an axis too wide for a whole step moves nothing that way.
        int ddx = 0, ddy = 0;
        // Pixels times axis range divided by plot width: 10 pixels on a plot 500 wide with an axis
        // from 0 to 2000 give 10 * 2000 / 500 = 40. A plot without width is skipped, which avoids
        // a division by zero and leaves 0.
        if (plot.width() > 0 && !TruncFits(dx * xRange / plot.width(), ddx))
            ddx = 0;
        if (plot.height() > 0 && !TruncFits(dy * yRange / plot.height(), ddy))
            ddy = 0;
        Model.ApplyDrag(ddx, ddy);
        Refresh();
    }
    // (-2, -2) is the mark for no drag. Without the reset, the next release anywhere on the chart
    // would move the points again.
    CurveDragStart = QPoint(-2, -2);
}

// Has to run at each opening, because the states depend on the present selection and on what the
// clipboard holds at that moment.
bool CCurvePage::PrepareChangeMenu()
{
    if (Model.SelectedCurvePoint < 0)
        return false;
    const CurveMenuState m = Model.MenuState(ClipboardText());
    CurveChange_12togle16->setEnabled(m.Bits12To16);
    CurveChange_Export->setEnabled(m.Export);
    CurveChange_wet_togle_dry->setEnabled(m.WetDry);
    CurveChange_delete_point->setEnabled(m.Delete);
    CurveChange_move_y->setEnabled(m.MoveY);
    CurveChange_move_x->setEnabled(m.MoveX);
    CurveChange_add_point_left->setEnabled(m.AddLeft);
    CurveChange_add_point_right->setEnabled(m.AddRight);
    CurveChange_turn_around_Point->setEnabled(m.Turn);
    CurveChange_Clipboard->setEnabled(m.Import);
    // The import item's caption comes from the model together with its state, so it too is renewed
    // at each opening.
    CurveChange_Clipboard->setText(DisplayText(m.ImportCaption));
    return true;
}

// The common end of the mouse paths: without a selected point no menu appears.
void CCurvePage::OpenChangeMenu(QPoint globalPos)
{
    if (PrepareChangeMenu())
        DeviceSetupCalibCurveChange_PopupMenu->popup(globalPos);
}

// The one way for buttons, track bar and menu items into the model. itemTag carries the operation
// for menu items; the other senders leave it at 0.
void CCurvePage::CalibCurveChange(CurveSender sender, int itemTag)
{
    Model.Change(sender, itemTag);
    Refresh();
}

// ---------------------------------------------------------------- curve order

void CCurvePage::CalibCurveUpClick()
{
    // The result is not needed here: when the order changes, the curve-order function reports it
    // through this page as its host, which has the tree rebuilt and the write buttons enabled.
    if (CurrentParaSet)
        MoveCurveUp(*CurrentParaSet, *this);
}

void CCurvePage::CalibCuveDownClick()
{
    if (CurrentParaSet)
        MoveCurveDown(*CurrentParaSet, *this);
}

void CCurvePage::CalibCurveClearClick()
{
    // The question to the user is asked by DeleteFocusedCurve through this page's AskTwoButtons.
    if (CurrentParaSet)
        DeleteFocusedCurve(*CurrentParaSet, *this);
}

// ---------------------------------------------------------------- host

bool CCurvePage::AskDeletePoints()
{
    // Text 5858 goes on the left, refusing button and 5857 on the right one, so the ids stand in
    // reverse order. Swapping them would make the refusing text delete the points.
    return AskTwoButtons(GetText(CurveOp::Delete), GetText(5856), GetText(5858), GetText(5857));
}

// Prompt, when set, replaces the program's box entirely. With neither of them the answer is false,
// so nothing is deleted without someone having agreed. Only result 2, the right button, counts as
// yes.
bool CCurvePage::AskTwoButtons(const std::string& title, const std::string& message, const std::string& left,
                               const std::string& right)
{
    if (Prompt)
        return Prompt(title, message, left, right) == 2;
    if (!ControlBox)
        return false;
    ControlBox->SetTitle(title);
    ControlBox->ShowText(message);
    ControlBox->ShowTwoButtons(left, right);
    // Makes the refusing left button the answer for Escape.
    ControlBox->SetSafeChoice(ControlBox->Button_Left);
    return ControlBox->WaitForResult() == 2;
}

void CCurvePage::ShowError(const std::string& text, const std::string& caption)
{
    ::MessageBox(text, caption, MsgButtons::Ok, MsgIcon::Error);
}

// The leading :: reaches the program's own message function; without it this method would call
// itself without end.
void CCurvePage::ShowMessage(const std::string& text)
{
    ::ShowMessage(text);
}

// The model works with byte strings, so the clipboard's Unicode text is converted on the way in
// and back again in SetClipboardText. Without a clipboard the result is empty.
std::string CCurvePage::ClipboardText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? QStringToAnsi(clipboard->text()) : std::string();
}

void CCurvePage::SetClipboardText(const std::string& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(AnsiToQString(text));
}

// The form without arguments keeps the selection on the set's curve in focus, while the other one
// lets the caller name the curve to select.
void CCurvePage::RebuildCalibrationNode()
{
    if (CurrentParaSet && OnRebuildCalibrationNode)
        OnRebuildCalibrationNode(*CurrentParaSet, CurrentParaSet->CurveInFocus);
}

void CCurvePage::RebuildCalibrationNode(CParaSet& set, int select)
{
    if (OnRebuildCalibrationNode)
        OnRebuildCalibrationNode(set, select);
}

void CCurvePage::EnableWriteButtons(bool device)
{
    if (OnEnableWriteButtons)
        OnEnableWriteButtons(device);
}

// ---------------------------------------------------------------- drawing

void CCurvePage::FillTable()
{
    TStringGrid* grid = Table_Curve_Values;
    // Heading plus one row per point, but at least 2: five points give 6 rows, none gives 2.
    grid->SetRowCount(std::max<int>(2, static_cast<int>(Model.Rows.size()) + 1));
    grid->SetFixedRows(1);
    FillTableHeader();
    for (size_t r = 0; r < Model.Rows.size(); ++r) {
        // Row r + 1 of the table shows Model.Rows[r]. The model's selection rows count from 1 as
        // well, so they can be used as table rows unchanged.
        const int row = static_cast<int>(r) + 1;
        grid->SetCell(0, row, std::to_string(Model.Rows[r].Number));
        grid->SetCell(1, row, std::to_string(Model.Rows[r].Primary));
        grid->SetCell(2, row, std::to_string(Model.Rows[r].Secondary));
    }
    // The one data row that remains may still hold the point of the curve shown before, so it is
    // blanked.
    if (Model.Rows.empty()) {
        for (int c = 0; c < 3; ++c)
            grid->SetCell(c, 1, "");
    }
    TGridRect selection;
    // The selection spans columns 1 and 2, the two values, and leaves out the point number. With
    // nothing selected the rectangle keeps its default.
    if (Model.SelectionTopRow() > 0 && Model.SelectedCurvePoint >= 0)
        selection = {1, Model.SelectionTopRow(), 2, Model.SelectionBottomRow()};
    grid->SetSelection(selection);
}

// The texts 5832, 5833 and 5834 follow the order of the columns.
void CCurvePage::FillTableHeader()
{
    for (int col = 0; col < 3; ++col)
        Table_Curve_Values->SetCell(col, 0, GetText(5832 + col));
}

// Refills the series that follow the model; the reference points and the sweep curves are not
// touched here.
void CCurvePage::FillSeries()
{
    CalibCurveSeries->Clear();
    for (const CurvePoint& p : Model.Points)
        CalibCurveSeries->AddXY(p.X, p.Y, {}, p.Kind == CurvePointKind::Range ? QColor(Qt::yellow) : QColor(Qt::red));
    FillCurveSeries(CalibCurveOriginalSeries, Model.Original, CurvePageGray);
    FillCurveSeries(CalibCurveSelectedPoints, Model.Selected, Qt::blue);
    FillCurveSeries(CalibCurveHelpA, Model.HelpA);
    FillCurveSeries(CalibCurveHelpB, Model.HelpB);
    FillCurveSeries(CalibCurveHelpPoints, Model.HelpPoints);
    // The preview of a removal: the points that stay, drawn as the new curve.
    const bool preview = Model.DeletePreview;
    // While a removal is previewed, guide A takes the place of the working curve as a solid yellow
    // line, and the curve and its selection are hidden. Both states are set in full each time, so
    // leaving the preview brings the dashed gray guide back without a further step.
    CalibCurveHelpA->SetPenStyle(preview ? Qt::SolidLine : Qt::DashLine);
    CalibCurveHelpA->SetSeriesColor(preview ? QColor(Qt::yellow) : CurvePageGray);
    CalibCurveHelpA->SetPointerColor(preview ? QColor(Qt::yellow) : QColor(Qt::red));
    CalibCurveSeries->SetActive(!preview);
    CalibCurveSelectedPoints->SetActive(!preview);
}

void CCurvePage::LanguageChanged()
{
    // First of all, since the captions below are copied from texts that the model renews here.
    Model.RelabelTexts();
    SetCaption(Label_CurveName, Model.CurveName);
    SetCaption(Label_DeviceSetupStepWidth, Model.StepWidthLabel);
    SetCaption(Label_DeviceSetupResultValue, Model.ValueLabel);
    // The column names are cells of the table, which no relabelling reaches.
    FillTableHeader();
}

// Copies the whole state of the model into the controls, so handlers need not know what their
// change affected. While it runs, refreshing_ turns away nested calls and keeps the track bar's
// changes from the model.
void CCurvePage::Refresh()
{
    if (refreshing_)
        return;
    refreshing_ = true;
    FillTable();
    FillSeries();
    // The pending operation's code serves as the box's tag and as the id of its caption.
    SetTag(DeviceSetup_CurveChangeGroupBox, Model.Pending);
    SetCaption(DeviceSetup_CurveChangeGroupBox, GetText(Model.Pending));
    SetCaption(Label_DeviceSetupStepWidth, Model.StepWidthLabel);
    SetCaption(Label_DeviceSetupResultValue, Model.ValueLabel);
    // The buttons carry their texts' ids, so that relabelling the window
    // (the texts loaded, the language switched) names them too.
    for (auto [button, textId] : {std::pair {Button_DeviceSetupUp, Model.UpText},
                                  std::pair {Button_DeviceSetupDown, Model.DownText}}) {
        SetTag(button, textId);
        SetCaption(button, GetText(textId));
    }
    SetControlEnabled(Button_DeviceSetupUp, Model.UpEnabled);
    SetControlEnabled(Button_DeviceSetupDown, Model.DownEnabled);
    SetControlEnabled(Button_DeviceSetupOK, Model.OkEnabled);
    SetControlEnabled(Button_DeviceSetupRollBack, Model.UndoEnabled);
    // The maximum goes first: a position of 15 would not fit under an old maximum of 9.
    DeviceSetup_StepTrackBar->SetMax(Model.TrackMax);
    DeviceSetup_StepTrackBar->SetPosition(Model.TrackPosition);
    // Called while refreshing_ is still set, so a Refresh set off by the tree's reaction is
    // dropped.
    if (OnTreeEnabled)
        OnTreeEnabled(Model.TreeEnabled);
    refreshing_ = false;
}

// Lays out chart and column by hand, as the page has no layout. At the starting size of 700 by 470
// the column begins at 700 - 185 - 4 = 511, and the chart fills the width before it.
void CCurvePage::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Where the page is lower than the column needs, the column scrolls and
    // its scroll bar widens it.
    const int room = std::max(0, height() - CurvePageTop);
    const bool scrolls = room < CurveColumnLeastHeight;
    const int bar = scrolls ? CurveColumnScroll->verticalScrollBar()->sizeHint().width() : 0;
    const int columnWidth = CurvePageTableWidth + bar;
    // The column never starts left of 200, which keeps at least 192 pixels of width for the chart
    // on a narrow page.
    const int columnLeft = std::max(200, width() - columnWidth - 4);
    CalibChart->setGeometry(4, CurvePageTop, columnLeft - 8, std::max(0, height() - CurvePageTop - 4));
    CurveColumnScroll->setGeometry(columnLeft, CurvePageTop, columnWidth, room);
    // The table takes up the spare height: with 446 pixels of room it gets 446 - 200 = 246. With
    // less than 280 the column keeps 280, the table its least 80, and the rest is reached by
    // scrolling.
    const int columnHeight = std::max(room, CurveColumnLeastHeight);
    CurveColumn->resize(CurvePageTableWidth, columnHeight);
    Table_Curve_Values->setGeometry(0, 0, CurvePageTableWidth, columnHeight - CurveColumnBelowTable);
    // QRect::bottom() is the last pixel inside, one less than top plus height. A table 246 high
    // ends at 245, so the box starts at 249, the undo button at 413 and ends at 437, 9 short of
    // 446.
    const int boxTop = Table_Curve_Values->geometry().bottom() + 4;
    DeviceSetup_CurveChangeGroupBox->setGeometry(0, boxTop, CurvePageTableWidth, 160);
    Button_DeviceSetupRollBack->setGeometry(0, boxTop + 164, CurvePageTableWidth, 24);
}
