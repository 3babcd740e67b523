/*
 * Paints a page in two passes over its elements. The first places the pinned blocks, finds the
 * height they reserve and counts the free elements; the raster and its cells follow from these.
 * The second pass converts each rectangle to sheet pixels, moves it into a cell or onto the raster
 * where needed, paints it and stores the rectangle to keep. Only then may the page's width change,
 * because all conversions in a rendering share one scale. PreviousScale and the exact rectangles
 * carry over to the next rendering, so one renderer should serve successive renderings of a page.
 */
#include "reports/PageRender.h"

#include "reports/Page.h"
#include "reports/PageSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

bool IsPinnedBlock(const CReportElement& element)
{
    return element.Kind == rekSignature && (element.Parameter1 & 8) != 0;
}

// The system's rectangle: right and bottom are the first pixels outside.
void OutlineRect(QPainter& canvas, int left, int top, int right, int bottom)
{
    // A one pixel pen draws the right and bottom lines just outside the QRect's size, hence the
    // extra 1 taken off.
    if (right - left > 0 && bottom - top > 0)
        canvas.drawRect(QRect(left, top, right - left - 1, bottom - top - 1));
}

// Paints an element at a rectangle of sheet pixels and gives it back the
// rectangle it keeps afterwards.
bool PaintAt(QPainter& canvas, CReportElement& element, const TRect& pixels, const TRect& kept, int lengthUnit,
             int margin)
{
    // The element is painted from its own Rect at factor 1.0, so Rect holds sheet pixels during
    // the call and must be set back to the kept rectangle afterwards.
    element.Rect = pixels;
    const bool painted = element.Paint(canvas, 1.0, lengthUnit, margin);
    element.Rect = kept;
    return painted;
}

int RoundedUnit(double v)
{
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2. The clamp comes first because
    // converting a double beyond the integer's range is undefined.
    return TRect::Clamp(static_cast<long long>(std::floor(std::clamp(v, -2.0e9, 2.0e9) + 0.5)));
}

} // namespace

TRect CPageRenderer::RebasedRect(const CReportElement& element, const TRect& units, const ViewScale& scale)
{
    ExactRect exact{double(units.Left), double(units.Top), double(units.Right), double(units.Bottom)};
    if (auto it = exact_.find(&element); it != exact_.end()) {
        const ExactRect& kept = it->second;
        const TRect rounded{RoundedUnit(kept.Left), RoundedUnit(kept.Top), RoundedUnit(kept.Right),
                            RoundedUnit(kept.Bottom)};
        // The remembered rectangle counts only while it still rounds to the element's present one;
        // otherwise something else moved the element and its integer units are the new start.
        if (rounded == units)
            exact = kept;
    }
    const double s = scale.Value();
    // With a scale of 1.1 twice, Left 5 becomes 5.5 (stored as 6) and then 6.05, again 6. Starting
    // the second step from the rounded 6 would give 6.6 and so 7.
    exact = {exact.Left * s, exact.Top * s, exact.Right * s, exact.Bottom * s};
    exact_[&element] = exact;
    return {RoundedUnit(exact.Left), RoundedUnit(exact.Top), RoundedUnit(exact.Right), RoundedUnit(exact.Bottom)};
}

PageRenderResult CPageRenderer::Render(QPainter& canvas, int width, int height, CPage* page,
                                       const PageRenderSettings& settings, bool markAll)
{
    PageRenderResult result;
    canvas.save();
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(Qt::white);
    canvas.drawRect(0, 0, width, height);
    canvas.restore();
    RasterIndexes raster = settings.Raster;

    if (!page) {
        PreviousScale = 0;
    } else {
        const ViewScale scale = ViewScale::Of(width, page->Width);
        // Exact rectangles of elements no longer on the page are forgotten.
        std::erase_if(exact_, [page](const auto& entry) {
            return std::none_of(page->Elements.begin(), page->Elements.end(),
                                [&entry](const auto& element) { return element.get() == entry.first; });
        });
        const double s = scale.Value();
        const bool enlarges = scale.Enlarges();
        // Tells whether the sheet is narrower than the last scale would make this page: with page
        // width 1000, a previous scale of 0.8 and a sheet of 700, 700 / 0.8 = 875 is below 1000.
        // PreviousScale 0 means there is nothing to compare with.
        const bool shrunk = PreviousScale != 0 && page->Width > 0 && width / PreviousScale < page->Width;

        // Fixed properties blocks go to the bottom right corner and reserve
        // a band at the bottom; the others are free.
        const std::size_t count = page->Elements.size();
        std::vector<bool> pinned(count, false);
        int reserved = 0, freeCount = 0;
        CReportElement* lastFree = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            CReportElement& element = *page->Elements[i];
            if (IsPinnedBlock(element)) {
                pinned[i] = true;
                element.Rect = PinnedRect(element.Rect, width, height, scale, settings.Portrait);
                // The tallest pinned block decides the band, in page units; it is converted to
                // pixels where the cells are worked out.
                reserved = std::max(reserved, element.Rect.Height());
            } else {
                ++freeCount;
                lastFree = &element;
            }
            if (markAll)
                element.Resized = true;
        }
        // A single free element gets the whole sheet above the reserved band. This sets its page
        // units before the second pass reads them.
        if (freeCount == 1 && settings.AutoPosition)
            lastFree->Rect = {0, 0, scale.ToPage(width), scale.ToPage(height) - reserved};

        if (settings.AutoRaster) {
            raster = AutoRaster(freeCount, !settings.Portrait);
            // The mask 0xF00F keeps orientation, positioning and margin and clears columns (bits
            // 4-7) and rows (bits 8-11). Flags 4098 with column index 1 and row index 2 become
            // 4098 + 16 + 512 = 4626.
            if (StoreRaster)
                StoreRaster(raster);
            else
                page->Flags = (page->Flags & 0xF00F) + raster.Columns * 16 + raster.Rows * 256;
        } else {
            raster = PageRaster(page->Flags);
        }
        // The raster holds indexes counted from 0: index 1 means two columns, so a sheet 800 wide
        // has cells of 400.
        const int cellWidth = width / (raster.Columns + 1);
        const int cellHeight = (height - scale.ToView(reserved)) / (raster.Rows + 1);
        const bool rasterPass = raster.Columns > 0 || raster.Rows > 0;
        const int margin = page->GetMarginIndex();
        const int cells = (raster.Rows + 1) * (raster.Columns + 1);

        // Counts the free elements met so far, which is also the number of the next cell; pinned
        // blocks take none.
        int f = 0;
        for (std::size_t i = 0; i < count; ++i) {
            CReportElement& element = *page->Elements[i];
            const TRect units = element.Rect;
            const TRect view = scale.ToView(units);
            // A re-based page keeps the rectangles in sheet pixels.
            TRect kept = enlarges ? RebasedRect(element, units, scale) : units;
            if (!rasterPass) {
                // Resized makes the element draw itself anew; its kept picture was made for
                // another size.
                if (enlarges || shrunk)
                    element.Resized = true;
                result.Painted += PaintAt(canvas, element, AtLeastFivePixels(view), kept, settings.LengthUnit,
                                          pinned[i] ? 0 : margin);
                continue;
            }
            if (pinned[i]) {
                if (enlarges)
                    element.Resized = true;
                result.Painted += PaintAt(canvas, element, view, kept, settings.LengthUnit, 0);
                continue;
            }
            if (result.Overflow) {
                // Beyond the raster's cells: not drawn.
                element.Rect = kept;
                // Though not drawn, the element must take its kept rectangle: on a re-based page
                // it would otherwise stay in the old units while the page's width becomes the
                // sheet's.
                continue;
            }
            TRect drawn = view;
            bool moved = false;
            // With automatic positioning the selected element goes into a cell like the others.
            // Without it, only the selected element is snapped to the raster and the rest stay
            // where they are.
            if (&element != page->SelectedElement || settings.AutoPosition) {
                if (settings.AutoPosition) {
                    if (cells - 1 < f)
                        result.Overflow = true;
                    const TRect cell = AutoCell(f, freeCount, raster, width, cellWidth, cellHeight);
                    // An element already in its cell, 2 pixels smaller each way, is left alone
                    // unless the scale changed, so its units aren't converted again on every
                    // rendering.
                    if (view.Height() != cellHeight - 2 || view.Width() != cellWidth - 2 || view.Top != cell.Top
                        || view.Left != cell.Left || enlarges || shrunk) {
                        drawn = AtLeastFivePixels(cell);
                        element.Resized = true;
                        moved = true;
                    }
                }
            } else if (SnapToRaster(drawn, raster, cellWidth, cellHeight)) {
                element.Resized = true;
                moved = drawn != view;
            }
            ++f;
            // A place worked out in pixels is kept as the page units that
            // give it back; an element that did not move keeps its units.
            if (moved) {
                // When the page is enlarged, its width is about to become the sheet's, so pixels
                // already are the new page units. The exact rectangle is dropped because it
                // describes the place before the move.
                kept = enlarges ? drawn : scale.ToPageKept(drawn);
                exact_.erase(&element);
            }
            result.Painted += PaintAt(canvas, element, drawn, kept, settings.LengthUnit, margin);
        }
        // Has to wait until every element has been handled, since their rectangles were converted
        // with the old width. From here on they and the width are both in sheet pixels.
        if (s >= 1 && page->Width > 0)
            page->Width = width;
        PreviousScale = s;
    }
    result.Raster = raster;

    // The raster divides the whole sheet, also a band kept for fixed blocks.
    canvas.save();
    if (settings.GridVisible) {
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(Qt::gray, 0, Qt::DotLine));
        for (int i = 1; i <= raster.Columns; ++i) {
            // Dividing before multiplying puts the lines on the same multiples as the cells: 1000
            // in three columns gives 333 and 666.
            const int x = i * (width / (raster.Columns + 1));
            canvas.drawLine(x, 0, x, height);
        }
        for (int i = 1; i <= raster.Rows; ++i) {
            const int y = i * (height / (raster.Rows + 1));
            canvas.drawLine(0, y, width, y);
        }
    }
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(QPen(Qt::black, 0));
    OutlineRect(canvas, 0, 0, width, height);
    canvas.restore();
    // Needs the width set above: it works out its own scale from it, and the selected element's
    // rectangle may already be in the new units.
    DrawSelectionFrame(canvas, width, page);
    return result;
}

void DrawDottedFrame(QPainter& canvas, int left, int top, int right, int bottom)
{
    QPen pen = canvas.pen();
    pen.setColor(Qt::blue);
    pen.setStyle(Qt::DotLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    OutlineRect(canvas, left, top, right, bottom);
    // The canvas is left with a solid blue pen and a solid brush, not with its former ones; a
    // caller that needs those must save and restore them.
    pen.setStyle(Qt::SolidLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::SolidPattern);
}

void DrawSelectionFrame(QPainter& canvas, int sheetWidth, const CPage* page)
{
    if (!page || !page->SelectedElement)
        return;
    const ViewScale scale = ViewScale::Of(sheetWidth, page->Width);
    const TRect r = scale.ToView(page->SelectedElement->Rect);
    QPen pen = canvas.pen();
    pen.setWidth(2);
    canvas.setPen(pen);
    DrawDottedFrame(canvas, r.Left, r.Top, r.Right, r.Bottom);
    // The pen is fetched again because DrawDottedFrame has replaced it; only its width is set back
    // to 1.
    pen = canvas.pen();
    pen.setWidth(1);
    canvas.setPen(pen);
}
