// The report element line: fields, parameters by kind, and what comes back.
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/LocaleGuard.h"

namespace {

using ElementLine = ReportTest;

TEST_F(ElementLine, ReadsAndWritesLinesByKind)
{
    struct Case {
        const char* line;
        const char* written;
        int parameter1;
        std::vector<int> extra;
    };
    const Case cases[] = {
        // Eight fields come back with a trailing '|'.
        {"32|Text||0|0|100|150|16777215", "32|Text||0|0|100|150|16777215|", -1, {}},
        {"32|Text||0|0|100|150|16777215|3", "32|Text||0|0|100|150|16777215|3", 3, {}},
        // A table whose options are no number shows lines and frame.
        {"4|Table|resource0001.txt|1|2|3|4|0|abc", "4|Table|resource0001.txt|1|2|3|4|0|3", 3, {}},
        {"256|Props||0|0|9|9|0|11", "256|Props||0|0|9|9|0|11", 11, {}},
        {"256|Props||0|0|9|9|0|11|2", "256|Props||0|0|9|9|0|11|2", 11, {2}},
        {"256|Props||0|0|9|9|0|11|2|7", "256|Props||0|0|9|9|0|11|2|7", 11, {2}},
        // A kind the program doesn't know keeps its texts but writes empty fields.
        {"5|Odd|x|1|2|3|4|0|a|b", "5|Odd|x|1|2|3|4|0||", -1, {}},
        // Labels keep their parameters as they are.
        {"64|Label||1|2|3|4|0|7,9|x", "64|Label||1|2|3|4|0|7,9|x", 7, {}},
        // Rectangle fields that are no integer read -1; so does the kind.
        {"k|c||a|2|3.5|4|0", "-1|c||-1|2|-1|4|0|", -1, {}},
        {"70000|c||1|2|3|4|0", "-1|c||1|2|3|4|0|", -1, {}},
        // The colour's 32 bits survive either way they were written.
        {"16|c||1|2|3|4|4294967295|1", "16|c||1|2|3|4|-1|1", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto element = ElementOf(c.line);
        EXPECT_EQ(element->Parameter1, c.parameter1);
        EXPECT_EQ(element->ExtraParameters, c.extra);
        EXPECT_EQ(element->ToText(), c.written);
        // What was written reads back to itself (empty fields of unknown
        // kinds are not kept: a trailing '|' ends the line).
        if (element->Kind != 5) {
            EXPECT_EQ(ElementOf(c.written)->ToText(), c.written);
        }
    }
}

TEST_F(ElementLine, RefusesShortLinesAndColoursThatAreNoNumber)
{
    for (const char* line : {"", "1|a|b|1|2|3|4", "1|a|b|1|2|3|4|white", "1|a|b|1|2|3|4|1E300|2"}) {
        CReportElement element;
        int calls = 0;
        EXPECT_FALSE(element.FromText(line, "/base/", [&](int) { return ++calls > 0; })) << line;
        // The base folder and the callback are taken even so.
        EXPECT_EQ(element.BaseFolder, "/base/");
        EXPECT_TRUE(element.NotifyChanged());
        EXPECT_EQ(element.Kind, 0);
    }
    CReportElement without;
    EXPECT_FALSE(without.NotifyChanged());
}

TEST_F(ElementLine, ColourReadsUnderEitherDecimalSeparator)
{
    for (const FormatSettings& locale : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(locale);
        for (const char* colour : {"255.9", "255,9", "255"}) {
            auto element = ElementOf(std::string("32|c||0|0|1|1|") + colour);
            EXPECT_EQ(element->Color, 255u) << colour;
        }
    }
}

TEST_F(ElementLine, SeparatorsInFieldsBecomeBlanks)
{
    auto element = ElementOf("1|plot||0|0|10|10|0|3|value\x1F" "5001");
    element->Caption = "left|right\r\nnext";
    element->Parameters.push_back("p|q");
    element->AttributeList->Items[0].Text = "a|b\x1E" "c";
    const std::string line = element->ToText();
    EXPECT_EQ(line, "1|left right  next||0|0|10|10|0|3|a b c\x1F" "5001|p q");
    EXPECT_EQ(element->Caption, "left right  next");
    EXPECT_EQ(ElementOf(line)->ToText(), line);
}

TEST_F(ElementLine, AttributeListTravelsAsParameterTwo)
{
    const std::string list = "wall\x1F" "5001\x1E" "Halle 3\x1F" "5003\x1E" "21.5\xB0" "C\x1F" "5007";
    auto element = ElementOf("8|3D||0|0|100|80|16777215|0|" + list);
    ASSERT_NE(element->AttributeList, nullptr);
    ASSERT_EQ(element->AttributeList->Items.size(), 3u);
    EXPECT_EQ(element->AttributeList->Items[1], (CTextItem{"Halle 3", "5003"}));
    element->Parameter1 = 5;
    EXPECT_EQ(element->ToText(), "8|3D||0|0|100|80|16777215|5|" + list);
    // A single parameter writes no list, even when the element has one.
    auto single = ElementOf("8|3D||0|0|100|80|16777215|0");
    single->AttributeList = CAttributeList::FromText(list, '\x1E', '\x1F');
    EXPECT_EQ(single->ToText(), "8|3D||0|0|100|80|16777215|0");
}

TEST_F(ElementLine, HitTestFindsEdgesAndInterior)
{
    // An element 20 wide and 40 high: grips of 3 and 4 units.
    struct Case {
        int x, y, mode;
        short result;
        std::uint16_t edges;
        Qt::CursorShape cursor;
    };
    const Case cases[] = {
        {5, 5, 0, 0, 0, Qt::ArrowCursor},       // outside
        {15, 35, 0, -1, 0, Qt::ArrowCursor},    // inside, no cursor change
        {11, 30, 2, 8, 8, Qt::SizeHorCursor},   // left band of the middle
        {11, 30, 1, 0, 0, Qt::SizeHorCursor},
        {29, 30, 2, 2, 2, Qt::SizeHorCursor},
        {15, 30, 2, 15, 15, Qt::SizeAllCursor}, // interior
        {15, 30, 1, 0, 0, Qt::SizeAllCursor},
        {11, 21, 2, 9, 9, Qt::SizeFDiagCursor}, // top left
        {29, 21, 2, 3, 3, Qt::SizeBDiagCursor},
        {11, 59, 2, 12, 12, Qt::SizeBDiagCursor},
        {29, 59, 2, 6, 6, Qt::SizeFDiagCursor},
        {20, 59, 2, 4, 4, Qt::SizeVerCursor},
        {31, 30, 2, 0, 0, Qt::ArrowCursor},
    };
    auto element = ElementOf("32|t||10|20|30|60|0|3");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " mode " << c.mode);
        element->HitCursor = Qt::ArrowCursor;
        EXPECT_EQ(element->HitTest(c.x, c.y, c.mode), c.result);
        EXPECT_EQ(element->EdgeFlags, c.edges);
        EXPECT_EQ(element->HitCursor, c.cursor);
    }
}

} // namespace
