// The settings store is saved whole after every change of a setting, so one
// save of a full store must stay well below what a user notices (50 ms for
// 1000 keys in 20 sections). Both stores are measured: the ini file and the
// registry key, each on a temporary folder, with the save's fsync included.
#include "bench/ScratchFolder.h"
#include "platform/IniStore.h"
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr int kSections = 20;
constexpr int kKeysPerSection = 50;

std::string Section(int s)
{
    return "section" + std::to_string(s);
}

std::string Key(int k)
{
    return "key" + std::to_string(k);
}

void Fill(IniInterface& store, int round)
{
    for (int s = 0; s < kSections; ++s)
        for (int k = 0; k < kKeysPerSection; ++k)
            store.WriteString(Section(s), Key(k),
                              "C:/Projekte/Messung " + std::to_string(round) + "/feld" + std::to_string(k) + ".qel");
}

void ReadAll(const IniInterface& store)
{
    for (int s = 0; s < kSections; ++s)
        for (int k = 0; k < kKeysPerSection; ++k)
            benchmark::DoNotOptimize(store.ReadString(Section(s), Key(k), std::string()));
}

// One whole save of a full store after one change, as after every setting.
void SaveAfterChange(benchmark::State& state, IniInterface& store)
{
    Fill(store, 0);
    store.UpdateFile();
    int round = 0;
    for (auto _ : state) {
        store.WriteInteger("section0", "key0", ++round);
        if (!store.UpdateFile())
            state.SkipWithError("save failed");
    }
}

void BM_IniStoreSave(benchmark::State& state)
{
    ScratchFolder folder;
    IniStore store(folder.Path() + "/KelmoToolsSettings.ini");
    SaveAfterChange(state, store);
}
BENCHMARK(BM_IniStoreSave)->Unit(benchmark::kMillisecond);

void BM_RegistryStoreSave(benchmark::State& state)
{
    ScratchFolder folder;
    SetRegistryFolder(folder.Path() + "/registry");
    {
        RegistryIniStore store(HKEY_CURRENT_USER, "Software\\Quendra\\KelmoTools\\version325");
        SaveAfterChange(state, store);
    }
    SetRegistryFolder(std::string());
}
BENCHMARK(BM_RegistryStoreSave)->Unit(benchmark::kMillisecond);

// Writing every key, saving, and reading every key back from a new object.
void BM_IniStoreWriteSaveReread(benchmark::State& state)
{
    ScratchFolder folder;
    const std::string path = folder.Path() + "/KelmoToolsSettings.ini";
    int round = 0;
    for (auto _ : state) {
        {
            IniStore store(path);
            Fill(store, ++round);
            store.UpdateFile();
        }
        IniStore again(path);
        ReadAll(again);
    }
}
BENCHMARK(BM_IniStoreWriteSaveReread)->Unit(benchmark::kMillisecond);

void BM_RegistryStoreWriteSaveReread(benchmark::State& state)
{
    ScratchFolder folder;
    SetRegistryFolder(folder.Path() + "/registry");
    const std::string key = "Software\\Quendra\\KelmoTools\\version325";
    int round = 0;
    for (auto _ : state) {
        {
            RegistryIniStore store(HKEY_CURRENT_USER, key);
            Fill(store, ++round);
            store.UpdateFile();
        }
        RegistryIniStore again(HKEY_CURRENT_USER, key, false);
        ReadAll(again);
    }
    SetRegistryFolder(std::string());
}
BENCHMARK(BM_RegistryStoreWriteSaveReread)->Unit(benchmark::kMillisecond);

} // namespace
