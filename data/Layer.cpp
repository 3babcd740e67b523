#include "data/DataServices.h"
#include "data/Messfeld.h"

#include "modules/QuantityCatalogue.h"
#include "platform/FiniteStatistics.h"
#include "platform/MessagePulse.h"
#include "platform/SharedWork.h"

#include <algorithm>
#include <cmath>
#include <functional>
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
    // A big layer's columns take a while to fill: the window answers
    // between them.
    const size_t columns = static_cast<size_t>(std::max(field->Columns, 0));
    Values.reserve(columns);
    for (size_t c = 0; c < columns; ++c) {
        PulseMessages();
        Values.emplace_back(static_cast<size_t>(std::max(cells, 0)), MF_NO_VALUE);
    }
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

// A big layer is counted in parts of whole columns of about this many
// cells, on several threads; the parts' figures are put together in the
// columns' order, so that they do not depend on how many threads there are.
// A layer of fewer cells is one part.
constexpr std::size_t kCountedPartCells = std::size_t(1) << 18;

// The figures of one part of the columns.
struct CountedPart {
    std::size_t From = 0, To = 0; // the columns
    int Count = 0;
    FiniteSum Sum;
    // Whether the part holds numbers, and the lowest and highest of them
    // (the first one standing where others are equal).
    bool Numbers = false;
    double Low = 0, High = 0;
    std::vector<double> ClassCounts, GroupCounts;
    int Groups = 0;
    // The squares of the distances to the mean, and how many numbers.
    CompensatedSum Squares;
    std::size_t Numbered = 0;
};

} // namespace

CLayer::Figures CLayer::CountFigures(bool withMedian) const
{
    Figures f;
    const size_t classes = ColorProfile.Count;
    std::vector<CountedPart> parts(1);
    std::size_t partCells = 0;
    for (size_t o = 0; o < Values.size(); ++o) {
        if (partCells >= kCountedPartCells) {
            parts.back().To = o;
            parts.emplace_back().From = o;
            partCells = 0;
        }
        partCells += Values[o].size();
    }
    parts.back().To = Values.size();
    const auto share = [&parts](const std::function<void(std::size_t)>& work) {
        ShareWork(parts.size(), parts.size() > 1 ? WorkThreads() : 1, work);
    };
    // Each part counts its cells, their classes, and the 2x2 groups of
    // neighbouring cells whose four corners hold values, with the column
    // before it: each diagonal adds half a group. Each cell's class is looked
    // up once, for its own count and for the groups of its column and the
    // one after.
    share([&](std::size_t k) {
        CountedPart& part = parts[k];
        part.ClassCounts.assign(classes, 0.0);
        part.GroupCounts.assign(2 * classes, 0.0);
        std::vector<int> levels, leftLevels;
        const auto levelsOf = [this](const CDoubleVector& column, std::vector<int>& out) {
            out.assign(column.size(), -1);
            for (size_t t = 0; t < column.size(); ++t)
                if (IsDefinedValue(column[t]))
                    out[t] = ColorProfile.FindLevel(column[t]);
        };
        if (part.From > 0)
            levelsOf(Values[part.From - 1], leftLevels);
        for (size_t o = part.From; o < part.To; ++o) {
            PulseMessages(); // a big matrix takes a while: the window answers between columns
            const CDoubleVector& column = Values[o];
            levels.assign(column.size(), -1);
            for (size_t t = 0; t < column.size(); ++t) {
                const double cell = column[t];
                if (!IsDefinedValue(cell))
                    continue;
                if (!std::isnan(cell)) {
                    part.Sum.Add(cell);
                    if (!part.Numbers) {
                        part.Numbers = true;
                        part.Low = part.High = cell;
                    } else if (cell > part.High) {
                        part.High = cell;
                    } else if (cell < part.Low) {
                        part.Low = cell;
                    }
                }
                ++part.Count;
                levels[t] = ColorProfile.FindLevel(cell);
                part.ClassCounts[static_cast<size_t>(levels[t])] += 1;
            }
            if (o > 0) {
                const size_t cells = std::min(leftLevels.size(), levels.size());
                for (size_t t = 0; t + 1 < cells; ++t) {
                    const int c00 = leftLevels[t], c11 = levels[t + 1], c10 = levels[t], c01 = leftLevels[t + 1];
                    if (c00 < 0 || c11 < 0 || c10 < 0 || c01 < 0)
                        continue;
                    AddDiagonal(part.GroupCounts, c00, c11);
                    AddDiagonal(part.GroupCounts, c10, c01);
                    ++part.Groups;
                }
            }
            levels.swap(leftLevels);
        }
    });

    // The parts put together in the columns' order. The extremes are those
    // of the numbers: a cell that is none (a layer never holds one, but a
    // caller's matrix may) has no place among them.
    FiniteSum sum;
    int groups = 0;
    f.ClassCounts.assign(classes, 0.0);
    f.GroupCounts.assign(2 * classes, 0.0);
    double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
    for (const CountedPart& part : parts) {
        f.Count += part.Count;
        sum.Add(part.Sum);
        groups += part.Groups;
        for (size_t k = 0; k < classes; ++k)
            f.ClassCounts[k] += part.ClassCounts[k];
        for (size_t k = 0; k < 2 * classes; ++k)
            f.GroupCounts[k] += part.GroupCounts[k];
        if (!part.Numbers)
            continue;
        if (lo == MF_NO_VALUE) {
            lo = part.Low;
            hi = part.High;
        } else {
            if (part.High > hi)
                hi = part.High;
            if (part.Low < lo)
                lo = part.Low;
        }
    }
    for (size_t k = 0; k < classes; ++k)
        f.GroupCounts[k] = groups > 0 ? f.GroupCounts[k] / groups : 0.0;

    f.Minimum = lo;
    f.Maximum = hi;
    // Numbers that are all one reading have that reading as their mean,
    // which their sum over their count need not round back to (a sum that
    // passes the largest real least of all): their spread is then 0.
    f.Mean = lo == hi && lo != MF_NO_VALUE ? lo : sum.Mean();

    // The distances to the mean, and the values themselves for the median,
    // which reorders them: each part writes its own at its place.
    std::vector<double> values;
    if (withMedian)
        values.resize(static_cast<size_t>(f.Count));
    if (f.Count >= 2 || withMedian) {
        std::vector<std::size_t> firstValue(parts.size(), 0);
        for (size_t k = 1; k < parts.size(); ++k)
            firstValue[k] = firstValue[k - 1] + static_cast<std::size_t>(parts[k - 1].Count);
        const double mean = f.Mean;
        share([&](std::size_t k) {
            CountedPart& part = parts[k];
            double* out = withMedian ? values.data() + firstValue[k] : nullptr;
            for (size_t o = part.From; o < part.To; ++o) {
                PulseMessages();
                for (const double cell : Values[o]) {
                    if (!IsDefinedValue(cell))
                        continue;
                    if (out)
                        *out++ = cell;
                    if (std::isnan(cell))
                        continue;
                    part.Squares.Add((mean - cell) * (mean - cell));
                    ++part.Numbered;
                }
            }
        });
    }
    if (f.Count >= 2) {
        // As FiniteStdDev over the cells, whose own walk answers where the
        // plain squares leave the range or fall below its reach.
        CompensatedSum summed;
        std::size_t numbered = 0;
        for (const CountedPart& part : parts) {
            summed.Add(part.Squares);
            numbered += part.Numbered;
        }
        const double squares = summed.Value();
        if (numbered == 0)
            f.StdDev = 0.0;
        else if (std::isfinite(squares) && squares > 1e-250)
            f.StdDev = std::sqrt(squares / static_cast<double>(numbered));
        else
            f.StdDev = FiniteStdDev(DefinedCells(Values), f.Mean);
    }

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
