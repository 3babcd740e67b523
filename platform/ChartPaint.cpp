// The painting of a chart: one path for the screen, images and printers.
// Points that are not finite (NaN, infinities) are left out and break a line;
// pixel coordinates are clamped so that values far outside the axes' range
// cannot overflow the raster engine.
#include "platform/Chart.h"

#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPixelLimit = 1e6;

bool Finite(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

QPointF Clamped(QPointF p)
{
    return {std::clamp(p.x(), -kPixelLimit, kPixelLimit), std::clamp(p.y(), -kPixelLimit, kPixelLimit)};
}

// Whether the pixel a finite point rounds to lies in area. The test is
// made in floating point first: a point far outside the chart has no pixel
// an int can hold.
bool OnPixelIn(const QRect& area, const QPointF& p)
{
    return QRectF(area).adjusted(-1, -1, 1, 1).contains(p) && area.contains(p.toPoint());
}

// The text a point's mark writes: its label, or its y value without one.
QString MarkText(const std::string& label, const CChartSeries& series, int index)
{
    return FileNameToQString(label.empty() ? FormatFloat(series.ValueFormat(), series.YValue(index)) : label);
}

// The box a point's mark is written in: centred above the point, raised by
// its lift, and moved sideways just far enough to stay within the plot where
// it is not wider than that (so that it neither runs over the axes' labels
// nor is cut at the chart's edge).
QRectF MarkTextBox(QPointF point, qreal width, qreal height, int lift, const QRect& plot)
{
    QRectF box(point.x() - width / 2 - 1, point.y() - height - 3 - lift, width + 2, height);
    const QRectF area(plot);
    if (box.width() <= area.width()) {
        if (box.left() < area.left())
            box.moveLeft(area.left());
        else if (box.right() > area.right())
            box.moveRight(area.right());
    }
    return box;
}

// The pixel column a point falls into.
double Column(const QPointF& p)
{
    return std::floor(p.x());
}

// A series of more points than the plot has pixels across is drawn as it
// looks: of each stretch of consecutive points in one pixel column only the
// first, the lowest, the highest and the last are kept, in the order they
// come. The column's vertical stroke and the lines into the columns beside
// it stay as they were; the work of drawing follows the chart's width, not
// the length of the series. The points from 'from' on, all of one column,
// are so thinned in place; index keeps each point's index in the series.
void KeepColumnExtremes(std::vector<QPointF>& run, std::vector<int>& index, size_t from)
{
    const size_t end = run.size();
    if (end - from <= 4)
        return;
    size_t low = from, high = from;
    for (size_t k = from + 1; k < end; ++k) {
        if (run[k].y() < run[low].y())
            low = k;
        if (run[k].y() > run[high].y())
            high = k;
    }
    const size_t kept[] = {from, std::min(low, high), std::max(low, high), end - 1};
    size_t out = from;
    // Each kept point lies at or after the place it is written to.
    for (size_t k = 0; k < 4; ++k) {
        if (k > 0 && kept[k] == kept[k - 1])
            continue;
        run[out] = run[kept[k]];
        index[out] = index[kept[k]];
        ++out;
    }
    run.resize(out);
    index.resize(out);
}

} // namespace

QRect CChart::MarkTextRect(const CChartSeries& series, int index) const
{
    if (!series.TextMarks().Visible || index < 0 || index >= series.Count() || series.ParentChart() != this)
        return {};
    const Layout& layout = ScreenLayout();
    const AxisLayout& hx = layout.Axes[series.HorizAxis() == HorizontalAxis::Top ? 2 : 0];
    const AxisLayout& vy = layout.Axes[series.VertAxis() == VerticalAxis::Right ? 3 : 1];
    const QPointF p(hx.ToPixel(series.XValue(index), true), vy.ToPixel(series.YValue(index), false));
    if (!Finite(p) || !OnPixelIn(layout.Plot, p))
        return {};
    const QString text = MarkText(series.labels_[static_cast<size_t>(index)], series, index);
    if (text.trimmed().isEmpty())
        return {};
    const QFontMetrics metrics(series.TextMarks().Font);
    return MarkTextBox(p, metrics.horizontalAdvance(text), metrics.height(), series.LabelLift(index), layout.Plot)
        .toAlignedRect();
}

void CChart::Draw(QPainter& painter, const QRect& rect) const
{
    Paint(painter, rect, backColor_);
}

void CChart::Paint(QPainter& painter, const QRect& rect, QColor background) const
{
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    painter.fillRect(rect, background);
    const Layout layout = painter.device() == this ? ScreenLayout() : ComputeLayout(rect, chartFont_, painter.device());
    painter.setFont(chartFont_);

    // Grid under the series.
    painter.setPen(QPen(QColor(200, 200, 200), 0, Qt::DotLine));
    for (size_t i : {size_t(0), size_t(1)}) {
        const AxisLayout& axis = layout.Axes[i];
        if (!axis.Shown)
            continue;
        for (const AxisTick& tick : axis.Ticks) {
            const double p = axis.ToPixel(tick.Value, i == 0);
            if (i == 0)
                painter.drawLine(QPointF(p, layout.Plot.top()), QPointF(p, layout.Plot.bottom()));
            else
                painter.drawLine(QPointF(layout.Plot.left(), p), QPointF(layout.Plot.right(), p));
        }
    }
    for (const CChartSeries* series : series_)
        if (series->Active())
            DrawSeries(painter, layout, *series);
    DrawAxes(painter, layout, chartFont_);

    if (!text_.empty()) {
        QFont font = chartFont_;
        font.setPixelSize(textHeight_);
        painter.setFont(font);
        const QString text = FileNameToQString(text_);
        const QFontMetrics metrics(font, painter.device());
        const QPoint origin = rect.topLeft() + textPos_;
        const QRect box(origin, QSize(metrics.horizontalAdvance(text), metrics.height()));
        if (textBackground_.isValid())
            painter.fillRect(box, textBackground_);
        painter.setPen(textColor_);
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
    }
    painter.restore();
}

void CChart::DrawAxes(QPainter& painter, const Layout& layout, const QFont& font) const
{
    const QFontMetrics metrics(font, painter.device());
    const int lineHeight = metrics.height();
    const QRect& plot = layout.Plot;
    for (size_t i = 0; i < 4; ++i) {
        const AxisLayout& axis = layout.Axes[i];
        const CChartAxis& settings = axes_[i];
        if (!axis.Shown)
            continue;
        const bool horizontal = i == 0 || i == 2;
        painter.setPen(QPen(Qt::black, 0));
        // The axis line along its edge of the plot area, ticks and labels outside.
        int edge = 0, sign = 1;
        switch (i) {
        case 0: edge = plot.bottom(); sign = 1; break;
        case 1: edge = plot.left(); sign = -1; break;
        case 2: edge = plot.top(); sign = -1; break;
        default: edge = plot.right(); sign = 1; break;
        }
        if (horizontal)
            painter.drawLine(plot.left(), edge, plot.right(), edge);
        else
            painter.drawLine(edge, plot.top(), edge, plot.bottom());
        int widest = 0;
        for (const AxisTick& tick : axis.Ticks) {
            const int p = static_cast<int>(std::lround(axis.ToPixel(tick.Value, horizontal)));
            if (horizontal) {
                painter.drawLine(p, edge, p, edge + sign * kTickLength);
                if (!settings.LabelsVisible())
                    continue;
                const int w = metrics.horizontalAdvance(tick.Text);
                const int y = sign > 0 ? edge + kTickLength : edge - kTickLength - lineHeight;
                painter.drawText(QRect(p - w / 2 - 1, y, w + 2, lineHeight), Qt::AlignCenter, tick.Text);
            } else {
                painter.drawLine(edge, p, edge + sign * kTickLength, p);
                if (!settings.LabelsVisible())
                    continue;
                const int w = metrics.horizontalAdvance(tick.Text);
                widest = std::max(widest, w);
                const int x = sign > 0 ? edge + kTickLength + 1 : edge - kTickLength - 1 - w;
                painter.drawText(QRect(x, p - lineHeight / 2, w + 1, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 tick.Text);
            }
        }
        if (settings.Title().empty())
            continue;
        const QString title = FileNameToQString(settings.Title());
        const int labels = settings.LabelsVisible() ? (horizontal ? lineHeight : widest + 2) : 0;
        painter.save();
        if (horizontal) {
            const int y = sign > 0 ? edge + kTickLength + labels : edge - kTickLength - labels - lineHeight;
            painter.drawText(QRect(plot.left(), y, plot.width(), lineHeight), Qt::AlignCenter, title);
        } else {
            const int x = sign > 0 ? edge + kTickLength + labels : edge - kTickLength - labels - lineHeight;
            painter.translate(x + lineHeight / 2.0, plot.center().y());
            painter.rotate(sign > 0 ? 90 : -90);
            painter.drawText(QRect(-plot.height() / 2, -lineHeight / 2, plot.height(), lineHeight), Qt::AlignCenter,
                             title);
        }
        painter.restore();
    }
}

void CChart::DrawSeries(QPainter& painter, const Layout& layout, const CChartSeries& series) const
{
    const AxisLayout& hx = layout.Axes[series.HorizAxis() == HorizontalAxis::Top ? 2 : 0];
    const AxisLayout& vy = layout.Axes[series.VertAxis() == VerticalAxis::Right ? 3 : 1];
    const int count = series.Count();
    if (count == 0)
        return;
    painter.save();
    painter.setClipRect(layout.Plot.adjusted(0, 0, 1, 1), Qt::IntersectClip);
    auto at = [&](int i) {
        return QPointF(hx.ToPixel(series.x_.values_[static_cast<size_t>(i)], true),
                       vy.ToPixel(series.y_.values_[static_cast<size_t>(i)], false));
    };
    // Points that all bear the same colour of their own draw as a series
    // of that colour: one line, thinned as any other.
    const QRgb firstColor = series.colors_.empty() ? 0 : series.colors_.front();
    const bool ownColors = std::any_of(series.colors_.begin(), series.colors_.end(),
                                       [firstColor](QRgb c) { return c != firstColor; });
    const QColor lineColor = firstColor != 0 && !ownColors ? series.PointColor(0) : series.SeriesColor();
    const SeriesKind kind = series.Kind();

    if (kind == SeriesKind::Bar) {
        double spacing = layout.Plot.width() / 4.0;
        for (int i = 1; i < count; ++i) {
            const double d = std::fabs(at(i).x() - at(i - 1).x());
            if (std::isfinite(d) && d > 0)
                spacing = std::min(spacing, d);
        }
        const double half = std::max(0.5, spacing * 0.35);
        const double base = std::clamp(vy.ToPixel(0, false), -kPixelLimit, kPixelLimit);
        painter.setPen(Qt::NoPen);
        for (int i = 0; i < count; ++i) {
            const QPointF p = at(i);
            if (!Finite(p))
                continue;
            const QPointF c = Clamped(p);
            painter.setBrush(series.PointColor(i));
            painter.drawRect(QRectF(QPointF(c.x() - half, std::min(c.y(), base)),
                                    QPointF(c.x() + half, std::max(c.y(), base))));
        }
    } else if (series.LineVisible() || kind == SeriesKind::Area) {
        // Runs of finite points, with the corners of stairs put in.
        QPen pen(lineColor, series.PenWidth(), series.PenStyle());
        if (series.PenWidth() == 0)
            pen.setStyle(Qt::NoPen);
        std::vector<QPointF> run;
        std::vector<int> runIndex;
        const bool stairs = series.Stairs() || series.InvertedStairs();
        // Pieces in the colours of their points are each drawn.
        const bool thin = !ownColors && count > layout.Plot.width();
        // Where the points of the pixel column of the last one start.
        size_t columnStart = 0;
        auto flush = [&]() {
            if (run.empty())
                return;
            // Stairs are thinned before their corners are put in, so that
            // their strokes stay upright and level.
            if (thin)
                KeepColumnExtremes(run, runIndex, columnStart);
            columnStart = 0;
            if (stairs && run.size() > 1) {
                std::vector<QPointF> stepped;
                std::vector<int> steppedIndex;
                stepped.reserve(2 * run.size());
                steppedIndex.reserve(2 * run.size());
                for (size_t k = 0; k < run.size(); ++k) {
                    if (k > 0) {
                        const QPointF& prev = run[k - 1];
                        stepped.push_back(series.InvertedStairs() ? QPointF(prev.x(), run[k].y())
                                                                  : QPointF(run[k].x(), prev.y()));
                        steppedIndex.push_back(runIndex[k]);
                    }
                    stepped.push_back(run[k]);
                    steppedIndex.push_back(runIndex[k]);
                }
                run.swap(stepped);
                runIndex.swap(steppedIndex);
            }
            if (kind == SeriesKind::Area && run.size() > 1) {
                QPolygonF area(run.begin(), run.end());
                const double bottom = layout.Plot.bottom() + 1;
                area << QPointF(run.back().x(), bottom) << QPointF(run.front().x(), bottom);
                painter.setPen(Qt::NoPen);
                painter.setBrush(series.SeriesColor());
                painter.drawPolygon(area);
            }
            const bool drawn = series.LineVisible() ? pen.style() != Qt::NoPen : kind == SeriesKind::Area;
            if (run.size() == 1 && drawn && !series.Pointers().Visible) {
                // A point between gaps (or a series of one) has no line or
                // area to any other: it shows as a dot in the line's colour.
                const double radius = std::max(2.5, series.PenWidth() + 1.5);
                painter.setPen(Qt::NoPen);
                painter.setBrush(ownColors ? series.PointColor(runIndex.front()) : lineColor);
                painter.drawEllipse(run.front(), radius, radius);
            }
            if (series.LineVisible() && run.size() > 1) {
                painter.setBrush(Qt::NoBrush);
                if (!ownColors) {
                    painter.setPen(pen);
                    painter.drawPolyline(run.data(), static_cast<int>(run.size()));
                } else {
                    // Each piece in the colour of the point it leads to.
                    for (size_t k = 1; k < run.size(); ++k) {
                        pen.setColor(series.PointColor(runIndex[k]));
                        painter.setPen(pen);
                        painter.drawLine(run[k - 1], run[k]);
                    }
                }
            }
            run.clear();
            runIndex.clear();
        };
        // The values walked in step: a long series is read once, in order.
        auto xs = series.x_.values_.cbegin();
        auto ys = series.y_.values_.cbegin();
        for (int i = 0; i < count; ++i, ++xs, ++ys) {
            const QPointF p(hx.ToPixel(*xs, true), vy.ToPixel(*ys, false));
            if (!Finite(p)) {
                flush();
                continue;
            }
            const QPointF c = Clamped(p);
            if (thin && !run.empty() && Column(c) != Column(run[columnStart])) {
                KeepColumnExtremes(run, runIndex, columnStart);
                columnStart = run.size();
            }
            run.push_back(c);
            runIndex.push_back(i);
        }
        flush();
    }

    if (series.Pointers().Visible) {
        const CChartSeries::Pointer& pointer = series.Pointers();
        const double w = pointer.Width, h = pointer.Height;
        painter.setPen(Qt::NoPen);
        // Marks of one colour: a mark whose box covers the same pixels as
        // one drawn already would look the same, so each such place takes
        // one (the first pixel whose centre lies in the box names it).
        const QRect marked = layout.Plot.adjusted(-20, -20, 20, 20);
        const bool oneColour = pointer.Color.isValid() || !ownColors;
        std::vector<bool> taken(oneColour ? static_cast<size_t>(marked.width()) * marked.height() : 0);
        for (int i = 0; i < count; ++i) {
            const QPointF p = at(i);
            if (!Finite(p) || !OnPixelIn(marked, p))
                continue;
            if (oneColour) {
                const QPoint pixel = QPoint(static_cast<int>(std::ceil(p.x() - w / 2 - 0.5)),
                                            static_cast<int>(std::ceil(p.y() - h / 2 - 0.5)))
                                     - marked.topLeft();
                if (pixel.x() < 0 || pixel.y() < 0 || pixel.x() >= marked.width())
                    continue;
                const size_t slot = static_cast<size_t>(pixel.y()) * marked.width() + pixel.x();
                if (slot >= taken.size() || taken[slot])
                    continue;
                taken[slot] = true;
            }
            painter.setBrush(pointer.Color.isValid() ? pointer.Color : series.PointColor(i));
            const QRectF box(p.x() - w / 2, p.y() - h / 2, w, h);
            if (pointer.Style == PointerStyle::Circle)
                painter.drawEllipse(box);
            else
                painter.drawRect(box);
        }
    }

    if (series.TextMarks().Visible) {
        const CChartSeries::Marks& marks = series.TextMarks();
        const QFontMetrics metrics(marks.Font, painter.device());
        // Marks may stand above the plot area, not outside the chart.
        painter.restore();
        painter.save();
        painter.setClipRect(layout.Plot.adjusted(-100, -metrics.height() - 4, 100, 0), Qt::IntersectClip);
        painter.setFont(marks.Font);
        painter.setPen(marks.FontColor);
        for (int i = 0; i < count; ++i) {
            const QPointF p = at(i);
            if (!Finite(p) || !OnPixelIn(layout.Plot, p))
                continue;
            const QString text = MarkText(series.labels_[static_cast<size_t>(i)], series, i);
            if (text.trimmed().isEmpty())
                continue;
            painter.drawText(MarkTextBox(p, metrics.horizontalAdvance(text), metrics.height(), series.LabelLift(i),
                                         layout.Plot),
                             Qt::AlignCenter, text);
        }
    }
    painter.restore();
}
