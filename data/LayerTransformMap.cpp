#include "data/LayerTransformMap.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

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

CDoubleVectorVector DistinctValues(const CDoubleVectorVector& values)
{
    // An open hash table of the values' bit patterns; all ones (a NaN no
    // arithmetic makes) marks a free slot and is kept apart when met.
    constexpr uint64_t kFree = ~uint64_t{0};
    std::vector<uint64_t> slots(1024, kFree);
    size_t used = 0;
    bool freePatternMet = false;
    CDoubleVector distinct;
    auto slotOf = [](uint64_t bits, size_t mask) {
        bits ^= bits >> 31; // mixes the exponent and the high mantissa into the low bits
        bits *= 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(bits >> 32) & mask;
    };
    auto insert = [&](uint64_t bits) {
        const size_t mask = slots.size() - 1;
        for (size_t at = slotOf(bits, mask);; at = (at + 1) & mask) {
            if (slots[at] == bits)
                return false;
            if (slots[at] == kFree) {
                slots[at] = bits;
                return true;
            }
        }
    };
    for (const CDoubleVector& column : values) {
        for (double v : column) {
            const uint64_t bits = std::bit_cast<uint64_t>(v);
            if (bits == kFree) {
                if (!std::exchange(freePatternMet, true))
                    distinct.push_back(v);
                continue;
            }
            if (!insert(bits))
                continue;
            distinct.push_back(v);
            if (++used * 2 > slots.size()) {
                slots.assign(slots.size() * 2, kFree);
                for (double kept : distinct)
                    if (std::bit_cast<uint64_t>(kept) != kFree)
                        insert(std::bit_cast<uint64_t>(kept));
            }
        }
    }
    return {std::move(distinct)};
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
