#pragma once
// Mean and standard deviation of finite readings that stay finite wherever
// the answer is: the plain sums, in the readings' order, wherever they stay
// in the range, else the same figures from readings scaled by a power of two.
#include <algorithm>
#include <cmath>
#include <cstddef>

// Where value lies between low and high: 0 at low, 1 at high, in
// proportion between and beyond. Finite for finite values wherever the
// answer is, also where a distance between them passes the largest real
// (the halves' distances then).
inline double FiniteShare(double value, double low, double high)
{
    const double share = (value - low) / (high - low);
    if (std::isfinite(share) || !std::isfinite(value) || !std::isfinite(low) || !std::isfinite(high))
        return share;
    return (value / 2 - low / 2) / (high / 2 - low / 2);
}

// A running sum of finite readings whose mean stays finite: the plain sum,
// and beside it the readings scaled by 2^-64 (exact, apart from readings
// below 2^-958, which matter only where the plain sum is finite), whose sum
// cannot leave the range for fewer than 2^64 readings.
class FiniteSum {
public:
    void Add(double v)
    {
        plain_ += v;
        scaled_ += v * 0x1p-64;
        ++count_;
    }
    std::size_t Count() const { return count_; }
    // The mean of the readings added; 0 without any.
    double Mean() const
    {
        if (count_ == 0)
            return 0.0;
        const double n = static_cast<double>(count_);
        return std::isfinite(plain_) ? plain_ / n : scaled_ / n * 0x1p64;
    }

private:
    double plain_ = 0, scaled_ = 0;
    std::size_t count_ = 0;
};

// The mean of the readings that are not NaN; 0 without any.
template <class Range>
double FiniteMean(const Range& values)
{
    FiniteSum sum;
    for (const double v : values)
        if (!std::isnan(v))
            sum.Add(v);
    return sum.Mean();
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
