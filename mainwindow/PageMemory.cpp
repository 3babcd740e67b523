// Following the sheet changes of the three page controls: the bits of the
// last active sheets in the settings follow the new sheet, dependent sheets
// and mode buttons follow, the settings are saved when the bits changed;
// and at start-up the sheets of the last run come back.
#include "mainwindow/MainForm.h"
#include "mainwindow/PageControls.h"

#include "analysis/OfflineAnalysePart.h"
#include "devicesetup/DeviceSetupPart.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"

#include <QTabWidget>
#include <QToolButton>

namespace {

// Set while a page change is handled: a change that arrives meanwhile
// (through messages processed on the way) is ignored.
bool pageChangeGuard = false;

void Set(int& bits, int bit)
{
    bits |= bit;
}

// The argument may hold several bits, and bits that are already off stay off: clearing 0b011 from
// 0b110 leaves 0b100.
void Clear(int& bits, int bit)
{
    bits &= ~bit;
}

// A sheet that follows the user's choice of another comes up only where the
// mode offers it: a sheet the mode hides is never shown. Its bits follow
// all the same, so that the memory of the last sheets stays as it was.
void FollowSheet(QWidget* sheet)
{
    if (TabShown(sheet))
        SetActiveSheet(sheet);
}

} // namespace

// A null sender restores the sheets of the last run; otherwise the sender picks the page control
// whose new sheet is read. Each branch edits the remembered bits, brings dependent sheets along
// and sets button and help text. An unknown sender changes nothing.
void TMainForm::ActivFeatureChange(QObject* sender)
{
    if (pageChangeGuard)
        return;
    pageChangeGuard = true;
    // This is a reference into the settings, so each Set and Clear below takes effect there at
    // once. The copy in old keeps the state before the change, for the release of the left view
    // and for the decision to save.
    int& bits = Optionen->LastActiveFeatures;
    const int old = bits;
    // Restoring only reads the bits, so this path saves nothing. It has to release the guard
    // itself, or every later page change would be ignored.
    if (!sender) {
        RestoreLastActiveFeatures();
        pageChangeGuard = false;
        return;
    }

    QWidget* deviceVisual = SheetOf(FeatureSheet::DeviceSetupVisualisation);
    if (sender == Pages_Visualisation) {
        QWidget* sheet = ActiveSheet(Pages_Visualisation);
        const std::pair<QWidget*, int> viewBits[] = {
            {SheetOf(FeatureSheet::Table), BitTable}, {SheetOf(FeatureSheet::Plot2D), Bit2DPlot}, {SheetOf(FeatureSheet::Plot3D), Bit3DPlot},
            {SheetOf(FeatureSheet::Diagram), BitDiagram}, {SheetOf(FeatureSheet::PrintView), BitPrintView}, {PageMemo, BitMemo},
            {deviceVisual, BitDeviceSetup},
        };
        for (const auto& [view, bit] : viewBits) {
            if (view != sheet)
                continue;
            // All view bits go before the new one is set, because RestoreLastActiveFeatures
            // compares the masked value as a whole and two view bits at once would match none of
            // its cases. A sheet that is not in the table leaves the bits alone.
            Clear(bits, ViewMask);
            Set(bits, bit);
        }
        if (sheet == SheetOf(FeatureSheet::PrintView) && (Mode == 0 || Mode == 3)) {
            // Activating a sheet in code does not run this handler for the other page control, so
            // the bits of the sheet brought along are written here by hand.
            FollowSheet(SheetOf(FeatureSheet::Report));
            Set(bits, BitReport);
            Clear(bits, BitMonitor | BitOfflineAnalyse);
            FormResize();
        } else if (sheet == deviceVisual && Mode == 0) {
            // The loop above has already set BitDeviceSetup. That one bit stands for device setup
            // in all three page controls, so only the competing control and chooser bits are left
            // to clear.
            FollowSheet(SheetOf(FeatureSheet::DeviceSetupControl));
            Clear(bits, BitReport | BitMonitor | BitOfflineAnalyse);
            FollowSheet(SheetOf(FeatureSheet::DeviceSetupChoose));
            Clear(bits, BitFileChoose | BitArchiveChoose);
            FormResize();
        }
        if (Mode == 2 && CanShowSheet(sheet))
            Analyse->Button_ChooseOfflineAnalyseClick(nullptr);
        // Report display: the view of the sheet that was left is released
        // and the chosen field is shown on the new one.
        if (ActiveSheet(Pages_Control) == SheetOf(FeatureSheet::Report) && !SelectedNodePath().empty() && CurrentProjectFile()
            && sheet != PageMemo && sheet != SheetOf(FeatureSheet::PrintView)) {
            // The view that was left must come from old, since bits already names the new one.
            // Going from the table to the 2D plot, old still yields BitTable and the table view is
            // deleted.
            ReleaseLeftView(old & ViewMask);
            // The path runs from the chosen node upwards, so the field index is last and a layer
            // index, if there is one, first: {2, 5} shows layer 2 of field 5, while {5} passes
            // field 5 with -1 for the layer.
            ShowDeviceFileField(SelectedNodePath().back(), SelectedNodePath().size() == 2 ? SelectedNodePath().front() : -1);
        }
    } else if (sender == Pages_Control) {
        // The mode button pressed here and the start screen's help text
        // name the same mode, whoever changed the sheet (a menu opened by
        // Alt or a click, a tab).
        QWidget* sheet = ActiveSheet(Pages_Control);
        if (sheet == SheetOf(FeatureSheet::OfflineAnalyse)) {
            SetModeButtonDown(ModeButton_Analyse);
            SetModuleHelp(1447);
            Set(bits, BitOfflineAnalyse);
            Clear(bits, BitMonitor | BitReport | BitDeviceSetup);
        } else if (sheet == SheetOf(FeatureSheet::Monitor)) {
            SetModeButtonDown(ModeButton_Monitor);
            SetModuleHelp(1449);
            Set(bits, BitMonitor);
            Clear(bits, BitOfflineAnalyse | BitReport | BitDeviceSetup);
        } else if (sheet == SheetOf(FeatureSheet::Report)) {
            SetModeButtonDown(ModeButton_Report);
            SetModuleHelp(1448);
            Set(bits, BitReport);
            Clear(bits, BitMonitor | BitOfflineAnalyse | BitDeviceSetup);
            // The report takes the print view along in every mode, whereas the print view brings
            // the report up only in modes 0 and 3.
            FollowSheet(SheetOf(FeatureSheet::PrintView));
            Set(bits, BitPrintView);
            Clear(bits, BitMemo | BitDiagram | Bit2DPlot | Bit3DPlot | BitTable);
        } else if (sheet == SheetOf(FeatureSheet::DeviceSetupControl)) {
            SetModeButtonDown(ModeButton_Setup);
            SetModuleHelp(1469);
            Set(bits, BitDeviceSetup);
            Clear(bits, BitReport | BitMonitor | BitOfflineAnalyse);
            // Only in mode 0 do the view and the chooser follow. Their own bits are cleared so
            // that BitDeviceSetup alone decides all three page controls at the next start.
            if (Mode == 0) {
                FollowSheet(deviceVisual);
                Clear(bits, BitTable | Bit3DPlot | BitPrintView | BitMemo | BitDiagram | Bit2DPlot);
                FollowSheet(SheetOf(FeatureSheet::DeviceSetupChoose));
                Clear(bits, BitFileChoose | BitArchiveChoose);
                FormResize();
            }
        }
        FormResize();
    } else if (sender == Pages_FileChoose) {
        QWidget* sheet = ActiveSheet(Pages_FileChoose);
        if (sheet == PageFileChoose || sheet == PageArchiveChoose) {
            const bool files = sheet == PageFileChoose;
            Set(bits, files ? BitFileChoose : BitArchiveChoose);
            // BitReport is left as it is, so a file or archive chooser can be remembered together
            // with the report; the restore has combined cases for this.
            Clear(bits, (files ? BitArchiveChoose : BitFileChoose) | BitDeviceSetup);
            if (Mode == 0) {
                SetModeButtonDown(ModeButton_Analyse);
                SetModuleHelp(1447);
            }
        } else if (sheet == SheetOf(FeatureSheet::ReportChoose)) {
            // The report chooser has no bit of its own. It is remembered as BitReport with neither
            // the file nor the archive bit set, which is why both are cleared here.
            Clear(bits, BitFileChoose | BitArchiveChoose | BitDeviceSetup);
            FollowSheet(SheetOf(FeatureSheet::PrintView));
            SetModeButtonDown(ModeButton_Report);
            SetModuleHelp(1448);
            Set(bits, BitPrintView);
            Clear(bits, BitMemo | BitDiagram | Bit2DPlot | Bit3DPlot | BitTable);
            FollowSheet(SheetOf(FeatureSheet::Report));
            Set(bits, BitReport);
            Clear(bits, BitMonitor | BitOfflineAnalyse);
            FormResize();
        } else if (sheet == SheetOf(FeatureSheet::DeviceSetupChoose)) {
            // The bit is set in every mode, but the other two page controls follow only in mode 0.
            Set(bits, BitDeviceSetup);
            Clear(bits, BitFileChoose | BitArchiveChoose);
            if (Mode == 0) {
                FollowSheet(deviceVisual);
                Clear(bits, BitTable | Bit3DPlot | BitPrintView | BitMemo | BitDiagram | Bit2DPlot);
                FollowSheet(SheetOf(FeatureSheet::DeviceSetupControl));
                SetModeButtonDown(ModeButton_Setup);
                SetModuleHelp(1469);
                Clear(bits, BitReport | BitMonitor | BitOfflineAnalyse);
                FormResize();
            }
        }
    }
    // The comparison is with the state at entry, so choosing the sheet that is already remembered
    // writes no settings.
    if (bits != old)
        Optionen->Save(false);
    pageChangeGuard = false;
}

// Each page control is restored from its own masked part of the bits. The masked value must equal
// a case exactly; zero or an unlisted combination leaves the current sheet active.
void TMainForm::RestoreLastActiveFeatures()
{
    const int bits = Optionen->LastActiveFeatures;
    switch (bits & ControlMask) {
    case BitMonitor:
        SetActiveSheet(SheetOf(FeatureSheet::Monitor));
        SetModeButtonDown(ModeButton_Monitor);
        SetModuleHelp(1449);
        break;
    case BitOfflineAnalyse:
    // The handler above does not set BitOldAnalyse, but settings that hold it still lead to the
    // offline analysis sheet.
    case BitOldAnalyse:
        SetActiveSheet(SheetOf(FeatureSheet::OfflineAnalyse));
        break;
    case BitReport:
        SetActiveSheet(SheetOf(FeatureSheet::Report));
        SetModeButtonDown(ModeButton_Report);
        SetModuleHelp(1448);
        break;
    case BitDeviceSetup:
        SetActiveSheet(SheetOf(FeatureSheet::DeviceSetupControl));
        SetModeButtonDown(ModeButton_Setup);
        SetModuleHelp(1469);
        break;
    default:
        break;
    }
    switch (bits & ViewMask) {
    case BitPrintView: SetActiveSheet(SheetOf(FeatureSheet::PrintView)); break;
    case Bit2DPlot: SetActiveSheet(SheetOf(FeatureSheet::Plot2D)); break;
    case BitDiagram: SetActiveSheet(SheetOf(FeatureSheet::Diagram)); break;
    case BitMemo: SetActiveSheet(PageMemo); break;
    case BitTable: SetActiveSheet(SheetOf(FeatureSheet::Table)); break;
    case Bit3DPlot: SetActiveSheet(SheetOf(FeatureSheet::Plot3D)); break;
    case BitDeviceSetup: SetActiveSheet(SheetOf(FeatureSheet::DeviceSetupVisualisation)); break;
    default: break;
    }
    switch (bits & ChooserMask) {
    case BitFileChoose:
    // The file or archive bit outweighs BitReport: with both set, the file or archive chooser
    // comes back, and only BitReport alone brings the report chooser.
    case BitFileChoose | BitReport: SetActiveSheet(PageFileChoose); break;
    case BitArchiveChoose:
    case BitArchiveChoose | BitReport: SetActiveSheet(PageArchiveChoose); break;
    case BitReport: SetActiveSheet(SheetOf(FeatureSheet::ReportChoose)); break;
    case BitDeviceSetup: SetActiveSheet(SheetOf(FeatureSheet::DeviceSetupChoose)); break;
    default: break;
    }
}

// Expects the view bits from before the change, already masked, so that a single bit matches. The
// memo, device setup and zero fall to the default and release nothing.
void TMainForm::ReleaseLeftView(int oldBits)
{
    switch (oldBits) {
    case Bit2DPlot:
        Delete2DPlot();
        break;
    // Leaving the diagram releases the 3D plot as well as the diagram, while leaving the 3D sheet
    // releases only the plot.
    case BitDiagram:
        ClearDiagram();
        Delete3DPlot();
        break;
    case Bit3DPlot:
        Delete3DPlot();
        break;
    case BitPrintView:
        Messfeld_Submenu_SchliessenClick(nullptr);
        break;
    case BitTable:
        DeleteTableView();
        break;
    default:
        break;
    }
}
