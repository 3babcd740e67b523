// Measuring and evaluating the probes of a probe set with the device.
#include "devicesetup/ProbeMeasurement.h"

#include "data/Messfeld.h"
#include "device/CalibrationCurveData.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeEvaluation.h"
#include "devicesetup/ProbeRows.h"
#include "devicesetup/SweepMath.h"
#include "modules/CControlBoxForm.h"
#include "modules/TextLookup.h"
#include "platform/Application.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

// The last two words of the parameter block (0 when the block is shorter).
int ProbeMeasureWordFromEnd(const CParaSet& set, size_t back)
{
    // back counts from 1 for the last word, so it must not be 0.
    return set.Words.size() >= back ? set.Words[set.Words.size() - back] : 0;
}

bool LayerHasValue(const CLayer& layer)
{
    // One defined value is enough here. A matrix that is only partly measured passes this test and
    // is turned down later by EvaluateProbeSweeps.
    for (const auto& column : layer.Values)
        for (double v : column)
            if (IsDefinedValue(v))
                return true;
    return false;
}

// Sets condition index to value, or appends it with id when the probe has
// fewer conditions.
void SetProbeCondition(CLayer& layer, size_t index, int id, double value)
{
    // An append lands in the next free slot, whatever index says. Callers must therefore fill the
    // slots in ascending order with slot 0 already present.
    if (index < layer.Conditions.size())
        layer.Conditions[index]->Value = value;
    else
        layer.Conditions.push_back(std::make_unique<CMeasuringCondition>(id, value));
}

void DropConditionsAfterFirst(CLayer& layer)
{
    // Slot 0 holds the head temperature and stays; the slots after it hold the result of a fast
    // measurement.
    while (layer.Conditions.size() > 1)
        layer.Conditions.pop_back();
}

FastProbeMethod FastMethodOf(ProbeMethodChoice method)
{
    switch (method) {
    case ProbeMethodChoice::Minimum:
        return FastProbeMethod::Minimum;
    case ProbeMethodChoice::MinimumFrequency:
        return FastProbeMethod::MinimumFrequency;
    // None also ends up here. It takes no readings, so the method chosen for it has nothing to
    // work on.
    default:
        return FastProbeMethod::FixedFrequency;
    }
}

} // namespace

CProbeMeasurement::CProbeMeasurement(ProbeMeasurementView& view, TControlBox* box) : view_(view), box_(box) {}

TControlBox* CProbeMeasurement::Box() const
{
    // The result can still be null when neither box exists, so each caller tests it before asking
    // anything.
    return box_ ? box_ : ControlBox;
}

// Evaluates a probe's stored sweeps or, with measure set, sweeps it first, and returns the
// variance index or -1. As -1 stands for failure and cancelling alike, cancelled_ is reset on
// entry and tells MeasureCurrentProbe which of the two it was.
double CProbeMeasurement::EvaluateProbe(CParaSet& set, CLayer* layer, int row, bool measure, int resultMode)
{
    cancelled_ = false;
    CMessfeld* probes = set.ProbeSet;
    if (!layer || !probes)
        return -1;
    if (!measure && !LayerHasValue(*layer))
        return -1;
    const int fullScale = ProbeFullScale(ProbeMeasureWordFromEnd(set, 1), ProbeMeasureWordFromEnd(set, 2),
                                         set.FiMValueLow, set.FiMValueHigh);
    const std::vector<int>& frequencies = probes->YRuler;
    bool measured = false;
    // A set read from a file has no device to sweep with. Even with measure set, it goes straight
    // on to evaluating the values it holds.
    if (measure && !set.FromFile) {
        if (!set.Port)
            return -1;
        const int sweeps = static_cast<int>(probes->XRuler.size());
        TControlBox* box = Box();
        bool single = false;
        // A single sweep needs no choice between running through and stopping before each sweep,
        // so it starts without a question.
        if (sweeps >= 2 && box) {
            box->SetTitle(GetText(5908));
            box->ShowText(GetText(5933));
            box->ShowThreeButtons(GetText(5934), std::to_string(sweeps) + GetText(5957),
                                  GetText(5813));
            const int answer = box->WaitForResult();
            // Answer 1 runs all sweeps in one go and 2 waits before each of them; every other
            // answer cancels. This has to come before MeasureProbeSweeps, which empties the matrix
            // as its first step.
            if (answer != 1 && answer != 2) {
                cancelled_ = true;
                return -1;
            }
            single = answer == 2;
        }
        const bool asking = sweeps >= 2 && box;
        // The sweeps are written straight into the layer's own matrix. The first callback handles
        // the box between sweeps, the second turns one block into a port command.
        const bool ok = MeasureProbeSweeps(
            layer->Values, frequencies, sweeps, fullScale,
            [&](int s) {
                if (s > 0)
                    probes->SelectLayer(-1);
                if (!asking)
                    return true;
                const std::string progress = std::to_string(s + 1) + "/" + std::to_string(sweeps);
                if (single) {
                    box->ShowText(GetText(5958) + progress);
                    box->ShowOneButton(GetText(5959));
                    // The next sweep starts only when the user has placed the
                    // probe and says so: Escape starts nothing.
                    box->SetNoSafeChoice();
                    // The answer is not looked at: the wait only holds the sweep back until the
                    // box is answered, and it offers no way to cancel.
                    box->WaitForResult();
                } else {
                    // Nobody is asked in this mode, so the buttons are switched off. Pending
                    // messages are worked off here because the sweep that follows keeps this
                    // thread busy, and the new progress text would otherwise not get its turn.
                    box->EnableThreeButtons(false, false, false);
                    box->ShowText(GetText(5960) + progress);
                    box->show();
                    ProcessPendingMessages();
                }
                // This callback never cancels, so a false from MeasureProbeSweeps can only mean
                // that a sweep command failed.
                return true;
            },
            [&](const ProbeSweepBlock& block) -> std::optional<std::vector<SweepAnswerPoint>> {
                int error = 0, points = 0;
                std::vector<int> f, first, second;
                // The command goes to ReadRepeated as a callable, which lets it be issued again.
                // Only when ReadRepeated itself reports failure does the block count as failed,
                // which ends the measurement.
                if (!set.ReadRepeated(error, [&](int& e) {
                        return set.Port->Sweep(e, block.from, block.to, block.step, points, f, first, second);
                    }))
                    return std::nullopt;
                std::vector<SweepAnswerPoint> answer;
                // The reported number of points is capped by the number of first values received,
                // so a count larger than the list is not followed.
                for (int i = 0; i < points && i < static_cast<int>(first.size()); ++i)
                    answer.push_back({static_cast<double>(first[static_cast<size_t>(i)]),
                                      static_cast<double>(second[static_cast<size_t>(i)])});
                return answer;
            });
        probes->SelectLayer(-1);
        // The box is hidden before the result is tested, so that it does not stay on the screen
        // after a failed sweep.
        if (asking)
            box->hide();
        if (!ok)
            return -1;
        measured = true;
    }
    // Fresh and stored sweeps take the same way from here. Any resultMode other than 1 is
    // evaluated as the minimum difference.
    const ProbeEvaluationResult result = EvaluateProbeSweeps(
        layer->Values, resultMode == 1 ? ProbeResultMode::Average : ProbeResultMode::MinimumDifference, fullScale);
    if (result.varianceIndex < 0)
        return -1;
    view_.DrawProbeSweep(row, frequencies, result.curve);
    // The evaluation table goes to the clipboard after a measurement of
    // the selected probe only: a page refresh leaves the clipboard alone.
    if (measured && set.UserLevel == 3 && row == probes->CurrentLayerIndex && row >= 0
        && static_cast<size_t>(row) < probes->ZRuler.size())
        view_.SetClipboardText(ProbeEvaluationTable(probes->ZRuler[static_cast<size_t>(row)], frequencies,
                                                    layer->Values));
    return result.varianceIndex;
}

// Measures the selected probe in a fixed order: device on line, heater and head temperature, then
// the fast readings or the sweeps, and last the conditions and table cells. It returns true only
// when the probe has a result.
bool CProbeMeasurement::MeasureCurrentProbe(CParaSet& set, const ProbeMeasurementChoice& choice)
{
    CMessfeld* probes = set.ProbeSet;
    if (!probes || !probes->CurrentLayer || set.FromFile || !set.Port)
        return false;
    // The probe is measured by the set's own device, which alone takes its
    // heater set point.
    std::string refusal;
    if (!SetDeviceOnLine(set, refusal)) {
        view_.ShowMessage(refusal);
        return false;
    }
    CLayer& layer = *probes->CurrentLayer;
    const int row = probes->CurrentLayerIndex;
    const CalibrationCurveData* curve = choice.destination;
    // A fast measurement takes its frequency and operands from the destination curve. Without a
    // curve the probe is swept instead, and the page's fast choice is unticked to show it.
    const bool fast = choice.fast && curve;
    if (choice.fast && !curve)
        view_.UncheckFastProbe();
    CComPortQEL2& port = *set.Port;
    int error = 0;

    // The head temperature against the heater's set point.
    bool headTemperature = false;
    int temperature = 0;
    const double heater = probes->RoomTemperature;
    if (HasHeater(heater)) {
        port.WriteSetting(error, 4, curve ? curve->TempSetPoint : HeaterSetPointWord(heater));
        std::string question;
        if (set.ReadRepeated(error, [&](int& e) { return port.ReadTemperature(e, temperature); })) {
            headTemperature = true;
            // The device reports tenths of a degree: 253 is 25.3. A reading out of range still
            // counts as read, so it is stored with the probe if the user decides to go on.
            if (!HeadTemperatureInRange(temperature, heater))
                question = GetText(6004) + "\r\n (" + FormatFloat("#0.0", temperature * 0.1) + "\xB0" "C <> "
                           + FormatFloat("#0.0", heater) + "+/- 1.0\xB0" "C)";
        } else {
            // A failed read may have left something in the variable; it must not pass for a
            // temperature later.
            temperature = 0;
            question = GetText(6005);
        }
        if (!question.empty()) {
            TControlBox* box = Box();
            // With no box there is nobody to accept the deviation, so the measurement does not
            // start.
            if (!box)
                return false;
            box->SetTitle(GetText(6000));
            box->ShowText(question);
            box->ShowTwoButtons(GetText(5967), GetText(5968));
            // Declining leaves the probe as it was, since nothing in its layer has been changed up
            // to here.
            if (box->WaitForResult() != 1)
                return false;
        }
    }

    // -1 stands for no result in both branches below, and the cells and the return value depend on
    // it.
    double spread = -1;
    FastProbeResult fastResult;
    if (fast) {
        // With the filter the device's first answer is its filtered result,
        // taken back to an FI through the curve's support points.
        std::vector<double> curveFi, curveTarget;
        if (choice.useFilter) {
            // Support points are pairs, so the longer list is cut to the length of the shorter
            // one.
            const size_t n = std::min(curve->PrimaryValues.size(), curve->SecondaryValues.size());
            for (size_t k = 0; k < n; ++k) {
                curveFi.push_back(curve->PrimaryValues[k]);
                curveTarget.push_back(curve->SecondaryValues[k]);
            }
        }
        const auto throughFilter = [&](int32_t answer) {
            // The position found on the curve is cut to a whole number.
            return std::trunc(FindSeriesExtremum(curveFi, curveTarget, answer).x);
        };
        std::vector<FastReading> readings;
        if (choice.method != ProbeMethodChoice::None) {
            const bool fixed = choice.method == ProbeMethodChoice::FixedFrequency;
            // One reading is taken per sweep of the set. A failed or too short answer is skipped
            // and not repeated as an extra one: four sweeps with one failure leave three readings
            // to reduce.
            for (size_t s = 0; s < probes->XRuler.size(); ++s) {
                std::vector<int32_t> values;
                if (fixed) {
                    const int32_t parameters[3] = {curve->Frequency, 0, 0};
                    if (!set.ReadRepeated(error, [&](int& e) { return port.ReadMeasurement(e, 4, parameters, values); })
                        || values.size() < 2)
                        continue;
                    // The second answer value is the FI without the filter. The frequency was
                    // given to the device, so it is taken from the curve and not from the answer.
                    readings.push_back({choice.useFilter ? throughFilter(values[0]) : values[1],
                                        static_cast<double>(curve->Frequency)});
                } else {
                    const int32_t parameters[3] = {curve->Frequency, curve->Operand1, curve->Operand2};
                    if (!set.ReadRepeated(error, [&](int& e) { return port.ReadMeasurement(e, 9, parameters, values); })
                        || values.size() < 3)
                        continue;
                    // Here the device looks for the minimum itself and returns the frequency it
                    // found as the third value, which is why three values are required.
                    readings.push_back({choice.useFilter ? throughFilter(values[0]) : values[1],
                                        static_cast<double>(values[2])});
                }
            }
        }
        fastResult = ReduceFastProbe(readings, FastMethodOf(choice.method), choice.resultMode == 1);
        // Slot 0 must exist before slots 1 to 3 are set, or the fast result would slip into the
        // place of the head temperature. The -1 only holds that place.
        if (layer.Conditions.empty())
            layer.Conditions.push_back(std::make_unique<CMeasuringCondition>(8, -1.0));
        if (fastResult.any) {
            // Value, frequency and spread go to slots 1, 2 and 3 in this order, because a missing
            // slot is appended at the end.
            const FastConditionIds ids = FastProbeConditionIds(curve->Frequency);
            SetProbeCondition(layer, 1, ids.value, fastResult.value);
            SetProbeCondition(layer, 2, ids.frequency, fastResult.frequency);
            SetProbeCondition(layer, 3, 81, fastResult.spread);
            spread = fastResult.spread;
        } else if (choice.method != ProbeMethodChoice::None) {
            // Not one reading came: the probe has no result. An earlier
            // result, fast or swept, does not stand in for this measurement;
            // the probe shows "???" and is not used.
            DropConditionsAfterFirst(layer);
            for (auto& column : layer.Values)
                std::fill(column.begin(), column.end(), MF_NO_VALUE);
            probes->SelectLayer(-1);
        }
        if (!choice.useFilter) {
            // The readings chose the curve's working point: the device goes
            // back to the curve it measures with.
            uint16_t measuringCurve = 0;
            // The setting is written back only when it could be read. If either step fails the
            // user gets a message, but the readings already taken are kept.
            if (!set.ReadRepeated(error, [&](int& e) { return port.ReadSetting(e, 12, measuringCurve); })
                || !port.WriteSetting(error, 12, measuringCurve))
                view_.ShowMessage(GetText(5898));
        }
    } else {
        spread = EvaluateProbe(set, &layer, row, true, choice.resultMode);
        // Cancelled at the question: the probe keeps what it holds (a fast
        // result among it), as a measurement declined for the head
        // temperature does.
        if (cancelled_)
            return false;
        // A sweep replaces an earlier fast result. This also happens after a failed sweep, so the
        // old result does not remain beside the emptied matrix.
        DropConditionsAfterFirst(layer);
    }

    const double head = temperature * 0.1;
    // The exact comparison works because -1 is assigned as it stands and not computed.
    if (spread != -1) {
        if (headTemperature) {
            SetProbeCondition(layer, 0, 8, head);
            view_.SetProbeCell(row, 4, FormatFloat("#0.0", head));
        } else {
            // Without a reading in this measurement an earlier head temperature no longer belongs
            // to the result, so it is blanked as well.
            if (!layer.Conditions.empty())
                layer.Conditions[0]->Value = MF_NO_VALUE;
            view_.SetProbeCell(row, 4, "???");
        }
        if (fast) {
            view_.SetProbeCell(row, 1, FastProbeCellText(spread, fastResult.value, fastResult.frequency));
        } else {
            view_.SetProbeCell(row, 1, FloatToStr(spread));
            // Only swept probes are marked; a fast result is recognised by its conditions after
            // slot 0.
            view_.MarkProbeSweepMeasured(row);
        }
    } else if (layer.Conditions.empty()) {
        view_.SetProbeCell(row, 4, headTemperature ? "(" + FormatFloat("#0.0", head) + ")" : "???");
    }
    // Set after a failed measurement too, because that may already have emptied the earlier
    // values. ProbeWorkUnsaved reads this flag to tell whether work would be lost.
    probes->Modified = true;
    view_.RefreshPage();
    return spread != -1;
}
