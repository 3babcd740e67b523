#pragma once
// Files and folders as the program uses them: existence, creation, deletion,
// copying, plain attributes, the file search with '*' and '?' masks, the
// current folder, the program's own path, drive types and the special folders
// of the user. Paths are 1252 texts with '/' as separator. Failures return
// false (or a non-zero code) and leave the error number in GetLastOSError().
#include "platform/DateTime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Attribute bits. Read-only means no write permission for the owner; hidden
// files and folders are those whose names start with '.'. System, archive
// and volume bits never occur here.
constexpr int faReadOnly = 0x01;
constexpr int faHidden = 0x02;
constexpr int faSysFile = 0x04;
constexpr int faVolumeID = 0x08;
constexpr int faDirectory = 0x10;
constexpr int faArchive = 0x20;
constexpr int faNormal = 0x80;
constexpr int faAnyFile = 0x3F;

// An existing file that is not a folder (links followed).
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// An existing regular file that is itself no symbolic link: a name that
// leads elsewhere does not count as a file of the folder it stands in.
bool PlainFileExists(const std::string& path);
// Whether the path itself is a symbolic link (whatever it leads to).
bool IsSymbolicLink(const std::string& path);
// Creates one folder; its parent must exist and the folder must not.
bool CreateDir(const std::string& path);
// Creates the folder and every missing parent; true when it exists after.
bool ForceDirectories(const std::string& path);
// Removes an empty folder.
[[nodiscard]] bool RemoveDir(const std::string& path);
// Removes a file, or a symbolic link itself (never what it leads to). These
// are the program's one way to remove a file or folder: a false answer
// leaves the system's reason in GetLastOSError() for the message.
[[nodiscard]] bool DeleteFile(const std::string& path);
// Copies a file with its permissions and modification time. With
// failIfExists false an existing target is replaced, unless it is read-only
// (as the system the program was written for refuses that too); with it
// true, a target that is there, or appears while the copy is written, stays
// as it is (EEXIST). The copy is written beside the target first, so a
// failed copy leaves it as it was.
// Only regular files are copied (anything else: EINVAL, a folder: EISDIR).
[[nodiscard]] bool CopyFile(const std::string& source, const std::string& target, bool failIfExists);

// The attribute bits of a file or folder, -1 when it does not exist.
int FileGetAttr(const std::string& path);
// Only the read-only bit has an effect: set, it takes every write
// permission away; cleared, it gives the owner write permission back.
bool FileSetAttr(const std::string& path, int attributes);

// The file search. FindFirst takes a folder and a mask ("/data/*.qel",
// "/data/*.*") and the attribute bits of the special entries wanted
// (faHidden, faSysFile, faDirectory): plain and read-only files are always
// found, other entries only when all their special bits are asked for.
// Matching ignores case; "*.*" matches every name, "name.*" also "name".
// The "." and ".." entries are never returned. Hits come in case-insensitive
// name order. Both return 0 for a hit and an error number when there is
// none (2 when nothing matched); FindClose frees the search.
struct TSearchRec {
    std::string Name;   // name without folder
    int64_t Size = 0;
    int Attr = 0;
    TDateTime Time = 0; // local modification time
    std::shared_ptr<struct FileSearchState> State;
};
int FindFirst(const std::string& pathAndMask, int attributes, TSearchRec& rec);
int FindNext(TSearchRec& rec);
void FindClose(TSearchRec& rec);
// Whether a name matches a mask with '*' and '?', ignoring case.
bool MatchesMask(const std::string& name, const std::string& mask);

std::string GetCurrentDir();
bool SetCurrentDir(const std::string& path);

// The running program file and its folder (with a trailing '/'). Tests may
// put the program anywhere with SetProgramFilePath (empty: the real one).
std::string ProgramFilePath();
std::string ProgramFolder();
void SetProgramFilePath(const std::string& path);

// Parts of a path: the folder with its trailing '/', the name, the extension
// with its dot (empty when the name has none).
std::string ExtractFilePath(const std::string& path);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);

// Drive types of the storage a path lies on, numbered as the program knows
// them. The path itself need not exist: its nearest existing parent counts.
constexpr int DRIVE_UNKNOWN = 0;
constexpr int DRIVE_NO_ROOT_DIR = 1;
constexpr int DRIVE_REMOVABLE = 2;
constexpr int DRIVE_FIXED = 3;
constexpr int DRIVE_REMOTE = 4;
constexpr int DRIVE_CDROM = 5;
constexpr int DRIVE_RAMDISK = 6;
int GetDriveType(const std::string& path);
// Tests answer drive types themselves with a hook (empty: the real one).
void SetDriveTypeHook(std::function<int(const std::string&)> hook);
// The sysfs folder in which block devices are looked up ("/sys" unless a
// test gives another).
void SetSysFolder(const std::string& folder);

// The user's special folders: application data ($XDG_CONFIG_HOME, else
// ~/.config), documents and desktop (the XDG user directories, from the
// environment or user-dirs.dirs, else ~/Documents and ~/Desktop). With
// create, a missing folder is created. False (and path empty) when the
// folder does not exist afterwards.
enum class SpecialFolder { AppData, Documents, Desktop };
bool GetSpecialFolderPath(SpecialFolder folder, bool create, std::string& path);
// The user's configuration folder ($XDG_CONFIG_HOME, else ~/.config); not
// created here.
std::string UserConfigFolder();
// The user's data folder for installed programs ($XDG_DATA_HOME, else
// ~/.local/share); not created here.
std::string UserDataFolder();
