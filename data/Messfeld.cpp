/*
 * Keeps a measurement field as a set of layers plus one working copy, Values, of the current
 * layer's matrix. LoadLayer copies a layer into the working members and StoreWorkingMatrix copies
 * them back, adjusting dimensions and rulers on the way; switching layers stores first and loads
 * afterwards. To save memory the working copy can be released, and workingMatrixReleased_ then
 * keeps the empty Values from being stored over the layer. Matrices are indexed by column first,
 * then by cell.
 */
#include "data/Messfeld.h"

#include "data/DataServices.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cmath>

CMessfeld::CMessfeld() = default;

CMessfeld::~CMessfeld()
{
    DeleteLayers();
}

void CMessfeld::DeleteLayers()
{
    // Layers owns the objects and CurrentLayer only points at one of them, so pointer and index
    // are reset together with the list.
    Layers.clear();
    CurrentLayer = nullptr;
    CurrentLayerIndex = -1;
}

std::string LeftRangeText(std::size_t cells)
{
    return InterfaceText("Ergebnisse jenseits der gr\xF6\xDFten Zahl haben keinen Wert; Zellen: ",
                         "Results beyond the largest number hold no value; cells: ")
           + std::to_string(cells);
}

// Rounds to whole millimetres, halves away from zero: 12.5 becomes 13. Both limits are still
// accepted, and position stays untouched when the result is false.
bool RulerPosition(double millimetres, int& position)
{
    int whole = 0;
    if (!TruncFits(std::round(millimetres), whole) || whole < -MF_RULER_LIMIT || whole > MF_RULER_LIMIT)
        return false;
    position = whole;
    return true;
}

// Sets up dimensions and rulers by type, then replaces all layers with fresh ones full of
// MF_NO_VALUE and loads the first. Negative counts are treated as 0 when rulers and matrices are
// sized, though the dimension members keep them.
bool CMessfeld::Init(int type, int columns, int rows, int layerCount, const CFarbProfil* profile, bool lastRowIsText)
{
    Type = type;
    Version = 321;
    const DataServices& env = DataEnv();
    switch (type) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        Width = Height = XOffset = YOffset = MF_UNDEF_INT;
        Columns = columns;
        XRuler.assign(static_cast<size_t>(std::max(Columns, 0)), MF_UNDEF_INT);
        XUnit = QUANTITY_MILLIMETRE;
        Rows = rows;
        YRuler.assign(static_cast<size_t>(std::max(Rows, 0)), MF_UNDEF_INT);
        YUnit = QUANTITY_MILLIMETRE;
        ZUnit = 0;
        break;
    case MF_TYPE_3D_POINTS:
        XOffset = YOffset = 0;
        // Here columns counts the points and rows the steps: 3 and 10 give X and Y rulers of 3
        // entries, a Z ruler of 10, and a matrix of 3 columns with 10 cells each.
        Steps = rows;
        ZRuler.assign(static_cast<size_t>(std::max(Steps, 0)), MF_UNDEF_INT);
        Depth = 0;
        ZOffset = MF_UNDEF_INT;
        Width = Height = 0;
        Rows = Columns = columns;
        XRuler.assign(static_cast<size_t>(std::max(Columns, 0)), MF_UNDEF_INT);
        YRuler.assign(static_cast<size_t>(std::max(Columns, 0)), MF_UNDEF_INT);
        XUnit = YUnit = ZUnit = 0;
        break;
    case MF_TYPE_TIME_VECTOR:
        Width = Height = 1;
        XOffset = YOffset = 0;
        Consistent = true;
        Rows = rows;
        Columns = columns;
        RowNames.Clear();
        RowUnits.Clear();
        RowQuantities.assign(static_cast<size_t>(std::max(Rows, 0)), 0);
        for (int r = 0; r < Rows; ++r) {
            RowNames.Add(env.QuantityText(0, 1));
            RowUnits.Add(env.QuantityText(0, 2));
        }
        XUnit = YUnit = ZUnit = 0;
        break;
    case MF_TYPE_3D_LAYERED:
        Width = Height = Depth = 1;
        Columns = columns;
        Rows = rows;
        Steps = layerCount;
        XOffset = YOffset = ZOffset = 0;
        XUnit = YUnit = ZUnit = 0;
        break;
    default:
        break;
    }

    DeleteLayers();
    int cells = 0;
    if (type == MF_TYPE_2D || type == MF_TYPE_2D_LAYERS || type == MF_TYPE_3D_LAYERED)
        cells = Rows;
    else if (type == MF_TYPE_3D_POINTS)
        cells = Steps;
    else if (type == MF_TYPE_TIME_VECTOR)
        cells = lastRowIsText ? Rows - 1 : Rows;
    cells = std::max(cells, 0);
    for (int l = 0; l < layerCount; ++l) {
        auto* layer = Layers.push_back(std::make_unique<CLayer>());
        // CurrentLayerIndex stays at -1 during this loop. SelectLayer(0) below therefore loads
        // without storing first; otherwise the former Values would be written into the layer
        // created last.
        CurrentLayer = layer;
        layer->Values.assign(static_cast<size_t>(std::max(Columns, 0)),
                             CDoubleVector(static_cast<size_t>(cells), MF_NO_VALUE));
        if (type == MF_TYPE_TIME_VECTOR && lastRowIsText) {
            for (int c = 0; c < Columns; ++c)
                layer->ColumnTexts.Add("");
        }
        if (profile)
            layer->ColorProfile.FromText(profile->ToText());
        layer->Quantity = type == MF_TYPE_TIME_VECTOR ? QUANTITY_MEASURAND_SET : 0;
        layer->QuantityName = env.QuantityText(layer->Quantity, 1);
        layer->QuantityUnit = env.QuantityText(layer->Quantity, 2);
        layer->QuantityDescription = env.QuantityText(layer->Quantity, 3);
        layer->SensorHeadId = 0;
        layer->Reserved = -1;
        layer->Material = 0;
        layer->TextItems.clear();
    }
    if (!Layers.empty())
        SelectLayer(0);
    return true;
}

// An index from 0 up stores the working copy first, even if it is the current layer or beyond the
// last one; only another existing layer is then loaded. With -1 nothing is stored and the current
// layer is loaded again, which discards changes in the working copy.
void CMessfeld::SelectLayer(int index)
{
    if (CurrentLayerIndex >= 0 && index >= 0)
        StoreWorkingMatrix();
    const int layerCount = static_cast<int>(Layers.size());
    if ((index >= 0 && index < layerCount && index != CurrentLayerIndex) || (index == -1 && CurrentLayer))
        LoadLayer(index);
}

namespace {

void ResizeRuler(std::vector<int>& ruler, int n)
{
    ruler.resize(static_cast<size_t>(std::max(n, 0)), MF_UNDEF_INT);
}

} // namespace

// Writes the working copy back into the current layer and brings the shared dimensions into line
// with all layers. Does nothing without a current layer or while the working matrix is released,
// because Values is empty then and would wipe the layer.
void CMessfeld::StoreWorkingMatrix()
{
    CLayer* layer = CurrentLayer;
    if (!layer || workingMatrixReleased_)
        return;

    // Columns follow the working matrix and the widest other layer.
    int n = static_cast<int>(Values.size());
    bool differs = false;
    for (const CLayer* other : Layers) {
        if (other == layer || other->Values.size() == Values.size())
            continue;
        // Only the shared column count and rulers grow to the widest layer: with 5 working columns
        // and another layer of 7, Columns becomes 7 while this layer keeps 5.
        n = std::max(n, static_cast<int>(other->Values.size()));
        differs = true;
    }
    if (differs || n != Columns) {
        Columns = n;
        ResizeRuler(XRuler, n);
        if (Type == MF_TYPE_3D_POINTS) {
            Rows = n;
            ResizeRuler(YRuler, n);
        }
    }

    // Rows follow column 0; a matrix without columns tells nothing about them.
    if (!Values.empty()) {
        const int cells0 = static_cast<int>(Values[0].size());
        // For this type the other layers have no say in the row count; the remaining types take
        // the longest first column among the layers.
        if (Type == MF_TYPE_TIME_VECTOR) {
            Rows = cells0;
        } else {
            int m = cells0;
            bool rowDiffers = false;
            for (const CLayer* other : Layers) {
                if (other == layer || other->Values.empty() || static_cast<int>(other->Values[0].size()) == cells0)
                    continue;
                m = std::max(m, static_cast<int>(other->Values[0].size()));
                rowDiffers = true;
            }
            if (Type == MF_TYPE_3D_POINTS) {
                if (rowDiffers || m != Steps) {
                    Steps = m;
                    ResizeRuler(ZRuler, m);
                }
            } else if (rowDiffers || m != Rows) {
                Rows = m;
                ResizeRuler(YRuler, m);
            }
        }
    }

    layer->Values.resize(Values.size());
    layer->NoValue = true;
    const int t = LastRowIsText() ? -1 : 0;
    // Must come after the adjustment above, since it uses the new Steps or Rows.
    const int expected = Type == MF_TYPE_3D_POINTS ? Steps : Rows + t;
    for (size_t c = 0; c < Values.size(); ++c) {
        PulseMessages(); // a big matrix takes a while: the window answers between columns
        const CDoubleVector& source = Values[c];
        CDoubleVector& target = layer->Values[c];
        // Short columns are padded, long ones are not cut: 3 source cells with 5 expected give a
        // target of 5.
        const int length = std::max(static_cast<int>(source.size()), expected);
        target.resize(static_cast<size_t>(std::max(length, 0)), MF_NO_VALUE);
        std::copy(source.begin(), source.end(), target.begin());
        // Once a column with a defined value has been found, the flag is false and further columns
        // are not searched.
        if (layer->NoValue)
            layer->NoValue = std::none_of(source.begin(), source.end(), IsDefinedValue);
        // resize fills only newly added cells. A target that already had this length still holds
        // old values past the end of the source, and these are cleared here.
        for (size_t u = source.size(); u < target.size() && static_cast<int>(u) < expected; ++u)
            target[u] = MF_NO_VALUE;
    }
    // A layer without texts of its own does not receive the working ones.
    if (layer->ColumnTexts.Count() > 0)
        layer->ColumnTexts = ColumnTexts;
    layer->ColorProfile.Assign(ColorProfile);
    Consistent = CheckConsistency(ConsistencyError);
}

void CMessfeld::ReleaseWorkingMatrix()
{
    if (!CurrentLayer || workingMatrixReleased_)
        return;
    // The order matters: with the flag set first, storing would return at once and the changes
    // would be lost. The swap gives the memory back, which clear() need not do.
    StoreWorkingMatrix();
    CDoubleVectorVector().swap(Values);
    workingMatrixReleased_ = true;
}

// Counterpart of ReleaseWorkingMatrix: loads the current layer again, which also resets the flag.
// SelectLayer with the current index does not do this.
void CMessfeld::TakeUpWorkingMatrix()
{
    if (workingMatrixReleased_)
        LoadLayer(-1);
}

// Makes a layer current without copying its matrix; Values stays empty until TakeUpWorkingMatrix
// or the loading of a layer.
void CMessfeld::SelectLayerInReserve(int index)
{
    if (index < 0 || index >= static_cast<int>(Layers.size()))
        return;
    // Has to run before CurrentLayer changes, or the old working values would end up in the new
    // layer.
    StoreWorkingMatrix();
    CurrentLayerIndex = index;
    CurrentLayer = Layers[static_cast<size_t>(index)];
    CDoubleVectorVector().swap(Values);
    workingMatrixReleased_ = true;
    // Searches the layer's own matrix, as there is no working copy to look at.
    CurrentLayer->NoValue = std::none_of(CurrentLayer->Values.begin(), CurrentLayer->Values.end(),
                                         [](const CDoubleVector& column) {
                                             return std::any_of(column.begin(), column.end(), IsDefinedValue);
                                         });
    ColumnTexts.Clear();
    if (CurrentLayer->ColumnTexts.Count() > 0)
        ColumnTexts = CurrentLayer->ColumnTexts;
    ColorProfile.Assign(CurrentLayer->ColorProfile);
}

void CMessfeld::ReleaseValues()
{
    // Comes first because it still writes into the current layer. Afterwards the flag prevents
    // storing, and loading a layer yields a matrix without columns.
    ReleaseWorkingMatrix();
    for (CLayer* layer : Layers) {
        CDoubleVectorVector().swap(layer->Values);
    }
}

void CopyValueColumns(const CDoubleVectorVector& source, CDoubleVectorVector& target)
{
    target.resize(source.size());
    for (size_t c = 0; c < source.size(); ++c) {
        PulseMessages();
        CDoubleVector& column = target[c];
        // A block that is large enough is reused. Otherwise the old one is freed before the new
        // one is reserved, so the two do not exist side by side and no old values are moved.
        if (column.capacity() < source[c].size()) {
            CDoubleVector().swap(column);
            column.reserve(source[c].size());
            // Called while the block is still unwritten; the assign below fits the reserved
            // capacity and so stays in this block.
            PreferLargePages(column.data(), column.capacity() * sizeof(double));
        }
        column.assign(source[c].begin(), source[c].end());
    }
}

// Fills the working members from a layer, overwriting what they held, so changes have to be stored
// beforehand. Needs a valid index, or -1 with a current layer.
void CMessfeld::LoadLayer(int index)
{
    workingMatrixReleased_ = false;
    if (index != -1)
        CurrentLayerIndex = index;
    CurrentLayer = Layers[static_cast<size_t>(CurrentLayerIndex)];
    CopyValueColumns(CurrentLayer->Values, Values);
    CurrentLayer->NoValue = true;
    for (const CDoubleVector& column : Values) {
        if (std::any_of(column.begin(), column.end(), IsDefinedValue)) {
            CurrentLayer->NoValue = false;
            break;
        }
    }
    ColumnTexts.Clear();
    if (CurrentLayer->ColumnTexts.Count() > 0)
        ColumnTexts = CurrentLayer->ColumnTexts;
    ColorProfile.Assign(CurrentLayer->ColorProfile);
}

void CMessfeld::SetDimensions(int width, int height, int xOffset, int yOffset)
{
    if (Columns == 0 && Rows == 0) {
        Consistent = true;
        return;
    }
    // One column or row has no distance to divide, hence the step 0.
    const double dx = Columns > 1 ? static_cast<double>(width) / (Columns - 1) : 0.0;
    const double dy = Rows > 1 ? static_cast<double>(height) / (Rows - 1) : 0.0;
    // The rulers hold Columns and Rows entries; a ruler that does not is
    // only written where it has entries.
    const int nx = std::min(Columns, static_cast<int>(XRuler.size()));
    // Positions in between are cut to whole numbers, while the last one is set to width directly
    // so that rounding cannot miss it: 5 columns over 10 give 0, 2, 5, 7, 10.
    for (int i = 0; i < nx; ++i)
        XRuler[static_cast<size_t>(i)] = i == Columns - 1 ? (Columns > 1 ? width : 0) : static_cast<int>(i * dx);
    const int ny = std::min(Rows, static_cast<int>(YRuler.size()));
    // Runs downwards, with row 0 at the full height and the last row at 0: 5 rows over 10 give 10,
    // 7, 5, 2, 0. A single row lies at 0.
    for (int i = 0; i < ny; ++i)
        YRuler[static_cast<size_t>(i)] = i == Rows - 1 ? 0 : static_cast<int>(height - i * dy);
    Width = width;
    Height = height;
    XOffset = xOffset;
    YOffset = yOffset;
    Consistent = CheckConsistency(ConsistencyError);
}
