#include "reports/ReportPart.h"
#include "reports/PrintView.h"
#include "reports/ReportPrinting.h"
#include "views/FormControls.h"

#include "app/Optionen.h"
#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

constexpr int kNoPrinterTextId = 5405;
constexpr int kReportNotOpenedTextId = 5516;
constexpr int kEmptyPageTextId = 5518;

PrinterQuery& InstalledQuery()
{
    static PrinterQuery query;
    return query;
}

bool SystemPrinters(PrinterList& printers)
{
    const QList<QPrinterInfo> all = QPrinterInfo::availablePrinters();
    if (all.isEmpty())
        return false;
    const QString current = QPrinterInfo::defaultPrinterName();
    for (const QPrinterInfo& info : all) {
        if (info.printerName() == current)
            printers.Current = static_cast<int>(printers.Names.size());
        printers.Names.push_back(QStringToAnsi(info.printerName()));
    }
    if (printers.Current < 0)
        printers.Current = 0;
    QPrinter printer(all[printers.Current]);
    printers.Landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return true;
}

QTableWidget* NewElementTable(QWidget* parent, const char* name, int x, int y)
{
    QTableWidget* grid = NewGrid(parent, name, 2, 1);
    grid->setGeometry(x, y, 200, 110);
    return grid;
}

} // namespace

void SetPrinterQuery(PrinterQuery query)
{
    InstalledQuery() = std::move(query);
}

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

CReportPart::CReportPart(Shell shell)
    : shell_(std::move(shell))
{
    PageReportChoose = NewSheet("PageReportChoose", 1612);
    Reports_TreeView = NewTree(PageReportChoose, "Reports_TreeView");
    Reports_TreeView->setGeometry(0, 0, 160, 400);
    Button_NewDeleteReport = NewButton(PageReportChoose, "Button_NewDeleteReport", NewReportTag, 0, 404);

    PageReport = NewSheet("PageReport", 1612);
    Button_CloseReport = NewButton(PageReport, "Button_CloseReport", 5566, 4, 4);
    Button_SaveReport = NewButton(PageReport, "Button_SaveReport", 5564, 108, 4);
    ButtonPrint = NewButton(PageReport, "ButtonPrint", 5563, 212, 4);
    for (QPushButton* button : {Button_CloseReport, Button_SaveReport})
        button->setEnabled(false);
    QObject::connect(Button_CloseReport, &QPushButton::clicked, Button_CloseReport,
                     [this] { Button_CloseReportClick(Button_CloseReport); });
    CB_PrinterTyp = NewCombo(PageReport, "CB_PrinterTyp", 4, 30, {});
    CB_PrinterTyp->resize(200, 22);
    ButtonPrinterProps = NewButton(PageReport, "ButtonPrinterProps", 0, 208, 30);
    CB_PrintPageFormat = NewCombo(PageReport, "CB_PrintPageFormat", 4, 56, {"A4", "A3", "A5", "Letter"});
    CB_ReportPageOrientation = NewCombo(PageReport, "CB_ReportPageOrientation", 128, 56, {});
    // Items "portrait#landscape" from the tag's text.
    SetTag(CB_ReportPageOrientation, 5501);
    AddItem(CB_ReportPageOrientation, "");
    AddItem(CB_ReportPageOrientation, "");
    CB_ReportPageColumns = NewCombo(PageReport, "CB_ReportPageColumns", 4, 82, {"1", "2", "3", "4"});
    CB_ReportPageRows = NewCombo(PageReport, "CB_ReportPageRows", 128, 82, {"1", "2", "3", "4"});
    CB_ReportPageAkt = NewCombo(PageReport, "CB_ReportPageAkt", 252, 82, {});
    Table_ElementPool = NewElementTable(PageReport, "Table_ElementPool", 330, 4);
    Table_OnPageElements = NewElementTable(PageReport, "Table_OnPageElements", 540, 4);

    PagePrintView = NewSheet("PagePrintView", 1613);
    CPrintView::Hooks printHooks;
    printHooks.Report = [this] { return CurrentReport.get(); };
    printHooks.PrinterChoice = CB_PrinterTyp;
    printHooks.Printer = [this](PrinterPage& page) {
        return CB_PrinterTyp->isEnabled()
               && SystemPrinterPage(GetText(CB_PrinterTyp), CB_ReportPageOrientation->currentIndex() == 1, page);
    };
    PrintView = std::make_unique<CPrintView>(PagePrintView, std::move(printHooks));
    // Another printer: the sheet takes its page's proportions.
    QObject::connect(CB_PrinterTyp, &QComboBox::currentIndexChanged, PagePrintView,
                     [this] { PrintView->LayoutPrintView(); });

    QObject::connect(Reports_TreeView, &QTreeWidget::itemClicked, Reports_TreeView, [this] { Reports_TreeViewClick(); });
    QObject::connect(Reports_TreeView, &QTreeWidget::itemDoubleClicked, Reports_TreeView,
                     [this] { Reports_TreeViewDblClick(); });
}

CReportPart::~CReportPart() = default;

void CReportPart::PreparePrinterControls()
{
    PrinterList printers;
    CB_PrinterTyp->clear();
    if (QueryPrinters(printers)) {
        for (const std::string& name : printers.Names)
            AddItem(CB_PrinterTyp, name);
        CB_PrinterTyp->setCurrentIndex(printers.Current);
        CB_PrintPageFormat->setCurrentIndex(0);
        PrinterLandscape = printers.Landscape;
    } else {
        AddItem(CB_PrinterTyp, Optionen->GetText(kNoPrinterTextId));
        CB_PrinterTyp->setCurrentIndex(0);
        SetTag(CB_PrinterTyp, kNoPrinterTextId);
        for (QWidget* control : std::initializer_list<QWidget*>{CB_PrinterTyp, ButtonPrinterProps, ButtonPrint})
            control->setEnabled(false);
        PrinterLandscape = false;
    }
    CB_ReportPageOrientation->setCurrentIndex(PrinterLandscape ? 1 : 0);
    CB_ReportPageColumns->setCurrentIndex(0);
    CB_ReportPageRows->setCurrentIndex(0);
    CB_ReportPageAkt->clear();
    AddItem(CB_ReportPageAkt, Optionen->GetText(kEmptyPageTextId));
    CB_ReportPageAkt->setCurrentIndex(0);
    const QScreen* screen = QApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : 1024;
    Table_ElementPool->setColumnWidth(1, screenWidth);
    Table_OnPageElements->setColumnWidth(1, screenWidth);
}

bool CReportPart::OpenReport(const std::string& folder)
{
    if (CurrentReport)
        Button_CloseReportClick(nullptr);
    if (shell_.ShowPrintView)
        shell_.ShowPrintView();
    const ReportChangeCallback changed = [this](int) { return ReportElementChanged(); };
    auto report = std::make_unique<CReport>(changed);
    if (!report->Load(folder, changed)) {
        ShowMessage(Optionen->GetText(kReportNotOpenedTextId));
        Button_CloseReportClick(nullptr);
        return false;
    }
    CurrentReport = std::move(report);
    Button_CloseReport->setEnabled(true);
    Button_SaveReport->setEnabled(true);
    if (shell_.SetMode)
        shell_.SetMode(3);
    return true;
}

void CReportPart::Button_CloseReportClick(QObject*)
{
    CurrentReport.reset();
    Button_CloseReport->setEnabled(false);
    Button_SaveReport->setEnabled(false);
    if (shell_.SetMode)
        shell_.SetMode(0);
    if (shell_.CloseField)
        shell_.CloseField(Button_CloseReport);
}

void CReportPart::FillReportsTree()
{
    Reports_TreeView->clear();
    const std::string folder = AddTrailingBackslash(Optionen ? Optionen->ReportFolder : std::string());
    QTreeWidgetItem* root = AddNode(Reports_TreeView, folder);
    if (folder.empty())
        return;
    TStringList folders;
    ListSubDirs(folder, folders);
    for (int i = 0; i < folders.Count(); ++i)
        if (FileExists(folder + folders[i] + "/" + CReport::RootFileName)) {
            QTreeWidgetItem* node = AddChildNode(root, folders[i]);
            // The open report's node is the selection.
            if (CurrentReport && CurrentReport->Folder == folder + folders[i])
                Reports_TreeView->setCurrentItem(node);
        }
    root->setExpanded(true);
    Reports_TreeViewClick();
}

void CReportPart::Reports_TreeViewClick()
{
    const QTreeWidgetItem* node = Reports_TreeView->currentItem();
    const int action = node && node->parent() ? DeleteReportTag : NewReportTag;
    SetTag(Button_NewDeleteReport, action);
    Button_NewDeleteReport->setText(AnsiToQString(Optionen ? Optionen->GetText(action) : std::string()));
}

void CReportPart::Reports_TreeViewDblClick()
{
    QTreeWidgetItem* node = Reports_TreeView->currentItem();
    QTreeWidgetItem* root = Reports_TreeView->topLevelItem(0);
    if (!node || !node->parent()) {
        Reports_TreeView->setCurrentItem(nullptr);
        Reports_TreeView->clearSelection();
        if (root)
            root->setExpanded(true);
        return;
    }
    const std::string folder = AddTrailingBackslash(Optionen ? Optionen->ReportFolder : std::string())
                               + QStringToAnsi(node->text(0));
    if (OpenReport(folder))
        FillReportsTree();
}

bool CReportPart::ReportElementChanged()
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    CReportElement* element = page ? page->SelectedElement : nullptr;
    if (!element)
        return false;
    if (element->ChangedByMenu) {
        element->ChangedByMenu = false;
        CurrentReport->Modified = true;
        PrintView->RenderPrintPage(false);
    }
    return true;
}

void CReportPart::Button_NewDeleteReportClick()
{
}

void CReportPart::Button_SaveReportClick(QObject*)
{
}

void CReportPart::ButtonPrintClick(QObject*)
{
    if (!CurrentReport)
        return;
    const QPrinterInfo info = QPrinterInfo::printerInfo(AnsiToQString(GetText(CB_PrinterTyp)));
    if (info.isNull())
        return;
    ButtonPrint->setEnabled(false);
    Button_CloseReport->setEnabled(false);
    QPrinter printer(info, QPrinter::HighResolution);
    const auto target = NewPrinterTarget(printer);
    PrintReport(*CurrentReport, *target, QStringToAnsi(PagePrintView->window()->windowTitle()),
                Optionen ? Optionen->LengthUnit : 100, PromptBoxProgress());
    ButtonPrint->setEnabled(true);
    Button_CloseReport->setEnabled(true);
}

void CReportPart::FillElementPoolTable()
{
    const int count = Optionen ? static_cast<int>(Optionen->ReportElementPool.size()) : 0;
    Table_ElementPool->setRowCount(std::max(1, count));
    for (int i = 0; i < count; ++i)
        SetCell(Table_ElementPool, 1, i, Optionen->ReportElementPool[i]->ToText());
}

void CReportPart::CB_ReportPageOrientationChange(QObject*)
{
    // The open report's current page takes the orientation with its pages.
}

void CReportPart::Prepare()
{
    FillReportsTree();
    CurrentReport.reset();
    PreparePrinterControls();
}

void CReportPart::Start()
{
    if (!CurrentReport) {
        CB_ReportPageOrientation->setCurrentIndex(PrinterLandscape ? 1 : 0);
        CB_ReportPageOrientationChange(nullptr);
        CB_PrintPageFormat->setCurrentIndex(0);
    }
    FillElementPoolTable();
}

void CReportPart::ModeEntered(int mode)
{
    if (mode == 0 || mode == 2)
        Button_NewDeleteReport->setEnabled(true);
}

CReportPart::MenuState CReportPart::CurrentMenuState() const
{
    MenuState state;
    // The tree's root counts as one node: "open" needs a report below it.
    int nodes = 0;
    for (QTreeWidgetItemIterator it(Reports_TreeView); *it; ++it)
        ++nodes;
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

void CReportPart::LanguageChanged()
{
    if (!CurrentReport && CB_ReportPageAkt->count() == 1)
        SetItemText(CB_ReportPageAkt, 0, Optionen->GetText(kEmptyPageTextId));
}
