#include "platform/FileIO.h"

#include "platform/Cp1252.h"
#include "platform/FileSteps.h"
#include "platform/InPlaceSave.h"
#include "platform/Memory.h"
#include "platform/MessagePulse.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

std::string NativePath(const std::string& ansiPath)
{
    return AnsiToFileName(ansiPath);
}

namespace {

// fd (-1: the open failed) when it is a regular file, with its status in
// st; anything else is closed and refused with errno set (a folder EISDIR,
// any other EINVAL).
int KeepIfRegular(int fd, struct stat& st)
{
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

// Whether nativePath names a regular file, looked at before it is opened:
// the open of a device may act on it, and that of a socket fails with a
// reason of its own (ENXIO) that says nothing to the user. errno as
// KeepIfRegular sets it.
bool RegularBeforeOpen(const std::string& nativePath, struct stat& st)
{
    if (::stat(nativePath.c_str(), &st) != 0)
        return false;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return true;
}

} // namespace

int OpenRegularFile(const std::string& path, struct stat& st)
{
    const std::string native = NativePath(path);
    if (!RegularBeforeOpen(native, st))
        return -1;
    // Something else may have taken its name meanwhile: looked at again.
    return KeepIfRegular(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), st);
}

int OpenRegularFileToWrite(const std::string& nativePath, struct stat& st)
{
    if (!RegularBeforeOpen(nativePath, st))
        return -1;
    return KeepIfRegular(disk::Open(nativePath, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC), st);
}

namespace {

// Reads from fd until the end, maxBytes or the lineBreaks-th '\n'.
bool ReadFrom(int fd, const struct stat& st, std::string& out, size_t maxBytes, size_t lineBreaks, bool& cut)
{
    cut = false;
    // Read straight into the text, which has room for the file as its
    // status gives it (and one byte more, to see the end without a second
    // round); a file that grew meanwhile makes room as it comes.
    const size_t size = st.st_size > 0 ? static_cast<size_t>(st.st_size) : 0;
    // A head of lines is read in small steps, so that little is read beyond
    // its last line; a whole file in steps of a megabyte.
    constexpr size_t chunk = 65536;
    constexpr size_t bigChunk = size_t(1) << 20;
    size_t have = out.size();
    const size_t start = have;
    size_t breaks = 0;
    for (;;) {
        const size_t want = std::min(lineBreaks == SIZE_MAX ? bigChunk : chunk, maxBytes - have);
        if (want == 0) {
            out.resize(have);
            char probe;
            cut = ::read(fd, &probe, 1) > 0;
            return true;
        }
        if (out.size() == have) {
            // Room is made before the first step and then only when the text
            // is full: the room made for a whole file is never moved (and
            // copied) for its last step.
            if (out.capacity() <= have || have == start) {
                // A head takes room as its lines come: its file may be far
                // bigger than the few lines wanted of it.
                const size_t whole = lineBreaks == SIZE_MAX ? size + 1 : 0;
                out.reserve(std::min(maxBytes, std::max({have + want, whole, have + have / 2})));
                PreferLargePages(out.data() + have, out.capacity() - have);
            }
            // The text grows by the step read next: the fresh memory of a
            // big file is touched a step at a time, between the progress
            // pulses, not all at once before the first byte is read.
            out.resize(std::min(out.capacity(), have + want));
        }
        const ssize_t n = ::read(fd, out.data() + have, std::min(want, out.size() - have));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            out.resize(have);
            return false;
        }
        if (n == 0) {
            out.resize(have);
            return true;
        }
        const char* const piece = out.data() + have;
        have += static_cast<size_t>(n);
        if (lineBreaks != SIZE_MAX) {
            breaks += static_cast<size_t>(std::count(piece, piece + n, '\n'));
            if (breaks >= lineBreaks) {
                out.resize(have);
                cut = true; // what follows was not needed
                return true;
            }
        }
        if ((have & ((size_t(1) << 20) - 1)) < static_cast<size_t>(n))
            PulseProgress(have, static_cast<uint64_t>(st.st_size)); // every megabyte or so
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

} // namespace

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
            disk::Remove(file);
        ::close(fd);
    }
}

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
    const int fd = disk::CreateTemporary(nativeTemporary, O_CLOEXEC);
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

bool TakeOverAccess(int fd, const struct stat* replaced, const std::string& nativeReplaced)
{
    if (!replaced) {
        ::fchmod(fd, 0666 & ~UserUmask());
        return true;
    }
    // The owner and group first: a change of them clears the set-user and
    // set-group bits that the permissions then bring back. Only root may
    // give a file to another user; a group this user is no member of is not
    // given away either (the system refuses both): the file then keeps the
    // user's.
    struct stat own {};
    if (::fstat(fd, &own) != 0)
        return false;
    if (own.st_uid != replaced->st_uid && ::fchown(fd, replaced->st_uid, replaced->st_gid) == 0)
        own.st_gid = replaced->st_gid;
    if (own.st_gid != replaced->st_gid)
        ::fchown(fd, static_cast<uid_t>(-1), replaced->st_gid);
    ::fchmod(fd, replaced->st_mode & 07777);
    bool listKept = true;
    // The access list that names further users and groups, as the file
    // system keeps it: copied as it stands (both lie on the same file
    // system). Without one there, the new file has none either (a folder's
    // default list may have given it one). A folder's default list, which
    // the files made in it take, goes along likewise.
    static const char kAccessList[] = "system.posix_acl_access";
    static const char kDefaultList[] = "system.posix_acl_default";
    for (const char* name : {kAccessList, kDefaultList}) {
        if (nativeReplaced.empty() || (name == kDefaultList && !S_ISDIR(replaced->st_mode)))
            continue;
        std::string list;
        ssize_t size = ::getxattr(nativeReplaced.c_str(), name, nullptr, 0);
        while (size > 0) {
            list.resize(static_cast<size_t>(size));
            size = ::getxattr(nativeReplaced.c_str(), name, list.data(), list.size());
            if (size >= 0 && static_cast<size_t>(size) <= list.size()) {
                list.resize(static_cast<size_t>(size));
                break;
            }
            if (size < 0 && errno == ERANGE)
                size = ::getxattr(nativeReplaced.c_str(), name, nullptr, 0);
        }
        if (size > 0)
            listKept = ::fsetxattr(fd, name, list.data(), list.size(), 0) == 0 && listKept;
        else if (size == 0 || errno == ENODATA)
            listKept = (::fremovexattr(fd, name) == 0 || errno == ENODATA || errno == EOPNOTSUPP) && listKept;
        else
            listKept = errno == EOPNOTSUPP && listKept; // a file system without access lists
    }
    struct stat now {};
    return listKept && ::fstat(fd, &now) == 0 && now.st_uid == replaced->st_uid && now.st_gid == replaced->st_gid
           && (now.st_mode & 07777) == (replaced->st_mode & 07777);
}

int RenameWithoutReplacing(const std::string& nativeFrom, const std::string& nativeTo)
{
    if (disk::RenameNoReplace(nativeFrom, nativeTo) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system that cannot rename so: the file gets a second name,
    // which the system makes only where none is, then loses the first. A
    // folder, which takes no second name, first makes an empty folder of
    // the new name (made only where none is) and then takes its place.
    struct stat st {};
    if (::lstat(nativeFrom.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        if (disk::MakeFolder(nativeTo, 0700) != 0)
            return errno;
        if (disk::Rename(nativeFrom, nativeTo) == 0)
            return 0;
        const int error = errno;
        disk::RemoveFolder(nativeTo);
        return error;
    }
    if (disk::Link(nativeFrom, nativeTo) != 0)
        return errno;
    // A first name that cannot go leaves no rename: the second goes again.
    if (disk::Remove(nativeFrom) != 0) {
        const int error = errno;
        disk::Remove(nativeTo);
        return error;
    }
    return 0;
}

namespace {

// A file written in full beside the file it is to replace (or to become).
struct Staged {
    std::string target;    // file-system name
    std::string temporary; // file-system name
    // The temporary file could not take over the replaced file's owner,
    // group, permissions or access list: its content goes into the old file
    // itself, which keeps them.
    bool inPlace = false;
    // The target's folder takes no new file (the user may write the file,
    // not the folder): no temporary file is made, the content is gathered
    // in data and goes into the old file itself (WriteIntoKeepingOld).
    bool elsewhere = false;
    std::string data;
};

// Writes the content in full into a temporary file beside target (a
// file-system name) and syncs it; 0 with it in staged, or the error number
// with nothing left behind (also when content throws, which goes on).
// size is the content's size when known: the write then shows its progress
// itself; content in pieces of unknown size shows its own, within the
// first 80 % of the span, and the wait for the disk takes the rest.
// Without replace, the file is a new one whatever lies at target now.
int Stage(const std::string& target, const FileContent& content, uint64_t size, Staged& staged,
          bool replace = true)
{
    // The file being replaced keeps who may read and write it; a new one
    // gets the permissions of a file the user creates. A file the user may
    // not write is not replaced (as CopyFile refuses it): its owner made it
    // read-only to keep it, or it is another user's.
    struct stat st {};
    const bool replacing = replace && ::stat(target.c_str(), &st) == 0;
    if (replacing) {
        if (const int refused = MayReplace(target, st))
            return refused;
    }
    staged.target = target;
    int fd = CreateTemporaryBeside(target, staged.temporary);
    // A folder that takes no new file, holding a file the user may write
    // (shared through its group or access list): the save goes into the
    // file itself, its content gathered whole first.
    if (fd < 0 && replacing && (errno == EACCES || errno == EPERM)) {
        staged.temporary.clear();
        staged.elsewhere = staged.inPlace = true;
        const ProgressSpan pieces(0, 100);
        content([&](std::string_view piece) {
            staged.data.append(piece);
            PulseMessages();
            return true;
        });
        return 0;
    }
    if (fd < 0)
        return errno;
    const std::string& tmp = staged.temporary;
    staged.inPlace = !TakeOverAccess(fd, replacing ? &st : nullptr, target) && replacing;
    auto fail = [&](int err) {
        ::close(fd);
        disk::Remove(tmp);
        return err;
    };

    // Written in slices: a big file lets the window answer in between (while
    // a message pulse is active). The disk gets each slice of a big file as
    // soon as it is written, and the wait for them is sliced as well, so that
    // the final sync has little left to do: a sync of many megabytes at once
    // would keep the window from answering for as long as the disk takes.
    // Small pieces are gathered into slices first.
    constexpr size_t slice = size_t(2) << 20;
    const uint64_t steps = size > slice ? 2 * size : size;
    uint64_t written = 0;
    int err = 0;
    std::string gathered;
    auto write = [&](std::string_view piece) {
        while (!err && !piece.empty()) {
            if (size)
                PulseProgress(written, steps);
            else
                PulseMessages();
            const ssize_t n = disk::Write(fd, piece.data(), std::min(piece.size(), slice));
            if (n < 0) {
                if (errno != EINTR)
                    err = errno;
                continue;
            }
            ::sync_file_range(fd, static_cast<off_t>(written), n, SYNC_FILE_RANGE_WRITE); // errors: see fsync
            written += static_cast<uint64_t>(n);
            piece.remove_prefix(static_cast<size_t>(n));
        }
    };
    const FilePiece put = [&](std::string_view piece) {
        if (gathered.size() + piece.size() < slice) {
            gathered.append(piece);
        } else {
            write(gathered);
            gathered.clear();
            write(piece);
        }
        return err == 0;
    };
    try {
        const ProgressSpan pieces(0, size ? 100 : 80);
        content(put);
        write(gathered);
    } catch (...) {
        fail(0);
        throw;
    }
    if (err)
        return fail(err);
    std::string().swap(gathered);

    // The wait for the disk goes on beside the window, which keeps answering.
    const ProgressSpan waiting(size ? 0 : 80, 100);
    RunWhileAnswering([&] {
        const uint64_t base = size ? size : 0;
        const uint64_t total = size ? steps : written;
        for (uint64_t done = 0; written > slice && done < written; done += slice) {
            PulseProgress(base + done, total);
            ::sync_file_range(fd, static_cast<off_t>(done), static_cast<off_t>(std::min<uint64_t>(slice, written - done)),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        err = disk::Sync(fd) != 0 ? errno : 0;
    });
    if (err)
        return fail(err);
    if (::close(fd) != 0) {
        err = errno;
        disk::Remove(tmp);
        return err;
    }
    return 0;
}

// The content of data, whole.
FileContent Whole(const std::string& data)
{
    return [&data](const FilePiece& put) { put(data); };
}

// Puts a staged file in place: renamed over its target, or its content
// written into the target by writer (InPlaceWrite, platform/InPlaceSave.h,
// of group when given; where names the folder that could not keep the old
// content), whose old content stays kept until the writer is done. 0, or
// the error number with the temporary file removed.
int PutInPlace(const Staged& staged, InPlaceWrite& writer, std::string* where = nullptr,
               const std::string& group = {})
{
    if (!staged.inPlace) {
        const int err = disk::Rename(staged.temporary, staged.target) == 0 ? 0 : errno;
        if (err)
            disk::Remove(staged.temporary);
        return err;
    }
    bool whole = true;
    if (staged.elsewhere)
        return writer.Write(staged.target, staged.data, whole, where, group);
    std::string data;
    const int fd = ::open(staged.temporary.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat own {};
    bool cut = false;
    int err = fd < 0 || ::fstat(fd, &own) != 0 || !ReadFrom(fd, own, data, SIZE_MAX, SIZE_MAX, cut) ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (!err)
        err = writer.Write(staged.target, data, whole, where, group);
    // Not even the old content could go back: the complete new one takes
    // its place, whole, as the saving user's file.
    if (err && !whole && disk::Rename(staged.temporary, staged.target) == 0)
        return 0;
    disk::Remove(staged.temporary);
    return err;
}

} // namespace

int ReplaceKeepingAccess(const std::string& nativeFile, const std::string& nativeTarget)
{
    Staged staged;
    staged.target = nativeTarget;
    staged.temporary = nativeFile;
    struct stat target {};
    if (::stat(nativeTarget.c_str(), &target) == 0) {
        const int fd = ::open(nativeFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return errno;
        staged.inPlace = !TakeOverAccess(fd, &target, nativeTarget);
        ::close(fd);
    }
    InPlaceWrite writer;
    const int err = PutInPlace(staged, writer);
    writer.Done();
    return err;
}

namespace {

// where: the folder the reason comes from, where it is not the file's own.
bool Failed(int err, std::string* errorText, const std::string& where = {})
{
    SetLastOSError(err);
    errno = err;
    if (errorText) {
        *errorText = SystemReasonPhrase(err);
        if (!where.empty())
            *errorText += InterfaceText(" (im Ordner ", " (in the folder ") + where + ")";
    }
    return false;
}

} // namespace

bool WriteFileAtomic(const std::string& path, const std::string& data, std::string* errorText)
{
    return WriteFileAtomic(path, Whole(data), data.size(), errorText);
}

bool WriteFileAtomic(const std::string& path, const FileContent& content, uint64_t size, std::string* errorText)
{
    Staged staged;
    if (const int err = Stage(ReplacedFile(NativePath(path)), content, size, staged))
        return Failed(err, errorText);
    std::string where;
    InPlaceWrite writer;
    const int err = PutInPlace(staged, writer, &where);
    writer.Done();
    if (err)
        return Failed(err, errorText, where);
    return true;
}

bool WriteNewFile(const std::function<std::string(int)>& name, const std::string& data, std::string& path,
                  std::string* errorText)
{
    // The first name no file holds now; the file is written beside it.
    int n = 0;
    struct stat st {};
    while (!(path = name(n)).empty() && ::lstat(NativePath(path).c_str(), &st) == 0)
        ++n;
    if (path.empty())
        return Failed(EEXIST, errorText);
    Staged staged;
    if (const int err = Stage(NativePath(path), Whole(data), data.size(), staged, false))
        return Failed(err, errorText);
    // A file that took the name meanwhile stays: the next name is tried.
    for (;;) {
        const int err = RenameWithoutReplacing(staged.temporary, NativePath(path));
        if (err == 0)
            return true;
        if (err != EEXIST || (path = name(++n)).empty()) {
            disk::Remove(staged.temporary);
            return Failed(err, errorText);
        }
    }
}

bool WriteFilesTogether(const std::vector<std::pair<std::string, std::string>>& files, std::string* errorText,
                        std::string* failedPath)
{
    std::vector<Staged> staged;
    auto fail = [&](int err, const std::string& path, const std::string& where = {}) {
        for (const Staged& file : staged)
            if (!file.temporary.empty())
                disk::Remove(file.temporary);
        if (failedPath)
            *failedPath = path;
        return Failed(err, errorText, where);
    };
    for (const auto& [path, data] : files) {
        Staged file;
        if (const int err = Stage(ReplacedFile(NativePath(path)), Whole(data), data.size(), file))
            return fail(err, path);
        staged.push_back(std::move(file));
    }
    // A file renamed into place swaps names with its old file, which so
    // stays, under the temporary name, until every file is in place; a
    // file written into itself keeps its old content in a copy until then
    // (InPlaceWrite). A failure on the way takes every file back (a new
    // file goes again). Files written into themselves come last.
    std::vector<std::size_t> order;
    for (const bool inPlace : {false, true})
        for (std::size_t i = 0; i < staged.size(); ++i)
            if (staged[i].inPlace == inPlace)
                order.push_back(i);
    // A note of the files, kept until all are in place, lets the next start
    // take back what a program that ended among them had put in place: the
    // files swapped, and through its group the files written into
    // themselves. (Without a keeping folder to take it, the swaps go on
    // unnoted; a file written into itself then finds none either.)
    SwapNote note;
    {
        std::vector<SwappedFile> swaps;
        for (std::size_t i = 0; i < staged.size(); ++i) {
            struct stat st {};
            swaps.push_back({staged[i].target, staged[i].inPlace ? std::string() : staged[i].temporary,
                             files[i].second, ::lstat(staged[i].target.c_str(), &st) != 0});
        }
        note.Write(swaps);
    }
    // How a file was put in place, and so how it is taken back.
    enum class Way { Swapped, New, Replaced, Written };
    std::vector<InPlaceWrite> writers(staged.size());
    std::vector<std::pair<std::size_t, Way>> placed;
    for (const std::size_t i : order) {
        Staged& file = staged[i];
        int err = 0;
        std::string where;
        Way way = Way::Swapped;
        if (file.inPlace) {
            err = PutInPlace(file, writers[i], &where, note.Group());
            file.temporary.clear();
            way = Way::Written;
        } else if (disk::Exchange(file.temporary, file.target) != 0) {
            // No old file to swap with, or a file system that cannot swap.
            err = errno;
            way = err == ENOENT ? Way::New : Way::Replaced;
            if (err == ENOENT)
                err = RenameWithoutReplacing(file.temporary, file.target);
            else if (err == EINVAL || err == ENOSYS || err == EOPNOTSUPP)
                err = disk::Rename(file.temporary, file.target) == 0 ? 0 : errno;
            if (!err)
                file.temporary.clear();
        }
        if (!err) {
            placed.emplace_back(i, way);
            continue;
        }
        // Back the way they came, the last first: a file written into
        // itself from its own kept copy. What cannot go back keeps its old
        // content where it lies (and the note stays) for the next start.
        bool allBack = true;
        for (auto back = placed.rbegin(); back != placed.rend(); ++back) {
            Staged& done = staged[back->first];
            if (back->second == Way::Swapped && disk::Exchange(done.temporary, done.target) != 0) {
                allBack = false;
                done.temporary.clear();
            } else if (back->second == Way::New) {
                disk::Remove(done.target);
            } else if (back->second == Way::Written && writers[back->first].Undo() != 0) {
                allBack = false;
            }
        }
        if (allBack)
            note.Done();
        return fail(err, files[i].first, where);
    }
    // All in place: the note goes first, which makes the save stand; then
    // the old contents.
    note.Done();
    for (InPlaceWrite& writer : writers)
        writer.Done();
    for (const Staged& file : staged)
        if (!file.temporary.empty())
            disk::Remove(file.temporary);
    return true;
}
