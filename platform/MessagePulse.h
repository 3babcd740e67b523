#pragma once
// Keeps the windows alive through long work that runs on the window thread
// in code below the window layer (writing or reading a big file): the work
// calls PulseMessages at points where it may pause, and while a
// MessagePulse is active there, pending messages are processed whenever the
// interval has passed since the last turn. Without an active pulse, or on
// another thread, PulseMessages does nothing.
//
// Work that knows how far it is calls PulseProgress instead. The pulse turns
// that into a percentage of the whole job: each ProgressSpan gives the part
// of the enclosing span (the whole job: 0 to 100) that the work inside it
// covers. A pulse made with a progress watcher shows it the percentage,
// never going back, at each turn where it has grown.
#include <cstdint>
#include <functional>

void PulseMessages();
// done of total units of the work of the innermost span; then as PulseMessages.
void PulseProgress(uint64_t done, uint64_t total);

// Runs work on a thread of its own while the window thread waits for it,
// answering as the active pulse lets it, and returns when the work is done;
// without an active pulse on the calling thread the work runs right here.
// For a step of long work that touches nothing of the program but what it
// was given and the file system (writing a text out, a sync that waits for
// the disk): the progress it reports (PulseProgress) counts in the innermost
// span, and the system's error number and last error (errno,
// GetLastOSError) it leaves come back to the caller's thread with it.
void RunWhileAnswering(const std::function<void()>& work);

class MessagePulse {
public:
    explicit MessagePulse(uint32_t intervalMs = 50, std::function<void(int percent)> watcher = {});
    ~MessagePulse();
    MessagePulse(const MessagePulse&) = delete;
    MessagePulse& operator=(const MessagePulse&) = delete;

private:
    MessagePulse* outer_;
    uint32_t intervalMs_;
    uint64_t lastTurn_;
    std::function<void(int)> watcher_;
    double from_ = 0, to_ = 100; // the innermost span, in percent of the job
    double percent_ = 0;
    int shown_ = -1;
    friend void PulseMessages();
    friend void PulseProgress(uint64_t, uint64_t);
    friend class ProgressSpan;
};

// The work inside covers from .. to percent of the enclosing span of the
// active pulse (none: nothing happens).
class ProgressSpan {
public:
    ProgressSpan(double from, double to);
    ~ProgressSpan();
    ProgressSpan(const ProgressSpan&) = delete;
    ProgressSpan& operator=(const ProgressSpan&) = delete;

private:
    MessagePulse* pulse_;
    double from_, to_;
};
