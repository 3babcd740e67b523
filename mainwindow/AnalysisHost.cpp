// What the offline-analysis part reaches of the main window (CAnalysisHost):
// the sources, the open field with its tree node, the view sheets and the
// diagram.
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
#include "platform/MessagePulse.h"
#include "platform/ChartSeries.h"
#include "platform/Dialogs.h"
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
#include <QMetaObject>
#include <QPointer>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr int kAnalysisChannels = 8;
// The analysed field is no longer in its file; "Warning".
constexpr int kRunEndFieldLeftTextId = 1262;
constexpr int kRunEndCaptionTextId = 1007;

} // namespace

CQelArchiv* TMainForm::AnalysedArchive() const
{
    return OfflineArchive();
}

CQelDatei* TMainForm::AnalysedProjectFile() const
{
    return CurrentProjectFile();
}

void TMainForm::ForgetArchive()
{
    Workspace.CloseArchive();
}

void TMainForm::ReleaseFieldNode()
{
    // The project tree gives the node its pictures back.
    if (CurrentFieldNode())
        Workspace.CloseFieldKeepingSource();
}

void TMainForm::ShowAnalysedField(CMessfeld* field)
{
    // A view of another field lets it go first: an archive's record file
    // is replaced at every record change.
    if (Plot2D && Plot2D->Field != field)
        Delete2DPlot();
    if (Plot3D && Plot3D->Field != field)
        Delete3DPlot();
    if (TableView && TableView->Field != field)
        DeleteTableView();
    Workspace.ShowField(field);
}

void TMainForm::Relayout()
{
    FormResize();
}

namespace {

using Sheet = AnalysisViewSheet;

constexpr std::pair<Sheet, FeatureSheet> kViewSheets[] = {
    {Sheet::Plot2D, FeatureSheet::Plot2D},
    {Sheet::Plot3D, FeatureSheet::Plot3D},
    {Sheet::Table, FeatureSheet::Table},
    {Sheet::Diagram, FeatureSheet::Diagram},
};

} // namespace

AnalysisViewSheet TMainForm::ActiveViewSheet() const
{
    QWidget* sheet = ActiveSheet(Pages_Visualisation);
    for (const auto& [view, feature] : kViewSheets)
        if (sheet == SheetOf(feature))
            return view;
    return Sheet::Other;
}

void TMainForm::ShowViewSheet(AnalysisViewSheet sheet)
{
    QWidget* page = nullptr;
    for (const auto& [view, feature] : kViewSheets)
        if (view == sheet)
            page = SheetOf(feature);
    if (!page)
        return;
    // The part rebuilds the sheet itself: the change is not followed.
    const QSignalBlocker quiet(Pages_Visualisation);
    SetActiveSheet(page);
}

void TMainForm::ShowAnalysisMap(int viewMode)
{
    Refresh2DPlot(viewMode);
}

void TMainForm::KeepOrShowAnalysisMap(int viewMode)
{
    // A map of millions of cells takes a while to draw: the one the page
    // shows as asked is kept, and a page behind another draws it when it
    // comes to front (as the view mode asks).
    if (!IsActiveSheet(SheetOf(FeatureSheet::Plot2D))) {
        lastPlotMode_ = viewMode;
        return;
    }
    if (!Plot2D || drawnMap_ != MapFor(CurrentMessfeld(), viewMode, *Optionen->ActiveColorProfile))
        Refresh2DPlot(viewMode);
}

void TMainForm::BuildAnalysis3DView()
{
    Build3DView();
}

void TMainForm::BuildAnalysisTable(int options)
{
    BuildTableView(options);
}

void TMainForm::ShowPropsOfData(bool on)
{
    Menue_PropsOfData->setEnabled(on);
    Menue_PropsOfData->setVisible(on);
}

void TMainForm::ClearChannel(int channel)
{
    if (channel < 0 || channel >= kAnalysisChannels)
        return;
    if (static_cast<int>(DiagramChannels.size()) <= channel)
        DiagramChannels.resize(static_cast<size_t>(channel) + 1);
    TimeVectorChannel& shown = DiagramChannels[static_cast<size_t>(channel)];
    shown.Points.clear();
    if (CChartSeries* series = Monitor->ChannelSeries(channel))
        series->Clear();
    const TStringList* graph = channel < static_cast<int>(Optionen->DiagramGraphs.size())
                                   ? &Optionen->DiagramGraphs[static_cast<size_t>(channel)]
                                   : nullptr;
    shown.Name = graph && graph->Count() > 0 ? (*graph)[0] : std::string();
    shown.Unit = graph && graph->Count() > 1 ? (*graph)[1] : std::string();
}

void TMainForm::AddChannelPoint(int channel, double x, double y)
{
    if (channel < 0 || channel >= static_cast<int>(DiagramChannels.size()))
        return;
    DiagramChannels[static_cast<size_t>(channel)].Points.emplace_back(x, y);
    // The channel's curve on the diagram sheet.
    if (CChartSeries* series = Monitor->ChannelSeries(channel))
        series->AddXY(x, y);
}

void TMainForm::LayoutDiagramPage()
{
    Monitor->LayoutDiagramPage();
}

void TMainForm::AddDiagramValues()
{
    Monitor->AddDiagramValues(-1);
    // A stored series is whole now: each channel's panel shows its newest
    // reading and the mean.
    for (size_t j = 0; j < DiagramChannels.size(); ++j) {
        const auto& points = DiagramChannels[j].Points;
        std::vector<double> readings;
        readings.reserve(points.size());
        for (size_t k = 0; k < points.size(); ++k) {
            // A long vector takes a while: the window answers meanwhile.
            if (k % 4096 == 4095)
                PulseMessages();
            readings.push_back(points[k].second);
        }
        Monitor->ShowStoredChannelValues(static_cast<int>(j), readings);
    }
}

bool TMainForm::ReadDiagramChannel(int channel, CDiagramChannelView& view)
{
    return Monitor->ReadDiagramChannel(channel, view);
}

void TMainForm::SetControlPanelHeight(int height)
{
    const QList<int> sizes = SplitterRightHoriz->sizes();
    if (controlPanelHeightBeforeAnalysis_ < 0 && sizes.size() >= 2)
        controlPanelHeightBeforeAnalysis_ = sizes[0];
    ResizeControlPanel(height);
}

void TMainForm::ResizeControlPanel(int height)
{
    QList<int> sizes = SplitterRightHoriz->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes[0] + sizes[1];
    sizes[0] = std::min(height, total);
    sizes[1] = total - sizes[0];
    SplitterRightHoriz->setSizes(sizes);
}

void TMainForm::OfferAnalysisSource(QWidget* source, QPoint at)
{
    // The info panel offers its five lines as a text list; the chart
    // offers itself.
    if (!Analyse || !Analyse->OffersText(source)) {
        OfferForReport(source, at);
        return;
    }
    ReportSourceControl.SetTextList(std::make_unique<TStringList>(Analyse->ReportText));
    PopupReportMenuAt(at);
}

bool TMainForm::HasFieldNode() const
{
    return CurrentFieldNode() != nullptr;
}

void TMainForm::SetResultField(CMessfeld* field)
{
    // The map of the former result goes with it.
    if (Plot2D && AnalysisResultField && Plot2D->Field == AnalysisResultField)
        Delete2DPlot();
    AnalysisResultField = field;
}

bool TMainForm::SaveProjectFile(CQelDatei& file)
{
    return ProjectTree ? ProjectTree->SaveProject(&file) : file.Save("");
}

void TMainForm::LayerSaved(CMessfeld& field)
{
    // The save took in what another program wrote meanwhile, and the nodes
    // followed the file then: the field's node shows what the field holds,
    // never a layer twice.
    if (CurrentMessfeld() == &field)
        ProjectTree->FollowLayers(CurrentFieldNode(), &field);
}

void TMainForm::AnalysisRunEnded()
{
    // A close asked for during the run comes now, once the run's handler
    // has returned.
    if (std::exchange(closeWindowAfterAnalysisRun_, false))
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    if (!closeAfterAnalysisRun_)
        return;
    // The field was to be closed while the run walked it. The analysis
    // closes now; when the file it lies in changed under the run (another
    // program's change, taken in by a refused save) the user is asked to
    // open the field again, while the user's own close just closes.
    const DeferredFieldClose close = *std::exchange(closeAfterAnalysisRun_, std::nullopt);
    Messfeld_Submenu_SchliessenClick(nullptr);
    if (close.fileChanged)
        MessageBox(Optionen->GetText(kRunEndFieldLeftTextId) + "\r\n" + close.file,
                   Optionen->GetText(kRunEndCaptionTextId), MsgButtons::Ok, MsgIcon::Warning);
}

void TMainForm::LockWindow(bool locked)
{
    if (!locked) {
        for (const auto& [control, enabled] : analysisLockedControls_)
            if (control)
                control->setEnabled(enabled);
        for (const auto& [entry, enabled] : analysisLockedMenus_)
            if (entry)
                entry->setEnabled(enabled);
        analysisLockedControls_.clear();
        analysisLockedMenus_.clear();
        return;
    }
    for (QMenu* menu : menuBar()->findChildren<QMenu*>())
        analysisLockedMenus_.emplace_back(menu->menuAction(), menu->menuAction()->isEnabled());
    for (QWidget* control : {static_cast<QWidget*>(menuBar()), static_cast<QWidget*>(Pages_FileChoose),
                             static_cast<QWidget*>(Pages_Control->tabBar()),
                             static_cast<QWidget*>(Pages_Visualisation->tabBar()),
                             static_cast<QWidget*>(ModeButton_Terminal), static_cast<QWidget*>(ModeButton_Monitor),
                             static_cast<QWidget*>(ModeButton_Analyse), static_cast<QWidget*>(ModeButton_Report),
                             static_cast<QWidget*>(ModeButton_Setup)}) {
        if (!control)
            continue;
        analysisLockedControls_.emplace_back(control, !control->testAttribute(Qt::WA_ForceDisabled));
        control->setEnabled(false);
    }
}
