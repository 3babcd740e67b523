/*
 * Fills a fresh temporary folder while it can still be written and shuts it last; a failure on the
 * way leaves shut_ null, so Available() is false.
 */
#include "tests/support/ReadOnlyFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

ReadOnlyFolder::ReadOnlyFolder(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kelmo-readonly-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        return;
    path_ = pattern;
    for (const auto& [name, content] : files) {
        std::ofstream out(path_ + "/" + name, std::ios::binary);
        out << content;
        if (!out)
            return;
    }
    shut_ = std::make_unique<UnwritableFolder>(path_);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Must come before remove_all, which cannot delete from a folder still shut.
    shut_.reset();
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}
