// One record visit on the analysis page inside the main window: stepping to
// the next record of an archive of 100 x 100 fields reads its record file,
// computes the layer statistics and redraws the 2D map. The goal: a user
// holding ">" sees the records follow at once (well under 100 ms each).
#include "analysis/OfflineAnalysePart.h"
#include "bench/BenchProgramFolder.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/PageControls.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/DateTime.h"
#include "platform/TrackBar.h"
#include "reports/ReportPart.h"
#include "views/ViewPages.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"

#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRecordVisitCells = 100;
constexpr int kRecordVisitRecords = 4;

std::string WriteRecordVisitArchive(const std::string& projects)
{
    const std::string folder = projects + "/20130521_143005_Estrich";
    std::filesystem::create_directories(folder + "/000000");
    for (int i = 0; i < kRecordVisitRecords; ++i) {
        CQelDatei file("");
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, kRecordVisitCells, kRecordVisitCells, 1, nullptr, false);
        field->Name = "Feld";
        field->Material = "Estrich";
        field->Date = EncodeDate(2013, 5, 21) + EncodeTime(14, 31 + i, 0, 0);
        for (int c = 0; c < kRecordVisitCells; ++c) {
            field->XRuler[static_cast<size_t>(c)] = c * 10;
            field->YRuler[static_cast<size_t>(c)] = c * 10;
            for (int r = 0; r < kRecordVisitCells; ++r)
                field->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = 500 + ((c * 7 + r * 13 + i) % 300);
        }
        file.Fields.push_back(field);
        char name[32];
        std::snprintf(name, sizeof name, "/000000/%06d.qel", i);
        file.Save(folder + name);
    }
    return folder;
}

void BM_AnalysisRecordVisit(benchmark::State& state)
{
    BenchProgramFolder folder;
    SetPrinterQuery([](PrinterList&) { return false; });
    CreateControlBox();
    Application->CreateForm(MainForm);
    MainForm->resize(1000, 760);
    MainForm->show();
    Application->ProcessMessages();
    CQelArchiv archive(WriteRecordVisitArchive(folder.Path() + "/projects"));
    archive.CheckFiles();
    MainForm->Workspace.SetOfflineArchive(&archive);
    SetActiveSheet(MainForm->Views->Page2DPlot);
    COfflineAnalysePart& page = *MainForm->Analyse;
    if (!page.LoadOfflineAnalyse(1, 0)) {
        state.SkipWithError("the archive did not load");
        return;
    }
    bool forward = true;
    for (auto _ : state) {
        if (forward)
            page.Button_ChooseOfflineAnalysePlusClick(page.Button_ChooseOfflineAnalysePlus);
        else
            page.Button_ChooseOfflineAnalyseMinusClick(page.Button_ChooseOfflineAnalyseMinus);
        forward = !forward;
    }
    state.counters["cells"] = kRecordVisitCells * kRecordVisitCells;
    page.Unload();
    Application->DestroyForms();
    delete ControlBox;
    ControlBox = nullptr;
}
BENCHMARK(BM_AnalysisRecordVisit)->Unit(benchmark::kMillisecond);

} // namespace
