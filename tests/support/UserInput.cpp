#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformdrag.h>
#include <qpa/qplatformintegration.h>
#include <qpa/qwindowsysteminterface.h>

#include <vector>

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

void UserQuickClick(QWidget* widget, QPoint at)
{
    QWindow* window = WindowOf(widget);
    if (!window)
        return;
    const QPointF local = InWindow(widget, at);
    // Time stamps and held buttons go on from those of the other clicks, so
    // that no two clicks make a double-click.
    const ulong pressed = ++QTest::lastMouseTimestamp;
    const ulong released = ++QTest::lastMouseTimestamp;
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, pressed, local, window->mapToGlobal(local), Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress);
    QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::AsynchronousDelivery>(
        window, released, local, window->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease);
    QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

void UserRestPointer(QPoint global)
{
    // Through the platform's pointer, which tells the windows it leaves and
    // enters, as the window system does for the user's hand.
    QCursor::setPos(global);
    QCursor::pos();
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

void UserCloseWindow(QWidget* widget)
{
    if (QWindow* window = WindowOf(widget))
        QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(window);
}

void UserSetWindowState(QWidget* widget, Qt::WindowState state)
{
    if (QWindow* window = WindowOf(widget))
        QWindowSystemInterface::handleWindowStateChanged<QWindowSystemInterface::SynchronousDelivery>(window, state);
}

void UserWheel(QWidget* widget, int steps, QPoint at)
{
    if (QWindow* window = WindowOf(widget)) {
        const QPointF local = InWindow(widget, at);
        QWindowSystemInterface::handleWheelEvent(window, local, window->mapToGlobal(local), QPoint(), QPoint(0, 120 * steps));
        QWindowSystemInterface::flushWindowSystemEvents();
    }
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

void UserType(QWidget* widget, const std::string& text)
{
    if (QWindow* window = WindowOf(widget)) {
        for (const char c : text)
            QTest::keyClick(window, c);
    }
}

void UserTypeText(QWidget* widget, const QString& text)
{
    QWindow* window = WindowOf(widget);
    if (!window)
        return;
    for (const uint point : text.toUcs4()) {
        const auto cp = static_cast<char32_t>(point);
        const QString character = QString::fromUcs4(&cp, 1);
        QTest::sendKeyEvent(QTest::Press, window, Qt::Key_unknown, character, Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Release, window, Qt::Key_unknown, character, Qt::NoModifier);
    }
}

// --- Drags with the mouse

namespace {

// One mouse event of the window system, delivered at once but without running
// the loop afterwards: the drag a press and moves start runs its own loop, in
// which the next events of the drag must arrive. The time stamps and the
// held buttons are kept with those of the other simulated clicks.
void SendMouse(QWindow* window, QPointF local, QEvent::Type type, Qt::MouseButton button)
{
    ++QTest::lastMouseTimestamp;
    if (type == QEvent::MouseButtonPress)
        QTestPrivate::qtestMouseButtons.setFlag(button, true);
    else if (type == QEvent::MouseButtonRelease)
        QTestPrivate::qtestMouseButtons.setFlag(button, false);
    qt_handleMouseEvent(window, local, window->mapToGlobal(local), QTestPrivate::qtestMouseButtons,
                        type == QEvent::MouseMove ? Qt::NoButton : button, type, Qt::NoModifier,
                        QTest::lastMouseTimestamp);
    if (type == QEvent::MouseButtonRelease)
        QTest::lastMouseTimestamp += QTest::mouseDoubleClickInterval;
}

// Whether a drag of Qt runs its loop now.
bool DragRunning()
{
    QPlatformIntegration* platform = QGuiApplicationPrivate::platformIntegration();
    QPlatformDrag* drag = platform ? platform->drag() : nullptr;
    return drag && drag->currentDrag();
}

// Runs steps one after another from the event loop, as a hand moves: a step
// comes only when the program has handled the one before, also where that
// handling runs the loop itself. Only a drag's own loop, which waits for the
// hand, runs the following steps inside a step (the move that began it).
class StepChain : public QObject {
public:
    explicit StepChain(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {}

    void Run()
    {
        QTimer::singleShot(0, this, [this] { Next(); });
        if (!done_)
            loop_.exec();
    }

private:
    bool HandIsFree()
    {
        if (busy_ == 0)
            return true;
        if (!DragRunning())
            return false;
        if (dragDepth_ == 0)
            dragDepth_ = busy_;
        return busy_ == dragDepth_;
    }

    void Next()
    {
        if (!HandIsFree()) {
            waiting_ = true;
            return;
        }
        waiting_ = false;
        if (next_ >= steps_.size()) {
            done_ = true;
            loop_.quit();
            return;
        }
        std::function<void()> step = steps_[next_++];
        QTimer::singleShot(0, this, [this] { Next(); });
        ++busy_;
        step();
        --busy_;
        if (busy_ < dragDepth_)
            dragDepth_ = 0;
        if (waiting_ && HandIsFree()) {
            waiting_ = false;
            QTimer::singleShot(0, this, [this] { Next(); });
        }
    }

    std::vector<std::function<void()>> steps_;
    std::size_t next_ = 0;
    int busy_ = 0;
    // The depth of steps at which a drag's loop runs (0: no drag).
    int dragDepth_ = 0;
    bool waiting_ = false;
    bool done_ = false;
    QEventLoop loop_;
};

// A drag starts at the pointer's place on the screen. The real pointer is put
// where no window of the program is, so that the drag sees only the moves
// below; the reply to the pointer query comes after the events of the move.
void ParkPointer(QScreen* screen)
{
    const QRect area = screen->geometry();
    for (QPoint corner : {area.bottomRight(), area.bottomLeft(), area.topRight(), area.topLeft()}) {
        if (QGuiApplication::topLevelAt(corner))
            continue;
        if (QCursor::pos(screen) != corner) {
            QCursor::setPos(screen, corner);
            QCursor::pos(screen);
            QCoreApplication::processEvents();
        }
        return;
    }
}

bool Exposed(QWidget* widget)
{
    if (!widget->window()->isVisible())
        widget->window()->show();
    QWindow* window = WindowOf(widget);
    return window && (window->isExposed() || QTest::qWaitForWindowExposed(window));
}

} // namespace

bool UserDragRuns()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

Qt::CursorShape UserDragCursor()
{
    const QCursor* cursor = QGuiApplication::overrideCursor();
    return cursor ? cursor->shape() : Qt::ArrowCursor;
}

void UserDrag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, const std::function<void()>& atTarget)
{
    if (!Exposed(from) || !Exposed(to))
        return;
    QPointer<QWindow> window = WindowOf(from);
    if (UserDragRuns())
        ParkPointer(window->screen());
    if (fromAt == QPoint(-1, -1))
        fromAt = from->rect().center();
    if (toAt == QPoint(-1, -1))
        toAt = to->rect().center();
    // Every point in the pressed window's own coordinates: the window system
    // hands a held button's moves to the window where it was pressed.
    const QPointF start = window->mapFromGlobal(from->mapToGlobal(QPointF(fromAt)));
    const QPointF end = window->mapFromGlobal(to->mapToGlobal(QPointF(toAt)));

    std::vector<std::function<void()>> steps;
    auto send = [window](QPointF at, QEvent::Type type) {
        return [window, at, type] {
            if (window)
                SendMouse(window, at, type, Qt::LeftButton);
        };
    };
    steps.push_back(send(start, QEvent::MouseButtonPress));
    // Past the drag distance along the pressed row, then a rest there: the
    // drag begins over its own source.
    const int distance = QGuiApplication::styleHints()->startDragDistance();
    QPointF at = start;
    for (int dx = 2; dx <= distance + 4; dx += 2) {
        at = start + QPointF(dx, 0);
        steps.push_back(send(at, QEvent::MouseMove));
    }
    steps.push_back(send(at + QPointF(1, 0), QEvent::MouseMove));
    // On to the target in steps of a few pixels, as a hand moves.
    const QPointF way = end - at;
    const int count = qMax(2, static_cast<int>(qMax(qAbs(way.x()), qAbs(way.y())) / 6));
    for (int i = 1; i <= count; ++i)
        steps.push_back(send(at + way * i / count, QEvent::MouseMove));
    steps.push_back(send(end + QPointF(0, 1), QEvent::MouseMove));
    steps.push_back(send(end, QEvent::MouseMove));
    if (atTarget)
        steps.push_back(atTarget);
    steps.push_back(send(end, QEvent::MouseButtonRelease));
    StepChain chain(std::move(steps));
    chain.Run();
    // The drag's loop hands the release on to the pressed window when it ends.
    QCoreApplication::processEvents();
}

void UserDragAlong(QWidget* widget, const std::vector<QPoint>& path)
{
    if (path.empty() || !Exposed(widget))
        return;
    QPointer<QWindow> window = WindowOf(widget);
    QPointer<QWidget> alive = widget;
    auto send = [&](QPoint at, QEvent::Type type) {
        if (window && alive)
            SendMouse(window, QPointF(InWindow(alive, at)), type, Qt::LeftButton);
        QCoreApplication::processEvents();
    };
    send(path.front(), QEvent::MouseButtonPress);
    for (std::size_t i = 1; i < path.size(); ++i)
        send(path[i], QEvent::MouseMove);
    send(path.back(), QEvent::MouseButtonRelease);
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

void UserStepComboTo(QComboBox* combo, int index)
{
    combo->setFocus();
    while (combo->currentIndex() < index && combo->isEnabled()) {
        const int before = combo->currentIndex();
        UserKey(combo, Qt::Key_Down);
        if (combo->currentIndex() == before)
            break;
    }
}
