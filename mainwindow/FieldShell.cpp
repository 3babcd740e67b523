// The open field's views and the trees, as far as the shell of the main
// window needs them: releasing the view objects, closing the field, the
// window's resize processing and the filling of the trees. The views'
// drawing, the trees' commands and the import belong to their own parts.
#include "mainwindow/MainForm.h"
#include "mainwindow/ArchiveTree.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"

#include "analysis/OfflineAnalysePart.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "views/FormatMessfeldForm.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "workspace/FeaturePart.h"

#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "platform/Errors.h"
#include "platform/Files.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

} // namespace

bool TMainForm::DiagramLayoutChanged(int flag)
{
    Monitor->LayoutDiagramPage();
    if (flag != 0)
        Optionen->Save(false);
    return true;
}

void TMainForm::Delete2DPlot()
{
    Plot2D.reset();
    drawnMap_ = DrawnMap();
    Views->Plot2DOpened(false);
}

void TMainForm::Delete3DPlot()
{
    if (!Plot3D)
        return;
    // The view may be inside one of its renders: it then goes when that ends.
    CMessfeld3DPlot::Release(Plot3D.release());
    Views->Plot3DClosed();
}

void TMainForm::DeleteTableView()
{
    TableView.reset();
    Views->TableOpened(false);
}

void TMainForm::ClearDiagram()
{
    Monitor->ClearDiagram();
}

void TMainForm::Messfeld_Submenu_SchliessenClick(QObject* sender)
{
    // A running analysis walks the field: it stays open until the run ends,
    // and is closed then (AnalysisRunEnded).
    if (Mode == 2 && Analyse->Running) {
        if (!closeAfterAnalysisRun_)
            closeAfterAnalysisRun_ = DeferredFieldClose{};
        return;
    }
    // The record, analyse and device-setup modes redraw the page in view
    // mode 2 (the recording image, a cleared picture or nothing, without
    // writing the settings); the others as after a close (view mode 1).
    const int redrawMode = Mode == 1 || Mode == 2 || Mode == 4 ? 2 : 1;
    if (Mode == 2) {
        Analyse->Unload();
        Delete2DPlot();
        DeleteTableView();
        ClearDiagram();
        Delete3DPlot();
        Workspace.CloseField();
        Workspace.CloseArchive();
    } else if (Mode == 1 || Mode == 4) {
        Workspace.CloseField();
        Workspace.CloseArchive();
    } else {
        // The field menu, the report's close button and a null sender close
        // every view; a view's own close button closes that view only.
        const bool all = !sender || ClosesView(sender, FeatureSheet::Report) || sender == Messfeld_Submenu_Schliessen;
        if (all || ClosesView(sender, FeatureSheet::Plot2D))
            Delete2DPlot();
        if (all || ClosesView(sender, FeatureSheet::Table))
            DeleteTableView();
        if (all || ClosesView(sender, FeatureSheet::Diagram))
            ClearDiagram();
        if (all || ClosesView(sender, FeatureSheet::Plot3D))
            Delete3DPlot();
        // The project tree gives the field's nodes their pictures back.
        Workspace.CloseField();
        if (!Reports->CurrentReport && Mode == 3)
            SetMode(0);
    }
    // The drawing profile goes back to the active profile of the pool.
    const int index = Optionen->ActiveColorProfileIndex;
    if (index >= 0 && index < static_cast<int>(Optionen->ColorProfiles.size())) {
        try {
            Optionen->ActiveColorProfile->FromText(Optionen->ColorProfiles[index]->ToText());
        } catch (const Exception&) {
            // A pool profile always reads back; should it not, the drawing
            // profile stays as it was.
        }
    }
    Refresh2DPlot(redrawMode);
    for (CFeaturePart* part : FeatureParts())
        if (part)
            part->FieldClosed();
}

void TMainForm::LetGoOfFields(const CQelDatei* project, const CMessfeld* field)
{
    auto holds = [project, field](const CMessfeld* held) {
        return held
               && (held == field
                   || (project
                       && (std::ranges::find(project->Fields, held) != project->Fields.end()
                           || std::ranges::find(project->Retired, held) != project->Retired.end())));
    };
    if (TableView && holds(TableView->Field))
        TableView->ReleaseField();
    if (Plot2D && holds(Plot2D->Field))
        Delete2DPlot();
    if (Plot3D && holds(Plot3D->Field))
        Delete3DPlot();
    if (FormatMessfeldForm && holds(FormatMessfeldForm->Messfeld)) {
        // A dialog on screen closes from within its own run; one left over
        // from an earlier command goes at once.
        if (FormatMessfeldForm->isVisible())
            FormatMessfeldForm->LetGoOfField();
        else
            CloseFormatMessfeldForm();
    }
}

CQelDatei* TMainForm::DeviceFile() const
{
    // The import dialog owns the device file once it exists.
    return TerminalForm ? TerminalForm->DeviceFile.get() : deviceFile_.get();
}

void TMainForm::SetDeviceFile(std::unique_ptr<CQelDatei> file)
{
    if (TerminalForm) {
        // The dialog tells the holders of its file first (DeviceFileGoing).
        TerminalForm->ReplaceDeviceFile(std::move(file));
        return;
    }
    // No view may outlive the file that holds its field.
    Workspace.ReleaseProjectFile(deviceFile_.get());
    deviceFile_ = std::move(file);
}

bool TMainForm::MayReplaceDeviceFile() const
{
    const CQelDatei* device = DeviceFile();
    return !(device && Mode == 2 && Analyse->Running && CurrentProjectFile() == device);
}

void TMainForm::FillDeviceDataTree()
{
    if (DeviceDataTree && TerminalForm) {
        DeviceDataTree->FillDeviceDataTree();
        return;
    }
    Terminal_TreeView->clear();
    CQelDatei* file = DeviceFile();
    if (!file)
        return;
    QTreeWidgetItem* root = AddTreeNode(Terminal_TreeView, nullptr, ExtractFileName(file->FileName),
                                        TreeNodeKind::ProjectFile, TreeNodeState::Loaded);
    for (CMessfeld* field : file->Fields)
        AddTreeNode(Terminal_TreeView, root, field->Name, TreeNodeKind::Field);
    root->setExpanded(true);
}

void TMainForm::FillProjectTree(QTreeWidgetItem* node)
{
    ProjectTree->FillProjectTree(node);
}

void TMainForm::RebuildArchiveTree()
{
    ArchiveTree->RebuildArchiveTree();
}
