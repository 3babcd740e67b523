/*
 * Places text on a canvas by its top left corner and, for texts that repeat, keeps each one's
 * width and glyphs in one map. Width and Write share that map through Of, so a text measured as
 * itself is not measured again when it is written. Numbers take a shortcut: Width reduces them to
 * a shape, and that shape gets an entry of its own beside the real texts.
 */
#include "views/CanvasText.h"

#include "platform/Cp1252.h"
#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

void CanvasTextOut(QPainter& canvas, int x, int y, const std::string& text, const QColor* background)
{
    const QString shown = FileNameToQString(text);
    const QFontMetrics metrics(canvas.font(), canvas.device());
    if (background)
        canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), *background);
    // drawText wants the baseline, so the ascent is added: with y 10 and an ascent of 12 the
    // baseline is 22.
    canvas.drawText(x, y + metrics.ascent(), shown);
}

CanvasTexts::CanvasTexts(QPainter& canvas)
    : canvas_(canvas),
      glyphs_(canvas.paintEngine() && canvas.paintEngine()->type() == QPaintEngine::Raster
              && canvas.layoutDirection() != Qt::RightToLeft),
      ascent_(QFontMetrics(canvas.font(), canvas.device()).ascent())
{
}

CanvasTexts::Text& CanvasTexts::Of(const std::string& text)
{
    // Only a new entry is measured. The returned reference stays valid while the map grows, since
    // an unordered_map does not move its elements.
    auto [it, fresh] = texts_.try_emplace(text);
    if (fresh)
        it->second.Width = TextWidth(canvas_, text);
    return it->second;
}

namespace {

// The characters of a number's text besides its digits.
constexpr char kNumberSigns[] = ".,-+E";

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

const std::string& CanvasTexts::PlainDigits()
{
    // An empty string is a valid result (no plain digits), so the optional tells it from "not yet
    // worked out".
    if (!plainDigits_) {
        // Fractional metrics, because whole pixels could round a small kerning away.
        const QFontMetricsF metrics(canvas_.font(), canvas_.device());
        QString characters = QStringLiteral("0123456789");
        characters += QString::fromLatin1(kNumberSigns);
        const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
        // A digit as wide as '0' that no neighbour in a number moves closer
        // or apart (a font may kern "11", say).
        auto plain = [&](QChar digit) {
            if (metrics.horizontalAdvance(digit) != zero)
                return false;
            for (const QChar other : characters) {
                const qreal pair = zero + metrics.horizontalAdvance(other);
                if (metrics.horizontalAdvance(QString(digit) + other) != pair
                    || metrics.horizontalAdvance(QString(other) + digit) != pair)
                    return false;
            }
            return true;
        };
        std::string digits;
        // '0' stands in for the other digits, so if it is not plain itself none is, and Width
        // measures every text as it stands.
        if (plain(QLatin1Char('0'))) {
            for (char digit = '0'; digit <= '9'; ++digit)
                if (plain(QLatin1Char(digit)))
                    digits += digit;
        }
        plainDigits_ = std::move(digits);
    }
    return *plainDigits_;
}

int CanvasTexts::Width(const std::string& text)
{
    if (auto known = texts_.find(text); known != texts_.end())
        return known->second.Width;
    // The size less one leaves out the terminating zero, which is no sign of a number.
    const bool number = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return IsDigit(c) || std::char_traits<char>::find(kNumberSigns, sizeof kNumberSigns - 1, c);
    });
    const std::string& plain = PlainDigits();
    if (!number || plain.empty())
        return Of(text).Width;
    // Each plain digit stands as '0': the text is as wide as its shape.
    std::string shape = text;
    // With all digits plain, "12.5" and "48.3" both become "00.0"; if '1' is not plain, "12.5"
    // becomes "10.0".
    for (char& c : shape)
        if (plain.find(c) != std::string::npos)
            c = '0';
    return Of(shape).Width;
}

void CanvasTexts::Write(int x, int y, const std::string& text)
{
    if (!glyphs_) {
        CanvasTextOut(canvas_, x, y, text);
        return;
    }
    // A text written once is not worth its layout.
    Text& laid = Of(text);
    // The first write draws directly, the second lays the text out, and later ones reuse the
    // glyphs.
    if (!laid.Written) {
        laid.Written = true;
        canvas_.drawText(x, y + ascent_, FileNameToQString(text));
        return;
    }
    if (!laid.Laid) {
        // One line as wide as the text: its glyphs stand from the layout's
        // left edge, its baseline at the line's ascent.
        QTextLayout layout(FileNameToQString(text), canvas_.font(), canvas_.device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setNumColumns(static_cast<int>(text.size()));
        layout.endLayout();
        laid.Ascent = line.ascent();
        laid.Runs = layout.glyphRuns();
        laid.Laid = true;
    }
    // Glyph positions count from the layout's top. With ascent_ 12 and a line ascent of 11.6 the
    // origin is y + 0.4, which puts the baseline at y + 12, where drawText has it.
    const QPointF origin(x, y + ascent_ - laid.Ascent);
    for (const QGlyphRun& run : laid.Runs)
        canvas_.drawGlyphRun(origin, run);
}
