#include "platform/MessagePulse.h"

#include "platform/Application.h"
#include "platform/Clock.h"

#include <thread>

namespace {

MessagePulse* active = nullptr;
std::thread::id activeThread;
// Set while messages are processed: a handler that starts long work of its
// own does not process messages from inside that turn again.
bool turning = false;

} // namespace

MessagePulse::MessagePulse(uint32_t intervalMs) : outer_(active), intervalMs_(intervalMs), lastTurn_(TickMs())
{
    active = this;
    activeThread = std::this_thread::get_id();
}

MessagePulse::~MessagePulse()
{
    active = outer_;
}

void PulseMessages()
{
    if (!active || turning || std::this_thread::get_id() != activeThread)
        return;
    if (TickMs() - active->lastTurn_ < active->intervalMs_)
        return;
    turning = true;
    ProcessPendingMessages();
    turning = false;
    active->lastTurn_ = TickMs();
}
