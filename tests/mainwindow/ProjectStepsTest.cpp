// Long steps on a project in the main window, as the user takes them: the
// project loaded by a right click on one of its fields in the tree, and a
// field of it renamed in place, which saves the project. The window answers
// all the while, also once the file is read and the tree and the memo follow
// it; the status line at the window's foot shows how far the step is,
// readable in full at the window's size in either language; and the user's
// clicks and keys are held back meanwhile.
#include "tests/mainwindow/MainWindowFixture.h"
#include "tests/mainwindow/StatusLineWatch.h"

#include "app/Texts.h"
#include "data/QelDatei.h"
#include "mainwindow/PageControls.h"
#include "mainwindow/ProjectTree.h"
#include "mainwindow/TreeNodes.h"
#include "platform/Clock.h"
#include "platform/WidgetText.h"
#include "workspace/Workspace.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QMenu>
#include <QTreeWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A name long enough to fill the tree's width and more.
const char* const kProjectName = "Feuchtemessungen_Erdgeschoss_Nordwand.qel";
constexpr int kFields = 30;

class ProjectSteps : public MainWindowTest, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        path_ = projects_ + "/" + kProjectName;
        {
            CQelDatei project(path_);
            for (int f = 0; f < kFields; ++f) {
                auto field = std::make_unique<CMessfeld>();
                field->Init(MF_TYPE_2D_LAYERS, 12, 10, 3, nullptr, false);
                field->SetDimensions(1100, 900, 0, 0);
                field->Name = "Wand " + std::to_string(f);
                for (int l = 2; l >= 0; --l) {
                    field->SelectLayer(l);
                    for (auto& column : field->Values)
                        for (double& cell : column)
                            cell = 10 + l + f;
                }
                project.Fields.push_back(std::move(field));
            }
            ASSERT_TRUE(project.Save());
        }
        WriteTestFile(prog_ + "/KelmoToolsSettings.ini", "[defaults]\r\nprojectpath=" + projects_
                                                          + "\r\nfirstrun=0\r\nlanguage=" + std::to_string(GetParam())
                                                          + "\r\n[filelocations]\r\nfile0=" + path_ + "\r\n");
        CreateAndShow();
        ASSERT_EQ(Optionen->Language, GetParam());
        SetActiveSheet(MainForm->PageFileChoose);
        QApplication::processEvents();
        Project()->setExpanded(true);
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        MainWindowTest::TearDown();
    }

    QTreeWidget* Tree() const { return MainForm->QELFiles_TreeView; }
    QTreeWidgetItem* Project() const { return Tree()->topLevelItem(0)->child(0); }
    // A point on the node's caption that the tree shows: the tree is
    // narrower than the captions of long names.
    QPoint On(QTreeWidgetItem* node) const
    {
        Tree()->scrollToItem(node);
        const QRect row = Tree()->visualItemRect(node);
        return QPoint(row.left() + 8, row.center().y());
    }
    void RightClick(QTreeWidgetItem* node) { UserClick(Tree()->viewport(), On(node), Qt::RightButton); }
    // What a step on the project shows: the file's name and what is done.
    std::string Step(const char* german, const char* english) const
    {
        return std::string(kProjectName) + " - " + (GetParam() == CTexts::German ? german : english);
    }

    std::string path_;
};

// The load shows how far it is, rising, the file's name and all, and goes on
// showing it once the file is read (the tree and the memo follow its fields
// then); the window has its default size.
TEST_P(ProjectSteps, LoadingAProjectShowsHowFarItIsReadInFullOnTheScreen)
{
    const std::vector<int> percents = [&] {
        const StatusLineWatch watch(MainForm);
        LeapingClock clock;
        SetClockSource(&clock);
        RightClick(Project()->child(0));
        SetClockSource(nullptr);
        EXPECT_TRUE(watch.Cut().empty()) << "cut: " << watch.Cut().front() << " in "
                                         << MainForm->findChild<QLabel*>("Label_Step")->width() << " pixels";
        return watch.Percents(Step("lese Daten", "reading data"));
    }();
    ASSERT_TRUE(MainForm->ProjectTree->MessfeldMenue->isVisible());
    ASSERT_EQ(NodeKind(Project()), TreeNodeKind::ProjectFile);
    EXPECT_EQ(NodeState(Project()), TreeNodeState::Loaded);
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_LT(percents.front(), 30);
    EXPECT_TRUE(std::any_of(percents.begin(), percents.end(), [](int p) { return p > 85 && p < 100; }))
        << "no turn of the window while the tree and the memo followed the file";
    EXPECT_EQ(StatusLineWatch(MainForm).Now(), "");
}

// A rename saves the project while the window answers and shows how far the
// save is, readable in full; a click on another field meanwhile is held back
// (the system beeps) instead of acting on the project being written.
TEST_P(ProjectSteps, RenamingAFieldSavesWhileTheWindowAnswersAndShowsHowFar)
{
    RightClick(Project()->child(0));
    ASSERT_TRUE(MainForm->ProjectTree->MessfeldMenue->isVisible());
    UserKey(MainForm->ProjectTree->MessfeldMenue, Qt::Key_Escape);
    QTreeWidgetItem* renamed = Project()->child(1);
    QTreeWidgetItem* other = Project()->child(2);
    UserClick(Tree()->viewport(), On(renamed));
    UserKey(Tree(), Qt::Key_F2);
    UserType(Tree(), "Nordwand");

    const std::vector<int> percents = [&] {
        const StatusLineWatch watch(MainForm);
        bool clicked = false;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] {
            if (clicked || watch.Shown().empty())
                return;
            clicked = true;
            UserClick(Tree()->viewport(), On(other));
        });
        meanwhile.start(0);
        LeapingClock clock;
        SetClockSource(&clock);
        UserKey(Tree(), Qt::Key_Return);
        SetClockSource(nullptr);
        EXPECT_TRUE(clicked) << "the window never answered during the save";
        EXPECT_TRUE(watch.Cut().empty()) << "cut: " << watch.Cut().front();
        return watch.Percents(Step("speichere Daten", "saving data"));
    }();
    ASSERT_GE(percents.size(), 3u);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    EXPECT_EQ(GetNodeText(renamed), "Nordwand");
    EXPECT_EQ(SelectedNode(Tree()), renamed) << "the click during the save was not held back";
    const CQelDatei written(path_);
    ASSERT_EQ(written.Fields.size(), static_cast<std::size_t>(kFields));
    EXPECT_EQ(written.Fields[1]->Name, "Nordwand");
    EXPECT_EQ(StatusLineWatch(MainForm).Now(), "");
}

// Deleting a field, or a layer of one, writes the file and reads the
// project again from it. The window answers all the while, also while the
// fields of the project as it was go, and shows how far in one reading
// step, rising; a click on another field meanwhile is held back. Afterwards
// the file and the tree lack what was deleted.
TEST_P(ProjectSteps, DeletingAFieldOrALayerAnswersWhileTheFieldsOfTheProjectAsItWasGo)
{
    for (const bool layer : {false, true}) {
        SCOPED_TRACE(layer ? "layer" : "field");
        RightClick(Project()->child(0));
        ASSERT_TRUE(MainForm->ProjectTree->MessfeldMenue->isVisible());
        UserKey(MainForm->ProjectTree->MessfeldMenue, Qt::Key_Escape);
        const int fields = Project()->childCount();
        QTreeWidgetItem* chosen = Project()->child(1);
        if (layer) {
            Tree()->expandItem(chosen);
            chosen = chosen->child(0);
        }
        RightClick(chosen);
        ASSERT_TRUE(MainForm->ProjectTree->MessfeldMenue->isVisible());
        const CQelDatei* before = NodeProject(Project());
        ASSERT_TRUE(before);

        // The old project's fields go between the workspace's word that they
        // go and its word that the project was let go.
        bool going = false;
        int turnsWhileGoing = 0;
        const int subscription = MainForm->Workspace.Subscribe([&](const CWorkspace::Event& event) {
            if (event.What == CWorkspace::Change::FieldsGoing && event.Project == before && !event.Field)
                going = true;
            if (event.What == CWorkspace::Change::ProjectFiles && event.Project == before)
                going = false;
        });
        const std::vector<int> percents = [&] {
            const StatusLineWatch watch(MainForm);
            const QPoint other = On(Project()->child(2));
            QTimer meanwhile;
            QObject::connect(&meanwhile, &QTimer::timeout, [&] {
                if (!going)
                    return;
                if (turnsWhileGoing++ == 0)
                    UserClick(Tree()->viewport(), other);
            });
            meanwhile.start(0);
            LeapingClock clock;
            SetClockSource(&clock);
            dialogs_.AnswerButton(MsgAnswer::Ok);
            QMenu* menu = MainForm->ProjectTree->MessfeldMenue;
            UserClick(menu, menu->actionGeometry(MainForm->ProjectTree->MMFD_Loeschen).center());
            QApplication::processEvents();
            SetClockSource(nullptr);
            EXPECT_TRUE(watch.Cut().empty()) << "cut: " << watch.Cut().front();
            return watch.Percents(Step("lese Daten", "reading data"));
        }();
        MainForm->Workspace.Unsubscribe(subscription);
        EXPECT_GT(turnsWhileGoing, 0) << "the window did not answer while the fields went";
        ASSERT_GE(percents.size(), 3u);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.front(), 10);
        EXPECT_GE(percents.back(), 90);
        EXPECT_EQ(StatusLineWatch(MainForm).Now(), "");

        const CQelDatei written(path_);
        ASSERT_EQ(static_cast<int>(written.Fields.size()), layer ? fields : fields - 1);
        EXPECT_EQ(Project()->childCount(), static_cast<int>(written.Fields.size()));
        EXPECT_EQ(NodeState(Project()), TreeNodeState::Loaded);
        if (layer)
            EXPECT_EQ(written.Fields[1]->Layers.size(), 2u);
        else
            EXPECT_EQ(written.Fields[1]->Name, "Wand 2");
        EXPECT_EQ(SelectedNode(Tree()), Project()) << "the click during the step was not held back";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, ProjectSteps, ::testing::Values(CTexts::German, CTexts::English),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == CTexts::German ? std::string("German") : std::string("English");
                         });

} // namespace
