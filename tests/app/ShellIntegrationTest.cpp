// The file association and the desktop link: the check, the questions and
// what is written, per user and without other rights.
#include "app/ShellIntegration.h"
#include "tests/app/FirstRunTestSupport.h"

#include <QImage>
#include <QString>

namespace {

// A key that cannot be opened gives "<missing>", which sets it apart from a key whose value reads
// as empty. Opening read-only keeps the check itself from creating the key it looks for.
std::string ClassesValue(const std::string& key)
{
    Registry registry(HKEY_CLASSES_ROOT);
    if (!registry.OpenKeyReadOnly(key))
        return "<missing>";
    return registry.ReadString("");
}

bool ClassesKeyExists(const std::string& key)
{
    return Registry(HKEY_CLASSES_ROOT).KeyExists(key);
}

class ShellIntegrationTest : public DesktopSettingsTest {
protected:
    std::unique_ptr<COptionen> Settings() { return ReadySettings(); }
    // Must name the same path that SetUp passes to SetProgramFilePath, since the expected registry
    // and desktop entries are built from it. ProgDir already ends in a slash.
    std::string ProgramFile() const { return ProgDir + "KelmoTools"; }
    std::string LinkFile() const { return DesktopDir + "/KelmoTools.desktop"; }
    // The association as the program writes it.
    void Associate(COptionen& settings)
    {
        // The answer is queued before the call, because the question opens and closes inside it.
        // Numbers count the buttons from 1, so 1 accepts.
        Prompts.Press(1);
        // With false as second argument the result is false after writing and after cancelling
        // alike, so tests look at the registry and the files to tell the two apart.
        EXPECT_FALSE(RegisterProjectFileType(settings, false));
    }
};

TEST_F(ShellIntegrationTest, AMissingAssociationIsOfferedAndWrittenForTheUser)
{
    auto settings = Settings();
    // With true the function just checks: the result says that an offer is due, and no question
    // appears.
    EXPECT_TRUE(RegisterProjectFileType(*settings, true));
    // The check proved the right to write by creating the key and deleting it.
    EXPECT_FALSE(ClassesKeyExists("\\.qel"));
    EXPECT_TRUE(Prompts.Seen.empty());

    Associate(*settings);
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    const PromptRecord& asked = Prompts.Seen[0];
    EXPECT_EQ(asked.Title, settings->GetText(747));
    EXPECT_EQ(asked.Message, settings->GetText(748));
    // The order matters, since Press picks by position: 1 is the accepting button, 2 is text 745,
    // which the desktop link's question uses as well.
    EXPECT_EQ(asked.Buttons, (std::vector<std::string>{settings->GetText(749), settings->GetText(745)}));

    const std::string type = "Quendra-Projektdatei";
    EXPECT_EQ(ClassesValue("\\.qel"), type);
    EXPECT_EQ(ClassesValue("\\" + type), type);
    EXPECT_EQ(ClassesValue("\\" + type + "\\shell\\open\\command"), ProgramFile() + " %1");
    EXPECT_EQ(ClassesValue("\\" + type + "\\DefaultIcon"), ProgramFile() + ",1");
    // The association has a second half outside the registry, a desktop entry and a MIME package,
    // and both halves have to be written.
    const std::string entry = ReadTestFile(Tmp / "data/applications/kelmotools-project.desktop");
    EXPECT_NE(entry.find("Exec=\"" + ProgramFile() + "\" %f\n"), std::string::npos) << entry;
    EXPECT_TRUE(FileExists(Tmp / "data/mime/packages/application-x-kelmotools-project.xml"));

    // Complete and current now: neither mode asks again.
    EXPECT_FALSE(RegisterProjectFileType(*settings, true));
    EXPECT_FALSE(RegisterProjectFileType(*settings, false));
    EXPECT_EQ(Prompts.Seen.size(), 1u);
}

TEST_F(ShellIntegrationTest, CancellingTheOfferWritesNothing)
{
    auto settings = Settings();
    Prompts.Press(2);
    EXPECT_FALSE(RegisterProjectFileType(*settings, false));
    EXPECT_FALSE(ClassesKeyExists("\\.qel"));
    EXPECT_FALSE(FileExists(Tmp / "data/applications/kelmotools-project.desktop"));
    // The refusal is not remembered: the next check still reports that an offer is due.
    EXPECT_TRUE(RegisterProjectFileType(*settings, true));
}

// Escape answers the offer with "Abbrechen": nothing is written.
TEST_F(ShellIntegrationTest, EscapeCancelsTheOffer)
{
    auto settings = Settings();
    Prompts.PressKey(Qt::Key_Escape);
    EXPECT_FALSE(RegisterProjectFileType(*settings, false));
    EXPECT_EQ(Prompts.Seen.size(), 1u);
    // Compared with an empty list instead of calling empty(), so that a failure prints the
    // problems.
    EXPECT_EQ(Prompts.Problems, std::vector<std::string>{});
    EXPECT_FALSE(ClassesKeyExists("\\.qel"));
}

TEST_F(ShellIntegrationTest, AnOutdatedAssociationIsRenewed)
{
    // Each case makes the stored association differ from the current one, either by the settings
    // it is written from or by removing a part afterwards.
    struct Case {
        const char* what;
        std::function<void(COptionen&)> before; // changes what the old association is written from
        std::function<void()> after;            // changes it once written
    };
    const Case cases[] = {
        {"another program file", [](COptionen& s) { s.ProgPath = "/opt/old/KelmoTools_V300/"; }, [] {}},
        {"another language", [](COptionen& s) { s.Language = 1; }, [] {}},
        {"desktop entry removed", [](COptionen&) {},
         [this] { RemoveTestFile(Tmp / "data/applications/kelmotools-project.desktop"); }},
    };
    // The cases share one fixture, so the registry and files of one case are still there in the
    // next, which writes its own old association over them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto settings = Settings();
        c.before(*settings);
        // Writes the old association directly, without a question, from the settings just changed.
        ASSERT_TRUE(RegisterFileAssociation(ProjectFileAssociation(*settings)));
        c.after();
        // A fresh object drops the changed ProgPath or Language, so the check compares the old
        // association with the current program.
        settings = Settings();
        EXPECT_TRUE(RegisterProjectFileType(*settings, true));
        // The count expected below is for this case alone, so earlier prompts have to go.
        Prompts.Seen.clear();
        Associate(*settings);
        ASSERT_EQ(Prompts.Seen.size(), 1u);
        // A renewal asks with texts 751 and 752, where a missing association uses 748 and 749.
        // This shows that the function tells outdated from absent.
        EXPECT_EQ(Prompts.Seen[0].Message, settings->GetText(751));
        EXPECT_EQ(Prompts.Seen[0].Buttons[0], settings->GetText(752));
        EXPECT_EQ(ClassesValue("\\.qel"), "Quendra-Projektdatei");
        EXPECT_EQ(ClassesValue("\\Quendra-Projektdatei\\shell\\open\\command"), ProgramFile() + " %1");
        EXPECT_FALSE(RegisterProjectFileType(*settings, true));
        Prompts.Seen.clear();
    }
}

TEST_F(ShellIntegrationTest, AProgramPathWithBlanksReachesTheProgramAsOneArgument)
{
    const std::string folder = Tmp / "Program  Files/Kelmo %Tools";
    ForceDirectories(folder);
    // Set before the settings are created, so that they start from this path. ProgDir keeps the
    // old folder, and ProgramFile() would give the wrong path in this test.
    SetProgramFilePath(folder + "/KelmoTools");
    auto settings = Settings();
    Associate(*settings);
    // In the expected text below, / binds before +, so the whole path is joined first and then put
    // behind the opening quote.
    const std::string entry = ReadTestFile(Tmp / "data/applications/kelmotools-project.desktop");
    // Quoted program, "%%" for a literal percent, "%f": the path of the
    // file as one argument, blanks and all.
    EXPECT_NE(entry.find("Exec=\"" + Tmp / "Program  Files/Kelmo %%Tools/KelmoTools\" %f\n"), std::string::npos)
        << entry;
}

TEST_F(ShellIntegrationTest, ARegistryThatCannotBeWrittenIsToldWithoutAskingForOtherRights)
{
    auto settings = Settings();
    // The registry folder is a file: nothing below it can be written.
    WriteTestFile(Tmp / "blocked", "");
    // Blocked after the settings are ready, so that the association is what meets the unwritable
    // registry.
    SetRegistryFolder(Tmp / "blocked");
    // The check reports no offer, because a question whose answer could not be carried out must
    // not be asked.
    EXPECT_FALSE(RegisterProjectFileType(*settings, true));
    EXPECT_FALSE(RegisterProjectFileType(*settings, false));
    EXPECT_TRUE(Prompts.Seen.empty());
    // The two calls together bring one message, and it comes as an ordinary dialog and not as a
    // prompt.
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const std::string& message = Dialogs.Asked()[0].Text;
    // rfind with start 0 tests for a beginning: the message opens with text 703 and may go on with
    // details.
    EXPECT_EQ(message.rfind(settings->GetText(703), 0), 0u) << message;
    EXPECT_EQ(message.find(settings->GetText(750)), std::string::npos);
    EXPECT_FALSE(FileExists(Tmp / "data/applications/kelmotools-project.desktop"));
}

TEST_F(ShellIntegrationTest, TheDesktopLinkIsOfferedOnceAndStartsTheProgramInItsFolder)
{
    auto settings = Settings();
    Prompts.Press(2);
    CreateDesktopLink(*settings);
    EXPECT_FALSE(FileExists(LinkFile()));
    ASSERT_EQ(Prompts.Seen.size(), 1u);
    EXPECT_EQ(Prompts.Seen[0].Title, settings->GetText(742));
    EXPECT_EQ(Prompts.Seen[0].Message, settings->GetText(743));
    EXPECT_EQ(Prompts.Seen[0].Buttons, (std::vector<std::string>{settings->GetText(744), settings->GetText(745)}));

    // Declining left no trace, so the second call asks again; this time the first button accepts.
    Prompts.Press(1);
    CreateDesktopLink(*settings);
    const std::string link = ReadTestFile(LinkFile());
    EXPECT_NE(link.find("Exec=\"" + ProgramFile() + "\"\n"), std::string::npos) << link;
    EXPECT_NE(link.find("Path=" + ProgDir + "\n"), std::string::npos) << link;
    EXPECT_NE(link.find("Name=KelmoTools\n"), std::string::npos) << link;
    // It shows the program's picture, written beside the program.
    EXPECT_NE(link.find("Icon=" + ProgDir + "KelmoTools.png\n"), std::string::npos) << link;
    QImage icon;
    // Naming the format makes the content count: a file that merely ends in .png would not load.
    EXPECT_TRUE(icon.load(QString::fromStdString(ProgDir + "KelmoTools.png"), "PNG"));
    EXPECT_GE(icon.width(), 48);

    // A link of that name exists, wherever it points: no question, no change.
    WriteTestFile(LinkFile(), "elsewhere");
    CreateDesktopLink(*settings);
    EXPECT_EQ(ReadTestFile(LinkFile()), "elsewhere");
    // Still the two questions from above, so the third call asked nothing.
    EXPECT_EQ(Prompts.Seen.size(), 2u);
}

TEST_F(ShellIntegrationTest, NoDesktopFolderNoQuestion)
{
    auto settings = Settings();
    ::setenv("XDG_DESKTOP_DIR", (Tmp / "no-desktop").c_str(), 1);
    // The variable now names a folder that does not exist. The function has to give up before
    // asking, and it must not create the folder either.
    CreateDesktopLink(*settings);
    EXPECT_TRUE(Prompts.Seen.empty());
    EXPECT_FALSE(DirectoryExists(Tmp / "no-desktop"));
}

} // namespace
