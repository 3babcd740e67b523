// Reading and writing a project of 100 fields of 100 x 100 cells in 3 layers,
// and the terminal buffer file of a big text import (one field of 20 columns
// by 385,000 rows); the first against the plain standard conversions of the
// same numbers: reading the file and converting every token with
// std::from_chars, and converting every value with std::to_chars and writing
// the text (both sides through the same whole-file read and atomic write).
#include "data/QelDatei.h"
#include "platform/FileIO.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

namespace {

// A scratch folder of this run, removed at exit.
struct ScratchDir {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kelmo-bench-" + std::to_string(::getpid()));
    ScratchDir() { std::filesystem::create_directories(path); }
    ~ScratchDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::string Scratch(const char* name)
{
    static const ScratchDir dir;
    return (dir.path / name).string();
}

// Readings from 0 to top with the given number of decimals.
void FillReadings(CDoubleVectorVector& values, std::mt19937& rng, double top, int decimals)
{
    std::uniform_real_distribution<double> reading(0, top);
    const double scale = std::pow(10.0, decimals);
    for (auto& column : values)
        for (double& cell : column)
            cell = std::round(reading(rng) * scale) / scale;
}

// A scratch project file of the fields that make adds, written once.
std::string WriteProject(const char* name, void (*make)(CQelDatei&))
{
    const std::string p = Scratch(name);
    std::filesystem::remove(p);
    CQelDatei project(p);
    make(project);
    project.Save();
    return p;
}

// The project file: 100 fields of 3 layers, readings with two decimals.
const std::string& ProjectPath()
{
    static const std::string path = WriteProject("projekt.qel", [](CQelDatei& project) {
        std::mt19937 rng(11);
        for (int f = 0; f < 100; ++f) {
            auto* field = new CMessfeld;
            field->Init(MF_TYPE_2D_LAYERS, 100, 100, 3, nullptr, false);
            field->SetDimensions(9900, 9900, 0, 0);
            field->Name = "Feld " + std::to_string(f);
            for (int l = 2; l >= 0; --l) {
                field->SelectLayer(l);
                FillReadings(field->Values, rng, 100, 2);
            }
            project.Fields.push_back(std::unique_ptr<CMessfeld>(field));
        }
    });
    return path;
}

// The terminal buffer file after a big text import: one unformatted field of
// 20 columns by 385,000 rows with unset rulers, as the text import makes it.
const std::string& ImportBufferPath()
{
    static const std::string path = WriteProject("puffer.qel", [](CQelDatei& project) {
        constexpr int columns = 20, rows = 385'000;
        auto* field = new CMessfeld;
        field->Init(MF_TYPE_2D, columns, rows, 1, nullptr, false);
        field->Type = MF_TYPE_UNFORMATTED;
        field->Version = 322;
        field->Name = "Textimport";
        field->Width = field->Height = field->XOffset = field->YOffset = MF_UNDEF_INT;
        field->XRuler.assign(columns, MF_UNDEF_INT);
        field->YRuler.assign(rows, MF_UNDEF_INT);
        std::mt19937 rng(5);
        FillReadings(field->Values, rng, 1000, 3);
        project.Fields.push_back(std::unique_ptr<CMessfeld>(field));
    });
    return path;
}

using ProjectFile = const std::string& (*)();

void BM_ProjectRead(benchmark::State& state, ProjectFile file)
{
    const std::string& path = file();
    for (auto _ : state) {
        CQelDatei project(path);
        benchmark::DoNotOptimize(project.Fields.size());
    }
}
BENCHMARK_CAPTURE(BM_ProjectRead, hundred_fields, &ProjectPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectRead, import_buffer, &ImportBufferPath)->Unit(benchmark::kMillisecond);

void BM_FromCharsRead(benchmark::State& state)
{
    const std::string& path = ProjectPath();
    for (auto _ : state) {
        std::string data;
        ReadWholeFile(path, data);
        std::vector<double> values;
        values.reserve(3'100'000);
        const char* p = data.data();
        const char* end = p + data.size();
        while (p < end) {
            while (p < end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '|'))
                ++p;
            double v;
            auto r = std::from_chars(p, end, v);
            if (r.ec == std::errc())
                values.push_back(v);
            p = r.ptr;
            while (p < end && *p != ' ' && *p != '\r' && *p != '\n' && *p != '|')
                ++p;
        }
        benchmark::DoNotOptimize(values.data());
    }
}
BENCHMARK(BM_FromCharsRead)->Unit(benchmark::kMillisecond);

void BM_ProjectWrite(benchmark::State& state, ProjectFile file)
{
    CQelDatei project(file());
    const std::string target = Scratch("kopie.qel");
    for (auto _ : state)
        benchmark::DoNotOptimize(project.Save(target));
}
BENCHMARK_CAPTURE(BM_ProjectWrite, hundred_fields, &ProjectPath)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProjectWrite, import_buffer, &ImportBufferPath)->Unit(benchmark::kMillisecond);

void BM_ToCharsWrite(benchmark::State& state)
{
    CQelDatei project(ProjectPath());
    const std::string target = Scratch("zahlen.txt");
    for (auto _ : state) {
        std::string text;
        text.reserve(24'000'000);
        char buf[32];
        for (const CMessfeld* field : project.Fields) {
            for (const CLayer* layer : field->Layers) {
                for (const auto& column : layer->Values) {
                    for (double v : column) {
                        auto r = std::to_chars(buf, buf + sizeof buf, v);
                        text.append(buf, r.ptr);
                        text += ' ';
                    }
                    text += "\r\n";
                }
            }
        }
        benchmark::DoNotOptimize(WriteFileAtomic(target, text));
    }
}
BENCHMARK(BM_ToCharsWrite)->Unit(benchmark::kMillisecond);

} // namespace
