// Text tables from a file or the clipboard become one field: separators,
// decimal marks, the first-token test and short lines.
#include "tests/device/ImportTestSupport.h"
#include "tests/support/LocaleGuard.h"

#include "platform/Locale.h"

namespace {

constexpr double NV = MF_NO_VALUE;

struct TableCase {
    const char* name;
    const char* text;
    char decimal;
    bool ok;
    std::vector<std::vector<double>> columns; // expected cells, column by column
};

class TextImportTest : public ImportSettingsTest, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TextImportTest, BuildsTheTableOrRefusesIt)
{
    const TableCase& c = GetParam();
    FormatSettings format = c.decimal == ',' ? FormatSettings::German() : FormatSettings::English();
    LocaleGuard locale(format);
    CTerminalConverter converter(nullptr, nullptr, ConverterTextTable, nullptr, 0x0000FF, 0xFF0000);
    TStringList lines;
    lines.SetText(c.text);
    const bool ok = converter.Convert(&lines);
    ASSERT_EQ(ok, c.ok) << converter.ProgressText;
    if (!c.ok) {
        EXPECT_EQ(converter.Status, ConverterNoTable);
        EXPECT_EQ(converter.ProgressText, T(2045));
        EXPECT_TRUE(converter.Results.empty());
        return;
    }
    EXPECT_EQ(converter.Status, ConverterFieldsRead);
    ASSERT_EQ(converter.Results.size(), 1u);
    const CMessfeld& f = *converter.Results[0];
    ASSERT_EQ(f.Layers.size(), 1u);
    EXPECT_EQ(f.Layers[0]->Values, c.columns);
    EXPECT_EQ(f.Values, c.columns) << "the working matrix is loaded from the layer";
    EXPECT_EQ(f.Columns, static_cast<int>(c.columns.size()));
    EXPECT_EQ(f.Rows, static_cast<int>(c.columns[0].size()));
}

// Both line ends stand for a file (CR LF) and the clipboard (LF).
const TableCase kCases[] = {
    {"SemicolonShortSecondLine", "1;2;3\r\n4;5", '.', true, {{1, 4}, {2, 5}, {3, NV}}},
    {"BlankBeforeTabWins", "1 2\t3\n4 5", '.', true, {{1, 4}, {NV, 5}}},
    {"TabBeforeBlankWins", "1\t2 3\n4\t5", '.', true, {{1, 4}, {NV, 5}}},
    {"BothMarksWithCommaDecimal", "7,5;8.25", ',', true, {{7.5}, {8.25}}},
    {"FirstTokenTestedBeforeTheReplacement", "7,5;8.25", '.', false, {}},
    {"LeadingBlanksOfTheFirstLine", "   1 2\r\n3 4", '.', true, {{1, 3}, {2, 4}}},
    {"ThousandsMarkDoesNotConvert", "1;1.000,5", ',', true, {{1}, {NV}}},
    {"Letters", "a b c", '.', false, {}},
    {"SingleNumberWithoutSeparator", "5", '.', false, {}},
    {"TwoBlanksGiveAnEmptyColumn", "1  2\n3 4", '.', true, {{1, 3}, {NV, 4}, {2, NV}}},
    {"LettersInLaterLines", "1;2\nx;3", '.', true, {{1, NV}, {2, 3}}},
};

INSTANTIATE_TEST_SUITE_P(Tables, TextImportTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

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
