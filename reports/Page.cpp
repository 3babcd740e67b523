/*
 * Keeps a page's element rectangles consistent with its width. AddElement fixes the width from the
 * first element, sizes pictures by the shared printer page width and fits the result before the
 * page takes ownership. ScaleElements later changes all rectangles at once, using PageHeight as
 * the lower limit. SelectedElement only points into Elements and owns nothing.
 */
#include "reports/Page.h"

#include "reports/ElementNumbers.h"

#include <QImage>

#include <cmath>

namespace {
int& PrinterPageWidth()
{
    // One value shared by all pages; it is 0 until the setter is called, which AddElement takes as
    // no printer.
    static int pixels = 0;
    return pixels;
}
} // namespace

void SetReportPrinterPageWidth(int pixels) { PrinterPageWidth() = pixels; }
int ReportPrinterPageWidth() { return PrinterPageWidth(); }

CPage::CPage(ReportChangeCallback changed)
    : ChangeCallback(std::move(changed))
{
}

int CPage::GetMarginIndex() const
{
    // The default flags 4098 give 4098 >> 12 = 1, the margin "5%".
    return (Flags >> 12) & 3;
}

int CPage::PageHeight(double heightRatio) const
{
    const double ratio = heightRatio != 0 ? heightRatio : (Landscape() ? LandscapeRatio : PortraitRatio);
    return TruncToInt(Width * ratio);
}

int CPage::GetSelectedIndex() const
{
    for (std::size_t i = 0; i < Elements.size(); ++i)
        if (SelectedElement && Elements[i].get() == SelectedElement)
            return static_cast<int>(i);
    return -1;
}

bool CPage::AddElement(std::unique_ptr<CReportElement> element)
{
    TRect& r = element->Rect;
    // Must come before the picture is sized, since the scale below divides this width by the
    // printer's.
    if (Width == -1)
        Width = r.Right;
    if (element->Kind == rekPicture) {
        const QImage* picture = element->Picture();
        // A picture without pixels has no size to take.
        if (picture && picture->width() > 0 && picture->height() > 0) {
            // On a page 800 wide with a printer page of 4000 the scale is 0.2: a 1000 x 500
            // picture at Left 10 gets Right 210 and a height of 100. The height follows from the
            // truncated width.
            const int printerWidth = ReportPrinterPageWidth();
            const double scale = printerWidth > 0 ? static_cast<double>(Width) / printerWidth : 1.0;
            r.Right = TruncToInt(picture->width() * scale + r.Left);
            r.Bottom = TruncToInt(static_cast<double>(r.Right - r.Left) * picture->height() / picture->width() + r.Top);
        }
    }
    // A page of no width (from a damaged file) can't scale anything.
    if (Width > 0 && r.Width() > Width) {
        // Left and Top shrink too: 100 to 1700 on a page 800 wide becomes 50 to 850, which the
        // next check moves to 0 to 800.
        const double factor = static_cast<double>(Width) / r.Width();
        r = {TruncToInt(r.Left * factor), TruncToInt(r.Top * factor), TruncToInt(r.Right * factor),
             TruncToInt(r.Bottom * factor)};
    }
    if (r.Right > Width)
        r = {0, 0, r.Right - r.Left, r.Bottom - r.Top};
    element->ChangeCallback = ChangeCallback;
    Elements.push_back(std::move(element));
    return true;
}

void CPage::SelectElement(CReportElement* element)
{
    if (SelectedElement) {
        // The old element loses its edge marks and the drag origin goes back to -1, so neither
        // carries over to the new selection.
        SelectedElement->EdgeFlags = 0;
        DragOriginX = -1;
        DragOriginY = -1;
    }
    SelectedElement = element;
}

bool CPage::ScaleElements(double xFactor, double yFactor, double heightRatio)
{
    // Written as a negated comparison so that NaN is refused along with negative factors.
    if (!(xFactor >= 0) || !(yFactor >= 0))
        return false;
    const int height = PageHeight(heightRatio);
    for (const auto& element : Elements) {
        TRect& r = element->Rect;
        r.Right = TruncToInt(r.Right * xFactor);
        r.Left = TruncToInt(r.Left * xFactor);
        r.Bottom = TruncToInt(r.Bottom * yFactor);
        r.Top = TruncToInt(r.Top * yFactor);
        element->Resized = true;
        if (Width > 0 && r.Right > Width) {
            // Both edges are divided, so the element shrinks towards the origin instead of
            // shifting: 500 to 1000 on a width of 800 becomes 400 to 800.
            const double m = static_cast<double>(r.Right) / Width;
            r.Right = TruncToInt(r.Right / m);
            r.Left = TruncToInt(r.Left / m);
        }
        if (height > 0 && r.Bottom > height) {
            const double o = static_cast<double>(r.Bottom) / height;
            r.Bottom = TruncToInt(r.Bottom / o);
            r.Top = TruncToInt(r.Top / o);
        }
    }
    return true;
}
