// Series, axes and the chart's series list: the values and ranges that the
// views read back, checked against plain recomputation.
#include "tests/support/FloatValues.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/DateTime.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace {


// Builds series, axes and charts as plain objects, drives them through their own calls and
// compares what they report with numbers worked out by hand or by a simple loop. Points put into a
// series reach an axis only once the series is on a chart; the axis range then follows the active
// series until a bound is set, and pixels follow from that range and the chart's size. That is why
// the axis tests size the chart before reading positions. The last test sends mouse events and
// follows them from pixel to clicked point and axis values.
TEST(ChartSeries, OrderedSeriesPlacesPointsByRisingXWithTheirLabelsAndColours)
{
    CChartSeries series(SeriesKind::Line, Qt::red);
    series.SetOrdered(true);
    // AddXY returns the index where the point landed. The x values 5, 1, 3, 3 and 9 give 0, 0, 1,
    // 2 and 4: 1 pushes in front of 5, the second 3 goes behind the first, and 9 follows the four
    // points already there.
    EXPECT_EQ(series.AddXY(5, 50, "e"), 0);
    EXPECT_EQ(series.AddXY(1, 10, "a", Qt::blue), 0);
    EXPECT_EQ(series.AddXY(3, 30, "c"), 1);
    EXPECT_EQ(series.AddXY(3, 31, "d"), 2); // after the equal x
    EXPECT_EQ(series.AddXY(9, 90, "f"), 4);
    const std::vector<double> xs = {1, 3, 3, 5, 9};
    const std::vector<double> ys = {10, 30, 31, 50, 90};
    for (int i = 0; i < series.Count(); ++i) {
        EXPECT_EQ(series.XValue(i), xs[static_cast<size_t>(i)]);
        EXPECT_EQ(series.YValues()[i], ys[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(series.Label(2), "d");
    EXPECT_EQ(series.PointColor(0), QColor(Qt::blue));
    EXPECT_EQ(series.PointColor(1), QColor(Qt::red)); // no colour of its own

    // Changing a value keeps the order of the points as it is.
    series.SetXValue(0, 100);
    // 100 is now the largest x, yet the point stays at index 0: sorting happens when a point is
    // added, not when it is changed.
    EXPECT_EQ(series.XValue(0), 100);
    EXPECT_EQ(series.Label(0), "a");

    // Without SetOrdered a point is appended whatever its x, so 1 lands behind 5 at index 1.
    CChartSeries unordered(SeriesKind::Line);
    unordered.AddXY(5, 1);
    EXPECT_EQ(unordered.AddXY(1, 2), 1);
}

TEST(ChartSeries, ReadsOutsideThePointsGiveNaNAndChangesThereDoNothing)
{
    CChartSeries series(SeriesKind::Line);
    series.AddXY(1, 2, "x");
    // With a single point, -1 lies before it, 1 is the first index past the end and 1000 is far
    // beyond.
    for (int index : {-1, 1, 1000}) {
        EXPECT_TRUE(std::isnan(series.XValue(index)));
        // The index operator of the value list must check its bounds too, unlike that of a
        // std::vector.
        EXPECT_TRUE(std::isnan(series.YValues()[index]));
        EXPECT_EQ(series.Label(index), "");
        series.SetYValue(index, 7);
        series.Delete(index);
    }
    // One point with its old value 2 shows that neither SetYValue nor Delete fell back to a
    // neighbouring index.
    EXPECT_EQ(series.Count(), 1);
    EXPECT_EQ(series.YValue(0), 2);
}

// Extremes are cached; a brute-force scan after every step of a random mix of
// appends, deletions (oldest, newest, inner) and changes must agree.
TEST(ChartSeries, MinAndMaxFollowEveryChangeAgainstAScan)
{
    // The fixed seed repeats the same steps on each run with the same standard library, so a
    // reported step number can be reached again.
    std::mt19937 random(26);
    // Few distinct whole numbers make equal extremes common: deleting one maximum often leaves
    // another of the same value. Whole numbers also compare exactly as doubles.
    std::uniform_int_distribution<int> op(0, 5), value(-20, 20);
    CChartSeries series(SeriesKind::Line);
    for (int step = 0; step < 3000; ++step) {
        const int n = series.Count();
        // Two of the six operations append and three delete, so the series tends to shrink and the
        // empty state comes up again and again.
        switch (op(random)) {
        case 0:
        // The first draw only decides about NaN, about one time in 41; otherwise a second draw
        // supplies the value. The rising step serves as x.
        case 1: series.AddXY(step, value(random) == 20 ? kNaN : value(random)); break;
        case 2: series.Delete(0); break;
        // On an empty series this is Delete(-1), which relies on changes outside the points doing
        // nothing.
        case 3: series.Delete(n - 1); break;
        case 4: series.Delete(n / 2); break;
        // The check on n avoids a remainder by zero; index 0 of an empty series is then simply out
        // of range.
        case 5: series.SetYValue(n > 0 ? step % n : 0, value(random)); break;
        }
        // Zero for both is also the expected answer when the series is empty or holds nothing but
        // NaN.
        double lo = 0, hi = 0;
        bool any = false;
        for (int i = 0; i < series.Count(); ++i) {
            const double y = series.YValue(i);
            if (std::isnan(y))
                continue;
            // The first number found sets both bounds. Starting from the zeros instead would give
            // a maximum of 0 for a series of -5 and -3.
            lo = any ? std::min(lo, y) : y;
            hi = any ? std::max(hi, y) : y;
            any = true;
        }
        // ASSERT ends the test at the first step that disagrees; later steps build on the same
        // state and would only repeat the failure.
        ASSERT_EQ(series.MinYValue(), lo) << "step " << step;
        ASSERT_EQ(series.MaxYValue(), hi) << "step " << step;
    }
}

TEST(ChartSeries, MovesBetweenChartsKeepingColourAndPoints)
{
    CChart main, own;
    CChartSeries a(SeriesKind::Line, QColor(0, 128, 128)), b(SeriesKind::Line), c(SeriesKind::Bar);
    a.AddXY(1, 1);
    main.AddSeries(&a);
    main.AddSeries(&b);
    main.AddSeries(&c);
    // Setting the parent is a move, not a copy: the series leaves the first chart, whose count
    // drops from 3 to 2, and joins the other.
    a.SetParentChart(&own);
    EXPECT_EQ(main.SeriesCount(), 2);
    EXPECT_EQ(own.SeriesIndex(&a), 0);
    EXPECT_EQ(a.ParentChart(), &own);
    EXPECT_EQ(a.SeriesColor(), QColor(0, 128, 128));
    EXPECT_EQ(a.Count(), 1);
    main.AddSeries(&a); // back again, at the end
    EXPECT_EQ(own.SeriesCount(), 0);
    EXPECT_EQ(main.SeriesIndex(&a), 2);

    // The order before is b, c, a; exchanging 1 and 2 gives b, a, c.
    main.ExchangeSeries(1, 2);
    EXPECT_EQ(main.Series(1), &a);
    EXPECT_EQ(main.Series(2), &c);
    main.ExchangeSeries(2, 7); // out of range: nothing
    // Removing only detaches. The series are locals of this test and go on being used below.
    main.RemoveAllSeries();
    EXPECT_EQ(a.ParentChart(), nullptr);
    main.AddSeries(&c);
    main.AddSeries(&b);
    EXPECT_EQ(main.Series(0), &c);
    {
        // A series that dies while on a chart has to take itself off the list, or the chart would
        // keep a dangling pointer. The count is back to 2 after the block.
        CChartSeries gone(SeriesKind::Point);
        main.AddSeries(&gone);
    }
    EXPECT_EQ(main.SeriesCount(), 2);
    auto chart = std::make_unique<CChart>();
    // This also takes b away from its present chart. When the new chart dies, it must clear the
    // parent of a series it does not own.
    chart->AddSeries(&b);
    chart.reset();
    EXPECT_EQ(b.ParentChart(), nullptr);
}

TEST(ChartSeries, AnAdoptedSeriesDiesWithItsChartABorrowedOneStays)
{
    CChartSeries borrowed(SeriesKind::Line);
    CChart other;
    auto chart = std::make_unique<CChart>();
    chart->AddSeries(&borrowed);
    // The chart takes ownership, and the returned plain pointer is good only as long as that chart
    // lives.
    CChartSeries* adopted = chart->AdoptSeries(std::make_unique<CChartSeries>(SeriesKind::Bar));
    CChartSeries* moved = chart->AdoptSeries(std::make_unique<CChartSeries>(SeriesKind::Line));
    EXPECT_EQ(chart->SeriesIndex(adopted), 1);
    EXPECT_EQ(adopted->ParentChart(), chart.get());
    // Owner and parent are separate: the series is now listed by one chart and will be deleted by
    // another.
    moved->SetParentChart(&other); // still owned by the first chart
    // From here on the two adopted pointers dangle, so only the borrowed series and the other
    // chart may be asked.
    chart.reset();
    EXPECT_EQ(borrowed.ParentChart(), nullptr);
    EXPECT_EQ(other.SeriesCount(), 0); // the owned series left the other chart as it died
}

TEST(ChartAxis, AutomaticRangeComesFromTheActiveSeriesOfThatAxis)
{
    CChart chart;
    chart.resize(400, 300);
    CChartSeries bottom(SeriesKind::Line), top(SeriesKind::Line), bars(SeriesKind::Bar), off(SeriesKind::Line);
    bottom.AddXY(2, 10);
    bottom.AddXY(4, kInf); // not finite: left out of the range
    bottom.AddXY(6, 30);
    top.SetHorizAxis(HorizontalAxis::Top);
    top.SetVertAxis(VerticalAxis::Right);
    top.AddXY(3200, 5);
    top.AddXY(3500, 7);
    bars.SetVertAxis(VerticalAxis::Right);
    bars.SetHorizAxis(HorizontalAxis::Top);
    bars.AddXY(3000, 6);
    bars.AddXY(4000, 6);
    off.AddXY(-100, -100);
    off.SetActive(false);
    for (CChartSeries* s : {&bottom, &top, &bars, &off})
        chart.AddSeries(s);
    EXPECT_EQ(chart.BottomAxis().Minimum(), 2);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 6);
    // The infinite y of the middle point is skipped, which leaves 10 and 30.
    EXPECT_EQ(chart.LeftAxis().Minimum(), 10);
    EXPECT_EQ(chart.LeftAxis().Maximum(), 30);
    // The bars stand at 3000 and 4000, so half their spacing, 500, is added on each side: 2500 to
    // 4500. The line from 3200 to 3500 on the same axis lies inside that.
    EXPECT_EQ(chart.TopAxis().Minimum(), 2500); // room for half a bar
    EXPECT_EQ(chart.TopAxis().Maximum(), 4500);
    // The values on this axis are 5, 6 and 7. The bars pull the minimum down to 0, while the
    // maximum 7 comes from the line.
    EXPECT_EQ(chart.RightAxis().Minimum(), 0);         // bars stand on 0
    EXPECT_EQ(chart.RightAxis().Maximum(), 7);

    off.SetActive(true);
    EXPECT_EQ(chart.BottomAxis().Minimum(), -100);
    // Setting one bound ends the automatic range for both: the minimum is held at -100, the value
    // it had at this moment, even after the series that caused it is switched off.
    chart.BottomAxis().SetMaximum(50); // fixed from here; the minimum stays
    EXPECT_FALSE(chart.BottomAxis().Automatic());
    off.SetActive(false);
    EXPECT_EQ(chart.BottomAxis().Minimum(), -100);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 50);
}

// Callers set a minimum at or above the maximum (an empty layer, a single
// record) or bounds that are no numbers: the axis shows a sensible range.
TEST(ChartAxis, SetBoundsOutOfOrderOrNotFiniteGiveASensibleRange)
{
    // Each row gives the bounds set and the bounds expected back. Swapped ones are put in order,
    // and non-finite ones become 0 to 1. Equal ones widen on each side by 1 or by a millionth of
    // the value, whichever is larger: 4000 by 1, 9.2e18 by 9.2e12. At the largest real there is no
    // room above, so the whole width, two millionths, goes to the inner side.
    const struct {
        double min, max, shownMin, shownMax;
    } cases[] = {
        {0, 25, 0, 25},
        {5, 3, 3, 5},
        {7, 7, 6, 8},
        {0, 0, -1, 1},
        {4000, 4000, 3999, 4001},
        {kNaN, 4, 0, 1},
        {-kInf, kInf, 0, 1},
        // Bounds at every magnitude stay as they are; equal ones widen to
        // the side that has room.
        {-1e308, 1e308, -1e308, 1e308},
        {-kLargest, kLargest, -kLargest, kLargest},
        {2.5e300, 1e308, 2.5e300, 1e308},
        {kLargest, kLargest, kLargest - 4 * (kLargest * 1e-6 / 2), kLargest},
        {-kLargest, -kLargest, -kLargest, -kLargest + 4 * (kLargest * 1e-6 / 2)},
        {9.2e18, 9.2e18, 9.2e18 - 9.2e12, 9.2e18 + 9.2e12},
        {-1e19, 1e19, -1e19, 1e19},
        {5e-324, 5e-324, 5e-324 - 1, 5e-324 + 1},
        {-1e-300, -1e-300, -1e-300 - 1, -1e-300 + 1},
    };
    // One chart serves for the whole table, so each pair of bounds must fully replace the pair
    // before it.
    CChart chart;
    chart.resize(300, 200);
    for (const auto& c : cases) {
        chart.BottomAxis().SetMinMax(c.min, c.max);
        EXPECT_EQ(chart.BottomAxis().Minimum(), c.shownMin) << c.min << " .. " << c.max;
        EXPECT_EQ(chart.BottomAxis().Maximum(), c.shownMax) << c.min << " .. " << c.max;
        // The shown range must also have a width in pixels, with its lower end to the left.
        EXPECT_LT(chart.BottomAxis().CalcPosValue(c.shownMin), chart.BottomAxis().CalcPosValue(c.shownMax));
    }
    // Setting maximum, then minimum, as the layer transformation does.
    chart.BottomAxis().SetMaximum(100);
    // For a moment the minimum 200 lies above the maximum 100. Neither call may be refused or
    // clamped because of the other; the axis shows the pair in order.
    chart.BottomAxis().SetMinimum(200);
    EXPECT_EQ(chart.BottomAxis().Minimum(), 100);
    EXPECT_EQ(chart.BottomAxis().Maximum(), 200);
}

TEST(ChartAxis, PixelsAndValuesConvertBothWaysInsideThePlotArea)
{
    CChart chart;
    // Without margins, the space left of the plot belongs to the axis alone, so hiding the axis
    // later must bring the plot to pixel 0.
    chart.SetMargins(0, 0, 0, 0);
    chart.resize(500, 300);
    chart.BottomAxis().SetMinMax(0, 25);
    chart.LeftAxis().SetMinMax(-10, 10);
    chart.LeftAxis().SetTitle("prim.");
    const QRect plot = chart.ChartRect();
    EXPECT_TRUE(chart.rect().contains(plot));
    EXPECT_GT(plot.left(), 0); // labels and title left of it
    EXPECT_EQ(chart.BottomAxis().CalcPosValue(0), plot.left());
    // QRect::right() is the last pixel inside the rectangle, so both ends of the range fall on
    // pixels of the plot.
    EXPECT_EQ(chart.BottomAxis().CalcPosValue(25), plot.right());
    // Pixels count downwards and values upwards, so the maximum belongs to the top edge.
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(10), plot.top());
    EXPECT_EQ(chart.LeftAxis().CalcPosValue(-10), plot.bottom());
    for (int pixel : {plot.left(), plot.center().x(), plot.right()})
        EXPECT_EQ(chart.BottomAxis().CalcPosValue(chart.BottomAxis().CalcPosPoint(pixel)), pixel);
    // The axis spans 20 units, so 40 / height allows two pixels: the centre of a QRect is rounded
    // to a whole pixel.
    EXPECT_NEAR(chart.LeftAxis().CalcPosPoint(plot.center().y()), 0, 40.0 / plot.height());
    // Hiding an axis gives its room to the plot.
    chart.LeftAxis().SetVisible(false);
    EXPECT_EQ(chart.ChartRect().left(), 0);
}

// An axis laid out over ranges up to the whole range of reals, with either
// sign and of zero width at a pixel: values and pixels convert both ways at
// the ends and the middle.
TEST(ChartAxis, LayoutsOverTheEndsOfTheRangeConvertBothWays)
{
    for (const EndRange& r : EndRanges()) {
        // Written as a negated comparison, the first test also drops ranges with a NaN. A
        // difference that overflows to infinity is not below the limit, so the widest ranges stay
        // in.
        if (!(r.High > r.Low) || r.High - r.Low < 0x1p-1000)
            continue; // no span, or one whose quarters are rounded
        CChart::AxisLayout axis;
        axis.Min = r.Low;
        axis.Max = r.High;
        axis.Start = 100;
        axis.End = 500;
        // Halving before adding keeps the middle finite where the sum of two huge ends would
        // overflow.
        const double middle = r.Low / 2 + r.High / 2;
        for (const auto& [value, pixel] : {std::pair{r.Low, 100.0}, std::pair{middle, 300.0}, std::pair{r.High, 500.0}}) {
            EXPECT_NEAR(axis.ToPixel(value, true), pixel, 1e-9) << r.Low << " .. " << r.High << " at " << value;
            // The tolerance grows with the larger end, because the rounding error of a double does
            // too.
            EXPECT_NEAR(axis.ToValue(pixel, true), value, 1e-12 * std::max(std::fabs(r.Low), std::fabs(r.High)))
                << r.Low << " .. " << r.High << " at pixel " << pixel;
        }
    }
}

TEST(ChartAxis, VisibleRangeOfAnOrderedSeries)
{
    CChart chart;
    chart.resize(300, 200);
    CChartSeries series(SeriesKind::Line);
    series.SetOrdered(true);
    // An empty series has no visible point, which is reported as -1 even before it is on a chart.
    EXPECT_EQ(series.FirstValueIndex(), -1);
    for (int i = 0; i < 10; ++i)
        series.AddXY(i, i);
    chart.AddSeries(&series);
    EXPECT_EQ(series.FirstValueIndex(), 0);
    EXPECT_EQ(series.LastValueIndex(), 9);
    chart.BottomAxis().SetMinMax(2.5, 6);
    // Between 2.5 and 6 the first whole x is 3, and the point exactly on the upper bound still
    // counts. Here x equals the index.
    EXPECT_EQ(series.FirstValueIndex(), 3);
    EXPECT_EQ(series.LastValueIndex(), 6);
    chart.BottomAxis().SetMinMax(20, 30);
    EXPECT_EQ(series.FirstValueIndex(), -1);
    EXPECT_EQ(series.LastValueIndex(), -1);
}

// Bars of any finite value, as a comparison of layers draws them: the axis
// reaches the largest and the smallest value and each bar ends at its own
// value, not at a bound the axis put in its place.
TEST(ChartAxis, BarsOfEveryMagnitudeEndAtTheirValues)
{
    const std::vector<std::vector<double>> cases = {
        {2.5e300, 1e308}, {1e308}, {-kLargest, kLargest}, {kLargest, kLargest}, {-1e19, 9.2e18}, {-kLargest, -1e301},
    };
    CChart chart;
    chart.resize(300, 200);
    CChartSeries bars(SeriesKind::Bar);
    chart.AddSeries(&bars);
    for (const auto& values : cases) {
        SCOPED_TRACE(::testing::PrintToString(values));
        // The series stays on the chart, so the same automatic axis has to forget the range of the
        // previous case.
        bars.Clear();
        for (size_t i = 0; i < values.size(); ++i)
            bars.AddXY(static_cast<double>(i), values[i], {}, Qt::green);
        const auto [low, high] = std::minmax_element(values.begin(), values.end());
        const CChartAxis& left = chart.LeftAxis();
        // Zero is part of the range because bars start there: {2.5e300, 1e308} gives 0 to 1e308,
        // and a list of negative values only has its maximum at 0.
        EXPECT_EQ(left.Maximum(), std::max(*high, 0.0));
        EXPECT_EQ(left.Minimum(), std::min(*low, 0.0));
        const int top = left.CalcPosValue(left.Maximum()), bottom = left.CalcPosValue(left.Minimum());
        EXPECT_LT(top, bottom);
        for (const double v : values) {
            EXPECT_GE(left.CalcPosValue(v), top) << v;
            EXPECT_LE(left.CalcPosValue(v), bottom) << v;
        }
        // Only a positive largest value sits on the top edge; otherwise the axis ends at 0 there.
        // The check for the smallest value below mirrors this.
        if (*high > 0) {
            EXPECT_EQ(left.CalcPosValue(*high), top);
        }
        if (*low < 0) {
            EXPECT_EQ(left.CalcPosValue(*low), bottom);
        }
    }
}

TEST(ChartAxis, StepsStayFiniteAndTickListsBoundedForAnyRange)
{
    const struct {
        double min, max;
        bool dateTime;
    } cases[] = {
        {0, 1, false},
        {0, 1e-300, false},
        {-1e300, 1e300, false},
        {1e15, 1e15 + 0.5, false},
        {41425.5, 41425.5 + 1.0 / 86400, true},  // one second
        {41425.5, 41425.5 + 0.001 / 86400, true}, // a millisecond
        {2.0, 36526.0 + 2, true},                 // a century
        {-1e6, 1e7, true},                        // beyond the calendar
    };
    for (const auto& c : cases) {
        // Lengths of 0 and 1 pixel leave no room for labels, yet must still give a usable step;
        // 100000 asks for very many.
        for (int pixels : {0, 1, 600, 100000}) {
            const double step = AxisStep(c.min, c.max, pixels, 40, 0, c.dateTime);
            ASSERT_TRUE(std::isfinite(step) && step > 0) << c.min << " " << c.max;
            const auto ticks = AxisTicks(c.min, c.max, step, c.dateTime, "#,##0.###");
            EXPECT_LE(ticks.size(), 1000u);
            for (const AxisTick& tick : ticks) {
                // A millionth of a step is allowed beyond each end for rounding in the tick
                // values.
                EXPECT_GE(tick.Value, c.min - step * 1e-6);
                EXPECT_LE(tick.Value, c.max + step * 1e-6);
            }
        }
    }
    // Every range over the ends, as an axis shows it, has labels within it,
    // also where it is wider than the largest real.
    for (const EndRange& r : EndRanges()) {
        // SensibleRange changes its arguments in place, so it works on copies of the ends.
        double min = r.Low, max = r.High;
        SensibleRange(min, max);
        ASSERT_TRUE(std::isfinite(min) && std::isfinite(max) && min < max) << r.Low << " " << r.High;
        for (int pixels : {1, 600, 100000}) {
            const double step = AxisStep(min, max, pixels, 40, 0, false);
            ASSERT_TRUE(std::isfinite(step) && step > 0) << min << " " << max;
            const auto ticks = AxisTicks(min, max, step, false, "#,##0.###");
            // Stricter than the loop above: a range the axis really shows must have at least one
            // label, even on a single pixel.
            EXPECT_FALSE(ticks.empty()) << min << " " << max << " " << pixels;
            EXPECT_LE(ticks.size(), 1000u);
            for (const AxisTick& tick : ticks) {
                EXPECT_GE(tick.Value, min - step * 1e-6);
                EXPECT_LE(tick.Value, max + step * 1e-6);
            }
        }
    }
    // A step of zero or no number gives no ticks instead of an endless loop.
    EXPECT_TRUE(AxisTicks(0, 10, 0, false, "0").empty());
    EXPECT_TRUE(AxisTicks(0, 10, kNaN, true, "0").empty());
    // Covering this range would take 1e600 ticks, a count beyond the largest double; the answer is
    // an empty list, not a shortened one.
    EXPECT_TRUE(AxisTicks(0, 1e300, 1e-300, false, "0").empty());
    // The increment is the smallest step.
    EXPECT_EQ(AxisStep(0, 10, 1000, 10, 5, false), 5);
}

TEST(ChartAxis, LabelsUseTheLabelFormatAndTheUserDateAndTimeFormats)
{
    // The expected texts below depend on these formats: comma for decimals, point for thousands,
    // day before month.
    LocaleGuard german(FormatSettings::German());
    auto texts = [](const std::vector<AxisTick>& ticks) {
        QStringList out;
        for (const AxisTick& tick : ticks)
            out << tick.Text;
        return out;
    };
    // The '#' after the decimal point drops an empty decimal, so 1500 reads "1.500"; the pattern
    // "0.0" in the next check keeps it.
    EXPECT_EQ(texts(AxisTicks(0, 3000, 1500, false, "#,##0.#")), QStringList({"0", "1.500", "3.000"}));
    EXPECT_EQ(texts(AxisTicks(0, 1, 0.5, false, "0.0")), QStringList({"0,0", "0,5", "1,0"}));
    const TDateTime day = EncodeDate(2013, 5, 31);
    // Date values count in days, so a second is 1/86400 and an hour 1/24.
    const double second = 1.0 / 86400;
    EXPECT_EQ(texts(AxisTicks(day + 10 * second, day + 20 * second, 10 * second, true, "0")),
              QStringList({"00:00:10", "00:00:20"}));
    // The step chooses the form: seconds show for ten seconds, hours and minutes for an hour, the
    // date for a day. Day + 0.55 is 13:12, so 13:00 is the last full hour inside.
    EXPECT_EQ(texts(AxisTicks(day + 0.5, day + 0.55, 1.0 / 24, true, "0")), QStringList({"12:00", "13:00"}));
    EXPECT_EQ(texts(AxisTicks(day, day + 1, 1, true, "0")), QStringList({"31.05.2013", "01.06.2013"}));
}

// A curve of values anywhere in the range of reals keeps the plot: its
// labels stay short (the general form from 10^15 on), so the left axis does
// not take the chart's width.
TEST(ChartAxis, LabelsOfHugeValuesLeaveTheCurveItsRoom)
{
    for (const double v : EndMagnitudes()) {
        SCOPED_TRACE(v);
        CChart chart;
        chart.resize(500, 300);
        CChartSeries series(SeriesKind::Line);
        // The points alternate between -v/2 and v, so the range takes in both signs and is 1.5 v
        // wide, which overflows for the largest v.
        for (int i = 0; i < 5; ++i)
            series.AddXY(i, i % 2 ? v : -v / 2);
        chart.AddSeries(&series);
        EXPECT_GT(chart.ChartRect().width(), 300);
        const CChart::Layout layout = chart.ComputeLayout(chart.rect(), chart.font());
        // Without this check, the loop over the ticks would pass on an empty list.
        EXPECT_FALSE(layout.Axes[1].Ticks.empty());
        for (const AxisTick& tick : layout.Axes[1].Ticks)
            EXPECT_LE(tick.Text.size(), 25) << tick.Text.toStdString();
    }
}

TEST(Chart, AssignCopiesChartAndSeriesSettings)
{
    CChart source, target;
    source.BottomAxis().SetMinMax(2, 8);
    source.LeftAxis().SetTitle("prim.");
    source.LeftAxis().SetLabelFormat("###0.#");
    source.TopAxis().SetVisible(true);
    source.SetBackColor(Qt::yellow);
    target.Assign(source);
    EXPECT_EQ(target.BottomAxis().Minimum(), 2);
    // That the range was fixed must be copied along with the bounds, or the target would go back
    // to an automatic range.
    EXPECT_FALSE(target.BottomAxis().Automatic());
    EXPECT_EQ(target.LeftAxis().Title(), "prim.");
    EXPECT_EQ(target.LeftAxis().LabelFormat(), "###0.#");
    EXPECT_TRUE(target.TopAxis().Visible());
    EXPECT_EQ(target.BackColor(), QColor(Qt::yellow));
    EXPECT_EQ(target.SeriesCount(), 0);

    CChartSeries from(SeriesKind::Line, Qt::white), to(SeriesKind::Line);
    from.SetOrdered(true);
    from.SetStairs(true);
    from.SetPenWidth(2);
    from.SetXDateTime(true);
    from.AddXY(1, 2, "p", Qt::green);
    to.Assign(from);
    EXPECT_EQ(to.SeriesColor(), QColor(Qt::white));
    EXPECT_TRUE(to.Stairs());
    EXPECT_EQ(to.PenWidth(), 2);
    EXPECT_TRUE(to.XValues().DateTime());
    EXPECT_EQ(to.Count(), 1);
    EXPECT_EQ(to.Label(0), "p");
    // The point's own green differs from the white of the series, so this shows that point colours
    // are copied as well.
    EXPECT_EQ(to.PointColor(0), QColor(Qt::green));
    EXPECT_EQ(to.ParentChart(), nullptr);
}

void Send(QWidget& widget, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // The last button argument is the set still held down after the event: none once a button is
    // released.
    QMouseEvent event(type, QPointF(pos), widget.mapToGlobal(QPointF(pos)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, modifiers);
    // sendEvent delivers at once, so the handlers have run when Send returns, and the event can
    // live on the stack.
    QCoreApplication::sendEvent(&widget, &event);
}

TEST(Chart, MouseReportsTheClickedPointAndChartValues)
{
    CChart chart;
    chart.resize(400, 300);
    chart.BottomAxis().SetMinMax(0, 10);
    chart.LeftAxis().SetMinMax(0, 100);
    CChartSeries below(SeriesKind::Point), curve(SeriesKind::Line);
    // This point shares its place with point 5 of the curve, so the click has two candidates.
    below.AddXY(5, 50);
    curve.SetPointerVisible(true);
    for (int i = 0; i <= 10; ++i)
        curve.AddXY(i, i * 10);
    // The order of adding decides which series lies on top: the curve, added last, must win the
    // click.
    chart.AddSeries(&below);
    chart.AddSeries(&curve);

    std::vector<std::string> order;
    CChartSeries* clicked = nullptr;
    int index = -1;
    Qt::MouseButton button = Qt::NoButton;
    Qt::KeyboardModifiers modifiers;
    QPoint where;
    // The handlers write to locals of this test by reference, so events may be sent only while
    // these are in scope.
    chart.OnClickSeries = [&](CChartSeries* s, int i, Qt::MouseButton b, Qt::KeyboardModifiers m, QPoint p) {
        order.push_back("click");
        clicked = s;
        index = i;
        button = b;
        modifiers = m;
        where = p;
    };
    ChartMouse down{}, move{}, up{};
    chart.OnMouseDown = [&](const ChartMouse& m) {
        order.push_back("down");
        down = m;
    };
    chart.OnMouseMove = [&](const ChartMouse& m) { move = m; };
    chart.OnMouseUp = [&](const ChartMouse& m) { up = m; };

    const QPoint point(chart.BottomAxis().CalcPosValue(5), chart.LeftAxis().CalcPosValue(50));
    // One pixel off in both directions: the hit needs some tolerance, and the position reported
    // must be that of the mouse, not of the point.
    Send(chart, QEvent::MouseButtonPress, point + QPoint(1, -1), Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(order, (std::vector<std::string>{"click", "down"}));
    EXPECT_EQ(clicked, &curve); // the topmost series
    EXPECT_EQ(index, 5);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(modifiers, Qt::ShiftModifier);
    EXPECT_EQ(where, point + QPoint(1, -1));
    EXPECT_NEAR(down.X, 5, 0.1);
    EXPECT_NEAR(down.Y, 50, 1);

    // Qt drops a move without a held button for a widget that has no mouse tracking, so this also
    // needs the chart to have it on. Ten units share fewer than 400 pixels, so 40 pixels are more
    // than one unit.
    Send(chart, QEvent::MouseMove, point + QPoint(40, 0), Qt::NoButton, Qt::NoModifier);
    EXPECT_GT(move.X, 5.5);
    Send(chart, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(up.Button, Qt::LeftButton);
    EXPECT_NEAR(up.Y, 50, 1);

    // Away from every point: no click on a series, still a press.
    order.clear();
    // The press goes to the very spot that was hit before; with both series inactive, nothing
    // there can be clicked.
    curve.SetActive(false);
    below.SetActive(false);
    Send(chart, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::NoModifier);
    EXPECT_EQ(order, std::vector<std::string>{"down"});
}

} // namespace
