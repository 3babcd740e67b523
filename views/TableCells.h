#pragma once
// Cell texts and small helpers shared by the parts of the table view.
#include "data/Messfeld.h"

#include <functional>
#include <string>

class QAction;
class TStringGrid;
class QMenu;

namespace table_cells {

inline constexpr const char* kNoValue = "?/?";
inline constexpr const char* kMarkedNoValue = "?/!";
inline constexpr const char* kValueFormat = "0.###";
// The report menu's entry for the external export templates.
inline constexpr const char* kTemplateEntry = "Menue_copyto_extern_template";

// Fields laid out on a plane (rows and columns of cells), one layer or more.
inline bool IsPlanar(int type) { return type == MF_TYPE_2D || type == MF_TYPE_2D_LAYERS; }

// An entry of a menu by its object name, or null.
QAction* ReportMenuEntry(QMenu* menu, const char* name);
// The text of a number as a cell shows it after an edit: the general form
// with the user's decimal separator.
std::string CommittedText(double value);

// The share (percent) of a command's progress that writing its cells into
// the field takes; showing them from the field takes the rest.
inline constexpr double kFieldProgressShare = 50;

// What a data cell holds in the field: a value, or a text (a record's text,
// a text item of a column layout). A text put into a value cell is read as
// a typed cell is read; a value put into a text cell is written as shown.
struct CellContent {
    bool Text = false;
    double Value = MF_NO_VALUE;
    std::string Chars;
};

// A cell's number; a text still showing the old value as the table shows
// values keeps that value unrounded. False for a text that is no number.
bool ReadNumber(const std::string& text, double old, double& v);

// Writes the texts of a block of cols x rows cells from (left, top): they
// are made by several threads at once and put into the grid in order by the
// calling thread, a piece at a time with the progress told between pieces
// (a table at its limit holds a million values, and making their texts is
// most of what filling it costs). text(c, r) gives the text of the block's
// cell (c, r) and may be called on any thread: it only reads.
void WriteBlockTexts(TStringGrid& grid, int left, int top, int cols, int rows,
                     const std::function<std::string(int col, int row)>& text);

} // namespace table_cells
