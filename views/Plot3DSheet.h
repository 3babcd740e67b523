#pragma once
// The 3D sheet's own handlers: its turn and export buttons, its resizes and
// showings, its right click, and the callback of the view's menu. The 3D
// view itself belongs to the main window, which the sheet reaches through
// CViewHost. It lives beside the 3D view (the OpenGL library) and is a child
// of the 3D sheet, so it goes with it.
#include <QObject>

class CMessfeld;
class CMessfeld3DPlot;
class CViewHost;
class CViewPages;
class QMenu;
class QWidget;

class CPlot3DSheet : public QObject {
public:
    // Wires the 3D sheet of views.
    CPlot3DSheet(CViewPages& views, CViewHost& host);

    // A new 3D view of field on the sheet; the caller owns it. slot and
    // menu: where a right click puts the view for the report-element menu.
    CMessfeld3DPlot* NewView(QWidget* owner, CMessfeld* field, QWidget** slot, QMenu* menu);
    // The view's menu closed: after the pending messages the export button
    // follows the view's modes (exporting while it neither animates nor
    // zooms nor spreads its layers). False without a 3D view.
    bool ViewChanged();
    // The sheet was resized or shown: the open view follows.
    void ResizeView(QObject* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RightClick();
    void Export(QObject* sender);
    void Turn(QObject* sender);

    CViewPages& views_;
    CViewHost& host_;
};
