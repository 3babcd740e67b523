// The project tree: captions of linked paths, field names read from the
// first lines only, loading a project on first use, linking, unlinking, new
// projects, the mouse and opening a field.
#include "tests/mainwindow/TreeFixture.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include "platform/Cp1252.h"
#include "platform/SystemInfo.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>

#include <filesystem>

namespace {

TEST(ProjectTreeRules, LinkCaptionsShowPathsBelowTheRootInFullAndDeeperOnesByTheirLastPart)
{
    struct Case {
        const char* path;
        const char* caption;
        const char* folderCaption;
    };
    const Case cases[] = {
        {"/Proj.qel", "/Proj.qel", "/Proj.qel"},
        {"/Daten/Proj.qel", "Proj.qel", "../Proj.qel"},
        {"/Daten", "/Daten", "/Daten"},
        {"/Daten/", "/Daten", "/Daten"},
        {"/A/B", "B", "../B"},
        {"/A/B/", "B", "../B"},
    };
    for (const Case& c : cases) {
        const std::string caption = CProjectTreePart::LinkCaption(c.path);
        EXPECT_EQ(caption, c.caption) << c.path;
        EXPECT_EQ(CProjectTreePart::FolderCaption(caption, true), c.folderCaption) << c.path;
    }
    EXPECT_EQ(CProjectTreePart::FolderCaption("B", false), "(../B)");
}

class ProjectTree : public TreeFixture {
protected:
    // The tree on the screen with its buttons below the nodes, as in the window.
    void ShowTree()
    {
        int x = 0;
        for (QPushButton* button : {LinkFile, LinkFolder, UnlinkOrNew, CloseAll}) {
            button->setGeometry(x, 740, 95, 30);
            x += 100;
        }
        Tree->show();
        QCoreApplication::processEvents();
    }
    void ClickNode(QTreeWidgetItem* node) { UserClick(Tree->viewport(), Tree->visualItemRect(node).center()); }
    std::string ButtonCaption() const { return GetCaption(UnlinkOrNew); }
};

TEST_F(ProjectTree, HeaderPeekReadsOnlyTheFirstLinesAndShowsOldFilesAsVersion250)
{
    WriteTestFile(Tmp / "new.qel", "322 0\r\n");
    WriteTestFile(Tmp / "old.qel", "3\r\nwhatever\r\nblock\r\n");
    WriteTestFile(Tmp / "cur.qel", "322 2\r\nA|2|B b|7|\r\nbroken block that is never parsed\r\n");
    std::vector<std::string> names;
    EXPECT_FALSE(CProjectTreePart::PeekFieldNames(Tmp / "new.qel", false, names));
    ASSERT_TRUE(CProjectTreePart::PeekFieldNames(Tmp / "old.qel", false, names));
    EXPECT_EQ(names, (std::vector<std::string>{"MF(version250)", "MF(version250)", "MF(version250)"}));
    ASSERT_TRUE(CProjectTreePart::PeekFieldNames(Tmp / "cur.qel", false, names));
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B b"}));
    // Inside a folder the index line decides, whatever the first line says.
    EXPECT_FALSE(CProjectTreePart::PeekFieldNames(Tmp / "old.qel", true, names));
    ASSERT_TRUE(CProjectTreePart::PeekFieldNames(Tmp / "cur.qel", true, names));
    EXPECT_EQ(names.size(), 2u);
}

TEST_F(ProjectTree, FullBuildShowsLinkedFilesFoldersAndMissingLinksInListOrder)
{
    const std::string folder = Tmp / "A/B";
    ForceDirectories(folder);
    MakeProject(folder + "/one.qel", {"F1", "F2"});
    WriteTestFile(folder + "/empty.qel", "322 0\r\n");
    ForceDirectories(Tmp / "A/C");
    const std::string direct = MakeProject(ProjectDir + "/direct.qel", {"X"});
    Link(direct);
    Link(folder);
    Link(Tmp / "A/C");
    Link(Tmp / "gone.qel");
    Link(folder + "/");
    Part->FillProjectTree(nullptr);

    ASSERT_EQ(Root()->childCount(), 5);
    EXPECT_EQ(Caption(Root()), "5 qel-file(s)/folder(s)");
    EXPECT_EQ(NodeImage(Root()), IMG_ROOT);
    EXPECT_EQ(Caption(Level1(0)), "direct.qel");
    EXPECT_EQ(NodeImage(Level1(0)), IMG_PROJECT);
    ASSERT_EQ(Level1(0)->childCount(), 1);
    EXPECT_EQ(Caption(Level1(0)->child(0)), "X");
    EXPECT_EQ(NodeImage(Level1(0)->child(0)), IMG_FIELD);

    EXPECT_EQ(Caption(Level1(1)), "../B");
    EXPECT_EQ(NodeImage(Level1(1)), IMG_FOLDER);
    ASSERT_EQ(Level1(1)->childCount(), 2);
    EXPECT_EQ(Caption(Level1(1)->child(0)), "(empty.qel)");
    EXPECT_EQ(Level1(1)->child(0)->childCount(), 0);
    EXPECT_EQ(Caption(Level1(1)->child(1)), "one.qel");
    EXPECT_EQ(Level1(1)->child(1)->childCount(), 2);

    EXPECT_EQ(Caption(Level1(2)), "(../C)");
    EXPECT_EQ(Caption(Level1(3)), "(" + Tmp / "gone.qel" + ")");
    EXPECT_EQ(NodeImage(Level1(3)), IMG_MISSING);
    // The same folder linked twice gives two nodes.
    EXPECT_EQ(Caption(Level1(4)), "../B");
    EXPECT_TRUE(Root()->isExpanded());
    EXPECT_FALSE(Level1(1)->isExpanded());
}

TEST_F(ProjectTree, LoadingAProjectShowsItsLayersLogsTheLoadAndMarksInconsistentFields)
{
    const std::string path = ProjectDir + "/p.qel";
    {
        CQelDatei project(path);
        project.AddField(NewField("Wall", 2, 2));
        project.AddField(NewField("Floor", 2, 1, 3, 4, true));
        project.AddField(NewField("Raw", 2, 1, 3, 4, false, false));
    }
    Link(path);
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* projectNode = Level1(0);
    ASSERT_EQ(projectNode->childCount(), 3);

    ASSERT_TRUE(Prepare(projectNode->child(1)));
    EXPECT_EQ(NodeImage(projectNode), IMG_LOADED_PROJECT);
    ASSERT_NE(Workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(Workspace.SelectedProjectFile(), NodeProject(projectNode));
    EXPECT_EQ(NodePath(projectNode), nullptr);
    EXPECT_EQ(Workspace.SelectedNodePath(), (std::vector<int>{1}));
    EXPECT_EQ(Workspace.SelectedFieldNode(), projectNode->child(1));

    QTreeWidgetItem* wall = projectNode->child(0);
    ASSERT_EQ(wall->childCount(), 2);
    EXPECT_EQ(NodeImage(wall->child(0)), IMG_LAYER);
    QTreeWidgetItem* floorLayer = projectNode->child(1)->child(0);
    EXPECT_EQ(NodeImage(floorLayer), IMG_EMPTY_LAYER);
    ASSERT_NE(NodeEmptySize(floorLayer), nullptr);
    EXPECT_EQ(NodeEmptySize(floorLayer)->Columns, 3);
    EXPECT_EQ(NodeEmptySize(floorLayer)->Rows, 4);
    EXPECT_EQ(NodeImage(projectNode->child(2)), IMG_BAD_FIELD);

    ASSERT_EQ(VuzLines.size(), 4u);
    EXPECT_EQ(VuzLines[0].rfind("Wall QEL-file was loaded! ", 0), 0u);
    EXPECT_EQ(VuzLines[3].rfind("->formatting error:", 0), 0u);

    // A second command works on the same object.
    CQelDatei* loaded = Workspace.SelectedProjectFile();
    ASSERT_TRUE(Prepare(wall->child(1)));
    EXPECT_EQ(Workspace.SelectedProjectFile(), loaded);
    EXPECT_EQ(Workspace.SelectedNodePath(), (std::vector<int>{1, 0}));
    EXPECT_EQ(Workspace.SelectedFieldNode(), wall);
    EXPECT_FALSE(Prepare(Root()));
}

TEST_F(ProjectTree, TheWorkspaceOwnsALoadedProjectUntilItsNodeGoesAndClosesItsOpenFieldFirst)
{
    const std::string path = ProjectDir + "/p.qel";
    {
        CQelDatei project(path);
        project.AddField(NewField("Wall"));
    }
    Link(path);
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* projectNode = Level1(0);
    ASSERT_TRUE(Prepare(projectNode->child(0)));
    CQelDatei* loaded = NodeProject(projectNode);
    EXPECT_TRUE(Workspace.OwnsProjectFile(loaded));
    // The kind is the node's own: a picture set from elsewhere does not change it.
    projectNode->setIcon(0, QIcon());
    EXPECT_EQ(NodeImage(projectNode), IMG_LOADED_PROJECT);

    Workspace.SetCurrentProjectFile(loaded);
    Workspace.SetCurrentMessfeld(loaded->Fields[0]);
    Workspace.SetCurrentFieldNode(projectNode->child(0));
    Part->FillProjectTree(nullptr);

    EXPECT_EQ(Calls, std::vector<std::string>{"close"});
    EXPECT_EQ(Workspace.CurrentMessfeld(), nullptr);
    EXPECT_EQ(Workspace.CurrentFieldNode(), nullptr);
    EXPECT_EQ(Workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(Workspace.LoadedProjectFileCount(), 0u);
    EXPECT_EQ(NodeImage(Level1(0)), IMG_PROJECT);
}

// A file shown by two nodes (linked itself and lying in a linked folder) is
// held loaded by one of them at a time: a change made through one node is
// not written over by an older copy held by the other.
TEST_F(ProjectTree, AFileShownByTwoNodesIsLoadedOnceSoNoChangeIsWrittenOver)
{
    ForceDirectories(Tmp / "dir");
    const std::string path = MakeProject(Tmp / "dir/p.qel", {"A", "B"});
    Link(Tmp / "dir");
    Link(path);
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* inFolder = Level1(0)->child(0);
    QTreeWidgetItem* linked = Level1(1);
    ASSERT_TRUE(Prepare(inFolder->child(1)));
    ASSERT_TRUE(Prepare(linked->child(0)));
    std::string name = "Renamed";
    Part->TreeViewNodeNameEdited(Tree.get(), linked->child(0), name);
    EXPECT_EQ(name, "Renamed");
    EXPECT_EQ(NodeImage(Level1(0)->child(0)), IMG_PROJECT);
    EXPECT_EQ(Workspace.LoadedProjectFileCount(), 1u);

    inFolder = Level1(0)->child(0);
    ASSERT_EQ(inFolder->childCount(), 2);
    name = "B2";
    Part->TreeViewNodeNameEdited(Tree.get(), inFolder->child(1), name);
    EXPECT_EQ(name, "B2");
    EXPECT_EQ(Caption(inFolder->child(0)), "Renamed");
    EXPECT_EQ(NodeImage(Level1(1)), IMG_PROJECT);
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "Renamed");
    EXPECT_EQ(reread.Fields[1]->Name, "B2");
}

TEST_F(ProjectTree, AProjectThatCannotBeReadIsReportedAndStaysUnloaded)
{
    WriteTestFile(ProjectDir + "/bad.qel", "322 x\r\nA|2|\r\nline\r\n");
    Link(ProjectDir + "/bad.qel");
    Part->FillProjectTree(nullptr);
    EXPECT_FALSE(Prepare(Level1(0)->child(0)));
    EXPECT_EQ(NodeImage(Level1(0)), IMG_PROJECT);
    ASSERT_NE(NodePath(Level1(0)), nullptr);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find("bad.qel"), std::string::npos);
}

// A double click on a field of a damaged project (a start line that does not
// read, a file cut before its index line) or on a file that is no project
// file at all (its first line no number) says that the file is no valid
// file, as opening it from the command line does, and names it; the file
// stays as it was.
TEST_F(ProjectTree, ADamagedProjectOpenedByDoubleClickIsNoValidFile)
{
    const std::string noValidFile = Optionen->GetText(1246);
    for (const char* bytes : {"322 1\r\nA|99999999999|\r\nline\r\n", "322 1\r\n", "\x7f" "ELF\x02\x01\r\n\x01"}) {
        WriteTestFile(ProjectDir + "/bad.qel", bytes);
        Optionen->ProjectFileList.Clear();
        Link(ProjectDir + "/bad.qel");
        Part->FillProjectTree(nullptr);
        ShowTree();
        QTreeWidgetItem* project = Level1(0);
        ASSERT_NE(project, nullptr);
        QTreeWidgetItem* target = project->childCount() > 0 ? project->child(0) : project;
        Tree->expandItem(project);
        QCoreApplication::processEvents();
        Dialogs.Clear();
        ClickNode(target);
        UserDoubleClick(Tree->viewport(), Tree->visualItemRect(target).center());
        ASSERT_EQ(Dialogs.Asked().size(), 1u) << bytes;
        const std::string& text = Dialogs.Last().Text;
        EXPECT_NE(text.find(noValidFile), std::string::npos) << bytes << ": " << text;
        EXPECT_NE(text.find("bad.qel"), std::string::npos) << text;
        EXPECT_EQ(ReadTestFile(ProjectDir + "/bad.qel"), bytes);
    }
}

TEST_F(ProjectTree, NewProjectTakesTheFirstFreeNameAndIsLinked)
{
    WriteTestFile(ProjectDir + "/new_project.qel", "322 0\r\n");
    WriteTestFile(ProjectDir + "/new_project1.qel", "322 0\r\n");
    EXPECT_EQ(CProjectTreePart::NewProjectPath(ProjectDir), ProjectDir + "/new_project2.qel");

    Part->FillProjectTree(nullptr);
    Part->Button_UnlinkOrNewFileOrFolderClick();
    EXPECT_EQ(ReadTestFile(ProjectDir + "/new_project2.qel"), "322 0\r\n");
    ASSERT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Caption(Level1(0)), "new_project2.qel");
    EXPECT_EQ(NodeImage(Level1(0)), IMG_LOADED_PROJECT);
    EXPECT_EQ(Caption(Root()), "1 qel-file(s)/folder(s)");
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_NE(ReadTestFile(ProgDir + COptionen::SettingsFileName).find("new_project2.qel"), std::string::npos);
}

// "add" starts its chooser in the project folder, then where the file the
// user added last lies, also after the program started again; once that
// folder is gone, in the project folder again.
TEST_F(ProjectTree, AddingFilesStartsInTheProjectFolderThenWhereTheLastAddedFileLies)
{
    ForceDirectories(Tmp / "A/B");
    const std::string elsewhere = MakeProject(Tmp / "A/B/one.qel", {"F"});
    const std::string inProjects = MakeProject(ProjectDir + "/two.qel", {"G"});
    Part->FillProjectTree(nullptr);
    ShowTree();
    auto startOfNextAdd = [&](const std::vector<std::string>& chosen) {
        if (chosen.empty())
            Dialogs.AnswerCancel();
        else
            Dialogs.AnswerFiles(chosen);
        UserClick(LinkFile);
        EXPECT_EQ(Dialogs.Last().Kind, DialogKind::OpenFile);
        return Dialogs.Last().File.InitialDir;
    };

    EXPECT_EQ(startOfNextAdd({elsewhere}), Optionen->ProjectPath);
    EXPECT_EQ(startOfNextAdd({}), Tmp / "A/B/");
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);

    // The program starts again with its stored settings.
    delete Optionen;
    Optionen = new COptionen();
    ASSERT_TRUE(Optionen->Ready);
    EXPECT_EQ(startOfNextAdd({}), Tmp / "A/B/");

    std::filesystem::remove_all(Tmp / "A");
    EXPECT_EQ(startOfNextAdd({inProjects}), Optionen->ProjectPath);
    EXPECT_EQ(startOfNextAdd({}), ProjectDir + "/");
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 2);
    EXPECT_TRUE(Dialogs.Problems().empty());
}

// A new folder asked for in a folder that cannot be written: the message
// names the folder and the system's reason, and nothing is linked.
TEST_F(ProjectTree, ANewFolderThatCannotBeMadeIsNamedWithTheReason)
{
    const std::string locked = Tmp / "locked";
    ForceDirectories(locked);
    UnwritableFolder guard(locked);
    if (!guard.Available())
        GTEST_SKIP() << "the folder cannot be locked here";
    Part->FillProjectTree(nullptr);
    ShowTree();
    const int linked = Optionen->ProjectFileList.Count();
    Answer(2);              // create new
    AnswerInput("made", 1); // the name
    Answer(1);              // choose the location
    Dialogs.AnswerFolder(locked);
    Answer(2); // create
    UserClick(LinkFolder);
    EXPECT_FALSE(DirectoryExists(locked + "/made"));
    EXPECT_EQ(Optionen->ProjectFileList.Count(), linked);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Kind, DialogKind::MessageBox);
    EXPECT_NE(Dialogs.Last().Text.find(locked + "/made"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find(SystemErrorText(::geteuid() == 0 ? EROFS : EACCES)), std::string::npos)
        << Dialogs.Last().Text;
}

// Adding a folder, an existing one or a new one, starts the folder choice in
// the project folder, not at the root.
TEST_F(ProjectTree, AddingAFolderStartsItsChoiceInTheProjectFolder)
{
    Part->FillProjectTree(nullptr);
    ShowTree();
    ForceDirectories(Tmp / "Halle");
    // An existing folder.
    Answer(1);
    Dialogs.AnswerFolder(Tmp / "Halle");
    UserClick(LinkFolder);
    ASSERT_EQ(Dialogs.Last().Kind, DialogKind::Folder);
    EXPECT_EQ(Dialogs.Last().Folder.InitialDir, Optionen->ProjectPath);
    // A new folder: its name, then where it goes, then made.
    Answer(2);
    AnswerInput("Keller", 1);
    Answer(1);
    Dialogs.AnswerFolder(Tmp.Path());
    Answer(2);
    UserClick(LinkFolder);
    ASSERT_EQ(Dialogs.Last().Kind, DialogKind::Folder);
    EXPECT_EQ(Dialogs.Last().Folder.InitialDir, Optionen->ProjectPath);
    EXPECT_TRUE(DirectoryExists(Tmp / "Keller"));
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 2);
}

TEST_F(ProjectTree, UnlinkingRemovesTheLinkAtTheNodesIndexAndDeletesTheFileOnlyOnOk)
{
    const std::string a = MakeProject(ProjectDir + "/a.qel", {"F"});
    const std::string b = MakeProject(ProjectDir + "/b.qel", {"F"});
    ForceDirectories(Tmp / "dir");
    Link(Tmp / "dir");
    Link(a);
    Link(Tmp / "dir");
    Link(b);
    Part->FillProjectTree(nullptr);

    Select(Level1(2));
    Part->Button_UnlinkOrNewFileOrFolderClick();
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 3);
    EXPECT_EQ(Optionen->ProjectFileList[0], Tmp / "dir");
    EXPECT_EQ(Optionen->ProjectFileList[2], b);
    EXPECT_EQ(Dialogs.Last().Text, "The link to the selected data was removed.");

    Dialogs.AnswerButton(MsgAnswer::Cancel);
    Select(Level1(1));
    Part->Button_UnlinkOrNewFileOrFolderClick();
    EXPECT_TRUE(FileExists(a));
    Dialogs.AnswerButton(MsgAnswer::Ok);
    Select(Level1(1));
    Part->Button_UnlinkOrNewFileOrFolderClick();
    EXPECT_FALSE(FileExists(b));
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Caption(Root()), "1 qel-file(s)/folder(s)");
    EXPECT_EQ(GetCaption(UnlinkOrNew), "new project");
}

TEST_F(ProjectTree, UnlinkingTheProjectOfTheOpenFieldClosesTheFieldFirst)
{
    const std::string a = MakeProject(ProjectDir + "/a.qel", {"F"}, 1);
    Link(a);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)->child(0)));
    Part->MMFD_OeffnenClick();
    ASSERT_NE(Workspace.CurrentMessfeld(), nullptr);
    ASSERT_EQ(Workspace.CurrentFieldNode(), Level1(0)->child(0));

    Dialogs.AnswerButton(MsgAnswer::Cancel);
    Select(Level1(0));
    Part->Button_UnlinkOrNewFileOrFolderClick();
    EXPECT_EQ(Calls.back(), "close");
    EXPECT_EQ(Workspace.CurrentMessfeld(), nullptr);
    EXPECT_EQ(Workspace.CurrentProjectFile(), nullptr);
    EXPECT_EQ(Workspace.CurrentFieldNode(), nullptr);
    EXPECT_EQ(Workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(Workspace.SelectedFieldNode(), nullptr);
}

TEST_F(ProjectTree, RightClickMenusAppearOnlyWhereAndWhenTheyMay)
{
    ForceDirectories(Tmp / "dir");
    MakeProject(Tmp / "dir/p.qel", {"F", "G"});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    Tree->show();
    ExpandFully(Root());
    auto rightClick = [this](QTreeWidgetItem* node) {
        Part->MessfeldMenue->hide();
        Part->ProjectMenue->hide();
        Part->QELFiles_TreeViewMouseDown(Qt::RightButton, Tree->visualItemRect(node).center());
    };
    QTreeWidgetItem* folder = Level1(0);
    QTreeWidgetItem* project = folder->child(0);
    QTreeWidgetItem* field = project->child(1);

    rightClick(folder);
    EXPECT_FALSE(Part->MessfeldMenue->isVisible() || Part->ProjectMenue->isVisible());
    EXPECT_EQ(GetCaption(UnlinkOrNew), "remove");

    for (int mode : {1, 3, 4}) {
        Mode = mode;
        rightClick(field);
        EXPECT_FALSE(Part->MessfeldMenue->isVisible()) << mode;
    }
    Mode = 2;
    Workspace.SetCurrentMessfeld(NewField("open"));
    rightClick(field);
    EXPECT_FALSE(Part->MessfeldMenue->isVisible());
    delete Workspace.CurrentMessfeld();
    Workspace.SetCurrentMessfeld(nullptr);

    rightClick(field);
    EXPECT_TRUE(Part->MessfeldMenue->isVisible());
    EXPECT_EQ(Workspace.SelectedMessfeld(), Workspace.SelectedProjectFile()->Fields[1]);
    EXPECT_TRUE(Part->MMFD_Oeffnen->isEnabled());

    Mode = 0;
    rightClick(project);
    EXPECT_TRUE(Part->ProjectMenue->isVisible());
    EXPECT_TRUE(Part->PRJ_joinMFs->isEnabled());
    EXPECT_FALSE(Part->PRJ_aus_Terminal->isEnabled());
    Part->ProjectMenue->hide();

    // A press beside the nodes clears the selection.
    Part->QELFiles_TreeViewMouseDown(Qt::LeftButton, QPoint(390, 790));
    EXPECT_EQ(SelectedNode(Tree.get()), nullptr);
    EXPECT_EQ(GetCaption(UnlinkOrNew), "new project");
}

TEST_F(ProjectTree, WhoeverClosesTheOpenFieldItsNodesShowItClosed)
{
    {
        CQelDatei project(ProjectDir + "/p.qel");
        project.AddField(NewField("Multi", 2, 3));
    }
    Link(ProjectDir + "/p.qel");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* multi = Level1(0)->child(0);
    // Loading the file gives the field node its layer nodes.
    ASSERT_TRUE(Prepare(multi));
    ASSERT_EQ(multi->childCount(), 3);
    auto open = [&] {
        ASSERT_TRUE(Prepare(multi->child(1)));
        Part->MMFD_OeffnenClick();
        ASSERT_EQ(Workspace.CurrentFieldNode(), multi);
        ASSERT_EQ(NodeImage(multi), IMG_OPEN_FIELD);
        ASSERT_EQ(NodeImage(multi->child(1)), IMG_SHOWN_LAYER);
    };

    // The main window closes the field: the layers show again what they
    // hold, a layer emptied meanwhile as empty with its matrix size.
    open();
    CMessfeld* field = Workspace.CurrentMessfeld();
    ASSERT_NE(field, nullptr);
    field->Layers[2]->NoValue = true;
    Workspace.CloseField();
    EXPECT_EQ(NodeImage(multi), IMG_FIELD);
    EXPECT_EQ(NodeImage(multi->child(1)), IMG_LAYER);
    EXPECT_EQ(NodeImage(multi->child(2)), IMG_EMPTY_LAYER);
    ASSERT_NE(NodeEmptySize(multi->child(2)), nullptr);
    EXPECT_EQ(NodeEmptySize(multi->child(2))->Columns, 3);
    EXPECT_EQ(NodeEmptySize(multi->child(2))->Rows, 4);
    field->Layers[2]->NoValue = false;

    // The field's project file goes back to its file: the field closes first.
    open();
    Workspace.CloseFieldOf(Workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(NodeImage(multi), IMG_FIELD);
    EXPECT_EQ(NodeImage(multi->child(1)), IMG_LAYER);
    EXPECT_EQ(NodeImage(multi->child(2)), IMG_LAYER);
}

TEST_F(ProjectTree, OpeningActsByTheActiveControlSheetAndMarksTheOpenNodes)
{
    {
        CQelDatei project(ProjectDir + "/p.qel");
        project.AddField(NewField("Single", 2, 1));
        project.AddField(NewField("Multi", 2, 3));
    }
    Link(ProjectDir + "/p.qel");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* single = Level1(0)->child(0);
    QTreeWidgetItem* multi = Level1(0)->child(1);

    // A field of several layers opens only from a layer node.
    ASSERT_TRUE(Prepare(multi));
    Part->MMFD_OeffnenClick();
    EXPECT_TRUE(Calls.empty());
    ASSERT_TRUE(Prepare(multi->child(2)));
    Part->MMFD_OeffnenClick();
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0], "show 1 2");
    EXPECT_EQ(Calls[1], "sheets");
    EXPECT_EQ(Workspace.CurrentFieldNode(), multi);
    EXPECT_EQ(NodeImage(multi), IMG_OPEN_FIELD);
    EXPECT_EQ(NodeImage(multi->child(2)), IMG_SHOWN_LAYER);
    EXPECT_FALSE(LinkFile->isEnabled() || LinkFolder->isEnabled() || UnlinkOrNew->isEnabled());
    // The open field's node is the selected field node when it is chosen again.
    Workspace.SetSelectedFieldNode(nullptr);
    ASSERT_TRUE(Prepare(multi));
    EXPECT_EQ(Workspace.SelectedFieldNode(), multi);

    // Another field on the analysis sheet: the previous node goes back.
    Sheet = CProjectTreePart::SheetOfflineAnalyse;
    ASSERT_TRUE(Prepare(single));
    Part->MMFD_OeffnenClick();
    EXPECT_EQ(Calls.back(), "analyse 0 0");
    EXPECT_EQ(NodeImage(multi), IMG_FIELD);
    EXPECT_EQ(NodeImage(multi->child(2)), IMG_LAYER);
    EXPECT_EQ(NodeImage(single), IMG_OPEN_FIELD);

    // On the recording sheet nothing opens; only the project and archive change.
    Sheet = CProjectTreePart::SheetMonitor;
    Calls.clear();
    Workspace.SetCurrentProjectFile(nullptr);
    ASSERT_TRUE(Prepare(single));
    Part->MMFD_OeffnenClick();
    EXPECT_TRUE(Calls.empty());
    EXPECT_EQ(Workspace.CurrentProjectFile(), Workspace.SelectedProjectFile());
}

// By keyboard alone: the arrow keys choose a field, the menu key calls up
// its menu as a right click does, and Enter opens it as a double click does.
TEST_F(ProjectTree, TheKeyboardChoosesOpensAndCallsUpTheMenuOfAField)
{
    {
        CQelDatei project(ProjectDir + "/p.qel");
        project.AddField(NewField("Single", 2, 1));
        project.AddField(NewField("Other", 2, 1));
    }
    Link(ProjectDir + "/p.qel");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* project = Level1(0);
    ASSERT_TRUE(Prepare(project));
    ExpandFully(project);
    FocusOn(Tree.get());
    Tree->setCurrentItem(project);
    UserKey(Tree.get(), Qt::Key_Down);
    QTreeWidgetItem* single = project->child(0);
    ASSERT_EQ(Tree->currentItem(), single);

    UserKey(Tree.get(), Qt::Key_Menu);
    EXPECT_TRUE(Part->MessfeldMenue->isVisible());
    EXPECT_EQ(Workspace.SelectedMessfeld(), Workspace.SelectedProjectFile()->Fields[0]);
    Part->MessfeldMenue->hide();

    FocusOn(Tree.get());
    UserKey(Tree.get(), Qt::Key_Return);
    ASSERT_FALSE(Calls.empty());
    EXPECT_EQ(Workspace.CurrentFieldNode(), single);
}

TEST_F(ProjectTree, OpeningAFieldWithoutLayersOrAnInconsistentOneAsksFirst)
{
    {
        CQelDatei project(ProjectDir + "/p.qel");
        project.AddField(NewField("Raw", 2, 1, 3, 4, false, false));
        project.AddField(NewField("Other", 2, 1));
    }
    Link(ProjectDir + "/p.qel");
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)->child(0)));
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->MMFD_OeffnenClick();
    EXPECT_EQ(Dialogs.Last().Caption, "formatting error");
    EXPECT_EQ(NodeImage(Level1(0)->child(0)), IMG_BAD_FIELD);
    EXPECT_TRUE(Calls.empty());

    CMessfeld* other = Workspace.SelectedProjectFile()->Fields[1];
    other->Layers.clear();
    other->CurrentLayer = nullptr;
    other->CurrentLayerIndex = -1;
    // Before version 320 a field without layers is reported; later ones open nothing.
    other->Version = 300;
    ASSERT_TRUE(Prepare(Level1(0)->child(1)));
    Part->MMFD_OeffnenClick();
    EXPECT_EQ(Dialogs.Last().Text, "The measurement array contains no data layers!");
}

TEST_F(ProjectTree, UpdateAddsNewFilesAndFieldsWithoutRemovingAnything)
{
    ForceDirectories(Tmp / "dir");
    const std::string a = MakeProject(Tmp / "dir/a.qel", {"F"});
    Link(Tmp / "dir");
    Link(Tmp / "gone.qel");
    Part->FillProjectTree(nullptr);
    ASSERT_EQ(Level1(0)->childCount(), 1);

    MakeProject(Tmp / "dir/b.qel", {"X", "Y"});
    {
        CQelDatei project(a);
        project.AddField(NewField("G"));
    }
    EXPECT_TRUE(Part->UpdateProjectTreeNode());
    QTreeWidgetItem* folder = Level1(0);
    ASSERT_EQ(folder->childCount(), 2);
    EXPECT_EQ(Caption(folder->child(0)->child(1)), "G");
    EXPECT_EQ(Caption(folder->child(1)), "b.qel");
    EXPECT_EQ(folder->child(1)->childCount(), 2);
    EXPECT_EQ(Caption(folder), "../dir");
    EXPECT_EQ(Root()->childCount(), 2);
}

// A linked file missing when the tree was built and there at the next update
// shows in the node of its link, so the node of every later link still
// unlinks its own link.
TEST_F(ProjectTree, ALinkedFileThatAppearsLaterShowsInTheNodeOfItsLink)
{
    const std::string late = ProjectDir + "/late.qel";
    const std::string other = MakeProject(ProjectDir + "/other.qel", {"F"});
    Link(late);
    Link(other);
    Part->FillProjectTree(nullptr);
    ASSERT_EQ(NodeImage(Level1(0)), IMG_MISSING);

    MakeProject(late, {"L"});
    EXPECT_TRUE(Part->UpdateProjectTreeNode());
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Caption(Level1(0)), "late.qel");
    EXPECT_EQ(NodeImage(Level1(0)), IMG_PROJECT);
    ASSERT_EQ(Level1(0)->childCount(), 1);
    EXPECT_EQ(Caption(Level1(0)->child(0)), "L");

    // A new project's node is the third; unlinking it removes its own link.
    Select(Root());
    Part->Button_UnlinkOrNewFileOrFolderClick();
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 3);
    ASSERT_EQ(Root()->childCount(), 3);
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    Select(Level1(2));
    Part->Button_UnlinkOrNewFileOrFolderClick();
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 2);
    EXPECT_EQ(Optionen->ProjectFileList[0], late);
    EXPECT_EQ(Optionen->ProjectFileList[1], other);
}

// A loaded project whose file gained fields from outside the tree (the
// recording's save) takes them over, keeping its own field objects; a file
// written over with other fields is taken as it is.
TEST_F(ProjectTree, UpdateTakesFieldsAppendedToTheFileOfALoadedProject)
{
    const std::string path = MakeProject(Tmp / "p.qel", {"A"});
    Link(path);
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* node = Level1(0);
    ASSERT_TRUE(Prepare(node));
    CQelDatei* loaded = Workspace.SelectedProjectFile();
    CMessfeld* first = loaded->Fields[0];
    {
        CQelDatei project(path);
        project.AddField(NewField("R"));
    }
    EXPECT_TRUE(Part->UpdateProjectTreeNode());
    ASSERT_EQ(loaded->Fields.size(), 2u);
    EXPECT_EQ(loaded->Fields[0], first) << "the loaded field stays the same object";
    EXPECT_EQ(loaded->Fields[1]->Name, "R");
    ASSERT_EQ(node->childCount(), 2);
    EXPECT_EQ(Caption(node->child(1)), "R");

    // The file written over by another project of other fields: the loaded
    // project shows what the file holds, so no later save writes the old
    // fields back over it.
    MakeProject(Tmp / "other.qel", {"X", "Y", "Z"});
    WriteTestFile(path, ReadTestFile(Tmp / "other.qel"));
    EXPECT_TRUE(Part->UpdateProjectTreeNode());
    EXPECT_EQ(loaded->Fields.size(), 3u);
    ASSERT_EQ(node->childCount(), 3);
    EXPECT_EQ(Caption(node->child(2)), "Z");
}


// Mouse events as the window system delivers them to a tree's viewport.
void SendMouse(QTreeWidget* tree, QEvent::Type type, QTreeWidgetItem* node)
{
    const QPointF at = tree->visualItemRect(node).center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, tree->viewport()->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(tree->viewport(), &event);
}

void Click(QTreeWidget* tree, QTreeWidgetItem* node)
{
    SendMouse(tree, QEvent::MouseButtonPress, node);
    SendMouse(tree, QEvent::MouseButtonRelease, node);
}

void DoubleClick(QTreeWidget* tree, QTreeWidgetItem* node)
{
    Click(tree, node);
    SendMouse(tree, QEvent::MouseButtonDblClick, node);
    SendMouse(tree, QEvent::MouseButtonRelease, node);
}

TEST_F(ProjectTree, ClicksNeverStartARenameOnlyTheRenameCommandsDo)
{
    // A rename delayed by a click would start at the next message processing.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(0);
    MakeProject(ProjectDir + "/p.qel", {"A", "B"}, 1);
    Link(ProjectDir + "/p.qel");
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    Tree->show();
    Tree->expandAll();
    DeviceTree->addTopLevelItem(new CTreeNode(TreeNodeKind::ProjectFile, "buffer.qel", TreeNodeState::Loaded));
    DeviceTree->topLevelItem(0)->addChild(new CTreeNode(TreeNodeKind::Field, "D"));
    DeviceTree->show();
    DeviceTree->expandAll();
    auto editing = [](QTreeWidget* tree) {
        QCoreApplication::processEvents();
        bool open = false;
        for (QLineEdit* editor : tree->viewport()->findChildren<QLineEdit*>()) {
            if (!editor->isVisible())
                continue;
            open = true;
            tree->itemDelegate()->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        }
        QCoreApplication::processEvents();
        return open;
    };

    struct Case {
        const char* name;
        QTreeWidget* tree;
        QTreeWidgetItem* node;
        std::function<void(QTreeWidget*, QTreeWidgetItem*)> mouse;
    };
    const Case cases[] = {
        {"click on a field", Tree.get(), Level1(0)->child(1), Click},
        {"click on the selected field", Tree.get(), Level1(0)->child(1), Click},
        {"click on the selected project", Tree.get(), Level1(0), [](QTreeWidget* t, QTreeWidgetItem* n) {
             Click(t, n);
             Click(t, n);
         }},
        {"double click on a field", Tree.get(), Level1(0)->child(0), DoubleClick},
        {"double click on the selected field", Tree.get(), Level1(0)->child(0), DoubleClick},
        {"click on the selected device field", DeviceTree.get(), DeviceTree->topLevelItem(0)->child(0),
         [](QTreeWidget* t, QTreeWidgetItem* n) {
             Click(t, n);
             Click(t, n);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.mouse(c.tree, c.node);
        EXPECT_FALSE(editing(c.tree));
    }
    // The double clicks opened their field.
    EXPECT_EQ(Calls, (std::vector<std::string>{"show 0 0", "sheets", "show 0 0", "sheets"}));

    // The rename commands still edit in place.
    ASSERT_TRUE(Prepare(Level1(0)->child(1)));
    Part->MMFD_UmbenennenClick();
    EXPECT_TRUE(editing(Tree.get()));
    hints->setMouseDoubleClickInterval(interval);
}

TEST_F(ProjectTree, TheNewOrRemoveButtonNamesWhatItDoesForTheSelectionHoweverItChanges)
{
    const std::string a = MakeProject(ProjectDir + "/a.qel", {"F"});
    Link(a);
    Part->FillProjectTree(nullptr);
    ShowTree();
    const std::string newProject = Optionen->GetText(1711);
    const std::string remove = Optionen->GetText(1705);

    // From the root to the project with the arrow key: the button offers the
    // removal, and a click removes the link (the file stays on Cancel).
    ClickNode(Root());
    EXPECT_EQ(ButtonCaption(), newProject);
    UserKey(Tree.get(), Qt::Key_Down);
    ASSERT_EQ(SelectedNode(Tree.get()), Level1(0));
    EXPECT_EQ(ButtonCaption(), remove);
    Dialogs.AnswerButton(MsgAnswer::Cancel);
    UserClick(UnlinkOrNew);
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 0);
    EXPECT_TRUE(FileExists(a));
    EXPECT_EQ(ButtonCaption(), newProject);

    // A linked folder rebuilds the tree with nothing selected: the button
    // offers a new project, and a click makes one.
    ForceDirectories(Tmp / "dir");
    Link(a);
    Part->FillProjectTree(nullptr);
    ClickNode(Level1(0));
    EXPECT_EQ(ButtonCaption(), remove);
    Answer(1);
    Dialogs.AnswerFolder(Tmp / "dir");
    UserClick(LinkFolder);
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 2);
    EXPECT_EQ(SelectedNode(Tree.get()), nullptr);
    EXPECT_EQ(ButtonCaption(), newProject);
    UserClick(UnlinkOrNew);
    EXPECT_TRUE(FileExists(ProjectDir + "/new_project.qel"));
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 3);
    EXPECT_TRUE(FileExists(a));
}

TEST_F(ProjectTree, ANewProjectThatCannotBeWrittenNamesTheFileAndTheReasonAndAddsNothing)
{
    // A project folder that is a file: no user, root included, can write into it.
    const std::string blocked = Tmp / "not_a_folder";
    WriteTestFile(blocked, "kept");
    Optionen->ProjectPath = blocked;
    Part->FillProjectTree(nullptr);
    ShowTree();
    ClickNode(Root());
    UserClick(UnlinkOrNew);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(blocked + "/new_project.qel"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("Not a directory"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(Root()->childCount(), 0);
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 0);
    EXPECT_EQ(ReadTestFile(blocked), "kept");
}

// A new folder is named as the user types it, a character beyond
// Windows-1252 too (a folder's name is a file name, which the system holds
// whatever it is), not with a "?" in its place; the input shows the place
// chosen for it as the system names it.
TEST_F(ProjectTree, ANewFolderKeepsANameBeyondWindows1252)
{
    const std::string place = Tmp / "Bau \xC3\xA4 \xC5\x91"; // UTF-8 on disk
    ForceDirectories(place);
    const QString name = QString::fromUtf8("Halle \xC5\x91");
    ShowTree();
    Answer(2); // a new folder
    Prompts.push_back([name](TControlBox& box) {
        UserClick(box.StringInput);
        UserKey(box.StringInput, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(box.StringInput, name);
        return 1; // confirm the name
    });
    Answer(1); // choose the place
    Dialogs.AnswerFolder(FileNameToAnsi(place));
    QString shown;
    Prompts.push_back([&shown](TControlBox& box) {
        shown = box.StringInput->text();
        return 2; // make the folder
    });
    UserClick(LinkFolder);
    const std::string made = place + "/Halle \xC5\x91";
    EXPECT_EQ(shown, QString::fromUtf8(made));
    EXPECT_TRUE(std::filesystem::is_directory(made));
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_EQ(Optionen->ProjectFileList[0], FileNameToAnsi(made));
}

} // namespace
