// The rules of new elements: their place from the print view, the title
// block's place and values, a picture's first rectangle, clipboard text
// and the y factor of a turned page.
#include "reports/NewElements.h"
#include "reports/Page.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/reports/SamplePage.h"

namespace {

using NewElements = ReportTest;

// Checks the calculations behind new elements directly, without a window or a dialog. Places and
// sizes are worked out in page units from the view or printer measures passed in, and the expected
// rectangles follow from those ratios. Pages are built in memory from sample element lines, so a
// test controls exactly which fields and widths the rules see.
TEST_F(NewElements, PlacesFromTheTableAndThePrintView)
{
    CPage page{ReportChangeCallback()};
    page.Width = 1000;
    page.DragOriginX = 101;
    page.DragOriginY = 51;
    int x = -1, y = -1;
    // The page is 1000 units wide on a view of 500 pixels, so one pixel is two units: 101 becomes
    // 202 and 51 becomes 102.
    NewElementOrigin(page, 500, true, x, y);
    EXPECT_EQ(x, 202);
    EXPECT_EQ(y, 102);
    // x and y still hold 202 and 102 here, so the zeros show that the call writes both.
    NewElementOrigin(page, 500, false, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    const PrinterPage a4{4960, 7016, 600, false};
    // The page is 600 x 7016 / 4960 = 848 units high. The block takes the right half, from 300,
    // and the bottom tenth, from 848 - 84 = 764.
    EXPECT_EQ(TitleBlockRect(600, &a4, false, 346, 490), (TRect{300, 764, 600, 848}));
    EXPECT_EQ(TitleBlockRect(600, &a4, true, 346, 490).Left, 400);
    // Without a printer page or a positive page width the last two sizes count: 346 / 2 = 173 and
    // 490 - 49 = 441.
    EXPECT_EQ(TitleBlockRect(600, nullptr, false, 346, 490), (TRect{173, 441, 346, 490}));
    EXPECT_EQ(TitleBlockRect(-1, &a4, false, 346, 490), (TRect{173, 441, 346, 490}));
}

TEST_F(NewElements, PictureOnAFreshPageGivesItsWidth)
{
    CPage page{ReportChangeCallback()};
    auto picture = SampleElement("16|picture: photo.bmp||0|0|1|1|0|7");
    picture->Rect = NewPictureRect(0, 0, 160, 100);
    // AddElement is used here rather than a push into Elements, since the page has to take its
    // width from the picture.
    page.AddElement(std::move(picture));
    EXPECT_EQ(page.Width, 160);
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{0, 0, 160, 100}));
}

TEST_F(NewElements, TitleBlockKeepsWhatThePlotsShare)
{
    CPage page{ReportChangeCallback()};
    for (const char* name : {"north", "south"}) {
        auto plot = SampleElement("1|p||0|0|10|10|0|3");
        plot->Field()->Name = name;
        plot->Field()->Location = "Halle 3";
        plot->Field()->Company = "Kelmo";
        page.Elements.push_back(std::move(plot));
    }
    page.Elements.push_back(SampleElement("32|t||0|0|10|10|0|3"));
    page.Elements.push_back(std::make_unique<CReportElement>()); // a 2D plot not loaded is skipped
    page.Elements.back()->Kind = rekPlot2D;
    const TitleBlockValues values = CollectTitleBlockValues(page);
    // The two plots disagree on the name, so it is left empty; place and company agree and are
    // kept. The text element has no say in this.
    EXPECT_EQ(values.Name, "");
    EXPECT_EQ(values.Location, "Halle 3");
    EXPECT_EQ(values.Company, "Kelmo");
    EXPECT_EQ(CollectTitleBlockValues(CPage{ReportChangeCallback()}).Location, "");
}

TEST_F(NewElements, ClipboardTextAndTurnedPages)
{
    // Each tab becomes one space and runs are not merged, so two tabs give two spaces.
    EXPECT_EQ(TextBlockFromClipboard("a\tb\t\tc"), "a b  c");
    EXPECT_DOUBLE_EQ(OrientationYFactor(4960, 7016, 7016, 4960), (4960.0 / 7016) / (7016.0 / 4960));
    // A width of 0 gives no usable ratio, so the factor is 1 and heights stay as they are.
    EXPECT_DOUBLE_EQ(OrientationYFactor(0, 7016, 7016, 4960), 1.0);
}

} // namespace
