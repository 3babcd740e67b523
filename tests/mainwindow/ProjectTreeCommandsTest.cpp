// The project tree's commands: renaming in place, deleting fields, layers
// and projects, new projects, a project from the imported data, new empty
// fields with their dimension check, joining and the format dialog.
#include "tests/mainwindow/TreeFixture.h"

#include "views/FormatMessfeldForm.h"

#include <QCheckBox>
#include <QComboBox>

namespace {

class ProjectTreeCommands : public TreeFixture {
protected:
    // One linked project of the given fields, loaded, with its field nodes.
    QTreeWidgetItem* LinkedProject(const std::vector<std::string>& names, int layers = 2)
    {
        path_ = MakeProject(ProjectDir + "/p.qel", names, layers);
        Link(path_);
        Part->FillProjectTree(nullptr);
        EXPECT_TRUE(Prepare(Level1(0)));
        return Level1(0);
    }
    std::string Rename(QTreeWidgetItem* node, const std::string& text)
    {
        std::string S = text;
        Part->TreeViewNodeNameEdited(Tree.get(), node, S);
        return S;
    }
    std::string path_;
};

TEST_F(ProjectTreeCommands, RenamingAProjectFileAddsTheEndingRewritesTheLinkAndRefusesAnExistingTarget)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    EXPECT_EQ(Rename(project, "Renamed"), "Renamed.qel");
    EXPECT_TRUE(FileExists(ProjectDir + "/Renamed.qel"));
    EXPECT_FALSE(FileExists(path_));
    EXPECT_EQ(Optionen->ProjectFileList[0], ProjectDir + "/Renamed.qel");
    EXPECT_EQ(NodeProject(project)->FileName, ProjectDir + "/Renamed.qel");

    EXPECT_EQ(Rename(project, "Upper.QEL"), "Upper.QEL");
    EXPECT_TRUE(FileExists(ProjectDir + "/Upper.QEL"));

    // On this system a rename would replace the other project silently.
    WriteTestFile(ProjectDir + "/Other.qel", "322 0\r\n");
    EXPECT_EQ(Rename(project, "Other.qel"), "Upper.QEL");
    EXPECT_EQ(ReadTestFile(ProjectDir + "/Other.qel"), "322 0\r\n");
    EXPECT_TRUE(FileExists(ProjectDir + "/Upper.QEL"));
    // A name holds no folder.
    EXPECT_EQ(Rename(project, "../Escaped"), "Upper.QEL");
    EXPECT_FALSE(FileExists(Tmp / "Escaped.qel"));
}

TEST_F(ProjectTreeCommands, RenamingAFieldDropsBarsAndAvoidsTheNamesOfOtherFields)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B", "B(1)"});
    struct Case {
        int field;
        const char* typed;
        const char* name;
    };
    const Case cases[] = {
        {0, "Wa|ll", "Wall"},
        {0, "B", "B(2)"},
        {1, "B", "B"},
        {2, "B(2)", "B(2)(1)"},
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* node = project->child(c.field);
        EXPECT_EQ(Rename(node, c.typed), c.name) << c.typed;
        EXPECT_EQ(SelectedProjectFile()->Fields[static_cast<std::size_t>(c.field)]->Name, c.name);
    }
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[0]->Name, "B(2)");
    EXPECT_EQ(reread.Fields[2]->Name, "B(2)(1)");
}

TEST_F(ProjectTreeCommands, RenamingALayerStoresItsName)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    QTreeWidgetItem* layer = project->child(0)->child(1);
    EXPECT_EQ(Rename(layer, "Moist|ure"), "Moisture");
    CQelDatei reread(path_);
    EXPECT_EQ(reread.Fields[0]->Layers[1]->QuantityName, "Moisture");
}

TEST_F(ProjectTreeCommands, EditingIsOfferedOnlyForProjectsFieldsAndLayersInModesThatAllowIt)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    QTreeWidgetItem* field = project->child(0);
    EXPECT_TRUE(Part->TreeViewNodeNameEditing(Tree.get(), project));
    EXPECT_TRUE(Part->TreeViewNodeNameEditing(Tree.get(), field));
    EXPECT_TRUE(Part->TreeViewNodeNameEditing(Tree.get(), field->child(0)));
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), Root()));
    SetNodeKind(field, IMG_OPEN_FIELD);
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), field));
    SetNodeKind(field, IMG_FIELD);
    SetNodeKind(field->child(0), IMG_EMPTY_LAYER);
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), field->child(0)));

    Mode = 2;
    EXPECT_TRUE(Part->TreeViewNodeNameEditing(Tree.get(), field));
    CMessfeld open;
    Workspace.SetCurrentMessfeld(&open);
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), field));
    // A rename that arrives anyway keeps the old caption.
    EXPECT_EQ(Rename(field, "New"), "A");
    EXPECT_EQ(NodeProject(project)->Fields[0]->Name, "A");
    Workspace.SetCurrentMessfeld(nullptr);
    Mode = 1;
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), field));
}

TEST_F(ProjectTreeCommands, DeletingRefusesTheLastFieldAndLayerAndReloadsTheProjectAfterwards)
{
    QTreeWidgetItem* project = LinkedProject({"A"}, 1);
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Dialogs.Last().Text, "The last measurement array cannot be deleted.");
    ASSERT_TRUE(Prepare(project->child(0)->child(0)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Dialogs.Last().Text, "The last data layer cannot be deleted.");
    EXPECT_EQ(CQelDatei(path_).Fields.size(), 1u);
}

TEST_F(ProjectTreeCommands, DeletingAFieldOfTheOpenProjectClosesItAndLoadsTheProjectAgain)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B", "C"}, 1);
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->MMFD_OeffnenClick();
    ASSERT_NE(CurrentMessfeld(), nullptr);
    CQelDatei* before = NodeProject(project);

    Dialogs.AnswerButton(MsgAnswer::Cancel);
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(CQelDatei(path_).Fields.size(), 3u);

    Dialogs.AnswerButton(MsgAnswer::Ok);
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Calls.back(), "close");
    EXPECT_EQ(CurrentMessfeld(), nullptr);
    EXPECT_EQ(CurrentProjectFile(), nullptr);
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "C");
    // The node holds a freshly loaded object of the file.
    EXPECT_EQ(Level1(0), project);
    EXPECT_EQ(NodeKind(project), IMG_LOADED_PROJECT);
    EXPECT_NE(NodeProject(project), nullptr);
    (void)before;
    ASSERT_EQ(project->childCount(), 2);
    EXPECT_EQ(Caption(project->child(1)), "C");
    EXPECT_EQ(GetCaption(UnlinkOrNew), "remove");
}

TEST_F(ProjectTreeCommands, DeletingAFieldOfTheDeviceFileAsksTheImportAndRebuildsTheDeviceTree)
{
    const std::string buffer = MakeProject(Tmp / "buffer.qel", {"D1", "D2"}, 1);
    CQelDatei device(buffer);
    DeviceFile = &device;
    QTreeWidgetItem* root = AddTreeNode(DeviceTree.get(), nullptr, "device", IMG_DEVICE_FILE);
    SetNodeDeviceFile(root, &device);
    AddTreeNode(DeviceTree.get(), root, "D1", IMG_FIELD);
    AddTreeNode(DeviceTree.get(), root, "D2", IMG_FIELD);
    Dialogs.AnswerButton(MsgAnswer::Ok);
    ASSERT_TRUE(Prepare(root->child(1)));
    EXPECT_EQ(SelectedProjectFile(), &device);
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Calls.back(), "device tree");
    EXPECT_EQ(SelectedFieldNode(), nullptr);
    EXPECT_EQ(CQelDatei(buffer).Fields.size(), 1u);
}

TEST_F(ProjectTreeCommands, NewProjectBesideAFileInAFolderAndProjectFromTheImportedData)
{
    ForceDirectories(Tmp / "dir");
    MakeProject(Tmp / "dir/a.qel", {"A"});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    Select(Level1(0)->child(0));
    Part->PRJ_NewClick();
    EXPECT_EQ(ReadTestFile(Tmp / "dir/new_project.qel"), "322 0\r\n");
    ASSERT_EQ(Level1(0)->childCount(), 2);
    EXPECT_EQ(NodeKind(Level1(0)->child(1)), IMG_LOADED_PROJECT);
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 1);

    // Without a buffer file nothing is made.
    Optionen->TerminalBuffer = Tmp / "missing.qel";
    Part->PRJ_aus_TerminalClick();
    EXPECT_EQ(Root()->childCount(), 1);

    Optionen->TerminalBuffer = MakeProject(Tmp / "buffer.qel", {"D1", "D2"});
    Part->PRJ_aus_TerminalClick();
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Caption(Level1(1)), "new_project.qel");
    EXPECT_EQ(NodeKind(Level1(1)), IMG_PROJECT);
    EXPECT_EQ(Level1(1)->childCount(), 2);
    EXPECT_EQ(ReadTestFile(ProjectDir + "/new_project.qel"), ReadTestFile(Tmp / "buffer.qel"));
    EXPECT_EQ(Optionen->ProjectFileList[1], ProjectDir + "/new_project.qel");
}

TEST_F(ProjectTreeCommands, ClearingAProjectInAFolderDeletesItsFileEvenWhenItShowsNoFields)
{
    ForceDirectories(Tmp / "dir");
    WriteTestFile(Tmp / "dir/empty.qel", "322 0\r\n");
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* file = Level1(0)->child(0);
    ASSERT_EQ(Caption(file), "(empty.qel)");
    Select(file);
    Dialogs.AnswerButton(MsgAnswer::Ok);
    Part->PRJ_ClearClick();
    EXPECT_FALSE(FileExists(Tmp / "dir/empty.qel"));
    EXPECT_EQ(Level1(0)->childCount(), 0);
}

TEST(EmptyFieldDimensions, AreCheckedPerKind)
{
    struct Case {
        int kind;
        const char* input;
        bool valid;
    };
    const Case cases[] = {
        {0, "10 * 15", true},     {0, "10 * 15 * 3", false}, {0, "1 * 15", false},  {0, "1001 * 2", false},
        {1, "15 * 8", true},      {1, "1 * 2", true},        {1, "15 * 101", false}, {2, "10 * 15 * 3", true},
        {2, "1 * 5 * 3", false},  {2, "10 * 15", false},     {2, "10 * 15 * 33", false}, {3, "25 * 10 * 3", true},
        {3, "25 * 2 * 3", false}, {3, "x * 10 * 3", false},  {2, "10.9 * 15.2 * 3.7", true},
    };
    for (const Case& c : cases) {
        int a = 0, b = 0, d = 0;
        EXPECT_EQ(CProjectTreePart::CheckFieldDimensions(c.kind, c.input, a, b, d), c.valid)
            << c.kind << " " << c.input;
    }
    int a = 0, b = 0, c = 0;
    CProjectTreePart::CheckFieldDimensions(2, "10.9 * 15.2 * 3.7", a, b, c);
    EXPECT_EQ(a * 10000 + b * 100 + c, 101503);
}

TEST_F(ProjectTreeCommands, NewEmptyFieldTakesOnlyCheckedDimensions)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    Select(project);
    // Kind: the 2D multi-layer field.
    Prompts.push_back([](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(2);
        return 1;
    });
    AnswerInput("1 * 5 * 3", 1);
    // Accept stays disabled after a failed check.
    Prompts.push_back([](TControlBox& box) {
        EXPECT_FALSE(box.Button_Middle->isEnabled());
        EXPECT_NE(GetText(box.Message).find("Inputs were faulty!"), std::string::npos);
        SetText(box.StringInput, "4 * 5 * 2");
        return 1;
    });
    Prompts.push_back([](TControlBox& box) {
        EXPECT_TRUE(box.Button_Middle->isEnabled());
        return 2;
    });
    Part->PRJ_emptyMFClick();
    ASSERT_EQ(project->childCount(), 2);
    QTreeWidgetItem* added = project->child(1);
    EXPECT_EQ(Caption(added), "2D multi layer array");
    ASSERT_EQ(added->childCount(), 2);
    EXPECT_EQ(NodeKind(added->child(0)), IMG_EMPTY_LAYER);
    ASSERT_NE(NodeEmptySize(added->child(0)), nullptr);
    EXPECT_EQ(NodeEmptySize(added->child(0))->Columns, 4);
    EXPECT_EQ(NodeEmptySize(added->child(0))->Rows, 5);
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Columns, 4);
    EXPECT_EQ(reread.Fields[1]->Layers.size(), 2u);
}

TEST_F(ProjectTreeCommands, JoiningAppendsANodeForTheJoinedField)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    Join = [this](CQelDatei* p) { p->AddField(NewField("Joined", 2, 1)); };
    Part->PRJ_JoinMFClick();
    ASSERT_EQ(project->childCount(), 3);
    EXPECT_EQ(Caption(project->child(2)), "Joined");
    EXPECT_EQ(NodeKind(project->child(2)->child(0)), IMG_LAYER);
    EXPECT_EQ(Caption(project), "p.qel");
}

TEST_F(ProjectTreeCommands, FormatDialogSavesThroughItsCallbackAndTheNodeFollowsConsistency)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) {
        form.show();
        SetText(form.Edit_Company, "Quendra");
        form.CheckBox_eintraege_uebernehmen->setChecked(true);
        form.CheckBox_SetDefault->setChecked(true);
        form.activateWindow();
        form.Button_SaveClick();
        form.hide();
    };
    Part->MMFD_FormatierenClick();
    ASSERT_NE(FormatMessfeldForm, nullptr);
    EXPECT_EQ(Optionen->DefaultCompanyName, "Quendra");
    EXPECT_EQ(NodeKind(project->child(0)), IMG_FIELD);
    // The entries went to the other field too, and the project was saved.
    CQelDatei reread(path_);
    EXPECT_EQ(reread.Fields[0]->Company, "Quendra");
    EXPECT_EQ(reread.Fields[1]->Company, "Quendra");
    EXPECT_FALSE(NodeProject(project)->Fields[0]->Modified);

    // Break the field in the dialog: the node shows it.
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) { form.Field->Consistent = false; };
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_FormatierenClick();
    EXPECT_EQ(NodeKind(project->child(1)), IMG_BAD_FIELD);
    delete FormatMessfeldForm;
}

} // namespace
