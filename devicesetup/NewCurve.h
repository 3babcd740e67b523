#pragma once
// Building a new calibration curve from the representative sweeps of the
// probes of a probe set, over plain vectors: one point per usable probe
// (its reference value against its FI, or against the frequency of its
// sweep minimum), at a fixed frequency, at one the routine chooses, or at
// each probe's own minimum; then the extension to the measuring range, the
// monotony check, the two slope figures, the ends kept inside the FI range
// and the smoothing points. The page draws what it returns.
#include <string>
#include <vector>

struct NewCurvePoint {
    double x = 0;
    double y = 0;
};

// The representative sweep of one probe row: one FI per frequency of the
// probe set's grid, and the row's reference entry (reference x 1000,
// negative when the probe is not used).
struct NewCurveSweep {
    int row = -1;
    int referenceEntry = 0;
    std::vector<double> fi;
};

struct NewCurveInput {
    std::vector<int> frequencies;      // the probe set's grid, ascending
    std::vector<NewCurveSweep> sweeps; // every swept probe with a valid evaluation
    double from = 0;                   // the measuring range
    double to = 1;
    bool resonanceFrequency = false;   // the minimum method takes the frequency, not the FI
    unsigned fiLow = 0;                // the device's FI range
    unsigned fiHigh = 4095;
};

// The argument selects the method: 0 or more a fixed frequency index
// (rounded half up), -9 up to 0 the automatic choice, below -9 each probe's
// sweep minimum.
constexpr double NewCurveAutomaticFrequency = -1.0;
constexpr double NewCurveSweepMinimum = -10.0;

// Why no curve was built, for the page to say so.
enum class NewCurveFault {
    None,
    TooFewProbes,      // fewer than two swept probes of different references
    RangeNotNumbers,   // the measuring range's boxes hold no numbers
    IndexBeyondGrid,   // a fixed frequency index beyond the sweep grid
    NoRisingFrequency, // automatic choice: at no frequency the FI rises
                       // strictly from probe to probe with the reference
    NotMonotonic,      // the probes' values do not follow the references
                       // one way (the red points)
    NotFinite,         // the points lie beyond what a real holds
    RangeBeyondFullScale, // the measuring range's end under the divisor
                          // passes the device's full scale
};

struct NewCurveResult {
    // True when the curve was built; false with red points, no frequency to
    // choose, or a fixed index beyond the grid.
    bool built = false;
    NewCurveFault fault = NewCurveFault::None;
    // Whether the point series were filled (not for a fixed index beyond the
    // grid); the page clears and redraws them only then.
    bool pointsSet = false;
    // The frequency index used (fixed or chosen); -1 for the minimum method
    // and when nothing qualified.
    int frequencyIndex = -1;
    // The bottom axis: From .. To, or 0 .. 1 when no frequency qualified.
    double axisMinimum = 0;
    double axisMaximum = 1;
    // Per usable probe the sweep point used (frequency, FI) and its row, for
    // the colour of its sweep series.
    std::vector<NewCurvePoint> sweepPoints;
    std::vector<int> sweepRows;
    // Per usable probe (reference value, FI or frequency); red when the
    // points are not strictly monotonic.
    std::vector<NewCurvePoint> probePoints;
    bool red = false;
    // The new curve in X order: extension points, probe points, smoothing
    // points. Never NaN.
    std::vector<NewCurvePoint> curve;
    // The weighted average slope and the overall slope ("???" when red;
    // empty when not computed).
    std::string quality;
    std::string riseOverall;
};

NewCurveResult BuildNewCurve(const NewCurveInput& input, double x);

// The sentence that tells why no curve is made: the method (the caption of
// the chosen method, as the page shows it) and the condition that fails;
// frequency is the fixed frequency for NotMonotonic under the fixed method
// (0 under the resonance methods, whose minima are meant then) and the full
// scale for RangeBeyondFullScale, and
// resonanceFrequency tells whether the values are the minima's frequencies.
// Empty for NewCurveFault::None.
std::string NewCurveFaultText(NewCurveFault fault, const std::string& method, int frequency, bool resonanceFrequency);

// The usable sweeps in reference order: entries 0 and more, each reference
// once (the first row holding it), rows whose sweep fits the grid.
std::vector<const NewCurveSweep*> UsableSweeps(const NewCurveInput& input);

// The automatic choice's figures at one frequency index: the mean slope A
// (sum of the neighbours' slopes over the probe count; 0 when a slope breaks
// the direction of the first) and the deviation B.
struct SlopeFigures {
    double a = 0;
    double b = 0;
};
SlopeFigures FrequencySlopeFigures(const std::vector<const NewCurveSweep*>& usable, size_t index);

// The point of a quadratic (one control point) or cubic (two) Bezier
// segment at t.
NewCurvePoint BezierPoint(const NewCurvePoint& p0, const std::vector<NewCurvePoint>& controls, const NewCurvePoint& p1, double t);
