/*
 * Replaces the C library's file calls in this process with versions that number each change below
 * one folder and can make a chosen one fail or end the process. Each replacement turns its
 * arguments into an absolute path and asks Count for a verdict; it then returns -1 or calls the
 * library's function through Done. FailingFiles sets up the shared Layer that Count reads, and
 * with no Layer every call passes. Fortified headers would define some of these names inline and
 * clash with the definitions here, so the macro is cleared before the first include.
 */
#undef _FORTIFY_SOURCE
#include "tests/support/FailingFiles.h"

#include <atomic>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Shared by the test and any thread that makes a file call, hence the atomics; lock guards the two
// strings, operation and path.
struct Layer {
    std::string prefix; // the folder with a trailing '/'
    std::atomic<long> count{0};
    // Counting starts at 1, so 0 matches no operation and the layer just counts.
    std::atomic<long> nth{0};
    std::atomic<int> error{0};
    std::atomic<bool> endAfter{false};
    std::atomic<bool> reached{false};
    std::mutex lock;
    std::string operation;
    std::string path;
};

// Null while no FailingFiles lives.
std::atomic<Layer*> active{nullptr};

// RTLD_NEXT finds the definition after this one in search order, which is the library's. Calling
// the plain name would come straight back here.
template <typename F> F Next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// A relative path is joined to the folder behind dirfd: with dirfd 7 open on /tmp/a, "b" becomes
// /tmp/a/b. Links and ".." are not resolved. If the link can't be read, the path stays relative
// and so does not match an absolute prefix.
std::string Absolute(int dirfd, const char* path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    char at[PATH_MAX] = {};
    const std::string link = dirfd == AT_FDCWD ? std::string("/proc/self/cwd") : "/proc/self/fd/" + std::to_string(dirfd);
    const ssize_t n = ::readlink(link.c_str(), at, sizeof at - 1);
    return n > 0 ? std::string(at, static_cast<size_t>(n)) + "/" + path : std::string(path);
}

std::string FdPath(int fd)
{
    char at[PATH_MAX] = {};
    // readlink writes no terminating zero, so the length comes from its result.
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), at, sizeof at - 1);
    return n > 0 ? std::string(at, static_cast<size_t>(n)) : std::string();
}

// The added slash lets the folder itself match and keeps its neighbours out: with prefix /tmp/a/,
// both /tmp/a and /tmp/a/x are below, /tmp/ab is not.
bool Below(const Layer& layer, const std::string& path)
{
    return !path.empty() && (path + "/").rfind(layer.prefix, 0) == 0;
}

// Whether the operation on these paths is to fail (errno is then set); an
// operation after which the process is to end is done first, then Done ends it.
enum class Verdict { Pass, Fail, EndAfter };
// An operation with two paths counts once if either is below the folder. After FailAt(3) the first
// two operations pass, the third fails and the fourth passes again, since only an equal number
// matches.
Verdict Count(const char* operation, const std::string& path, const std::string& other = {})
{
    Layer* layer = active.load();
    if (!layer || (!Below(*layer, path) && !Below(*layer, other)))
        return Verdict::Pass;
    // The atomic increment gives each thread its own number, so two operations at once can't both
    // be the nth.
    const long n = ++layer->count;
    if (n != layer->nth.load())
        return Verdict::Pass;
    {
        const std::lock_guard<std::mutex> guard(layer->lock);
        layer->operation = operation;
        layer->path = Below(*layer, path) ? path : other;
    }
    layer->reached = true;
    if (layer->endAfter)
        return Verdict::EndAfter;
    // Set last, as the string and lock work above may change errno.
    errno = layer->error.load();
    return Verdict::Fail;
}

// The argument result is evaluated before the call, so the real operation is already done here.
// _exit skips destructors and the flushing of buffers, as a kill would.
template <typename R> R Done(Verdict verdict, R result)
{
    if (verdict == Verdict::EndAfter)
        ::_exit(137);
    return result;
}

// O_RDONLY has no bit of its own, so a plain read gives 0 and is not counted.
bool Writes(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

int OpenAt(int dirfd, const char* path, int flags, mode_t mode)
{
    using Real = int (*)(int, const char*, int, ...);
    static const Real real = Next<Real>("openat");
    const Verdict verdict = Writes(flags) ? Count("create", Absolute(dirfd, path)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(dirfd, path, flags, mode));
}

// The mode may be fetched only when the caller passed one, which these flags tell. O_TMPFILE
// consists of several bits, one shared with O_DIRECTORY, so the whole mask is compared.
mode_t ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? static_cast<mode_t>(va_arg(args, int)) : 0;
}

} // namespace

// The folder must be a non-empty absolute path, because the paths compared with it are absolute.
// Until FailAt or EndAfter is called, operations are only counted.
FailingFiles::FailingFiles(const std::string& folder)
{
    auto* layer = new Layer;
    layer->prefix = folder.back() == '/' ? folder : folder + "/";
    active.store(layer);
}

FailingFiles::~FailingFiles()
{
    // The pointer is cleared before the delete so that later calls pass through. No other thread
    // may still be inside a counted call.
    Layer* layer = active.exchange(nullptr);
    delete layer;
}

// The recorded operation and path are kept from before, so they are meaningful only once Reached()
// is true.
void FailingFiles::FailAt(long nth, int error)
{
    Layer* layer = active.load();
    layer->endAfter = false;
    layer->error = error;
    layer->reached = false;
    layer->count = 0;
    layer->nth = nth;
}

void FailingFiles::EndAfter(long nth)
{
    FailAt(nth, 0);
    // FailAt clears this flag, so it has to be set afterwards.
    active.load()->endAfter = true;
}

long FailingFiles::Count() const { return active.load()->count; }
bool FailingFiles::Reached() const { return active.load()->reached; }

std::string FailingFiles::FailedOperation() const
{
    Layer* layer = active.load();
    const std::lock_guard<std::mutex> guard(layer->lock);
    return layer->operation;
}

std::string FailingFiles::FailedPath() const
{
    Layer* layer = active.load();
    const std::lock_guard<std::mutex> guard(layer->lock);
    return layer->path;
}

// The C library's calls, in front of the library's own.
extern "C" {

int open(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(AT_FDCWD, path, flags, mode);
}
// Code built with fortified headers calls these names for an open without a mode; they are defined
// so that such opens are counted too.
int __open_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int __open64_2(const char* path, int flags) { return OpenAt(AT_FDCWD, path, flags, 0); }
int openat(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode);
}
int openat64(int dirfd, const char* path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenAt(dirfd, path, flags, mode);
}
int creat(const char* path, mode_t mode) { return OpenAt(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC, mode); }

int mkostemp(char* pattern, int flags)
{
    using Real = int (*)(char*, int);
    static const Real real = Next<Real>("mkostemp");
    // Counted before the name is filled in, so FailedPath() shows the pattern with its X's.
    const Verdict verdict = Count("create", Absolute(AT_FDCWD, pattern));
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(pattern, flags));
}
int mkstemp(char* pattern) { return mkostemp(pattern, 0); }

ssize_t write(int fd, const void* data, size_t size)
{
    using Real = ssize_t (*)(int, const void*, size_t);
    static const Real real = Next<Real>("write");
    // Looking up the descriptor's path costs a readlink for each write, so it is left out while no
    // layer is active.
    const Verdict verdict = active.load() ? Count("write", FdPath(fd)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fd, data, size));
}
ssize_t pwrite(int fd, const void* data, size_t size, off_t at)
{
    using Real = ssize_t (*)(int, const void*, size_t, off_t);
    static const Real real = Next<Real>("pwrite");
    const Verdict verdict = active.load() ? Count("write", FdPath(fd)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fd, data, size, at));
}
ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) { return pwrite(fd, data, size, at); }

int fsync(int fd)
{
    using Real = int (*)(int);
    static const Real real = Next<Real>("fsync");
    const Verdict verdict = active.load() ? Count("sync", FdPath(fd)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fd));
}
int fdatasync(int fd)
{
    using Real = int (*)(int);
    static const Real real = Next<Real>("fdatasync");
    const Verdict verdict = active.load() ? Count("sync", FdPath(fd)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fd));
}
int ftruncate(int fd, off_t size)
{
    using Real = int (*)(int, off_t);
    static const Real real = Next<Real>("ftruncate");
    const Verdict verdict = active.load() ? Count("truncate", FdPath(fd)) : Verdict::Pass;
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fd, size));
}
int ftruncate64(int fd, off_t size) { return ftruncate(fd, size); }

// rename and renameat end up here with flags 0, so each rename is counted once. A move out of or
// into the folder counts as well; FailedPath() gives the source if that is below the folder,
// otherwise the target.
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    static const Real real = Next<Real>("renameat2");
    const Verdict verdict = Count("rename", Absolute(fromDir, from), Absolute(toDir, to));
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fromDir, from, toDir, to, flags));
}
int renameat(int fromDir, const char* from, int toDir, const char* to) { return renameat2(fromDir, from, toDir, to, 0); }
int rename(const char* from, const char* to) { return renameat2(AT_FDCWD, from, AT_FDCWD, to, 0); }

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    using Real = int (*)(int, const char*, int, const char*, int);
    static const Real real = Next<Real>("linkat");
    const Verdict verdict = Count("link", Absolute(fromDir, from), Absolute(toDir, to));
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(fromDir, from, toDir, to, flags));
}
int link(const char* from, const char* to) { return linkat(AT_FDCWD, from, AT_FDCWD, to, 0); }

int unlinkat(int dirfd, const char* path, int flags)
{
    using Real = int (*)(int, const char*, int);
    static const Real real = Next<Real>("unlinkat");
    // unlink and rmdir share this call, and the flag decides under which name the step is
    // recorded.
    const Verdict verdict = Count((flags & AT_REMOVEDIR) ? "rmdir" : "remove", Absolute(dirfd, path));
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(dirfd, path, flags));
}
int unlink(const char* path) { return unlinkat(AT_FDCWD, path, 0); }
int rmdir(const char* path) { return unlinkat(AT_FDCWD, path, AT_REMOVEDIR); }

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    using Real = int (*)(int, const char*, mode_t);
    static const Real real = Next<Real>("mkdirat");
    const Verdict verdict = Count("mkdir", Absolute(dirfd, path));
    if (verdict == Verdict::Fail)
        return -1;
    return Done(verdict, real(dirfd, path, mode));
}
int mkdir(const char* path, mode_t mode) { return mkdirat(AT_FDCWD, path, mode); }

} // extern "C"
