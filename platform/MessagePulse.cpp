#include "platform/MessagePulse.h"

#include "platform/Application.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace {

MessagePulse* active = nullptr;
std::thread::id activeThread;
// Set while messages are processed: a handler that starts long work of its
// own does not process messages from inside that turn again.
bool turning = false;

// The active pulse when the calling thread is the one that made it.
MessagePulse* ActiveHere()
{
    return active && std::this_thread::get_id() == activeThread ? active : nullptr;
}

} // namespace

MessagePulse::MessagePulse(uint32_t intervalMs, std::function<void(int)> watcher)
    : outer_(active), intervalMs_(intervalMs), lastTurn_(TickMs()), watcher_(std::move(watcher))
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
    if (turning || !ActiveHere())
        return;
    if (TickMs() - active->lastTurn_ < active->intervalMs_)
        return;
    turning = true;
    const int percent = static_cast<int>(std::floor(active->percent_));
    if (active->watcher_ && percent > active->shown_) {
        active->shown_ = percent;
        active->watcher_(percent);
    }
    ProcessPendingMessages();
    turning = false;
    active->lastTurn_ = TickMs();
}

void PulseProgress(uint64_t done, uint64_t total)
{
    if (MessagePulse* pulse = ActiveHere(); pulse && total > 0) {
        const double share = static_cast<double>(std::min(done, total)) / static_cast<double>(total);
        pulse->percent_ = std::max(pulse->percent_, pulse->from_ + (pulse->to_ - pulse->from_) * share);
    }
    PulseMessages();
}

ProgressSpan::ProgressSpan(double from, double to) : pulse_(ActiveHere())
{
    if (!pulse_)
        return;
    from_ = pulse_->from_;
    to_ = pulse_->to_;
    const double width = to_ - from_;
    pulse_->from_ = from_ + width * from / 100;
    pulse_->to_ = from_ + width * to / 100;
}

ProgressSpan::~ProgressSpan()
{
    if (!pulse_)
        return;
    // The work inside is done: the pulse stands at least at its end.
    pulse_->percent_ = std::max(pulse_->percent_, pulse_->to_);
    pulse_->from_ = from_;
    pulse_->to_ = to_;
}
