// The live sweep's arithmetic: the series search, the bands of a tick and
// the texts it shows.
#include "devicesetup/SweepMath.h"

#include "platform/Numbers.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// One row of the search table. The level also selects the kind of search: the two named constants
// look for a minimum, 1e9 for a maximum, and a level in the range of the values for the first
// crossing. An index of -1 means that nothing was found.
struct ExtremumCase {
    const char* what;
    std::vector<double> y;
    double level;
    int index;
    double x; // X values are 10, 20, 30, ...
};

// The spacing of 10 makes an interpolated x easy to read: 17 lies seven tenths of the way from the
// first point to the second.
std::vector<double> TensFor(size_t n)
{
    std::vector<double> x;
    for (size_t i = 0; i < n; ++i)
        x.push_back(10.0 * static_cast<double>(i + 1));
    return x;
}

TEST(FindSeriesExtremum, Cases)
{
    // End points count as extremum only when there is no inner one. A crossing is interpolated,
    // while its index names the nearer point: in {0, 10} level 7 gives x 17 and index 1, level 3
    // gives x 13 and index 0. Exactly in the middle, as with level 5, the first point is named.
    const ExtremumCase cases[] = {
        {"two inner minima, the smaller wins", {5, 3, 4, 2, 6}, SweepMinimumLevel, 3, 40},
        {"no inner minimum, rising: the first point", {1, 2, 3}, SweepMinimumLevel, 0, 10},
        {"no inner minimum, falling: the last point", {3, 2, 1}, SweepMinimumLevel, 2, 30},
        {"flat: the first point", {3, 3, 3}, SweepMinimumLevel, 0, 10},
        {"equal inner minima: the first", {5, 2, 4, 2, 6}, SweepMinimumLevel, 1, 20},
        {"positive tiny level searches the minimum too", {1500, 1200, 900, 1100}, SeriesMinimumLevel, 2, 30},
        {"maximum: the largest inner peak", {1, 5, 2, 7, 3}, 1e9, 3, 40},
        {"maximum without peak: the larger end", {1, 2, 3}, 1e9, 2, 30},
        {"one point in crossing mode finds nothing", {4}, 4, -1, 0},
        {"level on an end point of the first segment", {1, 3, 5}, 3, 1, 20},
        {"level on the first point", {3, 5, 1}, 3, 0, 10},
        {"rising crossing, nearer the second end", {0, 10}, 7, 1, 17},
        {"rising crossing, nearer the first end", {0, 10}, 3, 0, 13},
        {"falling crossing", {10, 0}, 7, 0, 13},
        {"an earlier segment wins", {0, 10, 0}, 5, 0, 15},
    };
    for (const ExtremumCase& c : cases) {
        const SeriesExtremum found = FindSeriesExtremum(TensFor(c.y.size()), c.y, c.level);
        EXPECT_EQ(found.index, c.index) << c.what;
        EXPECT_DOUBLE_EQ(found.x, c.x) << c.what;
    }
}

TEST(FindSeriesExtremum, EmptySeriesAndFlatStepsGiveNoPointAndNoNaN)
{
    const SeriesExtremum empty = FindSeriesExtremum({}, {}, SweepMinimumLevel);
    EXPECT_EQ(empty.index, -1);
    EXPECT_EQ(empty.x, 0);
    // A segment less than one unit high would divide by its truncated height.
    const SeriesExtremum low = FindSeriesExtremum({10, 20}, {1.0, 1.5}, 1.25);
    // Truncated to whole numbers both values are 1 and the height is 0. The result still has to be
    // finite, here 15, halfway between the points.
    EXPECT_TRUE(std::isfinite(low.x));
    EXPECT_DOUBLE_EQ(low.x, 15);
}

TEST(SweepTick, BandsAndScales)
{
    // The axis changes at 10000, and the high band's upper end is 38000, not ten times 4500.
    EXPECT_EQ(SweepFrequencyAxis(9999).minimum, 1900);
    EXPECT_EQ(SweepFrequencyAxis(9999).maximum, 4500);
    EXPECT_EQ(SweepFrequencyAxis(10000).minimum, 19000);
    EXPECT_EQ(SweepFrequencyAxis(10000).maximum, 38000);

    // For the measures that look for a minimum, operand1 is the upper end of the band and
    // halfWidth has no influence; at a fixed frequency it is halfWidth that counts.
    struct BandCase {
        int algorithm, frequency, operand1, halfWidth;
        SweepMeasure measure;
        int start, stop, step;
    };
    // A band is divided into 20 whole steps: 2900 to 3100 goes by 10, 2200 to 3800 by 80. With
    // 3810 the step 1610 / 20 is cut to 80, so the band ends at 3800. A width of 0 still gets step
    // 1, as a step of 0 would never advance.
    const BandCase bands[] = {
        {1, 3000, 0, 0, SweepMeasure::AtFrequency, 3000, 3000, 1},
        {7, 3000, 0, 100, SweepMeasure::AtFrequency, 2900, 3100, 10},
        {3, 3000, 0, 1000, SweepMeasure::AtFrequency, 2000, 4000, 100},
        {9, 2200, 3800, 100, SweepMeasure::AtMinimum, 2200, 3800, 80},
        {12, 2200, 3810, 100, SweepMeasure::BelowMinimum, 2200, 3800, 80},
        {14, 2200, 3800, 100, SweepMeasure::FrequencyAtMinimum, 2200, 3800, 80},
    };
    for (const BandCase& b : bands) {
        EXPECT_EQ(SweepMeasureOf(b.algorithm), b.measure) << b.algorithm;
        const SweepBand band = CoarseSweepBand(b.measure, b.frequency, b.operand1, b.halfWidth);
        EXPECT_EQ(band.start, b.start) << b.algorithm;
        EXPECT_EQ(band.stop, b.stop) << b.algorithm;
        EXPECT_EQ(band.step, b.step) << b.algorithm;
    }
    // 21 points from 2200 by 80: the fine band +-80 around 3000 by 6.
    const SweepBand fine = FineSweepBand(3000, 80);
    EXPECT_EQ(fine.start, 2920);
    EXPECT_EQ(fine.step, 6);
    EXPECT_EQ(fine.stop, 2920 + 150);
    // A coarse step below 10 still sweeps +-10.
    EXPECT_EQ(FineSweepBand(3000, 3).start, 2990);
    // A minimum beyond any int, or none, gives no band to sweep.
    for (const double beyond : {1e300, -1e300, 2147483647.0, std::nan("")}) {
        const SweepBand none = FineSweepBand(beyond, 80);
        EXPECT_EQ(none.stop - none.start, 0) << beyond;
    }

    // No band of their own: they end the tick like the unimplemented ones.
    for (int algorithm : {8, 15, 21, 22, 0x0109})
        EXPECT_EQ(SweepMeasureOf(algorithm), SweepMeasure::NotImplemented) << algorithm;
    // Algorithm 0 means that there is nothing to measure, which is told apart from an algorithm
    // without an implementation.
    EXPECT_EQ(SweepMeasureOf(0), SweepMeasure::None);

    // The scale changes only above 4096, and either argument can bring that about, as 5000 in the
    // first place shows.
    EXPECT_EQ(SweepFullScale(0, 4095), 4000);
    EXPECT_EQ(SweepFullScale(0, 4096), 4000);
    EXPECT_EQ(SweepFullScale(0, 4097), 65530);
    EXPECT_EQ(SweepFullScale(5000, 0), 65530);
    // The value is the second number times the full scale divided by the first: 1000 * 4000 / 2000
    // is 2000.
    EXPECT_DOUBLE_EQ(SweepPointValue(2000, 1000, 4000), 2000);
    EXPECT_DOUBLE_EQ(SweepPointValue(0, 1000, 4000), 4000000); // a first value of 0 counts as 1

    const std::vector<double> y = {7, 5, 9};
    // With the minimum at index 1, one measure takes the point itself (5) and the other its
    // neighbour at the next lower frequency (7).
    EXPECT_EQ(MeasuredValueAtMinimum(SweepMeasure::AtMinimum, y, 1), 5);
    EXPECT_EQ(MeasuredValueAtMinimum(SweepMeasure::BelowMinimum, y, 1), 7);
    // The minimum as first point has no point below it: the minimum itself.
    EXPECT_EQ(MeasuredValueAtMinimum(SweepMeasure::BelowMinimum, {3, 5, 9}, 0), 3);
}

TEST(SweepTick, TextsInTheUsersSeparator)
{
    for (const FormatSettings& format : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(format);
        const char sep = format.DecimalSeparator;
        // The expected texts are written once with points and turned into the separator of the
        // current format.
        auto withSep = [sep](std::string text) {
            for (char& c : text)
                if (c == '.')
                    c = sep;
            return text;
        };
        // The result is cut to a whole number before it is divided: 1234.9 becomes 1234 and then
        // 12.34, where rounding 12.349 would show 12.35. The divisor also sets the number of
        // decimals.
        EXPECT_EQ(SimulationResultText(1234.9, 100, 1, "%"), withSep("12.34 %"));
        EXPECT_EQ(SimulationResultText(1234.9, 10, 2, "%"), withSep("123.4 %"));
        EXPECT_EQ(SimulationResultText(1234.9, 1000, 1, "kg"), withSep("1.234 kg"));
        EXPECT_EQ(SimulationResultText(1234.9, 1, 0, ""), "1234 ");
        // Cutting goes towards zero, so -7.9 becomes -7 and not -8. The blank stays even without a
        // unit.
        EXPECT_EQ(SimulationResultText(-7.9, 1, 1, ""), "-7 ");

        // The range is mapped onto 4 to 20 mA: 500 of 1000 is 4 + 16 * 0.5 = 12. The upper end
        // itself still gives a current; only values beyond the range are reported in words.
        EXPECT_EQ(AnalogOutputText(500, 0, 1000), withSep(" (12.00mA)"));
        EXPECT_EQ(AnalogOutputText(1100, 0, 1000), " (overflow)");
        EXPECT_EQ(AnalogOutputText(-1, 0, 1000), " (underflow)");
        EXPECT_EQ(AnalogOutputText(1000, 0, 1000), withSep(" (20.00mA)"));
        EXPECT_EQ(AnalogOutputText(500, 0, 0), ""); // no range, no current

        // Temperatures come in tenths of a degree. The literal is split after \xB0 because C is a
        // hexadecimal digit and would otherwise be read as part of the escape.
        EXPECT_EQ(DeviceTemperatureText(231), withSep("23.1\xB0" "C "));
        EXPECT_EQ(DeviceTemperatureText(231, 450), withSep("23.1\xB0" "C [45.0\xB0" "C]"));
    }
}

TEST(SweepTick, ProtocolTakesTenValuesAndTheirMean)
{
    LocaleGuard guard(FormatSettings::German());
    SimulationProtocol protocol;
    const std::string label = "/10 values";
    EXPECT_EQ(protocol.Caption(label), "0/10 values");
    EXPECT_FALSE(protocol.Take("[??]")); // no number before a blank
    EXPECT_TRUE(protocol.Lines().empty());
    // Only the number up to the blank is kept; the unit and the current behind it are dropped.
    for (int i = 1; i <= 9; ++i)
        EXPECT_TRUE(protocol.Take(std::to_string(i) + ",5 % (12,00mA)"));
    // The caption shows the running mean: 1.5 to 9.5 add up to 49.5, which over nine values is
    // 5.5.
    EXPECT_EQ(protocol.Caption(label), "[5,500] 9/10 values");
    EXPECT_TRUE(protocol.Take("10,5 %"));
    // The tenth value completes the protocol and appends the mean as an eleventh line: 60 / 10 is
    // 6. After that nothing more is taken.
    ASSERT_EQ(protocol.Lines().size(), 11u);
    EXPECT_EQ(protocol.Lines()[0], "1,5 ");
    EXPECT_EQ(protocol.Lines()[10], "6,000");
    EXPECT_FALSE(protocol.Take("11,5 %"));
    EXPECT_EQ(protocol.Lines().size(), 11u);
    // Lines are joined with CR LF for the clipboard, and each value keeps its trailing blank.
    EXPECT_EQ(protocol.ClipboardText().substr(0, 12), "1,5 \r\n2,5 \r\n");
}

// Results from the smallest real to the largest: the protocol's mean and
// caption stay finite and read back as the results' value.
TEST(SweepTick, ProtocolOfResultsAtTheEndsOfTheRange)
{
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            SCOPED_TRACE(v);
            HangGuard guard("protocol of " + std::to_string(v));
            SimulationProtocol protocol;
            // Ten equal results have that same result as their mean. Near the largest real their
            // plain sum would exceed the range and become infinite.
            for (int i = 0; i < 10; ++i)
                ASSERT_TRUE(protocol.Take(FloatToStr(v) + " %"));
            ASSERT_EQ(protocol.Lines().size(), 11u);
            double mean = 0;
            ASSERT_TRUE(TryStrToFloat(protocol.Lines()[10], mean)) << protocol.Lines()[10];
            const std::string caption = protocol.Caption("/10");
            double shown = 0;
            // The mean stands between the brackets, so the text is cut from behind '[' to just
            // before ']'.
            ASSERT_TRUE(TryStrToFloat(caption.substr(1, caption.find(']') - 1), shown)) << caption;
            for (const double figure : {mean, shown}) {
                // Large values may differ by a relative 1e-14. Small ones are shown with three
                // decimals, so they may be off by half of the last place, and the tiniest read
                // back as 0.
                EXPECT_NEAR(figure, v, std::max(std::fabs(v) * 1e-14, 0.0005));
            }
        }
    }
}

} // namespace
