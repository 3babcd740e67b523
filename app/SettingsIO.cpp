/*
 * Reads settings from a source that takes precedence over a store, and writes back to the store
 * only what differs from a remembered snapshot. KnownStoreValues holds that snapshot in stored
 * form; SettingsWriter compares each value with it, writes the changed ones and notes what it
 * wrote. Finish must come last: it carries those notes into the snapshot and then has the store
 * update its file. Texts pass through an escaping on the way out, which the reader undoes, so that
 * line breaks and values that look like escapes survive.
 */
#include "app/SettingsIO.h"

#include "modules/ErrorTexts.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"

namespace {

constexpr std::string_view kLinesOpen = "@Lines(";

bool StartsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// Whether stored is a form value is written in.
bool IsStoredFormOf(const std::string& stored, const std::string& value)
{
    // Both forms count, because Write falls back to the second one when the store refuses the
    // first.
    return stored == StoredValueForm(value) || (HasLineBreak(value) && stored == LinesValueForm(value));
}

// Section returns a reference, so an unknown section needs an empty list that outlives the call.
const KnownStoreValues::Entries kNoEntries;

} // namespace

std::string StoredValueForm(const std::string& value)
{
    // The extra "@" keeps a value that looks like an escape from being decoded: "@Lines(x)" is
    // stored as "@@Lines(x)" and "@@a" as "@@@a". A value such as "@a" is not ambiguous and stays
    // as it is.
    return StartsWith(value, "@@") || StartsWith(value, kLinesOpen) ? "@" + value : value;
}

std::string LinesValueForm(const std::string& value)
{
    std::string stored(kLinesOpen);
    for (char c : value) {
        switch (c) {
        // The backslash is escaped too; otherwise a value holding a literal backslash and "n"
        // would come back as a line break. A closing parenthesis needs no escape, since the reader
        // takes just the last character as the end.
        case '\\': stored += "\\\\"; break;
        case '\r': stored += "\\r"; break;
        case '\n': stored += "\\n"; break;
        default: stored += c;
        }
    }
    return stored + ")";
}

std::string ValueOfStoredForm(const std::string& stored)
{
    if (StartsWith(stored, "@@"))
        return stored.substr(1);
    // A text that opens like the escaped form but lacks the closing parenthesis is returned
    // unchanged.
    if (!StartsWith(stored, kLinesOpen) || stored.size() <= kLinesOpen.size() || stored.back() != ')')
        return stored;
    std::string value;
    const size_t end = stored.size() - 1;
    for (size_t i = kLinesOpen.size(); i < end; ++i) {
        // A lone backslash right before the closing parenthesis has nothing to escape and is kept.
        if (stored[i] != '\\' || i + 1 == end) {
            value += stored[i];
            continue;
        }
        const char next = stored[++i];
        // Any character other than "r" and "n" stands for itself, which turns a doubled backslash
        // into one.
        value += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
    }
    return value;
}

std::string SettingsReader::Text(const std::string& section, const std::string& key,
                                 const std::string& fallback) const
{
    // The store's value serves as the default of the source's read, so the order is source, store,
    // fallback.
    return ValueOfStoredForm(source_.ReadString(section, key, store_.ReadString(section, key, fallback)));
}

int SettingsReader::Integer(const std::string& section, const std::string& key, int fallback) const
{
    return source_.ReadInteger(section, key, store_.ReadInteger(section, key, fallback));
}

bool SettingsReader::Boolean(const std::string& section, const std::string& key, bool fallback) const
{
    return source_.ReadBool(section, key, store_.ReadBool(section, key, fallback));
}

std::vector<std::string> SettingsReader::List(const std::string& section) const
{
    TStringList keys;
    const IniInterface* from = &source_;
    source_.ReadSection(section, keys);
    // The two lists are never mixed: one key in the source's section is enough to hide the store's
    // whole list. The values must then come from the same side as the keys.
    if (keys.Count() == 0) {
        from = &store_;
        store_.ReadSection(section, keys);
    }
    std::vector<std::string> values;
    values.reserve(static_cast<size_t>(keys.Count()));
    for (int i = 0; i < keys.Count(); ++i)
        values.push_back(ValueOfStoredForm(from->ReadString(section, keys[i], "")));
    return values;
}

bool SettingsReader::Holds(const std::string& section, const std::string& key) const
{
    return source_.ValueExists(section, key) || store_.ValueExists(section, key);
}

void SettingsReader::Keys(const std::string& section, TStringList& sourceKeys, TStringList& storeKeys) const
{
    source_.ReadSection(section, sourceKeys);
    store_.ReadSection(section, storeKeys);
}

void KnownStoreValues::Take(const IniInterface& store)
{
    store_ = &store;
    storeName_ = store.FileName();
    sections_.clear();
    TStringList sections;
    store.ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        TStringList keys;
        store.ReadSection(sections[i], keys);
        Entries entries;
        // Values are kept as stored, not decoded, and in the store's order, which UnchangedSection
        // relies on.
        for (int k = 0; k < keys.Count(); ++k)
            entries.emplace_back(keys[k], store.ReadString(sections[i], keys[k], ""));
        sections_[LowerCase1252(sections[i])] = std::move(entries);
    }
}

bool KnownStoreValues::Knows(const IniInterface& store) const
{
    // The file name is checked besides the address, so a snapshot taken under another name does
    // not count. Without a match the writer treats everything as changed.
    return store_ == &store && storeName_ == store.FileName();
}

const std::string* KnownStoreValues::Find(const std::string& section, const std::string& key) const
{
    for (const auto& [name, value] : Section(section)) {
        if (SameTextCI(name, key))
            return &value;
    }
    return nullptr;
}

const KnownStoreValues::Entries& KnownStoreValues::Section(const std::string& section) const
{
    const auto found = sections_.find(LowerCase1252(section));
    return found == sections_.end() ? kNoEntries : found->second;
}

void KnownStoreValues::Set(const std::string& section, const std::string& key, const std::string& value)
{
    Entries& entries = sections_[LowerCase1252(section)];
    for (auto& [name, known] : entries) {
        if (SameTextCI(name, key)) {
            known = value;
            return;
        }
    }
    // New keys go to the end and known ones are replaced in place, so the order stays comparable.
    entries.emplace_back(key, value);
}

void KnownStoreValues::Remove(const std::string& section, const std::string& key)
{
    Entries& entries = sections_[LowerCase1252(section)];
    std::erase_if(entries, [&key](const auto& entry) { return SameTextCI(entry.first, key); });
}

void KnownStoreValues::SetSection(const std::string& section, Entries entries)
{
    sections_[LowerCase1252(section)] = std::move(entries);
}

// Compares with the snapshot, not with the store's present value. If 5 was known and another
// program has since stored 7, saving 5 writes nothing and the 7 stays, while saving 6 overwrites
// it.
bool SettingsWriter::Unchanged(const std::string& section, const std::string& key, const std::string& stored) const
{
    if (!known_ || !known_->Knows(store_) || erased_.count(LowerCase1252(section)))
        return false;
    // A known value the store no longer holds (its file or key was removed
    // by another program) is written again.
    if (const std::string* known = known_->Find(section, key))
        return *known == stored && store_.ValueExists(section, key);
    // A key that is not in the snapshot but is in the store arrived after the snapshot was taken;
    // it counts as unchanged and is left alone. A key that neither holds is written.
    return store_.ValueExists(section, key);
}

bool SettingsWriter::UnchangedText(const std::string& section, const std::string& key, const std::string& value) const
{
    if (!known_ || !known_->Knows(store_) || erased_.count(LowerCase1252(section)))
        return false;
    if (const std::string* known = known_->Find(section, key))
        return IsStoredFormOf(*known, value) && store_.ValueExists(section, key);
    return store_.ValueExists(section, key);
}

bool SettingsWriter::UnchangedSection(const std::string& section, const KnownStoreValues::Entries& entries) const
{
    if (!known_ || !known_->Knows(store_))
        return false;
    const KnownStoreValues::Entries& known = known_->Section(section);
    // Two empty lists match even if the store has no such section, so nothing is written for them.
    if (known.size() != entries.size() || (!known.empty() && !store_.SectionExists(section)))
        return false;
    for (size_t i = 0; i < known.size(); ++i) {
        // Position matters: the same entries in another order count as a change.
        if (!SameTextCI(known[i].first, entries[i].first) || !IsStoredFormOf(known[i].second, entries[i].second))
            return false;
    }
    return true;
}

bool SettingsWriter::Write(const std::string& section, const std::string& key, const std::string& value,
                           std::string& stored)
{
    // The caller gets back the form that was accepted, because the snapshot has to hold exactly
    // that text.
    stored = StoredValueForm(value);
    if (store_.WriteString(section, key, stored))
        return true;
    stored = LinesValueForm(value);
    if (HasLineBreak(value) && store_.WriteString(section, key, stored))
        return true;
    Refused(section, key);
    return false;
}

void SettingsWriter::Refused(const std::string& section, const std::string& key)
{
    // Only the first refusal makes the message; later ones just add their key.
    if (refused_.empty())
        refused_ = GetErrorText(store_.FileName() + ": [" + section + "] " + key + ": ", 261);
    refusedKeys_.push_back(LowerCase1252(section + "/" + key));
}

void SettingsWriter::Text(const std::string& section, const std::string& key, const std::string& value)
{
    if (UnchangedText(section, key, value))
        return;
    std::string stored;
    if (Write(section, key, value, stored))
        written_.push_back({section, {key, stored}});
}

void SettingsWriter::Integer(const std::string& section, const std::string& key, int value)
{
    const std::string stored = IntToStr(value);
    // The comparison is by text, so a known "007" differs from 7 and is written anew as "7".
    if (Unchanged(section, key, stored))
        return;
    if (store_.WriteInteger(section, key, value))
        written_.push_back({section, {key, stored}});
    else
        Refused(section, key);
}

void SettingsWriter::Boolean(const std::string& section, const std::string& key, bool value)
{
    Integer(section, key, value ? 1 : 0);
}

void SettingsWriter::Erase(const std::string& section)
{
    // Whatever follows into the section is written, known or not.
    erased_.insert(LowerCase1252(section));
    // Noted as empty first; if WriteSection follows, its later note replaces this one in Finish.
    writtenSections_.emplace_back(section, KnownStoreValues::Entries());
    // The keys go, the section stays where it stands, so that a store
    // written by Save comes out of the next Save byte for byte the same.
    TStringList keys;
    store_.ReadSection(section, keys);
    for (int i = 0; i < keys.Count(); ++i)
        store_.DeleteKey(section, keys[i]);
    keys.Clear();
    store_.ReadSection(section, keys);
    if (keys.Count() > 0)
        store_.EraseSection(section); // a second copy of the section, written by hand
}

void SettingsWriter::Section(const std::string& section, const KnownStoreValues::Entries& entries)
{
    // One differing entry rewrites the whole section, and keys another program added to it go too.
    if (UnchangedSection(section, entries))
        return;
    Erase(section);
    WriteSection(section, entries);
}

void SettingsWriter::WriteSection(const std::string& section, const KnownStoreValues::Entries& entries)
{
    KnownStoreValues::Entries stored;
    for (const auto& [key, value] : entries) {
        std::string form;
        // A refused entry is missing from the note, so the next comparison finds a different size
        // and the section is tried again.
        if (Write(section, key, value, form))
            stored.emplace_back(key, form);
    }
    writtenSections_.emplace_back(section, std::move(stored));
}

void SettingsWriter::List(const std::string& section, const std::string& prefix,
                          const std::vector<std::string>& values)
{
    KnownStoreValues::Entries entries;
    entries.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        entries.emplace_back(prefix + std::to_string(i), values[i]);
    if (UnchangedSection(section, entries))
        return;
    // A list written before holds prefix0, prefix1, ... in this order: its
    // values are overwritten where they stand and surplus keys removed from
    // the end, which leaves the same keys in the same order as erasing and
    // writing anew, without moving every key of a long list twice.
    TStringList keys;
    store_.ReadSection(section, keys);
    bool numbered = true;
    // Names must match exactly and without gaps: "step0", "step2" fails at the second key. An
    // empty section passes.
    for (int i = 0; i < keys.Count() && numbered; ++i)
        numbered = keys[i] == prefix + std::to_string(i);
    if (!numbered) {
        Erase(section);
    } else {
        // With five keys and three values this removes the keys at 4 and then 3.
        for (int i = keys.Count(); i-- > static_cast<int>(values.size());)
            store_.DeleteKey(section, keys[i]);
    }
    WriteSection(section, entries);
}

void SettingsWriter::ListAmong(const std::string& section, const std::string& prefix,
                               const std::vector<std::string>& values)
{
    // Each of the list's keys is written where this program changed it, as
    // a single value is; its surplus keys are removed. The section's other
    // keys keep what the store holds.
    for (size_t i = 0; i < values.size(); ++i)
        Text(section, prefix + std::to_string(i), values[i]);
    TStringList keys;
    store_.ReadSection(section, keys);
    const std::string folded = LowerCase1252(prefix);
    for (int i = keys.Count(); i-- > 0;) {
        const std::string& key = keys[i];
        if (key.size() <= prefix.size() || LowerCase1252(key.substr(0, prefix.size())) != folded)
            continue;
        const std::string number = key.substr(prefix.size());
        // Only plain decimals belong to the list: "graph10" does, "graph07" and "graphs" do not.
        if (number.find_first_not_of("0123456789") != std::string::npos || (number.size() > 1 && number[0] == '0'))
            continue;
        // With three values "graph3" goes and "graph2" stays. A number that cannot be converted
        // gives -1, so its key stays as well.
        if (StrToIntDef(number, -1) >= static_cast<int>(values.size())) {
            store_.DeleteKey(section, key);
            removed_.emplace_back(section, key);
        }
    }
}

bool SettingsWriter::Finish(std::string& error)
{
    // The store object holds what was written even when the file could not
    // take it (it tries again with the next save): either way it is what
    // this program last wrote.
    if (known_ && known_->Knows(store_)) {
        // Sections come first because SetSection replaces all entries; run later, it would drop
        // single values written into a section after its erasure.
        for (const auto& [section, entries] : writtenSections_)
            known_->SetSection(section, entries);
        for (const auto& [section, value] : written_)
            known_->Set(section, value.first, value.second);
        for (const auto& [section, key] : removed_)
            known_->Remove(section, key);
    }
    // Refused values do not make this fail; the result tells only whether the file was updated.
    return store_.UpdateFile(&error);
}

std::vector<std::string> LinesOf(const TStringList& list)
{
    return list.Lines();
}
