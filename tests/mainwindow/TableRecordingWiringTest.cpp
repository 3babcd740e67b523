// The table recording in the whole main window, offscreen, against a
// simulated data-set device behind a COM name: a field recorded into a
// project that the project tree has loaded shows in the tree and stays in
// the file when the tree writes that project again; the user's clicks and
// keys in the save and line-input dialog and on the recording buttons.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorTexts.h"
#include "platform/SystemReason.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Cp1252.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "tests/device/PortTestClock.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/UserInput.h"
#include "tools/DeviceSimulator.h"
#include "tools/HandheldProfiles.h"

#include <cerrno>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <unistd.h>

namespace {

class TableRecordingWiring : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(sim.Ok());
        sim.RemoveDevice(16);
        device = std::make_unique<devsim::DataSetRecorder>(sim, 1);
        device->SetChannels({18, 19});
        device->SetAutomatic(true);
        form = CreateAndShow();
        Application->CreateForm(MonitorControlForm);
        recordingtest::ConnectSimulatedPort(sim, *form->MainPort, 5);
        COptionen& o = *Optionen;
        o.Visualisation = 3;
        o.EnableArchiv = 1;
        o.MonitorTriggerValue = 0;
        o.DimX = 2;
    }
    void TearDown() override
    {
        if (form)
            recordingtest::DisconnectSimulatedPort(*form->MainPort);
        MainWindowTest::TearDown();
    }

    LocaleGuard locale{FormatSettings::German()};
    recordingtest::SteppingClock clock;
    devsim::DeviceSimulator sim;
    std::unique_ptr<devsim::DataSetRecorder> device;
    TMainForm* form = nullptr;

    // The dialog's two faces as the user sees them.
    static bool LineInputFace(QWidget* dialog)
    {
        return static_cast<TMonitorControlForm*>(dialog)->GB_MF_Line_Inputs->isVisibleTo(dialog);
    }
    // The user names a new project in the projects folder and clicks save
    // and clear.
    void SaveAndClearInto(const std::string& project)
    {
        SetText(MonitorControlForm->CB_Project, project);
        SetText(MonitorControlForm->Edit_Ablageort, projects_);
        UserClick(MonitorControlForm->Button_saveandclear);
    }
    bool Paused() const
    {
        return form->Monitor->Recording.MonitorState.Current == CRecordingState::StatePaused;
    }
    bool Recording() const { return form->Monitor->Button_MonitorBreak->isEnabled(); }
};

TEST_F(TableRecordingWiring, AFieldSavedIntoALoadedProjectStaysWhenTheTreeWritesItAgain)
{
    // A linked project of one field, loaded in the tree.
    const std::string path = projects_ + "/Halle.qel";
    {
        CQelDatei project(path);
        auto* field = new CMessfeld;
        field->Init(2, 2, 2, 1, nullptr, false);
        field->Name = "A";
        ASSERT_TRUE(project.AddField(field));
    }
    Optionen->ProjectFileList.Add(path);
    form->FillProjectTree(nullptr);
    QTreeWidget* tree = form->QELFiles_TreeView;
    QTreeWidgetItem* projectNode = tree->topLevelItem(0)->child(0);
    SelectNode(tree, projectNode);
    ASSERT_TRUE(form->ProjectTree->LoadSelectedProjectFile(tree));
    ASSERT_EQ(projectNode->childCount(), 1);

    // The table fills up, and the save dialog saves it into that project;
    // then the recording ends.
    int dialogs = 0;
    std::string recorded;
    form->Monitor->Views.ExecDialog = [&](QDialog& shown) {
        auto& dialog = static_cast<TMonitorControlForm&>(shown);
        ++dialogs;
        dialog.CB_Project->setCurrentIndex(dialog.CB_Project->findText("Halle.qel"));
        recorded = GetText(dialog.Edit_name);
        dialog.Button_save_only->click();
        form->Monitor->Button_MonitorBreakClick();
        return dialog.result();
    };
    form->Monitor->Button_MonitorRunClick();
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(form->Mode, 0);

    // The tree shows the recorded field in the loaded project.
    ASSERT_EQ(projectNode->childCount(), 2);
    EXPECT_EQ(GetNodeText(projectNode->child(1)), recorded);

    // Renaming the first field writes the loaded project: the recorded field
    // is still in the file.
    std::string typed = "B";
    form->ProjectTree->TreeViewNodeNameEdited(tree, projectNode->child(0), typed);
    CQelDatei reread(path, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "B");
    EXPECT_EQ(reread.Fields[1]->Name, recorded);
    EXPECT_EQ(reread.Fields[1]->Type, 3);
    EXPECT_EQ(reread.Fields[1]->Columns, 2);
}

// A full table pauses the recording; its save dialog saves and clears, and
// the next table is built while the pause stands: the pressed pause button
// still says that a press continues, not what its released state does.
TEST_F(TableRecordingWiring, ThePressedPauseButtonStillSaysContinueOnceTheNextTableIsBuilt)
{
    CMonitorPart& monitor = *form->Monitor;
    int dialogs = 0;
    monitor.Views.ExecDialog = [&](QDialog& shown) {
        auto& dialog = static_cast<TMonitorControlForm&>(shown);
        if (++dialogs > 1)
            return 3; // the dialog at the end: nothing more to keep
        SetText(dialog.CB_Project, "Halle");
        SetText(dialog.Edit_Ablageort, projects_);
        dialog.Button_saveandclear->click();
        return dialog.result();
    };
    std::string whilePaused;
    clock.When([&] {
        return dialogs == 1 && form->Recording->MonitorState.Current == CRecordingState::StatePaused
               && monitor.RecordedTable && monitor.Button_MonitorPause->isEnabled();
    },
               [&] {
                   whilePaused = GetCaption(monitor.Button_MonitorPause);
                   monitor.Button_MonitorBreakClick();
               });
    monitor.Button_MonitorRunClick();
    clock.EndWatches();
    ASSERT_GE(dialogs, 1);
    EXPECT_EQ(whilePaused, Optionen->GetText(1522));
}

// After a record's line inputs the window is the user's before the next
// record asks again: a stop or a pause clicked 0.3 s after accepting (the
// inputs took longer than the trigger period) takes effect before the next
// record's inputs. The depth typed key by key is stored as typed, and the
// moisture of a curve the device does not list as no value.
TEST_F(TableRecordingWiring, StopAndPauseReachTheRecordingBetweenTwoRecordsWithLineInputs)
{
    device->SetChannels({18, 19, 22, 2});
    device->SetCurves({{"FI", "", 1}, {"Estrich", "CT", 10}});
    Optionen->AddTablePatch("6|7|8|22|2|25-2",
                            "1|Datum||#2|Zeit||#3|Temp||#0|||#4|Wert||#5|Name||#6|Text||#7|Tiefe|[10..100]|0");
    Optionen->MonitorTriggerValue = 100;
    Optionen->DimX = 5;
    QPushButton* stop = form->Monitor->Button_MonitorBreak;
    QPushButton* pause = form->Monitor->Button_MonitorPause;
    for (QPushButton* button : {stop, pause}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const std::string project = "Lines" + button->objectName().toStdString();
        int lineInputs = 0;
        int saves = 0;
        uint64_t acceptedAt = 0;
        bool clicked = false;
        WhenShown user(MonitorControlForm, [&](QWidget* dialog) {
            if (!LineInputFace(dialog)) {
                ++saves;
                SaveAndClearInto(project);
                return;
            }
            if (++lineInputs == 1) {
                clock.Advance(2000); // the user takes two seconds
                QLineEdit* depth = qobject_cast<QLineEdit*>(MonitorControlForm->InputControls[0]);
                ASSERT_TRUE(depth);
                ASSERT_EQ(MonitorControlForm->focusWidget(), depth) << "the first input takes the keys";
                UserKey(depth, Qt::Key_A, Qt::ControlModifier);
                UserKey(depth, Qt::Key_2);
                UserKey(depth, Qt::Key_5);
            }
            UserClick(MonitorControlForm->Button_AceptInput);
            acceptedAt = TickMs();
        });
        clock.Step = [&] {
            if (!clicked && lineInputs > 0 && TickMs() >= acceptedAt + 300) {
                clicked = true;
                ASSERT_TRUE(button->isVisible() && button->isEnabled());
                UserClick(button);
            } else if (clicked && button == pause && saves > 0 && Paused() && Recording()) {
                UserClick(stop);
            }
        };
        form->Monitor->Button_MonitorRunClick();
        clock.Step = nullptr;
        EXPECT_EQ(lineInputs, 1) << "no record asked for its inputs after the click";
        ASSERT_EQ(saves, 1);
        CQelDatei saved(projects_ + "/" + project + ".qel", CQelDatei::UnreadReport::Keep);
        ASSERT_EQ(saved.Fields.size(), 1u);
        const CMessfeld& field = *saved.Fields[0];
        TStringList items;
        SplitString(field.ColumnTexts[0], ';', items);
        ASSERT_EQ(items.Count(), 3) << field.ColumnTexts[0];
        EXPECT_EQ(items[2], "25") << "the depth as typed";
        const auto moisture = std::find(field.RowQuantities.begin(), field.RowQuantities.end(), 2);
        ASSERT_NE(moisture, field.RowQuantities.end());
        EXPECT_EQ(field.Values[0][static_cast<size_t>(moisture - field.RowQuantities.begin())], MF_NO_VALUE)
            << "the device lists no curve of that number";
    }
}

// The pause's save dialog aborted ("Abbrechen"): the rows are still unsaved,
// so the stop that follows offers to save them.
TEST_F(TableRecordingWiring, RowsKeptByAnAbortedPauseAreOfferedAtTheStop)
{
    Optionen->MonitorTriggerValue = 100;
    Optionen->DimX = 5;
    QPushButton* stop = form->Monitor->Button_MonitorBreak;
    QPushButton* pause = form->Monitor->Button_MonitorPause;
    int saves = 0;
    WhenShown user(MonitorControlForm, [&](QWidget*) {
        if (++saves == 1)
            UserClick(MonitorControlForm->Button_abort);
        else
            SaveAndClearInto("Kept");
    });
    bool paused = false;
    clock.Step = [&] {
        if (!paused && device->RecordRequests() >= 2 && pause->isEnabled()) {
            paused = true;
            UserClick(pause);
        } else if (saves == 1 && Paused() && Recording()) {
            UserClick(stop);
        }
    };
    form->Monitor->Button_MonitorRunClick();
    clock.Step = nullptr;
    ASSERT_EQ(saves, 2) << "the stop offers the rows the pause kept";
    CQelDatei saved(projects_ + "/Kept.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(saved.Fields.size(), 1u);
}

// The logger refuses the record request with an error of its own after a
// few rows: the recording ends, its save dialog offers the rows, and back on
// the recording page the status row of the device says why, as the memo
// does; it never reads as if all went well.
TEST_F(TableRecordingWiring, ALoggerThatRefusesItsRecordsShowsWhyInTheStatusRow)
{
    Optionen->DimX = 10;
    device->RefuseRecordsAfter(3);
    int saves = 0;
    WhenShown user(MonitorControlForm, [&](QWidget*) {
        ++saves;
        SaveAndClearInto("Refused");
    });
    // Connected and started by the page's buttons.
    CMonitorPart& monitor = *form->Monitor;
    ASSERT_NO_FATAL_FAILURE(ConnectRecordingPage(5));
    ASSERT_TRUE(monitor.Button_MonitorRun->isVisible() && monitor.Button_MonitorRun->isEnabled());
    UserClick(monitor.Button_MonitorRun);
    ASSERT_FALSE(Recording());
    EXPECT_EQ(saves, 1) << "the rows before the failure are offered";
    const std::string why = GetErrorText("", 101);
    ASSERT_NE(why.find("Servicemode"), std::string::npos) << why;
    UserClick(form->ModeButton_Monitor);
    EXPECT_EQ(GetCell(monitor.Table_MonitorSensorStatus, 0, 1), "01");
    EXPECT_EQ(GetCell(monitor.Table_MonitorSensorStatus, 3, 1), why) << "the status row says why";
    EXPECT_NE(QStringToAnsi(form->Memo->toPlainText()).find(why), std::string::npos);
    CQelDatei saved(projects_ + "/Refused.qel", CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(saved.Fields.size(), 1u);
}

// The project chosen or named in the recording's save dialog lies in a
// folder that cannot be written. "Speichern" says why the file could not be
// saved, naming it; the dialog stays open with the rows, and the project
// stays as it was.
TEST_F(TableRecordingWiring, ASaveIntoAProjectThatCannotBeWrittenSaysWhy)
{
    const std::string empty = "322 0\r\n";
    ReadOnlyFolder folder({{"Halle.qel", empty}});
    if (!folder.Available())
        GTEST_SKIP() << "no folder could be made read-only here";
    // Root writes into any folder; its read-only folder is a write-protected medium.
    const std::string why = ::geteuid() == 0 ? "Der Datentr\xE4ger ist schreibgesch\xFCtzt."
                                             : "Die Berechtigung dazu fehlt.";
    Optionen->ProjectFileList.Add(folder / "Halle.qel");
    struct Case {
        const char* name;
        bool typed; // a new project named, else the linked one chosen
        std::string path;
    };
    const Case cases[] = {{"new project", true, folder / "Neues_Projekt.qel"},
                          {"linked project", false, folder / "Halle.qel"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs_.Clear();
        bool stayed = false;
        int shown = 0;
        WhenShown user(MonitorControlForm, [&](QWidget*) {
            if (++shown > 1) {
                UserClick(MonitorControlForm->Button_clear_only);
                return;
            }
            TMonitorControlForm& dialog = *MonitorControlForm;
            if (c.typed) {
                for (QWidget* input : {static_cast<QWidget*>(dialog.CB_Project->lineEdit()),
                                       static_cast<QWidget*>(dialog.Edit_Ablageort)}) {
                    UserClick(input);
                    UserKey(input, Qt::Key_A, Qt::ControlModifier);
                    UserType(input, input == dialog.Edit_Ablageort ? folder.Path() : "Neues_Projekt");
                }
            } else {
                UserStepComboTo(dialog.CB_Project, dialog.CB_Project->findText("Halle.qel"));
            }
            UserClick(dialog.Button_save_only);
            stayed = dialog.isVisible();
            UserClick(dialog.Button_clear_only);
        });
        clock.Step = [&] {
            if (shown > 0 && Paused() && Recording())
                UserClick(form->Monitor->Button_MonitorBreak);
        };
        form->Monitor->Button_MonitorRunClick();
        clock.Step = nullptr;
        ASSERT_GE(shown, 1);
        EXPECT_TRUE(stayed) << "the dialog stays open with the rows";
        ASSERT_EQ(dialogs_.Asked().size(), 1u);
        const std::string message = dialogs_.Last().Text;
        EXPECT_EQ(message.rfind(Optionen->GetText(6212) + c.path + "\r\n\r\n", 0), 0u) << message;
        // The save's refusal gives the system's reason.
        EXPECT_NE(message.find(SystemReasonPhrase(::geteuid() == 0 ? EROFS : EACCES, true)), std::string::npos) << message;
        EXPECT_EQ(message.find(Optionen->GetText(1241)), std::string::npos) << "no file is missing";
        std::string held;
        EXPECT_EQ(ReadWholeFile(folder / "Halle.qel", held) ? held : std::string(), empty);
        EXPECT_FALSE(FileExists(folder / "Neues_Projekt.qel"));
    }
}

} // namespace
