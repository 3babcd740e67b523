#pragma once
// Small fields for the 3D scene tests: a layered 2D field whose layers are
// each one flat colour, and a field of depth points.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"

#include <QColor>

#include <functional>
#include <memory>
#include <vector>

namespace scene3d {

// One band of one colour for every value.
inline CFarbProfil FlatProfile(int colour)
{
    CFarbProfil profile;
    profile.SetEntryColor(0, colour);
    return profile;
}

// Layer k of a type-2 field painted in colours[k]; current layer current.
inline std::unique_ptr<CMessfeld> LayerField(const std::vector<int>& colours, int current,
                                             std::vector<int> xs = {0, 100}, std::vector<int> ys = {0, 100})
{
    auto field = std::make_unique<CMessfeld>();
    field->Type = MF_TYPE_2D_LAYERS;
    field->XRuler = xs;
    field->YRuler = ys;
    field->Columns = static_cast<int>(xs.size());
    field->Rows = static_cast<int>(ys.size());
    field->Width = xs.back() - xs.front();
    field->Height = ys.back() - ys.front();
    for (int colour : colours) {
        auto* layer = new CLayer();
        layer->Values.assign(xs.size(), CDoubleVector(ys.size(), 1.0));
        layer->ColorProfile = FlatProfile(colour);
        field->Layers.push_back(std::unique_ptr<CLayer>(layer));
    }
    field->SelectLayer(current);
    return field;
}

// A type-1 field of points with depth values; profile is the field's.
inline std::unique_ptr<CMessfeld> DepthField(const std::vector<std::vector<double>>& values,
                                             const std::vector<int>& depths, const CFarbProfil& profile)
{
    auto field = std::make_unique<CMessfeld>();
    field->Type = MF_TYPE_3D_POINTS;
    field->Width = 100;
    field->Height = 100;
    field->ZRuler = depths;
    for (size_t i = 0; i < values.size(); ++i) {
        field->XRuler.push_back(50);
        field->YRuler.push_back(50);
    }
    field->Columns = field->Rows = static_cast<int>(values.size());
    auto* layer = new CLayer();
    layer->Values = values;
    layer->ColorProfile = profile;
    field->Layers.push_back(std::unique_ptr<CLayer>(layer));
    field->SelectLayer(0);
    return field;
}

// A Windows colour value as Qt's.
inline QColor Win(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace scene3d
