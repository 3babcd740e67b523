// The table recording against a simulated data-set device on the port
// tests' clock: the device check, the table built from the channel layout,
// a full table that pauses by itself, the save dialog's results and a
// layout that changes between two structure reads.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/SpoiledAnswers.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include "data/QelDatei.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"
#include "platform/StringGrid.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorPart.h"
#include "tools/HandheldProfiles.h"
#include "views/MessfeldTable.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QCoreApplication>
#include <QThread>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <map>
#include <numeric>

namespace {

using recordingtest::SteppingClock;

class TableRecording : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        sim.RemoveDevice(16);
        device = std::make_unique<devsim::DataSetRecorder>(sim, 1);
        device->SetChannels({18, 19, 22, 2});
        device->SetCurves({{"FI", "", 1}, {"Estrich", "CT", 10}, {"Beton", "C25", 10}});
        device->SetAutomatic(true);
        recordingtest::ConnectSimulatedPort(sim, port);
        part = std::make_unique<CMonitorPart>(recording, shell, shell);
        part->MainPort = &port;
        grid.resize(600, 400);
        shell.newTable = [this](CMessfeld* field) {
            ++tablesMade;
            return new CMessfeldTable(&grid, &grid, &grid, field);
        };
        part->Views.ExecDialog = [this](QDialog& dialog) {
            ++dialogs;
            return OnDialog ? OnDialog(static_cast<TMonitorControlForm&>(dialog)) : 3;
        };
        form = std::make_unique<TMonitorControlForm>();
        MonitorControlForm = form.get();
        COptionen& o = *Optionen;
        o.ProjectPath = folder.Path();
        o.ProjectFileList.Clear();
        o.EnableArchiv = 1;
        o.Visualisation = 3;
        o.MonitorTriggerValue = 100;
        o.DimX = 10;
    }
    void TearDown() override
    {
        part.reset();
        MonitorControlForm = nullptr;
        form.reset();
        recordingtest::DisconnectSimulatedPort(port);
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    bool MemoHas(const std::string& text) const
    {
        return std::any_of(memo.begin(), memo.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    void StopWhenPausedAfterDialog(int count)
    {
        clock.When([this, count] {
            return dialogs >= count && recording.MonitorState.Current == CRecordingState::StatePaused && part->RecordedField;
        },
                   [this] { part->Button_MonitorBreakClick(); });
    }
    void Record() { part->Button_MonitorRunClick(); }

    // The device's calendar reads as dd.mm.yy, the date form the save reads
    // the table's date cells back with.
    LocaleGuard locale{FormatSettings::German()};
    SteppingClock clock;
    devsim::DeviceSimulator sim;
    std::unique_ptr<devsim::DataSetRecorder> device;
    CComPortQEL2 port;
    TempDir folder;
    TStringGrid grid;
    CRecordingState recording;
    std::unique_ptr<CMonitorPart> part;
    std::unique_ptr<TMonitorControlForm> form;
    recordingtest::ShellRecord shell;
    int& mode = shell.mode;
    std::vector<std::string>& memo = shell.memo;
    int tablesMade = 0;
    int dialogs = 0;
    std::function<int(TMonitorControlForm&)> OnDialog;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(TableRecording, ADeviceWithoutDataSetsEndsTheRecording)
{
    sim.Configure(1, [](devsim::SimDevice& d) { d.deviceType = 45; });
    Record();
    EXPECT_TRUE(MemoHas(Optionen->GetText(1564) + " 45"));
    EXPECT_EQ(device->RecordRequests(), 0);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
}

TEST_F(TableRecording, TheChannelLayoutBuildsTheTable)
{
    struct Case {
        std::vector<uint8_t> kinds;
        std::vector<int> rows;
    };
    const Case cases[] = {
        {{18, 19, 22, 2}, {6, 7, 8, 22, 2, 25}}, // time channel, temperature as 8, text column
        {{19, 2}, {6, 7, 8, 2}},                 // the PC clock, no text column
    };
    for (const Case& c : cases) {
        device->SetChannels(c.kinds);
        const int base = device->RecordRequests();
        clock.When([this, base] { return device->RecordRequests() >= base + 2; },
                   [this] { part->Button_MonitorBreakClick(); });
        Record();
        ASSERT_TRUE(part->RecordedField);
        EXPECT_EQ(part->RecordedField->RowQuantities, c.rows);
        EXPECT_EQ(part->RecordedField->Columns, 10);
        EXPECT_FALSE(part->RecordedTable->Grid->Cell(0, part->RecordedTable->Grid->FixedRows()).empty());
        EXPECT_TRUE(MemoHas(Optionen->GetText(1233)));
    }
}

TEST_F(TableRecording, AFullTablePausesWithThreeBeepsAndWrapsToTheFirstRow)
{
    Optionen->DimX = 10;
    const int beeps = BeepCount();
    OnDialog = [this](TMonitorControlForm&) {
        EXPECT_EQ(device->RecordRequests(), 10);
        return 3;
    };
    StopWhenPausedAfterDialog(1);
    Record();
    // The full table's dialog was aborted: the end offers its rows again.
    EXPECT_EQ(dialogs, 2);
    EXPECT_GE(BeepCount() - beeps, 3);
    EXPECT_EQ(part->RecordedTable->Grid->RowCount() - part->RecordedTable->Grid->FixedRows(), 10);
}

TEST_F(TableRecording, DialogResultsDecideTheNextField)
{
    struct Case {
        int result;
        bool newField;
        bool saved;
    };
    const Case cases[] = {{1, true, true}, {6, false, true}, {7, true, false}, {3, false, false}};
    Optionen->DimX = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        dialogs = 0;
        const int made = tablesMade;
        const int treeUpdates = shell.treeUpdates;
        const std::string project = "T" + std::to_string(c.result);
        OnDialog = [&](TMonitorControlForm& dialog) {
            SetText(dialog.CB_Project, project);
            SetText(dialog.Edit_Ablageort, folder.Path());
            switch (c.result) {
            case 1: dialog.Button_saveandclear->click(); break;
            case 6: dialog.Button_save_only->click(); break;
            case 7: dialog.Button_clear_only->click(); break;
            default: dialog.Button_abort->click(); break;
            }
            return dialog.result();
        };
        StopWhenPausedAfterDialog(1);
        Record();
        // An aborted dialog leaves the full table's rows unsaved: the end
        // offers them again.
        ASSERT_EQ(dialogs, c.result == 3 ? 2 : 1);
        ASSERT_TRUE(part->RecordedField);
        EXPECT_EQ(tablesMade - made, c.newField ? 2 : 1);
        EXPECT_EQ(FileExists(folder / (project + ".qel")), c.saved);
        EXPECT_EQ(shell.treeUpdates - treeUpdates, c.saved ? 1 : 0) << "the project tree shows a saved field";
    }
}

// The date cells hold the device calendar's dates as dd.mm.yy: the save
// reads them back as such under either date format of the user.
TEST_F(TableRecording, RecordedDatesAreSavedUnderEitherDateFormat)
{
    Optionen->DimX = 3;
    std::vector<double> saved;
    for (const FormatSettings& format : {FormatSettings::German(), FormatSettings::English()}) {
        SCOPED_TRACE(format.ShortDateFormat);
        LocaleGuard guard{format};
        const std::string project = "D" + std::to_string(saved.size());
        dialogs = 0;
        OnDialog = [&](TMonitorControlForm& dialog) {
            SetText(dialog.CB_Project, project);
            SetText(dialog.Edit_Ablageort, folder.Path());
            dialog.Button_save_only->click();
            return dialog.result();
        };
        StopWhenPausedAfterDialog(1);
        Record();
        ASSERT_TRUE(FileExists(folder / (project + ".qel")));
        CQelDatei file(folder / (project + ".qel"), CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(file.Fields.size(), 1u);
        saved.push_back(file.Fields[0]->Values.at(0).at(0));
        EXPECT_GT(saved.back(), 0.0);
    }
    EXPECT_EQ(saved[0], saved[1]);
}

// The recording ends with rows not yet saved: the dialog at the end saves
// and clears them, and the project tree is told.
TEST_F(TableRecording, TheSaveAtTheEndReachesTheProjectTree)
{
    Optionen->DimX = 10;
    OnDialog = [this](TMonitorControlForm& dialog) {
        EXPECT_FALSE(dialog.Button_save_only->isEnabled());
        SetText(dialog.CB_Project, "End");
        SetText(dialog.Edit_Ablageort, folder.Path());
        dialog.Button_saveandclear->click();
        return dialog.result();
    };
    clock.When([this] { return device->RecordRequests() >= 3; }, [this] { part->Button_MonitorBreakClick(); });
    Record();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(FileExists(folder / "End.qel"));
    EXPECT_EQ(shell.treeUpdates, 1);
}

// Rows beyond the grid's height: the newest row stays in view.
TEST_F(TableRecording, TheNewestRowStaysInView)
{
    Optionen->DimX = 40;
    Optionen->EnableArchiv = 0;
    std::vector<std::string> hidden;
    clock.Step = [&] {
        const CMessfeldTable* table = part->RecordedTable.get();
        const int requests = device->RecordRequests();
        if (!table || requests < 1)
            return;
        const TStringGrid& view = *table->Grid;
        const int newest = view.FixedRows() + requests - 1;
        if (newest < view.TopRow() || newest >= view.TopRow() + view.VisibleRowCount())
            hidden.push_back("row " + std::to_string(newest) + ", top row " + std::to_string(view.TopRow()));
        if (requests >= 30)
            part->Button_MonitorBreakClick();
    };
    Record();
    clock.Step = nullptr;
    ASSERT_TRUE(part->RecordedTable);
    EXPECT_GT(part->RecordedTable->Grid->TopRow(), part->RecordedTable->Grid->FixedRows()) << "it scrolled";
    EXPECT_TRUE(hidden.empty()) << hidden.front();
}

// A layout that asks for a depth after each record (a line input after the
// two text items of the curve channel): each record's input stays in its own
// row, in the table, in the field's column texts and in the saved project,
// also a record whose curve the device does not list.
TEST_F(TableRecording, LineInputsStayWithTheirRecords)
{
    Optionen->DimX = 4;
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 1), device->Record(1, 2), device->Record(2, 9), device->Record(3, 2)});
    Optionen->AddTablePatch("6|7|8|22|2|25-2",
                            "1|Datum||#2|Zeit||#3|Temp||#0|||#4|Wert||#5|Name||#6|Text||#7|Tiefe|[0..100]|0");
    int records = 0;
    bool saved = false;
    OnDialog = [&](TMonitorControlForm& dialog) {
        if (dialog.GB_MF_Line_Inputs->isVisibleTo(&dialog)) {
            auto* depth = dialog.InputControls.empty() ? nullptr : qobject_cast<QLineEdit*>(dialog.InputControls[0]);
            EXPECT_TRUE(depth);
            if (depth)
                SetText(depth, std::to_string(11 * ++records));
            dialog.Button_AceptInput->click();
            return dialog.result();
        }
        if (saved)
            return 3;
        saved = true;
        // The depth column of the table, one row per record.
        const TStringGrid& grid = *part->RecordedTable->Grid;
        for (int i = 0; i < records; ++i)
            EXPECT_EQ(grid.Cell(6, grid.FixedRows() + i), std::to_string(11 * (i + 1))) << "table row " << i;
        SetText(dialog.CB_Project, "Lines");
        SetText(dialog.Edit_Ablageort, folder.Path());
        dialog.Button_save_only->click();
        return dialog.result();
    };
    clock.When([&] { return saved && recording.MonitorState.Current == CRecordingState::StatePaused; },
               [this] { part->Button_MonitorBreakClick(); });
    Record();
    ASSERT_EQ(records, 4);
    ASSERT_TRUE(FileExists(folder / "Lines.qel"));
    CQelDatei project(folder / "Lines.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(project.Fields.size(), 1u);
    const CMessfeld& field = *project.Fields[0];
    ASSERT_EQ(field.ColumnTexts.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TStringList items;
        SplitString(field.ColumnTexts[i], ';', items);
        ASSERT_EQ(items.Count(), 3) << field.ColumnTexts[i];
        EXPECT_EQ(items[2], std::to_string(11 * (i + 1))) << "the depth typed after record " << i;
    }
}

// Without an archive the table is the only copy of the rows: at the end it
// is left open to the user (values editable, export, blocks selectable),
// while rows with line inputs came in it selected nothing.
TEST_F(TableRecording, WithoutArchiveTheTableStaysOpenAtTheEnd)
{
    Optionen->EnableArchiv = 0;
    Optionen->AddTablePatch("6|7|8|22|2|25-2", "1|Datum||#2|Zeit||#3|Temp||#4|Kurve||#5|Wert||#6|Name||#7|Text||#8|Tiefe|[0..100]|0");
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 1), device->Record(1, 2)});
    std::vector<bool> selectable;
    OnDialog = [&](TMonitorControlForm& dialog) {
        selectable.push_back(part->RecordedTable->Grid->RangeSelect);
        dialog.Button_AceptInput->click();
        if (selectable.size() == 2)
            part->Button_MonitorBreakClick();
        return dialog.result();
    };
    Record();
    EXPECT_EQ(selectable, (std::vector<bool> {false, false})) << "no block selection while rows come in";
    ASSERT_TRUE(part->RecordedTable);
    const CMessfeldTable& table = *part->RecordedTable;
    EXPECT_TRUE(table.EditValues);
    EXPECT_TRUE(table.AllowExport);
    EXPECT_EQ(table.BackgroundColour, 0x008000);
    EXPECT_TRUE(table.Grid->RangeSelect);
}

TEST_F(TableRecording, AnUnchangedLayoutKeepsFieldAndTable)
{
    Optionen->EnableArchiv = 0; // no dialog: pause and resume only
    int step = 0;
    const CMessfeld* first = nullptr;
    // The steps run one by one from inside the recording's waits.
    clock.Step = [&] {
        const int requests = device->RecordRequests();
        const int current = recording.MonitorState.Current;
        // The button is disabled between a press and the loop taking it up;
        // like a user, the test presses it only when it can be pressed.
        if (!part->Button_MonitorPause->isEnabled())
            return;
        if (step == 0 && requests >= 2) {
            first = part->RecordedField.get();
            part->Button_MonitorPause->click();
            ++step;
        } else if (step == 1 && current == CRecordingState::StatePaused) {
            part->Button_MonitorPause->click();
            ++step;
        } else if (step == 2 && requests >= 4) {
            EXPECT_EQ(part->RecordedField.get(), first) << "same layout, same field";
            device->SetChannels({19, 2});
            part->Button_MonitorPause->click();
            ++step;
        } else if (step == 3 && current == CRecordingState::StatePaused) {
            part->Button_MonitorPause->click();
            ++step;
        } else if (step == 4 && requests >= 6) {
            EXPECT_TRUE(part->RecordedField);
            part->Button_MonitorBreakClick();
            ++step;
        }
    };
    Record();
    clock.Step = nullptr;
    EXPECT_EQ(step, 5);
    EXPECT_EQ(tablesMade, 2);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(TableRecording, ADeviceWithoutChannelsEndsTheRecording)
{
    device->SetChannels({});
    Record();
    EXPECT_TRUE(MemoHas(GetErrorText("", 261)));
    EXPECT_EQ(device->RecordRequests(), 0);
    EXPECT_EQ(mode, 0);
}

TEST_F(TableRecording, RecordsBeyondAFullTableGoIntoTheNextRows)
{
    Optionen->DimX = 2;
    device->SetChannels({19});
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 10), device->Record(1, 20), device->Record(2, 30)});
    // The full table's dialog is aborted and the recording goes on in the
    // same table; the dialog at the end is aborted too.
    clock.When([this] { return dialogs == 1 && recording.MonitorState.Current == CRecordingState::StatePaused; },
               [this] { part->Button_MonitorPause->click(); });
    clock.When([this] { return dialogs == 1 && device->RecordRequests() >= 2; },
               [this] { part->Button_MonitorBreakClick(); });
    Record();
    ASSERT_TRUE(part->RecordedTable);
    const TStringGrid& table = *part->RecordedTable->Grid;
    EXPECT_EQ(table.Cell(2, table.FixedRows()), "3") << "the third record in the first row";
    EXPECT_EQ(table.Cell(2, table.FixedRows() + 1), "2");
}

// A record answer spoiled on the line is asked for again without the
// acknowledgement: the logger gives the same records, and each lands in its
// own row once.
TEST_F(TableRecording, ARecordAnswerSpoiledOnTheLineIsRecordedOnce)
{
    Optionen->DimX = 4;
    device->SetChannels({19});
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 10), device->Record(1, 20), device->Record(2, 30), device->Record(3, 40)});
    sim.ReactTo({0xA1}, spoiled::Flipped());
    StopWhenPausedAfterDialog(1);
    Record();
    ASSERT_TRUE(part->RecordedTable);
    const TStringGrid& table = *part->RecordedTable->Grid;
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(table.Cell(2, table.FixedRows() + r), std::to_string(r + 1)) << "row " << r;
}

// The logger hands its records out until a request acknowledges them (bit
// 0x80, or a new read-out 0x40); a request without either gets the last
// answer's records again.
TEST_F(TableRecording, TheLoggerGivesTheLastRecordsAgainUntilAcknowledged)
{
    device->SetChannels({19});
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 0), device->Record(1, 1), device->Record(2, 2), device->Record(3, 3)});
    if (port.Codec)
        port.Codec->SetPeerId(1);
    const uint8_t codes[] = {19, 0};
    std::vector<int> values;
    for (int flags : {0x40, 0x80, 0x80, 0x00, 0x40}) {
        RecordRequest request;
        request.Request = static_cast<uint8_t>(flags | 1);
        std::vector<const uint8_t*> pointers;
        int error = 0;
        ASSERT_TRUE(port.ReadCurrentRecord(error, request, codes, pointers)) << error;
        ASSERT_EQ(request.RecordsReceived, 1);
        values.push_back(pointers[0][0]);
    }
    EXPECT_EQ(values, (std::vector<int> {0, 1, 2, 2, 3}));
}

// A read of the device (its serial number, its type, a curve) whose answer
// is lost or damaged is sent again: once costs nothing. A curve that fails
// for good ends the curve list, and the memo names the curves not read; a
// serial number or type lost at every try ends the recording with the
// line's error, never with a device said to keep no data sets. A device
// that refuses the type question has none.
TEST_F(TableRecording, ADeviceReadIsRepeatedAndOneThatFailsForGoodIsSaid)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> request;
        devsim::Reaction reaction;
        int times;
        std::string said; // the memo line's text after the date; none: nothing lost
        bool records;     // the recording goes on to the records
    };
    const std::string timeout = GetErrorText("", ErrorCode::Timeout);
    const std::string noDataSets = Optionen->GetText(1564);
    const Case cases[] = {
        {"curve 1's unit lost once", {'e', 1, 1}, spoiled::Dropped(), 1, "", true},
        {"curve 2's divisor damaged once", {'L', 2, 11}, spoiled::Flipped(), 1, "", true},
        {"curve 2 refused", {'e', 2, 0}, devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106), 1,
         "Kurve 2 nicht gelesen: " + GetErrorText("", 106), true},
        {"curve 1 lost at every try", {'e', 1, 0}, spoiled::Dropped(), 10, "Kurven 1 bis 2 nicht gelesen: " + timeout,
         true},
        {"serial number lost once", {'s'}, spoiled::Dropped(), 1, "", true},
        {"type damaged once", {'X'}, spoiled::Flipped(), 1, "", true},
        {"serial number lost at every try", {'s'}, spoiled::Dropped(), 10, timeout, false},
        {"type lost at every try", {'X'}, spoiled::Dropped(), 10, timeout, false},
        {"type refused", {'X'}, devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 104), 1, noDataSets + " 0", false},
    };
    // A lost answer times out once the line has fallen quiet.
    clock.TimeOutWhenQuiet(sim, port);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        memo.clear();
        sim.ReactTo(c.request, c.reaction, c.times);
        const int base = device->RecordRequests();
        bool stopped = false;
        clock.Step = [&] {
            if (!stopped && device->RecordRequests() >= base + 2 && part->Button_MonitorBreak->isEnabled()) {
                stopped = true;
                UserClick(part->Button_MonitorBreak);
            }
        };
        Record();
        clock.Step = nullptr;
        EXPECT_EQ(device->RecordRequests() > base, c.records);
        EXPECT_EQ(MemoHas("nicht gelesen"), c.said.find("nicht gelesen") != std::string::npos);
        if (!c.said.empty()) {
            EXPECT_TRUE(MemoHas(c.said));
        }
        EXPECT_EQ(MemoHas(noDataSets), c.said.find(noDataSets) != std::string::npos)
            << "a line that failed is no device without data sets";
        EXPECT_TRUE(MemoHas(Optionen->GetText(1233)));
    }
}

// The records of an answer that came after the table was full wait through
// the save dialog: a clear (with or without a save) gives them the new
// field's first rows, a save only a new table of the same layout; none is
// lost and none lands on a row of the full table.
TEST_F(TableRecording, RecordsAfterAFullTableOpenTheNextTable)
{
    struct Case {
        int result;
        bool saved;
    };
    const Case cases[] = {{1, true}, {6, true}, {7, false}};
    Optionen->DimX = 2;
    device->SetChannels({19});
    device->SetAutomatic(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        dialogs = 0;
        device->AddRecords({device->Record(0, 10), device->Record(1, 20), device->Record(2, 30)});
        const int requests = device->RecordRequests();
        const int made = tablesMade;
        const std::string project = "L" + std::to_string(c.result);
        OnDialog = [&](TMonitorControlForm& dialog) {
            if (dialogs > 1)
                return 3; // the dialog at the end: nothing more to keep
            SetText(dialog.CB_Project, project);
            SetText(dialog.Edit_Ablageort, folder.Path());
            switch (c.result) {
            case 1: dialog.Button_saveandclear->click(); break;
            case 6: dialog.Button_save_only->click(); break;
            default: dialog.Button_clear_only->click(); break;
            }
            return dialog.result();
        };
        // Resume after the dialog; stop once the device was asked again.
        clock.When([this] {
            return dialogs == 1 && recording.MonitorState.Current == CRecordingState::StatePaused
                   && part->Button_MonitorPause->isEnabled();
        },
                   [this] { part->Button_MonitorPause->click(); });
        clock.When([this, requests] { return dialogs == 1 && device->RecordRequests() >= requests + 2; },
                   [this] { part->Button_MonitorBreakClick(); });
        Record();
        ASSERT_TRUE(part->RecordedTable);
        const TStringGrid& table = *part->RecordedTable->Grid;
        EXPECT_EQ(table.Cell(2, table.FixedRows()), "3") << "the third record opens the next table";
        EXPECT_EQ(table.Cell(2, table.FixedRows() + 1), "?/?") << "no row of the full table is left under it";
        EXPECT_EQ(tablesMade - made, c.result == 6 ? 1 : 2) << "save only keeps field and table";
        if (c.saved) {
            CQelDatei saved(folder / (project + ".qel"), CQelDatei::UnreadReport::Keep);
            EXPECT_EQ(saved.Fields.size(), 1u);
        }
    }
}

} // namespace

namespace {

// One answer brings six records of a layout that asks for a depth after each
// record; the user types 30 for the first and then stops the recording.
// The rows of the answer are offered for saving at the end, also when they
// filled the table (its next row is the first again), and the record that
// did not fit opens the next table, offered in turn. Records entered after
// the stop were asked nothing: their depth holds no value, not the layout's
// default 50, which would read as typed.
TEST_F(TableRecording, AStopDuringTheLineInputsOffersEveryRecordOfTheAnswer)
{
    struct Case {
        int dimX;
        std::vector<std::vector<std::string>> depths; // per saved project, per row
    };
    const Case cases[] = {
        {5, {{"30", "?/?", "?/?", "?/?", "?/?"}, {"?/?"}}}, // the table fills: five rows, then the sixth
        {10, {{"30", "?/?", "?/?", "?/?", "?/?", "?/?"}}},  // room for all six
    };
    Optionen->AddTablePatch("6|7|8|22|2|25-2",
                            "1|Datum||#2|Zeit||#3|Temp||#0|||#4|Wert||#5|Name||#6|Text||#7|Tiefe|[0..100]|50");
    device->SetAutomatic(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dimX);
        Optionen->DimX = c.dimX;
        dialogs = 0;
        std::vector<devsim::Bytes> answer;
        for (int i = 0; i < 6; ++i)
            answer.push_back(device->Record(i, 1));
        device->AddRecords(answer);
        int asked = 0;
        std::vector<std::string> projects;
        OnDialog = [&](TMonitorControlForm& dialog) {
            if (dialog.GB_MF_Line_Inputs->isVisibleTo(&dialog)) {
                ++asked;
                auto* depth = dialog.InputControls.empty() ? nullptr : qobject_cast<QLineEdit*>(dialog.InputControls[0]);
                EXPECT_TRUE(depth);
                if (depth)
                    SetText(depth, "30");
                dialog.Button_AceptInput->click();
                // The user stops while the window is theirs after the first
                // inputs: the click waits for the window's next round of
                // messages, the rest after the inputs, whatever the machine's
                // pace (a timer of the machine's time may miss that rest and
                // let the next record ask again).
                if (asked == 1)
                    QTimer::singleShot(0, part->Button_MonitorBreak, [this] { UserClick(part->Button_MonitorBreak); });
                return dialog.result();
            }
            // The dialog at the end: save and clear.
            EXPECT_TRUE(dialog.Button_saveandclear->isEnabled());
            projects.push_back("S" + std::to_string(c.dimX) + "_" + std::to_string(projects.size()));
            SetText(dialog.CB_Project, projects.back());
            SetText(dialog.Edit_Ablageort, folder.Path());
            dialog.Button_saveandclear->click();
            return dialog.result();
        };
        Record();
        EXPECT_EQ(asked, 1) << "no input is asked after the stop";
        ASSERT_EQ(projects.size(), c.depths.size()) << "every table of rows is offered";
        int second = 0;
        for (size_t p = 0; p < projects.size(); ++p) {
            SCOPED_TRACE(projects[p]);
            ASSERT_TRUE(FileExists(folder / (projects[p] + ".qel")));
            CQelDatei project(folder / (projects[p] + ".qel"), CQelDatei::UnreadReport::Keep);
            ASSERT_EQ(project.Fields.size(), 1u);
            const CMessfeld& field = *project.Fields[0];
            const std::vector<std::string>& depths = c.depths[p];
            ASSERT_GE(field.ColumnTexts.Count(), static_cast<int>(depths.size()));
            for (size_t i = 0; i < depths.size(); ++i, ++second) {
                TStringList items;
                SplitString(field.ColumnTexts[static_cast<int>(i)], ';', items);
                ASSERT_EQ(items.Count(), 3) << field.ColumnTexts[static_cast<int>(i)];
                EXPECT_EQ(items[2], depths[i]) << "row " << i;
                // The time column: the record's own second after 09:00.
                EXPECT_NEAR(field.Values[i][1] * 86400.0, 9 * 3600 + second, 0.5) << "row " << i;
            }
        }
        EXPECT_EQ(second, 6) << "all six records were saved";
    }
}

} // namespace

namespace {

// The paused table as the user takes it after a dialog: edits, undo, resume,
// with the buttons of the save and line-input dialogs pressed by the user's
// hand, counting the logger's records against the saved projects.
class TableRecordingRoads : public TableRecording {
protected:
    static constexpr const char* kDepthLayout =
        "1|Datum||#2|Zeit||#3|Temp||#0|||#4|Wert||#5|Name||#6|Text||#7|Tiefe|[0..100]|0";
    static constexpr int kTempColumn = 2;

    void SetUp() override
    {
        TableRecording::SetUp();
        grid.show();
        // Line inputs are accepted as offered; save dialogs follow Buttons,
        // one press a dialog, into the project of the same place in Projects.
        OnDialog = [this](TMonitorControlForm& dialog) {
            if (dialog.GB_MF_Line_Inputs->isVisibleTo(&dialog))
                return Press(dialog, dialog.Button_AceptInput);
            const size_t n = static_cast<size_t>(saveDialogs++);
            if (n >= Buttons.size())
                return Press(dialog, dialog.Button_abort);
            SetText(dialog.CB_Project, Projects.at(n));
            SetText(dialog.Edit_Ablageort, folder.Path());
            return Press(dialog, Buttons[n](dialog));
        };
    }
    void UseDepthLayout() { Optionen->AddTablePatch("6|7|8|22|2|25-2", kDepthLayout); }
    // Each case without a column layout, then each with the depth layout;
    // run gets the case's trace name.
    template <typename Case, size_t N>
    void WithAndWithoutLayout(const Case (&cases)[N], const std::function<void(const Case&, const std::string&)>& run)
    {
        for (const bool layout : {false, true}) {
            if (layout)
                UseDepthLayout();
            for (const Case& c : cases) {
                const std::string name = std::string(c.name) + (layout ? " with a layout" : " without a layout");
                SCOPED_TRACE(name);
                run(c, name);
            }
        }
    }
    // The dialog shown where the user can reach it, a button pressed.
    static int Press(TMonitorControlForm& dialog, QPushButton* button)
    {
        dialog.show();
        UserClick(button);
        if (dialog.isVisible()) {
            dialog.hide();
            return 0;
        }
        return dialog.result();
    }
    // Paused with the dialog closed: a save's progress lets the window's
    // events through while the dialog is still open, and no user clicks
    // past a modal dialog.
    bool PausedAfter(int dialogsSeen) const
    {
        return saveDialogs == dialogsSeen && recording.MonitorState.Current == CRecordingState::StatePaused
               && part->Button_MonitorPause->isEnabled() && part->RecordedTable && !form->isVisible();
    }
    // A double-click into a cell of the paused table and a new text typed
    // there.
    void EditCell(int column, int row, const std::string& text)
    {
        CMessfeldTable& table = *part->RecordedTable;
        UserDoubleClick(table.Grid->viewport(), table.Grid->CellRect(column, row).center());
        ASSERT_TRUE(table.ValueEdit && table.ValueEdit->isVisible()) << "the paused table takes edits";
        UserKey(table.ValueEdit, Qt::Key_A, Qt::ControlModifier);
        UserType(table.ValueEdit, text);
        UserKey(table.ValueEdit, Qt::Key_Return);
    }
    int FirstRow() const { return part->RecordedTable->Grid->FixedRows(); }
    // The user's road: three records, a pause (its dialog takes Buttons[0]),
    // the steps on the paused table, a resume, two more records, a pause
    // (Buttons[1]) and a stop. Returns the requests made before the resume.
    int PauseWorkAndResume(const std::function<void(CMessfeldTable&)>& steps)
    {
        saveDialogs = 0;
        const int base = device->RecordRequests();
        int resumedAt = 0;
        clock.When([&] { return saveDialogs == 0 && device->RecordRequests() >= base + 3 && part->Button_MonitorPause->isEnabled(); },
                   [&] { UserClick(part->Button_MonitorPause); });
        clock.When([&] { return PausedAfter(1); },
                   [&] {
                       steps(*part->RecordedTable);
                       resumedAt = device->RecordRequests();
                       UserClick(part->Button_MonitorPause);
                   });
        clock.When([&] { return saveDialogs == 1 && resumedAt > 0 && device->RecordRequests() >= resumedAt + 2
                                && part->Button_MonitorPause->isEnabled(); },
                   [&] { UserClick(part->Button_MonitorPause); });
        clock.When([&] { return PausedAfter(2); }, [&] { UserClick(part->Button_MonitorBreak); });
        Record();
        clock.EndWatches();
        return resumedAt;
    }
    // The first data row selected by a drag along it.
    void SelectFirstRow(CMessfeldTable& t) { SelectRow(t, FirstRow()); }
    void SelectRow(CMessfeldTable& t, int row)
    {
        UserDragAlong(t.Grid->viewport(), {t.Grid->CellRect(t.Grid->FixedCols(), row).center(),
                                           t.Grid->CellRect(t.Grid->ColCount() - 1, row).center()});
        t.UpdatePopupMenu();
    }
    // The seconds of the records each saved project holds (the time column
    // tells the logger's record), and the fields' temperatures by second.
    // An empty row before a recorded one counts as a gap; a record without
    // its date counts as undated.
    std::vector<int> SavedSeconds(std::map<int, double>* temperatures = nullptr, int* gaps = nullptr,
                                  int* undated = nullptr) const
    {
        std::vector<int> seconds;
        for (const std::string& name : Projects) {
            const std::string path = folder / (name + ".qel");
            if (!FileExists(path))
                continue;
            CQelDatei project(path, CQelDatei::UnreadReport::Keep);
            for (const auto& field : project.Fields) {
                int empty = 0;
                for (const CDoubleVector& row : field->Values) {
                    if (row.size() <= kTempColumn || row[1] == MF_NO_VALUE) {
                        ++empty;
                        continue;
                    }
                    if (gaps)
                        *gaps += std::exchange(empty, 0);
                    if (undated && row[0] == MF_NO_VALUE)
                        ++*undated;
                    const int second = static_cast<int>(std::lround(row[1] * 86400.0)) - 9 * 3600;
                    seconds.push_back(second);
                    if (temperatures)
                        (*temperatures)[second] = row[kTempColumn];
                }
            }
        }
        return seconds;
    }
    // The logger's records from one second up to another (exclusive).
    static std::vector<int> Seconds(int from, int to)
    {
        std::vector<int> all(static_cast<size_t>(std::max(to - from, 0)));
        std::iota(all.begin(), all.end(), from);
        return all;
    }

    int saveDialogs = 0;
    using Button = QPushButton* (*)(TMonitorControlForm&);
    std::vector<Button> Buttons;
    std::vector<std::string> Projects;
    static QPushButton* Abort(TMonitorControlForm& d) { return d.Button_abort; }
    static QPushButton* Clear(TMonitorControlForm& d) { return d.Button_clear_only; }
    static QPushButton* Save(TMonitorControlForm& d) { return d.Button_save_only; }
    static QPushButton* SaveAndClear(TMonitorControlForm& d) { return d.Button_saveandclear; }
};

// Three records, a pause whose dialog is aborted, an edit of the paused
// table, a resume, two more records and a pause: whatever the button at
// that pause, each of the logger's records reaches a file once, with the
// user's edit, or is gone because the user cleared it; the table that hands
// its edit over when it goes goes before its field.
TEST_F(TableRecordingRoads, AfterAnEditAndAResumeEachButtonKeepsEveryRecordOnce)
{
    struct Case {
        const char* name;
        Button button;
        Button atEnd; // the end offers the rows no dialog took
        bool saved;
    };
    const Case cases[] = {{"clear", Clear, SaveAndClear, false},
                          {"saveandclear", SaveAndClear, SaveAndClear, true},
                          {"save", Save, SaveAndClear, true},
                          {"abort, at the end saveandclear", Abort, SaveAndClear, true},
                          {"abort, at the end clear", Abort, Clear, false}};
    WithAndWithoutLayout<Case>(cases, [&](const Case& c, const std::string& tag) {
        const int base = device->RecordRequests();
        Buttons = {Abort, c.button, c.atEnd};
        Projects = {"A" + tag, "B" + tag, "E" + tag};
        PauseWorkAndResume([this](CMessfeldTable&) { EditCell(kTempColumn, FirstRow(), "77"); });
        std::map<int, double> temperatures;
        std::vector<int> seconds = SavedSeconds(&temperatures);
        std::sort(seconds.begin(), seconds.end());
        EXPECT_GE(device->RecordRequests() - base, 5);
        EXPECT_EQ(seconds, c.saved ? Seconds(base, device->RecordRequests()) : std::vector<int>{})
            << "each record once";
        if (c.saved) {
            EXPECT_EQ(temperatures[base], 77.0) << "the user's edit of the first row";
        }
    });
}

// "alle Änderungen rückgängig machen" in the paused table takes back the
// user's edit, not the recording: every recorded row stays as recorded, and
// the rows saved later are the logger's records once each.
TEST_F(TableRecordingRoads, UndoAllInThePausedTableKeepsTheRecordedRows)
{
    for (const bool layout : {false, true}) {
        SCOPED_TRACE(layout ? "with a layout" : "without a layout");
        if (layout)
            UseDepthLayout();
        const int base = device->RecordRequests();
        const std::string tag = layout ? "L" : "N";
        Buttons = {Abort, SaveAndClear};
        Projects = {"A" + tag, "U" + tag};
        std::vector<std::string> recorded, undone;
        bool undoOffered = false;
        PauseWorkAndResume([&](CMessfeldTable& table) {
            const TStringGrid& cells = *table.Grid;
            auto rows = [&] {
                std::vector<std::string> texts;
                for (int r = FirstRow(); r < FirstRow() + 3; ++r)
                    texts.push_back(cells.Cell(1, r) + " " + cells.Cell(kTempColumn, r) + " "
                                    + cells.Cell(cells.ColCount() - 1, r));
                return texts;
            };
            recorded = rows();
            EditCell(kTempColumn, FirstRow(), "77");
            table.UpdatePopupMenu();
            undoOffered = table.Item_UndoAll->isEnabled();
            table.Item_UndoAll->trigger();
            undone = rows();
        });
        EXPECT_TRUE(undoOffered) << "the edit offers the undo";
        EXPECT_EQ(undone, recorded) << "the undo shows the rows as recorded";
        std::map<int, double> temperatures;
        std::vector<int> seconds = SavedSeconds(&temperatures);
        std::sort(seconds.begin(), seconds.end());
        EXPECT_EQ(seconds, Seconds(base, device->RecordRequests()));
        EXPECT_NE(temperatures[base], 77.0) << "the edit was taken back";
    }
}

// A full table whose dialog was aborted takes the next records from its
// first row on; "Speichern" then keeps its rows and the place of the next
// one, so that the next full table holds the records that followed.
TEST_F(TableRecordingRoads, SavingAHalfRefilledTableKeepsItsRows)
{
    Optionen->DimX = 3;
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 1), device->Record(1, 1), device->Record(2, 1)});
    Buttons = {Abort, Save, SaveAndClear};
    Projects = {"A", "H", "F"};
    int resumedAt = 0;
    clock.When([&] { return PausedAfter(1); },
               [&] {
                   device->AddRecords({device->Record(3, 1), device->Record(4, 1)});
                   resumedAt = device->RecordRequests();
                   UserClick(part->Button_MonitorPause);
               });
    clock.When([&] { return saveDialogs == 1 && resumedAt > 0 && device->RecordRequests() >= resumedAt + 3
                            && part->Button_MonitorPause->isEnabled(); },
               [&] { UserClick(part->Button_MonitorPause); });
    clock.When([&] { return PausedAfter(2); },
               [&] {
                   device->AddRecords({device->Record(5, 1)});
                   UserClick(part->Button_MonitorPause);
               });
    clock.When([&] { return PausedAfter(3); }, [&] { UserClick(part->Button_MonitorBreak); });
    Record();
    clock.EndWatches();
    ASSERT_EQ(saveDialogs, 3);
    auto secondsOf = [&](const std::string& name) {
        std::vector<int> seconds;
        CQelDatei project(folder / (name + ".qel"), CQelDatei::UnreadReport::Keep);
        for (const auto& field : project.Fields)
            for (const CDoubleVector& row : field->Values)
                seconds.push_back(row[1] == MF_NO_VALUE ? -1 : static_cast<int>(std::lround(row[1] * 86400.0)) - 9 * 3600);
        return seconds;
    };
    // Two records over the first rows of the full table, its last row kept.
    EXPECT_EQ(secondsOf("H"), (std::vector<int>{3, 4, 2}));
    // The next record fills the last row: the rows saved before stay.
    EXPECT_EQ(secondsOf("F"), (std::vector<int>{3, 4, 5}));
}

// Every command of the paused table's menu, taken on the first recorded row
// after a pause and followed by a resume: the records before the pause that
// the command left reach the saved file once each, the records after the
// resume once each, none twice and none over a row of another; the table and
// its field are freed in order when the dialog clears them. The user's date
// format is not the device calendar's that the date cells show: every saved
// record keeps its date all the same.
TEST_F(TableRecordingRoads, EveryMenuCommandOfThePausedTableKeepsTheRecords)
{
    LocaleGuard english{FormatSettings::English()};
    struct Case {
        const char* name;
        // The user's steps on the paused table; the seconds of the records
        // before the pause that they take out.
        std::function<void(CMessfeldTable&)> steps;
        int removed;
    };
    // A command of the table's menu, enabled for what is selected, taken.
    auto take = [](CMessfeldTable& t, QAction* command) {
        t.UpdatePopupMenu();
        ASSERT_TRUE(command->isVisible() && command->isEnabled());
        command->trigger();
    };
    auto clickCell = [this](CMessfeldTable& t) {
        UserClick(t.Grid->viewport(), t.Grid->CellRect(kTempColumn, FirstRow()).center());
    };
    const Case cases[] = {
        {"change value",
         [&](CMessfeldTable& t) {
             clickCell(t);
             take(t, t.Item_ChangeValue);
             UserType(t.ValueEdit, "77");
             UserKey(t.ValueEdit, Qt::Key_Return);
         },
         -1},
        {"paste",
         [&](CMessfeldTable& t) {
             QGuiApplication::clipboard()->setText("55");
             clickCell(t);
             take(t, t.Item_PasteClipboard);
         },
         -1},
        {"delete row", [&](CMessfeldTable& t) { SelectFirstRow(t), take(t, t.Item_DeleteRow); }, 0},
        {"change value and undo all",
         [&](CMessfeldTable& t) { EditCell(kTempColumn, FirstRow(), "77"), take(t, t.Item_UndoAll); }, -1},
        {"delete row and undo all",
         [&](CMessfeldTable& t) {
             SelectFirstRow(t);
             take(t, t.Item_DeleteRow);
             take(t, t.Item_UndoAll);
         },
         -1},
    };
    WithAndWithoutLayout<Case>(cases, [&](const Case& c, const std::string& tag) {
        const int base = device->RecordRequests();
        Buttons = {Abort, SaveAndClear};
        Projects = {"A" + tag, "M" + tag};
        PauseWorkAndResume(c.steps);
        ASSERT_EQ(saveDialogs, 2);
        int gaps = 0, undated = 0;
        std::vector<int> seconds = SavedSeconds(nullptr, &gaps, &undated);
        EXPECT_EQ(gaps, 0) << "no empty row between recorded ones";
        EXPECT_EQ(undated, 0) << "every record keeps its date";
        std::sort(seconds.begin(), seconds.end());
        std::vector<int> expected;
        for (int second = base; second < device->RecordRequests(); ++second)
            if (second != base + c.removed || c.removed < 0)
                expected.push_back(second);
        EXPECT_EQ(seconds, expected);
    });
}

// The paused table's commands that change its rows, and those that change
// cells, each with what it does to the rows as the user sees them: the
// second of the logger's records for a recorded row, -1 for an empty one.
struct TableStep {
    const char* name;
    std::function<void(std::vector<int>& rows, const std::vector<int>& recorded)> onRows;
};

// The paused table's rows as the user changes them, with the model of what
// the rows hold after each command.
class TableRecordingEdits : public TableRecordingRoads {
protected:
    void SetUp() override
    {
        TableRecordingRoads::SetUp();
        Optionen->DimX = 6;
    }
    // The grid row of a data row of the model.
    int GridRow(size_t index) const { return FirstRow() + static_cast<int>(index); }
    // The row after the last recorded one, where the next record goes.
    static size_t WriteIndex(const std::vector<int>& rows)
    {
        size_t next = 0;
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] >= 0)
                next = i + 1;
        return next;
    }
    void DeleteRow(CMessfeldTable& t, std::vector<int>& rows, size_t index)
    {
        if (index >= rows.size() || rows.size() < 2)
            return;
        SelectRow(t, GridRow(index));
        t.UpdatePopupMenu();
        ASSERT_TRUE(t.Item_DeleteRow->isEnabled());
        t.Item_DeleteRow->trigger();
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    }
    std::vector<TableStep> Steps()
    {
        return {
            {"change value", [this](std::vector<int>&, const std::vector<int>&) { EditCell(kTempColumn, FirstRow(), "77"); }},
            {"paste",
             [this](std::vector<int>&, const std::vector<int>&) {
                 CMessfeldTable& table = *part->RecordedTable;
                 QGuiApplication::clipboard()->setText("55");
                 UserClick(table.Grid->viewport(), table.Grid->CellRect(kTempColumn, FirstRow() + 1).center());
                 table.UpdatePopupMenu();
                 ASSERT_TRUE(table.Item_PasteClipboard->isEnabled());
                 table.Item_PasteClipboard->trigger();
             }},
            {"delete the second row", [this](std::vector<int>& rows, const std::vector<int>&) { DeleteRow(*part->RecordedTable, rows, 1); }},
            {"delete the last recorded row",
             [this](std::vector<int>& rows, const std::vector<int>&) {
                 const size_t next = WriteIndex(rows);
                 if (next > 0)
                     DeleteRow(*part->RecordedTable, rows, next - 1);
             }},
            {"delete the row of the next record",
             [this](std::vector<int>& rows, const std::vector<int>&) { DeleteRow(*part->RecordedTable, rows, WriteIndex(rows)); }},
            {"delete the empty rows at the end",
             [this](std::vector<int>& rows, const std::vector<int>&) {
                 while (rows.size() > 1 && rows.back() < 0 && !HasFailure())
                     DeleteRow(*part->RecordedTable, rows, rows.size() - 1);
             }},
            {"undo all", [this](std::vector<int>& rows, const std::vector<int>& recorded) { UndoAll(rows, recorded); }},
        };
    }
    // The logger's second of a recorded time.
    static int SecondOf(double time) { return static_cast<int>(std::lround(time * 86400.0)) - 9 * 3600; }
    int recordedBeforeResume = 0;
    void UndoAll(std::vector<int>& rows, const std::vector<int>& recorded)
    {
        CMessfeldTable& table = *part->RecordedTable;
        table.UpdatePopupMenu();
        // Nothing changed offers nothing to take back.
        if (!table.Item_UndoAll->isEnabled())
            return;
        table.Item_UndoAll->trigger();
        rows = recorded;
    }
    // The road with the steps on the paused table; returns the records the
    // rows kept after them.
    std::vector<int> Walk(const std::vector<TableStep>& steps)
    {
        saveDialogs = 0;
        const int base = device->RecordRequests();
        std::vector<int> kept;
        int phase = 0, resumedAt = 0, dialogsSeen = 0;
        clock.When(
            [&] {
                const bool running = recording.MonitorState.Current == CRecordingState::StateRunning;
                const bool pauseReady = part->Button_MonitorPause->isEnabled();
                if (phase == 0 && saveDialogs == 0 && device->RecordRequests() >= base + 3 && pauseReady && running) {
                    UserClick(part->Button_MonitorPause);
                    phase = 1;
                } else if (phase == 1 && PausedAfter(1)) {
                    // The rows as the pause found them.
                    std::vector<int> recorded;
                    for (const CDoubleVector& row : part->RecordedField->Values)
                        recorded.push_back(row[1] == MF_NO_VALUE ? -1 : SecondOf(row[1]));
                    kept = recorded;
                    recordedBeforeResume = static_cast<int>(std::count_if(recorded.begin(), recorded.end(), [](int r) { return r >= 0; }));
                    for (const TableStep& step : steps)
                        step.onRows(kept, recorded);
                    resumedAt = device->RecordRequests();
                    dialogsSeen = saveDialogs;
                    UserClick(part->Button_MonitorPause);
                    phase = 2;
                } else if (phase == 2 && saveDialogs > dialogsSeen && PausedAfter(saveDialogs)) {
                    // Paused by itself: the user goes on.
                    dialogsSeen = saveDialogs;
                    UserClick(part->Button_MonitorPause);
                } else if (phase == 2 && running && pauseReady && device->RecordRequests() >= resumedAt + 2) {
                    dialogsSeen = saveDialogs;
                    UserClick(part->Button_MonitorPause);
                    phase = 3;
                } else if (phase == 3 && saveDialogs > dialogsSeen && PausedAfter(saveDialogs)) {
                    UserClick(part->Button_MonitorBreak);
                    phase = 4;
                }
                return false;
            },
            [] {});
        Record();
        clock.EndWatches();
        EXPECT_EQ(phase, 4) << "the road reached its end";
        kept.erase(std::remove(kept.begin(), kept.end(), -1), kept.end());
        return kept;
    }
};

class TableRecordingEditSweep : public TableRecordingEdits, public ::testing::WithParamInterface<int> {
public:
    static constexpr int kStepCount = 7;
};

// Every command of the paused table and every pair of them (the first one
// per case, the second in turn, each pair also with "alle Änderungen
// rückgängig machen" between): three records, a pause whose dialog is
// aborted, the commands, a resume and two more records. The user resumes a
// recording that paused by itself (a table whose rows all hold records goes
// to the save dialog at once). Each record reaches a saved field once,
// except the recorded rows the commands left deleted.
TEST_P(TableRecordingEditSweep, EveryCommandAndPairOfThePausedTableKeepsEveryRecord)
{
    const std::vector<TableStep> steps = Steps();
    ASSERT_EQ(steps.size(), static_cast<size_t>(kStepCount));
    const TableStep& first = steps.at(static_cast<size_t>(GetParam()));
    const TableStep undoAll = steps.back();
    std::vector<std::pair<std::string, std::vector<TableStep>>> roads = {{first.name, {first}}};
    for (const TableStep& second : steps) {
        roads.push_back({std::string(first.name) + ", " + second.name, {first, second}});
        roads.push_back({std::string(first.name) + ", undo all, " + second.name, {first, undoAll, second}});
    }
    int n = 0;
    for (const bool layout : {false, true}) {
        if (layout)
            UseDepthLayout();
        for (const auto& [name, road] : roads) {
            const std::string trace = name + (layout ? " with a layout" : " without a layout");
            SCOPED_TRACE(trace);
            const int base = device->RecordRequests();
            Buttons = {Abort};
            Projects = {"A" + std::to_string(n)};
            for (int d = 0; d < 6; ++d) {
                Buttons.push_back(SaveAndClear);
                Projects.push_back("S" + std::to_string(n) + "_" + std::to_string(d));
            }
            ++n;
            std::vector<int> expected = Walk(road);
            if (HasFailure())
                return;
            for (int second = base + recordedBeforeResume; second < device->RecordRequests(); ++second)
                expected.push_back(second);
            std::vector<int> seconds = SavedSeconds();
            std::sort(seconds.begin(), seconds.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(seconds, expected) << "each record once, none over another";
            if (HasFailure())
                return;
        }
    }
}

// "Speichern" takes the table as it is into the field's layer: a row deleted
// before it stays deleted after "alle Änderungen rückgängig machen", and a
// row deleted after it still moves the place of the next record. Three
// records, a pause (aborted), the second row deleted, a resume; a record, a
// pause saved, undo all, the second row deleted again, a resume; two records,
// a pause saved and cleared: the last field holds the rows the table showed
// before the last resume and every record after it, once each.
TEST_F(TableRecordingEdits, ASaveBetweenEditsKeepsThePlaceOfTheNextRecord)
{
    // Rows enough for every record of the road.
    Optionen->DimX = 12;
    Buttons = {Abort, Save, SaveAndClear};
    Projects = {"A", "S", "F"};
    saveDialogs = 0;
    const int base = device->RecordRequests();
    auto deleteSecondRow = [this] {
        std::vector<int> rows(part->RecordedField->Values.size(), 0);
        DeleteRow(*part->RecordedTable, rows, 1);
    };
    std::vector<int> kept;
    int phase = 0, resumedAt = 0;
    clock.When(
        [&] {
            const bool running = recording.MonitorState.Current == CRecordingState::StateRunning
                                 && part->Button_MonitorPause->isEnabled();
            if (phase == 0 && running && device->RecordRequests() >= base + 3) {
                UserClick(part->Button_MonitorPause);
                phase = 1;
            } else if (phase == 1 && PausedAfter(1)) {
                deleteSecondRow();
                resumedAt = device->RecordRequests();
                UserClick(part->Button_MonitorPause);
                phase = 2;
            } else if (phase == 2 && running && device->RecordRequests() >= resumedAt + 1) {
                UserClick(part->Button_MonitorPause);
                phase = 3;
            } else if (phase == 3 && PausedAfter(2)) {
                UndoAll(kept, kept);
                deleteSecondRow();
                for (const CDoubleVector& row : part->RecordedField->Values)
                    if (row[1] != MF_NO_VALUE)
                        kept.push_back(SecondOf(row[1]));
                resumedAt = device->RecordRequests();
                UserClick(part->Button_MonitorPause);
                phase = 4;
            } else if (phase == 4 && running && device->RecordRequests() >= resumedAt + 2) {
                UserClick(part->Button_MonitorPause);
                phase = 5;
            } else if (phase == 5 && PausedAfter(3)) {
                UserClick(part->Button_MonitorBreak);
                phase = 6;
            }
            return false;
        },
        [] {});
    Record();
    clock.EndWatches();
    ASSERT_EQ(phase, 6);
    std::vector<int> expected = kept;
    for (int second = resumedAt; second < device->RecordRequests(); ++second)
        expected.push_back(second);
    Projects = {"F"};
    std::vector<int> seconds = SavedSeconds();
    std::sort(seconds.begin(), seconds.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(seconds, expected);
    EXPECT_EQ(std::count(kept.begin(), kept.end(), base + 1), 0) << "the row deleted before the save stays deleted";
}

// The rows that do not fit a full table wait for the next one: a stop right
// after the full table was saved and cleared offers them at the end.
TEST_F(TableRecordingEdits, RecordsHeldForTheNextTableAreOfferedAtAStop)
{
    Optionen->DimX = 3;
    device->SetAutomatic(false);
    device->AddRecords({device->Record(0, 1), device->Record(1, 1), device->Record(2, 1), device->Record(3, 1)});
    Buttons = {SaveAndClear, SaveAndClear, SaveAndClear};
    Projects = {"F", "E", "X"};
    clock.When([&] { return PausedAfter(1); }, [&] { UserClick(part->Button_MonitorBreak); });
    Record();
    clock.EndWatches();
    std::vector<int> seconds = SavedSeconds();
    std::sort(seconds.begin(), seconds.end());
    EXPECT_EQ(seconds, (std::vector<int>{0, 1, 2, 3}));
}

// The first command of each case: every one of the paused table's.
INSTANTIATE_TEST_SUITE_P(FirstCommand, TableRecordingEditSweep, ::testing::Range(0, TableRecordingEditSweep::kStepCount));

} // namespace

namespace {

using spoiled::LineFault;

// What one recording stored against the records the logger gave.
struct RowTally {
    int cases = 0;
    int reached = 0; // cases whose fault reached the line
    long long stored = 0;
    long long twice = 0;
    long long wrong = 0;
    long long lost = 0;
    int named = 0; // cases whose memo names curves not read
};

// The table recording behind a line that spoils one place of its
// conversation, for every place, one fault per test: a byte flipped, lost
// or doubled at every byte of every answer, noise before and a late answer
// at every answer, every request not heard. The logger holds a handful of records; they name its two
// curves, whose divisors and texts make the moisture and the material of
// each row. The logger gives them until a request acknowledges them. Every
// record it gave is counted against the rows of the table: none twice,
// none wrong, none lost, and no curve named as not read.
class TableRecordingLine : public TableRecording, public ::testing::WithParamInterface<LineFault> {
protected:
    static constexpr int kRecords = 5;
    static constexpr int kTimeColumn = 1;
    static constexpr int kMoistureColumn = 4;
    static constexpr uint16_t kCurveOf[kRecords] = {1, 0, 1, 1, 0};
    static constexpr uint16_t kDivisors[] = {1, 10};
    static uint16_t RawMoisture(int record) { return static_cast<uint16_t>(1234 + 100 * record); }

    // One stored row: its record's second (the logger's calendar), what the
    // row holds in the table and in the field, and its values.
    struct Row {
        int second = -1;
        std::string text;
        CDoubleVector values;
        std::string items;
    };
    struct Rows {
        std::vector<Row> rows;
        std::string material;
        bool named = false;
        int requests = 0;
    };

    void SetUp() override
    {
        TableRecording::SetUp();
        // No save dialog: the table keeps what was recorded.
        Optionen->EnableArchiv = 0;
        Optionen->DimX = kRecords + 3;
        clock.TimeOutWhenQuiet(sim, port);
    }
    void TearDown() override
    {
        clock.Step = nullptr;
        sim.SetLine(nullptr);
        TableRecording::TearDown();
    }
    // One recording of the logger's records, stopped by the user once a
    // request has acknowledged the last of them (or after maxRequests
    // record requests).
    Rows RecordAll(int maxRequests)
    {
        device = std::make_unique<devsim::DataSetRecorder>(sim, 1);
        device->SetChannels({18, 19, 22, 2});
        device->SetCurves({{"FI", "", kDivisors[0]}, {"Estrich", "CT", kDivisors[1]}});
        std::vector<devsim::Bytes> records;
        for (int i = 0; i < kRecords; ++i)
            records.push_back(device->Record(i, {static_cast<uint16_t>(200 + 11 * i), kCurveOf[i], RawMoisture(i)}));
        device->AddRecords(records);
        memo.clear();
        int acknowledgedAt = -1;
        bool stopped = false;
        clock.Step = [&] {
            const int requests = device->RecordRequests();
            if (acknowledgedAt < 0 && device->RecordsAcknowledged() >= kRecords)
                acknowledgedAt = requests;
            // A table that filled up (records stored twice) pauses the
            // recording: it is stopped there too, to be counted.
            const bool paused = part->Recording.MonitorState.Current == CRecordingState::StatePaused;
            if (!stopped && (acknowledgedAt >= 0 || requests >= maxRequests || paused)
                && part->Button_MonitorBreak->isEnabled()) {
                stopped = true;
                UserClick(part->Button_MonitorBreak);
            }
        };
        Record();
        clock.Step = nullptr;
        Rows out;
        out.requests = device->RecordRequests();
        out.named = MemoHas("nicht gelesen");
        const CMessfeld* field = part->RecordedField.get();
        const CMessfeldTable* table = part->RecordedTable.get();
        if (!field || !table)
            return out;
        out.material = field->Material;
        const TStringGrid& grid = *table->Grid;
        for (size_t i = 0; i < field->Values.size(); ++i) {
            const CDoubleVector& values = field->Values[i];
            if (values.size() <= kTimeColumn || values[kTimeColumn] == MF_NO_VALUE)
                continue;
            const int second = static_cast<int>(std::lround(values[kTimeColumn] * 86400.0)) - 9 * 3600;
            Row row {second, "", values, ""};
            for (int c = 0; c < grid.ColCount(); ++c)
                row.text += grid.Cell(c, grid.FixedRows() + static_cast<int>(i)) + "|";
            for (double v : values)
                row.text += std::to_string(v) + "|";
            if (static_cast<int>(i) < field->ColumnTexts.Count())
                row.items = field->ColumnTexts[static_cast<int>(i)];
            row.text += row.items;
            out.rows.push_back(std::move(row));
        }
        return out;
    }
    // Counts one recording's rows against the clean one's.
    static void Count(RowTally& tally, const Rows& clean, const Rows& got, bool reached, const std::string& where)
    {
        std::map<int, std::string> expected;
        for (const Row& row : clean.rows)
            expected[row.second] = row.text;
        std::map<int, int> seen;
        long long twice = 0, wrong = 0, lost = 0;
        for (const Row& row : got.rows) {
            auto it = expected.find(row.second);
            if (it == expected.end() || it->second != row.text)
                ++wrong;
            else if (++seen[row.second] > 1)
                ++twice;
        }
        for (const auto& [second, text] : expected)
            if (!seen.count(second))
                ++lost;
        if (!got.rows.empty() && got.material != clean.material)
            ++wrong;
        ++tally.cases;
        tally.reached += reached ? 1 : 0;
        tally.stored += static_cast<long long>(got.rows.size());
        tally.twice += twice;
        tally.wrong += wrong;
        tally.lost += lost;
        tally.named += got.named ? 1 : 0;
        if ((twice || wrong || lost || got.named) && ++failures_ <= 12)
            ADD_FAILURE() << where << ": " << got.rows.size() << " rows, " << twice << " twice, " << wrong
                          << " wrong, " << lost << " lost" << (got.named ? ", curves named not read" : "");
    }

    static inline int failures_ = 0;
};

TEST_P(TableRecordingLine, OneFaultAtEveryPlaceCostsNoRecord)
{
    auto count = std::make_shared<devsim::SpoiledLine>();
    sim.SetLine(count);
    const Rows clean = RecordAll(40);
    sim.SetLine(nullptr);
    ASSERT_EQ(clean.rows.size(), static_cast<size_t>(kRecords));
    ASSERT_FALSE(clean.named);
    // Each row is its record, with the moisture divided by its curve's
    // divisor and the curve's texts.
    for (int i = 0; i < kRecords; ++i) {
        const Row& row = clean.rows[static_cast<size_t>(i)];
        SCOPED_TRACE(row.text);
        EXPECT_EQ(row.second, i);
        ASSERT_GT(row.values.size(), static_cast<size_t>(kMoistureColumn));
        EXPECT_DOUBLE_EQ(row.values[kMoistureColumn], RawMoisture(i) / static_cast<double>(kDivisors[kCurveOf[i]]));
        EXPECT_NE(row.items.find(kCurveOf[i] == 0 ? "FI" : "Estrich"), std::string::npos);
    }

    const LineFault fault = GetParam();
    RowTally tally;
    for (size_t at : spoiled::Places(*count, fault)) {
        const std::string where = spoiled::PlaceName(fault, at);
        SCOPED_TRACE(where);
        auto relay = std::make_shared<devsim::SpoiledLine>(fault, at);
        sim.SetLine(relay);
        const Rows got = RecordAll(clean.requests + 2 * 10);
        sim.SetLine(nullptr);
        EXPECT_EQ(relay->TalkedOver(), 0u) << "asked while the rest of the spoiled answer was on its way";
        Count(tally, clean, got, relay->Done(), where);
    }
    std::cout << "[ counts   ] table recording (" << count->Starts().size() << " answers, " << count->Seen()
              << " bytes), " << spoiled::FaultName(fault) << ": " << tally.cases << " cases (" << tally.reached
              << " reached the line), " << kRecords * tally.cases << " records given, " << tally.stored
              << " rows stored, " << tally.twice << " twice, " << tally.wrong << " wrong, " << tally.lost
              << " lost; curves named not read in " << tally.named << std::endl;
    EXPECT_EQ(tally.twice + tally.wrong + tally.lost, 0);
    EXPECT_EQ(tally.named, 0) << "one fault leaves no curve unread";
}

// The line gone for seconds at one request of each kind: its answer is
// lost and the three requests after it never reach the logger. Each read
// is asked again until the line is back, and every record the logger gave
// is in the table once, as recorded without the outage.
TEST_F(TableRecordingLine, TheLineGoneForSecondsCostsNoRecord)
{
    const Rows clean = RecordAll(40);
    ASSERT_EQ(clean.rows.size(), static_cast<size_t>(kRecords));
    struct Case {
        const char* name;
        std::vector<uint8_t> request;
        int passed; // requests of the kind answered before the line goes
    };
    const Case cases[] = {
        {"serial number", {'s'}, 0},
        {"device type", {'X'}, 0},
        {"channel kind", {0x94, 2}, 0},
        {"curve text", {'e', 1, 0}, 0},
        {"curve divisor", {'L', 1, 11}, 0},
        {"curve count", {'K', 1}, 0},
        {"first record request", {0xA1}, 0},
        {"acknowledging record request", {0xA1}, 1},
    };
    RowTally tally;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ReactTo(c.request, devsim::Reaction {}, c.passed);
        sim.ReactTo(c.request, spoiled::Dropped());
        sim.ReactTo(c.request, devsim::Reaction::Of(devsim::Reaction::Unheard), 3);
        const Rows got = RecordAll(clean.requests + 2 * 10);
        Count(tally, clean, got, true, std::string("line gone at the ") + c.name);
    }
    std::cout << "[ counts   ] table recording, line gone for seconds: " << tally.cases << " cases, "
              << kRecords * tally.cases << " records given, " << tally.stored << " rows stored, " << tally.twice
              << " twice, " << tally.wrong << " wrong, " << tally.lost << " lost; curves named not read in "
              << tally.named << std::endl;
    EXPECT_EQ(tally.twice + tally.wrong + tally.lost + tally.named, 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, TableRecordingLine, ::testing::ValuesIn(spoiled::kEveryLineFault),
                         [](const ::testing::TestParamInfo<LineFault>& info) {
                             return spoiled::FaultTestName(info.param);
                         });

} // namespace
