// What the offline-analysis part reaches of the main window: the sources,
// the open field with its tree node, the view sheets and the diagram.
#include "mainwindow/MainForm.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"

#include "analysis/OfflineAnalysePart.h"
#include "recording/GraphControl.h"
#include "recording/MonitorPart.h"
#include "views/Messfeld2DPlot.h"
#include "views/Messfeld3DPlot.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/ChartSeries.h"
#include "platform/WidgetText.h"
#include "data/QelDatei.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTabBar>
#include <QMenuBar>
#include <QPointer>

#include <memory>
#include <utility>
#include <vector>

namespace {

// ClearChannel accepts channel numbers 0 to 7, which also bounds how far it can grow
// DiagramChannels.
constexpr int kAnalysisChannels = 8;

} // namespace

// Fills a table of callbacks through which the analysis part acts on the window; building it
// touches no view or field. Every callback captures this, so the form must outlive the shell and
// its copies. Plot2D, Analyse, ProjectTree and the current field are looked up when a callback
// runs, so they may come, go or be replaced after the shell was handed out.
COfflineAnalysePart::Shell TMainForm::AnalysisShell()
{
    using Sheet = COfflineAnalysePart::ViewSheet;
    COfflineAnalysePart::Shell shell;
    shell.SetMode = [this](int mode) { SetMode(mode); };
    shell.Vuz = [this](const std::string& line) { WriteVuz(line); };
    shell.Archive = [this] { return OfflineArchive(); };
    shell.ProjectFile = [this] { return CurrentProjectFile(); };
    shell.ForgetArchive = [this] { Workspace.CloseArchive(); };
    shell.ReleaseFieldNode = [this] {
        // The project tree gives the node its pictures back.
        if (CurrentFieldNode())
            Workspace.CloseFieldKeepingSource();
    };
    // The three view checks come before ShowField, so that no view of the former field is left
    // when the workspace changes over. A view already on the given field stays as it is.
    shell.SetCurrentField = [this](CMessfeld* field) {
        // A view of another field lets it go first: an archive's record file
        // is replaced at every record change.
        if (Plot2D && Plot2D->Field != field)
            Delete2DPlot();
        if (Plot3D && Plot3D->Field != field)
            Delete3DPlot();
        if (TableView && TableView->Field != field)
            DeleteTableView();
        Workspace.ShowField(field);
    };
    shell.Relayout = [this] { FormResize(); };
    // Tells the sheet in front by comparing widget pointers; a page outside the four view sheets
    // gives Other, and ShowSheet does nothing when handed that value back.
    shell.ActiveSheet = [this] {
        QWidget* sheet = ActiveSheet(Pages_Visualisation);
        if (sheet == SheetOf(FeatureSheet::Plot2D))
            return Sheet::Plot2D;
        if (sheet == SheetOf(FeatureSheet::Plot3D))
            return Sheet::Plot3D;
        if (sheet == SheetOf(FeatureSheet::Table))
            return Sheet::Table;
        if (sheet == SheetOf(FeatureSheet::Diagram))
            return Sheet::Diagram;
        return Sheet::Other;
    };
    shell.ShowSheet = [this](Sheet sheet) {
        QWidget* page = sheet == Sheet::Plot2D   ? SheetOf(FeatureSheet::Plot2D)
                        : sheet == Sheet::Plot3D ? SheetOf(FeatureSheet::Plot3D)
                        : sheet == Sheet::Table  ? SheetOf(FeatureSheet::Table)
                        : sheet == Sheet::Diagram ? SheetOf(FeatureSheet::Diagram)
                                                  : nullptr;
        if (!page)
            return;
        // The part rebuilds the sheet itself: the change is not followed.
        const QSignalBlocker quiet(Pages_Visualisation);
        // The blocker lives until the lambda returns, so it must stand before this call to keep
        // the tab widget's change signal from going out.
        SetActiveSheet(page);
    };
    shell.Refresh2DPlot = [this](int mode) { Refresh2DPlot(mode); };
    shell.Build3DView = [this] { Build3DView(); };
    shell.BuildTableView = [this](int options) { BuildTableView(options); };
    shell.ShowPropsOfData = [this](bool on) {
        Menue_PropsOfData->setEnabled(on);
        Menue_PropsOfData->setVisible(on);
    };
    shell.ClearChannel = [this](int channel) {
        if (channel < 0 || channel >= kAnalysisChannels)
            return;
        // Grows the list only as far as needed: with 2 channels present, clearing channel 5 makes
        // it 6 long and channels 2 to 4 start out empty. The reference below is taken after this
        // step, because a resize can move the elements.
        if (static_cast<int>(DiagramChannels.size()) <= channel)
            DiagramChannels.resize(static_cast<size_t>(channel) + 1);
        TimeVectorChannel& shown = DiagramChannels[static_cast<size_t>(channel)];
        shown.Points.clear();
        if (CChartSeries* series = Monitor->ChannelSeries(channel))
            series->Clear();
        // The graph's first string is the name and its second the unit. A channel without a graph,
        // or with fewer strings, gets empty texts, so nothing of the former series stays in the
        // caption.
        const TStringList* graph = channel < static_cast<int>(Optionen->DiagramGraphs.size())
                                       ? &Optionen->DiagramGraphs[static_cast<size_t>(channel)]
                                       : nullptr;
        shown.Name = graph && graph->Count() > 0 ? (*graph)[0] : std::string();
        shown.Unit = graph && graph->Count() > 1 ? (*graph)[1] : std::string();
    };
    // Unlike ClearChannel this never grows the list: points for a channel that has no entry yet
    // are dropped, so ClearChannel has to come first. The point goes both into the stored channel
    // and, if there is one, into the chart's curve.
    shell.AddChannelPoint = [this](int channel, double x, double y) {
        if (channel < 0 || channel >= static_cast<int>(DiagramChannels.size()))
            return;
        DiagramChannels[static_cast<size_t>(channel)].Points.emplace_back(x, y);
        // The channel's curve on the diagram sheet.
        if (CChartSeries* series = Monitor->ChannelSeries(channel))
            series->AddXY(x, y);
    };
    shell.LayoutDiagramPage = [this] { Monitor->LayoutDiagramPage(); };
    shell.AddDiagramValues = [this] { Monitor->AddDiagramValues(-1); };
    shell.SetControlPanelHeight = [this](int height) {
        QList<int> sizes = SplitterRightHoriz->sizes();
        if (sizes.size() < 2)
            return;
        // The sum of both parts is kept and the upper one is limited to it. With 300 and 600 in
        // place, a height of 400 gives 400 and 500, while 1200 gives 900 and 0.
        const int total = sizes[0] + sizes[1];
        sizes[0] = std::min(height, total);
        sizes[1] = total - sizes[0];
        SplitterRightHoriz->setSizes(sizes);
    };
    shell.OfferReportSource = [this](QWidget* source, QPoint at) {
        // The info panel offers its five lines as a text list; the chart
        // offers itself.
        if (!Analyse || !Analyse->OffersText(source)) {
            OfferForReport(source, at);
            return;
        }
        // A list of its own is handed over with its ownership, so the report source does not
        // depend on the analysis part's list afterwards.
        ReportSourceControl.SetTextList(std::make_unique<TStringList>(Analyse->ReportText));
        PopupReportMenuAt(at);
    };
    shell.HasFieldNode = [this] { return CurrentFieldNode() != nullptr; };
    shell.SetResultField = [this](CMessfeld* field) {
        // The map of the former result goes with it.
        if (Plot2D && AnalysisResultField && Plot2D->Field == AnalysisResultField)
            Delete2DPlot();
        // Assigned last, because the check above needs the former result to recognise its map.
        // Setting the same field again therefore also drops a 2D map that shows it.
        AnalysisResultField = field;
    };
    // The project tree does the saving when there is one; otherwise the file saves itself, and
    // then the pointer must not be null.
    shell.SaveProjectFile = [this](CQelDatei* file) { return ProjectTree ? ProjectTree->SaveProject(file) : file->Save(""); };
    // The controls locked for a run, with whether each was enabled before.
    auto lockedControls = std::make_shared<std::vector<std::pair<QPointer<QWidget>, bool>>>();
    // A menu's entry in its parent follows the menu's enabled state, so
    // enabling the menu bar again would turn on the menus the mode turned
    // off: their entries are kept and given back too.
    auto lockedMenus = std::make_shared<std::vector<std::pair<QPointer<QAction>, bool>>>();
    // The two lists are held by shared pointers, so copies of this callback work on the same
    // record. Locks and unlocks must alternate: a second lock in a row would note the controls as
    // already disabled, and the unlock would leave them so.
    shell.LockWindow = [this, lockedControls, lockedMenus](bool locked) {
        if (!locked) {
            // Controls come back before the menu entries, since enabling the menu bar changes
            // those entries and their noted state has to win. The guarded pointers skip whatever
            // was destroyed during the run.
            for (const auto& [control, enabled] : *lockedControls)
                if (control)
                    control->setEnabled(enabled);
            for (const auto& [entry, enabled] : *lockedMenus)
                if (entry)
                    entry->setEnabled(enabled);
            lockedControls->clear();
            lockedMenus->clear();
            return;
        }
        // The entries are read before the loop below disables the menu bar; afterwards they would
        // all be noted as off.
        for (QMenu* menu : menuBar()->findChildren<QMenu*>())
            lockedMenus->emplace_back(menu->menuAction(), menu->menuAction()->isEnabled());
        for (QWidget* control : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(Pages_FileChoose),
                                 static_cast<QWidget*>(Pages_Control->tabBar()),
                                 static_cast<QWidget*>(Pages_Visualisation->tabBar()),
                                 static_cast<QWidget*>(ModeButton_Terminal), static_cast<QWidget*>(ModeButton_Monitor),
                                 static_cast<QWidget*>(ModeButton_Analyse), static_cast<QWidget*>(ModeButton_Report),
                                 static_cast<QWidget*>(ModeButton_Setup)}) {
            if (!control)
                continue;
            // Notes whether the control itself was switched off. isEnabled would also be false
            // when merely a parent is disabled, and the unlock would then disable the control for
            // good.
            lockedControls->emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
            control->setEnabled(false);
        }
    };
    // The layer goes under the open field's node; without such a node nothing is added.
    shell.AddLayerNode = [this](const std::string& name) {
        if (QTreeWidgetItem* node = CurrentFieldNode())
            AddTreeNode(node->treeWidget(), node, name, TreeNodeKind::Layer);
    };
    shell.ReadDiagramChannel = [this](int channel, COfflineAnalysePart::DiagramChannelView& view) {
        return Monitor->ReadDiagramChannel(channel, view);
    };
    return shell;
}
