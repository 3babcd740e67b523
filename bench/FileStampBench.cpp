// The first check of a project file after the program saved it, for files
// of 2 and 200 MB, side by side:
//   BM_CheckAfterSave     the stamp a save leaves (the save marks the time
//                         of its own write): the check looks at the file's
//                         status and reads nothing;
//   BM_CheckReadingBytes  a stamp that needs the bytes, as every save left
//                         before it marked its write time (the file written
//                         within the file system's time step, its
//                         modification and change time alike): the check
//                         reads and prints the whole file.
#include "platform/FileIO.h"
#include "platform/FileStamp.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A scratch folder of this run, removed at exit.
struct ScratchDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kelmo-bench-stamp-" + std::to_string(::getpid()));
    ScratchDir() { std::filesystem::create_directories(path); }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// A saved project file of about megabytes MB (lines of readings), and its
// bytes.
const std::string& SavedFile(std::size_t megabytes, std::string& data)
{
    static const ScratchDir dir;
    static std::string path;
    path = (dir.path / ("projekt" + std::to_string(megabytes) + ".qel")).string();
    const std::string line = "12.34 56.78 90.12 34.56 78.90 12.34 56.78 90.12 34.56 78.90\r\n";
    data.clear();
    data.reserve(megabytes << 20);
    while (data.size() + line.size() <= (megabytes << 20))
        data += line;
    WriteFileAtomic(path, data);
    return path;
}

void BM_CheckAfterSave(benchmark::State& state)
{
    std::string data;
    const std::string path = SavedFile(static_cast<std::size_t>(state.range(0)), data);
    const FileStamp stamp = StampFile(path, data);
    for (auto _ : state)
        benchmark::DoNotOptimize(FileDiffersFrom(path, stamp));
    state.counters["bytes_read"] = stamp.Racy ? static_cast<double>(data.size()) : 0.0;
}
BENCHMARK(BM_CheckAfterSave)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_CheckReadingBytes(benchmark::State& state)
{
    std::string data;
    const std::string path = SavedFile(static_cast<std::size_t>(state.range(0)), data);
    for (auto _ : state) {
        state.PauseTiming();
        // Written just now through the system: both times alike.
        ::utimensat(AT_FDCWD, path.c_str(), nullptr, 0);
        const FileStamp stamp = StampFile(path, data);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FileDiffersFrom(path, stamp));
    }
    state.counters["bytes_read"] = static_cast<double>(data.size());
}
BENCHMARK(BM_CheckReadingBytes)->Arg(2)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
