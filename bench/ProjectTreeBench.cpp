// Building and showing the project tree: 50 linked project files of 100
// fields each (5000 field nodes, field names read from the index lines
// only). The goal is well under a second for the whole build and paint.
#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "mainwindow/ProjectTree.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ProjectTreeSetUp {
    std::string folder;
    TStringList fieldKinds;
    CWorkspace workspace;

    ProjectTreeSetUp()
    {
        folder = (std::filesystem::temp_directory_path() / "kelmo-bench-tree").string();
        std::filesystem::remove_all(folder);
        ForceDirectories(folder + "/prog");
        ForceDirectories(folder + "/projects");
        SetProgramFilePath(folder + "/prog/KelmoTools");
        SetRegistryFolder(folder + "/registry");
        SetReportedWindowsVersion(6, 1);
        TStringList ini;
        ini.Add("[defaults]");
        ini.Add("firstrun=0");
        ini.Add("projectpath=" + folder + "/projects");
        ini.SaveToFile(folder + "/prog/" + COptionen::SettingsFileName);
        Optionen = new COptionen();

        // One project of 100 fields of 10 x 15 cells in 3 layers, linked 50 times as copies.
        const std::string first = folder + "/projects/p0.qel";
        {
            CQelDatei project(first);
            for (int f = 0; f < 100; ++f) {
                auto* field = new CMessfeld;
                field->Init(2, 10, 15, 3, nullptr, false);
                field->SetDimensions(1000, 1500, 0, 0);
                field->Name = "Field " + std::to_string(f);
                project.AddField(field);
            }
        }
        Optionen->ProjectFileList.Add(first);
        for (int p = 1; p < 50; ++p) {
            const std::string copy = folder + "/projects/p" + std::to_string(p) + ".qel";
            CopyFile(first, copy, false);
            Optionen->ProjectFileList.Add(copy);
        }
    }
    ~ProjectTreeSetUp()
    {
        delete Optionen;
        Optionen = nullptr;
        SetRegistryFolder("");
        SetProgramFilePath("");
        std::filesystem::remove_all(folder);
    }
};

void BM_FillProjectTree50x100(benchmark::State& state)
{
    ProjectTreeSetUp setUp;
    QTreeWidget tree;
    tree.resize(300, 800);
    tree.show();
    // No main window: every call of the tree does without.
    struct NoWindow : CTreeHost {
    } host;
    CProjectTreePart part(&tree, nullptr, nullptr, nullptr, nullptr,
                          setUp.workspace, setUp.fieldKinds, host);
    for (auto _ : state) {
        part.FillProjectTree(nullptr);
        // Every project expanded, so that all field nodes are laid out and painted.
        for (int i = 0; i < tree.topLevelItem(0)->childCount(); ++i)
            tree.topLevelItem(0)->child(i)->setExpanded(true);
        tree.repaint();
        QApplication::processEvents();
    }
    state.counters["nodes"] = static_cast<double>(tree.topLevelItem(0)->childCount() * 101);
}
BENCHMARK(BM_FillProjectTree50x100)->Unit(benchmark::kMillisecond);

} // namespace
