#include "modules/FolderHelpers.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/StringList.h"

#include <algorithm>
#include <filesystem>
#include <vector>


namespace fs = std::filesystem;

namespace {

// One listed entry: its name as the program shows it and its file-system path.
struct Entry {
    std::string name;
    fs::path path;
};

bool IsHidden(const fs::path& name)
{
    const std::string s = name.string();
    return !s.empty() && s[0] == '.';
}

// '*' any run of characters, '?' one character; letters in either case.
bool MatchesWildcard(const std::string& name, const std::string& mask)
{
    std::size_t n = 0, m = 0;
    std::size_t starMask = std::string::npos, starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || LowerCaseChar1252(mask[m]) == LowerCaseChar1252(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

bool MatchesMask(const std::string& name, const std::string& mask)
{
    if (MatchesWildcard(name, mask))
        return true;
    // As in the file search the masks come from: "x.*" also takes "x".
    const bool anyExtension = mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0;
    return anyExtension && name.find('.') == std::string::npos &&
           MatchesWildcard(name, mask.substr(0, mask.size() - 2));
}

enum class Kind { Files, Folders };

// The visible files matching mask, or the visible sub-folders, of folder, in
// case-insensitive order of their names.
std::vector<Entry> ListEntries(const fs::path& folder, const std::string& mask, Kind kind)
{
    std::vector<Entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        if (IsHidden(path.filename()))
            continue;
        std::error_code typeError;
        const bool wanted = kind == Kind::Files ? it->is_regular_file(typeError) : it->is_directory(typeError);
        if (typeError || !wanted)
            continue;
        std::string name = FileNameToAnsi(path.filename().string());
        if (kind == Kind::Files && !MatchesMask(name, mask))
            continue;
        entries.push_back({std::move(name), path});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return CompareTextCI(a.name, b.name) < 0; });
    return entries;
}

void FillList(const std::vector<Entry>& entries, TStringList& list)
{
    list.Clear();
    list.SetSorted(true);
    for (const Entry& e : entries)
        list.Add(e.name);
}

// Splits "folder/mask" into its folder and mask; without a separator the
// folder is the current one.
void SplitMask(const std::string& pathWithMask, std::string& folder, std::string& mask)
{
    const std::size_t slash = pathWithMask.rfind(kPathDelimiter);
    if (slash == std::string::npos) {
        folder = ".";
        mask = pathWithMask;
    } else {
        folder = slash == 0 ? std::string(1, kPathDelimiter) : pathWithMask.substr(0, slash);
        mask = pathWithMask.substr(slash + 1);
    }
}

bool IsSameOrInside(const fs::path& inner, const fs::path& outer)
{
    const auto [o, i] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return o == outer.end();
}

// Copies one file over target without ever leaving target half written
// (CopyFile writes it beside the target and renames it over it, and reads
// the source the guarded way); a read-only target is left as it is.
bool CopyOneFile(const fs::path& source, const fs::path& target)
{
    if (!CopyFile(FileNameToAnsi(source.string()), FileNameToAnsi(target.string()), false))
        return false;
    // The copy is a plain file its owner may change, whatever the source was.
    std::error_code ec;
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    return true;
}

// chain holds the canonical paths of the source folders being copied, so a
// linked folder that leads back into them is not copied without end.
int CopyTree(const fs::path& source, const fs::path& target, const std::string& mask, bool withSubfolders,
             std::vector<fs::path>& chain)
{
    int count = 0;
    for (const Entry& file : ListEntries(source, mask, Kind::Files))
        if (CopyOneFile(file.path, target / file.path.filename()))
            ++count;
    if (!withSubfolders)
        return count;

    std::error_code ec;
    const fs::path canonicalTarget = fs::canonical(target, ec);
    if (ec)
        return count;
    for (const Entry& folder : ListEntries(source, "*", Kind::Folders)) {
        const fs::path canonicalSource = fs::canonical(folder.path, ec);
        if (ec || IsSameOrInside(canonicalTarget, canonicalSource) ||
            std::find(chain.begin(), chain.end(), canonicalSource) != chain.end())
            continue;
        const fs::path newFolder = target / folder.path.filename();
        if (!fs::create_directory(newFolder, ec) || ec)
            continue; // exists already, or cannot be made: skipped with all in it
        fs::permissions(newFolder, fs::perms::owner_all, fs::perm_options::add, ec);
        chain.push_back(canonicalSource);
        count += CopyTree(folder.path, newFolder, mask, true, chain);
        chain.pop_back();
    }
    return count;
}

} // namespace

void ListSubDirs(const std::string& folder, TStringList& list)
{
    FillList(ListEntries(NativePath(folder), "*", Kind::Folders), list);
}

void ListFiles(const std::string& pathWithMask, TStringList& list)
{
    std::string folder, mask;
    SplitMask(pathWithMask, folder, mask);
    if (mask.empty()) {
        list.Clear();
        list.SetSorted(true);
        return;
    }
    FillList(ListEntries(NativePath(folder), mask, Kind::Files), list);
}

std::string AddTrailingBackslash(const std::string& path)
{
    if (path.empty() || path.back() == kPathDelimiter)
        return path;
    return path + kPathDelimiter;
}

int CopyDirectory(const std::string& source, const std::string& target, const std::string& mask,
                  bool withSubfolders)
{
    const fs::path from = NativePath(source);
    const fs::path to = NativePath(target);
    std::error_code ec;
    if (!fs::is_directory(from, ec) || !fs::is_directory(to, ec))
        return 0;
    const fs::path canonicalFrom = fs::canonical(from, ec);
    if (ec)
        return 0;
    const fs::path canonicalTo = fs::canonical(to, ec);
    // Copying a folder into itself or below itself would never end.
    if (ec || IsSameOrInside(canonicalTo, canonicalFrom))
        return 0;
    std::vector<fs::path> chain{canonicalFrom};
    return CopyTree(from, to, mask, withSubfolders, chain);
}
