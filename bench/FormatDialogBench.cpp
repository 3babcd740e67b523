// The format dialog on a large field, as the text import leaves one: a table
// of 385,000 rows of 20 numbers (0.00 to 199.99) taken in as one field
// without a type. The dialog is opened on it, and the type "2D-
// Einzelschichtmessfeld" is chosen in its type box, and its transformation
// page is shown.
//
// The same dialog on the field a user gets from a 50 MB text table of
// 344,547 rows of 12 numbers, a third of them in E-notation (bench/
// LargeFiles.h, 4.1 million readings), imported through the main window's
// open routine: each step of the dialog on it, from opening it to the
// save, with the type "2D-Einzelschichtmessfeld" chosen before the steps
// that need it. The last step opens the dialog from the project tree, as
// "Eigensch./Formatieren" does, and its save writes the project.
//
// The dialog on a 2D field at the table's limit (1000 x 1000 values), its
// formatting page showing the table: "Farbfeldtabellenansicht" chosen, and
// "Änderungen übernehmen" after one cell was marked as unmeasured.
//
// Counters: max_gap_ms the longest time in which the window handled none of
// the pings it gets every 10 ms (the goal: at most 250). The figures of the
// build before a change and of the build after it, alternating in one run:
// bench/side_by_side.py.
#include "bench/BenchProgramFolder.h"
#include "bench/LargeFiles.h"
#include "bench/TableAtItsLimit.h"
#include "bench/WindowPings.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "mainwindow/ProjectTree.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "platform/Locale.h"
#include "platform/WidgetText.h"
#include "reports/ReportPart.h"
#include "views/FormatMessfeldForm.h"

#include <benchmark/benchmark.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <filesystem>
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

    const std::string& Folder() const { return folder_.Path(); }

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

// --- the field of a 344,547 x 12 text table ---------------------------------------

const std::string& LargeTable()
{
    static LargeProjects scratch;
    static const std::string path = [] {
        const std::string table = scratch.Folder() + "/table.txt";
        WriteShapedTable(table, TextTableShapes[0]);
        return table;
    }();
    return path;
}

// The dialog's steps on the imported table, in the order a user takes them.
enum class LargeStep {
    Open,
    ChooseType,
    ShowProperties,
    ShowFormatting,
    ShowEdge,
    ShowTransformation,
    ShowTransformationAgain,
    LeaveBoundUntouched,
    LeaveBoundChanged,
    Apply,
    Save,
    SaveToTheFile,
};

void ShowPage(QWidget* TFormatMessfeldForm::*page)
{
    FormatMessfeldForm->FormatPages->setCurrentWidget(FormatMessfeldForm->*page);
}

// The focus leaves the upper bound of the destination range for the apply
// button, after a new bound was typed or without a change.
void LeaveUpperBound(bool changed)
{
    TFormatMessfeldForm& d = *FormatMessfeldForm;
    d.Edit_To->setFocus();
    Application->ProcessMessages();
    if (changed)
        SetText(d.Edit_To, "3000");
    d.Button_Transform->setFocus();
}

void BM_LargeFieldDialogStep(benchmark::State& state)
{
    const auto step = static_cast<LargeStep>(state.range(0));
    static const char* const names[] = {"open", "choose_type", "show_properties", "show_formatting", "show_edge",
                                        "show_transformation", "show_transformation_again", "leave_bound_untouched",
                                        "leave_bound_changed", "apply", "save", "save_to_the_file"};
    state.SetLabel(names[state.range(0)]);
    const FormatSettings saved = CurrentFormat();
    SetFormatSettings(FormatSettings::English());
    for (auto _ : state) {
        state.PauseTiming();
        WindowWithDialog window;
        Optionen->TerminalBuffer = window.Folder() + "/TerminalBuffer.qel";
        std::string message;
        if (!MainForm->OpenCommandLineFile(LargeTable(), message) || !MainForm->DeviceFile()
            || MainForm->DeviceFile()->Fields.size() != 1) {
            state.SkipWithError(("the import failed: " + message).c_str());
            break;
        }
        CMessfeld* field = MainForm->DeviceFile()->Fields[0];
        state.counters["values_M"] = static_cast<double>(field->Columns) * field->Rows / 1e6;
        auto open = [field] {
            OpenFormatMessfeldForm(MainForm, field, [](int) { return true; }, 1);
            FormatMessfeldForm->show();
        };
        // Every step before the timed one, as the user takes them.
        const std::pair<LargeStep, std::function<void()>> road[] = {
            {LargeStep::Open, open},
            {LargeStep::ChooseType, ChooseType2D},
            {LargeStep::ShowProperties, [] { ShowPage(&TFormatMessfeldForm::PropertyPage); }},
            {LargeStep::ShowFormatting, [] { ShowPage(&TFormatMessfeldForm::DataFormatPage); }},
            {LargeStep::ShowEdge, [] { ShowPage(&TFormatMessfeldForm::EdgePage); }},
            {LargeStep::ShowTransformation, [] { ShowPage(&TFormatMessfeldForm::LayerTransformPage); }},
            {LargeStep::ShowTransformationAgain,
             [] {
                 ShowPage(&TFormatMessfeldForm::DataFormatPage);
                 Application->ProcessMessages();
                 ShowPage(&TFormatMessfeldForm::LayerTransformPage);
             }},
            {LargeStep::LeaveBoundUntouched, [] { LeaveUpperBound(false); }},
            {LargeStep::LeaveBoundChanged, [] { LeaveUpperBound(true); }},
            {LargeStep::Apply, [] { FormatMessfeldForm->Button_Transform->click(); }},
            {LargeStep::Save, [] { FormatMessfeldForm->Button_Save->click(); }},
        };
        if (step == LargeStep::SaveToTheFile) {
            // "Eigensch./Formatieren" on the shown field, the dialog run as
            // the program runs it, every step in it, then its save, which
            // writes the project.
            QTimer::singleShot(0, [&] {
                for (const auto& [at, take] : road) {
                    if (at == LargeStep::Open)
                        continue;
                    if (at == LargeStep::Save) {
                        Pinged(state, take);
                        break;
                    }
                    take();
                    Application->ProcessMessages();
                }
                if (FormatMessfeldForm && FormatMessfeldForm->isVisible())
                    FormatMessfeldForm->reject();
            });
            const auto written = std::filesystem::last_write_time(MainForm->DeviceFile()->FileName);
            // The field chosen, as a click on its node chooses it.
            MainForm->Workspace.SelectProjectFile(MainForm->DeviceFile());
            MainForm->Workspace.SelectField(field);
            MainForm->ProjectTree->MMFD_Formatieren->trigger();
            const std::string& file = MainForm->DeviceFile()->FileName;
            if (std::filesystem::last_write_time(file) == written) {
                state.SkipWithError("the project was not written");
                break;
            }
            state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
        }
        for (const auto& [at, take] : road) {
            if (step == LargeStep::SaveToTheFile)
                break;
            if (at == step) {
                Pinged(state, take);
                break;
            }
            take();
            Application->ProcessMessages();
        }
        CloseFormatMessfeldForm();
        state.ResumeTiming();
    }
    SetFormatSettings(saved);
}
BENCHMARK(BM_LargeFieldDialogStep)
    ->DenseRange(0, static_cast<int>(LargeStep::SaveToTheFile))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// --- the table at its limit ---------------------------------------------------

enum class LimitStep { ColourFieldTableView, SaveAfterOneEdit };

void BM_TableAtItsLimitDialogStep(benchmark::State& state)
{
    const auto step = static_cast<LimitStep>(state.range(0));
    static const char* const names[] = {"colour_field_table_view", "save_after_one_edit"};
    state.SetLabel(names[state.range(0)]);
    const FormatSettings saved = CurrentFormat();
    SetFormatSettings(FormatSettings::English());
    WindowWithDialog window;
    for (auto _ : state) {
        state.PauseTiming();
        auto field = TableAtItsLimit();
        OpenFormatMessfeldForm(MainForm, field.get(), [](int) { return true; }, 1);
        TFormatMessfeldForm& d = *FormatMessfeldForm;
        d.show();
        ShowPage(&TFormatMessfeldForm::DataFormatPage);
        Application->ProcessMessages();
        if (!d.TablePreview || !d.RadioButton_Table->isChecked()) {
            state.SkipWithError("the dialog does not show the table");
            break;
        }
        if (step == LimitStep::ColourFieldTableView) {
            Pinged(state, [&] { d.RadioButton_TableMiniSquare->click(); });
        } else {
            CMessfeldTable& table = *d.TablePreview;
            const int fc = d.LayerValueTable->FixedCols(), fr = d.LayerValueTable->FixedRows();
            d.LayerValueTable->SetSelection({fc + 3, fr + 3, fc + 3, fr + 3});
            table.UpdatePopupMenu();
            table.Item_MarkUnmeasured->trigger();
            Application->ProcessMessages();
            Pinged(state, [&] { d.Button_Save->click(); });
            if (field->Layers[0]->Values[3][3] != MF_NO_VALUE)
                state.SkipWithError("the edit was not saved");
        }
        CloseFormatMessfeldForm();
        state.ResumeTiming();
    }
    SetFormatSettings(saved);
}
BENCHMARK(BM_TableAtItsLimitDialogStep)
    ->DenseRange(0, static_cast<int>(LimitStep::SaveAfterOneEdit))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
