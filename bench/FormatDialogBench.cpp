// The format dialog on a large field, as the text import leaves one: a table
// of 385,000 rows of 20 numbers (0.00 to 199.99) taken in as one field
// without a type. The dialog is opened on it, and the type "2D-
// Einzelschichtmessfeld" is chosen in its type box, and its transformation
// page is shown.
//
// Counters: max_gap_ms the longest time in which the window handled none of
// the pings it gets every 10 ms (the goal: at most 250). The figures of the
// build before a change and of the build after it, alternating in one run:
// bench/side_by_side.py.
#include "bench/BenchProgramFolder.h"
#include "bench/WindowPings.h"

#include "data/Messfeld.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "reports/ReportPart.h"
#include "views/FormatMessfeldForm.h"

#include <benchmark/benchmark.h>

#include <QComboBox>
#include <QTabWidget>

#include <memory>
#include <random>

namespace {

// The imported table: 20 columns of 385,000 readings, one layer, no type.
std::unique_ptr<CMessfeld> ImportedTable()
{
    constexpr int columns = 20, rows = 385000;
    auto field = std::make_unique<CMessfeld>();
    field->Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
    std::mt19937 random(25);
    std::uniform_int_distribution<int> reading(0, 19999);
    for (auto& column : field->Values)
        for (double& cell : column)
            cell = reading(random) / 100.0;
    field->SelectLayer(0);
    field->Type = MF_TYPE_UNFORMATTED;
    field->Version = 322;
    field->Width = field->Height = field->XOffset = field->YOffset = MF_UNDEF_INT;
    field->XRuler.assign(columns, MF_UNDEF_INT);
    field->YRuler.assign(rows, MF_UNDEF_INT);
    field->Consistent = false;
    return field;
}

class WindowWithDialog {
public:
    WindowWithDialog()
    {
        SetPrinterQuery([](PrinterList&) { return false; });
        CreateControlBox();
        Application->CreateForm(MainForm);
        MainForm->show();
        while (!MainForm->MemoProtocol)
            Application->ProcessMessages();
    }
    ~WindowWithDialog()
    {
        CloseFormatMessfeldForm();
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
        SetPrinterQuery(nullptr);
    }

private:
    BenchProgramFolder folder_;
    ScopedDialogScript dialogs_;
};

// A step with the window pinged: time and the longest gap.
template <class Step>
void Pinged(benchmark::State& state, Step step)
{
    WindowPings pings;
    pings.Start();
    state.ResumeTiming();
    step();
    Application->ProcessMessages();
    state.PauseTiming();
    pings.Stop();
    state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
}

// "2D-Einzelschichtmessfeld" chosen in the open dialog's type box.
void ChooseType2D()
{
    QComboBox* type = FormatMessfeldForm->ComboBox_Status0_choice;
    type->setCurrentIndex(MF_TYPE_2D);
    Q_EMIT type->activated(MF_TYPE_2D);
}

void BM_OpenOnTheImportedTable(benchmark::State& state)
{
    WindowWithDialog window;
    auto field = ImportedTable();
    for (auto _ : state) {
        state.PauseTiming();
        Pinged(state, [&] {
            OpenFormatMessfeldForm(MainForm, field.get(), [](int) { return true; }, 1);
            FormatMessfeldForm->show();
        });
        CloseFormatMessfeldForm();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenOnTheImportedTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The dialog opened on a new imported table; its type, when chosen, is chosen
// in the type box first. The step is then timed.
template <class Step>
void OnTheOpenedTable(benchmark::State& state, bool typeChosen, Step step)
{
    WindowWithDialog window;
    for (auto _ : state) {
        state.PauseTiming();
        auto field = ImportedTable();
        OpenFormatMessfeldForm(MainForm, field.get(), [](int) { return true; }, 1);
        FormatMessfeldForm->show();
        Application->ProcessMessages();
        if (typeChosen) {
            ChooseType2D();
            Application->ProcessMessages();
        }
        Pinged(state, step);
        CloseFormatMessfeldForm();
        state.ResumeTiming();
    }
}

void BM_ChooseTheTypeOfTheImportedTable(benchmark::State& state)
{
    OnTheOpenedTable(state, false, ChooseType2D);
}
BENCHMARK(BM_ChooseTheTypeOfTheImportedTable)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// The transformation page shown once the type is chosen: its chart of the
// layer's values.
void BM_ShowTheTransformationPage(benchmark::State& state)
{
    OnTheOpenedTable(state, true,
                     [] { FormatMessfeldForm->FormatPages->setCurrentWidget(FormatMessfeldForm->LayerTransformPage); });
}
BENCHMARK(BM_ShowTheTransformationPage)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
