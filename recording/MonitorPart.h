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
#include "recording/ArchiveView.h"
#include "recording/GraphControl.h"
#include "recording/LiveFieldImage.h"
#include "recording/MonitorHost.h"
#include "recording/OnlineAnalysis.h"
#include "recording/RecordingState.h"
#include "workspace/FeaturePart.h"
#include "workspace/ModeHost.h"

#include <QPoint>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChart;
class CChartSeries;
class CComPortQEL2;
class CDataSetAcquisition;
class CDataSetDevice;
class CDblVec;
class CTrackBar;
class CTuningDevice;
class CTuningPage;
struct TuningSettings;
class CViewHost;
class CViewPages;
struct CDiagramChannelView;
class TStringGrid;
class CMessfeld;
class CMessfeldTable;
class QDialog;
class COnlineAnalysis;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QWidget;

class CMonitorPart : public CFeaturePart, public CArchiveRecordingView, public COnlineAnalysisHost {
public:
    static constexpr int ChannelCount = 8;
    static constexpr int StateStopped = CRecordingState::StateStopped;

    using PortChoice = CPortChoice;
    // The recording loops, by storage: single files, the table, the archive.
    struct RecordingLoops {
        std::function<void()> RecordToSingleFile;
        std::function<void()> RecordToTable;
        std::function<void()> RecordToArchive;
    };

    // Where tests stand in for the file system and the user: the free
    // bytes on the drive of a folder (1 when it does not exist), and a
    // dialog shown modally with its result (default exec).
    struct ViewHooks {
        std::function<unsigned long long(const std::string&)> FreeBytes;
        std::function<int(QDialog&)> ExecDialog;
    };

    // modes: the main window's mode; host: its memo, port choice, open
    // field, report menu and linked archives.
    CMonitorPart(CRecordingState& recording, CModeHost& modes, CMonitorHost& host);
    ~CMonitorPart() override;
    CMonitorPart(const CMonitorPart&) = delete;
    CMonitorPart& operator=(const CMonitorPart&) = delete;

    // The main window the diagram's close button reports to.
    void SetViewHost(CViewHost* host) { viewHost_ = host; }
    // The recording control sheet, the diagram sheet.
    void PlaceSheets(CSheetHost& host) override;
    bool ClosesView(const QObject* control, FeatureSheet sheet) const override;
    // Closes the diagram of the open field as its close button does.
    void CloseDiagramView();
    // Channel panel n as the offline analysis reads it; false when there is
    // no such panel.
    bool ReadDiagramChannel(int channel, CDiagramChannelView& view) const;
    // Channel panel n shows the newest of a whole stored series and its mean;
    // nothing where there is no such panel.
    void ShowStoredChannelValues(int channel, const std::vector<double>& readings);
    // The recording image goes on the views' 2D sheet (once those exist).
    void ShowRecordingImageOn(CViewPages& views);
    // The recording image: drawn whole (layers as DrawFieldImage), or after
    // new lines (code as DrawLiveFieldImage). Nothing before
    // ShowRecordingImageOn.
    void DrawRecordingImage(int layers, const CLiveFieldImage::Settings& settings);
    void DrawRecordingLines(int code, const CLiveFieldImage::Settings& settings);

    // The start-up fill of the ring: six columns of two zeros.
    void ResetValueVectors();
    // Builds the eight channel panels on PageDiagram, each with the change
    // callback.
    void BuildGraphControls(const std::function<bool(int)>& changed);

    // Makes state the requested one and shows the current state's text, or
    // "current -> requested" while the loop has not taken it over.
    void ShowMonitorState(int state) override;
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

    // Trims the series to the settings' point count and time range and
    // moves the time axis and the limit lines; reference -1 (from the menus)
    // takes the first channel shown in the main chart, r >= 1 the channel
    // r - 1. True when values were added (r >= 1).
    bool AddDiagramValues(int reference);
    // Shows the newest value vector of the ring in the channel panels and
    // trims the charts (after every cycle of a diagram recording).
    void ScrollMainChart() override;
    // Channels the page shows: the recording's sensors, the measured rows
    // of an open time-related field, or none (-1: nothing is laid out).
    int DiagramChannelCount() const;
    // The series of a channel of the main chart (null outside 0 to 7).
    CChartSeries* ChannelSeries(int channel) const;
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
    // Label3 names what Label_MonitorAuslastung shows: the cycle time
    // (untimed recording) or the load; it keeps that after a language switch.
    void ShowCycleTiming(bool cycleTime);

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
    // Fills the tuning sheet instead of the part's own fill (tests); true
    // when the connected sensor has settings to tune.
    std::function<bool()> TuningListFill;
    // A recording loop runs (inside the run button's handler).
    bool LoopRunning = false;
    ViewHooks Views;
    // The field and the table of the table recording; they stay after the
    // recording (the user looks at them) until a new one replaces them or
    // the save dialog deletes them. Both are freed through
    // DropRecordedField only.
    std::unique_ptr<CMessfeld> RecordedField;
    std::unique_ptr<CMessfeldTable> RecordedTable;
    // Frees the recorded table and then its field: the table hands its
    // changes over to the field as it goes. The save dialog lets go of both
    // first.
    void DropRecordedField();
    std::vector<std::unique_ptr<CGraphControl>> GraphControls;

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
    // The loops' status: load or cycle time with its caption and maximum,
    // the next file, the value range and the space left.
    QLabel* Label3;
    QLabel* Label_MonitorAuslastung;
    QLabel* Label_MonitorMaxAuslastung;
    QLabel* Label_Archivefile;
    QLabel* Label_Min;
    QLabel* Label_Max;
    QLabel* Label_Space;
    // The free bytes of the folder's drive through the hook, else the file
    // system's (1 when the folder does not exist).
    unsigned long long FreeBytes(const std::string& folder) const;
    // The memo line of a text id followed by the date and time.
    void MemoText(int textId);
    // The loops' status at rest: no range, no load, the next file in black
    // (its text unless given).
    void ResetLoopLabels(const char* nextFile = nullptr);
    // The online-analysis sheet: one group per kind of live view, each
    // filling the sheet, shown for its visualisation; the diagram's holds
    // the step table. Label5 asks for a visualisation while none is shown.
    QGroupBox* GroupBox_OnlineAnalyse_2DPlot;
    QGroupBox* GroupBox_OnlineAnalyse_Diagram;
    QGroupBox* GroupBox_OnlineAnalyse_Table;
    QLabel* Label5;
    // The online analysis with its table in GroupBox_OnlineAnalyse_Diagram.
    std::unique_ptr<COnlineAnalysis> OnlineAnalysis;

    QWidget* PageDiagram;
    CChart* MainChart;
    // Closes the diagram of the open field.
    QPushButton* Button_Close_Diagram;
    // Opens the report menu for the main chart.
    QPushButton* Button_Diagram_Export;
    // The channels' curves (Series1 to Series8) and the limit lines of the
    // main chart; owned here, shown by the main chart or a panel's chart.
    std::array<std::unique_ptr<CChartSeries>, ChannelCount> ChannelSeriesList;
    std::unique_ptr<CChartSeries> Series_allrange_down;
    std::unique_ptr<CChartSeries> Series_allrange_up;
    std::unique_ptr<CChartSeries> Series_range_down;
    std::unique_ptr<CChartSeries> Series_range_up;
    // The time the diagram's axis starts at (days); set on the first use.
    double TimeOrigin = 0.0;
    bool TimeOriginSet = false;

    // The stream read waits for the device without end: the pause and stop
    // buttons (and a paused loop) end that wait.
    void EndStreamWait() override;
    void DropStreamedInput() override;

    // The archive recording: the sensor check, the ring, the archive folder
    // and its files, cycle by cycle until it is stopped.
    void RecordToArchive();
    // Fills the tuning sheet from the connected sensor; true when its group
    // shows (the sensor has a period to tune).
    bool FillTuningList();
    // Writes a period changed on the tuning sheet to the sensor.
    bool ReadTuningChanges();
    // The monitor's settings the tuning sheet is filled for.
    TuningSettings CurrentTuningSettings() const;
    // The sensor rows' coefficients and the range flag of the recording
    // settings dialog.
    static AbcCoefficients Coefficients();

    // The tuning sheet: one sensor's measurement period as material
    // velocity.
    QWidget* GroupBox_TuningSingleMC;
    TStringGrid* StringGrid_TuningList;
    CTrackBar* TrackBar_TuningValue;
    QLabel* Label_TuningValue;
    QLabel* Label_TuningName;
    // Why the tuning page shows no list.
    QLabel* Label_TuningReason;
    // Made with the main port (null until the first connection).
    std::unique_ptr<CTuningPage> Tuning;

    // COnlineAnalysisHost: the settings' steps, the main chart and the
    // channel panels.
    TStringList* StepTexts() override;
    void SaveSteps() override;
    CChart* DiagramChart() override { return MainChart; }
    CChartSeries* ChannelCurve(int channel) override { return ChannelSeries(channel); }
    void SetChannelAlarm(int channel, bool on) override;

    // CArchiveRecordingView: what the archive loop shows and switches.
    void ShowNextArchiveFile(const std::string& text, ArchiveLabelColour colour) override;
    void PrepareView(int visualisation, std::vector<std::string>& channelNames,
                     std::vector<std::string>& channelUnits) override;
    std::string ProfileText() override;
    void ShowLoadCaption(bool cycleTime) override;
    void ShowLoad(const std::string& text) override;
    void ShowMaxLoad(const std::string& text) override;
    void ShowMinMax(const std::string& minText, const std::string& maxText) override;
    void ShowSpace(const std::string& text) override;
    void EnablePauseButton(bool enabled) override;
    void ShowSubPage(MonitorSubPage page) override;
    bool TuningShown() override;
    void EnableTuning(bool enabled) override;
    bool HasOnlineSteps() override;
    void RunOnlineAnalyse() override { RunOnlineAnalyse(1); }
    void DrawLiveFieldImage(int mode) override;
    void SetChannelPanels(bool enabled, bool resetStatistics) override;
    void EnableViewMenus(bool enabled) override;
    void LinkArchive(const std::string& folderPath) override;
    void RestoreControls(bool tuningEnabled) override;
    void SetMode(int mode) override;

private:
    void BuildTuningSheet();
    // The recording buttons at rest: run (with a connected port) and
    // connect enabled, pause released with its text, stop disabled.
    void RestoreButtons();
    // The tuning page and the archive acquisition on the main port, made
    // once the port is there.
    void MakePortUsers();
    int WindowMode() const { return modes_.WindowMode(); }
    void BuildMainChart();
    // Splits PageDiagram as LayoutDiagramPage does; resetMeans also starts
    // the panels' running means anew (a new layout, not a new size).
    void PlaceDiagram(bool resetMeans);
    // Lays the diagram page out whenever its size changes.
    QPointer<QObject> diagramFollower_;
    // The limit lines from origin to end at the settings' limits.
    void RebuildLimitLines(double origin, double end);

    CModeHost& modes_;
    CMonitorHost& host_;

public:
    // The main window as the recording loops reach it.
    CMonitorHost& Host() const { return host_; }
    CViewHost* viewHost_ = nullptr;
    // The recording image on the 2D page.
    std::unique_ptr<CLiveFieldImage> liveImage_;
    std::unique_ptr<CTuningDevice> tuningDevice_;
    CComPortQEL2* portUsersOf_ = nullptr;
    // One acquisition for the program run: the block read's flags last
    // across recordings.
    std::unique_ptr<CDataSetDevice> dataSetDevice_;
    // The ring line the live diagram showed last (lines taken then, slot).
    struct ShownLine {
        long long taken = 0;
        int slot = -1;
        bool operator==(const ShownLine&) const = default;
    };
    ShownLine lastShown_;
    std::unique_ptr<CDataSetAcquisition> dataSets_;
};
