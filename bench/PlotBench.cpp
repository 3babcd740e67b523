// The 2D colour map's painting: a field with as many points as the image has
// pixels, the plain fill of the same image for comparison, a field with more
// points than pixels, a printer page at 600 dpi with large cells whose
// band borders are quartered deeply, a field of ten million readings on the
// 2D page, and a large field with its values written at the points, of many
// different texts and of a hundred.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "views/FieldImageSizing.h"
#include "views/Messfeld2DPlot.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>

namespace {

// Ten bands over 0 .. 100.
CFarbProfil TenBands()
{
    CFarbProfil profile;
    profile.AutoScale(0, 90, 0xFF0000, 0x0000FF);
    return profile;
}

// A field of smooth hills and saddles, values 0 .. 100, stretched drawing.
std::unique_ptr<CMessfeld> HillField(int columns, int rows, double wavesAcross)
{
    auto field = std::make_unique<CMessfeld>();
    const CFarbProfil profile = TenBands();
    field->Init(MF_TYPE_2D, columns, rows, 1, &profile, false);
    for (int c = 0; c < columns; ++c) {
        CDoubleVector& column = field->Values[static_cast<size_t>(c)];
        for (int r = 0; r < rows; ++r)
            column[static_cast<size_t>(r)] = 50 + 50 * std::sin(c * wavesAcross / columns) * std::cos(r * wavesAcross / rows);
    }
    field->Consistent = false;
    return field;
}

void DrawField(benchmark::State& state, CMessfeld& field, QImage& image)
{
    for (auto _ : state) {
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, &field);
        plot.Draw(kPlotKeepEdits | kPlotHideEdits | kPlotNoGrid | kPlotNoRulers);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["cells"] = static_cast<double>(field.Columns - 1) * (field.Rows - 1);
}

void BM_Field1000OnImage1000(benchmark::State& state)
{
    auto field = HillField(1000, 1000, 40);
    QImage image(1000, 1000, QImage::Format_RGB32);
    DrawField(state, *field, image);
}
BENCHMARK(BM_Field1000OnImage1000)->Unit(benchmark::kMillisecond);

void BM_PlainFillImage1000(benchmark::State& state)
{
    QImage image(1000, 1000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter canvas(&image);
        canvas.fillRect(image.rect(), Qt::white);
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_PlainFillImage1000)->Unit(benchmark::kMillisecond);

void BM_Field4000OnImage1000(benchmark::State& state)
{
    auto field = HillField(4000, 4000, 60);
    QImage image(1000, 1000, QImage::Format_RGB32);
    DrawField(state, *field, image);
}
BENCHMARK(BM_Field4000OnImage1000)->Unit(benchmark::kMillisecond)->Iterations(1);

// An A4 page at 600 dpi (4960 x 7016 dots) with 12 x 16 points: cells of
// about 450 dots, each with several band borders and saddles.
void BM_A4PageAt600Dpi(benchmark::State& state)
{
    auto field = HillField(12, 16, 9);
    QImage image(4960, 7016, QImage::Format_RGB32);
    DrawField(state, *field, image);
}
BENCHMARK(BM_A4PageAt600Dpi)->Unit(benchmark::kMillisecond)->Iterations(1);

// The largest field the table takes (1000 x 1000) on the main window's 2D
// page: the picture the page makes for it (scrolling, at most the page's
// picture limit), drawn whole.
void BM_Field1000OnThe2DPage(benchmark::State& state)
{
    auto field = HillField(1000, 1000, 40);
    const FieldImageSize size = FieldImageSizeFor(1000, 1000, 735, 450, false);
    QImage image(size.Width, size.Height, QImage::Format_RGB32);
    DrawField(state, *field, image);
    state.counters["pixels"] = static_cast<double>(size.Width) * size.Height;
}
BENCHMARK(BM_Field1000OnThe2DPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// A field of ten million readings (1000 x 9,523, a layer of a 200 MB
// project) on the main window's 2D page: the picture the page makes for it,
// drawn whole with the value texts as the page draws them by default.
void BM_Field10MOnThe2DPage(benchmark::State& state)
{
    auto field = HillField(1000, 9523, 40);
    const FieldImageSize size = FieldImageSizeFor(1000, 9523, 735, 450, false);
    QImage image(size.Width, size.Height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, field.get());
        plot.Draw(kPlotKeepEdits | kPlotHideEdits | kPlotValues);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = static_cast<double>(size.Width) * size.Height;
}
BENCHMARK(BM_Field10MOnThe2DPage)->Unit(benchmark::kMillisecond)->Iterations(1);

// A field of 400 x 400 points with the values written at its points on a
// picture of 4000 x 4000: most values are left out, where they would run
// into one already written.
void DrawValues(benchmark::State& state, CMessfeld& field)
{
    QImage image(4000, 4000, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, &field);
        plot.Draw(kPlotKeepEdits | kPlotHideEdits | kPlotNoRulers | kPlotValues);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["points"] = static_cast<double>(field.Columns) * field.Rows;
}

void BM_ValuesAtThePointsOfField400(benchmark::State& state)
{
    auto field = HillField(400, 400, 20);
    DrawValues(state, *field);
}
BENCHMARK(BM_ValuesAtThePointsOfField400)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same with whole values 0 .. 99 (a hundred different texts): each text
// is measured and laid out once, however often it is written.
void BM_WholeValuesAtThePointsOfField400(benchmark::State& state)
{
    auto field = HillField(400, 400, 20);
    for (int c = 0; c < 400; ++c)
        for (int r = 0; r < 400; ++r)
            field->Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = (c + r) % 100;
    DrawValues(state, *field);
}
BENCHMARK(BM_WholeValuesAtThePointsOfField400)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
