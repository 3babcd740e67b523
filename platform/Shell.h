#pragma once
// What the desktop does for the program: opening documents and links with
// their default programs, a link to the program on the desktop, and the
// association of the program's project files with it. All of it is per
// user (files below the user's own folders) and needs no administrator.
// Programs are started directly with their arguments, never through a
// shell command line, so a path is always exactly one argument.
#include <functional>
#include <string>
#include <vector>

// Starts a program with arguments (UTF-8 as the system takes them) without
// waiting for it; true when it started. Tests put their own in place
// (empty: the real one).
using ProgramLauncher = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;
void SetProgramLauncher(ProgramLauncher launcher);

// Opens a document, a folder or a web link (http:, https:, mailto:, file:)
// with the desktop's default program. False, with the reason, when the
// document does not exist or no opener could be started.
bool ShellOpen(const std::string& documentOrLink, std::string* errorText = nullptr);

// A link to a program on the desktop: a freedesktop ".desktop" file that
// starts the target in its working folder.
struct DesktopLink {
    std::string linkPath;      // where the link file goes
    std::string name;          // the name the desktop shows
    std::string target;        // the program file
    std::string workingFolder; // its working folder
    std::string icon;          // an icon file, or empty
};
// The link file's name for a program name: "KelmoTools.desktop".
std::string DesktopLinkFileName(const std::string& programName);
bool CreateDesktopLink(const DesktopLink& link, std::string* errorText = nullptr);
// Whether the link file at linkPath starts target.
bool DesktopLinkStarts(const std::string& linkPath, const std::string& target);

// The association of a file extension with the program, for the current
// user: the registry keys the program reads back (under HKEY_CLASSES_ROOT
// the extension and the type name, whose default values are the type name,
// the type's "shell\open\command" = program file + " %1" and its
// "DefaultIcon" = program file + ",1"), then a freedesktop MIME type for the
// extension, a ".desktop" entry that opens such files with the program (the
// file's path as one argument) and the user's default for the type.
struct FileAssociation {
    std::string extension;   // ".qel"
    std::string typeName;    // "Quendra-Projektdatei"
    std::string programFile; // the program to open the files with
    std::string programName = "KelmoTools";
    std::string mimeType = "application/x-kelmotools-project";
    std::string desktopId = "kelmotools-project.desktop";
};
// False, with the reason, at the first part that could not be written; the
// parts written before stay.
bool RegisterFileAssociation(const FileAssociation& association, std::string* errorText = nullptr);
// Only the desktop's part: the MIME type, the entry and the user's default.
bool WriteDesktopAssociation(const FileAssociation& association, std::string* errorText = nullptr);
// Where RegisterFileAssociation writes the MIME type and the entry.
std::string MimePackageFile(const FileAssociation& association);
std::string DesktopEntryFile(const FileAssociation& association);
// Whether the desktop's entry of the association exists and starts its
// program file.
bool DesktopEntryStarts(const FileAssociation& association);
// Takes the desktop's part of an association away again: the entry, the MIME
// type and the user's default for the type where it names the entry (every
// other line of the user's list stays). removed gets the files deleted.
// False, with the reason, at the first part that could not be removed.
bool RemoveDesktopAssociation(const FileAssociation& association, std::vector<std::string>& removed,
                              std::string* errorText = nullptr);

// One argument of a ".desktop" Exec line, quoted and escaped so that the
// desktop passes it through unchanged (the value escaping of the file
// included).
std::string DesktopExecArgument(const std::string& argument);
