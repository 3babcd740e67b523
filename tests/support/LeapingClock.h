#pragma once
// A clock that moves a second at every look: every chance of a turn of a
// message pulse (platform/MessagePulse.h) is one, so long work shows its
// progress at every step it reports.
#include "platform/Clock.h"

class LeapingClock : public ManualClock {
public:
    uint64_t TickMs() override
    {
        Advance(1000);
        return ManualClock::TickMs();
    }
};
