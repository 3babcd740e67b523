// The chooser menus and the report menu: which entries are enabled for the
// mode, the trees' selection and the open field or report, and what the
// entries run.
#include "tests/mainwindow/MainWindowFixture.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/TreeNodes.h"
#include "platform/DateTime.h"
#include "platform/WidgetText.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <cstdio>

namespace {

// Drives a real main window into a state by linking files, selecting tree nodes, setting the mode
// or filling the workspace, then runs a menu's handler and compares which entries are enabled. The
// menu is opened again after a change of state, before its entries are read. Dialogs are answered
// from a script filled in before the click that asks, and the same script records what was asked.
// Tests that set the mode by hand put it back to 0. The report tests build on the same fixture and
// add report folders on disk.
class ChooserMenus : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
        // Drops whatever was asked while the window came up, so a test that counts dialogs sees
        // only its own.
        dialogs_.Clear();
    }
    void TearDown() override
    {
        // Tests put pointers into the workspace by hand. Both are taken out before the base class
        // tears down, so the window does not end while still holding a test's project file or
        // archive.
        form->Workspace.SetCurrentProjectFile(nullptr);
        form->Workspace.SetOfflineArchive(nullptr);
        MainWindowTest::TearDown();
    }

    // Links a project file with the given number of fields. Linking rebuilds
    // the tree: nodes found before are gone.
    void LinkProject(const std::string& name, int fields)
    {
        // The inner block ends the writing object's life before the window links the file, so the
        // window works from what Save put on disk and not beside a second live object.
        const std::string path = projects_ + "/" + name;
        {
            CQelDatei file(path);
            for (int i = 0; i < fields; ++i)
                EXPECT_TRUE(file.AddField());
            EXPECT_TRUE(file.Save());
        }
        // The answer has to be waiting before the click, because the click itself asks for the
        // file.
        dialogs_.AnswerFile(path);
        form->Button_LinkFile->click();
    }
    QTreeWidgetItem* ProjectNode(const std::string& name) const
    {
        // The caption only has to contain the name, and the first match wins, so names used in one
        // test must not be part of one another. An empty tree gives a null root, which ends the
        // loop at once.
        QTreeWidgetItem* root = form->QELFiles_TreeView->topLevelItem(0);
        for (int i = 0; root && i < root->childCount(); ++i)
            if (GetNodeText(root->child(i)).find(name) != std::string::npos)
                return root->child(i);
        // This marks the test as failed but does not stop it. The caller gets null and has to
        // assert on the node before using it.
        ADD_FAILURE() << "not in the tree: " << name;
        return nullptr;
    }
    void Select(QTreeWidgetItem* node) { form->QELFiles_TreeView->setCurrentItem(node); }
    void OpenMenu(QMenu* menu) { form->MainMenue_ProjectClick(menu); }

    // The enabled state of the project menu's entries, in menu order.
    std::string ProjectEntries() const
    {
        // One character per entry, '+' for enabled. For example "--++++" means the first two
        // entries are off and the four from open onwards are on. A new entry in the list shifts
        // the expected strings of the tests.
        std::string s;
        for (QAction* a : {form->Projekt_Submenu_PRJ_New, form->Projekt_Submenu_PRJ_aus_Terminal,
                           form->Projekt_Submenu_PRJ_Open, form->Projekt_Submenu_PRJ_Rename,
                           form->Projekt_Submenu_PRJ_Clear, form->Projekt_Submenu_PRJ_emptyMF})
            s += a->isEnabled() ? '+' : '-';
        return s;
    }
    // Open, format, rename, delete, close.
    std::string FieldEntries() const
    {
        std::string s;
        for (QAction* a : {form->Messfeld_Submenu_Oeffnen, form->Messfeld_Submenu_Formatieren,
                           form->Messfeld_Submenu_Umbenennen, form->Messfeld_Submenu_Loeschen,
                           form->Messfeld_Submenu_Schliessen})
            s += a->isEnabled() ? '+' : '-';
        return s;
    }

    TMainForm* form = nullptr;
};

TEST_F(ChooserMenus, ProjectAndFieldEntriesFollowModeAndSelection)
{
    LinkProject("p.qel", 2);
    LinkProject("e.qel", 0);
    QTreeWidgetItem* project = ProjectNode("p.qel");
    QTreeWidgetItem* empty = ProjectNode("e.qel");
    ASSERT_TRUE(project && empty);
    // Linking the two files asked for each of them. Those questions are dropped here because the
    // check further down expects that no dialog came up at all.
    dialogs_.Clear();
    QTreeWidgetItem* root = form->QELFiles_TreeView->topLevelItem(0);

    // Nothing below the root: only a new project.
    Select(root);
    OpenMenu(form->MainMenue_Project);
    EXPECT_EQ(form->Pages_FileChoose->currentWidget(), form->PageFileChoose);
    EXPECT_EQ(ProjectEntries(), "+-----");
    EXPECT_EQ(FieldEntries(), "-----");

    // The project file itself: its own entries, no new project.
    Select(project);
    OpenMenu(form->MainMenue_Project);
    EXPECT_EQ(ProjectEntries(), "--++++");
    ASSERT_TRUE(project->childCount() >= 2) << "loading the file adds its fields";

    // A field: the field entries, and none of the project file's.
    Select(project->child(1));
    OpenMenu(form->MainMenue_Project);
    EXPECT_EQ(ProjectEntries(), "------");
    OpenMenu(form->MainMenue_Messfeld);
    // Tree children and fields share one zero-based order: child(1) of the project node must be
    // Fields[1].
    EXPECT_EQ(form->SelectedMessfeld(), form->SelectedProjectFile()->Fields[1]);
    // Opening depends on the field being consistent, so the first character is taken from the
    // field itself: "++++-" for a consistent field, "-+++-" for any other. Close stays off because
    // no field is open.
    EXPECT_EQ(FieldEntries(), std::string(form->SelectedMessfeld()->Consistent ? "+" : "-") + "+++-");
    EXPECT_TRUE(dialogs_.Asked().empty());

    // The field menu on a project file warns: choose a field, or the project is empty.
    const struct {
        QTreeWidgetItem* node;
        int text;
    } warnings[] = {{project, 1468}, {empty, 1467}};
    for (const auto& w : warnings) {
        Select(w.node);
        // Cleared in each round, so that the count of one covers this node's warning alone.
        dialogs_.Clear();
        OpenMenu(form->MainMenue_Messfeld);
        ASSERT_EQ(dialogs_.Asked().size(), 1u);
        EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(w.text));
        EXPECT_EQ(dialogs_.Last().Caption, Optionen->GetText(1007));
        EXPECT_EQ(FieldEntries(), "-----");
    }

    // Another mode: the rules of the open field; opening only in the report mode.
    Select(project->child(0));
    const struct {
        int mode;
        const char* project;
        const char* field;
    } modes[] = {{3, "------", "+----"}, {4, "------", "-----"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        form->Mode = m.mode;
        // One call is expected to leave both sets right: the field entries are compared as well,
        // although only the project menu is opened.
        OpenMenu(form->MainMenue_Project);
        EXPECT_EQ(ProjectEntries(), m.project);
        EXPECT_EQ(FieldEntries(), m.field);
    }
    // A field open in the analysis: format and close it, nothing else.
    form->Mode = 2;
    CQelDatei* openProject = form->SelectedProjectFile();
    // Sets up an open field without running the analysis. File, field and node must belong
    // together: Fields[0] is the field behind child(0).
    form->Workspace.SetCurrentProjectFile(openProject);
    form->Workspace.SetCurrentMessfeld(openProject->Fields[0]);
    form->Workspace.SetCurrentFieldNode(project->child(0));
    OpenMenu(form->MainMenue_Messfeld);
    EXPECT_EQ(FieldEntries(), "-+--+");
    EXPECT_EQ(ProjectEntries(), "------");
    // Field and node are taken back here; the project file stays set until TearDown clears it.
    form->Workspace.SetCurrentMessfeld(nullptr);
    form->Workspace.SetCurrentFieldNode(nullptr);
    form->Mode = 0;
}

TEST_F(ChooserMenus, ProjectFromDeviceDataNeedsImportedFields)
{
    LinkProject("p.qel", 1);
    // The root is selected because a project file or field there would turn the entry off as well.
    // With the same selection but no device file, the test above expects this entry to be off.
    form->QELFiles_TreeView->setCurrentItem(form->QELFiles_TreeView->topLevelItem(0));
    auto device = std::make_unique<CQelDatei>(projects_ + "/buffer.qel");
    device->AddField();
    // The window takes over the device file; the local pointer is null from here on, so the field
    // has to be added before.
    form->SetDeviceFile(std::move(device));
    OpenMenu(form->MainMenue_Project);
    EXPECT_TRUE(form->Projekt_Submenu_PRJ_aus_Terminal->isEnabled());
    // Selection and device file stay as they were, so the mode alone accounts for both entries
    // going off.
    form->Mode = 1;
    OpenMenu(form->MainMenue_Project);
    EXPECT_FALSE(form->Projekt_Submenu_PRJ_aus_Terminal->isEnabled());
    EXPECT_FALSE(form->Projekt_Submenu_PRJ_New->isEnabled());
    form->Mode = 0;
}

TEST_F(ChooserMenus, OpenProjectExpandsTheSelectionWithItsDescendants)
{
    LinkProject("p.qel", 2);
    QTreeWidgetItem* project = ProjectNode("p.qel");
    ASSERT_TRUE(project);
    project->setExpanded(false);
    Select(project);
    // An action that is disabled ignores trigger(). No menu was opened here to enable it, so the
    // test does so itself.
    form->Projekt_Submenu_PRJ_Open->setEnabled(true);
    form->Projekt_Submenu_PRJ_Open->trigger();
    EXPECT_TRUE(project->isExpanded());
    ASSERT_GE(project->childCount(), 1);
    // A field without children has nothing to expand, so it passes either way.
    EXPECT_TRUE(project->child(0)->isExpanded() || project->child(0)->childCount() == 0);

    // Ctrl with the space bar takes the selection away and leaves the focus
    // frame on the node: nothing is selected, nothing expands.
    project->setExpanded(false);
    form->QELFiles_TreeView->setFocus();
    UserKey(form->QELFiles_TreeView, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(form->QELFiles_TreeView->selectedItems().isEmpty());
    ASSERT_EQ(form->QELFiles_TreeView->currentItem(), project);
    form->Projekt_Submenu_PRJ_Open->trigger();
    EXPECT_FALSE(project->isExpanded());
}

TEST_F(ChooserMenus, ArchiveEntriesFollowModeSelectionAndTheLoadedArchive)
{
    const std::string folder = tmp_ / "20130521_143005_Estrich";
    ForceDirectories(folder + "/000000");
    char date[64];
    // Dates count in days, so 0.5 adds twelve hours. Nine decimals keep the time of day to about a
    // tenth of a millisecond.
    std::snprintf(date, sizeof date, "%.9f", EncodeDate(2013, 5, 21) + 0.5);
    WriteTestFile(folder + "/000000/000000.qel",
                  std::string("322 1\r\nA|2|\r\nx|Estrich|0|x|Halle|") + date + "|Quendra|Kim|\r\nx\r\nx\r\nx\r\n");

    // Sent as the menu's own signal, which also covers its connection to the handler; the later
    // steps call the handler directly.
    Q_EMIT form->MainMenue_Archiv->aboutToShow();
    EXPECT_EQ(form->Pages_FileChoose->currentWidget(), form->PageArchiveChoose);
    EXPECT_FALSE(form->Archiv_Submenu_Open->isEnabled());
    EXPECT_FALSE(form->Archiv_Submenu_Unlink->isEnabled());
    EXPECT_FALSE(form->Archiv_Submenu_Close->isEnabled());

    // "add" lets the user choose the folder.
    dialogs_.AnswerFolder(folder);
    form->Archiv_Submenu_Link->trigger();
    QTreeWidgetItem* root = form->Archive_TreeView->topLevelItem(0);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->childCount(), 1);

    form->Archive_TreeView->setCurrentItem(root->child(0));
    for (int mode : {0, 1}) {
        form->Mode = mode;
        form->MainMenue_ArchivClick();
        EXPECT_EQ(form->Archiv_Submenu_Open->isEnabled(), mode == 0) << mode;
        EXPECT_EQ(form->Archiv_Submenu_Unlink->isEnabled(), mode == 0) << mode;
    }
    // Back to the mode that allows both entries; otherwise the checks below would pass because of
    // mode 1 and not because of the lost selection.
    form->Mode = 0;
    // The selection taken away (Ctrl and the space bar), the focus frame
    // stays on the archive: nothing to open or remove.
    form->Archive_TreeView->setFocus();
    UserKey(form->Archive_TreeView, Qt::Key_Space, Qt::ControlModifier);
    ASSERT_TRUE(form->Archive_TreeView->selectedItems().isEmpty());
    form->MainMenue_ArchivClick();
    EXPECT_FALSE(form->Archiv_Submenu_Open->isEnabled());
    EXPECT_FALSE(form->Archiv_Submenu_Unlink->isEnabled());
    // The workspace gets the address of this local object, so it has to live until the close entry
    // has made the window forget it.
    CQelArchiv archive(folder);
    form->Workspace.SetOfflineArchive(&archive);
    form->MainMenue_ArchivClick();
    EXPECT_TRUE(form->Archiv_Submenu_Close->isEnabled());
    // Closing it unloads the analysis, which forgets the archive.
    form->Archiv_Submenu_Close->trigger();
    EXPECT_EQ(form->OfflineArchive(), nullptr);
}

class ReportMenu : public ChooserMenus {
protected:
    void SetUp() override
    {
        ChooserMenus::SetUp();
        reports_ = tmp_ / "reports";
        for (const char* name : {"Report0001_a", "Report0002_b"}) {
            ForceDirectories(reports_ + "/" + name);
            WriteTestFile(reports_ + "/" + name + "/root.rpt", "100||01/01/2020|folder\r\n0\r\n4098\r\n-1\r\n");
        }
        // The folder has to be set, and the reports written, before the tree is filled from it.
        Optionen->ReportFolder = reports_;
        form->Reports->FillReportsTree();
    }
    // Open, new, print, save, delete, close.
    std::string Entries() const
    {
        std::string s;
        for (QAction* a : {form->Report_Submenu_Open, form->Report_Submenu_New, form->Report_Submenu_Print,
                           form->Report_Submenu_Save, form->Report_Submenu_Clear, form->Report_Submenu_Close})
            s += a->isEnabled() ? '+' : '-';
        return s;
    }
    std::string reports_;
};

TEST_F(ReportMenu, EntriesMirrorTheReportButtonsAndOpenTheSelectedReport)
{
    QTreeWidget* tree = form->Reports->Reports_TreeView;
    Q_EMIT form->MainMenue_Report->aboutToShow();
    EXPECT_EQ(Entries(), "++----") << "no printer, no report, nothing selected";

    tree->setCurrentItem(tree->topLevelItem(0)->child(1));
    // Setting the current item is not a click, so the tree's click handler is run by hand to bring
    // the report buttons up to date before the menu mirrors them.
    form->Reports->Reports_TreeViewClick();
    form->MainMenue_ReportClick();
    EXPECT_EQ(Entries(), "+---+-") << "a report selected: delete instead of new";

    form->Report_Submenu_Open->trigger();
    ASSERT_TRUE(form->Reports->CurrentReport);
    // Mode 3 is the one in which the field menu above still allows opening a field.
    EXPECT_EQ(form->Mode, 3);
    EXPECT_EQ(form->Reports->CurrentReport->Folder, reports_ + "/Report0002_b");
    ASSERT_TRUE(tree->currentItem());
    EXPECT_EQ(GetNodeText(tree->currentItem()), "Report0002_b") << "the open report is marked";
    EXPECT_TRUE(IsActiveSheet(form->Reports->PagePrintView));
    form->MainMenue_ReportClick();
    // Counted from 0, position 3 is save and position 5 is close. The other four entries are not
    // checked in this state.
    EXPECT_EQ(Entries().substr(3, 1), "+") << "save follows its button";
    EXPECT_EQ(Entries().substr(5, 1), "+") << "close follows its button";

    form->Report_Submenu_Close->trigger();
    EXPECT_FALSE(form->Reports->CurrentReport);
    EXPECT_EQ(form->Mode, 0);

    // The root alone: nothing to open, and "open" on it only expands it.
    Optionen->ReportFolder = tmp_ / "none";
    form->Reports->FillReportsTree();
    form->MainMenue_ReportClick();
    EXPECT_FALSE(form->Report_Submenu_Open->isEnabled());
    tree->setCurrentItem(tree->topLevelItem(0));
    form->Reports->Reports_TreeViewDblClick();
    EXPECT_FALSE(form->Reports->CurrentReport);
    // The double click takes the current item away from the root, so code that runs after it must
    // expect null here.
    EXPECT_EQ(tree->currentItem(), nullptr);
}

} // namespace
