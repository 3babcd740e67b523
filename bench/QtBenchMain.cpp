// Shared main of the benchmarks that need the application object: windows,
// timers and the port's hand-over to the window thread all run through its
// event queue. Offscreen unless a platform is chosen.
#include "platform/Application.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    TApplication application(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
