// The main window's 2D redraw by mode and field, and the callbacks that
// views and dialogs report changes through.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "mainwindow/PlotRefresh.h"
#include "views/ViewObjects.h"
#include "views/ViewPages.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <memory>

namespace {

using A = PlotRefreshAction;

// PlanPlotRefresh decides from its five arguments alone, so this runs as a plain TEST without a
// window; the fixture tests further down check that the window carries such plans out.
TEST(PlotRefreshPlan, ByWindowModeViewModeAndField)
{
    const struct {
        int window, view;
        bool field, consistent, archive;
        A action;
        bool exportEnabled;
        // In window mode 2 the fixture test sees 0 as a hidden properties entry (view 4) and 1 as
        // a visible, enabled one (view 3); -1 stands in the rows that expect neither.
        int props;
        // Clearing does not imply saving: window 0 with a good field clears in view 5 without
        // writing the settings, but in view 1 it writes them.
        bool save;
    } cases[] = {
        {0, 0, true, true, false, A::Plot, true, -1, false},
        {0, 3, true, true, false, A::Plot, true, -1, false},
        {0, 2, true, true, false, A::PlotNoMenu, false, -1, false},
        {0, 5, true, true, false, A::Clear, true, -1, false},
        {0, 0, true, false, false, A::Clear, true, -1, true}, // inconsistent: as after a close
        {0, 1, true, true, false, A::Clear, true, -1, true},
        {0, 0, false, false, false, A::None, true, -1, false},
        {1, 0, true, true, false, A::RecordImage, true, -1, false},
        {1, 3, false, false, false, A::RecordImage, true, -1, false},
        {2, 0, false, false, false, A::Clear, true, -1, false},
        {2, 0, true, false, false, A::Clear, true, -1, true},
        {2, 0, true, false, true, A::Plot, true, 1, false}, // an archive's field is drawn
        {2, 3, true, true, false, A::Plot, true, 1, false},
        {2, 2, true, true, false, A::PlotNoMenu, false, -1, false},
        {2, 4, true, true, false, A::ResultPlot, true, 0, false},
        {2, 5, true, true, false, A::Plot, true, 0, false},
        {2, 7, true, true, false, A::Clear, true, -1, false},
        {3, 4, true, true, false, A::Plot, true, -1, false},
        {3, 2, true, true, false, A::PlotNoMenu, true, -1, false},
        {3, 5, true, false, false, A::Clear, true, -1, false},
        {3, 0, false, false, false, A::None, true, -1, false},
        {4, 0, true, true, false, A::None, true, -1, false},
    };
    for (const auto& c : cases) {
        const PlotRefreshPlan plan = PlanPlotRefresh(c.window, c.view, c.field, c.consistent, c.archive);
        // Names the failing row, since the loop goes on after a mismatch. Consistency only shows
        // when there is a field: the row 2, 0, true, false reads "window 2, view 0, bad field".
        const std::string what = "window " + std::to_string(c.window) + ", view " + std::to_string(c.view)
                                 + (c.field ? c.consistent ? ", field" : ", bad field" : ", no field");
        EXPECT_EQ(plan.Action, c.action) << what;
        EXPECT_EQ(plan.ExportEnabled, c.exportEnabled) << what;
        EXPECT_EQ(plan.PropsOfData, c.props) << what;
        EXPECT_EQ(plan.SaveSettings, c.save) << what;
    }
}

// The third argument, a pending change, counts only once the first two hold.
// OnReportElementChanged returns false for the first outcome and true for the other two, as the
// last test shows.
TEST(PlotRefreshPlan, ReportElementOutcomes)
{
    EXPECT_EQ(ReportElementChange(false, false, false), ReportElementOutcome::NoElement);
    EXPECT_EQ(ReportElementChange(true, false, true), ReportElementOutcome::NoElement);
    EXPECT_EQ(ReportElementChange(true, true, false), ReportElementOutcome::NothingPending);
    EXPECT_EQ(ReportElementChange(true, true, true), ReportElementOutcome::Applied);
}

// Gives each test a shown window and an unsaved project with one 2D field. SetUp leaves the
// workspace alone: each test enters the current or selected field and file it needs.
class PlotRefresh : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
        // A project made in memory, under the name its first save writes.
        project = std::make_unique<CQelDatei>("");
        project->FileName = projects_ + "/p.qel";
        field = new CMessfeld();
        field->Init(MF_TYPE_2D, 3, 4, 1, nullptr, false);
        field->Name = "F";
        // The project owns the field from here on; the raw pointer stays usable as long as the
        // project lives. Pushing it straight into the list writes no file, which the tests on
        // saving rely on.
        project->Fields.push_back(std::unique_ptr<CMessfeld>(field));
        field->SetDimensions(300, 400, 0, 0);
        unsigned code = 0;
        // The code handed back is not looked at; the first drawing test asserts the Consistent
        // flag itself before it relies on it.
        field->CheckConsistency(code);
    }
    // The workspace lets go of the fixture's field and project before the base class takes the
    // window down. The selected project file is not reset here, so a test that sets one must clear
    // it itself.
    void TearDown() override
    {
        form->Workspace.SetCurrentMessfeld(nullptr);
        form->Workspace.SetSelectedMessfeld(nullptr);
        form->Workspace.SetCurrentProjectFile(nullptr);
        MainWindowTest::TearDown();
    }
    TMainForm* form = nullptr;
    std::unique_ptr<CQelDatei> project;
    CMessfeld* field = nullptr;
};

TEST_F(PlotRefresh, RepeatsTheLastModeDrawsAndSavesByPlan)
{
    form->Workspace.SetCurrentMessfeld(field);
    ASSERT_TRUE(field->Consistent);
    // Window mode 0 with view 2 is the plan's PlotNoMenu row: the plot is drawn, but gets no
    // report menu and export is disabled.
    EXPECT_TRUE(form->Refresh2DPlot(2));
    ASSERT_NE(form->Plot2D, nullptr);
    EXPECT_EQ(form->Plot2D->ReportMenu, nullptr);
    EXPECT_FALSE(form->Views->Button_2DPlot_Export->isEnabled());
    EXPECT_EQ(form->Plot2D->ChangeCallback, &OnPlotChanged);
    // Only the two lowest bits must be set; the others may have any value.
    EXPECT_EQ(form->Plot2DFlags & 3, 3);

    EXPECT_TRUE(form->Refresh2DPlot(0));
    EXPECT_EQ(form->Plot2D->ReportMenu, form->Menu_AddReportElement);
    EXPECT_TRUE(form->Views->Button_2DPlot_Export->isEnabled());
    // -1 repeats the last mode and is not remembered itself, so the last mode is still 0
    // afterwards.
    EXPECT_TRUE(form->Refresh2DPlot(-1));
    EXPECT_EQ(form->LastPlotMode(), 0);

    // An inconsistent field is not drawn; the settings are written.
    field->Consistent = false;
    // The name serves as a marker: finding it in the settings text proves that the refresh wrote
    // them, as the plan asks for an inconsistent field.
    Optionen->DefaultUserName = "Somebody";
    const CMessfeld2DPlot* before = form->Plot2D.get();
    EXPECT_TRUE(form->Refresh2DPlot(0));
    EXPECT_EQ(form->Plot2D.get(), before);
    EXPECT_NE(ReadSettings().find("Somebody"), std::string::npos);

    // The analysis's result field in view mode 4, without its properties entry.
    form->SetMode(2);
    // Without this, window mode 2 would plan Clear for the current field, and the refreshes below
    // would draw nothing.
    field->Consistent = true;
    CMessfeld result;
    result.Init(MF_TYPE_2D, 2, 2, 1, nullptr, false);
    form->AnalysisResultField = &result;
    EXPECT_TRUE(form->Refresh2DPlot(4));
    ASSERT_NE(form->Plot2D, nullptr);
    // View 4 draws the analysis result although the workspace's current field is still set; view 3
    // below returns to that field.
    EXPECT_EQ(form->Plot2D->Field, &result);
    EXPECT_FALSE(form->Menue_PropsOfData->isVisible());
    EXPECT_EQ(form->ReportSourceControl.Control(), form->Views->SingleImage);
    EXPECT_TRUE(form->Refresh2DPlot(3));
    EXPECT_EQ(form->Plot2D->Field, field);
    EXPECT_TRUE(form->Menue_PropsOfData->isVisible());
    EXPECT_TRUE(form->Menue_PropsOfData->isEnabled());
    // The result is a local of this test while the window lives on, so the field is closed and the
    // pointer cleared before it goes out of scope.
    form->Messfeld_Submenu_SchliessenClick(nullptr);
    form->AnalysisResultField = nullptr;

}

TEST_F(PlotRefresh, ATableClosedWithUnsavedValuesSavesOnlyAModifiedField)
{
    form->Workspace.SetSelectedMessfeld(field);
    form->Workspace.SetCurrentProjectFile(project.get());
    EXPECT_FALSE(OnTableChanged(1)) << "nothing to save";
    EXPECT_FALSE(FileExists(projects_ + "/p.qel"));
    EXPECT_FALSE(OnTableChanged(0));
    field->Modified = true;
    EXPECT_TRUE(OnTableChanged(1));
    EXPECT_FALSE(field->Modified);
    // Reading the file back into a second object proves that the field reached the disk, not just
    // that its mark was cleared.
    CQelDatei reread(projects_ + "/p.qel");
    ASSERT_EQ(reread.Fields.size(), 1u);
    EXPECT_EQ(reread.Fields[0]->Name, "F");
    // Without the format dialog no save button to follow.
    EXPECT_FALSE(OnPlotChanged(0));
}

TEST_F(PlotRefresh, ATableClosedWithUnsavedValuesSavesTheFileThatHoldsTheSelectedField)
{
    // The open field lies in p.qel; the tree's selection in another project.
    form->Workspace.SetCurrentProjectFile(project.get());
    form->Workspace.SetCurrentMessfeld(field);
    CQelDatei other(projects_ + "/other.qel");
    auto* selected = new CMessfeld();
    selected->Init(MF_TYPE_2D, 2, 2, 1, nullptr, false);
    selected->Name = "G";
    other.Fields.push_back(std::unique_ptr<CMessfeld>(selected));
    form->Workspace.SetSelectedProjectFile(&other);
    form->Workspace.SetSelectedMessfeld(selected);
    // Only the selected field is marked, so a save that went by the open field would find nothing
    // modified, and one that wrote the current project would leave p.qel behind.
    selected->Modified = true;

    EXPECT_TRUE(OnTableChanged(1));
    EXPECT_FALSE(selected->Modified);
    EXPECT_FALSE(FileExists(projects_ + "/p.qel")) << "the open field's file is left alone";
    CQelDatei reread(projects_ + "/other.qel");
    ASSERT_EQ(reread.Fields.size(), 1u);
    EXPECT_EQ(reread.Fields[0]->Name, "G");

    // A field that neither file holds keeps its mark: nothing is written.
    CMessfeld stray;
    stray.Init(MF_TYPE_2D, 2, 2, 1, nullptr, false);
    stray.Modified = true;
    form->Workspace.SetSelectedMessfeld(&stray);
    EXPECT_FALSE(OnTableChanged(1));
    EXPECT_TRUE(stray.Modified);
    EXPECT_FALSE(FileExists(projects_ + "/p.qel"));
    // Both the stray field and the other project are locals that end before TearDown runs, so the
    // workspace has to drop them here.
    form->Workspace.SetSelectedMessfeld(nullptr);
    form->Workspace.SetSelectedProjectFile(nullptr);
}

TEST_F(PlotRefresh, ReportElementChangesReachTheReport)
{
    EXPECT_FALSE(OnReportElementChanged()) << "no report";
    bool pending = true, changed = false;
    int renders = 0;
    form->ReportElements.ReportOpen = [] { return true; };
    form->ReportElements.ElementSelected = [] { return true; };
    // The exchange hands out the pending change once: the first call yields true and leaves false.
    // The second OnReportElementChanged therefore still returns true but renders nothing, and the
    // count stays at 1.
    form->ReportElements.TakePendingChange = [&] { return std::exchange(pending, false); };
    form->ReportElements.MarkReportChanged = [&] { changed = true; };
    form->ReportElements.RenderPrintPage = [&] { ++renders; };
    EXPECT_TRUE(OnReportElementChanged());
    EXPECT_TRUE(changed);
    EXPECT_FALSE(pending);
    EXPECT_EQ(renders, 1);
    EXPECT_TRUE(OnReportElementChanged()) << "nothing pending";
    EXPECT_EQ(renders, 1);
    form->ReportElements.ElementSelected = [] { return false; };
    EXPECT_FALSE(OnReportElementChanged());

    // The diagram's channel panels: laid out, saved for a non-zero flag.
    Optionen->DefaultUserName = "Diagram";
    EXPECT_TRUE(OnDiagramChanged(0));
    // This has to be checked before the call with 1, which writes the marker name into the
    // settings.
    EXPECT_EQ(ReadSettings().find("Diagram"), std::string::npos);
    EXPECT_TRUE(OnDiagramChanged(1));
    EXPECT_NE(ReadSettings().find("Diagram"), std::string::npos);
}

} // namespace
