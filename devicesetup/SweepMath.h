#pragma once
// The arithmetic of the live frequency sweep over plain vectors: the search
// for a crossing or an extremum in a series, the bands a tick sweeps, the
// sweep value of a point, and the texts of the result, the temperature, the
// analog output and the protocol. The page runs the device commands and
// draws; everything it computes comes from here.
#include "platform/FiniteStatistics.h"

#include <string>
#include <vector>

// The point FindSeriesExtremum found: its X value and its index (-1 none).
struct SeriesExtremum {
    double x = 0;
    int index = -1;
};

// A level above every Y value searches the maximum, one below every Y value
// the minimum (the inner point strictly beyond both neighbours, the most
// extreme and then the first one; without such a point the more extreme end,
// the first on a tie). A level inside the Y range searches the first segment
// that reaches it: an end point lying on the level is taken as it is, a
// segment crossing it strictly is interpolated and the nearer end is the
// index. An empty series, and a level no segment reaches, give index -1
// and X 0. x and y have one entry per point, X ascending.
SeriesExtremum FindSeriesExtremum(const std::vector<double>& x, const std::vector<double>& y, double level);

// The level below every positive sweep value that the minimum searches use.
constexpr double SeriesMinimumLevel = 2.2250738585072014e-308;
// The level the live sweep searches its minimum with.
constexpr double SweepMinimumLevel = -65335;

// The frequency axis of the sweep: the high band from a frequency word of
// 10000 on.
struct FrequencyAxisRange {
    int minimum;
    int maximum;
};
FrequencyAxisRange SweepFrequencyAxis(int frequencyWord);

// What a tick does with the sweep of an algorithm.
enum class SweepMeasure {
    None,               // 0: no measurement, the tick ends
    AtFrequency,        // 1 to 7: the value at the frequency itself
    AtMinimum,          // 9, 10: the value at the minimum
    BelowMinimum,       // 11, 12: the value of the point below the minimum
    FrequencyAtMinimum, // 13, 14: the frequency of the minimum
    NotImplemented,     // 15 to 21, 8 and above 21: text 5892, the timer stays off
};
SweepMeasure SweepMeasureOf(int algorithm);

struct SweepBand {
    int start = 0;
    int stop = 0;
    int step = 10;
};
// The coarse band of a tick: frequency +- half-width by max(1, R / 10) for
// the single-frequency algorithms, else frequency to operand 1 in 20 steps.
SweepBand CoarseSweepBand(SweepMeasure measure, int frequency, int operand1, int halfWidth);
// The fine band around the coarse minimum at minimumFrequency: +- max(step,
// 10) in 25 steps.
SweepBand FineSweepBand(double minimumFrequency, int coarseStep);

// 65530 when the larger raw-range word exceeds 4096, else 4000.
int SweepFullScale(int valueLowWord, int valueHighWord);
// The FI of a sweep point: second x full scale / first. The port raises
// both values to at least 1; a first value of 0 counts as 1 here too.
double SweepPointValue(double first, double second, int fullScale);

// The measured value of the minimum methods from the sweep values and the
// minimum's index: the minimum, or for BelowMinimum the point below it (the
// minimum itself when it is the first point).
double MeasuredValueAtMinimum(SweepMeasure measure, const std::vector<double>& y, int minimumIndex);

// "12,34 %": trunc(V) / divisor with as many decimals as the curve divisor
// of a selected curve asks for (10, 100, 1000; none otherwise and with
// curveInFocus 0), the user's separator, a blank and the unit.
std::string SimulationResultText(double value, int divisor, int curveInFocus, const std::string& unit);
// The analog-output suffix: " (12,00mA)", " (overflow)" above 20 mA,
// " (underflow)" below 4 mA; empty for a DAC range of 0 (no current can be
// computed).
std::string AnalogOutputText(double value, int dacStart, int dacRange);
// "23,1°C " at the start; "23,1°C [45,0°C]" during the sweep.
std::string DeviceTemperatureText(int temperature);
std::string DeviceTemperatureText(int temperature, int setPoint);

// The protocol of up to ten results and their mean.
class SimulationProtocol {
public:
    // Takes the number of a result text (its text up to and including the
    // first blank). False, and nothing taken, when the list is full or the
    // text holds no number (such as "[??]").
    bool Take(const std::string& resultText);
    void Clear() { *this = SimulationProtocol(); }
    const std::vector<std::string>& Lines() const { return lines_; }
    // "3/10 values ..." before any result, "[12,345] 3" and the label text
    // after results; labelText is text 5994.
    std::string Caption(const std::string& labelText) const;
    // The lines CRLF-separated, for the clipboard.
    std::string ClipboardText() const;

private:
    std::vector<std::string> lines_;
    FiniteSum sum_;
};
