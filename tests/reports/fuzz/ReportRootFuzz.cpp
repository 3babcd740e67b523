// Fuzz target: any bytes as a report folder's root.rpt give a report or a
// refusal; every element line that was read is written again. Never a
// crash, an endless loop or an allocation beyond the input's size.
#include "reports/Report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        const char* dir = std::getenv("TMPDIR");
        path = std::string(dir && *dir ? dir : "/tmp") + "/kelmo-fuzz-report-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const ScratchFolder scratch;
    {
        std::ofstream out(scratch.path + "/root.rpt", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CReport report;
    if (report.Load(scratch.path, nullptr)) {
        if (report.Pages.size() > size + 1)
            __builtin_trap();
        for (const auto& page : report.Pages)
            for (const auto& element : page->Elements) {
                element->ToText();
                element->HitTest(element->Rect.Left, element->Rect.Top, 2);
                // Resources are only looked for under their own names.
                element->LoadData();
            }
    }
    return 0;
}
