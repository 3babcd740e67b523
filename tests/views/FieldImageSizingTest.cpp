// The 2D page's picture size: cells of at least 15 pixels or the full-view
// switch, the recording picture's proportions, and the colour classes.
#include "data/FarbProfil.h"
#include "views/FieldImageSizing.h"

#include <gtest/gtest.h>

TEST(FieldImageSizing, SmallCellsOfferTheFullView)
{
    struct Case {
        int columns, rows;
        bool fullView;
        int width, height;
        bool offered;
    };
    const Case cases[] = {
        {40, 10, false, 600, 400, true}, // 12 pixels a column: the box scrolls
        {40, 10, true, 500, 400, true},  // squeezed into the box
        {33, 10, false, 500, 400, false}, // 15 pixels a column
        {10, 30, false, 500, 450, true},  // 13 pixels a row
        {0, 0, false, 500, 400, false},   // no field
    };
    for (const Case& c : cases) {
        const FieldImageSize size = FieldImageSizeFor(c.columns, c.rows, 500, 400, c.fullView);
        EXPECT_EQ(size.Width, c.width) << c.columns << "x" << c.rows;
        EXPECT_EQ(size.Height, c.height) << c.columns << "x" << c.rows;
        EXPECT_EQ(size.FullViewOffered, c.offered) << c.columns << "x" << c.rows;
    }
}

TEST(FieldImageSizing, AVeryLargeFieldScrollsWithinThePictureLimit)
{
    const struct {
        int columns, rows;
    } fields[] = {{1000, 1000}, {2000, 2000}, {1000, 10}, {10, 5000}, {40000, 3}};
    for (const auto& f : fields) {
        const FieldImageSize size = FieldImageSizeFor(f.columns, f.rows, 735, 450, false);
        EXPECT_TRUE(size.FullViewOffered) << f.columns << " x " << f.rows;
        EXPECT_GE(size.Width, 735) << f.columns << " x " << f.rows;
        EXPECT_GE(size.Height, 450) << f.columns << " x " << f.rows;
        EXPECT_LE(size.Width, kMaxFieldImageSide) << f.columns << " x " << f.rows;
        EXPECT_LE(size.Height, kMaxFieldImageSide) << f.columns << " x " << f.rows;
        EXPECT_LE(static_cast<double>(size.Width) * size.Height, kMaxFieldImagePixels) << f.columns << " x " << f.rows;
    }
    // A field that needs less keeps its 15 pixels a cell; full view still squeezes.
    EXPECT_EQ(FieldImageSizeFor(200, 10, 735, 450, false).Width, 3000);
    EXPECT_EQ(FieldImageSizeFor(1000, 1000, 735, 450, true).Width, 735);
}

TEST(FieldImageSizing, RecordingPictureKeepsTheFieldsProportions)
{
    struct Case {
        int rasterX, rasterY, dimX, dimY, width, height;
    };
    // A box of 480 x 380 (ratio 0.79) on a page of 600 x 500 with a legend
    // 100 wide and file marks 21 high (ratio 0.958).
    const Case cases[] = {
        {101, 101, 10, 5, 480, 240},  // wide field: the box's width
        {101, 101, 5, 10, 190, 380},  // tall field: the box's height
        {1, 101, 10, 5, 7, 380},      // a spacing of 1 counts as 2: never a division by 0
        {101, 1, 10, 5, 480, 2},
        // Taller than the box (380 / 480) but not than the page: the box's height.
        {101, 101, 10, 9, 422, 380},
    };
    for (const Case& c : cases) {
        const FieldImageSize size = RecordingImageSize(c.rasterX, c.rasterY, c.dimX, c.dimY, 480, 380);
        EXPECT_EQ(size.Width, c.width) << c.rasterX << "/" << c.rasterY;
        EXPECT_EQ(size.Height, c.height) << c.rasterX << "/" << c.rasterY;
    }
}

TEST(FieldImageSizing, ColourClassesFollowTheProfile)
{
    CFarbProfil profile;
    profile.InsertThreshold(10, 0x0000FF);
    profile.InsertThreshold(20, 0x00FF00);
    const size_t entries = profile.Entries.size();
    std::vector<double> counts = {7, 7};
    CountColorClass(counts, profile, 15);
    ASSERT_EQ(counts.size(), entries) << "another profile starts again";
    EXPECT_EQ(counts[profile.FindLevel(15)], 1);
    CountColorClass(counts, profile, 16);
    CountColorClass(counts, profile, 25);
    EXPECT_EQ(counts[profile.FindLevel(15)], 2);
    EXPECT_EQ(counts[profile.FindLevel(25)], 1);
}
