/*
 * Works out where new elements go on a report page and what they start with, without changing the
 * page. The rectangles use 64-bit sums or products before they are clamped, so large coordinates
 * don't overflow. The title block's values are gathered by comparing the page's plots one after
 * another, and the orientation factor is a plain ratio that suits CPage::ScaleElements as its y
 * factor.
 */
#include "reports/NewElements.h"

#include "data/Messfeld.h"
#include "reports/AttributeList.h"
#include "platform/DateTime.h"
#include "reports/Page.h"

#include <algorithm>

void NewElementOrigin(const CPage& page, int sheetWidth, bool fromPrintView, int& x, int& y)
{
    x = y = 0;
    if (!fromPrintView)
        return;
    // The drag origin is -1 while nothing was clicked; the lower bound of 0 keeps such a position
    // on the page.
    const ViewScale scale = ViewScale::Of(sheetWidth, page.Width);
    x = std::max(0, scale.ToPage(page.DragOriginX));
    y = std::max(0, scale.ToPage(page.DragOriginY));
}

TRect NewPictureRect(int x, int y, int width, int height)
{
    // Width across, height down: a fresh page takes the right edge as its
    // width, which must be the picture's width.
    return {x, y, TRect::Clamp(static_cast<long long>(x) + width), TRect::Clamp(static_cast<long long>(y) + height)};
}

TitleBlockValues CollectTitleBlockValues(const CPage& page)
{
    TitleBlockValues values;
    bool first = true;
    for (const auto& element : page.Elements) {
        const CMessfeld* field = element->Kind == rekPlot2D ? element->Field() : nullptr;
        if (!field)
            continue;
        const TitleBlockValues own{field->Name, field->Location, ReportDateText(field->Date), field->Company,
                                   field->Editor};
        if (first) {
            values = own;
            first = false;
            continue;
        }
        // A value cleared once stays empty: any later non-empty value differs from it and clears
        // it again.
        auto keepEqual = [](std::string& value, const std::string& other) {
            if (value != other)
                value.clear();
        };
        keepEqual(values.Name, own.Name);
        keepEqual(values.Location, own.Location);
        keepEqual(values.Date, own.Date);
        keepEqual(values.Company, own.Company);
        keepEqual(values.Editor, own.Editor);
    }
    return values;
}

TRect TitleBlockRect(int pageWidth, const PrinterPage* printer, bool landscape, int sheetWidth, int sheetHeight)
{
    if (pageWidth > 0 && printer && printer->Width > 0) {
        const long long w = pageWidth, pw = printer->Width, ph = printer->Height;
        // With a page 1000 wide and a printer page of 2000 x 3000, h is 1500 and the block takes
        // the lowest tenth, 1350 to 1500; in portrait it spans 500 to 1000.
        const long long h = ph * w / pw;
        return {TRect::Clamp(landscape ? w * 2 / 3 : w / 2), TRect::Clamp(h - ph * w / (pw * 10)), TRect::Clamp(w),
                TRect::Clamp(h)};
    }
    return {landscape ? sheetWidth * 2 / 3 : sheetWidth / 2, sheetHeight - sheetHeight / 10, sheetWidth, sheetHeight};
}

std::string TextBlockFromClipboard(const std::string& text)
{
    std::string block = text;
    std::replace(block.begin(), block.end(), '\t', ' ');
    return block;
}

double OrientationYFactor(int oldWidth, int oldHeight, int newWidth, int newHeight)
{
    if (oldWidth <= 0 || oldHeight <= 0 || newWidth <= 0 || newHeight <= 0)
        return 1;
    // Turning 2000 x 3000 to 3000 x 2000 gives (2/3) / 1.5, about 0.44: the page's width in units
    // stays, so its height shrinks from 1.5 to 0.67 widths.
    return (static_cast<double>(newHeight) / oldHeight) / (static_cast<double>(newWidth) / oldWidth);
}
