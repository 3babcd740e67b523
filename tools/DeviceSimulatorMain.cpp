// kelmo-devsim: a simulated Kelmo sensor on a pseudo-terminal, for trying the
// program without hardware. It prints the device path and the setting that
// puts it behind a COM name, then answers until Ctrl-C. The sensor takes
// writes in service mode after the access code, which the program reads from
// the key serviceaccesscode of section [devicesetup] of its settings.
//
//   kelmo-devsim [--com N] [--id HEX] [--serial N] [--version TEXT] [--ident TEXT]
//                [--sweep LOW-HIGH]
#include "tools/DeviceSimulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}

int Usage()
{
    std::fprintf(stderr, "usage: kelmo-devsim [--com N] [--id HEX] [--serial N] [--version TEXT] [--ident TEXT]"
                         " [--sweep LOW-HIGH]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    int com = 3;
    unsigned long id = 0x10;
    unsigned long serial = 74565;
    std::string version = "V2.0";
    std::string ident = "Kelmo Sensor (simulated)";
    unsigned long sweepLow = 2000;
    unsigned long sweepHigh = 4000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        char* end = nullptr;
        if (arg == "--com") {
            com = static_cast<int>(std::strtol(value, &end, 10));
            if (*end || com < 1 || com > 255)
                return Usage();
        } else if (arg == "--id") {
            id = std::strtoul(value, &end, 16);
            if (*end || id < 1 || id > 255)
                return Usage();
        } else if (arg == "--serial") {
            serial = std::strtoul(value, &end, 10);
            if (*end || serial > 0xFFFFFFFFul)
                return Usage();
        } else if (arg == "--version") {
            version = value;
        } else if (arg == "--ident") {
            ident = value;
        } else if (arg == "--sweep") {
            sweepLow = std::strtoul(value, &end, 10);
            if (*end != '-')
                return Usage();
            sweepHigh = std::strtoul(end + 1, &end, 10);
            if (*end || sweepLow < 1 || sweepHigh > 0xFFFF || sweepHigh < sweepLow)
                return Usage();
        } else {
            return Usage();
        }
    }

    devsim::DeviceSimulator simulator;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "kelmo-devsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    if (id != 0x10)
        simulator.RemoveDevice(0x10);
    simulator.Configure(static_cast<uint8_t>(id), [&](devsim::SimDevice& device) {
        device.serialNumber = static_cast<uint32_t>(serial);
        device.version = version;
        device.identification = ident;
        device.MakeSensor();
        device.sensor.sweepLow = static_cast<uint16_t>(sweepLow);
        device.sensor.sweepHigh = static_cast<uint16_t>(sweepHigh);
    });

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("Simulated device %02lX on %s\n", id, simulator.SlavePath().c_str());
    std::printf("Start the program with: KELMO_COM_MAP=COM%d=%s\n", com, simulator.SlavePath().c_str());
    std::fflush(stdout);
    size_t seen = 0;
    while (!g_stop) {
        ::usleep(100000);
        const auto requests = simulator.Requests();
        for (; seen < requests.size(); ++seen) {
            const auto& r = requests[seen];
            std::printf("request to %02X, type %02X, %zu payload bytes\n", r.dest, r.type, r.payload.size());
        }
        std::fflush(stdout);
    }
    return 0;
}
