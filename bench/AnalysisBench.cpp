// A spatial filter over a field of 100 x 100 cells (every output cell of a
// padded grid), by kind and mask size, and one online-analysis sized step
// sequence over a long column.
#include "analysis/Filter.h"
#include "analysis/SequenceStep.h"
#include "data/Messfeld.h"
#include "modules/Array2D.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Both benchmarks build their filter, steps and input before the timing loop, so the loop holds
// just the padding and filtering, or the evaluation of two chained steps. Inputs come from fixed
// formulas, which makes each run work on the same values.
constexpr int kCells = 100;

void FilterField(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    // Cells the mask reaches beyond its centre on each side: 1 for size 3, 3 for size 7.
    const int rings = size / 2;
    CFilter filter;
    std::string text = "bench " + std::to_string(size) + " " + std::to_string(size) + " " + std::to_string(kind)
                       + " 0";
    for (int i = 0; i < rings; ++i)
        text += " 0";
    // Weights are 2 at indexes 0, 3, 6 and so on, otherwise 1, so the mask is not uniform.
    for (int i = 0; i < size * size; ++i)
        text += i % 3 ? " 1" : " 2";
    if (!filter.FromText(text)) {
        state.SkipWithError("filter text refused");
        return;
    }
    filter.Params = {1, 1, 0};
    C2DArray grid(kCells + 2 * rings, kCells + 2 * rings, true, 0.0);
    // Field cell (0, 0) lies at grid[rings][rings]. About one cell in 17 holds MF_NO_VALUE, such
    // as (0, 0) and (1, 6); the others hold 0 to 100.
    for (int x = 0; x < kCells; ++x)
        for (int y = 0; y < kCells; ++y)
            grid[x + rings][y + rings] = (x * 7 + y * 13) % 17 == 0 ? MF_NO_VALUE : (x * 31 + y * 17) % 101;
    C2DArray out(kCells, kCells, true, 0.0);
    for (auto _ : state) {
        // The bounds are inclusive: 3 to 102 for size 7, in a grid of 106. Padding is part of the
        // measured time.
        filter.PadBorders(rings, rings, rings + kCells - 1, rings + kCells - 1, grid.Get());
        for (int x = 0; x < kCells; ++x)
            for (int y = 0; y < kCells; ++y)
                out[x][y] = filter.ApplyAt(x + rings, y + rings, grid.Get());
        benchmark::DoNotOptimize(out[kCells / 2][kCells / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kCells * kCells);
}
// Mean, median and correlation kinds with 3 x 3 and 7 x 7 masks.
BENCHMARK(FilterField)->Args({0, 3})->Args({4, 3})->Args({7, 3})->Args({0, 7})->Args({4, 7})->Args({7, 7});

void StepOverField(benchmark::State& state)
{
    CSequenceStep first(0, {}, CSequenceStep::Offline, 0);
    first.SetOperation(6);
    // The second step keeps company with a pointer to the first, so first is declared earlier and
    // destroyed later.
    CSequenceStep second(1, {&first}, CSequenceStep::Offline, 0);
    std::string text;
    second.SetOperandX(1, text);
    second.SetOperation(3);
    C2DArray input(kCells, kCells, true, 0.0);
    for (int x = 0; x < kCells; ++x)
        for (int y = 0; y < kCells; ++y)
            input[x][y] = x - y;
    std::string message;
    for (auto _ : state) {
        // The order matters: second has first as its input step.
        first.Evaluate(kCells - 1, kCells - 1, input.Get(), message, nullptr);
        second.Evaluate(kCells - 1, kCells - 1, input.Get(), message, nullptr);
        benchmark::DoNotOptimize(second.Result()[1][1]);
    }
    // Two steps over 10,000 cells count as 20,000 items per iteration.
    state.SetItemsProcessed(state.iterations() * 2 * kCells * kCells);
}
BENCHMARK(StepOverField);

} // namespace
