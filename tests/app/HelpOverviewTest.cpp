// The help overview page: byte for byte per language, in the folder's
// language whatever the user interface shows, replacing an older page, and a
// missing folder failing only its own language.
#include "app/HelpOverview.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/support/FullDisk.h"

#include <unistd.h>

namespace {

// Writes the help page through WriteHelpOverview into language folders below ProgDir and compares
// its bytes with golden copies from KELMO_GOLDEN_DIR. The language argument, 1 for English and 2
// for German, picks folder and text. The folder has to exist beforehand, because the writer does
// not create it, and a failure is reported by the return value.
std::string Golden(const std::string& name)
{
    return ReadTestFile(std::string(KELMO_GOLDEN_DIR) + "/" + name);
}

class HelpOverviewTest : public DesktopSettingsTest {
protected:
    std::unique_ptr<COptionen> Settings() { return ReadySettings(); }
    std::string Page(const std::string& folder) const { return ProgDir + folder + "/help_overview.html"; }
};

struct PageCase {
    int language;
    int interfaceLanguage;
    const char* folder;
    const char* golden;
};

TEST_F(HelpOverviewTest, EachLanguageIsWrittenByteForByteWhateverTheInterfaceShows)
{
    // Each page is written under both interface languages. The rows where the two numbers differ
    // would come out in the wrong language if the interface decided.
    const PageCase cases[] = {
        {2, 1, "doc_german", "help_overview_german.html"},
        {2, 2, "doc_german", "help_overview_german.html"},
        {1, 2, "doc_english", "help_overview_english.html"},
        {1, 1, "doc_english", "help_overview_english.html"},
    };
    auto settings = Settings();
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.golden);
        ForceDirectories(ProgDir + c.folder);
        settings->Language = c.interfaceLanguage;
        EXPECT_TRUE(WriteHelpOverview(*settings, c.language));
        EXPECT_EQ(ReadTestFile(Page(c.folder)), Golden(c.golden));
    }
}

TEST_F(HelpOverviewTest, AMissingFolderFailsOnlyItsLanguage)
{
    auto settings = Settings();
    ForceDirectories(ProgDir + "doc_german");
    EXPECT_FALSE(WriteHelpOverview(*settings, 1));
    EXPECT_FALSE(FileExists(Page("doc_english")));
    EXPECT_FALSE(DirectoryExists(ProgDir + "doc_english"));
    EXPECT_TRUE(WriteHelpOverview(*settings, 2));
    EXPECT_EQ(ReadTestFile(Page("doc_german")), Golden("help_overview_german.html"));
}

TEST_F(HelpOverviewTest, AnOlderPageIsReplacedCompletely)
{
    auto settings = Settings();
    ForceDirectories(ProgDir + "doc_english");
    // A page written over the start of the old file without cutting it off would leave some of
    // these bytes behind.
    WriteTestFile(Page("doc_english"), std::string(20000, 'x') + "\r\n");
    EXPECT_TRUE(WriteHelpOverview(*settings, 1));
    EXPECT_EQ(ReadTestFile(Page("doc_english")), Golden("help_overview_english.html"));
}

TEST_F(HelpOverviewTest, APageThatCannotBeWrittenIsAFailure)
{
    auto settings = Settings();
    // A folder where the page should be: it can be neither deleted as a
    // file nor replaced.
    ForceDirectories(Page("doc_german"));
    EXPECT_FALSE(WriteHelpOverview(*settings, 2));
}

TEST_F(HelpOverviewTest, AFullDiskKeepsTheOlderPage)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs a full disk (root mounts one)";
    auto settings = Settings();
    ForceDirectories(ProgDir);
    disk.Free();
    // The older page has to be written while there is room; the disk is filled afterwards.
    WriteTestFile(disk / "help_overview.html", "older page\r\n");
    disk.Fill();
    // The link makes doc_english lead to the full disk, so Page() finds the older page there.
    ASSERT_EQ(::symlink(disk.Path().c_str(), (ProgDir + "doc_english").c_str()), 0);
    EXPECT_FALSE(WriteHelpOverview(*settings, 1));
    EXPECT_EQ(ReadTestFile(Page("doc_english")), "older page\r\n");
}

} // namespace
