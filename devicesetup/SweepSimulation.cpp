// The measurement simulation: sweeps of the connected device over the
// curve page's chart.
#include "devicesetup/SweepSimulation.h"

#include "device/ComPortQEL2.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveAssembly.h"
#include "devicesetup/CurvePage.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <iterator>
#include <cmath>
#include <exception>
#include <vector>

namespace {

constexpr int SimuRangeTextId = 5899;
constexpr int SimuProtocolTextId = 5994;
constexpr int SimulationErrorTextId = 5890;
constexpr int ManualResetTextId = 5898;
// A line without traffic for this long may have been given another device:
// the next tick asks who answers before it sweeps.
constexpr uint64_t LineIdleMs = 2000;
// The stop asks the device who it is at most this often while the answers
// are lost, before it gives up restoring its curve.
constexpr int StopIdentityTries = 3;
// The half-widths the range list offers.
constexpr int SimuHalfWidths[] = {0, 100, 500, 1000};

void SimuSeriesXY(const CChartSeries& series, std::vector<double>& x, std::vector<double>& y)
{
    x.clear();
    y.clear();
    for (int i = 0; i < series.Count(); ++i) {
        x.push_back(series.XValue(i));
        y.push_back(series.YValue(i));
    }
}

SeriesExtremum SimuFind(const CChartSeries& series, double level)
{
    std::vector<double> x, y;
    SimuSeriesXY(series, x, y);
    return FindSeriesExtremum(x, y, level);
}

void SimuLine(CChartSeries* series, double x1, double y1, double x2, double y2)
{
    series->Clear();
    series->AddXY(x1, y1);
    series->AddXY(x2, y2);
    series->SetActive(true);
}

} // namespace

struct CSweepSimulation::Parameters {
    int algorithm = 0;
    int frequency = 0;
    int operand1 = 0;
    int operand3 = 0;
    int divisor = 1;
    std::string unit;
    int setPoint = 0;
    int dacStart = 0;
    int dacRange = 0;
};

CSweepSimulation::CSweepSimulation(QWidget* parent, CCurvePage* curvePage, QPlainTextEdit* infoMemo, Host host)
    : QObject(parent), page_(curvePage), memo_(infoMemo), host_(std::move(host))
{
    DeviceSetup_GroupBoxSimulation =
        NewControl<QGroupBox>(parent, "DeviceSetup_GroupBoxSimulation", 5970, 308, 4, 185, 160);
    QGroupBox* box = DeviceSetup_GroupBoxSimulation;
    DeviceSetup_SimulationButton = NewControl<QPushButton>(box, "DeviceSetup_SimulationButton", 0, 6, 18, 173, 24);
    CB_SimuWobbelRange = NewControl<QComboBox>(box, "CB_SimuWobbelRange", 0, 6, 46, 173, 22);
    CheckBox_ShowDAC = NewControl<QCheckBox>(box, "CheckBox_ShowDAC", 6006, 6, 72, 173, 18);
    DeviceSetup_SimuResult = NewControl<QLabel>(box, "DeviceSetup_SimuResult", 0, 6, 94, 173, 18);
    DeviceSetup_DeviceTemp = NewControl<QLabel>(box, "DeviceSetup_DeviceTemp", 0, 6, 114, 173, 18);
    Label_Protokoll = NewControl<QLabel>(box, "Label_Protokoll", 0, 6, 136, 173, 18);
    Label_Protokoll->hide();
    Label_Protokoll->installEventFilter(this);
    box->installEventFilter(this);
    SetTag(Label_Protokoll, SimuProtocolTextId);
    SetTag(DeviceSetup_SimulationButton, StoppedTag);
    SetTag(CB_SimuWobbelRange, SimuRangeTextId);
    SetCaption(DeviceSetup_SimuResult, "[??]");
    SetCaption(DeviceSetup_DeviceTemp, "[?? \xB0" "C]");
    TimerDeviceSetupSimulation = new QTimer(this);
    TimerDeviceSetupSimulation->setInterval(500);
    LanguageChanged();
    CB_SimuWobbelRange->setCurrentIndex(1);

    connect(DeviceSetup_SimulationButton, &QPushButton::clicked, this, [this] { DeviceSetup_SimulationButtonClick(); });
    connect(TimerDeviceSetupSimulation, &QTimer::timeout, this, [this] { TimerDeviceSetupSimulationTimer(); });
}

CSweepSimulation::~CSweepSimulation()
{
    TimerDeviceSetupSimulation->stop();
}

void CSweepSimulation::LanguageChanged()
{
    SetCaption(DeviceSetup_GroupBoxSimulation, GetText(5970));
    SetCaption(CheckBox_ShowDAC, GetText(6006));
    SetCaption(DeviceSetup_SimulationButton, GetText(GetTag(DeviceSetup_SimulationButton)));
    // The range list is "label#value#label#value...": each entry carries its
    // half-width.
    const int selected = std::max(CB_SimuWobbelRange->currentIndex(), 0);
    TStringList parts;
    SplitString(GetText(SimuRangeTextId), '#', parts);
    // Before the texts are loaded the entries show their half-widths.
    if (parts.Count() != 2 * static_cast<int>(std::size(SimuHalfWidths))) {
        parts.Clear();
        for (int width : SimuHalfWidths) {
            parts.Add(IntToStr(width));
            parts.Add(IntToStr(width));
        }
    }
    CB_SimuWobbelRange->clear();
    for (int i = 0; i + 1 < parts.Count(); i += 2)
        AddItem(CB_SimuWobbelRange, parts[i], StrToIntDef(parts[i + 1], 0));
    CB_SimuWobbelRange->setCurrentIndex(std::min(selected, CB_SimuWobbelRange->count() - 1));
    SetCaption(Label_Protokoll, SimuProtocolList.Caption(GetText(SimuProtocolTextId)));
}

bool CSweepSimulation::Running() const
{
    return GetTag(DeviceSetup_SimulationButton) == RunningTag;
}

bool CSweepSimulation::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Label_Protokoll && event->type() == QEvent::MouseButtonRelease) {
        Label_ProtokollClick();
        return true;
    }
    // Another tab or page hides the box: the sweeps end there, so that no
    // other command stream meets them on the port. The timer stops at once;
    // the stop itself (device commands, unlocking the page) runs once the
    // window has finished switching. A minimised window hides nothing.
    if (watched == DeviceSetup_GroupBoxSimulation && event->type() == QEvent::Hide && !event->spontaneous()
        && Running()) {
        TimerDeviceSetupSimulation->stop();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (Running())
                    Stop();
            },
            Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

CSweepSimulation::Parameters CSweepSimulation::Read(const CParaSet& set) const
{
    Parameters p;
    const std::vector<int32_t>& words = set.Words;
    const CCalibrationCurve* curve = nullptr;
    if (set.CurveInFocus >= 1 && set.CalibrationSet && set.CurveInFocus <= set.CalibrationSet->Curves.Count())
        curve = set.CalibrationSet->Curve(set.CurveInFocus - 1);
    if (curve) {
        p.algorithm = curve->MeasuringMode;
        p.frequency = curve->Frequency;
        p.operand1 = curve->Operand1;
        p.operand3 = curve->Operand3;
        p.divisor = curve->Divisor;
        p.unit = curve->Unit;
        p.setPoint = curve->TempSetPoint;
        p.dacStart = curve->DacStart;
        p.dacRange = curve->DacRange;
    } else {
        p.algorithm = CurveHeaderWord(words, CurveHeaderAlgorithm);
        p.frequency = CurveHeaderWord(words, CurveHeaderFrequency);
        p.operand1 = CurveHeaderWord(words, CurveHeaderOperand1);
        p.operand3 = CurveHeaderWord(words, CurveHeaderOperand3);
        p.divisor = p.algorithm >= 1 && p.algorithm <= 7 ? CurveHeaderWord(words, CurveHeaderDivisor) : 1;
        p.setPoint = CurveHeaderWord(words, CurveHeaderSetPoint);
        p.dacStart = CurveHeaderWord(words, CurveHeaderDacStart);
        p.dacRange = CurveHeaderWord(words, CurveHeaderDacRange);
    }
    return p;
}

void CSweepSimulation::DeviceSetup_SimulationButtonClick()
{
    // A start or stop whose device commands still run, or a stop given
    // during a tick that is still finishing: a second click (a double click
    // on the button) sends nothing to the busy port.
    if (switching_ || stopAfterTick_)
        return;
    switching_ = true;
    if (Running())
        Stop();
    else
        Start();
    switching_ = false;
    LeaveIfAsked();
}

bool CSweepSimulation::EndBeforeLeaving(std::function<void()> leave)
{
    if (ticking_ || switching_ || stopAfterTick_) {
        leaveAfterStop_ = std::move(leave);
        if (ticking_ && Running())
            Stop();
        return false;
    }
    if (Running()) {
        switching_ = true;
        Stop();
        switching_ = false;
    }
    return true;
}

void CSweepSimulation::LeaveIfAsked()
{
    if (!leaveAfterStop_ || ticking_ || switching_)
        return;
    if (Running()) {
        switching_ = true;
        Stop();
        switching_ = false;
    }
    std::function<void()> leave = std::move(leaveAfterStop_);
    leaveAfterStop_ = nullptr;
    // After the handler that ended the sweep has returned.
    QMetaObject::invokeMethod(this, std::move(leave), Qt::QueuedConnection);
}

bool CSweepSimulation::IdentityDue(const CParaSet& set) const
{
    return !deviceSeen_ || !set.Port || set.Port->Connections() != deviceSeenOn_
           || TickMs() - deviceSeenAt_ > LineIdleMs;
}

void CSweepSimulation::DeviceSeen(const CParaSet& set)
{
    deviceSeen_ = set.Port != nullptr;
    deviceSeenAt_ = TickMs();
    deviceSeenOn_ = set.Port ? set.Port->Connections() : 0;
}

void CSweepSimulation::TickFailed(int error)
{
    deviceSeen_ = false;
    memo_->clear();
    AddLine(memo_, GetText(SimulationErrorTextId) + GetErrorText("", error));
}

void CSweepSimulation::Start()
{
    CParaSet* set = host_.ParaSet ? host_.ParaSet() : nullptr;
    if (!set || !set->Port || set->FromFile)
        return;
    // A closed port reaches no device: no setting went anywhere, and the
    // device needs no reset.
    if (!set->Port->Connected) {
        ShowMessage(PortClosedText());
        return;
    }
    // The set's settings go to its own device only.
    std::string refusal;
    if (!SetDeviceOnLine(*set, refusal)) {
        ShowMessage(refusal);
        return;
    }
    DeviceSeen(*set);
    CComPortQEL2& port = *set->Port;
    CChart* chart = page_->CalibChart;
    const FrequencyAxisRange axis = SweepFrequencyAxis(CurveHeaderWord(set->Words, CurveHeaderFrequency));
    chart->TopAxis().SetMaximum(axis.maximum);
    chart->TopAxis().SetMinimum(axis.minimum);
    chart->TopAxis().SetVisible(true);
    page_->CalibCurveWobbel->Clear();

    const Parameters p = Read(*set);
    int error = 0;
    const bool written = port.WriteSetting(error, 6, p.operand3) && port.WriteSetting(error, 4, p.setPoint);
    if (written) {
        SetTag(DeviceSetup_SimulationButton, RunningTag);
        SetCaption(DeviceSetup_SimulationButton, GetText(RunningTag));
        if (host_.Lock)
            host_.Lock(true);
        TimerDeviceSetupSimulation->start();
        SimuProtocolList.Clear();
        SetCaption(Label_Protokoll, SimuProtocolList.Caption(GetText(SimuProtocolTextId)));
        Label_Protokoll->setVisible(set->UserLevel == 3);
    } else {
        // The device may hold one of the two settings: its measuring curve
        // writes them all again.
        uint16_t curve = 0;
        if (!set->ReadRepeated(error, [&](int& e) { return port.ReadSetting(e, 12, curve); })
            || !port.WriteSetting(error, 12, curve))
            ShowMessage(GetText(ManualResetTextId));
    }
    int temperature = 0;
    if (set->ReadRepeated(error, [&](int& e) { return port.ReadTemperature(e, temperature); }))
        SetCaption(DeviceSetup_DeviceTemp, DeviceTemperatureText(temperature));
}

void CSweepSimulation::Stop()
{
    TimerDeviceSetupSimulation->stop();
    SetTag(DeviceSetup_SimulationButton, StoppedTag);
    SetCaption(DeviceSetup_SimulationButton, GetText(StoppedTag));
    // Clicked while a tick waits for the sensor: the port is busy with the
    // tick's command and would refuse the restoring ones, so the stop
    // finishes once the tick is done.
    if (ticking_) {
        stopAfterTick_ = true;
        return;
    }
    FinishStop();
}

void CSweepSimulation::FinishStop()
{
    CParaSet* set = host_.ParaSet ? host_.ParaSet() : nullptr;
    std::string refusal;
    int lost = 0;
    bool reached = !set || !set->Port || SetDeviceOnLine(*set, refusal, {}, &lost);
    // A question the line lost is asked again: one lost answer must not keep
    // the device in the sweeps' settings.
    for (int tries = 1; !reached && lost != 0 && tries < StopIdentityTries; ++tries)
        reached = SetDeviceOnLine(*set, refusal, {}, &lost);
    deviceSeen_ = false;
    if (!reached && lost != 0) {
        // No device answered: its curve could not be restored.
        ShowMessage(GetText(ManualResetTextId));
    } else if (!reached) {
        // Another device answers on the line now: it keeps its settings, and
        // the user is told why the sweeps ended.
        ShowMessage(GetText(SimulationErrorTextId) + " " + refusal);
    } else if (set && set->Port) {
        // The device measures again with the curve its parameters select.
        CComPortQEL2& port = *set->Port;
        int error = 0;
        uint16_t start = 0, curve = 0;
        if (!set->ReadRepeated(error, [&](int& e) { return port.ReadTableAddress(e, 2, start); })
            || !set->ReadRepeated(error, [&](int& e) { return port.ReadWord(e, static_cast<uint16_t>(start + 18), curve); })
            || !port.WriteSetting(error, 12, curve))
            ShowMessage(GetText(ManualResetTextId));
    }
    if (host_.Lock)
        host_.Lock(false);
    page_->CalibChart->TopAxis().SetVisible(false);
    page_->CalibCurveWobbel->SetActive(false);
    ClearSeries();
    SetCaption(DeviceSetup_SimuResult, "[??]");
    SetCaption(DeviceSetup_DeviceTemp, "[?? \xB0" "C]");
    Label_Protokoll->hide();
    SimuProtocolList.Clear();
}

void CSweepSimulation::ClearSeries()
{
    for (CChartSeries* s : {page_->CalibCurveWobbel, page_->CalibCurveHelpA, page_->CalibCurveHelpB,
                            page_->WobbelCurveHelpA, page_->WobbelCurveHelpB})
        s->Clear();
}

void CSweepSimulation::TimerDeviceSetupSimulationTimer()
{
    TimerDeviceSetupSimulation->stop();
    if (!Running()) {
        ClearSeries();
        SetCaption(DeviceSetup_SimuResult, "");
        return;
    }
    ticking_ = true;
    const bool again = RunTick();
    ticking_ = false;
    if (stopAfterTick_) {
        stopAfterTick_ = false;
        FinishStop();
    } else if (again) {
        TimerDeviceSetupSimulation->start();
    }
    LeaveIfAsked();
}

bool CSweepSimulation::RunTick()
{
    try {
        if (!Tick())
            return false;
    } catch (const std::exception&) {
        // A tick that failed leaves the timer off; the next click stops.
        AddLine(memo_, GetText(SimulationErrorTextId));
        return false;
    }
    ProcessPendingMessages();
    if (!Running()) {
        ClearSeries();
        SetCaption(DeviceSetup_SimuResult, "");
        return false;
    }
    return true;
}

bool CSweepSimulation::SweepInto(const SweepBand& band, int fullScale, bool clearFirst)
{
    CParaSet* set = host_.ParaSet ? host_.ParaSet() : nullptr;
    if (!set || !set->Port)
        return false;
    int error = 0, points = 0;
    std::vector<int> f, first, second;
    // A sweep whose answer the line lost or spoiled is swept again.
    if (!set->ReadRepeated(error, [&](int& e) {
            return set->Port->Sweep(e, band.start, band.stop, band.step, points, f, first, second);
        })) {
        TickFailed(error);
        return false;
    }
    DeviceSeen(*set);
    memo_->clear();
    if (clearFirst) {
        page_->CalibCurveWobbel->Clear();
        page_->CalibCurveHelpA->Clear();
        page_->CalibCurveHelpB->Clear();
    }
    const size_t n = std::min({f.size(), first.size(), second.size()});
    for (size_t i = 0; i < n; ++i)
        page_->CalibCurveWobbel->AddXY(f[i], SweepPointValue(first[i], second[i], fullScale));
    return true;
}

bool CSweepSimulation::Tick()
{
    CParaSet* set = host_.ParaSet ? host_.ParaSet() : nullptr;
    if (!set || !set->Port)
        return false;
    // The sweeps go to the device they started on only: once another one
    // answers on the line, they stop, and the stop says why. It is asked
    // after the line failed, was opened again or was idle; in between the
    // sweeps' own answers show that it is still there. A question the line
    // lost is a failed tick: the next one asks again. The stop button stays
    // open meanwhile, as it does during the sweeps.
    if (IdentityDue(*set)) {
        std::string refusal;
        int lost = 0;
        if (!SetDeviceOnLine(*set, refusal, {DeviceSetup_SimulationButton}, &lost)) {
            if (lost != 0) {
                TickFailed(lost);
                return true;
            }
            Stop();
            return false;
        }
        DeviceSeen(*set);
    }
    const Parameters p = Read(*set);
    CChart* chart = page_->CalibChart;
    CChartSeries* wobbel = page_->CalibCurveWobbel;
    CChartSeries* helpA = page_->WobbelCurveHelpA;
    CChartSeries* helpB = page_->WobbelCurveHelpB;
    CChartSeries* curveHelpA = page_->CalibCurveHelpA;
    CChartSeries* curveHelpB = page_->CalibCurveHelpB;
    for (CChartSeries* s : {wobbel, curveHelpA, helpA, helpB})
        s->SetActive(true);
    wobbel->SetOrdered(true);

    const SweepMeasure measure = SweepMeasureOf(p.algorithm);
    if (measure == SweepMeasure::None)
        return false;
    const bool hasBand = measure != SweepMeasure::NotImplemented || (p.algorithm >= 15 && p.algorithm <= 21);
    if (!hasBand) {
        // Algorithm 8 and the multi-value modes have no band to sweep.
        AddLine(memo_, GetText(5892));
        return false;
    }
    const int halfWidth = [&] {
        int value = 0;
        return ItemValue(CB_SimuWobbelRange, CB_SimuWobbelRange->currentIndex(), value) ? value : 0;
    }();
    const SweepBand coarse = CoarseSweepBand(measure, p.frequency, p.operand1, halfWidth);
    const int fullScale = SweepFullScale(CurveHeaderWord(set->Words, CurveHeaderValueLow),
                                         CurveHeaderWord(set->Words, CurveHeaderValueHigh));
    if (!SweepInto(coarse, fullScale, true))
        return true; // the next tick tries again

    double m = 0;
    if (measure == SweepMeasure::AtFrequency) {
        int at = -1;
        for (int i = 0; i < wobbel->Count(); ++i)
            if (wobbel->XValue(i) == p.frequency)
                at = i;
        if (at < 0)
            return true;
        m = wobbel->YValue(at);
        SimuLine(helpA, p.frequency, m, p.frequency, chart->LeftAxis().Maximum());
        SimuLine(helpB, p.frequency, m, chart->TopAxis().Minimum(), m);
    } else {
        const SeriesExtremum first = SimuFind(*wobbel, SweepMinimumLevel);
        if (first.index < 0)
            return true;
        const SweepBand fine = FineSweepBand(wobbel->XValue(first.index), coarse.step);
        wobbel->Delete(first.index);
        if (!SweepInto(fine, fullScale, false))
            return true;
        std::vector<double> x, y;
        SimuSeriesXY(*wobbel, x, y);
        const SeriesExtremum minimum = FindSeriesExtremum(x, y, SweepMinimumLevel);
        if (minimum.index < 0)
            return true;
        helpA->Clear();
        helpB->Clear();
        if (measure == SweepMeasure::NotImplemented) {
            AddLine(memo_, GetText(5892));
            return false;
        }
        if (measure == SweepMeasure::FrequencyAtMinimum) {
            m = minimum.x;
            SimuLine(helpA, minimum.x, y[static_cast<size_t>(minimum.index)], minimum.x, chart->LeftAxis().Maximum());
        } else {
            m = MeasuredValueAtMinimum(measure, y, minimum.index);
            SimuLine(helpB, minimum.x, m, chart->TopAxis().Minimum(), m);
        }
    }
    const double v = SimuFind(*page_->CalibCurveSeries, m).x;
    SimuLine(curveHelpA, chart->BottomAxis().Minimum(), m, v, m);
    SimuLine(curveHelpB, v, m, v, chart->LeftAxis().Minimum());

    std::string result = SimulationResultText(v, p.divisor, set->CurveInFocus, p.unit);
    int error = 0, temperature = 0;
    if (set->ReadRepeated(error, [&](int& e) { return set->Port->ReadTemperature(e, temperature); }))
        SetCaption(DeviceSetup_DeviceTemp, DeviceTemperatureText(temperature, p.setPoint));
    if (CheckBox_ShowDAC->isChecked())
        result += AnalogOutputText(v, p.dacStart, p.dacRange);
    SetCaption(DeviceSetup_SimuResult, result);
    return true;
}

void CSweepSimulation::Label_ProtokollClick()
{
    const std::string result = GetCaption(DeviceSetup_SimuResult);
    if (!result.empty() && SimuProtocolList.Take(result))
        SetCaption(Label_Protokoll, SimuProtocolList.Caption(GetText(SimuProtocolTextId)));
    if (host_.SetClipboardText)
        host_.SetClipboardText(SimuProtocolList.ClipboardText());
}
