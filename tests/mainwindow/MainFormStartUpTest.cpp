// What the start of the program relies on in the main window: the command
// line, the settings, the caption, the splash timer, the ports, the not-ready
// end with the info view, and the first paint.
#include "app/GeneralOptionForm.h"
#include "app/Optionen.h"
#include "app/SplashScreen.h"
#include "app/StartUp.h"
#include "data/QelArchiv.h"
#include "device/ComPortQEL2.h"
#include "mainwindow/MainForm.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "tests/support/TempDir.h"
#include "views/IsoBandPainter.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <sys/stat.h>

namespace {

// The arguments are joined with one blank, so "/data/My" and "Project.QEL" give "/data/My
// Project.QEL". A project name followed by "-x" gives an empty string, and so does the mixed-case
// ending ".Qel".
TEST(CommandLine, NamesAProjectFileOnlyWhenTheLastArgumentIsOne)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
    };
    const Case cases[] = {
        {{}, ""},
        {{"/data/a.qel"}, "/data/a.qel"},
        {{"/data/My", "Project.QEL"}, "/data/My Project.QEL"},
        {{"/data/a.qel", "-x"}, ""},
        {{"/data/a.Qel"}, ""},
        {{"/data/notes.txt"}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProjectFileFromCommandLine(c.arguments), c.file);
}

// Each test starts the program in its own temporary folder. The program path, registry folder,
// reported Windows version, hooks and clock are process-wide, so whatever SetUp redirects TearDown
// has to put back, or the next test would inherit it.
class MainFormStartUp : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDir_ = GetCurrentDir();
        prog_ = tmp_ / "prog";
        ForceDirectories(prog_);
        ForceDirectories(tmp_ / "projects");
        SetProgramFilePath(prog_ + "/KelmoTools");
        SetRegistryFolder(tmp_ / "registry");
        SetReportedWindowsVersion(6, 1);
        COptionen::Hooks() = {};
        SetClockSource(&clock_);
        // Settings left by an earlier test would still hold that test's paths. With them gone, the
        // start under test builds its own from the files written here.
        delete Optionen;
    }
    void TearDown() override
    {
        // The forms go while the settings, the clock and the redirected folders are still in
        // place, so anything they read or write on their way out stays within the test's folder.
        Application->DestroyForms();
        delete SplashScreen;
        delete ControlBox;
        ControlBox = nullptr;
        delete Optionen;
        COptionen::Hooks() = {};
        SetClockSource(nullptr);
        ResetReportedWindowsVersion();
        SetRegistryFolder("");
        SetProgramFilePath("");
        SetCurrentDir(savedDir_);
    }
    void WriteSettings(const std::string& defaults)
    {
        // The slash binds tighter than the plus, so the projects path is complete before the text
        // is joined. The defaults continue the [defaults] section until they open a section of
        // their own.
        WriteTestFile(prog_ + "/KelmoToolsSettings.ini",
                      "[defaults]\r\nprojectpath=" + tmp_ / "projects" + "\r\n" + defaults);
    }
    std::string ReadSettings() const { return ReadTestFile(prog_ + "/KelmoToolsSettings.ini"); }

    TempDir tmp_;
    std::string prog_;
    // Time stands at 5000 until a test calls Advance, so time limits can be checked to the
    // millisecond without waiting.
    ManualClock clock_{5000};
    ScopedDialogScript dialogs_;

private:
    std::string savedDir_;
};

TEST_F(MainFormStartUp, ReadyStartCreatesSettingsCaptionPortsAndAppliesTheLanguageAtFirstPaint)
{
    WriteSettings("firstrun=0\r\nlanguage=1\r\n");
    // The splash screen has to exist before the main form, whose creation sets its program name
    // and starts its timer.
    ShowSplashScreen();
    ASSERT_TRUE(CreateControlBox());
    Application->CreateForm(MainForm);
    Application->CreateForm(GeneralOptionForm);

    ASSERT_NE(Optionen, nullptr);
    EXPECT_TRUE(Optionen->Ready);
    // The main form is created before the options form, and it is the one the application keeps as
    // its main form.
    EXPECT_EQ(Application->MainForm(), MainForm);
    EXPECT_EQ(GetCaption(MainForm), "KelmoTools V3.25");
    EXPECT_EQ(GetCaption(SplashScreen->Splash_Progname), "KelmoTools");
    EXPECT_TRUE(SplashScreen->Timer1->isActive());
    ASSERT_NE(MainForm->MainPort, nullptr);
    ASSERT_NE(MainForm->SecondPort, nullptr);
    EXPECT_FALSE(MainForm->MainPort->Connected);
    EXPECT_EQ(CurrentDrawProfile, Optionen->ActiveColorProfile.get());
    EXPECT_EQ(Optionen->LanguageList.Objects(1), MainForm->SpracheSubMenue_x[1]);

    MainForm->show();
    // The first-paint work runs from the event queue, so the loop gives it several rounds before
    // the results are checked.
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    EXPECT_FALSE(GeneralOptionForm->Calibpool_TreeView->isVisibleTo(GeneralOptionForm));
    EXPECT_FALSE(GeneralOptionForm->Edit_SensorID->isVisibleTo(GeneralOptionForm));
    // The first paint hides the calibration tree and the sensor field and takes their 145 pixels
    // off the form: 416 - 145 = 271.
    EXPECT_EQ(GeneralOptionForm->height(), 416 - 145);
    GeneralOptionForm->show();
    Application->ProcessMessages();
    // The button moves up with the lower edge: 271 - 32 = 239.
    EXPECT_EQ(GeneralOptionForm->Button_Abbort->y(), 416 - 145 - 32);
    EXPECT_EQ(GetCaption(MainForm->Hilfe_SubMenue_Info), "Info");
    EXPECT_EQ(GetCaption(GeneralOptionForm->Button_Abbort), "cancel");

    // The German menu entry relabels everything in German.
    MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[0]);
    // Menu position and language number differ: entry 0 stores language 2, while language 1 gave
    // the English captions above.
    EXPECT_EQ(Optionen->Language, 2);
    EXPECT_EQ(GetCaption(GeneralOptionForm->Button_Abbort), "Abbrechen");
    EXPECT_NE(ReadSettings().find("language=2\r\n"), std::string::npos);

    // Help, Info shows the splash screen as info view, not modally.
    MainForm->Hilfe_SubMenue_Info->trigger();
    EXPECT_TRUE(SplashScreen->isVisible());
    EXPECT_FALSE(SplashScreen->isModal());
    // The literal is split because a hex escape takes in every hex digit that follows, and the "e"
    // of "en" is one.
    EXPECT_EQ(GetCaption(SplashScreen->Button_close), "Schlie\xDF" "en");
    EXPECT_EQ(GetCaption(SplashScreen->Label0), "3.25.2");
}

TEST_F(MainFormStartUp, NamedPipesUnderDataFileNamesNeitherBlockNorStopTheStart)
{
    // A pipe has no end and its open waits for a writer: read as a file, it
    // would hold the start before the window shows.
    const std::string archive = tmp_ / "20130521_143005_Estrich";
    std::filesystem::create_directories(archive + "/000000");
    ASSERT_EQ(::mkfifo((archive + "/000000/000000.qel").c_str(), 0600), 0);
    const std::string projects = tmp_ / "linked";
    std::filesystem::create_directories(projects);
    ASSERT_EQ(::mkfifo((projects + "/a.qel").c_str(), 0600), 0);
    // An ordinary file lies beside the pipe, so the folder also holds something that can be read.
    WriteTestFile(projects + "/b.qel", "322 0\r\n\r\n");
    WriteSettings("firstrun=0\r\n[archivlocations]\r\narchiv0=" + archive + "\r\n[filelocations]\r\nfile0=" +
                  projects + "\r\n");
    ASSERT_TRUE(CreateControlBox());
    Application->CreateForm(MainForm);
    MainForm->show();
    for (int i = 0; i < 5; ++i)
        Application->ProcessMessages();
    EXPECT_TRUE(MainForm->isVisible());
    ASSERT_EQ(Optionen->ArchiveList.Count(), 1);
    // The archive stays in the list and is marked unreadable instead of being dropped.
    EXPECT_EQ(static_cast<const CQelArchiv*>(Optionen->ArchiveList.Objects(0))->State, ARCHIVE_UNREADABLE);
}

TEST_F(MainFormStartUp, SplashHidesAtTheFirstTickAfterItsTimeOnceTheMainWindowStartedTheTimer)
{
    WriteSettings("firstrun=0\r\n");
    ShowSplashScreen();
    ASSERT_TRUE(CreateControlBox());
    Application->CreateForm(MainForm);
    ASSERT_TRUE(SplashScreen->Timer1->isActive());
    // The handler is called directly, so only the manual clock counts. After 2199 the splash still
    // shows; two more make 2201, past the limit of 2200, and it hides.
    clock_.Advance(2200 - 1);
    SplashScreen->Timer1Timer();
    EXPECT_TRUE(SplashScreen->isVisible());
    clock_.Advance(2);
    SplashScreen->Timer1Timer();
    EXPECT_FALSE(SplashScreen->isVisible());
}

TEST_F(MainFormStartUp, NotReadySettingsShowTheInfoViewAndEndBeforeTheWindowShows)
{
    WriteSettings("firstrun=1\r\n");
    // The first-run offer is answered with no, which leaves the settings not ready.
    COptionen::Hooks().FirstRunOffer = [](COptionen&) { return false; };
    bool infoViewSeen = false;
    // A start value of -1 makes sure that the 0 checked below was returned by RunStartUp.
    int code = -1;
    // The info view is modal: close it the way the user does.
    QTimer::singleShot(0, [&] {
        // This runs inside the info view's own event loop. The pointer is tested first, so a
        // missing splash screen fails the check below instead of crashing here.
        infoViewSeen = SplashScreen && SplashScreen->isVisible() && SplashScreen->Button_close->isVisible();
        if (SplashScreen)
            SplashScreen->Button_close->click();
    });
    code = RunStartUp({
        [] { Application->CreateForm(MainForm); },
        [] { Application->CreateForm(GeneralOptionForm); },
    });
    EXPECT_TRUE(infoViewSeen);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(MainForm->isVisible());
    EXPECT_FALSE(Optionen->Ready);
    // The declined start leaves the settings file byte for byte as written, with firstrun still 1.
    EXPECT_EQ(ReadSettings(), "[defaults]\r\nprojectpath=" + tmp_ / "projects" + "\r\nfirstrun=1\r\n");
}

} // namespace
