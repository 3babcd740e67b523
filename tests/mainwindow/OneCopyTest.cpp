// One running copy per user: a second start of the built program hands its
// command line to the running copy, which opens what it names as its own
// command line would and comes to the front, and the second start ends; a
// copy that was killed leaves its lock behind without blocking the next
// start.
#include "tests/analysis/AnalysisFields.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/FullDisk.h"
#include "tests/support/RunningProgram.h"

#include "analysis/OfflineAnalysePart.h"
#include "analysis/SequenceStep.h"
#include "app/OneCopyStart.h"
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/SingleInstance.h"
#include "platform/WidgetText.h"
#include "tests/support/UserInput.h"
#include "views/InputValue.h"
#include "views/ViewPages.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
#define KELMO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELMO_ASAN 1
#endif
#endif
#ifdef KELMO_ASAN
constexpr std::array<const char*, 0> kFakeTimeLibraries {};
#else
constexpr std::array kFakeTimeLibraries {"/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1",
                                         "/usr/lib/aarch64-linux-gnu/faketime/libfaketime.so.1"};
#endif

// How a test's running copy is made.
struct Copy {
    bool withImportDialog = false;
    std::string homeName = "home";
    // A home elsewhere (on a disk of the test), for this copy and the starts
    // after it.
    std::string home {};
    // The clock the copy's own waits run on (the test moves it).
    ClockSource* clock = nullptr;
};

// This window as the running copy, made so as the program entry makes it,
// beside a home of its own for the later starts.
class OneCopyWindow : public MainWindowTest {
protected:
    // With the import dialog, whose device file the device-data tree shows
    // and opens fields of, as the program entry makes it (without ports);
    // the home's name may be long, as some users' homes are.
    TMainForm* StartRunningCopy(const Copy& copy = {})
    {
        Create();
        if (copy.withImportDialog) {
            TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
            Application->CreateForm(TerminalForm);
        }
        Show();
        TMainForm* form = MainForm;
        environment.emplace(copy.homeName);
        home = copy.home.empty() ? environment->Home() : copy.home;
        ::setenv("HOME", home.c_str(), 1);
        instance.emplace(UserLockFolder(), "KelmoTools");
        if (copy.clock)
            SetClockSource(copy.clock);
        EXPECT_EQ(instance->Claim({}, GetCurrentDir(), prog_ + "/", 0), SingleInstance::Start::First);
        if (copy.clock)
            SetClockSource(nullptr);
        instance->SetReceiver(form);
        return form;
    }
    // The environment of a later start of the same user.
    QProcessEnvironment LaterStart() const
    {
        QProcessEnvironment later = environment->Environment();
        later.insert("HOME", QString::fromStdString(home));
        return later;
    }
    std::string SocketFile() const { return home + "/.local/state/Quendra/KelmoTools.socket"; }
    // A later start with project on its command line is handed over: it
    // ends as such, and the running copy opens the project.
    void ExpectHandedOver(TMainForm* form, const std::string& project)
    {
        ProgramRun later(LaterStart(), KELMO_PROGRAM, {QString::fromStdString(project)});
        EXPECT_EQ(later.WaitForExit(), 0) << "the later start hands over and ends";
        EXPECT_TRUE(WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == project; }))
            << "the running copy opens " << project;
    }
    void TearDown() override
    {
        instance.reset();
        environment.reset();
        TTerminalForm::SetPortListReader({});
        MainWindowTest::TearDown();
    }

    std::optional<PrivateProgramEnvironment> environment;
    std::string home {};
    std::optional<SingleInstance> instance;
};

// The messages that said a file was loaded.
long LoadedMessages(const ScopedDialogScript& dialogs)
{
    return std::count_if(dialogs.Asked().begin(), dialogs.Asked().end(),
                         [](const auto& asked) { return asked.Text == Optionen->GetText(1053); });
}

void AddProject(const std::string& path)
{
    CQelDatei file(path);
    ASSERT_TRUE(file.AddField());
}

// The command line of a start whose argument is a path as bytes, whatever
// they are (a name in the system's own 8-bit encoding): the shell makes the
// bytes from octal escapes and runs the program in its place.
QStringList BytesCommandLine(const std::string& path)
{
    QString escaped;
    for (const unsigned char byte : path) {
        if (byte >= 0x20 && byte < 0x7F && byte != '\\')
            escaped += QChar(byte);
        else
            escaped += QString::asprintf("\\0%03o", byte);
    }
    return {"-c", "exec \"$0\" \"$(printf '%b' \"$1\")\"", KELMO_PROGRAM, escaped};
}

// A project under a folder and a name in ISO 8859-1 bytes ("Pr\xFC" "fung",
// "Bad\xE4"), as a system set to de_DE.ISO-8859-1 names them.
std::string AddLatin1Project(const std::string& projects)
{
    const std::string folder = projects + "/Pr\xFC" "fung";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/Bad\xE4.qel";
    {
        CQelDatei file(FileNameToAnsi(path));
        EXPECT_TRUE(file.AddField());
    }
    EXPECT_TRUE(std::filesystem::exists(path));
    return path;
}

// xdotool run to its end (no event of the test is handled meanwhile); its
// output without the line break.
std::string XDoTool(const QStringList& arguments)
{
    QProcess tool;
    tool.start("xdotool", arguments);
    tool.waitForFinished(120000);
    return tool.readAllStandardOutput().trimmed().toStdString();
}

TEST_F(OneCopyWindow, ASecondStartHandsItsCommandLineToTheRunningCopyWhichOpensItAndComesToTheFront)
{
    TMainForm* form = StartRunningCopy();
    form->showMinimized();
    Application->ProcessMessages();

    // A project in a folder with a blank, named relative to the folder the
    // second start runs in: the blank splits it into two arguments.
    const std::string folder = environment->Projects() + "/Meine Daten";
    std::filesystem::create_directories(folder);
    {
        CQelDatei file(folder + "/Wand.qel");
        ASSERT_TRUE(file.AddField());
    }
    ProgramRun second(*environment, KELMO_PROGRAM, {"Meine", "Daten/Wand.qel"}, environment->Projects());
    EXPECT_EQ(second.WaitForExit(), 0) << "the second start ends";
    WaitUntil([&] { return form->DeviceFile() != nullptr; });

    ASSERT_NE(form->DeviceFile(), nullptr) << "the running copy opened the project";
    EXPECT_EQ(form->DeviceFile()->FileName, folder + "/Wand.qel");
    ASSERT_FALSE(dialogs_.Asked().empty());
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1053));
    EXPECT_FALSE(form->isMinimized()) << "the running copy came to the front";
    EXPECT_TRUE(form->isVisible());
}

// A project of one 2D field of 3 x 4 points, as a user's file holds it.
void AddMapProject(const std::string& path)
{
    CQelDatei file(path);
    auto field = std::make_unique<CMessfeld>();
    field->Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
    field->SetDimensions(300, 400, 0, 0);
    unsigned code = 0;
    ASSERT_TRUE(field->CheckConsistency(code));
    ASSERT_TRUE(file.AddField(field.release()));
}

// A field of a project that a second start handed over is open in the
// analysis; a later start hands over another project, which takes the first
// one's place in the device-data tree: the field goes with its file, and no
// view is left showing it.
TEST_F(OneCopyWindow, AFieldOfAHandedProjectClosesWhenTheNextStartHandsAnotherOne)
{
    TMainForm* form = StartRunningCopy({.withImportDialog = true});
    const std::string first = environment->Projects() + "/Wand.qel";
    const std::string next = environment->Projects() + "/Boden.qel";
    AddMapProject(first);
    AddMapProject(next);
    const auto handOver = [&](const std::string& path) {
        ProgramRun start(*environment, KELMO_PROGRAM, {QString::fromStdString(path)});
        EXPECT_EQ(start.WaitForExit(), 0);
        ASSERT_TRUE(WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == path; }));
    };
    handOver(first);

    UserClick(form->ModeButton_Analyse);
    ASSERT_EQ(form->Mode, 2);
    QTreeWidget* tree = form->Terminal_TreeView;
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ASSERT_NE(node, nullptr);
    const QRect caption = tree->visualItemRect(node);
    UserDoubleClick(tree->viewport(), QPoint(caption.left() + 8, caption.center().y()));
    ASSERT_EQ(form->CurrentProjectFile(), form->DeviceFile());
    ASSERT_EQ(form->CurrentMessfeld(), form->DeviceFile()->Fields[0]);

    handOver(next);
    EXPECT_EQ(form->CurrentMessfeld(), nullptr) << "the field went with its file";
    EXPECT_EQ(form->CurrentProjectFile(), nullptr);
    EXPECT_EQ(form->CurrentFieldNode(), nullptr);
    EXPECT_EQ(form->Plot2D, nullptr) << "no map of the field that went";
    EXPECT_EQ(form->TableView, nullptr);
}

// A sequence run on a field of a linked project shows its first step for a
// second, and a second start hands that project over meanwhile: the copy
// opens it once the run has ended, so the run saves its result layer into
// the file, and no one is told that another program changed it.
TEST_F(OneCopyWindow, AProjectHandedOverWhileARunWalksOneOfItsFieldsOpensWhenTheRunHasEnded)
{
    const std::string path = projects_ + "/proj.qel";
    {
        CQelDatei file("");
        auto* field = new CMessfeld();
        MakeAnalysisField(*field, 3, 2, 2, [](int c, int r) { return c * 10.0 + r; });
        field->Name = "Wand";
        field->SetDimensions(200, 50, 0, 0);
        unsigned code = 0;
        field->Consistent = field->CheckConsistency(code);
        file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        ASSERT_TRUE(file.Save(path));
    }
    WriteSettings("\r\n[filelocations]\r\nfile0=" + path + "\r\n");
    TMainForm* form = StartRunningCopy();
    // Two steps: the layer shown for a second, then X + 0.
    {
        CSequenceStepVector steps;
        CSequenceStep& shown = *steps.push_back(std::make_unique<CSequenceStep>(0, ViewOf(steps), CSequenceStep::Offline, 0));
        shown.SetOperation(CSequenceStep::CodeShowValue);
        shown.Params[0] = 1;
        shown.Params[1] = 0;
        CSequenceStep& last = *steps.push_back(std::make_unique<CSequenceStep>(1, ViewOf(steps), CSequenceStep::Offline, 0));
        last.SetOperation(0);
        std::string zero = "0";
        last.SetOperandY(-1, zero);
        Optionen->OfflineAnalysisSteps.Clear();
        Optionen->OfflineAnalysisSteps.Add(shown.ToText());
        Optionen->OfflineAnalysisSteps.Add(last.ToText());
    }
    UserClick(form->ModeButton_Analyse);
    ASSERT_EQ(form->Mode, 2);
    QTreeWidget* tree = form->QELFiles_TreeView;
    tree->expandAll();
    Application->ProcessMessages();
    const auto doubleClick = [tree](QTreeWidgetItem* node) {
        tree->scrollToItem(node);
        const QRect caption = tree->visualItemRect(node);
        UserDoubleClick(tree->viewport(), QPoint(caption.left() + 8, caption.center().y()));
        Application->ProcessMessages();
    };
    QTreeWidgetItem* field = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (GetNodeText(*it) == "Wand")
            field = *it;
    ASSERT_NE(field, nullptr);
    // The first double click reads the project; then its first layer.
    doubleClick(field);
    field->setExpanded(true);
    ASSERT_GT(field->childCount(), 0);
    doubleClick(field->child(0));
    ASSERT_NE(form->CurrentMessfeld(), nullptr);
    QTabWidget* views = form->Pages_Visualisation;
    views->tabBar()->setCurrentIndex(views->indexOf(form->Views->Page2DPlot));
    Application->ProcessMessages();
    UserStepComboTo(form->Analyse->OfflineAnalyse_ComboboxMethodes, 6);
    ASSERT_FALSE(form->Analyse->ParamEditors.empty());
    UserStepComboTo(form->Analyse->ParamEditors[0]->Combo, 1); // saved as a layer

    // While the first step shows, the project is handed over.
    int handedOver = -1;
    bool handed = false;
    QTimer during;
    during.setInterval(1);
    QObject::connect(&during, &QTimer::timeout, [&] {
        if (handed || !form->Analyse->Running)
            return;
        handed = true;
        ProgramRun later(LaterStart(), KELMO_PROGRAM, {QString::fromStdString(path)});
        handedOver = later.WaitForExit();
        for (int i = 0; i < 5; ++i)
            Application->ProcessMessages();
    });
    during.start();
    dialogs_.Clear();
    UserClick(form->Analyse->Button_StartOfflineAnalyse);
    during.stop();
    ASSERT_TRUE(handed);
    EXPECT_EQ(handedOver, 0) << "the later start handed over and ended";

    EXPECT_TRUE(WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == path; }))
        << "the copy opens the project once the run has ended";
    for (const DialogRecord& record : dialogs_.Asked())
        EXPECT_EQ(record.Text.find(Optionen->GetText(1262)), std::string::npos) << record.Text;
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 1u);
    EXPECT_EQ(reread.Fields[0]->Layers.size(), 3u) << "the run saved its result layer";
}

// The running copy stalls (its window thread handles nothing) while a second
// start tries to reach it, gives up and says so; the user confirms and
// starts again, as the message advises, once the copy runs again.
TEST_F(OneCopyWindow, AStartThatGaveUpOnAStalledCopyIsNeverOpenedAndTheStartAfterItOnce)
{
    if (QGuiApplication::platformName() != "xcb" || QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "the second start's message is answered on a display";
    TMainForm* form = StartRunningCopy();
    const std::string given = environment->Projects() + "/Projekt.qel";
    const std::string next = environment->Projects() + "/Wand.qel";
    AddProject(given);
    AddProject(next);

    QProcessEnvironment onDisplay = environment->Environment();
    onDisplay.insert("QT_QPA_PLATFORM", "xcb");
    // The second start waits 10 s for the stalled copy before it gives up.
    // Where libfaketime is installed its clock runs twenty times as fast, so
    // those seconds pass in half a second; the program is the same. The
    // address sanitizer's runtime cannot start beside libfaketime.
    for (const char* library : kFakeTimeLibraries) {
        if (std::filesystem::exists(library)) {
            onDisplay.insert("LD_PRELOAD", library);
            onDisplay.insert("FAKETIME", "+0 x20");
            break;
        }
    }
    ProgramRun second(onDisplay, KELMO_PROGRAM, {QString::fromStdString(given)});
    // Its message shows once it has given up; the user confirms it.
    const std::string box = XDoTool({"search", "--sync", "--onlyvisible", "--pid",
                                     QString::number(second.Process().processId())});
    ASSERT_FALSE(box.empty()) << "the second start tells that the running copy does not answer";
    XDoTool({"windowfocus", QString::fromStdString(box), "key", "Return"});
    EXPECT_EQ(second.WaitForExit(), 1) << "the second start ends as not taken";

    ProgramRun third(*environment, KELMO_PROGRAM, {QString::fromStdString(next)});
    EXPECT_EQ(third.WaitForExit(), 0) << "the start after it hands over";
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == next; }));
    EXPECT_EQ(LoadedMessages(dialogs_), 1) << "only the start that was taken is opened, once";
}

// A home whose path is so long that the socket beside the lock passes what
// a local socket's address holds (108 bytes): the running copy listens all
// the same, and a later start hands its command line over instead of
// waiting and saying that the running copy does not answer.
TEST_F(OneCopyWindow, AHomeWithAPathTooLongForASocketAddressStillTakesALaterStart)
{
    TMainForm* form = StartRunningCopy({.homeName = "Projekte und Messungen der Firma Quendra/Feuchtemessung auf Baustellen 2026"});
    ASSERT_GT((environment->LockFolder() + "/KelmoTools.socket").size(), 108u);
    const std::string project = environment->Projects() + "/wand.qel";
    AddProject(project);
    ProgramRun next(*environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(next.WaitForExit(), 0) << "the later start hands over and ends";
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceFile() != nullptr; }));
    EXPECT_EQ(form->DeviceFile()->FileName, project);
    EXPECT_EQ(LoadedMessages(dialogs_), 1);
}

// Names with characters beyond Windows-1252, as the file system holds
// them: each opens from the command line.
TEST_F(OneCopyWindow, ACommandLineNamingAFileWithCharactersBeyond1252OpensIt)
{
    TMainForm* form = StartRunningCopy();
    for (const char* name : {"Messung \xF0\x9F\x98\x80.qel", "Zm\xC4\x9B\xC5\x99" "en\xC3\xAD \xC4\x8D\xC5\x82\xC5\x91.qel"}) {
        SCOPED_TRACE(name);
        const std::string path = environment->Projects() + "/" + name;
        {
            CQelDatei file(FileNameToAnsi(path));
            ASSERT_TRUE(file.AddField());
        }
        ASSERT_TRUE(std::filesystem::exists(path));
        dialogs_.Clear();
        ProgramRun second(*environment, KELMO_PROGRAM, {QString::fromUtf8(path.c_str())});
        EXPECT_EQ(second.WaitForExit(), 0);
        WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == FileNameToAnsi(path); });
        ASSERT_NE(form->DeviceFile(), nullptr);
        EXPECT_EQ(form->DeviceFile()->FileName, FileNameToAnsi(path));
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1053));
    }
}

TEST(OneRunningCopy, TheBuiltProgramStartedTwiceRunsOnceAndACopyThatWasKilledBlocksNoStart)
{
    PrivateProgramEnvironment environment;
    // Left behind by a copy that ended long ago: a lock file and a socket
    // file that nobody holds or serves.
    const std::string lock = environment.LockFolder() + "/KelmoTools.lock";
    const std::string socket = environment.LockFolder() + "/KelmoTools.socket";
    std::filesystem::create_directories(environment.LockFolder());
    WriteTestFile(lock, "/gone/\n");
    WriteTestFile(socket, "");
    const std::string project = environment.Projects() + "/wand.qel";
    {
        CQelDatei file(project);
        ASSERT_TRUE(file.AddField());
    }

    ProgramRun first(environment, KELMO_PROGRAM);
    ASSERT_TRUE(environment.WaitForRunningCopy(first.Process())) << "the leftovers block no start";
    ProgramRun second(environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(second.WaitForExit(), 0) << "the second start hands over and ends";
    EXPECT_TRUE(first.Running());

    // Killed, it cleans nothing up; the system lets go of its lock.
    first.Kill();
    EXPECT_TRUE(std::filesystem::exists(lock));
    EXPECT_TRUE(std::filesystem::exists(socket));
    ProgramRun third(environment, KELMO_PROGRAM);
    ASSERT_TRUE(environment.WaitForRunningCopy(third.Process())) << "the killed copy blocks no start";
    ProgramRun fourth(environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(fourth.WaitForExit(), 0) << "the start after it hands over to the new running copy";
    EXPECT_TRUE(third.Running());
}

// A same-user process that sends no command line to the running copy: one
// that announces a message of almost 2 GB and streams it, and one that
// stops in the middle of a message and stays connected. Each is dropped
// (its connection closed) without being read, and a start after them is
// handed over and opened.
TEST_F(OneCopyWindow, AMessageLongerThanAnyCommandLineOrOneThatDoesNotEndIsDroppedAtOnce)
{
    if (QStandardPaths::findExecutable("socat").isEmpty())
        GTEST_SKIP() << "needs socat to send what no start sends";
    TMainForm* form = StartRunningCopy();
    const QString socket = QString::fromStdString("UNIX-CONNECT:" + environment->LockFolder() + "/KelmoTools.socket");

    const std::string flood = environment->Tmp / "flood";
    std::string bytes("\x7F\xFF\xFF\xF0", 4);
    bytes.resize(bytes.size() + (20u << 20), 'x');
    WriteTestFile(flood, bytes);
    std::string().swap(bytes);
    QProcess streaming;
    streaming.start("socat", {"-u", QString::fromStdString("FILE:" + flood), socket});
    ASSERT_TRUE(WaitUntil([&] { return streaming.state() == QProcess::NotRunning; }));
    EXPECT_NE(streaming.exitCode(), 0) << "the connection was closed before the 20 MB were read";

    ManualClock clock;
    SetClockSource(&clock);
    QProcess stopped;
    stopped.start("socat", {"-", socket});
    ASSERT_TRUE(stopped.waitForStarted(30000));
    stopped.write(QByteArray("\x00\x00\x00\x64" "0123456789", 14));
    // The running copy's time runs on while the sender says nothing more.
    const bool dropped = WaitUntil([&] {
        clock.Advance(SingleInstance::MessageWaitMs);
        return stopped.state() == QProcess::NotRunning;
    });
    SetClockSource(nullptr);
    EXPECT_TRUE(dropped) << "the connection of a message that did not end was closed";

    const std::string project = environment->Projects() + "/wand.qel";
    AddProject(project);
    ProgramRun next(*environment, KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(next.WaitForExit(), 0);
    ASSERT_TRUE(WaitUntil([&] { return form->DeviceFile() != nullptr; }));
    EXPECT_EQ(form->DeviceFile()->FileName, project);
    EXPECT_EQ(LoadedMessages(dialogs_), 1);
}

// Text tables handed over by later starts (in a folder whose name holds
// ".qel", the only way a table reaches the command line): after an import,
// a text that gives no table says so and asks nothing; one that converts
// asks, once read, whether the import may go, and "No" keeps it.
TEST_F(OneCopyWindow, AHandedTextTableIsReadBeforeTheImportedDataMayGo)
{
    TMainForm* form = StartRunningCopy();
    Optionen->TerminalBuffer = tmp_ / "terminal.qel";
    const std::string folder = environment->Projects() + "/Tabellen.qel";
    std::filesystem::create_directories(folder);
    WriteTestFile(folder + "/t01.csv", "1;2;3\r\n4;5;6\r\n");
    WriteTestFile(folder + "/t02.csv", "keineTabelle\r\n");
    WriteTestFile(folder + "/t03.csv", "7;8\r\n9;10\r\n");
    const auto handOver = [&](const std::string& name) {
        const std::size_t asked = dialogs_.Asked().size();
        ProgramRun start(*environment, KELMO_PROGRAM, {QString::fromStdString(folder + "/" + name)});
        EXPECT_EQ(start.WaitForExit(), 0);
        // Opened once a message says how it went.
        EXPECT_TRUE(WaitUntil([&] {
            return dialogs_.Asked().size() > asked && dialogs_.Last().Kind == DialogKind::Message;
        }));
        return std::vector<DialogRecord>(dialogs_.Asked().begin() + static_cast<std::ptrdiff_t>(asked),
                                         dialogs_.Asked().end());
    };

    // The import: nothing was loaded before, nothing to ask.
    ASSERT_EQ(handOver("t01.csv").size(), 1u);
    ASSERT_NE(form->DeviceFile(), nullptr);
    ASSERT_EQ(form->DeviceFile()->FileName, Optionen->TerminalBuffer);
    const std::string imported = ReadTestFile(Optionen->TerminalBuffer);

    const std::vector<DialogRecord> noTable = handOver("t02.csv");
    ASSERT_EQ(noTable.size(), 1u) << "no question before the text is read";
    EXPECT_NE(noTable[0].Text.find(Optionen->GetText(2045)), std::string::npos) << noTable[0].Text;
    EXPECT_EQ(ReadTestFile(Optionen->TerminalBuffer), imported);

    dialogs_.AnswerButton(MsgAnswer::No);
    const std::vector<DialogRecord> table = handOver("t03.csv");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Text, Optionen->GetText(2021));
    EXPECT_NE(table[1].Text.find(Optionen->GetText(2020)), std::string::npos) << table[1].Text;
    EXPECT_EQ(ReadTestFile(Optionen->TerminalBuffer), imported);
    EXPECT_EQ(form->DeviceFile()->FileName, Optionen->TerminalBuffer);
}

// One user, one home, one settings store: a start from a shell that sets
// up no runtime folder (su -, ssh, cron), or one the user cannot write,
// finds the copy that a desktop login started and hands over to it.
TEST(OneRunningCopy, AStartFromAnyLoginOfTheUserFindsTheRunningCopy)
{
    PrivateProgramEnvironment environment;
    const std::string project = environment.Projects() + "/wand.qel";
    AddProject(project);
    ProgramRun first(environment, KELMO_PROGRAM);
    ASSERT_TRUE(environment.WaitForRunningCopy(first.Process()));

    const std::string closed = environment.Tmp / "closed";
    std::filesystem::create_directories(closed);
    std::filesystem::permissions(closed, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    for (const std::string& runtime : {std::string(), closed}) {
        SCOPED_TRACE("XDG_RUNTIME_DIR=" + runtime);
        QProcessEnvironment login = environment.Environment();
        if (runtime.empty())
            login.remove("XDG_RUNTIME_DIR");
        else
            login.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime));
        ProgramRun later(login, KELMO_PROGRAM, {QString::fromStdString(project)});
        EXPECT_EQ(later.WaitForExit(), 0) << "it hands over to the running copy and ends";
        EXPECT_TRUE(first.Running());
    }
    struct stat folder {};
    ASSERT_EQ(::stat(environment.LockFolder().c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u) << "the lock's folder is the user's alone";
}

// A process of the same user that connects to the running copy count times
// and holds every connection without sending a word; it tells how many of
// them the copy has closed. Ended when the object goes.
class HeldConnections {
public:
    HeldConnections(const std::string& socketFile, int count)
    {
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        socketFile.copy(address.sun_path, sizeof address.sun_path - 1);
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            // Only calls the system makes safe after a fork.
            ::close(report[0]);
            constexpr int kMost = 1024;
            pollfd held[kMost];
            int connected = 0;
            for (; connected < count && connected < kMost; ++connected) {
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
                    break;
                held[connected] = {fd, POLLIN, 0};
            }
            int told[2] = {connected, -1};
            int closed = 0;
            for (;;) {
                // A connection the copy closed is counted and left alone.
                ::poll(held, static_cast<nfds_t>(connected), 20);
                for (int i = 0; i < connected; ++i) {
                    if (held[i].fd >= 0 && (held[i].revents & (POLLHUP | POLLERR)) != 0) {
                        held[i].fd = -1;
                        ++closed;
                    }
                }
                if (closed != told[1]) {
                    told[1] = closed;
                    if (::write(report[1], told, sizeof told) != static_cast<ssize_t>(sizeof told))
                        ::_exit(1);
                }
            }
        }
        ::close(report[1]);
        report_ = report[0];
        ::fcntl(report_, F_SETFL, O_NONBLOCK);
    }
    ~HeldConnections()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        if (report_ >= 0)
            ::close(report_);
    }
    HeldConnections(const HeldConnections&) = delete;
    HeldConnections& operator=(const HeldConnections&) = delete;

    int Connected() { return Latest()[0]; }
    int Closed() { return Latest()[1]; }

private:
    const std::array<int, 2>& Latest()
    {
        int told[2];
        while (report_ >= 0 && ::read(report_, told, sizeof told) == static_cast<ssize_t>(sizeof told))
            latest_ = {told[0], told[1]};
        return latest_;
    }

    pid_t child_ = -1;
    int report_ = -1;
    std::array<int, 2> latest_ {0, -1};
};

// A process of the same user opens connections to the running copy and
// holds them without a word. The copy holds no more of them than its bound
// (each one more is closed as it comes, so its files never run out), drops
// those it holds at the end of their wait, and then takes a later start.
TEST_F(OneCopyWindow, ConnectionsAnotherProcessHoldsOpenAreBoundedAndGoAtTheEndOfTheirWait)
{
    TMainForm* form = StartRunningCopy();
    ManualClock clock;
    SetClockSource(&clock);
    constexpr int kConnections = 200;
    HeldConnections held(SocketFile(), kConnections);
    const bool bounded =
        WaitUntil([&] { return held.Closed() >= kConnections - SingleInstance::MostConnections; });
    EXPECT_TRUE(bounded) << "the copy closed " << held.Closed() << " of " << held.Connected() << " connections";
    EXPECT_EQ(held.Connected(), kConnections);
    EXPECT_EQ(held.Closed(), kConnections - SingleInstance::MostConnections) << "it holds its bound of them";
    clock.Advance(SingleInstance::MessageWaitMs);
    EXPECT_TRUE(WaitUntil([&] { return held.Closed() == kConnections; })) << "their wait has ended";
    SetClockSource(nullptr);

    const std::string project = environment->Projects() + "/wand.qel";
    AddProject(project);
    ExpectHandedOver(form, project);
}

// The running copy's socket fails: at its start, where its lock folder lies
// on a disk that is full to its last entry, and later, when the copy has no
// file left to accept a start's connection with and its server closes. Each
// time, once it can, the copy listens again, and the next start hands over
// instead of waiting for an answer that never comes.
TEST_F(OneCopyWindow, ARunningCopyListensAgainAfterItsSocketFailed)
{
    FullDisk disk(16);
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    const std::string lockFolder = disk / ".local/state/Quendra";
    std::filesystem::create_directories(lockFolder);
    ::chmod(lockFolder.c_str(), 0700);
    WriteTestFile(lockFolder + "/KelmoTools.lock", "");
    disk.Fill();
    ManualClock clock;
    TMainForm* form = StartRunningCopy({.home = disk.Path(), .clock = &clock});
    ASSERT_FALSE(std::filesystem::exists(SocketFile())) << "the full disk took no socket";
    const std::string first = environment->Projects() + "/wand.qel";
    const std::string second = environment->Projects() + "/boden.qel";
    AddProject(first);
    AddProject(second);

    disk.Free();
    clock.Advance(SingleInstance::ListenCheckMs);
    ExpectHandedOver(form, first);

    // Every file this process may open is taken when a start connects.
    rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const rlimit saved = limit;
    int highest = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        highest = std::max(highest, std::stoi(entry.path().filename().string()));
    limit.rlim_cur = std::min<rlim_t>(saved.rlim_cur, static_cast<rlim_t>(highest) + 64);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    std::vector<int> taken;
    for (int fd = ::dup(0); fd >= 0; fd = ::dup(0))
        taken.push_back(fd);
    ::close(taken.back());
    taken.pop_back();
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    SocketFile().copy(address.sun_path, sizeof address.sun_path - 1);
    const int start = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    EXPECT_EQ(::connect(start, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // Closed, the server takes no connection (its socket file may stay).
    const bool closed = WaitUntil([&] {
        const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (probe < 0)
            return false;
        const bool refused =
            ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0
            && (errno == ECONNREFUSED || errno == ENOENT);
        ::close(probe);
        return refused;
    });
    ::close(start);
    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(closed) << "the server closed for want of a file";

    clock.Advance(SingleInstance::ListenCheckMs);
    ExpectHandedOver(form, second);
}

// The simulator's port map given to a later start that hands over to the
// running copy: the copy keeps the map it started with, and the later start
// says so, naming the setting, unless the copy runs with that same map.
TEST(OneRunningCopy, ALaterStartWhosePortMapTheRunningCopyDoesNotUseSaysSo)
{
    const struct {
        const char* running;
        const char* later;
        bool told;
    } cases[] = {
        {nullptr, "COM3=/dev/pts/7", true},
        {"COM3=/dev/pts/5", "COM3=/dev/pts/7", true},
        {"COM3=/dev/pts/7", "COM3=/dev/pts/7", false},
        {"COM3=/dev/pts/7", nullptr, false},
    };
    const CTexts texts;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.running ? c.running : "-") + " / " + (c.later ? c.later : "-"));
        PrivateProgramEnvironment environment;
        QProcessEnvironment running = environment.Environment();
        running.remove("KELMO_COM_MAP");
        if (c.running)
            running.insert("KELMO_COM_MAP", c.running);
        ProgramRun copy(running, KELMO_PROGRAM);
        ASSERT_TRUE(environment.WaitForRunningCopy(copy.Process()));
        const std::string project = environment.Projects() + "/wand.qel";
        AddProject(project);

        // This process is the later start, from a shell with its own map.
        EnvGuard map("KELMO_COM_MAP", c.later);
        ScopedDialogScript dialogs;
        std::unique_ptr<SingleInstance> instance;
        EXPECT_EQ(ClaimOneCopy({project}, environment.Projects(),
                               HandOverWaitMs, instance),
                  0);
        if (!c.told) {
            EXPECT_TRUE(dialogs.Asked().empty());
            continue;
        }
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        const std::string setting = std::string("KELMO_COM_MAP=") + c.later;
        EXPECT_EQ(dialogs.Last().Text, texts.GetText(1278, CTexts::German) + "\r\n" + setting + "\r\n\r\n"
                                           + texts.GetText(1278, CTexts::English) + "\r\n" + setting);
    }
}

// A clean-up tool removes the lock folder while the copy runs. Within its
// next look the copy makes its lock and socket again, and the next start
// hands its file over to it instead of opening a second window.
TEST_F(OneCopyWindow, ACopyWhoseLockFolderWasCleanedAwayMakesItAgainAndTakesTheNextStart)
{
    ManualClock clock;
    TMainForm* form = StartRunningCopy({.clock = &clock});
    const std::string project = environment->Projects() + "/wand.qel";
    AddProject(project);
    std::filesystem::remove_all(home + "/.local/state/Quendra");
    SetClockSource(&clock);
    clock.Advance(SingleInstance::ListenCheckMs);
    SetClockSource(nullptr);
    EXPECT_TRUE(std::filesystem::exists(SocketFile()));
    ExpectHandedOver(form, project);
}

// The lock folder is removed, and a start comes before the copy looks
// again: that start is the running copy now. The first copy steps back:
// however often it looks, the socket stays the new copy's, and a start
// after it is handed to the new copy, never to the first. Once the new copy
// has ended, the first takes the lock again at its next look, and the next
// start is handed to it instead of opening a further copy.
TEST_F(OneCopyWindow, ACopyWhoseLockALaterStartTookStepsBackAndLeavesItsSocket)
{
    ManualClock clock;
    TMainForm* form = StartRunningCopy({.clock = &clock});
    std::filesystem::remove_all(home + "/.local/state/Quendra");
    ProgramRun later(LaterStart(), KELMO_PROGRAM);
    ASSERT_TRUE(WaitUntil([&] {
        return InstanceLock::HeldElsewhere(home + "/.local/state/Quendra", "KelmoTools")
               && std::filesystem::exists(SocketFile());
    })) << "the later start runs as a copy of its own";
    struct stat socket {};
    ASSERT_EQ(::stat(SocketFile().c_str(), &socket), 0);
    SetClockSource(&clock);
    for (int look = 0; look < 3; ++look) {
        clock.Advance(SingleInstance::ListenCheckMs);
        Application->ProcessMessages();
    }
    SetClockSource(nullptr);
    struct stat after {};
    ASSERT_EQ(::stat(SocketFile().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, socket.st_ino) << "the socket is still the later copy's";

    const std::string project = environment->Projects() + "/wand.qel";
    AddProject(project);
    ProgramRun next(LaterStart(), KELMO_PROGRAM, {QString::fromStdString(project)});
    EXPECT_EQ(next.WaitForExit(), 0) << "handed over to the later copy";
    EXPECT_TRUE(later.Running());
    Application->ProcessMessages();
    EXPECT_EQ(form->DeviceFile(), nullptr) << "the first copy took nothing";

    later.Kill();
    ASSERT_TRUE(WaitUntil([&] { return !InstanceLock::HeldElsewhere(home + "/.local/state/Quendra", "KelmoTools"); }));
    SetClockSource(&clock);
    clock.Advance(SingleInstance::ListenCheckMs);
    SetClockSource(nullptr);
    ExpectHandedOver(form, project);
}

// A start named a project by a path in ISO 8859-1 bytes: handed to the
// running copy, which opens that very file.
TEST_F(OneCopyWindow, APathInTheSystemsOwnEncodingIsHandedToTheRunningCopyAndOpened)
{
    TMainForm* form = StartRunningCopy();
    const std::string path = AddLatin1Project(environment->Projects());
    QProcessEnvironment latin1 = LaterStart();
    latin1.insert("LC_ALL", "de_DE.ISO-8859-1");
    ProgramRun later(latin1, "/bin/sh", BytesCommandLine(path));
    EXPECT_EQ(later.WaitForExit(), 0);
    EXPECT_TRUE(WaitUntil([&] { return form->DeviceFile() && form->DeviceFile()->FileName == FileNameToAnsi(path); }))
        << "the running copy opens the file the start named";
    EXPECT_EQ(LoadedMessages(dialogs_), 1);
}

} // namespace
