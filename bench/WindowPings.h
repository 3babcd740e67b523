#pragma once
// The pings a window gets every 10 ms while a benchmark's step runs (a timer
// of the window thread's event loop, as a window manager pings a window):
// the longest time in which the window handled none of them tells how long
// it did not answer. Each handled ping may look at the window as well.
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

class WindowPings {
public:
    WindowPings()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            maxGap_ = std::max(maxGap_, now - last_);
            last_ = now;
            if (each_)
                each_();
        });
    }
    void Start(std::function<void()> each = {})
    {
        each_ = std::move(each);
        clock_.start();
        last_ = 0;
        maxGap_ = 0;
        timer_.start(10);
    }
    void Stop()
    {
        timer_.stop();
        maxGap_ = std::max(maxGap_, clock_.elapsed() - last_);
    }
    // The longest time without a handled ping, in milliseconds.
    qint64 MaxGap() const { return maxGap_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGap_ = 0;
    std::function<void()> each_;
};
