// The analysis page inside the main window. One record visit: stepping to
// the next record of an archive of 100 x 100 fields reads its record file,
// computes the layer statistics and redraws the 2D map; the goal is that a
// user holding ">" sees the records follow at once (well under 100 ms
// each). The statistics runs (average variance, histogram) over a hundred
// records of 10^4 cells each, 10^6 in all, draw the 2D map of every record
// they visit, so that the user sees the run walk the records: such a run
// takes about one record visit per record (some 4 s for the hundred), the
// statistics themselves well under a second of it.
#include "analysis/OfflineAnalysePart.h"
#include "bench/BenchProgramFolder.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PageControls.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Chart.h"
#include "platform/DateTime.h"
#include "platform/TrackBar.h"
#include "reports/ReportPart.h"
#include "views/ViewPages.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"

#include <QComboBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRecordVisitCells = 100;
constexpr int kRecordVisitRecords = 4;
// 10^6 cells in all: a hundred records of 100 x 100 cells, the sizes a
// recording writes. (Ten records of 320 x 312 take some 15 s, nearly all of
// it the 2D map's picture of 4800 x 4680 pixels; state.range(1) = 1.)
struct RunShape {
    int Records, Columns, Rows;
};
constexpr RunShape kRunShapes[] = {{100, 100, 100}, {10, 320, 312}};

std::string WriteRecordVisitArchive(const std::string& projects, int records, int columns, int rows)
{
    const std::string folder = projects + "/20130521_143005_Estrich";
    std::filesystem::create_directories(folder + "/000000");
    for (int i = 0; i < records; ++i) {
        CQelDatei file("");
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
        field->Name = "Feld";
        field->Material = "Estrich";
        field->Date = EncodeDate(2013, 5, 21) + EncodeTime(14, 0, 0, 0) + i / 1440.0;
        for (int c = 0; c < columns; ++c) {
            field->XRuler[static_cast<size_t>(c)] = c * 10;
            for (int r = 0; r < rows; ++r)
                field->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = 500 + ((c * 7 + r * 13 + i) % 300);
        }
        for (int r = 0; r < rows; ++r)
            field->YRuler[static_cast<size_t>(r)] = r * 10;
        file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        char name[32];
        std::snprintf(name, sizeof name, "/000000/%06d.qel", i);
        file.Save(folder + name);
    }
    return folder;
}

// The main window with an archive loaded on the 2D sheet.
class AnalysisPageBench {
public:
    AnalysisPageBench(int records, int columns, int rows)
        : archive_((SetPrinterQuery([](PrinterList&) { return false; }),
                    WriteRecordVisitArchive(folder_.Path() + "/projects", records, columns, rows)))
    {
        CreateControlBox();
        Application->CreateForm(MainForm);
        MainForm->resize(1000, 760);
        MainForm->show();
        Application->ProcessMessages();
        archive_.CheckFiles();
        MainForm->Workspace.SetOfflineArchive(&archive_);
        SetActiveSheet(MainForm->Views->Page2DPlot);
        Loaded = MainForm->Analyse->LoadOfflineAnalyse(1, 0);
    }
    ~AnalysisPageBench()
    {
        MainForm->Analyse->Unload();
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
    }
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }
    bool Loaded = false;

private:
    BenchProgramFolder folder_;
    CQelArchiv archive_;
};

void BM_AnalysisRecordVisit(benchmark::State& state)
{
    AnalysisPageBench bench(kRecordVisitRecords, kRecordVisitCells, kRecordVisitCells);
    if (!bench.Loaded) {
        state.SkipWithError("the archive did not load");
        return;
    }
    COfflineAnalysePart& page = bench.Page();
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            page.Button_ChooseOfflineAnalysePlusClick(page.Button_ChooseOfflineAnalysePlus);
        else
            page.Button_ChooseOfflineAnalyseMinusClick(page.Button_ChooseOfflineAnalyseMinus);
        forward = !forward;
    }
    state.counters["cells"] = kRecordVisitCells * kRecordVisitCells;
}
BENCHMARK(BM_AnalysisRecordVisit)->Unit(benchmark::kMillisecond);

// Average variance (1) and histogram (2) over all records.
void BM_AnalysisStatisticsRun(benchmark::State& state)
{
    const RunShape& shape = kRunShapes[state.range(1)];
    AnalysisPageBench bench(shape.Records, shape.Columns, shape.Rows);
    if (!bench.Loaded) {
        state.SkipWithError("the archive did not load");
        return;
    }
    COfflineAnalysePart& page = bench.Page();
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        page.OfflineAnalyse_ComboboxMethodes->setCurrentIndex(method);
        page.Button_StartOfflineAnalyseClick(page.Button_StartOfflineAnalyse);
    }
    state.counters["cells"] = static_cast<double>(shape.Records) * shape.Columns * shape.Rows;
}
BENCHMARK(BM_AnalysisStatisticsRun)->Args({1, 0})->Args({2, 0})->Unit(benchmark::kMillisecond)->Iterations(2);

// Average variance over a long archive of small records: the run grows with
// the records, not their square (the chart is painted every so often, not
// after each record). The time per record stays the same from 500 to 2000
// records; the counters show the chart's paintings and the points they drew.
void BM_AverageVarianceLongArchive(benchmark::State& state)
{
    const int records = static_cast<int>(state.range(0));
    AnalysisPageBench bench(records, 4, 3);
    if (!bench.Loaded) {
        state.SkipWithError("the archive did not load");
        return;
    }
    COfflineAnalysePart& page = bench.Page();
    const CChart& chart = *page.OfflineAnalyse_Chart;
    const long long paintings = chart.ScreenPaintings();
    const long long points = chart.ScreenPaintedPoints();
    // The method chosen shows the chart, which the run then fills.
    page.OfflineAnalyse_ComboboxMethodes->setCurrentIndex(1);
    page.OfflineAnalyse_ComboboxMethodesChange(page.OfflineAnalyse_ComboboxMethodes);
    for (auto _ : state) {
        page.Button_StartOfflineAnalyseClick(page.Button_StartOfflineAnalyse);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["records"] = records;
    state.counters["ms_per_record"] = benchmark::Counter(runs * records * 1e-3, benchmark::Counter::kIsRate
                                                                                 | benchmark::Counter::kInvert);
    state.counters["paintings"] = static_cast<double>(chart.ScreenPaintings() - paintings) / runs;
    state.counters["painted_points"] = static_cast<double>(chart.ScreenPaintedPoints() - points) / runs;
}
BENCHMARK(BM_AverageVarianceLongArchive)->Arg(100)->Arg(500)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
