// The download of the raw-stream handheld (Kelmo520): one request byte is
// answered by the device's whole memory as an unframed byte stream that ends
// when the line falls silent. The stream holds a data-set count and the data
// sets back to back; every data set but the last becomes a grid field, the
// last one a time list.
#include "device/TerminalConverter.h"

#include "device/ComPortQEL2.h"
#include "device/TerminalImportSupport.h"
#include "modules/BasisDefs.h"
#include "modules/DebugTools.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {


// The device's display character codes and the Windows-1252 characters
// they stand for, in the order in which one-by-one replacement equals a
// simultaneous mapping.
const char DisplayCodes[] = "\xDF\xE2\xE4\xE1\xEF\xF5\xFD\xEB";
const char DisplayChars[] = "\xB0\xDF\xB5\xE4\xF6\xFC\xF7\xA4";

std::string FromDisplay(std::string text)
{
    TranslateChars(text, DisplayCodes, DisplayChars);
    return text;
}

bool IsMoistureIndexName(const std::string& material)
{
    return material == "Feuchteindex" || material == "Moist.-Index";
}

// About one second, in days.
constexpr double OneSecond = 0.000011574;

// One data set of the stream as read, before it becomes a field.
struct RawDataSet {
    std::string name;
    std::string material;
    int head = 0;
    CDoubleVectorVector columns;
    bool complete = true; // every byte it announced was received
};

// Reads the bytes of a stream of count bytes; every read is checked.
class RawReader {
public:
    RawReader(const uint8_t* data, int count) : data_(data), count_(count) {}

    bool Has(long position, int bytes = 1) const { return position >= 0 && position + bytes <= count_; }
    int Byte(long position) const { return Has(position) ? data_[position] : 0; }
    int8_t SignedByte(long position) const { return static_cast<int8_t>(Byte(position)); }
    // Text from position up to a NUL, at most limit bytes, never beyond the stream.
    std::string Text(long position, long limit, long* nulAt) const
    {
        std::string text;
        long p = position;
        while (p < count_ && p - position < limit && data_[p] != 0)
            text += static_cast<char>(data_[p++]);
        if (nulAt)
            *nulAt = p;
        return text;
    }
    int Count() const { return count_; }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_;
    int count_;
};

// Reads the data set at p (moved behind it). In check mode it stops once
// the first column's value count is known (valueCount, -1 without columns).
RawDataSet ReadDataSet(const RawReader& in, long& p, bool checkOnly, int& valueCount)
{
    RawDataSet set;
    valueCount = -1;
    set.name = terminal::TrimBlanks(FromDisplay(in.Text(p, 14, nullptr)));
    if (!in.Has(p, 14))
        set.complete = false;
    p += 14;
    long nul = 0;
    set.material = FromDisplay(in.Text(p, in.Count(), &nul));
    if (nul >= in.Count())
        set.complete = false;
    p = nul + 1;
    p += 2;
    if (in.Has(p, 2))
        set.head = GetBEUInt16(in.Data(), static_cast<size_t>(in.Count()), static_cast<size_t>(p));
    else
        set.complete = false;
    p += 2;
    p += 1;
    if (!in.Has(p))
        set.complete = false;
    const int k = std::max<int>(in.SignedByte(p), 0);
    p += 1;
    const bool rawIndex = IsMoistureIndexName(set.material);
    set.columns.resize(static_cast<size_t>(k));
    for (int c = 0; c < k; ++c) {
        if (!in.Has(p))
            set.complete = false;
        const int r = in.Byte(p);
        p += 1;
        if (checkOnly) {
            valueCount = r;
            return set;
        }
        CDoubleVector& column = set.columns[static_cast<size_t>(c)];
        column.reserve(static_cast<size_t>(r));
        for (int i = 0; i < r; ++i) {
            double v = MF_NO_VALUE;
            if (in.Has(p, 2)) {
                v = GetBEInt16(in.Data(), static_cast<size_t>(in.Count()), static_cast<size_t>(p));
                if (!rawIndex)
                    v *= 0.1;
            } else {
                set.complete = false;
            }
            column.push_back(v);
            p += 2;
        }
    }
    return set;
}

// What a stream of count bytes holds: the data sets it announces, how many
// of them lie whole inside it, and whether it ends right behind the last
// one it announces (one that announces none: behind its three bytes).
struct StreamShape {
    int announced = 0;
    int whole = 0;
    bool fits = false;
};

StreamShape ShapeOf(const uint8_t* data, int count)
{
    const RawReader in(data, count);
    StreamShape shape;
    shape.announced = in.SignedByte(0);
    if (count < 3)
        return shape;
    long p = 3;
    for (int f = 0; f < shape.announced && p < count; ++f) {
        int valueCount = -1;
        if (!ReadDataSet(in, p, false, valueCount).complete)
            break;
        ++shape.whole;
    }
    shape.fits = shape.announced <= 0 ? count == 3 : shape.whole == shape.announced && p == count;
    return shape;
}

// What a stream that was not whole did not give: the data sets from first
// on (counted from 1).
std::string StreamNotWhole(int first)
{
    const std::string from = IntToStr(first);
    return InterfaceText("Datenstrom nicht vollst\xE4ndig: Datens\xE4tze ab " + from + " nicht \xFC" "bernommen",
                         "The stream was not whole: data sets from " + from + " on not taken over");
}

// How many leading bytes two streams share.
size_t SharedStart(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    const size_t n = std::min(a.size(), b.size());
    return static_cast<size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(n), b.begin()).first - a.begin());
}

// Gives the field's layer its colour profile (from the source, rescaled when
// the values leave its range, or scaled between the converter's colours).
void ScaleProfile(CMessfeld& field, CLayer& layer, const CFarbProfil* source, uint32_t low, uint32_t high)
{
    const double lo = field.GetMinValue();
    const double hi = field.GetMaxValue();
    if (source) {
        layer.ColorProfile.FromText(source->ToText());
        CFarbProfil& profile = layer.ColorProfile;
        if (!profile.Entries.empty()) {
            const size_t lowEntry = std::min<size_t>(1, profile.Entries.size() - 1);
            if (hi > profile.Entries.back().Threshold || lo < profile.Entries[lowEntry].Threshold)
                profile.AutoScale(lo, hi, 0, 0);
        }
    } else {
        layer.ColorProfile.AutoScale(lo, hi, static_cast<int>(low), static_cast<int>(high));
    }
}

// Loads the working matrix afresh from layer 0.
void ReloadLayer0(CMessfeld& field)
{
    field.CurrentLayerIndex = -1;
    field.CurrentLayer = nullptr;
    field.SelectLayer(0);
}

// The field of a grid data set (isLast: the stream's last data set, which
// gets no minimum size).
std::unique_ptr<CMessfeld> MakeGridField(RawDataSet& set, bool isLast, const CFarbProfil* source, uint32_t low, uint32_t high)
{
    auto field = std::make_unique<CMessfeld>();
    auto* layer = field->Layers.push_back(std::make_unique<CLayer>());
    terminal::InitDeviceField(*field);
    field->Name = set.name;
    field->Material = set.material;
    field->SensorHeadId = set.head;
    layer->SensorHeadId = set.head;
    field->Version = 320;
    field->Type = MF_TYPE_UNFORMATTED;

    CDoubleVectorVector& matrix = layer->Values;
    matrix = std::move(set.columns);
    if (matrix.size() == 1 && !isLast)
        matrix.push_back(CDoubleVector(1, MF_NO_VALUE));
    size_t rows = 0;
    for (const CDoubleVector& column : matrix)
        rows = std::max(rows, column.size());
    if (!isLast)
        rows = std::max<size_t>(rows, 2);
    for (CDoubleVector& column : matrix)
        column.resize(rows, MF_NO_VALUE);
    field->Columns = static_cast<int>(matrix.size());
    field->Rows = static_cast<int>(rows);
    field->Width = field->Height = field->XOffset = field->YOffset = MF_UNDEF_INT;
    field->XRuler.assign(matrix.size(), MF_UNDEF_INT);
    field->YRuler.assign(rows, MF_UNDEF_INT);
    field->Consistent = false;
    field->SelectLayer(0);

    ScaleProfile(*field, *layer, source, low, high);

    layer->TextItems.clear();
    layer->PairKeys.clear();
    layer->PairValues.clear();
    const int material = terminal::FindMaterial(set.material);
    int quantity = -1;
    if (material == 12)
        quantity = 1;
    else if (material == 1)
        quantity = 2;
    else if (material >= 2 && material <= 13)
        quantity = 3;
    if (quantity >= 0)
        terminal::SetLayerQuantity(*layer, quantity);
    return field;
}

// Turns the last data set's field (one column of n values) into the time
// list: one column per value with date, clock time, counter and value. The
// device stores no times: the date and clock rows hold the time of the
// import. The row names are the quantities' own, as project files keep them.
void MakeTimeList(CMessfeld& field)
{
    CLayer& layer = *field.Layers[0];
    const CDoubleVector values = layer.Values.empty() ? CDoubleVector() : layer.Values[0];
    const size_t n = values.size();
    field.Type = MF_TYPE_TIME_VECTOR;
    const TDateTime today = Date();
    const TDateTime now = Time();
    layer.Values.assign(n, CDoubleVector(4, MF_NO_VALUE));
    for (size_t j = 0; j < n; ++j) {
        CDoubleVector& column = layer.Values[j];
        column[0] = today;
        column[1] = now + static_cast<double>(j) * OneSecond;
        column[2] = static_cast<double>(j + 1);
        column[3] = values[j];
    }
    field.RowQuantities = {6, 7, 26, 1};
    field.RowNames.Clear();
    field.RowUnits.Clear();
    for (int id : field.RowQuantities) {
        field.RowNames.Add(terminal::QuantityText(id, 1));
        field.RowUnits.Add(terminal::QuantityText(id, 2));
    }
    field.Width = 1;
    field.Height = 1;
    field.XOffset = 0;
    field.YOffset = 0;
    field.XRuler.clear();
    field.YRuler.clear();
    field.Consistent = true;
    field.Columns = static_cast<int>(n);
    field.Rows = 4;
    layer.Quantity = QUANTITY_MEASURAND_SET;
    layer.QuantityName = terminal::QuantityText(QUANTITY_MEASURAND_SET, 1);
    layer.QuantityUnit = terminal::QuantityText(QUANTITY_MEASURAND_SET, 2);
    layer.QuantityDescription.clear();
    layer.SensorHeadId = field.SensorHeadId;
    layer.Reserved = 0;
    layer.Material = 12;
}

} // namespace

std::vector<uint8_t> CTerminalConverter::StreamDataPart(int count) const
{
    // The count and the data sets; bytes 1 and 2 are not used.
    const int tail = std::max(count - 3, 0);
    std::vector<uint8_t> part(static_cast<size_t>(tail) + 1);
    part[0] = ReceiveBuffer[0];
    if (tail > 0)
        std::memcpy(part.data() + 1, ReceiveBuffer + 3, static_cast<size_t>(tail));
    return part;
}

int CTerminalConverter::ReceivedRawCount() const
{
    return std::clamp(MainPort->GetReceivedCount(), 0, ReceiveBufferSize);
}

bool CTerminalConverter::RequestRawStream(uint8_t command, int& count)
{
    MainPort->SetExternalBuffer(true, ReceiveBufferSize, ReceiveBuffer);
    MainPort->TransmitPayload[0] = command;
    const bool sent = MainPort->SendReceive(1, -1, RawSilenceMs, TransactionUnwrapped);
    // The port counts every byte that arrived, also those beyond the buffer:
    // only what the buffer holds is ever read.
    count = ReceivedRawCount();
    MainPort->SetExternalBuffer(false, 0, nullptr);
    return sent;
}

void CTerminalConverter::DumpRawStream(int count) const
{
    const std::string path = terminal::TerminalBufferPath();
    if (path.empty())
        return;
    std::string text;
    text.reserve(static_cast<size_t>(count) * 24);
    for (int i = 0; i < count; ++i) {
        const uint8_t b = ReceiveBuffer[i];
        text += IntToStr(i);
        text += ": ";
        text += Byte2HexString(b);
        text += " (hex) ->'";
        text += static_cast<char>(b);
        text += "'\r\n";
    }
    // The dump serves diagnosis only: a dump that cannot be written must not
    // cost the download.
    std::string error;
    if (!WriteFileAtomic(path + "Stream.txt", text, &error))
        DebugPrint("Stream dump not written: " + error);
}

bool CTerminalConverter::ParseRawStream(int count, bool checkOnly, bool& verdict, bool wholeOnly)
{
    verdict = false;
    RawReader in(ReceiveBuffer, count);
    const int announced = in.SignedByte(0);
    bool complete = true;
    std::vector<RawDataSet> sets;
    long p = 3;
    for (int f = 0; f < announced; ++f) {
        if (p >= count) {
            complete = false; // this and every later data set are missing
            break;
        }
        int valueCount = -1;
        RawDataSet set = ReadDataSet(in, p, checkOnly, valueCount);
        if (checkOnly) {
            if (f == 0)
                SameDevice = DeviceSerial == static_cast<uint32_t>(set.head);
            DeviceSerial = static_cast<uint32_t>(set.head);
            if (valueCount < 0)
                return complete; // no column: no verdict
            verdict = SameDevice && (valueCount > 0 || announced > 1);
            return complete;
        }
        if (!set.complete) {
            complete = false;
            if (wholeOnly)
                break; // the stream was cut inside this data set
        }
        if (f == 0)
            DeviceSerial = static_cast<uint32_t>(set.head);
        sets.push_back(std::move(set));
    }

    // The grids come out in the reverse order of the stream; the last data
    // set, when it arrived, is the time list at the end.
    const bool lastArrived = announced > 0 && static_cast<int>(sets.size()) == announced;
    const size_t grids = lastArrived ? sets.size() - 1 : sets.size();
    for (size_t i = grids; i-- > 0;)
        WorkingList.push_back(MakeGridField(sets[i], false, ColourSource, LowColour, HighColour));
    if (lastArrived) {
        std::unique_ptr<CMessfeld> last(MakeGridField(sets.back(), true, ColourSource, LowColour, HighColour));
        if (last->Rows > 0) {
            MakeTimeList(*last);
            ReloadLayer0(*last);
            WorkingList.push_back(std::move(last));
        }
    }
    for (CMessfeld* field : WorkingList)
        ReloadLayer0(*field);
    return complete;
}

bool CTerminalConverter::ReadRawStream(bool checkOnly)
{
    if (!MainPort || !MainPort->Connected)
        return false;
    if (!checkOnly)
        ClearWorkingList();
    int count = 0;
    RequestRawStream(RawStreamRequest, count);
    bool ended = count > 0 && MainPort->LastError == ErrorCode::Timeout;
    if (count > 0 && terminal::CommunicationVuz())
        DumpRawStream(count);

    if (checkOnly) {
        checkedStream_.clear();
        if (!ended)
            return false;
        checkedStream_ = StreamDataPart(count);
        if (static_cast<int8_t>(ReceiveBuffer[0]) <= 0) {
            CommitFields(); // a stream without data sets: status 1
            return false;
        }
        bool verdict = false;
        ParseRawStream(count, true, verdict, false);
        return verdict;
    }

    // The stream carries no check byte: a byte lost, doubled, flipped or
    // added on the line, or a pause longer than the silence, leaves a stream
    // that may even fit its own counts while every byte behind the fault is
    // shifted. What the device holds is proven by the same stream twice: it
    // is asked for again until two agree; of streams that never agree, only
    // the start that two of them share is proven, and only the data sets
    // whole inside it are kept. A request that brings nothing before the
    // silence (the device did not hear it, or its answer was lost whole)
    // is one of the requests, and the next one asks again.
    std::vector<std::vector<uint8_t>> streams;
    for (int asked = 1; !cancelled_; ++asked) {
        if (ended) {
            std::vector<uint8_t> stream(ReceiveBuffer, ReceiveBuffer + count);
            if (std::find(streams.begin(), streams.end(), stream) != streams.end())
                return ConvertRawStream(count);
            streams.push_back(std::move(stream));
        } else if (count > 0 || !MainPort->Connected) {
            break; // the line went in the middle of a stream, or for good
        }
        if (asked >= RawStreamReads) {
            if (streams.empty())
                break;
            return ConvertProvenStream(streams);
        }
        RequestRawStream(RawStreamRequest, count);
        ended = count > 0 && MainPort->LastError == ErrorCode::Timeout;
        if (count > 0 && terminal::CommunicationVuz())
            DumpRawStream(count);
    }

    if (ended) {
        // Cancelled between two readings: nothing is proven.
        Status = ConverterDeclined;
        return false;
    }
    // The device went away (or the download was cancelled) in the middle
    // of its stream: the data sets that arrived whole are kept.
    if (count <= 0) {
        if (cancelled_)
            Status = ConverterDeclined;
        return false;
    }
    bool verdict = false;
    ParseRawStream(count, false, verdict, true);
    NoteLost(StreamNotWhole(ShapeOf(ReceiveBuffer, count).whole + 1), MainPort->LastError);
    LastStreamComplete = false;
    downloadedStream_.clear();
    const bool any = !WorkingList.empty();
    CommitPartial();
    if (!any)
        Status = cancelled_ ? ConverterDeclined : ConverterFailed;
    return false;
}

bool CTerminalConverter::ConvertRawStream(int count)
{
    count = std::clamp(count, 0, ReceiveBufferSize);
    ClearWorkingList();
    bool verdict = false;
    // Only the data sets that arrived whole become fields: a data set cut by
    // the end of the stream would be a field of missing values and no
    // serial number.
    const bool complete = ParseRawStream(count, false, verdict, true);
    std::vector<uint8_t> stream = StreamDataPart(count);
    if (!complete)
        NoteLost(StreamNotWhole(ShapeOf(ReceiveBuffer, count).whole + 1), 0);
    if (!complete && WorkingList.empty()) {
        // The stream ended before any data set was whole: a failed
        // download, not an empty device.
        LastStreamComplete = false;
        downloadedStream_.clear();
        Status = ConverterFailed;
        return false;
    }
    if (!complete && (!Results.empty() || ReplacesKeptData)) {
        // A cut stream is a failed download: the data sets that arrived
        // whole are offered after the failure was told, not asked about as
        // after a good one.
        LastStreamComplete = false;
        downloadedStream_.clear();
        CommitPartial();
        return false;
    }
    const bool committed = CommitFields();
    if (committed || Status == ConverterDeclined) {
        // Declined: the earlier results stay, and the whole stream just read
        // is what the device holds, to be compared before an erase.
        LastStreamComplete = complete;
        downloadedStream_ = complete ? std::move(stream) : std::vector<uint8_t>();
    }
    return committed;
}

bool CTerminalConverter::ConvertProvenStream(const std::vector<std::vector<uint8_t>>& streams)
{
    size_t proven = 0;
    size_t from = 0;
    for (size_t i = 0; i < streams.size(); ++i)
        for (size_t j = i + 1; j < streams.size(); ++j)
            if (const size_t shared = SharedStart(streams[i], streams[j]); shared > proven) {
                proven = shared;
                from = i;
            }
    const int count = static_cast<int>(std::min<size_t>(proven, ReceiveBufferSize));
    if (count > 0)
        std::memcpy(ReceiveBuffer, streams[from].data(), static_cast<size_t>(count));
    const StreamShape shape = ShapeOf(ReceiveBuffer, count);
    if (!shape.fits) {
        const std::string asked = IntToStr(static_cast<long long>(streams.size()));
        NoteLost(InterfaceText("Von " + asked + " Datenstr\xF6men kamen keine zwei gleich",
                               "No two of " + asked + " streams agreed"),
                 0);
    }
    if (shape.whole == 0 && !shape.fits) {
        NoteLost(StreamNotWhole(1), 0);
        LastStreamComplete = false;
        downloadedStream_.clear();
        ClearWorkingList();
        Status = ConverterFailed;
        return false;
    }
    // Two streams agree on these bytes: their whole data sets are proven.
    return ConvertRawStream(count);
}

bool CTerminalConverter::SendClearCommand()
{
    if (!MainPort || !MainPort->Connected)
        return false;
    int count = 0;
    RequestRawStream(RawEraseRequest, count);
    return true;
}
