/*
 * Places a given number of thresholds over a value range, with a detail range inside it that gets
 * most of them, and converts that detail range to and from scroll bar positions. For the bars, the
 * range is first scaled to whole units held as doubles, then divided by a common step so that the
 * positions fit an int; the same step must be used on the way back. The distribution keeps its
 * first entry as a floor below the real thresholds. The remaining functions tidy range ends, round
 * values as they are displayed and offer animation limits.
 */
#include "views/ThresholdDistribution.h"

#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

// The scale matches the decimals of the pattern: a high end of 250 is shown in tenths, so one unit
// is 0.1.
RangeScale RangeScaleFor(double high)
{
    if (high >= 1000)
        return {"0", 1};
    if (high >= 100)
        return {"0.#", 10};
    return {"0.0#", 100};
}

int TruncToScrollUnits(double x)
{
    // A position beyond the bar's range stands at the bar's end.
    int units = 0;
    // NaN has to leave here, since the sign test below would send it to INT_MIN.
    if (TruncFits(x, units) || std::isnan(x))
        return units;
    return x > 0 ? INT_MAX : INT_MIN;
}

namespace {

// Units past the largest double would make the detail range endless.
double Bounded(double x)
{
    return std::clamp(x, -DBL_MAX, DBL_MAX);
}

// About a billion steps: well inside an int, and finer than a bar's pixels.
constexpr double kBarSteps = 1e9;

} // namespace

// For 0 to 10 at scale 100 the whole is 1000 units and the margin 50: the centre stands at 500 and
// moves from 50 to 950, the size stands at 1000 and goes from 100 to 1000.
DetailUnits DetailUnitsFor(double low, double high, int scale)
{
    // Each end scaled on its own, so that a sum or difference of two huge
    // values does not run past the largest double.
    const double lowUnits = Bounded(low * scale);
    const double highUnits = Bounded(high * scale);
    const double whole = Bounded(highUnits - lowUnits);
    const double margin = whole * 0.05;
    DetailUnits units;
    // Halved before adding, because the sum of two huge ends could overflow.
    units.CentrePosition = std::trunc(lowUnits * 0.5 + highUnits * 0.5);
    units.CentreMin = std::trunc(lowUnits + margin);
    units.CentreMax = std::trunc(highUnits - margin);
    units.SizePosition = std::trunc(whole);
    units.SizeMin = std::trunc(2 * margin);
    units.SizeMax = std::trunc(whole);
    return units;
}

// Step 1 keeps one bar position per unit while the widest value fits an int. Beyond that the step
// grows: 5e9 units give step 5 and a bar end of 1e9.
double DetailBarStep(const DetailUnits& units)
{
    double widest = 0;
    for (const double x : {units.CentrePosition, units.CentreMin, units.CentreMax, units.SizePosition, units.SizeMin,
                           units.SizeMax})
        if (std::isfinite(x))
            widest = std::max(widest, std::fabs(x));
    return widest <= static_cast<double>(INT_MAX) ? 1.0 : std::ceil(widest / kBarSteps);
}

int UnitsToBar(double units, double step)
{
    return TruncToScrollUnits(units / step);
}

// The bar's ends return the exact unit limits, which the division had truncated: with a limit of
// 5000000003 and step 6 the bar ends at 833333333, and multiplying back would give only
// 4999999998.
double BarToUnits(int bar, int barMin, int barMax, double unitsMin, double unitsMax, double step)
{
    if (bar >= barMax)
        return unitsMax;
    if (bar <= barMin)
        return unitsMin;
    // std::clamp needs its bounds in order, and a reversed range gives limits that are not.
    return std::clamp(static_cast<double>(bar) * step, std::min(unitsMin, unitsMax), std::max(unitsMin, unitsMax));
}

DetailScrollBars DetailScrollBarsFor(const DetailUnits& units, double step)
{
    DetailScrollBars bars;
    bars.CentrePosition = UnitsToBar(units.CentrePosition, step);
    bars.CentreMin = UnitsToBar(units.CentreMin, step);
    bars.CentreMax = UnitsToBar(units.CentreMax, step);
    bars.SizePosition = UnitsToBar(units.SizePosition, step);
    bars.SizeMin = UnitsToBar(units.SizeMin, step);
    bars.SizeMax = UnitsToBar(units.SizeMax, step);
    return bars;
}

DetailScrollBars DetailScrollBarsFor(double low, double high, int scale)
{
    const DetailUnits units = DetailUnitsFor(low, high, scale);
    return DetailScrollBarsFor(units, DetailBarStep(units));
}

// The low end is settled first: 30 to 20 becomes 0 to 20. The second test for order then catches a
// negative high end, which becomes 50000.
void ClampRangeEnds(double& low, double& high)
{
    if (low > high || low < 0)
        low = 0;
    if (low > high || high > 50000)
        high = 50000;
}

// Returns last + 1 entries: the floor at index 0 and the thresholds from 1 on, with the outer ones
// at low and high when there are at least two.
std::vector<double> DistributeThresholdValues(int last, double low, double high, double detailLow,
                                              double detailHigh, int mode)
{
    // A detail end beyond the range of reals: the detail is the whole range.
    if (!std::isfinite(detailLow) || !std::isfinite(detailHigh)) {
        detailLow = low;
        detailHigh = high;
    }
    const bool finite = std::isfinite(low) && std::isfinite(high) && std::isfinite(detailLow) && std::isfinite(detailHigh);
    if (finite && (!std::isfinite(high - low) || !std::isfinite(detailHigh - detailLow)
                   || !std::isfinite(detailLow + detailHigh))) {
        // Ends near the largest real: their sums and differences would run
        // beyond it. The halves' positions, doubled, lie between the ends.
        std::vector<double> t = DistributeThresholdValues(last, low / 2, high / 2, detailLow / 2, detailHigh / 2, mode);
        // The floor at index 0 is already -DBL_MAX and is not doubled.
        for (size_t i = 1; i < t.size(); ++i)
            t[i] = std::clamp(t[i] * 2, -DBL_MAX, DBL_MAX);
        return t;
    }
    std::vector<double> t(static_cast<size_t>(last < 0 ? 0 : last) + 1, 0.0);
    t[0] = -DBL_MAX;
    const int n = last;
    // A detail end within 2.5 percent of the range's end counts as joined to it and gets no
    // threshold of its own. In 0 to 100, a detail from 2 is joined and one from 5 is not.
    const double margin = (high - low) * 0.025;
    const bool lowJoined = !(low < detailLow - margin);
    const bool highJoined = high <= detailHigh + margin;
    const double middle = FiniteMidpoint(detailLow, detailHigh);
    // Up to four thresholds are placed by hand, whatever the mode. The general part below needs at
    // least five, which keeps its gap count at two or more.
    switch (n) {
    case 0:
        return t;
    case 1:
        t[1] = FiniteMidpoint(low, high);
        return t;
    case 2:
        t[1] = low;
        t[2] = high;
        return t;
    case 3:
        t[1] = low;
        t[2] = middle;
        t[3] = high;
        return t;
    case 4:
        t[1] = low;
        t[4] = high;
        if (!lowJoined && !highJoined) {
            t[2] = detailLow;
            t[3] = detailHigh;
        } else if (!lowJoined) {
            t[2] = detailLow;
            t[3] = middle;
        } else if (!highJoined) {
            t[2] = middle;
            t[3] = detailHigh;
        } else {
            t[2] = detailLow + (detailHigh - detailLow) / 3;
            t[3] = detailLow + 2 * (detailHigh - detailLow) / 3;
        }
        return t;
    default:
        break;
    }
    t[1] = low;
    t[static_cast<size_t>(n)] = high;
    // The number of gaps inside the detail range. With n = 7 and both ends separate, thresholds 2
    // to 6 span it with 4 gaps; each joined end adds one gap, as the range's own end then closes
    // it.
    const int k = !lowJoined && !highJoined ? n - 3 : lowJoined && highJoined ? n - 1 : n - 2;
    const double span = detailHigh - detailLow;
    if (mode != kDistributeDenseSmall && mode != kDistributeDenseLarge) {
        const double step = span / k;
        t[2] = lowJoined ? detailLow + step : detailLow;
        for (int i = 3; i <= n - 1; ++i)
            t[static_cast<size_t>(i)] = t[static_cast<size_t>(i) - 1] + step;
        return t;
    }
    double triangle = 0;
    for (int i = 1; i <= k; ++i)
        triangle += i;
    // The gaps are whole multiples of this unit and add up to the span. A detail of 20 to 60 with
    // 4 gaps has 1 + 2 + 3 + 4 = 10 units of 4: dense at the small end gives 20, 24, 32, 44, 60,
    // dense at the large end 20, 36, 48, 56, 60.
    const double unit = span / triangle;
    if (mode == kDistributeDenseSmall) {
        // Gaps 1, 2, 3 ... units; a joined low end takes the first gap.
        t[2] = lowJoined ? detailLow + unit : detailLow;
        for (int i = 3; i <= n - 1; ++i)
            t[static_cast<size_t>(i)] = t[static_cast<size_t>(i) - 1] + (lowJoined ? i - 1 : i - 2) * unit;
    } else {
        // Gaps K, K - 1 ... units; a joined low end takes the first gap.
        t[2] = lowJoined ? detailLow + k * unit : detailLow;
        for (int i = 3; i <= n - 1; ++i)
            t[static_cast<size_t>(i)] = t[static_cast<size_t>(i) - 1] + (lowJoined ? k - (i - 2) : k - (i - 3)) * unit;
    }
    return t;
}

double RoundToPattern(const std::string& pattern, double value)
{
    double read = value;
    return TryStrToFloat(FormatFloat(pattern, value), read) ? read : value;
}

// Above 100 and up to 1000 there is no preset: the result is false and both texts stay untouched.
bool AnimationPresetRange(double maxValue, std::string& from, std::string& to)
{
    if (maxValue <= 100) {
        from = "0";
        to = "25";
        return true;
    }
    if (maxValue > 1000) {
        from = "1000";
        to = "3000";
        return true;
    }
    return false;
}
