// Finding the installations in the registry, reading their records and
// matching the uninstaller's own folder against them.
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/Installations.h"

#include <vector>

namespace {

using Installations = UninstallFixture;

// Flattens the scan to its captions so one comparison checks content, count and order together. A
// caption reads "program (version)", for example "Zeta (version100)".
std::vector<std::string> Captions(const InstallationScan& scan)
{
    std::vector<std::string> captions;
    for (const Installation& item : scan.Items)
        captions.push_back(item.Caption());
    return captions;
}

// The four are added out of order on purpose. They come back sorted by program and then by
// version, so Zeta's version200, added first, ends at index 3 and KelmoTools' version310, added
// last, at index 0.
TEST_F(Installations, TwoProgramsWithTwoVersionsEachGiveFourItemsInRegistryOrder)
{
    AddInstallation("Zeta", "version200", root + "/z2");
    AddInstallation("KelmoTools", "version325", root + "/k325");
    AddInstallation("Zeta", "version100", root + "/z1");
    AddInstallation("KelmoTools", "version310", root + "/k310");

    const InstallationScan scan = ScanInstallations();
    EXPECT_TRUE(scan.VersionQueried);
    EXPECT_EQ(Captions(scan), (std::vector<std::string>{"KelmoTools (version310)", "KelmoTools (version325)",
                                                        "Zeta (version100)", "Zeta (version200)"}));
    EXPECT_EQ(scan.Items[3].Key, "Software\\Quendra\\Zeta\\version200");
    EXPECT_EQ(scan.Items[0].Program, "KelmoTools");
    EXPECT_EQ(scan.Items[0].Version, "version310");
}

TEST_F(Installations, ProgramKeyWithoutVersionsAndNothingAtAllGiveNoItems)
{
    EXPECT_TRUE(ScanInstallations().Items.empty());
    Registry registry(HKEY_CURRENT_USER);
    // Passing true creates the key, which gives a program key with no version key below it. Such a
    // key must yield no item, while the scan still reports that the system version was read.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quendra\\Empty", true));
    const InstallationScan scan = ScanInstallations();
    EXPECT_TRUE(scan.VersionQueried);
    EXPECT_TRUE(scan.Items.empty());
}

TEST_F(Installations, TheRegistryIsReadOnlyUnderTheSystemVersionsTheSettingsUseItWith)
{
    AddInstallation("KelmoTools", "version325", root + "/k");
    struct Case {
        int major, minor;
        bool works;
        // Expected number of items for the one installation added above. 6.1, 5.1 and 10.2 find
        // it; 6.0 and 5.0 fail on the minor number, 4.1 on the major one. When the query itself
        // fails, even 6.1 finds nothing.
        std::size_t items;
    } cases[] = {{6, 1, true, 1}, {5, 1, true, 1}, {10, 2, true, 1}, {6, 0, true, 0},
                 {5, 0, true, 0}, {4, 1, true, 0}, {6, 1, false, 0}};
    for (const Case& c : cases) {
        SetReportedWindowsVersion(c.major, c.minor, c.works);
        const InstallationScan scan = ScanInstallations();
        EXPECT_EQ(scan.VersionQueried, c.works) << c.major << "." << c.minor;
        EXPECT_EQ(scan.Items.size(), c.items) << c.major << "." << c.minor;
    }
}

TEST_F(Installations, RecordReadsWhatTheSettingsWroteAndMissingValuesAsEmpty)
{
    AddInstallation("KelmoTools", "version325", "/opt/kelmo/", "/data/export", "/data/projects");
    InstallationRecord record = ReadInstallationRecord("Software\\Quendra\\KelmoTools\\version325");
    EXPECT_EQ(record.ProgName, "KelmoTools");
    EXPECT_EQ(record.Version, "325");
    EXPECT_EQ(record.ProgPath, "/opt/kelmo/");
    EXPECT_EQ(record.ExportPath, "/data/export");
    EXPECT_EQ(record.ProjectPath, "/data/projects");

    // Here the install location is empty and no export folder is given, so both must read as empty
    // strings. The next read names a program that was never added and must give an empty record
    // too.
    AddInstallation("Bare", "version1", "");
    record = ReadInstallationRecord("Software\\Quendra\\Bare\\version1");
    EXPECT_EQ(record.ProgPath, "");
    EXPECT_EQ(record.ExportPath, "");
    EXPECT_TRUE(ReadInstallationRecord("Software\\Quendra\\None\\version1").ProgName.empty());

    // A version written as a number reads as its text.
    Registry registry(HKEY_CURRENT_USER);
    // Passing false opens the key without creating it, so the assertion also shows that
    // AddInstallation made the features key, where the version value lives.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quendra\\Bare\\version1\\features", false));
    registry.WriteInteger("version", 7);
    EXPECT_EQ(ReadInstallationRecord("Software\\Quendra\\Bare\\version1").Version, "7");
}

TEST_F(Installations, StartFolderMatchesTheInstallLocationHoweverItIsSpelled)
{
    const std::string folder = InstallFolder("Kelmo");
    File("Other/x");
    LocalInstallationFiles files;
    struct Case {
        std::string progPath;
        std::string start;
        // Index of the matching installation, or -1 for none. The relative "Kelmo/" must not
        // match, although the folder it names exists under root.
        int found;
    } cases[] = {
        {folder, folder + "/", 0},
        {folder + "/", folder + "/", 0},
        {folder + "/", folder, 0},
        {root + "/Other/../Kelmo/./", folder + "/", 0},
        {root + "/kelmo/", folder + "/", -1}, // another folder on this file system
        {root + "/Other/", folder + "/", -1},
        {"Kelmo/", folder + "/", -1},
    };
    for (const Case& c : cases) {
        Registry registry(HKEY_CURRENT_USER);
        // Clears the installation of the previous round. With a single item in the registry, index
        // 0 can mean no other spelling than the current one.
        registry.DeleteKey("\\Software\\Quendra");
        AddInstallation("KelmoTools", "version325", c.progPath);
        const InstallationScan scan = ScanInstallations();
        EXPECT_EQ(FindInstallationInFolder(scan.Items, c.start, files), c.found) << c.progPath;
    }

    // The first of several matching installations.
    Registry registry(HKEY_CURRENT_USER);
    registry.DeleteKey("\\Software\\Quendra");
    AddInstallation("KelmoTools", "version325", folder);
    AddInstallation("KelmoTools", "version326", folder + "/");
    AddInstallation("Aaa", "version1", root + "/Other");
    const InstallationScan scan = ScanInstallations();
    // Aaa sorts to index 0 and points to another folder. version325 and version326 both name this
    // folder, with and without the final slash, so the answer is 1, the lower of the two matching
    // indexes.
    EXPECT_EQ(FindInstallationInFolder(scan.Items, folder + "/", files), 1);
}

} // namespace
