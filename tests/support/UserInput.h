#pragma once
// Clicks and keys as the window system hands them to the program: to the
// window that holds the widget, which passes them on to the widget under the
// point (or to its focus widget) only while no modal window shuts it off and
// no hold of the user's input refuses them, as with a user's own.
#include <Qt>
#include <QPoint>

class QWidget;

// A left click (press and release) at a point of widget, by default its middle.
void UserClick(QWidget* widget, QPoint at = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton);
// A double-click of the left button at a point of widget.
void UserDoubleClick(QWidget* widget, QPoint at = QPoint(-1, -1));
// A key press and release given to the window of widget.
void UserKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The close button of the window frame around widget, as the window manager
// reports it.
void UserCloseWindow(QWidget* widget);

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
