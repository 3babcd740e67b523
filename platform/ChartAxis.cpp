#include "platform/ChartAxis.h"

#include "platform/Chart.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int kMaxTicks = 1000;
constexpr double kSecond = 1.0 / 86400.0;
// 1.1.0001 and 31.12.9999: the dates that date texts can show.
constexpr double kFirstDate = -693593.0;
constexpr double kLastDate = 2958466.0;

double NiceStep(double raw)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    // Below the smallest normal real a power of ten may not exist: the step
    // as it is.
    if (!std::isnormal(magnitude))
        return raw;
    const double norm = raw / magnitude;
    const double nice = norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10;
    return nice * magnitude;
}

double DateTimeStep(double raw)
{
    // Steps of the clock and the calendar, in days.
    static const double steps[] = {
        kSecond, 2 * kSecond, 5 * kSecond, 10 * kSecond, 15 * kSecond, 30 * kSecond,
        60 * kSecond, 120 * kSecond, 300 * kSecond, 600 * kSecond, 900 * kSecond, 1800 * kSecond,
        1.0 / 24, 2.0 / 24, 3.0 / 24, 6.0 / 24, 12.0 / 24,
        1, 2, 7, 14, 30.4375, 91.3125, 182.625, 365.25,
    };
    if (raw < kSecond)
        return NiceStep(raw);
    for (double step : steps)
        if (step >= raw)
            return step;
    return NiceStep(raw / 365.25) * 365.25;
}

} // namespace

void SensibleRange(double& minimum, double& maximum)
{
    if (!std::isfinite(minimum) || !std::isfinite(maximum)) {
        minimum = 0;
        maximum = 1;
        return;
    }
    if (minimum > maximum)
        std::swap(minimum, maximum);
    // The bounds stay as given, however large: a range wider than the
    // largest real is measured in halves where it is drawn.
    if (maximum - minimum <= std::fabs(maximum) * 1e-12 || maximum - minimum < 1e-290) {
        // Equal bounds (or equal to the last digits, or so close that the
        // steps between labels would vanish below the smallest real): one
        // unit to each side, or a small share of a large value; next to the
        // largest real both shares go to the side that has room.
        const double half = std::max(1.0, std::fabs(maximum) * 1e-6);
        if (!std::isfinite(maximum + half))
            minimum -= 2 * half;
        else if (!std::isfinite(minimum - half))
            maximum += 2 * half;
        else {
            minimum -= half;
            maximum += half;
        }
    }
}

double AxisStep(double minimum, double maximum, int pixels, int spacing, double increment, bool dateTime)
{
    // A range wider than the largest real is measured as its half, twice.
    const bool halved = !std::isfinite(maximum - minimum);
    const double range = halved ? maximum / 2 - minimum / 2 : maximum - minimum;
    const double times = halved ? 2 : 1;
    if (!(range > 0) || !std::isfinite(range))
        return 1;
    const int count = std::max(1, pixels / std::max(1, spacing));
    const double largest = std::numeric_limits<double>::max();
    const double raw = std::min(range / count * times, largest);
    double step = dateTime ? DateTimeStep(raw) : NiceStep(raw);
    if (std::isfinite(increment) && increment > step)
        step = increment;
    // Never more labels than the tick list holds.
    if (!(step > 0) || !std::isfinite(step) || range / step * times > kMaxTicks)
        step = NiceStep(std::min(range / kMaxTicks * 2 * times, largest));
    // A step beyond the largest real: its largest power of ten.
    if (!std::isfinite(step))
        step = 1e308;
    return step;
}

std::vector<AxisTick> AxisTicks(double minimum, double maximum, double step, bool dateTime,
                                const std::string& format)
{
    std::vector<AxisTick> ticks;
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(minimum) || !std::isfinite(maximum))
        return ticks;
    const double first = std::ceil(minimum / step - 1e-6);
    const double last = std::floor(maximum / step + 1e-6);
    if (!std::isfinite(first) || !std::isfinite(last) || last - first >= kMaxTicks)
        return ticks;
    const FormatSettings& locale = CurrentFormat();
    // Counted, not stepped: beyond 2^53 adding 1 to a double changes nothing.
    const int count = static_cast<int>(last - first) + 1;
    for (int i = 0; i < count; ++i) {
        double value = (first + i) * step;
        if (std::fabs(value) < step * 1e-9)
            value = 0;
        std::string text;
        if (dateTime && value >= kFirstDate && value < kLastDate) {
            // Round to the millisecond so that 0.999 s does not print as the second before.
            const double rounded = std::round(value * 86400000.0) / 86400000.0;
            if (step >= 1)
                text = FormatDateTime(locale.ShortDateFormat, rounded);
            else if (step >= 60 * kSecond)
                text = FormatDateTime(locale.ShortTimeFormat, rounded);
            else if (step >= kSecond)
                text = FormatDateTime(locale.LongTimeFormat, rounded);
            else
                text = FormatDateTime(locale.LongTimeFormat + ".zzz", rounded);
        } else {
            text = FormatFloat(format, value);
        }
        ticks.push_back({value, AnsiToQString(text)});
    }
    return ticks;
}

CChartAxis::CChartAxis(CChart* chart, AxisSide side)
    : chart_(chart), side_(side), visible_(side == AxisSide::Bottom || side == AxisSide::Left)
{
}

void CChartAxis::Changed()
{
    if (chart_)
        chart_->Changed();
}

void CChartAxis::SetMinimum(double value)
{
    if (automatic_) {
        // The other bound stays where the automatic range had it.
        fixedMax_ = Maximum();
        automatic_ = false;
    }
    fixedMin_ = value;
    Changed();
}

void CChartAxis::SetMaximum(double value)
{
    if (automatic_) {
        fixedMin_ = Minimum();
        automatic_ = false;
    }
    fixedMax_ = value;
    Changed();
}

void CChartAxis::SetMinMax(double minimum, double maximum)
{
    automatic_ = false;
    fixedMin_ = minimum;
    fixedMax_ = maximum;
    Changed();
}

double CChartAxis::Minimum() const
{
    double minimum, maximum;
    chart_->AxisRange(side_, minimum, maximum);
    return minimum;
}

double CChartAxis::Maximum() const
{
    double minimum, maximum;
    chart_->AxisRange(side_, minimum, maximum);
    return maximum;
}

void CChartAxis::SetIncrement(double step)
{
    increment_ = std::isfinite(step) && step > 0 ? step : 0;
    Changed();
}

int CChartAxis::CalcPosValue(double value) const
{
    const CChart::AxisLayout& axis = chart_->ScreenLayout().Axes[static_cast<size_t>(side_)];
    const double pixel = axis.ToPixel(value, Horizontal());
    if (!std::isfinite(pixel))
        return 0;
    return static_cast<int>(std::lround(std::clamp(pixel, -1e9, 1e9)));
}

double CChartAxis::CalcPosPoint(int pixel) const
{
    const CChart::AxisLayout& axis = chart_->ScreenLayout().Axes[static_cast<size_t>(side_)];
    return axis.ToValue(pixel, Horizontal());
}

int CChartAxis::IStartPos() const
{
    return static_cast<int>(chart_->ScreenLayout().Axes[static_cast<size_t>(side_)].Start);
}

int CChartAxis::IEndPos() const
{
    return static_cast<int>(chart_->ScreenLayout().Axes[static_cast<size_t>(side_)].End);
}

void CChartAxis::Assign(const CChartAxis& source)
{
    visible_ = source.visible_;
    automatic_ = source.automatic_;
    fixedMin_ = source.fixedMin_;
    fixedMax_ = source.fixedMax_;
    increment_ = source.increment_;
    title_ = source.title_;
    labelsVisible_ = source.labelsVisible_;
    labelFormat_ = source.labelFormat_;
    Changed();
}
