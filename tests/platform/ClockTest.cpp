#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

// The test clock's timers fire at their own times while the test moves the
// time, and never from a sleep.
TEST(ClockTimers, ManualClockFiresEachTimerAtItsTime)
{
    ManualClock clock(1000);
    std::vector<std::string> fired;
    auto a = clock.NewTimer([&] { fired.push_back("a@" + std::to_string(clock.TickMs())); });
    auto b = clock.NewTimer([&] { fired.push_back("b@" + std::to_string(clock.TickMs())); });
    a->Start(70);
    b->Start(30);
    EXPECT_TRUE(a->Active());
    clock.SleepMs(100);
    EXPECT_TRUE(fired.empty()) << "a sleep holds the timers up";
    EXPECT_EQ(clock.TickMs(), 1100u);

    a->Start(70);
    b->Start(30);
    clock.Advance(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"b@1130", "a@1170"}));
    EXPECT_EQ(clock.TickMs(), 1200u);
    EXPECT_FALSE(a->Active()) << "one shot";

    // A handler that starts its timer again repeats it; a stopped timer
    // never fires.
    fired.clear();
    std::unique_ptr<ClockTimer> repeat;
    repeat = clock.NewTimer([&] {
        fired.push_back("r@" + std::to_string(clock.TickMs()));
        repeat->Start(40);
    });
    repeat->Start(0);
    b->Start(10);
    b->Stop();
    clock.Advance(100);
    EXPECT_EQ(fired, (std::vector<std::string>{"r@1200", "r@1240", "r@1280"}));

    // Running to the next timer jumps there, never back.
    fired.clear();
    repeat->Stop();
    EXPECT_FALSE(clock.RunNextTimer());
    a->Start(25);
    EXPECT_TRUE(clock.RunNextTimer());
    EXPECT_EQ(fired, (std::vector<std::string>{"a@1325"}));
    a->Start(5);
    clock.SleepMs(50);
    EXPECT_TRUE(clock.RunNextTimer());
    EXPECT_EQ(clock.TickMs(), 1375u);
}

// A timer whose handler destroys it.
struct SelfEndingTimer {
    explicit SelfEndingTimer(ClockSource& clock)
        : timer(clock.NewTimer([this] {
              ++fired;
              timer.reset();
          }))
    {
    }
    int fired = 0;
    std::unique_ptr<ClockTimer> timer;
};

// A handler may destroy its own timer, on either clock; a timer may outlive
// the test clock that made it.
TEST(ClockTimers, ATimerDestroyedInItsHandlerIsGone)
{
    {
        ManualClock clock;
        SelfEndingTimer ending(clock);
        ending.timer->Start(10);
        clock.Advance(100);
        EXPECT_EQ(ending.fired, 1);
        EXPECT_EQ(ending.timer, nullptr);
        EXPECT_FALSE(clock.RunNextTimer());
    }
    {
        std::unique_ptr<ClockTimer> orphan;
        {
            ManualClock clock;
            orphan = clock.NewTimer([] {});
            orphan->Start(10);
        }
        EXPECT_FALSE(orphan->Active());
        orphan->Start(10);
        orphan.reset();
    }
    {
        // The system clock's timer runs in the event loop; 0 ms needs no wait.
        SystemClock clock;
        SelfEndingTimer ending(clock);
        ending.timer->Start(0);
        EXPECT_TRUE(ending.timer->Active());
        WaitUntil([&] { return ending.fired != 0; });
        EXPECT_EQ(ending.fired, 1);
        EXPECT_EQ(ending.timer, nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        EXPECT_EQ(ending.fired, 1);
    }
}

// The user changes the system's time zone while the program runs: the next
// time stamp is in the new zone.
TEST(SystemClockZone, AZoneChangedWhileRunningCountsFromTheNextStamp)
{
    SetClockSource(nullptr);
    const ZoneGuard zone("UTC");
    const double before = Now();
    ::setenv("TZ", "Asia/Tokyo", 1);
    const double after = Now();
    EXPECT_NEAR((after - before) * 24, 9.0, 0.01);
}

} // namespace
