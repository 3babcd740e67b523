// Big projects in the main window, as the user meets them: a project of 10,
// 100 or 200 MB linked in the project tree, loaded by a right click on one of
// its fields, a field of it renamed in the tree (which saves the project),
// and a change another program made to it taken in at the next right click.
// Shapes (bench/LargeFiles.h): 0 many fields of 3 layers, 1 one huge field,
// 2 many fields of one layer, 3 many fields of 3 layers written with a
// decimal comma (kept as read, since this program writes a point).
//
// Counters: file_MB the project's size; max_gap_ms the longest time in which
// the window handled none of the pings it gets every 10 ms (the goal: at
// most 250); peak_x_file the process's peak resident memory during the step
// above what it held before, in units of the file's size, and kept_x_file
// what it holds afterwards (the goal: at most 3); progress_shown the
// distinct percentages the window showed in a place where they could be
// read whole (a tree node's caption within the tree's width, or a label
// wide enough for its text).
//
// The figures of the build before a change and of the build after it,
// alternating in one run: bench/side_by_side.py.
#include "bench/BenchProgramFolder.h"
#include "bench/LargeFiles.h"
#include "bench/WindowPings.h"

#include "analysis/OfflineAnalysePart.h"
#include "analysis/SequenceStep.h"
#include "app/Optionen.h"
#include "mainwindow/MainForm.h"
#include "views/FormatMessfeldForm.h"
#include "views/InputValue.h"
#include "views/MessfeldTable.h"
#include "mainwindow/MemoProtocol.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/DialogScript.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "reports/Page.h"
#include "reports/Plot2DPicture.h"
#include "reports/PlotExport.h"
#include "reports/Report.h"
#include "reports/ReportPart.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <malloc.h>
#include <set>
#include <string>
#include <thread>

namespace {

LargeProjects& Projects()
{
    static LargeProjects projects;
    return projects;
}

// The pings the window gets while a step runs, and the progress it shows.
class WindowWatch {
public:
    explicit WindowWatch(QWidget* window) : window_(window) {}
    void Start() { pings_.Start([this] { LookForProgress(); }); }
    void Stop() { pings_.Stop(); }
    qint64 MaxGap() const { return pings_.MaxGap(); }
    std::size_t ProgressShown() const { return percents_.size(); }

private:
    // A text that ends in a percentage, shown whole.
    void Note(const QString& text, int room, const QFontMetrics& metrics)
    {
        const qsizetype at = text.lastIndexOf(QStringLiteral(" %"));
        if (at <= 0 || metrics.horizontalAdvance(text) > room)
            return;
        const qsizetype from = text.lastIndexOf(' ', at - 1);
        bool ok = false;
        const int percent = text.mid(from + 1, at - from - 1).toInt(&ok);
        if (ok)
            percents_.insert(percent);
    }
    void LookForProgress()
    {
        for (QLabel* label : window_->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral(" %")) && label->isVisible())
                Note(label->text(), label->contentsRect().width(), label->fontMetrics());
        for (QTreeWidget* tree : window_->findChildren<QTreeWidget*>()) {
            if (!tree->isVisible())
                continue;
            for (QTreeWidgetItemIterator it(tree); *it; ++it) {
                if (!(*it)->text(0).contains(QStringLiteral(" %")))
                    continue;
                const QRect row = tree->visualItemRect(*it);
                if (row.isEmpty())
                    continue;
                const int room = tree->viewport()->width() - row.left() - tree->iconSize().width() - 8;
                Note((*it)->text(0), room, tree->fontMetrics());
            }
        }
    }

    QWidget* window_;
    WindowPings pings_;
    std::set<int> percents_;
};

// The main window at its default size with the project linked, its tree
// filled and the project's node open.
class WindowWithProject {
public:
    // settings: further sections of the program's settings.
    explicit WindowWithProject(const std::string& project, const std::string& settings = "")
    {
        SetPrinterQuery([](PrinterList&) { return false; });
        CreateControlBox();
        {
            std::ofstream(folder_.Path() + "/prog/" + COptionen::SettingsFileName, std::ios::app)
                << "[filelocations]\r\nfile0=" << project << "\r\n" << settings;
        }
        Application->CreateForm(MainForm);
        MainForm->show();
        while (!MainForm->MemoProtocol)
            Application->ProcessMessages();
        Project()->setExpanded(true);
        Application->ProcessMessages();
    }
    ~WindowWithProject()
    {
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
        SetPrinterQuery(nullptr);
    }
    QTreeWidget* Tree() const { return MainForm->QELFiles_TreeView; }
    QTreeWidgetItem* Project() const { return Tree()->topLevelItem(0)->child(0); }
    // The user's right click on a node: the tree loads its project first.
    void RightClick(QTreeWidgetItem* node)
    {
        MainForm->ProjectTree->QELFiles_TreeViewMouseDown(Qt::RightButton, Tree()->visualItemRect(node).center());
        MainForm->ProjectTree->MessfeldMenue->hide();
    }
    DialogScript& Dialogs() { return dialogs_; }
    const std::string& Folder() const { return folder_.Path(); }

private:
    BenchProgramFolder folder_;
    ScopedDialogScript dialogs_;
};

ProjectShape Shape(const benchmark::State& state)
{
    return static_cast<ProjectShape>(state.range(1));
}

// Every benchmark runs for projects of 10, 100 and 200 MB of each shape.
void SizesAndShapes(benchmark::internal::Benchmark* bench)
{
    bench->ArgsProduct({{10, 100, 200}, {0, 1, 2, 3}})->ArgNames({"MB", "shape"})->Unit(benchmark::kMillisecond);
}

// One step, timed, with the window watched and the memory measured around
// it; the caller has paused the timing.
double FileMB(const std::string& path)
{
    return static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

// file: the size of what the step works on, in MB.
template <class Step>
void MeasureStep(benchmark::State& state, double file, WindowWatch& watch, Step step)
{
    malloc_trim(0);
    const double before = ResidentMemoryMB();
    ResetPeakMemory();
    watch.Start();
    state.ResumeTiming();
    step();
    state.PauseTiming();
    watch.Stop();
    const double peak = PeakMemoryMB();
    malloc_trim(0);
    const double after = ResidentMemoryMB();
    state.counters["file_MB"] = file;
    state.counters["max_gap_ms"] = static_cast<double>(watch.MaxGap());
    state.counters["peak_x_file"] = (peak - before) / file;
    state.counters["kept_x_file"] = (after - before) / file;
    state.counters["progress_shown"] = static_cast<double>(watch.ProgressShown());
}

void BM_LoadFromTree(benchmark::State& state)
{
    const std::string path = Projects().Project(static_cast<int>(state.range(0)), Shape(state));
    for (auto _ : state) {
        state.PauseTiming();
        auto window = std::make_unique<WindowWithProject>(path);
        WindowWatch watch(MainForm);
        MeasureStep(state, FileMB(path), watch, [&] { window->RightClick(window->Project()->child(0)); });
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadFromTree)
    ->Apply(SizesAndShapes)
    ->Iterations(1)
    ->UseRealTime();

// Steps on a copy of the project of the state's size and shape, loaded in
// the window: before each, prepare (not timed), then the timed step.
void StepsOnALoadedCopy(benchmark::State& state, const std::function<void(WindowWithProject&, int round)>& prepare,
                        const std::function<void(WindowWithProject&, int round)>& step)
{
    const std::string source = Projects().Project(static_cast<int>(state.range(0)), Shape(state));
    // A copy of its own: the steps change the file.
    const std::string path = Projects().Folder() + "/copy.qel";
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    auto window = std::make_unique<WindowWithProject>(path);
    window->RightClick(window->Project()->child(0));
    WindowWatch watch(MainForm);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        prepare(*window, ++round);
        MeasureStep(state, FileMB(path), watch, [&] { step(*window, round); });
        state.ResumeTiming();
    }
    window.reset();
    std::filesystem::remove(path);
}

// The file system's time step after the last save is over, and a look at
// the file has found it as it was written: a step's own check of the file
// reads only its size and time.
void LetTheFileSettle(WindowWithProject& window)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    NodeProject(window.Project())->ChangedOnDisk();
}

void BM_RenameInTree(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state,
        [](WindowWithProject& window, int) { LetTheFileSettle(window); },
        [](WindowWithProject& window, int round) {
            std::string name = "Umbenannt " + std::to_string(round);
            MainForm->ProjectTree->TreeViewNodeNameEdited(window.Tree(), window.Project()->child(0), name);
        });
}
BENCHMARK(BM_RenameInTree)
    ->Apply(SizesAndShapes)
    ->Iterations(2)
    ->UseRealTime();

// The user deletes the project's first field, or the first layer of its
// first field, from the tree ("Löschen" in the node's menu, answered OK):
// the step writes the file and loads the project again.
void DeleteInTree(benchmark::State& state, bool layer)
{
    StepsOnALoadedCopy(
        state,
        [layer](WindowWithProject& window, int) {
            LetTheFileSettle(window);
            QTreeWidgetItem* node = window.Project()->child(0);
            if (layer) {
                window.Tree()->expandItem(node);
                node = node->child(0);
            }
            window.Tree()->scrollToItem(node);
            Application->ProcessMessages();
            window.RightClick(node);
            window.Dialogs().AnswerButton(MsgAnswer::Ok);
        },
        [](WindowWithProject&, int) { MainForm->ProjectTree->MMFD_LoeschenClick(); });
}

void BM_DeleteFieldInTree(benchmark::State& state)
{
    DeleteInTree(state, false);
}
BENCHMARK(BM_DeleteFieldInTree)
    ->ArgsProduct({{10, 100, 200}, {0, 2, 3}})
    ->ArgNames({"MB", "shape"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

void BM_DeleteLayerInTree(benchmark::State& state)
{
    DeleteInTree(state, true);
}
BENCHMARK(BM_DeleteLayerInTree)
    ->ArgsProduct({{10, 100, 200}, {0, 1, 3}})
    ->ArgNames({"MB", "shape"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

// In the analysis mode the user opens the project's first field (its first
// layer) by a double click in the tree, and the diagram comes to front, so
// that no other view of the field is built meanwhile.
void OpenFirstLayerBehindTheDiagram(WindowWithProject& window)
{
    MainForm->ModeButton_Analyse->click();
    QTreeWidget* tree = window.Tree();
    QTreeWidgetItem* field = window.Project()->child(0);
    tree->expandItem(window.Project());
    tree->expandItem(field);
    Application->ProcessMessages();
    QTreeWidgetItem* layer = field->childCount() > 0 ? field->child(0) : field;
    tree->scrollToItem(layer);
    Application->ProcessMessages();
    const QPointF at = tree->visualItemRect(layer).center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &event);
    }
    // Opening shows a view of the field: the diagram is chosen again.
    for (int i = 0; i < 2; ++i) {
        while (MainForm->LateRefeshTimer->isActive())
            Application->ProcessMessages();
        MainForm->Pages_Visualisation->setCurrentWidget(MainForm->SheetOf(FeatureSheet::Diagram));
    }
}

// The user clicks the "2D - Plot" tab: the step lasts until the map is drawn.
void ShowTheMap()
{
    MainForm->Pages_Visualisation->setCurrentWidget(MainForm->SheetOf(FeatureSheet::Plot2D));
    // The sheet shown starts the late rebuild where its map must be drawn
    // anew; a map the field has not changed under since it was drawn (the
    // table writes back nothing it did not change) stays as it is.
    do
        Application->ProcessMessages();
    while (MainForm->LateRefeshTimer->isActive());
}

// The map's steps run once per run, on projects of 10, 50 and 200 MB of one
// huge field.
void OneHugeField(benchmark::internal::Benchmark* bench)
{
    bench->ArgsProduct({{10, 50, 200}, {1}})
        ->ArgNames({"MB", "shape"})
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseRealTime();
}

// The first field's map shown: the first showing of the map, once per run.
// Goal: the step under 500 ms and no silence of the window (max_gap_ms)
// above 250 ms at every size: the drawing costs what the box shows.
void BM_Show2DPlot(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state, [](WindowWithProject& window, int) { OpenFirstLayerBehindTheDiagram(window); },
        [](WindowWithProject&, int) { ShowTheMap(); });
}
BENCHMARK(BM_Show2DPlot)->Apply(OneHugeField);

// The field opened in the analysis mode by a double click in the tree, with
// the diagram in front: the step lasts until the window has shown it.
void BM_OpenHugeLayer(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state, [](WindowWithProject&, int) {}, [](WindowWithProject& window, int) { OpenFirstLayerBehindTheDiagram(window); });
}
BENCHMARK(BM_OpenHugeLayer)->Apply(OneHugeField);

// The user picks an entry of a box of the analysis page, as a click on it
// does.
void Pick(QComboBox* box, int index)
{
    box->setCurrentIndex(index);
    box->activated(index);
    box->textActivated(box->currentText());
}

constexpr int kMoistureMethod = 3;
constexpr int kFilterMethod = 4;
constexpr int kSequenceMethod = 6;
constexpr const char* kMedianFilter =
    "Median_5x5 5 5 4 1 1 0 0 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1";

// The huge field's first layer opened in the analysis mode, then the method
// chosen in the method box: the step lasts until the method's rows show.
// Goal: no silence over 250 ms at every size.
void BM_ChooseAnalysisMethod(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state, [](WindowWithProject& window, int) { OpenFirstLayerBehindTheDiagram(window); },
        [](WindowWithProject&, int) {
            Pick(MainForm->Analyse->OfflineAnalyse_ComboboxMethodes, kMoistureMethod);
            Application->ProcessMessages();
        });
}
BENCHMARK(BM_ChooseAnalysisMethod)->Apply(OneHugeField);

// The sequence X + 5, then its result times 2, kept as the user's steps.
void KeepTwoStepSequence()
{
    CSequenceStepVector steps;
    for (const auto& [code, y] : {std::pair<int, const char*>{0, "5"}, std::pair<int, const char*>{2, "2"}}) {
        CSequenceStep& step = *steps.push_back(std::make_unique<CSequenceStep>(
            static_cast<int>(steps.size()), ViewOf(steps), CSequenceStep::Offline, 0));
        step.SetOperation(code);
        std::string operand = y;
        step.SetOperandY(-1, operand);
        if (code == 2) {
            std::string source;
            step.SetOperandX(1, source); // the result of the first step
        }
        Optionen->OfflineAnalysisSteps.Add(step.ToText());
    }
}

// A method run over the huge field ("Starten"): method 3 the degree of
// moisture, 4 the spatial filter "Median_5x5", 6 a sequence of two steps. The step lasts until the
// result is shown. Goal: no silence over 250 ms at every size; the work
// itself may take longer.
void AnalysisRunOnTheHugeField(benchmark::State& state, int method)
{
    bool ready = true;
    StepsOnALoadedCopy(
        state,
        [&ready, method](WindowWithProject& window, int) {
            OpenFirstLayerBehindTheDiagram(window);
            COfflineAnalysePart& page = *MainForm->Analyse;
            // The filter as the shipped settings hold it.
            if (method == kFilterMethod && Optionen->SpatialFilters.IndexOf(kMedianFilter) < 0)
                Optionen->SpatialFilters.Add(kMedianFilter);
            // A sequence of two steps: X + 5, then its result times 2.
            if (method == kSequenceMethod && Optionen->OfflineAnalysisSteps.Count() == 0)
                KeepTwoStepSequence();
            Pick(page.OfflineAnalyse_ComboboxMethodes, method);
            if (method == kFilterMethod) {
                QComboBox* filters = page.ParamEditors.empty() ? nullptr : page.ParamEditors[0]->Combo;
                const int median = filters ? filters->findText(QStringLiteral("Median_5x5")) : -1;
                if (median >= 0)
                    Pick(filters, median);
                ready = median >= 0 && page.CurrentFilter != nullptr;
            }
            ready = ready && page.Button_StartOfflineAnalyse->isEnabled();
            Application->ProcessMessages();
        },
        [](WindowWithProject&, int) {
            MainForm->Analyse->Button_StartOfflineAnalyse->click();
            Application->ProcessMessages();
        });
    if (!ready)
        state.SkipWithError("the method could not be started");
}

void BM_MoistureRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, kMoistureMethod);
}
BENCHMARK(BM_MoistureRunOnTheHugeField)->Apply(OneHugeField);

void BM_MedianRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, kFilterMethod);
}
BENCHMARK(BM_MedianRunOnTheHugeField)->Apply(OneHugeField);

// The methods that make no layer: "Mittelwertvarianz" (1), "Histogramm" (2)
// and "Objektzähler" (7, which ends with its message, answered by the
// script).
void BM_AverageVarianceRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, 1);
}
BENCHMARK(BM_AverageVarianceRunOnTheHugeField)->Apply(OneHugeField);

void BM_HistogramRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, 2);
}
BENCHMARK(BM_HistogramRunOnTheHugeField)->Apply(OneHugeField);

void BM_ObjectCountRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, 7);
}
BENCHMARK(BM_ObjectCountRunOnTheHugeField)->Apply(OneHugeField);

void BM_SequenceRunOnTheHugeField(benchmark::State& state)
{
    AnalysisRunOnTheHugeField(state, kSequenceMethod);
}
BENCHMARK(BM_SequenceRunOnTheHugeField)->Apply(OneHugeField);

// The user clicks the "Tabelle" tab: the step lasts until the table shows.
void ShowTheTable()
{
    MainForm->Pages_Visualisation->setCurrentWidget(MainForm->SheetOf(FeatureSheet::Table));
    do
        Application->ProcessMessages();
    while (MainForm->LateRefeshTimer->isActive() || !MainForm->TableView);
}

// The first field's map shown with the table in front: a click on "2D - Plot"
// after "Tabelle", the road a user takes between the views of a layer.
void BM_Show2DPlotAfterTheTable(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state,
        [](WindowWithProject& window, int) {
            OpenFirstLayerBehindTheDiagram(window);
            ShowTheTable();
        },
        [](WindowWithProject&, int) { ShowTheMap(); });
}
BENCHMARK(BM_Show2DPlotAfterTheTable)->Apply(OneHugeField);

// The picture of the huge field's map (the 2D sheet's "Bild ablegen") at
// 860 x 8192 pixels, with grid, rulers, scale and, by default, the values
// (values:1), made as the export makes it: a step of its own.
void BM_MapPictureOfTheHugeField(benchmark::State& state)
{
    const bool values = state.range(1) != 0;
    const std::string source = Projects().Project(200, ProjectShape::OneField);
    const std::string path = Projects().Folder() + "/copy.qel";
    std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing);
    auto window = std::make_unique<WindowWithProject>(path);
    window->RightClick(window->Project()->child(0));
    OpenFirstLayerBehindTheDiagram(*window);
    ShowTheTable();
    ShowTheMap();
    CMessfeld* field = MainForm->CurrentMessfeld();
    if (!field) {
        state.SkipWithError("no field shown");
        return;
    }
    WindowWatch watch(MainForm);
    for (auto _ : state) {
        state.PauseTiming();
        MeasureStep(state, FileMB(source), watch, [&] {
            const StepProgress step(InterfaceText("Bild wird erstellt", "Making the picture"));
            const QImage picture = DrawPlot2DPicture(*field, Plot2DExportFlags(1 | 2 | 4 | (values ? 8 : 0)),
                                                     QSize(860, 8192), *Optionen->ActiveColorProfile, nullptr);
            benchmark::DoNotOptimize(picture.constBits());
        });
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MapPictureOfTheHugeField)
    ->ArgsProduct({{200}, {0, 1}})
    ->ArgNames({"MB", "values"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A key pressed on a widget, as the keyboard sends it.
void PressKey(QWidget* widget, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// The table at its limit: a field of 1000 x 1000 readings a layer (a project
// of 21 MB of one field of 3 layers), opened in the analysis mode.
enum class TableStep { ShowTable, OpenFormatDialog, CommitCell, UndoAll };

// The format dialog opened on the shown field, its page with the value table
// in front.
void OpenTheFormatDialog()
{
    OpenFormatMessfeldForm(MainForm, MainForm->CurrentMessfeld(), [](int) { return true; }, 1);
    FormatMessfeldForm->show();
    FormatMessfeldForm->ShowPage(FormatMessfeldForm->DataFormatPage);
    Application->ProcessMessages();
}

// A value typed into the current cell of the dialog's table (F2 opens its
// editor); the Enter that commits it is the caller's.
bool TypeIntoTheTable(const char* text)
{
    CMessfeldTable* table = FormatMessfeldForm->TablePreview.get();
    if (!table || !table->EditValues)
        return false;
    TStringGrid* grid = table->Grid;
    grid->setFocus();
    grid->SetSelection({grid->FixedCols() + 3, grid->FixedRows() + 4, grid->FixedCols() + 3, grid->FixedRows() + 4});
    PressKey(grid, Qt::Key_F2);
    Application->ProcessMessages();
    if (!table->ValueEdit->isVisible())
        return false;
    SetText(table->ValueEdit, text);
    return true;
}

// Steps on the table at its limit: the "Tabelle" tab clicked, the format
// dialog opened on the field (its data page shows the table), one value
// typed and committed with Enter, and "alle Änderungen rückgängig" after
// such a commit. Goal: no silence over 250 ms.
void BM_TableAtItsLimit(benchmark::State& state)
{
    const auto step = static_cast<TableStep>(state.range(2));
    static const char* const names[] = {"table_tab", "open_format_dialog", "commit_cell", "undo_all"};
    state.SetLabel(names[state.range(2)]);
    bool ready = true;
    StepsOnALoadedCopy(
        state,
        [&ready, step](WindowWithProject& window, int) {
            CloseFormatMessfeldForm();
            OpenFirstLayerBehindTheDiagram(window);
            if (step == TableStep::ShowTable || step == TableStep::OpenFormatDialog)
                return;
            OpenTheFormatDialog();
            ready = TypeIntoTheTable("12.5");
            if (ready && step == TableStep::UndoAll) {
                PressKey(FormatMessfeldForm->TablePreview->ValueEdit, Qt::Key_Return);
                Application->ProcessMessages();
                ready = FormatMessfeldForm->TablePreview->Item_UndoAll->isEnabled();
            }
        },
        [step](WindowWithProject&, int) {
            switch (step) {
            case TableStep::ShowTable: ShowTheTable(); break;
            case TableStep::OpenFormatDialog: OpenTheFormatDialog(); break;
            case TableStep::CommitCell: PressKey(FormatMessfeldForm->TablePreview->ValueEdit, Qt::Key_Return); break;
            case TableStep::UndoAll: FormatMessfeldForm->TablePreview->Item_UndoAll->trigger(); break;
            }
            Application->ProcessMessages();
        });
    CloseFormatMessfeldForm();
    if (!ready)
        state.SkipWithError("the table took no value");
}
BENCHMARK(BM_TableAtItsLimit)
    ->ArgsProduct({{21}, {1}, {0, 1, 2, 3}})
    ->ArgNames({"MB", "shape", "step"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The user's right click on the shown map and "in Reportelementablage
// einfügen"; whether the element reached the pool.
bool CopyTheMapIntoThePool()
{
    QLabel* map = MainForm->findChild<QLabel*>("SingleImage");
    const QPoint at(map->width() / 2, map->height() / 2);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, map->mapToGlobal(at));
    QApplication::sendEvent(map, &click);
    MainForm->Menu_AddReportElement->hide();
    const size_t before = Optionen->ReportElementPool.size();
    MainForm->Menue_copyto_ReportElementPool->trigger();
    return Optionen->ReportElementPool.size() == before + 1;
}

// The map shown, and the copy into the element pool, which holds the given
// number of copies of the same map already: the step lasts until the element
// is in the pool.
void CopyMapIntoAPool(benchmark::State& state, int held)
{
    bool pooled = true;
    StepsOnALoadedCopy(
        state,
        [&pooled, held](WindowWithProject& window, int) {
            OpenFirstLayerBehindTheDiagram(window);
            ShowTheMap();
            for (int i = 0; i < held; ++i)
                pooled = CopyTheMapIntoThePool() && pooled;
        },
        [&pooled](WindowWithProject&, int) { pooled = CopyTheMapIntoThePool() && pooled; });
    if (!pooled)
        state.SkipWithError("the map did not reach the element pool");
}

void BM_CopyMapIntoTheElementPool(benchmark::State& state)
{
    CopyMapIntoAPool(state, 0);
}
BENCHMARK(BM_CopyMapIntoTheElementPool)->Apply(OneHugeField);

// The same with four large elements in the pool already: the copy costs what
// it copies, whatever the pool holds.
void BM_CopyMapIntoAFullPool(benchmark::State& state)
{
    CopyMapIntoAPool(state, 4);
}
BENCHMARK(BM_CopyMapIntoAFullPool)->Apply(OneHugeField);

// Another program changed a field of the loaded project: the next right
// click reads the file whole again and takes in the change.
void BM_TakeInAnOutsideChange(benchmark::State& state)
{
    StepsOnALoadedCopy(
        state,
        [](WindowWithProject& window, int round) {
            // The other program: its own reading of the file, one field
            // changed, its own save.
            CQelDatei other(NodeProject(window.Project())->FileName);
            other.Fields[0]->Location = "Runde " + std::to_string(round);
            other.Save();
        },
        [](WindowWithProject& window, int) { window.RightClick(window.Project()->child(0)); });
}
BENCHMARK(BM_TakeInAnOutsideChange)
    ->Apply(SizesAndShapes)
    ->Iterations(1)
    ->UseRealTime();


// A report of one page with 1 or 3 maps of the huge field opened ("oeffnen"
// in the report tree): the elements' data files are read as the page is
// first drawn. Goal: no silence over 250 ms, the reading shown.
void BM_OpenReportOfHugeMaps(benchmark::State& state)
{
    const int maps = static_cast<int>(state.range(1));
    const std::string field = Projects().Project(static_cast<int>(state.range(0)), ProjectShape::OneField);
    const std::string path = Projects().Project(10, ProjectShape::ManyFields);
    const std::string reports = Projects().Folder() + "/reports";
    const std::string folder = reports + "/0001_Karten";
    std::filesystem::create_directories(folder);
    {
        std::ofstream root(folder + "/root.rpt", std::ios::binary);
        root << "1|Karten|" << DateTimeToStr(Now()) << "|" << folder << "\r\n";
        std::string elements;
        for (int m = 1; m <= maps; ++m) {
            char resource[32];
            std::snprintf(resource, sizeof resource, "resource%04d.qel", m);
            std::filesystem::copy_file(field, folder + "/" + resource, std::filesystem::copy_options::overwrite_existing);
            elements += std::string("1|plot|") + resource + "|20|" + std::to_string(20 + (m - 1) * 260)
                        + "|480|" + std::to_string(260 + (m - 1) * 260) + "|16777215|3\r\n";
        }
        root << maps << "\r\n4098\r\n600\r\n" << elements;
    }
    auto window = std::make_unique<WindowWithProject>(path, "[reports]\r\nreportfolder=" + reports + "\r\n");
    Application->ProcessMessages();
    WindowWatch watch(MainForm);
    bool opened = true;
    for (auto _ : state) {
        state.PauseTiming();
        MeasureStep(state, FileMB(field) * maps, watch, [&] {
            opened = MainForm->Reports->OpenReport(folder);
            Application->ProcessMessages();
        });
        if (MainForm->Reports->CurrentReport) {
            MainForm->Reports->CurrentReport->Modified = false;
            MainForm->Reports->Button_CloseReportClick(nullptr);
        }
        state.ResumeTiming();
    }
    if (!opened)
        state.SkipWithError("the report did not open");
    window.reset();
    std::filesystem::remove_all(reports);
}
BENCHMARK(BM_OpenReportOfHugeMaps)
    ->ArgsProduct({{50, 200}, {1, 3}})
    ->ArgNames({"MB", "maps"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// A report of 50 pages, each a 2D plot of a field of about 6 MB (a report of
// about 300 MB), opened in the report sheet; the user clicks its save
// button. Every save writes the whole report anew beside the old one, which
// it then replaces. seen:1 after every page was shown (its field read, so
// that the save writes it out of memory), seen:0 right after opening (the
// save copies the fields' files).
void BM_SaveLargeReport(benchmark::State& state)
{
    constexpr int kPages = 50;
    const std::string field = Projects().Project(6, ProjectShape::OneField);
    const std::string path = Projects().Project(10, ProjectShape::ManyFields);
    const std::string reports = Projects().Folder() + "/reports";
    const std::string folder = reports + "/0001_Bericht";
    std::filesystem::create_directories(folder);
    {
        std::ofstream root(folder + "/root.rpt", std::ios::binary);
        root << "1|Bericht|" << DateTimeToStr(Now()) << "|" << folder << "\r\n";
        std::string counts, flags, widths, elements;
        for (int p = 1; p <= kPages; ++p) {
            char resource[32];
            std::snprintf(resource, sizeof resource, "resource%04d.qel", p);
            std::filesystem::copy_file(field, folder + "/" + resource, std::filesystem::copy_options::overwrite_existing);
            counts += (p > 1 ? "|" : "") + std::string("1");
            flags += (p > 1 ? "|" : "") + std::string("4098");
            widths += (p > 1 ? "|" : "") + std::string("600");
            elements += std::string("1|plot|") + resource + "|20|20|480|360|16777215|3\r\n";
        }
        root << counts << "\r\n" << flags << "\r\n" << widths << "\r\n" << elements;
    }
    auto window = std::make_unique<WindowWithProject>(path, "[reports]\r\nreportfolder=" + reports + "\r\n");
    if (!MainForm->Reports->OpenReport(folder)) {
        state.SkipWithError("the report did not open");
        return;
    }
    if (state.range(0) == 1)
        for (auto& page : MainForm->Reports->CurrentReport->Pages)
            for (auto& element : page->Elements)
                element->DataLoaded = element->LoadData();
    Application->ProcessMessages();
    WindowWatch watch(MainForm);
    for (auto _ : state) {
        state.PauseTiming();
        MeasureStep(state, FileMB(field) * kPages, watch, [&] { MainForm->Reports->Button_SaveReport->click(); });
        state.ResumeTiming();
    }
    window.reset();
    std::filesystem::remove_all(reports);
}
BENCHMARK(BM_SaveLargeReport)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("seen")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();

} // namespace
