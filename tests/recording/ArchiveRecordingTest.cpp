// The archive recording through the recording page's buttons against
// simulated sensors behind a COM name, on the port tests' clock: a 2D and a
// diagram recording whose files read back, pause and resume by the pause
// button, the page after the end, and the tuning sheet's period written at
// the start.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/recording/LineTime.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/RecordingOptions.h"
#include "tests/support/SpoiledAnswers.h"
#include "tests/support/TempDir.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/UserInput.h"

#include "data/Messfeld.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "recording/TuningPage.h"
#include "tools/SensorProfiles.h"
#include "data/FarbProfil.h"
#include "recording/LiveFieldImage.h"
#include "views/IsoBandPainter.h"
#include "views/ViewPages.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>


#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <regex>
#include <set>
#include <thread>
#include <utility>

namespace {

// The page on a clock that moves a millisecond whenever the window handles
// its messages, as a wait that only looks at the clock needs.
class ArchiveTestPart : public CMonitorPart {
public:
    ArchiveTestPart(CRecordingState& state, recordingtest::ShellRecord& shell, PortTestClock& clock)
        : CMonitorPart(state, shell, shell), clock_(clock)
    {
    }
    void ProcessMessages() override
    {
        clock_.Advance(1);
        CMonitorPart::ProcessMessages();
    }

private:
    PortTestClock& clock_;
};

using recordingtest::LineTimeClock;

class ArchiveRecording : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        COptionen& o = *Optionen;
        SetLineRecording(o, folder.Path(), 1, 4);
        o.Overlap = 0;
        o.DelayIfNoReceive = 0;
        o.ArchivMaterial = "Estrich";
    }
    // The page on the simulator, connected by its button.
    void Connect()
    {
        ASSERT_TRUE(sim.Ok());
        const std::string map = "COM" + std::to_string(9) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        part = std::make_unique<ArchiveTestPart>(recording, shell, clock);
        part->MainPort = &port;
        part->BuildGraphControls([](int) { return true; });
        part->Views.FreeBytes = [this](const std::string&) {
            ++cycles;
            if (OnCycle)
                OnCycle();
            return 1ull << 40;
        };
        shell.onViewMenus = [this](bool on) {
            if (on && OnPaused)
                OnPaused();
        };
        part->Button_MonitorConnect->click();
        ASSERT_TRUE(port.Connected);
    }
    void TearDown() override
    {
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        sim.PaceLine(0);
        lineTime.reset();
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    // The one archive folder of the data folder.
    std::string ArchiveFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            names.push_back(entry.path().filename().string());
        return names.size() == 1 ? folder / names[0] : std::string();
    }
    int MemoAt(int textId) const
    {
        const std::string text = Optionen->GetText(textId);
        for (size_t k = 0; k < memo.size(); ++k)
            if (memo[k].find(text) != std::string::npos)
                return static_cast<int>(k);
        return -1;
    }
    // The page after a recording: labels, buttons and mode at rest.
    void ExpectPageAtRest()
    {
        EXPECT_EQ(GetCaption(part->Label_Min), "min:???");
        EXPECT_EQ(GetCaption(part->Label_Max), "max:???");
        EXPECT_EQ(GetCaption(part->Label_MonitorAuslastung), "0");
        EXPECT_EQ(GetCaption(part->Label_MonitorMaxAuslastung), "[max.:0]");
        EXPECT_EQ(GetCaption(part->Label_Archivefile), "???");
        EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
        EXPECT_TRUE(part->Button_MonitorConnect->isEnabled());
        EXPECT_FALSE(part->Button_MonitorBreak->isEnabled());
        EXPECT_FALSE(part->Button_MonitorPause->isEnabled());
        EXPECT_FALSE(part->Button_MonitorPause->isChecked());
        EXPECT_EQ(GetCaption(part->Button_MonitorPause), Optionen->GetText(1516));
        EXPECT_EQ(shell.mode, 0);
        EXPECT_EQ(recording.MonitorState.Current, CRecordingState::StateStopped);
        EXPECT_FALSE(part->LoopRunning);
        EXPECT_EQ(memo.back().substr(0, Optionen->GetText(1233).size()), Optionen->GetText(1233));
    }

    // Sensor 01 streams blocks of 19 data sets of its sub-sensors 1 to 3
    // (data set m holds 1000 + 3m, 1001 + 3m and 1002 + 3m) to a 2D
    // recording of dimX lines with the stream trigger. It measures and
    // sends three blocks back to back whenever the recording listens and
    // nothing has come yet; it holds nothing back.
    void StreamingSensor(int dimX, int overlap)
    {
        sim.Configure(0x01, [](devsim::SimDevice& device) {
            device.MakeSensor();
            device.sensor.storedSets = devsim::SensorModel::StoredSets {};
            device.sensor.storedSets->streamFirst = 1;
            device.sensor.storedSets->streamLast = 3;
            device.sensor.storedSets->streamSets = 19;
        });
        COptionen& o = *Optionen;
        o.SubSensorIdFirst = 1;
        o.SubSensorIdLast = 3;
        o.Methode = 0x12; // direct frequency index
        o.MonitorTrigger = 3;
        o.MonitorTriggerValue = -1;
        o.DimX = dimX;
        o.DimY = 3;
        o.Overlap = overlap;
        feeder.callOnTimeout([this] {
            if (port.ExpectedCount() != 0 && port.GetReceivedCount() == 0)
                SendMeasured(3);
        });
        feeder.start(1);
    }
    // The streaming sensor measures a block and sends it, frames times.
    bool SendMeasured(int frames)
    {
        bool sent = frames > 0;
        for (int n = 0; n < frames; ++n) {
            Measure(19);
            sent = sim.SendStreamed(0x01) && sent;
        }
        return sent;
    }
    void Measure(int dataSets)
    {
        sim.Configure(0x01, [dataSets](devsim::SimDevice& device) { device.sensor.storedSets->kept += dataSets; });
    }
    // A recording of the streaming sensor to an archive of files of 10
    // lines, stopped once it has written count files; the data sets of the
    // files.
    std::vector<std::vector<int>> RecordStreamedFiles(int overlap, size_t count)
    {
        StreamingSensor(10, overlap);
        Connect();
        OnCycle = [this, count] {
            if (recording.ArchiveFileNumber >= static_cast<int>(count))
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        std::vector<std::vector<int>> files = ArchivedDataSets();
        EXPECT_GE(files.size(), count);
        return files;
    }
    // A stream recording started by its button and stopped after three
    // files: the archive begins with data set first, and nothing after it
    // is left out.
    void RecordThreeFilesFrom(int first)
    {
        OnCycle = [this] {
            if (recording.ArchiveFileNumber >= 3)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        const std::vector<std::vector<int>> files = ArchivedDataSets();
        ASSERT_GE(files.size(), 3u);
        EXPECT_EQ(files[0].front(), first) << "the first data set measured after the start";
        ExpectWholeAndInOrder(files, 0, files.size());
    }
    // Sensor 01 measuring triggered data sets (setting 0 is 2) with a
    // period of 10 in the high byte of setting 6: the tuning sheet fills.
    void TunableSensor()
    {
        sim.Configure(0x01, [](devsim::SimDevice& device) {
            device.MakeSensor();
            device.sensor.settings[0] = 2;
            device.sensor.settings[6] = 0x0A37;
        });
    }
    // The number of the oldest data set the sensor has not sent yet.
    int NextStreamed()
    {
        int next = -1;
        sim.Configure(0x01, [&](devsim::SimDevice& device) { next = static_cast<int>(device.sensor.storedSets->oldest); });
        return next;
    }
    // The data set of each line of each archive file, file by file, found
    // from the line's largest value (by default the streaming sensor's).
    std::vector<std::vector<int>> ArchivedDataSets(
        const std::function<int(double)>& dataSetOf = [](double value) {
            // Any of the data set's three values gives its number.
            return static_cast<int>(std::floor((value - 1000.0) / 3.0));
        })
    {
        std::vector<std::vector<int>> files;
        const std::string archive = ArchiveFolder();
        for (int number = 0;; ++number) {
            const std::string path = archive + "/000000/" + ArchiveFileName(number);
            if (!FileExists(path))
                break;
            CQelDatei project(path, CQelDatei::UnreadReport::Keep);
            EXPECT_EQ(project.Fields.size(), 1u) << path;
            if (project.Fields.size() != 1)
                break;
            const CMessfeld& field = *project.Fields[0];
            std::vector<int> sets;
            for (int x = 0; x < field.Columns; ++x) {
                const std::vector<double>& line = field.Values[static_cast<size_t>(x)];
                // A field has two columns at least: a file of one line reads
                // back with a second column that holds no value.
                if (std::all_of(line.begin(), line.end(), [](double v) { return v == MF_NO_VALUE; }))
                    continue;
                sets.push_back(dataSetOf(*std::max_element(line.begin(), line.end())));
            }
            files.push_back(sets);
        }
        return files;
    }
    // Files from..to (exclusive) each hold consecutive data sets, and each
    // begins after the one before and no later than right behind it:
    // nothing left out, nothing out of order.
    static void ExpectWholeAndInOrder(const std::vector<std::vector<int>>& files, size_t from, size_t to)
    {
        for (size_t f = from; f < to && f < files.size(); ++f) {
            SCOPED_TRACE("file " + std::to_string(f));
            for (size_t line = 1; line < files[f].size(); ++line)
                EXPECT_EQ(files[f][line], files[f][line - 1] + 1) << "line " << line;
            if (f > from) {
                EXPECT_GT(files[f].front(), files[f - 1].front()) << "files follow in time";
                EXPECT_LE(files[f].front(), files[f - 1].back() + 1) << "no data set left out";
            }
        }
    }
    // A diagram archive's lines, file after file: the time stamp and the
    // data set of each (its one value is 1000 + its number).
    struct StampedSet {
        double time = 0;
        int set = 0;
    };
    std::vector<StampedSet> ArchivedStampedSets()
    {
        std::vector<StampedSet> sets;
        const std::string archive = ArchiveFolder();
        const std::regex line(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d (\S+) (\S+)\s*$)");
        for (int number = 0;; ++number) {
            const std::string path = archive + "/000000/" + ArchiveFileName(number);
            if (!FileExists(path))
                break;
            std::ifstream in(path, std::ios::binary);
            for (std::string text; std::getline(in, text);) {
                if (!text.empty() && text.back() == '\r')
                    text.pop_back();
                std::smatch m;
                if (!std::regex_match(text, m, line))
                    continue;
                auto number = [](std::string t) {
                    std::replace(t.begin(), t.end(), ',', '.');
                    return std::stod(t);
                };
                sets.push_back({number(m[1].str()), static_cast<int>(std::lround(number(m[2].str()) - 1000.0))});
            }
        }
        return sets;
    }
    // Sensor 01 keeping `stored` data sets of its one sub-sensor measured
    // before the line came up, and one more every 100 ms (setting 6) from
    // then on, behind a line of 4800 baud whose time the program's clock
    // follows; a diagram recording of block reads (trigger 0) into files of
    // ten lines.
    void SensorBehindASlowLine(int stored)
    {
        sim.Configure(0x01, [stored](devsim::SimDevice& device) {
            device.MakeSensor();
            device.sensor.settings[6] = 0x0A00;
            device.sensor.storedSets = devsim::SensorModel::StoredSets {};
            device.sensor.storedSets->kept = stored;
        });
        COptionen& o = *Optionen;
        o.SubSensorIdFirst = 1;
        o.SubSensorIdLast = 1;
        o.Methode = 0x12;
        o.MonitorTrigger = 0;
        o.MonitorTriggerValue = -1;
        o.Visualisation = 2;
        o.DimX = 10;
        o.DimY = 1;
        lineTime = std::make_unique<LineTimeClock>(line);
        sim.PaceLine(4800, &line);
        pacedFrom = line.Micros();
    }
    // The next case of a table starts on a fresh page, line and data folder.
    void NextCaseOnAFreshLine()
    {
        lineWait.Stop();
        if (sim.Holding())
            sim.ReleaseHeld();
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        sim.PaceLine(0);
        lineTime.reset();
        sim.RemoveDevice(0x01);
        std::filesystem::remove_all(ArchiveFolder());
        memo.clear();
        links.clear();
        cycles = 0;
        OnCycle = nullptr;
    }
    // From now on, whenever the port waits for an answer while the line is
    // quiet both ways, the line's time moves on by the transaction's
    // time-out (recordingtest::QuietLineTimeOuts).
    void TimeOutWhenTheLineIsQuiet() { lineWait.Start(); }
    // When the sensor of SensorBehindASlowLine measured data set n of those
    // after the stored ones (n from stored on).
    double MeasuredAt(int n, int stored) const
    {
        return LineTimeClock::DayAt(pacedFrom + static_cast<uint64_t>(n - stored + 1) * 100000);
    }
    // What the sensor held when it answered the first block request.
    uint32_t HeldAtTheStart()
    {
        uint32_t next = 0;
        sim.Configure(0x01, [&](devsim::SimDevice& device) {
            const auto& counts = device.sensor.storedSets->nextAtRequest;
            next = counts.empty() ? 0 : counts.front();
        });
        return next;
    }
    // Every data set from first on once, in order, each stamped within
    // one measurement period of the time it was measured.
    void ExpectEverySetAtItsTime(const std::vector<StampedSet>& sets, int first, int stored)
    {
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets.front().set, first) << "the first data set measured after the start";
        int late = 0;
        for (size_t i = 0; i < sets.size(); ++i) {
            if (i > 0) {
                EXPECT_EQ(sets[i].set, sets[i - 1].set + 1) << "line " << i;
            }
            const double off = (sets[i].time - MeasuredAt(sets[i].set, stored)) * 86400e3;
            if (std::abs(off) > 100.0 && ++late <= 5)
                ADD_FAILURE() << "data set " << sets[i].set << " stamped " << off << " ms from when it was measured";
        }
        EXPECT_EQ(late, 0) << "data sets stamped away from when they were measured";
    }
    static std::string ArchiveFileName(int number)
    {
        const std::string digits = std::to_string(number);
        return std::string(6 - digits.size(), '0') + digits + ".qel";
    }

    PortTestClock clock;
    devsim::LineClock line;
    uint64_t pacedFrom = 0;
    std::unique_ptr<LineTimeClock> lineTime;
    devsim::DeviceSimulator sim;
    CComPortQEL2 port;
    QTimer feeder;
    recordingtest::QuietLineTimeOuts lineWait {sim, line, port};
    ScopedDialogScript dialogs;
    TempDir folder;
    CRecordingState recording;
    // The main window of these recordings: the simulator's port and the
    // archives linked.
    struct ArchiveShell : recordingtest::ShellRecord {
        std::vector<std::string> links;
        CPortChoice ChosenPort() const override
        {
            CPortChoice choice;
            choice.Port = 9;
            return choice;
        }
        void LinkArchive(const std::string& path) override { links.push_back(path); }
    } shell;
    std::vector<std::string>& memo = shell.memo;
    std::unique_ptr<CMonitorPart> part;
    std::vector<std::string>& links = shell.links;
    int cycles = 0;
    std::function<void()> OnCycle;
    std::function<void()> OnPaused;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(ArchiveRecording, TwoDimensionalAndDiagramRecordingsWriteArchivesThatReadBack)
{
    struct Case {
        int visualisation;
        int firstId, lastId, methode, dimY;
        int fieldType;
    };
    const Case cases[] = {
        {1, 0x01, 0x01, 32, 1, 2},    // one sensor, calibrated
        {0, 0x01, 0x01, 32, 1, 2},    // nothing shown: the values still kept
        {2, 0x10, 0x11, 0x12, 2, 3},  // a range polled for ADC 1
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.visualisation);
        if (k.firstId == k.lastId)
            sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
        else
            sim.AddSensorBus(static_cast<uint8_t>(k.firstId), static_cast<uint8_t>(k.lastId));
        COptionen& o = *Optionen;
        o.Visualisation = k.visualisation;
        o.SensorIdFirst = k.firstId;
        o.SensorIdLast = k.lastId;
        o.Methode = k.methode;
        o.DimY = k.dimY;
        Connect();
        OnCycle = [this] {
            EXPECT_TRUE(part->LoopRunning);
            EXPECT_EQ(shell.mode, 1);
            EXPECT_TRUE(part->Button_MonitorBreak->isEnabled());
            // Two files come by the twelfth cycle; a recording writing none ends too.
            if (recording.ArchiveFileNumber == 2 || cycles == 20)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        ExpectPageAtRest();
        EXPECT_LT(MemoAt(1230), MemoAt(1233));

        const std::string archive = ArchiveFolder();
        ASSERT_FALSE(archive.empty());
        const std::string name = std::filesystem::path(archive).filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("\\d{8}_\\d{6}_Estrich"))) << name;
        EXPECT_EQ(links, std::vector<std::string> {archive});
        for (const char* file : {"/000000/000000.qel", "/000000/000001.qel"}) {
            SCOPED_TRACE(file);
            CQelDatei project(archive + file, CQelDatei::UnreadReport::Keep);
            ASSERT_EQ(project.Fields.size(), 1u);
            const CMessfeld& field = *project.Fields[0];
            EXPECT_EQ(field.Type, k.fieldType);
            EXPECT_EQ(field.Columns, 4);
        }
        // What came after the second file, up to the stop, follows in files
        // of at most four lines.
        int number = 2;
        for (; FileExists(archive + "/000000/" + ArchiveFileName(number)); ++number) {
            CQelDatei rest(archive + "/000000/" + ArchiveFileName(number), CQelDatei::UnreadReport::Keep);
            ASSERT_EQ(rest.Fields.size(), 1u);
            EXPECT_EQ(rest.Fields[0]->Type, k.fieldType);
            EXPECT_LE(rest.Fields[0]->Columns, 4);
        }
        EXPECT_GT(number, 2);

        // The next case starts on a fresh page and data folder.
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        std::filesystem::remove_all(archive);
        links.clear();
        memo.clear();
        cycles = 0;
    }
}

// A start refused after the sensor check (the sensor refuses its method
// read) leaves no archive folder behind, and nothing to link; a recording
// stopped before its first full file keeps the data set it received in an
// archive of one file of one line.
TEST_F(ArchiveRecording, ARecordingWithoutFilesLeavesNoFolder)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    for (bool refused : {true, false}) {
        SCOPED_TRACE(refused);
        Connect();
        if (refused)
            sim.ReactTo({'A', 0x00}, devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106));
        cycles = 0;
        OnCycle = [this] { part->Button_MonitorBreak->click(); };
        part->Button_MonitorRun->click();
        EXPECT_EQ(cycles, refused ? 0 : 1);
        if (refused) {
            EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << ArchiveFolder();
            EXPECT_TRUE(links.empty());
        } else {
            EXPECT_EQ(links, std::vector<std::string> {ArchiveFolder()});
            EXPECT_EQ(ArchivedDataSets([](double) { return 0; }).size(), 1u);
            std::filesystem::remove_all(ArchiveFolder());
            links.clear();
        }
        ExpectPageAtRest();
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        memo.clear();
    }
}

// From the second cycle on each answer takes its time on the line, so the
// load rises between two files: the maximum shown beside the load is never
// below it.
TEST_F(ArchiveRecording, TheLoadShownNeverPassesTheMaximumShown)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    int highest = 0;
    OnCycle = [&] {
        if (cycles == 1)
            clock.PaceBytes(port, 1.0);
        if (cycles >= 3) {
            const std::string maxText = GetCaption(part->Label_MonitorMaxAuslastung);
            const size_t colon = maxText.find(':');
            ASSERT_NE(colon, std::string::npos) << maxText;
            const int load = std::stoi(GetCaption(part->Label_MonitorAuslastung));
            highest = std::max(highest, load);
            EXPECT_LE(load, std::stoi(maxText.substr(colon + 1))) << maxText << " cycle " << cycles;
        }
        if (cycles == 8)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(cycles, 8);
    EXPECT_GE(highest, 5) << "the answers took their time";
}

TEST_F(ArchiveRecording, PauseButtonInterruptsAfterTheNextFileAndResumesTheRing)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    bool pressed = false;
    int filesAtPause = -1;
    OnCycle = [&] {
        if (cycles == 2 && !pressed) {
            pressed = true;
            part->Button_MonitorPause->click();
            EXPECT_EQ(GetCaption(part->Button_MonitorPause), Optionen->GetText(1522));
            EXPECT_FALSE(part->Button_MonitorPause->isEnabled()) << "until the pause takes effect";
        }
        if (filesAtPause >= 0 && recording.ArchiveFileNumber == filesAtPause + 1)
            part->Button_MonitorBreak->click();
    };
    int pausedPasses = 0;
    OnPaused = [&] {
        EXPECT_EQ(recording.MonitorState.Current, CRecordingState::StatePaused);
        if (++pausedPasses == 1) {
            filesAtPause = recording.ArchiveFileNumber;
        } else if (pausedPasses == 2) {
            // The paused pass has enabled the button; released, the
            // recording resumes.
            EXPECT_TRUE(part->Button_MonitorPause->isEnabled());
            part->Button_MonitorPause->click();
        }
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(filesAtPause, 1) << "the pause waited for the first file";
    ASSERT_GE(MemoAt(1231), 0);
    EXPECT_LT(MemoAt(1231), MemoAt(1232));
    EXPECT_LT(MemoAt(1232), MemoAt(1233));
    ExpectPageAtRest();
    const std::string archive = ArchiveFolder();
    EXPECT_EQ(links, std::vector<std::string> {archive});
    EXPECT_TRUE(FileExists(archive + "/000000/000001.qel")) << "the file numbers go on after the resume";
}

// Block reads of the data sets a sensor keeps (triggered), paused and
// resumed: every data set lands in the archive once and in time order, also
// those of the block that the pause interrupted, and the first request
// after the resume acknowledges the block the program took before it.
TEST_F(ArchiveRecording, APausedBlockReadArchivesEveryDataSetOnceInOrder)
{
    COptionen& o = *Optionen;
    o.SubSensorIdFirst = 1;
    o.SubSensorIdLast = 3;
    o.Methode = 0x12;
    o.MonitorTrigger = 0;
    o.MonitorTriggerValue = -1;
    o.DimX = 10;
    o.DimY = 3;
    // Blocks shorter than a file, and full blocks of 19 data sets.
    for (int measured : {7, 19}) {
        SCOPED_TRACE(measured);
        sim.Configure(0x01, [measured](devsim::SimDevice& device) {
            device.MakeSensor();
            device.sensor.storedSets = devsim::SensorModel::StoredSets {};
            device.sensor.storedSets->measuredPerRequest = measured;
        });
        Connect();
        bool pressed = false;
        int pausedPasses = 0;
        OnCycle = [&] {
            if (recording.ArchiveFileNumber >= 2 && !pressed) {
                pressed = true;
                part->Button_MonitorPause->click();
            }
            if (pausedPasses >= 2 && recording.ArchiveFileNumber >= 7)
                part->Button_MonitorBreak->click();
        };
        OnPaused = [&] {
            if (++pausedPasses == 2)
                part->Button_MonitorPause->click();
        };
        part->Button_MonitorRun->click();
        ASSERT_GE(pausedPasses, 2);
        const std::string archive = ArchiveFolder();
        const std::vector<std::vector<int>> files = ArchivedDataSets();
        ASSERT_GE(files.size(), 7u);
        for (size_t f = 0; f < files.size(); ++f) {
            SCOPED_TRACE("file " + std::to_string(f));
            for (size_t line = 0; line < files[f].size(); ++line) {
                if (f > 0 || line > 0) {
                    EXPECT_EQ(files[f][line], (line == 0 ? files[f - 1].back() : files[f][line - 1]) + 1)
                        << "line " << line;
                }
            }
        }
        std::vector<uint8_t> flags;
        sim.Configure(0x01, [&](devsim::SimDevice& device) { flags = device.sensor.storedSets->requestFlags; });
        EXPECT_NE(std::find(flags.begin() + 1, flags.end(), uint8_t(0xC0)), flags.end())
            << "the first request after the resume acknowledges";

        // The next case starts on a fresh page and data folder.
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        std::filesystem::remove_all(archive);
        links.clear();
        memo.clear();
        cycles = 0;
        OnPaused = nullptr;
    }
}

// An archive file that cannot be written (its folder has become read-only)
// ends the recording with a memo line that names the file and the system's
// reason, not as a folder that could not be made. (A folder that stands at
// a file's name is another's and stays: the recording takes the next
// number, as ARecordingNeverReplacesAFileItDidNotWrite shows.)
TEST_F(ArchiveRecording, AFileThatCannotBeWrittenIsNamedWithTheSystemsReason)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    std::string blocked;
    std::unique_ptr<UnwritableFolder> shut;
    OnCycle = [&] {
        if (blocked.empty()) {
            blocked = ArchiveFolder() + "/000000/" + ArchiveFileName(0);
            ASSERT_TRUE(ForceDirectories(ArchiveFolder() + "/000000"));
            shut = std::make_unique<UnwritableFolder>(ArchiveFolder() + "/000000");
        }
        if (cycles > 40)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    if (!shut->Available())
        GTEST_SKIP() << "no folder can be made read-only here";
    ExpectPageAtRest();
    EXPECT_LT(MemoAt(1227), 0) << "the folders were made";
    const int at = MemoAt(6212);
    ASSERT_GE(at, 0);
    const std::string& line = memo[static_cast<size_t>(at)];
    EXPECT_NE(line.find(blocked + " ("), std::string::npos) << line;
    EXPECT_EQ(line.back(), ')') << line;
    EXPECT_GT(line.size(), line.find(blocked) + blocked.size() + 3) << "the system's reason: " << line;
    EXPECT_LT(cycles, 40) << "the failed write ended the recording";
}

// which maximum it exceeds, polls no sensor and makes no archive.
TEST_F(ArchiveRecording, AFieldTheRingCannotHoldIsNotRecorded)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    struct Case {
        int dimX, overlap;
        std::string maximum;
    };
    const Case cases[] = {{150, 0, "100"}, {10, 6, "5"}, {10, 10, "5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dimX) + "/" + std::to_string(c.overlap));
        Optionen->DimX = c.dimX;
        Optionen->Overlap = c.overlap;
        Connect();
        sim.ClearRecord();
        cycles = 0;
        OnCycle = [this] {
            if (cycles == 40)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        EXPECT_EQ(cycles, 0);
        EXPECT_TRUE(sim.Requests().empty()) << "no sensor polled";
        EXPECT_TRUE(ArchiveFolder().empty()) << "no archive made";
        ASSERT_FALSE(dialogs.Asked().empty());
        EXPECT_EQ(dialogs.Last().Text, Optionen->GetText(1222) + " " + c.maximum);
        EXPECT_GE(MemoAt(1222), 0);
        ExpectPageAtRest();
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            std::filesystem::remove_all(entry.path());
        memo.clear();
    }
}

// A switch of the language while an archive is recorded: the files of the
// archive go on naming the quantity as the first one does.
TEST_F(ArchiveRecording, TheFilesOfOneArchiveNameTheirQuantityAlike)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    bool switched = false;
    OnCycle = [&] {
        if (recording.ArchiveFileNumber == 1 && !switched) {
            switched = true;
            COptionen& o = *Optionen;
            ASSERT_TRUE(o.SetLanguage(o.Texts.Language == CTexts::German ? CTexts::English : CTexts::German));
            o.LocaliseControls(part->Label3->window());
            part->LanguageChanged();
        }
        if (recording.ArchiveFileNumber == 2)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_TRUE(switched);
    std::vector<std::string> quantityLines;
    for (const char* file : {"/000000/000000.qel", "/000000/000001.qel"}) {
        TStringList lines;
        ASSERT_TRUE(lines.LoadFromFile(ArchiveFolder() + file)) << file;
        ASSERT_GE(lines.Count(), 2);
        quantityLines.push_back(lines[lines.Count() - 2]);
    }
    EXPECT_EQ(quantityLines[1], quantityLines[0]);
}

// A recording left paused rests between its paused passes, as the
// single-file recording does, instead of going round at once: on the
// tests' clock each pass takes at least the rest of 20 ms.
TEST_F(ArchiveRecording, APausedRecordingRestsBetweenItsPasses)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    OnCycle = [&] {
        if (cycles == 1)
            part->Button_MonitorPause->click();
    };
    std::vector<uint64_t> passes;
    OnPaused = [&] {
        passes.push_back(clock.TickMs());
        if (passes.size() == 5)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_EQ(passes.size(), 5u);
    for (size_t k = 1; k < passes.size(); ++k)
        EXPECT_GE(passes[k] - passes[k - 1], 20u) << "paused pass " << k;
    ExpectPageAtRest();
}

// A streaming sensor sends blocks of 19 data sets, more than a third of a
// ring of 3 x (10 - overlap) columns. Every data set that arrives while the
// recording runs is archived, in the order it came: each file holds
// consecutive data sets and begins right behind the one before, less the
// overlap, so without overlap every data set is in exactly one file.
TEST_F(ArchiveRecording, StreamedBlocksReachTheArchiveWholeAndInOrder)
{
    const std::vector<std::vector<int>> files = RecordStreamedFiles(1, 12);
    // The last file holds what came after the one before, up to the stop.
    for (size_t f = 0; f + 1 < files.size(); ++f)
        ASSERT_EQ(files[f].size(), 10u);
    ASSERT_LE(files.back().size(), 10u);
    ExpectWholeAndInOrder(files, 0, files.size());
    for (size_t f = 1; f < files.size(); ++f)
        EXPECT_EQ(files[f].front(), files[f - 1].back()) << "file " << f << " shares one line";
}

TEST_F(ArchiveRecording, FilesWithoutOverlapHoldEveryDataSetOnce)
{
    const std::vector<std::vector<int>> files = RecordStreamedFiles(0, 7);
    ExpectWholeAndInOrder(files, 0, files.size());
    for (size_t f = 1; f < files.size(); ++f)
        EXPECT_EQ(files[f].front(), files[f - 1].back() + 1) << "file " << f;
}

// What the streaming sensor sends during a pause never reaches the archive:
// the recording drops it at the pause and at the resume, and goes on with
// what the sensor sends from the resume on. Until the pause takes effect
// (after the next file) the recording loses nothing.
TEST_F(ArchiveRecording, WhatAStreamingSensorSendsDuringAPauseIsDropped)
{
    StreamingSensor(10, 1);
    Connect();
    bool pressed = false;
    OnCycle = [&] {
        if (!pressed && recording.ArchiveFileNumber >= 1) {
            pressed = true;
            part->Button_MonitorPause->click();
        }
    };
    int pausedPasses = 0;
    int filesAtPause = -1;
    int pauseFirst = -1;
    int pauseEnd = -1;
    OnPaused = [&] {
        // Blocks sent while nobody listens, in the pass that drops them and
        // in the last one before the resume.
        if (pauseFirst < 0) {
            filesAtPause = recording.ArchiveFileNumber;
            pauseFirst = NextStreamed();
        }
        EXPECT_TRUE(SendMeasured(2));
        if (++pausedPasses == 2) {
            pauseEnd = NextStreamed();
            part->Button_MonitorPause->click();
            OnCycle = [&] {
                if (recording.ArchiveFileNumber >= 6)
                    part->Button_MonitorBreak->click();
            };
        }
    };
    part->Button_MonitorRun->click();
    ASSERT_EQ(pausedPasses, 2);
    ASSERT_GE(MemoAt(1232), 0) << "resumed";
    const std::vector<std::vector<int>> files = ArchivedDataSets();
    ASSERT_GE(files.size(), 6u);
    ExpectWholeAndInOrder(files, 0, static_cast<size_t>(filesAtPause));
    bool afterResume = false;
    for (size_t f = 0; f < files.size(); ++f)
        for (int set : files[f]) {
            EXPECT_FALSE(set >= pauseFirst && set < pauseEnd) << "file " << f << " holds data set " << set
                                                              << ", sent during the pause";
            afterResume = afterResume || set >= pauseEnd;
        }
    EXPECT_TRUE(afterResume) << "the recording went on after the resume";
}

// The streaming sensor sent data sets while the port was merely connected:
// the recording archives only what it sends after the start.
TEST_F(ArchiveRecording, AStreamRecordingArchivesOnlyWhatCameAfterTheStart)
{
    StreamingSensor(10, 0);
    Connect();
    ASSERT_TRUE(SendMeasured(2)); // data sets 0 to 37, before the start
    const int firstAfterStart = NextStreamed();
    RecordThreeFilesFrom(firstAfterStart);
}

// The streaming sensor measured more while the port was merely connected
// than the line could take, and kept the rest. Once the start has dropped
// what the line held, the sensor sends what it kept, each frame with the
// count it still holds behind it: none of that reaches the archive, which
// begins with the first data set measured after the start.
TEST_F(ArchiveRecording, WhatTheSensorHeldBackBeforeTheStartStaysOutOfTheArchive)
{
    StreamingSensor(10, 0);
    Connect();
    // From now on the sensor sends on its own, as far as the line takes;
    // it measures a block whenever the recording listens for one and it
    // has sent everything it had.
    feeder.disconnect();
    feeder.callOnTimeout([this] {
        if (port.ExpectedCount() == 0 || port.GetReceivedCount() != 0)
            return;
        bool empty = false;
        sim.Configure(0x01, [&](devsim::SimDevice& device) { empty = device.sensor.storedSets->kept == 0; });
        if (empty)
            Measure(19);
    });
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.sensor.storedSets->streams = true; });
    Measure(19 * 1000);
    // The window thread handles nothing meanwhile, so the program takes
    // nothing off the line: it fills, however slowly a loaded machine lets
    // the simulator write. The bound only keeps a broken test from hanging.
    bool held = false;
    int firstAfterStart = -1;
    const QDeadlineTimer bound(60000);
    for (;;) {
        sim.Configure(0x01, [&](devsim::SimDevice& device) {
            const devsim::SensorModel::StoredSets& sets = *device.sensor.storedSets;
            held = sets.lineFull;
            firstAfterStart = static_cast<int>(sets.oldest) + sets.kept;
        });
        if (held || bound.hasExpired())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(held) << "the line took everything the sensor measured";
    RecordThreeFilesFrom(firstAfterStart);
}

// Pause and stop, pressed while the recording listens to the stream, end
// that listen: the user ended the wait, so neither the memo nor the status
// row tells a failure of the sensor, and the recording goes on after the
// resume as before.
TEST_F(ArchiveRecording, PauseAndStopDuringAStreamListenTellNoDeviceFailure)
{
    StreamingSensor(10, 0);
    Connect();
    QPushButton* press = nullptr; // pressed at the next listen instead of sending
    feeder.disconnect();
    feeder.callOnTimeout([&] {
        if (port.ExpectedCount() == 0 || port.GetReceivedCount() != 0)
            return;
        if (QPushButton* button = std::exchange(press, nullptr))
            UserClick(button);
        else
            SendMeasured(3);
    });
    bool pausePressed = false;
    bool paused = false;
    OnCycle = [&] {
        if (!pausePressed && recording.ArchiveFileNumber >= 1 && !press) {
            pausePressed = true;
            press = part->Button_MonitorPause;
        }
        if (paused && recording.ArchiveFileNumber >= 3)
            press = part->Button_MonitorBreak;
    };
    bool resumePressed = false;
    OnPaused = [&] {
        paused = true;
        // The button is offered again once the pause took effect.
        if (!resumePressed && part->Button_MonitorPause->isEnabled()) {
            resumePressed = true;
            UserClick(part->Button_MonitorPause);
        }
    };
    UserClick(part->Button_MonitorRun);
    ASSERT_TRUE(paused);
    ASSERT_GE(MemoAt(1231), 0) << "paused";
    ASSERT_GE(MemoAt(1232), 0) << "resumed";
    ExpectPageAtRest();
    const std::string timeout = GetErrorText("", ErrorCode::Timeout);
    for (const std::string& line : memo)
        EXPECT_EQ(line.find(timeout), std::string::npos) << line;
    EXPECT_EQ(GetCell(part->Table_MonitorSensorStatus, 3, 1).find(timeout), std::string::npos);
    EXPECT_GE(ArchivedDataSets().size(), 3u);
}

// A pause takes effect after the next file; the data sets received and shown
// until then are archived after the resume, in every mode: streamed block
// reads, and the periodic reads of one sensor and of a range (their readings
// count up by one each cycle). Nothing the recording had is left out.
TEST_F(ArchiveRecording, DataSetsReceivedBeforeAPauseTookEffectAreArchived)
{
    enum Mode { Streamed, OneSensor, Range };
    struct Case {
        Mode mode;
        const char* name;
    };
    const Case cases[] = {{Streamed, "streamed blocks"}, {OneSensor, "one sensor, periodic"}, {Range, "a range, periodic"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionen& o = *Optionen;
        SetLineRecording(o, folder.Path(), 1, 4);
        o.Overlap = 0;
        std::function<int(double)> dataSetOf;
        int reading = 0;
        // The periodic sensors' next reading: one more each time it was taken.
        std::function<void()> nextReading = [] {};
        if (c.mode == Streamed) {
            StreamingSensor(10, 0);
            dataSetOf = [](double value) { return static_cast<int>(std::floor((value - 1000.0) / 3.0)); };
        } else {
            const std::vector<uint8_t> ids = c.mode == Range ? std::vector<uint8_t> {0x10, 0x11} : std::vector<uint8_t> {0x01};
            if (c.mode == Range) {
                sim.AddSensorBus(0x10, 0x11);
                o.SensorIdFirst = 0x10;
                o.SensorIdLast = 0x11;
                o.Methode = 0x12; // ADC 1 against the reference: 4 x the reading
                o.DimY = 2;
            } else {
                sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
                o.Methode = 0x12; // the second word of a type-1 answer
                o.DimY = 2;        // the reading, and a 0 beside it
            }
            nextReading = [this, ids, &reading] {
                ++reading;
                for (uint8_t id : ids)
                    sim.Configure(id, [&reading](devsim::SimDevice& device) {
                        for (uint8_t type : {1, 7})
                            device.sensor.measurementWords[type] = {1000, static_cast<uint16_t>(reading)};
                    });
            };
            nextReading();
            dataSetOf = [range = c.mode == Range](double first) { return static_cast<int>(std::lround(range ? first / 4 : first)); };
        }
        Connect();
        bool pressed = false;
        int newestShown = -1;
        int pausedPasses = 0;
        // The newest data set in the ring.
        auto newest = [&] {
            const int slot = CRecordingState::LineSlot(recording.RingIndex, 1, recording.RingLength);
            return dataSetOf(recording.RingColumns[static_cast<size_t>(slot)]->Get(0));
        };
        OnCycle = [&] {
            // A cycle that took the reading (not the one the pause took
            // effect in, which reads nothing) brings the next.
            if (c.mode != Streamed && newest() == reading)
                nextReading();
            if (!pressed && recording.ArchiveFileNumber >= 1) {
                pressed = true;
                part->Button_MonitorPause->click();
            }
            if (pausedPasses >= 2 && recording.ArchiveFileNumber >= 7)
                part->Button_MonitorBreak->click();
        };
        OnPaused = [&] {
            if (++pausedPasses == 1) {
                newestShown = newest(); // when the pause took effect
            } else if (pausedPasses == 2) {
                part->Button_MonitorPause->click();
            }
        };
        part->Button_MonitorRun->click();
        ASSERT_GE(pausedPasses, 2);
        ASSERT_GE(MemoAt(1232), 0) << "resumed";
        const std::vector<std::vector<int>> files = ArchivedDataSets(dataSetOf);
        ASSERT_GE(files.size(), 7u);
        std::set<int> archived;
        for (const std::vector<int>& file : files)
            archived.insert(file.begin(), file.end());
        for (int set = files[0].front(); set <= newestShown; ++set)
            EXPECT_TRUE(archived.count(set)) << "data set " << set << " was received before the pause took effect";
        EXPECT_GT(*archived.rbegin(), newestShown) << "the recording went on after the resume";
        if (c.mode != Streamed)
            ExpectWholeAndInOrder(files, 0, files.size());

        // The next case starts on a fresh page and data folder.
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        feeder.stop();
        feeder.disconnect();
        std::filesystem::remove_all(ArchiveFolder());
        links.clear();
        memo.clear();
        cycles = 0;
        OnPaused = nullptr;
        OnCycle = nullptr;
    }
}

// A 2D recording of four sensors at a period of 1 ms: the cycles take longer,
// and the live map is brought up to date only when the ring starts again,
// a whole pass after the last time. Each such display shows that whole
// pass: the map is the one a full drawing of the ring gives, not the grey
// picture of no new line with the digits of every pass written over it.
TEST_F(ArchiveRecording, AtAShortPeriodTheLiveMapShowsTheWholePassSinceItsLastDisplay)
{
    sim.AddSensorBus(0x10, 0x13);
    COptionen& o = *Optionen;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x13;
    o.Methode = 0x12;
    o.DimY = 4;
    o.MonitorTriggerValue = 1;
    o.RasterView = 1;
    o.ValueView = 1;
    o.StartPoint = 0;
    // Readings of 100 and 900 a pass in turn: 400 and 3600, blue and green.
    CFarbProfil profile;
    profile.SetEntryColor(0, 0xFF0000);
    profile.InsertThreshold(2000, 0x00FF00);
    struct ProfileGuard {
        CFarbProfil* saved = CurrentDrawProfile;
        ~ProfileGuard() { CurrentDrawProfile = saved; }
    } guard;
    CurrentDrawProfile = &profile;
    int pass = 0;
    auto nextPass = [&] {
        const uint16_t reading = ++pass % 2 ? 100 : 900;
        for (uint8_t id = 0x10; id <= 0x13; ++id)
            sim.Configure(id, [reading](devsim::SimDevice& device) { device.sensor.measurementWords[7] = {1000, reading}; });
    };
    nextPass();
    Connect();
    // Each byte of an answer takes a millisecond on the line: a cycle of
    // five requests takes far longer than its period.
    clock.PaceBytes(port, 1.0);
    // The 2D sheet of the recording, and a second one the whole ring is
    // drawn on for comparison; cells of 30 x 20 pixels.
    CViewPages live;
    CViewPages whole;
    for (CViewPages* pages : {&live, &whole}) {
        pages->SingleImage->resize(90, 60);
        pages->SingleImage->setPixmap(QPixmap(90, 60));
        pages->ImageFileSize->resize(90, 21);
        pages->ImageFileSize->setPixmap(QPixmap(90, 21));
    }
    part->ShowRecordingImageOn(live);
    CLiveFieldImage wholeDrawing(recording, whole);
    CLiveFieldImage::Settings settings;
    settings.Geometry = RecordingGeometry::From(o);
    settings.StartPoint = o.StartPoint;
    settings.RasterView = o.RasterView;
    settings.ValueView = o.ValueView;
    std::vector<int> displayedAt;
    std::vector<int> stale;
    shell.onDraw = [&](int code) {
        part->DrawRecordingLines(code, settings);
        if (code < 0)
            return;
        displayedAt.push_back(recording.RingIndex);
        wholeDrawing.DrawFieldImage(0, settings);
        if (live.SingleImage->pixmap().toImage() != whole.SingleImage->pixmap().toImage())
            stale.push_back(static_cast<int>(displayedAt.size()));
    };
    OnCycle = [&] {
        nextPass();
        if (displayedAt.size() >= 5)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_GE(displayedAt.size(), 5u);
    for (size_t k = 0; k < displayedAt.size(); ++k)
        EXPECT_EQ(displayedAt[k], 1) << "display " << k << " came once a pass, when the ring started again";
    EXPECT_TRUE(stale.empty()) << "display " << stale.front() << " does not show the pass before it";
}

// Block reads of a sensor's sub-sensors 1E to 20: the request asks for
// (n - n / 16) = 3 values a data set, and the sensor answers that many (data
// set m holds 1000 + 3m, 1001 + 3m and 1002 + 3m). Every recorded line holds
// the three values of one data set, whichever data set it is.
TEST_F(ArchiveRecording, SubSensorRangeAcrossAnIdEndingInFKeepsEachValueInItsRow)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) {
        device.MakeSensor();
        device.sensor.storedSets = devsim::SensorModel::StoredSets {};
        device.sensor.storedSets->kept = 10;
        device.sensor.storedSets->measuredPerRequest = 10;
    });
    COptionen& o = *Optionen;
    o.SubSensorIdFirst = 0x1E;
    o.SubSensorIdLast = 0x20;
    o.Methode = 0x12; // direct frequency index
    o.MonitorTrigger = 0; // the sensor keeps triggered data sets
    o.MonitorTriggerValue = -1;
    o.DimX = 6;
    o.DimY = 3;
    Connect();
    OnCycle = [this] {
        if (recording.ArchiveFileNumber == 2)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    const std::string archive = ArchiveFolder();
    ASSERT_FALSE(archive.empty());
    for (const char* file : {"/000000/000000.qel", "/000000/000001.qel"}) {
        SCOPED_TRACE(file);
        CQelDatei project(archive + file, CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        const CMessfeld& field = *project.Fields[0];
        ASSERT_EQ(field.Columns, 6);
        ASSERT_EQ(field.Rows, 3);
        for (int x = 0; x < field.Columns; ++x) {
            std::vector<double> line;
            for (int y = 0; y < field.Rows; ++y)
                line.push_back(field.Values[static_cast<size_t>(x)][static_cast<size_t>(y)]);
            std::sort(line.begin(), line.end());
            const double first = line[0];
            EXPECT_EQ(std::fmod(first - 1000.0, 3.0), 0.0) << "line " << x << " begins a data set";
            EXPECT_EQ(line, (std::vector<double> {first, first + 1, first + 2})) << "line " << x;
        }
    }
}

// The settings dialog's automatic calibration during a recording of three
// polled sensors: sensor 11 misses one of the newest four readings, sensor
// 12 answers none. The failed readings stay out of the means, and sensor 12
// keeps the offset typed for it.
TEST_F(ArchiveRecording, AutomaticCalibrationLeavesFailedReadingsOut)
{
    sim.AddSensorBus(0x10, 0x12);
    sim.Configure(0x12, [](devsim::SimDevice& device) { device.silentCommands.insert('@'); });
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    o.Visualisation = 0;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x12;
    o.Methode = 0x12; // ADC 1 of a type-7 poll: 702 x 4000 / 701
    o.DimY = 3;
    o.DimX = 4;
    Connect();
    TMonitorOptionForm form;
    form.Recording = &recording;
    form.LoadFromOptions();
    double mean = 0;
    bool silent11 = false;
    // A measurement poll nobody answers times out at once on the test
    // clock (the polls for the serial numbers are answered).
    clock.TimeOutUnanswered(
        sim,
        [&, measuring = false](size_t, const devsim::Frame& f) mutable {
            if (f.dest == 0xFF)
                measuring = !f.payload.empty() && f.payload[0] == '@';
            return measuring && f.payload == devsim::Bytes {0x80} && (f.dest == 0x12 || (f.dest == 0x11 && silent11));
        },
        2000);
    OnCycle = [&] {
        auto silent = [&](bool on) {
            silent11 = on;
            sim.Configure(0x11, [on](devsim::SimDevice& device) {
                if (on)
                    device.silentCommands.insert('@');
                else
                    device.silentCommands.clear();
            });
        };
        if (cycles == 3)
            silent(true); // the fourth reading of sensor 11 fails
        if (cycles == 4)
            silent(false);
        if (cycles == 6) {
            form.Button_setABCdefaults->click();
            SetCell(form.Table_Abgleich, 3, 3, "7");
            mean = recording.LiveFieldMean;
            form.Button_AutoCalibABC->click();
            part->Button_MonitorBreak->click();
        }
    };
    part->Button_MonitorRun->click();
    ASSERT_EQ(cycles, 6);
    const std::string offset = IntToStr(static_cast<long long>(std::trunc(mean - 702 * 4000 / 701)));
    EXPECT_EQ(GetCell(form.Table_Abgleich, 3, 1), offset);
    EXPECT_EQ(GetCell(form.Table_Abgleich, 3, 2), offset) << "the mean of its three readings";
    EXPECT_EQ(GetCell(form.Table_Abgleich, 3, 3), "7") << "no reading, no new offset";
    EXPECT_EQ(o.Offset.substr(0, 2 * offset.size() + 4), offset + " " + offset + " 7 ");
}

// A single-file recording after an archive recording: the archive's ring
// length does not carry over. Block reads bring 59 data sets of one
// sub-sensor a cycle, more than the archive's ring of 3 x 10 held; every
// one of them is a line of the file.
TEST_F(ArchiveRecording, SingleFilesAfterAnArchiveKeepEveryLine)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    COptionen& o = *Optionen;
    o.DimX = 10;
    Connect();
    OnCycle = [this] {
        if (recording.ArchiveFileNumber == 1)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_EQ(recording.RingWrapAt, 30);

    o.EnableArchiv = 2;
    o.SubSensorIdFirst = o.SubSensorIdLast = 0x10;
    o.Methode = 0x12;
    o.MonitorTrigger = 0; // block reads of the data sets the sensor keeps
    o.MonitorTriggerValue = -1;
    auto answer = [this](std::optional<int> records) {
        sim.Configure(0x01, [records](devsim::SimDevice& device) { device.sensor.blockRecords = records; });
    };
    cycles = 0;
    OnCycle = [&] {
        // 59 data sets, none (the field ends), 59 again: the file is written.
        if (cycles == 1)
            answer(0);
        if (cycles == 2)
            answer(std::nullopt);
        if (recording.FileCounter == 1)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_EQ(cycles, 3);
    std::string file;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        if (entry.path().filename().string().substr(0, 7) == "000000_")
            file = entry.path().string();
    ASSERT_FALSE(file.empty());
    CQelDatei project(file, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    const CMessfeld& field = *project.Fields[0];
    ASSERT_EQ(field.Columns, 2 * 59) << "every data set of both reads";
    for (int x = 0; x < field.Columns; ++x)
        EXPECT_EQ(field.Values[static_cast<size_t>(x)][0], 1000 + x % 59) << "line " << x;
}

// Two channels of a polled range, as an older settings file may hold them:
// each sensor row records one value, so neither the archive nor the single
// files record them; the start says so and polls no sensor.
TEST_F(ArchiveRecording, TwoChannelsOfARangeAreNotRecorded)
{
    sim.AddSensorBus(0x10, 0x11);
    COptionen& o = *Optionen;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x11;
    o.Methode = 0x16; // channels 1 and 2
    o.DimY = 2;
    for (int archiving : {1, 2}) {
        SCOPED_TRACE(archiving);
        o.EnableArchiv = archiving;
        Connect();
        sim.ClearRecord();
        cycles = 0;
        OnCycle = [this] { part->Button_MonitorBreak->click(); };
        part->Button_MonitorRun->click();
        EXPECT_EQ(cycles, 0);
        EXPECT_TRUE(recordingtest::RequestsOf(sim, '@').empty()) << "no measurement";
        ASSERT_FALSE(dialogs.Asked().empty());
        EXPECT_EQ(dialogs.Last().Text, Optionen->GetText(1223));
        EXPECT_GE(MemoAt(1223), 0);
        ExpectPageAtRest();
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        memo.clear();
    }
}

TEST_F(ArchiveRecording, ConnectFillsTheTuningSheetAndTheStartWritesTheChangedPeriod)
{
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    o.RasterX = 100;
    // Triggered calibrated reads have no method of their own: with the
    // communication vuz on the data sets are simulated.
    o.ComMonitor = true;
    o.SubSensorIdFirst = o.SubSensorIdLast = 0x10;
    // The archive and the single-file recording alike.
    for (int archiving : {1, 2}) {
        SCOPED_TRACE(archiving);
        o.EnableArchiv = archiving;
        TunableSensor();
        Connect();
        EXPECT_EQ(part->SubPagesMonitor->currentWidget(), part->PageSubMonitor_Tuning);
        EXPECT_FALSE(part->GroupBox_TuningSingleMC->isHidden());
        EXPECT_EQ(part->StringGrid_TuningList->Cell(2, 2), "10");
        EXPECT_EQ(GetCaption(part->Label_TuningValue), "60");

        part->TrackBar_TuningValue->SetPosition(256 - 20);
        EXPECT_EQ(part->StringGrid_TuningList->Cell(2, 2), "20");
        EXPECT_EQ(GetCaption(part->Label_TuningValue), "30");
        sim.ClearRecord();
        cycles = 0;
        OnCycle = [this] {
            EXPECT_FALSE(part->GroupBox_TuningSingleMC->isEnabled()) << "no tuning while measuring";
            if (cycles == 2)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        EXPECT_EQ(cycles, 2);
        int writes = 0;
        for (const devsim::Frame& frame : sim.Requests())
            if (!frame.payload.empty() && frame.payload[0] == 'M')
                ++writes;
        EXPECT_EQ(writes, 1);
        uint16_t setting6 = 0;
        sim.Configure(0x01, [&](devsim::SimDevice& device) { setting6 = device.sensor.settings[6]; });
        EXPECT_EQ(setting6, 0x1437) << "the low byte is kept";
        EXPECT_TRUE(part->GroupBox_TuningSingleMC->isEnabled()) << "sensor 1 can be tuned again";
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
    }
}

// One bus sensor whose measuring method (setting 0) is 2: with the sensor
// IDs 01 to 01 read periodically and shown as diagrams it is recorded, and
// the tuning page, empty, says why and names the settings that tune; with
// the triggered read of its sub-sensors 10 to 13 shown as a 2D plot of one
// layer, the moisture index of channel 1, the page fills, and the start
// writes the period chosen there and records.
TEST_F(ArchiveRecording, OneSensorIsTunedWithTheSettingsThePageNames)
{
    devsim::SensorBusProfile bus;
    bus.ids = {0x01};
    bus.settings[0] = 2;
    devsim::InstallSensorBus(sim, bus);
    COptionen& o = *Optionen;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.MonitorTriggerValue = 1000;
    o.Methode = 0x12;
    struct Case {
        const char* name;
        int trigger, visualisation, subFirst, subLast;
        bool tuned;
    };
    const Case cases[] = {{"periodic reads as diagrams", 2, 2, 0x10, 0x10, false},
                          {"triggered sub-sensors as a 2D plot", 1, 1, 0x10, 0x13, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        o.MonitorTrigger = c.trigger;
        o.Visualisation = c.visualisation;
        o.SubSensorIdFirst = c.subFirst;
        o.SubSensorIdLast = c.subLast;
        Connect();
        EXPECT_EQ(part->GroupBox_TuningSingleMC->isHidden(), !c.tuned);
        EXPECT_EQ(part->Label_TuningReason->isHidden(), c.tuned);
        if (!c.tuned) {
            const QString said = part->Label_TuningReason->text();
            EXPECT_EQ(said, AnsiToQString(CTuningPage::ReasonText(TuningBlock::NotOneLayer)));
            // And in the other language, switched at run time.
            ASSERT_TRUE(o.SetLanguage(o.Texts.Language == CTexts::German ? CTexts::English : CTexts::German));
            part->LanguageChanged();
            EXPECT_EQ(part->Label_TuningReason->text(), AnsiToQString(CTuningPage::ReasonText(TuningBlock::NotOneLayer)));
            EXPECT_NE(part->Label_TuningReason->text(), said);
        } else {
            part->TrackBar_TuningValue->SetPosition(256 - 20);
        }
        sim.ClearRecord();
        cycles = 0;
        OnCycle = [this] {
            if (cycles == 2)
                part->Button_MonitorBreak->click();
        };
        UserClick(part->Button_MonitorRun);
        EXPECT_EQ(cycles, 2) << "recorded";
        uint16_t setting6 = 0;
        sim.Configure(0x01, [&](devsim::SimDevice& device) { setting6 = device.sensor.settings[6]; });
        EXPECT_EQ(setting6, c.tuned ? 0x1437 : 0x0A37);
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
    }
}

// The list is read from sensor 01 and its period changed; then the
// monitor's settings name sensor 05 (the options changed while the port
// stayed open). The start measures sensor 05 and writes neither sensor: the
// period was meant for sensor 01, and the list now shows sensor 05's.
TEST_F(ArchiveRecording, APeriodChangedForOneSensorIsNotWrittenIntoAnotherTheSettingsNameLater)
{
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    o.RasterX = 100;
    o.ComMonitor = true;
    o.SubSensorIdFirst = o.SubSensorIdLast = 0x10;
    o.EnableArchiv = 1;
    TunableSensor();
    sim.Configure(0x05, [](devsim::SimDevice& device) {
        device.MakeSensor();
        device.sensor.settings[0] = 2;
        device.sensor.settings[6] = 0x0537;
    });
    Connect();
    ASSERT_FALSE(part->GroupBox_TuningSingleMC->isHidden());
    ASSERT_EQ(part->StringGrid_TuningList->Cell(2, 2), "10");
    part->TrackBar_TuningValue->SetPosition(256 - 20);
    ASSERT_EQ(part->StringGrid_TuningList->Cell(2, 2), "20");

    o.SensorIdFirst = o.SensorIdLast = 0x05;
    sim.ClearRecord();
    cycles = 0;
    OnCycle = [this] {
        if (cycles == 2)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(cycles, 2);
    for (const devsim::Frame& frame : sim.Requests())
        EXPECT_TRUE(frame.payload.empty() || frame.payload[0] != 'M') << "no setting written";
    for (const uint8_t id : {uint8_t(0x01), uint8_t(0x05)}) {
        uint16_t setting6 = 0;
        sim.Configure(id, [&](devsim::SimDevice& device) { setting6 = device.sensor.settings[6]; });
        EXPECT_EQ(setting6, id == 0x01 ? 0x0A37 : 0x0537) << int(id);
    }
    EXPECT_EQ(part->StringGrid_TuningList->Cell(2, 2), "5") << "the list shows the sensor measured now";
    EXPECT_FALSE(part->GroupBox_TuningSingleMC->isHidden());
    EXPECT_TRUE(part->GroupBox_TuningSingleMC->isEnabled()) << "sensor 5 can be tuned";
}

// Simulated data sets (the communication vuz on, a read without a method of
// its own) at no period, archived with nothing shown: every cycle lets the
// window's messages through, so a click on stop that waits in the queue
// ends the recording.
TEST_F(ArchiveRecording, ASimulatedRecordingAtNoPeriodLetsTheStopClickThrough)
{
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    o.MonitorTriggerValue = -1;
    o.ComMonitor = true;
    o.Visualisation = 0;
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    Connect();
    cycles = 0;
    constexpr int kGuard = 400;
    OnCycle = [this] {
        if (cycles == 1) {
            QTimer::singleShot(0, part->Button_MonitorBreak, [this] { UserClick(part->Button_MonitorBreak); });
        } else if (cycles == kGuard) {
            part->Button_MonitorBreak->click();
        }
    };
    part->Button_MonitorRun->click();
    EXPECT_GE(cycles, 1);
    EXPECT_LT(cycles, kGuard) << "the stop click waited in the queue";
}

// The filled tuning sheet follows a switch of the language as the main
// window runs it: the header, the names and the notes of its rows, and the
// name above the value.
TEST_F(ArchiveRecording, TheTuningSheetSpeaksTheLanguageSwitchedTo)
{
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    TunableSensor();
    Connect();
    ASSERT_FALSE(part->GroupBox_TuningSingleMC->isHidden());
    const int other = o.Texts.Language == CTexts::German ? CTexts::English : CTexts::German;
    ASSERT_TRUE(o.SetLanguage(other));
    o.LocaliseControls(part->StringGrid_TuningList->window());
    part->LanguageChanged();
    const TStringGrid& list = *part->StringGrid_TuningList;
    EXPECT_EQ(list.Cell(0, 0), o.GetText(1576));
    EXPECT_EQ(list.Cell(1, 1), o.GetText(1582));
    EXPECT_EQ(list.Cell(5, 1), o.GetText(1583));
    EXPECT_EQ(list.Cell(1, 2), o.GetText(1584));
    EXPECT_EQ(list.Cell(5, 2), o.GetText(1585));
    EXPECT_EQ(list.Cell(1, 3), o.GetText(1586));
    EXPECT_EQ(GetCaption(part->Label_TuningName), o.GetText(1586));
    EXPECT_EQ(list.Cell(2, 2), "10") << "the values stay";
}

// A diagram recording of two sensors of which the second (started as the
// simulator's --silent sensor) answers no measurement: its panel shows the
// missing reading as "?", its curve holds gaps only, its mean has no
// reading, and the value range is that of the first sensor's readings.
TEST_F(ArchiveRecording, FailedReadingsShowAsMissingInTheDiagram)
{
    devsim::SensorBusProfile bus;
    bus.ids = {0x10, 0x11};
    bus.silent = {0x11};
    devsim::InstallSensorBus(sim, bus);
    clock.TimeOutUnanswered(sim, recordingtest::MeasurementPolls(0x11, 0x11), 2000);
    COptionen& o = *Optionen;
    // Without archiving every cycle shows its values, however long the
    // silent sensor's time-out makes it.
    o.EnableArchiv = 0;
    o.Visualisation = 2;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x11;
    o.Methode = 0x12;
    o.DimY = 2;
    for (size_t c = 0; c < 2; ++c) {
        // Period 3, main chart, the current value marked.
        o.DiagramGraphs[c].Clear();
        for (const char* field : {"S", "u", "3", "1", "-1", "1"})
            o.DiagramGraphs[c].Add(field);
    }
    Connect();
    OnCycle = [this] {
        if (cycles < 4)
            return;
        const CGraphControl& measured = *part->GraphControls[0];
        const CGraphControl& silent = *part->GraphControls[1];
        EXPECT_EQ(GetCaption(silent.ValueLabel), "?");
        EXPECT_EQ(GetCaption(silent.MeanLabel), "??");
        const CChartSeries& gaps = *part->ChannelSeries(1);
        ASSERT_EQ(gaps.Count(), 4);
        for (int i = 0; i < gaps.Count(); ++i)
            EXPECT_TRUE(std::isnan(gaps.YValue(i))) << i;
        double low = 0;
        double high = 0;
        EXPECT_FALSE(gaps.YValues().Range(low, high));

        const CChartSeries& readings = *part->ChannelSeries(0);
        ASSERT_TRUE(readings.YValues().Range(low, high));
        EXPECT_LT(high, 100000.0);
        EXPECT_NE(GetCaption(measured.ValueLabel), "?");
        // The mean of the first sensor's last three readings.
        const double mean = (readings.YValue(1) + readings.YValue(2) + readings.YValue(3)) / 3;
        EXPECT_DOUBLE_EQ(measured.Sum.Mean(), mean);
        EXPECT_EQ(recording.LiveFieldMin, low);
        EXPECT_EQ(recording.LiveFieldMax, high);
        EXPECT_EQ(GetCaption(part->Label_Max), "max:" + FloatToStr(high));
        part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(cycles, 4);
}

// Sensor 10 stalls on one measurement poll past its time-out and answers
// late, once the next request is on its way: sensor 10 is polled again and
// its late answer, the result it keeps, is its reading; its answer to the
// poll sent again is passed over, and sensor 11's reading of that cycle is
// recorded.
TEST_F(ArchiveRecording, ALateAnswerOfOneSensorLeavesTheNextSensorsReading)
{
    sim.AddSensorBus(0x10, 0x11);
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    o.Visualisation = 2;
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x11;
    o.Methode = 0x12;
    o.DimY = 2;
    Connect();
    bool released = false;
    uint64_t writtenAtTimeOut = 0;
    OnCycle = [&] {
        if (cycles == 2) {
            // The next cycle's first poll is sensor 10's.
            sim.ReactTo({0x80}, spoiled::Stalled());
            clock.When([&] { return sim.Holding() && port.Codec->AddressedPeer() == 0x10 && port.ExpectedCount() != 0; },
                       [&] {
                           writtenAtTimeOut = CComPort::BytesWrittenToLine();
                           clock.Advance(10000);
                       });
            clock.When(
                [&] {
                    return sim.Holding() && writtenAtTimeOut > 0 && CComPort::BytesWrittenToLine() > writtenAtTimeOut
                           && port.ExpectedCount() != 0;
                },
                [&] {
                    sim.ReleaseHeld();
                    released = true;
                });
        }
        if (cycles == 3) {
            EXPECT_TRUE(released);
            EXPECT_NE(GetCaption(part->GraphControls[0]->ValueLabel), "?") << "sensor 10 was polled again";
            EXPECT_NE(GetCaption(part->GraphControls[1]->ValueLabel), "?") << "sensor 11's answer was refused";
            part->Button_MonitorBreak->click();
        }
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(cycles, 3);
    const std::string wrongSender = GetErrorText("", ErrorCode::FrameWrongSender);
    for (const std::string& line : memo)
        EXPECT_EQ(line.find(wrongSender), std::string::npos) << line;
    clock.EndWatches();
}

// A list filled at one connection is no list for the next: after the
// disconnect, and at a connection with the stream trigger (which reads no
// list), the group is hidden and disabled and a start writes no period.
TEST_F(ArchiveRecording, TuningGroupFilledEarlierIsGoneAfterADisconnectAndWithTheStreamTrigger)
{
    COptionen& o = *Optionen;
    o.MonitorTrigger = 1;
    o.RasterX = 100;
    TunableSensor();
    Connect();
    ASSERT_FALSE(part->GroupBox_TuningSingleMC->isHidden());
    part->TrackBar_TuningValue->SetPosition(256 - 20);
    ASSERT_EQ(part->StringGrid_TuningList->Cell(2, 2), "20");

    part->Button_MonitorConnect->click(); // disconnects
    ASSERT_FALSE(port.Connected);
    EXPECT_TRUE(part->GroupBox_TuningSingleMC->isHidden());
    EXPECT_FALSE(part->GroupBox_TuningSingleMC->isEnabled());
    EXPECT_EQ(part->SubPagesMonitor->currentWidget(), part->PageSubMonitor_Status);

    o.MonitorTrigger = 3;
    part->Button_MonitorConnect->click();
    ASSERT_TRUE(port.Connected);
    EXPECT_TRUE(part->GroupBox_TuningSingleMC->isHidden());
    EXPECT_FALSE(part->GroupBox_TuningSingleMC->isEnabled());
    // What a start or a resume writes of the page.
    sim.ClearRecord();
    EXPECT_FALSE(part->ReadTuningChanges());
    for (const devsim::Frame& frame : sim.Requests())
        EXPECT_TRUE(frame.payload.empty() || frame.payload[0] != 'M') << "no setting written";
    // The end of a recording enables no hidden group.
    part->RestoreControls(true);
    EXPECT_FALSE(part->GroupBox_TuningSingleMC->isEnabled());
}

// "Monitor beenden" loses nothing: the data sets received after the last
// file (those a pause holds for the next pass too) go into one last, shorter
// file, stopped while running, while paused, and right after a resume,
// before the next reading. One sensor read periodically, its reading one
// more each cycle.
TEST_F(ArchiveRecording, AStopArchivesEveryDataSetReceivedBeforeIt)
{
    enum When { Running, Paused, Resumed };
    struct Case {
        When when;
        const char* name;
    };
    const Case cases[] = {{Running, "running"}, {Paused, "paused"}, {Resumed, "right after a resume"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        COptionen& o = *Optionen;
        SetLineRecording(o, folder.Path(), 1, 4);
        o.Overlap = 0;
        o.Methode = 0x12; // the second word of a type-1 answer
        o.DimY = 2;        // the reading, and a 0 beside it
        sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
        int reading = 0;
        auto nextReading = [&] {
            ++reading;
            sim.Configure(0x01, [&reading](devsim::SimDevice& device) {
                device.sensor.measurementWords[1] = {1000, static_cast<uint16_t>(reading)};
            });
        };
        nextReading();
        Connect();
        auto newest = [&] {
            const int slot = CRecordingState::LineSlot(recording.RingIndex, 1, recording.RingLength);
            return static_cast<int>(std::lround(recording.RingColumns[static_cast<size_t>(slot)]->Get(0)));
        };
        int lastReceived = -1;
        bool pausePressed = false;
        int pausedPasses = 0;
        OnCycle = [&] {
            if (newest() == reading)
                nextReading();
            if (recording.ArchiveFileNumber < 2)
                return;
            if (c.when == Running && lastReceived < 0) {
                lastReceived = newest();
                part->Button_MonitorBreak->click();
            } else if (c.when != Running && !pausePressed) {
                pausePressed = true;
                part->Button_MonitorPause->click();
            }
        };
        OnPaused = [&] {
            ++pausedPasses;
            if (pausedPasses == 1) {
                lastReceived = newest();
                if (c.when == Paused)
                    part->Button_MonitorBreak->click();
            } else if (pausedPasses == 2 && c.when == Resumed) {
                // The button is offered again once the pause took effect.
                // The stop follows once the resume has held the data sets
                // for the next pass.
                part->Button_MonitorPause->click();
            }
        };
        shell.onViewMenus = [&](bool on) {
            if (on && OnPaused)
                OnPaused();
            if (!on && c.when == Resumed && pausedPasses > 0)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        ASSERT_GT(lastReceived, 0);
        ExpectPageAtRest();
        const std::vector<std::vector<int>> files =
            ArchivedDataSets([](double value) { return static_cast<int>(std::lround(value)); });
        ASSERT_GE(files.size(), 3u);
        std::vector<int> archived;
        for (const std::vector<int>& file : files)
            archived.insert(archived.end(), file.begin(), file.end());
        ASSERT_GE(archived.front(), 1);
        ASSERT_LT(lastReceived, 1000);
        std::vector<int> received;
        for (int set = archived.front(); set <= lastReceived; ++set)
            received.push_back(set);
        EXPECT_EQ(archived, received) << "every data set up to the stop, once, in order";
        EXPECT_EQ(links.size(), 1u);

        // The next case starts on a fresh page and data folder.
        part.reset();
        recordingtest::DisconnectSimulatedPort(port);
        std::filesystem::remove_all(ArchiveFolder());
        links.clear();
        memo.clear();
        cycles = 0;
        OnPaused = nullptr;
        OnCycle = nullptr;
        shell.onViewMenus = nullptr;
    }
}

// With the communication log on, each paused pass of a stream recording
// writes the purge of the line into the log, and that lets the window's
// waiting messages through: a resume clicked then resumes the recording; it
// is not lost under the paused state the pass shows.
TEST_F(ArchiveRecording, AResumeClickedWhileThePausedPassWritesTheCommunicationLogResumes)
{
    StreamingSensor(10, 0);
    port.VuzOn = true; // the general options' communication log, as the main window sets it
    Connect();
    bool pausePressed = false;
    OnCycle = [&] {
        if (!pausePressed && recording.ArchiveFileNumber >= 1) {
            pausePressed = true;
            UserClick(part->Button_MonitorPause);
        }
        if (MemoAt(1232) >= 0 && recording.ArchiveFileNumber >= 3)
            UserClick(part->Button_MonitorBreak);
    };
    int pausedPasses = 0;
    constexpr int kGiveUp = 200;
    shell.onDraw = [&](int code) {
        if (code != -2)
            return;
        // The end of a paused pass: the click waits in the queue and comes
        // through in the next pass, with the first messages let through.
        if (++pausedPasses == 1)
            QTimer::singleShot(0, part->Button_MonitorPause, [this] { UserClick(part->Button_MonitorPause); });
        else if (pausedPasses == kGiveUp)
            UserClick(part->Button_MonitorBreak);
    };
    UserClick(part->Button_MonitorRun);
    ASSERT_GE(pausedPasses, 1);
    EXPECT_GE(MemoAt(1232), 0) << "resumed";
    EXPECT_LT(pausedPasses, kGiveUp) << "the recording stayed paused";
    EXPECT_GE(ArchivedDataSets().size(), 3u);
    ExpectPageAtRest();
}

} // namespace

// A sensor that holds some 800 data sets when the recording starts, behind
// a line of its own 4800 baud: reading them takes seconds, during which the
// sensor measures more. The archive leaves out exactly what it held at the
// start and keeps every data set measured after, each stamped when it was
// measured.
TEST_F(ArchiveRecording, ABacklogBeyondTheSensorsCountLeavesOutOnlyWhatItHeldAtTheStart)
{
    SensorBehindASlowLine(800);
    Connect();
    OnCycle = [this] {
        if (recording.ArchiveFileNumber >= 12)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    const uint32_t first = HeldAtTheStart();
    ASSERT_GE(first, 800u);
    ExpectEverySetAtItsTime(ArchivedStampedSets(), static_cast<int>(first), 800);
}

// The answer to the sensor's measurement period, asked when its count of
// held data sets stands at its top, is spoiled once on the line: it is asked
// again, and the archive keeps every data set measured after the start,
// each at its time. Spoiled every time it is asked, the period is not known:
// nothing measured after the start is lost all the same, and the status row
// and the memo say that the times are estimated.
TEST_F(ArchiveRecording, ASpoiledAnswerToTheSensorsPeriodCostsNoDataSetMeasuredAfterTheStart)
{
    const struct {
        const char* name;
        devsim::Reaction reaction;
        int times;
    } cases[] = {
        {"flipped", spoiled::Flipped(), 1},
        {"dropped", spoiled::Dropped(), 1},
        {"cut", spoiled::Cut(5), 1},
        {"flipped every time", spoiled::Flipped(), 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SensorBehindASlowLine(800);
        sim.ReactTo({'A', 6}, c.reaction, c.times);
        // The line's time passes while the program waits out the time-out
        // of a spoiled answer to the period request.
        TimeOutWhenTheLineIsQuiet();
        Connect();
        OnCycle = [this] {
            if (recording.ArchiveFileNumber >= 12)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        const int first = static_cast<int>(HeldAtTheStart());
        ASSERT_GE(first, 800);
        const std::vector<StampedSet> sets = ArchivedStampedSets();
        const std::string estimated = InterfaceText("Messzeitpunkte gesch\xE4tzt", "measuring times estimated");
        const bool told = std::any_of(memo.begin(), memo.end(), [&](const std::string& line) {
            return line.find(estimated) != std::string::npos;
        });
        if (c.times == 1) {
            ExpectEverySetAtItsTime(sets, first, 800);
            EXPECT_FALSE(told);
        } else {
            ASSERT_FALSE(sets.empty());
            EXPECT_LE(sets.front().set, first) << "the first data set measured after the start is kept";
            for (size_t i = 1; i < sets.size(); ++i)
                EXPECT_EQ(sets[i].set, sets[i - 1].set + 1) << "line " << i;
            EXPECT_TRUE(told);
            EXPECT_NE(GetCell(part->Table_MonitorSensorStatus, 3, 1).find(estimated), std::string::npos);
        }

        NextCaseOnAFreshLine();
    }
}

// One answer spoiled on the line (flipped, dropped, cut, or come only after
// the program's time-out) at each request of a block read's start in turn,
// the sensor holding a backlog beyond its count: every data set measured
// after the start reaches the archive once, in order. The counts per case
// are written out.
TEST_F(ArchiveRecording, EveryDataSetMeasuredAfterTheStartIsArchivedWithOneSpoiledAnswerAtTheStart)
{
    constexpr int kStartRequests = 8;
    const struct {
        const char* name;
        devsim::Reaction reaction;
    } spoils[] = {{"flipped", spoiled::Flipped()},
                  {"dropped", spoiled::Dropped()},
                  {"cut", spoiled::Cut(5)},
                  {"late", spoiled::Stalled()}};
    for (int k = 0; k < kStartRequests; ++k) {
        for (const auto& spoil : spoils) {
            const std::string name = "request " + std::to_string(k + 1) + " " + spoil.name;
            SCOPED_TRACE(name);
            SensorBehindASlowLine(800);
            Connect();
            const size_t spoiledAt = sim.RequestCount() + static_cast<size_t>(k);
            for (int n = 0; n < k; ++n)
                sim.QueueReaction(devsim::Reaction {});
            sim.QueueReaction(spoil.reaction);
            // The line's time passes while the program waits out a
            // time-out.
            TimeOutWhenTheLineIsQuiet();
            std::string spoiledRequest;
            OnCycle = [&] {
                if (recording.ArchiveFileNumber >= 12)
                    part->Button_MonitorBreak->click();
            };
            part->Button_MonitorRun->click();
            const std::vector<devsim::Frame> requests = sim.Requests();
            if (spoiledAt < requests.size() && !requests[spoiledAt].payload.empty())
                spoiledRequest = std::string(1, static_cast<char>(requests[spoiledAt].payload[0]));
            const int first = static_cast<int>(HeldAtTheStart());
            const std::vector<StampedSet> sets = ArchivedStampedSets();
            int measuredAfter = 0;
            int archivedAfter = 0;
            if (!sets.empty()) {
                measuredAfter = sets.back().set - first + 1;
                std::set<int> seen;
                for (const StampedSet& set : sets)
                    if (set.set >= first && seen.insert(set.set).second)
                        ++archivedAfter;
            }
            std::cout << "[ counts   ] " << name << " ('" << spoiledRequest << "'): " << archivedAfter << " of "
                      << measuredAfter << " measured after the start archived, " << sets.size() << " lines" << std::endl;
            EXPECT_EQ(archivedAfter, measuredAfter);
            for (size_t i = 1; i < sets.size(); ++i)
                EXPECT_EQ(sets[i].set, sets[i - 1].set + 1) << "line " << i;

            NextCaseOnAFreshLine();
        }
    }
}

// The sensor does not hear a block read's request that acknowledges the
// block before it (once, and with its repeat too): asked again without
// acknowledging, it sends that block first again. The archive holds every
// data set measured after the start once, in order, and the block given
// again is taken as the answer to the request that brought it: each
// request without acknowledgement goes out once for each one unheard, not
// again after a further time-out.
TEST_F(ArchiveRecording, ABlockSentAgainAfterAnUnheardAcknowledgementIsArchivedOnce)
{
    for (int unheard : {1, 2}) {
        SCOPED_TRACE(unheard);
        SensorBehindASlowLine(50);
        Connect();
        const size_t before = sim.RequestCount();
        // The third block read acknowledges the second.
        sim.ReactTo({'y'}, devsim::Reaction {}, 2);
        sim.ReactTo({'y'}, devsim::Reaction::Of(devsim::Reaction::Unheard), unheard);
        TimeOutWhenTheLineIsQuiet();
        OnCycle = [this] {
            if (recording.ArchiveFileNumber >= 6)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
        const int first = static_cast<int>(HeldAtTheStart());
        const std::vector<StampedSet> sets = ArchivedStampedSets();
        ASSERT_FALSE(sets.empty());
        EXPECT_EQ(sets.front().set, first);
        for (size_t i = 1; i < sets.size(); ++i)
            EXPECT_EQ(sets[i].set, sets[i - 1].set + 1) << "line " << i;
        const std::vector<devsim::Frame> requests = sim.RequestsFrom(before);
        const auto unacknowledging = std::count_if(requests.begin(), requests.end(), [](const devsim::Frame& f) {
            return f.payload.size() == 4 && f.payload[0] == 'y' && (f.payload[3] & 0xC0) == 0;
        });
        EXPECT_EQ(unacknowledging, unheard);
        NextCaseOnAFreshLine();
    }
}

// A block read paused for ten seconds: the sensor measured on meanwhile,
// and what it measured then comes after the resume, each data set stamped
// when it was measured, not with the time of the resume.
TEST_F(ArchiveRecording, DataSetsMeasuredDuringAPauseKeepTheTimesTheyWereMeasured)
{
    SensorBehindASlowLine(0);
    Connect();
    bool pressed = false;
    uint64_t pausedAt = 0;
    bool resumed = false;
    OnCycle = [&] {
        if (recording.ArchiveFileNumber >= 2 && !pressed) {
            pressed = true;
            part->Button_MonitorPause->click();
        }
        if (resumed && recording.ArchiveFileNumber >= 16)
            part->Button_MonitorBreak->click();
    };
    OnPaused = [&] {
        if (pausedAt == 0)
            pausedAt = line.Micros();
        else if (!resumed && line.Micros() - pausedAt >= 10'000'000) {
            resumed = true;
            part->Button_MonitorPause->click();
        }
    };
    part->Button_MonitorRun->click();
    ASSERT_TRUE(resumed);
    const std::vector<StampedSet> sets = ArchivedStampedSets();
    ASSERT_GT(sets.size(), 140u) << "more than the pause's hundred data sets";
    ExpectEverySetAtItsTime(sets, static_cast<int>(HeldAtTheStart()), 0);
}

// The first listen of a stream, and the first after a resume, meet the end
// of a frame the sensor was sending (the line was joined in its middle):
// joining a running stream is no failure of the sensor. The memo and the
// status row say nothing about it, and every frame after it is archived.
TEST_F(ArchiveRecording, JoiningARunningStreamInTheMiddleOfAFrameIsNoFailure)
{
    StreamingSensor(10, 0);
    Connect();
    bool joinNext = true;
    int joined = 0;
    feeder.disconnect();
    feeder.callOnTimeout([&] {
        if (port.ExpectedCount() == 0 || port.GetReceivedCount() != 0)
            return;
        if (joinNext) {
            joinNext = false;
            ++joined;
            sim.Inject({0x01, 0x02, 0x12, 0x34, 0x56, 0x78, 0x9A, 0x03});
            return;
        }
        SendMeasured(3);
    });
    bool paused = false;
    OnCycle = [&] {
        if (!paused && recording.ArchiveFileNumber >= 2) {
            paused = true;
            part->Button_MonitorPause->click();
        }
        if (MemoAt(1232) >= 0 && recording.ArchiveFileNumber >= 5)
            part->Button_MonitorBreak->click();
    };
    bool resumed = false;
    OnPaused = [&] {
        if (!resumed && part->Button_MonitorPause->isEnabled()) {
            resumed = true;
            joinNext = true;
            part->Button_MonitorPause->click();
        }
    };
    part->Button_MonitorRun->click();
    feeder.stop();
    ASSERT_EQ(joined, 2) << "joined at the start and at the resume";
    ASSERT_GE(MemoAt(1232), 0) << "resumed";
    const std::string wrongStart = GetErrorText("", ErrorCode::FrameStart);
    for (const std::string& line : memo)
        EXPECT_EQ(line.find(wrongStart), std::string::npos) << line;
    EXPECT_GE(ArchivedDataSets().size(), 5u);
    EXPECT_EQ(GetCell(part->Table_MonitorSensorStatus, 3, 1).find(wrongStart), std::string::npos);
}

// A block read's first cycle asks the sensor only for its count and brings
// no data set: the live diagram shows nothing for it, and from then on only
// lines that hold a measurement, each once. Its time axis and its range
// hold the recording's readings alone.
TEST_F(ArchiveRecording, TheLiveDiagramOfABlockReadShowsOnlyMeasuredLines)
{
    SensorBehindASlowLine(0);
    COptionen& o = *Optionen;
    // Period 3, main chart, the current value marked.
    o.DiagramGraphs[0].Clear();
    for (const char* field : {"S", "u", "3", "1", "-1", "1"})
        o.DiagramGraphs[0].Add(field);
    Connect();
    // The sensor has just sent what it held: at the start it holds none.
    sim.Configure(0x01, [](devsim::SimDevice& device) {
        device.sensor.storedSets->kept = 0;
        device.sensor.storedSets->dueMs = 0;
    });
    const double started = Now();
    OnCycle = [&] {
        if (cycles < 5)
            return;
        const CChartSeries& readings = *part->ChannelSeries(0);
        EXPECT_GE(readings.Count(), 1);
        for (int i = 0; i < readings.Count(); ++i) {
            EXPECT_GE(readings.XValue(i), started) << "point " << i << " lies before the recording";
            EXPECT_GE(readings.YValue(i), 1000.0) << "point " << i << " holds no measurement";
        }
        EXPECT_NE(GetCaption(part->Label_Min), "min:0");
        part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    EXPECT_EQ(cycles, 5);
}

// Another program writes a file of the archive's next number into its
// folder while the recording runs, and an earlier single-file recording of
// the same second holds the name the next one begins with: neither file is
// replaced; each recording takes the next name no file holds.
TEST_F(ArchiveRecording, ARecordingNeverReplacesAFileItDidNotWrite)
{
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    COptionen& o = *Optionen;
    o.DimX = 10;
    Connect();
    const std::string foreign = "written by another program\r\n";
    std::string foreignPath;
    OnCycle = [&] {
        if (recording.ArchiveFileNumber == 1 && foreignPath.empty()) {
            foreignPath = ArchiveFolder() + "/000000/" + ArchiveFileName(2);
            std::ofstream(foreignPath, std::ios::binary) << foreign;
        }
        if (recording.ArchiveFileNumber == 4)
            part->Button_MonitorBreak->click();
    };
    part->Button_MonitorRun->click();
    ASSERT_FALSE(foreignPath.empty());
    std::ifstream in(foreignPath, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), foreign);
    for (int number : {0, 1, 3}) {
        CQelDatei project(ArchiveFolder() + "/000000/" + ArchiveFileName(number), CQelDatei::UnreadReport::Keep);
        EXPECT_EQ(project.Fields.size(), 1u) << number;
    }
    // The protocol names the file passed, and the archive opens with the
    // records around it, naming it.
    EXPECT_EQ(std::count_if(memo.begin(), memo.end(),
                            [&](const std::string& line) { return line.find(foreignPath) != std::string::npos; }),
              1);
    CQelArchiv archive(ArchiveFolder());
    EXPECT_EQ(archive.CheckFiles(), 0);
    ASSERT_EQ(archive.Skipped.size(), 1u);
    EXPECT_EQ(archive.Skipped[0].File, foreignPath);
    EXPECT_GE(archive.Files.Count(), 3);
    std::filesystem::remove_all(ArchiveFolder());

    // Two single-file recordings within one second of the clock: the
    // second's first file takes the name after the first's.
    o.EnableArchiv = 2;
    o.SubSensorIdFirst = o.SubSensorIdLast = 0x10;
    o.Methode = 0x12;
    o.MonitorTrigger = 0; // block reads of the data sets the sensor keeps
    o.MonitorTriggerValue = -1;
    auto answer = [this](std::optional<int> records) {
        sim.Configure(0x01, [records](devsim::SimDevice& device) { device.sensor.blockRecords = records; });
    };
    for (int run = 0; run < 2; ++run) {
        cycles = 0;
        OnCycle = [&] {
            // A read without data sets ends the field: its file is written.
            answer(cycles == 1 ? std::optional<int>(0) : std::nullopt);
            if (recording.FileCounter >= 1)
                part->Button_MonitorBreak->click();
        };
        part->Button_MonitorRun->click();
    }
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 2u) << "one file of each recording";
    EXPECT_EQ(names[0].substr(0, 7), "000000_");
    EXPECT_EQ(names[1].substr(0, 7), "000001_");
}
