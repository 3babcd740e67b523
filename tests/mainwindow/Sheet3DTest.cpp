// The main window's 3D sheet: its turn and export buttons, its right click
// and the callback of the view's menu. Offscreen there is no OpenGL, so the
// view has no panel; what the sheet does with the view's modes is the same.
#include "tests/mainwindow/MainWindowFixture.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "mainwindow/Sheet3D.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "views/Animation3D.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <memory>

namespace {

class Sheet3D : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
        form->PopupMenu = [this](QMenu* menu, QPoint) { popups.push_back(menu); };
        field.Init(MF_TYPE_2D_LAYERS, 3, 4, 2, nullptr, false);
        form->Workspace.SetCurrentMessfeld(&field);
    }
    void TearDown() override
    {
        form->Workspace.SetCurrentFieldNode(nullptr);
        form->Workspace.SetCurrentMessfeld(nullptr);
        MainWindowTest::TearDown();
    }
    void OpenView()
    {
        form->Plot3D = new CMessfeld3DPlot(form, form->Views->Page3DPlot, &field, form->ReportSourceControl.ControlSlot(),
                                           form->Menu_AddReportElement);
        form->Plot3D->PopupHook = form->PopupMenu;
        form->Plot3D->BuildScene(On3DViewChanged);
        form->Views->Plot3DOpened();
    }
    void RightClickSheet()
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(300, 300), QPointF(300, 300), Qt::RightButton,
                          Qt::RightButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->Views->Page3DPlot, &press);
    }

    TMainForm* form = nullptr;
    CMessfeld field;
    std::vector<QMenu*> popups;
};

TEST_F(Sheet3D, ChangeViewButtonTurnsTheAnimationOnAndOff)
{
    QPushButton* turn = form->Views->Button_3DPlot_ChangeView;
    QPushButton* exportButton = form->Views->Button_3DPlot_Export;
    turn->click(); // no view: nothing
    EXPECT_EQ(GetTag(turn), 5202);
    OpenView();
    turn->click();
    EXPECT_TRUE(form->Plot3D->Animating);
    EXPECT_EQ(GetTag(turn), 5203);
    EXPECT_EQ(GetCaption(turn), Optionen->GetText(5203));
    EXPECT_FALSE(exportButton->isEnabled());
    // No report menu on the sheet while it turns.
    QTreeWidgetItem node;
    form->Workspace.SetCurrentFieldNode(&node);
    RightClickSheet();
    EXPECT_TRUE(popups.empty());
    turn->click();
    EXPECT_FALSE(form->Plot3D->Animating);
    EXPECT_TRUE(form->Plot3D->Animation->Suspended());
    EXPECT_EQ(GetTag(turn), 5202);
    EXPECT_EQ(GetCaption(turn), Optionen->GetText(5202));
    EXPECT_TRUE(exportButton->isEnabled());
    RightClickSheet();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], form->Menu_AddReportElement);
    // Closing the view while it turns stops its thread first.
    turn->click();
    form->Messfeld_Submenu_SchliessenClick(form->Views->Button_Close_3DPlot);
    EXPECT_EQ(form->Plot3D, nullptr);
    EXPECT_EQ(GetTag(turn), 5202);
}

// The offscreen platform cannot show an OpenGL panel, even where an X
// display beside it (a desktop's terminal, xvfb-run) lets it make contexts:
// the view shows its status line instead, and the window paints.
TEST_F(Sheet3D, WithoutAPlatformThatShowsOpenGLTheViewShowsItsStatusLine)
{
    OpenView();
    EXPECT_EQ(form->Plot3D->Panel, nullptr);
    ASSERT_NE(form->Plot3D->StatusLabel, nullptr);
    EXPECT_FALSE(form->Plot3D->StatusLabel->isHidden());
    EXPECT_FALSE(GetCaption(form->Plot3D->StatusLabel).empty());
    form->repaint();
    QCoreApplication::processEvents();
    EXPECT_FALSE(form->grab().isNull());
}

TEST_F(Sheet3D, TheViewsMenuCallbackEnablesExportOnlyWithoutAMode)
{
    EXPECT_FALSE(On3DViewChanged()) << "no view";
    OpenView();
    QPushButton* exportButton = form->Views->Button_3DPlot_Export;
    const struct {
        std::function<void(CMessfeld3DPlot&)> toggle;
        bool enabled;
    } cases[] = {
        {[](CMessfeld3DPlot& plot) { plot.ToggleZoomMode(nullptr); }, false},
        {[](CMessfeld3DPlot& plot) { plot.ToggleLayerDistanceMode(nullptr); }, false},
        {[](CMessfeld3DPlot& plot) { plot.ToggleTiltMode(nullptr); }, true},
        {[](CMessfeld3DPlot& plot) { plot.ToggleAnimation(nullptr); }, false},
    };
    for (const auto& c : cases) {
        c.toggle(*form->Plot3D);
        EXPECT_TRUE(On3DViewChanged());
        EXPECT_EQ(exportButton->isEnabled(), c.enabled);
        c.toggle(*form->Plot3D);
        EXPECT_TRUE(On3DViewChanged());
        EXPECT_TRUE(exportButton->isEnabled());
    }
    // The sheet's export button opens the report menu while no mode is on.
    exportButton->click();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0], form->Menu_AddReportElement);
}

} // namespace
