// The device-data tree inside the main window: it shows the import dialog's
// device file from the first paint on, follows an import and opens a field.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/SimulatedCom.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "reports/ReportPart.h"
#include "modules/CControlBoxForm.h"
#include "platform/WidgetText.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"
#include "tools/HandheldProfiles.h"
#include "views/MessfeldTable.h"
#include "views/ViewPages.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace {

class DeviceDataWiringTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        TTerminalForm::SetPortListReader({});
        MainWindowTest::TearDown();
    }
    // The main window and the import dialog without serial ports, shown,
    // after the first paint's deferred rebuild, which has run long before a
    // user's click (without an open field it closes the current project).
    void ShowWithoutPortsAsAUserFindsIt()
    {
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        Create();
        Application->CreateForm(TerminalForm);
        Show();
        if (MainForm->LateRefeshTimer->isActive()) {
            MainForm->LateRefeshTimer->stop();
            MainForm->LateRefeshTimerTimer();
        }
    }
    // The main window and the import dialog with a handheld on COM7, shown
    // on the device-data page. The dialog's timers run on the test's clock,
    // which stands still: a download's silence ends once the handheld has
    // sent all it holds, and the dialog closes itself once its second has
    // passed.
    void ShowWithTheHandheldOnCom7(SimulatedCom& com7, PortTestClock& clock)
    {
        Create();
        Optionen->PortIndex = 6;
        Application->CreateForm(TerminalForm);
        clock.TimeOutWhenQuiet(com7.sim, *MainForm->MainPort);
        clock.When(
            [&clock] {
                if (TerminalForm && TerminalForm->isVisible() && TerminalForm->AutoHide->Active())
                    clock.Advance(TTerminalForm::AutoHideMs);
                return false;
            },
            [] {});
        Show();
        SetActiveSheet(MainForm->PageFileChoose);
        QApplication::processEvents();
    }
    // The same with a table imported from the clipboard in its tree.
    void ShowAnImportedTable()
    {
        ShowWithoutPortsAsAUserFindsIt();
        SetActiveSheet(MainForm->PageFileChoose);
        ImportFromClipboard("1;2\n3;4");
        MainForm->FillDeviceDataTree();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
    }
    // The imported table's field (consistent) chosen in the device-data
    // tree with the arrow key; the tree keeps the focus.
    QTreeWidget* ChooseTheImportedFieldByKeys()
    {
        ShowAnImportedTable();
        TerminalForm->DeviceFile->Fields[0]->Consistent = true;
        MainForm->FillDeviceDataTree();
        QTreeWidget* tree = MainForm->Terminal_TreeView;
        FocusOn(tree);
        tree->setCurrentItem(tree->topLevelItem(0));
        UserKey(tree, Qt::Key_Down);
        return tree;
    }
    // A right click on the device-data tree's root, then the entry of its
    // popup.
    static void ChooseFromTheRootsPopup(QAction* entry)
    {
        QTreeWidget* tree = MainForm->Terminal_TreeView;
        // On the root's caption, which may reach beyond the narrow tree.
        const QRect caption = tree->visualItemRect(tree->topLevelItem(0));
        UserClick(tree->viewport(), QPoint(caption.left() + 8, caption.center().y()), Qt::RightButton);
        QMenu* menu = MainForm->TerminalMenue;
        ASSERT_TRUE(menu->isVisible());
        ASSERT_TRUE(entry->isVisible());
        UserClick(menu, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    // A project file of two fields opened from the command line while the
    // project tree links it, the page of both trees shown.
    TMainForm* OpenLinkedFromTheCommandLine(const std::string& path)
    {
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        {
            CQelDatei file(path);
            EXPECT_TRUE(file.AddField());
            EXPECT_TRUE(file.AddField());
        }
        WriteSettings("[filelocations]\r\nfile0=" + path + "\r\n");
        TMainForm* form = Create();
        Application->CreateForm(TerminalForm);
        form->CommandLinePath = path;
        Show();
        dialogs_.Clear();
        SetActiveSheet(form->PageFileChoose);
        QApplication::processEvents();
        return form;
    }
    // A click on a node, F2, the new name typed over the old one (the editor
    // starts with all of it chosen), Enter.
    static void RenameNode(QTreeWidget* tree, QTreeWidgetItem* node, const std::string& name)
    {
        tree->scrollToItem(node);
        UserClick(tree->viewport(), tree->visualItemRect(node).center());
        UserKey(tree, Qt::Key_F2);
        UserType(tree, name);
        UserKey(tree, Qt::Key_Return);
        QApplication::processEvents();
    }
    static std::vector<std::string> NamesIn(const std::string& file)
    {
        std::vector<std::string> names;
        for (const CMessfeld* field : CQelDatei(file).Fields)
            names.push_back(field->Name);
        return names;
    }
    // Imports a table from the clipboard in the import dialog.
    static void ImportFromClipboard(const char* table)
    {
        TerminalForm->show();
        const int clipboard = TerminalForm->ComboBox_TerminalPort->findData(TTerminalForm::SourceClipboard);
        TerminalForm->ComboBox_TerminalPort->setCurrentIndex(clipboard);
        Q_EMIT TerminalForm->ComboBox_TerminalPort->activated(clipboard);
        QApplication::clipboard()->setText(table);
        TerminalForm->Button_loadClick(TerminalForm->Button_load);
        TerminalForm->hide();
    }
};

TEST_F(DeviceDataWiringTest, ImportIntoTheTreeAndOpenAField)
{
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    Create();
    Application->CreateForm(TerminalForm);
    ASSERT_TRUE(TerminalForm);
    Show();
    ASSERT_TRUE(MainForm->DeviceDataTree);
    EXPECT_EQ(TerminalForm->MainPort, MainForm->MainPort);
    EXPECT_EQ(TerminalForm->SecondPort, MainForm->SecondPort);
    ASSERT_TRUE(TerminalForm->DeviceFile);
    EXPECT_EQ(MainForm->DeviceFile(), TerminalForm->DeviceFile.get());
    QTreeWidgetItem* root = MainForm->Terminal_TreeView->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(NodeImage(root), IMG_DEVICE_FILE);
    EXPECT_EQ(GetNodeText(root), ExtractFileName(Optionen->TerminalBuffer));

    // An import from the clipboard, then the tree's rebuild.
    ImportFromClipboard("1;2\n3;4");
    MainForm->FillDeviceDataTree();
    root = MainForm->Terminal_TreeView->topLevelItem(0);
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(NodeProject(root), TerminalForm->DeviceFile.get());
    CMessfeld* field = TerminalForm->DeviceFile->Fields[0];
    EXPECT_EQ(NodeImage(root->child(0)), IMG_BAD_FIELD) << "a table is not formatted yet";
    // Formatted, as the format dialog would leave it.
    field->Consistent = true;
    MainForm->FillDeviceDataTree();
    root = MainForm->Terminal_TreeView->topLevelItem(0);

    // A press and a double click on the field open it from the device file
    // (what the open shows depends on the active control sheet).
    QTreeWidgetItem* node = root->child(0);
    SelectNode(MainForm->Terminal_TreeView, node);
    MainForm->DeviceDataTree->Terminal_TreeViewMouseDown(
        Qt::LeftButton, MainForm->Terminal_TreeView->visualItemRect(node).center());
    EXPECT_EQ(MainForm->SelectedMessfeld(), field);
    EXPECT_EQ(MainForm->SelectedProjectFile(), TerminalForm->DeviceFile.get());
    MainForm->DeviceDataTree->Terminal_TreeViewDblClick(MainForm->Terminal_TreeView);
    EXPECT_EQ(MainForm->CurrentProjectFile(), TerminalForm->DeviceFile.get());
}

TEST_F(DeviceDataWiringTest, NoImportReplacesTheBufferFileWhileAFieldOfItIsOpen)
{
    ShowWithoutPortsAsAUserFindsIt();
    ImportFromClipboard("1;2\n3;4");
    TerminalForm->DeviceFile->Fields[0]->Consistent = true;
    MainForm->FillDeviceDataTree();
    QTreeWidgetItem* node = MainForm->Terminal_TreeView->topLevelItem(0)->child(0);
    SelectNode(MainForm->Terminal_TreeView, node);
    MainForm->DeviceDataTree->Terminal_TreeViewMouseDown(
        Qt::LeftButton, MainForm->Terminal_TreeView->visualItemRect(node).center());
    MainForm->DeviceDataTree->Terminal_TreeViewDblClick(MainForm->Terminal_TreeView);
    const CQelDatei* buffer = TerminalForm->DeviceFile.get();
    ASSERT_EQ(MainForm->CurrentProjectFile(), buffer);
    ASSERT_FALSE(MainForm->LateRefeshTimer->isActive());

    // Back on the file chooser, the tree's popup offers no import, and
    // "read device" opens no dialog.
    SetActiveSheet(MainForm->PageFileChoose);
    QApplication::processEvents();
    ASSERT_TRUE(MainForm->Button_ReadDevice->isVisible());
    ASSERT_TRUE(MainForm->Button_ReadDevice->isEnabled());
    QApplication::clipboard()->setText("5;6\n7;8");
    MainForm->DeviceDataTree->PopupMenu = [](QMenu*, QPoint) {};
    QTreeWidgetItem* root = MainForm->Terminal_TreeView->topLevelItem(0);
    SelectNode(MainForm->Terminal_TreeView, root);
    MainForm->DeviceDataTree->Terminal_TreeViewMouseDown(Qt::RightButton,
                                                         MainForm->Terminal_TreeView->visualItemRect(root).center());
    EXPECT_FALSE(MainForm->DeviceDataTree->TML_COM_Load->isEnabled());
    EXPECT_FALSE(MainForm->DeviceDataTree->TML_File_Load->isEnabled());
    EXPECT_FALSE(MainForm->DeviceDataTree->TML_Clipboard_Load->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, TerminalForm, [&shown] {
        shown = TerminalForm->isVisible();
        TerminalForm->reject();
    });
    UserClick(MainForm->Button_ReadDevice);
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(TerminalForm->DeviceFile.get(), buffer);
    EXPECT_EQ(MainForm->CurrentProjectFile(), buffer);
}

// An imported field opened without the pointer: the arrow keys choose it,
// the field menu offers it, and Enter opens it.
TEST_F(DeviceDataWiringTest, AnImportedFieldIsChosenAndOpenedByKeyboard)
{
    QTreeWidget* tree = ChooseTheImportedFieldByKeys();
    ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));
    EXPECT_EQ(MainForm->SelectedMessfeld(), TerminalForm->DeviceFile->Fields[0]);

    Q_EMIT MainForm->MainMenue_Messfeld->aboutToShow();
    EXPECT_TRUE(MainForm->Messfeld_Submenu_Oeffnen->isEnabled());
    EXPECT_TRUE(MainForm->Messfeld_Submenu_Formatieren->isEnabled());
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;

    FocusOn(tree);
    UserKey(tree, Qt::Key_Return);
    // (What the open shows depends on the active control sheet.)
    EXPECT_EQ(MainForm->CurrentProjectFile(), TerminalForm->DeviceFile.get());
}

// The field menu opened by keys (Alt, the arrows) while the device-data
// tree has a field chosen serves that tree, as when it is clicked open.
TEST_F(DeviceDataWiringTest, TheFieldMenuOpenedByAltServesTheTreeLeftForIt)
{
    QTreeWidget* tree = ChooseTheImportedFieldByKeys();
    ASSERT_EQ(tree->currentItem(), tree->topLevelItem(0)->child(0));

    QMenuBar* bar = MainForm->menuBar();
    UserKey(tree, Qt::Key_Alt);
    ASSERT_EQ(QApplication::focusWidget(), bar) << "Alt gives the keys to the menu bar";
    QAction* title = MainForm->MainMenue_Messfeld->menuAction();
    for (int i = 0; i < bar->actions().size() && bar->activeAction() != title; ++i)
        UserKey(bar, Qt::Key_Right);
    ASSERT_EQ(bar->activeAction(), title);
    UserKey(bar, Qt::Key_Down);
    ASSERT_TRUE(MainForm->MainMenue_Messfeld->isVisible());
    EXPECT_TRUE(MainForm->Messfeld_Submenu_Oeffnen->isEnabled());
    EXPECT_TRUE(MainForm->Messfeld_Submenu_Formatieren->isEnabled());
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
    UserKey(MainForm->MainMenue_Messfeld, Qt::Key_Escape);
    UserKey(bar, Qt::Key_Escape);
}

// The device-data tree's popup makes a project of the imported data, as the
// project menu does: the buffer file is copied into the project folder and
// linked in the project tree.
TEST_F(DeviceDataWiringTest, TheTreesPopupMakesAProjectOfTheImportedData)
{
    ShowAnImportedTable();
    ChooseFromTheRootsPopup(MainForm->PRJ_aus_Terminal);

    const std::string project = projects_ + "/" + Optionen->GetText(1714) + ".qel";
    ASSERT_TRUE(FileExists(project));
    EXPECT_EQ(ReadTestFile(project), ReadTestFile(Optionen->TerminalBuffer));
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_EQ(Optionen->ProjectFileList[0], project);
    EXPECT_TRUE(TerminalForm->BufferStoredInProject);
}

// The device-data tree's popup inserts an empty field into the imported
// data, as the project menu does into a project: the user takes the kind
// offered and the proposed dimensions after their check.
TEST_F(DeviceDataWiringTest, TheTreesPopupInsertsAnEmptyFieldIntoTheImportedData)
{
    ShowAnImportedTable();

    // The prompt box's questions, answered with the user's clicks.
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&step] {
        auto* box = dynamic_cast<TControlBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (step == 0 && box->AuswahlInput->isVisible()) {
            ++step;
            UserClick(box->Button_Left); // the kind offered
        } else if (step == 1 && box->StringInput->isVisible()) {
            ++step;
            UserClick(box->Button_Left); // check the proposal
        } else if (step == 2 && box->Button_Middle->isEnabled()) {
            ++step;
            UserClick(box->Button_Middle); // take it
        }
    });
    user.start(5);
    ChooseFromTheRootsPopup(MainForm->PRJ_emptyMF);
    user.stop();
    QTreeWidget* tree = MainForm->Terminal_TreeView;
    EXPECT_EQ(step, 3);

    const std::string kind = Optionen->GetText(5049); // the 2D multi-layer field
    ASSERT_EQ(TerminalForm->DeviceFile->Fields.size(), 2u);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields[1]->Name, kind);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(GetNodeText(tree->topLevelItem(0)->child(1)), kind);
    CQelDatei onDisk(Optionen->TerminalBuffer);
    ASSERT_EQ(onDisk.Fields.size(), 2u);
    EXPECT_EQ(onDisk.Fields[1]->Columns, 10);
    EXPECT_EQ(onDisk.Fields[1]->Layers.size(), 3u);
}

// The user deletes a field of a handheld's download from the device-data
// tree: only all arrays of the handheld can go. The download kept out tells
// what the handheld holds, so the erase is asked for; the user says No and
// everything stays. Once the handheld holds other data than that download,
// no erase is sent and the user is told why; in the dialog then shown the
// user downloads anew: that import replaces the file the field belonged
// to, so nothing more is deleted and the tree shows the new import.
TEST_F(DeviceDataWiringTest, DeletingAFieldAfterAKeptOutDownloadTellsWhyNothingIsErased)
{
    SimulatedCom com7(7);
    devsim::RawHandheld device(com7.sim);
    auto memory = [](int grids) {
        devsim::RawStreamBuilder stream;
        for (int i = 0; i < grids; ++i)
            stream.Add("Grid" + std::to_string(i), "Feuchteindex", 7, {{1, 2}, {3, 4}});
        return stream.Add("Log", "Feuchteindex", 7, {{5, 6}}).Build();
    };
    device.SetMemory(memory(1));
    PortTestClock clock(PortTestClock::TimersOnThisClock);
    ShowWithTheHandheldOnCom7(com7, clock);

    // What the user does in each showing of the import dialog.
    std::vector<std::function<void()>> inDialog = {
        [] { // choose the Kelmo520 and download
            TerminalForm->ComboBox_Terminaltype->setCurrentIndex(0);
            Q_EMIT TerminalForm->ComboBox_Terminaltype->activated(0);
            TerminalForm->Converter->RawSilenceMs = 300;
            UserClick(TerminalForm->Button_load);
        },
        [this] { // download again, but keep the earlier import
            TerminalForm->Converter->RawSilenceMs = 300;
            dialogs_.AnswerButton(MsgAnswer::No);
            UserClick(TerminalForm->Button_load);
            UserKey(TerminalForm, Qt::Key_Escape);
        },
        [] { UserCloseWindow(TerminalForm); },
        [this] { // download anew, replacing the earlier import
            TerminalForm->Converter->RawSilenceMs = 300;
            dialogs_.AnswerButton(MsgAnswer::Yes);
            UserClick(TerminalForm->Button_load);
        },
    };
    size_t showing = 0;
    WhenShown user(TerminalForm, [&](QWidget*) {
        if (showing < inDialog.size())
            inDialog[showing++]();
    });
    auto waitClosed = [] { EXPECT_TRUE(WaitUntil([] { return !TerminalForm->isVisible(); })); };
    UserClick(MainForm->Button_ReadDevice);
    waitClosed();
    ASSERT_TRUE(TerminalForm->DeviceFile);
    ASSERT_EQ(TerminalForm->DeviceFile->Fields.size(), 2u);
    UserClick(MainForm->Button_ReadDevice);
    waitClosed();
    ASSERT_EQ(showing, 2u);
    ASSERT_EQ(TerminalForm->MemoLines().back(), Optionen->GetText(2020));

    QTreeWidget* tree = MainForm->Terminal_TreeView;
    auto deleteFirstField = [&](bool eraseAsked) {
        QTreeWidgetItem* field = tree->topLevelItem(0)->child(0);
        tree->scrollToItem(field);
        UserClick(tree->viewport(), tree->visualItemRect(field).center(), Qt::RightButton);
        QMenu* menu = MainForm->ProjectTree->MessfeldMenue;
        ASSERT_TRUE(menu->isVisible());
        dialogs_.AnswerButton(MsgAnswer::Ok);  // delete the selected data?
        dialogs_.AnswerButton(MsgAnswer::Yes); // only all arrays together: delete them all?
        if (eraseAsked)
            dialogs_.AnswerButton(MsgAnswer::No); // the handheld's erase: not now
        UserClick(menu, menu->actionGeometry(MainForm->ProjectTree->MMFD_Loeschen).center());
        QApplication::processEvents();
    };
    // Whether a message began with the text.
    auto told = [this](int text) {
        for (const DialogRecord& asked : dialogs_.Asked())
            if (asked.Text.rfind(Optionen->GetText(text), 0) == 0)
                return true;
        return false;
    };
    dialogs_.Clear();
    deleteFirstField(true);
    EXPECT_EQ(showing, 3u) << "the dialog showed for the user to act";
    EXPECT_FALSE(told(2017));
    EXPECT_FALSE(told(2015)) << "the handheld still holds its arrays";
    EXPECT_EQ(device.EraseCount(), 0);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields.size(), 2u);
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 2);

    device.SetMemory(memory(2));
    dialogs_.Clear();
    deleteFirstField(false);
    EXPECT_TRUE(told(2017)) << "the user learns that the erase was broken off";
    EXPECT_FALSE(told(2015)) << "the handheld still holds its arrays";
    EXPECT_EQ(showing, 4u);
    EXPECT_EQ(device.EraseCount(), 0);
    ASSERT_TRUE(TerminalForm->DeviceFile);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields.size(), 3u) << "the new import is whole";
    EXPECT_EQ(tree->topLevelItem(0)->childCount(), 3);
    EXPECT_EQ(NodeProject(tree->topLevelItem(0)), TerminalForm->DeviceFile.get());
    int error = 0;
    std::unique_ptr<CQelDatei> onDisk(CQelDatei::Open(Optionen->TerminalBuffer, error));
    ASSERT_TRUE(onDisk);
    EXPECT_EQ(onDisk->Fields.size(), 3u);
    EXPECT_TRUE(dialogs_.Problems().empty()) << dialogs_.Problems().front();
}

// A download that fails after an earlier import, whose data sets read whole
// the user takes ("Ja"): while the dialog stays open, the device-data tree
// lists those, not the earlier import's.
TEST_F(DeviceDataWiringTest, TheTreeListsTheDataSetsTakenAfterAFailedDownloadWhileTheDialogStays)
{
    SimulatedCom com7(7);
    devsim::RawHandheld device(com7.sim);
    devsim::RawStreamBuilder stream;
    for (int i = 0; i < 3; ++i)
        stream.Add("Grid" + std::to_string(i), "Feuchteindex", 7, {{1, 2}, {3, 4}});
    const auto full = stream.Add("Log", "Feuchteindex", 7, {{5, 6}}).Build();
    device.SetMemory(full);
    PortTestClock clock(PortTestClock::TimersOnThisClock);
    ShowWithTheHandheldOnCom7(com7, clock);
    QTreeWidget* tree = MainForm->Terminal_TreeView;
    int listed = -1;
    std::vector<std::function<void()>> inDialog = {
        [] { // choose the Kelmo520 and download all four data sets
            TerminalForm->ComboBox_Terminaltype->setCurrentIndex(0);
            Q_EMIT TerminalForm->ComboBox_Terminaltype->activated(0);
            TerminalForm->Converter->RawSilenceMs = 300;
            UserClick(TerminalForm->Button_load);
        },
        [&] { // the stream stops inside the last data set: take the three whole
            device.CutStreamAfter(static_cast<int>(full.size()) - 4);
            TerminalForm->Converter->RawSilenceMs = 300;
            dialogs_.AnswerButton(MsgAnswer::Yes);
            UserClick(TerminalForm->Button_load);
            EXPECT_TRUE(TerminalForm->isVisible());
            listed = tree->topLevelItem(0) ? tree->topLevelItem(0)->childCount() : -1;
            UserCloseWindow(TerminalForm);
        },
    };
    size_t showing = 0;
    WhenShown user(TerminalForm, [&](QWidget*) {
        if (showing < inDialog.size())
            inDialog[showing++]();
    });
    auto waitClosed = [] { EXPECT_TRUE(WaitUntil([] { return !TerminalForm->isVisible(); })); };
    UserClick(MainForm->Button_ReadDevice);
    waitClosed();
    ASSERT_TRUE(TerminalForm->DeviceFile);
    ASSERT_EQ(TerminalForm->DeviceFile->Fields.size(), 4u);
    UserClick(MainForm->Button_ReadDevice);
    waitClosed();
    ASSERT_EQ(showing, 2u);
    ASSERT_EQ(TerminalForm->DeviceFile->Fields.size(), 3u);
    EXPECT_EQ(listed, 3);
}

// A project file opened from the command line while the project tree links
// it is loaded once: renames through either tree reach the file, and
// neither copy writes over what the other changed.
TEST_F(DeviceDataWiringTest, AProjectOpenedFromTheCommandLineAndLinkedInTheTreeIsOneLoadedCopy)
{
    const std::string path = projects_ + "/shared.qel";
    TMainForm* form = OpenLinkedFromTheCommandLine(path);
    ASSERT_NE(form->DeviceFile(), nullptr);
    ASSERT_EQ(form->DeviceFile()->FileName, path);

    auto namesOnDisk = [&path] { return NamesIn(path); };
    const std::vector<std::string> first = namesOnDisk();
    ASSERT_EQ(first.size(), 2u);
    QTreeWidget* projects = form->QELFiles_TreeView;
    QTreeWidget* device = form->Terminal_TreeView;
    QTreeWidgetItem* linked = projects->topLevelItem(0)->child(0);
    ASSERT_EQ(linked->childCount(), 2);
    linked->setExpanded(true);
    RenameNode(projects, linked->child(0), "p");
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"p", first[1]}));
    RenameNode(device, device->topLevelItem(0)->child(1), "d");
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"p", "d"}));
    linked = projects->topLevelItem(0)->child(0);
    linked->setExpanded(true);
    RenameNode(projects, linked->child(1), "q");
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"p", "q"}));
    RenameNode(device, device->topLevelItem(0)->child(0), "e");
    EXPECT_EQ(namesOnDisk(), (std::vector<std::string>{"e", "q"}));
    EXPECT_TRUE(dialogs_.Problems().empty());
}

// A project opened from the command line into the device-data tree, with
// its fields A and B (formatted) and the project tree linking it.
std::string OpenFromTheCommandLine(MainWindowTest& test, const std::string& path, const std::string& settings,
                                   const std::function<TMainForm*()>& create, const std::function<void()>& show)
{
    {
        CQelDatei file(path);
        for (const char* name : {"A", "B"}) {
            auto* field = new CMessfeld;
            field->Init(2, 3, 4, 1, nullptr, false);
            field->Name = name;
            field->SetDimensions(300, 400, 0, 0);
            EXPECT_TRUE(file.AddField(field));
        }
    }
    (void)test;
    (void)settings;
    TMainForm* form = create();
    Application->CreateForm(TerminalForm);
    form->CommandLinePath = path;
    show();
    return path;
}

// The device-data tree's root names the project opened from the command
// line in every language, as it did when it was opened.
TEST_F(DeviceDataWiringTest, TheRootNamesTheProjectOpenedFromTheCommandLineAfterALanguageSwitch)
{
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    const std::string path = OpenFromTheCommandLine(*this, projects_ + "/named.qel", "", [this] { return Create(); },
                                                    [this] { Show(); });
    QTreeWidget* device = MainForm->Terminal_TreeView;
    ASSERT_EQ(GetNodeText(device->topLevelItem(0)), "named.qel");
    for (int language : {1, 2}) {
        MainForm->SpracheSubMenue_x[language]->trigger();
        QApplication::processEvents();
        EXPECT_EQ(GetNodeText(device->topLevelItem(0)), "named.qel") << language;
    }
    (void)path;
}

// A project opened in the device-data view, one of its fields analysed and
// shown as a table; an import from the clipboard then replaces the file,
// and the language is switched both ways: the table and the analysis let go
// of the field that went with the file.
TEST_F(DeviceDataWiringTest, ATableOfAnAnalysedFieldLetsItGoWhenAnImportReplacesItsFile)
{
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    OpenFromTheCommandLine(*this, projects_ + "/shown.qel", "", [this] { return Create(); }, [this] { Show(); });
    dialogs_.Clear();
    UserClick(MainForm->ModeButton_Analyse);
    ASSERT_EQ(MainForm->Mode, 2);
    SetActiveSheet(MainForm->Views->PageTable);
    QTreeWidget* tree = MainForm->Terminal_TreeView;
    const QRect caption = tree->visualItemRect(tree->topLevelItem(0)->child(0));
    UserDoubleClick(tree->viewport(), QPoint(caption.left() + 8, caption.center().y()));
    QApplication::processEvents();
    if (MainForm->LateRefeshTimer->isActive()) {
        MainForm->LateRefeshTimer->stop();
        MainForm->LateRefeshTimerTimer();
    }
    ASSERT_NE(MainForm->CurrentMessfeld(), nullptr);
    ASSERT_NE(MainForm->TableView, nullptr);
    ASSERT_NE(MainForm->TableView->Field, nullptr);

    ImportFromClipboard("1;2\n3;4");
    MainForm->FillDeviceDataTree();
    ASSERT_EQ(TerminalForm->DeviceFile->FileName, Optionen->TerminalBuffer) << "the import replaced the file";
    EXPECT_TRUE(MainForm->TableView == nullptr || MainForm->TableView->Field == nullptr)
        << "the table let go of the field that went";
    EXPECT_EQ(MainForm->CurrentMessfeld(), nullptr);
    for (int language : {1, 2}) {
        MainForm->SpracheSubMenue_x[language]->trigger();
        QApplication::processEvents();
    }
}

// A project open in both trees: its file is renamed in the project tree, and
// the device-data view follows: its root names the new file, and a rename of
// a field there is written into it without a word about another program.
TEST_F(DeviceDataWiringTest, AProjectFileRenamedInTheProjectTreeIsFollowedByTheDeviceDataView)
{
    const std::string path = projects_ + "/Umbenannt.qel";
    TMainForm* form = OpenLinkedFromTheCommandLine(path);
    QTreeWidget* projects = form->QELFiles_TreeView;
    QTreeWidget* device = form->Terminal_TreeView;
    QTreeWidgetItem* linked = projects->topLevelItem(0)->child(0);
    linked->setExpanded(true);
    RenameNode(projects, linked->child(0), "p");
    RenameNode(device, device->topLevelItem(0)->child(1), "d");
    ASSERT_EQ(NamesIn(path), (std::vector<std::string>{"p", "d"}));

    RenameNode(projects, projects->topLevelItem(0)->child(0), "Umb2");
    const std::string moved = projects_ + "/Umb2.qel";
    ASSERT_TRUE(FileExists(moved));
    EXPECT_FALSE(FileExists(path));
    EXPECT_EQ(GetNodeText(device->topLevelItem(0)), "Umb2.qel");

    RenameNode(device, device->topLevelItem(0)->child(0), "e");
    EXPECT_EQ(GetNodeText(device->topLevelItem(0)->child(0)), "e");
    EXPECT_EQ(NamesIn(moved), (std::vector<std::string>{"e", "d"}));
    EXPECT_FALSE(FileExists(path));
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
}

// "aus Gerätedaten neues Projekt erstellen" while the device-data tree shows
// a project opened from the command line: the new project holds its fields.
TEST_F(DeviceDataWiringTest, AProjectFromTheDeviceDataHoldsTheFileOpenedFromTheCommandLine)
{
    TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
    const std::string path = OpenFromTheCommandLine(*this, projects_ + "/formen.qel", "", [this] { return Create(); },
                                                    [this] { Show(); });
    dialogs_.Clear();
    SetActiveSheet(MainForm->PageFileChoose);
    QApplication::processEvents();
    ChooseFromTheRootsPopup(MainForm->PRJ_aus_Terminal);

    const std::string project = projects_ + "/" + Optionen->GetText(1714) + ".qel";
    ASSERT_TRUE(FileExists(project));
    std::vector<std::string> names;
    for (const CMessfeld* field : CQelDatei(project).Fields)
        names.push_back(field->Name);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(Optionen->ProjectFileList.Count(), 1);
    EXPECT_EQ(Optionen->ProjectFileList[0], project);
    (void)path;
}

} // namespace

// Enter on a field node does what a double click on it does: a field of
// several layers opens no view (its layers do), and its node closes and
// opens again.
TEST_F(DeviceDataWiringTest, EnterOnAFieldNodeDoesWhatADoubleClickDoes)
{
    ShowAnImportedTable();
    CMessfeld* field = TerminalForm->DeviceFile->Fields[0];
    auto* second = new CLayer;
    second->QuantityName = "Temperatur";
    field->Layers.push_back(std::unique_ptr<CLayer>(second));
    field->Consistent = true;
    MainForm->FillDeviceDataTree();
    QTreeWidget* tree = MainForm->Terminal_TreeView;
    QTreeWidgetItem* node = tree->topLevelItem(0)->child(0);
    ASSERT_TRUE(node->isExpanded());

    // On the caption's start, which may reach beyond the narrow tree.
    const QRect caption = tree->visualItemRect(node);
    UserDoubleClick(tree->viewport(), QPoint(caption.left() + 8, caption.center().y()));
    ASSERT_FALSE(node->isExpanded()) << "the double click closes the field's node";
    ASSERT_EQ(tree->currentItem(), node);
    FocusOn(tree);
    UserKey(tree, Qt::Key_Return);
    EXPECT_TRUE(node->isExpanded());
    UserKey(tree, Qt::Key_Return);
    EXPECT_FALSE(node->isExpanded());
    EXPECT_EQ(MainForm->CurrentProjectFile(), nullptr);
    EXPECT_EQ(MainForm->SelectedMessfeld(), field);
}
