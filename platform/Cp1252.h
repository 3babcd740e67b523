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
// '?' for each character 1252 lacks: for text the program or the system
// made. What the user typed reaches 1252 text through platform/StorableText.h
// only, which refuses such characters instead.
std::string QStringToAnsi(const QString& text);

std::string AnsiToUtf8(std::string_view text);
// Only well-formed UTF-8 is decoded: a byte that does not begin a complete,
// shortest-form sequence of a code point (overlong forms, surrogates and
// values beyond U+10FFFF included) is kept as the 1252 byte it is.
std::string Utf8ToAnsi(std::string_view utf8);

// The bytes of a text file as 1252 text. A byte-order mark names the
// encoding as a text editor or spreadsheet writes it (UTF-8, UTF-16 in
// either byte order): the text is decoded and the mark goes. Without a mark
// the bytes are 1252 text as they stand (and are not copied).
std::string TextFileToAnsi(std::string bytes);

// File names. The file system's names are bytes, mostly UTF-8 but not
// always (old Latin-1 names, characters 1252 lacks). FileNameToAnsi gives
// each name a 1252 form from which AnsiToFileName makes exactly the same
// bytes again, so a listed name opens the file it came from and two names
// on disk never list as one: what converts one to one (well-formed UTF-8 of
// a 1252 character) stays that character; each other byte is kept behind
// the marker byte 0x81, an undefined 1252 character nobody types. Plain
// 1252 text converts as AnsiToUtf8 does.
std::string FileNameToAnsi(std::string_view name);
std::string AnsiToFileName(std::string_view text);

// Texts that hold file names (a path, a log line that names one) as widgets
// show them: the bytes FileNameToAnsi keeps behind its marker show as the
// characters they spell, all else as AnsiToQString. QStringToFileName is the
// way back: a character of Windows-1252 becomes its byte, any other one its
// UTF-8 bytes behind the marker, so that a path shown and read back, or one
// the user typed or chose, names the file the system names.
QString FileNameToQString(std::string_view text);
std::string QStringToFileName(const QString& text);
// Takes the encoding of the user's locale (from the environment) for the
// bytes of a file name that is no UTF-8, as FileNameToQString shows them: a
// Latin-1 name shows its own characters. Called once at the start; until
// then, and for an encoding without a character for a byte, the byte shows
// as its Windows-1252 character.
void InitFileNameEncoding();

// The characters of text that Windows-1252 has no byte for, each once, in
// the order they first come; empty when it holds every one.
QString CharactersBeyondCp1252(const QString& text);
