// The check of an archive's records as the tree and the command line open
// it: five records of a 100 x 100 field, the last damaged into gigabytes
// (grown to 2 GB past its end, as a broken copy leaves it; state.range(0) the
// size in MB). The check answers at once and holds little memory whatever
// the size of a record.
//
// Counters: max_gap_ms the longest time in which the window handled none
// of the pings it gets every 10 ms (the goal: at most 250); peak_MB the
// process's peak resident memory above what it held before. The figures of
// the build before a change and of the build after it, alternating in one
// run: bench/side_by_side.py.
#include "bench/LargeFiles.h"
#include "bench/ScratchFolder.h"
#include "bench/WindowPings.h"

#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "data/QelDatei.h"
#include "platform/DateTime.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kRecords = 5;

void BM_ArchiveCheckWithADamagedRecord(benchmark::State& state)
{
    ScratchFolder scratch;
    const std::string folder = scratch.Path() + "/20130521_143005_Estrich";
    std::filesystem::create_directories(folder + "/000000");
    std::string last;
    for (int i = 0; i < kRecords; ++i) {
        CQelDatei file("");
        auto* field = new CMessfeld();
        field->Init(MF_TYPE_2D, 100, 100, 1, nullptr, false);
        field->Name = "Feld";
        field->Material = "Estrich";
        field->Date = EncodeDate(2013, 5, 21) + i / 1440.0;
        file.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        char name[32];
        std::snprintf(name, sizeof name, "/000000/%06d.qel", i);
        last = folder + name;
        file.Save(last);
    }
    std::filesystem::resize_file(last, static_cast<std::uintmax_t>(state.range(0)) << 20);
    for (auto _ : state) {
        state.PauseTiming();
        const double before = ResidentMemoryMB();
        ResetPeakMemory();
        WindowPings pings;
        pings.Start();
        state.ResumeTiming();
        CQelArchiv archive(folder);
        benchmark::DoNotOptimize(archive.CheckFiles());
        QApplication::processEvents();
        state.PauseTiming();
        pings.Stop();
        state.counters["max_gap_ms"] = static_cast<double>(pings.MaxGap());
        state.counters["peak_MB"] = PeakMemoryMB() - before;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ArchiveCheckWithADamagedRecord)
    ->Arg(1)
    ->Arg(2048)
    ->ArgName("MB")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
