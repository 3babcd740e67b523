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
#include "device/GivenAgain.h"
#include "device/RepeatedRead.h"
#include "device/TerminalImportSupport.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/QuantityCatalogue.h"
#include "modules/RawValueConverter.h"
#include "platform/DateTime.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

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
// The device counts records in one byte: a count of this many or more tells
// only that there are at least so many.
constexpr long CountLimit = 255;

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

// Every read is sent again, as often as a chunk of records, while no answer
// passes its checks: a lost or damaged answer must not cost what it tells.
template <typename Read>
bool Repeat(CComPortQEL2& port, int& error, Read read)
{
    return RepeatRead(port, ChunkAttempts, error, read);
}

// The bytes of the count records of a chunk, channel by channel as the
// record layout gives their widths.
std::vector<uint8_t> ChunkRecordBytes(const std::vector<const uint8_t*>& pointers, int count,
                                      const std::vector<int>& kinds)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < static_cast<size_t>(count) * kinds.size() && i < pointers.size(); ++i) {
        const int width = std::max(QuantityRawWidth(kinds[i % kinds.size()]), 0);
        bytes.insert(bytes.end(), pointers[i], pointers[i] + width);
    }
    return bytes;
}

// What a download that failed for good did not take over, for the user:
// data sets first to last (counted from 0, shown from 1).
std::string DataSetsNotRead(int first, int last)
{
    if (first == last)
        return InterfaceText("Datensatz " + IntToStr(first + 1) + " nicht \xFC" "bernommen",
                             "Data set " + IntToStr(first + 1) + " not taken over");
    return InterfaceText("Datens\xE4tze " + IntToStr(first + 1) + " bis " + IntToStr(last + 1) + " nicht \xFC" "bernommen",
                         "Data sets " + IntToStr(first + 1) + " to " + IntToStr(last + 1) + " not taken over");
}

std::string BlockOfDataSet(int set, int block)
{
    return InterfaceText("Datensatz " + IntToStr(set + 1) + ", Block " + IntToStr(block + 1),
                         "Data set " + IntToStr(set + 1) + ", block " + IntToStr(block + 1));
}

// Reads one curve (name, unit, divisor); false when a read failed.
bool ReadCurve(CComPortQEL2& port, int curve, CurveLists& lists)
{
    int error = 0;
    std::string name;
    if (!Repeat(port, error, [&](int& e) { return port.ReadCurveText(e, curve, 0, name); }))
        return false;
    if (curve == 0 && name == "FI") {
        // The raw moisture index.
        lists.Add(terminal::MaterialName(12), "", 1);
        return true;
    }
    std::string unit;
    uint16_t divisor = 0;
    if (!Repeat(port, error, [&](int& e) { return port.ReadCurveText(e, curve, 1, unit); })
        || !Repeat(port, error, [&](int& e) { return port.ReadCurveParameter(e, curve, 11, divisor); }))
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
    if (!Repeat(port, error, [&](int& e) { return port.ReadSerialNumber(e, serial); })) {
        Status = ConverterFailed;
        return false;
    }
    DeviceSerial = serial;
    int type = 0;
    if (!Repeat(port, error, [&](int& e) { return port.ReadDeviceType(e, type); }))
        type = 0;
    if (type != LabDeviceType) {
        Status = ConverterFailed;
        return false;
    }
    Status = ConverterNothing;

    int dataSets = 0;
    for (; dataSets < MaxDataSets; ++dataSets) {
        int blocks = 0;
        if (!Repeat(port, error, [&](int& e) { return port.ReadDataSetInfo(e, dataSets, 0, blocks); })) {
            NoteLost(InterfaceText("Verzeichnis ab Datensatz " + IntToStr(dataSets + 1) + " nicht gelesen",
                                   "Directory from data set " + IntToStr(dataSets + 1) + " on not read"),
                     error);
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
    // A read that failed for good ends the download: what it lost is named,
    // and so are the data sets from the one it hit on, none of which is kept.
    int failedSet = -1;
    auto failAt = [&](int set, const std::string& what, int code) {
        failed = true;
        failedSet = set;
        NoteLost(what, code);
    };
    CurveLists curves;
    for (int n = 0; n < dataSets && !failed && !cancelled_; ++n) {
        const double base = n * share;
        ProgressText = TruncatedText(base) + " %";
        auto field = std::make_unique<CMessfeld>();
        CMessfeld& f = *field;
        int blockCount = 0;
        if (!Repeat(port, error, [&](int& e) { return port.ReadDataSetInfo(e, n, 0, blockCount); })) {
            failAt(n, InterfaceText("Blockzahl von Datensatz " + IntToStr(n + 1) + " nicht gelesen",
                                    "Block count of data set " + IntToStr(n + 1) + " not read"),
                   error);
            break;
        }

        // Channels up to the first kind below 1.
        std::vector<int> kinds;
        int calendar = -1;
        std::vector<int> infoChannels;
        int materialChannel = -1;
        for (int c = 0; c < MaxChannels; ++c) {
            uint8_t raw = 0;
            if (!Repeat(port, error, [&](int& e) { return port.ReadChannelKind(e, c, raw); })) {
                failAt(n, InterfaceText("Datensatz " + IntToStr(n + 1) + ": Art von Kanal " + IntToStr(c + 1) + " nicht gelesen",
                                        "Data set " + IntToStr(n + 1) + ": kind of channel " + IntToStr(c + 1) + " not read"),
                       error);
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
                // Without curve 0 the channels behind this one stay unknown,
                // and records read with a shorter layout would be shifted:
                // the download fails.
                if (!ReadCurve(port, 0, curves)) {
                    failAt(n, InterfaceText("Kurve 0 nicht gelesen", "Curve 0 not read"), 0);
                    break;
                }
                uint16_t count = 0;
                uint16_t table = 0;
                // Without the number of curves no moisture of this data set
                // could be trusted to its curve: the download fails.
                if (!Repeat(port, error, [&](int& e) { return port.ReadConfigWord(e, 1, count); })) {
                    failAt(n, InterfaceText("Anzahl der Kurven nicht gelesen", "Number of curves not read"), error);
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
            if (!Repeat(port, error, [&](int& e) { return port.ReadDataSetInfo(e, n, b, newCount); })) {
                failAt(n, BlockOfDataSet(n, b) + InterfaceText(" nicht gew\xE4hlt", " not selected"), error);
                break;
            }
            blockCount = newCount;
            RecordRequest count;
            std::vector<const uint8_t*> pointers;
            if (!Repeat(port, error, [&](int& e) {
                    count = RecordRequest();
                    count.Request = 0x40;
                    count.RecordWidth = 0;
                    return port.ReadStoredRecords(e, count, nullptr, pointers);
                })) {
                failAt(n, BlockOfDataSet(n, b) + InterfaceText(": Anzahl der Aufzeichnungen nicht gelesen",
                                                                ": number of records not read"),
                       error);
                break;
            }
            long stored = count.Status;
            if (stored <= 0)
                continue;
            // A record layout without bytes, or wider than a chunk, cannot be read.
            if (width <= 0 || width > ChunkBytes) {
                failAt(n, InterfaceText("Datensatz " + IntToStr(n + 1) + ": Datensatzbreite " + IntToStr(width) + " nicht lesbar",
                                        "Data set " + IntToStr(n + 1) + ": record width " + IntToStr(width) + " cannot be read"),
                       0);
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
            // The records the device holds behind the last answer taken (a
            // count of 255 or more tells only that there are that many).
            long behind = stored;
            // The records of the last answer taken, and how many.
            std::vector<uint8_t> lastChunk;
            long lastCount = 0;
            while (read < static_cast<long>(layer->Values.size()) && read < MaxRecordsPerBlock && !cancelled_) {
                RecordRequest chunk;
                const size_t channels = kinds.size();
                // The first request acknowledges the chunk before; one sent
                // again after a failed answer asks for the same chunk. When
                // that answer is the chunk taken last, given again, the
                // device did not hear the acknowledgement: it is sent again.
                bool acknowledge = true;
                const bool got = Repeat(port, error, [&](int& e) {
                    chunk = RecordRequest();
                    chunk.Request = (acknowledge ? 0x80 : 0) + perChunk;
                    acknowledge = false;
                    if (!port.ReadStoredRecords(e, chunk, codes.data(), pointers))
                        return false;
                    // An answer that holds fewer records than it counts, that
                    // brings none while records wait, or whose records and
                    // those still behind them do not add up to those behind
                    // the last answer (an answer meant for an earlier
                    // request) is no answer to rely on.
                    const int count = std::clamp<int>(chunk.RecordsReceived, 0, perChunk);
                    const long still = chunk.Status;
                    if (pointers.size() < static_cast<size_t>(count) * channels || (count == 0 && still > 0)) {
                        e = ErrorCode::AnswerNotUnderstood;
                        return false;
                    }
                    if (behind < CountLimit
                        && GivenAgain(lastChunk, lastCount, behind, ChunkRecordBytes(pointers, count, kinds), count, still)) {
                        acknowledge = true;
                        e = ErrorCode::AnswerNotUnderstood;
                        return false;
                    }
                    if (behind < CountLimit && count + still != behind) {
                        e = ErrorCode::AnswerNotUnderstood;
                        return false;
                    }
                    return true;
                });
                if (!got) {
                    failAt(n, BlockOfDataSet(n, b) + InterfaceText(": Aufzeichnungen ab " + IntToStr(read + 1) + " nicht gelesen",
                                                                    ": records from " + IntToStr(read + 1) + " on not read"),
                           error);
                    break;
                }
                const int received = std::clamp<int>(chunk.RecordsReceived, 0, perChunk);
                behind = chunk.Status;
                lastChunk = ChunkRecordBytes(pointers, received, kinds);
                lastCount = received;
                for (int j = 0; j < received; ++j) {
                    const long column = read + j;
                    if (column >= static_cast<long>(layer->Values.size()))
                        layer->Values.resize(static_cast<size_t>(column) + 1, CDoubleVector(cells, MF_NO_VALUE));
                    const uint8_t* const* record = pointers.data() + static_cast<size_t>(j) * channels;
                    // A record whose material index names a curve beyond
                    // the lists cannot have its moisture converted: the
                    // download fails rather than keep it without values.
                    const int curve = curveRows ? GetLEInt16(record[materialChannel], 2, 0) : 0;
                    if (curveRows && (curve < 0 || curve >= curves.names.Count())) {
                        failAt(n, InterfaceText("Datensatz " + IntToStr(n + 1) + ": Kurve " + IntToStr(curve) + " nicht gelesen",
                                                "Data set " + IntToStr(n + 1) + ": curve " + IntToStr(curve) + " not read"),
                               0);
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
            // Records announced but never sent are not kept as empty columns,
            // and the data set is not whole.
            if (!failed && !cancelled_ && read < static_cast<long>(layer->Values.size()))
                failAt(n, BlockOfDataSet(n, b) + InterfaceText(": " + IntToStr(static_cast<long long>(layer->Values.size()) - read)
                                                                    + " angek\xFCndigte Aufzeichnungen nicht geliefert",
                                                                ": " + IntToStr(static_cast<long long>(layer->Values.size()) - read)
                                                                    + " announced records not sent"),
                       0);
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

    if (failed && failedSet >= 0)
        NoteLost(DataSetsNotRead(failedSet, dataSets - 1), 0);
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
