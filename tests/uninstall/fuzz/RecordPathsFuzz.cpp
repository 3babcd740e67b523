// Fuzz target: the paths of an installation record, as any program of the
// user could write them, never make a removal delete anything but what lies
// inside the resolved install location and outside its protected folders.
//
// The input's lines are the install location, the export folder, the project
// folder and the recorded program name. Full paths are taken inside a
// scratch folder (a "/" in front stands for the scratch folder), and an input
// whose path would leave it is skipped, so nothing outside can be hit
// whatever the fuzzer makes. Each input runs on a fresh tree with a program
// folder, an export folder inside it, links out of it and data beside it; a
// file that vanished though it was not inside the install location, or was
// inside a protected folder, stops the run.
#include "platform/Registry.h"
#include "uninstall/InstallationFiles.h"
#include "uninstall/Removal.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kFiles[] = {"prog/KelmoTools", "prog/a.txt", "prog/sub/b.txt", "prog/Export/e.bmp",
                              "prog/sub/Export/deep.txt", "outside/o.txt", "outside/deep/d.txt",
                              "data/p.qel", "data/KelmoTools", "KelmoTools"};

const std::string& Scratch()
{
    // Never destroyed: the removal at exit runs after static destructors.
    static const std::string& folder = *new std::string([] {
        std::string pattern = (fs::temp_directory_path() / "kelmo-uninstall-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        const std::string resolved = fs::canonical(pattern).string();
        SetRegistryFolder(resolved + "/registry");
        // The scratch folder goes with the process.
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(Scratch(), ec);
        });
        return resolved;
    }());
    return folder;
}

void BuildTree(const std::string& tree)
{
    std::error_code ec;
    fs::remove_all(tree, ec);
    for (const char* name : kFiles) {
        const fs::path path = tree + "/" + name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << name;
    }
    fs::create_directory_symlink(tree + "/outside", tree + "/prog/link-out", ec);
    fs::create_symlink(tree + "/outside/o.txt", tree + "/prog/file-link", ec);
    fs::create_directory_symlink(tree + "/prog", tree + "/data/link-in", ec);
}

bool IsInside(const std::string& path, const std::string& folder)
{
    return !folder.empty() && (path == folder || path.rfind(folder + "/", 0) == 0);
}

// A line of the input as a record path: full paths inside the scratch folder;
// false when its resolved form would leave it.
bool MapPath(const std::string& line, const std::string& scratch, std::string& path)
{
    path = line;
    if (line.empty() || line[0] != '/')
        return true;
    if (line.find('\0') != std::string::npos)
        return true; // names nothing: the removal must refuse it by itself
    path = scratch + line;
    std::error_code ec;
    const std::string resolved = fs::weakly_canonical(path, ec).lexically_normal().string();
    return !ec && IsInside(resolved, scratch);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string scratch = Scratch();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (lines.size() < 4) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    lines.resize(4);

    const std::string tree = scratch + "/tree";
    BuildTree(tree);
    InstallationRecord record;
    record.ProgName = lines[3];
    if (!MapPath(lines[0], scratch, record.ProgPath) || !MapPath(lines[1], scratch, record.ExportPath) ||
        !MapPath(lines[2], scratch, record.ProjectPath))
        return 0;

    LocalInstallationFiles files;
    const Installation target{"KelmoTools", "version1", "Software\\Quendra\\KelmoTools\\version1"};
    std::vector<std::string> forbidden = ForbiddenInstallFolders();
    forbidden.push_back(scratch);
    const RemovalPlan plan = PlanRemoval(target, record, files, forbidden);
    RemoveInstallation(plan, files, RemovalLog());

    for (const char* name : kFiles) {
        const std::string path = tree + "/" + name;
        if (fs::exists(path))
            continue;
        bool allowed = plan.Refusal == FolderRefusal::None && IsInside(path, plan.Folder);
        for (const std::string& p : plan.Protected)
            allowed = allowed && !IsInside(path, p);
        if (!allowed)
            std::abort();
    }
    return 0;
}
