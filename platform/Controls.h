#pragma once
// Building a form's controls in code: each control is created on its parent,
// gets its name (so tests and the relabelling find it) and its text id
// (platform/Tags.h; 0 for none), and is placed where its form wants it.
#include "platform/Tags.h"

class QComboBox;
class QPlainTextEdit;

// A control of class Control (a widget class constructed from its parent),
// not placed: for layouts and for controls that size themselves. A null
// parent leaves it to be added to a page control or a layout.
template <class Control>
Control* NewControl(QWidget* parent, const char* name, int textId = 0)
{
    auto* control = new Control(parent);
    control->setObjectName(name);
    SetTag(control, textId);
    return control;
}

// The same, at a rectangle of its parent.
template <class Control>
Control* NewControl(QWidget* parent, const char* name, int textId, int left, int top, int width, int height)
{
    Control* control = NewControl<Control>(parent, name, textId);
    control->setGeometry(left, top, width, height);
    return control;
}

// A memo (multi-line text input), not placed. Tab and Shift+Tab move on to
// the next or previous control as from every other input: a key pressed to
// move on never lands in the text, nor in the file it is saved to.
QPlainTextEdit* NewMemo(QWidget* parent, const char* name, int textId = 0);

// Makes combo an editable box whose entry is what the user types: its
// dropped-down list offers, but only an item chosen from it replaces the
// text; a text typed and confirmed or left is never completed to an item
// ("1" stays "1" beside the items "10" and "100", "beton" beside "Beton"),
// nor added to the list.
void MakeTypedEntry(QComboBox* combo);
