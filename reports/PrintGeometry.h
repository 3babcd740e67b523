#pragma once
// The geometry of the print view as plain rules: the sheet's size and place
// in its panel, the scale between page units and sheet pixels, the raster
// chosen for automatic positioning, the cell of an element in it, fixed
// properties blocks in the bottom right corner and snapping the selected
// element to the raster.
#include "reports/ReportElement.h"

// CB_PrintPageFormat's items.
enum PrintPageFormat : int {
    ppfWholePage = 0,
    ppfPageWidth = 1,
};

// The printer's page in printer pixels.
struct PrinterPage {
    int Width = 0;
    int Height = 0;
    int PixelsPerInch = 0;
    bool Landscape = false;
};

struct SheetSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const SheetSize&) const = default;
};

// The sheet in the proportions of an A4 page turned as the page, without a
// printer: "whole page" fits the panel's height, "max. page width" its width.
SheetSize SheetWithoutPrinter(int format, bool portrait, int panelWidth, int panelHeight);
// The sheet in the proportions of the printer's page.
SheetSize SheetWithPrinter(int format, const PrinterPage& printer, int panelWidth, int panelHeight);
// The height a digit may take on the sheet so that the text is as large,
// relative to the page, as the printer prints a 10-point font; fontHeight
// is the printer font's height as it reports it (negative for a font given
// by points).
double SheetDigitHeight(int sheetHeight, const PrinterPage& printer, int fontHeight);

struct SheetPlace {
    int Left = 0;
    int Top = 0;
    bool ScrollEnabled = false;
    bool operator==(const SheetPlace&) const = default;
};
// The sheet's top for a scroll position of 0 to 100.
int ScrolledSheetTop(int sheetHeight, int panelHeight, int position);
// The scroll position, of 0 to 100, nearest to position at which the sheet's
// rows top to bottom lie in the panel; for rows higher than the panel the
// one that shows their top.
int ScrollPositionShowing(int sheetHeight, int panelHeight, int position, int top, int bottom);
// Where the sheet goes in the panel; the scroll bar is used in the
// "max. page width" format only, and only while the sheet is higher than the
// panel.
SheetPlace PlaceSheet(int format, int panelWidth, int panelHeight, const SheetSize& sheet, int scrollPosition);

// Sheet pixels per page unit as the ratio Pixels / Units. A page without a
// width (not yet set, or damaged) is drawn at one pixel per unit.
struct ViewScale {
    long long Pixels = 1;
    long long Units = 1;
    static ViewScale Of(int sheetWidth, int pageWidth);
    double Value() const { return static_cast<double>(Pixels) / static_cast<double>(Units); }
    bool Enlarges() const { return Pixels > Units; }
    // Page units to pixels, truncated.
    int ToView(int units) const;
    // Pixels to page units, truncated.
    int ToPage(int pixels) const;
    // The smallest page unit that converts back to these pixels, so a place
    // worked out in pixels stays where it is at the next rendering.
    int ToPageKept(int pixels) const;
    TRect ToView(const TRect& r) const;
    TRect ToPage(const TRect& r) const;
    TRect ToPageKept(const TRect& r) const;
};

// A rectangle drawn at least 5 pixels wide and high.
TRect AtLeastFivePixels(TRect r);

// Raster for automatic positioning: item indexes of the column and row
// choices (index k > 0 means k + 1 cells, 0 no raster lines).
struct RasterIndexes {
    int Columns = 0;
    int Rows = 0;
    bool operator==(const RasterIndexes&) const = default;
};
// The smallest raster of nearly square cells for freeCount elements (at most
// 9 x 9), more rows than columns on a portrait page.
RasterIndexes AutoRaster(int freeCount, bool landscape);
// The cell (view pixels) of the free element at position f of freeCount, in a
// raster of cells cellWidth x cellHeight on a sheet sheetWidth wide; the
// elements of an incomplete last row are spread with equal gaps. The cell
// keeps a pixel to each raster line.
TRect AutoCell(int f, int freeCount, const RasterIndexes& raster, int sheetWidth, int cellWidth, int cellHeight);

// A fixed properties block in the bottom right corner of the page (page
// units), keeping its height; it is half the page wide.
TRect PinnedRect(const TRect& rect, int sheetWidth, int sheetHeight, const ViewScale& scale, bool portrait);

// Snaps one direction of the selected element (leading edge a, trailing
// edge b, cell size k, view pixels) to the raster. False when the direction
// is near the middle of its cell and nothing moved.
bool SnapDirection(int& a, int& b, int k);
// Snaps the selected element: vertically with rows, horizontally with
// columns. True when it counts as resized (not both directions near the
// middle; a direction without raster lines counts as not near).
bool SnapToRaster(TRect& r, const RasterIndexes& raster, int cellWidth, int cellHeight);

// The rectangle (page units) after moving the edges named by flags (1 top,
// 2 right, 4 bottom, 8 left) by dx and dy: never narrower or lower than 10
// units and never over the page's borders (pageWidth, pageHeight).
TRect ResizedRect(const TRect& r, int dx, int dy, int flags, int pageWidth, double pageHeight);
// The rectangle (page units) of an element dropped after a drag of dx, dy
// sheet pixels: moved, or held at the sheet's borders with its size kept.
TRect DroppedRect(const TRect& r, int dx, int dy, const ViewScale& scale, int sheetWidth, int sheetHeight);
