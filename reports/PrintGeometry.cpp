// The print view's geometry; every rule works in integers where the sheet
// needs whole pixels, truncating toward zero unless it says otherwise.
#include "reports/PrintGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr double PortraitSheetRatio = 1.414;
constexpr double LandscapeSheetRatio = 0.707;

int TruncatedInt(double v)
{
    if (!(v == v))
        return 0;
    // The double is bounded first, since casting one outside the range of long long is undefined.
    // NaN would pass through the clamp, so it was answered before.
    return TRect::Clamp(static_cast<long long>(std::clamp(v, -9.0e18, 9.0e18)));
}

// a / b rounded toward minus infinity (b > 0).
long long FloorDiv(long long a, long long b)
{
    const long long q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

} // namespace

SheetSize SheetWithoutPrinter(int format, bool portrait, int panelWidth, int panelHeight)
{
    const double ratio = portrait ? PortraitSheetRatio : LandscapeSheetRatio;
    SheetSize sheet;
    if (format == ppfPageWidth) {
        sheet.Width = panelWidth - 16;
        sheet.Height = TruncatedInt(sheet.Width * ratio);
    } else {
        sheet.Height = panelHeight - 10;
        sheet.Width = TruncatedInt(sheet.Height / ratio);
    }
    return sheet;
}

SheetSize SheetWithPrinter(int format, const PrinterPage& printer, int panelWidth, int panelHeight)
{
    // Printer pixels per view pixel; a panel too small to hold a sheet is
    // taken as one pixel.
    const double width = std::max(1, printer.Width), height = std::max(1, printer.Height);
    // k takes the larger ratio for the whole page so that the sheet fits both ways. A 2000 x 3000
    // page in a 510 x 610 panel has the ratios 4 and 5, so k = 5 and the sheet is 400 x 600.
    double k = 0;
    if (format == ppfPageWidth)
        k = width / std::max(1, panelWidth - 26);
    else
        k = std::max(width / std::max(1, panelWidth - 10), height / std::max(1, panelHeight - 10));
    return {TruncatedInt(printer.Width / k), TruncatedInt(printer.Height / k)};
}

double SheetDigitHeight(int sheetHeight, const PrinterPage& printer, int fontHeight)
{
    if (fontHeight == 0)
        return 12;
    // q is how many font heights fit on the page, from an A4 side in tenths of a millimetre. At
    // 254 pixels per inch a font height of 33 gives 2970 / 33 = 90, so a sheet 900 high returns
    // about 10. A negative font height makes the result negative too.
    double q = static_cast<double>(printer.PixelsPerInch) / fontHeight * (printer.Landscape ? 2100 : 2970) / 254;
    if (q < 0)
        q *= 0.7;
    if (q == 0)
        return 12;
    return sheetHeight / q;
}

int ScrolledSheetTop(int sheetHeight, int panelHeight, int position)
{
    // At position 0 the top is 5; at 100 the sheet's bottom meets the panel's: 1000 in 600 gives 5
    // - 405 = -400.
    const long long product = (static_cast<long long>(sheetHeight) - panelHeight + 5) * position;
    return TRect::Clamp(5 - product / 100);
}

int ScrollPositionShowing(int sheetHeight, int panelHeight, int position, int top, int bottom)
{
    // start is the sheet row at the panel's upper edge. With sheet 1000, panel 600, position 0 and
    // rows 700 to 800, start has to reach 200, which first happens at position 51 (201).
    const auto start = [&](int p) { return -ScrolledSheetTop(sheetHeight, panelHeight, p); };
    const auto shows = [&](int p) { return start(p) <= top && bottom <= start(p) + panelHeight; };
    if (shows(position))
        return position;
    int nearest = -1;
    for (int p = 0; p <= 100; ++p)
        if (shows(p) && (nearest < 0 || std::abs(p - position) < std::abs(nearest - position)))
            nearest = p;
    if (nearest >= 0)
        return nearest;
    int topShown = 0;
    // start(p) does not fall as p grows while the sheet is higher than the panel, so the last
    // match is the closest to top.
    for (int p = 0; p <= 100; ++p)
        if (start(p) <= top)
            topShown = p;
    return topShown;
}

SheetPlace PlaceSheet(int format, int panelWidth, int panelHeight, const SheetSize& sheet, int scrollPosition)
{
    SheetPlace place;
    if (format == ppfPageWidth) {
        // The 8 takes back half of the 16 pixels SheetWithoutPrinter leaves free, which puts that
        // sheet at the left edge.
        place.Left = (panelWidth - sheet.Width) / 2 - 8;
        if (sheet.Height < panelHeight) {
            place.Top = 5;
        } else {
            place.ScrollEnabled = true;
            place.Top = ScrolledSheetTop(sheet.Height, panelHeight, scrollPosition);
        }
    } else {
        place.Left = (panelWidth - sheet.Width) / 2;
        place.Top = (panelHeight - sheet.Height) / 2;
    }
    return place;
}

ViewScale ViewScale::Of(int sheetWidth, int pageWidth)
{
    // One to one keeps both numbers above 0, as ToView divides by Units and ToPage by Pixels.
    if (pageWidth <= 0 || sheetWidth <= 0)
        return {};
    return {sheetWidth, pageWidth};
}

int ViewScale::ToView(int units) const
{
    return TRect::Clamp(units * Pixels / Units);
}

int ViewScale::ToPage(int pixels) const
{
    return TRect::Clamp(pixels * Units / Pixels);
}

// With 2 pixels to 3 units, ToPage(1) is 1, which converts back to 0. Here 1 pixel becomes 2
// units, and 2 * 2 / 3 is 1 again.
int ViewScale::ToPageKept(int pixels) const
{
    // The smallest u with floor(u * P / U) >= pixels is ceil(pixels * U / P);
    // for negative values the conversion truncates toward zero, so take the
    // largest u that still converts to the pixels instead.
    if (pixels >= 0)
        return TRect::Clamp(-FloorDiv(-static_cast<long long>(pixels) * Units, Pixels));
    return TRect::Clamp(FloorDiv(static_cast<long long>(pixels) * Units, Pixels));
}

TRect ViewScale::ToView(const TRect& r) const
{
    return {ToView(r.Left), ToView(r.Top), ToView(r.Right), ToView(r.Bottom)};
}

TRect ViewScale::ToPage(const TRect& r) const
{
    return {ToPage(r.Left), ToPage(r.Top), ToPage(r.Right), ToPage(r.Bottom)};
}

TRect ViewScale::ToPageKept(const TRect& r) const
{
    return {ToPageKept(r.Left), ToPageKept(r.Top), ToPageKept(r.Right), ToPageKept(r.Bottom)};
}

TRect AtLeastFivePixels(TRect r)
{
    if (r.Width() < 5)
        r.Right = TRect::Clamp(static_cast<long long>(r.Left) + 5);
    if (r.Height() < 5)
        r.Bottom = TRect::Clamp(static_cast<long long>(r.Top) + 5);
    return r;
}

RasterIndexes AutoRaster(int freeCount, bool landscape)
{
    if (freeCount <= 0)
        return {};
    int n = 1;
    while (n < 9 && n * n < freeCount)
        ++n;
    // For 5 elements n is 3, but 3 * 2 cells are enough, so one direction drops to index 1: a
    // portrait page gets 2 columns and 3 rows. 7 elements need the full 3 x 3.
    const int fewer = n * (n - 1) >= freeCount ? n - 2 : n - 1;
    if (landscape)
        return {n - 1, fewer};
    return {fewer, n - 1};
}

TRect AutoCell(int f, int freeCount, const RasterIndexes& raster, int sheetWidth, int cellWidth, int cellHeight)
{
    const int columns = raster.Columns + 1;
    const int row = f / columns, column = f % columns;
    long long offset = 0;
    if (row == raster.Rows) {
        const int d = std::max(1, raster.Rows) * columns;
        // j counts the elements of an incomplete last row, 0 if it is full. 5 elements in 2
        // columns and 3 rows give d = 4 and j = 1; on a sheet 600 wide with cells of 300 the last
        // one moves right by 300 * 1 / 2 = 150.
        const long long j = freeCount % d;
        // More elements than cells leave no free width to share.
        const long long freeWidth = sheetWidth - j * cellWidth;
        if (j != 0 && freeWidth > 0)
            offset = freeWidth * (column + 1) / (j + 1);
    }
    const long long y = static_cast<long long>(row) * cellHeight;
    const long long x = static_cast<long long>(column) * cellWidth + offset;
    return {TRect::Clamp(x + 1), TRect::Clamp(y + 1), TRect::Clamp(x + cellWidth - 1),
            TRect::Clamp(y + cellHeight - 1)};
}

TRect PinnedRect(const TRect& rect, int sheetWidth, int sheetHeight, const ViewScale& scale, bool portrait)
{
    const int height = rect.Height();
    TRect pinned;
    pinned.Bottom = scale.ToPage(sheetHeight);
    pinned.Top = TRect::Clamp(static_cast<long long>(pinned.Bottom) - height);
    pinned.Right = scale.ToPage(sheetWidth);
    // The block is half the sheet's width in portrait, but half its height in landscape.
    const long long across = portrait ? sheetWidth : sheetHeight;
    const int width = TRect::Clamp(across * scale.Units / (2 * scale.Pixels));
    pinned.Left = TRect::Clamp(static_cast<long long>(pinned.Right) - width);
    return pinned;
}

bool SnapDirection(int& a, int& b, int k)
{
    if (k <= 0)
        return false;
    const int half = k / 2;
    // da and db are distances from the cell's middle, so a large one means the edge is near a
    // raster line. For k = 60, a = 55 gives 25 and b = 128 gives -22: a is nearer its line and
    // moves to 60, the extent of 68 rounds to 60, and b becomes 120.
    const int da = a % k - half, db = b % k - half;
    if (std::abs(da) < k / 6 || std::abs(db) < k / 6)
        return false;
    // The extent is held to whole cells once it is over two thirds of one.
    auto rounded = [k](long long extent) {
        const double q = static_cast<double>(extent) / k;
        return q > 2.0 / 3.0 ? static_cast<long long>(q + 0.5) * k : extent;
    };
    if (std::abs(db) < std::abs(da)) {
        a += da > 0 ? half - std::abs(da) : -(half - std::abs(da));
        b = TRect::Clamp(a + rounded(static_cast<long long>(b) - a));
    } else {
        b += db > 0 ? half - std::abs(db) : -(half - std::abs(db));
        a = TRect::Clamp(b - rounded(static_cast<long long>(b) - a));
    }
    return true;
}

bool SnapToRaster(TRect& r, const RasterIndexes& raster, int cellWidth, int cellHeight)
{
    bool verticalNear = false, horizontalNear = false;
    if (raster.Rows > 0)
        verticalNear = !SnapDirection(r.Top, r.Bottom, cellHeight);
    if (raster.Columns > 0)
        horizontalNear = !SnapDirection(r.Left, r.Right, cellWidth);
    // A direction without raster lines stays false here, so the result is then true even if
    // nothing moved.
    return !(verticalNear && horizontalNear);
}

TRect ResizedRect(const TRect& r, int dx, int dy, int flags, int pageWidth, double pageHeight)
{
    // The limits use the old edges, so moving one edge does not shift the limit of another. Top
    // 50, bottom 100 and dy = 60 would reach 110, so top stops at 90.
    const long long left = r.Left, top = r.Top, right = r.Right, bottom = r.Bottom;
    TRect resized = r;
    if (flags & 1)
        resized.Top = TRect::Clamp(top + dy > bottom - 10 ? bottom - 10 : std::max(0LL, top + dy));
    if (flags & 4) {
        if (bottom + dy <= top + 10)
            resized.Bottom = TRect::Clamp(top + 10);
        else
            resized.Bottom = bottom + dy <= pageHeight ? TRect::Clamp(bottom + dy) : TruncatedInt(pageHeight);
    }
    if (flags & 8)
        resized.Left = TRect::Clamp(left + dx > right - 10 ? right - 10 : std::max(0LL, left + dx));
    if (flags & 2)
        resized.Right = TRect::Clamp(right + dx <= left + 10 ? left + 10 : std::min<long long>(right + dx, pageWidth));
    return resized;
}

namespace {

// One direction of a drop: the leading and trailing edge a, b (page units)
// moved by d pixels within a sheet of the given extent.
void DropDirection(int& a, int& b, int d, const ViewScale& scale, int sheetExtent)
{
    const double s = scale.Value();
    // Taken before a and b change, as both border cases need the old size. At half a pixel per
    // unit on a sheet of 400, edges 100 and 300 moved by 300 would end at pixel 450, so b becomes
    // 800 and a 600.
    const int extent = TRect::Clamp(static_cast<long long>(b) - a);
    if (d + a * s < 0) {
        a = 0;
        b = extent;
    } else if (d + b * s <= sheetExtent) {
        a = TruncatedInt(a + d / s);
        b = TruncatedInt(b + d / s);
    } else {
        a = TruncatedInt(sheetExtent / s - extent);
        b = TruncatedInt(sheetExtent / s);
    }
}

} // namespace

TRect DroppedRect(const TRect& r, int dx, int dy, const ViewScale& scale, int sheetWidth, int sheetHeight)
{
    TRect dropped = r;
    DropDirection(dropped.Left, dropped.Right, dx, scale, sheetWidth);
    DropDirection(dropped.Top, dropped.Bottom, dy, scale, sheetHeight);
    return dropped;
}
