#include "platform/BusyControl.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace {

// Watches a greyed control that held the focus: when it is enabled again
// and the focus still rests where Qt put it, the control takes it back.
class FocusReturn : public QObject {
public:
    FocusReturn(QWidget* control, QWidget* standIn) : QObject(control), control_(control), standIn_(standIn)
    {
        control->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != control_ || event->type() != QEvent::EnabledChange || !control_->isEnabled())
            return false;
        control_->removeEventFilter(this);
        QWidget* window = control_->window();
        if (window->focusWidget() == standIn_.data() && control_->isVisible())
            control_->setFocus(Qt::OtherFocusReason);
        deleteLater();
        return false;
    }

private:
    QWidget* control_;
    QPointer<QWidget> standIn_;
};

} // namespace

void GreyWhileBusy(QWidget* control)
{
    if (!control)
        return;
    const bool focused = control->isEnabled() && control->window()->focusWidget() == control;
    control->setEnabled(false);
    if (!focused)
        return;
    // A return still waiting from an earlier greying is replaced.
    for (FocusReturn* earlier : control->findChildren<FocusReturn*>(Qt::FindDirectChildrenOnly)) {
        control->removeEventFilter(earlier);
        delete earlier;
    }
    // The focus rests on no neighbour while the control is grey: a key then
    // presses nothing the user did not choose.
    if (QWidget* neighbour = control->window()->focusWidget())
        neighbour->clearFocus();
    new FocusReturn(control, control->window()->focusWidget());
}
