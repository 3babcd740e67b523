#pragma once
// Degree of moisture: turns measured values into a percentage, either
// relative to the material's saturation moisture s (v x 1000 / s cut to a
// whole number, times 0.1: one decimal, cut, not rounded) or by the line
// through the two pairs (a1, p1) and (a2, p2), extrapolated beyond them.
// Cells holding MF_NO_VALUE or MF_MARKED_NO_VALUE keep their marker.
//
// The result is shown with the fixed degree profile: green up to 40 %,
// shading to yellow at 50 % and on to red at 100 %.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"

class CDegreeOfMoisture {
public:
    // Quantities of the result layer.
    static constexpr int QuantitySaturation = 44; // "moisture penetration in percent"
    static constexpr int QuantityLinear = 62;     // "percentual part"

    // Relative to saturation moisture s in percent. False, and no
    // conversion is set, for s = 0 (there is nothing to relate to) or a
    // value that is not finite.
    bool SetSaturation(double saturation);
    // The line through (a1, p1) and (a2, p2). False, and no conversion is
    // set, when a1 equals a2 or a value is not finite.
    bool SetLinear(double a1, double a2, double p1, double p2);
    bool IsSet() const { return set_; }

    // The degree of one value; markers come back unchanged.
    double Convert(double value) const;
    // result gets the shape of values, every cell converted; a degree
    // beyond the largest real is no value. Returns the number of those cells.
    std::size_t ConvertGrid(const CDoubleVectorVector& values, CDoubleVectorVector& result) const;
    // QuantitySaturation or QuantityLinear by the conversion set.
    int ResultQuantity() const { return linear_ ? QuantityLinear : QuantitySaturation; }

    // The fixed degree profile of the result layers.
    static CFarbProfil DegreeProfile();

private:
    bool set_ = false;
    bool linear_ = false;
    double saturation_ = 0;
    double a1_ = 0, a2_ = 0;
    double p1_ = 0, p2_ = 0;
    double slope_ = 0;
};
