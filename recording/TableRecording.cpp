#include "recording/TableRecording.h"
#include "platform/Numbers.h"

#include "recording/Acquisition.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorPart.h"
#include "recording/WaitAnswering.h"

#include "app/Optionen.h"
#include "modules/TextLookup.h"
#include "data/FarbProfil.h"
#include "device/ComPortQEL2.h"
#include "device/GivenAgain.h"
#include "device/ProtocolQEL2.h"
#include "device/RepeatedRead.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "modules/QuantityCatalogue.h"
#include "modules/RawValueConverter.h"
#include "platform/Clock.h"
#include "platform/DateTime.h"
#include "platform/StringGrid.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "views/MessfeldTable.h"
#include "views/TableCells.h"
#include "views/TablePatcher.h"

#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>

#include <algorithm>
#include <numeric>

namespace {
constexpr int kDataSetDevice = 9;
constexpr int kKindCalendar = 18;
constexpr int kKindTemperature = 19;
constexpr int kKindMaterialIndex = 22;
constexpr int kKindOffsetPoints = 82;
constexpr int kMixedMaterial = 13;
constexpr int kNoDataSetsTextId = 1564;
constexpr int kArchivingOffTextId = 5309;
constexpr int kTableStartedTextId = 1230;
constexpr int kTableResumedTextId = 1232;
constexpr int kTableLeftTextId = 1233;
constexpr int kRecordTries = 10;

int TableExec(CMonitorPart& part, QDialog& dialog)
{
    return part.Views.ExecDialog ? part.Views.ExecDialog(dialog) : dialog.exec();
}
} // namespace

CTableRecording::CTableRecording(CMonitorPart& part) : part_(part) {}

CTableRecording::~CTableRecording()
{
    // The table outlives the recording: it no longer tells it of its rows.
    if (part_.RecordedTable)
        part_.RecordedTable->RowsChanged = nullptr;
}

void CTableRecording::ClearConverters()
{
    columns_.clear();
    itemConverters_.clear();
}

void CTableRecording::Run()
{
    CRecordingState& state = part_.Recording;
    period_ = Optionen->MonitorTriggerValue;
    part_.ShowMonitorState(CRecordingState::StateInitialising);
    state.StopRequested = false;
    state.MonitorState.Current = state.MonitorState.Requested;
    afterStructure_ = CRecordingState::StateRunning;
    while (state.MonitorState.Current != CRecordingState::StateStopped && !state.StopRequested) {
        switch (state.MonitorState.Current) {
        case CRecordingState::StateInitialising: Initialise(); break;
        case CRecordingState::StateResuming:
        case CRecordingState::StateTableStart: ReadStructure(); break;
        case CRecordingState::StateRunning: RunCycle(); break;
        case CRecordingState::StatePaused: Pause(); break;
        default: break;
        }
        state.MonitorState.Current = state.MonitorState.Requested;
    }
    End();
}

void CTableRecording::Failed(int error)
{
    const std::string text = GetErrorText("", error);
    part_.SetSensorStatus(3, 1, text);
    part_.MemoLine(part_.DateTimeText() + text);
    part_.Recording.StopRequested = true;
}

void CTableRecording::Initialise()
{
    const COptionen& options = *Optionen;
    std::fill(kinds_.begin(), kinds_.end(), 0);
    part_.DropRecordedField();
    structureChanged_ = true;
    part_.ClearSensorStatus();
    part_.Host().ShowVisualisationPage(3);
    CComPortQEL2& port = *part_.MainPort;
    if (port.Codec)
        port.Codec->SetPeerId(1);
    part_.SetSensorStatus(0, 1, "01");
    part_.SetSensorStatus(2, 1, part_.DateTimeText());
    // Each read is sent again while its answer is lost or damaged on the
    // line, as every read of the recording is.
    int error = 0;
    const bool ok = RepeatRead(port, kRecordTries, error, [&](int& e) { return port.ReadSerialNumber(e, serial_); });
    const std::string result = GetErrorText("", error);
    part_.SetSensorStatus(3, 1, result);
    part_.SetSensorStatus(1, 1, std::to_string(serial_));
    if (!ok) {
        part_.Recording.StopRequested = true;
        part_.MemoLine(part_.DateTimeText() + result);
        return;
    }
    int type = 0;
    if (!RepeatRead(port, kRecordTries, error, [&](int& e) { return port.ReadDeviceType(e, type); })) {
        // A device that refuses the question has no data sets to give; a
        // line that never brought its answer says so.
        if (!ErrorCode::IsDeviceError(error)) {
            Failed(error);
            return;
        }
        type = 0;
    }
    if (type != kDataSetDevice) {
        // What the device delivers instead is its data-format code.
        const std::string text = GetText(kNoDataSetsTextId) + " " + std::to_string(type);
        part_.SetSensorStatus(3, 1, text);
        part_.MemoLine(part_.DateTimeText() + text);
        part_.Recording.StopRequested = true;
        return;
    }
    SetCaption(part_.Label_Archivefile, options.EnableArchiv != 0
                                            ? FormatDateTime("yyyymmdd'_'hhnnss", Now()) + "_" + options.ArchivMaterial
                                            : GetText(kArchivingOffTextId));
    part_.Button_MonitorPause->setEnabled(true);
    part_.ShowCycleTiming(period_ < 0);
    SetCaption(part_.Label_MonitorAuslastung, "???");
    part_.MemoText(kTableStartedTextId);
    lastWaitEnd_ = TickMs();
    part_.ShowMonitorState(CRecordingState::StateTableStart);
}

bool CTableRecording::ReadCurves()
{
    CComPortQEL2& port = *part_.MainPort;
    curveNames_.Clear();
    curveTexts_.Clear();
    divisors_.clear();
    divisors_.reserve(256);
    // Each read is sent again, as a record request is, while its answer is
    // lost or damaged.
    auto repeated = [&port](int& error, auto read) { return RepeatRead(port, kRecordTries, error, read); };
    auto readCurve = [&](int curve) {
        int error = 0;
        std::string name, text;
        uint16_t divisor = 0;
        if (!repeated(error, [&](int& e) { return port.ReadCurveText(e, curve, 0, name); })
            || !repeated(error, [&](int& e) { return port.ReadCurveText(e, curve, 1, text); })
            || !repeated(error, [&](int& e) { return port.ReadCurveParameter(e, curve, 11, divisor); }))
            return error != 0 ? error : ErrorCode::Unexplained;
        divisors_.push_back(divisor);
        curveNames_.Add(name);
        curveTexts_.Add(text);
        return 0;
    };
    if (const int error = readCurve(0)) {
        Failed(error);
        return false;
    }
    int error = 0;
    uint16_t count = 0;
    if (!repeated(error, [&](int& e) { return port.ReadConfigWord(e, 1, count); })) {
        Failed(error);
        return false;
    }
    // The table's address is asked as the device expects before its curves;
    // nothing here depends on the answer.
    uint16_t table = 0;
    repeated(error, [&](int& e) { return port.ReadTableAddress(e, 0, table); });
    const int last = std::min<int>(count, 254);
    for (int curve = 1; curve <= last; ++curve) {
        if (const int failed = readCurve(curve)) {
            // The curves from this one on stay unknown: rows that name them
            // record no moisture and no material, and the memo says which.
            const std::string from = std::to_string(curve);
            const std::string to = std::to_string(last);
            const std::string curves = curve == last
                                           ? InterfaceText("Kurve " + from, "Curve " + from)
                                           : InterfaceText("Kurven " + from + " bis " + to, "Curves " + from + " to " + to);
            part_.MemoLine(part_.DateTimeText() + curves + InterfaceText(" nicht gelesen: ", " not read: ")
                           + GetErrorText("", failed));
            break;
        }
    }
    // The names carry the divisor of their curve as their object.
    for (int i = 0; i < curveNames_.Count(); ++i)
        curveNames_.PutObject(i, &divisors_[static_cast<size_t>(i)]);
    return true;
}

bool CTableRecording::BuildColumns()
{
    ClearConverters();
    if (curveChannel_ >= 0 && !ReadCurves())
        return false;
    const bool clock = timeChannel_ >= 0;
    columns_.push_back({6, std::make_unique<MG2AnsiString_Converter>(clock ? kKindCalendar : 10, 6, timeChannel_)});
    columns_.push_back({7, std::make_unique<MG2AnsiString_Converter>(clock ? kKindCalendar : 10, 7, timeChannel_)});
    for (int c = 0; c < channelCount_; ++c) {
        if (c == timeChannel_)
            continue;
        const int kind = kinds_[static_cast<size_t>(c)];
        if (kind >= 2 && kind <= 4 && curveChannel_ >= 0)
            columns_.push_back({kind, std::make_unique<MG2AnsiString_Converter>(kind, kind, c, &curveNames_, nullptr,
                                                                                  curveChannel_, kKindMaterialIndex)});
        else if (kind == kKindTemperature)
            columns_.push_back({8, std::make_unique<MG2AnsiString_Converter>(kKindTemperature, 8, c)});
        else
            columns_.push_back({kind, std::make_unique<MG2AnsiString_Converter>(kind, kind, c)});
    }
    if (!itemChannels_.empty()) {
        columns_.push_back({QUANTITY_INFO_TEXT, nullptr});
        for (int c : itemChannels_) {
            if (kinds_[static_cast<size_t>(c)] == kKindMaterialIndex)
                itemConverters_.push_back(std::make_unique<MG2AnsiString_Converter>(
                    kKindMaterialIndex, QUANTITY_INFO_TEXT, c, &curveNames_, &curveTexts_, -1, -1));
            else
                itemConverters_.push_back(
                    std::make_unique<MG2AnsiString_Converter>(kKindOffsetPoints, QUANTITY_INFO_TEXT, c));
        }
    }
    return true;
}

void CTableRecording::BuildField()
{
    const COptionen& options = *Optionen;
    const bool textRow = !itemChannels_.empty();
    auto field = std::make_unique<CMessfeld>();
    field->Init(3, std::max(options.DimX, 1), static_cast<int>(columns_.size()), 1, options.ActiveColorProfile.get(),
                textRow);
    field->RowQuantities.clear();
    field->RowNames.Clear();
    field->RowUnits.Clear();
    for (const Column& column : columns_) {
        field->RowQuantities.push_back(column.quantity);
        field->RowNames.Add(options.GetQuantityText(column.quantity, 1));
        field->RowUnits.Add(options.GetQuantityText(column.quantity, 2));
    }
    field->Material = options.GetMaterialName(kMixedMaterial);
    if (textRow) {
        field->ColumnTexts.Clear();
        for (int i = 0; i < field->Columns; ++i)
            field->ColumnTexts.Add(textTemplate_);
        if (!field->Layers.empty()) {
            field->Layers[0]->ColumnTexts = field->ColumnTexts;
            field->SelectLayer(-1);
        }
    }
    part_.DropRecordedField();
    part_.RecordedField = std::move(field);
    part_.RecordedTable.reset(part_.Host().NewTableView(part_.RecordedField.get()));
    if (part_.RecordedTable)
        part_.RecordedTable->RowsChanged = [this](const TableRowsChange& change) { FollowRowsChange(change); };
    structureChanged_ = false;
    RowsAsInLayer();
    next_ = 0;
    firstCurve_ = -1;
    tableFull_ = false;
    // Records of the previous field's layout fit the new one only when the
    // device's channels are the same.
    if (pendingKinds_ != kinds_)
        pending_.clear();
}

void CTableRecording::ReadStructure()
{
    CComPortQEL2& port = *part_.MainPort;
    part_.MemoText(kTableResumedTextId);
    part_.ShowMonitorState(afterStructure_);
    itemChannels_.clear();
    textTemplate_.clear();
    timeChannel_ = -1;
    curveChannel_ = -1;
    recordWidth_ = 0;
    channelCount_ = 0;
    for (int c = 0; c < MaxChannels; ++c) {
        uint8_t kind = 0;
        int error = 0;
        if (!RepeatRead(port, kRecordTries, error, [&](int& e) { return port.ReadChannelKind(e, c, kind); })) {
            Failed(error);
            return;
        }
        if (kind != kinds_[static_cast<size_t>(c)])
            structureChanged_ = true;
        kinds_[static_cast<size_t>(c)] = kind;
        if (kind == 0) {
            if (kinds_[static_cast<size_t>(c) + 1] != 0)
                structureChanged_ = true;
            kinds_[static_cast<size_t>(c) + 1] = 0;
            break;
        }
        ++channelCount_;
        if (kind == kKindCalendar && timeChannel_ < 0)
            timeChannel_ = c;
        if (kind == kKindMaterialIndex || kind == kKindOffsetPoints) {
            if (!itemChannels_.empty())
                textTemplate_ += ";";
            textTemplate_ += kind == kKindMaterialIndex ? "?;?" : "?";
            itemChannels_.push_back(c);
            if (kind == kKindMaterialIndex && curveChannel_ < 0)
                curveChannel_ = c;
        }
        recordWidth_ += std::max(QuantityRawWidth(kind), 0);
    }
    if (channelCount_ == 0 || recordWidth_ == 0) {
        // Nothing the device could send fills a row.
        part_.MemoLine(part_.DateTimeText() + GetErrorText("", ErrorCode::BadArgument));
        part_.Recording.StopRequested = true;
        return;
    }
    const bool fresh = structureChanged_ || !part_.RecordedField;
    if (fresh) {
        if (!BuildColumns())
            return;
        BuildField();
    }
    if (CMessfeldTable* table = part_.RecordedTable.get()) {
        table->SetViewOptions(0, clBtnFace, nullptr, 0);
        // While the rows come in with their line inputs, a drag over the
        // table selects nothing.
        if (table->Layout && table->Layout->ShownCount > 0)
            table->Grid->RangeSelect = false;
        // A kept table shows its rows and the user's edits, each of which
        // went into the field with its Enter: it is not refilled.
        if (fresh)
            table->FillValues();
    }
    request_ = 0x40;
    lastRecords_.clear();
}

std::string CTableRecording::ColumnText(size_t column, const uint8_t* const* record, double* value) const
{
    const int quantity = columns_[column].quantity;
    if (timeChannel_ < 0 && (quantity == 6 || quantity == 7)) {
        // Without a time channel of its own the row gets the PC's clock.
        const TDateTime now = Now();
        const double day = std::trunc(now);
        if (value)
            *value = quantity == 6 ? day : now - day;
        return quantity == 6 ? DateToStr(now) : TimeToStr(now);
    }
    return columns_[column].converter->Convert(record, value);
}

std::string CTableRecording::ItemText(const uint8_t* const* record) const
{
    // A curve number the device does not list gives no text: the record
    // keeps the curve's two place holders, so that it has as many items as
    // the others and the table keeps its column layout.
    std::string text;
    for (size_t i = 0; i < itemConverters_.size() && i < itemChannels_.size(); ++i) {
        std::string item = itemConverters_[i]->Convert(record, nullptr);
        if (item.empty() && kinds_[static_cast<size_t>(itemChannels_[i])] == kKindMaterialIndex)
            item = "?;?";
        text += (i > 0 ? ";" : "") + item;
    }
    return text;
}

bool CTableRecording::EnterRecord(const std::vector<const uint8_t*>& channels, bool askLineInputs)
{
    CMessfeld* field = part_.RecordedField.get();
    CMessfeldTable* table = part_.RecordedTable.get();
    bool asked = false;
    if (!field)
        return asked;
    const int measurement = WriteMeasurement();
    if (measurement < 0)
        return asked;
    const int line = lines_[static_cast<size_t>(measurement)];
    const int row = (table ? table->Grid->FixedRows() : 1) + measurement;
    const uint8_t* const* record = channels.data();
    if (table && table->Layout) {
        for (size_t c = 0; c < columns_.size(); ++c) {
            if (columns_[c].quantity == QUANTITY_INFO_TEXT) {
                KeepRecordedText(*field, measurement, ItemText(record));
                break;
            }
            double value = MF_NO_VALUE;
            // A reading the device's lists cannot convert (a moisture of a
            // curve it does not list) has no text, and no value either.
            if (ColumnText(c, record, &value).empty())
                value = MF_NO_VALUE;
            KeepRecordedValue(*field, measurement, c, value);
        }
        table->FillValues();
        // The fill looks the layout up again; a record whose texts no layout
        // names leaves the table without one.
        if (MonitorControlForm && table->Layout && table->Layout->ShownCount > 0) {
            MonitorControlForm->ShowLineInputs(field, table->Layout.get());
            if (askLineInputs) {
                asked = true;
                Beep();
                if (TableExec(part_, *MonitorControlForm) == TMonitorControlForm::ResultSavedAndCleared)
                    StoreLineInputs(measurement, false);
            } else {
                // Nobody was asked: the row's inputs hold no value, never
                // the layout's defaults, which would read as typed.
                StoreLineInputs(measurement, true);
            }
        }
    } else if (table) {
        for (size_t c = 0; c < columns_.size(); ++c) {
            std::string text;
            if (columns_[c].quantity == QUANTITY_INFO_TEXT) {
                text = ItemText(record);
                KeepRecordedText(*field, measurement, text);
            } else {
                double value = MF_NO_VALUE;
                text = ColumnText(c, record, &value);
                KeepRecordedValue(*field, measurement, c, text.empty() ? MF_NO_VALUE : value);
            }
            table->Grid->SetCell(static_cast<int>(c), row, text);
        }
        if (curveChannel_ >= 0) {
            // The curve number of the row: its material, or mixed materials.
            double number = kMixedMaterial;
            MG2AnsiString_Converter(kKindMaterialIndex, kKindMaterialIndex, curveChannel_).Convert(record, &number);
            // A number that is no whole index reads as mixed materials.
            int curve = kMixedMaterial;
            TruncFits(number, curve);
            if (line == 0) {
                firstCurve_ = curve;
                if (curve >= 0 && curve < curveNames_.Count())
                    field->Material = curveNames_[curve];
            } else if (curve != firstCurve_) {
                field->Material = Optionen->GetMaterialName(kMixedMaterial);
            }
        }
    }
    // A record entered after a wrap to the first row goes over the full
    // table's rows: the table is no longer the full one, and a save keeps
    // writing after its rows.
    tableFull_ = false;
    next_ = line + 1;
    return asked;
}

int CTableRecording::WriteMeasurement() const
{
    const CMessfeld* field = part_.RecordedField.get();
    const size_t rows = field ? std::min(lines_.size(), field->Values.size()) : 0;
    for (size_t m = 0; m < rows; ++m)
        if (lines_[m] >= next_)
            return static_cast<int>(m);
    return -1;
}

void CTableRecording::RowsAsInLayer()
{
    const CMessfeld* field = part_.RecordedField.get();
    lines_.resize(field ? field->Values.size() : 0);
    std::iota(lines_.begin(), lines_.end(), 0);
}

void CTableRecording::FollowRowsChange(const TableRowsChange& change)
{
    const CMessfeldTable* table = part_.RecordedTable.get();
    const int at = change.Row - (table ? table->Grid->FixedRows() : 1);
    switch (change.What) {
    case TableRowsChange::Deleted:
        if (at >= 0 && static_cast<size_t>(at) < lines_.size())
            lines_.erase(lines_.begin() + at);
        break;
    case TableRowsChange::Inserted:
        // A row of the user's own: no record goes into it.
        if (at >= 0 && static_cast<size_t>(at) <= lines_.size())
            lines_.insert(lines_.begin() + at, -1);
        break;
    case TableRowsChange::Restored:
        RowsAsInLayer();
        break;
    }
}

void CTableRecording::StoreLineInputs(int measurement, bool noValue)
{
    CMessfeld* field = part_.RecordedField.get();
    CMessfeldTable* table = part_.RecordedTable.get();
    if (!field || !table || !MonitorControlForm)
        return;
    // The table keeps the text items per measurement, the first at 0,
    // whatever the grid's fixed rows; input n takes the n-th item from the end.
    if (measurement >= 0 && measurement < static_cast<int>(table->ColumnTextItems.size())) {
        TStringList& items = table->ColumnTextItems[static_cast<size_t>(measurement)];
        const int count = static_cast<int>(MonitorControlForm->InputControls.size());
        const std::vector<std::string>& accepted = MonitorControlForm->LineInputTexts;
        for (int n = 0; n < count; ++n) {
            QWidget* input = MonitorControlForm->InputControls[static_cast<size_t>(n)];
            const int item = items.Count() - n - 1;
            const std::string text = static_cast<size_t>(n) < accepted.size() ? accepted[static_cast<size_t>(n)] : "";
            if (input && item >= 0 && item < items.Count())
                items.Put(item, noValue ? std::string(table_cells::kNoValue) : text);
        }
        std::string joined;
        for (int i = 0; i < items.Count(); ++i)
            joined += (i > 0 ? ";" : "") + items[i];
        KeepRecordedText(*field, measurement, joined);
    }
    table->FillValues();
}

void CTableRecording::KeepRecordedValue(CMessfeld& field, int measurement, size_t column, double value) const
{
    const size_t m = static_cast<size_t>(measurement);
    if (measurement < 0 || m >= lines_.size() || lines_[m] < 0)
        return;
    // The layer's line of the row: the layer still holds the rows the user
    // deleted.
    const size_t at[] = {m, static_cast<size_t>(lines_[m])};
    CDoubleVectorVector* matrices[] = {&field.Values, field.CurrentLayer ? &field.CurrentLayer->Values : nullptr};
    for (size_t i = 0; i < 2; ++i) {
        CDoubleVectorVector* matrix = matrices[i];
        if (matrix && at[i] < matrix->size() && column < (*matrix)[at[i]].size())
            (*matrix)[at[i]][column] = value;
    }
    if (field.CurrentLayer && IsDefinedValue(value))
        field.CurrentLayer->NoValue = false;
}

void CTableRecording::KeepRecordedText(CMessfeld& field, int measurement, const std::string& text) const
{
    const size_t m = static_cast<size_t>(measurement);
    if (measurement < 0 || m >= lines_.size() || lines_[m] < 0)
        return;
    const int at[] = {measurement, lines_[m]};
    TStringList* lists[] = {&field.ColumnTexts, field.CurrentLayer ? &field.CurrentLayer->ColumnTexts : nullptr};
    for (size_t i = 0; i < 2; ++i) {
        if (!lists[i])
            continue;
        while (lists[i]->Count() <= at[i])
            lists[i]->Add("");
        lists[i]->Put(at[i], text);
    }
}

bool CTableRecording::StopOrPauseRequested() const
{
    const CRecordingState& state = part_.Recording;
    return state.StopRequested || state.MonitorState.Requested == CRecordingState::StatePaused;
}

void CTableRecording::RestAfterLineInputs()
{
    const uint64_t rest = static_cast<uint64_t>(std::max(period_, LineInputRestMs));
    WaitAnswering(TickMs() + rest, [this] { part_.ProcessMessages(); }, [this] { return StopOrPauseRequested(); });
    lastWaitEnd_ = TickMs();
}

void CTableRecording::RunCycle()
{
    CRecordingState& state = part_.Recording;
    CComPortQEL2& port = *part_.MainPort;
    const uint64_t start = TickMs();
    const uint64_t gap = start - lastWaitEnd_;
    unsaved_ = true;
    rowsNotSaved_ = true;
    CMessfeldTable* table = part_.RecordedTable.get();
    const size_t channels = static_cast<size_t>(channelCount_);

    // Records left over from a full table come first.
    std::vector<std::vector<uint8_t>> records;
    records.swap(pending_);
    bool ok = !records.empty();
    int error = 0;
    if (!ok && !state.StopRequested) {
        std::vector<uint8_t> codes(kinds_.begin(), kinds_.begin() + static_cast<std::ptrdiff_t>(channels));
        codes.push_back(0);
        // A request whose answer did not arrive whole is asked again without
        // the acknowledgement: the device gives the same records again. So
        // does a device that did not hear the request acknowledging the last
        // answer: an answer asked without acknowledging that begins with
        // the records taken last, byte for byte, with no fewer held in all,
        // brings them again, and only what follows them is new.
        ok = RepeatRead(
            port, kRecordTries, error,
            [&](int& e) {
                const bool acknowledging = (request_ & 0xC0) != 0;
                request_ += 118 / recordWidth_;
                RecordRequest request;
                request.Request = request_;
                std::vector<const uint8_t*> pointers;
                if (!port.ReadCurrentRecord(e, request, codes.data(), pointers)) {
                    request_ = 0;
                    return false;
                }
                request_ = 0x80;
                std::vector<std::vector<uint8_t>> answer;
                for (int r = 0; r < request.RecordsReceived; ++r) {
                    if (pointers.size() < (static_cast<size_t>(r) + 1) * channels)
                        break;
                    std::vector<uint8_t> bytes;
                    for (size_t j = 0; j < channels; ++j) {
                        const uint8_t* p = pointers[static_cast<size_t>(r) * channels + j];
                        const int width = std::max(QuantityRawWidth(kinds_[j]), 0);
                        bytes.insert(bytes.end(), p, p + width);
                    }
                    answer.push_back(std::move(bytes));
                }
                const long behind = std::max(request.Status, 0);
                const long held = static_cast<long>(lastRecords_.size());
                const bool again = !acknowledging
                                   && GivenAgain(lastRecords_, held, lastBehind_, answer, static_cast<long>(answer.size()), behind);
                records.insert(records.end(), answer.begin() + (again ? held : 0), answer.end());
                lastRecords_ = std::move(answer);
                lastBehind_ = behind;
                return true;
            },
            &state.StopRequested);
    }
    bool askLineInputs = true;
    bool askedLineInputs = false;
    for (size_t n = 0; n < records.size(); ++n) {
        if (askedLineInputs) {
            // The user had the previous record's inputs in front: stop and
            // pause can be reached before the next record asks again.
            RestAfterLineInputs();
            if (state.StopRequested) {
                // The records of this answer still go into the table; their
                // inputs keep the layout's defaults.
                askLineInputs = false;
            } else if (StopOrPauseRequested()) {
                // A pause: they wait for the rows after the resume.
                pending_.assign(records.begin() + static_cast<std::ptrdiff_t>(n), records.end());
                pendingKinds_ = kinds_;
                askedLineInputs = false;
                break;
            }
        }
        // The rows the user deleted while paused may have been the last
        // free ones: a record goes in only where a row waits for it.
        const bool fits = WriteMeasurement() >= 0;
        askedLineInputs = fits && EnterRecord(ChannelPointers(records[n]), askLineInputs);
        if (WriteMeasurement() < 0) {
            // The table is full: the user saves or clears it; the records
            // not entered wait for the next field.
            for (int i = 0; i < 3; ++i)
                Beep();
            // A pause the user asked for in this cycle already stands; the
            // button toggles, so pressing it again would resume.
            if (!part_.Button_MonitorPause->isChecked())
                part_.Button_MonitorPauseClick(true);
            if (Optionen->EnableArchiv != 0)
                SetCaption(part_.Label_Archivefile,
                           FormatDateTime("yyyymmdd'_'hhnnss", Now()) + "_" + Optionen->ArchivMaterial);
            HoldRecords(records, fits ? n + 1 : n);
            break;
        }
    }
    // A device that refused every try ends the recording as a failed
    // structure read does: the status row and the memo say why.
    if (!ok && !state.StopRequested)
        Failed(error);
    if (table) {
        // The newest row stays in view: after a wrap to the first row at the
        // top, else at the bottom.
        TStringGrid& grid = *table->Grid;
        const int row = grid.FixedRows() + std::max(WriteMeasurement(), 0);
        if (row < grid.TopRow())
            grid.SetTopRow(row - 1);
        else if (row >= grid.TopRow() + grid.VisibleRowCount() - 1)
            grid.SetTopRow(row - grid.VisibleRowCount());
    }
    part_.ResetLoopLabels();
    if (askedLineInputs) {
        // The period of the next record counts from the user's inputs, not
        // from the start of the cycle they took.
        RestAfterLineInputs();
        return;
    }
    const int64_t until = static_cast<int64_t>(start + static_cast<uint64_t>(period_) - gap);
    if (period_ > 0 && until > 0)
        WaitAnswering(static_cast<uint64_t>(until), [this] { part_.ProcessMessages(); },
                      [&state] { return state.StopRequested; });
    lastWaitEnd_ = TickMs();
}

void CTableRecording::StartEmptyTable()
{
    // A full table that was saved: its rows are in the project. The field
    // and its table stay, emptied, so that the rows to come do not go over
    // rows of the saved ones.
    CMessfeld* field = part_.RecordedField.get();
    for (std::vector<double>& measurement : field->Values)
        std::fill(measurement.begin(), measurement.end(), MF_NO_VALUE);
    if (!itemChannels_.empty()) {
        for (int i = 0; i < field->ColumnTexts.Count(); ++i)
            field->ColumnTexts.Put(i, textTemplate_);
        if (!field->Layers.empty())
            field->Layers[0]->ColumnTexts = field->ColumnTexts;
    }
    field->Material = Optionen->GetMaterialName(kMixedMaterial);
    field->SelectLayer(field->CurrentLayerIndex);
    tableFull_ = false;
    firstCurve_ = -1;
    if (CMessfeldTable* table = part_.RecordedTable.get())
        table->FillValues();
}

void CTableRecording::Pause()
{
    CRecordingState& state = part_.Recording;
    CMessfeldTable* table = part_.RecordedTable.get();
    if (unsaved_ && table && MonitorControlForm) {
        OpenTable(*table);
        if (Optionen->EnableArchiv != 0) {
            TMonitorControlForm& form = *MonitorControlForm;
            SetText(form.Edit_name, GetCaption(part_.Label_Archivefile));
            form.FillSaveDialog(true, part_.RecordedField.get(), table, serial_, nullptr);
            form.Button_save_only->setEnabled(tableFull_ || WriteMeasurement() >= 0);
            form.Button_saveandclear->setEnabled(true);
            form.Button_clear_only->setEnabled(true);
            form.Button_abort->setEnabled(true);
            const int result = ExecSaveDialog();
            if (result == TMonitorControlForm::ResultSavedAndCleared || result == TMonitorControlForm::ResultCleared) {
                part_.ShowMonitorState(CRecordingState::StateInitialising);
                afterStructure_ = CRecordingState::StatePaused;
                state.StopRequested = false;
            } else {
                if (result == TMonitorControlForm::ResultSaved && tableFull_ && part_.RecordedField)
                    StartEmptyTable();
                part_.ShowMonitorState(CRecordingState::StatePaused);
                part_.Button_MonitorPause->setEnabled(true);
                afterStructure_ = CRecordingState::StateRunning;
            }
            // Aborted, the rows stay unsaved: the end offers them again.
            if (result == TMonitorControlForm::ResultSavedAndCleared || result == TMonitorControlForm::ResultSaved
                || result == TMonitorControlForm::ResultCleared)
                rowsNotSaved_ = false;
            // A save took the table as it is into the field's layer, deleted
            // rows and all: the next record goes into the same row, which
            // is now the layer's line of its place.
            if (result == TMonitorControlForm::ResultSaved && part_.RecordedField) {
                const int write = WriteMeasurement();
                RowsAsInLayer();
                next_ = write >= 0 ? write : static_cast<int>(lines_.size());
            }
        }
        unsaved_ = false;
    } else {
        afterStructure_ = CRecordingState::StateRunning;
        part_.ShowMonitorState(CRecordingState::StatePaused);
        part_.Button_MonitorPause->setEnabled(true);
    }
    part_.ProcessMessages();
    SleepMs(20);
    lastWaitEnd_ = TickMs();
}

void CTableRecording::OpenTable(CMessfeldTable& table)
{
    // Values editable and the table exportable, on green; blocks of rows
    // can be selected again.
    table.SetViewOptions(5, 0x008000, nullptr, 0);
    table.Grid->RangeSelect = true;
}

std::vector<const uint8_t*> CTableRecording::ChannelPointers(const std::vector<uint8_t>& record) const
{
    // The channel pointers into the record's own bytes.
    std::vector<const uint8_t*> fields;
    size_t offset = 0;
    for (size_t j = 0; j < static_cast<size_t>(channelCount_); ++j) {
        fields.push_back(record.data() + offset);
        offset += static_cast<size_t>(std::max(QuantityRawWidth(kinds_[j]), 0));
    }
    return fields;
}

void CTableRecording::EnterHeldRecords()
{
    CMessfeldTable* table = part_.RecordedTable.get();
    if (!table)
        return;
    std::vector<std::vector<uint8_t>> records;
    records.swap(pending_);
    for (size_t n = 0; n < records.size(); ++n) {
        const bool fits = WriteMeasurement() >= 0;
        if (fits) {
            EnterRecord(ChannelPointers(records[n]), false);
            rowsNotSaved_ = true;
        }
        if (WriteMeasurement() < 0) {
            HoldRecords(records, fits ? n + 1 : n);
            break;
        }
    }
}

void CTableRecording::HoldRecords(const std::vector<std::vector<uint8_t>>& records, size_t from)
{
    next_ = 0;
    tableFull_ = true;
    pending_.assign(records.begin() + static_cast<std::ptrdiff_t>(from), records.end());
    pendingKinds_ = kinds_;
}

bool CTableRecording::OfferRowsAtEnd()
{
    CMessfeldTable* table = part_.RecordedTable.get();
    const bool rowsLeft = table && (next_ > 0 || tableFull_) && rowsNotSaved_;
    if (!rowsLeft || !MonitorControlForm || Optionen->EnableArchiv == 0)
        return false;
    TMonitorControlForm& form = *MonitorControlForm;
    SetText(form.Edit_name, GetCaption(part_.Label_Archivefile));
    form.FillSaveDialog(true, part_.RecordedField.get(), table, serial_, nullptr);
    form.Button_save_only->setEnabled(false);
    form.Button_abort->setEnabled(false);
    form.Button_saveandclear->setEnabled(true);
    form.Button_clear_only->setEnabled(true);
    ExecSaveDialog();
    if (!part_.RecordedField)
        rowsNotSaved_ = false;
    return true;
}

int CTableRecording::ExecSaveDialog()
{
    TMonitorControlForm& form = *MonitorControlForm;
    const int result = TableExec(part_, form);
    // A clear lets go of the field and its table: they go, the table first.
    if (!form.Field)
        part_.DropRecordedField();
    if (result == TMonitorControlForm::ResultSavedAndCleared || result == TMonitorControlForm::ResultSaved)
        part_.Host().UpdateProjectTreeNode();
    SetCaption(part_.Label_Archivefile, GetText(form.Edit_name));
    return result;
}

void CTableRecording::End()
{
    // Without an archive the table is the only copy of the rows: whatever
    // the archiving mode, and also when the recording stopped before a row
    // came after a resume, the table stays open to the user.
    if (CMessfeldTable* table = part_.RecordedTable.get())
        OpenTable(*table);
    // Records held back for rows to come (a full table cleared, a pause
    // between the records of one answer) go into the table that waits for
    // them, so that the end offers them too.
    if (part_.RecordedTable && !tableFull_ && !pending_.empty() && pendingKinds_ == kinds_)
        EnterHeldRecords();
    // Rows that no dialog saved or cleared are offered, also those of a
    // table that filled up (its next row is the first again) and those of a
    // table stopped while paused after the pause's dialog was aborted.
    // Records held back for the next table open it once the dialog took the
    // full one, and are offered in turn.
    while (OfferRowsAtEnd()) {
        if (part_.RecordedField || pending_.empty() || pendingKinds_ != kinds_)
            break;
        BuildField();
        if (!part_.RecordedTable)
            break;
        // The fill finds the table's column layout, which the rows follow.
        part_.RecordedTable->FillValues();
        EnterHeldRecords();
        OpenTable(*part_.RecordedTable);
    }
    ClearConverters();
    part_.ResetLoopLabels("???");
    part_.MemoLine(part_.DateTimeText() + GetText(kTableLeftTextId));
    part_.EndRecording();
}
