#include "data/DataServices.h"
#include "data/Messfeld.h"

#include "modules/QuantityCatalogue.h"
#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    // Most diagonals of a smooth field stay in one class.
    if (a == b) {
        groups[static_cast<size_t>(a)] += 0.5;
        return;
    }
    const int lo = std::min(a, b), hi = std::max(a, b);
    const double share = 0.5 / (hi - lo + 1);
    for (int k = lo; k <= hi; ++k)
        groups[static_cast<size_t>(k)] += share;
}

// The cells of a matrix column by column, each cell without a value as NaN,
// which the finite sums pass over: the statistics read the matrix where it
// lies, without a copy of its values.
class DefinedCells {
public:
    explicit DefinedCells(const CDoubleVectorVector& columns) : columns_(columns) {}
    class iterator {
    public:
        iterator(const CDoubleVectorVector& columns, size_t column) : columns_(&columns), column_(column) { Settle(); }
        double operator*() const
        {
            const double cell = (*columns_)[column_][row_];
            return IsDefinedValue(cell) ? cell : std::numeric_limits<double>::quiet_NaN();
        }
        iterator& operator++()
        {
            ++row_;
            Settle();
            return *this;
        }
        bool operator!=(const iterator& other) const { return column_ != other.column_ || row_ != other.row_; }

    private:
        // Onto the next cell there is, past columns at their end.
        void Settle()
        {
            while (column_ < columns_->size() && row_ >= (*columns_)[column_].size()) {
                ++column_;
                row_ = 0;
            }
        }
        const CDoubleVectorVector* columns_;
        size_t column_;
        size_t row_ = 0;
    };
    iterator begin() const { return iterator(columns_, 0); }
    iterator end() const { return iterator(columns_, columns_.size()); }

private:
    const CDoubleVectorVector& columns_;
};

} // namespace

CLayer::Figures CLayer::CountFigures(bool withMedian) const
{
    Figures f;
    const size_t classes = ColorProfile.Count;
    // The values themselves only for the median, which reorders them.
    std::vector<double> values;
    if (withMedian) {
        size_t cellCount = 0;
        for (const CDoubleVector& column : Values)
            cellCount += column.size();
        values.reserve(cellCount);
    }
    int count = 0;
    double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
    f.ClassCounts.assign(classes, 0.0);
    // Group histogram over every 2x2 group of neighbouring cells whose four
    // corners hold values: each diagonal adds half a group. Each cell's
    // class is looked up once, for its own count and for the groups of its
    // column and the one before.
    f.GroupCounts.assign(2 * classes, 0.0);
    int groups = 0;
    std::vector<int> levels, leftLevels;
    // The mean's sum in the same walk, in the cells' order.
    FiniteSum sum;
    for (size_t o = 0; o < Values.size(); ++o) {
        PulseMessages(); // a big matrix takes a while: the window answers between columns
        const CDoubleVector& column = Values[o];
        levels.assign(column.size(), -1);
        for (size_t t = 0; t < column.size(); ++t) {
            const double cell = column[t];
            if (!IsDefinedValue(cell))
                continue;
            if (withMedian)
                values.push_back(cell);
            if (!std::isnan(cell))
                sum.Add(cell);
            ++count;
            if (hi == MF_NO_VALUE) {
                lo = hi = cell;
            } else if (cell > hi) {
                hi = cell;
            } else if (cell < lo) {
                lo = cell;
            }
            levels[t] = ColorProfile.FindLevel(cell);
            f.ClassCounts[static_cast<size_t>(levels[t])] += 1;
        }
        if (o > 0) {
            const size_t cells = std::min(leftLevels.size(), levels.size());
            for (size_t t = 0; t + 1 < cells; ++t) {
                const int c00 = leftLevels[t], c11 = levels[t + 1], c10 = levels[t], c01 = leftLevels[t + 1];
                if (c00 < 0 || c11 < 0 || c10 < 0 || c01 < 0)
                    continue;
                AddDiagonal(f.GroupCounts, c00, c11);
                AddDiagonal(f.GroupCounts, c10, c01);
                ++groups;
            }
        }
        levels.swap(leftLevels);
    }
    for (size_t k = 0; k < classes; ++k)
        f.GroupCounts[k] = groups > 0 ? f.GroupCounts[k] / groups : 0.0;

    f.Count = count;
    f.Minimum = lo;
    f.Maximum = hi;
    f.Mean = sum.Mean();
    f.StdDev = count < 2 ? -1.0 : FiniteStdDev(DefinedCells(Values), f.Mean);

    // The median needs only the middle of the order, not the whole order:
    // the values below it are left unsorted, as SortedValues then leaves
    // them out.
    if (withMedian) {
        const size_t n = values.size();
        const size_t h = n / 2;
        if (n == 0) {
            f.Median = MF_NO_VALUE;
        } else {
            std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h), values.end());
            const double y = values[h];
            if (n % 2 == 1) {
                f.Median = y;
            } else {
                const double x = *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(h));
                f.Median = FiniteMidpoint(x, y);
            }
            f.MedianTaken = h;
        }
    }
    return f;
}

void CLayer::KeepFigures(const Figures& figures)
{
    medianTaken_ = figures.MedianTaken;
    NoValue = figures.Minimum == MF_NO_VALUE && figures.Maximum == MF_NO_VALUE;
}

int CLayer::ComputeStatistics(double* mean, double* median, std::vector<double>* classCounts,
                              std::vector<double>* groupCounts, double* stdDev, double* minimum, double* maximum)
{
    const bool withMedian = *median != 0;
    Figures f = CountFigures(withMedian);
    KeepFigures(f);
    if (mean)
        *mean = f.Mean;
    if (withMedian)
        *median = f.Median;
    if (stdDev)
        *stdDev = f.StdDev;
    *classCounts = std::move(f.ClassCounts);
    *groupCounts = std::move(f.GroupCounts);
    *minimum = f.Minimum;
    *maximum = f.Maximum;
    return f.Count;
}

std::vector<double> CLayer::SortedValues() const
{
    std::vector<double> sorted;
    for (const CDoubleVector& column : Values)
        for (const double cell : column)
            if (IsDefinedValue(cell))
                sorted.push_back(cell);
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(std::min(medianTaken_, sorted.size())));
    return sorted;
}
