// The uninstaller's window: finding and preselecting installations, the
// bilingual vuz, the confirmation with its dry run, removing and closing.
#include "tests/uninstall/UninstallTestSupport.h"
#include "uninstall/UninstallForm.h"

#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/DialogScript.h"
#include "platform/IniStore.h"
#include "platform/Shell.h"
#include "platform/StringGrid.h"
#include "platform/Translations.h"
#include "platform/WidgetText.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocaleGuard.h"
#include "tests/platform/ServicesTestSupport.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// The date and time that begin a vuz line, with the space that follows them. It must agree with
// the fixture's clock and its German format settings, or each comparison of lines fails.
const std::string kStamp = "31.05.2013 14:05:59 ";
const std::string kClassesRoot = "Registry: HKEY_CLASSES_ROOT\\";
// Detail lines start with these spaces in place of a date and time. Items that remain are not
// details: their lines carry the stamp.
const std::string kIndent = "        ";
// A radio button takes clicks on its circle and its text only.
const QPoint kOnTheButton(8, 10);

// The user's desktop, in folders of the test: the desktop folder, and the
// data and configuration folders that hold the association of project
// files. The desktop's own tools are not started.
class DesktopOfTheUser {
public:
    // The three variables are redirected while the members are built, before the folders are
    // created. The tests then find the link, the desktop entry and the defaults below base instead
    // of in the real home folder.
    explicit DesktopOfTheUser(const std::string& base)
        : base_(base), desktop_("XDG_DESKTOP_DIR", (base + "/Desktop").c_str()),
          data_("XDG_DATA_HOME", (base + "/data").c_str()), config_("XDG_CONFIG_HOME", (base + "/config").c_str())
    {
        for (const char* folder : {"/Desktop", "/data", "/config"})
            std::filesystem::create_directories(base + folder);
        // Answers true for whatever is to be started, so code that calls a desktop tool carries on
        // as if the tool had succeeded.
        SetProgramLauncher([](const std::string&, const std::vector<std::string>&) { return true; });
    }
    // The launcher is set for the whole process, so it has to be put back here or later tests
    // would start nothing either.
    ~DesktopOfTheUser() { SetProgramLauncher({}); }

    // What a first run writes when the user accepts the desktop link and
    // the association of project files with program.
    void AddLinkAndAssociation(const std::string& program)
    {
        // A failed ASSERT leaves just this function, not the test that called it. Callers
        // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, so as not to go on with half a
        // desktop.
        ASSERT_TRUE(RegisterFileAssociation(Association(program)));
        DesktopLink link;
        link.linkPath = Link();
        link.name = "KelmoTools";
        link.target = program;
        link.workingFolder = ExtractFilePath(program);
        ASSERT_TRUE(CreateDesktopLink(link));
    }
    std::string Link() const { return base_ + "/Desktop/KelmoTools.desktop"; }
    // The program path is left empty for this lookup and the next one: the tests find the files of
    // a registered association without giving it, so they are located by the extension and the
    // type name.
    std::string Entry() const { return DesktopEntryFile(Association("")); }
    std::string MimeType() const { return MimePackageFile(Association("")); }
    std::string Defaults() const { return base_ + "/config/mimeapps.list"; }
    // Whether the user's default for project files is the program's entry.
    bool DefaultIsTheEntry() const
    {
        // Compares the default stored for the MIME type with the identifier of the program's
        // desktop entry. A missing file or value reads as empty and so counts as not being the
        // default.
        const FileAssociation association = Association("");
        return IniStore(Defaults()).ReadString("Default Applications", association.mimeType, "")
               == association.desktopId;
    }
    static bool ClassesKeyExists(const std::string& key)
    {
        Registry registry(HKEY_CLASSES_ROOT);
        return registry.KeyExists("\\" + key);
    }

private:
    // The one place that describes the association. Registering and looking up have to use the
    // same extension and type name, or a lookup would search for other files than those written.
    static FileAssociation Association(const std::string& program)
    {
        FileAssociation association;
        association.extension = ".qel";
        association.typeName = "Quendra-Projektdatei";
        association.programFile = program;
        return association;
    }

    std::string base_;
    EnvGuard desktop_;
    EnvGuard data_;
    EnvGuard config_;
};

// Opens the real window against a registry and folders made for the test. The usual order is to
// add installations, call Open, queue the answer to the next dialog and then press the button; the
// window scans as it opens, so an installation added later is not in its list.
class UninstallWindow : public UninstallFixture {
protected:
    void SetUp() override
    {
        // The base class comes first, since root is used below.
        UninstallFixture::SetUp();
        SetClockSource(&clock);
        start = root + "/Start";
        std::filesystem::create_directories(start);
        // The window takes the folder of this path as its start folder. By default that is
        // root/Start, so an installation recorded there is preselected and one elsewhere is not.
        SetProgramFilePath(start + "/Uninstall");
    }

    void TearDown() override
    {
        // The window goes first, while the clock it reads its times from is still set and the
        // registry and folders of the fixture still exist.
        form.reset();
        UseQtTranslations("");
        SetClockSource(nullptr);
        // Tests that close the window leave the application marked as terminated, and its forms
        // are cleared away here before the next test starts.
        if (Application->Terminated())
            Application->DestroyForms();
        UninstallFixture::TearDown();
    }

    // When a window is already open, the new one is built completely before the assignment
    // destroys the old one, so for a moment both exist. Tests call this again to get a fresh scan.
    void Open() { form = std::make_unique<TUninstallForm>(); }
    // The built program installed in root/Kelmo with a help page, and its
    // installation record: the folder, with its '/'.
    std::string InstallBuiltProgram()
    {
        // Copies the real executable rather than writing a dummy file, because the tests that use
        // it start the program from this folder. The returned path ends in '/', so a file name can
        // be appended directly.
        const std::string prog = root + "/Kelmo";
        std::filesystem::create_directories(prog + "/doc_german");
        std::filesystem::copy_file(KELMO_PROGRAM, prog + "/KelmoTools");
        File("Kelmo/doc_german/help_a.html");
        AddInstallation("KelmoTools", "version325", prog + "/");
        return prog + "/";
    }
    // The window opened on the first installation and its removal asked for.
    void OpenAndStartUninstall()
    {
        Open();
        form->show();
        form->CB_ProgSelect->setCurrentIndex(0);
        // Qt sends activated when a user picks an entry, not when code sets the index. It is
        // emitted by hand here so that the window reacts as it would to a real choice.
        Q_EMIT form->CB_ProgSelect->activated(0);
        UserClick(form->Button_StartUninstall);
    }

    // The user asks for the removal while the installation's program runs:
    // only the message that it runs, and nothing removed.
    void ExpectRefusedWhileTheProgramRuns()
    {
        // The caller must already have the program running. No answer is queued, because a single
        // message is expected; the text is matched in part, and files and registry are then
        // checked to be whole.
        OpenAndStartUninstall();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << "no question while the program runs";
        EXPECT_NE(dialogs.Last().Text.find("das Programm l\xE4uft noch aus dieser Installation"), std::string::npos)
            << dialogs.Last().Text;
        EXPECT_FALSE(form->UninstallDone);
        EXPECT_TRUE(std::filesystem::exists(root + "/Kelmo/KelmoTools"));
        EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325\\defaults"));
    }

    std::vector<std::string> Lines() const { return GetLines(form->Memo_Protokoll).Lines(); }
    std::string LastLine() const { return Lines().back(); }
    // The vuz lines after the first n.
    std::vector<std::string> LinesFrom(std::size_t n) const
    {
        // The minimum keeps the start iterator within the list when n is larger than the number of
        // lines; the result is then empty. Tests pass 2 to skip the opening lines, or the count
        // taken before an action.
        const std::vector<std::string> lines = Lines();
        return {lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, lines.size())), lines.end()};
    }
    std::string Cell(int col, int row) const { return form->Table_Proginfos->Cell(col, row); }

    // Stands still at the moment spelled out in kStamp, so the lines written during a test share
    // one known stamp.
    ManualClock clock{1000, EncodeDate(2013, 5, 31) + EncodeTime(14, 5, 59, 0)};
    LocaleGuard locale{FormatSettings::German()};
    ScopedDialogScript dialogs;
    std::string start;
    // Declared last and so destroyed first if TearDown has not reset it already: the clock, the
    // locale and the dialog script above outlive the window that uses them.
    std::unique_ptr<TUninstallForm> form;
};

TEST_F(UninstallWindow, StartsInGermanAndRelabelsInEnglishWithAVuzEntry)
{
    AddInstallation("KelmoTools", "version325", start + "/");
    SetProgramFilePath(start + "/Uninstall");
    Open();
    EXPECT_EQ(GetCaption(form.get()), "Quendra Deinstallation V1.1");
    EXPECT_EQ(form->size(), QSize(435, 422));
    // The vuz opens with an empty line followed by the language entry. Other tests skip these two
    // with LinesFrom(2), and a saved vuz begins with a line break because of the first.
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], kStamp + "Sprache = deutsch");
    EXPECT_EQ(Cell(0, 2), "Installationspfad:");
    EXPECT_EQ(Cell(1, 2), start + "/");
    // The confirmation's own buttons (Qt's) speak the window's language.
    EXPECT_EQ(QtTranslationsLanguage(), "de");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Abbrechen");

    const std::size_t before = Lines().size();
    form->RB_English->click();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(GetCaption(form.get()), "Quendra Uninstall V1.1");
    EXPECT_EQ(GetCaption(form->Label1), "installation properties:");
    EXPECT_EQ(GetCaption(form->Label2), "protocol:");
    EXPECT_EQ(GetCaption(form->GB_Language), "Language selection");
    EXPECT_EQ(GetCaption(form->Button_StartUninstall), "start uninstall");
    EXPECT_EQ(GetCaption(form->Button_Abort), "close");
    const char* rows[] = {"programname: ", "version: ", "install location: ", "export directory: ",
                          "project / root directory: "};
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Cell(0, row), rows[row]);
    EXPECT_EQ(Cell(1, 2), start + "/") << "values stay";
    // The switch adds exactly one line, written in the new language. Lines already in the vuz are
    // not translated.
    EXPECT_EQ(LinesFrom(before), (std::vector<std::string>{kStamp + "language = english"}));
    EXPECT_EQ(GetCaption(form->Comment), "language = english");
    EXPECT_EQ(GetCaption(form->Comment_adds), "");
    // A text number the window does not know gives the number between question marks instead of an
    // empty text.
    EXPECT_EQ(form->GetLangText(3), "?3?");
}

TEST_F(UninstallWindow, StartFolderOfAnInstallationPreselectsItAndKeepsTheListDisabled)
{
    // The record may name the folder with or without a final slash. Both rounds must preselect it,
    // though the two differ in the path shown in the table.
    for (const std::string& progPath : {start, start + "/"}) {
        Registry registry(HKEY_CURRENT_USER);
        registry.DeleteKey("\\Software\\Quendra");
        AddInstallation("Aaa", "version1", root + "/aaa");
        AddInstallation("KelmoTools", "version325", progPath, "", root + "/Projects");
        Open();
        EXPECT_FALSE(form->CB_ProgSelect->isEnabled()) << progPath;
        // Aaa sorts ahead and takes index 0, so index 1 shows that the entry was chosen by its
        // folder and is not simply the first in the list.
        EXPECT_EQ(form->CB_ProgSelect->currentIndex(), 1);
        EXPECT_EQ(GetText(form->CB_ProgSelect), "KelmoTools (version325)");
        EXPECT_TRUE(form->FoundInRegistry);
        EXPECT_TRUE(form->Button_StartUninstall->isEnabled());
        // The start folder is logged with a final slash in both rounds. The table below shows the
        // path as the record has it.
        EXPECT_EQ(LinesFrom(2), (std::vector<std::string>{
                                    kStamp + "Installation im Startverzeichnis gefunden ...", kIndent + start + "/",
                                    kStamp + "Installation wurde gew\xE4hlt in Windows Registrierung:",
                                    kIndent + "HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325"}));
        EXPECT_EQ(Cell(1, 0), "KelmoTools");
        EXPECT_EQ(Cell(1, 1), "325");
        EXPECT_EQ(Cell(1, 2), progPath);
        EXPECT_EQ(Cell(1, 3), "[keine Angabe]");
        EXPECT_EQ(Cell(1, 4), root + "/Projects");
    }
}

// A value the record does not set reads "not set" in the language chosen,
// also after a switch; the values read stay as they are.
TEST_F(UninstallWindow, NotSetFollowsTheLanguageChosen)
{
    AddInstallation("KelmoTools", "version325", start);
    Registry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quendra\\KelmoTools\\version325\\features", false));
    // Empties the version value but leaves it in place, so the table has to treat an empty value
    // like a missing one.
    registry.WriteString("version", "");
    Open();
    form->show();
    ASSERT_EQ(Cell(1, 1), "[keine Angabe]");
    // The "not set" texts in rows 1 and 3 must change with the language, while the recorded path
    // in row 2 stays. The real click also tests the button, so it needs a point where the button
    // accepts one.
    UserClick(form->RB_English, kOnTheButton);
    EXPECT_EQ(Cell(1, 1), "[ not set ]");
    EXPECT_EQ(Cell(1, 3), "[ not set ]");
    EXPECT_EQ(Cell(1, 2), start);
    UserClick(form->RB_Deutsch, kOnTheButton);
    EXPECT_EQ(Cell(1, 4), "[keine Angabe]");
}

TEST_F(UninstallWindow, WithoutAMatchTheUserChoosesFromTheEnabledList)
{
    AddInstallation("KelmoTools", "version325", root + "/k325");
    AddInstallation("KelmoTools", "version310", root + "/k310");
    Registry registry(HKEY_CURRENT_USER);
    // version310 sorts first and so becomes index 0. Its version text is emptied here, so choosing
    // it further down shows the "not set" text next to a valid path.
    ASSERT_TRUE(registry.OpenKey("\\Software\\Quendra\\KelmoTools\\version310\\features", false));
    registry.WriteString("version", "");
    Open();
    EXPECT_TRUE(form->CB_ProgSelect->isEnabled());
    EXPECT_EQ(form->CB_ProgSelect->count(), 2);
    // No entry is chosen, which is when a combo box shows its placeholder. The start button stays
    // disabled until the user picks one.
    EXPECT_EQ(form->CB_ProgSelect->currentIndex(), -1);
    // The expected texts are in code page 1252, so \xE4 is one byte. A hex escape takes in any hex
    // digits that follow it: a text where a letter from a to f comes next has to be split into two
    // literals.
    EXPECT_EQ(QStringToAnsi(form->CB_ProgSelect->placeholderText()), "[Installation ausw\xE4hlen]");
    EXPECT_FALSE(form->Button_StartUninstall->isEnabled());
    EXPECT_EQ(LinesFrom(2), (std::vector<std::string>{kStamp + "Keine Installation im Startverzeichnis gefunden ...",
                                                      kIndent + start + "/",
                                                      kStamp + "Bitte w\xE4hle eine der Quendra Installationen zum "
                                                               "Deinstallieren aus!"}));
    // The empty choice follows the language.
    form->show();
    UserClick(form->RB_English, kOnTheButton);
    EXPECT_EQ(QStringToAnsi(form->CB_ProgSelect->placeholderText()), "[select installation]");
    UserClick(form->RB_Deutsch, kOnTheButton);
    EXPECT_EQ(QStringToAnsi(form->CB_ProgSelect->placeholderText()), "[Installation ausw\xE4hlen]");

    form->CB_ProgSelect->setCurrentIndex(0);
    Q_EMIT form->CB_ProgSelect->activated(0);
    EXPECT_EQ(Cell(1, 1), "[keine Angabe]") << "an empty version is not set";
    EXPECT_EQ(Cell(1, 2), root + "/k310");
    EXPECT_TRUE(form->Button_StartUninstall->isEnabled());
}

TEST_F(UninstallWindow, NothingFoundOrARefusedSystemVersionLeavesOnlyClosing)
{
    // The first round has an empty registry. The second has an installation in the start folder
    // itself, which would be preselected if the reported version 6.0 did not keep the registry
    // from being read.
    for (bool withInstallation : {false, true}) {
        if (withInstallation) {
            AddInstallation("KelmoTools", "version325", start);
            SetReportedWindowsVersion(6, 0);
        }
        Open();
        EXPECT_FALSE(form->FoundInRegistry);
        EXPECT_EQ(form->CB_ProgSelect->count(), 0);
        EXPECT_FALSE(form->CB_ProgSelect->isEnabled());
        EXPECT_FALSE(form->Button_StartUninstall->isEnabled());
        // Both cases end in the same message, so the window does not tell a version it will not
        // work with from a registry without installations.
        EXPECT_EQ(LinesFrom(2), (std::vector<std::string>{
                                    kStamp + "Es wurde keine Quendra Installation in der Windows-Registry gefunden."}));
    }
}

TEST_F(UninstallWindow, ConfirmationShowsTheDryRunAndCancelChangesNothing)
{
    File("Start/KelmoTools");
    File("Start/doc_german/help_a.html");
    File("Start/Export/e.bmp");
    AddInstallation("KelmoTools", "version325", start + "/", start + "/Export/", root + "/Projects");
    Open();
    const std::size_t before = Lines().size();
    // Answers are queued before the click, because the dialog opens and is answered inside it.
    dialogs.AnswerButton(MsgAnswer::Cancel);
    form->Button_StartUninstall->click();
    const DialogRecord& asked = dialogs.Last();
    EXPECT_EQ(asked.Kind, DialogKind::MessageBox);
    EXPECT_EQ(asked.Buttons, MsgButtons::OkCancel);
    EXPECT_EQ(asked.Caption, "Starte Deinstallation ...");
    // The counts follow from the files above: KelmoTools and help_a.html make 2, while e.bmp is in
    // the protected export folder. Both registry keys are named, as this is the program's last
    // version. The start folder is kept because Export stays in it.
    EXPECT_EQ(asked.Text, "Wollen sie die Deinstallation folgenden Programms wirklich durchf\xFChren? "
                          "KelmoTools (version325)\n"
                          "\nzu l\xF6schende Verzeichnisse:\n   " + start + "/doc_german/" +
                          "\nzu l\xF6schende Dateien: 2"
                          "\nzu entfernende Registry-Eintr\xE4ge:\n   HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325"
                          "\n   HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools"
                          "\nbleibt erhalten:\n   " + start + "/Export/\n   " + start + "/");
    // The dry run must leave no trace: no new line in the vuz, no deleted file and no deleted key.
    EXPECT_EQ(Lines().size(), before);
    EXPECT_FALSE(form->UninstallDone);
    EXPECT_TRUE(Exists("Start/doc_german/help_a.html"));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325"));
}

TEST_F(UninstallWindow, RemovalLogsEveryStepAndListsWhatRemains)
{
    File("Start/KelmoTools");
    File("Start/Export/e.bmp");
    AddInstallation("KelmoTools", "version325", start, start + "/Export");
    Open();
    const std::size_t before = Lines().size();
    dialogs.AnswerButton(MsgAnswer::Ok);
    form->Button_StartUninstallClick();
    EXPECT_TRUE(form->UninstallDone);
    EXPECT_FALSE(form->CB_ProgSelect->isEnabled());
    EXPECT_FALSE(form->Button_StartUninstall->isEnabled());
    const std::string key = "Registry: HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools";
    // One pair of lines per step: the message with its time, then the detail. The total of 5 is 1
    // file and 4 registry keys. The folder count is 0, since the program folder still holds Export
    // and nothing else was a folder.
    EXPECT_EQ(LinesFrom(before), (std::vector<std::string>{
                                     kStamp + "l\xF6sche Datei ...", kIndent + start + "/KelmoTools",
                                     kStamp + "l\xF6sche Registy Eintrag ...", kIndent + key + "\\version325\\defaults",
                                     kStamp + "l\xF6sche Registy Eintrag ...", kIndent + key + "\\version325\\features",
                                     kStamp + "l\xF6sche Registy Eintrag ...", kIndent + key + "\\version325",
                                     kStamp + "l\xF6sche Registy Eintrag ...", kIndent + key,
                                     kStamp + "Windows-Registry Eintrag entfernt:",
                                     kIndent + "Software\\Quendra\\KelmoTools\\version325",
                                     kStamp + "gel\xF6schte Dateien:",
                                     kIndent + "5 (Dateien: 1, Verzeichnisse: 0, Registry-Eintr\xE4ge: 4)",
                                     kStamp + "nicht l\xF6schbar / weiter nutzbare Daten:",
                                     kStamp + start + "/Export/",
                                     kStamp + start + "/",
                                     kStamp + "Deinstallation beendet! "}));
    EXPECT_EQ(GetCaption(form->Comment_adds), "Verbliebene Dateien/Verzeichnisse sind im Protokoll aufgelistet!");
    // The two items are the export folder and the program folder, the same two that the vuz lists
    // as remaining.
    EXPECT_EQ(form->RemainingItems.Count(), 2);
    // The properties belonged to an installation that no longer exists, so the value column is
    // emptied.
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(Cell(1, row), "");
    EXPECT_TRUE(Exists("Start/Export/e.bmp"));
}

// What the user saved into the program folder (a parameter file with its
// calibration set, notes, a folder, links to elsewhere, a name with a line
// break) stays and is named in the question and the vuz; what the
// installation put there goes; nothing a link leads to is touched.
TEST_F(UninstallWindow, TheUsersFilesInTheProgramFolderStayAndAreNamed)
{
    for (const char* installed : {"KelmoTools", "Uninstall", "KelmoToolsSettings.ini", "KelmoTools.png",
                                  "doc_german/help_general.html", "doc_german/help_overview.html",
                                  "doc_english/help.css"})
        File(std::string("Start/") + installed);
    // The last name holds a line break followed by what looks like a closing line of the vuz with
    // its time. Written unchanged, it would put a false end of the removal into the vuz.
    const char* users[] = {"SK200_1234.mkp", "Kal_1.hex", "Notizen.txt", "doc_german/meine.html",
                           "zeile\n31.05.2013 14:05:59 Deinstallation beendet! .mkp"};
    for (const char* mine : users)
        File(std::string("Start/") + mine, "mine");
    File("Start/Messungen/Wand.qel", "mine");
    File("Private/secret.txt", "secret");
    // One link leads to a folder and one to a file, both outside the program folder. Their names
    // are none of the installation's, so the links themselves have to stay as well.
    std::filesystem::create_directory_symlink(root + "/Private", start + "/Privat");
    std::filesystem::create_symlink(root + "/Private/secret.txt", start + "/secret.mkp");
    AddInstallation("KelmoTools", "version325", start);
    Open();
    form->show();
    const std::size_t before = Lines().size();
    dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(form->Button_StartUninstall);
    ASSERT_TRUE(form->UninstallDone);

    const std::string question = dialogs.Last().Text;
    // Cuts the question down to its list of kept items, so a path named under the items to delete
    // cannot pass for a kept one. The added line break lets the last entry match the same pattern
    // as the others.
    const std::string kept = question.substr(question.find("bleibt erhalten:")) + "\n";
    const std::vector<std::string> lines = LinesFrom(before);
    // True when the path is in both places: as a whole stamped line of the vuz and as a whole
    // entry of the question's list. Matching to the line's end keeps a folder from matching by the
    // start of a longer path.
    const auto named = [&](const std::string& path) {
        return std::find(lines.begin(), lines.end(), kStamp + path) != lines.end() &&
               kept.find("\n   " + path + "\n") != std::string::npos;
    };
    for (const char* mine : users) {
        EXPECT_EQ(ReadTestFile(start + "/" + mine), "mine") << mine;
        std::string shown = start + "/" + mine;
        // A line break in a name is shown as a question mark, in the question and in the vuz
        // alike. The file on disk keeps its real name, as the read above shows.
        std::replace(shown.begin(), shown.end(), '\n', '?');
        EXPECT_TRUE(named(shown)) << shown << "\n" << question;
    }
    EXPECT_TRUE(named(start + "/Messungen/"));
    EXPECT_EQ(ReadTestFile(start + "/Messungen/Wand.qel"), "mine");
    // The link to a folder is named without a final slash, in contrast to the real folder
    // Messungen above.
    EXPECT_TRUE(named(start + "/Privat"));
    EXPECT_TRUE(named(start + "/secret.mkp"));
    EXPECT_TRUE(named(start + "/"));
    EXPECT_EQ(ReadTestFile(root + "/Private/secret.txt"), "secret");
    // The name shows on one line: the vuz ends once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind(kStamp + "Deinstallation", 0) == 0; }),
              1);
    // doc_english goes as a whole, since it held nothing but an installed file. For doc_german the
    // installed pages alone are checked: the folder itself has to stay for the user's meine.html.
    for (const char* installed : {"KelmoTools", "Uninstall", "KelmoToolsSettings.ini", "KelmoTools.png",
                                  "doc_german/help_general.html", "doc_english"})
        EXPECT_FALSE(Exists(std::string("Start/") + installed)) << installed;
}

// Lines longer than the vuz is wide leave it scrolled to their start: the
// date and time that begin each line stay in view.
TEST_F(UninstallWindow, TheVuzShowsTheStartsOfItsLongLines)
{
    // A folder name of 60 letters makes the lines that name the export folder wider than the vuz,
    // whatever the length of the test's own folder.
    const std::string deep = "Start/" + std::string(60, 'x') + "/Export";
    File("Start/KelmoTools");
    File(deep + "/e.bmp");
    AddInstallation("KelmoTools", "version325", start, root + "/" + deep);
    Open();
    form->show();
    dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(form->Button_StartUninstall);
    ASSERT_TRUE(form->UninstallDone);
    // Pending layout and scroll events are handled first, so the scroll bars hold their final
    // ranges when they are read.
    QCoreApplication::processEvents();
    const QScrollBar* across = form->Memo_Protokoll->horizontalScrollBar();
    // Without this check the next one would prove nothing: when all lines fit, the scroll position
    // is 0 in any case.
    ASSERT_GT(across->maximum(), 0) << "no line longer than the vuz";
    EXPECT_EQ(across->value(), 0);
    // The newest line is in view.
    const QScrollBar* down = form->Memo_Protokoll->verticalScrollBar();
    EXPECT_EQ(down->value(), down->maximum());
}

TEST_F(UninstallWindow, ACountOfNothingDeletedHasNoDetailLine)
{
    AddInstallation("KelmoTools", "version325", "");
    AddInstallation("KelmoTools", "version310", root + "/old");
    Open();
    // version310 was added second but sorts first, so index 1 is version325, the one with the
    // empty install location.
    form->CB_ProgSelect->setCurrentIndex(1);
    Q_EMIT form->CB_ProgSelect->activated(1);
    // Gone before the button is pressed (another uninstaller, say).
    Registry registry(HKEY_CURRENT_USER);
    // The window has already read its record and keeps the choice. The removal therefore meets a
    // key that no longer exists.
    ASSERT_TRUE(registry.DeleteKey("\\Software\\Quendra\\KelmoTools\\version325"));
    const std::size_t before = Lines().size();
    dialogs.AnswerButton(MsgAnswer::Ok);
    form->Button_StartUninstallClick();
    // Nothing was deleted, so the count's heading stands without a detail line. There is no list
    // of remaining items either, since the record names no install location. The record is still
    // reported as removed.
    EXPECT_EQ(LinesFrom(before), (std::vector<std::string>{
                                     kStamp + "Windows-Registry Eintrag entfernt:",
                                     kIndent + "Software\\Quendra\\KelmoTools\\version325",
                                     kStamp + "gel\xF6schte Dateien:",
                                     kStamp + "Deinstallation beendet! "}));
    EXPECT_EQ(GetCaption(form->Comment_adds), "");
}

TEST_F(UninstallWindow, RefusedLocationIsReportedAndNothingIsTouched)
{
    const std::string home = std::getenv("HOME");
    WriteTestFile(home + "/KelmoTools", "ELF");
    AddInstallation("KelmoTools", "version325", home + "/");
    // The uninstaller appears to run from the home folder, so the recorded location matches it and
    // the installation is preselected.
    SetProgramFilePath(home + "/Uninstall");
    Open();
    form->Button_StartUninstallClick();
    ASSERT_EQ(dialogs.Asked().size(), 1u) << "no confirmation for a refused location";
    // Message is a plain notice and MessageBox the question with buttons. The kind shows that the
    // user was told and not asked.
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    const std::string reason = "die Wurzel, ein Systemverzeichnis oder ein Verzeichnis des Benutzers: " + home + "/";
    EXPECT_EQ(dialogs.Last().Text, "Der Installationspfad wird nicht gel\xF6scht:\n" + reason);
    // The reason is written to the vuz as well, as its last two lines: the heading with the time
    // and the reason as its detail.
    EXPECT_EQ(LinesFrom(Lines().size() - 2),
              (std::vector<std::string>{kStamp + "Der Installationspfad wird nicht gel\xF6scht:", kIndent + reason}));
    EXPECT_FALSE(form->UninstallDone);
    EXPECT_TRUE(std::filesystem::exists(home + "/KelmoTools"));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325"));
}

// The red status lines show a long reason whole in both languages, above
// the list, and the status of a refused attempt leaves once the next
// question is asked.
TEST_F(UninstallWindow, TheStatusShowsALongReasonWholeAndLeavesWithTheNextQuestion)
{
    const std::string home = std::getenv("HOME");
    WriteTestFile(home + "/KelmoTools", "ELF");
    AddInstallation("KelmoTools", "version325", home + "/");
    SetProgramFilePath(home + "/Uninstall");
    Open();
    form->show();
    // The window starts in German, so going to English first makes both clicks real switches. The
    // loop ends in German with a refusal on display, which the last part of the test needs.
    for (QRadioButton* language : {form->RB_English, form->RB_Deutsch}) {
        UserClick(language, kOnTheButton);
        ASSERT_TRUE(language->isChecked());
        UserClick(form->Button_StartUninstall);
        ASSERT_EQ(dialogs.Last().Kind, DialogKind::Message);
        ASSERT_NE(GetCaption(form->Comment_adds).find(home), std::string::npos);
        int bottom = 0;
        for (const QLabel* label : {form->Comment, form->Comment_adds}) {
            // Measures the text wrapped to the label's own width. The height of 10000 is just
            // generous room, so the result is the height the text really needs.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 10000),
                                                                   Qt::TextWordWrap, label->text());
            // Wrapping breaks between words, so a single long word such as a path can still be
            // wider than the label. That is why the width is checked as well as the height.
            EXPECT_LE(needed.width(), label->width()) << GetCaption(label);
            EXPECT_LE(needed.height(), label->height()) << GetCaption(label);
            EXPECT_LE(label->geometry().right(), form->width());
            // Keeps the lower edge of the lower label, so that one comparison below shows both to
            // be clear of the list.
            bottom = std::max(bottom, label->geometry().bottom());
        }
        EXPECT_LT(bottom, form->CB_ProgSelect->y());
        EXPECT_LT(form->Memo_Protokoll->geometry().bottom(), form->Button_Abort->y());
    }

    // The record now names a program folder: the next click asks.
    AddInstallation("KelmoTools", "version325", InstallFolder("Kelmo"));
    // The window is not opened again: the click has to read the record afresh to see the new
    // location, and it then asks instead of refusing.
    dialogs.AnswerButton(MsgAnswer::Cancel);
    UserClick(form->Button_StartUninstall);
    ASSERT_EQ(dialogs.Last().Kind, DialogKind::MessageBox);
    // Both status lines are empty even though the question was cancelled, so asking clears them
    // and not a completed removal.
    EXPECT_EQ(GetCaption(form->Comment), "");
    EXPECT_EQ(GetCaption(form->Comment_adds), "");
}

TEST_F(UninstallWindow, WhileTheInstallationsProgramRunsNothingIsRemovedAndOnceItEndedAllOfIt)
{
    PrivateProgramEnvironment environment;
    // The installation is made while the arguments are evaluated, so the program exists before it
    // is started. The wait below is needed because a started process is not yet one that can be
    // detected.
    ProgramRun running(environment, InstallBuiltProgram() + "KelmoTools");
    ASSERT_TRUE(environment.WaitForRunningCopy(running.Process()));

    // The uninstaller runs from a shell that sets up no runtime folder (su -,
    // ssh) while the program runs in the desktop's login: it finds the
    // program's lock all the same (the environment puts the variable back).
    ::unsetenv("XDG_RUNTIME_DIR");
    OpenAndStartUninstall();
    ASSERT_EQ(dialogs.Asked().size(), 1u) << "no question while the program runs";
    const std::string runs = "das Programm l\xE4uft noch aus dieser Installation; bitte beenden Sie es und starten Sie "
                             "die Deinstallation dann erneut, nichts wurde gel\xF6scht";
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_EQ(dialogs.Last().Text, "Der Installationspfad wird nicht gel\xF6scht:\n" + runs);
    // The refusal reaches the vuz in the same form as a protected folder does: the common heading,
    // with the reason as its detail line.
    EXPECT_EQ(LinesFrom(Lines().size() - 2),
              (std::vector<std::string>{kStamp + "Der Installationspfad wird nicht gel\xF6scht:", kIndent + runs}));
    EXPECT_FALSE(form->UninstallDone);
    EXPECT_TRUE(Exists("Kelmo/KelmoTools"));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325\\defaults"));
    // The refused attempt must leave the running program itself undisturbed.
    EXPECT_TRUE(running.Running());

    // The program has ended: the same click removes the installation.
    running.Kill();
    // The choice in the list has survived the refusal, so one more click is enough. Whether the
    // program runs is checked anew at each click.
    dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(form->Button_StartUninstall);
    EXPECT_TRUE(form->UninstallDone);
    EXPECT_FALSE(Exists("Kelmo"));
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools\\version325"));
}

// An installation two users share: the other user's copy runs from it (with
// a home, settings and lock folder of its own, which this user's uninstaller
// cannot see), so nothing of it is removed while that copy runs.
TEST_F(UninstallWindow, AnotherUsersCopyRunningFromTheInstallationKeepsItWhole)
{
    PrivateProgramEnvironment environment;
    const std::string prog = InstallBuiltProgram();
    const std::string otherHome = environment.Tmp / "other";
    std::filesystem::create_directories(otherHome + "/.config");
    QProcessEnvironment other = environment.Environment();
    // A different home and configuration folder give the second copy a lock of its own. It still
    // runs under the same system user, so this test needs no special rights.
    other.insert("HOME", QString::fromStdString(otherHome));
    other.insert("XDG_CONFIG_HOME", QString::fromStdString(otherHome + "/.config"));
    ProgramRun theirs(other, prog + "KelmoTools");
    // Their copy is the running one once it holds its lock and, right after,
    // its program file.
    ASSERT_TRUE(WaitUntil([&] {
        // The wait also ends when the process has died, so a failed start does not use up the
        // whole waiting time. The assertion after it then tells the two outcomes apart.
        return (InstanceLock::HeldElsewhere(otherHome + "/.local/state/Quendra", "KelmoTools") &&
                ProgramFileInUse(prog + "KelmoTools")) ||
               !theirs.Running();
    }));
    ASSERT_TRUE(theirs.Running());
    // With no lock held in this user's own folder, the refusal that follows has to come from the
    // program file being in use.
    ASSERT_FALSE(InstanceLock::HeldElsewhere(environment.LockFolder(), "KelmoTools")) << "no copy of this user runs";

    OpenAndStartUninstall();
    ASSERT_EQ(dialogs.Asked().size(), 1u) << "no question while the program runs";
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_NE(dialogs.Last().Text.find("das Programm l\xE4uft noch aus dieser Installation"), std::string::npos)
        << dialogs.Last().Text;
    EXPECT_FALSE(form->UninstallDone);
    EXPECT_TRUE(Exists("Kelmo/KelmoTools"));
    EXPECT_TRUE(Exists("Kelmo/doc_german/help_a.html"));
    EXPECT_TRUE(KeyExists("Software\\Quendra\\KelmoTools\\version325"));
    EXPECT_TRUE(theirs.Running());
}

// Another user's Uninstall (or the user's own, in another copy) removed the
// installation's folder; this user's desktop still holds the link and the
// association the first run made for it, which start a program that is no
// longer there. Its Uninstall names them in the question and removes them
// with the record.
TEST_F(UninstallWindow, AnInstallationWhoseFolderIsGoneTakesTheDesktopPartsThatStartedItsProgram)
{
    DesktopOfTheUser desktop(root + "/user");
    const std::string prog = root + "/Kelmo/";
    File("Kelmo/KelmoTools");
    AddInstallation("KelmoTools", "version325", prog);
    ASSERT_NO_FATAL_FAILURE(desktop.AddLinkAndAssociation(prog + "KelmoTools"));
    // Done after the link and the association were made, as they need the program's path. From
    // here on they start a program that does not exist.
    std::filesystem::remove_all(prog);

    // The answer is queued before the window opens, because the helper opens it and clicks in one
    // go.
    dialogs.AnswerButton(MsgAnswer::Ok);
    OpenAndStartUninstall();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const std::string& question = dialogs.Last().Text;
    // The 3 files are the desktop link, the desktop entry and the MIME package, the same three
    // checked one by one below. The program folder adds none, as it is already gone.
    EXPECT_NE(question.find("\nzu l\xF6schende Dateien: 3\n"), std::string::npos) << question;
    EXPECT_NE(question.find("\n   HKEY_CLASSES_ROOT\\.qel\n   HKEY_CLASSES_ROOT\\Quendra-Projektdatei"),
              std::string::npos)
        << question;

    EXPECT_TRUE(form->UninstallDone);
    const std::vector<std::string> lines = Lines();
    for (const std::string& removed : {desktop.Link(), desktop.Entry(), desktop.MimeType()}) {
        EXPECT_FALSE(FileExists(removed)) << removed;
        EXPECT_NE(std::find(lines.begin(), lines.end(), kIndent + removed), lines.end()) << removed;
    }
    // The user's default for project files must no longer name the removed entry, or opening a
    // project file would still lead to it.
    EXPECT_FALSE(desktop.DefaultIsTheEntry());
    EXPECT_FALSE(DesktopOfTheUser::ClassesKeyExists(".qel"));
    EXPECT_FALSE(DesktopOfTheUser::ClassesKeyExists("Quendra-Projektdatei"));
    // Keys of the association are logged with their own root, which sets them apart from the keys
    // of the installation record.
    EXPECT_NE(std::find(lines.begin(), lines.end(), kIndent + kClassesRoot + ".qel"), lines.end());
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
}

// An installation the administrator made, first run by this user, who
// accepted the desktop link and the association: the user can remove the
// record but nothing of the installation, so the program stays, and with it
// what of the desktop starts it. The question promises no file, and the vuz
// counts only what went and names all that stays.
TEST_F(UninstallWindow, AnInstallationTheUserMayNotChangeStaysWithItsDesktopPartsAndAllOfItIsNamed)
{
    DesktopOfTheUser desktop(root + "/user");
    const std::string prog = InstallFolder("Kelmo") + "/";
    File("Kelmo/doc_german/help_a.html");
    AddInstallation("KelmoTools", "version325", prog);
    ASSERT_NO_FATAL_FAILURE(desktop.AddLinkAndAssociation(prog + "KelmoTools"));
    // Made unwritable only after the files, the record and the desktop parts are in place. The
    // name stands for a folder that belongs to somebody else.
    UnwritableFolder administrators(root + "/Kelmo");
    if (!administrators.Available())
        GTEST_SKIP() << "the folder cannot be made unwritable here";

    dialogs.AnswerButton(MsgAnswer::Ok);
    OpenAndStartUninstall();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const std::string& question = dialogs.Last().Text;
    EXPECT_NE(question.find("\nzu l\xF6schende Dateien: 0\n"), std::string::npos) << question;
    // The pattern has the key directly after the indent. The kept list writes the same keys with
    // "Registry: " in front, so this search finds them only if they are announced for removal.
    EXPECT_EQ(question.find("\n   HKEY_CLASSES_ROOT\\"), std::string::npos) << "no key of it is to be removed";
    // The list starts with the program folder and goes on with the link, the desktop entry, the
    // MIME package, the file of defaults and the two keys. The files inside the program folder are
    // not named one by one here.
    EXPECT_NE(question.find("\nbleibt erhalten:\n   " + prog + "\n   " + desktop.Link() + "\n   " + desktop.Entry()
                            + "\n   " + desktop.MimeType() + "\n   " + desktop.Defaults() + "\n   " + kClassesRoot
                            + ".qel\n   " + kClassesRoot + "Quendra-Projektdatei"),
              std::string::npos)
        << question;

    const std::vector<std::string> lines = Lines();
    const auto count = std::find(lines.begin(), lines.end(), kStamp + "gel\xF6schte Dateien:");
    ASSERT_NE(count, lines.end());
    // The detail stands right after the heading. The 4 keys are defaults, features, the version
    // and the program key; the two keys of the association are not among them.
    EXPECT_EQ(*(count + 1), kIndent + "4 (Dateien: 0, Verzeichnisse: 0, Registry-Eintr\xE4ge: 4)");
    const auto remaining = std::find(lines.begin(), lines.end(), kStamp + "nicht l\xF6schbar / weiter nutzbare Daten:");
    ASSERT_NE(remaining, lines.end());
    // Just the lines after the heading are searched, so a path logged earlier, as a deletion for
    // example, cannot count as named.
    const std::vector<std::string> named(remaining + 1, lines.end());
    // The vuz is more exact than the question: besides the folder it names the program file and
    // the help page that could not be deleted.
    for (const std::string& stays : {prog + "KelmoTools", prog + "doc_german/help_a.html", prog, desktop.Link(),
                                     desktop.Entry(), desktop.MimeType(), desktop.Defaults(),
                                     kClassesRoot + ".qel", kClassesRoot + "Quendra-Projektdatei"})
        EXPECT_NE(std::find(named.begin(), named.end(), kStamp + stays), named.end()) << stays;
    EXPECT_EQ(named.back(), kStamp + "Deinstallation beendet! ");
    for (const std::string& stays : {desktop.Link(), desktop.Entry(), desktop.MimeType()})
        EXPECT_TRUE(FileExists(stays)) << stays;
    EXPECT_TRUE(desktop.DefaultIsTheEntry());
    EXPECT_TRUE(DesktopOfTheUser::ClassesKeyExists(".qel"));
    EXPECT_TRUE(Exists("Kelmo/KelmoTools"));
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
}

// The user's home has a file where the program's lock folder belongs: the
// program cannot lock, says so, and runs. Two copies started side by side
// both run; each holds its program file all the same, so Uninstall keeps
// the installation while they run.
TEST_F(UninstallWindow, CopiesThatCouldNotLockStillHoldTheirProgramFileAndKeepTheInstallationWhole)
{
    PrivateProgramEnvironment environment;
    const std::string prog = InstallBuiltProgram();
    std::filesystem::create_directories(environment.Home() + "/.local/state");
    // Puts an empty file where the lock folder should be. The folder above it has to exist first,
    // and with a file in the way the program cannot create its own.
    WriteTestFile(environment.LockFolder(), "");
    ProgramRun first(environment, prog + "KelmoTools");
    ProgramRun second(environment, prog + "KelmoTools");
    // Ends early when the first copy dies, so a start that failed does not wait in vain; the two
    // checks that follow then show which copy is missing.
    ASSERT_TRUE(WaitUntil([&] { return ProgramFileInUse(prog + "KelmoTools") || !first.Running(); }))
        << "a copy holds its program file";
    EXPECT_TRUE(first.Running());
    EXPECT_TRUE(second.Running()) << "without a lock, the second start runs as well";

    // Proves the refusal while both copies run. The helper expects exactly one dialog in the test
    // so far, so it has to be the first use of the window.
    ExpectRefusedWhileTheProgramRuns();
    first.Kill();
    // With the first copy killed, the file can be in use through the second one alone. Its own
    // state is checked as well, because the wait also ends when it dies.
    EXPECT_TRUE(WaitUntil([&] { return ProgramFileInUse(prog + "KelmoTools") || !second.Running(); })
                && second.Running())
        << "the second copy holds it too";
}

// Another user runs the installation's program, which may be run but not
// read (mode 0711): that copy holds its program file all the same, and this
// user's Uninstall keeps the installation while it runs.
TEST_F(UninstallWindow, AnotherUsersCopyOfAProgramThatMayBeRunButNotReadKeepsTheInstallationWhole)
{
    // Changing a folder's owner and starting a process under another user's id both need root, so
    // the test is skipped without it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to start the program as another user";
    PrivateProgramEnvironment environment;
    const std::string prog = InstallBuiltProgram();
    // The owner keeps all rights; everybody else may run the file but not read it. A check that
    // has to open the file for reading as the other user would fail here.
    std::filesystem::permissions(prog + "KelmoTools", std::filesystem::perms(0711));
    // To reach the program, the other user needs search permission on each folder along the way,
    // and 0755 grants it.
    for (const std::string& folder : {temp.Path(), root, prog})
        ::chmod(folder.c_str(), 0755);
    // The other user's home, their own and nobody else's.
    const std::string theirHome = root + "/nobody";
    std::filesystem::create_directories(theirHome + "/runtime");
    ::chmod(theirHome.c_str(), 0755);
    // The runtime folder is created first and both folders are handed over afterwards. With 0700
    // they then belong to that user alone, as a real home and runtime folder do.
    for (const std::string& folder : {theirHome, theirHome + "/runtime"}) {
        ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
        ::chmod(folder.c_str(), 0700);
    }
    // The variables for settings, data and runtime have to move along with HOME. Otherwise the
    // copy would go to folders of the user who runs the test, which it may not write.
    QProcessEnvironment theirs = environment.Environment();
    theirs.insert("HOME", QString::fromStdString(theirHome));
    theirs.insert("XDG_CONFIG_HOME", QString::fromStdString(theirHome + "/.config"));
    theirs.insert("XDG_DATA_HOME", QString::fromStdString(theirHome + "/.local/share"));
    theirs.insert("XDG_RUNTIME_DIR", QString::fromStdString(theirHome + "/runtime"));
    ProgramRun theirCopy(theirs, prog + "KelmoTools", {}, theirHome, AsUser{65534, 65534});
    ASSERT_TRUE(WaitUntil([&] { return ProgramFileInUse(prog + "KelmoTools") || !theirCopy.Running(); }))
        << "their copy holds its program file";
    // The wait above also ends when the copy has died, for instance because it could not be
    // started. Without a running copy the refusal below would have no cause.
    ASSERT_TRUE(theirCopy.Running());

    ExpectRefusedWhileTheProgramRuns();
}

TEST_F(UninstallWindow, ARecordWhoseFolderHoldsNoProgramGoesAndTheFolderStaysAsTheMessageSays)
{
    File("Data/notes.txt");
    AddInstallation("KelmoTools", "version325", root + "/Data/");
    Open();
    form->show();
    form->CB_ProgSelect->setCurrentIndex(0);
    Q_EMIT form->CB_ProgSelect->activated(0);
    const std::size_t before = Lines().size();
    dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(form->Button_StartUninstall);
    const std::string kept = "das Programm liegt nicht in diesem Verzeichnis: " + root + "/Data/";
    // Unlike a protected location, a folder without the program does not stop the removal: there
    // is one dialog, the question, and it carries the reason along with the list of what is kept.
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    const std::string& question = dialogs.Last().Text;
    EXPECT_NE(question.find("\nbleibt erhalten:\n   " + root + "/Data/"), std::string::npos) << question;
    EXPECT_NE(question.find("\nDer Installationspfad wird nicht gel\xF6scht:\n   " + kept), std::string::npos) << question;
    EXPECT_NE(question.find("HKEY_CURRENT_USER\\Software\\Quendra\\KelmoTools\\version325"), std::string::npos);

    EXPECT_TRUE(form->UninstallDone);
    const std::vector<std::string> lines = LinesFrom(before);
    ASSERT_GE(lines.size(), 2u);
    // The reason comes first in the vuz, before the lines about the record, so a reader learns why
    // the folder is still there.
    EXPECT_EQ(lines[0], kStamp + "Der Installationspfad wird nicht gel\xF6scht:");
    EXPECT_EQ(lines[1], kIndent + kept);
    EXPECT_NE(std::find(lines.begin(), lines.end(), kStamp + "Windows-Registry Eintrag entfernt:"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), kStamp + root + "/Data/"), lines.end()) << "listed as remaining";
    EXPECT_EQ(ReadTestFile(root + "/Data/notes.txt"), "x");
    EXPECT_FALSE(KeyExists("Software\\Quendra\\KelmoTools"));
    // The entry is gone from the list for good.
    Open();
    EXPECT_EQ(form->CB_ProgSelect->count(), 0);
}

TEST_F(UninstallWindow, ClosingAfterAnUninstallOffersToSaveTheVuzFromTheHomeFolder)
{
    File("Start/KelmoTools");
    AddInstallation("KelmoTools", "version325", start);
    Open();
    dialogs.AnswerButton(MsgAnswer::Ok);
    form->Button_StartUninstallClick();

    // A place that cannot be written keeps the window open.
    dialogs.AnswerFile(root + "/missing/qel_unistall_protocol.txt");
    form->Button_Abort->click();
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_FALSE(Application->Terminated());

    const std::string target = root + "/qel_unistall_protocol.txt";
    dialogs.AnswerFile(target);
    form->Button_Abort->click();
    // The last dialog is the file dialog itself, so no message followed it: this time the vuz was
    // saved.
    const DialogRecord& asked = dialogs.Asked()[dialogs.Asked().size() - 1];
    EXPECT_EQ(asked.Kind, DialogKind::SaveFile);
    EXPECT_EQ(asked.File.Title, "Protokoll speichern unter...");
    EXPECT_EQ(asked.File.Filter, "qel_unistall_protocol.txt|qel_unistall_protocol.txt");
    EXPECT_EQ(asked.File.FileName, "qel_unistall_protocol.txt");
    // The dialog starts in the home folder and not in the start folder, which the removal may just
    // have deleted.
    EXPECT_EQ(asked.File.InitialDir, std::string(std::getenv("HOME")) + "/");
    TStringList saved;
    ASSERT_TRUE(saved.LoadFromFile(target));
    EXPECT_EQ(saved.Lines(), Lines());
    // The first line of the vuz is empty, so the file begins with its line end, which is written
    // as carriage return and line feed.
    EXPECT_EQ(ReadTestFile(target).substr(0, 2), "\r\n");
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->isVisible());
}

// The vuz saved over an earlier one on a full disk: the message names the
// file and the system's reason in the window's language, the earlier vuz
// stays whole and the window stays open; once there is space the next close
// saves it.
TEST_F(UninstallWindow, AVuzSavedOntoAFullDiskNamesTheSystemsReasonAndKeepsTheEarlierOne)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    // Space is needed for a moment to write the earlier vuz. The disk is filled up afterwards, so
    // the next save meets a full one.
    disk.Free();
    const std::string target = disk / "qel_unistall_protocol.txt";
    WriteTestFile(target, "earlier vuz\r\n");
    disk.Fill();
    File("Start/KelmoTools");
    AddInstallation("KelmoTools", "version325", start);
    Open();
    form->show();
    dialogs.AnswerButton(MsgAnswer::Ok);
    form->Button_StartUninstallClick();

    dialogs.AnswerFile(target);
    UserClick(form->Button_Abort);
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_NE(dialogs.Last().Text.find(target), std::string::npos) << dialogs.Last().Text;
    // The system's reason in the window's language.
    EXPECT_NE(dialogs.Last().Text.find("Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei"), std::string::npos)
        << dialogs.Last().Text;
    // A save that opened the old file and emptied it before writing would have lost it by now. The
    // unchanged content shows that the old vuz is given up only when the new one is complete.
    EXPECT_EQ(ReadTestFile(target), "earlier vuz\r\n");
    EXPECT_FALSE(Application->Terminated());

    disk.Free();
    // The file dialog appears again on the second close, so its answer has to be queued again. The
    // same target can now be overwritten.
    dialogs.AnswerFile(target);
    UserClick(form->Button_Abort);
    TStringList saved;
    ASSERT_TRUE(saved.LoadFromFile(target));
    EXPECT_EQ(saved.Lines(), Lines());
    EXPECT_TRUE(Application->Terminated());
}

TEST_F(UninstallWindow, ClosingWithoutAnUninstallEndsAtOnce)
{
    AddInstallation("KelmoTools", "version325", root + "/k");
    Open();
    form->show();
    form->Button_Abort->click();
    // Nothing has been removed, so there is no vuz worth offering to save: the window closes
    // without a dialog and ends the application.
    EXPECT_TRUE(dialogs.Asked().empty());
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->isVisible());
}

TEST_F(UninstallWindow, PictureInBothLanguages)
{
    File("Start/KelmoTools");
    AddInstallation("KelmoTools", "version325", start, start + "/Export", root + "/Projects");
    // The second installation gives the list two entries, while the first one matches the start
    // folder and fills the table for the picture.
    AddInstallation("KelmoTools", "version310", root + "/old");
    Open();
    const QString folder = QString::fromUtf8(KELMO_SCREENSHOT_FOLDER);
    // Creates the folder with any missing parents and also succeeds when it already exists, so
    // repeated runs overwrite their pictures.
    ASSERT_TRUE(QDir().mkpath(folder));
    for (QRadioButton* language : {form->RB_Deutsch, form->RB_English}) {
        language->click();
        // Lets the window finish the updates caused by the language switch before it is drawn into
        // the picture.
        Application->ProcessMessages();
        const QPixmap picture = form->grab();
        ASSERT_FALSE(picture.isNull());
        const QString path = folder + (language == form->RB_Deutsch ? "/Uninstall_de.png" : "/Uninstall_en.png");
        ASSERT_TRUE(picture.save(path, "PNG")) << path.toStdString();
        // Loads the file back from disk, which shows that a readable picture of the full window
        // was written. Pixmap sizes count device pixels, so the sizes agree when the display scale
        // is 1.
        EXPECT_EQ(QPixmap(path).size(), form->size());
    }
}

} // namespace
