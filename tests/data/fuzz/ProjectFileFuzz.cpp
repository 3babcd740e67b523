// Fuzz target: any bytes as a project file (the current format, or the old
// format 250 in its text and binary variants when the first number is below
// 300) give a project or the constructor's error; never a crash, an endless
// loop or a read past the data. A project that was read is composed again.
#include "data/QelDatei.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The file the inputs are written to, removed at exit.
struct ScratchFile {
    std::string path;
    ScratchFile()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/kelmo-fuzz-" + std::to_string(::getpid()) + ".qel";
    }
    ~ScratchFile() { std::remove(path.c_str()); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFile scratch;
    const std::string& path = scratch.path;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    try {
        CQelDatei project(path);
        const std::string text = project.ToText();
        if (text.size() < 4)
            __builtin_trap();
    } catch (const std::exception&) {
    }
    return 0;
}
