/*
 * Stores a series' points and keeps their extremes at hand. x, y, label and colour lie in parallel
 * queues under one index, so whatever adds or removes a point must touch them all at the same
 * place. Each value list caches its smallest and largest finite value; an insertion widens the
 * cache, while the loss of an extreme marks it stale until the next read rescans. Edits of points
 * made here end in Changed(), which passes the news to the parent chart if there is one.
 */
#include "platform/ChartSeries.h"

#include "platform/Chart.h"

#include <algorithm>
#include <cmath>
#include <limits>

double CChartValueList::Value(int index) const
{
    if (index < 0 || index >= Count())
        return std::numeric_limits<double>::quiet_NaN();
    return values_[static_cast<size_t>(index)];
}

void CChartValueList::Extremes() const
{
    if (!stale_)
        return;
    anyFinite_ = false;
    for (double v : values_) {
        if (!std::isfinite(v))
            continue;
        if (!anyFinite_) {
            min_ = max_ = v;
            anyFinite_ = true;
        } else {
            min_ = std::min(min_, v);
            max_ = std::max(max_, v);
        }
    }
    stale_ = false;
}

// When this returns false, the two outputs hold no meaning: after Clear() they still carry the old
// numbers. Callers must test the result first.
bool CChartValueList::Range(double& minimum, double& maximum) const
{
    Extremes();
    minimum = min_;
    maximum = max_;
    return anyFinite_;
}

double CChartValueList::MinValue() const
{
    Extremes();
    return anyFinite_ ? min_ : 0.0;
}

double CChartValueList::MaxValue() const
{
    Extremes();
    return anyFinite_ ? max_ : 0.0;
}

void CChartValueList::Widen(double value)
{
    // A stale cache is left alone, because the next read scans the whole list and meets this value
    // there.
    if (stale_ || !std::isfinite(value))
        return;
    if (!anyFinite_) {
        min_ = max_ = value;
        anyFinite_ = true;
    } else {
        min_ = std::min(min_, value);
        max_ = std::max(max_, value);
    }
}

void CChartValueList::Insert(int index, double value)
{
    values_.insert(values_.begin() + index, value);
    Widen(value);
}

void CChartValueList::Set(int index, double value)
{
    double& slot = values_[static_cast<size_t>(index)];
    // Overwriting an extreme forces a rescan, anything else can only widen. With 1, 5, 9, changing
    // 9 to 4 makes the list stale and the next read finds 5 as the largest; changing 5 to 12 just
    // raises the maximum to 12.
    const bool wasExtreme = anyFinite_ && (slot == min_ || slot == max_);
    slot = value;
    if (wasExtreme)
        stale_ = true;
    else
        Widen(value);
}

void CChartValueList::RemoveAt(int index)
{
    const double v = values_[static_cast<size_t>(index)];
    if (index == 0)
        values_.pop_front();
    else if (index == Count() - 1)
        values_.pop_back();
    else
        values_.erase(values_.begin() + index);
    if (anyFinite_ && (v == min_ || v == max_))
        stale_ = true;
}

void CChartValueList::Clear()
{
    values_.clear();
    anyFinite_ = false;
    // An empty list is fully known, so a pending rescan is dropped.
    stale_ = false;
}

CChartSeries::CChartSeries(SeriesKind kind, QColor color)
    : kind_(kind), color_(color), lineVisible_(kind != SeriesKind::Point)
{
    pointer_.Visible = kind == SeriesKind::Point;
}

CChartSeries::~CChartSeries()
{
    SetParentChart(nullptr);
}

void CChartSeries::Changed()
{
    if (chart_)
        chart_->Changed();
}

int CChartSeries::AddXY(double x, double y, std::string_view label, QColor color)
{
    int index = Count();
    // In an ordered series an x at or above the last one is appended without a search, as is NaN,
    // which has no place in the order. Otherwise the point goes behind its equals: adding 3 to 1,
    // 3, 3, 5 gives index 3.
    if (ordered_ && !std::isnan(x) && index > 0 && !(x >= x_.values_.back())) {
        auto at = std::upper_bound(x_.values_.begin(), x_.values_.end(), x,
                                   [](double value, double element) { return value < element; });
        index = static_cast<int>(at - x_.values_.begin());
    }
    x_.Insert(index, x);
    y_.Insert(index, y);
    labels_.insert(labels_.begin() + index, std::string(label));
    // The alpha byte is forced to full, so that black is stored as 0xFF000000 and not as 0, which
    // means the series' colour.
    colors_.insert(colors_.begin() + index, color.isValid() ? (color.rgb() | 0xFF000000u) : 0u);
    // The lifts are either empty or hold one entry for each point; an insertion must keep it so.
    if (!lifts_.empty())
        lifts_.insert(lifts_.begin() + index, 0);
    Changed();
    return index;
}

void CChartSeries::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    x_.RemoveAt(index);
    y_.RemoveAt(index);
    if (index == 0) {
        labels_.pop_front();
        colors_.pop_front();
        if (!lifts_.empty())
            lifts_.pop_front();
    } else {
        labels_.erase(labels_.begin() + index);
        colors_.erase(colors_.begin() + index);
        if (!lifts_.empty())
            lifts_.erase(lifts_.begin() + index);
    }
    Changed();
}

void CChartSeries::Clear()
{
    x_.Clear();
    y_.Clear();
    labels_.clear();
    colors_.clear();
    lifts_.clear();
    Changed();
}

void CChartSeries::SetXValue(int index, double value)
{
    if (index < 0 || index >= Count())
        return;
    // In an ordered series the new x must still lie between its neighbours, since the binary
    // searches here rely on rising values.
    x_.Set(index, value);
    Changed();
}

void CChartSeries::SetYValue(int index, double value)
{
    if (index < 0 || index >= Count())
        return;
    y_.Set(index, value);
    Changed();
}

std::string CChartSeries::Label(int index) const
{
    if (index < 0 || index >= Count())
        return {};
    return labels_[static_cast<size_t>(index)];
}

void CChartSeries::SetLabel(int index, std::string_view label)
{
    if (index < 0 || index >= Count())
        return;
    labels_[static_cast<size_t>(index)] = std::string(label);
    Changed();
}

int CChartSeries::LabelLift(int index) const
{
    if (index < 0 || index >= static_cast<int>(lifts_.size()))
        return 0;
    return lifts_[static_cast<size_t>(index)];
}

void CChartSeries::SetLabelLift(int index, int pixels)
{
    // The comparison also keeps a lift of 0 from filling the queue while no label is lifted.
    if (index < 0 || index >= Count() || LabelLift(index) == pixels)
        return;
    if (lifts_.empty())
        lifts_.assign(static_cast<size_t>(Count()), 0);
    lifts_[static_cast<size_t>(index)] = pixels;
    Changed();
}

QColor CChartSeries::PointColor(int index) const
{
    if (index < 0 || index >= Count() || colors_[static_cast<size_t>(index)] == 0)
        return color_;
    return QColor::fromRgb(colors_[static_cast<size_t>(index)]);
}

void CChartSeries::SetXDateTime(bool on)
{
    x_.SetDateTime(on);
    Changed();
}

int CChartSeries::FirstValueIndex() const
{
    if (Count() == 0)
        return -1;
    // Without a chart there is no range, and unsorted x values cannot be searched by halves; the
    // whole series then counts, from 0 here to Count() - 1 in LastValueIndex().
    if (!chart_ || !ordered_)
        return 0;
    double minimum, maximum;
    chart_->AxisRange(horizAxis_ == HorizontalAxis::Top ? AxisSide::Top : AxisSide::Bottom, minimum, maximum);
    // With x values 1, 2, 4, 7 and a range of 2 to 5, this finds index 1 and LastValueIndex()
    // index 2. For 5 to 6 the search stops at 7, beyond the maximum, and the answer is -1.
    auto at = std::lower_bound(x_.values_.begin(), x_.values_.end(), minimum);
    if (at == x_.values_.end() || *at > maximum)
        return -1;
    return static_cast<int>(at - x_.values_.begin());
}

int CChartSeries::LastValueIndex() const
{
    if (Count() == 0)
        return -1;
    if (!chart_ || !ordered_)
        return Count() - 1;
    double minimum, maximum;
    chart_->AxisRange(horizAxis_ == HorizontalAxis::Top ? AxisSide::Top : AxisSide::Bottom, minimum, maximum);
    auto at = std::upper_bound(x_.values_.begin(), x_.values_.end(), maximum);
    if (at == x_.values_.begin() || *(at - 1) < minimum)
        return -1;
    return static_cast<int>(at - x_.values_.begin()) - 1;
}

void CChartSeries::SetParentChart(CChart* chart)
{
    if (chart == chart_)
        return;
    // The old chart lets go before the new one takes the series, so that two never show it at
    // once.
    if (chart_)
        chart_->RemoveSeries(this);
    if (chart)
        chart->AddSeries(this);
}

void CChartSeries::Assign(const CChartSeries& source)
{
    if (&source == this)
        return;
    x_ = source.x_;
    y_ = source.y_;
    labels_ = source.labels_;
    colors_ = source.colors_;
    lifts_ = source.lifts_;
    // Also sends the one notification for the copied points.
    AssignLook(source);
}

void CChartSeries::AppendPoints(const CChartSeries& source, int from, int to)
{
    if (&source == this)
        return;
    from = std::max(from, 0);
    to = std::min(to, source.Count());
    if (from >= to)
        return;
    // Points already here get a lift of 0 first, or the appended lifts would land at the wrong
    // indices.
    if (!source.lifts_.empty() && lifts_.empty())
        lifts_.assign(static_cast<size_t>(Count()), 0);
    for (int i = from; i < to; ++i) {
        const size_t k = static_cast<size_t>(i);
        // Count() follows x_ and has grown by the next line, which is why y_ is asked for its own
        // count. Points go to the end even in an ordered series, so the pieces must arrive in
        // rising x.
        x_.Insert(Count(), source.x_.values_[k]);
        y_.Insert(y_.Count(), source.y_.values_[k]);
        labels_.push_back(source.labels_[k]);
        colors_.push_back(source.colors_[k]);
        if (!lifts_.empty())
            lifts_.push_back(source.LabelLift(i));
    }
    Changed();
}

void CChartSeries::AssignLook(const CChartSeries& source)
{
    if (&source == this)
        return;
    ordered_ = source.ordered_;
    active_ = source.active_;
    tag_ = source.tag_;
    title_ = source.title_;
    color_ = source.color_;
    penWidth_ = source.penWidth_;
    penStyle_ = source.penStyle_;
    lineVisible_ = source.lineVisible_;
    stairs_ = source.stairs_;
    invertedStairs_ = source.invertedStairs_;
    pointer_ = source.pointer_;
    marks_ = source.marks_;
    valueFormat_ = source.valueFormat_;
    horizAxis_ = source.horizAxis_;
    vertAxis_ = source.vertAxis_;
    Changed();
}

void CChartSeries::SetPenWidth(int width)
{
    // Width 0 is allowed and makes DrawSeries draw no line.
    penWidth_ = std::clamp(width, 0, 100);
    Changed();
}

void CChartSeries::SetPointers(const Pointer& pointer)
{
    pointer_ = pointer;
    pointer_.Width = std::clamp(pointer_.Width, 1, 100);
    pointer_.Height = std::clamp(pointer_.Height, 1, 100);
    Changed();
}

