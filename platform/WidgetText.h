#pragma once
// Windows-1252 text into and out of widgets, so that forms never convert
// encodings themselves. Line breaks: CR LF, CR or LF in a text become line
// breaks in the widget; multi-line text read back has CR LF between lines.
//
// Caption: what a control shows as its name (label, button, check box, radio
// button, group box, radio group, the tab of a page, a form's title, a menu,
// a menu action). Text: what the user edits (edit, memo, combo box, spin box)
// and, for the others, their caption.
//
// Every setter shows a file name the program holds (a path, a folder, a
// file in a tree or a list; platform/Cp1252.h) as the system names it, and
// the program's other text as it reads. The getters read what a control
// holds for the program's own use (a number, a choice, a comparison, a
// path) and never turn a character into "?": one beyond 1252 (typed by the
// user or named by the system) keeps the file-name form, which the setters
// show again as it was. Text the program keeps in its files or sends to a
// device is taken with TakeText (platform/StorableText.h), which refuses
// such characters.
#include <QString>

#include <string>

class QObject;
class QWidget;
class QComboBox;
class QListWidget;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QPlainTextEdit;
class TStringList;

// A text as widgets and message boxes show it: Unicode, the files it names
// as the system names them, line breaks as LF.
QString DisplayText(const std::string& text);

void SetCaption(QObject* control, const std::string& caption);
std::string GetCaption(const QObject* control);

void SetText(QObject* control, const std::string& text);
std::string GetText(const QObject* control);
// What GetText reads, as Unicode (a memo's line breaks as CR LF).
QString ControlText(const QObject* control);

// Memo lines (QPlainTextEdit).
void SetLines(QPlainTextEdit* memo, const TStringList& lines);
TStringList GetLines(const QPlainTextEdit* memo);
void AddLine(QPlainTextEdit* memo, const std::string& line);
// The memo afterwards holds what AddLine for each line in turn leaves, in
// one append: the memo is laid out and scrolled once, not once per line.
void AddLines(QPlainTextEdit* memo, const TStringList& lines);

// Combo box items; an item may carry an integer value (the Qt user role).
void SetItems(QComboBox* box, const TStringList& items);
TStringList GetItems(const QComboBox* box);
int AddItem(QComboBox* box, const std::string& text);
int AddItem(QComboBox* box, const std::string& text, int value);
std::string ItemText(const QComboBox* box, int index);
void SetItemText(QComboBox* box, int index, const std::string& text);
// False when the item carries no value.
bool ItemValue(const QComboBox* box, int index, int& value);

// List box items.
void SetItems(QListWidget* list, const TStringList& items);
TStringList GetItems(const QListWidget* list);
int AddItem(QListWidget* list, const std::string& text);
std::string ItemText(const QListWidget* list, int index);

// String grid cells, addressed column first as the program does; a cell
// outside the grid reads empty and is not written.
void SetCell(QTableWidget* grid, int col, int row, const std::string& text);
std::string GetCell(const QTableWidget* grid, int col, int row);

// Tree nodes: the text of the first column.
QTreeWidgetItem* AddNode(QTreeWidget* tree, const std::string& text);
QTreeWidgetItem* AddChildNode(QTreeWidgetItem* parent, const std::string& text);
void SetNodeText(QTreeWidgetItem* node, const std::string& text);
std::string GetNodeText(const QTreeWidgetItem* node);
