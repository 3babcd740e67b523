#pragma once
// Sums, means, midpoints, shares and standard deviations of finite readings
// that stay finite wherever the answer is: the plain sums, in the readings'
// order, wherever they stay in the range, else the same figures from
// readings scaled by a power of two.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <span>

// The midpoint of a and b: (a + b) / 2, or the sum of the halves where the
// sum leaves the range (two readings near the largest real).
inline double FiniteMidpoint(double a, double b)
{
    const double sum = a + b;
    return std::isfinite(sum) ? sum / 2 : a / 2 + b / 2;
}

// (a1 - a0) / (b1 - b0), a slope or a share: the halves' differences where
// either difference leaves the range (a class from -1e308 to 1e308).
inline double FiniteRatio(double a1, double a0, double b1, double b0)
{
    const double rise = a1 - a0, run = b1 - b0;
    if (std::isfinite(rise) && std::isfinite(run))
        return rise / run;
    return (a1 / 2 - a0 / 2) / (b1 / 2 - b0 / 2);
}

// Where value lies on the way from low to high (0 at low, 1 at high).
inline double FiniteShare(double value, double low, double high)
{
    return FiniteRatio(value, low, high, low);
}

// The point k parts of parts along the way from low to high,
// low + (high - low) / parts * k, where the span leaves the range taken from
// the halves' span added twice: the point lies between the ends; the k-th
// of k parts is high.
inline double FiniteStep(double low, double high, double parts, double k)
{
    // The far end itself: low plus a span that is rounded gives another
    // value wherever low is large against high.
    if (k == parts)
        return high;
    const double span = high - low;
    if (std::isfinite(span))
        return low + span / parts * k;
    const double half = (high / 2 - low / 2) / parts * k;
    return low + half + half;
}

// factor * x / divisor wherever the answer is finite: the operands' binary
// exponents are set apart, so that no product or quotient on the way leaves
// the range or falls below the normal reals. Within the normal range the
// answer is the plain one, digit for digit.
inline double FiniteScaled(double factor, double x, double divisor)
{
    if (!std::isfinite(factor) || !std::isfinite(x) || !std::isfinite(divisor) || divisor == 0)
        return factor * x / divisor;
    int factorExponent = 0, xExponent = 0, divisorExponent = 0;
    const double f = std::frexp(factor, &factorExponent);
    const double v = std::frexp(x, &xExponent);
    const double d = std::frexp(divisor, &divisorExponent);
    return std::ldexp(f * v / d, factorExponent + xExponent - divisorExponent);
}

// A share x of k parts on the other base: x k / (k + x) from the dry base
// to the wet one, x k / (k - x) back, finite wherever the answer is (about
// k where x lies near the largest real). False where the other base has no
// such share: k + x, or k - x, not above 0.
inline bool OtherBaseShare(double x, double k, bool fromDry, double& result)
{
    const double denominator = fromDry ? k + x : k - x;
    if (!(denominator > 0))
        return false;
    result = FiniteScaled(k, x, denominator);
    return std::isfinite(result);
}

// A sum that keeps beside it what each addition rounds away (each such
// part is exact: the larger term's rounding of the smaller one), so that
// many terms sum as if rounded once: readings that cancel (halves of a
// value and its negative) leave their exact difference, not the rounding
// of their running sum. Once the sum leaves the range it stays beyond it.
class CompensatedSum {
public:
    void Add(double v)
    {
        const double sum = sum_ + v;
        lost_ += std::fabs(sum_) >= std::fabs(v) ? (sum_ - sum) + v : (v - sum) + sum_;
        sum_ = sum;
    }
    // The terms of other added after these (a sum beyond the range has
    // nothing kept aside).
    void Add(const CompensatedSum& other)
    {
        Add(other.sum_);
        if (std::isfinite(other.sum_))
            Add(other.lost_);
    }
    double Value() const { return std::isfinite(sum_) ? sum_ + lost_ : sum_; }
    // Value() / n rounded once: the quotient of the running sum, corrected
    // by what its rounding left (exact) and the part kept aside.
    double Over(double n) const
    {
        const double q = sum_ / n;
        if (!std::isfinite(q) || q == 0)
            return Value() / n;
        return q + (std::fma(-q, n, sum_) + lost_) / n;
    }
    // Whether Value is finite: the part kept aside can carry a sum just
    // below the largest real beyond it.
    bool Finite() const { return std::isfinite(Value()); }

private:
    double sum_ = 0, lost_ = 0;
};

// A running sum of finite readings whose mean stays finite: the sum, and
// beside it the readings scaled by 2^-64, whose sum cannot leave the range
// for fewer than 2^64 readings, with the digits the scaling drops from
// readings below 2^-958 summed apart (exact, each below 2^-1010): a sum
// that leaves the range and comes back by readings that cancel keeps them.
// All three sums are compensated: a million readings of 1e308 have the mean
// 1e308 within its last place, halves of a reading and its negative the
// mean 0, the largest real with readings below half its last place the mean
// of them all.
class FiniteSum {
public:
    void Add(double v)
    {
        plain_.Add(v);
        const double scaled = v * 0x1p-64;
        scaled_.Add(scaled);
        dropped_.Add(v - scaled * 0x1p64);
        ++count_;
    }
    // The readings of other added after these.
    void Add(const FiniteSum& other)
    {
        plain_.Add(other.plain_);
        scaled_.Add(other.scaled_);
        dropped_.Add(other.dropped_);
        count_ += other.count_;
    }
    std::size_t Count() const { return count_; }
    // The mean of the readings added; 0 without any.
    double Mean() const { return count_ == 0 ? 0.0 : Over(static_cast<double>(count_)); }
    // The sum of the readings added divided by n, finite wherever that is.
    double Over(double n) const
    {
        if (plain_.Finite())
            return plain_.Over(n);
        return scaled_.Over(n) * 0x1p64 + dropped_.Over(n);
    }
    // Whether the readings added sum to exactly 0.
    bool Zero() const
    {
        return plain_.Finite() ? plain_.Value() == 0 : scaled_.Value() == 0 && dropped_.Value() == 0;
    }

private:
    CompensatedSum plain_, scaled_, dropped_;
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

inline double FiniteMean(std::initializer_list<double> values)
{
    return FiniteMean<std::initializer_list<double>>(values);
}

// The standard deviation around mean of the readings that are not NaN (the
// root of the mean square distance); 0 without any.
template <class Range>
double FiniteStdDev(const Range& values, double mean)
{
    CompensatedSum squared;
    std::size_t count = 0;
    bool wide = false;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        squared.Add((mean - v) * (mean - v));
        wide = wide || !std::isfinite(mean - v);
        ++count;
    }
    if (count == 0)
        return 0.0;
    // Squares below 1e-250 may have lost digits or vanished below the
    // smallest real; sums beyond the largest run to infinity.
    const double sum = squared.Value();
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
    CompensatedSum squares;
    for (const double v : values) {
        if (std::isnan(v))
            continue;
        const double d = distance(v) / largest;
        squares.Add(d * d);
    }
    // The deviation is at most half the readings' range: finite.
    return largest * std::sqrt(squares.Value() / static_cast<double>(count)) * (wide ? 2 : 1);
}
