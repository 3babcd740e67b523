// The download of the lab device (KelmoLab and its loggers): numbered data
// sets of up to 60 channels with blocks of records. Every data set becomes a
// time-related field: channels are rows, records columns, blocks layers.
// Raw channel values are turned into numbers and texts by one converter per
// row; a material-index channel selects the device's calibration curve whose
// divisor scales the moisture rows.
//
// Every loop over the device's answers is bounded: data sets and blocks by
// the byte that numbers them, curves by the byte that selects them, records
// by a limit per block, and a chunk that brings no records ends its block.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"
#include "device/TerminalImportSupport.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/QuantityCatalogue.h"
#include "modules/RawValueConverter.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int LabDeviceType = 9;
constexpr int MaxDataSets = 256;
constexpr int MaxChannels = 60;
constexpr int MaxCurves = 256;
constexpr int ChunkBytes = 118;
constexpr int ChunkAttempts = 10;
constexpr long MaxRecordsPerBlock = 1000000;

constexpr int KindCalendar = 18;
constexpr int KindTemperature = 19;
constexpr int KindMaterialIndex = 22;
constexpr int KindOffsetPoints = 82;

// The curve lists of the material-index channel: per curve number its name
// (with its divisor as the attached object) and its unit.
struct CurveLists {
    TStringList names;
    TStringList units;
    std::vector<std::unique_ptr<int>> divisors;

    void Clear()
    {
        names.Clear();
        units.Clear();
        divisors.clear();
    }
    void Add(const std::string& name, const std::string& unit, int divisor)
    {
        divisors.push_back(std::make_unique<int>(divisor));
        names.AddObject(name, divisors.back().get());
        units.Add(unit);
    }
};

// A read sent again while the device gives no answer that passes its
// checks, as often as a chunk of records: a lost or damaged answer to one
// read must not cost what it tells. The device's own error answer is an
// answer: asking again does not change it.
template <typename Read>
bool Repeat(CComPortQEL2& port, Read read)
{
    for (int a = 0; a < ChunkAttempts; ++a) {
        int error = 0;
        if (read(error))
            return true;
        if (ErrorCode::IsDeviceError(error) || !port.Connected)
            return false;
    }
    return false;
}

// Reads one curve (name, unit, divisor); false when a read failed.
bool ReadCurve(CComPortQEL2& port, int curve, CurveLists& lists)
{
    std::string name;
    if (!Repeat(port, [&](int& error) { return port.ReadCurveText(error, curve, 0, name); }))
        return false;
    if (curve == 0 && name == "FI") {
        // The raw moisture index.
        lists.Add(terminal::MaterialName(12), "", 1);
        return true;
    }
    std::string unit;
    uint16_t divisor = 0;
    if (!Repeat(port, [&](int& error) { return port.ReadCurveText(error, curve, 1, unit); })
        || !Repeat(port, [&](int& error) { return port.ReadCurveParameter(error, curve, 11, divisor); }))
        return false;
    lists.Add(name, unit, divisor);
    return true;
}

// One row of the field: its quantity id and the converter of its value.
struct Row {
    int quantity;
    std::unique_ptr<MG2AnsiString_Converter> converter;
};

} // namespace

bool CTerminalConverter::ReadLabDevice(bool /*checkOnly: never used, the device has no check*/)
{
    DeviceSerial = 0;
    if (!MainPort || !MainPort->Connected) {
        Status = ConverterFailed;
        return false;
    }
    CComPortQEL2& port = *MainPort;
    int error = 0;
    uint32_t serial = 0;
    if (!port.ReadSerialNumber(error, serial)) {
        Status = ConverterFailed;
        return false;
    }
    DeviceSerial = serial;
    int type = 0;
    if (!port.ReadDeviceType(error, type))
        type = 0;
    if (type != LabDeviceType) {
        Status = ConverterFailed;
        return false;
    }
    Status = ConverterNothing;

    int dataSets = 0;
    for (; dataSets < MaxDataSets; ++dataSets) {
        int blocks = 0;
        if (!port.ReadDataSetInfo(error, dataSets, 0, blocks)) {
            Status = ConverterFailed;
            return false;
        }
        if (blocks == 0)
            break;
    }
    if (dataSets == 0) {
        Status = ConverterNothing;
        return false;
    }
    ClearWorkingList();

    const double share = 100.0 / dataSets;
    bool failed = false;
    CurveLists curves;
    for (int n = 0; n < dataSets && !failed && !cancelled_; ++n) {
        const double base = n * share;
        ProgressText = TruncatedText(base) + " %";
        auto field = std::make_unique<CMessfeld>();
        CMessfeld& f = *field;
        int blockCount = 0;
        if (!port.ReadDataSetInfo(error, n, 0, blockCount))
            blockCount = 0;

        // Channels up to the first kind below 1.
        std::vector<int> kinds;
        int calendar = -1;
        std::vector<int> infoChannels;
        int materialChannel = -1;
        for (int c = 0; c < MaxChannels; ++c) {
            uint8_t raw = 0;
            if (!port.ReadChannelKind(error, c, raw)) {
                failed = true;
                break;
            }
            const int kind = static_cast<int8_t>(raw);
            if (kind < 1)
                break;
            kinds.push_back(kind);
            if (kind == KindCalendar && calendar < 0)
                calendar = c;
            if (kind == KindMaterialIndex || kind == KindOffsetPoints)
                infoChannels.push_back(c);
            if (kind == KindMaterialIndex) {
                if (materialChannel < 0)
                    materialChannel = c;
                curves.Clear();
                if (!ReadCurve(port, 0, curves))
                    break; // the channels so far, this one included, are used
                uint16_t count = 0;
                uint16_t table = 0;
                // Without the number of curves no moisture of this data set
                // could be trusted to its curve: the download fails.
                if (!Repeat(port, [&](int& e) { return port.ReadConfigWord(e, 1, count); })) {
                    failed = true;
                    break;
                }
                port.ReadTableAddress(error, 0, table);
                // A curve that stays unreadable ends the lists; a record
                // that names it fails the download below.
                for (int k = 1; k <= std::min<int>(count, MaxCurves - 1); ++k) {
                    if (!ReadCurve(port, k, curves))
                        break;
                }
            }
        }
        if (failed)
            break;

        // Rows: date, clock time, one per further channel, the information row.
        std::vector<Row> rows;
        const bool hasCalendar = calendar >= 0;
        // Moisture rows converted with the divisor of the record's curve.
        bool curveRows = false;
        rows.push_back({6, std::make_unique<MG2AnsiString_Converter>(hasCalendar ? KindCalendar : 10, 6, calendar)});
        rows.push_back({7, std::make_unique<MG2AnsiString_Converter>(hasCalendar ? KindCalendar : 10, 7, calendar)});
        for (int c = 0; c < static_cast<int>(kinds.size()); ++c) {
            const int kind = kinds[static_cast<size_t>(c)];
            if (c == calendar)
                continue;
            if (kind == KindTemperature) {
                rows.push_back({8, std::make_unique<MG2AnsiString_Converter>(KindTemperature, 8, c)});
            } else if (kind >= 2 && kind <= 4 && materialChannel >= 0) {
                curveRows = true;
                rows.push_back({kind, std::make_unique<MG2AnsiString_Converter>(kind, kind, c, &curves.names, nullptr,
                                                                                 materialChannel, KindMaterialIndex)});
            } else {
                rows.push_back({kind, std::make_unique<MG2AnsiString_Converter>(kind, kind, c)});
            }
        }
        std::vector<std::unique_ptr<MG2AnsiString_Converter>> infoConverters;
        for (int c : infoChannels) {
            if (kinds[static_cast<size_t>(c)] == KindMaterialIndex)
                infoConverters.push_back(std::make_unique<MG2AnsiString_Converter>(
                    KindMaterialIndex, QUANTITY_INFO_TEXT, c, &curves.names, &curves.units, -1, -1));
            else
                infoConverters.push_back(std::make_unique<MG2AnsiString_Converter>(KindOffsetPoints, QUANTITY_INFO_TEXT, c));
        }
        const bool infoRow = !infoChannels.empty();

        terminal::InitDeviceField(f);
        f.Name = "KelmoLab";
        f.Type = MF_TYPE_TIME_VECTOR;
        f.Version = 321;
        f.SensorHeadId = DeviceSerial;
        f.DryDensity = f.EquilibriumWaterContent = f.SaturationWaterContent = f.SurfaceTemperature = MF_NO_VALUE;
        f.Width = f.Height = 1;
        f.XOffset = f.YOffset = 0;
        f.Consistent = true;
        for (const Row& row : rows)
            f.RowQuantities.push_back(row.quantity);
        if (infoRow)
            f.RowQuantities.push_back(QUANTITY_INFO_TEXT);
        f.YRuler = f.RowQuantities;
        for (int id : f.RowQuantities) {
            f.RowNames.Add(terminal::QuantityText(id, 1));
            f.RowUnits.Add(terminal::QuantityText(id, 2));
        }
        f.Rows = static_cast<int>(f.RowQuantities.size());

        // The record layout: the channel kinds, zero-terminated.
        std::vector<uint8_t> codes;
        int width = 0;
        for (int kind : kinds) {
            codes.push_back(static_cast<uint8_t>(kind));
            width += std::max(QuantityRawWidth(kind), 0);
        }
        codes.push_back(0);

        std::string setInfo;
        bool materialSame = true;
        int materialValue = -1; // followed over the whole data set
        for (int b = 0; b < blockCount && b < 128 && !failed && !cancelled_; ++b) {
            int newCount = 0;
            if (!port.ReadDataSetInfo(error, n, b, newCount))
                break;
            blockCount = newCount;
            RecordRequest count;
            count.Request = 0x40;
            count.RecordWidth = 0;
            std::vector<const uint8_t*> pointers;
            if (!port.ReadStoredRecords(error, count, nullptr, pointers))
                break;
            long stored = count.Status;
            if (stored <= 0)
                continue;
            // A record layout without bytes, or wider than a chunk, cannot be read.
            if (width <= 0 || width > ChunkBytes) {
                failed = true;
                break;
            }
            const int perChunk = ChunkBytes / width;
            auto* layer = f.Layers.push_back(std::make_unique<CLayer>());
            const size_t cells = rows.size();
            layer->Values.assign(static_cast<size_t>(stored), CDoubleVector(cells, MF_NO_VALUE));
            for (long i = 0; i < stored && infoRow; ++i)
                layer->ColumnTexts.Add("");
            int layerMaterial = -1;
            bool layerSame = true;
            long read = 0;
            while (read < static_cast<long>(layer->Values.size()) && read < MaxRecordsPerBlock && !cancelled_) {
                RecordRequest chunk;
                bool got = false;
                for (int a = 0; a < ChunkAttempts && !got; ++a) {
                    chunk = RecordRequest();
                    chunk.Request = (a == 0 ? 0x80 : 0) + perChunk;
                    got = port.ReadStoredRecords(error, chunk, codes.data(), pointers);
                    if (!got && !port.Connected)
                        break;
                }
                if (!got) {
                    failed = true;
                    break;
                }
                const int received = std::clamp<int>(chunk.RecordsReceived, 0, perChunk);
                const size_t channels = kinds.size();
                if (pointers.size() < static_cast<size_t>(received) * channels)
                    break;
                for (int j = 0; j < received; ++j) {
                    const long column = read + j;
                    if (column >= static_cast<long>(layer->Values.size()))
                        layer->Values.resize(static_cast<size_t>(column) + 1, CDoubleVector(cells, MF_NO_VALUE));
                    const uint8_t* const* record = pointers.data() + static_cast<size_t>(j) * channels;
                    // A record whose material index names a curve beyond
                    // the lists cannot have its moisture converted: the
                    // download fails rather than keep it without values.
                    if (curveRows && GetLEInt16(record[materialChannel], 2, 0) >= curves.names.Count()) {
                        failed = true;
                        break;
                    }
                    CDoubleVector& cell = layer->Values[static_cast<size_t>(column)];
                    for (size_t r = 0; r < rows.size(); ++r) {
                        double v = 0;
                        const std::string text = rows[r].converter->Convert(record, &v);
                        // A moisture value of a curve with divisor 0 has no value.
                        cell[r] = text.empty() && r >= 2 ? MF_NO_VALUE : v;
                    }
                    if (infoRow) {
                        std::string info;
                        for (size_t k = 0; k < infoConverters.size(); ++k) {
                            if (k > 0)
                                info += ";";
                            info += infoConverters[k]->Convert(record, nullptr);
                        }
                        while (layer->ColumnTexts.Count() <= column)
                            layer->ColumnTexts.Add("");
                        layer->ColumnTexts.Put(static_cast<int>(column), info);
                        if (b == 0 && column == 0)
                            setInfo = info;
                    }
                    if (materialChannel >= 0) {
                        const int index = GetLEInt16(record[materialChannel], 2, 0);
                        if (layerMaterial < 0)
                            layerMaterial = index;
                        else if (index != layerMaterial)
                            layerSame = false;
                        if (materialValue < 0)
                            materialValue = index;
                        else if (index != materialValue)
                            materialSame = false;
                    }
                }
                if (failed)
                    break;
                read += received;
                const long still = std::max<int>(chunk.Status, 0);
                if (read + still > static_cast<long>(layer->Values.size()) && read + still <= MaxRecordsPerBlock)
                    layer->Values.resize(static_cast<size_t>(read + still), CDoubleVector(cells, MF_NO_VALUE));
                const double blockShare = share / std::max(blockCount, 1);
                const double done = static_cast<double>(read) / std::max<long>(read + still, 1);
                ProgressText = TruncatedText(base + b * blockShare + done * blockShare) + " %";
                terminal::ProcessMessages();
                if (received == 0 || still == 0)
                    break;
            }
            // Records announced but never sent are not kept as empty columns.
            layer->Values.resize(static_cast<size_t>(std::min<long>(read, static_cast<long>(layer->Values.size()))));
            if (infoRow)
                while (layer->ColumnTexts.Count() > static_cast<int>(layer->Values.size()))
                    layer->ColumnTexts.Delete(layer->ColumnTexts.Count() - 1);
            if (materialChannel < 0 || !layerSame)
                layer->Material = 13;
            else
                layer->Material = layerMaterial == 0 ? 12 : static_cast<unsigned>(std::max(layerMaterial, 0));
            layer->ColorProfile.AutoScale(0, 4000, static_cast<int>(LowColour), static_cast<int>(HighColour));
            terminal::SetLayerQuantity(*layer, QUANTITY_MEASURAND_SET);
            layer->SensorHeadId = DeviceSerial;
            layer->Reserved = -1;
            layer->TextItems.clear();
            if (layer->Values.empty()) {
                f.Layers.pop_back();
            }
        }
        if (materialChannel < 0 || !materialSame || materialValue < 0)
            f.Material = terminal::MaterialName(13);
        else if (materialValue == 0)
            f.Material = terminal::MaterialName(12);
        else
            f.Material = setInfo;

        // A data set without records, or one cut short by a failure or by
        // the user's cancel, is not kept: only data sets read whole are.
        if (f.Layers.empty() || failed || cancelled_)
            continue;
        f.Columns = static_cast<int>(f.Layers[0]->Values.size());
        f.CurrentLayerIndex = -1;
        f.CurrentLayer = nullptr;
        f.SelectLayer(0);
        f.Date = Now();
        if (!f.Values.empty() && f.Values[0].size() >= 2 && f.Values[0][0] != MF_NO_VALUE
            && f.Values[0][1] != MF_NO_VALUE)
            f.Date = f.Values[0][0] + f.Values[0][1];
        WorkingList.push_back(std::move(field));
    }

    if (failed || cancelled_) {
        // The data sets read whole are kept.
        const bool any = !WorkingList.empty();
        CommitPartial();
        if (!any)
            Status = cancelled_ ? ConverterDeclined : ConverterFailed;
        return false;
    }
    Status = WorkingList.empty() ? ConverterNothing : ConverterFieldsRead;
    if (WorkingList.empty())
        return false;
    return CommitFields();
}
