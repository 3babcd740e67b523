#pragma once
// Removing one installation: its install location (sparing the export and
// project folders and anything that lies in them) and its registry keys.
//
// Only what the installation put into the install location goes: the
// program, the uninstaller, the shipped settings file, the link's picture
// and the help pages. What the user put there (parameter files saved beside
// the program, notes, folders, links) stays and is named among what remains.
// The location is resolved first (links, "." and ".."), and a location
// that is not a full path, that is the root, a system folder, the home
// folder or one of the user's folders (or holds one of them) is refused as
// a whole. A location that does not hold the program stays untouched, while
// the record that names it goes, so that the entry does not stay in the list
// for good. Below it nothing is followed: a link the installation's names
// fit is removed as a link, and folders are entered by name only. Protected
// folders are compared as resolved paths by whole path components, so a
// trailing '/' or another spelling of the same folder still protects it.
//
// A removal is planned first without touching anything (the dry run the
// confirmation shows), then carried out.
#include "uninstall/DesktopIntegration.h"
#include "uninstall/InstallationFiles.h"
#include "uninstall/Installations.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// A vuz entry: a text id and, when there is one, a detail.
using RemovalLog = std::function<void(int textId, const std::optional<std::string>& detail)>;

enum class FolderRefusal {
    None,
    NotAFullPath,    // the install location, the export or the project folder is no full path
    ProtectedFolder, // root, system folder, home or user folder, or a folder holding one
    ProgramMissing,  // the folder exists but does not hold the program
};

// The folders no install location may be or hold: the root and the system's
// folders, the home folder and the user's configuration, data and personal
// folders. Read from the environment each time.
std::vector<std::string> ForbiddenInstallFolders();

struct RemovalPlan {
    Installation Target;
    // The resolved install location without a trailing '/'; empty when the
    // record names none.
    std::string Folder;
    bool FolderExists = false;
    FolderIdentity FolderId; // what Folder was when the plan was made
    // The names the program file may have (program key and recorded name),
    // and the paths it may have as the record and as the resolved location
    // spell them.
    std::vector<std::string> ProgramNames;
    std::vector<std::string> ProgramFiles;
    // What the first run put into the user's desktop for this installation;
    // it goes once the program is gone.
    DesktopIntegration Desktop;
    std::vector<std::string> Protected; // resolved export and project folders
    FolderRefusal Refusal = FolderRefusal::None;
    std::string RefusedPath; // the path as the record holds it (refused or kept)
    // Why the install location stays while the registry keys go (only
    // ProgramMissing); None when it goes with them.
    FolderRefusal FolderKept = FolderRefusal::None;

    // The dry run. Folders that go with all they hold (only the topmost of a
    // removed branch), the number of files and links that go, the registry
    // keys that go and what stays of the install location.
    std::vector<std::string> Folders;
    int FileCount = 0;
    std::vector<std::string> RegistryKeys;
    std::vector<std::string> Kept;
};

RemovalPlan PlanRemoval(const Installation& target, const InstallationRecord& record, InstallationFiles& files,
                        const std::vector<std::string>& forbiddenFolders);

struct RemovalResult {
    int Count = 0; // deleted files, folders and registry keys
    int Files = 0; // files and links
    int Folders = 0;
    int Keys = 0;
    std::vector<std::string> Remaining;
    // The install location is no longer the folder that was planned (moved,
    // replaced, or reached through a link swapped in meanwhile): nothing at
    // all was removed.
    bool Changed = false;
};

// Carries out a plan that was not refused (a refused one changes nothing),
// logging every deletion (text 28 for files and folders, 34 for registry
// keys) and, once the installation key is gone, text 33. The install
// location is held from the start and entered from there one name at a
// time, so a folder swapped for a link after the plan leads nowhere.
RemovalResult RemoveInstallation(const RemovalPlan& plan, InstallationFiles& files, const RemovalLog& log);

// Deletes the files matching mask in folder and, with recurse, the folders
// below, then the folder itself; never what is or lies in a protected path,
// never through a link. Returns the number of files and folders deleted;
// what could not go is added to remaining. folder must be resolved.
int DeleteDirectoryTree(const std::string& folder, const std::string& mask,
                        const std::vector<std::string>& protectedPaths, bool recurse,
                        InstallationFiles& files, const RemovalLog& log, std::vector<std::string>& remaining);
