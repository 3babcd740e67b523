// A big text table through the import dialog: a file of 385,000 rows of 20
// numbers (about 50 MB) chosen as the text-file source, converted into one
// field, written as the terminal buffer file and loaded back as the dialog's
// device file. The goal: under 5 s and under 400 MB of memory, with the
// progress in the dialog's memo and the window answering all the while.
// BM_TextImportShape takes the same road with the shapes of tables users
// have; the goal there: at most 3 times the time and 2.5 times the memory
// of numpy.loadtxt on the same file (bench/side_by_side.py --numpy).
//
// Counters: peak_MB the process's peak resident memory during the import
// (reset before each one), max_gap_ms the longest time the window thread
// processed no messages, progress_lines the distinct progress lines the memo
// showed.
#include "bench/BenchProgramFolder.h"
#include "bench/LargeFiles.h"
#include "bench/WindowPings.h"
#include "data/QelDatei.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "platform/Clock.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/Locale.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>

namespace {

constexpr int kRows = 385000;
constexpr int kColumns = 20;

// The settings object on default settings, with the terminal buffer file
// in the benchmark's folder.
class BenchSettings {
public:
    BenchSettings()
    {
        settings_ = std::make_unique<COptionen>();
        Optionen = settings_.get();
        Optionen->TerminalBuffer = folder_.Path() + "/TerminalBuffer.qel";
    }
    ~BenchSettings()
    {
        Optionen = nullptr;
        settings_.reset();
    }
    const std::string& Path() const { return folder_.Path(); }

private:
    BenchProgramFolder folder_;
    std::unique_ptr<COptionen> settings_;
};

// Imports the table file of rows lines through the dialog, once for each
// iteration.
void MeasureFileImport(benchmark::State& state, const std::string& table, int rows)
{
    ScopedDialogScript dialogs;
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    auto form = std::make_unique<TTerminalForm>();
    form->show();
    const int source = form->ComboBox_TerminalPort->findData(TTerminalForm::SourceTextFile);
    form->ComboBox_TerminalPort->setCurrentIndex(source);
    Q_EMIT form->ComboBox_TerminalPort->activated(source);

    // The window's pings, every 10 ms: each looks at the memo's progress.
    WindowPings pings;
    qint64 maxGap = 0;
    std::set<std::string> progress;

    double peak = 0;
    for (auto _ : state) {
        form->Converter.reset(); // every import starts afresh: no question about earlier results
        form->DeviceFile.reset();
        Q_EMIT form->ComboBox_TerminalPort->activated(source);
        dialogs.AnswerFile(table);
        ResetPeakMemory();
        pings.Start([&] { progress.insert(QStringToAnsi(form->MemoTerminalState->toPlainText())); });
        form->Button_loadClick(form->Button_load);
        pings.Stop();
        maxGap = std::max(maxGap, pings.MaxGap());
        peak = std::max(peak, PeakMemoryMB());
        if (!form->DeviceFile || form->DeviceFile->Fields.size() != 1
            || form->DeviceFile->Fields[0]->Rows != rows) {
            state.SkipWithError("the import failed");
            break;
        }
        form->AutoHide->Stop();
    }
    form.reset();
    TTerminalForm::SetPortListReader({});
    state.counters["peak_MB"] = peak;
    state.counters["max_gap_ms"] = static_cast<double>(maxGap);
    state.counters["progress_lines"] = static_cast<double>(progress.size());
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(table)) / 1e6;
}

void BM_TextTableFileImport(benchmark::State& state)
{
    BenchSettings settings;
    const std::string table = settings.Path() + "/table.txt";
    if (!WriteTextTable(table, kRows, kColumns)) {
        state.SkipWithError("cannot write the table");
        return;
    }
    MeasureFileImport(state, table, kRows);
}
BENCHMARK(BM_TextTableFileImport)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The shapes of tables users have (bench/LargeFiles.h), each about 50 MB;
// bench/loadtxt_reference.py reads the same files with numpy.loadtxt. A
// table with the decimal comma is imported as its user has it: with ',' as
// the decimal separator of the user's settings.
void BM_TextImportShape(benchmark::State& state)
{
    const TextTableShape& shape = TextTableShapes[state.range(0)];
    state.SetLabel(shape.name);
    const FormatSettings saved = CurrentFormat();
    SetFormatSettings(shape.decimal == ',' ? FormatSettings::German() : FormatSettings::English());
    BenchSettings settings;
    const std::string table = settings.Path() + "/table.txt";
    if (WriteShapedTable(table, shape))
        MeasureFileImport(state, table, shape.rows);
    else
        state.SkipWithError("cannot write the table");
    SetFormatSettings(saved);
}
BENCHMARK(BM_TextImportShape)
    ->DenseRange(0, static_cast<int>(std::size(TextTableShapes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
