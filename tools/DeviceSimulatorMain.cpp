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
// calibration curves (kelmo640, kscan, pqt720, hqt720, klab, derivate, rev);
// --also puts a further sensor of a profile at another bus id of the line.
// --unreadable-single makes the Kelmo640 answer one of its three single
// values' item reads with a device error, as a damaged entry would.
// --unanswered leaves every request of the Kelmo640 that begins with the
// given payload bytes unanswered (9183: the time stamp text of an item), as
// a device whose firmware lacks one property would. --line-goes-after N
// makes it answer N requests of its data sets and then none, as a device
// whose line goes in the middle of a download. --refuse-records-after N makes
// the data-set logger refuse its record request with error 101 (service mode
// not set) once it gave N records.
//
// --kind bus (or --ids) serves a bus of sensors for the archive recording
// (SensorBusProfile): each id answers its own serial number, its settings
// (--setting), type-7 measurements whose readings rise and fall over time
// (--reference-zero and --silent spoil one id's), and block reads of the
// data sets it measures once per measurement period (the high byte of
// setting 6, in 10 ms; --stored fills it beforehand; with --stream the
// lowest id sends them unasked, for the streaming trigger mode, and with
// --stream-burst gathers several full blocks and sends them back to back in
// one write). A streaming bus says at its end how many blocks and data sets
// it sent.
//
// A sensor (--kind sensor or --profile) has a probe in front of its head
// for the curve generator: its sweeps and readings follow the probe's
// moisture, 10 unless --probe gives another. While it runs, a moisture typed
// on its standard input (a number and Enter) puts the next probe in front of
// the head, so that each probe measured gets a sweep of its own.
//
// --baud N paces the line at the device's baud rate (ten bits a byte): a
// request is answered once it has passed, and each answer reaches the
// program at that pace, as on a real line.
//
//   kelmo-devsim [--kind 520|640|lab|sensor|logger|bus] [--sets N] [--fields N] [--empty] [--baud N]
//                [--unreadable-single N] [--unanswered HEX] [--line-goes-after N]
//                [--refuse-records-after N] [--com N] [--id HEX] [--serial N] [--version TEXT]
//                [--ident TEXT] [--sweep LOW-HIGH] [--profile NAME] [--also ID:NAME] [--probe MOISTURE]
//                [--ids LIST] [--setting [ID:]N=V] [--reference-zero HEX] [--silent HEX] [--stored N]
//                [--stream LOW-HIGH] [--stream-burst N]
#include "tools/DeviceSimulator.h"
#include "tools/SensorProfiles.h"
#include "tools/StockDevices.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <poll.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}

// The sensor bus in time: every sensor measures a data set per measurement
// period (the high byte of its setting 6, in 10 ms; a written setting
// takes effect at once), and the readings move on every half second.
class BusClock {
public:
    void Tick(devsim::DeviceSimulator& simulator, const devsim::SensorBusProfile& bus)
    {
        const auto now = std::chrono::steady_clock::now();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - last_).count();
        last_ = now;
        elapsedMs_ += ms;
        simulator.MeasureFor(static_cast<uint64_t>(ms));
        if (elapsedMs_ / 500 != cycle_) {
            cycle_ = elapsedMs_ / 500;
            devsim::SetBusReadings(simulator, bus, static_cast<int>(cycle_));
        }
    }

private:
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
    long long elapsedMs_ = 0;
    long long cycle_ = 0;
};

// The usage on stderr with exit code 2, or asked for (--help) on stdout
// with 0.
int Usage(const char* problem = nullptr, bool asked = false)
{
    if (problem)
        std::fprintf(stderr, "kelmo-devsim: %s\n", problem);
    std::fprintf(asked ? stdout : stderr,
                 "usage: kelmo-devsim [--kind 520|640|lab|sensor|logger|bus] [--sets N] [--fields N] [--empty] [--baud N]\n"
                 "                    [--unreadable-single N] [--unanswered HEX] [--line-goes-after N] [--com N]\n"
                 "                    [--refuse-records-after N] [--id HEX] [--serial N] [--version TEXT]\n"
                 "                    [--ident TEXT] [--sweep LOW-HIGH] [--probe MOISTURE]\n"
                 "                    [--profile kelmo640|kscan|pqt720|hqt720|klab|derivate|rev] [--also ID:PROFILE]\n"
                 "                    [--ids LIST] [--setting [ID:]N=V] [--reference-zero HEX] [--silent HEX]"
                 " [--stored N]\n"
                 "                    [--stream LOW-HIGH] [--stream-burst N]\n"
                 "  --baud    the device's line speed: answers pass at that pace, ten bits a byte, as on a real"
                 " line (default: at once)\n"
                 "  --kind    the device: Kelmo520 or Kelmo640 handheld, KelmoLab device, bus sensor"
                 " (default 640)\n"
                 "  --sets    data sets stored (1 to 50, default 3)\n"
                 "  --fields  measurements per data set: grids of a Kelmo640, record blocks of a KelmoLab"
                 " (1 to 20, default 2)\n"
                 "  --empty   the device holds no data sets\n"
                 "  --unreadable-single N  the Kelmo640 answers the read of its single value N (1 to 3) with"
                 " a device\n"
                 "            error (the import skips it; the first single value ends the import's walk)\n"
                 "  --unanswered HEX  the Kelmo640 leaves every request whose payload begins with these"
                 " bytes\n"
                 "            unanswered (repeatable; 9183 the time stamp text, 9287 the colour range's"
                 " low end,\n"
                 "            A240 the record count; the import keeps the default and goes on)\n"
                 "  --line-goes-after N  the Kelmo640 answers N requests of its data sets, then none"
                 " (its line\n"
                 "            goes: the download fails and offers what it read whole)\n"
                 "  --refuse-records-after N  the data-set logger gives N records, then refuses its"
                 " record\n"
                 "            request with error 101 (service mode not set)\n"
                 "  --com     the COM number to put it behind (default 3)\n"
                 "  --id      bus id (default 01, a sensor 10)\n"
                 "  --profile a sensor with that identity, parameter block and calibration curves\n"
                 "  --also    beside a --profile sensor, a further sensor of a profile at another bus id"
                 " (hex),\n"
                 "            e.g. 12:klab (repeatable)\n"
                 "  --serial  the serial number (of a sensor bus: the first, id N + id)\n"
                 "  --probe   a sensor's probe: its moisture (0 to 100, default 10); its sweeps and"
                 " readings\n"
                 "            follow it. While it runs, type another moisture and Enter for the next"
                 " probe\n"
                 "A sensor bus (--kind bus) for the archive recording, every id a sensor:\n"
                 "  --ids            hex ids and ranges, e.g. 10-13,20 (default 10-13; ids ending in F are"
                 " left out)\n"
                 "  --setting        [ID:]N=V: setting N of every sensor, or of sensor ID only (default 0=1"
                 " 6=0x0A37;\n"
                 "                   the measurement period is the high byte of setting 6 in 10 ms; 0=2 with"
                 " one id\n"
                 "                   below hex 10 makes it tunable)\n"
                 "  --reference-zero the id whose first measured value (of type 7 the reference) is 0\n"
                 "  --silent         the id that answers no measurement\n"
                 "  --stored         data sets each sensor holds for block reads at the start (0 to 60000;"
                 " one more\n"
                 "                   is measured every period)\n"
                 "  --stream         the lowest id streams its data sets unasked, one value for each"
                 " sub-sensor\n"
                 "                   LOW to HIGH (hex; for the streaming trigger mode)\n"
                 "  --stream-burst   the streaming id gathers this many full blocks and sends them back"
                 " to back\n"
                 "                   in one write (1 to 8, default 1: each block as soon as it holds data"
                 " sets)\n");
    return asked ? 0 : 2;
}

// The moisture of a probe: a number from 0 to 100, '.' or ',' before the
// decimals, blanks around it allowed.
bool ReadMoisture(std::string text, double& moisture)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return false;
    text = text.substr(first, last - first + 1);
    std::replace(text.begin(), text.end(), ',', '.');
    char* end = nullptr;
    errno = 0;
    moisture = std::strtod(text.c_str(), &end);
    return *end == '\0' && errno == 0 && moisture >= 0 && moisture <= 100;
}

// Places a probe of that moisture in front of the sensor's head; its noise
// is drawn afresh.
void PlaceProbe(devsim::DeviceSimulator& simulator, uint8_t sensorId, double moisture)
{
    simulator.Configure(sensorId, [moisture](devsim::SimDevice& device) {
        if (!device.sensor.probe)
            device.sensor.probe = devsim::ProbeResonance {};
        device.sensor.probe->probeValue = moisture;
        device.sensor.noiseDraws = 0;
    });
}

// The lines typed on standard input, each a probe's moisture.
class ProbeInput {
public:
    // Waits up to timeoutMs for input; the complete lines that came.
    std::vector<std::string> Lines(int timeoutMs)
    {
        std::vector<std::string> lines;
        if (!open_) {
            ::usleep(static_cast<useconds_t>(timeoutMs) * 1000);
            return lines;
        }
        pollfd in {STDIN_FILENO, POLLIN, 0};
        if (::poll(&in, 1, timeoutMs) <= 0)
            return lines;
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got <= 0) {
            // Input ended (or none can be read): the probe stays as it is.
            open_ = got < 0 && (errno == EINTR || errno == EAGAIN);
            return lines;
        }
        pending_.append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
            lines.push_back(pending_.substr(0, end));
        // A line without end that grows past any moisture is no moisture.
        if (pending_.size() > 64)
            pending_.clear();
        return lines;
    }
    void Close() { open_ = false; }

private:
    bool open_ = true;
    std::string pending_;
};

bool ReadNumber(const char* text, unsigned long low, unsigned long high, unsigned long& value, int base = 10)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, base);
    return *text && !*end && errno == 0 && value >= low && value <= high;
}

// A further sensor of a profile: "ID:NAME", the bus id in hex (01 to FE).
bool ReadFurtherSensor(const std::string& text, std::pair<uint8_t, devsim::SensorProfile>& sensor)
{
    const size_t colon = text.find(':');
    unsigned long id = 0;
    if (colon == std::string::npos || !ReadNumber(text.substr(0, colon).c_str(), 1, 0xFE, id, 16))
        return false;
    sensor.first = static_cast<uint8_t>(id);
    return devsim::FindSensorProfile(text.substr(colon + 1), sensor.second);
}

// Request payload bytes as hex digits, two per byte (1 to 8 bytes).
bool ReadPayload(const std::string& text, devsim::Bytes& bytes)
{
    if (text.empty() || text.size() % 2 != 0 || text.size() > 16)
        return false;
    bytes.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned long byte = 0;
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))
            || !std::isxdigit(static_cast<unsigned char>(text[i + 1]))
            || !ReadNumber(text.substr(i, 2).c_str(), 0, 0xFF, byte, 16))
            return false;
        bytes.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    devsim::StockKind kind = devsim::StockKind::FramedHandheld;
    devsim::StockContent content;
    std::vector<devsim::Bytes> unanswered;
    unsigned long com = 3;
    int baud = 0;
    unsigned long id = 0;
    unsigned long serial = 0;
    std::string version;
    std::string ident;
    unsigned long sweepLow = 2000;
    unsigned long sweepHigh = 4000;
    bool fieldsGiven = false;
    bool setsGiven = false;
    bool sweepGiven = false;
    double probeMoisture = 10;
    bool probeGiven = false;
    devsim::SensorProfile profile;
    bool profileGiven = false;
    std::vector<std::pair<uint8_t, devsim::SensorProfile>> further;
    devsim::SensorBusProfile bus;
    bool busOptionGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help")
            return Usage(nullptr, true);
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
            setsGiven = true;
        } else if (arg == "--fields") {
            if (!ReadNumber(value, 1, 20, number))
                return Usage("--fields takes 1 to 20");
            content.fields = static_cast<int>(number);
            fieldsGiven = true;
        } else if (arg == "--unreadable-single") {
            if (!ReadNumber(value, 1, 3, number))
                return Usage("--unreadable-single takes 1 to 3");
            content.unreadableSingle = static_cast<int>(number);
        } else if (arg == "--unanswered") {
            devsim::Bytes prefix;
            if (!ReadPayload(value, prefix))
                return Usage("--unanswered takes 1 to 8 payload bytes in hex, such as 9183");
            unanswered.push_back(prefix);
        } else if (arg == "--line-goes-after") {
            if (!ReadNumber(value, 0, 1000000, number))
                return Usage("--line-goes-after takes 0 to 1000000");
            content.answeredRequests = static_cast<int>(number);
        } else if (arg == "--refuse-records-after") {
            if (!ReadNumber(value, 0, 1000000, number))
                return Usage("--refuse-records-after takes 0 to 1000000");
            content.recordsBeforeRefusal = static_cast<int>(number);
        } else if (arg == "--com") {
            if (!ReadNumber(value, 1, 255, com))
                return Usage();
        } else if (arg == "--baud") {
            unsigned long rate = 0;
            const unsigned long rates[] = {4800, 9600, 19200, 38400, 57600, 115200};
            if (!ReadNumber(value, 4800, 115200, rate) || std::find(std::begin(rates), std::end(rates), rate) == std::end(rates))
                return Usage("--baud takes 4800, 9600, 19200, 38400, 57600 or 115200");
            baud = static_cast<int>(rate);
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
        } else if (arg == "--also") {
            std::pair<uint8_t, devsim::SensorProfile> sensor;
            if (!ReadFurtherSensor(value, sensor))
                return Usage("--also takes a hex bus id and a sensor profile, such as 12:klab");
            further.push_back(sensor);
        } else if (arg == "--ids") {
            if (!devsim::ParseBusIds(value, bus.ids))
                return Usage("--ids takes hex ids and ranges such as 10-13,20");
            kind = devsim::StockKind::SensorBus;
            busOptionGiven = true;
        } else if (arg == "--setting") {
            // [ID:]N=V
            const std::string text = value;
            const size_t colon = text.find(':');
            const size_t from = colon == std::string::npos ? 0 : colon + 1;
            const size_t equals = text.find('=', from);
            unsigned long setting = 0;
            unsigned long sensorId = 0;
            if (equals == std::string::npos
                || (colon != std::string::npos && !ReadNumber(text.substr(0, colon).c_str(), 1, 254, sensorId, 16))
                || !ReadNumber(text.substr(from, equals - from).c_str(), 0, 255, setting)
                || !ReadNumber(text.substr(equals + 1).c_str(), 0, 0xFFFF, number, 0))
                return Usage("--setting takes [ID:]N=V, N 0 to 255 and V 0 to 65535");
            auto& settings = sensorId ? bus.settingsOfId[static_cast<uint8_t>(sensorId)] : bus.settings;
            settings[static_cast<uint8_t>(setting)] = static_cast<uint16_t>(number);
            busOptionGiven = true;
        } else if (arg == "--reference-zero" || arg == "--silent") {
            if (!ReadNumber(value, 1, 254, number, 16))
                return Usage();
            (arg == "--silent" ? bus.silent : bus.referenceZero).push_back(static_cast<uint8_t>(number));
            busOptionGiven = true;
        } else if (arg == "--stream") {
            uint8_t low = 0;
            uint8_t high = 0;
            if (!devsim::ParseIdRange(value, low, high))
                return Usage("--stream takes a range of hex sub-sensor ids such as 01-03");
            bus.streamSubSensors = std::make_pair(low, high);
            busOptionGiven = true;
        } else if (arg == "--stream-burst") {
            if (!ReadNumber(value, 1, 8, number))
                return Usage("--stream-burst takes 1 to 8");
            bus.streamBurst = static_cast<int>(number);
            busOptionGiven = true;
        } else if (arg == "--stored") {
            if (!ReadNumber(value, 0, 60000, number))
                return Usage("--stored takes 0 to 60000");
            bus.storedSets = static_cast<int>(number);
            busOptionGiven = true;
        } else if (arg == "--probe") {
            if (!ReadMoisture(value, probeMoisture))
                return Usage("--probe takes a moisture from 0 to 100");
            probeGiven = true;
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
    const bool onBus = kind == devsim::StockKind::SensorBus;
    if (busOptionGiven && !onBus)
        return Usage("--ids, --setting, --reference-zero, --silent, --stored, --stream and --stream-burst apply to the sensor bus");
    if (onBus && (id || setsGiven || fieldsGiven || sweepGiven || !ident.empty() || content.empty))
        return Usage("the sensor bus takes its ids from --ids and its data sets from --stored");
    std::vector<uint8_t> chosenIds = bus.silent;
    chosenIds.insert(chosenIds.end(), bus.referenceZero.begin(), bus.referenceZero.end());
    for (const auto& own : bus.settingsOfId)
        chosenIds.push_back(own.first);
    for (uint8_t chosenId : chosenIds)
        if (onBus && std::find(bus.ids.begin(), bus.ids.end(), chosenId) == bus.ids.end())
            return Usage("--setting ID:N=V, --reference-zero and --silent take an id of the bus");
    const bool sensor = kind == devsim::StockKind::Sensor;
    const bool raw = kind == devsim::StockKind::RawHandheld;
    if (fieldsGiven && (raw || sensor))
        return Usage("--fields applies to the Kelmo640 and the KelmoLab (a Kelmo520 data set holds one measurement)");
    if ((sweepGiven || !ident.empty()) && !sensor)
        return Usage("--sweep and --ident apply to the sensor");
    if (probeGiven && !sensor)
        return Usage("--probe applies to the sensor");
    if (content.unreadableSingle && kind != devsim::StockKind::FramedHandheld)
        return Usage("--unreadable-single applies to the Kelmo640");
    if (!unanswered.empty() && kind != devsim::StockKind::FramedHandheld)
        return Usage("--unanswered applies to the Kelmo640");
    if (content.answeredRequests >= 0 && kind != devsim::StockKind::FramedHandheld)
        return Usage("--line-goes-after applies to the Kelmo640");
    if (content.recordsBeforeRefusal >= 0 && kind != devsim::StockKind::DataSetLogger)
        return Usage("--refuse-records-after applies to the data-set logger");
    if (raw && (id || serial || !version.empty()))
        return Usage("the Kelmo520 has no bus id, serial number or version to set");
    if (!id)
        id = devsim::StockBusId(kind);
    if (!further.empty() && !profileGiven)
        return Usage("--also puts sensors beside a --profile sensor");
    std::set<unsigned long> takenIds {id};
    for (const auto& sensorOfId : further)
        if (!takenIds.insert(sensorOfId.first).second)
            return Usage("--also takes a bus id no other sensor of the line has");

    devsim::DeviceSimulator simulator;
    if (!simulator.Ok()) {
        std::fprintf(stderr, "kelmo-devsim: cannot open a pseudo-terminal: %s\n", std::strerror(errno));
        return 1;
    }
    simulator.RemoveDevice(0x10);
    const auto busId = static_cast<uint8_t>(id);
    if (onBus) {
        if (serial)
            bus.firstSerial = static_cast<uint32_t>(serial);
        devsim::InstallSensorBus(simulator, bus);
        if (!version.empty())
            for (uint8_t sensorId : bus.ids)
                simulator.Configure(sensorId, [&version](devsim::SimDevice& device) { device.version = version; });
    } else {
        devsim::InstallStockDevice(simulator, kind, busId, content, static_cast<uint32_t>(serial), version);
        if (!unanswered.empty())
            simulator.Configure(busId, [&unanswered](devsim::SimDevice& device) { device.unansweredRequests = unanswered; });
    }
    if (profileGiven) {
        if (serial)
            profile.block.serial = static_cast<uint32_t>(serial);
        devsim::InstallSensorProfile(simulator, busId, profile);
        for (const auto& [furtherId, furtherProfile] : further)
            devsim::InstallSensorProfile(simulator, furtherId, furtherProfile);
    }
    if (sensor) {
        simulator.Configure(busId, [&](devsim::SimDevice& device) {
            if (!ident.empty())
                device.identification = ident;
            device.sensor.sweepLow = static_cast<uint16_t>(sweepLow);
            device.sensor.sweepHigh = static_cast<uint16_t>(sweepHigh);
        });
        PlaceProbe(simulator, busId, probeMoisture);
    }

    if (baud > 0)
        simulator.PaceLine(baud);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (raw) {
        std::printf("Simulated %s", devsim::StockKindName(kind));
    } else if (onBus) {
        std::printf("Simulated %s, ids", devsim::StockKindName(kind));
        for (uint8_t sensorId : bus.ids)
            std::printf(" %02X", sensorId);
        std::printf(",");
    } else {
        std::printf("Simulated %s, bus id %02lX,", devsim::StockKindName(kind), id);
    }
    if (!sensor && !onBus)
        std::printf(" holding %d data sets,", content.empty ? 0 : content.dataSets);
    std::printf(" on %s\n", simulator.SlavePath().c_str());
    std::printf("Start the program with: KELMO_COM_MAP=COM%lu=%s\n", com, simulator.SlavePath().c_str());
    for (const auto& [furtherId, furtherProfile] : further)
        std::printf("Also a %s sensor at bus id %02X\n", furtherProfile.name.c_str(), furtherId);
    if (sensor)
        std::printf("Probe of moisture %g in front of the sensor; type the next probe's moisture and Enter\n",
                    probeMoisture);
    std::fflush(stdout);
    ProbeInput probeInput;
    if (!sensor)
        probeInput.Close();
    size_t seen = 0;
    size_t seenBytes = 0;
    BusClock busClock;
    while (!g_stop) {
        for (const std::string& line : probeInput.Lines(100)) {
            double moisture = 0;
            if (ReadMoisture(line, moisture)) {
                PlaceProbe(simulator, busId, moisture);
                std::printf("Probe of moisture %g in front of the sensor\n", moisture);
            } else if (line.find_first_not_of(" \t\r") != std::string::npos) {
                std::printf("Not a moisture from 0 to 100: %s\n", line.c_str());
            }
        }
        if (onBus)
            busClock.Tick(simulator, bus);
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
    if (onBus && bus.streamSubSensors) {
        // What the streaming sensor sent, to set against what a recording kept.
        int blocks = 0;
        int sets = 0;
        simulator.Configure(bus.ids.front(), [&](devsim::SimDevice& device) {
            if (device.sensor.storedSets) {
                blocks = device.sensor.storedSets->streamedBlocks;
                sets = device.sensor.storedSets->streamedSets;
            }
        });
        std::printf("Streamed %d blocks holding %d data sets\n", blocks, sets);
        std::fflush(stdout);
    }
    return 0;
}
