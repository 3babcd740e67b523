#pragma once
// The one way a recording waits on the window thread: the window's messages
// are handled at least every AnswerSliceMs of the program's clock, so that a
// click (a tab, the stop button) is answered at once and the window never
// looks hung while a recording waits for its next period.
#include "platform/Clock.h"

#include <algorithm>
#include <cstdint>

// The longest sleep between two rounds of the window's messages.
inline constexpr uint32_t AnswerSliceMs = 10;

// Handles the window's messages and sleeps in slices of at most
// AnswerSliceMs until the clock reaches `until` or stop() says to end.
template <class Messages, class Stop>
void WaitAnswering(uint64_t until, Messages&& processMessages, Stop&& stop)
{
    for (;;) {
        if (TickMs() >= until || stop())
            return;
        processMessages();
        const uint64_t now = TickMs();
        if (now >= until)
            return;
        SleepMs(static_cast<uint32_t>(std::min<uint64_t>(until - now, AnswerSliceMs)));
    }
}

template <class Messages>
void WaitAnswering(uint64_t until, Messages&& processMessages)
{
    WaitAnswering(until, processMessages, [] { return false; });
}
