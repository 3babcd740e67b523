// The main window's construction, its first paint and its end.
#include "tests/mainwindow/MainWindowFixture.h"
#include "modules/CControlBoxForm.h"
#include "tests/support/UserInput.h"

#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "modules/DblVec.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "reports/ReportPart.h"
#include "mainwindow/PageControls.h"
#include "tools/DeviceSimulator.h"
#include "views/ViewPages.h"

#include "mainwindow/MemoProtocol.h"
#include "platform/FileIO.h"
#include "platform/FileSteps.h"
#include "platform/InPlaceSave.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QIcon>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

TEST(CommandLineArguments, OneArgumentIsTakenAsItIs)
{
    // A path with two blanks in a row arrives whole as one argument.
    EXPECT_EQ(ProjectFileFromCommandLine({"/data/My  Data/x.qel"}), "/data/My  Data/x.qel");
    EXPECT_EQ(ProjectFileFromCommandLine({"/data/My", "Data/x.qel"}), "/data/My Data/x.qel");
    EXPECT_EQ(ProjectFileFromCommandLine({"/data/x.QEL.bak"}), "/data/x.QEL.bak");
}

TEST_F(MainWindowTest, ConstructionPreparesEveryModeAndStartsInModeZero)
{
    TMainForm* form = Create();
    EXPECT_EQ(GetCaption(form), "KelmoTools V3.25");
    EXPECT_FALSE(form->windowIcon().isNull()) << "the window shows the program's picture";
    EXPECT_EQ(form->Mode, 0);
    EXPECT_TRUE(form->CommandLinePath.empty()) << "the test runs without arguments";

    // The mode buttons stand in one column, 10 pixels apart, the help below.
    const QToolButton* column[] = {form->ModeButton_Terminal, form->ModeButton_Monitor, form->ModeButton_Analyse,
                                   form->ModeButton_Report, form->ModeButton_Setup};
    int top = 40;
    for (const QToolButton* button : column) {
        EXPECT_EQ(button->geometry(), QRect(8, top, 313, 35)) << button->objectName().toStdString();
        EXPECT_TRUE(button->isVisibleTo(form));
        EXPECT_FALSE(button->isChecked());
        top += 45;
    }
    EXPECT_EQ(form->Label_ModulHelp->geometry().topLeft(), QPoint(8, 265));
    EXPECT_EQ(form->Label_ModulHelp->width(), 313);
    EXPECT_EQ(GetCaption(form->Label_ModulHelp), Optionen->GetText(1446));
    EXPECT_FALSE(form->ControlPanel->isVisibleTo(form));
    EXPECT_FALSE(form->VisualisazionPanel->isVisibleTo(form));
    EXPECT_TRUE(form->FileChoosePanel->isVisibleTo(form));

    // Of the exit entries only the project menu's stays; the leave-mode
    // entries are shown; the offline-analysis options entry never is.
    EXPECT_TRUE(form->Projekt_Submenu_Beenden->isVisible());
    for (QAction* exit : {form->Archiv_Submenu_Beenden, form->Terminal_Submenu_Beenden, form->DeviceSetup_Submenu_Beenden})
        EXPECT_FALSE(exit->isVisible()) << exit->objectName().toStdString();
    for (QAction* leave : {form->Monitor_Submenu_ModusBeenden, form->Analyse_Submenu_ModusBeenden,
                           form->Report_Submenu_ModusBeenden, form->DeviceSetup_Submenu_ModusBeenden})
        EXPECT_TRUE(leave->isVisible()) << leave->objectName().toStdString();
    EXPECT_FALSE(form->SubMenue_OfflineAnalyse->isVisible());
    EXPECT_FALSE(form->HelpTopic("Hilfethemen_Viewer")->isVisible());
    EXPECT_TRUE(form->HelpTopic("Hilfethemen_DeviceSetupControl")->isVisible());
    EXPECT_EQ(GetTag(form->SpracheSubMenue_x[3]), 1411);

    // Recording: six zero vectors, the next slot 6; eight panels.
    for (int i = 0; i < CRecordingState::RingSlots; ++i) {
        if (i <= 5) {
            ASSERT_NE(form->Recording->RingColumns[i], nullptr);
            EXPECT_EQ(form->Recording->RingColumns[i]->ToText(), "0 0");
        } else {
            EXPECT_EQ(form->Recording->RingColumns[i], nullptr);
        }
    }
    EXPECT_EQ(form->Recording->RingIndex, 6);
    EXPECT_EQ(std::vector<int>(std::begin(CRecordingState::StateTexts), std::end(CRecordingState::StateTexts)),
              (std::vector<int>{1512, 1513, 1514, 1515, 1546, 1513}));
    ASSERT_EQ(form->Monitor->GraphControls.size(), 8u);
    EXPECT_EQ(form->Monitor->GraphControls[7]->Channel, 7);
    EXPECT_EQ(form->Monitor->GraphControls[7]->Series, form->Monitor->ChannelSeries(7));
    EXPECT_TRUE(form->LateRefeshTimer->isActive()) << "the view rebuild runs once after construction";
}

TEST_F(MainWindowTest, PrintControlsFollowTheInstalledPrinters)
{
    struct Case {
        const char* name;
        PrinterQuery query;
        std::vector<std::string> items;
        int selected;
        bool enabled;
        int orientation;
    };
    const Case cases[] = {
        {"no printer", [](PrinterList&) { return false; }, {"kein Drucker installiert"}, 0, false, 0},
        {"list unreadable", [](PrinterList&) -> bool { throw std::runtime_error("spooler"); }, {"kein Drucker installiert"}, 0, false, 0},
        {"two printers, landscape",
         [](PrinterList& p) {
             p.Names = {"Laser", "Plotter"};
             p.Current = 1;
             p.Landscape = true;
             return true;
         },
         {"Laser", "Plotter"}, 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPrinterQuery(c.query);
        TMainForm* form = CreateAndShow();
        CReportPart& reports = *form->Reports;
        EXPECT_EQ(GetItems(reports.CB_PrinterTyp).Lines(), c.items);
        EXPECT_EQ(reports.CB_PrinterTyp->currentIndex(), c.selected);
        for (QWidget* control : std::initializer_list<QWidget*>{reports.CB_PrinterTyp, reports.ButtonPrinterProps})
            EXPECT_EQ(control->isEnabled(), c.enabled) << control->objectName().toStdString();
        // Printing needs a report shown as well: none is at start.
        EXPECT_FALSE(reports.ButtonPrint->isEnabled());
        EXPECT_EQ(reports.CB_ReportPageOrientation->currentIndex(), c.orientation);
        Application->DestroyForms();
    }
}

// "Report ausdrucken" and the print button are offered only while a report
// shows, with a printer installed.
TEST_F(MainWindowTest, PrintingIsOfferedOnlyWhileAReportShows)
{
    SetPrinterQuery([](PrinterList& p) {
        p.Names = {"Laser"};
        p.Current = 0;
        return true;
    });
    const std::string reports = tmp_ / "reports";
    ForceDirectories(reports + "/Report0001_a");
    WriteTestFile(reports + "/Report0001_a/root.rpt", "100|a|01.01.2020|x\r\n1\r\n4098\r\n600\r\n"
                                                    "32|note||0|0|100|150|16777215|3\r\n");
    TMainForm* form = CreateAndShow();
    CReportPart& part = *form->Reports;
    Optionen->ReportFolder = reports;
    part.FillReportsTree();
    const auto offered = [&] {
        Q_EMIT form->MainMenue_Report->aboutToShow();
        EXPECT_EQ(part.ButtonPrint->isEnabled(), form->Report_Submenu_Print->isEnabled());
        return form->Report_Submenu_Print->isEnabled();
    };
    EXPECT_FALSE(offered()) << "no report at start";
    ASSERT_TRUE(part.OpenReport(reports + "/Report0001_a"));
    EXPECT_TRUE(offered());
    part.Button_CloseReportClick(part.Button_CloseReport);
    ASSERT_FALSE(part.CurrentReport);
    EXPECT_FALSE(offered());
}

TEST_F(MainWindowTest, FirstPaintStartUpRunsOnceWhateverThePaints)
{
    TMainForm* form = CreateAndShow();
    CMemoProtocol* protocol = form->MemoProtocol;
    ASSERT_NE(protocol, nullptr);
    EXPECT_EQ(protocol->FilePrefix, projects_ + "/TextMemo");
    EXPECT_EQ(protocol->MaxLines, 1000);
    EXPECT_EQ(protocol->BlockSize, 0);
    const int optionsHeight = GeneralOptionForm->height();
    EXPECT_EQ(optionsHeight, TGeneralOptionForm::ClientHeight - 145);
    // The stored language is applied and fills the field kinds.
    EXPECT_EQ(GetCaption(form->ModeButton_Monitor), "Aufzeichnen");
    EXPECT_EQ(form->FieldKindList.Count(), 4);
    EXPECT_TRUE(form->PRJ_emptyMF->isVisible());
    EXPECT_EQ(form->Recording->MonitorState.Requested, 3);

    for (int i = 0; i < 3; ++i) {
        form->repaint();
        form->InitialiseOnFirstPaint();
        Application->ProcessMessages();
    }
    EXPECT_EQ(form->MemoProtocol, protocol);
    EXPECT_EQ(GeneralOptionForm->height(), optionsHeight);
}

TEST_F(MainWindowTest, CommandLinePathIsOpenedAfterTheFirstPaint)
{
    const std::string project = projects_ + "/My  Project.qel";
    { CQelDatei file(project); ASSERT_TRUE(file.AddField()); }

    TMainForm* form = Create();
    form->CommandLinePath = project;
    EXPECT_EQ(form->DeviceFile(), nullptr) << "nothing is opened before the first paint";
    Show();
    ASSERT_NE(form->DeviceFile(), nullptr);
    EXPECT_EQ(form->DeviceFile()->FileName, project);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1053));
}

TEST_F(MainWindowTest, CommandLinePathThatCannotBeOpenedIsReported)
{
    const std::string missing = projects_ + "/gone.qel";
    TMainForm* form = Create();
    form->CommandLinePath = missing;
    Show();
    EXPECT_EQ(form->DeviceFile(), nullptr);
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1271) + "\r\n\r\n" + missing + "\r\n\r\n");
}

// An empty text table named on the command line is refused as empty,
// never as a table without separators.
TEST_F(MainWindowTest, AnEmptyTextTableNamedOnTheCommandLineIsSaidToBeEmpty)
{
    const std::string table = projects_ + "/notes.txt";
    WriteTestFile(table, "");
    TMainForm* form = Create();
    form->CommandLinePath = table;
    Show();
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1271) + "\r\n\r\n" + table + "\r\n\r\n" + EmptyTableText());
}

TEST_F(MainWindowTest, CloseQueryNeverAnswersAnOpenChoice)
{
    TMainForm* form = CreateAndShow();
    // A question waits for its answer while the user closes the window.
    TControlBox* box = ControlBox;
    int answer = -1;
    bool closedWhileAsking = true;
    QTimer::singleShot(0, [&] {
        closedWhileAsking = form->close();
        EXPECT_TRUE(box->isVisible()) << "the question stays open";
        box->Button_Right->click();
    });
    box->SetTitle("?");
    box->ShowTwoButtons("Ja", "Nein");
    box->ShowText("Sind Sie sicher?");
    answer = box->WaitForResult();
    EXPECT_FALSE(closedWhileAsking);
    EXPECT_EQ(answer, 2) << "the user's own answer, not the left button";
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->close());
}

TEST_F(MainWindowTest, CloseInAModeAsksItsWorkToEndFirst)
{
    TMainForm* form = CreateAndShow();
    // Recording, analysis and report end at once when nothing runs.
    for (int mode : {1, 2, 3}) {
        form->SetMode(mode);
        EXPECT_TRUE(form->FormCloseQuery()) << mode;
        EXPECT_EQ(form->Mode, 0) << mode;
    }
    // A recording that is still running keeps the window open.
    form->SetMode(1);
    form->Monitor->LoopRunning = true;
    EXPECT_FALSE(form->close());
    EXPECT_EQ(form->Recording->MonitorState.Requested, CMonitorPart::StateStopped) << "asked to stop";
    EXPECT_TRUE(form->isVisible());
    form->Monitor->LoopRunning = false;
    EXPECT_TRUE(form->close());
}

TEST_F(MainWindowTest, CloseWithAReportOpenedDuringARecordingStopsTheRecordingFirst)
{
    TMainForm* form = CreateAndShow();
    const std::string reports = tmp_ / "reports";
    ForceDirectories(reports + "/Report0001_a");
    WriteTestFile(reports + "/Report0001_a/root.rpt", "100||01/01/2020|folder\r\n0\r\n4098\r\n-1\r\n");
    Optionen->ReportFolder = reports;
    form->Reports->FillReportsTree();

    // A recording runs; meanwhile the user opens a report from the report
    // tree, which the recording mode offers, and the window goes to the
    // report mode.
    form->ModeButton_Monitor->click();
    ASSERT_EQ(form->Mode, 1);
    form->Monitor->LoopRunning = true;
    SetActiveSheet(form->Reports->PageReportChoose);
    QTreeWidget* tree = form->Reports->Reports_TreeView;
    tree->setCurrentItem(tree->topLevelItem(0)->child(0));
    Q_EMIT tree->itemDoubleClicked(tree->currentItem(), 0);
    ASSERT_TRUE(form->Reports->CurrentReport);

    // Closing asks the recording to end and keeps the window open until it has.
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Recording->MonitorState.Requested, CMonitorPart::StateStopped) << "asked to stop";
    form->Monitor->LoopRunning = false;
    form->SetMode(0);
    EXPECT_TRUE(form->close());
}

// Runs the program's message loop; once it runs, the user ends the program
// with exitBy. A check queued behind the close ends a loop that the close
// left running, so that the test sees it instead of waiting for ever.
// True when the close ended the program.
bool ExitEndsTheLoop(const std::function<void()>& exitBy, int& exitCode)
{
    bool leftRunning = false;
    // Calls still queued when the loop ends die with it.
    QObject context;
    QTimer::singleShot(0, &context, [&] {
        exitBy();
        QTimer::singleShot(0, &context, [&] {
            if (Application->Terminated())
                return;
            leftRunning = true;
            QCoreApplication::exit(0);
        });
    });
    exitCode = Application->Run();
    return !leftRunning && Application->Terminated();
}

TEST_F(MainWindowTest, ExitEndsTheProgramInEveryMode)
{
    struct Way {
        const char* name;
        std::function<void(TMainForm*)> exit;
    };
    const Way ways[] = {
        {"exit entry", [](TMainForm* form) { form->Projekt_Submenu_Beenden->trigger(); }},
        {"window close", [](TMainForm* form) { form->close(); }},
    };
    for (const Way& way : ways) {
        for (int mode = 0; mode <= 4; ++mode) {
            SCOPED_TRACE(std::string(way.name) + ", mode " + std::to_string(mode));
            TMainForm* form = CreateAndShow();
            form->SetMode(mode);
            ASSERT_EQ(form->Mode, mode);
            int exitCode = -1;
            EXPECT_TRUE(ExitEndsTheLoop([&] { way.exit(form); }, exitCode));
            EXPECT_EQ(exitCode, 0);
            EXPECT_FALSE(form->isVisible());
            Application->DestroyForms();
        }
    }
}

TEST_F(MainWindowTest, ExitDuringARecordingStopsItFirst)
{
    TMainForm* form = CreateAndShow();
    form->SetMode(1);
    form->Monitor->LoopRunning = true;
    int exitCode = -1;
    // The first exit asks the recording to stop; the window stays open
    // until the recording has ended.
    EXPECT_FALSE(ExitEndsTheLoop([&] { form->Projekt_Submenu_Beenden->trigger(); }, exitCode));
    EXPECT_EQ(form->Recording->MonitorState.Requested, CMonitorPart::StateStopped);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Mode, 1);
    // The recording loop ends the mode when it stops; the next exit ends
    // the program.
    form->Monitor->LoopRunning = false;
    form->SetMode(0);
    EXPECT_TRUE(ExitEndsTheLoop([&] { form->Projekt_Submenu_Beenden->trigger(); }, exitCode));
    EXPECT_EQ(exitCode, 0);
}

TEST_F(MainWindowTest, ClosingDisconnectsBothPorts)
{
    devsim::DeviceSimulator sim;
    ASSERT_TRUE(sim.Ok());
    const std::string map = "COM5=" + sim.SlavePath();
    ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    TMainForm* form = CreateAndShow();
    ASSERT_TRUE(form->MainPort->Connect(5, ProtocolKindQEL2, 0, 57600)) << form->MainPort->ConnectErrorText();
    ASSERT_TRUE(form->SecondPort->Connect(1, ProtocolKindQEL2, 0, 57600, form->MainPort, -1));
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(form->MainPort->Connected);
    EXPECT_FALSE(form->SecondPort->Connected);
    EXPECT_FALSE(CComPort::ReaderExists());
    ::unsetenv("KELMO_COM_MAP");
}

// Edits of a settings dialog that the frame's close button only hid are
// asked about at exit with the dialog's own cancel question: Cancel keeps the
// dialog with its edits and the program open, Continue drops them.
TEST_F(MainWindowTest, SettingsEditsHiddenByTheFrameAreAskedAboutAtExit)
{
    TMainForm* form = CreateAndShow();
    TGeneralOptionForm* options = GeneralOptionForm;
    const std::string settings = ReadSettings();
    options->show();
    QApplication::processEvents();
    UserClick(options->Edit_delay_ifnoreceive);
    UserKey(options->Edit_delay_ifnoreceive, Qt::Key_End);
    UserKey(options->Edit_delay_ifnoreceive, Qt::Key_7);
    const std::string typed = GetText(options->Edit_delay_ifnoreceive);
    ASSERT_TRUE(options->Button_Save->isEnabled());
    UserCloseWindow(options);
    QApplication::processEvents();
    ASSERT_FALSE(options->isVisible());

    std::vector<std::string> asked;
    int button = 1; // the left one: Cancel
    WhenShown user(ControlBox, [&](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        asked.push_back(GetText(box->Message));
        UserClick(button == 1 ? box->Button_Left : box->Button_Right);
    });
    UserCloseWindow(form);
    QApplication::processEvents();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], Optionen->GetText(1210));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(options->isVisible()) << "the edits are shown again";
    EXPECT_EQ(GetText(options->Edit_delay_ifnoreceive), typed);

    button = 2; // Continue
    int exitCode = -1;
    EXPECT_TRUE(ExitEndsTheLoop([&] { UserCloseWindow(form); }, exitCode));
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(ReadSettings(), settings);
}

// A file saved into itself (its folder takes no new file: an immutable
// folder refuses even root a new file) by a program that ended in the
// middle of the write: the next start puts the file's old content back
// before anything reads it, and once the window shows it names the file.
TEST_F(MainWindowTest, TheStartPutsBackAFileWhoseSaveIntoItselfWasCutShortAndNamesIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "an immutable folder needs root";
    const std::string folder = tmp_ / "locked", keeping = tmp_ / "cache";
    ForceDirectories(folder);
    ForceDirectories(keeping);
    const std::string file = folder + "/wand.qel";
    const std::string oldBytes(5000, 'o'), newBytes(3000, 'n');
    WriteTestFile(file, oldBytes);
    const auto immutable = [&](bool on) {
        const std::string command = std::string("chattr ") + (on ? "+i " : "-i ") + folder + " 2>/dev/null";
        return std::system(command.c_str()) == 0;
    };
    if (!immutable(true))
        GTEST_SKIP() << "no immutable folders here";
    const char* const formerCache = std::getenv("XDG_CACHE_HOME");
    const std::string former = formerCache ? formerCache : "";
    ::setenv("XDG_CACHE_HOME", keeping.c_str(), 1);
    // The folder is freed and the variable set back however the test ends.
    const std::unique_ptr<void, std::function<void(void*)>> undo(reinterpret_cast<void*>(1), [&](void*) {
        immutable(false);
        if (formerCache)
            ::setenv("XDG_CACHE_HOME", former.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    });
    // The save ends at each of its steps in turn until it ends with the
    // file a mixture of the new content and the old file's end.
    bool mixed = false;
    for (unsigned long step = 1; step < 40 && !mixed; ++step) {
        const pid_t child = ::fork();
        if (child == 0) {
            FailFileStep(step, 0);
            WriteFileAtomic(file, newBytes);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string now = ReadTestFile(file);
        mixed = now != oldBytes && now != newBytes;
        if (!mixed)
            RecoverInterruptedSaves();
    }
    ASSERT_TRUE(mixed);

    Create();
    Show();
    const bool named = std::any_of(dialogs_.Asked().begin(), dialogs_.Asked().end(),
                                   [&](const DialogRecord& d) { return d.Text.find(file) != std::string::npos; });
    EXPECT_TRUE(named) << "the start names the file it put back";
    EXPECT_EQ(ReadTestFile(file), oldBytes);
    EXPECT_TRUE(std::filesystem::is_empty(keeping)) << "the kept copy went";
}

} // namespace
