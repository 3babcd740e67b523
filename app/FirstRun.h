#pragma once
// The guided set-up of the first start of an installation. The settings
// object runs it from its constructor while its setting "firstrun" is 1:
// an early offer of the file association, the choice between keeping the
// program folder and copying the program into a new one, the per-user
// registry key as the settings store, loading the settings (values of the
// ini file beside the program win), the project folder, the desktop link and
// the file association, then "firstrun" 0, one save of the whole store and
// the help overview pages. Every question goes through the prompt box; an
// abort leaves nothing saved, so the next start begins again.
#include <string>

class COptionen;

// Puts the set-up into the settings object's start-up hooks. The program
// calls it before the main window creates the settings object.
void InstallFirstRun();

// Whether a file can be created in the folder and deleted again. The test
// file has a name of its own that no user file can carry, and it is created
// only when no file of that name exists, so nothing of the user's is touched.
bool IsDirectoryWritable(const std::string& folder);

class CFirstRun {
public:
    // The sub-folder an installation into a new folder creates.
    static constexpr const char* InstallFolderName = "KelmoTools_V325";

    // Results of InstallProgram.
    static constexpr int Kept = 1;
    static constexpr int Copied = 2;
    static constexpr int Aborted = 3;

    explicit CFirstRun(COptionen& settings) : settings_(settings) {}

    // The early offer of the file association, before anything else. False
    // when the construction ends here (nothing loaded, not ready).
    bool EarlyOffer();
    // The set-up proper, after the early offer; ends with the settings
    // ready and saved, or not ready after an abort.
    void SetUp();

    // Keep the program folder, or copy the program into a new folder that
    // becomes the program folder. Kept, Copied or Aborted; copied counts the
    // files of a copy.
    int InstallProgram(bool registryCapable, int& copied);
    // Makes the per-user registry key the settings store. False, after a
    // message, when the per-user data folder could not be created (the store
    // stays as it was).
    bool CreateRegistryKey();
    // Lets the user choose a writable project folder.
    void ChooseRootDirectory();
    // The stored project folder is missing at an ordinary start (a drive not
    // mounted): true when the user keeps it, false to choose another.
    bool KeepMissingProjectFolder();

    // Whether the settings can live in the registry on this system.
    static bool RegistryCapable();

private:
    // A new target chosen in the folder browser, shown in the copy dialog.
    void BrowseInstallFolder(std::string& target, const std::string& normal, const std::string& error);
    // Creates the target and copies the program into it. False when the
    // folder could not be created or the copy was incomplete (then removed).
    bool CopyProgramTo(const std::string& target, int& copied);
    std::string T(int id) const;

    COptionen& settings_;
};
