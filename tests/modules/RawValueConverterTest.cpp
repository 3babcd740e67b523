/*
 * Checks how MG2AnsiString_Converter turns the raw byte fields of a record into a text and a
 * number, and how CDblVec stores and prints values. A converter is built from a source quantity, a
 * target quantity and a field index, optionally followed by material lists and the field and
 * quantity of a divisor. Record supplies the bytes, and ConvertField runs one conversion and
 * returns both results. The texts depend on the number format and some dates on the clock; both
 * are shared settings that the tests replace for their own duration.
 */
#include "modules/DblVec.h"
#include "modules/RawValueConverter.h"

#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A record of byte fields; Pointers() gives the converter's view of it.
class Record {
public:
    explicit Record(std::vector<std::vector<std::uint8_t>> fields) : fields_(std::move(fields))
    {
        for (auto& f : fields_)
            pointers_.push_back(f.data());
    }
    const std::uint8_t* const* Pointers() const { return pointers_.data(); }

private:
    std::vector<std::vector<std::uint8_t>> fields_;
    // These point into the buffers of fields_, so the inner vectors must keep their size once the
    // constructor has run.
    std::vector<const std::uint8_t*> pointers_;
};

// Low byte first: 1000 is 03E8 and becomes E8 03. Negative numbers keep their two's complement
// pattern, so -1 and 65535 give the same bytes.
std::vector<std::uint8_t> Le16(int v)
{
    return {static_cast<std::uint8_t>(v & 0xFF), static_cast<std::uint8_t>((v >> 8) & 0xFF)};
}

struct Converted {
    std::string text;
    double value;
};

Converted ConvertField(const MG2AnsiString_Converter& converter, const Record& record)
{
    // The odd start value shows whether the converter writes the number at all: where 0.0 is
    // expected, an untouched value would fail.
    Converted c{std::string(), -999.0};
    c.text = converter.Convert(record.Pointers(), &c.value);
    return c;
}

// Material names with their divisors, as the device import builds them.
class MaterialLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            // The list entry carries the address of the divisor, so the array must live as long as
            // the list; both are members of the fixture.
            names.AddObject("n" + std::to_string(i), &divisors[i]);
            texts.Add("t" + std::to_string(i));
        }
    }
    MG2AnsiString_Converter Moisture(int source = 2) const
    {
        // Field 0 holds the raw moisture and field 1 the material index, whose quantity is 22.
        return MG2AnsiString_Converter(source, source, 0, &names, &texts, 1, 22);
    }
    int divisors[4] = {1, 100, 3, 0};
    TStringList names;
    TStringList texts;
    LocaleGuard locale{FormatSettings::German()};
};

TEST_F(MaterialLists, MoistureIsDividedByTheDivisorOfItsMaterial)
{
    // 1234 with material 1 is 1234 / 100 = 12.34. Unlike the moisture, the index is read as
    // signed: FFFF means -1, no material, and not a position beyond the list. For 1000 / 3 the
    // text is shortened while the number keeps its full precision.
    const struct {
        int raw;
        int index;
        const char* text;
        double value;
    } cases[] = {
        {1000, 0, "1000", 1000.0},
        {1000, 1, "10", 10.0},
        {1234, 1, "12,34", 12.34},
        {1000, 2, "333,333", 1000.0 / 3.0},
        {1000, -1, "1000", 1000.0}, // no material: divisor 1
        {65535, 1, "655,35", 655.35}, // the raw value is unsigned
        // No divisor known: no value rather than a wrongly scaled one.
        {1000, 3, "", 0.0},          // divisor 0
        {1000, 4, "", 0.0},          // index beyond the list
    };
    for (const auto& c : cases) {
        const Converted r = ConvertField(Moisture(), Record({Le16(c.raw), Le16(c.index)}));
        EXPECT_EQ(r.text, c.text) << c.raw << "/" << c.index;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.raw << "/" << c.index;
    }
    for (int source : {3, 4})
        EXPECT_EQ(ConvertField(Moisture(source), Record({Le16(1000), Le16(1)})).text, "10");
}

TEST_F(MaterialLists, DivisorAppliesOnlyWithAMaterialIndexField)
{
    // One record serves all the conversions: with the divisor applied it would give "10", so
    // "1000" shows that it was left out.
    const Record record({Le16(1000), Le16(1)});
    // Divisor quantity other than the material index, no names, or a
    // quantity that is no moisture: the raw value.
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(2, 2, 0, &names, &texts, 1, 23), record).text, "1000");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(2, 2, 0, nullptr, &texts, 1, 22), record).text, "1000");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(24, 24, 0, &names, &texts, 1, 22), record).text, "1000");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(2, 2, 0, &names, &texts, -1, 22), record).text, "1000");
}

TEST_F(MaterialLists, MaterialIndexGivesTextAndName)
{
    const MG2AnsiString_Converter converter(22, 25, 0, &names, &texts, -1, -1);
    // The entry of the texts comes first, then the name, joined by a semicolon. Such a result has
    // no number, so the value is 0.
    EXPECT_EQ(ConvertField(converter, Record({Le16(2)})).text, "t2;n2");
    EXPECT_EQ(ConvertField(converter, Record({Le16(2)})).value, 0.0);
    EXPECT_EQ(ConvertField(converter, Record({Le16(4)})).text, "");
    EXPECT_EQ(ConvertField(converter, Record({Le16(-1)})).text, "");
    // Leaves three texts beside four names, so index 3 is valid in one list only and must not be
    // used.
    texts.Delete(3);
    EXPECT_EQ(ConvertField(converter, Record({Le16(3)})).text, ""); // beyond the shorter list
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(22, 25, 0, &names, nullptr, -1, -1), Record({Le16(2)})).text, "");
}

TEST(RawValueConverter, LikeIntoLikeReadsTheCatalogueWidth)
{
    LocaleGuard locale(FormatSettings::German());
    // The catalogue's width decides how the bytes are read: two bytes as unsigned, four as signed,
    // low byte first. E8 03 is 232 + 3 x 256 = 1000. A width that cannot be read as an integer
    // gives the text "0" here, not an empty one.
    const struct {
        int quantity;
        std::vector<std::uint8_t> bytes;
        const char* text;
        double value;
    } cases[] = {
        {2, {0xE8, 0x03}, "1000", 1000.0},
        {1, {0xFF, 0xFF}, "65535", 65535.0},               // width 2, unsigned
        {14, {0xFF, 0xFF, 0xFF, 0xFF}, "-1", -1.0},         // width 4, signed
        {59, {0x00, 0x00, 0x00, 0x80}, "-2147483648", -2147483648.0},
        {8, {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0}, "0", 0.0}, // "double": nothing read
        {6, std::vector<std::uint8_t>(10, 0x31), "0", 0.0},  // width 10: no value
    };
    for (const auto& c : cases) {
        const Converted r = ConvertField(MG2AnsiString_Converter(c.quantity, c.quantity, 0), Record({c.bytes}));
        EXPECT_EQ(r.text, c.text) << c.quantity;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.quantity;
    }
}

TEST(RawValueConverter, PointInTimeWithoutFieldIsNow)
{
    LocaleGuard locale(FormatSettings::German());
    // Day 41425 plus a quarter of a day, so the expected number does not depend on when the test
    // runs.
    ManualClock clock(1000, 41425.25);
    SetClockSource(&clock);
    const Record none({});
    // A field index of -1 means that there is no field, so the empty record is never read. Just
    // the point in time has an answer then; quantity 2 below gives nothing.
    const Converted now = ConvertField(MG2AnsiString_Converter(10, 10, -1), none);
    EXPECT_EQ(now.text, "41425,25");
    EXPECT_DOUBLE_EQ(now.value, 41425.25);
    const Converted other = ConvertField(MG2AnsiString_Converter(2, 2, -1), none);
    EXPECT_EQ(other.text, "");
    EXPECT_EQ(other.value, 0.0);
    // The clock is a local object, so the shared pointer to it must be withdrawn before the test
    // returns.
    SetClockSource(nullptr);
}

class ConverterUnderLocale : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override
    {
        guard_ = std::make_unique<LocaleGuard>(GetParam());
        SetClockSource(&clock_);
    }
    void TearDown() override
    {
        // Withdraws the pointer to clock_ while the fixture still exists.
        SetClockSource(nullptr);
        guard_.reset();
    }
    std::string Sep() const { return std::string(1, GetParam().DecimalSeparator); }
    ManualClock clock_{1000, 46000.5}; // in 2025
    std::unique_ptr<LocaleGuard> guard_;
};

// 31.05.13 14:05:59 as digit values and as characters.
const std::vector<std::uint8_t> kDigits = {1, 3, 0, 5, 3, 1, 1, 4, 0, 5, 5, 9};
const std::vector<std::uint8_t> kChars = {'1', '3', '0', '5', '3', '1', '1', '4', '0', '5', '5', '9'};

TEST_P(ConverterUnderLocale, CalendarGivesDateTimeAndPointInTime)
{
    // Source 18 stores each digit as a number and 47 as a character, both in the order year,
    // month, day, hour, minute, second. Both must give the same results.
    for (int source : {18, 47}) {
        SCOPED_TRACE(source);
        const Record record({source == 18 ? kDigits : kChars});
        const Converted date = ConvertField(MG2AnsiString_Converter(source, 6, 0), record);
        EXPECT_EQ(date.text, "31.05.13");
        EXPECT_DOUBLE_EQ(date.value, EncodeDate(2013, 5, 31));
        const Converted time = ConvertField(MG2AnsiString_Converter(source, 7, 0), record);
        EXPECT_EQ(time.text, "14:05:59");
        EXPECT_DOUBLE_EQ(time.value, EncodeTime(14, 5, 59, 0));
        const Converted point = ConvertField(MG2AnsiString_Converter(source, 10, 0), record);
        // 14:05:59 is 50759 seconds, and 50759 / 86400 = 0.5874884259. The decimal separator
        // follows the format settings, while the date text above has dots under both.
        EXPECT_EQ(point.text, "41425" + Sep() + "5874884259");
        EXPECT_NEAR(point.value, 41425.5874884259, 1e-9);
        EXPECT_EQ(ConvertField(MG2AnsiString_Converter(source, 25, 0), record).text, "");
    }
}

// A two-digit year lies in the century of the current date.
TEST_P(ConverterUnderLocale, CalendarYearInTheCurrentCentury)
{
    // With a clock in 2105 the year digits 13 mean 2113; a fixed century would still give 2013.
    clock_.SetNow(EncodeDate(2105, 1, 1));
    EXPECT_DOUBLE_EQ(ConvertField(MG2AnsiString_Converter(18, 6, 0), Record({kDigits})).value, EncodeDate(2113, 5, 31));
}

// A calendar the device did not fill in properly gets no invented date.
TEST_P(ConverterUnderLocale, UnreadableCalendarGivesNoValue)
{
    // Date and time are judged separately: the bad month spoils the date, but the time of the same
    // record is still read. The texts show the digits as delivered, even impossible ones.
    const Record badDate({{1, 3, 1, 3, 3, 1, 1, 4, 0, 5, 5, 9}}); // month 13
    const Record badTime({{1, 3, 0, 5, 3, 1, 2, 5, 0, 5, 5, 9}}); // hour 25
    const Record noDigit({{1, 3, 0, 5, 3, 1, 1, 4, 0, 5, 5, 10}});
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 6, 0), badDate).text, "31.13.13");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 6, 0), badDate).value, 0.0);
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 7, 0), badDate).value, EncodeTime(14, 5, 59, 0));
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 7, 0), badTime).text, "25:05:59");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 7, 0), badTime).value, 0.0);
    // The last digit is 10, and the character ten places after '0' is the colon.
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 7, 0), noDigit).text, "14:05:5:");
    EXPECT_EQ(ConvertField(MG2AnsiString_Converter(18, 7, 0), noDigit).value, 0.0);
    // A point in time needs both halves, so one bad half leaves neither a text nor a number.
    for (const Record* r : {&badDate, &badTime, &noDigit}) {
        const Converted point = ConvertField(MG2AnsiString_Converter(18, 10, 0), *r);
        EXPECT_EQ(point.text, "");
        EXPECT_EQ(point.value, 0.0);
    }
}

TEST_P(ConverterUnderLocale, TenthsOfADegreeGiveTheWholeTemperature)
{
    const struct {
        int raw;
        const char* text;
        double value;
    } cases[] = {
        {235, "23.5", 23.5}, {-1234, "-123.4", -123.4}, {0, "0", 0.0}, {-5, "-0.5", -0.5}, {32767, "3276.7", 3276.7},
    };
    // The table is written with dots, which are exchanged for the separator under test. The raw
    // value is signed here, unlike the moistures: -1234 gives -123.4, and -5 keeps its sign as
    // -0.5.
    for (const auto& c : cases) {
        std::string expected = c.text;
        for (char& ch : expected)
            if (ch == '.')
                ch = GetParam().DecimalSeparator;
        const Converted r = ConvertField(MG2AnsiString_Converter(19, 8, 0), Record({Le16(c.raw)}));
        EXPECT_EQ(r.text, expected);
        EXPECT_DOUBLE_EQ(r.value, c.value);
    }
}

TEST_P(ConverterUnderLocale, OffsetCurvePoints)
{
    const MG2AnsiString_Converter converter(82, 25, 0);
    // byte 3 = 40, byte 2 = 15, byte 1 = 80, byte 0 = -5
    const Converted r = ConvertField(converter, Record({{0xFB, 80, 15, 40}}));
    // Bytes 3 and 2 form the first point, bytes 1 and 0 the second, each as position and offset.
    // Offsets are signed tenths: 15 gives +1.5 and FB, which is -5, gives -0.5.
    EXPECT_EQ(r.text, "[+1" + Sep() + "5%@40%]&[-0" + Sep() + "5%@80%]");
    EXPECT_EQ(r.value, 0.0);
    // Both offsets are 0, so there is no curve to show, whatever the positions are.
    EXPECT_EQ(ConvertField(converter, Record({{0, 80, 0, 40}})).text, "");
    // One offset other than 0 is enough to show both points, including the one with +0%. Offset 80
    // is -128 and gives -12.8, while position 255 is unsigned.
    EXPECT_EQ(ConvertField(converter, Record({{0, 255, 0x80, 0}})).text, "[-12" + Sep() + "8%@0%]&[+0%@255%]");
}

INSTANTIATE_TEST_SUITE_P(BothConventions, ConverterUnderLocale,
                         ::testing::Values(FormatSettings::German(), FormatSettings::English()));

TEST(RawValueConverter, CombinationsWithoutConversionGiveNothing)
{
    const Record record({Le16(235)});
    // The last two rows are pairs that do convert when a field is given; without one, only the
    // point in time yields a value.
    const struct {
        int source, target, field;
    } cases[] = {
        {6, 7, 0}, {19, 7, 0}, {22, 8, 0}, {82, 8, 0}, {2, 3, 0}, {19, 8, -1}, {18, 6, -1},
    };
    for (const auto& c : cases) {
        const Converted r = ConvertField(MG2AnsiString_Converter(c.source, c.target, c.field), record);
        EXPECT_EQ(r.text, "") << c.source << "->" << c.target;
        EXPECT_EQ(r.value, 0.0) << c.source << "->" << c.target;
    }
    // The value pointer may be null.
    EXPECT_EQ(MG2AnsiString_Converter(2, 2, 0).Convert(record.Pointers(), nullptr), "235");
}

TEST(DblVec, SetGetAndText)
{
    LocaleGuard locale(FormatSettings::German());
    CDblVec v(3, 1.5);
    EXPECT_EQ(v.Size(), 3);
    EXPECT_EQ(v.ToText(), "1,5 1,5 1,5");
    // Index 1 is the middle element. The writes to 3 and -1 lie outside the vector and are
    // ignored, and reading there gives 0.0.
    v.Set(1, -0.25);
    v.Set(3, 9.0);
    v.Set(-1, 9.0);
    EXPECT_EQ(v.ToText(), "1,5 -0,25 1,5");
    EXPECT_EQ(v.Get(1), -0.25);
    EXPECT_EQ(v.Get(3), 0.0);
    EXPECT_EQ(v.Get(-1), 0.0);
    // A size of zero or less makes an empty vector, and the fill value is not used.
    for (int n : {0, -2}) {
        CDblVec empty(n, 7.0);
        EXPECT_EQ(empty.Size(), 0);
        EXPECT_EQ(empty.ToText(), "");
        EXPECT_EQ(empty.Get(0), 0.0);
    }
    // This guard is nested in the German one and is destroyed first, so the two end in reverse
    // order.
    LocaleGuard english(FormatSettings::English());
    // Large numbers are printed with an exponent that has neither a plus sign nor padding zeros.
    EXPECT_EQ(CDblVec(2, 1e20).ToText(), "1E20 1E20");
}

} // namespace
