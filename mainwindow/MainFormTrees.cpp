// The main window's file trees: the project tree and the archive tree are
// parts of their own (ProjectTree.h, ArchiveTree.h); here the window hands
// them its controls, its selection members and what they need of it.
#include "mainwindow/MainForm.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/JoinMessfeldForm.h"
#include "mainwindow/ArchiveTree.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/ViewPages.h"

#include "app/Optionen.h"
#include "device/TerminalForm.h"

#include <QAction>
#include <QTabWidget>

void TMainForm::BuildTrees()
{
    CProjectTreePart::Shell shell;
    shell.Mode = [this] { return Mode; };
    shell.Vuz = [this](const std::string& line) { WriteVuz(line); };
    shell.ActiveControlSheet = [this] {
        QWidget* sheet = ActiveSheet(Pages_Control);
        if (sheet == SheetOf(FeatureSheet::OfflineAnalyse))
            return CProjectTreePart::SheetOfflineAnalyse;
        if (sheet == SheetOf(FeatureSheet::Report))
            return CProjectTreePart::SheetReport;
        if (sheet == SheetOf(FeatureSheet::Monitor))
            return CProjectTreePart::SheetMonitor;
        return CProjectTreePart::SheetOther;
    };
    shell.PrintViewActive = [this] { return ActiveSheet(Pages_Visualisation) == SheetOf(FeatureSheet::PrintView); };
    shell.LoadOfflineAnalyse = [this](int record, int field) { return Analyse->LoadOfflineAnalyse(record, field); };
    shell.ShowDeviceFileField = [this](int field, int layer) { ShowDeviceFileField(field, layer); };
    shell.ShowFieldSheets = [this] {
        for (QWidget* sheet : {SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Plot3D), SheetOf(FeatureSheet::Table), SheetOf(FeatureSheet::Diagram)})
            SetTabShown(sheet, CanShowSheet(sheet));
    };
    shell.CloseField = [this] { Messfeld_Submenu_SchliessenClick(nullptr); };
    shell.DeviceFile = [this] { return DeviceFile(); };
    shell.FillDeviceDataTree = [this] { FillDeviceDataTree(); };
    shell.AskClearDevice = [] { return !TerminalForm || TerminalForm->AskClearDevice(); };
    shell.RunJoinDialog = [this](CQelDatei* project) {
        JoinFieldsOfProject(*project, this, Optionen ? Optionen->LengthUnit : 100);
    };
    ProjectTree = std::make_unique<CProjectTreePart>(
        QELFiles_TreeView, Button_LinkFile, Button_LinkFolder, Button_UnlinkOrNewFileOrFolder, Button_CloseAllNodes,
        Workspace, FieldKindList,
        std::move(shell));
    ProjectTree->AttachDeviceDataTree(Terminal_TreeView);

    CDeviceDataTree::Shell deviceShell;
    deviceShell.Mode = [this] { return Mode; };
    deviceShell.ImportDialog = [] { return TerminalForm; };
    deviceShell.LoadSelectedProjectFile = [this](QTreeWidget* tree) { return ProjectTree->LoadSelectedProjectFile(tree); };
    deviceShell.OpenField = [this] { ProjectTree->MMFD_OeffnenClick(); };
    deviceShell.FormatField = [this] { ProjectTree->MMFD_FormatierenClick(); };
    deviceShell.ImportFromFile = [this] { Terminal_Submenu_File_LoadClick(); };
    deviceShell.ImportFromClipboard = [this] { Terminal_Submenu_WinClipboard_LoadClick(); };
    DeviceDataTree = std::make_unique<CDeviceDataTree>(
        Terminal_TreeView, Button_ReadDevice, TerminalMenue,
        Workspace,
        CDeviceDataTree::FieldMenu{ProjectTree->MessfeldMenue, ProjectTree->MMFD_Oeffnen, ProjectTree->MMFD_Loeschen,
                                   ProjectTree->MMFD_Umbenennen},
        std::move(deviceShell));
    BuildImportMenus();
    BuildViewMenus();
    BuildDiagramMenus();
    QObject::connect(Projekt_Submenu_PRJ_aus_Terminal, &QAction::triggered, this,
                     [this] { ProjectTree->PRJ_aus_TerminalClick(); });
    QObject::connect(Projekt_Submenu_PRJ_emptyMF, &QAction::triggered, this, [this] { ProjectTree->PRJ_emptyMFClick(); });

    ArchiveTree = std::make_unique<CArchiveTreePart>(
        Archive_TreeView, Button_LinkArchive, Button_UnlinkArchiv, Button_CloseAllArchivNodes,
        Workspace,
        CArchiveTreePart::Shell{[this](int record, int field) { return Analyse->LoadOfflineAnalyse(record, field); }});
}
