#pragma once
// The main window of KelmoTools: the shell that the features plug into.
//
// It holds the mode (0 start, 1 record, 2 analyse, 3 report, 4 device
// setup), the open measurement field with its view objects, the two device
// ports and the three page controls: the choosers on the left
// (Pages_FileChoose), the control sheet of the running mode on the top right
// (Pages_Control) and the views below it (Pages_Visualisation). The sheets
// of the features come from their subsystems' parts (views, recording,
// analysis, reports, device setup); the main window places them and tells
// the parts what happens through their common interface (FeaturePart.h).
// What the user works on (the loaded project files, the open field, the
// selection) is the workspace's (Workspace.h); the trees are views of it.
//
// Its parts are split by subject:
//   MainForm.cpp        construction, first paint and end
//   MainFormLayout.cpp  the controls of the window and its menus
//   OpenPath.cpp        the general open routine for a path
//   MemoPage.cpp        the communication vuz page (MemoProtocol.h)
//   Modes.cpp           modes, mode buttons, sheet visibility, sizes
//   PageMemory.cpp      following sheet changes and the last active sheets
//   FieldShell.cpp      the open field's views and the trees' filling, as
//                       far as the shell needs them
//   FieldDisplay.cpp    the deferred rebuild of the open field's views
//   MainMenus.cpp, ChooserMenus.cpp, ReportMenu.cpp, ViewMenus.cpp,
//   DiagramPrompts.cpp  the menus
#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/OfflineAnalysePart.h"
#include "mainwindow/FieldDisplay.h"
#include "mainwindow/PlotRefresh.h"
#include "mainwindow/TreeHost.h"
#include "platform/SingleInstance.h"
#include "platform/StringList.h"
#include "reports/ExportDispatch.h"
#include "reports/ReportSource.h"
#include "recording/MonitorHost.h"
#include "views/ViewHost.h"
#include "workspace/FeaturePart.h"
#include "workspace/ModeHost.h"
#include "workspace/Workspace.h"

class CComPortQEL2;
class CArchiveTreePart;
class CFeaturePart;
class CDeviceDataTree;
class CDeviceSetupPart;
class CFarbProfil;
class CMemoProtocol;
class CMessfeld;
class CMessfeld2DPlot;
class CMessfeld3DPlot;
class CMessfeldTable;
class CGeneralOptionLink;
class CMonitorPart;
class CPlot3DSheet;
class CRecordingState;
class COfflineAnalysePart;
class CQelArchiv;
class CProjectTreePart;
class CQelDatei;
class CReportPart;
class CTerminalConverter;
class CViewPages;
class QAction;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QPoint;

// The project file named on the command line (arguments without the program
// itself): when the last argument contains ".qel" or ".QEL", the arguments
// joined with single blanks, since a path with blanks may arrive as several
// arguments; a single argument is taken exactly as it is. Otherwise empty.
std::string ProjectFileFromCommandLine(const std::vector<std::string>& arguments);

// Imports the lines of a text table into measurement fields and, when there
// are any, writes them as the terminal buffer file bufferPath. True when the
// table could be imported. Tests install their own; without one the main
// window imports with the terminal converter in text-table mode.
using TextTableImporter = std::function<bool(const TStringList& lines, const std::string& bufferPath)>;
void SetTextTableImporter(TextTableImporter importer);

// The help page of a help menu entry: the program folder, the folder of the
// user-interface language (2 doc_german, 3 doc_other, otherwise doc_english)
// and the entry's file; empty for an unknown entry.
// The length units offered by the unit prompt: the current one first, then
// the others in the order mm, cm, m, inch, joined by '#'; empty for an
// unknown unit setting.
std::string LengthUnitChoices();

std::string HelpPagePath(const std::string& programFolder, int language, const std::string& entry);

// The least height of the control and view panels and the least width of the
// file chooser, in pixels: the splitters stop there and the window's least
// size follows from it.
inline constexpr int kSplitterMinSize = 170;

class TMainForm : public QMainWindow,
                  public CSheetHost,
                  public CViewHost,
                  public CModeHost,
                  public CMonitorHost,
                  public CAnalysisHost,
                  public CTreeHost,
                  public HandedCommandLineReceiver {
public:
    // Sheet bits of the last active sheets (settings: LastActiveFeatures).
    enum FeatureBit : int {
        BitMonitor = 0x0001,
        BitOfflineAnalyse = 0x0002,
        Bit2DPlot = 0x0004,
        BitDiagram = 0x0008,
        BitFileChoose = 0x0010,
        BitArchiveChoose = 0x0020,
        BitMemo = 0x0040,
        BitOldAnalyse = 0x0080,
        BitReport = 0x0200,
        BitPrintView = 0x0400,
        BitTable = 0x0800,
        Bit3DPlot = 0x1000,
        BitDeviceSetup = 0x4000,
    };
    static constexpr int ControlMask = 0x4283;
    static constexpr int ViewMask = 0x5C4C;
    static constexpr int ChooserMask = 0x4230;

    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // --- construction, first paint and end (MainForm.cpp)
    // The deferred start-up; does its work once per process.
    void InitialiseOnFirstPaint();
    // Whether the deferred start-up has run.
    bool Initialised() const { return initialised_; }
    // The exit entries: close the window, which ends the program.
    void xxx_Submenu_BeendenClick(QObject* sender);
    // Whether the window may close now; asks running work to end first.
    bool FormCloseQuery();
    // Each settings dialog holding unsaved edits asks its own cancel
    // question; false when the user keeps its edits.
    bool UnsavedOptionEditsMayGo();
    // The open report, whatever the mode, closes with its own question about
    // unsaved work; false when it stays open.
    bool OpenReportMayGo();
    // Disconnects the ports.
    void FormClose();
    // Switches to the language whose entry of the settings' language list
    // carries the menu item sender ("[default]" counts as German) and
    // relabels every window; falls back to German when a text does not fit.
    void SpracheSubMenue_xClick(QObject* sender);
    // Help, Info: the splash screen as info view.
    void Hilfe_SubMenue_InfoClick();

    // --- opening a path (OpenPath.cpp)
    // Opens a report folder, an archive folder, a text table or a project
    // file; message gets text 1053 when the device-data tree shows the result.
    bool OpenCommandLineFile(const std::string& path, std::string& message);
    // A command line handed on by a second start of the program: what it
    // names is opened as this window's own command line would be (a
    // relative path from the folder the second start ran in), and the
    // window comes to the front. Before the deferred start-up has run the
    // path waits for it.
    void OpenHandedCommandLine(const std::string& workingFolder, const std::vector<std::string>& arguments) override;
    // False while an analysis run walks a field: opening what a later start
    // hands over may release the file that holds it, so it waits for the
    // run's end, and the status line says so meanwhile.
    bool TakesCommandLineNow() override;
    // Imports the text of a table into the terminal buffer file and reads
    // that file back: the file as read, or null with why in message (a
    // table refused, the user keeping the data loaded so far, a buffer file
    // that does not read); unread names the fields that could not be read.
    // The table is converted first: only one that converted asks whether it
    // may replace the imported data.
    std::unique_ptr<CQelDatei> ImportTextTable(std::string text, std::string& message, std::string& unread);
    // Whether the data of the last import would be lost by a new one: the
    // import buffer holds fields, or the import's converter holds results.
    bool HoldsImportedData() const;
    // The import dialog's device file, shown by the device-data tree.
    CQelDatei* DeviceFile() const;
    // Replaces the device file; the open field, when it lies in the file
    // that goes, is closed first, and a selection into it is forgotten.
    void SetDeviceFile(std::unique_ptr<CQelDatei> file);
    // Whether the device file may go now: not while an analysis runs over
    // a field of it.
    bool MayReplaceDeviceFile() const;

    // --- communication vuz page (MemoPage.cpp)
    void MemoChange();
    void Button_MemoSaveClick();
    void Button_MemoClearClick();
    void Edit_LogfilenameExit();
    void CB_scannedLinesChange();
    void Edit_MaxMemoLinesExit();
    // Adds a line to the communication vuz.
    void WriteVuz(const std::string& line);

    // --- modes and pages (Modes.cpp, PageMemory.cpp)
    void SetMode(int mode);
    void ModeButton_Click(QObject* sender);
    void ActivFeatureChange(QObject* sender);
    bool CanShowSheet(QWidget* sheet = nullptr) const;
    bool FormCanResize(int newWidth, int newHeight) const;

    // --- the open field and the trees, as far as the shell goes (FieldShell.cpp)
    void FormResize();
    void LateRefeshTimerTimer();
    // The import from a device, as from the import menu.
    void Terminal_Submenu_COM_LoadClick();
    // The import from a character-separated text file or from the clipboard.
    void Terminal_Submenu_File_LoadClick();
    void Terminal_Submenu_WinClipboard_LoadClick();
    // Main menus (MainMenus.cpp): the help pages, leaving a mode, the record
    // and analyse menus and the option dialogs.
    void Hilfethemen_xxxClick(QObject* sender);
    void Monitor_Submenu_ModusBeendenClick();
    void Analyse_Submenu_ModusBeendenClick();
    void Report_Submenu_ModusBeendenClick();
    // Disconnects the main port when connected, then mode 0.
    void DeviceSetup_Submenu_ModusBeendenClick();
    // The general options dialog, not modal.
    void SubMenue_GeneralClick();
    // Makes a control sheet active when the mode shows it, as its menu opens.
    void ShowControlSheet(QWidget* sheet);
    // The recording settings dialog, not modal.
    void SubMenue_MonitorClick();
    // The project, import, field and archive menus switch the recording
    // control sheet to the analysis sheet.
    void LeaveRecordingPage();
    // Chooser menus (ChooserMenus.cpp). Opening the project, import or field
    // menu (sender) shows the project chooser and enables the entries that
    // can run for the mode, the tree's selection and the open field.
    void MainMenue_ProjectClick(QMenu* sender);
    // Expands the selected project-tree node with all its descendants.
    void Projekt_Submenu_PRJ_OpenClick();
    // Opening the archive menu shows the archive chooser and its rules.
    void MainMenue_ArchivClick();
    // Links an archive folder that the user chooses.
    void Archiv_Submenu_LinkClick();
    // Report menu (ReportMenu.cpp): the entries follow the report buttons.
    void MainMenue_ReportClick();
    void Report_Submenu_OpenClick();
    void Report_Submenu_NewClick();
    void Report_Submenu_ClearClick();
    void Report_Submenu_PrintClick();
    QAction* Projekt_Submenu_PRJ_New = nullptr;
    QAction* Projekt_Submenu_PRJ_Open = nullptr;
    QAction* Projekt_Submenu_PRJ_Rename = nullptr;
    QAction* Projekt_Submenu_PRJ_Clear = nullptr;
    QAction* Archiv_Submenu_Open = nullptr;
    QAction* Archiv_Submenu_Link = nullptr;
    QAction* Archiv_Submenu_Unlink = nullptr;
    QAction* Archiv_Submenu_Close = nullptr;
    QAction* Report_Submenu_Open = nullptr;
    QAction* Report_Submenu_New = nullptr;
    QAction* Report_Submenu_Print = nullptr;
    QAction* Report_Submenu_Save = nullptr;
    QAction* Report_Submenu_Clear = nullptr;
    QAction* Report_Submenu_Close = nullptr;
    QAction* Messfeld_Submenu_Oeffnen = nullptr;
    QAction* Messfeld_Submenu_Formatieren = nullptr;
    QAction* Messfeld_Submenu_Eigenschaften = nullptr;
    QAction* Messfeld_Submenu_Umbenennen = nullptr;
    QAction* Messfeld_Submenu_Loeschen = nullptr;
    QAction* Messfeld_Submenu_Schliessen = nullptr;
    void ShowDeviceFileField(int fieldIndex, int layerIndex);
    void Messfeld_Submenu_SchliessenClick(QObject* sender);
    void FillDeviceDataTree();
    void FillProjectTree(QTreeWidgetItem* node);
    void RebuildArchiveTree();
    bool DiagramLayoutChanged(int flag);

    // --- the field display (FieldDisplay.cpp)
    // Rebuilds so far (each timer run that was not skipped).
    int RebuildCount = 0;
    // What the last rebuild handed to the 2D map and the table view.
    int Plot2DFlags = 0;
    int TableOptions = 0;
    // The diagram of the last time-related vector shown.
    std::vector<TimeVectorChannel> DiagramChannels;
    // Redraws the 2D page by the window's mode, the open field and the view
    // mode (PlotRefresh.h; -1 the last one, false when there was none).
    bool Refresh2DPlot(int mode);
    int LastPlotMode() const { return lastPlotMode_; }
    // The field the offline analysis produced, drawn in view mode 4.
    CMessfeld* AnalysisResultField = nullptr;
    // The open report's selected element, for OnReportElementChanged.
    ReportElementLink ReportElements;
    // The 2D page's picture: its size for the open field or the recording,
    // and the recording image in full (layers: extra layers, -1 keeps them)
    // or after a measured line (RecordingShell.cpp).
    void SizeFieldImage() override;
    void DrawFieldImage(int layers);
    void DrawLiveFieldImage(int code) override;

    // --- the 2D sheet's handlers (Sheet2D.cpp)
    // The legend and the colour button: the colour profile editor on the
    // drawing profile, for the open field or the pool; nothing while
    // recording.
    void ImageFarbprofilClick();
    // The report menu under the button, for a plot that has one.
    void Button_2DPlot_ExportClick(QObject* sender);

    // --- what the views' sheets ask of the window (CViewHost, ViewHost.cpp)
    void CloseFieldView(QObject* closeButton) override;
    void FullViewChanged() override;
    void Plot2DSheetResized() override;
    void ColorProfileClicked() override;
    void Export2DPlot(QObject* button) override;
    void ExportTable() override;
    CMessfeld3DPlot* Open3DView() const override;
    void OfferViewForReport(QWidget* source) override;

    // --- view entries of the options menu (ViewMenus.cpp); sender is the
    // entry, or null to bring the check marks into line with the settings.
    void SubMenu_ZahlenanzeigeClick(QObject* sender);
    void SubMenu_LinealanzeigeClick(QObject* sender);
    void SubMenu_RasteranzeigeClick(QObject* sender);
    void SubMenu_ColorprofileanzeigeClick(QObject* sender);
    void StartpointClick(QObject* sender);
    void Startposition_3DClick(QObject* sender);
    // From its entry it also tells the user, while device setup shows a
    // parameter set, that the choice takes effect when the parameters are
    // read again.
    void MenuItem_showonlychangableClick(QObject* sender);
    void SyncViewMenus();
    // The colour-profile dialog for the settings' profile pool, modal; a
    // change redraws the 2D map.
    void FarbscalaClick();
    QAction* SubMenu_Farbskala = nullptr;
    // The choice prompts of the length unit and the sweeps per probe.
    void SubMenu_DimensionUnitClick();
    void MenuItem_SweepsPerProbeClick();
    QAction* SubMenu_DimensionUnit = nullptr;
    QAction* MenuItem_SweepsPerProbe = nullptr;
    // The diagram prompts (DiagramPrompts.cpp).
    void SubMenue_DiagramPointsPerPageClick();
    void SubMenue_DiagramFixedTimeClick();
    void SubMenue_DiagramWertebereich_untenClick();
    void SubMenue_DiagramWertebereich_obenClick();
    void SubMenue_DiagramZielbereich_untenClick();
    void SubMenue_DiagramZielbereich_obenClick();
    QAction* SubMenu_Zahlenanzeige = nullptr;
    QAction* SubMenu_Linealanzeige = nullptr;
    QAction* SubMenu_Rasteranzeige = nullptr;
    QAction* SubMenu_Colorprofileanzeige = nullptr;
    // The caption above the three start positions; it does nothing itself.
    QAction* Startausrichtung1 = nullptr;
    QAction* Start3d_Position[3] = {};
    QAction* MenuItem_showonlychangable = nullptr;

    // The table page's export button: hands the table to the report menu.
    void Button_Table_ExportClick();

    // Pops up a menu and returns when it is closed; tests install their own.
    std::function<void(QMenu*, QPoint)> PopupMenu;

    // --- state shared by the window's parts and the features
    int Mode = 0;
    std::string CommandLinePath;
    // The two ports (owned by mainPort_ and secondPort_).
    CComPortQEL2* MainPort = nullptr;
    CComPortQEL2* SecondPort = nullptr;
    // The loaded project files, the open field and the selection; the trees
    // are views of it. Declared before the parts, which refer to it.
    CWorkspace Workspace;
    CMessfeld* CurrentMessfeld() const { return Workspace.CurrentMessfeld(); }
    QTreeWidgetItem* CurrentFieldNode() const { return Workspace.CurrentFieldNode(); }
    CQelDatei* CurrentProjectFile() const { return Workspace.CurrentProjectFile(); }
    CQelDatei* SelectedProjectFile() const { return Workspace.SelectedProjectFile(); }
    CMessfeld* SelectedMessfeld() const { return Workspace.SelectedMessfeld(); }
    QTreeWidgetItem* SelectedFieldNode() const { return Workspace.SelectedFieldNode(); }
    const std::vector<int>& SelectedNodePath() const { return Workspace.SelectedNodePath(); }
    CQelArchiv* OfflineArchive() const { return Workspace.OfflineArchive(); }
    TStringList FieldKindList;
    // The field views; freed in a set order (see the destructor and the
    // field close), the 3D view through CMessfeld3DPlot::Release.
    std::unique_ptr<CMessfeld2DPlot> Plot2D;
    std::unique_ptr<CMessfeld3DPlot> Plot3D;
    std::unique_ptr<CMessfeldTable> TableView;
    // The memo's protocol (owned by memoProtocol_), made at the first paint.
    CMemoProtocol* MemoProtocol = nullptr;
    // What the views hand to the copy-to menu (a control or a text list).
    CReportSource ReportSourceControl;

    // --- the features' parts: the main window places their pages and tells
    // them what happens (FeaturePart.h); the controls inside are theirs.
    std::array<CFeaturePart*, 5> FeatureParts() const;
    // The parts' sheets as they placed them (null for one not placed).
    void PlaceSheet(FeatureSheet which, QWidget* sheet) override;
    QWidget* SheetOf(FeatureSheet which) const;
    // What the parts ask about the mode and the sheets (CModeHost).
    int WindowMode() const override { return Mode; }
    void EnterMode(int mode) override { SetMode(mode); }
    void ShowSheet(FeatureSheet sheet) override;
    void ChooseSheet(FeatureSheet sheet) override;
    void EnableFileChoice(bool enabled) override;
    // What the recording part asks (CMonitorHost).
    void Vuz(const std::string& line) override;
    CPortChoice ChosenPort() const override;
    const CMessfeld* CurrentField() const override;
    void OfferForReport(QWidget* source, QPoint at) override;
    void LinkArchive(const std::string& folder) override;
    void UpdateProjectTreeNode() override;
    void EnableLeaveMode(bool enabled) override;
    void ShowVisualisationPage(int page) override;
    void EnableViewMenus(bool enabled) override;
    CMessfeldTable* NewTableView(CMessfeld* field) override;
    // Whether control is a part's button that closes the view on sheet.
    bool ClosesView(const QObject* control, FeatureSheet sheet) const;
    std::unique_ptr<CViewPages> Views;
    // The 3D sheet's handlers; a child of that sheet.
    CPlot3DSheet* Sheet3D = nullptr;
    // The state of the online recording: its ring, its buttons' requests
    // and the live image's results; the recording part and the recording
    // settings dialog work on it. Declared before the part that keeps a
    // reference to it.
    std::unique_ptr<CRecordingState> Recording;
    std::unique_ptr<CMonitorPart> Monitor;
    // The general options dialog reaches the main port and the language menu through it.
    std::unique_ptr<CGeneralOptionLink> GeneralOptionLink;
    std::unique_ptr<COfflineAnalysePart> Analyse;
    std::unique_ptr<CReportPart> Reports;
    std::unique_ptr<CDeviceSetupPart> DeviceSetup;
    // The project tree and the archive tree (MainFormTrees.cpp).
    std::unique_ptr<CProjectTreePart> ProjectTree;
    std::unique_ptr<CArchiveTreePart> ArchiveTree;
    // The device-data tree (DeviceDataTree.h), built with the trees.
    std::unique_ptr<CDeviceDataTree> DeviceDataTree;

    // --- controls
    QSplitter* SplitterMainVert = nullptr;
    QGroupBox* FileChoosePanel = nullptr;
    QTabWidget* Pages_FileChoose = nullptr;
    QWidget* PageFileChoose = nullptr;
    QSplitter* FileChoose_Splitter = nullptr;
    QFrame* FileChoose_TerminalPanel = nullptr;
    QTreeWidget* Terminal_TreeView = nullptr;
    QPushButton* Button_ReadDevice = nullptr;
    QFrame* FileChoose_FilePanel = nullptr;
    QTreeWidget* QELFiles_TreeView = nullptr;
    QPushButton* Button_LinkFile = nullptr;
    QPushButton* Button_LinkFolder = nullptr;
    QPushButton* Button_UnlinkOrNewFileOrFolder = nullptr;
    QPushButton* Button_CloseAllNodes = nullptr;
    QWidget* PageArchiveChoose = nullptr;
    QPushButton* Button_LinkArchive = nullptr;
    QPushButton* Button_UnlinkArchiv = nullptr;
    QPushButton* Button_CloseAllArchivNodes = nullptr;
    QTreeWidget* Archive_TreeView = nullptr;

    QWidget* RightPanel = nullptr;
    QLabel* Label_ModusQuestion = nullptr;
    QToolButton* ModeButton_Terminal = nullptr;
    QToolButton* ModeButton_Monitor = nullptr;
    QToolButton* ModeButton_Analyse = nullptr;
    QToolButton* ModeButton_Report = nullptr;
    QToolButton* ModeButton_Setup = nullptr;
    QLabel* Label_ModulHelp = nullptr;
    // The status line at the window's foot: what a long step (reading or
    // saving a big file) does and how far it is.
    QLabel* Label_Step = nullptr;
    QSplitter* SplitterRightHoriz = nullptr;
    QGroupBox* ControlPanel = nullptr;
    QTabWidget* Pages_Control = nullptr;
    QGroupBox* VisualisazionPanel = nullptr;
    QTabWidget* Pages_Visualisation = nullptr;

    QWidget* PageMemo = nullptr;
    QPlainTextEdit* Memo = nullptr;
    QLabel* Label_Fileprefix = nullptr;
    QLabel* Label_deltaModeLines = nullptr;
    QLabel* Label_maxLines = nullptr;
    QPushButton* Button_MemoSave = nullptr;
    QPushButton* Button_MemoClear = nullptr;
    QLineEdit* Edit_Logfilename = nullptr;
    QComboBox* CB_scannedLines = nullptr;
    QLineEdit* Edit_MaxMemoLines = nullptr;

    QTimer* LateRefeshTimer = nullptr;

    // --- menus
    QMenu* MainMenue_Project = nullptr;
    QMenu* MainMenue_Archiv = nullptr;
    QMenu* MainMenue_TML = nullptr;
    QMenu* MainMenue_Messfeld = nullptr;
    QAction* MainMenu_Space1 = nullptr;
    QMenu* MainMenue_Monitor = nullptr;
    QMenu* MainMenue_Analyse = nullptr;
    QMenu* MainMenue_Report = nullptr;
    QMenu* MainMenue_DeviceSetup = nullptr;
    QAction* MainMenu_Space2 = nullptr;
    QMenu* MainMenue_Optionen = nullptr;
    QMenu* MainMenue_Hilfe = nullptr;
    QAction* Projekt_Submenu_Beenden = nullptr;
    QAction* Projekt_Submenu_PRJ_aus_Terminal = nullptr;
    QAction* Projekt_Submenu_PRJ_emptyMF = nullptr;
    QAction* Archiv_Submenu_Beenden = nullptr;
    QAction* Archiv_Submenu_Splitter1 = nullptr;
    QAction* Terminal_Submenu_Beenden = nullptr;
    QAction* Terminal_Submenu_Splitter1 = nullptr;
    QAction* Terminal_Submenu_COM_Load = nullptr;
    QAction* Terminal_Submenu_File_Load = nullptr;
    QAction* Terminal_Submenu_WinClipboard_Load = nullptr;
    QAction* SubMenu_TerminalBufferfile = nullptr;
    // Below SubMenue_Report: choosing the report folder.
    QAction* ReportFolder = nullptr;
    QAction* DeviceSetup_Submenu_Beenden = nullptr;
    QAction* Monitor_Submenu_ModusBeenden = nullptr;
    QAction* Analyse_Submenu_Archiv = nullptr;
    QAction* Analyse_Submenu_File = nullptr;
    QAction* Analyse_Submenu_ModusBeenden = nullptr;
    QAction* Report_Submenu_ModusBeenden = nullptr;
    QAction* DeviceSetup_Submenu_ModusBeenden = nullptr;
    QAction* SubMenue_General = nullptr;
    QMenu* SubMenu_Sprache = nullptr;
    QAction* SpracheSubMenue_x[4] = {};
    QAction* SubMenue_Monitor = nullptr;
    QAction* SubMenue_OfflineAnalyse = nullptr;
    QMenu* SubMenue_Diagram = nullptr;
    QMenu* SubMenue_2DPlot = nullptr;
    QAction* SubMenue_Terminal = nullptr;
    QAction* SubMenue_Report = nullptr;
    QMenu* SubMenue_3DPlot = nullptr;
    QMenu* SubMenu_DeviceSetup = nullptr;
    QMenu* SubMenu_Ausrichtung = nullptr;
    QAction* Startpoint[4] = {};
    QMenu* Hilfe_SubMenu_Themen = nullptr;
    QAction* Hilfe_SubMenue_Info = nullptr;
    // Help topics by name (Hilfethemen_Overview ... Hilfethemen_DeviceSetupControl).
    QAction* HelpTopic(const std::string& name) const;
    // The device-data tree's popup menu and the report-element popup menu.
    QMenu* TerminalMenue = nullptr;
    QAction* PRJ_aus_Terminal = nullptr;
    QAction* PRJ_emptyMF = nullptr;
    QMenu* Menu_AddReportElement = nullptr;
    QAction* Menue_copyto_activReportPage = nullptr;
    QAction* Menue_copyto_ReportElementPool = nullptr;
    QAction* Menue_copyto_extern_template = nullptr; // shown by the table view with templates
    QAction* Menue_copyto_Clipboard = nullptr;
    QAction* Menue_copyto_File = nullptr;
    QAction* Menue_PropsOfData = nullptr;
    // The copy-to menu's entries (CopyToWiring.cpp): the report part does
    // the work with the report source and what the window shows now.
    void Menue_copyto_activReportPageClick();
    void Menue_copyto_ReportElementPoolClick();
    void Menue_copyto_ClipboardClick(QAction* sender);
    void Menue_copyto_extern_templateClick();
    // The open field's format dialog, as the field menu's entry.
    void Menue_PropsOfDataClick();
    ExportContext CurrentExportContext();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainFormLayout.cpp
    void BuildControls();
    // Shows a step's text and percentage in the status line (Label_Step);
    // an empty text clears it.
    void ShowStep(const std::string& what, int percent);
    void BuildTrees();
    void BuildFileChooser();
    void BuildMemoPage();
    void BuildMenus();
    void PlaceModeButtons();
    // Modes.cpp
    void SetModeButtonDown(QToolButton* button);
    // The five mode buttons in the order they stand.
    std::vector<QToolButton*> ModeButtons() const;
    void SetModuleHelp(int textId);
    // PageMemory.cpp
    void RestoreLastActiveFeatures();
    void ReleaseLeftView(int oldBits);
    // FieldShell.cpp: releasing the open field's views.
    void Delete2DPlot();
    void Delete3DPlot();
    void DeleteTableView();
    // field, or the fields of project (read or retired), go: the views and
    // the format dialog that hold one of them, open or not, let go of it
    // while it is whole.
    void LetGoOfFields(const CQelDatei* project, const CMessfeld* field);
    void ClearDiagram();
    // The report-element menu pops up at a global screen position.
    void PopupReportMenuAt(QPoint at);
    std::array<QWidget*, static_cast<size_t>(FeatureSheet::Count)> sheets_ {};
    std::unique_ptr<CComPortQEL2> mainPort_;
    std::unique_ptr<CComPortQEL2> secondPort_;
    std::unique_ptr<CMemoProtocol> memoProtocol_;
    // ViewMenus.cpp
    void BuildViewMenus();
    // DiagramPrompts.cpp: asks until accept takes the input (true) or the
    // user cancels (false; the diagram settings are put back).
    void BuildDiagramMenus();
    bool RunDiagramPrompt(int titleId, const std::function<std::string()>& prompt,
                          const std::function<std::string()>& defaultText,
                          const std::function<bool(const std::string&)>& accept);
    void SaveAndRefreshDiagram(bool refresh);
    bool ToggleViewSetting(QAction* entry, QObject* sender, int& setting);
    // MainMenus.cpp
    void BuildImportMenus();
    void BuildHelpMenus();
    // ChooserMenus.cpp, ReportMenu.cpp
    void BuildChooserMenus();
    // The control of the window that had the focus last before the menu bar
    // or a menu took it (Alt, F10), or has it now.
    QWidget* WorkFocus() const;
    QPointer<QWidget> workFocus_;
    void BuildReportMenu();
    void ImportFromSource(int sourceTextId);
    // FieldDisplay.cpp
    void BuildTableView(int options);
    void Build3DView();
    void FillTimeVectorDiagram();
    void PopupReportElementMenu();
    // MainFormTrees.cpp: what the file trees ask of the window (CTreeHost;
    // its mode and memo line are WindowMode and Vuz above).
    ControlSheet ActiveControlSheet() const override;
    bool PrintViewActive() const override;
    bool LoadOfflineAnalyse(int recordIndex, int fieldIndex) override;
    void ShowFieldForReport(int fieldIndex, int layerIndex) override;
    void ShowFieldSheets() override;
    void CloseOpenField() override;
    TTerminalForm* ImportDialog() const override;
    CQelDatei* ImportedDeviceFile() const override;
    bool AskClearDevice() override;
    void RefillDeviceDataTree() override;
    void RunJoinDialog(CQelDatei& project) override;
    bool LoadSelectedProjectFile(QTreeWidget* tree) override;
    void OpenSelectedField() override;
    void FormatSelectedField() override;
    void ImportFromFile() override;
    void ImportFromClipboard() override;
    // AnalysisHost.cpp: what the offline analysis reaches of the window
    // (CAnalysisHost; its memo line is Vuz above).
    CQelArchiv* AnalysedArchive() const override;
    CQelDatei* AnalysedProjectFile() const override;
    void ForgetArchive() override;
    void ReleaseFieldNode() override;
    void ShowAnalysedField(CMessfeld* field) override;
    void Relayout() override;
    AnalysisViewSheet ActiveViewSheet() const override;
    void ShowViewSheet(AnalysisViewSheet sheet) override;
    void ShowAnalysisMap(int viewMode) override;
    void KeepOrShowAnalysisMap(int viewMode) override;
    void BuildAnalysis3DView() override;
    void BuildAnalysisTable(int options) override;
    void ShowPropsOfData(bool on) override;
    void ClearChannel(int channel) override;
    void AddChannelPoint(int channel, double x, double y) override;
    void LayoutDiagramPage() override;
    void AddDiagramValues() override;
    bool ReadDiagramChannel(int channel, CDiagramChannelView& view) override;
    void SetControlPanelHeight(int height) override;
    void OfferAnalysisSource(QWidget* source, QPoint at) override;
    bool HasFieldNode() const override;
    void SetResultField(CMessfeld* field) override;
    bool SaveProjectFile(CQelDatei& file) override;
    void LayerSaved(CMessfeld& field) override;
    void LockWindow(bool locked) override;
    void AnalysisRunEnded() override;
    // The controls a run locked, with whether each was enabled before. A
    // menu's entry in its parent follows the menu's enabled state, so
    // enabling the menu bar again would turn on the menus the mode turned
    // off: their entries are kept and given back too.
    std::vector<std::pair<QPointer<QWidget>, bool>> analysisLockedControls_;
    std::vector<std::pair<QPointer<QAction>, bool>> analysisLockedMenus_;
    // Relabels every top-level window; false when a text did not fit.
    bool RelabelWindows();
    // Texts the code composes rather than the controls' tags (tree roots,
    // the recording state, the empty report page), in the current language.
    void RelabelComposedTexts();
    // The device-setup tree's root as "computer(disconnected)".
    void FillFieldKindList();

    std::vector<std::pair<std::string, QAction*>> helpTopics_;
    std::unique_ptr<CQelDatei> deviceFile_;
    // An archive opened from a path rather than from the archive tree.
    std::unique_ptr<CQelArchiv> openedArchive_;
    // The converter of the last text table opened from a path while there
    // is no import dialog to hold it.
    std::unique_ptr<CTerminalConverter> textTableConverter_;
    // The view mode of the last Refresh2DPlot, -1 before the first.
    int lastPlotMode_ = -1;
    // What the map on the 2D page was drawn for (empty without one), and
    // what a drawing of the open field in a view mode would be drawn for.
    DrawnMap drawnMap_;
    DrawnMap MapFor(const CMessfeld* field, int viewMode, const CFarbProfil& profile) const;
    // The control panel's height before an analysis method changed it,
    // given back when the analysis mode is left; -1 while unchanged.
    int controlPanelHeightBeforeAnalysis_ = -1;
    // A close of the analysed field that came while a run walked it: done
    // when the run has ended. Holds the name of the field's file.
    std::optional<std::string> closeAfterAnalysisRun_;
    // The window was asked to close while an analysis run walked its
    // records: it closes once the run has ended.
    bool closeWindowAfterAnalysisRun_ = false;
    // Gives the control panel height (within the right side's height).
    void ResizeControlPanel(int height);
    bool firstPaintSeen_ = false;
    bool initialised_ = false;
    // Paths handed on by later starts before the deferred start-up ran.
    std::vector<std::string> handedPaths_;
    // The status line tells that a handed command line waits for a run.
    bool handOverWaitShown_ = false;
    // Opens a path named on a command line; a failure is told with the path.
    void OpenFromCommandLine(const std::string& path);
    void BringToFront();
};

extern TMainForm* MainForm;
