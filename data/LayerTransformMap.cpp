/*
 * Maps matrix values through a piecewise linear curve, thins the resulting points for a chart, and
 * computes texts for the support-point table. The value pass and the picture builder both send
 * defined cells through MapThroughCurve and leave out those that no segment encloses, so they draw
 * on the same values. Only the value pass can change the matrix, and only with a curve and apply
 * set. The table functions work on text columns with the first point in row 1 and the last point
 * in the last row. Nothing is kept between calls; results travel through arguments and return
 * values.
 */
#include "data/LayerTransformMap.h"

#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

bool MapThroughCurve(const TransformCurve& curve, double v, double& w)
{
    for (size_t k = 1; k < curve.size(); ++k) {
        const TransformCurvePoint& a = curve[k - 1];
        const TransformCurvePoint& b = curve[k];
        // A segment whose primary values fall is skipped like one without width. A value on the
        // border of two usable segments belongs to the earlier one.
        if (!(a.Primary <= v && v <= b.Primary) || !(b.Primary > a.Primary))
            continue;
        // With primary 0 to 50 and destination 10 to 30, v = 25 gives 10 + 20 * 25 / 50 = 20.
        w = a.Destination + (b.Destination - a.Destination) * (v - a.Primary) / (b.Primary - a.Primary);
        // Ends so far apart that the product leaves the range: the share of
        // the way, then the halves of the destinations' distance.
        if (!std::isfinite(w))
            w = (a.Destination / 2 + FiniteShare(v, a.Primary, b.Primary) * (b.Destination / 2 - a.Destination / 2)) * 2;
        if (std::isfinite(w))
            return true;
    }
    w = v;
    return false;
}

void TransformValuePass(CDoubleVectorVector& values, const TransformCurve* curve, bool apply,
                        std::vector<TransformValuePoint>* points, double& primaryMin, double& primaryMax)
{
    for (CDoubleVector& column : values) {
        PulseMessages();
        for (double& cell : column) {
            // A copy, because cell may be overwritten below while the point still needs the value
            // from before the mapping. Applying a curve twice therefore maps the already mapped
            // values again.
            const double v = cell;
            if (!IsDefinedValue(v))
                continue;
            if (!curve) {
                if (points)
                    points->push_back({v, v});
                if (primaryMin == MF_NO_VALUE && primaryMax == MF_NO_VALUE)
                    primaryMin = primaryMax = v;
                primaryMin = std::min(primaryMin, v);
                primaryMax = std::max(primaryMax, v);
                continue;
            }
            double w = v;
            if (!MapThroughCurve(*curve, v, w))
                continue;
            if (points)
                points->push_back({w, v});
            if (apply)
                cell = w;
        }
    }
}

namespace {

// The cells of one side of the picture's grid: 0 below the range (and for
// what is no number), 1 .. kTransformPictureCells inside, one more above.
class PictureGridSide {
public:
    PictureGridSide(double low, double high)
        // Halves keep the width finite for every pair of finite ends.
        : low_(low / 2), scale_(kTransformPictureCells / (high / 2 - low / 2))
    {
        // Also catches a reversed range and a width so small that the quotient overflows. With
        // scale 0 every finite v gives t = 0 and lands in cell 1.
        if (!std::isfinite(scale_) || !(scale_ > 0))
            scale_ = 0; // no width: one cell
    }
    static constexpr size_t kCount = kTransformPictureCells + 2;
    size_t Cell(double v) const
    {
        // For a range of 0 to 1024 the scale is 4096 / 512 = 8: v = 256 gives t = 1024 and cell
        // 1025, v = 1024 gives t = 4096 and cell 4096, v = 1025 gives cell 4097.
        const double t = (v / 2 - low_) * scale_;
        if (!(t >= 0))
            return 0;
        if (t < kTransformPictureCells)
            return 1 + static_cast<size_t>(t);
        return t == kTransformPictureCells ? kTransformPictureCells : kCount - 1; // the upper end is inside
    }

private:
    double low_;
    double scale_;
};

} // namespace

std::vector<TransformValuePoint> TransformPicturePoints(const CDoubleVectorVector& values, const TransformCurve* curve,
                                                        double xLow, double xHigh, double yLow, double yHigh)
{
    const PictureGridSide across(xLow, xHigh), up(yLow, yHigh);
    // One bit per grid cell, rounded up to whole words: 4098 * 4098 bits need 262401 words, about
    // 2 MB.
    std::vector<uint64_t> taken((PictureGridSide::kCount * PictureGridSide::kCount + 63) / 64);
    std::vector<TransformValuePoint> points;
    TransformValuePoint lowest{0, 0}, highest{0, 0};
    bool any = false;
    for (const CDoubleVector& column : values) {
        PulseMessages();
        for (const double v : column) {
            if (!IsDefinedValue(v))
                continue;
            double w = v;
            if (curve && !MapThroughCurve(*curve, v, w))
                continue;
            const TransformValuePoint point{w, v};
            // The extremes are tracked before the grid test, since the point with the smallest or
            // largest y may fall into a cell that is already taken and be dropped there.
            if (!any || v < lowest.Y)
                lowest = point;
            if (!any || v > highest.Y)
                highest = point;
            any = true;
            const size_t cell = across.Cell(w) * PictureGridSide::kCount + up.Cell(v);
            uint64_t& word = taken[cell / 64];
            const uint64_t bit = uint64_t{1} << (cell % 64);
            if (word & bit)
                continue;
            word |= bit;
            points.push_back(point);
        }
    }
    // Compares bit patterns, so an extreme counts as present only if exactly this point was kept,
    // not a neighbour from the same cell.
    auto same = [](const TransformValuePoint& a, const TransformValuePoint& b) {
        return std::bit_cast<uint64_t>(a.X) == std::bit_cast<uint64_t>(b.X)
               && std::bit_cast<uint64_t>(a.Y) == std::bit_cast<uint64_t>(b.Y);
    };
    for (const TransformValuePoint& extreme : {lowest, highest})
        if (any && std::none_of(points.begin(), points.end(), [&](const auto& p) { return same(p, extreme); }))
            points.push_back(extreme);
    std::sort(points.begin(), points.end(), [](const TransformValuePoint& a, const TransformValuePoint& b) {
        return a.X < b.X || (a.X == b.X && a.Y < b.Y);
    });
    return points;
}

double TransformPrimaryRangeMax(double primaryMax, double saturation)
{
    // The limit itself does not jump: 100 with a saturation of 120 gives 120, while 101 gives 4000
    // whatever the saturation.
    if (primaryMax > 100)
        return 4000;
    if (IsDefinedValue(saturation) && std::isfinite(saturation))
        return std::max(primaryMax, saturation);
    return primaryMax;
}

bool ReadTransformNumber(const std::string& text, double& value)
{
    // An infinite result is refused too, but value may already hold it then, so callers use value
    // only after true.
    return TryStrToFloat(text, value) && std::isfinite(value);
}

std::string TransformEndText(double value) { return FloatToStr(value); }

std::string TransformInnerText(double value) { return FormatFloat("0.###", value); }

void FillAddedInnerPoints(std::vector<std::string>& column)
{
    const int count = static_cast<int>(column.size());
    for (int m = 2; m <= count - 2; ++m) {
        if (!column[static_cast<size_t>(m)].empty())
            continue;
        double previous = 0, next = 0;
        if (!ReadTransformNumber(column[static_cast<size_t>(m - 1)], previous))
            continue;
        // Counts the cells down to the next readable one. Unreadable text on the way counts as a
        // gap and is overwritten; without a readable cell below, the gap stays as it is.
        int gaps = 1;
        int below = m + 1;
        while (below < count && !ReadTransformNumber(column[static_cast<size_t>(below)], next)) {
            ++gaps;
            ++below;
        }
        if (below >= count)
            continue;
        // Two gaps between 10 and 40 give steps of 30 / 3 = 10, hence 20 and 30. The loop ends
        // above the readable cell, so the last row is never written.
        for (int row = m; row < m + gaps; ++row)
            column[static_cast<size_t>(row)] = TransformInnerText(previous + (next - previous) / (gaps + 1) * (row - m + 1));
    }
}

void SpreadInnerPoints(std::vector<std::string>& column)
{
    const int count = static_cast<int>(column.size());
    if (count < 3)
        return;
    double first = 0, last = 0;
    if (!ReadTransformNumber(column[1], first) || !ReadTransformNumber(column[static_cast<size_t>(count - 1)], last))
        return;
    const int steps = count - 2;
    // Replaces inner cells whatever they hold. Five rows with ends 0 and 90 have 3 steps, so rows
    // 2 and 3 become 30 and 60.
    for (int m = 2; m <= count - 2; ++m)
        column[static_cast<size_t>(m)] = TransformInnerText(first + (last - first) / steps * (m - 1));
}
