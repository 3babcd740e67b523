#pragma once
// Mean and standard deviation of finite readings that stay finite wherever
// the answer is: the plain sums first, in the readings' order, and only where
// a sum runs beyond the largest real (readings near it) the same figures from
// readings scaled down by a power of two, which is exact.
#include <algorithm>
#include <cmath>
#include <cstddef>

// The mean of the readings that are not NaN; 0 without any.
template <class Range>
double FiniteMean(const Range& values)
{
    double sum = 0;
    std::size_t count = 0;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        sum += v;
        ++count;
    }
    if (count == 0)
        return 0.0;
    if (std::isfinite(sum))
        return sum / static_cast<double>(count);
    // Each reading scaled by 2^-e with 2^e >= count: the scaled sum stays
    // within the largest real, its mean (as large as the largest reading at
    // most) scaled back does too.
    const int e = static_cast<int>(std::ceil(std::log2(static_cast<double>(count)))) + 1;
    double scaled = 0;
    for (const double v : values)
        if (!std::isnan(v))
            scaled += std::ldexp(v, -e);
    return std::ldexp(scaled / static_cast<double>(count), e);
}

// The standard deviation around mean of the readings that are not NaN (the
// root of the mean square distance); 0 without any.
template <class Range>
double FiniteStdDev(const Range& values, double mean)
{
    double sum = 0;
    std::size_t count = 0;
    bool wide = false;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        sum += (mean - v) * (mean - v);
        wide = wide || !std::isfinite(mean - v);
        ++count;
    }
    if (count == 0)
        return 0.0;
    // Squares below 1e-250 may have lost digits or vanished below the
    // smallest real; sums beyond the largest run to infinity.
    if (std::isfinite(sum) && sum > 1e-250)
        return std::sqrt(sum / static_cast<double>(count));
    // The distances relative to the largest one, so that no square leaves
    // the range; where a distance itself would, the halves' distances.
    auto distance = [mean, wide](double v) { return wide ? mean / 2 - v / 2 : mean - v; };
    double largest = 0;
    for (const double v : values)
        if (!std::isnan(v))
            largest = std::max(largest, std::fabs(distance(v)));
    if (!(largest > 0))
        return largest == 0 ? 0.0 : largest;
    double squares = 0;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        const double d = distance(v) / largest;
        squares += d * d;
    }
    // The deviation is at most half the readings' range: finite.
    return largest * std::sqrt(squares / static_cast<double>(count)) * (wide ? 2 : 1);
}
