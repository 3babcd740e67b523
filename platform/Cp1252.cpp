#include "platform/Cp1252.h"

#include <QList>

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace {

// 0x80..0x9F of Windows-1252; zero marks the undefined bytes.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

} // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kHigh[byte - 0x80] != 0)
        return kHigh[byte - 0x80];
    return byte;
}

unsigned char UnicodeToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] != 0 && kHigh[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    }
    if (cp >= 0x80 && cp <= 0x9F && kHigh[cp - 0x80] == 0)
        return static_cast<unsigned char>(cp);
    return '?';
}

namespace {

// Marks a file-name byte kept as it is.
constexpr char kRawByte = '\x81';

// What a widget shows in front of a kept byte: a character that takes no
// room and draws nothing, so that the byte shows as the character the
// system's encoding gives it, and the two read back as the same byte.
constexpr char32_t kShownMarker = 0x2060;

// The characters the system's encoding gives the bytes 0x80..0xFF of a file
// name that is no UTF-8; Windows-1252's until InitFileNameEncoding names
// another, and wherever that encoding has no character of its own.
std::array<char32_t, 128>& KeptByteCharacters()
{
    static std::array<char32_t, 128> table = [] {
        std::array<char32_t, 128> t {};
        for (int b = 0; b < 128; ++b)
            t[b] = Cp1252ToUnicode(static_cast<unsigned char>(0x80 + b));
        return t;
    }();
    return table;
}

char32_t KeptByteCharacter(unsigned char byte)
{
    return KeptByteCharacters()[byte - 0x80];
}

// The byte whose character cp is; 0 when no byte has it.
unsigned char KeptByteOf(char32_t cp)
{
    const auto& table = KeptByteCharacters();
    for (int b = 0; b < 128; ++b)
        if (table[b] == cp)
            return static_cast<unsigned char>(0x80 + b);
    return 0;
}

// Whether points[i] is the marker of a kept byte as FileNameToQString shows it.
template <class Points>
bool ShownKeptByteAt(const Points& points, qsizetype i)
{
    return points[i] == kShownMarker && i + 1 < points.size() && KeptByteOf(points[i + 1]) != 0;
}

} // namespace

QString AnsiToQString(std::string_view text)
{
    // Written in place: a long text (a value list of millions of rows)
    // converts in one pass over its bytes.
    QString out(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
    QChar* to = out.data();
    for (unsigned char c : text)
        *to++ = QChar(static_cast<char16_t>(Cp1252ToUnicode(c)));
    return out;
}

std::string QStringToAnsi(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (ShownKeptByteAt(points, i)) {
            // A kept file-name byte as FileNameToQString shows it.
            out.push_back(kRawByte);
            out.push_back(static_cast<char>(KeptByteOf(points[++i])));
            continue;
        }
        out.push_back(static_cast<char>(UnicodeToCp1252(points[i])));
    }
    return out;
}

namespace {

void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The length of the well-formed UTF-8 sequence at text[i], with its code
// point; 0 when the bytes there are none: a stray continuation byte, a lead
// byte without its continuation bytes, an overlong form (C0 AE would be '.'),
// a surrogate or a value beyond U+10FFFF.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp)
{
    const auto c = static_cast<unsigned char>(text[i]);
    size_t len = 0;
    char32_t least = 0;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        cp = c & 0x1F;
        len = 2;
        least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        cp = c & 0x0F;
        len = 3;
        least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        cp = c & 0x07;
        len = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (i + len > text.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

void InitFileNameEncoding()
{
    // The encoding the user's locale names (as LC_ALL, LC_CTYPE or LANG give
    // it), read from the environment: the library's own locale may have been
    // changed to UTF-8 meanwhile.
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value) {
            locale = value;
            break;
        }
    }
    std::string codeset;
    const size_t dot = locale.find('.');
    if (dot != std::string::npos)
        codeset = locale.substr(dot + 1, locale.find('@', dot) - dot - 1);
    else if (locale.find("@euro") != std::string::npos)
        codeset = "ISO-8859-15";
    std::string upper;
    for (char c : codeset)
        if (c != '-' && c != '_')
            upper.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    auto& table = KeptByteCharacters();
    for (int b = 0; b < 128; ++b)
        table[b] = Cp1252ToUnicode(static_cast<unsigned char>(0x80 + b));
    if (upper.empty() || upper == "UTF8")
        return;
    iconv_t convert = iconv_open("UTF-32LE", codeset.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1))
        return;
    std::array<char32_t, 128> own {};
    for (int b = 0; b < 128; ++b) {
        char in = static_cast<char>(0x80 + b);
        unsigned char out[8] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof out;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        if (iconv(convert, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || sizeof out - outLeft != 4)
            continue;
        const char32_t cp = out[0] | out[1] << 8 | out[2] << 16 | static_cast<char32_t>(out[3]) << 24;
        // A control character shows nothing readable: such a byte keeps its
        // 1252 character.
        if (cp >= 0xA0)
            own[b] = cp;
    }
    iconv_close(convert);
    // Each byte shows as a character of its own, so that it reads back as
    // itself: the encoding's first, then the 1252 character where no byte
    // of the encoding has it, else one of the private-use area.
    const auto taken = [&own](char32_t cp) { return std::find(own.begin(), own.end(), cp) != own.end(); };
    for (int b = 0; b < 128; ++b) {
        if (own[b] != 0) {
            table[b] = own[b];
            continue;
        }
        const char32_t cp1252 = Cp1252ToUnicode(static_cast<unsigned char>(0x80 + b));
        table[b] = taken(cp1252) ? char32_t(0xF700 + 0x80 + b) : cp1252;
    }
}

std::string AnsiToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        AppendUtf8(out, Cp1252ToUnicode(c));
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = 0;
        const size_t len = DecodeUtf8(utf8, i, cp);
        if (len == 0) {
            // A byte that is no UTF-8: keep it as the 1252 byte it is.
            out.push_back(utf8[i]);
            ++i;
            continue;
        }
        out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
        i += len;
    }
    return out;
}

std::string TextFileToAnsi(std::string bytes)
{
    const std::string_view head(bytes.data(), std::min<size_t>(bytes.size(), 3));
    if (head == "\xEF\xBB\xBF")
        return Utf8ToAnsi(std::string_view(bytes).substr(3));
    const bool little = head.substr(0, 2) == "\xFF\xFE";
    if (!little && head.substr(0, 2) != "\xFE\xFF")
        return bytes;
    std::string out;
    out.reserve(bytes.size() / 2);
    const auto unit = [&](size_t at) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const auto second = static_cast<unsigned char>(bytes[at + 1]);
        return little ? char32_t(first | second << 8) : char32_t(first << 8 | second);
    };
    // An odd last byte is no character.
    for (size_t at = 2; at + 1 < bytes.size(); at += 2) {
        char32_t cp = unit(at);
        if (cp >= 0xD800 && cp < 0xDC00 && at + 3 < bytes.size()) {
            const char32_t low = unit(at + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                at += 2;
            }
        }
        out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
    }
    return out;
}

std::string FileNameToAnsi(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t cp = 0;
        size_t len = DecodeUtf8(name, i, cp);
        if (len > 0) {
            const auto c = static_cast<char>(UnicodeToCp1252(cp));
            if ((c != '?' || cp == U'?') && c != kRawByte) {
                out.push_back(c);
                i += len;
                continue;
            }
        } else {
            len = 1;
        }
        // Bytes kept as they are: all of them 0x80 or above, since every
        // byte below is a character of its own.
        for (size_t k = 0; k < len; ++k) {
            out.push_back(kRawByte);
            out.push_back(name[i + k]);
        }
        i += len;
    }
    return out;
}

std::string AnsiToFileName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kRawByte && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80) {
            out.push_back(text[++i]);
            continue;
        }
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(text[i])));
    }
    return out;
}

namespace {

// Whether Windows-1252 holds the character (the undefined bytes included,
// which map one to one).
bool InCp1252(char32_t cp)
{
    return cp == U'?' || UnicodeToCp1252(cp) != '?';
}

} // namespace

QString FileNameToQString(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size();) {
        // A run of kept bytes: each behind its own marker.
        std::string raw;
        size_t end = i;
        while (end + 1 < text.size() && text[end] == kRawByte && static_cast<unsigned char>(text[end + 1]) >= 0x80) {
            raw.push_back(text[end + 1]);
            end += 2;
        }
        if (raw.empty()) {
            out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(text[i])))));
            ++i;
            continue;
        }
        for (size_t k = 0; k < raw.size();) {
            char32_t cp = 0;
            const size_t len = DecodeUtf8(raw, k, cp);
            if (len > 0 && !(InCp1252(cp) && cp != 0x81)) {
                out.append(QString::fromUcs4(&cp, 1));
                k += len;
            } else {
                // No character of its own: shown as the system's encoding
                // gives the byte, behind a marker that draws nothing; the
                // two read back as the same byte.
                const char32_t shown[] = {kShownMarker, KeptByteCharacter(static_cast<unsigned char>(raw[k]))};
                out.append(QString::fromUcs4(shown, 2));
                ++k;
            }
        }
        i = end;
    }
    return out;
}

std::string QStringToFileName(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    std::string out;
    out.reserve(static_cast<size_t>(points.size()));
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t cp = points[i];
        if (ShownKeptByteAt(points, i)) {
            // A kept byte as FileNameToQString shows it.
            out.push_back(kRawByte);
            out.push_back(static_cast<char>(KeptByteOf(points[++i])));
        } else if (InCp1252(cp) && cp != 0x81) {
            out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
        } else {
            std::string utf8;
            AppendUtf8(utf8, cp);
            for (char b : utf8) {
                out.push_back(kRawByte);
                out.push_back(b);
            }
        }
    }
    return out;
}

QString CharactersBeyondCp1252(const QString& text)
{
    QList<uint> beyond;
    const QList<uint> points = text.toUcs4();
    for (qsizetype i = 0; i < points.size(); ++i) {
        // A kept file-name byte is stored as the byte it is.
        if (ShownKeptByteAt(points, i)) {
            ++i;
            continue;
        }
        if (!InCp1252(points[i]) && !beyond.contains(points[i]))
            beyond.append(points[i]);
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(beyond.constData()), beyond.size());
}
