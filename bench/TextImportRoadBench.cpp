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

#include <QElapsedTimer>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <malloc.h>
#include <string>

namespace {

// The pings the window gets while the import runs.
class Pings {
public:
    Pings()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.elapsed();
            maxGap_ = std::max(maxGap_, now - last_);
            last_ = now;
            if (each_)
                each_();
        });
    }
    void Start(std::function<void()> each = {})
    {
        each_ = std::move(each);
        clock_.start();
        last_ = 0;
        maxGap_ = 0;
        timer_.start(10);
    }
    qint64 Stop()
    {
        timer_.stop();
        maxGap_ = std::max(maxGap_, clock_.elapsed() - last_);
        return clock_.elapsed();
    }
    qint64 MaxGap() const { return maxGap_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 maxGap_ = 0;
    std::function<void()> each_;
};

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

void Report(benchmark::State& state, double start, double before, double peak, const Pings& pings)
{
    state.counters["peak_MB"] = peak;
    state.counters["added_MB"] = peak - before;
    state.counters["start_MB"] = start;
    state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(Table())) / 1e6;
}

void BM_TextImportThroughTheOpenRoutine(benchmark::State& state)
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
        Pings pings;
        pings.Start();
        state.ResumeTiming();
        std::string message;
        const bool opened = MainForm->OpenCommandLineFile(table, message);
        state.PauseTiming();
        pings.Stop();
        const double peak = PeakMemoryMB();
        if (!opened || !ImportWindow::ShowsTable()) {
            state.SkipWithError(("the import failed: " + message).c_str());
            break;
        }
        Report(state, start, before, peak, pings);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextImportThroughTheOpenRoutine)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_TextImportThroughTheDialog(benchmark::State& state)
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
        window.Dialogs().AnswerFile(table);
        Pings pings;
        qint64 imported = -1;
        // Once the dialog holds the table read back from its buffer file,
        // it is closed at once instead of after its second of display.
        pings.Start([&] {
            if (imported < 0 && TerminalForm->isVisible() && TerminalForm->AutoHide->Active()) {
                imported = 0;
                TerminalForm->AutoHideTimer();
            }
        });
        state.ResumeTiming();
        MainForm->Terminal_Submenu_File_LoadClick();
        state.PauseTiming();
        pings.Stop();
        const double peak = PeakMemoryMB();
        if (!ImportWindow::ShowsTable()) {
            state.SkipWithError("the import failed");
            break;
        }
        Report(state, start, before, peak, pings);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TextImportThroughTheDialog)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
