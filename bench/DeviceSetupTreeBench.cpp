// Building the device-setup tree of the largest parameter file a device can
// hold: a KLab with offset lines and the VN derivate's parameters, every
// parameter shown, and a calibration set of 127 curves, each curve with its
// own parameters. The goal is under 100 ms for the whole branch. In the
// page's own tree (shown, its column fitting its captions) the calibration
// branch is built again after every curve added or removed: there the time
// grows with the nodes (the window repaints as they come), never with their
// square.
#include "BenchProgramFolder.h"

#include "devicesetup/ParaSet.h"
#include "devicesetup/SetupTreeNodes.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <memory>
#include <string>

namespace {

struct LargestParameterFile {
    BenchProgramFolder folder;
    std::string path;

    LargestParameterFile()
    {
        Optionen = new COptionen();
        Optionen->ShowOnlyChangeable = 0;
        Optionen->UserLevel = 3;
        CCalibrationSet curves;
        for (int k = 1; k <= CParaSet::MaxDeviceCurves; ++k) {
            auto* curve = new CCalibrationCurve(k);
            curve->Name = "Curve " + std::to_string(k);
            curve->Unit = "%";
            curve->PointCount = 10;
            curve->PrimaryValues.clear();
            curve->SecondaryValues.clear();
            for (int j = 0; j < 10; ++j) {
                curve->PrimaryValues.push_back(100 + 300 * j);
                curve->SecondaryValues.push_back(50 * j);
            }
            curves.AddCurve(curve);
        }
        TStringList hex;
        curves.WriteToLines(hex, 0x0400);
        hex.SaveToFile(folder.Path() + "/largest.hex");
        TStringList lines;
        lines.Add("KLab 1.4.1 2.1 1.4.1@VN@U");
        lines.Add("Para_CAL_SET_NAME=largest");
        lines.Add("Para_CAL_SET_COUNT=" + std::to_string(CParaSet::MaxDeviceCurves));
        lines.Add("Para_STOFF=1");
        for (int i = 0; i < 60; ++i)
            lines.Add("Para_Reserve" + std::to_string(i) + "=0");
        path = folder.Path() + "/largest.mkp";
        lines.SaveToFile(path);
    }
    ~LargestParameterFile()
    {
        delete Optionen;
        Optionen = nullptr;
    }
};

void BM_LargestFileSetTree(benchmark::State& state)
{
    static LargestParameterFile file;
    QTreeWidget tree;
    int nodes = 0;
    for (auto _ : state) {
        auto* root = new QTreeWidgetItem(&tree);
        SetNodePicture(root, CParaSet::ParameterFilePicture);
        auto set = std::make_unique<CParaSet>(ParaSetSource::ParameterFile, file.path, 3, root, nullptr);
        state.PauseTiming();
        nodes = 0;
        for (QTreeWidgetItemIterator it(root); *it; ++it)
            ++nodes;
        set.reset();
        delete root;
        state.ResumeTiming();
    }
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_LargestFileSetTree)->Unit(benchmark::kMillisecond);

// The calibration branch built again in the page's tree, shown with the
// branch open.
void BM_LargestFileCalibrationBranchShown(benchmark::State& state)
{
    static LargestParameterFile file;
    std::unique_ptr<QTreeWidget> tree(NewTree(nullptr, "DeviceSetup_TreeView"));
    tree->resize(300, 800);
    tree->show();
    auto* root = new QTreeWidgetItem(tree.get());
    SetNodePicture(root, CParaSet::ParameterFilePicture);
    auto set = std::make_unique<CParaSet>(ParaSetSource::ParameterFile, file.path, 3, root, nullptr);
    root->setExpanded(true);
    set->CalibrationNode->setExpanded(true);
    QApplication::processEvents();
    for (auto _ : state) {
        set->RebuildCalibrationNode();
        QApplication::processEvents();
    }
    state.counters["curves"] = set->CalibrationNode->childCount();
    set.reset();
}
BENCHMARK(BM_LargestFileCalibrationBranchShown)->Unit(benchmark::kMillisecond);

// A save of the largest set lists the lines of its ".hex" in the page's info
// memo, shown: once line by line (the memo laid out and scrolled after each
// line), once all lines in one append, which leaves the same memo.
void BM_LargestSetListedInMemo(benchmark::State& state)
{
    static LargestParameterFile file;
    TStringList hex;
    hex.LoadFromFile(file.folder.Path() + "/largest.hex");
    QPlainTextEdit memo;
    memo.resize(300, 160);
    memo.show();
    QApplication::processEvents();
    const bool atOnce = state.range(0) != 0;
    for (auto _ : state) {
        memo.clear();
        if (atOnce) {
            AddLines(&memo, hex);
        } else {
            for (int i = 0; i < hex.Count(); ++i)
                AddLine(&memo, hex[i]);
        }
        QApplication::processEvents();
    }
    state.counters["lines"] = hex.Count();
}
BENCHMARK(BM_LargestSetListedInMemo)->ArgName("atOnce")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
