/*
 * Shrinks a canvas font by measuring after each step, enlarges it by plain calculation, and counts
 * the digits of numbers. The constructor records face and size; FitText and Scale change the
 * canvas and set changed_, and Restore acts only when that flag is set. The digit counters share
 * one search for the user's decimal separator.
 */
#include "modules/FontSizer.h"

#include "platform/Locale.h"
#include "platform/Numbers.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

const char* const kSmallFonts = "Small Fonts";

} // namespace

CFontSizer::CFontSizer(FontCanvas& canvas)
    : canvas_(&canvas), savedName_(canvas.FontName()), savedSize_(canvas.FontSize())
{
}

bool CFontSizer::FitText(const std::string& text, int maxWidth, int maxHeight)
{
    const std::string& firstFace = savedName_;
    const bool smallFontsNext = savedName_ != kSmallFonts;
    bool changedNow = false;
    for (;;) {
        if (canvas_->TextWidth(text) <= maxWidth && canvas_->TextHeight(text) <= maxHeight)
            break;
        const int size = canvas_->FontSize();
        // Carries the sign of the size, so that subtracting it shrinks the magnitude in either
        // unit: 12 becomes 11 and -12 becomes -11.
        const int step = size > 0 ? 1 : -1;
        const int magnitude = std::abs(size);
        const std::string face = canvas_->FontName();
        if (magnitude >= 8 && face == firstFace) {
            if (magnitude == 8) {
                if (!smallFontsNext)
                    break;
                canvas_->SetFontName(kSmallFonts);
            }
            // At magnitude 8 the face has just been switched, so "Small Fonts" starts at 7.
            canvas_->SetFontSize(size - step);
        } else if (magnitude > 1 && smallFontsNext && face == kSmallFonts) {
            canvas_->SetFontSize(magnitude > 7 ? 7 * step : size - step);
        } else {
            break;
        }
        changedNow = true;
    }
    if (changedNow)
        changed_ = true;
    return changedNow;
}

bool CFontSizer::Scale(double factor)
{
    if (factor < 1.0) {
        const int height = static_cast<int>(factor * canvas_->TextHeight("0"));
        const int width = static_cast<int>(factor * canvas_->TextWidth("00000"));
        return FitText("00000", width, height);
    }
    if (factor > 1.0) {
        const double scaled = std::trunc(canvas_->FontSize() * factor);
        // Clamped before the cast, because converting a double outside the int range is undefined.
        canvas_->SetFontSize(scaled >= INT_MAX ? INT_MAX : (scaled <= INT_MIN ? INT_MIN : static_cast<int>(scaled)));
        changed_ = true;
        return true;
    }
    return false;
}

void CFontSizer::Restore()
{
    // The flag is not cleared afterwards, so a repeated call sets the saved font again.
    if (!changed_)
        return;
    canvas_->SetFontName(savedName_);
    canvas_->SetFontSize(savedSize_);
}

double RoundToInt(double x)
{
    // Exact for every real, so FracPart loses nothing; a 32-bit integer
    // in range, as the callers pass.
    return std::trunc(x);
}

double FracPart(double x)
{
    return x - RoundToInt(x);
}

namespace {

// Position of the first decimal separator in the general text of x (from 1),
// 0 when there is none; text gets that text.
std::size_t SeparatorPosition(double x, std::string& text)
{
    text = FloatToStr(x);
    const std::size_t p = text.find(DecimalSeparator());
    return p == std::string::npos ? 0 : p + 1;
}

} // namespace

// With a point as separator 12.5 has it at position 3, which gives 2 digits; -12.5 gives 3.
int CountIntegerDigits(double x)
{
    std::string text;
    const std::size_t p = SeparatorPosition(x, text);
    return static_cast<int>(p > 0 ? p - 1 : text.size());
}

// For 12.5 the text has 4 characters and the separator is at 3, which leaves 1.
int CountDecimalDigits(double x)
{
    std::string text;
    const std::size_t p = SeparatorPosition(x, text);
    return static_cast<int>(p > 0 ? text.size() - p : 0);
}
