// The curve page as a widget: the table and the chart of a shown curve,
// selecting in both, the change menu's enabling and the import caption, a
// drag on the chart, and pictures of the page for a person to look at.
#include "app/Texts.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurvePage.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DialogScript.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

class CurvePageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts_.Install();
        NewPage();
    }
    // A page as the window first shows it, nothing chosen in it yet.
    void NewPage()
    {
        page_ = std::make_unique<CCurvePage>();
        page_->Prompt = [this](const std::string&, const std::string&, const std::string&, const std::string&) {
            return promptAnswer_;
        };
        page_->resize(760, 520);
        page_->show();
    }
    void TearDown() override
    {
        page_->DeviceSetupCalibCurveChange_PopupMenu->hide();
        page_.reset();
    }
    // A set with one curve of these (secondary, primary) points.
    void Show(const std::vector<std::pair<int, int>>& points)
    {
        set_ = std::make_unique<CCalibrationSet>();
        CCalibrationCurve* curve = CurveOfPoints(points);
        curve->Name = "Weizen";
        set_->AddCurve(curve);
        page_->ShowCalibrationCurve(nullptr, set_.get(), 1);
        Application->ProcessMessages();
    }
    void PressCell(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QRect cell = page_->Table_Curve_Values->CellRect(col, row);
        ASSERT_FALSE(cell.isEmpty()) << col << "," << row;
        page_->Table_Curve_ValuesMouseDown(Qt::LeftButton, modifiers, cell.center().x(), cell.center().y());
    }
    // The chart pixel of a working-curve point.
    QPoint PixelOf(int index)
    {
        CChart* chart = page_->CalibChart;
        return {chart->BottomAxis().CalcPosValue(page_->CalibCurveSeries->XValue(index)),
                chart->LeftAxis().CalcPosValue(page_->CalibCurveSeries->YValue(index))};
    }
    void Mouse(QEvent::Type type, QPoint pos)
    {
        QMouseEvent event(type, QPointF(pos), page_->CalibChart->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(page_->CalibChart, &event);
    }
    // The user walks the open menu down to item with the keys.
    static void WalkTo(QMenu* menu, QAction* item)
    {
        ASSERT_TRUE(menu->isVisible());
        for (int i = 0; i < 30 && menu->activeAction() != item; ++i)
            UserKey(menu, Qt::Key_Down);
        ASSERT_EQ(menu->activeAction(), item) << item->objectName().toStdString();
    }
    // ... and takes it with Enter.
    static void ChooseByKeys(QMenu* menu, QAction* item)
    {
        ASSERT_NO_FATAL_FAILURE(WalkTo(menu, item));
        UserKey(menu, Qt::Key_Return);
    }
    // Where the change menu opens at a data row: the middle of its primary
    // value's cell.
    QPoint AtRow(int row) const
    {
        TStringGrid* grid = page_->Table_Curve_Values;
        return grid->viewport()->mapToGlobal(grid->CellRect(1, row).center());
    }
    void SavePicture(const char* name)
    {
        page_->DeviceSetupCalibCurveChange_PopupMenu->hide();
        Application->ProcessMessages();
        const QString folder = QString::fromUtf8(KELMO_SCREENSHOT_FOLDER);
        QDir().mkpath(folder);
        const QPixmap picture = page_->grab();
        ASSERT_FALSE(picture.isNull());
        ASSERT_TRUE(picture.save(folder + "/" + name, "PNG"));
    }

    CTexts texts_;
    ScopedDialogScript dialogs_;
    std::unique_ptr<CCurvePage> page_;
    std::unique_ptr<CCalibrationSet> set_;
    int promptAnswer_ = 2;
};

const std::vector<std::pair<int, int>> FallingSix = {{600, 500},  {500, 1000}, {400, 1500},
                                                     {300, 2000}, {200, 2500}, {100, 3000}};

TEST_F(CurvePageTest, TableAndSeriesOfAFallingCurve)
{
    Show(FallingSix);
    TStringGrid* grid = page_->Table_Curve_Values;
    EXPECT_EQ(GetCaption(page_->Label_CurveName), "Weizen");
    EXPECT_EQ(grid->RowCount(), 7);
    EXPECT_EQ(grid->Cell(0, 0), GetText(5832));
    EXPECT_EQ(grid->Cell(1, 1), "500");
    EXPECT_EQ(grid->Cell(2, 1), "600");
    EXPECT_EQ(grid->Cell(0, 6), "6");
    ASSERT_EQ(page_->CalibCurveSeries->Count(), 6);
    EXPECT_EQ(page_->CalibCurveSeries->XValue(0), 100);
    EXPECT_EQ(page_->CalibCurveSeries->PointColor(0), QColor(Qt::red));
    EXPECT_EQ(page_->CalibCurveOriginalSeries->Count(), 6);
    EXPECT_EQ(GetCaption(page_->DeviceSetup_CurveChangeGroupBox), GetText(CurveOp::Idle));
    EXPECT_FALSE(page_->Button_DeviceSetupOK->isEnabled());
    EXPECT_FALSE(page_->Button_DeviceSetupRollBack->isEnabled());

    // Row 1 is the last point of the series.
    PressCell(1, 1);
    EXPECT_EQ(page_->Model.SelectedCurvePoint, 5);
    ASSERT_EQ(page_->CalibCurveSelectedPoints->Count(), 1);
    EXPECT_EQ(page_->CalibCurveSelectedPoints->YValue(0), 500);
    EXPECT_EQ(grid->Selection().Top, 1);
    // Dragging down the table widens the selection.
    const QRect row3 = grid->CellRect(1, 3);
    page_->Table_Curve_ValuesMouseMove(true, row3.center().x(), row3.center().y());
    EXPECT_EQ(page_->Model.SelectedCurvePoint, 3);
    EXPECT_EQ(page_->CalibCurveSelectedPoints->Count(), 3);
    EXPECT_EQ(grid->Selection().Bottom, 3);
    // The "Index" header selects every point; the menu then offers 12/16 bit
    // and the export, not the deletion.
    PressCell(0, 0);
    EXPECT_EQ(page_->CalibCurveSelectedPoints->Count(), 6);
    ASSERT_TRUE(page_->PrepareChangeMenu());
    EXPECT_TRUE(page_->CurveChange_12togle16->isEnabled());
    EXPECT_TRUE(page_->CurveChange_Export->isEnabled());
    EXPECT_FALSE(page_->CurveChange_delete_point->isEnabled());
    // Another header cell clears the selection; the menu stays closed.
    PressCell(2, 0);
    EXPECT_EQ(page_->Model.SelectedCurvePoint, -1);
    EXPECT_FALSE(page_->PrepareChangeMenu());
}

TEST_F(CurvePageTest, ClipboardCaptionAndChartClickAndDrag)
{
    Show(FallingSix);
    QGuiApplication::clipboard()->setText("1\t2\n3\t4\n5\t6\n7\t8\n9\t10\n");
    PressCell(1, 2);
    PressCell(1, 4, Qt::ShiftModifier);
    EXPECT_EQ(page_->CalibCurveSelectedPoints->Count(), 3);
    ASSERT_TRUE(page_->PrepareChangeMenu());
    EXPECT_TRUE(page_->CurveChange_Clipboard->isEnabled());
    EXPECT_EQ(GetCaption(page_->CurveChange_Clipboard), GetText(CurveOp::Import) + "(2x3)");
    QGuiApplication::clipboard()->setText("0\t2\n");
    ASSERT_TRUE(page_->PrepareChangeMenu());
    EXPECT_FALSE(page_->CurveChange_Clipboard->isEnabled());
    EXPECT_EQ(GetCaption(page_->CurveChange_Clipboard), GetText(CurveOp::Import));

    // A press on a curve point selects it and opens the menu.
    page_->DeviceSetupCalibCurveChange_PopupMenu->hide();
    const QPoint point2 = PixelOf(2);
    Mouse(QEvent::MouseButtonPress, point2);
    Mouse(QEvent::MouseButtonRelease, point2);
    EXPECT_EQ(page_->Model.SelectedCurvePoint, 2);
    EXPECT_EQ(page_->Table_Curve_Values->Selection().Top, 4);
    EXPECT_TRUE(page_->DeviceSetupCalibCurveChange_PopupMenu->isVisible());
    page_->DeviceSetupCalibCurveChange_PopupMenu->hide();

    // Move up: a press on the selected point and a release higher up steps
    // by the drag.
    page_->CurveChange_move_y->trigger();
    EXPECT_EQ(GetCaption(page_->DeviceSetup_CurveChangeGroupBox), GetText(CurveOp::MoveY));
    EXPECT_TRUE(page_->Button_DeviceSetupOK->isEnabled());
    const double before = page_->CalibCurveSeries->YValue(2);
    Mouse(QEvent::MouseButtonPress, point2);
    EXPECT_EQ(page_->CurveDragStart, point2);
    Mouse(QEvent::MouseButtonRelease, point2 - QPoint(0, 30));
    EXPECT_EQ(page_->CurveDragStart, QPoint(-2, -2));
    EXPECT_GT(page_->CalibCurveSeries->YValue(2), before);
    EXPECT_LT(page_->CalibCurveSeries->YValue(2), 2500);
    // A press on the empty chart starts no drag.
    Mouse(QEvent::MouseButtonPress, QPoint(page_->CalibChart->ChartRect().left() + 2, 30));
    EXPECT_EQ(page_->CurveDragStart, QPoint(-2, -2));
    page_->Button_DeviceSetupOK->click();
    EXPECT_EQ(set_->State, 2);
    EXPECT_TRUE(page_->Button_DeviceSetupRollBack->isEnabled());
    page_->Button_DeviceSetupRollBack->click();
    EXPECT_EQ(page_->CalibCurveSeries->YValue(2), before);
}

// Without a pointer: the arrow keys choose the points in the table (Shift
// with them a range), the menu key opens the change menu at the current row,
// a step operation chosen there hands the keys to its buttons, Shift+F10
// opens the menu from those too, and OK completes the change.
TEST_F(CurvePageTest, AStepChangeIsMadeByKeysAlone)
{
    Show(FallingSix);
    TStringGrid* grid = page_->Table_Curve_Values;
    QMenu* menu = page_->DeviceSetupCalibCurveChange_PopupMenu;
    FocusOn(grid);
    UserKey(grid, Qt::Key_Down);
    EXPECT_EQ(page_->Model.SelectedCurvePoint, 5) << "row 1 is the last point of a falling curve";
    UserKey(grid, Qt::Key_Down);
    UserKey(grid, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(page_->Model.SelectedCurvePoint, 3);
    ASSERT_EQ(page_->CalibCurveSelectedPoints->Count(), 2);
    EXPECT_EQ(grid->Selection(), (TGridRect{1, 2, 2, 3}));

    UserKey(grid, Qt::Key_Menu);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->geometry().topLeft(), AtRow(3)) << "the menu opens at the current row";
    ASSERT_NO_FATAL_FAILURE(ChooseByKeys(menu, page_->CurveChange_move_y));
    EXPECT_FALSE(menu->isVisible());
    ASSERT_EQ(page_->Model.Pending, CurveOp::MoveY);
    ASSERT_EQ(QApplication::focusWidget(), page_->Button_DeviceSetupUp);
    const double before = page_->CalibCurveSeries->YValue(3);
    UserKey(page_->Button_DeviceSetupUp, Qt::Key_Space);
    const double raised = page_->CalibCurveSeries->YValue(3);
    EXPECT_GT(raised, before);

    // The menu from a button of the change box, closed again by Escape: the
    // change stays pending.
    UserKey(page_->Button_DeviceSetupUp, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->geometry().topLeft(), AtRow(3));
    UserKey(menu, Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(page_->Model.Pending, CurveOp::MoveY);

    UserKey(page_->Button_DeviceSetupUp, Qt::Key_Tab);
    UserKey(page_->Button_DeviceSetupUp, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page_->Button_DeviceSetupOK);
    UserKey(page_->Button_DeviceSetupOK, Qt::Key_Space);
    EXPECT_EQ(page_->Model.Pending, CurveOp::Idle);
    EXPECT_EQ(set_->State, 2);
    // Row 3 of the table is the curve's third point, its primary value raised.
    EXPECT_EQ(set_->Curve(0)->PrimaryValues[2], static_cast<int>(std::trunc(raised + 0.5)));
}

// Each kind of change of the menu by keys: the points chosen with the
// arrows (Ctrl+A all of them), the menu opened by either key, the item (or
// the item of the turn's submenu) taken with Enter.
TEST_F(CurvePageTest, EveryKindOfChangeIsReachedByKeys)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> choose;
        Qt::Key open;
        Qt::KeyboardModifiers openModifiers;
        QAction* CCurvePage::*item;
        QAction* CCurvePage::*subItem;
        std::function<void(CCurvePage&, const CCalibrationSet&)> check;
    };
    const std::vector<Case> cases{
        {"add a point", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}}, Qt::Key_Menu,
         Qt::NoModifier, &CCurvePage::CurveChange_add_point_right, nullptr,
         [](CCurvePage&, const CCalibrationSet& set) { EXPECT_EQ(set.Curve(0)->PointCount, 7); }},
        {"delete points",
         {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::ShiftModifier}},
         Qt::Key_F10,
         Qt::ShiftModifier, &CCurvePage::CurveChange_delete_point, nullptr,
         [](CCurvePage&, const CCalibrationSet& set) { EXPECT_EQ(set.Curve(0)->PointCount, 4); }},
        {"convert to 16 bit", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_A, Qt::ControlModifier}}, Qt::Key_Menu, Qt::NoModifier,
         &CCurvePage::CurveChange_12togle16, nullptr,
         [](CCurvePage&, const CCalibrationSet& set) { EXPECT_EQ(set.Curve(0)->PrimaryValues[1], 16000); }},
        {"turn points", {{Qt::Key_Down, Qt::NoModifier}, {Qt::Key_Down, Qt::ShiftModifier}}, Qt::Key_F10,
         Qt::ShiftModifier, &CCurvePage::CurveChange_turn_around_Point,
         &CCurvePage::CurveChange_turn_around_PointMiddle,
         [](CCurvePage& page, const CCalibrationSet&) {
             EXPECT_EQ(page.Model.Pending, CurveOp::Turn);
             EXPECT_EQ(QApplication::focusWidget(), page.Button_DeviceSetupUp);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewPage();
        Show(FallingSix);
        TStringGrid* grid = page_->Table_Curve_Values;
        QMenu* menu = page_->DeviceSetupCalibCurveChange_PopupMenu;
        FocusOn(grid);
        for (const auto& [key, modifiers] : c.choose)
            UserKey(grid, key, modifiers);
        UserKey(grid, c.open, c.openModifiers);
        if (c.subItem) {
            QAction* parent = (*page_).*c.item;
            ASSERT_NO_FATAL_FAILURE(WalkTo(menu, parent));
            UserKey(menu, Qt::Key_Right);
            ASSERT_NO_FATAL_FAILURE(ChooseByKeys(parent->menu(), (*page_).*c.subItem));
        } else {
            ASSERT_NO_FATAL_FAILURE(ChooseByKeys(menu, (*page_).*c.item));
        }
        EXPECT_FALSE(menu->isVisible());
        c.check(*page_, *set_);
    }
}

TEST_F(CurvePageTest, DeletingPointsAsksFirst)
{
    Show(FallingSix);
    PressCell(1, 3);
    promptAnswer_ = 1;
    page_->CurveChange_delete_point->trigger();
    EXPECT_EQ(page_->CalibCurveSeries->Count(), 6);
    EXPECT_TRUE(page_->CalibCurveSeries->Active());
    promptAnswer_ = 2;
    PressCell(1, 3);
    page_->CurveChange_delete_point->trigger();
    EXPECT_EQ(page_->CalibCurveSeries->Count(), 5);
    EXPECT_EQ(page_->Table_Curve_Values->RowCount(), 6);
    EXPECT_EQ(set_->Curve(0)->PointCount, 5);
}

// A language switch names the table's columns in the new language.
TEST_F(CurvePageTest, TheTableHeaderFollowsALanguageSwitch)
{
    Show(FallingSix);
    const std::string german = page_->Table_Curve_Values->Cell(1, 0);
    texts_.Language = CTexts::English;
    page_->LanguageChanged();
    TStringGrid* grid = page_->Table_Curve_Values;
    EXPECT_NE(grid->Cell(1, 0), german);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(grid->Cell(col, 0), GetText(5832 + col)) << col;
    texts_.Language = CTexts::German;
}

// The page on the sheet of a page control, as the device-setup view holds
// it: its tab shows only while a curve is in focus, and the validation
// points stay with the curve they were put on.
TEST_F(CurvePageTest, TheTabAndTheValidationPointsFollowTheShownCurve)
{
    QTabWidget tabs;
    auto* sheet = new QWidget;
    tabs.addTab(new QWidget, "parameters");
    tabs.addTab(sheet, "curve");
    auto* page = new CCurvePage(sheet);
    CCalibrationSet set;
    set.AddCurve(CurveOfPoints({{0, 100}, {50, 200}, {100, 300}}));
    set.AddCurve(CurveOfPoints({{0, 100}, {80, 400}}));
    tabs.show();

    page->ShowCalibrationCurve(nullptr, &set, 1);
    EXPECT_TRUE(tabs.isTabVisible(1));
    CChartSeries* points = page->CalibCurve_RefPoints;
    points->AddXY(50, 210);
    points->SetActive(true);
    // Showing the same curve again (a parameter changed) keeps them, and so
    // does a visit elsewhere, which hides the tab.
    page->ShowCalibrationCurve(nullptr, &set, 1);
    EXPECT_EQ(points->Count(), 1);
    page->ShowCalibrationCurve(nullptr, &set, -1);
    EXPECT_FALSE(tabs.isTabVisible(1));
    page->ShowCalibrationCurve(nullptr, &set, 1);
    EXPECT_TRUE(tabs.isTabVisible(1));
    EXPECT_EQ(points->Count(), 1);
    EXPECT_TRUE(points->Active());
    // Another curve does not show them.
    page->ShowCalibrationCurve(nullptr, &set, 2);
    EXPECT_EQ(points->Count(), 0);
    EXPECT_FALSE(points->Active());
}

TEST_F(CurvePageTest, Pictures)
{
    Show(FallingSix);
    SavePicture("CurvePage_falling.png");
    PressCell(1, 2);
    PressCell(1, 5, Qt::ShiftModifier);
    page_->CurveChange_turn_around_PointMiddle->trigger();
    EXPECT_EQ(page_->Model.Pending, CurveOp::Turn);
    EXPECT_EQ(page_->CalibCurveHelpA->Count(), 2);
    EXPECT_EQ(page_->CalibCurveHelpPoints->Count(), 1);
    page_->Button_DeviceSetupUp->click();
    SavePicture("CurvePage_turn.png");
    EXPECT_FALSE(page_->DeviceSetup_StepTrackBar->isHidden());
}

} // namespace
