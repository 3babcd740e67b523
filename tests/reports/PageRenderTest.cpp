// Rendering a page onto an offscreen sheet: plain and raster passes,
// automatic positioning, fixed blocks, snapping the selected element,
// re-basing the page to the sheet, and a picture of every drawn kind.
#include "platform/Fonts.h"
#include "reports/PageRender.h"
#include "reports/PageSettings.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/reports/SamplePage.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <filesystem>

namespace {

class PageRender : public ReportTest {
protected:
    // Renders page on a fresh sheet of width x height.
    PageRenderResult Render(CPage* page, int width, int height, const PageRenderSettings& settings = {},
                            bool markAll = true)
    {
        sheet = QImage(width, height, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter canvas(&sheet);
        canvas.setFont(MakeFont("Arial", 8));
        return renderer.Render(canvas, width, height, page, settings, markAll);
    }
    CReportElement& Add(CPage& page, const std::string& line)
    {
        page.Elements.push_back(SampleElement(line));
        return *page.Elements.back();
    }

    CPageRenderer renderer;
    QImage sheet;
    CPage page{ReportChangeCallback()};
};

TEST_F(PageRender, WithoutPageTheSheetIsWhiteWithAFrame)
{
    renderer.PreviousScale = 2;
    PageRenderSettings grid;
    grid.GridVisible = true;
    grid.Raster = {1, 0};
    Render(nullptr, 100, 140, grid);
    EXPECT_EQ(renderer.PreviousScale, 0);
    EXPECT_EQ(sheet.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(99, 139), qRgb(0, 0, 0));
    EXPECT_EQ(sheet.pixel(20, 20), qRgb(255, 255, 255));
    // The dotted raster line at x = 50.
    int grey = 0;
    for (int y = 1; y < 139; ++y)
        grey += sheet.pixel(50, y) == QColor(Qt::gray).rgb();
    EXPECT_GT(grey, 20);
    EXPECT_LT(grey, 138);
}

TEST_F(PageRender, SmallElementsAreDrawnFivePixelsAndKeepTheirUnits)
{
    page.Width = 400;
    page.Flags = 0; // no margin: pictures are kept
    CReportElement& thin = Add(page, "4|t||10|10|13|40|0|3");
    Render(&page, 400, 565);
    EXPECT_EQ(thin.Rect, (TRect{10, 10, 13, 40}));
    ASSERT_NE(thin.CachedBitmap, nullptr);
    EXPECT_EQ(thin.CachedBitmap->width(), 5);
    EXPECT_EQ(page.Width, 400);
    EXPECT_EQ(renderer.PreviousScale, 1.0);
}

TEST_F(PageRender, FixedBlockIsPinnedAndReservesItsBand)
{
    page.Width = 1000;
    page.Flags = 0x0002; // automatic positioning
    CReportElement& block = Add(page, "256|s||10|10|310|210|0|11|2");
    CReportElement& plot = Add(page, "16|p||0|0|100|100|0|7");
    PageRenderSettings settings;
    settings.AutoPosition = settings.AutoRaster = true;
    Render(&page, 1000, 1414, settings);
    EXPECT_EQ(block.Rect, (TRect{500, 1214, 1000, 1414}));
    // The one free element takes the page above the band.
    EXPECT_EQ(plot.Rect, (TRect{0, 0, 1000, 1214}));
}

TEST_F(PageRender, AutomaticPositioningFillsTheRasterAndCentresTheLastRow)
{
    page.Width = 400;
    page.Flags = 0x0002; // automatic positioning, no margin
    for (int i = 0; i < 5; ++i)
        Add(page, "4|t||0|0|50|50|0|3");
    PageRenderSettings settings;
    settings.AutoPosition = settings.AutoRaster = true;
    const PageRenderResult result = Render(&page, 400, 600, settings);
    EXPECT_EQ(result.Raster, (RasterIndexes{1, 2}));
    EXPECT_EQ(PageRaster(page.Flags), (RasterIndexes{1, 2}));
    EXPECT_EQ(page.Flags & 0xF00F, 0x0002);
    EXPECT_FALSE(result.Overflow);
    EXPECT_EQ(page.Elements[0]->Rect, (TRect{1, 1, 199, 199}));
    const TRect& fifth = page.Elements[4]->Rect;
    EXPECT_EQ(fifth, (TRect{101, 401, 299, 599}));
    // Rendering again moves nothing and takes the kept pictures.
    for (auto& element : page.Elements)
        element->CachedBitmap->fill(Qt::blue);
    Render(&page, 400, 600, settings, false);
    EXPECT_EQ(page.Elements[4]->Rect, fifth);
    EXPECT_EQ(sheet.pixel(200, 500), QColor(Qt::blue).rgb());
    // The raster goes through the report's storing step when one is given.
    RasterIndexes stored;
    renderer.StoreRaster = [&](const RasterIndexes& raster) { stored = raster; };
    Add(page, "4|t||0|0|50|50|0|3");
    Render(&page, 400, 600, settings);
    EXPECT_EQ(stored, (RasterIndexes{1, 2}));
}

TEST_F(PageRender, ElementsBeyondTheRasterAreNotDrawn)
{
    page.Width = 900;
    for (int i = 0; i < 83; ++i)
        Add(page, "64|l||0|0|10|10|0|3");
    PageRenderSettings settings;
    settings.AutoPosition = settings.AutoRaster = true;
    const PageRenderResult result = Render(&page, 900, 1272, settings);
    EXPECT_EQ(result.Raster, (RasterIndexes{8, 8}));
    EXPECT_TRUE(result.Overflow);
    EXPECT_EQ(result.Painted, 82);
    // f = 81 is still placed, f = 82 keeps its rectangle.
    EXPECT_NE(page.Elements[81]->Rect, (TRect{0, 0, 10, 10}));
    EXPECT_EQ(page.Elements[82]->Rect, (TRect{0, 0, 10, 10}));
}

TEST_F(PageRender, SelectedElementSnapsToTheRowsWithoutAutomaticPositioning)
{
    page.Width = 400;
    page.Flags = 9 << 8; // ten rows: 60 pixels on a sheet 600 high
    CReportElement& element = Add(page, "4|t||0|70|100|140|0|3");
    Add(page, "4|t||200|75|300|95|0|3");
    page.SelectElement(&element);
    Render(&page, 400, 600);
    EXPECT_EQ(element.Rect, (TRect{0, 60, 100, 120}));
    // Others keep their place.
    EXPECT_EQ(page.Elements[1]->Rect, (TRect{200, 75, 300, 95}));
    // Near the middle of its cell nothing snaps.
    page.SelectElement(page.Elements[1].get());
    Render(&page, 400, 600);
    EXPECT_EQ(page.Elements[1]->Rect, (TRect{200, 75, 300, 95}));
}

TEST_F(PageRender, PageIsRebasedToALargerSheetWithoutCreeping)
{
    page.Width = 500;
    CReportElement& element = Add(page, "4|t||101|101|401|301|0|3");
    Render(&page, 1000, 1414);
    EXPECT_EQ(page.Width, 1000);
    EXPECT_EQ(element.Rect, (TRect{202, 202, 802, 602}));
    // Growing one pixel at a time, as a window being dragged larger: the
    // element stays where the scale puts it.
    page.Width = 500;
    element.Rect = {101, 101, 401, 301};
    for (int width = 501; width <= 700; ++width)
        Render(&page, width, width * 1414 / 1000);
    EXPECT_EQ(page.Width, 700);
    const TRect exact{141, 141, 561, 421}; // 101, 401, 301 x 1.4
    EXPECT_NEAR(element.Rect.Left, exact.Left, 1);
    EXPECT_NEAR(element.Rect.Right, exact.Right, 1);
    EXPECT_NEAR(element.Rect.Bottom, exact.Bottom, 1);
    // Shrinking and growing back below the page's width changes nothing.
    const TRect before = element.Rect;
    for (int width = 699; width > 300; width -= 7)
        Render(&page, width, width * 1414 / 1000);
    EXPECT_EQ(element.Rect, before);
    EXPECT_EQ(page.Width, 700);
}

TEST_F(PageRender, PageWithoutUsableWidthIsDrawnAtOnePixelPerUnit)
{
    for (int width : {0, -1}) {
        CPage damaged{ReportChangeCallback()};
        damaged.Width = width;
        damaged.Flags = 0;
        damaged.Elements.push_back(SampleElement("4|t||10|10|110|60|0|3"));
        const PageRenderResult result = Render(&damaged, 300, 424);
        EXPECT_EQ(result.Painted, 1);
        EXPECT_EQ(damaged.Width, width);
        EXPECT_EQ(damaged.Elements[0]->Rect, (TRect{10, 10, 110, 60}));
        EXPECT_EQ(damaged.Elements[0]->CachedBitmap->size(), QSize(100, 50));
    }
}

TEST_F(PageRender, PictureOfEveryDrawnKind)
{
    ASSERT_TRUE(QFontMetrics(MakeFont("Arial", 8)).inFont(QChar('W')));
    FillSamplePage(page, 7);
    page.SelectElement(page.Elements[4].get());
    PageRenderSettings settings;
    settings.GridVisible = true;
    page.Flags = 0x1011; // margin "5%", two columns: a raster pass; landscape flag ignored by the settings
    const PageRenderResult result = Render(&page, 707, 1000, settings);
    EXPECT_EQ(result.Painted, 7);
    // Every element left ink of its own inside its rectangle.
    for (const auto& element : page.Elements) {
        const TRect r = ViewScale::Of(707, 1000).ToView(element->Rect);
        int ink = 0;
        for (int y = r.Top + 3; y < r.Bottom - 3; y += 2)
            for (int x = r.Left + 3; x < r.Right - 3; x += 2)
                ink += sheet.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_GT(ink, 10) << element->Caption;
    }
    const std::filesystem::path picture = std::filesystem::path(KELMO_REPORTS_OUTPUT) / "print_view_page.png";
    EXPECT_TRUE(sheet.save(QString::fromStdString(picture.string())));
}

} // namespace
