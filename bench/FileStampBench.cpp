// The first check of a project file after the program saved it, for files
// of 2 and 200 MB, side by side:
//   BM_CheckAfterSave     the stamp a save leaves (taken once the step of
//                         the file system's change time is over): the check
//                         looks at the file's status and reads nothing;
//   BM_CheckReadingBytes  the file's status changed since (a touch, a
//                         change of its rights): the check reads and prints
//                         the whole file, whose bytes decide.
#include "platform/FileIO.h"
#include "platform/FileStamp.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A saved project file of about megabytes MB (lines of readings) in the
// temporary folder, and its bytes; removed when the object goes.
struct SavedFile {
    explicit SavedFile(std::size_t megabytes)
        : path((std::filesystem::temp_directory_path()
                / ("kelmo-bench-stamp-" + std::to_string(::getpid()) + "-" + std::to_string(megabytes) + ".qel"))
                   .string())
    {
        const std::string line = "12.34 56.78 90.12 34.56 78.90 12.34 56.78 90.12 34.56 78.90\r\n";
        data.reserve(megabytes << 20);
        while (data.size() + line.size() <= (megabytes << 20))
            data += line;
        WriteFileAtomic(path, data);
    }
    ~SavedFile() { ::unlink(path.c_str()); }
    std::string path;
    std::string data;
};

void BM_CheckAfterSave(benchmark::State& state)
{
    const SavedFile file(static_cast<std::size_t>(state.range(0)));
    const FileStamp stamp = StampFile(file.path, file.data);
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDiffersFrom(file.path, stamp));
    state.counters["bytes_read"] = stamp.Racy ? static_cast<double>(file.data.size()) : 0.0;
}
BENCHMARK(BM_CheckAfterSave)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CheckReadingBytes(benchmark::State& state)
{
    const SavedFile file(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        const FileStamp stamp = StampFile(file.path, file.data);
        // Touched after the stamp: its times moved, its bytes did not.
        ::utimensat(AT_FDCWD, file.path.c_str(), nullptr, 0);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FileDiffersFrom(file.path, stamp));
    }
    state.counters["bytes_read"] = static_cast<double>(file.data.size());
}
BENCHMARK(BM_CheckReadingBytes)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
