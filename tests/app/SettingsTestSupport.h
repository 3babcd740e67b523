/*
 * Gives each settings test its own temporary program, project and registry folders by redirecting
 * process-wide state in SetUp and undoing it in TearDown. COptionen asks the CreateStore hook for
 * its stores, and the hook wraps each real ini or registry store in a WatchedStore. The tests hold
 * no pointer to those wrappers, so they count and refuse writes through static members, which
 * SetUp resets. What a test wants COptionen to find, such as an ini file, has to be written before
 * the object that reads it is constructed.
 */
#pragma once
// A private program folder, registry and project folder for one settings
// test, a store that counts (and can refuse) its writes, and small helpers.
#include "app/Optionen.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Forwards to a real store; counts UpdateFile calls and fails them on demand.
class WatchedStore : public IniInterface {
public:
    // Takes sole ownership. The methods use the inner store without a check, so it must not be
    // null.
    explicit WatchedStore(std::unique_ptr<IniInterface> inner) : inner_(std::move(inner)) {}

    std::string ReadString(const std::string& s, const std::string& k, const std::string& f) const override
    {
        return inner_->ReadString(s, k, f);
    }
    int ReadInteger(const std::string& s, const std::string& k, int f) const override
    {
        return inner_->ReadInteger(s, k, f);
    }
    bool ReadBool(const std::string& s, const std::string& k, bool f) const override
    {
        return inner_->ReadBool(s, k, f);
    }
    bool WriteString(const std::string& s, const std::string& k, const std::string& v) override
    {
        // An empty RefusedKey refuses nothing. Only the key name is compared, so a match is
        // refused in whatever section it stands, and the inner store never sees the value.
        if (!RefusedKey.empty() && k == RefusedKey)
            return false;
        return inner_->WriteString(s, k, v);
    }
    bool WriteInteger(const std::string& s, const std::string& k, int v) override
    {
        return inner_->WriteInteger(s, k, v);
    }
    bool WriteBool(const std::string& s, const std::string& k, bool v) override
    {
        return inner_->WriteBool(s, k, v);
    }
    void ReadSection(const std::string& s, TStringList& keys) const override { inner_->ReadSection(s, keys); }
    void ReadSections(TStringList& sections) const override { inner_->ReadSections(sections); }
    bool SectionExists(const std::string& s) const override { return inner_->SectionExists(s); }
    bool ValueExists(const std::string& s, const std::string& k) const override { return inner_->ValueExists(s, k); }
    void EraseSection(const std::string& s) override { inner_->EraseSection(s); }
    void DeleteKey(const std::string& s, const std::string& k) override { inner_->DeleteKey(s, k); }
    bool UpdateFile(std::string* errorText = nullptr) override
    {
        // Counted before the failure check, so a refused update counts too.
        ++Updates;
        if (FailUpdates) {
            if (errorText)
                *errorText = FileName() + ": disk full";
            // Returns before the inner store is asked, so what it holds stays unsaved by this
            // call.
            return false;
        }
        return inner_->UpdateFile(errorText);
    }
    std::string FileName() const override { return inner_->FileName(); }
    std::string ReadErrorText() const override { return inner_->ReadErrorText(); }
    std::string TakeSetAsideCopy() override { return inner_->TakeSetAsideCopy(); }

    // Shared by all wrappers, ini and registry alike: the count is a sum over the stores of one
    // test.
    static inline int Updates = 0;
    static inline bool FailUpdates = false;
    // A key whose every value the store refuses.
    static inline std::string RefusedKey;

private:
    std::unique_ptr<IniInterface> inner_;
};

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedDir_ = GetCurrentDir();
        ProgDir = Tmp / "prog";
        ProjectDir = Tmp / "projects";
        ForceDirectories(ProgDir);
        ForceDirectories(ProjectDir);
        // The slash comes after the folder is made. The file paths below are built by plain
        // appending, so they rely on it; ProjectDir stays without one.
        ProgDir += "/";
        SetProgramFilePath(ProgDir + "KelmoTools");
        SetRegistryFolder(Tmp / "registry");
        SetReportedWindowsVersion(6, 1);
        // Whatever path is asked about counts as a fixed drive, so the result does not depend on
        // the machine running the test.
        SetDriveTypeHook([](const std::string&) { return DRIVE_FIXED; });
        WatchedStore::Updates = 0;
        WatchedStore::FailUpdates = false;
        WatchedStore::RefusedKey.clear();
        // Empties the hooks first, so that just the two set below are active.
        COptionen::Hooks() = {};
        COptionen::Hooks().CreateStore = [](const std::string& path, bool isRegistry) -> std::unique_ptr<IniInterface> {
            std::unique_ptr<IniInterface> inner;
            if (isRegistry)
                inner = std::make_unique<RegistryIniStore>(HKEY_CURRENT_USER, path);
            else
                inner = std::make_unique<IniStore>(path);
            return std::make_unique<WatchedStore>(std::move(inner));
        };
        // The lambda holds this fixture, so TearDown has to clear the hooks before the fixture is
        // destroyed. It counts the request and chooses no folder.
        COptionen::Hooks().ChooseRootDirectory = [this](COptionen&) { ++RootChoices; };
    }

    void TearDown() override
    {
        COptionen::Hooks() = {};
        // SetUp does not set this or the calibration reader; clearing them keeps what one test
        // installs out of the next.
        SetReportElementFactory({});
        SetCalibrationSetReader({});
        SetDriveTypeHook({});
        ResetReportedWindowsVersion();
        SetRegistryFolder("");
        SetProgramFilePath("");
        SetCurrentDir(savedDir_);
    }

    std::string IniPath() const { return ProgDir + COptionen::SettingsFileName; }
    // The settings ini file beside the program, CR LF lines.
    void WriteIni(const std::string& text) { WriteTestFile(IniPath(), text); }
    std::string ReadIni() const { return ReadTestFile(IniPath()); }
    // An ini file of a normal start with the project folder in place, plus more lines.
    void WriteNormalIni(const std::string& moreDefaults = "", const std::string& moreSections = "")
    {
        // moreDefaults continues the [defaults] section and needs no header, but its lines must
        // end in CR LF, or a following section header would join the last one. moreSections brings
        // its own headers.
        WriteIni("[defaults]\r\nfirstrun=0\r\nprojectpath=" + ProjectDir + "\r\n" + moreDefaults + moreSections);
    }
    std::unique_ptr<COptionen> Construct() { return std::make_unique<COptionen>(); }

    // Declared first and therefore destroyed last, after TearDown has left the folder and the
    // other members are gone.
    TempDir Tmp;
    std::string ProgDir;
    std::string ProjectDir;
    int RootChoices = 0;
    ScopedDialogScript Dialogs;

private:
    std::string savedDir_;
};
