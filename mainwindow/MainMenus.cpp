// The main menus that belong to no chooser: the data-import entries (each
// ends in the import dialog, shown by the device-data tree, which shows the
// device file afterwards), the terminal buffer-file entry and the option
// dialogs of the options menu, the help pages, the record and analyse menus
// and the entries that leave a mode.
#include "mainwindow/MainForm.h"
#include "mainwindow/DeviceDataTree.h"
#include "mainwindow/MenuEntries.h"

#include "app/Optionen.h"
#include "device/TerminalForm.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"

#include "analysis/OfflineAnalysePart.h"
#include "recording/MonitorOptionForm.h"
#include "recording/MonitorPart.h"
#include "reports/ReportPart.h"
#include "app/GeneralOptionForm.h"
#include "device/ComPortQEL2.h"
#include "devicesetup/DeviceSetupPart.h"
#include "platform/Application.h"
#include "mainwindow/PageControls.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/FormDialog.h"
#include "platform/Shell.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QTreeWidget>

namespace {

// The first four ids are menu captions. NewTaggedEntry looks up the caption by its id and also
// stores the id as the entry's tag.
constexpr int kComLoadTextId = 2120;
constexpr int kFileLoadTextId = 2122;
constexpr int kClipboardLoadTextId = 2123;
constexpr int kBufferFileTextId = 2023;
// The device text is only a prefix, completed with the port name, while the two ids below name a
// whole source and go into SourceText as they are.
constexpr int kDeviceOnTextId = 2038;
constexpr int kTextFileSourceTextId = 2037;
constexpr int kClipboardSourceTextId = 2036;

} // namespace

// Creates an entry owned by the menu and puts it in front of the given action; a null action
// appends it at the end. Without Optionen the entry is still created and tagged, but has no
// caption.
QAction* NewTaggedEntry(QMenu* menu, QAction* before, const QString& name, int textId)
{
    auto* entry = new QAction(menu);
    entry->setObjectName(name);
    SetTag(entry, textId);
    if (Optionen)
        entry->setText(AnsiToQString(Optionen->GetText(textId)));
    menu->insertAction(before, entry);
    return entry;
}

// BuildTrees calls this once the project tree and the device-data tree exist. The lambdas look at
// the window's members only when an entry is triggered, so a part that is created later is found
// as well.
void TMainForm::BuildImportMenus()
{
    // All three entries go in front of the same splitter, so the order of these calls is the order
    // in the menu: COM, file, clipboard.
    Terminal_Submenu_COM_Load =
        NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1, "Terminal_Submenu_COM_Load", kComLoadTextId);
    Terminal_Submenu_File_Load =
        NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1, "Terminal_Submenu_File_Load", kFileLoadTextId);
    Terminal_Submenu_WinClipboard_Load = NewTaggedEntry(MainMenue_TML, Terminal_Submenu_Splitter1,
                                                      "Terminal_Submenu_WinClipboard_Load", kClipboardLoadTextId);
    QObject::connect(Terminal_Submenu_COM_Load, &QAction::triggered, this, [this] { Terminal_Submenu_COM_LoadClick(); });
    QObject::connect(Terminal_Submenu_File_Load, &QAction::triggered, this,
                     [this] { Terminal_Submenu_File_LoadClick(); });
    QObject::connect(Terminal_Submenu_WinClipboard_Load, &QAction::triggered, this,
                     [this] { Terminal_Submenu_WinClipboard_LoadClick(); });

    QObject::connect(Monitor_Submenu_ModusBeenden, &QAction::triggered, this,
                     [this] { Monitor_Submenu_ModusBeendenClick(); });
    QObject::connect(Analyse_Submenu_ModusBeenden, &QAction::triggered, this,
                     [this] { Analyse_Submenu_ModusBeendenClick(); });
    QObject::connect(Report_Submenu_ModusBeenden, &QAction::triggered, this,
                     [this] { Report_Submenu_ModusBeendenClick(); });
    BuildHelpMenus();
    BuildChooserMenus();
    BuildReportMenu();
    QObject::connect(DeviceSetup_Submenu_ModusBeenden, &QAction::triggered, this,
                     [this] { DeviceSetup_Submenu_ModusBeendenClick(); });
    QObject::connect(SubMenue_General, &QAction::triggered, this, [this] { SubMenue_GeneralClick(); });
    QObject::connect(SubMenue_Monitor, &QAction::triggered, this, [this] { SubMenue_MonitorClick(); });
    // Opening the record, analyse or report menu brings up its control sheet.
    QObject::connect(MainMenue_Monitor, &QMenu::aboutToShow, this, [this] { ShowControlSheet(SheetOf(FeatureSheet::Monitor)); });
    QObject::connect(MainMenue_DeviceSetup, &QMenu::aboutToShow, this, [this] { DeviceSetup->MainMenue_DeviceSetupClick(); });
    QObject::connect(MainMenue_Analyse, &QMenu::aboutToShow, this,
                     [this] { ShowControlSheet(SheetOf(FeatureSheet::OfflineAnalyse)); });
    // Both chooser entries work in two steps: first the sheet is made active, then
    // ActivFeatureChange is called for the page control that holds it.
    QObject::connect(Analyse_Submenu_Archiv, &QAction::triggered, this, [this] {
        SetActiveSheet(PageArchiveChoose);
        ActivFeatureChange(Pages_FileChoose);
    });
    QObject::connect(Analyse_Submenu_File, &QAction::triggered, this, [this] {
        SetActiveSheet(PageFileChoose);
        ActivFeatureChange(Pages_FileChoose);
    });

    // The terminal options hold the choice of the terminal buffer file.
    auto* terminalOptions = new QMenu(this);
    terminalOptions->setObjectName("SubMenue_TerminalMenu");
    // An action does not take ownership of the menu set on it, so the window is the parent that
    // deletes this one.
    SubMenue_Terminal->setMenu(terminalOptions);
    SubMenu_TerminalBufferfile = NewTaggedEntry(terminalOptions, nullptr, "SubMenu_TerminalBufferfile", kBufferFileTextId);
    QObject::connect(SubMenu_TerminalBufferfile, &QAction::triggered, this, [this] {
        if (DeviceDataTree)
            DeviceDataTree->SubMenu_TerminalBufferfileClick();
    });
}

// Prepares the dialog's source and hands over to the device-data tree's read button. If the tree
// or the dialog does not exist, the device-data tree is merely refilled and no dialog is shown.
void TMainForm::Terminal_Submenu_COM_LoadClick()
{
    if (!DeviceDataTree || !TerminalForm) {
        FillDeviceDataTree();
        return;
    }
    LeaveRecordingPage();
    // Without a chosen COM source the dialog preselects the default port.
    QComboBox* sources = TerminalForm->ComboBox_TerminalPort;
    // An index of -1 means nothing is selected, and a selected entry counts only if its text
    // contains "COM". Any other selection is replaced by the default port below.
    const bool comChosen = sources->currentIndex() >= 0 && sources->currentText().contains("COM");
    if (!comChosen) {
        // PortIndex counts from zero while port names count from one: index 0 gives "COM1", index
        // 2 gives "COM3".
        TerminalForm->SourceText =
            Optionen->GetText(kDeviceOnTextId) + "COM" + IntToStr(Optionen->PortIndex + 1);
        if (sources->currentIndex() >= 0)
            sources->setCurrentIndex(-1);
    }
    DeviceDataTree->Button_ReadDeviceClick();
}

// Shared way in for the file and clipboard imports, which differ only in the source text. Unlike
// the COM import it leaves the recording page open, and it does nothing at all when the tree or
// the dialog is missing.
void TMainForm::ImportFromSource(int sourceTextId)
{
    if (!DeviceDataTree || !TerminalForm)
        return;
    // Deselects a port left from an earlier import, so that the list does not contradict the
    // source text set next.
    TerminalForm->ComboBox_TerminalPort->setCurrentIndex(-1);
    TerminalForm->SourceText = Optionen->GetText(sourceTextId);
    // Has to be set before the read button's handler runs, as that handler brings up the dialog.
    // The COM import leaves this flag alone.
    TerminalForm->LoadOnShow = true;
    DeviceDataTree->Button_ReadDeviceClick();
}

void TMainForm::Terminal_Submenu_File_LoadClick()
{
    ImportFromSource(kTextFileSourceTextId);
}

void TMainForm::Terminal_Submenu_WinClipboard_LoadClick()
{
    ImportFromSource(kClipboardSourceTextId);
}

// ---- help pages

namespace {

// Links the name under which HelpTopic finds a menu entry to the page's file name, which is the
// same in each language folder.
struct HelpPage {
    const char* entry;
    const char* file;
};

// BuildHelpMenus, the click handler and HelpPagePath all walk this table, so a new help page needs
// just one row here. Several entries may share a file, as the DeviceSetup rows do.
constexpr HelpPage kHelpPages[] = {
    {"Hilfethemen_Overview", "help_overview.html"},
    {"Hilfethemen_General", "help_general.html"},
    {"Hilfethemen_monitor", "help_monitor.html"},
    {"Hilfethemen_Viewer", "help_viewer.html"},
    {"Hilfethemen_offlineanalyse", "help_offlineanalyse.html"},
    {"Hilfethemen_onlineanalyse", "help_onlineanalyse.html"},
    {"Hilfethemen_Report", "help_report.html"},
    {"Hilfethemen_Diagram", "help_diagram.html"},
    {"Hilfethemen_2DPlot", "help_2Dplot.html"},
    {"Hilfethemen_3DPlot", "help_3Dplot.html"},
    {"Hilfethemen_Table", "help_table.html"},
    {"Hilfethemen_PrintView", "help_printview.html"},
    {"Hilfethemen_TextMemo", "help_textmemo.html"},
    {"Hilfethemen_Terminal", "help_terminal.html"},
    {"Hilfethemen_CHOOSE_FILE", "help_choosefile.html"},
    {"Hilfethemen_CHOOSE_ACHIVE", "help_choosearchive.html"},
    {"Hilfethemen_DeviceSetupChoice", "help_KelmoSetup.html"},
    {"Hilfethemen_DeviceSetupView", "help_KelmoSetup.html"},
    {"Hilfethemen_DeviceSetupControl", "help_KelmoSetup.html"},
};

// The path is appended directly to this text, whereas the text for a missing file is followed by a
// line break and then the path.
constexpr int kHelpNotOpenedTextId = 741;
constexpr int kFileMissingTextId = 1241;

// An empty folder stays empty, which keeps the resulting path relative; adding a slash would make
// it start at the root.
std::string WithSlash(const std::string& folder)
{
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

} // namespace

// Language 2 selects the German folder, 3 the other one, and any other value falls back to
// English. For example "/app", 2 and "Hilfethemen_Report" give "/app/doc_german/help_report.html".
// An unknown entry gives an empty string; whether the file exists is left to the caller.
std::string HelpPagePath(const std::string& programFolder, int language, const std::string& entry)
{
    for (const HelpPage& page : kHelpPages) {
        if (entry != page.entry)
            continue;
        const char* folder = language == 2 ? "doc_german" : language == 3 ? "doc_other" : "doc_english";
        return WithSlash(programFolder) + folder + "/" + page.file;
    }
    return {};
}

void TMainForm::BuildHelpMenus()
{
    // A table row whose entry HelpTopic does not find is skipped, so it leaves no connection
    // behind.
    for (const HelpPage& page : kHelpPages) {
        if (QAction* entry = HelpTopic(page.entry))
            QObject::connect(entry, &QAction::triggered, this, [this, entry] { Hilfethemen_xxxClick(entry); });
    }
}

// Finds the page by comparing the sender with the entry of each table row, not by its caption. A
// null or unknown sender leaves the path empty and nothing happens.
void TMainForm::Hilfethemen_xxxClick(QObject* sender)
{
    std::string path;
    for (const HelpPage& page : kHelpPages) {
        if (sender && sender == HelpTopic(page.entry))
            path = HelpPagePath(Optionen->ProgPath, Optionen->Language, page.entry);
    }
    if (path.empty())
        return;
    // Checked before opening, so that a missing file gets its own message and the one below is
    // left for a page that exists but could not be opened.
    if (!FileExists(path)) {
        ShowMessage(Optionen->GetText(kFileMissingTextId) + "\r\n " + path);
        return;
    }
    if (!ShellOpen(path))
        MessageBox(Optionen->GetText(kHelpNotOpenedTextId) + path, "", MsgButtons::Ok, MsgIcon::None);
}

// ---- leaving a mode

void TMainForm::Monitor_Submenu_ModusBeendenClick()
{
    // Besides resetting the mode, this exit moves the control pages to the offline analysis and
    // the file pages to the archive chooser, so the recording sheet does not stay in front.
    SetMode(0);
    SetActiveSheet(SheetOf(FeatureSheet::OfflineAnalyse));
    ActivFeatureChange(Pages_Control);
    FormResize();
    SetActiveSheet(PageArchiveChoose);
    ActivFeatureChange(Pages_FileChoose);
}

void TMainForm::Analyse_Submenu_ModusBeendenClick()
{
    // The analysis is unloaded while its mode is still set; the mode changes only afterwards.
    Analyse->Unload();
    SetMode(0);
}

void TMainForm::Report_Submenu_ModusBeendenClick()
{
    SetMode(0);
}

// Hands itself to EndSimulation as the continuation. While that returns false, neither the port
// nor the mode is touched, and the remaining steps wait for a later call that starts again from
// the top.
void TMainForm::DeviceSetup_Submenu_ModusBeendenClick()
{
    // A running measurement simulation ends first, as its stop button ends
    // it: the device gets its measuring curve back before the port closes.
    if (!DeviceSetup->EndSimulation([this] { DeviceSetup_Submenu_ModusBeendenClick(); }))
        return;
    // Without an open port only the mode is reset.
    if (MainPort && MainPort->Connected) {
        MainPort->Disconnect();
        // Lets the reader's last messages arrive before the mode changes.
        Application->ProcessMessages();
        // Comes after the pending messages are processed, so a late message from the reader cannot
        // overwrite the disconnected display.
        DeviceSetup->ShowDisconnected();
    }
    SetMode(0);
}

void TMainForm::SubMenue_GeneralClick()
{
    // Not modal: the main window stays usable while the options are open.
    if (!GeneralOptionForm)
        return;
    ShowActive(GeneralOptionForm);
    // Keyboard input goes to this button first and not to one of the option fields.
    GeneralOptionForm->Button_Abbort->setFocus();
}

void TMainForm::SubMenue_MonitorClick()
{
    // Not modal either: the recording settings sit beside the main window.
    if (!MonitorOptionForm)
        return;
    ShowActive(MonitorOptionForm);
    MonitorOptionForm->Button_Abbort->setFocus();
}

// Does nothing unless the recording sheet is the active control sheet, so a COM import started
// from another sheet leaves the user's page as it is.
void TMainForm::LeaveRecordingPage()
{
    if (ActiveSheet(Pages_Control) != SheetOf(FeatureSheet::Monitor))
        return;
    SetActiveSheet(SheetOf(FeatureSheet::OfflineAnalyse));
    ActivFeatureChange(Pages_Control);
}

// Runs whenever the recording or analyse menu is about to open. A sheet whose tab is hidden is
// ignored, so opening a menu cannot bring up a page that is currently not offered.
void TMainForm::ShowControlSheet(QWidget* sheet)
{
    if (!TabShown(sheet))
        return;
    SetActiveSheet(sheet);
    ActivFeatureChange(Pages_Control);
}
