#pragma once
// The English texts of the program's text table, installed for one test,
// and small grids of reals (columns of rows) for the analysis tests.
#include "app/Texts.h"
#include "modules/Array2D.h"

#include <initializer_list>
#include <vector>

class EnglishTexts {
public:
    EnglishTexts()
    {
        texts_.Language = CTexts::English;
        texts_.Install();
    }

private:
    CTexts texts_;
};

// A grid given column by column: Grid({{c0r0, c0r1}, {c1r0, c1r1}}).
inline C2DArray Grid(std::initializer_list<std::vector<double>> columns)
{
    const int outer = static_cast<int>(columns.size());
    const int inner = outer ? static_cast<int>(columns.begin()->size()) : 0;
    C2DArray grid(outer, inner, true, 0.0);
    int i = 0;
    for (const auto& column : columns) {
        for (int j = 0; j < inner; ++j)
            grid[i][j] = column[static_cast<size_t>(j)];
        ++i;
    }
    return grid;
}
