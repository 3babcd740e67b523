#pragma once
// Texts the user types for the program's files (names of fields, materials,
// places, firms, people, memos), which those files keep as Windows-1252: a
// character the code page lacks cannot be stored, so the input is refused
// with a message naming the characters, before anything is stored, instead
// of being stored as "?".
#include <QString>

#include <initializer_list>

class QWidget;

// Whether every text of inputs (line edits, editable combo boxes, memos) can
// be stored. When one cannot, the user is told which characters a file of
// the program cannot hold, that input gets the focus, and the answer is
// false.
bool InputsStorable(std::initializer_list<QWidget*> inputs);
// The same for one typed text: told and false when it holds such characters.
bool TextStorable(const QString& typed);
