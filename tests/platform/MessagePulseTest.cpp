// The message pulse of long work on the window thread: the progress it passes
// to its watcher through nested spans, and work run beside the window while
// it keeps answering.
#include "platform/Clock.h"
#include "platform/MessagePulse.h"
#include "platform/SystemInfo.h"
#include "tests/support/LeapingClock.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

class MessagePulseProgress : public ::testing::Test {
protected:
    void SetUp() override { SetClockSource(&clock_); }
    void TearDown() override { SetClockSource(nullptr); }
    LeapingClock clock_;
};

TEST_F(MessagePulseProgress, SpansShareTheWholeJobAndTheWatcherNeverSeesItGoBack)
{
    std::vector<int> shown;
    {
        const MessagePulse pulse(50, [&](int percent) { shown.push_back(percent); });
        {
            const ProgressSpan first(0, 50);
            PulseProgress(1, 2); // a quarter of the job
            {
                const ProgressSpan inner(50, 100); // the second half of the first half
                PulseProgress(0, 4);
                PulseProgress(2, 4);
            }
            PulseProgress(0, 2); // an inner step that starts again stays where the job was
        }
        const ProgressSpan second(50, 100);
        PulseProgress(1, 2);
        PulseProgress(3, 2); // beyond its total: the end of the span
    }
    EXPECT_EQ(shown, (std::vector<int>{25, 37, 50, 75, 100}));

    // Without an active pulse neither a span nor progress does anything.
    const ProgressSpan idle(10, 20);
    PulseProgress(1, 2);
    EXPECT_EQ(shown.size(), 5u);
}

// Work run beside the window: the window handles its events while the work
// waits for one of them, the progress the work reports reaches the watcher,
// and the work's error number, last system error and exception come back.
TEST_F(MessagePulseProgress, WorkBesideTheWindowLetsItAnswerAndHandsBackItsErrors)
{
    std::vector<int> shown;
    const MessagePulse pulse(50, [&](int percent) { shown.push_back(percent); });
    std::atomic<bool> handled{false};
    QTimer::singleShot(0, [&] { handled = true; });
    bool sawEvent = false;
    RunWhileAnswering([&] {
        PulseProgress(1, 2);
        // Bounded: a window that never answers fails the test, it does not hang it.
        for (int waited = 0; !handled && waited < 20000; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sawEvent = handled;
        PulseProgress(3, 4);
        SetLastOSError(ENOSPC);
        errno = ENOSPC;
    });
    EXPECT_TRUE(sawEvent) << "the window handled no event while the work ran";
    EXPECT_EQ(GetLastOSError(), ENOSPC);
    EXPECT_EQ(errno, ENOSPC);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 75);
    SetLastOSError(0);
    EXPECT_THROW(RunWhileAnswering([] { throw std::runtime_error("disk gone"); }), std::runtime_error);
}

} // namespace
