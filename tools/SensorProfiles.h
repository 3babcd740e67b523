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

#include <map>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace devsim {

struct SensorProfile {
    std::string name;
    std::string identification;
    ParameterBlockLayout block;
};

// A bus of sensors for the archive recording: several ids on one line,
// each a bus sensor answering by its own state. A sensor's type-7
// measurement answers its reference and its ADC 1 and ADC 2 readings
// (BusReadings), its other measurement types the ADC 1 reading twice;
// 's' answers firstSerial + its id; each keeps data sets for block reads
// (SensorModel::storedSets) of one value per sub-sensor.
struct SensorBusProfile {
    std::vector<uint8_t> ids = {0x10, 0x11, 0x12, 0x13}; // ids ending in hex digit F are left out
    // Every sensor's settings: 0 its measuring method, 6 its measurement
    // period in 10 ms (high byte) beside another setting (low byte).
    std::map<uint8_t, uint16_t> settings = {{0, 1}, {6, 0x0A37}};
    std::map<uint8_t, std::map<uint8_t, uint16_t>> settingsOfId; // one id's settings beside those
    uint32_t firstSerial = 50000;
    std::vector<uint8_t> referenceZero; // ids whose first value is 0 (of type 7 the reference)
    std::vector<uint8_t> silent;        // ids that answer no measurement ('@') at all
    int storedSets = 0;                 // data sets each sensor keeps at the start
    // Set, the lowest id streams its data sets unasked as blocks of these
    // sub-sensors (first and last id), as many data sets a block as the
    // program asks for in the stream (59 / values a data set).
    std::optional<std::pair<uint8_t, uint8_t>> streamSubSensors;
    int streamBurst = 1; // full blocks the streaming sensor gathers and sends back to back in one write
};
// Reference, ADC 1 and ADC 2 of the sensor at position (0 the lowest id)
// in its reading number cycle: the readings rise and fall over 40 readings.
std::vector<uint16_t> BusReadings(int position, int cycle);
// Gives every sensor of the bus its readings of that reading number.
void SetBusReadings(DeviceSimulator& sim, const SensorBusProfile& bus, int cycle);
void InstallSensorBus(DeviceSimulator& sim, const SensorBusProfile& bus);
// Hexadecimal ids and ranges, separated by commas ("10-13,20"); false on
// a bad list. Ids ending in hex digit F are left out; 00 and FF are refused.
bool ParseBusIds(const std::string& text, std::vector<uint8_t>& ids);
// One hexadecimal id or range ("01-03"), 01 to FE; false on a bad one.
bool ParseIdRange(const std::string& text, uint8_t& low, uint8_t& high);

std::vector<SensorProfile> SensorProfiles();
// False for an unknown name.
bool FindSensorProfile(const std::string& name, SensorProfile& profile);
// Makes device id a bus sensor of the profile.
void InstallSensorProfile(DeviceSimulator& sim, uint8_t id, const SensorProfile& profile);

} // namespace devsim
