// Figures of the working matrix, shape changes of it, deleting layers and the
// consistency check of layers, rulers and dimensions.
#include "data/Messfeld.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <limits>

double CMessfeld::GetMinValue() const
{
    if (CountValues() == 0)
        return 0;
    double lo = std::numeric_limits<double>::max();
    for (const CDoubleVector& column : Values)
        for (double v : column)
            if (IsDefinedValue(v) && v < lo)
                lo = v;
    return lo;
}

double CMessfeld::GetMaxValue() const
{
    if (CountValues() == 0)
        return 0;
    double hi = -std::numeric_limits<double>::max();
    for (const CDoubleVector& column : Values)
        for (double v : column)
            if (IsDefinedValue(v) && v > hi)
                hi = v;
    return hi;
}

int CMessfeld::CountValuesInColumn(int column) const
{
    if (column < 0 || static_cast<size_t>(column) >= Values.size())
        return 0;
    const CDoubleVector& cells = Values[static_cast<size_t>(column)];
    return static_cast<int>(std::count_if(cells.begin(), cells.end(), IsDefinedValue));
}

int CMessfeld::CountValues() const
{
    int n = 0;
    for (size_t c = 0; c < Values.size(); ++c)
        n += CountValuesInColumn(static_cast<int>(c));
    return n;
}

void CMessfeld::CopySignature(const CMessfeld* source)
{
    RoomTemperature = source->RoomTemperature;
    AirHumidity = source->AirHumidity;
    Location = source->Location;
    Date = source->Date;
    Company = source->Company;
    Editor = source->Editor;
}

void CMessfeld::DeleteColumn(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= Values.size() || Values.size() < 2)
        return;
    if (Type == MF_TYPE_2D || Type == MF_TYPE_3D_POINTS || Type == MF_TYPE_2D_LAYERS) {
        Values.erase(Values.begin() + index);
    } else if (Type == MF_TYPE_TIME_VECTOR) {
        Values.erase(Values.begin() + index);
        if (index < ColumnTexts.Count())
            ColumnTexts.Delete(index);
    }
}

void CMessfeld::DeleteRow(int index)
{
    // Rows are cells of the columns; the column texts (the text row of a
    // time-related field) are not a row of cells and stay.
    if (Values.empty() || index < 0 || static_cast<size_t>(index) >= Values[0].size() || Rows < 2)
        return;
    if (Type == MF_TYPE_TIME_VECTOR) {
        // Date and time rows (and a time stamp row behind them) are protected.
        const int firstFree = RowQuantities.size() > 2 && RowQuantities[2] == QUANTITY_TIME_STAMP ? 3 : 2;
        if (index < firstFree)
            return;
    } else if (Type != MF_TYPE_2D && Type != MF_TYPE_3D_POINTS && Type != MF_TYPE_2D_LAYERS) {
        return;
    }
    for (CDoubleVector& column : Values) {
        if (static_cast<size_t>(index) < column.size())
            column.erase(column.begin() + index);
    }
}

void CMessfeld::InsertColumn(int index)
{
    const size_t n = Values.size();
    if (index < 0 || static_cast<size_t>(index) > n)
        return;
    const size_t m = n > 0 ? Values[0].size() : 0;
    for (CDoubleVector& column : Values)
        column.resize(m, MF_NO_VALUE);
    Values.insert(Values.begin() + index, CDoubleVector(m, MF_NO_VALUE));
}

void CMessfeld::InsertRow(int index)
{
    if (Values.empty() || index < 0 || static_cast<size_t>(index) > Values[0].size())
        return;
    const size_t m = Values[0].size();
    for (CDoubleVector& column : Values) {
        column.resize(m, MF_NO_VALUE);
        column.insert(column.begin() + index, MF_NO_VALUE);
    }
}

void CMessfeld::TransposeValues()
{
    const size_t n = Values.size();
    const size_t m = n > 0 ? Values[0].size() : 0;
    CDoubleVectorVector result(m, CDoubleVector(n, MF_NO_VALUE));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m && j < Values[i].size(); ++j)
            result[j][i] = Values[i][j];
    Values = std::move(result);
}

bool CMessfeld::DeleteLayer(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= Layers.size() || Layers.size() < 2)
        return false;
    Layers.erase(static_cast<size_t>(index));
    if (Type == MF_TYPE_3D_LAYERED) {
        if (static_cast<size_t>(index) < ZRuler.size())
            ZRuler.erase(ZRuler.begin() + index);
        --Steps;
        Depth = ZRuler.empty() ? 0
                              : static_cast<int>(std::llabs(static_cast<long long>(ZRuler.back()) - ZRuler.front()));
    }
    if (index < CurrentLayerIndex) {
        --CurrentLayerIndex;
        CurrentLayer = Layers[static_cast<size_t>(CurrentLayerIndex)];
    } else if (index == CurrentLayerIndex) {
        CurrentLayerIndex = -1;
        CurrentLayer = nullptr;
        SelectLayer(0);
    }
    return true;
}

namespace {

struct RulerSpan {
    std::int64_t origin = 0;
    std::int64_t extent = 0;
};

// Rules of one ruler: count, distinct ends, then entry by entry: the entry is
// set and it and its successor stand strictly in the ruler's direction. Every
// pair is compared, the last of a descending ruler too, and the last entry is
// checked for being set like every other. Returns the code of the first
// broken rule (0 when none) and the ruler's origin and extent; an unset entry
// that follows a set one breaks the order first (0, 100, unset: order).
unsigned CheckRuler(const std::vector<int>& ruler, int expectedCount, unsigned countCode, unsigned endsCode,
                    unsigned undefCode, unsigned orderCode, RulerSpan& span)
{
    if (static_cast<int>(ruler.size()) != expectedCount)
        return countCode;
    if (ruler.empty() || ruler.front() == ruler.back())
        return endsCode;
    const std::int64_t first = ruler.front(), last = ruler.back();
    const bool ascending = first < last;
    span.origin = ascending ? first : last;
    span.extent = ascending ? last - first : first - last;
    for (size_t i = 0; i < ruler.size(); ++i) {
        if (ruler[i] == MF_UNDEF_INT)
            return undefCode;
        if (i + 1 < ruler.size() && !(ascending ? ruler[i + 1] > ruler[i] : ruler[i + 1] < ruler[i]))
            return orderCode;
    }
    return 0;
}

bool Matches(int value, std::int64_t expected)
{
    return value != MF_UNDEF_INT && value == expected;
}

} // namespace

bool CMessfeld::CheckConsistency(unsigned& errorCode)
{
    if (Type < 0) {
        errorCode = 10042;
        return false;
    }
    if (Layers.empty()) {
        errorCode = 10043;
        return false;
    }

    // Reference shape.
    const CDoubleVectorVector* reference = &Layers[0]->Values;
    if (CurrentLayerIndex >= 0 && CurrentLayer)
        reference = Layers.size() == 1 ? &Values : &Layers[1]->Values;
    size_t c = reference->size();
    size_t r = reference->empty() ? 0 : (*reference)[0].size();
    errorCode = 0;

    // Every layer against it; the last difference found gives the code.
    for (const CLayer* layer : Layers) {
        for (const CDoubleVector& column : layer->Values) {
            if (column.size() != r) {
                errorCode = 10020;
                r = std::max(r, column.size());
            }
        }
        if (layer->Values.size() != c) {
            errorCode = 10021;
            c = std::max(c, layer->Values.size());
        }
    }

    switch (Type) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        Columns = static_cast<int>(c);
        Rows = static_cast<int>(r);
        Steps = 0;
        break;
    case MF_TYPE_3D_POINTS:
        Steps = static_cast<int>(r);
        Rows = Columns = static_cast<int>(c);
        break;
    case MF_TYPE_TIME_VECTOR:
        Columns = static_cast<int>(c);
        Rows = static_cast<int>(RowQuantities.size());
        Steps = 0;
        break;
    default:
        break;
    }
    if (errorCode != 0)
        return false;

    if (Type == MF_TYPE_2D || Type == MF_TYPE_2D_LAYERS) {
        RulerSpan x, y;
        errorCode = CheckRuler(XRuler, Columns, 10022, 10023, 10024, 10025, x);
        if (errorCode == 0)
            errorCode = CheckRuler(YRuler, Rows, 10026, 10027, 10028, 10029, y);
        if (errorCode == 0) {
            if (!Matches(Width, x.extent))
                errorCode = 10036;
            else if (!Matches(Height, y.extent))
                errorCode = 10037;
            else if (!Matches(XOffset, x.origin))
                errorCode = 10038;
            else if (!Matches(YOffset, y.origin))
                errorCode = 10039;
        }
    } else if (Type == MF_TYPE_3D_POINTS) {
        if (static_cast<int>(XRuler.size()) != Columns
            || (static_cast<int>(YRuler.size()) != Rows && static_cast<int>(YRuler.size()) != Rows + 2)) {
            errorCode = 10030;
        } else {
            for (int i = 0; i < Columns; ++i) {
                const int px = XRuler[static_cast<size_t>(i)], py = YRuler[static_cast<size_t>(i)];
                if (px == MF_UNDEF_INT || py == MF_UNDEF_INT || px < 0 || py < 0) {
                    errorCode = 10031;
                    break;
                }
            }
        }
        RulerSpan z;
        if (errorCode == 0)
            errorCode = CheckRuler(ZRuler, Steps, 10032, 10033, 10034, 10035, z);
        if (errorCode == 0) {
            if (!Matches(Depth, z.extent))
                errorCode = 10040;
            else if (!Matches(ZOffset, z.origin))
                errorCode = 10041;
        }
    }
    return errorCode == 0;
}
