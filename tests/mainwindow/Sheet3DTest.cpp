// The main window's 3D sheet: its turn and export buttons, its right click
// and the callback of the view's menu. Offscreen there is no OpenGL, so the
// view has no panel; what the sheet does with the view's modes is the same.
#include "tests/mainwindow/MainWindowFixture.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "platform/Application.h"
#include "mainwindow/Sheet3D.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "views/Animation3D.h"
#include "views/OpenGLAPPanel.h"
#include "views/Plot3DSheet.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "workspace/Workspace.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeWidgetItem>

#include <functional>
#include <memory>
#include <string>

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
        form->Plot3D.reset(new CMessfeld3DPlot(form, form->Views->Page3DPlot, &field, form->ReportSourceControl.ControlSlot(),
                                               form->Menu_AddReportElement));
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

// Each status text of the view, and how the user brings it up.
struct StatusStep {
    const char* What;
    std::function<void(TMainForm&)> Do;
    int TextId;
};

TEST_F(Sheet3D, TheStatusLineCoversNoControlInEitherLanguage)
{
    QWidget* sheet = form->Views->Page3DPlot;
    SetActiveSheet(sheet);
    const StatusStep steps[] = {
        {"animation on", [](TMainForm& f) { f.Views->Button_3DPlot_ChangeView->click(); }, 5210},
        {"animation off", [](TMainForm& f) { f.Views->Button_3DPlot_ChangeView->click(); }, 5208},
        {"zoom", [](TMainForm& f) { f.Plot3D->ItemZoom->trigger(); }, 5209},
        {"layer distance", [](TMainForm& f) { f.Plot3D->ItemLayerDistance->trigger(); }, 5211},
        {"tilt", [](TMainForm& f) { f.Plot3D->ItemTilt->trigger(); }, 5218},
    };
    for (int language : {1, 2}) {
        form->SpracheSubMenue_xClick(form->SpracheSubMenue_x[language]);
        Application->ProcessMessages();
        // The close at the end of a round closed the field as well: it is
        // opened again, or the views' deferred rebuild (armed by the
        // language's new captions) would close the new view as it found no
        // open field.
        form->Workspace.ShowField(&field);
        OpenView();
        QLabel* status = form->Plot3D->StatusLabel;
        for (const StatusStep& step : steps) {
            step.Do(*form);
            Application->ProcessMessages();
            SCOPED_TRACE(std::string("language ") + std::to_string(language) + ", " + step.What);
            EXPECT_EQ(GetCaption(status), Optionen->GetText(step.TextId));
            EXPECT_TRUE(status->isVisibleTo(sheet));
            const QRect text = status->geometry();
            EXPECT_TRUE(sheet->rect().contains(text)) << "the text stays on the sheet";
            EXPECT_GE(text.height(), status->heightForWidth(text.width())) << "every line of the text shows";
            for (QWidget* control : sheet->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (control != status && control->isVisibleTo(sheet)) {
                    EXPECT_FALSE(text.intersects(control->geometry())) << control->objectName().toStdString();
                }
        }
        form->Views->Button_Close_3DPlot->click();
        EXPECT_EQ(form->Plot3D, nullptr);
    }
}

TEST_F(Sheet3D, WithoutOpenGLThePageShowsItsStatusLineAndItsButtonsWork)
{
    // Where no OpenGL widget can be shown (offscreen) the view has no panel.
    if (TOpenGLAPPanel::OpenGLAvailable())
        GTEST_SKIP() << "this display shows OpenGL widgets";
    QWidget* sheet = form->Views->Page3DPlot;
    SetActiveSheet(sheet);
    CQelDatei project(projects_ + "/p.qel");
    auto* shown = new CMessfeld();
    shown->Init(MF_TYPE_2D_LAYERS, 3, 4, 2, nullptr, false);
    project.Fields.push_back(std::unique_ptr<CMessfeld>(shown));
    form->Workspace.SetCurrentProjectFile(&project);
    form->ShowDeviceFileField(0, -1);
    ASSERT_NE(form->Plot3D, nullptr);
    EXPECT_EQ(form->Plot3D->Panel, nullptr);
    QLabel* status = form->Plot3D->StatusLabel;
    EXPECT_TRUE(status->isVisibleTo(sheet));
    EXPECT_FALSE(GetCaption(status).empty());
    EXPECT_TRUE(sheet->rect().contains(status->geometry()));
    // The page's buttons and the sheet's right click do no harm.
    form->Views->Button_3DPlot_ChangeView->click();
    form->Views->Button_3DPlot_ChangeView->click();
    form->Views->Button_3DPlot_Export->click();
    RightClickSheet();
    form->Sheet3D->ResizeView(sheet);
    EXPECT_TRUE(status->isVisibleTo(sheet));
    form->Views->Button_Close_3DPlot->click();
    EXPECT_EQ(form->Plot3D, nullptr);
    form->Workspace.SetCurrentProjectFile(nullptr);
}

TEST_F(Sheet3D, AFieldClosedWhileTheViewTurnsItsModesClosesTheViewAfterwards)
{
    // The close arrives with the messages the view processes when a mode
    // changes; the view goes once that change has returned.
    OpenView();
    QPointer<QLabel> status = form->Plot3D->StatusLabel;
    QTimer::singleShot(0, form, [this] { form->Workspace.CloseFieldOf(nullptr, &field); });
    form->Views->Button_3DPlot_ChangeView->click();
    EXPECT_EQ(form->Plot3D, nullptr);
    EXPECT_TRUE(status.isNull());
    EXPECT_EQ(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(GetTag(form->Views->Button_3DPlot_ChangeView), 5202);
}

} // namespace
