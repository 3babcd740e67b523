/*
 * Looks up, makes, copies, deletes and searches files and folders by path, and works out the
 * user's folders and the kind of drive a path lies on. Paths go through NativePath on their way to
 * the system, and names it gives come back through FileNameToAnsi. Operations that fail leave
 * their error for GetLastOSError, mostly by way of Fail. A search is read whole by FindFirst and
 * handed out by FindNext from a shared state. The settings that replace the program's path, the
 * drive lookup and the sys folder share one mutex.
 */
#include "platform/Files.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/FileSteps.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

// The sorted result of one search and the index of the hit FindNext gives next. Records hold it by
// shared pointer, so a copied record shares the position: advancing one advances the other.
struct FileSearchState {
    std::vector<TSearchRec> hits;
    size_t next = 0;
};

namespace {

// Returns false so that a caller can report and leave in one statement. The error comes in as a
// value, so errno is read before another call can change it.
bool Fail(int err)
{
    SetLastOSError(err);
    return false;
}

// Follows links, so a link that leads nowhere counts as not there. An empty path is refused before
// stat is asked.
bool StatPath(const std::string& path, struct stat& st)
{
    return !path.empty() && ::stat(NativePath(path).c_str(), &st) == 0;
}

std::string WithoutTrailingSlashes(std::string path)
{
    // The last character stays even if it is a slash, so "///" becomes "/" and not an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// "/a/b/" gives "/a", "/a" gives "/", and "a" gives an empty string. "/" gives itself, so a caller
// that climbs must also stop where the parent equals the path.
std::string ParentOf(const std::string& path)
{
    std::string p = WithoutTrailingSlashes(path);
    size_t slash = p.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : p.substr(0, slash);
}

// A leading dot in the name makes a file hidden. Read-only is judged by the owner's write bit
// alone, whoever runs the program.
int AttributesOf(const std::string& name, const struct stat& st)
{
    int attr = 0;
    if (S_ISDIR(st.st_mode))
        attr |= faDirectory;
    if (!name.empty() && name[0] == '.')
        attr |= faHidden;
    if (!(st.st_mode & S_IWUSR))
        attr |= faReadOnly;
    return attr;
}

TDateTime LocalDateTime(time_t t)
{
    struct tm parts {};
    ::localtime_r(&t, &parts);
    TDateTime date = 0, time = 0;
    // tm counts years from 1900 and months from 0. A leap second arrives as 60 and is cut to 59.
    TryEncodeDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, date);
    TryEncodeTime(parts.tm_hour, parts.tm_min, std::min(parts.tm_sec, 59), 0, time);
    return date + time;
}

std::string EnvText(const char* name)
{
    const char* value = std::getenv(name);
    return value ? FileNameToAnsi(value) : std::string();
}

// HOME comes first, then the home folder in the user database, then the root, so the result can
// always have "/name" appended.
std::string HomeFolder()
{
    std::string home = EnvText("HOME");
    if (!home.empty())
        return WithoutTrailingSlashes(home);
    if (const passwd* pw = ::getpwuid(::getuid()))
        return FileNameToAnsi(pw->pw_dir);
    return "/";
}

std::string ConfigFolder()
{
    std::string config = EnvText("XDG_CONFIG_HOME");
    // A relative value is passed over, since it would mean another folder after each change of the
    // current one.
    if (!config.empty() && config[0] == '/')
        return WithoutTrailingSlashes(config);
    return HomeFolder() + "/.config";
}

// An XDG user directory: the environment first, then the user's
// user-dirs.dirs, then the usual folder in the home folder.
std::string UserDirectory(const char* variable, const char* fallbackName)
{
    std::string value = EnvText(variable);
    if (!value.empty() && value[0] == '/')
        return WithoutTrailingSlashes(value);
    TStringList lines;
    if (lines.LoadFromFile(ConfigFolder() + "/user-dirs.dirs")) {
        // With HOME set to /home/u, the line XDG_DESKTOP_DIR="$HOME/Work" loses its prefix and
        // quotes and becomes /home/u/Work. Lines that do not begin with the name and "=" are
        // skipped, and so is a value that is not absolute in the end; the first usable line wins.
        const std::string prefix = std::string(variable) + "=";
        for (const std::string& line : lines.Lines()) {
            if (line.compare(0, prefix.size(), prefix) != 0)
                continue;
            std::string v = line.substr(prefix.size());
            if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
                v = v.substr(1, v.size() - 2);
            v = FileNameToAnsi(v); // the file holds the folder's name in the system's bytes
            if (v.compare(0, 5, "$HOME") == 0)
                v = HomeFolder() + v.substr(5);
            if (!v.empty() && v[0] == '/')
                return WithoutTrailingSlashes(v);
        }
    }
    return HomeFolder() + "/" + fallbackName;
}

// Guards the three settings below. Readers copy what they need under the lock and work on the
// copy.
std::mutex g_settingsMutex;
std::string g_programFile;
std::function<int(const std::string&)> g_driveTypeHook;
std::string g_sysFolder = "/sys";

} // namespace

// Anything that is not a folder counts, devices and pipes too, and a link counts as what it leads
// to. PlainFileExists is the stricter question.
bool FileExists(const std::string& path)
{
    struct stat st {};
    return StatPath(path, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

// Uses lstat, so a link is refused even where it leads to a regular file.
bool PlainFileExists(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat st {};
    // With a slash at the end, lstat would follow the link to its folder, so the slashes go first.
    return !path.empty() && ::lstat(NativePath(WithoutTrailingSlashes(path)).c_str(), &st) == 0
           && S_ISLNK(st.st_mode);
}

bool CreateDir(const std::string& path)
{
    if (path.empty())
        return Fail(ENOENT);
    if (disk::MakeFolder(NativePath(path), 0777) != 0)
        return Fail(errno);
    return true;
}

// Climbs to the nearest folder that exists, then makes the missing ones on the way back: with only
// /a there, /a/b/c makes /a/b and then /a/b/c. A relative path ends the climb at its first part,
// whose parent is empty.
bool ForceDirectories(const std::string& path)
{
    const std::string p = WithoutTrailingSlashes(path);
    if (p.empty())
        return Fail(ENOENT);
    if (DirectoryExists(p))
        return true;
    const std::string parent = ParentOf(p);
    if (!parent.empty() && parent != p && !ForceDirectories(parent))
        return false;
    // Another process may have made the folder since the check above; that counts as success, but
    // a file of that name does not.
    if (disk::MakeFolder(NativePath(p), 0777) != 0 && !(errno == EEXIST && DirectoryExists(p)))
        return Fail(errno);
    return true;
}

bool RemoveDir(const std::string& path)
{
    if (disk::RemoveFolder(NativePath(path)) != 0)
        return Fail(errno);
    return true;
}

bool DeleteFile(const std::string& path)
{
    // A link goes itself, whatever it leads to.
    if (!IsSymbolicLink(path) && DirectoryExists(path))
        return Fail(EISDIR);
    // DeleteAskedFiles relies on the error kept here: ENOENT tells it that the file was gone
    // already.
    if (disk::Remove(NativePath(path)) != 0)
        return Fail(errno);
    return true;
}

namespace {

// Copies the bytes from..to of in to the same place in out; 0 or the error.
int CopyRange(int in, int out, off_t from, off_t to)
{
    char buffer[65536];
    while (from < to) {
        // A range of 150000 bytes is read as 65536, 65536 and 18928.
        const size_t want = static_cast<size_t>(std::min<off_t>(to - from, sizeof buffer));
        const ssize_t n = ::pread(in, buffer, want, from);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0; // the file got shorter meanwhile
        // A write may take fewer bytes than it was given, so the rest is offered again at its own
        // offset until the whole slice is out.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = disk::WriteAt(out, buffer + done, static_cast<size_t>(n - done), from + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                return errno;
            done += w;
        }
        from += n;
    }
    return 0;
}

// Copies a file of size bytes: only the parts that hold data are written,
// so a sparse file (a hole of gigabytes that takes no room) stays sparse in
// the copy instead of filling the disk with zeros. 0 or the error.
int CopyData(int in, int out, off_t size)
{
    off_t position = 0;
    while (position < size) {
        // Each round finds the next stretch of data and the hole that ends it. In a file of 1 MiB
        // with data only in its first 4096 bytes, the first round copies 0 to 4096, and the second
        // gets ENXIO and stops.
        off_t data = ::lseek(in, position, SEEK_DATA);
        off_t hole = size;
        if (data < 0) {
            if (errno == ENXIO)
                break; // nothing but a hole up to the end
            if (errno != EINVAL && errno != EOPNOTSUPP)
                return errno;
            data = position; // a file system that knows no holes
        } else {
            hole = ::lseek(in, data, SEEK_HOLE);
            // The end is held to size, the length when the copy began. If the file grew and the
            // data found lies beyond it, the range is empty and the loop ends.
            if (hole < 0 || hole > size)
                hole = size;
        }
        if (const int err = CopyRange(in, out, data, hole))
            return err;
        position = hole;
    }
    // A hole at the end was never written, so this gives the copy its full length.
    return disk::Truncate(out, size) == 0 ? 0 : errno;
}

} // namespace

bool CopyFile(const std::string& source, const std::string& target, bool failIfExists)
{
    // Only a regular file is copied: a named pipe would block the open until
    // a writer comes, a device would never end.
    struct stat src {};
    const int in = OpenRegularFile(source, src);
    if (in < 0)
        return Fail(errno ? errno : ENOENT);
    struct stat dst {};
    // Where nothing may be replaced, lstat lets even a link that leads nowhere hold the name.
    // Otherwise links are followed, and MayReplace gives 0 or the error that refuses the target.
    if (failIfExists ? ::lstat(NativePath(target).c_str(), &dst) == 0 : StatPath(target, dst)) {
        const int refused = failIfExists ? EEXIST : MayReplace(ReplacedFile(NativePath(target)), dst);
        if (refused) {
            ::close(in);
            return Fail(refused);
        }
    }
    // A copy that must not replace a file takes the name only where none
    // is when it is complete: a file that appeared meanwhile stays.
    const std::string native = failIfExists ? NativePath(target) : ReplacedFile(NativePath(target));
    std::string tmp;
    // The bytes go to a temporary file first and take the target's name only when complete, so a
    // copy that fails midway leaves an existing target as it was.
    const int out = CreateTemporaryBeside(native, tmp);
    if (out < 0) {
        int err = errno;
        ::close(in);
        return Fail(err);
    }
    int err = CopyData(in, out, src.st_size);
    ::close(in);
    if (!err && ::fchmod(out, src.st_mode & 07777) != 0)
        err = errno;
    if (!err) {
        // The times are set after the data, because writing would move the modification time
        // again. Failing to set them does not fail the copy.
        const struct timespec times[2] = {src.st_atim, src.st_mtim};
        ::futimens(out, times);
        // Synced before the rename, so that after a crash the target's name does not lead to data
        // that never reached the disk.
        if (disk::Sync(out) != 0)
            err = errno;
    }
    // Closing can report a write error that came late, but an earlier error is the one kept.
    if (::close(out) != 0 && !err)
        err = errno;
    if (!err)
        err = failIfExists ? RenameWithoutReplacing(tmp, native) : disk::Rename(tmp, native) == 0 ? 0 : errno;
    if (err) {
        // The error is already in err, so whatever the removal does to errno does not hide why the
        // copy failed.
        disk::Remove(tmp);
        return Fail(err);
    }
    return true;
}

// Gives -1 on failure, since 0 is a valid answer: a visible, writable file. Slashes at the end are
// dropped first, so that "/a/.b/" still counts as hidden.
int FileGetAttr(const std::string& path)
{
    struct stat st {};
    if (!StatPath(path, st)) {
        SetLastOSError(errno ? errno : ENOENT);
        return -1;
    }
    return AttributesOf(ExtractFileName(WithoutTrailingSlashes(path)), st);
}

// Only faReadOnly has an effect. Setting it takes the write bits from everyone, 0664 becoming
// 0444; clearing it gives back the owner's alone, 0644, so the two do not undo each other. The
// mode is written only if it changes.
bool FileSetAttr(const std::string& path, int attributes)
{
    struct stat st {};
    if (!StatPath(path, st))
        return Fail(errno ? errno : ENOENT);
    mode_t mode = st.st_mode & 07777;
    if (attributes & faReadOnly)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (mode != (st.st_mode & 07777) && ::chmod(NativePath(path).c_str(), mode) != 0)
        return Fail(errno);
    return true;
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    std::string m = mask;
    if (m == "*.*" || m.empty())
        m = "*";
    // "name.*" stands for "name" with any extension or none.
    if (m.size() >= 2 && m.compare(m.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        m.erase(m.size() - 2);
    // starP and starN remember the last star and where in the name its match ends. On a mismatch
    // that star takes one more character and matching resumes behind it: for "*ab" and "aab", "a"
    // fits, "b" fails on the second "a", the star takes the first "a", and "ab" then fits. Earlier
    // stars need no second try.
    size_t n = 0, p = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < m.size() && m[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < m.size() && (m[p] == '?' || LowerCaseChar1252(m[p]) == LowerCaseChar1252(name[n]))) {
            ++p;
            ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the mask fits only if it is all stars.
    while (p < m.size() && m[p] == '*')
        ++p;
    return p == m.size();
}

// Returns 0 or the system's error. The folder is read to its end and closed here, so files made or
// deleted later do not change what FindNext gives, and deleting hits during the search is no
// problem for it.
int FindFirst(const std::string& pathAndMask, int attributes, TSearchRec& rec)
{
    FindClose(rec);
    std::string folder = ".";
    std::string mask = pathAndMask;
    const size_t slash = pathAndMask.find_last_of('/');
    if (slash != std::string::npos) {
        folder = slash == 0 ? std::string("/") : pathAndMask.substr(0, slash);
        mask = pathAndMask.substr(slash + 1);
    }
    DIR* dir = ::opendir(NativePath(folder).c_str());
    if (!dir) {
        int err = errno ? errno : ENOENT;
        SetLastOSError(err);
        return err;
    }
    auto state = std::make_shared<FileSearchState>();
    // Attributes the caller did not ask for exclude an entry; those asked for only admit it. With
    // 0, folders and dot files are left out; with faDirectory, folders come beside the files, not
    // instead of them. Read-only files are not filtered.
    const int excluded = ~attributes & (faHidden | faSysFile | faVolumeID | faDirectory);
    // Empty for the root, so that joining gives "/name" and not "//name".
    const std::string base = folder == "/" ? std::string() : folder;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = FileNameToAnsi(entry->d_name);
        if (name == "." || name == ".." || !MatchesMask(name, mask))
            continue;
        struct stat st {};
        if (!StatPath(base + "/" + name, st))
            continue; // a link that leads nowhere
        TSearchRec hit;
        hit.Name = name;
        hit.Attr = AttributesOf(name, st);
        if (hit.Attr & excluded)
            continue;
        hit.Size = S_ISDIR(st.st_mode) ? 0 : static_cast<int64_t>(st.st_size);
        hit.Time = LocalDateTime(st.st_mtime);
        state->hits.push_back(std::move(hit));
    }
    ::closedir(dir);
    // readdir gives no useful order. Names that compare equal here keep the order in which they
    // were read.
    std::stable_sort(state->hits.begin(), state->hits.end(),
                     [](const TSearchRec& a, const TSearchRec& b) { return CompareTextCI(a.Name, b.Name) < 0; });
    rec.State = state;
    return FindNext(rec);
}

// Copies the next hit into rec and returns 0. ENOENT marks the end, and also a record that was
// closed or never opened.
int FindNext(TSearchRec& rec)
{
    if (!rec.State || rec.State->next >= rec.State->hits.size()) {
        SetLastOSError(ENOENT);
        return ENOENT;
    }
    auto state = rec.State;
    const TSearchRec& hit = state->hits[state->next++];
    rec.Name = hit.Name;
    rec.Size = hit.Size;
    rec.Attr = hit.Attr;
    rec.Time = hit.Time;
    return 0;
}

void FindClose(TSearchRec& rec)
{
    rec.State.reset();
}

std::string GetCurrentDir()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return std::string();
    return FileNameToAnsi(buffer);
}

bool SetCurrentDir(const std::string& path)
{
    if (path.empty() || ::chdir(NativePath(path).c_str()) != 0)
        return Fail(path.empty() ? ENOENT : errno);
    return true;
}

std::string ProgramFilePath()
{
    {
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        if (!g_programFile.empty())
            return g_programFile;
    }
    char buffer[PATH_MAX];
    // readlink puts no zero at the end, so the text is built from the length it returns.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return std::string();
    return FileNameToAnsi(std::string_view(buffer, static_cast<size_t>(n)));
}

std::string ProgramFolder()
{
    return ExtractFilePath(ProgramFilePath());
}

void SetProgramFilePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_programFile = path;
}

// Keeps the last slash, so that path and name join again without one: "/a/b.txt" splits into "/a/"
// and "b.txt". Without a slash the result is empty.
std::string ExtractFilePath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ExtractFileName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileExt(const std::string& path)
{
    // Looks in the name alone, so a dot in a folder does not count: "/a.b/c" has no extension. The
    // dot belongs to the result, "c.tar.gz" gives ".gz", and ".profile" is all extension.
    const std::string name = ExtractFileName(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

namespace {
// Whether the block device of a file system says it can be removed: the
// device's own "removable" flag, or that of the disk a partition lies on.
bool IsRemovableDevice(dev_t device, const std::string& sysFolder)
{
    const std::string link = sysFolder + "/dev/block/" + std::to_string(major(device)) + ":" +
                             std::to_string(minor(device));
    char resolved[PATH_MAX];
    if (!::realpath(NativePath(link).c_str(), resolved))
        return false;
    std::string folder = FileNameToAnsi(resolved);
    // A partition's folder lies inside that of its disk and has no flag of its own, so a second
    // look one level up finds the disk's. A file system without a block device has no entry to
    // resolve and counts as not removable.
    for (int level = 0; level < 2 && !folder.empty(); ++level) {
        std::string flag;
        if (ReadWholeFile(folder + "/removable", flag))
            return !flag.empty() && flag[0] == '1';
        folder = ParentOf(folder);
    }
    return false;
}
} // namespace

int GetDriveType(const std::string& path)
{
    std::function<int(const std::string&)> hook;
    std::string sysFolder;
    {
        // Copied so that the hook runs without the lock; a hook that calls one of the setters
        // would otherwise wait for itself.
        std::lock_guard<std::mutex> lock(g_settingsMutex);
        hook = g_driveTypeHook;
        sysFolder = g_sysFolder;
    }
    if (hook)
        return hook(path);
    std::string p = path.empty() ? GetCurrentDir() : path;
    if (p[0] != '/')
        p = GetCurrentDir() + "/" + p;
    struct stat st {};
    // A path that does not exist yet is judged by its nearest existing ancestor, the drive it
    // would be made on. st then describes that ancestor, and its device is the one looked up at
    // the end.
    while (!StatPath(p, st)) {
        std::string parent = ParentOf(p);
        if (parent.empty() || parent == p)
            return DRIVE_NO_ROOT_DIR;
        p = parent;
    }
    struct statfs fs {};
    if (::statfs(NativePath(p).c_str(), &fs) != 0)
        return DRIVE_UNKNOWN;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
        return DRIVE_RAMDISK;
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42ul: // CIFS
    case 0xFE534D42ul: // SMB2
    case CODA_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case 0x6B414653ul: // AFS (kernel client)
    case V9FS_MAGIC:
    case 0x47504653ul: // GPFS
        return DRIVE_REMOTE;
    case ISOFS_SUPER_MAGIC:
    case 0x15013346ul: // UDF
        return DRIVE_CDROM;
    default:
        break;
    }
    return IsRemovableDevice(st.st_dev, sysFolder) ? DRIVE_REMOVABLE : DRIVE_FIXED;
}

// An empty hook brings back the real lookup.
void SetDriveTypeHook(std::function<int(const std::string&)> hook)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_driveTypeHook = std::move(hook);
}

void SetSysFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_settingsMutex);
    g_sysFolder = folder.empty() ? std::string("/sys") : folder;
}

bool GetSpecialFolderPath(SpecialFolder folder, bool create, std::string& path)
{
    std::string p;
    switch (folder) {
    case SpecialFolder::AppData:
        p = ConfigFolder();
        break;
    case SpecialFolder::Documents:
        p = UserDirectory("XDG_DOCUMENTS_DIR", "Documents");
        break;
    case SpecialFolder::Desktop:
        p = UserDirectory("XDG_DESKTOP_DIR", "Desktop");
        break;
    }
    // The outcome of making the folder is not looked at here; the check below decides, and path is
    // emptied if the folder is still not there.
    if (create && !DirectoryExists(p))
        ForceDirectories(p);
    if (!DirectoryExists(p)) {
        path.clear();
        return false;
    }
    path = p;
    return true;
}

std::string UserConfigFolder()
{
    return ConfigFolder();
}

std::string UserDataFolder()
{
    std::string data = EnvText("XDG_DATA_HOME");
    // As in ConfigFolder, only an absolute value is taken.
    if (!data.empty() && data[0] == '/')
        return WithoutTrailingSlashes(data);
    return HomeFolder() + "/.local/share";
}
