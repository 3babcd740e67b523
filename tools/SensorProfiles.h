#pragma once
// Identity profiles of bus sensors for device setup: what a sensor answers
// to 'n' (the identification, its first word the device type) and to 'V'
// (the versions after that word, or the whole "Rev." text of the older
// devices), and the parameter block it holds (see ParameterBlockLayout).
//
//   kelmo640  "Kelmo640 1.2.0 2.1 1.3.0", no calibration set (no table 4)
//   kscan     "KScann 1.2.3 2.1 1.4.0U"
//   pqt720    "PQT720 1.2.4 2.1 1.2.4", two curves
//   hqt720    "HQT720 1.3.5 2.1 1.3.5", three curves
//   klab      "KLab 1.4.1 2.1 1.4.1U", table 0 and two curves
//   derivate  "PQT720 1.3.2 2.1 1.3.2@ZPF1@U", two curves
//   rev       "PQT 720, 3 Rev.1.2.5B", the older identification, one curve
#include "tools/DeviceSimulator.h"

#include <string>
#include <vector>

namespace devsim {

struct SensorProfile {
    std::string name;
    std::string identification;
    ParameterBlockLayout block;
};

std::vector<SensorProfile> SensorProfiles();
// False for an unknown name.
bool FindSensorProfile(const std::string& name, SensorProfile& profile);
// Makes device id a bus sensor of the profile.
void InstallSensorProfile(DeviceSimulator& sim, uint8_t id, const SensorProfile& profile);

} // namespace devsim
