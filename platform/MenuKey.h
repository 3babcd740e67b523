#pragma once
// The keys that ask a control for its menu as the right button does: the
// menu key alone, or Shift+F10 (a keypad's flag aside).
#include <Qt>

inline bool IsMenuKey(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    return (key == Qt::Key_Menu && modifiers == Qt::NoModifier) || (key == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}
