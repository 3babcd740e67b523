/*
 * Turns a face name, a signed size and style bits into a QFont and back, and measures text with
 * the resulting metrics. One static table feeds both the lookup by name and Qt's substitution
 * list. MakeFont registers that list, then applies face, size and styles through the setters,
 * which also work on a font made elsewhere.
 */
#include "platform/Fonts.h"

#include "platform/Cp1252.h"

#include <QFontMetrics>
#include <QPainter>

#include <mutex>

const std::vector<FontFaceMapping>& FontFaceMappings()
{
    // Liberation has the metrics of the Windows faces; the old bitmap faces
    // (MS Sans Serif is drawn like Arial, Small Fonts is a tiny sans face)
    // take the closest outline faces.
    static const std::vector<FontFaceMapping> mappings = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Microsoft Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"Times New Roman", "Liberation Serif"},
        {"Small Fonts", "DejaVu Sans"},
    };
    return mappings;
}

// Compares names exactly, case included: "Arial" gives "Liberation Sans", "arial" comes back
// unchanged.
std::string MappedFontFace(const std::string& face)
{
    for (const FontFaceMapping& m : FontFaceMappings()) {
        if (m.Face == face)
            return m.Installed;
    }
    return face;
}

void InstallFontFaces()
{
    // insertSubstitution appends to the face's list, so the flag keeps repeated calls from adding
    // entries again.
    static std::once_flag once;
    std::call_once(once, [] {
        for (const FontFaceMapping& m : FontFaceMappings())
            QFont::insertSubstitution(AnsiToQString(m.Face), AnsiToQString(m.Installed));
    });
}

QFont MakeFont(const std::string& face, int size, unsigned style)
{
    InstallFontFaces();
    // Starts as the application's default font, whose size stays when size is 0.
    QFont font;
    SetFontFace(font, face);
    SetFontSize(font, size);
    SetFontStyles(font, style);
    return font;
}

std::string FontFace(const QFont& font)
{
    return QStringToAnsi(font.family());
}

void SetFontFace(QFont& font, const std::string& face)
{
    font.setFamily(AnsiToQString(face));
}

int FontSize(const QFont& font)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    // A font set in pixels has no point size (-1). Its height comes back negative, so 12 pixels
    // read as -12, which SetFontSize turns into 12 pixels again.
    if (font.pixelSize() > 0)
        return -font.pixelSize();
    return static_cast<int>(font.pointSizeF() + 0.5);
}

void SetFontSize(QFont& font, int size)
{
    if (size > 0)
        font.setPointSize(size);
    else if (size < 0)
        font.setPixelSize(-size);
}

unsigned FontStyles(const QFont& font)
{
    unsigned style = fsNone;
    if (font.bold())
        style |= fsBold;
    if (font.italic())
        style |= fsItalic;
    if (font.underline())
        style |= fsUnderline;
    if (font.strikeOut())
        style |= fsStrikeOut;
    return style;
}

void SetFontStyles(QFont& font, unsigned style)
{
    // Each style is set or cleared: 5 gives bold and underline and takes italic and strikeout
    // away.
    font.setBold((style & fsBold) != 0);
    font.setItalic((style & fsItalic) != 0);
    font.setUnderline((style & fsUnderline) != 0);
    font.setStrikeOut((style & fsStrikeOut) != 0);
}

int TextWidth(const QPainter& canvas, const std::string& text)
{
    return canvas.fontMetrics().horizontalAdvance(FileNameToQString(text));
}

int TextHeight(const QPainter& canvas, const std::string& text)
{
    // The font's ascent plus descent; text plays no part, so an empty text has full height too.
    return canvas.fontMetrics().height();
}

int TextWidth(const QFont& font, const std::string& text, QPaintDevice* device)
{
    QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return metrics.horizontalAdvance(FileNameToQString(text));
}

int TextHeight(const QFont& font, const std::string& text, QPaintDevice* device)
{
    QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    return metrics.height();
}
