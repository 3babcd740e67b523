#pragma once
// The animation of a 3D view. While it runs it asks the window thread for
// one frame when at least 30 ms have passed since the last one, waits until
// that frame is drawn, and then waits 70 ms before it looks again. Both the
// waits and the millisecond count come from the clock of platform/Clock.h,
// whose timer fires on the window thread: there is no thread of its own.
//
// A frame is asked for by a queued call to the context object, so it is
// drawn in an event of the window thread, never inside Resume or the timer.
// The animation may be suspended or destroyed from inside a frame: the
// frame's call holds the state it needs and draws nothing more.
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

class C3DAnimation {
public:
    // Created suspended. frame runs on context's thread; context must outlive
    // the animation or frames are dropped when it goes.
    C3DAnimation(QObject* context, std::function<void()> frame);
    ~C3DAnimation();
    C3DAnimation(const C3DAnimation&) = delete;
    C3DAnimation& operator=(const C3DAnimation&) = delete;

    // Lets the animation run; nothing when it runs already.
    void Resume();
    // Stops the animation; a frame that was asked for and not yet drawn is
    // dropped.
    void Suspend();
    bool Suspended() const;
    // Frames asked of the window thread so far.
    uint64_t FramesRequested() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};
