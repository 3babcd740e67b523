// The page settings handlers of the report sheet and the commands that put
// new elements on the current page.
#include "tests/reports/ReportPartFixture.h"
#include "tests/reports/SamplePage.h"

#include "platform/Files.h"
#include "reports/PrintGeometry.h"
#include "reports/PrintView.h"
#include "tests/reports/PdfPrinter.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <memory>

namespace {

// Drives the report part through its combo boxes, menus and printer controls and checks what ends
// up in the current page's flags and elements. A test opens a report in a known state, sets a
// control or a scripted dialog answer, calls the handler and reads the result through Page and
// Newest. Printers write PDF files or are replaced by fixed page measures, so no real printer is
// needed. Hooks such as MakePrinter have to be in place before the printer controls are prepared
// or a command uses them.
class PageSettingsPart : public ReportPartTest {
protected:
    void TearDown() override
    {
        // The query is set by a free function and not on the part, so it would outlast the test if
        // it were not removed here.
        SetPrinterQuery(nullptr);
        ReportPartTest::TearDown();
    }
    // Printers of these names, each writing the PDF file pdf.
    void UsePdfPrinter(const std::string& pdf, std::vector<std::string> names = {"PDF"})
    {
        // The names are captured by value, since the query also runs after this helper has
        // returned; pdf is copied below for the same reason.
        SetPrinterQuery([names](PrinterList& printers) {
            printers.Names = names;
            printers.Current = 0;
            return true;
        });
        // The printer's name is ignored, so all printers set up here write to the same file.
        Part->MakePrinter = [pdf](const std::string&) { return NewPdfPrinter(pdf); };
        // This comes last because the controls read the printer list through the query set above.
        Part->PreparePrinterControls();
    }
    void OpenOnePage(const std::vector<std::string>& elements = {})
    {
        // No report is open on the first call. On later calls the mark is cleared so that the old
        // report has no unsaved changes when the next one opens.
        if (Part->CurrentReport)
            Part->CurrentReport->Modified = false;
        ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {elements})));
        // Mark and layout count start from zero here, so that what a test finds in them comes from
        // its own steps.
        Part->CurrentReport->Modified = false;
        Layouts = 0;
    }
    // Valid only once a report is open, as neither pointer is checked.
    CPage& Page() { return *Part->CurrentReport->CurrentPage; }
    // New elements are appended, so the last one is the newest. The page must hold at least one.
    CReportElement& Newest() { return *Page().Elements.back(); }
};

TEST_F(PageSettingsPart, LandscapeOnAPortraitPrinterHalvesTheHeightsAndKeepsX)
{
    OpenOnePage({"32|t||100|200|300|400|16777215|3"});
    Part->PrinterPageOf = [](bool landscape, PrinterPage& page) {
        page = landscape ? PrinterPage{7016, 4960, 600, true} : PrinterPage{4960, 7016, 600, false};
        return true;
    };
    Part->CB_ReportPageOrientation->setCurrentIndex(1);
    // Qt does not send activated when the index is set by code, so the handler is called by hand.
    Part->CB_ReportPageOrientationChange(Part->CB_ReportPageOrientation);
    // The width to height ratio falls from about 1.41 to 0.71 when inverted, so the factor is
    // about 0.5: top 200 goes to about 100 and bottom 400 to about 200. The checks allow one unit
    // for rounding.
    const double factor = (4960.0 / 7016) / (7016.0 / 4960);
    const TRect r = Page().Elements[0]->Rect;
    EXPECT_EQ(r.Left, 100);
    EXPECT_EQ(r.Right, 300);
    EXPECT_NEAR(r.Top, 200 * factor, 1);
    EXPECT_NEAR(r.Bottom, 400 * factor, 1);
    EXPECT_EQ(Page().Flags & 1, 1);
    EXPECT_TRUE(Part->CurrentReport->Modified);
    EXPECT_EQ(Layouts, 1);

    // Picking the orientation already set from the combo's list changes
    // nothing: no rescale, no modified mark.
    for (int item : {1, 0, 0}) {
        Part->CurrentReport->Modified = false;
        Layouts = 0;
        const TRect before = Page().Elements[0]->Rect;
        // Worked out before the pick, from bit 0 of the flags. The page is landscape at first, so
        // of the picks 1, 0, 0 only the middle one is a change.
        const bool change = ((Page().Flags & 1) != 0) != (item == 1);
        // What the list does on a pick, also of the item already shown.
        Part->CB_ReportPageOrientation->setCurrentIndex(item);
        Q_EMIT Part->CB_ReportPageOrientation->activated(item);
        EXPECT_EQ(Part->CurrentReport->Modified, change) << item;
        EXPECT_EQ(Layouts, change ? 1 : 0) << item;
        EXPECT_EQ(Page().Elements[0]->Rect == before, !change) << item;
        EXPECT_EQ(Page().Flags & 1, item);
    }
}

TEST_F(PageSettingsPart, ChoicesGoIntoTheFlagsAndMarkOnlyTheUsersChange)
{
    struct Case {
        // Pointers to members let one loop run the same checks on three combos and their handlers.
        QComboBox* CReportPart::*Combo;
        void (CReportPart::*Handler)(QObject*);
        int Item;
        int Flags;
    };
    // The page starts with flags 4098, which is 1 x 4096 + 2. The margin item counts in steps of
    // 4096, the columns in steps of 16 and the rows in steps of 256. Margin item 2 gives 2 x 4096
    // + 2 = 8194, and column item 3 gives 4098 + 3 x 16 = 4146.
    const Case cases[] = {
        {&CReportPart::CB_ReportPageMargin, &CReportPart::CB_ReportPageMarginChange, 2, 8194},
        {&CReportPart::CB_ReportPageColumns, &CReportPart::CB_ReportPageColumnsChange, 3, 4146},
        {&CReportPart::CB_ReportPageRows, &CReportPart::CB_ReportPageRowsChange, 3, 4098 - 0 + 3 * 256},
    };
    for (const Case& c : cases)
        for (bool switching : {false, true}) {
            // The report is opened afresh for each run, so the flags of the case before do not add
            // up.
            OpenOnePage();
            QComboBox* combo = Part.get()->*c.Combo;
            combo->setCurrentIndex(c.Item);
            // While pages are being switched the handler still stores the choice, but it must not
            // mark the report as modified or lay it out again.
            Part->PageSwitching = switching;
            (Part.get()->*c.Handler)(combo);
            Part->PageSwitching = false;
            EXPECT_EQ(Page().Flags, c.Flags) << combo->objectName().toStdString();
            EXPECT_EQ(Part->CurrentReport->Modified, !switching) << combo->objectName().toStdString();
            EXPECT_EQ(Layouts, switching ? 0 : 1) << combo->objectName().toStdString();
            // No chosen item (a typed text) leaves the flags alone.
            combo->setCurrentIndex(-1);
            (Part.get()->*c.Handler)(combo);
            EXPECT_EQ(Page().Flags, c.Flags) << combo->objectName().toStdString();
        }
    // Automatic positioning disables the raster choices.
    for (bool automatic : {true, false}) {
        Part->CB_autoPosition->setChecked(automatic);
        // Setting the check mark by code sends no click, so the handler is called by hand. Bit 2
        // of the flags follows the box.
        Part->CB_autoPositionClick(Part->CB_autoPosition);
        EXPECT_EQ(Part->CB_ReportPageColumns->isEnabled(), !automatic);
        EXPECT_EQ(Part->CB_ReportPageRows->isEnabled(), !automatic);
        EXPECT_EQ((Page().Flags & 2) != 0, automatic);
    }
}

TEST_F(PageSettingsPart, NoPageSettingLiesUnderTheElementTables)
{
    // Captions and items differ in length between the languages, so both are measured.
    for (int language : {CTexts::English, CTexts::German}) {
        ASSERT_TRUE(Optionen->SetLanguage(language));
        // Controls are given their texts after the language is set and before any of them is
        // measured.
        Optionen->LocaliseControls(Part->PageReport);
        Part->LanguageChanged();
        for (QWidget* setting : std::initializer_list<QWidget*>{
                 Part->CB_ReportPageOrientation, Part->CB_ReportPageMargin, Part->CB_ReportPageColumns,
                 Part->CB_ReportPageRows, Part->CB_autoPosition, Part->CB_GridVisible, Part->CB_ReportPageAkt}) {
            // Qt gives a widget's geometry relative to its parent, so this comparison needs
            // settings and tables on the same parent.
            for (QWidget* table : {Part->Table_ElementPool, Part->Table_OnPageElements})
                EXPECT_FALSE(setting->geometry().intersects(table->geometry()))
                    << setting->objectName().toStdString() << " under " << table->objectName().toStdString();
            // Every item reads whole beside the drop-down button.
            if (auto* combo = qobject_cast<QComboBox*>(setting)) {
                // The 30 pixels leave room for the button and the frame next to the text.
                for (int i = 0; i < combo->count(); ++i)
                    EXPECT_LE(combo->fontMetrics().horizontalAdvance(combo->itemText(i)) + 30, combo->width())
                        << combo->itemText(i).toStdString();
            }
        }
    }
}

TEST_F(PageSettingsPart, ClipboardTextBecomesATextBlockAtTheClickOfThePrintView)
{
    OpenOnePage({ElementLine(32, "first")});
    QApplication::clipboard()->setText("a\tb\nc");
    Part->Menu_ReportElementTable_TextFromClipboardClick(Part->Menu_ReportElementTable_TextFromClipboard);
    ASSERT_EQ(Page().Elements.size(), 2u);
    ASSERT_NE(Newest().Lines(), nullptr);
    // The tab turns into a space, and the line break splits the text into two lines.
    EXPECT_EQ(Newest().Lines()->Strings(0), "a b");
    EXPECT_EQ(Newest().Lines()->Strings(1), "c");
    EXPECT_EQ(Newest().Caption, Text(5545));
    // From the element table there is no click position, so the block starts at the origin, 100
    // units wide and 150 high.
    EXPECT_EQ(Newest().Rect, (TRect{0, 0, 100, 150}));
    EXPECT_EQ(Page().SelectedElement, &Newest());
    EXPECT_TRUE(Part->CurrentReport->Modified);

    // From the print view: at the right click / s (sheet 1200 wide, page 600).
    Part->PrintView->PrintPageImage->resize(1200, 1700);
    // The odd values show that fractions are dropped: 201 / 2 gives 100 and 301 / 2 gives 150.
    // With the block's size added it ends at 200 and 300.
    Page().DragOriginX = 201;
    Page().DragOriginY = 301;
    Part->PrintViewElementCommand(Part->PrintView->Menu_PrintElements_TextFromClipboard);
    ASSERT_EQ(Page().Elements.size(), 3u);
    EXPECT_EQ(Newest().Rect, (TRect{100, 150, 200, 300}));
}

TEST_F(PageSettingsPart, TextBlockOpensTheEditor)
{
    OpenOnePage();
    // Types into the editor once it shows and accepts.
    QTimer typist;
    // The editor holds up the menu call until it is closed, so the typing has to come from a timer
    // that runs in the editor's own event loop.
    typist.setInterval(1);
    QObject::connect(&typist, &QTimer::timeout, [] {
        // A result code of 0 means the box is not answered yet. Without this test a later tick
        // could type into a box that is already closing.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<TControlBox*>(window); box && box->isVisible() && box->ResultCode == 0) {
                box->TextInput->setPlainText("typed");
                box->Button_Left->click();
            }
    });
    // Started before the menu call, since nothing after that call runs while the editor is open.
    typist.start();
    Part->Menu_ReportElementTable_NewTextBlockClick(Part->Menu_ReportElementTable_NewTextBlock);
    ASSERT_EQ(Page().Elements.size(), 1u);
    ASSERT_NE(Newest().Lines(), nullptr);
    // The typed text has no line end; as a list of lines it comes back with one.
    EXPECT_EQ(Newest().Lines()->Text(), "typed\r\n");
}

TEST_F(PageSettingsPart, PictureFilesAreReadByTheirExtension)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    struct Case {
        const char* Name;
        const char* Format;
    };
    // The upper case extension shows that case does not matter when the file type is chosen. The
    // format is passed to save separately, so the name does not decide what is written.
    for (const Case c : {Case{"photo.JPEG", "JPG"}, Case{"photo.bmp", "BMP"}}) {
        OpenOnePage();
        const std::string path = Tmp / c.Name;
        ASSERT_TRUE(picture.save(QString::fromStdString(path), c.Format));
        Dialogs.AnswerFile(path);
        Part->Menu_ReportElementTable_NewPictureClick(Part->Menu_ReportElementTable_NewPicture);
        EXPECT_EQ(Dialogs.Last().File.Filter, Text(5546) + "|*.jpg;*.bmp;*.jpeg");
        ASSERT_EQ(Page().Elements.size(), 1u);
        EXPECT_EQ(Newest().Caption, Text(5547) + ": " + c.Name);
        ASSERT_NE(Newest().Picture(), nullptr);
        EXPECT_EQ(Newest().Picture()->size(), QSize(40, 20));
        EXPECT_TRUE(Part->CurrentReport->Modified);
        // The folder of the chosen file is remembered by the part.
        EXPECT_EQ(Part->PictureFolder, ExtractFilePath(path));
    }
    // A damaged file is said and adds nothing.
    const std::string damaged = Tmp / "broken.jpg";
    // The content starts like a JPEG file but holds no image, so the failure comes from reading it
    // and not from its extension.
    WriteTestFile(damaged, "\xFF\xD8 not a picture");
    EXPECT_FALSE(Part->AddPictureFile(nullptr, damaged));
    // The one element is still the picture of the last loop run.
    EXPECT_EQ(Page().Elements.size(), 1u);
    EXPECT_EQ(Dialogs.Last().Kind, DialogKind::Message);
}

// A picture file that can't be placed is named with what failed, in the
// language of the interface, and adds nothing; none ends the program.
TEST_F(PageSettingsPart, APictureFileThatCannotBePlacedIsNamedWithItsReason)
{
    Optionen->SetLanguage(CTexts::German);
    Part->LanguageChanged();
    OpenOnePage();
    const std::string folder = Tmp / "folder.bmp", huge = Tmp / "huge.bmp", broken = Tmp / "broken.jpg";
    // A directory with a picture's extension gets as far as the attempt to read it, which is where
    // it has to fail.
    ForceDirectories(folder);
    WriteTestFile(huge, "BM");
    // Growing the file sets its length to 300 x 1048576 = 314572800 bytes without the test writing
    // them.
    std::filesystem::resize_file(huge, 300u << 20);
    WriteTestFile(broken, "\xFF\xD8 not a picture");
    struct Case {
        std::string path;
        std::string message;
    };
    // Expected texts are in a one-byte encoding, so the German letters are written as escapes. An
    // escape takes in all hex digits that follow it; here a space and the letter r end them.
    for (const Case& c : {Case{folder, "Die Bilddatei konnte nicht gelesen werden:\r\n" + folder + "\r\nEs ist ein Verzeichnis\r\n"},
                          Case{huge, "Das Bild ist zu gro\xDF f\xFCr ein Reportelement:\r\n" + huge},
                          Case{broken, "Die Datei ist kein lesbares Bild (BMP oder JPEG):\r\n" + broken}}) {
        Dialogs.AnswerFile(c.path);
        // Triggering the action goes through its connection to the handler, as a pick from the
        // menu does.
        Part->Menu_ReportElementTable_NewPicture->trigger();
        EXPECT_EQ(Dialogs.Last().Kind, DialogKind::Message) << c.path;
        EXPECT_EQ(Dialogs.Last().Text, c.message);
        EXPECT_TRUE(Page().Elements.empty());
    }
}

TEST_F(PageSettingsPart, ClipboardPictureBecomesAPictureElement)
{
    OpenOnePage();
    // With no picture on the clipboard the command has to leave the page empty.
    QApplication::clipboard()->clear();
    Part->Menu_ReportElementTable_PictFromClipboardClick(nullptr);
    EXPECT_TRUE(Page().Elements.empty());
    QImage picture(30, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QApplication::clipboard()->setImage(picture);
    Part->Menu_ReportElementTable_PictFromClipboardClick(nullptr);
    ASSERT_EQ(Page().Elements.size(), 1u);
    EXPECT_EQ(Newest().Caption, Text(5547));
    ASSERT_NE(Newest().Picture(), nullptr);
    EXPECT_EQ(Newest().Picture()->size(), QSize(30, 10));
}

// A picture prints at its pixel size: on a page 600 units wide it takes
// 600 / (the printer's page width in pixels) units per pixel, for the
// printer chosen, as set up and as turned, and one unit per pixel when no
// printer is left.
TEST_F(PageSettingsPart, PicturesFollowThePrinterInUse)
{
    // The system's printers: "first" on A4 paper, "second" on Letter, both
    // without margins.
    auto makePrinter = [this](const std::string& name) {
        // Each printer gets a file of its own, named after it.
        auto printer = NewPdfPrinter(Tmp / (name + ".pdf"));
        printer->setPageSize(QPageSize(name == "first" ? QPageSize::A4 : QPageSize::Letter));
        // Without margins the printable width equals the paper width, which the expected sizes
        // below rely on.
        printer->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        return printer;
    };
    UsePdfPrinter(Tmp / "first.pdf", {"first", "second"});
    // This replaces the maker that UsePdfPrinter has just set, so the printer controls are
    // prepared once more.
    Part->MakePrinter = makePrinter;
    Part->PreparePrinterControls();
    OpenOnePage({ElementLine(32, "first")});
    // The steps build on each other and their order matters: A3 is set on the second printer, and
    // turning that same paper makes its long side, 420 mm, the width.
    const struct {
        const char* Step;
        std::function<void()> Action;
        double PaperWidthMm; // 0: no printer
        int PictureWidth;
    } steps[] = {
        {"first printer", [] {}, 210, 4000},
        {"second printer chosen", [this] { Part->CB_PrinterTyp->setCurrentIndex(1); }, 215.9, 4000},
        {"set up for A3",
         [this] {
             Part->PrinterSetupDialog = [](QPrinter& printer) {
                 printer.setPageSize(QPageSize(QPageSize::A3));
                 return true;
             };
             Part->ButtonPrinterPropsClick();
         },
         297, 4000},
        {"turned to landscape",
         [this] {
             Part->CB_ReportPageOrientation->setCurrentIndex(1);
             Part->CB_ReportPageOrientationChange(Part->CB_ReportPageOrientation);
         },
         420, 4000},
        {"no printer left",
         [this] {
             // A query that returns false means there is no printer, so the part has to drop the
             // one it used.
             SetPrinterQuery([](PrinterList&) { return false; });
             Part->PreparePrinterControls();
         },
         0, 300},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Step);
        step.Action();
        QImage picture(step.PictureWidth, 100, QImage::Format_RGB32);
        picture.fill(Qt::green);
        QApplication::clipboard()->setImage(picture);
        Part->Menu_ReportElementTable_PictFromClipboardClick(nullptr);
        ASSERT_EQ(Newest().Kind, rekPicture);
        // The formula below uses 600, so a page that took another width has to stop the test here.
        ASSERT_EQ(Page().Width, 600);
        double width = step.PictureWidth;
        if (step.PaperWidthMm > 0) {
            // Millimetres become inches and then pixels. At 600 dots per inch, for example, 210 mm
            // is about 4961 pixels, and a picture of 4000 pixels takes 4000 x 600 / 4961, about
            // 484 units. The resolution is read after the step, as the printer may have changed.
            const double printerPixels = step.PaperWidthMm / 25.4 * Part->PrinterInUse()->resolution();
            width = step.PictureWidth * 600 / printerPixels;
        }
        EXPECT_NEAR(Newest().Rect.Width(), width, 1);
        // The height follows the same scale as the width, so the picture keeps its proportions.
        EXPECT_NEAR(Newest().Rect.Height(), width / step.PictureWidth * 100, 1);
    }
}

TEST_F(PageSettingsPart, TitleBlockSitsBottomRightOfThePrintersPage)
{
    OpenOnePage({ElementLine(32, "first")});
    // Fixed measures replace the printer, so the rectangle can be worked out: 600 x 7016 / 4960
    // gives a page height of 848.
    Part->PrinterPageOf = [](bool, PrinterPage& page) {
        page = PrinterPage{4960, 7016, 600, false};
        return true;
    };
    Part->PrintViewElementCommand(Part->PrintView->Menu_PrintElements_NewMultiSignature);
    ASSERT_EQ(Page().Elements.size(), 2u);
    EXPECT_EQ(Newest().Kind, rekSignature);
    EXPECT_EQ(Newest().Caption, Text(5543));
    EXPECT_EQ(Newest().Rect, (TRect{300, 764, 600, 848}));
    ASSERT_NE(Newest().Properties(), nullptr);
    ASSERT_EQ(Newest().Properties()->size(), 6u);
    // The first and the last of the six entries are checked, which also fixes their order.
    EXPECT_EQ((*Newest().Properties())[0].Text, Text(5001));
    EXPECT_EQ((*Newest().Properties())[5].Text, Text(5544));
    EXPECT_EQ(Page().SelectedElement, &Newest());
}

TEST_F(PageSettingsPart, TitleBlockOfAFieldWithoutDateSaysNotAvailable)
{
    OpenOnePage();
    auto plot = SampleElement("1|p||0|0|10|10|0|3");
    // The plot's field is loaded but its date is marked as having no value.
    plot->Field()->Date = MF_NO_VALUE;
    Page().Elements.push_back(std::move(plot));
    Part->PrintViewElementCommand(Part->PrintView->Menu_PrintElements_NewMultiSignature);
    ASSERT_EQ(Page().Elements.size(), 2u);
    EXPECT_EQ(Newest().Kind, rekSignature);
    ASSERT_NE(Newest().Properties(), nullptr);
    EXPECT_EQ((*Newest().Properties())[2].Text, Text(5004));
    // The missing date is replaced by a text, while the name still comes from the field.
    EXPECT_EQ((*Newest().Properties())[2].Object, Text(5039));
    EXPECT_EQ((*Newest().Properties())[0].Object, "wall");
}

TEST_F(PageSettingsPart, PrinterSetupBringsTheOrientationAlong)
{
    UsePdfPrinter(Tmp / "setup.pdf");
    OpenOnePage();
    // Landscape comes first, so that the second round leaves the page in portrait for the
    // cancelled setup below.
    for (bool chosen : {true, false}) {
        Part->PrinterSetupDialog = [chosen](QPrinter& printer) {
            printer.setPageOrientation(chosen ? QPageLayout::Landscape : QPageLayout::Portrait);
            return true;
        };
        Part->ButtonPrinterPropsClick();
        EXPECT_EQ(Part->CB_ReportPageOrientation->currentIndex(), chosen ? 1 : 0);
        EXPECT_EQ(Part->PrinterLandscape, chosen);
    }
    // Cancelled: nothing changes.
    Part->PrinterSetupDialog = [](QPrinter& printer) {
        // The dialog changes the printer it was handed and then reports a cancel, so the last
        // check shows that the change does not reach the printer in use.
        printer.setPageOrientation(QPageLayout::Landscape);
        return false;
    };
    Part->ButtonPrinterPropsClick();
    EXPECT_EQ(Part->CB_ReportPageOrientation->currentIndex(), 0);
    EXPECT_EQ(Part->PrinterInUse()->pageLayout().orientation(), QPageLayout::Portrait);
}

TEST_F(PageSettingsPart, PrinterSetupReachesThePrintViewAndThePrintedPages)
{
    // Paper sizes in millimetres and points; the setup dialog also sets
    // margins of 10 mm on every side.
    struct Case {
        const char* Name;
        QPageSize::PageSizeId Size;
        double WidthMm, HeightMm, WidthPt, HeightPt;
    };
    const Case cases[] = {{"A3", QPageSize::A3, 297, 420, 841.89, 1190.55},
                          {"Letter", QPageSize::Letter, 215.9, 279.4, 612, 792}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string pdf = Tmp / (std::string(c.Name) + ".pdf");
        // Each paper has its own file, so the file found below can't be one left by the paper
        // before.
        UsePdfPrinter(pdf);
        OpenOnePage({"32|t||100|200|300|400|16777215|3"});
        Part->PrinterSetupDialog = [&c](QPrinter& printer) {
            printer.setPageSize(QPageSize(c.Size));
            printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
            return true;
        };
        Part->ButtonPrinterPropsClick();

        // The print view: a whole page in the proportions of the paper
        // inside its margins.
        Part->PrintView->PrintPageViewPanel->resize(716, 500);
        Part->PrintView->CB_PrintPageFormat->setCurrentIndex(ppfWholePage);
        Part->PrintView->LayoutPrintView();
        const QSize sheet = Part->PrintView->SheetImage().size();
        // Guards the division in the next check.
        ASSERT_GT(sheet.height(), 0);
        // The margins take 20 mm off each direction: A3 gives 277 / 400 = 0.6925 and Letter 195.9
        // / 259.4, about 0.755.
        EXPECT_NEAR(static_cast<double>(sheet.width()) / sheet.height(), (c.WidthMm - 20) / (c.HeightMm - 20), 0.005)
            << sheet.width() << " x " << sheet.height();

        // The printed page: the paper chosen.
        Part->ButtonPrintClick(Part->ButtonPrint);
        ASSERT_TRUE(FileExists(pdf));
        // Reading the page size needs a PDF tool. Where there is none, the test goes on to the
        // next paper with the print view and the file's existence checked.
        if (!HavePdfInfo())
            continue;
        double width = 0, height = 0;
        ASSERT_TRUE(PdfPageSize(pdf, width, height));
        // A point is 1/72 inch, so 297 mm gives 297 / 25.4 x 72 = 841.89.
        EXPECT_NEAR(width, c.WidthPt, 1);
        EXPECT_NEAR(height, c.HeightPt, 1);
    }
}

TEST_F(PageSettingsPart, AnotherPrinterStartsFromItsOwnSetup)
{
    UsePdfPrinter(Tmp / "first.pdf", {"first", "second"});
    OpenOnePage();
    Part->PrinterSetupDialog = [](QPrinter& printer) {
        printer.setPageSize(QPageSize(QPageSize::A3));
        return true;
    };
    Part->ButtonPrinterPropsClick();
    EXPECT_EQ(Part->PrinterInUse()->pageLayout().pageSize().id(), QPageSize::A3);
    // Choosing the index is enough here; no handler is called before the printer in use is asked
    // for.
    Part->CB_PrinterTyp->setCurrentIndex(1);
    // The A3 paper was set for the first printer and must not carry over to the second.
    EXPECT_NE(Part->PrinterInUse()->pageLayout().pageSize().id(), QPageSize::A3);
}

// The pages a PDF file holds, from its page objects.
int PdfPages(const std::string& pdf)
{
    const std::string bytes = ReadTestFile(pdf);
    int pages = 0;
    // The search text also matches the "/Type /Pages" entries of the page tree. Comparing 12
    // characters, one more than the search text, leaves those out. The count relies on page
    // objects that are stored uncompressed and with this spacing.
    for (std::size_t at = bytes.find("/Type /Page"); at != std::string::npos; at = bytes.find("/Type /Page", at + 1))
        if (bytes.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    return pages;
}

// While a report prints, its cancel box shows between the pages; a
// double-click on another report meanwhile does nothing: the print ends on
// the report it began with, every page of it, that report stays open, and
// the report menu offers no second print inside it.
TEST_F(PageSettingsPart, WhileAReportPrintsAnotherReportNeitherOpensNorPrints)
{
    const std::string pdf = Tmp / "print.pdf";
    UsePdfPrinter(pdf);
    const std::string text = "32|t||100|200|300|400|16777215|3";
    OpenOnePage();
    ASSERT_TRUE(Part->OpenReport(WriteReport("Report0001_a", {{text}, {text}, {text}})));
    // Keeps unsaved changes out of the test, so that they can't be what holds back the other
    // report.
    Part->CurrentReport->Modified = false;
    WriteReport("Report0002_b", {{text}});
    // The second report was written after the first was opened, so the tree is filled again to
    // have a node to click on.
    Part->FillReportsTree();
    // The address identifies the report; if another one took its place, the comparison at the end
    // would fail.
    CReport* printed = Part->CurrentReport.get();
    ASSERT_EQ(printed->Pages.size(), 3u);
    // The tree has to be shown and its events handled first, or the node would have no position to
    // click at.
    Part->Reports_TreeView->window()->show();
    QApplication::processEvents();
    const QPoint other = Part->Reports_TreeView->visualItemRect(Node("Report0002_b")).center();
    int showings = 0;
    // Starts as true, so a box that never shows fails the test as well.
    bool printOffered = true;
    auto user = std::make_unique<WhenShown>(ControlBox, [&](QWidget*) {
        // The user acts on the first showing only. Later ones are still counted, and the check for
        // exactly one would catch them.
        if (++showings > 1)
            return;
        // The position is in coordinates of the viewport, so the double-click goes there and not
        // to the tree itself.
        UserDoubleClick(Part->Reports_TreeView->viewport(), other);
        // What the report menu offers when the user opens it now.
        printOffered = Part->CurrentMenuState().CanPrint;
    });
    // The call returns when the print has ended; the double-click above happens inside it.
    Part->ButtonPrintClick(Part->ButtonPrint);
    // The hook refers to locals of this test and is removed as soon as the print is over.
    user.reset();
    EXPECT_EQ(showings, 1);
    EXPECT_FALSE(printOffered);
    EXPECT_EQ(Part->CurrentReport.get(), printed);
    EXPECT_EQ(PdfPages(pdf), 3);
    // The button has to be usable again once the print has ended.
    EXPECT_TRUE(Part->ButtonPrint->isEnabled());
}

} // namespace
