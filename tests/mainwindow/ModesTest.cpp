// Modes and pages: the mode table, the mode buttons, the sheets a field can
// show, the memory of the last active sheets, the smallest window size, and
// a picture of the window in each mode.
#include "tests/mainwindow/MainWindowFixture.h"

#include "analysis/OfflineAnalysePart.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "devicesetup/DeviceSetupPart.h"
#include "mainwindow/PageControls.h"
#include "recording/MonitorPart.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"

#include "platform/WidgetText.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include "tests/support/FocusKeys.h"
#include "tests/support/FullDisk.h"
#include "tests/support/UserInput.h"
#include <QTabBar>

#include <memory>

namespace {

// One cell per mode 0 to 4: '+' shown or on, '-' hidden or off.
struct Row {
    const char* name;
    const char* modes;
};

const Row kSheetRows[] = {
    {"PageMonitor", "++---"},
    {"PageOfflineAnalyse", "+-+--"},
    {"PageReport", "+--+-"},
    {"PageDevSetupControl", "+---+"},
    {"PageDiagram", "++++-"},
    {"Page2DPlot", "++++-"},
    {"PageMemo", "++++-"},
    {"PagePrintView", "+--+-"},
    {"Page3DPlot", "+-++-"},
    {"PageTable", "++++-"},
    {"PageDeviceSetupVisualisation", "+---+"},
    {"PageArchiveChoose", "+++--"},
    {"PageFileChoose", "++++-"},
    {"PageReportChoose", "++-+-"},
    {"PageDeviceSetupChoose", "+---+"},
};

const Row kMenuRows[] = {
    {"MainMenue_Project", "+-++-"}, {"MainMenue_Archiv", "+-++-"}, {"MainMenue_TML", "+-++-"},
    {"MainMenue_Messfeld", "+-++-"}, {"MainMenue_Monitor", "++---"}, {"MainMenue_Analyse", "+-+--"},
    {"MainMenue_DeviceSetup", "+---+"}, {"MainMenue_Report", "+--+-"}, {"MainMenue_Optionen", "+++++"},
    {"MainMenue_Hilfe", "+++++"},
};

class Modes : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
    }
    void TearDown() override
    {
        form->Workspace.SetCurrentMessfeld(nullptr);
        form->Workspace.SetOfflineArchive(nullptr);
        MainWindowTest::TearDown();
    }
    QWidget* Sheet(const char* name) const
    {
        QWidget* sheet = form->findChild<QWidget*>(name);
        EXPECT_NE(sheet, nullptr) << name;
        return sheet;
    }
    bool MenuOn(const char* name) const
    {
        const QMenu* menu = form->findChild<QMenu*>(name);
        EXPECT_NE(menu, nullptr) << name;
        return menu && menu->menuAction()->isEnabled();
    }
    // Shows a field of the given type as the open field.
    void OpenField(int type)
    {
        field = std::make_unique<CMessfeld>();
        field->Type = type;
        form->Workspace.SetCurrentMessfeld(field.get());
    }

    TMainForm* form = nullptr;
    std::unique_ptr<CMessfeld> field;
};

TEST_F(Modes, EachModeOffersItsSheetsMenusAndPanels)
{
    for (int mode : {0, 1, 2, 3, 4, 0}) {
        SCOPED_TRACE(mode);
        form->SetMode(mode);
        EXPECT_EQ(form->Mode, mode);
        for (const Row& row : kSheetRows)
            EXPECT_EQ(TabShown(Sheet(row.name)), row.modes[mode] == '+') << row.name;
        for (const Row& row : kMenuRows)
            EXPECT_EQ(MenuOn(row.name), row.modes[mode] == '+') << row.name;
        EXPECT_EQ(form->ControlPanel->isVisibleTo(form), mode != 0);
        EXPECT_EQ(form->VisualisazionPanel->isVisibleTo(form), mode != 0);
        EXPECT_TRUE(form->FileChoosePanel->isVisibleTo(form));
    }
    // Buttons that a mode leaves unchanged keep what the mode before set.
    form->SetMode(2);
    EXPECT_FALSE(form->Button_LinkArchive->isEnabled());
    EXPECT_FALSE(form->Button_ReadDevice->isEnabled());
    EXPECT_TRUE(form->Button_LinkFolder->isEnabled()) << "no field open";
    form->SetMode(3);
    EXPECT_FALSE(form->Button_LinkArchive->isEnabled());
    form->SetMode(0);
    EXPECT_TRUE(form->Button_LinkArchive->isEnabled());
    form->SetMode(1);
    EXPECT_TRUE(form->ModeButton_Monitor->isChecked());
    EXPECT_EQ(GetCaption(form->Label_ModulHelp), Optionen->GetText(1449));
    EXPECT_FALSE(form->SubMenue_2DPlot->menuAction()->isEnabled());
}

TEST_F(Modes, AnOpenFieldShowsOnlyTheViewsItsTypeCanFill)
{
    struct Case {
        int type;
        bool table, plot2D, plot3D, diagram;
    };
    const Case cases[] = {
        {MF_TYPE_UNFORMATTED, false, false, false, false}, {MF_TYPE_2D, true, true, true, false},
        {MF_TYPE_3D_POINTS, true, false, true, false},     {MF_TYPE_2D_LAYERS, true, true, true, false},
        {MF_TYPE_TIME_VECTOR, true, false, false, true},   {MF_TYPE_3D_LAYERED, false, false, false, false},
    };
    for (const Case& c : cases) {
        OpenField(c.type);
        for (int mode : {0, 2, 3}) {
            SCOPED_TRACE("type " + std::to_string(c.type) + " mode " + std::to_string(mode));
            form->SetMode(mode);
            EXPECT_EQ(TabShown(form->Views->PageTable), c.table);
            EXPECT_EQ(TabShown(form->Views->Page2DPlot), c.plot2D);
            EXPECT_EQ(TabShown(form->Views->Page3DPlot), c.plot3D);
            EXPECT_EQ(TabShown(form->Monitor->PageDiagram), c.diagram);
        }
    }
    // An archive in the offline analysis never shows the 3D view.
    CQelArchiv archive(tmp_ / "20240101_120000");
    form->Workspace.SetOfflineArchive(&archive);
    OpenField(MF_TYPE_2D);
    form->SetMode(2);
    EXPECT_FALSE(TabShown(form->Views->Page3DPlot));
    EXPECT_TRUE(TabShown(form->Views->Page2DPlot));
    form->Workspace.SetOfflineArchive(nullptr);
}

TEST_F(Modes, TheViewSheetActiveBeforeStaysWhenItCanShow)
{
    SetActiveSheet(form->Views->PageTable);
    form->SetMode(2);
    EXPECT_EQ(ActiveSheet(form->Pages_Visualisation), form->Views->PageTable);
    form->SetMode(0);
    SetActiveSheet(form->PageMemo);
    form->SetMode(4);
    EXPECT_NE(ActiveSheet(form->Pages_Visualisation), form->PageMemo) << "the memo's tab is hidden in mode 4";
    form->SetMode(0);
    SetActiveSheet(Sheet("PagePrintView"));
    form->SetMode(2);
    EXPECT_EQ(ActiveSheet(form->Pages_Visualisation), form->Views->Page2DPlot) << "the print view is not offered";
}

TEST_F(Modes, ModeButtonsSwitchModeSheetAndHelp)
{
    struct Case {
        QToolButton* TMainForm::*button;
        int mode;
        const char* controlSheet;
        int help;
        bool staysDown;
    };
    const Case cases[] = {
        {&TMainForm::ModeButton_Monitor, 1, "PageMonitor", 1449, true},
        {&TMainForm::ModeButton_Analyse, 2, "PageOfflineAnalyse", 1447, true},
        {&TMainForm::ModeButton_Report, 3, "PageReport", 1448, true},
        {&TMainForm::ModeButton_Setup, 4, "PageDevSetupControl", 1469, true},
        {&TMainForm::ModeButton_Terminal, 0, nullptr, 1446, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        form->SetMode(0);
        QToolButton* button = form->*c.button;
        button->click();
        EXPECT_EQ(form->Mode, c.mode);
        EXPECT_EQ(button->isChecked(), c.staysDown);
        EXPECT_EQ(GetCaption(form->Label_ModulHelp), Optionen->GetText(c.help));
        EXPECT_EQ(form->Label_ModulHelp->width(), 313);
        if (c.controlSheet) {
            EXPECT_EQ(ActiveSheet(form->Pages_Control), Sheet(c.controlSheet));
        }
    }
    // The report button also shows the print view.
    form->ModeButton_Report->click();
    EXPECT_EQ(ActiveSheet(form->Pages_Visualisation), Sheet("PagePrintView"));
    EXPECT_FALSE(form->ModeButton_Monitor->isChecked()) << "one button of the group is down";
}

TEST_F(Modes, LastActiveSheetsAreSavedOnlyWhenTheyChange)
{
    ASSERT_EQ(Optionen->LastActiveFeatures, 18);
    EXPECT_NE(ReadSettings().find("lastaktivfeatures=18\r\n"), std::string::npos) << "restoring changes nothing";

    // The user's tab clicks.
    form->Pages_FileChoose->setCurrentWidget(form->PageArchiveChoose);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x22);
    EXPECT_NE(ReadSettings().find("lastaktivfeatures=34\r\n"), std::string::npos);
    EXPECT_TRUE(form->ModeButton_Analyse->isChecked());

    form->SetMode(2);
    form->Pages_Visualisation->setCurrentWidget(form->Views->Page2DPlot);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x26);
    // Back in code, then the same tab again: the bits stay, nothing is
    // written. A line another program added meanwhile stays in any case.
    WriteTestFile(prog_ + "/KelmoToolsSettings.ini", ReadSettings() + "marker=1\r\n");
    SetActiveSheet(form->Views->PageTable);
    form->Pages_Visualisation->setCurrentWidget(form->Views->Page2DPlot);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x26);
    EXPECT_NE(ReadSettings().find("marker=1"), std::string::npos) << "no save without a change";
    form->Pages_Visualisation->setCurrentWidget(form->Views->PageTable);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x822);
    EXPECT_NE(ReadSettings().find("lastaktivfeatures=2082\r\n"), std::string::npos) << "a change is saved";
    EXPECT_NE(ReadSettings().find("marker=1"), std::string::npos) << "beside the line of the other program";

    // The print view in mode 0 brings the report controls along.
    form->SetMode(0);
    form->Pages_Visualisation->setCurrentWidget(Sheet("PagePrintView"));
    EXPECT_EQ(ActiveSheet(form->Pages_Control), Sheet("PageReport"));
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x20 | 0x200 | 0x400);
    // Device setup's chooser in mode 0 brings its control and view sheets.
    form->Pages_FileChoose->setCurrentWidget(form->DeviceSetup->PageDeviceSetupChoose);
    EXPECT_EQ(ActiveSheet(form->Pages_Control), form->DeviceSetup->PageDevSetupControl);
    EXPECT_EQ(ActiveSheet(form->Pages_Visualisation), form->DeviceSetup->PageDeviceSetupVisualisation);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x4000);
    EXPECT_NE(ReadSettings().find("lastaktivfeatures=16384\r\n"), std::string::npos);
}

TEST_F(MainWindowTest, StartUpRestoresTheSheetsOfTheLastRun)
{
    struct Case {
        const char* stored; // nullptr: no key
        const char* control;
        const char* view;
        const char* chooser;
    };
    const Case cases[] = {
        {nullptr, "PageOfflineAnalyse", "PageTable", "PageFileChoose"},
        {"0", "PageReport", "PageTable", "PageFileChoose"},
        {"64", "PageReport", "PageMemo", "PageFileChoose"},
        {"48", "PageReport", "PageTable", "PageFileChoose"},        // 0x30: two chooser bits
        {"544", "PageReport", "PageTable", "PageArchiveChoose"},    // 0x220
        {"528", "PageReport", "PageTable", "PageFileChoose"},       // 0x210
        {"16416", "PageDevSetupControl", "PageDeviceSetupVisualisation", "PageFileChoose"}, // 0x4020
        {"4097", "PageMonitor", "Page3DPlot", "PageFileChoose"},    // 0x1001
        {"1536", "PageReport", "PagePrintView", "PageReportChoose"}, // 0x600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        WriteSettings(c.stored ? std::string("lastaktivfeatures=") + c.stored + "\r\n" : "");
        TMainForm* form = CreateAndShow();
        EXPECT_EQ(form->Mode, 0);
        EXPECT_EQ(ActiveSheet(form->Pages_Control)->objectName().toStdString(), c.control);
        EXPECT_EQ(ActiveSheet(form->Pages_Visualisation)->objectName().toStdString(), c.view);
        EXPECT_EQ(ActiveSheet(form->Pages_FileChoose)->objectName().toStdString(), c.chooser);
        Application->DestroyForms();
    }
}

// The last run ended on the recording page (whose control sheet goes
// without the file chooser): the device-setup mode button shows the device
// chooser all the same, with its tree and its search button.
TEST_F(MainWindowTest, TheDeviceSetupButtonShowsTheDeviceChooserAfterARecording)
{
    for (const char* stored : {"37", "4097"}) {
        SCOPED_TRACE(stored);
        WriteSettings(std::string("lastaktivfeatures=") + stored + "\r\n");
        TMainForm* form = CreateAndShow();
        ASSERT_EQ(form->Mode, 0);
        ASSERT_EQ(ActiveSheet(form->Pages_Control), form->Monitor->PageMonitor);
        UserClick(form->ModeButton_Setup);
        Application->ProcessMessages();
        ASSERT_EQ(form->Mode, 4);
        EXPECT_TRUE(form->FileChoosePanel->isVisible());
        EXPECT_TRUE(form->DeviceSetup->DeviceSetup_TreeView->isVisible());
        EXPECT_TRUE(form->DeviceSetup->Button_DeviceSetupConnect->isVisible());
        Application->DestroyForms();
    }
}

TEST_F(Modes, ReportDisplayClosesTheFieldWhenThePrintViewIsLeft)
{
    form->ModeButton_Report->click();
    ASSERT_EQ(form->Mode, 3);
    ASSERT_EQ(ActiveSheet(form->Pages_Visualisation), Sheet("PagePrintView"));
    OpenField(MF_TYPE_2D);
    CQelDatei project(projects_ + "/p.qel");
    form->Workspace.SetCurrentProjectFile(&project);
    form->Workspace.SetSelectedNodePath({0});
    form->SetMode(3);
    form->Pages_Visualisation->setCurrentWidget(form->Views->Page2DPlot);
    EXPECT_EQ(form->CurrentProjectFile(), nullptr);
    EXPECT_EQ(form->CurrentMessfeld(), nullptr);
    EXPECT_EQ(form->Mode, 0) << "no report is open";

    // Leaving the 2D view in report display releases its plot.
    form->ModeButton_Report->click();
    form->Pages_Visualisation->setCurrentWidget(form->Views->Page2DPlot);
    OpenField(MF_TYPE_2D);
    form->Workspace.SetCurrentProjectFile(&project);
    form->Plot2D.reset(new CMessfeld2DPlot(form->Views->Page2DPlot, field.get()));
    form->Pages_Visualisation->setCurrentWidget(form->Views->PageTable);
    EXPECT_EQ(form->Plot2D, nullptr);
    EXPECT_FALSE(form->Views->Button_2DPlot_Export->isEnabled());
    form->Workspace.SetCurrentProjectFile(nullptr);
}

TEST_F(Modes, WindowRefusesSizesBelowItsSplitters)
{
    struct Case {
        int width, height;
        bool accepted;
    };
    const Case cases[] = {{640, 800, false}, {641, 800, true}, {946, 390, false}, {946, 391, true}, {500, 300, false}};
    for (const Case& c : cases)
        EXPECT_EQ(form->FormCanResize(c.width, c.height), c.accepted) << c.width << "x" << c.height;
    form->resize(500, 300);
    EXPECT_TRUE(form->FormCanResize(form->width(), form->height()));
}

TEST_F(Modes, PictureOfEachMode)
{
    const QString folder = QString::fromUtf8(KELMO_SCREENSHOT_FOLDER);
    ASSERT_TRUE(QDir().mkpath(folder));
    form->resize(946, 800);
    QToolButton* buttons[] = {nullptr, form->ModeButton_Monitor, form->ModeButton_Analyse, form->ModeButton_Report,
                              form->ModeButton_Setup};
    for (int mode = 0; mode <= 4; ++mode) {
        if (buttons[mode])
            buttons[mode]->click();
        else
            form->SetMode(0);
        if (mode == 1)
            form->WriteVuz("COM1: 02 00 10 00 01 73 E6 03");
        Application->ProcessMessages();
        const QPixmap picture = form->grab();
        ASSERT_FALSE(picture.isNull());
        const QString path = folder + QString("/MainForm_mode%1.png").arg(mode);
        // Quality 89 is zlib's fastest level: the same pixels at a fraction
        // of the default level's time.
        ASSERT_TRUE(picture.save(path, "PNG", 89)) << path.toStdString();
        EXPECT_EQ(QPixmap(path).size(), form->size());
    }
}

} // namespace

TEST_F(Modes, TheKeyboardCannotReachTheModeButtonsUnderThePanels)
{
    // The panels of a mode cover the start screen; Tab from the chooser must
    // not land on a mode button there, where Space would switch the mode
    // under a running recording or analysis.
    for (QToolButton* TMainForm::*button : {&TMainForm::ModeButton_Monitor, &TMainForm::ModeButton_Analyse}) {
        form->SetMode(0);
        (form->*button)->click();
        const int mode = form->Mode;
        ASSERT_NE(mode, 0);
        FocusOn(form->Pages_FileChoose->tabBar());
        for (int i = 0; i < 3; ++i) {
            TabKey();
            const QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            EXPECT_FALSE(focus->objectName().startsWith("ModeButton")) << mode << ' ' << qPrintable(focus->objectName());
        }
        EXPECT_EQ(form->Mode, mode);
    }
    // Back at the start screen the buttons are there again.
    form->SetMode(0);
    for (QToolButton* button : {form->ModeButton_Terminal, form->ModeButton_Monitor, form->ModeButton_Analyse,
                                form->ModeButton_Report, form->ModeButton_Setup})
        EXPECT_TRUE(button->isVisible()) << qPrintable(button->objectName());
}

// The settings are saved at every change of sheet. With the disk full the
// program starts and runs on; the user is told of the failed save once, not
// at each click, and the stored settings stay whole. Once space is free the
// next click saves, and a disk that fills up again is told again.
TEST_F(MainWindowTest, AFullDiskIsToldOnceWhileTheUserSwitchesSheets)
{
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "needs root to mount a small file system";
    disk.Free();
    prog_ = disk / "prog";
    ForceDirectories(prog_);
    SetProgramFilePath(prog_ + "/KelmoTools");
    WriteSettings("lastaktivfeatures=18\r\n");
    const std::string stored = ReadSettings();
    disk.Fill();

    TMainForm* form = CreateAndShow();
    auto failures = [this] {
        int count = 0;
        for (const DialogRecord& asked : dialogs_.Asked())
            // The system's reason as the German interface words it.
            count += asked.Text.find("Auf dem Datentr\xE4ger ist kein Speicherplatz mehr frei") != std::string::npos;
        return count;
    };
    auto clickTab = [form](QWidget* sheet) {
        QTabBar* tabs = form->Pages_FileChoose->tabBar();
        UserClick(tabs, tabs->tabRect(form->Pages_FileChoose->indexOf(sheet)).center());
    };
    for (QWidget* sheet : {form->PageArchiveChoose, form->PageFileChoose, form->PageArchiveChoose})
        clickTab(sheet);
    EXPECT_EQ(Optionen->LastActiveFeatures, 0x22);
    EXPECT_EQ(failures(), 1);
    EXPECT_NE(dialogs_.Asked().back().Text.find(Optionen->GetText(6212)), std::string::npos);
    EXPECT_EQ(ReadSettings(), stored);

    disk.Free();
    clickTab(form->PageFileChoose);
    EXPECT_EQ(failures(), 1);
    EXPECT_NE(ReadSettings().find("lastaktivfeatures=18\r\n"), std::string::npos) << ReadSettings();
    EXPECT_NE(ReadSettings(), stored);

    disk.Fill();
    clickTab(form->PageArchiveChoose);
    EXPECT_EQ(failures(), 2);
}

// On the start screen, opening a mode's menu from the menu bar presses that
// mode's button; the help text below the buttons then speaks of the same
// mode, not of the one before.
TEST_F(Modes, AMenuOpenedOnTheStartScreenPressesItsButtonWithItsHelp)
{
    struct Case {
        QMenu* menu;
        QToolButton* button;
        int help;
    };
    const Case cases[] = {
        {form->MainMenue_Monitor, form->ModeButton_Monitor, 1449},
        {form->MainMenue_Report, form->ModeButton_Report, 1448},
        {form->MainMenue_DeviceSetup, form->ModeButton_Setup, 1469},
        {form->MainMenue_Analyse, form->ModeButton_Analyse, 1447},
    };
    QMenuBar* bar = form->menuBar();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        ASSERT_EQ(form->Mode, 0);
        UserClick(bar, bar->actionGeometry(c.menu->menuAction()).center());
        ASSERT_TRUE(c.menu->isVisible());
        UserKey(c.menu, Qt::Key_Escape);
        EXPECT_TRUE(c.button->isChecked());
        EXPECT_EQ(GetCaption(form->Label_ModulHelp), Optionen->GetText(c.help));
    }
}

// The start screen by keyboard: Tab and the arrow keys reach every mode
// button in the order they stand, and the keys never leave more than one
// button pressed; the help text speaks of the pressed one.
TEST_F(Modes, TheKeysReachEveryModeButtonInTheOrderTheyStand)
{
    const std::vector<QToolButton*> buttons = {form->ModeButton_Terminal, form->ModeButton_Monitor,
                                               form->ModeButton_Analyse, form->ModeButton_Report,
                                               form->ModeButton_Setup};
    const auto names = [](const std::vector<QToolButton*>& list) {
        std::string text;
        for (const QToolButton* b : list)
            text += b->objectName().toStdString() + " ";
        return text;
    };
    const auto onePressedAtMost = [&] {
        int pressed = 0;
        for (QToolButton* b : buttons)
            pressed += b->isChecked() || b->isDown();
        EXPECT_LE(pressed, 1);
    };
    ASSERT_EQ(form->Mode, 0);
    struct Walk {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool backwards;
    };
    for (const Walk& walk : {Walk {Qt::Key_Tab, Qt::NoModifier, false}, Walk {Qt::Key_Down, Qt::NoModifier, false},
                             Walk {Qt::Key_Backtab, Qt::ShiftModifier, true}, Walk {Qt::Key_Up, Qt::NoModifier, true}}) {
        SCOPED_TRACE(walk.key);
        std::vector<QToolButton*> order = buttons;
        if (walk.backwards)
            std::reverse(order.begin(), order.end());
        FocusOn(order.front());
        std::vector<QToolButton*> reached = {order.front()};
        for (size_t i = 1; i < order.size(); ++i) {
            UserKey(form, walk.key, walk.modifiers);
            auto* now = qobject_cast<QToolButton*>(QApplication::focusWidget());
            if (!now || std::find(buttons.begin(), buttons.end(), now) == buttons.end())
                break;
            reached.push_back(now);
            onePressedAtMost();
        }
        EXPECT_EQ(names(reached), names(order));
        EXPECT_EQ(form->Mode, 0);
    }

    // Back from report mode its button stays pressed; Space on the import
    // button runs the import, after which no mode is chosen: no button
    // shows pressed and the help text asks for a mode.
    form->ModeButton_Report->click();
    form->Report_Submenu_ModusBeenden->trigger();
    ASSERT_EQ(form->Mode, 0);
    ASSERT_TRUE(form->ModeButton_Report->isChecked());
    FocusOn(form->ModeButton_Terminal);
    UserKey(form, Qt::Key_Space);
    for (QToolButton* b : buttons)
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(GetCaption(form->Label_ModulHelp), Optionen->GetText(1446));
}
