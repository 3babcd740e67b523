// Fuzz target: any bytes as the lines of a calibration-set file give a set
// or a refusal, never a crash, an endless loop or a read past the data. A
// set that was read is written again and, where it fits the sensor's 16-bit
// addresses, must read back with the same curves.
#include "devicesetup/CalibrationSet.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TStringList lines;
    lines.SetText(std::string_view(reinterpret_cast<const char*>(data), size));
    CCalibrationSet set;
    TStringList listing;
    if (!set.ReadFromLines(lines, false, &listing)) {
        if (set.State != 0 || set.CurveCount != static_cast<unsigned>(set.Curves.Count()))
            __builtin_trap();
        return 0;
    }
    if (set.BaseAddress + set.UpdateOffsets() > 0x10000)
        return 0;
    TStringList written;
    set.WriteToLines(written, set.BaseAddress);
    CCalibrationSet back;
    if (!back.ReadFromLines(written, false, nullptr) || back.CurveCount != set.CurveCount
        || back.Name != set.Name || back.Revision != set.Revision)
        __builtin_trap();
    for (int k = 0; k < set.Curves.Count(); ++k)
        if (back.Curve(k)->PrimaryValues != set.Curve(k)->PrimaryValues || back.Curve(k)->Unit != set.Curve(k)->Unit)
            __builtin_trap();
    return 0;
}
