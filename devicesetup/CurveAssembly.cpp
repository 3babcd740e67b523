// Turning the generated curve into a new curve of the calibration set.
#include "devicesetup/CurveAssembly.h"

#include "devicesetup/CalibrationFit.h"
#include "devicesetup/CalibrationSet.h"
#include "devicesetup/CurveOrder.h"
#include "devicesetup/FastProbe.h"
#include "devicesetup/ParaSet.h"

#include <algorithm>
#include <cmath>

namespace {

// Kind 51 is not in this list, so NewCurveDivisor gives it the divisor of the chosen decimal
// places.
bool IsTenthPercentKind(int valueKind)
{
    return valueKind == 48 || valueKind == 49 || valueKind == 50 || valueKind == 52;
}

// A point value as a 16-bit word, rounded half up.
int CurveWordOf(double v)
{
    // NaN and infinity are taken out first, because NaN passes through clamp and converting it to
    // int is undefined. Clamping before adding 0.5 keeps the top at 65535: 70000 becomes 65535.5
    // and is cut to 65535, and -3 becomes 0.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, 0.0, 65535.0) + 0.5));
}

int WordOf(double v)
{
    // Cuts toward zero, so 5.9 gives 5 and -0.5 gives 0. The clamp to the int limits keeps the
    // cast defined for a huge measuring range.
    if (!std::isfinite(v))
        return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -2147483648.0, 2147483647.0)));
}

} // namespace

int CurveHeaderWord(const std::vector<int32_t>& words, int positionFromEnd)
{
    // Counted in a signed type, so a position before the first word comes out negative and returns
    // 0 instead of wrapping to a huge index.
    const long long at = static_cast<long long>(words.size()) - positionFromEnd;
    if (positionFromEnd < 1 || at < 0)
        return 0;
    const int32_t w = words[static_cast<size_t>(at)];
    return w == PARA_WORD_UNREAD ? 0 : (w & 0xFFFF);
}

int NewCurveDivisor(int divisorIndex, int valueKind, bool hasProbeSet)
{
    // The probe's value kind wins over the decimal places picked on the page.
    if (hasProbeSet && IsTenthPercentKind(valueKind))
        return 10;
    int divisor = 1;
    // Index 0 or -1 skips the loop and leaves 1, index 2 gives 100, and anything above 3 stops at
    // 1000.
    for (int i = 0; i < divisorIndex && i < 3; ++i)
        divisor *= 10;
    return divisor;
}

DacWords NewCurveDacWords(double from, double to, int divisor)
{
    const double start = from * divisor;
    // The range is taken from the uncut start. From 0.25 to 2 with divisor 10 gives start 2 and
    // range 17 (20 - 2.5 = 17.5), so start plus range can fall one short of the end.
    return {WordOf(start), WordOf(std::trunc(to * divisor) - start)};
}

bool RangeEndBeyondFullScale(double to, int divisor, int fullScale)
{
    // The end as the curve's last point takes it (rounded to a whole number
    // first, then given the divisor's places, as every point is) and as the
    // DAC words take it (truncated).
    const double asPoint = std::trunc(std::trunc(to + 0.5) * divisor + 0.5);
    const double asDacWords = std::trunc(to * divisor);
    // Written as a negated "fits", so a NaN end, which fails both comparisons, counts as beyond
    // the full scale.
    return !(asPoint <= fullScale && asDacWords <= fullScale);
}

bool MeasuringRangeFits(double from, double to, int divisor, int fullScale)
{
    const DacWords dac = NewCurveDacWords(from, to, divisor);
    // A range whose end lies below its start gives a negative DAC range and is refused here.
    return dac.start >= 0 && dac.range >= 0 && !RangeEndBeyondFullScale(to, divisor, fullScale);
}

int NewCurveFullScale(unsigned fiHigh)
{
    return fiHigh >= 4096 ? 0xFFFF : 0xFFF;
}

std::unique_ptr<CCalibrationCurve> AssembleNewCurve(const NewCurveRequest& q, int number)
{
    auto curve = std::make_unique<CCalibrationCurve>(number);
    curve->MeasuringMode = 0;
    curve->Name = q.name;
    curve->Unit = q.unit;
    curve->Divisor = NewCurveDivisor(q.divisorIndex, q.valueKind, q.hasProbeSet);
    curve->TempSetPoint = q.hasProbeSet && HasHeater(q.heaterSetPoint) ? HeaterSetPointWord(q.heaterSetPoint)
                                                                        : q.paraSetPoint & 0xFFFF;
    curve->Operand3 = q.paraOperand3 & 0xFFFF;
    const bool generated = q.curveActive && !q.curve.empty();
    // 0 stands for a curve whose last point lies above its first, 1 for a falling or level one.
    // Without a generated curve the device's own header word decides, and with it the direction of
    // the two end points below.
    curve->CurveInfo = generated ? (q.curve.back().y > q.curve.front().y ? 0 : 1) : q.paraCurveInfo & 0xFFFF;
    // The material takes bits 10 to 15 and the value kind bits 2 to 9. Material 1 with kind 48
    // gives 1024 + 192 = 1216.
    curve->LanguageWord = (q.materialId & 0x3F) << 10;
    if (q.hasProbeSet)
        curve->LanguageWord |= (q.valueKind & 0xFF) << 2;
    curve->Filter = 0;
    const DacWords dac = NewCurveDacWords(q.from, q.to, curve->Divisor);
    curve->DacStart = dac.start;
    curve->DacRange = dac.range;

    // An empty frequency grid forces None, which keeps the front, back and index accesses below
    // valid.
    const NewCurveMethod method = q.hasProbeSet && !q.frequencies.empty() ? q.method : NewCurveMethod::None;
    curve->Operand1 = curve->Operand2 = curve->Frequency = 0;
    switch (method) {
    case NewCurveMethod::FixedFrequency: {
        curve->MeasuringMode = 2;
        const size_t at = static_cast<size_t>(std::clamp<int>(q.trackBarPosition, 0,
                                                              static_cast<int>(q.frequencies.size()) - 1));
        curve->Frequency = q.frequencies[at];
        break;
    }
    case NewCurveMethod::Minimum:
    case NewCurveMethod::MinimumFrequency:
        curve->MeasuringMode = method == NewCurveMethod::Minimum ? 10 : 14;
        curve->Frequency = q.frequencies.front();
        curve->Operand1 = q.frequencies.back();
        curve->Operand2 = method == NewCurveMethod::Minimum ? 1 : 0;
        break;
    case NewCurveMethod::None:
        break;
    }

    const int fullScale = NewCurveFullScale(q.fiHigh);
    std::vector<int> primary, secondary;
    if (generated) {
        for (const NewCurvePoint& p : q.curve) {
            // The reference value is rounded to a whole number first, then
            // given the divisor's places (12.3 with divisor 10 is 120).
            // A point at an end is the end point itself; one beyond the ends
            // lies off the curve and is never written.
            const int target = CurveWordOf(static_cast<double>(CurveWordOf(p.x)) * curve->Divisor);
            const int fi = CurveWordOf(p.y);
            // With divisor 10 and full scale 4095 a reference value of 409 is kept as 4090, while
            // 410 gives 4100 and is dropped.
            if (target <= 0 || target >= fullScale || fi > fullScale)
                continue;
            primary.push_back(fi);
            secondary.push_back(target);
        }
    }
    const bool falling = curve->CurveInfo == 1;
    // The stored lists run from primary 0 up to the full scale, so a falling curve's points are
    // turned round. Both lists are reversed together to keep the pairs matched.
    if (falling) {
        std::reverse(primary.begin(), primary.end());
        std::reverse(secondary.begin(), secondary.end());
    }
    // The end points go in after the reversal, so they stay outermost. An empty curve consists of
    // these two alone: (0, 0) and (4095, 4095), or (0, 4095) and (4095, 0) when falling.
    primary.insert(primary.begin(), 0);
    primary.push_back(fullScale);
    secondary.insert(secondary.begin(), falling ? fullScale : 0);
    secondary.push_back(falling ? 0 : fullScale);
    curve->PrimaryValues = primary;
    curve->SecondaryValues = secondary;
    curve->PointCount = static_cast<int>(primary.size());
    return curve;
}

bool AddCurveToCalibrationSet(CParaSet& paraSet, std::unique_ptr<CCalibrationCurve> curve)
{
    // Checked before anything is touched, so a refusal leaves the parameter set as it was.
    if (!paraSet.CalibrationSet || !curve || !CurveRoomLeft(paraSet))
        return false;
    CCalibrationSet& set = *paraSet.CalibrationSet;
    set.AddCurve(std::move(curve));
    // Counted again from the list after the append; the word, the file line and the member below
    // all take their value from here.
    set.CurveCount = static_cast<unsigned>(set.Curves.Count());
    // The set's count word follows its curves, in the words, the file's
    // lines and the words a device write sends.
    paraSet.CalSetCount = static_cast<uint16_t>(set.CurveCount);
    // The address is halved to get the index of the word. A word list too short to hold the count
    // is left alone.
    if (paraSet.Words.size() > CurveCountAddress / 2)
        paraSet.Words[CurveCountAddress / 2] = static_cast<int32_t>(set.CurveCount);
    paraSet.SetFileValue("Para_CAL_SET_COUNT", std::to_string(set.CurveCount));
    paraSet.NoteChangedAddress(static_cast<uint32_t>(CurveCountAddress));
    set.UpdateOffsets();
    set.State = 2;
    paraSet.Modified = true;
    return true;
}
