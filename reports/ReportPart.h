#pragma once
// The main window's report part: the report chooser sheet
// (PageReportChoose with the report tree), the report control sheet
// (PageReport with its print controls and element tables) and the print
// view sheet (PagePrintView); the open report; opening a report folder and
// closing the report. The main window creates it, puts its sheets into its
// page controls and calls it from its start-up, the general open routine and
// its close query. Report pages, printing and the element pool's editing are
// the report subsystem's work.
#include "reports/Report.h"
#include "workspace/FeaturePart.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPrintView;
class QComboBox;
class QObject;
class QPushButton;
class QTableWidget;
class QTreeWidget;
class QWidget;

// The installed printers as the report controls show them.
struct PrinterList {
    std::vector<std::string> Names;
    int Current = -1;
    bool Landscape = false;
};
// Reads the installed printers; false when there is none. Tests answer it
// themselves; an empty function restores the system's list.
using PrinterQuery = std::function<bool(PrinterList&)>;
void SetPrinterQuery(PrinterQuery query);
// The printers through the query in force; false when there is none or the
// query failed.
bool QueryPrinters(PrinterList& printers);

class CReportPart : public CFeaturePart {
public:
    // The tags (caption text ids) of Button_NewDeleteReport, which choose
    // its action.
    static constexpr int NewReportTag = 1723;
    static constexpr int DeleteReportTag = 1724;

    // What the part needs of the main window.
    struct Shell {
        std::function<void(int)> SetMode;
        // Switches the view page control to the print view.
        std::function<void()> ShowPrintView;
        // The field menu's close command, with the given sender.
        std::function<void(QObject*)> CloseField;
    };

    explicit CReportPart(Shell shell);
    ~CReportPart();
    CReportPart(const CReportPart&) = delete;
    CReportPart& operator=(const CReportPart&) = delete;

    // Closes the open report, shows the print view and opens the report
    // folder; on failure shows text 5516 and closes the report again.
    bool OpenReport(const std::string& folder);
    // Closes the open report and sets mode 0.
    void Button_CloseReportClick(QObject* sender);
    // Fills the report tree with the report folders of the settings' report
    // folder (sub-folders holding "root.rpt").
    void FillReportsTree();
    // The tree's selection chooses the action of Button_NewDeleteReport:
    // "delete" (tag 1724) on a report, "create new" (1723) otherwise.
    void Reports_TreeViewClick();
    // Opens the report of the selected node and marks it in the refilled
    // tree; on the root (or without a selection) it clears the selection and
    // expands the root.
    void Reports_TreeViewDblClick();
    // The commands behind the report page's buttons. Creating, deleting,
    // saving and printing reports are the report subsystem's work; until it
    // provides them these do nothing.
    void Button_NewDeleteReportClick();
    // The change function every report, page and element of the part gets:
    // an element its popup menu changed marks the report modified. False
    // without an open report or a selected element.
    bool ReportElementChanged();
    void Button_SaveReportClick(QObject* sender);
    void ButtonPrintClick(QObject* sender);
    void FillElementPoolTable();
    // Sets the current page's orientation from CB_ReportPageOrientation.
    void CB_ReportPageOrientationChange(QObject* sender);
    // The print controls from the installed printers; without a printer
    // (or when the list cannot be read) text 5405, disabled controls and
    // portrait.
    void PreparePrinterControls();

    // The report tree, no open report and the printer controls.
    void Prepare() override;
    // Without an open report the page orientation of the printer and the
    // first page format; the element pool.
    void Start() override;
    // Without a report the page choice holds the one entry "empty", in the
    // new language.
    void LanguageChanged() override;
    // A new report can be made or one deleted in the start and analyse modes.
    void ModeEntered(int mode) override;
    // What the report menu's entries follow: the buttons of the sheets.
    struct MenuState {
        bool CanOpen = false;
        bool CanClose = false;
        bool CanPrint = false;
        bool CanSave = false;
        bool CanCreate = false;
        bool CanDelete = false;
    };
    MenuState CurrentMenuState() const;

    std::unique_ptr<CReport> CurrentReport;
    bool PrinterLandscape = false;

    QWidget* PageReportChoose;
    QTreeWidget* Reports_TreeView;
    QPushButton* Button_NewDeleteReport;

    QWidget* PageReport;
    QPushButton* Button_CloseReport;
    QPushButton* ButtonPrint;
    QPushButton* Button_SaveReport;
    QComboBox* CB_PrinterTyp;
    QPushButton* ButtonPrinterProps;
    QComboBox* CB_PrintPageFormat;
    QComboBox* CB_ReportPageOrientation;
    QComboBox* CB_ReportPageColumns;
    QComboBox* CB_ReportPageRows;
    QComboBox* CB_ReportPageAkt;
    QTableWidget* Table_ElementPool;
    QTableWidget* Table_OnPageElements;

    QWidget* PagePrintView;
    // The print view on PagePrintView.
    std::unique_ptr<CPrintView> PrintView;

private:
    Shell shell_;
};
