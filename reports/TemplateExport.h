#pragma once
// Passing the selected table cells to an external document template: the
// cells go to the clipboard and a copy of the template is opened as a
// document with the desktop's opener, ready for the user to paste into.
// A template is only ever opened as a document: a file the system would run
// as a program is refused.
#include <string>
#include <vector>

class TStringGrid;

// The template to use: the only entry of the list (none with zero or two or
// more), a relative name taken below the program folder. A name that does
// not exist shows text 1241 and gives "".
std::string ExportTemplatePath(const std::vector<std::string>& templates, const std::string& programFolder);

// Copies the grid's selection with its fixed cells (tab between cells, CR
// after each row) to the clipboard and opens a copy of the template. Any
// failure shows text 741 with the template's path; false then.
bool PassToExportTemplate(const TStringGrid& grid, const std::string& templatePath);
