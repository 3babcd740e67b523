#pragma once
// The 3D view of a measurement field on the main window's 3D sheet: an
// OpenGL panel below a status label, showing the scene of views/Scene3D.h,
// with its own popup menu of modes (spreading the layers, zooming, tilting,
// animation), dragging with the left mouse button, and the report menu.
//
// The main window owns the view and deletes it when it shows another field
// or closes this one; the view owns its label, panel, menu and animation
// thread, not the field, the sheet or the report menu. Build order:
// construct, BuildScene once, then renders come from the panel's paints and
// resizes, the sheet's resize, the mouse and the animation.
#include "views/Scene3D.h"
#include "views/ViewObjects.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>

class C3DAnimation;
class CMessfeld;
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
    // Turns the layer-distance (0), zoom (1) or tilt (2) mode on or off.
    void ToggleMode(int mode);
    void SetItem(QAction* item, int textId);
    void ShowStatus(int textId);
    void ProcessMessages();
    void Popup(QMenu* menu, QPoint at, bool modal);

    std::string progressPrefix_;
    std::unique_ptr<QObject> frameTarget_;
};
