/*
 * Exercises the editing calls of CMessfeld and the check that a field is consistent. The edit
 * tests build a small field through Init or MakeField, change it and read back the matrix, the
 * column texts or the layers. Values is addressed column first, then row, and shows the current
 * layer, so a deleted or newly selected layer also changes what it holds. The consistency tests
 * start from an accepted field, spoil it and compare the code that CheckConsistency writes.
 */
#include "data/Messfeld.h"

#include "tests/data/DataTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Both kinds of marker are left out of the extremes and the counts: of the six cells below, 3, -2,
// 1 and 1 count, which gives 4.
TEST(MessfeldEdit, MinMaxAndCountsSkipTheMarkers)
{
    CMessfeld f;
    f.Init(0, 1, 3, 1, nullptr, false);
    // Before any reading is entered, both extremes are 0 and not a marker.
    EXPECT_EQ(f.GetMinValue(), 0);
    EXPECT_EQ(f.GetMaxValue(), 0);
    f.Values = {{3, MF_MARKED_NO_VALUE, -2}, {MF_NO_VALUE, 1, 1}};
    EXPECT_EQ(f.GetMinValue(), -2);
    EXPECT_EQ(f.GetMaxValue(), 3);
    EXPECT_EQ(f.CountValues(), 4);
    EXPECT_EQ(f.CountValuesInColumn(1), 2);
    // A column index past the end counts as empty instead of reading outside the matrix.
    EXPECT_EQ(f.CountValuesInColumn(7), 0);
}

// The signature covers climate, place, date, company and editor. The memo belongs to the single
// field, so the target keeps its own, here empty.
TEST(MessfeldEdit, CopySignature)
{
    CMessfeld a, b;
    a.RoomTemperature = 21;
    a.AirHumidity = 40;
    a.Location = "Keller";
    a.Date = 41425.5;
    a.Company = "K";
    a.Editor = "E";
    a.Memo = "not copied";
    b.CopySignature(&a);
    EXPECT_EQ(b.RoomTemperature, 21);
    EXPECT_EQ(b.AirHumidity, 40);
    EXPECT_EQ(b.Location, "Keller");
    EXPECT_EQ(b.Date, 41425.5);
    EXPECT_EQ(b.Company, "K");
    EXPECT_EQ(b.Editor, "E");
    EXPECT_EQ(b.Memo, "");
}

// Whether a column may go depends on the field: the last one stays, a type 4 field keeps its
// columns, and an index outside the matrix changes nothing.
TEST(MessfeldEdit, DeleteColumn)
{
    CMessfeld one;
    one.Init(0, 1, 2, 1, nullptr, false);
    one.DeleteColumn(0);
    EXPECT_EQ(one.Values.size(), 1u);

    CMessfeld layered;
    layered.Init(4, 3, 2, 1, nullptr, false);
    layered.DeleteColumn(1);
    EXPECT_EQ(layered.Values.size(), 3u);

    CMessfeld f;
    MakeField(f);
    f.DeleteColumn(1);
    ASSERT_EQ(f.Values.size(), 2u);
    // The third column, which starts with 20, has moved up to index 1.
    EXPECT_EQ(f.Values[1][0], 20);
    // Two columns are left, so 2 is just past the end and -1 just before the start.
    f.DeleteColumn(2);
    f.DeleteColumn(-1);
    EXPECT_EQ(f.Values.size(), 2u);

    CMessfeld list;
    list.Init(3, 3, 3, 1, nullptr, true);
    list.ColumnTexts.Put(1, "B");
    list.ColumnTexts.Put(2, "C");
    list.DeleteColumn(1);
    EXPECT_EQ(list.Values.size(), 2u);
    // The texts move along with their columns: "C" stood over column 2 and now stands over column
    // 1.
    EXPECT_EQ(list.ColumnTexts[1], "C");
}

// A row is taken out of every column, so the columns keep equal lengths. MakeField fills a cell
// with 10 * column + row, which shows which row went.
TEST(MessfeldEdit, DeleteRow)
{
    CMessfeld f;
    MakeField(f, 2, 3);
    f.DeleteRow(1);
    EXPECT_EQ(f.Values[0], (CDoubleVector{0, 2}));
    EXPECT_EQ(f.Values[1], (CDoubleVector{10, 12}));
    // Only rows 0 and 1 remain, so this index is past the end and nothing is removed.
    f.DeleteRow(2);
    EXPECT_EQ(f.Values[0].size(), 2u);

    // Date and time rows of a list are protected, and so is a time stamp row.
    CMessfeld list;
    list.Init(3, 2, 5, 1, nullptr, true);
    list.ColumnTexts.Put(0, "A");
    list.DeleteRow(1);
    list.DeleteRow(0);
    EXPECT_EQ(list.Values[0].size(), 4u);
    // Quantity 10 is what protects row 2: the request below leaves the size at 4, while row 3 can
    // be deleted and brings it to 3.
    list.RowQuantities[2] = 10;
    list.DeleteRow(2);
    EXPECT_EQ(list.Values[0].size(), 4u);
    list.DeleteRow(3);
    EXPECT_EQ(list.Values[0].size(), 3u);
    // The text row is not a row of cells: deleting cells keeps the texts.
    EXPECT_EQ(list.ColumnTexts.Count(), 2);
    EXPECT_EQ(list.ColumnTexts[0], "A");
}

// Inserting accepts indices from 0 up to the current count, where the count itself appends. New
// cells hold MF_NO_VALUE, so they do not pass for readings of 0.
TEST(MessfeldEdit, InsertAndTranspose)
{
    CMessfeld f;
    MakeField(f, 2, 3);
    f.InsertColumn(2);
    ASSERT_EQ(f.Values.size(), 3u);
    EXPECT_EQ(f.Values[2], CDoubleVector(3, MF_NO_VALUE));
    f.InsertColumn(0);
    // The former first column has moved to index 1.
    EXPECT_EQ(f.Values[1][0], 0);
    // Index 9 lies beyond the append position of 3 columns, so no column is added.
    f.InsertColumn(9);
    EXPECT_EQ(f.Values.size(), 4u);

    f.InsertRow(0);
    for (const auto& column : f.Values) {
        ASSERT_EQ(column.size(), 4u);
        EXPECT_EQ(column[0], MF_NO_VALUE);
    }
    // Old cell (0, 0) was moved by one column and one row and is now found at (1, 1).
    EXPECT_EQ(f.Values[1][1], 0);

    CMessfeld t;
    MakeField(t, 2, 3);
    t.TransposeValues();
    ASSERT_EQ(t.Values.size(), 3u);
    EXPECT_EQ(t.Values[0].size(), 2u);
    // Columns and rows change places: the old cell (1, 2), with the value 12, is now (2, 1).
    EXPECT_EQ(t.Values[2][1], 12);
}

// The last layer cannot be deleted. Otherwise the current index, the current layer pointer and the
// working matrix must follow the deletion.
TEST(MessfeldEdit, DeleteLayer)
{
    CMessfeld single;
    MakeField(single);
    EXPECT_FALSE(single.DeleteLayer(0));

    CMessfeld f;
    MakeField(f, 2, 2, 3);
    f.SelectLayer(1);
    // Marks the working matrix of layer 1, so that stale contents would show after that layer is
    // gone.
    f.Values[0][0] = 77;
    EXPECT_TRUE(f.DeleteLayer(1));
    EXPECT_EQ(f.Layers.size(), 2u);
    EXPECT_EQ(f.CurrentLayerIndex, 0);
    // The matrix was loaded again from layer 0, and the 77 is gone.
    EXPECT_EQ(f.Values[0][0], 0);

    CMessfeld g;
    MakeField(g, 2, 2, 3);
    g.SelectLayer(2);
    CLayer* third = g.CurrentLayer;
    EXPECT_TRUE(g.DeleteLayer(0));
    // Deleting a layer before the current one lowers the index from 2 to 1, while the same layer
    // object stays current.
    EXPECT_EQ(g.CurrentLayerIndex, 1);
    EXPECT_EQ(g.CurrentLayer, third);
    EXPECT_FALSE(g.DeleteLayer(5));

    CMessfeld layered;
    layered.Init(4, 2, 2, 3, nullptr, false);
    layered.ZRuler = {0, 10, 30};
    EXPECT_TRUE(layered.DeleteLayer(2));
    // Without its last entry the Z ruler is {0, 10}, so the steps drop to 2 and the depth to 10.
    EXPECT_EQ(layered.Steps, 2);
    EXPECT_EQ(layered.Depth, 10);
}

// One way to spoil a good field, with the code expected for it; code 0 means that the field stays
// consistent.
struct ConsistencyCase {
    unsigned code;
    bool points; // start from the type-1 field instead of the type-0 one
    std::function<void(CMessfeld&)> change;
};

// Each change is applied to a fresh field, so no case inherits the damage of another.
TEST(MessfeldConsistency, EveryRuleHasItsCode)
{
    // Where one change breaks several rules, the expected code is that of the rule reported first.
    // The pairs for first entry and order, such as 10024 and 10025, depend on this.
    const ConsistencyCase cases[] = {
        {0, false, [](CMessfeld&) {}},
        {0, true, [](CMessfeld&) {}},
        {10020, false, [](CMessfeld& f) { f.Layers[0]->Values[1].push_back(1); }},
        {10021, false, [](CMessfeld& f) { f.Layers[0]->Values.push_back(CDoubleVector(2, 1.0)); }},
        {10022, false, [](CMessfeld& f) { f.XRuler.push_back(2000); }},
        {10023, false, [](CMessfeld& f) { f.XRuler = {0, 500, 0}; }},
        // Entry by entry: an unset entry after a set one breaks the order first.
        {10024, false, [](CMessfeld& f) { f.XRuler[0] = MF_UNDEF_INT; }},
        {10025, false, [](CMessfeld& f) { f.XRuler[1] = MF_UNDEF_INT; }},
        {10025, false, [](CMessfeld& f) { f.XRuler = {0, 100, MF_UNDEF_INT}; }},
        // The last entry of a descending ruler is checked too.
        {10024, false, [](CMessfeld& f) { f.XRuler = {1000, 500, MF_UNDEF_INT}; }},
        {10025, false, [](CMessfeld& f) { f.XRuler = {0, 1500, 1000}; }},
        {10025, false, [](CMessfeld& f) { f.XRuler = {200, 100, 150}; f.Width = 50; f.XOffset = 150; }},
        {10026, false, [](CMessfeld& f) { f.YRuler.pop_back(); }},
        {10027, false, [](CMessfeld& f) { f.YRuler = {0, 0}; }},
        {10028, false, [](CMessfeld& f) { f.YRuler[0] = MF_UNDEF_INT; }},
        {10029, true, [](CMessfeld& f) {
             // As type 0 the field needs a sound X ruler before the Y order is looked at. The Y
             // ruler has the right length, but 50 is followed by 20.
             f.Type = 0;
             f.XRuler = {0, 100, 200};
             f.YRuler = {0, 50, 20, 40};
         }},
        {10030, true, [](CMessfeld& f) { f.YRuler.push_back(1); }},
        {10031, true, [](CMessfeld& f) { f.YRuler[1] = -5; }},
        {10031, true, [](CMessfeld& f) { f.XRuler[2] = MF_UNDEF_INT; }},
        {10032, true, [](CMessfeld& f) { f.ZRuler.pop_back(); }},
        {10033, true, [](CMessfeld& f) { f.ZRuler = {10, 20, 30, 10}; }},
        {10034, true, [](CMessfeld& f) { f.ZRuler[0] = MF_UNDEF_INT; }},
        {10035, true, [](CMessfeld& f) { f.ZRuler[2] = MF_UNDEF_INT; }},
        {10034, true, [](CMessfeld& f) { f.ZRuler = {40, 30, 20, MF_UNDEF_INT}; }},
        {10035, true, [](CMessfeld& f) { f.ZRuler = {10, 30, 20, 40}; }},
        {10035, true, [](CMessfeld& f) { f.ZRuler = {40, 30, 35, 10}; }},
        {10036, false, [](CMessfeld& f) { f.Width = 999; }},
        {10037, false, [](CMessfeld& f) { f.Height = MF_UNDEF_INT; }},
        {10038, false, [](CMessfeld& f) { f.XOffset = 1; }},
        {10039, false, [](CMessfeld& f) { f.YOffset = 10; }},
        {10040, true, [](CMessfeld& f) { f.Depth = 40; }},
        {10041, true, [](CMessfeld& f) { f.ZOffset = 40; }},
        {10042, false, [](CMessfeld& f) { f.Type = -1; }},
        {10043, false, [](CMessfeld& f) { f.Init(0, 2, 2, 0, nullptr, false); }},
    };
    for (const auto& c : cases) {
        CMessfeld f;
        if (c.points)
            MakePoints(f);
        else
            MakeField(f, 3, 2);
        c.change(f);
        // A value that is no code, so a check that forgets to write its result is noticed even for
        // a consistent field, where 0 is expected.
        unsigned code = 12345;
        EXPECT_EQ(f.CheckConsistency(code), c.code == 0) << c.code;
        EXPECT_EQ(code, c.code);
    }
}

// A ruler may fall as long as it falls throughout and width and height agree with its ends.
TEST(MessfeldConsistency, AcceptsDescendingRulersAndSetsCounts)
{
    CMessfeld f;
    MakeField(f, 3, 2);
    f.XRuler = {200, 100, 0};
    f.Width = 200;
    f.YRuler = {0, 50};
    f.Height = 50;
    unsigned code;
    EXPECT_TRUE(f.CheckConsistency(code));

    f.Layers[0]->Values[0].push_back(1);
    EXPECT_FALSE(f.CheckConsistency(code));
    EXPECT_EQ(code, 10020u);
    // The first column now has three cells, and Rows takes its length from there even though the
    // check fails.
    EXPECT_EQ(f.Rows, 3);

    CMessfeld unformatted;
    unformatted.Type = -1;
    EXPECT_FALSE(unformatted.CheckConsistency(code));
    EXPECT_EQ(code, 10042u);
}

} // namespace
