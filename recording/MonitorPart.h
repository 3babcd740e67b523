#pragma once
// The main window's recording part: the recording control sheet
// (PageMonitor with its status, online-analysis and tuning sub-sheets) and
// the diagram sheet (PageDiagram with the main chart and the eight channel
// panels), the recording state and the ring of the latest value vectors.
// The main window creates it, puts its sheets into its page controls and
// calls it from its start-up, its page changes and its close query.
// Online measurement itself is the recording subsystem's work; until it is
// in place no recording ever runs, so asking one to end ends it at once.
#include "recording/GraphControl.h"
#include "workspace/FeaturePart.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CDblVec;
class COnlineAnalysis;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class CMonitorPart : public CFeaturePart {
public:
    static constexpr int ValueVectorSlots = 300;
    static constexpr int ChannelCount = 8;
    // Recording states.
    static constexpr int StateStopped = 3;

    // setMode switches the main window's mode; vuz writes a line to the
    // communication vuz.
    CMonitorPart(std::function<void(int)> setMode, std::function<void(const std::string&)> vuz);
    ~CMonitorPart();
    CMonitorPart(const CMonitorPart&) = delete;
    CMonitorPart& operator=(const CMonitorPart&) = delete;

    // Empties the ring and puts six vectors of two zeros into its first
    // slots; the newest is slot 5.
    void ResetValueVectors();
    // Builds the eight channel panels on PageDiagram, each with the change
    // callback.
    void BuildGraphControls(const std::function<bool(int)>& changed);

    // Makes state the requested one and shows its text.
    void ShowMonitorState(int state);
    // With -1: re-applies the diagram settings to the charts.
    void AddDiagramValues(int line);
    // Rebuilds the online-analysis steps from the settings (false), or
    // refills the row of the step being edited (true).
    void RefreshOnlineAnalyse(bool onlyCurrentRow);
    // Evaluates the online analysis once; the recording loops call it with 1
    // in every displayed cycle of a diagram recording.
    void RunOnlineAnalyse(int mode);
    // Asks the running recording to end; without one the recording mode
    // ends at once.
    void Button_MonitorBreakClick();
    // Splits PageDiagram between the channel panels in use and MainChart.
    void LayoutDiagramPage();
    // Fills the status table's header.
    void PrepareSensorStatusTable();

    // The online-analysis sub-sheet with its table heads and steps.
    void Prepare() override;
    // The stopped state, the status table and the diagram settings.
    void Start() override;
    // The diagram page is split anew.
    void Resized() override;
    // The state text and the status table's header in the new language.
    void LanguageChanged() override;
    // Hides the channel panels with their sums and gives the main chart
    // the whole page below the buttons.
    void ClearDiagram();
    // The port the recording uses, as the general options show it.
    void ShowPortText(const std::string& text);

    bool RecordingRunning = false;
    // Requested and current recording state.
    int MonitorState[2] = {0, 0};
    int MonitorStateTexts[5] = {1512, 1513, 1514, 1515, 1546};
    std::array<CDblVec*, ValueVectorSlots> ValueVectors{};
    int ValueVectorIndex = 0;
    std::vector<std::unique_ptr<CGraphControl>> GraphControls;

    QWidget* PageMonitor;
    QTabWidget* SubPagesMonitor;
    QWidget* PageSubMonitor_Status;
    QWidget* PageSubMonitor_OnlineAnalyse;
    QWidget* PageSubMonitor_Tuning;
    QLabel* Label_MonitorState;
    QLabel* Label_comportstring;
    QTableWidget* Table_MonitorSensorStatus;
    // The online analysis with its table on PageSubMonitor_OnlineAnalyse.
    std::unique_ptr<COnlineAnalysis> OnlineAnalysis;

    QWidget* PageDiagram;
    QWidget* MainChart;
    // Closes the diagram of the open field.
    QPushButton* Button_Close_Diagram;

private:
    std::function<void(int)> setMode_;
    std::function<void(const std::string&)> vuz_;
};
