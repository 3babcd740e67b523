#pragma once
// Cell texts and small helpers shared by the parts of the table view.
#include "data/Messfeld.h"

#include <string>

class QAction;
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

} // namespace table_cells
