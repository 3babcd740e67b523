#pragma once
// Files that cannot be deleted, renamed or replaced, as other programs and
// users leave them: one made immutable (as chattr +i sets it), and one
// another program holds (a file mounted over it, as a busy file stands in
// its folder). Both need root on a file system that allows them; Held() is
// false where they cannot be made, and such a test skips. Both are undone
// when the object goes.
#include <fcntl.h>
#include <linux/fs.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

class Undeletable {
public:
    explicit Undeletable(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        int flags = 0;
        if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            held_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
        }
    }
    ~Undeletable()
    {
        int flags = 0;
        if (held_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0)
            ::close(fd_);
    }
    Undeletable(const Undeletable&) = delete;
    Undeletable& operator=(const Undeletable&) = delete;
    // False where the file system or the user's rights allow no such file.
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// A file held by another program: a file of the same content mounted over
// it, which stays readable but cannot be renamed, replaced or deleted.
class BusyFile {
public:
    explicit BusyFile(const std::string& path) : path_(path)
    {
        char pattern[] = "/tmp/kelmo-busy-XXXXXX";
        const int fd = ::mkstemp(pattern);
        if (fd < 0)
            return;
        stand_ = pattern;
        const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char buffer[4096];
        for (ssize_t n; in >= 0 && (n = ::read(in, buffer, sizeof buffer)) > 0;)
            if (::write(fd, buffer, static_cast<size_t>(n)) != n)
                break;
        if (in >= 0)
            ::close(in);
        ::close(fd);
        held_ = ::mount(stand_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BusyFile()
    {
        if (held_)
            ::umount2(path_.c_str(), MNT_DETACH);
        if (!stand_.empty())
            ::unlink(stand_.c_str());
    }
    BusyFile(const BusyFile&) = delete;
    BusyFile& operator=(const BusyFile&) = delete;
    bool Held() const { return held_; }

private:
    std::string path_;
    std::string stand_;
    bool held_ = false;
};
