// Reading and writing a report folder: root.rpt with its resource files.
#include "reports/Report.h"

#include "data/QelDatei.h"
#include "modules/BasisDefs.h"
#include "modules/FolderHelpers.h"
#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/FileSteps.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/StoredDate.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"
#include "reports/ElementNumbers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The largest root.rpt read: 9999 element lines of some 25 KB each.
constexpr long long MaxRootBytes = 256LL << 20;

// What a save keeps in its buffer besides the report's files (see the
// replacement of files in the report folder below): the journal of files
// being replaced, the folder of the former files kept meanwhile, and the
// marker of a save under way.
constexpr const char* JournalName = "replacing.lst";
constexpr const char* KeptFolderName = "replaced";
// Every save marks its buffer while it writes it: the marker names the
// report folder before the save and the folder it is to become, and goes
// with the buffer when that takes the folder's place, until the former
// folder is gone. A buffer or a report folder found with it belongs to a
// save that did not finish.
constexpr const char* SavingName = "saving.lst";

// The files a save writes: root.rpt and "resource", four digits and a
// resource extension. Only these are ever deleted from a report folder.
bool IsOwnFileName(const std::string& name)
{
    if (name == CReport::RootFileName)
        return true;
    for (int kind : {rekPlot2D, rekDiagram, rekTable, rekPlot3D})
        if (IsResourceFileName(name, kind))
            return true;
    return false;
}

// The name a temporary file or folder was made for: "<name>.tmp" and six
// letters or digits, as the file layer makes them while it writes a file
// of that name. Empty for any other name.
std::string TemporaryTarget(const std::string& name)
{
    constexpr std::size_t suffix = 10; // ".tmp" and six letters or digits
    if (name.size() <= suffix || name.compare(name.size() - suffix, 4, ".tmp") != 0
        || !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return {};
    return name.substr(0, name.size() - suffix);
}

// A file a write of one of those names left when it was interrupted.
bool IsOwnTemporaryName(const std::string& name)
{
    const std::string written = TemporaryTarget(name);
    return IsOwnFileName(written) || written == SavingName || written == JournalName;
}

// The entries of a folder (names as the file system gives them), without
// following links.
struct FolderEntry {
    std::string name;
    bool plainOrLink = false; // a file or a link, never a folder
};
std::vector<FolderEntry> Entries(const std::string& folder)
{
    std::vector<FolderEntry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        entries.push_back({it->path().filename().string(),
                           fs::is_regular_file(status) || fs::is_symlink(status)});
    }
    return entries;
}

// Whether every entry of the folder is one of the given files (a plain
// file each, no link, no folder).
bool HoldsOnly(const std::string& folder, const std::set<std::string>& files)
{
    for (const FolderEntry& entry : Entries(folder))
        if (!files.count(entry.name) || !PlainFileExists(AddTrailingBackslash(folder) + entry.name))
            return false;
    return true;
}

// Deletes the named files of the report from the folder (a link itself,
// never what it points to), root.rpt first: while it cannot go, the folder
// stays a whole report and nothing else of it goes. What could not be
// deleted goes into left, the system's reason of the first such file into
// reason.
void RemoveReportFiles(const std::string& folder, std::vector<std::string> names, std::vector<std::string>& left,
                       int& reason)
{
    std::stable_partition(names.begin(), names.end(),
                          [](const std::string& name) { return name == CReport::RootFileName; });
    // Deleting big files takes the file system a while: it goes on beside
    // the window, which keeps answering.
    RunWhileAnswering([&] {
        for (const std::string& name : names) {
            const std::string path = AddTrailingBackslash(folder) + name;
            if (DeleteFile(path) || GetLastOSError() == ENOENT)
                continue;
            if (!reason)
                reason = GetLastOSError();
            left.push_back(path);
            if (name == CReport::RootFileName)
                return;
        }
    });
}

// Deletes those of the files that are plain files in the folder (a link of
// such a name is not the report's and stays), except those named in keep,
// as RemoveReportFiles does.
void RemoveFiles(const std::string& folder, const std::set<std::string>& files, std::vector<std::string>& left,
                 int& reason, const std::set<std::string>& keep = {})
{
    std::vector<std::string> names;
    for (const std::string& name : files)
        if (!keep.count(name) && PlainFileExists(AddTrailingBackslash(folder) + name))
            names.push_back(name);
    RemoveReportFiles(folder, names, left, reason);
}

// Removes a folder the save emptied of its own files. Files of others in it
// keep it, as they should. When it stays for another reason, it is named in
// left (unless files in it that could not be deleted are named already),
// with the system's reason.
void RemoveEmptiedFolder(const std::string& folder, std::vector<std::string>& left, int& reason)
{
    if (RemoveDir(folder))
        return;
    const int error = GetLastOSError();
    if (error == ENOTEMPTY || error == EEXIST)
        return;
    const std::string inside = AddTrailingBackslash(folder);
    const bool named = std::any_of(left.begin(), left.end(),
                                   [&](const std::string& path) { return path.rfind(inside, 0) == 0; });
    if (!named) {
        left.push_back(folder);
        reason = error;
    }
}

// Deletes the report's own files in the folder, as RemoveReportFiles does.
void RemoveOwnFiles(const std::string& folder, std::vector<std::string>& left, int& reason)
{
    std::vector<std::string> names;
    for (const FolderEntry& entry : Entries(folder))
        if (entry.plainOrLink && (IsOwnFileName(entry.name) || IsOwnTemporaryName(entry.name)))
            names.push_back(entry.name);
    RemoveReportFiles(folder, names, left, reason);
}

// One of the report's files put over its former file, which keeps who may
// read and write it; a failure leaves the system's reason for the message.
bool Replace(const std::string& from, const std::string& to)
{
    if (const int error = ReplaceKeepingAccess(NativePath(from), NativePath(to))) {
        SetLastOSError(error);
        return false;
    }
    return true;
}

// Gives the file or folder from the name to only where nothing holds it: a
// file or folder another program made under that name meanwhile, even an
// empty folder, stays its own (EEXIST). A failure leaves the system's
// reason for the message.
bool TakeName(const std::string& from, const std::string& to)
{
    if (const int error = RenameWithoutReplacing(NativePath(from), NativePath(to))) {
        SetLastOSError(error);
        return false;
    }
    return true;
}

// Where the report's files are put over their former ones one by one, the
// former state is kept until the last of them, root.rpt, is in place: each
// former file stays in the buffer's sub-folder KeptFolderName (a second
// link to it, or a copy where the new content goes into the file itself),
// and the buffer's journal names the report folder before the save, the
// folder during it and the files new to it. A failure puts every former
// file back (PutBackFormerState); a save the program did not finish (it
// ended or was killed) is put back when the folder is next opened or
// listed (CReport::FinishInterruptedSaves). The buffer's root.rpt still
// there tells that the save had not finished.

// Writes a list of lines (CR LF) into a new file, which appears whole or not
// at all: false with the system's reason.
bool WriteListFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    std::string taken;
    return WriteNewFile([&](int n) { return n == 0 ? path : std::string(); }, text, taken);
}

// Deletes the save's marker from the folder once the save is done; one that
// cannot go is named.
void ForgetMarker(const std::string& folder, std::vector<std::string>& left, int& reason)
{
    RemoveReportFiles(folder, {SavingName}, left, reason);
}

// Keeps the former file of that name in the folder before a new one goes
// over it: a second link to it, or a copy where the new content is to be
// written into the file itself (copy) or the file system links no file
// there. A file that can be neither linked nor copied (one that cannot be
// read) stops the save before anything changed: false with the reason.
bool KeepFormerFile(const std::string& buffer, const std::string& target, const std::string& name, bool copy)
{
    const std::string kept = AddTrailingBackslash(buffer) + KeptFolderName;
    if (!DirectoryExists(kept) && !CreateDir(kept))
        return false;
    const std::string from = NativePath(AddTrailingBackslash(target) + name);
    const std::string to = AddTrailingBackslash(kept) + name;
    if (!copy && disk::Link(from, NativePath(to)) == 0)
        return true;
    return CopyFile(AddTrailingBackslash(target) + name, to, true);
}

// Whether the file at path is still the kept one (the same file, or the
// same bytes): the save had not replaced it yet.
bool StillHolds(const std::string& path, const std::string& kept)
{
    struct stat a {}, b {};
    if (::stat(NativePath(path).c_str(), &a) != 0 || ::stat(NativePath(kept).c_str(), &b) != 0)
        return false;
    if (a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    std::string current, former;
    return a.st_size == b.st_size && ReadWholeFile(path, current) && ReadWholeFile(kept, former) && current == former;
}

// Puts the former state back into the folder (where): the files new to it
// go, each kept former file goes back over the file of its name where that
// was replaced. What could not be put back stays kept (named in left, the
// system's reason in reason); the journal then stays too, so that the next
// opening tries again. Whether all of it is back.
bool PutBackFormerState(const std::string& buffer, const std::string& where, const std::vector<std::string>& newNames,
                        std::vector<std::string>& left, int& reason)
{
    const std::size_t before = left.size();
    RemoveReportFiles(where, newNames, left, reason);
    const std::string kept = AddTrailingBackslash(buffer) + KeptFolderName;
    for (const FolderEntry& entry : Entries(kept)) {
        const std::string name = FileNameToAnsi(entry.name);
        if (!IsOwnFileName(name) || StillHolds(AddTrailingBackslash(where) + name, AddTrailingBackslash(kept) + name))
            continue;
        if (!Replace(AddTrailingBackslash(kept) + name, AddTrailingBackslash(where) + name)) {
            if (!reason)
                reason = GetLastOSError();
            left.push_back(AddTrailingBackslash(kept) + name);
        }
    }
    return left.size() == before;
}

// Forgets the kept former state once the save is complete or put back: the
// kept files, their folder and the journal go.
void ForgetFormerState(const std::string& buffer, std::vector<std::string>& left, int& reason)
{
    const std::string kept = AddTrailingBackslash(buffer) + KeptFolderName;
    if (DirectoryExists(kept)) {
        RemoveOwnFiles(kept, left, reason);
        RemoveEmptiedFolder(kept, left, reason);
    }
    RemoveReportFiles(buffer, {JournalName}, left, reason);
}

// A buffer folder held by a save while it runs: another copy of the program
// that looks for what interrupted saves left passes over it.
class HeldFolder {
public:
    explicit HeldFolder(const std::string& folder)
        : fd_(::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    }
    ~HeldFolder()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// A file the save replaces or deletes whose owner took the write permission
// away, or one of those it writes into (inPlace) that this user may not
// write, as such a project file is not written over; the reason is left in
// GetLastOSError. Empty when there is none.
std::string NotReplaceableAmong(const std::string& folder, const std::set<std::string>& files,
                                const std::set<std::string>& inPlace)
{
    for (const std::string& name : files) {
        const std::string path = AddTrailingBackslash(folder) + name;
        struct stat st;
        if (::lstat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        const int refused = !(st.st_mode & S_IWUSR) ? EACCES : inPlace.count(name) ? MayReplace(NativePath(path), st) : 0;
        if (refused) {
            SetLastOSError(refused);
            return path;
        }
    }
    return {};
}

// Gives the file or folder at path the owner (where this user may), group,
// permissions, access list and (a folder) default access list of the one
// replaced (replacedStatus its status); whether it has all of them now.
bool KeepAccessOf(const std::string& replaced, const struct stat& replacedStatus, const std::string& path)
{
    const int fd = ::open(NativePath(path).c_str(),
                          O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISDIR(replacedStatus.st_mode) ? O_DIRECTORY : 0));
    if (fd < 0)
        return false;
    const bool kept = TakeOverAccess(fd, &replacedStatus, NativePath(replaced));
    ::close(fd);
    return kept;
}

bool PathTaken(const std::string& path)
{
    struct stat st;
    return ::lstat(NativePath(path).c_str(), &st) == 0;
}

// A free sibling name: base, then base1, base2, ... .
std::string FreeName(const std::string& parent, const std::string& base)
{
    for (int n = 0; n < 1000; ++n) {
        const std::string path = parent + base + (n ? IntToStr(n) : std::string());
        if (!PathTaken(path))
            return path;
    }
    return {};
}

// The report's name as a folder-name part: no separators, no control
// characters.
std::string FolderNamePart(std::string name)
{
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32)
            c = '_';
    return name;
}

// The report's date as root.rpt holds it: the stored form, or what older
// versions wrote under the user's settings of any system. A '/'-date whose
// day and month both read as a month (12/05/2026) takes the order the text
// shows, else the user's own: the same bytes always give the same date
// (the file's times say nothing of it; any program may set them).
bool ReadDate(const std::string& text, TDateTime& value)
{
    return TryStoredStrToDateTime(text, value) || TryStrToDateTime(text, value);
}

// The resource file of an element whose content is not in memory and that
// is there but cannot be read: no plain file (a link, a pipe, a device, a
// folder), or one this user may not read. Empty when it is readable or
// not there at all.
std::string UnreadResource(const CReportElement& element)
{
    if ((element.DataLoaded && element.Kind != rekDiagram) || !IsResourceFileName(element.ResourceFile, element.Kind))
        return {};
    const std::string path = AddTrailingBackslash(element.BaseFolder) + element.ResourceFile;
    struct stat st {};
    if (::lstat(NativePath(path).c_str(), &st) != 0)
        return errno == ENOENT ? std::string() : path;
    return !S_ISREG(st.st_mode) || ::access(NativePath(path).c_str(), R_OK) != 0 ? path : std::string();
}

// Whether the folder at path holds the report's files as it last read or
// wrote them (known): one of them the very file, unchanged (the folder was
// renamed as it stood), or every resource file it knew there, of the same
// size and modification time (a copy of the program saved it under another
// name, which copies them so). A report that merely has the same number
// (made anew after the folder went) holds none of them.
bool HoldsKnownFiles(const std::string& path, const CReport::DiskState& known)
{
    bool sameFile = false;
    bool everyResource = true;
    int resources = 0;
    for (const auto& [name, stamp] : known.files) {
        struct stat st {};
        const bool there = stamp.Known && ::stat(NativePath(AddTrailingBackslash(path) + name).c_str(), &st) == 0;
        const std::int64_t modified = std::int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
        const bool unchanged = there && static_cast<std::uint64_t>(st.st_size) == stamp.Size && modified == stamp.ModifiedNs;
        if (unchanged && st.st_dev == stamp.Device && st.st_ino == stamp.Inode)
            sameFile = true;
        if (name == CReport::RootFileName)
            continue;
        ++resources;
        everyResource = everyResource && unchanged;
    }
    return sameFile || (resources > 0 && everyResource);
}

// The folder a report folder was renamed to by another user or program:
// the one sibling that holds a report under the same number
// ("Report0001_" and another name) and holds the report's own files as it
// knew them (known); empty when there is none, or more than one.
std::string RenamedReportFolder(const std::string& folder, const CReport::DiskState& known)
{
    const std::string component = ExtractFileName(folder);
    const std::size_t bar = component.find('_');
    const bool numbered = bar == 10 && component.rfind("Report", 0) == 0
                          && std::all_of(component.begin() + 6, component.begin() + 10,
                                         [](char c) { return c >= '0' && c <= '9'; });
    if (!numbered)
        return {};
    const std::string prefix = component.substr(0, bar + 1);
    std::string found;
    for (const FolderEntry& entry : Entries(ExtractFilePath(folder))) {
        const std::string name = FileNameToAnsi(entry.name);
        const std::string path = ExtractFilePath(folder) + name;
        if (name == component || name.rfind(prefix, 0) != 0 || !DirectoryExists(path)
            || !FileExists(AddTrailingBackslash(path) + CReport::RootFileName) || !HoldsKnownFiles(path, known))
            continue;
        if (!found.empty())
            return {};
        found = path;
    }
    return found;
}

std::string Joined(const std::vector<long long>& values)
{
    std::string line;
    for (std::size_t i = 0; i < values.size(); ++i)
        line += (i ? "|" : "") + IntToStr(values[i]);
    return line;
}

} // namespace

bool CReport::Load(const std::string& folder, const ReportChangeCallback& changed)
{
    Folder = folder;
    while (Folder.size() > 1 && Folder.back() == kPathDelimiter)
        Folder.pop_back();
    const std::string base = AddTrailingBackslash(Folder);
    // A save of this report that did not finish is put right first: the
    // report then reads the state its last complete save left.
    InterruptedLeft.clear();
    InterruptedReason = 0;
    FinishInterruptedSaves(ExtractFilePath(Folder), InterruptedLeft, InterruptedReason);
    TStringList lines;
    ReadError = 0;
    // An index far beyond what 9999 element lines take is no report's: it
    // is refused as damaged rather than read into memory whole. One that is
    // there but cannot be read is not damaged: the system says why.
    struct stat rootStatus {};
    if (::stat(NativePath(base + RootFileName).c_str(), &rootStatus) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            ReadError = errno;
        return false;
    }
    if (!FileExists(base + RootFileName) || rootStatus.st_size > MaxRootBytes)
        return false;
    FileStamp rootStamp;
    try {
        std::string bytes;
        if (!ReadWholeFile(base + RootFileName, bytes)) {
            ReadError = errno;
            return false;
        }
        rootStamp = StampFile(base + RootFileName, bytes);
        lines.SetText(bytes);
        if (lines.Count() < 4)
            return false;
    } catch (const std::bad_alloc&) {
        return false;
    }

    TStringList head, counts, flags, widths;
    SplitString(lines[0], '|', head);
    SplitString(lines[1], '|', counts);
    SplitString(lines[2], '|', flags);
    SplitString(lines[3], '|', widths);
    TDateTime date = 0;
    if (head.Count() != 4 || !ReadDate(head[2], date))
        return false;
    const int pageCount = counts.Count();
    if (flags.Count() < pageCount || widths.Count() < pageCount)
        return false;
    std::vector<int> elementCounts;
    long long total = 0;
    for (int j = 0; j < pageCount; ++j) {
        const int count = IntegerField(counts[j], 0);
        if (count < 0)
            return false;
        elementCounts.push_back(count);
        total += count;
    }
    if (lines.Count() < total + 4)
        return false;
    // An element whose colour can't be read refuses the whole report: left
    // out, its resource file would be gone after the next save.
    for (long long k = 4; k < total + 4; ++k)
        if (ElementColourUnreadable(lines[static_cast<int>(k)]))
            return false;

    Number = IntegerField(head[0], 0);
    Name = head[1];
    Date = date;
    CurrentPage = nullptr;
    Pages.clear();
    PageCount = pageCount;
    int line = 4;
    for (int j = 0; j < pageCount; ++j) {
        auto page = std::make_unique<CPage>(changed);
        page->Flags = IntegerField(flags[j], 0);
        page->Width = IntegerField(widths[j], -1);
        for (int k = 0; k < elementCounts[j]; ++k, ++line) {
            auto element = std::make_unique<CReportElement>();
            // A line cut short costs its element, not the rest.
            if (element->FromText(lines[line], base, changed))
                page->Elements.push_back(std::move(element));
        }
        Pages.push_back(std::move(page));
    }
    // What was read: root.rpt and the resource files its elements name.
    Known = {Folder, {{RootFileName, rootStamp}}};
    UnreadResources.clear();
    for (const auto& page : Pages)
        for (const auto& element : page->Elements)
            if (const std::string unread = UnreadResource(*element); !unread.empty())
                UnreadResources.push_back(unread);
    for (const auto& page : Pages)
        for (const auto& element : page->Elements)
            if (IsResourceFileName(element->ResourceFile, element->Kind) && PlainFileExists(base + element->ResourceFile))
                Known.files[element->ResourceFile] = StampFile(base + element->ResourceFile);
    Modified = false;
    return true;
}

std::string CReport::SavedFolder() const
{
    std::string folder = Folder;
    while (folder.size() > 1 && folder.back() == kPathDelimiter)
        folder.pop_back();
    if (folder.empty())
        return folder;
    const std::string component = ExtractFileName(folder);
    const std::size_t bar = component.find('_');
    std::string newComponent =
        (bar == std::string::npos ? std::string() : component.substr(0, bar + 1)) + FolderNamePart(ReportFieldText(Name));
    if (newComponent.empty() || newComponent == "." || newComponent == "..")
        newComponent = component;
    return newComponent != component ? ExtractFilePath(folder) + newComponent : folder;
}

bool CReport::Save()
{
    KeptFolder.clear();
    LeftBehind.clear();
    LeftBehindReason = 0;
    Problem = SaveProblem::NotWritten;
    ProblemPath.clear();
    std::string folder = Folder;
    while (folder.size() > 1 && folder.back() == kPathDelimiter)
        folder.pop_back();
    if (folder.empty())
        return false;
    // The name is one field of root.rpt's first line: a '|' or a line break
    // pasted into it would make the report unreadable.
    Name = ReportFieldText(Name);
    std::vector<CReportElement*> elements;
    for (const auto& page : Pages)
        for (const auto& element : page->Elements)
            elements.push_back(element.get());
    if (static_cast<int>(elements.size()) > MaxElements)
        return false;

    // A report folder that is a link (to a shared folder, say) would be
    // swapped for a plain folder here and the folder it leads to emptied.
    if (IsSymbolicLink(folder)) {
        Problem = SaveProblem::FolderIsLink;
        ProblemPath = folder;
        return false;
    }
    const std::string parent = ExtractFilePath(folder);
    const std::string component = ExtractFileName(folder);
    const std::string newPath = SavedFolder();
    const bool newPathTaken = newPath != folder && PathTaken(newPath);
    const bool folderExists = DirectoryExists(folder);
    // The folder this report read or wrote is no longer there: another
    // program or user renamed or removed it. Written anew it would lack the
    // resources of every element not shown since, and a renamed copy would
    // stand beside it under the same number; the user is told instead. A
    // report folder of the very name this save wants is that folder,
    // renamed by the other one: the name belongs to it now.
    if (!folderExists && Known.folder == folder && !Known.files.empty()) {
        const bool renamedToName = newPathTaken && FileExists(AddTrailingBackslash(newPath) + RootFileName);
        const std::string renamed = renamedToName ? newPath : RenamedReportFolder(folder, Known);
        Problem = renamedToName ? SaveProblem::FolderRenamedToName
                  : renamed.empty() ? SaveProblem::FolderGone
                                    : SaveProblem::FolderRenamed;
        ProblemPath = renamed.empty() ? folder : renamed;
        return false;
    }
    if (newPathTaken) {
        SetLastOSError(EEXIST);
        return false;
    }

    // A report folder this user may not write (another user's, in a folder
    // they share, or one its owner made read-only) is not replaced: the
    // rename of a new folder into its place would take it over and leave
    // its old files behind.
    struct stat folderStatus {};
    const bool folderRead = folderExists && ::stat(NativePath(folder).c_str(), &folderStatus) == 0;
    if (const int refused = folderRead ? MayReplace(NativePath(folder), folderStatus, false) : 0) {
        SetLastOSError(refused);
        ProblemPath = folder;
        return false;
    }

    // Only what this report read or wrote in this folder is its own; a
    // root.rpt or resource file that changed since was saved by someone
    // else, whose work a save would throw away.
    const bool knownFolder = Known.folder == folder;
    std::set<std::string> known;
    if (knownFolder)
        for (const auto& [name, stamp] : Known.files)
            known.insert(name);
    bool changed = folderExists && !knownFolder && PathTaken(AddTrailingBackslash(folder) + RootFileName);
    if (folderExists && knownFolder) {
        // A file's bytes read for the look take their share of the step.
        const ProgressSpan checking(0, 10);
        for (const auto& [name, stamp] : Known.files)
            changed = changed || FileDiffersFrom(AddTrailingBackslash(folder) + name, stamp);
    }
    if (changed) {
        Problem = SaveProblem::ChangedOnDisk;
        ProblemPath = folder;
        return false;
    }

    std::string dateText;
    try {
        dateText = StoredDateTimeToStr(Date);
    } catch (const EConvertError&) {
        return false;
    }

    // A buffer of its own: what an interrupted save left in another one
    // never joins this report.
    const std::string buffer = FreeName(parent, BufferFolderName);
    if (buffer.empty() || !CreateDir(buffer)) {
        Problem = SaveProblem::NotStored;
        ProblemPath = newPath;
        return false;
    }
    // The buffer takes who may read and write the report folder before
    // anything is written into it: the files made in it then get what the
    // folder gives its files (its default access list, the group of a
    // folder whose set-group bit is on), and the folder it becomes stays
    // shared as the report folder was. Where it cannot be so (the folder is
    // another user's, or in a group this user is no member of), the report
    // folder itself stays and takes the new files.
    const bool accessKept = !folderRead || KeepAccessOf(folder, folderStatus, buffer);
    // The buffer is this save's while it runs: another copy of the program
    // looking for what interrupted saves left passes over it.
    const HeldFolder held(buffer);

    // What the resources' export changes, to be put back when the save fails.
    struct Before {
        std::string resourceFile;
        std::string projectFile;
    };
    std::vector<Before> before;
    for (CReportElement* element : elements)
        before.push_back({element->ResourceFile, element->Kind == rekPlot2D && element->Content.Project
                                                     ? element->Content.Project->FileName
                                                     : std::string()});
    // With keepBuffer the buffer, which holds the complete new state, stays.
    auto fail = [&](bool keepBuffer = false) {
        const int reason = GetLastOSError();
        // The save's own message says what failed; what of the buffer
        // cannot go is passed over. Its marker goes: a buffer that stays
        // holds the complete new state, a report of its own, no leftover
        // of a save that did not finish; one that does not stay holds no
        // state of the report.
        std::vector<std::string> stays;
        int ignored = 0;
        ForgetMarker(buffer, stays, ignored);
        if (!keepBuffer) {
            RemoveOwnFiles(buffer, stays, ignored);
            RemoveEmptiedFolder(buffer, stays, ignored);
        }
        for (std::size_t i = 0; i < elements.size(); ++i) {
            elements[i]->ResourceFile = before[i].resourceFile;
            if (elements[i]->Kind == rekPlot2D && elements[i]->Content.Project)
                elements[i]->Content.Project->FileName = before[i].projectFile;
        }
        SetLastOSError(reason);
        return false;
    };
    // The new state could not be written completely: the report folder
    // stays as it was, under the name it had (a rename has not happened).
    auto notStored = [&] {
        fail();
        Problem = SaveProblem::NotStored;
        ProblemPath = folder;
        return false;
    };
    // A failed rename names the file or folder it was to make; a folder
    // name another program took meanwhile is said as a name that is taken.
    auto failedRename = [&](const std::string& path, bool keepBuffer = false) {
        const int reason = GetLastOSError();
        fail(keepBuffer);
        SetLastOSError(reason);
        ProblemPath = reason == EEXIST && path == newPath ? std::string() : path;
        return false;
    };
    if (!WriteListFile(AddTrailingBackslash(buffer) + SavingName, {folder, newPath}))
        return notStored();

    TStringList root;
    root.Add(IntToStr(Number) + "|" + Name + "|" + dateText + "|" + newPath);
    std::vector<long long> counts, flags, widths;
    for (const auto& page : Pages) {
        counts.push_back(static_cast<long long>(page->Elements.size()));
        flags.push_back(page->Flags);
        widths.push_back(page->Width);
    }
    root.Add(Joined(counts));
    root.Add(Joined(flags));
    root.Add(Joined(widths));
    std::set<std::string> written = {RootFileName};
    // The resources' export takes most of the time, element by element.
    {
        const ProgressSpan exporting(10, 95);
        for (std::size_t n = 0; n < elements.size(); ++n) {
            CReportElement* element = elements[n];
            const double share = 100.0 / static_cast<double>(elements.size());
            const ProgressSpan exportingOne(share * static_cast<double>(n), share * static_cast<double>(n + 1));
            // A resource that is there but was never read is not dropped:
            // the save stops, and the folder stays as it was.
            if (const std::string unread = UnreadResource(*element); !unread.empty()) {
                fail();
                Problem = SaveProblem::ResourceNotRead;
                ProblemPath = unread;
                return false;
            }
            if (!ResourceExtension(element->Kind).empty()
                && !element->ExportResource(buffer, ResourceBaseName(static_cast<int>(n) + 1)))
                return notStored();
            // An element names only a file this save wrote for it: one whose
            // resource was missing names none, never a file of that name that
            // happens to lie in the folder.
            if (IsResourceFileName(element->ResourceFile, element->Kind)
                && PlainFileExists(AddTrailingBackslash(buffer) + element->ResourceFile))
                written.insert(element->ResourceFile);
            else if (!ResourceExtension(element->Kind).empty())
                element->ResourceFile.clear();
            root.Add(element->ToText());
            // The element is done: the window answers and shows it.
            PulseProgress(1, 1);
        }
    }
    if (!root.SaveToFile(AddTrailingBackslash(buffer) + RootFileName))
        return notStored();

    // Each file keeps who may read and write the file of its name that it
    // replaces, as a project file does; a file new to the report gets those
    // of its root.rpt, so that all who share the report can read it. Where
    // a replaced file is another user's, the new one cannot take it over:
    // its content then goes into that file itself.
    std::set<std::string> inPlace;
    if (folderExists) {
        const std::string index = AddTrailingBackslash(folder) + RootFileName;
        struct stat indexStatus {};
        const bool indexRead = ::lstat(NativePath(index).c_str(), &indexStatus) == 0 && S_ISREG(indexStatus.st_mode);
        for (const std::string& name : written) {
            const std::string old = AddTrailingBackslash(folder) + name;
            struct stat oldStatus {};
            const bool replaces = ::lstat(NativePath(old).c_str(), &oldStatus) == 0 && S_ISREG(oldStatus.st_mode);
            if (replaces || indexRead) {
                const bool kept = KeepAccessOf(replaces ? old : index, replaces ? oldStatus : indexStatus,
                                               AddTrailingBackslash(buffer) + name);
                if (replaces && !kept)
                    inPlace.insert(name);
            }
        }
    }

    // The report's files go into the report folder itself, one by one,
    // where it holds files of others, which stay where they are, or where
    // the buffer could not take who may read and write it; otherwise the
    // buffer takes its place.
    const bool intoFolder =
        folderExists && (!accessKept || !inPlace.empty() || (newPath == folder && !HoldsOnly(folder, known)));
    // A file this user may not replace is neither replaced nor deleted, as
    // such a project file is not written over.
    std::set<std::string> touched = known;
    if (newPath == folder || intoFolder)
        touched.insert(written.begin(), written.end());
    if (const std::string locked = folderExists ? NotReplaceableAmong(folder, touched, inPlace) : std::string();
        !locked.empty()) {
        const int reason = GetLastOSError();
        fail();
        SetLastOSError(reason);
        ProblemPath = locked;
        return false;
    }

    // The new state is complete: now it takes the old one's place. The old
    // state goes; what of it could not be removed is named.
    if (!folderExists || (!intoFolder && newPath != folder)) {
        if (!TakeName(buffer, newPath))
            return failedRename(newPath);
        if (folderExists) {
            RemoveFiles(folder, known, LeftBehind, LeftBehindReason);
            RemoveEmptiedFolder(folder, LeftBehind, LeftBehindReason);
            if (DirectoryExists(folder))
                KeptFolder = folder;
        }
        ForgetMarker(newPath, LeftBehind, LeftBehindReason);
    } else if (!intoFolder) {
        // The old folder goes aside under a free name, the buffer takes its
        // name. A name another program takes in between is never replaced:
        // the old folder goes back under its name, and where that is taken
        // too, the complete new state stays in the buffer, a report folder
        // of its own, and the old one aside.
        std::string aside;
        for (bool asideTaken = false; !asideTaken;) {
            aside = FreeName(parent, "." + component + ".old");
            if (aside.empty())
                return fail();
            asideTaken = TakeName(folder, aside);
            if (!asideTaken && GetLastOSError() != EEXIST)
                return failedRename(folder);
        }
        if (!TakeName(buffer, folder)) {
            const int reason = GetLastOSError();
            const bool back = TakeName(aside, folder);
            SetLastOSError(reason);
            return failedRename(folder, !back);
        }
        RemoveFiles(aside, known, LeftBehind, LeftBehindReason);
        RemoveEmptiedFolder(aside, LeftBehind, LeftBehindReason);
        if (DirectoryExists(aside))
            KeptFolder = aside;
        ForgetMarker(folder, LeftBehind, LeftBehindReason);
    } else {
        // The report folder stays, under the new name where the report got
        // one, and the report's files are replaced in it one by one,
        // root.rpt last, each former file kept until root.rpt is in place.
        if (newPath != folder && !TakeName(folder, newPath))
            return failedRename(newPath);
        const std::string target = AddTrailingBackslash(newPath);
        const std::string source = AddTrailingBackslash(buffer);
        // The report's files new to the report folder.
        std::vector<std::string> newNames;
        // A failure puts the former state back, then the folder under its
        // name. What of it could not be put back stays kept in the buffer
        // and is named; its journal lets the next opening try again.
        auto failedInside = [&](const std::string& path) {
            const int reason = GetLastOSError();
            std::vector<std::string> stays;
            int stayReason = 0;
            const bool back = PutBackFormerState(buffer, newPath, newNames, stays, stayReason);
            if (back)
                ForgetFormerState(buffer, stays, stayReason);
            if (back && newPath != folder && !TakeName(newPath, folder)) {
                stayReason = stayReason ? stayReason : GetLastOSError();
                stays.push_back(newPath);
            }
            LeftBehind.insert(LeftBehind.end(), stays.begin(), stays.end());
            LeftBehindReason = LeftBehindReason ? LeftBehindReason : stayReason;
            SetLastOSError(reason);
            return failedRename(path, !back);
        };
        // A file under one of the report's names that the report never read
        // or wrote is another's: the save takes that name only where it is
        // free, and says so before anything changes where it is not.
        auto put = [&](const std::string& name) {
            return known.count(name) ? Replace(source + name, target + name) : TakeName(source + name, target + name);
        };
        for (const std::string& name : written)
            if (!known.count(name) && PathTaken(target + name)) {
                SetLastOSError(EEXIST);
                return failedInside(target + name);
            }
        for (const std::string& name : written)
            if (!PathTaken(target + name))
                newNames.push_back(name);
        std::vector<std::string> journal = {folder, newPath};
        journal.insert(journal.end(), newNames.begin(), newNames.end());
        if (!WriteListFile(source + JournalName, journal))
            return failedInside(source + JournalName);
        for (const std::string& name : written)
            if (PathTaken(target + name) && !KeepFormerFile(buffer, newPath, name, inPlace.count(name) > 0))
                return failedInside(target + name);
        for (const std::string& name : written)
            if (name != RootFileName && !put(name))
                return failedInside(target + name);
        if (!put(RootFileName))
            return failedInside(target + RootFileName);
        // root.rpt is in place: the new state is complete, the former one
        // goes.
        ForgetFormerState(buffer, LeftBehind, LeftBehindReason);
        RemoveFiles(newPath, known, LeftBehind, LeftBehindReason, written);
        ForgetMarker(buffer, LeftBehind, LeftBehindReason);
        RemoveEmptiedFolder(buffer, LeftBehind, LeftBehindReason);
    }

    Folder = newPath;
    const std::string base = AddTrailingBackslash(newPath);
    for (CReportElement* element : elements) {
        element->BaseFolder = base;
        CQelDatei* project = element->Kind == rekPlot2D ? element->Content.Project.get() : nullptr;
        if (!project)
            continue;
        // A field this save wrote moved with the buffer into the report
        // folder: the same file under its new name, with the stamp of what
        // was written, so the next save of the report does not take it for
        // a file another program changed or removed.
        const bool writtenHere = !element->ResourceFile.empty()
                                 && project->FileName == AddTrailingBackslash(buffer) + element->ResourceFile;
        project->FileName = base + element->ResourceFile;
        if (writtenHere)
            project->FollowRename();
    }
    Known = {newPath, {}};
    for (const std::string& name : written)
        Known.files[name] = StampFile(base + name);
    Problem = SaveProblem::None;
    return true;
}

std::vector<AskedFile> CReport::AskedFiles(const std::string& folder)
{
    std::vector<AskedFile> asked;
    for (const FolderEntry& entry : Entries(folder))
        if (entry.plainOrLink && IsOwnFileName(entry.name)) {
            const std::string path = AddTrailingBackslash(folder) + FileNameToAnsi(entry.name);
            asked.push_back({path, StampFile(path)});
        }
    std::stable_partition(asked.begin(), asked.end(),
                          [](const AskedFile& file) { return ExtractFileName(file.Path) == RootFileName; });
    return asked;
}

bool CReport::DeleteFolder(const std::string& folder, const std::vector<AskedFile>& asked,
                           std::vector<std::string>& left, std::string& reason)
{
    left.clear();
    reason.clear();
    if (!DirectoryExists(folder))
        return true;
    // A file of the report that another program added while the question
    // stood is not what the user agreed to delete: nothing goes.
    for (const AskedFile& now : AskedFiles(folder))
        if (std::none_of(asked.begin(), asked.end(), [&](const AskedFile& file) { return file.Path == now.Path; })) {
            left.push_back(now.Path);
            reason = ChangedWhileAskedText();
            return false;
        }
    if (!DeleteAskedFiles(asked, left, reason))
        return false;
    int error = 0;
    RemoveEmptiedFolder(folder, left, error);
    if (error)
        reason = SystemReasonText(error, GermanInterface());
    return left.empty();
}

namespace {

// Whether a folder of this name is one the element pool stages a resource
// file in.
bool PoolStagingFolder(const std::string& name)
{
    return TemporaryTarget(name).rfind("resource", 0) == 0;
}

} // namespace

void CReport::FinishInterruptedSaves(const std::string& parent, std::vector<std::string>& left, int& reason)
{
    const std::string base = AddTrailingBackslash(parent);
    for (const FolderEntry& entry : Entries(parent)) {
        const std::string name = FileNameToAnsi(entry.name);
        const std::string path = base + name;
        if (entry.plainOrLink || !DirectoryExists(path) || IsSymbolicLink(path))
            continue;
        if (name.rfind(BufferFolderName, 0) == 0) {
            // A save still running holds its buffer.
            const HeldFolder held(path);
            if (!held.Held())
                continue;
            const std::string journal = AddTrailingBackslash(path) + JournalName;
            const bool marked = PlainFileExists(AddTrailingBackslash(path) + SavingName);
            const bool complete = PlainFileExists(AddTrailingBackslash(path) + RootFileName);
            if (PlainFileExists(journal)) {
                // The save was putting its files into the report folder:
                // until root.rpt was in place, the former state goes back.
                TStringList lines;
                if (!lines.LoadFromFile(journal)) {
                    reason = reason ? reason : errno;
                    left.push_back(journal);
                    continue;
                }
                // A journal not yet written whole: nothing was replaced.
                const bool written = lines.Count() >= 2;
                const std::string folder = written ? lines[0] : std::string();
                const std::string during = written ? lines[1] : std::string();
                std::vector<std::string> newNames;
                for (int i = 2; i < lines.Count(); ++i)
                    if (IsOwnFileName(lines[i]))
                        newNames.push_back(lines[i]);
                if (complete && written) {
                    const std::string where = DirectoryExists(during) ? during : folder;
                    if (!PutBackFormerState(path, where, newNames, left, reason))
                        continue;
                    if (where != folder && !TakeName(where, folder)) {
                        reason = reason ? reason : GetLastOSError();
                        left.push_back(where);
                    }
                }
                ForgetFormerState(path, left, reason);
            } else if (complete && !marked) {
                // The complete new state of a save whose folder could not
                // take its place: a report of its own, listed as such.
                continue;
            }
            // What a save wrote before it was interrupted is no report: the
            // report folder it was for still holds the former state whole.
            ForgetMarker(path, left, reason);
            RemoveOwnFiles(path, left, reason);
            RemoveEmptiedFolder(path, left, reason);
            continue;
        }
        // A folder in which the element pool wrote one element's resource
        // before it took its name in the pool ("<name>.tmp" and six letters
        // or digits): the program ended before the element reached the
        // pool, and the folder goes with that file and the one the write
        // of it had begun.
        if (PoolStagingFolder(name)) {
            std::set<std::string> staged;
            for (const FolderEntry& file : Entries(path))
                staged.insert(FileNameToAnsi(file.name));
            RemoveFiles(path, staged, left, reason);
            RemoveEmptiedFolder(path, left, reason);
            continue;
        }
        // A report folder that a save's buffer became, before the save
        // removed the former folder: what of that is left goes, as the
        // save would have done.
        if (const std::string marker = AddTrailingBackslash(path) + SavingName; PlainFileExists(marker)) {
            const HeldFolder held(path);
            TStringList lines;
            if (!held.Held() || !lines.LoadFromFile(marker) || lines.Count() < 2)
                continue;
            const std::string former = lines[0];
            if (former != path && DirectoryExists(former)) {
                RemoveOwnFiles(former, left, reason);
                RemoveEmptiedFolder(former, left, reason);
            }
            ForgetMarker(path, left, reason);
            continue;
        }
        // A report folder set aside under ".name.old" while its buffer
        // took its name: where the name is free, the save did not finish
        // and the folder goes back; where the buffer took it, what is left
        // of the former state goes.
        const std::size_t old = name.rfind(".old");
        if (name.size() < 6 || name[0] != '.' || old == std::string::npos || old < 2
            || !std::all_of(name.begin() + static_cast<long>(old) + 4, name.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // A name another program took meanwhile keeps the former state
        // aside, whole, as the save said.
        const std::string original = base + name.substr(1, old - 1);
        if (!PathTaken(original)) {
            if (PlainFileExists(AddTrailingBackslash(path) + RootFileName) && !TakeName(path, original)) {
                reason = reason ? reason : GetLastOSError();
                left.push_back(path);
            }
        } else if (PlainFileExists(AddTrailingBackslash(original) + RootFileName)) {
            RemoveOwnFiles(path, left, reason);
            RemoveEmptiedFolder(path, left, reason);
        }
    }
}
