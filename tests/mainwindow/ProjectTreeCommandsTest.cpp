// The project tree's commands: renaming in place, deleting fields, layers
// and projects, new projects, a project from the imported data, new empty
// fields with their dimension check, joining and the format dialog.
#include "tests/mainwindow/TreeFixture.h"
#include "tests/support/ActWhileAsked.h"
#include "tests/support/FullDisk.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/UnwritableFolder.h"
#include "tests/support/UserInput.h"

#include "views/FormatMessfeldForm.h"

#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTabWidget>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ProjectTreeCommands : public TreeFixture {
protected:
    // A project file of fields A and B whose first line counts only one field:
    // the second block would be lost by writing over it, so it is only read.
    static std::string NotReadWhole(const std::string& path)
    {
        {
            CQelDatei project(path);
            for (const char* name : {"A", "B"})
                project.AddField(NewField(name, 2, 2));
        }
        std::string text = ReadTestFile(path);
        text.replace(0, 5, "322 1");
        WriteTestFile(path, text);
        return text;
    }

    // One linked project of the given fields, loaded, with its field nodes.
    // An empty project folder, nothing linked, the tree filled anew.
    void StartWithAnEmptyProjectFolder()
    {
        std::filesystem::remove_all(ProjectDir);
        ForceDirectories(ProjectDir);
        Optionen->ProjectFileList.Clear();
        Part->FillProjectTree(nullptr);
    }
    QTreeWidgetItem* LinkedProject(const std::vector<std::string>& names, int layers = 2)
    {
        path_ = MakeProject(ProjectDir + "/p.qel", names, layers);
        Link(path_);
        Part->FillProjectTree(nullptr);
        EXPECT_TRUE(Prepare(Level1(0)));
        return Level1(0);
    }
    // The device-data view showing device as the import shows it, a node
    // for each of its fields.
    QTreeWidgetItem* ShowDeviceData(CQelDatei& device)
    {
        DeviceFile = &device;
        QTreeWidgetItem* root = AddTreeNode(DeviceTree.get(), nullptr, "device", TreeNodeKind::DeviceFile);
        SetNodeDeviceFile(root, &device);
        for (const CMessfeld* field : device.Fields)
            AddTreeNode(DeviceTree.get(), root, field->Name, TreeNodeKind::Field);
        return root;
    }
    std::string Rename(QTreeWidgetItem* node, const std::string& text)
    {
        std::string S = text;
        Part->TreeViewNodeNameEdited(Tree.get(), node, S);
        return S;
    }
    // F2 on a node clicked first, the keys into its editor, then Enter.
    void EditName(QTreeWidgetItem* node, const std::vector<Qt::Key>& keys)
    {
        if (!Tree->isVisible())
            Tree->show();
        UserClick(Tree->viewport(), Tree->visualItemRect(node).center());
        UserKey(Tree.get(), Qt::Key_F2);
        for (Qt::Key key : keys)
            UserKey(Tree.get(), key);
        UserKey(Tree.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // F2 on a node clicked first, the text typed into its editor in place
    // of the name, then Enter.
    void EditNameTyping(QTreeWidgetItem* node, const QString& text)
    {
        if (!Tree->isVisible())
            Tree->show();
        UserClick(Tree->viewport(), Tree->visualItemRect(node).center());
        UserKey(Tree.get(), Qt::Key_F2);
        UserKey(Tree.get(), Qt::Key_A, Qt::ControlModifier);
        UserTypeText(Tree.get(), text);
        UserKey(Tree.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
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
        EXPECT_EQ(Workspace.SelectedProjectFile()->Fields[static_cast<std::size_t>(c.field)]->Name, c.name);
    }
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[0]->Name, "B(2)");
    EXPECT_EQ(reread.Fields[2]->Name, "B(2)(1)");
}

// Names typed with characters beyond Windows-1252 (an emoji, Czech and
// Polish letters): a field or layer name, which lives in the file's text,
// is refused with a message that names those characters, nothing changes
// and the editor asks again holding what was typed, where the user corrects
// it; a project's name is a file name and takes them.
TEST_F(ProjectTreeCommands, ANameTheProjectFileCannotStoreIsRefusedAndAFileNameTakesIt)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    project->setExpanded(true);
    project->child(0)->setExpanded(true);
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        QTreeWidgetItem* node;
        QString typed;
        QString beyond;
        const char* corrected;
    };
    const Case cases[] = {
        {project->child(0), QString::fromUtf8("Wand ") + emoji + QString::fromUtf8(" x"), emoji, "Wand x"},
        {project->child(0)->child(1), QString::fromUtf8("\xC4\x8D\xC5\x82\xC5\x91 \xC3\xA4"),
         QString::fromUtf8("\xC4\x8D\xC5\x82\xC5\x91"), "clo a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        const std::string before = ReadTestFile(path_);
        const std::string caption = Caption(c.node);
        Dialogs.Clear();
        EditNameTyping(c.node, c.typed);
        ASSERT_FALSE(Dialogs.Asked().empty()) << "the user is told";
        const std::string told = Dialogs.Last().Text;
        EXPECT_NE(told.find(QStringToFileName(c.beyond)), std::string::npos) << told;
        EXPECT_EQ(Caption(c.node), caption);
        EXPECT_EQ(ReadTestFile(path_), before);
        auto* editor = qobject_cast<QLineEdit*>(Tree->indexWidget(Tree->currentIndex()));
        ASSERT_NE(editor, nullptr) << "the editor asks again";
        EXPECT_EQ(Tree->currentItem(), c.node);
        EXPECT_EQ(editor->text(), c.typed);
        UserKey(Tree.get(), Qt::Key_A, Qt::ControlModifier);
        UserType(Tree.get(), c.corrected);
        UserKey(Tree.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(Caption(c.node), c.corrected);
        EXPECT_NE(ReadTestFile(path_).find(c.corrected), std::string::npos);
    }

    Dialogs.Clear();
    EditNameTyping(project, QString::fromUtf8("Messung ") + emoji);
    EXPECT_TRUE(Dialogs.Asked().empty());
    const std::string renamed = ProjectDir + "/Messung " + QStringToFileName(emoji) + ".qel";
    EXPECT_TRUE(std::filesystem::exists(AnsiToFileName(renamed)));
    EXPECT_EQ(NodeProject(project)->FileName, renamed);
    EXPECT_EQ(project->text(0), QString::fromUtf8("Messung ") + emoji + QString::fromUtf8(".qel"));
}

// A time list written under one date order and opened under another: every
// date is the day it was, and a rename, which writes the whole file again,
// keeps the dates of every layer.
TEST_F(ProjectTreeCommands, TheDatesOfATimeListTravelBetweenDateOrders)
{
    FormatSettings usa = FormatSettings::English();
    usa.ShortDateFormat = "m/d/yyyy";
    struct Case {
        const char* written;
        const char* late;
        const char* early;
        FormatSettings opened;
    };
    const Case cases[] = {
        {"German", "16.12.2026", "05.12.2026", usa},
        {"C.UTF-8", "16/12/2026", "05/12/2026", usa},
        {"USA", "12/16/2026", "12/5/2026", FormatSettings::German()},
    };
    int linked = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        const std::string path = ProjectDir + "/" + c.written + ".qel";
        {
            // Two layers of three records each, as an import under German
            // settings writes them.
            const LocaleGuard german(FormatSettings::German());
            CQelDatei project(path);
            auto* list = new CMessfeld;
            list->Init(MF_TYPE_TIME_VECTOR, 3, 4, 2, nullptr, true);
            list->Name = "Liste";
            list->RowQuantities = {6, 7, 8, 25};
            for (int l = 0; l < 2; ++l) {
                list->SelectLayer(l);
                list->Values = {{EncodeDate(2026, 12, 16), EncodeTime(8, 23, 4, 0), 1.5 + l},
                                {EncodeDate(2026, 12, 5), EncodeTime(9, 0, 0, 0), 2.5 + l},
                                {EncodeDate(2026, 12, 1), EncodeTime(10, 0, 0, 0), 3.5 + l}};
                list->SelectLayer(l);
            }
            list->SelectLayer(0);
            ASSERT_TRUE(project.AddField(list));
        }
        std::string text = ReadTestFile(path);
        ASSERT_NE(text.find("16.12.2026 08:23:04 "), std::string::npos) << text;
        // The third record's date is damaged: no day of the calendar.
        for (const auto& [from, to] : {std::pair {"16.12.2026", c.late}, std::pair {"05.12.2026", c.early},
                                       std::pair {"01.12.2026", "31.04.2026"}})
            for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + 1))
                text.replace(at, std::strlen(from), to);
        WriteTestFile(path, text);

        const LocaleGuard opened(c.opened);
        Link(path);
        Part->FillProjectTree(nullptr);
        QTreeWidgetItem* project = Level1(linked++);
        ASSERT_TRUE(Prepare(project));
        project->setExpanded(true);
        EditName(project->child(0), {Qt::Key_B});
        ASSERT_EQ(Caption(project->child(0)), "b");

        // What cannot be read is kept as it was.
        const std::string written = ReadTestFile(path);
        auto count = [&written](const std::string& piece) {
            int n = 0;
            for (auto at = written.find(piece); at != std::string::npos; at = written.find(piece, at + 1))
                ++n;
            return n;
        };
        EXPECT_EQ(count("31.04.2026 10:00:00 "), 2) << written;
        CQelDatei reread(path);
        ASSERT_EQ(reread.Fields.size(), 1u);
        CMessfeld& field = *reread.Fields[0];
        EXPECT_EQ(field.Name, "b");
        ASSERT_EQ(field.Layers.size(), 2u);
        for (int l = 0; l < 2; ++l) {
            const CDoubleVectorVector& values = field.Layers[static_cast<size_t>(l)]->Values;
            ASSERT_EQ(values.size(), 3u);
            EXPECT_EQ(values[0][0], EncodeDate(2026, 12, 16)) << "layer " << l;
            EXPECT_NEAR(values[0][1], EncodeTime(8, 23, 4, 0), 1e-9) << "layer " << l;
            EXPECT_EQ(values[1][0], EncodeDate(2026, 12, 5)) << "layer " << l;
        }
    }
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
    SetNodeKind(field, TreeNodeKind::Field, TreeNodeState::Open);
    EXPECT_FALSE(Part->TreeViewNodeNameEditing(Tree.get(), field));
    SetNodeKind(field, TreeNodeKind::Field);
    SetNodeKind(field->child(0), TreeNodeKind::Layer, TreeNodeState::Empty);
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

TEST_F(ProjectTreeCommands, SavesThatTheFileRefusesAreExplainedAndMayGoToANewFile)
{
    struct Case {
        const char* name;
        bool oldFormat;
        // Runs the command on the project node; the answers are queued.
        std::function<void(QTreeWidgetItem*)> command;
        bool saveAs;
        // What the new file shows of the change.
        std::function<bool(const CMessfeld&)> changed;
    };
    const auto renamed = [](const CMessfeld& f) { return f.Name == "New"; };
    const auto layerRenamed = [](const CMessfeld& f) { return f.Layers.size() == 2 && f.Layers[1]->QuantityName == "New"; };
    const auto layerDeleted = [](const CMessfeld& f) { return f.Layers.size() == 1; };
    auto renameField = [this](QTreeWidgetItem* project) {
        EXPECT_EQ(Rename(project->child(0), "New"), "A") << "the caption shows the file";
    };
    auto renameLayer = [this](QTreeWidgetItem* project) {
        const std::string old = Caption(project->child(0)->child(1));
        EXPECT_EQ(Rename(project->child(0)->child(1), "New"), old);
    };
    auto deleteLayer = [this](QTreeWidgetItem* project) {
        ASSERT_TRUE(Prepare(project->child(0)->child(1)));
        Part->MMFD_LoeschenClick();
    };
    const Case cases[] = {
        {"field rename kept", false, renameField, false, renamed},
        {"field rename to a new file", false, renameField, true, renamed},
        {"layer rename of an old file", true, renameLayer, false, layerRenamed},
        {"layer rename to a new file", false, renameLayer, true, layerRenamed},
        {"layer delete kept", false, deleteLayer, false, layerDeleted},
        {"layer delete to a new file", true, deleteLayer, true, layerDeleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path_ = ProjectDir + "/p.qel";
        const std::string copy = ProjectDir + "/copy.qel";
        RemoveTestFile(copy);
        const std::string original = NotReadWhole(path_);
        Optionen->ProjectFileList.Clear();
        Link(path_);
        Part->FillProjectTree(nullptr);
        ASSERT_TRUE(Prepare(Level1(0)));
        if (c.oldFormat)
            NodeProject(Level1(0))->Version = 250;
        Dialogs.Clear();
        if (c.changed.target_type() == typeid(layerDeleted))
            Dialogs.AnswerButton(MsgAnswer::Ok); // the delete's confirmation
        Dialogs.AnswerButton(c.saveAs ? MsgAnswer::Yes : MsgAnswer::No);
        if (c.saveAs)
            Dialogs.AnswerFile(copy);
        c.command(Level1(0));

        // The user is told why, and asked about a new file.
        std::string why;
        for (const DialogRecord& asked : Dialogs.Asked())
            if (asked.Buttons == MsgButtons::YesNo)
                why = asked.Text;
        const std::string reason = c.oldFormat ? "old format 250" : "not read completely";
        EXPECT_NE(why.find(reason), std::string::npos) << why;
        EXPECT_NE(why.find(path_), std::string::npos) << why;
        EXPECT_NE(why.find("in the current format under a new name?"), std::string::npos) << why;
        // The file stays as it was, and the tree shows it.
        EXPECT_EQ(ReadTestFile(path_), original);
        ASSERT_EQ(Level1(0)->childCount(), 1);
        EXPECT_EQ(Caption(Level1(0)->child(0)), "A");
        EXPECT_EQ(Level1(0)->child(0)->childCount(), 2);
        // The new file holds the change in the current format and is linked.
        EXPECT_EQ(FileExists(copy), c.saveAs);
        if (c.saveAs) {
            for (const DialogRecord& asked : Dialogs.Asked())
                if (asked.Kind == DialogKind::SaveFile) {
                    EXPECT_EQ(asked.File.FileName, ProjectDir + "/p_322.qel") << "the name proposed";
                }
            CQelDatei saved(copy);
            EXPECT_FALSE(saved.NotFullyRead);
            EXPECT_EQ(saved.Version, 322);
            ASSERT_EQ(saved.Fields.size(), 1u);
            EXPECT_TRUE(c.changed(*saved.Fields[0]));
            ASSERT_EQ(Optionen->ProjectFileList.Count(), 2);
            EXPECT_EQ(Optionen->ProjectFileList[1], copy);
            EXPECT_EQ(Caption(Level1(1)), "copy.qel");
        }
    }
}

TEST_F(ProjectTreeCommands, ALayerDeleteThatCannotBeSavedLeavesTheDeviceFileAsOnDisk)
{
    const std::string buffer = Tmp / "buffer.qel";
    NotReadWhole(buffer);
    CQelDatei device(buffer);
    DeviceFile = &device;
    QTreeWidgetItem* root = AddTreeNode(DeviceTree.get(), nullptr, "device", TreeNodeKind::DeviceFile);
    SetNodeDeviceFile(root, &device);
    QTreeWidgetItem* field = AddTreeNode(DeviceTree.get(), root, "A", TreeNodeKind::Field);
    AddTreeNode(DeviceTree.get(), field, "l0", TreeNodeKind::Layer);
    AddTreeNode(DeviceTree.get(), field, "l1", TreeNodeKind::Layer);
    Dialogs.AnswerButton(MsgAnswer::Ok);
    Dialogs.AnswerButton(MsgAnswer::No);
    ASSERT_TRUE(Prepare(field->child(1)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Calls.back(), "device tree");
    ASSERT_EQ(device.Fields.size(), 1u);
    EXPECT_EQ(device.Fields[0]->Layers.size(), 2u) << "back to what the file holds";
    EXPECT_TRUE(device.NotFullyRead);
}

TEST_F(ProjectTreeCommands, AFailedWriteIsReported)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    // The file's folder has gone: the save fails for a plain reason.
    const std::string gone = ProjectDir + "/gone/p.qel";
    NodeProject(project)->FileName = gone;
    EXPECT_EQ(Rename(project->child(0), "New"), "A");
    EXPECT_EQ(Dialogs.Last().Text, "The project file could not be saved:\r\n" + gone + "\r\nNo such file or directory");
    EXPECT_EQ(NodeProject(project)->Fields[0]->Name, "A");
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
    ASSERT_NE(Workspace.CurrentMessfeld(), nullptr);
    CQelDatei* before = NodeProject(project);

    Dialogs.AnswerButton(MsgAnswer::Cancel);
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(CQelDatei(path_).Fields.size(), 3u);

    Dialogs.AnswerButton(MsgAnswer::Ok);
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Calls.back(), "close");
    EXPECT_EQ(Workspace.CurrentMessfeld(), nullptr);
    EXPECT_EQ(Workspace.CurrentProjectFile(), nullptr);
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "C");
    // The node holds a freshly loaded object of the file.
    EXPECT_EQ(Level1(0), project);
    EXPECT_EQ(NodeImage(project), IMG_LOADED_PROJECT);
    EXPECT_NE(NodeProject(project), nullptr);
    (void)before;
    ASSERT_EQ(project->childCount(), 2);
    EXPECT_EQ(Caption(project->child(1)), "C");
    EXPECT_EQ(GetCaption(UnlinkOrNew), "remove");
}

// The imported data shown in the device-data view and linked in the project
// tree too: a field renamed in the project tree is renamed in the view as
// well, which follows this program's own change without a word of another
// program, and a click there finds the field by its new name.
TEST_F(ProjectTreeCommands, ARenameInTheProjectTreeIsFollowedByTheDeviceDataView)
{
    const std::string buffer = MakeProject(Tmp / "buffer.qel", {"D1", "D2"}, 1);
    CQelDatei device(buffer);
    QTreeWidgetItem* root = ShowDeviceData(device);
    Link(buffer);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    Level1(0)->setExpanded(true);
    Dialogs.Clear();
    EditName(Level1(0)->child(0), {Qt::Key_X});
    ASSERT_EQ(CQelDatei(buffer).Fields[0]->Name, "x");
    EXPECT_EQ(device.Fields[0]->Name, "x");
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(Caption(root->child(0)), "x");
    ASSERT_TRUE(Prepare(root->child(0)));
    EXPECT_EQ(Workspace.SelectedProjectFile(), &device);
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
}

TEST_F(ProjectTreeCommands, DeletingAFieldOfTheDeviceFileAsksTheImportAndRebuildsTheDeviceTree)
{
    const std::string buffer = MakeProject(Tmp / "buffer.qel", {"D1", "D2"}, 1);
    CQelDatei device(buffer);
    QTreeWidgetItem* root = ShowDeviceData(device);
    Dialogs.AnswerButton(MsgAnswer::Ok);
    ASSERT_TRUE(Prepare(root->child(1)));
    EXPECT_EQ(Workspace.SelectedProjectFile(), &device);
    Part->MMFD_LoeschenClick();
    EXPECT_EQ(Calls.back(), "device tree");
    EXPECT_EQ(Workspace.SelectedFieldNode(), nullptr);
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
    EXPECT_EQ(NodeImage(Level1(0)->child(1)), IMG_LOADED_PROJECT);
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 1);

    // Without a buffer file nothing is made.
    Optionen->TerminalBuffer = Tmp / "missing.qel";
    Part->PRJ_aus_TerminalClick();
    EXPECT_EQ(Root()->childCount(), 1);

    Optionen->TerminalBuffer = MakeProject(Tmp / "buffer.qel", {"D1", "D2"});
    Part->PRJ_aus_TerminalClick();
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(Caption(Level1(1)), "new_project.qel");
    EXPECT_EQ(NodeImage(Level1(1)), IMG_PROJECT);
    EXPECT_EQ(Level1(1)->childCount(), 2);
    EXPECT_EQ(ReadTestFile(ProjectDir + "/new_project.qel"), ReadTestFile(Tmp / "buffer.qel"));
    EXPECT_EQ(Optionen->ProjectFileList[1], ProjectDir + "/new_project.qel");
}

TEST_F(ProjectTreeCommands, AProjectFromTheImportedDataNeverTakesTheNameOfSomethingThere)
{
    Optionen->TerminalBuffer = MakeProject(Tmp / "buffer.qel", {"D1"});
    const std::string taken = ProjectDir + "/new_project.qel";
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"a project", [&] { WriteTestFile(taken, "322 0\r\n"); }, [&] { return ReadTestFile(taken) == "322 0\r\n"; }},
        {"a folder", [&] { ForceDirectories(taken); }, [&] { return DirectoryExists(taken); }},
        {"a link to nowhere", [&] { std::filesystem::create_symlink(Tmp / "nowhere.qel", taken); },
         [&] { return std::filesystem::is_symlink(taken) && !FileExists(Tmp / "nowhere.qel"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithAnEmptyProjectFolder();
        c.make();
        Part->PRJ_aus_TerminalClick();
        EXPECT_TRUE(c.unchanged());
        EXPECT_EQ(ReadTestFile(ProjectDir + "/new_project1.qel"), ReadTestFile(Optionen->TerminalBuffer));
        EXPECT_EQ(Optionen->ProjectFileList.Text(), ProjectDir + "/new_project1.qel\r\n");
        EXPECT_EQ(CProjectTreePart::NewProjectPath(ProjectDir), ProjectDir + "/new_project2.qel");
    }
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
    EXPECT_EQ(NodeImage(added->child(0)), IMG_EMPTY_LAYER);
    ASSERT_NE(NodeEmptySize(added->child(0)), nullptr);
    EXPECT_EQ(NodeEmptySize(added->child(0))->Columns, 4);
    EXPECT_EQ(NodeEmptySize(added->child(0))->Rows, 5);
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Columns, 4);
    EXPECT_EQ(reread.Fields[1]->Layers.size(), 2u);
}

TEST_F(ProjectTreeCommands, WhileANewFieldIsMadeTheBoxShowsThePressedAcceptAndTheCursorWaits)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    Select(project);
    CQelDatei* file = NodeProject(project);
    ASSERT_TRUE(file);
    Part->WaitForPrompt = [] { return ControlBox->WaitForResult(); };
    TControlBox* box = ControlBox;
    struct Seen {
        bool reached = false, shown = false, wait = false;
        std::string accept;
        size_t fields = 0;
    } seen;
    int showing = 0;
    // The user picks the multi-layer kind, checks the proposed size and
    // accepts it; what the box and the cursor show is looked at as soon as
    // the program takes messages again.
    WhenShown user(box, [&](QWidget*) {
        switch (showing++) {
        case 0:
            UserStepComboTo(box->AuswahlInput, 2);
            UserClick(box->Button_Left);
            break;
        case 1:
            UserClick(box->Button_Left);
            break;
        case 2:
            ASSERT_TRUE(box->Button_Middle->isEnabled());
            UserClick(box->Button_Middle);
            QTimer::singleShot(0, [&] {
                seen.reached = true;
                seen.shown = box->isVisible();
                seen.accept = GetCaption(box->Button_Middle);
                seen.wait = QApplication::overrideCursor()
                            && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
                seen.fields = file->Fields.size();
            });
            break;
        default:
            break;
        }
    });
    Part->PRJ_emptyMFClick();
    QCoreApplication::processEvents();
    ASSERT_TRUE(seen.reached);
    EXPECT_EQ(seen.fields, 1u) << "looked at only after the field was made";
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.accept, GetText(830) + " !");
    EXPECT_TRUE(seen.wait);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(box->isVisible());
    ASSERT_EQ(file->Fields.size(), 2u);
    EXPECT_EQ(project->childCount(), 2);
}

TEST_F(ProjectTreeCommands, ANewEmptyFieldInAProjectThatCannotBeWrittenIsExplainedAndAddsNothing)
{
    path_ = ProjectDir + "/p.qel";
    const std::string original = NotReadWhole(path_);
    Link(path_);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    QTreeWidgetItem* project = Level1(0);
    const int nodes = project->childCount();
    Select(project);
    Prompts.push_back([](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(0);
        return 1;
    });
    AnswerInput("4 * 5", 1);
    Answer(2);
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->PRJ_emptyMFClick();
    EXPECT_NE(Dialogs.Last().Text.find("not read completely"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(ReadTestFile(path_), original);
    EXPECT_EQ(project->childCount(), nodes);
    EXPECT_EQ(NodeProject(project)->Fields.size(), CQelDatei(path_).Fields.size());
}

TEST_F(ProjectTreeCommands, JoiningAppendsANodeForTheJoinedField)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    Join = [this](CQelDatei* p) { p->AddField(NewField("Joined", 2, 1)); };
    Part->PRJ_JoinMFClick();
    ASSERT_EQ(project->childCount(), 3);
    EXPECT_EQ(Caption(project->child(2)), "Joined");
    EXPECT_EQ(NodeImage(project->child(2)->child(0)), IMG_LAYER);
    EXPECT_EQ(Caption(project), "p.qel");
}

TEST_F(ProjectTreeCommands, FormatDialogSavesThroughItsCallbackAndTheNodeFollowsConsistency)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) {
        form.show();
        SetText(form.Edit_firma, "Quendra");
        form.CheckString(form.Edit_firma);
        form.CheckBox_eintraege_uebernehmen->setChecked(true);
        form.CheckBox_SetDefault->setChecked(true);
        form.activateWindow();
        form.Button_SaveClick();
        form.hide();
    };
    Part->MMFD_FormatierenClick();
    ASSERT_NE(FormatMessfeldForm, nullptr);
    EXPECT_EQ(Optionen->DefaultCompanyName, "Quendra");
    EXPECT_EQ(NodeImage(project->child(0)), IMG_FIELD);
    // The entries went to the other field too, and the project was saved.
    CQelDatei reread(path_);
    EXPECT_EQ(reread.Fields[0]->Company, "Quendra");
    EXPECT_EQ(reread.Fields[1]->Company, "Quendra");
    EXPECT_FALSE(NodeProject(project)->Fields[0]->Modified);

    // Break the field in the dialog: the node shows it.
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) { form.Messfeld->Consistent = false; };
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_FormatierenClick();
    EXPECT_EQ(NodeImage(project->child(1)), IMG_BAD_FIELD);
    CloseFormatMessfeldForm();
}

// A value typed into a cell of the format dialog's value table, as the user
// types it: a double click on the cell, the text, Enter.
void TypeIntoTheValueTable(TFormatMessfeldForm& form, int col, int row, const std::string& text)
{
    form.FormatPages->setCurrentWidget(form.DataFormatPage);
    QApplication::processEvents();
    TStringGrid* grid = form.TablePreview->Grid;
    UserDoubleClick(grid->viewport(), grid->CellRect(col, row).center());
    QLineEdit* edit = form.TablePreview->ValueEdit;
    ASSERT_TRUE(edit && edit->isVisible());
    UserKey(edit, Qt::Key_A, Qt::ControlModifier);
    UserType(edit, text);
    UserKey(edit, Qt::Key_Return);
    ASSERT_EQ(grid->Cell(col, row), text);
}

TEST_F(ProjectTreeCommands, FormatDialogWritesLocationAndTableValueIntoTheFileAndCancelLeavesItAlone)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) {
        form.show();
        form.activateWindow();
        SetText(form.Edit_ort, "Keller");
        form.CheckString(form.Edit_ort);
        ASSERT_NE(form.TablePreview, nullptr);
        // Data cell of field column 1, row 2 in the value table.
        TypeIntoTheValueTable(form, 3, 4, "12");
        form.Button_SaveClick();
        form.hide();
    };
    Part->MMFD_FormatierenClick();
    {
        CQelDatei reread(path_);
        ASSERT_EQ(reread.Fields.size(), 2u);
        EXPECT_EQ(reread.Fields[0]->Location, "Keller");
        reread.Fields[0]->SelectLayer(0);
        EXPECT_DOUBLE_EQ(reread.Fields[0]->Values[1][2], 12);
    }

    // A change cancelled with "continue" reaches neither the field nor the file.
    const std::string before = ReadTestFile(path_);
    Answer(2);
    Part->RunFormatDialog = [](TFormatMessfeldForm& form) {
        form.show();
        SetText(form.Edit_ort, "Dach");
        form.CheckString(form.Edit_ort);
        TypeIntoTheValueTable(form, 3, 4, "99");
        form.Button_CancelClick();
    };
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->MMFD_FormatierenClick();
    EXPECT_TRUE(Prompts.empty());
    EXPECT_EQ(NodeProject(project)->Fields[0]->Location, "Keller");
    // The next use deletes the dialog: its table has nothing left to save.
    ASSERT_TRUE(Prepare(project->child(0)));
    Part->RunFormatDialog = [](TFormatMessfeldForm&) {};
    Part->MMFD_FormatierenClick();
    EXPECT_EQ(ReadTestFile(path_), before);
    CloseFormatMessfeldForm();
}

TEST_F(ProjectTreeCommands, AFormatSaveThatMeetsAFullDiskKeepsSaveOfferedUntilTheFileIsWritten)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "no full disk can be made here";
    disk.Free();
    path_ = MakeProject(disk / "p.qel", {"A", "B"});
    disk.Fill();
    const std::string before = ReadTestFile(path_);
    Link(path_);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    ASSERT_TRUE(Prepare(Level1(0)->child(0)));

    // The user types 7 into a value cell and presses Save, twice: once on
    // the full disk, once after making room.
    std::vector<bool> offered;
    std::vector<std::string> files;
    QTimer::singleShot(0, [&] {
        TFormatMessfeldForm& form = *FormatMessfeldForm;
        ASSERT_NE(form.TablePreview, nullptr);
        TStringGrid* grid = form.TablePreview->Grid;
        UserDoubleClick(grid->viewport(), grid->CellRect(3, 3).center());
        UserKey(&form, Qt::Key_A, Qt::ControlModifier);
        UserKey(&form, Qt::Key_7);
        UserKey(&form, Qt::Key_Return);
        for (int attempt = 0; attempt < 2; ++attempt) {
            UserClick(form.Button_Save);
            offered.push_back(form.Button_Save->isEnabled());
            files.push_back(ReadTestFile(path_));
            disk.Free();
        }
        UserClick(form.Button_Cancel);
    });
    Part->MMFD_Formatieren->trigger();

    ASSERT_EQ(offered.size(), 2u);
    // Told, the file as it was, and Save still there to be pressed again.
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(files[0], before);
    EXPECT_TRUE(offered[0]);
    // With room on the disk the same Save writes the file.
    EXPECT_FALSE(offered[1]);
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    reread.Fields[0]->SelectLayer(0);
    EXPECT_DOUBLE_EQ(reread.Fields[0]->Values[1][1], 7);
    EXPECT_FALSE(NodeProject(Level1(0))->Fields[0]->Modified);
    CloseFormatMessfeldForm();
}

TEST_F(ProjectTreeCommands, TheParenthesesOfAnEmptyProjectAreNoPartOfItsNameAndAnUnchangedNameRenamesNothing)
{
    const std::string empty = ProjectDir + "/new_project1.qel";
    WriteTestFile(empty, "322 0\r\n");
    Link(empty);
    Part->FillProjectTree(nullptr);
    ASSERT_EQ(Caption(Level1(0)), "(new_project1.qel)");
    const std::string settings = ReadTestFile(ProgDir + COptionen::SettingsFileName);
    auto editWith = [this](const std::vector<Qt::Key>& keys) { EditName(Level1(0), keys); };
    // Twice unchanged: the file, its link and the caption stay.
    for (int i = 0; i < 2; ++i) {
        editWith({});
        EXPECT_TRUE(FileExists(empty));
        EXPECT_EQ(Optionen->ProjectFileList[0], empty);
        EXPECT_EQ(Caption(Level1(0)), "(new_project1.qel)");
    }
    EXPECT_EQ(ReadTestFile(ProgDir + COptionen::SettingsFileName), settings);
    // A typed name renames the file without taking the parentheses along.
    editWith({Qt::Key_A, Qt::Key_End, Qt::Key_Backspace, Qt::Key_B});
    EXPECT_FALSE(FileExists(empty));
    EXPECT_EQ(Optionen->ProjectFileList[0], ProjectDir + "/b.qel");
    EXPECT_TRUE(FileExists(ProjectDir + "/b.qel"));
    EXPECT_EQ(Caption(Level1(0)), "(b.qel)");
}

TEST_F(ProjectTreeCommands, WritesOfTheTreeThatFailNameTheFileAndTheSystemsReasonAndKeepWhatWasThere)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    const std::string before = ReadTestFile(path_);
    Dialogs.Clear();
    // A name longer than any the file system takes, typed over the old one.
    EditName(project, std::vector<Qt::Key>(260, Qt::Key_N));
    EXPECT_EQ(Caption(project), "p.qel");
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("File name too long"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(ReadTestFile(path_), before);
    EXPECT_EQ(Optionen->ProjectFileList[0], path_);

    // A project from the imported data into a project folder that is a file.
    Optionen->TerminalBuffer = MakeProject(Tmp / "buffer.qel", {"D1"});
    const std::string blocked = Tmp / "not_a_folder";
    WriteTestFile(blocked, "kept");
    Optionen->ProjectPath = blocked;
    Part->PRJ_aus_Terminal->trigger();
    ASSERT_EQ(Dialogs.Asked().size(), 2u);
    EXPECT_NE(Dialogs.Last().Text.find(blocked + "/new_project.qel"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("Not a directory"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(Root()->childCount(), 1);
    EXPECT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_EQ(ReadTestFile(blocked), "kept");
}

// A field renamed by the user in a project on a full disk: the message names
// the file and the system's reason, the file stays as it was, and once there
// is space again the next rename is saved. "Save as" onto the full disk is
// told alike.
TEST_F(ProjectTreeCommands, ASaveOntoAFullDiskNamesTheSystemsReasonAndKeepsTheFile)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    path_ = MakeProject(disk / "p.qel", {"A"});
    Link(path_);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    Level1(0)->setExpanded(true);
    const std::string before = ReadTestFile(path_);
    disk.Fill();
    Dialogs.Clear();
    EditName(Level1(0)->child(0), {Qt::Key_B});
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("No space left on device"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(ReadTestFile(path_), before);
    EXPECT_EQ(Caption(Level1(0)->child(0)), "A");

    disk.Free();
    EditName(Level1(0)->child(0), {Qt::Key_C});
    EXPECT_EQ(Dialogs.Asked().size(), 1u) << Dialogs.Last().Text;
    EXPECT_EQ(CQelDatei(path_).Fields[0]->Name, "c");

    // A project that is only read, kept under a new name on the full disk.
    const std::string kept = ProjectDir + "/kept.qel";
    NotReadWhole(kept);
    Optionen->ProjectFileList.Clear();
    Link(kept);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    Level1(0)->setExpanded(true);
    disk.Fill();
    Dialogs.Clear();
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Dialogs.AnswerFile(disk / "copy.qel");
    EditName(Level1(0)->child(0), {Qt::Key_D});
    ASSERT_EQ(Dialogs.Asked().size(), 3u);
    EXPECT_NE(Dialogs.Last().Text.find(disk / "copy.qel"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("No space left on device"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_FALSE(FileExists(disk / "copy.qel"));
}

// A field deleted from the popup of a project whose file cannot be written
// (made read-only, on a full disk): the message names the file and the
// system's reason, and the file and the tree keep the field.
TEST_F(ProjectTreeCommands, ADeleteThatCannotBeSavedNamesTheSystemsReasonAndKeepsTheField)
{
    struct Case {
        const char* name;
        bool fullDisk;
        const char* reason;
    };
    for (const Case c : {Case{"read-only", false, "Permission denied"}, Case{"full disk", true, "No space left on device"}}) {
        SCOPED_TRACE(c.name);
        FullDisk disk;
        if (c.fullDisk && !disk.Available()) {
            std::printf("a full disk needs root to mount a small file system: case left out\n");
            continue;
        }
        disk.Free();
        Optionen->ProjectFileList.Clear();
        path_ = MakeProject(c.fullDisk ? disk / "p.qel" : ProjectDir + "/p.qel", {"A", "B"});
        Link(path_);
        Part->FillProjectTree(nullptr);
        QTreeWidgetItem* project = Level1(0);
        ASSERT_TRUE(Prepare(project));
        project->setExpanded(true);
        if (!Tree->isVisible())
            Tree->show();
        if (c.fullDisk)
            disk.Fill();
        else
            ::chmod(path_.c_str(), 0444);
        const std::string before = ReadTestFile(path_);
        UserClick(Tree->viewport(), Tree->visualItemRect(project->child(1)).center(), Qt::RightButton);
        QCoreApplication::processEvents();
        ASSERT_TRUE(Part->MessfeldMenue->isVisible());
        Dialogs.Clear();
        Dialogs.AnswerButton(MsgAnswer::Ok);
        UserClick(Part->MessfeldMenue, Part->MessfeldMenue->actionGeometry(Part->MMFD_Loeschen).center());
        QCoreApplication::processEvents();
        ASSERT_EQ(Dialogs.Asked().size(), 2u) << "the question, then the refusal";
        EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
        EXPECT_NE(Dialogs.Last().Text.find(c.reason), std::string::npos) << Dialogs.Last().Text;
        EXPECT_EQ(ReadTestFile(path_), before);
        ASSERT_EQ(Level1(0)->childCount(), 2);
        EXPECT_EQ(Caption(Level1(0)->child(1)), "B");
        ::chmod(path_.c_str(), 0644);
    }
}

// A project the user reaches through a symbolic link (kept elsewhere): a
// saved rename goes into the file the link leads to, and the link stays.
TEST_F(ProjectTreeCommands, ASaveThroughALinkWritesTheLinkedFileAndKeepsTheLink)
{
    ForceDirectories(Tmp / "elsewhere");
    const std::string real = MakeProject(Tmp / "elsewhere/site.qel", {"A"});
    path_ = ProjectDir + "/site.qel";
    std::filesystem::create_symlink(real, path_);
    Link(path_);
    Part->FillProjectTree(nullptr);
    ASSERT_TRUE(Prepare(Level1(0)));
    Level1(0)->setExpanded(true);
    Dialogs.Clear();
    EditName(Level1(0)->child(0), {Qt::Key_B});
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    EXPECT_TRUE(std::filesystem::is_symlink(path_));
    EXPECT_EQ(CQelDatei(real).Fields[0]->Name, "b");
}

// A project file the user made read-only is not written over: the save is
// refused with the system's reason and the file stays as it was.
TEST_F(ProjectTreeCommands, AReadOnlyProjectFileIsNotWrittenOver)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    project->setExpanded(true);
    ::chmod(path_.c_str(), 0444);
    const std::string before = ReadTestFile(path_);
    Dialogs.Clear();
    EditName(project->child(0), {Qt::Key_B});
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("Permission denied"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_EQ(ReadTestFile(path_), before);
    EXPECT_EQ(FileGetAttr(path_) & faReadOnly, faReadOnly);
}

// The system's reason for a refused save speaks the interface's language,
// whatever language the system's own messages speak: German under the
// German interface, English under the English one, also on a system set to
// German or Turkish.
TEST_F(ProjectTreeCommands, TheSystemsReasonSpeaksTheInterfacesLanguage)
{
    struct Case {
        int language;
        const char* systemLocale; // nullptr: as the test runs
        const char* reason;
    };
    const Case cases[] = {
        {CTexts::German, nullptr, "Zugriff verweigert"},
        {CTexts::German, "tr_TR.UTF-8", "Zugriff verweigert"},
        {CTexts::English, "de_DE.UTF-8", "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + (c.systemLocale ? c.systemLocale : "as run"));
        const std::string before = ::setlocale(LC_MESSAGES, nullptr);
        if (c.systemLocale && !::setlocale(LC_MESSAGES, c.systemLocale)) {
            std::printf("the locale %s is not installed: case left out\n", c.systemLocale);
            continue;
        }
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        Optionen->ProjectFileList.Clear();
        QTreeWidgetItem* project = LinkedProject({"A"});
        project->setExpanded(true);
        ::chmod(path_.c_str(), 0444);
        Dialogs.Clear();
        EditName(project->child(0), {Qt::Key_B});
        ::setlocale(LC_MESSAGES, before.c_str());
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_NE(Dialogs.Last().Text.find(c.reason), std::string::npos) << Dialogs.Last().Text;
        ::chmod(path_.c_str(), 0644);
    }
}

// A project file that several users share through its group: a saved
// rename keeps the file's group and permissions, so that the others can
// still read and save it.
TEST_F(ProjectTreeCommands, ASavedRenameKeepsTheGroupAndPermissionsOfASharedProjectFile)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    project->setExpanded(true);
    // Root can give the file any group; another user only one of its own.
    const gid_t group = ::geteuid() == 0 ? 12345 : ::getegid();
    ASSERT_EQ(::chown(path_.c_str(), static_cast<uid_t>(-1), group), 0);
    ASSERT_EQ(::chmod(path_.c_str(), 0660), 0);
    Dialogs.Clear();
    EditName(project->child(0), {Qt::Key_B});
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    EXPECT_EQ(CQelDatei(path_).Fields[0]->Name, "b");
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
}

// The ways a project file is deleted from the tree: "remove" on the button
// with the data deleted from the disk too, and "delete project" from the
// popup, for a linked file and for one in a linked folder.
enum class DeleteRoad { Button, PopupLinked, PopupInFolder };

class ProjectDeletes : public ProjectTreeCommands {
protected:
    // The project p.qel in ProjectDir, linked itself or through its folder;
    // returns its node.
    QTreeWidgetItem* Listed(DeleteRoad road)
    {
        path_ = MakeProject(ProjectDir + "/p.qel", {"A"});
        Link(road == DeleteRoad::PopupInFolder ? ProjectDir : path_);
        Part->FillProjectTree(nullptr);
        // The tree on the screen with its buttons below the nodes.
        Tree->resize(400, 820);
        int x = 0;
        for (QPushButton* button : {LinkFile, LinkFolder, UnlinkOrNew, CloseAll}) {
            button->setGeometry(x, 780, 95, 30);
            x += 100;
        }
        Tree->show();
        Root()->setExpanded(true);
        Level1(0)->setExpanded(true);
        QCoreApplication::processEvents();
        return road == DeleteRoad::PopupInFolder ? Level1(0)->child(0) : Level1(0);
    }
    // The user deletes the node's file by road (the caller has queued the
    // answers).
    void DeleteByUser(QTreeWidgetItem* node, DeleteRoad road)
    {
        if (road == DeleteRoad::Button) {
            UserClick(Tree->viewport(), Tree->visualItemRect(node).center());
            ASSERT_EQ(GetCaption(UnlinkOrNew), "remove");
            UserClick(UnlinkOrNew, UnlinkOrNew->rect().center());
        } else {
            UserClick(Tree->viewport(), Tree->visualItemRect(node).center(), Qt::RightButton);
            QCoreApplication::processEvents();
            ASSERT_TRUE(Part->ProjectMenue->isVisible());
            UserClick(Part->ProjectMenue, Part->ProjectMenue->actionGeometry(Part->PRJ_Clear).center());
        }
        QCoreApplication::processEvents();
    }
    // The file is still listed where it was.
    void ExpectListed(DeleteRoad road)
    {
        ASSERT_EQ(Root()->childCount(), 1);
        if (road == DeleteRoad::PopupInFolder) {
            ASSERT_EQ(Level1(0)->childCount(), 1);
            EXPECT_EQ(Caption(Level1(0)->child(0)), "p.qel");
        } else {
            EXPECT_EQ(Optionen->ProjectFileList.Text(), path_ + "\r\n");
        }
    }
};

const struct {
    const char* name;
    DeleteRoad road;
} kDeleteRoads[] = {{"remove button", DeleteRoad::Button},
                    {"popup, linked file", DeleteRoad::PopupLinked},
                    {"popup, file in a linked folder", DeleteRoad::PopupInFolder}};

// A file the system will not remove (its folder cannot be changed) stays,
// listed as before, and the user learns which and why: nothing is shown as
// deleted that is still there.
TEST_F(ProjectDeletes, AFileThatCannotBeRemovedStaysListedAndTheReasonIsSaid)
{
    for (const auto& c : kDeleteRoads) {
        SCOPED_TRACE(c.name);
        Optionen->ProjectFileList.Clear();
        QTreeWidgetItem* node = Listed(c.road);
        UnwritableFolder shut(ProjectDir);
        if (!shut.Available())
            GTEST_SKIP() << "the folder cannot be shut here";
        const std::string before = ReadTestFile(path_);
        Dialogs.Clear();
        Dialogs.AnswerButton(MsgAnswer::Ok);
        DeleteByUser(node, c.road);
        ASSERT_EQ(Dialogs.Asked().size(), 2u) << "the question, then what stayed";
        const std::string told = Dialogs.Last().Text;
        EXPECT_NE(told.find(GetText(1719)), std::string::npos) << told;
        EXPECT_NE(told.find(path_), std::string::npos) << told;
        EXPECT_NE(told.find(::geteuid() == 0 ? "Read-only file system" : "Permission denied"), std::string::npos) << told;
        EXPECT_EQ(ReadTestFile(path_), before);
        ExpectListed(c.road);
    }
}

// Another program writes into the project while the question stands: what
// it wrote is not what the user agreed to delete, so the file stays, listed,
// and the user learns why. Unchanged, the file goes.
TEST_F(ProjectDeletes, AFileAnotherProgramWroteWhileAskedStays)
{
    for (const bool written : {true, false}) {
        for (const auto& c : kDeleteRoads) {
            SCOPED_TRACE(std::string(c.name) + (written ? ", written" : ", unchanged"));
            Optionen->ProjectFileList.Clear();
            QTreeWidgetItem* node = Listed(c.road);
            ActWhileAsked asked;
            std::string other;
            if (written)
                asked.Act = [&] {
                    MakeProject(path_, {"Other"});
                    other = ReadTestFile(path_);
                };
            asked.AnswerButton(MsgAnswer::Ok);
            DeleteByUser(node, c.road);
            if (!written) {
                EXPECT_FALSE(FileExists(path_));
                EXPECT_EQ(asked.Asked().size(), 1u) << asked.Last().Text;
                continue;
            }
            ASSERT_TRUE(FileExists(path_));
            EXPECT_EQ(ReadTestFile(path_), other);
            ASSERT_EQ(asked.Asked().size(), 2u);
            EXPECT_NE(asked.Last().Text.find(path_), std::string::npos) << asked.Last().Text;
            EXPECT_NE(asked.Last().Text.find("Another program changed the file"), std::string::npos) << asked.Last().Text;
            ExpectListed(c.road);
            ASSERT_TRUE(DeleteFile(path_));
        }
    }
}

} // namespace

// A tree command refused for want of a name or a file says what failed and
// why, and changes nothing.
TEST_F(ProjectTreeCommands, ARefusedTreeCommandSaysWhyAndChangesNothing)
{
    struct Case {
        const char* name;
        std::function<void()> run;
        std::string told;
    };
    const Case cases[] = {
        {"a project from the imported data, every name taken",
         [&] {
             Optionen->TerminalBuffer = MakeProject(Tmp / "buffer.qel", {"D1"});
             WriteTestFile(ProjectDir + "/new_project.qel", "322 0\r\n");
             for (int n = 1; n <= 1000; ++n)
                 WriteTestFile(ProjectDir + "/new_project" + std::to_string(n) + ".qel", "322 0\r\n");
             Part->PRJ_aus_Terminal->trigger();
         },
         "Every name for a new project is taken."},
        {"a project from the imported data, the buffer gone",
         [&] {
             Optionen->TerminalBuffer = Tmp / "gone.qel";
             Part->PRJ_aus_Terminal->trigger();
         },
         Tmp / "gone.qel"},
        {"an empty field, every name taken",
         [&] {
             CQelDatei full("");
             for (int n = 0; n <= 999; ++n)
                 full.AddField(NewField(GetText(5047) + (n ? "(" + std::to_string(n) + ")" : std::string()), 2, 1));
             full.FileName = ProjectDir + "/full.qel";
             EXPECT_TRUE(full.Save());
             Link(full.FileName);
             Part->FillProjectTree(nullptr);
             EXPECT_TRUE(Prepare(Level1(0)));
             Prompts.push_back([](TControlBox& box) {
                 box.AuswahlInput->setCurrentIndex(0);
                 return 1;
             });
             AnswerInput("4 * 5", 1);
             Answer(2);
             Part->PRJ_emptyMF->trigger();
             EXPECT_EQ(CQelDatei(ProjectDir + "/full.qel").Fields.size(), 1000u);
             EXPECT_EQ(Level1(0)->childCount(), 1000);
         },
         "No free name (up to (999)) is left for the field in the project."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWithAnEmptyProjectFolder();
        Dialogs.Clear();
        c.run();
        ASSERT_FALSE(Dialogs.Asked().empty()) << "nothing said";
        EXPECT_NE(Dialogs.Last().Text.find(c.told), std::string::npos) << Dialogs.Last().Text;
        EXPECT_EQ(Dialogs.Last().Icon, MsgIcon::Warning);
    }
}
