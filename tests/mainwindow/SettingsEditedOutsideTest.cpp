// The settings file edited by another program (or by the user in an
// editor) while the program runs: the program's next save keeps what the
// other side wrote where the program changed nothing.
#include "tests/mainwindow/MainWindowFixture.h"

#include "platform/IniStore.h"
#include "platform/Registry.h"
#include "platform/SystemReason.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

class SettingsEditedOutside : public MainWindowTest {
protected:
    const std::string key = "Software\\Quendra\\KelmoTools\\version325";

    // The program started on settings in the user's registry store, which
    // the first language switch then saves whole.
    void StartOnRegistryStore()
    {
        {
            RegistryIniStore store(HKEY_CURRENT_USER, key);
            store.WriteInteger("defaults", "firstrun", 0);
            store.WriteInteger("defaults", "language", 2);
            store.WriteString("defaults", "projectpath", projects_);
            ASSERT_TRUE(store.UpdateFile());
        }
        CreateAndShow();
        ASSERT_TRUE(Optionen->StoreIsRegistry);
        MainForm->SpracheSubMenue_x[1]->trigger();
    }
};

TEST_F(SettingsEditedOutside, KeysWrittenBesideTheRunningProgramSurviveItsNextSave)
{
    TMainForm* form = CreateAndShow();
    std::string text = ReadSettings();
    const std::string header = "[devicesetup]\r\n";
    const std::size_t at = text.find(header);
    ASSERT_NE(at, std::string::npos) << "the start saved the whole store";
    // The device's access code added by hand, and a section of another tool.
    text.insert(at + header.size(), "serviceaccesscode=4711\r\n");
    text += "[othertool]\r\nnote=kept\r\n";
    WriteTestFile(prog_ + "/KelmoToolsSettings.ini", text);

    // The user switches to English: the whole store is saved.
    form->SpracheSubMenue_x[1]->trigger();

    IniStore reread(prog_ + "/KelmoToolsSettings.ini");
    EXPECT_EQ(reread.ReadString("defaults", "language", ""), "1");
    EXPECT_EQ(reread.ReadString("devicesetup", "serviceaccesscode", ""), "4711");
    EXPECT_EQ(reread.ReadString("othertool", "note", ""), "kept");
}

// The settings in the user's registry store: a value changed by hand in the
// store's file between two saves stays; what the user changed in the
// program is written.
TEST_F(SettingsEditedOutside, AValueChangedByHandInTheRegistryStoreSurvivesTheNextSave)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRegistryStore());
    TMainForm* form = MainForm;

    const std::string file = tmp_ / "registry/HKEY_CURRENT_USER.reg";
    std::string text = ReadTestFile(file);
    const std::string line = "\"delay_ifnoreceive\"=dword:00000014";
    const std::size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, line.size(), "\"delay_ifnoreceive\"=dword:00000032");
    WriteTestFile(file, text);

    form->SpracheSubMenue_x[2]->trigger();
    RegistryIniStore reread(HKEY_CURRENT_USER, key, false);
    EXPECT_EQ(reread.ReadInteger("defaults", "delay_ifnoreceive", 0), 50);
    EXPECT_EQ(reread.ReadInteger("defaults", "language", 0), 2);

    // A diagram channel and a key beside the channels in their section,
    // changed by hand: the next save leaves both, and the program's own
    // change is written.
    text = ReadTestFile(file);
    const std::size_t graph = text.find("\"graph0\"=\"");
    ASSERT_NE(graph, std::string::npos) << text;
    text.insert(graph + 10, "HAND|");
    const std::string points = "\"maxpoints\"=dword:";
    const std::size_t found = text.find(points);
    ASSERT_NE(found, std::string::npos) << text;
    text.replace(found + points.size(), 8, "000001f4");
    WriteTestFile(file, text);
    const std::string graph0 = RegistryIniStore(HKEY_CURRENT_USER, key, false).ReadString("diagram", "graph0", "");
    const int maxpoints = RegistryIniStore(HKEY_CURRENT_USER, key, false).ReadInteger("diagram", "maxpoints", -1);
    ASSERT_EQ(graph0.rfind("HAND|", 0), 0u);
    form->SpracheSubMenue_x[1]->trigger();
    RegistryIniStore after(HKEY_CURRENT_USER, key, false);
    EXPECT_EQ(after.ReadString("diagram", "graph0", ""), graph0);
    EXPECT_EQ(maxpoints, 500);
    EXPECT_EQ(after.ReadInteger("diagram", "maxpoints", -1), 500);
    EXPECT_EQ(after.ReadInteger("defaults", "language", 0), 1);
}

// The registry store's file removed by another program while the program
// runs: the next save writes the whole store again, not only what changed,
// so the next start finds its installation and settings.
TEST_F(SettingsEditedOutside, ARegistryStoreRemovedOutsideIsWrittenWholeByTheNextSave)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRegistryStore());
    TMainForm* form = MainForm;
    const std::string file = tmp_ / "registry/HKEY_CURRENT_USER.reg";
    RegistryIniStore before(HKEY_CURRENT_USER, key, false);
    TStringList sections;
    before.ReadSections(sections);
    const int sectionCount = sections.Count();
    ASSERT_GT(sectionCount, 3);

    ASSERT_TRUE(DeleteFile(file));
    form->SpracheSubMenue_x[2]->trigger();

    RegistryIniStore after(HKEY_CURRENT_USER, key, false);
    TStringList written;
    after.ReadSections(written);
    EXPECT_EQ(written.Count(), sectionCount);
    EXPECT_EQ(after.ReadInteger("defaults", "firstrun", -1), 0);
    EXPECT_EQ(after.ReadString("defaults", "projectpath", ""), projects_);
    EXPECT_EQ(after.ReadInteger("defaults", "language", 0), 2);
}

// The registry store's file replaced by a named pipe while the program
// runs: switching the language through the menu leaves the window
// answering, says which store could not be written and why, and leaves the
// pipe as it is. (A program that opened the pipe to read it would wait for
// a writer for good: the thread here plays that writer, so that such a
// program goes on, writes nothing and says nothing, and the test fails.)
TEST_F(SettingsEditedOutside, ARegistryStoreThatBecameANamedPipeIsSaidAndLeftAlone)
{
    ASSERT_NO_FATAL_FAILURE(StartOnRegistryStore());
    TMainForm* form = MainForm;
    const std::string file = tmp_ / "registry/HKEY_CURRENT_USER.reg";
    ASSERT_TRUE(DeleteFile(file));
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    std::thread writer([&file] {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    });
    dialogs_.Clear();

    QMenuBar* bar = form->menuBar();
    UserClick(bar, bar->actionGeometry(form->MainMenue_Optionen->menuAction()).center());
    ASSERT_TRUE(form->MainMenue_Optionen->isVisible());
    QMenu* options = form->MainMenue_Optionen;
    UserClick(options, options->actionGeometry(form->SubMenu_Sprache->menuAction()).center());
    ASSERT_TRUE(form->SubMenu_Sprache->isVisible());
    UserClick(form->SubMenu_Sprache, form->SubMenu_Sprache->actionGeometry(form->SpracheSubMenue_x[2]).center());

    // The writer goes once a reader comes; one that never came is let go.
    const int release = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (release >= 0)
        ::close(release);
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is left as it is";
    // Said in the language switched to.
    ASSERT_FALSE(dialogs_.Asked().empty()) << "the failed save is said";
    const std::string told = dialogs_.Last().Text;
    EXPECT_NE(told.find(file), std::string::npos) << told;
    EXPECT_NE(told.find(SystemReasonPhrase(EINVAL)), std::string::npos) << told;
}

} // namespace
