#pragma once
// Holds the user's input back while a handler on the window thread waits and
// lets pending messages through (a write into a device, a long download):
// the windows repaint and timers run, but clicks, keys, wheel turns,
// shortcuts, drops and close requests reach only the windows the hold leaves
// open and windows shown modally while it lasts (the prompt box, a message
// or a file dialog the waiting handler shows), with the popups these open
// (a combo box's list, a file name's completion list). Everything else is refused with the system's
// beep, so nothing the waiting handler holds is closed, deleted or changed
// under it. Holds nest; input flows freely again when the last one ends.
#include <QPointer>
#include <QWidget>

#include <initializer_list>
#include <vector>

class UserInputHold {
public:
    explicit UserInputHold(std::initializer_list<QWidget*> open = {});
    ~UserInputHold();
    UserInputHold(const UserInputHold&) = delete;
    UserInputHold& operator=(const UserInputHold&) = delete;

    // True while a hold lasts.
    static bool Active();
    // Whether the user's input to widget is held back now.
    static bool Refuses(const QWidget* widget);

private:
    std::vector<QPointer<QWidget>> open_;
    // The modal window of the moment the hold began: it stays shut unless
    // named as open, since the waiting handler may be one of its own.
    QPointer<QWidget> modalBefore_;
    friend class InputHoldFilter;
};
