#pragma once
// Text inside the program is what files and devices hold: 8-bit Windows-1252
// bytes in std::string. These functions are the only crossings to Unicode:
// Qt strings for the widgets and UTF-8 for file names.
#include <QString>
#include <string>
#include <string_view>

// Unicode code point of one 1252 byte. The five bytes that 1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map one to one to U+0081 etc.
char32_t Cp1252ToUnicode(unsigned char byte);
// 1252 byte of a code point; '?' when 1252 has no such character.
unsigned char UnicodeToCp1252(char32_t codePoint);

QString AnsiToQString(std::string_view text);
std::string QStringToAnsi(const QString& text);

std::string AnsiToUtf8(std::string_view text);
std::string Utf8ToAnsi(std::string_view utf8);
