#include "recording/ArchiveStart.h"

#include "modules/TextLookup.h"
#include "platform/DateTime.h"

#include <string>
#include "recording/ArchiveFiles.h"
#include "recording/ArchiveView.h"
#include "recording/RecordingState.h"
#include "recording/TuningPage.h"

#include <vector>

namespace {
constexpr int kStartFailedTextId = 1221;
constexpr int kMaximumTextId = 1222;
// The longest field the ring of 300 columns holds in three windows.
constexpr int kLongestField = CRecordingState::RingSlots / 3;
constexpr int kRecordingStartedTextId = 1230;
} // namespace

CArchiveStart::CArchiveStart(CRecordingState& state, CArchiveRecordingView& view, CArchiveFiles& files,
                             CTuningPage* tuning, std::function<bool()> checkSensors,
                             const ArchiveStartSettings& settings)
    : state_(state), view_(view), files_(files), tuning_(tuning), checkSensors_(std::move(checkSensors)),
      settings_(settings)
{
}

std::string CArchiveStart::RingRefusal() const
{
    // The settings dialog keeps dim_x and the overlap within these limits;
    // a settings file edited by hand may not, and its ring would run past
    // its 300 columns or have none.
    const RecordingGeometry& g = settings_.Geometry;
    if (g.DimX < 1 || g.Overlap < 0)
        return GetText(kStartFailedTextId);
    if (g.DimX > kLongestField)
        return GetText(kMaximumTextId) + " " + std::to_string(kLongestField);
    if (g.Overlap > g.DimX / 2)
        return GetText(kMaximumTextId) + " " + std::to_string(g.DimX / 2);
    return {};
}

bool CArchiveStart::Run()
{
    if (const std::string refusal = RingRefusal(); !refusal.empty()) {
        state_.StopRequested = true;
        view_.Message(refusal);
        view_.MemoLine(view_.DateTimeText() + refusal);
        return false;
    }
    if (!checkSensors_())
        return false;
    // The ring: three windows of dim_x - overlap columns.
    state_.SetRingGeometry(settings_.Geometry.DimX, settings_.Geometry.Overlap);
    state_.PrepareColumns(state_.RingLength, settings_.Geometry.DimY);
    state_.FreshStart = true;
    state_.PausePending = false;
    state_.ArchiveFileNumber = 0;
    files_.CreateFolder(Now());

    std::vector<std::string> names;
    std::vector<std::string> units;
    view_.PrepareView(settings_.Geometry.Visualisation, names, units);
    files_.SetProfileLine(view_.ProfileText());
    files_.PrepareTexts(names, units);

    if (state_.StopRequested)
        view_.Message(GetText(kStartFailedTextId));
    else
        view_.EnablePauseButton(true);
    view_.ShowLoadCaption(settings_.MonitorTriggerValue < 0);
    view_.ShowLoad("???");
    // Also after a one-sensor check that failed: the memo then shows the
    // start right behind the failure, and the loop ends at its next pass.
    view_.MemoLine(GetText(kRecordingStartedTextId) + view_.DateTimeText());
    view_.EnableTuning(false);
    if (tuning_)
        tuning_->ReadTuningChanges();
    view_.ShowSubPage(view_.HasOnlineSteps() ? MonitorSubPage::OnlineAnalysis : MonitorSubPage::Status);
    // What a streaming sensor sent while the port was merely connected, or
    // while the start's message waited for the user, was measured before
    // the start: the line drops it here, and the acquisition drops what the
    // sensor still holds of it (the line could not take it), by its count.
    if ((state_.MeasuringConfiguration & 0xF000) == Configuration::Stream)
        view_.DropStreamedInput();
    view_.ShowMonitorState(CRecordingState::StateRunning);
    return true;
}
