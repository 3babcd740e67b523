#include "tools/SensorProfiles.h"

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
    curve.parameters[12] = static_cast<uint16_t>(material << 10 | 3 << 2 | 2); // material, quantity 3, German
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
    for (int k = 0; k < curves; ++k)
        profile.block.curves.push_back(MaterialCurve(names[k % 3], k + 1, k + 1));
    return profile;
}

} // namespace

std::vector<SensorProfile> SensorProfiles()
{
    std::vector<SensorProfile> profiles;
    SensorProfile kelmo640 = Profile("kelmo640", "Kelmo640 1.2.0 2.1 1.3.0", 0);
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
        const size_t blank = profile.identification.find(' ');
        d.version = profile.identification.find("Rev.") != std::string::npos || blank == std::string::npos
                        ? profile.identification
                        : profile.identification.substr(blank + 1);
        d.serialNumber = profile.block.serial;
        LayOutParameterBlock(d.sensor, profile.block);
    });
}

} // namespace devsim
