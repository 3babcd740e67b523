// Measuring probes with the simulated sensor: the sweep questions of the
// prompt box, the sweep commands, the evaluation drawn through the view, the
// head temperature against the heater's set point and the fast probe's
// readings at a destination curve's working point.
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "device/CalibrationCurveData.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeMeasurement.h"
#include "devicesetup/ProbeSet.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Cp1252.h"
#include "platform/DialogScript.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"
#include "tests/device/PortTestClock.h"
#include "tests/devicesetup/ProbeSensorSupport.h"
#include "tools/DeviceSimulator.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class RecordingProbeView : public ProbeMeasurementView {
public:
    void DrawProbeSweep(int row, const std::vector<int>& f, const std::vector<double>& fi) override
    {
        drawnRow = row;
        frequencies = f;
        curve = fi;
    }
    void MarkProbeSweepMeasured(int row) override { markedRow = row; }
    void SetProbeCell(int row, int column, const std::string& text) override { cells[{row, column}] = text; }
    void UncheckFastProbe() override { ++unchecked; }
    void SetClipboardText(const std::string& text) override { clipboard = text; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void RefreshPage() override { ++refreshes; }

    int drawnRow = -1;
    int markedRow = -1;
    std::vector<int> frequencies;
    std::vector<double> curve;
    std::map<std::pair<int, int>, std::string> cells;
    int unchecked = 0;
    std::string clipboard;
    std::vector<std::string> messages;
    int refreshes = 0;
};

// One press of the prompt box: the button (0 left, 1 middle, 2 right) once
// a question with the text's beginning is shown.
struct ProbeBoxPress {
    std::string textStart;
    int button;
};

class ProbeMeasurementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        texts_.Install();
        ConnectProbeSensor(sim_, port_, 13);
        if (HasFatalFailure())
            return;
        set_ = std::make_unique<CParaSet>(ParaSetSource::Device, ProbeSensorIdentification, 3, nullptr, nullptr);
        set_->SerialNumber = ProbeSensorSerial;
        set_->Port = &port_;
        set_->Words.assign(40, 0);
        answerer_.setInterval(2);
        QObject::connect(&answerer_, &QTimer::timeout, [this] { Press(); });
        answerer_.start();
    }
    void TearDown() override
    {
        answerer_.stop();
        EXPECT_TRUE(presses_.empty()) << presses_.front().textStart;
        if (set_)
            set_->ProbeSet = nullptr;
        port_.Disconnect();
        ::unsetenv("KELMO_COM_MAP");
    }
    void Press()
    {
        if (!box_.isVisible()) {
            idleTicks_ = 0;
            return;
        }
        // The box turns the message's line breaks into its own: its first
        // line is compared.
        const std::string text = QStringToAnsi(box_.Message->toPlainText());
        const std::string start =
            presses_.empty() ? std::string() : presses_.front().textStart.substr(0, presses_.front().textStart.find('\r'));
        QPushButton* buttons[] = {box_.Button_Left, box_.Button_Middle, box_.Button_Right};
        QPushButton* button = presses_.empty() ? nullptr : buttons[presses_.front().button];
        if (presses_.empty() || text.rfind(start, 0) != 0 || !button->isVisible() || !button->isEnabled()) {
            // A question nobody expected is cancelled after a while, so
            // that the test fails instead of waiting for ever.
            if (++idleTicks_ > 1000 && box_.Button_Right->isVisible()) {
                ADD_FAILURE() << "unexpected question: " << text;
                idleTicks_ = 0;
                box_.Button_Right->click();
            }
            return;
        }
        idleTicks_ = 0;
        shown_.push_back(text + "|" + QStringToAnsi(button->text()));
        presses_.pop_front();
        button->click();
    }

    // A probe set over frequencies from .. to by 10 with sweeps per probe,
    // a heater set point (-1 none) and one probe, which is current.
    CLayer* ProbeSet(int sweeps, int from = 3000, int to = 3500, double heater = -1)
    {
        ProbeSetHeader header;
        header.name = "Sand";
        header.sweepsPerProbe = sweeps;
        header.heaterSetPoint = heater;
        header.frequencies = SweepGrid(from, to);
        probes_ = CreateProbeSet(header);
        set_->ProbeSet = probes_.get();
        CLayer* layer = AddProbe(*probes_, 1, nullptr, "Sand");
        probes_->ZRuler[0] = 12500;
        return layer;
    }
    void SetProbe(double value, double noise = 0, uint32_t seed = 1) { SetSimulatedProbe(sim_, value, noise, seed); }
    // The requests of a command, as their payloads.
    std::vector<devsim::Bytes> Sent(char command) const
    {
        std::vector<devsim::Bytes> sent;
        for (const devsim::Frame& frame : sim_.Requests())
            if (!frame.payload.empty() && frame.payload[0] == static_cast<uint8_t>(command))
                sent.push_back(frame.payload);
        return sent;
    }
    static int Be16At(const devsim::Bytes& payload, size_t at) { return payload[at] << 8 | payload[at + 1]; }

    CTexts texts_;
    devsim::DeviceSimulator sim_;
    ScopedDialogScript dialogs_;
    CComPortQEL2 port_;
    std::unique_ptr<CParaSet> set_;
    std::unique_ptr<CMessfeld> probes_;
    TControlBox box_;
    RecordingProbeView view_;
    CProbeMeasurement measurement_ {view_, &box_};
    QTimer answerer_;
    std::deque<ProbeBoxPress> presses_;
    std::vector<std::string> shown_;
    int idleTicks_ = 0;
};

TEST_F(ProbeMeasurementTest, OneSweepPerProbeMeasuresWithoutQuestionInBlocks)
{
    CLayer* probe = ProbeSet(1);
    SetProbe(10);
    sim_.ClearRecord();
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, true, 0), 0.0);
    EXPECT_TRUE(shown_.empty());
    std::vector<std::pair<int, int>> swept;
    for (const devsim::Bytes& w : Sent('W'))
        swept.emplace_back(Be16At(w, 1), Be16At(w, 3));
    const std::vector<std::pair<int, int>> blocks = {{3000, 3250}, {3250, 3500}};
    EXPECT_EQ(swept, blocks);
    ASSERT_EQ(view_.curve.size(), 51u);
    EXPECT_EQ(view_.drawnRow, 0);
    EXPECT_EQ(view_.frequencies.front(), 3000);
    // The dip of probe value 10 lies at 3100; the values are in the layer
    // and in the set's working matrix.
    EXPECT_NEAR(view_.curve[10], 3000 - 1400, 1);
    EXPECT_EQ(probe->Values[0][10], view_.curve[10]);
    EXPECT_EQ(probes_->Values[0][10], view_.curve[10]);
}

TEST_F(ProbeMeasurementTest, MultiShotSingleShotAndCancel)
{
    CLayer* probe = ProbeSet(3);
    SetProbe(10, 4, 5);
    const std::string question = GetText(5933);

    // Cancel measures nothing.
    presses_ = {{question, 2}};
    sim_.ClearRecord();
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, true, 0), -1);
    EXPECT_TRUE(Sent('W').empty());
    EXPECT_EQ(view_.drawnRow, -1);
    shown_.clear();

    // Multi shot runs the three sweeps without waiting.
    presses_ = {{question, 0}};
    const double multi = measurement_.EvaluateProbe(*set_, probe, 0, true, 0);
    EXPECT_GE(multi, 0);
    EXPECT_EQ(Sent('W').size(), 6u);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0], question + "|" + GetText(5934));

    // Single shots wait for "start" before each sweep; the caption names
    // the number of shots.
    presses_ = {{question, 1}};
    for (int s = 1; s <= 3; ++s)
        presses_.push_back({GetText(5958) + std::to_string(s) + "/3", 1});
    shown_.clear();
    EXPECT_GE(measurement_.EvaluateProbe(*set_, probe, 0, true, 0), 0);
    ASSERT_EQ(shown_.size(), 4u);
    EXPECT_EQ(shown_[0], question + "|3" + GetText(5957));
    EXPECT_EQ(shown_[3], GetText(5958) + "3/3|" + GetText(5959));
    EXPECT_FALSE(box_.isVisible());
}

// Cancel at the question of a full measurement keeps the fast result the
// probe holds.
TEST_F(ProbeMeasurementTest, CancelKeepsAFastResult)
{
    CLayer* probe = ProbeSet(3);
    for (auto [id, value] : {std::pair {8, 45.0}, std::pair {1, 1004.0}, std::pair {38, 3100.0}, std::pair {81, 8.0}})
        probe->Conditions.push_back(std::make_unique<CMeasuringCondition>(id, value));
    presses_ = {{GetText(5933), 2}};
    ProbeMeasurementChoice choice;
    EXPECT_FALSE(measurement_.MeasureCurrentProbe(*set_, choice));
    ASSERT_EQ(probe->Conditions.size(), 4u);
    EXPECT_EQ(probe->Conditions[1]->Value, 1004.0);
    EXPECT_EQ(probe->Conditions[3]->Value, 8.0);
    EXPECT_TRUE(view_.cells.empty());
}

TEST_F(ProbeMeasurementTest, EvaluationWithoutMeasuringAndTheClipboard)
{
    CLayer* probe = ProbeSet(2);
    // Nothing measured yet: no evaluation.
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, false, 0), -1);
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, nullptr, 0, false, 0), -1);

    SetProbe(10, 6, 3);
    presses_ = {{GetText(5933), 0}};
    const double measured = measurement_.EvaluateProbe(*set_, probe, 0, true, 0);
    ASSERT_GE(measured, 0);
    // The selected probe's table goes to the clipboard after measuring.
    EXPECT_EQ(view_.clipboard.rfind("12500\t Referenz[*1/1000]\r\nFrequenzIdx\tFI-Wobbel0\tFI-Wobbel1\r\n3000\t", 0), 0u)
        << view_.clipboard;

    // A page refresh evaluates again without touching the clipboard; mode 1
    // draws the average and gives 0.
    view_.clipboard = "the user's";
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, false, 0), measured);
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, false, 1), 0.0);
    EXPECT_EQ(view_.clipboard, "the user's");
    ASSERT_EQ(view_.curve.size(), 51u);
    EXPECT_DOUBLE_EQ(view_.curve[7], (probe->Values[0][7] + probe->Values[1][7]) / 2);

    // A probe with one unmeasured value is not evaluated.
    probe->Values[1][50] = MF_NO_VALUE;
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, false, 0), -1);
    // Neither is a set read from a file measured: it evaluates what it has.
    set_->FromFile = true;
    sim_.ClearRecord();
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, true, 0), -1);
    EXPECT_TRUE(Sent('W').empty());
}

TEST_F(ProbeMeasurementTest, FailedSweepGivesNoResultAndKeepsWhatWasMeasured)
{
    // The sensor sweeps 2000 .. 4000: the third block fails.
    CLayer* probe = ProbeSet(1, 3500, 4100);
    EXPECT_EQ(measurement_.EvaluateProbe(*set_, probe, 0, true, 0), -1);
    EXPECT_TRUE(view_.messages.empty());
    EXPECT_TRUE(IsDefinedValue(probe->Values[0][0]));
    EXPECT_FALSE(IsDefinedValue(probe->Values[0][55]));

    // The button's measurement shows "???" and draws nothing red.
    EXPECT_FALSE(measurement_.MeasureCurrentProbe(*set_, {}));
    EXPECT_EQ(view_.cells[std::make_pair(0, 4)], "???");
    EXPECT_EQ(view_.markedRow, -1);
    EXPECT_EQ(view_.refreshes, 1);
}

TEST_F(ProbeMeasurementTest, HeadTemperatureAgainstTheHeater)
{
    const std::string question = GetText(6004);
    struct Case {
        int offset;      // head temperature - set point, 0.1 \xB0" "C
        bool asked;
        int answer;      // 0 yes, 1 no
        bool measured;
    };
    const Case cases[] = {{-10, false, 0, true}, {10, false, 0, true}, {-11, true, 1, false}, {11, true, 0, true}};
    for (const Case& c : cases) {
        ProbeSet(1, 3000, 3500, 45.0);
        sim_.Configure(16, [&](devsim::SimDevice& d) { d.sensor.heaterOffset = static_cast<int16_t>(c.offset); });
        if (c.asked)
            presses_ = {{question, c.answer == 0 ? 0 : 2}};
        shown_.clear();
        view_.cells.clear();
        sim_.ClearRecord();
        EXPECT_EQ(measurement_.MeasureCurrentProbe(*set_, {}), c.measured) << c.offset;
        EXPECT_EQ(shown_.size(), c.asked ? 1u : 0u) << c.offset;
        const std::vector<devsim::Bytes> written = Sent('M');
        ASSERT_FALSE(written.empty());
        EXPECT_EQ(written[0][1], 4);
        EXPECT_EQ(Be16At(written[0], 2), 450);
        EXPECT_EQ(Sent('W').empty(), !c.measured) << c.offset;
        if (c.asked) {
            EXPECT_NE(shown_[0].find("(" + FormatFloat("#0.0", (450 + c.offset) * 0.1) + "\xB0" "C <> "
                                     + FormatFloat("#0.0", 45.0) + "+/- 1.0\xB0" "C)"),
                      std::string::npos)
                << shown_[0];
        }
        if (c.measured) {
            EXPECT_EQ(view_.cells[std::make_pair(0, 4)], FormatFloat("#0.0", (450 + c.offset) * 0.1));
            ASSERT_EQ(probes_->CurrentLayer->Conditions.size(), 1u);
            EXPECT_DOUBLE_EQ(probes_->CurrentLayer->Conditions[0]->Value, (450 + c.offset) * 0.1);
            EXPECT_EQ(view_.markedRow, 0);
            EXPECT_EQ(view_.cells[std::make_pair(0, 1)], "0");
        } else {
            EXPECT_TRUE(view_.cells.empty());
        }
    }

    // An unreadable temperature asks too; "yes" measures without one.
    sim_.Configure(16, [](devsim::SimDevice& d) { d.sensor.temperatureError = 100; });
    ProbeSet(1, 3000, 3500, 45.0);
    presses_ = {{GetText(6005), 0}};
    EXPECT_TRUE(measurement_.MeasureCurrentProbe(*set_, {}));
    EXPECT_EQ(view_.cells[std::make_pair(0, 4)], "???");

    // Without a heater no temperature command is sent.
    ProbeSet(1, 3000, 3500, -1);
    sim_.ClearRecord();
    EXPECT_TRUE(measurement_.MeasureCurrentProbe(*set_, {}));
    EXPECT_TRUE(Sent('T').empty());
    EXPECT_TRUE(Sent('M').empty());
    EXPECT_EQ(view_.cells[std::make_pair(0, 4)], "???");
}

// A sensor other than the set's on the line (another serial number): the
// probe is not measured and its heater set point not sent; only the
// questions for the sensor's identity go out, and the user is told.
TEST_F(ProbeMeasurementTest, AnotherSensorOnTheLineIsNeitherMeasuredNorSet)
{
    sim_.Configure(16, [](devsim::SimDevice& d) { d.serialNumber = ProbeSensorSerial + 1; });
    ProbeSet(1, 3000, 3500, 45.0);
    sim_.ClearRecord();
    EXPECT_FALSE(measurement_.MeasureCurrentProbe(*set_, {}));
    std::vector<uint8_t> commands;
    for (const devsim::Frame& frame : sim_.Requests())
        commands.push_back(frame.payload.empty() ? 0 : frame.payload[0]);
    EXPECT_EQ(commands, (std::vector<uint8_t> {'n', 'V', 's'}));
    ASSERT_EQ(view_.messages.size(), 1u);
    EXPECT_EQ(view_.messages[0].rfind(GetText(6257), 0), 0u) << view_.messages[0];
    EXPECT_TRUE(view_.cells.empty());
}

TEST_F(ProbeMeasurementTest, FastProbeReadingsAtTheDestinationCurve)
{
    CalibrationCurveData curve(2);
    curve.Frequency = 3000;
    curve.Operand1 = 3800;
    curve.Operand2 = 1;
    // The filter's curve: FI 1000 .. 3000 to the targets 0 .. 4000.
    curve.PrimaryValues = {1000, 2000, 3000};
    curve.SecondaryValues = {0, 2000, 4000};
    ProbeSet(5);
    SetProbe(10, 4, 9);
    const double fiAt3000 = [] {
        devsim::ProbeResonance model;
        model.probeValue = 10;
        return std::round(model.Fi(3000));
    }();

    ProbeMeasurementChoice choice;
    choice.destination = &curve;
    choice.fast = true;
    sim_.ClearRecord();
    ASSERT_TRUE(measurement_.MeasureCurrentProbe(*set_, choice));
    EXPECT_EQ(Sent('@').size(), 5u);
    CLayer& probe = *probes_->CurrentLayer;
    ASSERT_EQ(probe.Conditions.size(), 4u);
    EXPECT_EQ(probe.Conditions[1]->Id, 1);
    EXPECT_EQ(probe.Conditions[2]->Id, 38);
    EXPECT_EQ(probe.Conditions[3]->Id, 81);
    EXPECT_NEAR(probe.Conditions[1]->Value, fiAt3000, 4);
    EXPECT_EQ(probe.Conditions[2]->Value, 3000);
    EXPECT_LE(probe.Conditions[3]->Value, 16);
    EXPECT_EQ(view_.cells[std::make_pair(0, 1)].find(FormatFloat("#0.0", probe.Conditions[3]->Value) + " ["), 0u);
    // The device goes back to its measuring curve.
    const std::vector<devsim::Bytes> restored = Sent('M');
    ASSERT_EQ(restored.size(), 1u);
    EXPECT_EQ(restored[0][1], 12);
    EXPECT_EQ(view_.markedRow, -1);

    // The minimum method reads the minimum's frequency; with the filter the
    // device's result goes back through the curve and no restore is sent.
    SetProbe(10);
    choice.method = ProbeMethodChoice::MinimumFrequency;
    choice.useFilter = true;
    sim_.ClearRecord();
    ASSERT_TRUE(measurement_.MeasureCurrentProbe(*set_, choice));
    EXPECT_EQ(Be16At(Sent('@')[0], 4), 3800);
    EXPECT_EQ(probe.Conditions[2]->Value, 3100);
    // The result 1600 lies between the targets 0 and 2000, at FI 1800.
    EXPECT_EQ(probe.Conditions[1]->Value, 1800);
    EXPECT_TRUE(Sent('M').empty());

    // Measuring with sweeps again removes the fast conditions; a fast probe
    // without destination is measured with sweeps and the box unchecked.
    choice.destination = nullptr;
    choice.useFilter = false;
    presses_ = {{GetText(5933), 0}};
    ASSERT_TRUE(measurement_.MeasureCurrentProbe(*set_, choice));
    EXPECT_EQ(view_.unchecked, 1);
    EXPECT_EQ(probe.Conditions.size(), 1u);
    EXPECT_EQ(view_.markedRow, 0);
}

// One answer spoiled on the line at each read of a probe's measurement:
// a sweep, the head temperature, a fast reading at a fixed frequency or of
// the minimum, and the measuring curve the device goes back to. Each is
// asked again, and the probe is measured as on a clean line, with one
// request more.
TEST_F(ProbeMeasurementTest, AReadWhoseFirstAnswerIsSpoiledMeasuresAsOnACleanLine)
{
    PortTestClock clock;
    clock.TimeOutWhenServed(sim_, port_);
    SetProbe(10);
    CalibrationCurveData curve(2);
    curve.Frequency = 3000;
    curve.Operand1 = 3800;
    curve.Operand2 = 1;
    ProbeMeasurementChoice swept;
    ProbeMeasurementChoice fixed;
    fixed.destination = &curve;
    fixed.fast = true;
    ProbeMeasurementChoice minimum = fixed;
    minimum.method = ProbeMethodChoice::MinimumFrequency;
    const struct {
        const char* name;
        devsim::Bytes request;
        double heater;
        const ProbeMeasurementChoice& choice;
    } cases[] = {
        {"sweep", {'W'}, -1, swept},
        {"head temperature", {'T'}, 45.0, swept},
        {"reading at a fixed frequency", {'@', 4}, -1, fixed},
        {"reading of the minimum", {'@', 9}, -1, minimum},
        {"measuring curve", {'A', 12}, -1, fixed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string outcome[2];
        long requests[2] = {};
        for (int spoiled = 0; spoiled < 2; ++spoiled) {
            ProbeSet(1, 3000, 3500, c.heater);
            view_.cells.clear();
            view_.curve.clear();
            sim_.ClearRecord();
            if (spoiled)
                sim_.ReactTo(c.request, devsim::Reaction::Of(devsim::Reaction::BadCrc));
            outcome[spoiled] = std::to_string(measurement_.MeasureCurrentProbe(*set_, c.choice));
            for (const auto& [cell, text] : view_.cells)
                outcome[spoiled] += "|" + text;
            for (const double value : view_.curve)
                outcome[spoiled] += " " + FloatToStr(value);
            for (const auto& condition : probes_->CurrentLayer->Conditions)
                outcome[spoiled] += "|" + std::to_string(condition->Id) + "=" + FloatToStr(condition->Value);
            for (const devsim::Bytes& written : Sent('M'))
                outcome[spoiled] += "|M" + std::to_string(written[1]);
            const std::vector<devsim::Frame> sent = sim_.Requests();
            requests[spoiled] = std::count_if(sent.begin(), sent.end(), [&](const devsim::Frame& frame) {
                return frame.payload.size() >= c.request.size()
                       && std::equal(c.request.begin(), c.request.end(), frame.payload.begin());
            });
        }
        EXPECT_TRUE(shown_.empty()) << shown_.front();
        EXPECT_TRUE(view_.messages.empty()) << view_.messages.front();
        EXPECT_EQ(outcome[1], outcome[0]);
        EXPECT_EQ(requests[1], requests[0] + 1) << outcome[0];
    }
}

// The fast probe's condition ids follow the destination curve's band: a
// curve at exactly 10000 still belongs to the lower one.
TEST_F(ProbeMeasurementTest, FastProbeIdsAtTheBandLimit)
{
    struct Case {
        int frequency;
        int valueId;
        int frequencyId;
    };
    // The simulated head measures in the high band too.
    sim_.Configure(16, [](devsim::SimDevice& d) { d.sensor.sweepHigh = 20000; });
    for (const Case& c : {Case {10000, 1, 38}, Case {10001, 65, 67}}) {
        CalibrationCurveData curve(2);
        curve.Frequency = c.frequency;
        curve.Operand1 = c.frequency + 800;
        curve.Operand2 = 1;
        curve.PrimaryValues = {1000, 2000, 3000};
        curve.SecondaryValues = {0, 2000, 4000};
        ProbeSet(1);
        SetProbe(10);
        ProbeMeasurementChoice choice;
        choice.destination = &curve;
        choice.fast = true;
        ASSERT_TRUE(measurement_.MeasureCurrentProbe(*set_, choice)) << c.frequency;
        const CLayer& probe = *probes_->CurrentLayer;
        ASSERT_EQ(probe.Conditions.size(), 4u) << c.frequency;
        EXPECT_EQ(probe.Conditions[1]->Id, c.valueId) << c.frequency;
        EXPECT_EQ(probe.Conditions[2]->Id, c.frequencyId) << c.frequency;
        EXPECT_EQ(probe.Conditions[2]->Value, c.frequency) << c.frequency;
    }
}

} // namespace
