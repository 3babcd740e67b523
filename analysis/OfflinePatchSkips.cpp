// Patch skips within a run: the shown record is corrected and its result
// shown; the user is asked whether the correction replaces the measured
// values. On consent the shown record is written and saved and, with an
// archive, every other record of the range (or of the archive without a
// range) is corrected, written and saved in turn. The skips found are
// reported at the end, also when nothing was written.
#include "analysis/AnalysisRun.h"
#include "analysis/OfflineAnalysePart.h"
#include "analysis/PatchSkips.h"
#include "analysis/SavingStop.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "modules/CControlBoxForm.h"
#include "platform/Dialogs.h"
#include "platform/StepProgress.h"
#include "platform/TrackBar.h"

#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr int kPatchQuestionTextId = 1869;
constexpr int kPatchCancelTextId = 1870;
constexpr int kPatchSaveTextId = 1871;
constexpr int kPatchTitleTextId = 1872;
// The question's addition with an archive: every record is written.
constexpr int kPatchWholeRangeTextId = 1260;

} // namespace

void COfflineAnalysePart::RunPatchSkips()
{
    if (ParamEditors.size() < 3)
        return;
    CQelArchiv* archive = Archive();
    const int shownRecord = OfflineAnalyse_TrackBar->Position();
    int definition = SkipAbove;
    // A limit that is not a number keeps the one read before (0 at first).
    double limit = 0;
    int skips = 0;
    CDoubleVectorVector corrected;

    // Corrects the record on view and shows the result.
    // Reading, correcting and showing a large record is long work: each is a
    // step in which the window answers and shows how far it is (the question
    // between them is not: the user answers it).
    const auto correct = [&](int record) {
        const StepProgress step(CAnalysisRun::RecordWorkText());
        const bool visited = VisitRecord(record);
        QCoreApplication::processEvents();
        if (!visited)
            return false;
        definition = ParamEditors[0]->Combo->currentIndex();
        double read = 0;
        if (ParamEditors[1]->GetFloat(read))
            limit = read;
        const int neighbours = ParamEditors[2]->Combo->currentIndex();
        CMessfeld* field = currentField_;
        // A record cut short before its first layer has nothing to correct.
        if (!field || field->Layers.empty())
            return false;
        {
            const ProgressSpan correcting(0, 60);
            skips += PatchSkips(field->Values, definition, limit, neighbours, corrected);
        }
        auto layer = std::make_unique<CLayer>(field, Optionen->ActiveColorProfile.get(), 0, Optionen->Language, 0);
        layer->Values = corrected;
        layer->NoValue = false;
        ShowResultLayer(std::move(layer));
        QCoreApplication::processEvents();
        return true;
    };
    // Writes the correction into the record on view and saves its file (a
    // failed save is told by the saving, and stops the writing).
    SavingStop stop;
    const auto write = [&](int record) {
        const StepProgress step(CAnalysisRun::RecordWorkText());
        CMessfeld* field = currentField_;
        CDoubleVectorVector measured = std::move(field->Values);
        field->Values = corrected;
        field->SelectLayer(field->CurrentLayerIndex);
        if (SaveAnalysedFile()) {
            stop.Saved.push_back(record);
            return true;
        }
        // What is not in the file is not in the field either.
        field->Values = std::move(measured);
        field->SelectLayer(field->CurrentLayerIndex);
        stop.File = AnalysedFileName();
        return false;
    };

    if (correct(shownRecord) && ControlBox) {
        std::string question = Optionen->GetText(kPatchQuestionTextId);
        if (archive)
            question += "\r\n\r\n" + Optionen->GetText(kPatchWholeRangeTextId);
        ControlBox->SetTitle(Optionen->GetText(kPatchTitleTextId));
        ControlBox->SetTwoButtons(Optionen->GetText(kPatchCancelTextId), Optionen->GetText(kPatchSaveTextId), true,
                                  true);
        ControlBox->SetSafeChoice(ControlBox->Button_Left);
        ControlBox->ShowText(question);
        if (ControlBox->WaitForResult() == 2) {
            // The shown record first; the others follow without asking.
            const std::vector<int> others =
                PatchSkipsFollowingRecords(shownRecord, archive != nullptr, archive ? archive->Files.Count() : 0,
                                           archive ? archive->SelectionStart : -1, archive ? archive->SelectionEnd : -1);
            if (write(shownRecord)) {
                for (int record : others) {
                    if (!correct(record))
                        continue;
                    if (!write(record))
                        break;
                }
            }
            // Over an archive a refused save says where the writing stopped
            // and which records it left as they were.
            if (!stop.File.empty() && archive) {
                for (int record : others)
                    if (std::find(stop.Saved.begin(), stop.Saved.end(), record) == stop.Saved.end())
                        stop.Unchanged.push_back(record);
                if (std::find(stop.Saved.begin(), stop.Saved.end(), shownRecord) == stop.Saved.end())
                    stop.Unchanged.push_back(shownRecord);
                TellSavingStop(stop);
            }
        }
    }
    host_.ShowAnalysisMap(3);
    if (skips > 0)
        MessageBox(PatchSkipsSummary(skips, definition, limit), "", MsgButtons::Ok);
}
