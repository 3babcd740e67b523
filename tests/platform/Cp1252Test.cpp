#include "platform/Cp1252.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1252, BytesToUnicodeAndBack)
{
    const struct {
        unsigned char byte;
        char32_t unicode;
    } cases[] = {
        {'A', U'A'}, {0x80, U'\u20AC'}, {0xE4, U'\u00E4'}, {0xF6, U'\u00F6'}, {0xFC, U'\u00FC'},
        {0xC4, U'\u00C4'}, {0xD6, U'\u00D6'}, {0xDC, U'\u00DC'}, {0xDF, U'\u00DF'}, {0xB0, U'\u00B0'},
        {0xB5, U'\u00B5'}, {0x96, U'\u2013'}, {0x84, U'\u201E'}, {0x93, U'\u201C'},
        // Undefined bytes map one to one.
        {0x81, U'\u0081'}, {0x8D, U'\u008D'}, {0x8F, U'\u008F'}, {0x90, U'\u0090'}, {0x9D, U'\u009D'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUnicode(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(UnicodeToCp1252(c.unicode), c.byte) << int(c.byte);
    }
    EXPECT_EQ(UnicodeToCp1252(U'\u4E2D'), '?');
    EXPECT_EQ(UnicodeToCp1252(U'\u0100'), '?');
}

TEST(Cp1252, EveryByteSurvivesBothRoundTrips)
{
    std::string all;
    for (int i = 1; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    EXPECT_EQ(QStringToAnsi(AnsiToQString(all)), all);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(Cp1252, QtAndUtf8Forms)
{
    const std::string text = "Gr\xF6\xDF" "e \x80 5\xB0";
    EXPECT_EQ(AnsiToQString(text), QString::fromUtf8("Größe € 5°"));
    EXPECT_EQ(AnsiToUtf8(text), "Größe € 5°");
    EXPECT_EQ(Utf8ToAnsi("Größe € 5°"), text);
    EXPECT_EQ(QStringToAnsi(QString::fromUtf8("\xE4\xB8\xAD")), "?");
    // A stray byte that is no UTF-8 is kept as the byte it is.
    EXPECT_EQ(Utf8ToAnsi("a\xE4z"), "a\xE4z");
}

} // namespace
