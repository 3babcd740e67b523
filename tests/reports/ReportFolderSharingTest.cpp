// A report folder among other programs and users: a save never takes a
// folder name another program made meanwhile, and a folder shared through
// access lists stays its owner's and shared after another user saved it.
#include "tests/reports/ReportFolderFixture.h"

#include "tests/support/NameTaker.h"
#include "tests/support/OtherUsers.h"

#include <QComboBox>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Another program makes a folder under the very name a save is about to
// give the report's folder: when the save has begun to write the new state
// (the report was renamed), or when it has put the old state aside (the
// report is saved under its name). Its folder stays as it made it, the save
// says that the report's folder could not be made under that name, the
// report stays open and changed, and both states stay on disk.
TEST_F(ReportFolderGuard, AFolderAnotherProgramMakesUnderTheSavesNameMeanwhileStaysItsOwn)
{
    const struct {
        const char* change;
        const char* trigger; // what the other program waits for
        const char* taken;   // the folder it makes then
        std::vector<std::string> names; // the report folder's entries after
    } cases[] = {
        {"name", "Report_Buffer", "Report0001_namex", {"Report0001_name", "Report0001_namex"}},
        {"margin", ".Report0001_name.old", "Report0001_name", {".Report0001_name.old", "Report0001_name", "Report_Buffer"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        Dialogs.Clear();
        const std::string folder = WriteTextReport("Report0001_name");
        const std::string root = ReadTestFile(folder + "/root.rpt");
        ASSERT_TRUE(Part->OpenReport(folder));
        ShowPrintView();
        const std::string taken = Reports + "/" + c.taken;
        {
            NameTaker other(Reports, c.trigger, taken);
            if (std::string(c.change) == "name") {
                TypeIntoNameAndSave();
            } else {
                ShowSheet();
                UserStepComboTo(Part->CB_ReportPageMargin, 2);
                ClickSave();
            }
            EXPECT_EQ(other.Taken(), 1) << "the other program made its folder";
        }
        ASSERT_EQ(Messages().size(), 1u);
        EXPECT_EQ(Messages().back(), Text(1725) + taken + "\r\nFile exists\r\n");
        EXPECT_TRUE(fs::is_directory(taken) && fs::is_empty(taken)) << "the other program's folder as it made it";
        EXPECT_TRUE(Part->CurrentReport->Modified);
        EXPECT_EQ(Names(Reports), c.names);
        if (std::string(c.change) == "name") {
            EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root);
            EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "note line\r\n");
        } else {
            // The old state aside, the new one complete in the buffer, which
            // lists as a report of its own.
            EXPECT_EQ(ReadTestFile(Reports + "/.Report0001_name.old/root.rpt"), root);
            const std::string buffer = Reports + "/Report_Buffer";
            EXPECT_NE(ReadTestFile(buffer + "/root.rpt"), root);
            EXPECT_EQ(ReadTestFile(buffer + "/resource0001.txt"), "note line\r\n");
            CReport saved;
            EXPECT_TRUE(saved.Load(buffer, {}));
        }
        CloseWithoutSaving();
        for (const auto& entry : fs::directory_iterator(Reports))
            fs::remove_all(entry.path());
    }
}

// A report folder of user A that A's access lists share with user B: the
// folder's list and its default list, which the files made in it take. B's
// saves, under the report's name and under a new one, leave the folder A's
// with its group, permissions and both lists, and A's save that follows
// goes through without a word.
TEST_F(ReportFolderGuard, ASaveByAUserTheAccessListsNameLeavesTheFolderItsOwnersAndShared)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users need root";
    constexpr uid_t a = 4001, b = 4002;
    ASSERT_EQ(::chmod(Tmp.Path().c_str(), 0755), 0);
    std::string folder = WriteTextReport("Report0001_name");
    for (const std::string& path : {folder, folder + "/root.rpt", folder + "/resource0001.txt"})
        ASSERT_EQ(::chown(path.c_str(), a, a), 0) << path;
    ASSERT_EQ(::chmod(folder.c_str(), 0750), 0);
    // The files carry what the folder's default list gives the files made
    // in it.
    if (!AddToAccessList(Reports, "u:4001:rwx,u:4002:rwx") || !AddToAccessList(folder, "u:4002:rwx,d:u:4002:rwx")
        || !AddToAccessList(folder + "/root.rpt", "u:4002:rw") || !AddToAccessList(folder + "/resource0001.txt", "u:4002:rw"))
        GTEST_SKIP() << "no access lists on this file system";
    const std::string fileList = AccessListOf(folder + "/root.rpt");
    struct stat shared {};
    ASSERT_EQ(::stat(folder.c_str(), &shared), 0);
    const std::string list = AccessListOf(folder), defaults = AccessListOf(folder, "system.posix_acl_default");
    ASSERT_FALSE(list.empty());
    ASSERT_FALSE(defaults.empty());

    const struct {
        uid_t user;
        int margin;         // the margin chosen, or -1: the name changed
        const char* folder; // the report's folder after the save
    } steps[] = {{b, 2, "Report0001_name"}, {b, -1, "Report0001_namex"}, {a, 1, "Report0001_namex"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.user) + " " + step.folder);
        Dialogs.Clear();
        {
            const ActingAs user(step.user, step.user);
            ASSERT_TRUE(Part->OpenReport(folder));
            ShowPrintView();
            if (step.margin < 0) {
                TypeIntoNameAndSave();
            } else {
                ShowSheet();
                UserStepComboTo(Part->CB_ReportPageMargin, step.margin);
                ClickSave();
            }
        }
        EXPECT_TRUE(Messages().empty()) << Messages().back();
        folder = Reports + "/" + step.folder;
        EXPECT_EQ(Part->CurrentReport->Folder, folder);
        EXPECT_FALSE(Part->CurrentReport->Modified);
        struct stat now {};
        ASSERT_EQ(::stat(folder.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, a);
        EXPECT_EQ(now.st_gid, a);
        EXPECT_EQ(now.st_mode, shared.st_mode);
        EXPECT_EQ(AccessListOf(folder), list);
        EXPECT_EQ(AccessListOf(folder, "system.posix_acl_default"), defaults);
        EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "note line\r\n");
        for (const char* name : {"/root.rpt", "/resource0001.txt"}) {
            ASSERT_EQ(::stat((folder + name).c_str(), &now), 0);
            EXPECT_EQ(now.st_uid, a) << name;
            EXPECT_EQ(AccessListOf(folder + name), fileList) << name;
        }
        CloseWithoutSaving();
    }
    EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_namex"}) << "nothing left beside the report";
}

// The user a test acts as for one step, with a umask of that user's.
class ActingWithMask : public ActingAs {
public:
    ActingWithMask(uid_t uid, gid_t gid, mode_t mask) : ActingAs(uid, gid), mask_(::umask(mask)) {}
    ~ActingWithMask() { ::umask(mask_); }

private:
    mode_t mask_;
};

// A report folder of user A that A shares with B through their group: the
// folder 2770, its files 0660. B, whose umask keeps new files to B alone,
// changes the margin and saves, then renames the report twice: after each
// save every file of the report is still A's, in the group and 0660, and A
// opens her report as before.
TEST_F(ReportFolderGuard, ASaveByAnotherUserOfTheGroupLeavesTheReportsFilesTheirOwners)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users need root";
    constexpr uid_t a = 4001, b = 4002;
    constexpr gid_t team = 4100;
    ASSERT_EQ(::chmod(Tmp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(Reports.c_str(), a, team), 0);
    ASSERT_EQ(::chmod(Reports.c_str(), 02770), 0);
    std::string folder = WriteTextReport("Report0001_name");
    ASSERT_EQ(::chown(folder.c_str(), a, team), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    for (const char* name : {"/root.rpt", "/resource0001.txt"}) {
        ASSERT_EQ(::chown((folder + name).c_str(), a, team), 0);
        ASSERT_EQ(::chmod((folder + name).c_str(), 0660), 0);
    }

    for (const char* step : {"margin", "name", "name again"}) {
        SCOPED_TRACE(step);
        Dialogs.Clear();
        {
            const ActingWithMask user(b, team, 077);
            ASSERT_TRUE(Part->OpenReport(folder));
            ShowPrintView();
            if (std::string(step) == "margin") {
                ShowSheet();
                UserStepComboTo(Part->CB_ReportPageMargin, 2);
                ClickSave();
            } else {
                TypeIntoNameAndSave();
                folder += "x";
            }
            EXPECT_TRUE(Messages().empty()) << Messages().back();
            EXPECT_EQ(Part->CurrentReport->Folder, folder);
            CloseWithoutSaving();
        }
        for (const char* name : {"/root.rpt", "/resource0001.txt"}) {
            struct stat now {};
            ASSERT_EQ(::stat((folder + name).c_str(), &now), 0) << name;
            EXPECT_EQ(now.st_uid, a) << name;
            EXPECT_EQ(now.st_gid, team) << name;
            EXPECT_EQ(now.st_mode & 07777, 0660u) << name;
        }
        {
            const ActingWithMask user(a, team, 022);
            EXPECT_TRUE(Part->OpenReport(folder));
            EXPECT_TRUE(Messages().empty()) << Messages().back();
            if (Part->CurrentReport)
                CloseWithoutSaving();
        }
    }
    EXPECT_EQ(Names(Reports), std::vector<std::string>{"Report0001_namexx"}) << "nothing left beside the report";
}

// A report whose root.rpt its owner keeps to herself: another user who
// opens it is told that the file cannot be read, and why, not that it may
// be damaged.
TEST_F(ReportFolderGuard, AReportWhoseFileCannotBeReadIsNamedWithTheSystemsReason)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users need root";
    ASSERT_EQ(::chmod(Tmp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(Reports.c_str(), 0755), 0);
    const std::string folder = WriteTextReport("Report0001_name");
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(::chown((folder + "/root.rpt").c_str(), 4002, 4002), 0);
    ASSERT_EQ(::chmod((folder + "/root.rpt").c_str(), 0600), 0);
    {
        const ActingAs user(4001, 4001);
        EXPECT_FALSE(Part->OpenReport(folder));
    }
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().back(), "The report could not be opened, since its file cannot be read:\r\n" + folder
                                     + "/root.rpt\r\nPermission denied\r\n");
    EXPECT_FALSE(Part->CurrentReport);
}

} // namespace
