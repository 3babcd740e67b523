// One step of the colour profile editor's range animation: the detail range
// moves, the thresholds are distributed anew and the 2D map of a 100 x 100
// field is redrawn with the profile. A step runs every 400 ms and must stay
// well below that.
#include "data/FarbProfil.h"
#include "data/Messfeld.h"
#include "views/FarbOptionForm.h"
#include "views/Messfeld2DPlot.h"

#include <benchmark/benchmark.h>

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

void BM_AnimationStepField100(benchmark::State& state)
{
    CFarbProfil profile;
    profile.AutoScale(0, 90, 0xFF0000, 0x0000FF);
    CMessfeld field;
    field.Init(MF_TYPE_2D, 100, 100, 1, &profile, false);
    for (int c = 0; c < 100; ++c)
        for (int r = 0; r < 100; ++r)
            field.Values[static_cast<size_t>(c)][static_cast<size_t>(r)] = 50 + 50 * std::sin(c * 0.2) * std::cos(r * 0.2);
    field.Consistent = false;

    QImage image(600, 600, QImage::Format_RGB32);
    const auto redraw = [&](int) {
        QPainter canvas(&image);
        canvas.setBrush(Qt::white);
        CMessfeld2DPlot plot(nullptr, &canvas, &field);
        plot.Draw(kPlotKeepEdits | kPlotHideEdits, nullptr, &profile);
    };
    std::vector<std::unique_ptr<CFarbProfil>> pool;
    TFarbOptionForm form;
    form.SetupForTemporaryChange(&pool, &profile, 0, 100, redraw);
    form.CB_animate->setChecked(true);
    form.CB_animateClick();
    form.Bereichsgroesse->setValue(form.Bereichsgroesse->minimum());
    for (auto _ : state) {
        if (!form.AnimateTimer->isActive())
            form.Button_tempAnwendenClick();
        form.AnimateTimerTimer();
        benchmark::DoNotOptimize(image.constBits());
    }
    form.AnimateTimer->stop();
}
BENCHMARK(BM_AnimationStepField100)->Unit(benchmark::kMillisecond);

} // namespace
