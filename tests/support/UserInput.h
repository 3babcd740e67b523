#pragma once
// Clicks and keys as the window system hands them to the program: to the
// window that holds the widget, which passes them on to the widget under the
// point (or to its focus widget) only while no modal window shuts it off and
// no hold of the user's input refuses them, as with a user's own.
#include <Qt>
#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QString;
class QWidget;

// A left click (press and release) at a point of widget, by default its middle.
void UserClick(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
// A quick left click at a point of widget: its press and release both wait
// in the window system's queue before the program takes the press, as with
// a hand faster than the program (the release comes to the program whenever
// the handling of the press lets pending messages through).
void UserQuickClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// A double-click of the left button at a point of widget.
void UserDoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// The wheel turned by steps notches (positive: away from the user) over a
// point of widget, by default its middle.
void UserWheel(QWidget* widget, int steps, QPoint at = QPoint(-1, -1));
// A key press and release given to the window of widget.
void UserKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Text typed key by key into the window of widget (to its focus widget), one
// press and release a character.
void UserType(QWidget* widget, const std::string& text);
// Text as a keyboard layout or an input method gives it, whatever the
// characters (an umlaut, a Czech letter, an emoji): one key press and
// release a character, each carrying it.
void UserTypeText(QWidget* widget, const QString& text);
// The user takes the combo box and steps down to item index with the keys;
// stops where a key moves it no further.
void UserStepComboTo(QComboBox* combo, int index);
// The pointer moved to a point of the desktop (in the desktop's
// coordinates, any monitor) and left resting there, over whatever window is
// there or none.
void UserRestPointer(QPoint global);
// The close button of the window frame around widget, as the window manager
// reports it.
void UserCloseWindow(QWidget* widget);
// The window manager puts the window around widget into state (minimized
// to the task bar, restored from it) and reports it as it does for a user.
void UserSetWindowState(QWidget* widget, Qt::WindowState state);

// --- Drags with the mouse
// A drag with the left button: pressed at a point of from (by default its
// middle), moved in small steps over that point first (so that a drag the
// widget starts begins over its own source, as a user's does) and then on to
// a point of to (a widget of the same or another window of the program), and
// released there. The moves and the release are the window system's own, so
// a QDrag the widget starts runs its own loop and delivers DragEnter,
// DragMove and Drop as with the user's mouse. atTarget, when given, runs
// while the button is still held over the target (after the drag's answer to
// the last move), e.g. to read the drag cursor.
void UserDrag(QWidget* from, QPoint fromAt, QWidget* to, QPoint toAt, const std::function<void()>& atTarget = {});
// A drag with the left button along a path of points of widget: pressed at
// the first, moved to each of the others in turn and released at the last,
// each point in widget's coordinates at the time it is reached. The window
// system's own moves, one event a step, as a hand makes them; for widgets
// that follow the mouse themselves (no QDrag).
void UserDragAlong(QWidget* widget, const std::vector<QPoint>& path);
// Whether the platform runs a drag: under a display (xcb) it does; the
// offscreen platform ends every drag at once. A drag test skips without it.
bool UserDragRuns();
// The pointer's shape a running drag shows (the forbidden sign over a place
// that refuses the drop), or Qt::ArrowCursor when no drag shows one.
Qt::CursorShape UserDragCursor();

#include <QObject>

#include <functional>

// Runs a handler on each showing of a window, once the showing is done (from
// the loop that runs next): the user acts as soon as the window is up.
class WhenShown : public QObject {
public:
    WhenShown(QWidget* window, std::function<void(QWidget*)> handler);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(QWidget*)> handler_;
};
