// The data-import menu and the terminal options entry of the main window.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/QelDatei.h"
#include "device/TerminalForm.h"
#include "mainwindow/DeviceDataTree.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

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
    // Triggers the entry; the dialog is closed as soon as the load it starts
    // has ended, and the source it showed is returned.
    int SourceShownBy(QAction* entry)
    {
        int source = 0;
        std::function<void()> close = [&] {
            if (TerminalForm->LoadOnShow || TerminalForm->Busy()) {
                QTimer::singleShot(0, TerminalForm, close);
                return;
            }
            const int index = TerminalForm->ComboBox_TerminalPort->currentIndex();
            source = index < 0 ? 0 : TerminalForm->ComboBox_TerminalPort->itemData(index).toInt();
            TerminalForm->reject();
        };
        QTimer::singleShot(0, TerminalForm, close);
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

    // The tree's popup entry takes the same road; the import replaces the
    // first one, which no project stores, once the user lets it.
    QApplication::clipboard()->setText("5;6\n7;8");
    dialogs_.AnswerButton(MsgAnswer::Yes);
    EXPECT_EQ(SourceShownBy(MainForm->DeviceDataTree->TML_Clipboard_Load), TTerminalForm::SourceClipboard);
    EXPECT_EQ(dialogs_.Last().Text, Optionen->GetText(2021));
}

TEST_F(ImportMenu, AnImportStoredAsAProjectIsReplacedWithoutAQuestion)
{
    QApplication::clipboard()->setText("1;2\n3;4");
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_WinClipboard_Load), TTerminalForm::SourceClipboard);
    ASSERT_TRUE(MainForm->Projekt_Submenu_PRJ_aus_Terminal->isEnabled());
    MainForm->Projekt_Submenu_PRJ_aus_Terminal->trigger();
    const size_t asked = dialogs_.Asked().size();

    QApplication::clipboard()->setText("5;6\n7;8");
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_WinClipboard_Load), TTerminalForm::SourceClipboard);
    for (size_t i = asked; i < dialogs_.Asked().size(); ++i)
        EXPECT_NE(dialogs_.Asked()[i].Text, Optionen->GetText(2021));
    ASSERT_TRUE(TerminalForm->DeviceFile);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields.size(), 1u);
}

TEST_F(ImportMenu, ABigClipboardTableLoadsInsideTheModalDialogWhileTheMainWindowWaits)
{
    const int rows = 300, columns = 40;
    std::string table;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            table += std::to_string(r * columns + c) + (c + 1 < columns ? ";" : "\n");
    QApplication::clipboard()->setText(QString::fromStdString(table));
    // At a turn of the load the user clicks "read device" in the main window.
    bool watched = false, modal = false;
    std::function<void()> watch = [&] {
        if (!TerminalForm->Busy()) {
            if (TerminalForm->isVisible() && !watched)
                QTimer::singleShot(0, TerminalForm, watch);
            return;
        }
        watched = true;
        modal = QApplication::activeModalWidget() == TerminalForm;
        // Only while the dialog is modal: else the click would run the dialog
        // a second time inside itself and never come back.
        if (modal)
            UserClick(MainForm->Button_ReadDevice);
    };
    QTimer::singleShot(0, TerminalForm, watch);
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_WinClipboard_Load), TTerminalForm::SourceClipboard);
    EXPECT_TRUE(watched);
    EXPECT_TRUE(modal);
    EXPECT_FALSE(TerminalForm->isVisible());
    ASSERT_TRUE(TerminalForm->DeviceFile);
    ASSERT_EQ(TerminalForm->DeviceFile->Fields.size(), 1u);

    // A later import runs as the first did (replacing it once the user lets it).
    QApplication::clipboard()->setText("1;2\n3;4");
    dialogs_.AnswerButton(MsgAnswer::Yes);
    EXPECT_EQ(SourceShownBy(MainForm->Terminal_Submenu_WinClipboard_Load), TTerminalForm::SourceClipboard);
    ASSERT_TRUE(TerminalForm->DeviceFile);
    EXPECT_EQ(TerminalForm->DeviceFile->Fields.size(), 1u);
    EXPECT_LT(TerminalForm->DeviceFile->Fields[0]->Values.size(), static_cast<size_t>(columns));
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
