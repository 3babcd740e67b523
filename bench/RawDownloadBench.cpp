// The import's own work on device data: converting a full raw download
// (32767 bytes, the whole receive buffer) into fields and writing them as
// the terminal buffer file; and the framed handheld download over the
// simulator, with the share of its line traffic that is measured values.
#include "device/ComPortQEL2.h"
#include "device/TerminalConverter.h"
#include "tools/HandheldProfiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>

namespace {

// A stream that fills the receive buffer: grids of three columns of 127
// values, the last one cut by the end of the buffer.
devsim::Bytes FullStream()
{
    devsim::RawStreamBuilder builder;
    std::vector<int16_t> column(127);
    for (size_t i = 0; i < column.size(); ++i)
        column[i] = static_cast<int16_t>(100 + i);
    int sets = 0;
    for (size_t size = 3; size <= CTerminalConverter::ReceiveBufferSize; size += 14 + 13 + 6 + 3 * (1 + 254)) {
        builder.Add("Messung " + std::to_string(sets), "Zementestrich", 4711, {column, column, column});
        ++sets;
    }
    devsim::Bytes stream = builder.Build(sets);
    stream.resize(CTerminalConverter::ReceiveBufferSize);
    return stream;
}

// state.range(0): 1 also writes the terminal buffer file (which is synced
// to the disk before it replaces the old one).
void BM_ConvertRawDownload(benchmark::State& state)
{
    const devsim::Bytes stream = FullStream();
    const bool save = state.range(0) != 0;
    QTemporaryDir folder;
    const std::string path = folder.path().toStdString() + "/TerminalBuffer.qel";
    size_t fields = 0;
    for (auto _ : state) {
        CTerminalConverter converter(nullptr, nullptr, ConverterRawHandheld, nullptr, 0x0000FF, 0xFF0000);
        std::memcpy(converter.ReceiveBuffer, stream.data(), stream.size());
        if (!converter.ConvertRawStream(static_cast<int>(stream.size())) || (save && !converter.SaveToFile(path))) {
            state.SkipWithError("conversion failed");
            break;
        }
        fields = converter.Results.size();
    }
    state.counters["fields"] = static_cast<double>(fields);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stream.size()));
}
BENCHMARK(BM_ConvertRawDownload)->Arg(0)->Arg(1)->ArgName("save")->Unit(benchmark::kMillisecond)->UseRealTime();

// Two data sets of one 20 x 20 grid each, read over the simulated line.
std::vector<devsim::HandheldDataSet> GridDirectory()
{
    std::vector<devsim::HandheldDataSet> sets(2);
    for (devsim::HandheldDataSet& set : sets) {
        set.texts = {{0, "Wand"}};
        set.values = {{0, 2}, {1, 100}, {2, 100}};
        devsim::HandheldItem grid;
        grid.texts = {{128, "Feuchte"}, {131, "261214103000"}};
        grid.values = {{128, 0}, {130, 0x0C0A}, {133, 10}, {135, 0}, {136, 4000}, {131, 0}, {132, 1}};
        for (int c = 0; c < 20; ++c) {
            for (int r = 0; r < 20; ++r)
                grid.words.push_back(static_cast<uint16_t>(1000 + r + c));
            grid.words.push_back(c < 19 ? 0xFFFE : 0xFFFF);
        }
        set.items = {grid};
    }
    return sets;
}

void BM_FramedDownloadPayloadShare(benchmark::State& state)
{
    devsim::DeviceSimulator sim;
    devsim::FramedHandheld handheld(sim);
    handheld.SetDataSets(GridDirectory());
    const std::string map = "COM7=" + sim.SlavePath();
    ::setenv("KELMO_COM_MAP", map.c_str(), 1);
    CComPortQEL2 port;
    if (!port.Connect(7, ProtocolKindQEL2, 0, 57600)) {
        state.SkipWithError("cannot connect");
        return;
    }
    port.Codec->SetPeerId(1);
    double share = 0;
    for (auto _ : state) {
        sim.ClearRecord();
        const size_t answersBefore = handheld.DataSetAnswerBytes();
        CTerminalConverter converter(&port, nullptr, ConverterFramedHandheld, nullptr, 0, 0);
        if (!converter.Convert(nullptr)) {
            state.SkipWithError("download failed");
            break;
        }
        // Useful: two bytes per grid value. Carried: every request frame and
        // every answer frame of the walk (the identity commands included).
        const double useful = 2.0 * 2 * 20 * 20;
        const double requests = static_cast<double>(sim.ReceivedBytes().size());
        const double answers = static_cast<double>(handheld.DataSetAnswerBytes() - answersBefore) + 12 + 9;
        share = useful / (requests + answers);
    }
    port.Disconnect();
    state.counters["payload_share"] = share;
    state.counters["values_per_s"] = benchmark::Counter(2.0 * 20 * 20, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FramedDownloadPayloadShare)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
