#pragma once
// Transforming a layer's values through a curve of support points: each
// point pairs a primary value (a value as the layer holds it) with a
// destination value, and every defined value is mapped by linear
// interpolation on the segment that encloses it. Values outside the curve's
// primary range stay as they are. Also the arithmetic of the support-point
// table: the primary range of a layer and the placing of inner points.
#include "data/Messfeld.h"

#include <string>
#include <vector>

struct TransformCurvePoint {
    double Destination; // x in the chart
    double Primary;     // y in the chart
};
using TransformCurve = std::vector<TransformCurvePoint>;

// One point of the value series: x the destination, y the primary value.
struct TransformValuePoint {
    double X;
    double Y;
};

// w for v from the first segment k with Primary(k-1) <= v <= Primary(k). A
// segment without width (both primary values equal) maps nothing, so table
// edits of equal points cannot divide by zero. False when no segment
// encloses v; w is v then.
bool MapThroughCurve(const TransformCurve& curve, double v, double& w);

// The value pass over a value matrix (columns outer, rows inner), skipping
// cells without a value. Without a curve every value v gives the point
// (v, v) and widens primaryMin/primaryMax (both MF_NO_VALUE until a value
// was seen). With a curve every enclosed value gives (w, v), and apply
// writes w into the cell. points is appended to.
void TransformValuePass(CDoubleVectorVector& values, const TransformCurve* curve, bool apply,
                        std::vector<TransformValuePoint>& points, double& primaryMin, double& primaryMax);

// Every value of a value matrix once (equal bits, equal value), as one
// column in no set order: the value pass over it gives each point of the
// pass over the matrix once, and the same range. Costs one look-up a cell.
CDoubleVectorVector DistinctValues(const CDoubleVectorVector& values);

// The upper end of the primary range: 4000 above 100 or without a value,
// else raised to the material's saturation moisture when that is defined
// and higher.
double TransformPrimaryRangeMax(double primaryMax, double saturation);

// Texts of the support-point table, read as they stand (the user's decimal
// separator only) and written in the general form (end points) or with at
// most three decimals (inner points).
bool ReadTransformNumber(const std::string& text, double& value);
std::string TransformEndText(double value);
std::string TransformInnerText(double value);

// One column of the support-point table, row 0 the header. Empty inner cells
// (after points were added) get the values on the straight line between the
// readable cells above and below them.
void FillAddedInnerPoints(std::vector<std::string>& column);
// Every inner cell evenly between the first and the last row.
void SpreadInnerPoints(std::vector<std::string>& column);
