// Joining fields without the dialog: the choice of the base, the fit of the
// other fields, placement, turning, dragging and the joined field itself.
#include "data/MessfeldJoin.h"

#include "modules/TextLookup.h"
#include "tests/data/JoinTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// Side of the square picture in pixels. Its middle, 150, is where the base gets centred, and a
// cell is drawn 3 pixels wide and high.
constexpr int Image = 300;

// Owns the fields of a test and the join over them.
class JoinTest : public ::testing::Test {
protected:
    // The returned reference stays valid when more fields are added, since the vector moves only
    // the pointers. Fields must be added before the first call of Join, which takes the list as it
    // is then.
    CMessfeld& Add(std::unique_ptr<CMessfeld> field = std::make_unique<CMessfeld>())
    {
        fields_.push_back(std::move(field));
        return *fields_.back();
    }
    // Creates the join on first use from the fields added so far and returns the same one
    // afterwards. A test that loops over cases resets join_ to get a new one.
    CMessfeldJoin& Join()
    {
        if (!join_) {
            std::vector<CMessfeld*> raw;
            for (auto& f : fields_)
                raw.push_back(f.get());
            join_ = std::make_unique<CMessfeldJoin>(raw, Image, Image);
        }
        return *join_;
    }
    // Checks entries 0 .. n-1 (entry 0 becomes the base); no messages expected.
    void CheckAll()
    {
        // A refused field leaves Entries and moves the later ones up, so index i names field i
        // only as long as each check passes.
        for (size_t i = 0; i < fields_.size(); ++i)
            EXPECT_TRUE(Join().Check(static_cast<int>(i)).empty()) << i;
    }
    // Only for an entry that is checked: an unchecked one has a null Item, which is dereferenced
    // here without a test.
    MFJoinItem& Item(int index) { return *Join().Entries[index].Item; }
    std::unique_ptr<CMessfeld> Build(int corner = JOIN_UPPER_LEFT)
    {
        // BuildResult hands over a raw pointer that the caller owns. It is null when no field can
        // be made.
        return std::unique_ptr<CMessfeld>(Join().BuildResult(corner));
    }

    // Declared before join_, so at the end of a test the join is destroyed while the fields it
    // points to still exist.
    std::vector<std::unique_ptr<CMessfeld>> fields_;
    std::unique_ptr<CMessfeldJoin> join_;
};

// Reads the stored layer, not the working matrix Values; the indices are not checked.
double Cell(const CMessfeld& f, int c, int r, int layer = 0)
{
    return f.Layers[layer]->Values[c][r];
}

// Positions are kept on the 3 pixel raster, so that cells of different fields can lie exactly on
// each other. The field takes 30 x 15 pixels here.
TEST_F(JoinTest, BaseIsCentredOnWholeCells)
{
    MakeFlatField(Add(), 10, 5, 1);
    CheckAll();
    const MFJoinItem& base = Item(0);
    EXPECT_TRUE(Join().BaseChosen);
    EXPECT_EQ(Join().BaseItem, &base);
    EXPECT_EQ(Join().SelectedItem, &base);
    EXPECT_EQ(base.X, 135); // 150 - 15
    EXPECT_EQ(base.Y, 141); // 150 - 7 = 143, lowered to a multiple of 3
    // The entry of the base is shown with a prefix before the name of its field.
    EXPECT_EQ(Join().Entries[0].Text, GetText(TXT_JOIN_BASE) + fields_[0]->Name);
}

// Two fields of 10 x 5 cells, the second placed right of the first: touching,
// one cell apart, or overlapping by one column.
TEST_F(JoinTest, SideBySideGapAndOverlap)
{
    struct Case {
        int offsetCells;
        int columns;
    };
    // The joined width is the offset plus the ten columns of the second field.
    for (const Case& k : {Case{10, 20}, Case{11, 21}, Case{9, 19}}) {
        SCOPED_TRACE(k.offsetCells);
        fields_.clear();
        join_.reset();
        // The second field differs from the first by 50 in each cell and the layers by 100, so a
        // value tells its field, column and layer.
        MakeJoinField(Add(), 10, 5, 2, 100, 100, [](int c, int r, int l) { return 100 * l + c; });
        MakeJoinField(Add(), 10, 5, 2, 100, 100, [](int c, int r, int l) { return 100 * l + 50 + c; });
        CheckAll();
        // The offset is counted in cells and the position in pixels, hence the factor 3.
        Item(1).X = Item(0).X + 3 * k.offsetCells;
        Item(1).Y = Item(0).Y;
        const auto result = Build();
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Columns, k.columns);
        EXPECT_EQ(result->Rows, 5);
        ASSERT_EQ(result->Layers.size(), 2u);
        for (int layer = 0; layer < 2; ++layer) {
            for (int r = 0; r < 5; ++r) {
                for (int c = 0; c < k.columns; ++c) {
                    // With offset 9, column 9 lies in both fields: 9 from the first and 50 from
                    // the second give 29.5 in layer 0. With offset 11, column 10 lies in neither
                    // and stays without a value.
                    const bool inFirst = c < 10;
                    const bool inSecond = c >= k.offsetCells;
                    double expected = MF_NO_VALUE;
                    if (inFirst && inSecond)
                        expected = (100 * layer + c + 100 * layer + 50 + c - k.offsetCells) / 2.0;
                    else if (inFirst)
                        expected = 100 * layer + c;
                    else if (inSecond)
                        expected = 100 * layer + 50 + c - k.offsetCells;
                    EXPECT_EQ(Cell(*result, c, r, layer), expected) << c << "," << r << " layer " << layer;
                }
            }
        }
    }
}

// A marker does not enter a mean, and it does not erase a reading of another field either. It
// survives only where no field under the cell has a reading.
TEST_F(JoinTest, MeansSkipMarkersAndMarkedCellsStayMarked)
{
    MakeFlatField(Add(), 2, 2, 2.0);
    MakeFlatField(Add(), 2, 2, 4.0);
    MakeJoinField(Add(), 2, 2, 1, 100, 100, [](int c, int, int) { return MF_MARKED_NO_VALUE; });
    CheckAll();
    // All three on the same spot; the marked field also covers one column
    // more to the right, alone.
    for (int i = 1; i < 3; ++i)
        Item(i).Y = Item(0).Y;
    Item(1).X = Item(0).X;
    // One cell to the right, so the marked field covers columns 1 and 2 of the result. In column 1
    // the mean of 2 and 4 remains 3, and in column 2 the marker is alone.
    Item(2).X = Item(0).X + 3;
    const auto result = Build();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->Columns, 3);
    EXPECT_EQ(Cell(*result, 0, 0), 3.0);
    EXPECT_EQ(Cell(*result, 1, 1), 3.0);
    EXPECT_EQ(Cell(*result, 2, 0), MF_MARKED_NO_VALUE);
    EXPECT_EQ(Cell(*result, 2, 1), MF_MARKED_NO_VALUE);
}

// Every set of readings over the magnitudes, one field a reading, laid on
// the same spot: each cell is the set's exact mean.
TEST_F(JoinTest, MeansOfEveryReadingSet)
{
    // The number of fields changes with each set, so both the fields and the join are made anew.
    for (const std::vector<double>& values : EndReadingSets()) {
        join_.reset();
        fields_.clear();
        for (const double v : values)
            MakeFlatField(Add(), 2, 2, v);
        CheckAll();
        // The items are moved onto the base, so that each cell of the result gets one reading from
        // each field.
        for (size_t i = 1; i < values.size(); ++i) {
            Item(static_cast<int>(i)).X = Item(0).X;
            Item(static_cast<int>(i)).Y = Item(0).Y;
        }
        const auto result = Build();
        ASSERT_TRUE(result);
        // The fields are flat and lie on the same spot, so one cell stands for the whole result.
        EXPECT_TRUE(NearExact(Cell(*result, 1, 1), ExactMean(values))) << ReadingsText(values);
    }
}

// Two fields side by side whose joined width lies about the largest a
// ruler holds: made, with its rulers' far end at that width, where the
// width is within a ruler's reach, else refused with its size.
TEST_F(JoinTest, AJoinedWidthAboutWhatARulerHolds)
{
    // Two fields of three columns side by side: five steps.
    for (const int step : {100, MF_RULER_LIMIT / 5, MF_RULER_LIMIT / 5 + 1, MF_RULER_LIMIT / 2, 1000000000}) {
        // The integer division puts the second step at or just below the limit for five steps, and
        // adding 1 puts the third just above it.
        SCOPED_TRACE(step);
        join_.reset();
        fields_.clear();
        MakeFlatField(Add(), 3, 3, 1.0, 1, step);
        MakeFlatField(Add(), 3, 3, 2.0, 1, step);
        CheckAll();
        // Placed by its displayed width, the second field touches the first without a gap or an
        // overlap.
        Item(1).X = Item(0).X + Item(0).DisplayedWidth();
        Item(1).Y = Item(0).Y;
        // The size of the result must be worked out before its columns and extent are asked for.
        ASSERT_TRUE(Join().UpdateResultSize());
        ASSERT_EQ(Join().ResultColumns(), 6);
        // Six columns span five steps. The product is formed in 64 bits, since 5 * 1000000000 does
        // not fit into 32.
        const std::int64_t width = 5LL * step;
        const bool fits = width <= MF_RULER_LIMIT;
        EXPECT_EQ(Join().ResultExtentFits(), fits);
        // The argument is the display unit, 10 for mm, so the lengths appear in the text as they
        // are in the rulers.
        const std::string refusal = Join().ExtentRefusal(10);
        const auto result = Build();
        if (fits) {
            EXPECT_TRUE(refusal.empty()) << refusal;
            ASSERT_TRUE(result);
            EXPECT_EQ(result->Width, width);
            EXPECT_EQ(result->XRuler.back(), width);
            EXPECT_TRUE(result->Consistent);
        } else {
            EXPECT_FALSE(result);
            // The refusal names both sides: five steps across and, for three rows, two steps down.
            EXPECT_NE(refusal.find(std::to_string(width) + " x " + std::to_string(2LL * step) + " mm"),
                      std::string::npos)
                << refusal;
        }
    }
}

// A join of a single field is allowed, and the result then shows exactly what is carried over from
// the base, for the field and for each layer.
TEST_F(JoinTest, ResultTakesHeaderAndLayersOfTheBase)
{
    CMessfeld& base = Add();
    MakeFlatField(base, 4, 3, 1.0, 2, 250);
    // The two layers get different entries, so a copy of the first layer into both would be
    // noticed.
    base.Layers[0]->Quantity = 12;
    base.Layers[0]->QuantityName = "Feuchte";
    base.Layers[1]->Quantity = 13;
    base.Layers[1]->SensorHeadId = 7;
    base.Layers[1]->Reserved = 5;
    base.Layers[1]->Material = 3;
    base.Layers[1]->Time = 44000.5;
    base.Layers[1]->DerivedFrom = 12;
    base.Layers[1]->ColorProfile.InsertThreshold(10, 0xFF);
    base.Location = "Keller";
    base.Company = "Quendra";
    base.RoomTemperature = 21.5;
    CheckAll();
    const auto result = Build();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Type, MF_TYPE_2D_LAYERS);
    EXPECT_EQ(result->Location, "Keller");
    EXPECT_EQ(result->Company, "Quendra");
    EXPECT_EQ(result->RoomTemperature, 21.5);
    EXPECT_EQ(result->Layers[0]->Quantity, 12);
    EXPECT_EQ(result->Layers[0]->QuantityName, "Feuchte");
    const CLayer& l1 = *result->Layers[1];
    EXPECT_EQ(l1.Quantity, 13);
    EXPECT_EQ(l1.SensorHeadId, 7);
    EXPECT_EQ(l1.Reserved, 5);
    EXPECT_EQ(l1.Material, 3u);
    EXPECT_EQ(l1.Time, 44000.5);
    EXPECT_EQ(l1.DerivedFrom, 12u);
    // The profiles are compared by their text, which also covers the threshold added above.
    EXPECT_EQ(l1.ColorProfile.ToText(), base.Layers[1]->ColorProfile.ToText());
    // Four columns and three rows at step 250 span 3 * 250 and 2 * 250.
    EXPECT_EQ(result->Width, 750);
    EXPECT_EQ(result->Height, 500);
    EXPECT_TRUE(result->Consistent) << result->ConsistencyError;
    EXPECT_EQ(result->CurrentLayerIndex, 0);
    // Layer 0 is current, and the working matrix must already hold its values.
    EXPECT_EQ(result->Values, result->Layers[0]->Values);
}

// Origin corner -> Flags, ruler directions and where column 0 / row 0 lie.
TEST_F(JoinTest, CornerRulesGiveFlagsAndRulers)
{
    struct Case {
        int corner;
        std::vector<int> x;
        std::vector<int> y;
        double cell00; // source value of the result's cell (0, 0)
    };
    // The source holds 10 * column + row, three columns by two rows. With the origin at the upper
    // right, cell (0, 0) comes from source (2, 0), hence 20; at the lower right it comes from (2,
    // 1), hence 21.
    const Case cases[] = {
        {JOIN_UPPER_LEFT, {0, 100, 200}, {0, 50}, 0},
        {JOIN_UPPER_RIGHT, {200, 100, 0}, {0, 50}, 20},
        {JOIN_LOWER_LEFT, {0, 100, 200}, {50, 0}, 1},
        {JOIN_LOWER_RIGHT, {200, 100, 0}, {50, 0}, 21},
    };
    MakeJoinField(Add(), 3, 2, 1, 100, 50, [](int c, int r, int) { return 10 * c + r; });
    CheckAll();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.corner);
        // Building leaves the join as it was, so the same one can serve each corner in turn.
        const auto result = Build(k.corner);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->Flags, static_cast<unsigned>(k.corner));
        EXPECT_EQ(result->XRuler, k.x);
        EXPECT_EQ(result->YRuler, k.y);
        EXPECT_EQ(Cell(*result, 0, 0), k.cell00);
        EXPECT_TRUE(result->Consistent) << result->ConsistencyError;
    }
}

// Fields whose Y ruler runs from the height down to 0 (as spread rulers do)
// have the same grid step; the joined field is still measured upwards.
TEST_F(JoinTest, DescendingRulersJoinIntoAConsistentField)
{
    // The steps of the base are 500 across and 250 down; the falling Y ruler still gives a
    // positive step.
    CMessfeld& base = Add();
    base.Init(MF_TYPE_2D, 3, 3, 1, nullptr, false);
    base.SetDimensions(1000, 500, 0, 0); // YRuler 500, 250, 0
    MakeFlatField(Add(), 3, 3, 1.0, 1, 250); // X step 250 differs: refused
    CMessfeld& third = Add();
    MakeJoinField(third, 3, 3, 1, 500, 250, [](int, int, int) { return 2.0; });
    // Checking the first entry makes it the base and at once removes the entries whose steps
    // differ. Only the second field goes, so the third moves up to index 1.
    auto messages = Join().Check(0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(Join().BaseStepX, 500);
    EXPECT_EQ(Join().BaseStepY, 250);
    ASSERT_EQ(Join().Entries.size(), 2u);
    EXPECT_EQ(Join().Entries[1].Field, &third);
    const auto result = Build(JOIN_LOWER_LEFT);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Height, 500);
    // With the origin below, row 0 is the uppermost row and carries the full height.
    EXPECT_EQ(result->YRuler, (std::vector<int>{500, 250, 0}));
    EXPECT_TRUE(result->Consistent) << result->ConsistencyError;
}

// A field whose X and Y steps are those of the base exchanged fits after a quarter turn, so it is
// taken in at 90 degrees instead of being refused.
TEST_F(JoinTest, SwappedStepsAreAcceptedTurned)
{
    MakeJoinField(Add(), 4, 2, 1, 100, 50, [](int c, int r, int) { return 10 * c + r; });
    MakeJoinField(Add(), 2, 4, 1, 50, 100, [](int c, int r, int) { return 100 + 10 * c + r; });
    CheckAll();
    MFJoinItem& turned = Item(1);
    EXPECT_EQ(turned.Rotation, 90);
    // From here it may only turn by half turns, since another quarter turn would exchange the
    // steps again.
    EXPECT_EQ(turned.TurnStep, 180);
    // Two columns by four rows are shown as four by two, at 3 pixels a cell.
    EXPECT_EQ(turned.DisplayedWidth(), 12);
    EXPECT_EQ(turned.DisplayedHeight(), 6);
    // Laid over the base, the two fields agree in size.
    turned.X = Item(0).X;
    turned.Y = Item(0).Y;
    const auto result = Build();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->Columns, 4);
    EXPECT_EQ(result->Rows, 2);
    // Displayed (0, 0) of a quarter turn is source (0, R-1) = (0, 3).
    EXPECT_EQ(Cell(*result, 0, 0), (0 + 103) / 2.0);
}

// A base needs one step along each ruler, not zero and always in the same direction. A field
// without it is dropped, and the place of the base stays open.
TEST_F(JoinTest, UnevenBaseIsRefusedAndLeavesTheList)
{
    struct Case {
        std::vector<int> x;
        std::vector<int> y;
        std::vector<int> reasons;
    };
    // The ruler {0, 100, 0} has steps of equal size but turns back, so it is uneven as well.
    const Case cases[] = {
        {{0, 100, 250}, {0, 100}, {TXT_JOIN_UNEVEN_X}},
        {{0, 100, 200}, {0, 100, 100}, {TXT_JOIN_UNEVEN_Y}},
        {{0, 100, 0}, {0, 90}, {TXT_JOIN_UNEVEN_X}},
        // Rulers never set: no step to join by.
        {{MF_UNDEF_INT, MF_UNDEF_INT, MF_UNDEF_INT}, {MF_UNDEF_INT, MF_UNDEF_INT}, {TXT_JOIN_UNEVEN_X, TXT_JOIN_UNEVEN_Y}},
        // One column: no step either.
        {{0}, {0, 100}, {TXT_JOIN_UNEVEN_X}},
    };
    for (const Case& k : cases) {
        fields_.clear();
        join_.reset();
        CMessfeld& bad = Add();
        // Made with as many columns and rows as the rulers have entries, so that only the spacing
        // is at fault.
        MakeFlatField(bad, static_cast<int>(k.x.size()), static_cast<int>(k.y.size()), 1);
        bad.XRuler = k.x;
        bad.YRuler = k.y;
        MakeFlatField(Add(), 3, 2, 1);
        const std::vector<JoinMessage> messages = Join().Check(0);
        ASSERT_EQ(messages.size(), 1u);
        // One message carries the reasons for both directions, X before Y, each on its own line.
        std::string text = GetText(TXT_JOIN_REFUSED) + "\r\n";
        for (int id : k.reasons)
            text += GetText(id) + "\r\n";
        EXPECT_EQ(messages[0].Text, text);
        EXPECT_FALSE(Join().BaseChosen);
        ASSERT_EQ(Join().Entries.size(), 1u);
        // The sound field has moved up to index 0, which is why the next check uses the same index
        // again.
        EXPECT_EQ(Join().Entries[0].Field, fields_[1].get());
        // The next check chooses a base again.
        EXPECT_TRUE(Join().Check(0).empty());
        EXPECT_TRUE(Join().BaseChosen);
    }
}

// Choosing the base tests the other fields against it in layer count, steps and quantities. The
// number of cells may differ, as the 5 x 5 field shows.
TEST_F(JoinTest, FieldsThatDoNotFitTheBaseLeaveWithTheirReasons)
{
    CMessfeld& base = Add();
    MakeFlatField(base, 3, 2, 1, 2);
    base.Name = "A";
    CMessfeld& layers = Add();
    MakeFlatField(layers, 3, 2, 1, 1);
    layers.Name = "B";
    CMessfeld& fits = Add();
    MakeFlatField(fits, 5, 5, 1, 2);
    CMessfeld& quantity = Add();
    // Breaks two rules at once, the Y step of 200 against 100 and the quantity of layer 1, because
    // the message must list each reason and not just the first.
    MakeJoinField(quantity, 3, 2, 2, 100, 200, [](int, int, int) { return 1.0; });
    quantity.Layers[1]->Quantity = 4;
    quantity.Name = "C";
    const std::vector<JoinMessage> messages = Join().Check(0);
    // One message for each removed field, in the order of the list.
    ASSERT_EQ(messages.size(), 2u);
    const std::string head = GetText(TXT_JOIN_UNFIT) + "\r\n\r\n( " + GetText(TXT_JOIN_BASE) + "A  <->  ";
    EXPECT_EQ(messages[0].Title, GetText(TXT_JOIN_UNFIT_TITLE));
    EXPECT_EQ(messages[0].Text, head + "B )\r\n\r\n" + GetText(TXT_JOIN_LAYER_COUNT) + "\r\n" + GetText(TXT_JOIN_EQUAL_ONLY));
    EXPECT_EQ(messages[1].Text, head + "C )\r\n\r\n" + GetText(TXT_JOIN_STEP_Y) + "\r\n" + GetText(TXT_JOIN_QUANTITY)
                                    + "\r\n" + GetText(TXT_JOIN_EQUAL_ONLY));
    ASSERT_EQ(Join().Entries.size(), 2u);
    EXPECT_EQ(Join().Entries[1].Field, &fits);
    // The base stays selected after the removals.
    EXPECT_EQ(Join().SelectedIndex, 0);
}

// The base is checked at index 1 and moves to 0 when the field before it is removed. The selected
// index must move with it, or it would point past the end.
TEST_F(JoinTest, RemovalBeforeTheBaseKeepsTheSelectionOnIt)
{
    MakeFlatField(Add(), 3, 2, 1, 1, 50); // step 50: does not fit
    MakeFlatField(Add(), 3, 2, 1);
    EXPECT_EQ(Join().Check(1).size(), 1u);
    ASSERT_EQ(Join().Entries.size(), 1u);
    EXPECT_EQ(Join().SelectedIndex, 0);
    EXPECT_EQ(Join().SelectedItem, Join().Entries[0].Item.get());
}

// With equal steps in X and Y each quarter is allowed; with unequal ones only the two angles that
// keep the steps in line with the base.
TEST_F(JoinTest, TurnsThroughTheQuarters)
{
    MakeFlatField(Add(), 3, 2, 1);
    CheckAll();
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        // Noted before the turn, so the list starts with the initial angle, and the fifth entry
        // shows the step from 270 back to 0.
        seen.push_back(Item(0).Rotation);
        ASSERT_TRUE(Join().TurnSelected());
        EXPECT_TRUE(Item(0).Changed);
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 90, 180, 270, 0}));

    MFJoinItem half;
    CMessfeld oblong;
    MakeJoinField(oblong, 3, 2, 1, 100, 50, [](int, int, int) { return 1.0; });
    // The second argument is the X step of the base. It equals the field's own X step here, so the
    // item starts unturned.
    half.Setup(&oblong, 100);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        seen.push_back(half.Rotation);
        half.Turn();
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 180, 0}));
    half.Setup(&oblong, 50); // swapped: starts at 90
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        seen.push_back(half.Rotation);
        half.Turn();
    }
    EXPECT_EQ(seen, (std::vector<int>{90, 270, 90}));
}

// The displayed cell of every source cell, for each orientation and angle:
// a mapping onto the displayed rectangle that SourceCell undoes, and the
// corners where the orientation puts them.
TEST_F(JoinTest, CellMappingCoversTheDisplayedRectangle)
{
    CMessfeld field;
    MakeFlatField(field, 4, 3, 1);
    MFJoinItem item;
    item.Setup(&field, 100);
    struct Corner {
        unsigned flags;
        int rotation;
        int dc, dr; // where source (0, 0) shows
    };
    // Flags 1 at 90 degrees: mirroring takes source (0, 0) to (3, 0), and the turn of the 4 x 3
    // field puts column 3 at the bottom and row 0 at the right, which is (2, 3).
    const Corner corners[] = {
        {0, 0, 0, 0}, {1, 0, 3, 0}, {2, 0, 0, 2}, {3, 0, 3, 2},
        {0, 90, 2, 0}, {1, 90, 2, 3}, {2, 90, 0, 0}, {3, 90, 0, 3},
        {0, 180, 3, 2}, {3, 180, 0, 0}, {0, 270, 0, 3}, {2, 270, 2, 3},
    };
    for (const Corner& k : corners) {
        SCOPED_TRACE(testing::Message() << "flags " << k.flags << " rotation " << k.rotation);
        field.Flags = k.flags | 8u; // bits above 1 do not orient
        item.Rotation = k.rotation;
        // Starts outside the rectangle, so a result that is not written cannot pass.
        int dc = -1, dr = -1;
        item.DisplayedCell(0, 0, dc, dr);
        EXPECT_EQ(dc, k.dc);
        EXPECT_EQ(dr, k.dr);
        std::set<std::pair<int, int>> covered;
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 3; ++r) {
                item.DisplayedCell(c, r, dc, dr);
                EXPECT_GE(dc, 0);
                EXPECT_LT(dc, item.DisplayedColumns());
                EXPECT_GE(dr, 0);
                EXPECT_LT(dr, item.DisplayedRows());
                covered.insert({dc, dr});
                int sc = -1, sr = -1;
                item.SourceCell(dc, dr, sc, sr);
                EXPECT_EQ(sc, c);
                EXPECT_EQ(sr, r);
            }
        }
        // Twelve different targets for twelve cells, so no two cells fall on the same spot and
        // none is left open.
        EXPECT_EQ(covered.size(), 12u);
    }
}

// Takes a pixel of the picture and gives the value of the cell shown there. The item covers x from
// 30 to 41 and y from 60 to 68.
TEST_F(JoinTest, SourceValueReadsTheLayerInsideTheDisplayedRectangle)
{
    CMessfeld field;
    MakeJoinField(field, 4, 3, 2, 100, 100, [](int c, int r, int l) { return 100 * l + 10 * c + r; });
    field.Values[0][0] = -1; // the working matrix is not read
    MFJoinItem item;
    item.Setup(&field, 100);
    item.X = 30;
    item.Y = 60;
    double v = 0;
    EXPECT_TRUE(item.SourceValue(30, 60, 0, v));
    EXPECT_EQ(v, 0);
    // 11 pixels from the left and 8 from the top are cell (3, 2) after division by 3, and layer 1
    // holds 100 + 30 + 2 there.
    EXPECT_TRUE(item.SourceValue(41, 68, 1, v)); // cell (3, 2)
    EXPECT_EQ(v, 132);
    EXPECT_FALSE(item.SourceValue(42, 60, 0, v)); // right edge excluded
    // A miss overwrites v, so the value of an earlier hit does not linger.
    EXPECT_EQ(v, MF_NO_VALUE);
    EXPECT_FALSE(item.SourceValue(30, 69, 0, v));
    EXPECT_FALSE(item.SourceValue(29, 60, 0, v));
    EXPECT_FALSE(item.SourceValue(30, 60, 2, v)); // no such layer
    // A layer shorter than the rulers gives no value instead of reading past it.
    field.Layers[0]->Values.resize(2);
    // Pixel 39 lies in column 3, but the layer has only two columns left.
    EXPECT_FALSE(item.SourceValue(39, 60, 0, v));
    EXPECT_EQ(v, MF_NO_VALUE);
}

// The field checked last is selected and starts at the origin, so a press at (1, 1) hits it.
TEST_F(JoinTest, DragMovesInWholeCells)
{
    MakeFlatField(Add(), 3, 2, 1);
    MakeFlatField(Add(), 3, 2, 1);
    CheckAll();
    MFJoinItem& item = Item(1);
    EXPECT_EQ(Join().SelectedItem, &item);
    EXPECT_TRUE(Join().MouseDown(1, 1));
    EXPECT_EQ(Join().SelectedItem, &item);
    // Five pixels to the right make one whole cell, and 2 pixels are left over.
    EXPECT_TRUE(Join().MouseMove(6, 1));
    EXPECT_EQ(item.X, 3);
    // The 2 pixels short of a second cell count toward the next move: 7
    // pixels from the press move the item two cells.
    EXPECT_TRUE(Join().MouseMove(8, 2));
    EXPECT_EQ(item.X, 6);
    // Eight pixels from the press are still two cells, so nothing moves and the call says so.
    EXPECT_FALSE(Join().MouseMove(9, 2));
    EXPECT_EQ(item.X, 6);
    EXPECT_TRUE(Join().MouseMove(8, 11));
    EXPECT_EQ(item.Y, 9);
    Join().MouseUp();
    EXPECT_FALSE(Join().Dragging());
    // A release after a move does not count as a click and leaves the corner pair alone.
    EXPECT_EQ(Join().CornerPairIndex, 0);
    // Dragged left of the origin: everything moves right, the size stays.
    const int baseX = Item(0).X;
    Join().MouseDown(7, 10);
    EXPECT_TRUE(Join().MouseMove(-6, 10));
    // 13 pixels to the left are four whole cells, from 6 to -6; positions left of the picture are
    // allowed during the drag.
    EXPECT_EQ(item.X, -6);
    Join().MouseUp();
    ASSERT_TRUE(Join().UpdateResultSize());
    EXPECT_EQ(item.X, 0);
    // The shift applies to the base too, so the fields keep their places relative to each other.
    EXPECT_EQ(Item(0).X, baseX + 6);
    EXPECT_EQ(Join().ResultLeft, 0);
    // The result reaches from the dragged item, now at 0, to the right edge of the base, which is
    // 9 pixels wide.
    EXPECT_EQ(Join().ResultColumns(), (baseX + 6 + 9) / 3);
    EXPECT_EQ(Join().ImageWidth, Image + 6);
}

// Two items have four corner pairs to measure between, ordered by distance. Each press and release
// without a move goes on to the next pair.
TEST_F(JoinTest, PressesSelectAndClicksStepThroughCornerPairs)
{
    MakeFlatField(Add(), 3, 2, 1);
    MakeFlatField(Add(), 3, 2, 1);
    CheckAll();
    MFJoinItem& base = Item(0);
    MFJoinItem& other = Item(1);
    other.X = base.X + 9; // touching on the right
    other.Y = base.Y;
    // A press on the base selects it, the other becomes the previous one.
    Join().MouseDown(base.X + 1, base.Y + 1);
    EXPECT_EQ(Join().SelectedItem, &base);
    EXPECT_EQ(Join().PreviousItem, &other);
    const JoinCornerPair nearest = Join().CurrentCornerPair();
    // The upper right corner of the base and the upper left corner of the other are the same
    // point, so the nearest pair has distance 0.
    EXPECT_EQ(nearest.Distance, 0);
    EXPECT_EQ(nearest.PreviousCorner, 1); // the other's upper left
    EXPECT_EQ(nearest.SelectedCorner, 0); // the base's upper right
    Join().MouseUp();
    EXPECT_EQ(Join().CornerPairIndex, 1);
    // The first click led to pair 1; three more pass 2 and 3 and return to 0.
    for (int i = 0; i < 3; ++i) {
        Join().MouseDown(base.X + 1, base.Y + 1);
        Join().MouseUp();
    }
    EXPECT_EQ(Join().CornerPairIndex, 0);
    // A press beside every item clears the selection.
    Join().MouseDown(0, 0);
    EXPECT_EQ(Join().SelectedItem, nullptr);
    // No index remains either, so item and index always tell the same.
    EXPECT_EQ(Join().SelectedIndex, -1);
}

// The item of an unchecked entry is destroyed, so no pointer to it may remain. The entry itself
// stays in the list, unlike that of a refused field.
TEST_F(JoinTest, UncheckingKeepsTheBaseAndForgetsTheRemovedItem)
{
    MakeFlatField(Add(), 3, 2, 1);
    MakeFlatField(Add(), 3, 2, 1);
    MakeFlatField(Add(), 3, 2, 1);
    CheckAll();
    EXPECT_EQ(Join().PreviousItem, Join().Entries[1].Item.get());
    // The other fields are measured against the base, so unchecking it is refused while they are
    // checked.
    EXPECT_FALSE(Join().Uncheck(0));
    EXPECT_NE(Join().Entries[0].Item, nullptr);
    EXPECT_TRUE(Join().Uncheck(1));
    EXPECT_EQ(Join().Entries[1].Item, nullptr);
    EXPECT_EQ(Join().PreviousItem, nullptr);
    // The selection is cleared as well, although the third item was selected and still exists.
    EXPECT_EQ(Join().SelectedItem, nullptr);
    EXPECT_EQ(Join().CheckedItems().size(), 2u);
    // Selecting an unchecked entry clears the selection; a checked one takes it.
    Join().Select(2);
    EXPECT_EQ(Join().SelectedItem, Join().Entries[2].Item.get());
    Join().Select(1);
    EXPECT_EQ(Join().SelectedItem, nullptr);
}

// Without a base there is no grid to join on: selecting finds no item, no size can be worked out,
// and building returns null.
TEST_F(JoinTest, NothingBeforeABase)
{
    MakeFlatField(Add(), 3, 2, 1);
    Join().Select(0);
    EXPECT_EQ(Join().SelectedIndex, -1);
    EXPECT_FALSE(Join().UpdateResultSize());
    EXPECT_EQ(Join().BuildResult(JOIN_UPPER_LEFT), nullptr);
}

// The 1200 cells are 12 for each percent. The callback hears a percent once, from 0 to 99, and 100
// is not reported.
TEST_F(JoinTest, ProgressIsReportedPerPercentNotPerCell)
{
    MakeFlatField(Add(), 40, 30, 1);
    CheckAll();
    std::vector<int> percents;
    const auto result = std::unique_ptr<CMessfeld>(Join().BuildResult(JOIN_UPPER_LEFT, [&](int p) { percents.push_back(p); }));
    ASSERT_TRUE(result);
    ASSERT_EQ(percents.size(), 100u);
    EXPECT_EQ(percents.front(), 0);
    EXPECT_EQ(percents.back(), 99);
}

// Units are given in tenths of a millimetre, so a length in mm is multiplied by 10 and divided by
// the unit: 1255 at unit 100 gives 125,5.
TEST(JoinHelpers, NamesUnitsAndSteps)
{
    EXPECT_TRUE(JoinNameValid("Wand"));
    EXPECT_FALSE(JoinNameValid(""));
    // The bar is not accepted in a name.
    EXPECT_FALSE(JoinNameValid("a|b"));
    // The decimal comma expected below depends on this setting.
    LocaleGuard german(FormatSettings::German());
    EXPECT_EQ(JoinLength(1250, 10), "1250");
    EXPECT_EQ(JoinLength(1255, 100), "125,5");
    EXPECT_EQ(JoinLength(1000, 10000), "1");
    EXPECT_EQ(JoinLength(254, 254), "10");
    EXPECT_EQ(JoinLength(1000, 0), JoinLength(1000, 100)); // an unknown unit counts as cm
    EXPECT_EQ(JoinUnitSuffix(10), "mm");
    EXPECT_EQ(JoinUnitSuffix(100), "cm");
    EXPECT_EQ(JoinUnitSuffix(10000), "m");
    EXPECT_EQ(JoinUnitSuffix(254), "Zoll");
    // The step is the size of the difference without its sign. An unset first entry or a single
    // entry gives 0, meaning no step.
    EXPECT_EQ(JoinRulerStep({500, 250, 0}), 250);
    EXPECT_EQ(JoinRulerStep({MF_UNDEF_INT, 100}), 0);
    EXPECT_EQ(JoinRulerStep({7}), 0);
    EXPECT_TRUE(JoinRulerEven({500, 250, 0}));
    // Equal distances alone do not suffice, since a step of 0 measures nothing.
    EXPECT_FALSE(JoinRulerEven({0, 0, 0}));
    // An unset entry spoils the ruler, even next to the largest int.
    EXPECT_FALSE(JoinRulerEven({MF_UNDEF_INT, 2147483647}));
}

} // namespace
