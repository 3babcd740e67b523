// The arithmetic of the live frequency sweep.
#include "devicesetup/SweepMath.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

// Works on the entries both vectors have, so a longer one is cut to the shorter. Tick uses it
// twice: with a level far below the sweep to find its minimum, and with the measured value as
// level to read the X of the calibration curve there.
SeriesExtremum FindSeriesExtremum(const std::vector<double>& x, const std::vector<double>& y, double level)
{
    SeriesExtremum found;
    const int count = static_cast<int>(std::min(x.size(), y.size()));
    if (count == 0)
        return found;
    const auto [lo, hi] = std::minmax_element(y.begin(), y.begin() + count);
    const double minY = *lo, maxY = *hi;
    // Out of range, only the side counts, not how far away the level lies.
    if (level > maxY)
        level = maxY + 1;
    if (level < minY)
        level = minY - 1;

    const bool minimum = level < minY;
    if (minimum || level > maxY) {
        auto beyond = [minimum](double a, double b) { return minimum ? a < b : a > b; };
        int best = -1;
        for (int c = 1; c + 1 < count; ++c) {
            // Strict on both sides, so a flat bottom is no candidate. For y = 5, 2, 4, 2, 6 and a
            // minimum search, points 1 and 3 qualify and 1 stays, because 2 is not beyond 2.
            if (beyond(y[c], y[c - 1]) && beyond(y[c], y[c + 1]) && (best < 0 || beyond(y[c], y[best])))
                best = c;
        }
        if (best < 0)
            best = beyond(y[count - 1], y[0]) ? count - 1 : 0;
        found.index = best;
        found.x = x[best];
        return found;
    }

    // A single point has no segment: a level equal to its Y leaves index -1.
    for (int c = 0; c + 1 < count; ++c) {
        if (y[c] == level) {
            found.index = c;
            found.x = x[c];
            return found;
        }
        if (y[c + 1] == level) {
            found.index = c + 1;
            found.x = x[c + 1];
            return found;
        }
        // Strict comparisons suffice, as both ends equal to the level have returned above.
        const bool falling = y[c + 1] < level && level < y[c];
        const bool rising = y[c] < level && level < y[c + 1];
        if (!falling && !rising)
            continue;
        // The differences count in whole units; a segment less than one unit
        // high keeps its real height so that it never divides by zero.
        double dy = std::fabs(std::trunc(y[c + 1] - y[c]));
        if (dy == 0)
            dy = std::fabs(y[c + 1] - y[c]);
        const double dx = std::fabs(std::trunc(x[c + 1] - x[c]));
        // Interpolates from the lower end in either direction. Falling from (2000, 50) to (2010,
        // 30) with level 35: 2010 - 5 / 20 * 10 = 2007.5. The index becomes c + 1, since 15 > 5; a
        // tie keeps c.
        found.x = falling ? x[c + 1] - (level - y[c + 1]) / dy * dx : x[c] + (level - y[c]) / dy * dx;
        found.index = std::fabs(std::trunc(level - y[c])) > std::fabs(std::trunc(level - y[c + 1])) ? c + 1 : c;
        return found;
    }
    return found;
}

FrequencyAxisRange SweepFrequencyAxis(int frequencyWord)
{
    return frequencyWord >= 10000 ? FrequencyAxisRange {19000, 38000} : FrequencyAxisRange {1900, 4500};
}

SweepMeasure SweepMeasureOf(int algorithm)
{
    if (algorithm == 0)
        return SweepMeasure::None;
    if (algorithm >= 1 && algorithm <= 7)
        return SweepMeasure::AtFrequency;
    if (algorithm == 9 || algorithm == 10)
        return SweepMeasure::AtMinimum;
    if (algorithm == 11 || algorithm == 12)
        return SweepMeasure::BelowMinimum;
    if (algorithm == 13 || algorithm == 14)
        return SweepMeasure::FrequencyAtMinimum;
    // 15 to 21, and 8 and the multi-value modes above 21, which have no band
    // of their own: a sweep without one would only send 0 to 0.
    return SweepMeasure::NotImplemented;
}

SweepBand CoarseSweepBand(SweepMeasure measure, int frequency, int operand1, int halfWidth)
{
    SweepBand band;
    if (measure == SweepMeasure::AtFrequency) {
        band.start = frequency - halfWidth;
        band.stop = frequency + halfWidth;
        // Tick looks for a point exactly at the frequency, so the step has to divide the
        // half-width: 500 gives steps of 50 and meets it. Half-width 0 gives a band of one
        // frequency, and the 1 keeps the step from being 0.
        band.step = std::max(1, halfWidth / 10);
        return band;
    }
    band.start = frequency;
    band.step = (operand1 - frequency) / 20;
    // The stop follows from the truncated step, not from operand 1: 2000 to 2110 gives step 5 and
    // ends at 2100.
    band.stop = band.start + 20 * band.step;
    return band;
}

SweepBand FineSweepBand(double minimumFrequency, int coarseStep)
{
    const int h = std::max(coarseStep, 10);
    SweepBand band;
    // A minimum beyond the frequencies an int holds gives no band to sweep.
    if (!TruncFits(minimumFrequency - h, band.start) || !TruncFits(minimumFrequency + h, band.stop))
        return SweepBand {};
    band.step = (band.stop - band.start) / 25;
    // Rounded down to whole steps as well: a minimum at 2000 with h = 30 starts at 1970, steps by
    // 2 and ends at 2020.
    band.stop = band.start + 25 * band.step;
    return band;
}

int SweepFullScale(int valueLowWord, int valueHighWord)
{
    return std::max(valueLowWord, valueHighWord) > 4096 ? 65530 : 4000;
}

double SweepPointValue(double first, double second, int fullScale)
{
    return second * fullScale / std::max(first, 1.0);
}

double MeasuredValueAtMinimum(SweepMeasure measure, const std::vector<double>& y, int minimumIndex)
{
    if (minimumIndex < 0 || minimumIndex >= static_cast<int>(y.size()))
        return 0;
    // The preceding point in series order, which for an ordered sweep is the next lower frequency.
    if (measure == SweepMeasure::BelowMinimum && minimumIndex > 0)
        return y[static_cast<size_t>(minimumIndex - 1)];
    return y[static_cast<size_t>(minimumIndex)];
}

std::string SimulationResultText(double value, int divisor, int curveInFocus, const std::string& unit)
{
    std::string pattern = "#0.";
    if (curveInFocus > 0) {
        if (divisor == 10)
            pattern += "0";
        else if (divisor == 100)
            pattern += "00";
        else if (divisor == 1000)
            pattern += "000";
    }
    // The value loses its fraction before the division: 1234.7 with divisor 100 shows 12.34. The
    // division applies without a selected curve too; only the decimals are dropped then.
    const double shown = std::trunc(value) / (divisor != 0 ? divisor : 1);
    return FormatFloat(pattern, shown) + " " + unit;
}

std::string AnalogOutputText(double value, int dacStart, int dacRange)
{
    if (dacRange == 0)
        return {};
    // Maps the DAC range onto 4 to 20 mA: start 100, range 400 and value 300 give 12. Exactly 4
    // and 20 still count as currents.
    const double current = (value - dacStart) / dacRange * 16 + 4;
    if (current > 20)
        return " (overflow)";
    if (current < 4)
        return " (underflow)";
    return " (" + FormatFloat("#0.00", current) + "mA)";
}

std::string DeviceTemperatureText(int temperature)
{
    // The temperature comes in tenths: 231 shows 23.1. The literal is split after the degree byte
    // because C is a hex digit and would otherwise join the escape.
    return FormatFloat("#0.0", temperature * 0.1) + "\xB0" "C ";
}

std::string DeviceTemperatureText(int temperature, int setPoint)
{
    return FormatFloat("#0.0", temperature * 0.1) + "\xB0" "C [" + FormatFloat("#0.0", setPoint * 0.1) + "\xB0" "C]";
}

bool SimulationProtocol::Take(const std::string& resultText)
{
    if (sum_.Count() >= 10)
        return false;
    const auto blank = resultText.find(' ');
    if (blank == std::string::npos)
        return false;
    // Cutting at the first blank drops the unit and any analog-output suffix.
    const std::string number = resultText.substr(0, blank + 1);
    double v;
    if (!TryStrToFloat(number, v))
        return false;
    lines_.push_back(number);
    sum_.Add(v);
    // The tenth result adds the mean as an eleventh line; the check at the top then refuses more
    // until Clear.
    if (sum_.Count() == 10)
        lines_.push_back(FormatFloat("#0.000", sum_.Mean()));
    return true;
}

std::string SimulationProtocol::Caption(const std::string& labelText) const
{
    if (sum_.Count() == 0)
        return "0" + labelText;
    return "[" + FormatFloat("#0.000", sum_.Mean()) + "] " + IntToStr(static_cast<long long>(sum_.Count())) + labelText;
}

std::string SimulationProtocol::ClipboardText() const
{
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (i > 0)
            text += "\r\n";
        text += lines_[i];
    }
    return text;
}
