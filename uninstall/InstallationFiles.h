#pragma once
// The few file-system operations a removal needs, behind an interface so that
// tests can make single deletions fail. None of them follows a symbolic link
// at the end of a path: a link is an entry of its own, and removing it
// removes the link, never what it points to. Paths are 1252 texts with '/'.
#include <optional>
#include <string>
#include <vector>

enum class EntryKind { Missing, File, Folder, Link, Other };

// What a folder is, whatever name it is reached by.
struct FolderIdentity {
    unsigned long long Device = 0;
    unsigned long long Inode = 0;
    bool operator==(const FolderIdentity&) const = default;
};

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
    // Whether this user may remove entries of folder: it may be written and
    // searched, on a file system that takes writes. What lies in a folder
    // that another user owns (an installation of the administrator) stays.
    virtual bool MayRemoveIn(const std::string& folder) = 0;
    // The absolute path with every link, "." and ".." resolved, without a
    // trailing '/' (except "/" itself); a part that does not exist is kept
    // as written after the resolved beginning. Empty for a relative path
    // and for one holding a NUL character.
    virtual std::string Canonical(const std::string& path) = 0;

    // The identity of a folder (not of what a link points to); false when
    // path is no folder.
    virtual bool Identify(const std::string& folder, FolderIdentity& identity) = 0;
    // Holds on to folder for the removal that follows: from here on, every
    // path at or below it is reached from the folder held now, one name at a
    // time, and never through a link, even if a folder on the way is swapped
    // for a link meanwhile. False, and nothing held, when folder is no
    // longer the folder identified (it was moved, replaced, or a folder
    // above it now leads elsewhere).
    virtual bool Anchor(const std::string& folder, const FolderIdentity& expected) = 0;
    virtual void Release() = 0;
};

// The local file system.
class LocalInstallationFiles : public InstallationFiles {
public:
    LocalInstallationFiles() = default;
    LocalInstallationFiles(const LocalInstallationFiles&) = delete;
    LocalInstallationFiles& operator=(const LocalInstallationFiles&) = delete;
    ~LocalInstallationFiles() override;

    bool List(const std::string& folder, std::vector<FolderEntry>& entries) override;
    EntryKind KindOf(const std::string& path) override;
    bool RemoveFile(const std::string& path) override;
    bool RemoveFolder(const std::string& path) override;
    bool MayRemoveIn(const std::string& folder) override;
    std::string Canonical(const std::string& path) override;
    bool Identify(const std::string& folder, FolderIdentity& identity) override;
    bool Anchor(const std::string& folder, const FolderIdentity& expected) override;
    void Release() override;

private:
    enum class Step { Outside, Reached, Failed };
    // For a path at or below the anchor: a handle of the folder that holds
    // its last name (or of the anchor's own parent for the anchor itself),
    // reached without following a link. Outside when no anchor is held or
    // the path lies elsewhere; the caller closes the handle.
    Step OpenHolder(const std::string& path, int& holder, std::string& name) const;
    // For a path at or below the anchor: reached(holder, name, whether path
    // is the anchor itself) with the holder open for the call, or failed
    // when a step on the way fails; nothing for a path elsewhere, which the
    // caller reaches by name.
    template <typename T, typename Reached>
    std::optional<T> AtHolder(const std::string& path, T failed, Reached reached) const;

    std::string anchor_;           // native path of the folder held
    FolderIdentity anchorIdentity_;
    int anchorFd_ = -1;
    int anchorParentFd_ = -1;
};
