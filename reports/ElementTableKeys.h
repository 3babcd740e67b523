#pragma once
// The keyboard's road through the report's element tables (the elements of
// the page and the element pool), which are made for the mouse: row 0 holds
// the headings, column 0 the kinds, and only the caption cells of the
// element rows may become current. The arrows, Page Up, Page Down, Home and
// End walk those cells, also from no current cell (the first key makes an
// element row current, as a click on it would). The menu key and Shift+F10
// ask for the table's menu (customContextMenuRequested) where a right click
// would: at the current row, or at the heading row when no element row is
// current.
#include <functional>

class QTableWidget;

// Installs the keys on grid for as long as it lives; rows answers how many
// element rows (1 to rows) the table shows now.
void FollowElementTableKeys(QTableWidget* grid, std::function<int()> rows);
