#pragma once
// Fields for the join tests: type-2 fields on evenly spaced rulers whose
// cells carry recognisable values.
#include "data/Messfeld.h"

#include <functional>

// columns x rows cells in the given number of layers, rulers 0, dx, 2dx ...
// and 0, dy, 2dy ...; cell (c, r) of layer l = value(c, r, l).
inline void MakeJoinField(CMessfeld& f, int columns, int rows, int layers, int dx, int dy,
                          const std::function<double(int, int, int)>& value)
{
    f.Init(MF_TYPE_2D_LAYERS, columns, rows, layers, nullptr, false);
    for (int c = 0; c < columns; ++c)
        f.XRuler[c] = c * dx;
    for (int r = 0; r < rows; ++r)
        f.YRuler[r] = r * dy;
    f.Width = (columns - 1) * dx;
    f.Height = (rows - 1) * dy;
    f.XOffset = f.YOffset = 0;
    for (int l = 0; l < layers; ++l)
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                f.Layers[l]->Values[c][r] = value(c, r, l);
    f.SelectLayer(-1);
}

// A field whose every cell of every layer holds v.
inline void MakeFlatField(CMessfeld& f, int columns, int rows, double v, int layers = 1, int step = 100)
{
    MakeJoinField(f, columns, rows, layers, step, step, [v](int, int, int) { return v; });
}
