#pragma once
// What the settings keep for subsystems that sit above them: report elements
// of the element pool and calibration sets of the calibration pool. The
// settings only store these as texts and paths; the real classes live in
// reports/ and devicesetup/ and are plugged in here by the program entry at
// start-up, before the settings are created. Without a factory the settings
// keep what they read unchanged, so nothing stored is lost.
#include "platform/StringList.h"

#include <functional>
#include <memory>
#include <string>

// One element of the report-element pool, as the settings see it.
class ReportPoolElement {
public:
    virtual ~ReportPoolElement() = default;
    // Fills the element from its report element line; false when the line
    // is rejected. baseFolder is the folder of the report folders, changed
    // the notification the element calls after a later change of itself.
    virtual bool FromText(const std::string& line, const std::string& baseFolder,
                          const std::function<void()>& changed) = 0;
    // The element's report element line.
    virtual std::string ToText() = 0;
};

// A calibration set held by the calibration pool. The settings read nothing
// from it; its owner subsystem casts it back. The field dialogs ask for its
// number (compared with a field's sensor head) and its curve names.
class CalibrationPoolSet {
public:
    virtual ~CalibrationPoolSet() = default;
    virtual unsigned SetNumber() const { return 0; }
    virtual TStringList CurveNames() const { return {}; }
};

using ReportElementFactory = std::function<std::unique_ptr<ReportPoolElement>()>;
// Reads a calibration-set file (which the caller knows to exist); its lines
// go into lines. nullptr when nothing could be read.
using CalibrationSetReader =
    std::function<std::unique_ptr<CalibrationPoolSet>(const std::string& path, TStringList& lines)>;

// Installed once by the program entry; an empty function restores the
// fallback.
void SetReportElementFactory(ReportElementFactory factory);
void SetCalibrationSetReader(CalibrationSetReader reader);

// A new, empty pool element: the installed factory's, else one that keeps
// any line as it is.
std::unique_ptr<ReportPoolElement> NewReportPoolElement();
// The set read from a file by the installed reader; without one, nullptr.
std::unique_ptr<CalibrationPoolSet> ReadCalibrationPoolSet(const std::string& path, TStringList& lines);
