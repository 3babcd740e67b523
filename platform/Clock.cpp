#include "platform/Clock.h"

#include "platform/Numbers.h"

#include <QObject>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>

namespace {
SystemClock g_system;
std::atomic<ClockSource*> g_clock{&g_system};

// A single-shot QTimer of the thread that made it.
class EventLoopTimer final : public ClockTimer {
public:
    explicit EventLoopTimer(std::function<void()> handler)
        : timer_(std::make_unique<QTimer>()), handler_(std::make_shared<std::function<void()>>(std::move(handler))),
          firing_(std::make_shared<int>(0))
    {
        timer_->setSingleShot(true);
        // The steady pace of a sleeping loop, not the coarse one of a
        // timer that may come 5 % early or late.
        timer_->setTimerType(Qt::PreciseTimer);
        // The connection holds the handler, so that it lives to the end of a
        // call in which this timer is destroyed.
        QObject::connect(timer_.get(), &QTimer::timeout, [handler = handler_, firing = firing_] {
            ++*firing;
            (*handler)();
            --*firing;
        });
    }

    ~EventLoopTimer() override
    {
        // Destroyed inside its handler: the QTimer is still in the event
        // that fired it, so the event loop deletes it.
        if (*firing_ > 0) {
            timer_->stop();
            timer_.release()->deleteLater();
        }
    }

    void Start(uint32_t ms) override { timer_->start(static_cast<int>(std::min<uint32_t>(ms, INT32_MAX))); }
    void Stop() override { timer_->stop(); }
    bool Active() const override { return timer_->isActive(); }

private:
    std::unique_ptr<QTimer> timer_;
    std::shared_ptr<std::function<void()>> handler_;
    std::shared_ptr<int> firing_;
};
} // namespace

std::unique_ptr<ClockTimer> ClockSource::NewTimer(std::function<void()> handler)
{
    return std::make_unique<EventLoopTimer>(std::move(handler));
}

class ManualClock::Timer final : public ClockTimer {
public:
    Timer(ManualClock* clock, std::function<void()> handler) : clock_(clock), handler_(std::move(handler))
    {
        clock_->timers_.push_back(this);
    }
    ~Timer() override
    {
        if (clock_)
            std::erase(clock_->timers_, this);
    }
    void Start(uint32_t ms) override
    {
        if (!clock_)
            return;
        due_ = clock_->tick_ + clock_->TimerWait(ms);
        active_ = true;
    }
    void Stop() override { active_ = false; }
    bool Active() const override { return active_; }

private:
    friend class ManualClock;
    ManualClock* clock_;
    std::function<void()> handler_;
    uint64_t due_ = 0;
    bool active_ = false;
};

ManualClock::~ManualClock()
{
    for (Timer* timer : timers_) {
        timer->clock_ = nullptr;
        timer->active_ = false;
    }
}

std::unique_ptr<ClockTimer> ManualClock::NewTimer(std::function<void()> handler)
{
    return std::make_unique<Timer>(this, std::move(handler));
}

ManualClock::Timer* ManualClock::NextDue() const
{
    Timer* next = nullptr;
    for (Timer* timer : timers_)
        if (timer->active_ && (!next || timer->due_ < next->due_))
            next = timer;
    return next;
}

void ManualClock::Fire(Timer& timer)
{
    if (timer.due_ > tick_)
        Move(timer.due_ - tick_);
    timer.active_ = false;
    // A copy: the handler may destroy its timer.
    const std::function<void()> handler = timer.handler_;
    handler();
}

void ManualClock::Advance(uint64_t ms)
{
    const uint64_t until = tick_ + ms;
    for (Timer* next = NextDue(); next && next->due_ <= until; next = NextDue())
        Fire(*next);
    Move(until - tick_);
}

bool ManualClock::RunNextTimer()
{
    Timer* next = NextDue();
    if (!next)
        return false;
    Fire(*next);
    return true;
}

uint64_t SystemClock::TickMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t SystemClock::TickUs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

namespace {

constexpr double kClockUnixEpochDays = 25569.0; // 01.01.1970 in days since 30.12.1899

// The zone's offset in seconds at a moment. tzset reads the zone again (the
// environment's TZ or the system's zone file), which localtime_r alone does
// only once per process.
long ZoneOffsetSeconds(std::time_t t)
{
    tzset();
    std::tm local {};
    localtime_r(&t, &local);
    return local.tm_gmtoff;
}

} // namespace

double LocalZoneOffsetAt(double utc)
{
    // A time the system's calendar cannot hold takes the zone's offset now.
    std::time_t seconds = std::time(nullptr);
    TruncFits(std::floor((utc - kClockUnixEpochDays) * 86400.0), seconds);
    return static_cast<double>(ZoneOffsetSeconds(seconds)) / 86400.0;
}

void SystemClock::LocalNowAndOffset(double& local, double& offset)
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    const double utc = kClockUnixEpochDays + (static_cast<double>(t) + static_cast<double>(ms) / 1000.0) / 86400.0;
    offset = static_cast<double>(ZoneOffsetSeconds(t)) / 86400.0;
    local = utc + offset;
}

double SystemClock::LocalNow()
{
    double local = 0, offset = 0;
    LocalNowAndOffset(local, offset);
    return local;
}

ClockSource& CurrentClock()
{
    return *g_clock.load();
}

void SetClockSource(ClockSource* clock)
{
    g_clock.store(clock ? clock : &g_system);
}
