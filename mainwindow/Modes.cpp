// Modes and the start screen: which sheets, panels, menus and buttons each
// mode offers, the mode buttons, which view sheets can show the open field,
// and the smallest window size.
#include "mainwindow/MainForm.h"
#include "mainwindow/PageControls.h"

#include "analysis/OfflineAnalysePart.h"
#include "devicesetup/DeviceSetupPart.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/ViewPages.h"
#include "workspace/FeaturePart.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

#include <initializer_list>

namespace {

constexpr int kHelpWidth = 313;

// The mode table's rows are strings of one cell per mode 0 to 4: '+' on
// or shown, '-' off or hidden, 'f' shown unless an open field cannot be
// shown there, '.' unchanged.

void ApplyEnabled(char cell, std::initializer_list<QObject*> controls)
{
    if (cell != '+' && cell != '-')
        return;
    for (QObject* control : controls) {
        if (auto* menu = qobject_cast<QMenu*>(control))
            menu->menuAction()->setEnabled(cell == '+');
        else if (auto* action = qobject_cast<QAction*>(control))
            action->setEnabled(cell == '+');
        else if (auto* widget = qobject_cast<QWidget*>(control))
            widget->setEnabled(cell == '+');
    }
}

} // namespace

bool TMainForm::CanShowSheet(QWidget* sheet) const
{
    if (!sheet)
        sheet = ActiveSheet(Pages_Visualisation);
    if (OfflineArchive() && sheet == SheetOf(FeatureSheet::Plot3D))
        return false;
    if (!CurrentMessfeld())
        return false;
    switch (CurrentMessfeld()->Type) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        return sheet == SheetOf(FeatureSheet::Plot2D) || sheet == SheetOf(FeatureSheet::Table) || sheet == SheetOf(FeatureSheet::Plot3D);
    case MF_TYPE_3D_POINTS:
        return sheet == SheetOf(FeatureSheet::Table) || sheet == SheetOf(FeatureSheet::Plot3D);
    case MF_TYPE_TIME_VECTOR:
        return sheet == SheetOf(FeatureSheet::Table) || sheet == SheetOf(FeatureSheet::Diagram);
    default:
        return false;
    }
}

void TMainForm::SetMode(int mode)
{
    if (mode < 0 || mode > 4)
        return;
    QWidget* remembered = ActiveSheet(Pages_Visualisation);
    Mode = mode;

    // The analysis page may have made the control panel lower for its
    // method; the other modes' pages get their height back.
    if (mode != 2 && controlPanelHeightBeforeAnalysis_ >= 0) {
        ResizeControlPanel(controlPanelHeightBeforeAnalysis_);
        controlPanelHeightBeforeAnalysis_ = -1;
    }
    const bool panels = mode != 0;
    SplitterRightHoriz->setVisible(panels);
    ControlPanel->setVisible(panels);
    VisualisazionPanel->setVisible(panels);
    // The panels cover the start screen; its controls go with it, so that
    // the Tab key cannot reach a covered mode button and switch the mode
    // under the running work of another mode.
    for (QWidget* control : std::initializer_list<QWidget*>{Label_ModusQuestion, ModeButton_Terminal, ModeButton_Monitor,
                                                            ModeButton_Analyse, ModeButton_Report, ModeButton_Setup,
                                                            Label_ModulHelp})
        control->setVisible(!panels);

    if (mode == 3)
        SetActiveSheet(SheetOf(FeatureSheet::PrintView));

    auto enabled = [mode](const char* row) { return row[mode]; };
    ApplyEnabled(enabled("+-++-"), {MainMenue_Project, MainMenue_Archiv, MainMenue_TML, MainMenue_Messfeld});
    ApplyEnabled(enabled("++---"), {MainMenue_Monitor});
    ApplyEnabled(enabled("+-+--"), {MainMenue_Analyse});
    ApplyEnabled(enabled("+---+"), {MainMenue_DeviceSetup});
    ApplyEnabled(enabled("+--+-"), {MainMenue_Report});
    ApplyEnabled('+', {MainMenue_Optionen, MainMenue_Hilfe});

    auto tab = [this, mode](const char* row, QWidget* sheet) {
        const char cell = row[mode];
        if (cell == 'f')
            SetTabShown(sheet, !CurrentMessfeld() || CanShowSheet(sheet));
        else
            SetTabShown(sheet, cell == '+');
    };
    tab("++---", SheetOf(FeatureSheet::Monitor));
    tab("+-+--", SheetOf(FeatureSheet::OfflineAnalyse));
    tab("+--+-", SheetOf(FeatureSheet::Report));
    tab("+---+", SheetOf(FeatureSheet::DeviceSetupControl));
    tab("f+ff-", SheetOf(FeatureSheet::Diagram));
    tab("f+ff-", SheetOf(FeatureSheet::Plot2D));
    tab("++++-", PageMemo);
    tab("+--+-", SheetOf(FeatureSheet::PrintView));
    tab("f-ff-", SheetOf(FeatureSheet::Plot3D));
    tab("f+ff-", SheetOf(FeatureSheet::Table));
    tab("+---+", SheetOf(FeatureSheet::DeviceSetupVisualisation));
    tab("+++--", PageArchiveChoose);
    tab("++++-", PageFileChoose);
    tab("++-+-", SheetOf(FeatureSheet::ReportChoose));
    tab("+---+", SheetOf(FeatureSheet::DeviceSetupChoose));

    ApplyEnabled(enabled("+.-.."), {Button_LinkArchive, Button_UnlinkArchiv});
    ApplyEnabled(enabled("+...."), {Button_LinkFolder, Button_UnlinkOrNewFileOrFolder, Button_LinkFile});
    ApplyEnabled(enabled("+.-.."), {Button_ReadDevice});
    for (CFeaturePart* part : FeatureParts())
        if (part)
            part->ModeEntered(mode);
    ApplyEnabled(enabled("+---."), {SubMenue_Monitor});
    ApplyEnabled(enabled("+.-.."), {SubMenue_OfflineAnalyse});
    ApplyEnabled(enabled("+-+-."), {SubMenue_2DPlot});
    ApplyEnabled(enabled("+---."), {SubMenue_Diagram, SubMenue_3DPlot, SubMenue_Report});
    ApplyEnabled(enabled("+--+."), {Menue_copyto_activReportPage});
    ApplyEnabled(enabled("++++."), {Menue_copyto_ReportElementPool, Menue_copyto_Clipboard, Menue_copyto_File});

    switch (mode) {
    case 0:
        FileChoosePanel->show();
        break;
    case 1:
        SetModeButtonDown(ModeButton_Monitor);
        SetModuleHelp(1449);
        break;
    case 2: {
        const char cell = CurrentMessfeld() ? '-' : '+';
        ApplyEnabled(cell, {Button_LinkFolder, Button_UnlinkOrNewFileOrFolder, Button_LinkFile});
        if (!CurrentMessfeld())
            SetActiveSheet(SheetOf(FeatureSheet::Plot2D));
        break;
    }
    case 3:
        // The views' own visibility, which report display may have taken
        // away; a sheet that is not active shows when it becomes active.
        for (QWidget* sheet : {SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Plot3D), SheetOf(FeatureSheet::Table), SheetOf(FeatureSheet::Diagram)})
            if (IsActiveSheet(sheet))
                sheet->setVisible(true);
        break;
    default:
        break;
    }

    if (remembered && ActiveSheet(Pages_Visualisation) != remembered && TabShown(remembered))
        SetActiveSheet(remembered);
}

void TMainForm::SetModeButtonDown(QToolButton* button)
{
    // The buttons form one group: pressing one releases the others; none
    // releases them all.
    for (QToolButton* other : ModeButtons())
        other->setChecked(other == button);
}

std::vector<QToolButton*> TMainForm::ModeButtons() const
{
    // In the order they stand on the start screen.
    return {ModeButton_Terminal, ModeButton_Monitor, ModeButton_Analyse, ModeButton_Report, ModeButton_Setup};
}

void TMainForm::SetModuleHelp(int textId)
{
    SetTag(Label_ModulHelp, textId);
    SetCaption(Label_ModulHelp, Optionen->GetText(textId));
    Label_ModulHelp->resize(kHelpWidth, Label_ModulHelp->height());
}

void TMainForm::ModeButton_Click(QObject* sender)
{
    if (sender == ModeButton_Terminal) {
        // The import alone shows pressed while it runs; afterwards no mode
        // is chosen, as the help text then says.
        SetModeButtonDown(ModeButton_Terminal);
        SetActiveSheet(PageFileChoose);
        Terminal_Submenu_COM_LoadClick();
        SetMode(0);
        SetModeButtonDown(nullptr);
        SetModuleHelp(1446);
    } else if (sender == ModeButton_Monitor) {
        FileChoosePanel->show();
        SetModeButtonDown(ModeButton_Monitor);
        SetModuleHelp(1449);
        SetActiveSheet(SheetOf(FeatureSheet::Monitor));
        ActivFeatureChange(Pages_Control);
        SetMode(1);
    } else if (sender == ModeButton_Analyse) {
        SetModeButtonDown(ModeButton_Analyse);
        SetModuleHelp(1447);
        SetActiveSheet(SheetOf(FeatureSheet::OfflineAnalyse));
        ActivFeatureChange(Pages_Control);
        SetMode(2);
    } else if (sender == ModeButton_Report) {
        SetModeButtonDown(ModeButton_Report);
        SetModuleHelp(1448);
        SetActiveSheet(SheetOf(FeatureSheet::Report));
        ActivFeatureChange(Pages_Control);
        SetMode(3);
    } else if (sender == ModeButton_Setup) {
        SetModeButtonDown(ModeButton_Setup);
        SetModuleHelp(1469);
        // Mode 4 leaves only the device-setup sheets; the last active ones
        // become those (control, view and chooser alike, as when the device
        // chooser's tab is picked), so that the device chooser shows also
        // when the sheets before were a recording's, which goes without it.
        SetActiveSheet(SheetOf(FeatureSheet::DeviceSetupControl));
        ActivFeatureChange(Pages_Control);
        SetMode(4);
    }
    FormResize();
}

bool TMainForm::FormCanResize(int newWidth, int newHeight) const
{
    return newHeight > 2 * kSplitterMinSize + 50 && newWidth > kSplitterMinSize + 470;
}
