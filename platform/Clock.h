#pragma once
// Millisecond time stamps, sleeps and the wall clock, from one source that
// tests can replace (a fixed or stepping clock instead of real time).
#include <cstdint>

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual uint64_t TickMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
    // Local date and time as days since 30.12.1899.
    virtual double LocalNow() = 0;
};

// The real clock: steady clock, thread sleep, local time of the system.
class SystemClock : public ClockSource {
public:
    uint64_t TickMs() override;
    void SleepMs(uint32_t ms) override;
    double LocalNow() override;
};

// A clock that moves only when told to, or by each sleep.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(uint64_t startMs = 1000, double now = 45000.5) : tick_(startMs), now_(now) {}
    uint64_t TickMs() override { return tick_; }
    void SleepMs(uint32_t ms) override { Advance(ms); }
    double LocalNow() override { return now_; }
    void Advance(uint64_t ms)
    {
        tick_ += ms;
        now_ += static_cast<double>(ms) / 86400000.0;
    }
    void SetNow(double now) { now_ = now; }

private:
    uint64_t tick_;
    double now_;
};

ClockSource& CurrentClock();
// Replaces the clock (nullptr restores the system clock). The caller keeps ownership.
void SetClockSource(ClockSource* clock);

inline uint64_t TickMs() { return CurrentClock().TickMs(); }
inline void SleepMs(uint32_t ms) { CurrentClock().SleepMs(ms); }
