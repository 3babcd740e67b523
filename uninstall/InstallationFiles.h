#pragma once
// The few file-system operations a removal needs, behind an interface so that
// tests can make single deletions fail. None of them follows a symbolic link
// at the end of a path: a link is an entry of its own, and removing it
// removes the link, never what it points to. Paths are 1252 texts with '/'.
#include <string>
#include <vector>

enum class EntryKind { Missing, File, Folder, Link, Other };

struct FolderEntry {
    std::string Name; // without folder
    EntryKind Kind = EntryKind::Other;
};

class InstallationFiles {
public:
    virtual ~InstallationFiles() = default;
    // Every entry of a folder except "." and "..", hidden ones included, in
    // case-insensitive order of their names. False when it cannot be read.
    virtual bool List(const std::string& folder, std::vector<FolderEntry>& entries) = 0;
    virtual EntryKind KindOf(const std::string& path) = 0;
    // Removes a file or a link.
    virtual bool RemoveFile(const std::string& path) = 0;
    // Removes an empty folder.
    virtual bool RemoveFolder(const std::string& path) = 0;
    // The absolute path with every link, "." and ".." resolved, without a
    // trailing '/' (except "/" itself); a part that does not exist is kept
    // as written after the resolved beginning. Empty for a relative path
    // and for one holding a NUL character.
    virtual std::string Canonical(const std::string& path) = 0;
};

// The local file system.
class LocalInstallationFiles : public InstallationFiles {
public:
    bool List(const std::string& folder, std::vector<FolderEntry>& entries) override;
    EntryKind KindOf(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    std::string Canonical(const std::string& path) override;
};
