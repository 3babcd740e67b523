// Drag and drop in the project tree: fields between projects with the
// version rules, layers into empty layers, project files into folders, and
// drags from the device-data tree that always copy.
#include "tests/mainwindow/TreeFixture.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LowMemory.h"

#include "data/ReadFailure.h"

#include "platform/Clock.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>

#include <cerrno>
#include <malloc.h>
#include <sys/stat.h>

namespace {

class ProjectTreeDragDrop : public TreeFixture {
protected:
    // Two linked projects, "src.qel" and "dst.qel", their fields as given.
    void TwoProjects(const std::vector<CMessfeld*>& source, const std::vector<CMessfeld*>& target, int targetVersion = 322)
    {
        src_ = ProjectDir + "/src.qel";
        dst_ = ProjectDir + "/dst.qel";
        {
            CQelDatei s(src_);
            for (CMessfeld* f : source)
                s.AddField(f);
            CQelDatei d(dst_);
            d.Version = targetVersion;
            // A project of the older format holds fields of that format.
            for (CMessfeld* f : target) {
                if (targetVersion == 300)
                    f->Version = 300;
                d.AddField(f);
            }
            d.Save();
        }
        Link(src_);
        Link(dst_);
        Part->FillProjectTree(nullptr);
    }
    // Drags node of source onto target and drops it, as the mouse would.
    bool Drag(QTreeWidgetItem* node, QTreeWidgetItem* target)
    {
        Select(node);
        const bool accepted = Part->DragOverNode(node->treeWidget(), target);
        if (accepted)
            Part->DropOnNode(node->treeWidget(), target);
        return accepted;
    }
    // The device data tree showing device, read from the device, with a
    // node for each of its fields D1 and D2, as the import shows it.
    QTreeWidgetItem* ShowDeviceData(CQelDatei& device)
    {
        QTreeWidgetItem* root = AddTreeNode(DeviceTree.get(), nullptr, "device", TreeNodeKind::DeviceFile);
        SetNodeDeviceFile(root, &device);
        AddTreeNode(DeviceTree.get(), root, "D1", TreeNodeKind::Field);
        AddTreeNode(DeviceTree.get(), root, "D2", TreeNodeKind::Field);
        return root;
    }
    // The next question waits for the user as in the program. While it
    // shows, the user clicks the level-1 node at index and the tree's unlink
    // button, then answers "copy" or "move" with the box's own button.
    std::unique_ptr<WhenShown> UnlinkWhileAsked(int index, bool move)
    {
        Part->WaitForPrompt = [] { return ControlBox->WaitForResult(); };
        for (QPushButton* other : {LinkFile, LinkFolder, CloseAll})
            other->hide();
        UnlinkOrNew->move(0, 700);
        Tree->show();
        QApplication::processEvents();
        const QPoint at = Tree->visualItemRect(Level1(index)).center();
        reached_ = true;
        TControlBox* box = ControlBox;
        return std::make_unique<WhenShown>(box, [=, this](QWidget*) {
            UserClick(Tree->viewport(), at);
            UserClick(UnlinkOrNew);
            QPushButton* answer = move ? box->Button_Middle : box->Button_Left;
            UserClick(answer);
            if (box->ResultCode == 0) {
                reached_ = false;
                box->Button_Click(answer);
            }
        });
    }
    std::string src_;
    std::string dst_;
    bool reached_ = true;
};

TEST_F(ProjectTreeDragDrop, CopyingAFieldFollowsTheVersionRulesAndWarnsWhenItCannotBeStoredAs300)
{
    CMessfeld* single = NewField("Single", 0, 1);
    CMessfeld* two = NewField("Two", 2, 2);
    TwoProjects({single, two}, {NewField("T", 0, 1)}, 300);
    QTreeWidgetItem* target = Level1(1);

    Prompts.push_back([](TControlBox& box) {
        EXPECT_EQ(GetText(box.Message).find("Attention"), std::string::npos);
        return 1;
    });
    EXPECT_TRUE(Drag(Level1(0)->child(0), target));
    Prompts.push_back([](TControlBox& box) {
        EXPECT_EQ(GetText(box.Message).rfind("Attention: the target project has the older format 300.", 0), 0u);
        return 1;
    });
    EXPECT_TRUE(Drag(Level1(0)->child(1), target));

    CQelDatei reread(dst_);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[1]->Name, "Single");
    // The field that keeps its version takes the file to the current
    // version, the only one that reads both back as written.
    EXPECT_EQ(reread.Version, 322);
    EXPECT_EQ(NodeProject(target)->Fields[1]->Version, 322);
    EXPECT_EQ(NodeProject(target)->Fields[2]->Version, 322);
    ASSERT_EQ(target->childCount(), 3);
    EXPECT_EQ(Caption(target->child(2)), "Two");
    EXPECT_EQ(target->child(2)->childCount(), 2);
    EXPECT_EQ(Caption(target), "dst.qel");
    // A copy leaves the source as it was.
    EXPECT_EQ(CQelDatei(src_).Fields.size(), 2u);
}

TEST_F(ProjectTreeDragDrop, AFieldOfVersion300BecomesVersion322InANewerProject)
{
    TwoProjects({NewField("Old", 0, 1), NewField("Other", 0, 1)}, {NewField("T", 0, 1)});
    {
        CQelDatei s(src_);
        s.Version = 300;
        s.Save();
    }
    Part->FillProjectTree(nullptr);
    Answer(1);
    EXPECT_TRUE(Drag(Level1(0)->child(0), Level1(1)));
    EXPECT_EQ(NodeProject(Level1(1))->Fields.back()->Version, 322);
}

TEST_F(ProjectTreeDragDrop, MovingIsOfferedOnlyWithSeveralFieldsAndIntoTheOwnProjectRenames)
{
    TwoProjects({NewField("Only", 2, 1)}, {NewField("A", 2, 1), NewField("B", 2, 1)});
    Prompts.push_back([](TControlBox& box) {
        EXPECT_FALSE(box.Button_Middle->isEnabled());
        return 3;
    });
    EXPECT_TRUE(Drag(Level1(0)->child(0), Level1(1)));
    EXPECT_EQ(CQelDatei(dst_).Fields.size(), 2u);

    // Move A within its own project: it comes back as A(1) at the end.
    QTreeWidgetItem* dst = Level1(1);
    Prompts.push_back([](TControlBox& box) {
        EXPECT_TRUE(box.Button_Middle->isEnabled());
        return 2;
    });
    EXPECT_TRUE(Drag(dst->child(0), dst));
    CQelDatei reread(dst_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "B");
    EXPECT_EQ(reread.Fields[1]->Name, "A(1)");
    ASSERT_EQ(dst->childCount(), 2);
    EXPECT_EQ(Caption(dst->child(1)), "A(1)");
    EXPECT_EQ(SelectedNode(Tree.get()), dst);
}

// While the copy/move question shows, another program appends a field of the
// dragged field's name to the target: the copy takes the next free name
// beside it, so the target never holds two fields of one name.
TEST_F(ProjectTreeDragDrop, ACopyNeverTakesANameTheTargetGainedWhileAsked)
{
    TwoProjects({NewField("Wall", 2, 1), NewField("X", 2, 1)}, {NewField("T", 2, 1)});
    Prompts.push_back([this](TControlBox&) {
        CQelDatei other(dst_);
        EXPECT_TRUE(other.AddField(NewField("Wall", 2, 1)));
        return 2; // move
    });
    EXPECT_TRUE(Drag(Level1(0)->child(0), Level1(1)));
    std::vector<std::string> names;
    for (const CMessfeld* field : CQelDatei(dst_).Fields)
        names.push_back(field->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"T", "Wall", "Wall(1)"}));
    ASSERT_EQ(Level1(1)->childCount(), 3);
    EXPECT_EQ(Caption(Level1(1)->child(2)), "Wall(1)");
    // The moved field left its own project.
    ASSERT_EQ(CQelDatei(src_).Fields.size(), 1u);
    EXPECT_EQ(CQelDatei(src_).Fields[0]->Name, "X");
}

// The same file shown twice (in a linked folder and linked itself): a field
// moved from one of its nodes onto the other lands in the one loaded copy
// and is not lost when the move deletes the original.
TEST_F(ProjectTreeDragDrop, MovingAFieldOntoAnotherNodeOfItsOwnFileKeepsIt)
{
    ForceDirectories(Tmp / "dir");
    const std::string path = MakeProject(Tmp / "dir/p.qel", {"A", "B"}, 1);
    Link(Tmp / "dir");
    Link(path);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(1)));
    Answer(2);
    EXPECT_TRUE(Drag(Level1(0)->child(0)->child(0), Level1(1)));
    CQelDatei reread(path);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "B");
    EXPECT_EQ(reread.Fields[1]->Name, "A(1)");
    EXPECT_EQ(Workspace.LoadedProjectFileCount(), 1u);
}

// While the copy-or-move question waits, a click on the source project and
// on the unlink button does nothing: the project the question is about stays
// linked and loaded, and the answer writes the dragged field.
TEST_F(ProjectTreeDragDrop, TheSourceProjectCannotBeUnlinkedWhileAFieldDropAsks)
{
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        RemoveTestFile(ProjectDir + "/src.qel");
        RemoveTestFile(ProjectDir + "/dst.qel");
        Optionen->ProjectFileList.Clear();
        TwoProjects({NewField("A", 2, 2), NewField("B", 0, 1)}, {NewField("T", 2, 1)});
        Dialogs.Clear();
        auto user = UnlinkWhileAsked(0, move);
        EXPECT_TRUE(Drag(Level1(0)->child(0), Level1(1)));
        user.reset();
        EXPECT_TRUE(reached_);
        EXPECT_TRUE(Dialogs.Asked().empty());
        EXPECT_EQ(Optionen->ProjectFileList.Count(), 2);
        ASSERT_EQ(Root()->childCount(), 2);
        EXPECT_EQ(Caption(Level1(0)), "src.qel");

        CQelDatei written(dst_);
        ASSERT_EQ(written.Fields.size(), 2u);
        const CMessfeld* copy = written.Fields[1];
        EXPECT_EQ(copy->Name, "A");
        ASSERT_EQ(copy->Layers.size(), 2u);
        EXPECT_EQ(copy->Layers[0]->Values[2][3], 100);
        EXPECT_EQ(copy->Layers[1]->Values[2][3], 101);
        CQelDatei source(src_);
        ASSERT_EQ(source.Fields.size(), move ? 1u : 2u);
        EXPECT_EQ(source.Fields.back()->Name, "B");
        EXPECT_EQ(Level1(0)->childCount(), move ? 1 : 2);
    }
}

// The same for a project file dropped onto a linked folder: the dragged
// project stays linked while the question waits, and the answer copies or
// moves that file.
TEST_F(ProjectTreeDragDrop, TheDraggedProjectCannotBeUnlinkedWhileAFileDropAsks)
{
    ForceDirectories(Tmp / "dir");
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        for (const std::string& file : {Tmp / "dir/src.qel", ProjectDir + "/src.qel", ProjectDir + "/dst.qel"})
            RemoveTestFile(file);
        Optionen->ProjectFileList.Clear();
        TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
        Link(Tmp / "dir");
        Part->FillProjectTree(nullptr);
        Dialogs.Clear();
        auto user = UnlinkWhileAsked(0, move);
        EXPECT_TRUE(Drag(Level1(0), Level1(2)));
        user.reset();
        EXPECT_TRUE(reached_);
        EXPECT_TRUE(Dialogs.Asked().empty());
        CQelDatei written(Tmp / "dir/src.qel");
        ASSERT_EQ(written.Fields.size(), 1u);
        EXPECT_EQ(written.Fields[0]->Name, "A");
        EXPECT_EQ(FileExists(src_), !move);
        EXPECT_EQ(Optionen->ProjectFileList.Count(), move ? 2 : 3);
        ASSERT_EQ(Root()->childCount(), move ? 2 : 3);
        EXPECT_EQ(Caption(Level1(0)), move ? "dst.qel" : "src.qel");
    }
}

TEST_F(ProjectTreeDragDrop, TheOpenFieldCannotBeDragged)
{
    TwoProjects({NewField("A", 2, 1), NewField("B", 2, 1)}, {NewField("T", 2, 1)});
    ASSERT_TRUE(Prepare(Level1(0)->child(0)));
    Part->MMFD_OeffnenClick();
    ASSERT_NE(Workspace.CurrentMessfeld(), nullptr);
    EXPECT_FALSE(Drag(Level1(0)->child(0), Level1(1)));
    EXPECT_EQ(CQelDatei(src_).Fields.size(), 2u);
    EXPECT_EQ(CQelDatei(dst_).Fields.size(), 1u);
}

TEST_F(ProjectTreeDragDrop, FieldsFromTheDeviceTreeAreAlwaysCopiedWithoutAPrompt)
{
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    CQelDatei device(MakeProject(Tmp / "buffer.qel", {"D1", "D2"}, 1));
    QTreeWidgetItem* root = ShowDeviceData(device);
    EXPECT_TRUE(Drag(root->child(1), Level1(1)));
    EXPECT_EQ(CQelDatei(dst_).Fields.back()->Name, "D2");
    EXPECT_EQ(device.Fields.size(), 2u);
    EXPECT_EQ(root->childCount(), 2);
    // Neither a folder nor another tree's field onto the device tree's root.
    EXPECT_FALSE(Part->DragOverNode(DeviceTree.get(), Root()));
    EXPECT_FALSE(Part->DragOverNode(nullptr, Level1(1)));
}

TEST_F(ProjectTreeDragDrop, ALayerFillsOnlyAnEmptyLayerThatIsLargeEnough)
{
    // Onto the second layer, and onto the first: the layer a freshly loaded
    // field holds in its working matrix, which the save stores first.
    for (const int layer : {1, 0}) {
        SCOPED_TRACE("target layer " + std::to_string(layer));
        RemoveTestFile(ProjectDir + "/src.qel");
        RemoveTestFile(ProjectDir + "/dst.qel");
        Optionen->ProjectFileList.Clear();
        TwoProjects({NewField("Src", 2, 1, 3, 4)},
                    {NewField("Small", 2, 1, 2, 4, true), NewField("Large", 2, 2, 5, 6, true)});
        ASSERT_TRUE(Prepare(Level1(0)->child(0)));
        ASSERT_TRUE(Prepare(Level1(1)->child(0)));
        QTreeWidgetItem* sourceLayer = Level1(0)->child(0)->child(0);
        QTreeWidgetItem* small = Level1(1)->child(0)->child(0);
        QTreeWidgetItem* large = Level1(1)->child(1)->child(layer);
        ASSERT_EQ(NodeImage(small), IMG_EMPTY_LAYER);
        ASSERT_EQ(NodeImage(large), IMG_EMPTY_LAYER);
        ASSERT_EQ(NodeProject(Level1(1))->Fields[1]->CurrentLayerIndex, 0);
        NodeProject(Level1(0))->Fields[0]->Layers[0]->QuantityName = "Moisture";
        NodeProject(Level1(0))->Fields[0]->Material = "Estrich";

        EXPECT_FALSE(Drag(sourceLayer, small));
        EXPECT_TRUE(Drag(sourceLayer, large));
        EXPECT_EQ(NodeImage(large), IMG_LAYER);
        EXPECT_EQ(Caption(large), "Moisture");
        EXPECT_EQ(NodeEmptySize(large), nullptr);
        EXPECT_EQ(SelectedNode(Tree.get()), sourceLayer);

        // In memory: the layer, and the working matrix that shows it.
        const CMessfeld* shown = NodeProject(Level1(1))->Fields[1];
        EXPECT_EQ(shown->Layers[static_cast<std::size_t>(layer)]->Values[2][3], 100);
        EXPECT_FALSE(shown->Layers[static_cast<std::size_t>(layer)]->NoValue);
        EXPECT_EQ(shown->Values, shown->Layers[static_cast<std::size_t>(shown->CurrentLayerIndex)]->Values);

        CQelDatei reread(dst_);
        const CMessfeld* target = reread.Fields[1];
        EXPECT_EQ(target->Material, "Estrich");
        const CLayer* filled = target->Layers[static_cast<std::size_t>(layer)];
        EXPECT_EQ(filled->QuantityName, "Moisture");
        EXPECT_EQ(filled->Values[0][0], 100);
        EXPECT_EQ(filled->Values[2][3], 100);
        EXPECT_EQ(filled->Values[3][0], MF_NO_VALUE);
        EXPECT_EQ(filled->Values[0][4], MF_NO_VALUE);
    }
}

// A target project whose file is not written over (not read completely)
// refuses a dropped field or layer: the user is told why, the file keeps its
// bytes and the tree shows what the file holds.
TEST_F(ProjectTreeDragDrop, DropsOntoAProjectThatCannotBeWrittenAreExplainedAndChangeNothing)
{
    for (const bool layer : {false, true}) {
        SCOPED_TRACE(layer ? "layer" : "field");
        TwoProjects({NewField("Src", 2, 1, 3, 4), NewField("Other", 0, 1)},
                    {NewField("Large", 2, 2, 5, 6, true), NewField("Unread", 0, 1)});
        // The first line counts one field: the second block is only read.
        std::string text = ReadTestFile(dst_);
        text.replace(0, 5, "322 1");
        WriteTestFile(dst_, text);
        Part->FillProjectTree(nullptr);
        ASSERT_TRUE(Prepare(Level1(0)->child(0)));
        ASSERT_TRUE(Prepare(Level1(1)->child(0)));
        QTreeWidgetItem* target = Level1(1);
        ASSERT_TRUE(NodeProject(target)->NotFullyRead);
        const int fieldNodes = target->childCount();
        QTreeWidgetItem* emptyLayer = target->child(0)->child(1);
        ASSERT_EQ(NodeImage(emptyLayer), IMG_EMPTY_LAYER);
        Dialogs.Clear();
        Dialogs.AnswerButton(MsgAnswer::No); // no new file
        if (layer) {
            EXPECT_TRUE(Drag(Level1(0)->child(0)->child(0), emptyLayer));
        } else {
            Prompts.push_back([](TControlBox&) { return 1; }); // copy
            EXPECT_TRUE(Drag(Level1(0)->child(0), target));
        }
        ASSERT_FALSE(Dialogs.Asked().empty());
        EXPECT_NE(Dialogs.Last().Text.find("not read completely"), std::string::npos) << Dialogs.Last().Text;
        EXPECT_EQ(ReadTestFile(dst_), text);
        EXPECT_EQ(Level1(1)->childCount(), fieldNodes);
        ASSERT_GT(Level1(1)->childCount(), 0);
        EXPECT_EQ(NodeImage(Level1(1)->child(0)->child(1)), IMG_EMPTY_LAYER);
        EXPECT_NE(NodeEmptySize(Level1(1)->child(0)->child(1)), nullptr);
        EXPECT_EQ(NodeProject(Level1(1))->Fields.size(), CQelDatei(dst_).Fields.size());
        Optionen->ProjectFileList.Clear();
    }
}

TEST_F(ProjectTreeDragDrop, AProjectFileIsCopiedOrMovedIntoALinkedFolder)
{
    ForceDirectories(Tmp / "dir");
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* folder = Level1(2);

    Answer(1);
    EXPECT_TRUE(Drag(Level1(0), folder));
    EXPECT_TRUE(FileExists(Tmp / "dir/src.qel"));
    EXPECT_TRUE(FileExists(src_));
    // The copy keeps the dragged node and its link.
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 3);
    EXPECT_EQ(Root()->childCount(), 3);
    ASSERT_EQ(folder->childCount(), 1);
    EXPECT_EQ(Caption(folder->child(0)), "src.qel");
    EXPECT_EQ(Caption(folder), "../dir");

    // A file of that name is there: nothing changes.
    Answer(2);
    EXPECT_TRUE(Drag(Level1(0), folder));
    EXPECT_TRUE(FileExists(src_));
    EXPECT_EQ(Root()->childCount(), 3);

    Answer(2);
    EXPECT_TRUE(Drag(Level1(1), folder));
    EXPECT_FALSE(FileExists(dst_));
    EXPECT_TRUE(FileExists(Tmp / "dir/dst.qel"));
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 2);
    EXPECT_EQ(Optionen->ProjectFileList[1], Tmp / "dir");
    EXPECT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Level1(1)->childCount(), 2);
}

TEST_F(ProjectTreeDragDrop, MovingTheProjectOfTheOpenFieldClosesTheFieldFirst)
{
    ForceDirectories(Tmp / "dir");
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)->child(0)));
    Part->MMFD_OeffnenClick();
    ASSERT_NE(Workspace.CurrentMessfeld(), nullptr);
    Answer(2);
    EXPECT_TRUE(Drag(Level1(0), Level1(2)));
    EXPECT_EQ(Calls.back(), "close");
    EXPECT_EQ(Workspace.CurrentMessfeld(), nullptr);
    EXPECT_EQ(Workspace.CurrentProjectFile(), nullptr);
    EXPECT_EQ(Workspace.CurrentFieldNode(), nullptr);
    EXPECT_TRUE(FileExists(Tmp / "dir/src.qel"));
}

TEST_F(ProjectTreeDragDrop, MovingALinkedFileOntoTheFolderThatHoldsItRemovesOnlyItsLink)
{
    ForceDirectories(Tmp / "dir");
    const std::string inside = MakeProject(Tmp / "dir/p.qel", {"A"});
    Link(inside);
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    Answer(2);
    EXPECT_TRUE(Drag(Level1(0), Level1(1)));
    EXPECT_TRUE(FileExists(inside));
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Level1(0)->childCount(), 1);
}

TEST_F(ProjectTreeDragDrop, HoveringAFieldOverAFolderOpensAndClosesIt)
{
    ForceDirectories(Tmp / "dir");
    MakeProject(Tmp / "dir/p.qel", {"A"});
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* folder = Level1(2);
    ManualClock clock;
    SetClockSource(&clock);
    Select(Level1(0)->child(0));
    EXPECT_FALSE(Part->DragOverNode(Tree.get(), folder));
    EXPECT_FALSE(folder->isExpanded());
    EXPECT_FALSE(Part->DragOverNode(Tree.get(), folder));
    clock.Advance(800);
    Part->DragOverNode(Tree.get(), folder);
    EXPECT_FALSE(folder->isExpanded());
    clock.Advance(100);
    EXPECT_FALSE(Part->DragOverNode(Tree.get(), folder));
    EXPECT_TRUE(folder->isExpanded());
    clock.Advance(900);
    Part->DragOverNode(Tree.get(), folder);
    EXPECT_FALSE(folder->isExpanded());
    SetClockSource(nullptr);
}

// The same drags with the user's mouse: Qt's own drag, started over the
// dragged node, through the window system to the drop. The device-data tree
// stands above the project tree, as in the main window, so that a field
// dragged straight down enters the project tree over its root.
class ProjectTreeUserDrag : public ProjectTreeDragDrop {
protected:
    void SetUp() override
    {
        ProjectTreeDragDrop::SetUp();
        SetClockSource(&clock_);
        for (QPushButton* button : {LinkFile, LinkFolder, UnlinkOrNew, CloseAll})
            button->hide();
        DeviceTree->setGeometry(40, 40, 300, 160);
        Tree->setGeometry(40, 240, 300, 500);
        DeviceTree->show();
        Tree->show();
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        ProjectTreeDragDrop::TearDown();
    }
    // Drags node with the mouse onto target (a node of the project tree) and
    // returns the drag's pointer over the target before the release.
    Qt::CursorShape MouseDrag(QTreeWidgetItem* node, QTreeWidgetItem* target)
    {
        QTreeWidget* from = node->treeWidget();
        from->scrollToItem(node);
        Tree->scrollToItem(target);
        QApplication::processEvents();
        Qt::CursorShape shape = Qt::ArrowCursor;
        UserDrag(from->viewport(), from->visualItemRect(node).center(), Tree->viewport(),
                 Tree->visualItemRect(target).center(), [&shape] { shape = UserDragCursor(); });
        return shape;
    }
    ManualClock clock_;
};

TEST_F(ProjectTreeUserDrag, AFieldDraggedOntoAnotherProjectIsCopiedThere)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    TwoProjects({NewField("A", 2, 1), NewField("B", 2, 1)}, {NewField("T", 2, 1)});
    Answer(1);
    EXPECT_EQ(MouseDrag(Level1(0)->child(1), Level1(1)), Qt::DragCopyCursor);
    CQelDatei reread(dst_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "B");
    EXPECT_EQ(Level1(1)->childCount(), 2);
    EXPECT_EQ(CQelDatei(src_).Fields.size(), 2u);
}

// A field of 1000 x 1000 x 12 whose copy finds no memory left (a smaller one
// is served from what the program's threads hold in reserve): the drop is
// named with the target and the reason, and neither project changes.
TEST_F(ProjectTreeUserDrag, AFieldWhoseCopyFindsNoMemoryIsNamedWithTheReason)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    if (kUnderAllocatingSanitizer)
        GTEST_SKIP() << "the sanitizer's allocator ends the process itself when memory runs out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TwoProjects({NewField("A", 2, 1), NewField("Big", 2, 12, 1000, 1000)}, {NewField("T", 2, 1)});
    auto dragWithLittleMemory = [&] {
        ASSERT_TRUE(Prepare(Level1(0)->child(1)));
        Answer(1);
        // What the field's making left free goes back to the system first.
        malloc_trim(0);
        if (!LeaveOnlyMemory(4u << 20))
            std::_Exit(3);
        MouseDrag(Level1(0)->child(1), Level1(1));
        const bool told = Dialogs.Asked().size() == 1 && Dialogs.Last().Text.find(dst_) != std::string::npos
                          && Dialogs.Last().Text.find(FileFailureReason(ENOMEM)) != std::string::npos;
        const bool unchanged = Level1(1)->childCount() == 1 && CQelDatei(dst_).Fields.size() == 1;
        std::_Exit(told && unchanged ? 0 : 1);
    };
    EXPECT_EXIT(dragWithLittleMemory(), ::testing::ExitedWithCode(0), "");
}

TEST_F(ProjectTreeUserDrag, AProjectFileDraggedOntoAFolderIsCopiedIntoIt)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    ForceDirectories(Tmp / "dir");
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    Answer(1);
    MouseDrag(Level1(1), Level1(2));
    EXPECT_TRUE(FileExists(Tmp / "dir/dst.qel"));
    EXPECT_TRUE(FileExists(dst_));
}

TEST_F(ProjectTreeUserDrag, AProjectFileDroppedIntoAFolderOnAFullDiskIsNamedWithTheReasonAndStays)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs a full disk (root mounts one)";
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(disk.Path());
    Part->FillProjectTree(nullptr);
    Answer(2); // move
    MouseDrag(Level1(1), Level1(2));
    ASSERT_FALSE(Dialogs.Asked().empty());
    const std::string told = Dialogs.Last().Text;
    EXPECT_NE(told.find(disk / "dst.qel"), std::string::npos) << told;
    EXPECT_NE(told.find("No space left on device"), std::string::npos) << told;
    EXPECT_TRUE(FileExists(dst_));
    EXPECT_EQ(CQelDatei(dst_).Fields.size(), 1u);
    EXPECT_EQ(Optionen->ProjectFileList[1], dst_);
}

TEST_F(ProjectTreeUserDrag, ALinkedPipeDraggedOntoAFolderIsRefusedWithTheReason)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    // A named pipe linked under a project's name: its read would wait for a
    // writer that never comes.
    ForceDirectories(Tmp / "dir");
    const std::string pipe = ProjectDir + "/pipe.qel";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Link(pipe);
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    Answer(1); // copy
    MouseDrag(Level1(0), Level1(1));
    ASSERT_FALSE(Dialogs.Asked().empty());
    const std::string told = Dialogs.Last().Text;
    EXPECT_NE(told.find(Tmp / "dir/pipe.qel"), std::string::npos) << told;
    EXPECT_FALSE(FileExists(Tmp / "dir/pipe.qel"));
    EXPECT_EQ(Optionen->ProjectFileList[0], pipe);
}

TEST_F(ProjectTreeUserDrag, AFieldOfTheDeviceDataDraggedDownIntoAProjectIsCopiedWithoutAPrompt)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    CQelDatei device(MakeProject(Tmp / "buffer.qel", {"D1", "D2"}, 1));
    QTreeWidgetItem* root = ShowDeviceData(device);
    root->setExpanded(true);
    MouseDrag(root->child(1), Level1(1));
    CQelDatei reread(dst_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "D2");
    EXPECT_EQ(root->childCount(), 2);
}

TEST_F(ProjectTreeUserDrag, AFieldOverANodeThatTakesNoFieldShowsTheForbiddenPointerAndDropsNothing)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    TwoProjects({NewField("A", 2, 1), NewField("B", 2, 1)}, {NewField("T", 2, 1)});
    EXPECT_EQ(MouseDrag(Level1(0)->child(1), Level1(1)->child(0)), Qt::ForbiddenCursor);
    EXPECT_EQ(CQelDatei(dst_).Fields.size(), 1u);
    EXPECT_EQ(CQelDatei(src_).Fields.size(), 2u);
}

} // namespace

namespace {

// A field dragged towards the bottom edge of a project tree too long for its
// height: while the pointer rests there, the tree scrolls on.
TEST_F(ProjectTreeUserDrag, TheTreeScrollsWhileADragRestsAtItsEdge)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    for (int i = 0; i < 40; ++i) {
        const std::string folder = Tmp / ("dir" + std::to_string(i));
        ForceDirectories(folder);
        Link(folder);
    }
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* field = Level1(0)->child(0);
    Tree->scrollToItem(field);
    QApplication::processEvents();
    const QScrollBar* bar = Tree->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the tree needs no scrolling";
    ASSERT_EQ(bar->value(), 0);
    int before = -1;
    int after = -1;
    QWidget* viewport = Tree->viewport();
    UserDrag(Tree->viewport(), Tree->visualItemRect(field).center(), viewport,
             QPoint(viewport->width() / 2, viewport->height() - 4), [&] {
                 before = bar->value();
                 clock_.Advance(1000);
                 after = bar->value();
             });
    EXPECT_GT(after, before);
}

// A field dragged onto a closed folder: the folder opens while the pointer
// rests on it, so that the field can go on into a project inside it.
TEST_F(ProjectTreeUserDrag, AClosedFolderOpensWhenADragRestsOnIt)
{
    if (!UserDragRuns())
        GTEST_SKIP() << "a drag of Qt runs only under a display";
    ForceDirectories(Tmp / "dir");
    MakeProject(Tmp / "dir/p.qel", {"A"});
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    QTreeWidgetItem* folder = Level1(2);
    folder->setExpanded(false);
    bool opened = false;
    QTreeWidgetItem* field = Level1(0)->child(0);
    Tree->scrollToItem(field);
    QApplication::processEvents();
    UserDrag(Tree->viewport(), Tree->visualItemRect(field).center(), Tree->viewport(),
             Tree->visualItemRect(folder).center(), [&] {
                 clock_.Advance(1000);
                 opened = folder->isExpanded();
             });
    EXPECT_TRUE(opened);
}

// A move whose source cannot be removed (its folder cannot be changed) is a
// copy: the dragged file keeps its node and its link, and the user is told
// that it was copied, not moved, with the system's reason.
TEST_F(ProjectTreeUserDrag, AMoveThatCannotRemoveItsSourceIsSaidToBeACopy)
{
    ForceDirectories(Tmp / "dir");
    TwoProjects({NewField("A", 2, 1)}, {NewField("T", 2, 1)});
    Link(Tmp / "dir");
    Part->FillProjectTree(nullptr);
    UnwritableFolder shut(ProjectDir);
    if (!shut.Available())
        GTEST_SKIP() << "the folder cannot be shut here";
    Dialogs.Clear();
    Answer(2); // move
    // With the mouse where a drag of Qt runs (under a display), else as
    // the drop arrives.
    if (UserDragRuns())
        MouseDrag(Level1(0), Level1(2));
    else
        EXPECT_TRUE(Drag(Level1(0), Level1(2)));
    EXPECT_TRUE(FileExists(src_));
    EXPECT_EQ(ReadTestFile(Tmp / "dir/src.qel"), ReadTestFile(src_));
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const std::string told = Dialogs.Last().Text;
    EXPECT_NE(told.find("copied, not moved"), std::string::npos) << told;
    EXPECT_NE(told.find(src_), std::string::npos) << told;
    EXPECT_NE(told.find(::geteuid() == 0 ? "Read-only file system" : "Permission denied"), std::string::npos) << told;
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 3);
    EXPECT_EQ(Optionen->ProjectFileList[0], src_);
    EXPECT_EQ(Caption(Level1(0)), "src.qel");
    ASSERT_EQ(Level1(2)->childCount(), 1);
    EXPECT_EQ(Caption(Level1(2)->child(0)), "src.qel");
}

} // namespace
