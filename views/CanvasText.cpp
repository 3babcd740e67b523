#include "views/CanvasText.h"

#include "platform/Cp1252.h"

#include <QFontMetrics>
#include <QPainter>

void CanvasTextOut(QPainter& canvas, int x, int y, const std::string& text, const QColor* background)
{
    const QString shown = AnsiToQString(text);
    const QFontMetrics metrics(canvas.font(), canvas.device());
    if (background)
        canvas.fillRect(QRect(x, y, metrics.horizontalAdvance(shown), metrics.height()), *background);
    canvas.drawText(x, y + metrics.ascent(), shown);
}
