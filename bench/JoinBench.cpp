// Joining 10 fields of 200 x 200 cells with 5 layers must stay under a
// second, the progress shown once per percent (not per cell).
#include "data/MessfeldJoin.h"
#include "platform/Numbers.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int FieldCount = 10;
constexpr int Cells = 200;
constexpr int Layers = 5;

// Ten fields in two rows of five, each overlapping its neighbours by ten
// cells, so that many cells take the mean of two or four fields.
void BM_Join10Fields200x200x5(benchmark::State& state)
{
    std::vector<std::unique_ptr<CMessfeld>> fields;
    std::vector<CMessfeld*> raw;
    for (int i = 0; i < FieldCount; ++i) {
        auto field = std::make_unique<CMessfeld>();
        field->Init(MF_TYPE_2D_LAYERS, Cells, Cells, Layers, nullptr, false);
        for (int c = 0; c < Cells; ++c)
            field->XRuler[c] = c * 100;
        for (int r = 0; r < Cells; ++r)
            field->YRuler[r] = r * 100;
        for (int l = 0; l < Layers; ++l)
            for (int c = 0; c < Cells; ++c)
                for (int r = 0; r < Cells; ++r)
                    field->Layers[l]->Values[c][r] = (c + r) % 17 == 0 ? MF_NO_VALUE : i + l + c * 0.01;
        raw.push_back(field.get());
        fields.push_back(std::move(field));
    }
    CMessfeldJoin join(raw, 600, 600);
    for (int i = 0; i < FieldCount; ++i)
        join.Check(i);
    const int step = (Cells - 10) * JoinCellPixels;
    for (int i = 0; i < FieldCount; ++i) {
        join.Entries[i].Item->X = (i % 5) * step;
        join.Entries[i].Item->Y = (i / 5) * step;
    }
    int captions = 0;
    for (auto _ : state) {
        std::string caption;
        std::unique_ptr<CMessfeld> result(join.BuildResult(JOIN_LOWER_RIGHT, [&](int percent) {
            caption = IntToStr(percent) + "%";
            ++captions;
        }));
        benchmark::DoNotOptimize(result->Layers[Layers - 1]->Values[0][0]);
    }
    state.counters["columns"] = join.ResultColumns();
    state.counters["rows"] = join.ResultRows();
    state.counters["captions"] = benchmark::Counter(captions, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Join10Fields200x200x5)->Unit(benchmark::kMillisecond);

} // namespace
