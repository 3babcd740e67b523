// Load and Save of the settings object: the general sections, and the order
// in which the feature sections (OptionenFeatures.cpp) are visited.
#include "app/Optionen.h"
#include "app/SettingsIO.h"
#include "app/SettingsKeys.h"

#include "modules/FolderHelpers.h"
#include "modules/LineTiming.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>

bool COptionen::Load(IniInterface& source)
{
    using Group = SettingsKeyGroup;
    const SettingsReader in(*SettingsStore, source);

    knownStore_.Take(*SettingsStore);
    ProgName = "KelmoTools";
    ProgVersion = 325;

    ReadSettingsKeys(*this, in, Group::Defaults);
    // The pause after a send that expects no answer is waited on the window
    // thread by the ports and the recording: an edited file gets the range
    // the general options allow.
    DelayIfNoReceive = std::clamp(DelayIfNoReceive, 0, MaxDelayIfNoReceiveMs);
    ReadSettingsKeys(*this, in, Group::Names);
    if (!DirectoryExists(ProjectPath) && !KeepMissingProjectFolder())
        ChooseRootDirectory();

    // A path whose file is missing now (an unmounted drive, a card not
    // inserted) stays in the pool without a set, so that the next save does
    // not erase it for good.
    ClearCalibrationPool();
    for (const std::string& path : in.List("calibfilelocations")) {
        if (path.empty())
            continue;
        std::unique_ptr<CalibrationPoolSet> set;
        if (FileExists(path)) {
            TStringList lines;
            set = ReadCalibrationPoolSet(path, lines);
        }
        AddCalibration(path, std::move(set));
    }

    // Texts no record can be read from are kept as they stand and written
    // back, so that a record the program cannot read (yet) is not erased.
    while (MaterialRecords.Count() > CCalDataVector::BuiltInCount)
        MaterialRecords.Delete(MaterialRecords.Count() - 1);
    UnreadMaterialTexts.clear();
    MaterialRecords.AddUserRecords(in.List("materialdata"), &UnreadMaterialTexts);

    ReadSettingsKeys(*this, in, Group::Monitor);
    LoadAnalysis(in);
    ReadSettingsKeys(*this, in, Group::Archiv);

    ClearArchives();
    for (const std::string& folder : in.List("archivlocations"))
        AddArchive(folder);

    ProjectFileList.Clear();
    for (const std::string& path : in.List("filelocations"))
        ProjectFileList.Add(path);
    LoadTablePatches(in);

    ReadSettingsKeys(*this, in, Group::Terminal);

    LoadViewsAndPools(in);
    return true;
}

bool COptionen::Save(bool force, bool callerTells)
{
    if (!force && NoSave)
        return true;

    using Group = SettingsKeyGroup;
    // Only what this program changed since it read the store is written:
    // values another program changed meanwhile stay.
    SettingsWriter out(*SettingsStore, &knownStore_);
    WriteSettingsKeys(*this, out, Group::Identity);
    WriteSettingsKeys(*this, out, Group::Defaults);

    std::vector<std::pair<std::string, std::string>> materials = MaterialRecords.UserRecordEntries();
    for (const std::string& text : UnreadMaterialTexts)
        materials.emplace_back(UnusedMaterialKey(materials), text);
    out.Section("materialdata", materials);

    out.List("calibfilelocations", "calibfile", LinesOf(CalibrationPool));

    WriteSettingsKeys(*this, out, Group::Names);
    WriteSettingsKeys(*this, out, Group::Monitor);
    SaveAnalysis(out);
    WriteSettingsKeys(*this, out, Group::Archiv);

    std::vector<std::string> archiveFolders;
    for (int i = 0; i < ArchiveList.Count(); ++i) {
        const auto* archive = static_cast<const CQelArchiv*>(ArchiveList.Objects(i));
        archiveFolders.push_back(archive ? archive->FolderPath : ArchiveList[i]);
    }
    out.List("archivlocations", "archiv", archiveFolders);
    out.List("filelocations", "file", LinesOf(ProjectFileList));

    WriteSettingsKeys(*this, out, Group::Terminal);

    SaveViewsAndPools(out);

    std::string error;
    if (!out.Finish(error)) {
        LastSaveError = GetText(6212) + error;
        // Settings are saved after every change of mode, page and option:
        // the user hears of a failure once, not at each of those saves.
        if (!callerTells && error != reportedSaveFailure_) {
            reportedSaveFailure_ = error;
            ShowMessage(LastSaveError);
        }
        return false;
    }
    reportedSaveFailure_.clear();
    // A store that turned out damaged was set aside before it was written
    // anew, with only what could be read whole: the user hears of it once.
    if (const std::string copy = SettingsStore->TakeSetAsideCopy(); !copy.empty())
        ShowMessage(InterfaceText("Die gespeicherten Einstellungen waren besch\xE4" "digt und konnten nicht ganz gelesen "
                                  "werden; was sich lesen lie\xDF, wurde \xFC" "bernommen. Die besch\xE4" "digte Datei ist "
                                  "aufbewahrt als: ",
                                  "The stored settings were damaged and could not be read whole; what could be read "
                                  "was kept. The damaged file is kept as: ") +
                    copy);
    // What the store could not take was left out and the rest written; the
    // user hears of each such value once, not at every save.
    LastSaveError = out.LeftOut();
    bool news = false;
    for (const std::string& key : out.LeftOutKeys())
        news = reportedLeftOut_.insert(key).second || news;
    if (news)
        ShowMessage(LastSaveError);
    return true;
}

std::string COptionen::UnusedMaterialKey(const std::vector<std::pair<std::string, std::string>>& entries)
{
    for (int id = -1;; --id) {
        const std::string key = "material" + IntToStr(id);
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return SameTextCI(e.first, key); }))
            return key;
    }
}
