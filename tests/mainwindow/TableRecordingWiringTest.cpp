// The table recording in the whole main window, offscreen, against a
// simulated data-set device behind a COM name: a field recorded into a
// project that the project tree has loaded shows in the tree and stays in
// the file when the tree writes that project again.
#include "tests/mainwindow/MainWindowFixture.h"

#include "data/Messfeld.h"
#include "data/QelDatei.h"
#include "device/ComPortQEL2.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "platform/WidgetText.h"
#include "recording/MonitorControlForm.h"
#include "recording/MonitorPart.h"
#include "recording/RecordingState.h"
#include "tests/device/PortTestClock.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/LocaleGuard.h"
#include "tools/DeviceSimulator.h"
#include "tools/HandheldProfiles.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

class TableRecordingWiring : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ASSERT_TRUE(sim.Ok());
        sim.RemoveDevice(16);
        device = std::make_unique<devsim::DataSetRecorder>(sim, 1);
        device->SetChannels({18, 19});
        device->SetAutomatic(true);
        form = CreateAndShow();
        Application->CreateForm(MonitorControlForm);
        recordingtest::ConnectSimulatedPort(sim, *form->MainPort, 5);
        COptionen& o = *Optionen;
        o.Visualisation = 3;
        o.EnableArchiv = 1;
        o.MonitorTriggerValue = 0;
        o.DimX = 2;
    }
    void TearDown() override
    {
        if (form)
            recordingtest::DisconnectSimulatedPort(*form->MainPort);
        MainWindowTest::TearDown();
    }

    LocaleGuard locale{FormatSettings::German()};
    PortTestClock clock;
    devsim::DeviceSimulator sim;
    std::unique_ptr<devsim::DataSetRecorder> device;
    TMainForm* form = nullptr;
};

TEST_F(TableRecordingWiring, AFieldSavedIntoALoadedProjectStaysWhenTheTreeWritesItAgain)
{
    // A linked project of one field, loaded in the tree.
    const std::string path = projects_ + "/Halle.qel";
    {
        CQelDatei project(path);
        auto* field = new CMessfeld;
        field->Init(2, 2, 2, 1, nullptr, false);
        field->Name = "A";
        ASSERT_TRUE(project.AddField(field));
    }
    Optionen->ProjectFileList.Add(path);
    form->FillProjectTree(nullptr);
    QTreeWidget* tree = form->QELFiles_TreeView;
    QTreeWidgetItem* projectNode = tree->topLevelItem(0)->child(0);
    SelectNode(tree, projectNode);
    ASSERT_TRUE(form->ProjectTree->LoadSelectedProjectFile(tree));
    ASSERT_EQ(projectNode->childCount(), 1);

    // The table fills up, and the save dialog saves it into that project;
    // then the recording ends.
    int dialogs = 0;
    std::string recorded;
    form->Monitor->Views.ExecDialog = [&](QDialog& shown) {
        auto& dialog = static_cast<TMonitorControlForm&>(shown);
        ++dialogs;
        dialog.CB_Project->setCurrentIndex(dialog.CB_Project->findText("Halle.qel"));
        recorded = GetText(dialog.Edit_name);
        dialog.Button_save_only->click();
        form->Monitor->Button_MonitorBreakClick();
        return dialog.result();
    };
    form->Monitor->Button_MonitorRunClick();
    ASSERT_EQ(dialogs, 1);
    EXPECT_EQ(form->Mode, 0);

    // The tree shows the recorded field in the loaded project.
    ASSERT_EQ(projectNode->childCount(), 2);
    EXPECT_EQ(GetNodeText(projectNode->child(1)), recorded);

    // Renaming the first field writes the loaded project: the recorded field
    // is still in the file.
    std::string typed = "B";
    form->ProjectTree->TreeViewNodeNameEdited(tree, projectNode->child(0), typed);
    CQelDatei reread(path, CQelDatei::UnreadReport::Keep);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "B");
    EXPECT_EQ(reread.Fields[1]->Name, recorded);
    EXPECT_EQ(reread.Fields[1]->Type, 3);
    EXPECT_EQ(reread.Fields[1]->Columns, 2);
}

// A full table pauses the recording; its save dialog saves and clears, and
// the next table is built while the pause stands: the pressed pause button
// still says that a press continues, not what its released state does.
TEST_F(TableRecordingWiring, ThePressedPauseButtonStillSaysContinueOnceTheNextTableIsBuilt)
{
    CMonitorPart& monitor = *form->Monitor;
    int dialogs = 0;
    monitor.Views.ExecDialog = [&](QDialog& shown) {
        auto& dialog = static_cast<TMonitorControlForm&>(shown);
        if (++dialogs > 1)
            return 3; // the dialog at the end: nothing more to keep
        SetText(dialog.CB_Project, "Halle");
        SetText(dialog.Edit_Ablageort, projects_);
        dialog.Button_saveandclear->click();
        return dialog.result();
    };
    std::string whilePaused;
    clock.When([&] {
        return dialogs == 1 && form->Recording->MonitorState.Current == CRecordingState::StatePaused
               && monitor.RecordedTable && monitor.Button_MonitorPause->isEnabled();
    },
               [&] {
                   whilePaused = GetCaption(monitor.Button_MonitorPause);
                   monitor.Button_MonitorBreakClick();
               });
    monitor.Button_MonitorRunClick();
    clock.EndWatches();
    ASSERT_GE(dialogs, 1);
    EXPECT_EQ(whilePaused, Optionen->GetText(1522));
}

} // namespace
