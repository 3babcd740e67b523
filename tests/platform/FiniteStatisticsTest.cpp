// The finite statistics over the ends of the range of reals: midpoints,
// shares, points along a span and scaled quotients each give the exact
// answer, rounded, wherever it is finite, with either sign and over ranges
// of zero width.
#include "platform/FiniteStatistics.h"
#include "tests/support/FloatValues.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Text(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", v);
    return text;
}

// Within the rounding of a double, or places of a subnormal.
void ExpectClose(double got, long double exact, const std::string& where, double places = 1)
{
    if (std::fabs(exact) > DBL_MAX) {
        EXPECT_EQ(got, exact > 0 ? kInf : -kInf) << where;
        return;
    }
    const double e = static_cast<double>(exact);
    EXPECT_NEAR(got, e, std::max(1e-15 * std::fabs(e), places * kSmallest)) << where << ": " << Text(got);
}

TEST(FiniteStatistics, MidpointsSharesAndStepsOverEveryRange)
{
    for (const EndRange& r : EndRanges()) {
        const std::string where = "[" + Text(r.Low) + ", " + Text(r.High) + "]";
        const long double low = r.Low, high = r.High;
        ExpectClose(FiniteMidpoint(r.Low, r.High), (low + high) / 2, "midpoint of " + where);
        ExpectClose(FiniteMidpoint(r.High, r.Low), (low + high) / 2, "midpoint of " + where + " turned");
        ExpectClose(FiniteMean({r.Low, r.High, r.High, r.Low}), (low + high) / 2, "mean of " + where);
        if (r.High > r.Low) {
            for (const long double share : {0.0L, 0.25L, 0.5L, 1.0L}) {
                // The far end itself, which the wider type cannot always
                // reach from a low end far larger.
                const long double at = share == 1 ? high : low + share * (high - low);
                const double value = static_cast<double>(at);
                // The share of a value that is itself rounded.
                const long double exactShare = (static_cast<long double>(value) - low) / (high - low);
                if (std::fabs(value) >= DBL_MIN || value == 0) {
                    EXPECT_NEAR(FiniteShare(value, r.Low, r.High), static_cast<double>(exactShare), 1e-15)
                        << "share of " << Text(value) << " in " << where;
                }
                // A subnormal span's quarter is rounded before it is taken k times.
                ExpectClose(FiniteStep(r.Low, r.High, 4, static_cast<double>(share * 4)), at,
                            "step " + std::to_string(static_cast<double>(share)) + " along " + where, 4);
            }
        }
    }
}

TEST(FiniteStatistics, ScaledQuotientsWhereverTheyAreFinite)
{
    const double counts[] = {1, 3, 4000, 65535, 1e15, 1e19};
    for (const double a : EndMagnitudes())
        for (const double b : EndMagnitudes())
            for (const double x : counts)
                for (const double sign : {1.0, -1.0}) {
                    const long double exact = static_cast<long double>(sign * a) * x / b;
                    if (std::fabs(exact) < DBL_MIN && exact != 0)
                        continue; // subnormal answers carry fewer digits
                    ExpectClose(FiniteScaled(sign * a, x, b), exact,
                                Text(sign * a) + " x " + Text(x) + " / " + Text(b));
                }
    // Within the normal range the plain answer, digit for digit.
    EXPECT_EQ(FiniteScaled(0.1, 3, 7), 0.1 * 3 / 7);
    EXPECT_EQ(FiniteScaled(1e200, 1e100, 1e150), 1e200 * 1e100 / 1e150);
    EXPECT_EQ(FiniteScaled(0, 1e19, kSmallest), 0.0);
}

// Sums and means of readings at every magnitude of either sign, among them
// the largest real with readings below half its last place, whose rounding
// kept aside takes the sum beyond the range while the mean stays inside:
// the compensated sum is the exact sum rounded once (beyond the largest
// real, or once a running sum was, not finite), the mean the exact mean
// wherever the readings are finite, also when two sums are put together.
TEST(FiniteStatistics, SumsAndMeansAtTheEndsOfTheirOwnRange)
{
    for (const std::vector<double>& values : EndReadingSets()) {
        const std::string where = ReadingsText(values);
        // Two halves put together, as parts of a layer are.
        CompensatedSum sum, first, second;
        FiniteSum mean, firstPart, secondPart;
        for (std::size_t k = 0; k < values.size(); ++k) {
            sum.Add(values[k]);
            mean.Add(values[k]);
            (k < values.size() / 2 ? first : second).Add(values[k]);
            (k < values.size() / 2 ? firstPart : secondPart).Add(values[k]);
        }
        first.Add(second);
        firstPart.Add(secondPart);
        // Only a sum that left the range on the way may stay beyond it.
        long double partial = 0;
        bool stays = true;
        for (const double v : values)
            stays = stays && std::isfinite(static_cast<double>(partial += v));
        const long double exact = ExactSum(values);
        const bool finite = std::isfinite(static_cast<double>(exact));
        if (stays && finite) {
            EXPECT_TRUE(sum.Finite()) << "sum of " << where << Text(sum.Value());
        }
        for (const CompensatedSum& s : {sum, first}) {
            EXPECT_EQ(s.Finite(), std::isfinite(s.Value()));
            if (!finite || s.Finite()) {
                EXPECT_TRUE(NearExact(s.Value(), exact)) << "sum of " << where;
            }
        }
        for (const FiniteSum& m : {mean, firstPart}) {
            EXPECT_TRUE(NearExact(m.Mean(), ExactMean(values))) << "mean of " << where;
            EXPECT_EQ(m.Count(), values.size());
        }
    }
}

} // namespace
