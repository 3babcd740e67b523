#pragma once
// Whole-file reads and writes of raw bytes. Paths are 1252 texts; they are
// turned into the file system's names here, nowhere else.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <sys/stat.h>

// The file system's name of a 1252 path (AnsiToFileName, platform/Cp1252.h);
// names the system gives back are read with FileNameToAnsi.
std::string NativePath(const std::string& ansiPath);

// Opens path for reading when it is a regular file (links followed), with
// its status in st: a named pipe, a device or a folder under a file's name
// would block the open, never end or not read at all, and is refused with
// errno set. The one way this program opens a file that a user or another
// program can replace.
int OpenRegularFile(const std::string& path, struct stat& st);

// Opens the file at nativePath (a file-system name) for writing, as
// OpenRegularFile opens one for reading: only a regular file (links
// followed), with its status in st; a named pipe would block the open or
// take what is written away, a device would get it, and is refused
// (EINVAL, a folder EISDIR) with errno set. Nothing is created.
int OpenRegularFileToWrite(const std::string& nativePath, struct stat& st);

// Reads a regular file whole; false (errno set) for anything else, so that a
// named pipe or a device under a file's name never blocks or fills memory.
bool ReadWholeFile(const std::string& path, std::string& data);

// Reads the start of a regular file: up to maxBytes, and no further than the
// lineBreaks-th line break (SIZE_MAX: no such stop). cut (when given) tells
// whether the file goes on behind what was read.
bool ReadFileHead(const std::string& path, std::string& data, size_t maxBytes, size_t lineBreaks = SIZE_MAX,
                  bool* cut = nullptr);

// Writes data into a temporary file beside path (beside the file it leads to,
// ReplacedFile, when path is a symbolic link; CreateTemporaryBeside, which
// also clears away what interrupted saves of path left), flushes and syncs
// it, then renames it over path: a failed or interrupted write leaves the old
// file whole. A file without its owner's write permission is not replaced
// (EACCES), as CopyFile refuses it. The new file keeps who may read and
// write the old one (TakeOverAccess); where it cannot (the old file is
// another user's, or in a group this user is no member of), the complete
// copy stays beside it while its content is written into the old file
// itself, which so stays its owner's. A folder that takes no new file from
// this user, holding a file the user may write, gets the save written into
// that file itself, its old content kept in a folder of the user's until
// the new is whole and put back where the new could not be written whole
// (WriteIntoKeepingOld, platform/InPlaceSave.h). On failure errorText (when
// given) gets the system's reason (in 1252; with the folder it comes from
// where that is not the file's own), and the error number is left in
// GetLastOSError() (platform/SystemInfo.h), as the file functions of
// platform/Files.h do.
bool WriteFileAtomic(const std::string& path, const std::string& data,
                     std::string* errorText = nullptr);

// A file's content handed to its writer in pieces, in order: the content
// calls put with each piece, which returns false once the file cannot take
// it (what follows is then dropped, and the content may stop).
using FilePiece = std::function<bool(std::string_view piece)>;
using FileContent = std::function<void(const FilePiece& put)>;
// WriteFileAtomic of a content in pieces, written out as they come: a big
// text is never held whole. size is the content's size when known (0: not
// known); the write then shows its progress as the one of data does, else
// the content shows its own within the first 80 % of the innermost
// progress span (platform/MessagePulse.h), and the wait for the disk the
// rest. The content runs on the calling thread; the wait for the disk
// beside it, while the window answers. A content that throws leaves the
// old file as it was and the exception goes on.
bool WriteFileAtomic(const std::string& path, const FileContent& content, uint64_t size,
                     std::string* errorText = nullptr);

// Writes data into a new file under the first of the names name(0),
// name(1), ... (full paths in one folder; an empty name ends them) that no
// file holds when the complete file is put there: a file that takes a name
// meanwhile is never replaced, the next name is taken instead. path gets the
// name taken (on failure the name that could not be written, empty when
// every name is taken: EEXIST); a failure leaves the system's reason as
// WriteFileAtomic does.
bool WriteNewFile(const std::function<std::string(int)>& name, const std::string& data, std::string& path,
                  std::string* errorText = nullptr);

// Puts the complete file nativeFile in the place of nativeTarget (file-system
// names on one file system) as WriteFileAtomic puts its temporary file: the
// file it replaces keeps who may read and write it (TakeOverAccess), and
// where nativeFile cannot take that over (the old file is another user's,
// or in a group this user is no member of), its content is written into
// the old file itself and nativeFile goes. Without a file at nativeTarget,
// nativeFile is renamed there. 0, or the error number (nativeFile is then
// removed).
int ReplaceKeepingAccess(const std::string& nativeFile, const std::string& nativeTarget);

// Renames nativeFrom (a file or a folder) to nativeTo (file-system names)
// only where nothing holds nativeTo, not even an empty folder: 0, EEXIST
// when something does, or the system's reason.
int RenameWithoutReplacing(const std::string& nativeFrom, const std::string& nativeTo);

// Writes several files that belong together (path, data): each is written in
// full and synced into its temporary file beside its old file first, and
// only when all of them are written do they swap places with their old
// files (files written into themselves last, their old content kept until
// all are in place), a note of them kept in a folder of the user's
// meanwhile (SwapNote, platform/InPlaceSave.h). A disk that fills, or a
// file refused, at any step leaves every old file as it was (swapped back,
// or written back from its kept copy), and so does the end of the program
// among them, once the next start or opening finds the note. On failure errorText gets
// the system's reason (in 1252) and failedPath the file that failed, as
// WriteFileAtomic.
bool WriteFilesTogether(const std::vector<std::pair<std::string, std::string>>& files,
                        std::string* errorText = nullptr, std::string* failedPath = nullptr);

// The file a save of nativeTarget (a file-system name) replaces: the file a
// symbolic link leads to, so that the link stays and the file it names gets
// the new content; any other name is that file itself.
std::string ReplacedFile(const std::string& nativeTarget);

// Whether this user may replace what lies at nativePath (a file-system name;
// st its status): 0, EISDIR for a folder where a file is to go (when
// fileOnly), EACCES when its owner made it read-only or its permissions keep
// this user from writing it, or the system's other reason (EROFS). A save through a temporary file and a
// rename needs only the right to write the folder, so in a folder that
// several users share it would otherwise take over another user's file.
int MayReplace(const std::string& nativePath, const struct stat& st, bool fileOnly = true);

// Gives fd (the temporary file or folder that takes the place of one whose
// status was replaced) that one's owner (where this user may: root), group
// and permissions, and with nativeReplaced (its file-system name) its
// access list (a folder's default access list too), so that what is
// shared through its group or its lists stays shared after another user
// saved it. Without replaced (something new), a
// file gets what the user's umask leaves of 0666, as a file the user
// creates. Returns whether fd now has all of them.
bool TakeOverAccess(int fd, const struct stat* replaced, const std::string& nativeReplaced = {});

// Removes what saves of target (a file-system name) left beside it when they
// were cut short: the temporary files CreateTemporaryBeside made for it that
// no writer holds (a writer locks its temporary file while it writes).
void RemoveLeftTemporaries(const std::string& target);

// Creates the temporary file a save of target (a file-system name) is
// written to before it is renamed over target: "<target>.tmp" and six
// letters or digits, locked while the descriptor is open. What interrupted
// saves of target left there before (such files that no writer holds) is
// removed first. Returns the descriptor, or -1 with errno set.
int CreateTemporaryBeside(const std::string& nativeTarget, std::string& nativeTemporary);
