// Painting elements onto an offscreen picture: margins, the 2D plot's
// flags, the cached picture, pictures kept in shape, tables, text blocks
// and properties blocks.
#include "platform/Fonts.h"
#include "platform/StringList.h"
#include "reports/ElementPaint.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <set>

namespace {

using ElementPaint = ReportTest;

// An element of a kind holding lines in memory.
std::unique_ptr<CReportElement> WithLines(const std::string& line, const std::vector<std::string>& lines)
{
    auto element = ElementOf(line);
    element->AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
    for (const std::string& text : lines)
        element->Lines()->Add(text);
    element->DataLoaded = true;
    return element;
}

int CountColour(const QImage& image, QRgb colour, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

struct Sheet {
    QImage image{400, 300, QImage::Format_RGB32};
    Sheet() { image.fill(qRgb(200, 200, 200)); }
};

TEST_F(ElementPaint, RulesOfMarginsFlagsPicturesAndRows)
{
    EXPECT_EQ(MarginRect({0, 0, 400, 200}, 2), (TRect{20, 10, 380, 190}));
    EXPECT_EQ(MarginRect({0, 0, 400, 200}, 0), (TRect{0, 0, 400, 200}));
    EXPECT_EQ(Plot2DDrawFlags(27), 32835);
    EXPECT_EQ(Plot2DDrawFlags(0), 32815);
    TRect placed;
    ASSERT_TRUE(PictureTarget({0, 0, 100, 100}, {0, 0, 100, 100}, 200, 100, true, placed));
    EXPECT_EQ(placed, (TRect{0, 25, 100, 75}));
    ASSERT_TRUE(PictureTarget({0, 0, 200, 100}, {0, 0, 200, 100}, 100, 100, true, placed));
    EXPECT_EQ(placed, (TRect{50, 0, 150, 100}));
    EXPECT_FALSE(PictureTarget({0, 0, 100, 100}, {0, 0, 100, 100}, 100, 0, true, placed));
    struct Rows {
        int count, columns, rows;
    };
    for (const Rows& r : {Rows{4, 3, 2}, Rows{2, 3, 1}, Rows{0, 1, 1}, Rows{7, 2, 4}, Rows{6, 3, 2}})
        EXPECT_EQ(PropertyRows(r.count, r.columns), r.rows) << r.count << " in " << r.columns;
}

TEST_F(ElementPaint, CachedPictureIsKeptUntilShapeOrMarkChanges)
{
    Sheet sheet;
    QPainter canvas(&sheet.image);
    auto table = WithLines("4|t||10|10|110|60|0|3", {"a|b", "c|d"});
    ASSERT_TRUE(table->Paint(canvas, 1.0, 100, 0));
    ASSERT_NE(table->CachedBitmap, nullptr);
    const QImage* cache = table->CachedBitmap.get();
    EXPECT_EQ(cache->size(), QSize(100, 50));
    EXPECT_FALSE(table->NeedsRepaint);
    // Not marked: the cache is drawn as it is, even after its lines change.
    table->CachedBitmap->fill(Qt::blue);
    ASSERT_TRUE(table->Paint(canvas, 1.0, 100, 0));
    EXPECT_EQ(sheet.image.pixel(50, 30), QColor(Qt::blue).rgb());
    // A small change of shape is redrawn too when the size changes.
    table->Rect = {10, 10, 112, 61};
    table->Resized = true;
    ASSERT_TRUE(table->Paint(canvas, 1.0, 100, 0));
    EXPECT_EQ(table->CachedBitmap->size(), QSize(102, 51));
    EXPECT_NE(sheet.image.pixel(50, 30), QColor(Qt::blue).rgb());
    // Painted directly without a white background, the cache goes.
    table->Parameter1 = 2;
    ASSERT_TRUE(table->Paint(canvas, 1.0, 100, 0));
    EXPECT_EQ(table->CachedBitmap, nullptr);
    // A text block is never cached.
    auto text = WithLines("32|t||10|100|200|200|0|3", {"hello"});
    ASSERT_TRUE(text->Paint(canvas, 1.0, 100, 0));
    EXPECT_EQ(text->CachedBitmap, nullptr);
    // Content that can't be loaded draws nothing.
    auto missing = ElementOf("32|t|resource0001.txt|0|0|10|10|0|3", "/missing/");
    EXPECT_FALSE(missing->Paint(canvas, 1.0, 100, 0));
}

TEST_F(ElementPaint, FieldsOfTwoDimensionsOnlyAreDrawnAsColourMaps)
{
    for (int type : {0, 1}) {
        Sheet sheet;
        QPainter canvas(&sheet.image);
        canvas.setFont(MakeFont("Arial", 8));
        // Rulers only: no background of its own, painted straight on the sheet.
        auto plot = ElementOf("1|plot||0|0|300|200|0|2");
        auto* field = new CMessfeld;
        MakeField(*field);
        field->Type = type;
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        const bool drawn = plot->Paint(canvas, 1.0, 100, 0);
        EXPECT_EQ(drawn, type == 0);
        EXPECT_FALSE(field->Consistent); // given back as it was
        EXPECT_EQ(plot->NeedsRepaint, type != 0);
        canvas.end();
        int drawnPixels = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                drawnPixels += sheet.image.pixel(x, y) != qRgb(200, 200, 200);
        EXPECT_EQ(drawnPixels > 0, type == 0);
    }
}

// A 2D plot with rulers, values and legend in a cell too small for its
// layout in the page font: drawn in cells of one shape, map, rulers, values
// and legend scale together with the cell; in a narrow raster cell, where
// its texts could not be read, the map fills the cell.
TEST_F(ElementPaint, A2DPlotScalesWithItsCellAndLeavesOutWhatCannotBeRead)
{
    // The share of the cell that the colour map covers.
    const auto mapShare = [](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(qRgb(200, 200, 200));
        QPainter canvas(&image);
        canvas.setFont(MakeFont("Arial", 9));
        auto plot = ElementOf("1|plot||0|0|" + std::to_string(width) + "|" + std::to_string(height) + "|0|55");
        auto* field = new CMessfeld;
        MakeField(*field);
        field->SetDimensions(100, 100, 0, 0);
        field->ColorProfile.AutoScale(1, 4, 0x0000FF, 0xFF0000);
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        plot->PaintDirect = true;
        EXPECT_TRUE(plot->Paint(canvas, 1.0, 100, 0));
        canvas.end();
        int coloured = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QColor colour(image.pixel(x, y));
                coloured += colour.hsvSaturation() > 80 && colour.value() > 60;
            }
        return static_cast<double>(coloured) / (width * height);
    };
    const double smaller = mapShare(261, 191), larger = mapShare(348, 255);
    EXPECT_GT(smaller, 0.1);
    EXPECT_NEAR(smaller, larger, 0.03) << "one layout, shrunk as a whole";
    EXPECT_GT(mapShare(130, 162), 0.6) << "the narrow cell shows the map, not margins";
}

// A map of 2000 x 3 points on a report page, where its grid is black: in a
// small raster cell and in a cell as wide as a page the columns stand less
// than a pixel apart, and the map shows its colour, not a black bar.
TEST_F(ElementPaint, A2DPlotOfThousandsOfColumnsShowsItsColoursNotItsGrid)
{
    for (const QSize cell : {QSize(160, 120), QSize(700, 500)}) {
        SCOPED_TRACE(std::to_string(cell.width()) + " x " + std::to_string(cell.height()));
        QImage image(cell, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter canvas(&image);
        canvas.setFont(MakeFont("Arial", 9));
        // White background, rulers, true to the geometry, grid.
        auto plot = ElementOf("1|plot||0|0|" + std::to_string(cell.width()) + "|" + std::to_string(cell.height())
                              + "|0|15");
        auto* field = new CMessfeld;
        field->Init(MF_TYPE_2D, 2000, 3, 1, nullptr, false);
        for (auto& column : field->Values)
            std::fill(column.begin(), column.end(), 2.0);
        field->SelectLayer(field->CurrentLayerIndex);
        field->SetDimensions(19990, 10000, 0, 0);
        field->ColorProfile.AutoScale(1, 4, 0x0000FF, 0xFF0000);
        const int colour = field->ColorProfile.GetColor(2.0);
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        plot->PaintDirect = true;
        ASSERT_TRUE(plot->Paint(canvas, 1.0, 100, 0));
        canvas.end();
        const QRgb map = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        const QRect all(QPoint(0, 0), cell);
        const int coloured = CountColour(image, map, all), black = CountColour(image, qRgb(0, 0, 0), all);
        // A grid line at most every fourth pixel, the rulers and the frame.
        EXPECT_GT(coloured, 2 * black) << "the map's colour, not the grid's black";
        EXPECT_GT(coloured, cell.width() * cell.height() / 10);
    }
}

// A stretched map (no kept proportions, no rulers, legend at the right) of
// a field with a low left half and a high right half fills its element at
// any size of the field, cells of many pixels or far under one: both
// halves show side by side from edge to edge, and the legend stands clear
// to the right of the map.
TEST_F(ElementPaint, AStretchedMapFillsItsElementAtAnySizeOfTheField)
{
    constexpr int kWidth = 300, kHeight = 200;
    for (const QSize size : {QSize(12, 8), QSize(600, 500), QSize(2000, 3)}) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        auto plot = ElementOf("1|plot||0|0|" + std::to_string(kWidth) + "|" + std::to_string(kHeight) + "|0|33");
        auto* field = new CMessfeld;
        field->Init(MF_TYPE_2D, size.width(), size.height(), 1, nullptr, false);
        for (int c = 0; c < size.width(); ++c)
            std::fill(field->Values[c].begin(), field->Values[c].end(), c < size.width() / 2 ? 1.0 : 4.0);
        field->SelectLayer(field->CurrentLayerIndex);
        field->ColorProfile.AutoScale(1, 4, 0x0000FF, 0xFF0000);
        const auto rgb = [](int colour) { return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF); };
        const QRgb low = rgb(field->ColorProfile.GetColor(1.0)), high = rgb(field->ColorProfile.GetColor(4.0));
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        plot->PaintDirect = true;
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter canvas(&image);
            canvas.setFont(MakeFont("Arial", 9));
            ASSERT_TRUE(plot->Paint(canvas, 1.0, 100, 0));
        }
        // Along the middle row: the low half from the left edge, the high
        // half right after it and as wide.
        const int middle = kHeight / 2;
        int lowFrom = -1, lowTo = -1, highFrom = -1, highTo = -1;
        for (int x = 0; x < kWidth; ++x) {
            const QRgb pixel = image.pixel(x, middle);
            if (pixel == low && lowFrom < 0)
                lowFrom = x;
            if (pixel == low && highFrom < 0)
                lowTo = x;
            if (pixel == high && lowTo >= 0 && (highFrom < 0 || highTo == x - 1))
                highTo = x, highFrom = highFrom < 0 ? x : highFrom;
        }
        ASSERT_GE(lowTo, 0) << "the low half shows";
        ASSERT_GE(highTo, 0) << "the high half shows";
        EXPECT_LE(lowFrom, 2);
        EXPECT_LT(highFrom - lowTo, kWidth / 8) << "at most a cell of colours between the halves";
        EXPECT_NEAR(highTo - highFrom, lowTo - lowFrom, 3) << "both halves take their share";
        EXPECT_GT(highTo - lowFrom, kWidth / 2) << "the map takes most of the element";
        // From the top edge to the bottom edge.
        for (const int x : {lowFrom + 1, highTo - 1}) {
            int coloured = 0;
            for (int y = 0; y < kHeight; ++y)
                coloured += image.pixel(x, y) == low || image.pixel(x, y) == high;
            EXPECT_GE(coloured, kHeight - 4) << "column " << x;
        }
        // The legend right of the map: colour fields of the profile, and its
        // numbers written dark.
        std::set<QRgb> colours;
        int dark = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = highTo + 2; x < kWidth; ++x) {
                const QRgb pixel = image.pixel(x, y);
                dark += QColor(pixel).value() < 100;
                if (QColor(pixel).hsvSaturation() > 200)
                    colours.insert(pixel);
            }
        EXPECT_GE(colours.size(), 3u) << "the legend's colours show";
        EXPECT_GT(dark, 20) << "the legend's numbers show";
    }
}

// A page that keeps the texts written on it, each with the place it takes
// on the page, and draws nothing else.
class TextPage : public QPaintDevice {
public:
    struct Text {
        std::string text;
        QRectF place;
    };
    TextPage(int width, int height) : width_(width), height_(height), engine_(*this) {}
    QPaintEngine* paintEngine() const override { return &engine_; }
    std::vector<Text> texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return width_;
        case PdmHeight: return height_;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextPage& page) : QPaintEngine(AllFeatures), page_(page) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override
        {
            const QFontMetricsF metrics(item.font(), &page_);
            const QRectF place(p.x(), p.y() - metrics.ascent(), metrics.horizontalAdvance(item.text()),
                               metrics.ascent() + metrics.descent());
            page_.texts.push_back({item.text().toStdString(), painter()->transform().mapRect(place)});
        }
        Type type() const override { return User; }

    private:
        TextPage& page_;
    };
    int width_, height_;
    mutable Engine engine_;
};

// A map of 10 x 4 positions in a raster cell of a report page, as a report
// of half-page cells shows it: its cell values never run into each other,
// the y ruler's labels all stand left of the axis, and the map takes its
// share of the cell, whatever the cell's size.
TEST_F(ElementPaint, A2DPlotInARasterCellKeepsItsValuesAndRulersReadable)
{
    const auto makePlot = [](int width, int height) {
        auto plot = ElementOf("1|plot||0|0|" + std::to_string(width) + "|" + std::to_string(height) + "|0|55");
        auto* field = new CMessfeld;
        field->Init(0, 10, 4, 1, nullptr, false);
        for (int c = 0; c < 10; ++c) {
            field->XRuler[c] = c * 100;
            for (int r = 0; r < 4; ++r)
                field->Values[c][r] = 1160 + 200 * c + 100 * r;
        }
        for (int r = 0; r < 4; ++r)
            field->YRuler[r] = r * 100;
        field->SelectLayer(field->CurrentLayerIndex);
        field->SetDimensions(900, 300, 0, 0);
        field->ColorProfile.AutoScale(1160, 3360, 0x0000FF, 0xFF0000);
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        plot->PaintDirect = true;
        return plot;
    };
    struct Cell {
        int width, height;
        const char* name;
    };
    for (const Cell& cell : {Cell{370, 520, "half a portrait page"}, Cell{520, 370, "half a landscape page"},
                             Cell{261, 191, "a quarter raster cell"}, Cell{700, 500, "a whole page"}}) {
        SCOPED_TRACE(cell.name);
        TextPage page(cell.width, cell.height);
        {
            QPainter canvas(&page);
            canvas.setFont(MakeFont("Arial", 9));
            EXPECT_TRUE(makePlot(cell.width, cell.height)->Paint(canvas, 1.0, 100, 0));
        }
        std::vector<QRectF> values, yLabels;
        double mapLeft = cell.width;
        for (const TextPage::Text& text : page.texts)
            if (text.text.find_first_not_of("0123456789") == std::string::npos) {
                values.push_back(text.place);
                mapLeft = std::min(mapLeft, text.place.left() - 1);
            }
        ASSERT_GE(values.size(), 4u) << "values are shown";
        int overlaps = 0;
        for (size_t a = 0; a < values.size(); ++a)
            for (size_t b = a + 1; b < values.size(); ++b)
                overlaps += values[a].intersects(values[b]);
        EXPECT_EQ(overlaps, 0) << "values run into each other";
        for (const TextPage::Text& text : page.texts)
            if (text.text.find('.') != std::string::npos && text.place.right() < mapLeft)
                yLabels.push_back(text.place);
        ASSERT_GE(yLabels.size(), 2u);
        double leftmost = yLabels.front().right(), rightmost = leftmost;
        for (const QRectF& label : yLabels)
            leftmost = std::min(leftmost, label.right()), rightmost = std::max(rightmost, label.right());
        EXPECT_LE(rightmost - leftmost, 1.0) << "the y labels stand on one side of the axis";

        // The map, drawn to scale three times as wide as high, spans most
        // of the cell's width.
        QImage image(cell.width, cell.height, QImage::Format_RGB32);
        image.fill(qRgb(200, 200, 200));
        {
            QPainter canvas(&image);
            canvas.setFont(MakeFont("Arial", 9));
            EXPECT_TRUE(makePlot(cell.width, cell.height)->Paint(canvas, 1.0, 100, 0));
        }
        int mapColumns = 0;
        for (int x = 0; x < cell.width; ++x) {
            int coloured = 0;
            for (int y = 0; y < cell.height; ++y) {
                const QColor colour(image.pixel(x, y));
                coloured += colour.hsvSaturation() > 80 && colour.value() > 60;
            }
            mapColumns += coloured > cell.height / 20;
        }
        EXPECT_GT(static_cast<double>(mapColumns) / cell.width, 0.62) << "the map uses its share of the cell";
    }
}

// Whether a solid black square of side pixels lies anywhere in the picture
// (text strokes and grid lines are thinner).
bool HasBlackSquare(const QImage& image, int side)
{
    for (int y = 0; y + side <= image.height(); ++y)
        for (int x = 0; x + side <= image.width(); ++x) {
            bool black = true;
            for (int dy = 0; dy < side && black; ++dy)
                for (int dx = 0; dx < side && black; ++dx)
                    black = image.pixel(x + dx, y + dy) == qRgb(0, 0, 0);
            if (black)
                return true;
        }
    return false;
}

TEST_F(ElementPaint, RulerLabelsOfATransparentPlotAreTextNotBlackBoxes)
{
    // Rulers shown (2), drawn to scale (4), no white background of its own (1):
    // straight onto the white page, for the print view's cache as for the
    // printer.
    for (bool direct : {false, true}) {
        SCOPED_TRACE(direct ? "printed" : "on the sheet");
        QImage page(400, 300, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter canvas(&page);
        const QFont font = MakeFont("Arial", 10);
        canvas.setFont(font);
        ASSERT_TRUE(QFontMetrics(font).inFont(QChar('0'))) << "no font that draws digits";
        auto plot = ElementOf("1|plot||0|0|400|300|0|6");
        auto* field = new CMessfeld;
        MakeField(*field);
        field->SetDimensions(100, 100, 0, 0);
        plot->AdoptContent(ReportContent::OfField(std::unique_ptr<CMessfeld>(field)));
        plot->DataLoaded = true;
        plot->PaintDirect = direct;
        ASSERT_TRUE(plot->Paint(canvas, 1.0, 100, 0));
        canvas.end();
        EXPECT_FALSE(HasBlackSquare(page, 6));
        int black = 0;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                black += qGray(page.pixel(x, y)) < 64;
        EXPECT_GT(black, 0) << "the rulers and their labels are drawn";
    }
}

TEST_F(ElementPaint, PicturesKeepTheirShapeInsideTheirRectangle)
{
    Sheet sheet;
    QPainter canvas(&sheet.image);
    auto element = ElementOf("16|p||0|0|100|100|0|4");
    auto* picture = new QImage(200, 100, QImage::Format_RGB32);
    picture->fill(Qt::red);
    element->AdoptContent(ReportContent::OfPicture(std::unique_ptr<QImage>(picture)));
    element->DataLoaded = true;
    ASSERT_TRUE(element->Paint(canvas, 1.0, 100, 0));
    canvas.end();
    EXPECT_EQ(CountColour(sheet.image, QColor(Qt::red).rgb(), QRect(0, 0, 100, 100)), 100 * 50);
    EXPECT_EQ(sheet.image.pixel(50, 10), qRgb(200, 200, 200));
    EXPECT_EQ(sheet.image.pixel(50, 50), QColor(Qt::red).rgb());
}

// A diagram's picture shrunk onto the page keeps its one-pixel series
// line: every column of the drawn curve still shows it.
TEST_F(ElementPaint, AShrunkDiagramPictureKeepsItsOnePixelLine)
{
    auto* picture = new QImage(2595, 1242, QImage::Format_RGB32);
    picture->fill(Qt::white);
    {
        QPainter pen(picture);
        pen.setPen(QPen(Qt::blue, 1));
        QPoint last(0, 621);
        for (int x = 1; x < picture->width(); ++x) {
            const QPoint next(x, 621 + static_cast<int>(500 * std::sin(x / 300.0)));
            pen.drawLine(last, next);
            last = next;
        }
    }
    auto element = ElementOf("128|d||0|0|260|124|0|0");
    element->AdoptContent(ReportContent::OfPicture(std::unique_ptr<QImage>(picture)));
    element->DataLoaded = true;
    Sheet sheet;
    QPainter canvas(&sheet.image);
    ASSERT_TRUE(element->Paint(canvas, 1.0, 100, 0));
    canvas.end();
    int columnsWithoutLine = 0;
    for (int x = 1; x < 259; ++x) {
        bool line = false;
        for (int y = 0; y < 124 && !line; ++y) {
            const QColor colour(sheet.image.pixel(x, y));
            line = colour.blue() > colour.red() + 8;
        }
        columnsWithoutLine += !line;
    }
    EXPECT_EQ(columnsWithoutLine, 0);
}

TEST_F(ElementPaint, TextBlocksWrapShrinkAndMarkWhatDoesNotFit)
{
    const QFont font = MakeFont("Arial", 10);
    ASSERT_TRUE(QFontMetrics(font).inFont(QChar('W')));
    const std::string longText =
        "Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore";
    std::string endless;
    for (int i = 0; i < 60; ++i)
        endless += longText + " ";
    struct Case {
        const std::string* text;
        bool direct;
        bool cut;
    };
    const Case cases[] = {
        {&longText, false, false}, // fits after wrapping and shrinking
        {&endless, false, true},   // can't fit even the smallest font: marked
        {&endless, true, true},    // printed: cut too, but not marked
    };
    QImage screen, printed;
    for (const Case& c : cases) {
        Sheet sheet;
        QPainter canvas(&sheet.image);
        canvas.setFont(font);
        auto text = WithLines("32|t||0|0|1|1|0|0", {*c.text});
        text->Rect = {0, 0, 60, 30};
        text->PaintDirect = c.direct;
        ASSERT_TRUE(text->Paint(canvas, 1.0, 100, 0));
        EXPECT_EQ(FontSize(canvas.font()), 10); // the font is given back
        EXPECT_EQ(text->TextCut, c.cut);
        EXPECT_FALSE(text->PaintDirect);
        canvas.end();
        if (c.cut)
            (c.direct ? printed : screen) = sheet.image;
    }
    // Only the screen shows the mark.
    int marked = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 60; ++x)
            marked += screen.pixel(x, y) != printed.pixel(x, y) && qRed(screen.pixel(x, y)) > qGreen(screen.pixel(x, y));
    EXPECT_GT(marked, 0);
    // Wrapped: the long text takes several lines of the block.
    Sheet sheet;
    QPainter canvas(&sheet.image);
    canvas.setFont(font);
    auto text = WithLines("32|t||0|0|150|290|0|0", {longText});
    ASSERT_TRUE(text->Paint(canvas, 1.0, 100, 0));
    canvas.end();
    int inkRows = 0;
    for (int y = 0; y < 290; ++y)
        inkRows += CountColour(sheet.image, qRgb(0, 0, 0), QRect(0, y, 150, 1)) > 0;
    EXPECT_GT(inkRows, 3 * QFontMetrics(font).ascent());
}

TEST_F(ElementPaint, TableFontIsFittedOverAllColumns)
{
    // Three wide columns in a narrow table: the font shrinks until every
    // column fits, so the last column is written and nothing passes the edge.
    Sheet sheet;
    QPainter canvas(&sheet.image);
    canvas.setFont(MakeFont("Arial", 20));
    auto table = WithLines("4|t||0|0|200|40|0|0", {"aaaaaaaaaa|bbbbbbbbbb|cccccccccc", "a|b|c"});
    ASSERT_TRUE(table->Paint(canvas, 1.0, 100, 0));
    EXPECT_EQ(FontSize(canvas.font()), 20); // given back
    canvas.end();
    int rightmost = -1;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 400; ++x)
            if (qRed(sheet.image.pixel(x, y)) < 100)
                rightmost = std::max(rightmost, x);
    EXPECT_LT(rightmost, 200);
    EXPECT_GT(rightmost, 150);
}

TEST_F(ElementPaint, PropertiesBlockAlignsItsColons)
{
    Sheet sheet;
    QPainter canvas(&sheet.image);
    canvas.setFont(MakeFont("Arial", 10));
    // Values left empty: each row ends in its caption's ": ".
    auto block = ElementOf("256|p||0|0|300|100|0|0|1");
    block->AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(CTextItemVector{{"Ort", ""}, {"Datum", ""}})));
    block->DataLoaded = true;
    ASSERT_TRUE(block->Paint(canvas, 1.0, 100, 0));
    canvas.end();
    auto rightmostInk = [&](int top, int bottom) {
        int right = -1;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 300; ++x)
                if (qRed(sheet.image.pixel(x, y)) < 128)
                    right = std::max(right, x);
        return right;
    };
    const int first = rightmostInk(0, 50);
    EXPECT_GT(first, 5);
    EXPECT_EQ(rightmostInk(50, 100), first);

    // Columns below one are taken as one and stored so.
    block->ExtraParameters = {0};
    block->NeedsRepaint = true;
    Sheet other;
    QPainter second(&other.image);
    ASSERT_TRUE(block->Paint(second, 1.0, 100, 0));
    EXPECT_EQ(block->ExtraParameters, std::vector<int>{1});
}

} // namespace

