#include "uninstall/InstallationFiles.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/StringList.h"

#include <algorithm>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

EntryKind KindOfStatus(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::not_found:
        return EntryKind::Missing;
    case fs::file_type::regular:
        return EntryKind::File;
    case fs::file_type::directory:
        return EntryKind::Folder;
    case fs::file_type::symlink:
        return EntryKind::Link;
    default:
        return EntryKind::Other;
    }
}

} // namespace

bool LocalInstallationFiles::List(const std::string& folder, std::vector<FolderEntry>& entries)
{
    entries.clear();
    std::error_code ec;
    fs::directory_iterator it(NativePath(folder), ec);
    if (ec)
        return false;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code typeError;
        const fs::file_status status = it->symlink_status(typeError);
        entries.push_back({FileNameToAnsi(it->path().filename().string()),
                           typeError ? EntryKind::Other : KindOfStatus(status)});
    }
    if (ec)
        return false;
    std::stable_sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        return CompareTextCI(a.Name, b.Name) < 0;
    });
    return true;
}

EntryKind LocalInstallationFiles::KindOf(const std::string& path)
{
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(NativePath(path), ec);
    if (ec && status.type() != fs::file_type::not_found)
        return EntryKind::Other;
    return KindOfStatus(status);
}

bool LocalInstallationFiles::RemoveFile(const std::string& path)
{
    // unlink never follows a link and refuses folders.
    return ::unlink(NativePath(path).c_str()) == 0;
}

bool LocalInstallationFiles::RemoveFolder(const std::string& path)
{
    // rmdir refuses a link, even one to a folder.
    return ::rmdir(NativePath(path).c_str()) == 0;
}

std::string LocalInstallationFiles::Canonical(const std::string& path)
{
    // A NUL would end the name the system sees early: such a path names nothing.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
        return {};
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(NativePath(path), ec);
    if (ec)
        return {};
    std::string text = FileNameToAnsi(resolved.lexically_normal().string());
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}
