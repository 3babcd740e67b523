#pragma once
// Another program that changes a file between two actions of the user and
// hides it: it rewrites bytes in place, keeping the file's size, and puts
// the modification time back, as a program that restores the times of the
// files it touches does.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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
