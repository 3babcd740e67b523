#pragma once
// What the commands that put new elements on a page work out before they
// build the element: where it goes, the title block's place and values,
// the text taken from the clipboard, and how a page's elements follow a
// turn of the printer.
#include "reports/PrintGeometry.h"

#include <string>

class CPage;

// The place (page units) of a new element made from the print view: the
// right click's position on the sheet / s; from the element table the
// page's origin.
void NewElementOrigin(const CPage& page, int sheetWidth, bool fromPrintView, int& x, int& y);

// The first rectangle of a new picture of width x height at (x, y); the
// page sizes it from the picture when it adds it.
TRect NewPictureRect(int x, int y, int width, int height);

// The title block's values from the page's 2D plots with a field: name,
// location, date, company and editor; a value on which two plots differ is
// left empty.
struct TitleBlockValues {
    std::string Name, Location, Date, Company, Editor;
};
TitleBlockValues CollectTitleBlockValues(const CPage& page);
// The title block's rectangle at the bottom right: from the printer's page
// when the page's width is known and a printer exists (printer non-null),
// else from the sheet's size. Integer divisions.
TRect TitleBlockRect(int pageWidth, const PrinterPage* printer, bool landscape, int sheetWidth, int sheetHeight);

// Clipboard text for a text block: every TAB becomes a blank.
std::string TextBlockFromClipboard(const std::string& text);

// The y factor that keeps a page's elements in place when the printer's
// page turns from oldWidth x oldHeight to newWidth x newHeight (x stays).
double OrientationYFactor(int oldWidth, int oldHeight, int newWidth, int newHeight);
