#pragma once
// A folder this process may not change, as an installation that the
// administrator made is for an ordinary user: nothing in it can be removed
// or added. Where the test runs as root (who may change any folder) the
// folder is mounted over itself read-only; otherwise its write rights are
// taken away. Both are undone when the object goes.
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::string& path) : path_(path)
    {
        if (::geteuid() == 0) {
            mounted_ = ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
            if (mounted_
                && ::mount(nullptr, path_.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
                ::umount2(path_.c_str(), MNT_DETACH);
                mounted_ = false;
            }
        } else {
            struct stat status {};
            if (::stat(path_.c_str(), &status) == 0) {
                mode_ = status.st_mode & 07777;
                changed_ = ::chmod(path_.c_str(), mode_ & ~0222) == 0;
            }
        }
    }
    ~UnwritableFolder()
    {
        if (mounted_)
            ::umount2(path_.c_str(), MNT_DETACH);
        if (changed_)
            ::chmod(path_.c_str(), mode_);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    // Whether the folder is out of this process's reach now.
    bool Available() const { return ::access(path_.c_str(), W_OK) != 0; }

private:
    std::string path_;
    bool mounted_ = false;
    bool changed_ = false;
    mode_t mode_ = 0;
};
