// Rendering a report page of 20 elements of every drawn kind on the print
// view's sheet: from the elements' kept pictures, as after a mouse edit, and
// with every element marked, as after a layout of the view (marked elements
// of unchanged size still come from their pictures), and with every element
// changed.
#include "platform/Fonts.h"
#include "reports/PageRender.h"
#include "reports/Report.h"
#include "reports/ReportPrinting.h"
#include "tests/reports/SamplePage.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QDir>
#include <QPainter>
#include <QPrinter>

namespace {

void RenderSamplePage(benchmark::State& state, bool markAll, bool changed = false)
{
    CPage page{ReportChangeCallback()};
    FillSamplePage(page, 20);
    CPageRenderer renderer;
    QImage sheet(707, 1000, QImage::Format_RGB32);
    QPainter canvas(&sheet);
    canvas.setFont(MakeFont("Arial", 8));
    PageRenderSettings settings;
    renderer.Render(canvas, sheet.width(), sheet.height(), &page, settings, true);
    for (auto _ : state) {
        if (changed)
            for (auto& element : page.Elements)
                element->NeedsRepaint = true;
        const PageRenderResult result = renderer.Render(canvas, sheet.width(), sheet.height(), &page, settings, markAll);
        benchmark::DoNotOptimize(result.Painted);
    }
}

void BM_ReportPageFromCache(benchmark::State& state)
{
    RenderSamplePage(state, false);
}
BENCHMARK(BM_ReportPageFromCache)->Unit(benchmark::kMillisecond);

void BM_ReportPageMarkAll(benchmark::State& state)
{
    RenderSamplePage(state, true);
}
BENCHMARK(BM_ReportPageMarkAll)->Unit(benchmark::kMillisecond);

// For comparison: every element changed, so none is drawn from its picture.
void BM_ReportPageAllChanged(benchmark::State& state)
{
    RenderSamplePage(state, true, true);
}
BENCHMARK(BM_ReportPageAllChanged)->Unit(benchmark::kMillisecond);

// A report of ten pages of seven elements each printed into a PDF file at
// the printer's resolution.
void BM_ReportPdfTenPages(benchmark::State& state)
{
    CReport report;
    while (report.Pages.size() < 10)
        report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    for (auto& page : report.Pages)
        FillSamplePage(*page, 7);
    const QString file = QDir::temp().filePath("kelmo_bench_report.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const auto target = NewPrinterTarget(printer);
        benchmark::DoNotOptimize(PrintReport(report, *target, "KelmoTools", 100, {}));
    }
    QFile::remove(file);
}
BENCHMARK(BM_ReportPdfTenPages)->Unit(benchmark::kMillisecond);

} // namespace
