#include "platform/Cp1252.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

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

TEST(Cp1252, OnlyWellFormedUtf8IsDecoded)
{
    // Each of these would decode to a character if the checks were lax: the
    // overlong forms of '.', '/' and 'A', surrogates, a value beyond
    // U+10FFFF, a lead byte cut off. Their bytes stay the 1252 bytes they are.
    for (const char* bad : {"\xC0\xAE\xC0\xAE", "\xC0\xAF", "\xC1\x81", "\xE0\x80\xAE", "\xF0\x80\x80\xAE",
                            "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80",
                            "a\xE2\x82", "\x80\xBF"}) {
        EXPECT_EQ(Utf8ToAnsi(bad), bad) << bad;
        EXPECT_EQ(FileNameToAnsi(bad).find_first_of("./A"), std::string::npos) << bad;
    }
    // The shortest forms at the limits of each length still decode.
    EXPECT_EQ(Utf8ToAnsi("\xC2\xA0\xE2\x82\xAC\xF0\x90\x80\x80\xEF\xBF\xBD"), "\xA0\x80??");
}

TEST(Cp1252, FileNamesComeBackAsTheSameBytes)
{
    const std::string names[] = {
        "plain.qel",
        "Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC.qel", // UTF-8 of 1252 characters
        "Gr\xF6\xDF" "e.qel",                            // Latin-1, no UTF-8
        "M\xC3\xBCller", "M\xFCller",                    // one name in both forms
        "\xC0\xAE\xC0\xAE",                             // an overlong ".."
        "\xE4\xB8\xAD.qel", "\xE6\x96\x87.qel",           // characters 1252 lacks
        "\xC2\x81", "\xC2\x81\xC3\xBC", "\x81\xFC",       // the marker's own character
        "?", "\xEF\xBF\xBD",
    };
    std::set<std::string> listed;
    for (const std::string& name : names) {
        const std::string ansi = FileNameToAnsi(name);
        EXPECT_EQ(AnsiToFileName(ansi), name) << ansi;
        EXPECT_EQ(ansi.find('/'), std::string::npos);
        EXPECT_TRUE(listed.insert(ansi).second) << "two names list as " << ansi;
    }
    EXPECT_EQ(FileNameToAnsi("Gr\xC3\xB6\xC3\x9F" "e \xE2\x82\xAC.qel"), "Gr\xF6\xDF" "e \x80.qel");
    EXPECT_NE(FileNameToAnsi("\xC0\xAE\xC0\xAE"), "..");
    // A name typed in the program converts as text does.
    std::string typed;
    for (int c = 1; c < 256; ++c)
        if (c != 0x81 && c != '/')
            typed.push_back(static_cast<char>(c));
    EXPECT_EQ(AnsiToFileName(typed), AnsiToUtf8(typed));
    EXPECT_EQ(FileNameToAnsi(AnsiToFileName(typed)), typed);
}

// A file name that is no UTF-8 shows as the user's locale spells it, with
// nothing drawn for the byte it keeps, and reads back as the same bytes, in
// a path shown, typed into or stored.
TEST(Cp1252, ALatin1FileNameShowsAsTheLocaleSpellsIt)
{
    struct Case {
        const char* locale;
        const char* name;
        const char* shown; // UTF-8
    };
    const Case cases[] = {
        {"de_DE.ISO-8859-1", "/daten/Bad\xE4.qel", "/daten/Bad\xC3\xA4.qel"},
        {"de_DE.UTF-8", "/daten/Bad\xE4.qel", "/daten/Bad\xC3\xA4.qel"},
        {"de_DE.ISO-8859-1", "/daten/\xC3\xBC" "ber.qel", "/daten/\xC3\xBC" "ber.qel"},
    };
    const char* lcAll = std::getenv("LC_ALL");
    const std::string kept = lcAll ? lcAll : "";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.name);
        ::setenv("LC_ALL", c.locale, 1);
        InitFileNameEncoding();
        const std::string ansi = FileNameToAnsi(c.name);
        const QString shown = FileNameToQString(ansi);
        QString drawn = shown;
        drawn.remove(QChar(0x2060));
        EXPECT_EQ(drawn, QString::fromUtf8(c.shown));
        EXPECT_EQ(QStringToFileName(shown), ansi);
        EXPECT_EQ(QStringToAnsi(shown), ansi);
        EXPECT_TRUE(CharactersBeyondCp1252(shown).isEmpty());
        EXPECT_EQ(AnsiToFileName(QStringToFileName(shown)), c.name);
    }
    if (lcAll)
        ::setenv("LC_ALL", kept.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    InitFileNameEncoding();
}

} // namespace
