// Fuzz target: any bytes as the records of a recording archive (split at
// zero bytes into up to four record files, the first and the last among
// them) give an archive that holds the records that read and names the
// others, or an archive without data; never a crash, an endless loop or a
// read past the data.
#include "data/QelArchiv.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The archive folder the inputs are written to, removed at exit.
struct ScratchArchive {
    std::string path;
    ScratchArchive()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/kelmo-fuzz-" + std::to_string(::getpid())
               + "/20130521_143005_Estrich";
    }
    ~ScratchArchive() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchArchive scratch;
    const std::string folder = scratch.path + "/000000";
    std::filesystem::remove_all(scratch.path);
    std::filesystem::create_directories(folder);
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (int record = 0; record < 4 && at <= input.size(); ++record) {
        std::size_t end = record == 3 ? input.size() : input.find('\0', at);
        if (end == std::string::npos)
            end = input.size();
        char name[32];
        std::snprintf(name, sizeof name, "/%06d.qel", record);
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out.write(input.data() + at, static_cast<std::streamsize>(end - at));
        at = end + 1;
    }
    try {
        CQelArchiv archive(scratch.path);
        archive.UntoldSkippedText();
        if (archive.State >= 0)
            archive.CheckFiles();
        if (archive.Files.Count() + static_cast<int>(archive.Skipped.size()) > 4)
            __builtin_trap();
        archive.UntoldSkippedText();
    } catch (const std::exception&) {
        __builtin_trap(); // the archive never raises
    }
    return 0;
}
