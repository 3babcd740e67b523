// Writing and reading the ".hex" lines of a full calibration set: 127
// curves of 100 points each, the most a device is asked for.
#include "devicesetup/CalibrationSet.h"

#include <benchmark/benchmark.h>

namespace {

void FillSet(CCalibrationSet& set)
{
    for (int k = 0; k < 127; ++k) {
        auto* curve = new CCalibrationCurve(k);
        curve->Unit = "M-%";
        // The count is kept apart from the two vectors, so all three must agree; the loop below
        // writes by index and needs them sized first.
        curve->PointCount = 100;
        curve->PrimaryValues.resize(100);
        curve->SecondaryValues.resize(100);
        for (int j = 0; j < 100; ++j) {
            curve->PrimaryValues[static_cast<size_t>(j)] = 40 * j;
            // The offset k makes the curves differ: at j = 99 curve 0 ends at 990 and curve 126 at
            // 1116.
            curve->SecondaryValues[static_cast<size_t>(j)] = 10 * j + k;
        }
        set.AddCurve(curve);
    }
}

void BM_WriteHexLines(benchmark::State& state)
{
    CCalibrationSet set;
    FillSet(set);
    for (auto _ : state) {
        TStringList lines;
        set.WriteToLines(lines, 0x0400);
        benchmark::DoNotOptimize(lines.Count());
    }
}
BENCHMARK(BM_WriteHexLines)->Unit(benchmark::kMillisecond);

void BM_ReadHexLines(benchmark::State& state)
{
    CCalibrationSet source;
    FillSet(source);
    TStringList lines;
    // Composed once before the loop, so the writing stays out of the measured time.
    source.WriteToLines(lines, 0x0400);
    for (auto _ : state) {
        // A new set per pass, so no read meets curves left by the one before; its destruction is
        // timed too.
        CCalibrationSet set;
        if (!set.ReadFromLines(lines, false, nullptr))
            state.SkipWithError("the lines did not read back");
        benchmark::DoNotOptimize(set.CurveCount);
    }
}
BENCHMARK(BM_ReadHexLines)->Unit(benchmark::kMillisecond);

} // namespace
