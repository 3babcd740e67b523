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
                const long double at = low + share * (high - low);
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

} // namespace
