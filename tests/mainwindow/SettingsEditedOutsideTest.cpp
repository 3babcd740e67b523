// The settings file edited by another program (or by the user in an
// editor) while the program runs: the program's next save keeps what the
// other side wrote where the program changed nothing.
#include "tests/mainwindow/MainWindowFixture.h"

#include "platform/IniStore.h"

#include <QAction>

namespace {

using SettingsEditedOutside = MainWindowTest;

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

} // namespace
