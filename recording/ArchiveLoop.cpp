#include "recording/ArchiveLoop.h"

#include "modules/DblVec.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "recording/ArchiveFiles.h"
#include "recording/ArchiveStart.h"
#include "recording/ArchiveView.h"
#include "recording/DataSetAcquisition.h"
#include "recording/RecordingState.h"
#include "recording/TuningPage.h"
#include "recording/WaitAnswering.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
constexpr int kLoopInterruptedTextId = 1231;
constexpr int kLoopResumedTextId = 1232;
constexpr int kLoopStoppedTextId = 1233;
constexpr int kLoopNoSpaceTextId = 1228;
constexpr long long kLoopMegabyte = 1048576;
// The size an archive file is reckoned with.
constexpr long long kLoopFileBytes = 4096;
constexpr long long kLoopHourMs = 3600000;
// A paused pass rests this long, so a recording left paused does not keep a
// processor core busy.
constexpr uint32_t kLoopPausedRestMs = 20;

std::string LoopMinMaxText(const char* prefix, double value)
{
    return std::string(prefix) + (value == MF_NO_VALUE ? std::string("?") : FloatToStr(value));
}
} // namespace

long long ArchiveFolderFreeBytes(const std::string& folder)
{
    if (!DirectoryExists(folder))
        return -1;
    std::error_code error;
    const std::filesystem::space_info space = std::filesystem::space(NativePath(folder), error);
    return error ? -1 : static_cast<long long>(space.available);
}

CArchiveLoop::CArchiveLoop(CRecordingState& state, CArchiveRecordingView& view, CArchiveStart& start,
                           CDataSetAcquisition& acquisition, CArchiveFiles& files, CTuningPage* tuning,
                           const ArchiveLoopSettings& settings, ArchiveFreeSpace freeSpace)
    : state_(state), view_(view), start_(start), acquisition_(acquisition), files_(files), tuning_(tuning),
      settings_(settings), freeSpace_(std::move(freeSpace))
{
}

void CArchiveLoop::Memo(int textId)
{
    view_.MemoLine(GetText(textId) + view_.DateTimeText());
}

void CArchiveLoop::Run()
{
    // A block read may bring more data sets in one cycle than a third of the
    // ring holds: each of them goes through the file schedule as it is
    // stored, as if it came in a cycle of its own.
    acquisition_.SetDataSetStored([this](int slot) { DataSetStored(slot); });
    struct Unhook {
        CDataSetAcquisition& acquisition;
        ~Unhook() { acquisition.SetDataSetStored({}); }
    } unhook {acquisition_};
    view_.ShowMonitorState(CRecordingState::StateInitialising);
    state_.StopRequested = false;
    state_.AcquisitionRunning = true;
    int next = state_.MonitorState.Requested;
    for (;;) {
        state_.MonitorState.Current = next;
        const int current = state_.MonitorState.Current;
        if (current == CRecordingState::StateStopped || state_.StopRequested) {
            Finish();
            return;
        }
        switch (current) {
        case CRecordingState::StateInitialising:
            start_.Run();
            acquisition_.DropSensorBacklog(true);
            break;
        case CRecordingState::StateRunning: Cycle(); break;
        case CRecordingState::StatePaused: Paused(); break;
        case CRecordingState::StateResuming: Resume(); break;
        default: view_.ProcessMessages(); break;
        }
        const int requested = state_.MonitorState.Requested;
        if (requested != CRecordingState::StatePaused) {
            next = requested;
        } else if (state_.PauseNow) {
            state_.PauseNow = false;
            next = CRecordingState::StatePaused;
            Memo(kLoopInterruptedTextId);
        } else {
            next = state_.MonitorState.Current;
        }
    }
}

void CArchiveLoop::Cycle()
{
    const uint64_t t0 = TickMs();
    const bool archiving = files_.Writes();
    state_.PauseNow = false;
    if (state_.MonitorState.Requested == CRecordingState::StatePaused) {
        state_.PausePending = true;
        if (!archiving)
            state_.PauseNow = true;
    } else {
        view_.ShowMonitorState(CRecordingState::StateRunning);
    }
    const int i0 = state_.RingIndex;
    filedPerDataSet_ = false;
    if (i0 < state_.RingWrapAt) {
        lastCount_ = acquisition_.AcquireDataSet();
    } else {
        state_.RingIndex = 0;
        state_.RingWrapped = 1;
        state_.PauseNow = true;
        if (!state_.PausePending)
            lastCount_ = acquisition_.AcquireDataSet();
    }
    if (!filedPerDataSet_) {
        if (state_.RingWrapped > 0) {
            state_.RingWrapped = 0;
            state_.FreshStart = false;
            files_.ResetFlags();
        }
        files_.WriteDueFiles(i0, lastCount_);
    }

    const uint64_t t1 = TickMs();
    const int period = settings_.MonitorTriggerValue;
    load_ = period > 0 ? static_cast<int>((t1 - t0) * 100 / static_cast<uint64_t>(period)) : 0;
    if (load_ > highestLoad_ || state_.PauseNow)
        highestLoad_ = load_;
    if (load_ > LoadLimit)
        ++overloads_;
    if (load_ - overloads_ <= LoadLimit || state_.PauseNow || !archiving)
        Display(t0);
    else
        view_.ShowLoad(">80");
    WaitForNextPeriod(t0);
}

void CArchiveLoop::DataSetStored(int slot)
{
    filedPerDataSet_ = true;
    if (state_.RingWrapped > 0) {
        state_.RingWrapped = 0;
        state_.FreshStart = false;
        files_.ResetFlags();
    }
    files_.WriteDueFiles(slot, 1);
}

void CArchiveLoop::Display(uint64_t cycleStart)
{
    const int parity = state_.ArchiveFileNumber % 2;
    if (parity != parityMark_ && settings_.MonitorTriggerValue >= 0) {
        shownMaxLoad_ = highestLoad_;
        view_.ShowMaxLoad(" [max.:" + std::to_string(shownMaxLoad_) + "]");
        highestLoad_ = 0;
        parityMark_ = 1 - parityMark_;
    } else if (settings_.MonitorTriggerValue > 0 && load_ > shownMaxLoad_) {
        // The load shown beside it never passes the maximum shown: a
        // higher one between two files raises it at once.
        shownMaxLoad_ = load_;
        view_.ShowMaxLoad(" [max.:" + std::to_string(shownMaxLoad_) + "]");
    }
    overloads_ = 0;
    switch (settings_.Geometry.Visualisation) {
    case 1: view_.DrawLiveFieldImage(0); break;
    case 2:
        view_.ScrollMainChart();
        if (view_.HasOnlineSteps())
            view_.RunOnlineAnalyse();
        break;
    case 4: view_.DrawLiveFieldImage(1); break;
    case 5: view_.DrawLiveFieldImage(2); break;
    default: break;
    }
    view_.ShowMinMax(LoopMinMaxText("min:", state_.LiveFieldMin), LoopMinMaxText("max:", state_.LiveFieldMax));
    CheckSpace(cycleStart);
}

void CArchiveLoop::CheckSpace(uint64_t cycleStart)
{
    const long long reported = freeSpace_(settings_.ProjectPath);
    const bool folderMissing = reported < 0;
    const long long freeBytes = folderMissing ? 1 : reported;
    const long long dimX = std::max(settings_.Geometry.DimX, 1);
    const bool cycleTimeShown = settings_.MonitorTriggerValue < 0;
    long long periodMs = settings_.MonitorTriggerValue;
    if (cycleTimeShown || periodMs <= 0) {
        const long long cycle = static_cast<long long>(TickMs() - cycleStart);
        if (cycleTimeShown)
            view_.ShowLoad(std::to_string(cycle));
        // Back-to-back cycles are reckoned with their measured time, at least 1 ms.
        periodMs = std::max(cycle, 1LL);
    } else {
        view_.ShowLoad(std::to_string(load_));
    }
    const long long filesPerHour = kLoopHourMs / (dimX * periodMs);
    // Fewer than one file an hour: every file that fits lasts an hour or more.
    const long long hours = freeBytes / (std::max(filesPerHour, 1LL) * kLoopFileBytes);
    const long long megabytes = freeBytes / kLoopMegabyte;
    view_.ShowSpace(std::to_string(megabytes) + " MByte [" + std::to_string(hours) + " h]");
    if (cycleTimeShown)
        view_.ShowMaxLoad("");
    // A recording that archives nothing needs no data folder.
    if (folderMissing && !files_.Writes())
        return;
    if (cycleTimeShown ? megabytes < 1 : hours < 1) {
        state_.StopRequested = true;
        view_.MemoLine(view_.DateTimeText() + GetText(kLoopNoSpaceTextId));
    }
}

void CArchiveLoop::WaitForNextPeriod(uint64_t cycleStart)
{
    const int period = settings_.MonitorTriggerValue;
    if (period <= 0) {
        // Without a period the next cycle starts at once; the window's
        // messages still get through after each, so that pause and stop act
        // also where a cycle itself waits on nothing (simulated data sets).
        view_.ProcessMessages();
        return;
    }
    WaitAnswering(cycleStart + static_cast<uint64_t>(period), [this] { view_.ProcessMessages(); });
}

void CArchiveLoop::Paused()
{
    if ((state_.MeasuringConfiguration & 0xF000) == 0x2000) {
        view_.EndStreamWait();
        // What the sensor streams while the recording does not listen is
        // dropped, never taken as data of a later cycle.
        view_.DropStreamedInput();
    }
    if (view_.TuningShown()) {
        view_.EnableTuning(true);
        view_.ShowSubPage(MonitorSubPage::Tuning);
    } else {
        view_.ShowSubPage(MonitorSubPage::Status);
    }
    // A resume or stop asked for while this pass dropped the streamed
    // input (a line of the communication log lets the window's messages
    // through) stands: the label shows it, the pause is not asked again.
    view_.ShowMonitorState(state_.MonitorState.Requested);
    view_.EnableViewMenus(true);
    view_.EnablePauseButton(true);
    view_.ProcessMessages();
    SleepMs(kLoopPausedRestMs);
    const int v = settings_.Geometry.Visualisation;
    if (v == 1 || v == 4 || v == 5)
        view_.DrawLiveFieldImage(-2);
    else if (v == 2)
        view_.SetChannelPanels(true, false);
}

void CArchiveLoop::Resume()
{
    // The interrupted pass is dropped, and with it what a streaming sensor
    // sent since the last paused pass: the first listen takes what the
    // sensor sends from the resume on.
    if ((state_.MeasuringConfiguration & 0xF000) == 0x2000)
        view_.DropStreamedInput();
    acquisition_.DropSensorBacklog(false);
    view_.EnableTuning(false);
    if (tuning_)
        tuning_->ReadTuningChanges();
    view_.ShowSubPage(view_.HasOnlineSteps() ? MonitorSubPage::OnlineAnalysis : MonitorSubPage::Status);
    Memo(kLoopResumedTextId);
    view_.ShowMonitorState(CRecordingState::StateRunning);
    view_.EnableViewMenus(false);
    state_.FreshStart = true;
    state_.PausePending = false;
    // The data sets received and shown before the pause took effect that no
    // file holds yet go into the files after the resume, in every mode: the
    // sensor does not send them again. The new ring starts with them.
    acquisition_.HoldForResume(UnfiledDataSets());
    files_.ForgetLastWindow();
    files_.ResetFlags();
    files_.SetProfileLine(view_.ProfileText());
    state_.PrepareColumns(state_.RingLength, settings_.Geometry.DimY);
    if (settings_.Geometry.Visualisation == 2)
        view_.SetChannelPanels(false, true);
}

std::vector<CDataSetAcquisition::HeldDataSet> CArchiveLoop::UnfiledDataSets() const
{
    std::vector<CDataSetAcquisition::HeldDataSet> held;
    const int length = std::min(state_.RingLength, CRecordingState::RingSlots);
    if (length < 1 || !files_.Writes())
        return held;
    // From the window after the one written last (its shared lines
    // included), or from the ring's start when none was written yet, up to
    // the newest data set.
    const int last = files_.LastWindowStart();
    const int from = last < 0 ? 0 : (last + state_.RingMark1) % length;
    const int count = (state_.RingIndex - from + length) % length;
    for (int k = 0; k < count; ++k) {
        const int slot = (from + k) % length;
        const CDblVec* column = state_.RingColumns[static_cast<size_t>(slot)].get();
        if (!column)
            continue;
        CDataSetAcquisition::HeldDataSet set;
        set.time = state_.RingTimes[static_cast<size_t>(slot)];
        for (int i = 0; i < column->Size(); ++i)
            set.values.push_back(column->Get(static_cast<unsigned>(i)));
        held.push_back(std::move(set));
    }
    return held;
}

void CArchiveLoop::FileRest()
{
    // Held at a resume and not stored yet, then what the ring took after the
    // last file: in the order they came.
    std::vector<CDataSetAcquisition::HeldDataSet> rest = acquisition_.TakeHeld();
    std::vector<CDataSetAcquisition::HeldDataSet> unfiled = UnfiledDataSets();
    rest.insert(rest.end(), std::make_move_iterator(unfiled.begin()), std::make_move_iterator(unfiled.end()));
    std::vector<CDblVec> values;
    values.reserve(rest.size());
    std::vector<CArchiveFiles::DataSetColumn> columns;
    for (const CDataSetAcquisition::HeldDataSet& set : rest) {
        values.emplace_back(static_cast<int>(set.values.size()), 0.0);
        for (size_t i = 0; i < set.values.size(); ++i)
            values.back().Set(static_cast<unsigned>(i), set.values[i]);
        columns.push_back({set.time, &values.back()});
    }
    files_.WriteRest(columns);
}

void CArchiveLoop::Finish()
{
    if (state_.StopRequested) {
        state_.StopRequested = false;
        state_.MonitorState.Current = CRecordingState::StateStopped;
        view_.ShowMonitorState(CRecordingState::StateStopped);
    }
    FileRest();
    // Every file of this recording belongs to the archive, also those
    // written before a pause.
    if (files_.Writes() && files_.AnyFileWritten())
        view_.LinkArchive(files_.FolderPath());
    else
        files_.RemoveFolderIfEmpty();
    view_.RestoreControls(settings_.SensorIdFirst < 16);
    Memo(kLoopStoppedTextId);
    const int v = settings_.Geometry.Visualisation;
    if (v == 1 || v == 4 || v == 5)
        view_.DrawLiveFieldImage(-3);
    else if (v == 2)
        view_.SetChannelPanels(true, false);
    state_.AcquisitionRunning = false;
    view_.SetMode(0);
}
