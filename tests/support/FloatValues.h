#pragma once
// Values tests feed in to check how code treats gaps, overflows and the ends
// of the range of reals.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();
inline constexpr double kLargest = std::numeric_limits<double>::max();
inline constexpr double kSmallest = std::numeric_limits<double>::denorm_min();

// Finite magnitudes from the smallest subnormal to the largest real: the
// tables of range tests run over each with either sign.
inline const std::vector<double>& EndMagnitudes()
{
    static const std::vector<double> values{kSmallest,
                                            1e-320,
                                            std::numeric_limits<double>::min(),
                                            1e-300,
                                            1e-15,
                                            1,
                                            1e15,
                                            1e40,
                                            1e150,
                                            1e152,
                                            1e154,
                                            1e300,
                                            1e305,
                                            1e307,
                                            6.666666666666667e307,
                                            1e308,
                                            1.797693134862315e308,
                                            kLargest};
    return values;
}

// Ranges (low, high) over the ends: zero width at each value, from each
// value's negative to itself, from 0 to it and from it to the largest real.
struct EndRange {
    double Low, High;
};
inline std::vector<EndRange> EndRanges()
{
    std::vector<EndRange> ranges;
    for (double v : EndMagnitudes())
        for (EndRange r : {EndRange{v, v}, EndRange{-v, -v}, EndRange{-v, v}, EndRange{0, v}, EndRange{-v, 0},
                           EndRange{v, kLargest}, EndRange{-kLargest, -v}})
            ranges.push_back(r);
    return ranges;
}

// Sets of readings over the magnitudes: each magnitude a with each b of
// either sign twice, with b and -a (what cancels), and b with a three
// times; first the largest real with readings below half its last place,
// whose rounding kept aside alone leaves the range, and sums that leave the
// range and come back.
inline std::vector<std::vector<double>> EndReadingSets()
{
    std::vector<std::vector<double>> sets{{kLargest, 9e291, 9e291},
                                          {-kLargest, -9e291, -9e291},
                                          {kLargest, kLargest, -kLargest},
                                          {kLargest, 9.9e291, 9.9e291, -kLargest},
                                          {kLargest, kLargest, -kLargest, -kLargest, 1e-320}};
    for (const double a : EndMagnitudes())
        for (const double b : EndMagnitudes())
            for (const double sign : {1.0, -1.0})
                for (const std::vector<double>& set : std::initializer_list<std::vector<double>>{
                         {a, sign * b, sign * b}, {a, sign * b, -a}, {sign * b, a, a, a}})
                    sets.push_back(set);
    return sets;
}

// The exact sum and mean of readings in the wider type, the largest first
// so that what cancels is kept.
inline long double ExactSum(std::vector<double> values)
{
    std::sort(values.begin(), values.end(), [](double x, double y) { return std::fabs(x) > std::fabs(y); });
    long double sum = 0;
    for (const double v : values)
        sum += v;
    return sum;
}
inline long double ExactMean(const std::vector<double>& values)
{
    std::vector<double> ordered = values;
    std::sort(ordered.begin(), ordered.end(), [](double x, double y) { return std::fabs(x) > std::fabs(y); });
    long double mean = 0;
    for (const double v : ordered)
        mean += static_cast<long double>(v) / static_cast<long double>(values.size());
    return mean;
}

// The readings as text, for a failure's message.
inline std::string ReadingsText(const std::vector<double>& values)
{
    std::string text;
    for (const double v : values) {
        char number[40];
        std::snprintf(number, sizeof number, "%.17g ", v);
        text += number;
    }
    return text;
}

// Whether got is the exact answer within the rounding of a double (or
// places of the smallest subnormal); an exact answer beyond the largest
// real is the infinity of its sign.
inline ::testing::AssertionResult NearExact(double got, long double exact, double places = 1)
{
    const double expected = static_cast<double>(exact);
    const bool close = std::isinf(expected)
                           ? got == expected
                           : std::fabs(got - expected) <= std::max(1e-15 * std::fabs(expected), places * kSmallest);
    if (close)
        return ::testing::AssertionSuccess();
    char text[100];
    std::snprintf(text, sizeof text, "%.17g where %.17g is due", got, expected);
    return ::testing::AssertionFailure() << text;
}

// A bound on a step that could loop for good: when the step has not ended
// within the bound, the test program stops with the step's name instead of
// hanging. The bound measures nothing; it is far above what any machine needs.
class HangGuard {
public:
    explicit HangGuard(std::string step, std::chrono::seconds bound = std::chrono::seconds(120))
        : step_(std::move(step)), watcher_([this, bound] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, bound, [this] { return done_; })) {
                  std::fprintf(stderr, "HangGuard: '%s' did not end within %lld s\n", step_.c_str(),
                               static_cast<long long>(bound.count()));
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {
    }
    ~HangGuard()
    {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        watcher_.join();
    }
    HangGuard(const HangGuard&) = delete;
    HangGuard& operator=(const HangGuard&) = delete;

private:
    std::string step_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread watcher_;
};
