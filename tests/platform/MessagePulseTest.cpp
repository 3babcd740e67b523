// The message pulse of long work on the window thread: the progress it passes
// to its watcher through nested spans.
#include "platform/Clock.h"
#include "platform/MessagePulse.h"
#include "tests/support/LeapingClock.h"

#include <gtest/gtest.h>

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

} // namespace
