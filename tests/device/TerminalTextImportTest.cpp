// Text tables from a file or the clipboard become one field: separators,
// decimal marks, the first-token test and short lines.
#include "tests/device/ImportTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include "platform/Clock.h"
#include "platform/Locale.h"

#include "device/TerminalImportSupport.h"
#include "platform/Numbers.h"

#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <tuple>

namespace {


struct TableCase {
    const char* name;
    const char* text;
    char decimal;
    bool ok;
    std::vector<std::vector<double>> columns; // expected cells, column by column
    // Refused: what the reason names beside its own cause (nullptr: no
    // separator, text 2045).
    const char* refusal = nullptr;
};

// Each table goes both ways in: as a list of lines (the open routine) and as
// one text read in place (the import dialog's file and clipboard).
class TextImportTest : public ImportSettingsTest, public ::testing::WithParamInterface<std::tuple<TableCase, bool>> {};

TEST_P(TextImportTest, BuildsTheTableOrRefusesIt)
{
    const auto& [c, asText] = GetParam();
    FormatSettings format = c.decimal == ',' ? FormatSettings::German() : FormatSettings::English();
    LocaleGuard locale(format);
    CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
    TStringList lines;
    lines.SetText(c.text);
    const bool ok = asText ? converter.ConvertText(c.text) : converter.Convert(&lines);
    ASSERT_EQ(ok, c.ok) << converter.ProgressText;
    if (!c.ok) {
        EXPECT_EQ(converter.Status, ConverterNoTable);
        if (c.refusal) {
            EXPECT_NE(converter.ProgressText, T(2045)) << "a first line with a separator";
            EXPECT_NE(converter.ProgressText.find(c.refusal), std::string::npos) << converter.ProgressText;
        } else {
            EXPECT_EQ(converter.ProgressText, T(2045));
        }
        EXPECT_TRUE(converter.Results.empty());
        return;
    }
    EXPECT_EQ(converter.Status, ConverterFieldsRead);
    ASSERT_EQ(converter.Results.size(), 1u);
    CMessfeld& f = *converter.Results[0];
    ASSERT_EQ(f.Layers.size(), 1u);
    EXPECT_EQ(f.Layers[0]->Values, c.columns);
    // Written to the buffer file before anything shows it, the result holds
    // its table once: its working matrix is taken up when it is shown.
    EXPECT_TRUE(f.Values.empty()) << "the result is kept in reserve";
    f.TakeUpWorkingMatrix();
    EXPECT_EQ(f.Values, c.columns) << "the working matrix is loaded from the layer";
    EXPECT_EQ(f.Columns, static_cast<int>(c.columns.size()));
    EXPECT_EQ(f.Rows, static_cast<int>(c.columns[0].size()));
    EXPECT_EQ(f.YRuler.size(), c.columns[0].size());
}

// Line ends stand for a file (CR LF), the clipboard (LF) and old files (CR).
const TableCase kCases[] = {
    {"SemicolonShortSecondLine", "1;2;3\r\n4;5", '.', true, {{1, 4}, {2, 5}, {3, NV}}},
    {"BlankBeforeTabWins", "1 2\t3\n4 5", '.', true, {{1, 4}, {NV, 5}}},
    {"TabBeforeBlankWins", "1\t2 3\n4\t5", '.', true, {{1, 4}, {NV, 5}}},
    {"BothMarksWithCommaDecimal", "7,5;8.25", ',', true, {{7.5}, {8.25}}},
    {"FirstTokenTestedBeforeTheReplacement", "7,5;8.25", '.', false, {}, "'.': 7,5"},
    {"PointUnderACommaInterface", "1.5\t2.25", ',', false, {}, "',': 1.5"},
    {"QuotedCells", "\"1\";\"2\"\r\n\"3\";\"4\"", '.', false, {}, "\"1\""},
    {"LeadingBlanksOfTheFirstLine", "   1 2\r\n3 4", '.', true, {{1, 3}, {2, 4}}},
    {"ThousandsMarkDoesNotConvert", "1;1.000,5", ',', true, {{1}, {NV}}},
    {"Letters", "a b c", '.', false, {}, ": a"},
    {"SingleNumberWithoutSeparator", "5", '.', false, {}},
    {"TwoBlanksGiveAnEmptyColumn", "1  2\n3 4", '.', true, {{1, 3}, {NV, 4}, {2, NV}}},
    {"LettersInLaterLines", "1;2\nx;3", '.', true, {{1, NV}, {2, 3}}},
    {"TrailingSeparatorAddsNoColumn", "1;2;\r\n3;4;\r\n", '.', true, {{1, 3}, {2, 4}}},
    {"EmptyLineIsARowWithoutValues", "1;2\r\n\r\n3;4", '.', true, {{1, NV, 3}, {2, NV, 4}}},
    {"LaterLineOpensAColumn", "1;2\n3;4;5;6\n7", '.', true, {{1, 3, 7}, {2, 4, NV}, {NV, 5, NV}, {NV, 6, NV}}},
    {"SeparatorOnlyLineGivesOneEmptyToken", "1;2\n;\n3;4", '.', true, {{1, NV, 3}, {2, NV, 4}}},
    {"CarriageReturnsAlone", "1 2\r3 4\r", '.', true, {{1, 3}, {2, 4}}},
    {"BlanksAroundTokens", "1; 2 ;-3\n 4.5;\t6;7e2", '.', true, {{1, 4.5}, {2, 6}, {-3, 700}}},
    {"FirstTokenEmpty", ";1;2", '.', false, {}, ": "},
};

INSTANTIATE_TEST_SUITE_P(Tables, TextImportTest, ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<TableCase, bool>>& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "_Text" : "_Lines");
                         });

// A text with no table in it is empty, and one saved as UTF-16 without its
// byte-order mark is said to be so: neither is told that it has no
// separator.
TEST_F(ImportSettingsTest, AnEmptyOrUtf16TextIsRefusedWithItsOwnCause)
{
    const std::string utf16 = std::string("1\0;\0" "2\0\r\0\n\0" "3\0;\0" "4\0", 16);
    const struct {
        const char* name;
        std::string text;
        ConverterStatus status;
        std::string told;
    } cases[] = {
        {"empty", "", ConverterNothing, ""},
        {"blank lines", "  \r\n\t\r\n", ConverterNothing, ""},
        {"UTF-16 without a mark", utf16, ConverterNoTable, "UTF-16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
        EXPECT_FALSE(converter.ConvertText(c.text));
        EXPECT_EQ(converter.Status, c.status);
        EXPECT_NE(converter.ProgressText.find(c.told), std::string::npos) << converter.ProgressText;
        EXPECT_NE(converter.ProgressText, T(2045));
        EXPECT_TRUE(converter.Results.empty());
    }
}

// A first cell of any length, whatever the cause it gives, is quoted by its
// beginning only, so that the message box stays small however big the file.
TEST_F(ImportSettingsTest, ACauseQuotesOnlyTheBeginningOfALongFirstCell)
{
    LocaleGuard locale(FormatSettings::German());
    const std::string digits(150, '7');
    const struct {
        const char* name;
        std::string cell;
        const char* cause;
    } cases[] = {
        {"quoted", "\"" + std::string(20000, 'q') + "\"", "Anf\xFChrungszeichen"},
        {"no number", "Messung" + std::string(20000, 'n'), "keine Zahl"},
        {"other decimal mark", digits + "." + digits, "Dezimalzeichen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
        EXPECT_FALSE(converter.ConvertText(c.cell + ";1\r\n2;3\r\n"));
        EXPECT_EQ(converter.Status, ConverterNoTable);
        const std::string& told = converter.ProgressText;
        EXPECT_NE(told.find(c.cause), std::string::npos) << told;
        EXPECT_NE(told.find(c.cell.substr(0, 40)), std::string::npos) << "the cell's beginning: " << told;
        EXPECT_LT(told.size(), 300u) << told.substr(0, 400);
        EXPECT_EQ(told.substr(told.size() - 3), "...");
    }
}

// Random tables of tokens that look like numbers, and some that nearly do,
// against the rule itself: each token trimmed, '.' and ',' replaced by the
// decimal separator, read by the general reader. Bit for bit, with both
// decimal separators.
TEST_F(ImportSettingsTest, CellsFollowTheGeneralReaderBitForBit)
{
    std::mt19937 random(2510);
    const std::string pieces[] = {"0", "1", "7", "9", "00", "123", "4567", "99999999", "31415926535", ".", ",", "-", "+",
                                  " ", "\t", "e", "E-3", "x", "1e5"};
    std::uniform_int_distribution<size_t> piece(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 6);
    for (char decimal : {'.', ','}) {
        LocaleGuard locale(decimal == ',' ? FormatSettings::German() : FormatSettings::English());
        std::string table = "1";
        std::vector<std::string> tokens;
        for (int cell = 0; cell < 20000; ++cell) {
            std::string token;
            for (int n = length(random); n > 0; --n)
                token += pieces[piece(random)];
            if (token.find(';') == std::string::npos && token.find('\n') == std::string::npos) {
                tokens.push_back(token);
                table += ";" + token;
            }
        }
        CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0, 0);
        ASSERT_TRUE(converter.ConvertText(table));
        const CLayer& layer = *converter.Results[0]->Layers[0];
        ASSERT_EQ(layer.Values.size(), tokens.size() + 1);
        for (size_t i = 0; i < tokens.size(); ++i) {
            std::string token = terminal::TrimBlanks(tokens[i]);
            std::replace(token.begin(), token.end(), '.', decimal);
            std::replace(token.begin(), token.end(), ',', decimal);
            double expected = MF_NO_VALUE;
            if (!TryStrToFloat(token, expected, decimal))
                expected = MF_NO_VALUE;
            const double cell = layer.Values[i + 1][0];
            EXPECT_EQ(std::memcmp(&cell, &expected, sizeof cell), 0)
                << "'" << tokens[i] << "' gave " << cell << ", not " << expected;
        }
    }
}

TEST_F(ImportSettingsTest, BigTableShowsProgressAndCanBeCancelled)
{
    LocaleGuard locale(FormatSettings::English());
    SteppingClock clock;
    SetClockSource(&clock);
    std::string table;
    for (int r = 0; r < 3000; ++r)
        table += std::to_string(r) + ";" + std::to_string(r % 7) + "\r\n";

    CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
    std::vector<std::string> seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen.push_back(converter.ProgressText); });
    watcher.start(0);
    ASSERT_TRUE(converter.ConvertText(table));
    watcher.stop();
    EXPECT_EQ(seen, (std::vector<std::string> {"34 %", "68 %"})) << "the window messages flowed during the import";
    ASSERT_EQ(converter.Results.size(), 1u);
    EXPECT_EQ(converter.Results[0]->Rows, 3000);
    EXPECT_EQ(converter.ProgressText, T(2047) + " 6000 " + T(2048) + "(2x3000)");

    // A cancel at the first look ends the import without a result; the
    // earlier results stay.
    QTimer::singleShot(0, [&] { converter.Cancel(); });
    EXPECT_FALSE(converter.ConvertText(table));
    EXPECT_EQ(converter.Status, ConverterDeclined);
    EXPECT_TRUE(converter.ProgressText.empty());
    EXPECT_TRUE(converter.WorkingList.empty());
    EXPECT_EQ(converter.Results.size(), 1u);
    EXPECT_TRUE(Dialogs.Asked().empty());
    SetClockSource(nullptr);
}

// Tables with values at the ends of the range of reals: the import ends, its
// cells hold the values, and the colour profile scaled over them is finite
// and in order.
TEST_F(ImportSettingsTest, TablesAtTheEndsOfTheRangeAreImported)
{
    LocaleGuard locale(FormatSettings::English());
    const std::pair<const char*, std::vector<std::vector<double>>> tables[] = {
        {"1 2 3\n4 1e308 6\n7 8 9", {{1, 4, 7}, {2, 1e308, 8}, {3, 6, 9}}},
        {"-1.7976931348623157e308;1.7976931348623157e308", {{-kLargest}, {kLargest}}},
        {"1.7976931348623157e308;1.7976931348623157e308", {{kLargest}, {kLargest}}},
        {"4.9406564584124654e-324;1e-323;0", {{kSmallest}, {1e-323}, {0}}},
        {"-1e-300;1e300", {{-1e-300}, {1e300}}},
    };
    for (const auto& [text, columns] : tables) {
        SCOPED_TRACE(text);
        CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
        bool ok = false;
        {
            HangGuard hang(std::string("text import of ") + text);
            ok = converter.ConvertText(text);
        }
        ASSERT_TRUE(ok) << converter.ProgressText;
        const CLayer& layer = *converter.Results[0]->Layers[0];
        EXPECT_EQ(layer.Values, columns);
        const CFarbProfil& profile = layer.ColorProfile;
        for (size_t k = 1; k < profile.Count; ++k) {
            EXPECT_TRUE(std::isfinite(profile.Entries[k].Threshold)) << k;
            EXPECT_LE(profile.Entries[k - 1].Threshold, profile.Entries[k].Threshold) << k;
        }
    }
}

TEST_F(ImportSettingsTest, TextTableFieldAndSummary)
{
    LocaleGuard locale(FormatSettings::English());
    CTerminalConverter converter(nullptr, nullptr, 9, nullptr, 0x0000FF, 0xFF0000);
    TStringList lines;
    lines.SetText("1;2;3\r\n4;5\r\n");
    ASSERT_TRUE(converter.Convert(&lines));
    EXPECT_EQ(converter.ProgressText, T(2047) + " 5 " + T(2048) + "(3x2)");
    const CMessfeld& f = *converter.Results[0];
    EXPECT_EQ(f.Name, T(2046));
    EXPECT_EQ(f.Type, MF_TYPE_UNFORMATTED);
    EXPECT_EQ(f.Version, 322);
    EXPECT_EQ(f.XRuler, std::vector<int>(3, MF_UNDEF_INT));
    EXPECT_EQ(f.YRuler, std::vector<int>(2, MF_UNDEF_INT));
    EXPECT_EQ(f.Width, MF_UNDEF_INT);
    EXPECT_EQ(f.DryDensity, MF_NO_VALUE);
    const CLayer& layer = *f.Layers[0];
    EXPECT_EQ(layer.Quantity, 0);
    EXPECT_EQ(layer.QuantityName, Q(0, 1));
    EXPECT_GT(layer.ColorProfile.Count, 2u) << "scaled between the smallest and largest value";
    EXPECT_EQ(layer.ColorProfile.Entries.front().Colour, 0x0000FF);
    EXPECT_EQ(layer.ColorProfile.Entries.back().Colour, 0xFF0000);

    // A text without lines, or none at all, reads nothing.
    TStringList empty;
    EXPECT_FALSE(converter.Convert(&empty));
    EXPECT_EQ(converter.Status, ConverterNothing);
    EXPECT_FALSE(converter.Convert(nullptr));
    EXPECT_EQ(converter.Results.size(), 1u) << "earlier results stay";

    // A refused table leaves the earlier results alone.
    lines.SetText("no table here");
    EXPECT_FALSE(converter.Convert(&lines));
    EXPECT_EQ(converter.Status, ConverterNoTable);
    EXPECT_EQ(converter.Results.size(), 1u);
    EXPECT_TRUE(Dialogs.Asked().empty());
}

} // namespace
