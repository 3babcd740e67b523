#pragma once
// The registry the program keeps its per-user settings, its installation
// record and its file-association keys in. Each root is one text file in
// the registry folder ($XDG_CONFIG_HOME/kelmo-registry unless a test gives
// another): a tree of keys, each with named string and integer values.
// Key paths use '\'; names are compared without regard to case and keep the
// case they were created with. Sub-keys are listed in case-insensitive
// order, values in the order they were first written.
//
// Every change is written at once and atomically (the whole root file is
// replaced by a complete new one, under a lock so that several store objects
// and processes see each other's changes); a failed write leaves the stored
// tree as it was and is reported.
//
// Two keys are made by the system rather than stored: the local machine's
// "HARDWARE\DEVICEMAP\SERIALCOMM" (the serial ports present,
// platform/SerialPortList.h) and the current user's "Volatile Environment"
// (value "APPDATA": the user's application-data folder). Both are read-only.
#include "platform/IniStore.h"

#include <memory>
#include <string>
#include <vector>

class TStringList;

enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };
constexpr RegRoot HKEY_CLASSES_ROOT = RegRoot::ClassesRoot;
constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;

enum class RegDataType { None, String, Integer };

// The folder holding the root files; empty restores the default.
void SetRegistryFolder(const std::string& folder);
std::string RegistryFolder();

// The file a damaged root file was set aside to before the root was written
// anew (lines that could not be read make it damaged; only the keys holding
// values read whole are written back), once: empty when none was set aside
// since the last call.
std::string TakeSetAsideCopy(RegRoot root);

// A cursor on the registry: a root and at most one open key. Paths that
// begin with '\' start at the root; others start at the open key (or at the
// root when none is open).
class Registry {
public:
    explicit Registry(RegRoot root = HKEY_CURRENT_USER);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    RegRoot RootKey() const { return root_; }
    // Closes the open key.
    void SetRootKey(RegRoot root);

    // Opens a key for reading and writing; with canCreate it is created
    // with its missing parents. False when it does not exist (or cannot be
    // created).
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key for reading only; writes through it fail.
    bool OpenKeyReadOnly(const std::string& key);
    void CloseKey();
    bool HasCurrentKey() const { return open_; }
    // The open key's path from the root, without leading '\'.
    std::string CurrentPath() const;

    bool CreateKey(const std::string& key);
    bool KeyExists(const std::string& key) const;
    // Deletes the key with everything below it.
    bool DeleteKey(const std::string& key);

    // About the open key:
    bool HasSubKeys() const;
    void GetKeyNames(TStringList& names) const;
    void GetValueNames(TStringList& names) const;
    bool ValueExists(const std::string& name) const;
    RegDataType GetDataType(const std::string& name) const;
    // "" names the key's default value. A missing value reads as "" (or the
    // fallback); an integer reads as its decimal text; a string that is a
    // whole number reads as an integer, any other as the fallback.
    std::string ReadString(const std::string& name) const;
    int ReadInteger(const std::string& name, int fallback = 0) const;
    bool WriteString(const std::string& name, const std::string& value);
    bool WriteInteger(const std::string& name, int value);
    bool DeleteValue(const std::string& name);

    // Why the last call failed.
    const std::string& LastErrorText() const { return lastError_; }

private:
    bool Fail(const std::string& text) const;
    bool WriteValue(const std::string& name, RegDataType type, const std::string& text, int number);
    std::vector<std::string> Target(const std::string& key) const;

    RegRoot root_;
    bool open_ = false;
    bool readOnly_ = false;
    std::vector<std::string> path_;
    mutable std::string lastError_;
};

// The settings-store view of one key: its sub-keys are the sections, their
// values the keys. Texts are stored as strings, integers and booleans as
// integers - except that a value already stored as a string stays a string
// and takes the decimal text. An integer read takes either type. Writes are
// kept until UpdateFile, which applies them all in one atomic write of the
// root file.
class RegistryIniStore : public IniInterface {
public:
    // With createKey, opening creates the key when it is missing (at once;
    // should that fail, with the next UpdateFile).
    RegistryIniStore(RegRoot root, const std::string& keyPath, bool createKey = true);
    ~RegistryIniStore() override;

    std::string ReadString(const std::string& section, const std::string& ident,
                           const std::string& fallback) const override;
    int ReadInteger(const std::string& section, const std::string& ident, int fallback) const override;
    bool WriteString(const std::string& section, const std::string& ident, const std::string& value) override;
    bool WriteInteger(const std::string& section, const std::string& ident, int value) override;
    void ReadSection(const std::string& section, TStringList& idents) const override;
    void ReadSections(TStringList& sections) const override;
    bool SectionExists(const std::string& section) const override;
    bool ValueExists(const std::string& section, const std::string& ident) const override;
    void EraseSection(const std::string& section) override;
    void DeleteKey(const std::string& section, const std::string& ident) override;
    bool UpdateFile(std::string* errorText = nullptr) override;
    std::string FileName() const override { return keyPath_; }
    std::string TakeSetAsideCopy() override { return ::TakeSetAsideCopy(root_); }

    RegRoot Root() const { return root_; }

private:
    struct Impl;
    RegRoot root_;
    std::string keyPath_;
    std::unique_ptr<Impl> impl_;
};
