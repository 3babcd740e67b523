/*
 * Checks how material records are built from an id alone or from '|'-separated text, how they are
 * written back, and how a vector of them hands out ids. The built-in records fill indexes 0 to 13
 * with ids equal to their index. User records follow with ids counting down from -1, so the tests
 * add the built-in ones first and find the first user record at index 14. Tests of the text form
 * run under both the German and the English decimal separator, which a guard holds in place during
 * the test body.
 */
#include "app/MaterialRecords.h"

#include "platform/Locale.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The guard is made in SetUp and dropped in TearDown, so a test body runs wholly under one
// separator and the next parameter starts with a guard of its own.
class MaterialRecordsUnderLocale : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override { guard_ = std::make_unique<LocaleGuard>(GetParam()); }
    void TearDown() override { guard_.reset(); }
    // Gives a string rather than the bare char: "|0" plus a char would move the pointer instead of
    // joining text.
    std::string Sep() const { return std::string(1, GetParam().DecimalSeparator); }
    std::unique_ptr<LocaleGuard> guard_;
};

TEST(MaterialRecords, BuiltInRecordsTakeTheMaterialConstants)
{
    CCalDataVector records;
    records.AddBuiltInRecords();
    ASSERT_EQ(records.Count(), 14);
    for (int i = 0; i < records.Count(); ++i) {
        EXPECT_EQ(records[i]->Id, i);
        EXPECT_EQ(records[i]->Name, "");
        EXPECT_EQ(records[i]->NumberList.Count(), 0);
    }
    // Ids 12 and 13 carry -1 in all three values while id 0 carries zeros, so a negative value is
    // legitimate in a record and differs from zero.
    const struct {
        int id;
        double dry, equilibrium, saturation;
    } cases[] = {
        {0, 0, 0, 0}, {1, 0.53, 12, 60}, {8, 0.4, 4.8, 75.4}, {12, -1, -1, -1}, {13, -1, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_DOUBLE_EQ(records[c.id]->DryDensity, c.dry);
        EXPECT_DOUBLE_EQ(records[c.id]->EquilibriumContent, c.equilibrium);
        EXPECT_DOUBLE_EQ(records[c.id]->SaturationContent, c.saturation);
    }
    EXPECT_EQ(CCalData(-3).DryDensity, 0.0);
}

TEST_P(MaterialRecordsUnderLocale, TextFormWithTheUsersSeparator)
{
    // Record 1 has an empty name, so its text starts with the '|' that ends the name. Only 0.53
    // has a fraction; 12 and 60 are written without one.
    EXPECT_EQ(CCalData(1).WriteToText(), "|0" + Sep() + "53|12|60");
    CCalData record(-2, "Estrich A|2" + Sep() + "1|3|7" + Sep() + "5");
    EXPECT_EQ(record.Id, -2);
    EXPECT_EQ(record.Name, "Estrich A");
    EXPECT_DOUBLE_EQ(record.DryDensity, 2.1);
    EXPECT_DOUBLE_EQ(record.EquilibriumContent, 3.0);
    EXPECT_DOUBLE_EQ(record.SaturationContent, 7.5);
    EXPECT_EQ(record.WriteToText(), "Estrich A|2" + Sep() + "1|3|7" + Sep() + "5");
}

// A record written under one convention still reads under the other, so a
// change of the user's locale drops no material.
TEST_P(MaterialRecordsUnderLocale, ReadsEitherDecimalSeparator)
{
    // Each of the two texts is read under each of the two locales, so half of the reads meet a
    // separator that is not the current one.
    for (const char* text : {"Estrich A|2.1|3|7.5", "Estrich A|2,1|3|7,5"}) {
        CCalData record(-1, text);
        EXPECT_EQ(record.Id, -1) << text;
        EXPECT_DOUBLE_EQ(record.DryDensity, 2.1) << text;
        EXPECT_DOUBLE_EQ(record.SaturationContent, 7.5) << text;
    }
}

// A rejected text gives up the id it was offered: -4 goes in, 0 comes out. With too few fields the
// name stays empty as well. With enough fields but an unreadable number the name is kept, yet no
// value is: "A|1|2.5.1|3" leaves the density at 0 although its 1 reads well.
TEST_P(MaterialRecordsUnderLocale, RejectedTextsGiveIdZeroAndNoValues)
{
    const struct {
        const char* text;
        const char* name;
    } cases[] = {
        {"A|1|2", ""},
        {"", ""},
        {"A", ""},
        {"A|x|2|3", "A"},
        {"A|1|2|", ""}, // the last '|' adds no field
        {"A|1|2|x|y", "A"},
        {"A|1|2.5.1|3", "A"},
    };
    for (const auto& c : cases) {
        CCalData record(-4, c.text);
        EXPECT_EQ(record.Id, 0) << c.text;
        EXPECT_EQ(record.DryDensity, 0.0) << c.text;
        EXPECT_EQ(record.EquilibriumContent, 0.0) << c.text;
        EXPECT_EQ(record.SaturationContent, 0.0) << c.text;
        EXPECT_EQ(record.Name, c.name) << c.text;
    }
}

// The name ends where three numbers in a row can follow it. In "A|B|1|2|3" B is no number, so it
// joins the name. A doubled '|' stands for one in the name, so "A|||1|2|3" is the name "A|", then
// the separator. The first field is a name even when it looks like a number, as "-1E-6" does.
TEST_P(MaterialRecordsUnderLocale, AcceptedTextForms)
{
    const struct {
        const char* text;
        const char* name;
        double dry, equilibrium, saturation;
    } cases[] = {
        {"A|1|2|3|", "A", 1, 2, 3},
        {"A|1|2|3|x", "A", 1, 2, 3},    // later fields are ignored
        {"|0|0|0", "", 0, 0, 0},        // the form dialog writes 0 for a missing value
        {"A|B|1|2|3", "A|B", 1, 2, 3},  // a '|' typed into the name
        {"A||B|1|2|3", "A|B", 1, 2, 3}, // the written form of that name
        {"A|||1|2|3", "A|", 1, 2, 3},
        {"-1E-6|1E20|-0.5|12", "-1E-6", 1e20, -0.5, 12},
    };
    for (const auto& c : cases) {
        CCalData record(-7, c.text);
        EXPECT_EQ(record.Id, -7) << c.text;
        EXPECT_EQ(record.Name, c.name) << c.text;
        EXPECT_DOUBLE_EQ(record.DryDensity, c.dry) << c.text;
        EXPECT_DOUBLE_EQ(record.EquilibriumContent, c.equilibrium) << c.text;
        EXPECT_DOUBLE_EQ(record.SaturationContent, c.saturation) << c.text;
    }
}

// Whatever the user names a material, its text reads back to the same record.
TEST_P(MaterialRecordsUnderLocale, TextRoundTripKeepsNameAndValues)
{
    // "Beton|2" is the trap here: its 2 would read as the density if the '|' of the name were not
    // doubled on writing. "|" and "x||y|" put such bars right beside the separator, and the last
    // name has outer spaces and non-ASCII bytes, which must not be trimmed or changed.
    for (const char* name : {"Estrich A", "A|B", "Beton|2", "|", "x||y|", "", " Stein \xE4\xDF "}) {
        CCalData record(-1, "x|0|0|0");
        record.Name = name;
        record.DryDensity = 1.234567;
        record.EquilibriumContent = 2.5;
        // A fixed six-decimal format would write this as 0.000000 and lose it.
        record.SaturationContent = 1e-7;
        CCalData read(-5, record.WriteToText());
        EXPECT_EQ(read.Id, -5) << name;
        EXPECT_EQ(read.Name, name);
        EXPECT_DOUBLE_EQ(read.DryDensity, 1.234567) << name;
        EXPECT_DOUBLE_EQ(read.EquilibriumContent, 2.5) << name;
        EXPECT_DOUBLE_EQ(read.SaturationContent, 1e-7) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, MaterialRecordsUnderLocale,
                         ::testing::Values(FormatSettings::German(), FormatSettings::English()));

TEST(MaterialRecords, HasEntryComparesDecimalText)
{
    CCalData record(3);
    EXPECT_FALSE(record.HasEntry(0));
    EXPECT_FALSE(record.HasEntry(-1));
    record.NumberList.Add("12");
    record.NumberList.Add("-7");
    EXPECT_TRUE(record.HasEntry(12));
    EXPECT_TRUE(record.HasEntry(-7));
    // An entry must match whole: 7 is not found in "-7", nor 1 in "12".
    EXPECT_FALSE(record.HasEntry(7));
    EXPECT_FALSE(record.HasEntry(1));
}

TEST(MaterialRecords, UserRecordsTakeIdsInReadingOrderAndSkipRejected)
{
    CCalDataVector records;
    records.AddBuiltInRecords();
    // The result counts accepted texts, 3 of 4. The rejected one has only three fields and uses up
    // no id, so B gets -2 right after A's -1.
    EXPECT_EQ(records.AddUserRecords({"A|1|2|3", "bad|1|2", "B|4|5|6", "C|7|8|9"}), 3);
    ASSERT_EQ(records.Count(), 17);
    EXPECT_EQ(records[14]->Id, -1);
    EXPECT_EQ(records[15]->Id, -2);
    EXPECT_EQ(records[15]->Name, "B");
    EXPECT_EQ(records[16]->Id, -3);
    EXPECT_EQ(records.NewUserId(), -4);

    const auto entries = records.UserRecordEntries();
    ASSERT_EQ(entries.size(), 3u);
    // The key is "material" followed by the id, whose minus sign serves as the hyphen. Built-in
    // records are left out: 17 records give 3 entries.
    EXPECT_EQ(entries[0].first, "material-1");
    EXPECT_EQ(entries[0].second, "A|1|2|3");
    EXPECT_EQ(entries[2].first, "material-3");
    EXPECT_EQ(entries[2].second, "C|7|8|9");
}

// After a delete, 13 minus the count would repeat an id still in use; the
// store keys records by id, so one of the two would vanish from it.
TEST(MaterialRecords, NewIdAfterDeleteIsFree)
{
    CCalDataVector records;
    records.AddBuiltInRecords();
    EXPECT_EQ(records.NewUserId(), -1);
    records.AddUserRecords({"A|1|2|3", "B|4|5|6", "C|7|8|9"});
    // Delete takes an index, not an id.
    ASSERT_TRUE(records.Delete(14)); // A (-1) goes; B -2 and C -3 stay
    // With 16 records left, 13 - 16 would give -3, which C still holds.
    EXPECT_EQ(records.NewUserId(), -4);
    records.Add(std::make_unique<CCalData>(records.NewUserId(), "D|1|1|1"));
    std::vector<std::string> keys;
    for (const auto& entry : records.UserRecordEntries())
        keys.push_back(entry.first);
    EXPECT_EQ(keys, (std::vector<std::string>{"material-2", "material-3", "material-4"}));
    // One deleted and one added leaves 17 records, so the valid indexes are 0 to 16 and 17 is just
    // past the end.
    EXPECT_FALSE(records.Delete(17));
    EXPECT_FALSE(records.Delete(-1));
    EXPECT_EQ(records.At(17), nullptr);
}

// Saved under ',' and loaded under '.', every material survives with its
// name and values.
TEST(MaterialRecords, StoredRecordsSurviveALocaleChange)
{
    std::vector<std::string> stored;
    {
        LocaleGuard german(FormatSettings::German());
        CCalDataVector records;
        records.AddBuiltInRecords();
        records.Add(std::make_unique<CCalData>(records.NewUserId(), "Estrich|2,1|3,5|7"));
        // The id is asked for after the previous record was added; asking for both ids beforehand
        // would give -1 twice.
        records.Add(std::make_unique<CCalData>(records.NewUserId(), "Lehm|Stroh|1,4|4|20"));
        for (const auto& entry : records.UserRecordEntries())
            stored.push_back(entry.second);
    }
    LocaleGuard english(FormatSettings::English());
    CCalDataVector records;
    records.AddBuiltInRecords();
    ASSERT_EQ(records.AddUserRecords(stored), 2);
    EXPECT_EQ(records[14]->Name, "Estrich");
    EXPECT_DOUBLE_EQ(records[14]->EquilibriumContent, 3.5);
    EXPECT_EQ(records[15]->Name, "Lehm|Stroh");
    EXPECT_DOUBLE_EQ(records[15]->DryDensity, 1.4);
    EXPECT_EQ(records[15]->WriteToText(), "Lehm||Stroh|1.4|4|20");
}

} // namespace
