// The colour bar of the colour profile editor by keys: a cursor over its
// entries and columns, and Space or Enter doing there what a click does.
#include "views/FarbOptionForm.h"

#include "platform/KeyCanvas.h"

#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace {

// The columns as the bar draws them: labels up to the colour boxes, the
// boxes from 50 to 80, the arrows from 90 on (see DrawColorBar).
constexpr int kLabelsRight = 48;
constexpr int kBoxesLeft = 49;
constexpr int kBoxesRight = 81;
constexpr int kArrowsLeft = 84;

} // namespace

int TFarbOptionForm::BarCursorEntry() const
{
    const int n = LastIndex();
    if (barEntry_ < 0 || barEntry_ > n)
        return n;
    // Entry 0 has no label.
    return barColumn_ == BarColumn::Labels && n >= 1 ? std::max(barEntry_, 1) : barEntry_;
}

bool TFarbOptionForm::ColorBarKey(int key, Qt::KeyboardModifiers modifiers)
{
    if (!Profile || (modifiers & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const int n = LastIndex();
    int entry = BarCursorEntry();
    // Left and right step over the three columns a key can act in.
    constexpr BarColumn columns[] = {BarColumn::Labels, BarColumn::Colours, BarColumn::Arrows};
    const int column = static_cast<int>(std::find(std::begin(columns), std::end(columns), barColumn_) - columns);
    // Entry 0 has no label: the labels' column ends at entry 1.
    const auto lowest = [this, n] { return barColumn_ == BarColumn::Labels && n >= 1 ? 1 : 0; };
    switch (key) {
    case Qt::Key_Up:
        entry = std::min(entry + 1, n);
        break;
    case Qt::Key_Down:
        entry = std::max(entry - 1, lowest());
        break;
    case Qt::Key_Home:
        entry = n;
        break;
    case Qt::Key_End:
        entry = lowest();
        break;
    case Qt::Key_Left:
        barColumn_ = columns[std::max(column - 1, 0)];
        entry = std::max(entry, lowest());
        break;
    case Qt::Key_Right:
        barColumn_ = columns[std::min(column + 1, 2)];
        break;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        barEntry_ = entry;
        ColorBarAction(barColumn_, entry);
        return true;
    default:
        return false;
    }
    barEntry_ = entry;
    ImageFarben->update();
    return true;
}

QRect TFarbOptionForm::BarCursorRect() const
{
    const int top = (LastIndex() - BarCursorEntry()) * RowHeight;
    switch (barColumn_) {
    case BarColumn::Colours:
        return QRect(kBoxesLeft, top, kBoxesRight - kBoxesLeft, RowHeight);
    case BarColumn::Arrows:
        return QRect(kArrowsLeft, top, ImageFarben->width() - kArrowsLeft, RowHeight);
    default:
        // A label stands on the lower edge of its entry's row.
        return QRect(0, top + RowHeight / 2, kLabelsRight, RowHeight);
    }
}

void TFarbOptionForm::PaintBarCursor()
{
    if (!Profile || !ImageFarben->hasFocus())
        return;
    QPainter painter(ImageFarben);
    PaintFocusFrame(painter, *ImageFarben, BarCursorRect().intersected(ImageFarben->rect()));
}
