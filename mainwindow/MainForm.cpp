// Construction, first paint and end of the main window. The constructor
// builds the controls of every mode, reads the command line, creates the one
// settings object and the two device ports and prepares each feature; all
// that needs the other forms, the language or filled trees runs once, after
// the first paint, and ends with opening the path named on the command line.
#include "mainwindow/MainForm.h"
#include "platform/InPlaceSave.h"
#include "platform/Numbers.h"
#include "mainwindow/PageControls.h"

#include "analysis/OfflineAnalysePart.h"
#include "devicesetup/DeviceSetupPart.h"
#include "mainwindow/ArchiveTree.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/MemoProtocol.h"
#include "mainwindow/ProjectTree.h"
#include "recording/MonitorOptionForm.h"
#include "platform/SystemReason.h"
#include "platform/Chart.h"
#include "recording/MonitorPart.h"
#include "views/MessfeldTable.h"
#include "recording/RecordingState.h"
#include "reports/ReportPart.h"
#include "views/IsoBandPainter.h"
#include "views/ViewObjects.h"
#include "views/Plot3DSheet.h"
#include "views/ViewPages.h"
#include "workspace/FeaturePart.h"

#include "app/GeneralOptionForm.h"
#include "mainwindow/GeneralOptionLink.h"
#include "app/Optionen.h"
#include "app/ProgramIcon.h"
#include "app/SplashScreen.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "device/TerminalForm.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/StepProgress.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QIcon>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <utility>

TMainForm* MainForm = nullptr;

namespace {

constexpr int kProgramNameTextId = 1270;
constexpr int kCommandLineFailedTextId = 1271;
constexpr int kLanguageErrorTextId = 1243;
constexpr int kOtherLanguageTextId = 1411;
// How much lower the general options dialog gets without its calibration pool.
constexpr int kCalibrationPoolHeight = 145;
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 25;
constexpr int kMemoMaxLines = 1000;

// The saves into a file itself that the end of the program cut short, as
// the start found them and put them back; told once the window shows.
std::vector<InterruptedSave>& CutSavesFound()
{
    static std::vector<InterruptedSave> found;
    return found;
}

// The main port's line as the general options dialog has it chosen: the
// port number, the handshake kind and the protocol kind are the objects of
// the selected entries, the baud rate is the number of the entry's text.
CPortChoice ChosenMainPort()
{
    CPortChoice choice;
    TGeneralOptionForm* options = GeneralOptionForm;
    if (!options)
        return choice;
    auto object = [](QComboBox* box, int fallback) {
        const QVariant data = box->currentData();
        return data.isValid() ? data.toInt() : fallback;
    };
    choice.Port = object(options->ComboBox_Port, choice.Port);
    choice.Handshake = object(options->ComboBox_handshake, choice.Handshake);
    choice.Protocol = object(options->ComboBox_Protocol, choice.Protocol);
    bool ok = false;
    const double baud = options->ComboBox_Baud->currentText().trimmed().toDouble(&ok);
    // A rate beyond a whole number is not taken: the choice keeps its rate.
    if (ok)
        TruncFits(baud, choice.Baud);
    return choice;
}

std::vector<std::string> CommandLineArguments()
{
    return Application ? Application->Arguments() : std::vector<std::string>();
}

void Show(QAction* entry, bool visible = true)
{
    if (entry)
        entry->setVisible(visible);
}

void Show(QMenu* menu, bool visible = true)
{
    if (menu)
        menu->menuAction()->setVisible(visible);
}

} // namespace

std::string ProjectFileFromCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return "";
    const std::string& last = arguments.back();
    if (last.find(".qel") == std::string::npos && last.find(".QEL") == std::string::npos)
        return "";
    std::string path;
    for (const std::string& argument : arguments) {
        if (!path.empty())
            path += ' ';
        path += argument;
    }
    return path;
}

TMainForm::TMainForm(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("MainForm");
    setWindowIcon(ProgramIcon());

    // The controls of every mode; the features' sheets come from their parts.
    // A field that goes away while it is open is closed first, so that no
    // view outlives it.
    Workspace.Subscribe([this](const CWorkspace::Event& event) {
        if (event.What == CWorkspace::Change::FieldsGoing) {
            LetGoOfFields(event.Project, event.Field);
            return;
        }
        if (event.What != CWorkspace::Change::FieldClosing)
            return;
        // The table lets go of a field that goes, in every mode: whether
        // the table itself closes now depends on the mode.
        if (TableView && TableView->Field
            && (TableView->Field == event.Field || TableView->Field == CurrentMessfeld()
                || (event.Project && std::ranges::find(event.Project->Fields, TableView->Field) != event.Project->Fields.end())))
            TableView->ReleaseField();
        // Under a running analysis the field goes only because another
        // program changed its file (the window is locked meanwhile): the
        // close at the run's end tells the user so.
        if (Mode == 2 && Analyse && Analyse->Running) {
            if (!closeAfterAnalysisRun_)
                closeAfterAnalysisRun_ = DeferredFieldClose{};
            DeferredFieldClose& close = *closeAfterAnalysisRun_;
            close.fileChanged = true;
            close.file = Analyse->AnalysedFileName();
        }
        Messfeld_Submenu_SchliessenClick(nullptr);
    });
    Views = std::make_unique<CViewPages>();
    Views->SetHost(this);
    Sheet3D = new CPlot3DSheet(*Views, *this);
    Recording = std::make_unique<CRecordingState>();
    Monitor = std::make_unique<CMonitorPart>(*Recording, *this, *this);
    Monitor->SetViewHost(this);
    Monitor->ShowRecordingImageOn(*Views);
    Analyse = std::make_unique<COfflineAnalysePart>(*this, *this);
    Reports = std::make_unique<CReportPart>(*this, *this);
    // The element callback reaches the open report's selected element.
    auto selectedReportElement = [this]() -> CReportElement* {
        const CReport* report = Reports->CurrentReport.get();
        return report && report->CurrentPage ? report->CurrentPage->SelectedElement : nullptr;
    };
    ReportElements.ReportOpen = [this] { return Reports->CurrentReport != nullptr; };
    ReportElements.ElementSelected = [selectedReportElement] { return selectedReportElement() != nullptr; };
    ReportElements.TakePendingChange = [selectedReportElement] {
        CReportElement* element = selectedReportElement();
        const bool pending = element && element->ChangedByMenu;
        if (element)
            element->ChangedByMenu = false;
        return pending;
    };
    ReportElements.MarkReportChanged = [this] {
        if (Reports->CurrentReport)
            Reports->CurrentReport->Modified = true;
    };
    ReportElements.RenderPrintPage = [this] {
        if (Reports->RenderPrintPage)
            Reports->RenderPrintPage(false);
    };
    DeviceSetup = std::make_unique<CDeviceSetupPart>(*this);
    BuildControls();
    BuildTrees();
    StepProgress::SetDisplay([this](const std::string& what, int percent) { ShowStep(what, percent); });

    CommandLinePath = ProjectFileFromCommandLine(CommandLineArguments());

    // Saves into a file itself that the end of the program cut short get
    // their files' old content back before anything is read (the settings
    // store among them); the user learns of them once the window shows.
    CutSavesFound() = RecoverInterruptedSaves();

    // The one settings object lives from the first main window to the end
    // of the program.
    if (!Optionen)
        Optionen = new COptionen();
    // Elements of the settings' pool tell of their menu actions through the
    // settings; the open report's element then takes the change.
    Optionen->ReportElementChanged = [] { OnReportElementChanged(); };
    if (SplashScreen)
        SplashScreen->Timer1->start();
    SetCaption(this, Optionen->GetText(kProgramNameTextId));
    if (SplashScreen)
        SetCaption(SplashScreen->Splash_Progname, GetCaption(this));
    mainPort_ = std::make_unique<CComPortQEL2>();
    secondPort_ = std::make_unique<CComPortQEL2>();
    MainPort = mainPort_.get();
    SecondPort = secondPort_.get();
    Monitor->MainPort = MainPort;
    DeviceSetup->MainPort = MainPort;

    if (!Optionen->Ready) {
        // The first run was aborted: say goodbye with the info view and end
        // before this window is ever shown; the next start tries again.
        setVisible(false);
        setWindowState(Qt::WindowMinimized);
        if (SplashScreen) {
            SplashScreen->hide();
            SplashScreen->PrepareInfoView();
            SplashScreen->exec();
        }
        Application->Terminate();
        return;
    }

    LateRefeshTimer->start();
    CurrentDrawProfile = Optionen->ActiveColorProfile.get();
    SetCaption(this, GetCaption(this) + " V" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor));
    Monitor->ResetValueVectors();
    Workspace.ShowField(nullptr);

    // Language menu: the entries sit in the object slots of the settings'
    // language list; the last one is relabelled as "[other...]".
    for (int i = 0; i < 4; ++i) {
        SetCaption(SpracheSubMenue_x[i], Optionen->LanguageList[i]);
        Optionen->LanguageList.PutObject(i, SpracheSubMenue_x[i]);
    }
    SetTag(SpracheSubMenue_x[3], kOtherLanguageTextId);

    SetMode(0);
    PlaceModeButtons();

    // Recording.
    Show(HelpTopic("Hilfethemen_monitor"));
    Show(SubMenue_Monitor);
    Show(MainMenue_Monitor);
    Show(Monitor_Submenu_ModusBeenden);
    // Online analysis.
    Show(HelpTopic("Hilfethemen_onlineanalyse"));
    Monitor->Prepare();
    // Offline analysis.
    Workspace.CloseArchive();
    Workspace.CloseField();
    Show(HelpTopic("Hilfethemen_offlineanalyse"));
    Show(SubMenue_OfflineAnalyse, false);
    Analyse->Prepare();
    Show(HelpTopic("Hilfethemen_Viewer"), false);
    QWidget* analyseSheet = SheetOf(FeatureSheet::OfflineAnalyse);
    SetTag(analyseSheet, 1502);
    Pages_Control->setTabText(Pages_Control->indexOf(analyseSheet), AnsiToQString(Optionen->GetText(1502)));
    Show(MainMenue_Analyse);
    Show(Analyse_Submenu_ModusBeenden);
    // Reports.
    Reports->Prepare();
    Show(MainMenue_Report);
    Show(HelpTopic("Hilfethemen_Report"));
    Show(Report_Submenu_ModusBeenden);
    Show(Menue_copyto_activReportPage);
    Show(Menue_copyto_ReportElementPool);
    // Diagram.
    Show(SubMenue_Diagram);
    Show(HelpTopic("Hilfethemen_Diagram"));
    Monitor->BuildGraphControls([this](int flag) { return DiagramLayoutChanged(flag); });
    // 2D plot.
    Show(SubMenue_2DPlot);
    Show(HelpTopic("Hilfethemen_2DPlot"));
    Plot2D.reset();
    Views->Prepare();
    Show(SubMenu_Ausrichtung);
    for (QAction* entry : Startpoint)
        Show(entry);
    // 3D plot, table, memo and print view.
    Show(SubMenue_3DPlot);
    Show(HelpTopic("Hilfethemen_3DPlot"));
    Plot3D.reset();
    for (const char* topic : {"Hilfethemen_Table", "Hilfethemen_TextMemo", "Hilfethemen_PrintView"})
        Show(HelpTopic(topic));
    // Printing.
    Show(SubMenue_Report);
    // File choice.
    Show(SubMenue_Terminal);
    FileChoosePanel->show();
    for (const char* topic : {"Hilfethemen_CHOOSE_FILE", "Hilfethemen_CHOOSE_ACHIVE", "Hilfethemen_Terminal"})
        Show(HelpTopic(topic));
    Show(Analyse_Submenu_Archiv);
    Show(Analyse_Submenu_File);
    FieldKindList.Clear();
    // Archives.
    RebuildArchiveTree();
    Show(Archiv_Submenu_Beenden, false);
    Show(Archiv_Submenu_Splitter1, false);
    Show(MainMenue_Archiv);
    // Device data and projects.
    Show(Terminal_Submenu_Beenden, false);
    Show(Terminal_Submenu_Splitter1, false);
    FileChoose_TerminalPanel->show();
    Show(PRJ_aus_Terminal);
    Show(Projekt_Submenu_PRJ_aus_Terminal);
    FileChoose_FilePanel->show();
    FillProjectTree(nullptr);
    Show(MainMenue_Project);
    Show(MainMenue_Messfeld);
    Show(MainMenue_TML);
    // Device setup.
    Show(SubMenu_DeviceSetup);
    for (const char* topic : {"Hilfethemen_DeviceSetupChoice", "Hilfethemen_DeviceSetupView", "Hilfethemen_DeviceSetupControl"})
        Show(HelpTopic(topic));
    Show(DeviceSetup_Submenu_Beenden, false);
    Show(MainMenue_DeviceSetup);
    Show(DeviceSetup_Submenu_ModusBeenden);
    DeviceSetup->Prepare();

    Show(MainMenu_Space1);
    SetMode(0);
}

TMainForm::~TMainForm()
{
    StepProgress::SetDisplay({});
    // Tearing the controls down changes pages and texts: nothing of that
    // may reach the handlers of a window that is going away.
    for (QWidget* control : findChildren<QWidget*>())
        control->blockSignals(true);
    // The analysis page lets go of the archive it loaded, which the
    // workspace member still holds here.
    Analyse.reset();
    Plot3D.reset();
    Plot2D.reset();
    TableView.reset();
    MemoProtocol = nullptr;
    memoProtocol_.reset();
    if (GeneralOptionForm && GeneralOptionForm->Host == GeneralOptionLink.get())
        GeneralOptionForm->Host = nullptr;
    if (MonitorOptionForm && MonitorOptionForm->Part == Monitor.get()) {
        MonitorOptionForm->Part = nullptr;
        MonitorOptionForm->Recording = nullptr;
    }
    if (TerminalForm)
        TerminalForm->DeviceFileGoing = nullptr;
    MainPort = nullptr;
    SecondPort = nullptr;
    mainPort_.reset();
    secondPort_.reset();
    if (MainForm == this)
        MainForm = nullptr;
    // Every change was saved when it was made; nothing is written here.
    delete Optionen;
    Optionen = nullptr;
}

void TMainForm::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
    if (firstPaintSeen_)
        return;
    firstPaintSeen_ = true;
    // The start-up may ask questions: it runs after the paint, not inside it.
    if (Optionen && Optionen->Ready)
        QTimer::singleShot(0, this, [this] { InitialiseOnFirstPaint(); });
}

void TMainForm::InitialiseOnFirstPaint()
{
    if (initialised_)
        return;
    initialised_ = true;

    if (TGeneralOptionForm* options = GeneralOptionForm) {
        for (QWidget* control : std::initializer_list<QWidget*>{
                 options->Label_CalibDataPool, options->Calibpool_TreeView, options->Button_CalibClear,
                 options->Label_Calibpool_load, options->Button_CalibFromFile, options->Button_CalibFromSensor,
                 options->Label_CalibFromSensorID, options->Edit_SensorID})
            control->hide();
        options->resize(options->width(), options->height() - kCalibrationPoolHeight);
    }
    const int language = Optionen->Language;
    if (language >= 0 && language < 4)
        SpracheSubMenue_xClick(SpracheSubMenue_x[language]);
    if (GeneralOptionForm) {
        GeneralOptionLink = std::make_unique<CGeneralOptionLink>(*this);
        GeneralOptionForm->Host = GeneralOptionLink.get();
        GeneralOptionForm->LoadOptions();
    }

    // Recording.
    if (MonitorOptionForm) {
        // The settings dialog reports to the recording page and calibrates
        // from the recording's ring.
        MonitorOptionForm->Part = Monitor.get();
        MonitorOptionForm->Recording = Recording.get();
        MonitorOptionForm->LoadFromOptions();
    }
    Monitor->Start();

    // 2D plot: the legend of the active profile and the start point entry.
    Views->Start();
    // Every check mark of the view options shows the stored setting.
    SyncViewMenus();

    // Print view.
    Reports->Start();

    memoProtocol_ = std::make_unique<CMemoProtocol>(Memo, AddTrailingBackslash(Optionen->ProjectPath) + "TextMemo",
                                                    kMemoMaxLines, 0);
    MemoProtocol = memoProtocol_.get();
    CB_scannedLines->setCurrentIndex(0);

    MainPort->VuzOn = Optionen->ComMonitor;
    SecondPort->VuzOn = Optionen->ComMonitor;
    if (TerminalForm) {
        TerminalForm->SetPorts(MainPort, SecondPort);
        // Whatever shows or holds a field of the device file lets go of it
        // before the dialog replaces the file.
        TerminalForm->DeviceFileGoing = [this](CQelDatei* going) { Workspace.ReleaseProjectFile(going); };
        TerminalForm->ResultsStored = [this] { FillDeviceDataTree(); };
    }

    FillDeviceDataTree();

    // Device setup.
    DeviceSetup->Start();

    for (const InterruptedSave& save : std::exchange(CutSavesFound(), {}))
        ShowMessage(InterruptedSaveText(save));

    Show(PRJ_emptyMF, FieldKindList.Count() > 0);
    Show(Projekt_Submenu_PRJ_emptyMF, FieldKindList.Count() > 0);

    ActivFeatureChange(nullptr);
    Application->ProcessMessages();

    if (!CommandLinePath.empty())
        OpenFromCommandLine(CommandLinePath);
    // Later starts that handed on their paths meanwhile, in their order.
    std::vector<std::string> handed;
    handed.swap(handedPaths_);
    for (const std::string& path : handed)
        OpenFromCommandLine(path);
}

void TMainForm::OpenFromCommandLine(const std::string& path)
{
    std::string message;
    if (OpenCommandLineFile(path, message)) {
        if (!message.empty())
            ShowMessage(message);
    } else {
        ShowMessage(Optionen->GetText(kCommandLineFailedTextId) + "\r\n\r\n" + path + "\r\n\r\n" + message);
    }
}

void TMainForm::OpenHandedCommandLine(const std::string& workingFolder, const std::vector<std::string>& arguments)
{
    std::string path = ProjectFileFromCommandLine(arguments);
    // The second start may have run in another folder than this one.
    const std::size_t first = path.find_first_not_of(' ');
    if (first != std::string::npos && path[first] != kPathDelimiter && !workingFolder.empty())
        path = AddTrailingBackslash(workingFolder) + path.substr(first);
    // A window that ends without being shown (an aborted first run) takes nothing.
    if (!Optionen || !Optionen->Ready)
        return;
    BringToFront();
    if (path.empty())
        return;
    if (!initialised_) {
        handedPaths_.push_back(path);
        return;
    }
    OpenFromCommandLine(path);
}

bool TMainForm::TakesCommandLineNow()
{
    const bool running = Analyse && Analyse->Running;
    if (running != handOverWaitShown_ && Label_Step) {
        handOverWaitShown_ = running;
        if (running) {
            Label_Step->setText(AnsiToQString(
                InterfaceText("Die \xFC" "bergebene Datei wird ge\xF6" "ffnet, sobald die laufende Analyse beendet ist.",
                              "The file handed over is opened once the running analysis has ended.")));
            BringToFront();
        } else {
            Label_Step->clear();
        }
    }
    return !running;
}

void TMainForm::BringToFront()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TMainForm::xxx_Submenu_BeendenClick(QObject*)
{
    close();
}

bool TMainForm::FormCloseQuery()
{
    // An open question is never answered on the user's behalf: a lone
    // message is acknowledged, a real choice keeps the window open and is
    // brought to the front.
    if (!TControlBox::CloseRequest())
        return false;
    // An analysis run walks its record file and field, which the closing
    // would unload under it: the window closes once the run has ended (its
    // stop ends it sooner).
    if (Analyse->Running) {
        closeWindowAfterAnalysisRun_ = true;
        return false;
    }
    // A measurement simulation ends as its stop button ends it, the device's
    // curve restored before the port closes; while the device is busy with
    // its command, the window closes once the simulation has ended.
    if (!DeviceSetup->EndSimulation([this] { close(); }))
        return false;
    // A recording still running is asked to end first, whatever the mode:
    // a report opened from the report tree meanwhile has left the recording
    // mode, and a window closed under the loop would leave its archive
    // unfinished.
    if (Monitor->LoopRunning) {
        Monitor->Button_MonitorBreakClick();
        Application->ProcessMessages();
        return false;
    }
    if (!UnsavedOptionEditsMayGo())
        return false;
    switch (Mode) {
    case 1:
        Monitor->Button_MonitorBreakClick();
        break;
    case 2:
        Analyse->Button_UnloadOfflineAnalyseClick(nullptr);
        break;
    case 3:
        Reports->Button_CloseReportClick(nullptr);
        break;
    default:
        // Device setup needs no ending, only its unsaved work a question. Its
        // sets stay in the device-setup tree when the mode is left, so the
        // question comes in every mode.
        return DeviceSetup->MayDropUnsavedWork() && OpenReportMayGo();
    }
    Application->ProcessMessages();
    return Mode == 0 && DeviceSetup->MayDropUnsavedWork() && OpenReportMayGo();
}

bool TMainForm::OpenReportMayGo()
{
    // A report stays open when the report mode is left; it is closed as in
    // that mode, with the question about its unsaved work. A save the user
    // asked for that fails keeps the report open, and the window with it.
    if (!Reports->CurrentReport)
        return true;
    Reports->Button_CloseReportClick(nullptr);
    return !Reports->CurrentReport;
}

bool TMainForm::UnsavedOptionEditsMayGo()
{
    // A settings dialog whose Save is enabled holds edits not stored, also
    // when the frame's close only hid it: it is shown and asks its own
    // cancel question. Cancel keeps the dialog with its edits, and the main
    // window with it; Continue drops the edits.
    auto mayGo = [](QWidget* dialog, const QPushButton* save, const std::function<void()>& cancel) {
        if (!dialog || !save || !save->isEnabled())
            return true;
        dialog->show();
        dialog->raise();
        cancel();
        return !dialog->isVisible();
    };
    TGeneralOptionForm* general = GeneralOptionForm;
    if (general && !mayGo(general, general->Button_Save, [general] { general->Button_AbbortClick(); }))
        return false;
    TMonitorOptionForm* recording = MonitorOptionForm;
    return !recording || mayGo(recording, recording->Button_Save, [recording] { recording->Button_AbbortClick(); });
}

void TMainForm::FormClose()
{
    if (MainPort && MainPort->Connected)
        MainPort->Disconnect();
    if (SecondPort && SecondPort->Connected)
        SecondPort->Disconnect();
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (Optionen && Optionen->Ready && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    QMainWindow::closeEvent(event);
    // Closing the main window ends the program. The application's own watch
    // on the close cannot be relied on here: the close query processes
    // pending messages while the window is still visible, and the watch
    // would look then and see the program still running.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
}

bool TMainForm::RelabelWindows()
{
    bool fits = true;
    for (QWidget* window : QApplication::topLevelWidgets())
        fits = Optionen->LocaliseControls(window) && fits;
    return fits;
}

void TMainForm::FillFieldKindList()
{
    FieldKindList.Clear();
    for (int type = 0; type <= 3; ++type)
        FieldKindList.AddObject(Optionen->GetText(5047 + type), reinterpret_cast<void*>(static_cast<intptr_t>(type)));
}

void TMainForm::SpracheSubMenue_xClick(QObject* sender)
{
    int language = Optionen->LanguageList.IndexOfObject(sender);
    if (language < 0)
        return;
    if (language == 0)
        language = 2;
    Optionen->SetLanguage(language);
    if (!RelabelWindows()) {
        Optionen->SetLanguage(2);
        ShowMessage(Optionen->GetText(kLanguageErrorTextId));
        RelabelWindows();
    }
    RelabelComposedTexts();
    FillFieldKindList();
}

std::array<CFeaturePart*, 5> TMainForm::FeatureParts() const
{
    return {Views.get(), Monitor.get(), Analyse.get(), Reports.get(), DeviceSetup.get()};
}

void TMainForm::PlaceSheet(FeatureSheet which, QWidget* sheet)
{
    sheets_[static_cast<size_t>(which)] = sheet;
}

QWidget* TMainForm::SheetOf(FeatureSheet which) const
{
    return sheets_[static_cast<size_t>(which)];
}

void TMainForm::Vuz(const std::string& line)
{
    WriteVuz(line);
}

CPortChoice TMainForm::ChosenPort() const
{
    return ChosenMainPort();
}

const CMessfeld* TMainForm::CurrentField() const
{
    return CurrentMessfeld();
}

void TMainForm::OfferForReport(QWidget* source, QPoint at)
{
    ReportSourceControl.SetControl(source);
    PopupReportMenuAt(at);
}

void TMainForm::PopupReportMenuAt(QPoint at)
{
    if (PopupMenu)
        PopupMenu(Menu_AddReportElement, at);
    else
        Menu_AddReportElement->popup(at);
}

void TMainForm::LinkArchive(const std::string& folder)
{
    // A finished archive recording shows in the archive tree.
    if (ArchiveTree)
        ArchiveTree->Button_LinkArchiveClick(folder);
}

void TMainForm::UpdateProjectTreeNode()
{
    if (ProjectTree)
        ProjectTree->UpdateProjectTreeNode();
}

void TMainForm::EnableLeaveMode(bool enabled)
{
    if (Monitor_Submenu_ModusBeenden)
        Monitor_Submenu_ModusBeenden->setEnabled(enabled);
}

void TMainForm::ShowVisualisationPage(int page)
{
    QWidget* sheets[] = {PageMemo, SheetOf(FeatureSheet::Plot2D), SheetOf(FeatureSheet::Diagram),
                         SheetOf(FeatureSheet::Table)};
    if (page >= 0 && page < 4 && sheets[page])
        SetActiveSheet(sheets[page]);
}

void TMainForm::EnableViewMenus(bool enabled)
{
    // The same switch as the modes use (the entry in the options menu), so
    // that the last of them counts and the entries inside keep their own.
    for (QMenu* menu : {SubMenue_2DPlot, SubMenue_Diagram})
        if (menu)
            menu->menuAction()->setEnabled(enabled);
}

CMessfeldTable* TMainForm::NewTableView(CMessfeld* field)
{
    return Views->NewTableView(this, field);
}

void TMainForm::ShowSheet(FeatureSheet sheet)
{
    SetActiveSheet(SheetOf(sheet));
}

void TMainForm::ChooseSheet(FeatureSheet sheet)
{
    QWidget* shown = SheetOf(sheet);
    QTabWidget* pages = PageControlOf(shown);
    if (pages == Pages_Control) {
        ShowControlSheet(shown);
        return;
    }
    SetActiveSheet(shown);
    ActivFeatureChange(pages);
}

void TMainForm::EnableFileChoice(bool enabled)
{
    if (Pages_FileChoose)
        Pages_FileChoose->setEnabled(enabled);
}

bool TMainForm::ClosesView(const QObject* control, FeatureSheet sheet) const
{
    if (!control)
        return false;
    for (const CFeaturePart* part : FeatureParts())
        if (part && part->ClosesView(control, sheet))
            return true;
    return false;
}

void TMainForm::RelabelComposedTexts()
{
    ProjectTree->SetRootCaption();
    ArchiveTree->RelabelArchiveTree();
    if (DeviceDataTree)
        DeviceDataTree->RelabelRoot();
    for (CFeaturePart* part : FeatureParts())
        if (part)
            part->LanguageChanged();
    // The tables' header captions are cells, which relabelling the controls
    // does not reach.
    CMessfeldTable::RelabelAll();
    if (!(MainPort && MainPort->Connected))
        DeviceSetup->ShowDisconnected();
}

void TMainForm::Hilfe_SubMenue_InfoClick()
{
    if (!SplashScreen)
        return;
    SplashScreen->PrepareInfoView();
    SplashScreen->show();
    SplashScreen->repaint();
}
