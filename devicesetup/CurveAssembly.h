#pragma once
// Turning the curve built from the probes (or nothing) into a new
// calibration curve for the calibration set: its words from the page's
// settings, the probe set and the device's current-measurement curve
// header, and its support points between the two end points.
#include "devicesetup/NewCurve.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCalibrationCurve;
class CParaSet;

// The method the page has checked and enabled.
enum class NewCurveMethod { None, FixedFrequency, Minimum, MinimumFrequency };

struct NewCurveRequest {
    std::string name;
    std::string unit;
    int divisorIndex = -1;   // item of the decimal places (0 to 3); -1 none
    int materialId = 0;      // carried by the chosen name item; 0 none
    double from = 0;         // the measuring range in display units
    double to = 0;
    NewCurveMethod method = NewCurveMethod::None;
    int trackBarPosition = 0;
    // The probe set: present, its value kind, its heater set point (°C,
    // -1 or the no-value marker for none) and its frequency grid.
    bool hasProbeSet = false;
    int valueKind = 0;
    double heaterSetPoint = -1;
    std::vector<int> frequencies;
    // The generated curve when it is shown; empty for an empty curve.
    bool curveActive = false;
    std::vector<NewCurvePoint> curve;
    // The device's current-measurement curve header words (low 16 bits) and
    // its raw range.
    int paraSetPoint = 0;  // Para_FI_SOLLTEMP
    int paraOperand3 = 0;  // Para_FI_OP3
    int paraCurveInfo = 0; // Para_FI_CURVEINFO
    unsigned fiHigh = 4095;
};

// A word of the current-measurement curve header at the end of the
// parameter words, counted back from the end (the last word is 1), low 16
// bits; 0 while not read. Para_FI_FREQ is 8, Para_FI_SOLLTEMP 17,
// Para_FI_OP3 15, Para_FI_CURVEINFO 14.
int CurveHeaderWord(const std::vector<int32_t>& words, int positionFromEnd);
// The positions CurveHeaderWord reads.
constexpr int CurveHeaderValueHigh = 1;
constexpr int CurveHeaderValueLow = 2;
constexpr int CurveHeaderFrequency = 8;
constexpr int CurveHeaderDacRange = 9;
constexpr int CurveHeaderDacStart = 10;
constexpr int CurveHeaderOperand1 = 12;
constexpr int CurveHeaderCurveInfo = 14;
constexpr int CurveHeaderOperand3 = 15;
constexpr int CurveHeaderSetPoint = 17;
constexpr int CurveHeaderDivisor = 18;
constexpr int CurveHeaderAlgorithm = 21;

// 10 to the power of the divisor index (1 without one); 10 for the value
// kinds in 0.1 % (48, 49, 50, 52).
int NewCurveDivisor(int divisorIndex, int valueKind, bool hasProbeSet);
// DAC start and range of the measuring range under the divisor: start =
// trunc(from x divisor), range = trunc(trunc(to x divisor) - from x divisor).
struct DacWords {
    int start;
    int range;
};
DacWords NewCurveDacWords(double from, double to, int divisor);
// Whether the measuring range's end under the divisor passes the full scale
// of the device's raw values, taken as a curve point takes it (40.5 with
// divisor 100 is 4100) or as the DAC words do (trunc(to x divisor)): a
// curve ends at the full scale, so no point of it may lie beyond.
bool RangeEndBeyondFullScale(double to, int divisor, int fullScale);
// Whether a measuring range can be written as a curve: both DAC words
// unsigned (no negative start, no range below 0) and its end within the
// full scale (which also keeps both words within 16 bits).
bool MeasuringRangeFits(double from, double to, int divisor, int fullScale);
// 65535 for a 16-bit device (raw range from 4096), else 4095.
int NewCurveFullScale(unsigned fiHigh);

// The new curve, numbered number. Secondary values are the reference values
// times the divisor, rounded; primary values the FI rounded; points whose
// secondary value is 0 or the full scale are left out (the end points hold
// those). Never null.
std::unique_ptr<CCalibrationCurve> AssembleNewCurve(const NewCurveRequest& request, int number);

// Appends the curve to the parameter set's calibration set: the curve count,
// the Para_CAL_SET_COUNT word and file line follow the list (the word noted
// as changed for the device write), the offsets are laid out again, the set
// is marked changed and the parameter set modified. The set takes the
// curve. False when the parameter set has no calibration set or its jump
// table has no room for another curve (CurveRoomLeft).
bool AddCurveToCalibrationSet(CParaSet& paraSet, std::unique_ptr<CCalibrationCurve> curve);
