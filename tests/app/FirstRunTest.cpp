// The first start of an installation, scripted through the prompt box and
// the folder browser: keeping the program folder or copying the program into
// a new one, the settings in the registry or the ini file, the project
// folder, the association and the desktop link, and an abort at every
// question leaving nothing saved.
#include "app/FirstRun.h"
#include "app/ShellIntegration.h"
#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
#include "platform/IniStore.h"
#include "platform/Shell.h"
#include "platform/SingleInstance.h"
#include "platform/SystemReason.h"
#include "platform/Translations.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/support/UserInput.h"
#include "uninstall/UninstallForm.h"

#include <QDir>
#include <QPushButton>

#include <cerrno>
#include <filesystem>
#include <optional>

namespace {

class FirstRunTest : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        InstallFirstRun();
        ForceDirectories(ProgDir + "doc_german");
        ForceDirectories(ProgDir + "doc_english");
        WriteTestFile(ProgDir + "KelmoTools", "program");
        ForceDirectories(ProgDir + "help");
        WriteTestFile(ProgDir + "help/help_general.html", "page");
    }

    std::string T(int id) const { return texts_.GetText(id, 2); }
    std::string RegistryValue(const std::string& section, const std::string& key) const
    {
        return RegistryIniStore(HKEY_CURRENT_USER, COptionen::RegistryKeyPath, false).ReadString(section, key, "<missing>");
    }
    bool RegistrySettingsExist() const
    {
        return Registry(HKEY_CURRENT_USER).KeyExists(std::string("\\") + COptionen::RegistryKeyPath);
    }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const PromptRecord& record : Prompts.Seen)
            titles.push_back(record.Title);
        return titles;
    }
    std::string EarlyTitle() const { return T(747) + " / " + T(707); }

    std::string Target() const { return Tmp / "target/KelmoTools_V325"; }
    // A copy of a text file with one text replaced.
    static void ReplaceInFile(const std::string& from, const std::string& to, const std::string& text,
                              const std::string& replacement)
    {
        std::string content = ReadTestFile(from);
        for (std::size_t at = content.find(text); at != std::string::npos; at = content.find(text, at + replacement.size()))
            content.replace(at, text.size(), replacement);
        WriteTestFile(to, content);
    }

    std::unique_ptr<COptionen> settings_;

private:
    CTexts texts_;
};

TEST_F(FirstRunTest, KeepingTheFolderPutsTheSettingsIntoTheRegistryAndTakesOverTheIniFile)
{
    WriteIni("[defaults]\r\nportindex=3\r\n");
    Prompts.Press(1); // early offer: continue
    Prompts.Press(1); // keep the program folder
    Dialogs.AnswerFolder(ProjectDir);
    Prompts.Press(2); // accept the project folder
    Prompts.Press(1); // desktop link
    Prompts.Press(1); // association
    auto settings = Construct();

    EXPECT_TRUE(settings->Ready);
    EXPECT_EQ(settings->FirstRun, 0);
    EXPECT_EQ(Titles(), (std::vector<std::string>{EarlyTitle(), T(712), T(729), T(742), T(747)}));
    const PromptRecord& early = Prompts.Seen[0];
    EXPECT_EQ(early.Message, T(753));
    EXPECT_EQ(early.Buttons, (std::vector<std::string>{T(754), T(755), T(709)}));
    const PromptRecord& install = Prompts.Seen[1];
    EXPECT_EQ(install.Message, ProgDir + "\r\n\r\n" + T(701) + T(716));
    EXPECT_EQ(install.Buttons, (std::vector<std::string>{T(710), T(711), T(709)}));
    EXPECT_EQ(install.Enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Prompts.Seen[2].Message, T(728) + "\r\n\r\n" + ProjectDir);

    // The installation record and the settings, in the registry.
    ASSERT_TRUE(settings->StoreIsRegistry);
    EXPECT_EQ(RegistryValue("defaults", "firstrun"), "0");
    EXPECT_EQ(RegistryValue("defaults", "progpath"), ProgDir);
    EXPECT_EQ(RegistryValue("defaults", "projectpath"), ProjectDir);
    EXPECT_EQ(RegistryValue("defaults", "exportpath"), "");
    EXPECT_EQ(RegistryValue("defaults", "portindex"), "3");
    EXPECT_EQ(RegistryValue("features", "progname"), "KelmoTools");
    EXPECT_EQ(RegistryValue("features", "version"), "325");
    EXPECT_TRUE(DirectoryExists(Tmp / "config/Quendra/KelmoTools"));
    EXPECT_EQ(ReadIni(), "[defaults]\r\nportindex=3\r\n");

    EXPECT_TRUE(FileExists(DesktopDir + "/KelmoTools.desktop"));
    EXPECT_FALSE(RegisterProjectFileType(*settings, true));
    EXPECT_TRUE(FileExists(ProgDir + "doc_german/help_overview.html"));
    EXPECT_TRUE(FileExists(ProgDir + "doc_english/help_overview.html"));

    // The next start asks nothing.
    Prompts.Seen.clear();
    settings = Construct();
    EXPECT_TRUE(settings->Ready);
    EXPECT_TRUE(Prompts.Seen.empty());
    EXPECT_EQ(settings->ProjectPath, ProjectDir);
}

TEST_F(FirstRunTest, InstallingIntoANewFolderCopiesTheProgramAndMovesEverythingThere)
{
    SetReportedWindowsVersion(5, 0); // settings stay in the ini file
    WriteIni("[defaults]\r\nprojectpath=" + ProjectDir + "\r\nbaudindex=4\r\n");
    ForceDirectories(Tmp / "target");
    Prompts.Press(1); // early offer: continue
    Prompts.Press(2); // select new
    Dialogs.AnswerFolder(Tmp / "target");
    Prompts.Press(2); // start copying
    Prompts.Press(2); // no desktop link
    Prompts.Press(1); // association
    auto settings = Construct();

    ASSERT_TRUE(settings->Ready);
    ASSERT_GE(Prompts.Seen.size(), 3u);
    const PromptRecord& copy = Prompts.Seen[2];
    EXPECT_EQ(copy.Title, T(719));
    EXPECT_EQ(copy.Message, T(717) + " '.../KelmoTools_V325'");
    EXPECT_EQ(copy.Input, Target());
    EXPECT_EQ(copy.Buttons, (std::vector<std::string>{T(720), T(721), T(709)}));
    EXPECT_EQ(copy.Enabled, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(Dialogs.Asked()[0].Folder.Caption, T(719));

    const std::string newProg = Target() + "/";
    EXPECT_EQ(settings->ProgPath, newProg);
    EXPECT_EQ(GetCurrentDir() + "/", newProg);
    EXPECT_EQ(ReadTestFile(newProg + "KelmoTools"), "program");
    EXPECT_EQ(ReadTestFile(newProg + "help/help_general.html"), "page");
    // The copied settings file holds the whole store now.
    IniStore copied(newProg + COptionen::SettingsFileName);
    EXPECT_EQ(copied.ReadString("defaults", "firstrun", ""), "0");
    EXPECT_EQ(copied.ReadString("defaults", "progpath", ""), newProg);
    EXPECT_EQ(copied.ReadString("defaults", "baudindex", ""), "4");
    EXPECT_FALSE(RegistrySettingsExist());
    // The start folder stays as it was.
    EXPECT_EQ(ReadIni(), "[defaults]\r\nprojectpath=" + ProjectDir + "\r\nbaudindex=4\r\n");
    EXPECT_FALSE(FileExists(ProgDir + "doc_german/help_overview.html"));
    EXPECT_TRUE(FileExists(newProg + "doc_german/help_overview.html"));
    // The association names the copy.
    Registry registry(HKEY_CLASSES_ROOT);
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Quendra-Projektdatei\\shell\\open\\command"));
    EXPECT_EQ(registry.ReadString(""), newProg + "KelmoTools %1");
    EXPECT_FALSE(FileExists(DesktopDir + "/KelmoTools.desktop"));
}

TEST_F(FirstRunTest, AnAbortAtAnyQuestionSavesNothingAndTheNextStartAsksAgain)
{
    struct Case {
        const char* where;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"early offer", [this] { Prompts.Press(3); }},
        {"installation prompt", [this] { Prompts.Press(1); Prompts.Press(3); }},
        {"copy dialog", [this] {
             Prompts.Press(1);
             Prompts.Press(2);
             Dialogs.AnswerCancel();
             Prompts.Press(3);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        WriteIni("[defaults]\r\nportindex=2\r\n");
        WatchedStore::Updates = 0;
        c.script();
        auto settings = Construct();
        EXPECT_FALSE(settings->Ready);
        EXPECT_EQ(WatchedStore::Updates, 0);
        EXPECT_EQ(ReadIni(), "[defaults]\r\nportindex=2\r\n");
        EXPECT_FALSE(RegistrySettingsExist());
        EXPECT_FALSE(FileExists(DesktopDir + "/KelmoTools.desktop"));
        EXPECT_FALSE(Registry(HKEY_CLASSES_ROOT).KeyExists("\\.qel"));
        EXPECT_EQ(Prompts.Pending(), 0);
    }
    // The next start begins with the early offer again.
    Prompts.Seen.clear();
    Prompts.Press(3);
    EXPECT_FALSE(Construct()->Ready);
    EXPECT_EQ(Titles(), std::vector<std::string>{EarlyTitle()});
}

// The program is started from the folder it was unpacked into, and its first
// run copies it into a new folder; it goes on running from the start folder.
// That installation's Uninstall, started meanwhile, removes nothing; once
// the program has ended it removes the installation together with what the
// first run put into the user's desktop for it, and leaves the desktop link
// that the user has pointed at another installation since.
TEST_F(FirstRunTest, TheUninstallOfACopiedInstallationWaitsForTheProgramAndTakesItsDesktopPartsAlong)
{
    // The running copy's lock, taken in the start folder as the program entry
    // takes it.
    std::optional<SingleInstance> running(std::in_place, UserLockFolder(), "KelmoTools");
    ASSERT_EQ(running->Claim({}, ProgDir, ProgDir, 0), SingleInstance::Start::First);
    WriteIni("[defaults]\r\nprojectpath=" + ProjectDir + "\r\n");
    ForceDirectories(Tmp / "target");
    Prompts.Press(1); // early offer: continue
    Prompts.Press(2); // select new
    Dialogs.AnswerFolder(Tmp / "target");
    Prompts.Press(2); // start copying
    Prompts.Press(1); // desktop link
    Prompts.Press(1); // association
    auto settings = Construct();
    ASSERT_TRUE(settings->Ready);
    const std::string newProg = Target() + "/";
    ASSERT_EQ(RegistryValue("defaults", "progpath"), newProg);
    const std::string link = DesktopDir + "/KelmoTools.desktop";
    FileAssociation association;
    ASSERT_TRUE(FileExists(link));
    ASSERT_TRUE(FileExists(DesktopEntryFile(association)));
    // A second desktop link, the user's copy of the first, made to start an
    // installation elsewhere.
    const std::string otherLink = DesktopDir + "/KelmoTools alt.desktop";
    ReplaceInFile(link, otherLink, newProg, Tmp / "elsewhere/");

    // The Uninstall copied with the program, started from there.
    SetProgramFilePath(newProg + "Uninstall");
    TUninstallForm form;
    form.show();
    UserClick(form.Button_StartUninstall);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Kind, DialogKind::Message) << "no question while the program runs";
    EXPECT_FALSE(form.UninstallDone);
    EXPECT_TRUE(FileExists(newProg + "KelmoTools"));
    EXPECT_EQ(RegistryValue("defaults", "progpath"), newProg);

    // The program has ended: the same click removes the installation.
    settings.reset();
    running.reset();
    Dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(form.Button_StartUninstall);
    EXPECT_TRUE(form.UninstallDone);
    EXPECT_FALSE(FileExists(newProg + "KelmoTools"));
    EXPECT_FALSE(RegistrySettingsExist());
    EXPECT_FALSE(FileExists(link));
    EXPECT_FALSE(FileExists(DesktopEntryFile(association)));
    EXPECT_FALSE(FileExists(MimePackageFile(association)));
    EXPECT_EQ(IniStore(Tmp / "config/mimeapps.list").ReadString("Default Applications", association.mimeType, ""), "");
    EXPECT_FALSE(Registry(HKEY_CLASSES_ROOT).KeyExists("\\.qel"));
    EXPECT_TRUE(FileExists(otherLink)) << "a link to another installation stays";
    UseQtTranslations("");
}

TEST_F(FirstRunTest, TheEarlyOfferCanRegisterTheAssociationAlone)
{
    Prompts.Press(2); // association only
    Prompts.Press(1); // create it
    auto settings = Construct();
    EXPECT_FALSE(settings->Ready);
    EXPECT_FALSE(RegistrySettingsExist());
    EXPECT_FALSE(FileExists(IniPath()));
    EXPECT_FALSE(RegisterProjectFileType(*settings, true));

    // Next start: the association is in place, so the set-up begins with
    // the installation prompt.
    Prompts.Seen.clear();
    Prompts.Press(3);
    EXPECT_FALSE(Construct()->Ready);
    EXPECT_EQ(Titles(), std::vector<std::string>{T(712)});
}

struct DriveCase {
    int drive;
    bool registryCapable;
    bool keepEnabled;
    int text;         // the drive's text
    bool withQuestion; // text 716 follows
    bool earlyOffer;
};

TEST_F(FirstRunTest, TheInstallationPromptFollowsTheDriveType)
{
    const DriveCase cases[] = {
        {DRIVE_FIXED, false, true, 701, true, true},
        {DRIVE_UNKNOWN, false, true, 701, true, true},
        {DRIVE_REMOVABLE, true, true, 713, true, false},
        {DRIVE_REMOVABLE, false, false, 713, true, false},
        {DRIVE_CDROM, false, false, 713, true, false},
        {DRIVE_REMOTE, true, true, 715, true, false},
        {DRIVE_REMOTE, false, false, 715, true, false},
        {DRIVE_RAMDISK, true, false, 714, false, false},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.drive);
        SCOPED_TRACE(c.registryCapable);
        SetDriveTypeHook([&](const std::string&) { return c.drive; });
        if (c.registryCapable)
            SetReportedWindowsVersion(6, 1);
        else
            SetReportedWindowsVersion(5, 0);
        Prompts.Seen.clear();
        if (c.earlyOffer)
            Prompts.Press(1);
        Prompts.Press(3);
        EXPECT_FALSE(Construct()->Ready);
        const PromptRecord& install = Prompts.Seen.back();
        EXPECT_EQ(Prompts.Seen.size(), c.earlyOffer ? 2u : 1u);
        const std::string message =
            c.withQuestion ? ProgDir + "\r\n\r\n" + T(c.text) + T(716) : ProgDir + "\r\n" + T(c.text);
        EXPECT_EQ(install.Message, message);
        EXPECT_EQ(install.Enabled, (std::vector<bool>{c.keepEnabled, true, true}));
    }
}

// The copy dialog: each way a target is refused, then an abort.
class CopyDialogTest : public FirstRunTest {
protected:
    void SetUp() override
    {
        FirstRunTest::SetUp();
        ForceDirectories(Tmp / "target");
    }

    // Runs the set-up to the copy dialog with the browser's first answer
    // queued by the caller, then the given presses, and aborts.
    std::unique_ptr<COptionen> Run(const std::function<void()>& script)
    {
        SetDriveTypeHook([](const std::string&) { return DRIVE_REMOVABLE; }); // no early offer
        Prompts.Press(2);
        script();
        Prompts.Press(3);
        auto settings = Construct();
        EXPECT_FALSE(settings->Ready);
        EXPECT_EQ(settings->ProgPath, ProgDir);
        EXPECT_EQ(WatchedStore::Updates, 0);
        return settings;
    }
    // The copy dialog as shown after the n-th answer.
    const PromptRecord& Copy(size_t n) const { return Prompts.Seen.at(n + 1); }
    std::string Normal() const { return T(717) + " '.../KelmoTools_V325'"; }
    std::string Error() const { return T(718) + "\r\n" + T(717) + " '.../KelmoTools_V325'"; }
};

TEST_F(CopyDialogTest, ACancelledBrowserLeavesNoTarget)
{
    Run([this] { Dialogs.AnswerCancel(); });
    EXPECT_EQ(Copy(0).Message, Normal());
    EXPECT_EQ(Copy(0).Input, "");
    EXPECT_EQ(Copy(0).Enabled, (std::vector<bool>{true, false, true}));
}

TEST_F(CopyDialogTest, AFolderThatFailsTheWriteTestIsRefused)
{
    const std::string missing = Tmp / "missing";
    const std::string inside = ProgDir + "help";
    Run([&] {
        Dialogs.AnswerFolder(missing);
        Prompts.Press(1);
        // Inside the program folder the copy would take itself along.
        Dialogs.AnswerFolder(inside);
    });
    EXPECT_EQ(Copy(0).Message, Error());
    EXPECT_EQ(Copy(0).Input, missing);
    EXPECT_EQ(Copy(0).Enabled, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(Copy(1).Message, Error());
    EXPECT_EQ(Copy(1).Input, inside);
    EXPECT_EQ(Copy(1).Enabled, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(DirectoryExists(missing));
    EXPECT_FALSE(DirectoryExists(inside + "/KelmoTools_V325"));
}

TEST_F(CopyDialogTest, AnExistingTargetShowsTheSystemsTextAndCopiesNothing)
{
    ForceDirectories(Target());
    Run([this] {
        Dialogs.AnswerFolder(Tmp / "target");
        Prompts.Press(2);
    });
    const DialogRecord& shown = Dialogs.Asked().at(1);
    EXPECT_EQ(shown.Caption, "WindowsInternalError");
    // The German interface's words for the system's reason.
    EXPECT_EQ(shown.Text, SystemReasonText(EEXIST, true));
    EXPECT_EQ(Copy(1).Message, Error());
    EXPECT_EQ(Copy(1).Input, Target());
    EXPECT_EQ(Copy(1).Enabled, (std::vector<bool>{true, false, true}));
    EXPECT_FALSE(FileExists(Target() + "/KelmoTools"));
}

TEST_F(CopyDialogTest, AnEditedTargetIsTestedBeforeAnythingIsCreated)
{
    const std::string unwritable = Tmp / "missing/KelmoTools_V325";
    const std::string inside = ProgDir + "KelmoTools_V325";
    Run([&] {
        Dialogs.AnswerFolder(Tmp / "target");
        Prompts.Press(2, unwritable);
        Prompts.Press(1);
        Dialogs.AnswerFolder(Tmp / "target");
        Prompts.Press(2, inside);
    });
    EXPECT_EQ(Copy(1).Message, Error());
    EXPECT_EQ(Copy(1).Input, unwritable);
    // Its parent is missing too: the system's reason comes first.
    ASSERT_GE(Dialogs.Asked().size(), 2u);
    EXPECT_EQ(Dialogs.Asked()[1].Caption, "WindowsInternalError");
    EXPECT_EQ(Dialogs.Asked()[1].Text, SystemReasonText(ENOENT, true));
    EXPECT_EQ(Copy(3).Message, Error());
    EXPECT_EQ(Copy(3).Input, inside);
    EXPECT_FALSE(DirectoryExists(Tmp / "missing"));
    EXPECT_FALSE(DirectoryExists(inside));
    EXPECT_FALSE(DirectoryExists(Target()));
}

TEST_F(CopyDialogTest, AnIncompleteCopyIsReportedAndRemoved)
{
    // A target folder so deep that a file with a long name no longer fits
    // below it: the folder is made, that one file cannot be copied.
    std::string parent = Tmp / "deep";
    while (parent.size() < 3850)
        parent += "/" + std::string(200, 'd');
    ForceDirectories(parent);
    WriteTestFile(ProgDir + std::string(220, 'n') + ".html", "page");
    const std::string target = parent + "/KelmoTools_V325";
    Run([&] {
        Dialogs.AnswerFolder(parent);
        Prompts.Press(2);
    });
    EXPECT_EQ(Dialogs.Asked().at(1).Text, T(722) + " " + target);
    EXPECT_EQ(Copy(1).Message, Error());
    EXPECT_EQ(Copy(1).Input, target);
    EXPECT_FALSE(DirectoryExists(target));
}

TEST_F(FirstRunTest, TheProjectFolderMustPassTheWriteTest)
{
    // A folder that cannot be made (its parent is a file).
    WriteTestFile(Tmp / "blocked", "");
    const std::string missing = Tmp / "blocked/Projekte";
    WriteNormalIni();
    settings_ = Construct();
    ASSERT_TRUE(settings_->Ready);

    // A folder that fails: accept stays disabled, also after a cancel
    // (which keeps that folder); then a good one.
    Dialogs.AnswerFolder(missing);
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Prompts.Press(1);
    Dialogs.AnswerCancel();
    Prompts.Press(1);
    Dialogs.AnswerFolder(ProjectDir);
    Prompts.Press(2);
    CFirstRun(*settings_).ChooseRootDirectory();
    ASSERT_EQ(Prompts.Seen.size(), 3u);
    EXPECT_EQ(Prompts.Seen[0].Title, T(729));
    EXPECT_EQ(Prompts.Seen[0].Buttons, (std::vector<std::string>{T(720), T(730)}));
    EXPECT_EQ(Prompts.Seen[0].Enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(Prompts.Seen[0].Message, T(728) + "\r\n\r\n" + missing);
    EXPECT_EQ(Prompts.Seen[1].Enabled, (std::vector<bool>{true, false}));
    EXPECT_EQ(Prompts.Seen[2].Enabled, (std::vector<bool>{true, true}));
    EXPECT_EQ(settings_->ProjectPath, ProjectDir);
    // The browser starts on the suggestion, the user's documents folder.
    EXPECT_EQ(Dialogs.Asked()[0].Folder.InitialDir, DocumentsDir);
    EXPECT_EQ(Dialogs.Asked()[2].Folder.InitialDir, missing);

    // Cancelled at once: the suggestion, tested, is taken.
    Prompts.Seen.clear();
    Dialogs.AnswerCancel();
    Prompts.Press(2);
    CFirstRun(*settings_).ChooseRootDirectory();
    EXPECT_EQ(settings_->ProjectPath, DocumentsDir);
    EXPECT_EQ(Prompts.Seen.at(0).Enabled, (std::vector<bool>{true, true}));
}

TEST_F(FirstRunTest, ANewProjectFolderTypedByTheUserIsMadeOnceConfirmed)
{
    const std::string typed = Tmp / "Daten/Projekte neu";
    WriteNormalIni();
    settings_ = Construct();
    ASSERT_TRUE(settings_->Ready);

    // No: nothing is made and the browser opens again; Yes: the folder and
    // its missing parent are made, and it passes the write test.
    Dialogs.AnswerFolder(typed);
    Dialogs.AnswerButton(MsgAnswer::No);
    Dialogs.AnswerFolder(typed);
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Prompts.Press(2);
    CFirstRun(*settings_).ChooseRootDirectory();

    EXPECT_TRUE(DirectoryExists(typed));
    EXPECT_EQ(settings_->ProjectPath, typed);
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Enabled, (std::vector<bool>{true, true}));
    ASSERT_EQ(Dialogs.Asked().size(), 4u);
    const DialogRecord& question = Dialogs.Asked()[1];
    EXPECT_EQ(question.Kind, DialogKind::MessageBox);
    EXPECT_EQ(question.Caption, T(729));
    EXPECT_EQ(question.Text, typed + "\r\n\r\n" + T(1202) + "\r\n" + T(1753) + "?");
    EXPECT_EQ(question.Buttons, MsgButtons::YesNo);
    EXPECT_EQ(Dialogs.Asked()[2].Kind, DialogKind::Folder);
    EXPECT_TRUE(Dialogs.Problems().empty());
}

TEST_F(FirstRunTest, AMissingProjectFolderAtAnOrdinaryStartIsKeptOrChangedByTheUser)
{
    const std::string unmounted = Tmp / "unmounted/Projekte";
    WriteIni("[defaults]\r\nfirstrun=0\r\nprojectpath=" + unmounted + "\r\n");
    Prompts.Press(1); // keep
    auto settings = Construct();
    ASSERT_TRUE(settings->Ready);
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Title, T(729));
    EXPECT_EQ(Prompts.Seen[0].Buttons, (std::vector<std::string>{T(710), T(711)}));
    EXPECT_EQ(Prompts.Seen[0].Message, unmounted + "\r\n\r\n" + T(1202));
    EXPECT_EQ(settings->ProjectPath, unmounted);
    EXPECT_EQ(IniStore(IniPath()).ReadString("defaults", "projectpath", ""), unmounted);
    EXPECT_TRUE(Dialogs.Asked().empty());
    settings.reset();

    // Choosing another runs the folder choice.
    Prompts.Seen.clear();
    Prompts.Press(2);
    Dialogs.AnswerFolder(ProjectDir);
    Prompts.Press(2);
    settings = Construct();
    EXPECT_EQ(settings->ProjectPath, ProjectDir);
    EXPECT_EQ(IniStore(IniPath()).ReadString("defaults", "projectpath", ""), ProjectDir);
}

TEST_F(FirstRunTest, WithoutADocumentsFolderTheSuggestionIsTheRoot)
{
    WriteNormalIni();
    settings_ = Construct();
    WriteTestFile(Tmp / "blocked", "");
    ::setenv("XDG_DOCUMENTS_DIR", (Tmp / "blocked/Documents").c_str(), 1);
    Dialogs.AnswerFolder(ProjectDir);
    Prompts.Press(2);
    CFirstRun(*settings_).ChooseRootDirectory();
    EXPECT_EQ(Dialogs.Asked().at(0).Folder.InitialDir, "/");
    EXPECT_EQ(settings_->ProjectPath, ProjectDir);
}

TEST_F(FirstRunTest, WithoutAUserDataFolderTheSettingsStayInTheIniFile)
{
    WriteTestFile(Tmp / "blocked", "");
    ::setenv("XDG_CONFIG_HOME", (Tmp / "blocked/config").c_str(), 1);
    WriteIni("[defaults]\r\nprojectpath=" + ProjectDir + "\r\n");
    Prompts.Press(1); // early offer: continue
    Prompts.Press(1); // keep
    Prompts.Press(2); // no link
    Prompts.Press(2); // no association
    auto settings = Construct();
    ASSERT_TRUE(settings->Ready);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Asked()[0].Text, T(703) + Tmp / "blocked/config/Quendra/KelmoTools");
    EXPECT_FALSE(settings->StoreIsRegistry);
    EXPECT_FALSE(RegistrySettingsExist());
    EXPECT_EQ(IniStore(IniPath()).ReadString("defaults", "firstrun", ""), "0");
}

TEST(WriteTest, TouchesNoFileOfTheUser)
{
    TempDir tmp;
    WriteTestFile(tmp / "test.txt", "the user's own");
    EXPECT_TRUE(IsDirectoryWritable(tmp.Path()));
    EXPECT_TRUE(IsDirectoryWritable(tmp.Path() + "/"));
    EXPECT_EQ(ReadTestFile(tmp / "test.txt"), "the user's own");
    TStringList left;
    ListFiles(tmp / "*.*", left);
    EXPECT_EQ(left.Count(), 1);
    TSearchRec rec;
    EXPECT_NE(FindFirst(tmp / ".*", faHidden, rec), 0) << rec.Name;
    FindClose(rec);

    EXPECT_FALSE(IsDirectoryWritable(tmp / "missing"));
    EXPECT_FALSE(IsDirectoryWritable(""));
}

// A project folder whose name holds a character beyond Windows-1252 shows in
// the first run's question as the system names it, and is taken as the
// folder it is.
TEST_F(FirstRunTest, AProjectFolderBeyondWindows1252ShowsAsTheSystemNamesIt)
{
    const std::string folder = Tmp / "Proj \xC3\x84rger \xC5\x91"; // UTF-8 on disk
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    WriteIni("[defaults]\r\nportindex=3\r\n");
    Prompts.Press(1); // early offer: continue
    Prompts.Press(1); // keep the program folder
    Dialogs.AnswerFolder(FileNameToAnsi(folder));
    Prompts.Press(2); // accept the project folder
    Prompts.Press(1); // desktop link
    Prompts.Press(1); // association
    auto settings = Construct();

    ASSERT_GE(Prompts.Seen.size(), 3u);
    EXPECT_TRUE(Prompts.Seen[2].ShownMessage.endsWith(QString::fromUtf8(folder))) << Prompts.Seen[2].Message;
    EXPECT_EQ(settings->ProjectPath, FileNameToAnsi(folder));
}

} // namespace
