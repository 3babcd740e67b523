// The archive recording loop on a test clock with a recorded page: pause and
// resume with and without archiving, the finish, the space check and the
// wait for the next period; and the start's checks against the simulated
// sensor bus.
#include "recording/ArchiveLoop.h"

#include "app/Texts.h"
#include "modules/DblVec.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "recording/ArchiveFiles.h"
#include "recording/ArchiveStart.h"
#include "recording/ArchiveView.h"
#include "recording/DataSetAcquisition.h"
#include "recording/RecordingState.h"
#include "recording/WaitAnswering.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// Milliseconds move by the sleeps and by 1 for every message pass.
class LoopTestClock : public ClockSource {
public:
    uint64_t TickMs() override { return Tick; }
    void SleepMs(uint32_t ms) override
    {
        Sleeps.push_back(ms);
        Tick += ms;
    }
    double LocalNow() override { return 45000.5 + static_cast<double>(Tick) / 86400000.0; }
    uint64_t Tick = 1000;
    std::vector<uint32_t> Sleeps;
};

// One sensor answering every poll; each poll takes PollMs.
class LoopTestDevice : public CDataSetDevice {
public:
    explicit LoopTestDevice(LoopTestClock& clock) : clock_(clock) {}
    bool ReadMeasurement(int& error, int, int, std::vector<int32_t>& values) override
    {
        error = 0;
        if (broadcast_) {
            broadcast_ = false;
            CycleTicks.push_back(clock_.Tick);
            return false;
        }
        clock_.Tick += static_cast<uint64_t>(PollMs);
        // A transaction handles the window's messages while it waits.
        if (OnPoll)
            OnPoll();
        values = {1000, 1000 + static_cast<int32_t>(CycleTicks.size())};
        return true;
    }
    bool ReadValueBlock(int&, int, int, ValueBlockRequest&, std::vector<int32_t>&) override { return false; }
    void SetBroadcast(const std::string&) override { broadcast_ = true; }
    void PollAgain() override {}
    void SetTimeout(int) override {}
    int Cycles() const { return static_cast<int>(CycleTicks.size()); }
    std::vector<uint64_t> CycleTicks;
    int PollMs = 0;
    std::function<void()> OnPoll;

private:
    LoopTestClock& clock_;
    bool broadcast_ = false;
};

class LoopTestView : public CArchiveRecordingView {
public:
    explicit LoopTestView(CRecordingState& state) : state_(state) {}
    void ClearSensorStatus() override {}
    void SetSensorStatus(int column, int row, const std::string& text) override { Status[{column, row}] = text; }
    void MemoLine(const std::string& text) override { Memo.push_back(text); }
    void Message(const std::string& text) override { Messages.push_back(text); }
    std::string DateTimeText() override { return "<now>"; }
    void ProcessMessages() override
    {
        if (Clock)
            ++Clock->Tick;
        if (Script)
            Script();
    }
    void ShowNextArchiveFile(const std::string& text, ArchiveLabelColour) override { NextFile = text; }
    void ShowMonitorState(int state) override { state_.MonitorState.Requested = state; }
    void PrepareView(int, std::vector<std::string>&, std::vector<std::string>&) override { ++Prepared; }
    std::string ProfileText() override { return "16777215"; }
    void ShowLoadCaption(bool cycleTime) override { CycleTimeCaption = cycleTime; }
    void ShowLoad(const std::string& text) override { Load = text; }
    void ShowMaxLoad(const std::string& text) override { MaxLoad.push_back(text); }
    void ShowMinMax(const std::string& minText, const std::string&) override { Min = minText; }
    void ShowSpace(const std::string& text) override { Space = text; }
    void EnablePauseButton(bool) override {}
    void ShowSubPage(MonitorSubPage page) override { Page = page; }
    bool TuningShown() override { return false; }
    void EnableTuning(bool) override {}
    bool HasOnlineSteps() override { return false; }
    void RunOnlineAnalyse() override {}
    void DrawLiveFieldImage(int mode) override { Draws.push_back(mode); }
    void ScrollMainChart() override {}
    void SetChannelPanels(bool, bool) override {}
    void EnableViewMenus(bool) override {}
    void EndStreamWait() override {}
    void DropStreamedInput() override {}
    void LinkArchive(const std::string& folderPath) override { Links.push_back(folderPath); }
    void RestoreControls(bool tuningEnabled) override { Restored.push_back(tuningEnabled); }
    void SetMode(int mode) override { Mode = mode; }

    // The pause button pressed and released, the stop button.
    void Pause() { ShowMonitorState(CRecordingState::StatePaused); }
    void Resume() { ShowMonitorState(CRecordingState::StateResuming); }
    void Stop()
    {
        state_.StopRequested = true;
        ShowMonitorState(CRecordingState::StateStopped);
    }

    LoopTestClock* Clock = nullptr;
    std::function<void()> Script;
    std::vector<std::string> Memo;
    std::vector<std::string> Messages;
    std::vector<std::string> MaxLoad;
    std::vector<std::string> Links;
    std::vector<bool> Restored;
    std::vector<int> Draws;
    std::string NextFile, Load, Min, Space;
    bool CycleTimeCaption = false;
    int Prepared = 0;
    int Mode = 1;
    MonitorSubPage Page = MonitorSubPage::Status;
    std::map<std::pair<int, int>, std::string> Status; // (column, row) of the sensor status table

private:
    CRecordingState& state_;
};

class ArchiveLoopTest : public ::testing::Test {
protected:
    ArchiveLoopTest()
    {
        texts_.Language = CTexts::English;
        texts_.Install();
        SetClockSource(&clock);
        view.Clock = &clock;
        device.OnPoll = [this] { view.ProcessMessages(); };
        RecordingGeometry geometry;
        geometry.DimX = 3;
        geometry.DimY = 1;
        geometry.Visualisation = 1;
        files.ProjectPath = dir.Path();
        files.Geometry = loop.Geometry = start.Geometry = acquisition.Sensors.Geometry = geometry;
        loop.MonitorTriggerValue = 100;
        loop.ProjectPath = dir.Path();
        acquisition.Sensors.DelayIfNoReceive = 0;
        start.MonitorTriggerValue = 100;
        state.MonitorState.Current = state.MonitorState.Requested = CRecordingState::StateStopped;
    }
    ~ArchiveLoopTest() override
    {
        SetClockSource(nullptr);
        SetTextProvider(nullptr);
    }
    void Run()
    {
        CArchiveFiles archive(state, view, view, files, [](int q, int f) { return std::to_string(q * 10 + f); });
        CDataSetAcquisition acquire(state, device, view, acquisition, AbcCoefficients {});
        CArchiveStart starter(state, view, archive, nullptr,
                              [this] {
                                  state.MeasuringConfiguration = 0x212;
                                  state.SensorCount = 1;
                                  state.AdcChannel = 1;
                                  if (!checkResult)
                                      state.StopRequested = true;
                                  return checkResult;
                              },
                              start);
        CArchiveLoop recording(state, view, starter, acquire, archive, nullptr, loop,
                               [this](const std::string&) { return freeBytes; });
        recording.Run();
    }
    // Index of the first memo line holding a text, or -1.
    int MemoAt(int textId) const
    {
        for (size_t k = 0; k < view.Memo.size(); ++k)
            if (view.Memo[k].find(GetText(textId)) != std::string::npos)
                return static_cast<int>(k);
        return -1;
    }

    CTexts texts_;
    LoopTestClock clock;
    TempDir dir;
    CRecordingState state;
    LoopTestView view {state};
    LoopTestDevice device {clock};
    ArchiveFileSettings files;
    ArchiveLoopSettings loop;
    DataSetSettings acquisition;
    ArchiveStartSettings start;
    bool checkResult = true;
    long long freeBytes = 1LL << 40;
};

TEST_F(ArchiveLoopTest, PauseWithoutArchivingTakesEffectAtTheCycleEnd)
{
    files.Archiving = false;
    int pausedPasses = 0;
    int cyclesAtPause = -1;
    view.Script = [&] {
        if (device.Cycles() == 3 && state.MonitorState.Requested == CRecordingState::StateRunning
            && cyclesAtPause < 0) {
            view.Pause();
            cyclesAtPause = 3;
        }
        if (state.MonitorState.Current == CRecordingState::StatePaused && ++pausedPasses == 5)
            view.Resume();
        if (device.Cycles() == 6)
            view.Stop();
    };
    Run();
    EXPECT_EQ(device.Cycles(), 6);
    // The pause came during the wait of cycle 3 and took effect at its end.
    ASSERT_GE(MemoAt(1231), 0);
    EXPECT_LT(MemoAt(1230), MemoAt(1231));
    EXPECT_LT(MemoAt(1231), MemoAt(1232));
    EXPECT_LT(MemoAt(1232), MemoAt(1233));
    EXPECT_EQ(view.Memo.back(), GetText(1233) + "<now>");
    EXPECT_EQ(view.Draws.back(), -3);
    EXPECT_NE(std::find(view.Draws.begin(), view.Draws.end(), -2), view.Draws.end()) << "released while paused";
    EXPECT_EQ(view.Restored, std::vector<bool> {true});
    EXPECT_EQ(view.Mode, 0);
    EXPECT_TRUE(view.Links.empty());
    EXPECT_FALSE(state.StopRequested);
    EXPECT_EQ(state.MonitorState.Current, CRecordingState::StateStopped);
    // The highest load shows at the first cycle.
    ASSERT_FALSE(view.MaxLoad.empty());
    EXPECT_EQ(view.MaxLoad.front(), " [max.:1]"); // the 1 ms poll of a 100 ms period
    // No live view drew a reading: no range is known.
    EXPECT_EQ(view.Min, "min:?");
}

TEST_F(ArchiveLoopTest, PauseWhileArchivingWaitsForTheNextFileAndTheArchiveIsLinked)
{
    // A ring of 9: the first file (window at 0) is due at ring position 6.
    int cyclesAtInterruption = -1;
    bool pressed = false;
    view.Script = [&] {
        if (device.Cycles() == 2 && !pressed) {
            view.Pause();
            pressed = true;
        }
        if (state.MonitorState.Current == CRecordingState::StatePaused && cyclesAtInterruption < 0) {
            cyclesAtInterruption = device.Cycles();
            view.Resume();
        }
        // Stopped after the resume, before the new pass's first file.
        if (cyclesAtInterruption > 0 && device.Cycles() == cyclesAtInterruption + 2)
            view.Stop();
    };
    Run();
    EXPECT_EQ(cyclesAtInterruption, 7) << "the pause waited for the file";
    // The stop wrote what the new pass held and took: two more files.
    EXPECT_EQ(state.ArchiveFileNumber, 3);
    EXPECT_EQ(view.NextFile, "000001.qel");
    ASSERT_EQ(view.Links.size(), 1u) << "files written before the pause belong to the archive";
    EXPECT_TRUE(FileExists(view.Links[0] + "/000000/000000.qel"));
    EXPECT_TRUE(FileExists(view.Links[0] + "/000000/000002.qel"));
    EXPECT_EQ(view.Mode, 0);
    // The window at 0 was written at position 6: the data sets from 3 to 6
    // are in no file yet and open the new ring before its two cycles.
    EXPECT_EQ(state.RingIndex, 4 + 2) << "the resume restarted the ring with the data sets held";
}

TEST_F(ArchiveLoopTest, TooLittleSpaceStopsTheRecording)
{
    // dim_x 3 at 100 ms: 12000 files of 4096 bytes an hour.
    struct Case {
        int trigger;
        long long freeBytes;
        bool archiving;
        bool stops;
    };
    const Case cases[] = {
        {100, 40000000, true, true},    // less than an hour
        {100, 60000000, true, false},   // an hour
        {-1, 1000000, true, true},      // cycle time shown: less than 1 MB
        {-1, 2000000, true, false},
        {100, -1, false, false},        // no data folder, nothing archived
        {100, -1, true, true},
        {0, 60000000, false, true},     // back to back: reckoned at the cycle's time
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.trigger << " " << k.freeBytes);
        view.Memo.clear();
        view.Mode = 1;
        loop.MonitorTriggerValue = k.trigger;
        start.MonitorTriggerValue = k.trigger;
        files.Archiving = k.archiving;
        freeBytes = k.freeBytes;
        const int before = device.Cycles();
        view.Script = [&] {
            if (device.Cycles() - before >= 3)
                view.Stop();
        };
        Run();
        EXPECT_EQ(MemoAt(1228) >= 0, k.stops);
        EXPECT_EQ(device.Cycles() - before, k.stops ? 1 : 3);
        EXPECT_EQ(view.CycleTimeCaption, k.trigger < 0);
        EXPECT_EQ(view.Mode, 0);
    }
}

TEST_F(ArchiveLoopTest, CyclesStartOnePeriodApartAndSleepInSlices)
{
    files.Archiving = false;
    loop.MonitorTriggerValue = 1000;
    device.PollMs = 300;
    view.Script = [&] {
        if (device.Cycles() == 3)
            view.Stop();
    };
    Run();
    ASSERT_EQ(device.CycleTicks.size(), 3u);
    EXPECT_EQ(device.CycleTicks[1] - device.CycleTicks[0], 1000u);
    EXPECT_EQ(device.CycleTicks[2] - device.CycleTicks[1], 1000u);
    // Every wait is one message pass per slice, so that the window answers at
    // least every AnswerSliceMs.
    EXPECT_EQ(*std::max_element(clock.Sleeps.begin(), clock.Sleeps.end()), AnswerSliceMs);
    EXPECT_EQ(std::count(clock.Sleeps.begin(), clock.Sleeps.end(), 0u), 0) << "the wait never spins";
    EXPECT_EQ(view.Load, "30");
}

TEST_F(ArchiveLoopTest, FailedStartStopsWithoutRunningACycle)
{
    for (bool checkPassed : {false, true}) {
        view.Memo.clear();
        view.Messages.clear();
        checkResult = checkPassed;
        // A sensor check that finished but failed.
        state.StopRequested = false;
        // A data folder that is a file: the archive folder cannot be made.
        WriteTestFile(dir / "afile", "");
        files.ProjectPath = dir / "afile";
        Run();
        EXPECT_EQ(device.Cycles(), 0);
        // A check that failed skips the rest of the start; a start that
        // failed later still writes its start line.
        EXPECT_EQ(MemoAt(1230) >= 0, checkPassed);
        EXPECT_EQ(view.Mode, 0);
        EXPECT_TRUE(view.Links.empty());
        if (checkPassed) {
            EXPECT_GE(MemoAt(1227), 0);
            EXPECT_EQ(view.Messages, std::vector<std::string> {GetText(1221)});
        }
    }
}

} // namespace

namespace {

// The start against the simulated sensor bus, with the shared sensor check.
class ArchiveStartTest : public recordingtest::SensorBus {
protected:
    void SetUp() override
    {
        SensorBus::SetUp();
        texts_.Language = CTexts::English;
        texts_.Install();
        sensors.DelayIfNoReceive = 0;
        files.ProjectPath = dir.Path();
        RecordingGeometry geometry;
        geometry.DimX = 10;
        geometry.DimY = 2;
        geometry.Overlap = 2;
        geometry.Visualisation = 1;
        files.Geometry = start.Geometry = sensors.Geometry = geometry;
    }
    void TearDown() override
    {
        SetTextProvider(nullptr);
        SensorBus::TearDown();
    }
    bool Start()
    {
        CDblVec a {32, 1.0}, b {32, 1.0}, c {32, 0.0};
        CAcquisition check(state, port, view, sensors, AbcCoefficients {&a, &b, &c, range});
        CArchiveFiles archive(state, view, view, files, [](int q, int f) { return std::to_string(q * 10 + f); });
        CArchiveStart starter(state, view, archive, nullptr, [&] { return check.CheckSensors(); }, start);
        const bool started = starter.Run();
        folder = archive.FolderPath();
        return started;
    }
    int MemoCount(int textId) const
    {
        return static_cast<int>(std::count_if(view.Memo.begin(), view.Memo.end(), [&](const std::string& line) {
            return line.find(GetText(textId)) != std::string::npos;
        }));
    }

    CTexts texts_;
    TempDir dir;
    CRecordingState state;
    LoopTestView view {state};
    AcquisitionSettings sensors;
    ArchiveFileSettings files;
    ArchiveStartSettings start;
    bool range = false;
    std::string folder;
};

TEST_F(ArchiveStartTest, OneSensorBuildsTheConfigurationRingAndFolder)
{
    sim.Configure(0x03, [](devsim::SimDevice& device) { device.MakeSensor(); });
    sensors.SensorIdFirst = sensors.SensorIdLast = 0x03;
    sensors.Methode = 0x12;
    sensors.MonitorTrigger = 1;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(state.StopRequested);
    EXPECT_EQ(state.MeasuringConfiguration, 0x1112u);
    EXPECT_EQ(state.AdcChannel, 1);
    // Three windows of dim_x - overlap = 8 columns.
    EXPECT_EQ(state.RingLength, 24);
    EXPECT_EQ(state.RingMark1, 8);
    EXPECT_EQ(state.RingMark2, 16);
    ASSERT_NE(state.RingColumns[23], nullptr);
    EXPECT_EQ(state.RingColumns[23]->Size(), 2);
    EXPECT_EQ(state.RingColumns[24], nullptr);
    EXPECT_TRUE(state.FreshStart);
    EXPECT_EQ(state.MonitorState.Requested, CRecordingState::StateRunning);
    EXPECT_TRUE(DirectoryExists(folder));
    EXPECT_EQ(view.NextFile, "000000.qel");
    EXPECT_EQ(MemoCount(1230), 1);
    EXPECT_EQ(view.Prepared, 1);
}

// A one-sensor start that fails still completes as far as it can: the
// failed serial number reads "0", the start line follows the failure.
TEST_F(ArchiveStartTest, FailedOneSensorStartShowsSerialZeroAndItsStartLine)
{
    sim.Configure(0x03, [](devsim::SimDevice& device) { device.MakeSensor(); });
    sensors.SensorIdFirst = sensors.SensorIdLast = 0x03;
    sensors.Methode = 0x12;
    sensors.MonitorTrigger = 2;
    struct Case {
        const char* what;
        std::vector<devsim::Reaction> reactions;
        std::string serial;
    };
    const devsim::Reaction normal;
    const devsim::Reaction refused = devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106);
    const Case cases[] = {
        {"the method setting refused", {refused}, ""},
        {"the serial number refused", {normal, refused}, "0"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        state.StopRequested = false;
        view.Memo.clear();
        view.Status.clear();
        for (const devsim::Reaction& reaction : k.reactions)
            sim.QueueReaction(reaction);
        files.ProjectPath = dir / k.what;
        Start();
        EXPECT_TRUE(state.StopRequested);
        EXPECT_EQ(MemoCount(1230), 1);
        if (!k.serial.empty()) {
            EXPECT_EQ(view.Status[std::make_pair(1, 1)], k.serial);
            EXPECT_EQ(view.Status[std::make_pair(3, 1)], GetErrorText("", 106));
        }
    }
}

TEST_F(ArchiveStartTest, StreamModeAsksNoSensor)
{
    sensors.SensorIdFirst = sensors.SensorIdLast = 0x03;
    sensors.MonitorTrigger = 3;
    sensors.Methode = 0x10;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(sim.Requests().empty());
    EXPECT_EQ(state.MeasurementType, 2);
    EXPECT_EQ(state.MeasuringConfiguration, 0x2110u);
}

TEST_F(ArchiveStartTest, RangeIsReadFromTheLastIdDownAndMixedMethodsStop)
{
    // 0x1F, the last ID of the range, is skipped, also as the first ID of
    // the check; the count holds only the IDs read.
    sim.AddSensorBus(0x1C, 0x1E, [](devsim::SimDevice& device) { device.sensor.settings[0] = 10; });
    sensors.SensorIdFirst = 0x1C;
    sensors.SensorIdLast = 0x1F;
    range = true;
    sensors.MonitorTrigger = 2;
    sensors.Methode = 0x12;
    ASSERT_TRUE(Start());
    EXPECT_FALSE(state.StopRequested) << (view.Memo.empty() ? "" : view.Memo.front());
    EXPECT_EQ(state.BroadcastIdList, "1E 1D 1C");
    EXPECT_EQ(state.SensorCount, 3);
    EXPECT_EQ(state.MeasuringConfiguration, 0x212u);
    const auto reads = RequestsOf('A');
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads.front().dest, 0x1E);

    // A sensor of another method ends the check: no start, no folder.
    state.StopRequested = false;
    view.Memo.clear();
    sim.Configure(0x1C, [](devsim::SimDevice& device) { device.sensor.settings[0] = 12; });
    files.ProjectPath = dir / "second";
    EXPECT_FALSE(Start());
    EXPECT_TRUE(state.StopRequested);
    EXPECT_EQ(view.Messages.back(), GetText(1264));
    EXPECT_EQ(MemoCount(1264), 1);
    EXPECT_EQ(MemoCount(1230), 0);
    EXPECT_FALSE(DirectoryExists(dir / "second"));
}

} // namespace
