#include "recording/LiveFieldImage.h"

#include "data/Messfeld.h"
#include "modules/DblVec.h"
#include "modules/FontSizer.h"
#include "modules/PainterFontCanvas.h"
#include "platform/FiniteStatistics.h"
#include "platform/Numbers.h"
#include "recording/RecordingState.h"
#include "views/IsoBandPainter.h"
#include "views/ViewPages.h"

#include <QLabel>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <string>

namespace {
// Windows colour values (red in the low byte).
constexpr int kGrey = 0x808080;
const QColor kFirstThird(0, 0, 255);
const QColor kSecondThird(0, 128, 128);
const QColor kLastThird(255, 0, 0);

QColor ButtonFace(const QLabel* label)
{
    return label->palette().color(QPalette::Button);
}
} // namespace

CLiveFieldImage::CLiveFieldImage(CRecordingState& recording, CViewPages& pages) : recording_(recording), pages_(pages)
{
}

bool CLiveFieldImage::Applies(const Settings& s) const
{
    const bool plot = s.Geometry.Visualisation == 1 || s.Geometry.Visualisation == 4 || s.Geometry.Visualisation == 5;
    return plot && s.Geometry.DimX >= 2 && s.Geometry.DimY >= 2;
}

CLiveFieldImage::Geometry CLiveFieldImage::Measure(const Settings& s, const QPixmap& picture) const
{
    Geometry g;
    g.cellWidth = picture.width() / (s.Geometry.DimX - 1);
    g.cellHeight = picture.height() / (s.Geometry.DimY - 1);
    g.xOffset = (picture.width() % (s.Geometry.DimX - 1)) / 2;
    g.yOffset = (picture.height() % (s.Geometry.DimY - 1)) / 2;
    // The recording's own ring (single files run through all its slots),
    // else the archive's three fields.
    g.ringLength = recording_.RingLength > 0 ? std::min(recording_.RingLength, CRecordingState::RingSlots)
                                             : 3 * (s.Geometry.DimX - s.Geometry.Overlap);
    g.newestRight = s.StartPoint == 2 || s.StartPoint == 3;
    g.firstAtBottom = s.StartPoint == 1 || s.StartPoint == 3;
    return g;
}

const CDblVec* CLiveFieldImage::Line(int k, const Geometry& g) const
{
    if (g.ringLength < 1)
        return nullptr;
    const int slot = CRecordingState::LineSlot(recording_.RingIndex, k, g.ringLength);
    if (slot < 0 || slot >= CRecordingState::RingSlots)
        return nullptr;
    return recording_.RingColumns[static_cast<size_t>(slot)].get();
}

int CLiveFieldImage::ColumnX(int column, const Settings& s, const Geometry& g) const
{
    const int position = g.newestRight ? s.Geometry.DimX - 2 - column : column;
    return position * g.cellWidth + g.xOffset;
}

void CLiveFieldImage::PaintLine(QPainter& canvas, QPainter& marks, int k, int layers, const Settings& s,
                                const Geometry& g)
{
    const CDblVec* newer = Line(k, g);
    const CDblVec* older = Line(k + 1, g);
    const int column = k - 1;
    const int x = ColumnX(column, s, g);
    if (newer && older) {
        const int groupSize = layers > 0 ? s.Geometry.DimY / (layers + 1) : 0;
        for (int j = 0; j + 1 < s.Geometry.DimY; ++j) {
            // A gap between the layers.
            if (groupSize > 0 && (j + 1) % groupSize == 0)
                continue;
            // A cell with a corner that lacks a value is painted too: the
            // painter shows it as the stored field's map shows such cells.
            const double n0 = newer->Get(j), n1 = newer->Get(j + 1);
            const double o0 = older->Get(j), o1 = older->Get(j + 1);
            const double left0 = g.newestRight ? o0 : n0, right0 = g.newestRight ? n0 : o0;
            const double left1 = g.newestRight ? o1 : n1, right1 = g.newestRight ? n1 : o1;
            const int row = g.firstAtBottom ? s.Geometry.DimY - 2 - j : j;
            const int y = row * g.cellHeight + g.yOffset;
            if (g.firstAtBottom)
                PaintIsoBandCell(canvas, x, y, g.cellWidth, g.cellHeight, left1, right1, left0, right0);
            else
                PaintIsoBandCell(canvas, x, y, g.cellWidth, g.cellHeight, left0, right0, left1, right1);
        }
    }
    // File marks: which third of the ring the line's slot lies in.
    const bool pausedAfterFile = recording_.FieldWritten
                                 && recording_.MonitorState.Requested == CRecordingState::StatePaused;
    // A ring without file thirds (single files) marks nothing.
    if (pausedAfterFile || recording_.MonitorState.Current == CRecordingState::StateStopped || recording_.RingMark2 <= 0)
        return;
    const int f = CRecordingState::LineSlot(recording_.RingIndex, k, g.ringLength);
    const int x1 = x;
    const int x2 = x + g.cellWidth;
    auto mark = [&](const QColor& colour, int y) {
        marks.setPen(colour);
        marks.drawLine(x1, y, x2, y);
        marks.drawLine(x1, y + 1, x2, y + 1);
    };
    // The archive's files take the slots from 0, RingMark1 and RingMark2 on,
    // each dim_x of them (the last one round the ring's end): a line is
    // marked for every file it goes into.
    if (f < recording_.RingMark1 + s.Geometry.Overlap)
        mark(kFirstThird, 0);
    if (f >= recording_.RingMark1 && f < recording_.RingMark2 + s.Geometry.Overlap)
        mark(kSecondThird, 3);
    if (f >= recording_.RingMark2 || f < s.Geometry.Overlap)
        mark(kLastThird, 6);
}

void CLiveFieldImage::ProcessLine(int k, const Settings& s, const Geometry& g)
{
    const CDblVec* line = Line(k, g);
    if (!line)
        return;
    for (int j = 0; j < s.Geometry.DimY; ++j) {
        const double value = line->Get(j);
        if (!IsDefinedValue(value))
            continue;
        pages_.CountColorClasses(value);
        if (recording_.LiveFieldMin == MF_NO_VALUE) {
            recording_.LiveFieldMin = recording_.LiveFieldMax = value;
            continue;
        }
        recording_.LiveFieldMin = std::min(recording_.LiveFieldMin, value);
        recording_.LiveFieldMax = std::max(recording_.LiveFieldMax, value);
    }
}

void CLiveFieldImage::DrawGridAndValues(QPainter& canvas, const Settings& s, const Geometry& g)
{
    // The mean of the line means of every line in view; a line's mean is
    // that of its readings, and a line without any has none.
    FiniteSum means;
    for (int k = 1; k <= s.Geometry.DimX; ++k) {
        const CDblVec* line = Line(k, g);
        if (!line)
            continue;
        FiniteSum readings;
        for (int j = 0; j < s.Geometry.DimY; ++j)
            if (IsDefinedValue(line->Get(j)))
                readings.Add(line->Get(j));
        if (readings.Count() > 0)
            means.Add(readings.Mean());
    }
    recording_.LiveFieldMean = means.Mean();

    if (s.RasterView > 0)
        DrawCellGrid(canvas, s.Geometry.DimX - 1, s.Geometry.DimY - 1, g.xOffset, g.yOffset, kGrey, 0, 0);
    if (s.ValueView < 1)
        return;
    PainterFontCanvas fontCanvas(canvas);
    CFontSizer sizer(fontCanvas);
    sizer.FitText("5000", g.cellWidth, g.cellHeight);
    canvas.setBrush(Qt::NoBrush);
    canvas.setPen(Qt::black);
    const QFontMetrics metrics(canvas.font());
    for (int k = 1; k <= s.Geometry.DimX; ++k) {
        const CDblVec* line = Line(k, g);
        if (!line)
            continue;
        const int position = g.newestRight ? s.Geometry.DimX - k : k - 1;
        for (int j = 0; j < s.Geometry.DimY; ++j) {
            const double value = line->Get(j);
            if (!IsDefinedValue(value))
                continue;
            const int row = g.firstAtBottom ? s.Geometry.DimY - 1 - j : j;
            // The whole part, in the general form where it has more than
            // fifteen digits.
            const std::string text = FormatFloat("0", std::trunc(value));
            canvas.drawText(position * g.cellWidth + g.xOffset, row * g.cellHeight + metrics.ascent(),
                            QString::fromStdString(text));
        }
    }
    sizer.Restore();
}

void CLiveFieldImage::PaintNewestLines(QPainter& canvas, QPixmap& marksPicture, int count, int layers, const Settings& s,
                                       const Geometry& g)
{
    QPainter marks(&marksPicture);
    // The range of this call's readings; none when all of them failed.
    recording_.LiveFieldMin = MF_NO_VALUE;
    recording_.LiveFieldMax = MF_NO_VALUE;
    for (int k = 1; k <= count; ++k) {
        PaintLine(canvas, marks, k, layers, s, g);
        ProcessLine(k, s, g);
    }
    // The oldest line in view makes no cell of its own but counts.
    ProcessLine(s.Geometry.DimX, s, g);
    DrawGridAndValues(canvas, s, g);
}

void CLiveFieldImage::ClearFileMarks()
{
    QPixmap marks = pages_.ImageFileSize->pixmap();
    if (marks.isNull())
        marks = QPixmap(std::max(pages_.ImageFileSize->width(), 1), std::max(pages_.ImageFileSize->height(), 1));
    marks.fill(ButtonFace(pages_.ImageFileSize));
    pages_.ImageFileSize->setPixmap(marks);
}

void CLiveFieldImage::DrawFieldImage(int layers, const Settings& s)
{
    if (layers >= 0)
        fullLayers_ = layers;
    if (!Applies(s))
        return;
    QPixmap picture = pages_.SingleImage->pixmap();
    if (picture.isNull())
        picture = QPixmap(std::max(pages_.SingleImage->width(), 1), std::max(pages_.SingleImage->height(), 1));
    picture.fill(ButtonFace(pages_.SingleImage));
    ClearFileMarks();
    recording_.LiveFieldMean = 0;
    const Geometry g = Measure(s, picture);
    if (recording_.RingLength < 1) {
        pages_.SingleImage->setPixmap(picture);
        return;
    }
    SetGridCellSize(g.cellWidth, g.cellHeight);
    QPixmap marksPicture = pages_.ImageFileSize->pixmap();
    {
        QPainter canvas(&picture);
        PaintNewestLines(canvas, marksPicture, s.Geometry.DimX - 1, fullLayers_, s, g);
    }
    pages_.SingleImage->setPixmap(picture);
    pages_.ImageFileSize->setPixmap(marksPicture);
}

void CLiveFieldImage::DrawLiveFieldImage(int code, const Settings& s)
{
    if (code >= 0)
        liveLayers_ = code;
    if (code == -2 || code == -3) {
        rememberedSlot_ = -1;
        newLines_ = -1;
        cache_ = QPixmap();
        if (code == -3) {
            QPixmap picture = pages_.SingleImage->pixmap();
            if (!picture.isNull()) {
                picture.fill(ButtonFace(pages_.SingleImage));
                pages_.SingleImage->setPixmap(picture);
            }
        }
        return;
    }
    // The picture follows the map's size: one made for another size (before
    // the page was laid out, or before the window was resized) is made anew
    // and every line in view painted on it.
    const QSize pictureSize(std::max(pages_.SingleImage->width(), 1), std::max(pages_.SingleImage->height(), 1));
    const bool resized = !cache_.isNull() && cache_.size() != pictureSize;
    if (cache_.isNull() || resized) {
        cache_ = QPixmap(pictureSize);
        cache_.fill(ButtonFace(pages_.SingleImage));
    }
    if (!Applies(s))
        return;
    ClearFileMarks();
    pages_.ImageFileSize->raise();
    recording_.LiveFieldMean = 0;
    const Geometry g = Measure(s, cache_);
    if (g.ringLength < 1)
        return;
    const int newest = recording_.RingIndex - 1;
    int n = newest;
    if (rememberedSlot_ >= 0) {
        n = newest - rememberedSlot_;
        if (n < 0)
            n += g.ringLength;
    }
    // A whole pass of the ring or more since the last drawing (a display
    // only once a pass, at a short period): the slots alone would count no
    // new line, yet every line in view is new.
    const long long taken = recording_.LinesTaken;
    const long long since = rememberedSlot_ >= 0 ? taken - rememberedTaken_ : taken - 1;
    if (since >= g.ringLength)
        n = s.Geometry.DimX - 1;
    rememberedSlot_ = newest < 0 ? newest + g.ringLength : newest;
    rememberedTaken_ = taken;
    // More new lines than columns (a long stall): every column is new.
    n = std::clamp(n, 0, s.Geometry.DimX - 1);
    if (resized)
        n = s.Geometry.DimX - 1;
    newLines_ = n;
    SetGridCellSize(g.cellWidth, g.cellHeight);
    QPixmap marksPicture = pages_.ImageFileSize->pixmap();
    {
        QPainter canvas(&cache_);
        const int keep = s.Geometry.DimX - 1 - n;
        if (n > 0 && keep > 0) {
            const QPixmap strip = g.newestRight ? cache_.copy(n * g.cellWidth + g.xOffset, 0, keep * g.cellWidth,
                                                              cache_.height())
                                                : cache_.copy(g.xOffset, 0, keep * g.cellWidth, cache_.height());
            canvas.drawPixmap(g.newestRight ? g.xOffset : n * g.cellWidth + g.xOffset, 0, strip);
        }
        // The columns of the new lines are painted anew.
        for (int k = 1; k <= n; ++k)
            canvas.fillRect(ColumnX(k - 1, s, g), 0, g.cellWidth, cache_.height(), ButtonFace(pages_.SingleImage));
        PaintNewestLines(canvas, marksPicture, n, liveLayers_, s, g);
    }
    pages_.SingleImage->setPixmap(cache_);
    pages_.ImageFileSize->setPixmap(marksPicture);
}
