// Painting a report element onto a canvas: the print view's sheet, a drag
// picture or the printer. One painter per kind; the element keeps a picture
// of itself between paintings where its options allow.
#include "reports/ElementPaint.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/PainterFontCanvas.h"
#include "platform/Fonts.h"
#include "platform/MessagePulse.h"
#include "platform/StringList.h"
#include "reports/ElementNumbers.h"
#include "views/CanvasText.h"
#include "views/Messfeld2DPlot.h"

#include <QImage>
#include <QFontMetrics>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// The outline of a rectangle as the canvas of the system draws it: the
// right and bottom edges are the last pixels inside.
void Frame(QPainter& canvas, const TRect& r)
{
    if (r.Width() > 0 && r.Height() > 0)
        canvas.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

void BlackPenClearBrush(QPainter& canvas)
{
    canvas.setPen(QPen(Qt::black, 0));
    canvas.setBrush(Qt::NoBrush);
}

// Display options are bits of Parameter1; an element without options (-1)
// has them all.
bool Bit(int parameter1, int bit) { return (parameter1 & bit) != 0; }
bool WantsWhite(int parameter1) { return Bit(parameter1, 1); }

// Elements with a white background (bit 1) fill their rectangle first.
void Background(QPainter& canvas, const TRect& rect, int parameter1)
{
    if (WantsWhite(parameter1))
        canvas.fillRect(ToQRect(rect), Qt::white);
}

// The least cell a 2D plot lays out in the canvas font, in its line
// heights, and the least scale of that font it is drawn in.
constexpr double kPlotTextWidths = 30.0;
constexpr double kPlotTextHeights = 22.0;
constexpr double kLeastTextScale = 0.5;
// A 2D plot of more cells than this is drawn onto a printer or a PDF file
// as a picture of at most this many pixels, in bands of this many rows.
constexpr long long kMapCellsAsShapes = 65536;
constexpr double kMapPicturePixels = 8e6;
constexpr int kMapBandRows = 128;

// Draws a picture into a rectangle. A picture shrunk onto fewer device
// pixels is scaled by averaging every pixel it covers first: drawn without,
// each device pixel takes one picture pixel and a diagram's one-pixel
// series line falls through between them.
void DrawPicture(QPainter& canvas, const QRect& target, const QImage& picture)
{
    if (picture.isNull() || target.isEmpty())
        return;
    const QRectF device = canvas.deviceTransform().mapRect(QRectF(target));
    const QSize size(std::max(1, qRound(device.width())), std::max(1, qRound(device.height())));
    if (size.width() >= picture.width() && size.height() >= picture.height()) {
        canvas.drawImage(target, picture);
        return;
    }
    canvas.save();
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, true);
    canvas.drawImage(QRectF(target), picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    canvas.restore();
}

} // namespace

TRect MarginRect(const TRect& rect, int marginIndex)
{
    const long long m = std::clamp(marginIndex, 0, 3);
    const long long width = rect.Width(), height = rect.Height();
    TRect content;
    content.Top = TRect::Clamp(rect.Top + m * height / 40);
    content.Left = TRect::Clamp(rect.Left + m * width / 40);
    content.Bottom = TRect::Clamp(content.Top + (20 - m) * height / 20);
    content.Right = TRect::Clamp(content.Left + (20 - m) * width / 20);
    return content;
}

int Plot2DDrawFlags(int parameter1)
{
    int flags = 3;
    if (!Bit(parameter1, 1))
        flags += 32;
    if (!Bit(parameter1, 2))
        flags += 8;
    if (!Bit(parameter1, 8))
        flags += 4;
    if (Bit(parameter1, 16))
        flags += 64;
    if (Bit(parameter1, 32))
        flags += 16;
    return flags + 32768;
}

bool PictureTarget(const TRect& outside, const TRect& target, int width, int height, bool keepAspect, TRect& placed)
{
    placed = target;
    if (!keepAspect)
        return true;
    if (height <= 0 || width <= 0 || outside.Height() <= 0)
        return false;
    const double a = static_cast<double>(width) / height;
    if (static_cast<double>(outside.Width()) / outside.Height() > a) {
        const int cx = target.Width() / 2 + target.Left;
        placed.Left = TruncToInt(cx - target.Height() * a * 0.5);
        placed.Right = TruncToInt(cx + target.Height() * a * 0.5);
    } else {
        const int cy = target.Height() / 2 + target.Top;
        placed.Top = TruncToInt(cy - target.Width() / (2 * a));
        placed.Bottom = TruncToInt(cy + target.Width() / (2 * a));
    }
    return true;
}

void DrawInBands(QPainter& canvas, int width, int height, CMessfeld2DPlot& plot, const std::function<void()>& draw)
{
    plot.BeginParts();
    for (int top = 0; top < height; top += kMapBandRows) {
        canvas.save();
        canvas.setClipRect(QRect(0, top, width, kMapBandRows));
        draw();
        canvas.restore();
        PulseMessages();
    }
    plot.EndParts();
}

int PropertyRows(int count, int columns)
{
    columns = std::max(1, columns);
    int rows = std::max(1, count / columns);
    if (count % columns > 0 && count > columns)
        ++rows;
    return rows;
}

bool CReportElement::Paint(QPainter& canvas, double, int, int marginIndex)
{
    if (!ReadData())
        return false;
    const TRect given = Rect;
    bool redraw = false;
    QPainter* target = &canvas;
    std::unique_ptr<QPainter> cachePainter;
    const bool cached = !PaintDirect && WantsWhite(Parameter1) && Kind != rekText && marginIndex == 0;
    if (cached) {
        const int width = std::max(1, Rect.Width());
        const int height = std::max(1, Rect.Height());
        if (!CachedBitmap) {
            CachedBitmap = std::make_unique<QImage>(width, height, QImage::Format_RGB32);
            CachedBitmap->fill(Qt::white);
            redraw = true;
        }
        if (NeedsRepaint)
            redraw = true;
        if (Resized) {
            const double aspect = static_cast<double>(width) / height;
            const double cachedAspect = static_cast<double>(CachedBitmap->width()) / CachedBitmap->height();
            if (std::fabs(aspect - cachedAspect) > 0.05 || CachedBitmap->width() != width
                || CachedBitmap->height() != height)
                redraw = true;
            if (redraw) {
                *CachedBitmap = QImage(width, height, QImage::Format_RGB32);
                CachedBitmap->fill(Qt::white);
            }
        }
        Rect = {0, 0, CachedBitmap->width(), CachedBitmap->height()};
        cachePainter = std::make_unique<QPainter>(CachedBitmap.get());
        cachePainter->setFont(canvas.font());
        cachePainter->setRenderHints(canvas.renderHints());
        target = cachePainter.get();
    } else {
        if (!WantsWhite(Parameter1))
            CachedBitmap.reset();
        redraw = true;
    }

    bool result = true;
    if (redraw) {
        Background(*target, Rect, Parameter1);
        ContentRect = MarginRect(Rect, marginIndex);
        switch (Kind) {
        case rekPlot2D:
            result = Paint2DPlot(*target);
            break;
        case rekTable:
            result = PaintTable(*target);
            break;
        case rekPlot3D:
        case rekPicture:
        case rekDiagramSection:
            result = PaintPicture(*target);
            break;
        case rekText:
            result = PaintTextBlock(*target);
            break;
        case rekSignature:
            result = PaintPropertiesBlock(*target);
            break;
        case rekDiagram:
        case rekLabel:
            break;
        default:
            result = false;
        }
    }
    if (!cachePainter) {
        PaintDirect = false;
    } else {
        cachePainter.reset();
        Rect = given;
        DrawPicture(canvas, ToQRect(Rect), *CachedBitmap);
    }
    if (result) {
        NeedsRepaint = false;
        Resized = false;
    }
    return result;
}

bool CReportElement::Paint2DPlot(QPainter& canvas)
{
    CMessfeld* field = Field();
    if (!field || (field->Type != 0 && field->Type != 2))
        return false;
    const QBrush brush = canvas.brush();
    const bool consistent = field->Consistent;
    // The plot writes its ruler labels on the brush's colour: the white of
    // the paper, also where the element has no background of its own (a
    // painter's empty brush reads as black and hid the labels in boxes).
    canvas.setBrush(Qt::white);
    field->Consistent = Bit(Parameter1, 4);
    const QRect cell = ToQRect(ContentRect);
    // The plot lays out its rulers, values and legend in the canvas font.
    // A cell too small for that layout gets the plot drawn as for a larger
    // cell of its shape and shrunk as a whole, so map, values, rulers and
    // legend keep their proportions; where the text would shrink below
    // half the font's size, values, rulers and legend are left out and the
    // map fills the cell.
    // on: the canvas drawn on, area: the cell on it.
    const auto drawPlot = [&](QPainter& on, const QRect& area, CMessfeld2DPlot& plot) {
        const int textHeight = std::max(1, QFontMetrics(on.font(), on.device()).height());
        const double fit = std::min({1.0, area.width() / (kPlotTextWidths * textHeight),
                                     area.height() / (kPlotTextHeights * textHeight)});
        int flags = Plot2DDrawFlags(Parameter1);
        if (fit < kLeastTextScale)
            flags = (flags & ~(kPlotValues | kPlotLegend)) | kPlotNoRulers;
        const double scale = fit < kLeastTextScale ? 1.0 : fit;
        const QRect target(0, 0, static_cast<int>(area.width() / scale), static_cast<int>(area.height() / scale));
        on.save();
        on.translate(area.topLeft());
        on.scale(scale, scale);
        plot.Draw(flags, nullptr, nullptr, &target);
        on.restore();
    };
    const QPaintEngine* engine = canvas.paintEngine();
    const long long cells = static_cast<long long>(field->Columns) * std::max(field->Rows, 1);
    if (engine && engine->type() != QPaintEngine::Raster && cells > kMapCellsAsShapes && !cell.isEmpty()) {
        // A printer or a PDF file keeps what is drawn as shapes, one for
        // each of a big field's cells: the plot is drawn as a picture of the
        // cell's pixels instead (of fewer where the device has more than
        // the picture's limit: a page-wide map at some 400 dpi), so that the
        // page costs what its pixels cost. It is drawn a band of rows at a
        // time, the window answering between them.
        const double share =
            std::min(1.0, std::sqrt(kMapPicturePixels / (static_cast<double>(cell.width()) * cell.height())));
        QImage picture(std::max(1, static_cast<int>(cell.width() * share)),
                       std::max(1, static_cast<int>(cell.height() * share)), QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        const QPaintDevice* device = canvas.device();
        constexpr double kInchesPerMetre = 39.37007874;
        picture.setDotsPerMeterX(static_cast<int>(device->logicalDpiX() * share * kInchesPerMetre));
        picture.setDotsPerMeterY(static_cast<int>(device->logicalDpiY() * share * kInchesPerMetre));
        {
            QPainter on(&picture);
            on.setFont(canvas.font());
            on.setPen(canvas.pen());
            on.setBrush(Qt::white);
            on.setRenderHints(canvas.renderHints());
            CMessfeld2DPlot plot(nullptr, &on, field);
            DrawInBands(on, picture.width(), picture.height(), plot, [&] { drawPlot(on, picture.rect(), plot); });
        }
        canvas.drawImage(QRectF(cell), picture);
    } else {
        CMessfeld2DPlot plot(nullptr, &canvas, field);
        drawPlot(canvas, cell, plot);
    }
    field->Consistent = consistent;
    canvas.setBrush(brush);
    return true;
}

bool CReportElement::PaintTable(QPainter& canvas)
{
    const TStringList* lines = Lines();
    if (!lines)
        return false;
    const int rows = lines->Count();
    std::vector<TStringList> cells(static_cast<std::size_t>(rows));
    int columns = 0;
    for (int r = 0; r < rows; ++r) {
        SplitString((*lines)[r], '|', cells[static_cast<std::size_t>(r)]);
        columns = std::max(columns, cells[static_cast<std::size_t>(r)].Count());
    }
    Background(canvas, Rect, Parameter1);
    // A table without lines or fields has nothing to lay out: only its frame.
    BlackPenClearBrush(canvas);
    if (rows == 0 || columns == 0) {
        if (Bit(Parameter1, 2))
            Frame(canvas, Rect);
        return true;
    }
    const double rowHeight = static_cast<double>(Rect.Height()) / rows;
    std::vector<int> characters(static_cast<std::size_t>(columns), 0);
    for (const TStringList& row : cells)
        for (int c = 0; c < row.Count(); ++c)
            characters[static_cast<std::size_t>(c)] =
                std::max(characters[static_cast<std::size_t>(c)], static_cast<int>(row[c].size()));
    int total = 0;
    for (int width : characters)
        total += width;

    PainterFontCanvas fonts(canvas);
    CFontSizer sizer(fonts);
    sizer.FitText(std::string(static_cast<std::size_t>(total), '0'), Rect.Width() - columns - 1,
                  TruncToInt(rowHeight));
    std::vector<int> pixels;
    int used = 0;
    for (int width : characters) {
        pixels.push_back(fonts.TextWidth(std::string(static_cast<std::size_t>(width), '0')));
        used += pixels.back();
    }
    const int gap = (Rect.Width() - used) / columns;

    BlackPenClearBrush(canvas);
    if (Bit(Parameter1, 2)) {
        Frame(canvas, Rect);
        for (int i = 1; i < rows; ++i) {
            const int y = Rect.Top + TruncToInt(i * rowHeight);
            canvas.drawLine(Rect.Left, y, Rect.Right - 1, y);
        }
    }
    for (int r = 0; r < rows; ++r) {
        const int y = Rect.Top + TruncToInt(r * rowHeight);
        int x = Rect.Left;
        const TStringList& row = cells[static_cast<std::size_t>(r)];
        for (int c = 0; c < columns; ++c) {
            if (c > 0) {
                x += pixels[static_cast<std::size_t>(c - 1)] + gap;
                if (Bit(Parameter1, 2) && r == 0)
                    canvas.drawLine(x, Rect.Top, x, Rect.Bottom - 1);
            }
            if (c < row.Count())
                CanvasTextOut(canvas, x + 1, y, row[c]);
        }
    }
    sizer.Restore();
    return true;
}

bool CReportElement::PaintPicture(QPainter& canvas)
{
    const QImage* picture = Picture();
    if (!picture)
        return false;
    Background(canvas, Rect, Parameter1);
    BlackPenClearBrush(canvas);
    TRect placed;
    if (!PictureTarget(Rect, ContentRect, picture->width(), picture->height(), Bit(Parameter1, 4), placed))
        return false;
    DrawPicture(canvas, ToQRect(placed), *picture);
    if (Bit(Parameter1, 2))
        Frame(canvas, placed);
    return true;
}

namespace {

// The pixel height of the canvas font's characters.
int CharacterHeight(QPainter& canvas)
{
    const int size = FontSize(canvas.font());
    if (size < 0)
        return -size;
    const int dpi = canvas.device() ? canvas.device()->logicalDpiY() : 96;
    return size * dpi / 72;
}

} // namespace

bool CReportElement::PaintTextBlock(QPainter& canvas)
{
    const TStringList* lines = Lines();
    if (!lines)
        return false;
    Background(canvas, Rect, Parameter1);
    BlackPenClearBrush(canvas);
    if (Bit(Parameter1, 2))
        Frame(canvas, Rect);

    // One word per item; chr(31) ends a line of the text.
    std::vector<std::string> words;
    for (int i = 0; i < lines->Count(); ++i) {
        std::string line = (*lines)[i];
        std::size_t start = 0;
        for (std::size_t blank = line.find(' '); blank != std::string::npos; blank = line.find(' ', start)) {
            words.push_back(line.substr(start, blank - start));
            start = blank + 1;
        }
        words.push_back(line.substr(start));
        words.emplace_back(1, '\x1F');
    }

    PainterFontCanvas fonts(canvas);
    CFontSizer sizer(fonts);
    // A line is a fifth higher than the characters; the font itself stays.
    const int characters = CharacterHeight(canvas);
    int lineHeight = std::max(1, characters + (10 * characters) / 50);
    const int width = Rect.Width() - 4;
    const std::size_t n = words.size();
    TextCut = false;
    for (int pass = 0; pass < 2; ++pass) {
        const bool drawing = pass == 1;
        int j = 1;
        std::size_t w = 0;
        while (w < n) {
            std::string text;
            while (w < n && fonts.TextWidth(text + words[w]) <= width) {
                if (words[w] == "\x1F") {
                    ++w;
                    break;
                }
                text += " " + words[w];
                ++w;
            }
            if (static_cast<long long>(j) * lineHeight >= Rect.Height() - 4) {
                if (sizer.FitText("0", Rect.Width(), (Rect.Height() - 4) / j)) {
                    lineHeight = std::max(1, CharacterHeight(canvas));
                    j = 1;
                    w = 0;
                    continue;
                }
                TextCut = drawing;
                if (drawing && !PaintDirect) {
                    // The text goes on beyond the block: marked on the screen only.
                    canvas.setPen(Qt::red);
                    CanvasTextOut(canvas, Rect.Left + 2, Rect.Top + 2 + (j - 1) * lineHeight, "\\/  \\/  \\/");
                    canvas.setPen(Qt::black);
                }
                break;
            }
            if (drawing)
                CanvasTextOut(canvas, Rect.Left + 2, Rect.Top + 2 + (j - 1) * lineHeight, text);
            ++j;
        }
    }
    sizer.Restore();
    return true;
}

bool CReportElement::PaintPropertiesBlock(QPainter& canvas)
{
    const CTextItemVector* items = Properties();
    if (!items)
        return false;
    Background(canvas, Rect, Parameter1);
    if (ExtraParameters.empty())
        ExtraParameters.push_back(1);
    const int columns = std::clamp(ExtraParameters[0], 1, MaxPropertyColumns);
    ExtraParameters[0] = columns;
    const int count = static_cast<int>(items->size());
    const int columnWidth = Rect.Width() / columns;
    const int rows = PropertyRows(count, columns);
    const int rowHeight = Rect.Height() / rows;

    PainterFontCanvas fonts(canvas);
    CFontSizer sizer(fonts);
    BlackPenClearBrush(canvas);
    const bool lines = Bit(Parameter1, 2);
    const bool valuesOnly = Bit(Parameter1, 4);
    if (lines) {
        Frame(canvas, Rect);
        for (int i = 1; i < rows; ++i)
            canvas.drawLine(Rect.Left, Rect.Top + i * rowHeight, Rect.Right - 1, Rect.Top + i * rowHeight);
        for (int i = 1; i < columns; ++i)
            canvas.drawLine(Rect.Left + i * columnWidth, Rect.Top, Rect.Left + i * columnWidth, Rect.Bottom - 1);
    }
    std::size_t longestValue = 0, longestCaption = 0;
    for (const CTextItem& item : *items) {
        longestValue = std::max(longestValue, item.Object.size());
        longestCaption = std::max(longestCaption, item.Text.size());
    }
    std::vector<int> passes;
    std::string sample;
    std::size_t captionDigits = 0;
    if (lines || columns > 1) {
        sample.assign(valuesOnly ? std::max(longestValue, longestCaption) : longestValue, '0');
        passes = valuesOnly ? std::vector<int>{1} : std::vector<int>{0, 1};
    } else {
        captionDigits = valuesOnly ? 1 : longestCaption;
        sample.assign(longestValue + captionDigits + 1, '0');
        passes = {2};
    }
    if (count > 0) {
        for (int pass : passes) {
            sizer.Restore();
            const int height = pass == 0 ? rowHeight / 5 : pass == 1 && !valuesOnly ? rowHeight * 2 / 3 : rowHeight;
            sizer.FitText(sample, columnWidth, height);
            const int cw = pass == 2 ? fonts.TextWidth(std::string(captionDigits, '0')) : 0;
            for (int i = 0; i < count; ++i) {
                const CTextItem& item = (*items)[static_cast<std::size_t>(i)];
                const int x = Rect.Left + (i % columns) * columnWidth + std::min(5, columnWidth * 2 / 36);
                const int y = Rect.Top + (i / columns) * rowHeight + std::min(5, rowHeight * 2 / 36);
                if (pass == 0)
                    CanvasTextOut(canvas, x, y, item.Text);
                else if (pass == 1)
                    CanvasTextOut(canvas, x, valuesOnly ? y : y + rowHeight / 3, item.Object);
                else if (valuesOnly)
                    CanvasTextOut(canvas, x, y, item.Object);
                else
                    CanvasTextOut(canvas, x + cw - fonts.TextWidth(item.Text), y, item.Text + ": " + item.Object);
            }
        }
    }
    sizer.Restore();
    BlackPenClearBrush(canvas);
    return true;
}
