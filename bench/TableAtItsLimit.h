#pragma once
// A single-layer 2D field at the table's limit: 1000 x 1000 values, each
// with more places than a cell shows, rulers 10 mm apart.
#include "data/Messfeld.h"

#include <memory>

inline std::unique_ptr<CMessfeld> TableAtItsLimit()
{
    constexpr int side = 1000;
    auto field = std::make_unique<CMessfeld>();
    field->Init(MF_TYPE_2D, side, side, 1, nullptr, false);
    for (int c = 0; c < side; ++c) {
        field->XRuler[c] = c * 10;
        for (int r = 0; r < side; ++r)
            field->Values[c][r] = c * 1.25 + r * 0.001;
    }
    for (int r = 0; r < side; ++r)
        field->YRuler[r] = r * 10;
    field->Width = field->Height = (side - 1) * 10;
    field->XOffset = field->YOffset = 0;
    field->Version = 322;
    field->SelectLayer(0);
    return field;
}
