// Writing the serial traffic into the debug vuz window: every line goes
// through DebugPrint, which also lets the window thread process its pending
// messages. 100000 lines must take no more than a few seconds.
#include "modules/DebugTools.h"
#include "platform/Application.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

void BM_DebugPrintLines(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const std::string line = "RX 02 31 30 30 2E 35 20 25 03 7A  [COM3 115200]";
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) {
            DebugPrint(line);
            if (i % 8 == 0)
                DebugAppend(" +");
        }
        state.PauseTiming();
        delete DebugScreen();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
}
BENCHMARK(BM_DebugPrintLines)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
