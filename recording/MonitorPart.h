#pragma once
// The main window's recording part: the recording control sheet
// (PageMonitor with its status, online-analysis and tuning sub-sheets and
// the four buttons that connect the port and start, pause and end a
// recording) and the diagram sheet (PageDiagram with the main chart and the
// eight channel panels). The main window creates it with the recording
// state it owns, puts its sheets into its page controls and calls it from
// its start-up, its page changes and its close query.
//
// A recording runs inside the run button's handler: the loop chosen by the
// settings returns only when the recording ends. The pause and stop buttons
// run while the loop waits (it handles pending messages) and only write the
// requested state and the stop flag, which the loop reads between passes.
// The loops plug in through RecordingLoops; a loop that is not there ends
// the recording at once.
#include "recording/Acquisition.h"
#include "recording/GraphControl.h"
#include "recording/LiveFieldImage.h"
#include "recording/RecordingState.h"
#include "workspace/FeaturePart.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CComPortQEL2;
class CDblVec;
class COnlineAnalysis;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class CMonitorPart : public CFeaturePart, public CRecordingHost {
public:
    static constexpr int ChannelCount = 8;
    static constexpr int StateStopped = CRecordingState::StateStopped;

    // The serial line the connect button opens, as the general options
    // choose it.
    struct PortChoice {
        int Port = 1;
        int Protocol = 2;
        int Handshake = 0;
        int Baud = 57600;
    };
    // What the part needs of the main window.
    struct Shell {
        std::function<void(int)> SetMode;
        std::function<void(const std::string&)> Vuz;
        std::function<PortChoice()> ChosenPort;
        // Fills the tuning sheet; true when the connected sensor has
        // settings to tune.
        std::function<bool()> FillTuningList;
    };
    // The recording loops, by storage: single files, the table, the archive.
    struct RecordingLoops {
        std::function<void()> RecordToSingleFile;
        std::function<void()> RecordToTable;
        std::function<void()> RecordToArchive;
    };

    CMonitorPart(CRecordingState& recording, Shell shell);
    ~CMonitorPart() override;
    CMonitorPart(const CMonitorPart&) = delete;
    CMonitorPart& operator=(const CMonitorPart&) = delete;

    // The start-up fill of the ring: six columns of two zeros.
    void ResetValueVectors();
    // Builds the eight channel panels on PageDiagram, each with the change
    // callback.
    void BuildGraphControls(const std::function<bool(int)>& changed);

    // Makes state the requested one and shows the current state's text, or
    // "current -> requested" while the loop has not taken it over.
    void ShowMonitorState(int state);
    // The button handlers.
    void Button_connectClick();
    void Button_MonitorRunClick();
    // fromCode: a loop's own call, which toggles the button first.
    void Button_MonitorPauseClick(bool fromCode = false);
    // Asks the running recording to end; without one the recording mode
    // ends at once.
    void Button_MonitorBreakClick();
    // The common end of every recording loop: the buttons as after a
    // stop, the current state stopped, the mode 0.
    void EndRecording();
    // Relabels the pause button for the live view: the table view's pause
    // also saves and clears.
    void SetPauseCaption(int visualisation);
    // Shows the online-analysis group of the live view: the 2D plot's for
    // the 2D views (1, 4, 5), the diagram's for 2, the table's for 3.
    void ShowOnlineAnalyseGroups(int visualisation);

    // With -1: re-applies the diagram settings to the charts.
    void AddDiagramValues(int line);
    // Rebuilds the online-analysis steps from the settings (false), or
    // refills the row of the step being edited (true).
    void RefreshOnlineAnalyse(bool onlyCurrentRow);
    // Evaluates the online analysis once; the recording loops call it with 1
    // in every displayed cycle of a diagram recording.
    void RunOnlineAnalyse(int mode);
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

    // CRecordingHost: the status table, the memo, messages.
    void ClearSensorStatus() override;
    void SetSensorStatus(int column, int row, const std::string& text) override;
    void MemoLine(const std::string& text) override;
    void Message(const std::string& text) override;
    std::string DateTimeText() override;
    void ProcessMessages() override;

    CRecordingState& Recording;
    CComPortQEL2* MainPort = nullptr;
    RecordingLoops Loops;
    // A recording loop runs (inside the run button's handler).
    bool LoopRunning = false;
    std::vector<std::unique_ptr<CGraphControl>> GraphControls;
    // The recording image on the 2D page; the main window makes it once its
    // view sheets exist.
    std::unique_ptr<CLiveFieldImage> LiveImage;

    QWidget* PageMonitor;
    QTabWidget* SubPagesMonitor;
    QWidget* PageSubMonitor_Status;
    QWidget* PageSubMonitor_OnlineAnalyse;
    QWidget* PageSubMonitor_Tuning;
    QLabel* Label_MonitorStatus;
    QLabel* Label_comportstring;
    // The one-line summary of the recording settings.
    QLabel* Label_Monitorstring;
    QPushButton* Button_MonitorConnect;
    QPushButton* Button_MonitorRun;
    // Stays down while paused.
    QPushButton* Button_MonitorPause;
    QPushButton* Button_MonitorBreak;
    QTableWidget* Table_MonitorSensorStatus;
    QGroupBox* GroupBox_OnlineAnalyse_2DPlot;
    QGroupBox* GroupBox_OnlineAnalyse_Diagram;
    QGroupBox* GroupBox_OnlineAnalyse_Table;
    // Leaves the recording mode; locked while a recording runs.
    std::function<void(bool)> EnableLeaveMode;
    // The online analysis with its table on PageSubMonitor_OnlineAnalyse.
    std::unique_ptr<COnlineAnalysis> OnlineAnalysis;

    QWidget* PageDiagram;
    QWidget* MainChart;
    // Closes the diagram of the open field.
    QPushButton* Button_Close_Diagram;

private:
    // The stream read waits for the device without end: the pause and stop
    // buttons end that wait.
    void EndStreamWait();

    Shell shell_;
};
