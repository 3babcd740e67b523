#pragma once
// The members of one calibration curve that the device port fills when it
// reads a curve from a sensor (CComPortQEL2::ReadCalibrationCurve). The
// calibration subsystem's curve class derives from it and gives the members
// their defaults; the device port knows the curve only through this part.
//
// Every numeric member holds an unsigned 16-bit value, as the words travel
// between host and sensor.
#include <string>
#include <vector>

class CalibrationCurveData {
public:
    explicit CalibrationCurveData(int number = 0) : Number(number) {}
    virtual ~CalibrationCurveData() = default;

    // Chooses the curve in the device (the curve argument of its commands).
    int Number = 0;
    int MeasuringMode = 0; // algorithm word: high byte type, low byte mode
    std::string Name;
    std::string Unit;
    int Divisor = 0;
    int TempSetPoint = 0; // 0.1 degC
    int Filter = 0;
    int Operand3 = 0;
    int CurveInfo = 0;
    int LanguageWord = 0; // language, secondary quantity and material
    int Operand1 = 0;
    int Operand2 = 0;
    int DacStart = 0;
    int DacRange = 0;
    int Frequency = 0;
    int PointCount = 0;
    // Point k pairs the raw (FI) value k with the target value k.
    std::vector<int> PrimaryValues;
    std::vector<int> SecondaryValues;
};
