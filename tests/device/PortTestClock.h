#pragma once
// The clock of the port tests. It stands still unless a test moves it, so a
// loaded machine can never make a time-out pass early, and a time-out the
// test waits for passes at once: the test moves the clock when a condition
// holds (the device got its request, the answer has arrived), or lets every
// byte a port receives take its time on the line.
#include "device/ComPortPure.h"
#include "platform/Clock.h"
#include "tools/DeviceSimulator.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Runs f on the window thread after ms, from inside whatever waits then.
inline void Later(int ms, std::function<void()> f)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f));
}

class PortTestClock : public ClockSource {
public:
    PortTestClock() { SetClockSource(this); }
    ~PortTestClock() override { SetClockSource(nullptr); }
    PortTestClock(const PortTestClock&) = delete;
    PortTestClock& operator=(const PortTestClock&) = delete;

    uint64_t TickMs() override
    {
        TakeLineTime();
        return now_;
    }
    void SleepMs(uint32_t ms) override { now_ += ms; }
    double LocalNow() override
    {
        double local = 0, offset = 0;
        LocalNowAndOffset(local, offset);
        return local;
    }
    void LocalNowAndOffset(double& local, double& offset) override
    {
        offset = 0;
        local = 45000.5;
        if (!zoned_)
            return;
        const double utc = zoneUtc_ + static_cast<double>(now_ - zoneTick_) / 86400000.0;
        offset = LocalZoneOffsetAt(utc);
        local = utc + offset;
    }
    // From now on the local time runs with this clock from the UTC instant
    // utc (days since 30.12.1899), in the process's time zone as the
    // system's clock gives it; until then it stands still and knows no zone.
    void RunLocalTimeFrom(double utc)
    {
        zoned_ = true;
        zoneUtc_ = utc;
        zoneTick_ = now_;
    }

    void Advance(uint64_t ms) { now_ += ms; }

    // Ends every watch that has not fired yet: a test whose watches read its
    // own locals ends them before those go.
    void EndWatches()
    {
        for (const auto& timer : timers_)
            timer->stop();
    }
    // Once done() holds, runs then() on the window thread (from inside
    // whatever waits there); done() is asked every millisecond.
    void When(std::function<bool()> done, std::function<void()> then)
    {
        auto timer = std::make_unique<QTimer>();
        QTimer* raw = timer.get();
        QObject::connect(raw, &QTimer::timeout, [raw, done = std::move(done), then = std::move(then)] {
            if (!done())
                return;
            raw->stop();
            then();
        });
        raw->start(1);
        timers_.push_back(std::move(timer));
    }
    void AdvanceWhen(std::function<bool()> done, uint64_t ms)
    {
        When(std::move(done), [this, ms] { Advance(ms); });
    }

    // For every request the device gets from now on that unanswered(index,
    // request) picks (index counts the device's record of requests, from
    // where it stood now), moves the clock by totalMs in steps of stepMs, one
    // step a millisecond: a request the device leaves unanswered times out
    // at once, and an answer is never overtaken by the clock, since only the
    // requests picked move it. A picker may keep state: it sees every
    // request once, in order.
    void TimeOutUnanswered(const devsim::DeviceSimulator& sim,
                           std::function<bool(size_t index, const devsim::Frame& request)> unanswered,
                           uint64_t totalMs, uint64_t stepMs = 0)
    {
        if (stepMs == 0 || stepMs > totalMs)
            stepMs = totalMs;
        const uint64_t steps = (totalMs + stepMs - 1) / stepMs;
        struct Watch {
            size_t seen;
            uint64_t pendingSteps = 0;
        };
        auto watch = std::make_shared<Watch>(Watch {sim.RequestCount()});
        When(
            [this, &sim, watch, unanswered = std::move(unanswered), steps, stepMs] {
                // Only the requests that came since the last look: a long
                // download's list is not copied every millisecond.
                const size_t first = watch->seen;
                const std::vector<devsim::Frame> requests = sim.RequestsFrom(first);
                for (; watch->seen < first + requests.size(); ++watch->seen) {
                    if (unanswered(watch->seen, requests[watch->seen - first]))
                        watch->pendingSteps += steps;
                }
                if (watch->pendingSteps > 0) {
                    --watch->pendingSteps;
                    Advance(stepMs);
                }
                return false;
            },
            [] {});
    }
    static bool Every(size_t, const devsim::Frame&) { return true; }

    // A framed answer is one frame. Whenever port still waits after a frame
    // has passed its test (an open-length text without its final zero, a
    // relay of open length, a tunnel device's error answer shorter than the
    // relay expects, an answer set aside as possibly late), the device has
    // said all it will: the clock moves by the transaction's time-out.
    void TimeOutAfterEachFrame(const CComPort& port)
    {
        When(
            [this, &port] {
                if (port.CurrentMode() == TransactionFramed && port.ExpectedCount() != 0
                    && port.LastError == ErrorCode::None && (port.GetReceivedCount() > 0 || port.AnswerSetAside()))
                    Advance(static_cast<uint64_t>(std::max(port.LastTimeoutMs(), 1)));
                return false;
            },
            [] {});
    }

    // Whenever port waits for an answer to a request that the simulator
    // has taken off the line and served, and either the simulator left it
    // unanswered or what came did not end the wait, the device has said all
    // it will: the clock moves by the transaction's time-out. An answer on
    // its way, however slowly the machine passes it on, is never overtaken
    // by the clock.
    void TimeOutWhenServed(const devsim::DeviceSimulator& sim, const CComPort& port)
    {
        auto timedOut = std::make_shared<size_t>(0); // requests recorded at the last move
        When(
            [this, &sim, &port, timedOut] {
                if (port.ExpectedCount() == 0
                    || (port.LastError != ErrorCode::None && port.LastError != ErrorCode::FrameIncomplete))
                    return false;
                const size_t count = sim.RequestCount();
                if (count < *timedOut)
                    *timedOut = 0; // the record was cleared
                if (count == *timedOut || !SimulatorServed(sim, port))
                    return false;
                if (sim.LastRequestAnswered() && port.GetReceivedCount() == 0 && !port.AnswerSetAside())
                    return false;
                *timedOut = count;
                Advance(static_cast<uint64_t>(std::max(port.LastTimeoutMs(), 1)));
                return false;
            },
            [] {});
    }
    // Whether the simulator has taken the frame that port sent last off the
    // line and is done with it.
    static bool SimulatorServed(const devsim::DeviceSimulator& sim, const CComPort& port)
    {
        devsim::Bytes sent(std::begin(port.FrameBuffer), std::end(port.FrameBuffer));
        devsim::Frame frame;
        if (!devsim::DecodeFrame(sent, frame))
            return false;
        // Serving is looked at after the record: the record grows while it is set.
        return sim.LastRequest().raw == frame.raw && !sim.Serving();
    }

    // From now on every byte that port receives moves the clock by
    // msPerByte, as a device that sends at that pace would.
    void PaceBytes(const CComPort& port, double msPerByte)
    {
        paced_ = &port;
        msPerByte_ = msPerByte;
        seen_ = port.GetReceivedCount();
    }

private:
    void TakeLineTime()
    {
        if (!paced_)
            return;
        const int count = paced_->GetReceivedCount();
        // A new transaction starts its count at 0: no time passes for that.
        if (count > seen_) {
            carry_ += (count - seen_) * msPerByte_;
            const auto whole = static_cast<uint64_t>(carry_);
            now_ += whole;
            carry_ -= static_cast<double>(whole);
        }
        seen_ = count;
    }

    uint64_t now_ = 1000;
    bool zoned_ = false;
    double zoneUtc_ = 0;
    uint64_t zoneTick_ = 0;
    const CComPort* paced_ = nullptr;
    double msPerByte_ = 0;
    double carry_ = 0;
    int seen_ = 0;
    std::vector<std::unique_ptr<QTimer>> timers_;
};
