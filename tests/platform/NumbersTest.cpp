#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Expected texts are written with '.'; under the German locale every '.' becomes ','.
std::string WithSeparator(std::string text, char sep)
{
    for (char& c : text)
        if (c == '.')
            c = sep;
    return text;
}

class NumbersUnderLocale : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override { guard_ = std::make_unique<LocaleGuard>(GetParam()); }
    void TearDown() override { guard_.reset(); }
    char Sep() const { return GetParam().DecimalSeparator; }
    std::unique_ptr<LocaleGuard> guard_;
};

TEST_P(NumbersUnderLocale, GeneralFormOfReals)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {12.5, "12.5"},
        {-12.5, "-12.5"},
        {100.0, "100"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {2147483649.0, "2147483649"},
        {2147483650.0, "2147483650"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1234567890123456.0, "1.23456789012346E15"},
        {1e20, "1E20"},
        {-1e20, "-1E20"},
        {0.00001, "0.00001"},
        {0.000012345, "0.000012345"},
        {0.000001, "1E-6"},
        {1.5e-6, "1.5E-6"},
        {-1.7976931348623157e308, "-1.79769313486232E308"},
        {41425.587488425925, "41425.5874884259"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), WithSeparator(c.text, Sep())) << c.value;
}

TEST_P(NumbersUnderLocale, PatternForms)
{
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0.###", 1.23456, "1.235"},
        {"0.###", 2.0, "2"},
        {"0.###", 0.5, "0.5"},
        {"0.###", -0.0004, "0"},
        {"0.###", -0.0005, "-0.001"},
        {"0.###", 1.0005, "1.001"},
        {"0.###", 2.0005, "2.001"},
        {"0.###", 1234567.1, "1234567.1"},
        {"0.###", 0.9999, "1"},
        {"0.###", 2147483649.0, "2147483649"},
        {"0.###", 1e-9, "0"},
        {"0.#", 0.95, "1"},
        {"0.#", -1.25, "-1.3"},
        {"0.#", 12.0, "12"},
        {"######0.###", 3.14159, "3.142"},
        {"0.00", 1.5, "1.50"},
        {"0", 2.5, "3"},
        {"00", 7.0, "07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), WithSeparator(c.text, Sep()))
            << c.pattern << " " << c.value;
}

TEST_P(NumbersUnderLocale, PatternGroupsThousands)
{
    // Written for the '.' decimal separator; under ',' the two marks swap.
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.#", 0.0, "0"},
        {"#,##0.#", 999.96, "1,000"},
        {"#,##0.#", 1234567.89, "1,234,567.9"},
        {"#,##0.#", -1234.5, "-1,234.5"},
        {"#,##0.###", 123456.0, "123,456"},
        {"#,##0", 1e15, "1,000,000,000,000,000"},
        {"0.###,", 1234.5, "1234.5"}, // a ',' after the point groups nothing
    };
    for (const auto& c : cases) {
        std::string expected = c.text;
        if (Sep() == ',')
            for (char& ch : expected)
                ch = ch == '.' ? ',' : ch == ',' ? '.' : ch;
        EXPECT_EQ(FormatFloat(c.pattern, c.value), expected) << c.pattern << " " << c.value;
    }
}

TEST_P(NumbersUnderLocale, ScientificPattern)
{
    const struct {
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"0.0E+0000", 1.0, "1.0E+0000"},
        {"0.0E+0000", 0.25, "2.5E-0001"},
        {"0.0E+0000", 123.0, "1.2E+0002"},
        {"0.0E+0000", 0.0, "0.0E+0000"},
        {"0.0E+0000", -0.0, "0.0E+0000"},
        {"0.0E+0000", -7.5, "-7.5E+0000"},
        {"0.0E+0000", 0.96, "9.6E-0001"},
        {"0.0E+0000", 9.96, "1.0E+0001"},   // rounding carries into the exponent
        {"0.0E+0000", 0.125, "1.3E-0001"},  // half away from zero
        {"0.0E+0000", 2147483649.0, "2.1E+0009"},
        {"0.0E+0000", 1e-300, "1.0E-0300"},
        {"0.0E+0000", 1.5e300, "1.5E+0300"},
        {"0.0E-0000", 150.0, "1.5E0002"},
        {"0.0E-0000", 0.015, "1.5E-0002"},
        {"0.##E+00", 1500.0, "1.5E+03"},
        {"00.0E+0", 1234.0, "12.3E+2"},
        {"0E+0", 5.0, "5E+0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFloat(c.pattern, c.value), WithSeparator(c.text, Sep())) << c.pattern << " " << c.value;
}

TEST_P(NumbersUnderLocale, StrictReading)
{
    const struct {
        const char* text; // '.' stands for the locale's separator
        double value;
    } good[] = {
        {"12.5", 12.5}, {"-12.5", -12.5}, {"+3", 3}, {" 7 ", 7}, {"1e3", 1000},
        {"1E-2", 0.01}, {"-.5", -0.5}, {"5.", 5}, {"0", 0}, {"2147483649", 2147483649.0},
        {"1.5E-6", 1.5e-6}, {"1e-400", 0.0},
    };
    for (const auto& c : good) {
        std::string t = WithSeparator(c.text, Sep());
        EXPECT_DOUBLE_EQ(StrToFloat(t), c.value) << t;
    }
    const char* bad[] = {"", " ", "abc", "1.2.3", "1e", "e5", "0x10", "1 2", "--1", ".", "1e999", "12a", "INF", "1'000"};
    for (const char* b : bad) {
        std::string t = WithSeparator(b, Sep());
        EXPECT_THROW(StrToFloat(t), EConvertError) << t;
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(t, v)) << t;
        EXPECT_EQ(v, 42);
    }
    // The other convention's separator is no decimal mark in strict reading...
    const char* foreign = Sep() == ',' ? "12.5" : "12,5";
    EXPECT_THROW(StrToFloat(foreign), EConvertError);
    // ...but readers that accept both turn it into the user's one.
    EXPECT_DOUBLE_EQ(StrToFloatAnySep("12.5"), 12.5);
    EXPECT_DOUBLE_EQ(StrToFloatAnySep("12,5"), 12.5);
    EXPECT_THROW(StrToFloatAnySep("1,234.5"), EConvertError);
}

TEST_P(NumbersUnderLocale, WrittenRealsReadBack)
{
    for (double v : {0.1, 1.0 / 3.0, -2.5e-7, 6.02214076e23, 123.456, 1e-5, 99999.99999}) {
        double back = StrToFloat(FloatToStr(v));
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, NumbersUnderLocale,
                         ::testing::Values(FormatSettings::English(), FormatSettings::German()),
                         [](const auto& info) { return info.param.DecimalSeparator == ',' ? "Comma" : "Point"; });

TEST(IntegerText, BothWays)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
    EXPECT_EQ(IntToStr(4294967296LL), "4294967296");
    EXPECT_EQ(StrToInt("42"), 42);
    EXPECT_EQ(StrToInt(" -17"), -17);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    for (const char* bad : {"", "-", "2147483648", "12 ", "1.0", "abc", "1e3", "$"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef("x", -5), -5);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
}

} // namespace
