// The curve generator's refresh evaluates every probe of the set and builds
// the new curve: 20 probes of 5 sweeps over the 1601 frequencies of the
// high band, well under 50 ms for the evaluation.
#include "devicesetup/NewCurve.h"
#include "devicesetup/ProbeEvaluation.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

struct BenchProbeSet {
    std::vector<int> frequencies;
    std::vector<std::vector<std::vector<double>>> probes; // probe, sweep, frequency
};

// Sweeps with a resonance dip that moves with the probe, and some noise.
const BenchProbeSet& TwentyProbes()
{
    static const BenchProbeSet set = [] {
        BenchProbeSet s;
        for (int f = 22000; f <= 38000; f += 10)
            s.frequencies.push_back(f);
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 5);
        for (int p = 0; p < 20; ++p) {
            std::vector<std::vector<double>> sweeps(5);
            const double dip = 26000 + 400.0 * p;
            for (auto& sweep : sweeps)
                for (int f : s.frequencies)
                    sweep.push_back(3000 - 1500 * std::exp(-std::pow((f - dip) / 800, 2)) + noise(random));
            s.probes.push_back(std::move(sweeps));
        }
        return s;
    }();
    return set;
}

void BM_EvaluateTwentyProbes(benchmark::State& state)
{
    const BenchProbeSet& set = TwentyProbes();
    for (auto _ : state) {
        double sum = 0;
        for (const auto& probe : set.probes)
            sum += EvaluateProbeSweeps(probe, ProbeResultMode::MinimumDifference, 4000).varianceIndex;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateTwentyProbes)->Unit(benchmark::kMillisecond);

void BM_BuildCurveFromTwentyProbes(benchmark::State& state)
{
    const BenchProbeSet& set = TwentyProbes();
    NewCurveInput input;
    input.frequencies = set.frequencies;
    input.from = 0;
    input.to = 25;
    for (size_t p = 0; p < set.probes.size(); ++p) {
        const ProbeEvaluationResult r = EvaluateProbeSweeps(set.probes[p], ProbeResultMode::MinimumDifference, 4000);
        input.sweeps.push_back({static_cast<int>(p), static_cast<int>(1000 * (p + 1)), r.curve});
    }
    const double method = state.range(0) == 0 ? NewCurveAutomaticFrequency : NewCurveSweepMinimum;
    for (auto _ : state)
        benchmark::DoNotOptimize(BuildNewCurve(input, method));
}
BENCHMARK(BM_BuildCurveFromTwentyProbes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
