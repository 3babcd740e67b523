// The chart's one painting path: on the screen, into images of any size, onto
// a PDF printer and the clipboard, and with input that must not stop it.
#include "tests/support/FloatValues.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {


int CountColour(const QImage& image, QColor colour, QRect area = QRect())
{
    const QRect r = area.isNull() ? image.rect() : area.intersected(image.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += QColor(image.pixel(x, y)).rgb() == colour.rgb();
    return n;
}

// A chart with every kind of series, both x axes, titles, marks and text.
struct FullChart {
    CChart chart;
    CChartSeries line{SeriesKind::Line, Qt::red}, bars{SeriesKind::Bar, Qt::green},
        area{SeriesKind::Area, QColor(192, 192, 192)}, points{SeriesKind::Point, Qt::blue},
        top{SeriesKind::Line, QColor(0, 128, 255)};

    FullChart()
    {
        chart.resize(420, 260);
        chart.SetBackColor(QColor(240, 240, 240));
        chart.LeftAxis().SetTitle("prim.");
        chart.BottomAxis().SetTitle("sek.");
        chart.TopAxis().SetVisible(true);
        chart.TopAxis().SetTitle("Frequenz-Index");
        area.AddXY(0, 20);
        area.AddXY(10, 40);
        for (int i = 0; i <= 10; ++i) {
            line.AddXY(i, 50 + 30 * std::sin(i), i == 5 ? "Mitte" : "");
            bars.AddXY(i, i * 5, "", i % 2 ? Qt::darkGreen : QColor());
        }
        line.SetPointerVisible(true);
        line.SetStairs(true);
        line.SetMarksVisible(true);
        points.AddXY(3, 70);
        top.SetHorizAxis(HorizontalAxis::Top);
        top.SetXDateTime(true);
        top.AddXY(EncodeDate(2013, 5, 31), 10);
        top.AddXY(EncodeDate(2013, 6, 2), 90);
        for (CChartSeries* s : {&area, &bars, &line, &points, &top})
            chart.AddSeries(s);
        chart.SetTextColor(Qt::red);
        chart.SetTextBackground(QColor(255, 255, 200));
        chart.SetTextHeight(20);
        chart.TextOut(chart.ChartRect().topLeft() + QPoint(1, 1), "0012.3%");
    }
};

TEST(ChartPaint, TheWidgetShowsWhatTheChartPaintsIntoAnImage)
{
    FullChart f;
    const QImage grabbed = f.chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage painted = f.chart.ToImage(f.chart.size()).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(grabbed.size(), painted.size());
    EXPECT_TRUE(grabbed == painted);
    EXPECT_GT(CountColour(painted, Qt::red), 20);
    EXPECT_GT(CountColour(painted, Qt::darkGreen), 20);
    EXPECT_GT(CountColour(painted, QColor(192, 192, 192)), 100);
    EXPECT_GT(CountColour(painted, QColor(255, 255, 200)), 20); // behind the text
}

TEST(ChartPaint, AnImageOfAnotherSizeHoldsTheWholeChart)
{
    FullChart f;
    const QImage large = f.chart.ToImage(3 * f.chart.size());
    EXPECT_EQ(large.size(), 3 * f.chart.size());
    EXPECT_GT(CountColour(large, Qt::darkGreen), 9 * 20);
    const QImage tiny = f.chart.ToImage(QSize(3, 2));
    EXPECT_EQ(tiny.size(), QSize(3, 2));

    // Into a rectangle of a page: nothing is drawn outside it.
    QImage page(600, 400, QImage::Format_RGB32);
    page.fill(Qt::magenta);
    const QRect element(50, 60, 300, 200);
    {
        QPainter painter(&page);
        f.chart.Draw(painter, element);
    }
    EXPECT_EQ(CountColour(page, Qt::magenta), 600 * 400 - 300 * 200);
    EXPECT_GT(CountColour(page, Qt::darkGreen, element), 20);
}

TEST(ChartPaint, PrintsToAPdfWithoutAPrinter)
{
    FullChart f;
    TempDir dir;
    const QString path = QString::fromStdString(dir / "chart.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        QPainter painter(&printer);
        ASSERT_TRUE(painter.isActive());
        f.chart.Draw(painter, QRect(QPoint(0, 0), 10 * f.chart.size()));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(4) == "%PDF");
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        return;
    QProcess process;
    process.start(pdftotext, {path, "-"});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Frequenz-Index")) << text.toStdString();
    EXPECT_TRUE(text.contains("Mitte")) << text.toStdString();
}

TEST(ChartPaint, ClipboardGetsTheChartOnWhite)
{
    FullChart f;
    f.chart.CopyToClipboardBitmap();
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), f.chart.size());
    EXPECT_EQ(QColor(copied.pixel(0, 0)), QColor(Qt::white));
    // The chart's own background is gone (a few smoothed text pixels may match it).
    EXPECT_GT(CountColour(f.chart.ToImage(f.chart.size()), QColor(240, 240, 240)), 10000);
    EXPECT_LT(CountColour(copied, QColor(240, 240, 240)), 100);
    EXPECT_GT(CountColour(copied, Qt::darkGreen), 20);
}

// A chart of 300 x 300 pixels whose axes both show -1 .. 11.
void SquareChartOfZeroToTen(CChart& chart)
{
    chart.resize(300, 300);
    chart.BottomAxis().SetMinMax(-1, 11);
    chart.LeftAxis().SetMinMax(-1, 11);
}

// Where a line runs: stairs go across first, inverted stairs up first; an
// area fills below its line; a bar stands on 0 in its point's colour.
TEST(ChartPaint, StairsAreasAndBarsLieWhereTheirValuesAre)
{
    CChart chart;
    SquareChartOfZeroToTen(chart);
    CChartSeries series(SeriesKind::Line, Qt::red);
    series.SetPenWidth(3);
    series.AddXY(0, 0);
    series.AddXY(10, 10);
    chart.AddSeries(&series);
    auto at = [&](double x, double y) {
        return QPoint(chart.BottomAxis().CalcPosValue(x), chart.LeftAxis().CalcPosValue(y));
    };
    auto red = [&](QPoint p) {
        return QColor(chart.ToImage(chart.size()).pixel(p)) == QColor(Qt::red);
    };
    EXPECT_TRUE(red(at(5, 5)));
    series.SetStairs(true);
    EXPECT_TRUE(red(at(5, 0)));
    EXPECT_FALSE(red(at(5, 10)));
    EXPECT_FALSE(red(at(5, 5)));
    series.SetInvertedStairs(true);
    EXPECT_TRUE(red(at(5, 10)));
    EXPECT_FALSE(red(at(5, 0)));

    CChartSeries area(SeriesKind::Area, Qt::blue), bars(SeriesKind::Bar, Qt::green);
    series.SetActive(false);
    area.AddXY(0, 5);
    area.AddXY(10, 5);
    bars.AddXY(2, 8, "", Qt::magenta);
    chart.AddSeries(&area);
    chart.AddSeries(&bars);
    const QImage image = chart.ToImage(chart.size());
    EXPECT_EQ(QColor(image.pixel(at(6, 2))), QColor(Qt::blue));
    EXPECT_NE(QColor(image.pixel(at(6, 8))), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(at(2, 7))), QColor(Qt::magenta));
    EXPECT_EQ(QColor(image.pixel(at(2, 1))), QColor(Qt::magenta));
    EXPECT_NE(QColor(image.pixel(at(2, 9))), QColor(Qt::magenta));
}

// A point with no neighbour to draw a line to (the only one, or one between
// gaps) shows as a dot in the line's colour, in a series of one colour or
// of a colour per point.
TEST(ChartPaint, APointWithoutNeighboursShowsAsADot)
{
    CChart chart;
    SquareChartOfZeroToTen(chart);
    CChartSeries series(SeriesKind::Line, Qt::red);
    const double gap = std::nan("");
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{0, 0}, {2, gap}, {5, 5}, {7, gap}, {10, 10}})
        series.AddXY(x, y);
    chart.AddSeries(&series);
    const auto colourAt = [&](double x, double y) {
        return QColor(chart.ToImage(chart.size())
                          .pixel(chart.BottomAxis().CalcPosValue(x), chart.LeftAxis().CalcPosValue(y)));
    };
    for (const double v : {0.0, 5.0, 10.0})
        EXPECT_EQ(colourAt(v, v), QColor(Qt::red)) << v;
    EXPECT_NE(colourAt(2.5, 2.5), QColor(Qt::red)) << "no line across a gap";

    CChartSeries single(SeriesKind::Line, Qt::blue);
    single.AddXY(3, 7, "", Qt::darkGreen);
    series.SetActive(false);
    chart.AddSeries(&single);
    EXPECT_EQ(colourAt(3, 7), QColor(Qt::darkGreen));
}

// A series of far more points than the chart has pixels across looks as all
// its points drawn would: in every pixel column of the plot the series'
// colour reaches as high and as low as in the picture of the same points
// drawn in short pieces, each of fewer points than pixels across (within a
// pixel, as far as a line's end drawn alone or its step into the next
// column may differ).
TEST(ChartPaint, ALongSeriesLooksAsAllItsPointsDrawn)
{
    constexpr int kPoints = 40000, kPiece = 50;
    struct Case {
        const char* what;
        SeriesKind kind;
        bool stairs;
        int pixels; // how far the reach may differ up or down
    };
    // The corners of stairs fall a little differently in one long line than
    // in short pieces.
    const Case cases[] = {{"line", SeriesKind::Line, false, 1},
                          {"stairs", SeriesKind::Line, true, 3},
                          {"area", SeriesKind::Area, false, 1},
                          {"points", SeriesKind::Point, false, 1}};
    // Noise on a slow wave, with a gap and single spikes.
    const auto value = [](int i) {
        if (i >= 20000 && i < 20400)
            return std::nan("");
        return 50 + 30 * std::sin(i * 0.0005) + (i * 7919 % 23) - (i % 9973 == 0 ? 60 : 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QColor colour(Qt::red);
        const auto make = [&](CChartSeries& series) {
            series.SetStairs(c.stairs);
            series.SetSeriesColor(colour);
            if (c.kind == SeriesKind::Point)
                series.SetPointers({true, PointerStyle::Square, 1, 1, QColor()});
        };
        CChart whole, pieces;
        for (CChart* chart : {&whole, &pieces})
            chart->resize(400, 250);
        CChartSeries all(c.kind);
        make(all);
        for (int i = 0; i < kPoints; ++i)
            all.AddXY(i, value(i));
        whole.AddSeries(&all);
        std::vector<std::unique_ptr<CChartSeries>> parts;
        for (int from = 0; from < kPoints - 1; from += kPiece - 1) {
            parts.push_back(std::make_unique<CChartSeries>(c.kind));
            make(*parts.back());
            for (int i = from; i < std::min(from + kPiece, kPoints); ++i)
                parts.back()->AddXY(i, value(i));
            pieces.AddSeries(parts.back().get());
        }
        const QImage thinned = whole.ToImage(whole.size());
        const QImage full = pieces.ToImage(pieces.size());
        const QRect plot = whole.ScreenLayout().Plot;
        ASSERT_EQ(plot, pieces.ScreenLayout().Plot);
        // The highest and the lowest row of the series' colour in each column.
        const auto reach = [&](const QImage& image) {
            std::vector<std::pair<int, int>> rows;
            for (int x = plot.left() + 1; x < plot.right(); ++x) {
                int top = -1, bottom = -1;
                for (int y = plot.top() + 1; y < plot.bottom(); ++y)
                    if (QColor(image.pixel(x, y)) == colour) {
                        top = top < 0 ? y : top;
                        bottom = y;
                    }
                rows.emplace_back(top, bottom);
            }
            return rows;
        };
        const auto drawn = reach(thinned), every = reach(full);
        // Up or down as the case allows, and a column to either side: where
        // a line's step from one column into the next falls.
        const auto near = [&c](const std::vector<std::pair<int, int>>& rows, size_t x, std::pair<int, int> reach) {
            for (size_t k = x > 0 ? x - 1 : 0; k <= x + 1 && k < rows.size(); ++k)
                if (std::abs(rows[k].first - reach.first) <= c.pixels
                    && std::abs(rows[k].second - reach.second) <= c.pixels)
                    return true;
            return false;
        };
        int columnsDrawn = 0;
        for (size_t x = 0; x < drawn.size(); ++x) {
            EXPECT_TRUE(near(every, x, drawn[x]) && near(drawn, x, every[x]))
                << "column " << x << ": " << drawn[x].first << ".." << drawn[x].second << " drawn, "
                << every[x].first << ".." << every[x].second << " of all points";
            columnsDrawn += drawn[x].first >= 0;
        }
        EXPECT_GT(columnsDrawn, plot.width() * 9 / 10);
    }
}

// Input that reaches a chart from damaged files or callers' divisions: every
// case paints, and the finite points still show.
TEST(ChartPaint, BadInputPaintsWithoutStopping)
{
    const double second = 1.0 / 86400;
    const TDateTime day = 41425.5;
    const struct {
        const char* name;
        std::vector<std::pair<double, double>> points;
        double axisMin, axisMax; // NaN: automatic
        bool dateTime;
    } cases[] = {
        {"NaN in the middle", {{0, 1}, {1, kNaN}, {2, 3}, {3, 4}}, kNaN, kNaN, false},
        {"infinities", {{0, 1}, {1, kInf}, {2, -kInf}, {kInf, 2}, {3, 4}}, kNaN, kNaN, false},
        {"0 divided by 0", {{0, 0.0 / std::fabs(0.0)}, {1, 2}, {2, 2}}, kNaN, kNaN, false},
        {"empty", {}, kNaN, kNaN, false},
        {"one point", {{5, 5}}, kNaN, kNaN, false},
        {"minimum above maximum", {{0, 1}, {5, 2}}, 10, 0, false},
        {"minimum equal maximum", {{0, 1}, {5, 2}}, 3, 3, false},
        {"huge values", {{-1e308, 1e308}, {1e308, -1e308}, {0, 0}}, kNaN, kNaN, false},
        {"one second of dates", {{day, 1}, {day + second, 2}}, kNaN, kNaN, true},
        {"a century of dates", {{day, 1}, {day + 36525, 2}}, kNaN, kNaN, true},
        {"dates beyond the calendar", {{-1e9, 1}, {1e12, 2}}, kNaN, kNaN, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CChart chart;
        chart.resize(320, 200);
        CChartSeries line(SeriesKind::Line, Qt::red), bars(SeriesKind::Bar, Qt::green), area(SeriesKind::Area, Qt::blue);
        for (CChartSeries* s : {&area, &bars, &line}) {
            s->SetXDateTime(c.dateTime);
            s->SetMarksVisible(true);
            s->SetPointerVisible(true);
            s->SetStairs(s == &bars);
            for (const auto& [x, y] : c.points)
                s->AddXY(x, y);
            chart.AddSeries(s);
        }
        if (!std::isnan(c.axisMin))
            chart.BottomAxis().SetMinMax(c.axisMin, c.axisMax);
        const QImage image = chart.ToImage(chart.size());
        EXPECT_EQ(image.size(), chart.size());
        (void)chart.grab();
        (void)chart.BottomAxis().CalcPosValue(kNaN);
        (void)chart.LeftAxis().CalcPosPoint(-5);
        if (c.points.size() > 1 && !c.dateTime && std::string(c.name) != "huge values") {
            EXPECT_GT(CountColour(image, Qt::red), 0);
        }
    }
}

} // namespace
