#pragma once
// Small, exactly defined conversions used all over the program: characters
// in texts, splitting texts into lists, CR LF lines in byte buffers, hex
// texts, little- and big-endian values in byte buffers, the CRC-8/MAXIM step,
// key=value lines and colour mixing. None of them keeps state.
//
// Texts are Windows-1252 bytes in std::string.
//
// Byte order: device protocol arguments are big-endian; device data records
// and the old project-file format are little-endian. Every buffer function
// takes the buffer's length, because the bytes come from devices and files:
// a value that does not lie wholly inside the buffer reads as 0, and a
// writer that would run past the end writes nothing and returns false.
#include <cstddef>
#include <cstdint>
#include <string>

class TStringList;

// Colour value with red in bits 0-7, green in 8-15 and blue in 16-23.
using ColorValue = std::uint32_t;

// Replaces every c in text by replacement (which may contain c itself or be
// empty); returns the number of characters replaced.
int ReplaceChar(std::string& text, char c, const std::string& replacement);

// For each pair (from[i], to[i]) in turn, replaces every from[i] in the whole
// text by to[i]; a later pair also changes what an earlier one produced.
// Returns false and leaves the text alone when from and to differ in length.
bool TranslateChars(std::string& text, const std::string& from, const std::string& to);

// Fills list with the items of text separated by separator; CR, LF and CR LF
// inside the text end items too. A separator at the very end adds no empty
// item; an empty text gives an empty list.
void SplitString(const std::string& text, char separator, TStringList& list);

// Reads the bytes from position up to the next CR LF into line and moves
// position past the CR LF; a lone CR or LF belongs to the line. Returns false
// when the buffer ends before a CR LF: line then holds the bytes up to the
// end and position stands at length.
bool ReadLine(std::string& line, const void* buffer, std::size_t length, std::size_t& position);

// Reads a hex number (0-9, A-F, a-f; blanks around it allowed, no sign, no
// prefix). Throws EConvertError with the text
// "conversion hexstring2long failed *<text>* Code <n>":
//   1 a blank inside the number, 2 a character that is no hex digit,
//   3 no digit at all (also when the last non-blank character is the bad
//   one), 4 a value that needs more than 32 bits (leading zeros are fine).
// Eight digits fill the value: FFFFFFFF gives -1.
std::int32_t hexstring2long(const std::string& text);

// Upper-case hex digits, zero-padded to at least 2 digits for a digit count
// below 4, to at least 4 for 4 to 7 and to 8 for 8 or more; never cut.
// A negative value is written in two's complement in the smallest of those
// widths that holds it (-1 with 2 gives FF, with 4 FFFF, with 8 FFFFFFFF).
std::string Long2HexString(std::int32_t value, int digits);

// The byte's two upper-case hex digits, high nibble first.
std::string Byte2HexString(std::uint8_t value);

// True when count bytes from offset lie inside a buffer of length bytes.
inline bool BufferHolds(std::size_t length, std::size_t offset, std::size_t count)
{
    return offset <= length && count <= length - offset;
}

std::int16_t GetLEInt16(const void* buffer, std::size_t length, std::size_t offset);
std::uint16_t GetLEUInt16(const void* buffer, std::size_t length, std::size_t offset);
std::int32_t GetLEInt32(const void* buffer, std::size_t length, std::size_t offset);
// IEEE 754 single precision, widened to double.
double GetLEFloat(const void* buffer, std::size_t length, std::size_t offset);
std::uint16_t GetBEUInt16(const void* buffer, std::size_t length, std::size_t offset);
std::int16_t GetBEInt16(const void* buffer, std::size_t length, std::size_t offset);
std::int32_t GetBEInt32(const void* buffer, std::size_t length, std::size_t offset);
// Bits 8-15 at offset, bits 0-7 at offset+1.
bool PutBE16(std::uint16_t value, void* buffer, std::size_t length, std::size_t offset);
// Bits 24-31 at offset down to bits 0-7 at offset+3.
bool PutBE32(std::uint32_t value, void* buffer, std::size_t length, std::size_t offset);

// One step of the CRC-8/MAXIM checksum (Dallas/Maxim, reflected polynomial
// 0x8C). Folding "123456789" into 0 gives 0xA1.
std::uint8_t Crc8Step(std::uint8_t data, std::uint8_t crc);

// key=value lines. A line belongs to key when it starts with the exact key
// (case-sensitive) and, after blanks, either ends or goes on with '='; so
// "Para_A" never takes the line of "Para_AB".
//
// The value of the first line of key that has a non-empty part behind its
// first '=', with characters of code 32 or below trimmed at both ends. A line
// of key without '=' answers "?" at once; no line and an empty key give "?".
std::string GetKeyValue(const std::string& key, const TStringList& list);
// Replaces the first line of key by key=value (value trimmed as above), or
// appends that line when there is none. An empty key changes nothing.
void SetKeyValue(const std::string& key, TStringList& list, const std::string& value);

// Each channel is c1 + (c2 - c1) * factor, truncated toward zero, its low
// 8 bits kept; the factor is not clamped. Bits 24-31 of the result are 0.
ColorValue MixColors(ColorValue color1, ColorValue color2, double factor);
