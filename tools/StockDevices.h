#pragma once
// The devices kelmo-devsim serves out of the box: one of each kind the
// import dialog reads, holding data sets of plausible measurements, or the
// bus sensor that device setup and recording talk to.
//
// - Kelmo520 (raw handheld, unframed): grids of moisture on wet mass in
//   tenths of a percent, the last data set a series of moisture-index values.
// - Kelmo640 (framed handheld, bus id 1): data sets of grid measurements of
//   moisture on wet mass over cement screed, the last data set ending in a
//   few single values (one of which may be unreadable); a sensing head
//   with two calibration curves behind its tunnel channel 1.
// - KelmoLab (lab device, bus id 1): recordings of calendar, temperature,
//   material index and moisture, one block of records per measurement, with
//   the curves that give the moisture's divisor.
// - Sensor (bus id 0x10): a bus sensor with a probe of value 10 in front of
//   its head (a resonance dip near 3100 with a little noise) and a heater
//   that reaches the set point it is given.
// - Data-set logger (bus id 1): the same channels seen live by the table
//   recording, one new record of calendar, temperature, material index and
//   moisture for every request.
// - Sensor bus (ids 10 to 13): the sensors of the archive recording, see
//   SensorBusProfile.
#include "tools/HandheldProfiles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace devsim {

enum class StockKind { RawHandheld, FramedHandheld, LabDevice, Sensor, DataSetLogger, SensorBus };

// "520", "640", "lab", "sensor", "logger" or "bus".
bool ParseStockKind(const std::string& text, StockKind& kind);
const char* StockKindName(StockKind kind);
// The bus id the import addresses for the kind (the sensor's own id for
// the sensor; the raw handheld has none).
uint8_t StockBusId(StockKind kind);

// What a device holds: dataSets data sets of fields measurements each (grid
// measurements of a Kelmo640 data set, blocks of a KelmoLab data set; a
// Kelmo520 data set holds one). An empty device holds none.
// A Kelmo640 keeps three single values; unreadableSingle (1 to 3, 0 none)
// is one whose item the device answers with an error. A Kelmo640 whose
// line goes answers answeredRequests requests of its data sets and then none
// (-1: its line never goes). A data-set logger gives recordsBeforeRefusal
// records and then refuses the record request with error 101, service mode
// not set (-1: it never refuses).
struct StockContent {
    int dataSets = 3;
    int fields = 2;
    bool empty = false;
    int unreadableSingle = 0;
    int answeredRequests = -1;
    int recordsBeforeRefusal = -1;
};

Bytes StockRawMemory(const StockContent& content);
std::vector<HandheldDataSet> StockHandheldSets(const StockContent& content);
std::vector<LabDataSet> StockLabSets(const StockContent& content);
std::vector<LabCurve> StockLabCurves();
SensingHead StockSensingHead();

// Puts a device of the kind with its stored data on the simulator (a raw
// handheld becomes its raw responder, the others answer as id on the bus).
// Serial 0 and an empty version keep the kind's own. The sensor bus takes
// the ids of a SensorBusProfile instead of id (see InstallSensorBus).
void InstallStockDevice(DeviceSimulator& sim, StockKind kind, uint8_t id, const StockContent& content,
                        uint32_t serial = 0, const std::string& version = std::string());

} // namespace devsim
