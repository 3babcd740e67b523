#include "devicesetup/CalibrationSet.h"

CCalibrationSet* CCalibrationSet::CreateFromFile(const std::string& path, TStringList& lines)
{
    auto* set = new CCalibrationSet;
    set->FilePath = path;
    lines.Clear();
    // The curve blocks of the lines are read once the calibration curves
    // exist; until then the set stays unread (State 0).
    lines.LoadFromFile(path);
    return set;
}
