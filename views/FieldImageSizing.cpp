#include "views/FieldImageSizing.h"

#include "data/FarbProfil.h"

#include <algorithm>

namespace {
// Fewer pixels per cell make values and grid unreadable.
constexpr int kMinCellPixels = 15;
} // namespace

FieldImageSize RecordingImageSize(int rasterX, int rasterY, int dimX, int dimY, int pageWidth, int pageHeight,
                                  int legendWidth, int fileMarksHeight, int boxWidth, int boxHeight)
{
    FieldImageSize size;
    const double across = static_cast<double>(std::max(rasterX - 1, 1)) * std::max(dimX, 1);
    const double along = static_cast<double>(std::max(rasterY - 1, 1)) * std::max(dimY, 1);
    const double ratio = along / across;
    const double pageRatio = static_cast<double>(pageHeight - fileMarksHeight) / std::max(pageWidth - legendWidth, 1);
    if (ratio >= pageRatio) {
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
