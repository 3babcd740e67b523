#include "analysis/DegreeOfMoisture.h"
#include "data/Messfeld.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

namespace {

TEST(DegreeOfMoisture, SaturationCutsToOneDecimal)
{
    CDegreeOfMoisture degree;
    ASSERT_TRUE(degree.SetSaturation(20));
    EXPECT_EQ(degree.ResultQuantity(), 44);
    const struct {
        double value, degree;
    } cases[] = {{5.55, 27.7}, {0, 0.0}, {20, 100.0}, {-5.55, -27.7}, {2.019, 10.0}};
    for (const auto& c : cases)
        EXPECT_NEAR(degree.Convert(c.value), c.degree, 1e-9) << c.value;
    EXPECT_EQ(degree.Convert(MF_NO_VALUE), MF_NO_VALUE);
    EXPECT_EQ(degree.Convert(MF_MARKED_NO_VALUE), MF_MARKED_NO_VALUE);
}

// v x 1000 / s cut to whole tenths, for readings from the smallest
// subnormal to the largest real of either sign under saturations small and
// large: the exact degree (long double holds the quotient), rounded once,
// finite wherever it is; beyond the largest real the grid holds no value
// and counts the cell.
TEST(DegreeOfMoisture, SaturationDegreeAtEveryMagnitude)
{
    std::vector<double> readings;
    for (const double m : EndMagnitudes())
        readings.insert(readings.end(), {m, -m});
    readings.insert(readings.end(), {5.55, 0.0, 2e306, -1e306});
    for (const double s : {50.0, 20.0, 0.5, 1e-300, kSmallest, 1e305, -kLargest}) {
        CDegreeOfMoisture degree;
        ASSERT_TRUE(degree.SetSaturation(s));
        CDoubleVectorVector result;
        const std::size_t left = degree.ConvertGrid({readings}, result);
        std::size_t beyond = 0;
        for (std::size_t k = 0; k < readings.size(); ++k) {
            const double v = readings[k];
            const long double exact = std::trunc(static_cast<long double>(v) * 1000 / s) / 10;
            double expected = static_cast<double>(exact);
            if (!std::isfinite(expected)) {
                expected = MF_NO_VALUE;
                ++beyond;
            }
            const double got = result[0][k];
            // Within the rounding of the quotient (which may cut one tenth
            // the other way exactly at a whole number) and of the tenth.
            const bool right = got == expected
                               || (expected != MF_NO_VALUE && std::isfinite(got)
                                   && std::fabs(got - exact) <= 4 * DBL_EPSILON * std::fabs(exact) + 0.1L);
            EXPECT_TRUE(right) << "s " << s << " v " << v << ": " << got << " for " << expected;
            if (expected != MF_NO_VALUE && std::fabs(exact) > 1e20) {
                EXPECT_LE(std::fabs(got - exact), 4 * DBL_EPSILON * std::fabs(exact)) << "s " << s << " v " << v;
            }
        }
        EXPECT_EQ(left, beyond) << s;
    }
    // The readings of the report: 1e307 and 2e306 at saturation 50.
    CDegreeOfMoisture degree;
    ASSERT_TRUE(degree.SetSaturation(50));
    EXPECT_DOUBLE_EQ(degree.Convert(1e307), 2e307);
    EXPECT_DOUBLE_EQ(degree.Convert(2e306), 4e306);
}

TEST(DegreeOfMoisture, LinearExtrapolatesUncut)
{
    CDegreeOfMoisture degree;
    ASSERT_TRUE(degree.SetLinear(100, 1100, 0, 100));
    EXPECT_EQ(degree.ResultQuantity(), 62);
    EXPECT_DOUBLE_EQ(degree.Convert(600), 50.0);
    EXPECT_DOUBLE_EQ(degree.Convert(1600), 150.0);
    EXPECT_DOUBLE_EQ(degree.Convert(100), 0.0);
    EXPECT_DOUBLE_EQ(degree.Convert(105.55), 0.555);

    // Markers pass through a whole grid.
    CDoubleVectorVector result;
    degree.ConvertGrid({{600, MF_NO_VALUE}, {MF_MARKED_NO_VALUE, 1100}}, result);
    EXPECT_EQ(result, (CDoubleVectorVector{{50, MF_NO_VALUE}, {MF_MARKED_NO_VALUE, 100}}));
}

// Value/percent pairs up to the ends of the range of reals, with either
// sign: the mapping runs through both pairs and halfway between them, also
// where a difference of the values or of the percentages leaves the range.
TEST(DegreeOfMoisture, LinearPairsAtTheEndsOfTheRange)
{
    for (const double m : EndMagnitudes()) {
        for (const auto& [a1, a2, p1, p2] : {std::tuple{-m, m, 0.0, 100.0}, std::tuple{0.0, m, -kLargest, kLargest},
                                             std::tuple{m, -m, kLargest, -kLargest}}) {
            CDegreeOfMoisture degree;
            const long double slope = (static_cast<long double>(p2) - p1) / (static_cast<long double>(a2) - a1);
            if (std::fabs(slope) > DBL_MAX) {
                EXPECT_FALSE(degree.SetLinear(a1, a2, p1, p2)) << a1 << " " << a2;
                continue;
            }
            ASSERT_TRUE(degree.SetLinear(a1, a2, p1, p2)) << a1 << " " << a2;
            const long double middle = (static_cast<long double>(p1) + p2) / 2;
            const double at = a1 / 2 + a2 / 2;
            const double tolerance = 1e-14 * std::max(std::fabs(p1), std::fabs(p2));
            EXPECT_NEAR(degree.Convert(a1), p1, tolerance) << a1 << " " << a2 << " " << p1 << " " << p2;
            EXPECT_NEAR(degree.Convert(a2), p2, tolerance) << a1 << " " << a2 << " " << p1 << " " << p2;
            EXPECT_NEAR(degree.Convert(at), static_cast<double>(middle), tolerance)
                << a1 << " " << a2 << " " << p1 << " " << p2;
        }
    }
}

TEST(DegreeOfMoisture, RefusedParametersEndTheMethod)
{
    const double inf = std::numeric_limits<double>::infinity();
    CDegreeOfMoisture degree;
    EXPECT_FALSE(degree.SetLinear(100, 100, 0, 100));
    EXPECT_FALSE(degree.SetSaturation(0));
    EXPECT_FALSE(degree.SetSaturation(inf));
    EXPECT_FALSE(degree.SetLinear(0, 1e-320, 0, 100)); // a slope beyond every real
    EXPECT_FALSE(degree.IsSet());
    // Nothing set converts nothing.
    EXPECT_EQ(degree.Convert(5), 5);
    ASSERT_TRUE(degree.SetSaturation(20));
    EXPECT_FALSE(degree.SetLinear(7, 7, 0, 1));
    EXPECT_EQ(degree.ResultQuantity(), 44);
}

TEST(DegreeOfMoisture, ProfileGreenYellowRed)
{
    CFarbProfil profile = CDegreeOfMoisture::DegreeProfile();
    ASSERT_EQ(profile.Entries.size(), 12u);
    EXPECT_EQ(profile.Count, 12u);
    const double thresholds[] = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
    for (int k = 0; k < 11; ++k)
        EXPECT_EQ(profile.Entries[static_cast<size_t>(k + 1)].Threshold, thresholds[k]);
    EXPECT_EQ(profile.Entries[0].Colour, CFarbProfil::White);
    EXPECT_EQ(profile.Entries[1].Colour, 0x008000);
    EXPECT_EQ(profile.Entries[6].Colour, 0x00FFFF);
    EXPECT_EQ(profile.Entries[11].Colour, 0x0000FF);
    // Between the fixed colours they shade: green rises with red toward
    // yellow, then green falls toward red.
    const int red3 = profile.Entries[3].Colour & 0xFF;
    const int red5 = profile.Entries[5].Colour & 0xFF;
    EXPECT_LT(0, red3);
    EXPECT_LT(red3, red5);
    EXPECT_LT(red5, 0xFF);
    const int green8 = (profile.Entries[8].Colour >> 8) & 0xFF;
    const int green10 = (profile.Entries[10].Colour >> 8) & 0xFF;
    EXPECT_GT(0xFF, green8);
    EXPECT_GT(green8, green10);
    EXPECT_GT(green10, 0);
    EXPECT_EQ(profile.GetColor(55), profile.Entries[6].Colour);
}

} // namespace
