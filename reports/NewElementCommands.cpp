// The commands that put new elements on the current page: title and
// measurement-properties blocks, text blocks (empty or from the clipboard)
// and pictures (from a file or the clipboard).
#include "reports/ReportPart.h"

#include "app/Optionen.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "reports/AttributeList.h"
#include "reports/NewElements.h"
#include "reports/PictureFile.h"
#include "reports/PrintView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QMimeData>

namespace {

constexpr int NewElementTitleBlockText = 5543;
constexpr int NewElementPropertiesText = 5542;
constexpr int NewElementTextBlockText = 5545;
constexpr int NewElementPictureText = 5547;
constexpr int NewElementPictureFilterText = 5546;
constexpr int NewElementPictureTitleText = 5532;

// Builds the text form that CReportElement::FromText reads. A text block at {20, 30, 120, 180}
// with parameters "3" gives "32|caption||20|30|120|180|16777215|3"; the field after the caption
// stays empty. Parameters may itself hold several fields, as "11|2" does.
std::string NewElementLine(int kind, const std::string& caption, const TRect& r, const std::string& parameters)
{
    return IntToStr(kind) + "|" + caption + "||" + IntToStr(r.Left) + "|" + IntToStr(r.Top) + "|" + IntToStr(r.Right)
           + "|" + IntToStr(r.Bottom) + "|16777215|" + parameters;
}

} // namespace

void CReportPart::NewElementPlace(QObject* sender, int& x, int& y)
{
    // Set before any return, because callers pass uninitialised variables: without a page or print
    // view the element goes to 0, 0.
    x = y = 0;
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    if (!page || !PrintView)
        return;
    const CPrintView& view = *PrintView;
    // Only the print view's own menu items count as a click on the sheet. A null sender or an item
    // of the element table leaves this false.
    bool fromPrintView = false;
    for (const QObject* item :
         {view.Menu_PrintElements_NewTextBlock, view.Menu_PrintElements_TextFromClipboard, view.Menu_PrintElements_NewPicture,
          view.Menu_PrintElements_PictFromClipboard, view.Menu_PrintElements_NewSingleSignature,
          view.Menu_PrintElements_NewMultiSignature})
        fromPrintView = fromPrintView || (sender && sender == item);
    // A page that has no width yet (a new one) takes the sheet's before the
    // click is converted: its units are the sheet's pixels, as drawing the
    // page makes them, so the element lies where the user clicked. Without
    // a width the element's right edge would become the page's width and
    // the element would be drawn far from the click, or off the sheet.
    const int sheetWidth = PrintView->PrintPageImage->width();
    if (fromPrintView && page->Width <= 0 && sheetWidth > 0)
        page->Width = sheetWidth;
    NewElementOrigin(*page, sheetWidth, fromPrintView, x, y);
}

// Builds the element completely before looking for a page, so the content has an owner on each
// path and is released when there is no page. On success the page owns the element, and the
// returned pointer is only borrowed.
CReportElement* CReportPart::PlaceNewElement(const std::string& line, ReportContent content, bool edit)
{
    CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    auto element = std::make_unique<CReportElement>();
    // The callback captures this, so the element must not call it after the report part is gone.
    element->FromText(line, "", [this](int) { return ReportElementChanged(); });
    element->AdoptContent(std::move(content));
    element->DataLoaded = true;
    if (!page)
        return nullptr; // the element releases the content
    // Taken before the move, which leaves the unique_ptr empty.
    CReportElement* placed = element.get();
    page->AddElement(std::move(element));
    page->SelectElement(placed);
    MarkModified();
    // Editing starts once the element is on the page and selected, and before the report is shown,
    // so the display that follows includes what the edit changed.
    if (edit)
        placed->DefaultAction();
    ShowReport(CurrentReport->GetCurrentPageIndex());
    return placed;
}

// The sender is ignored: the block's place comes from the page, printer and sheet sizes, not from
// a click.
void CReportPart::Menu_ReportElementTable_NewMultiSignatureClick(QObject*)
{
    if (!CurrentReport || !CurrentReport->CurrentPage)
        return;
    const CPage& page = *CurrentReport->CurrentPage;
    const TitleBlockValues values = CollectTitleBlockValues(page);
    PrinterPage printer;
    const bool landscape = CB_ReportPageOrientation->currentIndex() == 1;
    // The printer's page is used only if the callback is set and succeeds; otherwise
    // TitleBlockRect gets null and has to work from the remaining sizes.
    const bool havePrinter = PrinterPageOf && PrinterPageOf(landscape, printer);
    const TRect place = TitleBlockRect(page.Width, havePrinter ? &printer : nullptr, landscape,
                                       PrintView->PrintPageImage->width(), PrintView->PrintPageImage->height());
    // Each entry pairs a label in the program's language with its value. The last one is today's
    // date, taken when the block is made, apart from the date in the collected values.
    auto items = std::make_unique<CTextItemVector>(CTextItemVector{{Optionen->GetText(5001), values.Name},    {Optionen->GetText(5003), values.Location},
                                      {Optionen->GetText(5004), values.Date},    {Optionen->GetText(5005), values.Company},
                                      {Optionen->GetText(5006), values.Editor},
                                      {Optionen->GetText(5544), DateToStr(Date())}});
    PlaceNewElement(NewElementLine(rekSignature, Optionen->GetText(NewElementTitleBlockText), place, "11|2"),
                    ReportContent::OfProperties(std::move(items)), false);
}

// Needs a selected element with an attribute list, since that list supplies the rows. Table and 3D
// elements exported without a field have none, so nothing happens for them.
void CReportPart::Menu_ReportElementTable_NewSingleSignatureClick(QObject* sender)
{
    const CPage* page = CurrentReport ? CurrentReport->CurrentPage : nullptr;
    const CReportElement* selected = page ? page->SelectedElement : nullptr;
    if (!selected || !selected->AttributeList)
        return;
    // From the element table the block goes to the selected element's top
    // left corner.
    int x = selected->Rect.Left, y = selected->Rect.Top;
    // Only the print view's item replaces the corner set above; calling this for the table's item
    // would move the block away from the selected element.
    if (sender == PrintView->Menu_PrintElements_NewSingleSignature)
        NewElementPlace(sender, x, y);
    // The block gets a vector of its own, in the current language, and leaves the selected
    // element's list in place.
    auto items = std::make_unique<CTextItemVector>(selected->AttributeList->Localise(Optionen->Language));
    // The caption is read from the selected element before PlaceNewElement moves the selection to
    // the new block. With a corner at 40, 60 the rectangle is {40, 60, 140, 210}.
    PlaceNewElement(NewElementLine(rekSignature,
                                   selected->Caption + "->" + Optionen->GetText(NewElementPropertiesText),
                                   {x, y, x + 100, y + 150}, "1|1"),
                    ReportContent::OfProperties(std::move(items)), false);
}

void CReportPart::Menu_ReportElementTable_NewTextBlockClick(QObject* sender)
{
    if (!CurrentReport)
        return;
    int x, y;
    NewElementPlace(sender, x, y);
    // The last argument opens the new block for editing at once, as it starts with no lines. With
    // a report but no current page, PlaceNewElement makes nothing.
    PlaceNewElement(NewElementLine(rekText, Optionen->GetText(NewElementTextBlockText), {x, y, x + 100, y + 150}, "3"),
                    ReportContent::OfLines(std::make_unique<TStringList>()), true);
}

void CReportPart::Menu_ReportElementTable_TextFromClipboardClick(QObject* sender)
{
    if (!CurrentReport)
        return;
    int x, y;
    NewElementPlace(sender, x, y);
    // The text block keeps its text as Windows-1252: pasted text with
    // characters it lacks is refused, naming them, and no block is made.
    std::string pasted;
    if (!TakeTypedText(QApplication::clipboard()->text(), pasted))
        return;
    auto lines = std::make_unique<TStringList>();
    lines->SetText(TextBlockFromClipboard(pasted));
    PlaceNewElement(NewElementLine(rekText, Optionen->GetText(NewElementTextBlockText), {x, y, x + 100, y + 150}, "3"),
                    ReportContent::OfLines(std::move(lines)), false);
}

// Answers true only if an element was placed. The file is read first, so an unreadable one is
// reported even when no report is open.
bool CReportPart::AddPictureFile(QObject* sender, const std::string& path)
{
    QImage picture;
    std::string error;
    if (!ReadPictureFile(path, picture, error)) {
        ShowMessage(error);
        return false;
    }
    if (!CurrentReport)
        return false;
    int x, y;
    NewElementPlace(sender, x, y);
    const std::string caption = Optionen->GetText(NewElementPictureText) + ": " + ExtractFileName(path);
    // The line is built before the picture is moved into the content below, because a moved-from
    // QImage no longer has its width and height.
    const std::string line = NewElementLine(rekPicture, caption, NewPictureRect(x, y, picture.width(), picture.height()), "7");
    return PlaceNewElement(line, ReportContent::OfPicture(std::make_unique<QImage>(std::move(picture))), false)
           != nullptr;
}

void CReportPart::Menu_ReportElementTable_NewPictureClick(QObject* sender)
{
    FileDialogRequest request;
    request.Title = Optionen->GetText(NewElementPictureTitleText);
    request.Filter = Optionen->GetText(NewElementPictureFilterText) + "|*.jpg;*.bmp;*.jpeg";
    request.InitialDir = PictureFolder;
    request.MustExist = true;
    FileChoice choice;
    // Cancel and an empty name both end here, leaving the remembered folder unchanged.
    if (!OpenFileDialog(request, choice) || choice.FileName.empty())
        return;
    // Remembered before the file is read, so the next dialog starts in this folder even if the
    // picture turns out to be unreadable.
    PictureFolder = ExtractFilePath(choice.FileName);
    AddPictureFile(sender, choice.FileName);
}

// Does nothing, and shows no message, when the clipboard holds no usable image or no report is
// open.
void CReportPart::Menu_ReportElementTable_PictFromClipboardClick(QObject* sender)
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return;
    QImage picture = qvariant_cast<QImage>(data->imageData());
    // The clipboard may announce an image that does not convert to a QImage, so the result is
    // tested as well as hasImage.
    if (picture.isNull() || !CurrentReport)
        return;
    int x, y;
    NewElementPlace(sender, x, y);
    // Format_RGB32 has no alpha channel, so transparency in the pasted image is dropped. The size
    // is read from the converted image, before it is moved into the content.
    auto image = std::make_unique<QImage>(picture.convertToFormat(QImage::Format_RGB32));
    const std::string line = NewElementLine(rekPicture, Optionen->GetText(NewElementPictureText),
                                            NewPictureRect(x, y, image->width(), image->height()), "7");
    PlaceNewElement(line, ReportContent::OfPicture(std::move(image)), false);
}

// Passes each command of the print view's menu to the handler the element table uses, so both
// menus share one implementation. An item that matches none is ignored.
void CReportPart::PrintViewElementCommand(QAction* item)
{
    if (!PrintView || !item)
        return;
    const CPrintView& view = *PrintView;
    // The shared handler gets the table's own menu item in place of the view's. The commands for
    // new elements pass the view's item instead, because NewElementPlace and the single signature
    // block recognise a click on the sheet by it.
    if (item == view.Menu_PrintElements_ToBack)
        Menu_ReportElementTable_xxxClick(Menu_ReportElementTable_ToBack);
    else if (item == view.Menu_PrintElements_ToFront)
        Menu_ReportElementTable_xxxClick(Menu_ReportElementTable_ToFront);
    else if (item == view.Menu_PrintElements_Remove)
        Menu_ReportElementTable_xxxClick(Menu_ReportElementTable_Remove);
    else if (item == view.Menu_PrintElements_NewMultiSignature)
        Menu_ReportElementTable_NewMultiSignatureClick(item);
    else if (item == view.Menu_PrintElements_NewSingleSignature)
        Menu_ReportElementTable_NewSingleSignatureClick(item);
    else if (item == view.Menu_PrintElements_NewTextBlock)
        Menu_ReportElementTable_NewTextBlockClick(item);
    else if (item == view.Menu_PrintElements_TextFromClipboard)
        Menu_ReportElementTable_TextFromClipboardClick(item);
    else if (item == view.Menu_PrintElements_NewPicture)
        Menu_ReportElementTable_NewPictureClick(item);
    else if (item == view.Menu_PrintElements_PictFromClipboard)
        Menu_ReportElementTable_PictFromClipboardClick(item);
}
