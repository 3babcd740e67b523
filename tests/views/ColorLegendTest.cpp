#include "views/ColorLegend.h"

#include "data/FarbProfil.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "platform/Fonts.h"
#include "tests/support/LocaleGuard.h"
#include "views/IsoBandPainter.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRect>

namespace {

CFarbProfil Thresholds(std::initializer_list<double> values)
{
    CFarbProfil p;
    p.SetEntryColor(0, 0x0000FF);
    int colour = 0x00FF00;
    for (double t : values)
        p.InsertThreshold(t, colour += 0x20);
    return p;
}

TEST(ColorLegend, OneEntryIsOneBoxOverTheWholeHeight)
{
    CFarbProfil one;
    one.SetEntryColor(0, 0x0000FF); // red
    QImage image(60, 90, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    QRect rect(0, 0, 60, 90);
    DrawColorLegend(nullptr, one, &rect, &canvas);
    canvas.end();
    int redColumns = 0, other = 0;
    for (int x = 0; x < 60; ++x) {
        const QRgb top = image.pixel(x, 0);
        for (int y = 0; y < 90; ++y) {
            if (image.pixel(x, y) != top)
                ++other; // a text or a line would break a column
        }
        redColumns += top == qRgb(255, 0, 0) ? 1 : 0;
    }
    EXPECT_EQ(other, 0);
    EXPECT_GT(redColumns, 0);
    EXPECT_EQ(image.pixel(0, 45), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(59, 45), qRgb(255, 0, 0));
}

TEST(ColorLegend, SampleAndLabelsFollowTheThresholds)
{
    const CFarbProfil p = Thresholds({0, 12.5, 1000});
    EXPECT_EQ(LegendSampleText(p), "00000.");
    EXPECT_EQ(LegendSampleText(CFarbProfil()), ".");
    {
        LocaleGuard dot(FormatSettings::English());
        EXPECT_EQ(LegendLabel(0), "0");
        EXPECT_EQ(LegendLabel(12.5), "12.5");
        EXPECT_EQ(LegendLabel(1000), "1000");
    }
    LocaleGuard comma(FormatSettings::German());
    EXPECT_EQ(LegendLabel(12.5), "12,5");
    // From 10^15 on, the general form: "0.##" would write 16 digits and more.
    const std::pair<double, const char*> large[] = {
        {999999999999999, "999999999999999"}, {1e15, "1E15"}, {-1e30, "-1E30"}, {1.5e30, "1,5E30"}};
    for (const auto& [value, label] : large)
        EXPECT_EQ(LegendLabel(value), label) << value;
    EXPECT_EQ(LegendSampleText(Thresholds({-3.125})), "0000."); // "-3" and two of three decimals
    // The font is fitted to the sample: a label in the general form is as
    // wide as its own text, the whole of it shown.
    for (double t : {6.666666666666667e307, -1.7976931348623157e308, 1e15, 1e-300}) {
        const CFarbProfil wide = Thresholds({0, t});
        EXPECT_GE(LegendSampleText(wide).size(), LegendLabel(t).size()) << t;
    }
}

TEST(ColorLegend, WideRectangleIsNarrowedToThreeRows)
{
    const CFarbProfil p = Thresholds({0, 10, 20});
    QImage image(500, 200, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter canvas(&image);
    QRect rect(50, 20, 400, 100);
    DrawColorLegend(nullptr, p, &rect, &canvas);
    EXPECT_EQ(rect, QRect(50 + 162, 20, 76, 100));
    canvas.end();
    // The whole first rectangle was cleared, nothing outside it touched.
    EXPECT_EQ(image.pixel(60, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(49, 30), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(450, 30), qRgb(0, 0, 0));
    // Lowest band at the bottom, in entry 0's colour.
    EXPECT_EQ(image.pixel(50 + 162 + 75, 20 + 99), WindowsColour(0x0000FF).rgb());
}

TEST(ColorLegend, AGivenFontSizerLeavesTheFontAlone)
{
    const CFarbProfil p = Thresholds({0, 12.5, 1000});
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter canvas(&image);
    canvas.setFont(MakeFont("Arial", 40));
    PainterFontCanvas fontCanvas(canvas);
    CFontSizer sizer(fontCanvas);
    QRect rect(0, 0, 40, 60);
    DrawColorLegend(nullptr, p, &rect, &canvas, &sizer);
    EXPECT_EQ(FontSize(canvas.font()), 40);
    // Without a sizer the font is fitted for the drawing and put back.
    DrawColorLegend(nullptr, p, &rect, &canvas);
    EXPECT_EQ(FontSize(canvas.font()), 40);
    // Neither a rectangle nor a canvas: nothing.
    DrawColorLegend(nullptr, p, nullptr, &canvas);
    DrawColorLegend(nullptr, p, &rect, nullptr);
}

} // namespace
