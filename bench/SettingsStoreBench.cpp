// The settings store is saved whole after every change of a setting, so one
// save of a full store must stay well below what a user notices (50 ms for
// 1000 keys in 20 sections). Both stores are measured: the ini file and the
// registry key, each on a temporary folder, with the save's fsync included.
// And the first read of a registry store of many sections (about 250 000,
// 50 MB), as a start reads it: in the order it is written back, and in an
// order another program left (which once took time growing with the square
// of the sections).
#include "bench/ScratchFolder.h"
#include "platform/IniStore.h"
#include "platform/Registry.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <vector>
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

// The text of a registry store holding sections sections of four values
// each below the settings key, in the written-back order or shuffled, with
// round in one value so that every round is other bytes.
std::string ManySections(int sections, bool shuffled, int round)
{
    std::vector<int> order(static_cast<std::size_t>(sections));
    std::iota(order.begin(), order.end(), 0);
    if (shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937(7));
    else
        std::sort(order.begin(), order.end(), [](int a, int b) { return Section(a) < Section(b); });
    std::string text = "; Registry of KelmoTools, text in Windows-1252\n";
    for (const int s : order) {
        text += "[Software\\Quendra\\KelmoTools\\version325\\" + Section(s) + "]\n";
        for (int k = 0; k < 4; ++k)
            text += "\"" + Key(k) + "\"=\"C:/Projekte/Messung " + std::to_string(round % 10) + "/feld" + std::to_string(k)
                    + ".qel\"\n";
        text += "\"count\"=dword:0000" + std::to_string(1000 + s % 9000) + "\n";
    }
    return text;
}

// Arg: 0 the order written back, 1 another program's order.
void BM_RegistryStoreFirstReadOfManySections(benchmark::State& state)
{
    ScratchFolder folder;
    SetRegistryFolder(folder.Path() + "/registry");
    std::filesystem::create_directories(folder.Path() + "/registry");
    const std::string file = folder.Path() + "/registry/HKEY_CURRENT_USER.reg";
    constexpr int kManySections = 250'000;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream(file, std::ios::binary | std::ios::trunc) << ManySections(kManySections, state.range(0) != 0, ++round);
        state.ResumeTiming();
        RegistryIniStore store(HKEY_CURRENT_USER, "Software\\Quendra\\KelmoTools\\version325", false);
        benchmark::DoNotOptimize(store.ReadString(Section(kManySections - 1), Key(0), std::string()));
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file));
    SetRegistryFolder(std::string());
}
BENCHMARK(BM_RegistryStoreFirstReadOfManySections)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
