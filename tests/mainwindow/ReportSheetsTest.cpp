// The report sheets inside the main window: the language switch's kind
// names and headings, and closing the window while a report is open.
#include "tests/analysis/PromptAnswers.h"
#include "tests/mainwindow/MainWindowFixture.h"

#include "mainwindow/PageControls.h"
#include "reports/ReportPart.h"
#include "reports/PrintView.h"
#include "reports/PrintGeometry.h"
#include "modules/CControlBoxForm.h"
#include "platform/SystemReason.h"
#include "platform/WidgetText.h"
#include "reports/Page.h"
#include "reports/Report.h"
#include "reports/ReportElement.h"
#include "reports/ReportTextIds.h"
#include "tests/reports/PdfPrinter.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/PrintServer.h"
#include "tests/support/UserInput.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ReportSheets : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        reports_ = tmp_ / "reports";
        report_ = reports_ + "/Report0001_a";
        ForceDirectories(report_);
        WriteTestFile(report_ + "/root.rpt", "100|a|01.01.2020|x\r\n1\r\n4098\r\n600\r\n32|note||0|0|100|150|16777215|3\r\n");
        form_ = CreateAndShow();
        Optionen->ReportFolder = reports_;
        form_->Reports->FillReportsTree();
    }
    // The report opened with one printer, "PDF", that prints into the file
    // at pdf.
    void OpenWithPdfPrinter(const std::string& pdf)
    {
        CReportPart& reports = *form_->Reports;
        SetPrinterQuery([](PrinterList& printers) {
            printers.Names = {"PDF"};
            printers.Current = 0;
            return true;
        });
        reports.MakePrinter = [pdf](const std::string&) { return NewPdfPrinter(pdf); };
        reports.PreparePrinterControls();
        ASSERT_TRUE(reports.OpenReport(report_));
    }
    std::string reports_;
    std::string report_;
    TMainForm* form_ = nullptr;
};

TEST_F(ReportSheets, TheLanguageSwitchRenamesKindsHeadingsAndMenus)
{
    CReportPart& reports = *form_->Reports;
    ASSERT_EQ(reports.ElementKindNames.Count(), 9);
    EXPECT_EQ(reports.ElementKindNames[0], "2DPlot");
    EXPECT_EQ(GetCell(reports.Table_ElementPool, 1, 0), "Ablage der Reportelemente");
    ASSERT_TRUE(reports.OpenReport(report_));
    EXPECT_EQ(GetCell(reports.Table_OnPageElements, 0, 1), "Text");

    form_->SpracheSubMenue_xClick(form_->SpracheSubMenue_x[1]);
    EXPECT_EQ(reports.ElementKindNames[8], "signature");
    EXPECT_EQ(GetCell(reports.Table_OnPageElements, 0, 0), "Type");
    EXPECT_EQ(GetCell(reports.Table_OnPageElements, 1, 0), "elements of actual page");
    EXPECT_EQ(GetCell(reports.Table_OnPageElements, 0, 1), "text");
    EXPECT_EQ(GetCaption(reports.Menu_ReportElementTable_Undo), "dismiss all changes");
    EXPECT_EQ(GetCaption(reports.CB_autoPosition), "automatic");
}

TEST_F(ReportSheets, AnElementOfThePoolTellsItsChangeToTheOpenReport)
{
    CReportPart& reports = *form_->Reports;
    ASSERT_TRUE(reports.OpenReport(report_));
    CPage& page = *reports.CurrentReport->CurrentPage;
    ASSERT_EQ(page.Elements.size(), 1u);
    page.SelectElement(page.Elements[0].get());
    // A text block copied into the pool, as the copy-to menu puts it there.
    auto element = std::make_unique<CReportElement>();
    ASSERT_TRUE(element->FromText("32|pooled||0|0|100|150|16777215|3", "", ReportChangeCallback()));
    element->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    element->Lines()->Add("pooled line");
    element->DataLoaded = true;
    ASSERT_TRUE(reports.NamePoolResource(element));
    ASSERT_FALSE(reports.PoolElements().empty());
    CReportElement* pooled = reports.PoolElements().back();

    // An element menu's action on the open page's element, told through the
    // pool element's change: the report takes it as changed.
    reports.CurrentReport->Modified = false;
    page.Elements[0]->ChangedByMenu = true;
    EXPECT_TRUE(pooled->NotifyChanged());
    EXPECT_FALSE(page.Elements[0]->ChangedByMenu);
    EXPECT_TRUE(reports.CurrentReport->Modified);
    reports.CurrentReport->Modified = false;
}

TEST_F(ReportSheets, ClosingTheWindowClosesTheReportFirst)
{
    CReportPart& reports = *form_->Reports;
    ASSERT_TRUE(reports.OpenReport(report_));
    ASSERT_EQ(form_->Mode, 3);
    reports.CurrentReport->Modified = true;
    // The save fails (a folder of the new name is in the way): the window
    // stays open with the report.
    reports.CurrentReport->Name = "b";
    ForceDirectories(reports_ + "/Report0001_b");
    int asked = 0;
    reports.WaitForPrompt = [&] {
        ++asked;
        return 1;
    };
    dialogs_.Clear();
    EXPECT_FALSE(form_->FormCloseQuery());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(reports.CurrentReport);
    EXPECT_EQ(form_->Mode, 3);
    EXPECT_EQ(dialogs_.Asked().size(), 1u) << "the failed save is said";

    // Dismissed: the report closes and so may the window.
    reports.WaitForPrompt = [&] {
        ++asked;
        return 2;
    };
    EXPECT_TRUE(form_->FormCloseQuery());
    EXPECT_FALSE(reports.CurrentReport);
    EXPECT_EQ(form_->Mode, 0);
    EXPECT_EQ(asked, 2);
}

// A new report renamed, the report mode left, then "Projekt" → "Beenden":
// the report's question comes all the same; "Speichern" writes the report
// before the program ends.
TEST_F(ReportSheets, QuittingAfterLeavingTheReportModeAsksAboutTheOpenReport)
{
    QMenuBar* bar = form_->menuBar();
    const auto choose = [bar](QMenu* menu, QAction* entry) {
        UserClick(bar, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(entry->isEnabled()) << entry->objectName().toStdString();
        UserClick(menu, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    };
    CReportPart& reports = *form_->Reports;
    ASSERT_NO_FATAL_FAILURE(choose(form_->MainMenue_Report, form_->Report_Submenu_New));
    ASSERT_TRUE(reports.CurrentReport);
    ASSERT_EQ(form_->Mode, 3);
    UserClick(reports.Edit_ReportName);
    UserKey(reports.Edit_ReportName, Qt::Key_A, Qt::ControlModifier);
    UserType(reports.Edit_ReportName, "Wand");
    ASSERT_TRUE(reports.CurrentReport->Modified);
    ASSERT_NO_FATAL_FAILURE(choose(form_->MainMenue_Report, form_->Report_Submenu_ModusBeenden));
    ASSERT_EQ(form_->Mode, 0);
    ASSERT_TRUE(reports.CurrentReport) << "the report stays open";

    PromptAnswers answers({{1, ""}});
    ASSERT_NO_FATAL_FAILURE(choose(form_->MainMenue_Project, form_->Projekt_Submenu_Beenden));
    EXPECT_EQ(answers.Pending(), 0) << "the report's question came";
    ASSERT_EQ(answers.Messages.size(), 1u);
    EXPECT_EQ(answers.Messages[0], Optionen->GetText(ReportTextId::AskSave));
    EXPECT_FALSE(form_->isVisible()) << "the program ends";
    // The report under its new name, in the folder of that name.
    const std::string renamed = reports_ + "/Report0002_Wand/" + CReport::RootFileName;
    ASSERT_TRUE(FileExists(renamed));
    EXPECT_NE(ReadTestFile(renamed).find("Wand"), std::string::npos) << ReadTestFile(renamed);
}

TEST_F(ReportSheets, TheReportOptionsChooseTheReportFolder)
{
    ASSERT_NE(form_->ReportFolder, nullptr);
    EXPECT_EQ(GetCaption(form_->ReportFolder), "Reportverzeichnis");
    int asked = 0;
    form_->Reports->WaitForPrompt = [&] {
        ++asked;
        return 3;
    };
    form_->ReportFolder->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Optionen->ReportFolder, reports_);
}

TEST_F(ReportSheets, ThePrintButtonPrintsAsTheMenuEntryDoes)
{
    CReportPart& reports = *form_->Reports;
    const std::string pdf = tmp_ / "report.pdf";
    ASSERT_NO_FATAL_FAILURE(OpenWithPdfPrinter(pdf));
    SetActiveSheet(form_->PageMemo);
    ASSERT_TRUE(reports.ButtonPrint->isEnabled());
    reports.ButtonPrint->click();
    ASSERT_TRUE(FileExists(pdf)) << "the button printed the report";
    EXPECT_EQ(ActiveSheet(form_->Pages_Visualisation), reports.PagePrintView);
    EXPECT_TRUE(reports.ButtonPrint->isEnabled());
    EXPECT_TRUE(reports.Button_CloseReport->isEnabled());

    // The menu entry prints the same report.
    RemoveTestFile(pdf);
    form_->Report_Submenu_Print->trigger();
    EXPECT_TRUE(FileExists(pdf));
    reports.CurrentReport->Modified = false;
}

// A print whose output cannot be written is not passed off as done: the
// message says that the report did not reach the printer, which page, the
// printer and the reason.
TEST_F(ReportSheets, APrintThatDoesNotReachThePrinterSaysSo)
{
    CReportPart& reports = *form_->Reports;
    const std::string pdf = tmp_ / "gone/report.pdf";
    ASSERT_NO_FATAL_FAILURE(OpenWithPdfPrinter(pdf));
    dialogs_.Clear();
    UserClick(reports.ButtonPrint);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    // The reason as the system gives it, in the interface's language.
    const std::string told = "Der Report hat den Drucker nicht erreicht: Seite 1 konnte nicht gedruckt werden.\r\nPDF\r\n";
    EXPECT_EQ(dialogs_.Last().Text.substr(0, told.size()), told);
    EXPECT_NE(dialogs_.Last().Text.find(SystemReasonPhrase(ENOENT, true), told.size()), std::string::npos)
        << dialogs_.Last().Text;
    EXPECT_FALSE(FileExists(pdf));
    EXPECT_TRUE(reports.ButtonPrint->isEnabled());
    reports.CurrentReport->Modified = false;
}

// A named pipe as the printer's output file would hold the print, and the
// window, until some program reads it: it is refused before anything is
// printed, with the reason, and the print button answers again.
TEST_F(ReportSheets, APipeAsThePrintersOutputFileIsRefusedBeforePrinting)
{
    CReportPart& reports = *form_->Reports;
    const std::string pipe = tmp_ / "report.pdf";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Another program holds the pipe open and reads nothing yet; it has room
    // for a whole document, so that a print into it would end.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ::fcntl(reader, F_SETPIPE_SZ, 1 << 20);
    ASSERT_NO_FATAL_FAILURE(OpenWithPdfPrinter(pipe));
    dialogs_.Clear();
    UserClick(reports.ButtonPrint);
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Last().Text, "Der Report hat den Drucker nicht erreicht: Seite 1 konnte nicht gedruckt werden.\r\nPDF\r\n"
                                        + SystemReasonPhrase(EINVAL, true));
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0) << "nothing went into the pipe";
    ::close(reader);
    EXPECT_TRUE(reports.ButtonPrint->isEnabled());
    reports.CurrentReport->Modified = false;
}

// A report printed to a queue of the system's print server: while the
// queue takes jobs every page is a job and nothing is said. A queue set to
// refuse jobs, and one whose quota a page exceeds, are told with the page,
// the queue's reason and the interface's language, and the pages after it
// are not sent.
TEST_F(ReportSheets, APrintTheQueueRefusesIsSaidWithTheQueuesReason)
{
    if (!PrintServer::Available())
        GTEST_SKIP() << "cupsd, lpadmin or cupsreject is not installed";
    PrintServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddQueue("Zentrale", {"-o", "job-quota-period=604800", "-o", "job-k-limit=1"}));
    ASSERT_TRUE(server.AddQueue("Laser"));
    CReportPart& reports = *form_->Reports;
    SetPrinterQuery(nullptr);
    reports.PreparePrinterControls();
    ASSERT_EQ(GetItems(reports.CB_PrinterTyp).Lines(), (std::vector<std::string>{"Laser", "Zentrale"}));
    WriteTestFile(report_ + "/root.rpt", "100|a|01.01.2020|x\r\n1|1|1\r\n4098|4098|4098\r\n600|600|600\r\n"
                                         "32|note||0|0|100|150|16777215|3\r\n32|note||0|0|100|150|16777215|3\r\n"
                                         "32|note||0|0|100|150|16777215|3\r\n");
    ASSERT_TRUE(reports.OpenReport(report_));
    const auto print = [&](int queue) {
        UserStepComboTo(reports.CB_PrinterTyp, queue);
        ASSERT_EQ(reports.CB_PrinterTyp->currentIndex(), queue);
        dialogs_.Clear();
        UserClick(reports.ButtonPrint);
        EXPECT_TRUE(reports.ButtonPrint->isEnabled());
        EXPECT_TRUE(reports.Button_CloseReport->isEnabled());
    };

    print(0);
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
    EXPECT_EQ(server.JobsTaken("Laser"), 3);

    ASSERT_TRUE(server.Reject("Laser", "Papierstau im Fach 2"));
    const struct {
        const char* queue;
        int page; // the page refused
        const char* reason;
    } refusals[] = {{"Laser", 1, "Papierstau im Fach 2"}, {"Zentrale", 2, "Quota"}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.queue);
        const int taken = server.JobsTaken(r.queue);
        print(reports.CB_PrinterTyp->findText(r.queue));
        ASSERT_EQ(dialogs_.Asked().size(), 1u);
        const std::string text = dialogs_.Last().Text;
        const std::string told = "Der Report hat den Drucker nicht erreicht: Seite " + std::to_string(r.page)
            + " konnte nicht gedruckt werden.\r\n" + r.queue + "\r\nDie Druckerwarteschlange hat den Auftrag abgelehnt.\r\n";
        EXPECT_EQ(text.substr(0, told.size()), told);
        EXPECT_NE(text.find(r.reason, told.size()), std::string::npos) << text;
        EXPECT_EQ(server.JobsTaken(r.queue), taken + r.page - 1);
    }
    reports.CurrentReport->Modified = false;
}

// A queue stopped with a reason, a printer whose queue was removed after it
// was chosen, and a print server gone down are each said as they are, in
// the interface's language: no refusal is claimed where none was made, and
// no text of the print system's library stands in for the reason. A
// stopped queue takes the pages and holds them; the user is told so.
TEST_F(ReportSheets, AStoppedQueueAGonePrinterAndASilentServerAreSaidAsTheyAre)
{
    if (!PrintServer::Available())
        GTEST_SKIP() << "cupsd, lpadmin, cupsreject or cupsdisable is not installed";
    PrintServer server;
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(server.AddQueue("Laser"));
    ASSERT_TRUE(server.AddQueue("Zentrale"));
    CReportPart& reports = *form_->Reports;
    SetPrinterQuery(nullptr);
    reports.PreparePrinterControls();
    WriteTestFile(report_ + "/root.rpt", "100|a|01.01.2020|x\r\n1|1|1\r\n4098|4098|4098\r\n600|600|600\r\n"
                                         "32|note||0|0|100|150|16777215|3\r\n32|note||0|0|100|150|16777215|3\r\n"
                                         "32|note||0|0|100|150|16777215|3\r\n");
    ASSERT_TRUE(reports.OpenReport(report_));
    const auto choose = [&](const char* queue) {
        QComboBox* printers = reports.CB_PrinterTyp;
        const int index = printers->findText(queue);
        FocusOn(printers);
        while (printers->currentIndex() > index && printers->currentIndex() > 0) {
            const int before = printers->currentIndex();
            UserKey(printers, Qt::Key_Up);
            ASSERT_LT(printers->currentIndex(), before);
        }
        UserStepComboTo(printers, index);
        ASSERT_EQ(GetText(printers), queue);
    };
    const auto print = [&] {
        dialogs_.Clear();
        UserClick(reports.ButtonPrint);
        EXPECT_TRUE(reports.ButtonPrint->isEnabled());
        EXPECT_TRUE(reports.Button_CloseReport->isEnabled());
        return dialogs_.Asked().size() == 1 ? dialogs_.Last().Text
                                            : std::to_string(dialogs_.Asked().size()) + " messages";
    };
    const auto text = [](int id) { return Optionen->GetText(id); };
    const std::string notReached = "Der Report hat den Drucker nicht erreicht";
    const std::string pageOne = ": Seite 1 konnte nicht gedruckt werden.\r\n";

    ASSERT_TRUE(server.Stop("Laser", "Wartung bis Montag"));
    choose("Laser");
    EXPECT_EQ(print(), text(5596) + "\r\nLaser\r\nWartung bis Montag");
    EXPECT_EQ(server.JobsTaken("Laser"), 3) << "the stopped queue holds every page";

    choose("Zentrale");
    ASSERT_TRUE(server.RemoveQueue("Zentrale"));
    EXPECT_EQ(print(), notReached + pageOne + "Zentrale\r\n" + text(5594));
    // Chosen again, it can no longer be set up: said the same way.
    choose("Laser");
    choose("Zentrale");
    EXPECT_EQ(print(), notReached + ".\r\nZentrale\r\n" + text(5594));

    choose("Laser");
    ASSERT_TRUE(server.Shutdown());
    EXPECT_EQ(print(), notReached + pageOne + "Laser\r\n" + text(5595) + " " + server.Host());
    reports.CurrentReport->Modified = false;
}

// A page inserted from the element table's menu, "automatisch" off, and a
// text block placed by a right click on the empty sheet: the block is drawn
// where the user clicked and framed as the chosen element.
TEST_F(ReportSheets, ATextBlockPlacedOnANewPageShowsWhereItWasPlaced)
{
    CReportPart& reports = *form_->Reports;
    form_->resize(1100, 900);
    UserClick(form_->ModeButton_Report);
    QApplication::processEvents();
    ASSERT_TRUE(reports.OpenReport(report_));
    const auto clickEntry = [](QMenu* menu, QAction* entry) {
        ASSERT_TRUE(menu->isVisible());
        UserClick(menu, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    };
    // Element table, right click, "neue Seite", after the first page.
    ClickTabOf(reports.PageReport);
    QTableWidget* table = reports.Table_OnPageElements;
    dialogs_.AnswerButton(MsgAnswer::No);
    UserClick(table->viewport(), QPoint(table->columnViewportPosition(1) + 20, table->rowViewportPosition(1) + 5),
              Qt::RightButton);
    clickEntry(reports.Menu_ReportElementTable, reports.Menu_ReportElementTable_NewPage);
    ASSERT_EQ(reports.CurrentReport->PageCount, 2);
    CPage& page = *reports.CurrentReport->CurrentPage;
    ASSERT_EQ(page.Elements.size(), 0u);
    if (reports.CB_autoPosition->isChecked())
        UserClick(reports.CB_autoPosition);
    ASSERT_FALSE(reports.CB_autoPosition->isChecked());

    // Right click on the sheet, "Textblock einfügen", a text, "Übernehmen".
    ClickTabOf(reports.PagePrintView);
    CPrintView& view = *reports.PrintView;
    const QPoint at(view.PrintPageImage->width() / 3, view.PrintPageImage->height() / 4);
    WhenShown user(ControlBox, [](QWidget* window) {
        auto* box = static_cast<TControlBox*>(window);
        box->TextInput->setFocus();
        UserType(box->TextInput, "Hallo Wand");
        UserClick(box->Button_Left);
    });
    UserClick(view.PrintPageImage, at, Qt::RightButton);
    clickEntry(view.Menu_PrintElements, view.Menu_PrintElements_NewTextBlock);
    QApplication::processEvents();
    ASSERT_EQ(page.Elements.size(), 1u);
    CReportElement& block = *page.Elements[0];
    EXPECT_EQ(page.SelectedElement, &block);
    // Where it was placed, on the sheet.
    const TRect placed = ViewScale::Of(view.PrintPageImage->width(), page.Width).ToView(block.Rect);
    const QRect shown(placed.Left, placed.Top, placed.Right - placed.Left, placed.Bottom - placed.Top);
    EXPECT_LE(std::abs(shown.left() - at.x()), 2) << shown.left() << " for a click at " << at.x();
    EXPECT_LE(std::abs(shown.top() - at.y()), 2) << shown.top() << " for a click at " << at.y();
    ASSERT_TRUE(QRect(QPoint(0, 0), view.PrintPageImage->size()).contains(shown.center()));
    // Drawn: something not white inside the block on the sheet.
    const QImage sheet = view.PrintPageImage->grab().toImage();
    int ink = 0;
    for (int y = shown.top() + 3; y < shown.bottom() - 3 && y < sheet.height(); ++y)
        for (int x = shown.left() + 3; x < shown.right() - 3 && x < sheet.width(); ++x)
            ink += sheet.pixelColor(x, y) != QColor(Qt::white) ? 1 : 0;
    EXPECT_GT(ink, 20) << "nothing drawn in " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                       << shown.height();
    reports.CurrentReport->Modified = false;
}

TEST_F(ReportSheets, ThePrinterPropertiesButtonHasItsCaptionInBothLanguages)
{
    CReportPart& reports = *form_->Reports;
    const std::pair<int, const char*> languages[] = {{2, "Einrichten..."}, {1, "properties..."}};
    for (const auto& [item, caption] : languages) {
        form_->SpracheSubMenue_xClick(form_->SpracheSubMenue_x[item]);
        const QPushButton* button = reports.ButtonPrinterProps;
        EXPECT_EQ(GetCaption(button), caption);
        EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()) + 8, button->width()) << caption;
    }
}

} // namespace
