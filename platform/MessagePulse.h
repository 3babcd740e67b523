#pragma once
// Keeps the windows alive through long work that runs on the window thread
// in code below the window layer (writing or reading a big file): the work
// calls PulseMessages at points where it may pause, and while a
// MessagePulse is active there, pending messages are processed whenever the
// interval has passed since the last turn. Without an active pulse, or on
// another thread, PulseMessages does nothing.
#include <cstdint>

void PulseMessages();

class MessagePulse {
public:
    explicit MessagePulse(uint32_t intervalMs = 50);
    ~MessagePulse();
    MessagePulse(const MessagePulse&) = delete;
    MessagePulse& operator=(const MessagePulse&) = delete;

private:
    MessagePulse* outer_;
    uint32_t intervalMs_;
    uint64_t lastTurn_;
    friend void PulseMessages();
};
