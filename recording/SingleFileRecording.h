#pragma once
// The recording loop that keeps each measured field as a project file of
// its own in the project folder (archiving mode "single files"). It runs
// inside the run button's handler until the recording ends: it checks the
// sensors, prepares the live view and the fixed parts of the field file,
// then runs one measurement cycle per trigger period. Each cycle acquires
// the values, turns them into text lines, writes a field file when the
// acquisition marked the end of a field, shows load, value range and the
// space left, updates the live view and waits for the next period. A pause
// takes effect only once a file has been written; a stop always ends the
// loop after the current pass.
//
// A file holds exactly the lines measured since the previous file, with an
// X ruler of as many positions, so every file reads back as one field: a
// 2D field of one to three layers (types of the 2D page), or a time-related
// field for the diagram.
#include "recording/RecordingGeometry.h"

#include <cstdint>
#include <string>
#include <vector>

class CMonitorPart;
class CAcquisition;

class CSingleFileRecording {
public:
    explicit CSingleFileRecording(CMonitorPart& part);
    CSingleFileRecording(const CSingleFileRecording&) = delete;
    CSingleFileRecording& operator=(const CSingleFileRecording&) = delete;

    // Returns when the recording has ended.
    void Run();

    // The name of field file k: the counter in six digits, the time
    // "yyyymmdd_hhnnss", the material (cut to a plain file name) and ".qel".
    static std::string FileName(int k, double time, const std::string& material);

private:
    void Initialise(CAcquisition& acquisition);
    void PrepareFileHead();
    void RunCycle(CAcquisition& acquisition);
    // The text lines of the count ring slots from first on (this cycle's).
    void AddLines(int first, int count);
    void WriteFieldFile();
    std::string FieldText(int k, double time) const;
    void ShowStatus(uint64_t cycleStart);
    void Pause();
    // The inputs of the diagram's channel panels, locked while recording.
    void EnableChannelPanels();
    void Resume();
    void End();

    CMonitorPart& part_;
    // The shape of the fields as the recording started: a change saved in
    // the settings dialog meanwhile takes effect at the next recording, so
    // every file holds lines of one length under rulers that fit them.
    RecordingGeometry geometry_;
    int visualisation_ = 0;
    int period_ = -1;
    int layers_ = 1;
    int quantity_ = 0;
    // The fixed pieces of a file.
    std::string head1_, head2_, head3_, head4_, profile_, quantityText_;
    // The lines of each layer since the last file.
    std::vector<std::string> lines_[3];
    // A field file could not be written: the end writes no other.
    bool writeFailed_ = false;
    uint64_t lastWaitEnd_ = 0;
    unsigned highestLoad_ = 0;
    int overloads_ = 0;
};
