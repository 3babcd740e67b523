// The print view's geometry as tables: the sheet's size and place, the
// scroll, the scale, the automatic raster and its cells, fixed blocks and
// snapping to the raster.
#include "reports/PrintGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintGeometry, SheetSizeAndPlaceWithoutPrinter)
{
    struct Case {
        int format;
        bool portrait;
        SheetSize sheet;
        SheetPlace place;
    };
    const Case cases[] = {
        {ppfWholePage, true, {346, 490}, {185, 5, false}},
        {ppfPageWidth, true, {700, 989}, {0, 5, true}},
        {ppfWholePage, false, {693, 490}, {11, 5, false}},
        {ppfPageWidth, false, {700, 494}, {0, 5, false}},
    };
    for (const Case& c : cases) {
        const SheetSize sheet = SheetWithoutPrinter(c.format, c.portrait, 716, 500);
        EXPECT_EQ(sheet, c.sheet) << c.format << c.portrait;
        EXPECT_EQ(PlaceSheet(c.format, 716, 500, sheet, 0), c.place) << c.format << c.portrait;
    }
    // Scrolled to the end, a sheet 200 pixels higher than its panel shows
    // its bottom.
    EXPECT_EQ(ScrolledSheetTop(700, 500, 100), -200);
    EXPECT_EQ(ScrolledSheetTop(700, 500, 50), -97);
    EXPECT_EQ(PlaceSheet(ppfPageWidth, 716, 500, {700, 989}, 100).Top, -489);

    // The position that brings rows of a 1000-pixel sheet into a 500-pixel
    // panel moves no further than it must; rows higher than the panel show
    // their top.
    struct Showing {
        int position, top, bottom, expected;
    };
    for (const Showing& c : {Showing{0, 100, 300, 0}, Showing{0, 800, 900, 81}, Showing{100, 100, 300, 20},
                             Showing{0, 300, 900, 60}, Showing{100, 0, 1000, 1}}) {
        const int shown = ScrollPositionShowing(1000, 500, c.position, c.top, c.bottom);
        EXPECT_EQ(shown, c.expected) << c.position << " " << c.top << "-" << c.bottom;
        const int start = -ScrolledSheetTop(1000, 500, shown);
        EXPECT_LE(start, c.top);
    }
}

TEST(PrintGeometry, SheetWithPrinterKeepsThePrintersProportions)
{
    const PrinterPage a4{4960, 7016, 600, false};
    EXPECT_EQ(SheetWithPrinter(ppfWholePage, a4, 716, 500), (SheetSize{346, 490}));
    EXPECT_EQ(SheetWithPrinter(ppfPageWidth, a4, 716, 500), (SheetSize{690, 976}));
    // A panel too small for a sheet gives no division by zero.
    const SheetSize tiny = SheetWithPrinter(ppfWholePage, a4, 10, 10);
    EXPECT_GE(tiny.Width, 0);
    // A digit on the sheet is as high, relative to the page, as 10 points
    // on paper: about 1/59 of the sheet's height.
    EXPECT_NEAR(SheetDigitHeight(976, a4, -83), 976 / (600.0 / -83 * 2970 / 254 * 0.7), 1e-9);
    EXPECT_NEAR(SheetDigitHeight(976, a4, -83), -16.5, 0.1);
}

TEST(PrintGeometry, AutomaticRasterGrowsNearlySquare)
{
    struct Case {
        int count, rows, columns;
    };
    const Case cases[] = {{0, 1, 1},  {1, 1, 1},  {2, 2, 1},   {3, 2, 2},   {4, 2, 2},   {5, 3, 2},   {6, 3, 2},
                          {7, 3, 3},  {9, 3, 3},  {10, 4, 3},  {12, 4, 3},  {13, 4, 4},  {81, 9, 9},  {83, 9, 9}};
    for (const Case& c : cases) {
        const RasterIndexes portrait = AutoRaster(c.count, false);
        EXPECT_EQ(portrait.Rows + 1, c.rows) << c.count;
        EXPECT_EQ(portrait.Columns + 1, c.columns) << c.count;
        const RasterIndexes landscape = AutoRaster(c.count, true);
        EXPECT_EQ(landscape.Columns + 1, c.rows) << c.count;
        EXPECT_EQ(landscape.Rows + 1, c.columns) << c.count;
    }
}

TEST(PrintGeometry, IncompleteLastRowIsSpreadEvenly)
{
    // Five elements in 3 rows x 2 columns on a sheet 400 wide: the fifth
    // sits alone, centred.
    const RasterIndexes raster{1, 2};
    EXPECT_EQ(AutoCell(0, 5, raster, 400, 200, 100), (TRect{1, 1, 199, 99}));
    EXPECT_EQ(AutoCell(3, 5, raster, 400, 200, 100), (TRect{201, 101, 399, 199}));
    const TRect alone = AutoCell(4, 5, raster, 400, 200, 100);
    EXPECT_EQ(alone, (TRect{101, 201, 299, 299}));
    EXPECT_EQ(alone.Left - 1, 400 - (alone.Right + 1));
    // Two of three in the last row: three equal gaps.
    const RasterIndexes three{2, 1};
    const TRect a = AutoCell(3, 5, three, 300, 100, 100), b = AutoCell(4, 5, three, 300, 100, 100);
    EXPECT_EQ(a.Left - 1, 33);
    EXPECT_EQ(b.Left - 1, 166);
    // More elements than cells: the last row is not shifted off the sheet.
    const RasterIndexes nine{8, 8};
    for (int f = 72; f < 81; ++f)
        EXPECT_LE(AutoCell(f, 83, nine, 900, 100, 100).Right, 900) << f;
}

TEST(PrintGeometry, FixedBlockGoesToTheBottomRightCorner)
{
    const ViewScale one = ViewScale::Of(1000, 1000);
    EXPECT_EQ(PinnedRect({10, 10, 310, 210}, 1000, 1414, one, true), (TRect{500, 1214, 1000, 1414}));
    // Landscape: half the page's height wide; at half scale in page units.
    EXPECT_EQ(PinnedRect({0, 0, 100, 50}, 1414, 1000, one, false), (TRect{914, 950, 1414, 1000}));
    const ViewScale half = ViewScale::Of(500, 1000);
    EXPECT_EQ(PinnedRect({0, 0, 100, 50}, 500, 707, half, true), (TRect{500, 1364, 1000, 1414}));
}

TEST(PrintGeometry, SnappingToTheRaster)
{
    struct Case {
        int a, b, k;
        int snappedA, snappedB;
        bool moved;
    };
    const Case cases[] = {
        {70, 140, 60, 60, 120, true},  // the trailing edge is nearer its middle: the leading edge snaps
        {75, 95, 60, 75, 95, false},   // a trailing edge within a sixth of its middle: nothing
        {62, 175, 60, 60, 180, true},  // extent 1.9 cells rounds to 2
        {50, 125, 60, 60, 120, true},  // the trailing edge snaps back, the extent keeps one cell
        {0, 60, 60, 0, 60, true},      // on the raster lines already: stays
        {10, 30, 0, 10, 30, false},    // no cells
    };
    for (const Case& c : cases) {
        int a = c.a, b = c.b;
        EXPECT_EQ(SnapDirection(a, b, c.k), c.moved) << c.a << "-" << c.b;
        EXPECT_EQ(a, c.snappedA) << c.a << "-" << c.b;
        EXPECT_EQ(b, c.snappedB) << c.a << "-" << c.b;
    }
    // Only rows: the horizontal direction has no lines and counts as not
    // near, so the element counts as resized though nothing moved.
    TRect r{10, 75, 90, 95};
    EXPECT_TRUE(SnapToRaster(r, {0, 3}, 100, 60));
    EXPECT_EQ(r, (TRect{10, 75, 90, 95}));
    TRect both{40, 75, 60, 95};
    EXPECT_FALSE(SnapToRaster(both, {1, 3}, 100, 60));
}

TEST(PrintGeometry, ScaleConversions)
{
    // A page without a width is drawn at one pixel per unit.
    for (int width : {0, -1})
        EXPECT_EQ(ViewScale::Of(700, width).Value(), 1.0) << width;
    const ViewScale third = ViewScale::Of(350, 1000);
    EXPECT_EQ(third.ToView(TRect{3, 10, 101, 1000}), (TRect{1, 3, 35, 350}));
    EXPECT_EQ(third.ToPage(35), 100);
    // A pixel worked out on the sheet survives the way to page units and back.
    for (const ViewScale scale : {third, ViewScale::Of(346, 1000), ViewScale::Of(999, 1000), ViewScale::Of(7, 13)})
        for (int px = -50; px < 400; ++px)
            ASSERT_EQ(scale.ToView(scale.ToPageKept(px)), px) << px << " at " << scale.Value();
    EXPECT_EQ(AtLeastFivePixels({10, 10, 13, 40}), (TRect{10, 10, 15, 40}));
    EXPECT_EQ(AtLeastFivePixels({10, 10, 30, 12}), (TRect{10, 10, 30, 15}));
}

} // namespace
