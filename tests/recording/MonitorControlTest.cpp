// The recording page's buttons offscreen against a simulated sensor behind
// a COM name: connecting (and its refusal), the state label with its
// "current -> requested" form, pause and early resume, the choice of the
// recording loop and stopping a stream read that waits for the device.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/recording/RecordingTestSupport.h"

#include "platform/Tags.h"
#include "platform/SerialPortList.h"
#include "platform/Cp1252.h"
#include "recording/MonitorPart.h"
#include "recording/TuningPage.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QTabBar>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

class MonitorControl : public DesktopSettingsTest {
protected:
    static constexpr int Com = 9;

    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        ASSERT_TRUE(sim.Ok());
        sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
        const std::string map = "COM" + std::to_string(Com) + "=" + sim.SlavePath();
        ::setenv("KELMO_COM_MAP", map.c_str(), 1);
        part = std::make_unique<CMonitorPart>(recording, host, host);
        part->TuningListFill = [this] {
            ++tuningFills;
            return tuning;
        };
        part->MainPort = &port;
        choice.Port = Com;
    }
    void TearDown() override
    {
        part.reset();
        port.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    std::string T(int id) const { return Optionen->GetText(id); }
    std::string StateLabel() const { return GetCaption(part->Label_MonitorStatus); }

    PortTestClock clock;
    devsim::DeviceSimulator sim;
    CComPortQEL2 port;
    CRecordingState recording;
    std::unique_ptr<CMonitorPart> part;
    CMonitorPart::PortChoice choice;
    std::vector<int> modes;
    std::vector<std::string> memo;
    // The main window as the part sees it: the modes it enters, the memo
    // lines and the chosen port.
    struct Host : CModeHost, CMonitorHost {
        explicit Host(MonitorControl& test) : Test(test) {}
        void EnterMode(int mode) override { Test.modes.push_back(mode); }
        void Vuz(const std::string& line) override { Test.memo.push_back(line); }
        CPortChoice ChosenPort() const override { return Test.choice; }
        void EnableLeaveMode(bool enabled) override { Test.leaveModeEnabled = enabled; }
        MonitorControl& Test;
    } host {*this};
    int tuningFills = 0;
    bool tuning = false;
    bool leaveModeEnabled = true;

private:
    std::unique_ptr<COptionen> settings_;
};

// Tab walks the page as it is seen: from what comes before the page in the
// window to the buttons on top, then to the tab of the panel below, and
// Shift+Tab back; with the port open "start" comes after "connect".
TEST_F(MonitorControl, TabGoesFromTheButtonsDownToThePanel)
{
    QWidget window;
    auto* before = new QLineEdit(&window);
    before->setGeometry(0, 0, 100, 20);
    QWidget* page = part->PageMonitor;
    page->setParent(&window);
    page->setGeometry(0, 30, 800, 400);
    window.resize(800, 430);
    window.show();
    QApplication::setActiveWindow(&window);
    QWidget* panelTab = part->SubPagesMonitor->tabBar();
    for (const bool connected : {false, true}) {
        SCOPED_TRACE(connected ? "connected" : "not connected");
        if (connected) {
            UserClick(part->Button_MonitorConnect);
            ASSERT_TRUE(port.Connected);
        }
        const std::vector<QWidget*> downwards =
            connected ? std::vector<QWidget*> {before, part->Button_MonitorConnect, part->Button_MonitorRun, panelTab}
                      : std::vector<QWidget*> {before, part->Button_MonitorConnect, panelTab};
        before->setFocus(Qt::OtherFocusReason);
        for (size_t k = 1; k < downwards.size(); ++k) {
            UserKey(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), downwards[k]) << "Tab " << k;
        }
        for (size_t k = downwards.size() - 1; k > 0; --k) {
            UserKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            EXPECT_EQ(QApplication::focusWidget(), downwards[k - 1]) << "Shift+Tab " << k;
        }
    }
    // The page stays the part's.
    page->setParent(nullptr);
}

TEST_F(MonitorControl, RefusedPortKeepsTheButtonsOfAClosedPort)
{
    choice.Port = 77; // no such port
    part->Button_MonitorConnect->click();
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Last().Text.substr(0, T(1213).size()), T(1213));
    EXPECT_EQ(GetCaption(part->Button_MonitorConnect), T(1506));
    EXPECT_FALSE(part->Button_MonitorRun->isEnabled());
    EXPECT_TRUE(part->Button_MonitorConnect->isEnabled());
    EXPECT_FALSE(part->Label_comportstring->isEnabled());
}

// Why the port could not be opened comes in the language of the interface,
// like the program's own text before it.
TEST_F(MonitorControl, TheRefusalsReasonIsInTheChosenLanguage)
{
    // A device that is no serial port: opening it works, its line settings
    // do not.
    SetComMapSetting("COM3=/dev/null");
    choice.Port = 3;
    const struct {
        int language;
        const char* expected;
        const char* foreign;
    } cases[] = {{CTexts::German, "serielle Schnittstelle", "the serial port"},
                 {CTexts::English, "the serial port", "serielle Schnittstelle"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Optionen->SetLanguage(c.language));
        Dialogs.Clear();
        part->Button_MonitorConnect->click();
        ASSERT_FALSE(Dialogs.Asked().empty());
        const std::string& text = Dialogs.Last().Text;
        EXPECT_EQ(text.substr(0, T(1213).size()), T(1213));
        EXPECT_NE(text.find("COM 3: "), std::string::npos) << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        EXPECT_EQ(text.find(c.foreign), std::string::npos) << text;
    }
    SetComMapSetting("");
}

TEST_F(MonitorControl, ConnectShowsTuningOnlyOutsideTheStream)
{
    struct Case {
        int trigger;
        bool tunable;
        QWidget* CMonitorPart::*sheet;
        int fills;
    };
    const Case cases[] = {
        {3, true, &CMonitorPart::PageSubMonitor_Status, 0}, // the stream read never fills it
        {0, true, &CMonitorPart::PageSubMonitor_Tuning, 1},
        {2, false, &CMonitorPart::PageSubMonitor_Status, 1},
    };
    for (const Case& c : cases) {
        Optionen->MonitorTrigger = c.trigger;
        tuning = c.tunable;
        tuningFills = 0;
        part->Button_MonitorConnect->click();
        ASSERT_TRUE(port.Connected);
        EXPECT_EQ(GetCaption(part->Button_MonitorConnect), T(1507));
        EXPECT_EQ(GetTag(part->Button_MonitorConnect), 1507);
        EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
        EXPECT_TRUE(part->Label_comportstring->isEnabled());
        EXPECT_EQ(part->SubPagesMonitor->currentWidget(), (*part).*c.sheet) << c.trigger;
        EXPECT_EQ(tuningFills, c.fills);
        // The page, not filled, says why.
        if (c.fills == 0) {
            EXPECT_EQ(part->Label_TuningReason->text(),
                      AnsiToQString(CTuningPage::ReasonText(TuningBlock::NotPeriodicTrigger)));
        }
        part->Button_MonitorConnect->click();
        EXPECT_FALSE(port.Connected);
        EXPECT_EQ(GetCaption(part->Button_MonitorConnect), T(1506));
        EXPECT_FALSE(part->Button_MonitorRun->isEnabled());
        EXPECT_EQ(part->SubPagesMonitor->currentWidget(), part->PageSubMonitor_Status);
        EXPECT_EQ(part->Label_TuningReason->text(), AnsiToQString(CTuningPage::ReasonText(TuningBlock::NotConnected)));
    }
}

TEST_F(MonitorControl, StateLabelShowsARequestNotYetTakenOver)
{
    recording.MonitorState.Current = CRecordingState::StateRunning;
    part->ShowMonitorState(CRecordingState::StateRunning);
    EXPECT_EQ(StateLabel(), T(1513));
    part->Button_MonitorPause->setEnabled(true);
    part->Button_MonitorPause->click();
    EXPECT_EQ(recording.MonitorState.Requested, CRecordingState::StatePaused);
    EXPECT_EQ(StateLabel(), T(1513) + " -> " + T(1514));
    EXPECT_FALSE(part->Button_MonitorPause->isEnabled()) << "until the loop has paused";
    EXPECT_EQ(GetCaption(part->Button_MonitorPause), T(1522));
    // Resumed before the loop took the pause over.
    part->Button_MonitorPauseClick(true);
    EXPECT_FALSE(part->Button_MonitorPause->isChecked());
    EXPECT_EQ(recording.MonitorState.Requested, CRecordingState::StateResuming);
    EXPECT_EQ(StateLabel(), T(1513) + " -> " + T(1546));
    EXPECT_EQ(GetCaption(part->Button_MonitorPause), T(1516));
    // The table view's pause also saves and clears.
    Optionen->Visualisation = 3;
    part->Button_MonitorPauseClick(true);
    part->Button_MonitorPauseClick(true);
    EXPECT_EQ(GetTag(part->Button_MonitorPause), 1565);
}

TEST_F(MonitorControl, RunChoosesTheLoopByStorageAndView)
{
    struct Case {
        int archiving, view;
        const char* loop;
    };
    const Case cases[] = {
        {2, 3, "single"}, {1, 3, "table"}, {0, 3, "table"}, {1, 1, "archive"}, {0, 2, "archive"}, {1, 9, "archive"},
    };
    part->Button_MonitorConnect->click();
    std::string ran;
    auto loop = [&](const char* name) {
        return [&, name] {
            ran = name;
            EXPECT_TRUE(part->LoopRunning);
            EXPECT_EQ(modes.back(), 1);
            EXPECT_FALSE(part->Button_MonitorRun->isEnabled());
            EXPECT_FALSE(part->Button_MonitorConnect->isEnabled());
            EXPECT_TRUE(part->Button_MonitorBreak->isEnabled());
            EXPECT_FALSE(leaveModeEnabled);
            EXPECT_EQ(recording.MonitorState.Current, CRecordingState::StateStopped);
            part->EndRecording();
        };
    };
    part->Loops = {loop("single"), loop("table"), loop("archive")};
    for (const Case& c : cases) {
        Optionen->EnableArchiv = c.archiving;
        Optionen->Visualisation = c.view;
        ran.clear();
        part->Button_MonitorRun->click();
        EXPECT_EQ(ran, c.loop) << c.archiving << "/" << c.view;
        EXPECT_EQ(modes.back(), 0);
        EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
        EXPECT_TRUE(part->Button_MonitorConnect->isEnabled());
        EXPECT_FALSE(part->Button_MonitorBreak->isEnabled());
        EXPECT_TRUE(leaveModeEnabled);
        EXPECT_FALSE(part->LoopRunning);
    }
    // A loop that is not there ends the recording at once.
    part->Loops = {};
    part->Button_MonitorRun->click();
    EXPECT_EQ(modes.back(), 0);
    EXPECT_TRUE(part->Button_MonitorRun->isEnabled());
}

TEST_F(MonitorControl, StopEndsAStreamWaitAtOnce)
{
    part->Button_MonitorConnect->click();
    ASSERT_TRUE(port.Connected);
    port.Codec->SetPeerId(0x01);
    // The device streams nothing: without the stop the read would wait for ever.
    sim.SetListenOnly(0x01);
    recording.MeasuringConfiguration = 0x2110;
    recording.SubSensorCount = 2;
    AcquisitionSettings settings;
    settings.SubSensorIdFirst = 0x10;
    settings.SubSensorIdLast = 0x11;
    CAcquisition acquisition(recording, port, *part, settings, AbcCoefficients {});
    part->LoopRunning = true;
    // The button is pressed again while the read still waits: a press that
    // lands before the receive has begun cannot end it.
    QTimer presses;
    presses.setInterval(20);
    QObject::connect(&presses, &QTimer::timeout, [this] { part->Button_MonitorBreakClick(); });
    presses.start();
    acquisition.AcquireCycle();
    presses.stop();
    part->LoopRunning = false;
    EXPECT_TRUE(recording.StopRequested);
    EXPECT_EQ(recording.MonitorState.Requested, CRecordingState::StateStopped);
    EXPECT_EQ(recording.RingIndex, 0);
    EXPECT_EQ(port.DefaultTimeoutMs(), 2000);
    ASSERT_FALSE(memo.empty());
    EXPECT_EQ(memo.front().substr(0, T(1229).size()), T(1229));
}

} // namespace
