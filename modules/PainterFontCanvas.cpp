/*
 * Forwards the sizer's font and measuring calls to a painter; the setters change a copy of the
 * painter's font and set it back, so later measures see the new font.
 */
#include "modules/PainterFontCanvas.h"

#include "platform/Fonts.h"

#include <QFont>
#include <QPainter>

std::string PainterFontCanvas::FontName() const
{
    return FontFace(painter_->font());
}

void PainterFontCanvas::SetFontName(const std::string& face)
{
    // The sizer switches to "Small Fonts", which must be drawn by its mapped face.
    InstallFontFaces();
    QFont font = painter_->font();
    SetFontFace(font, face);
    painter_->setFont(font);
}

int PainterFontCanvas::FontSize() const
{
    // Without the leading :: the name would find this method, which takes no argument.
    return ::FontSize(painter_->font());
}

void PainterFontCanvas::SetFontSize(int size)
{
    QFont font = painter_->font();
    ::SetFontSize(font, size);
    painter_->setFont(font);
}

int PainterFontCanvas::TextWidth(const std::string& text) const
{
    return ::TextWidth(*painter_, text);
}

int PainterFontCanvas::TextHeight(const std::string& text) const
{
    return ::TextHeight(*painter_, text);
}
