/*
 * Checks the conversions between numbers and text: general and pattern forms, short labels, strict
 * reading, and the way from reals to integers. One group runs under both an English and a German
 * locale, with expected texts written for '.' and converted to the separator in use. A second
 * group calls the integer functions directly. The last group passes the separator as an argument
 * and holds the library's functions against plain reference versions defined here, over a large
 * set of values and random texts, where both text and bits must agree.
 */
#include "platform/Errors.h"
#include "platform/Numbers.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Expected texts are written with '.'; under the German locale every '.' becomes ','.
std::string WithSeparator(std::string text, char sep)
{
    // Changes only '.', so it suits texts without grouping marks. The grouping test, where ','
    // appears too, does its own swap.
    for (char& c : text)
        if (c == '.')
            c = sep;
    return text;
}

// Sets the locale under test for the length of one test. The parameter gives both the settings to
// install and the separator the expected texts need.
class NumbersUnderLocale : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override { guard_ = std::make_unique<LocaleGuard>(GetParam()); }
    // Ends the guard here, so its lifetime matches the test body and does not wait for the fixture
    // to be destroyed.
    void TearDown() override { guard_.reset(); }
    char Sep() const { return GetParam().DecimalSeparator; }
    std::unique_ptr<LocaleGuard> guard_;
};

TEST_P(NumbersUnderLocale, GeneralFormOfReals)
{
    // At most 15 significant digits are written, with trailing zeros dropped: 0.1 + 0.2 gives 0.3,
    // and the 16 digits of 1234567890123456 become 1.23456789012346E15. The plain form holds from
    // 0.00001 up to 15 integer digits, and outside that the exponent form takes over. Negative
    // zero loses its sign.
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
        {-1.7976931348623157e308, "-1.7976931348623157E308"},
        {41425.587488425925, "41425.5874884259"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStr(c.value), WithSeparator(c.text, Sep())) << c.value;
}

TEST_P(NumbersUnderLocale, PatternForms)
{
    // A '0' always writes a digit, so 7 under 00 is 07, while a '#' writes one only if needed.
    // Halves round away from zero, so 2.5 gives 3 and -1.25 gives -1.3. A value that rounds to
    // nothing, such as -0.0004, loses its sign too.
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
        // Rounding comes before grouping: 999.96 first becomes 1000 at one place and only then
        // gets its mark, as 1,000.
        const char* pattern;
        double value;
        const char* text;
    } cases[] = {
        {"#,##0.#", 0.0, "0"},
        {"#,##0.#", 999.96, "1,000"},
        {"#,##0.#", 1234567.89, "1,234,567.9"},
        {"#,##0.#", -1234.5, "-1,234.5"},
        {"#,##0.###", 123456.0, "123,456"},
        {"#,##0", 999999999999999.0, "999,999,999,999,999"},
        // Sixteen integer digits and more: the general form.
        {"#,##0", 1e15, "1E15"},
        {"0.###,", 1234.5, "1234.5"}, // a ',' after the point groups nothing
    };
    for (const auto& c : cases) {
        std::string expected = c.text;
        // Both marks are swapped in one pass. Replacing one after the other would make them the
        // same: 1,234.5 must become 1.234,5.
        if (Sep() == ',')
            for (char& ch : expected)
                ch = ch == '.' ? ',' : ch == ',' ? '.' : ch;
        EXPECT_EQ(FormatFloat(c.pattern, c.value), expected) << c.pattern << " " << c.value;
    }
}

TEST_P(NumbersUnderLocale, ScientificPattern)
{
    // The zeros before the point set how many integer digits the mantissa has, so 1234 under
    // 00.0E+0 is 12.3E+2. E+ writes the sign of the exponent in both directions, E- only a minus,
    // which is why 150 gives 1.5E0002 there. The zeros after the sign are the least number of
    // exponent digits.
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
    // Blanks around the number are allowed, and digits may be missing on one side of the
    // separator, as in -.5 and 5. but not on both. A value too small for a double, 1e-400, reads
    // as zero, while one too large, 1e999, is refused.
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
        // The 42 shows that a failed read leaves the caller's variable alone.
        double v = 42;
        EXPECT_FALSE(TryStrToFloat(t, v)) << t;
        EXPECT_EQ(v, 42);
    }
    // The other convention's separator is no decimal mark in strict reading...
    const char* foreign = Sep() == ',' ? "12.5" : "12,5";
    EXPECT_THROW(StrToFloat(foreign), EConvertError);
    // ...but readers that accept both turn it into the user's one.
    EXPECT_DOUBLE_EQ(StrToFloatAnySep("12.5"), 12.5);
    // Either separator is taken as the decimal mark, but a text holding both is refused, since
    // 1,234.5 would need one of them to be a grouping mark.
    EXPECT_DOUBLE_EQ(StrToFloatAnySep("12,5"), 12.5);
    EXPECT_THROW(StrToFloatAnySep("1,234.5"), EConvertError);
}

TEST_P(NumbersUnderLocale, WrittenRealsReadBack)
{
    // Fifteen digits are off by at most half a unit in the last one, a relative error of up to
    // 5e-15, so 1e-14 leaves room for that and no more than one digit.
    for (double v : {0.1, 1.0 / 3.0, -2.5e-7, 6.02214076e23, 123.456, 1e-5, 99999.99999}) {
        double back = StrToFloat(FloatToStr(v));
        EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << v;
    }
}

// Every finite real's text reads back as a number, in the general form and
// in every pattern, up to the largest real: where rounding would carry the
// digits beyond it, the general form writes 17 digits (which read back as
// the value) and a pattern cuts its digits.
TEST_P(NumbersUnderLocale, EveryFiniteRealsTextReadsBack)
{
    for (double m : EndMagnitudes()) {
        // Takes each magnitude in both signs along with its neighbour towards zero, so that both
        // sides of a limit are tried.
        for (double v : {m, -m, std::nextafter(m, 0.0), -std::nextafter(m, 0.0)}) {
            SCOPED_TRACE(testing::Message() << v);
            double back = 0;
            ASSERT_TRUE(TryStrToFloat(FloatToStr(v), back)) << FloatToStr(v);
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14);
            // From here on, 15 digits would round up to 1.79769313486232E308, which is beyond the
            // largest double. The 17 digits written instead identify the double, so the value must
            // come back exactly and not just nearly.
            if (std::fabs(v) > 1.797693134862315e308) {
                EXPECT_EQ(back, v);
            }
            // Both the fixed and the exponent patterns must stay readable, and the finite check
            // also catches a text that would read as infinity.
            for (const char* pattern : {"0.##", "0", "0000.0", "0.0E+0000", "0.00E-0", "0E+0"}) {
                const std::string text = FormatFloat(pattern, v);
                EXPECT_TRUE(TryStrToFloat(NormalizeDecimal(text), back) && std::isfinite(back))
                    << pattern << ": " << text.substr(0, 40);
            }
            // A label of a value at the ends stays about as short as the
            // general form (a sign, 17 digits, the separator, the exponent):
            // from FixedFormLimit on the fixed patterns write that form.
            for (const char* pattern : {"0.##", "0", "0000.0", "#,##0.###", "0.0E+0000"}) {
                const std::string text = FormatFloat(pattern, v);
                EXPECT_LE(text.size(), 25u) << pattern << ": " << text.substr(0, 40);
                // Patterns with an E keep their own form at any size, so only the fixed ones are
                // compared with the general form.
                if (std::fabs(v) >= FixedFormLimit && std::string_view(pattern).find('E') == std::string_view::npos) {
                    EXPECT_EQ(text, FloatToStr(v)) << pattern;
                }
            }
        }
    }
    EXPECT_EQ(FloatToStr(DBL_MAX), WithSeparator("1.7976931348623157E308", Sep()));
    // Rounding would give 1.8E+0308, which no double can hold, so the digits are cut to 1.7.
    EXPECT_EQ(FormatFloat("0.0E+0000", -DBL_MAX), WithSeparator("-1.7E+0308", Sep()));
}

// A label of fixed room shows a value at the ends in at most nine
// characters that still read as a number; below FixedFormLimit it writes
// what its pattern writes.
TEST_P(NumbersUnderLocale, LabelsOfValuesAtTheEndsAreShortAndReadAsNumbers)
{
    for (double m : EndMagnitudes()) {
        for (double v : {m, -m, std::nextafter(m, 0.0), -std::nextafter(m, 0.0)}) {
            // The empty pattern asks for the general form, which is why the comparison below the
            // limit turns to FloatToStr for it.
            for (const char* pattern : {"0.##", "0000.0", "0", ""}) {
                const std::string label = FormatFloatLabel(pattern, v);
                double back = 0;
                EXPECT_TRUE(TryStrToFloat(label, back) && std::isfinite(back)) << pattern << ": " << label;
                if (std::fabs(v) >= FixedFormLimit) {
                    // Nine characters are just enough for a sign, three digits, the separator and
                    // a three-digit exponent, as in -1.79E308.
                    EXPECT_LE(label.size(), 9u) << pattern << ": " << label;
                    // Three digits are off by less than one percent even when cut: 1.79 for 1.7977
                    // misses by about 0.4 percent.
                    EXPECT_NEAR(back, v, std::fabs(v) * 0.01) << pattern << ": " << label;
                } else {
                    EXPECT_EQ(label, *pattern ? FormatFloat(pattern, v) : FloatToStr(v)) << pattern;
                }
            }
        }
    }
    // Labels round where they can, so 6.666E307 shows as 6.67E307. The largest double would round
    // to 1.80E308, which is out of range, and is cut to 1.79E308. The 15 nines still lie below the
    // limit and are written in full, although that is longer than nine characters.
    const std::pair<double, const char*> labels[] = {{DBL_MAX, "1.79E308"},
                                                     {-DBL_MAX, "-1.79E308"},
                                                     {6.666666666666667e307, "6.67E307"},
                                                     {1e15, "1E15"},
                                                     {-1.5e30, "-1.5E30"},
                                                     {999999999999999, "999999999999999"}};
    for (const auto& [value, text] : labels)
        EXPECT_EQ(FormatFloatLabel("0.##", value), WithSeparator(text, Sep())) << value;
}

// Runs each test of the fixture once per locale, and the suffix Point or Comma in the test's name
// tells which one failed.
INSTANTIATE_TEST_SUITE_P(Locales, NumbersUnderLocale,
                         ::testing::Values(FormatSettings::English(), FormatSettings::German()),
                         [](const auto& info) { return info.param.DecimalSeparator == ',' ? "Comma" : "Point"; });

TEST(IntegerText, BothWays)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-2147483648LL), "-2147483648");
    // This is 2 to the power of 32, so a conversion that passed through 32 bits would write 0.
    EXPECT_EQ(IntToStr(4294967296LL), "4294967296");
    EXPECT_EQ(StrToInt("42"), 42);
    // A leading blank is accepted, but a trailing one is refused, as "12 " in the list below
    // shows.
    EXPECT_EQ(StrToInt(" -17"), -17);
    EXPECT_EQ(StrToInt("$1F"), 31);
    EXPECT_EQ(StrToInt("0x10"), 16);
    EXPECT_EQ(StrToInt("2147483647"), 2147483647);
    // Written as a difference because 2147483648 alone does not fit an int, so the literal with a
    // minus in front would have a wider type.
    EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
    // One above the largest int is an error and does not wrap around. A lone sign or $ has no
    // digits, and 1.0 and 1e3 are no integer texts even though their values are whole.
    for (const char* bad : {"", "-", "2147483648", "12 ", "1.0", "abc", "1e3", "$"})
        EXPECT_THROW(StrToInt(bad), EConvertError) << bad;
    EXPECT_EQ(StrToIntDef("x", -5), -5);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
}

// A real becomes an integer only where its truncated value lies in the
// target's range; everything else is reported, the target left as it was.
TEST(IntegerText, RealsFitAnIntegerOnlyWithinItsRange)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        // One flag per target type. The member whole is looked at only where the matching flag is
        // true, so the rows that fit nothing leave it at 0.
        bool fitsInt, fitsLongLong, fitsUnsigned;
        long long whole;
    } cases[] = {
        {0.0, true, true, true, 0},
        {-0.0, true, true, true, 0},
        {5e-324, true, true, true, 0},
        {-5e-324, true, true, true, 0},
        {1e-300, true, true, true, 0},
        {-0.999, true, true, true, 0},
        {2147483647.9, true, true, true, 2147483647},
        {-2147483648.9, true, true, false, -2147483648LL},
        {2147483648.0, false, true, true, 2147483648LL},
        {-2147483649.0, false, true, false, -2147483649LL},
        {4294967296.0, false, true, false, 4294967296LL},
        {1e10, false, true, false, 10000000000LL},
        {1e15, false, true, false, 1000000000000000LL},
        {-1e15, false, true, false, -1000000000000000LL},
        {9.2e18, false, true, false, 9200000000000000000LL},
        {-9.2e18, false, true, false, -9200000000000000000LL},
        {-9223372036854775808.0, false, true, false, INT64_MIN},
        {9223372036854775808.0, false, false, false, 0},
        {1e19, false, false, false, 0},
        {-1e19, false, false, false, 0},
        {1e300, false, false, false, 0},
        {DBL_MAX, false, false, false, 0},
        {-DBL_MAX, false, false, false, 0},
        {inf, false, false, false, 0},
        {-inf, false, false, false, 0},
        {std::nan(""), false, false, false, 0},
    };
    for (const auto& c : cases) {
        // The targets start at 7, a value that no row expects, so an unwanted write on a refused
        // value shows up.
        int i = 7;
        long long ll = 7;
        unsigned u = 7;
        // The fraction is cut before the range is tested: 2147483647.9 still fits an int, and
        // -0.999 fits even the unsigned type because it becomes 0. NaN and both infinities fit no
        // type.
        EXPECT_EQ(TruncFits(c.value, i), c.fitsInt) << c.value;
        EXPECT_EQ(i, c.fitsInt ? c.whole : 7) << c.value;
        // The range of long long is lopsided: -9223372036854775808 fits, while the same number
        // without the minus is already one too large.
        EXPECT_EQ(TruncFits(c.value, ll), c.fitsLongLong) << c.value;
        EXPECT_EQ(ll, c.fitsLongLong ? c.whole : 7) << c.value;
        EXPECT_EQ(TruncFits(c.value, u), c.fitsUnsigned) << c.value;
        // Widened to long long so that the comparison with whole is between signed values, and
        // large unsigned ones keep their value.
        EXPECT_EQ(static_cast<long long>(u), c.fitsUnsigned ? c.whole : 7) << c.value;
    }
}

// The whole number of a real, however long, reads back as the truncated real.
TEST(IntegerText, TruncatedRealsAreWrittenWithAllTheirDigits)
{
    // The digits are the shortest that identify the double, filled up with zeros to its full
    // length. So 2 to the power of 63 appears as 9223372036854776000 and not as ...775808, and the
    // largest double gives 17 digits and 292 zeros, 309 in all.
    const struct {
        double value;
        std::string text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {-0.75, "0"},
        {5e-324, "0"},
        {-1e-300, "0"},
        {12.9, "12"},
        {-12.9, "-12"},
        {1e15, "1000000000000000"},
        {-1e16, "-10000000000000000"},
        {9.2e18, "9200000000000000000"},
        {9223372036854775808.0, "9223372036854776000"},
        {1e19, "10000000000000000000"},
        {-1e19, "-10000000000000000000"},
        {1e300, "1" + std::string(300, '0')},
        {DBL_MAX, "17976931348623157" + std::string(292, '0')},
        {-DBL_MAX, "-17976931348623157" + std::string(292, '0')},
    };
    for (const auto& c : cases) {
        const std::string text = TruncatedText(c.value);
        EXPECT_EQ(text, c.text) << c.value;
        // Adding 0.0 turns the negative zero that trunc gives for -0.75 into a positive one, in
        // line with the text 0.
        EXPECT_EQ(StrToFloat(text), std::trunc(c.value) + 0.0) << c.value;
    }
}

} // namespace

// The number texts against their straightforward forms: the general form
// rounded by std::to_chars at 15 significant digits, and the strict reader
// that copies the text with a '.' before std::from_chars. The fast forms must
// give the same text and the same bits for every value and every text.
namespace {

// The slow reference for FloatToStr: std::to_chars does the rounding, and the code then lays out
// the digits by their decimal exponent. It follows 12.5 as the digits 125 with exponent 1, and
// 0.000012345 as 12345 with exponent -5.
std::string PlainFloatToStr(double value, char sep)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    // Negative zero compares equal to 0.0, so it takes this way out and gets no sign.
    if (value == 0.0)
        return "0";
    char buf[40];
    // Precision 14 counts the places after the point, which makes 15 significant digits. The sign
    // is left out here and put back from signbit later.
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    // Fifteen digits that read as no number (beyond the largest real): 17.
    double back = 0;
    // Reading the text back tells whether rounding has carried it beyond the largest double.
    // Precision 16, that is 17 digits, then replaces it in the same buffer.
    if (std::from_chars(buf, res.ptr, back).ec == std::errc::result_out_of_range)
        res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 16);
    std::string digits;
    const char* p = buf;
    // Collects the digits without the point and stops with p on the 'e', where the exponent is
    // read from.
    while (p < res.ptr && *p != 'e') {
        if (*p != '.')
            digits.push_back(*p);
        ++p;
    }
    int exp = 0;
    // std::from_chars accepts a minus but no plus, so a plus has to be stepped over: e+15 is read
    // from the 1, e-06 from the minus.
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), res.ptr, exp);
    // Drops trailing zeros but keeps at least one digit, so 100 becomes the single digit 1 with
    // exponent 2.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const int count = static_cast<int>(digits.size());
    std::string out = std::signbit(value) ? "-" : "";
    // The exponent form begins where a plain number would need more than 15 integer digits, and
    // below 0.00001.
    if (exp >= 15 || exp < -5) {
        out += digits[0];
        if (count > 1)
            out += sep + digits.substr(1);
        return out + "E" + std::to_string(exp);
    }
    // Zeros fill the gap between the separator and the first digit. For 12345 with exponent -5
    // there are four, giving 0.000012345.
    if (exp < 0)
        return out + "0" + sep + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    // Writes exp + 1 integer digits and fills up with zeros once the stored digits run out: the
    // digit 1 with exponent 2 gives 100.
    for (int i = 0; i <= exp; ++i)
        out += i < count ? digits[static_cast<size_t>(i)] : '0';
    // Digits left over belong behind the separator. For 12.5 there are three digits and two go in
    // front, so 5 remains, while a whole number gets no separator at all.
    if (count > exp + 1)
        out += sep + digits.substr(static_cast<size_t>(exp + 1));
    return out;
}

// The slow reference for TryStrToFloat. It checks the form of the text itself, copies it into a
// buffer with '.' as the separator and leaves only the value to std::from_chars. The result is
// written on success alone, so a caller's start value survives a refused text.
bool PlainTryStrToFloat(std::string_view text, double& value, char sep)
{
    size_t b = 0, e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t'))
        ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t'))
        --e;
    // The length is measured after the blanks are cut off. Exactly 400 characters still pass, 401
    // are refused.
    if (b == e || e - b > 400)
        return false;
    std::string buf;
    size_t i = b;
    // std::from_chars takes no leading plus, so only a minus is copied. A second sign, as in +-5,
    // ends the digit loop at once and fails for want of digits.
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            buf += '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < e; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            buf += c;
            ++mantissaDigits;
        } else if (c == sep && !point) {
            // Only the first separator is accepted. A second one ends the loop and is then refused
            // as leftover text, as in 1.5.2.
            buf += '.';
            point = true;
        } else {
            break;
        }
    }
    // Refuses a sign or separator standing alone, and also e5, which has an exponent but no
    // mantissa.
    if (mantissaDigits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        buf += 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            buf += text[i++];
        int expDigits = 0;
        for (; i < e && text[i] >= '0' && text[i] <= '9'; ++i, ++expDigits)
            buf += text[i];
        // An E must be followed by digits, with or without a sign, so both 1e and 1e- fail.
        if (expDigits == 0)
            return false;
    }
    // Anything left over makes the whole text invalid, so 12a is not read as 12.
    if (i != e)
        return false;
    double v = 0;
    auto r = std::from_chars(buf.data(), buf.data() + buf.size(), v);
    // std::from_chars reports the same error for too large and too small, so the sign of the
    // exponent decides: 1e400 is refused, 1e-400 becomes 0. Reading buf[at + 1] is within bounds
    // because an exponent without digits has already been turned away.
    if (r.ec == std::errc::result_out_of_range) {
        const size_t at = buf.find('e');
        if (at == std::string::npos || buf[at + 1] != '-')
            return false;
        // The result is plain zero for a negative text too, so -1e-400 gives 0.0 and not -0.0.
        v = 0.0;
    } else if (r.ec != std::errc() || r.ptr != buf.data() + buf.size()) {
        return false;
    }
    value = v;
    return true;
}

// Values of every kind: random bit patterns over all exponents, decimals
// of 15 to 17 digits, exact halfway cases of the 15th digit, short decimals, neighbours
// of powers of ten, subnormals and the ends of the range. Made once, for
// every test and separator.
std::vector<double> MakeValues()
{
    std::vector<double> v = {0.0, -0.0, DBL_MIN, -DBL_MIN, DBL_MAX, -DBL_MAX, DBL_TRUE_MIN,
                             std::numeric_limits<double>::denorm_min() * 12345, DBL_EPSILON,
                             1e15, 1e-5, 99999.99999, 0.1, 1.0 / 3.0, 1234567890123455.0,
                             123456789012345.5, 999999999999999.5, 0.00001234567890123455,
                             9.999999999999995, 9.9999999999999950e-6, 2.5, 1e23, 5e-324};
    // The fixed seed starts the generator the same way on each run, so a failing value can be met
    // again.
    std::mt19937_64 rng(64);
    // Random bits cover the exponents evenly, unlike random reals, but they also yield NaN and
    // infinities, which the tests that use the list must cope with.
    for (int i = 0; i < 200000; ++i)
        v.push_back(std::bit_cast<double>(rng()));
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-40, 40);
    for (int i = 0; i < 200000; ++i)
        v.push_back(mantissa(rng) * std::pow(10.0, exponent(rng)));
    // Fifteen-digit decimals with a 5 in the 16th place, exact in binary
    // where they are integers or halves.
    std::uniform_int_distribution<long long> head(100000000000000LL, 999999999999999LL);
    // A 5 in the 16th place is where rounding to 15 digits is decided. For h = 123456789012345
    // this gives 1234567890123455, 123456789012345.5 and a value near 1.23E-6, so the integer,
    // fraction and exponent forms are all tried.
    for (int i = 0; i < 20000; ++i) {
        const long long h = head(rng);
        v.push_back(static_cast<double>(h * 10 + 5));
        v.push_back(static_cast<double>(h) + 0.5);
        v.push_back(static_cast<double>(h) / 1e20 + 5e-21);
    }
    // Short decimals as readings have them, of 0 to 6 places, and their
    // neighbours, which are no short decimals.
    std::uniform_int_distribution<int> places(0, 6);
    std::uniform_int_distribution<int> digits(1, 16);
    for (int i = 0; i < 60000; ++i) {
        const int d = digits(rng);
        const long long m = std::uniform_int_distribution<long long>(0, static_cast<long long>(std::pow(10.0, d)))(rng);
        // Makes a whole number of up to d digits into a decimal of 0 to 6 places, with odd rounds
        // negative. The neighbours differ in the last bit only, so a short way meant for short
        // decimals must not take them for one.
        const double x = (i % 2 ? -1.0 : 1.0) * static_cast<double>(m) / std::pow(10.0, places(rng));
        v.push_back(x);
        v.push_back(std::nextafter(x, INFINITY));
        v.push_back(std::nextafter(x, -INFINITY));
    }
    // Decimals of up to 15 digits as tables and files give them, with 7 to 9
    // places and in exponent form at every exponent a table has, read from
    // their texts, and their neighbours: 15 nines that round up to the next
    // power of ten among them.
    for (int i = 0; i < 60000; ++i) {
        // Folds the range 1 to 16 into 1 to 15, since 16 gives 2 and 15 gives 1.
        const int d = digits(rng) % 15 + 1;
        const long long m = std::uniform_int_distribution<long long>(1, static_cast<long long>(std::pow(10.0, d)))(rng);
        // Subtracting d - 1 keeps the size of the number near the drawn exponent whatever its
        // length: 123 with exponent 5 becomes 123E3, which is 1.23E5.
        const std::string text = std::to_string(m) + "E" + std::to_string(exponent(rng) - d + 1);
        const double x = std::strtod(text.c_str(), nullptr);
        v.push_back(x);
        v.push_back(std::nextafter(x, INFINITY));
        v.push_back(std::nextafter(x, 0.0));
        v.push_back(static_cast<double>(m) / std::pow(10.0, 7 + i % 3));
        // The last digit runs from 0 to 9 behind 15 nines. From 5 on the text lies at or above the
        // halfway point, where rounding carries through all the nines and raises the exponent.
        v.push_back(std::strtod(("9.99999999999999" + std::to_string(i % 10) + "E" + std::to_string(exponent(rng))).c_str(),
                                nullptr));
    }
    // Values around the limits of 0.0001 and of ten integer digits, in both signs and with a
    // neighbour on each side of the positive value.
    for (double x : {1e-4, 0.00015, 0.001, 0.1, 0.5, 9999999999.9999, 1e10, 99999999.99995, 0.00009999}) {
        v.push_back(x);
        v.push_back(-x);
        v.push_back(std::nextafter(x, INFINITY));
        v.push_back(std::nextafter(x, 0.0));
    }
    // Starts at -320, well below the smallest normal double, so that powers of ten held as
    // subnormals are covered as well. Just under a power of ten the digits are all nines and may
    // round up into the next exponent.
    for (int e = -320; e <= 308; ++e) {
        const double p = std::pow(10.0, e);
        v.push_back(std::nextafter(p, 0.0));
        v.push_back(p);
        v.push_back(std::nextafter(p, INFINITY));
    }
    return v;
}

const std::vector<double>& Values()
{
    // Built at the first call and kept until the program ends, so the tests share one list and may
    // hold the reference.
    static const std::vector<double> values = MakeValues();
    return values;
}

TEST(NumberTextAgreement, GeneralFormMatchesRoundingAtFifteenDigits)
{
    for (char sep : {'.', ','}) {
        int wrong = 0;
        for (double x : Values()) {
            // NaN is left out here, while infinities stay in and are compared as the texts INF and
            // -INF.
            if (std::isnan(x))
                continue;
            const std::string fast = FloatToStr(x, sep);
            const std::string plain = PlainFloatToStr(x, sep);
            // Every mismatch is counted, but only the first nine are printed, so a broken
            // conversion does not flood the log with hundreds of thousands of lines. The check
            // after the loop reports the total.
            if (fast != plain && ++wrong < 10)
                ADD_FAILURE() << std::bit_cast<std::uint64_t>(x) << ": " << fast << " != " << plain;
        }
        EXPECT_EQ(wrong, 0) << sep;
    }
}

TEST(NumberTextAgreement, WrittenTextsReadBackAsTheReaderDidUnderBothSeparators)
{
    for (char sep : {'.', ','}) {
        int wrong = 0;
        for (double x : Values()) {
            const std::string text = FloatToStr(x, sep);
            // Both start at 42, so when both readers refuse a text the bits still have to match,
            // which shows that neither has touched its variable.
            double fast = 42, plain = 42;
            const bool fastOk = TryStrToFloat(text, fast, sep);
            const bool plainOk = PlainTryStrToFloat(text, plain, sep);
            // Comparing bits is stricter than ==, which would let 0.0 pass for -0.0.
            if ((fastOk != plainOk || std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(plain))
                && ++wrong < 10)
                ADD_FAILURE() << text;
            // 15 digits come back within the rounding of the 15th digit.
            if (fastOk && std::isfinite(x) && x != 0 && std::isnormal(x)) {
                EXPECT_NEAR(fast, x, std::fabs(x) * 1e-14) << text;
            }
        }
        EXPECT_EQ(wrong, 0) << sep;
    }
}

// Random texts over the characters of numbers and a few others: the fast
// reader accepts exactly what the plain one accepts, with the same bits.
TEST(NumberTextAgreement, ReaderAcceptsTheSameTexts)
{
    // The digits 0 to 5 stand in the list twice, which makes 16 of 25 characters digits, so that a
    // fair share of the random texts are real numbers. The x stands for characters no number may
    // hold.
    const std::string alphabet = "0123456789012345.,+-eE  x";
    std::mt19937 rng(7);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 14);
    // Texts that random choice would hardly hit: signs and exponents cut short, special names,
    // powers of ten around the 22nd, leading zeros in the exponent, and lengths on both sides of
    // the limit of 400 characters.
    std::vector<std::string> texts = {"+-5",    "-+5", "+",    "-",       "+.5",   "-.5",  "5.",      ".",
                                      "1e+5",   "1e",  "1e-",  "1e-400",  "1e400", "-1e-400", "inf", "nan",
                                      "+inf",   "-nan", "0x1p3", "\t12\t", "1E5 ", " .e1", "1.5.2",
                                      "9E22", "9E23", "1,5E-21", "1.5E-22", "123456789012345E-22",
                                      "123456789012345E-23", "1E0001", "1E-022", "-0E-5", "4,5e+021", "1E+", "1e-",
                                      "999999999999999E7", "1.E5", "2.5E1.5", "7E--3",
                                      std::string(400, '9'), std::string(401, '1'), "1" + std::string(399, '0')};
    for (int i = 0; i < 300000; ++i) {
        std::string t;
        // The length is drawn once, at the start of the loop. It may be 0, which adds the empty
        // text.
        for (int n = length(rng); n > 0; --n)
            t += alphabet[pick(rng)];
        texts.push_back(t);
    }
    for (char sep : {'.', ','}) {
        int wrong = 0;
        for (const std::string& t : texts) {
            double fast = 42, plain = 42;
            const bool fastOk = TryStrToFloat(t, fast, sep);
            const bool plainOk = PlainTryStrToFloat(t, plain, sep);
            if ((fastOk != plainOk || std::bit_cast<std::uint64_t>(fast) != std::bit_cast<std::uint64_t>(plain))
                && ++wrong < 10)
                ADD_FAILURE() << "'" << t << "' sep " << sep << ": " << fastOk << " " << fast << " / " << plainOk
                              << " " << plain;
            // The throwing reader has a short way of its own.
            double thrown = 42;
            bool read = true;
            try {
                thrown = StrToFloat(t, sep);
            } catch (const EConvertError&) {
                read = false;
            }
            const bool sameBits = std::bit_cast<std::uint64_t>(thrown) == std::bit_cast<std::uint64_t>(plain);
            // StrToFloat must throw exactly where the plain reader refuses. The bits count only
            // after a successful read, as there is no result to compare after an exception. These
            // mismatches add to the same counter as those above.
            if ((read != plainOk || (read && !sameBits)) && ++wrong < 10)
                ADD_FAILURE() << "StrToFloat '" << t << "' sep " << sep;
        }
        EXPECT_EQ(wrong, 0) << sep;
    }
}

} // namespace
