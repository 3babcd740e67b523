/*
 * Checks the text block of a field, which WriteToText produces and ReadFromText turns back into a
 * CMessfeld. A block starts with a header of '|' pieces, goes on with dimensions and rulers (names
 * and quantities of the rows for type 3), then one line per column of values, the colour profile,
 * the layer header and the text items. Some tests write, read and write again; others feed in
 * hand-made blocks with old, odd or broken content. Many set up a LocaleGuard first, since reals,
 * dates and times are written with the current separators.
 */
#include "data/Messfeld.h"

#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "tests/data/DataTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Whole days plus a fraction of a day: 14:05:59 is second 50759 of 86400, which gives
// 0.5874884259.
constexpr double D = 41425.587488425925; // 31.05.2013 14:05:59

// The worked example: field Wall of material Screed at Cellar, 3 x 2 cells.
void MakeWall(CMessfeld& f)
{
    // Init comes first because it sets Version to 321 and fills the cells with markers, which
    // would overwrite the assignments below.
    f.Init(0, 3, 2, 1, nullptr, false);
    f.Version = 322;
    f.Name = "Wall";
    f.Material = "Screed";
    f.Location = "Cellar";
    f.Date = D;
    f.SetDimensions(1000, 500, 0, 0);
    // Each inner list is one column along the x ruler. The values go into the working matrix and
    // are not stored with SelectLayer, so the writer has to pick up an uncommitted matrix.
    f.Values = {{1.5, 2}, {MF_NO_VALUE, 3.25}, {MF_MARKED_NO_VALUE, 4}};
    f.Layers[0]->Time = D;
}

// Builds the block by hand around the parts that depend on the locale: the date, which appears in
// the header and again as the layer's time, and the first two columns. The third column, "s 4",
// has no decimals and is the same in both locales.
std::string Expected(const std::string& date, const std::string& c0, const std::string& c1)
{
    // Absent reals in the header are written as the marker's number, whereas absent cells become
    // the letters d and s.
    const std::string nv = "2147483649";
    return "Wall|Screed|0|0|Cellar|" + date + "|||" + nv + "|" + nv + "|" + nv + "|" + nv + "|" + nv + "|" + nv
           + "|3#6#0|1#6#\r\n"
             "1000 500 0 0\r\n"
             "0 500 1000 \r\n"
             "500 0 \r\n"
           + c0 + "\r\n" + c1
           + "\r\n"
             "s 4 \r\n"
             "16777215 \r\n"
             "0|unbestimmt/prim\xE4re Messgr\xF6\xDF" "e|[??]|keine kalibrierte Gr\xF6\xDF" "e ist gew\xE4hlt|0|-1|0|"
           + date + "|0\r\n0\r\n";
}

// Runs its tests once per set of separators, so the block is checked with a decimal point and with
// a decimal comma.
class FieldBlockLocale : public testing::TestWithParam<FormatSettings> {};

TEST_P(FieldBlockLocale, WorkedExampleByteForByteAndBack)
{
    LocaleGuard guard(GetParam());
    const bool comma = GetParam().DecimalSeparator == ',';
    CMessfeld f;
    MakeWall(f);
    // Starting at -1 catches a writer that adds to the count instead of setting it. The ten lines
    // are the header, the dimensions, two rulers, three columns, the colour profile, the layer
    // header and the text items.
    int lines = -1;
    const std::string text = f.WriteToText(lines);
    EXPECT_EQ(lines, 10);
    // Reals carry 15 significant digits: 41425.587488425925 becomes 41425.5874884259, with five
    // digits before the separator and ten after it.
    EXPECT_EQ(text, Expected(comma ? "41425,5874884259" : "41425.5874884259", comma ? "1,5 2 " : "1.5 2 ",
                             comma ? "d 3,25 " : "d 3.25 "));

    CMessfeld back;
    const TStringList list = LinesOf(text);
    // The second index is that of the last line and is inclusive, hence Count() - 1.
    EXPECT_TRUE(back.ReadFromText(list, 0, list.Count() - 1, 322));
    EXPECT_EQ(back.Name, "Wall");
    EXPECT_EQ(back.Values, f.Values);
    EXPECT_EQ(back.XRuler, f.XRuler);
    EXPECT_EQ(back.YRuler, f.YRuler);
    EXPECT_EQ(back.RoomTemperature, MF_NO_VALUE);
    EXPECT_TRUE(back.Consistent);
    EXPECT_EQ(back.CurrentLayerIndex, 0);
    // The text drops about 2.5e-11 of the date, so the number needs a tolerance. The shortened
    // number gives the same digits when written again, which is why the texts below can be
    // compared exactly.
    EXPECT_NEAR(back.Date, D, 1e-9);
    int again = 0;
    EXPECT_EQ(back.WriteToText(again), text);
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, FieldBlockLocale,
                         testing::Values(FormatSettings::English(), FormatSettings::German()));

TEST(FieldBlock, TaggedFieldsOnlyAbove321)
{
    CMessfeld f;
    MakeField(f, 2, 2);
    int lines = 0;
    std::string text = f.WriteToText(lines);
    // One line fewer than the worked example, as this field has two columns instead of three.
    EXPECT_EQ(lines, 9);
    const std::string header = LinesOf(text)[0];
    EXPECT_EQ(header.find('#'), std::string::npos);

    CMessfeld back;
    const TStringList list = LinesOf(text);
    // Leftovers from an earlier use: a header without tagged pieces has to reset flags and memo,
    // not leave them as they were.
    back.Flags = 9;
    back.Memo = "old";
    back.ReadFromText(list, 0, list.Count() - 1, 322);
    EXPECT_EQ(back.Flags, 0u);
    EXPECT_EQ(back.Memo, "");
    // The version handed to the reader becomes the field's own, even though the text was written
    // under a lower one. The next write therefore adds the tagged pieces.
    EXPECT_EQ(back.Version, 322);
    text = back.WriteToText(lines);
    EXPECT_NE(LinesOf(text)[0].find("|3#6#0|1#6#"), std::string::npos);
}

// Writes, reads and writes again: the second text equals the first.
void ExpectStableRoundTrip(CMessfeld& f, int version)
{
    // The version decides the form of the text, so the same one must be given to ReadFromText
    // below.
    f.Version = version;
    int lines = 0;
    const std::string first = f.WriteToText(lines);
    const TStringList list = LinesOf(first);
    EXPECT_EQ(list.Count(), lines);
    // The head alone: the block's lines before the first layer's values.
    int headLines = 0;
    const std::string head = f.HeadToText(headLines);
    EXPECT_EQ(headLines, 4) << "type " << f.Type;
    EXPECT_EQ(first.substr(0, head.size()), head) << "type " << f.Type;
    CMessfeld back;
    // A failed ASSERT leaves this helper alone; the calling test carries on with its next field.
    ASSERT_TRUE(back.ReadFromText(list, 0, list.Count() - 1, version));
    int lines2 = 0;
    EXPECT_EQ(back.WriteToText(lines2), first) << "type " << f.Type << " version " << version;
    // The loop below indexes both lists, so a different count has to stop here. Comparing with the
    // layers of f also relies on WriteToText having stored the working matrix, because a caller
    // may hand over a field with an uncommitted edit.
    ASSERT_EQ(back.Layers.size(), f.Layers.size());
    for (size_t i = 0; i < f.Layers.size(); ++i)
        EXPECT_EQ(back.Layers[i]->Values, f.Layers[i]->Values);
    EXPECT_EQ(back.Consistent, f.Consistent);
}

// A time list of two records (date, time, a value and a text each).
void MakeTimeList(CMessfeld& list, const std::string& secondText)
{
    // Init sets the row quantities to 0, so they are assigned afterwards. With the last argument
    // true, the fourth row lives in ColumnTexts and Values has three numbers per column.
    // SelectLayer then stores everything in the layer.
    list.Init(3, 2, 4, 1, nullptr, true);
    list.RowQuantities = {6, 7, 8, 25};
    list.Values = {{41425, 0.5, 3.5}, {41426, 0.25, MF_MARKED_NO_VALUE}};
    list.ColumnTexts.Put(0, "Probe A");
    list.ColumnTexts.Put(1, secondText);
    list.SelectLayer(0);
}

void AddConditions(CLayer& layer)
{
    // The three conditions have no text, one text and two. "a#b" contains the character that
    // separates the pieces of a condition, and the last pair value is empty to show that an empty
    // end is not dropped.
    layer.Conditions.push_back(std::make_unique<CMeasuringCondition>(1, 20.5));
    layer.Conditions.push_back(std::make_unique<CMeasuringCondition>(2, MF_NO_VALUE, "eins"));
    layer.Conditions.push_back(std::make_unique<CMeasuringCondition>(3, -4, "a#b", "zwei"));
    layer.TextItems = {"x", "y"};
    layer.PairKeys = {"k1", "k2"};
    layer.PairValues = {"v1", ""};
}

TEST(FieldBlock, EveryTypeAndVersionRoundTrips)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (int version : {300, 320, 321, 322}) {
            CMessfeld plain;
            MakeField(plain, 3, 4, 2);
            // The x offset of 50 matters for version 300, whose text holds the positions without
            // it.
            plain.SetDimensions(300, 200, 50, 20);
            plain.Values[1][2] = MF_MARKED_NO_VALUE;
            plain.Values[2][0] = -0.125;
            plain.Flags = 3;
            plain.Memo = "Notiz";
            plain.RoomTemperature = 21.5;
            plain.SelectLayer(1);
            // Stays uncommitted in the working matrix of layer 1 and must reach the text all the
            // same.
            plain.Values[0][0] = 1e-7;
            AddConditions(*plain.CurrentLayer);
            ExpectStableRoundTrip(plain, version);

            CMessfeld points;
            MakePoints(points);
            points.Width = 200;
            points.Height = 50;
            // Both markers stand among ordinary numbers: the type 1 reader asks the user about
            // cells it cannot read, and d and s must not count as such.
            points.Values = {{1, 2, MF_MARKED_NO_VALUE, 4}, {MF_NO_VALUE, 6, 7, 8}, {9, 10, 11, 12.5}};
            points.SelectLayer(0);
            ExpectStableRoundTrip(points, version);
            EXPECT_TRUE(points.Consistent);

            CMessfeld layered;
            layered.Init(4, 2, 3, 2, nullptr, false);
            // The positions are set by hand, since Init leaves them undefined. ZRuler has one
            // position per layer, here 0 and 7.
            layered.XRuler = {0, 10};
            layered.YRuler = {0, 5, 10};
            layered.ZRuler = {0, 7};
            layered.Values[1][2] = 3;
            layered.SelectLayer(0);
            ExpectStableRoundTrip(layered, version);

            CMessfeld list;
            MakeTimeList(list, "B");
            ExpectStableRoundTrip(list, version);
        }
    }
}

TEST(FieldBlock, ConditionsWithNoneOneAndTwoTexts)
{
    CMessfeld f;
    MakeField(f);
    f.Version = 322;
    // Contains the '#' of the tagged pieces and a literal [NL], the same mark the writer uses for
    // a line break in a memo. Both have to come back as typed.
    f.Memo = "50% # Rest[NL]zweite";
    AddConditions(*f.CurrentLayer);
    CMessfeld back;
    RoundTrip(f, back, 322);
    const CLayer& layer = *back.Layers[0];
    ASSERT_EQ(layer.Conditions.size(), 3u);
    EXPECT_EQ(layer.Conditions[0]->Id, 1);
    EXPECT_EQ(layer.Conditions[0]->Value, 20.5);
    EXPECT_EQ(layer.Conditions[0]->Text, "");
    EXPECT_EQ(layer.Conditions[0]->Text2, "");
    EXPECT_EQ(layer.Conditions[1]->Value, MF_NO_VALUE);
    EXPECT_EQ(layer.Conditions[1]->Text, "eins");
    // A missing text reads as an empty one, so a condition with one text looks the same as one
    // whose second text is empty.
    EXPECT_EQ(layer.Conditions[1]->Text2, "");
    EXPECT_EQ(layer.Conditions[2]->Text, "a#b");
    EXPECT_EQ(layer.Conditions[2]->Text2, "zwei");
    EXPECT_EQ(layer.TextItems, (CAnsiStringVector{"x", "y"}));
    EXPECT_EQ(layer.PairValues, (CAnsiStringVector{"v1", ""}));
    EXPECT_EQ(back.Memo, "50% # Rest[NL]zweite");
}

TEST(FieldBlock, TextsCannotBreakTheBlock)
{
    CMessfeld f;
    MakeField(f);
    f.Version = 322;
    // A '|' or a line break inside a text would add a piece or a line and shift what follows. The
    // writer replaces them: '|' becomes the byte A6, a broken bar, and a line break becomes a
    // blank in the company and [NL] in the memo.
    f.Location = "Haus|Keller";
    f.Company = "A\r\nB";
    f.Memo = "Zeile 1\r\nZeile 2";
    f.CurrentLayer->QuantityName = "x|y";
    f.CurrentLayer->TextItems = {"p|q"};
    f.CurrentLayer->PairKeys = {"k\n"};
    f.CurrentLayer->PairValues = {"v|w"};
    CMessfeld back;
    RoundTrip(f, back, 322);
    EXPECT_EQ(back.Location, "Haus\xA6Keller");
    EXPECT_EQ(back.Company, "A B");
    // The replacement is one-way; reading does not turn [NL] back into a line break.
    EXPECT_EQ(back.Memo, "Zeile 1[NL]Zeile 2");
    EXPECT_EQ(back.Layers[0]->QuantityName, "x\xA6y");
    EXPECT_EQ(back.Layers[0]->TextItems, CAnsiStringVector{"p\xA6q"});
    EXPECT_EQ(back.Layers[0]->PairValues, CAnsiStringVector{"v\xA6w"});
    // Equal cells show that the lines behind the altered texts are still where the reader looks
    // for them.
    EXPECT_EQ(back.Values, f.Values);
}

TEST(FieldBlock, NotMeasuredHeaderRealsAndBothSeparators)
{
    LocaleGuard guard(FormatSettings::English());
    // The header has fourteen pieces, the last six of them reals. Those at -2147483000 and below
    // mean "not measured". 12,5 and 12.5 stand side by side, and both must read as 12.5 although
    // the locale uses the point.
    const TStringList lines = LinesOf("F|M|0|3|L|41425,5|||-2147483649|-2147483000|12,5|12.5|0|1\r\n"
                                      "2 1 0 0\r\n0 2 \r\n1 0 \r\n"
                                      "12,5 12.5 \r\nx d \r\n16777215 \r\n"
                                      "0|n|u|d|0|-1|0|41425,25|0\r\n0\r\n");
    CMessfeld f;
    // Records what the user is asked. A field of type 0 has to take the unreadable cell x as no
    // value without a question.
    ScriptedServices services;
    ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 321));
    EXPECT_EQ(f.RoomTemperature, MF_NO_VALUE);
    EXPECT_EQ(f.AirHumidity, MF_NO_VALUE);
    EXPECT_EQ(f.SurfaceTemperature, 12.5);
    EXPECT_EQ(f.DryDensity, 12.5);
    EXPECT_EQ(f.Date, 41425.5);
    EXPECT_EQ(f.Values[0], (CDoubleVector{12.5, 12.5}));
    // A cell that is not a number has no value; it is never read as 0.
    EXPECT_EQ(f.Values[1][0], MF_NO_VALUE);
    // The layer time moves between locales like every other real.
    EXPECT_EQ(f.Layers[0]->Time, 41425.25);
    EXPECT_TRUE(services.questions.empty());
}

TEST(FieldBlock, RulerOfOneValueAddsAColumn)
{
    // The x ruler holds one position, 5, and the reader makes two columns of it. The values in the
    // text go to the first; the second gets an undefined position and cells without value, which
    // leaves the field inconsistent.
    const TStringList lines = LinesOf("F|M|0|0|L|0|||0|0\r\n"
                                      "0 10 0 0\r\n5 \r\n10 0 \r\n1 2 \r\n16777215 \r\n0|a|b|c|0|-1|0|0|0\r\n0\r\n");
    CMessfeld f;
    ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 321));
    EXPECT_EQ(f.Columns, 2);
    EXPECT_EQ(f.XRuler, (std::vector<int>{5, MF_UNDEF_INT}));
    ASSERT_EQ(f.Values.size(), 2u);
    EXPECT_EQ(f.Values[0], (CDoubleVector{1, 2}));
    EXPECT_EQ(f.Values[1], (CDoubleVector{MF_NO_VALUE, MF_NO_VALUE}));
    EXPECT_FALSE(f.Consistent);
}

TEST(FieldBlock, Version300AddsPositiveOffsets)
{
    for (int offset : {50, 0}) {
        // The third number in the dimension line is the x offset. With 50, the 0 and 100 of the
        // text become 50 and 150 in memory, and the writer takes the 50 off again; with 0 nothing
        // moves.
        const TStringList lines = LinesOf("F|M|0|0|L|0|||0|0\r\n100 10 " + std::to_string(offset)
                                          + " 0\r\n0 100 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a|b|c|0|-1|0|0|0\r\n0\r\n");
        CMessfeld f;
        f.ReadFromText(lines, 0, lines.Count() - 1, 300);
        EXPECT_EQ(f.XRuler, (std::vector<int>{offset, offset + 100}));
        EXPECT_TRUE(f.Consistent);
        int n = 0;
        EXPECT_NE(f.WriteToText(n).find("\r\n0 100 \r\n"), std::string::npos);
    }
}

TEST(FieldBlock, Version300MoistureIndexMaterialGivesQuantity1)
{
    // The block ends after the colour profile, so no layer header gives a quantity. At version 300
    // the material supplies it, together with its name.
    const TStringList lines = LinesOf("F|Feuchteindex|0|0|L|0|||0|0\r\n100 10 0 0\r\n0 100 \r\n10 0 \r\n"
                                      "1 2 \r\n3 4 \r\n16777215 \r\n");
    CMessfeld f;
    f.ReadFromText(lines, 0, lines.Count() - 1, 300);
    ASSERT_EQ(f.Layers.size(), 1u);
    EXPECT_EQ(f.Layers[0]->Quantity, 1);
    EXPECT_FALSE(f.Layers[0]->QuantityName.empty());
}

TEST(FieldBlock, TimeListUnderGermanLocale)
{
    LocaleGuard guard(FormatSettings::German());
    // Type 3 has three lines on its rows where the others have dimensions and rulers: names, a
    // second line of four pieces, and quantities. Each line after that is one column: date, time,
    // number and text.
    const TStringList lines = LinesOf("F|M|3|0|L|0|||0|0\r\n"
                                      "Datum|Zeit|Wert|Text\r\n|||\r\n6|7|8|25\r\n"
                                      "31.05.2013 14:05:59 3,5 Probe A\r\n"
                                      "- - 4 B\r\n"
                                      "01/06/2013 08.30.00 d\r\n"
                                      "16777215 \r\n9|a|b|c|0|-1|0|0|0\r\n0\r\n");
    CMessfeld f;
    ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 322));
    ASSERT_EQ(f.Values.size(), 3u);
    EXPECT_EQ(f.Values[0][0], EncodeDate(2013, 5, 31));
    EXPECT_NEAR(f.Values[0][1], EncodeTime(14, 5, 59, 0), 1e-9);
    EXPECT_EQ(f.Values[0][2], 3.5);
    // The two dashes in the second line repeat the date and the time of the line before.
    EXPECT_EQ(f.Values[1][0], f.Values[0][0]);
    EXPECT_EQ(f.Values[1][1], f.Values[0][1]);
    EXPECT_EQ(f.Values[1][2], 4);
    // A date and time written under other separators still read.
    EXPECT_EQ(f.Values[2][0], EncodeDate(2013, 6, 1));
    EXPECT_NEAR(f.Values[2][1], EncodeTime(8, 30, 0, 0), 1e-9);
    EXPECT_EQ(f.Values[2][2], MF_NO_VALUE);
    EXPECT_EQ(f.ColumnTexts[0], "Probe A");
    EXPECT_EQ(f.ColumnTexts[1], "B");
    // The third line stops after its number, so the text is empty and not taken from a neighbour.
    EXPECT_EQ(f.ColumnTexts[2], "");
}

// The values lines of a time-related field are counted by their marks; the
// colour-profile line behind them holds its name, which may carry the same
// marks ('d' of "Standard", ':' of a time), and a column text may hold the
// '|' that separates the lines behind them. Every such field reads back as
// it was written, in both locales.
TEST(FieldBlock, TimeListsReadBackWhateverTheProfileIsNamed)
{
    // Several names look like the start of a values line: "- - " like a repeated date and time, "s
    // 10:00:00 x" like a marked date followed by a time. Counting the profile line as values would
    // shift every line behind it.
    const char* const names[] = {"", "gruen", "Standard", "Boden", "Boden: 10:20", "d d x", "- - ", "s 10:00:00 x"};
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (const char* name : names) {
            SCOPED_TRACE(std::string("profile '") + name + "', separator " + settings.DecimalSeparator);
            CMessfeld list;
            MakeTimeList(list, "B|C");
            list.ColorProfile.Name = name;
            list.SelectLayer(0);
            list.Version = 322;
            int lines = 0;
            const std::string text = list.WriteToText(lines);
            const TStringList written = LinesOf(text);
            CMessfeld back;
            ASSERT_TRUE(back.ReadFromText(written, 0, written.Count() - 1, 322));
            // A profile line mistaken for values would show up here as a third column.
            EXPECT_EQ(back.Columns, 2);
            ASSERT_EQ(back.Layers.size(), 1u);
            EXPECT_EQ(back.Layers[0]->Values, list.Layers[0]->Values);
            EXPECT_EQ(back.Layers[0]->ColorProfile.Name, name);
            ASSERT_EQ(back.ColumnTexts.Count(), 2);
            EXPECT_EQ(back.ColumnTexts[0], "Probe A");
            // The '|' comes back as the byte A6. The literal is split because C is a hex digit and
            // would join the escape.
            EXPECT_EQ(back.ColumnTexts[1], "B\xA6" "C");
            int again = 0;
            EXPECT_EQ(back.WriteToText(again), text);
        }
    }
}

TEST(FieldBlock, DateCellsBeyondTheCalendarAreWrittenAsNoValue)
{
    LocaleGuard guard(FormatSettings::German());
    // A damaged file's date cell of eleven digits is no date but a number.
    // Such values, beyond the calendar, are written as the no-value mark: a
    // plain number there would end the values lines early and cost the field.
    const TStringList lines = LinesOf("F|M|3|0|L|0|||0|0\r\n"
                                      "Datum|Zeit|Wert|Text\r\n|||\r\n6|7|8|25\r\n"
                                      "99999999999 99999999999:00 3,5 A\r\n"
                                      "16777215 \r\n9|a|b|c|0|-1|0|0|0\r\n0\r\n");
    CMessfeld f;
    ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 322));
    ASSERT_EQ(f.Values.size(), 1u);
    EXPECT_EQ(f.Values[0][0], 99999999999.0);
    // The date cell consists of digits and is kept as a plain number; the time cell contains a
    // colon, so it is neither a time nor a number and becomes no value.
    EXPECT_EQ(f.Values[0][1], MF_NO_VALUE);

    CMessfeld list;
    list.Init(3, 3, 4, 1, nullptr, true);
    list.RowQuantities = {6, 7, 8, 25};
    // In the first column the date alone lies beyond the calendar, so the time 0.5 must survive.
    // The second fails in both rows, and the ordinary third one has to be found behind them.
    list.Values = {{99999999999.0, 0.5, 3.5}, {1e20, -1e20, 4}, {41425, 0.5, 5}};
    list.SelectLayer(0);
    CMessfeld back;
    RoundTrip(list, back, 322);
    ASSERT_EQ(back.Values.size(), 3u);
    EXPECT_EQ(back.Values[0], (CDoubleVector{MF_NO_VALUE, 0.5, 3.5}));
    EXPECT_EQ(back.Values[1], (CDoubleVector{MF_NO_VALUE, MF_NO_VALUE, 4}));
    EXPECT_EQ(back.Values[2][0], 41425);
    EXPECT_EQ(back.Values[2][1], 0.5);
}

TEST(FieldBlock, PointCellThatIsNotANumberAsksTheUser)
{
    const std::string block = "F|M|1|0|L|0|||0|0\r\n10 20 30 \r\n0 \r\n0 0 0\r\n1 2 s x \r\n16777215 \r\n"
                              "0|a|b|c|0|-1|0|0|0\r\n0\r\n";
    const TStringList lines = LinesOf(block);
    {
        // With no answer scripted, the question counts as accepted and x becomes no value. The
        // inner scope ends this object before the refusing one is made.
        ScriptedServices services;
        CMessfeld f;
        ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 321));
        ASSERT_EQ(services.questions.size(), 1u); // about "x", not about "s"
        EXPECT_NE(services.questions[0].find('3'), std::string::npos);
        EXPECT_EQ(f.Values[0], (CDoubleVector{1, 2, MF_MARKED_NO_VALUE, MF_NO_VALUE}));
    }
    ScriptedServices refuse;
    // Refusing the question ends the read with an exception.
    refuse.answers = {false};
    CMessfeld f;
    EXPECT_THROW(f.ReadFromText(lines, 0, lines.Count() - 1, 321), Exception);
}

// A file can hold any text: cells naming an infinity or NaN, or a number
// beyond the largest real, are no numbers to the reader, and no such value
// enters a layer.
TEST(FieldBlock, PointCellsBeyondTheRealsHoldNoValue)
{
    // The C function strtod accepts nan, inf and infinity in any case and returns an infinity for
    // 1e999, so a reader that passed its results on unchecked would fail here.
    for (const char* cells : {"nan inf -INF 1e999", "NaN -nan +inf -1E400", "1 2 infinity 3"}) {
        SCOPED_TRACE(cells);
        const std::string block = std::string("F|M|1|0|L|0|||0|0\r\n10 20 30 \r\n0 \r\n0 0 0\r\n") + cells
                                  + " \r\n16777215 \r\n0|a|b|c|0|-1|0|0|0\r\n0\r\n";
        const TStringList lines = LinesOf(block);
        ScriptedServices services;
        CMessfeld f;
        ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 321));
        // The markers are finite numbers themselves, so cells that became no value pass. The
        // layers and the working matrix are both searched.
        for (const CLayer* layer : f.Layers)
            for (const CDoubleVector& column : layer->Values)
                for (const double v : column)
                    EXPECT_TRUE(std::isfinite(v)) << v;
        for (const CDoubleVector& column : f.Values)
            for (const double v : column)
                EXPECT_TRUE(std::isfinite(v)) << v;
    }
}

TEST(FieldBlock, LayerHeaderOfOnePiece)
{
    // The layer header is the single piece 7 and no line of text items follows. The name of the
    // quantity gets filled in, the sensor head falls back to the field's own 4, and the time stays
    // unmeasured.
    const TStringList lines = LinesOf("F|M|0|4|L|0|||0|0\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n"
                                      "16777215 \r\n7\r\n");
    CMessfeld f;
    ASSERT_TRUE(f.ReadFromText(lines, 0, lines.Count() - 1, 321));
    const CLayer& layer = *f.Layers[0];
    EXPECT_EQ(layer.Quantity, 7);
    EXPECT_FALSE(layer.QuantityName.empty());
    EXPECT_EQ(layer.SensorHeadId, 4);
    EXPECT_EQ(layer.Time, MF_NO_VALUE);
    EXPECT_TRUE(layer.Conditions.empty());
}

TEST(FieldBlock, UnreadableBlocksRaise)
{
    // Completes a header to a whole block, so the cases that join it to an altered header differ
    // from a readable block in that header alone.
    const std::string tail = "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a|b|c|0|-1|0|0|0\r\n0\r\n";
    const std::string goodHead = "F|M|0|0|L|0|||0|0";
    struct Case {
        const char* what;
        std::string text;
    };
    // At version 321 headers of 10 and of 14 pieces are read elsewhere in these tests; 9 and 12
    // fit neither form. In "row quantities", two numbers face three named rows. The two cases on
    // text items announce 3 items, which call for three pieces in that line and three pair lines
    // after it: the first block ends after one pair line, the second has all the pairs but two
    // items.
    const Case cases[] = {
        {"9 header pieces", "F|M|0|0|L|0|||0" + tail},
        {"12 header pieces", "F|M|0|0|L|0|||0|0|0|0" + tail},
        {"type", "F|M|x|0|L|0|||0|0" + tail},
        {"sensor head", "F|M|0|y|L|0|||0|0" + tail},
        {"date", "F|M|0|0|L|z|||0|0" + tail},
        {"header real", "F|M|0|0|L|0|||0|w" + tail},
        {"dimension", goodHead + "\r\n10 1.5 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a\r\n0\r\n"},
        {"empty ruler piece", goodHead + "\r\n10 10 0 0\r\n0  10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a\r\n0\r\n"},
        {"missing type line", goodHead + "\r\n10 10 0 0\r\n"},
        {"row quantities", "F|M|3|0|L|0|||0|0\r\nA|B|C\r\n||\r\n1|2\r\n- - 1\r\n16777215 \r\n9\r\n0\r\n"},
        {"layer sensor head", goodHead + "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a|b|c|q\r\n0\r\n"},
        {"condition value", goodHead + "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n"
                                        "0|a|b|c|0|-1|0|0|0|3#6#1|2#6#abc\r\n0\r\n"},
        {"text items beyond the block", goodHead + "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n"
                                                    "0|a|b|c|0|-1|0|0|0\r\n3|a|b|c\r\nk|v\r\n"},
        {"text items beyond their line", goodHead + "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n"
                                                     "0|a|b|c|0|-1|0|0|0\r\n3|a|b\r\nk|v\r\nk|v\r\nk|v\r\n"},
        {"colour profile", goodHead + "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\nrot\r\n0\r\n0\r\n"},
    };
    for (const auto& c : cases) {
        const TStringList lines = LinesOf(c.text);
        CMessfeld f;
        EXPECT_THROW(f.ReadFromText(lines, 0, lines.Count() - 1, 321), Exception) << c.what;
    }
}

// Sensor head ids are unsigned 32-bit serial numbers: those from 2^31 on are
// written unsigned and read back, and files that hold them signed (as
// written before) read as the same serial number.
TEST(FieldBlock, SensorHeadIdsAreUnsigned32Bit)
{
    // The serials lie on both sides of 2^31, where a signed reading turns negative, and reach up
    // to 2^32 - 1, the largest.
    for (uint32_t serial : {0u, 2147483647u, 2147483648u, 3000000000u, 4294967295u}) {
        CMessfeld f;
        MakeWall(f);
        f.SensorHeadId = serial;
        f.Layers[0]->SensorHeadId = serial;
        int lines = -1;
        const std::string text = f.WriteToText(lines);
        // The type before and the location after the number tie the match to the field's header,
        // as the layer header contains the same serial.
        EXPECT_NE(text.find("|0|" + std::to_string(serial) + "|Cellar|"), std::string::npos) << text;
        const TStringList list = LinesOf(text);
        CMessfeld back;
        ASSERT_NO_THROW(back.ReadFromText(list, 0, list.Count() - 1, 322)) << serial;
        EXPECT_EQ(back.SensorHeadId, serial);
        ASSERT_EQ(back.Layers.size(), 1u);
        EXPECT_EQ(back.Layers[0]->SensorHeadId, serial);
    }
    const std::string tail = "\r\n10 10 0 0\r\n0 10 \r\n10 0 \r\n1 2 \r\n3 4 \r\n16777215 \r\n0|a|b|c|";
    const struct {
        const char* field;
        const char* layer;
        uint32_t fieldId, layerId;
    } signedIds[] = {{"-1294967296", "-1", 3000000000u, 4294967295u}, {"-2147483648", "4294967295", 2147483648u, 4294967295u}};
    // A negative id is the serial less 2^32: -1294967296 + 4294967296 = 3000000000, and -1 gives
    // 4294967295. The second entry mixes a signed field id with an unsigned layer id, so neither
    // may decide how the other is read.
    for (const auto& c : signedIds) {
        const TStringList list = LinesOf(std::string("F|M|0|") + c.field + "|L|0|||0|0" + tail + c.layer + "|-1|0|0|0\r\n0\r\n");
        CMessfeld back;
        ASSERT_NO_THROW(back.ReadFromText(list, 0, list.Count() - 1, 321)) << c.field;
        EXPECT_EQ(back.SensorHeadId, c.fieldId);
        EXPECT_EQ(back.Layers[0]->SensorHeadId, c.layerId);
    }
    // One step past each end: 2^32 is too large for an unsigned number and -2^31 - 1 too small for
    // a signed one. The read must fail, as wrapping round would yield the serial of another sensor
    // head.
    for (const char* beyond : {"4294967296", "-2147483649"}) {
        const TStringList list = LinesOf(std::string("F|M|0|") + beyond + "|L|0|||0|0" + tail + "0|-1|0|0|0\r\n0\r\n");
        CMessfeld back;
        EXPECT_THROW(back.ReadFromText(list, 0, list.Count() - 1, 321), Exception) << beyond;
    }
}

TEST(FieldBlock, TextItemsUpToTheLastEmptyOneReadBack)
{
    CMessfeld f;
    MakeField(f);
    // The last item is empty, so its line ends in a separator. A reader that drops empty pieces at
    // the end would find fewer items than the count announces and refuse the block.
    f.CurrentLayer->TextItems = {"a", ""};
    f.CurrentLayer->PairKeys = {"k1", "k2"};
    f.CurrentLayer->PairValues = {"v1", ""};
    CMessfeld back;
    RoundTrip(f, back, 321);
    EXPECT_EQ(back.Layers[0]->TextItems, (CAnsiStringVector{"a", ""}));
    EXPECT_EQ(back.Layers[0]->PairKeys, (CAnsiStringVector{"k1", "k2"}));
}

// Reals whose text would not read back (NaN, the infinities) are never
// written: a header piece that does not read would cost the whole field. The
// header gets "not measured" (the date the date of a new field), a cell the
// no-value mark.
TEST(FieldBlock, RealsThatWouldNotReadBackAreWrittenAsNone)
{
    // HUGE_VAL is positive infinity for IEEE doubles, so the list holds NaN and both infinities.
    const double unreadable[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (double v : unreadable) {
            SCOPED_TRACE(v);
            ScriptedServices services;
            CMessfeld plain;
            MakeField(plain);
            plain.Version = 322;
            plain.Date = v;
            plain.RoomTemperature = plain.AirHumidity = plain.SurfaceTemperature = v;
            plain.DryDensity = plain.EquilibriumWaterContent = plain.SaturationWaterContent = v;
            plain.Values[1][0] = v;
            plain.CurrentLayer->Time = v;
            plain.CurrentLayer->Conditions.push_back(std::make_unique<CMeasuringCondition>(4, v));
            CMessfeld back;
            ASSERT_NO_THROW(RoundTrip(plain, back, 322));
            EXPECT_EQ(back.Date, 0);
            for (double r : {back.RoomTemperature, back.AirHumidity, back.SurfaceTemperature, back.DryDensity,
                             back.EquilibriumWaterContent, back.SaturationWaterContent})
                EXPECT_EQ(r, MF_NO_VALUE);
            EXPECT_EQ(back.Values[1][0], MF_NO_VALUE);
            // Compared column by column, because plain still holds v in the other column and NaN
            // is unequal even to itself.
            EXPECT_EQ(back.Values[0], plain.Values[0]);
            EXPECT_EQ(back.Layers[0]->Time, MF_NO_VALUE);
            ASSERT_EQ(back.Layers[0]->Conditions.size(), 1u);
            EXPECT_EQ(back.Layers[0]->Conditions[0]->Value, MF_NO_VALUE);

            // A point cell that does not read would ask the user.
            CMessfeld points;
            MakePoints(points);
            points.Values[2][1] = v;
            CMessfeld pointsBack;
            ASSERT_NO_THROW(RoundTrip(points, pointsBack, 321));
            EXPECT_EQ(pointsBack.Values[2][1], MF_NO_VALUE);
            // The questions are recorded across both blocks above, so an empty list means the
            // point cell was written as a mark and not as a word the reader has to ask about.
            EXPECT_TRUE(services.questions.empty());

            // The date and time rows of a list neither.
            CMessfeld list;
            list.Init(3, 2, 3, 1, nullptr, false);
            list.RowQuantities = {6, 7, 8};
            list.Values = {{v, v, v}, {41425, 0.5, 1}};
            list.SelectLayer(0);
            CMessfeld listBack;
            ASSERT_NO_THROW(RoundTrip(list, listBack, 321));
            ASSERT_EQ(listBack.Values.size(), 2u);
            // A line made up of three marks must still be recognised as values; the second column
            // shows that reading went on correctly behind it.
            EXPECT_EQ(listBack.Values[0], (CDoubleVector{MF_NO_VALUE, MF_NO_VALUE, MF_NO_VALUE}));
            EXPECT_EQ(listBack.Values[1], list.Values[1]);
        }
    }
}

// Every finite real, from the smallest subnormal to the largest, in a cell and
// a header piece reads back: within its 15 digits, and exactly at the end of
// the range, where 15 digits would round beyond it.
TEST(FieldBlock, EveryFiniteRealReadsBack)
{
    std::vector<double> values;
    for (double v : EndMagnitudes())
        values.insert(values.end(), {v, -v});
    // The neighbour just below the largest real also lies in the zone where 15 digits are not
    // enough.
    values.push_back(std::nextafter(kLargest, 0.0));
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        for (double v : values) {
            SCOPED_TRACE(testing::Message() << v);
            CMessfeld f;
            MakeField(f);
            // (A header real of -2147483000 and less stands for "not measured".)
            f.RoomTemperature = std::fabs(v);
            f.Values[0][0] = v;
            f.Values[1][0] = -v;
            CMessfeld back;
            ASSERT_NO_THROW(RoundTrip(f, back, 322));
            // The header got the magnitude and the second column the negated value; both are
            // turned back here, so that all three can be compared with v.
            for (double got : {std::copysign(back.RoomTemperature, v), back.Values[0][0], -back.Values[1][0]}) {
                // The tolerance scales with v and allows for the rounding to 15 digits. For the
                // smallest subnormals the product underflows to 0, which demands equality.
                EXPECT_NEAR(got, v, std::fabs(v) * 1e-14);
                // Above this number 15 digits round up to 1.79769313486232e308, more than the
                // largest double, 1.7976931348623157e308, and the text would read as infinity.
                // Such values therefore need more digits and come back exactly.
                if (std::fabs(v) > 1.797693134862315e308) {
                    EXPECT_EQ(got, v);
                }
            }
        }
    }
}

// The values lines of a list are found by what they hold; a column whose date
// and time are both marks ("s", "-1", "d") or a date with a marked time, and
// a time written with a separator other than ':', are values lines too.
TEST(FieldBlock, ListColumnsWithMarkedDateAndTimeAreFound)
{
    // Pairs what is written with what has to come back, since the last case changes on the way.
    struct Case {
        double date, time;
        double dateBack, timeBack;
    };
    const Case cases[] = {
        {MF_MARKED_NO_VALUE, MF_MARKED_NO_VALUE, MF_MARKED_NO_VALUE, MF_MARKED_NO_VALUE},
        {-1, -1, -1, -1},
        {MF_MARKED_NO_VALUE, -1, MF_MARKED_NO_VALUE, -1},
        {MF_NO_VALUE, MF_MARKED_NO_VALUE, MF_NO_VALUE, MF_MARKED_NO_VALUE},
        {41425, MF_MARKED_NO_VALUE, 41425, MF_MARKED_NO_VALUE},
        {41425, -1, 41425, -1},
        // Beyond the calendar there is no date to write.
        {1e9, -2.5e9, MF_NO_VALUE, MF_NO_VALUE},
    };
    // With '.' between hours and minutes, half a day is written without the colon by which a time
    // could be recognised.
    FormatSettings dotTime = FormatSettings::German();
    dotTime.TimeSeparator = '.';
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German(), dotTime}) {
        LocaleGuard guard(settings);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.date) + " " + std::to_string(c.time));
            CMessfeld list;
            list.Init(3, 3, 4, 1, nullptr, true);
            list.RowQuantities = {6, 7, 8, 25};
            // The column under test stands between two ordinary ones. If its line were not counted
            // as values, the column count would fall short and the third column would be lost.
            list.Values = {{41425, 0.5, 1}, {c.date, c.time, 2}, {41426, 0.25, 3}};
            list.ColumnTexts.Put(1, "mitte");
            list.SelectLayer(0);
            CMessfeld back;
            ASSERT_NO_THROW(RoundTrip(list, back, 322));
            EXPECT_EQ(back.Columns, 3);
            ASSERT_EQ(back.Values.size(), 3u);
            EXPECT_EQ(back.Values[1], (CDoubleVector{c.dateBack, c.timeBack, 2}));
            EXPECT_EQ(back.Values[2][2], 3);
            EXPECT_EQ(back.ColumnTexts[1], "mitte");
        }
    }
}

} // namespace

namespace {

// A field kept in reserve (an import's results once written) lets go of its
// working matrix: it still writes what it held, a commit meanwhile leaves its
// layer alone, and taking the matrix up again gives the same values back.
TEST(FieldBlock, AFieldThatLetsGoOfItsWorkingMatrixLosesNothing)
{
    LocaleGuard guard(FormatSettings::English());
    CMessfeld reference;
    MakeWall(reference);
    // The same edit as on the kept field below, so that the two must write the same text.
    reference.Values[0][0] = 7.5;
    int lines = 0;
    const std::string expected = reference.WriteToText(lines);

    CMessfeld kept;
    MakeWall(kept);
    kept.Values[0][0] = 7.5; // an edit not committed yet
    // The 7.5 exists in the working matrix alone, so it has to be in the layer before the matrix
    // is let go.
    kept.ReleaseWorkingMatrix();
    EXPECT_TRUE(kept.Values.empty());
    // Storing a matrix that was merely cleared empties the layer. After a release the same call
    // has to leave the layer as it is, or the next write would lose the cells.
    kept.SelectLayer(kept.CurrentLayerIndex);
    EXPECT_EQ(kept.WriteToText(lines), expected);
    // Fills Values from the layer again, edit included; the write after it shows that the field
    // works as before.
    kept.TakeUpWorkingMatrix();
    EXPECT_EQ(kept.Values, reference.Values);
    EXPECT_EQ(kept.WriteToText(lines), expected);
}

// A big field's cells are written by several threads, each a share of a
// run of columns: in both locales the text holds every cell in its place,
// whether it is written whole or streamed in pieces, and reads back.
TEST(FieldBlock, BigFieldsWriteEveryCellInItsPlace)
{
    for (const auto& settings : {FormatSettings::English(), FormatSettings::German()}) {
        LocaleGuard guard(settings);
        SCOPED_TRACE(settings.DecimalSeparator);
        // This makes 630007 cells, and a share that ends inside a column must join the next one
        // without a missing or doubled cell or line break.
        constexpr int columns = 7, rows = 90001; // shares that do not divide a column evenly
        CMessfeld f;
        f.Init(0, columns, rows, 1, nullptr, false);
        f.Version = 322;
        f.Name = "Big";
        f.Values.assign(columns, CDoubleVector(rows));
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                f.Values[c][r] = r % 997 == 3 ? MF_NO_VALUE : r % 991 == 5 ? MF_MARKED_NO_VALUE
                                                                            : (c * rows + r) * 0.25 - 1e5 + (r % 7 == 0 ? 1e-7 : 0);
        std::string expected;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const double v = f.Values[c][r];
                // FloatToStr follows the current separators, so the guard must already be in place
                // when the expected text is built.
                expected += v == MF_NO_VALUE ? "d" : v == MF_MARKED_NO_VALUE ? "s" : FloatToStr(v);
                expected += ' ';
            }
            expected += "\r\n";
        }
        int lines = 0;
        const std::string text = f.WriteToText(lines);
        // The first 40 characters locate the values lines. The line break in front ties the match
        // to the start of a line and is skipped by the + 2 below.
        const std::size_t at = text.find("\r\n" + expected.substr(0, 40));
        ASSERT_NE(at, std::string::npos);
        // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of several
        // megabytes.
        EXPECT_TRUE(text.compare(at + 2, expected.size(), expected) == 0) << "the values lines differ";
        std::string streamed;
        // The callback empties each piece once it has taken it, so a buffer used again by the
        // writer cannot deliver the same text twice.
        f.StreamText([&](std::string& piece) {
            streamed += piece;
            piece.clear();
        });
        EXPECT_TRUE(streamed == text);
        const TStringList written = LinesOf(text);
        CMessfeld back;
        ASSERT_TRUE(back.ReadFromText(written, 0, written.Count() - 1, 322));
        // Exact equality can be asked for because these numbers need at most twelve digits, fewer
        // than the 15 that are written.
        EXPECT_TRUE(back.Layers[0]->Values == f.Layers[0]->Values);
    }
}

} // namespace
