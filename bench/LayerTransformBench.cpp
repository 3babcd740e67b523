// The value pass of the layer-transformation page over a layer of 100 x 100
// values: each defined value mapped through a curve of four support points,
// alone and as the page runs it (every value a point of the chart's value
// series, the series filled while the chart does not paint).
// Goal: the page's pass stays well under the 100 ms a user notices after
// dragging a point.
#include "data/LayerTransformMap.h"
#include "data/Messfeld.h"
#include "views/FormatMessfeldForm.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void FillTransformBenchLayer(CDoubleVectorVector& values)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(0, 90);
    values.assign(100, CDoubleVector(100));
    for (auto& column : values)
        for (double& cell : column)
            cell = rng() % 40 == 0 ? MF_NO_VALUE : value(rng);
}

void BM_TransformValuePass100x100(benchmark::State& state)
{
    CDoubleVectorVector values;
    FillTransformBenchLayer(values);
    const TransformCurve curve = {{0, 0}, {20, 30}, {70, 60}, {90, 90}};
    std::vector<TransformValuePoint> points;
    for (auto _ : state) {
        points.clear();
        double lo = MF_NO_VALUE, hi = MF_NO_VALUE;
        TransformValuePass(values, &curve, false, &points, lo, hi);
        benchmark::DoNotOptimize(points.data());
    }
}
BENCHMARK(BM_TransformValuePass100x100)->Unit(benchmark::kMicrosecond);

void BM_TransformPage100x100(benchmark::State& state)
{
    CMessfeld field;
    field.Init(MF_TYPE_2D, 100, 100, 1, nullptr, false);
    for (int i = 0; i < 100; ++i) {
        field.XRuler[static_cast<size_t>(i)] = i * 10;
        field.YRuler[static_cast<size_t>(i)] = (99 - i) * 10;
    }
    field.Width = field.Height = 990;
    field.XOffset = field.YOffset = 0;
    FillTransformBenchLayer(field.Values);
    field.SelectLayer(field.CurrentLayerIndex);
    TFormatMessfeldForm dialog(nullptr, &field, [](int) { return true; }, 1);
    dialog.ShowPage(dialog.LayerTransformPage);
    for (auto _ : state)
        dialog.TransformLayer(nullptr, 1, false);
}
BENCHMARK(BM_TransformPage100x100)->Unit(benchmark::kMicrosecond);

} // namespace
