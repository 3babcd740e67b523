/*
 * Drives the main window's general options through the real form and checks what reaches other
 * parts. One test calls the host interface that the form holds and looks for the effect on the
 * main port; the others open the dialog from its menu entry, change it by simulated clicks and
 * keys, save, and compare both Optionen and the settings file. The form has to be visible before
 * input is sent to it.
 */
#include "device/ComPortQEL2.h"
#include "app/GeneralOptionForm.h"
#include "mainwindow/GeneralOptionLink.h"
#include "recording/MonitorPart.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/UserInput.h"

#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

TEST_F(MainWindowTest, GeneralOptionsReachTheMainPortAndTheRecordingPage)
{
    TMainForm* form = CreateAndShow();
    ASSERT_NE(GeneralOptionForm->Host, nullptr);
    // Loading the options at the first paint described the port on the recording page.
    EXPECT_EQ(GetCaption(static_cast<QObject*>(form->Monitor->Label_comportstring)), GeneralOptionForm->comportstring);
    // Two empty strings would also pass the comparison above.
    EXPECT_FALSE(GeneralOptionForm->comportstring.empty());

    GeneralOptionHost& host = *GeneralOptionForm->Host;
    EXPECT_FALSE(host.MainPortConnected());
    host.SetMainPortTrafficVuz(true);
    EXPECT_TRUE(form->MainPort->VuzOn);
    host.SetMainPortTrafficVuz(false);
    EXPECT_FALSE(form->MainPort->VuzOn);
    host.SetMainPortDelayIfNoReceive(75);
    EXPECT_EQ(form->MainPort->GetDelayIfNoReceive(), 75);
    // The 75 set before shows that 0 comes from this call: a negative delay is raised to 0, not
    // ignored.
    host.SetMainPortDelayIfNoReceive(-5);
    EXPECT_EQ(form->MainPort->GetDelayIfNoReceive(), 0);
}

TEST_F(MainWindowTest, ALanguageFileChosenFromTheMenuSurvivesASaveOfTheGeneralOptions)
{
    const std::string file = tmp_ / "own.language";
    WriteTestFile(file, "\r\nline\r\n");
    TMainForm* form = CreateAndShow();
    // The last list entry stands for the external file, and its index also picks the menu item:
    // with three entries, item 2.
    const int external = Optionen->LanguageList.Count() - 1;
    dialogs_.AnswerFile(file); // asked for after the message that there is none yet
    form->SpracheSubMenue_x[external]->trigger();
    ASSERT_EQ(Optionen->LanguageFilePath, file);

    // The dialog, made at the start, shows the file chosen meanwhile; a
    // change of another setting saved keeps it.
    form->SubMenue_General->trigger();
    ASSERT_TRUE(GeneralOptionForm->isVisible());
    EXPECT_EQ(GetText(GeneralOptionForm->Edit_externLanguage), file);
    UserClick(GeneralOptionForm->CheckBox_commonitor);
    UserClick(GeneralOptionForm->Button_Save);
    EXPECT_EQ(Optionen->LanguageFilePath, file);
    // Including the line end makes the whole value match, so a longer path starting with the same
    // text would fail.
    EXPECT_NE(ReadSettings().find("extern_otherlanguagepath=" + file + "\r\n"), std::string::npos) << ReadSettings();
}

TEST_F(MainWindowTest, TheExportFolderCanBeEmptiedAgain)
{
    const std::string exports = tmp_ / "exports";
    ForceDirectories(exports);
    // The folder must be in the settings before the window is created, or there would be nothing
    // to empty.
    WriteSettings("exportpath=" + exports + "\r\n");
    TMainForm* form = CreateAndShow();
    form->SubMenue_General->trigger();
    ASSERT_TRUE(GeneralOptionForm->isVisible());
    GeneralOptionForm->Edit_exportpath->setFocus();
    UserKey(GeneralOptionForm->Edit_exportpath, Qt::Key_A, Qt::ControlModifier);
    UserKey(GeneralOptionForm->Edit_exportpath, Qt::Key_Backspace);
    EXPECT_EQ(GetText(GeneralOptionForm->Edit_exportpath), "");
    UserClick(GeneralOptionForm->CheckBox_commonitor);
    UserClick(GeneralOptionForm->Button_Save);
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
    EXPECT_EQ(Optionen->ExportPath, "");
    // The key stays in the file with nothing between the equals sign and the line end; a leftover
    // path would break the match.
    EXPECT_NE(ReadSettings().find("exportpath=\r\n"), std::string::npos) << ReadSettings();
}

} // namespace
