#include "platform/Cp1252.h"

#include <QList>

#include <algorithm>
#include <array>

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

QString AnsiToQString(std::string_view text)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (unsigned char c : text)
        out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(c))));
    return out;
}

std::string QStringToAnsi(const QString& text)
{
    std::string out;
    out.reserve(static_cast<size_t>(text.size()));
    for (char32_t cp : text.toUcs4())
        out.push_back(static_cast<char>(UnicodeToCp1252(cp)));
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

// Marks a file-name byte kept as it is.
constexpr char kRawByte = '\x81';

} // namespace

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
                // No character of its own: shown as marker and byte, which
                // read back as the same two bytes.
                out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(kRawByte)))));
                out.append(QChar(static_cast<char16_t>(Cp1252ToUnicode(static_cast<unsigned char>(raw[k])))));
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
        if (cp == 0x81 && i + 1 < points.size() && InCp1252(points[i + 1])
            && UnicodeToCp1252(points[i + 1]) >= 0x80) {
            // A kept byte as FileNameToQString shows it.
            out.push_back(kRawByte);
            out.push_back(static_cast<char>(UnicodeToCp1252(points[++i])));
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
    for (uint cp : text.toUcs4())
        if (!InCp1252(cp) && !beyond.contains(cp))
            beyond.append(cp);
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(beyond.constData()), beyond.size());
}
