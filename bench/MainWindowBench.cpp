// Opening the main window with default settings: construction (settings,
// controls of every mode, ports), the first paint and its start-up, until
// the window is ready for the user. The goal is well under one second.
#include "app/Optionen.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "reports/ReportPart.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string BenchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return "";
    ::setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    std::filesystem::create_directories(pattern + "/prog");
    std::filesystem::create_directories(pattern + "/projects");
    SetProgramFilePath(pattern + "/prog/KelmoTools");
    SetRegistryFolder(pattern + "/registry");
    SetReportedWindowsVersion(6, 1);
    // Default settings: only what a first run would have asked.
    std::ofstream(pattern + "/prog/" + COptionen::SettingsFileName)
        << "[defaults]\r\nfirstrun=0\r\nprojectpath=" << pattern << "/projects\r\n";
    return pattern;
}

void BM_OpenMainWindow(benchmark::State& state)
{
    const std::string folder = BenchFolder();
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
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(BM_OpenMainWindow)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
