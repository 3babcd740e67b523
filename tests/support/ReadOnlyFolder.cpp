#include "tests/support/ReadOnlyFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-readonly-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    const bool root = ::geteuid() == 0;
    if (root) {
        if (::mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0755") != 0)
            return;
        mounted_ = true;
    }
    for (const auto& [name, content] : files) {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out << content;
        if (!out)
            return;
    }
    shut_ = root ? ::mount("tmpfs", path_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0
                 : ::chmod(path_.c_str(), 0555) == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    if (mounted_)
        ::umount2(path_.c_str(), MNT_DETACH);
    else if (!path_.empty())
        ::chmod(path_.c_str(), 0755);
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
