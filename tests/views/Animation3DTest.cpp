#include "views/Animation3D.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <vector>

namespace {

// A clock whose timer comes after a fixed step, whatever wait it was
// started with (as a loop's sleep that returns early would), and only when
// the test runs it; nothing waits for real time.
class SteppingClock : public ManualClock {
public:
    SteppingClock(uint64_t start, uint32_t step) : ManualClock(start), step_(step) {}

protected:
    uint64_t TimerWait(uint32_t ms) override { return std::min(ms, step_); }

private:
    uint32_t step_;
};

struct ClockScope {
    explicit ClockScope(ClockSource* clock) { SetClockSource(clock); }
    ~ClockScope() { SetClockSource(nullptr); }
};

// Handles the window thread's messages, and runs the clock on to its next
// timer, until done() holds; false when it does not within a bounded number
// of rounds.
bool PumpUntil(ManualClock& clock, const std::function<bool()>& done, int rounds = 2000000)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        if (done())
            return true;
        clock.RunNextTimer();
    }
    return done();
}

void Pump(ManualClock& clock, int rounds)
{
    PumpUntil(clock, [] { return false; }, rounds);
}

int ThreadCount()
{
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

TEST(Animation3D, PaintsOnlyBetweenResumeAndSuspend)
{
    SteppingClock clock(1000, 70);
    ClockScope scope(&clock);
    QObject window;
    int frames = 0;
    C3DAnimation animation(&window, [&] { ++frames; });
    EXPECT_TRUE(PumpUntil(clock, [&] { return animation.Suspended(); }));
    Pump(clock, 2000);
    EXPECT_EQ(frames, 0) << "created suspended";

    animation.Resume();
    ASSERT_TRUE(PumpUntil(clock, [&] { return frames >= 3; }));
    animation.Suspend();
    EXPECT_TRUE(animation.Suspended());
    const int stopped = frames;
    const uint64_t requested = animation.FramesRequested();
    Pump(clock, 2000);
    EXPECT_EQ(frames, stopped) << "no frame after Suspend returned";
    EXPECT_EQ(animation.FramesRequested(), requested);

    // Suspending twice and resuming once runs again.
    animation.Suspend();
    animation.Resume();
    EXPECT_TRUE(PumpUntil(clock, [&] { return frames >= stopped + 2; }));
}

TEST(Animation3D, AFrameAtLeastEveryThirtyMillisecondsAlsoAcrossTheWrap)
{
    struct Case {
        const char* what;
        uint64_t start;
        uint32_t step;
        std::vector<uint64_t> frameTicks;
    };
    constexpr uint64_t wrap = uint64_t{1} << 32;
    const Case cases[] = {
        {"70 ms sleeps: every loop", 1000, 70, {1000, 1070, 1140, 1210}},
        {"short sleeps: every 30 ms", 1000, 10, {1000, 1030, 1060, 1090}},
        // The 32-bit count wraps 5 ms after 20 ms of the last frame: the
        // next frame comes at once.
        {"wrap", wrap - 15, 10, {wrap - 15, wrap + 5, wrap + 35, wrap + 65}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SteppingClock clock(c.start, c.step);
        ClockScope scope(&clock);
        QObject window;
        std::vector<uint64_t> ticks;
        C3DAnimation animation(&window, [&] { ticks.push_back(clock.TickMs()); });
        animation.Resume();
        ASSERT_TRUE(PumpUntil(clock, [&] { return ticks.size() >= c.frameTicks.size(); }));
        animation.Suspend();
        ticks.resize(c.frameTicks.size());
        EXPECT_EQ(ticks, c.frameTicks);
    }
}

TEST(Animation3D, StoppingAndDestroyingNeverWaitForEver)
{
    SteppingClock clock(1000, 70);
    ClockScope scope(&clock);
    const int threadsBefore = ThreadCount();
    {
        // Stopped from inside a frame, as a click handled while a frame
        // draws would.
        QObject window;
        int frames = 0;
        std::unique_ptr<C3DAnimation> animation;
        animation = std::make_unique<C3DAnimation>(&window, [&] {
            ++frames;
            animation->Suspend();
        });
        animation->Resume();
        ASSERT_TRUE(PumpUntil(clock, [&] { return frames == 1; }));
        EXPECT_TRUE(animation->Suspended());
        Pump(clock, 2000);
        EXPECT_EQ(frames, 1);
    }
    {
        // Destroyed running, with a frame asked for that the window thread
        // never drew: the frame is dropped afterwards.
        QObject window;
        int frames = 0;
        auto animation = std::make_unique<C3DAnimation>(&window, [&] { ++frames; });
        animation->Resume();
        for (int i = 0; i < 100 && animation->FramesRequested() == 0; ++i)
            clock.RunNextTimer();
        ASSERT_EQ(animation->FramesRequested(), 1u);
        animation.reset();
        Pump(clock, 100);
        EXPECT_EQ(frames, 0);
    }
    EXPECT_LE(ThreadCount(), threadsBefore) << "every animation thread ended";
}

// The context goes while a frame asked of it waits in the queue: that frame
// never comes, and the animation goes on asking (and dropping) rather than
// waiting for it for ever.
TEST(Animation3D, AContextThatGoesWithAFrameQueuedStallsNothing)
{
    SteppingClock clock(1000, 70);
    ClockScope scope(&clock);
    auto window = std::make_unique<QObject>();
    int frames = 0;
    C3DAnimation animation(window.get(), [&] { ++frames; });
    animation.Resume();
    ASSERT_TRUE(clock.RunNextTimer());
    ASSERT_EQ(animation.FramesRequested(), 1u);
    window.reset();
    EXPECT_TRUE(PumpUntil(clock, [&] { return animation.FramesRequested() >= 3; }));
    EXPECT_EQ(frames, 0);
    EXPECT_FALSE(animation.Suspended());
}

} // namespace
