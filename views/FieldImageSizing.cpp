#include "views/FieldImageSizing.h"

#include "data/FarbProfil.h"

#include <algorithm>
#include <cmath>

namespace {
// Fewer pixels per cell make values and grid unreadable.
constexpr int kMinCellPixels = 15;

// A picture that scrolls is kept within what can be held and drawn at once:
// past it, a large field's cells get fewer pixels instead, as many fewer
// across as down, so that the map keeps the field's proportions. A side
// that does not scroll stays as wide as the box.
void LimitScrolledPicture(FieldImageSize& size, int boxWidth, int boxHeight)
{
    const double width = size.Width, height = size.Height;
    auto shrunk = [&](double share) {
        FieldImageSize s = size;
        if (width > boxWidth)
            s.Width = std::max(boxWidth, static_cast<int>(width * share));
        if (height > boxHeight)
            s.Height = std::max(boxHeight, static_cast<int>(height * share));
        return s;
    };
    auto fits = [&](const FieldImageSize& s) {
        return s.Width <= std::max(boxWidth, kMaxFieldImageSide) && s.Height <= std::max(boxHeight, kMaxFieldImageSide)
            && (static_cast<double>(s.Width) * s.Height <= kMaxFieldImagePixels
                || (s.Width <= boxWidth && s.Height <= boxHeight));
    };
    if (fits(size))
        return;
    // The largest share that fits, to a millionth.
    double lo = 0, hi = 1;
    for (int step = 0; step < 24; ++step) {
        const double mid = (lo + hi) / 2;
        (fits(shrunk(mid)) ? lo : hi) = mid;
    }
    size = shrunk(lo);
}
} // namespace

FieldImageSize RecordingImageSize(int rasterX, int rasterY, int dimX, int dimY, int boxWidth, int boxHeight)
{
    FieldImageSize size;
    const double across = static_cast<double>(std::max(rasterX - 1, 1)) * std::max(dimX, 1);
    const double along = static_cast<double>(std::max(rasterY - 1, 1)) * std::max(dimY, 1);
    const double ratio = along / across;
    // The box's own proportions decide which side the picture fills (the
    // page around the box also holds the row of buttons, the legend and the
    // file-mark strip, so the page's proportions would let it overflow).
    const double boxRatio = static_cast<double>(std::max(boxHeight, 1)) / std::max(boxWidth, 1);
    if (ratio >= boxRatio) {
        size.Height = boxHeight;
        size.Width = static_cast<int>(boxHeight / ratio);
    } else {
        size.Width = boxWidth;
        size.Height = static_cast<int>(boxWidth * ratio);
    }
    return size;
}

FieldImageSize FieldImageSizeFor(int columns, int rows, int boxWidth, int boxHeight, bool fullView)
{
    FieldImageSize size {boxWidth, boxHeight, false};
    if (columns <= 0 || rows <= 0)
        return size;
    auto fit = [&](int box, int count, int& length) {
        if (box / count > kMinCellPixels - 1)
            return;
        size.FullViewOffered = true;
        length = fullView ? box : std::max(box, kMinCellPixels * count);
    };
    fit(boxWidth, columns, size.Width);
    fit(boxHeight, rows, size.Height);
    LimitScrolledPicture(size, boxWidth, boxHeight);
    return size;
}

void CountColorClass(std::vector<double>& counts, const CFarbProfil& profile, double value)
{
    const size_t entries = profile.Entries.size();
    const int level = profile.FindLevel(value);
    if (counts.size() != entries)
        counts.assign(entries, 0.0);
    if (level >= 0 && static_cast<size_t>(level) < entries)
        counts[static_cast<size_t>(level)] += 1.0;
}
