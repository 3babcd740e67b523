// The print view sheet: its size and place in the panel with and without a
// printer, its font, a printer that fails, and the message about elements
// beyond the raster, told once per page.
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "data/ReadFailure.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "platform/StepProgress.h"
#include "platform/Fonts.h"
#include "reports/PrintView.h"
#include "reports/Report.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/reports/SamplePage.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <functional>

namespace {

class PrintView : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        report = std::make_unique<CReport>();
        hooks.Report = [this] { return report.get(); };
        hooks.Notice = [this](const std::string& text) { notices.push_back(text); };
    }

    // A print view on its own sheet with the panel 716 x 500.
    std::unique_ptr<CPrintView> Make()
    {
        sheet = std::make_unique<QWidget>();
        auto view = std::make_unique<CPrintView>(sheet.get(), hooks);
        view->PrintPageViewPanel->resize(716, 500);
        return view;
    }
    QRect SheetRect(const CPrintView& view) const
    {
        return view.PrintPageImage->geometry();
    }

    std::unique_ptr<CReport> report;
    // The report part as the view sees it; each test sets what it plays.
    struct FakeHost : CPrintViewHost {
        std::function<CReport*()> Report;
        std::function<void(const std::string&)> Notice;
        std::function<bool(PrinterPage&)> Printer;
        std::function<void()> PrinterSetup;
        QComboBox* Printers = nullptr;

        CReport* OpenReport() const override { return Report ? Report() : nullptr; }
        bool TellNotice(const std::string& text) override
        {
            if (!Notice)
                return false;
            Notice(text);
            return true;
        }
        bool ReadPrinterPage(PrinterPage& page) override { return Printer && Printer(page); }
        void SetUpPrinter() override
        {
            if (PrinterSetup)
                PrinterSetup();
        }
        QComboBox* PrinterChoice() const override { return Printers; }
    } hooks;
    std::vector<std::string> notices;
    std::unique_ptr<QWidget> sheet;
};

TEST_F(PrintView, SheetFillsThePanelByPageFormat)
{
    auto view = Make();
    view->CB_PrintPageFormat->setCurrentIndex(ppfWholePage);
    view->LayoutPrintView();
    EXPECT_EQ(view->SheetImage().size(), QSize(346, 490));
    EXPECT_EQ(SheetRect(*view), QRect(185, 5, 346, 490));
    view->CB_PrintPageFormat->setCurrentIndex(ppfPageWidth); // lays out itself
    EXPECT_EQ(view->SheetImage().size(), QSize(700, 989));
    EXPECT_EQ(SheetRect(*view).topLeft(), QPoint(0, 5));
    EXPECT_FALSE(view->PrintPageViewPanelScrollBar->isHidden());
    EXPECT_TRUE(view->PrintPageViewPanelScrollBar->isEnabled());
    view->PrintPageViewPanelScrollBar->setValue(100);
    EXPECT_EQ(SheetRect(*view).top(), 5 - (989 - 500 + 5));
    // The sheet's font: a digit at most 12 pixels high.
    EXPECT_LE(QFontMetrics(view->SheetFont()).height(), 14);
    EXPECT_TRUE(QFontMetrics(view->SheetFont()).inFont(QChar('0')));
    view->CB_PrintPageFormat->setCurrentIndex(ppfWholePage);
    EXPECT_TRUE(view->PrintPageViewPanelScrollBar->isHidden());
}

TEST_F(PrintView, PrinterPageSetsTheProportionsAndTheFont)
{
    hooks.Printer = [](PrinterPage& page) {
        page = {4960, 7016, 600, false};
        return true;
    };
    auto view = Make();
    view->CB_PrintPageFormat->setCurrentIndex(ppfPageWidth);
    EXPECT_EQ(view->SheetImage().size(), QSize(690, 976));
    // 976 / 59 pixels: the digit is about 16 high.
    const int digit = QFontMetrics(view->SheetFont()).boundingRect('0').height();
    EXPECT_LE(digit, 17);
    EXPECT_GE(digit, 8);
}

// The refusal is told in the interface's language, never with the
// exception's own text.
TEST_F(PrintView, PrinterErrorIsToldInTheInterfacesLanguage)
{
    const struct {
        int language;
        const char* told;
    } cases[] = {
        {CTexts::German, "Der ausgew\xE4hlte Drucker kann nicht benutzt werden."},
        {CTexts::English, "The selected printer cannot be used."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        texts_.Language = c.language;
        ScopedDialogScript dialogs;
        hooks.Printer = [](PrinterPage&) -> bool { throw std::runtime_error("offline"); };
        auto view = Make();
        view->LayoutPrintView();
        ASSERT_EQ(dialogs.Asked().size(), 1u);
        EXPECT_EQ(dialogs.Last().Text, c.told);
    }
}

TEST_F(PrintView, PrinterErrorIsToldAndMovesThePrinterChoice)
{
    ScopedDialogScript dialogs;
    QComboBox printers;
    printers.addItems({"first", "second", "third"});
    printers.setCurrentIndex(2);
    int setups = 0, changes = 0;
    QObject::connect(&printers, &QComboBox::currentIndexChanged, [&] { ++changes; });
    hooks.Printers = &printers;
    hooks.PrinterSetup = [&] { ++setups; };
    hooks.Printer = [](PrinterPage&) -> bool { throw std::runtime_error("offline"); };
    auto view = Make();
    view->LayoutPrintView();
    ASSERT_FALSE(dialogs.Asked().empty());
    EXPECT_EQ(printers.currentIndex(), 0);
    EXPECT_GE(setups, 1);
    view->LayoutPrintView();
    EXPECT_EQ(printers.currentIndex(), 1);
    EXPECT_EQ(changes, 0); // only the choice moved, the printer was not changed
    // The layout went on without the printer.
    EXPECT_EQ(view->SheetImage().size(), QSize(346, 490));
}

TEST_F(PrintView, OverflowIsToldOncePerPage)
{
    CPage& first = *report->CurrentPage;
    first.Width = 1000;
    first.Flags = 0x1002;
    for (int i = 0; i < 83; ++i)
        first.Elements.push_back(SampleElement("64|l||0|0|10|10|0|3"));
    auto view = Make();
    view->LayoutPrintView();
    view->RenderPrintPage(false);
    view->LayoutPrintView();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Only as many elements could be arranged automatically as the count of rows and columns allows!");
    EXPECT_TRUE(view->LastRendering.Overflow);
    // Another page, then back: told again.
    auto second = std::make_unique<CPage>(ReportChangeCallback());
    report->CurrentPage = second.get();
    report->Pages.push_back(std::move(second));
    view->RenderPrintPage(false);
    report->CurrentPage = &first;
    view->RenderPrintPage(false);
    EXPECT_EQ(notices.size(), 2u);
}

// The wheel over the page scrolls it in "max. page width", a notch about
// as far as in other views; over the whole page there is nothing to scroll.
TEST_F(PrintView, TheWheelOverThePageScrollsItInPageWidth)
{
    auto view = Make();
    sheet->resize(716, 500 + 57);
    sheet->show();
    view->CB_PrintPageFormat->setCurrentIndex(ppfPageWidth);
    view->LayoutPrintView();
    QWidget* page = view->PrintPageImage;
    ASSERT_EQ(page->y(), 5);
    UserWheel(page, -1);
    const int down = view->PrintPageViewPanelScrollBar->value();
    EXPECT_GT(down, 0);
    EXPECT_LT(page->y(), 5 - 30) << "a notch moves the page by lines, not by a pixel or two";
    UserWheel(page, -1);
    EXPECT_GT(view->PrintPageViewPanelScrollBar->value(), down);
    UserWheel(page, 1);
    UserWheel(page, 1);
    EXPECT_EQ(view->PrintPageViewPanelScrollBar->value(), 0);
    EXPECT_EQ(page->y(), 5);

    view->CB_PrintPageFormat->setCurrentIndex(ppfWholePage);
    const QRect whole = page->geometry();
    UserWheel(page, -1);
    EXPECT_EQ(page->geometry(), whole);
    sheet->hide();
}

TEST_F(PrintView, ClosedReportLeavesAnEmptySheet)
{
    hooks.Report = [] { return static_cast<CReport*>(nullptr); };
    auto view = Make();
    view->LayoutPrintView();
    const QImage& image = view->SheetImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(100, 100), qRgb(255, 255, 255));
    EXPECT_EQ(view->Renderer.PreviousScale, 0);
}

// A page with the map of a big field: its data file is read as a step that
// shows how far it is while the window answers, before the page is drawn; a
// drawing asked for meanwhile (the panel resized) waits for it, and the page
// drawn at the end shows the map.
TEST_F(PrintView, ABigMapsFileIsReadWhileTheWindowAnswers)
{
    const TempDir folder;
    const std::string file = folder.Path() + "/resource0001.qel";
    {
        // Some 9 MB of readings.
        CMessfeld* field = new CMessfeld;
        field->Init(0, 1200, 900, 1, nullptr, false);
        for (int c = 0; c < 1200; ++c)
            for (int r = 0; r < 900; ++r)
                field->Values[c][r] = 1000.25 + (c * 7 + r) % 3000;
        field->SelectLayer(field->CurrentLayerIndex);
        field->ColorProfile.AutoScale(1000, 4000, 0xFF0000, 0x0000FF);
        if (field->CurrentLayer)
            field->CurrentLayer->ColorProfile.Assign(field->ColorProfile);
        CQelDatei project(file);
        ASSERT_TRUE(project.AddField(field));
    }
    ASSERT_GT(std::filesystem::file_size(file), 8u << 20);
    CPage& page = *report->CurrentPage;
    page.Width = 1000;
    page.Flags = 0;
    page.Elements.push_back(ElementOf("1|plot|resource0001.qel|0|0|600|800|16777215|3", folder.Path()));
    CReportElement& element = *page.Elements.back();
    std::vector<std::pair<std::string, int>> shown;
    StepProgress::SetDisplay([&](const std::string& what, int percent) { shown.push_back({what, percent}); });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    // The view shown with the page closed; the page opened then.
    hooks.Report = [] { return static_cast<CReport*>(nullptr); };
    auto view = Make();
    sheet->resize(716, 557);
    sheet->show();
    QApplication::processEvents();
    hooks.Report = [this] { return report.get(); };
    int turns = 0;
    QTimer meanwhile;
    QObject::connect(&meanwhile, &QTimer::timeout, [&] {
        if (turns++ == 0)
            view->PrintPageViewPanel->resize(700, 480);
    });
    meanwhile.start(0);
    LeapingClock clock;
    SetClockSource(&clock);
    view->LayoutPrintView();
    SetClockSource(nullptr);
    meanwhile.stop();

    EXPECT_GT(turns, 0) << "the window did not answer during the reading";
    EXPECT_TRUE(element.DataLoaded);
    std::vector<int> percents;
    for (const auto& [what, percent] : shown)
        if (what == ReadingStepText(file))
            percents.push_back(percent);
    ASSERT_GE(percents.size(), 3u) << "steps seen: " << shown.size();
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, "") << "the step ended";
    // The map was drawn on the sheet: colours other than the page's.
    const QImage& image = view->SheetImage();
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 4u);
    sheet->hide();
}

} // namespace
