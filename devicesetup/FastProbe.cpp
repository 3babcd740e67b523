// The probe measurement's arithmetic.
#include "devicesetup/FastProbe.h"

#include "data/Messfeld.h"

#include <cmath>

bool HasHeater(double setPoint)
{
    return setPoint > -1.0 && setPoint != MF_NO_VALUE;
}

int HeaterSetPointWord(double setPoint)
{
    if (!std::isfinite(setPoint))
        return 0;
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
    const double count = static_cast<double>(readings.size());
    for (const FastReading& reading : readings) {
        r.meanValue += reading.value;
        r.meanFrequency += reading.frequency;
    }
    r.meanValue /= count;
    r.meanFrequency /= count;
    const bool byFrequency = method == FastProbeMethod::MinimumFrequency;
    double sum = 0, closest = 0;
    for (size_t i = 0; i < readings.size(); ++i) {
        const double d = byFrequency ? readings[i].frequency - r.meanFrequency : readings[i].value - r.meanValue;
        sum += d * d;
        if (r.representative < 0 || d * d < closest) {
            closest = d * d;
            r.representative = static_cast<int>(i);
        }
    }
    r.any = true;
    r.spread = sum / count;
    const FastReading& chosen = readings[static_cast<size_t>(r.representative)];
    r.value = averageMode ? r.meanValue : chosen.value;
    r.frequency = averageMode ? r.meanFrequency : chosen.frequency;
    return r;
}

FastConditionIds FastProbeConditionIds(int curveFrequency)
{
    return curveFrequency > 10000 ? FastConditionIds {65, 67} : FastConditionIds {1, 38};
}
