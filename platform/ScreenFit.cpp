#include "platform/ScreenFit.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {

void MoveToOwnersScreen(QWidget* window);

// Places a span [start, start + length) inside [low, high): its length
// shrinks to the room (but not below least), its start moves in.
void FitSpan(int& start, int& length, int low, int room, int least)
{
    length = std::max(std::min(length, room), least);
    start = std::max(low, std::min(start, low + room - length));
}

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The program's own showing; a window given back from the task bar
        // (a show from the window system) stays where the user left it.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && Fits(widget)) {
                MoveToOwnersScreen(widget);
                FitOnScreen(widget);
            }
        }
        return false;
    }

private:
    static bool Fits(const QWidget* window)
    {
        // Menus, lists of combo boxes and tool tips are placed by Qt
        // beside what opened them.
        switch (window->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Sheet:
        case Qt::Drawer:
        case Qt::Tool:
            return true;
        default:
            return false;
        }
    }
};

const QScreen* ScreenOf(const QWidget* window)
{
    if (const QScreen* at = QGuiApplication::screenAt(window->frameGeometry().center()))
        return at;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The window a dialog belongs to: the window of its parent, else the
// window the user works in (the one active when it opens, while it shows),
// else the first plain window shown (the main window). The main window itself belongs to
// no other.
const QWidget* OwnerOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    if (window->windowType() == Qt::Window)
        return nullptr;
    if (const QWidget* active = QApplication::activeWindow(); active && active != window && active->isVisible())
        return active;
    for (const QWidget* top : QApplication::topLevelWidgets())
        if (top != window && top->isVisible() && top->windowType() == Qt::Window)
            return top;
    return nullptr;
}

// A dialog placed by its own coordinates (or centred by Qt on the screen
// under the pointer) opens on the screen of the window it belongs to: it
// keeps its place relative to the screen, carried over to the owner's.
void MoveToOwnersScreen(QWidget* window)
{
    const QWidget* owner = OwnerOf(window);
    if (!owner || !owner->isVisible())
        return;
    const QScreen* ownerScreen = ScreenOf(owner);
    const QScreen* screen = ScreenOf(window);
    if (!ownerScreen || !screen || ownerScreen == screen)
        return;
    window->move(window->pos() - screen->geometry().topLeft() + ownerScreen->geometry().topLeft());
}

} // namespace

QRect FitIntoArea(const QRect& window, const QMargins& frame, const QRect& area, const QSize& least)
{
    int left = window.left() - frame.left();
    int top = window.top() - frame.top();
    int width = window.width() + frame.left() + frame.right();
    int height = window.height() + frame.top() + frame.bottom();
    FitSpan(left, width, area.left(), area.width(), least.width() + frame.left() + frame.right());
    FitSpan(top, height, area.top(), area.height(), least.height() + frame.top() + frame.bottom());
    return QRect(left + frame.left(), top + frame.top(), width - frame.left() - frame.right(),
                 height - frame.top() - frame.bottom());
}

void FitOnScreen(QWidget* window)
{
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    const QScreen* screen = ScreenOf(window);
    if (!screen)
        return;
    const QRect client = window->geometry();
    const QRect frame = window->frameGeometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                           frame.bottom() - client.bottom());
    const QRect fitted = FitIntoArea(client, margins, screen->availableGeometry(), window->minimumSize());
    if (fitted != client)
        window->setGeometry(fitted);
}

void FitWindowsOnScreen(QApplication* application)
{
    application->installEventFilter(new ScreenFitFilter(application));
}
