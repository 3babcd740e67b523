// The copy-to menu of the views: its entries hand the report source and
// what the window shows now (the open and the result field, the 2D plot,
// the project file, the plot settings, the diagram series) to the report
// part, which does the work.
#include "mainwindow/MainForm.h"
#include "mainwindow/ProjectTree.h"

#include "analysis/OfflineAnalysePart.h"
#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "recording/MonitorPart.h"
#include "reports/Plot2DPicture.h"
#include "reports/ReportPart.h"
#include "views/Messfeld2DPlot.h"
#include "views/OpenGLAPPanel.h"

#include <QAction>

namespace {

// Without an options object the struct keeps its own defaults, so callers need no test of their
// own. The settings are numbers, and any value other than zero counts as on.
Plot2DViewOptions CopyToViewOptions()
{
    Plot2DViewOptions options;
    if (Optionen) {
        options.Rulers = Optionen->LinealView != 0;
        options.Grid = Optionen->RasterView != 0;
        options.Values = Optionen->ValueView != 0;
        options.ColourScale = Optionen->ColorProfileView != 0;
    }
    return options;
}

} // namespace

// Built afresh for each copy command from what is open at that moment. It carries plain pointers
// to fields and series the window and its parts hold, so it serves the running command and is not
// meant to be kept.
ExportContext TMainForm::CurrentExportContext()
{
    ExportContext context;
    context.CurrentField = CurrentMessfeld();
    context.ResultField = AnalysisResultField;
    context.HasPlot2D = Plot2D != nullptr;
    context.PlotShows = Plot2D ? Plot2D->Messfeld : nullptr;
    context.ProjectFile = CurrentProjectFile() ? CurrentProjectFile()->FileName : std::string();
    context.ViewOptions = CopyToViewOptions();
    // Channels without a series are skipped, so a position in the list is not a channel number: if
    // channel 0 has none and channel 1 has one, channel 1's series stands at index 0.
    if (Monitor)
        for (int j = 0; j < CMonitorPart::ChannelCount; ++j)
            if (const CChartSeries* series = Monitor->ChannelSeries(j))
                context.Listed.Channels.push_back(series);
    if (Analyse)
        context.Listed.Mean = Analyse->Series_MW.get();
    context.PanelPicture = GLPanelPicture;
    // The lambda reads the plot, the fields and the options when it is called, not when the
    // context is built. It captures the form itself, so it must not outlive it.
    context.Plot2DExport = [this](bool withSource, std::string& target) {
        Plot2DPictureInput input;
        input.Plot = Plot2D.get();
        input.CurrentField = CurrentMessfeld();
        input.ResultField = AnalysisResultField;
        input.Options = CopyToViewOptions();
        input.Profile = Optionen ? Optionen->ActiveColorProfile.get() : nullptr;
        input.Callback = Plot2D ? Plot2D->ChangeCallback : nullptr;
        return Plot2DPictureToTarget(input, withSource, target);
    };
    return context;
}

void TMainForm::Menue_copyto_activReportPageClick()
{
    Reports->Menue_copyto_activReportPageClick(ReportSourceControl, CurrentExportContext());
}

void TMainForm::Menue_copyto_ReportElementPoolClick()
{
    Reports->Menue_copyto_ReportElementPoolClick(ReportSourceControl, CurrentExportContext());
}

// Serves two entries: the flag is true only when the sender is the file entry, and any other
// sender means the clipboard.
void TMainForm::Menue_copyto_ClipboardClick(QAction* sender)
{
    Reports->Menue_copyto_ClipboardClick(ReportSourceControl, CurrentExportContext(), sender == Menue_copyto_File);
}

void TMainForm::Menue_copyto_extern_templateClick()
{
    Reports->Menue_copyto_extern_templateClick(ReportSourceControl);
}

// Runs the same command as the field menu's format entry.
void TMainForm::Menue_PropsOfDataClick()
{
    if (ProjectTree)
        ProjectTree->MMFD_FormatierenClick();
}
