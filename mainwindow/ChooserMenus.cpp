// The menus of the choosers on the left: project, data import, field and
// archive. Opening one of them brings its chooser sheet to the front and
// works out which entries can run for the current mode, the selection in the
// tree and the open field; the entries themselves run the trees' commands.
#include "mainwindow/MainForm.h"
#include "mainwindow/ArchiveTree.h"
#include "mainwindow/MenuEntries.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"

#include "analysis/OfflineAnalysePart.h"
#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "platform/Dialogs.h"
#include "recording/MonitorPart.h"
#include "views/ViewPages.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

namespace {

constexpr int kProjectEmptyTextId = 1467;
constexpr int kChooseFieldTextId = 1468;
constexpr int kWarningTextId = 1007;

bool ClipboardHoldsText()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && !clipboard->text().isEmpty();
}

// A node below the root of the tree is selected. The selection, not the
// node with the focus frame: Ctrl with a click or the space bar takes the
// selection away and leaves the frame, and the trees' commands act on the
// selection.
QTreeWidgetItem* SelectedBelowRoot(const QTreeWidget* tree)
{
    QTreeWidgetItem* node = SelectedNode(tree);
    return node && node->parent() ? node : nullptr;
}

} // namespace

void TMainForm::BuildChooserMenus()
{
    // Project menu: the entries between the two that the window's layout made.
    Projekt_Submenu_PRJ_New = NewTaggedEntry(MainMenue_Project, Projekt_Submenu_PRJ_aus_Terminal,
                                             "Projekt_Submenu_PRJ_New", 2131);
    Projekt_Submenu_PRJ_Open =
        NewTaggedEntry(MainMenue_Project, Projekt_Submenu_PRJ_emptyMF, "Projekt_Submenu_PRJ_Open", 1736);
    Projekt_Submenu_PRJ_Rename =
        NewTaggedEntry(MainMenue_Project, Projekt_Submenu_PRJ_emptyMF, "Projekt_Submenu_PRJ_Rename", 2132);
    Projekt_Submenu_PRJ_Clear =
        NewTaggedEntry(MainMenue_Project, Projekt_Submenu_PRJ_emptyMF, "Projekt_Submenu_PRJ_Clear", 2130);
    // The entries New and Clear both run the tree's button, whose caption the selection
    // chose: the menu enables each only where the button does that.
    QObject::connect(Projekt_Submenu_PRJ_New, &QAction::triggered, this,
                     [this] { ProjectTree->Button_UnlinkOrNewFileOrFolderClick(); });
    QObject::connect(Projekt_Submenu_PRJ_Clear, &QAction::triggered, this,
                     [this] { ProjectTree->Button_UnlinkOrNewFileOrFolderClick(); });
    QObject::connect(Projekt_Submenu_PRJ_Rename, &QAction::triggered, this, [this] { ProjectTree->PRJ_RenameClick(); });
    QObject::connect(Projekt_Submenu_PRJ_Open, &QAction::triggered, this, [this] { Projekt_Submenu_PRJ_OpenClick(); });

    // Field menu.
    const struct {
        QAction** entry;
        const char* name;
        int textId;
    } entries[] = {
        {&Messfeld_Submenu_Oeffnen, "Messfeld_Submenu_Oeffnen", 2103},
        {&Messfeld_Submenu_Formatieren, "Messfeld_Submenu_Formatieren", 2106},
        {&Messfeld_Submenu_Eigenschaften, "Messfeld_Submenu_Eigenschaften", 0},
        {&Messfeld_Submenu_Umbenennen, "Messfeld_Submenu_Umbenennen", 2104},
        {&Messfeld_Submenu_Loeschen, "Messfeld_Submenu_Loeschen", 2100},
        {&Messfeld_Submenu_Schliessen, "Messfeld_Submenu_Schliessen", 2105},
    };
    for (const auto& e : entries)
        *e.entry = NewTaggedEntry(MainMenue_Messfeld, nullptr, e.name, e.textId);
    Messfeld_Submenu_Eigenschaften->setVisible(false);
    QObject::connect(Messfeld_Submenu_Oeffnen, &QAction::triggered, this, [this] { ProjectTree->MMFD_OeffnenClick(); });
    QObject::connect(Messfeld_Submenu_Formatieren, &QAction::triggered, this,
                     [this] { ProjectTree->MMFD_FormatierenClick(); });
    QObject::connect(Messfeld_Submenu_Eigenschaften, &QAction::triggered, this,
                     [this] { ProjectTree->MMFD_EigenschaftenClick(); });
    QObject::connect(Messfeld_Submenu_Umbenennen, &QAction::triggered, this,
                     [this] { ProjectTree->MMFD_UmbenennenClick(); });
    QObject::connect(Messfeld_Submenu_Loeschen, &QAction::triggered, this, [this] { ProjectTree->MMFD_LoeschenClick(); });
    QObject::connect(Messfeld_Submenu_Schliessen, &QAction::triggered, this,
                     [this] { Messfeld_Submenu_SchliessenClick(Messfeld_Submenu_Schliessen); });

    // Archive menu: its entries stand before the hidden separator and exit.
    Archiv_Submenu_Open = NewTaggedEntry(MainMenue_Archiv, Archiv_Submenu_Splitter1, "Archiv_Submenu_Open", 1737);
    Archiv_Submenu_Link = NewTaggedEntry(MainMenue_Archiv, Archiv_Submenu_Splitter1, "Archiv_Submenu_Link", 1707);
    Archiv_Submenu_Unlink = NewTaggedEntry(MainMenue_Archiv, Archiv_Submenu_Splitter1, "Archiv_Submenu_Unlink", 1705);
    Archiv_Submenu_Close = NewTaggedEntry(MainMenue_Archiv, Archiv_Submenu_Splitter1, "Archiv_Submenu_Close", 1738);
    QObject::connect(Archiv_Submenu_Open, &QAction::triggered, this, [this] { ArchiveTree->Archive_TreeViewDblClick(); });
    QObject::connect(Archiv_Submenu_Link, &QAction::triggered, this, [this] { Archiv_Submenu_LinkClick(); });
    QObject::connect(Archiv_Submenu_Unlink, &QAction::triggered, this,
                     [this] { ArchiveTree->Button_UnlinkArchivClick(); });
    QObject::connect(Archiv_Submenu_Close, &QAction::triggered, this,
                     [this] { Analyse->Button_UnloadOfflineAnalyseClick(Archiv_Submenu_Close); });

    for (QMenu* menu : {MainMenue_Project, MainMenue_TML, MainMenue_Messfeld})
        QObject::connect(menu, &QMenu::aboutToShow, this, [this, menu] { MainMenue_ProjectClick(menu); });
    // The menus serve the control the user worked in, also when the keys
    // (Alt) moved the focus to the menu bar before the menu opened.
    QObject::connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now))
            workFocus_ = now;
    });
    QObject::connect(MainMenue_Archiv, &QMenu::aboutToShow, this, [this] { MainMenue_ArchivClick(); });
}

QWidget* TMainForm::WorkFocus() const
{
    QWidget* now = focusWidget();
    return now && !qobject_cast<QMenuBar*>(now) && !qobject_cast<QMenu*>(now) ? now : workFocus_.data();
}

void TMainForm::MainMenue_ProjectClick(QMenu* sender)
{
    LeaveRecordingPage();
    SetActiveSheet(PageFileChoose);
    Terminal_Submenu_WinClipboard_Load->setEnabled(ClipboardHoldsText());
    ActivFeatureChange(Pages_FileChoose);

    const CQelDatei* deviceFile = DeviceFile();
    if (sender == MainMenue_TML) {
        // An import would replace the buffer file that is open as the project.
        const bool bufferOpen = CurrentProjectFile() && CurrentProjectFile() == deviceFile;
        Terminal_Submenu_COM_Load->setEnabled(!bufferOpen);
        Terminal_Submenu_File_Load->setEnabled(!bufferOpen);
        Terminal_Submenu_WinClipboard_Load->setEnabled(!bufferOpen && ClipboardHoldsText());
        return;
    }

    const bool deviceDataLoaded = deviceFile && !deviceFile->Fields.empty();
    QAction* const fieldEntries[] = {Messfeld_Submenu_Oeffnen, Messfeld_Submenu_Formatieren,
                                     Messfeld_Submenu_Eigenschaften, Messfeld_Submenu_Umbenennen,
                                     Messfeld_Submenu_Loeschen};
    QAction* const projectFileEntries[] = {Projekt_Submenu_PRJ_Rename, Projekt_Submenu_PRJ_Clear,
                                           Projekt_Submenu_PRJ_emptyMF, Projekt_Submenu_PRJ_Open};
    const auto enable = [](auto& actions, bool on) {
        for (QAction* entry : actions)
            entry->setEnabled(on);
    };

    // The field menu serves the tree the user works in: the device-data tree
    // when it has the focus with a field or layer selected, else the
    // project tree.
    QTreeWidget* tree = QELFiles_TreeView;
    if (sender == MainMenue_Messfeld && WorkFocus() == Terminal_TreeView && SelectedBelowRoot(Terminal_TreeView))
        tree = Terminal_TreeView;
    QTreeWidgetItem* node = SelectedBelowRoot(tree);
    if ((Mode == 0 || (Mode == 2 && !CurrentMessfeld())) && node) {
        const bool inProject = ProjectTree->LoadSelectedProjectFile(tree) && SelectedProjectFile();
        if (sender == MainMenue_Messfeld) {
            if (inProject) {
                int warning = 0;
                if (SelectedProjectFile()->Fields.empty())
                    warning = kProjectEmptyTextId;
                else if (SelectedNodePath().empty())
                    warning = kChooseFieldTextId;
                if (warning) {
                    enable(fieldEntries, false);
                    Messfeld_Submenu_Schliessen->setEnabled(false);
                    MessageBox(Optionen->GetText(warning), Optionen->GetText(kWarningTextId), MsgButtons::Ok,
                               MsgIcon::Warning);
                    return;
                }
                // The field index is the path's last entry; a path that does
                // not fit the file (a tree out of step) selects nothing.
                const int index = SelectedNodePath().back();
                Workspace.SelectField(index >= 0 && index < static_cast<int>(SelectedProjectFile()->Fields.size())
                                          ? SelectedProjectFile()->Fields[index]
                                          : nullptr);
                enable(fieldEntries, SelectedMessfeld() != nullptr);
                Messfeld_Submenu_Oeffnen->setEnabled(SelectedMessfeld() && SelectedMessfeld()->Consistent);
                // As the device-data tree's own menu: a layer of the
                // imported data is neither renamed nor deleted alone.
                if (tree == Terminal_TreeView && NodeLevel(node) == 2) {
                    Messfeld_Submenu_Umbenennen->setEnabled(false);
                    Messfeld_Submenu_Loeschen->setEnabled(false);
                }
            } else {
                enable(fieldEntries, false);
            }
            Messfeld_Submenu_Schliessen->setEnabled(CurrentProjectFile() != nullptr);
            return;
        }
        if (inProject) {
            enable(projectFileEntries, SelectedNodePath().empty());
            Projekt_Submenu_PRJ_New->setEnabled(false);
            Projekt_Submenu_PRJ_aus_Terminal->setEnabled(false);
        } else {
            enable(projectFileEntries, false);
            const bool linkNode = NodeKind(node) == TreeNodeKind::Folder;
            Projekt_Submenu_PRJ_New->setEnabled(!linkNode);
            Projekt_Submenu_PRJ_aus_Terminal->setEnabled(deviceDataLoaded && !linkNode);
        }
        return;
    }

    // Another mode, a field open in the analysis, or nothing below the root.
    Messfeld_Submenu_Oeffnen->setEnabled(Mode == 3 && node && ProjectTree->LoadSelectedProjectFile(tree)
                                         && !SelectedNodePath().empty());
    const bool fieldOpen = CurrentFieldNode() && CurrentProjectFile();
    Messfeld_Submenu_Formatieren->setEnabled(fieldOpen);
    Messfeld_Submenu_Eigenschaften->setEnabled(fieldOpen);
    Messfeld_Submenu_Umbenennen->setEnabled(false);
    Messfeld_Submenu_Loeschen->setEnabled(false);
    Messfeld_Submenu_Schliessen->setEnabled(CurrentProjectFile() != nullptr);
    enable(projectFileEntries, false);
    Projekt_Submenu_PRJ_New->setEnabled(Mode == 0);
    Projekt_Submenu_PRJ_aus_Terminal->setEnabled(deviceDataLoaded && Mode == 0);
}

void TMainForm::Projekt_Submenu_PRJ_OpenClick()
{
    LeaveRecordingPage();
    ExpandFully(SelectedNode(QELFiles_TreeView));
}

void TMainForm::MainMenue_ArchivClick()
{
    LeaveRecordingPage();
    SetActiveSheet(PageArchiveChoose);
    ActivFeatureChange(Pages_FileChoose);
    const bool archiveSelected = Mode == 0 && SelectedBelowRoot(Archive_TreeView);
    Archiv_Submenu_Open->setEnabled(archiveSelected);
    Archiv_Submenu_Unlink->setEnabled(archiveSelected);
    Archiv_Submenu_Close->setEnabled(OfflineArchive() != nullptr);
}

void TMainForm::Archiv_Submenu_LinkClick()
{
    // As the chooser's button: the user chooses the folder.
    ArchiveTree->Button_LinkArchiveClick(static_cast<QObject*>(Button_LinkArchive));
}
