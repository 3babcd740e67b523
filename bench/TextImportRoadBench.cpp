// The 50 MB text table of bench_text_import (385,000 rows of 20 numbers) on
// the roads a user takes into the device-data view of the main window: the
// general open routine that a path from the command line goes through, and
// the import menu's text-file entry, whose dialog imports the chosen file
// into the terminal buffer file and loads that back. Both end with the table
// as one field in the device-data tree.
//
// Counters: peak_MB the process's peak resident memory from the creation of
// the main window to the end of the import (the program's start included,
// as a user's launch with the file would have it), added_MB the part of it
// above what the window held before the import, max_gap_ms the longest time
// in which the window handled none of its pings (every 10 ms) during the
// import. bench/loadtxt_reference.py gives numpy.loadtxt's figures for the
// same table; bench/side_by_side.py runs both in one run.
#include "bench/BenchProgramFolder.h"
#include "bench/LargeFiles.h"
#include "bench/WindowPings.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/DialogScript.h"
#include "reports/ReportPart.h"

#include <benchmark/benchmark.h>

#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <string>

namespace {

// The main window at its default size on default settings, with the import
// dialog, the terminal buffer file in the program folder.
class ImportWindow {
public:
    ImportWindow()
    {
        SetPrinterQuery([](PrinterList&) { return false; });
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        CreateControlBox();
        Application->CreateForm(MainForm);
        Application->CreateForm(TerminalForm);
        Optionen->TerminalBuffer = folder_.Path() + "/TerminalBuffer.qel";
        MainForm->show();
        while (!MainForm->MemoProtocol)
            Application->ProcessMessages();
    }
    ~ImportWindow()
    {
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
        TTerminalForm::SetPortListReader({});
        SetPrinterQuery(nullptr);
    }
    const std::string& Folder() const { return folder_.Path(); }
    ScopedDialogScript& Dialogs() { return dialogs_; }
    // Whether the device-data tree shows the table as one field.
    static bool ShowsTable()
    {
        const CQelDatei* file = MainForm->DeviceFile();
        const QTreeWidgetItem* root = MainForm->Terminal_TreeView->topLevelItem(0);
        return file && file->Fields.size() == 1 && file->Fields[0]->Rows == TableRows && root
               && root->childCount() == 1;
    }
    static constexpr int TableRows = 385000;

private:
    BenchProgramFolder folder_;
    ScopedDialogScript dialogs_;
};

const std::string& Table()
{
    static LargeProjects scratch;
    static const std::string path = [] {
        const std::string table = scratch.Folder() + "/table.txt";
        WriteTextTable(table, ImportWindow::TableRows, 20);
        return table;
    }();
    return path;
}

// Imports of the table with a main window made afresh for each: arm (not
// timed) prepares the window and gives what each ping looks at, import runs
// the import (timed) and says whether the device-data tree shows the table.
void MeasureImports(benchmark::State& state, const std::function<std::function<void()>(ImportWindow&)>& arm,
                    const std::function<bool(std::string& message)>& import)
{
    const std::string& table = Table();
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        ResetPeakMemory();
        const double start = ResidentMemoryMB();
        ImportWindow window;
        malloc_trim(0);
        const double before = ResidentMemoryMB();
        WindowPings pings;
        pings.Start(arm(window));
        state.ResumeTiming();
        std::string message;
        const bool imported = import(message);
        state.PauseTiming();
        pings.Stop();
        const double peak = PeakMemoryMB();
        if (!imported || !ImportWindow::ShowsTable()) {
            state.SkipWithError(("the import failed: " + message).c_str());
            break;
        }
        state.counters["peak_MB"] = peak;
        state.counters["added_MB"] = peak - before;
        state.counters["start_MB"] = start;
        state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
        state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(table)) / 1e6;
        state.ResumeTiming();
    }
}

void BM_TextImportThroughTheOpenRoutine(benchmark::State& state)
{
    MeasureImports(
        state, [](ImportWindow&) { return std::function<void()>(); },
        [](std::string& message) { return MainForm->OpenCommandLineFile(Table(), message); });
}
BENCHMARK(BM_TextImportThroughTheOpenRoutine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TextImportThroughTheDialog(benchmark::State& state)
{
    MeasureImports(
        state,
        [](ImportWindow& window) {
            window.Dialogs().AnswerFile(Table());
            // Once the dialog holds the table read back from its buffer
            // file, it is closed at once instead of after its second of
            // display.
            return std::function<void()>([] {
                if (TerminalForm->isVisible() && TerminalForm->AutoHide->Active())
                    TerminalForm->AutoHideTimer();
            });
        },
        [](std::string&) {
            MainForm->Terminal_Submenu_File_LoadClick();
            return true;
        });
}
BENCHMARK(BM_TextImportThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
