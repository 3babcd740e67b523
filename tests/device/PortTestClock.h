#pragma once
// The clock of the port tests. It stands still unless a test moves it, so a
// loaded machine can never make a time-out pass early, and a time-out the
// test waits for passes at once: the test moves the clock when a condition
// holds (the device got its request, the answer has arrived), or lets every
// byte a port receives take its time on the line.
#include "device/ComPortPure.h"
#include "device/ComPortRead.h"
#include "platform/Clock.h"
#include "tools/DeviceSimulator.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Runs f on the window thread after ms, from inside whatever waits then.
inline void Later(int ms, std::function<void()> f)
{
    QTimer::singleShot(ms, QCoreApplication::instance(), std::move(f));
}

class PortTestClock : public ManualClock {
public:
    // Where the program's timers run: on real time, or on this clock (they
    // fire when the test moves it with Advance).
    enum Timers { RealTimers, TimersOnThisClock };

    explicit PortTestClock(Timers timers = RealTimers)
        : timersOnThis_(timers == TimersOnThisClock), previous_(&CurrentClock())
    {
        Living().push_back(this);
        SetClockSource(this);
    }
    // The port clock it replaced comes back (one made inside a test whose
    // fixture has its own); otherwise the system's clock.
    ~PortTestClock() override
    {
        std::erase(Living(), this);
        const bool previousLives = std::find(Living().begin(), Living().end(), previous_) != Living().end();
        SetClockSource(previousLives ? previous_ : nullptr);
    }
    PortTestClock(const PortTestClock&) = delete;
    PortTestClock& operator=(const PortTestClock&) = delete;

    uint64_t TickMs() override
    {
        TakeLineTime();
        // A port that reads away what follows a frame (the rest of a
        // spoiled one, or bytes behind a whole one) waits for the line to
        // fall quiet: its quiet time passes as it looks, but not while the
        // simulator it times out on is still sending, nor while bytes it
        // sent are still passing the line on their way to the port.
        if (CComPort::DrainRunning() && !(quietSim_ && (quietSim_->Serving() || !QuietSimSentAllTaken())))
            ManualClock::Advance(10);
        return ManualClock::TickMs();
    }
    std::unique_ptr<ClockTimer> NewTimer(std::function<void()> handler) override
    {
        return timersOnThis_ ? ManualClock::NewTimer(std::move(handler)) : ClockSource::NewTimer(std::move(handler));
    }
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
        const double utc = zoneUtc_ + static_cast<double>(ManualClock::TickMs() - zoneTick_) / 86400000.0;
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
        zoneTick_ = ManualClock::TickMs();
    }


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
    // request once, in order. Should neither the line nor the clock move for
    // StallBoundMs of the machine's time (a request left unanswered that the
    // picker did not pick), the test fails saying so, the clock moves by
    // totalMs to end the wait, and from then on every request times out, so
    // the failed test ends soon.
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
            bool gaveUp = false;
        };
        auto watch = std::make_shared<Watch>(Watch {sim.RequestCount()});
        auto stall = std::make_shared<Stall<std::pair<uint64_t, uint64_t>>>();
        When(
            [this, &sim, watch, stall, unanswered = std::move(unanswered), steps, stepMs, totalMs] {
                // Only the requests that came since the last look: a long
                // download's list is not copied every millisecond.
                const size_t first = watch->seen;
                const std::vector<devsim::Frame> requests = sim.RequestsFrom(first);
                for (; watch->seen < first + requests.size(); ++watch->seen) {
                    if (unanswered(watch->seen, requests[watch->seen - first]) || watch->gaveUp)
                        watch->pendingSteps += steps;
                }
                if (watch->pendingSteps > 0) {
                    --watch->pendingSteps;
                    Advance(stepMs);
                } else if (&CurrentClock() == this
                           && stall->Over({CComPort::BytesWrittenToLine() + CComPort::BytesTakenFromLine(),
                                           ManualClock::TickMs()})) {
                    ADD_FAILURE() << "Nothing moved on the line or on the clock for " << StallBoundMs / 1000
                                  << " s of the machine's time: a request left unanswered was not picked to time out";
                    watch->gaveUp = true;
                    Advance(totalMs);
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
        auto stall = std::make_shared<Stall<std::pair<uint64_t, uint64_t>>>();
        When(
            [this, &port, stall] {
                if (port.CurrentMode() == TransactionFramed && port.ExpectedCount() != 0
                    && port.LastError == ErrorCode::None && (port.GetReceivedCount() > 0 || port.AnswerSetAside()))
                    Advance(static_cast<uint64_t>(std::max(port.LastTimeoutMs(), 1)));
                else
                    GiveUpOnStall(*stall, port, "a frame of the answer");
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
        auto stall = std::make_shared<Stall<std::pair<uint64_t, uint64_t>>>();
        When(
            [this, &sim, &port, timedOut, stall] {
                if (port.ExpectedCount() == 0
                    || (port.LastError != ErrorCode::None && port.LastError != ErrorCode::FrameIncomplete))
                    return false;
                if (GiveUpOnStall(*stall, port, "the simulator to serve the request"))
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

    // Whenever port waits for an answer while the line is quiet both ways
    // (the simulator has read every byte the program wrote and is done
    // serving it, and the program has taken every byte the simulator sent
    // off the line and handled it), the device has said all it will: the
    // clock moves by the transaction's time-out, once for each such quiet
    // spell. A raw stream that ends when the line falls silent ends so at
    // once; an answer on its way, however slowly the machine passes it on,
    // is never overtaken by the clock. Set it while the line is quiet; it
    // moves the clock only while the clock is the current one.
    //
    // Should the line never fall quiet while the port waits (a fault of the
    // program or of the test), the watch gives up after StallBoundMs of the
    // machine's time in which nothing moved on the line: the test fails,
    // saying what was waited for, and the wait ends by its time-out.
    void TimeOutWhenQuiet(const devsim::DeviceSimulator& sim, const CComPort& port)
    {
        struct Counts {
            uint64_t written, received, sent, taken;
            bool operator==(const Counts&) const = default;
        };
        const Counts base {CComPort::BytesWrittenToLine(), sim.BytesReceived(), sim.BytesSent(),
                           CComPort::BytesTakenFromLine()};
        quietSim_ = &sim;
        quietSentBase_ = base.sent;
        quietTakenBase_ = base.taken;
        auto lastMove = std::make_shared<std::optional<Counts>>();
        auto stall = std::make_shared<Stall<Counts>>();
        When(
            [this, &sim, &port, base, lastMove, stall] {
                if (&CurrentClock() != this || port.ExpectedCount() == 0 || port.LastTimeoutMs() <= 0
                    || port.RequestBytesWritten() == 0) {
                    stall->Reset();
                    return false;
                }
                const Counts now {CComPort::BytesWrittenToLine() - base.written, sim.BytesReceived() - base.received,
                                  0, CComPort::BytesTakenFromLine() - base.taken};
                const Counts seen {now.written, now.received, sim.BytesSent() - base.sent, now.taken};
                if (stall->Over(seen)) {
                    ADD_FAILURE() << "The port waited " << StallBoundMs / 1000
                                  << " s of the machine's time for the line to fall quiet, and nothing moved on it: "
                                  << "the program wrote " << seen.written << " bytes, the simulator read "
                                  << seen.received << " and sent " << seen.sent << ", the program took " << seen.taken
                                  << "; simulator serving: " << sim.Serving()
                                  << ", hand-overs waiting: " << CComPortRead::HandOversQueued();
                    Advance(static_cast<uint64_t>(port.LastTimeoutMs()));
                    return false;
                }
                // The request is still on its way to the simulator.
                if (now.received != now.written)
                    return false;
                // Serving is looked at after the count: it is set before the
                // read that brought those bytes and cleared once they are
                // served, answers written.
                if (sim.Serving())
                    return false;
                Counts quiet = now;
                quiet.sent = sim.BytesSent() - base.sent;
                // Bytes count as taken once their hand-over is queued: the
                // window thread has handled them when none waits.
                if (quiet.sent != quiet.taken || CComPortRead::HandOversQueued() != 0 || *lastMove == quiet)
                    return false;
                *lastMove = quiet;
                Advance(static_cast<uint64_t>(port.LastTimeoutMs()));
                return false;
            },
            [] {});
    }

    // How long of the machine's time a watch lets a port wait while nothing
    // moves on the line before it gives up: far beyond what a loaded machine
    // under a sanitizer needs to pass a byte on.
    static constexpr int StallBoundMs = 60000;

    // From now on every byte that port receives moves the clock by
    // msPerByte, as a device that sends at that pace would.
    void PaceBytes(const CComPort& port, double msPerByte)
    {
        paced_ = &port;
        msPerByte_ = msPerByte;
        seen_ = port.GetReceivedCount();
    }

private:
    // The machine's time since what a watch sees last changed.
    template <class State>
    struct Stall {
        std::optional<State> last;
        QElapsedTimer since;
        void Reset() { last.reset(); }
        // Whether state has stood still for StallBoundMs; the count starts
        // again after that.
        bool Over(const State& state)
        {
            if (!last || !(*last == state)) {
                last = state;
                since.start();
                return false;
            }
            if (since.elapsed() < StallBoundMs)
                return false;
            since.start();
            return true;
        }
    };

    // While port waits with nothing moving on the line (the bytes written
    // and taken, the clock): after StallBoundMs of the machine's time the
    // test fails, naming what was waited for, and the wait ends by its
    // time-out. True when it gave up now.
    bool GiveUpOnStall(Stall<std::pair<uint64_t, uint64_t>>& stall, const CComPort& port, const char* waitedFor)
    {
        if (&CurrentClock() != this || port.ExpectedCount() == 0) {
            stall.Reset();
            return false;
        }
        const std::pair<uint64_t, uint64_t> moved {CComPort::BytesWrittenToLine() + CComPort::BytesTakenFromLine(),
                                                   ManualClock::TickMs()};
        if (!stall.Over(moved))
            return false;
        ADD_FAILURE() << "The port waited " << StallBoundMs / 1000 << " s of the machine's time for " << waitedFor
                      << ", and nothing moved on the line; it received " << port.GetReceivedCount() << " of "
                      << port.ExpectedCount() << " bytes";
        Advance(static_cast<uint64_t>(std::max(port.LastTimeoutMs(), 1)));
        return true;
    }

    static std::vector<PortTestClock*>& Living()
    {
        static std::vector<PortTestClock*> clocks;
        return clocks;
    }
    void TakeLineTime()
    {
        if (!paced_)
            return;
        const int count = paced_->GetReceivedCount();
        // A new transaction starts its count at 0: no time passes for that.
        if (count > seen_) {
            carry_ += (count - seen_) * msPerByte_;
            const auto whole = static_cast<uint64_t>(carry_);
            // Line time passes as a sleep does: no timer fires inside a
            // reading of the clock.
            ManualClock::SleepMs(static_cast<uint32_t>(whole));
            carry_ -= static_cast<double>(whole);
        }
        seen_ = count;
    }

    // Every byte the watched simulator sent since the watch began has been
    // taken off the line by the program.
    bool QuietSimSentAllTaken() const
    {
        return quietSim_->BytesSent() - quietSentBase_ == CComPort::BytesTakenFromLine() - quietTakenBase_;
    }

    bool timersOnThis_;
    // The simulator TimeOutWhenQuiet watches, if any, and its counts when
    // the watch began.
    const devsim::DeviceSimulator* quietSim_ = nullptr;
    uint64_t quietSentBase_ = 0;
    uint64_t quietTakenBase_ = 0;
    ClockSource* previous_;
    bool zoned_ = false;
    double zoneUtc_ = 0;
    uint64_t zoneTick_ = 0;
    const CComPort* paced_ = nullptr;
    double msPerByte_ = 0;
    double carry_ = 0;
    int seen_ = 0;
    std::vector<std::unique_ptr<QTimer>> timers_;
};
