// The element pool on the report sheet: numbering of its resource files,
// deleting with renumbering, copying onto pages and its settings section.
#include "tests/reports/ReportPartFixture.h"

#include "platform/Files.h"
#include "platform/FileSteps.h"
#include "platform/SystemReason.h"
#include "reports/PrintView.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/NameTaker.h"
#include "tests/support/SaveSteps.h"
#include <QApplication>

#include <QComboBox>
#include <QMenu>
#include <QImage>
#include <QTableWidget>

#include <filesystem>
#include <iostream>
#include <set>

namespace {

class PoolTable : public ReportPartTest {
protected:
    // A text block holding its lines in memory.
    static std::unique_ptr<CReportElement> TextBlock(const std::string& caption)
    {
        auto element = std::make_unique<CReportElement>();
        EXPECT_TRUE(element->FromText(ElementLine(rekText, caption), "", ReportChangeCallback()));
        element->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
        element->Lines()->Add(caption + " line");
        element->DataLoaded = true;
        return element;
    }
    void Add(const std::string& caption)
    {
        auto element = TextBlock(caption);
        ASSERT_TRUE(Part->NamePoolResource(element));
        EXPECT_FALSE(element);
    }
    std::vector<std::string> Files() const
    {
        std::vector<std::string> names;
        for (const CReportElement* element : Part->PoolElements())
            names.push_back(element->ResourceFile);
        return names;
    }
    // The pool as the next start reads it from the settings, each element
    // with its file's bytes.
    std::vector<std::string> StoredPool()
    {
        std::vector<std::string> pool;
        const auto stored = Construct();
        for (const auto& element : stored->ReportElementPool) {
            // "kind|caption|file|..."
            const std::string line = element->ToText();
            const std::size_t caption = line.find('|') + 1, file = line.find('|', caption) + 1;
            const std::string path =
                AddTrailingBackslash(stored->ReportFolder) + line.substr(file, line.find('|', file) - file);
            pool.push_back(line.substr(caption, file - 1 - caption) + ":"
                           + (PlainFileExists(path) ? ReadTestFile(path) : "no file " + path));
        }
        return pool;
    }
    std::vector<std::string> InFolder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Reports))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Whether one of the messages shown names text.
    bool Said(const std::string& text) const
    {
        for (const std::string& message : Messages())
            if (message.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The pool holds "one" alone, as the settings do.
    void StartWithOne()
    {
        Optionen->ReportElementPool.clear();
        for (const auto& entry : std::filesystem::directory_iterator(Reports))
            std::filesystem::remove_all(entry.path());
        ASSERT_TRUE(Optionen->Save());
        Add("one");
        Dialogs.Clear();
    }
    // The program's next start: the settings read anew, the part made.
    void Restart()
    {
        Part->PageReport->hide();
        Part.reset();
        delete Optionen;
        Optionen = Construct().release();
        Optionen->SetLanguage(CTexts::English);
        MakePart();
    }
    static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
    void SelectPoolRow(int row)
    {
        Part->Table_ElementPool->setCurrentCell(row, 1);
        Part->Table_ElementPoolMouseDown(Qt::LeftButton, QPoint(), row);
    }
    // Each element of the pool, double-clicked, adds an element to the
    // page; the report they went into is closed again.
    void EveryElementCopiesOntoAPage()
    {
        const int rows = static_cast<int>(Part->PoolElements().size());
        for (int row = 1; row <= rows; ++row) {
            SelectPoolRow(row);
            const std::size_t before = Part->CurrentReport ? Part->CurrentReport->CurrentPage->Elements.size() : 0;
            Part->Table_ElementPoolDblClick();
            ASSERT_TRUE(Part->CurrentReport) << row;
            EXPECT_EQ(Part->CurrentReport->CurrentPage->Elements.size(), before + 1) << row;
        }
        if (Part->CurrentReport) {
            Part->CurrentReport->Modified = false;
            UserClick(Part->Button_CloseReport);
        }
    }
};

// The pool table grows with the window, beside the page's element table,
// so a long caption that is cut at the form's width reads whole.
TEST_F(PoolTable, GrowsWithTheWindowSoLongCaptionsReadWhole)
{
    const std::string caption = "Feuchteverteilung Estrich Nordwand Erdgeschoss";
    Add(caption);
    QTableWidget* pool = Part->Table_ElementPool;
    QTableWidget* page = Part->Table_OnPageElements;
    page->setVisible(true);
    const auto captionFits = [&] {
        const int right = pool->columnViewportPosition(1) + pool->fontMetrics().horizontalAdvance(
                                                                  QString::fromLatin1(caption.c_str())) + 8;
        return right <= pool->viewport()->width();
    };
    Part->PageReport->resize(760, 160);
    Part->PageReport->show();
    const int narrow = pool->width();
    EXPECT_FALSE(captionFits()) << "cut at the form's width";
    Part->PageReport->resize(1300, 160);
    QApplication::processEvents();
    EXPECT_GT(pool->width(), narrow);
    EXPECT_TRUE(captionFits()) << pool->width() << " " << Part->PageReport->width();
    EXPECT_LE(pool->geometry().right(), page->geometry().left());
    EXPECT_LE(page->geometry().right(), Part->PageReport->width());
    Part->PageReport->hide();
}

TEST_F(PoolTable, NumbersByPositionRenumbersAfterDeletionAndOverwritesNothing)
{
    Add("one");
    Add("two");
    EXPECT_EQ(Files(), (std::vector<std::string>{"resource0001.txt", "resource0002.txt"}));
    EXPECT_EQ(ReadTestFile(Reports + "/resource0002.txt"), "two line\r\n");
    EXPECT_EQ(Part->PoolElements()[1]->BaseFolder, Reports + "/");
    int changes = 0;
    Optionen->ReportElementChanged = [&] { ++changes; };
    EXPECT_TRUE(Part->PoolElements()[1]->NotifyChanged());
    EXPECT_EQ(changes, 1) << "a pool element reports to the settings";
    Optionen->ReportElementChanged = nullptr;
    // A picture of a saved report is copied under its position.
    const std::string saved = Tmp / "saved";
    ForceDirectories(saved);
    WriteTestFile(saved + "/resource0007.bmp", "BM picture");
    auto picture = std::make_unique<CReportElement>();
    ASSERT_TRUE(picture->FromText("16|photo|resource0007.bmp|0|0|100|80|16777215|7", saved + "/", ReportChangeCallback()));
    ASSERT_TRUE(Part->NamePoolResource(picture));
    EXPECT_EQ(ReadTestFile(Reports + "/resource0003.bmp"), "BM picture");

    SelectPoolRow(1);
    EXPECT_EQ(Part->GetSelectedPoolIndex(), 0);
    Part->deletefrom_ReportElementPool();
    EXPECT_EQ(Files(), (std::vector<std::string>{"resource0001.txt", "resource0002.bmp"}));
    EXPECT_EQ(ReadTestFile(Reports + "/resource0001.txt"), "two line\r\n");
    EXPECT_EQ(GetCell(Part->Table_ElementPool, 1, 1), "two");
    EXPECT_EQ(GetCell(Part->Table_ElementPool, 0, 2), "picture");
    EXPECT_EQ(GetCell(Part->Table_ElementPool, 1, 3), "");

    Add("four");
    EXPECT_EQ(Files().back(), "resource0003.txt");
    EXPECT_EQ(ReadTestFile(Reports + "/resource0002.bmp"), "BM picture");

    // A name still in use (a file left where the next number points) is
    // passed over.
    WriteTestFile(Reports + "/resource0004.txt", "someone's");
    Add("five");
    EXPECT_EQ(Files().back(), "resource0005.txt");
    EXPECT_EQ(ReadTestFile(Reports + "/resource0004.txt"), "someone's");

    // The settings section follows the pool's order and reads back.
    const std::string ini = ReadIni();
    const std::size_t first = ini.find("reportelement0=32|two|resource0001.txt");
    const std::size_t second = ini.find("reportelement1=16|photo|resource0002.bmp");
    const std::size_t fourth = ini.find("reportelement3=32|five|resource0005.txt");
    EXPECT_NE(first, std::string::npos) << ini;
    EXPECT_NE(second, std::string::npos) << ini;
    EXPECT_NE(fourth, std::string::npos) << ini;
    auto reread = Construct();
    ASSERT_EQ(reread->ReportElementPool.size(), 4u);
    EXPECT_EQ(reread->ReportElementPool[3]->ToText().substr(0, 30), Part->PoolElements()[3]->ToText().substr(0, 30));
}

TEST_F(PoolTable, ATableElementKeepsTheExtensionItsReportGivesIt)
{
    const std::string saved = Tmp / "saved";
    ForceDirectories(saved);
    WriteTestFile(saved + "/resource0002.txt", "a\tb\r\n");
    auto table = std::make_unique<CReportElement>();
    ASSERT_TRUE(table->FromText("4|table|resource0002.txt|0|0|100|80|16777215|3", saved + "/", ReportChangeCallback()));
    ASSERT_TRUE(Part->NamePoolResource(table));
    EXPECT_EQ(Files(), std::vector<std::string>{"resource0001.txt"});
    // Its content loads from the pool.
    ASSERT_TRUE(Part->PoolElements()[0]->LoadData());

    // A copy that can't be made leaves the element with its caller.
    auto missing = std::make_unique<CReportElement>();
    ASSERT_TRUE(missing->FromText("16|gone|resource0009.bmp|0|0|100|80|16777215|7", saved + "/", ReportChangeCallback()));
    EXPECT_FALSE(Part->NamePoolResource(missing));
    EXPECT_TRUE(missing);
    EXPECT_EQ(Part->PoolElements().size(), 1u);
}

// An element taken off the page into the pool, shown on the page (its
// content in memory) or not: a file another program makes under the pool
// name chosen for it, the moment the element's file is being written, stays
// its own, and the element takes the next number.
TEST_F(PoolTable, AnElementTakenIntoThePoolNeverTakesANameAnotherProgramMadeMeanwhile)
{
    Part->PreparePrinterControls();
    QTableWidget* table = Part->Table_OnPageElements;
    Part->PageReport->resize(900, 300);
    Part->PageReport->show();
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "not shown");
        const std::string folder = WriteReport("Report0001_a", {{"32|note|resource0001.txt|0|0|100|150|16777215|3"}});
        WriteTestFile(folder + "/resource0001.txt", "note line\r\n");
        ASSERT_TRUE(Part->OpenReport(folder));
        if (shown)
            Part->PrintView->LayoutPrintView();
        ASSERT_EQ(Part->CurrentReport->CurrentPage->Elements[0]->DataLoaded, shown);
        QApplication::processEvents();
        const QPoint row(table->columnViewportPosition(1) + 20, table->rowViewportPosition(1) + 5);
        UserClick(table->viewport(), row);
        UserClick(table->viewport(), row, Qt::RightButton);
        ASSERT_FALSE(Popped.empty()) << "no menu";
        Answer(2);
        {
            NameTaker other(Reports, "theirs\r\n");
            Part->Menu_ReportElementTable_Remove->trigger();
            EXPECT_EQ(other.Taken(), 1);
        }
        EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
        EXPECT_EQ(ReadTestFile(Reports + "/resource0001.txt"), "theirs\r\n");
        EXPECT_EQ(Files(), std::vector<std::string>{"resource0002.txt"});
        EXPECT_EQ(ReadTestFile(Reports + "/resource0002.txt"), "note line\r\n");
        for (const auto& entry : std::filesystem::directory_iterator(Reports))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "left beside them: " << entry.path();
        Part->CurrentReport->Modified = false;
        UserClick(Part->Button_CloseReport);
        SelectPoolRow(1);
        Part->deletefrom_ReportElementPool();
        RemoveTestFile(Reports + "/resource0001.txt");
    }
}

TEST_F(PoolTable, DeletingRemovesOnlyAFileTheProgramNamed)
{
    WriteTestFile(Tmp / "outside.txt", "keep");
    auto stray = std::make_unique<CReportElement>();
    ASSERT_TRUE(stray->FromText("32|stray|../outside.txt|0|0|100|150|16777215|3", Reports + "/", ReportChangeCallback()));
    ASSERT_EQ(stray->ResourceFile, "../outside.txt");
    Optionen->ReportElementPool.push_back(std::move(stray));
    Add("second");
    Part->FillElementPoolTable();
    SelectPoolRow(1);
    Part->deletefrom_ReportElementPool();
    EXPECT_EQ(ReadTestFile(Tmp / "outside.txt"), "keep");
    EXPECT_EQ(Files(), std::vector<std::string>{"resource0001.txt"}) << "the next one moves up";
}

TEST_F(PoolTable, CopyingWithoutAReportMakesAModifiedReportWithTheCopySelected)
{
    Add("kept");
    SelectPoolRow(1);
    Part->Table_ElementPoolDblClick();
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    EXPECT_TRUE(Part->CurrentReport->Folder.empty());
    EXPECT_EQ(Mode, 3);
    CPage& page = *Part->CurrentReport->CurrentPage;
    ASSERT_EQ(page.Elements.size(), 1u);
    EXPECT_EQ(page.SelectedElement, page.Elements[0].get());
    EXPECT_NE(page.Elements[0].get(), Part->PoolElements()[0]) << "an independent copy";
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 1, 1), "kept");

    // A second copy onto the open page; the pool keeps its element.
    Part->copyToPagefrom_ReportElementPool();
    EXPECT_EQ(page.Elements.size(), 2u);
    EXPECT_EQ(Part->PoolElements().size(), 1u);

    // A right click on another row opens no menu; on the selected one it does.
    Part->Table_ElementPoolMouseDown(Qt::RightButton, QPoint(), 2);
    EXPECT_TRUE(Popped.empty());
    Part->Table_ElementPoolMouseDown(Qt::RightButton, QPoint(), 1);
    EXPECT_EQ(Popped, std::vector<QMenu*>{Part->Menu_ReportElementPool});

    // Closing asks whether to save it.
    Answer(2);
    Part->Button_CloseReportClick(nullptr);
    EXPECT_EQ(Prompts, std::vector<std::string>{Text(5509)});
}

// A report made from the pool has no folder, hence no number, until its
// first save: then the number the save gave it shows, and stays through the
// saves that follow a new name.
TEST_F(PoolTable, TheFirstSaveOfAReportFromThePoolShowsItsNumberAndLaterSavesKeepIt)
{
    WriteReport("Report0003_a", {{}});
    Add("kept");
    Part->FillElementPoolTable();
    Part->PageReport->window()->resize(1200, 900);
    Part->PageReport->window()->show();
    QTableWidget* pool = Part->Table_ElementPool;
    UserDoubleClick(pool->viewport(), pool->visualItemRect(pool->item(1, 1)).center());
    ASSERT_TRUE(Part->CurrentReport);
    ASSERT_TRUE(Part->CurrentReport->Folder.empty());
    EXPECT_EQ(GetCaption(Part->Label_ReportNumber), "???");

    const struct {
        const char* typed;
        const char* folder;
    } saves[] = {{"b", "Report0004_b"}, {"c", "Report0004_bc"}, {"d", "Report0004_bcd"}};
    for (const auto& save : saves) {
        FocusOn(Part->Edit_ReportName);
        KeyToFocus(Qt::Key_End);
        TypeKeys(QString::fromLatin1(save.typed));
        UserClick(Part->Button_SaveReport);
        EXPECT_EQ(Part->CurrentReport->Folder, Reports + "/" + save.folder);
        EXPECT_EQ(GetCaption(Part->Label_ReportNumber), "0004") << save.folder;
        EXPECT_TRUE(FileExists(Reports + "/" + save.folder + "/root.rpt")) << save.folder;
    }
    UserClick(Part->Button_CloseReport);
    ASSERT_TRUE(Part->OpenReport(Reports + "/Report0004_bcd"));
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 1, 1), "kept");
}

TEST_F(PoolTable, ANewReportFolderTakesThePoolsContentsAlongAndTellsWhatItCouldNotKeep)
{
    Add("one");
    const std::string saved = Tmp / "saved";
    ForceDirectories(saved);
    QImage bitmap(4, 3, QImage::Format_RGB32);
    bitmap.fill(Qt::red);
    ASSERT_TRUE(bitmap.save(QString::fromStdString(saved + "/resource0007.bmp"), "BMP"));
    const std::string bitmapBytes = ReadTestFile(saved + "/resource0007.bmp");
    auto picture = std::make_unique<CReportElement>();
    ASSERT_TRUE(picture->FromText("16|photo|resource0007.bmp|0|0|100|80|16777215|7", saved + "/", ReportChangeCallback()));
    ASSERT_TRUE(Part->NamePoolResource(picture));
    Add("three");
    Add("four");
    ASSERT_EQ(Files(), (std::vector<std::string>{"resource0001.txt", "resource0002.bmp", "resource0003.txt",
                                                 "resource0004.txt"}));

    // The new folder already holds a file of the picture's name and, copied
    // there by hand, the third element's file; the fourth's file is gone.
    const std::string moved = Tmp / "moved";
    ForceDirectories(moved);
    WriteTestFile(moved + "/resource0002.bmp", "someone's");
    WriteTestFile(moved + "/resource0003.txt", "three line\r\n");
    RemoveTestFile(Reports + "/resource0003.txt");
    RemoveTestFile(Reports + "/resource0004.txt");
    Answer(1);
    Dialogs.AnswerFolder(moved);
    Answer(2);
    Part->ReportFolderClick();
    ASSERT_EQ(Optionen->ReportFolder, moved);
    std::vector<std::string> told;
    for (const DialogRecord& record : Dialogs.Asked())
        if (record.Kind != DialogKind::Folder)
            told.push_back(record.Text);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\r\nfour"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("one"), std::string::npos) << told[0];
    EXPECT_EQ(ReadTestFile(moved + "/resource0002.bmp"), "someone's") << "nothing is overwritten";
    EXPECT_FALSE(FileExists(Reports + "/resource0001.txt")) << "moved, not copied";

    // After a restart every element whose content was kept is copied onto
    // a page with that content.
    delete Optionen;
    Optionen = Construct().release();
    Optionen->SetLanguage(CTexts::English);
    Part->FillElementPoolTable();
    ASSERT_EQ(Part->PoolElements().size(), 4u);
    const std::vector<std::string> contents = {"one line", bitmapBytes, "three line"};
    for (int row = 1; row <= 3; ++row) {
        SelectPoolRow(row);
        const std::size_t before = Part->CurrentReport ? Part->CurrentReport->CurrentPage->Elements.size() : 0;
        Part->Table_ElementPoolDblClick();
        ASSERT_TRUE(Part->CurrentReport) << row;
        const CPage& page = *Part->CurrentReport->CurrentPage;
        ASSERT_EQ(page.Elements.size(), before + 1) << row;
        const CReportElement& copy = *page.Elements.back();
        const CReportElement& pooled = *Part->PoolElements()[static_cast<std::size_t>(row) - 1];
        EXPECT_EQ(ReadTestFile(AddTrailingBackslash(pooled.BaseFolder) + pooled.ResourceFile).substr(0, contents[row - 1].size()),
                  contents[row - 1]) << row;
        if (copy.Kind == rekText) {
            ASSERT_NE(copy.Lines(), nullptr) << row;
            EXPECT_EQ((*copy.Lines())[0], contents[row - 1]) << row;
        }
    }
    Part->CurrentReport->Modified = false;
}

// The pool's own steps walked: failed or ended at every one of them.
class PoolSteps : public PoolTable {};

// Taking an element into the pool that fails at any of its file steps, or
// whose program ends there, leaves the pool as it was or with the element
// whole, in the pool folder and in the settings alike; a failure names the
// folder and the reason, and nothing of the program's own stays unnamed.
TEST_F(PoolSteps, TakingAnElementInThatFailsOrEndsAtAnyStepLeavesThePoolWhole)
{
    const std::vector<std::string> former {"one:one line\r\n"};
    const std::vector<std::string> added {"one:one line\r\n", "two:two line\r\n"};
    StartWithOne();
    unsigned long failed = 0;
    for (unsigned long n = 1;; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        auto element = TextBlock("two");
        FailFileStep(n, EIO);
        const bool taken = Part->NamePoolResource(element);
        const bool reached = FileStepsTaken() >= n;
        FailFileStep(0, 0);
        if (!taken) {
            Part->TellPoolRefused();
            EXPECT_TRUE(Said(Reports) || Said(IniPath())) << "the folder, or the settings that were not saved, named";
        }
        for (const std::string& message : Messages())
            EXPECT_NE(message.find(SystemReasonPhrase(EIO, false)), std::string::npos) << message;
        EXPECT_EQ(StoredPool(), taken ? added : former);
        EXPECT_EQ(Files().size(), taken ? 2u : 1u);
        // Only the pool's files lie in its folder.
        for (const std::string& name : InFolder())
            EXPECT_TRUE(name == "resource0001.txt" || (taken && name == "resource0002.txt")) << name << " stays";
        StartWithOne();
        if (!reached) {
            failed = n - 1;
            break;
        }
    }
    EXPECT_GT(failed, 3u);
    const unsigned long ended = WalkSaveSteps(
        0,
        [&](std::string&) {
            auto element = TextBlock("two");
            return Part->NamePoolResource(element);
        },
        [&](const CutSave& run) {
            SCOPED_TRACE("ended at step " + std::to_string(run.step));
            // The part as the next start makes it, with the settings as
            // it reads them: it takes back what the ended program left in
            // the report folder.
            Restart();
            const std::vector<std::string> stored = StoredPool();
            EXPECT_TRUE(stored == former || stored == added) << stored.size();
            EXPECT_TRUE(run.reached || stored == added);
            // A file the settings never listed is removed, and named.
            for (const std::string& message : Messages()) {
                EXPECT_TRUE(Said("An interrupted step of the pool") && Has(message, Reports + "/resource0002.txt"))
                    << message;
            }
            const std::vector<std::string> files = {"resource0001.txt", "resource0002.txt"};
            EXPECT_EQ(InFolder(), std::vector<std::string>(files.begin(), files.begin() + (stored == added ? 2 : 1)));
            StartWithOne();
        });
    EXPECT_EQ(ended, failed);
    std::cout << "element pool, taking an element in: " << failed << " failure points walked, " << ended
              << " ends walked\n";
}

// Deleting a pool element that fails at any of its file steps leaves no
// stored pool line pointing at another element's file, and a failure is
// said with its reason.
TEST_F(PoolSteps, DeletingAnElementThatFailsAtAnyStepLeavesNoLineOnAnothersFile)
{
    unsigned long walked = 0;
    for (unsigned long n = 1;; ++n) {
        SCOPED_TRACE("step " + std::to_string(n));
        StartWithOne();
        Add("two");
        Dialogs.Clear();
        SelectPoolRow(1);
        FailFileStep(n, EIO);
        Part->deletefrom_ReportElementPool();
        const bool reached = FileStepsTaken() >= n;
        FailFileStep(0, 0);
        // Each stored element shows its own lines; only the deleted one
        // may have lost its file.
        for (const std::string& stored : StoredPool()) {
            const std::string caption = stored.substr(0, stored.find(':'));
            const std::string bytes = stored.substr(caption.size() + 1);
            EXPECT_TRUE(bytes == caption + " line\r\n" || (caption == "one" && bytes.rfind("no file", 0) == 0))
                << stored;
        }
        for (const std::string& message : Messages())
            EXPECT_NE(message.find(SystemReasonPhrase(EIO, false)), std::string::npos) << message;
        if (!reached) {
            walked = n - 1;
            EXPECT_EQ(StoredPool(), std::vector<std::string> {"two:two line\r\n"});
            break;
        }
    }
    EXPECT_GT(walked, 3u);
    std::cout << "element pool, deleting an element: " << walked << " failure points walked\n";
}

// Deleting a pool element whose program ends at any of its steps: the
// next start finds the pool as the settings list it, each element with its
// own file, and nothing of the step's own left; what it took back is named.
TEST_F(PoolSteps, DeletingAnElementThatEndsAtAnyStepLeavesThePoolWhole)
{
    const std::vector<std::string> former {"one:one line\r\n", "two:two line\r\n"};
    const std::vector<std::string> deleted {"two:two line\r\n"};
    const auto setUp = [&] {
        StartWithOne();
        Add("two");
        Dialogs.Clear();
    };
    setUp();
    const unsigned long ended = WalkSaveSteps(
        0,
        [&](std::string&) {
            SelectPoolRow(1);
            Part->deletefrom_ReportElementPool();
            return true;
        },
        [&](const CutSave& run) {
            SCOPED_TRACE("ended at step " + std::to_string(run.step));
            Restart();
            const std::vector<std::string> stored = StoredPool();
            EXPECT_TRUE(stored == former || stored == deleted) << stored.size();
            EXPECT_TRUE(run.reached || stored == deleted);
            for (const std::string& message : Messages()) {
                EXPECT_TRUE(Has(message, "An interrupted step of the pool")) << message;
            }
            // Only the listed elements' files lie in the pool's folder.
            EXPECT_EQ(InFolder().size(), stored.size());
            setUp();
        });
    EXPECT_GT(ended, 3u);
    std::cout << "element pool, deleting an element: " << ended << " ends walked\n";
}

// A step of the pool whose settings cannot be saved (the settings file
// cannot be written) is taken back whole: the pool's files and the
// settings stay as they were, and the user is told each time, even where
// the settings' failure was told before.
TEST_F(PoolTable, AStepWhoseSettingsCannotBeSavedIsTakenBackAndToldEachTime)
{
    const std::string moved = Tmp / "moved";
    ForceDirectories(moved);
    const struct {
        const char* name;
        std::function<void()> step;
    } steps[] = {
        {"taking an element in",
         [this] {
             auto element = TextBlock("three");
             if (!Part->NamePoolResource(element))
                 Part->TellPoolRefused();
         }},
        {"deleting an element",
         [this] {
             SelectPoolRow(1);
             Part->deletefrom_ReportElementPool();
         }},
        {"changing the report folder",
         [this, &moved] {
             Answer(1);
             Dialogs.AnswerFolder(moved);
             Answer(2);
             Part->ReportFolderClick();
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        StartWithOne();
        Add("two");
        const std::vector<std::string> stored = StoredPool();
        const std::vector<std::string> files = InFolder();
        WatchedStore::FailUpdates = true;
        // The settings' failure told once before, by another change.
        EXPECT_FALSE(Optionen->Save());
        for (int time = 1; time <= 2; ++time) {
            SCOPED_TRACE(time);
            Dialogs.Clear();
            step.step();
            std::vector<std::string> told;
            for (const DialogRecord& record : Dialogs.Asked())
                if (record.Kind != DialogKind::Folder)
                    told.push_back(record.Text);
            ASSERT_EQ(told.size(), 1u);
            EXPECT_TRUE(Has(told[0], "disk full")) << told[0];
            EXPECT_EQ(Optionen->ReportFolder, Reports);
            EXPECT_EQ(InFolder(), files);
            EXPECT_TRUE(std::filesystem::is_empty(moved));
            EXPECT_EQ(Part->PoolElements().size(), 2u);
        }
        WatchedStore::FailUpdates = false;
        EXPECT_EQ(StoredPool(), stored);
        // After a restart every element copies its content onto a page.
        Restart();
        EveryElementCopiesOntoAPage();
    }
}

// Changing the report folder, failing or the program ended at each of its
// steps on the disk: the next start finds every element of the pool with its file in
// the folder the settings name, the user's files in either folder as they
// were, nothing else of the change left in either folder, and every file it
// removed named.
class PoolFolderChangeWalk : public PoolTable {};

TEST_F(PoolFolderChangeWalk, ChangingTheReportFolderFailedOrEndedAtAnyStepLeavesThePoolWhole)
{
    const std::string moved = Tmp / "moved";
    const std::vector<std::string> pool {"one:one line\r\n", "two:two line\r\n"};
    // The user's own files: one beside the pool, and in the new folder one
    // of the first element's name, which it therefore does not take there.
    const std::vector<std::pair<std::string, std::string>> users {{Reports + "/notes.txt", "mine"},
                                                                  {moved + "/resource0001.txt", "someone's"}};
    const auto setUp = [&] {
        Optionen->ReportFolder = Reports;
        Optionen->ReportFolderChange.clear();
        StartWithOne();
        Add("two");
        std::filesystem::remove_all(moved);
        ForceDirectories(moved);
        for (const auto& [path, bytes] : users)
            WriteTestFile(path, bytes);
        Dialogs.Clear();
    };
    // What a folder holds (the program's test of a folder's writability
    // aside, which it leaves when it ends during that test).
    const auto holds = [](const std::string& folder) {
        std::set<std::string> paths;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.path().filename().string().rfind("kelmo_write_test_", 0) != 0)
                paths.insert(entry.path().string());
        return paths;
    };
    // Each step failing (a full disk) or the program ending there.
    // Each step failing (a full disk) or the program ending there; then
    // also with the former folder's pool files replaced by the user before
    // the next start.
    const struct {
        int error;
        bool replaced;
    } walks[] = {{EIO, false}, {0, false}, {0, true}};
    for (const auto [error, replaced] : walks) {
        SCOPED_TRACE(std::string(error ? "failing" : "ending") + (replaced ? ", replaced" : ""));
        setUp();
        unsigned long completed = 0, undone = 0;
        const unsigned long ended = WalkSaveSteps(
            error,
            [&](std::string& told) {
                Answer(1);
                Dialogs.AnswerFolder(moved);
                Answer(2);
                Part->ReportFolderClick();
                for (const std::string& message : Messages())
                    told += message + "\n";
                return true;
            },
            [&](const CutSave& run) {
                SCOPED_TRACE("ended at step " + std::to_string(run.step));
                std::vector<std::string> newer;
                for (const auto& entry : std::filesystem::directory_iterator(Reports))
                    if (replaced && entry.path().filename().string().rfind("resource", 0) == 0) {
                        newer.push_back(entry.path().string());
                        RemoveTestFile(newer.back());
                        WriteTestFile(newer.back(), "newer");
                    }
                std::set<std::string> before = holds(Reports);
                before.merge(holds(moved));
                Restart();
                const std::string named = Optionen->ReportFolder;
                EXPECT_TRUE(named == Reports || named == moved) << named;
                EXPECT_TRUE(run.reached || named == moved);
                const std::vector<std::string> newerPool {"one:newer", "two:newer"};
                EXPECT_EQ(StoredPool(), newer.empty() || named == moved ? pool : newerPool);
                // What the user put in the former folder stays; where the
                // settings no longer name it, it is named.
                for (const std::string& path : newer) {
                    EXPECT_EQ(ReadTestFile(path), "newer") << path;
                    EXPECT_TRUE(named == Reports || Said(path)) << path;
                }
                for (const auto& [path, bytes] : users)
                    EXPECT_EQ(ReadTestFile(path), bytes) << path;
                // The named folder holds the pool's files and the user's, the
                // other one the user's alone, but for a file the change said
                // it could not remove.
                std::set<std::string> expected;
                for (const auto& [path, bytes] : users)
                    expected.insert(path);
                for (const CReportElement* element : Part->PoolElements()) {
                    EXPECT_EQ(AddTrailingBackslash(element->BaseFolder), AddTrailingBackslash(named));
                    expected.insert(std::filesystem::path(AddTrailingBackslash(named) + element->ResourceFile).string());
                }
                std::set<std::string> after = holds(Reports);
                after.merge(holds(moved));
                for (const std::string& path : after)
                    if (Has(run.reason, "could not be removed:") && Has(run.reason, path))
                        expected.insert(path);
                expected.insert(newer.begin(), newer.end());
                EXPECT_EQ(after, expected);
                // Each file the start removed is named, each message tells an
                // ended step.
                for (const std::string& path : before) {
                    // A step folder of the program's, with what is in it, goes
                    // unnamed.
                    const bool inStep = Has(path, ".tmp");
                    if (!after.count(path) && !inStep) {
                        EXPECT_TRUE(Said(path)) << path << " removed unnamed";
                    }
                }
                for (const std::string& message : Messages()) {
                    const bool done = Has(message, "An interrupted change of the report folder was completed");
                    EXPECT_TRUE(done || Has(message, "An interrupted step of the pool")
                                || Has(message, "it was left untouched"))
                        << message;
                    ++(done ? completed : undone);
                }
                EveryElementCopiesOntoAPage();
                setUp();
            });
        EXPECT_GT(ended, 10u);
        EXPECT_TRUE(error || replaced || (completed > 0 && undone > 0));
        std::cout << "report folder change: " << ended << (error ? " failures" : " ends") << " walked, " << undone
                  << " taken back, " << completed
                  << " completed at the next start\n";
    }
}

// A pool element whose file another program removed adds nothing when
// copied onto a page, and says which file it could not read.
TEST_F(PoolTable, CopyingAnElementWhoseFileIsGoneSaysWhichFile)
{
    StartWithOne();
    Restart();
    RemoveTestFile(Reports + "/resource0001.txt");
    SelectPoolRow(1);
    Part->Table_ElementPoolDblClick();
    EXPECT_FALSE(Part->CurrentReport);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(Has(Messages()[0], Reports + "/resource0001.txt")) << Messages()[0];
}

} // namespace
