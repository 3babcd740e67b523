/*
 * Connects the 3D sheet to the 3D view: an event filter passes the sheet's resizes, showings and
 * mouse presses to the form, and the form hands them on to the view or opens the menu for report
 * elements. Two buttons lead to the view's export menu and to its animation. The view can
 * disappear while pending messages are processed, so the handlers test Plot3D and test it again
 * after such a step. The export button's enabled state follows the view's modes.
 */
#include "mainwindow/MainForm.h"
#include "mainwindow/Sheet3D.h"

#include "views/Messfeld3DPlot.h"
#include "views/OpenGLAPPanel.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "platform/Application.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kAnimationOffTextId = 5202;
constexpr int kAnimationOnTextId = 5203;

// Resizes, showings and clicks of the 3D sheet itself (outside the panel).
class CSheet3DHooks : public QObject {
public:
    // The form is only referred to. It owns this object and so outlives it.
    explicit CSheet3DHooks(TMainForm* form) : form_(form) {}

protected:
    // Watches without taking anything: after the form has reacted, the base class returns false
    // and the sheet still gets the event.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
            form_->Page3DPlotResize(watched);
            break;
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The position is relative to the watched sheet and is rounded to whole pixels, so
            // 10.6 becomes 11.
            form_->Page3DPlotMouseDown(watched, mouse->button(), mouse->position().toPoint().x(),
                                       mouse->position().toPoint().y());
            break;
        }
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm* form_;
};

} // namespace

bool On3DViewChanged()
{
    if (!MainForm || !MainForm->Plot3D)
        return false;
    // Lets waiting events run first, so the modes read below are those left after them.
    if (Application)
        Application->ProcessMessages();
    // The view may be gone after the pending messages.
    const CMessfeld3DPlot* view = MainForm->Plot3D;
    if (!view)
        return false;
    // Export needs all three modes to be off; a view that is only zooming already disables the
    // button.
    MainForm->Views->Button_3DPlot_Export->setEnabled(!view->Animating && !view->ZoomMode
                                                      && !view->LayerDistanceMode);
    return true;
}

// Needs the view pages to be built. The form keeps the filter object, and destroying that object
// also ends the filtering.
void TMainForm::Build3DSheetHooks()
{
    sheet3DHooks_ = std::make_unique<CSheet3DHooks>(this);
    Views->Page3DPlot->installEventFilter(sheet3DHooks_.get());
    connect(Views->Button_3DPlot_Export, &QPushButton::clicked, this,
            [this] { Button_3DPlot_ExportClick(Views->Button_3DPlot_Export); });
    connect(Views->Button_3DPlot_ChangeView, &QPushButton::clicked, this,
            [this] { Button_3DPlot_ChangeViewClick(Views->Button_3DPlot_ChangeView); });
}

void TMainForm::Page3DPlotResize(QObject* sender)
{
    if (Plot3D)
        Plot3D->ResizeView(sender);
}

// Opens the menu for report elements on a right click beside the panel. Nothing happens without a
// view, without a current field node or during an animation.
void TMainForm::Page3DPlotMouseDown(QObject* sender, Qt::MouseButton button, int x, int y)
{
    if (!Plot3D || button != Qt::RightButton || !CurrentFieldNode() || Plot3D->Animating)
        return;
    // Set before the menu opens, so an entry chosen there finds the panel as its source. popup
    // returns at once, before the user has chosen.
    ReportSourceControl.SetControl(Plot3D->Panel);
    // A function set in PopupMenu takes the place of Qt's own popup.
    if (PopupMenu)
        PopupMenu(Menu_AddReportElement, QCursor::pos());
    else
        Menu_AddReportElement->popup(QCursor::pos());
}

void TMainForm::Button_3DPlot_ExportClick(QObject* sender)
{
    if (Plot3D)
        Plot3D->ShowReportMenu(sender);
}

void TMainForm::Button_3DPlot_ChangeViewClick(QObject* sender)
{
    if (!Plot3D)
        return;
    Plot3D->ToggleAnimation(sender);
    // The view may have gone while the toggle processed pending messages.
    if (!Plot3D)
        return;
    // The mode is read after the toggle, so the caption names the new state: 5203 while animating,
    // 5202 otherwise. The tag keeps the same text id as the caption.
    const int textId = Plot3D->Animating ? kAnimationOnTextId : kAnimationOffTextId;
    SetTag(Views->Button_3DPlot_ChangeView, textId);
    SetCaption(Views->Button_3DPlot_ChangeView, Optionen->GetText(textId));
    Views->Button_3DPlot_Export->setEnabled(!Plot3D->Animating);
}
