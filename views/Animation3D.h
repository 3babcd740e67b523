#pragma once
// The animation thread of a 3D view. While it runs it asks the window
// thread for one frame when at least 30 ms have passed since the last one,
// waits until that frame is drawn, and sleeps 70 ms per loop (the clock and
// the sleep come from platform/Clock.h). It draws nothing itself: the frame
// function runs on the window thread, in the thread of the context object.
//
// Linux threads cannot be suspended from outside, so pausing is
// cooperative: Suspend asks the loop to pause and returns once it has. The
// thread never blocks on the window thread in a way that Suspend could not
// break, so a window thread that stops the animation from inside a frame
// (or while a frame is queued) never waits for ever. The destructor ends the
// loop and joins the thread.
//
// The thread touches no object of the window thread: it posts its requests
// to a relay object the animation owns, which outlives the thread, and the
// relay looks at the context on the window thread.
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class QObject;

class C3DAnimation {
public:
    // Created suspended. frame runs on context's thread; context must outlive
    // the animation or frames are dropped when it goes.
    C3DAnimation(QObject* context, std::function<void()> frame);
    ~C3DAnimation();
    C3DAnimation(const C3DAnimation&) = delete;
    C3DAnimation& operator=(const C3DAnimation&) = delete;

    // Lets the loop run; nothing when it runs already.
    void Resume();
    // Pauses the loop and returns when it is paused; a frame that was asked
    // for and not yet drawn is dropped.
    void Suspend();
    bool Suspended() const;
    // Frames asked of the window thread so far.
    uint64_t FramesRequested() const;

    struct State;

private:
    void Execute();

    std::shared_ptr<State> state_;
    QPointer<QObject> context_; // read on the window thread only
    std::unique_ptr<QObject> relay_;
    std::function<void()> frame_;
    std::thread thread_;
};
