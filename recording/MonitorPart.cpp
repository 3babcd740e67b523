#include "recording/MonitorPart.h"
#include "recording/OnlineAnalysis.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"
#include "platform/DateTime.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCoreApplication>
#include <QGroupBox>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int kCloseTextId = 2105;
constexpr int kConnectTextId = 1506;
constexpr int kDisconnectTextId = 1507;
constexpr int kRunTextId = 1508;
constexpr int kBreakTextId = 1510;
constexpr int kPauseTextId = 1516;
constexpr int kResumeTextId = 1522;
constexpr int kPauseSaveClearTextId = 1565;
constexpr int kConnectFailedTextId = 1213;
constexpr int kBreakingTextId = 1229;
constexpr int kTableView = 3;
constexpr int kSingleFiles = 2;
constexpr int kStreamTrigger = 3;

std::string Text(int id)
{
    return Optionen ? Optionen->GetText(id) : std::string();
}
} // namespace

CMonitorPart::CMonitorPart(CRecordingState& recording, Shell shell)
    : Recording(recording), shell_(std::move(shell))
{
    PageMonitor = NewSheet("PageMonitor", 1501);
    SubPagesMonitor = new QTabWidget(PageMonitor);
    SubPagesMonitor->setObjectName("SubPagesMonitor");
    SubPagesMonitor->setGeometry(0, 0, 700, 150);
    PageSubMonitor_Status = NewSheet("PageSubMonitor_Status", 1511);
    PageSubMonitor_OnlineAnalyse = NewSheet("PageSubMonitor_OnlineAnalyse", 2200);
    PageSubMonitor_Tuning = NewSheet("PageSubMonitor_Tuning", 1574);
    SubPagesMonitor->addTab(PageSubMonitor_Status, QString());
    SubPagesMonitor->addTab(PageSubMonitor_OnlineAnalyse, QString());
    SubPagesMonitor->addTab(PageSubMonitor_Tuning, QString());
    Label_MonitorStatus = new QLabel(PageSubMonitor_Status);
    Label_MonitorStatus->setObjectName("Label_MonitorStatus");
    Label_MonitorStatus->setGeometry(4, 4, 200, 16);
    // The line settings of the main port, as the general options describe
    // them; enabled while the port is connected.
    Label_comportstring = new QLabel(PageSubMonitor_Status);
    Label_comportstring->setObjectName("Label_comportstring");
    Label_comportstring->setGeometry(210, 4, 390, 16);
    Label_comportstring->setEnabled(false);
    Table_MonitorSensorStatus = NewGrid(PageSubMonitor_Status, "Table_MonitorSensorStatus", 4, 2);
    Table_MonitorSensorStatus->setGeometry(4, 24, 600, 90);
    Table_MonitorSensorStatus->setRowCount(32);
    OnlineAnalysis = std::make_unique<COnlineAnalysis>(PageSubMonitor_OnlineAnalyse, COnlineAnalysis::Shell{
        [] { return Optionen ? &Optionen->OnlineAnalysisSteps : nullptr; },
        [] {
            if (Optionen)
                Optionen->Save(false);
        },
        // The channel panels do not show series of the main chart yet.
        [] { return nullptr; },
        [](int) { return nullptr; },
        [](int, bool) {},
    });

    // The online analysis of each live view has its own group.
    const char* groups[] = {"GroupBox_OnlineAnalyse_2DPlot", "GroupBox_OnlineAnalyse_Diagram",
                            "GroupBox_OnlineAnalyse_Table"};
    QGroupBox** groupBoxes[] = {&GroupBox_OnlineAnalyse_2DPlot, &GroupBox_OnlineAnalyse_Diagram,
                                &GroupBox_OnlineAnalyse_Table};
    for (int i = 0; i < 3; ++i) {
        *groupBoxes[i] = NewControl<QGroupBox>(PageSubMonitor_OnlineAnalyse, groups[i], 0, 610, 4, 90, 110);
        (*groupBoxes[i])->hide();
    }

    // The buttons above the sub-sheets.
    SubPagesMonitor->move(0, 60);
    Button_MonitorConnect = NewButton(PageMonitor, "Button_MonitorConnect", kConnectTextId, 4, 4, 140, 25);
    Button_MonitorRun = NewButton(PageMonitor, "Button_MonitorRun", kRunTextId, 150, 4, 140, 25);
    Button_MonitorRun->setEnabled(false);
    Button_MonitorPause = NewButton(PageMonitor, "Button_MonitorPause", kPauseTextId, 296, 4, 160, 25);
    Button_MonitorPause->setCheckable(true);
    Button_MonitorPause->setEnabled(false);
    Button_MonitorBreak = NewButton(PageMonitor, "Button_MonitorBreak", kBreakTextId, 462, 4, 140, 25);
    Button_MonitorBreak->setEnabled(false);
    Label_Monitorstring = new QLabel(PageMonitor);
    Label_Monitorstring->setObjectName("Label_Monitorstring");
    Label_Monitorstring->setGeometry(4, 34, 600, 20);
    QObject::connect(Button_MonitorConnect, &QPushButton::clicked, [this] { Button_connectClick(); });
    QObject::connect(Button_MonitorRun, &QPushButton::clicked, [this] { Button_MonitorRunClick(); });
    QObject::connect(Button_MonitorPause, &QPushButton::clicked, [this] { Button_MonitorPauseClick(); });
    QObject::connect(Button_MonitorBreak, &QPushButton::clicked, [this] { Button_MonitorBreakClick(); });

    PageDiagram = NewSheet("PageDiagram", 1601);
    MainChart = new QWidget(PageDiagram);
    MainChart->setObjectName("MainChart");
    MainChart->setGeometry(0, 25, 600, 400);
    Button_Close_Diagram = NewButton(PageDiagram, "Button_Close_Diagram", kCloseTextId, 0, 0, 100, 25);
}

CMonitorPart::~CMonitorPart() = default;

void CMonitorPart::ResetValueVectors()
{
    Recording.StartUpFill();
}

void CMonitorPart::BuildGraphControls(const std::function<bool(int)>& changed)
{
    GraphControls.clear();
    for (int channel = 0; channel < ChannelCount; ++channel)
        GraphControls.push_back(std::make_unique<CGraphControl>(PageDiagram, 0, channel, MainChart, channel + 1, changed));
}

void CMonitorPart::ShowMonitorState(int state)
{
    if (state < 0 || state >= CRecordingState::StateCount)
        return;
    CRecordingState::State& states = Recording.MonitorState;
    states.Requested = state;
    const int current = states.Current >= 0 && states.Current < CRecordingState::StateCount ? states.Current
                                                                                             : StateStopped;
    std::string text = Text(CRecordingState::StateTexts[current]);
    if (current != state)
        text += " -> " + Text(CRecordingState::StateTexts[state]);
    SetCaption(Label_MonitorStatus, text);
}

void CMonitorPart::Button_connectClick()
{
    Button_MonitorConnect->setEnabled(false);
    if (MainPort && !MainPort->Connected) {
        MainPort->SetDelayIfNoReceive(Optionen ? Optionen->DelayIfNoReceive : 20);
        const PortChoice choice = shell_.ChosenPort ? shell_.ChosenPort() : PortChoice {};
        if (MainPort->Connect(choice.Port, choice.Protocol, choice.Handshake, choice.Baud, nullptr, -1)) {
            Label_comportstring->setEnabled(true);
            SubPagesMonitor->setTabVisible(SubPagesMonitor->indexOf(PageSubMonitor_Tuning), true);
        } else {
            std::string message = Text(kConnectFailedTextId);
            // Why a real port could not be opened (no rights, busy) helps
            // the user more than the general text alone.
            if (!MainPort->ConnectErrorText().empty())
                message += "\r\n\r\n" + MainPort->ConnectErrorText();
            ShowMessage(message);
        }
    } else if (MainPort && MainPort->Disconnect()) {
        Label_comportstring->setEnabled(false);
    }
    const bool connected = MainPort && MainPort->Connected;
    if (connected)
        MainPort->SetShowErrors(false);
    const int textId = connected ? kDisconnectTextId : kConnectTextId;
    SetTag(Button_MonitorConnect, textId);
    SetCaption(Button_MonitorConnect, Text(textId));
    Button_MonitorRun->setEnabled(connected);
    Button_MonitorConnect->setEnabled(true);
    const bool tuning = connected && Optionen && Optionen->MonitorTrigger != kStreamTrigger && shell_.FillTuningList
                        && shell_.FillTuningList();
    QWidget* sheet = tuning ? PageSubMonitor_Tuning : PageSubMonitor_Status;
    if (SubPagesMonitor->currentWidget() != sheet)
        SubPagesMonitor->setCurrentWidget(sheet);
}

void CMonitorPart::Button_MonitorRunClick()
{
    Button_MonitorRun->setEnabled(false);
    Button_MonitorConnect->setEnabled(false);
    Button_MonitorBreak->setEnabled(true);
    if (shell_.SetMode)
        shell_.SetMode(1);
    Recording.MonitorState.Current = StateStopped;
    ShowMonitorState(StateStopped);
    if (EnableLeaveMode)
        EnableLeaveMode(false);
    const int visualisation = Optionen ? Optionen->Visualisation : 0;
    const int archiving = Optionen ? Optionen->EnableArchiv : 0;
    const std::function<void()>* loop = &Loops.RecordToArchive;
    if (archiving == kSingleFiles)
        loop = &Loops.RecordToSingleFile;
    else if (visualisation == kTableView)
        loop = &Loops.RecordToTable;
    // Any other view (one the settings dialog never stores either) records
    // into the archive.
    LoopRunning = true;
    if (*loop)
        (*loop)();
    else
        EndRecording();
    LoopRunning = false;
    if (EnableLeaveMode)
        EnableLeaveMode(true);
}

void CMonitorPart::Button_MonitorPauseClick(bool fromCode)
{
    if (fromCode)
        Button_MonitorPause->setChecked(!Button_MonitorPause->isChecked());
    if (Button_MonitorPause->isChecked()) {
        EndStreamWait();
        ShowMonitorState(CRecordingState::StatePaused);
        Button_MonitorPause->setEnabled(false);
        SetCaption(Button_MonitorPause, Text(kResumeTextId));
    } else {
        SetPauseCaption(Optionen ? Optionen->Visualisation : 0);
        ShowMonitorState(CRecordingState::StateResuming);
    }
}

void CMonitorPart::SetPauseCaption(int visualisation)
{
    const int textId = visualisation == kTableView ? kPauseSaveClearTextId : kPauseTextId;
    SetTag(Button_MonitorPause, textId);
    SetCaption(Button_MonitorPause, Text(textId));
}

void CMonitorPart::ShowOnlineAnalyseGroups(int visualisation)
{
    GroupBox_OnlineAnalyse_2DPlot->setVisible(visualisation == 1 || visualisation == 4 || visualisation == 5);
    GroupBox_OnlineAnalyse_Diagram->setVisible(visualisation == 2);
    GroupBox_OnlineAnalyse_Table->setVisible(visualisation == 3);
}

void CMonitorPart::Button_MonitorBreakClick()
{
    Recording.StopRequested = true;
    MemoLine(Text(kBreakingTextId) + DateTimeText());
    EndStreamWait();
    ShowMonitorState(StateStopped);
    if (!LoopRunning) {
        // No loop is there to take the request over.
        Recording.MonitorState.Current = StateStopped;
        Recording.StopRequested = false;
        ShowMonitorState(StateStopped);
        if (shell_.SetMode)
            shell_.SetMode(0);
    }
}

void CMonitorPart::EndRecording()
{
    Recording.StopRequested = false;
    Recording.AcquisitionRunning = false;
    Recording.MonitorState.Current = StateStopped;
    ShowMonitorState(StateStopped);
    Button_MonitorRun->setEnabled(MainPort && MainPort->Connected);
    Button_MonitorConnect->setEnabled(true);
    Button_MonitorBreak->setEnabled(false);
    Button_MonitorPause->setEnabled(false);
    Button_MonitorPause->setChecked(false);
    SetTag(Button_MonitorPause, kPauseTextId);
    SetCaption(Button_MonitorPause, Text(kPauseTextId));
    if (shell_.SetMode)
        shell_.SetMode(0);
}

void CMonitorPart::EndStreamWait()
{
    if (!MainPort || (Recording.MeasuringConfiguration & 0xF000) != Configuration::Stream)
        return;
    MainPort->EndPendingWait();
    MainPort->SetTimeout(kDefaultTimeoutMs);
}

void CMonitorPart::ClearSensorStatus()
{
    for (int row = 1; row < Table_MonitorSensorStatus->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            SetCell(Table_MonitorSensorStatus, column, row, "");
}

void CMonitorPart::SetSensorStatus(int column, int row, const std::string& text)
{
    if (row < 1 || column < 0 || column > 3)
        return;
    if (row >= Table_MonitorSensorStatus->rowCount())
        Table_MonitorSensorStatus->setRowCount(row + 1);
    SetCell(Table_MonitorSensorStatus, column, row, text);
}

void CMonitorPart::MemoLine(const std::string& text)
{
    if (shell_.Vuz)
        shell_.Vuz(text);
}

void CMonitorPart::Message(const std::string& text)
{
    ShowMessage(text);
}

std::string CMonitorPart::DateTimeText()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

void CMonitorPart::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void CMonitorPart::AddDiagramValues(int line)
{
    if (line != -1)
        return;
    LayoutDiagramPage();
}

void CMonitorPart::RefreshOnlineAnalyse(bool onlyCurrentRow)
{
    OnlineAnalysis->RefreshOnlineAnalyse(onlyCurrentRow);
}

void CMonitorPart::RunOnlineAnalyse(int mode)
{
    OnlineAnalysis->RunOnlineAnalyse(mode);
}

void CMonitorPart::LayoutDiagramPage()
{
    int top = 25;
    for (const auto& graph : GraphControls)
        if (graph->Panel->isVisibleTo(PageDiagram))
            top = std::max(top, graph->Panel->geometry().bottom() + 1);
    MainChart->setGeometry(0, top, std::max(0, PageDiagram->width()), std::max(0, PageDiagram->height() - top));
}

void CMonitorPart::PrepareSensorStatusTable()
{
    const int widths[] = {20, 75, 105, 800};
    for (int column = 0; column < 4; ++column)
        Table_MonitorSensorStatus->setColumnWidth(column, widths[column]);
    SetCell(Table_MonitorSensorStatus, 0, 0, "ID");
    SetCell(Table_MonitorSensorStatus, 1, 0, Optionen->GetText(1532));
    SetCell(Table_MonitorSensorStatus, 2, 0, Optionen->GetText(1533));
    SetCell(Table_MonitorSensorStatus, 3, 0, Optionen->GetText(1511));
}

void CMonitorPart::Prepare()
{
    SubPagesMonitor->setTabVisible(SubPagesMonitor->indexOf(PageSubMonitor_OnlineAnalyse), true);
    OnlineAnalysis->FillHeader();
    RefreshOnlineAnalyse(false);
}

void CMonitorPart::Start()
{
    ShowMonitorState(StateStopped);
    PrepareSensorStatusTable();
    AddDiagramValues(-1);
}

void CMonitorPart::Resized()
{
    LayoutDiagramPage();
}

void CMonitorPart::ClearDiagram()
{
    for (const auto& graph : GraphControls) {
        graph->Hide();
        graph->ValueSum = 0;
        graph->ValueCount = 0;
    }
    MainChart->setGeometry(0, 25, PageDiagram->width(), std::max(0, PageDiagram->height() - 25));
    AddDiagramValues(-1);
}

void CMonitorPart::ShowPortText(const std::string& text)
{
    if (Label_comportstring)
        SetCaption(Label_comportstring, text);
}

void CMonitorPart::LanguageChanged()
{
    ShowMonitorState(Recording.MonitorState.Requested);
    PrepareSensorStatusTable();
    SetCaption(Button_MonitorConnect, Text(GetTag(Button_MonitorConnect)));
    SetCaption(Button_MonitorPause, Text(Button_MonitorPause->isChecked() ? kResumeTextId : GetTag(Button_MonitorPause)));
}
