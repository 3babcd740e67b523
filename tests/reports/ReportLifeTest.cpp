// The open report's life: opening, the number label, the name, importing
// from outside the report folder, saving and the questions of closing.
#include "tests/reports/ReportPartFixture.h"

#include "data/QelDatei.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/StepProgress.h"
#include "reports/Page.h"
#include "reports/Report.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/FullDisk.h"

#include <QApplication>
#include <QClipboard>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sys/time.h>

namespace {

using ReportLife = ReportPartTest;

TEST_F(ReportLife, OpenShowsPageOneInReportModeWithTheFolderNumber)
{
    const std::string folder = WriteReport("Report0012_Screed", {{ElementLine(32, "note")}, {}});
    ASSERT_TRUE(Part->OpenReport(folder));
    EXPECT_EQ(Mode, 3);
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 0);
    EXPECT_EQ(GetCaption(Part->Label_ReportNumber), "0012");
    EXPECT_EQ(GetItems(Part->CB_ReportPageAkt).Lines(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "1/2");
    EXPECT_EQ(GetText(Part->Edit_ReportName), "name");
    EXPECT_EQ(GetCell(Part->Table_OnPageElements, 1, 1), "note");
    EXPECT_TRUE(Part->Table_OnPageElements->isVisibleTo(Part->PageReport));
    EXPECT_FALSE(Part->CurrentReport->Modified) << "showing the name while not yet in mode 3 changes nothing";
    EXPECT_FALSE(Part->Button_PrintPageMinus->isEnabled());
    EXPECT_TRUE(Part->Button_PrintPagePlus->isEnabled());

    const struct {
        const char* folder;
        const char* label;
    } labels[] = {
        {"/r/Report0012_Screed east", "0012"}, {"/r/Report_x", "???"}, {"/r/abc_x", "???"}, {"/r/Report0001_", "0001"},
        {"", "???"},
    };
    for (const auto& l : labels)
        EXPECT_EQ(ReportNumberLabel(l.folder), l.label) << l.folder;

    // A folder that can't be read: message 5516 and no report.
    ASSERT_FALSE(Part->OpenReport(Reports + "/nothing"));
    EXPECT_EQ(Dialogs.Last().Text, Text(5516));
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_EQ(Mode, 0);
}

TEST_F(ReportLife, ABarTypedIntoTheNameIsRemovedWithOneMessage)
{
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{}})));
    SetText(Part->Edit_ReportName, "a|b");
    EXPECT_EQ(GetText(Part->Edit_ReportName), "ab");
    EXPECT_EQ(Part->CurrentReport->Name, "ab");
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(1263)});
    EXPECT_TRUE(Part->CurrentReport->Modified);
    Answer(2);
    Part->Button_CloseReportClick(nullptr);
}

TEST_F(ReportLife, AReportFromOutsideIsOfferedForImportIntoANewNumberedFolder)
{
    WriteReport("Report0003_a", {{}});
    Part->FillReportsTree();
    const std::string outside = WriteReport(Tmp / "elsewhere/Report0002_ext", {{ElementLine(32, "t")}});
    const std::string before = ReadTestFile(outside + "/root.rpt");
    ASSERT_TRUE(Part->OpenReport(outside));
    Part->CurrentReport->Name = "ext";
    Answer(1);
    Part->Button_CloseReportClick(Part->Button_CloseReport);
    ASSERT_EQ(Prompts.size(), 1u) << "saved by the import: no save question";
    EXPECT_EQ(Prompts[0], Text(5569) + outside);
    EXPECT_EQ(ChooserShown, 1);
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_TRUE(FileExists(Reports + "/Report0004_ext/root.rpt"));
    EXPECT_EQ(ReadTestFile(outside + "/root.rpt"), before) << "the old folder stays as it was";
    EXPECT_EQ(ChildTexts(), (std::vector<std::string>{"Report0003_a", "Report0004_ext"}));

    // Declined: nothing is stored anywhere.
    ASSERT_TRUE(Part->OpenReport(outside));
    Answer(2);
    Part->Button_CloseReportClick(nullptr);
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_EQ(ChildTexts().size(), 2u);
}

TEST_F(ReportLife, SaveQuestionOnlyWhenModifiedAndSavingStampsTheDate)
{
    const std::string folder = WriteReport("Report0001_a", {{}});
    ASSERT_TRUE(Part->OpenReport(folder));
    Part->Button_CloseReportClick(Part->Button_CloseReport);
    EXPECT_TRUE(Prompts.empty()) << "unchanged and inside the report folder: no question";
    EXPECT_EQ(Mode, 0);
    EXPECT_FALSE(Part->Button_CloseReport->isEnabled());
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "0/0");

    ASSERT_TRUE(Part->OpenReport(folder));
    Part->CurrentReport->Date = 0;
    Part->CurrentReport->Modified = true;
    Part->Button_SaveReportClick(Part->Button_SaveReport);
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_GT(Part->CurrentReport->Date, 40000.0);
    EXPECT_TRUE(Part->Button_SaveReport->isEnabled());

    // The folder follows the report's name.
    const std::string saved = Reports + "/Report0001_name";
    EXPECT_EQ(Part->CurrentReport->Folder, saved);
    EXPECT_EQ(ChildTexts(), std::vector<std::string>{"Report0001_name"});

    // Dismissed changes are not stored.
    Part->CurrentReport->Name = "renamed";
    Part->CurrentReport->Modified = true;
    Answer(2);
    Part->Button_CloseReportClick(nullptr);
    EXPECT_EQ(Prompts.back(), Text(5509));
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_TRUE(FileExists(saved + "/root.rpt"));
    EXPECT_FALSE(DirectoryExists(Reports + "/Report0001_renamed"));
}

TEST_F(ReportLife, AFailedSaveIsSaidAndClosingKeepsTheReport)
{
    WriteReport("Report0001_a", {{}});
    WriteReport("Report0002_taken", {{}});
    Part->FillReportsTree();
    ASSERT_TRUE(Part->OpenReport(Reports + "/Report0001_a"));
    // A folder of the new name exists already: the save can't rename.
    Part->CurrentReport->Name = "taken";
    Part->CurrentReport->Folder = WriteReport("Report0002_a", {{}});
    Part->CurrentReport->Modified = true;
    Answer(1);
    Part->Button_CloseReportClick(nullptr);
    ASSERT_TRUE(Part->CurrentReport) << "the report stays open";
    EXPECT_TRUE(Part->CurrentReport->Modified);
    EXPECT_EQ(Mode, 3);
    EXPECT_EQ(Dialogs.Last().Caption, Text(1726));
    EXPECT_EQ(Dialogs.Last().Text, Text(1725) + Reports + "/Report0002_taken\r\nFile exists\r\n")
        << "names the folder it could not make, and why";

    // A report without a folder when no number is left: said, kept too.
    WriteReport("Report9999_z", {{}});
    Part->FillReportsTree();
    Part->CurrentReport->Folder.clear();
    Dialogs.Clear();
    Part->Button_SaveReportClick(nullptr);
    EXPECT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_TRUE(Part->CurrentReport->Folder.empty());
    Answer(2);
    Part->Button_CloseReportClick(nullptr);
    EXPECT_FALSE(Part->CurrentReport);
}

TEST_F(ReportLife, ReloadingAReportWhoseIndexVanishedSaysSoAndCloses)
{
    const std::string folder = WriteReport("Report0001_a", {{ElementLine(32, "a")}, {ElementLine(32, "b")}});
    ASSERT_TRUE(Part->OpenReport(folder));
    Part->Button_PrintPagePlusClick();
    Part->CurrentReport->Pages[1]->Elements.clear();
    Part->CurrentReport->Modified = true;
    ASSERT_TRUE(Part->ReloadReport());
    EXPECT_EQ(Part->CurrentReport->GetCurrentPageIndex(), 1) << "shown again at the page it was on";
    EXPECT_EQ(Part->CurrentReport->Pages[1]->Elements.size(), 1u);
    EXPECT_FALSE(Part->CurrentReport->Modified);

    ASSERT_TRUE(DeleteFile(Part->CurrentReport->Folder + "/root.rpt"));
    Part->CurrentReport->Modified = true;
    Answer(2);
    EXPECT_FALSE(Part->ReloadReport());
    EXPECT_EQ(Messages().back(), Text(5516));
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_EQ(Mode, 0);
}

TEST_F(ReportLife, AnElementWhoseColourIsNoNumberRefusesTheReportAndKeepsItsFiles)
{
    // Left out, the element's resource file would go with the next save.
    const std::string folder = WriteReport("Report0001_a", {{"32|kept|resource0001.txt|0|0|100|100|weiss|3",
                                                             "32|good|resource0002.txt|0|0|100|100|16777215|3"}});
    WriteTestFile(folder + "/resource0001.txt", "first\r\n");
    WriteTestFile(folder + "/resource0002.txt", "second\r\n");
    const std::string root = ReadTestFile(folder + "/root.rpt");

    EXPECT_FALSE(Part->OpenReport(folder));
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), Text(5516));
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root);
    EXPECT_EQ(ReadTestFile(folder + "/resource0001.txt"), "first\r\n");
    EXPECT_EQ(ReadTestFile(folder + "/resource0002.txt"), "second\r\n");
}

// A click on Close that arrives while the report is saved or a new page is
// shown is refused: the save and the page finish with the report they hold.
TEST_F(ReportLife, ACloseClickedWhileTheReportIsSavedOrShownIsRefused)
{
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{}, {}})));
    Part->Button_PrintPagePlusClick();
    Part->CurrentReport->Modified = true;
    ClickWhileBusy(Part->Button_CloseReport);
    UserClick(Part->Button_SaveReport);
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_EQ(GetCaption(Part->Label_ReportLastChange), DateTimeToStr(Part->CurrentReport->Date));

    // A new page after the last one: no question, the new page is shown.
    ClickWhileBusy(Part->Button_CloseReport);
    Part->Menu_ReportElementTable_NewPage->trigger();
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_EQ(Part->CurrentReport->PageCount, 3);
    EXPECT_EQ(GetCaption(Part->Label_PrintPageActNumber), "3/3");
    Part->CurrentReport->Modified = false;
}

// Saving a report of many 2D plots, some shown (their fields in memory) and
// some not (their files copied), is a step that shows how far it is under
// the report folder's name, rising, while the window answers; a click on
// Close meanwhile is refused. The report is saved whole.
TEST_F(ReportLife, SavingABigReportShowsHowFarItIsWhileTheWindowAnswers)
{
    constexpr int kPages = 8;
    std::vector<std::vector<std::string>> pages;
    for (int p = 1; p <= kPages; ++p)
        pages.push_back({"1|plot|resource000" + IntToStr(p) + ".qel|0|0|100|150|16777215|3"});
    const std::string folder = WriteReport("Report0001_a", pages);
    for (int p = 1; p <= kPages; ++p) {
        CMessfeld* field = new CMessfeld;
        field->Init(0, 40, 30, 1, nullptr, false);
        field->Values[1][1] = p;
        field->SelectLayer(field->CurrentLayerIndex);
        CQelDatei project(folder + "/resource000" + IntToStr(p) + ".qel");
        ASSERT_TRUE(project.AddField(field));
    }
    ASSERT_TRUE(Part->OpenReport(folder));
    for (int p = 0; p < kPages; p += 2) {
        CReportElement& element = *Part->CurrentReport->Pages[static_cast<std::size_t>(p)]->Elements[0];
        element.DataLoaded = element.LoadData();
        ASSERT_TRUE(element.DataLoaded);
    }
    std::vector<std::string> shown;
    StepProgress::SetDisplay([&](const std::string& what, int percent) {
        shown.push_back(what.empty() ? what : what + " " + IntToStr(percent) + " %");
    });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    int turns = 0;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (turns++ == 0)
            UserClick(Part->Button_CloseReport);
    });
    Part->Edit_ReportName->window()->resize(1200, 900);
    Part->Edit_ReportName->window()->show();
    QApplication::processEvents();
    {
        meanwhile.start(0);
        LeapingClock clock;
        SetClockSource(&clock);
        UserClick(Part->Button_SaveReport);
        SetClockSource(nullptr);
        meanwhile.stop();
    }
    EXPECT_GT(turns, 0) << "the window did not answer during the save";
    ASSERT_TRUE(Part->CurrentReport) << "the click on Close during the save was not refused";
    // The save gives the folder the report's name.
    const std::string saved = Part->CurrentReport->Folder;
    const std::string saving = std::filesystem::path(saved).filename().string() + " - saving data ";
    std::vector<int> percents;
    for (const std::string& seen : shown)
        if (seen.rfind(saving, 0) == 0)
            percents.push_back(std::stoi(seen.substr(saving.size())));
    ASSERT_GE(percents.size(), 3u) << "texts seen: " << shown.size();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 20);
    EXPECT_GE(percents.back(), 80);
    EXPECT_EQ(shown.back(), "") << "the step ends";
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_TRUE(Prompts.empty());
    for (int p = 1; p <= kPages; ++p) {
        const CQelDatei project(saved + "/resource000" + IntToStr(p) + ".qel");
        ASSERT_EQ(project.Fields.size(), 1u);
        EXPECT_EQ(project.Fields[0]->Values[1][1], p);
    }
}

// A name pasted with a line break is written on the index's first line: the
// saved report opens again, with its name on one line.
TEST_F(ReportLife, ANamePastedWithALineBreakKeepsTheReportReadable)
{
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{ElementLine(32, "note")}})));
    QApplication::clipboard()->setText("Estrich\nNord");
    FocusOn(Part->Edit_ReportName);
    Part->Edit_ReportName->selectAll();
    KeyToFocus(Qt::Key_V, Qt::ControlModifier);
    Part->Button_SaveReport->click();
    Part->Button_CloseReportClick(Part->Button_CloseReport);
    EXPECT_TRUE(Prompts.empty());
    EXPECT_EQ(ChildTexts(), std::vector<std::string>{"Report0001_Estrich Nord"});
    ASSERT_TRUE(Part->OpenReport(Reports + "/Report0001_Estrich Nord"));
    EXPECT_EQ(Part->CurrentReport->Name, "Estrich Nord");
    ASSERT_EQ(Part->CurrentReport->CurrentPage->Elements.size(), 1u);
    EXPECT_EQ(Part->CurrentReport->CurrentPage->Elements[0]->Caption, "note");
}

// A report renamed and saved on a full disk: the message names the folder
// and the system's reason, the saved report stays as it was and the open one
// keeps its change; once there is space the next click saves it.
TEST_F(ReportLife, ASaveOntoAFullDiskNamesTheSystemsReasonAndKeepsTheSavedReport)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "a full disk is made only by root";
    disk.Free();
    Optionen->ReportFolder = disk.Path();
    const std::string folder = WriteReport(disk / "Report0001_name", {{ElementLine(32, "note")}});
    const std::string root = ReadTestFile(folder + "/root.rpt");
    ASSERT_TRUE(Part->OpenReport(folder));
    disk.Fill();
    Part->Edit_ReportName->window()->show();
    FocusOn(Part->Edit_ReportName);
    KeyToFocus(Qt::Key_End);
    KeyToFocus(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    UserClick(Part->Button_SaveReport);
    ASSERT_EQ(Messages().size(), 1u);
    // The folder that stayed is named, not the new name, which is nowhere.
    EXPECT_NE(Messages().back().find(folder + "\r\n"), std::string::npos) << Messages().back();
    EXPECT_EQ(Messages().back().find(folder + "b"), std::string::npos) << Messages().back();
    EXPECT_NE(Messages().back().find("No space left on device"), std::string::npos) << Messages().back();
    EXPECT_EQ(ReadTestFile(folder + "/root.rpt"), root);
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    EXPECT_TRUE(Part->Button_SaveReport->isEnabled());

    disk.Free();
    UserClick(Part->Button_SaveReport);
    EXPECT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_FALSE(Part->CurrentReport->Modified);
    ASSERT_TRUE(Part->OpenReport(folder + "b"));
    EXPECT_EQ(Part->CurrentReport->Name, "nameb");
}

} // namespace

namespace {

// Sets a file's modification time to a date-time (taken as UTC).
void SetFileTime(const std::string& path, double when)
{
    const time_t seconds = static_cast<time_t>((when - 25569.0) * 86400.0 + 0.5);
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

} // namespace

// A report opens under every date order with its date as written: the form
// the program stores and what it wrote before under German, English, US and
// Turkish settings. A date whose day could be its month reads in the user's
// order, whatever time root.rpt carries: the same bytes, the same date.
// Saved under one order, the report opens under another with the same date,
// also when the folder was copied much later.
TEST_F(ReportLife, ItsDateReadsAsWrittenUnderEveryDateOrder)
{
    // de_DE, C.UTF-8, en_US and tr_TR as the program takes them from the system.
    FormatSettings usa = FormatSettings::English();
    usa.ShortDateFormat = "m/d/yyyy";
    FormatSettings turkish = FormatSettings::German();
    turkish.ShortDateFormat = "d/mm/yyyy";
    const std::vector<FormatSettings> orders = {FormatSettings::German(), FormatSettings::English(), usa, turkish};
    const double dec16 = EncodeDate(2026, 12, 16) + EncodeTime(8, 34, 15, 0);
    const double dec5 = EncodeDate(2026, 12, 5) + EncodeTime(8, 34, 15, 0);
    const double may12 = EncodeDate(2026, 5, 12) + EncodeTime(8, 34, 15, 0);
    // An ambiguous date: its reading day first and month first; the file's
    // time is put on either reading, and then a day past it.
    const struct {
        const char* written;
        double dayFirst, monthFirst;
    } cases[] = {
        {"12/16/2026 08:34:15", dec16, dec16}, {"16/12/2026 08:34:15", dec16, dec16},
        {"16.12.2026 08:34:15", dec16, dec16}, {"12/05/2026 08:34:15", may12, dec5},
        {"05/12/2026 08:34:15", dec5, may12},
    };
    Part->Reports_TreeView->window()->resize(1200, 900);
    Part->Reports_TreeView->window()->show();
    const auto openByDoubleClick = [&] {
        Part->FillReportsTree();
        QApplication::processEvents();
        const QPoint at = Part->Reports_TreeView->visualItemRect(Node("Report0001_a")).center();
        UserDoubleClick(Part->Reports_TreeView->viewport(), at);
    };
    const auto closeReport = [&] {
        if (Part->CurrentReport)
            Part->Button_CloseReportClick(Part->Button_CloseReport);
    };
    for (const FormatSettings& user : orders) {
        SCOPED_TRACE(::testing::PrintToString(user));
        const LocaleGuard guard(user);
        const bool monthFirst = user.ShortDateFormat.find_first_of("mM") < user.ShortDateFormat.find_first_of("dD");
        for (const auto& c : cases)
            for (const double fileTime : {c.dayFirst, c.monthFirst, c.dayFirst + 1, c.monthFirst + 1}) {
                const double date = monthFirst ? c.monthFirst : c.dayFirst;
                const std::string folder = WriteReport("Report0001_a", {{}});
                std::string root = ReadTestFile(folder + "/root.rpt");
                const auto from = root.find('|', 4) + 1;
                root.replace(from, root.find('|', from) - from, c.written);
                WriteTestFile(folder + "/root.rpt", root);
                SetFileTime(folder + "/root.rpt", fileTime + 1.0 / 86400);
                openByDoubleClick();
                ASSERT_TRUE(Part->CurrentReport) << c.written;
                EXPECT_NEAR(Part->CurrentReport->Date, date, 1e-6) << c.written << " touched " << fileTime;
                EXPECT_EQ(GetCaption(Part->Label_ReportLastChange), DateTimeToStr(date)) << c.written;
                closeReport();
            }
    }

    // Saved on the 5th of December under each order, copied half a year
    // later, opened under each other order.
    ManualClock clock(1000, dec5);
    SetClockSource(&clock);
    for (const FormatSettings& saving : orders)
        for (const FormatSettings& opening : orders) {
            SCOPED_TRACE(::testing::PrintToString(saving) + " then " + ::testing::PrintToString(opening));
            const std::string folder = WriteReport("Report0001_a", {{}});
            {
                const LocaleGuard guard(saving);
                openByDoubleClick();
                ASSERT_TRUE(Part->CurrentReport);
                Part->CurrentReport->Modified = true;
                UserClick(Part->Button_SaveReport);
                ASSERT_FALSE(Part->CurrentReport->Modified);
                closeReport();
            }
            std::filesystem::rename(Reports + "/Report0001_name", folder);
            SetFileTime(folder + "/root.rpt", dec5 + 200);
            const LocaleGuard guard(opening);
            openByDoubleClick();
            ASSERT_TRUE(Part->CurrentReport);
            EXPECT_NEAR(Part->CurrentReport->Date, dec5, 1e-6);
            closeReport();
        }
    SetClockSource(nullptr);
}
