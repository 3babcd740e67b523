// The sections of single features in the settings store: analysis lists and
// filters, table patches, diagrams, plots, the colour-profile and
// report-element pools, export templates and the device setup.
#include "app/Optionen.h"
#include "app/SettingsIO.h"
#include "app/SettingsKeys.h"

#include "modules/BasisDefs.h"
#include "modules/FolderHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace {

constexpr const char* kTablePatchPrefix = "tablepatch";
constexpr const char* kPatchCountKey = "patchcount";
constexpr const char* kConnectedDevicesKey = "connecteddevicelist";
// "These colour profiles of the settings could not be read ...".
constexpr int kUnreadProfilesTextId = 6261;
// The other report folder of a change of the report folder under way.
constexpr const char* kReportFolderChangeSection = "reportfolderchange";

std::string Joined(const TStringList& list, char separator)
{
    std::string text;
    for (int i = 0; i < list.Count(); ++i) {
        if (i > 0)
            text += separator;
        text += list[i];
    }
    return text;
}

// The numbers n of the keys "tablepatch"n present in the source or the
// store, in ascending order. Only the plain decimal form counts, as Save
// writes it.
std::vector<int> TablePatchNumbers(const SettingsReader& in)
{
    TStringList sourceKeys;
    TStringList storeKeys;
    in.Keys("table", sourceKeys, storeKeys);
    std::set<int> numbers;
    const std::string prefix = kTablePatchPrefix;
    for (const TStringList* keys : {&sourceKeys, &storeKeys}) {
        for (int i = 0; i < keys->Count(); ++i) {
            const std::string& key = (*keys)[i];
            if (key.size() <= prefix.size() || !SameTextCI(key.substr(0, prefix.size()), prefix))
                continue;
            const std::string digits = key.substr(prefix.size());
            if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0') ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                continue;
            numbers.insert(std::stoi(digits));
        }
    }
    return {numbers.begin(), numbers.end()};
}

// The profile of a pool entry, or nullptr for a text that does not read as
// a profile. The name travels in the text too (ToText writes it), and that
// one wins: it keeps names that cannot be keys.
std::unique_ptr<CFarbProfil> ProfileFromEntry(const std::string& key, const std::string& text)
{
    auto profile = std::make_unique<CFarbProfil>();
    try {
        profile->FromText(text);
    } catch (const Exception&) {
        return nullptr;
    }
    if (profile->Name.empty())
        profile->Name = key;
    // The editor lists the pool by key: a text without a name (the form
    // "key=text") is listed under its key.
    profile->PoolKey = profile->Name;
    return profile;
}

// A key for a profile name that the store can hold and that no other
// profile of the pool uses: the name itself whenever possible.
std::string ProfileKey(const std::string& name, std::set<std::string>& used)
{
    std::string base;
    for (char c : name)
        base += (c == '=' || c == '\r' || c == '\n') ? '_' : c;
    const auto first = base.find_first_not_of(" \t");
    base = first == std::string::npos ? std::string() : base.substr(first, base.find_last_not_of(" \t") - first + 1);
    if (base.empty())
        base = "profile";
    if (base[0] == '[' || base[0] == ';')
        base = "_" + base;
    std::string key = base;
    for (int n = 2; used.count(UpperCase1252(key)); ++n)
        key = base + " (" + std::to_string(n) + ")";
    used.insert(UpperCase1252(key));
    return key;
}

// The number of a key "patch<n>" (any case, n written as "patch" plus n
// writes it); -1 for every other key.
int PatchNumber(const std::string& key)
{
    constexpr std::string_view kPrefix = "patch";
    if (key.size() <= kPrefix.size() || key.size() > kPrefix.size() + 9 ||
        !SameTextCI(key.substr(0, kPrefix.size()), std::string(kPrefix)))
        return -1;
    const std::string digits = key.substr(kPrefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0'))
        return -1;
    return std::stoi(digits);
}

} // namespace

void COptionen::LoadAnalysis(const SettingsReader& in)
{
    OnlineAnalysisSteps.Clear();
    for (const std::string& step : in.List("onlineanalyse_Diagram1"))
        OnlineAnalysisSteps.Add(step);
    SpatialFilters.Clear();
    for (const std::string& filter : in.List("ortsfilter"))
        SpatialFilters.Add(filter);
    OfflineAnalysisSteps.Clear();
    for (const std::string& step : in.List("offlineanalyse_2D_1"))
        OfflineAnalysisSteps.Add(step);
    ReadSettingsKeys(*this, in, SettingsKeyGroup::Algorithms);
}

void COptionen::LoadTablePatches(const SettingsReader& in)
{
    // Every numbered key is read, so that a gap in the numbers (a patch
    // removed by hand) does not lose the patches behind it.
    ClearTablePatches();
    for (int n : TablePatchNumbers(in)) {
        const std::string value = in.Text("table", kTablePatchPrefix + std::to_string(n), "");
        if (value.empty())
            continue;
        const auto colon = value.find(':');
        if (colon == std::string::npos)
            AddTablePatch("", value);
        else
            AddTablePatch(value.substr(0, colon), value.substr(colon + 1));
    }
}

void COptionen::LoadViewsAndPools(const SettingsReader& in)
{
    DiagramGraphs.clear();
    for (int n = 0; n < DiagramGraphCount; ++n) {
        TStringList fields;
        SplitString(in.Text("diagram", "graph" + std::to_string(n), DefaultGraphText), '|', fields);
        DiagramGraphs.push_back(std::move(fields));
    }
    ReadSettingsKeys(*this, in, SettingsKeyGroup::Diagram);
    ReadSettingsKeys(*this, in, SettingsKeyGroup::Plot2D);
    ReadSettingsKeys(*this, in, SettingsKeyGroup::Plot3D);
    ReadSettingsKeys(*this, in, SettingsKeyGroup::Reports);
    const std::vector<std::string> change = in.List(kReportFolderChangeSection);
    ReportFolderChange = change.empty() ? std::string() : change.front();

    // The pool follows the list rule like every other list: a source
    // without elements (the ini file of a first run) must not empty the
    // pool the store holds, which the next save would then erase.
    ReportElementPool.clear();
    const std::function<void()> changed = [this] {
        if (ReportElementChanged)
            ReportElementChanged();
    };
    UnreadReportElementLines.clear();
    for (const std::string& line : in.List("reportelementpool")) {
        std::unique_ptr<ReportPoolElement> element = NewReportPoolElement();
        bool read = false;
        try {
            read = element->FromText(line, ReportFolder, changed);
        } catch (const std::exception&) {
            read = false;
        }
        if (read)
            ReportElementPool.push_back(std::move(element));
        else
            UnreadReportElementLines.push_back(line);
    }

    ExportTemplates.Clear();
    for (const std::string& path : in.List("templatesForExport"))
        ExportTemplates.Add(path);

    LoadColorProfiles(in);

    ReadSettingsKeys(*this, in, SettingsKeyGroup::DeviceSetup);
    ConnectedDevices.Clear();
    // Without the key (a fresh installation) the destinations menu offers
    // the search for devices (5806) and a parameter file (5810); a stored
    // list, even an empty one, is kept as it is.
    const std::string devices = in.Text("devicesetup", kConnectedDevicesKey, "5806#5810");
    if (!devices.empty())
        SplitString(devices, '#', ConnectedDevices);
    ReadSettingsKeys(*this, in, SettingsKeyGroup::DeviceSetupCounts);
    PatchCount = in.Integer("devicesetup", kPatchCountKey, 0);
    DeviceSetupPatches.Clear();
    // The patches below the count that the section holds, in their order; a
    // count far beyond the keys (an edited file) costs nothing.
    TStringList sourceKeys, storeKeys;
    in.Keys("devicesetup", sourceKeys, storeKeys);
    std::set<int> numbers;
    for (const TStringList* keys : {&sourceKeys, &storeKeys})
        for (int i = 0; i < keys->Count(); ++i)
            if (const int n = PatchNumber((*keys)[i]); n >= 0 && n < PatchCount)
                numbers.insert(n);
    for (int n : numbers) {
        const std::string line = in.Text("devicesetup", "patch" + std::to_string(n), "");
        if (!line.empty())
            DeviceSetupPatches.Add(line);
    }
}

void COptionen::LoadColorProfiles(const SettingsReader& in)
{
    ColorProfiles.clear();
    UnreadColorProfiles.clear();
    TStringList keys;
    const IniInterface* from = &in.Source();
    from->ReadSection("colorprofiles", keys);
    const bool fromSource = keys.Count() > 0;
    if (!fromSource) {
        from = &in.Store();
        from->ReadSection("colorprofiles", keys);
    }

    // The stored index counts every entry; the pool holds the ones that
    // read. A text that does not read stays in the store as it stands.
    int activeIndex = 0;
    for (int i = 0; i < keys.Count(); ++i) {
        const std::string text = ValueOfStoredForm(from->ReadString("colorprofiles", keys[i], ""));
        if (auto profile = ProfileFromEntry(keys[i], text)) {
            if (fromSource && i == ActiveColorProfileIndex)
                activeIndex = static_cast<int>(ColorProfiles.size());
            ColorProfiles.push_back(std::move(profile));
        } else {
            UnreadColorProfiles.emplace_back(keys[i], text);
        }
    }
    if (ColorProfiles.empty())
        ColorProfiles.push_back(ProfileFromEntry(BuiltInProfileName, BuiltInProfileText));
    ActiveColorProfileIndex = activeIndex;
    const CFarbProfil& active = *ColorProfiles[static_cast<size_t>(ActiveColorProfileIndex)];
    ActiveColorProfile->Assign(active);
    ActiveColorProfile->Name = active.Name;

    if (!UnreadColorProfiles.empty()) {
        std::string names;
        for (const auto& [key, text] : UnreadColorProfiles)
            names += "\r\n" + key;
        ShowMessage(GetText(kUnreadProfilesTextId) + names);
    }
}

void COptionen::SaveAnalysis(SettingsWriter& out) const
{
    out.List("onlineanalyse_Diagram1", "step", LinesOf(OnlineAnalysisSteps));
    out.List("ortsfilter", "filter", LinesOf(SpatialFilters));
    WriteSettingsKeys(*this, out, SettingsKeyGroup::Algorithms);
    out.List("offlineanalyse_2D_1", "step", LinesOf(OfflineAnalysisSteps));
}

void COptionen::SaveViewsAndPools(SettingsWriter& out) const
{
    std::vector<std::string> patches;
    for (int i = 0; i < TablePatches.Count(); ++i)
        patches.push_back(TablePatchName(i) + ":" + TablePatches[i]);
    out.List("table", kTablePatchPrefix, patches);

    // '|' joins the fields of a channel's entry: one inside a field (a
    // channel named after a field's row, say) would shift every later field
    // when the entry is read again, so it is left out.
    std::vector<std::string> graphs;
    for (const TStringList& fields : DiagramGraphs) {
        TStringList kept;
        for (int i = 0; i < fields.Count(); ++i) {
            std::string field = fields[i];
            std::erase(field, '|');
            kept.Add(field);
        }
        graphs.push_back(Joined(kept, '|'));
    }
    out.ListAmong("diagram", "graph", graphs);
    WriteSettingsKeys(*this, out, SettingsKeyGroup::Diagram);
    WriteSettingsKeys(*this, out, SettingsKeyGroup::Plot2D);

    // The entries that did not read keep their keys and texts, behind the
    // pool's, so that the stored index still names the active profile.
    std::set<std::string> usedKeys;
    for (const auto& [key, text] : UnreadColorProfiles)
        usedKeys.insert(UpperCase1252(key));
    KnownStoreValues::Entries profiles;
    for (const auto& profile : ColorProfiles) {
        const std::string key = ProfileKey(profile->Name, usedKeys);
        // An unnamed profile takes its key as name, as the next Load would.
        profiles.emplace_back(key, profile->Name.empty() ? key + "|" + profile->ToText() : profile->ToText());
    }
    profiles.insert(profiles.end(), UnreadColorProfiles.begin(), UnreadColorProfiles.end());
    out.Section("colorprofiles", profiles);

    WriteSettingsKeys(*this, out, SettingsKeyGroup::Plot3D);

    std::vector<std::string> elements;
    for (const auto& element : ReportElementPool)
        elements.push_back(element->ToText());
    elements.insert(elements.end(), UnreadReportElementLines.begin(), UnreadReportElementLines.end());
    out.List("reportelementpool", "reportelement", elements);
    WriteSettingsKeys(*this, out, SettingsKeyGroup::Reports);
    // A section of its own that is there only while the report folder
    // changes.
    out.List(kReportFolderChangeSection, "folder",
             ReportFolderChange.empty() ? std::vector<std::string>() : std::vector<std::string> {ReportFolderChange});
    out.List("templatesForExport", "template", LinesOf(ExportTemplates));

    WriteSettingsKeys(*this, out, SettingsKeyGroup::DeviceSetup);
    out.Text("devicesetup", kConnectedDevicesKey, Joined(ConnectedDevices, '#'));
    WriteSettingsKeys(*this, out, SettingsKeyGroup::DeviceSetupCounts);
    if (DeviceSetupPatches.Count() > 0) {
        out.Text("devicesetup", kPatchCountKey, IntToStr(DeviceSetupPatches.Count()));
        for (int n = 0; n < DeviceSetupPatches.Count(); ++n)
            out.Text("devicesetup", "patch" + std::to_string(n), DeviceSetupPatches[n]);
    }
}
