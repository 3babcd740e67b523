#include "app/Optionen.h"

#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SingleInstance.h"
#include "platform/SystemInfo.h"

COptionen* Optionen = nullptr;

namespace {

constexpr const char* kMakerKey = "\\Software\\Quendra\\KelmoTools";
constexpr const char* kVersionKey = "version325";

std::unique_ptr<IniInterface> CreateDefaultStore(const std::string& path, bool isRegistry)
{
    if (isRegistry)
        return std::make_unique<RegistryIniStore>(HKEY_CURRENT_USER, path);
    return std::make_unique<IniStore>(path);
}

void DefaultFirstRunSetUp(COptionen& settings)
{
    // Until the installation steps exist, the first run loads what the
    // store holds and starts; firstrun stays 1 so that the set-up runs once
    // it is there.
    settings.NoSave = false;
    settings.Load(*settings.SettingsStore);
    settings.Ready = true;
}

} // namespace

SettingsStoreChoice ChooseSettingsStore(const std::string& progPath)
{
    SettingsStoreChoice choice;
    choice.Path = progPath + COptionen::SettingsFileName;
    int major = 0;
    int minor = 0;
    if (!GetWindowsVersion(major, minor) || major < 5 || minor < 1)
        return choice;
    Registry registry(HKEY_CURRENT_USER);
    if (!registry.KeyExists(kMakerKey) || !registry.OpenKeyReadOnly(kMakerKey) || !registry.HasSubKeys())
        return choice;
    TStringList names;
    registry.GetKeyNames(names);
    for (int i = 0; i < names.Count(); ++i) {
        if (names[i] == kVersionKey) {
            choice.Path = COptionen::RegistryKeyPath;
            choice.IsRegistry = true;
            break;
        }
    }
    return choice;
}

COptionenHooks& COptionen::Hooks()
{
    static COptionenHooks hooks;
    return hooks;
}

COptionen::COptionen()
{
    Texts.DeviceSetupPatches = &DeviceSetupPatches;
    Texts.MaterialRecords = &MaterialRecords;
    Texts.DimFactor100mym = &LengthUnit;
    Texts.Host = &host_;
    Texts.Install();
    SetDataServices(&services_);

    ActiveColorProfile = std::make_unique<CFarbProfil>();

    ProgPath = ProgramFolder();
    SetCurrentDir(ProgPath);
    StartFolder = ProgPath;

    const SettingsStoreChoice choice = ChooseSettingsStore(ProgPath);
    StorePath = choice.Path;
    StoreIsRegistry = choice.IsRegistry;
    SettingsStore = Hooks().CreateStore ? Hooks().CreateStore(StorePath, StoreIsRegistry)
                                        : CreateDefaultStore(StorePath, StoreIsRegistry);
    DescribeRunningCopy();

    Language = SettingsStore->ReadInteger("defaults", "language", CTexts::German);
    if (Language < CTexts::DefaultLanguage || Language > CTexts::LanguageFile)
        Language = CTexts::DefaultLanguage; // a damaged value; the next save mends it
    // The questions of a first run already use Qt's dialogs.
    Texts.ApplyToolkitLanguage();
    // The language list and the id maps were built with the text table.
    MaterialRecords.AddBuiltInRecords();

    // A store that exists but cannot be read looks like an empty one: say
    // so before a first run is offered over it (its file is never written
    // over while it could not be read).
    if (const std::string readError = SettingsStore->ReadErrorText(); !readError.empty())
        ShowMessage(readError);

    FirstRun = SettingsStore->ReadInteger("defaults", "firstrun", 1);
    if (FirstRun != 0 && FirstRun != 1) {
        // A damaged value would keep the program from ever starting again:
        // run the set-up, which takes over everything stored and marks the
        // first run done.
        FirstRun = 1;
    }
    ProgramDriveType = GetDriveType(ProgPath);

    if (FirstRun == 1 && Hooks().FirstRunOffer && !Hooks().FirstRunOffer(*this))
        return;
    SetCurrentDir(ProgPath);

    if (FirstRun == 0) {
        NoSave = false;
        Load(*SettingsStore);
        Ready = true;
        Save(false);
    } else if (Hooks().FirstRunSetUp) {
        Hooks().FirstRunSetUp(*this);
    } else {
        DefaultFirstRunSetUp(*this);
    }
}

void COptionen::DescribeRunningCopy() const
{
    ::DescribeRunningCopy(ProgPath, StorePath);
}

COptionen::~COptionen()
{
    if (&DataEnv() == &services_)
        SetDataServices(nullptr);
    if (Optionen == this)
        Optionen = nullptr;
}

int COptionen::Services::Language() const
{
    return settings_.Language;
}

std::string COptionen::Services::QuantityText(int quantity, int field) const
{
    return settings_.GetQuantityText(quantity, field);
}

int COptionen::Services::FindMaterial(const std::string& name) const
{
    return settings_.FindMaterial(name);
}

void COptionen::Services::ShowMessage(const std::string& text) const
{
    ::ShowMessage(text);
}

bool COptionen::Services::AskYesNo(const std::string& text, const std::string& caption) const
{
    return MessageBox(text, caption, MsgButtons::YesNo, MsgIcon::Question) == MsgAnswer::Yes;
}

void COptionen::ChooseRootDirectory()
{
    if (Hooks().ChooseRootDirectory)
        Hooks().ChooseRootDirectory(*this);
}

bool COptionen::KeepMissingProjectFolder()
{
    if (FirstRun != 0 || ProjectPath.empty())
        return false;
    return Hooks().KeepMissingProjectFolder ? Hooks().KeepMissingProjectFolder(*this) : true;
}

void COptionen::AddCalibration(const std::string& path, std::unique_ptr<CalibrationPoolSet> set)
{
    CalibrationPool.AddObject(path, set.get());
    if (set)
        CalibrationSets.push_back(std::move(set));
}

void COptionen::ClearCalibrationPool()
{
    CalibrationPool.Clear();
    CalibrationSets.clear();
}

void COptionen::AddArchive(const std::string& folder)
{
    auto archive = std::make_unique<CQelArchiv>(folder);
    ArchiveList.AddObject(archive->Caption, archive.get());
    Archives.push_back(std::move(archive));
}

void COptionen::ClearArchives()
{
    ArchiveList.Clear();
    Archives.clear();
}

void COptionen::AddTablePatch(const std::string& name, const std::string& text)
{
    auto owned = std::make_unique<std::string>(name);
    TablePatches.AddObject(text, owned.get());
    TablePatchNames.push_back(std::move(owned));
}

std::string COptionen::TablePatchName(int index) const
{
    if (index < 0 || index >= TablePatches.Count() || !TablePatches.Objects(index))
        return "";
    return *static_cast<const std::string*>(TablePatches.Objects(index));
}

void COptionen::ClearTablePatches()
{
    TablePatches.Clear();
    TablePatchNames.clear();
}
