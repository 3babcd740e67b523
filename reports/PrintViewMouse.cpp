// Mouse editing on the print view: a left press selects the topmost element
// under the mouse, or takes the selected one by its inside (a drag of its
// picture) or by an edge band (a resize, drawn as a dotted outline); the
// release moves or resizes it in page units. The right button opens the
// print elements menu; a double click runs the element's default action.
#include "reports/PrintView.h"

#include "modules/TextLookup.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "reports/ElementMenu.h"
#include "reports/Report.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>

namespace {

// The caption of the properties item; a right click on a chosen element with options puts the name
// of its kind in front.
constexpr int kPropertiesTextId = 5527;

// The menu owns the item. The id is kept as the item's tag besides giving its caption.
QAction* NewMenuItem(QMenu* menu, const char* name, int textId)
{
    auto* item = new QAction(menu);
    item->setObjectName(name);
    SetTag(item, textId);
    SetCaption(item, GetText(textId));
    menu->addAction(item);
    return item;
}

// Qt may give no clipboard data at all, hence the check for null.
bool ClipboardHoldsText()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasText();
}

bool ClipboardHoldsPicture()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasImage();
}

} // namespace

// Only creates and connects the items. Which of them are shown and enabled is decided at each
// right click in PrintPageImageMouseDown, as it depends on the chosen element and the clipboard.
void CPrintView::CreateMenus()
{
    Menu_PrintElements = new QMenu(PagePrintView);
    Menu_PrintElements->setObjectName("Menu_PrintElements");
    Menu_PrintElements_ToBack = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_ToBack", 5524);
    Menu_PrintElements_ToFront = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_ToFront", 5525);
    Menu_PrintElements_Remove = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_Remove", 5526);
    Menu_PrintElements_Props = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_Props", kPropertiesTextId);
    Menu_PrintElements_NewTextBlock = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_NewTextBlock", 5533);
    Menu_PrintElements_TextFromClipboard =
        NewMenuItem(Menu_PrintElements, "Menu_PrintElements_TextFromClipboard", 5559);
    Menu_PrintElements_NewPicture = NewMenuItem(Menu_PrintElements, "Menu_PrintElements_NewPicture", 5532);
    Menu_PrintElements_PictFromClipboard =
        NewMenuItem(Menu_PrintElements, "Menu_PrintElements_PictFromClipboard", 5560);
    Menu_PrintElements_NewSingleSignature =
        NewMenuItem(Menu_PrintElements, "Menu_PrintElements_NewSingleSignature", 5531);
    Menu_PrintElements_NewMultiSignature =
        NewMenuItem(Menu_PrintElements, "Menu_PrintElements_NewMultiSignature", 5530);
    for (QAction* item : {Menu_PrintElements_ToBack, Menu_PrintElements_ToFront, Menu_PrintElements_Remove,
                          Menu_PrintElements_Props})
        QObject::connect(item, &QAction::triggered, context_.get(), [this, item] { Menu_PrintElements_xxxClick(item); });
    // The new elements are the element table's commands, placed at the drag
    // origin the right click set.
    for (QAction* item : {Menu_PrintElements_NewTextBlock, Menu_PrintElements_TextFromClipboard,
                          Menu_PrintElements_NewPicture, Menu_PrintElements_PictFromClipboard,
                          Menu_PrintElements_NewSingleSignature, Menu_PrintElements_NewMultiSignature})
        QObject::connect(item, &QAction::triggered, context_.get(), [this, item] {
            host_.RunElementCommand(item);
        });
    // Has no items yet; it is handed to the chosen element's BuildPopupMenu when the properties
    // item is clicked.
    Menu_ElementProperties = new QMenu(PagePrintView);
    Menu_ElementProperties->setObjectName("Menu_ElementProperties");
}

CReport* CPrintView::OpenReport() const
{
    return host_.OpenReport();
}

// Sheet pixels per page unit. Mouse positions are divided by it to get page units: at 0.5, pixel
// 100 is unit 200.
double CPrintView::Scale() const
{
    const CPage* page = CurrentPage();
    return ViewScale::Of(sheet_.width(), page ? page->Width : 0).Value();
}

void CPrintView::SetSheetCursor(Qt::CursorShape cursor)
{
    PrintPageImage->setCursor(cursor);
}

void CPrintView::PopUp(QMenu* menu, int x, int y)
{
    // Kept because the properties menu later opens at the same point, when the mouse has already
    // moved on to the clicked item.
    LastMenuPosition = PrintPageImage->mapToGlobal(QPoint(x, y));
    menu->popup(LastMenuPosition);
}

// Works out the new rectangle and leaves storing it to the caller: a mouse move only draws it as
// an outline, while the release and the keys write it into the element. The offsets are in page
// units.
TRect CPrintView::ResizeElementRect(CReportElement& element, int dx, int dy, int flags) const
{
    element.Resized = true;
    if (flags == 0)
        flags = element.EdgeFlags;
    const CPage* page = CurrentPage();
    const int pageWidth = page ? page->Width : 0;
    const double s = Scale();
    // The page's height follows from the sheet's proportions: 700 pixels at a scale of 0.5 make
    // 1400 units.
    const double pageHeight = s > 0 ? sheet_.height() / s : 0;
    return ResizedRect(element.Rect, dx, dy, flags, pageWidth, pageHeight);
}

// Paints the element into a picture of its own, which then follows the mouse while the element
// stays in place on the sheet. Needs a current page, which the caller has checked. False when the
// element is less than a pixel wide or high on the sheet; the origin is set even then.
bool CPrintView::BeginDrag(CReportElement& element, int x, int y)
{
    CPage* page = CurrentPage();
    page->DragOriginX = x;
    page->DragOriginY = y;
    const ViewScale scale = ViewScale::Of(sheet_.width(), page->Width);
    const int width = scale.ToView(element.Rect.Width()), height = scale.ToView(element.Rect.Height());
    if (width <= 0 || height <= 0)
        return false;
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter canvas(&picture);
        canvas.setFont(sheetFont_);
        // Paint draws at the element's own rectangle, so it is set for a moment to the picture's,
        // in pixels at a scale of 1. It must be put back before the hot spot below is worked out
        // from it.
        const TRect kept = element.Rect;
        element.Rect = {0, 0, width, height};
        element.Paint(canvas, 1.0, CurrentSettings().LengthUnit, 0);
        element.Rect = kept;
        canvas.setBrush(Qt::NoBrush);
        canvas.setPen(QPen(Qt::blue, 0, Qt::DotLine));
        // Qt draws the outline one pixel beyond the given width and height, so one less keeps the
        // right and bottom lines inside the picture.
        canvas.drawRect(0, 0, width - 1, height - 1);
    }
    // The mouse's distance from the element's corner, in pixels. With Left at 400 units, a scale
    // of 0.5 and a press at x = 230 it is 230 - 200 = 30, so the picture first appears exactly
    // over the element.
    dragHotSpot_ = QPoint(x - scale.ToView(element.Rect.Left), y - scale.ToView(element.Rect.Top));
    ElementDragImage->setPixmap(QPixmap::fromImage(picture));
    ElementDragImage->resize(width, height);
    // The picture is a child of the panel, not of the sheet, so the sheet's position is added; it
    // changes when the sheet is scrolled.
    ElementDragImage->move(PrintPageImage->pos() + QPoint(x, y) - dragHotSpot_);
    ElementDragImage->show();
    ElementDragImage->raise();
    return true;
}

// Only hides the picture; the element's EdgeFlags are left to the caller. May be called with no
// drag running.
void CPrintView::EndDrag()
{
    ElementDragImage->hide();
}

// Works in two stages: first the element already chosen, then, if none is chosen or the press has
// just let go of it, the elements under the mouse. The key handler calls this too, with the right
// button, to open the menu.
void CPrintView::PrintPageImageMouseDown(Qt::MouseButton button, int x, int y)
{
    CReport* report = OpenReport();
    CPage* page = CurrentPage();
    if (!report || !page)
        return;
    const double s = Scale();
    bool deselected = false;
    if (CReportElement* selected = page->SelectedElement) {
        if (button == Qt::LeftButton) {
            // Takes page units. Of the answers, 0 lets go of the element, 15 starts dragging its
            // picture, and the others except 31 only note where the resize begins.
            const int c = selected->HitTest(static_cast<int>(x / s), static_cast<int>(y / s), 2);
            SetSheetCursor(selected->HitCursor);
            if (c == 0) {
                page->SelectElement(nullptr);
                deselected = true;
            } else if (c == 15) {
                // 31 stands for a running picture drag in the move and release handlers; 0 means
                // the drag did not start.
                selected->EdgeFlags = BeginDrag(*selected, x, y) ? 31 : 0;
            } else if (c != 31) {
                page->DragOriginX = x;
                page->DragOriginY = y;
            }
        } else if (button == Qt::RightButton) {
            const int index = page->GetSelectedIndex();
            const int count = static_cast<int>(page->Elements.size());
            for (QAction* item : {Menu_PrintElements_ToBack, Menu_PrintElements_ToFront, Menu_PrintElements_Remove,
                                  Menu_PrintElements_Props})
                item->setVisible(true);
            // The list runs from back to front. Of three elements the first can only go forward,
            // the last only back, the middle one both ways.
            Menu_PrintElements_ToBack->setEnabled(index > 0);
            Menu_PrintElements_ToFront->setEnabled(index < count - 1);
            Menu_PrintElements_NewMultiSignature->setVisible(false);
            Menu_PrintElements_NewSingleSignature->setVisible(selected->AttributeList != nullptr);
            // The menu's commands can read from here where the right button was pressed.
            page->DragOriginX = x;
            page->DragOriginY = y;
            for (QAction* item : {Menu_PrintElements_NewTextBlock, Menu_PrintElements_TextFromClipboard,
                                  Menu_PrintElements_NewPicture, Menu_PrintElements_PictFromClipboard})
                item->setVisible(false);
            // Without a menu to fill, BuildPopupMenu is called for its count alone; an element
            // with no options gets a disabled properties item.
            const bool hasOptions = selected->BuildPopupMenu(nullptr) >= 1;
            Menu_PrintElements_Props->setEnabled(hasOptions);
            SetCaption(Menu_PrintElements_Props, hasOptions ? ElementKindName(selected->Kind) + " "
                                                                  + GetText(kPropertiesTextId)
                                                            : GetText(kPropertiesTextId));
            PopUp(Menu_PrintElements, x, y);
        }
    }
    // Asked anew rather than in an else branch: a press beside the chosen element has just cleared
    // it, and the same press may choose another one.
    if (!page->SelectedElement) {
        if (button == Qt::LeftButton) {
            // Goes from the last element to the first, so that of overlapping ones the topmost is
            // chosen.
            for (int i = static_cast<int>(page->Elements.size()) - 1; i >= 0; --i) {
                CReportElement& element = *page->Elements[static_cast<std::size_t>(i)];
                if (element.HitTest(static_cast<int>(x / s), static_cast<int>(y / s), 0) == -1) {
                    page->SelectElement(&element);
                    host_.ShowElementRow(i + 1);
                    {
                        // The frame is added to the finished picture without drawing the page
                        // again. The painter must end before the sheet is used elsewhere.
                        QPainter canvas(&sheet_);
                        DrawSelectionFrame(canvas);
                    }
                    PrintPageImage->update();
                    break;
                }
            }
        } else if (button == Qt::RightButton) {
            page->DragOriginX = x;
            page->DragOriginY = y;
            // With no element chosen, the items that act on one disappear and those for new
            // elements take their place; the next right click may need the opposite, so both
            // groups are set each time.
            for (QAction* item : {Menu_PrintElements_ToBack, Menu_PrintElements_ToFront, Menu_PrintElements_Remove,
                                  Menu_PrintElements_Props, Menu_PrintElements_NewSingleSignature})
                item->setVisible(false);
            for (QAction* item : {Menu_PrintElements_NewMultiSignature, Menu_PrintElements_NewTextBlock,
                                  Menu_PrintElements_TextFromClipboard, Menu_PrintElements_NewPicture,
                                  Menu_PrintElements_PictFromClipboard})
                item->setVisible(true);
            Menu_PrintElements_TextFromClipboard->setEnabled(ClipboardHoldsText());
            Menu_PrintElements_PictFromClipboard->setEnabled(ClipboardHoldsPicture());
            PopUp(Menu_PrintElements, x, y);
        }
    }
    // The old selection frame is part of the picture, so only drawing the page anew removes it.
    // This comes last, so that an element chosen by the same press is already taken into account.
    if (deselected)
        RenderPrintPage(false);
}

CReportElement* CPrintView::EditedElement()
{
    CPage* page = OpenReport() ? CurrentPage() : nullptr;
    CReportElement* selected = page ? page->SelectedElement : nullptr;
    if (!selected)
        SetSheetCursor(Qt::ArrowCursor);
    return selected;
}

// The element's EdgeFlags say what is going on: 0 is hovering, 31 a picture drag, 15 calls for
// nothing, and other values are edges being resized. The element's Rect is not changed here; that
// waits for the release.
void CPrintView::PrintPageImageMouseMove(Qt::MouseButtons buttons, int x, int y)
{
    CReportElement* selected = EditedElement();
    if (!selected)
        return;
    CReport* report = OpenReport();
    CPage* page = CurrentPage();
    const double s = Scale();
    if (!(buttons & Qt::LeftButton) && selected->EdgeFlags != 0) {
        // The button was let go elsewhere: whatever ran ends here.
        selected->EdgeFlags = 0;
        EndDrag();
        RenderPrintPage(false);
    }
    switch (selected->EdgeFlags) {
    case 0:
        selected->HitTest(static_cast<int>(x / s), static_cast<int>(y / s), 1);
        SetSheetCursor(selected->HitCursor);
        break;
    case 15:
        break;
    case 31:
        // The report counts as changed from the first move of a drag on, as the release does not
        // mark it.
        report->Modified = true;
        ElementDragImage->move(PrintPageImage->pos() + QPoint(x, y) - dragHotSpot_);
        break;
    default:
        // Drawing the page may let the window answer while files are read, so another move can
        // arrive before this one is finished; it is dropped.
        if (drawingOutline_)
            break;
        report->Modified = true;
        drawingOutline_ = true;
        // The page is drawn anew to wipe out the outline of the previous move.
        RenderPrintPage(false);
        {
            // Counted from where the button went down, not from the last move, so rounding does
            // not add up. At a scale of 0.5, 30 pixels to the right are 60 page units.
            const TRect r = ResizeElementRect(*selected, static_cast<int>((x - page->DragOriginX) / s),
                                              static_cast<int>((y - page->DragOriginY) / s), 0);
            const ViewScale scale = ViewScale::Of(sheet_.width(), page->Width);
            const TRect outline = scale.ToView(r);
            QPainter canvas(&sheet_);
            DrawDottedFrame(canvas, outline.Left, outline.Top, outline.Right, outline.Bottom);
        }
        PrintPageImage->update();
        drawingOutline_ = false;
        break;
    }
}

void CPrintView::PrintPageImageMouseUp(Qt::MouseButton, int x, int y)
{
    CReportElement* selected = EditedElement();
    if (!selected)
        return;
    CPage* page = CurrentPage();
    const double s = Scale();
    // Taken before the hit test, so that the release finishes what was running whatever that test
    // does to the element.
    const int state = selected->EdgeFlags;
    selected->HitTest(static_cast<int>(x / s), static_cast<int>(y / s), 1);
    SetSheetCursor(selected->HitCursor);
    const int dx = x - page->DragOriginX, dy = y - page->DragOriginY;
    if (state == 31) {
        EndDrag();
        // DroppedRect gets the offsets and borders in sheet pixels together with the scale,
        // whereas ResizeElementRect below needs page units.
        selected->Rect = DroppedRect(selected->Rect, dx, dy, ViewScale::Of(sheet_.width(), page->Width),
                                     sheet_.width(), sheet_.height());
    } else if (state != 0 && state != 15) {
        selected->Rect = ResizeElementRect(*selected, static_cast<int>(dx / s), static_cast<int>(dy / s), state);
    }
    // Shows the element at its new place and removes the last outline, which was drawn into the
    // sheet's picture.
    RenderPrintPage(false);
}

void CPrintView::PrintPageImageDblClick()
{
    SetSheetCursor(Qt::ArrowCursor);
    CPage* page = OpenReport() ? CurrentPage() : nullptr;
    CReportElement* selected = page ? page->SelectedElement : nullptr;
    if (!selected)
        return;
    // Any drag is ended before the action runs, so that mouse moves arriving during it find
    // nothing to continue.
    EndDrag();
    selected->EdgeFlags = 0;
    selected->DefaultAction();
    // Letting go of the element also makes the release that follows a double click do nothing.
    page->SelectElement(nullptr);
    RenderPrintPage(false);
}

// The sheet sets its own cursor; this one is for the panel around it. During a resize by an edge
// the panel's cursor is left alone.
void CPrintView::PrintPageViewPanelMouseMove()
{
    CPage* page = OpenReport() ? CurrentPage() : nullptr;
    if (!page) {
        if (!OpenReport())
            PrintPageViewPanel->setCursor(Qt::ArrowCursor);
        return;
    }
    if (host_.SwitchingPage())
        return;
    const CReportElement* selected = page->SelectedElement;
    if (!selected)
        return;
    if (selected->EdgeFlags == 0 || selected->EdgeFlags == 31)
        PrintPageViewPanel->setCursor(Qt::ArrowCursor);
}

void CPrintView::Menu_PrintElements_xxxClick(QAction* item)
{
    CPage* page = OpenReport() ? CurrentPage() : nullptr;
    CReportElement* selected = page ? page->SelectedElement : nullptr;
    if (!selected)
        return;
    // The options open where the first menu was; order and removal are left to the host, which
    // runs them as commands of the element table.
    if (item == Menu_PrintElements_Props)
        selected->BuildPopupMenu(Menu_ElementProperties, &LastMenuPosition);
    else
        host_.RunElementCommand(item);
}
