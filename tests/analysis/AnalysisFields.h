#pragma once
// Small fields for the analysis page's tests: 2D fields of some layers and
// value vectors over time, with the header texts of an archive.
#include "data/Messfeld.h"
#include "platform/DateTime.h"

#include <functional>
#include <string>
#include <vector>

// A 2D field of columns x rows and layers layers; cell (c, r) of layer l is
// value(c, r) + 1000 l. The header texts are those of the archive tests.
inline void MakeAnalysisField(CMessfeld& f, int columns, int rows, int layers,
                              const std::function<double(int, int)>& value, int quantity = 1)
{
    f.Init(layers > 1 ? MF_TYPE_2D_LAYERS : MF_TYPE_2D, columns, rows, layers, nullptr, false);
    f.Name = "Feld";
    f.Material = "Estrich";
    f.Location = "Halle";
    f.Company = "Quendra";
    f.Editor = "Kim";
    for (int c = 0; c < columns; ++c)
        f.XRuler[static_cast<size_t>(c)] = c * 100;
    for (int r = 0; r < rows; ++r)
        f.YRuler[static_cast<size_t>(r)] = r * 50;
    for (int l = layers - 1; l >= 0; --l) {
        f.SelectLayer(l);
        f.CurrentLayer->Quantity = quantity;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                f.Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = value(c, r) + 1000 * l;
    }
    f.SelectLayer(0);
}

// A time vector of records columns: date, time, [time point,] measurands,
// [text]; cell (w, a) of a measurand = w * 10 + a; a time point lies half a
// day after the date and time, so that a test sees which x was taken.
inline void MakeAnalysisVector(CMessfeld& f, const std::vector<int>& quantities, int records, double day = 0)
{
    const bool texts = !quantities.empty() && quantities.back() == QUANTITY_INFO_TEXT;
    f.Init(MF_TYPE_TIME_VECTOR, records, static_cast<int>(quantities.size()), 1, nullptr, texts);
    f.Name = "Vektor";
    f.Material = "Estrich";
    f.Location = "Halle";
    f.Company = "Quendra";
    f.Editor = "Kim";
    f.RowQuantities = quantities;
    for (size_t i = 0; i < quantities.size(); ++i) {
        f.RowNames.Put(static_cast<int>(i), "name" + std::to_string(i));
        f.RowUnits.Put(static_cast<int>(i), "unit" + std::to_string(i));
    }
    const int cells = texts ? static_cast<int>(quantities.size()) - 1 : static_cast<int>(quantities.size());
    f.Values.assign(static_cast<size_t>(records), CDoubleVector(static_cast<size_t>(cells), MF_NO_VALUE));
    f.ColumnTexts.Clear();
    for (int w = 0; w < records; ++w) {
        auto& column = f.Values[static_cast<size_t>(w)];
        column[0] = EncodeDate(2013, 5, 21) + day;
        column[1] = EncodeTime(14, 31, 0, 0) + w / 1440.0;
        for (int a = 2; a < cells; ++a)
            column[static_cast<size_t>(a)] =
                quantities[static_cast<size_t>(a)] == QUANTITY_TIME_STAMP ? column[0] + column[1] + 0.5 : w * 10 + a;
        if (texts)
            f.ColumnTexts.Add("t" + std::to_string(w));
    }
}
