// The main menus: help pages by language, the import entries' enabled state
// and the entries that leave a mode.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "analysis/OfflineAnalysePart.h"
#include "device/TerminalForm.h"
#include "recording/MonitorPart.h"
#include "platform/Shell.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The lookup is called directly, without a window or settings. It takes the program folder, the
// language number and the entry's name.
TEST(HelpPagePath, FolderByLanguage)
{
    // Languages 0 and 1 both lead to doc_english, 2 to doc_german and 3 to doc_other. The page
    // name does not simply follow the entry: DeviceSetupView gives help_KelmoSetup.html. An entry
    // without a page gives an empty path, not the bare folder.
    const struct {
        int language;
        const char* entry;
        const char* path;
    } cases[] = {
        {2, "Hilfethemen_Overview", "/p/doc_german/help_overview.html"},
        {3, "Hilfethemen_2DPlot", "/p/doc_other/help_2Dplot.html"},
        {0, "Hilfethemen_DeviceSetupView", "/p/doc_english/help_KelmoSetup.html"},
        {1, "Hilfethemen_CHOOSE_ACHIVE", "/p/doc_english/help_choosearchive.html"},
        {2, "Hilfethemen_Nothing", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpPagePath("/p", c.language, c.entry), c.path) << c.entry;
}

class MainMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first: it writes the settings file and sets the program folder that the
        // window is then built with.
        MainWindowTest::SetUp();
        form = CreateAndShow();
    }
    void TearDown() override
    {
        // The launcher outlives the test body, and the one set by the help test holds a reference
        // to a local vector that is gone by now.
        SetProgramLauncher({});
        // The project is let go while the window still exists, as the base TearDown destroys the
        // forms.
        form->Workspace.SetCurrentProjectFile(nullptr);
        MainWindowTest::TearDown();
    }
    // Points to the global main window, so the fixture does not delete it.
    TMainForm* form = nullptr;
};

TEST_F(MainMenus, AHelpEntryOpensItsPageOrNamesTheMissingFile)
{
    QAction* overview = form->HelpTopic("Hilfethemen_Overview");
    ASSERT_TRUE(overview);
    // Built with the same settings the window uses; the fixture's language=2 makes it
    // doc_german/help_overview.html below the private program folder.
    const std::string page = HelpPagePath(Optionen->ProgPath, Optionen->Language, "Hilfethemen_Overview");
    overview->trigger();
    // The private program folder starts without help pages, so the first trigger can only name the
    // missing file.
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1241) + "\r\n " + page);

    ForceDirectories(ExtractFilePath(page));
    WriteTestFile(page, "<html></html>");
    ASSERT_TRUE(FileExists(page));
    std::vector<std::string> opened;
    // Records the arguments and reports success, so that no real program is started.
    SetProgramLauncher([&opened](const std::string&, const std::vector<std::string>& arguments) {
        opened.insert(opened.end(), arguments.begin(), arguments.end());
        return true;
    });
    // Without this the message of the first trigger would still count as asked below.
    dialogs_.Clear();
    overview->trigger();
    EXPECT_TRUE(dialogs_.Asked().empty()) << (dialogs_.Asked().empty() ? "" : dialogs_.Last().Text);
    EXPECT_NE(std::find(opened.begin(), opened.end(), page), opened.end());
}

// F10 opens the first menu of the menu bar (the project menu at the start),
// and the arrow keys go on from there to the next menu.
TEST_F(MainMenus, F10OpensTheFirstMenuAndTheArrowKeysGoOn)
{
    QMenuBar* bar = form->menuBar();
    UserKey(form, Qt::Key_F10);
    ASSERT_TRUE(form->MainMenue_Project->isVisible()) << "F10 opens the first menu";
    EXPECT_EQ(bar->activeAction(), form->MainMenue_Project->menuAction());
    UserKey(form->MainMenue_Project, Qt::Key_Right);
    EXPECT_FALSE(form->MainMenue_Project->isVisible());
    EXPECT_TRUE(form->MainMenue_Archiv->isVisible()) << "the next menu is open";
    // The second menu is still open as a popup; it is closed and the bar left with Escape, so that
    // the window is not torn down in the middle of menu use.
    QApplication::activePopupWidget()->close();
    UserKey(bar, Qt::Key_Escape);
}

TEST_F(MainMenus, TheImportEntriesAreOffWhileTheBufferFileIsTheOpenProject)
{
    // The fixture's Create() does not make this form.
    Application->CreateForm(TerminalForm);
    QApplication::clipboard()->setText("1;2");
    form->MainMenue_ProjectClick(form->MainMenue_TML);
    EXPECT_TRUE(form->Terminal_Submenu_COM_Load->isEnabled());
    EXPECT_TRUE(form->Terminal_Submenu_WinClipboard_Load->isEnabled());
    QApplication::clipboard()->clear();
    // The entries' state is worked out when the menu handler runs, so each change of clipboard or
    // project is followed by another call.
    form->MainMenue_ProjectClick(form->MainMenue_TML);
    EXPECT_FALSE(form->Terminal_Submenu_WinClipboard_Load->isEnabled()) << "no text to import";

    form->Workspace.SetCurrentProjectFile(form->DeviceFile());
    ASSERT_TRUE(form->CurrentProjectFile());
    // Text is put back so that the clipboard entry can only be off because of the project, not for
    // want of text.
    QApplication::clipboard()->setText("1;2");
    form->MainMenue_ProjectClick(form->MainMenue_TML);
    EXPECT_FALSE(form->Terminal_Submenu_COM_Load->isEnabled());
    EXPECT_FALSE(form->Terminal_Submenu_File_Load->isEnabled());
    EXPECT_FALSE(form->Terminal_Submenu_WinClipboard_Load->isEnabled());
}

TEST_F(MainMenus, TheModeEntriesReturnToTheStart)
{
    // Each mode has its own leaving entry, and all four must end in mode 0.
    for (int mode : {1, 2, 3, 4}) {
        form->SetMode(mode);
        QAction* leave = mode == 1 ? form->Monitor_Submenu_ModusBeenden
                       : mode == 2 ? form->Analyse_Submenu_ModusBeenden
                       : mode == 3 ? form->Report_Submenu_ModusBeenden
                                   : form->DeviceSetup_Submenu_ModusBeenden;
        leave->trigger();
        EXPECT_EQ(form->Mode, 0) << mode;
    }
    // Opening the analyse menu in mode 0 brings up the analysis sheet.
    Q_EMIT form->MainMenue_Analyse->aboutToShow();
    EXPECT_EQ(form->Pages_Control->currentWidget(), form->Analyse->PageOfflineAnalyse);
    form->Analyse_Submenu_Archiv->trigger();
    EXPECT_EQ(form->Pages_FileChoose->currentWidget(), form->PageArchiveChoose);

    // The field menu leaves the recording sheet.
    Q_EMIT form->MainMenue_Monitor->aboutToShow();
    // The analysis sheet was already in front before this, so the next check proves something only
    // if the recording sheet really took its place.
    ASSERT_EQ(form->Pages_Control->currentWidget(), form->Monitor->PageMonitor);
    form->MainMenue_ProjectClick(form->MainMenue_Messfeld);
    EXPECT_EQ(form->Pages_Control->currentWidget(), form->Analyse->PageOfflineAnalyse);

    form->SubMenue_General->trigger();
    EXPECT_TRUE(GeneralOptionForm->isVisible());
    // The dialog must not block the main window, which stays usable beside it.
    EXPECT_FALSE(GeneralOptionForm->isModal());
    GeneralOptionForm->hide();
}

TEST_F(MainMenus, TheFieldMenuClosesTheOpenField)
{
    // With no project open, closing, opening and deleting a field are all off.
    form->MainMenue_ProjectClick(form->MainMenue_Messfeld);
    EXPECT_FALSE(form->Messfeld_Submenu_Schliessen->isEnabled());
    EXPECT_FALSE(form->Messfeld_Submenu_Oeffnen->isEnabled());
    EXPECT_FALSE(form->Messfeld_Submenu_Loeschen->isEnabled());

    // Both objects belong to this test; the workspace is only handed their addresses.
    CQelDatei project(projects_ + "/p.qel");
    CMessfeld field;
    form->Workspace.SetCurrentProjectFile(&project);
    form->Workspace.SetCurrentMessfeld(&field);
    form->MainMenue_ProjectClick(form->MainMenue_Messfeld);
    ASSERT_TRUE(form->Messfeld_Submenu_Schliessen->isEnabled());
    form->Messfeld_Submenu_Schliessen->trigger();
    EXPECT_EQ(form->CurrentProjectFile(), nullptr);
    // Closing must drop the field together with its project: both locals end with this test, while
    // the window lives on until TearDown.
    EXPECT_EQ(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(form->Mode, 0);
}

} // namespace
