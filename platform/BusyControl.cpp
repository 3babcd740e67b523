#include "platform/BusyControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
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

// Runs an action once when the mouse button pressed on a widget is let go
// there, before the widget takes the release; nothing when the context has
// gone by then.
class AtRelease : public QObject {
public:
    AtRelease(QWidget* widget, QObject* context, std::function<void()> action)
        : QObject(widget), context_(context), action_(std::move(action))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonRelease || !action_)
            return false;
        watched->removeEventFilter(this);
        const std::function<void()> action = std::move(action_);
        action_ = nullptr;
        deleteLater();
        if (context_)
            action();
        return false;
    }

private:
    QPointer<QObject> context_;
    std::function<void()> action_;
};

} // namespace

void GreyWhileBusy(QWidget* control)
{
    if (!control)
        return;
    const bool focused = control->isEnabled() && control->window()->focusWidget() == control;
    if (!focused) {
        control->setEnabled(false);
        return;
    }
    // A return still waiting from an earlier greying is replaced; the
    // control's other children (its own parts, a wait for its release) stay.
    const QObjectList children = control->children();
    for (QObject* child : children)
        if (auto* earlier = dynamic_cast<FocusReturn*>(child)) {
            control->removeEventFilter(earlier);
            delete earlier;
        }
    // The focus leaves the control before it greys, so that Qt hands it to
    // no neighbour: it rests on none while the control is grey, and a key
    // then presses nothing the user did not choose.
    control->clearFocus();
    control->setEnabled(false);
    if (QWidget* neighbour = control->window()->focusWidget(); neighbour && neighbour != control)
        neighbour->clearFocus();
    new FocusReturn(control, control->window()->focusWidget());
}

void SetControlEnabled(QWidget* control, bool enabled)
{
    if (!control)
        return;
    if (enabled)
        control->setEnabled(true);
    else
        GreyWhileBusy(control);
}

void AfterThisEvent(QObject* context, std::function<void()> action)
{
    if (!context || !action)
        return;
    auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
    if (button && QGuiApplication::mouseButtons() != Qt::NoButton) {
        new AtRelease(button, context, std::move(action));
        return;
    }
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}
