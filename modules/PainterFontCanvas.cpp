#include "modules/PainterFontCanvas.h"

#include "platform/Cp1252.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

std::string PainterFontCanvas::FontName() const
{
    return QStringToAnsi(painter_->font().family());
}

void PainterFontCanvas::SetFontName(const std::string& face)
{
    QFont font = painter_->font();
    font.setFamily(AnsiToQString(face));
    painter_->setFont(font);
}

int PainterFontCanvas::FontSize() const
{
    const QFont& font = painter_->font();
    if (font.pointSize() > 0)
        return font.pointSize();
    return font.pixelSize() > 0 ? -font.pixelSize() : 0;
}

void PainterFontCanvas::SetFontSize(int size)
{
    // Above 0 points, below 0 a pixel height; 0 leaves the font alone.
    if (size == 0)
        return;
    QFont font = painter_->font();
    if (size > 0)
        font.setPointSize(size);
    else
        font.setPixelSize(-size);
    painter_->setFont(font);
}

int PainterFontCanvas::TextWidth(const std::string& text) const
{
    return QFontMetrics(painter_->font(), painter_->device()).horizontalAdvance(AnsiToQString(text));
}

int PainterFontCanvas::TextHeight(const std::string& text) const
{
    return QFontMetrics(painter_->font(), painter_->device()).height();
}
