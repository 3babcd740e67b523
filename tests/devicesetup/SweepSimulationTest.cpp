// The measurement simulation against the simulated sensor: the settings at
// start and stop, the bands each algorithm sweeps, the result through the
// shown curve, the temperature and current texts, the states the timer is
// left in, and the protocol on the clipboard.
#include "app/Texts.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/SweepSimulation.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Chart.h"
#include "platform/Cp1252.h"
#include "platform/ChartSeries.h"
#include "platform/DialogScript.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/devicesetup/CurveTestSupport.h"
#include "tests/devicesetup/ProbeSensorSupport.h"
#include "tests/device/PortTestClock.h"
#include "tests/support/SpoiledAnswers.h"
#include "tests/support/UserInput.h"
#include "tools/DeviceSimulator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

class SweepSimulationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts_.Install();
        ConnectProbeSensor(sim_, port_, 14);
        if (HasFatalFailure())
            return;
        sim_.Configure(16, [](devsim::SimDevice& d) {
            // The parameter block starts at 0x200; its curve word says 3.
            d.sensor.tableAddresses[2] = 0x200;
            d.sensor.memory[0x212] = 3;
            d.sensor.memory[0x213] = 0;
        });
        set_ = std::make_unique<CParaSet>(ParaSetSource::Device, ProbeSensorIdentification, 3, nullptr, nullptr);
        set_->SerialNumber = ProbeSensorSerial;
        set_->Port = &port_;
        set_->Words.assign(40, 0);
        set_->Words[40 - 1] = 4095; // raw range high: full scale 4000
        // One curve from FI 1000 (result 0) to FI 2000 (result 1000).
        set_->CalibrationSet = std::make_unique<CCalibrationSet>();
        curve_ = CurveOfPoints({{0, 1000}, {1000, 2000}});
        curve_->MeasuringMode = 9;
        curve_->Frequency = 2200;
        curve_->Operand1 = 3800;
        curve_->Operand3 = 77;
        curve_->TempSetPoint = 450;
        curve_->Divisor = 10;
        curve_->Unit = "%";
        curve_->DacStart = 0;
        curve_->DacRange = 1000;
        set_->CalibrationSet->AddCurve(curve_);
        set_->CurveInFocus = 1;
        page_.ShowCalibrationCurve(set_.get(), set_->CalibrationSet.get(), 1);
        simulation_ = std::make_unique<CSweepSimulation>(
            &sheet_, &page_, &memo_,
            CSweepSimulation::Host {[this] { return set_.get(); },
                                    [this](bool running) { locks_.push_back(running); },
                                    [this](const std::string& text) { clipboard_ = text; }});
    }
    void TearDown() override
    {
        simulation_.reset();
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
    }
    void SetProbe(double value) { SetSimulatedProbe(sim_, value); }
    // The sweeps sent: from, to, step.
    std::vector<std::tuple<int, int, int>> Sweeps() const
    {
        std::vector<std::tuple<int, int, int>> sweeps;
        for (const devsim::Frame& frame : sim_.Requests())
            if (frame.payload.size() >= 7 && frame.payload[0] == 'W')
                sweeps.emplace_back(frame.payload[1] << 8 | frame.payload[2], frame.payload[3] << 8 | frame.payload[4],
                                    frame.payload[5] << 8 | frame.payload[6]);
        return sweeps;
    }
    // The settings written: index, value.
    std::vector<std::pair<int, int>> Settings() const
    {
        std::vector<std::pair<int, int>> settings;
        for (const devsim::Frame& frame : sim_.Requests())
            if (frame.payload.size() >= 4 && frame.payload[0] == 'M')
                settings.emplace_back(frame.payload[1], frame.payload[2] << 8 | frame.payload[3]);
        return settings;
    }
    std::string Text(QWidget* control) const { return GetCaption(control); }
    std::string Memo() const { return QStringToAnsi(memo_.toPlainText()); }
    void Click() { simulation_->DeviceSetup_SimulationButtonClick(); }
    void Tick() { simulation_->TimerDeviceSetupSimulationTimer(); }

    CTexts texts_;
    devsim::DeviceSimulator sim_;
    ScopedDialogScript dialogs_;
    CComPortQEL2 port_;
    std::unique_ptr<CParaSet> set_;
    CCalibrationCurve* curve_ = nullptr;
    QWidget sheet_;
    QPlainTextEdit memo_;
    CCurvePage page_;
    std::unique_ptr<CSweepSimulation> simulation_;
    std::vector<bool> locks_;
    std::string clipboard_;
};

TEST_F(SweepSimulationTest, StartTickAndStopOfTheMinimumMethod)
{
    SetProbe(10); // the dip lies at 3100 with FI 1600
    sim_.ClearRecord();
    Click();
    const std::vector<std::pair<int, int>> atStart = {{6, 77}, {4, 450}};
    EXPECT_EQ(Settings(), atStart);
    EXPECT_TRUE(simulation_->Running());
    EXPECT_EQ(Text(simulation_->DeviceSetup_SimulationButton), GetText(5889));
    EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());
    EXPECT_EQ(locks_, std::vector<bool> {true});
    EXPECT_FALSE(simulation_->Label_Protokoll->isHidden());
    EXPECT_EQ(Text(simulation_->Label_Protokoll), "0" + GetText(5994));
    EXPECT_EQ(Text(simulation_->DeviceSetup_DeviceTemp), FormatFloat("#0.0", 45.0) + "\xB0" "C ");
    EXPECT_EQ(page_.CalibChart->TopAxis().Minimum(), 1900);
    EXPECT_EQ(page_.CalibChart->TopAxis().Maximum(), 4500);

    sim_.ClearRecord();
    Tick();
    // Coarse 2200 .. 3800 by 80; the coarse minimum 3080, fine +-80 by 6.
    const std::vector<std::tuple<int, int, int>> bands = {{2200, 3800, 80}, {3000, 3150, 6}};
    EXPECT_EQ(Sweeps(), bands);
    EXPECT_EQ(page_.CalibCurveWobbel->Count(), 21 - 1 + 26);
    EXPECT_TRUE(Memo().empty()) << Memo();
    // FI 1600 lies at 600 on the curve: 60.0 % under divisor 10.
    const std::string result = Text(simulation_->DeviceSetup_SimuResult);
    ASSERT_NE(result.find(' '), std::string::npos) << result;
    const double shown = StrToFloat(result.substr(0, result.find(' ')));
    EXPECT_GE(shown, 60.0) << result;
    EXPECT_LT(shown, 61.0) << result;
    EXPECT_EQ(result, FormatFloat("#0.0", shown) + " %");
    EXPECT_EQ(Text(simulation_->DeviceSetup_DeviceTemp),
              FormatFloat("#0.0", 45.0) + "\xB0" "C [" + FormatFloat("#0.0", 45.0) + "\xB0" "C]");
    EXPECT_EQ(page_.WobbelCurveHelpB->Count(), 2);
    EXPECT_EQ(page_.CalibCurveHelpB->Count(), 2);
    EXPECT_NEAR(page_.CalibCurveHelpB->XValue(0), 600, 2);
    EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());

    sim_.ClearRecord();
    Click();
    EXPECT_EQ(Settings(), (std::vector<std::pair<int, int>> {{12, 3}}));
    EXPECT_FALSE(simulation_->Running());
    EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive());
    EXPECT_EQ(locks_, (std::vector<bool> {true, false}));
    EXPECT_EQ(Text(simulation_->DeviceSetup_SimuResult), "[??]");
    EXPECT_EQ(Text(simulation_->DeviceSetup_DeviceTemp), "[?? \xB0" "C]");
    EXPECT_TRUE(simulation_->Label_Protokoll->isHidden());
    EXPECT_EQ(page_.CalibCurveWobbel->Count(), 0);
    EXPECT_TRUE(dialogs_.Asked().empty());

    // A tick that comes after the stop only clears.
    Tick();
    EXPECT_TRUE(Sweeps().empty());
    EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive());
}

// A stop double-clicked while the sensor is busy, inside a tick (its sweep
// waits for the answer) or between two ticks (the stop's own commands wait):
// the device gets its measuring curve back, with no call for a manual
// reset, and the second click starts nothing.
TEST_F(SweepSimulationTest, ADoubleClickOnStopWhileTheSensorIsBusy)
{
    SetProbe(10);
    sheet_.show();
    QPushButton* button = simulation_->DeviceSetup_SimulationButton;
    button->show();
    for (const bool insideTick : {true, false}) {
        Click();
        ASSERT_TRUE(simulation_->Running());
        sim_.ClearRecord();
        dialogs_.Clear();
        locks_.clear();
        QTimer::singleShot(0, &sheet_, [button, insideTick] {
            UserClick(button);
            if (insideTick)
                UserClick(button);
        });
        if (insideTick)
            Tick();
        else
            UserClick(button);
        EXPECT_FALSE(simulation_->Running()) << insideTick;
        EXPECT_EQ(Settings(), (std::vector<std::pair<int, int>> {{12, 3}})) << insideTick;
        EXPECT_TRUE(dialogs_.Asked().empty()) << insideTick << ": " << dialogs_.Asked()[0].Text;
        EXPECT_EQ(locks_, (std::vector<bool> {false})) << insideTick;
        EXPECT_EQ(Text(simulation_->DeviceSetup_SimuResult), "[??]") << insideTick;
        EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive()) << insideTick;
    }
}

// Another tab or page hides the simulation's box: the sweeps stop, the
// device gets its measuring curve back and the page is unlocked.
TEST_F(SweepSimulationTest, HidingTheBoxStopsTheSweeps)
{
    SetProbe(10);
    sheet_.show();
    Click();
    ASSERT_TRUE(simulation_->Running());
    Tick();
    ASSERT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());
    sim_.ClearRecord();
    sheet_.hide();
    EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive());
    QCoreApplication::processEvents();
    EXPECT_FALSE(simulation_->Running());
    EXPECT_EQ(Settings(), (std::vector<std::pair<int, int>> {{12, 3}}));
    EXPECT_EQ(locks_, (std::vector<bool> {true, false}));
    EXPECT_TRUE(Sweeps().empty());
}

// Another sensor answers behind the port while the sweeps run (one of
// another serial number, or of another type), found by the next tick after
// the line was idle, or by the user's stop between two ticks: it gets
// neither a sweep nor the restoring setting; the sweeps stop, the page is
// unlocked, and a message says that the port now reaches another device.
TEST_F(SweepSimulationTest, SweepsStopAndSayWhyWhenAnotherDeviceAnswers)
{
    PortTestClock clock;
    const struct {
        bool byTick;
        const char* type;
        uint32_t serial;
    } cases[] = {{true, "KLab", 11111}, {false, "KLab", 11111}, {true, "PQT720", ProbeSensorSerial}};
    sheet_.show();
    QPushButton* button = simulation_->DeviceSetup_SimulationButton;
    button->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + (c.byTick ? " tick" : " stop"));
        sim_.Configure(16, [](devsim::SimDevice& d) {
            d.identification = "KLab";
            d.serialNumber = ProbeSensorSerial;
        });
        SetProbe(10);
        locks_.clear();
        UserClick(button);
        ASSERT_TRUE(simulation_->Running());
        Tick();
        ASSERT_FALSE(Sweeps().empty());
        sim_.Configure(16, [&c](devsim::SimDevice& d) {
            d.identification = c.type;
            d.serialNumber = c.serial;
        });
        sim_.ClearRecord();
        dialogs_.Clear();
        if (c.byTick) {
            clock.Advance(3000); // the line was idle: the device may be another
            Tick();
        } else {
            UserClick(button);
        }
        EXPECT_TRUE(Sweeps().empty());
        EXPECT_TRUE(Settings().empty());
        EXPECT_FALSE(simulation_->Running());
        EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive());
        EXPECT_EQ(Text(button), GetText(5888));
        EXPECT_EQ(locks_, (std::vector<bool> {true, false}));
        ASSERT_EQ(dialogs_.Asked().size(), 1u);
        const std::string said = dialogs_.Asked()[0].Text;
        EXPECT_EQ(said.rfind(GetText(5890), 0), 0u) << said;
        EXPECT_NE(said.find(GetText(6258)), std::string::npos) << said;
        EXPECT_NE(said.find(c.type), std::string::npos) << said;
    }
}

// One answer of a tick spoiled or lost on the line: one of the questions
// for the device's identity (asked after the line was idle) or the sweep.
// Each is asked again at once. A sweep lost on every attempt fails the
// tick and the memo says so; the sweeps go on, the next tick asks who
// answers and sweeps again, and the sweeps' stop is not called. Between
// ticks that were answered nobody asks. A question of the stop that is lost
// is asked again, and the device gets its measuring curve back.
TEST_F(SweepSimulationTest, ALostAnswerIsAFailedTickAndTheNextTickTriesAgain)
{
    PortTestClock clock;
    clock.TimeOutWhenServed(sim_, port_);
    SetProbe(10);
    Click();
    ASSERT_TRUE(simulation_->Running());
    auto asked = [this](uint8_t command) {
        int count = 0;
        for (const devsim::Frame& frame : sim_.Requests())
            count += !frame.payload.empty() && frame.payload[0] == command;
        return count;
    };
    sim_.ClearRecord();
    Tick();
    EXPECT_EQ(asked('n'), 0) << "the device answered the last time";
    EXPECT_EQ(Sweeps().size(), 2u);
    // A question for the device's identity and a sweep are asked again at
    // once: only a sweep lost on every attempt fails its tick.
    constexpr int every = CComPortQEL2::LineAttempts;
    const struct {
        const char* name;
        devsim::Bytes request;
        devsim::Reaction reaction;
        int times;
        bool failsTick;
    } cases[] = {
        {"identification flipped", {'n'}, spoiled::Flipped(), 1, false},
        {"version dropped", {'V'}, spoiled::Dropped(), 1, false},
        {"serial number cut", {'s'}, spoiled::Cut(5), 1, false},
        {"sweep dropped", {'W'}, spoiled::Dropped(), 1, false},
        {"sweep flipped", {'W'}, spoiled::Flipped(), 1, false},
        {"sweep dropped every time", {'W'}, spoiled::Dropped(), every, true},
        {"sweep flipped every time", {'W'}, spoiled::Flipped(), every, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Advance(3000);
        sim_.ReactTo(c.request, c.reaction, c.times);
        memo_.clear();
        dialogs_.Clear();
        sim_.ClearRecord();
        Tick();
        if (!c.failsTick) {
            EXPECT_TRUE(Memo().empty()) << Memo();
            EXPECT_EQ(Sweeps().size(), c.request == devsim::Bytes {'W'} ? 3u : 2u) << "a lost sweep is swept again";
            EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());
            continue;
        }
        EXPECT_EQ(Memo().rfind(GetText(5890), 0), 0u) << Memo();
        EXPECT_TRUE(simulation_->Running());
        EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());
        // (The port itself may say that a frame came spoiled.)
        for (const auto& asked : dialogs_.Asked()) {
            EXPECT_EQ(asked.Text.find(GetText(5890)), std::string::npos) << asked.Text;
            EXPECT_EQ(asked.Text.find(GetText(5898)), std::string::npos) << asked.Text;
        }
        sim_.ClearRecord();
        Tick();
        EXPECT_EQ(asked('n'), 1) << "asked again after the failed tick";
        EXPECT_EQ(Sweeps().size(), 2u);
        EXPECT_TRUE(Memo().empty()) << Memo();
        EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());
    }
    sim_.ReactTo({'n'}, spoiled::Dropped());
    sim_.ClearRecord();
    dialogs_.Clear();
    Click();
    EXPECT_FALSE(simulation_->Running());
    EXPECT_EQ(Settings(), (std::vector<std::pair<int, int>> {{12, 3}}));
    EXPECT_TRUE(dialogs_.Asked().empty()) << dialogs_.Last().Text;
}

// One answer spoiled on the line at the reads of a run of sweeps: the
// temperature at the start and at a tick, the measuring curve read back at
// a start whose settings the device did not take, and the place and word of the
// curve the stop gives back. Each is asked again, and the run ends as on a
// clean line, with one request more.
TEST_F(SweepSimulationTest, AReadWhoseFirstAnswerIsSpoiledEndsAsOnACleanLine)
{
    PortTestClock clock;
    clock.TimeOutWhenServed(sim_, port_);
    SetProbe(10);
    enum Phase { Start, Ticking, Stopping };
    const struct {
        const char* name;
        devsim::Bytes request;
        Phase at;
        bool refused; // the device takes no set point at the start
    } cases[] = {
        {"temperature at the start", {'T'}, Start, false},
        {"temperature of a tick", {'T'}, Ticking, false},
        {"measuring curve after a start not taken", {'A', 12}, Start, true},
        {"place of the parameters at the stop", {0xEF, 2}, Stopping, false},
        {"curve word at the stop", {0xF5}, Stopping, false},
    };
    const auto asked = [this](const devsim::Bytes& prefix) {
        const std::vector<devsim::Frame> requests = sim_.Requests();
        return std::count_if(requests.begin(), requests.end(), [&](const devsim::Frame& frame) {
            return frame.payload.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), frame.payload.begin());
        });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcome[2];
        long requests[2] = {};
        for (int spoiled = 0; spoiled < 2; ++spoiled) {
            const auto spoilAt = [&](Phase phase) {
                if (spoiled && phase == c.at)
                    sim_.ReactTo(c.request, devsim::Reaction::Of(devsim::Reaction::BadCrc));
            };
            clock.Advance(3000);
            dialogs_.Clear();
            sim_.ClearRecord();
            sim_.Configure(16, [&](devsim::SimDevice& d) {
                d.unansweredRequests.clear();
                if (c.refused)
                    d.unansweredRequests.push_back({'M', 4});
            });
            spoilAt(Start);
            Click();
            outcome[spoiled] = Text(simulation_->DeviceSetup_DeviceTemp) + "|" + std::to_string(Settings().size());
            if (simulation_->Running()) {
                spoilAt(Ticking);
                Tick();
                outcome[spoiled] += "|" + Text(simulation_->DeviceSetup_SimuResult) + "|"
                                    + Text(simulation_->DeviceSetup_DeviceTemp) + "|" + Memo();
                spoilAt(Stopping);
                Click();
            }
            for (const auto& [index, value] : Settings())
                outcome[spoiled] += "|" + std::to_string(index) + "=" + std::to_string(value);
            // (The port itself may say that a frame came spoiled.)
            for (const auto& question : dialogs_.Asked())
                if (question.Text.rfind("COM ", 0) != 0)
                    outcome[spoiled] += "|" + question.Text;
            requests[spoiled] = asked(c.request);
        }
        sim_.Configure(16, [](devsim::SimDevice& d) { d.unansweredRequests.clear(); });
        EXPECT_FALSE(simulation_->Running());
        EXPECT_EQ(outcome[1], outcome[0]);
        EXPECT_EQ(requests[1], requests[0] + 1) << outcome[0];
    }
}

TEST_F(SweepSimulationTest, SingleFrequencyBandsAndTheAnalogOutput)
{
    SetProbe(10);
    // The range list carries the half-widths, 100 chosen at the start.
    QComboBox* range = simulation_->CB_SimuWobbelRange;
    ASSERT_EQ(range->count(), 4);
    EXPECT_EQ(range->currentIndex(), 1);
    const int halfWidths[] = {0, 100, 500, 1000};
    for (int i = 0; i < 4; ++i) {
        int value = -1;
        EXPECT_TRUE(ItemValue(range, i, value));
        EXPECT_EQ(value, halfWidths[i]);
    }
    EXPECT_EQ(ItemText(range, 1), "Wobbelbereich (+/-) 100");
    curve_->MeasuringMode = 1;
    curve_->Frequency = 3100;
    Click();
    // Half-width 0: one point at the frequency; 100: 21 points by 10.
    const struct {
        int item;
        std::tuple<int, int, int> band;
        int points;
    } cases[] = {{0, {3100, 3100, 1}, 1}, {1, {3000, 3200, 10}, 21}};
    for (const auto& c : cases) {
        simulation_->CB_SimuWobbelRange->setCurrentIndex(c.item);
        sim_.ClearRecord();
        Tick();
        EXPECT_EQ(Sweeps(), (std::vector<std::tuple<int, int, int>> {c.band})) << c.item;
        EXPECT_EQ(page_.CalibCurveWobbel->Count(), c.points);
        // The vertical marker stands at the frequency, over the dip's FI.
        ASSERT_EQ(page_.WobbelCurveHelpA->Count(), 2);
        EXPECT_EQ(page_.WobbelCurveHelpA->XValue(0), 3100);
        EXPECT_NEAR(page_.WobbelCurveHelpA->YValue(0), 1600, 1);
    }
    // V about 600 of DAC start 0 and range 1000: 13.6 mA.
    simulation_->CheckBox_ShowDAC->setChecked(true);
    Tick();
    const std::string result = Text(simulation_->DeviceSetup_SimuResult);
    EXPECT_NE(result.find("% (" + FormatFloat("#0.", 13)), std::string::npos) << result;
    EXPECT_EQ(result.substr(result.size() - 3), "mA)");
    curve_->DacRange = 100;
    Tick();
    EXPECT_NE(Text(simulation_->DeviceSetup_SimuResult).find(" (overflow)"), std::string::npos);
}

TEST_F(SweepSimulationTest, TheSetsOwnCurveWordsWithoutCurveInFocus)
{
    SetProbe(10);
    set_->CurveInFocus = 0;
    auto word = [this](int fromEnd) -> int32_t& { return set_->Words[set_->Words.size() - fromEnd]; };
    word(21) = 13; // frequency at the minimum
    word(8) = 2200;
    word(12) = 3800;
    word(15) = 5;
    word(17) = 300;
    word(18) = 100; // divisors count for the single-frequency algorithms only
    page_.ShowCalibrationCurve(set_.get(), set_->CalibrationSet.get(), 0);
    page_.CalibCurveSeries->Clear();
    for (const auto& [x, y] : {std::pair {0, 3000}, std::pair {100, 3200}})
        page_.CalibCurveSeries->AddXY(x, y);
    sim_.ClearRecord();
    Click();
    EXPECT_EQ(Settings(), (std::vector<std::pair<int, int>> {{6, 5}, {4, 300}}));
    Tick();
    // The frequency of the minimum, 3102 of the fine band, is the measured
    // value: 51 on the curve, shown without decimals and unit.
    ASSERT_EQ(page_.WobbelCurveHelpA->Count(), 2);
    const double minimum = page_.WobbelCurveHelpA->XValue(0);
    EXPECT_NEAR(minimum, 3100, 4);
    EXPECT_EQ(Text(simulation_->DeviceSetup_SimuResult),
              FormatFloat("#0.", std::trunc((minimum - 3000) / 2)) + " ");
}

TEST_F(SweepSimulationTest, FailuresAndAlgorithmsWithoutMeasurement)
{
    PortTestClock clock;
    clock.TimeOutWhenServed(sim_, port_);
    // A band outside the sensor's range: the memo says why, the next tick
    // tries again.
    curve_->MeasuringMode = 1;
    curve_->Frequency = 1950;
    Click();
    Tick();
    EXPECT_EQ(Memo(), GetText(5890) + GetErrorText("", 116));
    EXPECT_TRUE(simulation_->TimerDeviceSetupSimulation->isActive());

    // 15 to 21 sweep and say they are not simulated; 8 and the multi-value
    // modes do not sweep; 0 ends. The timer stays off, the button running.
    const struct {
        int algorithm;
        int sweeps;
        bool notImplemented;
    } cases[] = {{17, 2, true}, {8, 0, true}, {0x0109, 0, true}, {0, 0, false}};
    curve_->Frequency = 2200;
    for (const auto& c : cases) {
        curve_->MeasuringMode = c.algorithm;
        memo_.clear();
        sim_.ClearRecord();
        Tick();
        EXPECT_EQ(static_cast<int>(Sweeps().size()), c.sweeps) << c.algorithm;
        EXPECT_EQ(Memo() == GetText(5892), c.notImplemented) << c.algorithm << ": " << Memo();
        EXPECT_FALSE(simulation_->TimerDeviceSetupSimulation->isActive()) << c.algorithm;
        EXPECT_TRUE(simulation_->Running());
    }

    // A device that takes no settings does not start, and is told to
    // restore its settings by hand when even that fails.
    Click();
    sim_.Configure(16, [](devsim::SimDevice& d) { d.unansweredRequests = {{'M'}}; });
    dialogs_.Clear();
    Click();
    EXPECT_FALSE(simulation_->Running());
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].Text, GetText(5898));
    sim_.Configure(16, [](devsim::SimDevice& d) { d.unansweredRequests.clear(); });

    // With the port closed nothing reaches the device, which keeps its
    // settings: the user hears that the port is closed, not of a reset.
    port_.Disconnect();
    dialogs_.Clear();
    Click();
    EXPECT_FALSE(simulation_->Running());
    ASSERT_EQ(dialogs_.Asked().size(), 1u);
    EXPECT_EQ(dialogs_.Asked()[0].Text, PortClosedText());
}

TEST_F(SweepSimulationTest, ProtocolOfTenResults)
{
    SetProbe(10);
    Click();
    Tick();
    const std::string result = Text(simulation_->DeviceSetup_SimuResult);
    const std::string number = result.substr(0, result.find(' ') + 1);
    for (int i = 1; i <= 11; ++i)
        simulation_->Label_ProtokollClick();
    const std::vector<std::string>& lines = simulation_->SimuProtocolList.Lines();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0], number);
    EXPECT_EQ(lines[10], FormatFloat("#0.000", StrToFloat(number)));
    EXPECT_EQ(clipboard_, simulation_->SimuProtocolList.ClipboardText());
    EXPECT_EQ(clipboard_.substr(0, number.size() + 2), number + "\r\n");
    EXPECT_EQ(Text(simulation_->Label_Protokoll),
              "[" + FormatFloat("#0.000", StrToFloat(number)) + "] 10" + GetText(5994));
}

// Each run starts a protocol of its own: neither a full protocol nor a
// shorter one of the run before keeps the next run's values out or mixes
// into their mean.
TEST_F(SweepSimulationTest, ASecondRunStartsAnEmptyProtocol)
{
    for (const int firstRun : {10, 3}) {
        SetProbe(10);
        Click();
        Tick();
        for (int i = 0; i < firstRun; ++i)
            simulation_->Label_ProtokollClick();
        ASSERT_EQ(simulation_->SimuProtocolList.Lines().size(), firstRun == 10 ? 11u : 3u);
        Click();
        ASSERT_FALSE(simulation_->Running());

        SetProbe(60);
        Click();
        ASSERT_TRUE(simulation_->Running());
        EXPECT_EQ(Text(simulation_->Label_Protokoll), "0" + GetText(5994)) << firstRun;
        Tick();
        const std::string result = Text(simulation_->DeviceSetup_SimuResult);
        const std::string number = result.substr(0, result.find(' ') + 1);
        simulation_->Label_ProtokollClick();
        EXPECT_EQ(simulation_->SimuProtocolList.Lines(), std::vector<std::string> {number}) << firstRun;
        EXPECT_EQ(clipboard_, number) << firstRun;
        EXPECT_EQ(Text(simulation_->Label_Protokoll),
                  "[" + FormatFloat("#0.000", StrToFloat(number)) + "] 1" + GetText(5994))
            << firstRun;
        Click();
    }
}

} // namespace
