// The help a new user meets: every help entry of the menus opens a shipped
// page of the user interface's language, the overview the first run writes
// links only to shipped pages, and the build puts the pages beside the
// program.
#include "tests/mainwindow/MainWindowFixture.h"

#include "app/HelpOverview.h"
#include "platform/Shell.h"

#include <QAction>
#include <QMenu>

#include <filesystem>
#include <regex>
#include <vector>

namespace {

const std::string kShipped = KELMO_HELP_SOURCE;

// Install uses Optionen and HelpEntries uses MainForm, so a test calls Create or CreateAndShow
// before either helper.
class HelpPages : public MainWindowTest {
protected:
    // The program folder as an installation has it after its first run.
    void Install()
    {
        // Without an overwrite option the copy throws when a target file already exists, so
        // Install can run only once per program folder.
        std::filesystem::copy(kShipped, prog_, std::filesystem::copy_options::recursive);
        ASSERT_TRUE(WriteHelpOverview(*Optionen, 2));
        ASSERT_TRUE(WriteHelpOverview(*Optionen, 1));
    }
    std::vector<QAction*> HelpEntries() const
    {
        std::vector<QAction*> entries;
        // Hidden entries too: a mode may show them.
        for (QAction* action : MainForm->Hilfe_SubMenu_Themen->actions())
            if (!action->isSeparator())
                entries.push_back(action);
        return entries;
    }
};

TEST_F(HelpPages, EveryHelpEntryOpensAPageOfTheLanguageShown)
{
    CreateAndShow();
    Install();
    std::vector<std::string> opened;
    // Records the last argument as the opened page instead of starting a program; a call without
    // arguments is recorded as an empty string, which then fails the path check.
    SetProgramLauncher([&opened](const std::string&, const std::vector<std::string>& arguments) {
        opened.push_back(arguments.empty() ? std::string() : arguments.back());
        return true;
    });
    // Without a lower bound, an empty menu would let the loops below pass with nothing checked.
    ASSERT_GE(HelpEntries().size(), 19u);
    for (const auto& [language, folder, lang] :
         {std::tuple{1, "doc_english", "lang=\"en\""}, std::tuple{2, "doc_german", "lang=\"de\""}}) {
        MainForm->SpracheSubMenue_xClick(MainForm->SpracheSubMenue_x[language]);
        // The entries are read again after each switch, so the actions triggered are those the
        // menu holds in that language.
        for (QAction* entry : HelpEntries()) {
            SCOPED_TRACE(entry->objectName().toStdString() + " in " + folder);
            // Cleared for each entry so that the size check below means exactly one page per
            // trigger; without it the second entry would count 2.
            opened.clear();
            dialogs_.Clear();
            entry->trigger();
            EXPECT_TRUE(dialogs_.Asked().empty()) << (dialogs_.Asked().empty() ? "" : dialogs_.Last().Text);
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_NE(opened[0].find(std::string("/") + folder + "/help_"), std::string::npos) << opened[0];
            const std::string page = ReadTestFile(opened[0]);
            // The overview is written by Install, not copied from the shipped pages, and is exempt
            // from the language mark; its folder is still checked above.
            if (opened[0].find("help_overview.html") == std::string::npos) {
                EXPECT_NE(page.find(lang), std::string::npos) << "the page is not in the language shown";
            }
        }
    }
    SetProgramLauncher({});
}

TEST_F(HelpPages, APageTheUserDeletedIsNamedAsMissing)
{
    CreateAndShow();
    Install();
    const std::string page = prog_ + "/doc_german/help_table.html";
    // No language is switched here, so the German page is the one the entry looks for.
    ASSERT_TRUE(DeleteFile(page));
    MainForm->HelpTopic("Hilfethemen_Table")->trigger();
    ASSERT_FALSE(dialogs_.Asked().empty());
    // The message is text 1241, a line break, a blank and the full path of the page for language
    // 2.
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1241) + "\r\n " + HelpPagePath(Optionen->ProgPath, 2, "Hilfethemen_Table"));
}

TEST_F(HelpPages, TheOverviewLinksOnlyShippedPages)
{
    Create();
    Install();
    for (const char* folder : {"doc_german", "doc_english"}) {
        const std::string overview = ReadTestFile(prog_ + "/" + folder + "/help_overview.html");
        const std::regex link("href=\"([^\"]+)\"");
        int links = 0;
        for (auto it = std::sregex_iterator(overview.begin(), overview.end(), link); it != std::sregex_iterator(); ++it) {
            ++links;
            // Looks in the source folder, not the installed one, so a file that exists only in the
            // program folder does not count as shipped.
            EXPECT_TRUE(FileExists(kShipped + "/" + folder + "/" + (*it)[1].str())) << folder << ": " << (*it)[1];
        }
        // A fixed count catches an overview with missing links; with none found, the loop above
        // would check nothing.
        EXPECT_EQ(links, 14) << folder;
    }
}

// Needs no window, so it uses no fixture. It compares file names one folder level deep and checks
// only that each exists, not its content.
TEST(HelpPagesBuilt, TheBuildPutsThePagesBesideTheProgram)
{
    for (const char* folder : {"doc_german", "doc_english"})
        for (const auto& page : std::filesystem::directory_iterator(kShipped + "/" + folder))
            EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(KELMO_PROGRAM_DIR) / folder / page.path().filename()))
                << page.path();
}

} // namespace
