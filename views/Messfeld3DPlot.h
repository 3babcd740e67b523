#pragma once
// The 3D view of a measurement field on the main window's 3D sheet: an
// OpenGL panel below a status label, showing the scene of views/Scene3D.h,
// with its own popup menu of modes (spreading the layers, zooming, tilting,
// animation), dragging with the left mouse button, and the report menu.
//
// The main window owns the view and deletes it when it shows another field
// or closes this one; the view owns its label, panel, menu and animation,
// not the field, the sheet or the report menu. Build order:
// construct, BuildScene once, then renders come from the panel's paints and
// resizes, the sheet's resize, the mouse and the animation.
#include "views/OwnedChild.h"
#include "views/Scene3D.h"
#include "views/ViewObjects.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>

class C3DAnimation;
class CMessfeld;
class CWorkspace;
class QAction;
class QLabel;
class QMenu;
class QObject;
class QWidget;
class TOpenGLAPPanel;

class CMessfeld3DPlot : public CFieldView, public C3DScene {
public:
    using NotifyFunction = bool (*)();

    // A report-source slot and a report menu give the view its report item.
    CMessfeld3DPlot(QWidget* mainForm, QWidget* sheet, CMessfeld* field, QWidget** reportSlot = nullptr,
                    QMenu* reportMenu = nullptr);
    ~CMessfeld3DPlot() override;

    // Deletes view. A view inside one of its own renders, builds, mode
    // changes or menus (all of which process pending messages, where the
    // close of its field may arrive) lets go of its field and hides at once,
    // and is deleted when that call has returned.
    static void Release(CMessfeld3DPlot* view);

    // The view lets go of its field when the workspace announces that the
    // field goes: it stops turning, ends a build that is under way and
    // draws nothing more.
    void FollowWorkspace(CWorkspace& workspace);
    // Forgets the field (see FollowWorkspace).
    void LetGoOfField();

    // Creates the panel, sets OpenGL up and builds the textures; callback is
    // called after the view's menu closed.
    void BuildScene(NotifyFunction callback);
    // Fits the panel to the sheet, sets the projection and renders.
    void ResizeView(QObject* sender = nullptr);
    // Draws the scene and shows it; a sender means a paint of the panel,
    // which turns the scene one step while the animation runs.
    void Render(QObject* sender = nullptr);

    // The view's modes (at most one is on).
    void ToggleLayerDistanceMode(QObject* sender = nullptr);
    void ToggleZoomMode(QObject* sender = nullptr);
    void ToggleTiltMode(QObject* sender = nullptr);
    void ToggleAnimation(QObject* sender = nullptr);
    // The panel becomes the report source and the report menu opens (under
    // a button sender, else at the mouse cursor); nothing while a mode is on.
    void ShowReportMenu(QObject* sender = nullptr);

    void PanelMouseDown(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseUp(QObject* sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void PanelMouseMove(QObject* sender, Qt::MouseButtons buttons, Qt::KeyboardModifiers shift, int x, int y);
    // The panel's keys, the mouse's roads by keyboard: the menu key or
    // Shift+F10 opens the view's menu in the panel's middle, as the right
    // button does; an arrow key is a drag by a twentieth of the panel in its
    // direction, with Ctrl, Alt and Shift as on a drag (or the mode that is
    // on). False for other keys.
    bool PanelKeyDown(QObject* sender, int key, Qt::KeyboardModifiers shift);

    QWidget* MainForm = nullptr;
    QLabel* StatusLabel = nullptr;
    std::unique_ptr<C3DAnimation> Animation;
    QMenu* PopupMenu = nullptr;
    QAction* ItemLayerDistance = nullptr;
    QAction* ItemZoom = nullptr;
    QAction* ItemAnimation = nullptr;
    QAction* ItemTilt = nullptr;
    QAction* ItemReport = nullptr;
    QMenu* ReportMenu = nullptr;
    QWidget** ReportSourceSlot = nullptr;
    NotifyFunction NotifyCallback = nullptr;
    TOpenGLAPPanel* Panel = nullptr;
    // Shows a menu at a screen position; empty: the view's own menu runs
    // modally, the report menu pops up. Tests put their own here.
    std::function<void(QMenu*, QPoint)> PopupHook;

private:
    // Marks the view busy for the length of a call that may process
    // pending messages; the outermost one deletes a view released meanwhile.
    class BusyScope {
    public:
        explicit BusyScope(CMessfeld3DPlot* view) : view_(view) { ++view_->busy_; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        CMessfeld3DPlot* view_;
    };

    // The label below the sheet's buttons across the sheet (long help texts
    // wrap), the panel below the label.
    void PlaceControls();
    // Turns the layer-distance (0), zoom (1) or tilt (2) mode on or off.
    void ToggleMode(int mode);
    void SetItem(QAction* item, int textId);
    void ShowStatus(int textId);
    void ProcessMessages();
    void Popup(QMenu* menu, QPoint at, bool modal);
    // The view's menu at a screen position (not while the animation runs).
    void ShowViewMenu(QPoint at);

    std::string progressPrefix_;
    // The label and panel lie on the sheet, the menu on the main form; a
    // sheet or form deleted first takes them with it.
    OwnedChild<QLabel> statusLabel_;
    OwnedChild<TOpenGLAPPanel> panel_;
    OwnedChild<QMenu> popupMenu_;
    std::unique_ptr<QObject> frameTarget_;
    // Handlers handed to the panel and the workspace reach the view through
    // this; it is cleared when the view goes.
    std::shared_ptr<CMessfeld3DPlot*> self_;
    CWorkspace* workspace_ = nullptr;
    int subscription_ = 0;
    int busy_ = 0;
    bool released_ = false;
    // A view released while busy holds itself here until its outermost
    // busy call has returned.
    std::unique_ptr<CMessfeld3DPlot> releasedSelf_;
};
