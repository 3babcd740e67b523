#pragma once
// A sensor's calibration set as the calibration pool of the settings holds
// it: read from a calibration-set file (".hex"). The curves themselves are
// read from the file's lines by the calibration subsystem.
#include "app/SettingsPools.h"
#include "platform/StringList.h"

#include <string>

class CCalibrationSet : public CalibrationPoolSet {
public:
    CCalibrationSet() = default;

    // A new set read from a calibration-set file, whose lines are loaded
    // into lines. The caller checks beforehand that the file exists; State
    // tells whether the set was read.
    static CCalibrationSet* CreateFromFile(const std::string& path, TStringList& lines);

    // 1 read, 0 not read (an empty set).
    int State = 0;
    // The file the set was read from.
    std::string FilePath;
};
