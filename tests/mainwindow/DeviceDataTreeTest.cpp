// The device-data tree on its own: captions and images from the import
// dialog, the mouse by button, node and mode, the double click, the popup
// entries and the choice of the terminal buffer file in the prompt box.
#include "mainwindow/DeviceDataTree.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "mainwindow/TreeNodes.h"
#include "modules/CControlBoxForm.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/WidgetText.h"
#include "tests/app/FirstRunTestSupport.h"
#include "tests/device/PortTestClock.h"
#include "tests/mainwindow/SimulatedCom.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"
#include "tools/HandheldProfiles.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <filesystem>

namespace {

class DeviceDataTreeTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        WriteNormalIni();
        settings_ = Construct();
        ASSERT_TRUE(settings_->Ready);
        Optionen = settings_.get();
        Optionen->TerminalBuffer = Tmp / "TerminalBuffer.qel";
        ASSERT_TRUE(ControlBox || CreateControlBox());
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });

        dialog = std::make_unique<TTerminalForm>();
        treeView = std::make_unique<QTreeWidget>();
        PrepareFileTree(treeView.get());
        treeView->resize(300, 400);
        readDevice = new QPushButton(treeView.get());
        terminalMenu = new QMenu(treeView.get());
        projectEntry = terminalMenu->addAction("project from import");
        fieldMenu = new QMenu(treeView.get());
        open = fieldMenu->addAction("open");
        remove = fieldMenu->addAction("delete");
        rename = fieldMenu->addAction("rename");

        tree = std::make_unique<CDeviceDataTree>(
            treeView.get(), readDevice, terminalMenu,
            workspace,
            CDeviceDataTree::FieldMenu {fieldMenu, open, remove, rename}, host_);
        tree->PopupMenu = [this](QMenu* menu, QPoint) { popped.push_back(menu); };
    }
    void TearDown() override
    {
        tree.reset();
        treeView.reset();
        dialog.reset();
        TTerminalForm::SetPortListReader({});
        Optionen = nullptr;
        settings_.reset();
        SettingsTest::TearDown();
    }

    // The project tree's resolution, as far as this tree needs it.
    bool Resolve(QTreeWidget* t)
    {
        QTreeWidgetItem* node = SelectedNode(t);
        std::vector<int> path;
        while (node && node->parent()) {
            path.push_back(NodeIndex(node));
            node = node->parent();
        }
        workspace.SetSelectedNodePath(path);
        workspace.SetSelectedProjectFile(node ? NodeProject(node) : nullptr);
        return workspace.SelectedProjectFile() != nullptr;
    }

    // A device file of two fields with one layer each, the second field
    // not consistent.
    void LoadDeviceFile()
    {
        dialog->DeviceFile = std::make_unique<CQelDatei>(Optionen->TerminalBuffer);
        for (const char* name : {"Wall", "Floor"}) {
            auto* field = new CMessfeld;
            field->Name = name;
            field->Consistent = std::string(name) == "Wall";
            auto* layer = new CLayer;
            layer->QuantityName = std::string(name) + " moisture";
            field->Layers.push_back(std::unique_ptr<CLayer>(layer));
            dialog->DeviceFile->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        }
    }
    QTreeWidgetItem* Root() const { return treeView->topLevelItem(0); }
    QPoint At(QTreeWidgetItem* node) const { return treeView->visualItemRect(node).center(); }
    void Press(Qt::MouseButton button, QTreeWidgetItem* node)
    {
        SelectNode(treeView.get(), node);
        tree->Terminal_TreeViewMouseDown(button, At(node));
    }
    std::string T(int id) const { return Optionen->GetText(id); }

    std::unique_ptr<TTerminalForm> dialog;
    std::unique_ptr<QTreeWidget> treeView;
    QPushButton* readDevice = nullptr;
    QMenu* terminalMenu = nullptr;
    QAction* projectEntry = nullptr;
    QMenu* fieldMenu = nullptr;
    QAction* open = nullptr;
    QAction* remove = nullptr;
    QAction* rename = nullptr;
    CWorkspace workspace;
    std::unique_ptr<CDeviceDataTree> tree;

    // The main window as the tree sees it: every call is recorded in the
    // members below.
    class FakeHost : public CTreeHost {
    public:
        explicit FakeHost(DeviceDataTreeTest& test) : t(test) {}
        int WindowMode() const override { return t.mode; }
        TTerminalForm* ImportDialog() const override { return t.dialog.get(); }
        bool LoadSelectedProjectFile(QTreeWidget* tree) override { return t.Resolve(tree); }
        void OpenSelectedField() override { t.calls.push_back("open"); }
        void FormatSelectedField() override { t.calls.push_back("format"); }
        void ImportFromFile() override { t.calls.push_back("file"); }
        void ImportFromClipboard() override { t.calls.push_back("clipboard"); }

    private:
        DeviceDataTreeTest& t;
    };
    FakeHost host_ {*this};
    int mode = 0;
    std::vector<std::string> calls;
    std::vector<QMenu*> popped;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(DeviceDataTreeTest, CaptionsImagesAndData)
{
    // Nothing imported: only the root.
    dialog->DeviceFile.reset();
    tree->FillDeviceDataTree();
    ASSERT_EQ(treeView->topLevelItemCount(), 1);
    EXPECT_EQ(GetNodeText(Root()), T(2000) + " ???");
    EXPECT_EQ(NodeImage(Root()), IMG_DEVICE_FILE);
    EXPECT_EQ(Root()->childCount(), 0);

    // A device file without device identification: the buffer file's name.
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    ASSERT_EQ(treeView->topLevelItemCount(), 1);
    EXPECT_EQ(GetNodeText(Root()), "TerminalBuffer.qel");
    EXPECT_EQ(NodeProject(Root()), dialog->DeviceFile.get());
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(GetNodeText(Root()->child(0)), "Wall");
    EXPECT_EQ(NodeImage(Root()->child(0)), IMG_FIELD);
    EXPECT_EQ(NodeImage(Root()->child(1)), IMG_BAD_FIELD);
    ASSERT_EQ(Root()->child(1)->childCount(), 1);
    EXPECT_EQ(GetNodeText(Root()->child(1)->child(0)), "Floor moisture");
    EXPECT_EQ(NodeImage(Root()->child(1)->child(0)), IMG_LAYER);
    EXPECT_TRUE(Root()->isExpanded());

    // The device's identification names the root.
    dialog->DeviceText = "Kelmo640 V3(S-Nr:4711)@COM7";
    tree->FillDeviceDataTree();
    EXPECT_EQ(GetNodeText(Root()), dialog->DeviceText);

    // Without a device file, the converter's results, and the root keeps no data.
    dialog->DeviceFile.reset();
    dialog->DeviceText.clear();
    dialog->Converter = std::make_unique<CTerminalConverter>(nullptr, nullptr, ConverterTextTable, nullptr, 0, 0);
    TStringList lines;
    lines.SetText("1;2\r\n3;4");
    ASSERT_TRUE(dialog->Converter->Convert(&lines));
    tree->FillDeviceDataTree();
    EXPECT_EQ(GetNodeText(Root()), T(2000) + " ???");
    EXPECT_EQ(NodeProject(Root()), nullptr);
    EXPECT_EQ(Root()->childCount(), 1);
}

TEST_F(DeviceDataTreeTest, LeftClicksSelectFieldsAndCollapse)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    treeView->show();
    QTreeWidgetItem* floor = Root()->child(1);
    ASSERT_TRUE(floor->isExpanded());

    Press(Qt::LeftButton, floor->child(0));
    EXPECT_EQ(workspace.SelectedProjectFile(), dialog->DeviceFile.get());
    EXPECT_EQ(workspace.SelectedNodePath(), (std::vector<int> {0, 1}));
    EXPECT_EQ(workspace.SelectedMessfeld(), dialog->DeviceFile->Fields[1]);

    Press(Qt::LeftButton, Root());
    EXPECT_FALSE(floor->isExpanded());
    EXPECT_FALSE(Root()->child(0)->isExpanded());
    EXPECT_TRUE(Root()->isExpanded());

    // A press beside the nodes clears the selection.
    SelectNode(treeView.get(), floor);
    tree->Terminal_TreeViewMouseDown(Qt::LeftButton, QPoint(5, treeView->viewport()->height() - 5));
    EXPECT_EQ(SelectedNode(treeView.get()), nullptr);
}

TEST_F(DeviceDataTreeTest, RightClicksByNodeAndMode)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    treeView->show();

    // A layer in mode 0: the field menu without delete and rename.
    Press(Qt::RightButton, Root()->child(0)->child(0));
    ASSERT_EQ(popped, (std::vector<QMenu*> {fieldMenu}));
    EXPECT_TRUE(open->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_FALSE(rename->isEnabled());

    // An inconsistent field: no open.
    Press(Qt::RightButton, Root()->child(1));
    EXPECT_FALSE(open->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(rename->isEnabled());
    EXPECT_EQ(workspace.SelectedMessfeld(), dialog->DeviceFile->Fields[1]);

    // Other modes: nothing.
    popped.clear();
    mode = 2;
    Press(Qt::RightButton, Root()->child(0)->child(0));
    EXPECT_TRUE(popped.empty());

    // The root: the import menu, its entries before what the menu held.
    QApplication::clipboard()->clear();
    Press(Qt::RightButton, Root());
    ASSERT_EQ(popped, (std::vector<QMenu*> {terminalMenu}));
    ASSERT_EQ(terminalMenu->actions().size(), 5);
    EXPECT_EQ(terminalMenu->actions()[0], tree->TML_COM_Load);
    EXPECT_EQ(terminalMenu->actions()[4], projectEntry);
    EXPECT_EQ(GetCaption(tree->TML_COM_Clear), T(2121));
    EXPECT_FALSE(tree->TML_COM_Clear->isEnabled()) << "the dialog offers no erase";
    EXPECT_TRUE(tree->TML_File_Load->isEnabled());
    EXPECT_FALSE(tree->TML_Clipboard_Load->isEnabled());
    dialog->Button_clear->setEnabled(true);
    QApplication::clipboard()->setText("1 2");
    Press(Qt::RightButton, Root());
    EXPECT_TRUE(tree->TML_COM_Clear->isEnabled());
    EXPECT_TRUE(tree->TML_Clipboard_Load->isEnabled());
    dialog->Button_clear->hide();
    Press(Qt::RightButton, Root());
    EXPECT_FALSE(tree->TML_COM_Clear->isEnabled()) << "a hidden erase button";

    tree->TML_File_Load->trigger();
    tree->TML_Clipboard_Load->trigger();
    EXPECT_EQ(calls, (std::vector<std::string> {"file", "clipboard"}));
}

TEST_F(DeviceDataTreeTest, DoubleClicksOpenFormatOrImport)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    treeView->show();
    Press(Qt::LeftButton, Root()->child(0));
    tree->Terminal_TreeViewDblClick(treeView.get());
    Press(Qt::LeftButton, Root()->child(1)->child(0));
    tree->Terminal_TreeViewDblClick(treeView.get());
    EXPECT_EQ(calls, (std::vector<std::string> {"open", "format"}));

    // The root, and the read button: the import dialog modally, then the
    // tree shows what the dialog holds now.
    bool shown = false;
    WhenShown user(dialog.get(), [&](QWidget*) {
        shown = dialog->isVisible() && dialog->isModal();
        dialog->DeviceFile.reset();
        dialog->reject();
    });
    for (int pass = 0; pass < 2; ++pass) {
        shown = false;
        if (pass == 0) {
            SelectNode(treeView.get(), Root());
            tree->Terminal_TreeViewDblClick(treeView.get());
        } else {
            readDevice->click();
        }
        EXPECT_TRUE(shown);
        EXPECT_EQ(Root()->childCount(), 0);
        EXPECT_EQ(SelectedNode(treeView.get()), nullptr);
        LoadDeviceFile();
    }
}

// By keyboard alone: the arrow keys make the node under them the program's
// selection, Enter does what a double click does and the menu key (or
// Shift+F10) what a right click does.
TEST_F(DeviceDataTreeTest, TheKeyboardSelectsOpensAndCallsUpTheMenus)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    FocusOn(treeView.get());
    treeView->setCurrentItem(Root());
    QTreeWidgetItem* wall = Root()->child(0);
    QTreeWidgetItem* floor = Root()->child(1);

    UserKey(treeView.get(), Qt::Key_Down);
    ASSERT_EQ(treeView->currentItem(), wall);
    EXPECT_EQ(workspace.SelectedMessfeld(), dialog->DeviceFile->Fields[0]);
    EXPECT_EQ(workspace.SelectedNodePath(), (std::vector<int> {0}));
    UserKey(treeView.get(), Qt::Key_Return);
    EXPECT_EQ(calls, (std::vector<std::string> {"open"}));

    UserKey(treeView.get(), Qt::Key_Down);
    UserKey(treeView.get(), Qt::Key_Down);
    UserKey(treeView.get(), Qt::Key_Down);
    ASSERT_EQ(treeView->currentItem(), floor->child(0));
    EXPECT_EQ(workspace.SelectedMessfeld(), dialog->DeviceFile->Fields[1]);
    EXPECT_EQ(workspace.SelectedNodePath(), (std::vector<int> {0, 1}));
    UserKey(treeView.get(), Qt::Key_Enter);
    EXPECT_EQ(calls, (std::vector<std::string> {"open", "format"}));

    // The menu key on a layer: the field menu without delete and rename.
    UserKey(treeView.get(), Qt::Key_Menu);
    ASSERT_EQ(popped, (std::vector<QMenu*> {fieldMenu}));
    EXPECT_FALSE(open->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Shift+F10 on the root: the import menu; the root keeps its nodes open.
    UserKey(treeView.get(), Qt::Key_Home);
    ASSERT_EQ(treeView->currentItem(), Root());
    EXPECT_TRUE(floor->isExpanded());
    UserKey(treeView.get(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(popped, (std::vector<QMenu*> {fieldMenu, terminalMenu}));
}

TEST_F(DeviceDataTreeTest, BufferFileChooserWithItsWriteTest)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    const std::string old = Optionen->TerminalBuffer;
    const std::string unwritable = Tmp / "missing/folder/Buffer.qel";
    const std::string linked = Tmp / "Project.qel";
    const std::string good = Tmp / "elsewhere/Buffer.qel";
    ForceDirectories(Tmp / "elsewhere");
    WriteTestFile(linked, "322 0\r\n");
    Optionen->ProjectFileList.Add(linked);

    PromptScript prompts;
    // A folder that cannot be written, then a linked project file: accept
    // stays disabled; a cancelled file dialog enables it with the old path.
    Dialogs.AnswerFile(unwritable);
    Dialogs.AnswerFile(linked);
    Dialogs.AnswerCancel();
    prompts.Press(1);
    prompts.Press(1);
    prompts.Press(1);
    prompts.Press(2);
    tree->SubMenu_TerminalBufferfileClick();
    ASSERT_EQ(prompts.Seen.size(), 4u);
    EXPECT_EQ(prompts.Seen[0].Title, T(2023));
    EXPECT_EQ(prompts.Seen[0].Buttons, (std::vector<std::string> {T(2026), T(2027), T(2028)}));
    EXPECT_EQ(prompts.Seen[0].Enabled, (std::vector<bool> {true, false, true}));
    EXPECT_EQ(prompts.Seen[0].Input, old);
    EXPECT_EQ(prompts.Seen[1].Enabled[1], false);
    EXPECT_EQ(prompts.Seen[2].Enabled[1], false);
    EXPECT_EQ(prompts.Seen[3].Enabled[1], true);
    EXPECT_EQ(prompts.Seen[3].Message, T(2025) + "\r\n\r\n" + old);
    EXPECT_EQ(Dialogs.Asked()[0].File.Filter, "*.qel|*.qel");
    EXPECT_EQ(Dialogs.Asked()[0].File.FileName, old);
    EXPECT_EQ(Optionen->TerminalBuffer, old);
    EXPECT_TRUE(prompts.Problems.empty());
    EXPECT_TRUE(FileExists(linked));
    EXPECT_TRUE(std::filesystem::is_empty(Tmp / "elsewhere")) << "the write test leaves nothing behind";

    // A writable place: stored, saved, and the root renamed.
    Dialogs.AnswerFile(good);
    prompts.Press(1);
    prompts.Press(2);
    tree->SubMenu_TerminalBufferfileClick();
    EXPECT_EQ(Optionen->TerminalBuffer, good);
    EXPECT_EQ(GetNodeText(Root()), "Buffer.qel");
    EXPECT_NE(ReadIni().find("Buffer.qel"), std::string::npos) << "the settings were saved";

    // Cancel changes nothing.
    prompts.Press(3);
    tree->SubMenu_TerminalBufferfileClick();
    EXPECT_EQ(Optionen->TerminalBuffer, good);
}

TEST_F(DeviceDataTreeTest, FromTheHandheldThroughTheImportToAnOpenedField)
{
    SimulatedCom com7(7);
    devsim::RawHandheld device(com7.sim);
    device.SetMemory(devsim::RawStreamBuilder()
                         .Add("Wall", "Feuchteindex", 7, {{1, 2}, {3, 4}})
                         .Add("Log", "Feuchteindex", 7, {{5, 6}})
                         .Build());
    CComPortQEL2 port;
    // The dialog's timers run on the test's clock, which stands still: the
    // download's silence ends once the handheld has sent all it holds, and
    // the dialog closes itself once its second has passed.
    PortTestClock clock(PortTestClock::TimersOnThisClock);
    dialog = std::make_unique<TTerminalForm>();
    dialog->SetPorts(&port, nullptr);
    clock.TimeOutWhenQuiet(com7.sim, port);
    clock.AdvanceWhen([this] { return dialog->AutoHide->Active(); }, TTerminalForm::AutoHideMs);
    TTerminalForm::SetPortListReader({}); // the registry's list of ports
    Optionen->PortIndex = 6;
    dialog->show();
    ASSERT_EQ(dialog->ComboBox_TerminalPort->currentData().toInt(), 7);
    dialog->ComboBox_Terminaltype->setCurrentIndex(0);
    Q_EMIT dialog->ComboBox_Terminaltype->activated(0);
    ASSERT_TRUE(dialog->Converter);
    dialog->Converter->RawSilenceMs = 300;

    tree->TML_COM_Load->trigger();
    ASSERT_TRUE(dialog->DeviceFile);
    EXPECT_EQ(GetNodeText(Root()), dialog->DeviceText);
    EXPECT_EQ(dialog->DeviceText.substr(dialog->DeviceText.size() - 5), "@COM7");
    ASSERT_EQ(Root()->childCount(), 2);
    EXPECT_EQ(NodeProject(Root()), dialog->DeviceFile.get());
    EXPECT_TRUE(WaitUntil([this] { return !dialog->isVisible(); })) << "the dialog closed itself";

    treeView->show();
    for (int i = 0; i < 2; ++i) {
        calls.clear();
        Press(Qt::LeftButton, Root()->child(i));
        tree->Terminal_TreeViewDblClick(treeView.get());
        CMessfeld* field = dialog->DeviceFile->Fields[static_cast<size_t>(i)];
        EXPECT_EQ(workspace.SelectedProjectFile(), dialog->DeviceFile.get());
        EXPECT_EQ(workspace.SelectedMessfeld(), field);
        EXPECT_EQ(calls, (std::vector<std::string> {field->Consistent ? "open" : "format"}));
    }
    EXPECT_FALSE(port.Connected);
}

} // namespace

// A rebuild frees every node: nothing keeps pointing at them, nor at a
// device file an import replaced. The open field of the device file keeps
// its node, now the new one.
TEST_F(DeviceDataTreeTest, ARebuildLeavesNoReferenceToTheNodesItRemoves)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    treeView->show();
    CMessfeld* wall = dialog->DeviceFile->Fields[0];
    workspace.SetCurrentProjectFile(dialog->DeviceFile.get());
    workspace.ShowField(wall);
    workspace.ShowFieldAt(Root()->child(0));
    SetNodeState(Root()->child(0), TreeNodeState::Open);
    Press(Qt::LeftButton, Root()->child(1));
    workspace.SetSelectedFieldNode(Root()->child(1));
    ASSERT_NE(workspace.SelectedMessfeld(), nullptr);

    // The erase entry rebuilds the tree (this source has no erase).
    dialog->Button_clear->hide();
    tree->TML_COM_Clear->trigger();
    dialog->hide();
    EXPECT_EQ(workspace.SelectedFieldNode(), nullptr);
    ASSERT_EQ(workspace.CurrentFieldNode(), Root()->child(0));
    EXPECT_EQ(NodeImage(Root()->child(0)), IMG_OPEN_FIELD);
    EXPECT_EQ(workspace.CurrentMessfeld(), wall);

    // An import replaces the device file the selection lies in.
    workspace.SetCurrentProjectFile(nullptr);
    workspace.ShowField(nullptr);
    workspace.ShowFieldAt(nullptr);
    Press(Qt::LeftButton, Root()->child(1));
    workspace.SetSelectedFieldNode(Root()->child(1));
    ASSERT_EQ(workspace.SelectedProjectFile(), dialog->DeviceFile.get());
    WhenShown user(dialog.get(), [this](QWidget*) {
        LoadDeviceFile();
        dialog->reject();
    });
    readDevice->click();
    EXPECT_EQ(workspace.SelectedFieldNode(), nullptr);
    EXPECT_EQ(workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(workspace.SelectedMessfeld(), nullptr);
}

TEST_F(DeviceDataTreeTest, AFieldOpenedFromTheTreeShowsClosedWhoeverClosesIt)
{
    LoadDeviceFile();
    tree->FillDeviceDataTree();
    QTreeWidgetItem* wall = Root()->child(0);
    CMessfeld* field = dialog->DeviceFile->Fields[0];
    // A node of another tree is left to that tree.
    QTreeWidget other;
    auto* foreign = new CTreeNode(TreeNodeKind::Field, "Other", TreeNodeState::Open);
    other.addTopLevelItem(foreign);

    for (QTreeWidgetItem* node : {static_cast<QTreeWidgetItem*>(wall), static_cast<QTreeWidgetItem*>(foreign)}) {
        SetNodeState(node, TreeNodeState::Open);
        workspace.ShowField(field);
        workspace.ShowFieldAt(node);
        ASSERT_EQ(NodeImage(node), IMG_OPEN_FIELD);
        workspace.CloseField();
        EXPECT_EQ(NodeImage(node), node == wall ? IMG_FIELD : IMG_OPEN_FIELD);
    }
    // Its layer shows what it holds: the loaded layer has no values.
    EXPECT_EQ(NodeImage(wall->child(0)), IMG_EMPTY_LAYER);
}
