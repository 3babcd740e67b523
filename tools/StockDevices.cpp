#include "tools/StockDevices.h"

#include "tools/SensorProfiles.h"

#include <cstdio>

namespace devsim {

namespace {

// A moisture reading in tenths of a percent that varies over a grid.
int16_t Moisture(int column, int row, int salt)
{
    return static_cast<int16_t>(25 + (column * 5 + row * 3 + salt * 7) % 21);
}

// The calendar text of a time stamp (year, month, day, hour, minute,
// second, two digits each).
std::string Stamp(int minute, int second)
{
    char text[32];
    std::snprintf(text, sizeof text, "261214%02d%02d%02d", (9 + minute / 60) % 24, minute % 60, second % 60);
    return text;
}

void PutLe16(Bytes& out, int value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

} // namespace

bool ParseStockKind(const std::string& text, StockKind& kind)
{
    if (text == "520")
        kind = StockKind::RawHandheld;
    else if (text == "640")
        kind = StockKind::FramedHandheld;
    else if (text == "lab")
        kind = StockKind::LabDevice;
    else if (text == "sensor")
        kind = StockKind::Sensor;
    else if (text == "logger")
        kind = StockKind::DataSetLogger;
    else if (text == "bus")
        kind = StockKind::SensorBus;
    else
        return false;
    return true;
}

const char* StockKindName(StockKind kind)
{
    switch (kind) {
    case StockKind::RawHandheld: return "Kelmo520 handheld";
    case StockKind::FramedHandheld: return "Kelmo640 handheld";
    case StockKind::LabDevice: return "KelmoLab device";
    case StockKind::Sensor: return "sensor";
    case StockKind::DataSetLogger: return "data-set logger";
    case StockKind::SensorBus: return "sensor bus";
    }
    return "";
}

uint8_t StockBusId(StockKind kind)
{
    return kind == StockKind::Sensor || kind == StockKind::SensorBus ? 0x10 : 1;
}

Bytes StockRawMemory(const StockContent& content)
{
    RawStreamBuilder builder;
    if (content.empty)
        return builder.Build();
    // Names and materials in the device's display codes: 0xF5 is its u umlaut.
    // The literal is split to end the hex escape; the parentheses say the
    // split is meant (no comma is missing).
    static const char* const names[] = {("K\xF5" "che"), "Bad", "Flur", "Wohnen", "Keller"};
    static const char* const materials[] = {"Zementestrich", "Anhydritestrich"};
    for (int n = 0; n + 1 < content.dataSets; ++n) {
        std::vector<std::vector<int16_t>> columns(4);
        for (int c = 0; c < 4; ++c) {
            for (int r = 0; r < 5; ++r)
                columns[static_cast<size_t>(c)].push_back(static_cast<int16_t>(Moisture(c, r, n) * 10));
        }
        std::string name = names[n % 5];
        if (n >= 5)
            name += " " + std::to_string(n / 5 + 1);
        builder.Add(name, materials[n % 2], 4711, columns);
    }
    // The last data set: moisture-index values taken one after the other.
    std::vector<int16_t> series;
    for (int i = 0; i < 12; ++i)
        series.push_back(static_cast<int16_t>(820 + (i * 37) % 90));
    builder.Add("Verlauf", "Feuchteindex", 4711, {series});
    return builder.Build();
}

std::vector<HandheldDataSet> StockHandheldSets(const StockContent& content)
{
    std::vector<HandheldDataSet> sets;
    if (content.empty)
        return sets;
    for (int n = 0; n < content.dataSets; ++n) {
        HandheldDataSet set;
        set.texts = {{0, "Wand " + std::to_string(n + 1)}, {1, "Erdgeschoss"}};
        // A data set of several measurements is a multi-layer grid.
        set.values = {{0, static_cast<uint16_t>(content.fields > 1 ? 2 : 0)}, {1, 250}, {2, 250}};
        for (int k = 0; k < content.fields; ++k) {
            HandheldItem grid;
            grid.texts = {{128, "Messung " + std::to_string(k + 1)}, {131, Stamp(n * 10 + k, 0)}};
            // Quantity word: material 3 (cement screed), quantity 3 (moisture
            // on wet mass), language 0 (current); values in tenths, shown 0 % to 8 %.
            grid.values = {{128, 0}, {129, 0}, {130, (3 << 10) | (3 << 2)}, {131, 0}, {132, 4711},
                           {133, 10}, {135, 0}, {136, 80}};
            for (int c = 0; c < 4; ++c) {
                for (int r = 0; r < 5; ++r)
                    grid.words.push_back(static_cast<uint16_t>(Moisture(c, r, n + k)));
                grid.words.push_back(c < 3 ? 0xFFFE : 0xFFFF);
            }
            set.items.push_back(grid);
        }
        sets.push_back(set);
    }
    // Single values close the last data set.
    for (int i = 0; i < 3; ++i) {
        HandheldItem single;
        single.single = true;
        single.texts = {{129, "Estrich"}, {130, "Feuchte"}, {131, Stamp(50 + i, 15)}};
        single.values = {{133, 10}, {134, static_cast<uint16_t>(31 + i * 4)}};
        single.unreadable = i + 1 == content.unreadableSingle;
        sets.back().items.push_back(single);
    }
    return sets;
}

std::vector<LabDataSet> StockLabSets(const StockContent& content)
{
    std::vector<LabDataSet> sets;
    if (content.empty)
        return sets;
    for (int n = 0; n < content.dataSets; ++n) {
        LabDataSet set;
        // Calendar (12 bytes of digits), temperature in tenths of a degree,
        // material index (the curve in use) and moisture on wet mass, whose
        // raw value the curve's divisor turns into percent.
        set.channelKinds = {18, 19, 22, 3};
        for (int b = 0; b < content.fields; ++b) {
            std::vector<Bytes> block;
            for (int j = 0; j < 8; ++j) {
                Bytes record;
                const int minute = n * 10 + b;
                for (int v : {2, 6, 1, 2, 1, 4, 1, 0, minute / 10 % 6, minute % 10, j * 7 / 10, j * 7 % 10})
                    record.push_back(static_cast<uint8_t>(v));
                PutLe16(record, 215 + j);
                PutLe16(record, 1 + n % 2);
                PutLe16(record, 100 * Moisture(b, j, n));
                block.push_back(record);
            }
            set.blocks.push_back(block);
        }
        sets.push_back(set);
    }
    return sets;
}

std::vector<LabCurve> StockLabCurves()
{
    return {{"FI", "", 1}, {"Zementestrich", "%", 1000}, {"Anhydritestrich", "%", 1000}};
}

SensingHead StockSensingHead()
{
    SensingHead head;
    head.serial = 74565;
    head.revision = 3;
    HeadCurve concrete;
    concrete.name = "Beton";
    concrete.unit = "%";
    concrete.parameters[10] = 3;
    concrete.points = {{400, 0}, {1600, 320}, {3200, 780}};
    HeadCurve screed = concrete;
    screed.name = "Zementestrich";
    screed.points = {{350, 0}, {1500, 290}, {3000, 640}};
    head.curves = {concrete, screed};
    return head;
}

void InstallStockDevice(DeviceSimulator& sim, StockKind kind, uint8_t id, const StockContent& content,
                        uint32_t serial, const std::string& version)
{
    switch (kind) {
    case StockKind::RawHandheld: {
        RawHandheld handheld(sim);
        handheld.SetMemory(StockRawMemory(content));
        return;
    }
    case StockKind::FramedHandheld: {
        FramedHandheld handheld(sim, id);
        handheld.SetDataSets(StockHandheldSets(content));
        handheld.SetSensingHead(StockSensingHead());
        handheld.SetSerial(serial ? serial : 64001);
        handheld.AnswerOnly(content.answeredRequests);
        break;
    }
    case StockKind::LabDevice: {
        LabDevice lab(sim, id);
        lab.SetDataSets(StockLabSets(content));
        lab.SetCurves(StockLabCurves());
        lab.SetSerial(serial ? serial : 9001);
        break;
    }
    case StockKind::DataSetLogger: {
        DataSetRecorder logger(sim, id);
        logger.SetChannels({18, 19, 22, 2});
        logger.SetCurves(StockLabCurves());
        logger.SetAutomatic(true);
        logger.SetSerial(serial ? serial : 9101);
        logger.RefuseRecordsAfter(content.recordsBeforeRefusal);
        break;
    }
    case StockKind::SensorBus: {
        SensorBusProfile bus;
        if (serial)
            bus.firstSerial = serial;
        InstallSensorBus(sim, bus);
        return;
    }
    case StockKind::Sensor:
        sim.Configure(id, [serial](SimDevice& d) {
            if (serial)
                d.serialNumber = serial;
            d.identification = "Kelmo Sensor (simulated)";
            d.MakeSensor();
            // A probe in front of the head and a heater that reaches its
            // set point, for the curve generator.
            d.sensor.probe = ProbeResonance {};
            d.sensor.probe->noise = 4;
            d.sensor.heaterFollowsSetting = true;
        });
        break;
    }
    if (!version.empty())
        sim.Configure(id, [version](SimDevice& d) { d.version = version; });
}

} // namespace devsim
