#pragma once
// Numbers as text, the way the program writes and reads them everywhere:
// the user's decimal separator, thousands grouped only where a pattern asks.
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

// General form of a real: at most 15 significant digits, no trailing zeros,
// the user's decimal separator; exponent form ("1,5E-6", "1E20") when more
// than 15 digits stand before the separator or the magnitude is below 0.00001.
// Next to the largest real, where 15 digits would round beyond it, 17 digits,
// so that every finite value's text reads back as a number.
std::string FloatToStr(double value);
std::string FloatToStr(double value, char decimalSeparator);
// The same text written at out, which has room for FloatCharsMax characters:
// at most a sign, 17 digits, 5 leading zeros, the separator and an exponent
// of four characters. Returns the end of the text. For writers of many
// numbers that collect them in a buffer of their own.
constexpr int FloatCharsMax = 48;
char* FloatToChars(char* out, double value, char decimalSeparator);

// Pattern form: '0' a digit always written, '#' a digit written when not a
// trailing zero, '.' the place of the decimal separator ("0.###", "0.#",
// "######0.###", "0.00"); a ',' before the '.' groups the integer digits by
// three ("#,##0.#": "1,234.5", under a ',' decimal separator "1.234,5").
// Decimals are rounded half away from zero on the
// 15-digit decimal value. A magnitude of FixedFormLimit and more is written
// in the general form (FloatToStr) between the pattern's prefix and suffix.
// Scientific form: "E+" or "E-" (also 'e') after the digits, followed by
// '0's giving the least number of exponent digits ("0.0E+0000": 1.2E+0002,
// 2.5E-0001). The digits before the point stand for the integer digits of
// the mantissa, so "0.0E+0000" keeps two significant digits. "E+" writes
// the exponent's sign always, "E-" only when it is negative. Next to the
// largest real, digits that would round beyond it are cut instead.
std::string FormatFloat(std::string_view pattern, double value);
// From here on more than 15 digits would stand before the separator.
inline constexpr double FixedFormLimit = 1e15;
// A value as a label of fixed room shows it, a text the user reads and does
// not edit: as FormatFloat writes it with pattern (an empty pattern: as
// FloatToStr writes it), except from FixedFormLimit on, where the general
// form keeps up to 17 digits so that an edited value reads back whole
// ("1,7976931348623157E308", too wide for a label): there three significant
// digits in the exponent form ("6,67E307", "1E15"), cut instead of rounded
// where rounding would pass the largest real ("-1,79E308"), so the text
// still reads as a number.
std::string FormatFloatLabel(std::string_view pattern, double value);

// Strict reading: optional blanks around, an optional sign, digits with at
// most one user decimal separator, an optional exponent. Anything else throws
// EConvertError.
double StrToFloat(std::string_view text);
double StrToFloat(std::string_view text, char decimalSeparator);
bool TryStrToFloat(std::string_view text, double& value);
bool TryStrToFloat(std::string_view text, double& value, char decimalSeparator);

// A plain decimal, by far the most common number in files and tables
// ("-12.5", "7", "3,25", "1.25E-7": an optional sign, then at most 15 digits
// with at most one '.' or ',' between them, and an exponent of at most three
// digits where the value needs no more than 22 powers of ten), read directly
// to the value the general reading gives; false for any other text, which is
// left to TryStrToFloat.
bool TryPlainDecimal(std::string_view text, double& value);

// Replaces every '.' and ',' by the user's decimal separator, so that texts
// written under either convention read as numbers.
std::string NormalizeDecimal(std::string_view text);
// StrToFloat of NormalizeDecimal(text).
double StrToFloatAnySep(std::string_view text);
bool TryStrToFloatAnySep(std::string_view text, double& value);

std::string IntToStr(long long value);
// The text of value truncated toward zero as a whole number, however many
// digits that takes ("-10000000000000000000" for -1e19, 309 digits next to
// the largest real): the shortest digits that read back as the same real,
// then the zeros up to the separator. "0" for -0.9 to 0.9; "NAN", "INF" and
// "-INF" as the general form writes them.
std::string TruncatedText(double value);

// The one way a real becomes an integer: value truncated toward zero (round
// first where rounding is meant), stored in result when that integer lies in
// Int's range; false, and result unchanged, for NaN, the infinities and every
// value beyond the range. A caller that gets false refuses the value with
// its range or keeps the real; it never takes some other integer instead.
template <class Int>
bool TruncFits(double value, Int& result)
{
    static_assert(std::numeric_limits<Int>::is_integer);
    // 2^digits is the first integer above the range, exactly a double; the
    // lowest of a signed type is its negative.
    const double above = std::ldexp(1.0, std::numeric_limits<Int>::digits);
    const double lowest = std::numeric_limits<Int>::is_signed ? -above : 0.0;
    const double whole = std::trunc(value);
    if (!(whole >= lowest && whole < above))
        return false;
    result = static_cast<Int>(whole);
    return true;
}
// Decimal integer text (optional blanks before, optional sign; "$" or "0x"
// for hexadecimal) in the range of a 32-bit integer; else EConvertError.
int StrToInt(std::string_view text);
bool TryStrToInt(std::string_view text, int& value);
int StrToIntDef(std::string_view text, int fallback);
long long StrToInt64(std::string_view text);
bool TryStrToInt64(std::string_view text, long long& value);
