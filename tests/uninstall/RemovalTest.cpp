// Removing an installation: only what its record names inside the install
// location goes, never a protected folder, never through a link, never a
// location that is not a program folder; the registry keys follow.
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/Removal.h"

#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One call of the removal's log callback. The detail is optional, and keeping it so lets Logged
// tell a message without a detail from one whose detail is empty.
struct LogEntry {
    int id;
    std::optional<std::string> detail;
};

// Runs the two steps of a removal as separate calls, so that a test can look at the plan, or
// change the disk, between them. The steps share the files object and the log, which keeps growing
// until a test clears it.
class Removal : public UninstallFixture {
protected:
    // Reads the record from the registry at the moment of the call, so a test has to add or change
    // the installation before it plans. The key is built from the same program and version names
    // that AddInstallation was given.
    RemovalPlan Plan(const std::string& program = "KelmoTools", const std::string& version = "version325")
    {
        const Installation target{program, version, "Software\\Quendra\\" + program + "\\" + version};
        return PlanRemoval(target, ReadInstallationRecord(target.Key), files, ForbiddenInstallFolders());
    }

    // The callback captures this and appends to the log in call order, which is what lets the
    // tests compare the sequence of steps. Nothing is cleared here: a test that removes twice
    // clears the log itself.
    RemovalResult Remove(const RemovalPlan& plan)
    {
        return RemoveInstallation(plan, files, [this](int id, const std::optional<std::string>& detail) {
            log.push_back({id, detail});
        });
    }

    // Picks the details of one message number and keeps their order. In these tests 28 carries
    // deleted files and folders, 34 the deleted registry keys and 33 the record's key.
    std::vector<std::string> Logged(int id) const
    {
        std::vector<std::string> details;
        for (const LogEntry& e : log) {
            if (e.id == id)
                details.push_back(e.detail.value_or("<none>"));
        }
        return details;
    }

    // Handed to both planning and removal. Tests use its Refused list to make chosen deletions
    // fail and its AfterList hook to change the disk in the middle of a removal.
    RefusingFiles files;
    std::vector<LogEntry> log;
};

TEST_F(Removal, ExportFolderInsideTheProgramFolderIsKeptAndListedWithTheProgramFolder)
{
    const std::string prog = InstallFolder("Kelmo");
    File("Kelmo/doc_german/help_a.html");
    File("Kelmo/Export/Export2DPlot0001.bmp");
    File("Kelmo/Export/old/ExportTable0001.txt");
    File("Kelmo/KelmoToolsSettings.ini");
    AddInstallation("KelmoTools", "version325", prog + "/", prog + "/Export", root + "/Projects");

    const RemovalPlan plan = Plan();
    ASSERT_EQ(plan.Refusal, FolderRefusal::None);
    // The export folder is missing from the folders to delete although it lies inside the program
    // folder. The program folder is missing as well, because it cannot become empty while Export
    // stays in it.
    EXPECT_EQ(plan.Folders, (std::vector<std::string>{prog + "/doc_german/"}));
    EXPECT_EQ(plan.FileCount, 3); // KelmoTools, KelmoToolsSettings.ini, help_a.html
    // The export folder is named once, without the files and the old folder below it. The program
    // folder follows because of what it still holds.
    EXPECT_EQ(plan.Kept, (std::vector<std::string>{prog + "/Export/", prog + "/"}));
    EXPECT_TRUE(Exists("Kelmo/doc_german/help_a.html")) << "planning deleted something";

    const RemovalResult result = Remove(plan);
    EXPECT_EQ(result.Remaining, plan.Kept);
    EXPECT_TRUE(Exists("Kelmo/Export/Export2DPlot0001.bmp"));
    EXPECT_TRUE(Exists("Kelmo/Export/old/ExportTable0001.txt"));
    EXPECT_FALSE(Exists("Kelmo/KelmoTools"));
    EXPECT_FALSE(Exists("Kelmo/KelmoToolsSettings.ini"));
    EXPECT_FALSE(Exists("Kelmo/doc_german"));
    // The order matters: files directly in the program folder come first, then the content of a
    // sub-folder, then the emptied sub-folder itself, since a folder can be removed only once
    // nothing is left in it.
    EXPECT_EQ(Logged(28), (std::vector<std::string>{prog + "/KelmoTools", prog + "/KelmoToolsSettings.ini",
                                                    prog + "/doc_german/help_a.html", prog + "/doc_german/"}));
    // Four files and folders, then features, defaults, the version and the program key.
    EXPECT_EQ(result.Count, 4 + 4);
    // The parts must add up to the total: 3 files, 1 folder and 4 keys make the 8 checked above.
    EXPECT_EQ(std::make_tuple(result.Files, result.Folders, result.Keys), std::make_tuple(3, 1, 4));
}

// A folder on the way swapped for a link between the plan (the question)
// and the removal, or while the removal runs, leads to nothing outside the
// installation.
TEST_F(Removal, AFolderSwappedForALinkLeadsNowhere)
{
    namespace fs = std::filesystem;
    // Above the install location, while the question is open: nothing at all goes.
    {
        const std::string prog = InstallFolder("a/inst");
        File("a/inst/data.txt");
        AddInstallation("KelmoTools", "version325", prog);
        const RemovalPlan plan = Plan();
        ASSERT_EQ(plan.Refusal, FolderRefusal::None);
        // After the rename and the link, the planned path a/inst leads to victim/inst. That folder
        // also holds a KelmoTools file, so checking again for the program file would not notice
        // the swap.
        fs::rename(root + "/a", root + "/a_moved");
        File("victim/inst/KelmoTools", "ELF");
        File("victim/inst/data.txt");
        fs::create_directory_symlink(root + "/victim", root + "/a");

        const RemovalResult result = Remove(plan);
        // Changed marks a removal given up because the location is no longer the one that was
        // planned. It stops before the first step: a count of 0, an empty log and the registry
        // record still in place.
        EXPECT_TRUE(result.Changed);
        EXPECT_EQ(result.Count, 0);
        EXPECT_TRUE(log.empty());
        for (const char* kept : {"victim/inst/KelmoTools", "victim/inst/data.txt", "a_moved/inst/data.txt"})
            EXPECT_TRUE(Exists(kept)) << kept;
        EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325"));
    }
    // A sub-folder, after it was listed and before its files go.
    {
        const std::string prog = InstallFolder("b/inst");
        File("b/inst/doc_german/help_data.html");
        File("victim2/help_data.html");
        AddInstallation("KelmoTools", "version326", prog);
        const RemovalPlan plan = Plan("KelmoTools", "version326");
        ASSERT_EQ(plan.Refusal, FolderRefusal::None);
        // Runs after a folder has been listed and before its files are deleted. The check on the
        // folder name limits the swap to doc_german; the listing passes that name without a final
        // slash.
        files.AfterList = [&](const std::string& folder) {
            if (folder != prog + "/doc_german")
                return;
            fs::rename(prog + "/doc_german", root + "/b/sub_moved");
            fs::create_directory_symlink(root + "/victim2", prog + "/doc_german");
        };
        const RemovalResult result = Remove(plan);
        // The hook captures locals of this block by reference, prog among them, so it must not
        // outlive the block.
        files.AfterList = nullptr;
        // A swap below the install location does not stop the whole removal: the program file
        // still goes. The swapped sub-folder is left alone, and its file, the folder and the
        // program folder are reported as remaining.
        EXPECT_FALSE(result.Changed);
        EXPECT_TRUE(Exists("victim2/help_data.html"));
        EXPECT_TRUE(Exists("b/sub_moved/help_data.html"));
        EXPECT_FALSE(Exists("b/inst/KelmoTools"));
        EXPECT_EQ(result.Remaining, (std::vector<std::string>{prog + "/doc_german/help_data.html",
                                                              prog + "/doc_german/", prog + "/"}));
    }
}

TEST_F(Removal, ProtectedFoldersProtectHoweverTheRecordSpellsThem)
{
    // An export folder that is one of the installation's own folders.
    const std::string prog = InstallFolder("Kelmo");
    File("Kelmo/doc_german/help_keep.html");
    File("Other/x");
    // Four spellings of the same folder: with a final slash, with a doubled one, with a "."
    // component and by way of "..". Each has to protect doc_german just as the plain path would.
    const std::string spellings[] = {prog + "/doc_german/", prog + "/doc_german//", prog + "/./doc_german",
                                     root + "/Other/../Kelmo/doc_german/"};
    for (const std::string& exportPath : spellings) {
        AddInstallation("KelmoTools", "version325", prog, exportPath);
        Remove(Plan());
        EXPECT_TRUE(Exists("Kelmo/doc_german/help_keep.html")) << exportPath;
        // The removal took the program file, and without it the next round would keep the folder
        // for that reason alone. Putting it back leaves the export path as the one thing that
        // protects the help page.
        InstallFolder("Kelmo");
    }
    // Whole components: "doc" does not protect "doc_german".
    AddInstallation("KelmoTools", "version325", prog, prog + "/doc");
    Remove(Plan());
    EXPECT_FALSE(Exists("Kelmo/doc_german"));
}

TEST_F(Removal, ProgramFolderEqualToOrInsideTheProjectFolderDeletesNothingThere)
{
    // "Data" is the project folder itself and "Data/Kelmo" lies inside it. In both cases the plan
    // must come out empty, even for the program file.
    for (const std::string& relative : {std::string("Data"), std::string("Data/Kelmo")}) {
        const std::string prog = InstallFolder(relative);
        File("Data/project.qel");
        File(relative + "/sub/file.txt");
        AddInstallation("KelmoTools", "version325", prog + "/", "", root + "/Data/");

        const RemovalPlan plan = Plan();
        EXPECT_EQ(plan.FileCount, 0) << relative;
        EXPECT_TRUE(plan.Folders.empty()) << relative;
        log.clear();
        const RemovalResult result = Remove(plan);
        EXPECT_TRUE(Logged(28).empty()) << relative;
        // The program folder heads the list of what remains, since nothing in it was deleted,
        // while its registry record goes all the same.
        EXPECT_EQ(result.Remaining.front(), prog + "/") << relative;
        EXPECT_TRUE(Exists("Data/project.qel"));
        EXPECT_TRUE(Exists(relative + "/KelmoTools"));
        EXPECT_TRUE(Exists(relative + "/sub/file.txt"));
        // The record itself goes.
        EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
    }
}

// A link under one of the installation's names goes as a link; any other
// link is the user's and stays. Neither is followed.
TEST_F(Removal, LinksAreRemovedAsLinksAndTheirTargetsStay)
{
    const std::string prog = InstallFolder("Kelmo");
    File("Outside/precious/data.qel");
    File("Outside/alone.txt");
    // Two links to folders, one under a name the installation uses and one under a foreign name,
    // then two links under names of installed files. The last one points to a target that does not
    // exist.
    std::filesystem::create_directory_symlink(root + "/Outside/precious", prog + "/doc_english");
    std::filesystem::create_directory_symlink(root + "/Outside/precious", prog + "/linked-folder");
    std::filesystem::create_symlink(root + "/Outside/alone.txt", prog + "/KelmoToolsSettings.ini");
    std::filesystem::create_symlink(root + "/nowhere", prog + "/Uninstall");
    AddInstallation("KelmoTools", "version325", prog);

    const RemovalPlan plan = Plan();
    // The program file and the two links named KelmoToolsSettings.ini and Uninstall. The dangling
    // link counts as well, so a link is judged by its own name and not by what it leads to.
    EXPECT_EQ(plan.FileCount, 3);
    // Both links to folders are listed without a final slash, unlike the program folder after
    // them: they are entries in that folder, not folders whose content was looked at.
    EXPECT_EQ(plan.Kept, (std::vector<std::string>{prog + "/doc_english", prog + "/linked-folder", prog + "/"}));
    const RemovalResult result = Remove(plan);
    EXPECT_EQ(result.Remaining, plan.Kept);
    EXPECT_FALSE(Exists("Kelmo/KelmoToolsSettings.ini"));
    EXPECT_FALSE(Exists("Kelmo/Uninstall"));
    EXPECT_TRUE(Exists("Kelmo/doc_english"));
    EXPECT_TRUE(Exists("Outside/precious/data.qel"));
    EXPECT_EQ(ReadTestFile(root + "/Outside/alone.txt"), "x");
}

TEST_F(Removal, ForbiddenOrRelativeLocationIsRefusedAndAFolderWithoutTheProgramIsKeptWhileItsRecordGoes)
{
    // HOME has to be set here, because a std::string cannot be built from the null pointer getenv
    // returns for a missing variable.
    const std::string home = std::getenv("HOME");
    WriteTestFile(home + "/mine.txt", "mine");
    // With a program file in the home folder and in Documents, their refusal cannot come from a
    // missing program. It has to come from the folder being protected.
    WriteTestFile(home + "/KelmoTools", "ELF");
    const std::string documents = home + "/Documents";
    std::filesystem::create_directories(documents);
    WriteTestFile(documents + "/KelmoTools", "ELF");
    File("Plain/readme.txt");
    File("Data/Kelmo/KelmoTools");
    struct Case {
        std::string progPath;
        // The list mixes plain spellings with ones that reach a protected folder through "..", a
        // doubled slash or a final slash. Relative paths get a reason of their own, as they name
        // no fixed folder.
        FolderRefusal why;
    } cases[] = {
        {"/", FolderRefusal::ProtectedFolder},
        {"//", FolderRefusal::ProtectedFolder},
        {home, FolderRefusal::ProtectedFolder},
        {home + "/", FolderRefusal::ProtectedFolder},
        {home + "/Documents/..", FolderRefusal::ProtectedFolder},
        {documents + "/", FolderRefusal::ProtectedFolder},
        {std::filesystem::path(home).parent_path().string(), FolderRefusal::ProtectedFolder},
        {"/usr/bin", FolderRefusal::ProtectedFolder},
        {"/usr/bin/", FolderRefusal::ProtectedFolder},
        {"/usr/share/../bin", FolderRefusal::ProtectedFolder},
        {"/etc/", FolderRefusal::ProtectedFolder},
        {"/tmp", FolderRefusal::ProtectedFolder},
        {"Kelmo", FolderRefusal::NotAFullPath},
        {"./Kelmo/", FolderRefusal::NotAFullPath},
        {"../..", FolderRefusal::NotAFullPath},
    };
    for (const Case& c : cases) {
        AddInstallation("KelmoTools", "version325", c.progPath);
        const RemovalPlan plan = Plan();
        EXPECT_EQ(plan.Refusal, c.why) << c.progPath;
        // The refused path is reported exactly as the record spells it, not in a cleaned-up form.
        EXPECT_EQ(plan.RefusedPath, c.progPath);
        log.clear();
        const RemovalResult result = Remove(plan);
        EXPECT_EQ(result.Count, 0) << c.progPath;
        EXPECT_TRUE(log.empty()) << c.progPath;
        // A refusal covers the record too: nothing is logged or counted, and the keys down to
        // defaults stay in the registry.
        EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325\\defaults")) << c.progPath;
    }
    EXPECT_EQ(ReadTestFile(home + "/mine.txt"), "mine");

    // A folder that does not hold the program is kept whole, while the
    // record that names it goes.
    for (const std::string& progPath : {root + "/Plain/", root + "/Data"}) {
        // Plain holds no program file at all. Data has one, but a level further down in
        // Data/Kelmo, which does not make Data the program's folder.
        AddInstallation("KelmoTools", "version325", progPath);
        const RemovalPlan plan = Plan();
        EXPECT_EQ(plan.Refusal, FolderRefusal::None) << progPath;
        // FolderKept differs from Refusal: it spares the folder and lets the removal go on with
        // the registry, whereas a Refusal stops everything.
        EXPECT_EQ(plan.FolderKept, FolderRefusal::ProgramMissing) << progPath;
        EXPECT_EQ(plan.RefusedPath, progPath);
        EXPECT_TRUE(plan.Folders.empty()) << progPath;
        EXPECT_EQ(plan.FileCount, 0) << progPath;
        log.clear();
        const RemovalResult result = Remove(plan);
        EXPECT_EQ(result.Files + result.Folders, 0) << progPath;
        // The plan holds the folder without a final slash, so the expected entry adds one. That
        // makes both rounds agree, although just one of the recorded paths ends in a slash.
        EXPECT_EQ(result.Remaining.front(), plan.Folder + "/") << progPath;
        EXPECT_TRUE(Logged(28).empty()) << progPath;
        EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools")) << progPath;
    }
    EXPECT_TRUE(Exists("Plain/readme.txt"));
    EXPECT_TRUE(Exists("Data/Kelmo/KelmoTools"));

    // A relative export or project folder cannot be protected: refused too.
    const std::string prog = InstallFolder("Kelmo");
    AddInstallation("KelmoTools", "version326", prog, "Export");
    EXPECT_EQ(Plan("KelmoTools", "version326").Refusal, FolderRefusal::NotAFullPath);

    // A NUL would shorten the name the system sees.
    InstallationRecord record;
    // A NUL ends a path for the system, which would see just prog, a folder that may be deleted,
    // while the full string goes on to "/../..". The constructor with a count puts the NUL in; a
    // plain literal would be cut off at it.
    record.ProgPath = prog + std::string(1, '\0') + "/../..";
    const Installation target{"KelmoTools", "version1", "Software\\Quendra\\KelmoTools\\version1"};
    // The list of forbidden folders is empty and the record is passed directly, so neither that
    // list nor the registry can be the cause of this refusal.
    EXPECT_EQ(PlanRemoval(target, record, files, {}).Refusal, FolderRefusal::NotAFullPath);
    record.ProgPath = prog;
    record.ExportPath = prog + std::string(1, '\0');
    EXPECT_EQ(PlanRemoval(target, record, files, {}).Refusal, FolderRefusal::NotAFullPath);
}

TEST_F(Removal, ProgramFileIsFoundByTheProgramKeyOrTheRecordedName)
{
    // The program file is named kelmo-tools here, which differs from the program key. At first the
    // record's progname is KelmoTools as well, so neither name leads to a file.
    const std::string prog = InstallFolder("Named", "kelmo-tools");
    AddInstallation("KelmoTools", "version325", prog);
    EXPECT_EQ(Plan().FolderKept, FolderRefusal::ProgramMissing);
    Registry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quendra\\KelmoTools\\version325\\features", false));
    registry.WriteString("progname", "kelmo-tools");
    EXPECT_EQ(Plan().FolderKept, FolderRefusal::None);
    // A name that would leave the folder does not count.
    registry.WriteString("progname", "../Named/kelmo-tools");
    // The path "../Named/kelmo-tools" does lead back to the existing file, so a mere test for
    // existence would accept it. It must be turned down because it is more than a file name within
    // the folder.
    EXPECT_EQ(Plan().FolderKept, FolderRefusal::ProgramMissing);
}

TEST_F(Removal, MissingLocationIsListedAndTheKeysStillGo)
{
    // The folder is never created. A location that is already gone is no reason for refusal; it is
    // named in what remains and the record is still removed.
    AddInstallation("KelmoTools", "version325", root + "/gone/");
    const RemovalPlan plan = Plan();
    ASSERT_EQ(plan.Refusal, FolderRefusal::None);
    const RemovalResult result = Remove(plan);
    EXPECT_EQ(result.Remaining, (std::vector<std::string>{root + "/gone/"}));
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
}

TEST_F(Removal, LastVersionTakesTheProgramKeyAnotherVersionKeepsItTheMakersKeyStays)
{
    const std::string prog = InstallFolder("Kelmo");
    AddInstallation("KelmoTools", "version325", prog);
    AddInstallation("KelmoTools", "version310", root + "/old");
    AddInstallation("Zeta", "version1", root + "/zeta");

    RemovalPlan plan = Plan();
    // While version310 exists, the plan names the version key alone. The program key joins the
    // list once the version being removed is the last one.
    EXPECT_EQ(plan.RegistryKeys, (std::vector<std::string>{"HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325"}));
    RemovalResult result = Remove(plan);
    EXPECT_TRUE(result.Remaining.empty());
    // Sub-keys go before the key that holds them. The program key must not turn up here, because
    // version310 still lives under it.
    EXPECT_EQ(Logged(34), (std::vector<std::string>{
                              "Registry: HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325\\defaults",
                              "Registry: HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325\\features",
                              "Registry: HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325"}));
    EXPECT_EQ(Logged(33), (std::vector<std::string>{"Software\\Quendra\\KelmoTools\\version325"}));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version310"));

    log.clear();
    plan = Plan("KelmoTools", "version310");
    EXPECT_EQ(plan.RegistryKeys.back(), "HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools");
    result = Remove(plan);
    // With no version left, the program key is deleted last, after everything below it.
    EXPECT_EQ(Logged(34).back(), "Registry: HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools");
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\Zeta\\version1"));

    Remove(Plan("Zeta", "version1"));
    EXPECT_FALSE(KeyExists("Software\\Quendra\\Zeta"));
    // The key above the programs stays even though Zeta, the last program under it, has just been
    // removed.
    EXPECT_TRUE(KeyExists("Software\\Quendra"));
}

TEST_F(Removal, WhatCannotBeDeletedIsListedInTheOrderMetAndItsFoldersStay)
{
    const std::string prog = InstallFolder("Kelmo");
    File("Kelmo/doc_english/help_locked.html");
    File("Kelmo/doc_english/help_free.html");
    File("Kelmo/doc_german/help_free.html");
    File("Kelmo/.hidden");
    // Makes the deletion of this one file fail, while its neighbour help_free.html can still be
    // deleted.
    files.Refused = {prog + "/doc_english/help_locked.html"};
    AddInstallation("KelmoTools", "version325", prog);

    const RemovalResult result = Remove(Plan());
    // Hidden entries are not the program's files: they stay, named.
    EXPECT_EQ(result.Remaining, (std::vector<std::string>{prog + "/.hidden", prog + "/doc_english/help_locked.html",
                                                          prog + "/doc_english/", prog + "/"}));
    EXPECT_FALSE(Exists("Kelmo/doc_english/help_free.html"));
    EXPECT_FALSE(Exists("Kelmo/doc_german"));
    EXPECT_TRUE(Exists("Kelmo/.hidden"));
}

TEST_F(Removal, DeleteDirectoryTreeKeepsToItsMaskAndItsFolder)
{
    File("T/one.txt");
    File("T/two.dat");
    File("T/sub/three.txt");
    std::vector<std::string> remaining;
    const int count = DeleteDirectoryTree(root + "/T", "*.txt", {}, false, files, RemovalLog(), remaining);
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(Exists("T/one.txt"));
    EXPECT_TRUE(Exists("T/two.dat"));
    EXPECT_TRUE(Exists("T/sub/three.txt"));
    // The list names the folder that could not go and not the entries that keep it. Deleting in a
    // folder that does not exist counts 0 rather than failing.
    EXPECT_EQ(remaining, (std::vector<std::string>{root + "/T/"}));
    EXPECT_EQ(DeleteDirectoryTree(root + "/none", "*.*", {}, true, files, RemovalLog(), remaining), 0);
}

} // namespace
