// The download of the framed handheld (Kelmo640): a walk over its directory
// of data sets and items, one command per step. Every data set with grid
// measurements becomes a grid field with one layer per measurement; single
// values are collected in one field of their own.
//
// The walk is bounded by what the commands can address (256 data sets of 256
// items) and by a limit on the words of one measurement, so a device that
// never reports the end cannot keep it going.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"
#include "device/RepeatedRead.h"
#include "device/TerminalImportSupport.h"
#include "modules/MaterialTable.h"
#include "modules/RawValueConverter.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

namespace {

constexpr int HandheldDeviceType = 45;
constexpr int Attempts = 5;
constexpr int DataSetAttempts = 6;
// Commands in a row without any answer after which the device is taken as
// gone; a single unanswered request keeps its property's default.
constexpr int UnansweredInARow = 3;
constexpr int MaxIndex = 256;            // data sets and items are addressed by one byte
constexpr int ChunkRecords = 59;         // words per record request
constexpr size_t MaxWordsPerMeasurement = 1 << 18;

constexpr int FlagMeasurement = 0x01;
constexpr int FlagMoreItems = 0x02;
constexpr int FlagSingle = 0x04;
constexpr int FlagExists = 0x10;
constexpr int FlagMoreSets = 0x20;

constexpr uint16_t WordNoValue = 0xFFFD;
constexpr uint16_t WordNextColumn = 0xFFFE;
constexpr uint16_t WordEnd = 0xFFFF;

// A device's own error answer is an answer: asking again will not change it.
bool DeviceAnswered(int error)
{
    return ErrorCode::IsDeviceError(error);
}

// The commands of the walk, each sent until the device answers.
class Walker {
public:
    Walker(CComPortQEL2& port, const bool& cancelled) : port_(port), cancelled_(cancelled) {}

    bool Flags(int set, int item, int& flags)
    {
        return Repeat(Attempts, [&](int& e) { return port_.ReadDataSetInfo(e, set, item, flags); });
    }
    bool Text(int id, std::string& text, int attempts = Attempts)
    {
        return Repeat(attempts, [&](int& e) { return port_.ReadDataSetText(e, id, text); });
    }
    bool Value(int id, uint16_t& value, int attempts = Attempts)
    {
        return Repeat(attempts, [&](int& e) { return port_.ReadDataSetValue(e, id, value); });
    }
    // Record request with retries: the first as given, the rest without bit 0x80.
    bool Records(int request, std::vector<uint16_t>& words, int& status)
    {
        bool first = true;
        return Repeat(Attempts, [&](int& e) {
            RecordRequest r;
            r.Request = first ? request : (request & 0x7F);
            r.RecordWidth = 2;
            first = false;
            std::vector<const uint8_t*> pointers;
            if (!port_.ReadStoredRecords(e, r, nullptr, pointers))
                return false;
            status = r.Status;
            words.clear();
            const int received = std::clamp<int>(r.RecordsReceived, 0, request & 0x3F);
            if (received > 0 && !pointers.empty() && pointers[0]) {
                for (int k = 0; k < received; ++k) {
                    const uint8_t* w = pointers[0] + 2 * k;
                    words.push_back(static_cast<uint16_t>((w[0] << 8) | w[1]));
                }
            }
            return true;
        });
    }
    // After a command that went unanswered in all its attempts: whether the
    // device is still there. It is asked for the flags of an item it reported
    // (which it always answers): a device that lacks the one property answers
    // that, a device whose line went answers nothing, and is then gone. The
    // walk's last command has no command after it to tell the two apart.
    bool StillThere(int set, int item)
    {
        if (gone_ || !lastUnanswered_ || cancelled_)
            return !gone_;
        int flags = 0;
        if (!Flags(set, item, flags) && lastUnanswered_)
            gone_ = true;
        return !gone_;
    }
    bool Gone() const { return gone_; }
    // The code of the last command's failure.
    int Error() const { return error_; }
    // The last command went unanswered in all its attempts (a device error
    // answer is an answer).
    bool LastUnanswered() const { return lastUnanswered_; }
    bool Cancelled() const { return cancelled_; }

private:
    // A command that brought no answer in all its attempts leaves its
    // property at the default, and the walk goes on. Several commands in a
    // row without an answer (or a port that closed) mean the device is gone:
    // later commands fail at once instead of waiting out their time-outs
    // one by one.
    template <typename F>
    bool Repeat(int attempts, F command)
    {
        if (gone_)
            return false;
        lastUnanswered_ = false;
        if (RepeatRead(port_, attempts, error_, command, &cancelled_)) {
            unansweredInARow_ = 0;
            return true;
        }
        if (cancelled_)
            return false;
        if (DeviceAnswered(error_)) {
            unansweredInARow_ = 0;
            return false;
        }
        lastUnanswered_ = true;
        if (!port_.Connected || ++unansweredInARow_ >= UnansweredInARow)
            gone_ = true;
        return false;
    }

    CComPortQEL2& port_;
    const bool& cancelled_;
    int error_ = 0;
    int unansweredInARow_ = 0;
    bool lastUnanswered_ = false;
    bool gone_ = false;
};

// Date and clock time from a calendar text (12 digit characters).
class Calendar {
public:
    Calendar() : date_(47, 6, 0), time_(47, 7, 0) {}
    TDateTime DateTime(const std::string& text) const { return Date(text) + Time(text); }
    double Date(const std::string& text) const { return Part(text, date_); }
    double Time(const std::string& text) const { return Part(text, time_); }

private:
    static double Part(const std::string& text, const MG2AnsiString_Converter& converter)
    {
        uint8_t digits[12];
        std::memset(digits, '0', sizeof digits);
        std::memcpy(digits, text.data(), std::min(text.size(), sizeof digits));
        const uint8_t* record[1] = {digits};
        double value = 0;
        converter.Convert(record, &value);
        return value;
    }
    MG2AnsiString_Converter date_;
    MG2AnsiString_Converter time_;
};

// What a download that failed for good did not take over, for the user:
// the data set it stopped in (counted from 0, shown from 1) and any the
// device holds behind it (their number is not known).
std::string DataSetsFrom(int set)
{
    return InterfaceText("Datensatz " + IntToStr(set + 1) + " und folgende nicht \xFC" "bernommen",
                         "Data set " + IntToStr(set + 1) + " and any after it not taken over");
}

void Grow(CMessfeld& field, int columns, int rows)
{
    field.Columns = std::max(field.Columns, columns);
    field.Rows = std::max(field.Rows, rows);
}

} // namespace

// The state of one walk over the handheld's directory.
struct HandheldWalk {
    CTerminalConverter& c;
    Walker walk;
    Calendar calendar;
    bool check;
    int n = 0;
    int h = 0;
    std::unique_ptr<CMessfeld> grid;
    std::unique_ptr<CMessfeld> singles;
    int gridCount = 0;
    bool askRange = true;
    bool failed = false; // a record transfer failed: the download failed
    // The data set taken although the line went while its properties were
    // read (-1: none).
    int partlyRead = -1;
    // The last item flags read announced further data sets.
    bool moreSets = false;
    // A measurement of the data set in progress went unanswered.
    bool valuesLost = false;
    // The device's data sets whose fields the working list holds (the
    // single values close a data set that may have a grid field as well).
    std::set<int> dataSets;

    HandheldWalk(CTerminalConverter& converter, const bool& cancelled, bool checkOnly)
        : c(converter), walk(*converter.MainPort, cancelled), check(checkOnly)
    {
    }

    void Progress(const std::string& text) { c.ProgressText = text; }

    // The selected grid measurement as a new layer; false when the data
    // set's items end here.
    bool GridLayer();
    void FinishGrid();
    // The single values from item `item` on, whose flags the walk read.
    void SingleValues(int item, int flags);
};

bool HandheldWalk::GridLayer()
{
    Progress(terminal::Text(2054) + " [" + IntToStr(n) + "/" + IntToStr(h) + "]");
    if (h == 1 || !grid) {
        grid = std::make_unique<CMessfeld>();
        terminal::InitDeviceField(*grid);
        grid->Columns = 0;
        grid->Rows = 0;
    }
    auto* layer = grid->Layers.push_back(std::make_unique<CLayer>());
    layer->Values.clear();

    uint16_t v = 0;
    const int profile = walk.Value(128, v) ? v : -1;
    double low = 0;
    double high = 0;
    bool range = false;
    if (askRange) {
        uint16_t lo = 0;
        uint16_t hi = 0;
        if (walk.Value(135, lo) && walk.Value(136, hi)) {
            low = lo;
            high = hi;
            range = true;
        } else {
            askRange = false; // not asked again during this download
        }
    }
    layer->DerivedFrom = (walk.Value(129, v) && v <= 85) ? v : 0;
    uint16_t headLow = 0;
    uint16_t headHigh = 0;
    layer->SensorHeadId = (walk.Value(132, headLow) && walk.Value(131, headHigh))
                              ? headLow + static_cast<uint32_t>(headHigh) * 65536u
                              : 0;
    double divisor = 1;
    if (walk.Value(133, v) && v != 0)
        divisor = v;
    if (range) {
        low /= divisor;
        high /= divisor;
    }
    std::string text;
    layer->Time = walk.Text(131, text) ? calendar.DateTime(text) : MF_NO_VALUE;
    std::string name = walk.Text(128, text) ? text : std::string();
    int language = 0;
    if (walk.Value(130, v)) {
        language = v & 0x03;
        layer->Quantity = (v >> 2) & 0xFF;
        layer->Material = (v >> 10) & 0x3F;
        if (!name.empty())
            name += ": ";
        name += terminal::QuantityText(layer->Quantity, 1, language);
        layer->QuantityUnit = terminal::QuantityText(layer->Quantity, 2, language);
        layer->QuantityDescription = terminal::QuantityText(layer->Quantity, 3, language);
    }
    if (layer->DerivedFrom != 0) {
        name += ' ';
        name += terminal::Text(5089);
        name += ' ';
        name += terminal::QuantityText(static_cast<int>(layer->DerivedFrom), 1, language);
    }
    if (walk.Text(129, text))
        name += " (" + text + ")";
    else if (layer->Material != 0)
        name += " (" + terminal::MaterialName(static_cast<int>(layer->Material)) + ")";
    if (name.empty())
        name = terminal::Text(1275);
    layer->QuantityName = name;
    if (walk.Text(130, text))
        layer->QuantityUnit = text;

    std::vector<uint16_t> words;
    int stored = 0;
    if (!walk.Records(0x40, words, stored)) {
        // Unanswered: the measurement's values, if it holds any, did not
        // arrive.
        if (walk.LastUnanswered())
            valuesLost = true;
        if (layer->Values.size() > 1)
            return false;
        layer->Values.assign(2, CDoubleVector(2, MF_NO_VALUE));
        Grow(*grid, 2, 2);
        return false;
    }
    if (stored == 0)
        return true; // nothing stored for this measurement

    layer->Values.assign(1, CDoubleVector());
    size_t column = 0;
    double smallest = MF_NO_VALUE;
    double largest = MF_NO_VALUE;
    size_t total = 0;
    bool ended = false;
    while (!ended) {
        if (!walk.Records(0x80 + ChunkRecords, words, stored)) {
            failed = true;
            return false;
        }
        // A chunk without words and without the end code brings nothing
        // further: the measurement ends with what arrived.
        if (words.empty() || total > MaxWordsPerMeasurement)
            words.push_back(WordEnd);
        total += words.size();
        for (uint16_t w : words) {
            if (w == WordEnd) {
                if (layer->Values.size() < 2) {
                    layer->Values.resize(2);
                    layer->Values[1].assign(2, MF_NO_VALUE);
                    Grow(*grid, 2, 2);
                }
                ended = true;
                break;
            }
            if (w == WordNextColumn) {
                ++column;
                layer->Values.emplace_back();
                Grow(*grid, static_cast<int>(column) + 1, 0);
                continue;
            }
            double value = MF_NO_VALUE;
            if (w != WordNoValue) {
                value = divisor > 0 ? w / divisor : w;
                if (smallest == MF_NO_VALUE || value < smallest)
                    smallest = value;
                if (largest == MF_NO_VALUE || value > largest)
                    largest = value;
            }
            layer->Values[column].push_back(value);
            Grow(*grid, static_cast<int>(column) + 1, static_cast<int>(layer->Values[column].size()));
        }
    }

    const CFarbProfil* pooled = terminal::ProfilePoolEntry(profile);
    CFarbProfil& own = layer->ColorProfile;
    const int lowColour = static_cast<int>(c.LowColour);
    const int highColour = static_cast<int>(c.HighColour);
    if (range && low != high) {
        if (pooled) {
            own.FromText(pooled->ToText());
            own.AutoScale(low, high, 0, 0);
        } else {
            own.AutoScale(low, high, lowColour, highColour);
        }
    } else if (!pooled) {
        own.AutoScale(smallest, largest, lowColour, highColour);
    } else {
        own.FromText(pooled->ToText());
        if (smallest < largest)
            own.AutoScale(smallest, largest, 0, 0);
    }
    return true;
}

void HandheldWalk::FinishGrid()
{
    CMessfeld& f = *grid;
    ++gridCount;
    uint16_t v = 0;
    f.Type = walk.Value(0, v, DataSetAttempts) ? static_cast<int16_t>(v) : -1;
    f.SensorHeadId = c.DeviceSerial;
    const int xs = walk.Value(1, v, DataSetAttempts) ? v : 0;
    const int ys = walk.Value(2, v, DataSetAttempts) ? v : 0;
    std::string text;
    f.Name = walk.Text(0, text, DataSetAttempts) ? text : std::string();
    if (f.Name.empty())
        f.Name = terminal::Text(2050) + IntToStr(gridCount);
    f.Memo = walk.Text(1, text, DataSetAttempts) ? text : std::string();
    const bool answered = walk.StillThere(n, 0);
    // The line went, and had taken values of the data set with it already:
    // the data set is not whole and not kept.
    if (!answered && valuesLost) {
        failed = true;
        grid.reset();
        return;
    }
    terminal::InitDeviceField(f);
    f.Version = 322;
    f.RowNames.Clear();
    f.RowUnits.Clear();

    // The field's material is its first layer's with one; its date the
    // latest layer time, where layers without a time stamp do not count.
    unsigned material = 0;
    TDateTime latest = 0;
    for (CLayer* layer : f.Layers) {
        if (material == 0)
            material = layer->Material;
        if (layer->Time != MF_NO_VALUE && layer->Time > latest)
            latest = layer->Time;
    }
    f.Date = latest != 0 ? latest : Now();
    for (CLayer* layer : f.Layers) {
        layer->Values.resize(static_cast<size_t>(f.Columns));
        for (CDoubleVector& column : layer->Values)
            column.resize(static_cast<size_t>(f.Rows), MF_NO_VALUE);
    }

    const int x = xs != 0 ? xs : 100;
    const int y = ys != 0 ? ys : 100;
    f.XRuler.clear();
    for (int i = 0; i < f.Columns; ++i)
        f.XRuler.push_back(i * x);
    f.YRuler.clear();
    for (int i = 0; i < f.Rows; ++i)
        f.YRuler.push_back(i * y);
    f.Width = std::max(f.Columns - 1, (f.Columns - 1) * x);
    f.Height = std::max(f.Rows - 1, (f.Rows - 1) * y);
    f.XOffset = 0;
    f.YOffset = 0;
    // A 2D single-layer grid (type 0) is as formatted as the other types.
    f.Consistent = xs != 0 && ys != 0 && f.Type >= 0;
    f.RoomTemperature = f.AirHumidity = f.SurfaceTemperature = MF_NO_VALUE;
    if (material >= 1 && material <= 11) {
        f.DryDensity = MaterialConstant(material, 0);
        f.EquilibriumWaterContent = MaterialConstant(material, 1);
        f.SaturationWaterContent = MaterialConstant(material, 2);
        f.Material = terminal::MaterialName(static_cast<int>(material));
    } else {
        f.DryDensity = f.EquilibriumWaterContent = f.SaturationWaterContent = MF_NO_VALUE;
        f.Material.clear();
    }
    // The line went while the data set's properties were read: every value
    // of its measurements arrived, and the properties not read keep their
    // defaults. The data set is taken, and named as such; the download has
    // failed all the same.
    if (!answered) {
        failed = true;
        partlyRead = n;
    }
    f.CurrentLayerIndex = -1;
    f.CurrentLayer = nullptr;
    f.SelectLayer(0);
    c.WorkingList.push_back(std::move(grid));
    dataSets.insert(n);
}

void HandheldWalk::SingleValues(int first, int flags)
{
    singles = std::make_unique<CMessfeld>();
    CMessfeld& f = *singles;
    terminal::InitDeviceField(f);
    f.Type = MF_TYPE_TIME_VECTOR;
    f.Name = terminal::Text(2056);
    f.Version = 322;
    f.Width = f.Height = 1;
    f.XOffset = f.YOffset = 0;
    f.Consistent = true;
    f.SensorHeadId = c.DeviceSerial;
    f.DryDensity = f.EquilibriumWaterContent = f.SaturationWaterContent = f.SurfaceTemperature = MF_NO_VALUE;
    f.RowQuantities = {6, 7, 0, QUANTITY_INFO_TEXT};
    for (int id : f.RowQuantities) {
        f.RowNames.Add(terminal::QuantityText(id, 1));
        f.RowUnits.Add(terminal::QuantityText(id, 2));
    }
    f.Rows = 4;
    auto* layer = f.Layers.push_back(std::make_unique<CLayer>());
    terminal::SetLayerQuantity(*layer, QUANTITY_MEASURAND_SET);
    layer->SensorHeadId = f.SensorHeadId;

    // Every single value read, with its divisor and time stamp, and no item
    // left unread because the device stopped answering.
    bool valuesWhole = true;
    auto read = [&](bool answered) {
        if (!answered && walk.LastUnanswered())
            valuesWhole = false;
        return answered;
    };
    for (int i = first; i < MaxIndex; ++i) {
        if (i > 0) {
            ++h;
            if (!walk.Flags(n, i, flags)) {
                // A device that no longer answers ends the run with what it
                // gave; an item it cannot read is skipped, and its column
                // stays empty when a later item is read.
                if (walk.Gone() || walk.Cancelled()) {
                    valuesWhole = false;
                    break;
                }
                continue;
            }
        }
        const bool measured = flags & FlagMeasurement;
        Progress(terminal::Text(2055) + " [" + IntToStr(n) + "/" + IntToStr(h) + (measured ? "!]" : "?]"));
        if (measured) {
            while (static_cast<int>(layer->Values.size()) < i + 1) {
                layer->Values.emplace_back(3, MF_NO_VALUE);
                layer->ColumnTexts.Add("");
            }
            CDoubleVector& cells = layer->Values[static_cast<size_t>(i)];
            std::string text;
            if (read(walk.Text(131, text))) {
                cells[0] = calendar.Date(text);
                cells[1] = calendar.Time(text);
            }
            uint16_t v = 0;
            if (read(walk.Value(134, v))) {
                cells[2] = v;
                uint16_t d = 0;
                if (read(walk.Value(133, d)) && d != 0)
                    cells[2] = v / static_cast<double>(d);
            }
            std::string info = walk.Text(130, text) ? text + " " : std::string("[?] ");
            if (walk.Text(129, text))
                info += text;
            layer->ColumnTexts.Put(i, info);
        }
        if (!(flags & FlagMeasurement) || !(flags & FlagMoreItems) || !(flags & FlagExists))
            break;
    }
    // The line went during the run. When values went with it, or the items
    // behind the last one read are not known, the field is not whole and
    // not kept; otherwise only texts are missing, and it is taken as a grid
    // whose properties were not all read is.
    if (!walk.StillThere(n, first)) {
        failed = true;
        if (!valuesWhole) {
            singles.reset();
            return;
        }
        partlyRead = n;
    }
    dataSets.insert(n);
    f.Columns = static_cast<int>(layer->Values.size());
    f.CurrentLayerIndex = -1;
    f.CurrentLayer = nullptr;
    if (!layer->Values.empty())
        f.SelectLayer(0);
}

bool CTerminalConverter::ReadHandheldDevice(bool checkOnly)
{
    Status = ConverterFailed;
    DeviceSerial = 0;
    ClearWorkingList();
    if (!MainPort || !MainPort->Connected)
        return false;

    auto identityFailed = [](int error) {
        if (error == ErrorCode::FrameCrc || error == ErrorCode::FrameChecksum)
            ShowMessage(terminal::Text(1273));
        else if (error == ErrorCode::Timeout)
            ShowMessage(terminal::Text(1272));
        return false;
    };
    // The identity is read as every command of the walk is: a lost request
    // or answer is asked again.
    CComPortQEL2& port = *MainPort;
    int error = 0;
    uint32_t serial = 0;
    if (!RepeatRead(port, Attempts, error, [&](int& e) { return port.ReadSerialNumber(e, serial); }))
        return identityFailed(error);
    DeviceSerial = serial;
    int type = 0;
    if (!RepeatRead(port, Attempts, error, [&](int& e) { return port.ReadDeviceType(e, type); }))
        return identityFailed(error);
    if (type != HandheldDeviceType)
        return false;

    HandheldWalk w(*this, cancelled_, checkOnly);
    bool walkEnded = false;
    for (w.n = 0; w.n < MaxIndex && !walkEnded && !cancelled_; ++w.n) {
        w.h = 0;
        w.grid.reset();
        w.valuesLost = false;
        int flags = 0;
        for (int i = 0; i < MaxIndex && !cancelled_; ++i) {
            w.Progress(terminal::Text(2054) + " [" + IntToStr(w.n) + "/?]");
            if (!w.walk.Flags(w.n, i, flags)) {
                // The walk ends here. A device that no longer answers its
                // directory fails the download; the data sets read whole
                // are kept all the same.
                w.failed = w.walk.LastUnanswered() || w.walk.Gone();
                walkEnded = true;
                break;
            }
            w.moreSets = (flags & FlagMoreSets) != 0;
            if (!(flags & FlagExists)) {
                if (!(flags & FlagMoreSets))
                    walkEnded = true;
                break;
            }
            if (!(flags & FlagMeasurement)) {
                if (flags & FlagSingle) {
                    walkEnded = true;
                    break;
                }
                if (!(flags & FlagMoreItems)) {
                    if (!(flags & FlagMoreSets))
                        walkEnded = true;
                    break;
                }
                continue;
            }
            if (checkOnly)
                return true;
            ++w.h;
            if ((flags & FlagSingle) && !w.singles) {
                w.SingleValues(i, flags);
                walkEnded = true;
                break;
            }
            const bool goOn = w.GridLayer();
            if (w.walk.Gone())
                w.failed = true; // the device died inside this measurement
            if (w.failed)
                break;
            if (!goOn || !(flags & FlagMoreItems))
                break;
        }
        // The line went after the single values that close this data set
        // had all arrived: its grid measurements had arrived before them,
        // and the data set is finished with what can still be read.
        const bool valuesArrived = w.partlyRead == w.n;
        if (cancelled_ || (w.failed && !valuesArrived))
            break;
        if (w.walk.Gone() && !valuesArrived) {
            w.failed = true;
            break;
        }
        // Every grid measurement read belongs into its field, however the
        // device marks the end of the data set or of the walk.
        if (w.grid && !w.grid->Layers.empty())
            w.FinishGrid();
        if (w.failed)
            break;
    }
    if (w.walk.Gone())
        w.failed = true;
    if (w.failed && !cancelled_) {
        // What the failure cost: the data set it stopped in (taken without
        // all its properties, or not at all) and those behind it. The
        // single values end the walk: none follow them.
        const bool inProgressTaken = w.partlyRead == w.n && !(w.grid && !w.grid->Layers.empty());
        if (w.partlyRead >= 0)
            NoteLost(InterfaceText("Datensatz " + IntToStr(w.partlyRead + 1)
                                       + " ohne alle Eigenschaften \xFC" "bernommen, die fehlenden mit Vorgaben",
                                   "Data set " + IntToStr(w.partlyRead + 1)
                                       + " taken over without all its properties, the missing ones at their defaults"),
                     w.walk.Error());
        if (!inProgressTaken)
            NoteLost(DataSetsFrom(w.n), w.walk.Error());
        else if (w.moreSets && !w.singles)
            NoteLost(DataSetsFrom(w.n + 1), 0);
    }
    if (w.singles)
        WorkingList.push_back(std::move(w.singles));
    WorkingDataSets = static_cast<int>(w.dataSets.size());
    if (w.failed || cancelled_) {
        // The data sets read whole are kept; the one in progress is not.
        w.grid.reset();
        const bool any = !WorkingList.empty();
        CommitPartial();
        if (!any)
            Status = cancelled_ ? ConverterDeclined : ConverterFailed;
        return false;
    }
    return CommitFields();
}
