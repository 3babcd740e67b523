#pragma once
// The red mark of an input field whose entry is missing or invalid. An edit
// and an editable combo box show it in their edit field's base colour; a
// combo box without an edit field draws as a button and never shows the base
// colour, so it shows the mark on its whole face.
class QWidget;

void MarkField(QWidget* control, bool red);
bool IsFieldMarked(const QWidget* control);
