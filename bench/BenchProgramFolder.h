#pragma once
// A temporary program folder for the benchmarks that run the program's
// settings: the ini file with default settings (only what a first run would
// have asked), the registry and the configuration folder inside it. Removed,
// and the program's paths restored, when the object goes.
#include "app/Optionen.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class BenchProgramFolder {
public:
    BenchProgramFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()))
            path_ = pattern;
        ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
        std::filesystem::create_directories(path_ + "/prog");
        std::filesystem::create_directories(path_ + "/projects");
        SetProgramFilePath(path_ + "/prog/KelmoTools");
        SetRegistryFolder(path_ + "/registry");
        SetReportedWindowsVersion(6, 1);
        std::ofstream(path_ + "/prog/" + COptionen::SettingsFileName)
            << "[defaults]\r\nfirstrun=0\r\nprojectpath=" << path_ << "/projects\r\n";
    }
    ~BenchProgramFolder()
    {
        SetProgramFilePath("");
        SetRegistryFolder("");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    BenchProgramFolder(const BenchProgramFolder&) = delete;
    BenchProgramFolder& operator=(const BenchProgramFolder&) = delete;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};
