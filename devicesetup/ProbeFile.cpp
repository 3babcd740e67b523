// The probe file.
#include "devicesetup/ProbeFile.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "devicesetup/ProbeReference.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/Numbers.h"
#include "platform/SystemReason.h"

#include <algorithm>

namespace {

constexpr int ProbeFileUnreadTextId = 6255;

} // namespace

std::string DefaultProbeFileName(const std::string& deviceType, uint32_t serialNumber)
{
    return deviceType + "_" + IntToStr(serialNumber) + ProbeFileSuffix;
}

bool IsProbeFileName(const std::string& name)
{
    const std::string suffix = ProbeFileSuffix;
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

std::string ProbeFilePath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

void ShapeProbeSet(CMessfeld& set)
{
    const size_t sweeps = set.XRuler.size();
    const size_t frequencies = set.YRuler.size();
    // The working matrix goes into its layer first, so that nothing typed
    // into it is lost by the reshaping.
    set.SelectLayer(set.CurrentLayerIndex);
    for (CLayer* layer : set.Layers) {
        layer->Values.resize(sweeps);
        for (auto& column : layer->Values)
            column.resize(frequencies, MF_NO_VALUE);
    }
    set.ZRuler.resize(set.Layers.size(), MF_UNDEF_INT);
    set.Steps = static_cast<int>(set.ZRuler.size());
    set.Columns = static_cast<int>(sweeps);
    set.Rows = static_cast<int>(frequencies);
    const int current = set.CurrentLayerIndex;
    set.CurrentLayerIndex = -1;
    set.CurrentLayer = nullptr;
    set.Values.clear();
    if (current >= 0 && static_cast<size_t>(current) < set.Layers.size())
        set.SelectLayer(current);
}

std::unique_ptr<CQelDatei> OpenProbeFile(const std::string& path, int& errorCode, std::string* reason,
                                         std::string* notWhole)
{
    std::unique_ptr<CQelDatei> file(CQelDatei::Open(path, errorCode, reason));
    if (!file)
        return nullptr;
    file->Version = ProbeFileVersion;
    for (CMessfeld* set : file->Fields) {
        // Every probe has its reference entry: a ruler listing more than the
        // probes read means probes were lost from the file.
        if (notWhole && set->Layers.size() < set->ZRuler.size())
            *notWhole += (notWhole->empty() ? "" : ", ") + set->Name;
        ShapeProbeSet(*set);
    }
    return file;
}

std::string ProbeFileFailureText(const std::string& path, bool creating, int errorCode, const std::string& reason)
{
    const std::string lead = creating ? InterfaceText("Die Probendatei konnte nicht angelegt werden: ",
                                                      "The sample file could not be created: ")
                                      : GetText(ProbeFileUnreadTextId);
    return lead + path + "\r\n" + (reason.empty() ? GetErrorText("", errorCode) : reason);
}

std::string UniqueProbeSetName(CQelDatei& file, const std::string& name)
{
    if (file.FindField(name) < 0)
        return name;
    for (int k = 1;; ++k) {
        const std::string candidate = name + "(" + IntToStr(k) + ")";
        if (file.FindField(candidate) < 0)
            return candidate;
    }
}

namespace {

// Runs a write of the probe file with the probe sets' entries as files
// carry them: a probe of reference 0 that is not used is written as 0 (no
// reader can take a mark for it back into use); the sets keep their marks.
template <class Write>
bool WriteProbeFile(CQelDatei& file, CMessfeld* extra, Write write)
{
    std::vector<CMessfeld*> sets(file.Fields.begin(), file.Fields.end());
    if (extra && std::find(sets.begin(), sets.end(), extra) == sets.end())
        sets.push_back(extra);
    std::vector<std::pair<CMessfeld*, size_t>> marked;
    for (CMessfeld* set : sets)
        for (size_t i = 0; i < set->ZRuler.size(); ++i)
            if (set->ZRuler[i] == ReferenceZeroUnused) {
                set->ZRuler[i] = 0;
                marked.emplace_back(set, i);
            }
    const bool written = write();
    // What the file holds now is what its sets hold.
    if (written)
        for (CMessfeld* set : file.Fields)
            set->Modified = false;
    // A set that the write removed from the file is gone with it.
    for (const auto& [set, i] : marked)
        if (set == extra || std::find(file.Fields.begin(), file.Fields.end(), set) != file.Fields.end())
            set->ZRuler[i] = ReferenceZeroUnused;
    return written;
}

} // namespace

bool SaveProbeSetIntoFile(CQelDatei& file, CMessfeld* set)
{
    file.Version = ProbeFileVersion;
    return WriteProbeFile(file, set, [&file, set] {
        if (set && std::find(file.Fields.begin(), file.Fields.end(), set) == file.Fields.end()) {
            set->Name = UniqueProbeSetName(file, set->Name);
            return file.AddField(set);
        }
        return file.Save();
    });
}

bool DeleteProbeSetFromFile(CQelDatei& file, const std::string& name)
{
    return WriteProbeFile(file, nullptr, [&file, &name] { return file.DeleteField(name); });
}

bool ProbeWorkUnsaved(const CQelDatei* file, const CMessfeld* setInNoFile)
{
    if (setInNoFile)
        return true;
    if (!file)
        return false;
    return std::any_of(file->Fields.begin(), file->Fields.end(), [](const CMessfeld* set) { return set->Modified; });
}
