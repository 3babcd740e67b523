#pragma once
// The main window's report part: the report chooser sheet
// (PageReportChoose with the report tree), the report control sheet
// (PageReport with its print controls, the element table of the current
// page and the element pool) and the print view sheet (PagePrintView); the
// open report with its life from opening to closing, paging through it and
// editing its pages and element order through the element table. The main
// window creates it, puts its sheets into its page controls and calls it
// from its start-up, menus, the general open routine and its close query.
// The print view itself and the element's own popup menu are plugged in
// through the hooks below.
#include "platform/StringList.h"
#include "reports/Report.h"
#include "views/ViewHost.h"
#include "workspace/FeaturePart.h"
#include "workspace/ModeHost.h"

#include <QPoint>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPrintView;
class CReportSource;
struct ExportContext;
struct PrinterPage;
struct PrintFailure;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPoint;
class QPrinter;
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

// The number of a report folder name: the four characters at positions 7 to
// 10 ("Report0012_x" gives 12); -1 when they are no number.
int ReportFolderNumber(const std::string& name);
// The number label of a report folder path: the four characters before the
// first "_" of its last component when they read as a number (at least
// four characters precede it), else "???".
std::string ReportNumberLabel(const std::string& folder);
// Whether a folder takes new files: a file of a name of its own is created
// exclusively, written and deleted again; no other file is touched.
bool FolderIsWritable(const std::string& folder);
// The index of an element kind in the kind names: the number of its lowest
// set bit (kind 1 gives 0, 256 gives 8); -1 for no kind.
int ElementKindIndex(int kind);

class CReportPart : public CFeaturePart {
public:
    // The tags (caption text ids) of Button_NewDeleteReport, which choose
    // its action.
    static constexpr int NewReportTag = 1723;
    static constexpr int DeleteReportTag = 1724;
    // The string grids of the element table and the pool.
    static constexpr int TableRows = 100;
    // What the report tree's nodes carry: a report node its folder's full
    // path; every node its image (1 a report or the root, 14 the open one).
    static constexpr int NodePathRole = 0x0100;      // Qt::UserRole
    static constexpr int NodeImageRole = 0x0100 + 1; // Qt::UserRole + 1
    static constexpr int ReportImage = 1;
    static constexpr int OpenReportImage = 14;

    // modes: the main window's mode and sheets (the print view, the report
    // sheet, the report chooser); views: the report's close button closes
    // the open field's views.
    CReportPart(CModeHost& modes, CViewHost& views);
    ~CReportPart();
    CReportPart(const CReportPart&) = delete;
    CReportPart& operator=(const CReportPart&) = delete;

    // --- the reports tree and report folders --------------------------------
    // Fills the report tree with the report folders of the settings' report
    // folder (sub-folders holding "root.rpt"), in case-insensitive order; the
    // open report's node is marked and selected.
    void FillReportsTree();
    // The tree's selection chooses the action of Button_NewDeleteReport:
    // "delete" (tag 1724) on a report, "create new" (1723) otherwise.
    void Reports_TreeViewClick();
    // Opens the report of the selected node and marks it in the refilled
    // tree; on the root (or without a selection) it clears the selection and
    // expands the root.
    void Reports_TreeViewDblClick();
    // Creates a new report in a new numbered folder (tag 1723) or deletes
    // the selected one after a question (tag 1724); the open report is never
    // deleted.
    void Button_NewDeleteReportClick();
    // Lets the user choose another report folder in the prompt box; only a
    // folder that passed the write test can be accepted.
    void ReportFolderClick();
    // A new numbered folder "Report", four digits, "_" and name below the
    // report folder, one above the highest number of the reports on the disk
    // now (the next free one where another program just took it), created
    // on the disk. Empty when no number is left or the folder can't be made;
    // attempted then holds the folder tried (empty when none was left).
    std::string MakeReportFolder(const std::string& name, std::string& attempted);
    // A folder made for the open report that its save could not fill is
    // removed, and the report keeps no folder (its next save makes one): a
    // folder without root.rpt lists as no report and would keep its number
    // taken, and the report would be offered for import as a foreign one.
    void ForgetUnfilledFolder(const std::string& folder);
    // Says that a report folder could not be made or written, with the
    // system's reason the failed call left.
    void TellFolderNotWritten(const std::string& folder) const;
    // Says why the open report's save failed (CReport::Problem), naming the
    // file or folder and the system's reason; target is the folder the save
    // wanted to write.
    void TellReportNotSaved(const std::string& target) const;
    // Says what of the open report's former state its save could not
    // remove, with the system's reason; nothing when all went.
    void TellFormerStateLeft() const;
    // Names what saves that did not finish left and what could not be put
    // right, with the system's reason (errno); nothing when left is empty.
    void TellInterruptedSaves(const CReport::InterruptedSaves& found) const;
    // A report folder the delete command could not wholly remove: what
    // stayed (left) and why (CReport::DeleteFolder's reason).
    void TellNotDeleted(const std::string& folder, const std::vector<std::string>& left, const std::string& why) const;
    // Why a report could not be opened: a root.rpt that cannot be read is
    // named with the system's reason, any other one is said to be damaged.
    void TellReportNotOpened(const CReport& report) const;
    // Says that a print did not reach the printer, with its reason (a queue
    // refusing it, a printer gone, a print server that does not answer), or
    // that the pages it sent wait in a stopped queue.
    void TellPrintOutcome(const PrintFailure& outcome) const;

    // --- the open report --------------------------------------------------------
    // Closes the open report, shows the report sheet and opens the report
    // folder; on failure shows text 5516 and closes the report again.
    bool OpenReport(const std::string& folder);
    // Shows the open report at page i (limited to its pages) in mode 3.
    bool ShowReport(int i);
    // Saves the open report (a new folder first when it has none). A save
    // that fails is said, and the report keeps its date and modified flag.
    // True when the report was stored.
    bool SaveReport();
    void Button_SaveReportClick(QObject* sender);
    // Closes the open report after offering import and saving; a sender
    // means the user's command (the print view is laid out again and the
    // tree refilled). When a save the user chose fails, the report stays
    // open (and the mode 3).
    void Button_CloseReportClick(QObject* sender);
    // Takes the edit's text as the report's name; a '|' is removed with
    // message 1263.
    void Edit_ReportNameChange();
    // Dismisses all changes by loading the report's folder again.
    bool ReloadReport();
    // The change function every report, page and element of the part gets:
    // an element its popup menu changed marks the report modified. False
    // without an open report or a selected element.
    bool ReportElementChanged();
    void ButtonPrintClick(QObject* sender);

    // --- pages and the element table --------------------------------------------
    void Button_PrintPageMinusClick();
    void Button_PrintPagePlusClick();
    // Brings the page settings to the flags of the selected page and shows it.
    void CB_ReportPageAktChange();
    // Fills the element table with page a and makes it the current page.
    void ShowReportPage(int a);
    bool Table_OnPageElementsSelectCell(int column, int row) const;
    // Left button: selects the element of the table's row; right button:
    // enables and pops up Menu_ReportElementTable at the global position.
    void Table_OnPageElementsMouseDown(Qt::MouseButton button, const QPoint& globalPos, int rowUnderMouse);
    // The element of the page table's current row becomes the chosen one,
    // however the row became current (a click, the arrows); the page is
    // drawn anew when the choice changed or redraw asks for it.
    void ChooseCurrentElement(bool redraw);
    // A change of a caption cell while editing.
    void Table_OnPageElementsSetEditText(int column, int row, const std::string& text);
    void Menu_ReportElementTable_xxxClick(QAction* sender);
    bool InsertReportPage();
    bool DeleteReportPage();
    bool MoveReportElementBack();
    bool MoveReportElement();
    bool RemoveReportElement();
    void ShowReportElementProperties();
    // The page settings steps that page switching runs: the orientation
    // (without a sender it only turns the printer) and automatic positioning
    // (enables the raster choices when off and stores bit 1).
    void CB_ReportPageOrientationChange(QObject* sender);
    void CB_autoPositionClick(QObject* sender);
    // The margin, column and row choices: the chosen item goes into the
    // selected page's flags; a sender (the user) also marks the report
    // modified and lays the print view out, unless a page is being switched.
    void CB_ReportPageMarginChange(QObject* sender);
    void CB_ReportPageColumnsChange(QObject* sender);
    void CB_ReportPageRowsChange(QObject* sender);
    // The raster shown or not: the page is drawn again.
    void CB_GridVisibleClick();
    // The printer setup dialog for the printer in use: the paper size,
    // orientation and margins chosen there stay with it, for the print
    // view's proportions and the printed pages; the orientation comes back
    // into the orientation choice (and turns the printer).
    void ButtonPrinterPropsClick();
    // What the setup dialog does with the printer: false when cancelled.
    // Tests answer it themselves.
    std::function<bool(QPrinter& printer)> PrinterSetupDialog;
    // The printer of a name as the system sets it up, null when there is no
    // such printer. Tests give a printer that writes a PDF file.
    std::function<std::unique_ptr<QPrinter>(const std::string& name)> MakePrinter;
    // The printer in use: the one chosen in CB_PrinterTyp, with what its
    // setup dialog changed; a new one when another printer is chosen. Null
    // without a printer.
    QPrinter* PrinterInUse();
    // The print view's element menu items: order and removal as the element
    // table's, the new elements placed at the print view's click.
    void PrintViewElementCommand(QAction* item);
    // The printer's page for an orientation; false when there is no printer.
    // Tests answer it themselves.
    std::function<bool(bool landscape, PrinterPage&)> PrinterPageOf;

    // --- new elements on the current page -----------------------------------------
    // The commands of the element table's menu; with the print view's item
    // as sender the element goes where the print view was clicked.
    void Menu_ReportElementTable_NewMultiSignatureClick(QObject* sender);
    void Menu_ReportElementTable_NewSingleSignatureClick(QObject* sender);
    void Menu_ReportElementTable_NewTextBlockClick(QObject* sender);
    void Menu_ReportElementTable_TextFromClipboardClick(QObject* sender);
    void Menu_ReportElementTable_NewPictureClick(QObject* sender);
    void Menu_ReportElementTable_PictFromClipboardClick(QObject* sender);
    // Puts the picture file at path on the current page (what the picture
    // command does after its dialog); a file that can't be read is said.
    bool AddPictureFile(QObject* sender, const std::string& path);
    // The folder of the last picture file chosen in this run.
    std::string PictureFolder;

    // --- the element pool ----------------------------------------------------------
    // Fills the pool table; the index of the selected pool element, -1.
    int FillElementPoolTable();
    // Shares the width right of the sheet's controls between the pool and
    // the page's elements and fits their columns and headings to it.
    void FitElementTables();
    int GetSelectedPoolIndex();
    bool Table_ElementPoolSelectCell(int column, int row) const;
    // The pool element of the current row becomes the selected one, as a
    // left click on that row makes it.
    void ChooseCurrentPoolElement();
    void Table_ElementPoolMouseDown(Qt::MouseButton button, const QPoint& globalPos, int rowUnderMouse);
    void Table_ElementPoolDblClick();
    void copyToPagefrom_ReportElementPool();
    void deletefrom_ReportElementPool();
    // Adds the element to the pool (its content as a resource file of the
    // report folder); on success the pool owns it. False, the element left
    // with the caller, when the resource can't be written.
    bool NamePoolResource(std::unique_ptr<CReportElement>& element);
    // Tells that the pool could not take an element (its resource file
    // could not be written into the report folder, or no number was left).
    void TellPoolRefused() const;
    // Makes folder the report folder, the pool elements' resource files
    // going along in one step with the settings that name it: each is
    // copied there (under another free number where its name is taken
    // there) or, missing where it was, taken from there, and the former
    // files go once the settings name the new folder. Settings that cannot
    // be saved leave the former folder with its files; the user is told,
    // also of the elements whose content is in neither place.
    void ChangeReportFolder(const std::string& folder);
    // Tells which pool elements lost their content with the folder change.
    void TellPoolNotKept(const std::vector<std::string>& captions) const;
    // Tells that a step of the pool was taken back because the settings
    // that list the pool could not be saved (what), with their reason.
    void TellPoolSettingsNotSaved(const std::string& what) const;
    // Takes back what a step of the pool (an element added or deleted, the
    // report folder changed) left in folder, the pool's folder or the other
    // folder of a change of the report folder, when the program ended
    // during it: the settings as read say whether the step was done. Only
    // a step folder whose record names it is touched; any other is named in
    // found.Untouched, what could not go in found.Left. The files put back
    // or removed; in completed the former folder's files a change that
    // took removed.
    std::vector<std::string> FinishInterruptedPoolSteps(const std::string& folder, CReport::InterruptedSaves& found,
                                                        std::vector<std::string>& completed);
    // The pool's report elements (lines the program could not read are
    // kept by the settings but are no elements).
    std::vector<CReportElement*> PoolElements() const;

    // --- the copy-to menu of the views ---------------------------------------------
    // What a view handed over (source) as a new element on the current page,
    // in a new report when none is open; the print view shows it. Also
    // called without the menu for a field of the device-data file.
    void Menue_copyto_activReportPageClick(CReportSource& source, const ExportContext& context);
    // As a new element of the element pool (a chart as a picture).
    void Menue_copyto_ReportElementPoolClick(CReportSource& source, const ExportContext& context);
    // Onto the clipboard, or (toFile) into the next numbered file of the
    // export folder; a missing export folder is said, and the clipboard
    // takes the content instead.
    void Menue_copyto_ClipboardClick(CReportSource& source, const ExportContext& context, bool toFile);
    // The selected table cells to the only configured export template.
    void Menue_copyto_extern_templateClick(const CReportSource& source);
    // The side of the square a new page element starts with: 400 without a
    // report or page width, else the page's width (3/5 of it in landscape).
    int NewCopyElementSide() const;

    // The print controls from the installed printers; without a printer
    // (or when the list cannot be read) text 5405, disabled controls and
    // portrait.
    void PreparePrinterControls();

    // The report tree, no open report and the printer controls.
    // The report sheet, the print view and the report chooser.
    void PlaceSheets(CSheetHost& host) override;
    // The report's close button closes every view of the field.
    bool ClosesView(const QObject* control, FeatureSheet sheet) const override;
    void Prepare() override;
    // Without an open report the page orientation of the printer and the
    // first page format; the element pool.
    void Start() override;
    // The kind names and the table headings in the new language; without a
    // report the page choice holds "empty".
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

    // The print view and the element's own menu, plugged in by their owner:
    // laying out the print view (which draws the page), drawing the page
    // again (true: every element), the number of property actions an
    // element offers, and popping those actions up at the mouse.
    std::function<void()> LayoutPrintView;
    std::function<void(bool)> RenderPrintPage;
    std::function<int(CReportElement&)> ElementPropertyCount;
    std::function<void(CReportElement&)> ShowElementProperties;
    // How the prompt box is waited for and a popup menu shown; tests answer
    // and watch them.
    std::function<int()> WaitForPrompt;
    std::function<void(QMenu*, const QPoint&)> PopupMenu;

    std::unique_ptr<CReport> CurrentReport;
    bool PrinterLandscape = false;
    // Set while a page is switched or shown: the page settings handlers then
    // only store values.
    bool PageSwitching = false;
    // The names of the element kinds in the current language (text 5521);
    // entry k names the kind 1 << k. Rebuilt by the language switch.
    TStringList ElementKindNames;
    CReportElement* SelectedPoolElement = nullptr;

    QWidget* PageReportChoose;
    QTreeWidget* Reports_TreeView;
    QPushButton* Button_NewDeleteReport;

    QWidget* PageReport;
    QLineEdit* Edit_ReportName;
    QLabel* Label_ReportLastChange;
    QLabel* Label_ReportNumber;
    QPushButton* Button_CloseReport;
    QPushButton* ButtonPrint;
    QPushButton* Button_SaveReport;
    QComboBox* CB_PrinterTyp;
    QPushButton* ButtonPrinterProps;
    QComboBox* CB_PrintPageFormat;
    QComboBox* CB_ReportPageOrientation;
    QComboBox* CB_ReportPageMargin;
    QCheckBox* CB_autoPosition;
    QCheckBox* CB_GridVisible;
    QComboBox* CB_ReportPageColumns;
    QComboBox* CB_ReportPageRows;
    QComboBox* CB_ReportPageAkt;
    QTableWidget* Table_ElementPool;
    QTableWidget* Table_OnPageElements;

    QMenu* Menu_ReportElementTable;
    QAction* Menu_ReportElementTable_Undo;
    QAction* Menu_ReportElementTable_NewPage;
    QAction* Menu_ReportElementTable_DeletePage;
    QMenu* Menu_ReportElementTable_createNewElements;
    QAction* Menu_ReportElementTable_NewMultiSignature;
    QAction* Menu_ReportElementTable_NewSingleSignature;
    QAction* Menu_ReportElementTable_NewTextBlock;
    QAction* Menu_ReportElementTable_TextFromClipboard;
    QAction* Menu_ReportElementTable_NewPicture;
    QAction* Menu_ReportElementTable_PictFromClipboard;
    QAction* Menu_ReportElementTable_ToBack;
    QAction* Menu_ReportElementTable_ToFront;
    QAction* Menu_ReportElementTable_Remove;
    QAction* Menu_ReportElementTable_Props;

    QMenu* Menu_ReportElementPool;
    QAction* Menue_movefrom_ReportElementPool;
    QAction* Menue_deletefrom_ReportElementPool;

    QWidget* PagePrintView;
private:
    // What the print view asks of the part: the page controls, the printer
    // and the element table. Made before the print view, gone after it.
    class PrintViewLink;
    std::unique_ptr<PrintViewLink> printViewLink_;

public:
    // The print view on PagePrintView; the page buttons sit in its tool row.
    std::unique_ptr<CPrintView> PrintView;
    QPushButton* Button_PrintPageMinus;
    QPushButton* Button_PrintPagePlus;
    QLabel* Label_PrintPageActNumber;

private:
    void BuildElementTableMenu();
    void BuildPoolMenu();
    void ConnectControls();
    int AskPrompt();
    // Lets pending messages run (the windows repaint) in the middle of a
    // handler that goes on with the open report, its page and elements: the
    // user's clicks and keys wait until the handler has returned, and a
    // close request meanwhile is refused, so nothing the handler holds is
    // closed, freed or switched under it.
    void ProcessMessagesHoldingReport();
    void Popup(QMenu* menu, const QPoint& globalPos);
    void MarkModified();
    // Swaps the selected element with its neighbour step places on (-1
    // towards the start, drawn earlier); false when there is none.
    bool SwapSelectedElement(int step);
    // The common steps of the new-element commands: the element from its
    // line, its content, onto the current page as the selected element.
    CReportElement* PlaceNewElement(const std::string& line, ReportContent content, bool edit);
    // Where a new element goes: the print view's click for a print view item.
    void NewElementPlace(QObject* sender, int& x, int& y);
    // Stores a combo's item into the selected page's flags by store.
    void StoreSettingChoice(QObject* sender, QComboBox* combo, void (*store)(CReport*, int, int));
    void LayOut();
    // New pictures on the pages are sized for the printer in use: the pages
    // get its page width in the orientation the page settings show (none
    // without a printer). Run whenever the printer is chosen, set up or
    // turned.
    void HandPrinterPageWidth();
    // The kind name of an element ("" for an unknown kind).
    std::string KindName(const CReportElement& element) const;
    // Empties columns 0 and 1 of the grid's rows from 1.
    static void ClearTableRows(QTableWidget* grid);
    // Whether the tree's root has a child with this full path.
    bool TreeHoldsFolder(const std::string& folder) const;

    CModeHost& modes_;
    CViewHost& views_;
    std::unique_ptr<QPrinter> printer_;
    // The name printer_ was made for.
    std::string printerName_;
    // The report folder last looked through for what interrupted saves left.
    std::string interruptedSavesLooked_;
    // The last NamePoolResource failed because the settings could not be
    // saved (not the element's file).
    bool poolSettingsRefused_ = false;
    // Where the last menu of the sheet popped up (screen coordinates).
    QPoint lastPopupAt_;
};
