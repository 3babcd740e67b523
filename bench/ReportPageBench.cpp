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
#include "bench/WindowPings.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// A page of one 2D plot (rulers, grid, legend; "1|2D plot||20|20|980|700")
// of a field of columns x rows printed into a PDF file at the printer's
// resolution, the window pinged every 10 ms meanwhile and the prompt's
// cancel button looked at as the print looks at it. Counters: max_gap_ms
// the longest time without a handled ping (the goal: at most 250, the
// page's cost what the printer's pixels cost, not what the field's cells
// do); pdf_MB the file's size.
void BM_ReportPdfOfABigMap(benchmark::State& state)
{
    const int columns = static_cast<int>(state.range(0)), rows = static_cast<int>(state.range(1));
    CReport report;
    report.Pages.push_back(std::make_unique<CPage>(ReportChangeCallback()));
    CPage& page = *report.Pages.front();
    page.Width = 1000;
    page.Flags = 0;
    auto element = SampleElement("1|2D plot||20|20|980|700|0|47");
    CMessfeld& field = *element->Field();
    field.Init(0, columns, rows, 1, nullptr, false);
    for (int c = 0; c < columns; ++c) {
        field.XRuler[static_cast<size_t>(c)] = c * 10;
        for (int r = 0; r < rows; ++r)
            field.Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = 5 + (c * 7 + r * 13) % 25;
    }
    for (int r = 0; r < rows; ++r)
        field.YRuler[static_cast<size_t>(r)] = r * 10;
    field.SelectLayer(field.CurrentLayerIndex);
    field.ColorProfile.AutoScale(5, 30, 0xFF0000, 0x0000FF);
    page.Elements.push_back(std::move(element));
    const QString file = QDir::temp().filePath("kelmo_bench_big_map.pdf");
    PrintProgress progress;
    progress.Cancelled = [] {
        QCoreApplication::processEvents();
        return false;
    };
    WindowPings pings;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const auto target = NewPrinterTarget(printer);
        pings.Start();
        benchmark::DoNotOptimize(PrintReport(report, *target, "KelmoTools", 100, progress));
        pings.Stop();
    }
    state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
    state.counters["pdf_MB"] = static_cast<double>(QFileInfo(file).size()) / (1024.0 * 1024.0);
    QFile::remove(file);
}
BENCHMARK(BM_ReportPdfOfABigMap)
    ->Args({600, 500})
    ->Args({2000, 1190})
    ->ArgNames({"columns", "rows"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
