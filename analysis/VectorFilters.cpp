#include "analysis/VectorFilters.h"

#include "modules/TextLookup.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <span>

namespace {

constexpr int kTextTooFewValues = 1250;

const int kPbaLengths[PbaWindowChoices] = {8, 8, 8, 10, 10, 10, 10, 16, 16, 16, 16, 20,
                                           20, 20, 20, 24, 24, 24, 24, 30, 30, 30, 30};
const int kPbaAveraged[PbaWindowChoices] = {2, 4, 6, 2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8, 2, 4, 6, 8};

// The filters report how far they are every so many values.
constexpr size_t kPulseValues = 8192;

void ReportProgress(size_t p, size_t values)
{
    if (p % kPulseValues == 0)
        PulseProgress(p, values);
}

double ValueAt(const std::vector<double>& values, size_t p)
{
    return p < values.size() ? values[p] : 0.0;
}

// The median of a window sorted ascending.
double SortedWindowMedian(const std::vector<double>& window)
{
    const size_t n = window.size();
    if (n == 0)
        return 0;
    // The middle of two neighbours, without leaving the range near the
    // largest real as their sum would.
    return n % 2 ? window[n / 2] : std::midpoint(window[n / 2 - 1], window[n / 2]);
}

// A result for a window of period values; not valid for a period below 1.
VectorFilterResult ResultForPeriod(int period)
{
    VectorFilterResult result;
    result.Valid = period >= 1;
    result.Period = period;
    return result;
}

// Starts the statistics with their first filtered value or widens them.
void AddToStatistics(VectorFilterResult& result, double f)
{
    if (result.Sum.Count() == 0) {
        result.Smallest = result.Largest = f;
    } else {
        result.Smallest = std::min(result.Smallest, f);
        result.Largest = std::max(result.Largest, f);
    }
    result.Sum.Add(f);
}

// Takes value into a window sorted ascending in place of the first entry
// equal to old (or, should none be equal, the entry where old would stand),
// keeping the window sorted by shifting only the entries between the two
// places.
void ReplaceInSortedWindow(std::vector<double>& window, double old, double value)
{
    auto from = std::lower_bound(window.begin(), window.end(), old);
    if (from == window.end())
        --from;
    auto to = std::lower_bound(window.begin(), window.end(), value);
    if (to <= from) {
        std::move_backward(to, from, from + 1);
        *to = value;
    } else {
        std::move(from + 1, to, from);
        *(to - 1) = value;
    }
}

} // namespace

VectorFilterResult FloatingAverage(const std::vector<double>& x, const std::vector<double>& y, int period)
{
    VectorFilterResult result = ResultForPeriod(period);
    if (!result.Valid)
        return result;
    // The window's plain sum moves along with the window; where it leaves
    // the range, or a value that leaves the window was far larger than
    // what remains (its digits took those of the rest), the window's mean
    // is taken afresh from its values.
    double s = 0;
    int n = 0;
    for (size_t p = 0; p < y.size(); ++p) {
        ReportProgress(p, y.size());
        s += y[p];
        const bool full = n == period;
        if (full) {
            const double left = y[p - static_cast<size_t>(period)];
            s -= left;
            if (std::fabs(left) > std::fabs(s) * 0x1p20)
                s = std::numeric_limits<double>::quiet_NaN();
        } else {
            ++n;
        }
        const auto window = std::span(y).subspan(p + 1 - static_cast<size_t>(n), static_cast<size_t>(n));
        if (!std::isfinite(s)) {
            s = 0;
            for (const double v : window)
                s += v;
        }
        const double f = std::isfinite(s) ? s / n : FiniteMean(window);
        if (!full)
            result.StartUp.push_back({ValueAt(x, p), f, n});
        // The average's statistics start with the first full window.
        if (n == period) {
            result.Filtered.push_back({ValueAt(x, p), f, n});
            AddToStatistics(result, f);
        }
    }
    return result;
}

VectorFilterResult FloatingMedian(const std::vector<double>& x, const std::vector<double>& y, int period)
{
    VectorFilterResult result = ResultForPeriod(period);
    if (!result.Valid)
        return result;
    std::vector<double> window;
    window.reserve(static_cast<size_t>(period));
    for (size_t p = 0; p < y.size(); ++p) {
        ReportProgress(p, y.size());
        if (static_cast<int>(window.size()) < period)
            window.insert(std::upper_bound(window.begin(), window.end(), y[p]), y[p]);
        else
            ReplaceInSortedWindow(window, y[p - static_cast<size_t>(period)], y[p]);
        const double f = SortedWindowMedian(window);
        const int count = static_cast<int>(window.size());
        if (count < period)
            result.StartUp.push_back({ValueAt(x, p), f, count});
        else
            result.Filtered.push_back({ValueAt(x, p), f, count});
        // The statistics start at the value after the first full window.
        if (p >= static_cast<size_t>(result.Period))
            AddToStatistics(result, f);
    }
    return result;
}

bool PbaWindowOf(int choice, int& length, int& averaged)
{
    if (choice < 0 || choice >= PbaWindowChoices)
        return false;
    length = kPbaLengths[choice];
    averaged = kPbaAveraged[choice];
    return true;
}

VectorFilterResult PbaFilter(const std::vector<double>& x, const std::vector<double>& y, int choice, int mode)
{
    int length = 0, averaged = 0;
    if (!PbaWindowOf(choice, length, averaged))
        return {};
    VectorFilterResult result = ResultForPeriod(length);
    result.Averaged = averaged;
    const int q = averaged / 2;
    const size_t first = static_cast<size_t>(length / 2 - q - 1);
    std::vector<double> window;
    window.reserve(static_cast<size_t>(length));
    bool smallestNext = false;
    for (size_t p = 0; p < y.size(); ++p) {
        ReportProgress(p, y.size());
        const double v = y[p];
        if (static_cast<int>(window.size()) < length) {
            window.push_back(v);
        } else {
            const double v1 = y[p - 1];
            const double v2 = y[p - 2];
            if (mode > 0 && v > v1 && v1 > v2) {
                if (mode == PbaGradient2 && v1 - v2 < v - v1)
                    window[1] = std::midpoint(v, v1);
                window[0] = v;
                smallestNext = false;
            } else if (mode > 0 && v < v1 && v1 < v2) {
                window[static_cast<size_t>(length - 1)] = v;
                if (mode == PbaGradient2 && v2 - v1 < v1 - v)
                    window[static_cast<size_t>(length - 2)] = std::midpoint(v, v1);
                smallestNext = true;
            } else if (smallestNext) {
                window[0] = v;
                smallestNext = false;
            } else {
                window[static_cast<size_t>(length - 1)] = v;
                smallestNext = true;
            }
        }
        std::sort(window.begin(), window.end());
        const int count = static_cast<int>(window.size());
        double f;
        if (count < length) {
            f = SortedWindowMedian(window);
            result.StartUp.push_back({ValueAt(x, p), f, count});
        } else {
            f = FiniteMean(std::span(window).subspan(first, static_cast<size_t>(averaged)));
            result.Filtered.push_back({ValueAt(x, p), f, count});
        }
        // The statistics start at the value after the first full window.
        if (p >= static_cast<size_t>(result.Period))
            AddToStatistics(result, f);
    }
    return result;
}

bool VectorFilterEnoughValues(int period, int valueCount)
{
    return period < valueCount;
}

std::string VectorFilterTooFewText()
{
    return GetText(kTextTooFewValues);
}

std::string VectorFilterLabel(int method, const std::string& itemText, const VectorFilterResult& result,
                              int valueCount, const std::string& channelName, const std::string& modeText)
{
    if (!VectorFilterEnoughValues(result.Period, valueCount))
        return VectorFilterTooFewText();
    // The mean of the values that went into the sum.
    const double mean = result.Sum.Mean();
    const std::string range = TruncatedText(result.Smallest) + "...(";
    const std::string top = ")..." + TruncatedText(result.Largest);
    switch (method) {
    case VectorFloatingAverage:
        return itemText + "[" + IntToStr(result.Period) + "]   " + channelName + ":" + range + FloatToStr(mean) + top;
    case VectorPba:
        return itemText + "[" + IntToStr(result.Period) + ":" + IntToStr(result.Averaged) + "](" + modeText + ")   "
               + channelName + ": " + range + TruncatedText(mean) + top;
    default:
        return itemText + "[" + IntToStr(result.Period) + "]   " + channelName + ": " + range + TruncatedText(mean)
               + top;
    }
}
