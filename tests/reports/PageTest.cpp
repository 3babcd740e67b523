// Pages: fitting new elements, selection, scaling; the report's pages.
#include "reports/Report.h"
#include "tests/reports/ReportTestSupport.h"

#include <QImage>

#include <cmath>

namespace {

using Page = ReportTest;

std::unique_ptr<CReportElement> Placed(int left, int top, int right, int bottom, int kind = rekText)
{
    return ElementOf(std::to_string(kind) + "|e||" + std::to_string(left) + "|" + std::to_string(top) + "|"
                     + std::to_string(right) + "|" + std::to_string(bottom) + "|0|3");
}

TEST_F(Page, FitsNewElementsToThePage)
{
    int calls = 0;
    CPage page([&](int) { return ++calls > 0; });
    EXPECT_EQ(page.GetMarginIndex(), 1);
    EXPECT_EQ(page.GetSelectedIndex(), -1);
    // The first element sets the width and stays where it is.
    page.AddElement(Placed(10, 20, 500, 300));
    EXPECT_EQ(page.Width, 500);
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{10, 20, 500, 300}));
    // 600 wide at 100: scaled by 5/6, then moved to the origin.
    page.AddElement(Placed(100, 60, 700, 360));
    EXPECT_EQ(page.Elements[1]->Rect, (TRect{0, 0, 500, 250}));
    // The page's callback goes to its elements; nothing is selected.
    EXPECT_TRUE(page.Elements[1]->NotifyChanged());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(page.SelectedElement, nullptr);

    page.SelectElement(page.Elements[1].get());
    page.Elements[1]->EdgeFlags = 15;
    page.DragOriginX = 7;
    page.SelectElement(page.Elements[0].get());
    EXPECT_EQ(page.Elements[1]->EdgeFlags, 0);
    EXPECT_EQ(page.DragOriginX, -1);
    EXPECT_EQ(page.GetSelectedIndex(), 0);
}

TEST_F(Page, PicturesTakeTheirSizeFromTheirPixels)
{
    struct Case {
        int printerWidth;
        int pageWidth;
        TRect rect;
    };
    const Case cases[] = {
        {0, 1000, {10, 10, 310, 160}},    // no printer: one unit per pixel
        {2000, 2000, {10, 10, 310, 160}}, // the page as wide as the printer's
        {2000, 1000, {10, 10, 160, 85}},  // half as many units as pixels
    };
    for (const Case& c : cases) {
        SetReportPrinterPageWidth(c.printerWidth);
        CPage page(nullptr);
        page.Width = c.pageWidth;
        auto element = Placed(10, 10, 20, 20, rekPicture);
        element->AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>(300, 150, QImage::Format_RGB32)));
        page.AddElement(std::move(element));
        EXPECT_EQ(page.Elements[0]->Rect, c.rect) << c.printerWidth << " " << c.pageWidth;
    }
    SetReportPrinterPageWidth(0);
    // A picture without pixels and a page without width change nothing.
    CPage empty(nullptr);
    empty.Width = 0;
    auto element = Placed(-5, 0, -1, 10, rekPicture);
    element->AdoptContent(ReportContent::OfPicture(std::make_unique<QImage>()));
    empty.AddElement(std::move(element));
    EXPECT_EQ(empty.Elements[0]->Rect, (TRect{-5, 0, -1, 10}));
}

TEST_F(Page, ScalingPullsElementsBackOntoThePage)
{
    CPage page(nullptr);
    page.Width = 1000;
    EXPECT_EQ(page.PageHeight(), 1414);
    page.Flags |= 1;
    EXPECT_EQ(page.PageHeight(), 707);
    page.Flags &= ~1;
    page.Elements.push_back(Placed(100, 100, 500, 500));
    page.Elements.push_back(Placed(500, 1000, 1200, 2828));
    for (auto& element : page.Elements)
        element->Resized = false;
    // (1, 1, 0) only clamps what sticks out.
    ASSERT_TRUE(page.ScaleElements(1, 1, 0));
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{100, 100, 500, 500}));
    EXPECT_EQ(page.Elements[1]->Rect, (TRect{416, 500, 1000, 1414}));
    EXPECT_TRUE(page.Elements[0]->Resized);

    // Twice as high, on a page half as high as wide: pulled back to 500.
    ASSERT_TRUE(page.ScaleElements(0.5, 2, 0.5));
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{50, 100, 250, 500}));
    for (double bad : {-1.0, std::nan("")}) {
        EXPECT_FALSE(page.ScaleElements(bad, 1, 0));
        EXPECT_FALSE(page.ScaleElements(1, bad, 0));
    }
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{50, 100, 250, 500}));
    // A page without width scales without dividing by it.
    page.Width = 0;
    EXPECT_TRUE(page.ScaleElements(1, 1, 0));
}

TEST_F(Page, ReportCopiesElementsOntoItsCurrentPage)
{
    CReport report;
    EXPECT_EQ(report.PageCount, 1);
    EXPECT_EQ(report.GetCurrentPageIndex(), 0);
    EXPECT_TRUE(report.Modified);
    auto source = ElementOf("32|t||0|0|100|150|16777215|3");
    source->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    source->Lines()->Add("hello");
    source->DataLoaded = true;
    ASSERT_TRUE(report.AddElementCopy(*source));
    ASSERT_EQ(report.CurrentPage->Elements.size(), 1u);
    EXPECT_EQ(report.CurrentPage->SelectedElement, report.CurrentPage->Elements[0].get());
    EXPECT_EQ(report.CurrentPage->Elements[0]->Lines()->Lines(), std::vector<std::string>{"hello"});
    EXPECT_FALSE(report.AddElementCopy(*ElementOf("2|d||0|0|1|1|0|0")));
    EXPECT_EQ(report.CurrentPage->Elements.size(), 1u);
    report.CurrentPage = nullptr;
    EXPECT_EQ(report.GetCurrentPageIndex(), -1);
}

} // namespace
