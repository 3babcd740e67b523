#pragma once
// A folder this user cannot write into, as a project folder made read-only
// by its owner or on a write-protected medium: files there can be read, but
// no file can be made or replaced. Root writes into any folder whatever its
// permissions, so for root it is a small file system in memory mounted
// read-only (a write there fails with "read-only file system"); for any
// other user a folder without write permission. Available() is false where
// neither can be made, and such a test skips.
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

    bool Available() const { return shut_; }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool mounted_ = false;
    bool shut_ = false;
};
