#pragma once
// A temporary program folder for the benchmarks that run the program's
// settings: the ini file with default settings (only what a first run would
// have asked), the registry and the configuration folder inside it. Removed,
// and the program's paths restored, when the object goes.
#include "app/Optionen.h"
#include "bench/ScratchFolder.h"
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
        const std::string& path = folder_.Path();
        ::setenv("XDG_CONFIG_HOME", (path + "/config").c_str(), 1);
        std::filesystem::create_directories(path + "/prog");
        std::filesystem::create_directories(path + "/projects");
        SetProgramFilePath(path + "/prog/KelmoTools");
        SetRegistryFolder(path + "/registry");
        SetReportedWindowsVersion(6, 1);
        std::ofstream(path + "/prog/" + COptionen::SettingsFileName)
            << "[defaults]\r\nfirstrun=0\r\nprojectpath=" << path << "/projects\r\n";
    }
    ~BenchProgramFolder()
    {
        SetProgramFilePath("");
        SetRegistryFolder("");
    }
    BenchProgramFolder(const BenchProgramFolder&) = delete;
    BenchProgramFolder& operator=(const BenchProgramFolder&) = delete;
    const std::string& Path() const { return folder_.Path(); }

private:
    ScratchFolder folder_;
};
