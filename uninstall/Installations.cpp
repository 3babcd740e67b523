/*
 * Finds the installed versions in the current user's registry and reads what each one recorded.
 * The scan walks two levels of keys, programs and then versions, and stores for each version the
 * full key path that the record reader takes as its argument. The folder lookup reads one record
 * after another and stops at the first match. Keys are opened read-only throughout, so a scan or
 * lookup changes nothing.
 */
#include "uninstall/Installations.h"

#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "uninstall/InstallationFiles.h"

namespace {

std::string RootedKey(const std::string& key)
{
    return "\\" + key;
}

// Sub-key names of a key that exists, opens for reading and has sub-keys.
bool SubKeyNames(const std::string& key, TStringList& names)
{
    Registry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(RootedKey(key)) || !registry.HasSubKeys())
        return false;
    registry.GetKeyNames(names);
    return true;
}

} // namespace

InstallationScan ScanInstallations()
{
    InstallationScan scan;
    int major = 0, minor = 0;
    scan.VersionQueried = GetWindowsVersion(major, minor);
    if (!scan.VersionQueried || major < 5 || minor < 1)
        return scan;
    TStringList programs;
    if (!SubKeyNames(kMakerKeyPath, programs))
        return scan;
    for (int p = 0; p < programs.Count(); ++p) {
        const std::string programKey = std::string(kMakerKeyPath) + "\\" + programs[p];
        TStringList versions;
        // A program key without version keys adds no item, and the scan goes on with the next
        // program.
        if (!SubKeyNames(programKey, versions))
            continue;
        for (int v = 0; v < versions.Count(); ++v)
            scan.Items.push_back({programs[p], versions[v], programKey + "\\" + versions[v]});
    }
    return scan;
}

InstallationRecord ReadInstallationRecord(const std::string& key)
{
    InstallationRecord record;
    Registry registry(HKEY_CURRENT_USER);
    auto read = [&](const char* section, const char* name, std::string& value) {
        // Each section is opened by its full path; one that does not open leaves the value empty,
        // so callers cannot tell a missing section from an empty value.
        if (registry.OpenKeyReadOnly(RootedKey(key + "\\" + section)))
            value = registry.ReadString(name);
    };
    read("features", "progname", record.ProgName);
    read("features", "version", record.Version);
    read("defaults", "progpath", record.ProgPath);
    read("defaults", "exportpath", record.ExportPath);
    read("defaults", "projectpath", record.ProjectPath);
    return record;
}

int FindInstallationInFolder(const std::vector<Installation>& items, const std::string& startFolder,
                             InstallationFiles& files)
{
    const std::string start = files.Canonical(startFolder);
    // Without this return, an unusable start folder would match a record whose path is unusable
    // too, as both resolve to an empty text.
    if (start.empty())
        return -1;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string progPath = ReadInstallationRecord(items[i].Key).ProgPath;
        if (!progPath.empty() && files.Canonical(progPath) == start)
            return static_cast<int>(i);
    }
    return -1;
}
