// Reading and writing a report folder: root.rpt with its resource files.
#include "reports/Report.h"

#include "data/QelDatei.h"
#include "modules/BasisDefs.h"
#include "modules/FolderHelpers.h"
#include "platform/Cp1252.h"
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
#include "reports/OwnLeftovers.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <set>
#include <tuple>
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

// A size for the reader: bytes, KB or MB (decimal, rounded).
std::string SizeText(std::uint64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + " Bytes";
    if (bytes < 1000 * 1000)
        return std::to_string((bytes + 500) / 1000) + " KB";
    return std::to_string((bytes + 500 * 1000) / (1000 * 1000)) + " MB";
}

// A folder that stays whole, named with what it holds: its name and the
// count and size of its files.
std::string WholeFolderText(const std::string& folder)
{
    std::uint64_t count = 0, bytes = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_directory(status))
            continue;
        ++count;
        if (fs::is_regular_file(status))
            bytes += it->file_size(ec);
    }
    return folder + InterfaceText(" (mit allem darin: " + std::to_string(count) + (count == 1 ? " Datei, " : " Dateien, "),
                                  " (with all it holds: " + std::to_string(count) + (count == 1 ? " file, " : " files, "))
           + SizeText(bytes) + ")";
}

// Whether a path named in a message names the folder or something in it.
bool NamesWithin(const std::string& named, const std::string& folder)
{
    return named == folder || named.rfind(AddTrailingBackslash(folder), 0) == 0 || named.rfind(folder + " (", 0) == 0;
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
            // While root.rpt stays the folder is a whole report: it is named
            // with all it holds, not the one file.
            if (name == CReport::RootFileName) {
                left.push_back(WholeFolderText(folder));
                return;
            }
            left.push_back(path);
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
    const bool named = std::any_of(left.begin(), left.end(),
                                   [&](const std::string& path) { return NamesWithin(path, folder); });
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
// and the buffer's journal (SaveRecord) names the report folder and every
// file the save puts there. A failure puts every former file back
// (PutBackFormerState); a save the program did not finish (it ended or was
// killed) is put back when the folder is next opened or listed
// (CReport::FinishInterruptedSaves), where the files are as it left them.
// The buffer's root.rpt still there tells that the save had not finished.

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

// What a save records of itself in its buffer, so that a later look can
// prove what is its own: the buffer's name beside the report folder and its
// identity, the report folder's name before the save with its identity
// (none where there was no folder) and its name after, and (in the
// journal, while the report's files are put into the folder one by one)
// every file the save puts there: its name, the identity of the file it
// replaces (none for a file new to the folder) and of the new file, and
// the new content's size with its modification time (or, for a content
// that goes into the former file itself, its print), so that a file edited
// since is not taken for the save's. No path is recorded: every name is
// looked up beside the record, and only where the identities match.
struct SaveRecord {
    struct File {
        std::string name;
        std::string former;
        std::string fresh;
        bool inPlace = false;
        std::uint64_t size = 0;
        std::uint64_t mark = 0; // the modification time (ns), or the content's print
    };
    std::string buffer, bufferId;
    std::string folder, folderId;
    std::string renamed;
    std::vector<File> files;

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines = {buffer + "|" + bufferId, folder + "|" + folderId, renamed};
        for (const File& file : files)
            lines.push_back(file.name + "|" + file.former + "|" + file.fresh + "|" + (file.inPlace ? "1" : "0") + "|"
                            + std::to_string(file.size) + "|" + std::to_string(file.mark));
        return lines;
    }

    // Reads the record from a plain file: false where it is not one whole
    // record of single names (a file of another program, or of an older
    // version, which recorded paths).
    bool Read(const std::string& path)
    {
        std::vector<std::string> lines;
        if (!ReadListFile(path, lines) || lines.size() < 3)
            return false;
        // Folder names may hold '|': the identity follows the last one.
        auto pair = [](const std::string& line, std::string& name, std::string& id) {
            const std::size_t bar = line.rfind('|');
            if (bar == std::string::npos)
                return false;
            name = line.substr(0, bar);
            id = line.substr(bar + 1);
            return SingleName(name);
        };
        if (!pair(lines[0], buffer, bufferId) || bufferId.empty() || !pair(lines[1], folder, folderId)
            || !SingleName(lines[2]))
            return false;
        renamed = lines[2];
        files.clear();
        for (std::size_t i = 3; i < lines.size(); ++i) {
            TStringList fields;
            SplitString(lines[i], '|', fields);
            File file;
            if (fields.Count() != 6 || !IsOwnFileName(fields[0]) || fields[2].empty())
                return false;
            file.name = fields[0];
            file.former = fields[1];
            file.fresh = fields[2];
            file.inPlace = fields[3] == "1";
            file.size = std::strtoull(fields[4].c_str(), nullptr, 10);
            file.mark = std::strtoull(fields[5].c_str(), nullptr, 10);
            files.push_back(file);
        }
        return true;
    }
};

// The folder in parent (base, with its delimiter) that is the one of that
// identity, under whatever name it has now (a save sets a report folder
// aside under a free name); empty when none is.
std::string FolderOfIdentity(const std::string& base, const std::string& id)
{
    if (id.empty())
        return {};
    for (const FolderEntry& entry : Entries(base))
        if (!entry.plainOrLink && IdentityOf(base + FileNameToAnsi(entry.name), true) == id)
            return base + FileNameToAnsi(entry.name);
    return {};
}

// Where a file the save put into the report folder is found in the state
// the save left it: the former file (the save had not replaced it yet),
// the new one, or neither (another program or copy of the program wrote
// it since, or it moved).
enum class FileState { Former, New, Other };

// The size and modification time (ns) of the file at path, not following
// a link.
std::pair<std::uint64_t, std::uint64_t> SizeAndTime(const std::string& path)
{
    struct stat st {};
    if (::lstat(NativePath(path).c_str(), &st) != 0)
        return {};
    return {static_cast<std::uint64_t>(st.st_size),
            static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(st.st_mtim.tv_nsec)};
}

FileState StateOf(const SaveRecord::File& file, const std::string& where, const std::string& kept)
{
    const std::string path = AddTrailingBackslash(where) + file.name;
    const std::string now = IdentityOf(path);
    const bool saved = now == file.fresh && PlainFileExists(path)
                       && SizeAndTime(path) == std::make_pair(file.size, file.mark);
    if (file.former.empty())
        return now.empty() ? FileState::Former : saved ? FileState::New : FileState::Other;
    if (!file.inPlace)
        return now == file.former ? FileState::Former : saved ? FileState::New : FileState::Other;
    // The new content went into the former file itself: the same file,
    // holding the former content (its kept copy) or the new one.
    if (now != file.former || !PlainFileExists(path))
        return FileState::Other;
    std::string current, former;
    if (!ReadWholeFile(path, current))
        return FileState::Other;
    if (!PlainFileExists(kept) || (ReadWholeFile(kept, former) && current == former))
        return FileState::Former;
    const FileStamp stamp = StampFile(path, current);
    return stamp.Size == file.size && stamp.ContentPrint == file.mark ? FileState::New : FileState::Other;
}

// Puts the former state back into the folder (where) the save recorded:
// each file the save put there goes, and its kept former file goes back in
// its place. Only where every file is in a state the save itself left: a
// file in another state (another copy of the program saved the report
// since, a user or program changed, moved or replaced a file) keeps the
// whole folder as it is, and changed is set. What could not be put back
// stays kept (named in left, the system's reason in reason); the journal
// then stays too, so that the next opening tries again. Whether all of it
// is back; put tells whether any file was.
bool PutBackFormerState(const std::string& buffer, const std::string& where, const SaveRecord& record,
                        std::vector<std::string>& left, int& reason, bool& changed, bool& put)
{
    const std::string kept = AddTrailingBackslash(buffer) + KeptFolderName;
    std::vector<const SaveRecord::File*> back;
    for (const SaveRecord::File& file : record.files) {
        const FileState state = StateOf(file, where, AddTrailingBackslash(kept) + file.name);
        if (state == FileState::Other) {
            changed = true;
            return false;
        }
        if (state == FileState::New)
            back.push_back(&file);
    }
    const std::size_t before = left.size();
    for (const SaveRecord::File* file : back) {
        const std::string path = AddTrailingBackslash(where) + file->name;
        put = true;
        if (file->former.empty()) {
            RemoveReportFiles(where, {file->name}, left, reason);
        } else if (!Replace(AddTrailingBackslash(kept) + file->name, path)) {
            if (!reason)
                reason = GetLastOSError();
            left.push_back(AddTrailingBackslash(kept) + file->name);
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
    Interrupted = {};
    FinishInterruptedSaves(ExtractFilePath(Folder), Interrupted);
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
    // The save's record: its buffer and the report folder it is for, by
    // name beside them and identity.
    SaveRecord record;
    record.buffer = ExtractFileName(buffer);
    record.bufferId = IdentityOf(buffer, true);
    record.folder = component;
    record.folderId = folderExists ? IdentityOf(folder, true) : std::string();
    record.renamed = ExtractFileName(newPath);
    // The marker lists the report's former files as they are, so that a
    // later look removes only those still so from the former folder.
    for (const std::string& name : known) {
        const std::string path = AddTrailingBackslash(folder) + name;
        SaveRecord::File file{name, IdentityOf(path), "-"};
        std::tie(file.size, file.mark) = SizeAndTime(path);
        if (!file.former.empty())
            record.files.push_back(file);
    }
    if (record.bufferId.empty() || !WriteListFile(AddTrailingBackslash(buffer) + SavingName, record.Lines()))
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
        // A failure puts the former state back, then the folder under its
        // name. What of it could not be put back stays kept in the buffer
        // and is named; its journal lets the next opening try again.
        auto failedInside = [&](const std::string& path) {
            const int reason = GetLastOSError();
            std::vector<std::string> stays;
            int stayReason = 0;
            bool changedSince = false, put = false;
            bool back = PutBackFormerState(buffer, newPath, record, stays, stayReason, changedSince, put);
            if (changedSince) {
                // Another program changed the report's files meanwhile:
                // they stay as it left them, the former ones kept.
                back = false;
                stays.push_back(AddTrailingBackslash(buffer) + KeptFolderName);
            }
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
        // The journal: every file the save puts into the folder, with the
        // file it replaces and the new one, so that a way back touches
        // only what the save itself put there.
        std::vector<SaveRecord::File> files;
        for (const std::string& name : written) {
            SaveRecord::File file{name, IdentityOf(target + name), IdentityOf(source + name)};
            std::tie(file.size, file.mark) = SizeAndTime(source + name);
            if (!file.former.empty() && inPlace.count(name)) {
                file.inPlace = true;
                file.mark = StampFile(source + name).ContentPrint;
            }
            files.push_back(file);
        }
        record.files = files;
        if (!WriteListFile(source + JournalName, record.Lines())) {
            record.files.clear();
            return failedInside(source + JournalName);
        }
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

// Whether the save of the record gives a report folder that name: its name
// before or after the save, or the one it is set aside under
// (".<name>.old" and digits).
bool NameOfTheSave(const std::string& name, const SaveRecord& record)
{
    const std::string aside = "." + record.folder + ".old";
    return name == record.folder || name == record.renamed
           || (name.rfind(aside, 0) == 0
               && std::all_of(name.begin() + static_cast<long>(aside.size()), name.end(),
                              [](char c) { return c >= '0' && c <= '9'; }));
}

// Puts right what one save recorded in the folder at base + name (its
// journal or its marker, read into record) left: see
// FinishInterruptedSaves.
void FinishSave(const std::string& base, const std::string& name, const SaveRecord& record, bool journal,
                CReport::InterruptedSaves& found)
{
    const std::string path = base + name;
    const std::string folder = base + record.folder;
    if (journal) {
        // The save was putting its files into the report folder: until
        // root.rpt was in place, the former state goes back, where every
        // file is as the save left it.
        const std::string where = FolderOfIdentity(base, record.folderId);
        const bool unfinished = PlainFileExists(AddTrailingBackslash(path) + CReport::RootFileName);
        if (unfinished) {
            bool changed = where.empty() || (where != folder && where != base + record.renamed);
            bool put = false;
            const bool back = !changed && PutBackFormerState(path, where, record, found.Left, found.Reason, changed, put);
            if (changed) {
                // The report changed since (another copy of the program
                // saved it, it moved, a file was replaced): its newer state
                // stays, and so does the kept former one, both named.
                found.Untouched.push_back(path);
                found.Untouched.push_back(where.empty() ? folder : where);
                return;
            }
            if (!back)
                return;
            if (where != folder && !TakeName(where, folder)) {
                found.Reason = found.Reason ? found.Reason : GetLastOSError();
                found.Left.push_back(where);
            }
            if (put || where != folder)
                found.PutBack.push_back(folder);
        }
        ForgetFormerState(path, found.Left, found.Reason);
    } else if (name == record.buffer) {
        // The buffer never took the report folder's place: a report folder
        // the save had set aside or renamed gets its name back, where that
        // is free (a name another program took meanwhile keeps the former
        // state aside, whole, and named).
        const std::string former = FolderOfIdentity(base, record.folderId);
        if (!former.empty() && former != folder && NameOfTheSave(ExtractFileName(former), record)) {
            if (PathTaken(folder) || !TakeName(former, folder)) {
                found.Reason = found.Reason ? found.Reason : PathTaken(folder) ? EEXIST : GetLastOSError();
                found.Left.push_back(former);
            } else {
                found.PutBack.push_back(folder);
            }
        }
    } else {
        // The buffer became the report folder before the save removed the
        // former one: what of that is left goes, as the save would have
        // done, where every former file is as the save found it (what of
        // it cannot go is named whole). One changed since (edited,
        // replaced) keeps the former folder whole, named.
        const std::string former = FolderOfIdentity(base, record.folderId);
        if (!former.empty() && former != path && NameOfTheSave(ExtractFileName(former), record)) {
            std::vector<std::string> names;
            bool changed = false;
            for (const SaveRecord::File& file : record.files) {
                const std::string at = AddTrailingBackslash(former) + file.name;
                if (!PathTaken(at))
                    continue;
                if (IdentityOf(at) == file.former && SizeAndTime(at) == std::make_pair(file.size, file.mark))
                    names.push_back(file.name);
                else
                    changed = true;
            }
            if (changed) {
                found.Untouched.push_back(former);
            } else {
                RemoveReportFiles(former, names, found.Left, found.Reason);
                RemoveEmptiedFolder(former, found.Left, found.Reason);
            }
        }
        ForgetMarker(path, found.Left, found.Reason);
        return;
    }
    // What a save wrote before it was interrupted is no report: the report
    // folder it was for holds a whole state.
    ForgetMarker(path, found.Left, found.Reason);
    RemoveOwnFiles(path, found.Left, found.Reason);
    RemoveEmptiedFolder(path, found.Left, found.Reason);
}

} // namespace

void CReport::FinishInterruptedSaves(const std::string& parent, InterruptedSaves& found)
{
    const std::string base = AddTrailingBackslash(parent);
    for (const FolderEntry& entry : Entries(parent)) {
        const std::string name = FileNameToAnsi(entry.name);
        const std::string path = base + name;
        if (entry.plainOrLink || !DirectoryExists(path) || IsSymbolicLink(path))
            continue;
        const std::string journal = AddTrailingBackslash(path) + JournalName;
        const std::string marker = AddTrailingBackslash(path) + SavingName;
        const bool journaled = PathTaken(journal);
        if (!journaled && !PathTaken(marker)) {
            // A buffer folder left before its save had written anything.
            if (name.rfind(BufferFolderName, 0) == 0 && HoldsNoRecordYet(path, SavingName)) {
                const HeldFolder held(path);
                if (held.Held()) {
                    RemoveOwnFiles(path, found.Left, found.Reason);
                    RemoveEmptiedFolder(path, found.Left, found.Reason);
                }
            }
            continue;
        }
        // A save still running holds its buffer, which it took into the
        // report folder's place.
        const HeldFolder held(path);
        if (!held.Held())
            continue;
        // The record proves the folder the save's own: it names this very
        // folder (its identity, under a name the save gives it). A record
        // in any other folder (copied or received with it, or made by
        // hand) is not the program's: nothing is done, and it is named.
        SaveRecord record;
        if (!record.Read(journaled ? journal : marker) || IdentityOf(path, true) != record.bufferId
            || (journaled ? name != record.buffer
                          : name != record.buffer && name != record.folder && name != record.renamed)) {
            found.Untouched.push_back(path);
            continue;
        }
        FinishSave(base, name, record, journaled, found);
    }
}
