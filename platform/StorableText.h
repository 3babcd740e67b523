#pragma once
// Texts the user types for the program's files and devices (names of fields,
// materials, places, firms, people, reports, curves, memos), which those keep
// as Windows-1252: a character the code page lacks cannot be stored, so the
// input is refused with a message naming the characters, before anything is
// stored, instead of being stored as "?".
//
// These functions are the only way from what the user typed to the 1252 text
// the program keeps or sends. Reading an input for the program's own use (a
// number, a choice, a comparison, a path) goes through GetText
// (platform/WidgetText.h), which never turns a character into "?" either.
#include <QString>

#include <initializer_list>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TStringList;

// Whether typed can be stored as it stands. When it holds characters
// Windows-1252 lacks, the user is told which and the answer is false.
bool TextStorable(const QString& typed);

// The 1252 text of typed, refused (told, false, text unchanged) as
// TextStorable refuses.
bool TakeTypedText(const QString& typed, std::string& text);

// The text of an input (line edit, combo box, memo, spin box; a memo's lines
// joined by CR LF) for keeping. When it is refused, the input takes the
// focus and keeps what was typed, so the user corrects it there.
bool TakeText(QWidget* input, std::string& text);

// A memo's lines for keeping, refused as TakeText refuses.
bool TakeLines(QPlainTextEdit* memo, TStringList& lines);

// The texts of several inputs, all or none: the first one refused stops the
// taking before any target is written.
struct TextTake {
    QWidget* Input;
    std::string* Text;
};
bool TakeTexts(std::initializer_list<TextTake> takes);

// An input that keeps every change at once (a name taken while it is typed)
// has no moment to ask again: the characters 1252 lacks are taken out of
// typed at once and the user is told which. True when any were taken out.
bool DropUnstorableCharacters(QString& typed);
// The same for a line edit, whose text is the answer as 1252 text: the
// characters leave the edit (which reports the change as usual) and the
// cursor stays after the same character.
std::string TakeTypedChange(QLineEdit* edit);
