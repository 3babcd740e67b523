#include "platform/InPlaceSave.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/FileSteps.h"
#include "platform/MessagePulse.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

std::vector<std::string> KeepingFolders()
{
    std::vector<std::string> folders;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        folders.emplace_back(cache);
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        folders.push_back(std::string(home) + "/.cache");
    folders.emplace_back("/var/tmp");
    if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp == '/')
        folders.emplace_back(tmp);
    folders.emplace_back("/tmp");
    return folders;
}

namespace {

// What a save leaves in a keeping folder while it runs, each named after
// the file it belongs to, ".kelmo-", a tag of 16 random hex digits (made
// only where no file has the name) and its kind:
// - the copy of the old content of a file written into itself, a plain
//   copy, ".old" and the file's own extension, so that the program opens it;
// - beside it ".id", the copy's identity: the file's device and inode, the
//   old content's size and hash, the new content's size and a hash per
//   block, the file's name (for messages and lookups only; never followed)
//   and the note of fellow files it belongs to;
// - ".set", a note of files saved together: for each its name, the
//   temporary name beside it, the inodes of its old and new content and
//   the new content's size and hash.
// An identity and a note are locked while their save runs.
constexpr std::string_view kIdentityMark = "KelmoTools: identity of a kept copy\n";
constexpr std::string_view kNoteMark = "KelmoTools: files saved together\n";
constexpr std::string_view kIdentitySuffix = ".id";
constexpr std::string_view kNoteSuffix = ".set";
constexpr std::string_view kInfix = ".kelmo-";
// The block by which a mixture of old and new content is told from any
// other content: a write cut short stops at a page of the file.
constexpr size_t kBlock = 4096;

uint64_t HashOf(std::string_view data)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : data)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

std::string Hex(uint64_t value)
{
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016" PRIx64, value);
    return hex;
}

std::string RandomTag()
{
    uint64_t value = 0;
    if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value))
        value = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^ ::getpid();
    return Hex(value);
}

// The file's own name, cut short, for a user who comes across what a save
// left.
std::string ShortName(const std::string& path)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 80)
        name.resize(80);
    return name;
}

// The extension of a name (".qel"), or nothing.
std::string ExtensionOf(const std::string& name)
{
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 || name.size() - dot > 12 ? std::string() : name.substr(dot);
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// The tag of a name that a save left with suffix, or nothing.
std::string TagOf(std::string_view name, std::string_view suffix)
{
    const size_t tail = kInfix.size() + 16 + suffix.size();
    if (name.size() <= tail || name.substr(name.size() - suffix.size()) != suffix
        || name.substr(name.size() - tail, kInfix.size()) != kInfix)
        return {};
    const std::string_view tag = name.substr(name.size() - tail + kInfix.size(), 16);
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return {};
    return std::string(tag);
}

// The name of a plain copy of a file's old content, stem being the name
// (with its folder) of what the save left, up to its tag.
std::string CopyName(const std::string& stem, const std::string& fileName)
{
    return stem + ".old" + ExtensionOf(fileName);
}

// The copy beside the identity at identityPath.
std::string CopyBeside(const std::string& identityPath)
{
    const std::string stem = identityPath.substr(0, identityPath.size() - kIdentitySuffix.size());
    const std::string name = stem.substr(stem.find_last_of('/') + 1);
    return CopyName(stem, name.substr(0, name.size() - kInfix.size() - 16));
}

bool OwnAlone(const struct stat& st)
{
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// Where a save of this user keeps what it leaves in folder: the folder
// itself where it is the user's alone, else a folder of the user's alone
// inside it (made where make), so that no other user can put a file under
// a name the program looks for. Empty where neither is.
std::string OwnFolder(const std::string& folder, bool make)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {};
    if (OwnAlone(st))
        return folder;
    const std::string own = folder + "/kelmotools-" + std::to_string(::geteuid());
    if (::lstat(own.c_str(), &st) != 0
        && (!make || disk::MakeFolder(own, 0700) != 0 || ::lstat(own.c_str(), &st) != 0))
        return {};
    return OwnAlone(st) ? own : std::string();
}

std::vector<std::string> OwnKeepingFolders(bool make)
{
    std::vector<std::string> own;
    for (const std::string& folder : KeepingFolders()) {
        std::string mine = OwnFolder(folder, make);
        if (!mine.empty() && std::find(own.begin(), own.end(), mine) == own.end())
            own.push_back(std::move(mine));
    }
    return own;
}

// What saves left in the user's keeping folders with suffix, the folders
// in their order.
std::vector<std::string> LeftInKeepingFolders(std::string_view suffix)
{
    std::vector<std::string> found;
    for (const std::string& folder : OwnKeepingFolders(false)) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir))
            if (!TagOf(entry->d_name, suffix).empty())
                found.push_back(folder + "/" + entry->d_name);
        ::closedir(dir);
    }
    return found;
}

// Reads the open file fd whole, from its start; 0 or the error number.
int ReadWhole(int fd, std::string& out)
{
    out.clear();
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0)
        out.reserve(static_cast<size_t>(st.st_size));
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        out.append(buffer, static_cast<size_t>(n));
        at += n;
    }
}

int WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = disk::Write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

// Syncs a folder, so that a file made or removed in it stays so.
int SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = disk::Sync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

// Writes data into the open file fd itself, so that its owner, group,
// permissions, access list and links stay: room for it is reserved first
// where the file system can, so that a full disk or a quota refuses before
// anything changes. The content goes in from its start in slices, then the
// file is cut to its size. 0, or the error number; touched tells whether
// the file was changed before the error.
int WriteInto(int fd, std::string_view data, bool& touched)
{
    touched = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    int err = 0;
    const off_t size = static_cast<off_t>(data.size());
    if (size > 0 && disk::Allocate(fd, size) != 0 && errno != EOPNOTSUPP && errno != ENOSYS)
        err = errno;
    for (off_t done = 0; !err && done < size;) {
        PulseProgress(static_cast<uint64_t>(done), data.size());
        const size_t want = std::min(data.size() - static_cast<size_t>(done), size_t(2) << 20);
        const ssize_t n = disk::WriteAt(fd, data.data() + done, want, done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            err = errno;
        else
            done += n;
        touched = true;
    }
    if (!err && st.st_size != size) {
        touched = true;
        if (disk::Truncate(fd, size) != 0)
            err = errno;
    }
    if (!err && disk::Sync(fd) != 0)
        err = errno;
    return err;
}

// Opens the file at path to write it itself: the file at that name, never
// the one a link there leads to, and only a regular file (a named pipe
// would block); read-only where the user may not write it. -1 with errno.
int OpenFileItself(const std::string& path, bool& writable)
{
    writable = true;
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY)) {
        writable = false;
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    }
    struct stat st {};
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

// Opens what a save left at path (an identity or a note) and reads it into
// content: only a regular file of this user's that no running save holds
// (locked now, until the descriptor closes). The descriptor, or -1.
int OpenLeftBehind(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadWhole(fd, content) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// The identity of a kept copy (see above).
struct Identity {
    uint64_t dev = 0, ino = 0;
    size_t oldSize = 0;
    uint64_t oldHash = 0;
    size_t newSize = 0;
    std::vector<uint64_t> blocks; // the new content's, kBlock each
    std::string file, group;
};

std::vector<uint64_t> BlockHashes(std::string_view data)
{
    std::vector<uint64_t> hashes;
    for (size_t at = 0; at < data.size(); at += kBlock)
        hashes.push_back(HashOf(data.substr(at, kBlock)));
    return hashes;
}

std::string IdentityText(const Identity& id)
{
    char line[160];
    std::snprintf(line, sizeof line, "%" PRIu64 " %" PRIu64 " %zu %016" PRIx64 " %zu %zu %zu\n", id.dev, id.ino,
                  id.oldSize, id.oldHash, id.newSize, id.file.size(), id.group.size());
    std::string text = std::string(kIdentityMark) + line + id.file + "\n" + id.group + "\n";
    text.reserve(text.size() + 17 * id.blocks.size() + 4);
    for (const uint64_t hash : id.blocks)
        text += Hex(hash) + "\n";
    return text + "end\n";
}

// Reads an identity; false where it is not whole (its save went no further).
bool ParseIdentity(const std::string& text, Identity& id)
{
    if (text.compare(0, kIdentityMark.size(), kIdentityMark) != 0)
        return false;
    size_t fileSize = 0, groupSize = 0;
    int used = 0;
    if (std::sscanf(text.c_str() + kIdentityMark.size(), "%" SCNu64 " %" SCNu64 " %zu %" SCNx64 " %zu %zu %zu\n%n",
                    &id.dev, &id.ino, &id.oldSize, &id.oldHash, &id.newSize, &fileSize, &groupSize, &used)
            != 7
        || used <= 0)
        return false;
    size_t at = kIdentityMark.size() + static_cast<size_t>(used);
    const size_t count = (id.newSize + kBlock - 1) / kBlock;
    if (fileSize >= text.size() || groupSize >= text.size()
        || text.size() != at + fileSize + groupSize + 2 + 17 * count + 4 || text[at + fileSize] != '\n'
        || text[at + fileSize + groupSize + 1] != '\n' || text.compare(text.size() - 4, 4, "end\n") != 0)
        return false;
    id.file = text.substr(at, fileSize);
    id.group = text.substr(at + fileSize + 1, groupSize);
    at += fileSize + groupSize + 2;
    for (size_t i = 0; i < count; ++i, at += 17)
        id.blocks.push_back(std::strtoull(text.substr(at, 16).c_str(), nullptr, 16));
    return true;
}

// The states a file written into itself may be in.
enum class State {
    Old,   // its old content
    New,   // the new content, whole
    Mixed, // blocks of the old and the new content, as the save (or its way back) left them
    Other  // anything else: changed since, or another file
};

// The state of now, the content of the file an identity names; old is the
// kept copy where it is whole (null: a mixture cannot be told).
State StateOf(std::string_view now, const Identity& id, const std::string* old)
{
    const auto isNewBlock = [&](size_t block, std::string_view piece) {
        return block < id.blocks.size() && piece.size() == std::min(kBlock, id.newSize - block * kBlock)
               && HashOf(piece) == id.blocks[block];
    };
    if (now.size() == id.newSize) {
        bool whole = true;
        for (size_t at = 0; whole && at < now.size(); at += kBlock)
            whole = isNewBlock(at / kBlock, now.substr(at, kBlock));
        if (whole)
            return State::New;
    }
    if (now.size() == id.oldSize && HashOf(now) == id.oldHash)
        return State::Old;
    if (!old || now.size() < std::min(id.oldSize, id.newSize) || now.size() > std::max(id.oldSize, id.newSize))
        return State::Other;
    const auto isOld = [&](size_t at, std::string_view piece) {
        return at + piece.size() <= old->size() && piece == std::string_view(*old).substr(at, piece.size());
    };
    for (size_t at = 0; at < now.size(); at += kBlock) {
        const std::string_view piece = now.substr(at, kBlock);
        // The block where the new content ends may hold the old one's bytes
        // behind it.
        const size_t newEnd = id.newSize > at && id.newSize < at + piece.size() ? id.newSize - at : 0;
        if (!isOld(at, piece) && !isNewBlock(at / kBlock, piece)
            && !(newEnd && isNewBlock(at / kBlock, piece.substr(0, newEnd)) && isOld(at + newEnd, piece.substr(newEnd))))
            return State::Other;
    }
    return State::Mixed;
}

bool IsSameFile(const struct stat& st, const Identity& id)
{
    return static_cast<uint64_t>(st.st_dev) == id.dev && static_cast<uint64_t>(st.st_ino) == id.ino;
}

// A kept copy that a save left, as a later look finds it: open and locked.
struct KeptCopy {
    std::string identityPath, copyPath;
    Identity id;
    int identityFd = -1;
    std::string old;   // the copy's content
    bool copyThere = false, copyWhole = false;
    int fileFd = -1;   // the file it names, where it is still that file
    bool ownsFile = false, writable = false, busy = false;
    State state = State::Other;

    KeptCopy() = default;
    KeptCopy(const KeptCopy&) = delete;
    KeptCopy& operator=(const KeptCopy&) = delete;
    ~KeptCopy()
    {
        if (ownsFile && fileFd >= 0)
            ::close(fileFd);
        if (identityFd >= 0)
            ::close(identityFd);
    }
    // Both go, the copy first: an identity found without its copy is of a
    // save that never touched its file, or stood.
    void Drop()
    {
        if (disk::Remove(copyPath) == 0 || errno == ENOENT)
            disk::Remove(identityPath);
    }
};

// Opens the kept copy whose identity lies at path. False where it is not
// this user's or its save still runs; an identity that is not whole (its
// save never touched the file) goes with its copy.
bool OpenKept(const std::string& path, KeptCopy& kept)
{
    std::string text;
    kept.identityFd = OpenLeftBehind(path, text);
    if (kept.identityFd < 0)
        return false;
    kept.identityPath = path;
    kept.copyPath = CopyBeside(path);
    if (!ParseIdentity(text, kept.id)) {
        kept.Drop();
        return false;
    }
    const int fd = ::open(kept.copyPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) {
        kept.copyThere = true;
        kept.copyWhole = ReadWhole(fd, kept.old) == 0 && kept.old.size() == kept.id.oldSize
                         && HashOf(kept.old) == kept.id.oldHash;
    }
    if (fd >= 0)
        ::close(fd);
    return true;
}

// Looks at the file a kept copy names: still that very file (no link
// followed), not held by a save running now (heldFd: the caller's own),
// and in which state.
void Examine(KeptCopy& kept, int heldFd = -1)
{
    kept.fileFd = heldFd;
    kept.writable = heldFd >= 0;
    if (heldFd < 0) {
        kept.fileFd = OpenFileItself(kept.id.file, kept.writable);
        kept.ownsFile = kept.fileFd >= 0;
        if (kept.ownsFile && ::flock(kept.fileFd, LOCK_EX | LOCK_NB) != 0) {
            kept.busy = true;
            return;
        }
    }
    struct stat st {};
    std::string now;
    if (kept.fileFd >= 0 && ::fstat(kept.fileFd, &st) == 0 && IsSameFile(st, kept.id) && ReadWhole(kept.fileFd, now) == 0)
        kept.state = StateOf(now, kept.id, kept.copyWhole ? &kept.old : nullptr);
    else
        kept.state = State::Other;
}

// Whether the old content can go back (mixed, or new where the save did not
// stand) or need not (old; new where it stands).
bool CanSettle(const KeptCopy& kept, bool stands)
{
    switch (kept.state) {
    case State::Old:
        return true;
    case State::New:
        return stands || kept.copyWhole;
    case State::Mixed:
        return kept.copyWhole;
    case State::Other:
        break;
    }
    return false;
}

// Settles a kept copy that CanSettle: the old content back where it is
// needed, then the copy goes (where it could not go back, it stays: false).
// Adds what a user is to be told.
bool Settle(KeptCopy& kept, bool stands, std::vector<InterruptedSave>& told)
{
    if (kept.state == State::New && stands) {
        kept.Drop();
        return true;
    }
    if (kept.state == State::Old) {
        // Its save never touched it, or a start ended after putting it back.
        kept.Drop();
        told.push_back({FileNameToAnsi(kept.id.file), {}, 0});
        return true;
    }
    bool touched = false;
    const int err = kept.writable ? WriteInto(kept.fileFd, kept.old, touched) : EACCES;
    if (!err)
        kept.Drop();
    told.push_back({FileNameToAnsi(kept.id.file), err ? FileNameToAnsi(kept.copyPath) : std::string(), err});
    return !err;
}

// Whether the save may have written into the file a copy names: the file
// cannot be looked at (moved or replaced), or some block of it holds the
// new content's block at its place. (A save writes from the file's start
// on, once its copy is whole.)
bool MayHaveWritten(const KeptCopy& kept)
{
    std::string now;
    struct stat st {};
    if (kept.fileFd < 0 || ::fstat(kept.fileFd, &st) != 0 || !IsSameFile(st, kept.id) || ReadWhole(kept.fileFd, now) != 0)
        return true;
    for (size_t at = 0, block = 0; at < now.size() && block < kept.id.blocks.size(); at += kBlock, ++block) {
        const std::string_view piece = std::string_view(now).substr(at, std::min(kBlock, kept.id.newSize - at));
        if (HashOf(piece) == kept.id.blocks[block])
            return true;
    }
    return false;
}

// Leaves the old content of a file in another state to the user: the copy
// stays, a plain copy, its identity goes; both are named. A copy that is
// not whole goes where the save cannot have written into the file yet.
void LeaveToUser(KeptCopy& kept, std::vector<InterruptedSave>& told)
{
    const bool damaged = kept.copyThere && !kept.copyWhole;
    if (!kept.copyWhole && !MayHaveWritten(kept)) {
        kept.Drop();
        return;
    }
    disk::Remove(kept.identityPath);
    InterruptedSave said{FileNameToAnsi(kept.id.file), {}, 0, true, damaged};
    if (kept.copyThere)
        said.kept = FileNameToAnsi(kept.copyPath);
    told.push_back(std::move(said));
}

// The kept copies of a group (its note's tag), or of the file with device
// and inode (dev, ino) or name file, left by saves no longer running;
// ungrouped: only those of no note still there.
std::vector<std::unique_ptr<KeptCopy>> KeptCopies(const std::string& group, const std::string& file = {},
                                                  const struct stat* inode = nullptr)
{
    std::vector<std::string> notes;
    if (group.empty())
        for (const std::string& note : LeftInKeepingFolders(kNoteSuffix))
            notes.push_back(TagOf(note.substr(note.find_last_of('/') + 1), kNoteSuffix));
    std::vector<std::unique_ptr<KeptCopy>> found;
    for (const std::string& path : LeftInKeepingFolders(kIdentitySuffix)) {
        auto kept = std::make_unique<KeptCopy>();
        if (!OpenKept(path, *kept))
            continue;
        const Identity& id = kept->id;
        const bool named = !file.empty() || inode
                               ? id.file == file
                                     || (inode && id.dev == static_cast<uint64_t>(inode->st_dev)
                                         && id.ino == static_cast<uint64_t>(inode->st_ino))
                               : true;
        const bool inGroup = group.empty()
                                 ? id.group.empty() || std::find(notes.begin(), notes.end(), id.group) == notes.end()
                                 : id.group == group;
        if (named && inGroup)
            found.push_back(std::move(kept));
    }
    return found;
}

// Recovers from the kept copies found (see RecoverInterruptedSaves). At a
// save (heldFd, the file it holds), a copy of a file in another state is
// left as it is, for the next start to name.
void RecoverCopies(std::vector<std::unique_ptr<KeptCopy>> copies, std::vector<InterruptedSave>& told,
                   int heldFd = -1)
{
    for (const auto& kept : copies) {
        Examine(*kept, heldFd);
        if (kept->busy)
            continue;
        if (CanSettle(*kept, true))
            Settle(*kept, true, told);
        else if (heldFd < 0)
            LeaveToUser(*kept, told);
    }
}

// One file of a note of files saved together (see above).
struct NoteEntry {
    std::string target, temporary;
    size_t size = 0;
    uint64_t hash = 0;
    bool fresh = false;
    uint64_t oldDev = 0, oldIno = 0, newDev = 0, newIno = 0;
};

bool ParseNote(const std::string& note, std::vector<NoteEntry>& entries)
{
    size_t at = kNoteMark.size(), count = 0;
    int used = 0;
    if (note.compare(0, kNoteMark.size(), kNoteMark) != 0
        || std::sscanf(note.c_str() + at, "%zu\n%n", &count, &used) != 1 || used <= 0)
        return false;
    at += static_cast<size_t>(used);
    for (size_t i = 0; i < count; ++i) {
        NoteEntry entry;
        size_t targetSize = 0, temporarySize = 0;
        int fresh = 0;
        used = 0;
        if (std::sscanf(note.c_str() + at,
                        "%zu %zu %zu %" SCNx64 " %d %" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64 "\n%n",
                        &targetSize, &temporarySize, &entry.size, &entry.hash, &fresh, &entry.oldDev, &entry.oldIno,
                        &entry.newDev, &entry.newIno, &used)
                != 9
            || used <= 0)
            return false;
        at += static_cast<size_t>(used);
        if (at + targetSize + temporarySize + 2 > note.size())
            return false;
        entry.target = note.substr(at, targetSize);
        entry.temporary = note.substr(at + targetSize + 1, temporarySize);
        entry.fresh = fresh != 0;
        at += targetSize + temporarySize + 2;
        entries.push_back(std::move(entry));
    }
    return note.compare(at, std::string::npos, "end\n") == 0;
}

// Where a file of a note stands.
enum class Placed {
    Waiting, // its new content waits under the temporary name
    Back,    // nothing of the save is left (never begun, or undone)
    Swapped, // its new content is in place, the old under the temporary name (or, new, none)
    Stood,   // its new content is in place and the old one gone: the save stood, only the note was left
    Other    // anything else: changed, moved or replaced since
};

bool IsInode(const struct stat& st, uint64_t dev, uint64_t ino)
{
    return static_cast<uint64_t>(st.st_dev) == dev && static_cast<uint64_t>(st.st_ino) == ino;
}

Placed PlacedOf(const NoteEntry& entry, struct stat& temporary)
{
    // A file written into itself: its kept copy tells where it stands.
    if (entry.temporary.empty())
        return Placed::Back;
    struct stat target {};
    const bool haveTemporary = ::lstat(entry.temporary.c_str(), &temporary) == 0;
    const bool haveTarget = ::lstat(entry.target.c_str(), &target) == 0;
    const bool temporaryNew = haveTemporary && IsInode(temporary, entry.newDev, entry.newIno);
    const bool temporaryOld = haveTemporary && !entry.fresh && IsInode(temporary, entry.oldDev, entry.oldIno);
    const bool targetOld = entry.fresh ? !haveTarget : haveTarget && IsInode(target, entry.oldDev, entry.oldIno);
    if (temporaryNew && targetOld)
        return Placed::Waiting;
    if (!haveTemporary && targetOld)
        return Placed::Back;
    if (haveTarget && IsInode(target, entry.newDev, entry.newIno) && (entry.fresh || temporaryOld || !haveTemporary)) {
        std::string now;
        bool writable = false;
        const int fd = OpenFileItself(entry.target, writable);
        const bool same = fd >= 0 && ReadWhole(fd, now) == 0 && now.size() == entry.size && HashOf(now) == entry.hash;
        if (fd >= 0)
            ::close(fd);
        if (same && (temporaryOld || (entry.fresh && !haveTemporary)))
            return Placed::Swapped;
        if (same)
            return Placed::Stood;
    }
    return Placed::Other;
}

// Removes path where it is still the file with that inode.
void RemoveIfInode(const std::string& path, uint64_t dev, uint64_t ino)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && IsInode(st, dev, ino))
        disk::Remove(path);
}

// Takes back the files that the note at path names, where the save it
// stands for was cut short (SwapNote): those swapped into place and those
// written into themselves, all of them, or none where one is in another
// state. Only a note that names target (or a file with target's inode),
// where that is given. At a save (stands false), a note with a file in
// another state is left as it is. Adds what a user is to be told.
void RecoverNote(const std::string& path, const std::string& target, const struct stat* inode,
                 std::vector<InterruptedSave>& told, bool atSave = false)
{
    std::string note;
    const int fd = OpenLeftBehind(path, note);
    if (fd < 0)
        return;
    std::vector<NoteEntry> entries;
    const std::string group = TagOf(path.substr(path.find_last_of('/') + 1), kNoteSuffix);
    if (!ParseNote(note, entries)) {
        // A note cut short: no file of it had been touched.
        disk::Remove(path);
        ::close(fd);
        return;
    }
    std::vector<std::unique_ptr<KeptCopy>> copies = KeptCopies(group);
    const bool named = target.empty()
                       || std::any_of(entries.begin(), entries.end(), [&](const NoteEntry& e) { return e.target == target; })
                       || std::any_of(copies.begin(), copies.end(), [&](const auto& kept) {
                              return kept->id.file == target
                                     || (inode && IsInode(*inode, kept->id.dev, kept->id.ino));
                          });
    std::vector<Placed> placed;
    std::vector<struct stat> temporaries(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        placed.push_back(PlacedOf(entries[i], temporaries[i]));
    bool settles = std::find(placed.begin(), placed.end(), Placed::Other) == placed.end(), busy = false;
    // Only the note was left of a save that stood.
    const bool stands = std::find(placed.begin(), placed.end(), Placed::Stood) != placed.end();
    for (const auto& kept : copies) {
        Examine(*kept);
        busy = busy || kept->busy;
        settles = settles && CanSettle(*kept, stands);
    }
    if (!named || busy || (atSave && !settles)) {
        ::close(fd);
        return;
    }
    bool allBack = true;
    for (size_t i = 0; i < entries.size(); ++i) {
        const NoteEntry& entry = entries[i];
        if (placed[i] == Placed::Waiting) {
            RemoveIfInode(entry.temporary, entry.newDev, entry.newIno);
            if (settles && !stands)
                told.push_back({FileNameToAnsi(entry.target), {}, 0});
        } else if (settles && !stands && placed[i] == Placed::Back && !entry.temporary.empty()) {
            // Never swapped, or a start ended after swapping it back.
            told.push_back({FileNameToAnsi(entry.target), {}, 0});
        } else if (settles && placed[i] == Placed::Swapped) {
            // Its old content lies under the temporary name: swapped back.
            const int err = entry.fresh ? (disk::Remove(entry.target) == 0 ? 0 : errno)
                                        : (disk::Exchange(entry.temporary, entry.target) == 0 ? 0 : errno);
            if (!err && !entry.fresh)
                RemoveIfInode(entry.temporary, entry.newDev, entry.newIno);
            told.push_back({FileNameToAnsi(entry.target), err ? FileNameToAnsi(entry.temporary) : std::string(), err});
            allBack = allBack && !err;
        } else if (!settles && placed[i] == Placed::Other) {
            // Nothing is written: a new content never put in place goes;
            // the old content, where it lies under the temporary name,
            // takes a name of its own beside the file, and is named.
            struct stat now {};
            const bool oldAside = IsInode(temporaries[i], entry.oldDev, entry.oldIno);
            const bool newInPlace = ::lstat(entry.target.c_str(), &now) == 0 && IsInode(now, entry.newDev, entry.newIno);
            if (IsInode(temporaries[i], entry.newDev, entry.newIno))
                RemoveIfInode(entry.temporary, entry.newDev, entry.newIno);
            if (!oldAside && !newInPlace)
                continue;
            InterruptedSave said{FileNameToAnsi(entry.target), {}, 0, true};
            if (oldAside) {
                const std::string name = ShortName(entry.target);
                const std::string aside = CopyName(FolderOf(entry.target) + "/" + name + std::string(kInfix) + group, name);
                if (RenameWithoutReplacing(entry.temporary, aside) == 0)
                    said.kept = FileNameToAnsi(aside);
                else
                    said.kept = FileNameToAnsi(entry.temporary);
            }
            told.push_back(std::move(said));
        }
    }
    for (const auto& kept : copies) {
        if (settles)
            allBack = Settle(*kept, stands, told) && allBack;
        else if (kept->state == State::Old)
            kept->Drop();
        else if (kept->state == State::Mixed && kept->copyWhole)
            Settle(*kept, stands, told); // a mixture is no state to keep
        else
            LeaveToUser(*kept, told);
    }
    if (allBack || !settles)
        disk::Remove(path);
    ::close(fd);
}

// Keeps old, the content of the file fd (with status st) at target, beside
// its identity in the first of the user's keeping folders that takes both
// whole: made only under names no file has, written and synced, the folder
// synced after them. A folder that cannot take them is left, what it got
// removed, and the next one tried. 0 with the identity open and locked in
// identityFd, or the first folder's reason with that folder in where.
int KeepOld(const std::string& target, const struct stat& st, std::string_view old, std::string_view data,
            const std::string& group, int& identityFd, std::string& identityPath, std::string& copyPath,
            std::string& where)
{
    Identity id;
    id.dev = static_cast<uint64_t>(st.st_dev);
    id.ino = static_cast<uint64_t>(st.st_ino);
    id.oldSize = old.size();
    id.oldHash = HashOf(old);
    id.newSize = data.size();
    id.blocks = BlockHashes(data);
    id.file = target;
    id.group = group;
    const std::string text = IdentityText(id);
    const std::string name = ShortName(target);
    int firstError = 0;
    const std::vector<std::string> candidates = KeepingFolders();
    std::vector<std::string> tried;
    for (const std::string& candidate : candidates) {
        const std::string folder = OwnFolder(candidate, true);
        int err = folder.empty() ? EACCES : 0;
        if (!folder.empty() && std::find(tried.begin(), tried.end(), folder) != tried.end())
            continue;
        tried.push_back(folder);
        for (int attempt = 0; !err && attempt < 16; ++attempt) {
            const std::string stem = folder + "/" + name + std::string(kInfix) + RandomTag();
            identityPath = stem + std::string(kIdentitySuffix);
            copyPath = CopyName(stem, name);
            constexpr int made = O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
            identityFd = disk::Open(identityPath, O_RDWR | made, 0600);
            if (identityFd < 0) {
                err = errno == EEXIST ? 0 : errno; // a name taken: another one
                continue;
            }
            ::flock(identityFd, LOCK_EX | LOCK_NB);
            err = WriteAll(identityFd, text);
            const int copy = err ? -1 : disk::Open(copyPath, O_WRONLY | made, 0600);
            if (!err && copy < 0)
                err = errno;
            if (!err)
                err = WriteAll(copy, old);
            if (!err && disk::Sync(copy) != 0)
                err = errno;
            if (copy >= 0)
                ::close(copy);
            if (!err && disk::Sync(identityFd) != 0)
                err = errno;
            if (!err)
                err = SyncFolder(folder);
            if (!err)
                return 0;
            if (copy >= 0)
                disk::Remove(copyPath);
            disk::Remove(identityPath);
            ::close(identityFd);
            identityFd = -1;
            if (err == EEXIST)
                err = 0;
        }
        if (err && !firstError) {
            firstError = err;
            where = folder.empty() ? candidate : folder;
        }
    }
    return firstError ? firstError : EEXIST;
}

} // namespace

InPlaceWrite::~InPlaceWrite()
{
    if (note_ >= 0)
        ::close(note_);
    if (fd_ >= 0)
        ::close(fd_);
}

int InPlaceWrite::Write(const std::string& target, const std::string& data, bool& whole, std::string* where,
                        const std::string& group)
{
    whole = true;
    // The file is locked first and stays so: another save of it, by another
    // copy of the program, waits for none of the steps below to be half
    // done. Then a copy that a cut-short save of it left gets settled, the
    // old content is read and kept, all while no other save can come in.
    bool writable = false;
    fd_ = OpenFileItself(target, writable);
    if (fd_ < 0)
        return errno;
    if (!writable) {
        ::close(fd_);
        fd_ = -1;
        return EACCES;
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd_);
        fd_ = -1;
        return EBUSY;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        return errno;
    std::vector<InterruptedSave> ignored;
    RecoverCopies(KeptCopies({}, target, &st), ignored, fd_);
    if (const int err = ReadWhole(fd_, old_))
        return err;
    std::string folder;
    if (const int err = KeepOld(target, st, old_, data, group, note_, notePath_, copyPath_, folder)) {
        if (where)
            *where = FileNameToAnsi(folder);
        return err;
    }
    bool touched = false;
    const int err = WriteInto(fd_, data, touched);
    if (!err)
        return 0;
    // A file that could not take the new content whole gets the old back;
    // where even that fails, the copy stays for the next start.
    if (touched && WriteInto(fd_, old_, touched) != 0) {
        whole = false;
        ::close(note_);
        note_ = -1;
        notePath_.clear();
        return err;
    }
    Done();
    return err;
}

int InPlaceWrite::Undo()
{
    if (notePath_.empty())
        return 0;
    bool touched = false;
    if (const int err = WriteInto(fd_, old_, touched)) {
        ::close(note_);
        note_ = -1;
        notePath_.clear();
        return err;
    }
    Done();
    return 0;
}

void InPlaceWrite::Done()
{
    // The copy first: its identity stays where the copy could not go, so
    // that the next start finds it.
    if (!notePath_.empty() && (disk::Remove(copyPath_) == 0 || errno == ENOENT))
        disk::Remove(notePath_);
    notePath_.clear();
    if (note_ >= 0)
        ::close(note_);
    note_ = -1;
}

int WriteIntoKeepingOld(const std::string& target, const std::string& data, bool& whole, std::string* where)
{
    InPlaceWrite write;
    const int err = write.Write(target, data, whole, where);
    if (!err)
        write.Done();
    return err;
}

std::vector<InterruptedSave> RecoverInterruptedSaves(const std::string& ansiFile)
{
    std::vector<InterruptedSave> told;
    if (!ansiFile.empty()) {
        // The notes first: the old content of a file swapped lies beside it
        // under a temporary name until it goes back.
        const std::string target = ReplacedFile(NativePath(ansiFile));
        struct stat st {};
        const bool there = ::lstat(target.c_str(), &st) == 0;
        for (const std::string& note : LeftInKeepingFolders(kNoteSuffix))
            RecoverNote(note, target, there ? &st : nullptr, told);
        RemoveLeftTemporaries(target);
        // A link put in the file's place since: what a save of the file
        // itself left lies beside the link's name.
        if (const std::string named = NativePath(ansiFile); named != target)
            RemoveLeftTemporaries(named);
        RecoverCopies(KeptCopies({}, target, there ? &st : nullptr), told);
        return told;
    }
    for (const std::string& note : LeftInKeepingFolders(kNoteSuffix))
        RecoverNote(note, {}, nullptr, told);
    RecoverCopies(KeptCopies({}), told);
    return told;
}

SwapNote::~SwapNote()
{
    if (fd_ >= 0)
        ::close(fd_);
}

int SwapNote::Write(const std::vector<SwappedFile>& files)
{
    if (files.empty())
        return 0;
    // A note of the same files that a cut-short save left is dealt with
    // first: it alone knows which of them hold their old content.
    std::vector<InterruptedSave> ignored;
    for (const std::string& left : LeftInKeepingFolders(kNoteSuffix))
        for (const SwappedFile& file : files)
            RecoverNote(left, file.target, nullptr, ignored, true);
    std::string text(kNoteMark);
    text += std::to_string(files.size()) + "\n";
    for (const SwappedFile& file : files) {
        struct stat old {}, made {};
        ::lstat(file.temporary.c_str(), &made);
        const bool fresh = file.fresh || ::lstat(file.target.c_str(), &old) != 0;
        char sizes[256];
        std::snprintf(sizes, sizeof sizes,
                      "%zu %zu %zu %016" PRIx64 " %d %" PRIu64 " %" PRIu64 " %" PRIu64 " %" PRIu64 "\n",
                      file.target.size(), file.temporary.size(), file.data.size(), HashOf(file.data), fresh ? 1 : 0,
                      fresh ? uint64_t(0) : static_cast<uint64_t>(old.st_dev),
                      fresh ? uint64_t(0) : static_cast<uint64_t>(old.st_ino), static_cast<uint64_t>(made.st_dev),
                      static_cast<uint64_t>(made.st_ino));
        text += sizes + file.target + "\n" + file.temporary + "\n";
    }
    text += "end\n";
    int firstError = 0;
    for (const std::string& folder : OwnKeepingFolders(true)) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const std::string tag = RandomTag();
            const std::string path = folder + "/" + ShortName(files.front().target) + std::string(kInfix) + tag
                                     + std::string(kNoteSuffix);
            const int fd = disk::Open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
            if (fd < 0 && errno == EEXIST)
                continue;
            int err = fd < 0 ? errno : 0;
            if (!err) {
                ::flock(fd, LOCK_EX | LOCK_NB);
                err = WriteAll(fd, text);
                if (!err && disk::Sync(fd) != 0)
                    err = errno;
                if (!err)
                    err = SyncFolder(folder);
                if (!err) {
                    path_ = path;
                    group_ = tag;
                    fd_ = fd;
                    return 0;
                }
                ::close(fd);
                disk::Remove(path);
            }
            if (!firstError)
                firstError = err;
            break;
        }
    }
    return firstError ? firstError : EACCES;
}

void SwapNote::Done()
{
    if (!path_.empty())
        disk::Remove(path_);
    path_.clear();
    group_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string InterruptedSaveText(const InterruptedSave& save)
{
    if (save.damaged)
        return InterfaceText("Das Speichern von " + save.file + " wurde unterbrochen, und die Kopie ihres Inhalts von vorher in "
                                 + save.kept + " ist unvollst\xe4ndig; die Datei blieb, wie sie ist.",
                             "Saving " + save.file + " was cut short, and the copy of its earlier content in " + save.kept
                                 + " is incomplete; the file was left as it is.");
    if (save.changed) {
        const std::string kept = save.kept.empty()
                                     ? InterfaceText(" Ihr Inhalt von vorher ist nicht erhalten.",
                                                     " Its earlier content is not kept.")
                                     : InterfaceText(" Ihr Inhalt von vorher liegt in " + save.kept + ".",
                                                     " Its earlier content lies in " + save.kept + ".");
        return InterfaceText("Das Speichern von " + save.file
                                 + " wurde unterbrochen, und sie oder eine mit ihr gespeicherte Datei wurde seither "
                                   "ge\xe4ndert, verschoben oder ersetzt; nichts wurde zur\xfc" "ckgeschrieben.",
                             "Saving " + save.file
                                 + " was cut short, and it or a file saved with it has since been changed, moved or "
                                   "replaced; nothing was written back.")
               + kept;
    }
    if (save.error == 0)
        return InterfaceText("Das Speichern von " + save.file
                                 + " wurde unterbrochen; die Datei hat wieder ihren Inhalt von vorher.",
                             "Saving " + save.file + " was cut short; the file holds its earlier content again.");
    return InterfaceText("Das Speichern von " + save.file
                             + " wurde unterbrochen, und ihr Inhalt von vorher konnte nicht zur\xfc" "ckgeschrieben werden: "
                             + SystemReasonPhrase(save.error) + ". Er liegt in " + save.kept + ".",
                         "Saving " + save.file + " was cut short, and its earlier content could not be written back: "
                             + SystemReasonPhrase(save.error) + ". It lies in " + save.kept + ".");
}
