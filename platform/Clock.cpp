#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <thread>

namespace {
SystemClock g_system;
std::atomic<ClockSource*> g_clock{&g_system};
} // namespace

uint64_t SystemClock::TickMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::SleepMs(uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

double SystemClock::LocalNow()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm local {};
    localtime_r(&t, &local);
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    // Seconds since 1970 in local time, then days since 30.12.1899 (25569 days apart).
    double localSeconds = static_cast<double>(t) + static_cast<double>(local.tm_gmtoff);
    return 25569.0 + (localSeconds + static_cast<double>(ms) / 1000.0) / 86400.0;
}

ClockSource& CurrentClock()
{
    return *g_clock.load();
}

void SetClockSource(ClockSource* clock)
{
    g_clock.store(clock ? clock : &g_system);
}
