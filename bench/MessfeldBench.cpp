// Statistics of a layer of 10^6 cells (mean, spread, median, class and group
// histograms) must stay well under a second.
#include "data/Messfeld.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_ComputeStatistics1M(benchmark::State& state)
{
    CLayer layer;
    layer.ColorProfile.AutoScale(0, 100, 0x00FFFF, 0xFF0000);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(0, 100);
    layer.Values.assign(1000, CDoubleVector(1000));
    for (auto& column : layer.Values)
        for (double& cell : column)
            cell = rng() % 50 == 0 ? MF_NO_VALUE : value(rng);
    for (auto _ : state) {
        double mean, median = 1, sd, lo, hi;
        std::vector<double> classes, groups;
        benchmark::DoNotOptimize(layer.ComputeStatistics(&mean, &median, &classes, &groups, &sd, &lo, &hi));
    }
}
BENCHMARK(BM_ComputeStatistics1M)->Unit(benchmark::kMillisecond);

} // namespace
