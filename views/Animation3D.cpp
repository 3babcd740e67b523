#include "views/Animation3D.h"

#include "platform/Clock.h"

#include <QMetaObject>
#include <QObject>

#include <condition_variable>
#include <mutex>

namespace {
constexpr uint32_t kMinFrameGapMs = 30;
constexpr uint32_t kLoopSleepMs = 70;
} // namespace

// Shared with the queued frames, which may run after the animation is gone.
struct C3DAnimation::State {
    std::mutex Lock;
    std::condition_variable Changed;
    bool RunWanted = false;
    bool Paused = true;
    bool Terminate = false;
    uint64_t Requested = 0; // frames asked for
    uint64_t Done = 0;      // frames drawn or dropped
    int Drawing = 0;        // window thread: frames being drawn
};

// The window thread's end of the frame requests: a queued call to a named
// slot, so that the event carrying it is made and freed inside the event
// queue and the thread hands over nothing but the frame number in the state.
class C3DAnimationRelay : public QObject {
    Q_OBJECT
public:
    C3DAnimationRelay(std::weak_ptr<C3DAnimation::State> state, const QPointer<QObject>* context, std::function<void()> draw)
        : state_(std::move(state)), context_(context), draw_(std::move(draw))
    {
    }

public Q_SLOTS:
    void Run()
    {
        std::shared_ptr<C3DAnimation::State> shared = state_.lock();
        if (!shared)
            return;
        uint64_t frame;
        {
            std::lock_guard<std::mutex> guard(shared->Lock);
            frame = shared->Requested;
            // Stopped since it was asked for, or the context is gone: the
            // frame is dropped.
            if (!shared->RunWanted || shared->Terminate || shared->Done >= frame || !*context_) {
                shared->Done = std::max(shared->Done, frame);
                shared->Changed.notify_all();
                return;
            }
        }
        // The animation, and this relay's owner, may go inside the frame.
        ++shared->Drawing;
        draw_();
        --shared->Drawing;
        std::lock_guard<std::mutex> guard(shared->Lock);
        shared->Done = std::max(shared->Done, frame);
        shared->Changed.notify_all();
    }

private:
    std::weak_ptr<C3DAnimation::State> state_;
    const QPointer<QObject>* context_;
    std::function<void()> draw_;
};

C3DAnimation::C3DAnimation(QObject* context, std::function<void()> frame)
    : state_(std::make_shared<State>()), context_(context), frame_(std::move(frame))
{
    relay_ = std::make_unique<C3DAnimationRelay>(state_, &context_, frame_);
    if (context)
        relay_->moveToThread(context->thread());
    thread_ = std::thread([this] { Execute(); });
}

C3DAnimation::~C3DAnimation()
{
    {
        std::lock_guard<std::mutex> lock(state_->Lock);
        state_->Terminate = true;
        state_->RunWanted = false;
    }
    state_->Changed.notify_all();
    if (thread_.joinable())
        thread_.join();
    // Destroyed inside a frame: the relay is still in the call it received,
    // so the event loop deletes it; frames queued to it are dropped either way.
    if (state_->Drawing > 0)
        relay_.release()->deleteLater();
}

void C3DAnimation::Resume()
{
    {
        std::lock_guard<std::mutex> lock(state_->Lock);
        state_->RunWanted = true;
    }
    state_->Changed.notify_all();
}

void C3DAnimation::Suspend()
{
    std::unique_lock<std::mutex> lock(state_->Lock);
    state_->RunWanted = false;
    state_->Changed.notify_all();
    state_->Changed.wait(lock, [this] { return state_->Paused || state_->Terminate; });
}

bool C3DAnimation::Suspended() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->Paused;
}

uint64_t C3DAnimation::FramesRequested() const
{
    std::lock_guard<std::mutex> lock(state_->Lock);
    return state_->Requested;
}

void C3DAnimation::Execute()
{
    State& state = *state_;
    uint32_t last = 0; // the millisecond count wraps like the system's 32-bit one
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(state.Lock);
            if (!state.RunWanted && !state.Terminate) {
                state.Paused = true;
                state.Changed.notify_all();
                state.Changed.wait(lock, [&] { return state.RunWanted || state.Terminate; });
            }
            if (state.Terminate) {
                state.Paused = true;
                state.Changed.notify_all();
                return;
            }
            state.Paused = false;
        }
        const uint32_t now = static_cast<uint32_t>(TickMs());
        if (now - last >= kMinFrameGapMs || now < last) {
            last = now;
            std::unique_lock<std::mutex> lock(state.Lock);
            const uint64_t frame = ++state.Requested;
            // The relay lives until the thread has ended; it takes the
            // frame number from the state on the window thread.
            const bool posted = QMetaObject::invokeMethod(relay_.get(), "Run", Qt::QueuedConnection);
            if (!posted)
                state.Done = frame;
            // Waits for the frame as the window thread draws it, but gives way
            // at once to a pause or the end.
            state.Changed.wait(lock, [&] { return state.Done >= frame || !state.RunWanted || state.Terminate; });
            if (state.Done < frame)
                state.Done = frame;
        }
        SleepMs(kLoopSleepMs);
    }
}

#include "Animation3D.moc"
