// Printing a report to a recording printer and to a PDF file: one job per
// page in its orientation, elements scaled to printer pixels and given back
// their rectangles, the frame, no overflow mark, and cancelling between
// pages.
#include "reports/Report.h"
#include "reports/ReportPrinting.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/reports/SamplePage.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Records every job: its orientation and what was painted, on a picture of
// the page (or a small corner of it for large pages).
class RecordingPrinter : public ReportPrintTarget {
public:
    RecordingPrinter(int width, int height, int pictureLimit = 2000)
        : width_(width), height_(height), limit_(pictureLimit) {}

    struct Job {
        std::string Title;
        bool Landscape = false;
        QImage Picture;
    };

    void SetTitle(const std::string& title) override { title_ = title; }
    void SetLandscape(bool landscape) override { landscape_ = landscape; }
    int PageWidth() const override { return landscape_ ? height_ : width_; }
    int PageHeight() const override { return landscape_ ? width_ : height_; }
    QPainter* BeginPage() override
    {
        if (static_cast<int>(Jobs.size()) + 1 == RefusedPage)
            return nullptr;
        Jobs.push_back({title_, landscape_,
                        QImage(std::min(PageWidth(), limit_), std::min(PageHeight(), limit_), QImage::Format_RGB32)});
        Jobs.back().Picture.fill(Qt::white);
        painter_ = std::make_unique<QPainter>(&Jobs.back().Picture);
        return painter_.get();
    }
    bool EndPage() override
    {
        painter_.reset();
        return true;
    }

    std::string FailureReason() const override { return RefusedPage ? "queue stopped" : ""; }

    std::vector<Job> Jobs;
    // The page (from 1) whose job the printer refuses to begin; 0: none.
    int RefusedPage = 0;

private:
    int width_, height_, limit_;
    std::string title_;
    bool landscape_ = false;
    std::unique_ptr<QPainter> painter_;
};

using ReportPrinting = ReportTest;

TEST_F(ReportPrinting, EveryPageIsAJobInItsOrientation)
{
    CReport report;
    for (int i = 0; i < 2; ++i)
        report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    report.PageCount = 3;
    report.Pages[1]->Flags |= 1;
    for (auto& page : report.Pages)
        page->Width = 1000;
    report.Pages[0]->Flags = 0;
    CReportElement& table = *(report.Pages[0]->Elements.emplace_back(SampleElement("4|t||100|200|600|700|0|3")));
    table.CachedBitmap = std::make_unique<QImage>(10, 10, QImage::Format_RGB32);
    RecordingPrinter printer(4960, 7016, 200);
    EXPECT_EQ(PrintReport(report, printer, "KelmoTools - wall", 100, {}), 3);
    ASSERT_EQ(printer.Jobs.size(), 3u);
    EXPECT_EQ(printer.Jobs[0].Title, "KelmoTools - wall");
    EXPECT_FALSE(printer.Jobs[0].Landscape);
    EXPECT_TRUE(printer.Jobs[1].Landscape);
    EXPECT_FALSE(printer.Jobs[2].Landscape);
    // Painted at printer pixels, straight, and given back its page units.
    EXPECT_EQ(table.ContentRect, (TRect{496, 992, 2976, 3472}));
    EXPECT_EQ(table.Rect, (TRect{100, 200, 600, 700}));
    EXPECT_FALSE(table.PaintDirect);
    EXPECT_EQ(table.CachedBitmap->size(), QSize(10, 10)); // the screen's picture is left alone
}

// A page the printer refuses ends the print, and the failure says which
// page and why; the pages after it are not printed as if all were well.
TEST_F(ReportPrinting, APageThePrinterRefusesEndsThePrintAndSaysWhich)
{
    CReport report;
    for (int i = 0; i < 2; ++i)
        report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    report.PageCount = 3;
    for (auto& page : report.Pages)
        page->Width = 1000;
    RecordingPrinter printer(496, 701);
    printer.RefusedPage = 2;
    PrintFailure failure;
    EXPECT_EQ(PrintReport(report, printer, "t", 100, {}, &failure), 1);
    EXPECT_EQ(printer.Jobs.size(), 1u);
    EXPECT_TRUE(failure.Failed);
    EXPECT_EQ(failure.Page, 2);
    EXPECT_EQ(failure.Reason, "queue stopped");

    printer.RefusedPage = 0;
    printer.Jobs.clear();
    EXPECT_EQ(PrintReport(report, printer, "t", 100, {}, &failure), 3);
    EXPECT_FALSE(failure.Failed);
}

TEST_F(ReportPrinting, FrameAndNoOverflowMark)
{
    CReport report;
    CPage& page = *report.CurrentPage;
    page.Width = 200;
    std::string endless;
    for (int i = 0; i < 3000; ++i)
        endless += "word ";
    auto text = SampleElement("32|t||20|20|80|50|0|0");
    text->Lines()->Clear();
    text->Lines()->Add(endless);
    CReportElement& block = *page.Elements.emplace_back(std::move(text));
    RecordingPrinter printer(200, 280);
    ASSERT_EQ(PrintReport(report, printer, "t", 100, {}), 1);
    const QImage& picture = printer.Jobs[0].Picture;
    EXPECT_EQ(picture.pixel(1, 1), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(198, 278), qRgb(0, 0, 0));
    EXPECT_EQ(picture.pixel(199, 279), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_TRUE(block.TextCut);
    for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 200; ++x)
            ASSERT_FALSE(qRed(picture.pixel(x, y)) > 128 && qGreen(picture.pixel(x, y)) < 100) << x << "," << y;
}

TEST_F(ReportPrinting, CancelStopsBeforeTheNextPage)
{
    CReport report;
    for (int i = 0; i < 3; ++i)
        report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    RecordingPrinter printer(100, 140);
    std::vector<std::string> shown;
    int asked = 0;
    bool finished = false;
    PrintProgress progress;
    progress.Show = [&](const std::string& text) { shown.push_back(text); };
    progress.Cancelled = [&] { return ++asked > 2; };
    progress.Finish = [&] { finished = true; };
    EXPECT_EQ(PrintReport(report, printer, "t", 100, progress), 2);
    EXPECT_EQ(printer.Jobs.size(), 2u);
    EXPECT_EQ(shown.front(), "Sending Page  #1 to printer.");
    EXPECT_TRUE(finished);
    // A damaged page width prints at one pixel per unit.
    report.Pages[0]->Width = 0;
    report.Pages[0]->Flags = 0;
    report.Pages[0]->Elements.push_back(SampleElement("4|t||10|10|60|40|0|3"));
    RecordingPrinter second(100, 140);
    EXPECT_EQ(PrintReport(report, second, "t", 100, {}), 4);
    EXPECT_EQ(report.Pages[0]->Elements[0]->ContentRect, (TRect{10, 10, 60, 40}));
}

// A 2D plot of a field with a low left half and a high right half, with
// rulers and legend, on a page 1000 units wide.
std::unique_ptr<CReportElement> HalvesPlot(int columns, int rows, const std::string& place = "20|20|980|700")
{
    auto element = SampleElement("1|2D plot||" + place + "|0|39");
    CMessfeld& field = *element->Field();
    field.Init(0, columns, rows, 1, nullptr, false);
    for (int c = 0; c < columns; ++c) {
        field.XRuler[static_cast<size_t>(c)] = c * 10;
        for (int r = 0; r < rows; ++r)
            field.Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = c < columns / 2 ? 5 : 30;
    }
    for (int r = 0; r < rows; ++r)
        field.YRuler[static_cast<size_t>(r)] = r * 10;
    field.SelectLayer(field.CurrentLayerIndex);
    field.ColorProfile.AutoScale(5, 30, 0xFF0000, 0x0000FF);
    return element;
}

// The big field's map goes into the PDF file as a picture of the page's
// pixels, not as a shape for each of its 300 000 cells: both halves show in
// their colours where the element stands.
TEST_F(ReportPrinting, ABigMapIsPrintedAsAPictureOfThePagesPixels)
{
    if (std::system("pdftoppm -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    TempDir folder;
    CReport report;
    report.Pages[0]->Width = 1000;
    report.Pages[0]->Flags = 0;
    report.Pages[0]->Elements.push_back(HalvesPlot(600, 500));
    const std::string pdf = folder / "map.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    {
        auto target = NewPrinterTarget(printer);
        ASSERT_EQ(PrintReport(report, *target, "KelmoTools", 100, {}), 1);
    }
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
    const std::string png = folder / "map";
    ASSERT_EQ(std::system(("pdftoppm -r 40 -png -singlefile '" + pdf + "' '" + png + "'").c_str()), 0);
    const QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());
    // The element's place on the rendered page.
    const int left = page.width() * 2 / 100, right = page.width() * 98 / 100;
    const int top = page.width() * 2 / 100, bottom = page.width() * 70 / 100;
    int low = 0, high = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const QColor colour(page.pixel(x, y));
            low += colour.blue() > 150 && colour.red() < 100;
            high += colour.red() > 150 && colour.blue() < 100;
        }
    const int area = (right - left) * (bottom - top);
    EXPECT_GT(low, area / 8) << "the low half";
    EXPECT_GT(high, area / 8) << "the high half";
}

// "Abbrechen" pressed while a page is drawn: the page's elements after the
// one being drawn are left out, and no further page is printed.
TEST_F(ReportPrinting, CancelStopsWithinAPage)
{
    CReport report;
    report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    for (auto& page : report.Pages) {
        page->Width = 1000;
        page->Flags = 0;
        page->Elements.push_back(HalvesPlot(40, 30, "20|20|480|300"));
        page->Elements.push_back(HalvesPlot(40, 30, "520|20|980|300"));
    }
    RecordingPrinter printer(1000, 1400);
    int asked = 0;
    PrintProgress progress;
    // Asked at the page's start, then after each element: pressed while
    // the first is drawn.
    progress.Cancelled = [&] { return ++asked > 1; };
    PrintReport(report, printer, "t", 100, progress);
    ASSERT_EQ(printer.Jobs.size(), 1u);
    const QImage& picture = printer.Jobs[0].Picture;
    const auto coloured = [&picture](int from, int to) {
        int count = 0;
        for (int y = 20; y < 300; ++y)
            for (int x = from; x < to; ++x)
                count += QColor(picture.pixel(x, y)).hsvSaturation() > 150;
        return count;
    };
    EXPECT_GT(coloured(20, 480), 10000) << "the first element is drawn";
    EXPECT_EQ(coloured(520, 980), 0) << "the second is left out";
}

TEST_F(ReportPrinting, PdfHoldsEveryPageInOneDocument)
{
    TempDir folder;
    CReport report;
    report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    report.Pages[1]->Flags |= 1;
    for (auto& page : report.Pages)
        FillSamplePage(*page, 7);
    report.Pages[1]->Flags |= 1;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(folder / "report.pdf"));
    {
        auto target = NewPrinterTarget(printer);
        EXPECT_EQ(PrintReport(report, *target, "KelmoTools", 100, {}), 2);
    }
    std::ifstream pdf(folder / "report.pdf", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(pdf)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    EXPECT_EQ(bytes.substr(0, 4), "%PDF");
    // Two pages, the second one turned.
    std::size_t pages = 0;
    for (std::size_t at = bytes.find("/Type /Page\n"); at != std::string::npos; at = bytes.find("/Type /Page\n", at + 1))
        ++pages;
    EXPECT_EQ(pages, 2u) << "page objects";
}

// The text pdftotext reads from a PDF file; empty when it can't run.
std::string PdfTextOf(const std::string& pdf, const std::string& textFile)
{
    const std::string command = "pdftotext -layout '" + pdf + "' '" + textFile + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(textFile);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(ReportPrinting, PdfTextHoldsTheReportsTextsAndTableCells)
{
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempDir folder;
    CReport report;
    FillSamplePage(*report.Pages[0], 7);
    const std::string pdf = folder / "report.pdf";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    {
        auto target = NewPrinterTarget(printer);
        ASSERT_EQ(PrintReport(report, *target, "KelmoTools", 100, {}), 1);
    }
    const std::string text = PdfTextOf(pdf, folder / "report.txt");
    for (const char* expected : {"Trocknen", "wiederholen", "Einheit", "A1", "12.5", "9.75", "C3", "Wand Nord", "Halle 3"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing in:\n" << text;
    // Pictures of the pages for a person to look at, next to the test binary.
    const std::string pictures = std::string(KELMO_REPORTS_OUTPUT) + "/report-pdf";
    EXPECT_EQ(std::system(("pdftoppm -r 40 -png '" + pdf + "' '" + pictures + "' 2>/dev/null").c_str()), 0);
}

} // namespace
