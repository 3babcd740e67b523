#pragma once
// The main window's redraw of its 2D colour map and the small callbacks
// that views and dialogs are handed to tell the main window of changes.
// The decisions sit in functions that need no window.
#include <functional>
#include <utility>
#include <vector>

class TFormatMessfeldForm;

// What Refresh2DPlot does with the 2D page.
enum class PlotRefreshAction {
    None,        // leave the page as it is (device setup; no field to show)
    Clear,       // clear the picture to the page colour
    RecordImage, // the recording's field image
    Plot,        // a map of the open field with the report menu
    PlotNoMenu,  // a map of the open field without it
    ResultPlot,  // a map of the offline analysis's result field with the report menu
};

struct PlotRefreshPlan {
    PlotRefreshAction Action = PlotRefreshAction::None;
    // For the maps: whether the export button is enabled.
    bool ExportEnabled = false;
    // The report menu's "properties of the data" entry: -1 unchanged,
    // 0 disabled and hidden, 1 enabled and shown.
    int PropsOfData = -1;
    // The settings are written after the legend (view mode 1).
    bool SaveSettings = false;
};

// windowMode: the main window's mode (0 start, 1 record, 2 analyse,
// 3 report, 4 device setup); viewMode: what the caller asks for (0 the view
// menus, 1 the field close, 2 without report menu, 3 the device-file view
// and the analysis, 4 the analysis result, 5 the field with the report menu
// but without its properties). An inconsistent field cannot be drawn to
// scale and is shown as after a close, in the start mode always, in the
// analyse mode unless an archive is open.
PlotRefreshPlan PlanPlotRefresh(int windowMode, int viewMode, bool fieldOpen, bool fieldConsistent,
                                bool archiveOpen);

// What a map on the 2D page was drawn for: the field and its layer, the
// view mode and the window's mode, the draw flags, the picture's size, the
// profile's bands and the picture the page shows. A rebuild that asks
// for the same map while the page still shows that picture has nothing to
// draw.
struct DrawnMap {
    const void* Field = nullptr;
    int Layer = -1;
    int ViewMode = -1;
    int WindowMode = -1;
    int Flags = 0;
    int Width = 0;
    int Height = 0;
    std::vector<std::pair<double, int>> Bands;
    long long Picture = 0;
    bool operator==(const DrawnMap&) const = default;
};

// The report element callback's outcome.
enum class ReportElementOutcome { NoElement, NothingPending, Applied };
ReportElementOutcome ReportElementChange(bool reportOpen, bool elementSelected, bool changePending);

// What the element callback needs of the open report; the reports fill it
// in (MainForm's ReportElementLink). Unset functions mean no report.
struct ReportElementLink {
    std::function<bool()> ReportOpen;
    std::function<bool()> ElementSelected;
    // Clears the selected element's pending-change flag; true when it was set.
    std::function<bool()> TakePendingChange;
    std::function<void()> MarkReportChanged;
    std::function<void()> RenderPrintPage;
};

// What the format dialog does with a change of its previews (its save
// button follows the change code); the dialog's owner installs it.
extern std::function<void(int)> UpdateFormatSaveButton;

// The callbacks handed to the views and dialogs:
// OnDiagramChanged(flag): the diagram page is laid out anew, and the
// settings saved for a non-zero flag; true.
// OnPlotChanged(code): while the format dialog is open and active its save
// button follows the change; true then, else false.
// OnTableChanged(code): as OnPlotChanged; for code 1 (table closed with
// unsaved values) the project file that holds a modified selected field
// is saved, and the result is the save's.
// OnReportElementChanged(): a pending change of the open report's selected
// element marks the report changed and redraws the print page; false
// without a report or a selected element.
bool OnDiagramChanged(int flag);
bool OnPlotChanged(int code);
bool OnTableChanged(int code);
bool OnReportElementChanged();
