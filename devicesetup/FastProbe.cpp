// The probe measurement's arithmetic.
#include "devicesetup/FastProbe.h"

#include "data/Messfeld.h"
#include "platform/FiniteStatistics.h"

#include <cmath>

// Turns a heater set point into the device's word and condenses the readings of a fast probe into
// one value and frequency. HeadTemperatureInRange compares against the word from
// HeaterSetPointWord, so a non-finite set point is judged as 0. ReduceFastProbe averages first and
// then looks for the reading nearest that mean, which is why it passes over the readings twice.
// The functions share no state between calls.
bool HasHeater(double setPoint)
{
    return setPoint > -1.0 && setPoint != MF_NO_VALUE;
}

int HeaterSetPointWord(double setPoint)
{
    if (!std::isfinite(setPoint))
        return 0;
    // The clamp comes before the cast because converting a double that int cannot hold is
    // undefined; a set point of 7000 gives 65535, not 70000.
    return static_cast<int>(std::round(std::fmin(std::fmax(setPoint * 10, -32768.0), 65535.0)));
}

bool HeadTemperatureInRange(int temperature, double setPoint)
{
    const int s = HeaterSetPointWord(setPoint);
    return temperature >= s - 10 && temperature <= s + 10;
}

FastProbeResult ReduceFastProbe(const std::vector<FastReading>& readings, FastProbeMethod method, bool averageMode)
{
    FastProbeResult r;
    if (readings.empty())
        return r;
    // The means and the spread stay finite wherever they are, whatever
    // the readings' size.
    FiniteSum values, frequencies;
    for (const FastReading& reading : readings) {
        values.Add(reading.value);
        frequencies.Add(reading.frequency);
    }
    r.meanValue = values.Mean();
    r.meanFrequency = frequencies.Mean();
    const bool byFrequency = method == FastProbeMethod::MinimumFrequency;
    const double mean = byFrequency ? r.meanFrequency : r.meanValue;
    std::vector<double> compared(readings.size());
    long double closest = 0;
    for (size_t i = 0; i < readings.size(); ++i) {
        compared[i] = byFrequency ? readings[i].frequency : readings[i].value;
        // The distance in the wider type, which holds it for any two reals.
        const long double d = std::fabs(static_cast<long double>(compared[i]) - mean);
        // The negative index lets the first reading in whatever its distance, and the strict
        // comparison keeps the earlier of two equally near ones: 10 and 14 give index 0.
        if (r.representative < 0 || d < closest) {
            closest = d;
            r.representative = static_cast<int>(i);
        }
    }
    r.any = true;
    const double deviation = FiniteStdDev(compared, mean);
    r.spread = deviation * deviation;
    const FastReading& chosen = readings[static_cast<size_t>(r.representative)];
    r.value = averageMode ? r.meanValue : chosen.value;
    r.frequency = averageMode ? r.meanFrequency : chosen.frequency;
    return r;
}

FastConditionIds FastProbeConditionIds(int curveFrequency)
{
    return curveFrequency > 10000 ? FastConditionIds {65, 67} : FastConditionIds {1, 38};
}
