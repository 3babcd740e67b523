#pragma once
// The size of the 2D page's field picture. During a recording the picture
// keeps the proportions of the recorded field (line and sensor spacing
// times their counts) and fills the scroll box in one direction; otherwise
// a cell gets at least 15 pixels, and a field too large for that either
// scrolls or, with the full-view switch, is squeezed into the box. A
// picture that scrolls stays within kMaxFieldImageSide on either side and
// kMaxFieldImagePixels in all (never smaller than the box): the cells of a
// very large field then get fewer pixels, as many fewer across as down, so
// that the picture keeps the field's proportions.
#include <vector>

class CFarbProfil;

constexpr int kMaxFieldImageSide = 8192;
constexpr double kMaxFieldImagePixels = 4096.0 * 4096.0;

struct FieldImageSize {
    int Width = 0;
    int Height = 0;
    // The full-view switch is offered (a direction fell under 15 pixels).
    bool FullViewOffered = false;
};

// The recording picture in a scroll box of boxWidth x boxHeight, with the
// field's proportions: it fills the side of the box that the proportions
// reach first, so that it never overflows the box. A spacing of 1 mm (or
// less) counts as 2, so that neither direction of the ratio becomes 0.
FieldImageSize RecordingImageSize(int rasterX, int rasterY, int dimX, int dimY, int boxWidth, int boxHeight);

// The picture of a field of columns x rows (none: 0 x 0, the whole box).
FieldImageSize FieldImageSizeFor(int columns, int rows, int boxWidth, int boxHeight, bool fullView);

// Counts one value into counts, one element per entry of profile: the
// value's entry grows by 1; counts of another length start again from 0.
void CountColorClass(std::vector<double>& counts, const CFarbProfil& profile, double value);
