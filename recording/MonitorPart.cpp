/*
 * Holds the recording page, with its buttons and sub-sheets, and the diagram page with the main
 * chart and one panel per channel. Connecting opens the main port and may read the tuning list;
 * running picks one function from Loops and calls it within the click. Buttons and loop share the
 * object Recording, where a stop is a request and MonitorState keeps the requested state beside
 * the current one. ScrollMainChart takes the newest column of the ring to the panels, then
 * AddDiagramValues trims the curves and moves the limit lines. The panels exist only after
 * BuildGraphControls; before that the channel methods find none.
 */
#include "recording/MonitorPart.h"
#include "recording/TuningPage.h"
#include "recording/OnlineAnalysis.h"
#include "analysis/DiagramChannelView.h"
#include "views/ViewHost.h"
#include "recording/SingleFileRecording.h"
#include "recording/TableRecording.h"
#include "recording/MonitorControlForm.h"
#include "views/MessfeldTable.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "device/ComPortQEL2.h"
#include "modules/DblVec.h"
#include "platform/BusyControl.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/PageTabs.h"
#include "platform/ResizeFollower.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <QGridLayout>
#include <QGroupBox>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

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
// These constants are not text ids but values to compare with: kTableView with Visualisation,
// kSingleFiles with EnableArchiv, kStreamTrigger with MonitorTrigger and kRecordMode with the
// window mode. The first three must agree with what the settings dialog stores.
constexpr int kTableView = 3;
constexpr int kSingleFiles = 2;
constexpr int kStreamTrigger = 3;
constexpr int kDiagramExportTextId = 1632;
constexpr int kRecordMode = 1;
constexpr int kOnlineDiagramTextId = 2201;
constexpr int kOnline2DPlotTextId = 2202;
constexpr int kOnlineTableTextId = 2203;
constexpr int kChooseVisualisationTextId = 2204;
// The colours of the channels' curves.
// The class library's green and gray: darker than Qt's colours of these
// names, and stored as such in a channel's settings entry.
const QColor kGreen(0, 128, 0);
const QColor kGray(128, 128, 128);
// Indexed by channel. If ChannelCount grows, colours have to be added here, because array elements
// without an initialiser would be invalid colours.
const QColor kChannelColours[CMonitorPart::ChannelCount] = {Qt::red,   kGreen, Qt::yellow,  Qt::blue,
                                                            Qt::white, kGray,  Qt::magenta, QColor(0, 128, 128)};

// Gives an empty text while there are no settings, so that captions can be set at that stage too.
std::string Text(int id)
{
    return Optionen ? Optionen->GetText(id) : std::string();
}
} // namespace

// Creates both pages with their controls, but not the channel panels: those need a callback and
// come with BuildGraphControls. Prepare and Start later fill in the state, the headings and the
// limit lines.
CMonitorPart::CMonitorPart(CRecordingState& recording, CModeHost& modes, CMonitorHost& host)
    : Recording(recording), modes_(modes), host_(host)
{
    PageMonitor = NewSheet("PageMonitor", 1501);
    // The buttons above the sub-sheets, made first: Tab reaches them before
    // the sub-sheets below, as the screen shows them.
    Button_MonitorConnect = NewButton(PageMonitor, "Button_MonitorConnect", kConnectTextId, 4, 4, 140, 25);
    Button_MonitorRun = NewButton(PageMonitor, "Button_MonitorRun", kRunTextId, 150, 4, 140, 25);
    // At first only Connect can be used. Button_connectClick enables Run once the port is
    // connected, and Run enables Break.
    Button_MonitorRun->setEnabled(false);
    Button_MonitorPause = NewButton(PageMonitor, "Button_MonitorPause", kPauseTextId, 296, 4, 160, 25);
    // The checked state is the pause itself; the click handler and LanguageChanged both read it
    // from the button.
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

    SubPagesMonitor = new QTabWidget(PageMonitor);
    SubPagesMonitor->setObjectName("SubPagesMonitor");
    SubPagesMonitor->setGeometry(0, 60, 700, 150);
    PageSubMonitor_Status = NewSheet("PageSubMonitor_Status", 1511);
    PageSubMonitor_OnlineAnalyse = NewSheet("PageSubMonitor_OnlineAnalyse", 2200);
    PageSubMonitor_Tuning = NewSheet("PageSubMonitor_Tuning", 1574);
    SubPagesMonitor->addTab(PageSubMonitor_Status, QString());
    SubPagesMonitor->addTab(PageSubMonitor_OnlineAnalyse, QString());
    SubPagesMonitor->addTab(PageSubMonitor_Tuning, QString());
    // The state takes a line of its own over the sensor table: a change
    // ("stopped -> initialising") reads whole in either language.
    Label_MonitorStatus = new QLabel(PageSubMonitor_Status);
    Label_MonitorStatus->setObjectName("Label_MonitorStatus");
    Label_MonitorStatus->setGeometry(4, 4, 400, 16);
    // The line settings of the main port, as the general options describe
    // them; enabled while the port is connected.
    Label_comportstring = new QLabel(PageSubMonitor_Status);
    Label_comportstring->setObjectName("Label_comportstring");
    Label_comportstring->setGeometry(4, 22, 400, 16);
    Label_comportstring->setEnabled(false);
    Table_MonitorSensorStatus = NewGrid(PageSubMonitor_Status, "Table_MonitorSensorStatus", 4, 2);
    Table_MonitorSensorStatus->setGeometry(4, 40, 400, 74);
    // Row 0 is the heading. SetSensorStatus adds rows when a sensor needs one beyond these.
    Table_MonitorSensorStatus->setRowCount(32);
    // With text id 0 the label gets no caption here, as it is meant for a value and not for a
    // fixed text. Labels that are only captions are created without keeping the pointer.
    const auto statusLabel = [this](const char* name, int textId, int left, int top, int width) {
        auto* label = NewControl<QLabel>(PageSubMonitor_Status, name, textId, left, top, width, 16);
        if (textId && Optionen)
            SetCaption(label, Optionen->GetText(textId));
        return label;
    };
    Label3 = statusLabel("Label3", 1520, 410, 4, 110);
    Label_MonitorAuslastung = statusLabel("Label_MonitorAuslastung", 0, 520, 4, 50);
    Label_MonitorMaxAuslastung = statusLabel("Label_MonitorMaxAuslastung", 0, 570, 4, 120);
    statusLabel("Label_ArchivefileCaption", 1539, 410, 22, 280);
    Label_Archivefile = statusLabel("Label_Archivefile", 0, 410, 40, 280);
    statusLabel("Label_RangeCaption", 1547, 410, 58, 100);
    Label_Min = statusLabel("Label_Min", 0, 510, 58, 90);
    Label_Max = statusLabel("Label_Max", 0, 600, 58, 90);
    statusLabel("Label_SpaceCaption", 1548, 410, 76, 280);
    Label_Space = statusLabel("Label_Space", 0, 410, 94, 280);

    // The online analysis of each live view has its own group, each filling
    // the sheet, one over the other; the label lies beneath them.
    auto* onlineSheet = new QGridLayout(PageSubMonitor_OnlineAnalyse);
    onlineSheet->setContentsMargins(0, 0, 0, 0);
    Label5 = NewControl<QLabel>(PageSubMonitor_OnlineAnalyse, "Label5", kChooseVisualisationTextId);
    SetCaption(Label5, Text(kChooseVisualisationTextId));
    Label5->setContentsMargins(6, 8, 6, 0);
    onlineSheet->addWidget(Label5, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    // The address of the member pointer lets the loop below create a group and assign it to its
    // member in one step. All three start hidden and lie in the same grid cell as Label5, so
    // ShowOnlineAnalyseGroups switches between them by visibility alone.
    const struct {
        const char* name;
        int textId;
        QGroupBox** box;
    } groups[] = {{"GroupBox_OnlineAnalyse_2DPlot", kOnline2DPlotTextId, &GroupBox_OnlineAnalyse_2DPlot},
                  {"GroupBox_OnlineAnalyse_Diagram", kOnlineDiagramTextId, &GroupBox_OnlineAnalyse_Diagram},
                  {"GroupBox_OnlineAnalyse_Table", kOnlineTableTextId, &GroupBox_OnlineAnalyse_Table}};
    for (const auto& group : groups) {
        *group.box = NewControl<QGroupBox>(PageSubMonitor_OnlineAnalyse, group.name, group.textId);
        SetCaption(*group.box, Text(group.textId));
        (*group.box)->hide();
        onlineSheet->addWidget(*group.box, 0, 0);
    }
    // The diagram's group: the step table, its two buttons beside it.
    OnlineAnalysis = std::make_unique<COnlineAnalysis>(GroupBox_OnlineAnalyse_Diagram, *this);
    // The table takes the spare width through its stretch of 1, and the stretch after the buttons
    // keeps them at the top.
    auto* steps = new QHBoxLayout(GroupBox_OnlineAnalyse_Diagram);
    steps->setContentsMargins(2, 0, 2, 0);
    steps->addWidget(OnlineAnalysis->OnlineAnalyseMethode_Table, 1);
    auto* stepButtons = new QVBoxLayout;
    stepButtons->addWidget(OnlineAnalysis->Button_AddOnlineAnalyseMethode);
    stepButtons->addWidget(OnlineAnalysis->Button_RemoveOnlineAnalyseMethode);
    stepButtons->addStretch(1);
    steps->addLayout(stepButtons);

    // The loops are replaceable functions, one for each way of recording. The first two create a
    // new recorder object for each run, so nothing kept in that object passes from one recording
    // to the next.
    Loops.RecordToSingleFile = [this] { CSingleFileRecording(*this).Run(); };
    Loops.RecordToTable = [this] { CTableRecording(*this).Run(); };
    Loops.RecordToArchive = [this] { RecordToArchive(); };
    BuildTuningSheet();

    PageDiagram = NewSheet("PageDiagram", 1601);
    BuildMainChart();
    // A resize must leave the means of the panels alone, hence false.
    diagramFollower_ = FollowResize(PageDiagram, [this] { PlaceDiagram(false); });
    Button_Close_Diagram = NewButton(PageDiagram, "Button_Close_Diagram", kCloseTextId, 0, 0, 100, 25);
    QObject::connect(Button_Close_Diagram, &QPushButton::clicked, Button_Close_Diagram, [this] { CloseDiagramView(); });
    Button_Diagram_Export = NewButton(PageDiagram, "Button_Diagram_Export", kDiagramExportTextId, 104, 0, 200, 25);
    // Passes the screen position of the button's lower left corner; the right click on the chart
    // passes the mouse position instead.
    QObject::connect(Button_Diagram_Export, &QPushButton::clicked, [this] {
        host_.OfferForReport(MainChart, Button_Diagram_Export->mapToGlobal(QPoint(0, Button_Diagram_Export->height())));
    });
}

// Hands out the list inside the settings and not a copy, so what the caller changes there is
// stored by SaveSteps. Null without settings.
TStringList* CMonitorPart::StepTexts()
{
    return Optionen ? &Optionen->OnlineAnalysisSteps : nullptr;
}

void CMonitorPart::SaveSteps()
{
    if (Optionen)
        Optionen->Save(false);
}

// Channels count from 0 and are checked against the panels that exist, so a call before
// BuildGraphControls is ignored.
void CMonitorPart::SetChannelAlarm(int channel, bool on)
{
    if (channel >= 0 && channel < static_cast<int>(GraphControls.size()))
        GraphControls[static_cast<size_t>(channel)]->SetAlarm(on);
}

void CMonitorPart::PlaceSheets(CSheetHost& host)
{
    host.PlaceSheet(FeatureSheet::Monitor, PageMonitor);
    host.PlaceSheet(FeatureSheet::Diagram, PageDiagram);
}

// Of the sheets of this part only the diagram has a close button, so the answer is false for the
// others whatever the control is.
bool CMonitorPart::ClosesView(const QObject* control, FeatureSheet sheet) const
{
    return sheet == FeatureSheet::Diagram && control == Button_Close_Diagram;
}

void CMonitorPart::CloseDiagramView()
{
    if (viewHost_)
        viewHost_->CloseFieldView(Button_Close_Diagram);
}

void CMonitorPart::ShowStoredChannelValues(int channel, const std::vector<double>& readings)
{
    if (channel >= 0 && channel < static_cast<int>(GraphControls.size()))
        GraphControls[static_cast<size_t>(channel)]->ShowStoredValues(readings);
}

// Copies the curve and the display state of a channel into view; false means that the channel has
// no panel and view was not touched. If the panel has no series, X, Y, Chart and Colour keep what
// the caller put in, so a fresh view should be passed.
bool CMonitorPart::ReadDiagramChannel(int channel, CDiagramChannelView& view) const
{
    if (channel < 0 || channel >= static_cast<int>(GraphControls.size()))
        return false;
    const CGraphControl& panel = *GraphControls[static_cast<size_t>(channel)];
    if (const CChartSeries* series = panel.Series) {
        view.X.clear();
        view.Y.clear();
        view.X.reserve(static_cast<size_t>(series->Count()));
        view.Y.reserve(static_cast<size_t>(series->Count()));
        for (int p = 0; p < series->Count(); ++p) {
            view.X.push_back(series->XValue(p));
            view.Y.push_back(series->YValue(p));
        }
        view.Chart = series->ParentChart();
        view.Colour = series->SeriesColor();
    }
    // A channel counts as shown by the mode chosen in its panel, whether or not its curve holds
    // points.
    view.Shown = panel.ModeBox->currentIndex() != CGraphControl::ModeNone;
    view.Name = ::GetText(static_cast<const QObject*>(panel.NameEdit));
    return true;
}

// The two drawing methods below do nothing until this was called. Another call replaces the image
// object, and drawing then goes to the new pages.
void CMonitorPart::ShowRecordingImageOn(CViewPages& views)
{
    liveImage_ = std::make_unique<CLiveFieldImage>(Recording, views);
}

void CMonitorPart::DrawRecordingImage(int layers, const CLiveFieldImage::Settings& settings)
{
    if (liveImage_)
        liveImage_->DrawFieldImage(layers, settings);
}

void CMonitorPart::DrawRecordingLines(int code, const CLiveFieldImage::Settings& settings)
{
    if (liveImage_)
        liveImage_->DrawLiveFieldImage(code, settings);
}

// Creates the channel curves and the four limit lines once. The chart is given plain pointers
// while the members of this class own the series, so a series must not be released while the chart
// still uses it.
void CMonitorPart::BuildMainChart()
{
    MainChart = new CChart(PageDiagram);
    MainChart->setObjectName("MainChart");
    MainChart->setGeometry(0, 25, 600, 400);
    MainChart->TopAxis().SetVisible(false);
    MainChart->RightAxis().SetVisible(false);
    for (int channel = 0; channel < ChannelCount; ++channel) {
        auto series = std::make_unique<CChartSeries>(SeriesKind::Line, kChannelColours[channel]);
        // The x values are date-times counted in days, so one hour is 1/24; the limits in
        // AddDiagramValues are calculated on this basis.
        series->SetXDateTime(true);
        series->SetTitle("Series" + std::to_string(channel + 1));
        if (channel == ChannelCount - 1)
            series->SetValueFormat("#,##0.#");
        MainChart->AddSeries(series.get());
        ChannelSeriesList[static_cast<size_t>(channel)] = std::move(series);
    }
    // Makes a limit line and returns it to be owned by the caller. With marker set it is dotted
    // with red circles. It starts inactive and appears when a limit is drawn.
    auto limit = [this](const char* name, QColor colour, bool marker) {
        auto series = std::make_unique<CChartSeries>(SeriesKind::Line, colour);
        series->SetTitle(name);
        series->SetXDateTime(true);
        if (marker) {
            series->SetPenStyle(Qt::DotLine);
            CChartSeries::Pointer pointer;
            pointer.Style = PointerStyle::Circle;
            pointer.Color = Qt::red;
            series->SetPointers(pointer);
        }
        series->SetActive(false);
        MainChart->AddSeries(series.get());
        return series;
    };
    Series_allrange_down = limit("Series_allrange_down", kGray, false);
    Series_allrange_up = limit("Series_allrange_up", kGray, false);
    Series_range_down = limit("Series_range_down", Qt::red, true);
    Series_range_up = limit("Series_range_up", Qt::red, true);
    // A right click offers the chart to the reports.
    MainChart->OnMouseDown = [this](const ChartMouse& mouse) {
        if (mouse.Button == Qt::RightButton)
            host_.OfferForReport(MainChart, MainChart->mapToGlobal(mouse.Pos));
    };
}

// Gives null outside the range of channels; loops that stay below ChannelCount use the result
// without testing it.
CChartSeries* CMonitorPart::ChannelSeries(int channel) const
{
    if (channel < 0 || channel >= ChannelCount)
        return nullptr;
    return ChannelSeriesList[static_cast<size_t>(channel)].get();
}

CMonitorPart::~CMonitorPart()
{
    // The page may outlive the part: its layout no longer calls back.
    delete diagramFollower_.data();
    DropRecordedField();
}

// The control form is asked to let go while both objects still exist, because it is handed their
// addresses.
void CMonitorPart::DropRecordedField()
{
    if (MonitorControlForm)
        MonitorControlForm->LetGo(RecordedField.get(), RecordedTable.get());
    // The table view writes into the field until its end: it goes first.
    RecordedTable.reset();
    RecordedField.reset();
}

void CMonitorPart::ResetValueVectors()
{
    Recording.StartUpFill();
}

// Replaces all panels; the old ones are destroyed first. Each panel is tied to the curve of its
// channel and shares the callback changed. Sibling searches the list at the time of the call, so
// while this loop is still running a panel finds only those added before it.
void CMonitorPart::BuildGraphControls(const std::function<bool(int)>& changed)
{
    GraphControls.clear();
    for (int channel = 0; channel < ChannelCount; ++channel) {
        auto panel = std::make_unique<CGraphControl>(PageDiagram, 0, channel, MainChart, ChannelSeries(channel), changed);
        panel->WindowMode = [this] { return WindowMode(); };
        panel->Sibling = [this](int other) {
            return other >= 0 && other < static_cast<int>(GraphControls.size())
                       ? GraphControls[static_cast<size_t>(other)].get()
                       : nullptr;
        };
        GraphControls.push_back(std::move(panel));
    }
}

// Stores the requested state and shows it beside the current one, which is not changed here. With
// Current stopped and a request to pause, the label reads "stopped -> paused" in the interface
// language; once the caller has set Current and calls again, one text remains. A state out of
// range is ignored, and an invalid Current is shown as stopped.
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

// One button for both directions: it connects a port that is not connected and otherwise
// disconnects it. Afterwards the captions, the Run button and the tuning group are set from the
// result, and the sub-sheet is chosen by whether a tuning list could be read.
void CMonitorPart::Button_connectClick()
{
    GreyWhileBusy(Button_MonitorConnect);
    if (MainPort && !MainPort->Connected) {
        MainPort->SetDelayIfNoReceive(Optionen ? Optionen->DelayIfNoReceive : 20);
        const PortChoice choice = host_.ChosenPort();
        if (MainPort->Connect(choice.Port, choice.Protocol, choice.Handshake, choice.Baud, nullptr, -1)) {
            Label_comportstring->setEnabled(true);
            ShowTab(SubPagesMonitor, SubPagesMonitor->indexOf(PageSubMonitor_Tuning), true);
        } else {
            std::string message = Text(kConnectFailedTextId);
            // Why a real port could not be opened (no rights, busy) helps
            // the user more than the general text alone.
            // In the language of the interface, as the program's texts.
            const bool german = GermanInterface();
            if (!MainPort->ConnectErrorText(german).empty())
                message += "\r\n\r\n" + MainPort->ConnectErrorText(german);
            ShowMessage(message);
        }
    } else if (MainPort && MainPort->Disconnect()) {
        Label_comportstring->setEnabled(false);
    }
    // The state is read back from the port and not taken from the branch above, so a failed
    // connect and a refused disconnect also end with matching buttons.
    const bool connected = MainPort && MainPort->Connected;
    if (connected)
        MainPort->SetShowErrors(false);
    const int textId = connected ? kDisconnectTextId : kConnectTextId;
    // The tag notes which of the two captions is showing, so that LanguageChanged can look up the
    // right one.
    SetTag(Button_MonitorConnect, textId);
    SetCaption(Button_MonitorConnect, Text(textId));
    Button_MonitorRun->setEnabled(connected);
    Button_MonitorConnect->setEnabled(true);
    // The list is read only with a connection, loaded settings and a trigger other than the
    // stream.
    const bool fill = connected && Optionen && Optionen->MonitorTrigger != kStreamTrigger;
    if (!fill) {
        // No list read for the sensors now connected: what an earlier
        // connection filled is neither shown nor written to a sensor.
        GroupBox_TuningSingleMC->setVisible(false);
        GroupBox_TuningSingleMC->setEnabled(false);
        // The page says why, also before any list was read.
        MakePortUsers();
        if (Tuning)
            Tuning->ShowNoList(connected ? TuningBlock::NotPeriodicTrigger : TuningBlock::NotConnected);
    }
    // A function set in TuningListFill takes the place of FillTuningList. Neither runs when fill
    // is false, and a fill that reports failure leads to the status sheet.
    const bool tuning = fill && (TuningListFill ? TuningListFill() : FillTuningList());
    ShowSubPage(tuning ? MonitorSubPage::Tuning : MonitorSubPage::Status);
}

// The whole recording runs inside this click, and the method goes on after the loop has returned.
// Clicks on Pause or Break are handled in the meantime only when the loop lets events through, for
// which ProcessMessages is there.
void CMonitorPart::Button_MonitorRunClick()
{
    GreyWhileBusy(Button_MonitorRun);
    Button_MonitorConnect->setEnabled(false);
    Button_MonitorBreak->setEnabled(true);
    // The same number as kRecordMode, for which the diagram methods take their sizes from the
    // settings.
    modes_.EnterMode(1);
    Recording.MonitorState.Current = StateStopped;
    ShowMonitorState(StateStopped);
    host_.EnableLeaveMode(false);
    // No value range is known until the live view has drawn readings of
    // this recording.
    Recording.LiveFieldMin = MF_NO_VALUE;
    Recording.LiveFieldMax = MF_NO_VALUE;
    const int visualisation = Optionen ? Optionen->Visualisation : 0;
    const int archiving = Optionen ? Optionen->EnableArchiv : 0;
    // The single files are tested first, so they win over the view: EnableArchiv 2 with
    // Visualisation 3 records to single files, and 1 with 3 to the table. The pointer refers to
    // the member in Loops, so a function put there from outside is the one that runs.
    const std::function<void()>* loop = &Loops.RecordToArchive;
    if (archiving == kSingleFiles)
        loop = &Loops.RecordToSingleFile;
    else if (visualisation == kTableView)
        loop = &Loops.RecordToTable;
    // Any other view (one the settings dialog never stores either) records
    // into the archive.
    LoopRunning = true;
    {
        // Every stamp of the recording (archive name, records, memo lines)
        // keeps the offset from UTC of its start: a change of daylight
        // saving time or of the zone meanwhile moves none of them back.
        const LocalOffsetHold offset;
        // With no function set, nothing else would take back the mode and the buttons changed
        // above, so EndRecording does it at once.
        if (*loop)
            (*loop)();
        else
            EndRecording();
    }
    // From here on a click on Break has to complete the stop itself, see Button_MonitorBreakClick.
    LoopRunning = false;
    host_.EnableLeaveMode(true);
}

// On a real click Qt has toggled the button before this runs; a call from code has to do that
// first. After that, checked means pause and unchecked means resume in both cases. Either way only
// a request is shown, and the current state is left to the recording.
void CMonitorPart::Button_MonitorPauseClick(bool fromCode)
{
    if (fromCode)
        Button_MonitorPause->setChecked(!Button_MonitorPause->isChecked());
    if (Button_MonitorPause->isChecked()) {
        // A wait for streamed data is ended, so that the pause need not sit it out.
        EndStreamWait();
        ShowMonitorState(CRecordingState::StatePaused);
        GreyWhileBusy(Button_MonitorPause);
        // The tag keeps the id of the pause caption; LanguageChanged therefore looks at the
        // checked state before it uses the tag.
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

// Shows exactly one of the four for any value: 1, 4 and 5 the 2D plot, 2 the diagram, 3 the table,
// and everything else the label. This is needed because they lie on top of each other in one grid
// cell.
void CMonitorPart::ShowOnlineAnalyseGroups(int visualisation)
{
    GroupBox_OnlineAnalyse_2DPlot->setVisible(visualisation == 1 || visualisation == 4 || visualisation == 5);
    GroupBox_OnlineAnalyse_Diagram->setVisible(visualisation == 2);
    GroupBox_OnlineAnalyse_Table->setVisible(visualisation == 3);
    Label5->setVisible(visualisation < 1 || visualisation > 5);
}

// While a loop runs this only asks for the stop: it sets the flag, ends a pending stream wait so
// that the loop gets to see it, and shows the change as requested. The loop itself has to finish
// the recording.
void CMonitorPart::Button_MonitorBreakClick()
{
    Recording.StopRequested = true;
    MemoLine(Text(kBreakingTextId) + DateTimeText());
    EndStreamWait();
    ShowMonitorState(StateStopped);
    if (!LoopRunning) {
        // No loop is there to take the request over.
        Recording.MonitorState.Current = StateStopped;
        // Button_MonitorRunClick does not clear this flag, so a request left set would still be
        // there when the next recording starts.
        Recording.StopRequested = false;
        ShowMonitorState(StateStopped);
        modes_.EnterMode(0);
    }
}

// Brings the shared state, the label, the buttons and the mode back to idle. Current is set before
// the label is written, so the label shows the plain stopped state and no change.
void CMonitorPart::EndRecording()
{
    Recording.StopRequested = false;
    Recording.AcquisitionRunning = false;
    Recording.MonitorState.Current = StateStopped;
    ShowMonitorState(StateStopped);
    RestoreButtons();
    modes_.EnterMode(0);
}

// Run becomes available only if the port is still connected. setChecked emits no clicked signal,
// so releasing Pause here does not ask for a resume.
void CMonitorPart::RestoreButtons()
{
    Button_MonitorRun->setEnabled(MainPort && MainPort->Connected);
    Button_MonitorConnect->setEnabled(true);
    Button_MonitorBreak->setEnabled(false);
    Button_MonitorPause->setEnabled(false);
    Button_MonitorPause->setChecked(false);
    SetTag(Button_MonitorPause, kPauseTextId);
    SetCaption(Button_MonitorPause, Text(kPauseTextId));
}

// Acts only in a stream configuration, which the topmost hex digit of the 16-bit value tells; the
// lower twelve bits are masked out. Once the wait is ended the port goes back to the default
// timeout.
void CMonitorPart::EndStreamWait()
{
    if (!MainPort || (Recording.MeasuringConfiguration & 0xF000) != Configuration::Stream)
        return;
    MainPort->EndPendingWait();
    MainPort->SetTimeout(kDefaultTimeoutMs);
}

void CMonitorPart::DropStreamedInput()
{
    if (MainPort)
        MainPort->DropStreamedInput();
}

// Starts at row 1 so that the headings stay.
void CMonitorPart::ClearSensorStatus()
{
    for (int row = 1; row < Table_MonitorSensorStatus->rowCount(); ++row)
        for (int column = 0; column < 4; ++column)
            SetCell(Table_MonitorSensorStatus, column, row, "");
}

// Row 0 is refused because it holds the headings. The table grows as needed: a text for row 40 in
// a table of 32 rows makes it 41 rows long.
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
    host_.Vuz(text);
}

// Resets the figures of the previous loop. A null nextFile leaves the minimum and the file name as
// they are, while the colour of the file name goes back to black in either case.
void CMonitorPart::ResetLoopLabels(const char* nextFile)
{
    SetCaption(Label_Max, "max:???");
    SetCaption(Label_MonitorAuslastung, "0");
    SetCaption(Label_MonitorMaxAuslastung, "[max.:0]");
    QPalette black = Label_Archivefile->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Label_Archivefile->setPalette(black);
    if (nextFile) {
        SetCaption(Label_Min, "min:???");
        SetCaption(Label_Archivefile, nextFile);
    }
}

void CMonitorPart::MemoText(int textId)
{
    MemoLine(Text(textId) + DateTimeText());
}

// A function set in Views answers instead of the file system. Otherwise a folder that does not
// exist, or a query that fails, gives 1, so that 0 is returned only when the file system itself
// reports no space left.
unsigned long long CMonitorPart::FreeBytes(const std::string& folder) const
{
    if (Views.FreeBytes)
        return Views.FreeBytes(folder);
    // The calls that take an error code are used so that a failure ends in a return value and not
    // in an exception.
    std::error_code error;
    const std::filesystem::path path(NativePath(folder));
    if (!std::filesystem::is_directory(path, error))
        return 1;
    const std::filesystem::space_info space = std::filesystem::space(path, error);
    return error ? 1 : static_cast<unsigned long long>(space.available);
}

void CMonitorPart::Message(const std::string& text)
{
    ShowMessage(text);
}

// Date and time come from one reading of the clock; two readings around midnight could join the
// old date to the new time.
std::string CMonitorPart::DateTimeText()
{
    const TDateTime now = Now();
    return DateToStr(now) + " " + TimeToStr(now);
}

// Gives clicks, timers and repaints their turn while a loop occupies the thread. Handlers such as
// the one for Break can run inside this call, so the caller should look at the shared state again
// afterwards.
void CMonitorPart::ProcessMessages()
{
    QCoreApplication::processEvents();
}

// Brings the time axis and the limit lines up to date. A reference from 1 up is a number of
// channels and stands for the last of them; it is the case in which old points are trimmed. -1
// takes the first visible channel and 0 the first channel, and both only rebuild the lines. The
// result tells whether the reference was 1 or more.
bool CMonitorPart::AddDiagramValues(int reference)
{
    const bool added = reference >= 1;
    if (!TimeOriginSet) {
        TimeOrigin = Now();
        TimeOriginSet = true;
    }
    int channel = -1;
    if (reference == -1) {
        // The search ends at the first hit. If no curve is visible, channel stays -1, and the axis
        // starts at the present time further down.
        for (int p = 0; p < ChannelCount && channel < 0; ++p) {
            const CChartSeries* series = ChannelSeries(p);
            if (series->Active() && series->ParentChart() == MainChart)
                channel = p;
        }
    } else {
        // A count becomes an index: 3 means the channel with index 2, and a count above
        // ChannelCount means the last channel.
        channel = reference >= 1 ? std::min(reference - 1, ChannelCount - 1) : 0;
    }
    const int maxPoints = Optionen ? Optionen->MaxPoints : 300;
    const double fixedRange = Optionen ? Optionen->FixedTimeRange : 0.0;
    CChartSeries* first = ChannelSeries(0);
    CChartSeries* referenceSeries = channel >= 0 ? ChannelSeries(channel) : nullptr;
    bool originMoved = false;
    double end = TimeOrigin;
    double y0 = 0.0;
    if (referenceSeries && referenceSeries->Count() > 0) {
        // Both conditions must hold before a point goes: more than maxPoints of them, and a span
        // longer than fixedRange hours. With 300 points and 2 hours, 301 points over 1.5 hours all
        // stay, while over 2.5 hours the oldest are dropped until one condition fails.
        while (added && first->Count() > maxPoints
               && first->XValue(first->Count() - 1) - first->XValue(0) > fixedRange / 24.0) {
            // The channels up to the reference lose the point of the same index together, so that
            // their curves keep starting at the same time.
            for (int c = 0; c <= std::min(channel, ChannelCount - 1); ++c)
                ChannelSeries(c)->Delete(0);
        }
        // The oldest reading (a gap has no height).
        for (int i = 0; i < referenceSeries->Count(); ++i) {
            if (std::isfinite(referenceSeries->YValue(i))) {
                y0 = referenceSeries->YValue(i);
                break;
            }
        }
        // After trimming, the oldest point lies later than the origin. The limit lines must then
        // start at the new place, which moving their end cannot do.
        if (first->Count() > 0 && first->XValue(0) != TimeOrigin) {
            TimeOrigin = first->XValue(0);
            originMoved = true;
        }
        end = referenceSeries->Count() >= 2 ? referenceSeries->XValue(referenceSeries->Count() - 1) : TimeOrigin;
    } else {
        originMoved = true;
        TimeOrigin = Now();
        end = TimeOrigin;
    }
    // Keeps the axis at least fixedRange hours long: 6 hours put the end at 0.25 days after the
    // origin, unless the readings already reach further.
    if (fixedRange > 0.0)
        end = std::max(end, TimeOrigin + fixedRange / 24.0);

    const auto isSet = [](int limit) { return limit != COptionen::UnsetBound; };
    const int allDown = Optionen ? Optionen->AllRangeDown : COptionen::UnsetBound;
    const int allUp = Optionen ? Optionen->AllRangeUp : COptionen::UnsetBound;
    const int down = Optionen ? Optionen->RangeDown : COptionen::UnsetBound;
    const int up = Optionen ? Optionen->RangeUp : COptionen::UnsetBound;
    if (!originMoved && added) {
        // A limit line has two points, so moving the second one is enough as long as the origin
        // has not changed. Otherwise RebuildLimitLines draws the lines anew.
        const auto stretch = [end](CChartSeries& series) {
            if (series.Count() >= 2)
                series.SetXValue(1, end);
        };
        if (isSet(allDown))
            stretch(*Series_allrange_down);
        if (isSet(allUp))
            stretch(*Series_allrange_up);
        if (isSet(down) && isSet(up)) {
            stretch(*Series_range_down);
            stretch(*Series_range_up);
        }
    } else {
        RebuildLimitLines(TimeOrigin, end);
    }
    // With no limit set the upper line is free to carry this span. Both its points take the height
    // of the oldest finite reading, so that they do not stretch the value axis.
    if (fixedRange > 0.0 && !isSet(allDown) && !isSet(allUp) && !isSet(down) && !isSet(up)) {
        // An invisible span that keeps the time axis at least this long.
        Series_allrange_up->SetActive(false);
        Series_allrange_up->Clear();
        Series_allrange_up->AddXY(TimeOrigin, y0);
        Series_allrange_up->AddXY(end, y0);
        Series_allrange_up->SetActive(true);
    }
    return added;
}

// Draws the limit lines from origin to end. The two all-range lines are independent of each other,
// whereas the red pair appears only when both its limits are set. Lines are switched off while
// their points change and switched on again when complete.
void CMonitorPart::RebuildLimitLines(double origin, double end)
{
    const auto line = [origin, end](CChartSeries& series, int limit) {
        series.SetActive(false);
        if (limit == COptionen::UnsetBound)
            return;
        series.Clear();
        series.AddXY(origin, limit);
        series.AddXY(end, limit);
        series.SetActive(true);
    };
    line(*Series_allrange_down, Optionen ? Optionen->AllRangeDown : COptionen::UnsetBound);
    line(*Series_allrange_up, Optionen ? Optionen->AllRangeUp : COptionen::UnsetBound);
    const int down = Optionen ? Optionen->RangeDown : COptionen::UnsetBound;
    const int up = Optionen ? Optionen->RangeUp : COptionen::UnsetBound;
    for (CChartSeries* series : {Series_range_down.get(), Series_range_up.get()}) {
        series->SetActive(false);
        series->Clear();
    }
    if (down != COptionen::UnsetBound && up != COptionen::UnsetBound) {
        for (auto [series, limit] : {std::pair {Series_range_down.get(), down}, std::pair {Series_range_up.get(), up}}) {
            series->AddXY(origin, limit);
            series->AddXY(end, limit);
            series->SetPointerVisible(true);
            series->SetActive(true);
        }
    }
}

// The count comes from the settings during a recording and from the shown field in the modes 0, 2
// and 3. -1 says that there is no field to count, and PlaceDiagram then leaves the panels alone; 0
// makes it hide them.
int CMonitorPart::DiagramChannelCount() const
{
    const int mode = WindowMode();
    const CMessfeld* field = host_.CurrentField();
    if (mode == kRecordMode)
        return Optionen ? Optionen->DimY : 0;
    if (mode == 0 && !field)
        return 0;
    if (mode == 0 || mode == 2 || mode == 3) {
        // Reached without a field only in the modes 2 and 3, because mode 0 has returned 0 above.
        if (!field)
            return -1;
        // The first two rows are not channels, and neither are a time stamp in the third row and
        // an info text in the last. A field of 10 rows with both has 10 - 2 - 1 - 1 = 6 channels.
        int count = field->Rows - 2;
        if (field->RowQuantities.size() > 2 && field->RowQuantities[2] == QUANTITY_TIME_STAMP)
            --count;
        if (!field->RowQuantities.empty() && field->RowQuantities.back() == QUANTITY_INFO_TEXT)
            --count;
        return std::max(0, count);
    }
    return 0;
}

// Takes the newest ring column to the panels, works out the range of the visible curves and
// updates the axis. How many channels there are and how long the ring is depends on the mode. In a
// mode not named here both stay 0, so no value is passed on.
void CMonitorPart::ScrollMainChart()
{
    const int mode = WindowMode();
    int count = 0;
    int ringLength = 0;
    if (mode == 0) {
        int filled = 0;
        // The length of the ring is found by counting the filled slots from the start, rounded
        // down to a multiple of three. With 10 filled slots the length is 9, and slot 3 serves as
        // the sample for the channel count.
        while (filled < CRecordingState::RingSlots && Recording.RingColumns[static_cast<size_t>(filled)])
            ++filled;
        if (filled == 0)
            return;
        const CDblVec* sample = Recording.RingColumns[static_cast<size_t>(filled / 3)].get();
        count = sample ? sample->Size() : 0;
        ringLength = 3 * (filled / 3);
    } else if (mode == kRecordMode) {
        count = Optionen ? Optionen->DimY : 0;
        // Three times the columns without the overlap: DimX 100 and Overlap 10 give 270 slots.
        ringLength = Optionen ? 3 * (Optionen->DimX - Optionen->Overlap) : 0;
    } else if (mode == 2) {
        const CMessfeld* field = host_.CurrentField();
        if (!field)
            return;
        count = DiagramChannelCount();
        ringLength = 3 * field->Columns;
    }
    // The newest column lies one slot before RingIndex. At RingIndex 0 this wraps to the end of
    // the ring, so a length of 270 gives slot 269. If the length is 0, k stays at -1 and the range
    // check below yields no column.
    int k = Recording.RingIndex - 1;
    if (k < 0)
        k += ringLength;
    // The range is worked out anew on each call, with MF_NO_VALUE meaning that no reading has been
    // seen yet. It can therefore shrink again when extreme values leave the curves.
    Recording.LiveFieldMin = MF_NO_VALUE;
    Recording.LiveFieldMax = MF_NO_VALUE;
    const CDblVec* newest =
        k >= 0 && k < CRecordingState::RingSlots ? Recording.RingColumns[static_cast<size_t>(k)].get() : nullptr;
    if (mode == kRecordMode) {
        // A recording shows a line once, and only one that holds a
        // measurement: a cycle that brought none (a block read's first
        // request asks only for the sensor's count) leaves the chart as it
        // is, rather than showing an empty slot of the ring or the last
        // line again.
        const ShownLine line {Recording.LinesTaken, k};
        // The slot alone would not identify a line, because the ring comes round to the same slot
        // again; the number of lines taken tells them apart.
        if (Recording.LinesTaken <= 0 || line == lastShown_)
            newest = nullptr;
        else
            lastShown_ = line;
    }
    // Limited by the channels of the data, the curves and the panels, whichever is least, so
    // nothing happens before the panels are built.
    for (int p = 0; p < std::min(count, ChannelCount) && p < static_cast<int>(GraphControls.size()); ++p) {
        if (newest)
            GraphControls[static_cast<size_t>(p)]->ShowValue(newest->Get(static_cast<unsigned>(p)),
                                                             Recording.RingTimes[static_cast<size_t>(k)], k);
        const CChartSeries* series = ChannelSeries(p);
        // Only readings count: the gaps of failed ones hold no value.
        double low = 0.0;
        double high = 0.0;
        // A hidden curve, or one moved to another chart, does not widen the range.
        if (series->Active() && series->ParentChart() == MainChart && series->YValues().Range(low, high)) {
            if (Recording.LiveFieldMin == MF_NO_VALUE || low < Recording.LiveFieldMin)
                Recording.LiveFieldMin = low;
            if (Recording.LiveFieldMax == MF_NO_VALUE || high > Recording.LiveFieldMax)
                Recording.LiveFieldMax = high;
        }
    }
    // Runs without a new column too. The channel count serves as the reference, so with one
    // channel or more the last shown channel governs the trimming.
    AddDiagramValues(count);
}

void CMonitorPart::RefreshOnlineAnalyse(bool onlyCurrentRow)
{
    OnlineAnalysis->RefreshOnlineAnalyse(onlyCurrentRow);
}

void CMonitorPart::RunOnlineAnalyse(int mode)
{
    OnlineAnalysis->RunOnlineAnalyse(mode);
}

// The settings dialog calls this on loading its values. The channels or the geometry may then be
// different, so the means start again.
void CMonitorPart::LayoutDiagramPage()
{
    PlaceDiagram(true);
}

// Stacks the panels of the first count channels downwards from y 26, adding the height that each
// Layout returns, and gives the chart the rest. Two panels of 30 lead to 26 + 60 = 86, so the
// chart starts at 91 and is 409 high on a page of 500. A page too small for this gives a height of
// 0, not a negative one.
void CMonitorPart::PlaceDiagram(bool resetMeans)
{
    const int count = DiagramChannelCount();
    if (count < 0) {
        // No channels to place: the chart keeps its top and fills the rest
        // of the page.
        const int top = MainChart->y();
        MainChart->setGeometry(0, top, std::max(0, PageDiagram->width()), std::max(0, PageDiagram->height() - top));
        return;
    }
    int top = 26;
    const int shown = std::min(count, ChannelCount);
    for (int p = 0; p < static_cast<int>(GraphControls.size()); ++p) {
        CGraphControl& panel = *GraphControls[static_cast<size_t>(p)];
        if (p < count)
            top += panel.Layout(shown, p, top);
        else
            panel.Hide();
        // Hidden panels are reset as well, so that a channel shown again later does not start with
        // an old mean.
        if (resetMeans)
            panel.ResetMean();
    }
    MainChart->setGeometry(0, top + 5, std::max(0, PageDiagram->width()), std::max(0, PageDiagram->height() - top - 5));
}

// Uses Optionen without a test, unlike the texts fetched through Text, so the settings must be
// loaded before Start or LanguageChanged gets here.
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
    ShowTab(SubPagesMonitor, SubPagesMonitor->indexOf(PageSubMonitor_OnlineAnalyse), true);
    // The group of the stored visualisation, until the recording settings
    // choose another.
    ShowOnlineAnalyseGroups(Optionen ? Optionen->Visualisation : 0);
    OnlineAnalysis->FillHeader();
    RefreshOnlineAnalyse(false);
}

void CMonitorPart::Start()
{
    ShowMonitorState(StateStopped);
    PrepareSensorStatusTable();
    // -1 places the time origin and draws the configured limit lines without counting as new
    // readings.
    AddDiagramValues(-1);
}

void CMonitorPart::Resized()
{
    // The diagram page follows its own size (FollowResize); a page in
    // front is placed again here as well, without losing the panels' means.
    PlaceDiagram(false);
}

// Hides the panels and gives the chart the page below the buttons. The points of the curves are
// not removed here; only the means are reset and the limit lines rebuilt.
void CMonitorPart::ClearDiagram()
{
    for (const auto& graph : GraphControls) {
        graph->Hide();
        graph->ResetMean();
    }
    MainChart->setGeometry(0, 25, PageDiagram->width(), std::max(0, PageDiagram->height() - 25));
    AddDiagramValues(-1);
}

void CMonitorPart::ShowPortText(const std::string& text)
{
    if (Label_comportstring)
        SetCaption(Label_comportstring, text);
}

// The label serves two quantities. The tag changes with the caption, so a lookup by tag finds the
// text that is showing.
void CMonitorPart::ShowCycleTiming(bool cycleTime)
{
    constexpr int kLoadTextId = 1520;
    constexpr int kCycleTimeTextId = 1521;
    const int id = cycleTime ? kCycleTimeTextId : kLoadTextId;
    SetTag(Label3, id);
    SetCaption(Label3, Text(id));
}

void CMonitorPart::LanguageChanged()
{
    // Passes the requested state on purpose: ShowMonitorState stores its argument as the request,
    // so passing Current would cancel a change that is still pending.
    ShowMonitorState(Recording.MonitorState.Requested);
    PrepareSensorStatusTable();
    if (OnlineAnalysis)
        OnlineAnalysis->LanguageChanged();
    if (Tuning)
        Tuning->LanguageChanged();
    else
        SetCaption(Label_TuningReason, CTuningPage::ReasonText(TuningBlock::NotConnected));
    SetCaption(Button_MonitorConnect, Text(GetTag(Button_MonitorConnect)));
    // While paused, the button shows the resume text, which its tag does not name. Otherwise the
    // tag tells which of the two pause captions belongs to the view.
    SetCaption(Button_MonitorPause, Text(Button_MonitorPause->isChecked() ? kResumeTextId : GetTag(Button_MonitorPause)));
}
