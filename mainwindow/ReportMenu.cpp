// The report menu of the main window. Opening it brings up the report control
// sheet and enables each entry as its button on the report sheets is
// enabled; the entries run the report part's commands with the sheets they
// need in front.
#include "mainwindow/MainForm.h"
#include "mainwindow/MenuEntries.h"
#include "mainwindow/PageControls.h"

#include "platform/Tags.h"
#include "reports/ReportPart.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

// Text id of the entry that chooses the report folder.
constexpr int kReportFolderTextId = 5502;

// Brings a sheet to the front only when another one is there, so a sheet already shown is not
// activated a second time.
void ShowIfHidden(QWidget* sheet)
{
    if (!IsActiveSheet(sheet))
        SetActiveSheet(sheet);
}

} // namespace

// Runs once, after the menus, the entry Report_Submenu_ModusBeenden and the report part exist,
// since all of them are used here without a check. A second call would add a second set of entries
// and connect the print button twice, so one click would print twice.
void TMainForm::BuildReportMenu()
{
    // The table holds the addresses of the entry members, so the loop below can fill them. The
    // connections need them filled and therefore come after the loop.
    const struct {
        QAction** entry;
        const char* name;
        int textId;
    } entries[] = {
        {&Report_Submenu_Open, "Report_Submenu_Open", 5561},   {&Report_Submenu_New, "Report_Submenu_New", 5562},
        {&Report_Submenu_Print, "Report_Submenu_Print", 5563}, {&Report_Submenu_Save, "Report_Submenu_Save", 5564},
        {&Report_Submenu_Clear, "Report_Submenu_Clear", 5565}, {&Report_Submenu_Close, "Report_Submenu_Close", 5566},
    };
    for (const auto& e : entries)
        *e.entry = NewTaggedEntry(MainMenue_Report, Report_Submenu_ModusBeenden, e.name, e.textId);
    QObject::connect(Report_Submenu_Open, &QAction::triggered, this, [this] { Report_Submenu_OpenClick(); });
    QObject::connect(Report_Submenu_New, &QAction::triggered, this, [this] { Report_Submenu_NewClick(); });
    QObject::connect(Report_Submenu_Clear, &QAction::triggered, this, [this] { Report_Submenu_ClearClick(); });
    QObject::connect(Report_Submenu_Print, &QAction::triggered, this, [this] { Report_Submenu_PrintClick(); });
    // The report sheet's print button does what the menu entry does.
    QObject::connect(Reports->ButtonPrint, &QPushButton::clicked, this, [this] { Report_Submenu_PrintClick(); });
    // Save and close bring no sheet to the front. They hand their own entry to the report part as
    // the sender.
    QObject::connect(Report_Submenu_Save, &QAction::triggered, this,
                     [this] { Reports->Button_SaveReportClick(Report_Submenu_Save); });
    QObject::connect(Report_Submenu_Close, &QAction::triggered, this,
                     [this] { Reports->Button_CloseReportClick(Report_Submenu_Close); });
    // The report options hold the choice of the report folder.
    auto* reportOptions = new QMenu(this);
    // The form is the menu's parent and frees it, because setMenu does not take ownership.
    reportOptions->setObjectName("SubMenue_ReportMenu");
    SubMenue_Report->setMenu(reportOptions);
    ReportFolder = NewTaggedEntry(reportOptions, nullptr, "ReportFolder", kReportFolderTextId);
    QObject::connect(ReportFolder, &QAction::triggered, this, [this] { Reports->ReportFolderClick(); });
    // aboutToShow comes before the menu is drawn, so the entries are already up to date when the
    // user sees them.
    QObject::connect(MainMenue_Report, &QMenu::aboutToShow, this, [this] { MainMenue_ReportClick(); });
}

// The entries are only brought up to date here, so between two openings they may show an older
// state. The control sheet comes first and the state is read after that change.
void TMainForm::MainMenue_ReportClick()
{
    ShowControlSheet(SheetOf(FeatureSheet::Report));
    const CReportPart::MenuState state = Reports->CurrentMenuState();
    Report_Submenu_Open->setEnabled(state.CanOpen);
    Report_Submenu_Close->setEnabled(state.CanClose);
    Report_Submenu_Print->setEnabled(state.CanPrint);
    Report_Submenu_Save->setEnabled(state.CanSave);
    Report_Submenu_New->setEnabled(state.CanCreate);
    Report_Submenu_Clear->setEnabled(state.CanDelete);
}

// Opening from the menu takes the same path as a double click in the report tree. The print view
// is activated last and so ends up in front.
void TMainForm::Report_Submenu_OpenClick()
{
    ShowIfHidden(SheetOf(FeatureSheet::ReportChoose));
    ShowIfHidden(SheetOf(FeatureSheet::PrintView));
    Reports->Reports_TreeViewDblClick();
}

void TMainForm::Report_Submenu_NewClick()
{
    SetActiveSheet(SheetOf(FeatureSheet::ReportChoose));
    Reports->Button_NewDeleteReportClick();
}

// New and Clear run the same command, and the call carries nothing that tells them apart. The
// choice between creating and deleting is left to the report part.
void TMainForm::Report_Submenu_ClearClick()
{
    SetActiveSheet(SheetOf(FeatureSheet::ReportChoose));
    Reports->Button_NewDeleteReportClick();
}

// Serves the menu entry and the report sheet's button. The report part gets the menu entry as the
// sender in both cases.
void TMainForm::Report_Submenu_PrintClick()
{
    SetActiveSheet(SheetOf(FeatureSheet::PrintView));
    // Comes after the sheet change, so it runs with the print view already in front, and before
    // the print command.
    ActivFeatureChange(Pages_Visualisation);
    Reports->ButtonPrintClick(Report_Submenu_Print);
}
