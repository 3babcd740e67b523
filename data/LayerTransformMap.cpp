#include "data/LayerTransformMap.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>

bool MapThroughCurve(const TransformCurve& curve, double v, double& w)
{
    for (size_t k = 1; k < curve.size(); ++k) {
        const TransformCurvePoint& a = curve[k - 1];
        const TransformCurvePoint& b = curve[k];
        if (!(a.Primary <= v && v <= b.Primary) || !(b.Primary > a.Primary))
            continue;
        w = a.Destination + (b.Destination - a.Destination) * (v - a.Primary) / (b.Primary - a.Primary);
        if (std::isfinite(w))
            return true;
    }
    w = v;
    return false;
}

void TransformValuePass(CDoubleVectorVector& values, const TransformCurve* curve, bool apply,
                        std::vector<TransformValuePoint>& points, double& primaryMin, double& primaryMax)
{
    for (CDoubleVector& column : values) {
        for (double& cell : column) {
            const double v = cell;
            if (!IsDefinedValue(v))
                continue;
            if (!curve) {
                points.push_back({v, v});
                if (primaryMin == MF_NO_VALUE && primaryMax == MF_NO_VALUE)
                    primaryMin = primaryMax = v;
                primaryMin = std::min(primaryMin, v);
                primaryMax = std::max(primaryMax, v);
                continue;
            }
            double w = v;
            if (!MapThroughCurve(*curve, v, w))
                continue;
            points.push_back({w, v});
            if (apply)
                cell = w;
        }
    }
}

double TransformPrimaryRangeMax(double primaryMax, double saturation)
{
    if (primaryMax > 100)
        return 4000;
    if (IsDefinedValue(saturation) && std::isfinite(saturation))
        return std::max(primaryMax, saturation);
    return primaryMax;
}

bool ReadTransformNumber(const std::string& text, double& value)
{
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
        int gaps = 1;
        int below = m + 1;
        while (below < count && !ReadTransformNumber(column[static_cast<size_t>(below)], next)) {
            ++gaps;
            ++below;
        }
        if (below >= count)
            continue;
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
    for (int m = 2; m <= count - 2; ++m)
        column[static_cast<size_t>(m)] = TransformInnerText(first + (last - first) / steps * (m - 1));
}
