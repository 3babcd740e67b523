#pragma once
// Waits for a condition that another thread or process brings about (a
// reader thread ends, a dialog's listing thread reports, the window system
// delivers): the window thread keeps handling its events meanwhile. The
// bound only keeps a broken test from hanging; it is far above what a
// loaded machine under a sanitizer needs and measures nothing.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

inline bool WaitUntil(const std::function<bool()>& done, int boundMs = 60000)
{
    const QDeadlineTimer deadline(boundMs);
    while (!done()) {
        if (deadline.hasExpired())
            return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}
