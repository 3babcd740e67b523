#pragma once
// Small multi-layer fields drawn as text, as the 2D view shows them: one
// string per display row from the upper edge, cells separated by blanks,
// '.' no value, 'm' the marked no-value, a digit the value.
#include "data/EdgeEdit.h"
#include "data/Messfeld.h"

#include <string>
#include <vector>

using EdgeFieldLayers = std::vector<std::vector<std::string>>;

// A consistent field of one layer per entry; X ruler c * 100 mm, Y ruler
// descending by 50 mm to 0 at the last field row.
inline void BuildEdgeField(CMessfeld& f, const EdgeFieldLayers& layers, unsigned flags = 0)
{
    const int rows = static_cast<int>(layers[0].size());
    const int columns = static_cast<int>((layers[0][0].size() + 1) / 2);
    f.Init(layers.size() > 1 ? MF_TYPE_2D_LAYERS : MF_TYPE_2D, columns, rows, static_cast<int>(layers.size()),
           nullptr, false);
    f.Flags = flags;
    for (size_t l = 0; l < layers.size(); ++l)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const char ch = layers[l][static_cast<size_t>(r)][static_cast<size_t>(2 * c)];
                const double v = ch == '.' ? MF_NO_VALUE : ch == 'm' ? MF_MARKED_NO_VALUE : ch - '0';
                f.Layers[l]->Values[static_cast<size_t>(EdgeFieldColumn(f, c))][static_cast<size_t>(EdgeFieldRow(f, r))] = v;
            }
    for (int c = 0; c < columns; ++c)
        f.XRuler[static_cast<size_t>(c)] = c * 100;
    for (int r = 0; r < rows; ++r)
        f.YRuler[static_cast<size_t>(r)] = (rows - 1 - r) * 50;
    f.Width = (columns - 1) * 100;
    f.Height = (rows - 1) * 50;
    f.XOffset = f.YOffset = 0;
    f.Version = 322;
    f.Name = "Rand";
    f.SelectLayer(-1);
    unsigned code = 0;
    f.Consistent = f.CheckConsistency(code);
}

// One layer drawn back as display rows.
inline std::vector<std::string> EdgeDisplayRows(const CMessfeld& f, int layer)
{
    std::vector<std::string> rows;
    const CDoubleVectorVector& values = f.Layers[static_cast<size_t>(layer)]->Values;
    for (int r = 0; r < f.Rows; ++r) {
        std::string line;
        for (int c = 0; c < f.Columns; ++c) {
            const double v = values[static_cast<size_t>(EdgeFieldColumn(f, c))][static_cast<size_t>(EdgeFieldRow(f, r))];
            if (c > 0)
                line += ' ';
            line += v == MF_NO_VALUE ? '.' : v == MF_MARKED_NO_VALUE ? 'm' : static_cast<char>('0' + static_cast<int>(v));
        }
        rows.push_back(line);
    }
    return rows;
}
