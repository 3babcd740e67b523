#include "recording/ArchiveStart.h"

#include "modules/TextLookup.h"
#include "platform/DateTime.h"
#include "recording/ArchiveFiles.h"
#include "recording/ArchiveView.h"
#include "recording/RecordingState.h"
#include "recording/TuningPage.h"

#include <vector>

namespace {
constexpr int kStartFailedTextId = 1221;
constexpr int kRecordingStartedTextId = 1230;
} // namespace

CArchiveStart::CArchiveStart(CRecordingState& state, CArchiveRecordingView& view, CArchiveFiles& files,
                             CTuningPage* tuning, std::function<bool()> checkSensors,
                             const ArchiveStartSettings& settings)
    : state_(state), view_(view), files_(files), tuning_(tuning), checkSensors_(std::move(checkSensors)),
      settings_(settings)
{
}

bool CArchiveStart::Run()
{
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
    view_.ShowMonitorState(CRecordingState::StateRunning);
    return true;
}
