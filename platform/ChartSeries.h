#pragma once
// One series of a chart: points (x, y, label, own colour) and how they are
// drawn. A series is owned by whoever created it (a form, a view part) and is
// shown by at most one chart at a time, its parent chart; moving it to another
// chart keeps its points and look. Destroying a series takes it out of its
// chart; destroying a chart leaves its series without a parent.
//
// Points live in double-ended queues, so appending a point and deleting the
// oldest one stay constant in time however long a recording runs.
#include <QColor>
#include <QFont>

#include <deque>
#include <string>
#include <string_view>

class CChart;

// The x or the y values of a series, read by index. An index outside
// 0 .. Count() - 1 reads NaN: callers that walk several series at the rows of
// another one never read past a shorter series' end.
class CChartValueList {
public:
    int Count() const { return static_cast<int>(values_.size()); }
    double Value(int index) const;
    double operator[](int index) const { return Value(index); }
    // Smallest and largest finite value; 0 when there is none.
    double MinValue() const;
    double MaxValue() const;
    // Both at once; false when there is no finite value.
    bool Range(double& minimum, double& maximum) const;
    // The values are days since 30.12.1899; an axis showing them writes dates
    // and times.
    bool DateTime() const { return dateTime_; }
    void SetDateTime(bool on) { dateTime_ = on; }

private:
    friend class CChartSeries;
    friend class CChart;
    void Insert(int index, double value);
    void Set(int index, double value);
    void RemoveAt(int index);
    void Clear();
    void Widen(double value);
    void Extremes() const;

    std::deque<double> values_;
    bool dateTime_ = false;
    // Cached extremes of the finite values; recomputed when a removal or a
    // change may have taken away the smallest or the largest.
    mutable double min_ = 0, max_ = 0;
    mutable bool anyFinite_ = false;
    mutable bool stale_ = false;
};

enum class SeriesKind { Line, Point, Bar, Area };
enum class PointerStyle { Square, Circle };
enum class HorizontalAxis { Bottom, Top };
enum class VerticalAxis { Left, Right };

class CChartSeries {
public:
    explicit CChartSeries(SeriesKind kind, QColor color = Qt::red);
    ~CChartSeries();
    CChartSeries(const CChartSeries&) = delete;
    CChartSeries& operator=(const CChartSeries&) = delete;

    SeriesKind Kind() const { return kind_; }

    // Points. AddXY returns the new point's index: the end, or, on a series
    // kept in rising x, the place after every point with x not above it. An
    // invalid colour draws the point in the series' colour.
    int AddXY(double x, double y, std::string_view label = {}, QColor color = QColor());
    // Index outside the points: nothing happens. Index 0 (the oldest point)
    // takes constant time.
    void Delete(int index);
    void Clear();
    int Count() const { return x_.Count(); }
    double XValue(int index) const { return x_.Value(index); }
    double YValue(int index) const { return y_.Value(index); }
    // Changes one value in place; the order of the points is kept as it is.
    void SetXValue(int index, double value);
    void SetYValue(int index, double value);
    std::string Label(int index) const;
    // Changes the text written at one point (the program's language changed).
    void SetLabel(int index, std::string_view label);
    // The point's own colour, or the series' colour.
    QColor PointColor(int index) const;
    // Pixels by which the point's text mark stands higher than its place
    // right above the point (a label making way for another); 0 unless set.
    int LabelLift(int index) const;
    void SetLabelLift(int index, int pixels);
    const CChartValueList& XValues() const { return x_; }
    const CChartValueList& YValues() const { return y_; }
    // Date-time x values (the horizontal axis writes dates and times).
    void SetXDateTime(bool on);
    double MinXValue() const { return x_.MinValue(); }
    double MaxXValue() const { return x_.MaxValue(); }
    double MinYValue() const { return y_.MinValue(); }
    double MaxYValue() const { return y_.MaxValue(); }
    // New points are placed by rising x.
    bool Ordered() const { return ordered_; }
    void SetOrdered(bool on) { ordered_ = on; }

    // The points that fall into the horizontal axis' current range: the first
    // and the last index, -1 both when none does (or the series is empty).
    int FirstValueIndex() const;
    int LastValueIndex() const;

    // The chart that shows the series; nullptr takes it out of its chart.
    CChart* ParentChart() const { return chart_; }
    void SetParentChart(CChart* chart);

    // Settings and points of another series (of any kind; the kind stays).
    void Assign(const CChartSeries& source);
    // The settings of another series without its points (this series keeps
    // its own), and the points from..to - 1 of another series appended as
    // they stand: a long series is copied in pieces, the window answering
    // between them.
    void AssignLook(const CChartSeries& source);
    void AppendPoints(const CChartSeries& source, int from, int to);

    // Look.
    bool Active() const { return active_; }
    void SetActive(bool on) { Update(active_, on); }
    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    std::string Title() const { return title_; }
    void SetTitle(std::string_view title) { title_ = std::string(title); }
    QColor SeriesColor() const { return color_; }
    void SetSeriesColor(QColor color) { Update(color_, color); }
    // The line of line, area and point series; no line on a point series
    // unless switched on.
    int PenWidth() const { return penWidth_; }
    void SetPenWidth(int width);
    Qt::PenStyle PenStyle() const { return penStyle_; }
    void SetPenStyle(Qt::PenStyle style) { Update(penStyle_, style); }
    bool LineVisible() const { return lineVisible_; }
    void SetLineVisible(bool on) { Update(lineVisible_, on); }
    // Stairs: horizontal to the next point's x, then vertical; inverted
    // stairs go vertical first.
    bool Stairs() const { return stairs_; }
    void SetStairs(bool on) { Update(stairs_, on); }
    bool InvertedStairs() const { return invertedStairs_; }
    void SetInvertedStairs(bool on) { Update(invertedStairs_, on); }

    // Point marks: shown on point series, hidden on the others unless set.
    struct Pointer {
        bool Visible = false;
        PointerStyle Style = PointerStyle::Square;
        int Width = 5, Height = 5; // pixels
        QColor Color;              // invalid: each point's own colour, else the series' colour
    };
    const Pointer& Pointers() const { return pointer_; }
    void SetPointers(const Pointer& pointer);
    void SetPointerVisible(bool on) { Update(pointer_.Visible, on); }
    void SetPointerColor(QColor color) { Update(pointer_.Color, color); }

    // Text marks: each point's label (its y value when the label is empty)
    // written above it.
    struct Marks {
        bool Visible = false;
        QFont Font;
        QColor FontColor = Qt::black;
    };
    const Marks& TextMarks() const { return marks_; }
    void SetTextMarks(const Marks& marks) { Update(marks_, marks); }
    void SetMarksVisible(bool on) { Update(marks_.Visible, on); }
    // Number pattern of the y values in marks (FormatFloat).
    std::string ValueFormat() const { return valueFormat_; }
    void SetValueFormat(std::string_view pattern) { valueFormat_ = std::string(pattern); }

    HorizontalAxis HorizAxis() const { return horizAxis_; }
    void SetHorizAxis(HorizontalAxis axis) { Update(horizAxis_, axis); }
    VerticalAxis VertAxis() const { return vertAxis_; }
    void SetVertAxis(VerticalAxis axis) { Update(vertAxis_, axis); }

private:
    friend class CChart;
    void Changed();
    // A setting changed: the chart shows it.
    template <class T>
    void Update(T& setting, const T& value)
    {
        setting = value;
        Changed();
    }

    const SeriesKind kind_;
    CChartValueList x_, y_;
    std::deque<std::string> labels_;
    std::deque<QRgb> colors_; // 0 (fully transparent): the series' colour
    std::deque<int> lifts_;   // empty until a label is lifted
    bool ordered_ = false;
    CChart* chart_ = nullptr;

    bool active_ = true;
    int tag_ = 0;
    std::string title_;
    QColor color_;
    int penWidth_ = 1;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    bool lineVisible_;
    bool stairs_ = false;
    bool invertedStairs_ = false;
    Pointer pointer_;
    Marks marks_;
    std::string valueFormat_ = "#,##0.###";
    HorizontalAxis horizAxis_ = HorizontalAxis::Bottom;
    VerticalAxis vertAxis_ = VerticalAxis::Left;
};
