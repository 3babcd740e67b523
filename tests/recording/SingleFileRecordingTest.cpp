// The single-file recording against a simulated sensor in a temporary
// project folder, on the port tests' clock: the files it writes and how
// they read back, the load display, pause after a file, stop at any time,
// and the ends for a missing folder and a full disk.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/RecordingOptions.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/TempDir.h"

#include "data/QelDatei.h"
#include "platform/DateTime.h"
#include "platform/Files.h"
#include "platform/WidgetText.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "recording/SingleFileRecording.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <filesystem>

namespace {

class SingleFiles : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
        recordingtest::ConnectSimulatedPort(sim, port);
        part = std::make_unique<CMonitorPart>(recording, shell, shell);
        part->MainPort = &port;
        part->BuildGraphControls([](int) { return true; });
        part->Views.FreeBytes = [this](const std::string&) {
            ++cycles;
            if (OnCycle)
                OnCycle(cycles);
            return free;
        };
        COptionen& o = *Optionen;
        SetLineRecording(o, folder.Path(), 2, 10);
        o.ArchivMaterial = " Estrich ";
        o.ArchivLocation = "Halle";
        o.ArchivFirma = "Firma";
        o.ArchivPerson = "Person";
    }
    void TearDown() override
    {
        // A watch the test set that never fired may refer to the test's
        // locals, which are gone now.
        clock.EndWatches();
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    // The next reading of the sensor fails.
    void FailNextRead() { sim.QueueReaction(devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106)); }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    bool MemoHas(int textId) const
    {
        const std::string text = Optionen->GetText(textId);
        return std::any_of(memo.begin(), memo.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    void Record() { part->Button_MonitorRunClick(); }
    // A recording whose read after cycle failAt fails (the field ends there)
    // and that the stop button ends at cycle stopAt; also runs first in
    // every cycle. The path of the one file written, empty without one.
    std::string RecordOneField(int failAt, int stopAt, std::function<void(int)> also = {})
    {
        OnCycle = [this, failAt, stopAt, also](int cycle) {
            if (also)
                also(cycle);
            if (cycle == failAt)
                FailNextRead();
            if (cycle == stopAt)
                part->Button_MonitorBreakClick();
        };
        Record();
        const std::vector<std::string> files = Files();
        EXPECT_EQ(files.size(), 1u);
        return files.size() == 1 ? folder / files[0] : std::string();
    }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    CComPortQEL2 port;
    TempDir folder;
    CRecordingState recording;
    std::unique_ptr<CMonitorPart> part;
    recordingtest::ShellRecord shell;
    int& mode = shell.mode;
    std::vector<std::string>& memo = shell.memo;
    int cycles = 0;
    unsigned long long free = 1ull << 40;
    std::function<void(int)> OnCycle;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(SingleFiles, FileNamesCountInSixDigitsAndKeepTheMaterialInOneName)
{
    const double time = EncodeDate(2026, 12, 14) + EncodeTime(9, 5, 7, 0);
    EXPECT_EQ(CSingleFileRecording::FileName(0, time, " Estrich "), "000000_20261214_090507_Estrich.qel");
    EXPECT_EQ(CSingleFileRecording::FileName(42, time, "a/b\\..x"), "000042_20261214_090507_a_b_..x.qel");
    EXPECT_EQ(CSingleFileRecording::FileName(1234567, time, ""), "234567_20261214_090507_.qel");
}

TEST_F(SingleFiles, EachFileHoldsTheLinesSinceThePreviousOneAndReadsBack)
{
    OnCycle = [this](int cycle) {
        if (cycle == 3 || cycle == 6)
            FailNextRead();
        if (cycle == 8)
            part->Button_MonitorBreakClick();
    };
    Record();
    const std::vector<std::string> files = Files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].substr(0, 7), "000000_");
    EXPECT_EQ(files[1].substr(0, 7), "000001_");
    EXPECT_EQ(files[0].substr(files[0].size() - 12), "_Estrich.qel");

    const std::string text = ReadTestFile(folder / files[0]);
    const std::string field = Optionen->GetText(1562);
    const std::string head = "322 1\r\n" + field + "0|2|\r\n" + field + "0| Estrich |2|0|Halle|";
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find("|Firma|Person|2147483649|2147483649|2147483649|2147483649|2147483649|2147483649\r\n"),
              std::string::npos);

    // Lines of cycles 1, 2, 3 and 5, then of 6 and 8.
    const int lines[] = {4, 2};
    for (int f = 0; f < 2; ++f) {
        CQelDatei project(folder / files[static_cast<size_t>(f)], CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u) << files[static_cast<size_t>(f)];
        const CMessfeld& read = *project.Fields[0];
        EXPECT_EQ(read.Type, 2);
        EXPECT_EQ(read.Layers.size(), 1u);
        EXPECT_EQ(static_cast<int>(read.XRuler.size()), lines[f]);
        EXPECT_EQ(read.XRuler.back(), 50 * (lines[f] - 1));
        EXPECT_EQ(read.Layers[0]->Values[0][0], 100.0); // the sensor's reading of type 1
    }
    EXPECT_TRUE(MemoHas(1230));
    EXPECT_TRUE(MemoHas(1233));
    EXPECT_FALSE(MemoHas(1231));
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
    EXPECT_EQ(GetCaption(part->Label_Archivefile), "???");
}

TEST_F(SingleFiles, LayersAndTheDiagramReadBack)
{
    struct Case {
        int visualisation, dimY;
        size_t layers;
        int type;
    };
    const Case cases[] = {{4, 4, 2, 2}, {5, 3, 3, 2}, {2, 2, 1, 3}, {0, 1, 1, 2}, {3, 2, 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visualisation);
        for (const std::string& name : Files())
            RemoveTestFile(folder / name);
        Optionen->Visualisation = c.visualisation;
        Optionen->DimY = c.dimY;
        cycles = 0;
        const std::string file = RecordOneField(2, 4);
        ASSERT_FALSE(file.empty());
        CQelDatei project(file, CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        const CMessfeld& read = *project.Fields[0];
        EXPECT_EQ(read.Type, c.type);
        EXPECT_EQ(read.Layers.size(), c.layers);
        EXPECT_EQ(read.Columns, 3);
        if (c.type == 3) {
            // Date, time and time stamp rows, then the two channels.
            EXPECT_EQ(read.Rows, 5);
            EXPECT_EQ(read.Layers[0]->Values[2][3], 100.0);
        }
    }
}

// The settings dialog stays usable while a recording runs. Sub-sensors
// saved there in the middle of a field (four values a line from then on)
// take effect at the next recording: the field file holds the one value a
// line the sensor gives, under a Y ruler of one row.
TEST_F(SingleFiles, SettingsSavedDuringTheRecordingLeaveItsFilesWhole)
{
    TMonitorOptionForm form;
    form.Recording = &recording;
    form.LoadFromOptions();
    const std::string file = RecordOneField(3, 5, [&](int cycle) {
        if (cycle != 2)
            return;
        for (auto [edit, text] : {std::pair {form.Edit_SubSensorIDfirst, "10"}, {form.Edit_SubSensorIDlast, "13"}}) {
            SetText(edit, text);
            form.CheckHex(edit);
        }
        form.Button_Save->setEnabled(true);
        form.Button_Save->click();
        EXPECT_EQ(Optionen->DimY, 4);
    });
    ASSERT_FALSE(file.empty());
    CQelDatei project(file, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    const CMessfeld& read = *project.Fields[0];
    EXPECT_EQ(read.Columns, 4); // cycles 1, 2, 3 and 5
    // The Y ruler and the value lines as written.
    const std::string text = ReadTestFile(file);
    EXPECT_NE(text.find("\r\n0 50 100 150\r\n0\r\n100\r\n100\r\n100\r\n100\r\n"), std::string::npos) << text;
}

// A pause and a stop end the field, also with a sensor that always answers:
// its lines are written as a file, then the recording pauses or ends.
TEST_F(SingleFiles, APauseAndAStopEndTheFieldAndWriteItsLines)
{
    struct Case {
        bool pause;
        int clickAt;
    };
    for (const Case& c : {Case {true, 2}, Case {false, 4}}) {
        SCOPED_TRACE(c.pause ? "pause" : "stop");
        memo.clear();
        cycles = 0;
        for (const std::string& name : Files())
            RemoveTestFile(folder / name);
        OnCycle = [this, c](int cycle) {
            if (cycle == c.clickAt) {
                if (c.pause)
                    part->Button_MonitorPause->click();
                else
                    part->Button_MonitorBreakClick();
            }
            if (cycle == 20)
                part->Button_MonitorBreakClick(); // a pause that never took effect
        };
        clock.When([this] { return recording.MonitorState.Current == CRecordingState::StatePaused; },
                   [this] { part->Button_MonitorBreakClick(); });
        Record();
        clock.EndWatches();
        // The pause clicked in cycle 2 takes effect after cycle 3.
        EXPECT_EQ(cycles, c.pause ? 3 : 4);
        EXPECT_EQ(MemoHas(1231), c.pause);
        const std::vector<std::string> files = Files();
        ASSERT_EQ(files.size(), 1u);
        CQelDatei project(folder / files[0], CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        EXPECT_EQ(project.Fields[0]->Columns, c.pause ? 3 : 4) << "every line recorded";
    }
}

// A field that ends after one line reads back whole: two X positions, the
// second without values.
TEST_F(SingleFiles, AFieldOfOneLineReadsBackConsistent)
{
    sim.AddSensorBus(0x10, 0x11);
    COptionen& o = *Optionen;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x11;
    o.DimY = 2;
    const std::string file = RecordOneField(0, 1);
    ASSERT_FALSE(file.empty());
    CQelDatei project(file, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    CMessfeld& read = *project.Fields[0];
    unsigned code = 0;
    EXPECT_TRUE(read.CheckConsistency(code)) << code;
    EXPECT_TRUE(read.Consistent);
    ASSERT_EQ(read.Columns, 2);
    EXPECT_EQ(read.XRuler, (std::vector<int> {0, 50}));
    EXPECT_NE(read.Layers[0]->Values[0][0], MF_NO_VALUE) << "the line";
    EXPECT_EQ(read.Layers[0]->Values[1][0], MF_NO_VALUE) << "the position without values";
}

TEST_F(SingleFiles, ASlowCycleShowsOnlyItsOverload)
{
    clock.PaceBytes(port, 10); // an answer of 11 bytes takes 110 ms of a 100 ms period
    // What the load reads when the user stops, however many cycles the
    // machine's pace let pass before: every cycle is overloaded.
    std::string loadAtTheStop;
    clock.When([this] { return sim.Requests().size() >= 8; }, [this, &loadAtTheStop] {
        loadAtTheStop = GetCaption(part->Label_MonitorAuslastung);
        part->Button_MonitorBreakClick();
    });
    std::vector<std::string> loads;
    shell.onDraw = [&](int code) {
        if (code >= 0)
            loads.push_back(GetCaption(part->Label_MonitorAuslastung));
    };
    Record();
    EXPECT_EQ(loadAtTheStop, ">80");
    EXPECT_TRUE(loads.empty()) << "no live view in an overloaded cycle";
}

TEST_F(SingleFiles, ProblemsWithTheFolderEndTheRecording)
{
    // Not enough space for an hour of files.
    free = 4096;
    Record();
    EXPECT_EQ(cycles, 1);
    EXPECT_TRUE(MemoHas(1228));
    EXPECT_EQ(mode, 0);

    // A folder that cannot be made.
    cycles = 0;
    memo.clear();
    WriteTestFile(folder / "plain", "x");
    Optionen->ProjectPath = folder / "plain/sub";
    Record();
    EXPECT_EQ(cycles, 0);
    EXPECT_TRUE(MemoHas(1227));
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text, Optionen->GetText(1221));
}

TEST_F(SingleFiles, CycleTimeWithoutATriggerPeriod)
{
    Optionen->MonitorTriggerValue = -1;
    OnCycle = [this](int cycle) {
        if (cycle == 2)
            part->Button_MonitorBreakClick();
    };
    std::string caption;
    bool switched = false;
    shell.onDraw = [&](int code) {
        if (code < 0)
            return;
        // A switch of the language while the recording runs, as the main
        // window runs it: every window relabelled, then the parts.
        if (!switched) {
            switched = true;
            ASSERT_TRUE(Optionen->SetLanguage(Optionen->Texts.Language == CTexts::German ? CTexts::English
                                                                                        : CTexts::German));
            Optionen->LocaliseControls(part->Label3->window());
            part->LanguageChanged();
        }
        caption = GetCaption(part->Label3);
    };
    Record();
    ASSERT_TRUE(switched);
    EXPECT_EQ(caption, Optionen->GetText(1521));
}

} // namespace
