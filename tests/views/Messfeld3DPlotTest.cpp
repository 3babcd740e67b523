// The 3D view on a sheet, on a display with OpenGL (a virtual X server).
#include "views/Messfeld3DPlot.h"

#include "views/Animation3D.h"
#include "views/OpenGLAPPanel.h"

#include "tests/support/NormalSettingsTest.h"
#include "tests/support/UserInput.h"
#include "tests/views/Scene3DFixtures.h"

#include "platform/Clock.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace scene3d;

namespace {

int NotifyCount = 0;
bool CountNotify()
{
    ++NotifyCount;
    return true;
}

class Messfeld3DPlotTest : public NormalSettingsTest {
protected:
    void SetUp() override
    {
        NormalSettingsTest::SetUp();
        SetClockSource(&clock_);
        sheet.resize(500, 400);
        exportButton = new QPushButton(&sheet);
        exportButton->setGeometry(0, 2, 100, 25);
        sheet.show();
        NotifyCount = 0;
    }

    void TearDown() override
    {
        plot.reset();
        SetClockSource(nullptr);
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    CMessfeld3DPlot& Open(CMessfeld& field)
    {
        plot = std::make_unique<CMessfeld3DPlot>(&sheet, &sheet, &field, &reportSource, &reportMenu);
        plot->PopupHook = [this](QMenu* menu, QPoint at) { popups.emplace_back(menu, at); };
        plot->BuildScene(CountNotify);
        return *plot;
    }

    std::string Label() const { return GetCaption(plot->StatusLabel); }
    std::string Text(int id) const { return Optionen->GetText(id); }

    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent event(type, QPointF(at), plot->Panel->mapToGlobal(QPointF(at)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), keys);
        QCoreApplication::sendEvent(plot->Panel, &event);
    }

    // Handles the window thread's messages, and runs the clock on to its
    // next timer (the animation's), until done() holds.
    bool PumpUntil(const std::function<bool()>& done, int rounds = 200000)
    {
        for (int i = 0; i < rounds && !done(); ++i) {
            QCoreApplication::processEvents();
            clock_.RunNextTimer();
        }
        return done();
    }

    // Moves only when the test runs it on; no test waits real time.
    ManualClock clock_;
    QWidget sheet;
    QPushButton* exportButton = nullptr;
    QMenu reportMenu;
    QWidget* reportSource = nullptr;
    std::vector<std::pair<QMenu*, QPoint>> popups;
    std::unique_ptr<CMessfeld3DPlot> plot;
};

TEST_F(Messfeld3DPlotTest, BuildsItsSceneAndDrawsOnEveryPaint)
{
    auto field = LayerField({0x0000FF, 0x00FF00}, 1);
    CMessfeld3DPlot& view = Open(*field);
    ASSERT_NE(view.Panel, nullptr);
    ASSERT_TRUE(view.Panel->HasContext()) << view.Panel->LastErrorText;
    EXPECT_EQ(view.BuildProgress, -2);
    EXPECT_EQ(view.TextureCount, 2);
    EXPECT_EQ(view.StartLayer, 1);
    EXPECT_EQ(field->CurrentLayerIndex, 1);
    EXPECT_EQ(Label(), Text(5208));
    // A switch of the language keeps the state the line tells, in the new
    // language (not the caption the view started with).
    ASSERT_TRUE(Optionen->SetLanguage(Optionen->Texts.Language == CTexts::German ? CTexts::English : CTexts::German));
    Optionen->LocaliseControls(&sheet);
    EXPECT_EQ(Label(), Text(5208));
    // Below the status label, which lies below the sheet's buttons, and
    // over the rest of the sheet.
    const QRect label = view.StatusLabel->geometry();
    EXPECT_GT(label.top(), exportButton->geometry().bottom());
    EXPECT_EQ(view.Panel->geometry(), QRect(4, label.bottom() + 5, 496, 400 - label.bottom() - 5));
    EXPECT_EQ(view.RenderCount, 1);
    EXPECT_TRUE(view.ItemLayerDistance->isEnabled());
    EXPECT_FALSE(view.ItemAnimation->isVisible());
    ASSERT_NE(view.ItemReport, nullptr);

    const int before = view.RenderCount;
    view.Panel->repaint();
    PumpUntil([&] { return view.RenderCount > before; });
    EXPECT_GT(view.RenderCount, before);

    // The sheet grows: the panel follows and the view renders.
    sheet.resize(600, 450);
    view.ResizeView();
    const QRect wider = view.StatusLabel->geometry();
    EXPECT_EQ(wider.width(), 592);
    EXPECT_EQ(view.Panel->geometry(), QRect(4, wider.bottom() + 5, 596, 450 - wider.bottom() - 5));
    EXPECT_FALSE(RenderBusy);
}

TEST_F(Messfeld3DPlotTest, ModesAreExclusiveWithTheirTagsAndTexts)
{
    auto field = LayerField({0x0000FF, 0x00FF00}, 0);
    CMessfeld3DPlot& view = Open(*field);
    struct Step {
        void (CMessfeld3DPlot::*toggle)(QObject*);
        const char* modes; // zoom, layer distance, tilt, animation
        int zoomTag, layerTag, tiltTag, animationTag, label;
    };
    const Step steps[] = {
        {&CMessfeld3DPlot::ToggleZoomMode, "z---", 5205, 5200, 5216, 5202, 5209},
        {&CMessfeld3DPlot::ToggleTiltMode, "--t-", 5201, 5200, 5217, 5202, 5218},
        {&CMessfeld3DPlot::ToggleAnimation, "---a", 5201, 5200, 5216, 5203, 5210},
        {&CMessfeld3DPlot::ToggleZoomMode, "z---", 5205, 5200, 5216, 5202, 5209},
        {&CMessfeld3DPlot::ToggleLayerDistanceMode, "-l--", 5201, 5204, 5216, 5202, 5211},
        {&CMessfeld3DPlot::ToggleLayerDistanceMode, "----", 5201, 5200, 5216, 5202, 5208},
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(++n);
        (view.*step.toggle)(nullptr);
        const std::string modes = {view.ZoomMode ? 'z' : '-', view.LayerDistanceMode ? 'l' : '-',
                                   view.TiltMode ? 't' : '-', view.Animating ? 'a' : '-'};
        EXPECT_EQ(modes, step.modes);
        EXPECT_EQ(GetTag(view.ItemZoom), step.zoomTag);
        EXPECT_EQ(GetTag(view.ItemLayerDistance), step.layerTag);
        EXPECT_EQ(GetTag(view.ItemTilt), step.tiltTag);
        EXPECT_EQ(GetTag(view.ItemAnimation), step.animationTag);
        EXPECT_EQ(GetCaption(view.ItemZoom), Text(step.zoomTag));
        EXPECT_EQ(Label(), Text(step.label));
        // Resuming only wakes the thread; give it the time to leave its pause.
        PumpUntil([&] { return view.Animation->Suspended() == !view.Animating; });
        EXPECT_EQ(view.Animation->Suspended(), !view.Animating) << "the thread follows the mode";
    }
}

TEST_F(Messfeld3DPlotTest, MenusFollowTheModes)
{
    auto field = LayerField({0x0000FF}, 0);
    CMessfeld3DPlot& view = Open(*field);
    EXPECT_FALSE(view.ItemLayerDistance->isEnabled()) << "one layer cannot spread";

    // Right click: the view's menu, with the report item while no mode is on.
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, view.PopupMenu);
    EXPECT_TRUE(view.ItemReport->isEnabled());
    EXPECT_EQ(NotifyCount, 1) << "the main window hears of the closed menu";
    view.ToggleZoomMode();
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
    EXPECT_FALSE(view.ItemReport->isEnabled());
    // The report menu does nothing while a mode is on.
    popups.clear();
    view.ShowReportMenu(exportButton);
    EXPECT_TRUE(popups.empty());
    EXPECT_EQ(reportSource, nullptr);
    view.ToggleZoomMode();
    view.ShowReportMenu(exportButton);
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_EQ(popups[0].first, &reportMenu);
    EXPECT_EQ(popups[0].second, exportButton->mapToGlobal(QPoint(0, exportButton->height())));
    EXPECT_EQ(reportSource, view.Panel);

    // No menu at all while the animation runs.
    popups.clear();
    view.ToggleAnimation();
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
    EXPECT_TRUE(popups.empty());
    view.ToggleAnimation();

    // The view goes: the report source no longer names its panel.
    plot.reset();
    EXPECT_EQ(reportSource, nullptr);
}

TEST_F(Messfeld3DPlotTest, AClickRendersOnceAndADragMovesTheScene)
{
    auto field = LayerField({0x0000FF, 0x00FF00}, 0);
    CMessfeld3DPlot& view = Open(*field);
    const float panX = view.PanX, panY = view.PanY, distance = view.Distance;
    const int before = view.RenderCount;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 100});
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 100});
    EXPECT_EQ(view.RenderCount, before + 1);
    EXPECT_EQ(view.PanX, panX);
    EXPECT_EQ(view.PanY, panY);

    // Ctrl-drag upwards by a quarter of the panel's height in two moves.
    const int quarter = view.Panel->height() / 4;
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, {100, 200});
    Mouse(QEvent::MouseMove, Qt::LeftButton, {100, 200 - quarter / 2}, Qt::ControlModifier);
    Mouse(QEvent::MouseMove, Qt::LeftButton, {100, 200 - quarter}, Qt::ControlModifier);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 200 - quarter}, Qt::ControlModifier);
    EXPECT_NEAR(view.Distance, distance - 20.0 * quarter / view.Panel->height(), 1e-4);
    EXPECT_EQ(view.PanX, panX);
}

// The view by keys alone: Tab reaches the panel; the arrows drag (Ctrl: zoom); the menu key and Shift+F10 open the view's own
// menu, whose modes the menu's keys turn on, and the arrows then do that.
TEST_F(Messfeld3DPlotTest, TheViewWorksByKeys)
{
    auto field = LayerField({0x0000FF, 0x00FF00}, 0);
    CMessfeld3DPlot& view = Open(*field);
    ASSERT_TRUE(view.Panel->HasContext()) << view.Panel->LastErrorText;
    view.PopupHook = nullptr; // the view's own menu, as the user gets it
    for (int i = 0; i < 10 && sheet.focusWidget() != view.Panel; ++i)
        UserKey(&sheet, Qt::Key_Tab);
    ASSERT_EQ(sheet.focusWidget(), view.Panel);

    const double step = 20.0 * (view.Panel->height() / 20) / view.Panel->height();
    const float distance = view.Distance;
    UserKey(&sheet, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_NEAR(view.Distance, distance - step, 1e-4);
    const float panX = view.PanX;
    UserKey(&sheet, Qt::Key_Left);
    EXPECT_LT(view.PanX, panX) << "the scene follows the way left";

    // The menu's keys, given as soon as it shows.
    std::vector<std::vector<Qt::Key>> answers;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible() || answers.empty())
            return;
        const std::vector<Qt::Key> keys = answers.front();
        answers.erase(answers.begin());
        for (const Qt::Key key : keys)
            UserKey(menu, key);
    });
    user.start(1);
    // The second item: zooming on; then every arrow zooms.
    answers.push_back({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    UserKey(&sheet, Qt::Key_Menu);
    EXPECT_TRUE(view.ZoomMode);
    EXPECT_EQ(Label(), Text(5209));
    EXPECT_EQ(NotifyCount, 1);
    const float zoomed = view.Distance;
    UserKey(&sheet, Qt::Key_Up);
    EXPECT_NEAR(view.Distance, zoomed - step, 1e-4);
    // Shift+F10: the fourth visible item turns tilting on (zooming off).
    answers.push_back({Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});
    UserKey(&sheet, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(view.TiltMode);
    EXPECT_FALSE(view.ZoomMode);
    const float tilt = view.Tilt;
    UserKey(&sheet, Qt::Key_Up);
    EXPECT_GT(view.Tilt, tilt);
    // Escape closes the menu and changes nothing.
    answers.push_back({Qt::Key_Escape});
    UserKey(&sheet, Qt::Key_Menu);
    EXPECT_TRUE(view.TiltMode);
    EXPECT_EQ(NotifyCount, 3);
    user.stop();
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(sheet.focusWidget(), view.Panel);
}

// Cells without a value show the page in 3D as on the 2D map, not the
// profile's first colour, as if they were the lowest readings.
TEST_F(Messfeld3DPlotTest, CellsWithoutAValueShowThePageAsOnTheMap)
{
    const QColor pageColour(200, 210, 220);
    QPalette page = sheet.palette();
    page.setColor(QPalette::Window, pageColour);
    sheet.setPalette(page);
    auto field = LayerField({0xFF0000}, 0);
    for (CDoubleVector& column : field->Values)
        std::fill(column.begin(), column.end(), MF_NO_VALUE);
    field->SelectLayer(0);
    CMessfeld3DPlot& view = Open(*field);
    ASSERT_TRUE(view.Panel->HasContext()) << view.Panel->LastErrorText;
    const QImage picture = view.Panel->GLCanvas();
    ASSERT_FALSE(picture.isNull());
    const QColor centre = picture.pixelColor(picture.width() / 2, picture.height() / 2);
    EXPECT_LE(std::abs(centre.red() - pageColour.red()) + std::abs(centre.green() - pageColour.green())
                  + std::abs(centre.blue() - pageColour.blue()),
              9)
        << centre.name().toStdString();
}

TEST_F(Messfeld3DPlotTest, AnimationTurnsTheSceneAndStopsCleanly)
{
    auto field = LayerField({0x0000FF, 0x00FF00}, 0);
    CMessfeld3DPlot& view = Open(*field);
    EXPECT_TRUE(view.Animation->Suspended());
    view.ToggleAnimation();
    EXPECT_TRUE(view.Animating);
    ASSERT_TRUE(PumpUntil([&] { return view.Spin <= -31.0f; })) << "spin " << view.Spin;
    view.ToggleAnimation();
    EXPECT_TRUE(view.Animation->Suspended());
    const float stopped = view.Spin;
    PumpUntil([] { return false; }, 2000);
    EXPECT_EQ(view.Spin, stopped);
    EXPECT_EQ(std::fmod(stopped + 30.0f, 0.5f), 0.0f) << "half a degree per frame";

    // Destroyed while it turns: returns, and nothing is drawn afterwards.
    view.ToggleAnimation();
    ASSERT_TRUE(PumpUntil([&] { return view.Spin < stopped; }));
    plot.reset();
    PumpUntil([] { return false; }, 2000);
}

TEST_F(Messfeld3DPlotTest, FieldsWithoutASceneStillHaveTheirMenu)
{
    CMessfeld field;
    field.Type = MF_TYPE_TIME_VECTOR;
    field.Layers.push_back(std::make_unique<CLayer>());
    CMessfeld3DPlot& view = Open(field);
    EXPECT_EQ(view.ViewKind, 0);
    EXPECT_EQ(view.BuildProgress, -2);
    view.ToggleTiltMode();
    EXPECT_TRUE(view.TiltMode);
    const QImage picture = view.Panel->GLCanvas();
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(QColor(picture.pixel(picture.width() / 2, picture.height() / 2)), QColor(Qt::white));
}

TEST_F(Messfeld3DPlotTest, DepthColumnsCannotSpreadTheirLayers)
{
    auto field = DepthField({{1, 2, 3}, {3, 2, 1}}, {0, 10, 20}, FlatProfile(0x00FF00));
    CMessfeld3DPlot& view = Open(*field);
    EXPECT_EQ(view.ViewKind, 1);
    EXPECT_EQ(view.TextureCount, 2);
    EXPECT_FALSE(view.ItemLayerDistance->isEnabled());
}

// The field goes (the workspace announces its close) while the view builds
// its planes, at the messages processed after a texture row. owner: what the
// view's owner does on the close; the view is always told by the workspace.
class ClosedWhileBuilding : public Messfeld3DPlotTest {
protected:
    void CloseDuringBuild(CMessfeld3DPlot* view, CMessfeld& field)
    {
        workspace.SetCurrentMessfeld(&field);
        view->FollowWorkspace(workspace);
        QTimer close;
        close.setInterval(0);
        QObject::connect(&close, &QTimer::timeout, [&] {
            if (closed || view->BuildProgress < 100)
                return;
            closed = true;
            workspace.CloseFieldOf(nullptr, &field);
            // Anything the view still did with the field would show here.
            field.CurrentLayerIndex = 77;
            field.XRuler.clear();
        });
        close.start();
        view->BuildScene(CountNotify);
        close.stop();
    }

    CWorkspace workspace;
    bool closed = false;
};

TEST_F(ClosedWhileBuilding, TheViewLetsGoOfTheFieldAndDrawsNoMore)
{
    // The owner keeps the view (as while an analysis runs).
    auto field = LayerField({0x0000FF, 0x00FF00}, 1);
    plot = std::make_unique<CMessfeld3DPlot>(&sheet, &sheet, field.get(), &reportSource, &reportMenu);
    CloseDuringBuild(plot.get(), *field);
    ASSERT_TRUE(closed);
    EXPECT_EQ(plot->Field, nullptr);
    EXPECT_EQ(field->CurrentLayerIndex, 77) << "the build went on with the closed field";
    EXPECT_LT(plot->BuildProgress, 2 * 512) << "the build ends with the close";
    const int renders = plot->RenderCount;
    plot->Render(nullptr);
    plot->ResizeView();
    plot->ToggleAnimation();
    EXPECT_FALSE(plot->Animating);
    EXPECT_EQ(plot->RenderCount, renders);
    EXPECT_EQ(field->CurrentLayerIndex, 77);
}

TEST_F(ClosedWhileBuilding, AViewItsOwnerReleasesGoesWhenTheBuildReturns)
{
    // The owner lets go of the view on the close, as the main window does;
    // it is told first.
    auto field = LayerField({0x0000FF, 0x00FF00}, 1);
    auto* view = new CMessfeld3DPlot(&sheet, &sheet, field.get(), &reportSource, &reportMenu);
    workspace.Subscribe([&](const CWorkspace::Event& event) {
        if (event.What == CWorkspace::Change::FieldClosing && view) {
            CMessfeld3DPlot::Release(view);
            view = nullptr;
        }
    });
    QPointer<QLabel> label = view->StatusLabel;
    CloseDuringBuild(view, *field);
    ASSERT_TRUE(closed);
    EXPECT_EQ(view, nullptr);
    EXPECT_TRUE(label.isNull()) << "the view went when its build returned";
    EXPECT_EQ(field->CurrentLayerIndex, 77) << "the build went on with the closed field";
    // Its panel goes with the next turn of the event loop.
    QPointer<TOpenGLAPPanel> panel = sheet.findChild<TOpenGLAPPanel*>();
    EXPECT_TRUE(panel.isNull() || panel->isHidden());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull());
    EXPECT_FALSE(RenderBusy);
}

} // namespace
