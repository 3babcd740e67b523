#pragma once
// Other users on one machine, for tests that run as root: acting as another
// user for a while, and the access lists that share a file with a named
// user (tests skip where the file system keeps none).
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <string>

extern char** environ;

// The whole process (every thread) acts as the user uid of group gid while
// the object lives: the files it creates are that user's, and the system
// grants or refuses as it does that user. Root only; root again afterwards.
class ActingAs {
public:
    ActingAs(uid_t uid, gid_t gid)
    {
        ok_ = ::setegid(gid) == 0 && ::seteuid(uid) == 0;
        EXPECT_TRUE(ok_) << "acting as user " << uid;
    }
    ~ActingAs()
    {
        ::seteuid(0);
        ::setegid(0);
    }
    ActingAs(const ActingAs&) = delete;
    ActingAs& operator=(const ActingAs&) = delete;

private:
    bool ok_ = false;
};

// Adds entries to the access list of path with the system's setfacl
// ("u:4002:rw"); false where the tool or the file system has none.
inline bool AddToAccessList(const std::string& path, const std::string& entries)
{
    const char* arguments[] = {"setfacl", "-m", entries.c_str(), path.c_str(), nullptr};
    pid_t child = 0;
    if (::posix_spawnp(&child, "setfacl", nullptr, nullptr, const_cast<char* const*>(arguments), environ) != 0)
        return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The access list of path as the file system keeps it (empty: none); with
// "system.posix_acl_default" a folder's default list, which the files and
// folders made in it take.
inline std::string AccessListOf(const std::string& path, const char* attribute = "system.posix_acl_access")
{
    std::string list(4096, '\0');
    const ssize_t n = ::getxattr(path.c_str(), attribute, list.data(), list.size());
    list.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return list;
}
