#include "data/MessfeldJoin.h"

#include "data/DataServices.h"
#include "modules/TextLookup.h"
#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

const std::string LineBreak = "\r\n";

// Quantity whose unit text names the inch.
constexpr int QuantityInch = 17;

} // namespace

int JoinRulerStep(const std::vector<int>& ruler)
{
    if (ruler.size() < 2 || ruler[0] == MF_UNDEF_INT || ruler[1] == MF_UNDEF_INT)
        return 0;
    const std::int64_t step = std::llabs(static_cast<std::int64_t>(ruler[1]) - ruler[0]);
    return step > std::numeric_limits<int>::max() ? 0 : static_cast<int>(step);
}

bool JoinRulerEven(const std::vector<int>& ruler)
{
    if (ruler.size() < 2 || JoinRulerStep(ruler) == 0)
        return false;
    // The signed step, so that a ruler that turns back is not even.
    const std::int64_t step = static_cast<std::int64_t>(ruler[1]) - ruler[0];
    for (size_t i = 1; i < ruler.size(); ++i) {
        if (ruler[i] == MF_UNDEF_INT || static_cast<std::int64_t>(ruler[i]) - ruler[i - 1] != step)
            return false;
    }
    return true;
}

int JoinLengthUnit(int lengthUnit)
{
    switch (lengthUnit) {
    case 10:
    case 100:
    case 254:
    case 10000:
        return lengthUnit;
    default:
        return 100;
    }
}

std::string JoinLength(double mm, int lengthUnit)
{
    return FormatFloat("0.###", mm * 10.0 / JoinLengthUnit(lengthUnit));
}

std::string JoinUnitSuffix(int lengthUnit)
{
    switch (JoinLengthUnit(lengthUnit)) {
    case 10:
        return "mm";
    case 254: {
        const std::string unit = DataEnv().QuantityText(QuantityInch, 2);
        return unit.size() >= 2 ? unit.substr(1, unit.size() - 2) : std::string();
    }
    case 10000:
        return "m";
    default:
        return "cm";
    }
}

bool JoinNameValid(const std::string& name)
{
    return !name.empty() && name.find('|') == std::string::npos;
}

// ---- one placed field -----------------------------------------------------

void MFJoinItem::Setup(CMessfeld* field, int baseStepX)
{
    Field = field;
    const int stepX = JoinRulerStep(field->XRuler);
    const int stepY = JoinRulerStep(field->YRuler);
    Rotation = stepX != baseStepX ? 90 : 0;
    TurnStep = stepX != stepY ? 180 : 90;
    PixelWidth = JoinCellPixels * static_cast<int>(field->XRuler.size());
    PixelHeight = JoinCellPixels * static_cast<int>(field->YRuler.size());
    X = Y = 0;
    Picture = QImage();
    Changed = false;
}

int MFJoinItem::DisplayedWidth() const
{
    return Rotation == 90 || Rotation == 270 ? PixelHeight : PixelWidth;
}

int MFJoinItem::DisplayedHeight() const
{
    return Rotation == 90 || Rotation == 270 ? PixelWidth : PixelHeight;
}

bool MFJoinItem::Hit(int x, int y) const
{
    return x >= X && x <= X + DisplayedWidth() && y >= Y && y <= Y + DisplayedHeight();
}

void MFJoinItem::Turn()
{
    Rotation += TurnStep;
    if (Rotation > 360)
        Rotation = 90;
    if (Rotation > 270)
        Rotation = 0;
    Changed = true;
}

unsigned MFJoinItem::Orientation() const
{
    // Only bits 0 and 1 orient the field; the others are kept for the file.
    const unsigned flags = Field ? Field->Flags & 3u : 0u;
    // A half turn is the reversed orientation unturned, three quarters the
    // reversed orientation turned by a quarter.
    return Rotation == 180 || Rotation == 270 ? 3u - flags : flags;
}

void MFJoinItem::DisplayedCell(int c, int r, int& dc, int& dr) const
{
    const int columns = SourceColumns();
    const int rows = SourceRows();
    const unsigned f = Orientation();
    if (Rotation == 90 || Rotation == 270) {
        dc = (f & 2u) ? r : rows - 1 - r;
        dr = (f & 1u) ? columns - 1 - c : c;
    } else {
        dc = (f & 1u) ? columns - 1 - c : c;
        dr = (f & 2u) ? rows - 1 - r : r;
    }
}

void MFJoinItem::SourceCell(int dc, int dr, int& c, int& r) const
{
    const int columns = SourceColumns();
    const int rows = SourceRows();
    const unsigned f = Orientation();
    if (Rotation == 90 || Rotation == 270) {
        r = (f & 2u) ? dc : rows - 1 - dc;
        c = (f & 1u) ? columns - 1 - dr : dr;
    } else {
        c = (f & 1u) ? columns - 1 - dc : dc;
        r = (f & 2u) ? rows - 1 - dr : dr;
    }
}

namespace {

// The layer's own cell (c, r); false where the layer has none (a field whose
// matrix is smaller than its rulers).
bool LayerCell(const CMessfeld& field, int layer, int c, int r, double& value)
{
    if (layer < 0 || static_cast<size_t>(layer) >= field.Layers.size())
        return false;
    const CDoubleVectorVector& values = field.Layers[static_cast<size_t>(layer)]->Values;
    if (c < 0 || static_cast<size_t>(c) >= values.size())
        return false;
    const CDoubleVector& column = values[static_cast<size_t>(c)];
    if (r < 0 || static_cast<size_t>(r) >= column.size())
        return false;
    value = column[static_cast<size_t>(r)];
    return true;
}

// The source cell under image pixel (x, y); false outside the displayed
// rectangle (right and bottom edges excluded).
bool SourceCellAt(const MFJoinItem& item, int x, int y, int& c, int& r)
{
    if (x < item.X || y < item.Y || x >= item.X + item.DisplayedWidth() || y >= item.Y + item.DisplayedHeight())
        return false;
    item.SourceCell((x - item.X) / JoinCellPixels, (y - item.Y) / JoinCellPixels, c, r);
    return true;
}

} // namespace

bool MFJoinItem::SourceValue(int x, int y, int layer, double& value) const
{
    value = MF_NO_VALUE;
    int c = 0, r = 0;
    if (!Field || !SourceCellAt(*this, x, y, c, r))
        return false;
    if (!LayerCell(*Field, layer, c, r, value)) {
        value = MF_NO_VALUE;
        return false;
    }
    return true;
}

void MFJoinItem::ReadPicture()
{
    const int columns = SourceColumns();
    const int rows = SourceRows();
    Picture = QImage(columns, rows, QImage::Format_Alpha8);
    Picture.fill(0);
    uchar* const pixels = Picture.bits();
    const qsizetype stride = Picture.bytesPerLine();
    // Column by column, as the layers hold their values.
    for (int c = 0; c < columns; ++c) {
        PulseMessages(); // a big field takes a while: the window answers between columns
        for (int r = 0; r < rows; ++r) {
            bool defined = false;
            for (size_t layer = 0; layer < Field->Layers.size() && !defined; ++layer) {
                double value = 0;
                defined = LayerCell(*Field, static_cast<int>(layer), c, r, value) && IsDefinedValue(value);
            }
            if (defined)
                pixels[stride * r + c] = 0xFF;
        }
    }
}

void MFJoinItem::Draw(QPainter& canvas, const QRect& area, const QColor& brush, bool highlighted)
{
    if (!Field)
        return;
    if (Picture.isNull())
        ReadPicture();
    Changed = false;
    const QRect shown(X, Y, DisplayedWidth(), DisplayedHeight());
    // Only the cells in the area are drawn, each from its pixel of the
    // field's picture: the work follows the area's size, not the field's,
    // and a turn only changes which pixel a cell is taken from.
    const QRect part = shown.intersected(area);
    if (!part.isEmpty())
        DrawPart(canvas, part, brush, highlighted);
    if (highlighted) {
        canvas.save();
        canvas.setPen(Qt::red);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(X - 1, Y - 1, DisplayedWidth() + 1, DisplayedHeight() + 1);
        canvas.restore();
    }
}

void MFJoinItem::DrawPart(QPainter& canvas, const QRect& part, const QColor& brush, bool highlighted)
{
    if (highlighted)
        canvas.fillRect(part, brush);
    QImage dots(part.size(), QImage::Format_ARGB32_Premultiplied);
    dots.fill(Qt::transparent);
    const QRgb black = qRgb(0, 0, 0);
    const int columns = DisplayedColumns();
    const int rows = DisplayedRows();
    // The dot of displayed cell (dc, dr) lies at (X + 3 dc + 1, Y + 3 dr + 1).
    const int firstColumn = (part.left() - X + 1) / JoinCellPixels;
    const int firstRow = (part.top() - Y + 1) / JoinCellPixels;
    for (int dr = firstRow; dr < rows && Y + JoinCellPixels * dr + 1 <= part.bottom(); ++dr) {
        QRgb* line = reinterpret_cast<QRgb*>(dots.scanLine(Y + JoinCellPixels * dr + 1 - part.top()));
        for (int dc = firstColumn; dc < columns && X + JoinCellPixels * dc + 1 <= part.right(); ++dc) {
            int c = 0, r = 0;
            SourceCell(dc, dr, c, r);
            if (Picture.constScanLine(r)[c])
                line[X + JoinCellPixels * dc + 1 - part.left()] = black;
        }
    }
    canvas.drawImage(part.topLeft(), dots);

    canvas.save();
    // Outline and circle stay within the item's rectangle.
    canvas.setClipRect(part, Qt::IntersectClip);
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(Qt::gray);
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(X, Y, DisplayedWidth() - 1, DisplayedHeight() - 1);
    if (Picture.width() > 0 && Picture.height() > 0) {
        int dc = 0, dr = 0;
        DisplayedCell(0, 0, dc, dr);
        canvas.setPen(Qt::black);
        canvas.setBrush(Qt::white);
        canvas.drawEllipse(QPoint(X + JoinCellPixels * dc + 1, Y + JoinCellPixels * dr + 1), 2, 2);
    }
    canvas.restore();
}

// ---- corner pairs ------------------------------------------------------------

void JoinCornerPoint(const MFJoinItem& item, int corner, int& x, int& y)
{
    const bool right = corner == 0 || corner == 2;
    const bool lower = corner == 2 || corner == 3;
    x = item.X + (right ? item.DisplayedWidth() : 0);
    y = item.Y + (lower ? item.DisplayedHeight() : 0);
}

std::array<JoinCornerPair, 16> JoinCornerPairs(const MFJoinItem& previous, const MFJoinItem& selected)
{
    std::array<JoinCornerPair, 16> pairs{};
    for (int k = 0; k < 4; ++k) {
        for (int m = 0; m < 4; ++m) {
            int px = 0, py = 0, sx = 0, sy = 0;
            JoinCornerPoint(previous, k, px, py);
            JoinCornerPoint(selected, m, sx, sy);
            pairs[static_cast<size_t>(k * 4 + m)] = {std::hypot(double(sx - px), double(sy - py)), k, m};
        }
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const JoinCornerPair& a, const JoinCornerPair& b) { return a.Distance < b.Distance; });
    return pairs;
}

// ---- the join ----------------------------------------------------------------

CMessfeldJoin::CMessfeldJoin(const std::vector<CMessfeld*>& fields, int imageWidth, int imageHeight)
    : ImageWidth(imageWidth), ImageHeight(imageHeight)
{
    for (CMessfeld* field : fields)
        Entries.push_back({field, nullptr, field->Name});
}

CMessfeldJoin::~CMessfeldJoin() = default;

std::vector<MFJoinItem*> CMessfeldJoin::CheckedItems() const
{
    std::vector<MFJoinItem*> items;
    for (const Entry& entry : Entries)
        if (entry.Item)
            items.push_back(entry.Item.get());
    return items;
}

void CMessfeldJoin::RemoveEntry(int index)
{
    Entries.erase(Entries.begin() + index);
    if (SelectedIndex > index)
        --SelectedIndex;
    else if (SelectedIndex == index)
        SelectedIndex = -1;
}

std::vector<int> CMessfeldJoin::Misfits(const CMessfeld& field) const
{
    const CMessfeld& base = *BaseItem->Field;
    std::vector<int> reasons;
    if (field.Layers.size() != base.Layers.size())
        reasons.push_back(TXT_JOIN_LAYER_COUNT);
    const int stepX = JoinRulerStep(field.XRuler);
    const int stepY = JoinRulerStep(field.YRuler);
    // Steps swapped fit as well: the field is then placed turned.
    const bool swapped = stepX == BaseStepY && stepY == BaseStepX;
    if (stepX != BaseStepX && !swapped)
        reasons.push_back(TXT_JOIN_STEP_X);
    if (stepY != BaseStepY && !swapped)
        reasons.push_back(TXT_JOIN_STEP_Y);
    const size_t common = std::min(field.Layers.size(), base.Layers.size());
    for (size_t i = 0; i < common; ++i) {
        if (field.Layers[i]->Quantity != base.Layers[i]->Quantity) {
            reasons.push_back(TXT_JOIN_QUANTITY);
            break;
        }
    }
    if (!JoinRulerEven(field.XRuler))
        reasons.push_back(TXT_JOIN_UNEVEN_X);
    if (!JoinRulerEven(field.YRuler))
        reasons.push_back(TXT_JOIN_UNEVEN_Y);
    return reasons;
}

std::vector<JoinMessage> CMessfeldJoin::ChooseBase(int index)
{
    std::vector<JoinMessage> messages;
    CMessfeld* field = Entries[static_cast<size_t>(index)].Field;
    const bool unevenX = !JoinRulerEven(field->XRuler);
    const bool unevenY = !JoinRulerEven(field->YRuler);
    if (unevenX || unevenY) {
        std::string text = GetText(TXT_JOIN_REFUSED) + LineBreak;
        if (unevenX)
            text += GetText(TXT_JOIN_UNEVEN_X) + LineBreak;
        if (unevenY)
            text += GetText(TXT_JOIN_UNEVEN_Y) + LineBreak;
        messages.push_back({GetText(TXT_JOIN_CAPTION), text});
        RemoveEntry(index);
        return messages;
    }

    BaseStepX = JoinRulerStep(field->XRuler);
    BaseStepY = JoinRulerStep(field->YRuler);
    auto made = std::make_unique<MFJoinItem>();
    MFJoinItem* item = made.get();
    item->Setup(field, BaseStepX);
    Entry& base = Entries[static_cast<size_t>(index)];
    base.Item = std::move(made);
    base.Text = GetText(TXT_JOIN_BASE) + base.Text;
    BaseItem = SelectedItem = item;
    SelectedIndex = index;

    for (int i = 0; i < static_cast<int>(Entries.size());) {
        const Entry& entry = Entries[static_cast<size_t>(i)];
        if (entry.Item.get() == item) {
            ++i;
            continue;
        }
        const std::vector<int> reasons = Misfits(*entry.Field);
        if (reasons.empty()) {
            ++i;
            continue;
        }
        std::string text = GetText(TXT_JOIN_UNFIT) + LineBreak + LineBreak + "( " + Entries[static_cast<size_t>(SelectedIndex)].Text
                           + "  <->  " + entry.Field->Name + " )" + LineBreak + LineBreak;
        for (int reason : reasons)
            text += GetText(reason) + LineBreak;
        text += GetText(TXT_JOIN_EQUAL_ONLY);
        messages.push_back({GetText(TXT_JOIN_UNFIT_TITLE), text});
        RemoveEntry(i);
    }

    item->X = ImageWidth / 2 - item->PixelWidth / 2;
    item->X -= item->X % JoinCellPixels;
    item->Y = ImageHeight / 2 - item->PixelHeight / 2;
    item->Y -= item->Y % JoinCellPixels;
    BaseChosen = true;
    return messages;
}

std::vector<JoinMessage> CMessfeldJoin::Check(int index)
{
    if (index < 0 || index >= static_cast<int>(Entries.size()) || Entries[static_cast<size_t>(index)].Item)
        return {};
    if (!BaseChosen)
        return ChooseBase(index);
    auto made = std::make_unique<MFJoinItem>();
    MFJoinItem* item = made.get();
    item->Setup(Entries[static_cast<size_t>(index)].Field, BaseStepX);
    Entries[static_cast<size_t>(index)].Item = std::move(made);
    PreviousItem = SelectedItem;
    SelectedItem = item;
    SelectedIndex = index;
    return {};
}

bool CMessfeldJoin::Uncheck(int index)
{
    if (index < 0 || index >= static_cast<int>(Entries.size()))
        return false;
    MFJoinItem* item = Entries[static_cast<size_t>(index)].Item.get();
    if (!item || item == BaseItem)
        return false;
    // Nothing may keep pointing at the removed item.
    if (PreviousItem == item)
        PreviousItem = nullptr;
    if (SelectedItem == item)
        SelectedItem = nullptr;
    Entries[static_cast<size_t>(index)].Item.reset();
    ClearSelection();
    return true;
}

void CMessfeldJoin::SelectItem(MFJoinItem* item, int index)
{
    if (item != SelectedItem) {
        PreviousItem = SelectedItem;
        SelectedItem = item;
    }
    SelectedIndex = index;
    CornerPairIndex = 0;
}

void CMessfeldJoin::ClearSelection()
{
    SelectedItem = nullptr;
    SelectedIndex = -1;
    DragX = DragY = -1;
    Held = false;
    CornerPairIndex = 0;
}

void CMessfeldJoin::Select(int index)
{
    if (!BaseChosen)
        return;
    if (index >= 0 && index < static_cast<int>(Entries.size()) && Entries[static_cast<size_t>(index)].Item)
        SelectItem(Entries[static_cast<size_t>(index)].Item.get(), index);
    else
        ClearSelection();
}

bool CMessfeldJoin::TurnSelected()
{
    if (!SelectedItem)
        return false;
    SelectedItem->Turn();
    return true;
}

bool CMessfeldJoin::MouseDown(int x, int y)
{
    MFJoinItem* hit = SelectedItem && SelectedItem->Hit(x, y) ? SelectedItem : nullptr;
    int hitIndex = SelectedIndex;
    for (int i = 0; !hit && i < static_cast<int>(Entries.size()); ++i) {
        MFJoinItem* item = Entries[static_cast<size_t>(i)].Item.get();
        if (item && item->Hit(x, y)) {
            hit = item;
            hitIndex = i;
        }
    }
    if (!hit)
        ClearSelection();
    else if (hit != SelectedItem)
        SelectItem(hit, hitIndex);
    PressedWithoutMove = true;
    DragX = x;
    DragY = y;
    Held = true;
    return true;
}

bool CMessfeldJoin::MouseMove(int x, int y)
{
    if (!Dragging() || !SelectedItem)
        return false;
    // The item moves in whole cells. The pixels of a move that do not make
    // a whole cell stay owed to the next move: DragX and DragY follow the
    // item by what it moved, not the pointer, so the item keeps its place
    // under the pointer however slowly it is dragged.
    bool moved = false;
    const auto follow = [](int pointer, int& drag, int& position) {
        if (std::abs(pointer - drag) < JoinCellPixels)
            return false;
        const int before = position;
        position += pointer - drag;
        position -= position % JoinCellPixels;
        drag += position - before;
        return true;
    };
    moved = follow(x, DragX, SelectedItem->X);
    moved = follow(y, DragY, SelectedItem->Y) || moved;
    if (moved)
        PressedWithoutMove = false;
    return moved;
}

void CMessfeldJoin::MouseUp()
{
    if (!Dragging())
        return;
    if (PressedWithoutMove)
        NextCornerPair();
    DragX = DragY = -1;
    Held = false;
}

bool CMessfeldJoin::MoveSelected(int columns, int rows)
{
    if (!SelectedItem || Dragging())
        return false;
    SelectedItem->X += columns * JoinCellPixels;
    SelectedItem->Y += rows * JoinCellPixels;
    // As after a drag: the corner pairs keep their order.
    PressedWithoutMove = false;
    return true;
}

bool CMessfeldJoin::SelectNextChecked(bool backwards)
{
    const int count = static_cast<int>(Entries.size());
    if (!BaseChosen || Dragging() || count == 0)
        return false;
    const int from = SelectedIndex >= 0 && SelectedIndex < count ? SelectedIndex : (backwards ? 0 : count - 1);
    for (int step = 1; step <= count; ++step) {
        const int i = ((from + (backwards ? -step : step)) % count + count) % count;
        if (MFJoinItem* item = Entries[static_cast<size_t>(i)].Item.get()) {
            SelectItem(item, i);
            return true;
        }
    }
    return false;
}

void CMessfeldJoin::NextCornerPair()
{
    PressedWithoutMove = true;
    CornerPairIndex = (CornerPairIndex + 1) % 4;
}

bool CMessfeldJoin::UpdateResultSize(JoinImageChange* change)
{
    JoinImageChange local;
    JoinImageChange& c = change ? *change : local;
    c = {};
    const std::vector<MFJoinItem*> items = CheckedItems();
    if (items.empty())
        return false;
    ResultLeft = ResultTop = std::numeric_limits<int>::max();
    ResultRight = ResultBottom = std::numeric_limits<int>::min();
    for (const MFJoinItem* item : items) {
        ResultLeft = std::min(ResultLeft, item->X);
        ResultTop = std::min(ResultTop, item->Y);
        ResultRight = std::max(ResultRight, item->X + item->DisplayedWidth());
        ResultBottom = std::max(ResultBottom, item->Y + item->DisplayedHeight());
    }
    if (ResultRight > ImageWidth) {
        ImageWidth = ResultRight;
        c.Resized = c.ScrollToRight = true;
    }
    if (ResultBottom > ImageHeight) {
        ImageHeight = ResultBottom;
        c.Resized = c.ScrollToBottom = true;
    }
    if (ResultLeft < 0) {
        const int shift = -ResultLeft;
        ImageWidth += shift;
        for (MFJoinItem* item : items)
            item->X += shift;
        ResultLeft += shift;
        ResultRight += shift;
        c.Resized = c.ScrollToLeft = true;
    }
    if (ResultTop < 0) {
        const int shift = -ResultTop;
        ImageHeight += shift;
        for (MFJoinItem* item : items)
            item->Y += shift;
        ResultTop += shift;
        ResultBottom += shift;
        c.Resized = c.ScrollToTop = true;
    }
    return true;
}

JoinCornerPair CMessfeldJoin::CurrentCornerPair()
{
    if (PreviousItem && SelectedItem && (PressedWithoutMove || !haveCornerPairs_)) {
        cornerPairs_ = JoinCornerPairs(*PreviousItem, *SelectedItem);
        haveCornerPairs_ = true;
    }
    return cornerPairs_[static_cast<size_t>(std::clamp(CornerPairIndex, 0, 15))];
}

std::string CMessfeldJoin::ProposedName() const
{
    return GetText(TXT_JOIN_NAME_PROPOSAL) + "(" + IntToStr(ResultColumns()) + "x" + IntToStr(ResultRows()) + ")";
}

bool CMessfeldJoin::ResultExtentFits() const
{
    // The rulers run from 0 to (cells - 1) steps: every position between
    // fits where the far end does.
    return static_cast<std::int64_t>(ResultColumns() - 1) * BaseStepX <= MF_RULER_LIMIT
           && static_cast<std::int64_t>(ResultRows() - 1) * BaseStepY <= MF_RULER_LIMIT;
}

std::string CMessfeldJoin::ExtentRefusal(int lengthUnit) const
{
    if (ResultExtentFits())
        return {};
    const std::string unit = " " + JoinUnitSuffix(lengthUnit);
    const std::string size = JoinLength(static_cast<double>(ResultColumns() - 1) * BaseStepX, lengthUnit) + " x "
                             + JoinLength(static_cast<double>(ResultRows() - 1) * BaseStepY, lengthUnit) + unit;
    const std::string limit = JoinLength(MF_RULER_LIMIT, lengthUnit) + unit;
    return GetText(TXT_JOIN_REFUSED) + LineBreak
           + InterfaceText("Das vereinigte Feld w\xE4re " + size + " gro\xDF; ein Lineal reicht nur bis " + limit + ".",
                           "The joined array would measure " + size + "; a ruler reaches only " + limit + ".");
}

std::unique_ptr<CMessfeld> CMessfeldJoin::BuildResult(int corner, const std::function<void(int)>& progress)
{
    if (!BaseChosen || !BaseItem || !UpdateResultSize() || !ResultExtentFits())
        return nullptr;
    const CMessfeld& base = *BaseItem->Field;
    const int columns = ResultColumns();
    const int rows = ResultRows();
    const int layers = static_cast<int>(base.Layers.size());
    corner &= 3;

    auto result = std::make_unique<CMessfeld>();
    result->Init(MF_TYPE_2D_LAYERS, columns, rows, layers, layers > 0 ? &base.Layers[0]->ColorProfile : nullptr, false);
    result->CopySignature(&base);
    for (int i = 0; i < layers; ++i) {
        const CLayer& from = *base.Layers[static_cast<size_t>(i)];
        CLayer& to = *result->Layers[static_cast<size_t>(i)];
        to.ColorProfile.Assign(from.ColorProfile);
        to.Quantity = from.Quantity;
        to.QuantityName = from.QuantityName;
        to.QuantityUnit = from.QuantityUnit;
        to.QuantityDescription = from.QuantityDescription;
        to.SensorHeadId = from.SensorHeadId;
        to.Reserved = from.Reserved;
        to.Material = from.Material;
        to.Time = from.Time;
        to.DerivedFrom = from.DerivedFrom;
    }

    // The steps are distances, so the joined field's rulers run the way its
    // origin corner says, whichever way the base's rulers ran.
    const std::int64_t dx = BaseStepX;
    const std::int64_t dy = BaseStepY;
    const bool fromRight = corner & 1;
    const bool fromBottom = corner & 2;
    result->Columns = columns;
    result->Rows = rows;
    result->XOffset = result->YOffset = 0;
    result->Width = static_cast<int>((columns - 1) * dx);
    result->Height = static_cast<int>((rows - 1) * dy);
    result->Flags = static_cast<unsigned>(corner);
    result->XRuler.resize(static_cast<size_t>(columns));
    result->YRuler.resize(static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c)
        result->XRuler[static_cast<size_t>(c)] = static_cast<int>((fromRight ? columns - 1 - c : c) * dx);
    for (int r = 0; r < rows; ++r)
        result->YRuler[static_cast<size_t>(r)] = static_cast<int>((fromBottom ? rows - 1 - r : r) * dy);

    // Each cell: over the checked items in list order, the mean of the
    // defined values; the source cell of an item is found once per cell.
    const std::vector<MFJoinItem*> items = CheckedItems();
    // Each cell's mean over the placed fields, finite for values up to the
    // largest real.
    std::vector<FiniteSum> sum(static_cast<size_t>(layers));
    std::vector<char> marked(static_cast<size_t>(layers));
    const std::int64_t cells = static_cast<std::int64_t>(columns) * rows;
    int shown = -1;
    for (int c = 0; c < columns; ++c) {
        const int x = fromRight ? ResultRight - JoinCellPixels * (c + 1) : ResultLeft + JoinCellPixels * c;
        for (int r = 0; r < rows; ++r) {
            if (progress) {
                const int percent = static_cast<int>((static_cast<std::int64_t>(rows) * c + r) * 100 / cells);
                if (percent != shown) {
                    shown = percent;
                    progress(percent);
                }
            }
            const int y = fromBottom ? ResultBottom - JoinCellPixels * (r + 1) : ResultTop + JoinCellPixels * r;
            std::fill(sum.begin(), sum.end(), FiniteSum());
            std::fill(marked.begin(), marked.end(), 0);
            for (const MFJoinItem* item : items) {
                int sc = 0, sr = 0;
                if (!SourceCellAt(*item, x, y, sc, sr))
                    continue;
                for (int layer = 0; layer < layers; ++layer) {
                    double value = 0;
                    if (!LayerCell(*item->Field, layer, sc, sr, value))
                        continue;
                    if (IsDefinedValue(value)) {
                        sum[static_cast<size_t>(layer)].Add(value);
                    } else if (value == MF_MARKED_NO_VALUE) {
                        marked[static_cast<size_t>(layer)] = 1;
                    }
                }
            }
            for (int layer = 0; layer < layers; ++layer) {
                const size_t l = static_cast<size_t>(layer);
                double& cell = result->Layers[l]->Values[static_cast<size_t>(c)][static_cast<size_t>(r)];
                cell = sum[l].Count() > 0 ? sum[l].Mean() : marked[l] ? MF_MARKED_NO_VALUE : MF_NO_VALUE;
            }
        }
    }
    // The working matrix from the current layer, and the check that a
    // project tree shows.
    result->SelectLayer(-1);
    result->Consistent = result->CheckConsistency(result->ConsistencyError);
    return result;
}
