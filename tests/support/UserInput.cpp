#include "tests/support/UserInput.h"

#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

QWindow* WindowOf(QWidget* widget)
{
    QWidget* top = widget->window();
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

QPoint InWindow(QWidget* widget, QPoint at)
{
    if (at == QPoint(-1, -1))
        at = widget->rect().center();
    return widget->mapTo(widget->window(), at);
}

} // namespace

void UserClick(QWidget* widget, QPoint at, Qt::MouseButton button)
{
    if (QWindow* window = WindowOf(widget))
        QTest::mouseClick(window, button, Qt::NoModifier, InWindow(widget, at));
}

void UserCloseWindow(QWidget* widget)
{
    if (QWindow* window = WindowOf(widget))
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
}

void UserDoubleClick(QWidget* widget, QPoint at)
{
    if (QWindow* window = WindowOf(widget))
        QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, InWindow(widget, at));
}

void UserKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    if (QWindow* window = WindowOf(widget))
        QTest::keyClick(window, key, modifiers);
}

WhenShown::WhenShown(QWidget* window, std::function<void(QWidget*)> handler) : handler_(std::move(handler))
{
    window->installEventFilter(this);
}

bool WhenShown::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* window = static_cast<QWidget*>(watched);
        QTimer::singleShot(0, this, [this, window] { handler_(window); });
    }
    return false;
}
