// COptionen::Save runs after every change of a setting and writes the whole
// store: with about 1000 keys (the general sections plus long lists of linked
// project files, filters and colour profiles) one save must take under 8 ms
// of processor time, and that time must grow no more than linearly with the
// list of linked project files (10 to 2000 entries). Measured for the ini
// file and for the registry key, each in a temporary folder, with the atomic
// write of the store included; the wall time adds the wait for the disk to
// take the file (fsync), which depends on the machine.
#include "bench/BenchProgramFolder.h"
#include "app/Optionen.h"
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A settings object on a store of about 1000 keys.
std::unique_ptr<COptionen> FilledSettings(const BenchProgramFolder& folder, bool registry, int projectFiles)
{
    if (registry) {
        Registry key(HKEY_CURRENT_USER);
        key.CreateKey(std::string("\\") + COptionen::RegistryKeyPath);
    }
    if (registry) {
        RegistryIniStore store(HKEY_CURRENT_USER, COptionen::RegistryKeyPath);
        store.WriteInteger("defaults", "firstrun", 0);
        store.WriteString("defaults", "projectpath", folder.Path() + "/projects");
        store.UpdateFile();
    }
    auto settings = std::make_unique<COptionen>();
    for (int i = 0; i < projectFiles; ++i)
        settings->ProjectFileList.Add(folder.Path() + "/projects/Baustelle " + std::to_string(i) + "/messung.qel");
    for (int i = 0; i < 150; ++i)
        settings->SpatialFilters.Add("Filter " + std::to_string(i) + "|3|3|1 2 1 2 4 2 1 2 1");
    for (int i = 0; i < 100; ++i) {
        auto profile = std::make_unique<CFarbProfil>();
        profile->FromText(COptionen::BuiltInProfileText);
        profile->Name = "Profil " + std::to_string(i);
        settings->ColorProfiles.push_back(std::move(profile));
    }
    settings->Save(false);
    return settings;
}

void BM_OptionenSave(benchmark::State& state)
{
    BenchProgramFolder folder;
    auto settings = FilledSettings(folder, state.range(0) != 0, static_cast<int>(state.range(1)));
    int keys = 0;
    TStringList sections;
    settings->SettingsStore->ReadSections(sections);
    for (int i = 0; i < sections.Count(); ++i) {
        TStringList names;
        settings->SettingsStore->ReadSection(sections[i], names);
        keys += names.Count();
    }
    state.counters["keys"] = keys;
    for (auto _ : state) {
        settings->PortIndex ^= 1;
        if (!settings->Save(false))
            state.SkipWithError("save failed");
    }
}

} // namespace

// 700 linked project files make the store of 1019 keys.
BENCHMARK(BM_OptionenSave)
    ->ArgsProduct({{0, 1}, {10, 700, 2000}})
    ->ArgNames({"registry", "files"})
    ->Unit(benchmark::kMillisecond);
