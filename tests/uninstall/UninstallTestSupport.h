#pragma once
// A temporary registry and folder tree for the uninstaller's tests, and a
// file system that refuses chosen deletions.
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "tests/support/TempDir.h"
#include "uninstall/InstallationFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

class UninstallFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetRegistryFolder(temp / "registry");
        SetReportedWindowsVersion(6, 1);
        // The temporary folder itself may lie behind a link (/tmp on some systems).
        root = std::filesystem::canonical(temp.Path()).string() + "/tree";
        std::filesystem::create_directories(root);
    }

    void TearDown() override
    {
        SetRegistryFolder("");
        ResetReportedWindowsVersion();
        SetProgramFilePath("");
    }

    // The record as the program's settings write it.
    static void AddInstallation(const std::string& program, const std::string& version, const std::string& progPath,
                                const std::string& exportPath = "", const std::string& projectPath = "")
    {
        const std::string key = "\\Software\\Quendra\\" + program + "\\" + version;
        Registry registry(HKEY_CURRENT_USER);
        ASSERT_TRUE(registry.OpenKey(key + "\\features", true));
        registry.WriteString("progname", program);
        registry.WriteString("version", version.substr(version.find_first_of("0123456789")));
        ASSERT_TRUE(registry.OpenKey(key + "\\defaults", true));
        if (!progPath.empty())
            registry.WriteString("progpath", progPath);
        if (!exportPath.empty())
            registry.WriteString("exportpath", exportPath);
        if (!projectPath.empty())
            registry.WriteString("projectpath", projectPath);
    }

    static bool KeyExists(const std::string& key)
    {
        Registry registry(HKEY_CURRENT_USER);
        return registry.KeyExists("\\" + key);
    }

    // A file with its folders.
    void File(const std::string& relative, const std::string& bytes = "x")
    {
        const std::filesystem::path path = root + "/" + relative;
        std::filesystem::create_directories(path.parent_path());
        WriteTestFile(path.string(), bytes);
    }

    bool Exists(const std::string& relative) const
    {
        std::error_code ec;
        return std::filesystem::exists(std::filesystem::symlink_status(root + "/" + relative, ec));
    }

    // An installed program: its folder with the program file in it.
    std::string InstallFolder(const std::string& relative, const std::string& program = "KelmoTools")
    {
        File(relative + "/" + program, "ELF");
        return root + "/" + relative;
    }

    TempDir temp;
    std::string root;
};

// The local file system, except that the chosen paths cannot be removed;
// AfterList runs once a folder has been listed (to change the tree under
// a removal that is under way).
class RefusingFiles : public LocalInstallationFiles {
public:
    std::set<std::string> Refused;
    std::function<void(const std::string& folder)> AfterList;

    bool List(const std::string& folder, std::vector<FolderEntry>& entries) override
    {
        const bool listed = LocalInstallationFiles::List(folder, entries);
        if (AfterList)
            AfterList(folder);
        return listed;
    }

    bool RemoveFile(const std::string& path) override
    {
        return !Refused.count(path) && LocalInstallationFiles::RemoveFile(path);
    }
    bool RemoveFolder(const std::string& path) override
    {
        return !Refused.count(path) && LocalInstallationFiles::RemoveFolder(path);
    }
};
