#pragma once
// The colour scale of a colour profile: a column of colour boxes, one per
// entry, the lowest band at the bottom, with the thresholds written at the
// band boundaries. Drawn either into a picture control of its own or onto
// any canvas within a rectangle (inside the 2D colour map, on report pages
// and printers).
#include <functional>
#include <string>

class CFarbProfil;
class CFontSizer;
class QLabel;
class QPainter;
class QRect;

// With an image: draws over the image's full size on the owning form's
// colour; rect, canvas and sizer are not used. Without: draws on canvas
// within rect on white, narrowing rect in place when it is wider than four
// rows; a given font sizer means the caller fitted the font, which then stays
// as it is. Nothing is drawn with neither image nor canvas, or without rect.
void DrawColorLegend(QLabel* image, const CFarbProfil& profile, QRect* rect = nullptr, QPainter* canvas = nullptr,
                     CFontSizer* sizer = nullptr);

// The text the legend's font is sized with: as many zeros as the longest
// threshold has characters before the separator plus (at most 2) behind it,
// then ".".
std::string LegendSampleText(const CFarbProfil& profile);
// A threshold as the legend writes it ("0.##", the user's separator); one
// of 10^15 or more in magnitude, whose "0.##" form would run to sixteen and
// more digits, in the short exponent form of a label (FormatFloatLabel:
// "1E30", "6,67E307", "-1,79E308"), the form its sample is sized from.
std::string LegendLabel(double threshold);
// A threshold as a label of a colour scale: one of 10^15 or more in
// magnitude as the legend writes it, whose fixed form would run to sixteen
// and more digits and under the colour boxes; any other as `fixedForm`
// writes it. The colour profile editor's bar labels its thresholds so in
// its own printf form.
std::string ThresholdLabel(double threshold, const std::function<std::string(double)>& fixedForm);
