// Editing on the print view by keys, for what the mouse does there: Space
// (Shift+Space) chooses the next (previous) element of the page, the arrows
// move the chosen element, Shift with the arrows moves its right or bottom
// edge, Ctrl makes either step a single page unit; Enter runs the element's
// default action as a double click does, Escape lets go of the element, and
// the menu key or Shift+F10 opens the print elements menu as the right
// button does on the element (or, with none chosen, in the middle of the
// sheet's visible part). A sheet that scrolls shows the element the keys
// chose or moved.
#include "reports/PrintView.h"

#include "platform/MenuKey.h"

#include "reports/PrintGeometry.h"
#include "reports/Report.h"

#include <QWidget>

#include <algorithm>

namespace {

// Page units an arrow key moves by; with Ctrl one.
constexpr int kKeyStep = 10;

} // namespace

bool CPrintView::PrintPageImageKey(int key, Qt::KeyboardModifiers modifiers)
{
    CReport* report = OpenReport();
    CPage* page = report ? CurrentPage() : nullptr;
    if (!page)
        return false;
    modifiers &= ~Qt::KeypadModifier;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (IsMenuKey(key, modifiers)) {
        const QPoint at = KeyMenuPoint();
        PrintPageImageMouseDown(Qt::RightButton, at.x(), at.y());
        return true;
    }
    CReportElement* selected = page->SelectedElement;
    const int count = static_cast<int>(page->Elements.size());
    switch (key) {
    case Qt::Key_Space: {
        if (control || count == 0)
            return false;
        const int i = page->GetSelectedIndex();
        const int next = i < 0 ? (shift ? count - 1 : 0) : (i + (shift ? count - 1 : 1)) % count;
        page->SelectElement(page->Elements[static_cast<std::size_t>(next)].get());
        host_.ShowElementRow(next + 1);
        RenderPrintPage(false);
        ShowChosenElement();
        return true;
    }
    case Qt::Key_Escape:
        if (!selected || modifiers != Qt::NoModifier)
            return false;
        page->SelectElement(nullptr);
        RenderPrintPage(false);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!selected || modifiers != Qt::NoModifier)
            return false;
        PrintPageImageDblClick();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down: {
        if (!selected || (modifiers & ~(Qt::ShiftModifier | Qt::ControlModifier)))
            return false;
        const int step = control ? 1 : kKeyStep;
        const int dx = key == Qt::Key_Left ? -step : key == Qt::Key_Right ? step : 0;
        const int dy = key == Qt::Key_Up ? -step : key == Qt::Key_Down ? step : 0;
        const double s = Scale();
        if (shift) {
            // The right edge sideways, the bottom edge up and down.
            selected->Rect = ResizeElementRect(*selected, dx, dy, dx != 0 ? 2 : 4);
        } else {
            // Moved as a drop moves it: held at the page's borders with its
            // size kept (in page units, one pixel a unit).
            const int pageHeight = s > 0 ? static_cast<int>(sheet_.height() / s) : sheet_.height();
            selected->Rect = DroppedRect(selected->Rect, dx, dy, ViewScale{}, page->Width, pageHeight);
        }
        report->Modified = true;
        RenderPrintPage(false);
        ShowChosenElement();
        return true;
    }
    default:
        return false;
    }
}

QPoint CPrintView::KeyMenuPoint() const
{
    // The middle of the part of the sheet the panel shows.
    const QRect shown = QRect(QPoint(0, 0), PrintPageViewPanel->size())
                            .translated(-PrintPageImage->pos())
                            .intersected(QRect(QPoint(0, 0), PrintPageImage->size()));
    const CPage* page = CurrentPage();
    const CReportElement* selected = page ? page->SelectedElement : nullptr;
    if (!selected)
        return shown.center();
    // The chosen element's middle, kept inside the part in sight.
    const TRect r = ViewScale::Of(sheet_.width(), page->Width).ToView(selected->Rect);
    const QPoint middle((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    return QPoint(std::clamp(middle.x(), shown.left(), std::max(shown.left(), shown.right())),
                  std::clamp(middle.y(), shown.top(), std::max(shown.top(), shown.bottom())));
}
