// The deferred rebuild of the open field's views and the display of a field
// of the open project file on the active view sheet.
//
// Rebuilding a view is slow and a dragged border sends many resize events,
// so a resize only hides the affected view and arms the one-shot timer
// LateRefeshTimer (50 ms); an armed timer is never re-armed, so a burst of
// events gives a single rebuild after its first event.
#include "mainwindow/FieldDisplay.h"
#include "mainwindow/MainForm.h"
#include "platform/ChartSeries.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/PlotRefresh.h"
#include "mainwindow/Sheet3D.h"

#include "analysis/OfflineAnalysePart.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/ViewObjects.h"
#include "views/Plot3DSheet.h"
#include "views/ViewPages.h"
#include "workspace/FeaturePart.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"

#include <QAction>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabWidget>
#include <QTimer>

namespace {

constexpr int kNoValidFileTextId = 1246;
constexpr int kFileChooserBits = 0x4282;
constexpr int kTableOptionsField = 12;
constexpr int kTableOptionsTimeVector = 4;
constexpr int kDiagramChannels = 8;

// Set while a rebuild runs: a timer event arriving from messages processed
// inside it is skipped and comes again 50 ms later.
bool rebuildRunning = false;

// x of column c, or false when a cell involved is empty.
bool TimeOf(const CMessfeld& field, int column, bool timeRow, double& x)
{
    const auto& cells = field.Values[column];
    if (timeRow) {
        if (cells.size() < 3 || !IsDefinedValue(cells[2]))
            return false;
        x = cells[2];
        return true;
    }
    if (cells.size() < 2 || !IsDefinedValue(cells[0]) || !IsDefinedValue(cells[1]))
        return false;
    x = cells[0] + cells[1];
    return true;
}

} // namespace

int Plot2DDrawFlags(int valueView, int rasterView, int linealView)
{
    int flags = 1 | 2;
    if (rasterView == 0)
        flags |= 4;
    if (linealView == 0)
        flags |= 8;
    if (valueView > 0)
        flags |= 64;
    return flags;
}

std::vector<TimeVectorChannel> TimeVectorDiagram(const CMessfeld& field)
{
    std::vector<TimeVectorChannel> channels;
    const int rows = field.Rows;
    const bool timeRow = field.RowQuantities.size() > 2 && field.RowQuantities[2] == QUANTITY_TIME_STAMP;
    const int first = timeRow ? 3 : 2;
    const bool textRow = !field.RowQuantities.empty() && field.RowQuantities.back() == QUANTITY_INFO_TEXT;
    const int dataEnd = textRow ? rows - 1 : rows;
    for (int j = 0; first + j < rows && j < kDiagramChannels; ++j) {
        TimeVectorChannel channel;
        const int row = first + j;
        channel.Name = row < field.RowNames.Count() ? field.RowNames[row] : std::string();
        channel.Unit = row < field.RowUnits.Count() ? field.RowUnits[row] : std::string();
        channels.push_back(std::move(channel));
    }
    for (int c = 0; c < static_cast<int>(field.Values.size()); ++c) {
        double x = 0;
        if (!TimeOf(field, c, timeRow, x))
            continue;
        const auto& cells = field.Values[c];
        // Marked-empty cells are no readings either: both markers are skipped.
        for (int o = first; o < dataEnd && o - first < kDiagramChannels && o < static_cast<int>(cells.size()); ++o) {
            if (IsDefinedValue(cells[o]))
                channels[o - first].Points.emplace_back(x, cells[o]);
        }
    }
    return channels;
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TMainForm::FormResize()
{
    if (!Optionen)
        return;
    FileChoosePanel->setVisible((Optionen->LastActiveFeatures & kFileChooserBits) != 0 || ControlPanel->isHidden()
                                || VisualisazionPanel->isHidden());
    for (CFeaturePart* part : FeatureParts())
        if (part)
            part->Resized();
    if (LateRefeshTimer->isActive())
        return;
    // The views hide what the rebuild draws anew.
    for (QWidget* sheet : {SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Plot3D), SheetOf(FeatureSheet::Table)}) {
        if (IsActiveSheet(sheet)) {
            Views->HideUntilRebuild(sheet);
            LateRefeshTimer->start();
            break;
        }
    }
}

void TMainForm::Plot2DSheetResized()
{
    // The deferred rebuild draws the map at the sheet's new size, once for a
    // burst of sizes; the map drawn before stays in view until then. A size
    // taken while the rebuild runs is the one it draws at.
    // The recording's live map is sized anew by the recording itself.
    QWidget* sheet = SheetOf(FeatureSheet::Plot2D);
    if (!Optionen || Mode == 1 || rebuildRunning || LateRefeshTimer->isActive() || !IsActiveSheet(sheet))
        return;
    LateRefeshTimer->start();
}

void TMainForm::LateRefeshTimerTimer()
{
    if (rebuildRunning) {
        LateRefeshTimer->start();
        return;
    }
    rebuildRunning = true;
    ++RebuildCount;
    const bool fieldModes = Mode == 0 || Mode == 2 || Mode == 3;

    // 2D map.
    if (Mode == 1) {
        // The recording's field image, drawn whole at the new size; also
        // while the recording pauses, when no new line would draw it.
        SizeFieldImage();
        DrawFieldImage(0);
    } else if (fieldModes && CurrentMessfeld()) {
        if (Plot2D && Plot2D->Field != CurrentMessfeld())
            Delete2DPlot();
        if (IsActiveSheet(SheetOf(FeatureSheet::Plot2D))) {
            Optionen->ActiveColorProfile->Assign(CurrentMessfeld()->ColorProfile);
            // The map as the analysis or the device-file view last asked
            // for it; otherwise (also after a close, whatever its view mode)
            // as the view menus draw it, with the report menu. A map the
            // page already shows as asked (drawn after the resize that armed
            // the timer, as a tab's first showing does) is not drawn again.
            const int mode = LastPlotMode() > 2 ? LastPlotMode() : 0;
            if (!Plot2D || drawnMap_ != MapFor(CurrentMessfeld(), mode, *Optionen->ActiveColorProfile))
                Refresh2DPlot(mode);
        }
    }
    Views->ShowFieldImage();

    // Table.
    if (fieldModes && CurrentMessfeld()) {
        if (TableView && TableView->Field != CurrentMessfeld())
            DeleteTableView();
        if (IsActiveSheet(SheetOf(FeatureSheet::Table)))
            BuildTableView(kTableOptionsField);
    } else if (fieldModes) {
        TableView.reset();
        Views->ClearTable();
    }
    Views->ShowTable();

    // Without an open field the close command releases the 2D map, the
    // diagram and, outside the report mode (whose 3D view the report shows),
    // the 3D view.
    if (fieldModes && !CurrentMessfeld()) {
        Views->CloseView(FeatureSheet::Plot2D);
        if (Mode != 3)
            Views->CloseView(FeatureSheet::Plot3D);
        Monitor->CloseDiagramView();
    }

    LateRefeshTimer->stop();
    rebuildRunning = false;
}

void TMainForm::BuildTableView(int options)
{
    // The table view is made anew for every display.
    DeleteTableView();
    ReportSourceControl.SetControl(Views->ReportSource(FeatureSheet::Table));
    TableView.reset(Views->NewTableView(this, CurrentMessfeld(), ReportSourceControl.ControlSlot(), Menu_AddReportElement));
    // Changes of the table reach the format dialog, and values left unsaved
    // when the table closes are written to the project file.
    TableView->SetViewOptions(static_cast<unsigned char>(options),
                              WinColourOf(SheetOf(FeatureSheet::Table)->palette().color(QPalette::Window)), OnTableChanged, 0);
    TableView->FitCellSizes();
    TableOptions = options;
    Views->TableOpened(true);
}

void TMainForm::Button_Table_ExportClick()
{
    if (TableView && TableView->Item_CopyTable->isEnabled())
        Views->ExportTableSelection(*TableView);
}

void TMainForm::Build3DView()
{
    Delete3DPlot();
    Plot3D.reset(Sheet3D->NewView(this, CurrentMessfeld(), ReportSourceControl.ControlSlot(), Menu_AddReportElement));
    Plot3D->PopupHook = PopupMenu;
    // A field closed while the view builds or renders is let go at once.
    Plot3D->FollowWorkspace(Workspace);
    Plot3D->BuildScene(On3DViewChanged);
    // The field may have been closed while the scene was built.
    if (Plot3D)
        Views->Plot3DOpened();
}

void TMainForm::FillTimeVectorDiagram()
{
    DiagramChannels = TimeVectorDiagram(*CurrentMessfeld());
    for (size_t j = 0; j < DiagramChannels.size() && j < Optionen->DiagramGraphs.size(); ++j) {
        TStringList& graph = Optionen->DiagramGraphs[j];
        while (graph.Count() < 2)
            graph.Add("");
        graph.Put(0, DiagramChannels[j].Name);
        graph.Put(1, DiagramChannels[j].Unit);
        Optionen->Save(false);
    }
    if (Monitor) {
        Monitor->LayoutDiagramPage();
        // The field's rows become the channels' curves.
        for (int j = 0; j < CMonitorPart::ChannelCount; ++j) {
            CChartSeries* series = Monitor->ChannelSeries(j);
            series->Clear();
            if (j < static_cast<int>(DiagramChannels.size()))
                for (const auto& [x, y] : DiagramChannels[static_cast<size_t>(j)].Points)
                    series->AddXY(x, y);
        }
        AddDiagramValues();
    }
}

void TMainForm::PopupReportElementMenu()
{
    ReportSourceControl.Clear();
    Menue_copyto_Clipboard->setEnabled(false);
    if (PopupMenu)
        PopupMenu(Menu_AddReportElement, QCursor::pos());
    else
        Menu_AddReportElement->exec(QCursor::pos());
    Menue_copyto_Clipboard->setEnabled(true);
}

void TMainForm::ShowDeviceFileField(int fieldIndex, int layerIndex)
{
    if (OfflineArchive() || !CurrentProjectFile())
        return;
    if (fieldIndex < 0 || fieldIndex >= static_cast<int>(CurrentProjectFile()->Fields.size())) {
        ShowMessage(Optionen->GetText(kNoValidFileTextId));
        return;
    }
    Workspace.ShowField(CurrentProjectFile()->Fields[fieldIndex]);
    // The sheets this field can show get their tabs before one of them is
    // chosen: a sheet whose tab is hidden cannot come to front, and hiding
    // the tab in front afterwards would leave a sheet in front that nobody
    // filled (the table of the field before). The choice goes from the
    // sheet the user had in front.
    QWidget* const front = ActiveSheet(Pages_Visualisation);
    if (Mode == 0 || Mode == 2 || Mode == 3)
        ShowFieldSheets();
    const auto wasInFront = [front](const QWidget* sheet) { return front == sheet; };
    QWidget* printView = SheetOf(FeatureSheet::PrintView);
    // The print view takes the field onto the report's page only in the
    // report mode. Back on the start page it may still be the sheet in
    // front, behind the hidden view panel: the field then opens on its map
    // rather than in a report the user never asked for.
    const bool onReportPage = Mode == 3 && wasInFront(printView);
    switch (CurrentMessfeld()->Type) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        if (!wasInFront(SheetOf(FeatureSheet::Plot3D)) && !wasInFront(SheetOf(FeatureSheet::Plot2D))
            && !wasInFront(SheetOf(FeatureSheet::Table)) && !onReportPage)
            SetActiveSheet(SheetOf(FeatureSheet::Plot2D));
        if (!CurrentMessfeld()->Layers.empty() && IsActiveSheet(SheetOf(FeatureSheet::Plot3D))) {
            Build3DView();
        } else if (layerIndex >= 0 && IsActiveSheet(SheetOf(FeatureSheet::Table))) {
            BuildTableView(kTableOptionsField);
        } else if (layerIndex >= 0 && IsActiveSheet(SheetOf(FeatureSheet::Plot2D))) {
            Optionen->ActiveColorProfile->Assign(CurrentMessfeld()->ColorProfile);
            Refresh2DPlot(3);
        } else if (layerIndex >= 0 && IsActiveSheet(printView)) {
            ReportSourceControl.Clear();
            Menue_copyto_activReportPage->trigger();
        } else {
            PopupReportElementMenu();
        }
        break;
    case MF_TYPE_3D_POINTS:
        if (!wasInFront(SheetOf(FeatureSheet::Plot3D)) && !wasInFront(SheetOf(FeatureSheet::Table)))
            SetActiveSheet(SheetOf(FeatureSheet::Plot3D));
        if (IsActiveSheet(SheetOf(FeatureSheet::Plot3D)))
            Build3DView();
        else
            BuildTableView(kTableOptionsField);
        break;
    case MF_TYPE_TIME_VECTOR:
        if (!Monitor)
            break;
        if (!wasInFront(SheetOf(FeatureSheet::Diagram)) && !wasInFront(SheetOf(FeatureSheet::Table)))
            SetActiveSheet(SheetOf(FeatureSheet::Diagram));
        if (IsActiveSheet(SheetOf(FeatureSheet::Diagram)))
            FillTimeVectorDiagram();
        else
            BuildTableView(kTableOptionsTimeVector);
        break;
    default:
        break;
    }
    if (IsActiveSheet(SheetOf(FeatureSheet::Report)) && Mode != 3)
        SetMode(3);
}
