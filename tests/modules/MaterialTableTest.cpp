/*
 * Checks the material table and its two lookups, one for names by language and one for numeric
 * constants. The lookups report failure differently: a name lookup answers with a text of question
 * marks, a constant lookup with -1.0.
 */
#include "modules/MaterialTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MaterialTable, HoldsFourteenMaterialsInIdOrder)
{
    EXPECT_EQ(MaterialCount(), 14);
    // Position and id must agree, so a row inserted or moved in the middle fails here.
    for (int i = 0; i < MaterialTableCount; ++i)
        EXPECT_EQ(MaterialTable[i].MaterialId, i);
    EXPECT_STREQ(MaterialTable[3].German, "Zementestrich");
    EXPECT_STREQ(MaterialTable[13].German, "[unbestimmt/ mehrere Stoffe]");
    EXPECT_STREQ(MaterialTable[13].English, "[undefined/several materials]");
}

TEST(MaterialTable, NamesByLanguage)
{
    const struct {
        int material;
        int language;
        const char* expected;
    } cases[] = {
        {1, 0, "Weichholz"},
        {1, 1, "soft wood"},
        {10, 2, "Beton C20/25"},
        {10, 1, "concret C20/25"},
        {12, 1, "Moist.-Index"},
        {12, 3, "Feuchteindex"}, // a language file has no material names: German
        {0, 0, "?0?"},
        {0, 1, "?0?"},
        {0, 2, "?0?"},
        {0, 3, "?0?"},
        {14, 0, "??"},
        {-1, 0, "??"},
        {5, 4, "??"},
        {5, -1, "??"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LookupMaterialText(c.material, c.language), c.expected) << c.material << "/" << c.language;
}

TEST(MaterialTable, ConstantsAndOutOfRange)
{
    // -1.0 stands both for arguments out of range and for the rows 0, 12 and 13, which are in the
    // table.
    const struct {
        int material;
        int constant;
        double expected;
    } cases[] = {
        {1, 0, 0.53},  {8, 2, 75.4},  {1, 3, 60.0},  {11, 1, 1.8},  {4, 2, 14.9},
        {0, 0, -1.0},  {12, 1, -1.0}, {13, 2, -1.0}, {14, 0, -1.0}, {1, 4, -1.0},
        {-1, 0, -1.0}, {1, -1, -1.0},
    };
    // The cast turns -1 into the largest unsigned value, so a negative argument arrives as one far
    // above the range.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MaterialConstant(static_cast<unsigned int>(c.material), static_cast<unsigned int>(c.constant)), c.expected)
            << c.material << "/" << c.constant;
}

} // namespace
