// Opening the main window with default settings: construction (settings,
// controls of every mode, ports), the first paint and its start-up, until
// the window is ready for the user. The goal is well under one second.
#include "app/Optionen.h"
#include "bench/BenchProgramFolder.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "reports/ReportPart.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_OpenMainWindow(benchmark::State& state)
{
    BenchProgramFolder folder;
    SetPrinterQuery([](PrinterList&) { return false; });
    CreateControlBox();
    for (auto _ : state) {
        Application->CreateForm(MainForm);
        MainForm->show();
        while (!MainForm->MemoProtocol)
            Application->ProcessMessages();
        state.PauseTiming();
        Application->DestroyForms();
        state.ResumeTiming();
    }
    delete ControlBox;
    ControlBox = nullptr;
}
BENCHMARK(BM_OpenMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
