/*
 * Draws a colour scale as rows of equal height, entry 0 at the bottom. The picture and the canvas
 * path differ in background, font handling and rectangle, then both end in DrawLegendRows. The
 * font has to be fitted before that call, because the rows take their box width and label position
 * from the current font. Entry 0's threshold is neither measured nor written, as no boundary lies
 * below its band.
 */
#include "views/ColorLegend.h"

#include "data/FarbProfil.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "platform/Fonts.h"
#include "platform/Numbers.h"
#include "views/CanvasText.h"
#include "views/IsoBandPainter.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <optional>

std::string LegendSampleText(const CFarbProfil& profile)
{
    int before = 0, behind = 0;
    for (size_t k = 1; k < profile.Entries.size(); ++k) {
        before = std::max(before, CountIntegerDigits(profile.Entries[k].Threshold));
        behind = std::max(behind, CountDecimalDigits(profile.Entries[k].Threshold));
    }
    // With 2 digits before and 3 behind, the sample is "0000.", five characters like "12.35".
    std::string sample = std::string(static_cast<size_t>(before + std::min(behind, 2)), '0') + ".";
    // Labels in the general form ("6,67E307") are as wide as their text.
    for (size_t k = 1; k < profile.Entries.size(); ++k) {
        std::string label = LegendLabel(profile.Entries[k].Threshold);
        if (label.size() > sample.size())
            sample = std::move(label);
    }
    return sample;
}

std::string ThresholdLabel(double threshold, const std::function<std::string(double)>& fixedForm)
{
    // Negated so that a NaN, which fails every comparison, also goes to LegendLabel.
    if (!(std::fabs(threshold) < FixedFormLimit))
        return LegendLabel(threshold);
    return fixedForm(threshold);
}

std::string LegendLabel(double threshold)
{
    return FormatFloatLabel("0.##", threshold);
}

namespace {

void DrawLegendRows(QPainter& canvas, const CFarbProfil& profile, int left, int top, int right, int rowHeight,
                    const QColor& background)
{
    const int n = static_cast<int>(profile.Entries.size());
    const int boxWidth = TextWidth(canvas, "00");
    const int halfText = TextHeight(canvas, "00") / 2;
    for (int k = 0; k < n; ++k) {
        const CFarbProfilEintrag& entry = profile.Entries[static_cast<size_t>(k)];
        // With 4 entries, rows of 20 and top 0, entry 3 starts at 0 and entry 0 at 60.
        const int rowTop = (n - k - 1) * rowHeight + top;
        const int rowBottom = rowTop + rowHeight;
        if (k > 0) {
            const std::string label = LegendLabel(entry.Threshold);
            canvas.setPen(Qt::black);
            // Half a text height above the boundary, so that the label is centred on it.
            CanvasTextOut(canvas, left, rowBottom - halfText, label, &background);
            canvas.setPen(Qt::gray);
            // Rows are drawn from the bottom up: this line falls on the top pixel row of the box
            // below, which is already filled, and so stays visible across it.
            canvas.drawLine(left + TextWidth(canvas, label) + 3, rowBottom, right - 1, rowBottom);
        }
        canvas.fillRect(QRect(right - boxWidth, rowTop, boxWidth, rowHeight), WindowsColour(entry.Colour));
    }
}

} // namespace

void DrawColorLegend(QLabel* image, const CFarbProfil& profile, QRect* rect, QPainter* canvas, CFontSizer* sizer)
{
    // At least 1, since the height is divided by it; an empty profile gives just the background.
    const int n = std::max(1, static_cast<int>(profile.Entries.size()));
    const std::string sample = LegendSampleText(profile);
    if (image) {
        if (image->width() <= 0 || image->height() <= 0)
            return;
        const QColor background = image->window()->palette().color(QPalette::Window);
        QPixmap picture(image->size());
        QPainter painter(&picture);
        PainterFontCanvas fontCanvas(painter);
        CFontSizer fitter(fontCanvas);
        const int rowHeight = picture.height() / n;
        fitter.FitText(sample, picture.width() * 2 / 3, rowHeight);
        painter.fillRect(0, 0, picture.width(), picture.height(), background);
        painter.setBrush(background);
        DrawLegendRows(painter, profile, 0, 0, picture.width(), rowHeight, background);
        painter.end();
        image->setPixmap(picture);
        return;
    }
    if (!canvas || !rect)
        return;
    const QColor background = Qt::white;
    canvas->setBrush(background);
    PainterFontCanvas fontCanvas(*canvas);
    std::optional<CFontSizer> ownSizer;
    if (!sizer)
        ownSizer.emplace(fontCanvas);
    // Filled before the rectangle is narrowed, so the margins turn white too.
    canvas->fillRect(*rect, background);
    const int height = rect->height();
    // The same as a width above four rows, without dividing by a zero height. A rectangle of 200
    // by 100 with 5 entries has rows of 20; m is 140, each side gives up 70, and a column 60 wide,
    // three rows, is left in the middle.
    if (height > 0 && static_cast<double>(rect->width()) / height > 4.0 / n) {
        const int m = rect->width() - 3 * (height / n);
        const int half = static_cast<int>(m * 0.5);
        rect->setLeft(rect->left() + half);
        rect->setRight(rect->right() - half);
    }
    const int rowHeight = height / n;
    if (ownSizer)
        ownSizer->FitText(sample, rect->width() * 2 / 3, rowHeight);
    // The right edge is passed as left plus width because QRect's right() is one pixel less, and
    // the rows treat it as exclusive.
    DrawLegendRows(*canvas, profile, rect->left(), rect->top(), rect->left() + rect->width(), rowHeight, background);
    if (ownSizer)
        ownSizer->Restore();
}
