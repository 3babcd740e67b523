#include "views/Messfeld3DPlot.h"

#include "views/Animation3D.h"
#include "views/OpenGLAPPanel.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "workspace/Workspace.h"
#include "platform/MenuKey.h"
#include "platform/Application.h"
#include "platform/Controls.h"
#include "platform/StringGrid.h"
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
// An arrow key drags by this part of the panel's width or height.
constexpr int kKeyDragParts = 20;
constexpr int kLabelLeft = 4;
constexpr int kLabelTop = 4;
constexpr int kGap = 4;

std::string Text(int id)
{
    return Optionen ? Optionen->GetText(id) : std::string();
}

} // namespace

CMessfeld3DPlot::CMessfeld3DPlot(QWidget* mainForm, QWidget* sheet, CMessfeld* field, QWidget** reportSlot,
                                 QMenu* reportMenu)
    : CFieldView(sheet, field), MainForm(mainForm), ReportMenu(reportMenu), ReportSourceSlot(reportSlot),
      self_(std::make_shared<CMessfeld3DPlot*>(this))
{
    if (field)
        SetStartValues(*field, Optionen ? Optionen->StartPosition3D : 0);
    // Cells without a value show the page, as on the 2D map.
    if (sheet)
        NoValueColour = WinColourOf(sheet->palette().color(QPalette::Window));

    // Frames of the animation are drawn on the window thread through this.
    frameTarget_ = std::make_unique<QObject>();
    Animation = std::make_unique<C3DAnimation>(frameTarget_.get(), [this] {
        if (Panel)
            Panel->Paint();
    });

    StatusLabel = NewControl<QLabel>(sheet, "Label_3DStatus", kInitialising);
    statusLabel_.reset(StatusLabel);
    StatusLabel->setWordWrap(true);
    QPalette red = StatusLabel->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    StatusLabel->setPalette(red);
    ShowStatus(kInitialising);
    StatusLabel->show();
    StatusLabel->raise();

    PopupMenu = new QMenu(mainForm);
    popupMenu_.reset(PopupMenu);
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
    // Handlers still held by the panel or the workspace find no view.
    *self_ = nullptr;
    if (workspace_)
        workspace_->Unsubscribe(subscription_);
    // The animation stops before anything it could ask to draw goes away.
    if (Animating) {
        Animating = false;
        Animation->Suspend();
    }
    Animation.reset();
    // A view released inside an animation frame is still in the call the
    // frame target received: the event loop deletes the target.
    if (released_)
        frameTarget_.release()->deleteLater();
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
    statusLabel_.reset();
    // A view released from within one of the panel's own events (a paint,
    // a mouse press) leaves the panel to the event loop.
    if (panel_ && (released_ || panel_->Painting())) {
        panel_->hide();
        panel_.release()->deleteLater();
    } else {
        panel_.reset();
    }
    popupMenu_.reset();
}

CMessfeld3DPlot::BusyScope::~BusyScope()
{
    if (--view_->busy_ == 0 && view_->released_) {
        // The view goes with this owner, at the end of this scope.
        const std::unique_ptr<CMessfeld3DPlot> gone = std::move(view_->releasedSelf_);
    }
}

void CMessfeld3DPlot::Release(CMessfeld3DPlot* view)
{
    // The caller hands its view over.
    std::unique_ptr<CMessfeld3DPlot> owner(view);
    if (!view || view->busy_ == 0)
        return;
    view->releasedSelf_ = std::move(owner);
    view->LetGoOfField();
    view->StatusLabel->hide();
    if (view->Panel)
        view->Panel->hide();
    view->released_ = true;
}

void CMessfeld3DPlot::FollowWorkspace(CWorkspace& workspace)
{
    if (workspace_)
        workspace_->Unsubscribe(subscription_);
    workspace_ = &workspace;
    subscription_ = workspace.Subscribe([self = self_, &workspace](const CWorkspace::Event& event) {
        CMessfeld3DPlot* view = *self;
        if (!view || !view->Field || event.What != CWorkspace::Change::FieldClosing)
            return;
        // Announced while the open field still points at what goes.
        const CMessfeld* field = view->Field;
        const bool goes = event.Field == field || workspace.CurrentMessfeld() == field
                          || (event.Project
                              && std::find(event.Project->Fields.begin(), event.Project->Fields.end(), field)
                                     != event.Project->Fields.end());
        if (goes)
            view->LetGoOfField();
    });
}

void CMessfeld3DPlot::LetGoOfField()
{
    if (Animating) {
        Animating = false;
        Animation->Suspend();
        SetItem(ItemAnimation, kAnimationOff);
    }
    Field = nullptr;
    StopBuild = true;
}

void CMessfeld3DPlot::PlaceControls()
{
    if (!Sheet)
        return;
    // Below the sheet's own buttons, so that no text lies over them.
    int top = kLabelTop;
    for (QAbstractButton* button : Sheet->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (!button->isHidden())
            top = std::max(top, button->geometry().bottom() + 1 + kGap);
    const int width = std::max(1, Sheet->width() - 2 * kLabelLeft);
    StatusLabel->setGeometry(kLabelLeft, top, width, std::max(1, StatusLabel->heightForWidth(width)));
    if (Panel) {
        const int panelTop = StatusLabel->geometry().bottom() + 1 + kGap;
        const QRect place(kPanelLeft, panelTop, std::max(1, Sheet->width() - kPanelLeft),
                          std::max(1, Sheet->height() - panelTop));
        if (Panel->geometry() != place)
            Panel->setGeometry(place);
    }
}

void CMessfeld3DPlot::SetItem(QAction* item, int textId)
{
    SetTag(item, textId);
    SetCaption(item, Text(textId));
}

void CMessfeld3DPlot::ShowStatus(int textId)
{
    // The tag follows the state, so that a language switch shows this state.
    SetTag(StatusLabel, textId);
    SetCaption(StatusLabel, Text(textId));
    PlaceControls();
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
    const BusyScope busy(this);
    progressPrefix_ = Text(kProgressPrefix);
    NotifyCallback = callback;
    // Without OpenGL on this display the view keeps its first status text
    // and has no panel to draw on.
    if (!Sheet || !Field || !TOpenGLAPPanel::OpenGLAvailable())
        return;

    Panel = NewControl<TOpenGLAPPanel>(Sheet, "Panel3DPlot");
    panel_.reset(Panel);
    Panel->OnMouseDown = [self = self_](TOpenGLAPPanel* panel, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                        int x, int y) {
        if (*self)
            (*self)->PanelMouseDown(panel, button, shift, x, y);
    };
    Panel->OnMouseUp = [self = self_](TOpenGLAPPanel* panel, Qt::MouseButton button, Qt::KeyboardModifiers shift,
                                      int x, int y) {
        if (*self)
            (*self)->PanelMouseUp(panel, button, shift, x, y);
    };
    Panel->OnMouseMove = [self = self_](TOpenGLAPPanel* panel, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift,
                                        int x, int y) {
        if (*self)
            (*self)->PanelMouseMove(panel, buttons, shift, x, y);
    };
    Panel->TakeKeys([self = self_](TOpenGLAPPanel* panel, int key, Qt::KeyboardModifiers shift) {
        return *self && (*self)->PanelKeyDown(panel, key, shift);
    });
    PlaceControls();
    Panel->show();

    // The panel's window and context come into being.
    ProcessMessages();
    if (!Field)
        return;
    // Without a context (a display without OpenGL) the panel has reported
    // it; the view stays at its first status text and draws nothing.
    if (!Panel->MakeCurrent())
        return;
    const qreal ratio = Panel->devicePixelRatioF();
    SetupGL(static_cast<int>(Panel->width() * ratio), static_cast<int>(Panel->height() * ratio));

    const bool built = BuildTextures(*Field, [this](unsigned percent) {
        SetCaption(StatusLabel, progressPrefix_ + std::to_string(percent) + "%");
        PlaceControls();
        ProcessMessages();
        // Painting other windows may have made another context current.
        if (Panel)
            Panel->MakeCurrent();
    });
    if (!built || !Field)
        return;
    if (ViewKind == kDepthColumns)
        ItemLayerDistance->setEnabled(false);

    BuildProgress = -2;
    Panel->OnPaint = [self = self_](TOpenGLAPPanel* panel) {
        if (*self)
            (*self)->Render(panel);
    };
    Panel->OnResize = [self = self_](TOpenGLAPPanel* panel) {
        if (*self)
            (*self)->ResizeView(panel);
    };
    ShowStatus(kMouseHelp);
    ProcessMessages();
    if (!Field || !Panel->MakeCurrent())
        return;
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    Render(nullptr);
}

void CMessfeld3DPlot::ResizeView(QObject* sender)
{
    const BusyScope busy(this);
    PlaceControls();
    if (!Panel || !Sheet || released_)
        return;
    if (!Panel->Painting() && !Panel->MakeCurrent())
        return;
    const qreal ratio = Panel->devicePixelRatioF();
    SetProjection(static_cast<int>(Panel->width() * ratio), static_cast<int>(Panel->height() * ratio));
    Render(nullptr);
}

void CMessfeld3DPlot::Render(QObject* sender)
{
    const BusyScope busy(this);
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
    const BusyScope busy(this);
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
    const BusyScope busy(this);
    if (Animating) {
        Animation->Suspend();
        Animating = false;
        SetItem(ItemAnimation, kAnimationOff);
        ShowStatus(kMouseHelp);
    } else {
        for (int mode : {kZoomMode, kLayerDistanceMode, kTiltMode})
            if (this->*kModeItems[mode].Flag)
                ToggleMode(mode);
        // A view without its field has nothing left to turn.
        if (!Field)
            return;
        Animating = true;
        SetItem(ItemAnimation, kAnimationOn);
        ShowStatus(kAnimationHelp);
        Animation->Resume();
    }
    ProcessMessages();
}

void CMessfeld3DPlot::ShowReportMenu(QObject* sender)
{
    const BusyScope busy(this);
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
    const BusyScope busy(this);
    if (button == Qt::RightButton) {
        ShowViewMenu(QCursor::pos());
    } else if (button == Qt::LeftButton) {
        LastMouseX = x;
        LastMouseY = y;
    }
}

void CMessfeld3DPlot::ShowViewMenu(QPoint at)
{
    const BusyScope busy(this);
    if (Animating)
        return;
    if (PopupMenu->actions().size() > 4)
        ItemReport->setEnabled(!ZoomMode && !LayerDistanceMode && !TiltMode);
    Popup(PopupMenu, at, true);
    if (NotifyCallback)
        NotifyCallback();
}

bool CMessfeld3DPlot::PanelKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift)
{
    const BusyScope busy(this);
    if (!Panel)
        return false;
    shift &= ~Qt::KeypadModifier;
    if (IsMenuKey(key, shift)) {
        ShowViewMenu(Panel->mapToGlobal(Panel->rect().center()));
        return true;
    }
    if ((key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        || (shift & ~(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)))
        return false;
    // The pointer's way on a drag: from the panel's middle by a twentieth
    // of its width or height.
    const int stepX = std::max(1, Panel->width() / kKeyDragParts);
    const int stepY = std::max(1, Panel->height() / kKeyDragParts);
    const QPoint from = Panel->rect().center();
    const QPoint to = from + QPoint(key == Qt::Key_Left ? -stepX : key == Qt::Key_Right ? stepX : 0,
                                    key == Qt::Key_Up ? -stepY : key == Qt::Key_Down ? stepY : 0);
    // A drag of the mouse under way keeps its own start.
    const int mouseX = LastMouseX, mouseY = LastMouseY;
    LastMouseX = from.x();
    LastMouseY = from.y();
    PanelMouseUp(sender, Qt::LeftButton, shift, to.x(), to.y());
    LastMouseX = mouseX;
    LastMouseY = mouseY;
    return true;
}

void CMessfeld3DPlot::PanelMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x,
                                   int y)
{
    const BusyScope busy(this);
    if (button != Qt::LeftButton || !Panel)
        return;
    DragStep(x, y, Panel->width(), Panel->height(), shift.testFlag(Qt::ControlModifier),
             shift.testFlag(Qt::AltModifier), shift.testFlag(Qt::ShiftModifier));
    Render(nullptr);
}

void CMessfeld3DPlot::PanelMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x,
                                     int y)
{
    const BusyScope busy(this);
    if (!buttons.testFlag(Qt::LeftButton))
        return;
    PanelMouseUp(sender, Qt::LeftButton, shift, x, y);
    LastMouseX = x;
    LastMouseY = y;
}
