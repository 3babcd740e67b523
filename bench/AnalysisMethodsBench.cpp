// The analysis methods over large grids and series: a 5 x 5 median over a
// field of 1024 x 1024 cells (compare with bench/median_reference.py, which
// runs OpenCV's and scipy's median on the same values; bench/side_by_side.py
// --cv2 gives each copy's time as a multiple of OpenCV's in one run; the goal
// is at most 4 x on every copy), labelling the
// objects of 10^6 cells, and a floating median with a window of 1000 over
// 10^5 values. The allocation counter shows that the median allocates
// nothing per cell once its work grid and median set exist.
#include "analysis/Filter.h"
#include "analysis/FilterRun.h"
#include "analysis/ObjectCounter.h"
#include "analysis/VectorFilters.h"
#include "data/Messfeld.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> gMethodsBenchAllocations{0};

// The value of cell (i, j): a hash spread over 0 .. 999.99, the formula
// bench/median_reference.py uses.
double MethodsBenchValue(std::uint64_t i, std::uint64_t j)
{
    const std::uint64_t h = ((i * 2654435761ULL) ^ (j * 40503ULL + 0x9E3779B9ULL)) * 0x2545F4914F6CDD1DULL;
    return static_cast<double>((h >> 40) % 100000) / 100.0;
}

void MedianField(benchmark::State& state)
{
    constexpr int kSide = 1024;
    CDoubleVectorVector field(kSide, CDoubleVector(kSide));
    for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j)
            field[static_cast<size_t>(i)][static_cast<size_t>(j)] = MethodsBenchValue(i, j);
    CFilter filter;
    std::string text = "median 5 5 4 1 1.0E+0000 0 0";
    for (int i = 0; i < 25; ++i)
        text += " 1.0E+0000";
    if (!filter.FromText(text)) {
        state.SkipWithError("filter text refused");
        return;
    }
    CFilterRun run;
    CDoubleVectorVector result;
    run.Apply(filter, field, result);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = gMethodsBenchAllocations.load();
        run.Apply(filter, field, result);
        allocations += gMethodsBenchAllocations.load() - before;
        benchmark::DoNotOptimize(result[kSide / 2][kSide / 2]);
    }
    state.counters["allocations_per_run"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
    state.SetLabel("copy " + MedianCopyName());
}
BENCHMARK(MedianField)->Unit(benchmark::kMillisecond);

// The same with each copy of the median's vector code that this processor
// can run (AVX-512, AVX2, plain x86-64), so that one machine shows them all.
const bool kMedianCopiesRegistered = [] {
    for (const std::string& copy : MedianCopies())
        benchmark::RegisterBenchmark(("MedianField/" + copy).c_str(),
                                     [copy](benchmark::State& state) {
                                         const std::string before = MedianCopyName();
                                         ChooseMedianCopy(copy);
                                         MedianField(state);
                                         ChooseMedianCopy(before);
                                     })
            ->Unit(benchmark::kMillisecond);
    return true;
}();

// Labels a side x side square whose cells of a hash value below limit are
// marked, once per iteration.
void LabelSquare(benchmark::State& state, int side, double limit)
{
    CDoubleVectorVector field(static_cast<size_t>(side), CDoubleVector(static_cast<size_t>(side)));
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j)
            field[static_cast<size_t>(i)][static_cast<size_t>(j)] = MethodsBenchValue(i, j) < limit ? 1.0 : 0.0;
    int objects = 0;
    for (auto _ : state) {
        CObjectCounter counter(CObjectCounter::Above, 0.5);
        counter.AddRecord(field);
        objects = counter.ObjectCount();
        benchmark::DoNotOptimize(objects);
    }
    state.counters["objects"] = objects;
    state.SetItemsProcessed(state.iterations() * side * side);
}

void LabelMillionCells(benchmark::State& state)
{
    LabelSquare(state, 1000, static_cast<double>(state.range(0)) / 100.0 * 1000);
}
// Marked shares of 30, 50 and 60 per cent of the cells.
BENCHMARK(LabelMillionCells)->Arg(30)->Arg(50)->Arg(60)->Unit(benchmark::kMillisecond);

// Half the cells marked on squares of 10^6 and 4 * 10^6 cells: the time
// per cell stays the same (compare with bench/label_reference.py, which
// labels the same masks with scipy.ndimage.label).
void LabelHalfMarked(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    LabelSquare(state, side, 500);
    state.counters["ns_per_cell"] = benchmark::Counter(static_cast<double>(side) * side,
                                                       benchmark::Counter::kIsIterationInvariantRate
                                                           | benchmark::Counter::kInvert);
}
BENCHMARK(LabelHalfMarked)->Arg(1000)->Arg(2000)->Unit(benchmark::kMillisecond);

void FloatingMedianSeries(benchmark::State& state)
{
    constexpr int kValues = 100000;
    std::vector<double> x(kValues), y(kValues);
    for (int p = 0; p < kValues; ++p) {
        x[static_cast<size_t>(p)] = p;
        y[static_cast<size_t>(p)] = MethodsBenchValue(p, 7);
    }
    for (auto _ : state) {
        VectorFilterResult result = FloatingMedian(x, y, 1000);
        benchmark::DoNotOptimize(result.Sum);
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(FloatingMedianSeries)->Unit(benchmark::kMillisecond);

} // namespace

// Counts every allocation of the program, for the median's counter.
void* operator new(std::size_t size)
{
    gMethodsBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
