/*
 * Keeps the chart's list of series and its settings, and turns them into pixel geometry for
 * painting, mouse events and the axes' conversions. Series values go through AxisRange into
 * ComputeLayout, which places the plot and the ticks, and AxisLayout then converts between values
 * and pixels. ScreenLayout keeps the result for the widget until Changed or a resize marks it
 * stale, so a setter that affects the geometry has to go through Changed. The list and each
 * series' chart_ pointer are kept in step by the methods that add and remove series.
 */
#include "platform/Chart.h"

#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/FiniteStatistics.h"

#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {


bool OnAxis(const CChartSeries& series, AxisSide side)
{
    switch (side) {
    case AxisSide::Bottom: return series.HorizAxis() == HorizontalAxis::Bottom;
    case AxisSide::Top: return series.HorizAxis() == HorizontalAxis::Top;
    case AxisSide::Left: return series.VertAxis() == VerticalAxis::Left;
    case AxisSide::Right: return series.VertAxis() == VerticalAxis::Right;
    }
    return false;
}

} // namespace

// Pixels grow downwards but values grow upwards, so a vertical axis counts back from End. With
// Start 100 and End 300, a share of 0.25 gives pixel 150 across but 250 down.
double CChart::AxisLayout::ToPixel(double value, bool horizontal) const
{
    const double share = FiniteShare(value, Min, Max);
    return horizontal ? Start + share * (End - Start) : End - share * (End - Start);
}

double CChart::AxisLayout::ToValue(double pixel, bool horizontal) const
{
    // A plot one pixel wide or high has Start equal to End, and the share below would divide by
    // zero.
    if (End == Start)
        return Min;
    const double share = horizontal ? (pixel - Start) / (End - Start) : (End - pixel) / (End - Start);
    return FiniteStep(Min, Max, 1, share);
}

// The axes must stand in the order of the AxisSide values (bottom, left, top, right), because
// Axis(side) and the layouts use the side as an index.
CChart::CChart(QWidget* parent)
    : QWidget(parent),
      axes_{CChartAxis(this, AxisSide::Bottom), CChartAxis(this, AxisSide::Left), CChartAxis(this, AxisSide::Top),
            CChartAxis(this, AxisSide::Right)},
      backColor_(palette().color(QPalette::Window)), chartFont_(font())
{
    // Without tracking, Qt reports moves only while a button is held, and OnMouseMove would miss
    // plain hovering.
    setMouseTracking(true);
}

CChart::~CChart()
{
    // Owned series go first, while series_ still exists. The loop then writes through each pointer
    // left in the list, so a series must be off it once destroyed. Series owned elsewhere may
    // outlive the chart and must not keep pointing to it.
    ownedSeries_.clear();
    for (CChartSeries* series : series_)
        series->chart_ = nullptr;
}

// The chart holds an adopted series until its own end: RemoveSeries takes it out of the drawing
// order but does not destroy it.
CChartSeries* CChart::AdoptSeries(std::unique_ptr<CChartSeries> series)
{
    CChartSeries* adopted = series.get();
    ownedSeries_.push_back(std::move(series));
    AddSeries(adopted);
    return adopted;
}

void CChart::Changed()
{
    // Only marks the layout; it is computed at the next ScreenLayout call, so a run of setters
    // costs one computation.
    screenStale_ = true;
    update();
}

CChartSeries* CChart::Series(int index) const
{
    if (index < 0 || index >= SeriesCount())
        return nullptr;
    return series_[static_cast<size_t>(index)];
}

int CChart::SeriesIndex(const CChartSeries* series) const
{
    auto at = std::find(series_.begin(), series_.end(), series);
    return at == series_.end() ? -1 : static_cast<int>(at - series_.begin());
}

void CChart::AddSeries(CChartSeries* series)
{
    if (!series || series->chart_ == this)
        return;
    // The old chart must let go first: its RemoveSeries clears chart_, which would undo the
    // assignment below if it ran later.
    if (series->chart_)
        series->chart_->RemoveSeries(series);
    series_.push_back(series);
    series->chart_ = this;
    Changed();
}

void CChart::RemoveSeries(CChartSeries* series)
{
    auto at = std::find(series_.begin(), series_.end(), series);
    if (at == series_.end())
        return;
    series_.erase(at);
    series->chart_ = nullptr;
    Changed();
}

void CChart::RemoveAllSeries()
{
    for (CChartSeries* series : series_)
        series->chart_ = nullptr;
    series_.clear();
    Changed();
}

// Changes which of the two is drawn on top, and so which one HitPoint finds first. Indexes out of
// range are ignored.
void CChart::ExchangeSeries(int a, int b)
{
    if (a < 0 || b < 0 || a >= SeriesCount() || b >= SeriesCount() || a == b)
        return;
    std::swap(series_[static_cast<size_t>(a)], series_[static_cast<size_t>(b)]);
    Changed();
}

void CChart::SetBackColor(QColor color)
{
    backColor_ = color;
    Changed();
}

void CChart::SetChartFont(const QFont& font)
{
    chartFont_ = font;
    Changed();
}

void CChart::SetMargins(int left, int top, int right, int bottom)
{
    marginLeft_ = std::clamp(left, 0, 1000);
    marginTop_ = std::clamp(top, 0, 1000);
    marginRight_ = std::clamp(right, 0, 1000);
    marginBottom_ = std::clamp(bottom, 0, 1000);
    Changed();
}

// The text takes no room in the layout, so this and the other text setters ask for a repaint
// without making the layout stale.
void CChart::TextOut(QPoint pos, std::string_view text)
{
    textPos_ = pos;
    text_ = std::string(text);
    update();
}

void CChart::ClearText()
{
    text_.clear();
    update();
}

void CChart::SetTextColor(QColor color)
{
    textColor_ = color;
    update();
}

void CChart::SetTextHeight(int pixels)
{
    textHeight_ = std::clamp(pixels, 1, 2000);
    update();
}

void CChart::SetTextBackground(QColor color)
{
    textBackground_ = color;
    update();
}

// Joins the ranges of the active series on this side. Series that have no range are passed over,
// and the result goes through SensibleRange in either mode.
void CChart::AxisRange(AxisSide side, double& minimum, double& maximum) const
{
    const CChartAxis& axis = Axis(side);
    if (!axis.automatic_) {
        minimum = axis.fixedMin_;
        maximum = axis.fixedMax_;
        // Works on the caller's copies; the stored bounds stay as they were set.
        SensibleRange(minimum, maximum);
        return;
    }
    const bool horizontal = axis.Horizontal();
    bool any = false;
    for (const CChartSeries* series : series_) {
        if (!series->Active() || !OnAxis(*series, side))
            continue;
        const CChartValueList& values = horizontal ? series->XValues() : series->YValues();
        double low, high;
        if (!values.Range(low, high))
            continue;
        // Bars need more than the range of their values. Five bars at 1 to 5 get half = (2.5 -
        // 0.5) / 4 = 0.5, so the axis runs from 0.5 to 5.5; a single bar also gets 0.5 to each
        // side.
        if (series->Kind() == SeriesKind::Bar) {
            if (horizontal) {
                // Room for half a bar at either end.
                // Halves first: the distance of the ends may pass the largest
                // real, and the room beyond them stops at it.
                const double half = values.Count() > 1 ? (high / 2 - low / 2) / (values.Count() - 1) : 0.5;
                const double largest = std::numeric_limits<double>::max();
                low = std::isfinite(low - half) ? low - half : -largest;
                high = std::isfinite(high + half) ? high + half : largest;
            } else {
                // Bars stand on zero, so zero has to be within the range even when all values lie
                // to one side of it.
                low = std::min(low, 0.0);
                high = std::max(high, 0.0);
            }
        }
        // Until the first series has counted, minimum and maximum hold whatever the caller passed
        // in, hence the test of any.
        minimum = any ? std::min(minimum, low) : low;
        maximum = any ? std::max(maximum, high) : high;
        any = true;
    }
    if (!any) {
        minimum = 0;
        maximum = 1;
    }
    SensibleRange(minimum, maximum);
}

// The order matters: the horizontal axes fix the plot height, the height fixes the vertical ticks,
// their widest label fixes the plot width, and only then can the horizontal ticks be chosen.
CChart::Layout CChart::ComputeLayout(const QRect& rect, const QFont& font, const QPaintDevice* device) const
{
    Layout layout;
    const QFontMetrics metrics = device ? QFontMetrics(font, device) : QFontMetrics(font);
    const int lineHeight = metrics.height();
    int left = rect.left() + marginLeft_;
    int top = rect.top() + marginTop_;
    // Left plus width is one past the last pixel, unlike QRect::right(), so right - left below is
    // a true width.
    int right = rect.left() + rect.width() - marginRight_;
    int bottom = rect.top() + rect.height() - marginBottom_;

    for (size_t i = 0; i < 4; ++i) {
        const CChartAxis& axis = axes_[i];
        AxisLayout& out = layout.Axes[i];
        AxisRange(axis.Side(), out.Min, out.Max);
        out.Shown = axis.Visible();
        // One active date-time series is enough to give the whole axis date-time labels.
        for (const CChartSeries* series : series_)
            if (series->Active() && OnAxis(*series, axis.Side())
                && (axis.Horizontal() ? series->XValues() : series->YValues()).DateTime())
                out.DateTime = true;
    }
    // Room for the horizontal axes comes first: it does not depend on the labels' texts.
    auto horizontalRoom = [&](const CChartAxis& axis) {
        return kTickLength + (axis.LabelsVisible() ? lineHeight : 0) + (axis.Title().empty() ? 0 : lineHeight);
    };
    if (axes_[0].Visible())
        bottom -= horizontalRoom(axes_[0]);
    if (axes_[2].Visible())
        top += horizontalRoom(axes_[2]);
    // Margins and labels may use up more than the rectangle has; the plot then keeps one pixel.
    const int plotHeight = std::max(1, bottom - top);
    for (size_t i : {size_t(1), size_t(3)}) {
        const CChartAxis& axis = axes_[i];
        AxisLayout& out = layout.Axes[i];
        if (!out.Shown)
            continue;
        const double step = AxisStep(out.Min, out.Max, plotHeight, 2 * lineHeight, axis.Increment(), out.DateTime);
        out.Ticks = AxisTicks(out.Min, out.Max, step, out.DateTime, axis.LabelFormat());
        int widest = 0;
        if (axis.LabelsVisible())
            for (const AxisTick& tick : out.Ticks)
                widest = std::max(widest, metrics.horizontalAdvance(tick.Text));
        const int room = kTickLength + (axis.LabelsVisible() ? widest + 2 : 0) + (axis.Title().empty() ? 0 : lineHeight);
        if (i == 1)
            left += room;
        else
            right -= room;
    }
    layout.Plot = QRect(left, top, std::max(1, right - left), plotHeight);
    for (size_t i = 0; i < 4; ++i) {
        AxisLayout& out = layout.Axes[i];
        const bool horizontal = i == 0 || i == 2;
        // QRect's right() and bottom() are the last pixels inside the plot, so the axis maximum
        // falls on a pixel of the plot and not beside it.
        out.Start = horizontal ? layout.Plot.left() : layout.Plot.top();
        out.End = horizontal ? layout.Plot.right() : layout.Plot.bottom();
        if (!horizontal || !out.Shown)
            continue;
        // Labels about their own width apart: measure once at a guess, then space them.
        const CChartAxis& axis = axes_[i];
        const int width = layout.Plot.width();
        double step = AxisStep(out.Min, out.Max, width, 80, axis.Increment(), out.DateTime);
        out.Ticks = AxisTicks(out.Min, out.Max, step, out.DateTime, axis.LabelFormat());
        if (axis.LabelsVisible()) {
            int widest = 0;
            for (const AxisTick& tick : out.Ticks)
                widest = std::max(widest, metrics.horizontalAdvance(tick.Text));
            // For 0 to 50 over 400 pixels the guess of 80 gives step 10, so labels stand 80 pixels
            // apart. If the widest takes 75, 85 are needed: only 4 labels fit, the raw step is
            // 12.5 and the new step 20.
            const double spacingPixels = FiniteRatio(step, 0, out.Max, out.Min) * width;
            if (widest + 10 > spacingPixels) {
                step = AxisStep(out.Min, out.Max, width, widest + 10, axis.Increment(), out.DateTime);
                out.Ticks = AxisTicks(out.Min, out.Max, step, out.DateTime, axis.LabelFormat());
            }
        }
    }
    return layout;
}

// The reference is to the cached layout, whose contents are replaced by the first call after a
// change.
const CChart::Layout& CChart::ScreenLayout() const
{
    if (screenStale_) {
        screen_ = ComputeLayout(rect(), chartFont_);
        screenStale_ = false;
    }
    return screen_;
}

QRect CChart::ChartRect() const
{
    return ScreenLayout().Plot;
}

QImage CChart::ToImage(QSize size) const
{
    // At least one pixel each way, since a QImage of no size cannot be painted on.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    Draw(painter, image.rect());
    return image;
}

void CChart::CopyToClipboardBitmap() const
{
    QImage image(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed to the clipboard.
        QPainter painter(&image);
        Paint(painter, image.rect(), Qt::white);
    }
    QGuiApplication::clipboard()->setImage(image);
}

void CChart::Assign(const CChart& source)
{
    if (&source == this)
        return;
    for (size_t i = 0; i < 4; ++i)
        axes_[i].Assign(source.axes_[i]);
    backColor_ = source.backColor_;
    chartFont_ = source.chartFont_;
    marginLeft_ = source.marginLeft_;
    marginTop_ = source.marginTop_;
    marginRight_ = source.marginRight_;
    marginBottom_ = source.marginBottom_;
    textPos_ = source.textPos_;
    text_ = source.text_;
    textColor_ = source.textColor_;
    textHeight_ = source.textHeight_;
    textBackground_ = source.textBackground_;
    Changed();
}

void CChart::paintEvent(QPaintEvent*)
{
    {
        // The painter must be finished before OnAfterDraw runs, since Qt allows one painter at a
        // time on a widget.
        QPainter painter(this);
        Draw(painter, rect());
    }
    ++screenPaintings_;
    for (const CChartSeries* series : series_)
        if (series->Active())
            screenPaintedPoints_ += series->Count();
    if (OnAfterDraw)
        OnAfterDraw();
}

void CChart::resizeEvent(QResizeEvent* event)
{
    // The layout depends on the widget's size, which changes here without a call of Changed.
    screenStale_ = true;
    QWidget::resizeEvent(event);
}

ChartMouse CChart::MouseAt(QMouseEvent* event) const
{
    const QPoint pos = event->position().toPoint();
    // X and Y are read from the bottom and left axes, even over a series that uses the top or
    // right one.
    return {event->button(), event->modifiers(), pos, axes_[0].CalcPosPoint(pos.x()), axes_[1].CalcPosPoint(pos.y())};
}

// Searches from the topmost series down and stops at the first with a point in reach, even if a
// lower series has a nearer one. hit and index are meaningful only when it returns true.
bool CChart::HitPoint(QPoint pos, CChartSeries*& hit, int& index) const
{
    const Layout& layout = ScreenLayout();
    for (auto it = series_.rbegin(); it != series_.rend(); ++it) {
        const CChartSeries& series = **it;
        if (!series.Active())
            continue;
        const AxisLayout& hx = layout.Axes[series.HorizAxis() == HorizontalAxis::Top ? 2 : 0];
        const AxisLayout& vy = layout.Axes[series.VertAxis() == VerticalAxis::Right ? 3 : 1];
        // Half the larger pointer side plus one, but at least 3 pixels: size 10 gives 6, size 4
        // gives 3.
        const int reach = std::max(3, std::max(series.Pointers().Width, series.Pointers().Height) / 2 + 1);
        double best = -1;
        for (int i = 0; i < series.Count(); ++i) {
            const double px = hx.ToPixel(series.XValue(i), true);
            const double py = vy.ToPixel(series.YValue(i), false);
            if (!std::isfinite(px) || !std::isfinite(py))
                continue;
            bool inside = std::fabs(px - pos.x()) <= reach && std::fabs(py - pos.y()) <= reach;
            if (series.Kind() == SeriesKind::Bar) {
                // A bar is hit anywhere between zero and its value, with a pixel to spare; min and
                // max cover negative bars, which hang below the base.
                const double base = vy.ToPixel(0, false);
                inside = std::fabs(px - pos.x()) <= reach && pos.y() >= std::min(py, base) - 1
                         && pos.y() <= std::max(py, base) + 1;
            }
            if (!inside)
                continue;
            const double distance = std::hypot(px - pos.x(), py - pos.y());
            // The strict comparison keeps the lower index when two points are equally near.
            if (best < 0 || distance < best) {
                best = distance;
                index = i;
            }
        }
        if (best >= 0) {
            hit = *it;
            return true;
        }
    }
    return false;
}

void CChart::mousePressEvent(QMouseEvent* event)
{
    CChartSeries* series = nullptr;
    int index = -1;
    // The search through the points is made only when someone listens. OnMouseDown follows whether
    // or not a point was hit.
    if (OnClickSeries && HitPoint(event->position().toPoint(), series, index))
        OnClickSeries(series, index, event->button(), event->modifiers(), event->position().toPoint());
    if (OnMouseDown)
        OnMouseDown(MouseAt(event));
}

void CChart::mouseMoveEvent(QMouseEvent* event)
{
    if (OnMouseMove)
        OnMouseMove(MouseAt(event));
}

void CChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp)
        OnMouseUp(MouseAt(event));
}
