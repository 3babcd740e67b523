// The track bar with its selection band and the picture of a dragged element.
#include "platform/DragImage.h"
#include "platform/TrackBar.h"

#include <gtest/gtest.h>

#include <QBitmap>
#include <QImage>
#include <QPainter>

namespace {

TEST(TrackBar, RangeKeepsThePositionInsideAndEveryPositionChangeIsReported)
{
    CTrackBar bar;
    int changes = 0;
    bar.OnChange = [&] { ++changes; };
    bar.SetMin(1); // pulls the position from 0 to 1
    EXPECT_EQ(changes, 1);
    bar.SetMax(255);
    bar.SetPosition(256 - 10);
    EXPECT_EQ(bar.Position(), 246);
    EXPECT_EQ(changes, 2);
    bar.SetPosition(400);
    EXPECT_EQ(bar.Position(), 255);
    bar.SetMax(9); // pulls the position along
    EXPECT_EQ(bar.Position(), 9);
    EXPECT_EQ(bar.Min(), 1);
    // The four reports are the moves to 1, 246, 255 and 9.
    EXPECT_EQ(changes, 4);
    bar.SetPosition(9); // no change, no report
    EXPECT_EQ(changes, 4);
    bar.SetMin(20); // above the maximum: the maximum follows
    EXPECT_EQ(bar.Max(), 20);
    EXPECT_EQ(bar.Position(), 20);
    // The mirror case of the minimum above: a maximum below the minimum of 20 takes the minimum
    // down with it, and the position follows.
    bar.SetMax(-5);
    EXPECT_EQ(bar.Min(), -5);
    EXPECT_EQ(bar.Position(), -5);
}

TEST(TrackBar, ThumbPixelFollowsThePosition)
{
    CTrackBar bar;
    bar.resize(300, 30);
    bar.SetMin(0);
    bar.SetMax(10);
    // Starts below any pixel inside the bar, so the first position passes the comparison too.
    int last = -1;
    for (int p = 0; p <= 10; ++p) {
        bar.SetPosition(p);
        // Eleven positions share 300 pixels, so each step has room to move the thumb by at least
        // one pixel.
        EXPECT_GT(bar.ThumbPosition(), last);
        EXPECT_NEAR(bar.ThumbPosition(), bar.PixelOfPosition(p), 1);
        last = bar.ThumbPosition();
    }
    EXPECT_LT(bar.PixelOfPosition(0), 30);
    EXPECT_GT(bar.PixelOfPosition(10), 270);
}

TEST(TrackBar, SelectionIsDrawnAsABandBetweenItsEnds)
{
    CTrackBar bar;
    bar.resize(400, 30);
    bar.SetMin(0);
    bar.SetMax(20);
    bar.SetPosition(0);
    const QColor band = bar.palette().color(QPalette::Highlight);
    // Renders the bar and returns the first and last pixel column holding the exact highlight
    // colour, or -1 for both when no pixel has it. One hit settles a column, hence the break. Each
    // call grabs a fresh picture, so it shows the selection as it is at that moment.
    auto bandColumns = [&] {
        const QImage image = bar.grab().toImage();
        int first = -1, last = -1;
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (QColor(image.pixel(x, y)) == band) {
                    first = first < 0 ? x : first;
                    last = x;
                    break;
                }
        return std::make_pair(first, last);
    };
    EXPECT_EQ(bandColumns().first, -1);
    bar.SetSelStart(5);
    bar.SetSelEnd(11);
    const auto [first, last] = bandColumns();
    // The tolerance of two pixels leaves room for how the edges of the band are drawn.
    EXPECT_NEAR(first, bar.PixelOfPosition(5), 2);
    EXPECT_NEAR(last, bar.PixelOfPosition(11), 2);
    bar.SetSelEnd(5); // empty selection: no band
    EXPECT_EQ(bandColumns().first, -1);
    bar.SetSelStart(-100); // ends outside the range are cut at the ends
    bar.SetSelEnd(100);
    EXPECT_NEAR(bandColumns().second, bar.PixelOfPosition(20), 2);
}

TEST(DragImage, PictureFollowsTheMouseWithItsHotSpotAndLeavesOutTheTransparentColour)
{
    QWidget sheet;
    sheet.resize(400, 300);
    const QColor transparent(200, 200, 200);
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(transparent);
    {
        QPainter painter(&image);
        painter.fillRect(QRect(5, 5, 10, 10), Qt::blue);
    }
    CDragImage drag;
    EXPECT_FALSE(drag.BeginDrag(&sheet, QPoint(0, 0))); // no picture yet
    drag.SetImage(image, transparent);
    EXPECT_FALSE(drag.BeginDrag(nullptr, QPoint(0, 0)));
    drag.SetHotSpot(QPoint(7, 3));
    const QPoint mouse = sheet.mapToGlobal(QPoint(100, 80));
    ASSERT_TRUE(drag.BeginDrag(&sheet, mouse));
    ASSERT_TRUE(drag.Dragging());
    QWidget* picture = drag.Picture();
    EXPECT_EQ(picture->parentWidget(), &sheet);
    // The hot spot lies under the mouse: 100 - 7 = 93 and 80 - 3 = 77 in the coordinates of the
    // sheet.
    EXPECT_EQ(picture->geometry(), QRect(QPoint(93, 77), QSize(40, 20)));
    // The picture lies under the pointer, so without this attribute it would take the mouse events
    // meant for the widgets beneath.
    EXPECT_TRUE(picture->testAttribute(Qt::WA_TransparentForMouseEvents));
    // Point (10, 10) is inside the blue square, which covers 5 to 14 both ways; (30, 15) is
    // background.
    EXPECT_TRUE(picture->mask().contains(QPoint(10, 10)));
    EXPECT_FALSE(picture->mask().contains(QPoint(30, 15)));

    drag.DragMove(sheet.mapToGlobal(QPoint(200, 150)));
    EXPECT_EQ(picture->pos(), QPoint(193, 147));
    drag.EndDrag();
    EXPECT_FALSE(drag.Dragging());
    // No events are processed in between, so the picture must have left the sheet by the time
    // EndDrag returns, not at some later deletion.
    EXPECT_TRUE(sheet.findChildren<QWidget*>().isEmpty());
}

} // namespace
