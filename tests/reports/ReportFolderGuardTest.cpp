// A report folder that changes under the open report, or that holds links
// or read-only files: a save writes over nothing it did not read or write,
// follows no link out of the folder, and says why it refuses.
#include "tests/reports/ReportFolderFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "platform/FileIO.h"
#include "reports/PrintView.h"
#include "platform/Files.h"
#include "platform/Cp1252.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "tests/support/ActWhileAsked.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/FullDisk.h"
#include "tests/support/OutsideChange.h"
#include "tests/support/Undeletable.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <linux/fs.h>
#include <optional>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <functional>
#include <map>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// What another copy of the program (or another program) put into the
// folder while the report was open stays: a resource it added is not
// deleted, a root.rpt it saved is not written over, and a root.rpt its
// owner made read-only is not replaced; each refusal says why.
TEST_F(ReportFolderGuard, ASaveKeepsWhatOthersWroteIntoTheFolderAndSaysWhyItRefuses)
{
    const std::string folder = WriteTextReport("Report0001_name");
    ASSERT_TRUE(Part->OpenReport(folder));
    // Another copy added an element's resource meanwhile.
    WriteTestFile(folder + "/resource0002.qel", "another copy's field");
    TypeIntoNameAndSave();
    // The former folder stays for that file, and the user is told where.
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), Text(5597) + "\r\n" + folder);
    Dialogs.Clear();
    const std::string saved = Reports + "/Report0001_namex";
    ASSERT_EQ(Part->CurrentReport->Folder, saved);
    EXPECT_EQ(ReadTestFile(saved + "/resource0001.txt"), "note line\r\n");
    EXPECT_EQ(ReadTestFile(folder + "/resource0002.qel"), "another copy's field")
        << "a file the save never read stays where it was";

    // Another copy saves the report with an element more.
    std::string root = ReadTestFile(saved + "/root.rpt");
    root.replace(root.find("\r\n1\r\n"), 5, "\r\n2\r\n");
    root += "32|theirs||0|0|100|150|16777215|3\r\n";
    WriteTestFile(saved + "/root.rpt", root);
    TypeIntoNameAndSave();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Has(Messages().back(), "another program changed it")) << Messages().back();
    EXPECT_TRUE(Has(Messages().back(), saved)) << Messages().back();
    EXPECT_EQ(ReadTestFile(saved + "/root.rpt"), root);
    EXPECT_TRUE(DirectoryExists(saved));
    EXPECT_FALSE(DirectoryExists(saved + "x"));
    CloseWithoutSaving();

    // Opened again, its root.rpt made read-only by its owner.
    ::chmod(NativePath(saved + "/root.rpt").c_str(), 0444);
    Dialogs.Clear();
    OpenAndSave(saved);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "The file could not be written:\r\n" + saved + "/root.rpt\r\nPermission denied\r\n");
    EXPECT_EQ(ReadTestFile(saved + "/root.rpt"), root);
    EXPECT_EQ(FileGetAttr(saved + "/root.rpt") & faReadOnly, faReadOnly);
    EXPECT_FALSE(DirectoryExists(saved + "x"));
    EXPECT_TRUE(Part->CurrentReport->Modified);
    ::chmod(NativePath(saved + "/root.rpt").c_str(), 0644);
    CloseWithoutSaving();
}

// A report folder that several users share through its group keeps its
// group and permissions when one of them saves it, so that the others can
// still save it; a folder the user may not write (here one its owner made
// read-only) is not replaced, and the save says why.
TEST_F(ReportFolderGuard, ASaveKeepsTheFoldersGroupAndRefusesAFolderTheUserMayNotWrite)
{
    struct Case {
        const char* component;
        mode_t mode;
        bool saved;
    };
    const Case cases[] = {
        {"Report0001_name", 02770, true},  // shared through its group
        {"Report0002_name", 0555, false},  // made read-only by its owner
    };
    // Root can give the folder any group; another user only one of its own.
    const gid_t group = ::geteuid() == 0 ? 12345 : ::getegid();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        Dialogs.Clear();
        const std::string folder = WriteTextReport(c.component);
        ASSERT_EQ(::chown(NativePath(folder).c_str(), static_cast<uid_t>(-1), group), 0);
        ASSERT_EQ(::chmod(NativePath(folder).c_str(), c.mode), 0);
        OpenAndSave(folder);
        const std::string saved = folder + "x";
        if (c.saved) {
            EXPECT_TRUE(Messages().empty()) << Messages().back();
            struct stat st {};
            ASSERT_EQ(::stat(NativePath(saved).c_str(), &st), 0);
            EXPECT_EQ(st.st_gid, group);
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(ReadTestFile(saved + "/resource0001.txt"), "note line\r\n");
            EXPECT_FALSE(DirectoryExists(folder));
        } else {
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_EQ(Messages().back(), "The file could not be written:\r\n" + folder + "\r\nPermission denied\r\n");
            EXPECT_EQ(Names(folder), (std::vector<std::string>{"resource0001.txt", "root.rpt"}));
            EXPECT_FALSE(DirectoryExists(saved));
            EXPECT_TRUE(Part->CurrentReport->Modified);
            ::chmod(NativePath(folder).c_str(), 0755);
        }
        CloseWithoutSaving();
    }
    EXPECT_EQ(Names(Reports), (std::vector<std::string>{"Report0001_namex", "Report0002_name"}))
        << "nothing left beside the reports";
}

// A resource file of the open report that another program changed or
// deleted is not written over: the save is refused as for a changed
// root.rpt, before and after a first save, and the folder stays as the
// other program left it.
TEST_F(ReportFolderGuard, ASaveKeepsAResourceFileAnotherProgramChanged)
{
    struct Case {
        const char* name;
        bool savedFirst;
        std::string file;
        std::string theirs; // empty: the file is deleted
    };
    const Case cases[] = {
        {"rewritten", false, "resource0003.txt", "their third text\r\n"},
        {"deleted", false, "resource0002.txt", ""},
        {"rewritten after a save", true, "resource0003.txt", "their third text\r\n"},
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs.Clear();
        std::string folder = WriteReport("Report000" + IntToStr(number++) + "_name",
                                         {{"32|one|resource0001.txt|0|0|100|150|16777215|3",
                                           "32|two|resource0002.txt|0|160|100|150|16777215|3",
                                           "32|three|resource0003.txt|0|320|100|150|16777215|3"}});
        for (const char* n : {"1", "2", "3"})
            WriteTestFile(folder + "/resource000" + n + ".txt", std::string("our text ") + n + "\r\n");
        folder = OpenAndSaveFirst(folder, c.savedFirst);
        ASSERT_TRUE(Part->CurrentReport);
        const std::string root = ReadTestFile(folder + "/root.rpt");
        // Another program changes one of the report's resource files.
        if (c.theirs.empty())
            fs::remove(folder + "/" + c.file);
        else
            WriteTestFile(folder + "/" + c.file, c.theirs);

        TypeIntoNameAndSave();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Has(Messages().back(), "another program changed it")) << Messages().back();
        EXPECT_TRUE(Has(Messages().back(), folder)) << Messages().back();
        EXPECT_FALSE(DirectoryExists(folder + "x"));
        EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root);
        if (c.theirs.empty())
            EXPECT_FALSE(FileExists(folder + "/" + c.file));
        else
            EXPECT_EQ(ReadTestFile(folder + "/" + c.file), c.theirs);
        EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "our text 1\r\n");
        EXPECT_TRUE(Part->CurrentReport->Modified);
        CloseWithoutSaving();
    }
}

// Another program rewrites root.rpt or a resource file of the open report
// in place, keeping its size, and puts the file's modification time back:
// the save is refused as for any other change, whether the report was just
// opened or saved before, and the other program's bytes stay.
TEST_F(ReportFolderGuard, ASaveKeepsAChangeAnotherProgramHidBehindTheFilesOldTime)
{
    struct Case {
        const char* name;
        bool savedFirst;
        const char* file;
        const char* from;
        const char* to;
    };
    const Case cases[] = {
        {"root.rpt after opening", false, "root.rpt", "|Alpha|", "|Omega|"},
        {"root.rpt after a save", true, "root.rpt", "|Alpha|", "|Omega|"},
        {"a resource after opening", false, "resource0001.txt", "Alpha", "Omega"},
        {"a resource after a save", true, "resource0001.txt", "Alpha", "Omega"},
    };
    int number = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs.Clear();
        std::string folder =
            WriteReport("Report000" + IntToStr(number++) + "_name", {{"32|Alpha|resource0001.txt|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0001.txt", "Alpha line\r\n");
        folder = OpenAndSaveFirst(folder, c.savedFirst);
        ASSERT_TRUE(Part->CurrentReport);
        const std::string path = folder + "/" + c.file;
        RewriteInPlaceKeepingTime(path, c.from, c.to);
        const std::string theirs = ReadTestFile(path);

        TypeIntoNameAndSave();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Has(Messages().back(), "another program changed it")) << Messages().back();
        EXPECT_EQ(ReadTestFile(path), theirs);
        EXPECT_FALSE(DirectoryExists(folder + "x"));
        EXPECT_TRUE(Part->CurrentReport->Modified);
        CloseWithoutSaving();
    }
}

// What leaves the bytes of root.rpt or a resource file as they were (their
// rights, owner, access list, a link, a touch, the same bytes put there
// again) is no change of the report: the next save goes through, whether
// the report was just opened or saved before.
TEST_F(ReportFolderGuard, ASaveGoesThroughWhereOnlyAFilesRightsLinksOrTimesChanged)
{
    int number = 1;
    for (const HarmlessChange& change : HarmlessChanges(Reports + "/.."))
        for (const char* file : {"root.rpt", "resource0001.txt"})
            for (const bool savedFirst : {false, true}) {
                SCOPED_TRACE(std::string(change.name) + " of " + file + (savedFirst ? " after a save" : ""));
                Dialogs.Clear();
                std::string folder = WriteReport("Report" + IntToStr(1000 + number++) + "_name",
                                                 {{"32|Alpha|resource0001.txt|0|0|100|150|16777215|3"}});
                WriteTestFile(folder + "/resource0001.txt", "Alpha line\r\n");
                folder = OpenAndSaveFirst(folder, savedFirst);
                ASSERT_TRUE(Part->CurrentReport);
                change.make(folder + "/" + file);

                TypeIntoNameAndSave();
                EXPECT_TRUE(Messages().empty()) << Messages().back();
                EXPECT_FALSE(Part->CurrentReport->Modified);
                EXPECT_EQ(Part->CurrentReport->Folder, folder + "x");
                CloseWithoutSaving();
            }
}

// A rename inside the folder that fails names the file and the system's
// reason. A name of the report's files that someone else holds in the
// folder, with a folder or a file the report never read or wrote, is not
// taken: the save says so, and everything stays as it was.
TEST_F(ReportFolderGuard, AFailedRenameInsideTheFolderNamesTheFileAndTheReason)
{
    for (const bool folderInTheWay : {true, false}) {
        SCOPED_TRACE(folderInTheWay ? "a folder" : "a file");
        Dialogs.Clear();
        // The element's lines are read from resource0002.txt and saved as
        // resource0001.txt, where someone else keeps a folder or a file of
        // that name.
        const std::string folder = WriteTextReport("Report0001_name", "resource0002.txt");
        const std::string theirs = folder + (folderInTheWay ? "/resource0001.txt/theirs.txt" : "/resource0001.txt");
        ForceDirectories(ExtractFilePath(theirs));
        WriteTestFile(theirs, "theirs");
        const std::string root = ReadTestFile(folder + "/root.rpt");
        ASSERT_TRUE(Part->OpenReport(folder));
        ClickSave();
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages().back(), "The file could not be written:\r\n" + folder + "/resource0001.txt\r\nFile exists\r\n");
        EXPECT_EQ(ReadTestFile(theirs), "theirs");
        EXPECT_EQ(ReadTestFile(folder + "/resource0002.txt"), "note line\r\n");
        EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root);
        CloseWithoutSaving();
        fs::remove_all(folder);
    }
}

// A resource that is no plain file (a link, a pipe, a folder) or that this
// user may not read is not read: the report names it when it opens, the
// element shows no content, and a save, which would drop that content,
// writes nothing and names it. What a link leads to is never read.
TEST_F(ReportFolderGuard, AResourceThatCannotBeReadIsNamedAtOpeningAndNeverDroppedBySaving)
{
    WriteTestFile(Tmp / "private.txt", "the user's secret\r\n");
    const std::map<std::string, std::function<void(const std::string&)>> cases = {
        {"link", [&](const std::string& path) { fs::create_symlink(std::string(Tmp / "private.txt"), path); }},
        {"pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
        {"folder", [](const std::string& path) { fs::create_directory(path); }},
    };
    for (const auto& [what, make] : cases) {
        SCOPED_TRACE(what);
        const std::string folder =
            WriteReport("Report0001_name", {{"32|note|resource0001.txt|0|0|100|150|16777215|3"}});
        const std::string resource = folder + "/resource0001.txt";
        make(resource);
        const std::string root = ReadTestFile(folder + "/root.rpt");
        ASSERT_TRUE(Part->OpenReport(folder));
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_TRUE(Has(Messages().back(), "cannot be read")) << Messages().back();
        EXPECT_TRUE(Has(Messages().back(), resource)) << Messages().back();
        // Drawn as the page draws it: nothing to show.
        CReportElement& element = *Part->CurrentReport->Pages[0]->Elements[0];
        QImage page(200, 200, QImage::Format_RGB32);
        QPainter canvas(&page);
        EXPECT_FALSE(element.Paint(canvas, 1.0, 100, 0));
        EXPECT_EQ(element.Lines(), nullptr) << "the link's target is not read";

        ShowSheet();
        TypeIntoNameAndSave();
        ASSERT_EQ(Messages().size(), 2u);
        EXPECT_TRUE(Has(Messages().back(), "was not saved")) << Messages().back();
        EXPECT_TRUE(Has(Messages().back(), resource)) << Messages().back();
        EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root) << "the element still names its resource";
        EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_name"});
        EXPECT_EQ(ReadTestFile(Tmp / "private.txt"), "the user's secret\r\n");
        CloseWithoutSaving();
        Dialogs.Clear();
        fs::remove_all(folder);
    }
}

// A report folder that is a link (to a team's shared folder, say) is not
// saved: the shared folder keeps its files, and nothing is left beside
// the link.
TEST_F(ReportFolderGuard, AReportFolderThatIsALinkIsNotSavedAndNothingIsEmptied)
{
    const std::string shared = WriteTextReport(std::string(Tmp / "shared") + "/Report0005_team");
    const std::string root = ReadTestFile(shared + "/root.rpt");
    const std::string link = Reports + "/Report0005_team";
    fs::create_symlink(shared, link);
    Part->FillReportsTree();
    OpenAndSave(link);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Has(Messages().back(), "is a link")) << Messages().back();
    EXPECT_TRUE(Has(Messages().back(), link)) << Messages().back();
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"resource0001.txt", "root.rpt"}));
    EXPECT_EQ(ReadTestFile(shared + "/root.rpt"), root);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0005_team"});
    CloseWithoutSaving();
}

// A report that holds a 2D plot is saved as often as the user asks: twice
// and three times in a row, and again after it was closed and reopened.
TEST_F(ReportFolderGuard, AReportWithAPlotIsSavedAsOftenAsTheUserAsks)
{
    std::string folder = WritePlotReport(Reports + "/Report0001_name");
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        ASSERT_TRUE(Part->CurrentReport->Pages[0]->Elements[0]->DataLoaded) << "the plot is shown";
        for (int save = 0; save < 3; ++save) {
            TypeIntoNameAndSave();
            ASSERT_TRUE(Messages().empty()) << Messages().back();
            folder += "x";
            ASSERT_EQ(Part->CurrentReport->Folder, folder);
            EXPECT_FALSE(Part->CurrentReport->Modified);
        }
        UserClick(Part->Button_CloseReport);
        ASSERT_FALSE(Part->CurrentReport);
        int error = 0;
        const auto saved = CQelDatei::Open(folder + "/resource0001.qel", error);
        ASSERT_TRUE(saved && saved->Fields.size() == 1u);
        EXPECT_EQ(saved->Fields[0]->Values[1][1], 42);
    }
    EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_namexxxxxx"});
}

// A save refused by a full disk says what failed and why in the language
// of the interface, and the next save, once there is room, works.
TEST_F(ReportFolderGuard, ARefusedSaveSaysWhyInTheInterfacesLanguage)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "a full disk is made only by root";
    disk.Free();
    Optionen->ReportFolder = disk.Path();
    Optionen->SetLanguage(CTexts::German);
    Part->LanguageChanged();
    std::string folder = WritePlotReport(disk / "Report0001_name");
    ASSERT_TRUE(Part->OpenReport(folder));
    ShowPrintView();
    TypeIntoNameAndSave();
    ASSERT_TRUE(Messages().empty()) << Messages().back();
    folder += "x";

    disk.Fill();
    TypeIntoNameAndSave();
    ASSERT_EQ(Messages().size(), 1u);
    // The folder named is the one that stayed, not the new name's.
    EXPECT_EQ(Messages().back(), "Der Report konnte nicht gespeichert werden; sein Verzeichnis bleibt, wie es war:\r\n"
                                     + folder + "\r\nAuf dem Datentr\xE4ger ist kein Speicherplatz mehr frei\r\n");
    EXPECT_TRUE(FileExists(folder + "/resource0001.qel"));

    disk.Free();
    UserClick(Part->Button_SaveReport);
    EXPECT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_EQ(Part->CurrentReport->Folder, folder + "x");
    UserClick(Part->Button_CloseReport);
    ASSERT_FALSE(Part->CurrentReport);
}

// A report folder that another user renamed (their copy saved the report
// under the name "Gamma") or removed while the report was open is not
// written anew: the save says so and writes nothing. Renamed, the message
// names the folder where the report lies now; removed, it names the folder
// that went and promises no other place, also where another user made a
// different report of the same number meanwhile: a folder is called the
// renamed one only when it holds this report's files.
TEST_F(ReportFolderGuard, AReportWhoseFolderWentIsNotSavedAnew)
{
    for (const char* what : {"renamed", "removed", "another of the number"}) {
        SCOPED_TRACE(what);
        const bool renamed = std::string(what) == "renamed";
        const bool another = std::string(what) == "another of the number";
        Dialogs.Clear();
        const std::string folder = WriteReport("Report0001_Beta", {{"32|one|resource0001.txt|0|0|100|150|16777215|3"},
                                                                   {"32|two|resource0002.txt|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0001.txt", "page one\r\n");
        WriteTestFile(folder + "/resource0002.txt", "page two\r\n");
        // Another report beside it, of another number.
        WriteTextReport("Report0002_Beta");
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        const std::string moved = Reports + "/Report0001_Gamma";
        std::string root;
        if (renamed) {
            CReport theirs;
            ASSERT_TRUE(theirs.Load(folder, {}));
            theirs.Name = "Gamma";
            ASSERT_TRUE(theirs.Save());
            root = ReadTestFile(moved + "/root.rpt");
        } else {
            fs::remove_all(folder);
        }
        if (another) {
            const std::string alt = WriteReport("Report0001_Alt", {{"32|eins|resource0001.txt|0|0|100|150|16777215|3"},
                                                                   {"32|zwei|resource0002.txt|0|0|100|150|16777215|3"}});
            WriteTestFile(alt + "/resource0001.txt", "page one\r\n");
            WriteTestFile(alt + "/resource0002.txt", "page two\r\n");
        }

        TypeIntoNameAndSave();
        ASSERT_EQ(Messages().size(), 1u);
        if (renamed) {
            EXPECT_EQ(Messages().back(), "The report was not saved: another user or program renamed its folder since "
                                         "it was opened or saved. Close it without saving and open it where it lies "
                                         "now:\r\n" + moved);
        } else {
            EXPECT_EQ(Messages().back(), "The report was not saved: its folder was renamed or removed since it was "
                                         "opened or saved, and it cannot be found any more:\r\n" + folder);
        }
        const std::vector<std::string> left = renamed   ? std::vector<std::string>{"Report0001_Gamma", "Report0002_Beta"}
                                              : another ? std::vector<std::string>{"Report0001_Alt", "Report0002_Beta"}
                                                        : std::vector<std::string>{"Report0002_Beta"};
        EXPECT_EQ(Names(Reports), left);
        if (renamed) {
            EXPECT_EQ(ReadTestFile(moved + "/root.rpt"), root);
            EXPECT_EQ(ReadTestFile(moved + "/resource0002.txt"), "page two\r\n");
        }
        EXPECT_TRUE(Part->CurrentReport->Modified);
        // Its number's folder is another report's: closing offers to take
        // the report in as a new one, which is declined.
        if (another)
            Answer(2);
        CloseWithoutSaving();
        for (const auto& entry : fs::directory_iterator(Reports))
            fs::remove_all(entry.path());
    }
}

// Two users open one report; the first saves it as "Alpha", the second
// types the same name and saves: the second is told that the report's
// folder was renamed by someone else and that the name belongs to it now,
// and nothing of the first one's save is touched.
TEST_F(ReportFolderGuard, ASecondRenameToTheSameNameSaysTheFolderWasRenamedToIt)
{
    Optionen->SetLanguage(CTexts::German);
    Part->LanguageChanged();
    const std::string halle = WriteTextReport("Report0001_Halle");
    ASSERT_TRUE(Part->OpenReport(halle));
    ShowPrintView();
    {
        CReport first;
        ASSERT_TRUE(first.Load(halle, {}));
        first.Name = "Alpha";
        ASSERT_TRUE(first.Save());
    }
    const std::string alpha = Reports + "/Report0001_Alpha";
    const std::string saved = ReadTestFile(alpha + "/root.rpt");

    ShowSheet();
    FocusOn(Part->Edit_ReportName);
    KeyToFocus(Qt::Key_A, Qt::ControlModifier);
    TypeKeys("Alpha");
    ASSERT_EQ(GetText(Part->Edit_ReportName), "Alpha");
    UserClick(Part->Button_SaveReport);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), Text(5598) + "\r\n" + alpha);
    EXPECT_TRUE(Has(Text(5598), "umbenannt")) << Text(5598);
    EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_Alpha"});
    EXPECT_EQ(ReadTestFile(alpha + "/root.rpt"), saved);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    CloseWithoutSaving();
}

// A file of the report's former state that cannot be deleted (another
// user's, say): the save is done and its new folder whole, and the message
// names what stayed behind, with the system's reason, whether the save
// replaced the folder (a margin changed) or renamed it (the name changed).
TEST_F(ReportFolderGuard, ASaveNamesWhatOfTheFormerStateItCouldNotRemove)
{
    Optionen->SetLanguage(CTexts::German);
    Part->LanguageChanged();
    // Where the former root.rpt stays, the former folder stays a whole
    // report: nothing else of it goes.
    const struct {
        const char* change;
        const char* saved;  // the report's folder after the save
        const char* stayed; // the file that could not be removed, or the whole folder where root.rpt stays
        const char* locked; // the former file that cannot be removed
        std::vector<std::string> former; // what the former folder keeps
    } cases[] = {{"margin", "Report0002_name", ".Report0002_name.old/resource0001.txt", "resource0001.txt",
                  {"resource0001.txt"}},
                 {"name", "Report0002_namex", "Report0002_name/resource0001.txt", "resource0001.txt",
                  {"resource0001.txt"}},
                 {"name", "Report0002_namex", "Report0002_name (mit allem darin: 2 Dateien, 151 Bytes)", "root.rpt",
                  {"resource0001.txt", "root.rpt"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.change) + " " + c.locked);
        Dialogs.Clear();
        const std::string folder = WriteTextReport("Report0002_name");
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        std::optional<Undeletable> locked(std::in_place, folder + "/" + c.locked);
        if (!locked->Held())
            GTEST_SKIP() << "no file here can be made immutable (needs root on a file system that has the flag)";
        if (std::string(c.change) == "margin") {
            ShowSheet();
            UserStepComboTo(Part->CB_ReportPageMargin, 2);
            ASSERT_TRUE(Part->CurrentReport->Modified);
            ClickSave();
        } else {
            TypeIntoNameAndSave();
        }
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages().back(), Text(5597) + "\r\n" + Reports + "/" + c.stayed + "\r\n"
                                         + SystemReasonText(EPERM, true));
        EXPECT_FALSE(Part->CurrentReport->Modified) << "saved";
        const std::string saved = Reports + "/" + c.saved;
        EXPECT_EQ(Part->CurrentReport->Folder, saved);
        EXPECT_EQ(ReadTestFile(saved + "/resource0001.txt"), "note line\r\n");
        EXPECT_TRUE(FileExists(saved + "/root.rpt"));
        const std::string stayed = c.stayed;
        EXPECT_EQ(Names(Reports + "/" + stayed.substr(0, stayed.find_first_of("/ "))), c.former);
        CloseWithoutSaving();
        locked.reset();
        for (const auto& entry : fs::directory_iterator(Reports))
            fs::remove_all(entry.path());
    }
}

// An element whose resource file is missing names no file after a save,
// never a stray file of the folder that the save did not write.
TEST_F(ReportFolderGuard, AnElementWhoseResourceIsMissingNamesNoStrayFile)
{
    const std::string folder = WriteReport("Report0001_name", {{"32|note|resource0002.txt|0|0|100|150|16777215|3"}});
    WriteTestFile(folder + "/resource0001.txt", "a stray text\r\n");
    ASSERT_TRUE(Part->OpenReport(folder));
    ClickSave();
    EXPECT_TRUE(Messages().empty()) << Messages().back();
    TStringList root;
    ASSERT_TRUE(root.LoadFromFile(folder + "/root.rpt"));
    ASSERT_EQ(root.Count(), 5);
    EXPECT_EQ(root[4], "32|note||0|0|100|150|16777215|3");
    EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "a stray text\r\n");
    CloseWithoutSaving();

    ASSERT_TRUE(Part->OpenReport(folder));
    ShowPrintView();
    EXPECT_EQ(Part->CurrentReport->Pages[0]->Elements[0]->Lines(), nullptr) << "the stray text is not shown";
    CloseWithoutSaving();
}

// Resource files too large for an element to show (a text of 17 MB, a
// bitmap beyond the pixels a picture may have) are not read: the print view
// names them once, the program goes on, and a save copies them as they are,
// holes and all, instead of filling the disk.
TEST_F(ReportFolderGuard, AResourceTooLargeToShowIsNamedAndSavedAsItIs)
{
    const std::string folder = WriteReport("Report0001_name", {{"32|note|resource0001.txt|0|0|100|150|16777215|3",
                                                                "16|photo|resource0002.bmp|0|160|100|300|16777215|7"}});
    struct Big {
        std::string name;
        long long size;
    };
    const Big big[] = {{"resource0001.txt", 17LL << 20},
                       {"resource0002.bmp", 257LL << 20}};
    for (const Big& file : big) {
        WriteTestFile(folder + "/" + file.name, "BM");
        fs::resize_file(folder + "/" + file.name, static_cast<std::uintmax_t>(file.size));
    }
    ASSERT_TRUE(Part->OpenReport(folder));
    ShowPrintView();
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Notices().front(), "This file is too large to be shown in a report element and is not read:\r\n" + folder
                                     + "/resource0001.txt\r\n" + folder + "/resource0002.bmp");
    for (const auto& element : Part->CurrentReport->Pages[0]->Elements)
        EXPECT_FALSE(element->DataLoaded) << element->Caption;
    Part->PrintView->LayoutPrintView();
    EXPECT_EQ(Notices().size(), 1u) << "named once";

    TypeIntoNameAndSave();
    EXPECT_TRUE(Messages().empty()) << Messages().back();
    for (const Big& file : big) {
        const std::string copy = folder + "x/" + file.name;
        ASSERT_EQ(fs::file_size(copy), static_cast<std::uintmax_t>(file.size)) << file.name;
        struct stat st {};
        ASSERT_EQ(::stat(copy.c_str(), &st), 0);
        EXPECT_LT(st.st_blocks * 512LL, 1LL << 20) << file.name << " stays sparse";
    }
    CloseWithoutSaving();
}

// A new report is numbered from what the disk holds when it is made, not
// from the tree as it was last filled.
TEST_F(ReportFolderGuard, ANewReportIsNumberedFromTheDiskAtTheMomentItIsMade)
{
    WriteReport("Report0001_a", {{}});
    Part->FillReportsTree();
    // Another copy saves a report after the tree was filled.
    const std::string other = Reports + "/Report0002_b";
    ForceDirectories(other);
    WriteTestFile(other + "/root.rpt", ReadTestFile(Reports + "/Report0001_a/root.rpt"));
    Select("");
    Part->Button_NewDeleteReport->window()->resize(1200, 900);
    Part->Button_NewDeleteReport->window()->show();
    UserClick(Part->Button_NewDeleteReport);
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_EQ(Part->CurrentReport->Folder, Reports + "/Report0003_");
    EXPECT_TRUE(FileExists(Reports + "/Report0003_/root.rpt"));
    EXPECT_EQ(Names(Reports), (std::vector<std::string>{"Report0001_a", "Report0002_b", "Report0003_"}));
    CloseWithoutSaving();
}

// A new report whose folder holds the user's own notes and a folder of
// theirs: a name typed and saved, the report moves to the folder of its
// name, the user's files stay where they were, and the message says where.
TEST_F(ReportFolderGuard, ASaveThatRenamesTheReportSaysWhereTheUsersOwnFilesStay)
{
    Optionen->SetLanguage(CTexts::German);
    Part->LanguageChanged();
    Select("");
    ShowSheet();
    UserClick(Part->Button_NewDeleteReport);
    ASSERT_TRUE(Part->CurrentReport);
    const std::string made = Reports + "/Report0001_";
    ASSERT_EQ(Part->CurrentReport->Folder, made);
    WriteTestFile(made + "/notes.txt", "my notes\r\n");
    ForceDirectories(made + "/Bilder");
    Dialogs.Clear();

    ShowSheet();
    FocusOn(Part->Edit_ReportName);
    TypeKeys("Halle");
    UserClick(Part->Button_SaveReport);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), Text(5597) + "\r\n" + made);
    EXPECT_EQ(Part->CurrentReport->Folder, Reports + "/Report0001_Halle");
    EXPECT_FALSE(Part->CurrentReport->Modified) << "saved";
    EXPECT_EQ(Names(made), (std::vector<std::string>{"Bilder", "notes.txt"}));
    EXPECT_EQ(ReadTestFile(made + "/notes.txt"), "my notes\r\n");
    CloseWithoutSaving();
}

// A report the delete command cannot wholly remove: while its index cannot
// go, nothing of it goes and it stays listed whole; a resource that cannot
// go after the index went is named. Either way the message says what
// stayed and why.
// Another program writes into the report while the delete question stands
// (a line appended to root.rpt, a resource rewritten or added): that is not
// what the user agreed to delete, so the report stays whole and listed, and
// the user learns which file and why. Unchanged, it goes.
TEST_F(ReportFolderGuard, AReportAnotherProgramWroteWhileAskedStays)
{
    const struct {
        const char* name;
        const char* file; // what the other program writes, none: nothing
    } cases[] = {{"unchanged", nullptr},
                 {"a line appended to root.rpt", "root.rpt"},
                 {"a resource rewritten", "resource0001.txt"},
                 {"a resource added", "resource0002.txt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = WriteTextReport("Report0001_name");
        ActWhileAsked asked;
        std::vector<std::string> before;
        if (c.file)
            asked.Act = [&] {
                const std::string path = folder + "/" + c.file;
                WriteTestFile(path, (FileExists(path) ? ReadTestFile(path) : std::string()) + "other\r\n");
                before = Names(folder);
            };
        asked.AnswerButton(MsgAnswer::Yes);
        Select("Report0001_name");
        ShowSheet();
        UserClick(Part->Button_NewDeleteReport);
        if (!c.file) {
            EXPECT_FALSE(DirectoryExists(folder));
            EXPECT_EQ(asked.Asked().size(), 1u) << asked.Last().Text;
            continue;
        }
        ASSERT_EQ(asked.Asked().size(), 2u);
        EXPECT_EQ(asked.Last().Text, "The report could not be deleted and stays as it was:\r\n" + folder + "/" + c.file
                                         + "\r\nAnother program changed the file while the question was open.");
        EXPECT_EQ(Names(folder), before);
        EXPECT_TRUE(Node("Report0001_name"));
        fs::remove_all(folder);
        Part->FillReportsTree();
    }
}

TEST_F(ReportFolderGuard, AReportThatCannotBeWhollyDeletedSaysWhatStayedAndWhy)
{
    struct Case {
        const char* name;
        const char* held; // the file that cannot be deleted
        bool listed;      // the report is still one
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"index held", "root.rpt", true, {"resource0001.txt", "root.rpt"}},
        {"resource held", "resource0001.txt", false, {"resource0001.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = WriteReport("Report0001_name", {{"32|note|resource0001.txt|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0001.txt", "line\r\n");
        const std::string held = folder + "/" + c.held;
        Part->FillReportsTree();
        std::optional<Undeletable> undeletable;
        undeletable.emplace(held);
        if (!undeletable->Held())
            GTEST_SKIP() << "no file here can be made immutable (needs root on a file system that has the flag)";
        Dialogs.Clear();
        Select("Report0001_name");
        Dialogs.AnswerButton(MsgAnswer::Yes);
        ShowSheet();
        UserClick(Part->Button_NewDeleteReport);
        ASSERT_EQ(Messages().size(), 2u) << "the question, then what stayed";
        const std::string told = Messages().back();
        EXPECT_TRUE(Has(told, held)) << told;
        EXPECT_TRUE(Has(told, "Operation not permitted")) << told;
        EXPECT_TRUE(Has(told, c.listed ? "stays as it was" : "was deleted")) << told;
        EXPECT_EQ(Names(folder), c.kept);
        EXPECT_EQ(Node("Report0001_name") != nullptr, c.listed);
        undeletable.reset();
        fs::remove_all(folder);
    }
}

} // namespace
