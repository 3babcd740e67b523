// Column layouts of time-vector tables: parsing a table patch, filling a
// table by it, derived layouts and the settings' round trip.
#include "tests/views/TableTestSupport.h"

#include "views/TablePatcher.h"

namespace {

// Records are split by '#' and their fields by '|': column number, title, constraint, default
// text. A minus sign makes the column read-only but keeps its place, so "-4" is still the fourth
// column.
const char* kPatch = "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#-4|Info|0|0";

TEST(TablePatcher, ThePatchExample)
{
    // The layout's name lists the field's row codes, and "-2" adds the number of text items. The
    // three rows before 25 take records 0 to 2, so the first text item is record 3. With four
    // records the second item has none, and nothing trails.
    CTablePatcher layout(kPatch, "6|7|2|25-2");
    EXPECT_EQ(layout.ShownCount, 4);
    EXPECT_EQ(layout.ReadOnlyCount, 1);
    EXPECT_EQ(layout.TextItemRecord, 3);
    EXPECT_EQ(layout.TrailingCount, 0);
    EXPECT_EQ(layout.ColumnOrder, (std::vector<int>{1, 2, 3, -4}));
    EXPECT_EQ(layout.Title(2), "Value");
    EXPECT_EQ(layout.Constraint(2), "[0..100]");
    ASSERT_TRUE(layout.ConstraintRules[2].HasRange);
    EXPECT_EQ(layout.ConstraintRules[2].Low, 0);
    EXPECT_EQ(layout.ConstraintRules[2].High, 100);
    EXPECT_EQ(layout.Constraint(0), ""); // "0" is no constraint
    EXPECT_EQ(layout.Title(9), "");      // beyond the records
}

TEST(TablePatcher, AColumnNumberWithoutAColumnShowsNowhere)
{
    // A hand-edited layout in the settings: the most negative int has no
    // column to count from.
    CTablePatcher layout("-2147483648|Odd|0|0#x|Bad|0|0#2|Value|0|0", "odd");
    // Index 0 means the record is not shown. The lowest int has no positive counterpart, so it
    // ends up like the unreadable "x", and only the record for column 2 counts as shown.
    EXPECT_EQ(layout.ColumnIndex, (std::vector<int>{0, 0, 2}));
    EXPECT_EQ(layout.ShownCount, 1);
}

// A list of more than two choices is shortened for display, while the rule keeps all four. Display
// text and rule are checked separately because a text in brackets may still set no rule.
TEST(TablePatcher, ConstraintForms)
{
    const struct {
        const char* field;
        const char* shown;
        bool range;
        std::size_t choices;
    } cases[] = {
        {"[a/b/c/d]", "[a/../d]", false, 4},
        {"[a/b]", "[a/b]", false, 2},
        {"[x..5]", "[x..5]", false, 0}, // a bound that is no number: free text
        {" [1..5] ", " [1..5] ", true, 0},
        {"free", "free", false, 0},
    };
    for (const auto& c : cases) {
        CTableConstraint rule;
        EXPECT_EQ(ParseTableConstraint(c.field, rule), c.shown) << c.field;
        EXPECT_EQ(rule.HasRange, c.range) << c.field;
        EXPECT_EQ(rule.Choices.size(), c.choices) << c.field;
    }
}

TEST(TablePatcher, ColumnOrderEndsAtTheFirstMissingIndexAndTrailingRecordsCount)
{
    // The order is walked from column 1 upwards and stops at the missing 3. Column 4 is therefore
    // left out of it, although it still counts among the three shown.
    CTablePatcher gap("1|A#2|B#x|C#4|D", "6|7|2|25");
    EXPECT_EQ(gap.ColumnOrder, (std::vector<int>{1, 2}));
    EXPECT_EQ(gap.ColumnIndex[2], 0);
    EXPECT_EQ(gap.ShownCount, 3);

    // Six records less three field rows and two text items leave one trailing record.
    CTablePatcher trailing("1#2#3#4|T1#5|T2#6|T3|0|d3", "6|7|2|25-2");
    EXPECT_EQ(trailing.TextItemRecord, 3);
    EXPECT_EQ(trailing.TrailingCount, 1); // record 5 lies beyond the two items
    EXPECT_EQ(trailing.Default(5), "d3");

    CTablePatcher none("1#2", "6|7");
    EXPECT_EQ(none.TextItemRecord, 2); // every record is a field row
    EXPECT_EQ(none.TrailingCount, 0);
}

TEST_F(TableTest, ALayoutArrangesColumnsTitlesAndTextItems)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    // The name has to match the field made above: the same four codes and two text items in each
    // record.
    Optionen->AddTablePatch("6|7|2|25-2", kPatch);
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(Cell(2, 0), "Value");
    EXPECT_EQ(Cell(2, 1), "[0..100]");
    EXPECT_EQ(Cell(3, 0), "Info");
    // Grid rows 0 and 1 hold title and constraint, so row 3 is the second record.
    EXPECT_EQ(Cell(2, 3), "12,25");
    EXPECT_EQ(Cell(3, 2), "a0"); // text item 0; item 1 is not shown
    EXPECT_EQ(Cell(0, 2), "01.03.2024");
    // Both items are kept in memory even though the layout shows just the first; a hidden item
    // must not get lost.
    ASSERT_EQ(table.ColumnTextItems.size(), 2u);
    EXPECT_EQ(table.ColumnTextItems[1][1], "b1");
}

TEST_F(TableTest, TextItemCountsNameTheLayout)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 3, true);
    t.ColumnTexts.Clear();
    t.ColumnTexts.Add("a;b;");   // a trailing ';' is one empty item more: 3
    t.ColumnTexts.Add("a;b");    // 2
    t.ColumnTexts.Add("a;b;c");  // 3
    // Both names are registered, so the title of column 2 tells which one was chosen: "Value" for
    // three items, "Two" for two.
    Optionen->AddTablePatch("6|7|2|25-3", kPatch);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date#2|Time#3|Two#4|Info");
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    EXPECT_EQ(Cell(2, 0), "Two"); // the counts differ: the smallest names it
    // The smaller count picks the layout but does not cut the items of a longer record.
    EXPECT_EQ(table.ColumnTextItems[0].Count(), 3);
    EXPECT_EQ(table.ColumnTextItems[0][2], "");
}

TEST_F(TableTest, TrailingRecordsExtendTheItemsAndAddADerivedLayoutOnce)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    // Records 5 and 6 trail behind three field rows and two items. Their defaults "dc" and "dd"
    // fill items 2 and 3, which makes four items and hence the derived name ending in "-4".
    const std::string patch = "1|Date#2|Time#3|Value#4|A#5|B#6|C|0|dc#7|D|0|dd";
    Optionen->AddTablePatch("6|7|2|25-2", patch);
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    EXPECT_EQ(table.Layout->TrailingCount, 2);
    ASSERT_EQ(table.ColumnTextItems[0].Count(), 4);
    EXPECT_EQ(table.ColumnTextItems[0][2], "dc");
    EXPECT_EQ(table.ColumnTextItems[0][3], "dd");
    EXPECT_EQ(Cell(6, 2), "dd");
    ASSERT_EQ(Optionen->TablePatches.Count(), 2);
    EXPECT_EQ(Optionen->TablePatchName(1), "6|7|2|25-4");
    EXPECT_EQ(Optionen->TablePatches[1], patch);
    Open(t, 5);
    EXPECT_EQ(Optionen->TablePatches.Count(), 2); // once only

    // The settings keep the layouts as "tablepatch"N = name:text.
    const std::string ini = ReadIni();
    EXPECT_NE(ini.find("tablepatch0=6|7|2|25-2:" + patch), std::string::npos);
    EXPECT_NE(ini.find("tablepatch1=6|7|2|25-4:" + patch), std::string::npos);
    auto reloaded = Construct();
    ASSERT_EQ(reloaded->TablePatches.Count(), 2);
    EXPECT_EQ(reloaded->TablePatchName(1), "6|7|2|25-4");
    EXPECT_EQ(reloaded->TablePatches[1], patch);
}

TEST_F(TableTest, ARecordBeyondAColumnsTextItemsShowsEmpty)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    t.ColumnTexts.Clear();
    t.ColumnTexts.Add("x;y");
    t.ColumnTexts.Add("z"); // fewer items than the layout's text records
    // The smallest item count is 1 here, and the layout that applies is the one named without a
    // count.
    Optionen->AddTablePatch("6|7|2|25", "1|D#2|T#3|V#4|A#5|B");
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    EXPECT_EQ(Cell(3, 3), "z");
    // The second record has no item 1, so this column must show empty instead of reading past the
    // end of its items.
    EXPECT_EQ(Cell(4, 3), "");
}

} // namespace
