#include "devicesetup/CalibrationFit.h"

#include "devicesetup/CalibrationSet.h"
#include "devicesetup/ParaSet.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"

#include <algorithm>

namespace {

constexpr int SetFullTextId = 6243;
constexpr int SetMisfitTextId = 6244;
constexpr int TooManyCurvesTextId = 6245;
constexpr int BeyondMemoryTextId = 6246;

// The jump table's first entry (the block-end header's) and the header it
// must stay clear of.
constexpr int JumpTableFirstEntry = CParaSet::CurveJumpTableAddress;
constexpr int BlockEndHeaderOffset = 41;
constexpr long DeviceMemoryBytes = 0x10000;
// The parameter block the known device types keep (0x0100 to 0x01FF): a
// parameter file does not say where its device's block lies, so a set read
// from one is held to the room that block leaves.
constexpr int KnownTypeBlockStart = 0x0100;
constexpr int KnownTypeBlockEnd = 0x01FF;

int JumpTableRoom(int blockStart, int blockEnd)
{
    // Entries -1 (the block-end header) and 0 to n - 1, two bytes each, all
    // below the header at block end - 41.
    const int room = blockEnd - BlockEndHeaderOffset - (blockStart + JumpTableFirstEntry);
    return std::clamp(room / 2 - 1, 0, static_cast<int>(CParaSet::MaxDeviceCurves));
}

} // namespace

int CurveCapacity(const CParaSet& set)
{
    if (set.BlockStart >= 0 && set.BlockEnd >= set.BlockStart)
        return JumpTableRoom(set.BlockStart, set.BlockEnd);
    if (DeviceTypePicture(set.DeviceType) >= 0)
        return JumpTableRoom(KnownTypeBlockStart, KnownTypeBlockEnd);
    return CParaSet::MaxDeviceCurves;
}

bool CurveRoomLeft(const CParaSet& set)
{
    return !set.CalibrationSet || set.CalibrationSet->Curves.Count() < CurveCapacity(set);
}

std::string CurveRoomText(const CParaSet& set)
{
    return GetText(SetFullTextId) + IntToStr(CurveCapacity(set));
}

std::string CalibrationSetMisfit(const CParaSet& set)
{
    CCalibrationSet* calibration = set.CalibrationSet.get();
    if (!set.HasCalibrationSet || !calibration)
        return {};
    const std::string head = GetText(SetMisfitTextId);
    const int count = calibration->Curves.Count();
    if (count > CurveCapacity(set))
        return head + GetText(TooManyCurvesTextId) + IntToStr(CurveCapacity(set));
    for (int i = 0; i < count; ++i) {
        const CCalibrationCurve* curve = calibration->Curve(i);
        if (!curve)
            continue;
        for (const std::string* text : {&curve->Name, &curve->Unit})
            if (text->size() > static_cast<size_t>(CurveTextMaxLength))
                return head + GetText(CurveTextTooLongTextId) + "'" + QuotedPiece(*text) + "'";
    }
    const long base = std::max(0, static_cast<int>(set.CalibrationSetAddress));
    const long end = base + calibration->UpdateOffsets();
    const bool intoBlock = set.BlockStart >= 0 && base <= set.BlockEnd && end > set.BlockStart;
    if (end > DeviceMemoryBytes || intoBlock)
        return head + GetText(BeyondMemoryTextId) + IntToStr(static_cast<int>(end - base));
    return {};
}
