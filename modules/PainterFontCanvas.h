#pragma once
// The font sizer's view of a QPainter: the painter's font face and size and
// its text measures in the pixels of the painter's device. Faces are the
// names the forms use, drawn by the installed faces platform/Fonts.h maps.
#include "modules/FontSizer.h"

class QPainter;

class PainterFontCanvas : public FontCanvas {
public:
    explicit PainterFontCanvas(QPainter& painter) : painter_(&painter) {}

    std::string FontName() const override;
    void SetFontName(const std::string& face) override;
    int FontSize() const override;
    void SetFontSize(int size) override;
    int TextWidth(const std::string& text) const override;
    int TextHeight(const std::string& text) const override;

private:
    QPainter* painter_;
};
