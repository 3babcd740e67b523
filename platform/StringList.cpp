/*
 * Folds and compares single-byte 1252 text, and builds on that an ordered list of lines with
 * attached pointers. Text searches and sorting go through Compare, so the case setting governs
 * both. While the sorted flag is set, adding finds its place by binary search, which relies on the
 * lines already being in Compare order; replacing a line or changing the case setting therefore
 * sorts again. Loading passes from SetText through SplitLines to AddObject, and saving writes what
 * Text joins.
 */
#include "platform/StringList.h"

#include "platform/Errors.h"
#include "platform/FileIO.h"
#include "platform/MessagePulse.h"

#include <algorithm>
#include <cstring>

char UpperCaseChar1252(char c)
{
    // char may be signed; without the cast, bytes from 0x80 up would be negative and miss the
    // ranges below.
    auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    // à..þ except ÷ fold to À..Þ; š œ ž ÿ to Š Œ Ž Ÿ.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 32);
    // These pairs do not lie 32 apart: 0x9A to 0x8A is 16, 0xFF to 0x9F is 96.
    switch (u) {
    case 0x9A: return static_cast<char>(0x8A);
    case 0x9C: return static_cast<char>(0x8C);
    case 0x9E: return static_cast<char>(0x8E);
    case 0xFF: return static_cast<char>(0x9F);
    default: return c;
    }
}

char LowerCaseChar1252(char c)
{
    auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    // 0xD7 is the multiplication sign; 0xDF, the sharp s, stays outside the range because 1252 has
    // no capital for it.
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A: return static_cast<char>(0x9A);
    case 0x8C: return static_cast<char>(0x9C);
    case 0x8E: return static_cast<char>(0x9E);
    case 0x9F: return static_cast<char>(0xFF);
    default: return c;
    }
}

std::string UpperCase1252(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = UpperCaseChar1252(c);
    return out;
}

std::string LowerCase1252(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = LowerCaseChar1252(c);
    return out;
}

// The first differing folded byte decides, by unsigned value, so umlauts sort behind z (0xE4
// against 0x7A). If one text begins the other, the shorter comes first.
int CompareTextCI(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        auto ca = static_cast<unsigned char>(LowerCaseChar1252(a[i]));
        auto cb = static_cast<unsigned char>(LowerCaseChar1252(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool SameTextCI(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && CompareTextCI(a, b) == 0;
}

void TStringList::CheckIndex(int i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(i) + ")");
}

const std::string& TStringList::operator[](int i) const
{
    CheckIndex(i);
    return items_[static_cast<size_t>(i)].text;
}

void TStringList::Put(int i, const std::string& s)
{
    CheckIndex(i);
    items_[static_cast<size_t>(i)].text = s;
    // The sort can move the line, so i may name another line afterwards.
    if (sorted_)
        Sort();
}

void* TStringList::Objects(int i) const
{
    CheckIndex(i);
    return items_[static_cast<size_t>(i)].object;
}

void TStringList::PutObject(int i, void* object)
{
    CheckIndex(i);
    items_[static_cast<size_t>(i)].object = object;
}

int TStringList::Compare(std::string_view a, std::string_view b) const
{
    if (caseSensitive_)
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    return CompareTextCI(a, b);
}

// With the lines a, B, c and case ignored, inserting b gives 2, the first place whose line is
// greater.
int TStringList::SortedInsertPos(std::string_view s) const
{
    // After equal lines, so equal lines keep the order they were added in.
    auto it = std::upper_bound(items_.begin(), items_.end(), s,
        [this](std::string_view v, const Item& item) { return Compare(v, item.text) < 0; });
    return static_cast<int>(it - items_.begin());
}

int TStringList::AddObject(const std::string& s, void* object)
{
    int pos = sorted_ ? SortedInsertPos(s) : Count();
    items_.insert(items_.begin() + pos, Item{s, object});
    return pos;
}

void TStringList::Insert(int i, const std::string& s, void* object)
{
    if (sorted_)
        throw Exception("Operation not allowed on sorted list");
    if (i < 0 || i > Count())
        throw ERangeError("List index out of bounds (" + std::to_string(i) + ")");
    items_.insert(items_.begin() + i, Item{s, object});
}

void TStringList::Delete(int i)
{
    CheckIndex(i);
    items_.erase(items_.begin() + i);
}

void TStringList::Exchange(int i, int j)
{
    CheckIndex(i);
    CheckIndex(j);
    std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
}

int TStringList::IndexOf(std::string_view s) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Compare(items_[static_cast<size_t>(i)].text, s) == 0)
            return i;
    }
    return -1;
}

int TStringList::IndexOfObject(const void* object) const
{
    for (int i = 0; i < Count(); ++i) {
        if (items_[static_cast<size_t>(i)].object == object)
            return i;
    }
    return -1;
}

void TStringList::SetSorted(bool sorted)
{
    // Only switching on sorts; switching off leaves the lines in their present order.
    if (sorted && !sorted_) {
        sorted_ = true;
        Sort();
    }
    sorted_ = sorted;
}

void TStringList::Sort()
{
    std::stable_sort(items_.begin(), items_.end(),
        [this](const Item& a, const Item& b) { return Compare(a.text, b.text) < 0; });
}

void TStringList::SetCaseSensitive(bool value)
{
    caseSensitive_ = value;
    if (sorted_)
        Sort();
}

std::string TStringList::Text() const
{
    size_t total = 0;
    for (const auto& item : items_)
        total += item.text.size() + 2;
    std::string out;
    out.reserve(total);
    for (const auto& item : items_) {
        out += item.text;
        out += "\r\n";
    }
    return out;
}

void SplitLines(std::string_view text, std::vector<std::string_view>& lines)
{
    lines.clear();
    const size_t n = text.size();
    const char* const data = text.data();
    // The next CR and the next LF, each found by a search of its own.
    auto next = [&](char c, size_t from) {
        // n stands for not found; the guard covers a start at the very end, as after a final line
        // break.
        const void* at = from < n ? std::memchr(data + from, c, n - from) : nullptr;
        return at ? static_cast<size_t>(static_cast<const char*>(at) - data) : n;
    };
    size_t cr = next('\r', 0);
    size_t lf = next('\n', 0);
    size_t start = 0;
    size_t nextLook = 0;
    while (start < n) {
        const size_t end = std::min(cr, lf);
        if (end == n) {
            lines.push_back(text.substr(start));
            break;
        }
        if (end >= nextLook) { // a big text takes a while: the window answers meanwhile
            PulseProgress(end, n);
            // The next report is due 1 MiB further on; the first line break reports at once
            // because nextLook starts at 0.
            nextLook = end + (size_t(1) << 20);
        }
        lines.push_back(text.substr(start, end - start));
        // CR directly followed by LF counts as one break. For "a\r\nb\n", cr is 1 and lf is 2, so
        // start becomes 3; the LF at 4 then ends "b", start reaches n and no empty line follows.
        start = end + (end == cr && lf == cr + 1 ? 2 : 1);
        // A position is searched for again only once start has passed it, so a text without any CR
        // is scanned for one just once.
        if (cr < start)
            cr = next('\r', start);
        if (lf < start)
            lf = next('\n', start);
    }
}

void TStringList::SetText(std::string_view text)
{
    // The views point into text and are copied line by line after items_ is cleared, so text must
    // not be a view of this list's own lines. Attached objects are dropped.
    std::vector<std::string_view> lines;
    SplitLines(text, lines);
    items_.clear();
    if (!sorted_)
        items_.reserve(lines.size());
    for (size_t k = 0; k < lines.size(); ++k) {
        // True at k = 65535, 131071 and so on; the list is only partly filled while the messages
        // run.
        if ((k & 65535) == 65535)
            PulseMessages();
        AddObject(std::string(lines[k]), nullptr);
    }
}

// The views point at the list's own strings, so changing its lines afterwards can leave them
// dangling.
TLineViews::TLineViews(const TStringList& list)
{
    lines_.reserve(static_cast<size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        lines_.push_back(list[i]);
}

std::string_view TLineViews::operator[](int i) const
{
    if (i < 0 || i >= Count())
        throw ERangeError("List index out of bounds (" + std::to_string(i) + ")");
    return lines_[static_cast<size_t>(i)];
}

bool TStringList::LoadFromFile(const std::string& path)
{
    std::string data;
    // A failed read leaves the present lines untouched.
    if (!ReadWholeFile(path, data))
        return false;
    SetText(data);
    return true;
}

bool TStringList::SaveToFile(const std::string& path, std::string* errorText) const
{
    return WriteFileAtomic(path, Text(), errorText);
}

std::vector<std::string> TStringList::Lines() const
{
    std::vector<std::string> out;
    out.reserve(items_.size());
    for (const auto& item : items_)
        out.push_back(item.text);
    return out;
}
