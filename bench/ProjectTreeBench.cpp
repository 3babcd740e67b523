// Building and showing the project tree: 50 linked project files of 100
// fields each (5000 field nodes, field names read from the index lines
// only). The goal is well under a second for the whole build and paint.
//
// A right click on a field of a loaded project of 3000 small fields after
// another program changed one field of it: the project takes in what the
// file holds and the tree (its column fitting its captions, as in the main
// window) follows. The goal: the time grows with the change, near that of
// reading the file, not with the number of fields squared.
//
// A right click on a field of a loaded project of about 50 MB after the
// program's own save (a field renamed in the tree), the file system's time
// step over: the goal is the cost of a click on a project never saved, not
// that of reading the whole file at every click.
#include "app/Optionen.h"
#include "data/QelDatei.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/SystemInfo.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct ProjectTreeSetUp {
    std::string folder;
    TStringList fieldKinds;
    CWorkspace workspace;

    // projects linked copies of one project of fields fields of layers
    // layers of columns x rows cells.
    ProjectTreeSetUp(int projects = 50, int fields = 100, int layers = 3, int columns = 10, int rows = 15)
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

        // Put together in memory and written once.
        const std::string first = folder + "/projects/p0.qel";
        {
            CQelDatei project("");
            for (int f = 0; f < fields; ++f) {
                auto* field = new CMessfeld;
                field->Init(2, columns, rows, layers, nullptr, false);
                field->SetDimensions(columns * 100, rows * 100, 0, 0);
                field->Name = "Field " + std::to_string(f);
                project.AddField(field);
            }
            project.Save(first);
        }
        Optionen->ProjectFileList.Add(first);
        for (int p = 1; p < projects; ++p) {
            const std::string copy = folder + "/projects/p" + std::to_string(p) + ".qel";
            // A copy that failed would measure a tree of missing files.
            if (!CopyFile(first, copy, false))
                throw std::runtime_error("cannot copy " + first + " to " + copy);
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

// The project tree as the main window has it (its column fits its captions,
// with its buttons), filled from the links of a set-up, its first project
// expanded; right clicks on its nodes as the mouse gives them.
class MainWindowTree {
public:
    explicit MainWindowTree(ProjectTreeSetUp& setUp)
        : tree_(NewTree(nullptr, "QELFiles_TreeView")),
          part_(tree_.get(), &buttons_[0], &buttons_[1], &buttons_[2], &buttons_[3], setUp.workspace,
                setUp.fieldKinds, host_)
    {
        tree_->resize(300, 800);
        tree_->show();
        part_.FillProjectTree(nullptr);
        Project()->setExpanded(true);
    }
    QTreeWidgetItem* Project() const { return tree_->topLevelItem(0)->child(0); }
    void RightClick(QTreeWidgetItem* node)
    {
        part_.QELFiles_TreeViewMouseDown(Qt::RightButton, tree_->visualItemRect(node).center());
        part_.MessfeldMenue->hide();
        QApplication::processEvents();
    }
    void Rename(QTreeWidgetItem* node, std::string name)
    {
        part_.TreeViewNodeNameEdited(tree_.get(), node, name);
        SetNodeText(node, name);
    }

private:
    struct NoWindow : CTreeHost {
    } host_;
    QPushButton buttons_[4];
    std::unique_ptr<QTreeWidget> tree_;
    CProjectTreePart part_;
};

void BM_RightClickOnAChangedProject(benchmark::State& state)
{
    const int fields = static_cast<int>(state.range(0));
    ProjectTreeSetUp setUp(1, fields, 1, 3, 3);
    const std::string path = setUp.folder + "/projects/p0.qel";
    MainWindowTree tree(setUp);
    QTreeWidgetItem* project = tree.Project();
    // Loaded by the first click.
    tree.RightClick(project->child(1));
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            CQelDatei other(path);
            other.Fields[static_cast<std::size_t>(round % fields)]->Location = "round " + std::to_string(round);
            other.Save();
        }
        ++round;
        state.ResumeTiming();
        tree.RightClick(project->child(1));
    }
    state.counters["fields"] = static_cast<double>(project->childCount());
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e3;
}
BENCHMARK(BM_RightClickOnAChangedProject)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RightClickAfterTheProgramsOwnSave(benchmark::State& state)
{
    ProjectTreeSetUp setUp(1, 200, 3, 200, 200);
    const std::string path = setUp.folder + "/projects/p0.qel";
    ManualClock clock;
    SetClockSource(&clock);
    {
        MainWindowTree tree(setUp);
        QTreeWidgetItem* project = tree.Project();
        tree.RightClick(project->child(0));
        tree.Rename(project->child(0), "Renamed");
        clock.Advance(3000);
        tree.RightClick(project->child(1));
        for (auto _ : state)
            tree.RightClick(project->child(1));
    }
    SetClockSource(nullptr);
    state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_RightClickAfterTheProgramsOwnSave)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
