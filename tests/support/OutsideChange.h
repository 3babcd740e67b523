#pragma once
// Another program that changes a file between two actions of the user and
// hides it: it rewrites bytes in place, keeping the file's size, and puts
// the modification time back, as a program that restores the times of the
// files it touches does. And what other programs and users do to a file
// without changing its bytes.
#include "tests/support/OtherUsers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

// Replaces the first from in the file at path by to (of the same length) in
// place and gives the file its former access and modification times back.
// It acts once the system's clock has moved on from the file's last change:
// a change made later by another program, as a user's next action comes
// later (the file system keeps the times of a change in steps of that
// clock).
inline void RewriteInPlaceKeepingTime(const std::string& path, const std::string& from, const std::string& to)
{
    ASSERT_EQ(from.size(), to.size());
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0) << path;
    const auto ns = [](const struct timespec& t) { return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; };
    // The wait for the system's coarse clock to pass the file's change time
    // lasts one step of that clock (a few milliseconds); the bound only keeps
    // a broken clock from hanging the test.
    bool moved = false;
    for (int look = 0; look < 1'000'000 && !moved; ++look) {
        struct timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        moved = ns(now) > ns(before.st_ctim);
        if (!moved) {
            const struct timespec pause = {0, 10'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ASSERT_TRUE(moved) << "the system's clock did not move past the change time of " << path;
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    EXPECT_EQ(::pwrite(fd, to.data(), to.size(), static_cast<off_t>(at)), static_cast<ssize_t>(to.size()));
    ::close(fd);
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(ns(after.st_mtim), ns(before.st_mtim)) << "the modification time is put back";
}

// A change of a file that leaves its bytes as they were: its permissions,
// owner or access list, a second name (a backup tool's hard link in
// backupFolder, on the same file system), a touch, or the same bytes
// written again in place or put there as a new file (a restore, a sync
// tool). Where the test is not root, the owner and the access list stay as
// they were.
struct HarmlessChange {
    const char* name;
    std::function<void(const std::string& path)> make;
};

inline std::vector<HarmlessChange> HarmlessChanges(const std::string& backupFolder)
{
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    return {
        {"chmod g+rw",
         [](const std::string& path) {
             struct stat st {};
             ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
             ASSERT_EQ(::chmod(path.c_str(), (st.st_mode & 07777) | 060), 0) << path;
         }},
        {"an access entry", [](const std::string& path) { AddToAccessList(path, "u:4002:rw"); }},
        {"another owner", [](const std::string& path) { (void)::chown(path.c_str(), 4002, static_cast<gid_t>(-1)); }},
        {"a hard link", [backupFolder](const std::string& path) {
             const std::string link = backupFolder + "/" + path.substr(path.find_last_of('/') + 1);
             ::unlink(link.c_str());
             ASSERT_EQ(::link(path.c_str(), link.c_str()), 0) << link;
         }},
        {"touch", [](const std::string& path) { ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), nullptr, 0), 0) << path; }},
        {"the same bytes written again",
         [bytesOf](const std::string& path) {
             const std::string bytes = bytesOf(path);
             std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
         }},
        {"the same bytes as a new file",
         [bytesOf](const std::string& path) {
             const std::string bytes = bytesOf(path);
             std::ofstream(path + ".new", std::ios::binary) << bytes;
             ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
         }},
    };
}
