/*
 * Plans the removal of one installation and then carries it out. Planning resolves the recorded
 * paths, refuses folders that are or contain a forbidden one, and walks the install folder in a
 * dry run that only collects what would go. The removal takes that plan, anchors the folder by the
 * identity noted in it, repeats the same walk with real deletions, then handles the desktop parts
 * and last the registry keys. Both walks share one class and one list of shipped names, so they
 * choose entries by the same rules. The forbidden folders are checked during planning only, so a
 * plan must come from there before it is carried out.
 */
#include "uninstall/Removal.h"

#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "uninstall/InstallationFiles.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr const char* kRegistryPrefix = "Registry: HKEY_CURRENT_USER\\";

// Compares text only, so both paths must be resolved and carry no trailing '/'. The character
// after the common part decides: with outer "/opt/kelmo" (10 characters), "/opt/kelmo/doc" has '/'
// at index 10 and is inside, while "/opt/kelmo2" has '2' there and is not. The root needs its own
// case because it already ends in the '/' that is looked for.
bool IsSameOrInside(const std::string& path, const std::string& outer)
{
    if (outer == "/")
        return !path.empty() && path[0] == '/';
    return path == outer || (path.size() > outer.size() && path.compare(0, outer.size(), outer) == 0 &&
                             path[outer.size()] == '/');
}

// Protection reaches downwards: a protected folder covers all below it, but not the folders above.
// Those stay only because they are not empty as long as the protected one is in them.
bool IsProtected(const std::string& path, const std::vector<std::string>& protectedPaths)
{
    return std::any_of(protectedPaths.begin(), protectedPaths.end(),
                       [&](const std::string& p) { return IsSameOrInside(path, p); });
}

std::string Child(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string WithSlash(const std::string& folder)
{
    return AddTrailingBackslash(folder);
}

// Expects no trailing '/': "/opt/kelmo" gives "/opt", and "/opt" gives "/", whose only slash is at
// index 0.
std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A name as a folder listing gives it; anything else would leave the folder.
bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// An unset variable and a relative value both give an empty text, which the callers skip.
std::string EnvFolder(const char* variable)
{
    const char* value = std::getenv(variable);
    return value && value[0] == '/' ? std::string(value) : std::string();
}

// The personal folders of user-dirs.dirs ("$HOME/..." or full paths).
void AddUserDirs(const std::string& home, std::vector<std::string>& folders)
{
    TStringList lines;
    if (!lines.LoadFromFile(UserConfigFolder() + "/user-dirs.dirs"))
        return;
    for (const std::string& line : lines.Lines()) {
        const std::size_t equals = line.find('=');
        // Comment lines and other settings fail the prefix test; a line without '=' has no value
        // to take.
        if (line.compare(0, 4, "XDG_") != 0 || equals == std::string::npos)
            continue;
        // With home "/home/user", XDG_MUSIC_DIR="$HOME/Music" loses its quotes, then the five
        // characters of $HOME, and becomes "/home/user/Music". A value that is still not absolute
        // after this is dropped.
        std::string value = line.substr(equals + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        if (!value.empty() && value[0] == '/')
            folders.push_back(FileNameToAnsi(value));
    }
}

// What an installation puts into its folder: the program and the
// uninstaller, the shipped settings file, the picture the desktop link
// shows, and one folder of help pages with their style sheet per language.
// Everything else there was put there afterwards (parameter files saved
// beside the program, the user's notes and folders) and is the user's.
class InstallationContent {
public:
    // The names come from the registry, so one that is empty or holds a '/' is left out rather
    // than matched. "KelmoTools" adds "KelmoTools" and "KelmoTools.png"; a name given twice only
    // lengthens the search.
    explicit InstallationContent(const std::vector<std::string>& programNames)
    {
        files_ = {"Uninstall", "KelmoToolsSettings.ini"};
        for (const std::string& name : programNames) {
            if (IsPlainName(name)) {
                files_.push_back(name);
                files_.push_back(name + ".png");
            }
        }
    }

    // relative: the names leading from the install location to the entry.
    bool IsFile(const std::vector<std::string>& relative) const
    {
        // One name means an entry directly in the install folder, two names an entry in a help
        // folder. Deeper entries are never part of the installation. Names are compared with their
        // letter case.
        if (relative.size() == 1)
            return std::find(files_.begin(), files_.end(), relative[0]) != files_.end();
        if (relative.size() == 2 && IsFolder({relative[0]})) {
            const std::string& name = relative[1];
            // "help_" and ".html" take five characters each, so a length above 10 demands at least
            // one character between them: "help_index.html" passes, "help_.html" does not. Names
            // with control characters are taken for the user's.
            return name == "help.css" || (name.size() > 10 && name.compare(0, 5, "help_") == 0 &&
                                          name.compare(name.size() - 5, 5, ".html") == 0 &&
                                          std::none_of(name.begin(), name.end(), [](char c) {
                                              return static_cast<unsigned char>(c) < 0x20;
                                          }));
        }
        return false;
    }

    // Only directly below the install location: a "doc_english" inside "doc_german" has two names
    // in its path and is left alone.
    bool IsFolder(const std::vector<std::string>& relative) const
    {
        return relative.size() == 1 && (relative[0] == "doc_german" || relative[0] == "doc_english");
    }

private:
    std::vector<std::string> files_;
};

// One pass over a folder tree; in a dry run nothing is deleted and what would
// go is collected instead. With a content, only what it names goes; every
// other entry stays, unentered, and is named among what remains.
class TreeRemover {
public:
    // The file access, the protected paths, the list of what remains and the content are held by
    // reference or pointer, so they must outlive this object. Without a content, the mask and the
    // protected paths decide alone.
    TreeRemover(InstallationFiles& files, const std::vector<std::string>& protectedPaths, bool dryRun,
                RemovalLog log, std::vector<std::string>& remaining, const InstallationContent* content = nullptr)
        : files_(files), protected_(protectedPaths), dryRun_(dryRun), log_(std::move(log)), remaining_(remaining),
          content_(content)
    {
    }

    // The count covers files, links and folders of the whole branch. gone tells whether the folder
    // itself went or would go; if not, the folder above it cannot go either.
    struct Outcome {
        int count = 0;
        bool gone = false;
    };

    // Works from the bottom up: files and links of a folder, then each sub-folder through a
    // recursive call, then the folder itself, which can be removed only once it is empty. A
    // failure is noted among what remains and does not stop the walk, so one stubborn file keeps
    // its folders but not its neighbours.
    Outcome RemoveTree(const std::string& folder, const std::string& mask, bool recurse)
    {
        Outcome outcome;
        // A missing folder, a file or a link ends here with a count of 0 and without a mention, so
        // a link given as the top is not entered.
        if (files_.KindOf(folder) != EntryKind::Folder)
            return outcome;
        if (IsProtected(folder, protected_)) {
            remaining_.push_back(WithSlash(folder));
            return outcome;
        }
        // The dry run promises only what this user may remove: nothing in a
        // folder another user owns (an installation of the administrator),
        // or on a file system that takes no writes; such a folder stays
        // with all it holds.
        if (dryRun_ && !files_.MayRemoveIn(folder)) {
            remaining_.push_back(WithSlash(folder));
            return outcome;
        }
        std::vector<FolderEntry> entries;
        // An unreadable folder counts as one that stays. This flag decides only in the dry run;
        // the real run learns the same from whether the folder can be removed.
        bool everythingGoes = files_.List(folder, entries);
        // Files (and links, whatever they point to) first, then sub-folders.
        for (const FolderEntry& e : entries) {
            if (e.Kind == EntryKind::Folder)
                continue;
            // Entries that do not belong to the installation are named one by one, so the user
            // sees what is left. A shipped name does not help an entry that is neither file nor
            // link, such as a socket.
            if (content_ && IsPlainName(e.Name) &&
                (!content_->IsFile(Relative(e.Name)) || (e.Kind != EntryKind::File && e.Kind != EntryKind::Link))) {
                remaining_.push_back(Child(folder, e.Name));
                everythingGoes = false;
                continue;
            }
            if (!IsPlainName(e.Name) || e.Name[0] == '.' ||
                (e.Kind != EntryKind::File && e.Kind != EntryKind::Link) || !MatchesMask(e.Name, mask)) {
                everythingGoes = false; // hidden and special entries are not listed, so they stay
                continue;
            }
            const std::string path = Child(folder, e.Name);
            // A recorded path may name a single file, so protection is tested for each entry and
            // not just for folders.
            if (IsProtected(path, protected_)) {
                remaining_.push_back(path);
                everythingGoes = false;
            } else if (dryRun_) {
                ++outcome.count;
                ++fileCount_;
                // These paths let the planner ask afterwards whether the program file itself would
                // go.
                goneFiles_.push_back(path);
            } else if (files_.RemoveFile(path)) {
                Log(28, path);
                ++outcome.count;
                ++fileCount_;
            } else {
                remaining_.push_back(path);
                everythingGoes = false;
            }
        }
        for (const FolderEntry& e : entries) {
            if (e.Kind != EntryKind::Folder)
                continue;
            // Without recursion, a single sub-folder is enough to keep this folder, since it would
            // not be empty.
            if (!recurse || !IsPlainName(e.Name) || e.Name[0] == '.') {
                everythingGoes = false;
                continue;
            }
            const std::string path = Child(folder, e.Name);
            if (IsProtected(path, protected_) || (content_ && !content_->IsFolder(Relative(e.Name)))) {
                remaining_.push_back(WithSlash(path));
                everythingGoes = false;
                continue;
            }
            // The name must be on the stack during the call and off it afterwards, because the
            // content judges by the path from the top. Inside "doc_german", the entry "help.css"
            // is then asked for as {"doc_german", "help.css"}; without the push it would look like
            // a file of the top folder and stay.
            relative_.push_back(e.Name);
            const Outcome sub = RemoveTree(path, mask, recurse);
            relative_.pop_back();
            outcome.count += sub.count;
            everythingGoes = everythingGoes && sub.gone;
        }
        if (dryRun_) {
            // Removing a folder changes the folder above it, so that one must be writable too. For
            // sub-folders this was tested on the way down; for the top folder it is tested only
            // here.
            outcome.gone = everythingGoes && files_.MayRemoveIn(ParentFolder(folder));
            if (outcome.gone) {
                ++outcome.count;
                goneFolders_.push_back(folder);
            } else {
                remaining_.push_back(WithSlash(folder));
            }
        } else if (files_.RemoveFolder(folder)) {
            Log(28, WithSlash(folder));
            ++outcome.count;
            ++folderCount_;
            outcome.gone = true;
        } else {
            remaining_.push_back(WithSlash(folder));
        }
        return outcome;
    }

    // Files and links that went (or would go in a dry run), and folders that went.
    int FileCount() const { return fileCount_; }
    // In a dry run: whether the file or link at path would go.
    bool Goes(const std::string& path) const
    {
        return std::find(goneFiles_.begin(), goneFiles_.end(), path) != goneFiles_.end();
    }
    // Stays 0 in a dry run, which collects the folders in a list instead.
    int FolderCount() const { return folderCount_; }

    // The topmost folders of the branches that would go.
    std::vector<std::string> TopGoneFolders() const
    {
        std::vector<std::string> tops;
        for (const std::string& f : goneFolders_) {
            // If "/opt/kelmo" and "/opt/kelmo/doc_german" both go, only "/opt/kelmo/" is reported.
            // If a user's note keeps "/opt/kelmo", "doc_german" becomes a top of its own. The test
            // g != f is needed because a path counts as inside itself.
            const bool parentGoes = std::any_of(goneFolders_.begin(), goneFolders_.end(), [&](const std::string& g) {
                return g != f && IsSameOrInside(f, g);
            });
            if (!parentGoes)
                tops.push_back(WithSlash(f));
        }
        std::sort(tops.begin(), tops.end());
        return tops;
    }

private:
    // Works on a copy, so asking about an entry leaves the current position in the tree unchanged.
    std::vector<std::string> Relative(const std::string& name) const
    {
        std::vector<std::string> relative = relative_;
        relative.push_back(name);
        return relative;
    }

    void Log(int id, const std::string& detail)
    {
        // An empty log is allowed; the dry run passes one.
        if (log_)
            log_(id, detail);
    }

    InstallationFiles& files_;
    const std::vector<std::string>& protected_;
    bool dryRun_;
    RemovalLog log_;
    std::vector<std::string>& remaining_;
    int fileCount_ = 0;
    int folderCount_ = 0;
    std::vector<std::string> goneFolders_;
    std::vector<std::string> goneFiles_;
    const InstallationContent* content_;
    std::vector<std::string> relative_; // names from the tree's top to the folder at hand
};

// False also for a key that does not exist or does not open.
bool KeyHasSubKeys(const std::string& key)
{
    Registry registry(HKEY_CURRENT_USER);
    return registry.OpenKeyReadOnly("\\" + key) && registry.HasSubKeys();
}

bool KeyExists(const std::string& key)
{
    Registry registry(HKEY_CURRENT_USER);
    return registry.KeyExists("\\" + key);
}

std::string ProgramKey(const Installation& target)
{
    return std::string(kMakerKeyPath) + "\\" + target.Program;
}

// Whether the program has no other version than the target's.
bool IsLastVersion(const Installation& target)
{
    Registry registry(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly("\\" + ProgramKey(target)))
        return false;
    TStringList versions;
    registry.GetKeyNames(versions);
    // The one version left must be the target's. With "version325" and "version330" present,
    // removing either leaves the program key in use, so the answer is false.
    return versions.Count() == 1 && SameTextCI(versions[0], target.Version);
}

// Registry keys of the installation, deepest first, as the removal logs them.
int RemoveInstallationKeys(const Installation& target, const RemovalLog& log, std::vector<std::string>& remaining)
{
    int count = 0;
    // Called only after a deletion succeeded, so the count and the log lines always agree.
    auto deleted = [&](const std::string& key) {
        ++count;
        if (log)
            log(34, kRegistryPrefix + key);
    };
    const std::string& key = target.Key;
    {
        Registry registry(HKEY_CURRENT_USER);
        // The sub-keys are deleted one at a time so that each is counted and logged. Their names
        // are gathered first and the key is closed before the deleting starts, so the list does
        // not shift under the loop.
        if (registry.OpenKeyReadOnly("\\" + key) && registry.HasSubKeys()) {
            TStringList subKeys;
            registry.GetKeyNames(subKeys);
            registry.CloseKey();
            for (int i = 0; i < subKeys.Count(); ++i) {
                if (registry.DeleteKey("\\" + key + "\\" + subKeys[i]))
                    deleted(key + "\\" + subKeys[i]);
            }
        }
    }
    const std::string programKey = ProgramKey(target);
    Registry registry(HKEY_CURRENT_USER);
    if (registry.KeyExists("\\" + programKey) && registry.DeleteKey("\\" + programKey + "\\" + target.Version))
        deleted(programKey + "\\" + target.Version);
    // The program key goes only when no version is left below it; another installed version keeps
    // it. The maker's key is only asked for here, not deleted.
    if (registry.KeyExists("\\" + programKey) && !KeyHasSubKeys(programKey) &&
        registry.KeyExists(std::string("\\") + kMakerKeyPath) && registry.DeleteKey("\\" + programKey))
        deleted(programKey);
    // The outcome is judged by looking again, not by the results of the single deletions. A key
    // that was gone beforehand therefore also counts as removed in the log, while adding nothing
    // to the count.
    if (KeyExists(key))
        remaining.push_back(kRegistryPrefix + key);
    else if (log)
        log(33, key);
    return count;
}

} // namespace

// The list is used to refuse an install folder that equals one of these or contains one. A folder
// below them is fine: "/opt/kelmo" passes although "/opt" is listed, and "/usr" is refused. For
// the same reason "/" blocks only the root itself. It is built anew on each call from the
// environment and the user's settings.
std::vector<std::string> ForbiddenInstallFolders()
{
    std::vector<std::string> folders = {
        "/", "/bin", "/boot", "/dev", "/etc", "/home", "/lib", "/lib32", "/lib64", "/libx32", "/lost+found",
        "/media", "/mnt", "/opt", "/proc", "/root", "/run", "/sbin", "/snap", "/srv", "/sys", "/tmp", "/usr",
        "/var", "/usr/bin", "/usr/games", "/usr/include", "/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libx32",
        "/usr/libexec", "/usr/local", "/usr/local/bin", "/usr/local/etc", "/usr/local/games",
        "/usr/local/include", "/usr/local/lib", "/usr/local/sbin", "/usr/local/share", "/usr/local/src",
        "/usr/sbin", "/usr/share", "/usr/src", "/var/backups", "/var/cache", "/var/lib", "/var/local",
        "/var/log", "/var/mail", "/var/opt", "/var/spool", "/var/tmp"};
    std::string home = EnvFolder("HOME");
    // Without an absolute HOME, neither the usual personal folders nor those of user-dirs.dirs can
    // be formed, and both are left out.
    if (!home.empty()) {
        home = FileNameToAnsi(home);
        folders.push_back(home);
        for (const char* name : {"Desktop", "Documents", "Downloads", "Music", "Pictures", "Public", "Templates",
                                 "Videos", ".cache", ".config", ".local", ".local/bin", ".local/share",
                                 ".local/state"})
            folders.push_back(home + "/" + name);
        AddUserDirs(home, folders);
    }
    // The same folder may enter the list from several sources. That does no harm, as the planner
    // only runs through it.
    folders.push_back(UserConfigFolder());
    folders.push_back(UserDataFolder());
    for (const char* variable : {"XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR", "XDG_DOCUMENTS_DIR",
                                 "XDG_DESKTOP_DIR", "XDG_DOWNLOAD_DIR", "XDG_MUSIC_DIR", "XDG_PICTURES_DIR",
                                 "XDG_PUBLICSHARE_DIR", "XDG_TEMPLATES_DIR", "XDG_VIDEOS_DIR"}) {
        const std::string folder = EnvFolder(variable);
        if (!folder.empty())
            folders.push_back(FileNameToAnsi(folder));
    }
    std::string path;
    if (GetSpecialFolderPath(SpecialFolder::Documents, false, path))
        folders.push_back(path);
    if (GetSpecialFolderPath(SpecialFolder::Desktop, false, path))
        folders.push_back(path);
    folders.push_back(RegistryFolder());
    return folders;
}

// Deletes nothing. A refusal ends the planning at once, and RemoveInstallation then does nothing
// for that plan. A folder that is merely kept is milder: its contents are left alone, but the
// registry keys and desktop parts are still planned.
RemovalPlan PlanRemoval(const Installation& target, const InstallationRecord& record, InstallationFiles& files,
                        const std::vector<std::string>& forbiddenFolders)
{
    RemovalPlan plan;
    plan.Target = target;
    // Returns the plan as filled so far, so a refused plan may already hold the target, protected
    // paths and folder, but no list of what would go.
    auto refuse = [&](FolderRefusal why, const std::string& path) {
        plan.Refusal = why;
        plan.RefusedPath = path;
        return plan;
    };
    // All three paths are checked before any is used. An empty text among the protected paths
    // would protect every absolute path, since the test would then find '/' at index 0.
    for (const std::string* path : {&record.ProgPath, &record.ExportPath, &record.ProjectPath}) {
        if (!path->empty() && files.Canonical(*path).empty())
            return refuse(FolderRefusal::NotAFullPath, *path);
    }
    // The user's export and project folders may lie inside the install folder, so they are
    // protected from both the dry run and the real one.
    for (const std::string* path : {&record.ExportPath, &record.ProjectPath}) {
        if (!path->empty())
            plan.Protected.push_back(files.Canonical(*path));
    }
    if (!record.ProgPath.empty()) {
        plan.Folder = files.Canonical(record.ProgPath);
        // The identity is taken now and compared again when the removal starts, so that a folder
        // swapped in the meantime is noticed.
        plan.FolderExists = files.Identify(plan.Folder, plan.FolderId);
        if (plan.FolderExists) {
            for (const std::string& forbidden : forbiddenFolders) {
                // Forbidden folders are resolved like the install folder, because some may be
                // links themselves; "/bin" often leads to "/usr/bin". One that does not resolve is
                // skipped.
                const std::string resolved = files.Canonical(forbidden);
                if (!resolved.empty() && IsSameOrInside(resolved, plan.Folder))
                    return refuse(FolderRefusal::ProtectedFolder, record.ProgPath);
            }
            // One regular file under the key's name or the recorded name is enough. A link of that
            // name does not count, nor does a folder.
            bool holdsProgram = false;
            for (const std::string* name : {&target.Program, &record.ProgName}) {
                if (IsPlainName(*name) && files.KindOf(Child(plan.Folder, *name)) == EntryKind::File)
                    holdsProgram = true;
            }
            if (!holdsProgram) {
                // Not the program's folder (any more): nothing in it is
                // touched, but the record that names it goes.
                plan.FolderKept = FolderRefusal::ProgramMissing;
                plan.RefusedPath = record.ProgPath;
                plan.Kept.push_back(WithSlash(plan.Folder));
            }
        }
    }

    // The paths the program file may have, also where the folder is gone or
    // holds no program any more: what of the desktop starts them starts
    // nothing once the program is not there.
    if (!record.ProgPath.empty()) {
        plan.ProgramNames = {target.Program, record.ProgName};
        for (const std::string& name : plan.ProgramNames) {
            if (!IsPlainName(name))
                continue;
            // Both spellings are kept, as a desktop entry may use either. With "/opt/tools" being
            // a link to "/srv/tools", this gives "/opt/tools/KelmoTools" and
            // "/srv/tools/KelmoTools"; without a link both are equal and are stored once.
            for (const std::string& folder : {WithSlash(record.ProgPath), WithSlash(plan.Folder)}) {
                const std::string program = folder + name;
                if (std::find(plan.ProgramFiles.begin(), plan.ProgramFiles.end(), program) == plan.ProgramFiles.end())
                    plan.ProgramFiles.push_back(program);
            }
        }
    }

    bool programStays = false;
    if (plan.FolderExists && plan.FolderKept == FolderRefusal::None) {
        const InstallationContent content(plan.ProgramNames);
        std::vector<std::string> kept;
        TreeRemover dry(files, plan.Protected, true, RemovalLog(), kept, &content);
        dry.RemoveTree(plan.Folder, "*.*", true);
        plan.Folders = dry.TopGoneFolders();
        plan.FileCount = dry.FileCount();
        plan.Kept = kept;
        for (const std::string& name : plan.ProgramNames) {
            const std::string program = Child(plan.Folder, name);
            // The program can be present and yet not go, for example when it lies in a protected
            // path or in a folder this user may not write to.
            if (IsPlainName(name) && files.KindOf(program) == EntryKind::File && !dry.Goes(program))
                programStays = true;
        }
    }
    if (KeyExists(target.Key)) {
        plan.RegistryKeys.push_back("HKEY_CURRENT_USER\\" + target.Key);
        // The program key is announced only if this is its last version, matching the later
        // removal, which drops that key once it has no versions.
        if (IsLastVersion(target))
            plan.RegistryKeys.push_back("HKEY_CURRENT_USER\\" + ProgramKey(target));
    }
    if (!plan.ProgramFiles.empty()) {
        plan.Desktop = FindDesktopIntegration(plan.ProgramFiles, plan.ProgramNames);
        if (programStays) {
            // It still starts the program that stays: it stays too.
            for (const std::string& part : DesktopIntegrationParts(plan.Desktop))
                plan.Kept.push_back(part);
        } else {
            // The dry run's number covers only the install folder, so the desktop files are added
            // to it.
            plan.FileCount += plan.Desktop.FileCount();
            for (const std::string& key : plan.Desktop.ClassesKeys)
                plan.RegistryKeys.push_back("HKEY_CLASSES_ROOT" + key);
        }
    }
    return plan;
}

// Removes by mask and protected paths alone, without a list of shipped names, so the users' own
// files go as well if they match. It does not anchor the folder. The result counts files, links
// and folders together.
int DeleteDirectoryTree(const std::string& folder, const std::string& mask,
                        const std::vector<std::string>& protectedPaths, bool recurse,
                        InstallationFiles& files, const RemovalLog& log, std::vector<std::string>& remaining)
{
    TreeRemover remover(files, protectedPaths, false, log, remaining);
    return remover.RemoveTree(folder, mask, recurse).count;
}

// The order matters: the program file must have been dealt with before the desktop parts are
// judged, and the keys that record the installation go last.
RemovalResult RemoveInstallation(const RemovalPlan& plan, InstallationFiles& files, const RemovalLog& log)
{
    RemovalResult result;
    if (plan.Refusal != FolderRefusal::None)
        return result;
    if (plan.FolderExists && plan.FolderKept == FolderRefusal::None) {
        // The folder is no longer the one that was planned. Everything stops here, with the
        // registry and desktop still untouched, and Changed tells the caller that a new plan is
        // needed.
        if (!files.Anchor(plan.Folder, plan.FolderId)) {
            result.Changed = true;
            return result;
        }
        // Built from the names stored in the plan, so this pass recognises the same files as the
        // dry run did.
        const InstallationContent content(plan.ProgramNames);
        TreeRemover remover(files, plan.Protected, false, log, result.Remaining, &content);
        remover.RemoveTree(plan.Folder, "*.*", true);
        // The anchor must last until the tree walk is over, since it is what keeps each step of
        // the walk within the planned folder.
        files.Release();
        result.Files = remover.FileCount();
        result.Folders = remover.FolderCount();
    } else if (!plan.Folder.empty()) {
        result.Remaining.push_back(WithSlash(plan.Folder));
    }
    // With the program gone (now or before), what of the desktop starts it
    // goes too; while the program stays, so does that, and it is named.
    // Looked up again: it may have changed since the question.
    if (!plan.ProgramFiles.empty()) {
        const DesktopIntegration found = FindDesktopIntegration(plan.ProgramFiles, plan.ProgramNames);
        // Looks at the disk and not at the counts, because a deletion may have failed. A single
        // file left under any of the possible paths means that the program stays.
        const bool programGone = std::none_of(plan.ProgramFiles.begin(), plan.ProgramFiles.end(),
                                              [](const std::string& program) { return FileExists(program); });
        if (programGone) {
            const DesktopRemoval desktop = RemoveDesktopIntegration(found, log);
            result.Files += desktop.Files;
            result.Keys += desktop.Keys;
            result.Remaining.insert(result.Remaining.end(), desktop.Remaining.begin(), desktop.Remaining.end());
        } else {
            const std::vector<std::string> parts = DesktopIntegrationParts(found);
            result.Remaining.insert(result.Remaining.end(), parts.begin(), parts.end());
        }
    }
    // Runs even if files or folders remained, so the installation's record goes although its
    // folder may still stand.
    result.Keys += RemoveInstallationKeys(plan.Target, log, result.Remaining);
    // Files include those of the desktop, and Keys include the desktop's keys: 8 files, 2 folders
    // and 5 keys give 15.
    result.Count = result.Files + result.Folders + result.Keys;
    return result;
}
