#pragma once
// The first pass of an archive recording: the sensor check (shared with the
// single-file recording), the recording ring, the archive folder, the live
// view and the file texts, the tuning write, and the request to run.
#include "recording/RecordingGeometry.h"

#include <functional>
#include <string>

class CArchiveFiles;
class CArchiveRecordingView;
class CRecordingState;
class CTuningPage;

struct ArchiveStartSettings {
    RecordingGeometry Geometry;
    int MonitorTriggerValue = -1;
};

class CArchiveStart {
public:
    // checkSensors: the sensor check; false when it had to be left early (a
    // failed or mixed sensor range), which skips the rest of the start.
    CArchiveStart(CRecordingState& state, CArchiveRecordingView& view, CArchiveFiles& files, CTuningPage* tuning,
                  std::function<bool()> checkSensors, const ArchiveStartSettings& settings);

    // Runs the start; any failure sets StopRequested. False when the start
    // was left after the sensor check.
    bool Run();

private:
    // Why the settings' field does not fit the ring (the text shown), empty
    // when it does.
    std::string RingRefusal() const;

    CRecordingState& state_;
    CArchiveRecordingView& view_;
    CArchiveFiles& files_;
    CTuningPage* tuning_;
    std::function<bool()> checkSensors_;
    ArchiveStartSettings settings_;
};
