#pragma once
// The program's clock on the simulator's paced line, and the time-outs that
// pass on it once the line is quiet: a recording meets a real line's timing
// without waiting for it.
#include "device/ComPortPure.h"
#include "device/ComPortQEL2.h"
#include "device/ComPortRead.h"
#include "platform/Clock.h"
#include "tools/DeviceSimulator.h"

#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace recordingtest {

// The program's clock reads the line's time, and the program's own waits
// pass on it, so that the sensor measures while the line carries its
// answers as a real line of that speed would.
class LineTimeClock : public ClockSource {
public:
    explicit LineTimeClock(devsim::LineClock& line) : line_(line), previous_(&CurrentClock()) { SetClockSource(this); }
    ~LineTimeClock() override { SetClockSource(previous_); }
    LineTimeClock(const LineTimeClock&) = delete;
    LineTimeClock& operator=(const LineTimeClock&) = delete;
    uint64_t TickMs() override { return 1000 + line_.Micros() / 1000; }
    void SleepMs(uint32_t ms) override { line_.Pass(uint64_t(ms) * 1000); }
    double LocalNow() override { return DayAt(line_.Micros()); }
    // The local time at a time of the line.
    static double DayAt(uint64_t micros) { return 45000.5 + static_cast<double>(micros) / 86400e6; }

private:
    devsim::LineClock& line_;
    ClockSource* previous_;
};

// Once started: whenever the port waits for an answer while the line is
// quiet both ways (the simulator has taken the request and served it, and
// the program has taken and handled every byte the simulator sent), the
// device has said all it will: the line's time moves on by the
// transaction's time-out, once for each such quiet spell. Time passes on
// the line only as a real line's would, however slowly the machine hands
// the bytes on. An answer the simulator holds back comes late: the program
// waits out its time-out, and once it has sent anything more the held
// answer goes on the line ahead of what answers that.
class QuietLineTimeOuts {
public:
    QuietLineTimeOuts(devsim::DeviceSimulator& sim, devsim::LineClock& line, const CComPort& port)
        : sim_(sim), line_(line), port_(port)
    {
    }
    // Ticks of the line's watch (a millisecond each at least) after which
    // a wait that the time passed for still stands.
    static constexpr int kStillTicks = 500;
    void Start()
    {
        struct Counts {
            uint64_t written, received, sent, taken;
            bool operator==(const Counts&) const = default;
        };
        const Counts base {CComPort::BytesWrittenToLine(), sim_.BytesReceived(), sim_.BytesSent(),
                           CComPort::BytesTakenFromLine()};
        watch_.disconnect();
        watch_.callOnTimeout([this, base, lastQuiet = std::optional<Counts>(),
                              writtenWhenHeld = std::optional<uint64_t>(), stillTicks = 0,
                              seen = Counts {}]() mutable {
            // A line on which nothing moves for a long spell: a wait stands
            // that the time was not passed for (or passed too early), so the
            // time-out passes again and no wait stands for ever.
            const Counts moved {CComPort::BytesWrittenToLine(), sim_.BytesReceived(), sim_.BytesSent(),
                                CComPort::BytesTakenFromLine()};
            stillTicks = moved == seen ? stillTicks + 1 : 0;
            seen = moved;
            const bool stuck = stillTicks > kStillTicks;
            const uint64_t timeOutUs = static_cast<uint64_t>(std::max(port_.LastTimeoutMs(), 1000)) * 1000;
            const bool waiting = port_.ExpectedCount() != 0 && port_.LastTimeoutMs() > 0;
            if (sim_.Holding()) {
                if ((!writtenWhenHeld && waiting) || stuck) {
                    writtenWhenHeld = CComPort::BytesWrittenToLine();
                    stillTicks = 0;
                    line_.Pass(timeOutUs);
                } else if (writtenWhenHeld && CComPort::BytesWrittenToLine() > *writtenWhenHeld) {
                    writtenWhenHeld.reset();
                    sim_.ReleaseHeld();
                }
                return;
            }
            if (stuck) {
                stillTicks = 0;
                line_.Pass(timeOutUs);
                return;
            }
            if (!waiting || port_.RequestBytesWritten() == 0)
                return;
            Counts now {CComPort::BytesWrittenToLine() - base.written, sim_.BytesReceived() - base.received, 0,
                        CComPort::BytesTakenFromLine() - base.taken};
            // The request is still on its way to the simulator.
            if (now.received != now.written)
                return;
            // Serving is looked at after the count: it is set before the read
            // that brought those bytes and cleared once their answer is sent.
            if (sim_.Serving())
                return;
            now.sent = sim_.BytesSent() - base.sent;
            if (now.sent != now.taken || CComPortRead::HandOversQueued() != 0 || lastQuiet == now)
                return;
            lastQuiet = now;
            stillTicks = 0;
            line_.Pass(static_cast<uint64_t>(port_.LastTimeoutMs()) * 1000);
        });
        watch_.start(1);
    }
    void Stop() { watch_.stop(); }

private:
    devsim::DeviceSimulator& sim_;
    devsim::LineClock& line_;
    const CComPort& port_;
    QTimer watch_;
};

// The main port on the simulator (without its device 16) behind a COM name,
// over a line paced at a baud rate: the program's clock follows the line's
// time, and a time-out passes once the line is quiet.
struct PacedLinePort {
    explicit PacedLinePort(int com = 9) : com_(com)
    {
        sim.RemoveDevice(16);
        const std::string map = "COM" + std::to_string(com_) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    }
    ~PacedLinePort()
    {
        quiet.Stop();
        port.Disconnect();
        sim.PaceLine(0);
        ::unsetenv("KELMO_COM_MAP");
    }
    PacedLinePort(const PacedLinePort&) = delete;
    PacedLinePort& operator=(const PacedLinePort&) = delete;
    bool Connect(int baud)
    {
        if (!port.Connect(com_, ProtocolKindQEL2, 0, baud))
            return false;
        sim.PaceLine(baud, &line);
        quiet.Start();
        return true;
    }

    devsim::DeviceSimulator sim;
    devsim::LineClock line;
    LineTimeClock clock {line};
    CComPortQEL2 port;
    QuietLineTimeOuts quiet {sim, line, port};

private:
    int com_;
};

} // namespace recordingtest
