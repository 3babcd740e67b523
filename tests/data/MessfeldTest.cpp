/*
 * Checks how a field behaves in memory: the markers for absent values, the shape Init gives each
 * type, the exchange between the working matrix and the layers, and the rulers. Values is a
 * working copy of the current layer, so an edit reaches the layer when SelectLayer stores it;
 * several cases follow such an edit to see where it ends up. No state is shared between the tests,
 * and fields are filled through Init or MakeField before they are examined.
 */
#include "data/Messfeld.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace {

TEST(Messfeld, MarkersHaveTheirExactBits)
{
    // The exponent 0x41E stands for 2^31 and bit 21 of the fraction adds 1, so this marker is
    // 2147483649; in the next line bit 22 adds 2 and gives 2147483650. A double holds both
    // exactly, which makes comparing with == reliable.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(MF_NO_VALUE), 0x41E0000000200000ull);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(MF_MARKED_NO_VALUE), 0x41E0000000400000ull);
    EXPECT_EQ(MF_UNDEF_INT, static_cast<int>(0x80000001u));
    EXPECT_FALSE(IsDefinedValue(MF_NO_VALUE));
    EXPECT_FALSE(IsDefinedValue(MF_MARKED_NO_VALUE));
    // Neighbours of the markers are ordinary values.
    EXPECT_TRUE(IsDefinedValue(std::nextafter(MF_NO_VALUE, 0.0)));
    // Lies halfway between the two markers, so a range check in place of exact comparison would
    // fail here.
    EXPECT_TRUE(IsDefinedValue(2147483649.5));
}

TEST(Messfeld, NewFieldIsEmpty)
{
    CMessfeld f;
    EXPECT_EQ(f.Version, 0);
    EXPECT_EQ(f.CurrentLayerIndex, -1);
    EXPECT_EQ(f.CurrentLayer, nullptr);
    EXPECT_TRUE(f.Layers.empty());
    EXPECT_EQ(f.RoomTemperature, MF_NO_VALUE);
    EXPECT_EQ(f.SaturationWaterContent, MF_NO_VALUE);
    EXPECT_FALSE(f.Consistent);
    EXPECT_EQ(f.ColorProfile.Count, 1u);
}

TEST(Messfeld, InitType0)
{
    CMessfeld f;
    EXPECT_TRUE(f.Init(0, 3, 4, 1, nullptr, false));
    ASSERT_EQ(f.Layers.size(), 1u);
    ASSERT_EQ(f.Layers[0]->Values.size(), 3u);
    for (const auto& column : f.Layers[0]->Values) {
        ASSERT_EQ(column.size(), 4u);
        for (double v : column)
            EXPECT_EQ(v, MF_NO_VALUE);
    }
    EXPECT_EQ(f.XRuler, std::vector<int>(3, MF_UNDEF_INT));
    EXPECT_EQ(f.YRuler, std::vector<int>(4, MF_UNDEF_INT));
    EXPECT_EQ(f.XUnit, 14);
    EXPECT_EQ(f.YUnit, 14);
    EXPECT_EQ(f.Width, MF_UNDEF_INT);
    EXPECT_EQ(f.CurrentLayerIndex, 0);
    EXPECT_EQ(f.Version, 321);
    // Rulers of undefined positions leave the field inconsistent until positions are set, as
    // SetDimensions does further down.
    EXPECT_FALSE(f.Consistent);
    EXPECT_EQ(f.Values, f.Layers[0]->Values);
    EXPECT_EQ(f.Layers[0]->Reserved, -1);
    // The literal is split before the e because a hex escape takes in all hex digits that follow
    // it.
    EXPECT_EQ(f.Layers[0]->QuantityName, "unbestimmt/prim\xE4re Messgr\xF6\xDF" "e");
}

TEST(Messfeld, InitOtherTypes)
{
    CMessfeld points;
    // For type 1 the second size is the number of steps: 5 points with 8 steps give 5 columns of 8
    // cells, and Rows follows Columns.
    points.Init(1, 5, 8, 1, nullptr, false);
    EXPECT_EQ(points.Columns, 5);
    EXPECT_EQ(points.Rows, 5);
    EXPECT_EQ(points.Steps, 8);
    EXPECT_EQ(points.ZOffset, MF_UNDEF_INT);
    EXPECT_EQ(points.Depth, 0);
    for (const auto& column : points.Values)
        EXPECT_EQ(column.size(), 8u);

    CFarbProfil profile;
    profile.FromText("255 0 65280 ");
    CMessfeld list;
    list.Init(3, 10, 4, 1, &profile, true);
    ASSERT_EQ(list.Layers.size(), 1u);
    const CLayer* layer = list.Layers[0];
    EXPECT_EQ(layer->Values.size(), 10u);
    // Four rows are asked for, but with the last argument true the fourth holds texts, kept in
    // ColumnTexts, which leaves three numbers per column.
    EXPECT_EQ(layer->Values[0].size(), 3u);
    EXPECT_EQ(layer->ColumnTexts.Count(), 10);
    EXPECT_EQ(layer->Quantity, 9);
    EXPECT_EQ(list.RowQuantities, std::vector<int>(4, 0));
    EXPECT_EQ(list.RowNames.Count(), 4);
    EXPECT_TRUE(list.Consistent);
    EXPECT_EQ(layer->ColorProfile.ToText(), "255 0 65280 ");
    EXPECT_EQ(list.ColorProfile.ToText(), "255 0 65280 ");

    CMessfeld layered;
    layered.XRuler = {1, 2, 3};
    // Type 4 takes Steps from the number of layers. An XRuler that already has the right length, 3
    // here, survives Init.
    layered.Init(4, 3, 3, 5, nullptr, false);
    EXPECT_EQ(layered.Layers.size(), 5u);
    EXPECT_EQ(layered.Steps, 5);
    EXPECT_EQ(layered.XRuler, (std::vector<int>{1, 2, 3}));

    CMessfeld none;
    none.Values = {{1.0}};
    // Without layers there is nothing to load, so Values keeps what it held.
    none.Init(0, 3, 3, 0, nullptr, false);
    EXPECT_TRUE(none.Layers.empty());
    EXPECT_EQ(none.CurrentLayerIndex, -1);
    EXPECT_EQ(none.Values, (CDoubleVectorVector{{1.0}}));
}

TEST(Messfeld, SelectLayerStoresAndDiscards)
{
    CMessfeld f;
    MakeField(f, 3, 2, 2);
    f.Values[1][1] = 42;
    // Index -1 reloads the current layer and throws the edit away, so the original 11 returns; the
    // current index itself stores the edit.
    f.SelectLayer(-1);
    EXPECT_EQ(f.Values[1][1], 11);

    f.Values[1][1] = 42;
    f.SelectLayer(f.CurrentLayerIndex);
    EXPECT_EQ(f.Layers[0]->Values[1][1], 42);

    // Switching stores the current layer first and loads the other.
    f.Values[0][0] = 7;
    f.SelectLayer(1);
    EXPECT_EQ(f.Layers[0]->Values[0][0], 7);
    EXPECT_EQ(f.CurrentLayerIndex, 1);
    EXPECT_EQ(f.Values[0][0], MF_NO_VALUE);
    EXPECT_TRUE(f.CurrentLayer->NoValue);

    // An index beyond the layers only stores.
    f.Values[2][0] = 5;
    f.SelectLayer(5);
    EXPECT_EQ(f.CurrentLayerIndex, 1);
    EXPECT_EQ(f.Layers[1]->Values[2][0], 5);
    // Layer 1 was flagged as having no value while it was empty; storing the 5 has to clear the
    // flag.
    EXPECT_FALSE(f.Layers[1]->NoValue);

    // Below -1 nothing happens.
    f.Values[2][0] = 6;
    f.SelectLayer(-2);
    EXPECT_EQ(f.Values[2][0], 6);
    EXPECT_EQ(f.Layers[1]->Values[2][0], 5);
}

TEST(Messfeld, StoringAnInsertedColumnGrowsTheRuler)
{
    CMessfeld f;
    MakeField(f);
    f.InsertColumn(3);
    // The new column has no position yet. Storing lengthens the ruler by an undefined one, so that
    // ruler, matrix and layer agree in size.
    f.SelectLayer(f.CurrentLayerIndex);
    EXPECT_EQ(f.Columns, 4);
    ASSERT_EQ(f.XRuler.size(), 4u);
    EXPECT_EQ(f.XRuler[3], MF_UNDEF_INT);
    EXPECT_EQ(f.Layers[0]->Values.size(), 4u);
    EXPECT_FALSE(f.Consistent);
}

TEST(Messfeld, StoringCutsLongerLayerColumns)
{
    CMessfeld f;
    MakeField(f, 2, 2);
    // The working matrix still has 2 rows, so storing must shrink this column, not just overwrite
    // its first two cells.
    f.Layers[0]->Values[0].resize(6, 1.0);
    f.SelectLayer(0);
    EXPECT_EQ(f.Layers[0]->Values[0].size(), 2u);
}

TEST(Messfeld, StoringAnEmptyMatrixKeepsTheRows)
{
    CMessfeld f;
    MakeField(f, 2, 3);
    // With no column left to take a row count from, YRuler must still keep its 3 positions.
    f.Values.clear();
    f.SelectLayer(0);
    EXPECT_EQ(f.YRuler.size(), 3u);
    EXPECT_TRUE(f.Layers[0]->Values.empty());
}

// A position in millimetres at every magnitude of either sign, and around
// 2^31 and the largest a ruler holds: the nearest whole millimetre where
// that lies within the ruler's reach, else refused with the position as it
// was; never the marker of an undefined position.
TEST(Messfeld, RulerPositionsOverTheWholeRange)
{
    std::vector<double> positions{kNaN, kInf, -kInf};
    for (const double m : EndMagnitudes())
        positions.push_back(m);
    for (const double edge : {2147483648.0, static_cast<double>(MF_RULER_LIMIT)})
        for (const double d : {-1.0, -0.5, -0.49, 0.0, 0.49, 0.5, 1.0})
            positions.push_back(edge + d);
    for (const double p : positions)
        for (const double x : {p, -p}) {
            // std::round takes halves away from zero, so 2147483646.5 gives 2147483647. NaN fails
            // the comparison below and thereby counts as refused.
            const long double nearest = std::round(static_cast<long double>(x));
            const bool within = std::fabs(nearest) <= MF_RULER_LIMIT;
            int position = 12345;
            EXPECT_EQ(RulerPosition(x, position), within) << x;
            // The cast sits behind the condition because converting a real beyond the range of int
            // is undefined.
            EXPECT_EQ(position, within ? static_cast<int>(nearest) : 12345) << x;
            EXPECT_NE(position, MF_UNDEF_INT) << x;
        }
}

TEST(Messfeld, SetDimensionsSpreadsTheRulers)
{
    CMessfeld f;
    f.Init(0, 3, 3, 1, nullptr, false);
    f.SetDimensions(1000, 500, 0, 0);
    // Three columns leave two gaps of 500. The y positions run the other way, from the height down
    // to 0.
    EXPECT_EQ(f.XRuler, (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(f.YRuler, (std::vector<int>{500, 250, 0}));
    EXPECT_EQ(f.Width, 1000);
    EXPECT_TRUE(f.Consistent);

    CMessfeld one;
    one.Init(0, 1, 1, 1, nullptr, false);
    // A single column or row has no gap to divide the length by; its position must come out as 0.
    one.SetDimensions(1000, 500, 0, 0);
    EXPECT_EQ(one.XRuler, std::vector<int>{0});
    EXPECT_EQ(one.YRuler, std::vector<int>{0});

    CMessfeld odd;
    odd.Init(0, 4, 2, 1, nullptr, false);
    odd.SetDimensions(100, 10, 0, 0);
    // Three gaps over 100: 33.3 and 66.7 are cut to 33 and 66, and the last position is the full
    // width.
    EXPECT_EQ(odd.XRuler, (std::vector<int>{0, 33, 66, 100}));

    CMessfeld empty;
    empty.SetDimensions(10, 10, 0, 0);
    EXPECT_TRUE(empty.Consistent);
}

TEST(Messfeld, LargestFieldWorks)
{
    CMessfeld f;
    f.Init(MF_TYPE_2D_LAYERS, 1000, 1000, 32, nullptr, false);
    f.SetDimensions(10000, 10000, 0, 0);
    f.Values[999][999] = 3.5;
    f.SelectLayer(31);
    EXPECT_EQ(f.Layers[0]->Values[999][999], 3.5);
    f.Values[0][0] = 1;
    f.SelectLayer(0);
    EXPECT_EQ(f.Layers[31]->Values[0][0], 1);
    EXPECT_TRUE(f.Consistent);
    // Two values were stored, 3.5 in layer 0 and 1 in layer 31, so the count covers the current
    // layer alone.
    EXPECT_EQ(f.CountValues(), 1);
}

} // namespace
