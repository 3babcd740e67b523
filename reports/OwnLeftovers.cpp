// Records that prove a leftover on disk the program's own.
#include "reports/OwnLeftovers.h"

#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/StringList.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string IdentityOf(const std::string& path, bool folderOnly)
{
    // lstat looks at a link itself, so with folderOnly a link to a folder counts as no folder.
    struct stat st {};
    if (::lstat(NativePath(path).c_str(), &st) != 0 || (folderOnly && !S_ISDIR(st.st_mode)))
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

std::string FileStateOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" + std::to_string(st.st_size) + ":"
           + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
}

bool SingleName(const std::string& name)
{
    // The cast to unsigned matters: where char is signed, the bytes of UTF-8 letters are negative
    // and would pass for control characters.
    return !name.empty() && name != "." && name != ".."
           && std::none_of(name.begin(), name.end(), [](char c) {
                  return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32;
              });
}

bool WriteListFile(const std::string& path, const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    std::string taken;
    // The callback offers path on try 0 and an empty name after it, so no other name is ever
    // proposed for the list.
    return WriteNewFile([&](int n) { return n == 0 ? path : std::string(); }, text, taken);
}

bool ReadListFile(const std::string& path, std::vector<std::string>& lines)
{
    struct stat st {};
    std::string text;
    // Type and size are checked before reading, so an oversized file is not loaded. On failure the
    // caller's lines stay as they were.
    if (::lstat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (1 << 20)
        || !ReadWholeFile(path, text))
        return false;
    TStringList list;
    list.SetText(text);
    lines.clear();
    for (int i = 0; i < list.Count(); ++i)
        lines.push_back(list[i]);
    return true;
}

std::string TemporaryTarget(const std::string& name)
{
    constexpr std::size_t suffix = 10; // ".tmp" and six letters or digits
    // "list.txt.tmpA1b2C3" gives "list.txt". A name of ten characters or fewer is refused, since
    // nothing would be left in front of the suffix.
    if (name.size() <= suffix || name.compare(name.size() - suffix, 4, ".tmp") != 0
        || !std::all_of(name.end() - 6, name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return {};
    return name.substr(0, name.size() - suffix);
}

bool HoldsNoRecordYet(const std::string& folder, const std::string& record)
{
    std::error_code ec;
    // An error while opening or walking the folder ends the loop and gives false, so an unreadable
    // folder is not taken for an empty one.
    for (std::filesystem::directory_iterator it(NativePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!std::filesystem::is_regular_file(it->symlink_status(ec)) || TemporaryTarget(name) != record)
            return false;
    }
    return !ec;
}

std::string RecordHead(const std::string& folder)
{
    // If folder is no folder, the identity is empty and the line ends in '|'; RecordNames refuses
    // such a head.
    return ExtractFileName(folder) + "|" + IdentityOf(folder, true);
}

bool RecordNames(const std::string& head, const std::string& path, const std::string& name)
{
    // For "a|b|2049:77" the name is "a|b" and the identity "2049:77"; searching from the left
    // would cut the name short.
    const std::size_t bar = head.rfind('|');
    if (bar == std::string::npos || !SingleName(name))
        return false;
    const std::string id = head.substr(bar + 1);
    return head.substr(0, bar) == name && !id.empty() && IdentityOf(path, true) == id;
}

HeldFolder::HeldFolder(const std::string& folder)
    : fd_(::open(NativePath(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC))
{
    // The lock is tried without waiting: if another holder has it, Held() is false at once. The
    // descriptor must stay open while the step runs, because the lock lives with it.
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
}

HeldFolder::~HeldFolder()
{
    // Closing the descriptor also gives up the lock; the system does the same when the program
    // ends early.
    if (fd_ >= 0)
        ::close(fd_);
}
