#pragma once
// A chart of line, point, bar and area series over four axes, drawn with our
// own QPainter code. One painting path serves the screen, images of any size
// and printers (a QPrinter writing PDF needs no printer), so an exported or
// printed chart is the chart on the screen.
//
// The chart does not own its series (see CChartSeries); it lists them in
// drawing order. It has no 3D view, legend, title, panning or frame.
#include "platform/ChartAxis.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CChartSeries;
class QPainter;

// A press, move or release on a chart: where, in pixels and in the values of
// the bottom and the left axis.
struct ChartMouse {
    Qt::MouseButton Button;
    Qt::KeyboardModifiers Modifiers;
    QPoint Pos;
    double X, Y;
};

class CChart : public QWidget {
    Q_OBJECT
public:
    explicit CChart(QWidget* parent = nullptr);
    ~CChart() override;

    // Series in drawing order (the last one on top).
    int SeriesCount() const { return static_cast<int>(series_.size()); }
    CChartSeries* Series(int index) const;
    int SeriesIndex(const CChartSeries* series) const; // -1 when not in this chart
    // Adding a series of another chart moves it here; a series already here stays where it is.
    void AddSeries(CChartSeries* series);
    void RemoveSeries(CChartSeries* series);
    void RemoveAllSeries();
    void ExchangeSeries(int a, int b);
    // Adds a series that the chart owns from then on and destroys with
    // itself (a chart copy made for a report keeps its series this way).
    CChartSeries* AdoptSeries(std::unique_ptr<CChartSeries> series);

    CChartAxis& BottomAxis() { return axes_[0]; }
    CChartAxis& LeftAxis() { return axes_[1]; }
    CChartAxis& TopAxis() { return axes_[2]; }
    CChartAxis& RightAxis() { return axes_[3]; }
    CChartAxis& Axis(AxisSide side) { return axes_[static_cast<size_t>(side)]; }
    const CChartAxis& Axis(AxisSide side) const { return axes_[static_cast<size_t>(side)]; }

    QColor BackColor() const { return backColor_; }
    void SetBackColor(QColor color);
    // The font of axis labels and titles.
    QFont ChartFont() const { return chartFont_; }
    void SetChartFont(const QFont& font);
    // Pixels kept free at each edge.
    void SetMargins(int left, int top, int right, int bottom);

    // Text written on the chart at a pixel position, kept until replaced or
    // cleared so that every painting (screen, image, printer) shows it.
    void TextOut(QPoint pos, std::string_view text);
    void ClearText();
    QColor TextColor() const { return textColor_; }
    void SetTextColor(QColor color);
    int TextHeight() const { return textHeight_; }
    void SetTextHeight(int pixels);
    // Invalid: no background behind the text.
    QColor TextBackground() const { return textBackground_; }
    void SetTextBackground(QColor color);

    // The plot area in the widget's pixels.
    QRect ChartRect() const;
    // Where the chart writes the text mark of a point of one of its series,
    // in the widget's pixels: above the point, raised by the point's label
    // lift, kept within the plot sideways. Empty where no mark is written
    // (marks hidden, a blank label, the point off the plot).
    QRect MarkTextRect(const CChartSeries& series, int index) const;

    // The one painting path: the whole chart into rect of any paint device.
    void Draw(QPainter& painter, const QRect& rect) const;
    QImage ToImage(QSize size) const;
    // A bitmap of the chart as on the screen, on white, on the clipboard.
    void CopyToClipboardBitmap() const;

    // Settings (axes, colours, font, margins, text), not the series, of another chart.
    void Assign(const CChart& source);

    // Events. OnClickSeries runs on a press over a point of an active series
    // (the topmost), before OnMouseDown.
    std::function<void(CChartSeries*, int index, Qt::MouseButton, Qt::KeyboardModifiers, QPoint)> OnClickSeries;
    std::function<void(const ChartMouse&)> OnMouseDown;
    std::function<void(const ChartMouse&)> OnMouseMove;
    std::function<void(const ChartMouse&)> OnMouseUp;
    // After every painting on the screen.
    std::function<void()> OnAfterDraw;
    // Paintings on the screen so far, and the points of the active series
    // they drew together: what keeping the chart on view has cost.
    long long ScreenPaintings() const { return screenPaintings_; }
    long long ScreenPaintedPoints() const { return screenPaintedPoints_; }

    // The chart's state for one target rectangle (used by painting and by
    // the axes' pixel conversions).
    struct AxisLayout {
        double Min = 0, Max = 1;
        double Start = 0, End = 1; // pixels: left..right, or top..bottom
        bool DateTime = false;
        bool Shown = false;
        std::vector<AxisTick> Ticks;
        double ToPixel(double value, bool horizontal) const;
        double ToValue(double pixel, bool horizontal) const;
    };
    struct Layout {
        QRect Plot;
        std::array<AxisLayout, 4> Axes;
    };
    // device: whose font metrics place the labels (nullptr: the screen's).
    Layout ComputeLayout(const QRect& rect, const QFont& font, const QPaintDevice* device = nullptr) const;
    const Layout& ScreenLayout() const;

    // The range of an axis now: from its series when automatic.
    void AxisRange(AxisSide side, double& minimum, double& maximum) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    friend class CChartSeries;
    friend class CChartAxis;
    void Changed();
    ChartMouse MouseAt(QMouseEvent* event) const;
    bool HitPoint(QPoint pos, CChartSeries*& series, int& index) const;
    void Paint(QPainter& painter, const QRect& rect, QColor background) const;
    void DrawSeries(QPainter& painter, const Layout& layout, const CChartSeries& series) const;
    void DrawAxes(QPainter& painter, const Layout& layout, const QFont& font) const;

    std::vector<CChartSeries*> series_;
    std::vector<std::unique_ptr<CChartSeries>> ownedSeries_;
    std::array<CChartAxis, 4> axes_;
    QColor backColor_;
    QFont chartFont_;
    int marginLeft_ = 4, marginTop_ = 4, marginRight_ = 8, marginBottom_ = 4;
    QPoint textPos_;
    std::string text_;
    QColor textColor_ = Qt::black;
    int textHeight_ = 12;
    QColor textBackground_;
    mutable Layout screen_;
    mutable bool screenStale_ = true;
    long long screenPaintings_ = 0;
    long long screenPaintedPoints_ = 0;
};
