// The archive recording in the whole main window, offscreen, against a
// simulated sensor bus behind a COM name: a 2D and a diagram recording run
// and stop, their archives read back and show in the archive tree; closing
// the window while recording ends the recording first.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "tests/device/PortTestClock.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/WidgetText.h"
#include "modules/DblVec.h"
#include "tools/DeviceSimulator.h"
#include "views/ViewPages.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

namespace {

class ArchiveRecordingWiring : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(sim.Ok());
        sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
        sim.AddSensorBus(0x10, 0x11);
        const std::string map = "COM5=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        form = CreateAndShow();
        ASSERT_TRUE(form->MainPort->Connect(5, ProtocolKindQEL2, 0, 57600)) << form->MainPort->ConnectErrorText();
        COptionen& o = *Optionen;
        o.EnableArchiv = 1;
        o.MonitorTrigger = 2;
        // Cycles follow each other at once: no wait on any clock.
        o.MonitorTriggerValue = 0;
        o.DimX = 4;
        o.Overlap = 0;
        o.DelayIfNoReceive = 0;
        form->Monitor->Views.FreeBytes = [this](const std::string&) {
            if (OnCycle)
                OnCycle();
            return 1ull << 50;
        };
    }
    void TearDown() override
    {
        if (form && form->MainPort->Connected)
            form->MainPort->Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        MainWindowTest::TearDown();
    }
    // The recording settings of one sensor (2D) or a range polled for ADC 1
    // (diagram).
    void Choose(int visualisation, const std::string& material)
    {
        COptionen& o = *Optionen;
        o.Visualisation = visualisation;
        o.SensorIdFirst = visualisation == 2 ? 0x10 : 0x01;
        o.SensorIdLast = visualisation == 2 ? 0x11 : 0x01;
        o.Methode = visualisation == 2 ? 0x12 : 32;
        o.DimY = visualisation == 2 ? 2 : 1;
        o.ArchivMaterial = material;
    }
    // The 2D recording of the two sensors of the range 0x10 to 0x11, one
    // value of each a line.
    void ChooseSensorRange()
    {
        Choose(1, "Estrich");
        COptionen& o = *Optionen;
        o.SensorIdFirst = 0x10;
        o.SensorIdLast = 0x11;
        o.Methode = 0x12;
        o.DimY = 2;
    }
    // Starts a recording as the run button does; it stops once stopAt
    // files are written.
    void Record(int stopAt)
    {
        OnCycle = [this, stopAt] {
            EXPECT_EQ(form->Mode, 1);
            if (form->Recording->ArchiveFileNumber == stopAt)
                form->Monitor->Button_MonitorBreak->click();
        };
        form->Monitor->Button_MonitorRunClick();
    }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    TMainForm* form = nullptr;
    std::function<void()> OnCycle;
};

TEST_F(ArchiveRecordingWiring, RecordingsReadBackAndShowInTheArchiveTree)
{
    struct Case {
        int visualisation;
        const char* material;
        int fieldType;
    };
    const Case cases[] = {{1, "Estrich", 2}, {2, "Beton", 3}};
    int linked = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.visualisation);
        Choose(k.visualisation, k.material);
        Record(2);
        EXPECT_EQ(form->Mode, 0);
        ++linked;
        ASSERT_EQ(Optionen->ArchiveList.Count(), linked);
        ASSERT_EQ(Optionen->Archives.size(), static_cast<size_t>(linked));
        // The tree's root holds one node per linked archive.
        ASSERT_EQ(form->Archive_TreeView->topLevelItem(0)->childCount(), linked);

        std::string archive;
        for (const auto& entry : std::filesystem::directory_iterator(projects_)) {
            const std::string name = entry.path().filename().string();
            if (std::regex_match(name, std::regex(std::string("\\d{8}_\\d{6}_") + k.material)))
                archive = entry.path().string();
        }
        ASSERT_FALSE(archive.empty());
        CQelDatei project(archive + "/000000/000000.qel", CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(project.Fields.size(), 1u);
        EXPECT_EQ(project.Fields[0]->Type, k.fieldType);
        EXPECT_EQ(project.Fields[0]->Columns, 4);
    }
}

// Sensor 01 measures a data set of its sub-sensors 10 and 11 every tenth of
// a second and keeps them until they are read, whether a recording runs or
// not. It kept 90 when the diagram recording by block reads starts, and 140
// more when a second recording starts in the same connection: each archive
// begins with the first data set measured after its start, and each record
// carries the time the sensor measured it, a tenth of a second after the one
// before, also where one read brings several of them.
TEST_F(ArchiveRecordingWiring, ABlockReadRecordingHoldsWhatWasMeasuredAfterItsStartAtItsOwnTimes)
{
    clock.RunLocalTimeFrom(EncodeDate(2026, 12, 14) + EncodeTime(9, 0, 0, 0));
    sim.Configure(0x01, [](devsim::SimDevice& device) {
        device.sensor.storedSets = devsim::SensorModel::StoredSets {};
    });
    // The sensor measures sets data sets, a tenth of a second each.
    auto measure = [this](int sets) {
        sim.Configure(0x01, [sets](devsim::SimDevice& device) { device.sensor.storedSets->kept += sets; });
        clock.Advance(100 * static_cast<uint64_t>(sets));
    };
    // The number of the next data set the sensor measures.
    auto next = [this] {
        int number = 0;
        sim.Configure(0x01, [&number](devsim::SimDevice& device) {
            number = static_cast<int>(device.sensor.storedSets->oldest) + device.sensor.storedSets->kept;
        });
        return number;
    };
    Choose(2, "Beton");
    COptionen& o = *Optionen;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.SubSensorIdFirst = 0x10;
    o.SubSensorIdLast = 0x11;
    o.Methode = 0x12;
    o.DimY = 2;
    o.MonitorTrigger = 0; // the sensor keeps what it measures; the recording reads blocks
    o.MonitorTriggerValue = -1;
    o.DimX = 10;
    CMonitorPart& monitor = *form->Monitor;
    int cycles = 0;
    // Five data sets in the half second a cycle takes; the stop after three files.
    OnCycle = [&] {
        measure(5);
        const bool written = form->Recording->ArchiveFileNumber >= 3;
        if (!written && ++cycles == 1000)
            ADD_FAILURE() << "no three files written in 1000 cycles";
        if ((written || cycles >= 1000) && monitor.Button_MonitorBreak->isEnabled())
            UserClick(monitor.Button_MonitorBreak);
    };
    ASSERT_NO_FATAL_FAILURE(ConnectRecordingPage(5));

    std::vector<std::string> folders;
    for (const int before : {90, 140}) {
        SCOPED_TRACE(before);
        o.ArchivMaterial = "Beton" + std::to_string(before); // an archive of its own
        measure(before);
        const int first = next();
        const double started = Now();
        cycles = 0;
        if (!monitor.Button_MonitorRun->isVisible())
            UserClick(form->ModeButton_Monitor);
        ASSERT_TRUE(monitor.Button_MonitorRun->isVisible() && monitor.Button_MonitorRun->isEnabled());
        UserClick(monitor.Button_MonitorRun);
        ASSERT_EQ(form->Mode, 0);

        // The archive of this recording.
        ASSERT_EQ(Optionen->Archives.size(), folders.size() + 1);
        const auto made = std::find_if(Optionen->Archives.begin(), Optionen->Archives.end(), [&](const auto& a) {
            return std::find(folders.begin(), folders.end(), a->FolderPath) == folders.end();
        });
        ASSERT_NE(made, Optionen->Archives.end());
        const CQelArchiv& archive = **made;
        folders.push_back(archive.FolderPath);
        ASSERT_GE(archive.Files.Count(), 3);
        std::vector<int> sets;
        std::vector<double> times;
        for (int i = 0; i < archive.Files.Count(); ++i) {
            CQelDatei file(archive.Files[i], CQelDatei::UnreadReport::Keep);
            ASSERT_EQ(file.Fields.size(), 1u);
            CMessfeld& field = *file.Fields[0];
            ASSERT_EQ(field.Type, 3);
            field.SelectLayer(0);
            for (const CDoubleVector& record : field.Values) {
                // Date, clock time, the time point, the values of sub-sensors
                // 10 and 11: data set n holds 1000 + 2n and 1001 + 2n.
                ASSERT_GE(record.size(), 5u);
                sets.push_back(static_cast<int>(std::lround((record[3] - 1000) / 2)));
                times.push_back(record[2]);
            }
        }
        ASSERT_GE(sets.size(), 30u);
        EXPECT_EQ(sets.front(), first) << "the first data set measured after the start";
        EXPECT_NEAR((times.front() - started) * 86400.0, 0.1, 0.002) << "measured a tenth of a second after the start";
        for (size_t r = 1; r < sets.size(); ++r) {
            SCOPED_TRACE("record " + std::to_string(r));
            EXPECT_EQ(sets[r], sets[r - 1] + 1);
            EXPECT_NEAR((times[r] - times[r - 1]) * 86400.0, 0.1, 0.002) << "a tenth of a second after the one before";
        }
    }
}

// The clocks go back from summer time to winter time while a recording
// runs: its records stay in order, its archive ends after it started and
// lasts the minutes that passed, and the memo stops it after it began.
TEST_F(ArchiveRecordingWiring, ARecordingAcrossTheEndOfSummerTimeKeepsItsTimesInOrder)
{
    const ZoneGuard zone("Europe/Berlin");
    // 25.10.2026 00:58 UTC is 02:58 summer time, two minutes before 03:00
    // summer time becomes 02:00 winter time.
    clock.RunLocalTimeFrom(EncodeDate(2026, 10, 25) + EncodeTime(0, 58, 0, 0));
    Choose(1, "Estrich");
    CMonitorPart& monitor = *form->Monitor;
    OnCycle = [&] {
        clock.Advance(30000); // half a minute a reading
        if (form->Recording->ArchiveFileNumber == 3 && monitor.Button_MonitorBreak->isEnabled())
            UserClick(monitor.Button_MonitorBreak);
    };
    // Connected and started by the page's buttons.
    Optionen->MonitorTrigger = 3; // connected without reading the tuning list
    ASSERT_NO_FATAL_FAILURE(ConnectRecordingPage(5));
    Optionen->MonitorTrigger = 2;
    ASSERT_TRUE(monitor.Button_MonitorRun->isEnabled());
    UserClick(monitor.Button_MonitorRun);
    ASSERT_EQ(form->Mode, 0);

    ASSERT_EQ(Optionen->Archives.size(), 1u);
    const CQelArchiv& archive = *Optionen->Archives.back();
    ASSERT_GE(archive.Files.Count(), 3);
    double previous = archive.StartTime;
    for (int i = 0; i < archive.Files.Count(); ++i) {
        CQelDatei file(archive.Files[i], CQelDatei::UnreadReport::Keep);
        ASSERT_FALSE(file.Fields.empty());
        EXPECT_GE(file.Fields[0]->Date, previous) << "record " << i;
        previous = file.Fields[0]->Date;
    }
    const double minutes = (archive.EndTime - archive.StartTime) * 24 * 60;
    EXPECT_GT(minutes, 2.0);
    EXPECT_LT(minutes, 30.0);
    // The archive tree's duration node: no day, a few minutes.
    QTreeWidgetItem* node = form->Archive_TreeView->topLevelItem(0)->child(0);
    ASSERT_EQ(node->childCount(), 3);
    EXPECT_EQ(GetNodeText(node->child(1)).rfind("  " + Optionen->GetText(984) + " 0d 00:", 0), 0u)
        << GetNodeText(node->child(1));

    // The memo: begun, then stopped a few minutes later.
    double begun = 0, stopped = 0;
    for (const QString& line : form->Memo->toPlainText().split(QLatin1Char('\n'))) {
        const std::string text = QStringToAnsi(line);
        for (auto [id, stamp] : {std::pair {1230, &begun}, std::pair {1229, &stopped}}) {
            const std::string head = Optionen->GetText(id);
            const auto at = text.find(head);
            if (at != std::string::npos) {
                EXPECT_TRUE(TryStrToDateTime(text.substr(at + head.size()), *stamp)) << text;
            }
        }
    }
    EXPECT_GE(stopped, begun);
    EXPECT_LT((stopped - begun) * 24 * 60, 30.0);
}

TEST_F(ArchiveRecordingWiring, ClosingWhileRecordingEndsTheRecordingFirst)
{
    Choose(1, "Estrich");
    bool refused = false;
    int cycles = 0;
    OnCycle = [&] {
        if (++cycles == 3) {
            // The close asks the recording to stop; the window stays open
            // until the loop has ended.
            refused = !form->close();
            EXPECT_TRUE(form->Recording->StopRequested);
        }
    };
    form->Monitor->Button_MonitorRunClick();
    EXPECT_TRUE(refused);
    EXPECT_EQ(cycles, 3) << "no cycle after the close";
    EXPECT_EQ(form->Mode, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->close());
}

// The options menu's 2D-plot and diagram entries: offered while a
// recording is paused, not while it runs, and with every entry inside again
// in the modes after it (mode 0 both, mode 2 the 2D plot's).
TEST_F(ArchiveRecordingWiring, ViewMenusFollowPauseResumeAndTheModes)
{
    Choose(1, "Estrich");
    Optionen->EnableArchiv = 0; // a pause takes effect at the end of its cycle
    const auto usable = [](QMenu* menu) { return menu->menuAction()->isEnabled() && menu->isEnabled(); };
    int cycles = 0;
    int pausedChecks = 0;
    bool resumed = false;
    OnCycle = [&] {
        ++cycles;
        EXPECT_FALSE(usable(form->SubMenue_2DPlot)) << cycles;
        EXPECT_FALSE(usable(form->SubMenue_Diagram)) << cycles;
        if (resumed) {
            form->Monitor->Button_MonitorBreak->click();
        } else if (cycles == 2) {
            form->Monitor->Button_MonitorPause->click();
            // From inside the paused loop's message handling.
            clock.When([this] { return form->Recording->MonitorState.Current == CRecordingState::StatePaused
                                       && form->Monitor->Button_MonitorPause->isEnabled(); },
                       [&] {
                           ++pausedChecks;
                           EXPECT_TRUE(usable(form->SubMenue_2DPlot));
                           EXPECT_TRUE(usable(form->SubMenue_Diagram));
                           resumed = true;
                           form->Monitor->Button_MonitorPause->click();
                       });
        }
    };
    form->Monitor->Button_MonitorRunClick();
    EXPECT_EQ(pausedChecks, 1);
    EXPECT_TRUE(resumed);
    ASSERT_EQ(form->Mode, 0);
    for (int mode : {0, 2, 1, 3, 0}) {
        SCOPED_TRACE(mode);
        form->SetMode(mode);
        EXPECT_EQ(usable(form->SubMenue_2DPlot), mode == 0 || mode == 2);
        EXPECT_EQ(usable(form->SubMenue_Diagram), mode == 0);
        EXPECT_TRUE(form->SubMenu_Zahlenanzeige->isEnabled());
    }
}

// The recording page by keys: a button that greys itself while its work runs
// has the focus back once it is enabled again, so the next key goes where
// the user left it. Connected with Space, Tab reaches the start button; a
// recording paused by a click resumes with Space instead of ending.
TEST_F(ArchiveRecordingWiring, KeysStayWithTheButtonThatGreyedItself)
{
    Choose(1, "Estrich");
    Optionen->EnableArchiv = 0; // a pause takes effect at the end of its cycle
    CMonitorPart& monitor = *form->Monitor;
    form->MainPort->Disconnect();
    UserClick(form->ModeButton_Monitor);
    ASSERT_TRUE(monitor.Button_MonitorConnect->isVisible());
    // The simulator's port chosen in the general options.
    QComboBox* ports = GeneralOptionForm->ComboBox_Port;
    ASSERT_GE(ports->findData(5), 0);
    UserStepComboTo(ports, ports->findData(5));
    // Connected for a streaming trigger, the sensors' tuning list is not read.
    Optionen->MonitorTrigger = 3;
    FocusOn(monitor.Button_MonitorConnect);
    UserKey(form, Qt::Key_Space);
    ASSERT_TRUE(form->MainPort->Connected);
    Optionen->MonitorTrigger = 2;
    EXPECT_EQ(QApplication::focusWidget(), monitor.Button_MonitorConnect);
    UserKey(form, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), monitor.Button_MonitorRun);

    int cycles = 0;
    int resumedAt = 0;
    OnCycle = [&] {
        ++cycles;
        if (resumedAt) {
            EXPECT_FALSE(form->Recording->StopRequested);
            monitor.Button_MonitorBreak->click();
        } else if (cycles == 2) {
            UserClick(monitor.Button_MonitorPause);
            clock.When([&] { return form->Recording->MonitorState.Current == CRecordingState::StatePaused
                                    && monitor.Button_MonitorPause->isEnabled(); },
                       [&] {
                           EXPECT_EQ(QApplication::focusWidget(), monitor.Button_MonitorPause);
                           resumedAt = cycles;
                           UserKey(form, Qt::Key_Space);
                       });
        }
    };
    UserKey(form, Qt::Key_Space);
    clock.EndWatches();
    ASSERT_GT(resumedAt, 0);
    EXPECT_GT(cycles, resumedAt) << "the recording went on after the resume";
    EXPECT_EQ(form->Mode, 0);
}

// A 2D recording of two sensors that stop answering: once every reading in
// view has failed, the value range is unknown ("?"), not the last one.
TEST_F(ArchiveRecordingWiring, ValueRangeOfA2DViewWithoutReadingsIsUnknown)
{
    ChooseSensorRange();
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    QLabel* low = form->Monitor->Label_Min;
    QLabel* high = form->Monitor->Label_Max;
    int cycles = 0;
    OnCycle = [&] {
        ++cycles;
        if (cycles == 1) {
            EXPECT_NE(GetCaption(low), "min:?");
            EXPECT_NE(GetCaption(high), "max:?");
            for (uint8_t id : {0x10, 0x11})
                sim.Configure(id, [](devsim::SimDevice& device) { device.silentCommands.insert('@'); });
            clock.TimeOutUnanswered(sim, recordingtest::MeasurementPolls(0x10, 0x11), 2000);
        } else if (cycles == 1 + o.DimX) {
            // The oldest line in view failed as well.
            EXPECT_EQ(GetCaption(low), "min:?");
            EXPECT_EQ(GetCaption(high), "max:?");
            form->Monitor->Button_MonitorBreak->click();
        }
    };
    form->Monitor->Button_MonitorRunClick();
    EXPECT_EQ(cycles, 1 + o.DimX);
}

// Single files with the 2D view of a sensor range: the live map and its
// range follow the lines as they come, cycle after cycle, not a column the
// ring held before the recording.
TEST_F(ArchiveRecordingWiring, SingleFilesShowTheirLinesInTheLiveRange)
{
    ChooseSensorRange();
    COptionen& o = *Optionen;
    o.EnableArchiv = 2;
    o.DimX = 10;
    int cycles = 0;
    std::vector<std::string> wrong;
    OnCycle = [&] {
        const CRecordingState& state = *form->Recording;
        // The range this cycle drew takes in its line.
        if (++cycles >= 2 && state.RingIndex >= 1) {
            const CDblVec* newest = state.RingColumns[static_cast<size_t>(state.RingIndex - 1)].get();
            if (!newest || state.LiveFieldMin == MF_NO_VALUE || state.LiveFieldMin > std::min(newest->Get(0), newest->Get(1))
                || state.LiveFieldMax < std::max(newest->Get(0), newest->Get(1)) || state.LiveFieldMax == 0)
                wrong.push_back("cycle " + std::to_string(cycles) + ": " + GetCaption(form->Monitor->Label_Min) + " "
                                + GetCaption(form->Monitor->Label_Max));
        }
        if (cycles == 6)
            form->Monitor->Button_MonitorBreak->click();
    };
    form->Monitor->Button_MonitorRunClick();
    EXPECT_EQ(cycles, 6);
    EXPECT_TRUE(wrong.empty()) << wrong.front();
}

} // namespace

namespace {

// The live map of a 2D recording fills the box of its page from the first
// lines on, and after the user makes the window larger the lines that follow
// are drawn at the new size, not on the picture of the old one.
TEST_F(ArchiveRecordingWiring, TheLiveMapFillsItsBoxAndFollowsTheWindowsSize)
{
    ChooseSensorRange();
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    o.DimX = 5;
    // A field a little flatter than the small window's box (and than its
    // page, which also holds the buttons, the legend and the file marks).
    o.RasterX = 101;
    o.RasterY = 146;
    form->resize(1000, 800);
    Application->ProcessMessages();
    CViewPages& views = *form->Views;
    // The picture as the user sees it: the label's size, and one side as
    // long as the box's.
    const auto fillsTheBox = [&views](const char* when) {
        SCOPED_TRACE(when);
        const QSize box = views.BigImageScrollBox->viewport()->size();
        const QSize label = views.SingleImage->size();
        const QSize picture = views.SingleImage->pixmap().size();
        EXPECT_EQ(picture, label);
        EXPECT_TRUE(label.width() == box.width() || label.height() == box.height())
            << label.width() << "x" << label.height() << " in " << box.width() << "x" << box.height();
        // Within the box: no scroll bars over the map.
        EXPECT_LE(label.width(), box.width()) << label.height() << " in " << box.height();
        EXPECT_LE(label.height(), box.height()) << label.width() << " in " << box.width();
    };
    // The user drags the window to a new size; the map is rebuilt once the
    // window has kept that size for a moment.
    const auto resizeTo = [&](int width, int height) {
        form->resize(width, height);
        for (int i = 0; i < 50 && !form->LateRefeshTimer->isActive(); ++i)
            Application->ProcessMessages();
        EXPECT_TRUE(WaitUntil([&] { return !form->LateRefeshTimer->isActive(); }));
    };
    int cycles = 0;
    QSize before;
    OnCycle = [&] {
        ++cycles;
        if (cycles == 3) {
            fillsTheBox("first lines");
            before = views.SingleImage->size();
            resizeTo(1400, 1100);
        } else if (cycles == 5) {
            EXPECT_NE(views.SingleImage->size(), before);
            fillsTheBox("after the window grew");
            resizeTo(700, 560);
        } else if (cycles == 7) {
            fillsTheBox("after the window shrank");
            form->Monitor->Button_MonitorBreak->click();
        }
    };
    form->Monitor->Button_MonitorRunClick();
    EXPECT_EQ(cycles, 7);
}

} // namespace
