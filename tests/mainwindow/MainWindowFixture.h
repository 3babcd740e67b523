#pragma once
// A main window built the way the program builds it, in a private program
// folder with an ini settings file, a project folder, the prompt box and the
// general options dialog; printers answered by the test. Show() paints it
// and lets the first-paint start-up run.
#include "app/GeneralOptionForm.h"
#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "mainwindow/MainForm.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"
#include "tests/support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <string>

// The user clicks the tab of a sheet (on the tab bar of the page control
// that holds it).
inline void ClickTabOf(QWidget* sheet)
{
    QTabWidget* tabs = nullptr;
    for (QWidget* up = sheet->parentWidget(); up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<QTabWidget*>(up);
    ASSERT_TRUE(tabs);
    UserClick(tabs->tabBar(), tabs->tabBar()->tabRect(tabs->indexOf(sheet)).center());
    QApplication::processEvents();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDir_ = GetCurrentDir();
        prog_ = tmp_ / "prog";
        projects_ = tmp_ / "projects";
        ForceDirectories(prog_);
        ForceDirectories(projects_);
        SetProgramFilePath(prog_ + "/KelmoTools");
        SetRegistryFolder(tmp_ / "registry");
        SetReportedWindowsVersion(6, 1);
        COptionen::Hooks() = {};
        SetPrinterQuery([](PrinterList&) { return false; });
        delete Optionen;
        Optionen = nullptr;
        WriteSettings("");
        // The terminal buffer file lies in the user's application data by
        // default, which all tests of the run share: each test starts
        // without the import of an earlier one.
        std::string appData;
        if (GetSpecialFolderPath(SpecialFolder::AppData, false, appData))
            RemoveTestFile(appData + "/Quendra/KelmoTools/LastReadedTerminal.qel");
    }
    void TearDown() override
    {
        Application->DestroyForms();
        delete ControlBox;
        ControlBox = nullptr;
        delete Optionen;
        Optionen = nullptr;
        COptionen::Hooks() = {};
        SetPrinterQuery(nullptr);
        ResetReportedWindowsVersion();
        SetRegistryFolder("");
        SetProgramFilePath("");
        SetCurrentDir(savedDir_);
        EXPECT_TRUE(dialogs_.Problems().empty()) << dialogs_.Problems().front();
    }

    // The settings file; extra lines go into section defaults.
    void WriteSettings(const std::string& defaults)
    {
        WriteTestFile(prog_ + "/KelmoToolsSettings.ini",
                      "[defaults]\r\nprojectpath=" + projects_ + "\r\nfirstrun=0\r\nlanguage=2\r\n" + defaults);
    }
    std::string ReadSettings() const { return ReadTestFile(prog_ + "/KelmoToolsSettings.ini"); }

    // Creates the prompt box, the main window and the general options dialog.
    TMainForm* Create()
    {
        if (!ControlBox) {
            EXPECT_TRUE(CreateControlBox());
        }
        Application->CreateForm(MainForm);
        Application->CreateForm(GeneralOptionForm);
        return MainForm;
    }
    // Shows the window and runs the first-paint start-up.
    // The platform paints a shown window when its next frame is due, which a
    // busy machine can put off past a few rounds of messages: the window is
    // painted here as the platform would, so the start-up never runs in the
    // middle of a test. A display of its own exposes the window later still.
    void Show()
    {
        MainForm->show();
        Application->ProcessMessages();
        MainForm->repaint();
        for (int i = 0; i < 5; ++i)
            Application->ProcessMessages();
        // The start-up that follows the first paint relabels, fills and lays
        // out the window: the user acts once it is done, however late a
        // loaded machine lets the window system show the window.
        if (Optionen && Optionen->Ready) {
            EXPECT_TRUE(WaitUntil([] { return !Optionen || !Optionen->Ready || MainForm->Initialised(); }))
                << "the main window was painted and ran its start-up";
        }
    }
    // The user opens the recording page with its mode button, chooses the
    // port COM<com> in the general options' list and connects the page with
    // its button.
    static void ConnectRecordingPage(int com)
    {
        MainForm->MainPort->Disconnect();
        UserClick(MainForm->ModeButton_Monitor);
        QComboBox* ports = GeneralOptionForm->ComboBox_Port;
        ASSERT_GE(ports->findData(com), 0);
        UserStepComboTo(ports, ports->findData(com));
        UserClick(MainForm->Monitor->Button_MonitorConnect);
        ASSERT_TRUE(MainForm->MainPort->Connected);
    }
    TMainForm* CreateAndShow()
    {
        Create();
        Show();
        return MainForm;
    }

    TempDir tmp_;
    std::string prog_;
    std::string projects_;
    ScopedDialogScript dialogs_;

private:
    std::string savedDir_;
};
