#pragma once
// Small fixtures for the platform services' tests: environment variables and
// the registry folder set for one test, and running a step as a user
// without privileges (root writes into read-only folders).
#include "platform/Registry.h"
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard()
    {
        if (old_)
            ::setenv(name_.c_str(), old_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

// A private registry folder for one test.
class RegistryFolderGuard {
public:
    RegistryFolderGuard() { SetRegistryFolder(dir_.Path() + "/registry"); }
    ~RegistryFolderGuard() { SetRegistryFolder(std::string()); }
    std::string Folder() const { return dir_.Path() + "/registry"; }
    std::string File(const char* root = "HKEY_CURRENT_USER") const { return Folder() + "/" + root + ".reg"; }

private:
    TempDir dir_;
};

// Runs a step the way an ordinary user would: as root, in a child process
// that has given up its rights (folders on the way must be open to others).
inline bool RunUnprivileged(const std::function<bool()>& step)
{
    if (::geteuid() != 0)
        return step();
    pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a step as another ordinary user (uid and gid 65534) who is also a
// member of group, as the users of a folder shared through its group are,
// with the given umask: in a child process of root (only root can be
// another user).
inline bool RunAsGroupMember(gid_t group, mode_t mask, const std::function<bool()>& step)
{
    pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {group};
        if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(3);
        ::umask(mask);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a step as the user uid of group gid and no other group (root: as
// root), in a child process of root.
inline bool RunAsUser(uid_t uid, gid_t gid, const std::function<bool()>& step)
{
    pid_t child = ::fork();
    if (child == 0) {
        if (uid != 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0))
            ::_exit(3);
        ::_exit(step() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Opens a temporary folder to other users, for RunUnprivileged.
inline void OpenToOthers(const std::string& path)
{
    ::chmod(path.c_str(), 0755);
}
