#include "platform/ScreenFit.h"

#include "platform/ScrollFollowsFocus.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Places a span [start, start + length) inside [low, high): its length
// shrinks to the room (but not below least), its start moves in.
void FitSpan(int& start, int& length, int low, int room, int least)
{
    length = std::max(std::min(length, room), least);
    start = std::max(low, std::min(start, low + room - length));
}

const QScreen* ScreenOf(const QWidget* window)
{
    if (const QScreen* at = QGuiApplication::screenAt(window->frameGeometry().center()))
        return at;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Set on a window this filter centred: the place its last showing got from
// its owner is no place of its own.
constexpr char kCentredOnOwner[] = "kelmoCentredOnOwner";

// Centres window on owner's frame.
void CentreOn(QWidget* window, const QWidget* owner)
{
    const QSize frame = window->frameGeometry().size();
    window->move(owner->frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
}

class ScreenFitFilter : public QObject {
public:
    ScreenFitFilter(QObject* parent, std::function<const QWidget*()> mainWindow)
        : QObject(parent), mainWindow_(std::move(mainWindow))
    {
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The program's own showing; a window given back from the task bar
        // (a show from the window system) stays where the user left it.
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && Fits(widget)) {
                const QWidget* mainWindow = mainWindow_ ? mainWindow_() : nullptr;
                const QWidget* owner = OwnerOf(widget, mainWindow);
                if (widget != mainWindow && (!owner || !owner->isVisible()) && !widget->testAttribute(Qt::WA_Moved))
                    owner = PlaceWhereOthersStood(widget);
                PlaceByOwner(widget, owner);
                shown_ = widget;
                shownScreen_ = const_cast<QScreen*>(ScreenOf(widget));
                if (widget->property(kCentredOnOwner).toBool())
                    Settle(widget, owner);
                // The window manager puts its frame (the caption above all)
                // around the window only once it maps it: until then the
                // window is fitted as if it had none. It is fitted again
                // when it first shows on the screen, its frame then known.
                if (QWindow* handle = widget->windowHandle(); handle && !FrameKnown(widget))
                    awaitingFrame_.insert(handle, widget);
            }
        } else if (event->type() == QEvent::Resize && !settling_.isEmpty()) {
            const auto settling = settling_.find(watched);
            if (settling != settling_.end() && settling->window && settling->owner
                && settling->window->pos() == settling->placed) {
                PlaceByOwner(settling->window, settling->owner);
                settling->placed = settling->window->pos();
            }
        } else if (event->type() == QEvent::Expose && !awaitingFrame_.isEmpty()) {
            const auto waiting = awaitingFrame_.find(static_cast<QWindow*>(watched));
            if (waiting != awaitingFrame_.end()) {
                const QPointer<QWidget> widget = waiting.value();
                awaitingFrame_.erase(waiting);
                if (widget && widget->isVisible() && FrameKnown(widget))
                    FitOnScreen(widget);
            }
        }
        return false;
    }

private:
    std::function<const QWidget*()> mainWindow_;
    // The window the program showed last (the splash screen, a question of
    // the first run), and the monitor it stood on.
    QPointer<QWidget> shown_;
    QPointer<QScreen> shownScreen_;

    // A window whose owner is not on the screen (a dialog asked before the
    // main window shows) opens where the windows before it stood, never on
    // the monitor under the pointer: on the last window shown while that
    // still stands (its owner then), else centred on that window's monitor.
    const QWidget* PlaceWhereOthersStood(QWidget* window)
    {
        if (shown_ && shown_ != window && shown_->isVisible())
            return shown_;
        const QScreen* screen = shown_ && shown_ != window ? ScreenOf(shown_) : shownScreen_.data();
        if (!screen)
            return nullptr;
        const QSize frame = window->frameGeometry().size();
        window->move(screen->availableGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
        window->setProperty(kCentredOnOwner, true);
        return nullptr;
    }

    // A window that fills itself as it shows (a list made anew at each
    // showing) takes its size from its layout only after its show event: it
    // is centred again at each change of its size that comes before the
    // loop runs on, unless it was moved in between.
    struct Settling {
        QPointer<QWidget> window;
        QPointer<const QWidget> owner;
        QPoint placed;
    };
    QHash<const QObject*, Settling> settling_;

    void Settle(QWidget* window, const QWidget* owner)
    {
        settling_.insert(window, {window, owner, window->pos()});
        QTimer::singleShot(0, this, [this, key = static_cast<const QObject*>(window)] { settling_.remove(key); });
    }

    static bool FrameKnown(const QWidget* window) { return window->frameGeometry() != window->geometry(); }

    // The windows shown before the window manager framed them.
    QHash<QWindow*, QPointer<QWidget>> awaitingFrame_;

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

} // namespace

const QWidget* OwnerOf(const QWidget* window, const QWidget* mainWindow)
{
    if (const QWidget* parent = window->parentWidget())
        return parent->window();
    return window != mainWindow ? mainWindow : nullptr;
}

void PlaceByOwner(QWidget* window, const QWidget* owner)
{
    if (!window || !window->isWindow() || window->isMaximized() || window->isFullScreen())
        return;
    if (!owner || !owner->isVisible()) {
        FitOnScreen(window);
        return;
    }
    if (window->testAttribute(Qt::WA_Moved) && !window->property(kCentredOnOwner).toBool()) {
        // A place of the window's own (the prompt box's first place, a
        // window the program put at coordinates of the screen): the same
        // place on the owner's monitor.
        const QScreen* ownerScreen = ScreenOf(owner);
        const QScreen* screen = ScreenOf(window);
        if (ownerScreen && screen && ownerScreen != screen)
            window->move(window->pos() - screen->geometry().topLeft() + ownerScreen->geometry().topLeft());
        FitOnScreen(window);
        return;
    }
    // Centred on the owner, inside the free area of the owner's monitor; a
    // window the fitting made smaller is centred once more at its new size.
    CentreOn(window, owner);
    const QSize before = window->size();
    FitOnScreen(window);
    if (window->size() != before) {
        CentreOn(window, owner);
        FitOnScreen(window);
    }
    // The move marks the place as the window's own; Qt's dialog would
    // otherwise centre it again on its parent or, without one, on the
    // monitor under the pointer.
    window->setProperty(kCentredOnOwner, true);
}

namespace {

constexpr char kScrollAreaName[] = "ScreenFitScrollArea";

// A window whose controls sit at fixed places and that cannot shrink into
// the room its screen leaves (a dialog of fixed size on a small or scaled
// screen) keeps its controls where they are, on a page that scrolls inside
// the window, and takes the size the room allows: every control stays
// reachable, by the scroll bars as by the keys (the page follows the focus).
void ScrollIntoRoom(QWidget* window, const QSize& room)
{
    const QSize least = window->minimumSize();
    if (least.width() <= room.width() && least.height() <= room.height())
        return;
    auto* scroll = window->findChild<QScrollArea*>(kScrollAreaName, Qt::FindDirectChildrenOnly);
    if (!scroll && (window->layout() || qobject_cast<QMainWindow*>(window)))
        return;
    const QSize content = scroll && scroll->widget() ? scroll->widget()->size() : window->size();
    if (!scroll) {
        scroll = new QScrollArea;
        scroll->setObjectName(kScrollAreaName);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus);
        auto* page = new QWidget;
        page->setObjectName(QStringLiteral("ScreenFitPage"));
        page->setFixedSize(content);
        // The Tab order as the window set it, its own orders included: moved
        // controls join the page's order in the order they were made.
        std::vector<QPointer<QWidget>> tabOrder;
        int left = 1000;
        for (QWidget* w = window->nextInFocusChain(); w && w != window && --left > 0; w = w->nextInFocusChain())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && window->isAncestorOf(w) && !w->isWindow())
                tabOrder.emplace_back(w);
        // The controls move in their order; the window's own windows (menus,
        // child dialogs) stay.
        const QObjectList children = window->children();
        for (QObject* child : children) {
            if (!child->isWidgetType())
                continue;
            auto* control = static_cast<QWidget*>(child);
            if (control->isWindow())
                continue;
            const bool shown = !control->isHidden();
            const QRect place = control->geometry();
            control->setParent(page);
            control->setGeometry(place);
            if (shown)
                control->show();
        }
        scroll->setWidget(page);
        for (size_t i = 1; i < tabOrder.size(); ++i)
            if (tabOrder[i - 1] && tabOrder[i])
                QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
        // The page follows the focus also where it comes without the Tab key
        // (a dialog that opens with a button at the bottom focused).
        ScrollFollowsFocus(scroll);
        auto* layout = new QVBoxLayout;
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
        window->setMinimumSize(0, 0);
        window->setLayout(layout);
    }
    // Where one side scrolls, its scroll bar takes room from the other (with
    // a few pixels more for the rounding of a scaled screen).
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll) + 3;
    QSize size = content;
    if (size.height() > room.height())
        size.rwidth() += bar;
    if (size.width() > room.width())
        size.rheight() += bar;
    size = size.boundedTo(room);
    const bool fixed = least == window->maximumSize();
    window->setMinimumSize(size);
    if (fixed)
        window->setMaximumSize(size);
    window->resize(size);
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
    const QRect area = screen->availableGeometry();
    ScrollIntoRoom(window, area.size().shrunkBy(margins));
    const QRect fitted = FitIntoArea(window->geometry(), margins, area, window->minimumSize());
    if (fitted != client)
        window->setGeometry(fitted);
}

void FitWindowsOnScreen(QApplication* application, std::function<const QWidget*()> mainWindow)
{
    application->installEventFilter(new ScreenFitFilter(application, std::move(mainWindow)));
}
