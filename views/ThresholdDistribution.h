#pragma once
// The arithmetic of the colour profile editor's range and threshold
// distribution, free of the dialog: the display scale of a range, the two
// detail scroll bars, the checks of typed range ends, the thresholds spread
// over a range and its detail range, and the animation's range presets.
#include <string>
#include <vector>

// How values of a range are shown and scrolled: by its high end, "0" with
// one scroll unit per value unit from 1000 on, "0.#" and 10 from 100 on,
// else "0.0#" and 100.
struct RangeScale {
    std::string Format;
    int Scale = 1;
};
RangeScale RangeScaleFor(double high);

// x cut toward zero into the range of an int (NaN gives 0), so that no
// value of a field or a typed end can overflow a scroll position.
int TruncToScrollUnits(double x);

// The detail centre and detail size of a range, in units of 1 / scale, cut
// toward zero: the centre travels between two margins of 5 % of the range,
// the size runs from twice that margin to the whole range and starts at the
// whole range. Kept as reals, so that they hold any range a field's values
// span, however wide.
struct DetailUnits {
    double CentrePosition = 0, CentreMin = 0, CentreMax = 0;
    double SizePosition = 0, SizeMin = 0, SizeMax = 0;
};
DetailUnits DetailUnitsFor(double low, double high, int scale);

// A scroll bar holds whole numbers of int size: units per step of the two
// detail scroll bars, 1 while every position fits, otherwise so many that
// the widest range takes at most about a billion steps.
double DetailBarStep(const DetailUnits& units);
// A position in units on a bar of that step, and back: the bar's ends stand
// for the ends of the units' travel exactly.
int UnitsToBar(double units, double step);
double BarToUnits(int bar, int barMin, int barMax, double unitsMin, double unitsMax, double step);

// Positions and limits of the detail centre and detail size scroll bars for
// a range, in bar steps (DetailBarStep of the range's units).
struct DetailScrollBars {
    int CentrePosition = 0, CentreMin = 0, CentreMax = 0;
    int SizePosition = 0, SizeMin = 0, SizeMax = 0;
};
DetailScrollBars DetailScrollBarsFor(const DetailUnits& units, double step);
DetailScrollBars DetailScrollBarsFor(double low, double high, int scale);

// Typed range ends: a low end below 0 or above the high end becomes 0; then
// a high end above 50000 (or still below the low end) becomes 50000.
void ClampRangeEnds(double& low, double& high);

// Distribution modes: 2 denser at small values, 3 denser at large values,
// anything else even.
enum : int { kDistributeEven = 1, kDistributeDenseSmall = 2, kDistributeDenseLarge = 3 };

// The thresholds t[1] .. t[last] of a profile whose last entry index is
// last, for the range [low, high] and the detail range [detailLow,
// detailHigh]: the first and last take the range's ends, the others fill the
// detail range. A detail range that reaches to within 2.5 % of the range of
// an end is joined to that end, which then takes no threshold of its own
// inside the detail range. Element 0 of the result stands for entry 0 and is
// the lowest double. Unrounded.
std::vector<double> DistributeThresholdValues(int last, double low, double high, double detailLow,
                                              double detailHigh, int mode);

// value written with the pattern and read back (the user's separator).
double RoundToPattern(const std::string& pattern, double value);

// The range the animation presets for a field's largest value: 0 .. 25 up to
// 100, 1000 .. 3000 above 1000; false between, where the range stays.
bool AnimationPresetRange(double maxValue, std::string& from, std::string& to);
