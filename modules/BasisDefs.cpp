/*
 * Converts between texts, bytes and numbers. Splitting and character translation both rest on
 * ReplaceChar, and reading and writing key=value lines share one test for which line belongs to a
 * key. The buffer readers check the range in BytesAt and then assemble the value by shifts, so the
 * host's byte order does not matter; the writers do the same in reverse through PutBE. The only
 * shared data is a constant checksum table computed at compile time.
 */
#include "modules/BasisDefs.h"

#include "platform/Errors.h"
#include "platform/StringList.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

int ReplaceChar(std::string& text, char c, const std::string& replacement)
{
    // One pass into a new text: replacing in place would move the rest of
    // the text at every hit, which on a long line (a ruler of 100,000
    // entries) costs minutes. What a replacement brings in is never looked at.
    const auto count = static_cast<int>(std::count(text.begin(), text.end(), c));
    // Replacing c by itself would rebuild an identical text, so only the count is returned.
    if (count == 0 || (replacement.size() == 1 && replacement[0] == c))
        return count;
    std::string out;
    // An upper bound, as the replaced characters are not subtracted; the appends below therefore
    // never reallocate.
    out.reserve(text.size() + static_cast<std::size_t>(count) * replacement.size());
    for (char ch : text) {
        if (ch == c)
            out += replacement;
        else
            out += ch;
    }
    text = std::move(out);
    return count;
}

bool TranslateChars(std::string& text, const std::string& from, const std::string& to)
{
    if (from.size() != to.size())
        return false;
    // The pairs run one after the other, so characters cannot be swapped: from "ab" to "ba" turns
    // "ab" into "bb" and then into "aa".
    for (std::size_t i = 0; i < from.size(); ++i)
        ReplaceChar(text, from[i], std::string(1, to[i]));
    return true;
}

void SplitString(const std::string& text, char separator, TStringList& list)
{
    // Works on a copy whose separators become line ends, so that SetText does the cutting.
    std::string lines = text;
    ReplaceChar(lines, separator, "\r\n");
    list.SetText(lines);
}

bool ReadLine(std::string& line, const void* buffer, std::size_t length, std::size_t& position)
{
    const auto* bytes = static_cast<const unsigned char*>(buffer);
    line.clear();
    // Also covers a position beyond the end, and a buffer that ended exactly in CR LF: the call
    // after the last line gives an empty line and false.
    if (position >= length) {
        position = length;
        return false;
    }
    // Looks at two bytes at a time, so the scan stops while end + 1 is still inside. For
    // "ab\r\ncd" the first call gives "ab", position 4 and true; the second gives "cd", position 6
    // and false. A caller must therefore still use the line that comes with false.
    std::size_t end = position;
    while (end + 1 < length && !(bytes[end] == '\r' && bytes[end + 1] == '\n'))
        ++end;
    if (end + 1 >= length) {
        // No CR LF before the end: hand out the rest.
        line.assign(reinterpret_cast<const char*>(bytes + position), length - position);
        position = length;
        return false;
    }
    line.assign(reinterpret_cast<const char*>(bytes + position), end - position);
    position = end + 2;
    return true;
}

namespace {

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

[[noreturn]] void ThrowHexError(const std::string& text, int code)
{
    throw EConvertError("conversion hexstring2long failed *" + text + "*" + " Code " + std::to_string(code));
}

} // namespace

std::int32_t hexstring2long(const std::string& text)
{
    std::uint32_t value = 0;
    int digits = 0;
    bool blankAfterDigits = false;
    // Runs from the last character to the first, so the count of digits seen gives the shift: in
    // "1F" the F adds 15 and the 1, shifted by 4, adds 16, which makes 31.
    for (std::size_t i = text.size(); i-- > 0;) {
        const char c = text[i];
        if (c == ' ') {
            if (digits > 0)
                blankAfterDigits = true;
            continue;
        }
        // Checked before the character itself, so "G 1" reports code 1 and not 2.
        if (blankAfterDigits)
            ThrowHexError(text, 1);
        const int digit = HexDigitValue(c);
        if (digit < 0)
            ThrowHexError(text, digits == 0 ? 3 : 2);
        // A ninth digit would need a shift by 32, which is undefined for 32 bits. Beyond eight
        // digits only zeros pass: "000000001" gives 1, "100000000" fails with code 4.
        if (digits < 8)
            value |= static_cast<std::uint32_t>(digit) << (4 * digits);
        else if (digit != 0)
            ThrowHexError(text, 4);
        ++digits;
    }
    if (digits == 0)
        ThrowHexError(text, 3);
    return static_cast<std::int32_t>(value);
}

std::string Long2HexString(std::int32_t value, int digits)
{
    const int minimum = digits < 4 ? 2 : (digits < 8 ? 4 : 8);
    static const char hex[] = "0123456789ABCDEF";
    int width = minimum;
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (value < 0) {
        // Two's complement in the smallest allowed width that holds the value.
        if (width == 2 && value < -128)
            width = 4;
        // Follows the check for two digits so that both can apply: -40000 with digits 2 widens to
        // 4 and then to 8.
        if (width == 4 && value < -32768)
            width = 8;
        // Drops the sign bits beyond the width: -200 needs four digits and gives FF38. At width 8
        // nothing needs dropping, and the mask would take an undefined shift by 32.
        if (width < 8)
            bits &= (1u << (4 * width)) - 1u;
    } else {
        // Unlike negative values, these grow one digit at a time: 300 with digits 2 gives 12C. The
        // sign is not recoverable from the text, as 200 and -56 both give C8.
        while (width < 8 && (bits >> (4 * width)) != 0)
            ++width;
    }
    std::string result(static_cast<std::size_t>(width), '0');
    for (int i = width - 1; i >= 0; --i) {
        result[static_cast<std::size_t>(i)] = hex[bits & 0xFu];
        bits >>= 4;
    }
    return result;
}

std::string Byte2HexString(std::uint8_t value)
{
    static const char hex[] = "0123456789ABCDEF";
    return {hex[value >> 4], hex[value & 0xF]};
}

namespace {

// The count bytes at offset, or nullptr when they do not lie inside the buffer.
const unsigned char* BytesAt(const void* buffer, std::size_t length, std::size_t offset, std::size_t count)
{
    if (buffer == nullptr || !BufferHolds(length, offset, count))
        return nullptr;
    return static_cast<const unsigned char*>(buffer) + offset;
}

// The byte at the highest address is taken first and ends up on top: 34 12 gives 0x1234. The
// caller has checked that count bytes exist.
std::uint32_t LE(const unsigned char* b, int count)
{
    std::uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

std::uint32_t BE(const unsigned char* b, int count)
{
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 8) | b[i];
    return v;
}

} // namespace

std::int16_t GetLEInt16(const void* buffer, std::size_t length, std::size_t offset)
{
    return static_cast<std::int16_t>(GetLEUInt16(buffer, length, offset));
}

std::uint16_t GetLEUInt16(const void* buffer, std::size_t length, std::size_t offset)
{
    const unsigned char* b = BytesAt(buffer, length, offset, 2);
    return b ? static_cast<std::uint16_t>(LE(b, 2)) : 0;
}

std::int32_t GetLEInt32(const void* buffer, std::size_t length, std::size_t offset)
{
    const unsigned char* b = BytesAt(buffer, length, offset, 4);
    return b ? static_cast<std::int32_t>(LE(b, 4)) : 0;
}

double GetLEFloat(const void* buffer, std::size_t length, std::size_t offset)
{
    const unsigned char* b = BytesAt(buffer, length, offset, 4);
    if (!b)
        return 0.0;
    // Copying the assembled bits into the float avoids an unaligned or wrongly typed read of the
    // buffer. The bytes 00 00 80 3F give 0x3F800000, which is 1.0.
    const std::uint32_t bits = LE(b, 4);
    float f;
    static_assert(sizeof f == sizeof bits);
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

std::uint16_t GetBEUInt16(const void* buffer, std::size_t length, std::size_t offset)
{
    const unsigned char* b = BytesAt(buffer, length, offset, 2);
    return b ? static_cast<std::uint16_t>(BE(b, 2)) : 0;
}

std::int16_t GetBEInt16(const void* buffer, std::size_t length, std::size_t offset)
{
    return static_cast<std::int16_t>(GetBEUInt16(buffer, length, offset));
}

std::int32_t GetBEInt32(const void* buffer, std::size_t length, std::size_t offset)
{
    const unsigned char* b = BytesAt(buffer, length, offset, 4);
    return b ? static_cast<std::int32_t>(BE(b, 4)) : 0;
}

namespace {

bool PutBE(std::uint32_t value, int count, void* buffer, std::size_t length, std::size_t offset)
{
    // The whole range is checked before the first byte is written, so a refused call leaves no
    // partial value.
    if (buffer == nullptr || !BufferHolds(length, offset, static_cast<std::size_t>(count)))
        return false;
    auto* b = static_cast<unsigned char*>(buffer) + offset;
    for (int i = count - 1; i >= 0; --i) {
        b[i] = static_cast<unsigned char>(value & 0xFFu);
        value >>= 8;
    }
    return true;
}

} // namespace

bool PutBE16(std::uint16_t value, void* buffer, std::size_t length, std::size_t offset)
{
    return PutBE(value, 2, buffer, length, offset);
}

bool PutBE32(std::uint32_t value, void* buffer, std::size_t length, std::size_t offset)
{
    return PutBE(value, 4, buffer, length, offset);
}

namespace {

// Entry i is the checksum of the single byte i starting from 0, worked out bit by bit from the
// lowest bit; entry 1 becomes 0x5E.
constexpr std::array<std::uint8_t, 256> MakeCrc8Table()
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        auto crc = static_cast<std::uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint8_t>((crc & 1u) ? (crc >> 1) ^ 0x8Cu : crc >> 1);
        table[static_cast<std::size_t>(i)] = crc;
    }
    return table;
}

constexpr std::array<std::uint8_t, 256> kCrc8Table = MakeCrc8Table();

} // namespace

// To checksum several bytes, pass each result back in as crc for the next byte.
std::uint8_t Crc8Step(std::uint8_t data, std::uint8_t crc)
{
    return kCrc8Table[static_cast<std::uint8_t>(data ^ crc)];
}

namespace {

bool IsTrimmed(char c)
{
    // Without the cast, bytes from 128 up, such as umlauts, would be negative where char is signed
    // and would be trimmed too.
    return static_cast<unsigned char>(c) <= 32;
}

std::string Trim(const std::string& s)
{
    std::size_t begin = 0;
    std::size_t end = s.size();
    while (begin < end && IsTrimmed(s[begin]))
        ++begin;
    while (end > begin && IsTrimmed(s[end - 1]))
        --end;
    return s.substr(begin, end - begin);
}

// True when line is a line of key: it starts with key, and what follows is
// blanks up to the end of the line or up to '='.
bool IsLineOfKey(const std::string& line, const std::string& key)
{
    if (key.empty() || line.compare(0, key.size(), key) != 0)
        return false;
    std::size_t i = key.size();
    while (i < line.size() && line[i] == ' ')
        ++i;
    return i == line.size() || line[i] == '=';
}

} // namespace

std::string GetKeyValue(const std::string& key, const TStringList& list)
{
    for (int i = 0; i < list.Count(); ++i) {
        const std::string& line = list[i];
        if (!IsLineOfKey(line, key))
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return "?";
        // A line that ends right behind '=' is passed over and the search goes on, while one with
        // only blanks there returns an empty text.
        if (eq + 1 < line.size())
            return Trim(line.substr(eq + 1));
    }
    return "?";
}

void SetKeyValue(const std::string& key, TStringList& list, const std::string& value)
{
    if (key.empty())
        return;
    // The line is rebuilt from the key, so blanks that stood before '=' disappear: "A  =1" set to
    // 2 becomes "A=2".
    const std::string line = key + "=" + Trim(value);
    for (int i = 0; i < list.Count(); ++i) {
        if (IsLineOfKey(list[i], key)) {
            list.Put(i, line);
            return;
        }
    }
    list.Add(line);
}

ColorValue MixColors(ColorValue color1, ColorValue color2, double factor)
{
    ColorValue result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c1 = static_cast<int>((color1 >> shift) & 0xFFu);
        const int c2 = static_cast<int>((color2 >> shift) & 0xFFu);
        // Out-of-range factors extrapolate; only the low 8 bits are kept.
        const double mixed = std::fmod(std::trunc(c1 + (c2 - c1) * factor), 256.0);
        // An infinite or undefined factor ends up as a value that is not finite, and the channel
        // becomes 0.
        const int channel = std::isfinite(mixed) ? static_cast<int>(mixed) : 0;
        result |= (static_cast<ColorValue>(channel) & 0xFFu) << shift;
    }
    return result;
}
