#pragma once
// Values tests feed in to check how code treats gaps, overflows and the ends
// of the range of reals.
#include <chrono>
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
                                            1e300,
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
