#include "platform/InputHold.h"

#include "platform/SystemInfo.h"

#include <QAction>
#include <QApplication>
#include <QEvent>

#include <algorithm>

namespace {

std::vector<UserInputHold*>& Holds()
{
    static std::vector<UserInputHold*> holds;
    return holds;
}

bool IsUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::Shortcut:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // Only the window manager's close is the user's; code closes freely.
        return event->spontaneous();
    default:
        return false;
    }
}

// The widget an event for receiver acts on: the receiver itself, the widget
// above a shortcut or action object, else the active window (a menu
// entry's shortcut fires for the window that has the keyboard).
const QWidget* TargetOf(QObject* receiver)
{
    for (QObject* object = receiver; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<QWidget*>(object);
    return QApplication::activeWindow();
}

} // namespace

// Sees every event of the application while a hold lasts.
class InputHoldFilter : public QObject {
public:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (!IsUserInput(event) || (!receiver->isWidgetType() && event->type() != QEvent::Shortcut))
            return false;
        if (!UserInputHold::Refuses(TargetOf(receiver)))
            return false;
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress)
            Beep();
        // Taken here, so it goes on to no parent widget either; a refused
        // close leaves the window open.
        if (event->type() == QEvent::Close)
            event->ignore();
        else
            event->accept();
        return true;
    }

    static InputHoldFilter& Instance()
    {
        static InputHoldFilter* filter = new InputHoldFilter;
        return *filter;
    }
};

UserInputHold::UserInputHold(std::initializer_list<QWidget*> open) : modalBefore_(QApplication::activeModalWidget())
{
    for (QWidget* widget : open)
        if (widget)
            open_.emplace_back(widget->window());
    if (Holds().empty() && QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(&InputHoldFilter::Instance());
    Holds().push_back(this);
}

UserInputHold::~UserInputHold()
{
    std::vector<UserInputHold*>& holds = Holds();
    holds.erase(std::remove(holds.begin(), holds.end(), this), holds.end());
    if (holds.empty() && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&InputHoldFilter::Instance());
}

bool UserInputHold::Active()
{
    return !Holds().empty();
}

namespace {

// The window that carries window: its parent's window; for a popup without
// a parent (a line edit's completion list, as in the file dialog's name
// field) the window of the widget it completes for, which it takes its
// focus from, else the window that has the keyboard while it is open.
const QWidget* CarrierOf(const QWidget* window)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    if (window->windowType() != Qt::Popup)
        return nullptr;
    const QWidget* owner = window->focusProxy() ? window->focusProxy()->window() : QApplication::activeWindow();
    return owner != window ? owner : nullptr;
}

} // namespace

bool UserInputHold::Refuses(const QWidget* widget)
{
    if (Holds().empty())
        return false;
    if (!widget)
        return true;
    // A popup (a menu, a combo box's list, a completion list) belongs to the
    // window it opened from: walk up through the windows that carry it.
    // Refused, a popup would take every key and click first and freeze the
    // window the user must answer.
    int depth = 0;
    for (const QWidget* window = widget->window(); window && depth < 32; window = CarrierOf(window), ++depth) {
        bool open = true;
        for (const UserInputHold* hold : Holds()) {
            const bool named = std::find(hold->open_.begin(), hold->open_.end(), window) != hold->open_.end();
            const bool shownSince = window->isModal() && window != hold->modalBefore_;
            open = open && (named || shownSince);
        }
        if (open)
            return false;
    }
    return true;
}
