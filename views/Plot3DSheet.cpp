/*
 * Ties the 3D plot page to whichever 3D view is open: resizes, shows and right clicks of the page
 * arrive through an event filter, its two buttons through clicked signals. No view pointer is kept
 * between calls; each handler asks the host afresh and does nothing when it gets null.
 */
#include "views/Plot3DSheet.h"

#include "views/Messfeld3DPlot.h"
#include "views/OpenGLAPPanel.h"
#include "views/ViewHost.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "platform/Application.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace {

constexpr int kAnimationOffTextId = 5202;
constexpr int kAnimationOnTextId = 5203;

} // namespace

// The page is the QObject parent, so this object is deleted with it, and the button connections,
// which have this object as context, end at the same time.
CPlot3DSheet::CPlot3DSheet(CViewPages& views, CViewHost& host)
    : QObject(views.Page3DPlot), views_(views), host_(host)
{
    views.Page3DPlot->installEventFilter(this);
    connect(views.Button_3DPlot_Export, &QPushButton::clicked, this, [this] { Export(views_.Button_3DPlot_Export); });
    connect(views.Button_3DPlot_ChangeView, &QPushButton::clicked, this,
            [this] { Turn(views_.Button_3DPlot_ChangeView); });
}

CMessfeld3DPlot* CPlot3DSheet::NewView(QWidget* owner, CMessfeld* field, QWidget** slot, QMenu* menu)
{
    return new CMessfeld3DPlot(owner, views_.Page3DPlot, field, slot, menu);
}

bool CPlot3DSheet::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::Show:
        ResizeView(watched);
        break;
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            RightClick();
        break;
    default:
        break;
    }
    // The base filter returns false, so the page still handles the events acted on above.
    return QObject::eventFilter(watched, event);
}

// False means no view was open, either at the start or once the pending messages had run; the
// export button is then left as it was.
bool CPlot3DSheet::ViewChanged()
{
    if (!host_.Open3DView())
        return false;
    if (Application)
        Application->ProcessMessages();
    // The view may be gone after the pending messages.
    const CMessfeld3DPlot* view = host_.Open3DView();
    if (!view)
        return false;
    views_.Button_3DPlot_Export->setEnabled(!view->Animating && !view->ZoomMode && !view->LayerDistanceMode);
    return true;
}

void CPlot3DSheet::ResizeView(QObject* sender)
{
    if (CMessfeld3DPlot* view = host_.Open3DView())
        view->ResizeView(sender);
}

void CPlot3DSheet::RightClick()
{
    const CMessfeld3DPlot* view = host_.Open3DView();
    // A running animation makes the right click do nothing.
    if (!view || view->Animating)
        return;
    host_.OfferViewForReport(view->Panel);
}

void CPlot3DSheet::Export(QObject* sender)
{
    if (CMessfeld3DPlot* view = host_.Open3DView())
        view->ShowReportMenu(sender);
}

void CPlot3DSheet::Turn(QObject* sender)
{
    CMessfeld3DPlot* view = host_.Open3DView();
    if (!view)
        return;
    view->ToggleAnimation(sender);
    // The view may have gone while the toggle processed pending messages.
    view = host_.Open3DView();
    if (!view)
        return;
    // Read after the toggle, so it names the new state: a view now animating gives 5203, a still
    // one 5202, and the tag and caption share that id.
    const int textId = view->Animating ? kAnimationOnTextId : kAnimationOffTextId;
    SetTag(views_.Button_3DPlot_ChangeView, textId);
    SetCaption(views_.Button_3DPlot_ChangeView, Optionen->GetText(textId));
    views_.Button_3DPlot_Export->setEnabled(!view->Animating);
}
