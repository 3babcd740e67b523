/*
 * Builds the report sheets with their controls and menus, connects the signals to the handlers,
 * and keeps printer choice, element tables and texts in step with the open report. CurrentReport
 * is the shared state: it is null while no report is open, so code that needs a report tests it
 * first. The print view reaches back into the part through PrintViewLink, while the part drives
 * the print view through function hooks set in the constructor. PreparePrinterControls refills the
 * printer choice, PrinterInUse then makes and keeps the printer for the chosen name, and printing,
 * page setup and page width all go through it. Handlers that must let the window repaint in
 * between use ProcessMessagesHoldingReport, so that the report is not closed under them.
 */
#include "reports/ReportPart.h"
#include "reports/ElementTableKeys.h"
#include "reports/PrintView.h"
#include "reports/PageSettings.h"
#include "reports/ReportPrinting.h"
#include "reports/ReportTextIds.h"
#include "views/FormControls.h"
#include "platform/BusyControl.h"
#include "platform/Controls.h"

#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/InputHold.h"
#include "platform/ResizeFollower.h"
#include "platform/TreeKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QVBoxLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// "Einrichten..." / "properties..."
constexpr int kPrinterPropertiesTextId = 5404;

// Holds the replacement for the system's printer query; an empty function means that the system is
// asked. The function-local static is built at the first call, so a query can be installed at any
// time, even before main runs.
PrinterQuery& InstalledQuery()
{
    static PrinterQuery query;
    return query;
}

// Appends the system's printers to the list and reads the orientation of the default one. It
// expects a fresh PrinterList, as QueryPrinters hands it over: names already present would shift
// Current against the system's list.
bool SystemPrinters(PrinterList& printers)
{
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (all.isEmpty())
        return false;
    const QString current = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : all) {
        // The index is taken before the name is appended, so the number of names so far is this
        // printer's own place: a default printer that comes third gives 2.
        if (info.printerName() == current)
            printers.Current = static_cast<int>(printers.Names.size());
        printers.Names.push_back(QStringToAnsi(info.printerName()));
    }
    // Without a default printer, or with one that is not in the list, the first printer counts as
    // the current one. The list is known not to be empty here, so index 0 is valid.
    if (printers.Current < 0)
        printers.Current = 0;
    // Current fits the system's list as well as Names, since both run in the same order. A printer
    // object is needed because the orientation is read from its page layout.
    QPrinter printer(all[printers.Current]);
    printers.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return true;
}

// Makes one of the two element grids: column 0 for the kind, column 1 for the caption, row 0 for
// the headings. The size given here is only a start, as FitElementTables sets it anew. The custom
// menu policy turns a right click into the signal that ConnectControls listens to.
QTableWidget* NewElementTable(QWidget* parent, const char* name, int x, int y)
{
    QTableWidget* grid = NewGrid(parent, name, 2, CReportPart::TableRows);
    grid->setGeometry(x, y, 200, 110);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Column 1 is as wide as the screen, and the view's own scrolling to a
    // current cell of it shows that column's far end: a blank grid. A row
    // that becomes current (by click, key or the program) is brought into
    // view from the grid's left edge instead, kind and caption in sight.
    grid->setAutoScroll(false);
    // Listens to the selection model and not to the grid, so the row is scrolled into view even
    // when the grid's own signals are blocked, as they are while a refused cell is put back.
    QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                     [grid](const QModelIndex& current) {
                         if (current.isValid())
                             grid->scrollTo(grid->model()->index(current.row(), 0));
                     });
    return grid;
}

// The item starts without text and carries its text id as tag, so the wording is not fixed here
// and can follow the language.
QAction* ReportPartMenuItem(QMenu* menu, const char* name, int textId)
{
    QAction* item = menu->addAction(QString());
    item->setObjectName(name);
    SetTag(item, textId);
    return item;
}

// The raster items of the column and row choices: "0", "2", ..., "16".
std::initializer_list<std::string> RasterItems()
{
    // Must be static: an initializer_list only points at its array, and the array of a local one
    // would be gone when the caller reads it. There is no item "1", so from index 1 on the value
    // is one more than the index: index 3 shows "4".
    static const std::initializer_list<std::string> items = {"0", "2", "3", "4", "5", "6", "7", "8",
                                                             "9", "10", "11", "12", "13", "14", "15", "16"};
    return items;
}

} // namespace

// Handing over an empty function brings back the system's own query. The next call of
// QueryPrinters uses the new query; a printer choice already filled stays as it is.
void SetPrinterQuery(PrinterQuery query)
{
    InstalledQuery() = std::move(query);
}

// True only when the query succeeded and gave at least one name, so a caller may then index Names
// with Current. The list is emptied first, so nothing of an earlier query is mixed in.
bool QueryPrinters(PrinterList& printers)
{
    printers = PrinterList{};
    try {
        const bool found = InstalledQuery() ? InstalledQuery()(printers) : SystemPrinters(printers);
        return found && !printers.Names.empty();
    } catch (...) {
        // A printer list that cannot be read counts as no printer.
        printers = PrinterList{};
        return false;
    }
}

// The print view's way into the part. It keeps no state of its own: each answer is read from the
// part's controls and CurrentReport at the time of the call, so it cannot go stale when a report
// is opened or closed. The part owns the link, which makes the plain reference enough.
class CReportPart::PrintViewLink final : public CPrintViewHost {
public:
    explicit PrintViewLink(CReportPart& part) : part_(part) {}

    CReport* OpenReport() const override { return part_.CurrentReport.get(); }
    bool SwitchingPage() const override { return part_.PageSwitching; }
    bool ReadSettings(PageRenderSettings& settings) const override
    {
        // Starts from the defaults, so AutoRaster keeps its default when no report is open or the
        // page choice points at no page.
        settings = {};
        // Index 1 is landscape. Anything else counts as portrait, including -1 for a choice
        // without a current item.
        settings.Portrait = part_.CB_ReportPageOrientation->currentIndex() != 1;
        settings.AutoPosition = part_.CB_autoPosition->isChecked();
        settings.GridVisible = part_.CB_GridVisible->isChecked();
        // A choice without a current item has index -1; it is read as index 0, the item "0".
        settings.Raster = {std::max(0, part_.CB_ReportPageColumns->currentIndex()),
                           std::max(0, part_.CB_ReportPageRows->currentIndex())};
        if (const CReport* report = part_.CurrentReport.get()) {
            const int index = part_.CB_ReportPageAkt->currentIndex();
            // The choice and the pages can differ: the choice has index -1 while it is being
            // refilled, and an index beyond the last page must not reach Pages.
            if (index >= 0 && index < static_cast<int>(report->Pages.size()))
                settings.AutoRaster = PageAutoPosition(report->Pages[index]->Flags);
        }
        return true;
    }
    // Writes the raster into the choices and into the page. Both are needed: the change handlers
    // hang on the activated signal, which setCurrentIndex does not send, so setting the choices
    // alone would leave the page with its old values.
    void StoreRaster(const RasterIndexes& raster) override
    {
        part_.CB_ReportPageColumns->setCurrentIndex(raster.Columns);
        part_.CB_ReportPageRows->setCurrentIndex(raster.Rows);
        if (CReport* report = part_.CurrentReport.get()) {
            StorePageColumns(report, part_.CB_ReportPageAkt->currentIndex(), raster.Columns);
            StorePageRows(report, part_.CB_ReportPageAkt->currentIndex(), raster.Rows);
        }
    }
    // False when no printer is in use or its page cannot be read. The orientation is that of the
    // page choice, not the one the printer itself was found with.
    bool ReadPrinterPage(PrinterPage& page) override
    {
        QPrinter* printer = part_.PrinterInUse();
        return printer && PrinterPageFrom(*printer, part_.CB_ReportPageOrientation->currentIndex() == 1, page);
    }
    void SetUpPrinter() override { part_.ButtonPrinterPropsClick(); }
    QComboBox* PrinterChoice() const override { return part_.CB_PrinterTyp; }
    void ShowElementRow(int row) override
    {
        // Making the cell current also sends currentCellChanged, which chooses the element in the
        // part. Rows outside the table are ignored.
        if (row >= 0 && row < part_.Table_OnPageElements->rowCount())
            part_.Table_OnPageElements->setCurrentCell(row, 1);
    }
    void RunElementCommand(QAction* item) override { part_.PrintViewElementCommand(item); }

private:
    CReportPart& part_;
};

// The order matters: the link comes before the print view that is handed it, the page buttons come
// after the print view whose tool row holds them, and the signals are connected last, when the
// controls they name exist.
CReportPart::CReportPart(CModeHost& modes, CViewHost& views)
    : modes_(modes), views_(views)
{
    // Without a control box the answer is 0, which is not the 1 for the left button, so a question
    // that cannot be shown never counts as agreed to.
    WaitForPrompt = [] { return ControlBox ? ControlBox->WaitForResult() : 0; };
    PopupMenu = [](QMenu* menu, const QPoint& at) { menu->popup(at); };

    PageReportChoose = NewSheet("PageReportChoose", 1612);
    Reports_TreeView = NewTree(PageReportChoose, "Reports_TreeView");
    // The tag is the button's state: NewReportTag or DeleteReportTag says what a click does, and
    // CurrentMenuState reads it for the menu. The position given here is taken over by the layout
    // below.
    Button_NewDeleteReport = NewButton(PageReportChoose, "Button_NewDeleteReport", NewReportTag, 0, 404);
    // The tree fills the page above its button, however wide the page is.
    auto* chooseLayout = new QVBoxLayout(PageReportChoose);
    chooseLayout->setContentsMargins(2, 2, 2, 2);
    chooseLayout->addWidget(Reports_TreeView);
    chooseLayout->addWidget(Button_NewDeleteReport);

    PageReport = NewSheet("PageReport", 1612);
    Button_CloseReport = NewButton(PageReport, "Button_CloseReport", 5566, 4, 4);
    Button_SaveReport = NewButton(PageReport, "Button_SaveReport", 5564, 108, 4);
    ButtonPrint = NewButton(PageReport, "ButtonPrint", 5402, 212, 4);
    // Printing, like closing and saving, needs a report shown.
    for (QPushButton* button : {Button_CloseReport, Button_SaveReport, ButtonPrint})
        button->setEnabled(false);
    Edit_ReportName = NewControl<QLineEdit>(PageReport, "Edit_ReportName", 0, 4, 108, 200, 22);
    Label_ReportLastChange = NewControl<QLabel>(PageReport, "Label_ReportLastChange", 0, 208, 108, 110, 22);
    Label_ReportLastChange->setText("00.00.0000 00:00");
    Label_ReportNumber = NewControl<QLabel>(PageReport, "Label_ReportNumber", 0, 232, 130, 40, 18);
    Label_ReportNumber->setText("0000");
    CB_PrinterTyp = NewCombo(PageReport, "CB_PrinterTyp", 4, 30, {});
    CB_PrinterTyp->resize(200, 22);
    ButtonPrinterProps = NewButton(PageReport, "ButtonPrinterProps", kPrinterPropertiesTextId, 208, 30);
    CB_ReportPageOrientation = NewCombo(PageReport, "CB_ReportPageOrientation", 128, 56, {});
    // Items "portrait#landscape" from the tag's text.
    SetTag(CB_ReportPageOrientation, 5501);
    // The two empty items hold the places for the texts: index 0 is portrait and 1 is landscape,
    // in whatever language, and the rest of the class relies on these numbers.
    AddItem(CB_ReportPageOrientation, "");
    AddItem(CB_ReportPageOrientation, "");
    CB_ReportPageMargin = NewCombo(PageReport, "CB_ReportPageMargin", 252, 56, {"0%", "5%", "10%", "15%"});
    // The third column ends before the element pool's table, which would
    // otherwise cover the drop-down buttons of the margin and page choices.
    constexpr int kThirdColumnWidth = 74;
    CB_ReportPageMargin->resize(kThirdColumnWidth, CB_ReportPageMargin->height());
    CB_autoPosition = NewControl<QCheckBox>(PageReport, "CB_autoPosition", 5568, 4, 130, 100, 18);
    CB_GridVisible = NewControl<QCheckBox>(PageReport, "CB_GridVisible", 5549, 128, 130, 100, 18);
    CB_ReportPageColumns = NewCombo(PageReport, "CB_ReportPageColumns", 4, 82, RasterItems());
    CB_ReportPageRows = NewCombo(PageReport, "CB_ReportPageRows", 128, 82, RasterItems());
    CB_ReportPageAkt = NewCombo(PageReport, "CB_ReportPageAkt", 252, 82, {});
    CB_ReportPageAkt->resize(kThirdColumnWidth, CB_ReportPageAkt->height());
    Table_ElementPool = NewElementTable(PageReport, "Table_ElementPool", 330, 4);
    Table_OnPageElements = NewElementTable(PageReport, "Table_OnPageElements", 540, 4);
    // The caption of an element on the page is renamed in its cell.
    AllowCellTyping(Table_OnPageElements);
    // Hidden until a report is shown. FitElementTables reads this state to decide whether the pool
    // gets the whole width or shares it.
    Table_OnPageElements->setVisible(false);
    // The pool and the page's elements share the sheet's width right of the
    // controls; the headings follow (FitElementTables).
    FollowResize(PageReport, [this] { FitElementTables(); });

    PagePrintView = NewSheet("PagePrintView", 1613);
    // The link has to exist before the print view, since the view is handed it when it is built.
    printViewLink_ = std::make_unique<PrintViewLink>(*this);
    PrintView = std::make_unique<CPrintView>(PagePrintView, *printViewLink_);
    // One page format choice: the print view's.
    CB_PrintPageFormat = PrintView->CB_PrintPageFormat;
    // Unlike the link's ReadPrinterPage, the caller names the orientation here;
    // HandPrinterPageWidth asks with the printer's own one.
    PrinterPageOf = [this](bool landscape, PrinterPage& page) {
        QPrinter* printer = PrinterInUse();
        return printer && PrinterPageFrom(*printer, landscape, page);
    };
    MakePrinter = [](const std::string& name) -> std::unique_ptr<QPrinter> {
        const QPrinterInfo info = QPrinterInfo::printerInfo(AnsiToQString(name));
        // The system no longer knows a printer of this name. The null is passed on by
        // PrinterInUse, and ButtonPrintClick then tells the user.
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    };
    LayoutPrintView = [this] { PrintView->LayoutPrintView(); };
    RenderPrintPage = [this](bool markAll) { PrintView->RenderPrintPage(markAll); };
    // No menu is handed over to be filled: only the returned number is wanted.
    ElementPropertyCount = [](CReportElement& element) { return element.BuildPopupMenu(nullptr); };
    // The element's options open where the menu offering them was opened.
    ShowElementProperties = [this](CReportElement& element) {
        element.BuildPopupMenu(PrintView->Menu_ElementProperties, &lastPopupAt_);
    };
    // Another printer: the sheet takes its page's proportions, new pictures
    // its page width.
    QObject::connect(CB_PrinterTyp, &QComboBox::currentIndexChanged, PagePrintView, [this] {
        // This signal also comes when the program refills the choice, so it runs in the middle of
        // PreparePrinterControls too. The width is handed on before the sheet is laid out.
        HandPrinterPageWidth();
        LayOut();
    });
    // The page buttons sit in the print view's tool row.
    QWidget* toolRow = PrintView->PrintPageControlPanel;
    Button_PrintPageMinus = NewButton(toolRow, "Button_PrintPageMinus", 0, 4, 4, 22, 22);
    Button_PrintPageMinus->setText("-");
    Label_PrintPageActNumber = NewControl<QLabel>(toolRow, "Label_PrintPageActNumber", 0, 30, 4, 50, 22);
    Label_PrintPageActNumber->setText("0/0");
    Button_PrintPagePlus = NewButton(toolRow, "Button_PrintPagePlus", 0, 84, 4, 22, 22);
    Button_PrintPagePlus->setText("+");
    for (QPushButton* button : {Button_PrintPageMinus, Button_PrintPagePlus})
        button->setEnabled(false);

    BuildElementTableMenu();
    BuildPoolMenu();
    ConnectControls();
}

// The items that create elements each have a handler of their own; the others share one handler,
// which gets the item as its sender to tell which was chosen. The creating items sit in a submenu
// with its own text id.
void CReportPart::BuildElementTableMenu()
{
    Menu_ReportElementTable = NewControl<QMenu>(PageReport, "Menu_ReportElementTable");
    QMenu* menu = Menu_ReportElementTable;
    Menu_ReportElementTable_Undo = ReportPartMenuItem(menu, "Menu_ReportElementTable_Undo", 5536);
    Menu_ReportElementTable_NewPage = ReportPartMenuItem(menu, "Menu_ReportElementTable_NewPage", 5522);
    Menu_ReportElementTable_DeletePage = ReportPartMenuItem(menu, "Menu_ReportElementTable_DeletePage", 5523);
    Menu_ReportElementTable_createNewElements = NewControl<QMenu>(menu, "Menu_ReportElementTable_createNewElements", 5534);
    menu->addMenu(Menu_ReportElementTable_createNewElements);
    QMenu* create = Menu_ReportElementTable_createNewElements;
    Menu_ReportElementTable_NewMultiSignature = ReportPartMenuItem(create, "Menu_ReportElementTable_NewMultiSignature", 5530);
    Menu_ReportElementTable_NewSingleSignature = ReportPartMenuItem(create, "Menu_ReportElementTable_NewSingleSignature", 5531);
    Menu_ReportElementTable_NewTextBlock = ReportPartMenuItem(create, "Menu_ReportElementTable_NewTextBlock", 5533);
    Menu_ReportElementTable_TextFromClipboard = ReportPartMenuItem(create, "Menu_ReportElementTable_TextFromClipboard", 5559);
    Menu_ReportElementTable_NewPicture = ReportPartMenuItem(create, "Menu_ReportElementTable_NewPicture", 5532);
    Menu_ReportElementTable_PictFromClipboard = ReportPartMenuItem(create, "Menu_ReportElementTable_PictFromClipboard", 5560);
    Menu_ReportElementTable_ToBack = ReportPartMenuItem(menu, "Menu_ReportElementTable_ToBack", 5524);
    Menu_ReportElementTable_ToFront = ReportPartMenuItem(menu, "Menu_ReportElementTable_ToFront", 5525);
    Menu_ReportElementTable_Remove = ReportPartMenuItem(menu, "Menu_ReportElementTable_Remove", 5526);
    Menu_ReportElementTable_Props = ReportPartMenuItem(menu, "Menu_ReportElementTable_Props", 5527);
    using NewElementCommand = void (CReportPart::*)(QObject*);
    const std::pair<QAction*, NewElementCommand> creators[] = {
        {Menu_ReportElementTable_NewMultiSignature, &CReportPart::Menu_ReportElementTable_NewMultiSignatureClick},
        {Menu_ReportElementTable_NewSingleSignature, &CReportPart::Menu_ReportElementTable_NewSingleSignatureClick},
        {Menu_ReportElementTable_NewTextBlock, &CReportPart::Menu_ReportElementTable_NewTextBlockClick},
        {Menu_ReportElementTable_TextFromClipboard, &CReportPart::Menu_ReportElementTable_TextFromClipboardClick},
        {Menu_ReportElementTable_NewPicture, &CReportPart::Menu_ReportElementTable_NewPictureClick},
        {Menu_ReportElementTable_PictFromClipboard, &CReportPart::Menu_ReportElementTable_PictFromClipboardClick}};
    // Item and command are captured by value, since the array they come from is gone when this
    // method returns, while the connections last as long as the menu.
    for (const auto& [item, command] : creators)
        QObject::connect(item, &QAction::triggered, menu, [this, item, command] { (this->*command)(item); });
    for (QAction* item : {Menu_ReportElementTable_Undo, Menu_ReportElementTable_NewPage, Menu_ReportElementTable_DeletePage,
                          Menu_ReportElementTable_ToBack, Menu_ReportElementTable_ToFront, Menu_ReportElementTable_Remove,
                          Menu_ReportElementTable_Props})
        QObject::connect(item, &QAction::triggered, menu, [this, item] { Menu_ReportElementTable_xxxClick(item); });
}

void CReportPart::BuildPoolMenu()
{
    Menu_ReportElementPool = NewControl<QMenu>(PageReport, "Menu_ReportElementPool");
    Menue_movefrom_ReportElementPool = ReportPartMenuItem(Menu_ReportElementPool, "Menue_movefrom_ReportElementPool", 5529);
    Menue_deletefrom_ReportElementPool = ReportPartMenuItem(Menu_ReportElementPool, "Menue_deletefrom_ReportElementPool", 5528);
    QObject::connect(Menue_movefrom_ReportElementPool, &QAction::triggered, Menu_ReportElementPool,
                     [this] { copyToPagefrom_ReportElementPool(); });
    QObject::connect(Menue_deletefrom_ReportElementPool, &QAction::triggered, Menu_ReportElementPool,
                     [this] { deletefrom_ReportElementPool(); });
}

// The choices are connected by activated and the check boxes by clicked, which come only from the
// user. Code that sets such a control itself must therefore call the handler too where its effect
// is wanted, as Start and ButtonPrinterPropsClick do for the orientation.
void CReportPart::ConnectControls()
{
    // The button passed as sender marks a close asked for by the user. Calls with nullptr, such as
    // the one in OpenReport, skip the new layout and the refilling of the tree.
    QObject::connect(Button_CloseReport, &QPushButton::clicked, Button_CloseReport,
                     [this] { Button_CloseReportClick(Button_CloseReport); });
    QObject::connect(Button_SaveReport, &QPushButton::clicked, Button_SaveReport,
                     [this] { Button_SaveReportClick(Button_SaveReport); });
    QObject::connect(Button_NewDeleteReport, &QPushButton::clicked, Button_NewDeleteReport,
                     [this] { Button_NewDeleteReportClick(); });
    // This signal also comes when the program sets the text. The handler marks the report changed
    // only in window mode 3, which ShowReport enters after it has set the name, and closing
    // empties the field only once CurrentReport is gone.
    QObject::connect(Edit_ReportName, &QLineEdit::textChanged, Edit_ReportName, [this] { Edit_ReportNameChange(); });
    QObject::connect(Button_PrintPageMinus, &QPushButton::clicked, Button_PrintPageMinus,
                     [this] { Button_PrintPageMinusClick(); });
    QObject::connect(Button_PrintPagePlus, &QPushButton::clicked, Button_PrintPagePlus,
                     [this] { Button_PrintPagePlusClick(); });
    QObject::connect(CB_ReportPageAkt, &QComboBox::activated, CB_ReportPageAkt, [this] { CB_ReportPageAktChange(); });
    QObject::connect(CB_ReportPageOrientation, &QComboBox::activated, CB_ReportPageOrientation,
                     [this] { CB_ReportPageOrientationChange(CB_ReportPageOrientation); });
    QObject::connect(CB_autoPosition, &QCheckBox::clicked, CB_autoPosition,
                     [this] { CB_autoPositionClick(CB_autoPosition); });
    QObject::connect(CB_ReportPageMargin, &QComboBox::activated, CB_ReportPageMargin,
                     [this] { CB_ReportPageMarginChange(CB_ReportPageMargin); });
    QObject::connect(CB_ReportPageColumns, &QComboBox::activated, CB_ReportPageColumns,
                     [this] { CB_ReportPageColumnsChange(CB_ReportPageColumns); });
    QObject::connect(CB_ReportPageRows, &QComboBox::activated, CB_ReportPageRows,
                     [this] { CB_ReportPageRowsChange(CB_ReportPageRows); });
    QObject::connect(CB_GridVisible, &QCheckBox::clicked, CB_GridVisible, [this] { CB_GridVisibleClick(); });
    QObject::connect(ButtonPrinterProps, &QPushButton::clicked, ButtonPrinterProps, [this] { ButtonPrinterPropsClick(); });

    QObject::connect(Reports_TreeView, &QTreeWidget::itemClicked, Reports_TreeView, [this] { Reports_TreeViewClick(); });
    QObject::connect(Reports_TreeView, &QTreeWidget::itemDoubleClicked, Reports_TreeView,
                     [this] { Reports_TreeViewDblClick(); });
    // Arrows choose a node as a click does; Enter opens it as a double click.
    FollowTreeKeys(Reports_TreeView, {[this](QPoint) { Reports_TreeViewClick(); },
                                      [this](QPoint) { Reports_TreeViewDblClick(); }, {}});

    using MouseDown = void (CReportPart::*)(Qt::MouseButton, const QPoint&, int);
    using SelectCell = bool (CReportPart::*)(int, int) const;
    // Both grids: a left press selects, a right click opens the grid's menu,
    // and only cells the part allows can become current.
    auto wireGrid = [this](QTableWidget* grid, MouseDown mouseDown, SelectCell selectCell) {
        // The signal does not tell the mouse button and comes for a right press too, so the
        // pressed row is first chosen as with the left button and the menu request follows.
        QObject::connect(grid, &QTableWidget::cellPressed, grid, [this, mouseDown](int row, int) {
            (this->*mouseDown)(Qt::LeftButton, QCursor::pos(), row);
        });
        // The position arrives in the viewport's coordinates and is turned into a screen position
        // for the menu. Only its height decides the row, and below the last row rowAt gives -1,
        // which the handler has to cope with.
        QObject::connect(grid, &QWidget::customContextMenuRequested, grid, [this, grid, mouseDown](const QPoint& at) {
            (this->*mouseDown)(Qt::RightButton, grid->viewport()->mapToGlobal(at), grid->rowAt(at.y()));
        });
        QObject::connect(grid, &QTableWidget::currentCellChanged, grid,
                         [this, grid, selectCell](int row, int column, int oldRow, int oldColumn) {
                             // The part's checks take the column before the row, the reverse of
                             // Qt's order. Row -1 means that no cell is current, and there is
                             // nothing to refuse.
                             if (row >= 0 && !(this->*selectCell)(column, row)) {
                                 // Without the blocker, going back to the old cell would send
                                 // currentCellChanged again and run this check a second time.
                                 const QSignalBlocker quiet(grid);
                                 grid->setCurrentCell(oldRow, oldColumn);
                             }
                         });
    };
    wireGrid(Table_OnPageElements, &CReportPart::Table_OnPageElementsMouseDown,
             &CReportPart::Table_OnPageElementsSelectCell);
    wireGrid(Table_ElementPool, &CReportPart::Table_ElementPoolMouseDown, &CReportPart::Table_ElementPoolSelectCell);
    // The keys walk the element rows and ask for the menus; a row they make
    // current is chosen as a click on it would choose it, so the menu key
    // then offers what a right click there would.
    FollowElementTableKeys(Table_OnPageElements, [this] {
        // Counted when asked, since the page and its elements change while the connection lasts.
        // Without a report or a current page there are no rows to walk.
        const CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
        return page ? static_cast<int>(page->Elements.size()) : 0;
    });
    FollowElementTableKeys(Table_ElementPool, [this] { return static_cast<int>(PoolElements().size()); });
    // Connected after the check in wireGrid, and Qt runs the receivers in the order they were
    // connected: a refused cell has already been put back when the current element is chosen. For
    // that reason the signal's own row and column are ignored.
    QObject::connect(Table_OnPageElements, &QTableWidget::currentCellChanged, Table_OnPageElements,
                     [this](int, int, int, int) { ChooseCurrentElement(false); });
    QObject::connect(Table_ElementPool, &QTableWidget::currentCellChanged, Table_ElementPool,
                     [this](int, int, int, int) { ChooseCurrentPoolElement(); });
    QTableWidget* table = Table_OnPageElements;
    // Fires for each change of a cell, the program's included, not only for typing. Code that
    // fills this table must block the grid's signals, or its texts would be taken as new captions.
    QObject::connect(table, &QTableWidget::itemChanged, table, [this, table](QTableWidgetItem* item) {
        if (table->signalsBlocked() || !item)
            return;
        // The caption is kept as Windows-1252: characters the code page
        // lacks are taken out of the cell at once, the user told which.
        QString typed = item->text();
        if (DropUnstorableCharacters(typed)) {
            // Keeps the shortened text from running this handler again; the caption is handed on
            // once, below.
            const QSignalBlocker quiet(table);
            item->setText(typed);
        }
        std::string caption;
        // The edit handler takes the column before the row. If the text cannot be taken over, the
        // element keeps its caption.
        if (TakeTypedText(typed, caption))
            Table_OnPageElementsSetEditText(item->column(), item->row(), caption);
    });
    QTableWidget* pool = Table_ElementPool;
    QObject::connect(pool, &QTableWidget::cellDoubleClicked, pool, [this] { Table_ElementPoolDblClick(); });
}

// With no hook set the answer is 0, the same as without a control box, and callers that test for 1
// take it as not agreed.
int CReportPart::AskPrompt()
{
    return WaitForPrompt ? WaitForPrompt() : 0;
}

// Lets repaints and other waiting events through in the middle of a handler, for instance after a
// change of sheets. The caller goes on using CurrentReport afterwards, so a click on the close
// button must not be handled here: it would destroy the report.
void CReportPart::ProcessMessagesHoldingReport()
{
    // The window system's clicks and keys stay queued until the handler has
    // returned; what reaches the windows anyway (a close request) is refused.
    const UserInputHold hold;
    Application->processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CReportPart::Popup(QMenu* menu, const QPoint& globalPos)
{
    // Kept before the menu opens, because ShowElementProperties opens an element's options at this
    // same place.
    lastPopupAt_ = globalPos;
    if (PopupMenu)
        PopupMenu(menu, globalPos);
}

// Sets the mark that makes closing ask whether to save; a successful save clears it.
void CReportPart::MarkModified()
{
    if (CurrentReport)
        CurrentReport->Modified = true;
}

void CReportPart::LayOut()
{
    if (LayoutPrintView)
        LayoutPrintView();
}

// Kind is a bit mask and its lowest bit picks the name: kind 4 has bit 2 and takes the third name.
// A kind without a name gives an empty text, as does any kind before LanguageChanged has filled
// the names.
std::string CReportPart::KindName(const CReportElement& element) const
{
    const int index = ElementKindIndex(element.Kind);
    return index >= 0 && index < ElementKindNames.Count() ? ElementKindNames[index] : std::string();
}

void CReportPart::ClearTableRows(QTableWidget* grid)
{
    // Emptying a caption cell of the page table would otherwise reach the itemChanged handler and
    // be taken as the user renaming the element to nothing.
    const QSignalBlocker quiet(grid);
    // Starts at 1 to spare the heading row. The items themselves stay in the grid and lose only
    // their text and the data kept with them.
    for (int row = 1; row < grid->rowCount(); ++row)
        for (int column = 0; column < 2; ++column)
            if (QTableWidgetItem* item = grid->item(row, column)) {
                item->setText(QString());
                item->setData(Qt::UserRole, QVariant());
            }
}

// Gives the place of the lowest set bit: 1 gives 0, and 6, with bits 1 and 2 set, gives 1. The
// result is -1 for 0 and for values with no bit among the lowest sixteen, so callers must test it
// before using it as an index.
int ElementKindIndex(int kind)
{
    for (int bit = 0; bit < 16; ++bit)
        if (kind & (1 << bit))
            return bit;
    return -1;
}

CReportPart::~CReportPart()
{
    // The pages outlive no printer of this part.
    SetReportPrinterPageWidth(0);
}

// Reads the printers anew and brings choice, tag and enabled state into line; PrinterInUse depends
// on the tag and the enabled state to know whether there is a printer at all. The page controls go
// back to their state without a report.
void CReportPart::PreparePrinterControls()
{
    PrinterList printers;
    // The kept printer belongs to the former list. Dropping it makes PrinterInUse set up a new one
    // even when the same name is chosen again.
    printer_.reset();
    printerName_.clear();
    CB_PrinterTyp->clear();
    if (QueryPrinters(printers)) {
        // Also after an earlier call found none.
        SetTag(CB_PrinterTyp, 0);
        // ButtonPrint is left out on purpose: printing needs an open report as well, and
        // ShowReport enables it. Without a printer it is disabled below.
        for (QWidget* control : std::initializer_list<QWidget*>{CB_PrinterTyp, ButtonPrinterProps})
            control->setEnabled(true);
        for (const std::string& name : printers.Names)
            AddItem(CB_PrinterTyp, name);
        // The names were added in the order of the list, so its index fits the choice directly.
        CB_PrinterTyp->setCurrentIndex(printers.Current);
        CB_PrintPageFormat->setCurrentIndex(0);
        PrinterLandscape = printers.Landscape;
    } else {
        AddItem(CB_PrinterTyp, Optionen->GetText(ReportTextId::NoPrinter));
        CB_PrinterTyp->setCurrentIndex(0);
        // This tag, not the shown text, is what PrinterInUse and ShowReport test for.
        SetTag(CB_PrinterTyp, ReportTextId::NoPrinter);
        for (QWidget* control : std::initializer_list<QWidget*>{CB_PrinterTyp, ButtonPrinterProps, ButtonPrint})
            control->setEnabled(false);
        PrinterLandscape = false;
    }
    CB_ReportPageOrientation->setCurrentIndex(PrinterLandscape ? 1 : 0);
    CB_ReportPageColumns->setCurrentIndex(0);
    CB_ReportPageRows->setCurrentIndex(0);
    CB_ReportPageAkt->clear();
    AddItem(CB_ReportPageAkt, Optionen->GetText(ReportTextId::EmptyPage));
    CB_ReportPageAkt->setCurrentIndex(0);
    const QScreen* screen = QApplication::primaryScreen();
    // The fixed width only serves when Qt knows no screen.
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    Table_ElementPool->setColumnWidth(1, screenWidth);
    Table_OnPageElements->setColumnWidth(1, screenWidth);
    // Refilling the choice has already run this through its signal, but before PrinterLandscape
    // had its new value and, without a printer, before the tag was set. Only this last call hands
    // over the width that fits the final state.
    HandPrinterPageWidth();
}

// Gives the printer of the current choice, or null. It is made once and kept until another name is
// chosen, so settings accepted in the printer's dialog still hold when printing. The part owns it:
// the pointer must not be kept beyond a change of the choice.
QPrinter* CReportPart::PrinterInUse()
{
    if (!CB_PrinterTyp->isEnabled() || GetTag(CB_PrinterTyp) == ReportTextId::NoPrinter)
        return nullptr;
    const std::string name = GetText(CB_PrinterTyp);
    // A printer that could not be made is tried again at each call, since the pointer is still
    // null.
    if (!printer_ || printerName_ != name) {
        printer_ = MakePrinter ? MakePrinter(name) : nullptr;
        // Set even when no printer could be made, because ButtonPrintClick needs the name to ask
        // the queue for the reason.
        printerName_ = name;
    }
    return printer_.get();
}

// Passes the width of the printer's page on to the pages, measured in the printer's own
// orientation and not in that of the page choice. A width of 0 stands for not known: no printer,
// no readable page, or no width above 0.
void CReportPart::HandPrinterPageWidth()
{
    PrinterPage page;
    const bool known = PrinterPageOf && PrinterPageOf(PrinterLandscape, page) && page.Width > 0;
    SetReportPrinterPageWidth(known ? page.Width : 0);
}

void CReportPart::ButtonPrintClick(QObject*)
{
    if (!CurrentReport)
        return;
    QPrinter* printer = PrinterInUse();
    if (!printer) {
        // A printer of the list that can no longer be set up: its queue says
        // why.
        if (!printerName_.empty()) {
            // Nothing was printed, so the failure is put together by hand: its page stays at the
            // default and the queue's answer gives the reason.
            PrintFailure failure;
            failure.Failed = true;
            failure.Queue = AskPrintQueue(printerName_);
            TellPrintOutcome(failure);
        }
        return;
    }
    GreyWhileBusy(ButtonPrint);
    // PrintReport works on the open report, and closing would destroy it, so the close button
    // stays off until printing has returned.
    Button_CloseReport->setEnabled(false);
    const auto target = NewPrinterTarget(*printer);
    PrintFailure failure;
    PrintReport(*CurrentReport, *target, QStringToAnsi(PagePrintView->window()->windowTitle()),
                Optionen ? Optionen->LengthUnit : 100, PromptBoxProgress(), &failure);
    // Both buttons come back before the outcome is told, so they are usable again whatever the
    // message says.
    ButtonPrint->setEnabled(true);
    Button_CloseReport->setEnabled(true);
    TellPrintOutcome(failure);
}

// Says nothing when the job went out and the queue is not stopped. A failure is built up line by
// line: what happened, the printer's name, then the reason. A failure on page 3 begins with "The
// report did not reach the printer: page 3 could not be printed."
void CReportPart::TellPrintOutcome(const PrintFailure& outcome) const
{
    const PrintQueueAnswer& queue = outcome.Queue;
    // An empty reason adds nothing, not even the line break, so the message does not end in a
    // blank line.
    const auto reasonLine = [](const std::string& reason) { return reason.empty() ? reason : "\r\n" + reason; };
    if (!outcome.Failed) {
        // Sent, but held by a stopped queue: said with the queue's reason.
        if (queue.State == PrintQueueState::Stopped)
            MessageBox(Optionen->GetText(ReportTextId::PrintQueueStopped) + "\r\n" + printerName_
                           + reasonLine(queue.Reason),
                       "");
        return;
    }
    const bool german = GermanInterface();
    std::string text = german ? "Der Report hat den Drucker nicht erreicht" : "The report did not reach the printer";
    // Pages count from 1 here; 0 means that the failure belongs to no single page, and the
    // sentence just ends.
    if (outcome.Page > 0)
        text += (german ? ": Seite " : ": page ") + IntToStr(outcome.Page)
                + (german ? " konnte nicht gedruckt werden." : " could not be printed.");
    else
        text += ".";
    text += "\r\n" + printerName_;
    switch (queue.State) {
    case PrintQueueState::Refuses:
        text += (german ? "\r\nDie Druckerwarteschlange hat den Auftrag abgelehnt."
                        : "\r\nThe printer's queue refused the job.")
                + reasonLine(queue.Reason);
        break;
    case PrintQueueState::Gone:
        text += "\r\n" + Optionen->GetText(ReportTextId::PrinterGone);
        break;
    case PrintQueueState::ServerSilent:
        text += "\r\n" + Optionen->GetText(ReportTextId::PrintServerSilent) + " " + queue.Reason;
        break;
    // Nothing is added for this state: the message ends with the printer's name.
    case PrintQueueState::NotSent:
        break;
    default:
        // Not the queue's doing: a file as the printer's output names why
        // it could not be written.
        text += reasonLine(outcome.Reason);
        break;
    }
    MessageBox(text, Optionen ? Optionen->GetText(ReportTextId::ErrorCaption) : std::string());
}

void CReportPart::PlaceSheets(CSheetHost& host)
{
    host.PlaceSheet(FeatureSheet::Report, PageReport);
    host.PlaceSheet(FeatureSheet::PrintView, PagePrintView);
    host.PlaceSheet(FeatureSheet::ReportChoose, PageReportChoose);
}

// Only the close button leaves the report sheet; for the other sheets of this part the answer is
// no, whatever the control.
bool CReportPart::ClosesView(const QObject* control, FeatureSheet sheet) const
{
    return sheet == FeatureSheet::Report && control == Button_CloseReport;
}

void CReportPart::Prepare()
{
    FillReportsTree();
    // Drops the report without the questions that closing by the button asks.
    // PreparePrinterControls then puts the placeholder into the page choice, which matches having
    // no report.
    CurrentReport.reset();
    PreparePrinterControls();
}

void CReportPart::Start()
{
    // An open report keeps the settings of its page; only without one do the controls start from
    // the printer's orientation.
    if (!CurrentReport) {
        CB_ReportPageOrientation->setCurrentIndex(PrinterLandscape ? 1 : 0);
        // Called by hand, since setting the index does not send activated. The null sender tells
        // that no control was used.
        CB_ReportPageOrientationChange(nullptr);
        CB_PrintPageFormat->setCurrentIndex(0);
    }
    FillElementPoolTable();
}

void CReportPart::ModeEntered(int mode)
{
    // Modes other than these leave the button as it is; in mode 3, entered by ShowReport, it
    // therefore stays disabled.
    if (mode == 0 || mode == 2)
        Button_NewDeleteReport->setEnabled(true);
}

// Derives what the menu may offer from the enabled state of the buttons, so both agree without a
// second set of flags. Creating and deleting share one button, and its tag lets at most one of
// them be true.
CReportPart::MenuState CReportPart::CurrentMenuState() const
{
    MenuState state;
    // The tree's root counts as one node: "open" needs a report below it.
    int nodes = 0;
    for (QTreeWidgetItemIterator it(Reports_TreeView); *it; ++it)
        ++nodes;
    // The root alone counts 1 and offers nothing to open; the root with one node below it counts
    // 2.
    state.CanOpen = nodes > 1;
    state.CanClose = Button_CloseReport->isEnabled();
    state.CanPrint = ButtonPrint->isEnabled();
    state.CanSave = Button_SaveReport->isEnabled();
    const bool newOrDelete = Button_NewDeleteReport->isEnabled();
    const int action = GetTag(Button_NewDeleteReport);
    state.CanCreate = newOrDelete && action == NewReportTag;
    state.CanDelete = newOrDelete && action == DeleteReportTag;
    return state;
}

namespace {

// Breaks a heading at the last space that lets its first line fit into
// width; a heading that fits, or has no such space, stays one line.
QString HeadingFor(const QString& text, const QFontMetrics& metrics, int width)
{
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    // Goes from the last space to the first, so the first line gets as long as possible: "Elements
    // on page" is tried as "Elements on", then as "Elements". The loop must end at 0, because a
    // start of -1 makes lastIndexOf search from the end again. The width of the second line is not
    // checked.
    for (qsizetype space = text.lastIndexOf(' '); space > 0; space = text.lastIndexOf(' ', space - 1))
        if (metrics.horizontalAdvance(text.left(space)) <= width)
            return text.left(space) + '\n' + text.mid(space + 1);
    return text;
}

} // namespace

// Places both grids first and then fits their headings, since the room for a heading is measured
// on the grid's new size. Runs again when the sheet is resized and when the page table is shown or
// hidden.
void CReportPart::FitElementTables()
{
    // The pool takes the whole width right of the controls while no report
    // is shown; with a report it shares it with the page's elements, both
    // inside the sheet as long as it leaves them a readable width.
    constexpr int kLeft = 330, kGap = 10, kMargin = 4, kLeastWidth = 120;
    const int free = PageReport->width() - kLeft - kMargin;
    // Asks for isHidden and not isVisible: a table whose sheet is not in front is not visible,
    // though it still takes its share.
    const bool both = !Table_OnPageElements->isHidden();
    // On a sheet 764 wide, free is 430: the pool alone gets 430, with both each gets 210, and the
    // second runs from 550 to 760. Below the least width the grids keep 120 and reach past the
    // sheet's edge.
    const int width = std::max(kLeastWidth, both ? (free - kGap) / 2 : free);
    Table_ElementPool->setGeometry(kLeft, 4, width, Table_ElementPool->height());
    Table_OnPageElements->setGeometry(kLeft + width + kGap, 4, width, Table_OnPageElements->height());

    const std::pair<QTableWidget*, int> headings[] = {{Table_ElementPool, ReportTextId::PoolHeading},
                                                      {Table_OnPageElements, ReportTextId::PageElementsHeading}};
    for (const auto& [grid, textId] : headings) {
        // The heading written below is a cell like the others, and the page table's itemChanged
        // handler would take it as a typed caption.
        const QSignalBlocker quiet(grid);
        // The kind column as wide as its longest name; the caption column
        // stays as wide as the screen for long captions, so its heading is
        // broken onto two lines where the visible part is too narrow.
        grid->resizeColumnToContents(0);
        QTableWidgetItem* heading = grid->item(0, 1);
        // A grid whose heading has not been written yet has no item here, and there is nothing to
        // break or measure.
        if (!heading)
            continue;
        const QFontMetrics metrics(grid->font());
        constexpr int kCellPadding = 8;
        const int visible = grid->viewport()->width() - grid->columnWidth(0) - kCellPadding;
        const QString text = HeadingFor(AnsiToQString(Optionen->GetText(textId)), metrics, visible);
        if (heading->text() != text)
            heading->setText(text);
        const int lines = text.count('\n') + 1;
        // With a line spacing of 16, two lines need 2 * 16 + 8 = 40; a single line needs 24, and a
        // larger default row height wins.
        grid->setRowHeight(0, std::max(grid->verticalHeader()->defaultSectionSize(),
                                       lines * metrics.lineSpacing() + kCellPadding));
    }
}

// Renews the texts that the part writes itself. The kind names come first, because the rows
// refilled at the end take them from ElementKindNames.
void CReportPart::LanguageChanged()
{
    ElementKindNames.Clear();
    SplitString(Optionen->GetText(ReportTextId::KindNames), '#', ElementKindNames);
    {
        // Only the page table has an itemChanged handler, which would take the headings as typed
        // captions; the pool needs no blocker.
        const QSignalBlocker quiet(Table_OnPageElements);
        // SetCell takes the column before the row, unlike QTableWidget's item: both headings go
        // into row 0.
        SetCell(Table_OnPageElements, 0, 0, Optionen->GetText(ReportTextId::TypeHeading));
        SetCell(Table_OnPageElements, 1, 0, Optionen->GetText(ReportTextId::PageElementsHeading));
    }
    SetCell(Table_ElementPool, 0, 0, Optionen->GetText(ReportTextId::TypeHeading));
    SetCell(Table_ElementPool, 1, 0, Optionen->GetText(ReportTextId::PoolHeading));
    // The page table lets the user type into its cells, so the heading row has to be taken out of
    // that; row 0 belongs to no element.
    for (QTableWidget* grid : {Table_OnPageElements, Table_ElementPool})
        for (int column = 0; column < 2; ++column)
            if (QTableWidgetItem* heading = grid->item(0, column))
                heading->setFlags(heading->flags() & ~Qt::ItemIsEditable);
    // Without a report the page choice holds the one placeholder "empty".
    if (!CurrentReport) {
        CB_ReportPageAkt->clear();
        AddItem(CB_ReportPageAkt, Optionen->GetText(ReportTextId::EmptyPage));
        CB_ReportPageAkt->setCurrentIndex(0);
    }
    // The kind names of the rows follow the language.
    if (CurrentReport)
        ShowReportPage(CurrentReport->GetCurrentPageIndex());
    FillElementPoolTable();
}

// Sets up the kept printer itself and not a copy, so what the user accepts holds for later
// printing until another printer is chosen or the list is read anew.
void CReportPart::ButtonPrinterPropsClick()
{
    QPrinter* printer = PrinterInUse();
    if (!printer)
        return;
    // Kept because the orientation is changed before the dialog opens: cancelling has to undo that
    // change as well as anything the dialog did.
    const QPageLayout before = printer->pageLayout();
    // The dialog starts from the orientation the page settings show.
    printer->setPageOrientation(CB_ReportPageOrientation->currentIndex() == 1 ? QPageLayout::Landscape
                                                                               : QPageLayout::Portrait);
    bool accepted = false;
    // A dialog installed through the hook takes the place of Qt's page setup; it gets the same
    // printer and answers whether the user accepted.
    if (PrinterSetupDialog) {
        accepted = PrinterSetupDialog(*printer);
    } else {
        QPageSetupDialog dialog(printer, PageReport);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted) {
        printer->setPageLayout(before);
        return;
    }
    const bool landscape = printer->pageLayout().orientation() == QPageLayout::Landscape;
    // The orientation chosen in the dialog comes into the choice; the
    // printer's page may have changed too, so the sheet is laid out again.
    CB_ReportPageOrientation->setCurrentIndex(landscape ? 1 : 0);
    // Setting the index sends no activated signal, so the handler is called to carry the new
    // orientation on.
    CB_ReportPageOrientationChange(nullptr);
    LayOut();
}
