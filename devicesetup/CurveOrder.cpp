/*
 * Moves or deletes the calibration curve in focus and keeps the number of the curve selected for
 * measuring in step with the new order. Edits change the set in memory and list the touched words
 * for a later device write; the reset instead talks to the device at once. Curve numbers count
 * from 1, while the curve list is indexed from 0. The active number is read before the list
 * changes, because the correction depends on the old positions.
 */
#include "devicesetup/CurveOrder.h"

#include "device/ComPortQEL2.h"
#include "devicesetup/DeviceIdentity.h"
#include "devicesetup/Para.h"
#include "devicesetup/ParaSet.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"

#include <algorithm>

namespace {

// The addresses count in steps of two per word, so they are halved to index Words;
// NoteChangedAddress gets them unhalved.
constexpr int CurveOrderStoffWord = StoffAddress / 2;
constexpr int CurveOrderCountWord = CurveCountAddress / 2;
constexpr int CurveOrderManualResetText = 5898;
constexpr int CurveOrderResetSetting = 12;
constexpr int CurveOrderBlockTable = 2;

void NoteCurveOrderWord(CParaSet& set, int address)
{
    set.NoteChangedAddress(static_cast<uint32_t>(address));
}

void MarkCurvesChanged(CParaSet& set, CurveOrderHost& host)
{
    set.CalibrationSet->State = 2;
    set.Modified = true;
    host.EnableWriteButtons(!set.FromFile);
}

// The curve selected for measuring becomes value. The device write sends
// only the words listed as changed, so the word is listed: else the device
// would keep measuring with the curve now at the old number.
void StoreSelectedCurve(CParaSet& set, int value)
{
    if (set.StoffPara) {
        set.StoreParaValue(StoffAddress, set.StoffPara, std::to_string(value));
    } else if (set.Words.size() > static_cast<size_t>(CurveOrderStoffWord)) {
        auto& word = set.Words[static_cast<size_t>(CurveOrderStoffWord)];
        // Only the low 16 bits take the new number; the upper half of the stored word is kept.
        // 0x00050003 with value 2 becomes 0x00050002.
        word = static_cast<int32_t>((static_cast<uint32_t>(word) & 0xFFFF0000u) | static_cast<uint16_t>(value));
        SetKeyValue("Para_STOFF", set.ParaLines, std::to_string(value));
    }
    NoteCurveOrderWord(set, StoffAddress);
}

void UpdateCurveOrderStoffPara(CParaSet& set)
{
    if (set.StoffPara) {
        int index = -1;
        set.StoffPara->Update(index);
    }
}

bool SwapNeighbourCurves(CParaSet& set, CurveOrderHost& host, int up)
{
    CCalibrationSet* curves = set.CalibrationSet.get();
    const int n = set.CurveInFocus;
    const int count = curves ? curves->Curves.Count() : 0;
    const int other = n + (up ? -1 : 1);
    // Moving curve 1 up gives other = 0 and moving the last one down gives count + 1; both are
    // refused before anything changes. Without a calibration set count is 0, so every move is
    // refused.
    if (n < 1 || n > count || other < 1 || other > count)
        return false;
    const int a = set.GetActiveCurve();
    int shift = 0;
    // The selection follows its curve, not its number. Moving curve 3 up swaps it with 2: active 3
    // becomes 2, active 2 becomes 3, and any other number stays.
    if (a == n)
        shift = up ? -1 : 1;
    else if (a == other)
        shift = up ? 1 : -1;
    curves->ExchangeCurves(n - 1, other - 1);
    curves->UpdateOffsets();
    MarkCurvesChanged(set, host);
    if (shift != 0)
        StoreSelectedCurve(set, a + shift);
    set.CurveInFocus = other;
    host.RebuildCalibrationNode(set, other);
    UpdateCurveOrderStoffPara(set);
    return true;
}

} // namespace

bool MoveCurveUp(CParaSet& set, CurveOrderHost& host)
{
    return SwapNeighbourCurves(set, host, true);
}

bool MoveCurveDown(CParaSet& set, CurveOrderHost& host)
{
    return SwapNeighbourCurves(set, host, false);
}

bool DeleteFocusedCurve(CParaSet& set, CurveOrderHost& host)
{
    CCalibrationSet* curves = set.CalibrationSet.get();
    const int n = set.CurveInFocus;
    if (!curves || n < 1 || n > curves->Curves.Count())
        return false;
    const int a = set.GetActiveCurve();
    std::string message = GetText(5946);
    if (a == n)
        message += "\r\n" + GetText(5951);
    if (!host.AskTwoButtons(GetText(5947), message, GetText(5813), GetText(5947)))
        return false;
    // Later curves slide down by one. Deleting curve 2 turns active 4 into 3, leaves active 1
    // alone, and turns active 2 into 0.
    const int shift = a > n ? -1 : a == n ? -n : 0;
    curves->DeleteCurve(n - 1);
    curves->UpdateOffsets();
    UpdateCurveOrderStoffPara(set);
    set.CalSetCount = static_cast<uint16_t>(curves->CurveCount);
    if (set.Words.size() > static_cast<size_t>(CurveOrderCountWord)) {
        set.Words[static_cast<size_t>(CurveOrderCountWord)] = static_cast<int32_t>(curves->CurveCount);
        NoteCurveOrderWord(set, CurveCountAddress);
    }
    MarkCurvesChanged(set, host);
    if (shift != 0)
        StoreSelectedCurve(set, a + shift);
    host.RebuildCalibrationNode(set, 0);
    return true;
}

bool ResetSensor(CParaSet& set, CurveOrderHost& host)
{
    if (set.Port && !set.FromFile) {
        // A closed port reaches no device: the device is as it was, and
        // needs no reset by hand.
        if (!set.Port->Connected) {
            host.ShowMessage(PortClosedText());
            return false;
        }
        // The reset goes to the set's own device only.
        std::string refusal;
        if (!SetDeviceOnLine(set, refusal)) {
            host.ShowMessage(refusal);
            return false;
        }
        int error = 0;
        uint16_t block = 0;
        uint16_t stoff = 0;
        // The && chain stops at the first failure. The block address read first is the base for
        // reading the selected curve number, which is then written back with the reset setting. A
        // failed step, a missing port or a set from a file ends at the manual reset text.
        if (set.ReadRepeated(error, [&](int& e) { return set.Port->ReadTableAddress(e, CurveOrderBlockTable, block); })
            && set.ReadRepeated(error, [&](int& e) {
                   return set.Port->ReadWord(e, static_cast<uint16_t>(block + StoffAddress), stoff);
               })
            && set.Port->WriteSetting(error, CurveOrderResetSetting, stoff))
            return true;
    }
    host.ShowMessage(GetText(CurveOrderManualResetText));
    return false;
}
