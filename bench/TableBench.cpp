// Filling the table view's string grid from a field (the commands on the
// table at its limit: TableCommandsBench.cpp).
// Goal: a 500 x 500 field fills the grid in under 300 ms. A 4000 x 4000
// field is refused at once (the grid keeps one cell with the reason)
// instead of stalling the window while 16 million texts are made.
#include "data/Messfeld.h"
#include "platform/StringGrid.h"
#include "views/MessfeldTable.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

std::unique_ptr<CMessfeld> MakeField(int columns, int rows)
{
    auto field = std::make_unique<CMessfeld>();
    field->Type = MF_TYPE_2D;
    field->Columns = columns;
    field->Rows = rows;
    field->XRuler.assign(columns, 0);
    field->YRuler.assign(rows, 0);
    for (int c = 0; c < columns; ++c)
        field->XRuler[c] = c * 10;
    for (int r = 0; r < rows; ++r)
        field->YRuler[r] = r * 10;
    field->Values.assign(columns, CDoubleVector(rows, 0.0));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            field->Values[c][r] = c * 1.25 + r * 0.001;
    return field;
}

void BM_FillTable(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto field = MakeField(n, n);
    TStringGrid grid;
    grid.resize(800, 600);
    for (auto _ : state) {
        CMessfeldTable table(nullptr, nullptr, &grid, field.get());
        table.SetViewOptions(12, clWindow, nullptr, 0);
        benchmark::DoNotOptimize(grid.Cell(n + 1, n + 1));
    }
    state.SetLabel(std::to_string(n) + " x " + std::to_string(n));
}
BENCHMARK(BM_FillTable)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

// Opening a 4000 x 4000 field: the table refuses it; the time is the
// counting of its cells, the memory one grid cell.
void BM_OpenHugeField(benchmark::State& state)
{
    auto field = MakeField(4000, 4000);
    TStringGrid grid;
    for (auto _ : state) {
        CMessfeldTable table(nullptr, nullptr, &grid, field.get());
        if (!table.Refused)
            state.SkipWithError("a 4000 x 4000 field was not refused");
        benchmark::DoNotOptimize(grid.Cell(0, 0));
    }
}
BENCHMARK(BM_OpenHugeField)->Unit(benchmark::kMillisecond);

} // namespace
