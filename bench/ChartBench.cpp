// The live diagram's load: eight line series of 10,000 points repainted into
// a 1200 x 600 image (the goal is under 50 ms), and the recording's step of
// appending a point to every series and dropping the oldest, which must not
// grow with the number of points kept.
#include "platform/Chart.h"
#include "platform/ChartSeries.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Diagram {
    CChart chart;
    std::vector<std::unique_ptr<CChartSeries>> series;
    double next = 0;

    explicit Diagram(int points)
    {
        chart.resize(1200, 600);
        const QColor colours[] = {Qt::red, Qt::green, Qt::yellow, Qt::blue, Qt::white, Qt::gray, Qt::magenta, Qt::darkCyan};
        for (const QColor& colour : colours) {
            series.push_back(std::make_unique<CChartSeries>(SeriesKind::Line, colour));
            series.back()->SetXDateTime(true);
            chart.AddSeries(series.back().get());
        }
        for (int i = 0; i < points; ++i)
            Append();
    }
    void Append()
    {
        const double t = 41425.0 + next / 86400.0;
        for (size_t s = 0; s < series.size(); ++s)
            series[s]->AddXY(t, 100 * std::sin(next * 0.01 + static_cast<double>(s)) + 10 * static_cast<double>(s));
        next += 1;
    }
};

void BM_RepaintEightSeries(benchmark::State& state)
{
    Diagram diagram(static_cast<int>(state.range(0)));
    QImage image(1200, 600, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        diagram.chart.Draw(painter, image.rect());
    }
    state.SetItemsProcessed(state.iterations() * 8 * state.range(0));
}
BENCHMARK(BM_RepaintEightSeries)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_AppendAndDropOldest(benchmark::State& state)
{
    Diagram diagram(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        diagram.Append();
        for (auto& series : diagram.series)
            series->Delete(0);
        // What the recording reads after each step.
        benchmark::DoNotOptimize(diagram.series[0]->MaxYValue());
        benchmark::DoNotOptimize(diagram.series[0]->XValue(0));
    }
}
BENCHMARK(BM_AppendAndDropOldest)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
