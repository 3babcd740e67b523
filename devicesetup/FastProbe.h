#pragma once
// The probe measurement's arithmetic: the heater set point and its
// tolerance, and the reduction of the single readings of a fast probe
// (measured without sweep at the working point of a destination curve).
#include <vector>

// Whether a probe set's heater set point (°C) asks for a heater: above -1
// and not the no-value marker.
bool HasHeater(double setPoint);
// The set point as the device's word in 0.1 °C, rounded (42.5 -> 425).
int HeaterSetPointWord(double setPoint);
// Whether a head temperature (0.1 °C) lies within +-1.0 °C of the set point,
// bounds included.
bool HeadTemperatureInRange(int temperature, double setPoint);

// How the readings of a fast probe are taken and compared.
enum class FastProbeMethod {
    FixedFrequency,     // '@' type 4 at the curve's frequency; deviation by value
    Minimum,            // '@' type 9; deviation by value
    MinimumFrequency,   // '@' type 9; deviation by frequency
};

struct FastReading {
    double value = 0;
    double frequency = 0;
};

struct FastProbeResult {
    // False without any reading: the probe keeps its conditions.
    bool any = false;
    double meanValue = 0;
    double meanFrequency = 0;
    // Mean squared deviation from the mean; -1 without readings.
    double spread = -1;
    // The reading closest to the mean (the first of equal ones).
    int representative = -1;
    // What goes into the conditions: the representative reading in mode 0,
    // the means in mode 1.
    double value = 0;
    double frequency = 0;
};
// averageMode: result mode 1 (the means) instead of 0 (the representative).
// Under the fixed frequency every reading's frequency is the curve's.
FastProbeResult ReduceFastProbe(const std::vector<FastReading>& readings, FastProbeMethod method, bool averageMode);

// The condition ids of a fast probe's value and frequency: the 16-bit value
// and frequency indexes for a curve frequency above 10000, else the 12-bit
// ones (a curve at exactly 10000 keeps the 12-bit ids, unlike the sweep
// band, which starts at 10000).
struct FastConditionIds {
    int value;
    int frequency;
};
FastConditionIds FastProbeConditionIds(int curveFrequency);
