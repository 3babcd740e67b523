#include "app/FirstRun.h"

#include "app/HelpOverview.h"
#include "app/Optionen.h"
#include "app/ShellIntegration.h"
#include "modules/CControlBoxForm.h"
#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/FileIO.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/Registry.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// The store objects the set-up puts in place: through the settings' hook
// when one is set (tests watch the store there), else the real ones.
std::unique_ptr<IniInterface> NewStore(const std::string& path, bool isRegistry)
{
    if (COptionen::Hooks().CreateStore)
        return COptionen::Hooks().CreateStore(path, isRegistry);
    if (isRegistry)
        return std::make_unique<RegistryIniStore>(HKEY_CURRENT_USER, path);
    return std::make_unique<IniStore>(path);
}

void ReplaceStore(COptionen& settings, const std::string& path, bool isRegistry)
{
    settings.SettingsStore = NewStore(path, isRegistry);
    settings.StorePath = path;
    settings.StoreIsRegistry = isRegistry;
    settings.DescribeRunningCopy();
}

// The files CopyDirectory copies from a folder tree: the visible files of
// every visible sub-folder.
int CountFiles(const std::string& folder)
{
    TStringList names;
    ListFiles(AddTrailingBackslash(folder) + "*.*", names);
    int count = names.Count();
    ListSubDirs(folder, names);
    for (int i = 0; i < names.Count(); ++i)
        count += CountFiles(AddTrailingBackslash(folder) + names[i]);
    return count;
}

std::filesystem::path Resolved(const std::string& path)
{
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(NativePath(path), error);
    return error ? std::filesystem::path(NativePath(path)).lexically_normal() : resolved;
}

// Whether path is the folder itself or lies below it; a copy of a folder
// into itself would never end.
bool IsInside(const std::string& path, const std::string& folder)
{
    const std::filesystem::path inner = Resolved(path);
    const std::filesystem::path outer = Resolved(folder);
    auto o = outer.begin();
    auto i = inner.begin();
    for (; o != outer.end(); ++o, ++i) {
        if (o->empty())
            continue; // the empty last element of a path ending in '/'
        if (i == inner.end() || *i != *o)
            return false;
    }
    return true;
}

std::string WithoutTrailingSeparator(std::string path)
{
    while (path.size() > 1 && path.back() == kPathDelimiter)
        path.pop_back();
    return path;
}

} // namespace

void InstallFirstRun()
{
    COptionenHooks& hooks = COptionen::Hooks();
    hooks.FirstRunOffer = [](COptionen& settings) { return CFirstRun(settings).EarlyOffer(); };
    hooks.FirstRunSetUp = [](COptionen& settings) { CFirstRun(settings).SetUp(); };
    hooks.ChooseRootDirectory = [](COptionen& settings) { CFirstRun(settings).ChooseRootDirectory(); };
    hooks.KeepMissingProjectFolder = [](COptionen& settings) { return CFirstRun(settings).KeepMissingProjectFolder(); };
}

bool IsDirectoryWritable(const std::string& folder)
{
    if (folder.empty())
        return false;
    static std::atomic<int> serial{0};
    const std::string base = AddTrailingBackslash(folder) + ".kelmotools-writetest-" + IntToStr(::getpid()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = base + IntToStr(serial++) + ".tmp";
        // "x": created only when no file of that name exists.
        std::FILE* file = std::fopen(NativePath(path).c_str(), "wx");
        if (!file) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        bool written = std::fputs("test\r\n", file) >= 0;
        written = std::fclose(file) == 0 && written;
        const bool deleted = DeleteFile(path);
        return written && deleted;
    }
    return false;
}

std::string CFirstRun::T(int id) const
{
    return settings_.GetText(id);
}

bool CFirstRun::RegistryCapable()
{
    int major = 0;
    int minor = 0;
    return GetWindowsVersion(major, minor) && major >= 5 && minor >= 1;
}

bool CFirstRun::EarlyOffer()
{
    const int drive = settings_.ProgramDriveType;
    if (drive != DRIVE_UNKNOWN && drive != DRIVE_NO_ROOT_DIR && drive != DRIVE_FIXED)
        return true;
    if (!RegisterProjectFileType(settings_, true))
        return true;
    switch (AskInPromptBox(T(747) + " / " + T(707), T(753), T(754), T(755), T(709))) {
    case 1:
        return true;
    case 2:
        RegisterProjectFileType(settings_, false);
        return false;
    default:
        return false;
    }
}

void CFirstRun::SetUp()
{
    const bool registryCapable = RegistryCapable();
    SetCurrentDir(settings_.ProgPath);
    int copied = 0;
    if (InstallProgram(registryCapable, copied) == Aborted) {
        settings_.Ready = false;
        return;
    }

    // Values of the ini file beside the program win over the store's.
    const std::string iniPath = AddTrailingBackslash(settings_.ProgPath) + COptionen::SettingsFileName;
    std::unique_ptr<IniInterface> iniSource;
    if (!registryCapable || CreateRegistryKey())
        iniSource = std::make_unique<IniStore>(iniPath);
    IniInterface& source = iniSource ? *iniSource : *settings_.SettingsStore;

    settings_.NoSave = false;
    settings_.Load(source);
    settings_.Ready = true;

    CreateDesktopLink(settings_);
    RegisterProjectFileType(settings_, false);

    settings_.FirstRun = 0;
    settings_.Save(false);

    WriteHelpOverview(settings_, 2);
    WriteHelpOverview(settings_, 1);
}

int CFirstRun::InstallProgram(bool registryCapable, int& copied)
{
    copied = 0;
    if (!ControlBox) {
        settings_.Ready = false;
        return Aborted;
    }
    std::string target;
    ControlBox->SetTitle(T(712));
    SetCurrentDir(settings_.ProgPath);

    bool keepEnabled = true;
    std::string message = settings_.ProgPath;
    switch (GetDriveType(settings_.ProgPath)) {
    case DRIVE_REMOVABLE:
    case DRIVE_CDROM:
        keepEnabled = registryCapable;
        message += "\r\n\r\n" + T(713) + T(716);
        break;
    case DRIVE_REMOTE:
        keepEnabled = registryCapable;
        message += "\r\n\r\n" + T(715) + T(716);
        break;
    case DRIVE_RAMDISK:
        keepEnabled = false;
        message += "\r\n" + T(714);
        break;
    default:
        message += "\r\n\r\n" + T(701) + T(716);
        break;
    }
    ControlBox->SetThreeButtons(T(710), T(711), T(709), keepEnabled, true, true);
    ControlBox->ShowText(message);
    switch (ControlBox->WaitForResult()) {
    case 1:
        return Kept;
    case 2:
        break;
    default:
        settings_.Ready = false;
        return Aborted;
    }

    // The copy dialog; the folder browser opens at once.
    ControlBox->SetTitle(T(719));
    const std::string normal =
        T(717) + " '..." + std::string(1, kPathDelimiter) + InstallFolderName + "'";
    const std::string error = T(718) + "\r\n" + normal;
    ControlBox->SetThreeButtons(T(720), T(721), T(709), true, false, true);
    ControlBox->AskInput(normal, target, -1);
    bool browse = true;
    for (;;) {
        if (browse)
            BrowseInstallFolder(target, normal, error);
        browse = false;
        switch (ControlBox->WaitForResult()) {
        case 1:
            browse = true;
            break;
        case 2:
            // The user may have edited the target: whatever stands in the
            // input is tested before anything is created.
            target = ControlBox->GetInput();
            if (CopyProgramTo(target, copied)) {
                ControlBox->hide();
                return Copied;
            }
            ControlBox->EnableThreeButtons(true, false, true);
            ControlBox->AskInput(error, target, -1);
            break;
        default:
            settings_.Ready = false;
            ControlBox->hide();
            return Aborted;
        }
    }
}

void CFirstRun::BrowseInstallFolder(std::string& target, const std::string& normal, const std::string& error)
{
    target.clear();
    FolderRequest request;
    request.Caption = T(719);
    request.Root = std::string(1, kPathDelimiter);
    std::string chosen;
    if (!BrowseForFolder(request, chosen)) {
        ControlBox->EnableThreeButtons(true, false, true);
        ControlBox->AskInput(normal, target, -1);
        return;
    }
    const std::string candidate = AddTrailingBackslash(chosen) + InstallFolderName;
    if (IsDirectoryWritable(chosen) && !IsInside(candidate, settings_.ProgPath)) {
        target = candidate;
        ControlBox->EnableThreeButtons(true, true, true);
        ControlBox->AskInput(normal, target, -1);
    } else {
        ControlBox->EnableThreeButtons(true, false, true);
        ControlBox->AskInput(error, chosen, -1);
    }
}

bool CFirstRun::CopyProgramTo(const std::string& target, int& copied)
{
    const std::string folder = WithoutTrailingSeparator(target);
    const std::string parent = ExtractFilePath(folder);
    // A folder inside the program folder would take the copy into itself.
    if (folder.empty() || parent.empty() || IsInside(folder, settings_.ProgPath))
        return false;
    // A folder that cannot be made (its parent missing too, no rights, there
    // already) is refused with the system's reason.
    const bool parentWritable = IsDirectoryWritable(parent);
    if (!CreateDir(folder)) {
        const int code = GetLastOSError();
        if (code != 0)
            MessageBox(SystemErrorText(code), "WindowsInternalError", MsgButtons::Ok);
        return false;
    }
    // A parent that failed the write test yet let the folder be made (root
    // ignores rights) is refused all the same, leaving nothing behind.
    if (!parentWritable) {
        std::error_code ignored;
        std::filesystem::remove(NativePath(folder), ignored);
        return false;
    }
    FileSetAttr(folder, faDirectory);
    const int expected = CountFiles(settings_.ProgPath);
    copied = CopyDirectory(settings_.ProgPath, folder, "*.*", true);
    if (copied < expected) {
        // Nothing in the new folder is older than this call: remove the
        // partial copy so that the user can try the same place again.
        std::error_code ignored;
        std::filesystem::remove_all(NativePath(folder), ignored);
        ShowMessage(T(722) + " " + folder);
        return false;
    }

    // The store moves to the copied settings file, which gets the new
    // program folder at once.
    const std::string progPath = AddTrailingBackslash(folder);
    settings_.ProgPath = progPath;
    ReplaceStore(settings_, progPath + COptionen::SettingsFileName, false);
    SetCurrentDir(progPath);
    settings_.SettingsStore->WriteString("defaults", "progpath", progPath);
    settings_.SettingsStore->UpdateFile();
    return true;
}

bool CFirstRun::CreateRegistryKey()
{
    Registry environment(HKEY_CURRENT_USER);
    if (!environment.OpenKeyReadOnly("\\Volatile Environment"))
        return true;
    const std::string appData = environment.ReadString("APPDATA");
    // Without a folder of the user's there is nothing to build on.
    if (appData.empty())
        return true;
    const std::string folder = AddTrailingBackslash(AddTrailingBackslash(appData) + "Quendra") + "KelmoTools";
    if (!DirectoryExists(folder) && !ForceDirectories(folder)) {
        ShowMessage(T(703) + folder);
        return false;
    }
    ReplaceStore(settings_, COptionen::RegistryKeyPath, true);
    return true;
}

bool CFirstRun::KeepMissingProjectFolder()
{
    if (!ControlBox)
        return true;
    ControlBox->SetTitle(T(729));
    ControlBox->SetTwoButtons(T(710), T(711), true, true);
    // Keeping the folder changes nothing: Escape answers with it.
    ControlBox->SetSafeChoice(ControlBox->Button_Left);
    ControlBox->ShowText(settings_.ProjectPath + "\r\n\r\n" + T(1202));
    return ControlBox->WaitForResult() != 2;
}

void CFirstRun::ChooseRootDirectory()
{
    if (!ControlBox)
        return;
    std::string current(1, kPathDelimiter);
    std::string documents;
    if (GetSpecialFolderPath(SpecialFolder::Documents, true, documents) && DirectoryExists(documents))
        current = documents;

    ControlBox->SetTitle(T(729));
    ControlBox->SetTwoButtons(T(720), T(730), true, false);
    ControlBox->ShowText(T(728) + current);
    do {
        FolderRequest request;
        request.Caption = T(729);
        request.Root = std::string(1, kPathDelimiter);
        request.InitialDir = current;
        // A name typed behind the shown path makes a new folder (the message
        // above says so), once the user confirms it.
        request.CreatePrompt = T(1202) + "\r\n" + T(1753) + "?";
        std::string chosen;
        if (BrowseForFolder(request, chosen))
            current = chosen;
        // Whatever is taken, chosen or kept after a cancel, must be writable.
        settings_.ProjectPath = current;
        ControlBox->EnableTwoButtons(true, IsDirectoryWritable(current));
        ControlBox->ShowText(T(728) + "\r\n\r\n" + settings_.ProjectPath);
    } while (ControlBox->WaitForResult() != 2);
}
