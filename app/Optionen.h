#pragma once
// The one settings object of the program. It holds every setting of the
// persistent store (a registry key of the user or the ini file beside the
// program), the state of the user-interface language with its id maps, the
// material records, the colour-profile pool with the active profile and the
// report-element pool. The main window creates it once and stores it in the
// global Optionen; it is never destroyed.
//
// Members are public: code that changes a setting changes the member and
// calls Save right after, which writes the whole store in one piece. Nothing
// is written at program end.
#include "app/Localise.h"
#include "app/MaterialRecords.h"
#include "app/SettingsIO.h"
#include "app/SettingsPools.h"
#include "app/Texts.h"
#include "data/DataServices.h"
#include "data/FarbProfil.h"
#include "data/QelArchiv.h"
#include "platform/IniStore.h"
#include "platform/LongMap.h"
#include "platform/StringList.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class COptionen;
class SettingsReader;
class SettingsWriter;

using FarbprofifPointerVector = std::vector<std::unique_ptr<CFarbProfil>>;
using CReportElementVector = std::vector<std::unique_ptr<ReportPoolElement>>;

// Places where start-up work of later stages plugs in, and the store
// factory tests use to watch the store. Each has a working default.
struct COptionenHooks {
    // Creates the store object on a registry key path or an ini file path.
    // Default: RegistryIniStore on the current user's key, or IniStore.
    std::function<std::unique_ptr<IniInterface>(const std::string& path, bool isRegistry)> CreateStore;
    // The early offer of the first-run set-up; false ends the construction
    // at once (nothing loaded, not ready). Default: goes on.
    std::function<bool(COptionen&)> FirstRunOffer;
    // The first-run set-up proper; it ends with Ready set after loading, or
    // not ready. Default: loads the settings from the store and marks them
    // ready, without installing anything and without writing.
    std::function<void(COptionen&)> FirstRunSetUp;
    // Lets the user choose the project folder when the configured one does
    // not exist. Default: leaves ProjectPath as it is.
    std::function<void(COptionen&)> ChooseRootDirectory;
    // At an ordinary start whose stored project folder is missing (an
    // unmounted drive), asks whether to keep it; false lets the user choose
    // another. Default: keeps it.
    std::function<bool(COptionen&)> KeepMissingProjectFolder;
};

class COptionen {
public:
    static constexpr const char* SettingsFileName = "KelmoToolsSettings.ini";
    static constexpr const char* RegistryKeyPath = "Software\\Quendra\\KelmoTools\\version325";
    static constexpr const char* BuiltInProfileName = "0..4000 (250) blau";
    static constexpr const char* BuiltInProfileText =
        "16777215 0 16777215 250 16773103 500 16768991 750 16764879 1000 16760767 1250 16756655 "
        "1500 16752543 1750 16748431 2000 16744319 2250 16740207 2500 16736095 2750 16731983 3000 "
        "16727871 3250 16723759 3500 16719647 3750 16715535 4000 16711680";
    static constexpr const char* DefaultGraphText = "???|??|0|1|-1|1";
    static constexpr int UnsetBound = -2147483647;
    static constexpr int DiagramGraphCount = 8;

    // Fixes the program folder, chooses the store, reads the language, builds
    // the id maps and material records, then loads the settings (or runs the
    // first-run set-up). Afterwards Ready says whether the program may start.
    COptionen();
    // The program never destroys it; tests do.
    ~COptionen();
    COptionen(const COptionen&) = delete;
    COptionen& operator=(const COptionen&) = delete;

    static COptionenHooks& Hooks();

    // Reads every section from source, merged over the store: a single key
    // from the source, else the store, else its default; a list from the
    // source when the source holds any key of it, else from the store.
    // Always true.
    bool Load(IniInterface& source);
    // Writes the whole store at once. Nothing while NoSave is set (unless
    // forced). False, with the reason in LastSaveError and shown to the
    // user, when the store could not be written; the stored file or key is
    // then unchanged. The same failure again (a full disk at every later
    // save) is not shown again until a save went through. With
    // callerTells the failure is not shown here: the caller, whose step
    // depends on the save, tells it itself, each time.
    bool Save(bool force = false, bool callerTells = false);
    std::string LastSaveError;

    // Lets the user choose the project folder (through the hook).
    void ChooseRootDirectory();
    // Whether a missing project folder is kept as it is stored: only at an
    // ordinary start with a folder stored, and when the user says so.
    bool KeepMissingProjectFolder();

    // Text lookup and languages (app/Texts.h).
    std::string GetText(int id, int language = 0) const { return Texts.GetText(id, language); }
    std::string GetMaterialName(int material, int language = 0) const
    {
        return Texts.GetMaterialName(material, language);
    }
    std::string GetQuantityText(int quantity, int field, int language = 0) const
    {
        return Texts.GetQuantityText(quantity, field, language);
    }
    int FindMaterial(const std::string& name) const { return Texts.FindMaterial(name); }
    std::string GetLengthUnitText() const { return Texts.GetLengthUnitText(); }
    bool ChooseLanguageFile() { return Texts.ChooseLanguageFile() == LanguageFileChoice::Chosen; }
    bool SetLanguage(int language) { return Texts.SetLanguage(language); }
    // Relabels a form, panel or menu from the tags of its controls; false
    // (with the reason) when a list text does not fit its control.
    bool LocaliseControls(QObject* root, std::string* error = nullptr) const
    {
        return ::LocaliseControls(root, Texts, error);
    }
    bool LocaliseChildren(QGroupBox* box, std::string* error = nullptr) const
    {
        return ::LocaliseChildren(box, Texts, error);
    }

    // --- store and state (not stored)
    std::unique_ptr<IniInterface> SettingsStore;
    std::string StorePath;
    bool StoreIsRegistry = false;
    // Tells this process's lock (when it holds one) the program folder and
    // the store whose record it writes, so that the uninstaller knows which
    // installation runs; again whenever the set-up moves either.
    void DescribeRunningCopy() const;
    bool NoSave = true;
    bool Ready = false;
    std::string StartFolder;
    // Drive type of the program folder, for the first-run set-up.
    int ProgramDriveType = 0;

    // --- installation identity and user level
    std::string ProgName;
    int ProgVersion = 0;
    int CompetenceLevel = 3;
    int FirstRun = 1;

    // --- folders
    std::string ProgPath;
    std::string ProjectPath;
    std::string ExportPath;

    // --- serial port and logging
    int PortIndex = 0;
    int BaudIndex = 0;
    int HandshakeIndex = 0;
    int ProtocolIndex = 0;
    int DelayIfNoReceive = 20;
    bool ComMonitor = false;

    // --- records and main window
    std::string DefaultUserName;
    std::string DefaultCompanyName;
    int LastActiveFeatures = 18;

    // --- material records and calibration pool
    CCalDataVector MaterialRecords;
    // Stored material texts no record could be read from, written back as
    // they stand behind the records.
    std::vector<std::string> UnreadMaterialTexts;
    // Items: paths of calibration-set files; objects: the sets read from
    // them (CalibrationPoolSet*, owned through CalibrationSets), or nullptr
    // for a path whose file was missing at start (an unmounted drive): the
    // path is kept so that it is not lost from the store.
    TStringList CalibrationPool;
    std::vector<std::unique_ptr<CalibrationPoolSet>> CalibrationSets;
    void AddCalibration(const std::string& path, std::unique_ptr<CalibrationPoolSet> set);
    void ClearCalibrationPool();

    // --- recording: section monitor
    int SensorIdFirst = 1;
    int SensorIdLast = 1;
    int MonitorTriggerValue = -1;
    int MonitorTrigger = 0;
    int SubSensorIdFirst = 16;
    int SubSensorIdLast = 17;
    int Transmitiv = 0;
    int Methode = 32;
    int DimX = 10;
    int DimY = 2;
    int RasterX = 100;
    int RasterY = 100;
    int Overlap = 0;
    std::string Factor;
    std::string Divisor;
    std::string Offset;
    int Visualisation = 0;
    // section archiv
    int EnableArchiv = 1;
    std::string ArchivLocation;
    std::string ArchivFirma;
    std::string ArchivMaterial;
    std::string ArchivPerson;

    // --- analysis
    TStringList OnlineAnalysisSteps;
    TStringList SpatialFilters;
    int FixedFilterCount = 0;
    TStringList OfflineAnalysisSteps;

    // --- linked files and import buffer
    // Items: display names; objects: the archives (CQelArchiv*, owned
    // through Archives).
    TStringList ArchiveList;
    std::vector<std::unique_ptr<CQelArchiv>> Archives;
    void AddArchive(const std::string& folder);
    void ClearArchives();
    TStringList ProjectFileList;
    std::string TerminalBuffer;

    // --- table, diagram and plots
    // Items: the patch texts; objects: their names (std::string*, owned
    // through TablePatchNames).
    TStringList TablePatches;
    std::vector<std::unique_ptr<std::string>> TablePatchNames;
    void AddTablePatch(const std::string& name, const std::string& text);
    std::string TablePatchName(int index) const;
    void ClearTablePatches();

    std::vector<TStringList> DiagramGraphs;
    int MaxPoints = 300;
    int AllRangeDown = UnsetBound;
    int AllRangeUp = UnsetBound;
    int RangeDown = UnsetBound;
    int RangeUp = UnsetBound;
    double FixedTimeRange = 0.0;
    int ActiveColorProfileIndex = 0;
    int StartPoint = 0;
    int ValueView = 1;
    int LengthUnit = 100;
    int RasterView = 1;
    int ColorProfileView = 1;
    int LinealView = 1;
    int StartPosition3D = 0;
    FarbprofifPointerVector ColorProfiles;
    // Stored profiles (key, text) whose text does not read: named to the
    // user at the load, kept as they stand and written back behind the pool.
    std::vector<std::pair<std::string, std::string>> UnreadColorProfiles;
    std::unique_ptr<CFarbProfil> ActiveColorProfile;

    // --- reports
    CReportElementVector ReportElementPool;
    // Stored pool lines no element could read: kept as they are and written
    // back after the pool's elements, so that no save loses a stored line.
    std::vector<std::string> UnreadReportElementLines;
    std::string ReportFolder;
    // While the report folder changes: the other folder of the change (the
    // new one before the settings name it, the former one after), so that
    // the next start after an ended change finds what the change left in
    // either folder. Empty when no change is under way.
    std::string ReportFolderChange;
    TStringList ExportTemplates;
    // Called when a pool element changed after loading; the main window sets it.
    std::function<void()> ReportElementChanged;

    // --- device setup
    std::string LastConnectedDevice;
    TStringList ConnectedDevices;
    int ShowOnlyChangeable = 1;
    // The user's competence level (1 User, 2 Profi, 3 Master), handed to
    // every parameter set; 3 for the entitled user.
    int UserLevel = 3;
    int SweepsPerProbe = 5;
    int PatchCount = 0;
    TStringList DeviceSetupPatches;

    // --- language and texts: the text table with the language state, and
    // the names by which the rest of the program reaches that state.
    CTexts Texts;
    int& Language = Texts.Language;
    TStringList& LanguageList = Texts.LanguageList;
    std::string& LanguageFilePath = Texts.LanguageFilePath;
    TStringList& LanguageFileLines = Texts.LanguageFileLines;
    CLongMap& TextIndexMap = Texts.TextIndexMap;
    CLongMap& MaterialIndexMap = Texts.MaterialIndexMap;
    CLongMap& QuantityIndexMap = Texts.QuantityIndexMap;

private:
    // Sections of single features, at their places in Load and Save.
    void LoadAnalysis(const SettingsReader& in);
    void LoadTablePatches(const SettingsReader& in);
    void LoadViewsAndPools(const SettingsReader& in);
    void LoadColorProfiles(const SettingsReader& in);
    void SaveAnalysis(SettingsWriter& out) const;
    void SaveViewsAndPools(SettingsWriter& out) const;
    // A key of section materialdata that none of entries uses.
    static std::string UnusedMaterialKey(const std::vector<std::pair<std::string, std::string>>& entries);
    // Values left out of the store that the user has been told of.
    std::set<std::string> reportedLeftOut_;
    // The failure of the last save that the user was told of; empty once a
    // save went through again.
    std::string reportedSaveFailure_;
    // The store's values as last read or written by this program.
    KnownStoreValues knownStore_;

    // Saves for the language operations.
    class Host : public LanguageHost {
    public:
        explicit Host(COptionen& settings) : settings_(settings) {}
        std::string ProgramFolder() const override { return settings_.ProgPath; }
        void SaveSettings() override { settings_.Save(false); }

    private:
        COptionen& settings_;
    };
    Host host_{*this};

    // What the data model asks of the settings and the user.
    class Services : public DataServices {
    public:
        explicit Services(const COptionen& settings) : settings_(settings) {}
        int Language() const override;
        std::string QuantityText(int quantity, int field) const override;
        int FindMaterial(const std::string& name) const override;
        void ShowMessage(const std::string& text) const override;
        bool AskYesNo(const std::string& text, const std::string& caption) const override;

    private:
        const COptionen& settings_;
    };
    Services services_{*this};
};

// The store the settings live in. The registry key when the system reports
// a version of at least 5 with a minor version of at least 1 and the user's
// key Software\Quendra\KelmoTools has the sub-key version325 (exactly);
// otherwise the ini file in the program folder. Cannot fail.
struct SettingsStoreChoice {
    std::string Path; // registry key path below the user's root, or the ini file
    bool IsRegistry = false;
};
SettingsStoreChoice ChooseSettingsStore(const std::string& progPath);

// The one settings object; set by the main window's constructor.
extern COptionen* Optionen;
