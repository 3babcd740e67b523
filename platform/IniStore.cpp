/*
 * Keeps an ini file as a list of raw lines and edits it in memory, so that lines the store doesn't
 * understand survive a save. Loading splits the text into sections and lines and indexes them by
 * case-folded name; lookups and edits go through those indexes, and each edit that alters
 * something is also recorded in a change list. Saving compares the file with the text last seen,
 * replays the recorded changes onto a newer file when they differ, and then writes the whole text.
 * The integer and boolean calls at the top rest only on the text calls, so they work for any
 * store.
 */
#include "platform/IniStore.h"

#include "platform/FileIO.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/SystemReason.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

// ---- IniInterface: integers and booleans on top of texts ----

int IniInterface::ReadInteger(const std::string& section, const std::string& ident, int fallback) const
{
    if (!ValueExists(section, ident))
        return fallback;
    // The key exists here, so the empty default is not what decides: text that is no number yields
    // the caller's fallback.
    return StrToIntDef(ReadString(section, ident, std::string()), fallback);
}

bool IniInterface::ReadBool(const std::string& section, const std::string& ident, bool fallback) const
{
    // The fallback travels as 1 or 0, so a missing key or a text such as "yes" comes back as the
    // caller's own value.
    return ReadInteger(section, ident, fallback ? 1 : 0) != 0;
}

bool IniInterface::WriteInteger(const std::string& section, const std::string& ident, int value)
{
    return WriteString(section, ident, IntToStr(value));
}

bool IniInterface::WriteBool(const std::string& section, const std::string& ident, bool value)
{
    return WriteInteger(section, ident, value ? 1 : 0);
}

// ---- IniStore ----

namespace {
std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t'))
        --e;
    return s.substr(b, e - b);
}

bool HasLineBreak(const std::string& s)
{
    return s.find_first_of("\r\n") != std::string::npos;
}
} // namespace

IniStore::IniStore(const std::string& path) : path_(path)
{
    struct stat st {};
    // Remembered because UpdateFile leaves a file that never existed uncreated until something was
    // changed.
    existed_ = ::stat(NativePath(path).c_str(), &st) == 0;
    if (!existed_)
        return;
    std::string text;
    if (!ReadWholeFile(path, text)) {
        // Keep the file safe: a store that could not read it must not
        // replace it with only the keys written afterwards.
        readError_ = errno ? errno : EIO;
        return;
    }
    diskText_ = text;
    Parse(text);
}

void IniStore::Clear()
{
    // Drops only the parsed content. The change list, the modified flag and the last seen text
    // stay, since UpdateFile calls this in the middle of a replay.
    preamble_.clear();
    sections_.clear();
    sectionIndex_.clear();
    byteOrderMark_ = false;
}

// Replays one recorded change through the public calls, which append to changes_ again; UpdateFile
// discards those repeated records.
void IniStore::Apply(const Change& change)
{
    switch (change.What) {
    case Change::Write:
        WriteString(change.SectionName, change.Key, change.Value);
        break;
    case Change::Erase:
        EraseSection(change.SectionName);
        break;
    case Change::Delete:
        DeleteKey(change.SectionName, change.Key);
        break;
    }
}

void IniStore::Parse(const std::string& text)
{
    static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    byteOrderMark_ = std::string_view(text).substr(0, kByteOrderMark.size()) == kByteOrderMark;
    TStringList lines;
    lines.SetText(byteOrderMark_ ? text.substr(kByteOrderMark.size()) : text);
    Section* target = nullptr;
    for (int i = 0; i < lines.Count(); ++i) {
        Line line;
        line.raw = lines[i];
        std::string_view t = Trim(line.raw);
        if (!t.empty() && t[0] == '[') {
            size_t close = t.find(']');
            // The name ends at the first ']', or at the end of the line when there is none: "[
            // Main ] x" and "[Main" both give "Main". The raw line is kept as the header, so it is
            // written back as it stood.
            target = &AddSection(std::string(Trim(t.substr(1, close == std::string_view::npos ? t.npos : close - 1))),
                                 line.raw);
            continue;
        }
        // The first '=' divides the line, and only the key is trimmed: "Name = a=b" gives the key
        // "Name" and the value " a=b" with its leading space. A line with nothing before the '='
        // keeps an empty key, so it is preserved but never indexed.
        size_t eq = line.raw.find('=');
        if (eq != std::string::npos && !t.empty() && t[0] != ';') {
            line.key = std::string(Trim(std::string_view(line.raw).substr(0, eq)));
            line.valueStart = eq + 1;
        }
        if (!target) {
            preamble_.push_back(std::move(line));
            continue;
        }
        auto at = target->lines.insert(target->lines.end(), std::move(line));
        if (!at->key.empty()) {
            IndexLine(*target, at);
            target->lastKey = at;
        }
    }
}

IniStore::Section& IniStore::AddSection(const std::string& name, const std::string& header)
{
    // Sections live in a list, so their addresses, which sectionIndex_ holds, stay valid as more
    // are added.
    Section& section = sections_.emplace_back();
    section.name = name;
    section.header = header;
    section.lastKey = section.lines.end();
    // try_emplace leaves an existing entry alone, so the first of several sections with one name
    // is the one that is found.
    sectionIndex_.try_emplace(LowerCase1252(name), &section);
    return section;
}

void IniStore::RebuildSectionIndex()
{
    sectionIndex_.clear();
    for (Section& s : sections_)
        sectionIndex_.try_emplace(LowerCase1252(s.name), &s);
}

void IniStore::IndexLine(Section& section, LineList::iterator line)
{
    // A new entry starts with a count of 0, so only the first line of a name is stored; later ones
    // just raise the count, which DeleteKey relies on.
    KeyEntry& entry = section.index[LowerCase1252(line->key)];
    if (entry.count++ == 0)
        entry.line = line;
}

const IniStore::Section* IniStore::FindSection(const std::string& name) const
{
    auto it = sectionIndex_.find(LowerCase1252(name));
    return it == sectionIndex_.end() ? nullptr : it->second;
}

IniStore::Section* IniStore::FindSection(const std::string& name)
{
    return const_cast<Section*>(static_cast<const IniStore*>(this)->FindSection(name));
}

const IniStore::Line* IniStore::FindKey(const Section& section, const std::string& ident)
{
    auto it = section.index.find(LowerCase1252(ident));
    return it == section.index.end() ? nullptr : &*it->second.line;
}

std::string IniStore::ReadString(const std::string& section, const std::string& ident,
                                 const std::string& fallback) const
{
    const Section* s = FindSection(section);
    const Line* line = s ? FindKey(*s, ident) : nullptr;
    return line ? line->raw.substr(line->valueStart) : fallback;
}

bool IniStore::WriteString(const std::string& section, const std::string& ident, const std::string& value)
{
    const std::string key(Trim(ident));
    // Refuses what Parse would read back differently: a key "a=b" would return as the key "a", one
    // starting with '[' as a section header, and a line break would split the entry in two.
    if (key.empty() || key.find('=') != std::string::npos || key[0] == '[' || key[0] == ';' ||
        HasLineBreak(key) || HasLineBreak(value) || HasLineBreak(section) ||
        section.find(']') != std::string::npos)
        return false;
    Section* s = FindSection(std::string(Trim(section)));
    if (!s) {
        const std::string name(Trim(section));
        s = &AddSection(name, "[" + name + "]");
    }
    if (const Line* found = FindKey(*s, key)) {
        Line& line = const_cast<Line&>(*found);
        // An equal value is not recorded as a change, so if the file is edited outside meanwhile,
        // that edit wins in UpdateFile.
        if (line.raw.compare(line.valueStart, std::string::npos, value) != 0) {
            // Only the text behind the '=' is replaced; the key's spelling and the spacing around
            // it stay.
            line.raw.replace(line.valueStart, std::string::npos, value);
            modified_ = true;
            changes_.push_back({Change::Write, section, ident, value});
        }
        return true;
    }
    // A new key goes behind the last key of its section (at its start when
    // it has none), so that blank lines and comments before the next
    // section stay there.
    Line line;
    line.raw = key + "=" + value;
    line.key = key;
    // The value starts right behind the '=': for "Width=80" the key has 5 characters and the value
    // begins at 6.
    line.valueStart = key.size() + 1;
    // With the lines "a=1", blank, "; note", lastKey is "a=1" and the new key lands before the
    // blank line.
    auto before = s->lastKey == s->lines.end() ? s->lines.begin() : std::next(s->lastKey);
    auto at = s->lines.insert(before, std::move(line));
    IndexLine(*s, at);
    s->lastKey = at;
    modified_ = true;
    changes_.push_back({Change::Write, section, ident, value});
    return true;
}

void IniStore::ReadSection(const std::string& section, TStringList& idents) const
{
    idents.Clear();
    const Section* s = FindSection(section);
    if (!s)
        return;
    for (const Line& line : s->lines)
        if (!line.key.empty() && FindKey(*s, line.key) == &line)
            idents.Add(line.key);
}

void IniStore::ReadSections(TStringList& sections) const
{
    sections.Clear();
    for (const Section& s : sections_)
        if (FindSection(s.name) == &s)
            sections.Add(s.name);
}

bool IniStore::SectionExists(const std::string& section) const
{
    return FindSection(section) != nullptr;
}

bool IniStore::ValueExists(const std::string& section, const std::string& ident) const
{
    const Section* s = FindSection(section);
    return s && FindKey(*s, ident);
}

void IniStore::EraseSection(const std::string& section)
{
    // Every section of that name goes, so that no older copy comes back.
    const size_t before = sections_.size();
    sections_.remove_if([&](const Section& s) { return SameTextCI(s.name, section); });
    if (sections_.size() != before) {
        // The index still holds pointers to the removed sections, so it must be rebuilt before the
        // next lookup.
        RebuildSectionIndex();
        modified_ = true;
        changes_.push_back({Change::Erase, section, std::string(), std::string()});
    }
}

void IniStore::DeleteKey(const std::string& section, const std::string& ident)
{
    Section* s = FindSection(section);
    if (!s)
        return;
    auto found = s->index.find(LowerCase1252(ident));
    if (found == s->index.end())
        return;
    KeyEntry& entry = found->second;
    const LineList::iterator line = entry.line;
    // An indexed line is the first of its name, so if it is also the last key no duplicate follows
    // it, and the count drops to 0 below.
    if (line == s->lastKey) {
        // The previous key line, usually the line just before.
        s->lastKey = s->lines.end();
        for (auto it = line; it != s->lines.begin();) {
            --it;
            if (!it->key.empty()) {
                s->lastKey = it;
                break;
            }
        }
    }
    if (--entry.count == 0) {
        s->index.erase(found);
    } else {
        // A later line of the same name (written by hand) comes to light.
        auto next = std::next(line);
        // Needs no check for the end of the list: the count is still above 0, so a later line with
        // this name exists.
        while (!SameTextCI(next->key, line->key))
            ++next;
        entry.line = next;
    }
    // The line goes only after lastKey and the index have moved off it; both hold iterators that
    // erasing would invalidate.
    s->lines.erase(line);
    modified_ = true;
    changes_.push_back({Change::Delete, section, ident, std::string()});
}

std::string IniStore::Text() const
{
    std::string text;
    // Adds up the exact length so the text is built in one allocation: 3 bytes for the mark, and 2
    // per line for CR LF. "[A]" with "k=1" makes 10 bytes.
    size_t size = byteOrderMark_ ? 3 : 0;
    for (const Line& line : preamble_)
        size += line.raw.size() + 2;
    for (const Section& s : sections_) {
        size += s.header.size() + 2;
        for (const Line& line : s.lines)
            size += line.raw.size() + 2;
    }
    text.reserve(size);
    if (byteOrderMark_)
        text.append("\xEF\xBB\xBF");
    for (const Line& line : preamble_)
        text.append(line.raw).append("\r\n");
    for (const Section& s : sections_) {
        text.append(s.header).append("\r\n");
        for (const Line& line : s.lines)
            text.append(line.raw).append("\r\n");
    }
    return text;
}

std::string IniStore::ReadErrorText() const
{
    return readError_ ? path_ + ": " + SystemReasonPhrase(readError_) : std::string();
}

bool IniStore::UpdateFile(std::string* errorText)
{
    // The error is set only on construction and never cleared, so a store that could not read its
    // file refuses every save.
    if (readError_) {
        if (errorText)
            *errorText = ReadErrorText();
        return false;
    }
    if (!modified_ && !existed_)
        return true; // nothing written yet: the file is created by the first write
    // Changed by someone else since it was read or written: this store's
    // own changes go onto what the file holds now. A file that is gone is
    // written whole again from what the store holds.
    struct stat st {};
    if (::stat(NativePath(path_).c_str(), &st) == 0) {
        std::string current;
        if (!ReadWholeFile(path_, current)) {
            if (errorText)
                *errorText = path_ + ": " + SystemReasonPhrase(errno ? errno : EIO);
            return false;
        }
        if (current != diskText_) {
            std::vector<Change> changes;
            // The changes are moved out first because replaying appends to changes_, which would
            // otherwise grow while it is being walked.
            changes.swap(changes_);
            Clear();
            Parse(current);
            // Replayed in their original order, so a section erased and then written again ends up
            // with only the later keys. If this store set A=1 and the file gained B=2 outside,
            // both are kept.
            for (const Change& change : changes)
                Apply(change);
            // Puts the original list back in place of the records made by the replay, so a failed
            // write below can be tried again from the same changes.
            changes_.swap(changes);
        }
    }
    const std::string text = Text();
    std::string reason;
    if (!WriteFileAtomic(path_, text, &reason)) {
        if (errorText)
            *errorText = path_ + ": " + reason;
        return false;
    }
    // Reached only after a successful write: the written text becomes the base for the next
    // comparison, and the changes it contains are dropped.
    diskText_ = text;
    changes_.clear();
    existed_ = true;
    modified_ = false;
    return true;
}
