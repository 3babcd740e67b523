// The recording image on the 2D page: the first live call after a reset
// paints nothing and the second one column, the gap between layers, the
// file marks by ring third, a ring of length 0 and the live range and mean.
#include "data/FarbProfil.h"
#include "modules/DblVec.h"
#include "recording/LiveFieldImage.h"
#include "recording/RecordingState.h"
#include "tests/support/FloatValues.h"
#include "views/IsoBandPainter.h"
#include "views/ViewPages.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPalette>

namespace {

class LiveFieldImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        profile.SetEntryColor(0, 0x0000FF);
        profile.InsertThreshold(4, 0x00FF00);
        savedProfile = CurrentDrawProfile;
        CurrentDrawProfile = &profile;
        // Cells of 10 x 10 pixels for 10 lines of 8 values.
        pages.SingleImage->resize(90, 70);
        pages.SingleImage->setPixmap(QPixmap(90, 70));
        pages.ImageFileSize->resize(90, 21);
        pages.ImageFileSize->setPixmap(QPixmap(90, 21));
        settings.Geometry.DimX = 10;
        settings.Geometry.DimY = 8;
        settings.Geometry.Overlap = 2;
        settings.Geometry.Visualisation = 1;
        settings.RasterView = 0;
        settings.ValueView = 0;
        state.SetRingGeometry(10, 2); // 24 slots, marks 8 and 16
        state.PrepareColumns(24, 8);
        for (int slot = 0; slot < 24; ++slot)
            for (int j = 0; j < 8; ++j)
                state.RingColumns[slot]->Set(j, 5);
        state.MonitorState.Current = state.MonitorState.Requested = CRecordingState::StateRunning;
    }
    void TearDown() override { CurrentDrawProfile = savedProfile; }
    QColor Picture(int x, int y) const { return pages.SingleImage->pixmap().toImage().pixelColor(x, y); }
    QColor Marks(int x, int y) const { return pages.ImageFileSize->pixmap().toImage().pixelColor(x, y); }
    QColor Face() const { return pages.SingleImage->palette().color(QPalette::Button); }

    CFarbProfil profile;
    CFarbProfil* savedProfile = nullptr;
    CViewPages pages;
    CRecordingState state;
    CLiveFieldImage image {state, pages};
    CLiveFieldImage::Settings settings;
};

TEST_F(LiveFieldImageTest, FirstLiveCallPaintsNothingTheSecondOneColumn)
{
    state.RingIndex = 1;
    image.DrawLiveFieldImage(0, settings);
    for (int x = 0; x < 90; x += 5)
        EXPECT_EQ(Picture(x, 35), Face()) << x;
    state.RingIndex = 2;
    image.DrawLiveFieldImage(0, settings);
    EXPECT_EQ(Picture(5, 35), QColor(0, 255, 0)) << "the newest column, at the left";
    EXPECT_EQ(Picture(15, 35), Face());
    EXPECT_EQ(image.RememberedSlot(), 1);
    // The newest line at the right for start points 2 and 3.
    image.DrawLiveFieldImage(-2, settings);
    settings.StartPoint = 2;
    pages.SingleImage->setPixmap(QPixmap(90, 70));
    state.RingIndex = 1;
    image.DrawLiveFieldImage(0, settings);
    state.RingIndex = 3;
    image.DrawLiveFieldImage(0, settings);
    EXPECT_EQ(Picture(85, 35), QColor(0, 255, 0));
    EXPECT_EQ(Picture(75, 35), QColor(0, 255, 0));
    EXPECT_EQ(Picture(65, 35), Face());
    // The end of a recording clears the picture.
    image.DrawLiveFieldImage(-3, settings);
    EXPECT_EQ(Picture(85, 35), Face());
    EXPECT_EQ(image.RememberedSlot(), -1);
}

TEST_F(LiveFieldImageTest, LayersAreSeparatedByAnUnpaintedRow)
{
    state.RingIndex = 12;
    image.DrawFieldImage(1, settings); // two layers of four values
    EXPECT_EQ(Picture(45, 25), QColor(0, 255, 0));
    EXPECT_EQ(Picture(45, 35), Face()) << "between elements 3 and 4";
    EXPECT_EQ(Picture(45, 45), QColor(0, 255, 0));
    image.DrawFieldImage(0, settings);
    EXPECT_EQ(Picture(45, 35), QColor(0, 255, 0));
}

TEST_F(LiveFieldImageTest, ACellWithAMissingCornerShowsTheBackgroundAndItsValuedCorners)
{
    profile.BackgroundColour = 0xFFFFFF;
    state.RingIndex = 12;
    state.RingColumns[11]->Set(3, RecordingMissingValue); // the newest line, element 3
    image.DrawFieldImage(0, settings);
    // The cell between lines 1 and 2 and elements 3 and 4 (x 0..9, y 30..39):
    // the background with small squares at the three valued corners.
    EXPECT_EQ(Picture(5, 35), QColor(255, 255, 255));
    EXPECT_EQ(Picture(8, 38), QColor(0, 255, 0)) << "a valued corner";
    EXPECT_EQ(Picture(0, 30), QColor(255, 255, 255)) << "the corner without a value";
    EXPECT_EQ(Picture(5, 25), QColor(255, 255, 255)) << "the cell above shares the corner";
    EXPECT_EQ(Picture(15, 35), QColor(0, 255, 0)) << "the next column is whole";
    // The live drawing paints such cells the same way.
    image.DrawLiveFieldImage(-2, settings);
    state.RingIndex = 11;
    image.DrawLiveFieldImage(0, settings);
    state.RingIndex = 12;
    image.DrawLiveFieldImage(0, settings);
    EXPECT_EQ(Picture(5, 35), QColor(255, 255, 255));
    EXPECT_EQ(Picture(8, 38), QColor(0, 255, 0));
}

TEST_F(LiveFieldImageTest, FileMarksTellTheRingThird)
{
    // The files take slots 0..9, 8..17 and 16..23 with 0..1: a line is marked
    // for each file it goes into.
    const QColor blue(0, 0, 255), teal(0, 128, 128), red(255, 0, 0);
    const struct {
        int ringIndex;
        int x; // the line's column: line 3 at 25, line 4 at 35, line 5 at 45
        bool first, second, last;
    } cases[] = {
        {12, 25, true, true, false},  // slot 9
        {12, 35, true, true, false},  // slot 8: where the second file starts
        {12, 45, true, false, false}, // slot 7
        {19, 25, false, true, true},  // slot 16: where the last file starts
        {3, 25, true, false, true},   // slot 0: the first file and the last one's overlap
        {3, 45, false, false, true},  // slot 22
    };
    for (const auto& c : cases) {
        state.RingIndex = c.ringIndex;
        image.DrawFieldImage(0, settings);
        SCOPED_TRACE(testing::Message() << "ring index " << c.ringIndex << ", x " << c.x);
        EXPECT_EQ(Marks(c.x, 0) == blue, c.first);
        EXPECT_EQ(Marks(c.x, 3) == teal, c.second);
        EXPECT_EQ(Marks(c.x, 6) == red, c.last);
    }
    state.RingIndex = 3;
    image.DrawFieldImage(0, settings);
    // After a field was written a requested pause shows no marks.
    state.FieldWritten = true;
    state.MonitorState.Requested = CRecordingState::StatePaused;
    image.DrawFieldImage(0, settings);
    EXPECT_NE(Marks(25, 6), red);
}

TEST_F(LiveFieldImageTest, RingOfLengthZeroLeavesThePicturesCleared)
{
    state.RingIndex = 12;
    image.DrawFieldImage(0, settings);
    ASSERT_NE(Picture(45, 35), Face());
    state.RingLength = 0;
    image.DrawFieldImage(0, settings);
    EXPECT_EQ(Picture(45, 35), Face());
    EXPECT_EQ(Marks(5, 0), pages.ImageFileSize->palette().color(QPalette::Button));
    EXPECT_EQ(state.LiveFieldMean, 0);
}

TEST_F(LiveFieldImageTest, RangeAndMeanOfTheLinesInView)
{
    state.RingIndex = 12;
    for (int j = 0; j < 8; ++j)
        state.RingColumns[11]->Set(j, j + 1); // the newest line: 1 .. 8, mean 4.5
    state.RingColumns[2]->Set(0, RecordingMissingValue); // line 10, the oldest in view
    image.DrawFieldImage(0, settings);
    EXPECT_EQ(state.LiveFieldMin, 1);
    EXPECT_EQ(state.LiveFieldMax, 8);
    // The oldest line's mean is that of its seven readings.
    EXPECT_DOUBLE_EQ(state.LiveFieldMean, (4.5 + 8 * 5 + 35 / 7.0) / 10);
    double counted = 0;
    for (double count : pages.ColorClassCounts)
        counted += count;
    EXPECT_EQ(counted, 10 * 8 - 1) << "a missing value is not counted";
}

// Readings from the smallest real to the largest, with their values written
// into the cells: the mean of the lines in view is the readings' finite mean,
// and every reading's text is written.
TEST_F(LiveFieldImageTest, MeanAndValuesOfReadingsAtTheEndsOfTheRange)
{
    settings.ValueView = 1;
    settings.RasterView = 1;
    state.RingIndex = 12;
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            SCOPED_TRACE(v);
            HangGuard guard("live image of " + std::to_string(v));
            for (int slot = 0; slot < 24; ++slot)
                for (int j = 0; j < 8; ++j)
                    state.RingColumns[slot]->Set(j, v);
            image.DrawFieldImage(0, settings);
            EXPECT_DOUBLE_EQ(state.LiveFieldMean, v);
        }
    }
}

// Every set of readings over the magnitudes, each line holding the set as
// often as it fits and no value in the cells left: the mean of the lines
// in view is the set's exact mean.
TEST_F(LiveFieldImageTest, MeanOfEveryReadingSet)
{
    state.RingIndex = 12;
    for (const std::vector<double>& values : EndReadingSets()) {
        const int n = static_cast<int>(values.size());
        for (int slot = 0; slot < 24; ++slot)
            for (int j = 0; j < 8; ++j)
                state.RingColumns[slot]->Set(j, j < 8 / n * n ? values[static_cast<size_t>(j % n)] : RecordingMissingValue);
        image.DrawFieldImage(0, settings);
        EXPECT_TRUE(NearExact(state.LiveFieldMean, ExactMean(values))) << ReadingsText(values);
    }
}

} // namespace
