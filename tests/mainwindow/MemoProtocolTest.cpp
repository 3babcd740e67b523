// The communication vuz memo: numbering, collapsed repetitions, the line
// limit with its page files, and saving.
#include "mainwindow/MemoProtocol.h"
#include "app/Optionen.h"
#include "app/Texts.h"
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/ReadOnlyFolder.h"

#include "platform/DialogScript.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"
#include "tests/support/UserInput.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QPlainTextEdit>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <regex>

namespace {

// A memo whose every change reaches its keeper, as on the vuz page.
class Memo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(Optionen, nullptr) << "the texts' ids stand in the lines"; }
    void Start(int maxLines, int blockSize, const std::string& prefix = "")
    {
        protocol = std::make_unique<CMemoProtocol>(&memo, prefix.empty() ? folder / "TextMemo" : prefix, maxLines, blockSize);
        QObject::connect(&memo, &QPlainTextEdit::textChanged, [this] { protocol->AddLines(); });
    }
    void Add(const std::string& line) { AddLine(&memo, line); }
    std::vector<std::string> Lines() const { return GetLines(&memo).Lines(); }
    std::vector<std::string> FileLines(const std::string& name) const
    {
        TStringList lines;
        EXPECT_TRUE(lines.LoadFromFile(folder / name)) << name;
        return lines.Lines();
    }

    TempDir folder;
    QPlainTextEdit memo;
    std::unique_ptr<CMemoProtocol> protocol;
};

TEST_F(Memo, NumbersEveryLineAcrossScrollOutAndFromOneAfterAClear)
{
    Start(10, 0);
    for (int i = 1; i <= 12; ++i)
        Add("line " + std::to_string(i));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines.front(), "3) line 3");
    EXPECT_EQ(lines.back(), "12) line 12");
    EXPECT_EQ(protocol->RemovedLines, 2);
    protocol->Clear();
    Add("after");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"1) after"}));
}

TEST_F(Memo, RepeatedBlocksCollapseIntoACounterLine)
{
    // Without a language the counter line shows its texts' ids.
    const std::string counter = "?1041? 1?1042?: ";
    struct Step {
        const char* line;
        std::vector<std::string> memo; // without the times of the counter line
        int repeats;
    };
    Start(1000, 1);
    const Step steps[] = {
        {"x", {"x"}, 0},
        {"x", {"x", counter + "1"}, 1},
        {"x", {"x", counter + "2 ( ?1039?: T  ?1040?: T )"}, 2},
        {"y", {"x", counter + "2 ( ?1039?: T  ?1040?: T )", "y"}, 0},
        {"y", {"x", counter + "2 ( ?1039?: T  ?1040?: T )", "y", counter + "1"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        Add(step.line);
        // The times are the clock's; their place is what counts.
        std::vector<std::string> lines = Lines();
        for (std::string& line : lines)
            line = std::regex_replace(line, std::regex(R"((\?1039\?: ).*(  \?1040\?: ).*( \)))"), "$1T$2T$3");
        EXPECT_EQ(lines, step.memo);
        EXPECT_EQ(protocol->RepeatCount, step.repeats);
    }
    EXPECT_FALSE(protocol->FirstRepeatTime.empty());
}

TEST_F(Memo, BlocksCollapseOnlyWhenTheWholeBlockRepeats)
{
    Start(1000, 3);
    for (const char* line : {"a", "b", "c", "a", "b"})
        Add(line);
    EXPECT_EQ(Lines().size(), 5u) << "five lines hold no repeated block of three";
    Add("c");
    EXPECT_EQ(Lines().size(), 4u);
    EXPECT_EQ(Lines()[3].rfind("?1041? 3?1042?: 1", 0), 0u);
}

TEST_F(Memo, PageFilesKeepTheLinesThatScrollOutAndNeverReplaceEarlierOnes)
{
    Start(10, 0);
    for (int i = 1; i <= 11; ++i)
        Add("L" + std::to_string(i));
    std::vector<std::string> page;
    for (int i = 1; i <= 11; ++i)
        page.push_back(std::to_string(i) + ") L" + std::to_string(i));
    EXPECT_EQ(FileLines("TextMemo_1x10.vuz"), page);
    EXPECT_EQ(Lines().front(), "2) L2");

    // After a clear (or in the next run) the numbering starts again: the
    // first page of the new lines goes beside the earlier one.
    protocol->Clear();
    for (int i = 1; i <= 11; ++i)
        Add("N" + std::to_string(i));
    EXPECT_EQ(FileLines("TextMemo_1x10.vuz"), page);
    EXPECT_EQ(FileLines("TextMemo_1x10(2).vuz").front(), "1) N1");
}

// Lines that go on coming write each page once, as the lines of a big
// project read from the tree do: the program's own page never makes the
// next one take a second name.
TEST_F(Memo, EachPageIsWrittenOnceAsTheLinesGoOn)
{
    Start(10, 0);
    for (int i = 1; i <= 31; ++i)
        Add("L" + std::to_string(i));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"TextMemo_1x10.vuz", "TextMemo_2x10.vuz", "TextMemo_3x10.vuz"}));
    const std::vector<std::string> second = FileLines("TextMemo_2x10.vuz");
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), "11) L11");
    EXPECT_EQ(second.back(), "21) L21");
}

// A page whose folder is not there (gone, or a file in its place) is said
// with the folder and the reason, once a page; its lines stay until the
// folder is there again and the next page holds them all.
TEST_F(Memo, APageIntoAMissingFolderSaysWhichFolderAndKeepsItsLines)
{
    struct Case {
        const char* folder;
        bool fileInItsPlace;
        int reason;
    };
    const Case cases[] = {{"missing", false, ENOENT}, {"plainfile", true, ENOTDIR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string place = folder / c.folder;
        if (c.fileInItsPlace) {
            ASSERT_TRUE(TStringList().SaveToFile(place));
        }
        ScopedDialogScript dialogs;
        if (!protocol)
            Start(10, 0, place + "/TextMemo");
        protocol->FilePrefix = place + "/TextMemo";
        protocol->Clear();
        for (int i = 1; i <= 14; ++i)
            Add("L" + std::to_string(i));
        ASSERT_EQ(dialogs.Asked().size(), 1u) << "one message for the page not written";
        EXPECT_EQ(dialogs.Last().Text, place + ": " + SystemReasonPhrase(c.reason));
        EXPECT_EQ(Lines().size(), 14u) << "no line scrolls out unwritten";
        EXPECT_FALSE(protocol->SaveToFile());
        EXPECT_EQ(dialogs.Asked().size(), 2u) << "the save says why it wrote nothing";

        if (c.fileInItsPlace)
            std::filesystem::remove(place);
        std::filesystem::create_directory(place);
        for (int i = 15; i <= 21; ++i)
            Add("L" + std::to_string(i));
        EXPECT_EQ(dialogs.Asked().size(), 2u);
        TStringList page;
        ASSERT_TRUE(page.LoadFromFile(place + "/TextMemo_2x10.vuz"));
        EXPECT_EQ(page[0], "1) L1");
        EXPECT_EQ(page[page.Count() - 1], "21) L21");
        EXPECT_EQ(Lines().size(), 10u);
    }
}

TEST_F(Memo, APageThatCannotBeWrittenSaysWhyAndKeepsItsLines)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs a full disk (root mounts one)";
    ScopedDialogScript dialogs;
    Start(10, 0, disk / "TextMemo");
    for (int i = 1; i <= 11; ++i)
        Add("L" + std::to_string(i));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Last().Text.find(disk / "TextMemo_1x10.vuz"), std::string::npos);
    EXPECT_NE(dialogs.Last().Text.find("No space left on device"), std::string::npos) << dialogs.Last().Text;
    EXPECT_EQ(Lines().size(), 11u) << "no line scrolls out unwritten";

    // No message for every further line; once there is room again, the
    // next page holds every line kept.
    for (int i = 12; i <= 15; ++i)
        Add("L" + std::to_string(i));
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    disk.Free();
    for (int i = 16; i <= 21; ++i)
        Add("L" + std::to_string(i));
    TStringList page;
    ASSERT_TRUE(page.LoadFromFile(disk / "TextMemo_2x10.vuz"));
    EXPECT_EQ(page[0], "1) L1");
    EXPECT_EQ(page[page.Count() - 1], "21) L21");
    EXPECT_EQ(Lines().size(), 10u);
}

// Lines held back after a page that could not be written stay when the
// prefix then names a folder that is not there: the next page is said again.
TEST_F(Memo, LinesHeldBackStayWhenThePrefixThenNamesAMissingFolder)
{
    ReadOnlyFolder shut;
    if (!shut.Available())
        GTEST_SKIP() << "needs a folder this user cannot write into";
    ScopedDialogScript dialogs;
    Start(10, 0, shut / "TextMemo");
    for (int i = 1; i <= 12; ++i)
        Add("L" + std::to_string(i));
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    ASSERT_EQ(Lines().size(), 12u);
    protocol->FilePrefix = folder / "gone/TextMemo";
    for (int i = 13; i <= 22; ++i)
        Add("L" + std::to_string(i));
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Last().Text, folder / "gone" + ": " + SystemReasonPhrase(ENOENT));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 22u) << "no line held back goes";
    EXPECT_EQ(lines.front(), "1) L1");
}

TEST_F(Memo, SaveNamesTheLinesReceived)
{
    Start(1000, 0);
    for (int i = 1; i <= 1234; ++i)
        Add("line");
    ASSERT_TRUE(protocol->SaveToFile());
    const std::vector<std::string> saved = FileLines("TextMemo_upto1234x1000.vuz");
    ASSERT_EQ(saved.size(), 1000u);
    EXPECT_EQ(saved.back(), "1234) line");
    EXPECT_TRUE(FileExists(folder / "TextMemo_1x1000.vuz"));
}

// The controls of the vuz page.
TEST_F(MainWindowTest, MemoPageControlsSetTheKeeper)
{
    TMainForm* form = CreateAndShow();
    CMemoProtocol& protocol = *form->MemoProtocol;
    struct Case {
        const char* typed;
        const char* shown;
        int maxLines;
    };
    const Case cases[] = {{"20", "20", 20}, {"5", "1000", 1000}, {"many", "1000", 1000}, {"10", "10", 10}};
    for (const Case& c : cases) {
        SetText(form->Edit_MaxMemoLines, c.typed);
        form->Edit_MaxMemoLinesExit();
        EXPECT_EQ(GetText(form->Edit_MaxMemoLines), c.shown) << c.typed;
        EXPECT_EQ(protocol.MaxLines, c.maxLines) << c.typed;
    }
    SetText(form->Edit_Logfilename, "Messung");
    EXPECT_EQ(protocol.FilePrefix, projects_ + "/TextMemo") << "only when the edit is left";
    form->Edit_LogfilenameExit();
    EXPECT_EQ(protocol.FilePrefix, projects_ + "/Messung");
    form->CB_scannedLines->setCurrentIndex(2);
    form->CB_scannedLinesChange();
    EXPECT_EQ(protocol.BlockSize, 2);
    EXPECT_EQ(GetItems(form->CB_scannedLines).Count(), 11);

    form->CB_scannedLines->setCurrentIndex(0);
    form->CB_scannedLinesChange();
    form->WriteVuz("COM1: open");
    form->Button_MemoSaveClick();
    EXPECT_TRUE(FileExists(projects_ + "/Messung_upto1x10.vuz"));
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(1226));
    form->Button_MemoClearClick();
    EXPECT_TRUE(GetLines(form->Memo).Lines().empty());
}

// "Speichern" with a prefix whose folder is not there, typed and left as the
// user does, names the missing folder with the system's reason, as a file
// that cannot be written is named, in either language; nothing is written.
TEST_F(MainWindowTest, SavingTheMemoIntoAMissingFolderSaysWhichFolder)
{
    TMainForm* form = CreateAndShow();
    // The recording mode shows the view pages with the memo's.
    UserClick(form->ModeButton_Monitor);
    Application->ProcessMessages();
    QTabWidget* pages = form->Pages_Visualisation;
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(form->PageMemo)).center());
    Application->ProcessMessages();
    ASSERT_EQ(pages->currentWidget(), form->PageMemo);
    form->WriteVuz("COM1: open");
    for (int language : {CTexts::German, CTexts::English}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        form->Edit_Logfilename->setFocus();
        UserKey(form->Edit_Logfilename, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(form->Edit_Logfilename, "nosuch/TextMemo");
        UserKey(form->Edit_Logfilename, Qt::Key_Tab);
        dialogs_.Clear();
        UserClick(form->Button_MemoSave);
        ASSERT_EQ(dialogs_.Asked().size(), 1u) << language;
        EXPECT_EQ(dialogs_.Last().Text, projects_ + "/nosuch: " + SystemReasonPhrase(ENOENT)) << language;
        EXPECT_FALSE(DirectoryExists(projects_ + "/nosuch"));
    }
}

// A prefix typed on the vuz page whose folder is not there: the page that
// would scroll out is said with the folder, and every line stays.
TEST_F(MainWindowTest, MemoLinesStayWhenThePrefixNamesAMissingFolder)
{
    TMainForm* form = CreateAndShow();
    UserClick(form->ModeButton_Monitor);
    Application->ProcessMessages();
    QTabWidget* pages = form->Pages_Visualisation;
    UserClick(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(form->PageMemo)).center());
    Application->ProcessMessages();
    for (auto [edit, typed] : {std::pair{form->Edit_Logfilename, "fehlt/TextMemo"}, std::pair{form->Edit_MaxMemoLines, "10"}}) {
        edit->setFocus();
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, typed);
        UserKey(edit, Qt::Key_Tab);
    }
    ASSERT_EQ(form->MemoProtocol->MaxLines, 10);
    dialogs_.Clear();
    for (int i = 1; i <= 14; ++i)
        form->WriteVuz("line " + std::to_string(i));
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Last().Text, projects_ + "/fehlt: " + SystemReasonPhrase(ENOENT));
    const std::vector<std::string> lines = GetLines(form->Memo).Lines();
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines.front(), "1) line 1");
}

} // namespace
