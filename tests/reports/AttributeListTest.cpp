// Attribute lists: taken from a field, written and read as text, localised.
#include "reports/AttributeList.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/LocaleGuard.h"

#include "platform/DateTime.h"

namespace {

using AttributeList = ReportTest;

// Gives the texts of a list in item order, without their ids, so that a test can compare a whole
// list at once. Tests that look at a single attribute rely on the same order and address it by
// position.
std::vector<std::string> Values(const CAttributeList& list)
{
    std::vector<std::string> values;
    for (const CTextItem& item : list.Items)
        values.push_back(item.Text);
    return values;
}

TEST_F(AttributeList, TakesTheFifteenAttributesOfAField)
{
    // Dates and decimal separators in the expected texts follow the format settings, so they are
    // fixed before the list is made.
    LocaleGuard guard(FormatSettings::English());
    CMessfeld field;
    MakeField(field);
    field.Location = "Halle 3";
    field.Company = "Bau GmbH";
    field.Editor = "Jörg";
    field.Date = EncodeDate(2024, 3, 1) + EncodeTime(14, 5, 0, 0);
    field.Memo = "first[NL]second";
    field.RoomTemperature = 21.5;
    field.Material = "Estrich";
    field.DryDensity = 1.9;
    field.CurrentLayer->QuantityName = "Feuchte";
    auto list = CAttributeList::FromMessfeld(field);
    const std::vector<std::string> ids = {"5001", "5003", "5004", "5005", "5006", "5544", "4986", "5043",
                                          "5007", "5022", "5008", "5013", "5023", "5024", "5025"};
    ASSERT_EQ(list->Items.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(list->Items[i].Object, ids[i]);
    // The sixth text is today's date, not the field's; the [NL] mark in the memo becomes a space.
    // The literal is split after \xB0 because the C that follows would be read as another hex
    // digit.
    EXPECT_EQ(Values(*list), (std::vector<std::string>{"wall", "Halle 3", "01/03/2024 14:05:00", "Bau GmbH", "Jörg",
                                                       DateTimeToStr(Date()), "first second", "Feuchte",
                                                       "21.5\xB0" "C", "not available", "not available", "Estrich",
                                                       "1.9kg/dm\xB3", "not available", "not available"}));
    // Numbers become text while the list is built, so the decimal comma shows only in a list made
    // anew. Item 8 is the room temperature.
    LocaleGuard german(FormatSettings::German());
    EXPECT_EQ(CAttributeList::FromMessfeld(field)->Items[8].Text, "21,5\xB0" "C");
}

TEST_F(AttributeList, MaterialConstantsReplaceTheFieldsOwn)
{
    LocaleGuard guard(FormatSettings::English());
    CMessfeld field;
    MakeField(field);
    field.DryDensity = 2;
    field.EquilibriumWaterContent = 3;
    struct Case {
        unsigned material;
        std::vector<std::string> values;
    };
    // Materials 0 and 14 leave the field's own 2 and 3 in place. Material 1 brings its own
    // constants, while 12 and 13 give no values even though the field has some.
    const Case cases[] = {
        {0, {"2kg/dm\xB3", "3%", "not available"}},
        {1, {"0.53kg/dm\xB3", "12%", "60%"}},
        {12, {"not available", "not available", "not available"}},
        {13, {"not available", "not available", "not available"}},
        {14, {"2kg/dm\xB3", "3%", "not available"}},
    };
    for (const Case& c : cases) {
        field.CurrentLayer->Material = c.material;
        const std::vector<std::string> values = Values(*CAttributeList::FromMessfeld(field));
        // The three values that depend on the material are the last of the fifteen, at positions
        // 12 to 14.
        EXPECT_EQ(std::vector<std::string>(values.begin() + 12, values.end()), c.values) << c.material;
    }
}

TEST_F(AttributeList, TextRoundTripsAndLocalises)
{
    // Each item is value, \x1F, id, with \x1E between items. The literals are split so that the
    // digits of an id do not become part of the hex escape.
    const std::string text = "wall\x1F" "5001\x1E" "\x1F" "5003\x1E" "loose\x1E" "x\x1F" "abc\x1E" "y\x1F" "99999";
    auto list = CAttributeList::FromText(text, '\x1E', '\x1F');
    ASSERT_EQ(list->Items.size(), 5u);
    // An item without value separator is an id without value.
    EXPECT_EQ(list->Items[2], (CTextItem{"", "loose"}));
    // The loose item gains its value separator on writing, so this text differs from the one read.
    // A text with all its separators, as in the next check, comes back unchanged.
    EXPECT_EQ(list->ToText('\x1E', '\x1F'), "wall\x1F" "5001\x1E" "\x1F" "5003\x1E" "\x1F" "loose\x1E" "x\x1F"
                                            "abc\x1E" "y\x1F" "99999");
    const std::string plain = "wall\x1F" "5001\x1E" "\x1F" "5003";
    EXPECT_EQ(CAttributeList::FromText(plain, '\x1E', '\x1F')->ToText('\x1E', '\x1F'), plain);
    // Empty text gives no item at all, not one empty item.
    EXPECT_TRUE(CAttributeList::FromText("", '\x1E', '\x1F')->Items.empty());

    // Captions in the language asked for; ids without text stay as they are.
    EXPECT_EQ(list->Localise(0), (CTextItemVector{{"name", "wall"}, {"location", ""}, {"loose", ""}, {"abc", "x"},
                                                 {"99999", "y"}}));
    // Localising leaves the ids in the list, so the same list can be asked again in another
    // language.
    EXPECT_EQ(list->Localise(CTexts::German)[1], (CTextItem{"Ort", ""}));
}

} // namespace
