#include "views/Messfeld3DPlot.h"

#include "views/Animation3D.h"
#include "views/OpenGLAPPanel.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/WidgetText.h"

#include <QAbstractButton>
#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPalette>

#include <algorithm>

namespace {

// Menu items: text id while the mode is off, while it is on, and the status
// label's text while it is on.
constexpr int kLayerDistanceOff = 5200, kLayerDistanceOn = 5204, kLayerDistanceHelp = 5211;
constexpr int kZoomOff = 5201, kZoomOn = 5205, kZoomHelp = 5209;
constexpr int kAnimationOff = 5202, kAnimationOn = 5203, kAnimationHelp = 5210;
constexpr int kTiltOff = 5216, kTiltOn = 5217, kTiltHelp = 5218;
constexpr int kReportItem = 5212;
constexpr int kInitialising = 5206;
constexpr int kProgressPrefix = 5207;
constexpr int kMouseHelp = 5208;

constexpr int kPanelLeft = 4;
constexpr int kPanelTop = 26;

std::string Text(int id)
{
    return Optionen ? Optionen->GetText(id) : std::string();
}

} // namespace

CMessfeld3DPlot::CMessfeld3DPlot(QWidget* mainForm, QWidget* sheet, CMessfeld* field, QWidget** reportSlot,
                                 QMenu* reportMenu)
    : CFieldView(sheet, field), MainForm(mainForm), ReportMenu(reportMenu), ReportSourceSlot(reportSlot)
{
    if (field)
        SetStartValues(*field, Optionen ? Optionen->StartPosition3D : 0);

    // Frames of the animation are drawn on the window thread through this.
    frameTarget_ = std::make_unique<QObject>();
    Animation = std::make_unique<C3DAnimation>(frameTarget_.get(), [this] {
        if (Panel)
            Panel->Paint();
    });

    StatusLabel = NewControl<QLabel>(sheet, "Label_3DStatus", kInitialising);
    StatusLabel->move(4, 4);
    QPalette red = StatusLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    StatusLabel->setPalette(red);
    ShowStatus(kInitialising);
    StatusLabel->show();

    PopupMenu = new QMenu(mainForm);
    PopupMenu->setObjectName("Popup3DPlot");
    auto addItem = [this](const char* name, int textId, void (CMessfeld3DPlot::*handler)(QObject*)) {
        QAction* item = PopupMenu->addAction(QString());
        item->setObjectName(name);
        SetItem(item, textId);
        QObject::connect(item, &QAction::triggered, PopupMenu, [this, item, handler] { (this->*handler)(item); });
        return item;
    };
    ItemLayerDistance = addItem("Item3DLayerDistance", kLayerDistanceOff, &CMessfeld3DPlot::ToggleLayerDistanceMode);
    ItemZoom = addItem("Item3DZoom", kZoomOff, &CMessfeld3DPlot::ToggleZoomMode);
    ItemAnimation = addItem("Item3DAnimation", kAnimationOff, &CMessfeld3DPlot::ToggleAnimation);
    ItemAnimation->setVisible(false);
    ItemTilt = addItem("Item3DTilt", kTiltOff, &CMessfeld3DPlot::ToggleTiltMode);
    if (ReportMenu)
        ItemReport = addItem("Item3DReport", kReportItem, &CMessfeld3DPlot::ShowReportMenu);

    if (field && (field->Type == MF_TYPE_3D_POINTS || field->Layers.size() == 1))
        ItemLayerDistance->setEnabled(false);
}

CMessfeld3DPlot::~CMessfeld3DPlot()
{
    // The thread stops before anything it could ask to draw goes away.
    if (Animating) {
        Animating = false;
        Animation->Suspend();
    }
    Animation.reset();
    frameTarget_.reset();
    if (Panel && Panel->HasContext()) {
        Panel->makeCurrent();
        DeleteTextures();
        Panel->doneCurrent();
    }
    // A report source that names the panel would outlive it.
    if (ReportSourceSlot && *ReportSourceSlot == Panel && Panel)
        *ReportSourceSlot = nullptr;
    ReportSourceSlot = nullptr;
    delete StatusLabel;
    delete Panel;
    delete PopupMenu;
}

void CMessfeld3DPlot::SetItem(QAction* item, int textId)
{
    SetTag(item, textId);
    SetCaption(item, Text(textId));
}

void CMessfeld3DPlot::ShowStatus(int textId)
{
    SetCaption(StatusLabel, Text(textId));
    StatusLabel->adjustSize();
}

void CMessfeld3DPlot::ProcessMessages()
{
    if (Application)
        Application->ProcessMessages();
}

void CMessfeld3DPlot::Popup(QMenu* menu, QPoint at, bool modal)
{
    if (PopupHook)
        PopupHook(menu, at);
    else if (modal)
        menu->exec(at);
    else
        menu->popup(at);
}

void CMessfeld3DPlot::BuildScene(NotifyFunction callback)
{
    progressPrefix_ = Text(kProgressPrefix);
    NotifyCallback = callback;
    // Without OpenGL on this display the view keeps its first status text
    // and has no panel to draw on.
    if (!Sheet || !Field || !TOpenGLAPPanel::OpenGLAvailable())
        return;

    Panel = NewControl<TOpenGLAPPanel>(Sheet, "Panel3DPlot");
    Panel->OnMouseDown = [this](TOpenGLAPPanel* panel, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                int y) { PanelMouseDown(panel, button, shift, x, y); };
    Panel->OnMouseUp = [this](TOpenGLAPPanel* panel, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                              int y) { PanelMouseUp(panel, button, shift, x, y); };
    Panel->OnMouseMove = [this](TOpenGLAPPanel* panel, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                int y) { PanelMouseMove(panel, buttons, shift, x, y); };
    Panel->setGeometry(kPanelLeft, kPanelTop, std::max(1, Sheet->width() - kPanelLeft),
                       std::max(1, Sheet->height() - kPanelTop));
    Panel->show();

    // The panel's window and context come into being.
    ProcessMessages();
    // Without a context (a display without OpenGL) the panel has reported
    // it; the view stays at its first status text and draws nothing.
    if (!Panel->MakeCurrent())
        return;
    const qreal ratio = Panel->devicePixelRatioF();
    SetupGL(static_cast<int>(Panel->width() * ratio), static_cast<int>(Panel->height() * ratio));

    const bool built = BuildTextures(*Field, [this](unsigned percent) {
        SetCaption(StatusLabel, progressPrefix_ + std::to_string(percent) + "%");
        StatusLabel->adjustSize();
        ProcessMessages();
        // Painting other windows may have made another context current.
        if (Panel)
            Panel->MakeCurrent();
    });
    if (!built)
        return;
    if (ViewKind == kDepthColumns)
        ItemLayerDistance->setEnabled(false);

    BuildProgress = -2;
    Panel->OnPaint = [this](TOpenGLAPPanel* panel) { Render(panel); };
    Panel->OnResize = [this](TOpenGLAPPanel* panel) { ResizeView(panel); };
    ShowStatus(kMouseHelp);
    ProcessMessages();
    if (!Panel->MakeCurrent())
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Render(nullptr);
}

void CMessfeld3DPlot::ResizeView(QObject* sender)
{
    if (!Panel || !Sheet)
        return;
    Panel->setGeometry(kPanelLeft, kPanelTop, std::max(1, Sheet->width() - kPanelLeft),
                       std::max(1, Sheet->height() - kPanelTop));
    if (!Panel->Painting() && !Panel->MakeCurrent())
        return;
    const qreal ratio = Panel->devicePixelRatioF();
    SetProjection(static_cast<int>(Panel->width() * ratio), static_cast<int>(Panel->height() * ratio));
    Render(nullptr);
}

void CMessfeld3DPlot::Render(QObject* sender)
{
    if (!Panel || !Field || RenderBusy || BuildProgress != -2)
        return;
    if (!Panel->Painting() && !Panel->MakeCurrent())
        return;
    C3DScene::Render(*Field, sender != nullptr, [this] {
        Panel->SwapBuffers();
        if (Sheet)
            Sheet->update();
        // Inside the panel's own paint Qt is drawing; pending messages wait.
        if (!Panel->Painting())
            ProcessMessages();
    });
}

namespace {

// The three modes of the menu besides the animation: the flag, the item,
// the item's text while the mode is off and on, the status text while on.
struct ModeItem {
    bool C3DScene::*Flag;
    QAction* CMessfeld3DPlot::*Item;
    int OffText, OnText, HelpText;
};
enum { kLayerDistanceMode, kZoomMode, kTiltMode };
const ModeItem kModeItems[] = {
    {&C3DScene::LayerDistanceMode, &CMessfeld3DPlot::ItemLayerDistance, kLayerDistanceOff, kLayerDistanceOn,
     kLayerDistanceHelp},
    {&C3DScene::ZoomMode, &CMessfeld3DPlot::ItemZoom, kZoomOff, kZoomOn, kZoomHelp},
    {&C3DScene::TiltMode, &CMessfeld3DPlot::ItemTilt, kTiltOff, kTiltOn, kTiltHelp},
};
// The other modes each one turns off (after the animation), in order.
const int kOtherModes[3][2] = {{kZoomMode, kTiltMode}, {kLayerDistanceMode, kTiltMode},
                               {kZoomMode, kLayerDistanceMode}};

} // namespace

void CMessfeld3DPlot::ToggleMode(int mode)
{
    const ModeItem& m = kModeItems[mode];
    if (this->*m.Flag) {
        this->*m.Flag = false;
        SetItem(this->*m.Item, m.OffText);
        ShowStatus(kMouseHelp);
    } else {
        if (Animating)
            ToggleAnimation();
        for (int other : kOtherModes[mode])
            if (this->*kModeItems[other].Flag)
                ToggleMode(other);
        this->*m.Flag = true;
        SetItem(this->*m.Item, m.OnText);
        ShowStatus(m.HelpText);
    }
    ProcessMessages();
}

void CMessfeld3DPlot::ToggleLayerDistanceMode(QObject* sender)
{
    ToggleMode(kLayerDistanceMode);
}

void CMessfeld3DPlot::ToggleZoomMode(QObject* sender)
{
    ToggleMode(kZoomMode);
}

void CMessfeld3DPlot::ToggleTiltMode(QObject* sender)
{
    ToggleMode(kTiltMode);
}

void CMessfeld3DPlot::ToggleAnimation(QObject* sender)
{
    if (Animating) {
        Animation->Suspend();
        Animating = false;
        SetItem(ItemAnimation, kAnimationOff);
        ShowStatus(kMouseHelp);
    } else {
        for (int mode : {kZoomMode, kLayerDistanceMode, kTiltMode})
            if (this->*kModeItems[mode].Flag)
                ToggleMode(mode);
        Animating = true;
        SetItem(ItemAnimation, kAnimationOn);
        ShowStatus(kAnimationHelp);
        Animation->Resume();
    }
    ProcessMessages();
}

void CMessfeld3DPlot::ShowReportMenu(QObject* sender)
{
    if (Animating || ZoomMode || LayerDistanceMode || TiltMode)
        return;
    if (ReportSourceSlot)
        *ReportSourceSlot = Panel;
    if (!ReportMenu)
        return;
    if (auto* button = qobject_cast<QAbstractButton*>(sender))
        Popup(ReportMenu, button->mapToGlobal(QPoint(0, button->height())), false);
    else
        Popup(ReportMenu, QCursor::pos(), false);
}

void CMessfeld3DPlot::PanelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                     int y)
{
    if (button == Qt::RightButton && !Animating) {
        if (PopupMenu->actions().size() > 4)
            ItemReport->setEnabled(!ZoomMode && !LayerDistanceMode && !TiltMode);
        Popup(PopupMenu, QCursor::pos(), true);
        if (NotifyCallback)
            NotifyCallback();
    } else if (button == Qt::LeftButton) {
        LastMouseX = x;
        LastMouseY = y;
    }
}

void CMessfeld3DPlot::PanelMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                   int y)
{
    if (button != Qt::LeftButton || !Panel)
        return;
    DragStep(x, y, Panel->width(), Panel->height(), shift.testFlag(Qt::ControlModifier),
             shift.testFlag(Qt::AltModifier), shift.testFlag(Qt::ShiftModifier));
    Render(nullptr);
}

void CMessfeld3DPlot::PanelMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                     int y)
{
    if (!buttons.testFlag(Qt::LeftButton))
        return;
    PanelMouseUp(sender, Qt::LeftButton, shift, x, y);
    LastMouseX = x;
    LastMouseY = y;
}
