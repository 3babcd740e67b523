#include "devicesetup/CalibrationSet.h"

CCalibrationCurve::CCalibrationCurve(int number) : CalibrationCurveData(number)
{
    Name = "namenlos_" + std::to_string(number);
    Divisor = 1;
    TempSetPoint = 400;
    DacRange = 4000;
    Frequency = 3500;
    PointCount = 2;
    PrimaryValues = {0, 4095};
    SecondaryValues = {0, 4095};
}

CCalibrationSet::~CCalibrationSet()
{
    for (int i = 0; i < Curves.Count(); ++i)
        delete Curve(i);
}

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

void CCalibrationSet::AddCurve(CCalibrationCurve* curve)
{
    Curves.AddObject(curve->Name, curve);
    CurveCount = static_cast<unsigned>(Curves.Count());
}

CCalibrationCurve* CCalibrationSet::Curve(int index) const
{
    if (index < 0 || index >= Curves.Count())
        return nullptr;
    return static_cast<CCalibrationCurve*>(Curves.Objects(index));
}
