#pragma once
// The settings store's interface: sections holding keys with text values,
// read and written like the profile files of the system the program was
// written for (names compared without regard to case), with integer and
// boolean values on top. Two stores implement it: IniStore on an ini file
// and RegistryIniStore on a registry key (platform/Registry.h).
//
// Writes change the store in memory; UpdateFile writes the whole store at
// once, so that a failed save leaves what was stored before whole. Nothing
// is written without UpdateFile.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

class TStringList;

class IniInterface {
public:
    virtual ~IniInterface() = default;

    virtual std::string ReadString(const std::string& section, const std::string& ident,
                                   const std::string& fallback) const = 0;
    // The value read as a whole decimal number ("$" or "0x" for hex); the
    // fallback when the key is missing or its text is no whole number.
    virtual int ReadInteger(const std::string& section, const std::string& ident, int fallback) const;
    // True for any non-zero integer.
    virtual bool ReadBool(const std::string& section, const std::string& ident, bool fallback) const;

    // False when the store cannot hold the name or value (see the stores).
    virtual bool WriteString(const std::string& section, const std::string& ident, const std::string& value) = 0;
    virtual bool WriteInteger(const std::string& section, const std::string& ident, int value);
    // Written as the integers 1 and 0.
    virtual bool WriteBool(const std::string& section, const std::string& ident, bool value);

    // The keys of a section in their stored order (empty for a missing
    // section).
    virtual void ReadSection(const std::string& section, TStringList& idents) const = 0;
    virtual void ReadSections(TStringList& sections) const = 0;
    virtual bool SectionExists(const std::string& section) const = 0;
    virtual bool ValueExists(const std::string& section, const std::string& ident) const = 0;
    virtual void EraseSection(const std::string& section) = 0;
    virtual void DeleteKey(const std::string& section, const std::string& ident) = 0;

    // Writes the whole store. False, with the system's reason in errorText,
    // when it could not be written; what was stored before is then unchanged
    // and the changes stay pending for another try.
    virtual bool UpdateFile(std::string* errorText = nullptr) = 0;

    // Why the stored text could not be read ("path: reason"); empty when it
    // was read or did not exist yet.
    virtual std::string ReadErrorText() const { return std::string(); }
    // The file the stored text was set aside to because it was damaged,
    // named once: empty when nothing was set aside since the last call.
    virtual std::string TakeSetAsideCopy() { return std::string(); }
    // The ini file's path or the registry key's path.
    virtual std::string FileName() const = 0;
};

// An ini file: "[section]" lines, each followed by "key=value" lines. Every
// other line (comments, blank lines) is kept where it stands, keys and
// sections keep their order, and a value is every byte after the first '='
// of its line, of any length. A missing file reads as empty and is created
// by the first UpdateFile after a write. Lines are written with CR LF.
//
// Names that the format cannot hold are refused by WriteString: an empty
// key, a key with '=' or a line break or one beginning with '[' or ';', a
// section with ']' or a line break, a value with a line break.
//
// The file may change under the store (the user or another program edits
// it): UpdateFile then reads it again and applies this store's own changes
// since its last read or write to what the file holds now, so that keys and
// sections it did not change keep what the other side wrote.
class IniStore : public IniInterface {
public:
    explicit IniStore(const std::string& path);
    // The index points into the store's own lines.
    IniStore(const IniStore&) = delete;
    IniStore& operator=(const IniStore&) = delete;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& fallback) const override;
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    void ReadSection(const std::string& section, TStringList& idents) const override;
    void ReadSections(TStringList& sections) const override;
    bool SectionExists(const std::string& section) const override;
    bool ValueExists(const std::string& section, const std::string& ident) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    bool UpdateFile(std::string* errorText = nullptr) override;
    std::string ReadErrorText() const override;
    std::string FileName() const override { return path_; }

    // The file as UpdateFile writes it.
    std::string Text() const;
    // Whether there are changes that UpdateFile has not written yet.
    bool Modified() const { return modified_; }

private:
    struct Line {
        std::string raw;
        std::string key; // empty for a line that holds no key
        size_t valueStart = 0;
    };
    using LineList = std::list<Line>;
    // The first line of a key (later lines of the same name are shadowed,
    // as in the profile files) and how many lines carry that name.
    struct KeyEntry {
        LineList::iterator line;
        int count = 0;
    };
    // Lines sit in a list so that inserting and deleting a key leaves the
    // index valid: a section of a few thousand keys (a long list of linked
    // files) is written key by key, and a linear search per key would make
    // a save quadratic in its length.
    struct Section {
        std::string name;
        std::string header;
        LineList lines;
        std::unordered_map<std::string, KeyEntry> index; // by the folded key
        LineList::iterator lastKey;                       // lines.end() when none
    };

    // One change made through this store since the file was last read or
    // written, to be applied again when the file changed meanwhile.
    struct Change {
        enum Kind { Write, Erase, Delete } What;
        std::string SectionName;
        std::string Key;
        std::string Value;
    };

    void Parse(const std::string& text);
    void Clear();
    void Apply(const Change& change);
    const Section* FindSection(const std::string& name) const;
    Section* FindSection(const std::string& name);
    Section& AddSection(const std::string& name, const std::string& header);
    void RebuildSectionIndex();
    static void IndexLine(Section& section, LineList::iterator line);
    static const Line* FindKey(const Section& section, const std::string& ident);

    std::string path_;
    std::vector<Line> preamble_; // lines before the first section
    std::list<Section> sections_;
    // The first section of each folded name.
    std::unordered_map<std::string, Section*> sectionIndex_;
    bool existed_ = false;
    int readError_ = 0;
    bool modified_ = false;
    // The file began with a UTF-8 byte-order mark (an editor's save): it is
    // skipped when reading and written back in front of the text.
    bool byteOrderMark_ = false;
    // The file's text as last read or written, and the changes since.
    std::string diskText_;
    std::vector<Change> changes_;
};
