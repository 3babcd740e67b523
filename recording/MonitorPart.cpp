#include "recording/MonitorPart.h"
#include "recording/OnlineAnalysis.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "modules/DblVec.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>

namespace {
constexpr int kCloseTextId = 2105;
}

CMonitorPart::CMonitorPart(std::function<void(int)> setMode, std::function<void(const std::string&)> vuz)
    : setMode_(std::move(setMode)), vuz_(std::move(vuz))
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
    Label_MonitorState = new QLabel(PageSubMonitor_Status);
    Label_MonitorState->setObjectName("Label_MonitorState");
    Label_MonitorState->setGeometry(4, 4, 200, 16);
    // The line settings of the main port, as the general options describe
    // them; enabled while the port is connected.
    Label_comportstring = new QLabel(PageSubMonitor_Status);
    Label_comportstring->setObjectName("Label_comportstring");
    Label_comportstring->setGeometry(210, 4, 390, 16);
    Label_comportstring->setEnabled(false);
    Table_MonitorSensorStatus = NewGrid(PageSubMonitor_Status, "Table_MonitorSensorStatus", 4, 2);
    Table_MonitorSensorStatus->setGeometry(4, 24, 600, 90);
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

    PageDiagram = NewSheet("PageDiagram", 1601);
    MainChart = new QWidget(PageDiagram);
    MainChart->setObjectName("MainChart");
    MainChart->setGeometry(0, 25, 600, 400);
    Button_Close_Diagram = NewButton(PageDiagram, "Button_Close_Diagram", kCloseTextId, 0, 0, 100, 25);
}

CMonitorPart::~CMonitorPart()
{
    for (CDblVec*& vector : ValueVectors) {
        delete vector;
        vector = nullptr;
    }
}

void CMonitorPart::ResetValueVectors()
{
    for (CDblVec*& vector : ValueVectors) {
        delete vector;
        vector = nullptr;
    }
    for (int i = 0; i <= 5; ++i)
        ValueVectors[i] = new CDblVec(2, 0.0);
    ValueVectorIndex = 5;
}

void CMonitorPart::BuildGraphControls(const std::function<bool(int)>& changed)
{
    GraphControls.clear();
    for (int channel = 0; channel < ChannelCount; ++channel)
        GraphControls.push_back(std::make_unique<CGraphControl>(PageDiagram, 0, channel, MainChart, channel + 1, changed));
}

void CMonitorPart::ShowMonitorState(int state)
{
    if (state < 0 || state > 4)
        return;
    MonitorState[0] = state;
    SetCaption(Label_MonitorState, Optionen ? Optionen->GetText(MonitorStateTexts[state]) : "");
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

void CMonitorPart::Button_MonitorBreakClick()
{
    MonitorState[0] = StateStopped;
    if (RecordingRunning)
        return; // the recording loop ends the mode when it stops
    ShowMonitorState(StateStopped);
    if (setMode_)
        setMode_(0);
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
    ShowMonitorState(MonitorState[0]);
    PrepareSensorStatusTable();
}
