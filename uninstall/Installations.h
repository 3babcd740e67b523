#pragma once
// The installations of the maker's programs that the current user's registry
// records: one key per program below the maker's key, one key per version
// below that, each with the sub-keys "features" and "defaults" that the
// program's settings write.
#include <string>
#include <vector>

class InstallationFiles;

// The maker's key below HKEY_CURRENT_USER; it is never removed.
inline constexpr const char* kMakerKeyPath = "Software\\Quendra";

struct Installation {
    std::string Program; // the program's key name
    std::string Version; // the version's key name
    std::string Key;     // maker's key path, '\', program, '\', version

    // "KelmoTools (version325)", as the list shows it.
    std::string Caption() const { return Program + " (" + Version + ")"; }
};

struct InstallationScan {
    bool VersionQueried = false; // whether the system reported its version at all
    std::vector<Installation> Items; // registry order: programs, then their versions
};

// Lists the installations, provided the reported system version is one the
// per-user registry store is used with (the settings follow the same rule);
// otherwise none.
InstallationScan ScanInstallations();

// The values of one installation's record; a missing value reads as empty.
struct InstallationRecord {
    std::string ProgName;
    std::string Version;
    std::string ProgPath;
    std::string ExportPath;
    std::string ProjectPath;
};
InstallationRecord ReadInstallationRecord(const std::string& key);

// The first installation whose install location is the start folder
// (compared as resolved paths, so a trailing '/', "." or ".." and links do
// not matter; letter case does, as it does on this file system), or -1.
int FindInstallationInFolder(const std::vector<Installation>& items, const std::string& startFolder,
                             InstallationFiles& files);
