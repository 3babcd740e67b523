/*
 * Lists, classifies and removes files and folders, working below an anchored folder through open
 * descriptors instead of whole paths. Identify reads a folder's identity, and Anchor later opens
 * the folder, compares that identity and holds the folder and its parent until Release. While they
 * are held, List, KindOf, RemoveFile and RemoveFolder go through AtHolder and OpenHolder, which
 * walk down from the anchor one name at a time without following links. Paths outside the anchor,
 * or any path while none is held, are handled by ordinary path calls.
 */
#include "uninstall/InstallationFiles.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

EntryKind KindOfStatus(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::not_found:
        return EntryKind::Missing;
    case fs::file_type::regular:
        return EntryKind::File;
    case fs::file_type::directory:
        return EntryKind::Folder;
    case fs::file_type::symlink:
        return EntryKind::Link;
    // Besides devices, pipes and sockets this takes in the none and unknown types, so a status
    // that could not be read does not pass for Missing.
    default:
        return EntryKind::Other;
    }
}

EntryKind KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Link;
    return EntryKind::Other;
}

// Inode numbers repeat across file systems, so the device number is needed with them.
FolderIdentity IdentityOf(const struct stat& st)
{
    return {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
}

// A folder handle that is closed with its owner.
class Handle {
public:
    explicit Handle(int fd = -1) : fd_(fd) {}
    // A copy would close the same descriptor a second time, when the number may already belong to
    // another file.
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // Takes fd in place of the handle held (fd may be reached from it).
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// O_DIRECTORY and O_NOFOLLOW make the open fail on anything but a real folder, a link to a folder
// included; this covers only the last name of a path, hence the walk in OpenHolder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Lists a folder open as fd (which it takes over) the way List does.
bool ListHandle(int fd, std::vector<FolderEntry>& entries)
{
    DIR* dir = ::fdopendir(fd);
    // fdopendir takes the descriptor over only on success, after which closedir closes it; on
    // failure it is still ours to close.
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // An entry that cannot be examined, perhaps because it has just gone, stays in the list as
        // Other.
        const EntryKind kind =
            ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 ? KindOfMode(st.st_mode)
                                                                                : EntryKind::Other;
        entries.push_back({FileNameToAnsi(name), kind});
    }
    ::closedir(dir);
    return true;
}

void SortEntries(std::vector<FolderEntry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return CompareTextCI(a.Name, b.Name) < 0;
    });
}

} // namespace

LocalInstallationFiles::~LocalInstallationFiles()
{
    Release();
}

// Finds the open folder that holds path. With /opt/app as anchor, /opt/app/a/b.txt gives a
// descriptor of a and the name b.txt. On Reached the caller must close holder; Failed means the
// path lies under the anchor but could not be walked.
LocalInstallationFiles::Step LocalInstallationFiles::OpenHolder(const std::string& path, int& holder,
                                                               std::string& name) const
{
    if (anchorFd_ < 0)
        return Step::Outside;
    const std::string native = NativePath(path);
    if (native == anchor_) {
        holder = ::dup(anchorParentFd_);
        name = anchor_.substr(anchor_.rfind('/') + 1);
        return holder >= 0 ? Step::Reached : Step::Failed;
    }
    // The slash test keeps /opt/app2/x from passing as part of /opt/app, whose text it begins
    // with.
    if (native.size() <= anchor_.size() + 1 || native.compare(0, anchor_.size(), anchor_) != 0 ||
        native[anchor_.size()] != '/')
        return Step::Outside;
    // A duplicate is walked, because each step closes the descriptor before it and anchorFd_ has
    // to stay open.
    Handle current(::dup(anchorFd_));
    std::size_t start = anchor_.size() + 1;
    for (;;) {
        const std::size_t slash = native.find('/', start);
        const std::string part = native.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A ".." would climb out of the anchor. The descriptor test catches a failed dup or a
        // folder the previous round could not open.
        if (part.empty() || part == "." || part == ".." || current.get() < 0)
            return Step::Failed;
        if (slash == std::string::npos) {
            holder = current.release();
            name = part;
            return Step::Reached;
        }
        current.reset(::openat(current.get(), part.c_str(), kFolderFlags));
        start = slash + 1;
    }
}

// An empty result means outside the anchor and sends the caller on to its path call. A path inside
// that cannot be reached yields failed instead, so it is never retried by path. The descriptor
// given to reached is closed when it returns.
template <typename T, typename Reached>
std::optional<T> LocalInstallationFiles::AtHolder(const std::string& path, T failed, Reached reached) const
{
    int holder = -1;
    std::string name;
    switch (OpenHolder(path, holder, name)) {
    case Step::Failed:
        return failed;
    case Step::Reached: {
        Handle parent(holder);
        return reached(parent.get(), name, NativePath(path) == anchor_);
    }
    case Step::Outside:
        break;
    }
    return std::nullopt;
}

bool LocalInstallationFiles::List(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    // The condition tests whether there is an answer, not what it is: a false from inside the
    // anchor is returned too.
    if (const auto listed = AtHolder(folder, false, [&](int parent, const std::string& name, bool anchor) {
            const int fd = anchor ? ::dup(anchorFd_) : ::openat(parent, name.c_str(), kFolderFlags);
            if (fd < 0 || !ListHandle(fd, entries))
                return false;
            SortEntries(entries);
            return true;
        }))
        return *listed;
    std::error_code ec;
    fs::directory_iterator it(NativePath(folder), ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        entries.push_back({FileNameToAnsi(it->path().filename().string()),
                           typeError ? EntryKind::Other : KindOfStatus(status)});
    }
    // A failed increment turns the iterator into the end iterator, so only ec tells a broken
    // listing from a complete one. Entries read until then stay in the list, unsorted.
    if (ec)
        return false;
    SortEntries(entries);
    return true;
}

EntryKind LocalInstallationFiles::KindOf(const std::string& path)
{
    if (const auto kind = AtHolder(path, EntryKind::Missing, [&](int parent, const std::string& name, bool anchor) {
            struct stat st {};
            if (anchor)
                return ::fstat(anchorFd_, &st) == 0 ? KindOfMode(st.st_mode) : EntryKind::Other;
            // Only ENOENT shows that the name is absent; after other errors something may still be
            // there.
            if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
                return errno == ENOENT ? EntryKind::Missing : EntryKind::Other;
            return KindOfMode(st.st_mode);
        }))
        return *kind;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(NativePath(path), ec);
    // ec can be set for a path that does not exist as well, so not_found is let through to become
    // Missing.
    if (ec && status.type() != fs::file_type::not_found)
        return EntryKind::Other;
    return KindOfStatus(status);
}

bool LocalInstallationFiles::RemoveFile(const std::string& path)
{
    // The anchor is a folder and is refused here; without AT_REMOVEDIR unlinkat does not remove
    // folders below it either.
    if (const auto removed = AtHolder(path, false, [](int parent, const std::string& name, bool anchor) {
            return !anchor && ::unlinkat(parent, name.c_str(), 0) == 0;
        }))
        return *removed;
    // unlink never follows a link and refuses folders.
    return ::unlink(NativePath(path).c_str()) == 0;
}

bool LocalInstallationFiles::RemoveFolder(const std::string& path)
{
    if (const auto removed = AtHolder(path, false, [&](int parent, const std::string& name, bool anchor) {
            // The folder held goes only while its name still leads to it.
            struct stat st {};
            // If the anchor was renamed and another folder took its name, the identities differ
            // and the newcomer stays.
            if (anchor && (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0
                           || IdentityOf(st) != anchorIdentity_))
                return false;
            return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0;
        }))
        return *removed;
    // rmdir refuses a link, even one to a folder.
    return ::rmdir(NativePath(path).c_str()) == 0;
}

// Removing an entry changes the folder that holds it, so write and search rights are asked of the
// folder.
bool LocalInstallationFiles::MayRemoveIn(const std::string& folder)
{
    // The rights of this process as the system weighs them (root's too), and
    // a file system mounted read-only.
    return ::faccessat(AT_FDCWD, NativePath(folder).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

std::string LocalInstallationFiles::Canonical(const std::string& path)
{
    // A NUL would end the name the system sees early: such a path names nothing.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return {};
    std::error_code ec;
    // The part of the path that exists is resolved and the rest is appended, so a missing target
    // still gets a result.
    const fs::path resolved = fs::weakly_canonical(NativePath(path), ec);
    if (ec)
        return {};
    std::string text = FileNameToAnsi(resolved.lexically_normal().string());
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool LocalInstallationFiles::Identify(const std::string& folder, FolderIdentity& identity)
{
    struct stat st {};
    // lstat does not follow a link in the last place, so a link to a folder is refused and
    // identity stays as it was.
    if (::lstat(NativePath(folder).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    identity = IdentityOf(st);
    return true;
}

bool LocalInstallationFiles::Anchor(const std::string& folder, const FolderIdentity& expected)
{
    // The old anchor goes first, so after a failure none is held and the methods work by path.
    Release();
    std::string native = NativePath(folder);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos || native.size() < 2)
        return false;
    // /opt/app splits into /opt and app, and /opt into / and opt; the root has no name in a parent
    // and was refused above.
    const std::string parentPath = slash == 0 ? std::string("/") : native.substr(0, slash);
    Handle parent(::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (parent.get() < 0)
        return false;
    Handle held(::openat(parent.get(), native.c_str() + slash + 1, kFolderFlags));
    struct stat st {};
    // The identity is read from the open descriptor, so the folder compared is the very one that
    // is then held.
    if (held.get() < 0 || ::fstat(held.get(), &st) != 0 || IdentityOf(st) != expected)
        return false;
    anchor_ = native;
    anchorIdentity_ = expected;
    // The members take the descriptors over only after all checks; on the earlier returns the
    // Handles close them.
    anchorFd_ = held.release();
    anchorParentFd_ = parent.release();
    return true;
}

// May be called repeatedly: -1 marks a closed descriptor, and also makes OpenHolder answer
// Outside.
void LocalInstallationFiles::Release()
{
    for (int* fd : {&anchorFd_, &anchorParentFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    anchor_.clear();
}
