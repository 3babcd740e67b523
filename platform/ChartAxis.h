#pragma once
// The four axes of a chart. Bottom and left carry every series unless a
// series names top (a second x axis) or right (a second y axis). An axis runs
// over the values of its active series (automatic) or over a range set by the
// program (fixed). Whatever was set, the range drawn is sensible: finite,
// minimum below maximum, so that no caller's bound can stop the drawing.
#include <QString>

#include <string>
#include <string_view>
#include <vector>

// How far an axis tick reaches out from the axis line, in pixels.
inline constexpr int kTickLength = 4;

class CChart;

enum class AxisSide { Bottom = 0, Left = 1, Top = 2, Right = 3 };

class CChartAxis {
public:
    CChartAxis(CChart* chart, AxisSide side);

    AxisSide Side() const { return side_; }
    bool Horizontal() const { return side_ == AxisSide::Bottom || side_ == AxisSide::Top; }

    bool Visible() const { return visible_; }
    void SetVisible(bool on) { Update(visible_, on); }
    bool Automatic() const { return automatic_; }
    void SetAutomatic(bool on) { Update(automatic_, on); }
    // Setting a bound makes the range fixed. The bounds are kept as given; a
    // minimum at or above the maximum is drawn as a sensible range instead.
    void SetMinimum(double value);
    void SetMaximum(double value);
    void SetMinMax(double minimum, double maximum);
    // The range drawn now (from the series when automatic).
    double Minimum() const;
    double Maximum() const;
    // Smallest distance between two labels; 0 lets the axis choose.
    double Increment() const { return increment_; }
    void SetIncrement(double step);

    std::string Title() const { return title_; }
    void SetTitle(std::string_view title) { Update(title_, std::string(title)); }
    bool LabelsVisible() const { return labelsVisible_; }
    void SetLabelsVisible(bool on) { Update(labelsVisible_, on); }
    // FormatFloat pattern of the labels (date-time labels use the user's
    // date and time formats instead).
    std::string LabelFormat() const { return labelFormat_; }
    void SetLabelFormat(std::string_view pattern) { Update(labelFormat_, std::string(pattern)); }

    // Screen pixels of the chart widget: the pixel of a value and the value
    // of a pixel along this axis, and the pixel extent of the axis.
    int CalcPosValue(double value) const;
    double CalcPosPoint(int pixel) const;
    int IStartPos() const;
    int IEndPos() const;

    // Settings (not the chart it belongs to) of another axis.
    void Assign(const CChartAxis& source);

private:
    friend class CChart;
    void Changed();
    template <class T>
    void Update(T& setting, const T& value)
    {
        setting = value;
        Changed();
    }

    CChart* chart_;
    AxisSide side_;
    bool visible_;
    bool automatic_ = true;
    double fixedMin_ = 0, fixedMax_ = 0;
    double increment_ = 0;
    std::string title_;
    bool labelsVisible_ = true;
    std::string labelFormat_ = "#,##0.###";
};

// The range an axis draws for the bounds it was given: non-finite bounds fall
// back to 0 .. 1, swapped bounds are put in order, equal bounds are widened
// around the value; finite bounds stay as given, up to the largest real,
// and min < max.
void SensibleRange(double& minimum, double& maximum);

struct AxisTick {
    double Value;
    QString Text;
};

// The distance between labels for a range of pixels pixels with labels about
// spacing pixels apart: 1, 2 or 5 times a power of ten, or for date-time
// values a step of the clock or the calendar; never below increment. Always
// finite and above 0 for a range from SensibleRange.
double AxisStep(double minimum, double maximum, int pixels, int spacing, double increment, bool dateTime);
// The labelled values of the range at multiples of step, at most 1000.
std::vector<AxisTick> AxisTicks(double minimum, double maximum, double step, bool dateTime,
                                const std::string& format);
