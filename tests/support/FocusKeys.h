#pragma once
// Keys as the user types them: each goes to the widget that has the focus
// of the active window, as a press and a release, and what they start runs.
#include <QApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

// Shows the window of widget, makes it the active one and gives widget the
// focus, as a click into it would.
inline void FocusOn(QWidget* widget)
{
    QWidget* window = widget->window();
    if (!window->isVisible())
        window->show();
    window->raise();
    window->activateWindow();
    QApplication::processEvents();
    widget->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
}

// Sends key to the widget with the focus; false when none has it.
inline bool KeyToFocus(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = QString())
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        return false;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    if (QWidget* now = QApplication::focusWidget())
        target = now;
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
    QApplication::processEvents();
    return true;
}

inline bool EnterKey() { return KeyToFocus(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
inline bool EscapeKey() { return KeyToFocus(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b")); }
inline bool TabKey() { return KeyToFocus(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t")); }

// Types text (Latin-1) into the widget with the focus, key by key.
inline void TypeKeys(const QString& text)
{
    for (QChar c : text)
        KeyToFocus(c.toUpper().unicode(), Qt::NoModifier, QString(c));
}
