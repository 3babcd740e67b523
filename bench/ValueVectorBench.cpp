// A long value vector (250 000 and 1 000 000 records of three measurands)
// analysed in the main window: its diagram shown by a click on the
// "Diagramm" tab after the "Tabelle" tab, the three value-vector filters run
// on its first channel, and the main diagram exported into a picture file
// and as a value list onto the clipboard.
//
// Counters: max_gap_ms the longest time in which the window handled none
// of the pings it gets every 10 ms (the goal: at most 250; work that grows
// with the vector runs as a step with progress); progress_shown the
// distinct percentages the step display showed. The figures of the build
// before a change and of the build after it, alternating in one run:
// bench/side_by_side.py.
#include "bench/BenchProgramFolder.h"
#include "bench/WindowPings.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "mainwindow/MainForm.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "platform/DialogScript.h"
#include "platform/StepProgress.h"
#include "platform/WidgetText.h"
#include "recording/MonitorPart.h"
#include "reports/DiagramExport.h"
#include "reports/ReportPart.h"
#include "views/InputValue.h"
#include "views/ViewPages.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace {

// Date, time, three measurands.
constexpr int kRows = 5;

// The archive of one record: a value vector of records columns.
std::string WriteVectorArchive(const std::string& projects, int records)
{
    const std::string folder = projects + "/20130521_143005_Estrich";
    std::filesystem::create_directories(folder + "/000000");
    CQelDatei file("");
    auto* field = new CMessfeld();
    field->Init(MF_TYPE_TIME_VECTOR, records, kRows, 1, nullptr, false);
    field->Name = "Vektor";
    field->Material = "Estrich";
    field->RowQuantities = {6, 7, 1, 1, 1};
    for (int r = 0; r < kRows; ++r) {
        field->RowNames.Put(r, "name" + std::to_string(r));
        field->RowUnits.Put(r, "%");
    }
    field->Values.assign(static_cast<size_t>(records), CDoubleVector(kRows, 0));
    const double day = EncodeDate(2013, 5, 21);
    for (int w = 0; w < records; ++w) {
        auto& column = field->Values[static_cast<size_t>(w)];
        column[0] = day;
        column[1] = w / 86400.0;
        for (int m = 0; m < 3; ++m)
            column[static_cast<size_t>(2 + m)] = 10 * m + 5 * std::sin(w * 0.001 * (m + 1)) + (w * 7919 % 101) * 0.01;
    }
    field->Date = day;
    file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
    file.Save(folder + "/000000/000000.qel");
    return folder;
}

// The main window in the analysis mode with the vector loaded onto the
// diagram; the step display shows in the status line.
class VectorWindow {
public:
    explicit VectorWindow(int records)
        : archive_((SetPrinterQuery([](PrinterList&) { return false; }),
                    WriteVectorArchive(folder_.Path() + "/projects", records)))
    {
        CreateControlBox();
        Application->CreateForm(MainForm);
        MainForm->resize(1000, 760);
        MainForm->show();
        Application->ProcessMessages();
        MainForm->ModeButton_Analyse->click();
        archive_.CheckFiles();
        MainForm->Workspace.SetOfflineArchive(&archive_);
        Loaded = MainForm->Analyse->LoadOfflineAnalyse(0, 0);
        ShowSheet(MainForm->Monitor->PageDiagram);
        Application->ProcessMessages();
        StepProgress::SetDisplay([this](const std::string& what, int percent) {
            if (!what.empty())
                percents_.insert(percent);
        });
    }
    ~VectorWindow()
    {
        StepProgress::SetDisplay(nullptr);
        MainForm->Workspace.SetOfflineArchive(nullptr);
        MainForm->Analyse->Unload();
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
        SetPrinterQuery(nullptr);
    }
    COfflineAnalysePart& Page() const { return *MainForm->Analyse; }
    CChart& Diagram() const { return *MainForm->Monitor->MainChart; }
    // A click on a tab of the view sheets.
    static void ShowSheet(QWidget* sheet) { MainForm->Pages_Visualisation->setCurrentWidget(sheet); }

    // step timed, with the window pinged and the step display watched.
    template <class Step>
    void Measure(benchmark::State& state, Step step)
    {
        percents_.clear();
        WindowPings pings;
        pings.Start();
        state.ResumeTiming();
        step();
        QApplication::processEvents();
        state.PauseTiming();
        pings.Stop();
        state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
        state.counters["progress_shown"] = static_cast<double>(percents_.size());
    }
    const std::string& Folder() const { return folder_.Path(); }
    // What the program said meanwhile.
    const DialogScript& Dialogs() const { return dialogs_; }
    bool Loaded = false;

private:
    BenchProgramFolder folder_;
    ScopedDialogScript dialogs_;
    CQelArchiv archive_;
    std::set<int> percents_;
};

// The smoke run with the tests takes the short vector only.
constexpr int kShort = 2000;

void Records(benchmark::internal::Benchmark* bench)
{
    bench->Arg(kShort)->Arg(250000)->Arg(1000000)->ArgName("records")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
}

void BM_VectorDiagramTab(benchmark::State& state)
{
    VectorWindow window(static_cast<int>(state.range(0)));
    if (!window.Loaded) {
        state.SkipWithError("the vector did not load");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        VectorWindow::ShowSheet(MainForm->Views->PageTable);
        QApplication::processEvents();
        window.Measure(state, [] { VectorWindow::ShowSheet(MainForm->Monitor->PageDiagram); });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VectorDiagramTab)->Apply(Records);

// 1 floating average, 2 floating median (period 50 both), 3 PBA filter.
void BM_VectorFilter(benchmark::State& state)
{
    VectorWindow window(static_cast<int>(state.range(1)));
    if (!window.Loaded) {
        state.SkipWithError("the vector did not load");
        return;
    }
    COfflineAnalysePart& page = window.Page();
    const int method = static_cast<int>(state.range(0));
    page.OfflineAnalyse_ComboboxMethodes->setCurrentIndex(method);
    page.OfflineAnalyse_ComboboxMethodesChange(page.OfflineAnalyse_ComboboxMethodes);
    if (page.ParamEditors.size() < 2) {
        state.SkipWithError("the filter offers no parameters");
        return;
    }
    page.ParamEditors[0]->Combo->setCurrentIndex(0);
    if (method == 3)
        page.ParamEditors[1]->Combo->setCurrentIndex(0);
    else
        SetText(page.ParamEditors[1]->Combo, "50");
    for (auto _ : state) {
        state.PauseTiming();
        window.Measure(state, [&page] { page.Button_StartOfflineAnalyse->click(); });
        state.ResumeTiming();
    }
    if (!window.Dialogs().Asked().empty())
        state.SkipWithError(("the run said: " + window.Dialogs().Asked().back().Text).c_str());
}
BENCHMARK(BM_VectorFilter)
    ->ArgsProduct({{1, 2, 3}, {kShort, 250000, 1000000}})
    ->ArgNames({"method", "records"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// 0 the picture file, 1 the value list onto the clipboard.
void BM_VectorDiagramExport(benchmark::State& state)
{
    VectorWindow window(static_cast<int>(state.range(1)));
    if (!window.Loaded) {
        state.SkipWithError("the vector did not load");
        return;
    }
    const bool list = state.range(0) == 1;
    TControlBox* box = ControlBox;
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [box] {
        if (box->isVisible() && box->ResultCode == 0)
            box->Button_Right->click();
    });
    DiagramListSeries listed;
    for (int c = 0; c < 3; ++c)
        listed.Channels.push_back(MainForm->Monitor->ChannelSeries(c));
    const std::string& folder = window.Folder();
    for (auto _ : state) {
        state.PauseTiming();
        if (list)
            answer.start();
        window.Measure(state, [&] {
            std::string path;
            if (list)
                DiagramToClipboard(window.Diagram(), listed);
            else
                DiagramToFile(window.Diagram(), folder, path);
        });
        answer.stop();
        QGuiApplication::clipboard()->clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VectorDiagramExport)
    ->ArgsProduct({{0, 1}, {kShort, 250000, 1000000}})
    ->ArgNames({"list", "records"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
