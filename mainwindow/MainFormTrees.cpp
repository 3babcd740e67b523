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

CTreeHost::ControlSheet TMainForm::ActiveControlSheet() const
{
    QWidget* sheet = ActiveSheet(Pages_Control);
    if (sheet == SheetOf(FeatureSheet::OfflineAnalyse))
        return SheetOfflineAnalyse;
    if (sheet == SheetOf(FeatureSheet::Report))
        return SheetReport;
    if (sheet == SheetOf(FeatureSheet::Monitor))
        return SheetMonitor;
    return SheetOther;
}

bool TMainForm::PrintViewActive() const
{
    return ActiveSheet(Pages_Visualisation) == SheetOf(FeatureSheet::PrintView);
}

bool TMainForm::LoadOfflineAnalyse(int recordIndex, int fieldIndex)
{
    return Analyse->LoadOfflineAnalyse(recordIndex, fieldIndex);
}

void TMainForm::ShowFieldForReport(int fieldIndex, int layerIndex)
{
    ShowDeviceFileField(fieldIndex, layerIndex);
}

void TMainForm::ShowFieldSheets()
{
    for (QWidget* sheet : {SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Plot3D), SheetOf(FeatureSheet::Table),
                           SheetOf(FeatureSheet::Diagram)})
        SetTabShown(sheet, CanShowSheet(sheet));
}

void TMainForm::CloseOpenField()
{
    Messfeld_Submenu_SchliessenClick(nullptr);
}

TTerminalForm* TMainForm::ImportDialog() const
{
    return TerminalForm;
}

CQelDatei* TMainForm::ImportedDeviceFile() const
{
    return DeviceFile();
}

bool TMainForm::AskClearDevice()
{
    if (!TerminalForm)
        return true;
    const unsigned imports = TerminalForm->ImportCount();
    const bool agreed = TerminalForm->AskClearDevice();
    // The dialog may have imported anew while it showed: the tree then
    // shows the new device file, never the one that was freed.
    if (TerminalForm->ImportCount() != imports)
        FillDeviceDataTree();
    return agreed;
}

void TMainForm::RefillDeviceDataTree()
{
    FillDeviceDataTree();
}

void TMainForm::RunJoinDialog(CQelDatei& project)
{
    JoinFieldsOfProject(project, this, Optionen ? Optionen->LengthUnit : 100);
}

bool TMainForm::LoadSelectedProjectFile(QTreeWidget* tree)
{
    return ProjectTree->LoadSelectedProjectFile(tree);
}

void TMainForm::OpenSelectedField()
{
    ProjectTree->MMFD_OeffnenClick();
}

void TMainForm::FormatSelectedField()
{
    ProjectTree->MMFD_FormatierenClick();
}

void TMainForm::ImportFromFile()
{
    Terminal_Submenu_File_LoadClick();
}

void TMainForm::ImportFromClipboard()
{
    Terminal_Submenu_WinClipboard_LoadClick();
}

void TMainForm::BuildTrees()
{
    ProjectTree = std::make_unique<CProjectTreePart>(
        QELFiles_TreeView, Button_LinkFile, Button_LinkFolder, Button_UnlinkOrNewFileOrFolder, Button_CloseAllNodes,
        Workspace, FieldKindList, *this);
    ProjectTree->AttachDeviceDataTree(Terminal_TreeView);

    DeviceDataTree = std::make_unique<CDeviceDataTree>(
        Terminal_TreeView, Button_ReadDevice, TerminalMenue,
        Workspace,
        CDeviceDataTree::FieldMenu{ProjectTree->MessfeldMenue, ProjectTree->MMFD_Oeffnen, ProjectTree->MMFD_Loeschen,
                                   ProjectTree->MMFD_Umbenennen},
        *this);
    BuildImportMenus();
    BuildViewMenus();
    BuildDiagramMenus();
    // The project from the imported data, from the project menu and from
    // the device-data tree's popup alike.
    for (QAction* fromImport : {Projekt_Submenu_PRJ_aus_Terminal, PRJ_aus_Terminal})
        QObject::connect(fromImport, &QAction::triggered, this, [this] { ProjectTree->PRJ_aus_TerminalClick(); });
    QObject::connect(Projekt_Submenu_PRJ_emptyMF, &QAction::triggered, this, [this] { ProjectTree->PRJ_emptyMFClick(); });
    // From the device-data tree's popup: into the device file of its root.
    QObject::connect(PRJ_emptyMF, &QAction::triggered, this,
                     [this] { ProjectTree->PRJ_emptyMFClick(Terminal_TreeView); });

    ArchiveTree = std::make_unique<CArchiveTreePart>(
        Archive_TreeView, Button_LinkArchive, Button_UnlinkArchiv, Button_CloseAllArchivNodes,
        Workspace, *this);
}
