// The recording page's side of the archive recording and the tuning sheet:
// the loop's objects made from the settings for each recording, and what
// the loop shows and switches on the page.
#include "recording/MonitorPart.h"

#include "recording/ArchiveFiles.h"
#include "recording/ArchiveLoop.h"
#include "recording/ArchiveStart.h"
#include "recording/DataSetAcquisition.h"
#include "recording/LiveViewKinds.h"
#include "recording/MonitorOptionForm.h"
#include "recording/TuningPage.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "device/ComPortQEL2.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/StringGrid.h"
#include "platform/TrackBar.h"
#include "platform/WidgetText.h"

#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

namespace {
constexpr int kTuningGroupTextId = 1574;

// Gives an empty string while there is no settings object, so BuildTuningSheet can run before one
// exists and the group then simply has no caption.
std::string ArchiveText(int id)
{
    return Optionen ? Optionen->GetText(id) : std::string();
}

QColor ArchiveLabelQColour(ArchiveLabelColour colour)
{
    switch (colour) {
    case ArchiveLabelColour::Blue: return Qt::blue;
    case ArchiveLabelColour::Red: return Qt::red;
    case ArchiveLabelColour::Teal: return QColor(0, 128, 128);
    case ArchiveLabelColour::Black: break;
    }
    return Qt::black;
}

} // namespace

// The returned struct holds the addresses of the option form's three tables, not copies. Whoever
// receives it, here the sensor check and the data set acquisition, may use it only as long as that
// form lives. Without the form the three keep their defaults and only the range flag is set.
AbcCoefficients CMonitorPart::Coefficients()
{
    AbcCoefficients coefficients;
    // Without the settings dialog the range follows the settings as the
    // dialog would show it.
    coefficients.SensorRange = Optionen && Optionen->SensorIdFirst != Optionen->SensorIdLast;
    // Once the form exists its own flag replaces the one worked out from the settings above. For
    // example, first and last sensor numbers 1 and 4 give true there, but the form's false wins.
    if (MonitorOptionForm) {
        coefficients.Factors = &MonitorOptionForm->Factors;
        coefficients.Divisors = &MonitorOptionForm->Divisors;
        coefficients.Offsets = &MonitorOptionForm->Offsets;
        coefficients.SensorRange = MonitorOptionForm->SensorRange;
    }
    return coefficients;
}

// Builds the sheet once with two things in the same rectangle (4, 4, 690 by 110): the tuning group
// and the label with the reason for its absence. They would cover each other, so only one of them
// should be visible at a time.
void CMonitorPart::BuildTuningSheet()
{
    auto* group = NewControl<QGroupBox>(PageSubMonitor_Tuning, "GroupBox_TuningSingleMC", kTuningGroupTextId, 4, 4, 690,
                                        110);
    SetCaption(group, ArchiveText(kTuningGroupTextId));
    GroupBox_TuningSingleMC = group;
    StringGrid_TuningList = NewControl<TStringGrid>(group, "StringGrid_TuningList", 0, 8, 18, 470, 86);
    StringGrid_TuningList->SetSize(6, 4);
    TrackBar_TuningValue = NewControl<CTrackBar>(group, "TrackBar_TuningValue", 0, 486, 18, 196, 30);
    TrackBar_TuningValue->SetMin(1);
    TrackBar_TuningValue->SetMax(255);
    Label_TuningValue = NewControl<QLabel>(group, "Label_TuningValue", 0, 486, 50, 196, 30);
    QFont large = Label_TuningValue->font();
    large.setBold(true);
    large.setPointSize(16);
    Label_TuningValue->setFont(large);
    Label_TuningName = NewControl<QLabel>(group, "Label_TuningName", 0, 486, 84, 196, 16);
    // Hidden and disabled until a connection fills it; till then the page
    // says why it is empty.
    group->setVisible(false);
    group->setEnabled(false);
    Label_TuningReason = NewControl<QLabel>(PageSubMonitor_Tuning, "Label_TuningReason", 0, 4, 4, 690, 110);
    Label_TuningReason->setWordWrap(true);
    Label_TuningReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetCaption(Label_TuningReason, CTuningPage::ReasonText(TuningBlock::NotConnected));
    // The handler is attached after the limits 1 and 255 are set, so setting them can't call it.
    // It tests Tuning on each call because the bar exists before MakePortUsers has made the tuning
    // page.
    TrackBar_TuningValue->OnChange = [this] {
        if (Tuning)
            Tuning->TrackBarChanged();
    };
}

// Makes the objects that work on the main port, once per port. FillTuningList and RecordToArchive
// both call it first, and a repeated call with the same port returns at once, keeping the tuning
// page and its state. Without a port nothing is made, so callers still have to test the pointers.
void CMonitorPart::MakePortUsers()
{
    if (!MainPort || portUsersOf_ == MainPort)
        return;
    portUsersOf_ = MainPort;
    tuningDevice_ = std::make_unique<CPortTuningDevice>(*MainPort);
    // The page gets a function for the settings instead of a copy, so each call of it reads the
    // settings as they are at that moment.
    Tuning = std::make_unique<CTuningPage>(TuningControls {GroupBox_TuningSingleMC, StringGrid_TuningList,
                                                           TrackBar_TuningValue, Label_TuningValue, Label_TuningName,
                                                           Label_TuningReason},
                                           *tuningDevice_, [this] { return CurrentTuningSettings(); });
    // The acquisition holds a reference to its device, so it has to go before the device is
    // replaced on the next line.
    dataSets_.reset();
    dataSetDevice_ = std::make_unique<CPortDataSetDevice>(*MainPort);
    // The empty settings and coefficients are placeholders; RecordToArchive calls Configure with
    // the real ones before each run.
    dataSets_ = std::make_unique<CDataSetAcquisition>(Recording, *dataSetDevice_, *this, DataSetSettings {},
                                                      AbcCoefficients {});
}

TuningSettings CMonitorPart::CurrentTuningSettings() const
{
    TuningSettings settings;
    if (!Optionen)
        return settings;
    settings.SensorIdFirst = Optionen->SensorIdFirst;
    settings.SensorIdLast = Optionen->SensorIdLast;
    settings.MonitorTrigger = Optionen->MonitorTrigger;
    settings.Geometry = RecordingGeometry::From(*Optionen);
    return settings;
}

// The result is read back from the page: true when the tuning group is shown after the filling,
// false as well when there is no port or no settings object.
bool CMonitorPart::FillTuningList()
{
    MakePortUsers();
    if (!Tuning || !Optionen)
        return false;
    Tuning->FillTuningList(CurrentTuningSettings());
    return TuningShown();
}

bool CMonitorPart::ReadTuningChanges()
{
    return Tuning && Tuning->ReadTuningChanges();
}

// Builds the loop's objects afresh from the current settings and runs the loop. They are locals
// that refer to one another, so their order matters: the check and the files come before the
// start, and the start before the loop, which uses them. Destruction runs the other way round, so
// none outlives what it refers to.
void CMonitorPart::RecordToArchive()
{
    MakePortUsers();
    if (!MainPort || !Optionen || !dataSets_) {
        // Nothing can be recorded without a port or settings, but the recording is still ended
        // properly, since the loop that would otherwise run never starts.
        EndRecording();
        return;
    }
    const COptionen& o = *Optionen;
    const AbcCoefficients coefficients = Coefficients();
    const AcquisitionSettings sensors = AcquisitionSettings::From(o);
    // This acquisition serves only for the sensor check that the start object calls through the
    // lambda below. The lines themselves are taken by dataSets_, which gets the same settings and
    // coefficients.
    CAcquisition check(Recording, *MainPort, *this, sensors, coefficients);
    dataSets_->Configure(DataSetSettings {sensors}, coefficients);

    ArchiveFileSettings fileSettings;
    fileSettings.ProjectPath = o.ProjectPath;
    fileSettings.Material = o.ArchivMaterial;
    fileSettings.Location = o.ArchivLocation;
    fileSettings.Firma = o.ArchivFirma;
    fileSettings.Person = o.ArchivPerson;
    fileSettings.Geometry = sensors.Geometry;
    // Only the value 1 switches archiving on; any other value counts as off.
    fileSettings.Archiving = o.EnableArchiv == 1;
    CArchiveFiles files(Recording, *this, *this, fileSettings,
                        [](int quantity, int field) { return Optionen->GetQuantityText(quantity, field); });

    ArchiveStartSettings startSettings;
    startSettings.Geometry = sensors.Geometry;
    startSettings.MonitorTriggerValue = o.MonitorTriggerValue;
    CArchiveStart start(Recording, *this, files, Tuning.get(), [&check] { return check.CheckSensors(); },
                        startSettings);

    ArchiveLoopSettings loopSettings;
    loopSettings.Geometry = sensors.Geometry;
    loopSettings.MonitorTriggerValue = o.MonitorTriggerValue;
    loopSettings.SensorIdFirst = o.SensorIdFirst;
    loopSettings.ProjectPath = o.ProjectPath;
    ArchiveFreeSpace freeSpace = ArchiveFolderFreeBytes;
    // A free space function set in Views takes the place of the default one. Its result is
    // converted to the signed type that the loop expects.
    if (Views.FreeBytes)
        freeSpace = [this](const std::string& folder) { return static_cast<long long>(Views.FreeBytes(folder)); };
    CArchiveLoop loop(Recording, *this, start, *dataSets_, files, Tuning.get(), loopSettings, freeSpace);
    loop.Run();
}

void CMonitorPart::ShowNextArchiveFile(const std::string& text, ArchiveLabelColour colour)
{
    QPalette palette = Label_Archivefile->palette();
    palette.setColor(QPalette::WindowText, ArchiveLabelQColour(colour));
    Label_Archivefile->setPalette(palette);
    SetCaption(Label_Archivefile, text);
}

// Brings the page of the chosen view to the front and, for the diagram, appends the names and
// units of the shown channels to the two lists. It doesn't empty the lists, so an entry's index
// equals its channel number only if they come in empty. A value without a branch here, such as
// kTable, leaves the page as it is.
void CMonitorPart::PrepareView(int visualisation, std::vector<std::string>& channelNames,
                               std::vector<std::string>& channelUnits)
{
    const auto showPage = [this](int page) {
        host_.ShowVisualisationPage(page);
    };
    if (visualisation == kNoView) {
        showPage(0);
    } else if (visualisation == kOneLayer || visualisation == kTwoLayers || visualisation == kThreeLayers) {
        // The map's page in front first: its box then has the size it shows
        // the map in, which the picture is made to fit.
        showPage(1);
        host_.SizeFieldImage();
    } else if (visualisation == kDiagram) {
        LayoutDiagramPage();
        lastShown_ = {};
        // The smaller of DimY and ChannelCount, and 0 without settings. The loop also stops at the
        // number of panels built, so with DimY 3 and enough panels it visits channels 0 to 2.
        const int shown = std::min(Optionen ? Optionen->DimY : 0, ChannelCount);
        for (int c = 0; c < shown && c < static_cast<int>(GraphControls.size()); ++c) {
            CGraphControl& panel = *GraphControls[static_cast<size_t>(c)];
            channelNames.push_back(GetText(panel.NameEdit));
            channelUnits.push_back(GetText(panel.UnitEdit));
            // The panels are locked here so that names, units and periods aren't edited meanwhile;
            // SetChannelPanels unlocks them.
            panel.Panel->setEnabled(false);
            panel.ResetMean();
            if (panel.Series)
                panel.Series->Clear();
        }
        showPage(2);
    }
}

std::string CMonitorPart::ProfileText()
{
    return Optionen && Optionen->ActiveColorProfile ? Optionen->ActiveColorProfile->ToText() : std::string();
}

void CMonitorPart::ShowLoadCaption(bool cycleTime)
{
    ShowCycleTiming(cycleTime);
}

void CMonitorPart::ShowLoad(const std::string& text)
{
    SetCaption(Label_MonitorAuslastung, text);
}

void CMonitorPart::ShowMaxLoad(const std::string& text)
{
    SetCaption(Label_MonitorMaxAuslastung, text);
}

void CMonitorPart::ShowMinMax(const std::string& minText, const std::string& maxText)
{
    SetCaption(Label_Min, minText);
    SetCaption(Label_Max, maxText);
}

void CMonitorPart::ShowSpace(const std::string& text)
{
    SetCaption(Label_Space, text);
}

void CMonitorPart::EnablePauseButton(bool enabled)
{
    Button_MonitorPause->setEnabled(enabled);
}

// A value other than the online analysis or tuning page leads to the status page. The sheet is
// switched only when another one is in front.
void CMonitorPart::ShowSubPage(MonitorSubPage page)
{
    QWidget* sheet = page == MonitorSubPage::OnlineAnalysis ? PageSubMonitor_OnlineAnalyse
                     : page == MonitorSubPage::Tuning      ? PageSubMonitor_Tuning
                                                           : PageSubMonitor_Status;
    if (SubPagesMonitor->currentWidget() != sheet)
        SubPagesMonitor->setCurrentWidget(sheet);
}

// Asks for the group's own hidden flag, not isVisible(), which would be false whenever another tab
// is in front. The answer thus tells whether a tuning list is offered, whichever sub page the user
// looks at.
bool CMonitorPart::TuningShown()
{
    return !GroupBox_TuningSingleMC->isHidden();
}

void CMonitorPart::EnableTuning(bool enabled)
{
    GroupBox_TuningSingleMC->setEnabled(enabled);
}

bool CMonitorPart::HasOnlineSteps()
{
    return Optionen && Optionen->OnlineAnalysisSteps.Count() > 0;
}

void CMonitorPart::DrawLiveFieldImage(int mode)
{
    host_.DrawLiveFieldImage(mode);
}

// Touches the same channels as PrepareView, so panels beyond the shown ones keep their state. The
// means are restarted only on request, which lets a caller unlock the panels without losing them.
void CMonitorPart::SetChannelPanels(bool enabled, bool resetStatistics)
{
    const int shown = std::min(Optionen ? Optionen->DimY : 0, ChannelCount);
    for (int c = 0; c < shown && c < static_cast<int>(GraphControls.size()); ++c) {
        CGraphControl& panel = *GraphControls[static_cast<size_t>(c)];
        if (resetStatistics)
            panel.ResetMean();
        panel.Panel->setEnabled(enabled);
    }
}

void CMonitorPart::EnableViewMenus(bool enabled)
{
    host_.EnableViewMenus(enabled);
}

void CMonitorPart::LinkArchive(const std::string& folderPath)
{
    host_.LinkArchive(folderPath);
}

// Puts the page back after a recording. It can only enable the tuning group, never disable it:
// with tuningEnabled false the group stays as it was.
void CMonitorPart::RestoreControls(bool tuningEnabled)
{
    ResetLoopLabels("???");
    RestoreButtons();
    // A group that shows no list stays disabled.
    if (tuningEnabled && TuningShown())
        GroupBox_TuningSingleMC->setEnabled(true);
}

void CMonitorPart::SetMode(int mode)
{
    modes_.EnterMode(mode);
}
