// Writing the grid back into the field: rulers in every unit, values typed
// through mirror flags, point extents, time vectors and layout texts, and
// the round trip of every type under both decimal separators.
#include "tests/views/TableInput.h"

#include "platform/SystemReason.h"

#include <QLineEdit>

#include <cmath>
#include <limits>

namespace {

TEST_F(TableTest, HeaderCellsBecomeWholeMillimetresInEachUnit)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    Make2D(f, 2, 1, [](int, int) { return 1.0; });
    const struct {
        int unit;
        const char* text;
        int mm;
    } cases[] = {{100, "2.5", 25}, {254, "1", 25}, {10000, "0.125", 125}, {254, "0.98", 25}, {10000, "1.005", 1005}};
    for (const auto& c : cases) {
        Optionen->LengthUnit = c.unit;
        CMessfeldTable& table = Open(f);
        grid->SetCell(2, 0, c.text);
        ASSERT_TRUE(table.StoreRulersToField());
        EXPECT_EQ(f.XRuler[0], c.mm) << c.unit << " " << c.text;
    }
}

TEST_F(TableTest, WidthAndOffsetNeedBothEnds)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    Make2D(f, 3, 1, [](int, int) { return 1.0; });
    f.Width = 7;
    f.XOffset = 3;
    Optionen->LengthUnit = 100;
    CMessfeldTable& table = Open(f);
    grid->SetCell(2, 0, "?/?");
    grid->SetCell(3, 0, "10");
    grid->SetCell(4, 0, "20");
    ASSERT_TRUE(table.StoreRulersToField());
    EXPECT_EQ(f.XRuler, (std::vector<int>{MF_UNDEF_INT, 100, 200}));
    EXPECT_EQ(f.Width, 7);
    EXPECT_EQ(f.XOffset, 3);

    Optionen->LengthUnit = 10;
    CMessfeld g;
    Make2D(g, 2, 1, [](int, int) { return 1.0; });
    CMessfeldTable& mm = Open(g);
    grid->SetCell(2, 0, "30");
    grid->SetCell(3, 0, "10");
    ASSERT_TRUE(mm.StoreRulersToField());
    EXPECT_EQ(g.Width, 20);
    EXPECT_EQ(g.XOffset, 10);
}

TEST_F(TableTest, AHeaderCellThatIsNoNumberChangesNothing)
{
    LocaleGuard locale(FormatSettings::English());
    Optionen->LengthUnit = 10;
    CMessfeld f;
    Make2D(f, 3, 2, [](int, int) { return 1.0; });
    f.Width = 200;
    CMessfeldTable& table = Open(f);
    grid->SetCell(2, 0, "5");
    grid->SetCell(3, 0, "abc");
    grid->SetCell(0, 3, "7");
    EXPECT_FALSE(table.StoreRulersToField());
    EXPECT_NE(table.StoreError.find("abc"), std::string::npos);
    // The table's own message, never the conversion library's.
    EXPECT_EQ(table.StoreError, InterfaceText("\"abc\" ist keine g\xFCltige Zahl.", "\"abc\" is not a valid number."));
    EXPECT_EQ(f.XRuler, (std::vector<int>{0, 100, 200}));
    EXPECT_EQ(f.YRuler, (std::vector<int>{0, 50}));
    EXPECT_EQ(f.Width, 200);
}

// A value typed into a data cell, as the user types it: the cell chosen by
// a click, F2, the text, Enter.
class TypedCells : public TableInputTest {
protected:
    void TypeInto(int col, int row, const std::string& text)
    {
        Click(col, row);
        Key(Qt::Key_F2);
        ASSERT_TRUE(table->ValueEdit->isVisible());
        Type(text);
        Enter();
    }
};

// A typed value goes to the field's place of its cell whatever the mirror
// flags; a text that is no number is refused and changes nothing; the value
// of every other cell stays unrounded.
TEST_F(TypedCells, TypedValuesReachTheirPlaceThroughTheMirrors)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld& f = fields.emplace_back();
    Make2D(f, 2, 2, [](int c, int r) { return c * 10.0 + r + 0.123456789; });
    f.Flags = 3;
    Open(f, 11);
    TypeInto(3, 3, "42"); // bottom right
    TypeInto(3, 2, "abc");
    Escape();
    EXPECT_EQ(f.Values[0][0], 42);
    EXPECT_EQ(f.Values[0][1], 1.123456789);
    EXPECT_EQ(f.Values[1][0], 10.123456789);
    EXPECT_EQ(f.Values[1][1], 11.123456789);

    CMessfeld& p = fields.emplace_back();
    p.Init(MF_TYPE_3D_POINTS, 1, 2, 1, nullptr, false);
    p.Values = {{1, 2}};
    Open(p, 11);
    TypeInto(3, 2, "?/?");
    EXPECT_EQ(p.Values[0][0], MF_NO_VALUE);
    EXPECT_EQ(p.Values[0][1], 2);
}

TEST_F(TypedCells, AnUnchangedCellKeepsItsUnroundedValue)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld& f = fields.emplace_back();
    Make2D(f, 2, 1, [](int c, int) { return c + 0.123456789; });
    Open(f, 11);
    EXPECT_EQ(Cell(2, 2), "0,123");
    TypeInto(3, 2, "5,5"); // one edit
    EXPECT_EQ(f.Values[0][0], 0.123456789);
    EXPECT_EQ(f.Values[1][0], 5.5);
}

TEST_F(TableTest, PointExtentsComeFromTheDefinedPositions)
{
    LocaleGuard locale(FormatSettings::English());
    Optionen->LengthUnit = 10;
    CMessfeld p;
    p.Init(MF_TYPE_3D_POINTS, 3, 2, 1, nullptr, false);
    p.XRuler = {MF_UNDEF_INT, 40, 30};
    p.YRuler = {MF_UNDEF_INT, 70, 90};
    p.ZRuler = {10, 30};
    p.Width = 11;
    p.Height = 12;
    CMessfeldTable& table = Open(p);
    ASSERT_TRUE(table.StoreRulersToField());
    EXPECT_EQ(p.Width, 40);
    EXPECT_EQ(p.Height, 90);
    EXPECT_EQ(p.Depth, 20);
    EXPECT_EQ(p.ZOffset, 10);

    p.XRuler = {MF_UNDEF_INT, MF_UNDEF_INT, MF_UNDEF_INT};
    p.YRuler = p.XRuler;
    CMessfeldTable& undefined = Open(p);
    ASSERT_TRUE(undefined.StoreRulersToField());
    EXPECT_EQ(p.Width, 40);
    EXPECT_EQ(p.Height, 90);
}

TEST_F(TypedCells, TimeVectorDatesTimesAndTheTimePoint)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld& t = fields.emplace_back();
    MakeTimeVector(t, {6, 7, 10, 2}, 2, false);
    t.Values[1][2] = MF_NO_VALUE;
    CMessfeldTable& table = Open(t, 11);
    // The ruler write-back fills a missing time point with date + time.
    ASSERT_TRUE(table.StoreRulersToField());
    EXPECT_DOUBLE_EQ(t.Values[1][2], EncodeDate(2024, 3, 2) + EncodeTime(10, 21, 30, 0));

    // No date: the no-value marker. A value typed goes to its measurand,
    // not to the time point the table does not show.
    grid->SetCell(0, 2, "00.00.0000");
    const double point = t.Values[0][2];
    TypeInto(2, 2, "?/?"); // the first measurand
    EXPECT_EQ(t.Values[0][2], point);
    EXPECT_EQ(t.Values[0][3], MF_NO_VALUE);
    EXPECT_EQ(t.Values[1][3], 13.25);
    ASSERT_TRUE(table.StoreRulersToField());
    EXPECT_EQ(t.Values[0][0], MF_NO_VALUE);
    EXPECT_DOUBLE_EQ(t.Values[1][2], EncodeDate(2024, 3, 2) + EncodeTime(10, 21, 30, 0));

    grid->SetCell(0, 3, "kein Datum");
    EXPECT_FALSE(table.StoreRulersToField());
    EXPECT_NE(t.Values[1][0], MF_NO_VALUE);
}

// A text typed into a layout's text column becomes that item of its record's
// text; a column that only shows takes nothing and shows its text again, and
// no value changes.
TEST_F(TypedCells, LayoutTextsAreRebuiltFromTheEditableColumns)
{
    CMessfeld& t = fields.emplace_back();
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date#2|Time#3|Value#4|A#-5|B");
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    const CDoubleVectorVector before = t.Values;
    TypeInto(3, 2, "new");
    const std::string shown = Cell(4, 3);
    TypeInto(4, 3, "read-only, ignored");
    EXPECT_EQ(Cell(4, 3), shown);
    ASSERT_EQ(t.ColumnTexts.Count(), 2);
    EXPECT_EQ(t.ColumnTexts[0], "new;b0");
    EXPECT_EQ(t.ColumnTexts[1], "a1;b1");
    EXPECT_EQ(t.Values, before);
}

// Fill then write back: the rulers and values come back exactly, for every
// type and unit, under both separators.
TEST_F(TableTest, RoundTripOfEveryTypeAndUnit)
{
    const std::vector<int> ruler = {0, 1, 25, 999, 1005, 12345, MF_UNDEF_INT};
    // The rulers, as the owners' saves read them; the values are the
    // field's own and stay as they are.
    auto writeBack = [](CMessfeldTable& table) { return table.StoreRulersToField(); };
    for (const FormatSettings& format : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard locale(format);
        for (int unit : {10, 100, 254, 10000}) {
            Optionen->LengthUnit = unit;
            const std::string where = std::string("unit ") + std::to_string(unit) + " sep " + format.DecimalSeparator;
            for (int type : {MF_TYPE_2D, MF_TYPE_2D_LAYERS}) {
                CMessfeld f;
                Make2D(f, 7, 7, [](int c, int r) { return c * 1.0625 - r * 100.000001; }, type);
                f.XRuler = ruler;
                f.YRuler = {12345, 1005, 999, 25, 1, 0, MF_UNDEF_INT};
                f.Flags = 1;
                const CDoubleVectorVector values = f.Values;
                ASSERT_TRUE(writeBack(Open(f, 11))) << where;
                EXPECT_EQ(f.XRuler, ruler) << where;
                EXPECT_EQ(f.YRuler, (std::vector<int>{12345, 1005, 999, 25, 1, 0, MF_UNDEF_INT})) << where;
                EXPECT_EQ(f.Values, values) << where;
            }
            CMessfeld p;
            p.Init(MF_TYPE_3D_POINTS, 7, 7, 1, nullptr, false);
            p.XRuler = ruler;
            p.YRuler = ruler;
            p.ZRuler = ruler;
            for (int c = 0; c < 7; ++c)
                for (int s = 0; s < 7; ++s)
                    p.Values[c][s] = c / 3.0 + s;
            const CDoubleVectorVector values = p.Values;
            ASSERT_TRUE(writeBack(Open(p, 11))) << where;
            EXPECT_EQ(p.XRuler, ruler) << where;
            EXPECT_EQ(p.ZRuler, ruler) << where;
            EXPECT_EQ(p.Values, values) << where;

            CMessfeld t;
            MakeTimeVector(t, {6, 7, 10, 2, 3, 25}, 3, true);
            t.Values[1][0] = MF_NO_VALUE;
            t.Values[2][4] = 1 / 7.0;
            const CDoubleVectorVector tv = t.Values;
            const TStringList texts = t.ColumnTexts;
            ASSERT_TRUE(writeBack(Open(t, 5))) << where;
            EXPECT_EQ(t.Values, tv) << where;
            EXPECT_EQ(t.ColumnTexts.Lines(), texts.Lines()) << where;
        }
    }
}

} // namespace
