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
// writes w into the cell. points, when given, is appended to.
void TransformValuePass(CDoubleVectorVector& values, const TransformCurve* curve, bool apply,
                        std::vector<TransformValuePoint>* points, double& primaryMin, double& primaryMax);

// The chart's picture of the value pass (without apply), in as many points
// as it can show apart: of the points that fall into one cell of a grid of
// kTransformPictureCells x kTransformPictureCells over x from xLow to xHigh
// and y from yLow to yHigh (the ranges the chart's axes hold at least; a
// cell far finer than a pixel), the first one, and the points beyond the
// ranges gathered in a row of cells at each side. The points of the
// smallest and of the largest y are kept as well, so that an axis fitted to
// the points gets the range of all of them. In rising x, then y. Costs one
// look at every cell of the matrix and the room of the grid, whatever the
// number of values.
inline constexpr int kTransformPictureCells = 4096;
std::vector<TransformValuePoint> TransformPicturePoints(const CDoubleVectorVector& values, const TransformCurve* curve,
                                                        double xLow, double xHigh, double yLow, double yHigh);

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
