#pragma once
// The table branch of the export: the selected cells of a string grid as
// text, for a table element, the clipboard, an export file or an external
// document template.
#include <memory>
#include <string>
#include <string_view>

class TStringGrid;
class TStringList;

// The selection's cells with the fixed rows and columns when withFixed:
// every row up to the selection's bottom and every column up to its right
// edge is looked at; a cell is taken when its row is fixed (with fixed
// cells) or inside the selection's rows, and the same for its column.
// cellSeparator goes between two taken cells of a row, rowEnd after every
// row from which a cell was taken.
std::string TableSelectionText(const TStringGrid& grid, bool withFixed, std::string_view cellSeparator,
    std::string_view rowEnd);

enum class TableTarget { Element, Clipboard, File };

// Asks whether the fixed cells go with the selection (texts 5129, caption
// 5130 for a file, else 5128). False on Cancel; withFixed holds Yes.
bool AskTableFixedCells(bool toFile, bool& withFixed);

// The whole table branch after the question: the text for the target
// ('|' between cells for an element, tab for clipboard and file, CR LF after
// each row). False on Cancel.
bool TableExportText(const TStringGrid& grid, TableTarget target, std::string& text);

// A table element's content: one list line per row.
std::unique_ptr<TStringList> TableElementLines(const std::string& text);
