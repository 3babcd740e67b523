#include "device/ComPortRead.h"

#include "device/ComPortPure.h"
#include "platform/Application.h"
#include "platform/SerialPort.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <iterator>
#include <thread>

namespace {

// Depth of hand-overs the window thread is inside: while one runs, the reader
// thread waits for it, so the window thread must not wait for the reader.
int g_handOverDepth = 0;
std::atomic<int> g_liveThreads {0};

// Hand-overs waiting for the window thread, in posting order. Each queued
// call takes the oldest; a window thread that waits for a reader takes them
// itself (see WaitHandlingMessages). The lock orders the reader's writes
// before the window thread's reads without relying on the event queue's own
// locking.
struct HandOver {
    std::shared_ptr<CComPortRead::Control> control;
    CComPort* owner;
};
std::mutex g_handOverLock;
std::deque<HandOver> g_handOvers;

} // namespace

struct CComPortRead::Control {
    std::mutex m;
    std::condition_variable cv;
    bool suspendRequested = false;
    bool suspended = false;
    bool terminateRequested = false;
    bool finished = false;
    // The reader waits until the window thread has handled its chunk.
    bool handOverPending = false;
    SerialTransport* transport = nullptr;
    std::thread thread;

    // Waits until done() holds. Meanwhile it runs the hand-overs the reader
    // waits for itself (the queued call that would run them may sit behind
    // the very event this wait runs inside, which the event loop does not
    // deliver again until it returns) and handles the window thread's other
    // messages.
    template <class Done>
    void WaitHandlingMessages(Done done);
};

namespace {

// On the window thread: the receive handling of the oldest hand-over.
void RunHandOver();

bool HandOverQueued()
{
    std::lock_guard<std::mutex> l(g_handOverLock);
    return !g_handOvers.empty();
}

} // namespace

template <class Done>
void CComPortRead::Control::WaitHandlingMessages(Done done)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> l(m);
            if (done())
                return;
            cv.wait_for(l, std::chrono::milliseconds(1), [&] { return done() || handOverPending; });
            if (done())
                return;
        }
        if (HandOverQueued())
            RunHandOver();
        ProcessPendingMessages();
    }
}

// The window thread's end of the hand-over: a queued call to a named slot, so
// that the event carrying it is made and freed inside the event queue.
class HandOverTarget : public QObject {
    Q_OBJECT
public Q_SLOTS:
    void Run() { RunHandOver(); }
};

namespace {

HandOverTarget* g_handOverTarget = nullptr;

void RunHandOver()
{
    HandOver handOver;
    {
        std::lock_guard<std::mutex> l(g_handOverLock);
        if (g_handOvers.empty())
            return; // run already, inside a wait for the reader
        handOver = std::move(g_handOvers.front());
        g_handOvers.pop_front();
    }
    CComPortRead::Control& control = *handOver.control;
    bool ended;
    {
        std::lock_guard<std::mutex> l(control.m);
        ended = control.terminateRequested;
    }
    if (!ended) {
        ++g_handOverDepth;
        handOver.owner->ComPortPacketReceived(false);
        --g_handOverDepth;
    }
    {
        std::lock_guard<std::mutex> l(control.m);
        control.handOverPending = false;
    }
    control.cv.notify_all();
}

void Execute(std::shared_ptr<CComPortRead::Control> control, CComPort* owner)
{
    ++g_liveThreads;
    ReadState& state = SharedReadState();
    uint8_t chunk[ReadState::StagingSize];
    for (;;) {
        {
            std::unique_lock<std::mutex> l(control->m);
            if (control->terminateRequested)
                break;
            if (control->suspendRequested) {
                control->suspended = true;
                control->cv.notify_all();
                control->cv.wait(l, [&] { return !control->suspendRequested || control->terminateRequested; });
                control->suspended = false;
                control->cv.notify_all();
                continue;
            }
        }
        // Ask for no more than the transaction still expects, so a framed
        // answer usually arrives in one chunk; a listen to a stream takes
        // what the line holds, and begins with what an earlier read kept.
        const bool listening = state.keepFollowingFrames.load();
        const uint32_t expected = state.stillExpected.load();
        const bool bounded = !listening && expected >= 1 && expected <= ReadState::StagingSize;
        const int want = bounded ? static_cast<int>(expected) : ReadState::StagingSize;
        int error = 0;
        int got = listening ? state.TakeKept(chunk, ReadState::StagingSize) : 0;
        const bool fromKept = got > 0;
        if (!fromKept)
            got = control->transport->Read(chunk, want, error);
        // Bytes read off the line count as taken once their hand-over is
        // queued, or once they are kept for the next listen: a line then
        // looks quiet only when they are in the window thread's hands.
        const int taken = got > 0 && !fromKept ? got : 0;
        const bool handOver = got != 0 && state.PutChunk(chunk, got, error, bounded, fromKept) != 0;
        if (!handOver || !QCoreApplication::instance() || !g_handOverTarget)
            CComPort::NoteBytesTaken(taken);
        if (handOver) {
            if (QCoreApplication::instance() && g_handOverTarget) {
                std::unique_lock<std::mutex> l(control->m);
                control->handOverPending = true;
                {
                    std::lock_guard<std::mutex> q(g_handOverLock);
                    g_handOvers.push_back(HandOver {control, owner});
                }
                CComPort::NoteBytesTaken(taken);
                // Wakes a window thread that waits for this thread.
                control->cv.notify_all();
                QMetaObject::invokeMethod(g_handOverTarget, "Run", Qt::QueuedConnection);
                // Synchronise and wait: the window thread handles the chunk
                // while this thread waits, so the staging buffer stays put.
                // The end of the port does not wait for a hand-over it drops.
                control->cv.wait(l, [&] { return !control->handOverPending || control->terminateRequested; });
            }
        }
        // 1 ms after a hand-over; after a failed read (a vanished device
        // fails every read at once) the length of one read, so the thread
        // does not spin. An empty read (its time passed, or a wake-up that
        // may be stale) goes straight back to the top.
        if (got == 0)
            continue;
        std::unique_lock<std::mutex> l(control->m);
        control->cv.wait_for(l, std::chrono::milliseconds(got < 0 ? 150 : 1),
                             [&] { return control->terminateRequested || control->suspendRequested; });
    }
    std::lock_guard<std::mutex> l(control->m);
    control->finished = true;
    control->suspended = true;
    --g_liveThreads;
    control->cv.notify_all();
}

} // namespace

CComPortRead::CComPortRead(CComPort* owner, SerialTransport* transport)
    : owner_(owner), control_(std::make_shared<Control>())
{
    // Made on the window thread (connections are), so it lives there.
    if (!g_handOverTarget && QCoreApplication::instance())
        g_handOverTarget = new HandOverTarget;
    control_->transport = transport;
    control_->thread = std::thread(Execute, control_, owner);
}

CComPortRead::~CComPortRead()
{
    {
        std::lock_guard<std::mutex> l(control_->m);
        control_->terminateRequested = true;
    }
    control_->cv.notify_all();
    control_->transport->WakeReader();
    if (g_handOverDepth > 0) {
        // The thread waits for the hand-over this call runs inside; it ends
        // as soon as that returns and touches nothing but its control block.
        control_->thread.detach();
        return;
    }
    control_->WaitHandlingMessages([this] { return control_->finished; });
    control_->thread.join();
}

int CComPortRead::HandOversQueued()
{
    std::lock_guard<std::mutex> l(g_handOverLock);
    return static_cast<int>(g_handOvers.size());
}

int CComPortRead::LiveThreads()
{
    return g_liveThreads.load();
}

void CComPortRead::Resume()
{
    {
        std::lock_guard<std::mutex> l(control_->m);
        control_->suspendRequested = false;
    }
    control_->cv.notify_all();
    control_->WaitHandlingMessages([this] { return !control_->suspended || control_->finished; });
}

void CComPortRead::Suspend()
{
    RequestSuspend();
    if (g_handOverDepth > 0)
        return;
    control_->WaitHandlingMessages([this] { return control_->suspended; });
}

void CComPortRead::RequestSuspend()
{
    {
        std::lock_guard<std::mutex> l(control_->m);
        if (control_->suspendRequested || control_->finished)
            return;
        control_->suspendRequested = true;
    }
    control_->cv.notify_all();
    control_->transport->WakeReader();
}

bool CComPortRead::Suspended() const
{
    std::lock_guard<std::mutex> l(control_->m);
    return control_->suspended || (control_->suspendRequested && g_handOverDepth > 0);
}

int ReadState::FramePart(const uint8_t* bytes, int count)
{
    int i = 0;
    while (i < count && !(frameLength_ >= 0 && frameSeen_ >= frameLength_)) {
        if (frameLength_ < 0) {
            // STX, TYPE, DEST, SRC, LEN: the length of the whole frame.
            // Bytes that cannot begin the frame go with it as they are;
            // the window thread passes over them alike.
            frameHeader_[frameSeen_++] = bytes[i++];
            while (frameSeen_ > 0 && !FitsFrameStart(frameHeader_, frameSeen_)) {
                std::memmove(frameHeader_, frameHeader_ + 1, static_cast<size_t>(frameSeen_ - 1));
                --frameSeen_;
            }
            if (frameSeen_ == 5)
                frameLength_ = frameHeader_[4] + 7;
        } else {
            const int step = std::min(frameLength_ - frameSeen_, count - i);
            frameSeen_ += step;
            i += step;
        }
    }
    return i;
}

int ReadState::TakeKept(uint8_t* out, int capacity)
{
    std::lock_guard<std::mutex> l(lock_);
    if (kept_.empty() || (frameLength_ >= 0 && frameSeen_ >= frameLength_))
        return 0;
    const int n = std::min(static_cast<int>(kept_.size()), capacity);
    std::memcpy(out, kept_.data(), static_cast<size_t>(n));
    kept_.erase(kept_.begin(), kept_.begin() + n);
    return n;
}

int ReadState::PutChunk(const uint8_t* bytes, int count, int error, bool lowerExpected, bool fromKept)
{
    std::lock_guard<std::mutex> l(lock_);
    if (count > 0) {
        int n = std::min(count, StagingSize);
        if (keepFollowingFrames.load()) {
            // What lies behind the frame of this listen waits for the next
            // one: bytes that came from the kept ones go back in front of
            // them, bytes from the line behind them.
            const int part = FramePart(bytes, n);
            // A device that outruns the listens for long loses its newest
            // frames at this bound, not the program its memory.
            constexpr size_t kKeptLimit = 64 * StagingSize;
            if (fromKept || kept_.size() + static_cast<size_t>(n - part) <= kKeptLimit)
                kept_.insert(fromKept ? kept_.begin() : kept_.end(), bytes + part, bytes + n);
            n = part;
        }
        std::memcpy(staging_, bytes, static_cast<size_t>(n));
        lastReadCount_ = static_cast<uint32_t>(n);
        lastReadError_ = 0;
        if (lowerExpected) {
            uint32_t old = stillExpected.load();
            while (!stillExpected.compare_exchange_weak(old, old > static_cast<uint32_t>(n) ? old - static_cast<uint32_t>(n) : 0)) {
            }
        }
        return n;
    }
    lastReadCount_ = 0;
    lastReadError_ = error;
    return -1;
}

int ReadState::TakeChunk(uint8_t* out, int& error)
{
    std::lock_guard<std::mutex> l(lock_);
    error = lastReadError_;
    const int n = static_cast<int>(std::min<uint32_t>(lastReadCount_, StagingSize));
    std::memcpy(out, staging_, static_cast<size_t>(n));
    return n;
}

void ReadState::ResetReceive(bool keepStream)
{
    std::lock_guard<std::mutex> l(lock_);
    stillExpected.store(0);
    lastReadCount_ = 0;
    lastReadError_ = 0;
    std::memset(staging_, 0, sizeof staging_);
    frameSeen_ = 0;
    frameLength_ = -1;
    if (!keepStream)
        kept_.clear();
}

void ReadState::SetFrameStart(const int (&start)[5])
{
    std::lock_guard<std::mutex> l(lock_);
    std::copy(std::begin(start), std::end(start), frameStart_);
}

bool ReadState::FitsFrameStart(const uint8_t* bytes, int count) const
{
    for (int j = 0; j < count && j < 5; ++j)
        if (frameStart_[j] >= 0 && bytes[j] != frameStart_[j])
            return false;
    return true;
}

int ReadState::BeforeFrameStart(const uint8_t* bytes, int count) const
{
    int at = 0;
    while (at < count && !FitsFrameStart(bytes + at, count - at))
        ++at;
    return at;
}

void ReadState::PutBack(const uint8_t* bytes, int count)
{
    std::lock_guard<std::mutex> l(lock_);
    if (count > 0)
        kept_.insert(kept_.begin(), bytes, bytes + count);
}

ReadState::~ReadState()
{
    reader.reset();
    transport.reset();
}

ReadState& SharedReadState()
{
    static ReadState state;
    return state;
}

#include "ComPortRead.moc"
