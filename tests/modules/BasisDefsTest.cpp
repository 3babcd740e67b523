/*
 * Checks the text, number, byte buffer, key/value and colour helpers, mostly by running tables of
 * input and expected result through one loop. The functions under test work on their arguments
 * alone, so the cases don't depend on each other, except where a position or a list is
 * deliberately carried from call to call. Much of the weight lies on the edges: empty text, values
 * at the 32-bit limits, and offsets at or beyond the end of a buffer. Failures show as a return
 * value, a neutral result such as 0 or "?", or an exception, depending on the helper.
 */
#include "modules/BasisDefs.h"
#include "platform/Errors.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<std::string> Lines(const TStringList& list)
{
    return list.Lines();
}

TStringList ListOf(std::initializer_list<const char*> lines)
{
    TStringList list;
    for (const char* line : lines)
        list.Add(line);
    return list;
}

// With "ccc" and the replacement "cc" the inserted text contains the searched character. The scan
// has to continue behind the insertion, giving six characters and a count of 3; looking at
// inserted text again would never end.
TEST(ReplaceChar, ReplacesEveryOccurrenceWithoutRevisitingInsertedText)
{
    const struct {
        const char* text;
        char c;
        const char* replacement;
        const char* result;
        int count;
    } cases[] = {
        {"ccc", 'c', "cc", "cccccc", 3},
        {"a#b#", '#', "\r\n", "a\r\nb\r\n", 2},
        {"a.b.c", '.', "", "abc", 2},
        {"abc", 'x', "yy", "abc", 0},
        {"", 'x', "y", "", 0},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(ReplaceChar(text, c.c, c.replacement), c.count) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// The pairs run over the whole text in turn, so a later pair also changes what an earlier one
// produced. "ab" with a to b and then b to a becomes "bb" and then "aa", not the swapped "ba".
// Likewise "1.234,5" turns into "1,234,5" and ends as "1.234.5". Lists of different length are
// refused and the text stays as it was.
TEST(TranslateChars, PairsActOneAfterAnother)
{
    const struct {
        const char* text;
        const char* from;
        const char* to;
        bool ok;
        const char* result;
    } cases[] = {
        {"ab", "ab", "ba", true, "aa"},
        {"ab", "ab", "xyz", false, "ab"},
        {"1.234,5", ".,", ",.", true, "1.234.5"},
        {"text", "", "", true, "text"},
        {"\xE4pfel", "\xE4", "a", true, "apfel"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(TranslateChars(text, c.from, c.to), c.ok) << c.text;
        EXPECT_EQ(text, c.result) << c.text;
    }
}

// A separator ends an item instead of starting one, so "a#" has one item and "a##" has two, the
// second empty. CR LF counts as one break, while a lone CR or LF breaks as well.
TEST(SplitString, ItemsAtSeparatorsAndLineBreaks)
{
    using V = std::vector<std::string>;
    const struct {
        const char* text;
        V items;
    } cases[] = {
        {"a#b", V{"a", "b"}},
        {"a#", V{"a"}},
        {"a##", V{"a", ""}},
        {"a##b", V{"a", "", "b"}},
        {"#a", V{"", "a"}},
        {"a\r\nb#c", V{"a", "b", "c"}},
        {"a\rb\nc", V{"a", "b", "c"}},
        {"", V{}},
    };
    for (const auto& c : cases) {
        // The list starts with a line in it to show that the old content is dropped, even when the
        // text is empty.
        TStringList list = ListOf({"old line"});
        SplitString(c.text, '#', list);
        EXPECT_EQ(Lines(list), c.items) << c.text;
    }
}

TEST(ReadLine, ReadsCrLfLinesAndStopsAtTheBufferEnd)
{
    const std::string buffer = "abc\r\ndef\r\n";
    std::string line;
    // The position is carried from call to call: "abc" and its CR LF take 5 bytes, so the second
    // line starts at 5 and the buffer is used up at 10. True means that a line end was found; at
    // the end the call returns false, clears the line and leaves the position.
    std::size_t pos = 0;
    EXPECT_TRUE(ReadLine(line, buffer.data(), buffer.size(), pos));
    EXPECT_EQ(line, "abc");
    EXPECT_EQ(pos, 5u);
    EXPECT_TRUE(ReadLine(line, buffer.data(), buffer.size(), pos));
    EXPECT_EQ(line, "def");
    EXPECT_EQ(pos, 10u);
    EXPECT_FALSE(ReadLine(line, buffer.data(), buffer.size(), pos));
    EXPECT_EQ(line, "");
    EXPECT_EQ(pos, 10u);

    // A lone CR or LF is part of the line.
    const std::string lone = "a\rb\nc\r\n";
    pos = 0;
    EXPECT_TRUE(ReadLine(line, lone.data(), lone.size(), pos));
    EXPECT_EQ(line, "a\rb\nc");

    // A truncated file: the rest is handed out, never a byte past the end.
    const std::string cut = "xy\r\nzz\r";
    // Position 4 is the first z. No complete CR LF follows, so the three remaining bytes are
    // returned with false and the position goes to the end.
    pos = 4;
    EXPECT_FALSE(ReadLine(line, cut.data(), cut.size(), pos));
    EXPECT_EQ(line, "zz\r");
    EXPECT_EQ(pos, cut.size());

    // A position beyond the buffer is pulled back to its size, 7, and yields an empty line.
    pos = 99;
    EXPECT_FALSE(ReadLine(line, cut.data(), cut.size(), pos));
    EXPECT_EQ(line, "");
    EXPECT_EQ(pos, cut.size());
}

// Surrounding blanks are ignored and both cases of letters are accepted. Eight digits fill the 32
// bits and are read as two's complement, so FFFFFFFF is -1. Leading zeros don't count towards the
// limit, which is why 16 digits can still pass.
TEST(Hexstring2long, ReadsHexNumbers)
{
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {
        {" 1F ", 31},
        {"ff", 255},
        {"0", 0},
        {"FFFFFFFF", -1},
        {"80000000", INT32_MIN},
        {"7fffffff", INT32_MAX},
        {"000000001F", 31},
        {"  00000000ABCDEF01", static_cast<std::int32_t>(0xABCDEF01u)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hexstring2long(c.text), c.value) << c.text;
}

// Code 1 is a blank between digits, code 2 a wrong character with more text behind it, code 3 a
// wrong last character or no digits at all, and code 4 a value over 32 bits. Trailing blanks don't
// count as more text: "12G  " gives 3, like "12G". A tab is a wrong character, not a blank.
TEST(Hexstring2long, ThrowsWithItsErrorCode)
{
    const struct {
        const char* text;
        int code;
    } cases[] = {
        {"12 34", 1},
        {"0 FFFFFFFF", 1},
        {"12G4", 2},
        {"G12", 2},
        {"0x1F", 2},
        {"1\t2", 2},
        {"12G", 3},
        {"12G  ", 3},
        {"", 3},
        {"   ", 3},
        {"-1", 2},
        // More than 32 bits would wrap to a wrong value.
        {"1FFFFFFFF", 4},
        {"100000000", 4},
    };
    for (const auto& c : cases) {
        try {
            hexstring2long(c.text);
            ADD_FAILURE() << "no exception for '" << c.text << "'";
        } catch (const EConvertError& e) {
            // The message quotes the text as it was passed in, with its blanks.
            EXPECT_EQ(e.Message(), std::string("conversion hexstring2long failed *") + c.text + "* Code " +
                                       std::to_string(c.code));
        }
    }
}

// The digit count is a minimum, taken in whole pairs: 10 with 5 digits gives "000A". A larger
// positive value grows digit by digit, as 0x12345 does. A negative value takes the narrowest of 2,
// 4 or 8 digits that holds it and is not below the minimum, so -128 is "80" but -129 needs "FF7F".
TEST(HexTexts, Long2HexStringAndByte2HexString)
{
    const struct {
        std::int32_t value;
        int digits;
        const char* text;
    } cases[] = {
        {255, 2, "FF"},
        {255, 4, "00FF"},
        {255, 8, "000000FF"},
        {4096, 2, "1000"},
        {0x1234, 2, "1234"},
        {0, 0, "00"},
        {10, 5, "000A"},
        {0x12345, 4, "12345"},
        {-1, 8, "FFFFFFFF"},
        {INT32_MIN, 8, "80000000"},
        {-1, 2, "FF"},
        {-1, 4, "FFFF"},
        {-128, 2, "80"},
        {-129, 2, "FF7F"},
        {-300, 4, "FED4"},
        {-70000, 4, "FFFEEE90"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Long2HexString(c.value, c.digits), c.text) << c.value << " with " << c.digits;

    EXPECT_EQ(Byte2HexString(0), "00");
    EXPECT_EQ(Byte2HexString(10), "0A");
    EXPECT_EQ(Byte2HexString(0xA5), "A5");
    EXPECT_EQ(Byte2HexString(255), "FF");
    for (int v : {0, 1, 0x7F, 0x80, 0xFF, 0x1000, 0x7FFFFFFF})
        EXPECT_EQ(hexstring2long(Long2HexString(v, 8)), v);
}

TEST(ByteOrder, ReadersTakeSignAndOrder)
{
    // The bytes overlap several readings. From offset 2, 00 00 80 3F is 0x3F800000 in
    // little-endian order, the float 1.0; from offset 4, 80 3F is 0x3F80 or 0x803F depending on
    // the order. Offset 6 is the last one at which four bytes fit.
    const unsigned char b[] = {0xFF, 0xFF, 0x00, 0x00, 0x80, 0x3F, 0x12, 0x34, 0x56, 0x78};
    const std::size_t n = sizeof b;
    EXPECT_EQ(GetLEInt16(b, n, 0), -1);
    EXPECT_EQ(GetLEUInt16(b, n, 0), 65535);
    EXPECT_EQ(GetBEInt16(b, n, 0), -1);
    EXPECT_EQ(GetBEUInt16(b, n, 0), 65535);
    EXPECT_EQ(GetLEFloat(b, n, 2), 1.0);
    EXPECT_EQ(GetLEInt32(b, n, 0), static_cast<std::int32_t>(0x0000FFFFu));
    EXPECT_EQ(GetLEUInt16(b, n, 6), 0x3412);
    EXPECT_EQ(GetBEUInt16(b, n, 6), 0x1234);
    EXPECT_EQ(GetLEInt32(b, n, 6), 0x78563412);
    EXPECT_EQ(GetBEInt32(b, n, 6), 0x12345678);
    EXPECT_EQ(GetBEInt32(b, n, 4), static_cast<std::int32_t>(0x803F1234u));
    EXPECT_EQ(GetLEInt16(b, n, 4), 0x3F80);
    EXPECT_EQ(GetBEInt16(b, n, 4), static_cast<std::int16_t>(0x803F));

    const unsigned char half[] = {0x00, 0x00, 0x00, 0xBF}; // -0.5f
    EXPECT_EQ(GetLEFloat(half, 4, 0), -0.5);
    // char buffers (as read from files) work the same.
    const std::string text("\x34\x12", 2);
    EXPECT_EQ(GetLEUInt16(text.data(), text.size(), 0), 0x1234);
}

// A read that would cross the end gives 0 as a whole and no partial value. With 5 bytes, a 32-bit
// read at 1 uses bytes 1 to 4, while one at 2 would need byte 5.
TEST(ByteOrder, ValuesOutsideTheBufferReadAsZero)
{
    const unsigned char b[] = {0x11, 0x22, 0x33, 0x44, 0x55};
    const std::size_t n = sizeof b;
    EXPECT_EQ(GetLEInt32(b, n, 1), 0x55443322);
    EXPECT_EQ(GetLEInt32(b, n, 2), 0);
    EXPECT_EQ(GetBEInt32(b, n, 2), 0);
    EXPECT_EQ(GetLEFloat(b, n, 2), 0.0);
    EXPECT_EQ(GetLEUInt16(b, n, 4), 0);
    EXPECT_EQ(GetBEInt16(b, n, 4), 0);
    EXPECT_EQ(GetBEUInt16(b, n, SIZE_MAX), 0);
    // SIZE_MAX - 1 plus the two bytes wraps to 0, so a bounds test that adds offset and length
    // would accept this read.
    EXPECT_EQ(GetLEInt16(b, n, SIZE_MAX - 1), 0);
    EXPECT_EQ(GetBEInt16(nullptr, 0, 0), 0);
    EXPECT_TRUE(BufferHolds(5, 3, 2));
    EXPECT_FALSE(BufferHolds(5, 4, 2));
    EXPECT_FALSE(BufferHolds(5, SIZE_MAX, 2));
}

TEST(ByteOrder, BigEndianWritersRoundTripAndStayInside)
{
    // The fill value differs from the bytes written, so a byte left out would show in the
    // comparison.
    unsigned char b[6] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_TRUE(PutBE16(0x1234, b, sizeof b, 0));
    EXPECT_TRUE(PutBE32(0xFEDCBA98u, b, sizeof b, 2));
    const unsigned char expected[6] = {0x12, 0x34, 0xFE, 0xDC, 0xBA, 0x98};
    EXPECT_EQ(std::memcmp(b, expected, sizeof b), 0);
    EXPECT_EQ(GetBEUInt16(b, sizeof b, 0), 0x1234);
    EXPECT_EQ(GetBEInt32(b, sizeof b, 2), static_cast<std::int32_t>(0xFEDCBA98u));

    // Four bytes from offset 3 would end at index 6, one past the buffer. The write is refused
    // before its first byte, although three would fit.
    EXPECT_FALSE(PutBE32(0x01020304u, b, sizeof b, 3));
    EXPECT_FALSE(PutBE16(0x0102, b, sizeof b, 5));
    EXPECT_EQ(std::memcmp(b, expected, sizeof b), 0) << "a refused write changes nothing";
}

TEST(Crc8Step, MaximCheckValue)
{
    // The running CRC goes in as the second argument and comes back as the result, so a message
    // can be folded in pieces; an empty one returns the start value.
    auto fold = [](const std::string& bytes, std::uint8_t crc) {
        for (char c : bytes)
            crc = Crc8Step(static_cast<std::uint8_t>(c), crc);
        return crc;
    };
    EXPECT_EQ(fold("123456789", 0), 0xA1);
    EXPECT_EQ(fold("", 0x5A), 0x5A);
    EXPECT_EQ(Crc8Step(0, 0), 0);
    EXPECT_EQ(Crc8Step(1, 0), 0x5E);
    // The CRC of a message followed by its own CRC byte is 0.
    const std::string frame = "\x02\x10\x01\x00\x03";
    const std::uint8_t crc = fold(frame, 0);
    EXPECT_EQ(Crc8Step(crc, crc), 0);
}

// The key must match in full and in case, and the value starts after the first '=' with blanks and
// tabs trimmed. "?" stands for no value found, so an existing but blank value, "", can be told
// apart from it. An empty "a=" gives way to a later "a=5", whereas a bare "a" in front of it leads
// to "?".
TEST(KeyValue, GetKeyValueReadsTheValueOfTheExactKey)
{
    const struct {
        std::initializer_list<const char*> lines;
        const char* key;
        const char* value;
    } cases[] = {
        {{"a=", "a=5"}, "a", "5"},
        {{"a", "a=5"}, "a", "?"},
        {{"a=   "}, "a", ""},
        {{"a= \t7\t "}, "a", "7"},
        {{"b=1"}, "a", "?"},
        {{"a=1"}, "", "?"},
        {{"a=x=y"}, "a", "x=y"},
        {{"a =3"}, "a", "3"},
        {{"A=1", "a=2"}, "a", "2"},
        // A longer key that starts with the wanted one is another key.
        {{"Para_AB=1", "Para_A=2"}, "Para_A", "2"},
        {{"Para_AB=1"}, "Para_A", "?"},
        {{"12345=x", "1234=y"}, "1234", "y"},
    };
    for (const auto& c : cases) {
        TStringList list = ListOf(c.lines);
        EXPECT_EQ(GetKeyValue(c.key, list), c.value) << "key " << c.key;
    }
}

// The key is looked for at the start of a line, so "x=b" is not taken for the key b. A bare "a"
// counts as the line of its key and is replaced. An empty key changes nothing, and the value is
// stored trimmed.
TEST(KeyValue, SetKeyValueReplacesTheLineOfTheExactKeyOrAppends)
{
    using V = std::vector<std::string>;
    const struct {
        std::initializer_list<const char*> lines;
        const char* key;
        const char* value;
        V result;
    } cases[] = {
        {{"ab=1", "b=2"}, "b", "9", V{"ab=1", "b=9"}},
        {{"x=b", "b=2"}, "b", "9", V{"x=b", "b=9"}},
        {{"ab=1"}, "b", " 9\t", V{"ab=1", "b=9"}},
        {{"a=1"}, "", "9", V{"a=1"}},
        {{"a"}, "a", "3", V{"a=3"}},
        {{"Para_AB=1", "Para_A=2"}, "Para_A", "7", V{"Para_AB=1", "Para_A=7"}},
        {{}, "k", "", V{"k="}},
    };
    for (const auto& c : cases) {
        TStringList list = ListOf(c.lines);
        SetKeyValue(c.key, list, c.value);
        EXPECT_EQ(Lines(list), c.result) << "key " << c.key;
    }

    TStringList list;
    SetKeyValue("Para_A", list, "1");
    SetKeyValue("Para_AB", list, "2");
    SetKeyValue("Para_A", list, "3");
    EXPECT_EQ(GetKeyValue("Para_A", list), "3");
    EXPECT_EQ(GetKeyValue("Para_AB", list), "2");
    // The third call replaced the first line instead of appending, so two lines remain.
    EXPECT_EQ(list.Count(), 2);
}

// Red sits in the lowest byte and blue in bits 16 to 23. Half of 255 is 127.5 and is cut to 0x7F,
// not rounded to 0x80.
TEST(MixColors, ChannelsMixTruncatedInLowEightBits)
{
    const ColorValue black = 0x000000, white = 0xFFFFFF;
    const ColorValue red = 0x0000FF, blue = 0xFF0000;
    EXPECT_EQ(MixColors(black, white, 0.5), 0x7F7F7Fu);
    EXPECT_EQ(MixColors(black, white, 0.0), black);
    EXPECT_EQ(MixColors(black, white, 1.0), white);
    EXPECT_EQ(MixColors(red, blue, 0.0), red);
    EXPECT_EQ(MixColors(red, blue, 1.0), blue);
    EXPECT_EQ(MixColors(red, blue, 0.5), 0x7F007Fu);
    EXPECT_EQ(MixColors(0x102030, 0x302010, 0.5), 0x202020u);
    // Bits 24-31 never survive.
    EXPECT_EQ(MixColors(0xFF000000u, 0xFF000000u, 0.5), 0u);
    // Outside 0..1 the channels extrapolate and wrap.
    EXPECT_EQ(MixColors(0x000000, 0x000080, 2.0), 0x000000u);
    // 16 + (0 - 16) * 2 is -16, whose low eight bits are 0xF0; the neighbouring channels must not
    // take up the borrow.
    EXPECT_EQ(MixColors(0x000010, 0x000000, 2.0), 0x0000F0u);
}

} // namespace
