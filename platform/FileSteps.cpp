/*
 * Puts a numbered gate in front of the disk calls a save makes. Each wrapper in disk asks Allowed
 * first, which counts the step and compares it with the one armed by FailFileStep or
 * BeforeFileStep. A step chosen to fail returns -1 with errno set and never reaches the system, so
 * its caller sees what a real failure would show. With nothing armed failAt is 0, while the count
 * starts at 1.
 */
#include "platform/FileSteps.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<unsigned long> taken {0};
std::atomic<unsigned long> failAt {0};
std::atomic<int> failWith {0};

// Whether the next step may run; false with errno set where it is the one
// to fail.
std::function<void()>& Meanwhile()
{
    static std::function<void()> meanwhile;
    return meanwhile;
}

// After FailFileStep(3, ENOSPC), steps 1 and 2 pass, step 3 gives false with errno ENOSPC, and
// step 4 passes again, as the count has moved on.
bool Allowed()
{
    const unsigned long n = ++taken;
    if (n == failAt.load() && Meanwhile()) {
        // Moved out and cleared before it runs, so that it may take disk steps or arm another one
        // itself; its own steps count from n + 1.
        const std::function<void()> step = std::move(Meanwhile());
        Meanwhile() = nullptr;
        step();
        return true;
    }
    if (n != failAt.load())
        return true;
    const int error = failWith.load();
    if (error == 0)
        ::kill(::getpid(), SIGKILL);
    errno = error;
    return false;
}

} // namespace

void FailFileStep(unsigned long n, int error)
{
    Meanwhile() = nullptr;
    // Cleared first and set last, so that a step on another thread meanwhile does not meet a new
    // number with an old error.
    failAt = 0;
    taken = 0;
    failWith = error;
    failAt = n;
}

void BeforeFileStep(unsigned long n, std::function<void()> meanwhile)
{
    FailFileStep(n, 0);
    // Set after FailFileStep, which clears it. Allowed looks at it before the error, so the 0
    // passed above does not end the process.
    Meanwhile() = std::move(meanwhile);
}

unsigned long FileStepsTaken()
{
    return taken.load();
}

namespace disk {

int CreateTemporary(std::string& pattern, int flags)
{
    return Allowed() ? ::mkostemp(pattern.data(), flags) : -1;
}

int Open(const std::string& path, int flags, mode_t mode)
{
    return Allowed() ? ::open(path.c_str(), flags, mode) : -1;
}

ssize_t Write(int fd, const void* data, std::size_t size)
{
    return Allowed() ? ::write(fd, data, size) : -1;
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, off_t at)
{
    return Allowed() ? ::pwrite(fd, data, size, at) : -1;
}

int Allocate(int fd, off_t size)
{
    return Allowed() ? ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) : -1;
}

int Truncate(int fd, off_t size)
{
    return Allowed() ? ::ftruncate(fd, size) : -1;
}

int Sync(int fd)
{
    return Allowed() ? ::fsync(fd) : -1;
}

int Rename(const std::string& from, const std::string& to)
{
    return Allowed() ? ::rename(from.c_str(), to.c_str()) : -1;
}

int RenameNoReplace(const std::string& from, const std::string& to)
{
    return Allowed() ? ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)
                                     : -1;
}

int Exchange(const std::string& one, const std::string& other)
{
    return Allowed() ? ::renameat2(AT_FDCWD, one.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) : -1;
}

int Link(const std::string& from, const std::string& to)
{
    return Allowed() ? ::link(from.c_str(), to.c_str()) : -1;
}

int Remove(const std::string& path)
{
    return Allowed() ? ::unlink(path.c_str()) : -1;
}

int MakeFolder(const std::string& path, mode_t mode)
{
    return Allowed() ? ::mkdir(path.c_str(), mode) : -1;
}

int MakeTemporaryFolder(std::string& pattern)
{
    return Allowed() && ::mkdtemp(pattern.data()) ? 0 : -1;
}

int RemoveFolder(const std::string& path)
{
    return Allowed() ? ::rmdir(path.c_str()) : -1;
}

} // namespace disk
