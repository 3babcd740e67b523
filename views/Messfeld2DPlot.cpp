#include "views/Messfeld2DPlot.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "modules/ErrorTexts.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "modules/QuantityCatalogue.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"
#include "platform/PictureMemory.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/SystemReason.h"
#include "platform/Cp1252.h"
#include "views/CanvasText.h"
#include "views/ColorLegend.h"
#include "views/IsoBandPainter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

namespace {

// The 2D page's caption, which names the picture in a message.
constexpr int kPlot2DTextId = 1602;

// The wait cursor while a picture is drawn.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Colour of an edit's text: black, or red for a value that is not accepted.
void SetEditRed(QLineEdit* edit, bool red)
{
    if (!edit)
        return;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    edit->setPalette(palette);
}

void SetEditText(QLineEdit* edit, const std::string& text)
{
    if (edit)
        edit->setText(AnsiToQString(text));
}

// Qt's raster engine computes in 26.6 fixed point: a pixel further out than
// this lies far off any picture and is not drawn.
constexpr int kFarPixel = 1 << 24;

// The pixel origin + offset, the offset truncated toward zero as the map
// places its pixels; false where the offset (a far or undefined ruler
// position times the scale) lies beyond any picture.
bool PixelAt(int origin, double offset, int& pixel)
{
    int whole = 0;
    if (!TruncFits(offset, whole) || whole > kFarPixel || whole < -kFarPixel)
        return false;
    pixel = origin + whole;
    return true;
}

// A length within the picture (a share of its width or height, a line of
// text), truncated to whole pixels.
int PicturePixels(double length)
{
    int pixels = 0;
    PixelAt(0, length, pixels);
    return pixels;
}

bool Undefined(int v)
{
    return v == MF_UNDEF_INT;
}

// The places of the values written at a map's points. A large field has
// many thousands of them: within the picture's area the places taken are
// kept as one bit a pixel, so that a test looks at the pixels of its own
// place only; a place that reaches out of the area (a text at an edge) is
// kept whole as well and tested against those like it.
class WrittenPlaces {
public:
    explicit WrittenPlaces(const QRect& area)
        : area_(area.normalized()), words_((std::max(area_.width(), 0) + 63) / 64),
          bits_(static_cast<std::size_t>(words_) * static_cast<std::size_t>(std::max(area_.height(), 0)))
    {
    }
    bool Overlaps(const QRect& place) const
    {
        if (place.isEmpty())
            return false;
        if (!area_.contains(place)
            && std::any_of(outside_.begin(), outside_.end(), [&](const QRect& other) { return other.intersects(place); }))
            return true;
        // The first pixel taken answers: on a dense field most places meet
        // a text in their first row.
        return !ForRows(place, [](uint64_t& word, uint64_t mask) { return (word & mask) == 0; });
    }
    // Follows a band of the area's columns from left to right (inside the
    // area): for every row, the first row at or below it where a pixel of
    // the band is taken, kept up to date as places are added; and the first
    // row at or below it where a place of the band's columns, height rows
    // high, meets no pixel taken now.
    void FollowBand(int left, int right, int height)
    {
        band_ = QRect(QPoint(left, area_.top()), QPoint(right, area_.bottom())) & area_;
        const int rows = std::max(area_.height(), 0);
        bandNext_.assign(static_cast<std::size_t>(rows) + 1, INT_MAX);
        bandFree_.assign(static_cast<std::size_t>(rows) + 1, area_.top() + rows);
        if (band_.isEmpty())
            return;
        // The band's columns lie in one word or two.
        const int from = band_.left() - area_.left(), to = band_.right() - area_.left();
        const int first = from / 64, last = to / 64;
        const uint64_t firstBits = BitsFromTo(from - first * 64, first == last ? to - first * 64 : 63);
        const uint64_t lastBits = first == last ? 0 : BitsFromTo(0, to - last * 64);
        const uint64_t* row = bits_.data() + static_cast<std::size_t>(rows - 1) * words_;
        for (int r = rows - 1; r >= 0; --r, row -= words_) {
            bool taken = (row[first] & firstBits) != 0 || (lastBits != 0 && (row[last] & lastBits) != 0);
            for (int w = first + 1; w < last && !taken; ++w)
                taken = row[w] != 0;
            const std::size_t k = static_cast<std::size_t>(r);
            bandNext_[k] = taken ? area_.top() + r : bandNext_[k + 1];
            bandFree_[k] = bandNext_[k] >= area_.top() + r + height ? area_.top() + r : bandFree_[k + 1];
        }
    }
    // The first row at or below top where a place of the band's columns met
    // no pixel taken when the band was taken up (top itself outside the
    // area): every place of them from a row before it meets one.
    int BandFreeFrom(int top) const
    {
        if (band_.isEmpty() || top < area_.top() || top > area_.bottom())
            return top;
        return bandFree_[static_cast<std::size_t>(top - area_.top())];
    }
    // Whether a pixel of the band followed is taken in the rows from top,
    // height of them: a place that holds the band's columns there overlaps.
    bool BandTaken(int top, int height) const
    {
        if (band_.isEmpty() || top < area_.top() || top > area_.bottom())
            return false;
        return bandNext_[static_cast<std::size_t>(top - area_.top())] < top + height;
    }
    void Add(const QRect& place)
    {
        if (place.isEmpty())
            return;
        if (const QRect inBand = place & band_; !inBand.isEmpty()) {
            auto next = [&](int r) -> int& { return bandNext_[static_cast<std::size_t>(r - area_.top())]; };
            for (int r = inBand.top(); r <= inBand.bottom(); ++r)
                next(r) = r;
            for (int r = inBand.top() - 1; r >= area_.top() && next(r) > inBand.top(); --r)
                next(r) = inBand.top();
        }
        if (!area_.contains(place))
            outside_.push_back(place);
        ForRows(place, [](uint64_t& word, uint64_t mask) {
            word |= mask;
            return true;
        });
    }

private:
    // The bits lo to hi (0 to 63) of a word.
    static uint64_t BitsFromTo(int lo, int hi)
    {
        return (hi == 63 ? ~uint64_t(0) : (uint64_t(1) << (hi + 1)) - 1) & ~((uint64_t(1) << lo) - 1);
    }
    // Calls f with each word of the place's pixels inside the area and the
    // mask of those pixels in it, until f returns false; true when it never
    // did.
    template <typename F>
    bool ForRows(const QRect& place, F f) const
    {
        const QRect inside = place & area_;
        if (inside.isEmpty())
            return true;
        const int from = inside.left() - area_.left(), to = inside.right() - area_.left();
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            uint64_t* row = const_cast<uint64_t*>(bits_.data()) + static_cast<std::size_t>(y - area_.top()) * words_;
            for (int w = from / 64; w <= to / 64; ++w) {
                const int lo = std::max(from, w * 64) - w * 64, hi = std::min(to, w * 64 + 63) - w * 64;
                if (!f(row[w], BitsFromTo(lo, hi)))
                    return false;
            }
        }
        return true;
    }
    QRect area_;
    QRect band_;
    std::vector<int> bandNext_;
    std::vector<int> bandFree_;
    int words_;
    std::vector<uint64_t> bits_;
    std::vector<QRect> outside_;
};

// Spans of pixels along an axis taken by the labels written: whether a span
// is clear of all of them. A span clear of the others when taken is kept in
// order, where its neighbours answer; the few that meet others are asked
// one by one.
class TakenSpans {
public:
    void Add(int from, int to)
    {
        if (Clear(from, to))
            apart_.emplace(from, to);
        else
            meeting_.emplace_back(from, to);
    }
    bool Clear(int from, int to) const
    {
        const auto meets = [from, to](const auto& span) { return from < span.second && span.first < to; };
        if (std::any_of(meeting_.begin(), meeting_.end(), meets))
            return false;
        // Spans apart from each other end in the order they start: of those
        // starting before to, only the last can reach past from.
        auto after = apart_.lower_bound(to);
        return after == apart_.begin() || !meets(*std::prev(after));
    }

private:
    std::map<int, int> apart_;
    std::vector<std::pair<int, int>> meeting_;
};

// A picture of more pixels than this on a control that its parent shows
// only in part is drawn part by part, the part in sight.
constexpr double kWholePicturePixels = 2048.0 * 2048.0;

// The part of the canvas's device that a drawing reaches, in the drawing's
// coordinates (the whole area without a device), with a pixel to spare.
QRect ReachedPart(const QPainter& canvas, const QRect& area)
{
    QRect reached = area;
    if (const QPaintDevice* device = canvas.device())
        reached = canvas.transform().inverted().mapRect(QRect(0, 0, device->width(), device->height()));
    if (canvas.hasClipping())
        reached &= canvas.clipBoundingRect().toAlignedRect();
    return reached.adjusted(-1, -1, 1, 1);
}

// The first index of each run of equal pixel positions.
std::vector<int> PixelRuns(const std::vector<int>& at)
{
    std::vector<int> starts;
    for (std::size_t k = 0; k < at.size(); ++k)
        if (k == 0 || at[k] != at[k - 1])
            starts.push_back(static_cast<int>(k));
    return starts;
}

} // namespace

// Watches the picture control and its parent for the part in sight: a
// move (a scroll) or a parent grown draws the part that came into sight,
// and the control's paint shows the part held at its place.
class PictureInSightWatch : public QObject {
public:
    explicit PictureInSightWatch(CMessfeld2DPlot& plot) : plot_(plot)
    {
        plot.Image->installEventFilter(this);
        if (QWidget* parent = plot.Image->parentWidget())
            parent->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QLabel* image = plot_.Image;
        if (watched == image && event->type() == QEvent::Paint)
            return plot_.PaintPiece();
        if ((watched == image && (event->type() == QEvent::Move || event->type() == QEvent::Show))
            || (watched == image->parentWidget() && event->type() == QEvent::Resize))
            plot_.FollowSight();
        return false;
    }

private:
    CMessfeld2DPlot& plot_;
};

PlotLengthUnit LengthUnitOf(int dimfactor100mym)
{
    PlotLengthUnit unit;
    int quantity = 15;
    switch (dimfactor100mym) {
    case 10:
        quantity = 14, unit.Format = "0", unit.TickStep = 500;
        break;
    case 254:
        quantity = 17, unit.Format = "0.0#", unit.TickStep = 12;
        break;
    case 10000:
        quantity = 16, unit.Format = "0.0##", unit.TickStep = 5;
        break;
    default:
        dimfactor100mym = 100;
        unit.Format = "0.0", unit.TickStep = 50;
        break;
    }
    unit.Factor = dimfactor100mym;
    unit.PerMillimetre = 10.0 / dimfactor100mym;
    unit.Text = LookupQuantityText(quantity, 2, 0);
    return unit;
}

std::string RulerRangeText(const std::string& typed, double millimetresPerUnit, const std::string& format)
{
    const std::string bound = FormatFloat(format, MF_RULER_LIMIT / millimetresPerUnit);
    return "\"" + QuotedPiece(typed) + "\": "
           + InterfaceText("Die Position liegt au\xDF" "erhalb des Bereichs von -" + bound + " bis " + bound + ".",
                           "The position lies outside the range from -" + bound + " to " + bound + ".");
}

PlotLengthUnit CurrentLengthUnit()
{
    return LengthUnitOf(Optionen ? Optionen->LengthUnit : 100);
}

std::vector<int> ScaleTickValues(double first, double last, int step, int most)
{
    std::vector<int> ticks;
    if (step <= 0)
        return ticks;
    // Only the multiples are visited, so a ruler of millions of units costs
    // no more than one of a few; with a bound, the step grows through the
    // whole multiples 2, 5, 10, 20, 50 ... of itself until the ticks fit.
    // A bound beyond a whole number of the ruler's range has no ticks to name.
    int firstWhole = 0, lastWhole = 0;
    if (!TruncFits(first, firstWhole) || !TruncFits(last, lastWhole))
        return ticks;
    const long long from = firstWhole, to = lastWhole;
    const long long extent = to >= from ? to - from : from - to;
    long long spacing = step;
    for (int grow = 0; most > 0 && extent / spacing + 1 > most; ++grow)
        spacing = static_cast<long long>(step) * (grow % 3 == 0 ? 2 : grow % 3 == 1 ? 5 : 10)
            * static_cast<long long>(std::pow(10.0, grow / 3));
    const int dir = to >= from ? 1 : -1;
    // The first multiple of the spacing at or beyond from, in the direction
    // of to.
    long long k = from / spacing * spacing;
    if (dir > 0 && k < from)
        k += spacing;
    if (dir < 0 && k > from)
        k -= spacing;
    for (; dir > 0 ? k < to : k > to; k += dir * spacing)
        ticks.push_back(static_cast<int>(k));
    return ticks;
}

std::vector<std::size_t> PositionsApart(const std::vector<int>& positions, int gap)
{
    std::vector<std::size_t> taken;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const bool end = i == 0 || i + 1 == positions.size();
        if (!end && (positions[i] - positions[taken.back()] < gap || positions.back() - positions[i] < gap))
            continue;
        taken.push_back(i);
    }
    return taken;
}

int ReadableTicks(int pixels)
{
    // Scale ticks a few pixels apart still read as ticks.
    return std::max(2, pixels / 4);
}

QColor ValueTextColour(int cellColour, bool printing)
{
    const int sum = (cellColour & 0xFF) + ((cellColour >> 8) & 0xFF) + ((cellColour >> 16) & 0xFF);
    if (sum < 384)
        return printing ? QColor(Qt::gray) : QColor(Qt::white);
    return Qt::black;
}

double PointMeanValue(const std::vector<double>& depthValues)
{
    FiniteSum sum;
    for (double v : depthValues)
        if (IsDefinedValue(v))
            sum.Add(v);
    return sum.Count() > 0 ? sum.Mean() : MF_UNDEF_INT;
}

PlotLengthUnit CMessfeld2DPlot::Unit() const
{
    return LengthFactor ? LengthUnitOf(LengthFactor) : CurrentLengthUnit();
}

CMessfeld2DPlot::CMessfeld2DPlot(QWidget* owner, QWidget* sheet, QLabel* image, CMessfeld* field,
                                 QWidget** reportSlot, QMenu* reportMenu)
    : CFieldView(sheet, field), OwnerForm(owner), Image(image), Messfeld(field)
{
    LayerIndex = field ? field->CurrentLayerIndex : -1;
    if (!sheet)
        return;
    ReportSourceSlot = reportSlot;
    ReportMenu = reportMenu;
    if (Image && reportSlot && reportMenu)
        Image->setContextMenuPolicy(Qt::CustomContextMenu),
            QObject::connect(Image, &QWidget::customContextMenuRequested, Image,
                             [this](const QPoint& at) { ShowMenu(Image, Qt::RightButton, Image->mapToGlobal(at)); });
    if (field && (field->Type == MF_TYPE_2D || field->Type == MF_TYPE_3D_POINTS || field->Type == MF_TYPE_2D_LAYERS))
        CreateEdits();
}

CMessfeld2DPlot::CMessfeld2DPlot(QWidget* owner, QPainter* canvas, CMessfeld* field)
    : CFieldView(nullptr, field), OwnerForm(owner), Canvas(canvas), Messfeld(field)
{
    LayerIndex = field ? field->CurrentLayerIndex : -1;
}

CMessfeld2DPlot::CMessfeld2DPlot(QWidget* sheet, CMessfeld* field) : CMessfeld2DPlot(sheet, sheet, nullptr, field) {}

CMessfeld2DPlot::~CMessfeld2DPlot()
{
    for (OwnedChild<QLineEdit>& edit : edits_)
        edit.reset();
    sightWatch_.reset();
    if (Image) {
        QObject::disconnect(Image, &QWidget::customContextMenuRequested, nullptr, nullptr);
        // Cleared in the memory it has: a large picture is not made anew,
        // nor the whole of one drawn in parts.
        QPixmap cleared = Image->pixmap();
        Image->setPixmap(QPixmap());
        const bool part = pieceKey_ != 0 && cleared.cacheKey() == pieceKey_ && piece_ != Image->rect();
        if (!part && cleared.size() != Image->size().expandedTo(QSize(1, 1)))
            cleared = QPixmap(Image->size().expandedTo(QSize(1, 1)));
        cleared.fill(Image->palette().color(QPalette::Button));
        Image->setPixmap(cleared);
    }
}

void CMessfeld2DPlot::CreateEdits()
{
    QLineEdit** edits[4] = {&EditLeft, &EditRight, &EditTop, &EditBottom};
    const char* names[4] = {"EditLeft", "EditRight", "EditTop", "EditBottom"};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(Sheet);
        edit->setObjectName(names[i]);
        edit->setGeometry(0, 0, 40, 40);
        edit->hide();
        QObject::connect(edit, &QLineEdit::textChanged, edit, [this] { DimensionEditChange(); });
        *edits[i] = edit;
        edits_[i].reset(edit);
    }
}

void CMessfeld2DPlot::HideControls()
{
    if (Image)
        Image->hide();
    for (QLineEdit* edit : {EditLeft, EditRight, EditTop, EditBottom}) {
        if (edit)
            edit->hide();
    }
}

void CMessfeld2DPlot::ShowMenu(QObject* sender, int button, QPoint at)
{
    if (button != Qt::RightButton || !ReportMenu)
        return;
    if (ReportSourceSlot)
        *ReportSourceSlot = Image;
    if (auto* pressed = qobject_cast<QAbstractButton*>(sender))
        ReportMenu->popup(pressed->mapToGlobal(QPoint(0, pressed->height())));
    else
        ReportMenu->popup(at);
}

void CMessfeld2DPlot::Draw(int flags, PlotChangeCallback callback, CFarbProfil* profile, const QRect* target)
{
    if (!Messfeld)
        return;
    if (callback)
        ChangeCallback = callback;
    CFarbProfil& drawProfile = profile ? *profile : Messfeld->ColorProfile;
    Drawing = true;
    if (Image) {
        const QRect area = target ? *target : QRect(0, 0, Image->width(), Image->height());
        if (!target)
            Image->show();
        pictureFlags_ = flags;
        pictureProfile_ = drawProfile;
        valueTextsLaid_ = false;
        if (area.width() > 0 && area.height() > 0)
            DrawPicture(area, target ? Image->rect() : PictureInSight(), flags, drawProfile);
        drawingKey_ = pieceKey_;
        if (!target && !sightWatch_)
            sightWatch_ = std::make_unique<PictureInSightWatch>(*this);
    } else if (Canvas) {
        QRect area;
        if (target)
            area = *target;
        else if (Canvas->hasClipping())
            area = Canvas->clipBoundingRect().toAlignedRect();
        else if (Canvas->device())
            area = QRect(0, 0, Canvas->device()->width(), Canvas->device()->height());
        DrawOn(*Canvas, area, false, flags, drawProfile);
    }
    Drawing = false;
}

void CMessfeld2DPlot::BeginParts()
{
    drawingParts_ = true;
    valueTextsLaid_ = false;
}

void CMessfeld2DPlot::EndParts()
{
    drawingParts_ = false;
    valueTextsLaid_ = false;
}

QRect CMessfeld2DPlot::PictureInSight() const
{
    const QRect whole = Image->rect();
    const QWidget* parent = Image->parentWidget();
    if (!parent || static_cast<double>(whole.width()) * whole.height() <= kWholePicturePixels)
        return whole;
    const QRect seen = QRect(-Image->pos(), parent->size()) & whole;
    return seen.isEmpty() ? QRect(whole.topLeft(), parent->size()) & whole : seen;
}

void CMessfeld2DPlot::DrawPicture(const QRect& area, const QRect& piece, int flags, CFarbProfil& profile)
{
    // The label lets go of its picture while it is drawn on: a picture held
    // twice would be copied whole by the first stroke. It is drawn as an
    // image, whose memory the band painter fills directly: a large field
    // paints millions of small cells.
    QImage picture = Image->pixmap().toImage();
    Image->setPixmap(QPixmap());
    if (picture.size() != piece.size() || picture.format() != QImage::Format_RGB32) {
        picture = QImage();
        picture = NewPicture(piece.size(), QImage::Format_RGB32);
        if (!picture.isNull())
            picture.fill(Image->palette().color(QPalette::Window));
    }
    // A picture whose memory was not to be had cannot be painted on (the
    // pixmap may still claim its size): nothing is drawn, and the user is
    // told once, not at every redraw.
    if (!DrawOnto(picture, piece.topLeft(), area, flags, profile)) {
        pieceKey_ = 0;
        if (!PictureFailed) {
            PictureFailed = true;
            ShowMessage(GetWinErrorText(
                (Optionen ? Optionen->GetText(kPlot2DTextId) : std::string("2D - Plot")) + ": ", ENOMEM));
        }
        return;
    }
    PictureFailed = false;
    const QPixmap drawn = QPixmap::fromImage(std::move(picture));
    piece_ = piece;
    pictureSize_ = Image->size();
    pieceKey_ = drawn.cacheKey();
    Image->setPixmap(drawn);
}

void CMessfeld2DPlot::FollowSight()
{
    if (Drawing || !Image || !Messfeld || pieceKey_ == 0 || Image->size() != pictureSize_
        || Image->pixmap().cacheKey() != pieceKey_)
        return;
    const QRect seen = PictureInSight();
    if (piece_.contains(seen))
        return;
    Drawing = true;
    drawingPiece_ = true;
    DrawPicture(Image->rect(), seen, pictureFlags_, pictureProfile_);
    drawingPiece_ = false;
    Drawing = false;
}

long long CMessfeld2DPlot::ShownPictureKey() const
{
    const long long shown = Image ? Image->pixmap().cacheKey() : 0;
    return pieceKey_ != 0 && shown == pieceKey_ ? drawingKey_ : shown;
}

bool CMessfeld2DPlot::PaintPiece()
{
    const QPixmap held = Image->pixmap();
    if (pieceKey_ == 0 || held.cacheKey() != pieceKey_ || piece_ == Image->rect())
        return false;
    QPainter painter(Image);
    painter.drawPixmap(piece_.topLeft(), held);
    return true;
}

QImage CMessfeld2DPlot::WholePicture()
{
    if (!Image || pieceKey_ == 0)
        return {};
    if (piece_ == Image->rect() && Image->pixmap().cacheKey() == pieceKey_)
        return Image->pixmap().toImage();
    QImage whole = NewPicture(Image->size(), QImage::Format_RGB32);
    if (whole.isNull())
        return {};
    whole.fill(Image->palette().color(QPalette::Window));
    const bool drawing = Drawing;
    Drawing = true;
    drawingPiece_ = true;
    const bool drawn = DrawOnto(whole, QPoint(0, 0), Image->rect(), pictureFlags_, pictureProfile_);
    drawingPiece_ = false;
    Drawing = drawing;
    return drawn ? whole : QImage();
}

bool CMessfeld2DPlot::DrawOnto(QImage& picture, const QPoint& origin, const QRect& area, int flags,
                               CFarbProfil& profile)
{
    QPainter painter;
    if (picture.isNull() || !painter.begin(&picture))
        return false;
    const BusyCursor busy;
    painter.translate(-origin);
    painter.setBrush(Sheet ? Sheet->palette().color(QPalette::Window) : QColor(Qt::white));
    if (OwnerForm)
        painter.setFont(OwnerForm->font());
    QPainter* canvas = Canvas;
    Canvas = &painter;
    DrawOn(painter, area, true, flags, profile);
    Canvas = canvas;
    return true;
}

void CMessfeld2DPlot::DrawOn(QPainter& canvas, const QRect& target, bool imageDrawing, int flags,
                             CFarbProfil& profile)
{
    CMessfeld& field = *Messfeld;
    const PlotLengthUnit unit = Unit();
    const double u = unit.PerMillimetre;
    auto f = [&](double millimetres) { return FormatFloat(unit.Format, millimetres * u); };
    const QColor background = canvas.brush().color();
    UnitTextRect = QRect();
    RulerTextRects.clear();

    bool toScale = field.Consistent;
    if (imageDrawing) {
        unsigned error = 0;
        toScale = field.CheckConsistency(error);
    }
    // A field without a width or height has no scale to draw to.
    if (toScale && (field.Width <= 0 || field.Height <= 0 || Undefined(field.Width) || Undefined(field.Height)))
        toScale = false;
    // Nor has a map whose rulers leave a position out (a report page takes
    // any field as consistent to keep its aspect ratio): it is stretched,
    // and the mark of the missing position is never written as a length.
    if (toScale && (field.Type == MF_TYPE_2D || field.Type == MF_TYPE_2D_LAYERS)) {
        auto defined = [](const std::vector<int>& ruler, int count) {
            return static_cast<int>(ruler.size()) >= count
                && std::none_of(ruler.begin(), ruler.begin() + std::max(count, 0), Undefined);
        };
        toScale = defined(field.XRuler, field.Columns) && defined(field.YRuler, field.Rows);
    }
    if (!(flags & kPlotKeepBackground))
        canvas.fillRect(target, background);
    int left = target.left() + 1, top = target.top() + 1;
    int width = target.width() - 2, height = target.height() - 2;
    if (width <= 0 || height <= 0)
        return;

    PainterFontCanvas fontCanvas(canvas);
    CFontSizer sizer(fontCanvas);

    // Legend at the right.
    if (flags & kPlotLegend) {
        std::string sample = "0";
        for (size_t k = 1; k < profile.Entries.size(); ++k) {
            const std::string t = FormatFloatLabel("#.##", profile.Entries[k].Threshold);
            if (t.size() > sample.size())
                sample = t;
        }
        sample += "0000";
        const int n = std::max<int>(1, static_cast<int>(profile.Count));
        sizer.FitText(sample, width / 5, height / n);
        const int lw = TextWidth(canvas, sample);
        const int rowHeight = PicturePixels(TextHeight(canvas, sample) * 1.5);
        const int lh = std::min(rowHeight * n, height - 2);
        const int right = left + width;
        const int legendTop = top + (height - lh) / 2;
        QRect legend(QPoint(right - lw, legendTop), QPoint(right - 2 - 1, legendTop + lh - 1));
        DrawColorLegend(nullptr, profile, &legend, &canvas, &sizer);
        canvas.setBrush(background);
        width -= lw / 2 + lw + 2;
    }

    // The extent edits hold the field's extent and are as large as their
    // font and texts need.
    // A part drawn later leaves the edits as the drawing of the whole put them.
    const bool editsSet = imageDrawing && !drawingPiece_;
    if (editsSet && (field.Type == MF_TYPE_2D || field.Type == MF_TYPE_2D_LAYERS) && !(flags & kPlotKeepEdits))
        FillEditTexts(unit);
    else if (editsSet && field.Type == MF_TYPE_3D_POINTS)
        FillPointEditTexts(unit);
    if (editsSet)
        SizeEdits();
    const bool editsShown = imageDrawing && Sheet && EditLeft && !(flags & kPlotHideEdits);

    // Margins for rulers and edits.
    int v = 0, w = 0;
    if ((!(flags & kPlotHideEdits) && Image) || (!(flags & kPlotNoRulers) && toScale)) {
        if (Sheet) {
            if (toScale && !(flags & kPlotNoRulers)) {
                // At least the room the rulers take with a small font; more
                // where the numbers, the unit or the edits need it at the
                // font (and screen scale) drawn with: the numbers left of
                // the y axis, the unit under it clear of the first x edit or
                // number, the y edits left of the axis and the x edits under
                // the x axis.
                const int zw = TextWidth(canvas, "0"), uw = TextWidth(canvas, unit.Text);
                const int gap = std::max(2, zw / 2);
                // Each shape of a number measured once: a long ruler's
                // thousands of numbers have a few.
                CanvasTexts rulerTexts(canvas);
                int numbers = 0;
                for (const std::vector<int>* ruler : {&field.XRuler, &field.YRuler}) {
                    for (int value : *ruler) {
                        if (!Undefined(value))
                            numbers = std::max(numbers, rulerTexts.Width(f(value)));
                    }
                }
                const int ew = editsShown ? EditLeft->width() : 0, eh = editsShown ? EditLeft->height() : 0;
                v = std::max({80, 2 * (numbers + zw + gap), uw + std::max(numbers, ew) + 2 * gap, 2 * uw + 4 * gap,
                              2 * ew});
                w = std::max({40, 2 * (TextHeight(canvas, "0") + gap), 2 * (eh + 1)});
                // The map keeps at least half the picture.
                v = std::min(v, std::max(80, width / 2));
                w = std::min(w, std::max(40, height / 2));
            } else if (toScale) {
                v = 40, w = 20;
            } else if (EditLeft) {
                v = std::max(EditLeft->width(), TextWidth(canvas, unit.Text) + 2), w = EditLeft->height();
            }
        } else {
            std::string longest;
            for (int y : field.YRuler) {
                const std::string t = f(y);
                if (t.size() > longest.size())
                    longest = t;
            }
            // Room for the labels left of the y axis and below the x axis,
            // with the axis halfway: no more, so the map keeps its share.
            v = 2 * (TextWidth(canvas, longest) + 2 * TextWidth(canvas, "0"));
            w = 2 * (TextHeight(canvas, longest) * 3 / 2 + 2);
        }
    }
    MarginLeft = v;
    MarginBottom = w;
    for (QLineEdit* edit : {EditLeft, EditRight, EditTop, EditBottom}) {
        if (edit && !drawingPiece_)
            edit->setVisible(!(flags & kPlotHideEdits));
    }
    const QRect reached = ReachedPart(canvas, target);

    const int zeroWidth = TextWidth(canvas, "0");
    const int textHeight = TextHeight(canvas, "0");
    const QColor black(Qt::black);
    // Writes a ruler number or the unit on the background, and gives its
    // place; one that the canvas does not reach is only placed.
    auto write = [&](int x, int y, const std::string& t) {
        const QRect place(x, y, TextWidth(canvas, t), TextHeight(canvas, t));
        if (place.adjusted(-textHeight, -textHeight, textHeight, textHeight).intersects(reached))
            CanvasTextOut(canvas, x, y, t, &background);
        return place;
    };

    if (field.Type == MF_TYPE_2D || field.Type == MF_TYPE_2D_LAYERS) {
        ColumnPixels.clear();
        RowPixels.clear();
        const int columns = field.Columns, rows = field.Rows;
        // A single column or row of points has no cells between them.
        if (columns < 2 || rows < 2)
            return;
        // Grid column i and row j show the matrix's column and row through
        // the orientation; the rulers belong to the grid's positions and are
        // read in their own order, as the table shows them.
        auto matrixColumn = [&](int i) { return (field.Flags & 1) ? columns - 1 - i : i; };
        auto matrixRow = [&](int j) { return (field.Flags & 2) ? rows - 1 - j : j; };
        const QColor gridColour = (flags & kPlotPrinting) ? QColor(Qt::black) : QColor(Qt::gray);
        const bool grid = !(flags & kPlotNoGrid);

        std::vector<int> xs(static_cast<size_t>(columns)), ys(static_cast<size_t>(rows));
        const bool rulersFit = static_cast<int>(field.XRuler.size()) >= columns
            && static_cast<int>(field.YRuler.size()) >= rows;
        // To scale, where every ruler position lies within reach of the
        // picture (a report takes any field as consistent, whatever its
        // rulers hold); otherwise the map is stretched over the area.
        auto placeToScale = [&]() {
            const double fw = field.Width, fh = field.Height;
            double s = (width - v) / fw;
            QRect plotRect;
            if ((height - w) / fh >= s) {
                const int H = PicturePixels(fh * s + 0.5);
                const int middle = top + (height - w) / 2;
                plotRect = QRect(QPoint(left + v, middle - H / 2), QPoint(left + width, middle + H - H / 2));
            } else {
                s = (height - w) / fh;
                const int W = PicturePixels(fw * s + 0.5);
                const int centre = left + v + (width - v) / 2;
                plotRect = QRect(QPoint(centre - W / 2, top), QPoint(centre + W - W / 2, top + height - w));
            }
            const double x0 = field.XRuler[0], y0 = field.YRuler[0];
            for (int i = 0; i < columns; ++i)
                if (!PixelAt(plotRect.left(), std::fabs(field.XRuler[static_cast<size_t>(i)] - x0) * s, xs[static_cast<size_t>(i)]))
                    return false;
            for (int j = 0; j < rows; ++j)
                if (!PixelAt(plotRect.top(), std::fabs(field.YRuler[static_cast<size_t>(j)] - y0) * s, ys[static_cast<size_t>(j)]))
                    return false;
            PlotRect = plotRect;
            PlotRect.setBottom(ys.back()); // bottom = last row's y + 1 (exclusive)
            PlotRect.setRight(xs.back() - 1);
            PlaceEdits(1);
            return true;
        };
        const bool scaled = toScale && rulersFit && placeToScale();
        if (!scaled) {
            const double cw = static_cast<double>(width - v) / (columns - 1);
            const double ch = static_cast<double>(height - w) / (rows - 1);
            int xOffset = v, yOffset = 0;
            if (v == 0) {
                // The cells take their fractional share of the area, so the
                // map spans it whole however many cells share a pixel; what
                // is left of a pixel is split to both sides.
                xOffset = (width - PicturePixels((columns - 1) * cw - 0.5)) / 2;
                yOffset = (height - PicturePixels((rows - 1) * ch - 0.5)) / 2;
            } else {
                PlaceEdits(0);
                canvas.setPen(black);
                UnitTextRect = write(left, height - TextHeight(canvas, unit.Text), unit.Text);
            }
            for (int i = 0; i < columns; ++i)
                xs[static_cast<size_t>(i)] = (i == 0 ? 0 : PicturePixels(i * cw - 0.5)) + xOffset + left;
            for (int j = 0; j < rows; ++j)
                ys[static_cast<size_t>(j)] = (j == 0 ? 0 : PicturePixels(j * ch - 0.5)) + top + (v == 0 ? yOffset : 0);
        }

        // Cells. A cell between two columns or two rows drawn at the same
        // pixel covers no pixel: only the cells with an area are painted,
        // so a field of more points than the picture has pixels costs what
        // the picture's pixels do, and each pixel shows the cell that
        // covers it.
        auto withArea = [](const std::vector<int>& at) {
            std::vector<int> starts;
            for (std::size_t k = 0; k + 1 < at.size(); ++k)
                if (at[k + 1] != at[k])
                    starts.push_back(static_cast<int>(k));
            return starts;
        };
        // Only the cells the canvas reaches (the part of a large picture in
        // sight) are painted.
        auto reachedOf = [](std::vector<int> starts, const std::vector<int>& at, int from, int to) {
            std::erase_if(starts, [&](int k) {
                const int a = at[static_cast<std::size_t>(k)], b = at[static_cast<std::size_t>(k) + 1];
                return std::max(a, b) < from || std::min(a, b) > to;
            });
            return starts;
        };
        const std::vector<int> cellColumns = reachedOf(withArea(xs), xs, reached.left(), reached.right());
        const std::vector<int> cellRows = reachedOf(withArea(ys), ys, reached.top(), reached.bottom());
        CIsoBandCells cells(canvas, &profile);
        for (const int i : cellColumns) {
            const CDoubleVector* c0 = nullptr;
            const CDoubleVector* c1 = nullptr;
            const size_t mc0 = static_cast<size_t>(matrixColumn(i)), mc1 = static_cast<size_t>(matrixColumn(i + 1));
            if (mc0 < field.Values.size())
                c0 = &field.Values[mc0];
            if (mc1 < field.Values.size())
                c1 = &field.Values[mc1];
            auto at = [](const CDoubleVector* col, int row) {
                return col && static_cast<size_t>(row) < col->size() ? (*col)[static_cast<size_t>(row)] : MF_NO_VALUE;
            };
            const int x = xs[static_cast<size_t>(i)], x1 = xs[static_cast<size_t>(i) + 1];
            for (const int j : cellRows) {
                const int r0 = matrixRow(j), r1 = matrixRow(j + 1);
                const int y = ys[static_cast<size_t>(j)], y1 = ys[static_cast<size_t>(j) + 1];
                cells.Paint(x, y, x1 - x, y1 - y, at(c0, r0), at(c1, r0), at(c0, r1), at(c1, r1));
            }
        }
        // Grid lines, each where it leaves at least three pixels of the map
        // to the last one drawn (the outline always): the lines of points
        // closer than that would cover the cells and hide their colours.
        if (grid) {
            constexpr int GridGap = 4;
            canvas.setPen(gridColour);
            for (const size_t i : PositionsApart(xs, GridGap)) {
                const int x = xs[i];
                if (x >= reached.left() && x <= reached.right())
                    canvas.drawLine(x, ys.front(), x, ys.back() - 1 + (i + 1 == xs.size() ? 1 : 0));
            }
            for (const size_t j : PositionsApart(ys, GridGap)) {
                if (ys[j] >= reached.top() && ys[j] <= reached.bottom())
                    canvas.drawLine(xs.front(), ys[j], xs.back(), ys[j]);
            }
        }
        ColumnPixels = xs;
        RowPixels = ys;

        // Rulers.
        if (scaled && !(flags & kPlotNoRulers)) {
            canvas.setPen(black);
            canvas.setBrush(background);
            const int axisX = PlotRect.left() - v / 2;
            const int axisY = PlotRect.bottom() + 1 + w / 2;
            const int plotBottom = PlotRect.bottom() + 1;
            UnitTextRect = write(axisX - TextWidth(canvas, unit.Text) / 2, plotBottom + w / 2 + 1, unit.Text);
            canvas.drawLine(axisX, PlotRect.top(), axisX, plotBottom);
            canvas.drawLine(PlotRect.left(), axisY, PlotRect.right() + 1, axisY);
            // A tick for each row and column, where it stands clear of the
            // last one drawn (the ends always): thousands of rows in a few
            // pixels make a readable axis, not a black bar.
            // Only the ticks the canvas reaches are drawn.
            constexpr int TickGap = 3;
            for (const size_t j : PositionsApart(ys, TickGap))
                if (ys[j] >= reached.top() && ys[j] <= reached.bottom())
                    canvas.drawLine(axisX - (j == 0 ? zeroWidth : 0), ys[j], axisX + zeroWidth, ys[j]);
            for (const size_t i : PositionsApart(xs, TickGap)) {
                const bool end = i == 0 || i + 1 == xs.size();
                if (xs[i] >= reached.left() && xs[i] <= reached.right())
                    canvas.drawLine(xs[i], axisY - textHeight / 2, xs[i], axisY + (end ? textHeight / 2 : 0));
            }
            auto yText = [&](int j) { return f(field.YRuler[static_cast<size_t>(j)]); };
            CanvasTexts labelWidths(canvas);
            auto xText = [&](int i) { return f(field.XRuler[static_cast<size_t>(i)]); };
            // First and last labels; where the extent edits show, they
            // stand at the axes' ends instead and hold those values.
            const std::string firstY = yText(0), lastY = yText(rows - 1);
            // Kept inside the area: a plot lower than the bottom margin would
            // put it above.
            // A flat plot lifts it only as far as it must to clear the
            // last label, so both stay beside the rows they name.
            const int lastYTop = plotBottom - textHeight / 2;
            const int firstYTop = std::max(top, std::min(PlotRect.top(), lastYTop - textHeight));
            if (!editsShown) {
                RulerTextRects.push_back(write(axisX - zeroWidth - TextWidth(canvas, firstY), firstYTop, firstY));
                RulerTextRects.push_back(write(axisX - zeroWidth - TextWidth(canvas, lastY), lastYTop, lastY));
            }
            // Every label of an axis stands on the same side of it (left of
            // the y axis, below the x axis) and is written only where it
            // keeps clear of the labels already there; a scale tick at a
            // ruler value stands at the same place and does not write it
            // again.
            std::set<std::string> yWritten {firstY, lastY};
            TakenSpans yTaken;
            yTaken.Add(firstYTop, firstYTop + textHeight);
            yTaken.Add(lastYTop, lastYTop + textHeight);
            if (editsShown) {
                for (QLineEdit* edit : {EditTop, EditBottom}) {
                    const QRect place = EditPlace(edit);
                    yTaken.Add(place.top(), place.bottom() + 1);
                }
            }
            // A label is made only where it has room: thousands of rows
            // in a few pixels write a few of them.
            for (int j = 1; j + 1 < rows; ++j) {
                const int y = ys[static_cast<size_t>(j)] - textHeight / 2;
                if (y < top || !yTaken.Clear(y, y + textHeight))
                    continue;
                const std::string t = yText(j);
                RulerTextRects.push_back(write(axisX - zeroWidth - labelWidths.Width(t), y, t));
                yTaken.Add(y, y + textHeight);
                yWritten.insert(t);
            }
            const int gap = std::max(1, zeroWidth / 2);
            const std::string firstX = xText(0), lastX = xText(columns - 1);
            const int firstXLeft = PlotRect.left() - TextWidth(canvas, firstX) / 2;
            const int firstXEnd = firstXLeft + TextWidth(canvas, firstX);
            const int lastXLeft = std::max(PlotRect.right() + 1 - TextWidth(canvas, lastX), firstXEnd + gap);
            std::set<std::string> xWritten {firstX, lastX};
            TakenSpans xTaken;
            xTaken.Add(firstXLeft, firstXEnd);
            xTaken.Add(lastXLeft, lastXLeft + TextWidth(canvas, lastX));
            if (editsShown) {
                for (QLineEdit* edit : {EditLeft, EditRight}) {
                    const QRect place = EditPlace(edit);
                    xTaken.Add(place.left(), place.right() + 1);
                }
            } else {
                RulerTextRects.push_back(write(firstXLeft, axisY + 1, firstX));
                RulerTextRects.push_back(write(lastXLeft, axisY + 1, lastX));
            }
            for (int i = 1; i + 1 < columns; ++i) {
                const std::string t = xText(i);
                const int tw = labelWidths.Width(t);
                const int x = xs[static_cast<size_t>(i)] - tw / 2;
                if (xTaken.Clear(x - gap, x + tw + gap)) {
                    RulerTextRects.push_back(write(x, axisY + 1, t));
                    xTaken.Add(x, x + tw);
                    xWritten.insert(t);
                }
            }
            // Scale ticks in whole display units.
            // The ruler's span in 64 bits: positions at both ends of the
            // table's range lie further apart than an int holds.
            const auto span = [](const std::vector<int>& ruler) {
                return std::max<long long>(1, std::llabs(static_cast<long long>(ruler.back()) - ruler.front()));
            };
            const int plotHeight = plotBottom - PlotRect.top(), plotWidth = PlotRect.right() + 1 - PlotRect.left();
            const double s = PlotRect.height() > 0 && field.Height > 0 ? plotHeight / static_cast<double>(span(field.YRuler)) : 0;
            const double sx = field.Width > 0 ? plotWidth / static_cast<double>(span(field.XRuler)) : 0;
            const double y0 = field.YRuler.front();
            for (int k : ScaleTickValues(y0 * u, field.YRuler[static_cast<size_t>(rows - 1)] * u, unit.TickStep,
                                         ReadableTicks(plotHeight))) {
                const int y = PlotRect.top() + PicturePixels(std::fabs(k / u - y0) * s);
                canvas.drawLine(axisX - zeroWidth / 2, y, axisX, y);
                const std::string t = FormatFloat(unit.Format, k);
                const int ty = y - textHeight / 2;
                if (ty >= top && yTaken.Clear(ty, ty + textHeight) && !yWritten.count(t)) {
                    RulerTextRects.push_back(write(axisX - zeroWidth - TextWidth(canvas, t), ty, t));
                    yTaken.Add(ty, ty + textHeight);
                }
            }
            const double x0 = field.XRuler.front();
            for (int k : ScaleTickValues(x0 * u, field.XRuler[static_cast<size_t>(columns - 1)] * u, unit.TickStep,
                                         ReadableTicks(plotWidth))) {
                const int x = PlotRect.left() + PicturePixels(std::fabs(k / u - x0) * sx);
                canvas.drawLine(x, axisY - textHeight / 4, x, axisY + textHeight / 4);
                const std::string t = FormatFloat(unit.Format, k);
                const int tx = x - TextWidth(canvas, t) / 2;
                if (xTaken.Clear(tx - gap, tx + TextWidth(canvas, t) + gap) && !xWritten.count(t)) {
                    RulerTextRects.push_back(write(tx, axisY + textHeight / 4, t));
                    xTaken.Add(tx, tx + TextWidth(canvas, t));
                }
            }
        }

        // Values at the points.
        if ((flags & kPlotValues) && static_cast<int>(ColumnPixels.size()) == columns
            && static_cast<int>(RowPixels.size()) == rows) {
            sizer.Scale(0.8);
            const int th = TextHeight(canvas, "0");
            const int valueGap = std::max(1, TextWidth(canvas, "0") / 4);
            // The texts stand round the points, which may reach past the
            // picture: the places are kept for the points' extent and some
            // room round it.
            const int room = 8 * th;
            CanvasTexts texts(canvas);
            // The places are those of the whole picture. They are laid out in
            // stripes of rows as the stripes come into sight, and kept: a
            // part drawn later lays the stripes it reaches that are not laid
            // yet and writes the texts in its sight.
            if (!(drawingPiece_ || drawingParts_) || !valueTextsLaid_) {
                valueStripes_.clear();
                valueTextsLaid_ = false;
            }
            // The narrowest a finite value's text can be: its whole digits
            // (each is written, at least one; counted up to 15), and a
            // separator and a decimal where the value's hundredths lie
            // clearly away from a whole number, a second decimal where
            // they lie clearly away from a whole tenth, at the narrowest
            // digit's and separator's widths.
            // A place of that width that already meets a value written holds
            // no text of that value, so most points of a dense field are
            // passed over without formatting or measuring their text.
            int digitWidth = INT_MAX;
            for (char digit = '0'; digit <= '9'; ++digit)
                digitWidth = std::min(digitWidth, texts.Width(std::string(1, digit)));
            const int separatorWidth = std::min(texts.Width("."), texts.Width(","));
            const auto narrowest = [digitWidth, separatorWidth](double value) {
                // A value that is no number is written in letters.
                if (!std::isfinite(value))
                    return 0;
                const double size = std::fabs(value);
                int digits = 1;
                for (double power = 10; digits < 15 && size >= power; power *= 10)
                    ++digits;
                const double hundredths = size < 1e9 ? (size - std::floor(size)) * 100 : 0;
                const bool decimals = hundredths > 0.501 && hundredths < 99.499;
                const double pastTenth = hundredths - 10 * std::floor(hundredths / 10);
                const bool second = decimals && pastTenth > 0.501 && pastTenth < 9.499;
                return (digits + (decimals ? 1 : 0) + (second ? 1 : 0)) * digitWidth + (decimals ? separatorWidth : 0);
            };
            // Of the points drawn at one pixel only the first with a value
            // (columns first, then rows) is tried, in the order of their
            // columns and then rows: the texts of a field with more
            // points than the picture has pixels cost what the pixels do.
            const std::vector<int> columnRuns = PixelRuns(ColumnPixels), rowRuns = PixelRuns(RowPixels);
            // The narrowest text a point can have, a number's or a word's
            // for a value that is no number.
            const double infinity = std::numeric_limits<double>::infinity();
            const double nan = std::numeric_limits<double>::quiet_NaN();
            int bandWidth = digitWidth;
            for (const double word : {infinity, -infinity, nan, -nan})
                bandWidth = std::min(bandWidth, texts.Width(FormatFloat("0.##", word)));
            // The tops of the texts of the rows between the first and the
            // last, which stand with their middles at their points.
            std::vector<int> rowTops(rowRuns.size());
            for (std::size_t h = 0; h < rowRuns.size(); ++h)
                rowTops[h] = RowPixels[static_cast<std::size_t>(rowRuns[h])] - th / 2;
            const bool rowsDown = std::is_sorted(rowTops.begin(), rowTops.end());
            // The stripes: the rows whose points lie in one band of pixels,
            // at least four texts high, so that a stripe's texts keep clear
            // of those of the stripe after the next. The even stripes are
            // laid each alone, an odd one around the texts of the even ones
            // beside it: every stripe's places are the same in whatever
            // order the stripes come into sight. Rows that do not run down
            // the picture are one stripe.
            const int stripeRows = std::max(256, 4 * th);
            const int firstPixel = rowRuns.empty() ? 0 : RowPixels[static_cast<std::size_t>(rowRuns.front())];
            std::vector<std::size_t> stripeStarts {0};
            if (rowsDown) {
                for (std::size_t h = 1; h < rowRuns.size(); ++h) {
                    const long long stripe =
                        (static_cast<long long>(RowPixels[static_cast<std::size_t>(rowRuns[h])]) - firstPixel) / stripeRows;
                    while (static_cast<long long>(stripeStarts.size()) <= stripe)
                        stripeStarts.push_back(h);
                }
            }
            stripeStarts.push_back(rowRuns.size());
            const std::size_t stripes = stripeStarts.size() - 1;
            valueStripes_.resize(stripes);
            // The rows of pixels a stripe's texts can take: its points' rows
            // and a text's height round them.
            const auto stripeSpan = [&](std::size_t stripe) {
                const std::size_t from = stripeStarts[stripe], to = stripeStarts[stripe + 1];
                if (from == to)
                    return std::pair<int, int>(1, 0);
                // Rows running down: the stripe's first and last points;
                // otherwise the one stripe holds them all.
                const auto [low, high] =
                    rowsDown ? std::pair(RowPixels[static_cast<std::size_t>(rowRuns[from])],
                                         RowPixels[static_cast<std::size_t>(rowRuns[to - 1])])
                             : std::pair(*std::min_element(ys.begin(), ys.end()), *std::max_element(ys.begin(), ys.end()));
                return std::pair<int, int>(low - 2 * th, high + 2 * th);
            };
            const QRect pointsExtent =
                target.united(QRect(QPoint(*std::min_element(xs.begin(), xs.end()), ys.front()),
                                    QPoint(*std::max_element(xs.begin(), xs.end()), ys.back()))
                                  .normalized())
                    .adjusted(-room, -room, room, room);
            std::vector<char> found(rowRuns.size());
            const auto layStripe = [&](std::size_t stripe) {
                const std::size_t hBegin = stripeStarts[stripe], hEnd = stripeStarts[stripe + 1];
                std::vector<ValueText>& laid = valueStripes_[stripe].Texts;
                valueStripes_[stripe].Laid = true;
                if (hBegin == hEnd)
                    return;
                const auto [spanTop, spanBottom] = stripeSpan(stripe);
                QRect area = pointsExtent;
                if (stripes > 1) {
                    area.setTop(std::max(area.top(), spanTop - room));
                    area.setBottom(std::min(area.bottom(), spanBottom + room));
                }
                WrittenPlaces written(area);
                for (const std::size_t beside : {stripe - 1, stripe + 1}) {
                    if (stripe % 2 == 0 || beside >= stripes)
                        continue;
                    for (const ValueText& text : valueStripes_[beside].Texts)
                        if (text.Place.intersects(area))
                            written.Add(text.Place);
                }
                const std::size_t lastSkip = std::min(hEnd, rowRuns.size() - 1);
                for (std::size_t g = 0; g < columnRuns.size(); ++g) {
                    const int columnEnd = g + 1 < columnRuns.size() ? columnRuns[g + 1] : columns;
                    std::fill(found.begin() + static_cast<std::ptrdiff_t>(hBegin),
                              found.begin() + static_cast<std::ptrdiff_t>(hEnd), 0);
                    // The place of the narrowest text at this run's points,
                    // which the place of every text there holds (but at the
                    // first and last column, whose texts stand at one side).
                    const bool inner = columnRuns[g] > 0 && columnEnd < columns;
                    const int x = ColumnPixels[static_cast<std::size_t>(columnRuns[g])] - bandWidth / 2 - valueGap;
                    written.FollowBand(inner ? x : 1, inner ? x + bandWidth + 2 * valueGap - 1 : 0, th);
                    for (int i = columnRuns[g]; i < columnEnd; ++i) {
                        const std::size_t mc = static_cast<std::size_t>(matrixColumn(i));
                        const CDoubleVector* column = mc < field.Values.size() ? &field.Values[mc] : nullptr;
                        if (!column)
                            continue;
                        // The place of a text tw wide at the point.
                        const auto placeOf = [&](int j, int tw) {
                            int x = ColumnPixels[static_cast<size_t>(i)], y = RowPixels[static_cast<size_t>(j)];
                            x += i == 0 ? 1 : i == columns - 1 ? -tw : -tw / 2;
                            y += j == 0 ? 1 : j == rows - 1 ? -th : -th / 2;
                            return QRect(x - valueGap, y, tw + 2 * valueGap, th);
                        };
                        for (std::size_t h = hBegin; h < hEnd; ++h) {
                            if (found[h])
                                continue;
                            // The points whose texts would stand above the
                            // first place of the band that meets no text
                            // written are passed over unread: each text's
                            // place there meets one.
                            if (inner && rowsDown && h > 0 && h + 1 < rowRuns.size()) {
                                const int free = written.BandFreeFrom(rowTops[h]);
                                if (free > rowTops[h]) {
                                    const auto past =
                                        std::lower_bound(rowTops.begin() + static_cast<std::ptrdiff_t>(h) + 1,
                                                         rowTops.begin() + static_cast<std::ptrdiff_t>(lastSkip), free);
                                    h = static_cast<std::size_t>(past - rowTops.begin()) - 1;
                                    continue;
                                }
                            }
                            const int rowEnd = h + 1 < rowRuns.size() ? rowRuns[h + 1] : rows;
                            int j = rowRuns[h];
                            double value = MF_NO_VALUE;
                            for (; j < rowEnd; ++j) {
                                const std::size_t mr = static_cast<std::size_t>(matrixRow(j));
                                value = mr < column->size() ? (*column)[mr] : MF_NO_VALUE;
                                if (IsDefinedValue(value))
                                    break;
                            }
                            if (j == rowEnd)
                                continue;
                            found[h] = 1;
                            // A value that would run into a neighbour's is left
                            // out: every value shown can be read whole. Every
                            // text's place holds the place of the narrowest text
                            // the value can have, and that the place of no text
                            // at all: where these already meet a value written,
                            // the text is neither formatted nor measured (on a
                            // dense field most points are).
                            if (written.BandTaken(placeOf(j, 0).top(), th) || written.Overlaps(placeOf(j, narrowest(value))))
                                continue;
                            const std::string t = FormatFloat("0.##", value);
                            const QRect place = placeOf(j, texts.Width(t));
                            if (written.Overlaps(place))
                                continue;
                            written.Add(place);
                            laid.push_back({place, value});
                        }
                    }
                }
            };
            // The stripes whose texts can reach into the part drawn.
            for (std::size_t stripe = 0; stripe < stripes; ++stripe) {
                const auto [spanTop, spanBottom] = stripeSpan(stripe);
                if (spanBottom < reached.top() || spanTop > reached.bottom())
                    continue;
                if (stripe % 2 == 1)
                    for (const std::size_t beside : {stripe - 1, stripe + 1})
                        if (beside < stripes && !valueStripes_[beside].Laid)
                            layStripe(beside);
                if (!valueStripes_[stripe].Laid)
                    layStripe(stripe);
                for (const ValueText& value : valueStripes_[stripe].Texts) {
                    if (!value.Place.intersects(reached))
                        continue;
                    canvas.setPen(ValueTextColour(profile.GetColor(value.Value), flags & kPlotPrinting));
                    texts.Write(value.Place.left() + valueGap, value.Place.top(), FormatFloat("0.##", value.Value));
                }
            }
            valueTextsLaid_ = imageDrawing || drawingParts_;
            sizer.Scale(1.25);
            canvas.setBrush(background);
            canvas.setPen(black);
        }
    } else if (field.Type == MF_TYPE_3D_POINTS) {
        double s = 0;
        if (toScale) {
            s = (width - v) / static_cast<double>(field.Width);
            if ((height - w) / static_cast<double>(field.Height) < s)
                s = (height - w) / static_cast<double>(field.Height);
            const int H = PicturePixels(field.Height * s + 0.5), W = PicturePixels(field.Width * s + 0.5);
            if ((height - w) / static_cast<double>(field.Height) >= (width - v) / static_cast<double>(field.Width)) {
                const int middle = top + (height - w) / 2;
                PlotRect = QRect(QPoint(left + v, middle - H / 2), QPoint(left + width - 1, middle + H - H / 2 - 1));
            } else {
                const int centre = left + v + (width - v) / 2;
                PlotRect = QRect(QPoint(centre - W / 2, top), QPoint(centre + W - W / 2 - 1, top + height - w - 1));
            }
        } else {
            PlotRect = QRect(QPoint(left + v, top), QPoint(left + width - 1, top + height - w * 3 / 2 - 1));
        }
        PlaceEdits(toScale ? 2 : 3);
        const int plotLeft = PlotRect.left(), plotBottom = PlotRect.bottom() + 1, plotRight = PlotRect.right() + 1;
        canvas.setPen(black);
        UnitTextRect = write(plotLeft - v, plotBottom + w / 2 + 1, unit.Text);
        if (toScale) {
            canvas.drawLine(plotLeft - v / 3, PlotRect.top(), plotLeft - v / 2, PlotRect.top());
            canvas.drawLine(plotLeft - v / 2, PlotRect.top(), plotLeft - v / 2, plotBottom);
            canvas.drawLine(plotLeft - v / 2, plotBottom, plotLeft - v / 3, plotBottom);
            canvas.drawLine(plotLeft, plotBottom + w / 3, plotLeft, plotBottom + w / 2);
            canvas.drawLine(plotLeft, plotBottom + w / 2, plotRight, plotBottom + w / 2);
            canvas.drawLine(plotRight, plotBottom + w / 2, plotRight, plotBottom + w / 3);
            for (int k : ScaleTickValues(0, field.Height * u, unit.TickStep, ReadableTicks(plotBottom - PlotRect.top()))) {
                const int y = plotBottom - PicturePixels(k / u * s);
                canvas.drawLine(plotLeft - v / 2 - zeroWidth, y, plotLeft - v / 2, y);
                const std::string t = FormatFloat(unit.Format, k);
                RulerTextRects.push_back(
                    write(plotLeft - v / 2 - zeroWidth - 5 - TextWidth(canvas, t), y - textHeight / 2, t));
            }
            for (int k : ScaleTickValues(0, field.Width * u, unit.TickStep, ReadableTicks(plotRight - plotLeft))) {
                const int x = plotLeft + PicturePixels(k / u * s);
                canvas.drawLine(x, plotBottom + w / 2 - 2, x, plotBottom + w / 2 + 1);
                const std::string t = FormatFloat(unit.Format, k);
                RulerTextRects.push_back(write(x - TextWidth(canvas, t) / 2, plotBottom + w / 2 + 2, t));
            }
            const size_t points = std::min(field.XRuler.size(), field.YRuler.size());
            QPen guide(Qt::gray);
            guide.setStyle(Qt::DotLine);
            for (size_t i = 0; i < points; ++i) {
                if (Undefined(field.XRuler[i]) || Undefined(field.YRuler[i]))
                    continue;
                // A point beyond any picture is left out, as an undefined one.
                int x = 0, y = 0;
                if (!PixelAt(plotLeft, field.XRuler[i] * s, x) || !PixelAt(plotBottom - 1, -(field.YRuler[i] * s), y))
                    continue;
                canvas.setPen(guide);
                canvas.drawLine(x, plotBottom - 1, x, y);
                canvas.drawLine(x, y, plotLeft, y);
                const double mean = PointMeanValue(i < field.Values.size() ? field.Values[i] : CDoubleVector());
                const QColor colour = WindowsColour(profile.GetColor(mean));
                canvas.setPen(colour);
                canvas.setBrush(colour);
                canvas.drawEllipse(QRect(QPoint(x - 3, y - 3), QPoint(x + 2, y + 2)));
            }
        }
        canvas.setPen(Qt::gray);
        canvas.setBrush(Qt::NoBrush);
        canvas.drawRect(PlotRect);
    }
    canvas.setBrush(background);
    sizer.Restore();
}

void CMessfeld2DPlot::FillEditTexts(const PlotLengthUnit& unit)
{
    if (!EditLeft)
        return;
    const CMessfeld& field = *Messfeld;
    auto f = [&](double mm) { return FormatFloat(unit.Format, mm * unit.PerMillimetre); };
    const bool xUp = !field.XRuler.empty() && field.XRuler[0] == field.XOffset;
    const bool yDown = !field.YRuler.empty() && field.YRuler[0] == field.YOffset;
    auto atLeast = [&](size_t entries) {
        return ">=" + FormatFloat(unit.Format, (static_cast<double>(entries) * 10 - 10) / unit.Factor);
    };
    if (Undefined(field.XOffset))
        SetEditText(EditLeft, f(0));
    else
        SetEditText(xUp ? EditLeft : EditRight, f(field.XOffset));
    if (Undefined(field.Width) || Undefined(field.XOffset)) {
        SetEditText(EditRight, atLeast(field.XRuler.size()));
        SetEditRed(EditRight, true);
    } else {
        SetEditRed(EditRight, false);
        SetEditText(xUp ? EditRight : EditLeft, f(field.XOffset + field.Width));
    }
    if (Undefined(field.YOffset)) {
        SetEditText(EditTop, atLeast(field.YRuler.size()));
        SetEditRed(EditTop, true);
    } else {
        SetEditRed(EditTop, false);
        SetEditText(yDown ? EditTop : EditBottom, f(field.YOffset));
    }
    if (Undefined(field.Height) || Undefined(field.YOffset))
        SetEditText(EditBottom, f(0));
    else
        SetEditText(yDown ? EditBottom : EditTop, f(field.YOffset + field.Height));
}

void CMessfeld2DPlot::FillPointEditTexts(const PlotLengthUnit& unit)
{
    if (!EditLeft)
        return;
    const CMessfeld& field = *Messfeld;
    auto f = [&](double mm) { return FormatFloat(unit.Format, mm * unit.PerMillimetre); };
    for (QLineEdit* edit : {EditLeft, EditBottom}) {
        SetEditText(edit, "0");
        SetEditRed(edit, false);
        edit->setEnabled(false);
    }
    const bool noWidth = Undefined(field.Width), noHeight = Undefined(field.Height);
    SetEditText(EditRight, noWidth ? "??" : f(field.Width));
    SetEditRed(EditRight, noWidth);
    SetEditText(EditTop, noHeight ? "??" : f(field.Height));
    SetEditRed(EditTop, noHeight);
}

void CMessfeld2DPlot::PlaceEdits(int kind)
{
    if (!Sheet || !EditLeft || !Image || drawingPiece_)
        return;
    const int il = Image->x(), it = Image->y();
    const int ir = il + Image->width(), ib = it + Image->height();
    const int v = MarginLeft, w = MarginBottom;
    const QRect& p = PlotRect;
    const int pBottom = p.bottom() + 1, pRight = p.right() + 1;
    switch (kind) {
    case 0: // stretched map
        EditTop->move(il, it);
        EditBottom->move(il, ib - 2 * EditBottom->height());
        EditLeft->move(il + v, ib - EditLeft->height());
        EditRight->move(ir - EditRight->width(), ib - EditRight->height());
        break;
    case 1: // map to scale
    case 2: // points to scale
        EditTop->move(il + p.left() - v, it + std::min(p.top(), pBottom - w));
        EditBottom->move(il + p.left() - v, it + pBottom - w / 4);
        EditLeft->move(il + p.left() - v / 4, it + pBottom + w / 2 + 1);
        if (kind == 1)
            EditRight->move(il + std::max(pRight - EditRight->width(), p.left() + v / 2), it + pBottom + w / 2 + 1);
        else
            EditRight->move(il + std::max(pRight - v / 2, p.left() + v / 2) + 1, it + pBottom + w / 2 + 1);
        break;
    default: // points stretched
        EditTop->move(p.left() - v, it + std::min(p.top(), pBottom - w));
        EditBottom->move(p.left() - v, it + pBottom - w);
        EditLeft->move(il + p.left(), it + pBottom + 1);
        EditRight->move(il + pRight - v, it + pBottom + 1);
        break;
    }
}

void CMessfeld2DPlot::SizeEdits()
{
    if (!EditLeft)
        return;
    // As high as a line edit of the font is, as wide as the longest text
    // shows whole (at least 40 pixels): a font drawn larger, as at a screen
    // scale, gets larger edits, which the margins then make room for.
    const QFontMetrics metrics(EditLeft->font());
    const int frame = EditLeft->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
    int width = 40;
    for (QLineEdit* edit : {EditLeft, EditRight, EditTop, EditBottom})
        width = std::max(width, metrics.horizontalAdvance(edit->text() + QLatin1Char('0')) + frame);
    const int height = EditLeft->sizeHint().height();
    for (QLineEdit* edit : {EditLeft, EditRight, EditTop, EditBottom})
        edit->resize(width, height);
}

QRect CMessfeld2DPlot::EditPlace(const QLineEdit* edit)
{
    // A part drawn later keeps clear of the places the whole kept clear of,
    // wherever the picture has been scrolled since.
    const QLineEdit* edits[4] = {EditLeft, EditRight, EditTop, EditBottom};
    const std::size_t k = static_cast<std::size_t>(std::find(edits, edits + 4, edit) - edits);
    if (drawingPiece_ && k < 4)
        return editPlaces_[k];
    const QRect place = !edit || !Image || edit->isHidden() ? QRect() : edit->geometry().translated(-Image->pos());
    if (k < 4)
        editPlaces_[k] = place;
    return place;
}

void CMessfeld2DPlot::DimensionEditChange()
{
    // The plot's own text changes while drawing are no input, and keep the
    // colours the drawing gives the texts.
    if (Drawing || !EditLeft)
        return;
    const ExtentCheck check = CheckExtent();
    QLineEdit* edits[4] = {EditLeft, EditTop, EditRight, EditBottom};
    double* values[4] = {&EditedLeft, &EditedTop, &EditedRight, &EditedBottom};
    for (int i = 0; i < 4; ++i) {
        SetEditRed(edits[i], check.Refused[i]);
        if (check.Read[i])
            *values[i] = check.Values[i];
    }
    if (!check.Reason.empty())
        return;
    Changed = true;
    if (ChangeCallback)
        ChangeCallback(0);
}

CMessfeld2DPlot::ExtentCheck CMessfeld2DPlot::CheckExtent() const
{
    ExtentCheck check;
    const QLineEdit* edits[4] = {EditLeft, EditTop, EditRight, EditBottom};
    const double edited[4] = {EditedLeft, EditedTop, EditedRight, EditedBottom};
    const PlotLengthUnit unit = Unit();
    const double q = unit.Factor * 0.1;
    // Points start at 0 on both axes: their left and bottom edits show it.
    const bool fromZero = Messfeld && Messfeld->Type == MF_TYPE_3D_POINTS;
    auto quoted = [&](int i) {
        return "\"" + QuotedPiece(edits[i] ? GetText(edits[i]) : FloatToStr(edited[i])) + "\": ";
    };
    auto refuse = [&](int i, const std::string& reason) {
        check.Refused[i] = true;
        if (check.Reason.empty())
            check.Reason = reason;
    };
    // The edits are read left, top, right, bottom; the first text that is no
    // number ends the reading.
    for (int i = 0; i < 4; ++i) {
        const bool fixed = fromZero && (i == 0 || i == 3);
        check.Values[i] = fixed ? 0 : edited[i];
        if (!fixed && edits[i] && !TryStrToFloat(GetText(edits[i]), check.Values[i])) {
            refuse(i, quoted(i) + InterfaceText("Die Eingabe ist keine g\xFCltige Zahl.", "The input is not a valid number."));
            return check;
        }
        check.Read[i] = true;
    }
    // A negative end, or one beyond what a ruler holds, is no extent.
    for (int i = 0; i < 4; ++i) {
        if (check.Values[i] < 0)
            refuse(i, quoted(i) + InterfaceText("Die Position liegt unter 0.", "The position lies below 0."));
        else if (!RulerPosition(check.Values[i] * q, check.Positions[i]))
            refuse(i, RulerRangeText(edits[i] ? GetText(edits[i]) : FloatToStr(edited[i]), q, unit.Format));
    }
    // Two ends typed alike span nothing.
    for (const auto& [a, b] : {std::pair{0, 2}, std::pair{1, 3}}) {
        if (check.Values[a] == check.Values[b]) {
            refuse(a, quoted(a) + InterfaceText("Beide Enden liegen an derselben Stelle.",
                                                 "Both ends lie at the same place."));
            check.Refused[b] = true;
        }
    }
    return check;
}

bool CMessfeld2DPlot::RulersStorable()
{
    StoreError = CheckExtent().Reason;
    return StoreError.empty();
}

bool CMessfeld2DPlot::StoreRulersToField()
{
    const ExtentCheck check = CheckExtent();
    StoreError = check.Reason;
    if (!StoreError.empty())
        return false;
    CMessfeld& field = *Messfeld;
    // Each end a position from 0 to the largest a ruler holds: every
    // difference of two of them, and every point between, is one as well.
    const int left = check.Positions[0], top = check.Positions[1];
    const int right = check.Positions[2], bottom = check.Positions[3];
    if (field.Type == MF_TYPE_3D_POINTS) {
        const size_t points = std::min(field.XRuler.size(), field.YRuler.size());
        field.XOffset = 0;
        field.YOffset = 0;
        field.Width = right;
        field.Height = top;
        for (size_t i = 0; i < points; ++i) {
            field.Width = std::max(field.Width, field.XRuler[i]);
            field.Height = std::max(field.Height, field.YRuler[i]);
        }
        return true;
    }
    // A ruler from `from` to `to` over n points; a single point sits at `from`.
    auto rebuild = [](std::vector<int>& ruler, int n, int from, int to) {
        ruler.assign(static_cast<size_t>(std::max(n, 0)), from);
        if (n < 2)
            return;
        const double step = (static_cast<double>(to) - from) / (n - 1);
        for (int i = 1; i < n - 1; ++i)
            ruler[static_cast<size_t>(i)] = static_cast<int>(std::lround(from + i * step));
        ruler[static_cast<size_t>(n - 1)] = to;
    };
    // An axis from the two typed ends: the ruler runs from the first end's
    // point to the second's, up or down.
    auto store = [&](int first, int second, int& offset, int& size, std::vector<int>& ruler, int n) {
        offset = std::min(first, second);
        size = std::max(first, second) - offset;
        rebuild(ruler, n, first, second);
    };
    store(left, right, field.XOffset, field.Width, field.XRuler, field.Columns);
    store(top, bottom, field.YOffset, field.Height, field.YRuler, field.Rows);
    return true;
}
