// A recording in the whole main window against the simulated sensor bus, a
// data set a second, as a user watches it: after three data sets the user
// leaves the diagram (diagram recording, visualisation 2) for the memo tab,
// or the live map (visualisation 1) for the diagram, and comes back to the
// diagram. Each iteration is one recording; longest_silence_ms is the longest
// time the window left its pings unanswered from the click on the diagram's
// tab until the recording had run on for 2.5 s, more than two periods
// (goal: at most 250 ms).
#include "app/Optionen.h"
#include "bench/BenchProgramFolder.h"
#include "bench/WindowPings.h"
#include "device/ComPortQEL2.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/MemoProtocol.h"
#include "modules/CControlBoxForm.h"
#include "platform/Application.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "reports/ReportPart.h"
#include "tools/DeviceSimulator.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

QTabWidget* TabsOf(QWidget* sheet)
{
    for (QWidget* up = sheet->parentWidget(); up; up = up->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(up))
            return tabs;
    return nullptr;
}

void BM_DiagramTabDuringRecording(benchmark::State& state)
{
    BenchProgramFolder folder;
    devsim::DeviceSimulator sim;
    if (!sim.Ok()) {
        state.SkipWithError("no simulator");
        return;
    }
    sim.Configure(0x01, [](devsim::SimDevice& device) { device.MakeSensor(); });
    const int channels = static_cast<int>(state.range(0));
    sim.AddSensorBus(0x10, 0x10 + channels - 1);
    ::setenv("KELMO_COM_MAP", ("COM5=" + sim.SlavePath()).c_str(), 1);
    SetPrinterQuery([](PrinterList&) { return false; });
    CreateControlBox();
    Application->CreateForm(MainForm);
    TMainForm* form = MainForm;
    form->resize(1280, 900);
    form->show();
    while (!form->MemoProtocol)
        Application->ProcessMessages();
    if (!form->MainPort->Connect(5, ProtocolKindQEL2, 0, 57600)) {
        state.SkipWithError("no connection");
        return;
    }
    COptionen& o = *Optionen;
    o.EnableArchiv = 1;
    o.MonitorTrigger = 2;
    // A data set a second, as the simulator's walk-through sets it.
    o.MonitorTriggerValue = 1000;
    o.DimX = 100;
    o.Overlap = 0;
    o.DelayIfNoReceive = 0;
    o.Visualisation = static_cast<int>(state.range(1));
    o.SensorIdFirst = 0x10;
    o.SensorIdLast = 0x10 + channels - 1;
    o.Methode = 0x12;
    o.DimY = channels;
    o.ArchivMaterial = "Estrich";
    form->Monitor->Views.FreeBytes = [](const std::string&) { return 1ull << 50; };

    QWidget* diagram = form->SheetOf(FeatureSheet::Diagram);
    QTabWidget* tabs = TabsOf(diagram);
    WindowPings pings;
    qint64 longest = 0;
    for (auto _ : state) {
        // The steps of the user, run from the recording's own message loop.
        enum Step { Filling, Away, Back, Done } step = Filling;
        QElapsedTimer since;
        QTimer script;
        QObject::connect(&script, &QTimer::timeout, [&] {
            switch (step) {
            case Filling:
                if (form->Recording->LinesTaken >= 3) {
                    tabs->setCurrentWidget(o.Visualisation == 2 ? form->PageMemo : form->SheetOf(FeatureSheet::Plot2D));
                    step = Away;
                    since.start();
                }
                break;
            case Away:
                if (since.elapsed() >= 300) {
                    pings.Start();
                    tabs->setCurrentWidget(diagram);
                    step = Back;
                    since.start();
                }
                break;
            case Back:
                if (since.elapsed() >= 2500) {
                    pings.Stop();
                    longest = std::max(longest, pings.MaxGap());
                    step = Done;
                    form->Monitor->Button_MonitorBreak->click();
                }
                break;
            case Done: break;
            }
        });
        script.start(5);
        form->Monitor->Button_MonitorRunClick();
        script.stop();
    }
    state.counters["longest_silence_ms"] = static_cast<double>(longest);
    form->MainPort->Disconnect();
    Application->DestroyForms();
    delete ControlBox;
    ControlBox = nullptr;
    ::unsetenv("KELMO_COM_MAP");
}
BENCHMARK(BM_DiagramTabDuringRecording)->ArgsProduct({{2, 8}, {1, 2}})->ArgNames({"channels", "visualisation"})->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
