#include "platform/MessagePulse.h"

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace {

// A pulse belongs to the thread that made it: the work RunWhileAnswering
// runs on a thread of its own calls the same code (a file written out) and
// finds no pulse there, and reads nothing the window thread writes.
thread_local MessagePulse* active = nullptr;
// Set while messages are processed: a handler that starts long work of its
// own does not process messages from inside that turn again.
thread_local bool turning = false;

// The active pulse of the calling thread.
MessagePulse* ActiveHere()
{
    return active;
}

// The work RunWhileAnswering runs, and how far it reported.
struct Helper {
    std::atomic<std::thread::id> id;
    std::atomic<uint64_t> done{0};
    std::atomic<uint64_t> total{0};
};
Helper* helper = nullptr;

} // namespace

MessagePulse::MessagePulse(uint32_t intervalMs, std::function<void(int)> watcher)
    : outer_(active), intervalMs_(intervalMs), lastTurn_(TickMs()), watcher_(std::move(watcher))
{
    active = this;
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
    // The share lies within 0 to 100: it always fits.
    int percent = 0;
    TruncFits(active->percent_, percent);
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
    // From the work of RunWhileAnswering: the waiting window thread shows it.
    if (helper && std::this_thread::get_id() == helper->id.load()) {
        helper->total.store(0);
        helper->done.store(std::min(done, total));
        helper->total.store(total);
        return;
    }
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
    // A pulse that ended before the span (its step was cut short) has
    // nothing left to set.
    bool running = false;
    for (const MessagePulse* pulse = active; pulse && !running; pulse = pulse->outer_)
        running = pulse == pulse_;
    if (!pulse_ || !running)
        return;
    // The work inside is done: the pulse stands at least at its end.
    pulse_->percent_ = std::max(pulse_->percent_, pulse_->to_);
    pulse_->from_ = from_;
    pulse_->to_ = to_;
}

void RunWhileAnswering(const std::function<void()>& work)
{
    if (!ActiveHere() || helper) {
        work();
        return;
    }
    Helper state;
    std::mutex lock;
    std::condition_variable finished;
    bool done = false;
    int error = 0;
    int lastError = 0;
    std::exception_ptr failure;
    helper = &state;
    std::thread worker([&] {
        state.id.store(std::this_thread::get_id());
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const int workError = errno;
        const int workLastError = GetLastOSError();
        const std::lock_guard<std::mutex> guard(lock);
        error = workError;
        lastError = workLastError;
        done = true;
        finished.notify_all();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> guard(lock);
            if (finished.wait_for(guard, std::chrono::milliseconds(5), [&] { return done; }))
                break;
        }
        const uint64_t total = state.total.load();
        PulseProgress(state.done.load(), total);
    }
    worker.join();
    helper = nullptr;
    const uint64_t total = state.total.load();
    PulseProgress(state.done.load(), total);
    errno = error;
    SetLastOSError(lastError);
    if (failure)
        std::rethrow_exception(failure);
}
