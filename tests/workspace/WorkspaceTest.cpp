/*
 * Checks how a workspace tracks the open field, the selection, the archive and the project files
 * it owns, and which events it sends when they change. Projects are built in memory and either
 * adopted, which hands ownership to the workspace, or kept by the test and passed as plain
 * pointers. A Recorder subscribes and collects the event kinds in order, so it has to be created
 * at the point from which events should count. Tree nodes and archives are made-up addresses that
 * serve for comparison alone.
 */
#include "workspace/Workspace.h"

#include "data/QelDatei.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using Change = CWorkspace::Change;

// A project without a file holding the named fields.
std::unique_ptr<CQelDatei> ProjectWith(std::vector<std::string> names)
{
    auto project = std::make_unique<CQelDatei>("");
    for (const std::string& name : names) {
        // The raw pointer allows the name to be set before the project takes ownership. Later
        // reads of Fields[i] yield borrowed pointers that are valid only as long as the project
        // keeps the field.
        auto* field = new CMessfeld;
        field->Name = name;
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
    }
    return project;
}

// The address points to no object, so it may be stored and compared but never dereferenced. Equal
// n give equal nodes, which the tests for repeated selection rely on.
QTreeWidgetItem* FakeNode(int n) { return reinterpret_cast<QTreeWidgetItem*>(static_cast<std::uintptr_t>(0x1000 + n)); }

// Records the kind of each event sent after its construction. The subscription captures this and
// is not withdrawn, so a Recorder must not be copied or moved, and the workspace must send nothing
// once it is gone.
struct Recorder {
    explicit Recorder(CWorkspace& workspace)
    {
        workspace.Subscribe([this](const CWorkspace::Event& e) { Events.push_back(e.What); });
    }
    int Count(Change what) const { return static_cast<int>(std::count(Events.begin(), Events.end(), what)); }
    std::vector<Change> Events;
};

} // namespace

TEST(Workspace, TheOpenFieldIsAnnouncedAsClosingWhileItIsStillWholeAndForgottenAfterwards)
{
    CWorkspace workspace;
    CQelDatei* project = workspace.AdoptProjectFile(ProjectWith({"a", "b"}));
    CMessfeld* open = project->Fields[0];
    workspace.SetCurrentProjectFile(project);
    workspace.SetCurrentMessfeld(open);
    workspace.SetCurrentFieldNode(FakeNode(1));

    // What a view does when told: it still finds the field it shows, whole,
    // in its project.
    std::vector<std::string> seen;
    workspace.Subscribe([&](const CWorkspace::Event& e) {
        // Releasing a project file sends other events too, and by then the field may no longer be
        // open.
        if (e.What != Change::FieldClosing)
            return;
        // A failing ASSERT leaves only this lambda, not the test. The name is then missing from
        // seen, and the comparison after the release fails as well.
        ASSERT_EQ(workspace.CurrentMessfeld(), open);
        ASSERT_EQ(workspace.CurrentProjectFile(), project);
        // The text is built during the event, because the field must not be read after the
        // release. "a in 2" proves that both fields were still in the project.
        seen.push_back(workspace.CurrentMessfeld()->Name + " in " + std::to_string(project->Fields.size()));
    });
    workspace.ReleaseProjectFile(project);

    EXPECT_EQ(seen, std::vector<std::string>{"a in 2"});
    EXPECT_EQ(workspace.CurrentMessfeld(), nullptr);
    EXPECT_EQ(workspace.CurrentFieldNode(), nullptr);
    EXPECT_EQ(workspace.CurrentProjectFile(), nullptr);
    // The pointer serves only as an address here, since the workspace has given up the project
    // file.
    EXPECT_FALSE(workspace.OwnsProjectFile(project));
    EXPECT_EQ(workspace.LoadedProjectFileCount(), 0u);
}

TEST(Workspace, ClosingTheFieldOfAProjectOrAFieldClosesOnlyWhatIsOpen)
{
    struct Case {
        const char* Name;
        bool CurrentIsProject; // the open field's project file is the project itself
        int OpenField;         // index of the open field in the project, -1: a field of another project
        bool ByProject;        // close by project (else by field 0)
        bool Closes;
    };
    // In the second case no project file is current, so the match has to come from searching the
    // project's fields. In the last case both the current project file and the project argument
    // are null, and that must not count as a match, or field 1 would be closed on behalf of field
    // 0.
    const Case cases[] = {
        {"the project is the open field's project", true, 1, true, true},
        {"the open field lies in the project", false, 1, true, true},
        {"the open field lies elsewhere", false, -1, true, false},
        {"the field is the open field", false, 0, false, true},
        {"another field of the same project", false, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CWorkspace workspace;
        Recorder recorder(workspace);
        auto project = ProjectWith({"a", "b"});
        auto other = ProjectWith({"x"});
        CMessfeld* open = c.OpenField < 0 ? other->Fields[0] : project->Fields[static_cast<std::size_t>(c.OpenField)];
        workspace.SetCurrentMessfeld(open);
        workspace.SetCurrentProjectFile(c.CurrentIsProject ? project.get() : nullptr);

        const bool closed = c.ByProject ? workspace.CloseFieldOf(project.get(), nullptr)
                                        : workspace.CloseFieldOf(nullptr, project->Fields[0]);
        EXPECT_EQ(closed, c.Closes);
        // A refused close must be silent as well as without effect.
        EXPECT_EQ(recorder.Count(Change::FieldClosing), c.Closes ? 1 : 0);
        EXPECT_EQ(workspace.CurrentMessfeld(), c.Closes ? nullptr : open);
    }
}

TEST(Workspace, ReleasingAProjectFileForgetsTheSelectionIntoItAndKeepsTheRest)
{
    CWorkspace workspace;
    CQelDatei* released = workspace.AdoptProjectFile(ProjectWith({"a"}));
    CQelDatei* kept = workspace.AdoptProjectFile(ProjectWith({"b"}));
    // Current and selected point into different projects, so the release has to sort out each
    // pointer by itself.
    workspace.SetCurrentProjectFile(kept);
    workspace.SetCurrentMessfeld(kept->Fields[0]);
    workspace.SetSelectedProjectFile(released);
    workspace.SetSelectedMessfeld(released->Fields[0]);
    // Subscribing after the setup keeps the setters' own events out of the count.
    Recorder recorder(workspace);

    workspace.ReleaseProjectFile(released);

    EXPECT_EQ(workspace.SelectedProjectFile(), nullptr);
    EXPECT_EQ(workspace.SelectedMessfeld(), nullptr);
    EXPECT_EQ(workspace.CurrentProjectFile(), kept);
    EXPECT_EQ(workspace.CurrentMessfeld(), kept->Fields[0]);
    EXPECT_EQ(recorder.Count(Change::FieldClosing), 0);
    EXPECT_TRUE(workspace.OwnsProjectFile(kept));
    EXPECT_EQ(workspace.LoadedProjectFileCount(), 1u);

    // A file the workspace does not own (the import's device file) is only forgotten.
    auto device = ProjectWith({"d"});
    workspace.SetCurrentProjectFile(device.get());
    workspace.ReleaseProjectFile(device.get());
    EXPECT_EQ(workspace.CurrentProjectFile(), nullptr);
    // Reading the fields after the release shows that the project still exists and belongs to the
    // test's own pointer.
    EXPECT_EQ(device->Fields.size(), 1u);
    EXPECT_EQ(workspace.LoadedProjectFileCount(), 1u);
}

TEST(Workspace, ChangesAreAnnouncedOnceEachAndNotWhenNothingChanges)
{
    CWorkspace workspace;
    Recorder recorder(workspace);
    auto project = ProjectWith({"a"});
    workspace.SetCurrentMessfeld(project->Fields[0]);
    workspace.SetCurrentMessfeld(project->Fields[0]);
    workspace.SetSelectedNodePath({1, 0});
    workspace.SetSelectedNodePath({1, 0});
    // The archive is null from the start, so setting null is no change and sends no event.
    workspace.SetOfflineArchive(nullptr);
    EXPECT_EQ(recorder.Events, (std::vector<Change>{Change::CurrentField, Change::Selection}));

    // A listener that leaves while it is told is not told again.
    int told = 0;
    // The id exists before the subscription because the lambda captures it by reference and reads
    // it only when the first event arrives, after Subscribe has returned.
    int id = 0;
    id = workspace.Subscribe([&](const CWorkspace::Event&) {
        ++told;
        // The listener removes itself while the workspace is still notifying, so the notification
        // must withstand a change to its list of listeners.
        workspace.Unsubscribe(id);
    });
    workspace.SetCurrentFieldNode(FakeNode(2));
    workspace.SetCurrentFieldNode(nullptr);
    EXPECT_EQ(told, 1);
}

TEST(Workspace, EachIntentionChangesWhatItSaysAndAnnouncesOnceWithWhatClosed)
{
    struct Case {
        const char* Name;
        // A plain function pointer takes only lambdas without captures, so everything an action
        // needs comes in as an argument.
        void (*Act)(CWorkspace&, CQelDatei*, CQelArchiv*);
        bool KeepsProject;
        bool KeepsField;
        enum { NoArchive, SameArchive, OpenedArchive } Archive;
        std::vector<Change> Events;
        bool NamesClosed; // the CurrentField event names the field and node that closed
    };
    // Two distinct addresses without objects behind them tell the kept archive from the newly
    // opened one.
    CQelArchiv* const someArchive = reinterpret_cast<CQelArchiv*>(static_cast<std::uintptr_t>(0x2000));
    CQelArchiv* const opened = reinterpret_cast<CQelArchiv*>(static_cast<std::uintptr_t>(0x3000));
    // The order of events is part of the expectation: opening an archive announces Archive first,
    // opening a project's fields announces CurrentField first. CurrentField is also sent when only
    // the project file changes and the field stays open, and then it names no closed field.
    // Closing through these calls sends CurrentField without a FieldClosing before it.
    const Case cases[] = {
        {"closing the field keeps the archive", [](CWorkspace& w, CQelDatei*, CQelArchiv*) { w.CloseField(); }, false,
         false, Case::SameArchive, {Change::CurrentField}, true},
        {"closing the field for the next record keeps its source",
         [](CWorkspace& w, CQelDatei*, CQelArchiv*) { w.CloseFieldKeepingSource(); }, true, false, Case::SameArchive,
         {Change::CurrentField}, true},
        {"opening an archive lets the project file go",
         [](CWorkspace& w, CQelDatei*, CQelArchiv* a) { w.OpenArchive(a); }, false, true, Case::OpenedArchive,
         {Change::Archive, Change::CurrentField}, false},
        {"opening the fields of a project file lets the archive go",
         [](CWorkspace& w, CQelDatei*, CQelArchiv*) { w.OpenFieldsOf(nullptr); }, false, true, Case::NoArchive,
         {Change::CurrentField, Change::Archive}, false},
        {"closing the archive keeps the field", [](CWorkspace& w, CQelDatei*, CQelArchiv*) { w.CloseArchive(); }, true,
         true, Case::NoArchive, {Change::Archive}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        CWorkspace workspace;
        CQelDatei* project = workspace.AdoptProjectFile(ProjectWith({"a"}));
        CMessfeld* open = project->Fields[0];
        QTreeWidgetItem* node = FakeNode(3);
        workspace.OpenFieldsOf(project);
        workspace.ShowField(open);
        workspace.ShowFieldAt(node);
        // The archive beside the project file: a state only a test sets up.
        workspace.SetOfflineArchive(someArchive);
        Recorder recorder(workspace);
        // Null stands both for no CurrentField event, as when the archive is closed, and for an
        // event that names nothing closed. The comparison of the event list tells the two apart.
        const CMessfeld* closedField = nullptr;
        QTreeWidgetItem* closedNode = nullptr;
        workspace.Subscribe([&](const CWorkspace::Event& e) {
            if (e.What == Change::CurrentField) {
                closedField = e.Field;
                closedNode = e.Node;
            }
        });

        c.Act(workspace, project, opened);

        EXPECT_EQ(workspace.CurrentProjectFile(), c.KeepsProject ? project : nullptr);
        EXPECT_EQ(workspace.CurrentMessfeld(), c.KeepsField ? open : nullptr);
        EXPECT_EQ(workspace.CurrentFieldNode(), c.KeepsField ? node : nullptr);
        EXPECT_EQ(workspace.OfflineArchive(), c.Archive == Case::SameArchive     ? someArchive
                                              : c.Archive == Case::OpenedArchive ? opened
                                                                                 : nullptr);
        EXPECT_EQ(recorder.Events, c.Events);
        EXPECT_EQ(closedField, c.NamesClosed ? open : nullptr);
        EXPECT_EQ(closedNode, c.NamesClosed ? node : nullptr);
    }
}

TEST(Workspace, ASelectedNodeIsAnnouncedOnceAndLoadingAndUnloadingAreAnnounced)
{
    CWorkspace workspace;
    // The Recorder comes before the adoption here, because loading the project file is one of the
    // expected events.
    Recorder recorder(workspace);
    CQelDatei* project = workspace.AdoptProjectFile(ProjectWith({"a", "b"}));
    workspace.SelectNode(FakeNode(4), {1});
    workspace.SelectNode(FakeNode(4), {1});
    // This changes the path and the field but leaves the selected node, so FakeNode(4) is still
    // expected below.
    workspace.SelectFieldAt({0, 1}, project->Fields[1]);
    EXPECT_EQ(workspace.SelectedFieldNode(), FakeNode(4));
    EXPECT_EQ(workspace.SelectedNodePath(), (std::vector<int>{0, 1}));
    EXPECT_EQ(workspace.SelectedMessfeld(), project->Fields[1]);
    workspace.ReleaseProjectFile(project);
    // The second SelectNode repeats the same node and path and adds nothing. The release sends
    // FieldsGoing before ProjectFiles, with no FieldClosing because no field was open, and no
    // further Selection.
    EXPECT_EQ(recorder.Events,
              (std::vector<Change>{Change::ProjectFiles, Change::Selection, Change::Selection, Change::FieldsGoing,
                                   Change::ProjectFiles}));
}
