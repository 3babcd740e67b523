/*
 * Builds ready-made sensors for a device simulator and parses the id lists that name them. A
 * single sensor comes from a profile, looked up by name and written into one device. A bus sets up
 * one device per id from shared settings, with that id's own settings laid over them. Both go
 * through Configure, which hands the device to a lambda that calls MakeSensor and then fills the
 * model. Bus readings depend on a sensor's place among the sorted, distinct ids and on a cycle
 * number, so installing and updating a bus derive that place from the same helper.
 */
#include "tools/SensorProfiles.h"

#include <algorithm>
#include <cstdlib>

namespace devsim {

namespace {

// A curve of moisture on wet mass for a building material.
SimCurve MaterialCurve(const std::string& name, int material, int scale)
{
    SimCurve curve;
    curve.name = name;
    curve.unit = "M-%";
    curve.parameters[1] = 3500;                                   // frequency
    curve.parameters[4] = 400;                                    // temperature set point
    curve.parameters[8] = 4000;                                   // DAC range
    curve.parameters[11] = 10;                                    // divisor
    // Material 1 gives 1 << 10 | 12 | 2 = 1038. The material starts at bit 10, so numbers up to 63
    // fit the word.
    curve.parameters[12] = static_cast<uint16_t>(material << 10 | 3 << 2 | 2); // material, quantity 3, German
    // The second values grow with scale, so curves of one sensor can be told apart: the last point
    // is 90 for scale 1 and 270 for scale 3.
    curve.points = {{300, 0}, {1400, static_cast<uint16_t>(20 * scale)}, {2900, static_cast<uint16_t>(55 * scale)},
                    {3800, static_cast<uint16_t>(90 * scale)}};
    return curve;
}

SensorProfile Profile(const std::string& name, const std::string& identification, int curves)
{
    SensorProfile profile;
    profile.name = name;
    profile.identification = identification;
    const char* names[] = {"Zementestrich", "Anhydritestrich", "Beton"};
    // Material and scale both count from 1 with the curve; from a fourth curve on the names would
    // repeat while those two go on.
    for (int k = 0; k < curves; ++k)
        profile.block.curves.push_back(MaterialCurve(names[k % 3], k + 1, k + 1));
    return profile;
}

} // namespace

std::vector<SensorProfile> SensorProfiles()
{
    std::vector<SensorProfile> profiles;
    SensorProfile kelmo640 = Profile("kelmo640", "Kelmo640 1.2.0 2.1 1.3.0", 0);
    // Without a calibration set, LayOutParameterBlock has no start address for curves and takes 0,
    // which does no harm here because this profile has no curves.
    kelmo640.block.calibrationSet.reset();
    profiles.push_back(kelmo640);
    profiles.push_back(Profile("kscan", "KScann 1.2.3 2.1 1.4.0U", 1));
    profiles.push_back(Profile("pqt720", "PQT720 1.2.4 2.1 1.2.4", 2));
    profiles.push_back(Profile("hqt720", "HQT720 1.3.5 2.1 1.3.5", 3));
    SensorProfile klab = Profile("klab", "KLab 1.4.1 2.1 1.4.1U", 2);
    klab.block.table0 = 0x0300;
    profiles.push_back(klab);
    profiles.push_back(Profile("derivate", "PQT720 1.3.2 2.1 1.3.2@ZPF1@U", 2));
    profiles.push_back(Profile("rev", "PQT 720, 3 Rev.1.2.5B", 1));
    return profiles;
}

bool FindSensorProfile(const std::string& name, SensorProfile& profile)
{
    // The list is built anew for this loop, so the match is copied out before the list goes. On a
    // miss, profile keeps its old content.
    for (const SensorProfile& p : SensorProfiles()) {
        if (p.name == name) {
            profile = p;
            return true;
        }
    }
    return false;
}

void InstallSensorProfile(DeviceSimulator& sim, uint8_t id, const SensorProfile& profile)
{
    sim.Configure(id, [&profile](SimDevice& d) {
        d.MakeSensor();
        // 'n' answers the identification, whose first word names the
        // device; 'V' its versions (the older devices answer their whole
        // "Rev." text).
        d.identification = profile.identification;
        // For "PQT720 1.2.4 2.1 1.2.4" the blank is at 6 and the version becomes "1.2.4 2.1
        // 1.2.4"; a text with "Rev." stays whole although it has blanks too.
        const size_t blank = profile.identification.find(' ');
        d.version = profile.identification.find("Rev.") != std::string::npos || blank == std::string::npos
                        ? profile.identification
                        : profile.identification.substr(blank + 1);
        d.serialNumber = profile.block.serial;
        LayOutParameterBlock(d.sensor, profile.block);
    });
}

} // namespace devsim

namespace devsim {

namespace {

bool BusIdListed(const std::vector<uint8_t>& ids, uint8_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The bus ids in use, lowest first.
std::vector<uint8_t> BusIdsInUse(const SensorBusProfile& bus)
{
    std::vector<uint8_t> ids;
    // Skips ids whose low digit is F and takes a repeated id once, so a position in the result
    // stands for exactly one sensor.
    for (uint8_t id : bus.ids)
        if ((id & 0xF) != 0xF && !BusIdListed(ids, id))
            ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

std::vector<uint16_t> BusReadings(int position, int cycle)
{
    // The second modulo brings negative cycles into 0 to 39 as well: cycle -1 becomes phase 39.
    const int phase = ((cycle % 40) + 40) % 40;
    // A triangle from 0 up to 400 at phase 20 and back. Position 1 in cycle 5 has wave 100 and
    // reads 2000, 1300 and 750.
    const int wave = 20 * (phase < 20 ? phase : 40 - phase);
    return {2000, static_cast<uint16_t>(1000 + 200 * position + wave),
            static_cast<uint16_t>(600 + 100 * position + wave / 2)};
}

void SetBusReadings(DeviceSimulator& sim, const SensorBusProfile& bus, int cycle)
{
    const std::vector<uint8_t> ids = BusIdsInUse(bus);
    for (size_t position = 0; position < ids.size(); ++position) {
        std::vector<uint16_t> readings = BusReadings(static_cast<int>(position), cycle);
        // ADC 1 is at least 1000 and cannot wrap for the 240 ids possible, so first is 0 just for
        // the ids in referenceZero, and the test below zeroes their reference too.
        const uint16_t first = BusIdListed(bus.referenceZero, ids[position]) ? 0 : readings[1];
        if (first == 0)
            readings[0] = 0;
        // The lambda borrows readings, which lives for this pass of the loop, so it must not be
        // run later than that.
        sim.Configure(ids[position], [&readings, first](SimDevice& device) {
            device.sensor.measurementWords[7] = readings;
            for (uint8_t type : {0, 1, 2, 10, 12, 14, 22})
                device.sensor.measurementWords[type] = {first, readings[1]};
        });
    }
}

void InstallSensorBus(DeviceSimulator& sim, const SensorBusProfile& bus)
{
    const std::vector<uint8_t> ids = BusIdsInUse(bus);
    for (uint8_t id : ids) {
        sim.Configure(id, [&bus, id, streamer = ids.front()](SimDevice& device) {
            device.MakeSensor();
            device.identification = "Kelmo Sensor (simulated)";
            device.serialNumber = bus.firstSerial + id;
            // Shared settings go in first so that the id's own settings, written after them, win.
            for (const auto& setting : bus.settings)
                device.sensor.settings[setting.first] = setting.second;
            auto own = bus.settingsOfId.find(id);
            if (own != bus.settingsOfId.end())
                for (const auto& setting : own->second)
                    device.sensor.settings[setting.first] = setting.second;
            // A fresh StoredSets also clears the counters and any data sets left from an earlier
            // setup.
            device.sensor.storedSets = SensorModel::StoredSets {};
            device.sensor.storedSets->kept = std::max(bus.storedSets, 0);
            if (bus.streamSubSensors && id == streamer) {
                SensorModel::StoredSets& sets = *device.sensor.storedSets;
                sets.streams = true;
                sets.streamFirst = bus.streamSubSensors->first;
                sets.streamLast = bus.streamSubSensors->second;
                const int count = sets.streamLast - sets.streamFirst + 1;
                // The divisor counts values as ValuesPerDataSet does. Sub-sensors 1 to 16 hold 15
                // values, so a block takes 59 / 15 = 3 data sets; above 59 values it takes one.
                sets.streamSets = std::max(59 / std::max(count - count / 16, 1), 1);
                sets.streamBurst = std::max(bus.streamBurst, 1);
            }
            if (BusIdListed(bus.silent, id))
                device.silentCommands.insert('@');
        });
    }
    SetBusReadings(sim, bus, 0);
}

bool ParseIdRange(const std::string& text, uint8_t& low, uint8_t& high)
{
    const size_t dash = text.find('-');
    // Without a dash both parts are the whole text, so "20" becomes the range 20 to 20.
    const std::string parts[2] = {text.substr(0, dash), dash == std::string::npos ? text : text.substr(dash + 1)};
    long bounds[2] = {};
    for (int n = 0; n < 2; ++n) {
        char* end = nullptr;
        // An empty or overlong part becomes -1 and fails the range test before *end is read, as
        // end is still null then. "1G" parses as 1 but stops at the G and fails on *end.
        bounds[n] = parts[n].empty() || parts[n].size() > 2 ? -1 : std::strtol(parts[n].c_str(), &end, 16);
        if (bounds[n] < 1 || bounds[n] > 0xFE || *end)
            return false;
    }
    if (bounds[1] < bounds[0])
        return false;
    low = static_cast<uint8_t>(bounds[0]);
    high = static_cast<uint8_t>(bounds[1]);
    return true;
}

bool ParseBusIds(const std::string& text, std::vector<uint8_t>& ids)
{
    ids.clear();
    size_t at = 0;
    // The <= lets an empty piece at the end be parsed and refused, so an empty text and "10," both
    // fail. On failure ids may hold the pieces read so far.
    while (at <= text.size()) {
        const size_t comma = std::min(text.find(',', at), text.size());
        uint8_t low = 0;
        uint8_t high = 0;
        if (!ParseIdRange(text.substr(at, comma - at), low, high))
            return false;
        for (int id = low; id <= high; ++id)
            if ((id & 0xF) != 0xF && !BusIdListed(ids, static_cast<uint8_t>(id)))
                ids.push_back(static_cast<uint8_t>(id));
        at = comma + 1;
    }
    std::sort(ids.begin(), ids.end());
    // A list such as "1F" parses but leaves no id, and counts as bad.
    return !ids.empty();
}

} // namespace devsim
