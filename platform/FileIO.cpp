#include "platform/FileIO.h"

#include "platform/Cp1252.h"
#include "platform/MessagePulse.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

std::string NativePath(const std::string& ansiPath)
{
    return AnsiToFileName(ansiPath);
}

namespace {

// Opens path for reading when it is a regular file. A named pipe, a device
// or a folder under a data file's name would block the open, never end or
// not read at all: those are refused with errno set.
int OpenRegularFile(const std::string& path, struct stat& st)
{
    const int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// Reads from fd until the end, maxBytes or the lineBreaks-th '\n'.
bool ReadFrom(int fd, const struct stat& st, std::string& out, size_t maxBytes, size_t lineBreaks, bool& cut)
{
    cut = false;
    const size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    out.reserve(std::min(size, maxBytes));
    char buf[65536];
    size_t breaks = 0;
    for (;;) {
        const size_t want = std::min(sizeof buf, maxBytes - out.size());
        if (want == 0) {
            char probe;
            cut = ::read(fd, &probe, 1) > 0;
            return true;
        }
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return true;
        out.append(buf, static_cast<size_t>(n));
        if (lineBreaks != SIZE_MAX) {
            breaks += static_cast<size_t>(std::count(buf, buf + n, '\n'));
            if (breaks >= lineBreaks) {
                cut = true; // what follows was not needed
                return true;
            }
        }
        if ((out.size() & ((size_t(1) << 20) - 1)) < static_cast<size_t>(n))
            PulseProgress(out.size(), static_cast<uint64_t>(st.st_size)); // every megabyte or so
    }
}

} // namespace

bool ReadFileHead(const std::string& path, std::string& data, size_t maxBytes, size_t lineBreaks, bool* cut)
{
    struct stat st {};
    const int fd = OpenRegularFile(path, st);
    if (fd < 0)
        return false;
    std::string out;
    bool stopped = false;
    const bool read = ReadFrom(fd, st, out, maxBytes, lineBreaks, stopped);
    const int error = errno;
    ::close(fd);
    if (!read) {
        errno = error;
        return false;
    }
    if (cut)
        *cut = stopped;
    data = std::move(out);
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& data)
{
    return ReadFileHead(path, data, SIZE_MAX);
}

namespace {

// Whether name is one of the temporary names mkstemp makes for target:
// "<target>.tmp" and six letters or digits.
bool IsTemporaryOf(std::string_view name, std::string_view targetName)
{
    constexpr std::string_view kSuffix = ".tmp";
    if (name.size() != targetName.size() + kSuffix.size() + 6 || name.substr(0, targetName.size()) != targetName ||
        name.substr(targetName.size(), kSuffix.size()) != kSuffix)
        return false;
    for (char c : name.substr(targetName.size() + kSuffix.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// Removes what saves of target left behind when they were interrupted: the
// temporary files beside it that no writer holds. A writer locks its
// temporary file for as long as it writes; the lock of a writer that died
// went with it.
void RemoveLeftTemporaries(const std::string& target)
{
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const std::string targetName = slash == std::string::npos ? target : target.substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(dir))
        if (IsTemporaryOf(entry->d_name, targetName))
            left.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const std::string& name : left) {
        const std::string file = folder + "/" + name;
        const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(file.c_str());
        ::close(fd);
    }
}

} // namespace

std::string ReplacedFile(const std::string& nativeTarget)
{
    std::string path = nativeTarget;
    for (int hop = 0; hop < 40; ++hop) { // as many links as the system follows
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        std::string leadsTo(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        const ssize_t n = ::readlink(path.c_str(), leadsTo.data(), leadsTo.size());
        if (n < 0 || static_cast<size_t>(n) >= leadsTo.size())
            return path;
        leadsTo.resize(static_cast<size_t>(n));
        const size_t slash = path.find_last_of('/');
        path = leadsTo.front() == '/' || slash == std::string::npos ? leadsTo : path.substr(0, slash + 1) + leadsTo;
    }
    return nativeTarget;
}

int CreateTemporaryBeside(const std::string& nativeTarget, std::string& nativeTemporary)
{
    RemoveLeftTemporaries(nativeTarget);
    nativeTemporary = nativeTarget + ".tmpXXXXXX";
    const int fd = ::mkostemp(nativeTemporary.data(), O_CLOEXEC);
    if (fd >= 0)
        ::flock(fd, LOCK_EX | LOCK_NB); // marks the file as being written
    return fd;
}

namespace {

// The user's umask, read without changing it (umask() itself sets it, which
// would race with other threads creating files meanwhile).
mode_t UserUmask()
{
    std::string status;
    if (ReadFileHead("/proc/self/status", status, 4096)) {
        const size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8)) & 0777;
    }
    return 022;
}

} // namespace

int MayReplace(const std::string& nativePath, const struct stat& st, bool fileOnly)
{
    if (fileOnly && S_ISDIR(st.st_mode))
        return EISDIR;
    if (!(st.st_mode & S_IWUSR))
        return EACCES;
    // The system's own reason (a read-only file system says so); a file
    // that went meanwhile is simply written anew.
    if (::faccessat(AT_FDCWD, nativePath.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
        return errno;
    return 0;
}

void TakeOverAccess(int fd, const struct stat* replaced)
{
    if (!replaced) {
        ::fchmod(fd, 0666 & ~UserUmask());
        return;
    }
    // The group first: a change of group clears the set-group bit that the
    // permissions then bring back. A group this user is no member of is
    // not given away (the system refuses); the file then keeps the user's.
    if (replaced->st_gid != ::getegid())
        ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    ::fchmod(fd, replaced->st_mode & 07777);
}

namespace {

// Writes data in full into a temporary file beside target (a file-system
// name) and syncs it; 0 with its name in tmp, or the error number with
// nothing left behind.
int WriteTemporaryBeside(const std::string& target, const std::string& data, std::string& tmp)
{
    // The file being replaced keeps its group and permissions; a new one
    // gets those of a file the user creates. A file the user may not write
    // is not replaced (as CopyFile refuses it): its owner made it read-only
    // to keep it, or it is another user's.
    struct stat st {};
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing) {
        if (const int refused = MayReplace(target, st))
            return refused;
    }
    int fd = CreateTemporaryBeside(target, tmp);
    if (fd < 0)
        return errno;
    TakeOverAccess(fd, replacing ? &st : nullptr);

    // Written in slices: a big file lets the window answer in between (while
    // a message pulse is active). The disk gets each slice of a big file as
    // soon as it is written, and the wait for them is sliced as well, so that
    // the final sync has little left to do: a sync of many megabytes at once
    // would keep the window from answering for as long as the disk takes.
    constexpr size_t slice = size_t(2) << 20;
    const bool big = data.size() > slice;
    const uint64_t steps = big ? 2 * data.size() : data.size();
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        PulseProgress(data.size() - left, steps);
        ssize_t n = ::write(fd, p, std::min(left, slice));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            return err;
        }
        if (big)
            ::sync_file_range(fd, p - data.data(), n, SYNC_FILE_RANGE_WRITE); // errors: see fsync
        p += n;
        left -= static_cast<size_t>(n);
    }
    for (size_t done = 0; big && done < data.size(); done += slice) {
        PulseProgress(data.size() + done, steps);
        ::sync_file_range(fd, static_cast<off_t>(done), static_cast<off_t>(std::min(slice, data.size() - done)),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
    }
    PulseMessages();
    if (::fsync(fd) != 0) {
        int err = errno;
        ::close(fd);
        ::unlink(tmp.c_str());
        return err;
    }
    if (::close(fd) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return err;
    }
    return 0;
}

} // namespace

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* errorText)
{
    const std::string target = ReplacedFile(NativePath(path));
    auto fail = [&](int err) {
        SetLastOSError(err);
        errno = err;
        if (errorText)
            *errorText = SystemReasonPhrase(err);
        return false;
    };
    std::string tmp;
    if (const int err = WriteTemporaryBeside(target, data, tmp))
        return fail(err);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return fail(err);
    }
    return true;
}

bool WriteFilesTogether(const std::vector<std::pair<std::string, std::string>>& files, std::string* errorText,
                        std::string* failedPath)
{
    std::vector<std::pair<std::string, std::string>> staged; // temporary, target
    auto fail = [&](int err, const std::string& path) {
        for (const auto& file : staged)
            ::unlink(file.first.c_str());
        SetLastOSError(err);
        errno = err;
        if (errorText)
            *errorText = SystemReasonPhrase(err);
        if (failedPath)
            *failedPath = path;
        return false;
    };
    for (const auto& [path, data] : files) {
        const std::string target = ReplacedFile(NativePath(path));
        std::string tmp;
        if (const int err = WriteTemporaryBeside(target, data, tmp))
            return fail(err, path);
        staged.emplace_back(tmp, target);
    }
    for (size_t i = 0; i < staged.size(); ++i) {
        if (::rename(staged[i].first.c_str(), staged[i].second.c_str()) != 0) {
            const int err = errno;
            staged.erase(staged.begin(), staged.begin() + static_cast<std::ptrdiff_t>(i));
            return fail(err, files[i].first);
        }
    }
    return true;
}
