// A report save that fails at any one of its steps, or whose program ends
// there, leaves the report's former state whole or its new state whole,
// says which file failed and why, and leaves nothing of its own behind
// that it does not name; the next save goes through.
#include "tests/reports/ReportFolderFixture.h"

#include "platform/FileSteps.h"
#include "platform/SystemReason.h"
#include "reports/OwnLeftovers.h"
#include "tests/support/SaveSteps.h"
#include "tests/support/Undeletable.h"

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace {

namespace fs = std::filesystem;

// How the user changed the report before saving, and whether the folder
// holds a file of the user's own beside the report's (the report's files
// then go into the folder one by one).
struct Road {
    const char* name;
    bool usersFile;
    bool renamed;
};
const Road Roads[] = {
    {"in place beside the user's file", true, false},
    {"renamed beside the user's file", true, true},
    {"in place", false, false},
    {"renamed", false, true},
};

class ReportSaveSteps : public ReportFolderGuard {
protected:
    // Two text blocks whose resources swap their numbers with the save: a
    // former root.rpt beside a new resource shows one block's lines in both
    // and the other's nowhere.
    std::string WriteReportOf(const Road& road)
    {
        const std::string folder = WriteReport("Report0001_name", {{"32|eins|resource0002.txt|0|0|100|150|16777215|3",
                                                                     "32|zwei|resource0001.txt|0|200|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0002.txt", "Erster Text ALT\r\n");
        WriteTestFile(folder + "/resource0001.txt", "Zweiter Text ALT\r\n");
        if (road.usersFile)
            WriteTestFile(folder + "/notes.doc", "mine");
        return folder;
    }
    static std::string SavedFolder(const Road& road, const std::string& folder)
    {
        return road.renamed ? folder + "x" : folder;
    }

    // What the folder holds for its reader: every file's bytes, root.rpt
    // without the date of the save.
    static std::map<std::string, std::string> State(const std::string& folder)
    {
        std::map<std::string, std::string> state;
        if (!fs::is_directory(folder))
            return state;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            std::string bytes = ReadTestFile(entry.path().string());
            if (name == "root.rpt") {
                const std::size_t from = bytes.find('|', bytes.find('|') + 1);
                bytes.erase(from, bytes.find('|', from + 1) - from);
            }
            state[name] = bytes;
        }
        return state;
    }

    // The user changes the report as the road says.
    void Change(const Road& road)
    {
        ShowPrintView();
        if (road.renamed) {
            FocusOn(Part->Edit_ReportName);
            KeyToFocus(Qt::Key_End);
            KeyToFocus(Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        } else {
            ShowSheet();
            UserStepComboTo(Part->CB_ReportPageMargin, 2);
        }
        ASSERT_TRUE(Part->CurrentReport->Modified);
    }

    void ClearReports()
    {
        if (Part->CurrentReport)
            CloseWithoutSaving();
        for (const auto& entry : fs::directory_iterator(Reports))
            fs::remove_all(entry.path());
        Dialogs.Clear();
    }

    // The steps a save of the road takes, counted on an undisturbed save,
    // and the new state it leaves.
    unsigned long StepsOf(const Road& road, std::map<std::string, std::string>& saved)
    {
        const std::string folder = WriteReportOf(road);
        EXPECT_TRUE(Part->OpenReport(folder));
        Change(road);
        FailFileStep(0, 0);
        ClickSave();
        const unsigned long steps = FileStepsTaken();
        EXPECT_TRUE(Told(road).empty()) << Told(road).back();
        saved = State(SavedFolder(road, folder));
        EXPECT_EQ(saved.at("resource0001.txt"), "Erster Text ALT\r\n");
        ClearReports();
        return steps;
    }

    // The messages shown, but for the one a renamed report's save shows
    // about the former folder that stays for the user's own file.
    std::vector<std::string> Told(const Road& road) const
    {
        std::vector<std::string> told;
        for (const std::string& message : Messages())
            if (!(road.usersFile && road.renamed && message == Text(5597) + "\r\n" + Reports + "/Report0001_name"))
                told.push_back(message);
        return told;
    }

    // Whether one of the messages shown names the path.
    bool Named(const std::string& path) const
    {
        for (const std::string& message : Messages())
            if (Has(message, path))
                return true;
        return false;
    }

    // The part as the program makes it at its next start.
    void StartAgain()
    {
        for (QWidget* sheet : {Part->PageReport, Part->PagePrintView, Part->PageReportChoose})
            sheet->hide();
        Part.reset();
        MakePart();
    }
};

TEST_F(ReportSaveSteps, ASaveThatFailsAtAnyStepLeavesOneWholeStateAndSaysWhatFailedAndWhy)
{
    for (const Road& road : Roads) {
        SCOPED_TRACE(road.name);
        std::map<std::string, std::string> saved;
        const unsigned long steps = StepsOf(road, saved);
        ASSERT_GT(steps, 5u);
        for (unsigned long n = 1; n <= steps; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            const std::string folder = WriteReportOf(road);
            const std::map<std::string, std::string> former = State(folder);
            ASSERT_TRUE(Part->OpenReport(folder));
            Change(road);
            FailFileStep(n, EIO);
            ClickSave();
            ASSERT_GE(FileStepsTaken(), n);
            FailFileStep(0, 0);
            const bool stored = !Part->CurrentReport->Modified;
            const std::string now = stored ? SavedFolder(road, folder) : folder;
            // A file a complete save could not remove is named, and no
            // part of the report's state.
            std::map<std::string, std::string> state = State(now);
            std::erase_if(state, [&](const auto& file) { return stored && Named(now + "/" + file.first); });
            EXPECT_EQ(state, stored ? saved : former);
            EXPECT_EQ(Part->CurrentReport->Folder, now);
            if (!stored) {
                EXPECT_FALSE(Messages().empty()) << "a failed save says so";
            }
            for (const std::string& message : Told(road)) {
                EXPECT_TRUE(Has(message, SystemReasonText(EIO, false))) << message;
            }
            // Whatever of the program's own stays beside the report is named.
            for (const std::string& name : Names(Reports)) {
                if (Reports + "/" + name != now) {
                    EXPECT_TRUE(Named(Reports + "/" + name)) << name << " stays unnamed";
                }
            }
            // The next save is the user's own: it goes through.
            if (!stored) {
                Dialogs.Clear();
                ClickSave();
                EXPECT_TRUE(Told(road).empty()) << Told(road).back();
                EXPECT_EQ(State(SavedFolder(road, folder)), saved);
            }
            ClearReports();
        }
        std::cout << "report save, " << road.name << ": " << steps << " failure points walked\n";
    }
}

// A resource that cannot be replaced (made immutable, or held by another
// program), found only when its turn comes, costs the save and nothing
// else: the file replaced before it gets its former content back, the
// message names the file and why, and once it is free the next save goes
// through.
TEST_F(ReportSaveSteps, AFileThatCannotBeReplacedMidwayLeavesTheFormerStateWhole)
{
    const Road& road = Roads[0];
    for (const bool busy : {false, true}) {
        SCOPED_TRACE(busy ? "held by another program" : "immutable");
        const std::string folder = WriteReportOf(road);
        const std::map<std::string, std::string> former = State(folder);
        ASSERT_TRUE(Part->OpenReport(folder));
        Change(road);
        {
            // resource0001.txt is replaced before it.
            const std::string path = folder + "/resource0002.txt";
            std::optional<Undeletable> immutable;
            std::optional<BusyFile> held;
            if (!(busy ? held.emplace(path).Held() : immutable.emplace(path).Held()))
                GTEST_SKIP() << "needs root on a file system with immutable files and bind mounts";
            ClickSave();
            ASSERT_EQ(Messages().size(), 1u);
            EXPECT_TRUE(Has(Messages().back(), path)) << Messages().back();
            EXPECT_TRUE(Has(Messages().back(), SystemReasonText(busy ? EBUSY : EPERM, false))) << Messages().back();
            EXPECT_EQ(State(folder), former);
            EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_name"});
            EXPECT_TRUE(Part->CurrentReport->Modified);
        }
        Dialogs.Clear();
        ClickSave();
        EXPECT_TRUE(Messages().empty()) << Messages().back();
        EXPECT_EQ(State(folder).at("resource0001.txt"), "Erster Text ALT\r\n");
        EXPECT_EQ(State(folder).at("resource0002.txt"), "Zweiter Text ALT\r\n");
        ClearReports();
    }
}

// What an interrupted save left and the next start cannot remove (a file
// that cannot be deleted) is named with the reason, and the report beside
// it stays whole.
TEST_F(ReportSaveSteps, ALeftoverOfAnInterruptedSaveThatCannotGoIsNamedAtTheNextStart)
{
    const std::string folder = WriteReportOf(Roads[2]);
    const std::map<std::string, std::string> former = State(folder);
    const std::string buffer = Reports + "/Report_Buffer";
    ForceDirectories(buffer);
    // The marker a save writes: its buffer and the report folder by name
    // and identity.
    WriteTestFile(buffer + "/saving.lst", "Report_Buffer|" + IdentityOf(buffer, true) + "\r\nReport0001_name|"
                                              + IdentityOf(folder, true) + "\r\nReport0001_name\r\n");
    WriteTestFile(buffer + "/resource0001.txt", "Erster Text ALT\r\n");
    Undeletable held(buffer + "/resource0001.txt");
    if (!held.Held())
        GTEST_SKIP() << "needs root on a file system with immutable files";
    StartAgain();
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "A save that was interrupted left this behind; it could not be removed:\r\n" + buffer
                                     + "/resource0001.txt\r\n" + SystemReasonText(EPERM, false));
    EXPECT_EQ(State(folder), former);
    EXPECT_EQ(Names(buffer), std::vector<std::string>{"resource0001.txt"});
}

TEST_F(ReportSaveSteps, ASaveWhoseProgramEndsAtAnyStepIsPutRightAtTheNextStart)
{
    for (const Road& road : Roads) {
        SCOPED_TRACE(road.name);
        std::map<std::string, std::string> saved;
        StepsOf(road, saved);
        std::string folder;
        std::map<std::string, std::string> former;
        const auto setUp = [&] {
            folder = WriteReportOf(road);
            former = State(folder);
            ASSERT_TRUE(Part->OpenReport(folder));
            Change(road);
        };
        setUp();
        // The program saving, ended at the nth step; the report part's next
        // start looks for what it left.
        const unsigned long walked = WalkSaveSteps(
            0,
            [&](std::string&) {
                Part->CurrentReport->Save();
                return true;
            },
            [&](const CutSave& run) {
                SCOPED_TRACE("ended at step " + std::to_string(run.step));
                EXPECT_TRUE(run.killed || !run.reached) << "the save ended at that step";
                CloseWithoutSaving();
                // What each folder holds for its reader, without the save's
                // own marker.
                const auto reportState = [&](const std::string& name) {
                    std::map<std::string, std::string> state = State(Reports + "/" + name);
                    state.erase("saving.lst");
                    return state;
                };
                std::map<std::string, std::map<std::string, std::string>> before;
                for (const std::string& name : Names(Reports))
                    before[name] = reportState(name);
                StartAgain();
                // A report the start put back is named, and nothing else
                // is said.
                for (const std::string& message : Messages()) {
                    EXPECT_TRUE(Has(message, "they have their former state back")) << message;
                }
                for (const std::string& name : ChildTexts()) {
                    if (!before.count(name) || before[name] != reportState(name)) {
                        EXPECT_TRUE(Named(Reports + "/" + name)) << name << " changed unnamed";
                    }
                }
                // Each report listed holds the former or the new state
                // whole; nothing else of the save stays.
                for (const std::string& name : ChildTexts()) {
                    const std::map<std::string, std::string> state = State(Reports + "/" + name);
                    EXPECT_TRUE(state == former || state == saved) << name << " holds a mixture";
                }
                EXPECT_TRUE(Node(ExtractFileName(folder)) || Node(ExtractFileName(SavedFolder(road, folder))));
                // The former folder of a renamed report stays for the user's
                // own file, and only for it.
                for (const std::string& name : Names(Reports)) {
                    if (!Node(name)) {
                        EXPECT_EQ(Names(Reports + "/" + name), std::vector<std::string>{"notes.doc"})
                            << name << " stays, and no report";
                    }
                }
                ClearReports();
                if (run.reached)
                    setUp();
            },
            0, 0, [] { return std::vector<std::string>{}; });
        EXPECT_GT(walked, 5u);
        std::cout << "report save ended, " << road.name << ": " << walked << " points walked\n";
    }
}

// A save ended at any step, and before the next start the report changed
// as a user meets it: another copy of the program saved it, the user edited
// a file, moved the folder, or put a link in root.rpt's place. The next
// start never takes the ended save back over that: the newer state stays
// whole, nothing outside the report folders changes, and the ended save's
// leftover and the report are named where it stays.
TEST_F(ReportSaveSteps, AnEndedSaveIsNeverTakenBackOverWhatChangedSince)
{
    const std::string outside = Tmp / "outside";
    ForceDirectories(outside);
    WriteTestFile(outside + "/root.rpt", "outside");
    // The report folder that holds the report now (empty when none does).
    const auto holding = [&](const Road& road, const std::string& folder) {
        for (const std::string& path : {folder, SavedFolder(road, folder)})
            if (FileExists(path + "/root.rpt"))
                return path;
        return std::string();
    };
    struct Outside {
        const char* name;
        // Makes the change to the report at path; the folder whose state
        // must stay as it is then (empty: the change could not be made).
        std::function<std::string(const std::string& path)> make;
    };
    const Outside changes[] = {
        {"another copy saves",
         [this](const std::string&) {
             // The same report, open in this copy, changed once more and
             // saved; where the ended save had replaced a file already,
             // this save is refused and says so.
             ShowSheet();
             UserStepComboTo(Part->CB_ReportPageMargin, 3);
             ClickSave();
             return Part->CurrentReport->Modified ? std::string() : Part->CurrentReport->Folder;
         }},
        {"the user edits a file",
         [](const std::string& path) {
             WriteTestFile(path + "/resource0001.txt", "edited by hand\r\n");
             return path;
         }},
        {"the user moves the folder",
         [this](const std::string& path) {
             fs::rename(path, Reports + "/Moved");
             return Reports + "/Moved";
         }},
        {"a link in root.rpt's place",
         [&outside](const std::string& path) {
             fs::remove(path + "/root.rpt");
             fs::create_symlink(outside + "/root.rpt", path + "/root.rpt");
             return path;
         }},
    };
    for (const Outside& change : changes)
        for (const Road& road : Roads) {
            SCOPED_TRACE(std::string(change.name) + ", " + road.name);
            std::string folder;
            const auto setUp = [&] {
                folder = WriteReportOf(road);
                ASSERT_TRUE(Part->OpenReport(folder));
                Change(road);
            };
            setUp();
            unsigned long changed = 0;
            const unsigned long walked = WalkSaveSteps(
                0,
                [&](std::string&) {
                    Part->CurrentReport->Save();
                    return true;
                },
                [&](const CutSave& run) {
                    SCOPED_TRACE("ended at step " + std::to_string(run.step));
                    const std::string path = holding(road, folder);
                    const std::string kept = path.empty() ? std::string() : change.make(path);
                    // What the folder holds (a link: where it leads), but
                    // the save's marker.
                    const auto contents = [](const std::string& at) {
                        std::map<std::string, std::string> files;
                        if (fs::is_directory(at))
                            for (const auto& entry : fs::directory_iterator(at))
                                files[entry.path().filename().string()] =
                                    fs::is_symlink(entry.symlink_status()) ? "-> " + fs::read_symlink(entry.path()).string()
                                                                           : ReadTestFile(entry.path().string());
                        files.erase("saving.lst");
                        return files;
                    };
                    const std::map<std::string, std::string> newer = contents(kept);
                    changed += kept.empty() ? 0 : 1;
                    if (Part->CurrentReport)
                        CloseWithoutSaving();
                    Dialogs.Clear();
                    StartAgain();
                    // The newer state stays whole, and nothing outside.
                    if (!kept.empty()) {
                        EXPECT_EQ(contents(kept), newer) << "the newer state stays";
                    }
                    EXPECT_EQ(ReadTestFile(outside + "/root.rpt"), "outside");
                    // What of the program's own stays is named.
                    for (const std::string& name : Names(Reports)) {
                        if (name.rfind("Report_Buffer", 0) == 0) {
                            EXPECT_TRUE(Named(Reports + "/" + name)) << name << " stays unnamed";
                        }
                    }
                    ClearReports();
                    if (run.reached)
                        setUp();
                },
                0, 0, [] { return std::vector<std::string>{}; });
            EXPECT_GT(walked, 5u);
            EXPECT_GT(changed, 0u);
            std::cout << "report save ended, then " << change.name << ", " << road.name << ": " << walked
                      << " points walked, " << changed << " changed\n";
        }
}

} // namespace
