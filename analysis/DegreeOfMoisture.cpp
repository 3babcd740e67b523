#include "analysis/DegreeOfMoisture.h"

#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"

#include <cmath>

namespace {

// Windows colour values (red in the low byte).
constexpr int kDegreeGreen = 0x008000;
constexpr int kDegreeYellow = 0x00FFFF;
constexpr int kDegreeRed = 0x0000FF;

} // namespace

bool CDegreeOfMoisture::SetSaturation(double saturation)
{
    if (saturation == 0 || !std::isfinite(saturation))
        return false;
    set_ = true;
    linear_ = false;
    saturation_ = saturation;
    return true;
}

bool CDegreeOfMoisture::SetLinear(double a1, double a2, double p1, double p2)
{
    if (a1 == a2 || !std::isfinite(a1) || !std::isfinite(a2) || !std::isfinite(p1) || !std::isfinite(p2))
        return false;
    const double slope = FiniteRatio(p2, p1, a2, a1);
    if (!std::isfinite(slope))
        return false;
    set_ = true;
    linear_ = true;
    a1_ = a1;
    a2_ = a2;
    p1_ = p1;
    p2_ = p2;
    slope_ = slope;
    return true;
}

double CDegreeOfMoisture::Convert(double value) const
{
    if (!IsDefinedValue(value) || !set_)
        return value;
    if (linear_) {
        const double degree = slope_ * (value - a1_) + p1_;
        if (std::isfinite(degree))
            return degree;
        // A value whose distance from a1 leaves the range: its share of the
        // way from a1 to a2, along the way from p1 to p2.
        return FiniteStep(p1_, p2_, 1, FiniteShare(value, a1_, a2_));
    }
    // Tenths cut toward zero: v x 1000 / s with the operands' exponents set
    // apart, so that it stays finite wherever it is. Where it passes the
    // largest real it lies far beyond 2^53 and has no fraction to cut: the
    // degree is v x 100 / s itself.
    const double thousandths = FiniteScaled(1000, value, saturation_);
    if (std::isfinite(thousandths))
        return std::trunc(thousandths) * 0.1;
    return FiniteScaled(100, value, saturation_);
}

std::size_t CDegreeOfMoisture::ConvertGrid(const CDoubleVectorVector& values, CDoubleVectorVector& result) const
{
    result = values;
    std::size_t leftRange = 0;
    // A large field takes a while: the window answers between columns.
    for (size_t c = 0; c < result.size(); ++c) {
        PulseProgress(c, result.size());
        for (double& cell : result[c])
            cell = KeptInRange(Convert(cell), leftRange);
    }
    return leftRange;
}

CFarbProfil CDegreeOfMoisture::DegreeProfile()
{
    CFarbProfil profile;
    for (double threshold : {0.0, 10.0, 20.0, 30.0, 40.0})
        profile.InsertThreshold(threshold, kDegreeGreen);
    profile.InsertThreshold(50, kDegreeYellow);
    profile.InterpolateColors(1, 6);
    for (double threshold : {60.0, 70.0, 80.0, 90.0})
        profile.InsertThreshold(threshold, kDegreeYellow);
    profile.InsertThreshold(100, kDegreeRed);
    profile.InterpolateColors(6, 11);
    return profile;
}
