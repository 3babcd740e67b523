#pragma once
// Millisecond time stamps, sleeps, timers and the wall clock, from one
// source that tests can replace (a fixed or stepping clock instead of real
// time).
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A one-shot timer of a clock: after Start(ms) it calls its handler once,
// on the thread that made it, when ms of its clock have passed; the handler
// starts it again to repeat. Start on a started timer starts it anew.
// Destroying it stops it, also from inside its own handler.
class ClockTimer {
public:
    virtual ~ClockTimer() = default;
    virtual void Start(uint32_t ms) = 0;
    virtual void Stop() = 0;
    virtual bool Active() const = 0;
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    // Monotonic milliseconds since an arbitrary start.
    virtual uint64_t TickMs() = 0;
    // The same in microseconds, for waits of a few bytes' time on a fast
    // line; a clock that knows only milliseconds gives those.
    virtual uint64_t TickUs() { return TickMs() * 1000; }
    virtual void SleepMs(uint32_t ms) = 0;
    // Local date and time as days since 30.12.1899.
    virtual double LocalNow() = 0;
    // The local date and time with its offset from UTC (in days: local
    // minus UTC), read at one instant. A clock that knows no zone keeps
    // local time as UTC.
    virtual void LocalNowAndOffset(double& local, double& offset)
    {
        local = LocalNow();
        offset = 0.0;
    }
    // A timer on this clock. The default is a timer of the calling thread's
    // event loop on real time.
    virtual std::unique_ptr<ClockTimer> NewTimer(std::function<void()> handler);
};

// The real clock: steady clock, thread sleep, local time of the system.
// The system's time zone is read again at every reading, so a zone changed
// while the program runs counts from the next time stamp on.
class SystemClock : public ClockSource {
public:
    uint64_t TickMs() override;
    uint64_t TickUs() override;
    void SleepMs(uint32_t ms) override;
    double LocalNow() override;
    void LocalNowAndOffset(double& local, double& offset) override;
};

// The offset from UTC (days, local minus UTC) that the system's time zone
// gives at the UTC instant utc (days since 30.12.1899), read afresh.
double LocalZoneOffsetAt(double utc);

// A clock that moves only when told to, or by each sleep. Its timers fire
// only when the test moves the time with Advance or RunNextTimer, on the
// test's thread; a sleep moves the time without firing them, as a real
// sleep holds up the timers of its thread. Timers it made stop working when
// it goes.
class ManualClock : public ClockSource {
public:
    explicit ManualClock(uint64_t startMs = 1000, double now = 45000.5) : tick_(startMs), now_(now) {}
    ~ManualClock() override;
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    uint64_t TickMs() override { return tick_; }
    void SleepMs(uint32_t ms) override { Move(ms); }
    double LocalNow() override { return now_; }
    std::unique_ptr<ClockTimer> NewTimer(std::function<void()> handler) override;
    // Moves the time on by ms; each timer that comes due on the way fires
    // at its time, earliest first.
    void Advance(uint64_t ms);
    // Moves the time to the earliest started timer (not back) and fires it;
    // false when no timer is started.
    bool RunNextTimer();
    void SetNow(double now) { now_ = now; }

protected:
    // How long a timer started for ms waits on this clock. A test clock whose
    // timers come early (as a short sleep would) gives less.
    virtual uint64_t TimerWait(uint32_t ms) { return ms; }

private:
    class Timer;
    void Move(uint64_t ms)
    {
        tick_ += ms;
        now_ += static_cast<double>(ms) / 86400000.0;
    }
    // The started timer due first, or nullptr.
    Timer* NextDue() const;
    void Fire(Timer& timer);

    uint64_t tick_;
    double now_;
    std::vector<Timer*> timers_; // every living timer of this clock
};

ClockSource& CurrentClock();
// Replaces the clock (nullptr restores the system clock). The caller keeps ownership.
void SetClockSource(ClockSource* clock);

inline uint64_t TickMs() { return CurrentClock().TickMs(); }
inline uint64_t TickUs() { return CurrentClock().TickUs(); }
inline void SleepMs(uint32_t ms) { CurrentClock().SleepMs(ms); }
