// The data-import menu and the terminal options entry of the main window.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "mainwindow/DeviceDataTree.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace {

class ImportMenu : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        Create();
        Application->CreateForm(TerminalForm);
        Show();
    }
    void TearDown() override
    {
        TTerminalForm::SetPortListReader({});
        MainWindowTest::TearDown();
    }
    // Triggers the entry; the dialog is closed as soon as it shows, and the
    // source it showed is returned.
    int SourceShownBy(QAction* entry)
    {
        int source = 0;
        QTimer::singleShot(0, TerminalForm, [&source] {
            const int index = TerminalForm->ComboBox_TerminalPort->currentIndex();
            source = index < 0 ? 0 : TerminalForm->ComboBox_TerminalPort->itemData(index).toInt();
            TerminalForm->reject();
        });
        entry->trigger();
        return source;
    }
};

TEST_F(ImportMenu, TheClipboardEntryImportsIntoTheDeviceFileAndTheTreeShowsIt)
{
    ASSERT_TRUE(MainForm->Terminal_Submenu_WinClipboard_Load);
    QApplication::clipboard()->setText("1;2\n3;4");
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_WinClipboard_Load), TTerminalForm::SourceClipboard);
    ASSERT_TRUE(TerminalForm->DeviceFile);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields.size(), 1u);
    QTreeWidgetItem* root = MainForm->Terminal_TreeView->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->childCount(), 1);

    // The tree's popup entry takes the same road.
    QApplication::clipboard()->setText("5;6\n7;8");
    EXPECT_EQ(SourceShownBy(MainForm->DeviceDataTree->TML_Clipboard_Load), TTerminalForm::SourceClipboard);
}

TEST_F(ImportMenu, TheFileEntryChoosesTheTextFileSource)
{
    dialogs_.AnswerCancel();
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_File_Load), TTerminalForm::SourceTextFile);
    EXPECT_EQ(dialogs_.PendingAnswers(), 0) << "the dialog asked for the file at once";
}

TEST_F(ImportMenu, TheTerminalOptionsHoldTheBufferFileEntry)
{
    ASSERT_TRUE(MainForm->SubMenue_Terminal->menu());
    EXPECT_TRUE(MainForm->SubMenue_Terminal->menu()->actions().contains(MainForm->SubMenu_TerminalBufferfile));
}

} // namespace
