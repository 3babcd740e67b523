#include "views/IsoBandPainter.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "tests/views/PaintRecorder.h"

#include <gtest/gtest.h>

#include <cfloat>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// Distinct colours per band: entry k gets colour k * 0x1F3D5B (masked).
CFarbProfil Bands(std::initializer_list<double> thresholds)
{
    CFarbProfil p;
    p.SetEntryColor(0, 0x000010);
    int k = 1;
    for (double t : thresholds)
        p.InsertThreshold(t, (k++ * 0x1F3D5B) & 0xFFFFFF);
    p.BackgroundColour = 0x808080;
    return p;
}

QRgb Rgb(int windowsColour)
{
    return WindowsColour(windowsColour).rgb();
}

struct Recorded {
    PaintRecorder device;
    RecordingEngine& engine = device.Engine();
};

void Paint(Recorded& rec, int x, int y, int w, int h, double tl, double tr, double bl, double br, CFarbProfil& p)
{
    QPainter canvas(&rec.device);
    PaintIsoBandCell(canvas, x, y, w, h, tl, tr, bl, br, &p);
}

TEST(IsoBandPainter, SimpleCellsAreOneFillAndAtMostOnePolygon)
{
    CFarbProfil p = Bands({5});
    {
        Recorded one;
        Paint(one, 0, 0, 40, 40, 1, 2, 3, 4, p);
        ASSERT_EQ(one.engine.Fills(), 1);
        EXPECT_EQ(one.engine.Polygons(), 0);
        EXPECT_EQ(one.engine.Shapes[0].Rect, QRect(0, 0, 40, 40));
        EXPECT_EQ(one.engine.Shapes[0].Colour, Rgb(p.Entries[0].Colour));
    }
    {
        // Corner triangle: upper band fill, lower band triangle at TL.
        Recorded corner;
        Paint(corner, 10, 20, 41, 31, 0, 10, 10, 10, p);
        ASSERT_EQ(corner.engine.Fills(), 1);
        ASSERT_EQ(corner.engine.Polygons(), 1);
        EXPECT_EQ(corner.engine.Shapes[0].Colour, Rgb(p.Entries[1].Colour));
        const RecordedShape& t = corner.engine.Shapes[1];
        EXPECT_EQ(t.Points, QPolygon({QPoint(10, 20), QPoint(10 + 21, 20), QPoint(10, 20 + 16)}));
        EXPECT_EQ(t.Colour, Rgb(p.Entries[0].Colour));
    }
    {
        Recorded small;
        Paint(small, 0, 0, 40, 40, 0, 10, 0, 10, p);
        EXPECT_EQ(small.engine.Fills(), 1);
        ASSERT_EQ(small.engine.Polygons(), 1);
        EXPECT_EQ(small.engine.Shapes[1].Points,
                  QPolygon({QPoint(0, 0), QPoint(0, 40), QPoint(20, 40), QPoint(20, 0)}));

        // The same two bands in a cell of 100 pixels or more are quartered.
        Recorded large;
        Paint(large, 0, 0, 120, 120, 0, 10, 0, 10, p);
        EXPECT_EQ(large.engine.Fills(), 4);
        EXPECT_EQ(large.engine.Polygons(), 2); // the right quadrants lie in one band
        for (const auto& s : large.engine.Shapes) {
            if (!s.Polygon) {
                EXPECT_EQ(s.Rect.width(), 60);
            }
        }
    }
}

TEST(IsoBandPainter, DiagonalSaddleIsQuarteredDownToSinglePixels)
{
    // 10u + 8v - 17uv has its saddle at (8/17, 10/17) with the value 80/17:
    // with that threshold every sub-cell round the saddle is diagonal again.
    CFarbProfil p = Bands({80.0 / 17});
    Recorded saddle;
    Paint(saddle, 0, 0, 64, 64, 0, 10, 8, 1, p);
    int smallest = 64;
    for (const auto& s : saddle.engine.Shapes) {
        if (!s.Polygon)
            smallest = std::min({smallest, s.Rect.width(), s.Rect.height()});
    }
    EXPECT_EQ(smallest, 1);
    EXPECT_GT(saddle.engine.Fills(), 16);
}

TEST(IsoBandPainter, CellsWithoutValuesShowBackgroundAndValuedCorners)
{
    CFarbProfil p = Bands({5});
    {
        Recorded marked;
        Paint(marked, 0, 0, 30, 30, MF_MARKED_NO_VALUE, 0, 10, 10, p);
        ASSERT_GE(marked.engine.Shapes.size(), 2u);
        EXPECT_EQ(marked.engine.Shapes[0].Rect, QRect(0, 0, 30, 30));
        EXPECT_EQ(marked.engine.Shapes[0].Colour, Rgb(0x808080));
        EXPECT_EQ(marked.engine.Fills(), 1);
        // The band-painted triangle TR, BL, BR covers the two bands.
        EXPECT_GE(marked.engine.Polygons(), 2);
    }
    for (auto [size, square] : {std::pair{24, 3}, {31, 3}, {64, 8}}) {
        Recorded empty;
        Paint(empty, 0, 0, size, size, 0, MF_NO_VALUE, 10, 10, p);
        ASSERT_EQ(empty.engine.Fills(), 4) << size;
        EXPECT_EQ(empty.engine.Polygons(), 0);
        EXPECT_EQ(empty.engine.Shapes[0].Colour, Rgb(0x808080));
        EXPECT_EQ(empty.engine.Shapes[1].Rect, QRect(0, 0, square, square));
        EXPECT_EQ(empty.engine.Shapes[2].Rect, QRect(0, size - square, square, square));
        EXPECT_EQ(empty.engine.Shapes[3].Rect, QRect(size - square, size - square, square, square));
        EXPECT_EQ(empty.engine.Shapes[3].Colour, Rgb(p.Entries[1].Colour));
    }
    {
        // Two marked corners are no triangle: background and squares.
        Recorded two;
        Paint(two, 0, 0, 30, 30, MF_MARKED_NO_VALUE, MF_MARKED_NO_VALUE, 0, 10, p);
        EXPECT_EQ(two.engine.Fills(), 3);
    }
}

// A corner beyond the largest real (either infinity, or NaN), in any place
// and beside a marked corner too, is painted as a corner without a value:
// never as the top class, and no band runs off the cell towards it.
TEST(IsoBandPainter, ACornerBeyondTheRealsIsPaintedAsNoValue)
{
    CFarbProfil p = Bands({5});
    const double beyond[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (int corner = 0; corner < 4; ++corner)
        for (const double v : beyond)
            for (const double other : {0.0, MF_MARKED_NO_VALUE}) {
                SCOPED_TRACE("corner " + std::to_string(corner) + " " + std::to_string(v) + " beside "
                             + std::to_string(other));
                double corners[4] = {other, 2, 7, 10};
                double none[4] = {other, 2, 7, 10};
                const int at = corner == 0 && other != 0.0 ? 1 : corner;
                corners[at] = v;
                none[at] = MF_NO_VALUE;
                Recorded got, expected;
                Paint(got, 0, 0, 40, 40, corners[0], corners[1], corners[2], corners[3], p);
                Paint(expected, 0, 0, 40, 40, none[0], none[1], none[2], none[3], p);
                ASSERT_EQ(got.engine.Shapes.size(), expected.engine.Shapes.size());
                for (size_t k = 0; k < got.engine.Shapes.size(); ++k) {
                    const RecordedShape& g = got.engine.Shapes[k];
                    const RecordedShape& e = expected.engine.Shapes[k];
                    EXPECT_EQ(g.Polygon, e.Polygon) << k;
                    EXPECT_EQ(g.Rect, e.Rect) << k;
                    EXPECT_EQ(g.Points, e.Points) << k;
                    EXPECT_EQ(g.Colour, e.Colour) << k;
                    EXPECT_TRUE(QRect(0, 0, 41, 41).contains(g.Polygon ? g.Points.boundingRect() : g.Rect)) << k;
                }
            }
}

TEST(IsoBandPainter, OnePixelCellsAreOneFillInTheTopLeftColour)
{
    CFarbProfil p = Bands({5});
    for (auto [w, h] : {std::pair{1, 30}, {30, 1}, {1, 1}}) {
        Recorded cell;
        Paint(cell, 3, 4, w, h, 10, 0, 0, 0, p);
        ASSERT_EQ(cell.engine.Shapes.size(), 1u);
        EXPECT_EQ(cell.engine.Shapes[0].Rect, QRect(3, 4, w, h));
        EXPECT_EQ(cell.engine.Shapes[0].Colour, Rgb(p.Entries[1].Colour));
    }
}

TEST(IsoBandPainter, IsoEdgeOffset)
{
    struct Case {
        double length, level, a, b;
        int offset;
    } cases[] = {{10, 5, 0, 10, 5}, {10, 5, 10, 0, 5}, {10, 2.5, 10, 0, 8}, {10, 2.5, 0, 10, 3}, {7, 1, 0, 2, 4},
                 // Corners near the largest real, and equal corners: on the edge.
                 {10, 0, -DBL_MAX, DBL_MAX, 5}, {10, 0, DBL_MAX, -DBL_MAX, 5},
                 {10, DBL_MAX / 2, -DBL_MAX, DBL_MAX, 8}, {10, -DBL_MAX, -DBL_MAX, DBL_MAX, 0},
                 {10, 1e308, 1e308, 1e308, 0}, {10, 5e-324, 0, 1e-323, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(IsoEdgeOffset(c.length, c.level, c.a, c.b), c.offset) << c.length << " " << c.level;
}

TEST(IsoBandPainter, CurrentDrawProfileComesBackOnEveryPath)
{
    CFarbProfil global = Bands({1});
    CFarbProfil named = Bands({5});
    CurrentDrawProfile = &global;
    const double cells[][4] = {{1, 2, 3, 4},
                               {0, 10, 0, 10},
                               {0, 10, 10, 0},
                               {MF_MARKED_NO_VALUE, 0, 10, 10},
                               {MF_NO_VALUE, 0, 10, 10}};
    QImage image(50, 50, QImage::Format_RGB32);
    QPainter canvas(&image);
    for (const auto& c : cells) {
        for (int size : {1, 40}) {
            PaintIsoBandCell(canvas, 0, 0, size, size, c[0], c[1], c[2], c[3], &named);
            EXPECT_EQ(CurrentDrawProfile, &global);
        }
    }
    // Without a named profile the current one paints.
    PaintIsoBandCell(canvas, 0, 0, 10, 10, 3, 3, 3, 3);
    EXPECT_EQ(image.pixel(5, 5), Rgb(global.Entries[1].Colour));
    canvas.end();
    CurrentDrawProfile = nullptr;
}

// Every pixel shows the band of the bilinear value at its centre, except near
// a band border, over random cells and profiles. The cells stay at most 16
// pixels and within a side ratio of 2: the straight band edges of the simple
// patterns are chords of the curved bilinear borders and stray further from
// them in larger cells (about 3 pixels at 13 x 20, 15 at 96 x 71), and a cell
// one pixel high is one fill by design.
// A quartered cell scaled by a power of two paints the same picture at every
// scale, up to corners whose sums leave the range of reals, with either sign.
TEST(IsoBandPainter, QuarteredCellsPaintAlikeAtEveryScale)
{
    auto paint = [](double scale, double sign) {
        std::vector<double> thresholds;
        for (double t : {0.2, 0.6, 1.0, 1.25})
            thresholds.push_back(t * scale * sign);
        std::sort(thresholds.begin(), thresholds.end());
        CFarbProfil p;
        p.SetEntryColor(0, 0x000010);
        for (size_t i = 0; i < thresholds.size(); ++i)
            p.InsertThreshold(thresholds[i], (static_cast<int>(i + 1) * 0x1F3D5B) & 0xFFFFFF);
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        const double v = scale * sign;
        PaintIsoBandCell(canvas, 0, 0, 40, 40, 0, 1.5 * v, 1.5 * v, 0.25 * v, &p);
        return image;
    };
    for (double sign : {1.0, -1.0}) {
        const QImage unit = paint(1, sign);
        for (int exponent : {-1000, -500, 50, 63, 1000, 1022, 1023})
            EXPECT_TRUE(paint(std::ldexp(1.0, exponent), sign) == unit) << "2^" << exponent << " sign " << sign;
    }
    // A cell of one value at the largest real is its class throughout.
    CFarbProfil p = Bands({1.0, 1e308});
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter canvas(&image);
        PaintIsoBandCell(canvas, 0, 0, 8, 8, DBL_MAX, DBL_MAX, DBL_MAX, DBL_MAX, &p);
    }
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(image.pixel(x, y), Rgb(p.Entries[2].Colour)) << x << "," << y;
}

TEST(IsoBandPainter, PixelsFollowTheBilinearValueAwayFromBorders)
{
    std::mt19937 rng(102);
    std::uniform_real_distribution<double> value(0, 100);
    std::uniform_int_distribution<int> size(2, 16), bandCount(1, 6);
    for (int round = 0; round < 400; ++round) {
        std::vector<double> thresholds;
        const int n = bandCount(rng);
        for (int i = 0; i < n; ++i)
            thresholds.push_back(value(rng));
        std::sort(thresholds.begin(), thresholds.end());
        CFarbProfil p;
        p.SetEntryColor(0, 0x000010);
        for (int i = 0; i < n; ++i)
            p.InsertThreshold(thresholds[static_cast<size_t>(i)], ((i + 1) * 0x1F3D5B) & 0xFFFFFF);
        const int w = size(rng), h = std::clamp(size(rng), (w + 1) / 2, 2 * w);
        const double c[4] = {value(rng), value(rng), value(rng), value(rng)};
        QImage image(w + 4, h + 4, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter canvas(&image);
            PaintIsoBandCell(canvas, 2, 2, w, h, c[0], c[1], c[2], c[3], &p);
        }
        auto bilinear = [&](double px, double py) {
            const double u = std::clamp((px - 2) / w, 0.0, 1.0), v = std::clamp((py - 2) / h, 0.0, 1.0);
            return c[0] * (1 - u) * (1 - v) + c[1] * u * (1 - v) + c[2] * (1 - u) * v + c[3] * u * v;
        };
        for (int py = 2; py < h + 2; ++py) {
            for (int px = 2; px < w + 2; ++px) {
                const int level = p.FindLevel(bilinear(px + 0.5, py + 0.5));
                bool nearBorder = false;
                for (int dy = -2; dy <= 2 && !nearBorder; ++dy)
                    for (int dx = -2; dx <= 2 && !nearBorder; ++dx)
                        nearBorder = p.FindLevel(bilinear(px + 0.5 + dx, py + 0.5 + dy)) != level;
                if (nearBorder)
                    continue;
                ASSERT_EQ(image.pixel(px, py), Rgb(p.Entries[static_cast<size_t>(level)].Colour))
                    << "round " << round << " pixel " << px - 2 << "," << py - 2 << " of " << w << "x" << h;
            }
        }
    }
}

} // namespace
