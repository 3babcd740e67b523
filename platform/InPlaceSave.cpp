#include "platform/InPlaceSave.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/FileSteps.h"
#include "platform/MessagePulse.h"
#include "platform/SystemReason.h"

#include <algorithm>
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

// The first line of a kept copy; the second holds the length of the file's
// name, the sizes of the old and the new content and the new content's
// hash, the third the file's name; the old content follows.
constexpr std::string_view kKeptMark = "KelmoTools: old content of a file saved into itself\n";
constexpr std::string_view kKeptSuffix = ".old";
constexpr std::string_view kNoteSuffix = ".set";
constexpr std::string_view kKeptInfix = ".kelmo-";
// The first line of a note of files swapped into place together; then the
// number of files, and for each a line of the lengths of its name and its
// temporary name, its new content's size and hash and whether it is new,
// followed by the two names on lines of their own; "end" closes it.
constexpr std::string_view kNoteMark = "KelmoTools: files swapped into place together\n";

uint64_t HashOf(std::string_view data)
{
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : data)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The name of the copy that keeps target's old content: the file's own
// name (cut short) for a user who comes across it, and the hash of its
// whole path, so that a save or an opening of the file finds it in each
// keeping folder without a search.
std::string KeptName(const std::string& target, std::string_view suffix = kKeptSuffix)
{
    std::string name = target.substr(target.find_last_of('/') + 1);
    if (name.size() > 80)
        name.resize(80);
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016" PRIx64, HashOf(target));
    return name + std::string(kKeptInfix) + hash + std::string(suffix);
}

bool IsKeptName(std::string_view name, std::string_view suffix = kKeptSuffix)
{
    const size_t tail = kKeptInfix.size() + 16 + suffix.size();
    if (name.size() <= tail || name.substr(name.size() - suffix.size()) != suffix
        || name.substr(name.size() - tail, kKeptInfix.size()) != kKeptInfix)
        return false;
    const std::string_view hash = name.substr(name.size() - tail + kKeptInfix.size(), 16);
    return std::all_of(hash.begin(), hash.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// Reads the rest of fd; 0 or the error number.
int ReadAll(int fd, std::string& out)
{
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        out.append(buffer, static_cast<size_t>(n));
    }
}

// Reads the regular file at nativePath whole; 0 or the error number.
int ReadRegular(const std::string& nativePath, std::string& out)
{
    struct stat st {};
    const int fd = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    int err = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (!err) {
        out.reserve(static_cast<size_t>(st.st_size));
        err = ReadAll(fd, out);
    }
    ::close(fd);
    return err;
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

// Writes data into the file at target itself, so that its owner, group,
// permissions, access list and links stay: room for it is reserved first
// where the file system can, so that a full disk or a quota refuses before
// anything changes. 0, or the error number; touched tells whether the file
// was changed before the error.
int WriteInto(const std::string& target, const std::string& data, bool& touched)
{
    touched = false;
    struct stat st {};
    const int fd = OpenRegularFileToWrite(target, st);
    if (fd < 0)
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
    if (::close(fd) != 0 && !err)
        err = errno;
    return err;
}

// A copy of a file's old content, open and locked while its save runs: a
// lock that no one holds marks the copy of a save that was cut short.
struct Kept {
    std::string path;
    int fd = -1;
};

// Writes pieces as the file name in the first keeping folder that takes it
// whole: made (only where no file has the name), written and synced, the
// folder synced after it. A folder that cannot make it or take its bytes
// is left, its partial file removed, and the next one tried. 0 with kept
// open and locked, or the first folder's reason with that folder in where.
int KeepInFolder(const std::string& name, const std::vector<std::string_view>& pieces, Kept& kept,
                 std::string& where)
{
    int firstError = 0;
    for (const std::string& folder : KeepingFolders()) {
        const std::string path = folder + "/" + name;
        const int fd = disk::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
        int err = fd < 0 ? errno : 0;
        if (!err) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            for (const std::string_view piece : pieces)
                if (!err)
                    err = WriteAll(fd, piece);
            if (!err && disk::Sync(fd) != 0)
                err = errno;
            if (!err)
                err = SyncFolder(folder);
            if (!err) {
                kept = {path, fd};
                return 0;
            }
            ::close(fd);
            disk::Remove(path);
        }
        if (!firstError) {
            firstError = err;
            where = folder;
        }
    }
    return firstError;
}

// Keeps old, the content of target, with what tells a later look whether
// the new content (data) arrived whole.
int KeepOld(const std::string& target, std::string_view old, std::string_view data, Kept& kept, std::string& where)
{
    char sizes[96];
    std::snprintf(sizes, sizeof sizes, "%zu %zu %zu %016" PRIx64 "\n", target.size(), old.size(), data.size(),
                  HashOf(data));
    const std::string head = std::string(kKeptMark) + sizes + target + "\n";
    return KeepInFolder(KeptName(target), {head, old}, kept, where);
}

// The copies of target's old content that lie in the keeping folders.
std::vector<std::string> KeptCopiesOf(const std::string& target)
{
    std::vector<std::string> found;
    const std::string name = KeptName(target);
    for (const std::string& folder : KeepingFolders()) {
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) == 0)
            found.push_back(folder + "/" + name);
    }
    return found;
}

// Opens what a save left at path (a kept copy or a note) and reads it into
// content: only a file of this user's that no running save holds (locked
// now, until the descriptor closes). The descriptor, or -1.
int OpenLeftBehind(const std::string& path, std::string& content)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid()
        && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ReadAll(fd, content) == 0)
        return fd;
    ::close(fd);
    return -1;
}

// Recovers from the copy at path (see RecoverInterruptedSaves); only the
// copy of target where that is given. Adds what a user is to be told.
void RecoverFrom(const std::string& path, const std::string& target, std::vector<InterruptedSave>& told)
{
    std::string copy;
    const int fd = OpenLeftBehind(path, copy);
    if (fd < 0)
        return;
    size_t nameSize = 0, oldSize = 0, newSize = 0;
    uint64_t newHash = 0;
    int used = 0;
    const bool marked = copy.compare(0, kKeptMark.size(), kKeptMark) == 0
                        && std::sscanf(copy.c_str() + kKeptMark.size(), "%zu %zu %zu %" SCNx64 "\n%n", &nameSize,
                                       &oldSize, &newSize, &newHash, &used)
                               == 4
                        && used > 0;
    const size_t nameAt = kKeptMark.size() + static_cast<size_t>(used);
    const bool whole = marked && nameSize < copy.size() && copy.size() - nameSize > nameAt
                       && copy.size() - nameAt - nameSize - 1 == oldSize && copy[nameAt + nameSize] == '\n';
    if (!whole) {
        // A copy cut short: its save never touched the file.
        disk::Remove(path);
        ::close(fd);
        return;
    }
    const std::string file = copy.substr(nameAt, nameSize);
    if (!target.empty() && file != target) {
        ::close(fd);
        return;
    }
    const std::string_view old = std::string_view(copy).substr(nameAt + nameSize + 1);
    std::string now;
    int err = ReadRegular(file, now);
    if (!err && now.size() == newSize && HashOf(now) == newHash) {
        // The new content arrived whole; only the copy was left.
        disk::Remove(path);
        ::close(fd);
        return;
    }
    bool touched = false;
    if (!err && now != old)
        err = WriteInto(file, std::string(old), touched);
    if (!err)
        disk::Remove(path);
    ::close(fd);
    told.push_back({FileNameToAnsi(file), err ? FileNameToAnsi(path) : std::string(), err});
}

// Swaps back the files that the note at path names, where the swaps it
// stands for were cut short (SwapNote); only a note that names target,
// where that is given. Adds what a user is to be told.
void RecoverSwapsFrom(const std::string& path, const std::string& target, std::vector<InterruptedSave>& told)
{
    std::string note;
    const int fd = OpenLeftBehind(path, note);
    if (fd < 0)
        return;
    struct Entry {
        std::string target, temporary;
        size_t size = 0;
        uint64_t hash = 0;
        bool fresh = false;
    };
    std::vector<Entry> entries;
    size_t at = kNoteMark.size();
    bool whole = note.compare(0, kNoteMark.size(), kNoteMark) == 0;
    size_t count = 0;
    int used = 0;
    whole = whole && std::sscanf(note.c_str() + at, "%zu\n%n", &count, &used) == 1 && used > 0;
    at += static_cast<size_t>(used);
    for (size_t i = 0; whole && i < count; ++i) {
        Entry entry;
        size_t targetSize = 0, temporarySize = 0;
        int fresh = 0;
        used = 0;
        whole = std::sscanf(note.c_str() + at, "%zu %zu %zu %" SCNx64 " %d\n%n", &targetSize, &temporarySize,
                            &entry.size, &entry.hash, &fresh, &used)
                    == 5
                && used > 0;
        at += static_cast<size_t>(used);
        whole = whole && at + targetSize + temporarySize + 2 <= note.size();
        if (whole) {
            entry.target = note.substr(at, targetSize);
            entry.temporary = note.substr(at + targetSize + 1, temporarySize);
            entry.fresh = fresh != 0;
            at += targetSize + temporarySize + 2;
            entries.push_back(std::move(entry));
        }
    }
    whole = whole && note.compare(at, std::string::npos, "end\n") == 0;
    if (!whole) {
        // A note cut short: no swap had begun.
        disk::Remove(path);
        ::close(fd);
        return;
    }
    if (!target.empty()
        && std::none_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.target == target; })) {
        ::close(fd);
        return;
    }
    bool allBack = true;
    for (const Entry& entry : entries) {
        struct stat waiting {};
        const bool stillWaiting = ::lstat(entry.temporary.c_str(), &waiting) == 0;
        int err = 0;
        bool changed = false;
        if (entry.fresh) {
            // A new file goes again where it was renamed into place.
            if (stillWaiting)
                disk::Remove(entry.temporary);
            else if (::lstat(entry.target.c_str(), &waiting) == 0) {
                changed = true;
                err = disk::Remove(entry.target) == 0 ? 0 : errno;
            }
        } else if (stillWaiting) {
            std::string content;
            err = ReadRegular(entry.temporary, content);
            if (!err && content.size() == entry.size && HashOf(content) == entry.hash) {
                disk::Remove(entry.temporary); // never swapped
            } else if (!err) {
                // Its old content lies under the temporary name: swapped back.
                changed = true;
                err = disk::Exchange(entry.temporary, entry.target) == 0 ? 0 : errno;
                if (!err)
                    disk::Remove(entry.temporary);
            }
        }
        if (changed || err)
            told.push_back({FileNameToAnsi(entry.target), err ? FileNameToAnsi(entry.temporary) : std::string(), err});
        allBack = allBack && !err;
    }
    if (allBack)
        disk::Remove(path);
    ::close(fd);
}

// What saves left in the keeping folders under a kept name with suffix:
// the copies of old content (kKeptSuffix) or the notes of files swapped
// together (kNoteSuffix), the folders in their order.
std::vector<std::string> LeftInKeepingFolders(std::string_view suffix)
{
    std::vector<std::string> found;
    for (const std::string& folder : KeepingFolders()) {
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir))
            if (IsKeptName(entry->d_name, suffix))
                found.push_back(folder + "/" + entry->d_name);
        ::closedir(dir);
    }
    return found;
}

// RecoverInterruptedSaves of one file (a file-system name, links followed).
std::vector<InterruptedSave> RecoverCopiesOf(const std::string& target)
{
    std::vector<InterruptedSave> told;
    for (const std::string& path : KeptCopiesOf(target))
        RecoverFrom(path, target, told);
    return told;
}

} // namespace

int WriteIntoKeepingOld(const std::string& target, const std::string& data, bool& whole, std::string* where)
{
    whole = true;
    // A copy that a save of this file cut short left: its old content goes
    // back first, so that the copy kept now is of a whole file.
    if (!KeptCopiesOf(target).empty()) {
        RecoverCopiesOf(target);
        if (!KeptCopiesOf(target).empty())
            return EBUSY; // another save of it runs, or its old content could not go back
    }
    std::string old;
    if (const int err = ReadRegular(target, old))
        return err;
    Kept kept;
    std::string folder;
    if (const int err = KeepOld(target, old, data, kept, folder)) {
        if (where)
            *where = FileNameToAnsi(folder);
        return err;
    }
    bool touched = false;
    const int err = WriteInto(target, data, touched);
    // A file that could not take the new content whole gets the old back;
    // where even that fails, the copy stays for the next start.
    if (err && touched && WriteInto(target, old, touched) != 0) {
        whole = false;
        ::close(kept.fd);
        return err;
    }
    disk::Remove(kept.path);
    ::close(kept.fd);
    return err;
}

std::vector<InterruptedSave> RecoverInterruptedSaves(const std::string& ansiFile)
{
    std::vector<InterruptedSave> told;
    if (!ansiFile.empty()) {
        // The swaps first: the old content of a file swapped lies beside it
        // under a temporary name until it goes back.
        const std::string target = ReplacedFile(NativePath(ansiFile));
        for (const std::string& note : LeftInKeepingFolders(kNoteSuffix))
            RecoverSwapsFrom(note, target, told);
        RemoveLeftTemporaries(target);
        for (InterruptedSave& save : RecoverCopiesOf(target))
            told.push_back(std::move(save));
        return told;
    }
    for (const std::string& note : LeftInKeepingFolders(kNoteSuffix))
        RecoverSwapsFrom(note, {}, told);
    for (const std::string& copy : LeftInKeepingFolders(kKeptSuffix))
        RecoverFrom(copy, {}, told);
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
    const std::string name = KeptName(files.front().target, kNoteSuffix);
    std::vector<InterruptedSave> ignored;
    for (const std::string& folder : KeepingFolders())
        RecoverSwapsFrom(folder + "/" + name, {}, ignored);
    std::string text(kNoteMark);
    text += std::to_string(files.size()) + "\n";
    for (const SwappedFile& file : files) {
        char sizes[128];
        std::snprintf(sizes, sizeof sizes, "%zu %zu %zu %016" PRIx64 " %d\n", file.target.size(),
                      file.temporary.size(), file.data.size(), HashOf(file.data), file.fresh ? 1 : 0);
        text += sizes + file.target + "\n" + file.temporary + "\n";
    }
    text += "end\n";
    Kept kept;
    std::string where;
    if (const int err = KeepInFolder(name, {text}, kept, where))
        return err;
    path_ = kept.path;
    fd_ = kept.fd;
    return 0;
}

void SwapNote::Done()
{
    if (!path_.empty())
        disk::Remove(path_);
    path_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

std::string InterruptedSaveText(const InterruptedSave& save)
{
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
