#pragma once
// One whole archive recording on the window thread: the start, then
// measurement cycles that acquire data sets into the ring, write the archive
// files that became due, feed the live views, show the load and the space
// left for the archive, and wait for the next trigger period (start to
// start). Pause, resume and stop come from the recording buttons as
// requested states and are honoured between the steps.
#include "recording/DataSetAcquisition.h"
#include "recording/RecordingGeometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CArchiveFiles;
class CArchiveRecordingView;
class CArchiveStart;
class CRecordingState;
class CTuningPage;

struct ArchiveLoopSettings {
    RecordingGeometry Geometry;
    int MonitorTriggerValue = -1; // ms; below 0 the cycle time is shown
    int SensorIdFirst = 1;
    std::string ProjectPath;
};

// Free bytes of the drive of a folder; below 0 when the folder does not exist.
using ArchiveFreeSpace = std::function<long long(const std::string& folder)>;
long long ArchiveFolderFreeBytes(const std::string& folder);

class CArchiveLoop {
public:
    // Cycles whose load stays above this get their display only now and then.
    static constexpr int LoadLimit = 80;

    CArchiveLoop(CRecordingState& state, CArchiveRecordingView& view, CArchiveStart& start,
                 CDataSetAcquisition& acquisition, CArchiveFiles& files, CTuningPage* tuning,
                 const ArchiveLoopSettings& settings, ArchiveFreeSpace freeSpace = ArchiveFolderFreeBytes);

    // Runs the recording until it is stopped; the main window is in mode 0
    // again when it returns.
    void Run();

    // The figures of the last display step (for the page and tests).
    int LastLoad() const { return load_; }

private:
    void Cycle();
    void Display(uint64_t cycleStart);
    void CheckSpace(uint64_t cycleStart);
    void WaitForNextPeriod(uint64_t cycleStart);
    // The file schedule of one data set a block read stored at slot.
    void DataSetStored(int slot);
    void Paused();
    void Resume();
    // Copies of the data sets of the ring that no file holds yet.
    std::vector<CDataSetAcquisition::HeldDataSet> UnfiledDataSets() const;
    // The end: the data sets no file holds yet go into one last file.
    void FileRest();
    void Finish();
    void Memo(int textId);

    CRecordingState& state_;
    CArchiveRecordingView& view_;
    CArchiveStart& start_;
    CDataSetAcquisition& acquisition_;
    CArchiveFiles& files_;
    CTuningPage* tuning_;
    ArchiveLoopSettings settings_;
    ArchiveFreeSpace freeSpace_;
    int lastCount_ = 0;
    // Set when the cycle's data sets went through the file schedule one by one.
    bool filedPerDataSet_ = false;
    int load_ = 0;
    int highestLoad_ = 0;
    int shownMaxLoad_ = 0; // the maximum on the page
    int overloads_ = 0;
    int parityMark_ = 1;
};
