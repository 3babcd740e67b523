#pragma once
// Rendering a report page onto the print view's sheet: the elements at their
// places (automatically in a raster where the page asks for it, fixed
// properties blocks in the bottom right corner, the selected element
// snapped to the raster), the dotted raster, the frame and the selection.
// Element rectangles are page units; the sheet maps the page's width onto
// its own. Where the sheet has more pixels than the page units, the page is
// re-based to the sheet: the page's width becomes the sheet's and the
// rectangles are scaled with it.
#include "reports/PrintGeometry.h"

#include <functional>
#include <unordered_map>

class CPage;
class QPainter;

// What the renderer reads of the page settings controls.
struct PageRenderSettings {
    bool Portrait = true;     // CB_ReportPageOrientation
    bool AutoPosition = false; // CB_autoPosition
    // The page chosen in CB_ReportPageAkt asks for automatic positioning:
    // the raster is chosen from the number of free elements and stored.
    bool AutoRaster = false;
    bool GridVisible = false; // CB_GridVisible
    // The raster of the column and row choices, for a sheet without a page.
    RasterIndexes Raster;
    int LengthUnit = 100;
};

struct PageRenderResult {
    // More free elements than raster cells: the ones beyond were not drawn.
    bool Overflow = false;
    RasterIndexes Raster;
    int Painted = 0;
};

class CPageRenderer {
public:
    // Stores an automatically chosen raster into the page settings (the
    // column and row choices and the flags of the page they show). Without
    // it the raster goes into the rendered page's flags.
    std::function<void(const RasterIndexes&)> StoreRaster;
    // The scale of the last rendering, 0 after one without a page.
    double PreviousScale = 0;

    // Draws page (null: none) on a sheet of width x height pixels; markAll
    // repaints every element instead of taking its kept picture.
    PageRenderResult Render(QPainter& canvas, int width, int height, CPage* page,
                            const PageRenderSettings& settings, bool markAll);

private:
    // An element's rectangle before rounding, kept while the page is re-based
    // to a growing sheet step by step: each step scales the exact rectangle,
    // so the rounding of one step is not carried into the next and elements
    // neither creep nor shrink. Valid while the element's rectangle is still
    // the rounded one (nothing else moved it).
    struct ExactRect {
        double Left, Top, Right, Bottom;
    };
    TRect RebasedRect(const CReportElement& element, const TRect& units, const ViewScale& scale);
    std::unordered_map<const CReportElement*, ExactRect> exact_;
};

// The dotted frame of the selected element, two pixels wide.
void DrawSelectionFrame(QPainter& canvas, int sheetWidth, const CPage* page);
// A blue dotted rectangle; also the outline of an element being resized.
void DrawDottedFrame(QPainter& canvas, int left, int top, int right, int bottom);
