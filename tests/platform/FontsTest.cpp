// The faces the forms name are drawn by installed faces of the same metrics,
// and the canvas measures text in the sizes the painting code works with.
#include "platform/Fonts.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include <string>

namespace {

// The form's name and the installed face are checked apart: the font keeps the name asked for,
// while QFontInfo reports the family Qt really draws with.
TEST(Fonts, EveryNamedFaceIsDrawnByItsInstalledFace)
{
    for (const char* face : {"MS Sans Serif", "Arial", "Courier New", "Small Fonts"}) {
        const QFont font = MakeFont(face, 8);
        EXPECT_EQ(FontFace(font), face) << "the form's name stays on the font";
        EXPECT_EQ(QFontInfo(font).family().toStdString(), MappedFontFace(face)) << face;
        const QFontMetrics metrics(font);
        // These characters all lie in the Basic Multilingual Plane, so each char16_t is a whole
        // character and can be tested alone.
        for (char16_t c : std::u16string(u"Ag0\u00E4\u00DF\u00B5\u00B0\u20AC"))
            EXPECT_TRUE(metrics.inFont(QChar(c))) << face << " lacks U+" << std::hex << int(c);
    }
    // A name outside the mapping comes back unchanged.
    EXPECT_EQ(MappedFontFace("Wingdings"), "Wingdings");
}

TEST(Fonts, ControlsWithoutAFontTakeTheFormsDefault)
{
    QLabel label;
    EXPECT_EQ(FontFace(label.font()), "MS Sans Serif");
    EXPECT_EQ(FontSize(label.font()), 8);
    EXPECT_EQ(QFontInfo(label.font()).family().toStdString(), "Liberation Sans");
}

TEST(Fonts, SizeAboveZeroIsPointsBelowZeroIsPixels)
{
    QFont font = MakeFont("Arial", 12, fsBold | fsItalic);
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_EQ(FontSize(font), 12);
    EXPECT_EQ(FontStyles(font), unsigned(fsBold | fsItalic));

    // The sign carries the unit: -11 sets 11 pixels, and FontSize gives -11 back.
    SetFontSize(font, -11);
    EXPECT_EQ(font.pixelSize(), 11);
    EXPECT_EQ(FontSize(font), -11);
    // Zero is no size and is ignored, so the 11 pixels set before stay.
    SetFontSize(font, 0);
    EXPECT_EQ(FontSize(font), -11);

    SetFontFace(font, "Small Fonts");
    EXPECT_EQ(FontFace(font), "Small Fonts");
    // The new set replaces the old one: the bold given to MakeFont is gone once only underline is
    // asked for.
    SetFontStyles(font, fsUnderline);
    EXPECT_TRUE(font.underline());
    EXPECT_FALSE(font.bold());
}

TEST(Fonts, CanvasMeasuresShrinkWithTheFont)
{
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter canvas(&image);
    canvas.setFont(MakeFont("Arial", 12));
    // Both measures at 12 points are taken before the painter gets the smaller font, since they
    // depend on the font set at the time of the call.
    const int wide = TextWidth(canvas, "00000");
    const int high = TextHeight(canvas, "0");
    canvas.setFont(MakeFont("Arial", 6));
    EXPECT_LT(TextWidth(canvas, "00000"), wide);
    EXPECT_LT(TextHeight(canvas, "0"), high);
    EXPECT_GT(TextWidth(canvas, "0"), 0);
    EXPECT_EQ(TextWidth(canvas, ""), 0);
}

TEST(Fonts, CourierNewKeepsFixedPitch)
{
    const QFont font = MakeFont("Courier New", 10);
    EXPECT_EQ(TextWidth(font, "iiiii"), TextWidth(font, "WWWWW"));
    // Each \xE4 byte counts as one character, so two of them are as wide as two letters.
    EXPECT_EQ(TextWidth(font, "\xE4\xE4"), TextWidth(font, "ab"));
}

} // namespace
