#include "views/CanvasText.h"

#include "platform/Cp1252.h"
#include "platform/Fonts.h"

#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLayout>

void CanvasTextOut(QPainter& canvas, int x, int y, const std::string& text, const QColor* background)
{
    const QString shown = FileNameToQString(text);
    const QFontMetrics metrics(canvas.font(), canvas.device());
    if (background)
        canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), *background);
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
    auto [it, fresh] = texts_.try_emplace(text);
    if (fresh)
        it->second.Width = TextWidth(canvas_, text);
    return it->second;
}

int CanvasTexts::Width(const std::string& text)
{
    return Of(text).Width;
}

void CanvasTexts::Write(int x, int y, const std::string& text)
{
    if (!glyphs_) {
        CanvasTextOut(canvas_, x, y, text);
        return;
    }
    // A text written once is not worth its layout.
    Text& laid = Of(text);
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
    const QPointF origin(x, y + ascent_ - laid.Ascent);
    for (const QGlyphRun& run : laid.Runs)
        canvas_.drawGlyphRun(origin, run);
}
