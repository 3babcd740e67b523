#include "views/Animation3D.h"

#include "platform/Clock.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>

namespace {
constexpr uint32_t kMinFrameGapMs = 30;
constexpr uint32_t kLoopSleepMs = 70;
} // namespace

// Shared with the queued frames, which may run after the animation is gone.
// Everything here lives on the window thread.
struct C3DAnimation::State {
    QPointer<QObject> Context;
    std::function<void()> Frame;
    std::unique_ptr<ClockTimer> Timer; // reset when the animation goes
    bool Running = false;
    uint32_t Last = 0;      // the millisecond count wraps like the system's 32-bit one
    uint64_t Requested = 0; // frames asked for
    uint64_t Done = 0;      // frames drawn or dropped
};

namespace {

using State = C3DAnimation::State;

// A frame asked of the window thread: drawn in an event of the context.
// A call the event loop throws away with its context drops its frame when
// the animation next looks.
void Draw(const std::shared_ptr<State>& state, uint64_t frame)
{
    // Stopped or ended since it was asked for, or asked for again: dropped.
    if (!state->Running || !state->Timer || state->Done >= frame || !state->Context) {
        state->Done = std::max(state->Done, frame);
        return;
    }
    // The animation may be stopped or destroyed inside the frame; the state
    // and the frame function live on in this call.
    const std::function<void()> draw = state->Frame;
    draw();
    state->Done = std::max(state->Done, frame);
    // The wait after the frame, unless the frame stopped the animation.
    if (state->Running && state->Timer)
        state->Timer->Start(kLoopSleepMs);
}

// One turn of the loop, when the timer fires: a frame when it is due, then
// the next wait.
void Turn(const std::shared_ptr<State>& state)
{
    if (state->Done < state->Requested) {
        // The frame asked for is not drawn yet: wait on, unless its context
        // is gone and it never will be.
        if (state->Context) {
            state->Timer->Start(kLoopSleepMs);
            return;
        }
        state->Done = state->Requested;
    }
    const uint32_t now = static_cast<uint32_t>(TickMs());
    if (now - state->Last >= kMinFrameGapMs || now < state->Last) {
        state->Last = now;
        const uint64_t frame = ++state->Requested;
        const bool posted = state->Context
                            && QMetaObject::invokeMethod(
                                state->Context, [state, frame] { Draw(state, frame); }, Qt::QueuedConnection);
        if (!posted)
            state->Done = frame;
    }
    // Also the watch over a frame whose event never comes; a drawn frame
    // starts the wait anew.
    state->Timer->Start(kLoopSleepMs);
}

} // namespace

C3DAnimation::C3DAnimation(QObject* context, std::function<void()> frame) : state_(std::make_shared<State>())
{
    state_->Context = context;
    state_->Frame = std::move(frame);
    // The timer belongs to the state; its handler must not keep it alive.
    state_->Timer = CurrentClock().NewTimer([weak = std::weak_ptr<State>(state_)] {
        if (std::shared_ptr<State> state = weak.lock())
            Turn(state);
    });
}

C3DAnimation::~C3DAnimation()
{
    // Frames still queued find the state stopped and draw nothing.
    state_->Running = false;
    state_->Timer.reset();
}

void C3DAnimation::Resume()
{
    if (state_->Running)
        return;
    state_->Running = true;
    // The first look comes at once, as the loop's does after a pause.
    state_->Timer->Start(0);
}

void C3DAnimation::Suspend()
{
    state_->Running = false;
    state_->Timer->Stop();
    state_->Done = state_->Requested;
}

bool C3DAnimation::Suspended() const
{
    return !state_->Running;
}

uint64_t C3DAnimation::FramesRequested() const
{
    return state_->Requested;
}
