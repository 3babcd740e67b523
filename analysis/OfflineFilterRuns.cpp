// The spatial filter run and the analysing sequence run: each result shown
// in the 2D plot with a colour profile scaled as the profile rows say, and,
// when the save row names a layer, saved into every record of the archive
// (or into the project's field), all records then scaled alike when the
// profile is autoscaled. A refused save stops the saving there; the records
// saved before it still get the common scale, and the user learns where the
// run stopped and what it left.
#include "analysis/AnalysisRun.h"
#include "analysis/Filter.h"
#include "analysis/FilterRun.h"
#include "analysis/OfflineAnalysePart.h"
#include "analysis/ResultRange.h"
#include "analysis/SavingStop.h"
#include "analysis/SequenceRun.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"
#include "views/InputValue.h"

#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>

namespace {

// The rows of the spatial filter run.
constexpr size_t kFilterSaveRow = 1;
constexpr size_t kFilterProfileRow = 2;
constexpr size_t kFilterFirstParamRow = 6;
// The rows of the sequence run.
constexpr size_t kSequenceSaveRow = 0;
constexpr size_t kSequenceProfileRow = 1;
// The items of a colour-profile row.
constexpr int kProfileFixed = 0;
constexpr int kProfileAutoscaled = 1;

// The longest pause between two looks at the window while waiting.
constexpr uint64_t kWaitSliceMs = 20;

int ProfileRowChoice(const COfflineAnalysePart& page, size_t row)
{
    return row < page.ParamEditors.size() ? page.ParamEditors[row]->Combo->currentIndex() : -1;
}

std::string RowTextOf(const COfflineAnalysePart& page, size_t row)
{
    std::string text;
    if (row < page.ParamEditors.size())
        page.ParamEditors[row]->GetString(text);
    return text;
}

// Colours of a profile too short to spread its own bands over a range:
// yellow at the low end, blue at the high end, as converted fields get.
constexpr int kScaleLowColour = 0x00FFFF;
constexpr int kScaleHighColour = 0xFF0000;

// Fits profile to minimum .. maximum: a profile of more than two entries
// keeps its colours and spreads its bands; a shorter one gets evenly
// stepped bands from yellow to blue.
void FitResultProfile(CFarbProfil& profile, double minimum, double maximum)
{
    if (profile.Count > 2)
        profile.AutoScale(minimum, maximum, 0, 0);
    else
        profile.AutoScale(minimum, maximum, kScaleLowColour, kScaleHighColour);
}

// A profile from the text kept of the settings' profile.
void ReadKeptProfile(CFarbProfil& profile, const std::string& kept)
{
    try {
        profile.FromText(kept);
    } catch (const std::exception&) {
        // The text was a profile's own: it reads back.
    }
}

} // namespace

int CAnalysisRun::SaveChoice(const CInputValue& row)
{
    std::string text;
    row.GetString(text);
    for (int i = 0; i < row.Combo->count(); ++i)
        if (ItemText(row.Combo, i) == text)
            return i;
    return -1;
}

void CAnalysisRun::WaitKeepingAlive(int ms)
{
    if (ms <= 0)
        return;
    const uint64_t end = TickMs() + static_cast<uint64_t>(ms);
    for (;;) {
        QCoreApplication::processEvents();
        const uint64_t now = TickMs();
        if (now >= end)
            break;
        SleepMs(static_cast<uint32_t>(std::min(end - now, kWaitSliceMs)));
    }
}

void CAnalysisRun::AfterRecord()
{
    QCoreApplication::processEvents();
}

std::string CAnalysisRun::RecordWorkText()
{
    return InterfaceText("Auswertung wird berechnet", "Computing the analysis");
}

CMessfeld* CAnalysisRun::VisitField(int record)
{
    visitedRecord_ = record;
    if (!page_.VisitRecord(record))
        return nullptr;
    CMessfeld* field = page_.CurrentField();
    return field && !field->Layers.empty() && !field->Values.empty() ? field : nullptr;
}

std::unique_ptr<CLayer> CAnalysisRun::NewResultLayer(const CMessfeld& field, const CFarbProfil& profile, int quantity)
{
    return std::make_unique<CLayer>(&field, &profile, quantity, Optionen->Language, 0);
}

CAnalysisRun::ResultRows CAnalysisRun::ReadResultRows(size_t saveRow, size_t profileRow) const
{
    ResultRows rows;
    rows.ProfileRow = profileRow;
    rows.Saving = page_.RowShown(saveRow) && SaveChoice(*page_.ParamEditors[saveRow]) != 0;
    CQelArchiv* archive = page_.Archive();
    if (rows.Saving) {
        rows.First = 0;
        rows.Last = archive ? std::max(0, archive->Files.Count() - 1) : 0;
    } else {
        rows.First = rows.Last = page_.OfflineAnalyse_TrackBar->Position();
    }
    rows.Scaling = ProfileRowChoice(page_, profileRow);
    rows.ScaleAll = rows.Saving && archive && rows.Scaling == kProfileAutoscaled;
    rows.LayerName = RowTextOf(page_, saveRow);
    rows.KeptProfile = Optionen->ActiveColorProfile->ToText();
    rows.Restore = rows.Scaling == kProfileFixed || rows.Scaling == kProfileAutoscaled;
    return rows;
}

void CAnalysisRun::RestoreProfile(const ResultRows& rows) const
{
    if (rows.Restore)
        PutBackActiveProfile(rows.KeptProfile);
}

void CAnalysisRun::PutBackActiveProfile(const std::string& kept)
{
    ReadKeptProfile(*Optionen->ActiveColorProfile, kept);
}

void CAnalysisRun::ScaleResult(const ResultRows& rows, CResultRange& range, CLayer& result, CLayer* saved) const
{
    double minimum = 0, maximum = 0;
    if (rows.Scaling == kProfileFixed) {
        page_.ParamEditors[rows.ProfileRow + 1]->GetFloat(minimum);
        page_.ParamEditors[rows.ProfileRow + 2]->GetFloat(maximum);
    } else if (rows.Scaling == kProfileAutoscaled) {
        range.StartRecord();
        range.Widen(result.Values);
        minimum = range.RecordMin();
        maximum = range.RecordMax();
    } else {
        return;
    }
    FitResultProfile(result.ColorProfile, minimum, maximum);
    if (saved)
        FitResultProfile(saved->ColorProfile, minimum, maximum);
    Optionen->ActiveColorProfile->Assign(result.ColorProfile);
}

void CAnalysisRun::EndResultRun(const ResultRows& rows, const CResultRange& range)
{
    if (rows.ScaleAll)
        ScaleAllRecords(rows, range);
    RestoreProfile(rows);
    ReportSavingStop(rows);
}

void CAnalysisRun::ScaleAllRecords(const ResultRows& rows, const CResultRange& range)
{
    if (!range.HasCommon())
        return;
    // One profile for every record: each record's own pass may have built
    // its bands from its own range, so fitting each in place would leave
    // the records with different bands and colours for one value.
    CFarbProfil common;
    ReadKeptProfile(common, rows.KeptProfile);
    FitResultProfile(common, range.CommonMin(), range.CommonMax());
    // Only the records that got the layer: the last layer of any other is
    // one of its own.
    const std::vector<int> saved = savedRecords_;
    const std::vector<SavedLayer> layers = savedLayers_;
    // The result on view is that of the record the run computed last (one
    // whose save was refused, too).
    const int resultRecord = visitedRecord_;
    bool visited = false;
    std::vector<int> notHeld;
    std::string notHeldFiles;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        // Reading a large record again and saving it is long work: the
        // window answers within it and shows how far it is.
        const StepProgress step(RecordWorkText());
        const int r = saved[i];
        CMessfeld* field = VisitField(r);
        visited = true;
        if (!field)
            continue;
        // The record is read again from its file: where another program
        // rewrote it since, its last layer may be another than the run's,
        // which keeps its own scale.
        const CLayer* last = field->Layers.empty() ? nullptr : field->Layers.back();
        const SavedLayer& layer = layers[i];
        if (!last || field->Layers.size() != layer.layerCount || last->QuantityName != layer.name
            || last->Values.size() != layer.columns || (!last->Values.empty() && last->Values[0].size() != layer.rows)) {
            notHeld.push_back(r);
            notHeldFiles += "\r\n" + page_.AnalysedFileName();
            continue;
        }
        field->Layers.back()->ColorProfile.Assign(common);
        if (!page_.SaveAnalysedFile()) {
            NoteStop(r);
            break;
        }
        scaledRecords_.push_back(r);
        AfterRecord();
    }
    if (!notHeld.empty())
        MessageBox(InterfaceText("Diese Datens\xE4tze enthalten die Ergebnisschicht des Laufs nicht mehr (ihre Datei "
                                 "wurde seither ge\xE4ndert) und bleiben, wie sie sind:",
                                 "These records no longer hold the run's result layer (their file was changed "
                                 "since) and stay as they are:")
                       + " " + RecordList(notHeld) + notHeldFiles,
                   Optionen->GetText(1007), MsgButtons::Ok, MsgIcon::Warning);
    // The visits drew the measured records: the result goes back on view,
    // with the record it belongs to named on the page.
    if (visited) {
        if (visitedRecord_ != resultRecord && resultRecord >= 0)
            VisitField(resultRecord);
        page_.ShowResultField();
    }
}

void CAnalysisRun::SaveRecordResult(int record, std::unique_ptr<CLayer> layer)
{
    if (page_.SaveResultLayer(std::move(layer))) {
        savedRecords_.push_back(record);
        SavedLayer kept;
        if (const CMessfeld* field = page_.CurrentField(); field && !field->Layers.empty()) {
            const CLayer& added = *field->Layers.back();
            kept = {field->Layers.size(), added.QuantityName, added.Values.size(),
                    added.Values.empty() ? 0 : added.Values[0].size()};
        }
        savedLayers_.push_back(kept);
        return;
    }
    saveFailed_ = true;
    NoteStop(record);
}

void CAnalysisRun::NoteStop(int record)
{
    if (stoppedAt_ >= 0)
        return;
    stoppedAt_ = record;
    stoppedFile_ = page_.AnalysedFileName();
}

void CAnalysisRun::ReportSavingStop(const ResultRows& rows) const
{
    // A single record's save says all there is to say itself.
    if (stoppedAt_ < 0 || rows.First == rows.Last)
        return;
    SavingStop stop;
    stop.File = stoppedFile_;
    stop.Saved = savedRecords_;
    // A refused layer save leaves that record and every later one as it was.
    if (saveFailed_)
        for (int r = stoppedAt_; r <= rows.Last; ++r)
            stop.Unchanged.push_back(r);
    stop.CommonScaleAsked = rows.ScaleAll;
    stop.CommonScale = scaledRecords_;
    TellSavingStop(stop);
}

void CAnalysisRun::SpatialFilter()
{
    COfflineAnalysePart& p = page_;
    CFilter* filter = p.CurrentFilter.get();
    if (!filter)
        return;
    const ResultRows rows = ReadResultRows(kFilterSaveRow, kFilterProfileRow);
    for (int k = 0; k < filter->GetParamCount(); ++k) {
        double value = 0;
        const size_t row = kFilterFirstParamRow + static_cast<size_t>(k);
        if (row < p.ParamEditors.size() && p.ParamEditors[row]->GetFloat(value))
            filter->Params[static_cast<size_t>(k)] = value;
    }
    CFilterRun run;
    CResultRange range;
    for (int r = rows.First; r <= rows.Last && !saveFailed_; ++r) {
        const StepProgress step(RecordWorkText());
        CMessfeld* field = VisitField(r);
        if (!field)
            continue;
        std::unique_ptr<CLayer> result = NewResultLayer(*field, *Optionen->ActiveColorProfile, 0);
        {
            const ProgressSpan filtering(0, 60);
            leftRange_ += run.Apply(*filter, field->Values, result->Values);
        }
        std::unique_ptr<CLayer> saved;
        if (rows.Saving) {
            saved = NewResultLayer(*field, *Optionen->ActiveColorProfile, 0);
            saved->QuantityName = rows.LayerName;
            saved->Values = result->Values;
        }
        ScaleResult(rows, range, *result, saved.get());
        if (saved)
            SaveRecordResult(r, std::move(saved));
        p.ShowResultLayer(std::move(result));
        // The next record's result starts from the user's profile again.
        RestoreProfile(rows);
        AfterRecord();
    }
    EndResultRun(rows, range);
}

void CAnalysisRun::Sequence()
{
    COfflineAnalysePart& p = page_;
    if (p.OfflineSteps.empty())
        return;
    const ResultRows rows = ReadResultRows(kSequenceSaveRow, kSequenceProfileRow);
    CSequenceRun run;
    CResultRange range;
    SequenceRunOptions options;
    options.SingleRecord = rows.First == rows.Last;
    options.SaveLast = rows.Saving;
    for (int r = rows.First; r <= rows.Last && !saveFailed_; ++r) {
        // Reading a large record and computing its steps is long work: the
        // window answers within it and shows how far it is. A pause in which
        // the user looks at a result is no part of it: the window takes the
        // user's input then.
        std::optional<StepProgress> step(std::in_place, RecordWorkText());
        CMessfeld* field = VisitField(r);
        if (!field)
            continue;
        std::unique_ptr<CLayer> saved;
        SequenceRunHooks hooks;
        hooks.Show = [&](const SequenceStepShown& shown) {
            // Each result starts from the user's profile.
            RestoreProfile(rows);
            std::unique_ptr<CLayer> result = NewResultLayer(*field, *Optionen->ActiveColorProfile, 0);
            result->Values = shown.Values;
            saved.reset();
            if (shown.Save) {
                saved = NewResultLayer(*field, *Optionen->ActiveColorProfile, 0);
                saved->QuantityName = shown.Name.empty() ? rows.LayerName : shown.Name;
                saved->Values = shown.Values;
            }
            ScaleResult(rows, range, *result, saved.get());
            p.ShowResultLayer(std::move(result));
            QCoreApplication::processEvents();
        };
        hooks.Wait = [&](int ms) {
            step.reset();
            WaitKeepingAlive(ms);
            step.emplace(RecordWorkText());
        };
        hooks.Save = [&](const SequenceStepShown&) {
            if (saved && !saveFailed_)
                SaveRecordResult(r, std::move(saved));
            saved.reset();
        };
        run.RunRecord(p.OfflineSteps, field->Values, CSequenceRun::LayerGrids(*field), options, hooks);
        RestoreProfile(rows);
    }
    leftRange_ += run.LeftRange();
    EndResultRun(rows, range);
}
