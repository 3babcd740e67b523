#pragma once
// A report page: its settings (orientation, automatic positioning, raster,
// margin), its width in page units and its elements in drawing and storing
// order. The page owns its elements. Its height follows from the width:
// width x 1.41428 in portrait, x 0.70707 in landscape.
#include "reports/ReportElement.h"

#include <memory>
#include <vector>

using CPageElementVector = std::vector<std::unique_ptr<CReportElement>>;

// The printer's page width in pixels while a printer is chosen, 0 without
// one; pictures added to a page are sized by it. Set by the print controls.
void SetReportPrinterPageWidth(int pixels);
int ReportPrinterPageWidth();

class CPage {
public:
    static constexpr int DefaultFlags = 4098; // portrait, automatic positioning, margin "5%"
    static constexpr double PortraitRatio = 1.41428;
    static constexpr double LandscapeRatio = 0.70707;

    explicit CPage(ReportChangeCallback changed);
    CPage(const CPage&) = delete;
    CPage& operator=(const CPage&) = delete;

    // Bits 12-13 of the flags: the margin "0%", "5%", "10%" or "15%".
    int GetMarginIndex() const;
    bool Landscape() const { return (Flags & 1) != 0; }
    // The page height in page units for a height ratio (0: by orientation).
    int PageHeight(double heightRatio = 0) const;
    // Position of the selected element; -1 when there is none on the page.
    int GetSelectedIndex() const;
    // Fits the element to the page (a fresh page takes its right edge as
    // width; a picture is sized from its pixels; a too wide element is
    // scaled down and moved to the origin) and appends it. Always true.
    bool AddElement(std::unique_ptr<CReportElement> element);
    // Makes the element (one of the page's, or null) the selected one.
    void SelectElement(CReportElement* element);
    // Scales every rectangle, then pulls what sticks out beyond the page's
    // width or height back in. False (nothing changed) for a negative or
    // undefined factor.
    bool ScaleElements(double xFactor, double yFactor, double heightRatio);

    ReportChangeCallback ChangeCallback;
    int Flags = DefaultFlags;
    int Width = -1;
    int DragOriginX = -1;
    int DragOriginY = -1;
    CPageElementVector Elements;
    CReportElement* SelectedElement = nullptr;
};
using CPageVector = std::vector<std::unique_ptr<CPage>>;
