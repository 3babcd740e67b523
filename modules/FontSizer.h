#pragma once
// Making a text fit into a box on a drawing surface, and the number helpers
// the colour bars and maps size their labels with.
#include <string>

// The part of a drawing surface the font sizer works on: the face and size
// of its current font and its text measures in its own pixels. A size above
// 0 is in points, below 0 a character height in pixels (its magnitude).
// modules/PainterFontCanvas.h puts a QPainter behind it.
class FontCanvas {
public:
    virtual ~FontCanvas() = default;
    virtual std::string FontName() const = 0;
    virtual void SetFontName(const std::string& face) = 0;
    virtual int FontSize() const = 0;
    virtual void SetFontSize(int size) = 0;
    virtual int TextWidth(const std::string& text) const = 0;
    virtual int TextHeight(const std::string& text) const = 0;
};

// Lives on the stack of one painting routine: construct, FitText and Scale
// as needed, paint, Restore. Destruction does not put the font back.
class CFontSizer {
public:
    explicit CFontSizer(FontCanvas& canvas);

    // Shrinks the font one size at a time until text fits into maxWidth by
    // maxHeight: in its own face down to 8, then in "Small Fonts" from 7 down
    // to 1 (a font saved in "Small Fonts" stops at 8). A font below 8 in its
    // own face, or in a face neither saved nor "Small Fonts", stays as it is.
    // True when this call changed the font, even if the text still does not fit.
    bool FitText(const std::string& text, int maxWidth, int maxHeight);

    // Above 1: size times factor, truncated. Below 1: shrinks the font until
    // five digits fit into factor times their former width and factor times
    // the former height of a digit. True when the font changed.
    bool Scale(double factor);

    // Puts back the face and size of construction once anything changed them.
    void Restore();

private:
    FontCanvas* canvas_;
    std::string savedName_;
    int savedSize_;
    bool changed_ = false;
};

// x truncated toward zero (2.7 gives 2, -2.7 gives -2).
double RoundToInt(double x);
// x minus RoundToInt(x): the fractional part with the sign of x.
double FracPart(double x);

// Characters before and behind the decimal separator in the general text of
// x (FloatToStr, the user's separator). A minus sign counts as an integer
// digit; an exponent text counts wholly as integer digits.
int CountIntegerDigits(double x);
int CountDecimalDigits(double x);
