/*
 * Keeps one tree of keys and values per root in a text file and serves it in two ways: Registry
 * writes each change at once, while RegistryIniStore gathers changes until UpdateFile. Reads share
 * a cached tree, which is loaded again when the file no longer fits its stamp. Writes go through
 * ModifyHive, which changes a clone, writes the whole file and puts the clone in the cache. Keys
 * made by the system are built on demand, laid over the stored ones in Registry's reads, and not
 * written to the file. Where both locks are needed, g_writeMutex is taken before g_mutex.
 */
#include "platform/Registry.h"

#include "platform/Cp1252.h"
#include "platform/FileIO.h"
#include "platform/FileStamp.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/SerialPortList.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/SystemReason.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <unordered_map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ---- The tree ----

struct RegValue {
    // An empty name is the key's unnamed value, which the file form writes as @.
    std::string name;
    RegDataType type = RegDataType::String;
    std::string text;
    int32_t number = 0;
};

// One key, owning the whole tree below it. The binary search in LowerBound relies on subKeys being
// sorted by CompareTextCI; Parse alone leaves that order for a while and restores it with
// SortSubKeys. Values keep the order in which they were first set.
struct RegKey {
    std::string name;
    bool readOnly = false; // made by the system, not stored
    std::vector<RegValue> values;
    std::vector<std::unique_ptr<RegKey>> subKeys; // in case-insensitive order

    // Gives a changeable key even from a const one, since constness ends at the unique_ptr. A tree
    // from the cache is shared and must not be changed this way.
    RegKey* Find(const std::string& child) const
    {
        auto it = LowerBound(child);
        return it != subKeys.end() && SameTextCI((*it)->name, child) ? it->get() : nullptr;
    }
    // Returns the key already there, in its first spelling, when the name differs in case alone. A
    // new key goes in at the place LowerBound found, which keeps the order.
    RegKey& Add(const std::string& child)
    {
        auto it = LowerBound(child);
        if (it != subKeys.end() && SameTextCI((*it)->name, child))
            return **it;
        auto key = std::make_unique<RegKey>();
        key->name = child;
        return **subKeys.insert(it, std::move(key));
    }
    // Puts the sub-keys, made in another order, in their order.
    void SortSubKeys()
    {
        std::stable_sort(subKeys.begin(), subKeys.end(),
                         [](const std::unique_ptr<RegKey>& a, const std::unique_ptr<RegKey>& b) {
                             return CompareTextCI(a->name, b->name) < 0;
                         });
    }
    bool Remove(const std::string& child)
    {
        auto it = LowerBound(child);
        if (it == subKeys.end() || !SameTextCI((*it)->name, child))
            return false;
        subKeys.erase(it);
        return true;
    }
    const RegValue* FindValue(const std::string& valueName) const
    {
        // A key of the settings store may hold thousands of values (a long
        // list of linked files); searching them one by one per write would
        // make a save quadratic in the list's length.
        if (values.size() < kIndexedFrom) {
            for (const RegValue& v : values)
                if (SameTextCI(v.name, valueName))
                    return &v;
            return nullptr;
        }
        // Trees of the read cache are shared between threads.
        std::lock_guard<std::mutex> lock(indexMutex_);
        // Built under the lock although the search is const: the first thread to come fills the
        // index, and the others wait and then use it.
        if (!indexed_) {
            index_.clear();
            // Runs backwards so that the lowest position is stored last and wins where two names
            // fold to the same text.
            for (size_t i = values.size(); i-- > 0;)
                index_[LowerCase1252(values[i].name)] = i;
            indexed_ = true;
        }
        auto it = index_.find(LowerCase1252(valueName));
        return it == index_.end() ? nullptr : &values[it->second];
    }
    // Returns the value of that name, first appending an empty string value when there is none.
    // The reference holds only until a value is added or removed, because the vector may then move
    // its elements.
    RegValue& SetValue(const std::string& valueName)
    {
        if (const RegValue* v = FindValue(valueName))
            return const_cast<RegValue&>(*v);
        RegValue value;
        value.name = valueName;
        values.push_back(std::move(value));
        // Locked only here, because FindValue above takes the same mutex and it is not recursive.
        std::lock_guard<std::mutex> lock(indexMutex_);
        if (indexed_)
            index_.emplace(LowerCase1252(valueName), values.size() - 1);
        return values.back();
    }
    bool RemoveValue(const std::string& valueName)
    {
        const RegValue* v = FindValue(valueName);
        if (!v)
            return false;
        // FindValue points into values itself, so the distance from the first element is the
        // position.
        const size_t at = static_cast<size_t>(v - values.data());
        // Removing position 3 of 40 moves positions 4 to 39 down by one, so the whole index is
        // given up and built again by the next search of a large key.
        std::lock_guard<std::mutex> lock(indexMutex_);
        if (indexed_ && at + 1 == values.size())
            index_.erase(LowerCase1252(valueName)); // the last one: no position moves
        else
            indexed_ = false;
        values.erase(values.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }
    // Copies the tree below as well, in its order, but not the index: the copy builds its own when
    // a search needs it.
    std::unique_ptr<RegKey> Clone() const
    {
        auto copy = std::make_unique<RegKey>();
        copy->name = name;
        copy->readOnly = readOnly;
        copy->values = values;
        copy->subKeys.reserve(subKeys.size());
        for (const auto& sub : subKeys)
            copy->subKeys.push_back(sub->Clone());
        return copy;
    }

private:
    static constexpr size_t kIndexedFrom = 32;
    // Positions of the values by folded name, built on the first search of
    // a large key; the first of equal names wins, as in the linear search.
    mutable std::unordered_map<std::string, size_t> index_;
    mutable bool indexed_ = false;
    mutable std::mutex indexMutex_;

    // Gives the first sub-key that does not sort before child, or the end. It may be a different
    // name, so callers compare it before they use it, and it is also the place where a new key
    // belongs.
    std::vector<std::unique_ptr<RegKey>>::const_iterator LowerBound(const std::string& child) const
    {
        return std::lower_bound(subKeys.begin(), subKeys.end(), child,
                                [](const std::unique_ptr<RegKey>& k, const std::string& n) {
                                    return CompareTextCI(k->name, n) < 0;
                                });
    }
};

using Path = std::vector<std::string>;

// Splits "a\b\c" into its names; false for a name with a control character.
bool SplitKeyPath(const std::string& text, Path& path)
{
    path.clear();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\\', start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start) {
            std::string name = text.substr(start, end - start);
            // On a false return, path still holds the names that came before the refused one.
            for (unsigned char c : name)
                if (c < 0x20 || c == 0x7f)
                    return false;
            path.push_back(std::move(name));
        }
        start = end + 1;
    }
    return true;
}

// The reverse of SplitKeyPath, without a backslash in front; the empty path gives an empty text.
std::string JoinKeyPath(const Path& path)
{
    std::string text;
    for (const std::string& name : path)
        text += (text.empty() ? "" : "\\") + name;
    return text;
}

// Follows the first count names down from key and gives null as soon as one is missing. A count of
// 0 gives key itself, and path.size() - 1 gives the parent of the key that path names.
const RegKey* Walk(const RegKey* key, const Path& path, size_t count)
{
    for (size_t i = 0; key && i < count; ++i)
        key = key->Find(path[i]);
    return key;
}

// Makes the missing keys along path and returns the last one. Sub-keys are held by pointer, so the
// reference outlives later insertions beside it.
RegKey& Ensure(RegKey& key, const Path& path)
{
    RegKey* k = &key;
    for (const std::string& name : path)
        k = &k->Add(name);
    return *k;
}

// ---- The file form ----

std::string Quote(const std::string& s)
{
    // Each value has one line in the file, so line ends are escaped as well as quotes and
    // backslashes. A tab between a and b is written as a\x09b; bytes from 0x80 on pass unchanged.
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\\' || ch == '"') {
            out += '\\';
            out += ch;
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out + "\"";
}

// Reads a quoted text starting at line[pos] == '"'; pos ends behind it.
bool Unquote(const std::string& line, size_t& pos, std::string& out)
{
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char ch = line[pos];
        if (ch == '"') {
            ++pos;
            return true;
        }
        if (ch != '\\') {
            out += ch;
            continue;
        }
        // A backslash at the end of the line has nothing to escape, and the closing quote is
        // missing too.
        if (++pos >= line.size())
            return false;
        switch (line[pos]) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case 'x': {
            // Takes exactly two hex digits, so \x0941 reads as a tab followed by the text 41.
            int value = 0;
            for (int i = 1; i <= 2; ++i) {
                const char h = pos + i < line.size() ? line[pos + i] : '\0';
                const int digit = h >= '0' && h <= '9' ? h - '0'
                                  : h >= 'a' && h <= 'f' ? h - 'a' + 10
                                  : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                if (digit < 0)
                    return false;
                value = value * 16 + digit;
            }
            out += static_cast<char>(value);
            pos += 2;
            break;
        }
        // Covers the escaped quote and backslash; any other character behind a backslash stands
        // for itself.
        default: out += line[pos]; break;
        }
    }
    return false;
}

// Writes a key's section and then its sub-keys, depth first. Keys without values get their section
// line too, or a newly created empty key would be gone at the next load. The root's section has an
// empty path, so it is written as [] and only when the root holds values.
void Serialize(const RegKey& key, const std::string& path, bool isRoot, std::string& out)
{
    if (!isRoot || !key.values.empty()) {
        out += "[" + path + "]\n";
        for (const RegValue& v : key.values) {
            out += v.name.empty() ? std::string("@") : Quote(v.name);
            out += '=';
            if (v.type == RegDataType::Integer) {
                char hex[16];
                // Eight hex digits of the unsigned form: -1 becomes dword:ffffffff, and Parse
                // casts it back to -1.
                std::snprintf(hex, sizeof hex, "dword:%08x", static_cast<uint32_t>(v.number));
                out += hex;
            } else {
                out += Quote(v.text);
            }
            out += '\n';
        }
    }
    for (const auto& sub : key.subKeys)
        if (!sub->readOnly)
            Serialize(*sub, isRoot ? sub->name : path + "\\" + sub->name, false, out);
}

// Removes the sub-keys that hold no value, neither themselves nor below.
void DropKeysWithoutValues(RegKey& key)
{
    // Goes down before it judges, so that a key whose last sub-key has just been dropped is
    // dropped as well.
    std::erase_if(key.subKeys, [](const std::unique_ptr<RegKey>& sub) {
        DropKeysWithoutValues(*sub);
        return sub->values.empty() && sub->subKeys.empty();
    });
}

// Parses a root file; damaged is set when a line could not be read. In a
// damaged file a key counts only when it holds a value read whole (itself or
// below): a key line alone cannot be told from a line of garbage, and a key
// without values holds no setting.
std::unique_ptr<RegKey> Parse(const std::string& text, bool& damaged)
{
    auto root = std::make_unique<RegKey>();
    damaged = false;
    // The key that value lines belong to. It is null before the first key line and after one that
    // cannot be read, so that values below a broken key line count as damage and do not land in
    // the key before it.
    RegKey* current = nullptr;
    // The keys are made in the order the file names them. A key whose
    // sub-keys come in their order (as this program writes them) finds each
    // by its place; one whose sub-keys come in another order finds them by
    // their folded names from then on, and has them put in order once the
    // file is read: a store of many thousand sections in any order is read
    // in time that grows with its size, not with the square of its sections
    // (as inserting each into its place would).
    std::unordered_map<RegKey*, std::unordered_map<std::string, RegKey*>> unordered;
    const auto child = [&unordered](RegKey& key, const std::string& name) {
        const auto made = [&] {
            key.subKeys.push_back(std::make_unique<RegKey>());
            key.subKeys.back()->name = name;
            return key.subKeys.back().get();
        };
        // Asked first: the sub-keys of a key listed here are out of order, so neither the look at
        // the last one nor the binary search in Find would give a right answer.
        if (auto byName = unordered.find(&key); byName != unordered.end()) {
            // A name not met before gets a null entry, which the assignment fills with the key
            // just made.
            RegKey*& found = byName->second[LowerCase1252(name)];
            return found ? found : (found = made());
        }
        // A name that sorts behind the last sub-key cannot be there yet, so it is appended without
        // a search.
        if (key.subKeys.empty() || CompareTextCI(key.subKeys.back()->name, name) < 0)
            return made();
        if (RegKey* found = key.Find(name))
            return found;
        // The first name out of order, such as b after a and c. The sub-keys so far are entered by
        // folded name, and the new one is appended although it belongs further up.
        auto& byName = unordered[&key];
        for (const auto& sub : key.subKeys)
            byName.emplace(LowerCase1252(sub->name), sub.get());
        return byName[LowerCase1252(name)] = made();
    };
    // Sections mostly share the path of the one before: its keys are taken
    // over as far as the names agree.
    std::vector<RegKey*> lastKeys;
    const auto ensure = [&](const Path& path) {
        std::size_t same = 0;
        // After a\b\c the path a\b\d takes over a and b and looks up d alone.
        while (same < path.size() && same < lastKeys.size() && SameTextCI(path[same], lastKeys[same]->name))
            ++same;
        lastKeys.resize(same);
        // With nothing in common the walk starts at the root; an empty path gives the root itself.
        RegKey* key = same ? lastKeys.back() : root.get();
        for (std::size_t i = same; i < path.size(); ++i) {
            key = child(*key, path[i]);
            lastKeys.push_back(key);
        }
        return key;
    };
    // A UTF-8 byte-order mark that an editor put in front is no key line.
    size_t start = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Lines that end in a carriage return and a line feed read the same as those with a line
        // feed alone.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The last bracket closes the key line, so a key name may itself contain one: [a]b]
            // names the key a]b.
            size_t close = line.rfind(']');
            Path path;
            if (close == std::string::npos || !SplitKeyPath(line.substr(1, close - 1), path)) {
                damaged = true;
                current = nullptr;
                continue;
            }
            current = ensure(path);
            continue;
        }
        size_t pos = 0;
        std::string name, data;
        // Without a current key a value line has no place to go and counts as damage.
        bool ok = current != nullptr;
        if (ok && line[0] == '@')
            pos = 1;
        else if (ok && line[0] == '"')
            ok = Unquote(line, pos, name);
        else
            ok = false;
        ok = ok && pos < line.size() && line[pos] == '=';
        if (ok) {
            ++pos;
            if (pos < line.size() && line[pos] == '"') {
                // The closing quote must be the last character of the line; with anything behind
                // it the value is not taken.
                ok = Unquote(line, pos, data) && pos == line.size();
                if (ok) {
                    // A name given twice in a key keeps its first place and takes the later data.
                    RegValue& v = current->SetValue(name);
                    v.type = RegDataType::String;
                    v.text = data;
                }
            } else if (line.compare(pos, 6, "dword:") == 0 && line.size() == pos + 14) {
                char* stop = nullptr;
                unsigned long n = std::strtoul(line.c_str() + pos + 6, &stop, 16);
                // The length test above leaves eight characters for the number, and the conversion
                // must use them up: dword:12x45678 stops at the x and is refused.
                ok = stop == line.c_str() + line.size();
                if (ok) {
                    RegValue& v = current->SetValue(name);
                    v.type = RegDataType::Integer;
                    v.number = static_cast<int32_t>(static_cast<uint32_t>(n));
                }
            } else {
                ok = false;
            }
        }
        if (!ok)
            damaged = true;
    }
    // Must come before the dropping below, which frees keys that this map still points to.
    for (const auto& [key, children] : unordered)
        key->SortSubKeys();
    if (damaged)
        DropKeysWithoutValues(*root);
    return root;
}

// ---- Root files, cached while they do not change ----

struct Hive {
    // Left as it was made when there was no file or it could not be read.
    FileStamp stamp;
    // Not changed once it is in the cache, so a reader keeps a whole tree while a writer puts the
    // next one in its place.
    std::shared_ptr<const RegKey> root;
    bool damaged = false;
    // The errno of a failed reading, 0 when there was none. A missing file is no failure: it
    // counts as an empty tree.
    int readError = 0;
};

std::mutex g_mutex; // guards the folder and the cache
std::string g_folder;
std::map<std::string, Hive> g_cache;
// Damaged root files set aside and not yet named to the user, by root file.
std::map<std::string, std::string> g_setAside;
std::recursive_mutex g_writeMutex; // one change at a time within the process

const char* RootName(RegRoot root)
{
    switch (root) {
    case RegRoot::ClassesRoot: return "HKEY_CLASSES_ROOT";
    case RegRoot::LocalMachine: return "HKEY_LOCAL_MACHINE";
    case RegRoot::CurrentUser: break;
    }
    return "HKEY_CURRENT_USER";
}

std::string HiveFile(RegRoot root)
{
    return RegistryFolder() + "/" + RootName(root) + ".reg";
}

// Whether the file is still as stamp says (still missing, for a stamp of no
// file).
bool StillAsStamped(const std::string& file, const FileStamp& stamp)
{
    if (!stamp.Known) {
        struct stat st {};
        return ::stat(NativePath(file).c_str(), &st) != 0;
    }
    return !FileDiffersFrom(file, stamp);
}

Hive LoadHive(const std::string& file)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_cache.find(file);
        // A failed reading is not answered from the cache, so the file is tried again on the next
        // call.
        if (it != g_cache.end() && !it->second.readError && StillAsStamped(file, it->second.stamp))
            return it->second;
    }
    // From here the file is read without g_mutex. Two threads may load it at the same time; the
    // one that ends last leaves its tree in the cache.
    Hive hive;
    struct stat st {};
    std::string text;
    if (::stat(NativePath(file).c_str(), &st) != 0) {
        hive.root = std::make_shared<RegKey>();
    } else if (!ReadWholeFile(file, text)) {
        // Something under the file's name that is no file (a named pipe
        // would block the reading for good), or a file that cannot be read.
        hive.readError = errno ? errno : EIO;
        hive.root = std::make_shared<RegKey>();
    } else {
        hive.stamp = StampFile(file, text);
        hive.root = Parse(text, hive.damaged);
    }
    std::lock_guard<std::mutex> lock(g_mutex);
    g_cache[file] = hive;
    return hive;
}

// Applies a change to a fresh copy of a root's tree and writes it whole.
// The change returns false (with a reason) to leave everything as it was.
bool ModifyHive(RegRoot root, const std::function<bool(RegKey&, std::string&)>& change, std::string& error)
{
    // Orders the threads of this process, while the lock file below orders the processes that
    // share the folder.
    std::lock_guard<std::recursive_mutex> guard(g_writeMutex);
    const std::string folder = RegistryFolder();
    const std::string file = HiveFile(root);
    if (!ForceDirectories(folder)) {
        error = folder + ": " + SystemReasonPhrase(errno ? errno : EACCES);
        return false;
    }
    const std::string lockFile = folder + "/." + RootName(root) + ".lock";
    // O_NOFOLLOW refuses a link under the lock's name, and O_CLOEXEC keeps a program started
    // meanwhile from inheriting the descriptor and with it the lock.
    int lockFd = ::open(NativePath(lockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (lockFd >= 0)
        ::flock(lockFd, LOCK_EX);
    // Each return below calls this. A new one must do so too, or the descriptor stays open and the
    // next change to this root waits for its own process.
    auto unlock = [lockFd]() {
        if (lockFd >= 0)
            ::close(lockFd); // closing releases the lock
    };
    // Loaded only after the lock is taken, so that the change builds on what another process wrote
    // last instead of undoing it.
    Hive hive = LoadHive(file);
    // The tree is empty after a failed reading; going on would write that empty tree over a file
    // that still has its content.
    if (hive.readError) {
        error = file + ": " + SystemReasonPhrase(hive.readError);
        unlock();
        return false;
    }
    // The cached tree is shared with readers, so the change gets a clone. When it is refused, the
    // clone is dropped and neither file nor cache has changed.
    std::shared_ptr<RegKey> copy = hive.root->Clone();
    if (!change(*copy, error)) {
        unlock();
        return false;
    }
    if (hive.damaged) {
        // What could not be read is kept beside the store, under a name no
        // earlier damage took, before the store is written anew; the user is
        // told of it once (TakeSetAsideCopy).
        // A name is free only where nothing lies under it (a folder, a link
        // that leads nowhere, a file); one taken between the look and the
        // copy makes the copy go to the next.
        std::string copyName;
        // EEXIST means that the next name is to be tried, 0 that the copy was made, and any other
        // value ends the search as an error.
        int reason = EEXIST;
        for (int n = 1; n <= 9999 && reason == EEXIST; ++n) {
            // The names run .damaged, .damaged2, .damaged3 and so on.
            copyName = file + ".damaged" + (n == 1 ? std::string() : IntToStr(n));
            struct stat there {};
            if (::lstat(NativePath(copyName).c_str(), &there) == 0)
                continue;
            if (errno != ENOENT)
                reason = errno;
            else
                reason = CopyFile(file, copyName, true) ? 0 : GetLastOSError();
        }
        // Also reached with EEXIST when all 9999 names are taken. Without a copy the damaged store
        // is left unwritten, because writing it would lose the lines that could not be read.
        if (reason) {
            error = copyName + ": " + SystemReasonPhrase(reason);
            unlock();
            return false;
        }
        // Released at the end of this block; g_mutex is taken again further down and is not
        // recursive.
        std::lock_guard<std::mutex> lock(g_mutex);
        g_setAside[file] = copyName;
    }
    std::string text = std::string("; Registry of KelmoTools, text in Windows-1252\n");
    Serialize(*copy, std::string(), true, text);
    std::string reason;
    if (!WriteFileAtomic(file, text, &reason)) {
        error = file + ": " + reason;
        unlock();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // The clone just written becomes the cached tree, so the next read need not parse the
        // file. It is not damaged, as its text comes from Serialize.
        g_cache[file] = Hive{StampFile(file, text), copy, false, 0};
    }
    unlock();
    return true;
}

// ---- Keys made by the system ----

std::unique_ptr<RegKey> SystemKeys(RegRoot root)
{
    // Built anew for each call, so the ports are those of the moment. ClassesRoot gets an empty
    // tree.
    auto tree = std::make_unique<RegKey>();
    if (root == RegRoot::LocalMachine) {
        // Only the last key of this path is marked read-only: HARDWARE and DEVICEMAP can still
        // hold stored keys beside it.
        RegKey& ports = Ensure(*tree, {"HARDWARE", "DEVICEMAP", "SERIALCOMM"});
        ports.readOnly = true;
        for (const SerialPortEntry& e : ListSerialPorts())
            ports.SetValue(e.valueName).text = e.comName;
    } else if (root == RegRoot::CurrentUser) {
        RegKey& env = tree->Add("Volatile Environment");
        env.readOnly = true;
        env.SetValue("APPDATA").text = UserConfigFolder();
    }
    return tree;
}

// A key as seen through both trees: the stored one and the system's.
struct KeyView {
    const RegKey* stored = nullptr;
    const RegKey* system = nullptr;
    bool Exists() const { return stored || system; }
    bool ReadOnly() const { return system && system->readOnly; }
    // A system key that is not read-only, such as HARDWARE, only leads to others; its values come
    // from the stored key, which may be null.
    const RegKey* Values() const { return ReadOnly() ? system : stored; }
};

// Both trees of a root as they are now. A view points into them, so it is
// taken only from a snapshot that outlives it: never from a temporary.
struct Snapshot {
    // Holds a share in the tree, so views stay valid even when the cache takes a newer one
    // meanwhile.
    Hive hive;
    std::unique_ptr<RegKey> system;
    // Deleted so that Take(root).View(path) does not compile: both trees would be gone at the end
    // of that statement.
    KeyView View(const Path& path) const&& = delete;
    KeyView View(const Path& path) const&
    {
        KeyView view;
        view.stored = Walk(hive.root.get(), path, path.size());
        view.system = Walk(system.get(), path, path.size());
        // Inside a system key nothing stored counts.
        for (size_t i = 1; i <= path.size(); ++i) {
            const RegKey* k = Walk(system.get(), path, i);
            if (k && k->readOnly) {
                // The system key hides a stored key of the same path. For a path that leads
                // further down, both sides become null, so nothing exists below a system key.
                view.stored = nullptr;
                if (i < path.size())
                    view.system = nullptr;
                break;
            }
        }
        return view;
    }
};

Snapshot Take(RegRoot root)
{
    Snapshot s;
    s.hive = LoadHive(HiveFile(root));
    s.system = SystemKeys(root);
    return s;
}

bool KeyExistsIn(RegRoot root, const Path& path)
{
    const Snapshot snapshot = Take(root);
    return snapshot.View(path).Exists();
}

// Whether a path lies in or below a key the system makes.
bool InSystemKey(RegRoot root, const Path& path)
{
    // Walks down name by name, so unlike KeyView::ReadOnly it is also true for a path below a
    // system key, whether that path exists or not. HARDWARE\DEVICEMAP\SERIALCOMM\x is inside,
    // HARDWARE\x is not.
    auto system = SystemKeys(root);
    for (size_t i = 1; i <= path.size(); ++i) {
        const RegKey* k = Walk(system.get(), path, i);
        // Where the system's tree ends there can be no read-only key further down.
        if (!k)
            return false;
        if (k->readOnly)
            return true;
    }
    return false;
}

const char* const kNotFound = "The registry key does not exist";
const char* const kReadOnly = "The registry key cannot be written";
const char* const kBadName = "The registry key name is not valid";
const char* const kNotOpen = "No registry key is open";

} // namespace

// ---- Folder ----

void SetRegistryFolder(const std::string& folder)
{
    // Holds from the next access on. The cache is kept by full file name, so trees from the former
    // folder are not mixed with those of the new one.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folder = folder;
}

std::string RegistryFolder()
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_folder.empty())
            return g_folder;
    }
    return UserConfigFolder() + "/kelmo-registry";
}

std::string TakeSetAsideCopy(RegRoot root)
{
    // Worked out before the lock, because HiveFile asks RegistryFolder, which takes g_mutex
    // itself.
    const std::string file = HiveFile(root);
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_setAside.find(file);
    if (it == g_setAside.end())
        return std::string();
    std::string copy = std::move(it->second);
    g_setAside.erase(it);
    return copy;
}

// ---- Registry ----

Registry::Registry(RegRoot root) : root_(root) {}

Registry::~Registry() = default;

// Returns false so that a caller can note the reason and give up in one statement. The methods
// here do not clear the text on success, so it tells something only after a failure.
bool Registry::Fail(const std::string& text) const
{
    lastError_ = text;
    return false;
}

// The open path belongs to the old root, so it is closed before the root changes.
void Registry::SetRootKey(RegRoot root)
{
    CloseKey();
    root_ = root;
}

// Gives the full path from the root. It starts at the open key unless none is open or the text
// begins with a backslash: with a\b open, c gives a\b\c, \c gives c, and an empty text gives a\b
// itself.
std::vector<std::string> Registry::Target(const std::string& key) const
{
    Path path;
    // A refused name is reported as a path of one zero byte, which SplitKeyPath would not let
    // through. Callers must test for it before they use the path.
    if (!SplitKeyPath(key, path))
        return {std::string(1, '\0')}; // a name no key can have
    if (open_ && (key.empty() || key[0] != '\\')) {
        Path full = path_;
        full.insert(full.end(), path.begin(), path.end());
        return full;
    }
    return path;
}

bool Registry::OpenKey(const std::string& key, bool canCreate)
{
    // Resolved against the key that is open now. That key is closed only once the new one is found
    // or made, so a failed call leaves it open.
    Path path = Target(key);
    if (!path.empty() && path[0] == std::string(1, '\0'))
        return Fail(kBadName);
    const Snapshot snapshot = Take(root_);
    const KeyView view = snapshot.View(path);
    if (view.ReadOnly())
        return Fail(kReadOnly);
    if (!view.Exists()) {
        if (!canCreate)
            return Fail(kNotFound);
        std::string error;
        if (!ModifyHive(root_, [&](RegKey& root, std::string&) { Ensure(root, path); return true; }, error))
            return Fail(error);
    }
    CloseKey();
    path_ = std::move(path);
    open_ = true;
    readOnly_ = false;
    return true;
}

// Also opens the keys made by the system, which OpenKey refuses; readOnly_ then stops writes
// before they reach the file.
bool Registry::OpenKeyReadOnly(const std::string& key)
{
    Path path = Target(key);
    if (!path.empty() && path[0] == std::string(1, '\0'))
        return Fail(kBadName);
    if (!KeyExistsIn(root_, path))
        return Fail(kNotFound);
    CloseKey();
    path_ = std::move(path);
    open_ = true;
    readOnly_ = true;
    return true;
}

void Registry::CloseKey()
{
    open_ = false;
    readOnly_ = false;
    path_.clear();
}

std::string Registry::CurrentPath() const
{
    return JoinKeyPath(path_);
}

bool Registry::CreateKey(const std::string& key)
{
    Path path = Target(key);
    // An empty path is the root itself, which needs no making.
    if (path.empty() || path[0] == std::string(1, '\0'))
        return Fail(kBadName);
    // Asked before the test for system keys, so a key that is already there counts as success,
    // even a system one, and nothing is written.
    if (KeyExistsIn(root_, path))
        return true;
    if (InSystemKey(root_, path))
        return Fail(kReadOnly);
    std::string error;
    if (!ModifyHive(root_, [&](RegKey& root, std::string&) { Ensure(root, path); return true; }, error))
        return Fail(error);
    return true;
}

bool Registry::KeyExists(const std::string& key) const
{
    Path path = Target(key);
    if (!path.empty() && path[0] == std::string(1, '\0'))
        return false;
    return KeyExistsIn(root_, path);
}

bool Registry::DeleteKey(const std::string& key)
{
    Path path = Target(key);
    if (path.empty() || path[0] == std::string(1, '\0'))
        return Fail(kBadName);
    if (InSystemKey(root_, path))
        return Fail(kReadOnly);
    std::string error;
    // Looks up the parent, which exists as the path is not empty here, and removes the key with
    // everything below it. The cast is allowed because root is the clone that ModifyHive made for
    // this change.
    bool ok = ModifyHive(root_, [&](RegKey& root, std::string& why) {
        RegKey* parent = const_cast<RegKey*>(Walk(&root, path, path.size() - 1));
        if (!parent || !parent->Remove(path.back())) {
            why = kNotFound;
            return false;
        }
        return true;
    }, error);
    return ok || Fail(error);
}

bool Registry::HasSubKeys() const
{
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

// Joins the sub-keys of the stored and the system's tree; a name found in both, such as a stored
// HARDWARE, is listed once. Without an open key the list comes back empty.
void Registry::GetKeyNames(TStringList& names) const
{
    names.Clear();
    if (!open_)
        return;
    Snapshot s = Take(root_);
    KeyView view = s.View(path_);
    TStringList all;
    all.SetSorted(true);
    for (const RegKey* k : {view.stored, view.system})
        if (k)
            for (const auto& sub : k->subKeys)
                if (all.IndexOf(sub->name) < 0)
                    all.Add(sub->name);
    names.Assign(all);
    names.SetSorted(false);
}

void Registry::GetValueNames(TStringList& names) const
{
    names.Clear();
    if (!open_)
        return;
    Snapshot s = Take(root_);
    if (const RegKey* k = s.View(path_).Values())
        for (const RegValue& v : k->values)
            names.Add(v.name);
}

bool Registry::ValueExists(const std::string& name) const
{
    return GetDataType(name) != RegDataType::None;
}

RegDataType Registry::GetDataType(const std::string& name) const
{
    // None answers alike for no open key, a key gone since it was opened and a missing value;
    // ValueExists builds on that.
    if (!open_)
        return RegDataType::None;
    Snapshot s = Take(root_);
    const RegKey* k = s.View(path_).Values();
    const RegValue* v = k ? k->FindValue(name) : nullptr;
    return v ? v->type : RegDataType::None;
}

std::string Registry::ReadString(const std::string& name) const
{
    // Only the closed key is noted as an error; a missing value gives an empty text without one.
    if (!open_)
        return Fail(kNotOpen), std::string();
    Snapshot s = Take(root_);
    const RegKey* k = s.View(path_).Values();
    const RegValue* v = k ? k->FindValue(name) : nullptr;
    if (!v)
        return std::string();
    return v->type == RegDataType::Integer ? IntToStr(v->number) : v->text;
}

int Registry::ReadInteger(const std::string& name, int fallback) const
{
    if (!open_)
        return Fail(kNotOpen), fallback;
    Snapshot s = Take(root_);
    const RegKey* k = s.View(path_).Values();
    const RegValue* v = k ? k->FindValue(name) : nullptr;
    if (!v)
        return fallback;
    // A value stored as a string is converted, with fallback for a text that is no number.
    return v->type == RegDataType::Integer ? v->number : StrToIntDef(v->text, fallback);
}

namespace {
// Changes one value of the open key, which must still exist.
bool ChangeValue(RegRoot rootKey, const Path& path, const std::function<bool(RegKey&)>& change,
                 std::string& error)
{
    // Refused before ModifyHive, so that no file is locked or written for a system key.
    if (InSystemKey(rootKey, path)) {
        error = kReadOnly;
        return false;
    }
    return ModifyHive(rootKey, [&](RegKey& root, std::string& why) {
        // Looked up in the tree just loaded, since the key may have been deleted after it was
        // opened. Walk reports that, whereas Ensure would bring the key back.
        RegKey* key = const_cast<RegKey*>(Walk(&root, path, path.size()));
        if (!key) {
            why = kNotFound;
            return false;
        }
        if (!change(*key)) {
            why = "The registry value does not exist";
            return false;
        }
        return true;
    }, error);
}
} // namespace

// Each call clones the tree and writes the root's file whole, which makes many single writes
// costly; RegistryIniStore gathers them into one.
bool Registry::WriteValue(const std::string& name, RegDataType type, const std::string& text, int number)
{
    if (!open_)
        return Fail(kNotOpen);
    if (readOnly_)
        return Fail(kReadOnly);
    std::string error;
    bool ok = ChangeValue(root_, path_, [&](RegKey& key) {
        // Type, text and number are replaced together, so an integer written over a string turns
        // the value into an integer. RegistryIniStore keeps the string type in that case.
        RegValue& v = key.SetValue(name);
        v.type = type;
        v.text = text;
        v.number = number;
        return true;
    }, error);
    return ok || Fail(error);
}

bool Registry::WriteString(const std::string& name, const std::string& value)
{
    return WriteValue(name, RegDataType::String, value, 0);
}

bool Registry::WriteInteger(const std::string& name, int value)
{
    return WriteValue(name, RegDataType::Integer, std::string(), value);
}

bool Registry::DeleteValue(const std::string& name)
{
    if (!open_)
        return Fail(kNotOpen);
    if (readOnly_)
        return Fail(kReadOnly);
    std::string error;
    // A missing value makes RemoveValue return false, so the call fails and the file is not
    // written.
    bool ok = ChangeValue(root_, path_, [&](RegKey& key) { return key.RemoveValue(name); }, error);
    return ok || Fail(error);
}

// ---- RegistryIniStore ----

struct RegistryIniStore::Impl {
    // One recorded change, applied twice: to the working copy at once and to the stored tree in
    // UpdateFile. Erase drops a whole section, Delete one value.
    struct Change {
        enum Kind { String, Integer, Erase, Delete } kind;
        Path section;
        std::string ident;
        std::string text;
        int number = 0;
    };

    RegRoot root;
    Path key;
    bool create = true;
    // Set when the key could not be made at construction; UpdateFile then tries again even if no
    // change was recorded.
    bool createPending = false;
    std::unique_ptr<RegKey> working; // the key as this store sees it
    // Compared by address in Refresh. Holding a share also keeps that address from being used
    // again for a newer tree, which would then pass for the old one.
    std::shared_ptr<const RegKey> takenFrom; // the stored tree it was taken from
    bool loaded = false;
    std::vector<Change> pending;

    // Takes the stored key again when it changed and nothing is pending.
    void Refresh()
    {
        // The working copy already contains the pending changes, so it stays as it is until they
        // are written, even if the file changes meanwhile.
        if (!pending.empty() && loaded)
            return;
        Hive hive = LoadHive(HiveFile(root));
        // While the file is unchanged the cache hands out the same tree, so comparing pointers
        // tells whether anything is new.
        if (loaded && hive.root == takenFrom)
            return;
        const RegKey* stored = Walk(hive.root.get(), key, key.size());
        // A missing key becomes an empty one: reads find nothing in it, and recorded changes have
        // a place to go.
        working = stored ? stored->Clone() : std::make_unique<RegKey>();
        takenFrom = hive.root;
        loaded = true;
        for (const Change& c : pending)
            Apply(*working, c);
    }

    // Must work on a tree other than the one a change was recorded against, as UpdateFile replays
    // it on the store's present state. A section or value that is already gone is passed over.
    static void Apply(RegKey& k, const Change& c)
    {
        switch (c.kind) {
        case Change::String: {
            RegValue& v = Ensure(k, c.section).SetValue(c.ident);
            v.type = RegDataType::String;
            v.text = c.text;
            break;
        }
        case Change::Integer: {
            RegKey& section = Ensure(k, c.section);
            // Asked before SetValue, which would make a missing value with the string type and so
            // hide that it is new. A stored string 5 overwritten with 7 becomes the string 7,
            // while a new value becomes an integer.
            const bool existed = section.FindValue(c.ident) != nullptr;
            RegValue& v = section.SetValue(c.ident);
            if (existed && v.type == RegDataType::String) {
                v.text = IntToStr(c.number); // a value stored as a string keeps its type
            } else {
                v.type = RegDataType::Integer;
                v.text.clear();
                v.number = c.number;
            }
            break;
        }
        case Change::Erase:
            // The methods that record changes refuse an empty section path, so size() - 1 cannot
            // wrap round.
            if (RegKey* parent = const_cast<RegKey*>(Walk(&k, c.section, c.section.size() - 1)))
                parent->Remove(c.section.back());
            break;
        case Change::Delete:
            if (RegKey* s = const_cast<RegKey*>(Walk(&k, c.section, c.section.size())))
                s->RemoveValue(c.ident);
            break;
        }
    }

    // Null for a refused, empty or missing section name. The pointer leads into working, so it
    // must be used before a later Refresh replaces that tree.
    const RegKey* Section(const std::string& name)
    {
        Refresh();
        Path path;
        if (!SplitKeyPath(name, path) || path.empty())
            return nullptr;
        return Walk(working.get(), path, path.size());
    }

    bool Record(Change change)
    {
        // Comes before the change is queued, because Refresh stops taking the stored key once
        // something is pending. Then the change goes into working, so that this store's reads see
        // it at once.
        Refresh();
        Apply(*working, change);
        pending.push_back(std::move(change));
        return true;
    }
};

RegistryIniStore::RegistryIniStore(RegRoot root, const std::string& keyPath, bool createKey)
    : root_(root), keyPath_(keyPath), impl_(std::make_unique<Impl>())
{
    impl_->root = root;
    SplitKeyPath(keyPath, impl_->key);
    impl_->create = createKey;
    if (createKey) {
        Registry registry(root);
        // The path is joined again from its names. A failure is only remembered here; its reason
        // comes out when UpdateFile tries again.
        impl_->createPending = !registry.CreateKey("\\" + JoinKeyPath(impl_->key));
    }
}

RegistryIniStore::~RegistryIniStore() = default;

std::string RegistryIniStore::ReadString(const std::string& section, const std::string& ident,
                                         const std::string& fallback) const
{
    const RegKey* s = impl_->Section(section);
    const RegValue* v = s ? s->FindValue(ident) : nullptr;
    if (!v)
        return fallback;
    return v->type == RegDataType::Integer ? IntToStr(v->number) : v->text;
}

int RegistryIniStore::ReadInteger(const std::string& section, const std::string& ident, int fallback) const
{
    const RegKey* s = impl_->Section(section);
    const RegValue* v = s ? s->FindValue(ident) : nullptr;
    if (!v)
        return fallback;
    return v->type == RegDataType::Integer ? v->number : StrToIntDef(v->text, fallback);
}

// True means that the change was recorded; whether it reached the file is UpdateFile's answer.
bool RegistryIniStore::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    Path path;
    if (!SplitKeyPath(section, path) || path.empty())
        return false;
    return impl_->Record({Impl::Change::String, std::move(path), ident, value, 0});
}

bool RegistryIniStore::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    Path path;
    if (!SplitKeyPath(section, path) || path.empty())
        return false;
    return impl_->Record({Impl::Change::Integer, std::move(path), ident, std::string(), value});
}

void RegistryIniStore::ReadSection(const std::string& section, TStringList& idents) const
{
    idents.Clear();
    if (const RegKey* s = impl_->Section(section))
        for (const RegValue& v : s->values)
            idents.Add(v.name);
}

void RegistryIniStore::ReadSections(TStringList& sections) const
{
    sections.Clear();
    impl_->Refresh();
    // Only the sub-keys directly below the key are listed: a section written as a\b shows up as a.
    for (const auto& sub : impl_->working->subKeys)
        sections.Add(sub->name);
}

bool RegistryIniStore::SectionExists(const std::string& section) const
{
    return impl_->Section(section) != nullptr;
}

bool RegistryIniStore::ValueExists(const std::string& section, const std::string& ident) const
{
    const RegKey* s = impl_->Section(section);
    return s && s->FindValue(ident);
}

void RegistryIniStore::EraseSection(const std::string& section)
{
    Path path;
    // Erasing a missing section records nothing, since a pending change would keep Refresh from
    // taking news and make UpdateFile write the file for nothing.
    if (SplitKeyPath(section, path) && !path.empty() && impl_->Section(section))
        impl_->Record({Impl::Change::Erase, std::move(path), std::string(), std::string(), 0});
}

void RegistryIniStore::DeleteKey(const std::string& section, const std::string& ident)
{
    Path path;
    if (SplitKeyPath(section, path) && !path.empty() && ValueExists(section, ident))
        impl_->Record({Impl::Change::Delete, std::move(path), ident, std::string(), 0});
}

bool RegistryIniStore::UpdateFile(std::string* errorText)
{
    if (impl_->pending.empty() && !impl_->createPending)
        return true;
    if (InSystemKey(root_, impl_->key)) {
        if (errorText)
            *errorText = keyPath_ + ": " + kReadOnly;
        return false;
    }
    std::string error;
    // The changes are replayed in order on the tree just loaded, instead of writing the working
    // copy over it, so values that others have changed meanwhile are kept.
    bool ok = ModifyHive(root_, [this](RegKey& root, std::string&) {
        // Makes the key when it is missing, which also settles a pending creation.
        RegKey& key = Ensure(root, impl_->key);
        for (const Impl::Change& c : impl_->pending)
            Impl::Apply(key, c);
        return true;
    }, error);
    // The pending changes stay after a failure, so a later call can try them again.
    if (!ok) {
        if (errorText)
            *errorText = error;
        return false;
    }
    impl_->pending.clear();
    impl_->createPending = false;
    // Makes Refresh take the key from the stored tree again, with what others wrote to it while
    // changes were pending.
    impl_->loaded = false;
    impl_->Refresh();
    return true;
}
