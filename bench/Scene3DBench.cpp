// Building and drawing the 3D scene through the software renderer. Goals:
// the scene of a 200 x 200 two-layer field builds in under 200 ms, one frame
// of 32 planes draws well within the animation's 70 ms, and a very large
// field builds in bounded time and memory: its textures stay 512 x 512 and
// the texels of each are freed before the next is painted.
#include "tests/views/OsMesaContext.h"

#include "views/Scene3D.h"

#include "data/FarbProfil.h"
#include "data/Messfeld.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

CFarbProfil Bands()
{
    CFarbProfil profile;
    profile.SetEntryColor(0, 0x0000FF);
    for (int k = 1; k < 12; ++k)
        profile.InsertThreshold(k * 10.0, (k * 0x1F3D5B) & 0xFFFFFF);
    return profile;
}

// columns x rows cells, layers layers of a smooth hill.
std::unique_ptr<CMessfeld> Field(int columns, int rows, int layers)
{
    auto field = std::make_unique<CMessfeld>();
    field->Type = MF_TYPE_2D_LAYERS;
    for (int c = 0; c < columns; ++c)
        field->XRuler.push_back(c * 10);
    for (int r = 0; r < rows; ++r)
        field->YRuler.push_back(r * 10);
    field->Columns = columns;
    field->Rows = rows;
    field->Width = (columns - 1) * 10;
    field->Height = (rows - 1) * 10;
    const CFarbProfil profile = Bands();
    for (int e = 0; e < layers; ++e) {
        auto* layer = new CLayer();
        layer->Values.assign(static_cast<size_t>(columns), CDoubleVector(static_cast<size_t>(rows)));
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                layer->Values[c][r] = (c * 37 + r * 11 + e * 5) % 120;
        layer->ColorProfile = profile;
        field->Layers.push_back(std::unique_ptr<CLayer>(layer));
    }
    field->SelectLayer(0);
    return field;
}

void BuildScene(benchmark::State& state, int columns, int rows, int layers)
{
    OsMesaContext gl(320, 240);
    if (!gl.Ok()) {
        state.SkipWithError("no software OpenGL context");
        return;
    }
    auto field = Field(columns, rows, layers);
    C3DScene::SetupGL(gl.Width(), gl.Height());
    for (auto _ : state) {
        C3DScene scene;
        scene.SetStartValues(*field, 0);
        scene.BuildTextures(*field);
        glFinish();
        scene.DeleteTextures();
    }
}

void BM_BuildTwoLayers200x200(benchmark::State& state)
{
    BuildScene(state, 200, 200, 2);
}
BENCHMARK(BM_BuildTwoLayers200x200)->Unit(benchmark::kMillisecond);

void BM_Render32Planes(benchmark::State& state)
{
    OsMesaContext gl(640, 480);
    if (!gl.Ok()) {
        state.SkipWithError("no software OpenGL context");
        return;
    }
    auto field = Field(20, 20, 32);
    C3DScene::SetupGL(gl.Width(), gl.Height());
    C3DScene scene;
    scene.SetStartValues(*field, 0);
    scene.BuildTextures(*field);
    scene.BuildProgress = -2;
    scene.Animating = true;
    for (auto _ : state) {
        scene.Render(*field, true);
        glFinish();
    }
    scene.DeleteTextures();
}
BENCHMARK(BM_Render32Planes)->Unit(benchmark::kMillisecond);

// 4000 x 4000 cells in 32 layers hold 4 GB of values, too much to run with
// the tests: set KELMO_BENCH_LARGE to run it by hand. With the tests it runs
// 4000 x 4000 in 2 layers.
void BM_BuildLargeField(benchmark::State& state)
{
    BuildScene(state, 4000, 4000, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_BuildLargeField)->Arg(std::getenv("KELMO_BENCH_LARGE") ? 32 : 2)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
