// The archive recording's own work in a cycle that writes a file: the value
// lines of a 100 x 32 window composed and saved, against the shortest
// trigger period of 10 ms.
#include "modules/DblVec.h"
#include "recording/Acquisition.h"
#include "recording/ArchiveFiles.h"
#include "recording/RecordingState.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class BenchArchiveHost : public CRecordingHost, public CArchiveFileLabel {
public:
    void ClearSensorStatus() override {}
    void SetSensorStatus(int, int, const std::string&) override {}
    void MemoLine(const std::string&) override {}
    void Message(const std::string&) override {}
    std::string DateTimeText() override { return {}; }
    void ProcessMessages() override {}
    void ShowNextArchiveFile(const std::string&, ArchiveLabelColour) override {}
};

void BM_ArchiveFileOfOneCycle(benchmark::State& bench)
{
    char folder[] = "/tmp/kelmo-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        bench.SkipWithError("no temporary folder");
        return;
    }
    CRecordingState state;
    BenchArchiveHost host;
    ArchiveFileSettings settings;
    settings.ProjectPath = folder;
    settings.Material = "Beton";
    settings.Geometry.DimX = 100;
    settings.Geometry.DimY = 32;
    settings.Geometry.Visualisation = 1;
    state.SetRingGeometry(100, 0);
    state.PrepareColumns(state.RingLength, 32);
    for (int k = 0; k < state.RingLength; ++k)
        for (int r = 0; r < 32; ++r)
            state.RingColumns[static_cast<size_t>(k)]->Set(static_cast<unsigned>(r), 1000.25 + k + r);
    CArchiveFiles files(state, host, host, settings, [](int, int) { return std::string("q"); });
    files.SetProfileLine("16777215 10 255");
    files.PrepareTexts({}, {});
    files.CreateFolder(45000.5);
    for (auto _ : bench) {
        // The window at 0 falls due at the second mark of each pass.
        files.ResetFlags();
        files.WriteDueFiles(state.RingMark2, 1);
        if (state.ArchiveFileNumber >= 999)
            state.ArchiveFileNumber = 0;
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ArchiveFileOfOneCycle)->Unit(benchmark::kMillisecond);

} // namespace
