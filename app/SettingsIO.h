#pragma once
// The reading and writing rules of the settings store, shared by the
// general and the feature sections of the settings object.
#include "platform/IniStore.h"
#include "platform/StringList.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

// A text value with a line break, which an ini file cannot hold, is stored
// as "@Lines(" and the text with '\\', CR and LF written as \\, \r and \n,
// then ")". A value that itself begins with "@@" or "@Lines(" is stored
// with one more '@' in front, so that it reads back as it was. Every other
// value is stored as it stands.
std::string StoredValueForm(const std::string& value);
std::string LinesValueForm(const std::string& value);
// The value a stored text stands for.
std::string ValueOfStoredForm(const std::string& stored);

// Load's rules. A single key comes from the source, else from the store,
// else its default; a list comes whole from the source when the source's
// section holds any key, else whole from the store, never merged. Texts
// are read back from their stored form.
class SettingsReader {
public:
    SettingsReader(const IniInterface& store, const IniInterface& source) : store_(store), source_(source) {}

    std::string Text(const std::string& section, const std::string& key, const std::string& fallback) const;
    int Integer(const std::string& section, const std::string& key, int fallback) const;
    bool Boolean(const std::string& section, const std::string& key, bool fallback) const;
    // The values of a list section in the order of its keys; key names are
    // not interpreted.
    std::vector<std::string> List(const std::string& section) const;
    // Whether the source or the store holds the key.
    bool Holds(const std::string& section, const std::string& key) const;
    // Key names of a section in the source and in the store.
    void Keys(const std::string& section, TStringList& sourceKeys, TStringList& storeKeys) const;

    const IniInterface& Store() const { return store_; }
    const IniInterface& Source() const { return source_; }

private:
    const IniInterface& store_;
    const IniInterface& source_;
};

// The values of one store as this program last read or wrote them, in their
// stored form: a save writes only what differs from them. A value the user
// or another program changed in the store since it was read thus stays,
// unless this program changed the same value too; then this program's wins.
class KnownStoreValues {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // Takes every section and value the store holds now.
    void Take(const IniInterface& store);
    // Whether the values are those of store (the object read, by its name).
    bool Knows(const IniInterface& store) const;
    // The value as known; nullptr when the store held none.
    const std::string* Find(const std::string& section, const std::string& key) const;
    // A section's keys and values in their order (empty when it held none).
    const Entries& Section(const std::string& section) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    void SetSection(const std::string& section, Entries entries);
    void Remove(const std::string& section, const std::string& key);

private:
    const IniInterface* store_ = nullptr;
    std::string storeName_;
    std::map<std::string, Entries> sections_; // by the folded name
};

// Save's rules. Writes go to the store object in memory; Finish writes the
// whole store at once, so that the stored file or key is either the new one
// complete or the old one. A value the store cannot take even in its stored
// form is left out (a single key keeps what the store held) and named by
// LeftOut; the rest is written all the same, so that one such value does
// not stop every later save.
//
// With the values known of the store, a value equal to its known one is not
// written (this program did not change it), nor is a value the store did
// not hold when it was read and holds now (another program added it); a
// list or section equal to its known one is left as it is, one that
// differs is written whole. Finish makes what was written known (also when
// the file could not take it: the store object keeps it for the next save).
class SettingsWriter {
public:
    explicit SettingsWriter(IniInterface& store, KnownStoreValues* known = nullptr) : store_(store), known_(known) {}

    void Text(const std::string& section, const std::string& key, const std::string& value);
    void Integer(const std::string& section, const std::string& key, int value);
    void Boolean(const std::string& section, const std::string& key, bool value);
    // The section then holds prefix0, prefix1, ... with the values in order
    // and no other key.
    void List(const std::string& section, const std::string& prefix, const std::vector<std::string>& values);
    // A list whose keys prefix0, prefix1, ... share their section with other
    // keys: those stay as the store holds them.
    void ListAmong(const std::string& section, const std::string& prefix, const std::vector<std::string>& values);
    void Erase(const std::string& section);
    // The section then holds exactly these keys with their values.
    void Section(const std::string& section, const KnownStoreValues::Entries& entries);

    // False with the reason in error when the store could not be written.
    bool Finish(std::string& error);
    // The message on the first value left out; empty when none was.
    const std::string& LeftOut() const { return refused_; }
    // "section/key" of every value left out.
    const std::vector<std::string>& LeftOutKeys() const { return refusedKeys_; }

private:
    void Refused(const std::string& section, const std::string& key);
    // Writes a text in its stored form; the form written, or nothing when
    // the store refused it.
    bool Write(const std::string& section, const std::string& key, const std::string& value, std::string& stored);
    // Whether a single value is to stay as the store holds it.
    bool Unchanged(const std::string& section, const std::string& key, const std::string& stored) const;
    bool UnchangedText(const std::string& section, const std::string& key, const std::string& value) const;
    bool UnchangedSection(const std::string& section, const KnownStoreValues::Entries& entries) const;
    void WriteSection(const std::string& section, const KnownStoreValues::Entries& entries);

    IniInterface& store_;
    KnownStoreValues* known_;
    // What becomes known once the store is written.
    std::vector<std::pair<std::string, std::pair<std::string, std::string>>> written_;
    std::vector<std::pair<std::string, KnownStoreValues::Entries>> writtenSections_;
    std::set<std::string> erased_; // folded names of the sections erased by this save
    std::vector<std::pair<std::string, std::string>> removed_; // section, key of the list keys removed
    std::string refused_;
    std::vector<std::string> refusedKeys_;
};

// The string list's lines as a vector.
std::vector<std::string> LinesOf(const TStringList& list);
