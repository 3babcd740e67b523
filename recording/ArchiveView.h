#pragma once
// What the archive recording asks of the recording page and the main window:
// the state label, the live views, the status labels, the buttons and pages
// a recording switches, and linking the finished archive. The recording page
// implements it; tests record it.
#include "recording/Acquisition.h"
#include "recording/ArchiveFiles.h"

#include <string>
#include <vector>

enum class MonitorSubPage { Status, OnlineAnalysis, Tuning };

class CArchiveRecordingView : public CRecordingHost, public CArchiveFileLabel {
public:
    // Requested state := state, and the state label shows it.
    virtual void ShowMonitorState(int state) = 0;
    // Prepares the live view of a visualisation (0 the memo page; 1, 4, 5 the
    // sized 2D picture; 2 the laid-out diagram page with the first min(dim_y,
    // 8) channel panels disabled, their statistics reset and their series
    // cleared) and gives those panels' names and units.
    virtual void PrepareView(int visualisation, std::vector<std::string>& channelNames,
                             std::vector<std::string>& channelUnits) = 0;
    // The current colour profile as text.
    virtual std::string ProfileText() = 0;
    // The load caption: "cycle time:" (text 1521) or "load:" (text 1520).
    virtual void ShowLoadCaption(bool cycleTime) = 0;
    virtual void ShowLoad(const std::string& text) = 0;
    virtual void ShowMaxLoad(const std::string& text) = 0;
    virtual void ShowMinMax(const std::string& minText, const std::string& maxText) = 0;
    virtual void ShowSpace(const std::string& text) = 0;
    virtual void EnablePauseButton(bool enabled) = 0;
    virtual void ShowSubPage(MonitorSubPage page) = 0;
    // The tuning group box: shown (filled at the connection) and enabled.
    virtual bool TuningShown() = 0;
    virtual void EnableTuning(bool enabled) = 0;
    virtual bool HasOnlineSteps() = 0;
    virtual void RunOnlineAnalyse() = 0;
    // The live 2D image: 0, 1, 2 draw one, two, three layers; -2 releases
    // the cached picture, -3 also clears it.
    virtual void DrawLiveFieldImage(int mode) = 0;
    virtual void ScrollMainChart() = 0;
    // The first min(dim_y, 8) channel panels.
    virtual void SetChannelPanels(bool enabled, bool resetStatistics) = 0;
    // The 2D-plot and diagram menu entries.
    virtual void EnableViewMenus(bool enabled) = 0;
    // Ends a stream read's pending receive (time-out back to 2000 ms).
    virtual void EndStreamWait() = 0;
    // Drops what the sensor streamed that no listen has taken.
    virtual void DropStreamedInput() = 0;
    // Adds the archive folder to the linked archives.
    virtual void LinkArchive(const std::string& folderPath) = 0;
    // The end of a recording: labels back to "min:???", "max:???", "0",
    // "[max.:0]", "???" in black; the stop and pause buttons disabled (pause
    // released, text 1516), run and connect enabled, the tuning group enabled
    // when tuningEnabled.
    virtual void RestoreControls(bool tuningEnabled) = 0;
    virtual void SetMode(int mode) = 0;
};
