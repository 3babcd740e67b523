// The import dialog offscreen with the simulator behind COM7: the data
// sources from the registry, device recognition and download of each device
// type, progress and automatic close, the replacement question and the
// erase, partial results, the text sources and the terminal buffer file.
#include "tests/device/ImportTestSupport.h"

#include "device/TerminalForm.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/WidgetText.h"
#include "tests/support/TempDir.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"
#include "tools/HandheldProfiles.h"
#include "tools/StockDevices.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/SpoiledAnswers.h"
#include "modules/ErrorCodes.h"
#include "modules/ErrorTexts.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>
#include <sys/stat.h>

namespace {

using devsim::Bytes;
using devsim::RawStreamBuilder;
using Values = std::vector<std::pair<std::string, std::string>>;

Bytes TwoGrids()
{
    return RawStreamBuilder()
        .Add("A", "Feuchteindex", 0x1234, {{1, 2}})
        .Add("B", "Feuchteindex", 0x1234, {{3}})
        .Build();
}

// Lets the window messages flow until done() or the limit (generous: only a
// fault reaches it).
void WaitFor(const std::function<bool()>& done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

class DialogSettingsTest : public ImportSettingsTest {
protected:
    void TearDown() override
    {
        TTerminalForm::SetPortListReader({});
        ImportSettingsTest::TearDown();
    }
    std::vector<std::string> SourceItems(TTerminalForm& form) const
    {
        std::vector<std::string> items;
        for (int i = 0; i < form.ComboBox_TerminalPort->count(); ++i)
            items.push_back(QStringToAnsi(form.ComboBox_TerminalPort->itemText(i)) + "=" +
                            std::to_string(form.ComboBox_TerminalPort->itemData(i).toInt()));
        return items;
    }
    void Choose(QComboBox* combo, int index)
    {
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    void ChooseSource(TTerminalForm& form, int number)
    {
        Choose(form.ComboBox_TerminalPort, form.ComboBox_TerminalPort->findData(number));
    }
    bool Has(const TTerminalForm& form, const std::string& line) const
    {
        for (const std::string& l : form.MemoLines())
            if (l == line)
                return true;
        return false;
    }
    ScopedDialogScript dialogs;
};

TEST_F(DialogSettingsTest, SourcesFromTheRegistryList)
{
    TTerminalForm form;
    const std::string dev = T(2038);
    const std::string file = T(2037) + "=-1";
    const std::string clip = T(2036) + "=-2";

    TTerminalForm::SetPortListReader([](Values& v) {
        v = {{"\\Device\\Serial_ttyS0", "COM1"},
             {"\\Device\\VCP_ttyUSB0", "COM5"},
             {"\\Device\\Serial_x", "COMX"},
             {"\\Device\\Serial_y", "LPT2"}};
        return true;
    });
    form.FormShow();
    EXPECT_EQ(SourceItems(form),
              (std::vector<std::string> {dev + "COM1=1", dev + "COM5 " + T(2053) + "=5", file, clip}));
    EXPECT_EQ(form.ComboBox_TerminalPort->currentIndex(), 0) << "the settings' port COM1 is preselected";

    // A key that cannot be opened gives no port; a list that cannot be read
    // gives COM1 to COM8.
    form.SourceText.clear();
    form.ComboBox_TerminalPort->setCurrentIndex(-1);
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.FormShow();
    EXPECT_EQ(SourceItems(form), (std::vector<std::string> {file, clip}));
    EXPECT_EQ(form.ComboBox_TerminalPort->currentIndex(), -1);
    EXPECT_FALSE(form.Button_load->isEnabled());

    TTerminalForm::SetPortListReader([](Values& v) -> bool {
        v = {{"\\Device\\Serial_ttyS0", "COM1"}};
        throw std::runtime_error("registry");
    });
    form.FormShow();
    ASSERT_EQ(form.ComboBox_TerminalPort->count(), 10);
    EXPECT_EQ(SourceItems(form)[7], dev + "COM8=8");
    EXPECT_EQ(SourceItems(form)[8], file);
    EXPECT_EQ(form.ComboBox_TerminalPort->maxVisibleItems(), 10) << "the drop-down shows every source";
}

// The source chosen before a change of language stays chosen when the
// dialog shows again, although its item now reads in the other language.
TEST_F(DialogSettingsTest, ChosenSourceStaysChosenAfterALanguageSwitch)
{
    TTerminalForm::SetPortListReader([](Values& v) {
        v = {{"\\Device\\Serial_ttyS0", "COM1"}, {"\\Device\\Serial_ttyS2", "COM3"}};
        return true;
    });
    for (const int source : {3, int(TTerminalForm::SourceClipboard)}) {
        SCOPED_TRACE(source);
        Optionen->SetLanguage(CTexts::German);
        TTerminalForm form;
        form.show();
        form.ComboBox_Terminaltype->setCurrentIndex(0);
        ChooseSource(form, source);
        const auto chosen = [&] { return form.ComboBox_TerminalPort->currentData().toInt(); };
        ASSERT_EQ(chosen(), source);
        const QString german = form.ComboBox_TerminalPort->currentText();
        form.hide();

        Optionen->SetLanguage(CTexts::English);
        Optionen->LocaliseControls(&form);
        form.show();
        EXPECT_EQ(chosen(), source);
        EXPECT_NE(form.ComboBox_TerminalPort->currentText(), german) << "the item reads in English";
        EXPECT_TRUE(form.Button_load->isEnabled());
        form.hide();
    }
    Optionen->SetLanguage(CTexts::German);
}

// Every source and device type reads whole in the closed boxes, in both
// languages, also after the language changed while the dialog was hidden.
TEST_F(DialogSettingsTest, TheSourcesAndTypesReadWholeInBothLanguages)
{
    TTerminalForm::SetPortListReader([](Values& v) {
        v = {{"\\Device\\VCP_ttyUSB0", "COM5"}};
        return true;
    });
    TTerminalForm form;
    for (int language : {CTexts::German, CTexts::English, CTexts::German}) {
        SCOPED_TRACE(language);
        Optionen->SetLanguage(language);
        Optionen->LocaliseControls(&form);
        form.show();
        QApplication::processEvents();
        EXPECT_EQ(CutComboItems(&form), std::vector<std::string>{});
        form.hide();
    }
}

TEST_F(DialogSettingsTest, ClipboardSourceImportsIntoTheBufferFileAndCloses)
{
    PortTestClock clock(PortTestClock::TimersOnThisClock);
    TTerminalForm form;
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.show();
    form.ComboBox_Terminaltype->setCurrentIndex(1);
    ChooseSource(form, TTerminalForm::SourceClipboard);
    EXPECT_EQ(form.ComboBox_Terminaltype->currentIndex(), -1);
    EXPECT_FALSE(form.ComboBox_Terminaltype->isEnabled());
    EXPECT_FALSE(form.Label_DeviceType->isEnabled());
    EXPECT_TRUE(form.Button_load->isEnabled());
    ASSERT_TRUE(form.Converter);
    EXPECT_EQ(form.Converter->Mode, ConverterTextTable);

    // An empty clipboard.
    QApplication::clipboard()->clear();
    form.Button_loadClick(form.Button_load);
    EXPECT_EQ(form.MemoLines(), (std::vector<std::string> {T(2049), T(2020)}));
    EXPECT_FALSE(form.AutoHide->Active());

    QApplication::clipboard()->setText("1;2\n3;4");
    form.Button_loadClick(form.Button_load);
    ASSERT_EQ(form.MemoLines().size(), 2u);
    EXPECT_EQ(form.MemoLines()[1], T(2010));
    ASSERT_TRUE(form.DeviceFile);
    ASSERT_EQ(form.DeviceFile->Fields.size(), 1u);
    EXPECT_EQ(form.DeviceFile->FileName, Optionen->TerminalBuffer);
    EXPECT_TRUE(form.Button_load->isEnabled());
    EXPECT_FALSE(form.Button_clear->isEnabled()) << "a table has nothing to erase";

    // The automatic close after 1000 ms, with the answer OK.
    EXPECT_TRUE(form.AutoHide->Active());
    clock.Advance(999);
    EXPECT_TRUE(form.isVisible());
    clock.Advance(1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_FALSE(form.AutoHide->Active());
}

// Each showing of the dialog starts a fresh converter; an import not stored
// in a project is still in the buffer file, and the next import asks before
// it replaces it. No keeps it; Yes replaces it.
TEST_F(DialogSettingsTest, ASecondImportAsksBeforeItReplacesTheFirst)
{
    TTerminalForm form;
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    const auto importClipboard = [&](const char* text) {
        form.show();
        ChooseSource(form, TTerminalForm::SourceClipboard);
        QApplication::clipboard()->setText(text);
        UserClick(form.Button_load);
        form.AutoHide->Stop();
        form.hide();
    };
    const auto bufferValue = [&] {
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, *std::make_unique<int>().get()));
        return file && file->Fields.size() == 1 ? file->Fields[0]->Layers[0]->Values[0][0] : NV;
    };
    importClipboard("1;2\n3;4");
    EXPECT_TRUE(dialogs.Asked().empty()) << "nothing to lose yet";
    EXPECT_EQ(bufferValue(), 1);

    dialogs.AnswerButton(MsgAnswer::No);
    importClipboard("7;8\n9;10");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2021));
    EXPECT_EQ(form.MemoLines().back(), T(2020));
    EXPECT_EQ(bufferValue(), 1) << "the first import is kept";

    dialogs.AnswerButton(MsgAnswer::Yes);
    importClipboard("7;8\n9;10");
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_EQ(bufferValue(), 7);
    EXPECT_TRUE(dialogs.Problems().empty());
}

TEST_F(DialogSettingsTest, TextFileSourceRemembersItsFolder)
{
    TTerminalForm form;
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.FormShow();
    ChooseSource(form, TTerminalForm::SourceTextFile);

    dialogs.AnswerCancel();
    form.Button_loadClick(form.Button_load);
    EXPECT_EQ(form.MemoLines(), (std::vector<std::string> {T(2039), T(2020)}));
    EXPECT_EQ(form.TextFolder, "\\");

    const std::string table = Tmp / "tables/wall.txt";
    ForceDirectories(Tmp / "tables");
    WriteTestFile(table, "5 6 7\r\n8 9 10\r\n");
    dialogs.AnswerFile(table);
    form.Button_loadClick(form.Button_load);
    EXPECT_EQ(dialogs.Last().File.Filter, "*.*|*.*|*.txt|*.txt|*.csv|*.csv");
    EXPECT_EQ(form.TextFolder, Tmp / "tables/");
    EXPECT_EQ(form.MemoLines().back(), T(2010));
    ASSERT_TRUE(form.DeviceFile);
    EXPECT_EQ(form.DeviceFile->Fields.size(), 1u);

    // A file without a table keeps the previous buffer file.
    WriteTestFile(table, "abc\r\n");
    dialogs.AnswerFile(table);
    form.Button_loadClick(form.Button_load);
    EXPECT_EQ(form.MemoLines().back(), T(2045));
    EXPECT_FALSE(form.AutoHide->Active());
    EXPECT_EQ(form.DeviceFile->Fields.size(), 1u);
    EXPECT_TRUE(dialogs.Problems().empty());
}

// Spreadsheets and editors write tables with a byte-order mark (UTF-8, or
// UTF-16 in either byte order): the file is read in its encoding, and the
// table is imported as from a plain file, read back from the buffer file.
TEST_F(DialogSettingsTest, TextFilesWithAByteOrderMarkAreReadInTheirEncoding)
{
    const auto utf16 = [](const std::u16string& text, bool little) {
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char16_t unit : text) {
            const char low = static_cast<char>(unit & 0xFF);
            const char high = static_cast<char>(unit >> 8);
            bytes += little ? std::string {low, high} : std::string {high, low};
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::vector<double>> columns;
    };
    const Case cases[] = {
        {"UTF-8, semicolons", "\xEF\xBB\xBF" "1;2;3\r\n4;5;6\r\n", {{1, 4}, {2, 5}, {3, 6}}},
        {"UTF-16 little-endian, tabs", utf16(u"1\t2\r\n3\t4\r\n", true), {{1, 3}, {2, 4}}},
        {"UTF-16 big-endian, blanks", utf16(u"7 8\r\n9 1\r\n", false), {{7, 9}, {8, 1}}},
        {"without a mark", "5;6\r\n7;8\r\n", {{5, 7}, {6, 8}}},
    };
    const std::string table = Tmp / "table.csv";
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteTestFile(Optionen->TerminalBuffer, "322 0\r\n");
        TTerminalForm form;
        form.show();
        ChooseSource(form, TTerminalForm::SourceTextFile);
        WriteTestFile(table, c.bytes);
        dialogs.AnswerFile(table);
        UserClick(form.Button_load);
        EXPECT_EQ(form.MemoLines().back(), T(2010));
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->Fields.size(), 1u);
        std::vector<std::vector<double>> columns;
        for (const CDoubleVector& column : file->Fields[0]->Layers[0]->Values)
            columns.emplace_back(column.begin(), column.end());
        EXPECT_EQ(columns, c.columns);
    }
    EXPECT_TRUE(dialogs.Problems().empty());
}

// A text import that fails says what failed in place of its reading line,
// as the memo shows it: a text that gives no table, an empty file, an
// import the user keeps out, a buffer file that cannot be written. The
// download's unknown percentage is no part of it.
TEST_F(DialogSettingsTest, AFailedTextImportSaysWhatFailedInPlaceOfItsReadingLine)
{
    const std::string table = Tmp / "table.txt";
    const std::string buffer = Optionen->TerminalBuffer;
    struct Case {
        const char* name;
        int source;
        const char* text; // of the clipboard or the file
        bool replaceKept; // the buffer holds an import, which the user keeps
        std::string bufferPath;
        std::vector<std::string> memo;
    };
    const std::string summary = T(2047) + " 2 " + T(2048) + "(2x1)";
    const Case cases[] = {
        {"clipboard of letters", TTerminalForm::SourceClipboard, "abcdef", false, buffer, {T(2045)}},
        {"file of letters", TTerminalForm::SourceTextFile, "abc\r\n", false, buffer, {T(2039), T(2045)}},
        {"empty file", TTerminalForm::SourceTextFile, "", false, buffer, {T(2039), EmptyTableText()}},
        {"import kept out", TTerminalForm::SourceClipboard, "5;6", true, buffer, {T(2020)}},
        {"buffer file not writable", TTerminalForm::SourceClipboard, "5;6", false, Tmp / "missing/buffer.qel",
         {summary, T(6212) + Tmp / "missing/buffer.qel"}},
    };
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Optionen->TerminalBuffer = buffer;
        WriteTestFile(buffer, "322 0\r\n");
        TTerminalForm form;
        form.show();
        if (c.replaceKept) {
            ChooseSource(form, TTerminalForm::SourceClipboard);
            QApplication::clipboard()->setText("1;2");
            UserClick(form.Button_load);
            ASSERT_EQ(form.MemoLines().back(), T(2010));
            form.AutoHide->Stop();
            dialogs.AnswerButton(MsgAnswer::No);
        }
        Optionen->TerminalBuffer = c.bufferPath;
        ChooseSource(form, c.source);
        if (c.source == TTerminalForm::SourceClipboard) {
            QApplication::clipboard()->setText(c.text);
        } else {
            WriteTestFile(table, c.text);
            dialogs.AnswerFile(table);
        }
        UserClick(form.Button_load);
        EXPECT_EQ(form.MemoLines(), c.memo);
        EXPECT_FALSE(form.AutoHide->Active());
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }
    Optionen->TerminalBuffer = buffer;
    EXPECT_TRUE(dialogs.Problems().empty());
}

// A text file chosen in the dialog that cannot be read as one (a named pipe,
// a folder, a file gone in the meantime) is refused with its own reason, in
// the interface's language, as the command line refuses it; the line is not
// blamed, the dialog stays open and the buffer file keeps what it held.
TEST_F(DialogSettingsTest, ATextFileThatCannotBeReadIsRefusedWithItsOwnReason)
{
    const std::string pipe = Tmp / "pipe.txt";
    ASSERT_EQ(::mkfifo(NativePath(pipe).c_str(), 0600), 0);
    const std::string folder = Tmp / "folder.txt";
    ForceDirectories(folder);
    struct Case {
        int language;
        std::string file;
        const char* reason;
    };
    const Case cases[] = {
        {CTexts::German, pipe, "Die Datei kann nicht gelesen werden: Sie ist keine gew\xF6hnliche Datei"},
        {CTexts::English, pipe, "The file cannot be read: It is no ordinary file"},
        {CTexts::German, folder, "Die Datei kann nicht gelesen werden: Unter ihrem Namen steht ein Ordner."},
        {CTexts::German, Tmp / "gone.txt", "Die Datei kann nicht gelesen werden: Sie oder ihr Ordner ist nicht (mehr) da."},
    };
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    WriteTestFile(Optionen->TerminalBuffer, "322 0\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " " + c.reason);
        Optionen->SetLanguage(c.language);
        TTerminalForm form;
        form.show();
        UserStepComboTo(form.ComboBox_TerminalPort, form.ComboBox_TerminalPort->findData(TTerminalForm::SourceTextFile));
        ASSERT_EQ(form.ComboBox_TerminalPort->currentData().toInt(), TTerminalForm::SourceTextFile);
        dialogs.AnswerFile(c.file);
        UserClick(form.Button_load);
        const std::vector<std::string> memo = form.MemoLines();
        ASSERT_EQ(memo.size(), 2u);
        EXPECT_EQ(memo[0], T(2039));
        EXPECT_EQ(memo[1].rfind(c.reason, 0), 0u) << memo[1];
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.AutoHide->Active());
        EXPECT_TRUE(form.Button_load->isEnabled());
        ASSERT_TRUE(form.DeviceFile);
        EXPECT_TRUE(form.DeviceFile->Fields.empty());
    }
    Optionen->SetLanguage(CTexts::German);
    EXPECT_TRUE(dialogs.Problems().empty());
}

// The field is a full matrix: one long line over many short ones asks for
// far more cells than the text holds. Such a table is refused with its size
// and the most it may be, before its matrix grows, and the buffer file keeps
// what it held.
TEST_F(DialogSettingsTest, ATextTableFarLargerThanItsTextIsRefusedWithItsSize)
{
    constexpr int columns = 2100;
    constexpr int rows = 2101; // 4.4 million cells from a text of 8 KB
    std::string text;
    for (int c = 0; c < columns; ++c)
        text += c ? ";1" : "1";
    text += "\r\n";
    for (int r = 1; r < rows; ++r)
        text += "2\r\n";
    const std::string table = Tmp / "ragged.csv";
    WriteTestFile(table, text);
    WriteTestFile(Optionen->TerminalBuffer, "322 0\r\n");

    TTerminalForm form;
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.show();
    ChooseSource(form, TTerminalForm::SourceTextFile);
    dialogs.AnswerFile(table);
    UserClick(form.Button_load);
    EXPECT_EQ(form.MemoLines().back(),
              T(2048) + "(" + std::to_string(columns) + "x" + std::to_string(rows) + ") " + T(971) + "4194304");
    EXPECT_EQ(form.Converter->Status, ConverterNoTable);
    EXPECT_TRUE(form.Converter->Results.empty());
    EXPECT_FALSE(form.AutoHide->Active());
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(Optionen->TerminalBuffer, kept));
    EXPECT_TRUE(kept == "322 0\r\n") << "the buffer file now holds " << kept.size() << " bytes";

    // A full table of the same text size is read whole.
    text.clear();
    for (int r = 0; r < 300; ++r)
        text += "1;2;3;4;5;6;7;8;9\r\n";
    WriteTestFile(table, text);
    dialogs.AnswerFile(table);
    UserClick(form.Button_load);
    EXPECT_EQ(form.MemoLines().back(), T(2010));
    ASSERT_TRUE(form.DeviceFile);
    ASSERT_EQ(form.DeviceFile->Fields.size(), 1u);
    EXPECT_EQ(form.DeviceFile->Fields[0]->Columns, 9);
}

TEST_F(DialogSettingsTest, TextFileImportLetsMessagesThroughWhileWritingAndReadingBack)
{
    constexpr int columns = 12;
    std::string text;
    for (int r = 0; r < 40; ++r) {
        for (int c = 0; c < columns; ++c)
            text += (c ? ";" : "") + std::to_string(r * columns + c) + ".25";
        text += "\r\n";
    }
    const std::string table = Tmp / "big.txt";
    WriteTestFile(table, text);

    TTerminalForm form;
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.show();
    ChooseSource(form, TTerminalForm::SourceTextFile);
    const CQelDatei* before = form.DeviceFile.get();

    // A timer that fires on every turn of the event loop notes in which step
    // of the import the turn came and what the memo's last line said, and
    // tries to start a second load there.
    int writeTurns = 0, readTurns = 0;
    bool loadLocked = true;
    std::vector<std::string> writeProgress, readProgress;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!form.Converter || form.Converter->Results.empty())
            return;
        std::vector<std::string>* progress = nullptr;
        if (!form.Converter->ResultsSaved) {
            ++writeTurns;
            progress = &writeProgress;
        } else if (form.DeviceFile.get() == before) {
            ++readTurns;
            progress = &readProgress;
        } else {
            return;
        }
        if (progress->empty() || progress->back() != form.MemoLines().back())
            progress->push_back(form.MemoLines().back());
        loadLocked = loadLocked && !form.Button_load->isEnabled();
    });
    turn.start(0);
    SteppingClock clock;
    SetClockSource(&clock);
    dialogs.AnswerFile(table);
    form.Button_loadClick(form.Button_load);
    SetClockSource(nullptr);
    turn.stop();

    // One turn between the steps and one per column in each.
    EXPECT_GT(writeTurns, columns) << "the window answers while the buffer file is written";
    EXPECT_GT(readTurns, columns) << "the window answers while the buffer file is read back";
    EXPECT_TRUE(loadLocked) << "no second load can start meanwhile";
    // The memo's last line tells how far both steps are, the write in the
    // first half and the read-back in the second, never going back.
    auto percents = [this](const std::vector<std::string>& lines) {
        std::vector<int> out;
        const std::string head = T(2009) + " ";
        for (const std::string& line : lines) {
            EXPECT_EQ(line.rfind(head, 0), 0u) << line;
            EXPECT_EQ(line.substr(line.size() - 2), " %") << line;
            out.push_back(std::atoi(line.c_str() + std::min(head.size(), line.size())));
        }
        return out;
    };
    const std::vector<int> writing = percents(writeProgress), reading = percents(readProgress);
    EXPECT_GT(writing.size(), 2u) << "the memo moves while the buffer file is written";
    EXPECT_GT(reading.size(), 2u) << "the memo moves while the buffer file is read back";
    ASSERT_FALSE(writing.empty() || reading.empty());
    EXPECT_TRUE(std::is_sorted(writing.begin(), writing.end()) && std::is_sorted(reading.begin(), reading.end()));
    EXPECT_LE(writing.back(), 50);
    EXPECT_GE(reading.front(), writing.back());
    EXPECT_GE(reading.back(), 90);
    EXPECT_EQ(form.MemoLines().back(), T(2010));
    EXPECT_EQ(form.MemoLines().size(), 2u) << "the summary and text 2010, as before";
    ASSERT_TRUE(form.DeviceFile);
    ASSERT_EQ(form.DeviceFile->Fields.size(), 1u);
    EXPECT_EQ(form.DeviceFile->Fields[0]->Columns, columns);
    EXPECT_EQ(form.DeviceFile->Fields[0]->Rows, 40);
    EXPECT_TRUE(form.Button_load->isEnabled());
}

TEST_F(DialogSettingsTest, BufferFileMissingFolderIsRelocated)
{
    Optionen->TerminalBuffer = Tmp / "gone/TerminalBuffer.qel";
    TTerminalForm form;
    ASSERT_TRUE(form.DeviceFile);
    std::string appData;
    ASSERT_TRUE(GetSpecialFolderPath(SpecialFolder::AppData, false, appData));
    const std::string moved = appData + "/Quendra/KelmoTools/TerminalBuffer.qel";
    EXPECT_EQ(Optionen->TerminalBuffer, moved);
    EXPECT_EQ(form.DeviceFile->FileName, moved);
    EXPECT_TRUE(form.DeviceFile->Fields.empty());
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2057) + "TerminalBuffer.qel" + T(2051) + "\n\n" + Tmp / "gone/" + "\n\n" +
                                       T(2052) + "\n\n" + moved);
}

// A buffer file that cannot be written anew (the user made it read-only) is
// named with the system's reason, as the other failed writes are.
TEST_F(DialogSettingsTest, ABufferFileThatCannotBeMadeIsNamedWithTheSystemsReason)
{
    const std::string path = Optionen->TerminalBuffer;
    WriteTestFile(path, "322 garbage that is no project\r\n");
    ::chmod(path.c_str(), 0444);
    TTerminalForm form;
    EXPECT_FALSE(form.DeviceFile);
    ASSERT_FALSE(dialogs.Asked().empty());
    // The system's reason as the German interface words it.
    EXPECT_EQ(dialogs.Last().Text, T(2058) + "\n\n" + path + "\n\nZugriff verweigert");
    ::chmod(path.c_str(), 0644);
}

TEST_F(DialogSettingsTest, UnreadableBufferFileIsKeptBeforeItIsEmptied)
{
    const std::string path = Optionen->TerminalBuffer;
    WriteTestFile(path, "322 garbage that is no project\r\n");
    TTerminalForm form;
    ASSERT_TRUE(form.DeviceFile);
    EXPECT_TRUE(form.DeviceFile->Fields.empty());
    EXPECT_EQ(Optionen->TerminalBuffer, path);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".bak", kept));
    EXPECT_EQ(kept, "322 garbage that is no project\r\n");
    std::string now;
    ASSERT_TRUE(ReadWholeFile(path, now));
    EXPECT_EQ(now, "322 0\r\n");

    // A second unreadable file does not overwrite the first copy.
    WriteTestFile(path, "322 more garbage\r\n");
    TTerminalForm again;
    ASSERT_TRUE(ReadWholeFile(path + ".bak2", kept));
    EXPECT_EQ(kept, "322 more garbage\r\n");

    // A file that opens but was not read whole is kept before an import
    // replaces it.
    WriteTestFile(path, "not a project\r\n");
    TTerminalForm third;
    ASSERT_TRUE(third.DeviceFile);
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    third.FormShow();
    ChooseSource(third, TTerminalForm::SourceClipboard);
    QApplication::clipboard()->setText("1;2");
    third.Button_loadClick(third.Button_load);
    ASSERT_TRUE(ReadWholeFile(path + ".bak3", kept));
    EXPECT_EQ(kept, "not a project\r\n");
    ASSERT_TRUE(third.DeviceFile);
    EXPECT_EQ(third.DeviceFile->Fields.size(), 1u);
}

// A buffer file one of whose fields did not read (its header damaged; its
// lines are kept to be written back) is kept as a copy before an import
// replaces it, as a file cut short is.
TEST_F(DialogSettingsTest, ABufferWithOneDamagedFieldIsKeptBeforeAnImportReplacesIt)
{
    const std::string path = Optionen->TerminalBuffer;
    {
        CQelDatei imported(path);
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(imported.AddField());
    }
    std::string damaged;
    ASSERT_TRUE(ReadWholeFile(path, damaged));
    const std::size_t second = damaged.find("\r\nnew_field(1)|") + 2;
    damaged.replace(second, damaged.find("\r\n", second) - second, "new_field(1)|x");
    WriteTestFile(path, damaged);
    TTerminalForm form;
    ASSERT_TRUE(form.DeviceFile);
    EXPECT_EQ(form.DeviceFile->Fields.size(), 3u);
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.show();
    ChooseSource(form, TTerminalForm::SourceClipboard);
    QApplication::clipboard()->setText("1;2");
    dialogs.AnswerButton(MsgAnswer::Yes);
    UserClick(form.Button_load);
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".bak", kept));
    EXPECT_EQ(kept, damaged);
    ASSERT_TRUE(form.DeviceFile);
    EXPECT_EQ(form.DeviceFile->Fields.size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2058) + "\n\n" + path + "\n\n" + T(2052) + "\n\n" + path + ".bak");
    form.hide();
}

// A damaged buffer file may hold an earlier import: it is replaced only
// once a copy is kept, and the user is told where the copy is. When no copy
// can be made (here every name for one is taken), the file stays as it is,
// an import does not overwrite it either, and the user is told why.
TEST_F(DialogSettingsTest, ADamagedBufferFileIsNeverOverwrittenWithoutItsCopy)
{
    const std::string path = Optionen->TerminalBuffer;
    const std::string damaged = "322 garbage that is no project\r\n";
    WriteTestFile(path, damaged);
    WriteTestFile(path + ".bak", "an older copy\r\n");
    for (int n = 2; n < 1000; ++n)
        WriteTestFile(path + ".bak" + std::to_string(n), "an older copy\r\n");
    const auto fileNow = [&] {
        std::string text;
        EXPECT_TRUE(ReadWholeFile(path, text));
        return text;
    };

    TTerminalForm form;
    EXPECT_EQ(fileNow(), damaged);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text.rfind(T(2058) + "\n\n" + path + "\n\n" + T(6212), 0), 0u) << dialogs.Last().Text;

    // An import would overwrite it: the import is not stored.
    TTerminalForm::SetPortListReader([](Values&) { return false; });
    form.show();
    ChooseSource(form, TTerminalForm::SourceClipboard);
    QApplication::clipboard()->setText("1;2");
    UserClick(form.Button_load);
    EXPECT_EQ(fileNow(), damaged);
    EXPECT_EQ(dialogs.Asked().size(), 2u);
    EXPECT_NE(form.MemoLines().back(), T(2010));
    form.hide();

    // Once a name is free, the copy is made there and named to the user.
    ::remove((path + ".bak7").c_str());
    dialogs.Clear();
    TTerminalForm later;
    std::string kept;
    ASSERT_TRUE(ReadWholeFile(path + ".bak7", kept));
    EXPECT_EQ(kept, damaged);
    EXPECT_EQ(fileNow(), "322 0\r\n");
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2058) + "\n\n" + path + "\n\n" + T(2052) + "\n\n" + path + ".bak7");
}

// ---------------------------------------------------------------- devices

class DialogDeviceTest : public ImportDeviceTest {
protected:
    void SetUp() override
    {
        ImportDeviceTest::SetUp();
        Optionen->PortIndex = kCom - 1;
        NewDialog();
        // The clock stands still: a wait that nothing but its time-out ends
        // (a raw stream's silence, a request left unanswered) ends once the
        // device has said all it will.
        testClock.TimeOutWhenQuiet(sim, port);
    }
    // The dialog made anew on the main port.
    void NewDialog()
    {
        form = std::make_unique<TTerminalForm>();
        form->SetPorts(&port, nullptr);
    }
    // The same over an empty buffer file.
    void NewDialogOverAnEmptyBuffer()
    {
        WriteTestFile(Optionen->TerminalBuffer, "322 0\r\n");
        NewDialog();
    }
    void TearDown() override
    {
        form.reset();
        testClock.EndWatches();
        ImportDeviceTest::TearDown();
    }
    // Shows the dialog with the simulator's port preselected and a type.
    void Prepare(int type)
    {
        form->show();
        ASSERT_EQ(form->ComboBox_TerminalPort->currentData().toInt(), kCom);
        form->ComboBox_Terminaltype->setCurrentIndex(type);
        Q_EMIT form->ComboBox_Terminaltype->activated(type);
        ASSERT_TRUE(form->Converter);
        ASSERT_EQ(form->Converter->Mode, ConverterRawHandheld + type);
        form->Converter->RawSilenceMs = 300;
    }
    bool Has(const std::string& line) const
    {
        for (const std::string& l : form->MemoLines())
            if (l == line)
                return true;
        return false;
    }
    // The next import replaces the fields of an earlier one that the buffer
    // file holds: the user lets it (the question 2021 is answered Yes).
    // Returns whether it was to be asked.
    bool LetReplaceTheEarlierImport()
    {
        const bool holds = form->DeviceFile && !form->DeviceFile->Fields.empty();
        if (holds)
            dialogs.AnswerButton(MsgAnswer::Yes);
        return holds;
    }

    // The memo's lines up to the failure: where the data sets read whole
    // were taken, the last line says how many the buffer file now holds
    // (dataSets; -1: one field each), and goes.
    std::vector<std::string> MemoUpToTheFailure(int dataSets = -1)
    {
        std::vector<std::string> lines = form->MemoLines();
        if (form->Converter && form->Converter->PartialResults && form->DeviceFile) {
            const size_t count = dataSets >= 0 ? static_cast<size_t>(dataSets) : form->DeviceFile->Fields.size();
            EXPECT_EQ(lines.back(), "\xDC" "bernommene vollst\xE4ndig gelesene Datens\xE4tze: "
                                        + std::to_string(count));
            lines.pop_back();
        }
        // What the failure cost follows it, named line by line.
        if (form->Converter)
            for (auto lost = form->Converter->Lost.rbegin(); lost != form->Converter->Lost.rend(); ++lost) {
                EXPECT_FALSE(lines.empty());
                if (lines.empty())
                    break;
                EXPECT_EQ(lines.back(), *lost);
                lines.pop_back();
            }
        return lines;
    }

    // The memo of a download that failed: never a success, the reading line
    // at " ?? %" and then failure; the dialog does not close itself.
    void ExpectFailedDownload(const std::string& failure, int dataSets = -1)
    {
        const std::vector<std::string> lines = MemoUpToTheFailure(dataSets);
        EXPECT_FALSE(Has(T(2010))) << "success shown";
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[lines.size() - 2], T(2009) + " ?? %");
        EXPECT_EQ(lines.back(), failure);
        EXPECT_FALSE(form->AutoHide->Active());
    }

    // The stock Kelmo640 (serial 4711) with dataSets data sets, the single
    // values closing the last.
    static void StockHandheld(devsim::FramedHandheld& handheld, int dataSets)
    {
        devsim::StockContent content;
        content.dataSets = dataSets;
        handheld.SetSerial(4711);
        handheld.SetDataSets(devsim::StockHandheldSets(content));
    }

    // The names of the fields the terminal buffer file holds, as read from disk.
    std::vector<std::string> BufferFieldNames() const
    {
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        EXPECT_TRUE(file) << error;
        std::vector<std::string> names;
        if (file)
            for (const CMessfeld* field : file->Fields)
                names.push_back(field->Name);
        return names;
    }

    // The dialog's timers run on it.
    PortTestClock testClock {PortTestClock::TimersOnThisClock};
    ScopedDialogScript dialogs;
    std::unique_ptr<TTerminalForm> form;
};

TEST_F(DialogDeviceTest, RawHandheldDownloadWithProgressThenClose)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    Prepare(0);
    EXPECT_EQ(QStringToAnsi(form->ComboBox_TerminalPort->currentText()), T(2038) + "COM7");
    form->Converter->RawSilenceMs = 1200; // long enough for the progress timer to tick

    // Every last line the memo shows, with the time it came.
    std::vector<std::pair<std::string, uint64_t>> seen;
    QObject::connect(form->MemoTerminalState, &QPlainTextEdit::textChanged, form.get(), [&] {
        if (!form->MemoLines().empty())
            seen.emplace_back(form->MemoLines().back(), testClock.TickMs());
    });
    form->Button_loadClick(form->Button_load);

    EXPECT_FALSE(form->AskForProgress->Active());
    const auto shown = [&](const std::string& line) {
        return std::find_if(seen.begin(), seen.end(), [&](const auto& s) { return s.first == line; });
    };
    const auto reading = shown(T(2009));
    const auto progress = shown(T(2009) + " " + form->Converter->ProgressText);
    ASSERT_NE(progress, seen.end()) << "the progress timer showed the converter's progress";
    ASSERT_NE(reading, seen.end());
    EXPECT_EQ(progress->second - reading->second, 750u) << "the progress shows 750 ms after the reading started";
    const std::vector<std::string> lines = form->MemoLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], T(2009) + " 100 %");
    EXPECT_EQ(lines.back(), T(2010));
    EXPECT_TRUE(Has(T(2033)));
    EXPECT_EQ(form->DeviceText, T(2004).substr(0, T(2004).find('#')) + "@COM7");
    EXPECT_FALSE(port.Connected);
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields.size(), 2u);
    EXPECT_TRUE(form->AutoHide->Active());
    EXPECT_TRUE(form->Button_load->isEnabled());
    EXPECT_TRUE(form->ComboBox_TerminalPort->isEnabled());
    EXPECT_TRUE(dialogs.Asked().empty());
    testClock.Advance(999);
    EXPECT_TRUE(form->isVisible());
    testClock.Advance(1);
    EXPECT_FALSE(form->isVisible()) << "closed a second after the download";
    EXPECT_EQ(form->result(), QDialog::Accepted);
}

TEST_F(DialogDeviceTest, DeclinedReplacementOffersTheEraseWhichClearsTheDevice)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    Prepare(0);
    form->Button_loadClick(form->Button_load);
    ASSERT_EQ(form->DeviceFile->Fields.size(), 2u);
    EXPECT_FALSE(form->Button_clear->isEnabled());
    form->AutoHide->Stop();

    dialogs.AnswerButton(MsgAnswer::No); // keep the earlier results
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(dialogs.Last().Text, T(2021));
    EXPECT_EQ(form->MemoLines().back(), T(2020));
    EXPECT_EQ(form->MemoLines()[form->MemoLines().size() - 2], T(2009) + " ?? %");
    EXPECT_TRUE(form->Button_clear->isEnabled());
    EXPECT_FALSE(form->AutoHide->Active());

    dialogs.AnswerButton(MsgAnswer::Yes); // erase all?
    form->Button_clearClick();
    EXPECT_EQ(dialogs.Last().Text, T(2016));
    EXPECT_EQ(device.EraseCount(), 1);
    EXPECT_EQ(form->MemoLines().back(), T(2019));
    EXPECT_TRUE(form->AutoHide->Active());
    EXPECT_FALSE(port.Connected);
    EXPECT_FALSE(form->Button_clear->isEnabled());
    EXPECT_TRUE(dialogs.Problems().empty());
}

// The dialog shown again downloads, and the user keeps the earlier import
// in place of the new one: the stream just read is what the device holds,
// so the erase is offered at once and compares the device with it.
TEST_F(DialogDeviceTest, KeepingTheEarlierImportInADialogShownAgainOffersTheErase)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    Prepare(0);
    UserClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    form->AutoHide->Stop();
    form->hide();

    Prepare(0);
    dialogs.AnswerButton(MsgAnswer::No); // keep the earlier import
    UserClick(form->Button_load);
    EXPECT_EQ(dialogs.Last().Text, T(2021));
    EXPECT_EQ(form->MemoLines().back(), T(2020));
    ASSERT_TRUE(form->Button_clear->isEnabled());
    EXPECT_EQ(device.EraseCount(), 0);

    dialogs.AnswerButton(MsgAnswer::Yes); // erase all?
    UserClick(form->Button_clear);
    EXPECT_EQ(dialogs.Last().Text, T(2016));
    EXPECT_EQ(device.EraseCount(), 1);
    EXPECT_EQ(form->MemoLines().back(), T(2019));
}

TEST_F(DialogDeviceTest, ShownAgainTheDialogOffersNoEraseUntilItDownloaded)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    Prepare(0);
    form->Button_loadClick(form->Button_load);
    form->AutoHide->Stop();
    dialogs.AnswerButton(MsgAnswer::No); // keep the earlier results
    form->Button_loadClick(form->Button_load);
    ASSERT_TRUE(form->Button_clear->isEnabled());

    // Shown again, the dialog has a fresh converter that downloaded nothing.
    form->hide();
    Prepare(0);
    EXPECT_FALSE(form->Button_clear->isEnabled());

    // Reached anyway (the device-data tree's delete asks for it), the erase
    // is not sent and the device is not called empty.
    dialogs.Clear();
    form->Button_clearClick();
    EXPECT_EQ(device.EraseCount(), 0);
    EXPECT_EQ(form->Converter->Status, ConverterEraseNotSent);
    for (const auto& asked : dialogs.Asked())
        EXPECT_NE(asked.Text, T(2015));
    EXPECT_FALSE(port.Connected);
}

TEST_F(DialogDeviceTest, AskClearDeviceByDeviceType)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    EXPECT_TRUE(form->AskClearDevice()) << "no converter yet";
    Prepare(1);
    EXPECT_FALSE(form->AskClearDevice()) << "a framed handheld has no erase";

    Prepare(0);
    form->Button_loadClick(form->Button_load);
    form->AutoHide->Stop();
    dialogs.AnswerButton(MsgAnswer::No);
    EXPECT_FALSE(form->AskClearDevice());
    EXPECT_EQ(dialogs.Last().Text, T(2022) + T(2016));
    EXPECT_EQ(dialogs.Last().Caption, T(2018));
    EXPECT_EQ(device.EraseCount(), 0);

    dialogs.AnswerButton(MsgAnswer::Yes); // the question of the dialog
    dialogs.AnswerButton(MsgAnswer::Yes); // the erase's own question
    EXPECT_TRUE(form->AskClearDevice());
    EXPECT_EQ(device.EraseCount(), 1);
    EXPECT_EQ(form->Converter->Status, ConverterNothing);
}

// Before an erase the device's stream is read again and compared with the
// download. The line may spoil that check answer: read a second time, the
// device's own data confirm the erase; two answers that differ are a check
// that failed, said so, with nothing erased, and never that the handheld
// holds no measurement array.
TEST_F(DialogDeviceTest, AnEraseWhoseCheckAnswerIsSpoiledSaysTheCheckFailed)
{
    devsim::RawHandheld device(sim);
    const Bytes full = TwoGrids();
    PortTestClock clock;
    // A raw answer ends when the line falls silent: once the device has said
    // all it will, the clock moves by the silence.
    clock.When(
        [&] {
            const Bytes requests = sim.ReceivedBytes();
            if (requests.empty() || port.CurrentMode() != TransactionUnwrapped || port.ExpectedCount() != -1)
                return false;
            const int length = requests.back() == 0x87 ? 1 : static_cast<int>(device.Memory().size());
            if (port.GetReceivedCount() >= length)
                clock.Advance(static_cast<uint64_t>(port.LastTimeoutMs()));
            return false;
        },
        [] {});
    struct Case {
        const char* name;
        std::vector<int> flips; // in the check answers
        bool erased;
    };
    const Case cases[] = {
        {"spoiled once", {20, -1}, true},
        {"spoiled twice, differently", {20, 30}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device.SetMemory(full);
        NewDialog();
        Prepare(0);
        LetReplaceTheEarlierImport();
        UserClick(form->Button_load);
        ASSERT_FALSE(form->MemoLines().empty());
        ASSERT_EQ(form->MemoLines().back(), T(2010));
        form->AutoHide->Stop();
        form->hide();
        device.FlipInStreams(c.flips);
        const int erasesBefore = device.EraseCount();
        dialogs.Clear();
        dialogs.AnswerButton(MsgAnswer::Yes); // only all arrays together: erase them?
        dialogs.AnswerButton(MsgAnswer::Yes); // the erase's own question
        WhenShown closer(form.get(), [](QWidget* window) { UserCloseWindow(window); });
        EXPECT_EQ(form->AskClearDevice(), c.erased);
        bool toldCheckFailed = false;
        for (const auto& asked : dialogs.Asked()) {
            EXPECT_NE(asked.Text, T(2015)) << "the handheld holds its arrays";
            toldCheckFailed = toldCheckFailed || asked.Text == T(2011);
        }
        EXPECT_EQ(toldCheckFailed, !c.erased);
        EXPECT_EQ(device.EraseCount() - erasesBefore, c.erased ? 1 : 0);
        EXPECT_FALSE(port.Connected);
    }
}

TEST_F(DialogDeviceTest, RawHandheldWrongAnswerLeavesThePortClosed)
{
    devsim::RawHandheld device(sim);
    device.SetMemory(TwoGrids());
    device.SetIdentifyAnswer({'X', 0, 1});
    Prepare(0);
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->MemoLines(), (std::vector<std::string> {T(2007), T(2014), T(2011)}));
    EXPECT_FALSE(port.Connected);
    EXPECT_FALSE(form->AutoHide->Active());
    EXPECT_TRUE(form->DeviceText.empty());

    // The next attempt is not refused as a port in use.
    device.SetIdentifyAnswer({'2', 0, 1});
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->MemoLines().back(), T(2010));
    EXPECT_TRUE(dialogs.Asked().empty());

    // A port that some other part of the program holds is refused.
    ASSERT_TRUE(Connect(9600));
    form->Button_loadClick(form->Button_load);
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2013));
    EXPECT_TRUE(port.Connected) << "the holder keeps its port";
}

TEST_F(DialogDeviceTest, CutStreamKeepsTheWholeDataSetsAndReportsTheFailure)
{
    devsim::RawHandheld device(sim);
    const Bytes full = RawStreamBuilder()
                           .Add("A", "Feuchteindex", 1, {{1, 2}})
                           .Add("B", "Feuchteindex", 1, {{3}})
                           .Add("C", "Feuchteindex", 1, {{4, 5, 6}})
                           .Build();
    device.SetMemory(full);
    const int cutAt = static_cast<int>(full.size()) - 4;
    device.CutStreamAfter(cutAt);
    Prepare(0);
    form->Converter->RawSilenceMs = 2000;
    // The device hangs up once the program has what it sent, long before
    // the line's silence would end the stream.
    testClock.EndWatches();
    testClock.When([&] { return port.CurrentMode() == TransactionUnwrapped && port.ExpectedCount() == -1
                                && port.GetReceivedCount() >= cutAt; },
                   [this] { sim.HangUp(); });
    form->Button_loadClick(form->Button_load);
    EXPECT_TRUE(form->Converter->PartialResults);
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields.size(), 2u) << "what arrived whole is in the buffer file";
    // Under the failure what it cost, and how many data sets were taken.
    EXPECT_FALSE(form->Converter->Lost.empty());
    const std::vector<std::string> lines = MemoUpToTheFailure(2);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], T(2009) + " ?? %");
    EXPECT_EQ(lines.back(), T(2011));
    EXPECT_FALSE(form->AutoHide->Active());
}

// The device stops in the middle of its last data set and the line falls
// silent: the download failed. The memo never says it succeeded, and only
// the data sets that arrived whole reach the buffer file (the cut one would
// be a field without values or serial number). A stream cut inside its first
// data set keeps nothing and says the download failed, not that the device
// is empty.
TEST_F(DialogDeviceTest, AStreamThatStopsShortNeverShowsSuccessAndKeepsOnlyWholeDataSets)
{
    devsim::RawHandheld device(sim);
    const Bytes full = RawStreamBuilder()
                           .Add("A", "Feuchteindex", 0x4711, {{1, 2}})
                           .Add("B", "Feuchteindex", 0x4711, {{3}})
                           .Add("C", "Feuchteindex", 0x4711, {{4, 5, 6}})
                           .Build();
    struct Case {
        const char* name;
        int cutAt;
        size_t fields;
    };
    const Case cases[] = {{"inside the last data set", static_cast<int>(full.size()) - 4, 2}, {"inside the first", 12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialogOverAnEmptyBuffer();
        device.SetMemory(full);
        device.CutStreamAfter(c.cutAt);
        Prepare(0);
        // The stream ends when the line has been silent for the time-out;
        // it is read until two readings agree.
        PortTestClock clock;
        clock.TimeOutWhenQuiet(sim, port);
        UserClick(form->Button_load);
        clock.EndWatches();
        ExpectFailedDownload(T(2011));
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->Fields.size(), c.fields);
        for (const auto& field : file->Fields) {
            EXPECT_GT(field->Columns, 0) << field->Name;
            EXPECT_EQ(field->SensorHeadId, 0x4711) << field->Name;
        }
    }
}

// A stream cut short after an earlier import: the memo tells the failure
// first, and the question that follows leads with it and asks for the data
// sets that arrived whole; Yes puts them, and only them, in the buffer file.
TEST_F(DialogDeviceTest, AStreamCutAfterAnEarlierImportSaysSoBeforeItOffersWhatArrivedWhole)
{
    devsim::RawHandheld device(sim);
    NewDialogOverAnEmptyBuffer();
    device.SetMemory(TwoGrids());
    Prepare(0);
    UserClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    dialogs.Clear();

    const Bytes full = RawStreamBuilder()
                           .Add("A", "Feuchteindex", 0x4711, {{1, 2}})
                           .Add("B", "Feuchteindex", 0x4711, {{3}})
                           .Add("C", "Feuchteindex", 0x4711, {{4, 5, 6}})
                           .Build();
    const int cutAt = static_cast<int>(full.size()) - 4;
    device.SetMemory(full);
    device.CutStreamAfter(cutAt);
    PortTestClock clock;
    clock.TimeOutWhenQuiet(sim, port);
    dialogs.AnswerButton(MsgAnswer::Yes);
    UserClick(form->Button_load);
    clock.EndWatches();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2011) + "\n\n" + T(760));
    EXPECT_FALSE(Has(T(2010))) << "success shown";
    // Under the failure what it cost, and how many data sets were taken.
    const std::vector<std::string> lines = MemoUpToTheFailure(2);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), T(2011));
    int error = 0;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
    ASSERT_TRUE(file) << error;
    EXPECT_EQ(file->Fields.size(), 2u);
}

TEST_F(DialogDeviceTest, ClosingDuringADownloadCancelsIt)
{
    devsim::RawHandheld device(sim);
    const Bytes full = TwoGrids();
    device.SetMemory(full);
    const int cutAt = static_cast<int>(full.size()) - 1;
    device.CutStreamAfter(cutAt);
    Prepare(0);
    form->Converter->RawSilenceMs = 5000;
    // The clock stands still: only the cancel can end the stream.
    testClock.EndWatches();
    testClock.When([&] { return port.CurrentMode() == TransactionUnwrapped && port.ExpectedCount() == -1
                                && port.GetReceivedCount() >= cutAt; },
                   [this] {
                       EXPECT_TRUE(form->Busy());
                       form->reject();
                   });
    const uint64_t start = testClock.TickMs();
    form->Button_loadClick(form->Button_load);
    EXPECT_LT(testClock.TickMs() - start, 5000u) << "the stream ended at the cancel, not at its silence";
    EXPECT_EQ(form->Converter->Status, ConverterDeclined);
    EXPECT_EQ(MemoUpToTheFailure().back(), T(2020));
    EXPECT_TRUE(form->isVisible()) << "the dialog stays to show what happened";
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields.size(), 1u);
}

// Escape while a download runs cancels it, whenever it comes: while the
// handheld is still being connected, nothing is read; while its stream
// comes, what arrived whole is kept. The dialog stays and says the process
// was cancelled.
TEST_F(DialogDeviceTest, EscapeCancelsTheDownloadFromItsFirstStep)
{
    devsim::RawHandheld device(sim);
    const Bytes full = TwoGrids();
    struct Case {
        const char* name;
        bool slowIdentify; // the identify answer lacks its last byte: it waits out its time
        int streams;       // stream requests the device got
        size_t fields;     // in the buffer file
    };
    const Case cases[] = {{"while connecting", true, 0, 0}, {"while the stream comes", false, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialogOverAnEmptyBuffer();
        device.SetMemory(full);
        device.CutStreamAfter(static_cast<int>(full.size()) - 1); // the stream never falls silent
        device.SetIdentifyAnswer(c.slowIdentify ? Bytes {'2', 0} : Bytes {'2', 0, 1});
        const int streamsBefore = device.StreamRequests();
        Prepare(0);
        PortTestClock clock;
        // The user presses Escape once the device has answered what it will.
        clock.When(
            [&] {
                return port.CurrentMode() == TransactionUnwrapped
                    && port.GetReceivedCount() >= (c.slowIdentify ? 2 : static_cast<int>(full.size()) - 1);
            },
            [&] {
                UserKey(form.get(), Qt::Key_Escape);
                clock.Advance(static_cast<uint64_t>(port.LastTimeoutMs()));
            });
        // A download that would go on after the connection ends at the
        // stream's silence.
        if (c.slowIdentify)
            clock.When([&] { return port.ExpectedCount() == -1 && port.GetReceivedCount() >= static_cast<int>(full.size()) - 1; },
                       [&] { clock.Advance(static_cast<uint64_t>(port.LastTimeoutMs())); });
        UserClick(form->Button_load);
        clock.EndWatches();
        EXPECT_EQ(device.StreamRequests() - streamsBefore, c.streams);
        EXPECT_EQ(MemoUpToTheFailure().back(), T(2020));
        EXPECT_TRUE(form->isVisible()) << "the dialog stays to show what happened";
        EXPECT_FALSE(port.Connected);
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        EXPECT_EQ(file->Fields.size(), c.fields);
        form->hide();
    }
}

// The user minimizes the dialog while a download runs and restores it: the
// window system shows it again by itself. It comes back as it was: the
// download goes on with its converter and memo, the source stays, nothing
// can be started a second time, and the download ends as it would have.
TEST_F(DialogDeviceTest, MinimizedAndRestoredDuringADownloadTheDialogComesBackAsItWas)
{
    devsim::StockContent content;
    content.dataSets = 4;
    devsim::InstallStockDevice(sim, devsim::StockKind::FramedHandheld, 1, content, 4711);
    Prepare(1);
    const CTerminalConverter* converter = form->Converter.get();
    const size_t before = sim.Requests().size();
    bool restored = false;
    bool loadOffered = true;
    std::vector<std::string> memoAfter;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (restored || sim.Requests().size() < before + 20)
            return;
        restored = true;
        UserSetWindowState(form.get(), Qt::WindowMinimized);
        UserSetWindowState(form.get(), Qt::WindowNoState);
        loadOffered = form->Button_load->isEnabled();
        memoAfter = form->MemoLines();
    });
    watch.start(1);
    UserClick(form->Button_load);
    watch.stop();
    ASSERT_TRUE(restored) << "the download ended before the window was restored";
    EXPECT_FALSE(loadOffered) << "no second download while one runs";
    ASSERT_GE(memoAfter.size(), 2u);
    EXPECT_EQ(memoAfter[memoAfter.size() - 2], T(2033)) << "the memo of the running download";
    EXPECT_EQ(form->Converter.get(), converter);
    EXPECT_EQ(form->ComboBox_TerminalPort->currentData().toInt(), kCom);
    EXPECT_EQ(form->MemoLines().back(), T(2010));
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields.size(), 5u) << "four grids and the single values";
    EXPECT_FALSE(port.Connected);
}

// The dialog closes itself a second after a finished import. The user
// loads again at once, from a device that does not answer: the dialog stays
// while the load runs, and the message that the device gave no answer comes
// up over it, on the screen, where the user answers it with Enter.
TEST_F(DialogDeviceTest, ALoadStartedAfterAnImportKeepsTheDialogAndItsMessageOnTheScreen)
{
    SetDialogProvider(nullptr); // the program's own boxes, which the window system shows
    form->show();
    QComboBox* sources = form->ComboBox_TerminalPort;
    const auto choose = [&](QComboBox* combo, int index) {
        combo->setFocus();
        UserKey(combo, Qt::Key_Home);
        UserStepComboTo(combo, index);
        ASSERT_EQ(combo->currentIndex(), index);
    };
    choose(sources, sources->findData(TTerminalForm::SourceClipboard));
    QApplication::clipboard()->setText("1;2\n3;4");
    UserClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    ASSERT_TRUE(form->AutoHide->Active()) << "the dialog is to close itself";

    choose(sources, sources->findData(kCom));
    choose(form->ComboBox_Terminaltype, 1);
    // No device answers on COM7; the wait for its answer takes longer than
    // the dialog's close would have waited.
    sim.RemoveDevice(16);
    testClock.EndWatches();
    const size_t before = sim.RequestCount();
    testClock.When([&] { return port.ExpectedCount() != 0 && sim.RequestCount() > before && !sim.Serving(); },
                   [&] { testClock.Advance(TTerminalForm::AutoHideMs + static_cast<uint64_t>(port.LastTimeoutMs())); });
    struct Seen {
        bool box = false, boxShown = false, overShownWindow = false, dialogShown = false;
        QString text;
    } seen;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || seen.box)
            return;
        seen.box = true;
        seen.boxShown = box->isVisible();
        seen.overShownWindow = !box->parentWidget() || box->parentWidget()->window()->isVisible();
        seen.dialogShown = form->isVisible();
        seen.text = box->text();
        UserKey(box, Qt::Key_Return);
    });
    user.start(1);
    UserClick(form->Button_load);
    user.stop();
    ASSERT_TRUE(seen.box) << "the device's silence was told in a box";
    EXPECT_EQ(seen.text, DisplayText(T(1272)));
    EXPECT_TRUE(seen.boxShown);
    EXPECT_TRUE(seen.overShownWindow) << "the box stands over a window on the screen";
    EXPECT_TRUE(seen.dialogShown) << "the dialog stays while its load runs";
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->MemoLines().back(), T(2012));
    EXPECT_FALSE(form->AutoHide->Active()) << "a failed load does not close the dialog";
    EXPECT_TRUE(form->Button_load->isEnabled());
    EXPECT_FALSE(port.Connected);
}

TEST_F(DialogDeviceTest, FramedHandheldIsIdentifiedByVersionAndSerial)
{
    devsim::FramedHandheld handheld(sim);
    handheld.SetSerial(4711);
    devsim::HandheldDataSet set;
    set.texts = {{0, "Floor"}};
    set.values = {{0, 0}, {1, 10}, {2, 10}};
    devsim::HandheldItem grid;
    grid.words = {1, 2, 0xFFFD, 0xFFFF};
    set.items = {grid};
    handheld.SetDataSets({set});
    sim.Configure(1, [](devsim::SimDevice& d) { d.version = "Kelmo640 V3"; });
    Prepare(1);
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->DeviceText, "Kelmo640 V3(S-Nr:4711)@COM7");
    EXPECT_EQ(form->MemoLines().back(), T(2010));
    ASSERT_TRUE(form->DeviceFile);
    ASSERT_EQ(form->DeviceFile->Fields.size(), 1u);
    EXPECT_EQ(form->DeviceFile->Fields[0]->Name, "Floor");
    EXPECT_FALSE(form->Button_clear->isEnabled());

    // A silent device: the no-answer message and memo line.
    sim.RemoveDevice(1);
    port.SetTimeout(200);
    form->Button_loadClick(form->Button_load);
    ASSERT_FALSE(dialogs.Asked().empty());
    EXPECT_EQ(dialogs.Last().Text, T(1272));
    EXPECT_EQ(form->MemoLines().back(), T(2012));
    EXPECT_FALSE(port.Connected);
}

// A second download of a Kelmo640 that is cancelled, or whose device stops
// answering, after its first data set was read whole: the memo tells the
// failure first, and the question that follows (the data sets read whole
// would replace the earlier import) leads with it and asks for them alone.
// Yes keeps them in the buffer file, No the earlier import; never a success.
TEST_F(DialogDeviceTest, AFailedSecondHandheldDownloadSaysSoBeforeItOffersWhatWasReadWhole)
{
    devsim::FramedHandheld handheld(sim);
    handheld.SetSerial(4711);
    auto dataSet = [](const std::string& name, std::vector<uint16_t> words) {
        devsim::HandheldDataSet set;
        set.texts = {{0, name}};
        set.values = {{0, 0}, {1, 10}, {2, 10}};
        devsim::HandheldItem grid;
        grid.words = std::move(words);
        set.items = {grid};
        return set;
    };
    const struct {
        const char* name;
        bool cancel; // Escape while the device is silent; otherwise it stays silent
        MsgAnswer answer;
        std::vector<std::string> kept;
    } cases[] = {
        {"cancelled, taken over", true, MsgAnswer::Yes, {"Wall"}},
        {"device gone, not taken over", false, MsgAnswer::No, {"Earlier"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialogOverAnEmptyBuffer();
        handheld.AnswerOnly(-1);
        handheld.SetDataSets({dataSet("Earlier", {1, 2, 0xFFFF})});
        Prepare(1);
        const int before = handheld.DataSetRequests();
        UserClick(form->Button_load);
        ASSERT_EQ(form->MemoLines().back(), T(2010));
        // The requests of one data set like it: the device answers the
        // first data set of the next download whole and then falls silent.
        const int oneSet = handheld.DataSetRequests() - before;
        dialogs.Clear();

        handheld.SetDataSets({dataSet("Wall", {5, 7, 0xFFFF}), dataSet("Floor", {1, 0xFFFF}), dataSet("Roof", {3, 0xFFFF})});
        handheld.AnswerOnly(oneSet);
        const int start = handheld.DataSetRequests();
        auto silent = [&] { return handheld.DataSetRequests() - start > oneSet; };
        PortTestClock clock;
        clock.TimeOutUnanswered(sim, DataSetCommandsAfter(oneSet), 60000);
        if (c.cancel)
            clock.When(silent, [&] { UserKey(form.get(), Qt::Key_Escape); });
        dialogs.AnswerButton(c.answer);
        UserClick(form->Button_load);
        clock.EndWatches();
        const std::string failure = T(c.cancel ? 2020 : 2011);
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Last().Text, failure + "\n\n" + T(760));
        ExpectFailedDownload(failure);
        EXPECT_EQ(BufferFieldNames(), c.kept);
        form->hide();
    }
}

// The handheld's line goes at the first, a middle or the very last answer
// of a download (the memo of the last data set, asked six times): the
// download fails, and the user is told so. Every data set whose values all
// arrived is kept, the last one too, whose unread memo keeps its default;
// the memo counts the data sets as the device holds them (the single
// values close the last one).
TEST_F(DialogDeviceTest, AHandheldWhoseLineGoesKeepsEveryDataSetWhoseValuesArrived)
{
    devsim::FramedHandheld handheld(sim);
    StockHandheld(handheld, 2);
    Prepare(1);
    const int start = handheld.DataSetRequests();
    UserClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    ASSERT_EQ(sim.LastRequest().payload, (Bytes {0x91, 1})) << "the last request of a download";
    const int all = handheld.DataSetRequests() - start;
    form->hide();

    const struct {
        const char* name;
        int answered;
        std::vector<std::string> kept;
        int dataSets;
    } cases[] = {
        {"first", 0, {}, 0},
        {"middle, in the second data set's grid", all / 2, {"Wand 1"}, 1},
        {"last", all - 1, {"Wand 1", "Wand 2", T(2056)}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewDialogOverAnEmptyBuffer();
        Prepare(1);
        handheld.AnswerOnly(c.answered);
        PortTestClock clock;
        clock.TimeOutUnanswered(sim, DataSetCommandsAfter(c.answered), 60000);
        UserClick(form->Button_load);
        clock.EndWatches();
        EXPECT_TRUE(dialogs.Asked().empty()) << "the buffer held nothing the partial results would replace";
        ExpectFailedDownload(T(2011), c.dataSets);
        if (!c.kept.empty()) {
            EXPECT_EQ(BufferFieldNames(), c.kept);
        }
        form->hide();
        handheld.AnswerOnly(-1);
    }
}

// One answer of a download spoiled or lost on the line, at its first, a
// middle or its last request: that request is sent again, and the download
// takes every data set whole, as if nothing had happened.
TEST_F(DialogDeviceTest, AHandheldAnswerSpoiledOnceIsAskedAgain)
{
    devsim::FramedHandheld handheld(sim);
    StockHandheld(handheld, 1);
    const std::vector<std::string> whole = {"Wand 1", T(2056)};
    const struct {
        const char* name;
        Bytes request;
    } requests[] = {
        {"first", {0x90, 0, 0}},
        {"a middle one: a chunk of the values", {0xA2, 0x80 + 59}},
        {"the last: the data set's memo", {0x91, 1}},
    };
    const struct {
        const char* name;
        devsim::Reaction reaction;
    } spoils[] = {{"flipped", spoiled::Flipped()}, {"dropped", spoiled::Dropped()}, {"cut", spoiled::Cut(5)}};
    for (const auto& r : requests) {
        for (const auto& spoil : spoils) {
            SCOPED_TRACE(std::string(r.name) + ", " + spoil.name);
            NewDialogOverAnEmptyBuffer();
            Prepare(1);
            PortTestClock clock;
            clock.TimeOutWhenServed(sim, port);
            sim.ReactTo(r.request, spoil.reaction);
            dialogs.Clear();
            UserClick(form->Button_load);
            clock.EndWatches();
            EXPECT_EQ(form->MemoLines().back(), T(2010));
            EXPECT_EQ(BufferFieldNames(), whole);
            form->hide();
        }
    }
}

// DeviceText names the device whose data the device file holds (the
// device-data tree shows it as its root).
TEST_F(DialogDeviceTest, DeviceTextFollowsWhatTheDeviceFileHolds)
{
    devsim::FramedHandheld handheld(sim);
    handheld.SetSerial(4711);
    devsim::HandheldDataSet set;
    set.values = {{0, 0}};
    devsim::HandheldItem grid;
    grid.words = {1, 2, 0xFFFF};
    set.items = {grid};
    sim.Configure(1, [](devsim::SimDevice& d) { d.version = "Kelmo640 V3"; });
    Prepare(1);

    // A device that answers but holds nothing: the file keeps what it had,
    // which came from no device.
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->MemoLines().back(), T(2015));
    EXPECT_EQ(form->DeviceText, "");

    handheld.SetDataSets({set});
    LetReplaceTheEarlierImport();
    form->Button_loadClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    const std::string device = "Kelmo640 V3(S-Nr:4711)@COM7";
    EXPECT_EQ(form->DeviceText, device);
    form->AutoHide->Stop();

    // A failed attempt leaves the file, and its name, as they were.
    handheld.SetDataSets({});
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->MemoLines().back(), T(2015));
    EXPECT_EQ(form->DeviceText, device);

    // A text import after it is no data of that device.
    const int clipboard = form->ComboBox_TerminalPort->findData(TTerminalForm::SourceClipboard);
    form->ComboBox_TerminalPort->setCurrentIndex(clipboard);
    Q_EMIT form->ComboBox_TerminalPort->activated(clipboard);
    QApplication::clipboard()->setText("1;2\n3;4");
    EXPECT_TRUE(LetReplaceTheEarlierImport());
    form->Button_loadClick(form->Button_load);
    ASSERT_EQ(form->MemoLines().back(), T(2010));
    EXPECT_EQ(form->DeviceText, "");
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields[0]->Name, T(2046));
}

TEST_F(DialogDeviceTest, LabDeviceRecognisedOrRefused)
{
    devsim::LabDevice lab(sim);
    lab.SetSerial(815);
    lab.SetCurves({{"FI", "", 1}});
    devsim::LabDataSet set;
    set.channelKinds = {19};
    set.blocks = {{Bytes {215, 0}, Bytes {216, 0}}};
    lab.SetDataSets({set});
    sim.Configure(1, [](devsim::SimDevice& d) { d.version = "KControl V1@VUZ 2"; });
    Prepare(2);
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->DeviceText, "KControl V1@VUZ 2(S-Nr:815)@COM7");
    EXPECT_EQ(form->MemoLines().back(), T(2010));
    ASSERT_TRUE(form->DeviceFile);
    EXPECT_EQ(form->DeviceFile->Fields.size(), 1u);
    form->AutoHide->Stop();

    sim.Configure(1, [](devsim::SimDevice& d) {
        d.version = "Kelmo640 V3";
        d.identification = "Kelmo Sensor";
    });
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->MemoLines().back(), T(2035));
    EXPECT_FALSE(port.Connected);
    EXPECT_FALSE(form->AutoHide->Active());

    // A version text of another form, and no identification (the device
    // answers 'n' with its error "not implemented"): taken for a lab device
    // and read.
    sim.Configure(1, [](devsim::SimDevice& d) {
        d.version = "KControl V1 VUZ";
        d.OnFull('n', [](const Bytes&) -> std::optional<Bytes> { return Bytes {0x00, 100}; });
    });
    dialogs.AnswerButton(MsgAnswer::Yes); // replace the earlier results
    form->Button_loadClick(form->Button_load);
    EXPECT_EQ(form->DeviceText, "KControl V1 VUZ(S-Nr:815)@COM7");
    EXPECT_EQ(form->MemoLines().back(), T(2010));
    form->AutoHide->Stop();

    // The download's own check still refuses a device of another type.
    sim.Configure(1, [](devsim::SimDevice& d) { d.deviceType = 45; });
    form->Button_loadClick(form->Button_load);
    EXPECT_FALSE(Has(T(2010)));
    EXPECT_FALSE(port.Connected);
    EXPECT_FALSE(form->AutoHide->Active());
}

// A lab device with two data sets of the channels calendar, material index
// and moisture: the first measured with curve 1 (Estrich), the second with
// curve 2 (Beton), each of two records.
class LabDialogTest : public DialogDeviceTest {
protected:
    void SetUp() override
    {
        DialogDeviceTest::SetUp();
        lab = std::make_unique<devsim::LabDevice>(sim);
        lab->SetSerial(815);
        lab->SetCurves({{"FI", "", 1}, {"Estrich", "CT", 10}, {"Beton", "C25", 10}});
        std::vector<devsim::LabDataSet> sets(2);
        for (int n = 0; n < 2; ++n) {
            sets[static_cast<size_t>(n)].channelKinds = {18, 22, 2};
            sets[static_cast<size_t>(n)].blocks = {{Record(n, 0, n + 1, 250), Record(n, 1, n + 1, 260)}};
        }
        lab->SetDataSets(sets);
    }
    // Calendar digits of 14.12.26 at 10:0n:0s, material index, moisture.
    static Bytes Record(int n, int second, int curve, int moisture)
    {
        Bytes r;
        for (char digit : std::string("2612141000") + char('0' + n) + char('0' + second))
            r.push_back(static_cast<uint8_t>(digit - '0'));
        for (int v : {curve, moisture}) {
            r.push_back(static_cast<uint8_t>(v & 0xFF));
            r.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
        }
        return r;
    }
    // A lab download through the dialog over an empty buffer; the buffer
    // file's text afterwards.
    std::string Download()
    {
        NewDialogOverAnEmptyBuffer();
        Prepare(2);
        UserClick(form->Button_load);
        form->AutoHide->Stop();
        std::string text;
        EXPECT_TRUE(ReadWholeFile(Optionen->TerminalBuffer, text));
        return text;
    }

    std::unique_ptr<devsim::LabDevice> lab;
};

// One answer to a curve read lost, cut or damaged on the line: the read is
// sent again, and the download ends as a clean one does, every moisture in
// place.
TEST_F(LabDialogTest, ASpoiledCurveAnswerIsReadAgainAndTheDownloadEndsAsACleanOne)
{
    PortTestClock clock;
    clock.TimeOutAfterEachFrame(port);
    const std::string clean = Download();
    ASSERT_TRUE(Has(T(2010)));
    {
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->Fields.size(), 2u);
        EXPECT_EQ(file->Fields[1]->Layers[0]->Values[0][3], 25) << "curve 2 divides by 10";
    }
    struct Case {
        const char* name;
        Bytes request;
        devsim::Reaction reaction;
        bool timesOut;
    };
    const Case cases[] = {
        {"a byte of curve 2's name lost", {'e', 2, 0}, spoiled::Cut(8), true},
        {"a bit of curve 2's name flipped", {'e', 2, 0}, spoiled::Flipped(), false},
        {"curve 2's unit lost", {'e', 2, 1}, spoiled::Dropped(), true},
        {"curve 2's divisor flipped", {'L', 2, 11}, spoiled::Flipped(), false},
        {"the number of curves lost", {'K', 1}, spoiled::Dropped(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ReactTo(c.request, c.reaction);
        if (c.timesOut)
            clock.TimeOutUnanswered(
                sim,
                [request = c.request, once = true](size_t, const devsim::Frame& frame) mutable {
                    const bool chosen = once && frame.payload.size() >= request.size()
                                        && std::equal(request.begin(), request.end(), frame.payload.begin());
                    once = once && !chosen;
                    return chosen;
                },
                5000);
        EXPECT_EQ(Download(), clean);
        EXPECT_TRUE(Has(T(2010))) << "the download succeeded";
    }
}

// A curve the device does not give (its reads refused) or a number of curves
// that stays unreadable: the download fails as failed downloads do, with the
// data sets read whole before kept, never with moisture cells left empty.
TEST_F(LabDialogTest, ACurveThatStaysUnreadableFailsTheDownload)
{
    PortTestClock clock;
    clock.TimeOutAfterEachFrame(port);
    struct Case {
        const char* name;
        Bytes request;
        devsim::Reaction reaction;
        int times; // the answers spoiled: each read of the download
        size_t fieldsKept;
    };
    const Case cases[] = {
        // Read for each data set; the first does not need curve 2.
        {"curve 2 refused", {'e', 2, 0}, devsim::Reaction::Of(devsim::Reaction::ErrorAnswer, 106), 2, 1},
        {"the number of curves damaged at every try", {'K', 1}, spoiled::Flipped(), 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ReactTo(c.request, c.reaction, c.times);
        Download();
        EXPECT_FALSE(Has(T(2010))) << "success shown";
        EXPECT_EQ(MemoUpToTheFailure().back(), T(2011));
        EXPECT_FALSE(form->AutoHide->Active());
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->Fields.size(), c.fieldsKept);
        for (const auto& field : file->Fields)
            for (const auto& column : field->Layers[0]->Values)
                EXPECT_NE(column[3], NV) << "a moisture without its curve";
    }
}

// A read of the lab download whose answer is lost once is sent again, and
// the download ends as a clean one does; one lost at every try fails the
// download, and the memo names what it cost: never a data set with a
// layer missing, never a success.
TEST_F(LabDialogTest, ALostBlockAnswerIsAskedAgainAndOneLostForGoodIsNamed)
{
    std::vector<devsim::LabDataSet> sets(2);
    for (int n = 0; n < 2; ++n) {
        sets[static_cast<size_t>(n)].channelKinds = {18, 22, 2};
        for (int b = 0; b <= n; ++b)
            sets[static_cast<size_t>(n)].blocks.push_back({Record(n, b, n + 1, 250 + b), Record(n, b + 2, n + 1, 260)});
    }
    lab->SetDataSets(sets);
    PortTestClock clock;
    clock.TimeOutWhenQuiet(sim, port);
    const std::string clean = Download();
    ASSERT_TRUE(Has(T(2010)));
    const std::string lostBlock = "Datensatz 2, Block 2 nicht gew\xE4hlt: " + GetErrorText("", ErrorCode::Timeout);
    const std::string lostCount =
        "Datensatz 1, Block 1: Anzahl der Aufzeichnungen nicht gelesen: " + GetErrorText("", ErrorCode::Timeout);
    struct Case {
        const char* name;
        Bytes request;
        int times;
        size_t kept;             // data sets in the buffer; all of them when whole
        std::vector<std::string> named; // what the memo names as lost; none when whole
    };
    const Case cases[] = {
        {"the directory's answer lost once", {0x90, 1, 0}, 1, 2, {}},
        {"a block selection lost once", {0x90, 1, 1}, 1, 2, {}},
        {"a chunk of records lost once", {0xA2, 0x87}, 1, 2, {}},
        {"a block selection lost at every try", {0x90, 1, 1}, 10, 1, {lostBlock, "Datensatz 2 nicht \xFC" "bernommen"}},
        {"a records' count lost at every try", {0xA2, 0x40}, 10, 0, {lostCount, "Datens\xE4tze 1 bis 2 nicht \xFC" "bernommen"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim.ReactTo(c.request, spoiled::Dropped(), c.times);
        const std::string text = Download();
        if (c.named.empty()) {
            EXPECT_EQ(text, clean);
            EXPECT_TRUE(Has(T(2010))) << "the download succeeded";
            continue;
        }
        EXPECT_FALSE(Has(T(2010))) << "success shown";
        EXPECT_FALSE(form->AutoHide->Active());
        EXPECT_EQ(form->Converter->Lost, c.named);
        EXPECT_EQ(MemoUpToTheFailure().back(), T(2011));
        int error = 0;
        std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
        ASSERT_TRUE(file) << error;
        ASSERT_EQ(file->Fields.size(), c.kept);
        for (const auto& field : file->Fields)
            EXPECT_EQ(field->Layers.size(), 1u) << "only the first data set, whole";
    }
}

// A second lab download, cancelled by Escape while its second data set is
// read, after the first of its three blocks (layers), and "Ja" to the
// question whether to keep the data sets read whole: the buffer holds the
// first data set alone, never a part of the second.
TEST_F(LabDialogTest, ACancelledDownloadKeepsOnlyTheDataSetsReadWhole)
{
    Download();
    ASSERT_TRUE(Has(T(2010)));
    dialogs.Clear();
    devsim::LabDataSet whole;
    whole.channelKinds = {18, 22, 2};
    whole.blocks = {{Record(0, 0, 1, 250), Record(0, 1, 1, 260)}};
    devsim::LabDataSet layered = whole;
    layered.blocks.clear();
    for (int b = 0; b < 3; ++b)
        layered.blocks.push_back({Record(1, b, 2, 250 + b), Record(1, b + 3, 2, 260 + b)});
    lab->SetDataSets({whole, layered});
    // The device holds back its answer about the second block of the second
    // data set; the user presses Escape meanwhile.
    sim.ReactTo({0x90, 1, 1}, devsim::Reaction::Of(devsim::Reaction::Held));
    PortTestClock clock;
    clock.When([this] { return sim.Holding(); },
               [this] {
                   UserKey(form.get(), Qt::Key_Escape);
                   sim.ReleaseHeld();
               });
    dialogs.AnswerButton(MsgAnswer::Yes);
    UserClick(form->Button_load);
    clock.EndWatches();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_EQ(dialogs.Last().Text, T(2020) + "\n\n" + T(760));
    int error = 0;
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(Optionen->TerminalBuffer, error));
    ASSERT_TRUE(file) << error;
    ASSERT_EQ(file->Fields.size(), 1u) << "the data set in progress is not kept";
    ASSERT_EQ(file->Fields[0]->Layers.size(), 1u);
    EXPECT_EQ(file->Fields[0]->Layers[0]->Values.size(), 2u);
}

// The least calibration set: the curves read.
class CurveCounter : public SensorCalibrationTarget {
public:
    void SetIdentity(const std::string& name, uint32_t, int, int, int) override { Name = name; }
    std::unique_ptr<CalibrationCurveData> NewCurve(int number) override
    {
        return std::make_unique<CalibrationCurveData>(number);
    }
    void AddCurve(std::unique_ptr<CalibrationCurveData>) override { ++Curves; }
    void SetCurveCount(int) override {}
    std::string Name;
    int Curves = 0;
};

TEST_F(DialogDeviceTest, LoadOnShowAndTheSensingHeadsCalibration)
{
    devsim::FramedHandheld handheld(sim);
    handheld.SetSerial(4711);
    devsim::SensingHead head;
    head.serial = 42;
    devsim::HeadCurve curve;
    curve.name = "Beton";
    curve.parameters[10] = 2;
    curve.points = {{100, 0}, {900, 250}};
    head.curves = {curve};
    handheld.SetSensingHead(head);
    port.SetTimeout(300);

    // A download that starts as the dialog shows, from the source the
    // caller names.
    form->SourceText = T(2038) + "COM7";
    form->ComboBox_Terminaltype->setCurrentIndex(1);
    form->LoadOnShow = true;
    form->show();
    // The download starts from the dialog's loop, once it is on screen.
    EXPECT_TRUE(form->LoadOnShow);
    WaitFor([&] { return !form->LoadOnShow; });
    EXPECT_FALSE(form->LoadOnShow);
    EXPECT_TRUE(Has(T(2033)));
    EXPECT_EQ(form->MemoLines().back(), T(2015)) << "the handheld holds no data sets";
    EXPECT_FALSE(port.Connected);

    CurveCounter set;
    ASSERT_TRUE(form->LoadSensorCalibration(&set));
    EXPECT_EQ(set.Name, "Sensor_42");
    EXPECT_EQ(set.Curves, 1);
    EXPECT_EQ(form->TargetCalibrationSet, nullptr);
    EXPECT_EQ(form->MemoLines(), (std::vector<std::string> {T(2007), T(2014), T(2033), T(2030), T(2010)}));
    EXPECT_TRUE(form->AutoHide->Active());
    EXPECT_FALSE(port.Connected);
}

// A Kelmo640 whose firmware leaves one request unanswered: the import keeps
// that property's default and reads on, through the dialog as a user runs
// it; the download succeeds.
TEST_F(DialogDeviceTest, FramedHandheldKeepsTheDefaultOfAnUnansweredRequest)
{
    struct Case {
        const char* name;
        Bytes unanswered; // the payload the device never answers
        std::vector<std::pair<std::string, int>> fields; // names with their layer counts
    };
    const std::vector<std::pair<std::string, int>> all = {{"Wand 1", 2}, {"Wand 2", 2}, {"Einzelwerte", 1}};
    const Case cases[] = {
        {"time stamp text", {0x91, 131}, all},
        {"colour range low end", {0x92, 135}, all},
        {"remark", {0x91, 129}, all},
        // The memo of a data set, whose read is the last of a download.
        {"data set memo", {0x91, 1}, all},
        // Without the record count a grid is 2 x 2 cells without value and
        // its data set's items end there: the single values are not reached.
        {"record count", {0xA2, 0x40}, {{"Wand 1", 1}, {"Wand 2", 1}}},
    };
    port.SetTimeout(400);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands still: only the requests the device leaves unanswered
        // time out, each attempt at once.
        PortTestClock clock;
        clock.TimeOutAfterEachFrame(port);
        devsim::StockContent content;
        content.dataSets = 2;
        devsim::InstallStockDevice(sim, devsim::StockKind::FramedHandheld, 1, content, 4711);
        sim.Configure(1, [&c](devsim::SimDevice& d) { d.unansweredRequests = {c.unanswered}; });
        clock.TimeOutUnanswered(sim, [&c](size_t, const devsim::Frame& request) {
            return request.payload.size() >= c.unanswered.size()
                && std::equal(c.unanswered.begin(), c.unanswered.end(), request.payload.begin());
        }, 400);
        const size_t before = sim.Requests().size();
        Prepare(1);
        dialogs.Clear();
        const bool replaces = LetReplaceTheEarlierImport();
        form->Button_loadClick(form->Button_load);
        EXPECT_EQ(form->MemoLines().back(), T(2010));
        ASSERT_EQ(dialogs.Asked().size(), replaces ? 1u : 0u) << "only the question before an earlier import is replaced";
        if (replaces) {
            EXPECT_EQ(dialogs.Last().Text, T(2021));
        }
        EXPECT_FALSE(port.Connected);
        ASSERT_TRUE(form->DeviceFile);
        std::vector<std::pair<std::string, int>> fields;
        for (const CMessfeld* field : form->DeviceFile->Fields)
            fields.emplace_back(field->Name, static_cast<int>(field->Layers.size()));
        EXPECT_EQ(fields, c.fields);
        int asked = 0;
        const std::vector<devsim::Frame> requests = sim.Requests();
        for (size_t i = before; i < requests.size(); ++i)
            asked += requests[i].payload.size() >= c.unanswered.size()
                && std::equal(c.unanswered.begin(), c.unanswered.end(), requests[i].payload.begin());
        EXPECT_GT(asked, 0);
        const CMessfeld& wall = *form->DeviceFile->Fields[0];
        if (c.unanswered == Bytes {0x91, 131}) {
            for (const CLayer* layer : wall.Layers)
                EXPECT_EQ(layer->Time, MF_NO_VALUE);
            const CMessfeld& singles = *form->DeviceFile->Fields.back();
            int values = 0;
            for (const CDoubleVector& column : singles.Layers[0]->Values) {
                EXPECT_EQ(column[0], MF_NO_VALUE) << "no date";
                values += column[2] != MF_NO_VALUE;
            }
            EXPECT_EQ(values, 3) << "the single values themselves";
        }
        if (c.unanswered == Bytes {0x92, 135}) {
            EXPECT_EQ(asked, 5) << "the colour range is not asked again after its first miss";
        }
        if (c.unanswered == Bytes {0xA2, 0x40}) {
            ASSERT_EQ(wall.Layers[0]->Values.size(), 2u);
            EXPECT_EQ(wall.Layers[0]->Values[0], CDoubleVector(2, MF_NO_VALUE));
        }
        form->hide();
    }
}

} // namespace
