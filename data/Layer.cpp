#include "data/DataServices.h"
#include "data/Messfeld.h"

#include "modules/QuantityCatalogue.h"
#include "platform/FiniteStatistics.h"

#include <algorithm>
#include <cmath>

CLayer::CLayer() : Time(Now()) {}

CLayer::CLayer(const CMessfeld* field, const CFarbProfil* profile, int quantity, int language, int derivedFrom)
{
    const bool textRow = field->Type == MF_TYPE_TIME_VECTOR && !field->RowQuantities.empty()
                         && field->RowQuantities.back() == QUANTITY_INFO_TEXT;
    int cells = field->Rows;
    if (field->Type == MF_TYPE_3D_POINTS)
        cells = field->Steps;
    else if (textRow)
        cells = field->Rows - 1;
    Values.assign(static_cast<size_t>(std::max(field->Columns, 0)),
                  CDoubleVector(static_cast<size_t>(std::max(cells, 0)), MF_NO_VALUE));
    if (textRow) {
        for (int c = 0; c < field->Columns; ++c)
            ColumnTexts.Add("");
    }
    Quantity = field->Type == MF_TYPE_TIME_VECTOR ? QUANTITY_MEASURAND_SET : quantity;
    if (profile)
        ColorProfile.FromText(profile->ToText());
    QuantityName = LookupQuantityText(Quantity, 1, language);
    QuantityUnit = LookupQuantityText(Quantity, 2, language);
    QuantityDescription = LookupQuantityText(Quantity, 3, language);
    SensorHeadId = field->SensorHeadId;
    Reserved = -1;
    Material = 0;
    Time = Now();
    DerivedFrom = static_cast<unsigned>(derivedFrom);
    NoValue = true;
}

CLayer::~CLayer()
{
    ClearConditions();
}

void CLayer::ClearConditions()
{
    Conditions.clear();
}

namespace {

// Share of one diagonal of a 2x2 group: half a group, spread evenly over the
// classes that the diagonal runs through (both ends included).
void AddDiagonal(std::vector<double>& groups, int a, int b)
{
    const int lo = std::min(a, b), hi = std::max(a, b);
    const double share = 0.5 / (hi - lo + 1);
    for (int k = lo; k <= hi; ++k)
        groups[static_cast<size_t>(k)] += share;
}

} // namespace

int CLayer::ComputeStatistics(double* mean, double* median, std::vector<double>* classCounts,
                              std::vector<double>* groupCounts, double* stdDev, double* minimum, double* maximum)
{
    const size_t classes = ColorProfile.Count;
    SortedValues.clear();
    int count = 0;
    double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
    classCounts->assign(classes, 0.0);
    for (const CDoubleVector& column : Values) {
        for (double cell : column) {
            if (!IsDefinedValue(cell))
                continue;
            SortedValues.push_back(cell);
            if (hi == MF_NO_VALUE) {
                lo = hi = cell;
            } else if (cell > hi) {
                hi = cell;
            } else if (cell < lo) {
                lo = cell;
            }
            ++count;
            (*classCounts)[static_cast<size_t>(ColorProfile.FindLevel(cell))] += 1;
        }
    }
    *minimum = lo;
    *maximum = hi;
    NoValue = lo == MF_NO_VALUE && hi == MF_NO_VALUE;
    const double average = FiniteMean(SortedValues);
    std::sort(SortedValues.begin(), SortedValues.end());
    if (mean)
        *mean = average;

    if (stdDev)
        *stdDev = count < 2 ? -1.0 : FiniteStdDev(SortedValues, average);

    // Group histogram over every 2x2 group of neighbouring cells whose four
    // corners hold values: each diagonal adds half a group.
    groupCounts->assign(2 * classes, 0.0);
    int groups = 0;
    for (size_t o = 0; o + 1 < Values.size(); ++o) {
        const CDoubleVector& left = Values[o];
        const CDoubleVector& right = Values[o + 1];
        const size_t cells = std::min(left.size(), right.size());
        for (size_t t = 0; t + 1 < left.size(); ++t) {
            if (t + 1 >= cells)
                break;
            const double c00 = left[t], c11 = right[t + 1], c10 = right[t], c01 = left[t + 1];
            if (!IsDefinedValue(c00) || !IsDefinedValue(c11) || !IsDefinedValue(c10) || !IsDefinedValue(c01))
                continue;
            AddDiagonal(*groupCounts, ColorProfile.FindLevel(c00), ColorProfile.FindLevel(c11));
            AddDiagonal(*groupCounts, ColorProfile.FindLevel(c10), ColorProfile.FindLevel(c01));
            ++groups;
        }
    }
    for (size_t k = 0; k < classes; ++k)
        (*groupCounts)[k] = groups > 0 ? (*groupCounts)[k] / groups : 0.0;

    if (*median != 0) {
        const size_t n = SortedValues.size();
        const size_t h = n / 2;
        if (n == 0) {
            *median = MF_NO_VALUE;
        } else if (n % 2 == 1) {
            SortedValues.erase(SortedValues.begin(), SortedValues.begin() + static_cast<std::ptrdiff_t>(h));
            *median = SortedValues.front();
        } else {
            SortedValues.erase(SortedValues.begin(), SortedValues.begin() + static_cast<std::ptrdiff_t>(h - 1));
            const double x = SortedValues.front();
            SortedValues.erase(SortedValues.begin());
            const double y = SortedValues.front();
            // Two values near the largest real: their halves' sum.
            *median = std::isfinite(x + y) ? (x + y) * 0.5 : x * 0.5 + y * 0.5;
        }
    }
    return count;
}
