#pragma once
// A sensor's calibration set and its curves. The sensor keeps its curves in
// one area of its memory as curve blocks one after the other; the set holds
// them on the computer, read from a calibration-set file (".hex") or from a
// sensor through the device port, which fills each curve.
#include "app/SettingsPools.h"
#include "device/CalibrationCurveData.h"
#include "platform/StringList.h"

#include <cstdint>
#include <string>

// One calibration curve: maps a raw measured value (FI) to an output value
// through its support points. The members are those the device port reads
// (CalibrationCurveData), with the defaults of a new curve.
class CCalibrationCurve : public CalibrationCurveData {
public:
    // A curve of this number (the sensor's curve number, from 1, when it is
    // read from a device), named "namenlos_" and the number, with two points
    // (0, 0) and (4095, 4095).
    explicit CCalibrationCurve(int number);
};

class CCalibrationSet : public CalibrationPoolSet {
public:
    CCalibrationSet() = default;
    // Destroys every curve the set still holds.
    ~CCalibrationSet() override;
    CCalibrationSet(const CCalibrationSet&) = delete;
    CCalibrationSet& operator=(const CCalibrationSet&) = delete;

    // A new set read from a calibration-set file, whose lines are loaded
    // into lines. The caller checks beforehand that the file exists; State
    // tells whether the set was read.
    static CCalibrationSet* CreateFromFile(const std::string& path, TStringList& lines);

    // Appends a curve under its name; the set owns it from now on. The curve
    // count follows the list.
    void AddCurve(CCalibrationCurve* curve);
    CCalibrationCurve* Curve(int index) const;

    unsigned SetNumber() const override { return SerialNumber; }
    TStringList CurveNames() const override { return Curves; }

    // 0 new (or a read failed), 1 read from a file or a device, 2 changed on
    // the computer.
    int State = 0;
    // Address of the set's first byte in the sensor's memory; 0xFFFF: none yet.
    int BaseAddress = 0xFFFF;
    std::string Name = " ";
    uint32_t SerialNumber = 0;
    int Revision = 1;
    unsigned CurveCount = 0;
    // Items: the curve names; objects: the curves (CCalibrationCurve*, owned),
    // in block order. Curves are addressed by position; names need not be
    // unique.
    TStringList Curves;
    // The file the set was read from.
    std::string FilePath;
};
