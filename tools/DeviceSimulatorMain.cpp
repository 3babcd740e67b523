// kelmo-devsim: a simulated Kelmo device on a pseudo-terminal, for trying the
// program without hardware. It prints the device path and the setting that
// puts it behind a COM name, then answers until Ctrl-C.
//
// Without options it is a Kelmo640 handheld holding three data sets, on the
// bus id the import dialog addresses. --kind chooses the Kelmo520 or
// Kelmo640 handheld, the KelmoLab device or a bus sensor (the device of
// device setup and recording, which takes writes in service mode after the
// access code the program reads from the key serviceaccesscode of section
// [devicesetup] of its settings). --profile makes it a sensor of one of the
// identity profiles of tools/SensorProfiles.h, with its parameter block and
// calibration curves (kelmo640, kscan, pqt720, hqt720, klab, derivate, rev).
//
//   kelmo-devsim [--kind 520|640|lab|sensor|logger] [--sets N] [--fields N] [--empty]
//                [--com N] [--id HEX] [--serial N] [--version TEXT]
//                [--ident TEXT] [--sweep LOW-HIGH] [--profile NAME]
#include "tools/DeviceSimulator.h"
#include "tools/SensorProfiles.h"
#include "tools/StockDevices.h"

#include <cerrno>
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

int Usage(const char* problem = nullptr)
{
    if (problem)
        std::fprintf(stderr, "kelmo-devsim: %s\n", problem);
    std::fprintf(stderr,
                 "usage: kelmo-devsim [--kind 520|640|lab|sensor|logger] [--sets N] [--fields N] [--empty]\n"
                 "                    [--com N] [--id HEX] [--serial N] [--version TEXT] [--ident TEXT]"
                 " [--sweep LOW-HIGH]\n"
                 "                    [--profile kelmo640|kscan|pqt720|hqt720|klab|derivate|rev]\n"
                 "  --kind    the device: Kelmo520 or Kelmo640 handheld, KelmoLab device, bus sensor"
                 " (default 640)\n"
                 "  --sets    data sets stored (1 to 50, default 3)\n"
                 "  --fields  measurements per data set: grids of a Kelmo640, record blocks of a KelmoLab"
                 " (1 to 20, default 2)\n"
                 "  --empty   the device holds no data sets\n"
                 "  --com     the COM number to put it behind (default 3)\n"
                 "  --id      bus id (default 01, a sensor 10)\n"
                 "  --profile a sensor with that identity, parameter block and calibration curves\n");
    return 2;
}

bool ReadNumber(const char* text, unsigned long low, unsigned long high, unsigned long& value, int base = 10)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, base);
    return *text && !*end && errno == 0 && value >= low && value <= high;
}
} // namespace

int main(int argc, char** argv)
{
    devsim::StockKind kind = devsim::StockKind::FramedHandheld;
    devsim::StockContent content;
    unsigned long com = 3;
    unsigned long id = 0;
    unsigned long serial = 0;
    std::string version;
    std::string ident;
    unsigned long sweepLow = 2000;
    unsigned long sweepHigh = 4000;
    bool fieldsGiven = false;
    bool sweepGiven = false;
    devsim::SensorProfile profile;
    bool profileGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--empty") {
            content.empty = true;
            continue;
        }
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        unsigned long number = 0;
        if (arg == "--kind") {
            if (!devsim::ParseStockKind(value, kind))
                return Usage("unknown device kind");
        } else if (arg == "--sets") {
            if (!ReadNumber(value, 1, 50, number))
                return Usage("--sets takes 1 to 50");
            content.dataSets = static_cast<int>(number);
        } else if (arg == "--fields") {
            if (!ReadNumber(value, 1, 20, number))
                return Usage("--fields takes 1 to 20");
            content.fields = static_cast<int>(number);
            fieldsGiven = true;
        } else if (arg == "--com") {
            if (!ReadNumber(value, 1, 255, com))
                return Usage();
        } else if (arg == "--id") {
            if (!ReadNumber(value, 1, 255, id, 16))
                return Usage();
        } else if (arg == "--serial") {
            if (!ReadNumber(value, 1, 0xFFFFFFFFul, serial))
                return Usage();
        } else if (arg == "--version") {
            version = value;
        } else if (arg == "--profile") {
            if (!devsim::FindSensorProfile(value, profile))
                return Usage("unknown sensor profile");
            profileGiven = true;
            kind = devsim::StockKind::Sensor;
        } else if (arg == "--ident") {
            ident = value;
        } else if (arg == "--sweep") {
            char* end = nullptr;
            sweepLow = std::strtoul(value, &end, 10);
            if (*end != '-')
                return Usage();
            sweepHigh = std::strtoul(end + 1, &end, 10);
            if (*end || sweepLow < 1 || sweepHigh > 0xFFFF || sweepHigh < sweepLow)
                return Usage();
            sweepGiven = true;
        } else {
            return Usage();
        }
    }
    if (profileGiven && kind != devsim::StockKind::Sensor)
        return Usage("--profile makes the device a sensor");
    const bool sensor = kind == devsim::StockKind::Sensor;
    const bool raw = kind == devsim::StockKind::RawHandheld;
    if (fieldsGiven && (raw || sensor))
        return Usage("--fields applies to the Kelmo640 and the KelmoLab (a Kelmo520 data set holds one measurement)");
    if ((sweepGiven || !ident.empty()) && !sensor)
        return Usage("--sweep and --ident apply to the sensor");
    if (raw && (id || serial || !version.empty()))
        return Usage("the Kelmo520 has no bus id, serial number or version to set");
    if (!id)
        id = devsim::StockBusId(kind);

    devsim::DeviceSimulator simulator;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "kelmo-devsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    simulator.RemoveDevice(0x10);
    const auto busId = static_cast<uint8_t>(id);
    devsim::InstallStockDevice(simulator, kind, busId, content, static_cast<uint32_t>(serial), version);
    if (profileGiven) {
        if (serial)
            profile.block.serial = static_cast<uint32_t>(serial);
        devsim::InstallSensorProfile(simulator, busId, profile);
    }
    if (sensor) {
        simulator.Configure(busId, [&](devsim::SimDevice& device) {
            if (!ident.empty())
                device.identification = ident;
            device.sensor.sweepLow = static_cast<uint16_t>(sweepLow);
            device.sensor.sweepHigh = static_cast<uint16_t>(sweepHigh);
        });
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (raw)
        std::printf("Simulated %s", devsim::StockKindName(kind));
    else
        std::printf("Simulated %s, bus id %02lX,", devsim::StockKindName(kind), id);
    if (!sensor)
        std::printf(" holding %d data sets,", content.empty ? 0 : content.dataSets);
    std::printf(" on %s\n", simulator.SlavePath().c_str());
    std::printf("Start the program with: KELMO_COM_MAP=COM%lu=%s\n", com, simulator.SlavePath().c_str());
    std::fflush(stdout);
    size_t seen = 0;
    size_t seenBytes = 0;
    while (!g_stop) {
        ::usleep(100000);
        if (raw) {
            const devsim::Bytes bytes = simulator.ReceivedBytes();
            for (; seenBytes < bytes.size(); ++seenBytes)
                std::printf("request %02X\n", bytes[seenBytes]);
        } else {
            const auto requests = simulator.Requests();
            for (; seen < requests.size(); ++seen) {
                const auto& r = requests[seen];
                std::printf("request to %02X, type %02X, %zu payload bytes\n", r.dest, r.type, r.payload.size());
            }
        }
        std::fflush(stdout);
    }
    return 0;
}
