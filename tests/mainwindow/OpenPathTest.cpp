// The general open routine for a path: report folders, archive folders,
// text tables and project files.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/StatusLineWatch.h"

#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "platform/Clock.h"
#include "platform/FileIO.h"
#include "platform/Locale.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/LowMemory.h"
#include "tests/support/LocaleGuard.h"

#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class OpenPath : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        CreateAndShow();
        // Reports opened here lie outside the report folder: closing offers
        // their import, which these tests decline.
        MainForm->Reports->WaitForPrompt = [] { return 2; };
        Optionen->TerminalBuffer = tmp_ / "terminal.qel";
        dialogs_.Clear();
    }
    void TearDown() override
    {
        SetTextTableImporter(nullptr);
        MainWindowTest::TearDown();
    }

    // A project file with the given number of fields.
    std::string Project(const std::string& name, int fields)
    {
        const std::string path = projects_ + "/" + name;
        CQelDatei file(path);
        for (int i = 0; i < fields; ++i)
            EXPECT_TRUE(file.AddField());
        return path;
    }
    std::string Folder(const std::string& name, bool report)
    {
        const std::string path = projects_ + "/" + name;
        ForceDirectories(path);
        if (report)
            WriteTestFile(path + "/root.rpt", "100||01/01/2020|folder\r\n0\r\n4098\r\n-1\r\n");
        return path;
    }
    bool Open(const std::string& path, std::string& message) { return MainForm->OpenCommandLineFile(path, message); }
    std::string TreeCaption() const
    {
        const QTreeWidgetItem* first = MainForm->Terminal_TreeView->topLevelItem(0);
        return first ? GetNodeText(first) : "";
    }
};

TEST_F(OpenPath, ProjectFilesOfEveryCaseBecomeTheDeviceFile)
{
    for (const char* name : {"a.qel", "b.QEL", "c.Qel", "  d.qel  "}) {
        SCOPED_TRACE(name);
        const std::string trimmed = std::string(name).find(' ') == 0 ? "d.qel" : name;
        Project(trimmed, 2);
        std::string message = "old";
        ASSERT_TRUE(Open(projects_ + "/" + trimmed, message));
        EXPECT_EQ(message, Optionen->GetText(1053));
        ASSERT_NE(MainForm->DeviceFile(), nullptr);
        EXPECT_EQ(MainForm->DeviceFile()->Fields.size(), 2u);
        EXPECT_EQ(TreeCaption(), trimmed);
        EXPECT_EQ(NodeImage(MainForm->Terminal_TreeView->topLevelItem(0)), IMG_LOADED_PROJECT);
        EXPECT_EQ(MainForm->Mode, 0) << "a file leaves the mode alone";
    }
    // Blanks around the path are not part of it.
    std::string message;
    EXPECT_TRUE(Open("  " + projects_ + "/a.qel \t", message));
}

TEST_F(OpenPath, NothingToOpenLeavesEverythingAsItWas)
{
    const std::string kept = Project("kept.qel", 1);
    std::string message;
    ASSERT_TRUE(Open(kept, message));
    CQelDatei* device = MainForm->DeviceFile();
    WriteTestFile(projects_ + "/notes.dat", "x");
    struct Case {
        std::string path;
        std::string messageAfter;
    };
    const Case cases[] = {
        {"", "caller's"},
        {"   ", "caller's"},
        {projects_ + "/missing.qel", ""},
        {projects_ + "/notes.dat", ""},
        {Folder("not a date", false), ""},
        {Folder("19991332_250000", false), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        message = "caller's";
        EXPECT_FALSE(Open(c.path, message));
        EXPECT_EQ(message, c.messageAfter);
        EXPECT_EQ(MainForm->DeviceFile(), device);
        EXPECT_EQ(MainForm->OfflineArchive(), nullptr);
        EXPECT_EQ(MainForm->Mode, 0);
    }
}

TEST_F(OpenPath, DamagedProjectFileIsReportedAndKeepsTheDeviceFile)
{
    const std::string kept = Project("kept.qel", 1);
    std::string message;
    ASSERT_TRUE(Open(kept, message));
    CQelDatei* device = MainForm->DeviceFile();
    const std::string damaged = projects_ + "/damaged.qel";
    WriteTestFile(damaged, "322 x\r\n");
    message.clear();
    EXPECT_FALSE(Open(damaged, message));
    // The reason reaches the caller's message box, and speaks of the file.
    EXPECT_EQ(message.rfind(Optionen->GetText(1246), 0), 0u) << message;
    EXPECT_EQ(MainForm->DeviceFile(), device);
}

// A file cut short before its structure is complete (empty, a count without
// its index line, an old-format count without its fields) is no project
// file, as random bytes are: the message says so, not that nothing more can
// be said.
TEST_F(OpenPath, FilesCutBeforeTheirIndexAreNoProjectFiles)
{
    const std::string kept = Project("kept.qel", 1);
    std::string message;
    ASSERT_TRUE(Open(kept, message));
    CQelDatei* device = MainForm->DeviceFile();
    for (const char* bytes : {"", "322 2\r\n", "322\r\n", "5\r\nx\r\n"}) {
        const std::string cut = projects_ + "/cut.qel";
        WriteTestFile(cut, bytes);
        message.clear();
        EXPECT_FALSE(Open(cut, message)) << bytes;
        EXPECT_EQ(message.rfind(Optionen->GetText(1246), 0), 0u) << bytes << ": " << message;
        EXPECT_EQ(MainForm->DeviceFile(), device);
        // The file stays as it was.
        EXPECT_EQ(ReadTestFile(cut), bytes);
    }
}

// A file that is not (or not wholly) a project file: one message that names
// what could not be read, and "loaded" only for what was.
TEST_F(OpenPath, RandomOrTruncatedFilesNameWhatCouldNotBeRead)
{
    const std::string kept = Project("kept.qel", 1);
    std::string message;
    ASSERT_TRUE(Open(kept, message));
    CQelDatei* device = MainForm->DeviceFile();
    const std::string whole = ReadTestFile(Project("whole.qel", 3));
    const std::string loaded = Optionen->GetText(1053);
    const std::string faulty = Optionen->GetText(1745);

    // Random bytes: nothing is loaded.
    const std::string random = projects_ + "/random.qel";
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>((i * 7919 + 13) % 251 + 3);
    WriteTestFile(random, bytes);
    dialogs_.Clear();
    EXPECT_FALSE(Open(random, message));
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(message.find(loaded), std::string::npos);
    EXPECT_EQ(MainForm->DeviceFile(), device);

    // Cut in the second field: the first is loaded, the other two named.
    const std::string cut = projects_ + "/cut.qel";
    const auto second = whole.find("\r\nnew_field(1)|") + 2;
    WriteTestFile(cut, whole.substr(0, second + 20));
    ASSERT_TRUE(Open(cut, message));
    EXPECT_EQ(message.rfind(loaded, 0), 0u);
    EXPECT_NE(message.find("[2-3/3] " + faulty), std::string::npos) << message;
    EXPECT_NE(message.find(cut), std::string::npos);
    ASSERT_NE(MainForm->DeviceFile(), device);
    EXPECT_EQ(MainForm->DeviceFile()->Fields.size(), 1u);
    device = MainForm->DeviceFile();

    // Cut before the first field ends: nothing is loaded.
    WriteTestFile(cut, whole.substr(0, whole.find("\r\n", whole.find("\r\n") + 2) + 40));
    EXPECT_FALSE(Open(cut, message));
    EXPECT_EQ(message.rfind("[1-3/3] " + faulty, 0), 0u) << message;
    EXPECT_EQ(MainForm->DeviceFile(), device);

    // Every message went to the caller: the reader showed none of its own.
    for (const DialogRecord& asked : dialogs_.Asked())
        EXPECT_EQ(asked.Text.find(faulty), std::string::npos) << asked.Text;
}

// A pipe handed over as a project file: the message says why it cannot be
// read, in the interface's language.
TEST_F(OpenPath, AFileThatCannotBeReadIsExplainedInTheInterfacesLanguage)
{
    const std::string fifo = projects_ + "/fifo.qel";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A socket under a project file's name.
    const std::string socketPath = projects_ + "/socket.qel";
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // A project whose head does not read: the reason is the program's own,
    // never the English text of a conversion.
    const std::string damaged = projects_ + "/damaged.qel";
    WriteTestFile(damaged, "322 x\r\n");
    struct Case {
        int language;
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {2, fifo, "Die Datei kann nicht gelesen werden: Sie ist keine gew\xF6hnliche Datei"},
        {1, fifo, "The file cannot be read: It is no ordinary file"},
        {2, socketPath, "Die Datei kann nicht gelesen werden: Sie ist keine gew\xF6hnliche Datei"},
        {1, socketPath, "The file cannot be read: It is no ordinary file"},
        {2, damaged, "Ihr Kopf (Format, Anzahl und Verzeichnis der Messfelder) ist nicht lesbar."},
        {1, damaged, "Its head (format, number and index of the fields) does not read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + std::to_string(c.language));
        MainForm->SpracheSubMenue_x[c.language]->trigger();
        std::string message;
        EXPECT_FALSE(Open(c.path, message));
        if (c.path == damaged)
            EXPECT_EQ(message, Optionen->GetText(1246) + "\r\n" + c.message);
        else
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
    }
    ::close(server);
}

// A project larger than the memory the program can have: the message says so
// in the interface's language, and the program goes on.
TEST_F(OpenPath, AProjectTooLargeForTheMemoryIsExplained)
{
    if (kUnderAllocatingSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process itself when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string large = projects_ + "/large.qel";
    WriteTestFile(large, "322 1\r\nA|2|\r\n");
    std::filesystem::resize_file(NativePath(large), std::uintmax_t(1) << 34);
    auto openWithLittleMemory = [&] {
        if (!LeaveOnlyMemory(64u << 20))
            std::_Exit(3);
        std::string message;
        const bool opened = Open(large, message);
        const bool told = message.rfind("Die Datei kann nicht gelesen werden: Sie ist zu gro\xDF", 0) == 0;
        std::_Exit(!opened && told ? 0 : 1);
    };
    EXPECT_EXIT(openWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenPath, ReportFoldersOpenAsReports)
{
    const std::string report = Folder("Report0001_Estrich", true);
    for (const std::string& path : {report, report + "/root.rpt", report + "/ROOT.RPT", report + "/page.rpt"}) {
        SCOPED_TRACE(path);
        if (path.find("page.rpt") != std::string::npos || path.find("ROOT") != std::string::npos)
            WriteTestFile(path, "1\r\n");
        std::string message = "x";
        ASSERT_TRUE(Open(path, message));
        EXPECT_TRUE(message.empty());
        ASSERT_NE(MainForm->Reports->CurrentReport, nullptr);
        EXPECT_EQ(MainForm->Reports->CurrentReport->Folder, report);
        EXPECT_EQ(MainForm->Mode, 3);
        MainForm->Reports->Button_CloseReportClick(nullptr);
        EXPECT_EQ(MainForm->Mode, 0);
    }
}

TEST_F(OpenPath, ArchiveFoldersGoToTheOfflineAnalysis)
{
    // An empty archive counts as opened; the analysis page, finding no
    // record in it, says so and stays empty.
    const std::string archive = Folder("20240101_120000", false);
    std::string message = "x";
    ASSERT_TRUE(Open(archive, message));
    EXPECT_TRUE(message.empty());
    ASSERT_NE(MainForm->OfflineArchive(), nullptr);
    EXPECT_EQ(MainForm->OfflineArchive()->State, ARCHIVE_EMPTY);
    EXPECT_EQ(MainForm->CurrentProjectFile(), nullptr);
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1252));
    EXPECT_EQ(MainForm->Mode, 0);
    ASSERT_TRUE(MainForm->FormCloseQuery());

    // A ".rpt" file in a folder without "root.rpt" tries the folder as an archive.
    const std::string second = Folder("20240202_080000", false);
    WriteTestFile(second + "/old.RPT", "1\r\n");
    ASSERT_TRUE(Open(second + "/old.RPT", message));
    EXPECT_EQ(MainForm->OfflineArchive()->FolderPath, second);
    EXPECT_EQ(MainForm->Mode, 0);

    // A folder holding both a report and archive files is a report only.
    const std::string both = Folder("20240303_090000", true);
    ForceDirectories(both + "/0");
    ASSERT_TRUE(Open(both, message));
    EXPECT_NE(MainForm->Reports->CurrentReport, nullptr);
    EXPECT_EQ(MainForm->Mode, 3);
}

// An archive opened from the command line whose records do not all read
// (a named pipe as the last one, a damaged one between) opens with the
// others, and the message names every file left out with its cause; one of
// nothing but such records is not opened, and the message says why.
TEST_F(OpenPath, AnArchiveNamesEveryRecordItLeavesOut)
{
    const std::string archive = Folder("20240101_120000_Estrich", false);
    ForceDirectories(archive + "/000000");
    const auto record = [&](int n) { return archive + "/000000/00000" + std::to_string(n) + ".qel"; };
    for (int n = 0; n < 3; ++n)
        WriteTestFile(record(n), "322 1\r\nA|2|\r\nA|Estrich|0|0|Ort|" + std::to_string(45000 + n)
                                    + "|Firma|Kim|0|0\r\n0\r\n0\r\n0\r\n");
    WriteTestFile(record(1), "322 1\r\nA|2|\r\n");
    ASSERT_EQ(::mkfifo(record(3).c_str(), 0600), 0);
    std::string message;
    ASSERT_TRUE(Open(archive, message));
    EXPECT_NE(message.find(record(1) + ": "), std::string::npos) << message;
    EXPECT_NE(message.find(record(3) + ": " + FileFailureReason(EINVAL)), std::string::npos) << message;
    ASSERT_NE(MainForm->OfflineArchive(), nullptr);
    EXPECT_EQ(MainForm->OfflineArchive()->Files.Count(), 2);

    const std::string none = Folder("20240101_130000_Estrich", false);
    ForceDirectories(none + "/000000");
    ASSERT_EQ(::mkfifo((none + "/000000/000000.qel").c_str(), 0600), 0);
    EXPECT_FALSE(Open(none, message));
    EXPECT_EQ(message.rfind(Optionen->GetText(1808), 0), 0u) << message;
    EXPECT_NE(message.find(none + "/000000/000000.qel: " + FileFailureReason(EINVAL)), std::string::npos) << message;
}

TEST_F(OpenPath, TextTablesAreImportedIntoTheTerminalBuffer)
{
    std::vector<std::string> seen;
    SetTextTableImporter([&](const TStringList& lines, const std::string& buffer) {
        seen = lines.Lines();
        if (lines.Count() == 0)
            return false;
        CQelDatei imported(buffer);
        EXPECT_TRUE(imported.AddField());
        return true;
    });
    for (const char* name : {"table.txt", "TABLE.CSV"}) {
        SCOPED_TRACE(name);
        const std::string table = projects_ + "/" + name;
        WriteTestFile(table, "1;2;3\r\n4;5;6\r\n");
        if (MainForm->DeviceFile())
            dialogs_.AnswerButton(MsgAnswer::Yes); // the previous import may go
        std::string message;
        ASSERT_TRUE(Open(table, message));
        EXPECT_EQ(seen, (std::vector<std::string>{"1;2;3", "4;5;6"}));
        EXPECT_EQ(message, Optionen->GetText(1053));
        ASSERT_NE(MainForm->DeviceFile(), nullptr);
        EXPECT_EQ(MainForm->DeviceFile()->FileName, Optionen->TerminalBuffer);
        EXPECT_EQ(TreeCaption(), "terminal.qel");
        RemoveTestFile(Optionen->TerminalBuffer);
    }
    // An empty table cannot be imported: the device file stays.
    CQelDatei* device = MainForm->DeviceFile();
    const std::string empty = projects_ + "/empty.csv";
    WriteTestFile(empty, "");
    dialogs_.AnswerButton(MsgAnswer::Yes);
    std::string message;
    EXPECT_FALSE(Open(empty, message));
    EXPECT_EQ(MainForm->DeviceFile(), device);
}

TEST_F(OpenPath, TextTablesGoThroughTheTerminalConverter)
{
    LocaleGuard locale(FormatSettings::English());
    const std::string table = projects_ + "/table.csv";
    WriteTestFile(table, "1;2;3\r\n4;5\r\n");
    std::string message;
    ASSERT_TRUE(Open(table, message));
    ASSERT_NE(MainForm->DeviceFile(), nullptr);
    EXPECT_EQ(MainForm->DeviceFile()->FileName, Optionen->TerminalBuffer);
    ASSERT_EQ(MainForm->DeviceFile()->Fields.size(), 1u);
    EXPECT_EQ(MainForm->DeviceFile()->Fields[0]->Columns, 3);
    EXPECT_EQ(MainForm->Terminal_TreeView->topLevelItem(0)->childCount(), 1);

    // Text that is no table leaves the buffer and the device file alone.
    CQelDatei* device = MainForm->DeviceFile();
    const std::string before = ReadTestFile(Optionen->TerminalBuffer);
    WriteTestFile(table, "no table here\r\n");
    EXPECT_FALSE(Open(table, message));
    EXPECT_EQ(MainForm->DeviceFile(), device);
    EXPECT_EQ(ReadTestFile(Optionen->TerminalBuffer), before);
}

// A table named on the command line with a byte-order mark is read in its
// encoding, as the import dialog reads it.
TEST_F(OpenPath, TextTablesWithAByteOrderMarkAreReadInTheirEncoding)
{
    LocaleGuard locale(FormatSettings::English());
    const std::string table = projects_ + "/table.csv";
    const std::pair<const char*, std::string> cases[] = {
        {"UTF-8", "\xEF\xBB\xBF" "1;2;3\r\n4;5\r\n"},
        {"UTF-16", std::string("\xFF\xFE" "1\0;\0" "2\0;\0" "3\0\r\0\n\0" "4\0;\0" "5\0", 22)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteTestFile(table, bytes);
        if (MainForm->DeviceFile() && !MainForm->DeviceFile()->Fields.empty())
            dialogs_.AnswerButton(MsgAnswer::Yes); // replace the earlier import
        std::string message;
        ASSERT_TRUE(Open(table, message)) << message;
        ASSERT_NE(MainForm->DeviceFile(), nullptr);
        ASSERT_EQ(MainForm->DeviceFile()->Fields.size(), 1u);
        const CMessfeld& field = *MainForm->DeviceFile()->Fields[0];
        EXPECT_EQ(field.Columns, 3);
        EXPECT_EQ(field.Rows, 2);
        EXPECT_EQ(field.Layers[0]->Values[0][0], 1);
        EXPECT_EQ(field.Layers[0]->Values[1][1], 5);
    }
}

// A big table opened from the command line: the window gets its turns while
// the table is read, converted, stored and read back, and the status line at
// the window's foot shows how far the work is, readable in full; at the end
// the device-data tree names the buffer file and the status line is empty.
TEST_F(OpenPath, ABigTextTableShowsItsProgressWhileTheWindowAnswers)
{
    LocaleGuard locale(FormatSettings::English());
    const std::string table = projects_ + "/big.csv";
    // Row r holds (r % 97).(c % 10) in column c: the 97 different rows are
    // made once.
    std::vector<std::string> rows(97);
    for (size_t kind = 0; kind < rows.size(); ++kind) {
        const std::string whole = std::to_string(kind) + ".";
        for (int column = 0; column < 200; ++column) {
            if (column)
                rows[kind] += ';';
            rows[kind] += whole;
            rows[kind] += static_cast<char>('0' + column % 10);
        }
        rows[kind] += "\r\n";
    }
    std::string text;
    for (int row = 0; row < 1000; ++row)
        text += rows[static_cast<size_t>(row % 97)];
    WriteTestFile(table, text);
    const bool opened = [&] {
        const StatusLineWatch watch(MainForm);
        LeapingClock clock;
        SetClockSource(&clock);
        std::string message;
        const bool result = Open(table, message);
        SetClockSource(nullptr);
        EXPECT_TRUE(result) << message;
        // Each stage let the window show its progress, rising, in full.
        const std::vector<int> percents = watch.Percents("big.csv - " + Optionen->GetText(2009));
        EXPECT_GE(percents.size(), 3u) << "texts seen: " << watch.Shown().size();
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.empty() ? 100 : percents.front(), 30);
        EXPECT_GE(percents.empty() ? 0 : percents.back(), 75);
        EXPECT_TRUE(watch.Cut().empty()) << watch.Cut().front();
        return result;
    }();
    ASSERT_TRUE(opened);
    EXPECT_EQ(TreeCaption(), "terminal.qel");
    ASSERT_EQ(MainForm->DeviceFile()->Fields.size(), 1u);
    EXPECT_EQ(MainForm->DeviceFile()->Fields[0]->Columns, 200);
    EXPECT_EQ(StatusLineWatch(MainForm).Now(), "");
}

TEST_F(OpenPath, ReplacingTheImportedDataAsksFirstAndTheImportDialogKeepsTheConverter)
{
    LocaleGuard locale(FormatSettings::English());
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    Application->CreateForm(TerminalForm);
    const std::string buffer = Optionen->TerminalBuffer;
    const std::string table = projects_ + "/table.csv";
    WriteTestFile(table, "1;2;3\r\n4;5;6\r\n");
    const std::string project = Project("other.qel", 3);
    struct Case {
        const char* name;
        int bufferFields; // the last import
        bool deviceIsProject; // a project opened before is the device file
        bool openTable; // else the project
        MsgAnswer answer; // None: not asked
        bool opened;
    };
    const Case cases[] = {
        {"table over an empty buffer", 0, false, true, MsgAnswer::None, true},
        {"table over an import, yes", 2, false, true, MsgAnswer::Yes, true},
        {"table over an import, no", 2, false, true, MsgAnswer::No, false},
        {"project over an import: the buffer stays, nothing to ask", 2, false, false, MsgAnswer::None, true},
        {"table over a project opened before", 2, true, true, MsgAnswer::None, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveTestFile(buffer);
        {
            CQelDatei imported(buffer);
            for (int i = 0; i < c.bufferFields; ++i)
                ASSERT_TRUE(imported.AddField());
        }
        const std::string before = ReadTestFile(buffer);
        TerminalForm->DeviceFile = std::make_unique<CQelDatei>(c.deviceIsProject ? project : buffer);
        TerminalForm->Converter.reset(new CTerminalConverter(nullptr, nullptr, 2, nullptr, 0, 0));
        const CTerminalConverter* converter = TerminalForm->Converter.get();
        const CQelDatei* device = MainForm->DeviceFile();
        dialogs_.Clear();
        if (c.answer != MsgAnswer::None)
            dialogs_.AnswerButton(c.answer);

        std::string message;
        EXPECT_EQ(Open(c.openTable ? table : project, message), c.opened);
        const bool asked = !dialogs_.Asked().empty() && dialogs_.Asked().front().Buttons == MsgButtons::YesNo;
        EXPECT_EQ(asked, c.answer != MsgAnswer::None);
        if (asked) {
            EXPECT_EQ(dialogs_.Asked().front().Text, Optionen->GetText(2021));
            EXPECT_EQ(dialogs_.Asked().front().Caption, Optionen->GetText(2009));
        }
        if (c.opened) {
            EXPECT_EQ(message, Optionen->GetText(1053));
            EXPECT_EQ(MainForm->DeviceFile()->FileName, c.openTable ? buffer : project);
            EXPECT_EQ(MainForm->DeviceFile()->Fields.size(), c.openTable ? 1u : 3u);
            // A table leaves its converter, with its results, in the import dialog.
            EXPECT_EQ(TerminalForm->Converter.get() != converter, c.openTable);
            if (c.openTable)
                EXPECT_EQ(TerminalForm->Converter->Results.size(), 1u);
            else
                EXPECT_EQ(ReadTestFile(buffer), before);
        } else {
            EXPECT_EQ(message, Optionen->GetText(2020));
            EXPECT_EQ(MainForm->DeviceFile(), device);
            EXPECT_EQ(TerminalForm->Converter.get(), converter);
            EXPECT_EQ(ReadTestFile(buffer), before);
        }
    }
    TTerminalForm::SetPortListReader({});
}

} // namespace

namespace {

// The terminal buffer as an earlier import left it, with four fields; then
// damaged as a test case says.
std::string DamagedBuffer(const std::string& path, bool cutShort)
{
    RemoveTestFile(path);
    {
        CQelDatei imported(path);
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(imported.AddField());
    }
    std::string bytes = ReadTestFile(path);
    const std::size_t second = bytes.find("\r\nnew_field(1)|") + 2;
    if (cutShort)
        bytes.resize(second + 20); // fields 2 to 4 do not read
    else
        bytes.replace(second, bytes.find("\r\n", second) - second, "new_field(1)|x"); // its header
    WriteTestFile(path, bytes);
    return bytes;
}

// A table named on the command line replaces the terminal buffer as the
// import dialog does: a buffer holding fields that did not read (cut short,
// or one field's header damaged) is kept as a copy first, and the user is
// told where; a buffer that cannot be written is named with the system's
// reason, and the message says that it, not the table, failed.
TEST_F(OpenPath, ATableReplacesABufferHoldingWhatDidNotReadOnlyAfterItsCopy)
{
    LocaleGuard locale(FormatSettings::English());
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    const std::string buffer = Optionen->TerminalBuffer;
    const std::string table = projects_ + "/good.txt";
    WriteTestFile(table, "1;2;3\r\n4;5;6\r\n");
    for (const bool cutShort : {true, false}) {
        SCOPED_TRACE(cutShort ? "cut short" : "a header damaged");
        RemoveTestFile(buffer + ".bak");
        const std::string before = DamagedBuffer(buffer, cutShort);
        // The start reads the buffer and names the fields that did not read.
        dialogs_.Clear();
        Application->CreateForm(TerminalForm);
        ASSERT_TRUE(MainForm->DeviceFile());
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_NE(dialogs_.Last().Text.find(Optionen->GetText(1745)), std::string::npos);
        dialogs_.Clear();
        dialogs_.AnswerButton(MsgAnswer::Yes);
        std::string message;
        ASSERT_TRUE(Open(table, message)) << message;
        EXPECT_EQ(ReadTestFile(buffer + ".bak"), before);
        EXPECT_EQ(MainForm->DeviceFile()->Fields.size(), 1u);
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(2058) + "\n\n" + buffer + "\n\n" + Optionen->GetText(2052)
                                            + "\n\n" + buffer + ".bak");
        delete TerminalForm;
    }

    // A buffer that cannot be written.
    for (const int language : {CTexts::German, CTexts::English}) {
        SCOPED_TRACE(language);
        MainForm->SpracheSubMenue_x[language]->trigger();
        Optionen->TerminalBuffer = projects_ + "/missing/terminal.qel";
        dialogs_.Clear();
        // The import before was not stored: replacing it is asked.
        if (language == CTexts::English)
            dialogs_.AnswerButton(MsgAnswer::Yes);
        std::string message;
        EXPECT_FALSE(Open(table, message));
        ASSERT_FALSE(dialogs_.Asked().empty());
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(6212) + Optionen->TerminalBuffer + "\r\n\r\n"
                                            + SystemReasonPhrase(ENOENT, language == CTexts::German));
        EXPECT_EQ(message, Optionen->GetText(6212) + Optionen->TerminalBuffer);
    }
    Optionen->TerminalBuffer = buffer;
    TTerminalForm::SetPortListReader({});
}

} // namespace
