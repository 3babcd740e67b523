// The curve-generator page's refresh with a full probe set: 20 probes of 5
// sweeps over the 1601 frequencies of the high band, each evaluated and
// drawn, the probe list filled and the new curve built at an automatically
// chosen frequency. Well under 100 ms.
#include "data/Messfeld.h"
#include "devicesetup/CurveGeneratorPage.h"
#include "devicesetup/ParaSet.h"
#include "devicesetup/ProbeSet.h"

#include <QComboBox>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

void BM_CurveGeneratorRefresh(benchmark::State& state)
{
    CParaSet set(ParaSetSource::Device, "PQT720 1.3.50 2.1 1.3.50", 1, nullptr, nullptr);
    set.Words.assign(40, 0);
    ProbeSetHeader header;
    header.name = "Beton";
    header.sweepsPerProbe = 5;
    header.highBand = true;
    header.frequencies = SweepGrid(22000, 38000);
    set.AdoptProbeSet(CreateProbeSet(header));
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 5);
    for (int p = 0; p < 20; ++p) {
        AddProbe(*set.ProbeSet, 1, nullptr, "Probe");
        std::vector<std::vector<double>> sweeps(5);
        const double dip = 26000 + 400.0 * p;
        for (auto& sweep : sweeps)
            for (int f : header.frequencies)
                sweep.push_back(3000 - 1500 * std::exp(-std::pow((f - dip) / 800, 2)) + noise(random));
        StoreProbeSweeps(*set.ProbeSet, p, sweeps);
        set.ProbeSet->ZRuler[static_cast<size_t>(p)] = 1000 * (p + 1);
    }
    QWidget panel;
    CCurveGeneratorPage page(nullptr, &panel);
    page.resize(900, 620);
    page.NewCurve_Divisor->setCurrentIndex(0);
    page.NewCurve_From->setText("0");
    page.NewCurve_To->setText("25");
    page.CurrentParaSet = &set;
    for (auto _ : state)
        page.refresh_NewCurveControls(nullptr);
}
BENCHMARK(BM_CurveGeneratorRefresh)->Unit(benchmark::kMillisecond);

} // namespace
