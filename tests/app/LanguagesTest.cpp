// Switching the language and reading language files.
#include "app/TextTable.h"
#include "app/Texts.h"
#include "platform/DialogScript.h"
#include "platform/Translations.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Switches CTexts between its built-in texts and a language file, with a fake host that supplies
// the program folder and counts the saves. A language file holds one text per line, and
// TextIndexMap turns a text id into the line's position. Switching to the file reads it if none is
// loaded; when it is missing, a message and an open dialog follow, whose answer the test has
// queued. The save count shows whether a switch was carried through.
class LanguageFakeHost : public LanguageHost {
public:
    explicit LanguageFakeHost(std::string folder) : folder_(std::move(folder)) {}
    std::string ProgramFolder() const override { return folder_; }
    void SaveSettings() override { ++Saves; }
    int Saves = 0;

private:
    std::string folder_;
};

class Languages : public ::testing::Test {
protected:
    Languages() : host(dir.Path()) { texts.Host = &host; }

    // A language file whose line 1411 position is "[autre...]".
    std::string WriteLanguageFile(const std::string& name, const std::string& other = "[autre...]")
    {
        std::string bytes;
        const int position = texts.TextIndexMap.Get(1411);
        // Positions count from 0, so the text needs that many filler lines before it: for position
        // 3, three lines of x and then the text.
        for (int i = 0; i < position; ++i)
            bytes += "x\r\n";
        bytes += other + "\r\n";
        WriteTestFile(dir / name, bytes);
        return dir / name;
    }

    // Declared before host because members are built in this order and host is given dir.Path().
    TempDir dir;
    LanguageFakeHost host;
    CTexts texts;
    ScopedDialogScript dialogs;
};

} // namespace

TEST_F(Languages, LanguageListAndDefaultAnswerInGerman)
{
    ASSERT_EQ(texts.LanguageList.Count(), 4);
    EXPECT_EQ(texts.LanguageList[0], "[default]");
    EXPECT_EQ(texts.LanguageList[1], "english");
    EXPECT_EQ(texts.LanguageList[2], "deutsch");
    EXPECT_EQ(texts.LanguageList[3], "[other...]");
    EXPECT_TRUE(texts.SetLanguage(CTexts::DefaultLanguage));
    EXPECT_EQ(texts.Language, CTexts::DefaultLanguage);
    EXPECT_EQ(texts.GetText(1411), "[andere...]");
    EXPECT_TRUE(texts.SetLanguage(CTexts::English));
    EXPECT_EQ(texts.GetText(1411), "[other...]");
    EXPECT_EQ(host.Saves, 2);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Languages, QtsOwnTextsFollowTheLanguage)
{
    // Qt's catalogue: German for [default] and deutsch, Qt's English for
    // english and for a language file.
    texts.LanguageFilePath = WriteLanguageFile("fr.language");
    // The order alternates between Qt's English and German, so each step has to change the
    // catalogue and a switch without effect is noticed.
    const std::pair<int, const char*> cases[] = {
        {CTexts::English, ""}, {CTexts::DefaultLanguage, "de"}, {CTexts::LanguageFile, ""}, {CTexts::German, "de"}};
    for (const auto& [language, code] : cases) {
        ASSERT_TRUE(texts.SetLanguage(language));
        EXPECT_EQ(QtTranslationsLanguage(), code) << language;
    }
    // The translations belong to the whole application, not to texts, so they are put back for the
    // tests that follow.
    UseQtTranslations("");
}

TEST_F(Languages, LanguageFileIsReadOnceAndKeptAcrossSwitches)
{
    texts.LanguageFilePath = WriteLanguageFile("fr.language");
    EXPECT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    EXPECT_EQ(texts.Language, CTexts::LanguageFile);
    EXPECT_EQ(texts.GetText(1411), "[autre...]");
    // Changing the file on the disk changes nothing until it is chosen again.
    WriteLanguageFile("fr.language", "[andere Datei]");
    EXPECT_TRUE(texts.SetLanguage(CTexts::English));
    EXPECT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    EXPECT_EQ(texts.GetText(1411), "[autre...]");
    // Each of the three switches saves, including the one that finds the file already loaded.
    EXPECT_EQ(host.Saves, 3);
    EXPECT_TRUE(dialogs.Asked().empty());
}

TEST_F(Languages, MissingFileAsksAndCancellingLeavesGerman)
{
    dialogs.AnswerCancel();
    EXPECT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    // Cancelling is not a failure: the switch ends in German, returns true and is saved once.
    EXPECT_EQ(texts.Language, CTexts::German);
    EXPECT_EQ(texts.LanguageFilePath, "");
    EXPECT_EQ(host.Saves, 1);
    ASSERT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].Kind, DialogKind::Message);
    EXPECT_EQ(dialogs.Asked()[0].Text, texts.GetText(1209, CTexts::German));
    const DialogRecord& open = dialogs.Asked()[1];
    EXPECT_EQ(open.Kind, DialogKind::OpenFile);
    // The title is in Windows-1252, where E4 is ä and FC is ü.
    EXPECT_EQ(open.File.Title, "W\xE4hle das gew\xFCnschte Sprachfile ...");
    EXPECT_EQ(open.File.Filter, "*.language|*.language");
    EXPECT_EQ(open.File.InitialDir, dir.Path());
    // With no path stored, the dialog is given the pattern in the program folder instead of a file
    // name.
    EXPECT_EQ(open.File.FileName, dir / "*.language");
    EXPECT_TRUE(dialogs.Problems().empty());
}

TEST_F(Languages, StoredLanguageFileGoneAsksInGermanThenTakesTheChosenFile)
{
    texts.Language = CTexts::LanguageFile;
    texts.LanguageFilePath = dir / "gone.language";
    const std::string chosen = WriteLanguageFile("new.language");
    dialogs.AnswerFile(chosen);
    EXPECT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    ASSERT_GE(dialogs.Asked().size(), 2u);
    EXPECT_EQ(dialogs.Asked()[0].Text, texts.GetText(1209, CTexts::German));
    // The lost file's path is offered again as the starting name.
    EXPECT_EQ(dialogs.Asked()[1].File.FileName, dir / "gone.language");
    EXPECT_EQ(texts.Language, CTexts::LanguageFile);
    EXPECT_EQ(texts.LanguageFilePath, chosen);
    EXPECT_EQ(texts.GetText(1411), "[autre...]");
    // Choosing the file and switching to it make one save together.
    EXPECT_EQ(host.Saves, 1);
}

TEST_F(Languages, UnreadableFileChangesNothingAndSaysSo)
{
    // A folder is chosen where a file was expected: it cannot be read.
    dialogs.AnswerFile(dir.Path());
    // Set directly and not through SetLanguage, so that the save count stays at 0.
    texts.Language = CTexts::English;
    EXPECT_FALSE(texts.SetLanguage(CTexts::LanguageFile));
    EXPECT_EQ(texts.Language, CTexts::English);
    EXPECT_EQ(texts.LanguageFileLines.Count(), 0);
    EXPECT_EQ(texts.LanguageFilePath, dir.Path()); // the dialog's choice stands
    EXPECT_EQ(host.Saves, 0);
    EXPECT_EQ(dialogs.Last().Kind, DialogKind::Message);
    EXPECT_NE(dialogs.Last().Text.find(dir.Path()), std::string::npos);
}

TEST_F(Languages, ChoosingAFileReplacesTheLoadedOneWithoutSaving)
{
    texts.LanguageFilePath = WriteLanguageFile("a.language", "[a]");
    ASSERT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    dialogs.AnswerFile(WriteLanguageFile("b.language", "[b]"));
    // Unlike a switch, which keeps the lines already loaded, this call reads the chosen file in
    // their place.
    EXPECT_EQ(texts.ChooseLanguageFile(), LanguageFileChoice::Chosen);
    EXPECT_EQ(texts.GetText(1411), "[b]");
    EXPECT_EQ(dialogs.Last().File.FileName, dir / "a.language");
    dialogs.AnswerCancel();
    EXPECT_EQ(texts.ChooseLanguageFile(), LanguageFileChoice::Cancelled);
    EXPECT_EQ(texts.LanguageFilePath, dir / "b.language");
    // The one save comes from SetLanguage above; neither the choice nor the cancelled one adds to
    // it.
    EXPECT_EQ(host.Saves, 1);
}
