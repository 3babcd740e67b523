#pragma once
// Curves for the calibration tests: one with every word set apart from its
// neighbours, and the comparison of two curves member by member.
#include "devicesetup/CalibrationSet.h"
#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

inline void ExpectSameCurve(const CCalibrationCurve& a, const CCalibrationCurve& b)
{
    EXPECT_EQ(a.MeasuringMode, b.MeasuringMode);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Unit, b.Unit);
    const int wordsA[] = {a.Divisor, a.TempSetPoint, a.Filter, a.Operand3, a.CurveInfo, a.LanguageWord,
                          a.Operand1, a.Operand2, a.DacStart, a.DacRange, a.Frequency, a.PointCount};
    const int wordsB[] = {b.Divisor, b.TempSetPoint, b.Filter, b.Operand3, b.CurveInfo, b.LanguageWord,
                          b.Operand1, b.Operand2, b.DacStart, b.DacRange, b.Frequency, b.PointCount};
    for (size_t i = 0; i < std::size(wordsA); ++i)
        EXPECT_EQ(wordsA[i], wordsB[i]) << "word " << i << " of " << a.Name;
    EXPECT_EQ(a.PrimaryValues, b.PrimaryValues);
    EXPECT_EQ(a.SecondaryValues, b.SecondaryValues);
}

inline CCalibrationCurve* DistinctCurve(int number, const std::string& unit, int points)
{
    auto* curve = new CCalibrationCurve(number);
    curve->Name = "Kurve " + std::to_string(number);
    curve->Unit = unit;
    curve->MeasuringMode = 0x0102 + number;
    curve->Divisor = 10;
    curve->TempSetPoint = 450;
    curve->Filter = 0x0203;
    curve->Operand3 = 17;
    curve->CurveInfo = 5;
    curve->LanguageWord = 3 << 10 | 3 << 2 | 2;
    curve->Operand1 = 4711;
    curve->Operand2 = 65535;
    curve->DacStart = 12;
    curve->DacRange = 3000;
    curve->Frequency = 19500;
    curve->PointCount = points;
    curve->PrimaryValues.clear();
    curve->SecondaryValues.clear();
    for (int j = 0; j < points; ++j) {
        curve->PrimaryValues.push_back(100 + 300 * j);
        curve->SecondaryValues.push_back(65535 - 7 * j);
    }
    return curve;
}


// A curve with these (secondary, primary) points, in this order.
inline CCalibrationCurve* CurveOfPoints(const std::vector<std::pair<int, int>>& points)
{
    auto* curve = new CCalibrationCurve(1);
    curve->PrimaryValues.clear();
    curve->SecondaryValues.clear();
    for (const auto& [secondary, primary] : points) {
        curve->SecondaryValues.push_back(secondary);
        curve->PrimaryValues.push_back(primary);
    }
    curve->PointCount = static_cast<int>(points.size());
    return curve;
}

// A calibration-set file of count distinct curves (base address 0x0400),
// as a parameter file's set beside it; false when it could not be saved.
inline bool SaveDistinctCurves(const std::string& path, int count)
{
    CCalibrationSet curves;
    for (int k = 1; k <= count; ++k)
        curves.AddCurve(DistinctCurve(k, "%", 3));
    TStringList hex;
    curves.WriteToLines(hex, 0x0400);
    return hex.SaveToFile(path);
}
