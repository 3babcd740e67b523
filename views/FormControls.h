#pragma once
// Controls of the main window's sheets that come with more than a name, a
// text id and a place (platform/Controls.h): sheets, buttons of the usual
// size, combo boxes with their items, grids and trees. Shared by the main
// window and the parts of the features that put sheets into it.
#include <functional>
#include <initializer_list>
#include <string>

class QComboBox;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QWidget;

// A sheet of a page control, not yet added to one.
QWidget* NewSheet(const char* name, int textId);
QPushButton* NewButton(QWidget* parent, const char* name, int textId, int x = 0, int y = 0, int width = 100,
                       int height = 22);
// A combo box holding the given items.
QComboBox* NewCombo(QWidget* parent, const char* name, int x, int y, std::initializer_list<std::string> items);
// A string grid without header bars that shows its cells: none of them
// takes typed text. Tab leaves it for the next control; the arrow keys move
// from cell to cell.
QTableWidget* NewGrid(QWidget* parent, const char* name, int columns, int rows);
// The same, at a rectangle of its parent.
QTableWidget* NewGrid(QWidget* parent, const char* name, int columns, int rows, int left, int top, int width,
                      int height);
// Lets the user type into the cells of grid: a key, F2 or a double click
// opens the editor of the current cell (whose item allows editing).
void AllowCellTyping(QTableWidget* grid);
// A tree without header that keeps its popup menu to its owner.
QTreeWidget* NewTree(QWidget* parent, const char* name);
// Runs click when the mouse button is released over control (a picture that
// answers a click like a button).
void OnClick(QWidget* control, std::function<void()> click);
