#include "mainwindow/PlotRefresh.h"
#include "mainwindow/FieldDisplay.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/ProjectTree.h"

#include "views/FormatMessfeldForm.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>

PlotRefreshPlan PlanPlotRefresh(int windowMode, int viewMode, bool fieldOpen, bool fieldConsistent,
                                bool archiveOpen)
{
    PlotRefreshPlan plan;
    int view = viewMode;
    switch (windowMode) {
    case 1:
        plan.Action = PlotRefreshAction::RecordImage;
        break;
    case 0:
        if (!fieldOpen)
            break;
        if (!fieldConsistent)
            view = 1;
        plan.Action = view == 0 || view == 3 ? PlotRefreshAction::Plot
                      : view == 2            ? PlotRefreshAction::PlotNoMenu
                                             : PlotRefreshAction::Clear;
        break;
    case 2:
        if (!fieldOpen) {
            plan.Action = PlotRefreshAction::Clear;
            break;
        }
        if (!fieldConsistent && !archiveOpen)
            view = 1;
        switch (view) {
        case 0:
        case 3:
            plan.Action = PlotRefreshAction::Plot;
            plan.PropsOfData = 1;
            break;
        case 2:
            plan.Action = PlotRefreshAction::PlotNoMenu;
            break;
        case 4:
            plan.Action = PlotRefreshAction::ResultPlot;
            plan.PropsOfData = 0;
            break;
        case 5:
            plan.Action = PlotRefreshAction::Plot;
            plan.PropsOfData = 0;
            break;
        default:
            plan.Action = PlotRefreshAction::Clear;
            break;
        }
        break;
    case 3:
        if (!fieldOpen)
            break;
        plan.Action = view == 0 || view == 3 || view == 4 ? PlotRefreshAction::Plot
                      : view == 2                         ? PlotRefreshAction::PlotNoMenu
                                                          : PlotRefreshAction::Clear;
        break;
    default:
        break;
    }
    // A map without the report menu cannot be exported in the start and
    // analyse modes.
    plan.ExportEnabled = !(plan.Action == PlotRefreshAction::PlotNoMenu && (windowMode == 0 || windowMode == 2));
    plan.SaveSettings = view == 1;
    return plan;
}

ReportElementOutcome ReportElementChange(bool reportOpen, bool elementSelected, bool changePending)
{
    if (!reportOpen || !elementSelected)
        return ReportElementOutcome::NoElement;
    return changePending ? ReportElementOutcome::Applied : ReportElementOutcome::NothingPending;
}

DrawnMap TMainForm::MapFor(const CMessfeld* field, int viewMode, const CFarbProfil& profile) const
{
    DrawnMap map;
    map.Field = field;
    map.Layer = field ? field->CurrentLayerIndex : -1;
    map.ViewMode = viewMode;
    map.WindowMode = Mode;
    map.Flags = Plot2DDrawFlags(Optionen->ValueView, Optionen->RasterView, Optionen->LinealView);
    // The size the picture gets for the open field (SizeFieldImage).
    const FieldImageSize size = Views->FieldPictureSize(CurrentMessfeld());
    map.Width = size.Width;
    map.Height = size.Height;
    for (const CFarbProfilEintrag& entry : profile.Entries)
        map.Bands.emplace_back(entry.Threshold, entry.Colour);
    map.Picture = Plot2D ? Plot2D->ShownPictureKey() : Views->FieldImageKey();
    return map;
}

bool TMainForm::Refresh2DPlot(int mode)
{
    if (mode == -1) {
        if (lastPlotMode_ < 0)
            return false;
        mode = lastPlotMode_;
    } else if (mode >= 0) {
        lastPlotMode_ = mode;
    }
    Plot2DFlags = Plot2DDrawFlags(Optionen->ValueView, Optionen->RasterView, Optionen->LinealView);
    Views->ShowColorLegendBox(Optionen->ColorProfileView > 0);
    // Cells without values show the page's colour.
    const QColor page = SheetOf(FeatureSheet::Plot2D)->palette().color(QPalette::Window);
    CMessfeld* field = CurrentMessfeld();
    const PlotRefreshPlan plan =
        PlanPlotRefresh(Mode, mode, field != nullptr, field && field->Consistent, OfflineArchive() != nullptr);
    // A map drawn now covers the whole picture: the picture is not cleared
    // before.
    const bool mapDrawn = plan.Action == PlotRefreshAction::ResultPlot
                              ? AnalysisResultField != nullptr
                              : (plan.Action == PlotRefreshAction::Plot || plan.Action == PlotRefreshAction::PlotNoMenu) && field;
    Views->SizeFieldImage(Mode == 1, field, !mapDrawn);
    // An analysis result keeps its own colour scale: once the run is over
    // the settings' current profile is the analysed field's again, and a
    // later drawing (a resize, a view option) must not take that one.
    CFarbProfil* profile = plan.Action == PlotRefreshAction::ResultPlot && AnalysisResultField
                               ? &AnalysisResultField->ColorProfile
                               : Optionen->ActiveColorProfile.get();
    profile->BackgroundColour = page.red() | page.green() << 8 | page.blue() << 16;
    drawnMap_ = DrawnMap();
    switch (plan.Action) {
    case PlotRefreshAction::None:
        break;
    case PlotRefreshAction::RecordImage:
        DrawFieldImage(-1);
        break;
    case PlotRefreshAction::Clear: {
        Views->ClearFieldImage(page);
        break;
    }
    case PlotRefreshAction::Plot:
    case PlotRefreshAction::PlotNoMenu:
    case PlotRefreshAction::ResultPlot: {
        const bool menu = plan.Action != PlotRefreshAction::PlotNoMenu;
        CMessfeld* shown = field;
        if (plan.Action == PlotRefreshAction::ResultPlot) {
            shown = AnalysisResultField;
            ReportSourceControl.SetControl(Views->ReportSource(FeatureSheet::Plot2D));
        }
        Delete2DPlot();
        if (!shown)
            break;
        Plot2D.reset(Views->New2DPlot(this, shown, menu ? ReportSourceControl.ControlSlot() : nullptr,
                                      menu ? Menu_AddReportElement : nullptr));
        Plot2D->Draw(Plot2DFlags, OnPlotChanged, profile);
        drawnMap_ = MapFor(shown, mode, *profile);
        Views->ScrollToMap(Plot2D->PlotRect);
        Views->Plot2DOpened(true);
        Views->EnablePlot2DExport(plan.ExportEnabled);
        break;
    }
    }
    if (plan.PropsOfData >= 0) {
        Menue_PropsOfData->setEnabled(plan.PropsOfData > 0);
        Menue_PropsOfData->setVisible(plan.PropsOfData > 0);
    }
    Views->ShowColorLegend(Optionen->ColorProfileView > 0 ? profile : nullptr);
    if (plan.SaveSettings)
        Optionen->Save(false);
    return true;
}

bool OnDiagramChanged(int flag)
{
    return MainForm && MainForm->DiagramLayoutChanged(flag);
}

namespace {

// Whether the format dialog is the window the user works in.
bool FormatDialogActive()
{
    return FormatMessfeldForm && FormatMessfeldForm->isVisible()
           && (FormatMessfeldForm->isActiveWindow() || QApplication::activeModalWidget() == FormatMessfeldForm);
}

} // namespace

std::function<void(int)> UpdateFormatSaveButton;

bool OnPlotChanged(int code)
{
    if (!FormatDialogActive())
        return false;
    if (UpdateFormatSaveButton)
        UpdateFormatSaveButton(code);
    return true;
}

bool OnTableChanged(int code)
{
    bool result = OnPlotChanged(code);
    if (code != 1 || !MainForm)
        return result;
    CMessfeld* field = MainForm->SelectedMessfeld();
    // A table closed with values that were never saved: the file that holds
    // the field is written so that they are not lost. The selection may lie
    // in another project than the open field; a field that no known file
    // holds keeps its mark.
    auto holds = [field](const CQelDatei* project) {
        return project && std::find(project->Fields.begin(), project->Fields.end(), field) != project->Fields.end();
    };
    CQelDatei* project = holds(MainForm->SelectedProjectFile()) ? MainForm->SelectedProjectFile()
                         : holds(MainForm->CurrentProjectFile()) ? MainForm->CurrentProjectFile()
                                                                 : nullptr;
    if (field && field->Modified && project) {
        // Through the tree's save: a file another program changed meanwhile
        // takes the values in, or the user is told why nothing was written.
        result = MainForm->ProjectTree ? MainForm->ProjectTree->SaveProject(project) : project->Save("");
        field->Modified = !result;
    }
    return result;
}

bool OnReportElementChanged()
{
    if (!MainForm)
        return false;
    const ReportElementLink& link = MainForm->ReportElements;
    const bool open = link.ReportOpen && link.ReportOpen();
    const bool selected = open && link.ElementSelected && link.ElementSelected();
    // Taking the flag clears it; it is taken only where it counts.
    const bool pending = selected && link.TakePendingChange && link.TakePendingChange();
    switch (ReportElementChange(open, selected, pending)) {
    case ReportElementOutcome::NoElement:
        return false;
    case ReportElementOutcome::NothingPending:
        return true;
    case ReportElementOutcome::Applied:
        if (link.MarkReportChanged)
            link.MarkReportChanged();
        if (link.RenderPrintPage)
            link.RenderPrintPage();
        return true;
    }
    return false;
}
