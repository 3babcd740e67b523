#include "platform/Numbers.h"

#include "platform/Errors.h"
#include "platform/Locale.h"
#include "platform/QuotedPiece.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// The refusals of a text that is no real, or no whole number, quoting a
// bounded piece of it.
std::string NotAFloatText(std::string_view text)
{
    return "'" + QuotedPiece(text) + "' is not a valid floating point value";
}

std::string NotAnIntegerText(std::string_view text)
{
    return "'" + QuotedPiece(text) + "' is not a valid integer value";
}

// Decimal digits of |value| rounded to `precision` significant digits:
// digits without trailing zeros, and the exponent of the first digit.
struct Decimal {
    char digits[24];
    int count = 0;    // significant digits kept (trailing zeros removed)
    int exponent = 0; // value = 0.d1d2... * 10^(exponent+1), i.e. d1 stands at 10^exponent
    bool negative = false;
    bool zero = false;
};

// The digits of |value| as std::to_chars writes them with `precision`
// significant digits: correctly rounded from the exact binary value.
Decimal PrintfDigits(double value, int precision)
{
    Decimal d;
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific,
                             precision - 1);
    // buf: d[.ddd]e[+-]xx
    const char* p = buf;
    const char* end = res.ptr;
    int n = 0;
    while (p < end && *p != 'e') {
        if (*p != '.')
            d.digits[n++] = *p;
        ++p;
    }
    int exp = 0;
    std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp);
    d.count = n;
    d.exponent = exp;
    return d;
}

// 5^k for k = 0 .. 27, the powers that fit 64 bits.
constexpr std::array<unsigned long long, 28> kPowersOf5 = [] {
    std::array<unsigned long long, 28> p{};
    p[0] = 1;
    for (size_t k = 1; k < p.size(); ++k)
        p[k] = p[k - 1] * 5;
    return p;
}();

// The number of eight decimal digits, eight at once in one register.
unsigned long long EightDigits(const char* text)
{
    unsigned long long v = 0;
    std::memcpy(&v, text, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
    v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
    return ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
}

int BitLength(unsigned __int128 v)
{
    const auto hi = static_cast<unsigned long long>(v >> 64);
    const auto lo = static_cast<unsigned long long>(v);
    if (hi)
        return 128 - __builtin_clzll(hi);
    return lo ? 64 - __builtin_clzll(lo) : 0;
}

// Compares the normal double x > 0 with the decimal n * 10^k exactly
// (n < 2^54): -1, 0 or 1, or 2 where the exponent is too far out for the
// 128-bit arithmetic.
int CompareExact(double x, unsigned long long n, int k)
{
    if (k > 27 || k < -27)
        return 2;
    const auto bits = std::bit_cast<unsigned long long>(x);
    const int biased = static_cast<int>(bits >> 52);
    unsigned __int128 a = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    unsigned __int128 b = n;
    // x = a * 2^(biased - 1075), n * 10^k = b * 5^k * 2^k.
    if (k >= 0)
        b *= kPowersOf5[static_cast<size_t>(k)];
    else
        a *= kPowersOf5[static_cast<size_t>(-k)];
    const int shift = biased - 1075 - k;
    if (shift >= 0) {
        if (BitLength(a) + shift > 127)
            return 1;
        a <<= shift;
    } else {
        if (BitLength(b) - shift > 127)
            return -1;
        b <<= -shift;
    }
    return a < b ? -1 : a > b ? 1 : 0;
}

// Whether the decimal d1.d2d3... * 10^exponent lies beyond the largest
// finite real, 1.7976931348623157E308: a text of it reads as no number.
bool BeyondLargest(const char* digits, int count, int exponent)
{
    constexpr std::string_view largest = "17976931348623157";
    if (exponent != 308)
        return exponent > 308;
    const std::string_view own(digits, static_cast<size_t>(std::min<int>(count, static_cast<int>(largest.size()))));
    return own > largest.substr(0, own.size());
}

// The 15-digit rounding of x (positive, normal) when a decimal of at most 15
// significant digits has x as its nearest real, as a value read from a text
// of up to 15 digits has: m * 10^-k with m of 15 digits, k within the range
// where 10^k is an exact real, so that one multiplication or division, which
// rounds to nearest, tells whether m * 10^-k reads back as x. Such a decimal
// lies within half a binary unit of x, far less than half a unit of its 15th
// digit, so it is x's 15-digit rounding. False: none found, left to the
// general way.
bool ExactFifteenDigits(double x, Decimal& d)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    int binary = 0;
    std::frexp(x, &binary);
    // The decimal exponent of x's first digit, or one less.
    const int first = static_cast<int>(std::floor((binary - 1) * 0.30102999566398120));
    for (int k = 14 - first, tries = 0; tries < 2; --k, ++tries) {
        if (k > 22 || k < -22)
            return false;
        const double scaled = k >= 0 ? x * powers[k] : x / powers[-k];
        if (!(scaled < 1e15))
            continue; // the first digit stands one place higher
        const auto m = static_cast<uint64_t>(scaled + 0.5);
        const double back = k >= 0 ? static_cast<double>(m) / powers[k] : static_cast<double>(m) * powers[-k];
        if (back != x || m < 100000000000000ULL || m >= 1000000000000000ULL)
            return false;
        std::to_chars(d.digits, d.digits + 15, m);
        d.count = 15;
        d.exponent = 14 - k;
        return true;
    }
    return false;
}

// The 15-digit rounding of x (positive, normal) below 10^15 and from about
// 10^-13 on, the range nearly every reading and typed value lies in, worked
// out exactly in integers: x is m * 2^e with m of 53 bits, so x * 10^k is
// m * 5^k * 2^(e + k), whose product fits 128 bits for k up to 27. The
// quotient by the power of two is the 15 leading digits and the remainder
// tells how they round, ties to even as the standard conversion rounds them.
// False: x outside that range, left to the other ways.
bool ScaledFifteenDigits(double x, Decimal& d)
{
    constexpr unsigned long long low = 100000000000000ULL; // 10^14
    const auto bits = std::bit_cast<unsigned long long>(x);
    const int biased = static_cast<int>(bits >> 52);
    const unsigned long long mantissa = (bits & ((1ULL << 52) - 1)) | (1ULL << 52);
    // The decimal exponent of x's first digit, or one less: the binary
    // exponent times log10(2), floored in integers (exact over every
    // exponent a real has).
    const int first = ((biased - 1023) * 78913) >> 18;
    for (int k = 14 - first, tries = 0; tries < 2; --k, ++tries) {
        if (k < 0 || k >= static_cast<int>(kPowersOf5.size()))
            return false;
        const unsigned __int128 product = static_cast<unsigned __int128>(mantissa) * kPowersOf5[static_cast<size_t>(k)];
        const int shift = biased - 1075 + k;
        unsigned __int128 q = product;
        bool up = false;
        if (shift >= 0) {
            if (BitLength(product) + shift > 127)
                return false;
            q = product << shift;
        } else if (shift > -127) {
            q = product >> -shift;
            const unsigned __int128 rest = product - (q << -shift);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (-shift - 1);
            up = rest > half || (rest == half && (q & 1) != 0);
        } else {
            return false;
        }
        if (q >= low * 10)
            continue; // the first digit stands one place higher
        if (q < low)
            return false;
        auto m = static_cast<unsigned long long>(q) + (up ? 1 : 0);
        int exponent = 14 - k;
        if (m == low * 10) {
            m = low;
            ++exponent;
        }
        std::to_chars(d.digits, d.digits + 15, m);
        d.count = 15;
        d.exponent = exponent;
        return true;
    }
    return false;
}

// Decimal digits of |value| rounded to `precision` significant digits:
// digits without trailing zeros, and the exponent of the first digit.
//
// Below 10^15 the digits are worked out exactly in integers. Otherwise, for 15 digits the shortest text that reads back as the value (the fast
// form of std::to_chars) mostly settles them: with at most 15 digits it is
// the rounded value itself, since it lies within half a binary unit of the
// value, far less than half a unit of the 15th digit. With 16 or 17 digits
// the value is compared exactly with the midpoint between the two
// neighbouring 15-digit decimals. Only an exact tie, a value far out of the
// usual range or a subnormal takes the slower rounding form of to_chars.
Decimal ToDecimal(double value, int precision)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0) {
        d.zero = true;
        d.count = 0;
        return d;
    }
    const double x = std::fabs(value);
    if (precision != 15 || !std::isnormal(x)) {
        d = PrintfDigits(value, precision);
    } else if (!ScaledFifteenDigits(x, d) && !ExactFifteenDigits(x, d)) {
        char buf[40];
        auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
        // d[.ddd]e[+-]dd[d]: the exponent has two digits or three.
        const char* end = res.ptr;
        const char* e = end[-4] == 'e' ? end - 4 : end - 5;
        d.digits[0] = buf[0];
        int n = 1;
        if (e > buf + 1) {
            std::memcpy(d.digits + 1, buf + 2, static_cast<size_t>(e - buf - 2));
            n = static_cast<int>(e - buf - 1);
        }
        int exp = (e[2] - '0') * 10 + (e[3] - '0');
        if (e + 5 == end)
            exp = exp * 10 + (e[4] - '0');
        d.exponent = e[1] == '-' ? -exp : exp;
        d.count = n;
        if (n > 15) {
            // The first 15 digits as a number: buf holds d.dddddddddddddd,
            // digit i > 0 at buf[i + 1].
            const unsigned long long head = static_cast<unsigned long long>(buf[0] - '0') * 100000000000000ULL
                                            + EightDigits(buf + 2) * 1000000ULL + EightDigits(buf + 8) % 1000000ULL;
            const int side = CompareExact(x, head * 10 + 5, d.exponent - 15);
            if (side == 0 || side == 2) {
                d = PrintfDigits(value, precision);
            } else {
                d.count = 15;
                if (side > 0) {
                    int k = 14;
                    while (k >= 0 && d.digits[k] == '9')
                        d.digits[k--] = '0';
                    if (k >= 0) {
                        ++d.digits[k];
                    } else {
                        d.digits[0] = '1';
                        ++d.exponent;
                    }
                }
            }
        }
    }
    // Rounded up past the largest real, the digits would read back as no
    // number at all: the 17 digits that read back as the value instead.
    if (BeyondLargest(d.digits, d.count, d.exponent))
        d = PrintfDigits(value, 17);
    d.negative = std::signbit(value);
    int n = d.count;
    while (n > 1 && d.digits[n - 1] == '0')
        --n;
    d.count = n;
    return d;
}

void AppendInt(std::string& out, int v)
{
    char buf[16];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Under a '.' separator the text is std::from_chars' own grammar but for a
// leading '+' and its names of infinity and NaN, so it is read in place.
// An exponent too small reads as 0, one too large is no number.
bool ReadPointText(const char* p, const char* end, double& value)
{
    if (*p == '+' && ++p != end && *p == '-')
        return false;
    const char* first = p != end && *p == '-' ? p + 1 : p;
    if (first == end || !((*first >= '0' && *first <= '9') || *first == '.'))
        return false;
    double v = 0;
    const auto r = std::from_chars(p, end, v);
    if (r.ptr != end)
        return false;
    if (r.ec == std::errc::result_out_of_range) {
        const char* exponent = std::find_if(p, end, [](char c) { return c == 'e' || c == 'E'; });
        if (exponent == end || exponent[1] != '-')
            return false;
        v = 0.0;
    } else if (r.ec != std::errc()) {
        return false;
    }
    value = v;
    return true;
}

} // namespace

std::string FloatToStr(double value)
{
    return FloatToStr(value, DecimalSeparator());
}

namespace {

// Readings of a few decimals, by far the most common values, are the nearest
// reals to m / 10^places for an integer m. A decimal of at most 15 digits
// whose nearest real is the value is that value's 15-digit rounding (the two
// lie within half a binary unit, far less than half a unit of the 15th digit),
// so its digits are written straight from m. False: not such a value, left to
// the general way.
template <int places>
bool DecimalPlacesChars(char*& out, double value, char sep)
{
    constexpr double scale = places == 4 ? 1e4 : 1e9;
    constexpr uint64_t unit = places == 4 ? 10000 : 1000000000;
    // A fixed form of at most 14 digits, or 15 with nine places.
    constexpr double below = places == 4 ? 1e10 : 1e6;
    const double a = std::fabs(value);
    if (!(a >= 1e-4 && a < below))
        return false;
    // Below 2^63: the conversion rounds down, as floor would.
    const auto m = static_cast<uint64_t>(a * scale + 0.5);
    if (static_cast<double>(m) / scale != a)
        return false;
    char* p = out;
    if (value < 0)
        *p++ = '-';
    p = std::to_chars(p, p + 12, m / unit).ptr;
    unsigned fraction = static_cast<unsigned>(m % unit);
    if (fraction != 0) {
        *p++ = sep;
        int written = places;
        for (; fraction % 10 == 0; fraction /= 10)
            --written;
        for (int i = written - 1; i >= 0; --i, fraction /= 10)
            p[i] = static_cast<char>('0' + fraction % 10);
        p += written;
    }
    out = p;
    return true;
}

// Below 10^6 a value of at most four decimals is one of at most nine as
// well, with the same digits (m / 10^4 and m * 10^5 / 10^9 are the same
// quotient, rounded once), so one look with nine places serves both; above,
// only four places make a fixed form short enough.
bool ShortDecimalChars(char*& out, double value, char sep)
{
    return std::fabs(value) < 1e6 ? DecimalPlacesChars<9>(out, value, sep) : DecimalPlacesChars<4>(out, value, sep);
}

} // namespace

char* FloatToChars(char* out, double value, char sep)
{
    if (ShortDecimalChars(out, value, sep))
        return out;
    auto put = [out](std::string_view text) { return std::copy(text.begin(), text.end(), out); };
    if (std::isnan(value))
        return put("NAN");
    if (std::isinf(value))
        return put(value < 0 ? "-INF" : "INF");
    const Decimal d = ToDecimal(value, 15);
    if (d.zero)
        return put("0");
    if (d.negative)
        *out++ = '-';
    if (d.exponent >= 15 || d.exponent < -5) {
        *out++ = d.digits[0];
        if (d.count > 1) {
            *out++ = sep;
            out = std::copy(d.digits + 1, d.digits + d.count, out);
        }
        *out++ = 'E';
        out = std::to_chars(out, out + 8, d.exponent).ptr;
    } else if (d.exponent < 0) {
        *out++ = '0';
        *out++ = sep;
        out = std::fill_n(out, -d.exponent - 1, '0');
        out = std::copy(d.digits, d.digits + d.count, out);
    } else {
        const int intDigits = d.exponent + 1;
        if (d.count > intDigits) {
            out = std::copy(d.digits, d.digits + intDigits, out);
            *out++ = sep;
            out = std::copy(d.digits + intDigits, d.digits + d.count, out);
        } else {
            out = std::copy(d.digits, d.digits + d.count, out);
            out = std::fill_n(out, intDigits - d.count, '0');
        }
    }
    return out;
}

std::string FloatToStr(double value, char sep)
{
    char buf[FloatCharsMax];
    return std::string(buf, FloatToChars(buf, value, sep));
}

namespace {

// The prefix, the sign, the integer digits and, when there are any, the
// user's separator and the decimals.
std::string Mantissa(const std::string& prefix, bool negative, const std::string& intPart, const std::string& decPart)
{
    std::string out = prefix;
    if (negative)
        out.push_back('-');
    out += intPart;
    if (!decPart.empty()) {
        out.push_back(DecimalSeparator());
        out += decPart;
    }
    return out;
}

// The scientific form of FormatFloat; pattern is the part before the 'E',
// exponentSign '+' or '-', exponentDigits the least count of exponent digits
// and suffix what follows them.
std::string FormatScientific(std::string_view mantissa, char exponentSign, int exponentDigits,
                             std::string_view suffix, double value)
{
    int intPlaces = 0, minDec = 0, maxDec = 0;
    bool afterPoint = false, seenDigit = false;
    std::string prefix;
    for (char c : mantissa) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (!afterPoint) {
                ++intPlaces;
            } else {
                ++maxDec;
                if (c == '0')
                    minDec = maxDec;
            }
        } else if (c != ',' && !seenDigit) {
            prefix.push_back(c);
        }
    }
    intPlaces = std::max(intPlaces, 1);
    const int significant = std::min(intPlaces + maxDec, 15);

    // Significant digits rounded half away from zero on the 15-digit
    // decimal value, as the plain form rounds.
    Decimal d = ToDecimal(value, 15);
    std::string digits(static_cast<size_t>(significant), '0');
    int exponent = 0;
    const bool negative = d.negative && !d.zero;
    if (!d.zero) {
        for (int i = 0; i < significant && i < d.count; ++i)
            digits[static_cast<size_t>(i)] = d.digits[i];
        exponent = d.exponent;
        if (significant < d.count && d.digits[significant] >= '5') {
            int k = significant - 1;
            while (k >= 0 && digits[static_cast<size_t>(k)] == '9')
                digits[static_cast<size_t>(k--)] = '0';
            if (k >= 0) {
                ++digits[static_cast<size_t>(k)];
            } else {
                digits.insert(digits.begin(), '1');
                digits.pop_back();
                ++exponent;
            }
            // Next to the largest real, rounding up would write a number
            // beyond it: the digits are cut instead, so the text reads back.
            if (BeyondLargest(digits.data(), significant, exponent)) {
                exponent = d.exponent;
                for (int i = 0; i < significant; ++i)
                    digits[static_cast<size_t>(i)] = i < d.count ? d.digits[i] : '0';
            }
        }
        exponent -= intPlaces - 1;
    }
    std::string intPart = digits.substr(0, static_cast<size_t>(std::min(intPlaces, significant)));
    std::string decPart = digits.substr(intPart.size());
    while (static_cast<int>(decPart.size()) > minDec && decPart.back() == '0')
        decPart.pop_back();

    std::string out = Mantissa(prefix, negative, intPart, decPart);
    out.push_back('E');
    if (exponent < 0)
        out.push_back('-');
    else if (exponentSign == '+')
        out.push_back('+');
    std::string expText;
    AppendInt(expText, exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(expText.size()) < exponentDigits)
        out.append(static_cast<size_t>(exponentDigits) - expText.size(), '0');
    out += expText;
    out += suffix;
    return out;
}

} // namespace

std::string FormatFloatLabel(std::string_view pattern, double value)
{
    if (std::isfinite(value) && !(std::fabs(value) < FixedFormLimit))
        return FormatFloat("0.##E-0", value);
    return pattern.empty() ? FloatToStr(value) : FormatFloat(pattern, value);
}

std::string FormatFloat(std::string_view pattern, double value)
{
    for (size_t e = 0; e + 1 < pattern.size(); ++e) {
        if ((pattern[e] == 'E' || pattern[e] == 'e') && (pattern[e + 1] == '+' || pattern[e + 1] == '-')) {
            if (std::isnan(value) || std::isinf(value))
                return FloatToStr(value);
            size_t end = e + 2;
            while (end < pattern.size() && pattern[end] == '0')
                ++end;
            return FormatScientific(pattern.substr(0, e), pattern[e + 1], static_cast<int>(end - e - 2),
                                    pattern.substr(end), value);
        }
    }

    // Split the pattern at its first '.'.
    int minInt = 0, minDec = 0, maxDec = 0;
    bool afterPoint = false, grouped = false;
    std::string prefix, suffix;
    bool seenDigit = false;
    for (char c : pattern) {
        if (c == '.' && !afterPoint) {
            afterPoint = true;
        } else if (c == '0' || c == '#') {
            seenDigit = true;
            if (afterPoint) {
                ++maxDec;
                if (c == '0')
                    minDec = maxDec;
            } else if (c == '0') {
                ++minInt;
            }
        } else if (c == ',') {
            grouped = grouped || !afterPoint;
        } else {
            (seenDigit ? suffix : prefix).push_back(c);
        }
    }
    // From FixedFormLimit on, the fixed form would write more than 15
    // integer digits (hundreds near the largest real), of which only 15
    // are the value's: the general form, which reads back as the value.
    if (!(std::fabs(value) < FixedFormLimit))
        return prefix + FloatToStr(value) + suffix;

    // Digits of the value at 15 significant places, then rounded half away
    // from zero at maxDec decimals.
    Decimal d = ToDecimal(value, 15);
    // Position p (10^p) of each digit: digit i stands at exponent - i.
    std::string intPart, decPart;
    bool negative = d.negative && !d.zero;
    if (!d.zero) {
        // Build a digit array covering 10^max(exponent,0) .. 10^-maxDec.
        const int hi = std::max(d.exponent, 0);
        const int lo = -maxDec;
        std::string digits(static_cast<size_t>(hi - lo + 1), '0');
        for (int i = 0; i < d.count; ++i) {
            int pos = d.exponent - i;
            if (pos >= lo && pos <= hi)
                digits[static_cast<size_t>(hi - pos)] = d.digits[i];
        }
        // Rounding digit at 10^(lo-1).
        int roundPos = lo - 1;
        int idx = d.exponent - roundPos;
        bool up = idx >= 0 && idx < d.count && d.digits[idx] >= '5';
        if (up) {
            int k = static_cast<int>(digits.size()) - 1;
            while (k >= 0) {
                if (digits[static_cast<size_t>(k)] == '9') {
                    digits[static_cast<size_t>(k)] = '0';
                    --k;
                } else {
                    ++digits[static_cast<size_t>(k)];
                    break;
                }
            }
            if (k < 0)
                digits.insert(digits.begin(), '1');
        }
        const size_t decCount = static_cast<size_t>(maxDec);
        intPart = digits.substr(0, digits.size() - decCount);
        decPart = digits.substr(digits.size() - decCount);
    } else {
        decPart.assign(static_cast<size_t>(maxDec), '0');
    }
    // Drop leading zeros of the integer part down to minInt digits.
    size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? std::string() : intPart.substr(firstNonZero);
    if (static_cast<int>(intPart.size()) < minInt)
        intPart.insert(0, static_cast<size_t>(minInt) - intPart.size(), '0');
    // Drop optional trailing decimals.
    while (static_cast<int>(decPart.size()) > minDec && decPart.back() == '0')
        decPart.pop_back();
    if (intPart.empty() && decPart.empty())
        negative = false;
    else if (intPart.find_first_not_of('0') == std::string::npos
             && decPart.find_first_not_of('0') == std::string::npos)
        negative = false;

    // A ',' in the integer part groups its digits by three; the group
    // separator is the one that goes with the user's decimal separator.
    if (grouped)
        for (size_t k = intPart.size(); k > 3; k -= 3)
            intPart.insert(k - 3, 1, DecimalSeparator() == ',' ? '.' : ',');

    std::string out = Mantissa(prefix, negative, intPart, decPart);
    if (intPart.empty() && decPart.empty())
        out.push_back('0');
    out += suffix;
    return out;
}

bool TryStrToFloat(std::string_view text, double& value)
{
    return TryStrToFloat(text, value, DecimalSeparator());
}

namespace {

// m * 10^k with m below 2^53 and k from -22 to 22 is exactly the correctly
// rounded value of the decimal, as the general reading gives it: both are
// exact reals and the multiplication or division rounds once.
bool ReadPlainDecimal(std::string_view token, char mark, char otherMark, double& value)
{
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (!token.empty() && (token[0] == '-' || token[0] == '+'))
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    bool marked = false;
    for (; i < token.size(); ++i) {
        const char c = token[i];
        if (c >= '0' && c <= '9') {
            if (++digits > 15)
                return false;
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            decimals += marked ? 1 : 0;
        } else if ((c == mark || c == otherMark) && !marked && digits > 0) {
            marked = true;
        } else if (c == 'E' || c == 'e') {
            break;
        } else {
            return false;
        }
    }
    if (digits == 0 || (marked && decimals == 0))
        return false;
    // An exponent of at most three digits, with or without its sign.
    int exponent = 0;
    if (i < token.size()) {
        ++i;
        const bool below = i < token.size() && token[i] == '-';
        if (i < token.size() && (token[i] == '-' || token[i] == '+'))
            ++i;
        if (i == token.size() || token.size() - i > 3)
            return false;
        for (; i < token.size(); ++i) {
            if (token[i] < '0' || token[i] > '9')
                return false;
            exponent = exponent * 10 + (token[i] - '0');
        }
        if (below)
            exponent = -exponent;
    }
    const int scale = exponent - decimals;
    if (scale < -22 || scale > 22)
        return false;
    const double m = static_cast<double>(mantissa);
    const double v = scale < 0 ? m / powers[-scale] : m * powers[scale];
    value = negative ? -v : v;
    return true;
}

} // namespace

bool TryPlainDecimal(std::string_view text, double& value)
{
    return ReadPlainDecimal(text, '.', ',', value);
}

bool TryStrToFloat(std::string_view text, double& value, char sep)
{
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    if (b == e || e - b > 400)
        return false;
    if (ReadPlainDecimal(text.substr(b, e - b), sep, sep, value))
        return true;
    if (sep == '.')
        return ReadPointText(text.data() + b, text.data() + e, value);
    char buf[408];
    size_t n = 0;
    size_t i = b;
    if (text[i] == '+' || text[i] == '-') {
        if (text[i] == '-')
            buf[n++] = '-';
        ++i;
    }
    int mantissaDigits = 0;
    bool point = false;
    for (; i < e; ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            buf[n++] = c;
            ++mantissaDigits;
        } else if (c == sep && !point) {
            buf[n++] = '.';
            point = true;
        } else {
            break;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        buf[n++] = 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-'))
            buf[n++] = text[i++];
        int expDigits = 0;
        while (i < e && text[i] >= '0' && text[i] <= '9') {
            buf[n++] = text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    if (i != e)
        return false;
    double v = 0;
    auto r = std::from_chars(buf, buf + n, v);
    if (r.ec == std::errc::result_out_of_range) {
        // Underflow reads as 0, overflow is no number. Which one it is shows
        // in the sign of the exponent as written (a huge mantissa alone
        // cannot overflow within 400 characters).
        const char* e = static_cast<const char*>(std::memchr(buf, 'e', n));
        if (!e || (e[1] != '-'))
            return false;
        v = 0.0;
    } else if (r.ec != std::errc() || r.ptr != buf + n) {
        return false;
    }
    value = v;
    return true;
}

double StrToFloat(std::string_view text)
{
    return StrToFloat(text, DecimalSeparator());
}

double StrToFloat(std::string_view text, char sep)
{
    double v = 0;
    // The common case first: a '.' text of digits that std::from_chars
    // reads whole, without blanks or a '+'; anything else takes the whole
    // way, which gives the same value for it.
    if (sep == '.' && !text.empty() && text.size() <= 400) {
        const char* p = text.data();
        const char* end = p + text.size();
        const char first = *p == '-' && text.size() > 1 ? p[1] : *p;
        if ((first >= '0' && first <= '9') || first == '.') {
            const auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc() && r.ptr == end)
                return v;
        }
    }
    if (!TryStrToFloat(text, v, sep))
        throw EConvertError(NotAFloatText(text));
    return v;
}

std::string NormalizeDecimal(std::string_view text)
{
    std::string out(text);
    const char sep = DecimalSeparator();
    for (char& c : out) {
        if (c == '.' || c == ',')
            c = sep;
    }
    return out;
}

double StrToFloatAnySep(std::string_view text)
{
    double v = 0;
    if (!TryStrToFloatAnySep(text, v))
        throw EConvertError(NotAFloatText(text));
    return v;
}

bool TryStrToFloatAnySep(std::string_view text, double& value)
{
    // The plain decimals of files and tables read directly; a text holds
    // the other convention's mark only now and then, and only then is it
    // copied with the user's mark.
    if (TryPlainDecimal(text, value))
        return true;
    const char sep = DecimalSeparator();
    const char other = sep == ',' ? '.' : ',';
    if (text.find(other) == std::string_view::npos)
        return TryStrToFloat(text, value, sep);
    char buffer[512];
    if (text.size() > sizeof buffer)
        return TryStrToFloat(NormalizeDecimal(text), value, sep);
    for (size_t i = 0; i < text.size(); ++i)
        buffer[i] = text[i] == other ? sep : text[i];
    return TryStrToFloat(std::string_view(buffer, text.size()), value, sep);
}

std::string IntToStr(long long value)
{
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

std::string TruncatedText(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole))
        return FloatToStr(whole);
    if (whole == 0)
        return "0";
    // The shortest digits that read back as the real, then zeros up to its
    // exponent: a whole number has no digit after the separator.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::scientific);
    const std::string_view form(buf, static_cast<std::size_t>(r.ptr - buf));
    const std::size_t e = form.find('e');
    int exponent = 0;
    std::from_chars(form.data() + e + (form[e + 1] == '+' ? 2 : 1), form.data() + form.size(), exponent);
    std::string text;
    for (const char c : form.substr(0, e))
        if (c != '.')
            text += c;
    const std::size_t digits = text.size() - (whole < 0 ? 1 : 0);
    text.append(static_cast<std::size_t>(exponent) + 1 - digits, '0');
    return text;
}

bool TryStrToInt64(std::string_view text, long long& value)
{
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return false;
    unsigned long long u = 0;
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), u, base);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return false;
    if (negative) {
        if (u > 9223372036854775808ULL)
            return false;
        value = u == 9223372036854775808ULL ? INT64_MIN : -static_cast<long long>(u);
    } else {
        if (u > 9223372036854775807ULL)
            return false;
        value = static_cast<long long>(u);
    }
    return true;
}

long long StrToInt64(std::string_view text)
{
    long long v = 0;
    if (!TryStrToInt64(text, v))
        throw EConvertError(NotAnIntegerText(text));
    return v;
}

bool TryStrToInt(std::string_view text, int& value)
{
    long long v = 0;
    if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

int StrToInt(std::string_view text)
{
    int v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError(NotAnIntegerText(text));
    return v;
}

int StrToIntDef(std::string_view text, int fallback)
{
    int v = 0;
    return TryStrToInt(text, v) ? v : fallback;
}
