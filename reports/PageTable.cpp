// Paging through the open report, the element table of the current page and
// its popup menu: inserting and deleting pages, the element order, taking an
// element off the page and renaming it in its caption cell.
#include "reports/ReportPart.h"
#include "reports/ReportTextIds.h"
#include "reports/NewElements.h"
#include "reports/PageSettings.h"
#include "reports/PrintView.h"

#include "app/Optionen.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"

#include <QLineEdit>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>

namespace {

// Keeps the element's address as a number in the user data of the row's caption cell. The grid
// doesn't own the element, so the address is good only as long as the element lives. A row without
// a caption cell is left alone.
void AttachTableElement(QTableWidget* grid, int row, CReportElement* element)
{
    if (QTableWidgetItem* item = grid->item(row, 1))
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(element)));
}

// The page whose index CB_ReportPageAkt selects, or null.
CPage* SelectedPageOf(CReport* report, const QComboBox* pages)
{
    const int index = pages->currentIndex();
    if (!report || index < 0 || index >= static_cast<int>(report->Pages.size()))
        return nullptr;
    return report->Pages[index].get();
}

// Selects an item with the box's signals blocked, so filling the settings from a page doesn't come
// back as a choice by the user. An index past the last item leaves nothing selected: 12 in a box
// of ten items gives -1.
void SelectComboItem(QComboBox* box, int index)
{
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(index < box->count() ? index : -1);
}

} // namespace

// Steps one page back. The selection is changed with the box's signals blocked, so the change
// handler is called by hand. On the first page the selection stays and the same page is shown
// again.
void CReportPart::Button_PrintPageMinusClick()
{
    // Set before the messages are processed, so that a setting handler running meanwhile stores
    // its value without marking the report as modified.
    PageSwitching = true;
    if (CB_ReportPageAkt->currentIndex() > 0)
        SelectComboItem(CB_ReportPageAkt, CB_ReportPageAkt->currentIndex() - 1);
    ProcessMessagesHoldingReport();
    CB_ReportPageAktChange();
}

void CReportPart::Button_PrintPagePlusClick()
{
    PageSwitching = true;
    // An empty box has index -1, and 0 < 0 then keeps the step from being made, as on the last
    // page.
    if (CB_ReportPageAkt->currentIndex() + 1 < CB_ReportPageAkt->count())
        SelectComboItem(CB_ReportPageAkt, CB_ReportPageAkt->currentIndex() + 1);
    ProcessMessagesHoldingReport();
    CB_ReportPageAktChange();
}

// Loads the selected page's flags into the setting boxes one after another and then has
// ShowReportPage fill the element table. PageSwitching stays set meanwhile, which tells the
// setting handlers that the values come from the page and not from the user.
void CReportPart::CB_ReportPageAktChange()
{
    // Without a report the one item is the placeholder "empty".
    const int index = CurrentReport ? CB_ReportPageAkt->currentIndex() : -1;
    if (index < 0) {
        SetCaption(Label_PrintPageActNumber, "0/0");
        PageSwitching = false;
        LayOut();
        return;
    }
    PageSwitching = true;
    SetCaption(Label_PrintPageActNumber, IntToStr(index + 1) + "/" + IntToStr(CB_ReportPageAkt->count()));
    if (CPage* page = SelectedPageOf(CurrentReport.get(), CB_ReportPageAkt)) {
        // Copied once, because handlers called below write to the page's flags while the boxes are
        // still being filled. Flags of 0x1452 give orientation 0, columns item 5, rows item 4,
        // automatic positioning on and margin item 1.
        const int flags = page->Flags;
        SelectComboItem(CB_ReportPageOrientation, flags & 1);
        // Without a sender the handler turns the printer but stops before it changes the page's
        // flags or scales its elements.
        CB_ReportPageOrientationChange(nullptr);
        ProcessMessagesHoldingReport();
        SelectComboItem(CB_ReportPageColumns, (flags >> 4) & 15);
        ProcessMessagesHoldingReport();
        SelectComboItem(CB_ReportPageRows, (flags >> 8) & 15);
        ProcessMessagesHoldingReport();
        // Setting the box runs its click handler, as the user's tick would.
        CB_autoPosition->setChecked((flags & 2) != 0);
        CB_autoPositionClick(CB_autoPosition);
        ProcessMessagesHoldingReport();
        SelectComboItem(CB_ReportPageMargin, (flags >> 12) & 3);
        ProcessMessagesHoldingReport();
    }
    // This also ends the switch: ShowReportPage clears PageSwitching on both of its ways out.
    ShowReportPage(index);
}

void CReportPart::CB_ReportPageOrientationChange(QObject* sender)
{
    // Turns the printer to the page's orientation.
    PrinterLandscape = CB_ReportPageOrientation->currentIndex() != 0;
    HandPrinterPageWidth();
    if (!CurrentReport) {
        LayOut();
        return;
    }
    if (!sender)
        return;
    // A change by the user: the page's orientation bit and its elements'
    // proportions follow with the page settings.
    CPage* page = SelectedPageOf(CurrentReport.get(), CB_ReportPageAkt);
    if (!page)
        return;
    // Picking the orientation the page already has changes nothing.
    if (((page->Flags & 1) != 0) == PrinterLandscape)
        return;
    page->Flags = PrinterLandscape ? (page->Flags | 1) : (page->Flags & ~1);
    // The elements keep their x and follow the page's new proportions in y.
    // Without a printer the page is taken as an A4 sheet.
    PrinterPage before{1000, 1414}, after{1414, 1000};
    // The sizes above are those of a turn to landscape; a turn to portrait needs them the other
    // way round.
    if (!PrinterLandscape)
        std::swap(before, after);
    if (PrinterPageOf) {
        PrinterPage oldPage, newPage;
        // The printer's sizes are taken only as a pair and only when all four sides are positive.
        // One real size beside one assumed sheet would distort the factor, and a width of 0 would
        // end up as a divisor below.
        if (PrinterPageOf(!PrinterLandscape, oldPage) && PrinterPageOf(PrinterLandscape, newPage) && oldPage.Width > 0
            && oldPage.Height > 0 && newPage.Width > 0 && newPage.Height > 0) {
            before = oldPage;
            after = newPage;
        }
    }
    // The factor 1 keeps x. The last argument is the new page's height over its width: about 0.707
    // for the assumed sheet in landscape, 1.414 in portrait.
    page->ScaleElements(1, OrientationYFactor(before.Width, before.Height, after.Width, after.Height),
                        static_cast<double>(after.Height) / after.Width);
    if (!PageSwitching) {
        MarkModified();
        LayOut();
    }
}

// Columns and rows can be chosen only while positioning isn't automatic. The two boxes follow the
// tick even without a selected page; the page's bit is written whoever calls, but only a user's
// click outside a page switch counts as a modification.
void CReportPart::CB_autoPositionClick(QObject* sender)
{
    const bool automatic = CB_autoPosition->isChecked();
    CB_ReportPageColumns->setEnabled(!automatic);
    CB_ReportPageRows->setEnabled(!automatic);
    CPage* page = SelectedPageOf(CurrentReport.get(), CB_ReportPageAkt);
    if (!page)
        return;
    page->Flags = automatic ? (page->Flags | 2) : (page->Flags & ~2);
    if (sender && !PageSwitching) {
        MarkModified();
        LayOut();
    }
}

// The common path of the margin, column and row boxes. The function passed as store writes the
// chosen item into the selected page's flags and ignores an index outside its field, such as -1
// for no choice. A null sender or a running page switch stores without marking the report as
// modified.
void CReportPart::StoreSettingChoice(QObject* sender, QComboBox* combo, void (*store)(CReport*, int, int))
{
    if (!CurrentReport)
        return;
    store(CurrentReport.get(), CB_ReportPageAkt->currentIndex(), combo->currentIndex());
    if (sender && !PageSwitching) {
        MarkModified();
        LayOut();
    }
}

void CReportPart::CB_ReportPageMarginChange(QObject* sender)
{
    StoreSettingChoice(sender, CB_ReportPageMargin, &StorePageMargin);
}

void CReportPart::CB_ReportPageColumnsChange(QObject* sender)
{
    StoreSettingChoice(sender, CB_ReportPageColumns, &StorePageColumns);
}

void CReportPart::CB_ReportPageRowsChange(QObject* sender)
{
    StoreSettingChoice(sender, CB_ReportPageRows, &StorePageRows);
}

void CReportPart::CB_GridVisibleClick()
{
    if (RenderPrintPage)
        RenderPrintPage(false);
}

// Fills the element table from the page at index a, makes that page the report's current one,
// settles its selection and lays out the window. For an index without a page it only disables both
// paging buttons and ends the switch; the table stays as it was.
void CReportPart::ShowReportPage(int a)
{
    // Each button is set once to its new state: a button the user pressed
    // that stays usable keeps the keyboard focus for the next press.
    if (!CurrentReport || a < 0 || a >= static_cast<int>(CurrentReport->Pages.size())) {
        Button_PrintPageMinus->setEnabled(false);
        Button_PrintPagePlus->setEnabled(false);
        PageSwitching = false;
        return;
    }
    CReport& report = *CurrentReport;
    Button_PrintPageMinus->setEnabled(a > 0);
    // PageCount has to match the length of Pages, which is why inserting and deleting a page
    // update both. With three pages the button is off at a = 2.
    Button_PrintPagePlus->setEnabled(a < report.PageCount - 1);
    ClearTableRows(Table_OnPageElements);

    CPage* page = report.Pages[a].get();
    bool selectedFound = false;
    {
        // Writing cells and moving the current cell make the table send its change signals.
        // Blocked, they can't be taken for captions typed by the user, which would mark the report
        // as modified.
        const QSignalBlocker quiet(Table_OnPageElements);
        // Row 0 holds no element: element k stands in row k + 1, so three elements need four rows.
        // The table only grows here.
        if (Table_OnPageElements->rowCount() < static_cast<int>(page->Elements.size()) + 1)
            Table_OnPageElements->setRowCount(static_cast<int>(page->Elements.size()) + 1);
        for (std::size_t k = 0; k < page->Elements.size(); ++k) {
            CReportElement* element = page->Elements[k].get();
            const int row = static_cast<int>(k) + 1;
            SetCell(Table_OnPageElements, 0, row, KindName(*element));
            SetCell(Table_OnPageElements, 1, row, element->Caption);
            AttachTableElement(Table_OnPageElements, row, element);
            // The kind of an element is fixed; only its caption in column 1 may be edited.
            if (QTableWidgetItem* type = Table_OnPageElements->item(row, 0))
                type->setFlags(type->flags() & ~Qt::ItemIsEditable);
            // CurrentPage is still the page shown before this call. A match therefore means that
            // the same page is being refreshed, and the table's current cell returns to the
            // selected element, even if its row has changed.
            if (report.CurrentPage && element == report.CurrentPage->SelectedElement) {
                Table_OnPageElements->setCurrentCell(row, 1);
                selectedFound = true;
            }
        }
    }
    // Another page starts with nothing selected. On a refresh of the same page the selection is
    // dropped only if its element was not among the rows.
    if (page != report.CurrentPage) {
        report.CurrentPage = page;
        page->SelectElement(nullptr);
    } else if (!selectedFound) {
        page->SelectElement(nullptr);
    }
    FitElementTables();
    LayOut();
    PageSwitching = false;
}

// Tells whether a cell may be selected: only captions in rows that belong to an element. With two
// elements these are rows 1 and 2, not row 0 or a spare row below.
bool CReportPart::Table_OnPageElementsSelectCell(int column, int row) const
{
    const CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    return page && column == 1 && row >= 1 && row <= static_cast<int>(page->Elements.size());
}

// Makes the element in the table's current caption cell the selected one of the page. A new choice
// is drawn in any case; redraw asks for the drawing even if the element was selected already.
void CReportPart::ChooseCurrentElement(bool redraw)
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    const int row = Table_OnPageElements->currentRow();
    if (!page || page->Elements.empty() || row < 1 || Table_OnPageElements->currentColumn() != 1
        || row > static_cast<int>(page->Elements.size()))
        return;
    CReportElement* element = page->Elements[row - 1].get();
    const bool chosen = page->SelectedElement != element;
    if (chosen) {
        page->SelectElement(element);
        redraw = true;
    }
    if (redraw && RenderPrintPage)
        RenderPrintPage(false);
    // The print view shows the element the table chose.
    if (chosen && PrintView)
        PrintView->ShowChosenElement();
}

// The left button chooses the element of the current cell. The right button first enables the menu
// items that fit the report, the clipboard and the selection, then opens the menu; it doesn't move
// the selection itself.
void CReportPart::Table_OnPageElementsMouseDown(Qt::MouseButton button, const QPoint& globalPos, int rowUnderMouse)
{
    if (!CurrentReport)
        return;
    CPage* page = CurrentReport->CurrentPage;
    if (button == Qt::LeftButton) {
        ChooseCurrentElement(true);
        return;
    }
    if (button != Qt::RightButton)
        return;

    const int i = page ? page->GetSelectedIndex() : -1;
    const int count = page ? static_cast<int>(page->Elements.size()) : 0;
    Menu_ReportElementTable_Undo->setEnabled(CurrentReport->Modified);
    Menu_ReportElementTable_DeletePage->setEnabled(CurrentReport->Pages.size() > 1);
    // Without a page i is -1, so the test of i comes first and also guards the access to page.
    Menu_ReportElementTable_NewSingleSignature->setEnabled(i >= 0 && page->SelectedElement->AttributeList);
    bool plot2D = false;
    // One 2D plot anywhere on the page is enough, selected or not.
    for (int k = 0; k < count; ++k)
        plot2D = plot2D || (page->Elements[k]->Kind & rekPlot2D);
    Menu_ReportElementTable_NewMultiSignature->setEnabled(plot2D);
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    Menu_ReportElementTable_TextFromClipboard->setEnabled(clip && clip->hasText());
    Menu_ReportElementTable_PictFromClipboard->setEnabled(clip && clip->hasImage());

    const std::string properties = Optionen->GetText(ReportTextId::Properties);
    // Order, removal and properties apply to the selected element, so they are offered only if the
    // mouse is on its row: the element at index 2 stands in row 3.
    bool onSelected = i >= 0 && rowUnderMouse == i + 1;
    // Back is towards index 0 and front towards the end of the list. Of three elements, the one at
    // index 0 can only go forward and the one at index 2 only back.
    Menu_ReportElementTable_ToBack->setEnabled(onSelected && i > 0);
    Menu_ReportElementTable_ToFront->setEnabled(onSelected && i < count - 1);
    Menu_ReportElementTable_Remove->setEnabled(onSelected);
    CReportElement* selected = onSelected ? page->SelectedElement : nullptr;
    if (selected && ElementPropertyCount && ElementPropertyCount(*selected) > 0) {
        Menu_ReportElementTable_Props->setEnabled(true);
        SetCaption(Menu_ReportElementTable_Props, KindName(*selected) + " " + properties);
    } else {
        Menu_ReportElementTable_Props->setEnabled(false);
        SetCaption(Menu_ReportElementTable_Props, properties);
    }
    Popup(Menu_ReportElementTable, globalPos);
}

// Undo and the two page items need just an open report and are handled first. The remaining ones
// work on the selected element and do nothing without it.
void CReportPart::Menu_ReportElementTable_xxxClick(QAction* sender)
{
    if (!CurrentReport)
        return;
    if (sender == Menu_ReportElementTable_Undo) {
        ReloadReport();
        return;
    }
    if (sender == Menu_ReportElementTable_NewPage) {
        InsertReportPage();
        return;
    }
    if (sender == Menu_ReportElementTable_DeletePage) {
        DeleteReportPage();
        return;
    }
    const CPage* page = CurrentReport->CurrentPage;
    if (!page || !page->SelectedElement)
        return;
    if (sender == Menu_ReportElementTable_ToBack)
        MoveReportElementBack();
    else if (sender == Menu_ReportElementTable_ToFront)
        MoveReportElement();
    else if (sender == Menu_ReportElementTable_Remove)
        RemoveReportElement();
    else if (sender == Menu_ReportElementTable_Props)
        ShowReportElementProperties();
}

// Adds an empty page behind the current one and shows it. Only on the first page is the user asked
// whether it should go in front instead. A current index of -1 gives position 0, the start of the
// report.
bool CReportPart::InsertReportPage()
{
    if (!CurrentReport)
        return false;
    CReport& report = *CurrentReport;
    const int i = report.GetCurrentPageIndex();
    int position = i + 1;
    if (i == 0)
        position = MessageBox(Optionen->GetText(ReportTextId::AskInsertBefore), Optionen->GetText(ReportTextId::NewPage),
                              MsgButtons::YesNo)
                           == MsgAnswer::Yes
                       ? 0
                       : 1;
    // Keeps the insert position between the start and the end of the list, whatever the index was.
    position = std::clamp(position, 0, static_cast<int>(report.Pages.size()));
    report.Pages.insert(report.Pages.begin() + position, std::make_unique<CPage>(report.ChangeCallback));
    ++report.PageCount;
    report.Modified = true;
    ShowReport(position);
    return true;
}

// Deletes the current page after a question; the last remaining page can't be deleted. Afterwards
// the page before it is shown, or the new first page if the first one went: deleting index 2 shows
// index 1, deleting index 0 shows index 0.
bool CReportPart::DeleteReportPage()
{
    if (!CurrentReport || CurrentReport->Pages.size() <= 1)
        return false;
    if (MessageBox(Optionen->GetText(ReportTextId::AskDeletePage), Optionen->GetText(ReportTextId::DeletePage), MsgButtons::OkCancel)
        != MsgAnswer::Ok)
        return false;
    CReport& report = *CurrentReport;
    report.Modified = true;
    int i = report.GetCurrentPageIndex();
    if (i < 0)
        return false;
    PageSwitching = true;
    report.Pages.erase(report.Pages.begin() + i);
    report.PageCount = static_cast<int>(report.Pages.size());
    i = std::max(0, i - 1);
    // Erasing destroyed the page CurrentPage pointed to, so the pointer is moved to a living page
    // before anything shows the report again.
    report.CurrentPage = report.Pages[i].get();
    ShowReport(i);
    PageSwitching = false;
    return true;
}

// Exchanges the selected element with its neighbour, step being -1 or 1. Only the owning pointers
// change places and the elements stay where they are in memory, so SelectedElement remains valid
// and ShowReportPage finds it in its new row. At either end of the list nothing moves and the
// result is false.
bool CReportPart::SwapSelectedElement(int step)
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    const int i = page ? page->GetSelectedIndex() : -1;
    const int other = i + step;
    if (i < 0 || other < 0 || other >= static_cast<int>(page->Elements.size()))
        return false;
    std::swap(page->Elements[i], page->Elements[other]);
    ShowReportPage(CB_ReportPageAkt->currentIndex());
    MarkModified();
    return true;
}

bool CReportPart::MoveReportElementBack()
{
    return SwapSelectedElement(-1);
}

bool CReportPart::MoveReportElement()
{
    return SwapSelectedElement(1);
}

// Asks whether the selected element is to be deleted or moved to the pool under a name. Answer 1
// deletes, 2 moves, and any other leaves the page alone. The result is true only when the element
// has left the page.
bool CReportPart::RemoveReportElement()
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    const int i = page ? page->GetSelectedIndex() : -1;
    if (i < 0 || !ControlBox)
        return false;
    ControlBox->SetTitle(Optionen->GetText(ReportTextId::Extract));
    ControlBox->SetThreeButtons(Optionen->GetText(ReportTextId::Delete), Optionen->GetText(ReportTextId::Move),
                                Optionen->GetText(ReportTextId::Cancel), true, true, true);
    // The focus starts in the name for the pool: Enter there moves the
    // element; deleting it takes a click on its button.
    ControlBox->SetEnterChoice(ControlBox->Button_Middle);
    // Always a line of input: a caption may hold '#', which would make a
    // choice list of it.
    ControlBox->AskInput(Optionen->GetText(ReportTextId::AskExtract), "", 0);
    SetText(ControlBox->StringInput, page->Elements[i]->Caption);
    // The pool keeps the name as Windows-1252: one with characters the code
    // page lacks is refused, naming them, and asked again as typed.
    int answer = AskPrompt();
    std::string caption;
    while (answer == 2 && !ControlBox->TakeInput(caption))
        answer = AskPrompt();
    // The question let other handlers run: the element may be gone.
    if (!CurrentReport || CurrentReport->CurrentPage != page || page->GetSelectedIndex() != i)
        return false;
    std::unique_ptr<CReportElement> element;
    if (answer == 1) {
        element = std::move(page->Elements[i]);
    } else if (answer == 2) {
        // A name with '|' is not taken over, since that character separates the fields of the
        // element line; the element then goes to the pool under its present caption.
        if (caption.find('|') == std::string::npos)
            page->Elements[i]->Caption = caption;
        if (!NamePoolResource(page->Elements[i])) {
            TellPoolRefused();
            return false;
        }
    } else {
        return false;
    }
    // Must be worked out before the erase shortens the list. If the last of three elements, index
    // 2, is removed, the one at index 1 is selected at the end.
    const bool wasLast = i == static_cast<int>(page->Elements.size()) - 1;
    page->Elements.erase(page->Elements.begin() + i);
    page->SelectElement(nullptr);
    // A deleted element is destroyed only now, when neither the list nor the selection refers to
    // it. After a move to the pool this pointer is empty and nothing happens.
    element.reset();
    ShowReportPage(CB_ReportPageAkt->currentIndex());
    if (wasLast && !page->Elements.empty())
        page->SelectElement(page->Elements.back().get());
    MarkModified();
    return true;
}

void CReportPart::ShowReportElementProperties()
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    if (page && page->SelectedElement && ShowElementProperties)
        ShowElementProperties(*page->SelectedElement);
}

// Takes over a caption edited in the table. Every '|' is removed first, so "a|b|c" becomes "abc"
// in both the cell and the element, and the user is told.
void CReportPart::Table_OnPageElementsSetEditText(int column, int row, const std::string& text)
{
    if (!CurrentReport || column != 1 || row < 1)
        return;
    MarkModified();
    // '|' separates the fields of the element line: every one goes, also
    // from a pasted text that holds several.
    std::string caption = text;
    if (caption.find('|') != std::string::npos) {
        std::erase(caption, '|');
        {
            const QSignalBlocker quiet(Table_OnPageElements);
            SetCell(Table_OnPageElements, column, row, caption);
        }
        MessageBox(Optionen->GetText(ReportTextId::NoBar), "");
    }
    // The caption goes to the element of the edited row: a row reached with
    // the arrow keys is edited without a click selecting its element first.
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    // The page was looked up after the message box, during which other handlers can run. The row
    // is checked against the list as it is now, and a spare row below the elements changes
    // nothing.
    if (page && row <= static_cast<int>(page->Elements.size()))
        page->Elements[row - 1]->Caption = caption;
}
