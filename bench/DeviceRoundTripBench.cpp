// Time from a request to its decoded answer over a pseudo-terminal: through
// the program's port (framing, reader thread, hand-over to the window thread,
// frame test) against the same bytes written and read back directly on the
// terminal, both answered by the simulated device.
#include "device/ComPortQEL2.h"
#include "tools/DeviceSimulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const devsim::Bytes kRequest = {0x02, 0x00, 0x10, 0x00, 0x01, 0x73, 0xE6, 0x03};
constexpr size_t kAnswerLength = 12;

void BM_PortTransaction(benchmark::State& state)
{
    devsim::DeviceSimulator sim;
    const std::string map = "COM7=" + sim.SlavePath();
    ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    CComPortQEL2 port;
    if (!port.Connect(7, ProtocolKindQEL2, 0, 115200)) {
        state.SkipWithError("cannot connect");
        return;
    }
    for (auto _ : state) {
        port.TransmitPayload[0] = 0x73;
        if (!port.SendReceive(1, 5, 0, -1)) {
            state.SkipWithError("transaction failed");
            break;
        }
        benchmark::DoNotOptimize(port.ReceiveBuffer[4]);
    }
    port.Disconnect();
}
BENCHMARK(BM_PortTransaction)->Unit(benchmark::kMicrosecond);

void BM_RawRoundTrip(benchmark::State& state)
{
    devsim::DeviceSimulator sim;
    int fd = ::open(sim.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    termios t {};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);
    uint8_t answer[64];
    for (auto _ : state) {
        if (::write(fd, kRequest.data(), kRequest.size()) != static_cast<ssize_t>(kRequest.size())) {
            state.SkipWithError("write failed");
            break;
        }
        size_t got = 0;
        while (got < kAnswerLength) {
            pollfd p {fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0)
                break;
            ssize_t n = ::read(fd, answer + got, sizeof answer - got);
            if (n > 0)
                got += static_cast<size_t>(n);
        }
        if (got < kAnswerLength) {
            state.SkipWithError("no answer");
            break;
        }
        benchmark::DoNotOptimize(answer[9]);
    }
    ::close(fd);
}
BENCHMARK(BM_RawRoundTrip)->Unit(benchmark::kMicrosecond);

} // namespace
