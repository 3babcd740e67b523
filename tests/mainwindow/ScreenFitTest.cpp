// Windows on the screen they open on: the main window keeps its own size
// and place where the screen's free area holds them and is otherwise made
// as large as that area; every dialog opens inside it; a dialog the user
// opens from a menu takes the keys; and the captions of the line settings
// read whole. The cases named OnTheScreen run once more on the screens of
// small laptops (tests/mainwindow/CMakeLists.txt).
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/SimulatedCom.h"

#include "device/ComPortQEL2.h"
#include "device/TerminalForm.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "views/FarbOptionForm.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/TextFit.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>

#include <string>
#include <utility>
#include <vector>

namespace {

std::string Describe(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at (" + std::to_string(r.x()) + ", "
           + std::to_string(r.y()) + ")";
}

class ScreenFit : public MainWindowTest {
protected:
    void TearDown() override
    {
        TTerminalForm::SetPortListReader({});
        MainWindowTest::TearDown();
    }
    // The main window and the forms the program creates at its start.
    TMainForm* CreateAllForms()
    {
        TTerminalForm::SetPortListReader([](std::vector<std::pair<std::string, std::string>>&) { return false; });
        Create();
        Application->CreateForm(MonitorOptionForm);
        Application->CreateForm(FarbOptionForm);
        Application->CreateForm(MonitorControlForm);
        Application->CreateForm(TerminalForm);
        Show();
        return MainForm;
    }
    static QRect FreeArea(const QWidget* window) { return window->screen()->availableGeometry(); }
};

TEST_F(ScreenFit, TheMainWindowOpensOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    const QRect area = FreeArea(form);
    const QRect frame = form->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << Describe(frame) << " on " << Describe(area);
    const int frameWidth = frame.width() - form->width();
    const int frameHeight = frame.height() - form->height();
    // The window's own size, 946 x 800 at (241, 128), where it fits.
    if (area.width() >= 946 + frameWidth)
        EXPECT_EQ(form->width(), 946);
    else
        EXPECT_EQ(frame.width(), area.width());
    if (area.height() >= 800 + frameHeight)
        EXPECT_EQ(form->height(), 800);
    else
        EXPECT_EQ(frame.height(), area.height());
    if (area.contains(QRect(241, 128, 946, 800).adjusted(-frameWidth, -frameHeight, frameWidth, frameHeight)))
        EXPECT_EQ(form->geometry().topLeft(), QPoint(241, 128));
}

TEST_F(ScreenFit, EveryDialogOpensOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    const QRect area = FreeArea(form);
    for (QWidget* dialog : std::vector<QWidget*>{GeneralOptionForm, MonitorOptionForm, FarbOptionForm,
                                                 MonitorControlForm, TerminalForm, ControlBox}) {
        ASSERT_NE(dialog, nullptr);
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        QApplication::processEvents();
        EXPECT_TRUE(area.contains(dialog->frameGeometry()))
            << Describe(dialog->frameGeometry()) << " on " << Describe(area);
        dialog->hide();
    }
}

// Opened from the options menu, each dialog is the active window: Escape
// goes to it and closes it, not to the main window behind.
TEST_F(ScreenFit, ADialogOpenedFromTheMenuTakesTheKeys)
{
    TMainForm* form = CreateAllForms();
    for (const auto& [entry, dialog] : std::vector<std::pair<QAction*, QWidget*>>{
             {form->SubMenue_General, GeneralOptionForm}, {form->SubMenue_Monitor, MonitorOptionForm}}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        FocusOn(form->QELFiles_TreeView);
        entry->trigger();
        QApplication::processEvents();
        ASSERT_TRUE(dialog->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), dialog);
        // The keys start on the dialog's cancel button.
        EXPECT_EQ(QApplication::focusWidget(), dialog->findChild<QPushButton*>("Button_Abbort"))
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nobody");
        EscapeKey();
        EXPECT_FALSE(dialog->isVisible()) << "Escape went to "
                                          << (QApplication::focusWidget()
                                                  ? QApplication::focusWidget()->objectName().toStdString()
                                                  : std::string("nobody"));
        dialog->hide();
    }
}

// The line settings of the general options in both languages: every
// choice of the port, baud rate, handshake and protocol reads whole.
TEST_F(ScreenFit, TheLineSettingsReadWholeOnTheScreen)
{
    TMainForm* form = CreateAllForms();
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        form->SubMenue_General->trigger();
        QApplication::processEvents();
        EXPECT_EQ(CutComboItems(GeneralOptionForm), std::vector<std::string>{});
        EXPECT_EQ(CutTexts(GeneralOptionForm), std::vector<std::string>{});
        GeneralOptionForm->hide();
    }
}

// A start of a recording and the text memo in both languages: the state
// change the start shows ("stopped -> initialising") and the memo's captions
// over its inputs read whole.
TEST_F(ScreenFit, TheRecordingStateAndTheMemoReadWholeOnTheScreen)
{
    PortTestClock clock;
    SimulatedCom com(5);
    com.sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    TMainForm* form = CreateAllForms();
    COptionen& o = *Optionen;
    o.EnableArchiv = 0;
    o.MonitorTrigger = 2;
    o.MonitorTriggerValue = 0;
    o.Visualisation = 1;
    o.SensorIdFirst = o.SensorIdLast = 0x01;
    o.Methode = 32;
    o.DimX = 4;
    o.DimY = 1;
    o.Overlap = 0;
    o.DelayIfNoReceive = 0;
    CMonitorPart& monitor = *form->Monitor;
    UserClick(form->ModeButton_Monitor);
    // The simulator's port chosen in the general options.
    QComboBox* ports = GeneralOptionForm->ComboBox_Port;
    ASSERT_GE(ports->findData(5), 0);
    UserStepComboTo(ports, ports->findData(5));
    // Connected for a streaming trigger, the sensors' tuning list is not read.
    o.MonitorTrigger = 3;
    UserClick(monitor.Button_MonitorConnect);
    ASSERT_TRUE(form->MainPort->Connected) << form->MainPort->ConnectErrorText();
    o.MonitorTrigger = 2;
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        form->SpracheSubMenue_x[language]->trigger();
        std::string shown;
        std::vector<std::string> cut;
        clock.When([&] { return GetCaption(monitor.Label_MonitorStatus).find(" -> ") != std::string::npos; },
                   [&] {
                       shown = GetCaption(monitor.Label_MonitorStatus);
                       EXPECT_TRUE(monitor.Label_MonitorStatus->isVisible());
                       cut = CutTexts(monitor.PageMonitor);
                       UserClick(monitor.Button_MonitorBreak);
                   });
        UserClick(monitor.Button_MonitorRun);
        clock.EndWatches();
        EXPECT_NE(shown, "");
        EXPECT_EQ(cut, std::vector<std::string>{}) << shown;

        UserClick(form->ModeButton_Monitor);
        QTabWidget* pages = form->Pages_Visualisation;
        UserClick(pages->tabBar(), pages->tabBar()->tabRect(pages->indexOf(form->PageMemo)).center());
        ASSERT_TRUE(form->PageMemo->isVisible());
        EXPECT_EQ(CutTexts(form->PageMemo), std::vector<std::string>{});
    }
    form->MainPort->Disconnect();
}

} // namespace
