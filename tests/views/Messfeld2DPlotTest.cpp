#include "views/Messfeld2DPlot.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"
#include "tests/views/PaintRecorder.h"
#include "platform/Fonts.h"
#include "views/CanvasText.h"
#include "views/IsoBandPainter.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace {

// A 2D field of columns x rows points with values rising to the right,
// widthMm x heightMm, offsets 0.
std::unique_ptr<CMessfeld> Field(int columns, int rows, int widthMm, int heightMm, int type = MF_TYPE_2D)
{
    auto field = std::make_unique<CMessfeld>();
    CFarbProfil profile;
    profile.SetEntryColor(0, 0xFF0000); // blue below 5
    profile.InsertThreshold(5, 0x00FFFF); // yellow from 5
    field->Init(type, columns, rows, 1, &profile, false);
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            field->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = c * 10.0 / std::max(1, columns - 1);
    field->SetDimensions(widthMm, heightMm, 0, 0);
    field->Width = widthMm;
    field->Height = heightMm;
    field->XOffset = 0;
    field->YOffset = 0;
    unsigned error = 0;
    field->CheckConsistency(error);
    return field;
}

// Readings in hundredths below limit / 100, scattered over the field's
// points by a fixed sequence that starts at seed.
void ScatterHundredths(CMessfeld& field, uint32_t seed, uint32_t limit)
{
    for (auto& column : field.Values)
        for (double& cell : column) {
            seed = seed * 1664525u + 1013904223u;
            cell = static_cast<double>((seed >> 8) % limit) / 100;
        }
    field.SelectLayer(field.CurrentLayerIndex);
}

struct SheetPlot {
    explicit SheetPlot(CMessfeld* field, int w = 602, int h = 402)
    {
        sheet.resize(w + 100, h + 100);
        image = new QLabel(&sheet);
        image->setGeometry(0, 0, w, h);
        plot = std::make_unique<CMessfeld2DPlot>(&sheet, &sheet, image, field);
    }
    QWidget sheet;
    QLabel* image;
    std::unique_ptr<CMessfeld2DPlot> plot;
};

TEST(Messfeld2DPlot, ToScaleOnAPictureUsesTheSmallerScale)
{
    auto field = Field(5, 3, 1000, 500);
    ASSERT_TRUE(field->Consistent);
    SheetPlot on(field.get());
    on.plot->LengthFactor = 10;
    on.plot->Draw(0);
    EXPECT_EQ(on.plot->MarginLeft, 80);
    // At least 40, more where the edits under the x axis need it.
    const int w = on.plot->MarginBottom;
    EXPECT_GE(w, 40);
    // Area 600 x 400 from (1, 1); s = 520 / 1000, height 260 centred in the
    // pixels above the bottom margin.
    EXPECT_EQ(on.plot->PlotRect.left(), 81);
    EXPECT_EQ(on.plot->PlotRect.top(), 1 + (400 - w) / 2 - 130);
    ASSERT_EQ(on.plot->ColumnPixels.size(), 5u);
    ASSERT_EQ(on.plot->RowPixels.size(), 3u);
    EXPECT_EQ(on.plot->ColumnPixels.back() - on.plot->ColumnPixels.front(), 520);
    EXPECT_EQ(on.plot->RowPixels.back() - on.plot->RowPixels.front(), 260);
    // The cells are painted: blue at the left end, yellow at the right.
    const QImage shown = on.image->pixmap().toImage();
    EXPECT_EQ(shown.pixel(81 + 5, 51 + 100), qRgb(0, 0, 255));
    EXPECT_EQ(shown.pixel(81 + 515, 51 + 100), qRgb(255, 255, 0));
    EXPECT_TRUE(on.plot->EditLeft->isVisible() || !on.sheet.isVisible());
}

TEST(Messfeld2DPlot, ScaleTicksAndValueColours)
{
    EXPECT_EQ(ScaleTickValues(0, 200, 50), (std::vector<int>{0, 50, 100, 150}));
    EXPECT_EQ(ScaleTickValues(200, 0, 50), (std::vector<int>{200, 150, 100, 50}));
    EXPECT_EQ(ScaleTickValues(-3.7, 12.5, 5), (std::vector<int>{0, 5, 10}));
    EXPECT_EQ(ValueTextColour(0xFF0000, false), QColor(Qt::white)); // blue: 255
    EXPECT_EQ(ValueTextColour(0x00FFFF, false), QColor(Qt::black)); // yellow: 510
    EXPECT_EQ(ValueTextColour(0xFF0000, true), QColor(Qt::gray));
    EXPECT_EQ(LengthUnitOf(100).TickStep, 50);
    EXPECT_EQ(LengthUnitOf(10).Format, "0");
    EXPECT_EQ(LengthUnitOf(254).Text, "[Zoll]");
    // A hand-edited unit of 0 or anything unknown is taken as cm.
    for (int odd : {0, -5, 7})
        EXPECT_EQ(LengthUnitOf(odd).Factor, 100) << odd;
}

// A scale tick that falls on a ruler value does not write the value a second
// time: 100 cm wide, columns every 25 cm, ticks every 50 cm.
TEST(Messfeld2DPlot, AScaleTickOnARulerValueWritesItOnce)
{
    auto field = Field(5, 5, 1000, 1000);
    ASSERT_TRUE(field->Consistent);
    PaintRecorder device;
    QPainter canvas(&device);
    CMessfeld2DPlot plot(nullptr, &canvas, field.get());
    plot.LengthFactor = 100;
    const QRect target(0, 0, 800, 800);
    plot.Draw(kPlotHideEdits, nullptr, nullptr, &target);
    canvas.end();
    int fifty = 0;
    for (const auto& [at, text] : device.Engine().Texts)
        fifty += text == "50.0" ? 1 : 0;
    EXPECT_EQ(fifty, 2) << "once on each axis";
}

// The rulers of a field of many points squeezed into the 2D sheet's box (the
// full view): the numbers written along either axis never overlap.
TEST(Messfeld2DPlot, TheRulerNumbersOfAManyPointFieldDoNotOverlap)
{
    struct Case {
        int Columns, Rows, WidthMm, HeightMm;
    };
    for (const Case c : {Case{400, 400, 39900, 19950}, Case{400, 300, 39900, 14950}, Case{60, 40, 5900, 3900}}) {
        SCOPED_TRACE(std::to_string(c.Columns) + " x " + std::to_string(c.Rows));
        auto field = Field(c.Columns, c.Rows, c.WidthMm, c.HeightMm);
        ASSERT_TRUE(field->Consistent);
        QWidget sheet;
        PaintRecorder device;
        QPainter canvas(&device);
        CMessfeld2DPlot plot(&sheet, &sheet, nullptr, field.get());
        plot.Canvas = &canvas;
        plot.LengthFactor = 10;
        const QRect target(0, 0, 735, 450);
        plot.Draw(kPlotHideEdits, nullptr, nullptr, &target);
        const QFontMetrics metrics(canvas.font(), &device);
        canvas.end();
        std::vector<std::pair<QRect, QString>> boxes;
        for (const auto& [at, text] : device.Engine().Texts)
            boxes.push_back({QRect(at.toPoint() - QPoint(0, metrics.ascent()),
                                   QSize(metrics.horizontalAdvance(text), metrics.height())),
                             text});
        ASSERT_GT(boxes.size(), 4u);
        for (size_t a = 0; a < boxes.size(); ++a)
            for (size_t b = a + 1; b < boxes.size(); ++b)
                EXPECT_FALSE(boxes[a].first.intersects(boxes[b].first))
                    << boxes[a].second.toStdString() << " and " << boxes[b].second.toStdString();
    }
}

// A tall map of many points with the values at its points, as a page or a
// large picture shows it: every value written stands clear of every other,
// down the whole map, also where the texts of neighbouring rows compete for
// the same place.
TEST(Messfeld2DPlot, TheValuesOfATallDenseMapStandClearOfEachOther)
{
    auto field = Field(24, 1200, 2300, 119900);
    ScatterHundredths(*field, 99, 100000);
    QWidget sheet;
    PaintRecorder device;
    QPainter canvas(&device);
    CMessfeld2DPlot plot(&sheet, &sheet, nullptr, field.get());
    plot.Canvas = &canvas;
    const QRect target(0, 0, 320, 4000);
    plot.Draw(kPlotHideEdits | kPlotNoRulers | kPlotNoGrid | kPlotValues, nullptr, nullptr, &target);
    canvas.end();
    const RecordingEngine& drawn = device.Engine();
    std::vector<QRect> boxes;
    for (size_t k = 0; k < drawn.Texts.size(); ++k) {
        const QFontMetrics metrics(drawn.TextFonts[k], &device);
        const auto& [at, text] = drawn.Texts[k];
        boxes.emplace_back(at.toPoint() - QPoint(0, metrics.ascent()), QSize(metrics.horizontalAdvance(text), metrics.height()));
    }
    ASSERT_GT(boxes.size(), 500u);
    const auto [top, bottom] = std::minmax_element(boxes.begin(), boxes.end(),
                                                   [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    EXPECT_LT(top->top(), 200) << "values at the top";
    EXPECT_GT(bottom->top(), 3700) << "values at the bottom";
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
    int overlapping = 0;
    for (size_t a = 0; a < boxes.size(); ++a)
        for (size_t b = a + 1; b < boxes.size() && boxes[b].top() <= boxes[a].bottom(); ++b)
            if (boxes[a].intersects(boxes[b]) && ++overlapping <= 5)
                ADD_FAILURE() << "texts at " << boxes[a].x() << ", " << boxes[a].y() << " and " << boxes[b].x() << ", "
                              << boxes[b].y() << " overlap";
    EXPECT_EQ(overlapping, 0);
}

// A large picture of a dense field is drawn part by part as its parts come
// into sight, and the values at its points are laid as their rows come into
// sight: the whole picture is the same whichever order its parts came in,
// the bottom first and then the middle, or from the top down.
TEST(Messfeld2DPlot, AMapDrawnInPartsIsTheSameWhicheverOrderThePartsComeIn)
{
    auto field = Field(300, 1000, 29900, 99900);
    ScatterHundredths(*field, 5, 10000);
    const auto drawn = [&field](const std::vector<int>& sights) {
        QWidget sheet;
        sheet.resize(600, 500);
        auto* image = new QLabel(&sheet);
        image->setGeometry(0, 0, 1800, 6000);
        CMessfeld2DPlot plot(&sheet, &sheet, image, field.get());
        sheet.show();
        QApplication::processEvents();
        plot.Draw(kPlotHideEdits | kPlotValues);
        for (const int top : sights) {
            image->move(0, -top);
            QApplication::processEvents();
        }
        return plot.WholePicture();
    };
    const QImage bottomFirst = drawn({5500, 2600, 3100});
    const QImage topDown = drawn({});
    ASSERT_FALSE(topDown.isNull());
    ASSERT_EQ(bottomFirst.size(), topDown.size());
    EXPECT_TRUE(bottomFirst == topDown);
}

// Rulers at the ends of what the table accepts, and a flat field of 2000
// points by 3: the scale has as many ticks as the axis can show, stands in
// the order of the rulers, and the first row's number stays beside the
// row it names.
TEST(Messfeld2DPlot, AScaleOfAnyExtentHasReadableTicksBesideWhatTheyMark)
{
    struct Case {
        const char* Name;
        std::vector<int> XRuler, YRuler;
        int Columns;
    };
    const std::vector<Case> cases = {
        {"last x at 214748364 cm", {0, 1000, 2147483640}, {0, 500, 1000}, 3},
        {"x from -10 cm to 214748364 cm", {-100, 1000, 2147483640}, {0, 500, 1000}, 3},
        {"2000 x 3", {}, {0, 10, 20}, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        auto field = Field(c.Columns, 3, 10, 10);
        if (c.XRuler.empty())
            for (int i = 0; i < c.Columns; ++i)
                field->XRuler[static_cast<size_t>(i)] = 100 * i;
        else
            field->XRuler = c.XRuler;
        field->YRuler = c.YRuler;
        field->Width = static_cast<int>(std::min<long long>(
            INT32_MAX, static_cast<long long>(field->XRuler.back()) - field->XRuler.front()));
        field->Height = field->YRuler.back() - field->YRuler.front();
        field->Consistent = true;
        QWidget sheet;
        PaintRecorder device;
        QPainter canvas(&device);
        CMessfeld2DPlot plot(&sheet, &sheet, nullptr, field.get());
        plot.Canvas = &canvas;
        plot.LengthFactor = 100;
        const QRect target(0, 0, 735, 450);
        // Without grid lines: one a column fills the map by design.
        plot.Draw(kPlotHideEdits | kPlotNoGrid, nullptr, nullptr, &target);
        const QFontMetrics metrics(canvas.font(), &device);
        canvas.end();
        const RecordingEngine& drawn = device.Engine();
        // Ticks a few pixels apart at the least: no more lines than the
        // axes have pixels, none outside the target.
        EXPECT_LT(drawn.Lines.size(), static_cast<size_t>(target.width() + target.height()));
        for (const QLine& line : drawn.Lines)
            EXPECT_TRUE(target.contains(line.p1()) && target.contains(line.p2()))
                << line.x1() << "," << line.y1() << " " << line.x2() << "," << line.y2();
        // The x scale's numbers rise from left to right.
        std::vector<std::pair<double, double>> below; // x, value of the numbers under the map
        for (const auto& [at, text] : drawn.Texts) {
            bool number = false;
            const double value = QString(text).replace(',', '.').toDouble(&number);
            if (number && at.y() > plot.PlotRect.bottom() + 1 + plot.MarginBottom / 2)
                below.emplace_back(at.x(), value);
        }
        std::sort(below.begin(), below.end());
        ASSERT_GE(below.size(), 2u);
        for (size_t i = 1; i < below.size(); ++i)
            EXPECT_LT(below[i - 1].second, below[i].second) << "at x " << below[i].first;
        // The first row's number stands within half a line of the row.
        bool beside = false;
        const int row = plot.PlotRect.top();
        for (const auto& [at, text] : drawn.Texts) {
            const int top = static_cast<int>(at.y()) - metrics.ascent(), bottom = top + metrics.height();
            const int away = row < top ? top - row : row > bottom ? row - bottom : 0;
            if (at.x() < plot.PlotRect.left() && QString(text).replace(',', '.').toDouble() == 0
                && away <= metrics.height() / 2)
                beside = true;
        }
        EXPECT_TRUE(beside) << "first row's number away from the row at " << plot.PlotRect.top();
    }
}

TEST(Messfeld2DPlot, AnUndefinedRulerPositionIsNeverDrawnAsANumber)
{
    // A report page keeps the aspect ratio by taking the field as
    // consistent; a ruler position that was never given has no place on a
    // scale, and its mark is no length to write.
    for (const bool inX : {false, true}) {
        auto field = Field(3, 3, 1000, 1000);
        (inX ? field->XRuler : field->YRuler)[1] = MF_UNDEF_INT;
        field->Consistent = true;
        PaintRecorder device;
        QPainter canvas(&device);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        plot.LengthFactor = 10;
        const QRect target(0, 0, 800, 800);
        plot.Draw(kPlotKeepEdits | kPlotHideEdits | kPlotPrinting, nullptr, nullptr, &target);
        canvas.end();
        SCOPED_TRACE(inX ? "x ruler" : "y ruler");
        for (const auto& [at, text] : device.Engine().Texts)
            EXPECT_FALSE(text.contains("2147")) << text.toStdString();
        ASSERT_EQ(plot.ColumnPixels.size(), 3u);
        ASSERT_EQ(plot.RowPixels.size(), 3u);
        for (const std::vector<int>* pixels : {&plot.ColumnPixels, &plot.RowPixels})
            for (const int p : *pixels)
                EXPECT_TRUE(p >= 0 && p <= 800) << p;
    }
}

// The rulers belong to the map's grid positions, as the table shows them;
// only the values are placed through the orientation (bit 0 mirrors the
// columns, bit 1 the rows). A field that shows the same values at the same
// positions draws the same map, rulers, ticks and value labels in all four
// orientations, and its axes run as the table's.
TEST(Messfeld2DPlot, AMirroredFieldIsDrawnAsTheTableShowsIt)
{
    struct Drawing {
        std::vector<int> columns, rows;
        std::vector<std::pair<QPointF, QString>> texts;
    };
    auto draw = [](unsigned flags) {
        CMessfeld field;
        field.Init(MF_TYPE_2D, 3, 3, 1, nullptr, false);
        field.Flags = flags;
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                field.Values[(flags & 1) ? 2 - c : c][(flags & 2) ? 2 - r : r] = 1 + c + 3 * r;
        field.XRuler = {0, 100, 400};
        field.YRuler = {0, 300, 400};
        field.SelectLayer(field.CurrentLayerIndex);
        field.Width = 400;
        field.Height = 400;
        field.XOffset = field.YOffset = 0;
        unsigned error = 0;
        field.Consistent = field.CheckConsistency(error);
        EXPECT_TRUE(field.Consistent);
        PaintRecorder device;
        QPainter canvas(&device);
        CMessfeld2DPlot plot(nullptr, &canvas, &field);
        plot.LengthFactor = 10;
        const QRect target(0, 0, 800, 800);
        plot.Draw(kPlotHideEdits | kPlotValues, nullptr, nullptr, &target);
        canvas.end();
        return Drawing{plot.ColumnPixels, plot.RowPixels, device.Engine().Texts};
    };
    const Drawing plain = draw(0);
    ASSERT_EQ(plain.columns.size(), 3u);
    ASSERT_EQ(plain.rows.size(), 3u);
    // The second column a quarter of the way, the second row three quarters.
    EXPECT_NEAR(plain.columns[1] - plain.columns[0], (plain.columns[2] - plain.columns[0]) / 4.0, 1.0);
    EXPECT_NEAR(plain.rows[1] - plain.rows[0], (plain.rows[2] - plain.rows[0]) * 3 / 4.0, 1.0);
    // The value shown first in the table is written at the first point.
    auto at = [&plain](const QString& text) {
        for (const auto& [where, t] : plain.texts)
            if (t == text)
                return where;
        return QPointF(-1, -1);
    };
    EXPECT_NEAR(at("1").x(), plain.columns[0], 3.0);
    EXPECT_NEAR(at("3").x(), plain.columns[2], 30.0);
    EXPECT_LT(at("1").y(), at("7").y());
    for (unsigned flags = 1; flags < 4; ++flags) {
        SCOPED_TRACE("orientation " + std::to_string(flags));
        const Drawing mirrored = draw(flags);
        EXPECT_EQ(mirrored.columns, plain.columns);
        EXPECT_EQ(mirrored.rows, plain.rows);
        EXPECT_EQ(mirrored.texts, plain.texts);
    }
}

TEST(Messfeld2DPlot, PointValueIsTheRealMeanOfItsDepthValues)
{
    EXPECT_DOUBLE_EQ(PointMeanValue({12.4, 12.8, MF_NO_VALUE, MF_MARKED_NO_VALUE}), 12.6);
    EXPECT_DOUBLE_EQ(PointMeanValue({0.5, 0.5}), 0.5);
    EXPECT_EQ(PointMeanValue({MF_NO_VALUE}), MF_UNDEF_INT);
    // Depth values from the smallest real to the largest: the finite mean.
    for (const double m : EndMagnitudes())
        for (const double v : {m, -m}) {
            HangGuard guard("point mean of " + std::to_string(v));
            EXPECT_DOUBLE_EQ(PointMeanValue({v, v, MF_NO_VALUE, v}), v);
        }
    for (const std::vector<double>& values : EndReadingSets()) {
        CDoubleVector depth(values.begin(), values.end());
        depth.push_back(MF_NO_VALUE);
        EXPECT_TRUE(NearExact(PointMeanValue(depth), ExactMean(values))) << ReadingsText(values);
    }
}

int CountOther(const QImage& image, const QRect& inside, QRgb colour, bool within)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (inside.contains(x, y) == within && image.pixel(x, y) != colour)
                ++n;
    return n;
}

TEST(Messfeld2DPlot, OtherTypesDrawOnlyTheBackgroundAndATargetIsKept)
{
    for (int type : {MF_TYPE_TIME_VECTOR, MF_TYPE_3D_LAYERED}) {
        auto field = Field(4, 3, 300, 200, type);
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        plot.Draw(3);
        EXPECT_EQ(CountOther(image, image.rect(), qRgb(255, 255, 255), true), 0) << type;
        plot.Draw(3 | kPlotLegend);
        EXPECT_GT(CountOther(image, image.rect(), qRgb(255, 255, 255), true), 0) << type;
    }
    auto field = Field(6, 4, 500, 300);
    for (int flags : {3 | kPlotKeepBackground, 3 | kPlotKeepBackground | kPlotLegend | kPlotValues | kPlotPrinting}) {
        QImage image(300, 250, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        const QRect target(40, 30, 200, 150);
        plot.Draw(flags, nullptr, nullptr, &target);
        canvas.end();
        EXPECT_EQ(CountOther(image, target, qRgb(0, 0, 0), false), 0) << flags;
        EXPECT_GT(CountOther(image, target, qRgb(0, 0, 0), true), 0) << flags;
    }
}

// The same plot on a sheet's picture, a plain image and a PDF page, with
// rulers, values and legend: the font it writes with has the digits.
TEST(Messfeld2DPlot, DrawsOnAPictureAnImageAndAPrinterPage)
{
    auto field = Field(6, 4, 500, 300);
    const int flags = kPlotValues | kPlotLegend;
    {
        SheetPlot on(field.get(), 400, 300);
        on.plot->Draw(flags);
        EXPECT_EQ(on.plot->ColumnPixels.size(), 6u);
    }
    QImage image(400, 300, QImage::Format_RGB32);
    {
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        plot.Draw(3 | flags | kPlotPrinting);
        EXPECT_EQ(plot.ColumnPixels.size(), 6u);
        EXPECT_TRUE(QFontMetrics(canvas.font(), &image).inFont(QChar('0')));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath("plot.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        QPainter canvas(&printer);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        const QRect target(0, 0, printer.width() / 2, printer.height() / 3);
        plot.Draw(3 | flags | kPlotPrinting, nullptr, nullptr, &target);
        EXPECT_EQ(plot.ColumnPixels.size(), 6u);
        EXPECT_GT(plot.ColumnPixels.back() - plot.ColumnPixels.front(), printer.width() / 4);
        const QFontMetrics metrics(canvas.font(), &printer);
        for (QChar c : QString("0123456789,.[cm]"))
            EXPECT_TRUE(metrics.inFont(c)) << c.toLatin1();
        EXPECT_GT(metrics.height(), 0);
    }
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
}

TEST(Messfeld2DPlot, SingleColumnOrRowAndMissingSizeDrawWithoutDividingByZero)
{
    for (auto [columns, rows] : {std::pair{1, 4}, {4, 1}, {1, 1}}) {
        auto field = Field(columns, rows, 300, 200);
        QImage image(200, 150, QImage::Format_RGB32);
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        plot.Draw(3);
        EXPECT_TRUE(plot.ColumnPixels.empty());
    }
    auto field = Field(4, 3, 300, 200);
    field->Width = 0;
    field->Consistent = true;
    QImage image(200, 150, QImage::Format_RGB32);
    QPainter canvas(&image);
    canvas.setBrush(Qt::white);
    CMessfeld2DPlot plot(nullptr, &canvas, field.get());
    plot.Draw(3);
    EXPECT_EQ(plot.ColumnPixels.size(), 4u); // drawn stretched
}

int callbackCalls = 0;
bool CountCallback(int)
{
    ++callbackCalls;
    return true;
}

// The unit and every ruler number the plot wrote lie whole in the picture,
// and no extent edit shown stands on one of them: on the format dialog's
// picture (edits shown) and on the main window's (edits hidden), for a
// field of many points in cm and a small one in mm. The suite runs once
// more at a screen scale of 1.5.
TEST(Messfeld2DPlot, TheUnitAndTheRulerNumbersStandClearOfTheEditsInsideThePicture)
{
    struct Case {
        int points, millimetres, unitFactor, flags;
    };
    const Case cases[] = {
        {300, 74750, 100, 0},
        {300, 74750, 100, kPlotKeepEdits | kPlotHideEdits},
        {5, 1000, 10, 0},
        {5, 1000, 10, kPlotKeepEdits | kPlotHideEdits},
        {40, 2000, 254, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points, unit " << c.unitFactor << ", flags " << c.flags);
        auto field = Field(c.points, c.points, c.millimetres, c.millimetres);
        ASSERT_TRUE(field->Consistent);
        SheetPlot on(field.get(), 708, 469);
        on.image->move(0, 34);
        on.sheet.show();
        on.plot->LengthFactor = c.unitFactor;
        on.plot->Draw(c.flags);
        const QRect picture(QPoint(0, 0), on.image->size());
        ASSERT_FALSE(on.plot->UnitTextRect.isEmpty());
        EXPECT_TRUE(picture.contains(on.plot->UnitTextRect));
        ASSERT_FALSE(on.plot->RulerTextRects.empty());
        for (const QRect& number : on.plot->RulerTextRects)
            EXPECT_TRUE(picture.contains(number)) << number.x() << "," << number.y();
        for (QLineEdit* edit : {on.plot->EditLeft, on.plot->EditRight, on.plot->EditTop, on.plot->EditBottom}) {
            EXPECT_EQ(edit->isVisible(), c.flags == 0);
            if (!edit->isVisible())
                continue;
            const QRect place = edit->geometry().translated(-on.image->pos());
            EXPECT_TRUE(picture.contains(place)) << edit->objectName().toStdString();
            EXPECT_FALSE(place.intersects(on.plot->UnitTextRect)) << edit->objectName().toStdString();
            for (const QRect& number : on.plot->RulerTextRects)
                EXPECT_FALSE(place.intersects(number))
                    << edit->objectName().toStdString() << " on " << number.x() << "," << number.y();
        }
    }
}

bool IsRed(const QLineEdit* edit)
{
    return edit->palette().color(QPalette::Text) == QColor(Qt::red);
}

TEST(Messfeld2DPlotEdits, ExtentTextsInTheLengthUnit)
{
    auto field = Field(5, 3, 1000, 500);
    SheetPlot on(field.get());
    on.plot->LengthFactor = 10;
    on.plot->Draw(0);
    EXPECT_EQ(on.plot->EditLeft->text(), "0");
    EXPECT_EQ(on.plot->EditRight->text(), "1000");
    {
        LocaleGuard comma(FormatSettings::German());
        on.plot->LengthFactor = 100;
        on.plot->Draw(0);
        EXPECT_EQ(on.plot->EditLeft->text(), "0,0");
        EXPECT_EQ(on.plot->EditRight->text(), "100,0");
    }
    field->Width = MF_UNDEF_INT;
    on.plot->LengthFactor = 10;
    on.plot->Draw(0);
    EXPECT_EQ(on.plot->EditRight->text(), ">=4");
    EXPECT_TRUE(IsRed(on.plot->EditRight));
    LocaleGuard dot(FormatSettings::English());
    on.plot->LengthFactor = 100;
    on.plot->Draw(0);
    EXPECT_EQ(on.plot->EditRight->text(), ">=0.4");
    EXPECT_FALSE(on.plot->Changed); // the plot's own texts are no input
}

TEST(Messfeld2DPlotEdits, TypedValuesAreCheckedBeforeTheCallback)
{
    LocaleGuard dot(FormatSettings::English());
    auto field = Field(5, 3, 1000, 500);
    SheetPlot on(field.get());
    on.plot->LengthFactor = 100;
    on.plot->Draw(0, CountCallback);
    callbackCalls = 0;

    on.plot->EditRight->setText("0"); // equal to the left edit
    EXPECT_TRUE(IsRed(on.plot->EditLeft));
    EXPECT_TRUE(IsRed(on.plot->EditRight));
    EXPECT_EQ(callbackCalls, 0);
    EXPECT_FALSE(on.plot->Changed);

    on.plot->EditTop->setText("x");
    EXPECT_TRUE(IsRed(on.plot->EditTop));
    EXPECT_FALSE(IsRed(on.plot->EditRight)); // reading stopped at the top edit
    on.plot->EditTop->setText("-1");
    EXPECT_TRUE(IsRed(on.plot->EditTop));
    EXPECT_EQ(callbackCalls, 0);

    on.plot->EditTop->setText("50"); // the bottom edit holds 0.0
    on.plot->EditRight->setText("80");
    EXPECT_FALSE(IsRed(on.plot->EditRight));
    EXPECT_TRUE(on.plot->Changed);
    EXPECT_EQ(callbackCalls, 1);
    EXPECT_DOUBLE_EQ(on.plot->EditedRight, 80);
}

TEST(Messfeld2DPlotEdits, StoreRulersToField)
{
    struct Case {
        double left, right, top, bottom;
        int xOffset, width;
        std::vector<int> x;
        int yOffset, height;
        std::vector<int> y;
    } cases[] = {
        {10, 60, 0, 50, 100, 500, {100, 200, 300, 400, 500, 600}, 0, 500, {0, 250, 500}},
        {60, 10, 10, 50, 100, 500, {600, 500, 400, 300, 200, 100}, 100, 400, {100, 300, 500}},
        {0, 7, 50, 0, 0, 70, {0, 14, 28, 42, 56, 70}, 0, 500, {500, 250, 0}},
    };
    for (const Case& c : cases) {
        auto field = Field(6, 3, 1000, 500);
        CMessfeld2DPlot plot(nullptr, static_cast<QPainter*>(nullptr), field.get());
        plot.LengthFactor = 100;
        plot.EditedLeft = c.left, plot.EditedRight = c.right, plot.EditedTop = c.top, plot.EditedBottom = c.bottom;
        EXPECT_TRUE(plot.StoreRulersToField());
        EXPECT_EQ(field->XOffset, c.xOffset);
        EXPECT_EQ(field->Width, c.width);
        EXPECT_EQ(field->XRuler, c.x);
        EXPECT_EQ(field->YOffset, c.yOffset);
        EXPECT_EQ(field->Height, c.height);
        EXPECT_EQ(field->YRuler, c.y);
    }
    // One column: the ruler is its one point at the offset.
    auto single = Field(1, 3, 0, 500);
    CMessfeld2DPlot plot(nullptr, static_cast<QPainter*>(nullptr), single.get());
    plot.LengthFactor = 10;
    plot.EditedLeft = 5, plot.EditedRight = 9, plot.EditedTop = 0, plot.EditedBottom = 4;
    plot.StoreRulersToField();
    EXPECT_EQ(single->XRuler, std::vector<int>{5});
    // Points with depth: the larger of the typed extent and every point.
    auto points = Field(3, 2, 100, 100, MF_TYPE_3D_POINTS);
    points->XRuler = {10, 250, 30};
    points->YRuler = {5, 6, 700};
    CMessfeld2DPlot pointPlot(nullptr, static_cast<QPainter*>(nullptr), points.get());
    pointPlot.LengthFactor = 10;
    pointPlot.EditedRight = 200, pointPlot.EditedTop = 300;
    pointPlot.StoreRulersToField();
    EXPECT_EQ(points->Width, 250);
    EXPECT_EQ(points->Height, 700);
    EXPECT_EQ(points->XOffset, 0);
}

// A ruler position from a file can lie anywhere an int reaches, and a report
// draws any field to scale: a point or a map line that would fall beyond any
// picture is left out (points) or the map is stretched (grids), never drawn
// at a pixel made up by an overflowing conversion. Ordinary positions keep
// their pixels. Scale ticks between bounds beyond a whole number are none.
TEST(Messfeld2DPlot, RulerPositionsBeyondAnyPictureDrawNothingOutsideIt)
{
    for (const double bound : {1.7976931348623157e308, -1.7976931348623157e308, 1e19, -1e19,
                               std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_TRUE(ScaleTickValues(0, bound, 50).empty()) << bound;
        EXPECT_TRUE(ScaleTickValues(bound, 0, 50).empty()) << bound;
    }
    const QRect target(0, 0, 800, 800);
    auto allInside = [&](const RecordingEngine& engine) {
        for (const QLine& line : engine.Lines)
            if (!target.adjusted(-10, -10, 10, 10).contains(line.p1()) || !target.adjusted(-10, -10, 10, 10).contains(line.p2()))
                return false;
        return true;
    };
    for (const int far : {2147483646, -2147483646, MF_UNDEF_INT, 1000000000}) {
        SCOPED_TRACE(far);
        // Points with depth: the ordinary point keeps its guide lines.
        auto points = Field(3, 2, 100, 100, MF_TYPE_3D_POINTS);
        points->XRuler = {10, far, 50};
        points->YRuler = {20, 30, far};
        points->Consistent = true;
        PaintRecorder pointDevice;
        {
            QPainter canvas(&pointDevice);
            CMessfeld2DPlot plot(nullptr, &canvas, points.get());
            plot.LengthFactor = 100;
            plot.Draw(kPlotHideEdits, nullptr, nullptr, &target);
        }
        EXPECT_TRUE(allInside(pointDevice.Engine()));
        auto upright = [](const QLine& line) { return line.x1() == line.x2() && line.y1() != line.y2(); };
        const auto guides = std::count_if(pointDevice.Engine().Lines.begin(), pointDevice.Engine().Lines.end(), upright);
        EXPECT_GE(guides, 1) << "the point at 10/20 mm is drawn";

        // A grid whose last column lies far off: stretched over the area.
        auto grid = Field(3, 3, 100, 100);
        grid->XRuler = {0, 50, far};
        grid->Consistent = true;
        PaintRecorder gridDevice;
        std::vector<int> columns;
        {
            QPainter canvas(&gridDevice);
            CMessfeld2DPlot plot(nullptr, &canvas, grid.get());
            plot.LengthFactor = 100;
            plot.Draw(kPlotHideEdits, nullptr, nullptr, &target);
            columns = plot.ColumnPixels;
        }
        EXPECT_TRUE(allInside(gridDevice.Engine()));
        ASSERT_EQ(columns.size(), 3u);
        for (const int x : columns)
            EXPECT_TRUE(x >= target.left() && x <= target.right() + 1) << x;
    }
}

// The values at the points are measured and laid out once per text: on a
// picture (at the screen's scales too), a text written again looks as the
// text written by itself, and is as wide.
// A field of far more points than the picture has pixels: each pixel of
// the map shows the colour of the reading at the last point drawn at or
// before it (left of it and above it), as the cells of one pixel or less
// paint it; the cells that fall between two pixels show nothing. Plain and
// mirrored, on an image and on the sheet's picture.
TEST(Messfeld2DPlot, AFieldOfMorePointsThanPixelsShowsAtEachPixelTheReadingDrawnThere)
{
    constexpr int columns = 1500, rows = 1100;
    for (const unsigned orientation : {0u, 3u}) {
        for (const bool onSheet : {false, true}) {
            SCOPED_TRACE(std::to_string(orientation) + (onSheet ? " on the sheet" : " on an image"));
            CMessfeld field;
            CFarbProfil profile;
            profile.SetEntryColor(0, 0xFF0000);
            profile.InsertThreshold(3, 0x00FFFF);
            profile.InsertThreshold(6, 0x00FF00);
            field.Init(MF_TYPE_2D, columns, rows, 1, &profile, false);
            field.Flags = orientation;
            uint32_t seed = 12345;
            for (auto& column : field.Values)
                for (double& cell : column) {
                    seed = seed * 1664525u + 1013904223u;
                    cell = ((seed >> 8) & 0xFF) * 10.0 / 256;
                }
            field.SelectLayer(field.CurrentLayerIndex);
            field.Consistent = false;

            QImage image;
            std::vector<int> xs, ys;
            const int flags = kPlotKeepEdits | kPlotHideEdits | kPlotNoGrid | kPlotNoRulers;
            if (onSheet) {
                SheetPlot plot(&field, 402, 302);
                plot.plot->Draw(flags);
                image = plot.image->pixmap().toImage();
                xs = plot.plot->ColumnPixels, ys = plot.plot->RowPixels;
            } else {
                image = QImage(402, 302, QImage::Format_RGB32);
                image.fill(Qt::white);
                QPainter canvas(&image);
                canvas.setBrush(Qt::white);
                CMessfeld2DPlot plot(nullptr, &canvas, &field);
                plot.Draw(flags);
                xs = plot.ColumnPixels, ys = plot.RowPixels;
            }
            ASSERT_EQ(xs.size(), static_cast<size_t>(columns));
            ASSERT_EQ(ys.size(), static_cast<size_t>(rows));
            ASSERT_LT(xs.back() - xs.front(), columns / 2);
            ASSERT_LT(ys.back() - ys.front(), rows / 2);
            ASSERT_LE(xs.front(), image.width() / 2);
            ASSERT_LE(ys.front(), image.height() / 2);
            auto lastAtOrBefore = [](const std::vector<int>& at, int pixel) {
                return static_cast<int>(std::upper_bound(at.begin(), at.end(), pixel) - at.begin()) - 1;
            };
            // The stretched map without margins starts where whole-pixel
            // cells would centre it; what reaches past the picture is cut.
            int wrong = 0;
            for (int y = ys.front(); y < std::min(ys.back(), image.height()); ++y) {
                const int j = lastAtOrBefore(ys, y), row = (orientation & 2) ? rows - 1 - j : j;
                for (int x = xs.front(); x < std::min(xs.back(), image.width()); ++x) {
                    const int i = lastAtOrBefore(xs, x), column = (orientation & 1) ? columns - 1 - i : i;
                    const QColor expected = WindowsColour(field.ColorProfile.GetColor(field.Values[column][row]));
                    wrong += image.pixelColor(x, y) != expected;
                }
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST(Messfeld2DPlot, AValueTextWrittenAgainLooksAsWrittenAlone)
{
    const std::vector<std::string> texts {"0", "7", "12.5", "-3.04", "1234.56", "12.5", "7", "-3.04"};
    for (qreal scale : {1.0, 1.5}) {
        SCOPED_TRACE(scale);
        QImage alone(400, 300, QImage::Format_RGB32), cached(400, 300, QImage::Format_RGB32);
        for (QImage* image : {&alone, &cached}) {
            image->setDevicePixelRatio(scale);
            image->fill(Qt::white);
        }
        QPainter a(&alone), c(&cached);
        for (QPainter* canvas : {&a, &c}) {
            QFont font = canvas->font();
            font.setPointSizeF(font.pointSizeF() * 0.8);
            canvas->setFont(font);
        }
        CanvasTexts written(c);
        for (int round = 0; round < 3; ++round)
            for (size_t k = 0; k < texts.size(); ++k) {
                const int x = 3 + static_cast<int>(k) * 31 + round, y = 5 + round * 60 + static_cast<int>(k % 3) * 17;
                const QColor pen = QColor::fromHsv(static_cast<int>(k) * 40 % 360, 220, 160);
                a.setPen(pen);
                c.setPen(pen);
                CanvasTextOut(a, x, y, texts[k]);
                EXPECT_EQ(written.Width(texts[k]), TextWidth(a, texts[k])) << texts[k];
                written.Write(x, y, texts[k]);
            }
        a.end();
        c.end();
        EXPECT_TRUE(alone == cached);
    }
}

// Numbers are measured by their shape, each plain digit standing as '0':
// in a font that kerns "11" the shapes keep their ones, so every text is as
// wide as measured alone, whichever texts of its digits came first.
TEST(Messfeld2DPlot, NumberTextsAreAsWideAsMeasuredAloneInKerningFonts)
{
    const std::vector<std::string> texts {"00", "0.0", "-00.00", "22", "11", "1.1", "-11.01", "111", "21", "12",
                                          "1E+11", "0.11", "1111.11", "7.17", "10,01"};
    bool kernedSeen = false;
    for (const QFont& font : {QFont(), QFont("MS Sans Serif", 8), QFont("DejaVu Sans", 9), QFont("DejaVu Sans", 7)}) {
        QImage image(200, 100, QImage::Format_RGB32);
        QPainter canvas(&image);
        canvas.setFont(font);
        kernedSeen = kernedSeen || TextWidth(canvas, "11") != TextWidth(canvas, "00");
        CanvasTexts measured(canvas);
        for (const std::string& text : texts)
            EXPECT_EQ(measured.Width(text), TextWidth(canvas, text)) << text << " in " << font.family().toStdString();
    }
    if (!kernedSeen)
        GTEST_SKIP() << "no font here kerns \"11\"";
}

} // namespace
