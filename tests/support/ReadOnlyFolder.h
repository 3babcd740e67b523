#pragma once
// A folder this user cannot write into, as a project folder made read-only
// by its owner or on a write-protected medium: files there can be read, but
// no file can be made or replaced. It is a new temporary folder with the
// given files, shut as UnwritableFolder shuts one (for root mounted over
// itself read-only, so a write fails with "read-only file system"; for any
// other user without write permission). Available() is false where neither
// can be done, and such a test skips.
#include "tests/support/UnwritableFolder.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class ReadOnlyFolder {
public:
    // The folder holds these files (name, content) before it is shut.
    explicit ReadOnlyFolder(const std::vector<std::pair<std::string, std::string>>& files = {});
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool Available() const { return shut_ && shut_->Available(); }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    std::unique_ptr<UnwritableFolder> shut_;
};
