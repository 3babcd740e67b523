// A project file that another program changes while the tree holds it: the
// tree's writes keep what the other program wrote, a change of a field both
// changed writes nothing and says so, and the commands of the popup menu act
// on the field the user clicked, found by its name.
#include "tests/mainwindow/TreeFixture.h"
#include "tests/support/FilesOpened.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/OtherUsers.h"
#include "tests/support/OutsideChange.h"
#include "tests/support/UserInput.h"
#include "views/FormatMessfeldForm.h"

#include "platform/Clock.h"
#include "platform/StepProgress.h"
#include "platform/FileIO.h"
#include "platform/StringGrid.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>

namespace {

class ProjectFileChanges : public TreeFixture {
protected:
    // One linked project of the given fields, its node filled from the file.
    QTreeWidgetItem* LinkedProject(const std::vector<std::string>& names)
    {
        path_ = MakeProject(ProjectDir + "/p.qel", names, 1);
        return ShownProject();
    }
    // The project file path_ linked, its node filled from the file and shown.
    QTreeWidgetItem* ShownProject()
    {
        Link(path_);
        Part->FillProjectTree(nullptr);
        Level1(0)->setExpanded(true);
        if (!Tree->isVisible())
            Tree->show();
        return Level1(0);
    }
    // Another program edits the file: it reads it, changes it and writes it.
    void EditFromOutside(const std::function<void(CQelDatei&)>& edit)
    {
        CQelDatei other(path_);
        edit(other);
        ASSERT_TRUE(other.Save());
    }
    // F2 on a node clicked first, the text typed into its editor, then Enter.
    void EditName(QTreeWidgetItem* node, const std::string& text)
    {
        UserClick(Tree->viewport(), Tree->visualItemRect(node).center());
        UserKey(Tree.get(), Qt::Key_F2);
        UserKey(Tree.get(), Qt::Key_A, Qt::ControlModifier);
        UserType(Tree.get(), text);
        UserKey(Tree.get(), Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    // A right click on a node, as the user's mouse gives it.
    void RightClick(QTreeWidgetItem* node)
    {
        UserClick(Tree->viewport(), Tree->visualItemRect(node).center(), Qt::RightButton);
        QCoreApplication::processEvents();
    }
    QTreeWidgetItem* NodeNamed(QTreeWidgetItem* project, const std::string& name) const
    {
        for (int i = 0; i < project->childCount(); ++i)
            if (Caption(project->child(i)) == name)
                return project->child(i);
        return nullptr;
    }
    static std::vector<std::string> NamesIn(const std::string& path)
    {
        std::vector<std::string> names;
        for (CMessfeld* field : CQelDatei(path).Fields)
            names.push_back(field->Name);
        return names;
    }
    // A field renamed in the tree after another program deleted its file,
    // read by the tree before or not.
    void RenameInDeletedFile(bool readBefore)
    {
        QTreeWidgetItem* project = LinkedProject({"A", "B"});
        if (readBefore)
            EditName(project->child(0), "A1");
        std::filesystem::remove(path_);
        Dialogs.Clear();
        EditName(NodeNamed(project, "B"), "B1");
        EXPECT_FALSE(FileExists(path_));
        ASSERT_EQ(Dialogs.Asked().size(), 1u);
        EXPECT_NE(Dialogs.Last().Text.find("no longer"), std::string::npos) << Dialogs.Last().Text;
        EXPECT_NE(Dialogs.Last().Text.find(path_), std::string::npos) << Dialogs.Last().Text;
        EXPECT_EQ(NodeNamed(project, "B1"), nullptr);
    }
    // "Eigensch./Formatieren" on the field shown: 7 typed into a value cell,
    // then between that and "Änderungen übernehmen" another program acts on
    // the file. Save is pressed up to twice while the dialog stays; each
    // press notes whether the dialog is still there and Save offered.
    struct FormatRun {
        std::vector<bool> open;
        std::vector<bool> offered;
    };
    FormatRun FormatSaveAfter(const std::function<void()>& outside)
    {
        QTreeWidgetItem* project = LinkedProject({"A", "B"});
        EXPECT_TRUE(Prepare(project->child(0)));
        Part->MMFD_OeffnenClick();
        EXPECT_NE(Workspace.CurrentMessfeld(), nullptr);
        FormatRun run;
        QTimer::singleShot(0, [&] {
            TFormatMessfeldForm* form = FormatMessfeldForm;
            ASSERT_NE(form, nullptr);
            ASSERT_NE(form->TablePreview, nullptr);
            TStringGrid* grid = form->TablePreview->Grid;
            UserDoubleClick(grid->viewport(), grid->CellRect(3, 3).center());
            UserKey(form, Qt::Key_A, Qt::ControlModifier);
            UserKey(form, Qt::Key_7);
            UserKey(form, Qt::Key_Return);
            outside();
            Dialogs.Clear();
            for (int attempt = 0; attempt < 2 && FormatMessfeldForm == form && form->isVisible(); ++attempt) {
                UserClick(form->Button_Save);
                QCoreApplication::processEvents();
                const bool stays = FormatMessfeldForm == form && form->isVisible();
                run.open.push_back(stays);
                run.offered.push_back(stays && form->Button_Save->isEnabled());
            }
            if (FormatMessfeldForm == form && form->isVisible())
                form->done(QDialog::Rejected);
        });
        Part->MMFD_Formatieren->trigger();
        CloseFormatMessfeldForm();
        return run;
    }
    std::string path_;
};

TEST_F(ProjectFileChanges, RenamingAFieldOfAProjectFileAnotherProgramDeletedSaysSoAndWritesNothing)
{
    RenameInDeletedFile(false);
}

TEST_F(ProjectFileChanges, RenamingAFieldOfAReadProjectFileAnotherProgramDeletedSaysSoAndWritesNothing)
{
    RenameInDeletedFile(true);
}

// The project file moved away by another program: the save says it is no
// longer there and writes nothing, as often as it is pressed.
TEST_F(ProjectFileChanges, AFormatSaveAfterTheFileWasMovedAwaySaysSoAndWritesNothing)
{
    std::string moved;
    std::string before;
    const FormatRun run = FormatSaveAfter([&] {
        moved = path_ + ".moved";
        before = ReadTestFile(path_);
        std::filesystem::rename(path_, moved);
    });
    EXPECT_FALSE(FileExists(path_));
    EXPECT_EQ(ReadTestFile(moved), before);
    ASSERT_EQ(run.open.size(), 2u);
    EXPECT_EQ(run.offered, (std::vector<bool>{true, true}));
    ASSERT_EQ(Dialogs.Asked().size(), 2u);
    for (const auto& asked : Dialogs.Asked())
        EXPECT_NE(asked.Text.find("no longer there"), std::string::npos) << asked.Text;
}

// The same field changed by another program: one message, the dialog goes
// with the field, and the file keeps the other program's change.
TEST_F(ProjectFileChanges, AFormatSaveRefusedOverAFieldAnotherProgramChangedClosesTheDialogWithOneMessage)
{
    const FormatRun run = FormatSaveAfter([&] { EditFromOutside([](CQelDatei& file) { file.Fields[0]->Location = "dort"; }); });
    EXPECT_EQ(run.open, (std::vector<bool>{false}));
    ASSERT_EQ(Dialogs.Asked().size(), 1u) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("Another program changed the project file"), std::string::npos) << Dialogs.Last().Text;
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Location, "dort");
    reread.Fields[0]->SelectLayer(0);
    EXPECT_DOUBLE_EQ(reread.Fields[0]->Values[1][1], 100);
}

// Three field headers changed and a field appended from outside between two
// renames in the tree: the second rename keeps all of it.
TEST_F(ProjectFileChanges, ARenameInTheTreeKeepsWhatAnotherProgramWroteIntoTheFile)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B", "C", "D"});
    EditName(project->child(0), "A1");
    ASSERT_EQ(NamesIn(path_), (std::vector<std::string>{"A1", "B", "C", "D"}));

    EditFromOutside([](CQelDatei& file) {
        for (std::size_t i = 0; i < 3; ++i)
            file.Fields[i]->Location = "Keller " + std::to_string(i);
        CMessfeld* added = NewField("E", 2, 1);
        ASSERT_TRUE(file.AddField(added));
    });
    Dialogs.Clear();
    EditName(NodeNamed(project, "D"), "D1");
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;

    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 5u);
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"A1", "B", "C", "D1", "E"}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reread.Fields[i]->Location, "Keller " + std::to_string(i)) << i;
    // The tree shows the file's fields, the appended one among them.
    ASSERT_EQ(project->childCount(), 5);
    EXPECT_EQ(Caption(project->child(3)), "D1");
    EXPECT_EQ(Caption(project->child(4)), "E");
}

// Another program renames a field between two renames in the tree: the
// second rename takes that in as it is committed, and the tree shows both
// names, the one typed in its node and the other program's in its place.
TEST_F(ProjectFileChanges, ARenameThatTakesInAnotherProgramsRenameShowsBothNames)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B", "C", "D"});
    EditName(project->child(0), "A1");
    EditFromOutside([](CQelDatei& file) { file.Fields[2]->Name = "Z"; });
    Dialogs.Clear();
    EditName(NodeNamed(project, "B"), "B1");
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    const std::vector<std::string> names{"A1", "B1", "Z", "D"};
    EXPECT_EQ(NamesIn(path_), names);
    std::vector<std::string> captions;
    for (int i = 0; i < project->childCount(); ++i)
        captions.push_back(Caption(project->child(i)));
    EXPECT_EQ(captions, names);
}

// A change not yet saved (as an open table holds one) to a field that the
// other program changed as well gives way to the file's, with a word, and the
// rename then acts on the field as the file holds it.
TEST_F(ProjectFileChanges, AnUnsavedChangeToAFieldAnotherProgramChangedGivesWayWithAWord)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    QTreeWidgetItem* b = project->child(1);
    ASSERT_TRUE(Prepare(b));
    CMessfeld* edited = NodeProject(project)->Fields[1];
    edited->Location = "hier";
    edited->Modified = true;
    EditFromOutside([](CQelDatei& file) { file.Fields[1]->Location = "dort"; });
    Dialogs.Clear();
    EditName(b, "B1");
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find("changed without saving"), std::string::npos) << Dialogs.Last().Text;
    EXPECT_NE(Dialogs.Last().Text.find("\"B\""), std::string::npos) << Dialogs.Last().Text;
    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[1]->Name, "B1");
    EXPECT_EQ(reread.Fields[1]->Location, "dort");
    EXPECT_EQ(Caption(project->child(1)), "B1");
}

// With the first field removed by another program, a right click on the
// node "Wand 2" and "Löschen" delete "Wand 2": the question names it.
TEST_F(ProjectFileChanges, DeleteFromThePopupActsOnTheFieldTheUserClicked)
{
    QTreeWidgetItem* project = LinkedProject({"Wand 1", "Wand 2", "Wand 3"});
    EditFromOutside([](CQelDatei& file) { ASSERT_TRUE(file.DeleteField("Wand 1")); });
    QTreeWidgetItem* wand2 = project->child(1);
    RightClick(wand2);
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    // The node clicked stays the node of "Wand 2", highlighted.
    EXPECT_EQ(SelectedNode(Tree.get()), wand2);
    EXPECT_EQ(Caption(wand2), "Wand 2");

    Dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(Part->MessfeldMenue, Part->MessfeldMenue->actionGeometry(Part->MMFD_Loeschen).center());
    QCoreApplication::processEvents();
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_NE(Dialogs.Asked().front().Text.find("Wand 2"), std::string::npos) << Dialogs.Asked().front().Text;
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"Wand 3"}));
}

// A file with two fields named "Wall" (as another program may write it): a
// right click on the second, "Löschen", OK delete the second, whatever its
// name.
TEST_F(ProjectFileChanges, DeleteFromThePopupActsOnTheClickedOneOfTwoFieldsOfOneName)
{
    path_ = ProjectDir + "/p.qel";
    {
        CQelDatei file(path_);
        ASSERT_TRUE(file.AddField(NewField("Wall", 2, 1)));
        ASSERT_TRUE(file.AddField(NewField("Other", 2, 1)));
        ASSERT_TRUE(file.AddField(NewField("End", 2, 1)));
        file.Fields[0]->Location = "first";
        file.Fields[1]->Name = "Wall";
        file.Fields[1]->Location = "second";
        ASSERT_TRUE(file.Save());
    }
    QTreeWidgetItem* project = ShownProject();
    RightClick(project->child(1));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    Dialogs.AnswerButton(MsgAnswer::Ok);
    UserClick(Part->MessfeldMenue, Part->MessfeldMenue->actionGeometry(Part->MMFD_Loeschen).center());
    QCoreApplication::processEvents();

    CQelDatei reread(path_);
    ASSERT_EQ(reread.Fields.size(), 2u);
    EXPECT_EQ(reread.Fields[0]->Name, "Wall");
    EXPECT_EQ(reread.Fields[0]->Location, "first");
    EXPECT_EQ(reread.Fields[1]->Name, "End");
}

// While the prompt for a new empty field shows, another program appends a
// field of the name the new one would get: the new field takes the next free
// name beside it.
TEST_F(ProjectFileChanges, ANewEmptyFieldNeverTakesANameTheFileGainedWhileAsked)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    Select(project);
    const std::string kind = Optionen->GetText(5049);
    Prompts.push_back([&](TControlBox& box) {
        EditFromOutside([&](CQelDatei& file) { ASSERT_TRUE(file.AddField(NewField(kind, 2, 1))); });
        box.AuswahlInput->setCurrentIndex(2);
        return 1;
    });
    AnswerInput("4 * 5 * 2", 1);
    Answer(2);
    Part->PRJ_emptyMFClick();
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"A", kind, kind + "(1)"}));
    ASSERT_EQ(project->childCount(), 3);
    EXPECT_EQ(Caption(project->child(2)), kind + "(1)");
}

// After the tree's own save, a right click checks the file by its bytes once
// the file system's time step is over, and from then on by its size and time
// alone: a big project is not read whole at every click. A change another
// program makes afterwards is still taken in.
TEST_F(ProjectFileChanges, AfterItsOwnSaveTheTreeReadsTheFileOnceMoreAndThenNoLonger)
{
    ManualClock clock;
    SetClockSource(&clock);
    const std::shared_ptr<void> restore(nullptr, [](void*) { SetClockSource(nullptr); });
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    EditName(project->child(0), "A1");
    ASSERT_EQ(NamesIn(path_), (std::vector<std::string>{"A1", "B"}));
    clock.Advance(3000);
    // Read after each click: the kernel reports repeated openings of a file
    // as one until they are read.
    const FilesOpened opened(ProjectDir);
    RightClick(project->child(1));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    EXPECT_LE(opened.Count("p.qel"), 1);
    long reads = 0;
    for (int click = 0; click < 3; ++click) {
        UserKey(Part->MessfeldMenue, Qt::Key_Escape);
        RightClick(project->child(click % 2));
        ASSERT_TRUE(Part->MessfeldMenue->isVisible());
        reads += opened.Count("p.qel");
    }
    EXPECT_EQ(reads, 0);

    EditFromOutside([](CQelDatei& file) { ASSERT_TRUE(file.AddField(NewField("C", 2, 1))); });
    UserKey(Part->MessfeldMenue, Qt::Key_Escape);
    RightClick(project->child(1));
    ASSERT_EQ(project->childCount(), 3);
    EXPECT_EQ(Caption(project->child(2)), "C");
}

// Another program rewrites a field's text in place three seconds after a
// rename in the tree, keeps the file's size and puts its modification time
// back: the next rename keeps what it wrote.
TEST_F(ProjectFileChanges, ARenameKeepsAChangeAnotherProgramHidBehindTheFilesOldTime)
{
    ManualClock clock;
    SetClockSource(&clock);
    const std::shared_ptr<void> restore(nullptr, [](void*) { SetClockSource(nullptr); });
    path_ = ProjectDir + "/p.qel";
    {
        CQelDatei file(path_);
        for (const char* name : {"WallA", "Floor", "Attic"})
            ASSERT_TRUE(file.AddField(NewField(name, 2, 1)));
        file.Fields[2]->Location = "Roof";
        ASSERT_TRUE(file.Save());
    }
    QTreeWidgetItem* project = ShownProject();
    EditName(NodeNamed(project, "WallA"), "WallB");
    clock.Advance(3000);
    RightClick(NodeNamed(project, "Floor"));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    UserKey(Part->MessfeldMenue, Qt::Key_Escape);

    RewriteInPlaceKeepingTime(path_, "Roof", "Roog");
    Dialogs.Clear();
    EditName(NodeNamed(project, "Floor"), "FloorC");
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    CQelDatei reread(path_);
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"WallB", "FloorC", "Attic"}));
    ASSERT_EQ(reread.Fields.size(), 3u);
    EXPECT_EQ(reread.Fields[2]->Location, "Roog");
}

// After its own save the tree knows the file it wrote without reading it
// back: the commands that follow at once open it no more, a second save in
// a row and one after the project was read again say nothing of another
// program.
TEST_F(ProjectFileChanges, AfterItsOwnSaveTheNextCommandsDoNotReadTheFile)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    EditName(project->child(0), "A1");
    const FilesOpened opened(ProjectDir);
    RightClick(project->child(1));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    UserKey(Part->MessfeldMenue, Qt::Key_Escape);
    EXPECT_EQ(opened.Count("p.qel"), 0);
    Dialogs.Clear();
    EditName(project->child(1), "B1");
    RightClick(project->child(0));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    UserKey(Part->MessfeldMenue, Qt::Key_Escape);
    EXPECT_EQ(opened.Count("p.qel"), 0);
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;

    // Read again from the file (the tree filled anew), then saved.
    Part->FillProjectTree(nullptr);
    project = Level1(0);
    project->setExpanded(true);
    EditName(NodeNamed(project, "A1"), "A2");
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"A2", "B1"}));
}

// A project folder and file of user A that A's access lists share with user
// B: B's rename of a field leaves the file A's, with its list and
// permissions, and A's and B's renames that follow go through without a
// word. After each of them the next command knows the file without reading
// it, B's write into A's file as well.
TEST_F(ProjectFileChanges, ARenameByAUserTheAccessListNamesLeavesTheFileItsOwnersAndShared)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "other users need root";
    constexpr uid_t a = 4001, b = 4002;
    QTreeWidgetItem* project = LinkedProject({"WallA", "Floor"});
    ASSERT_EQ(::chmod(Tmp.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(ProjectDir.c_str(), a, a), 0);
    ASSERT_EQ(::chmod(ProjectDir.c_str(), 0750), 0);
    ASSERT_EQ(::chown(path_.c_str(), a, a), 0);
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    if (!AddToAccessList(ProjectDir, "u:4002:rwx") || !AddToAccessList(path_, "u:4002:rw"))
        GTEST_SKIP() << "no access lists on this file system";
    struct stat shared {};
    ASSERT_EQ(::stat(path_.c_str(), &shared), 0);
    const std::string list = AccessListOf(path_);
    ASSERT_FALSE(list.empty());

    Dialogs.Clear();
    struct Step {
        uid_t user;
        const char* field;
        const char* name;
    };
    for (const Step& step : {Step{b, "WallA", "WallB"}, Step{a, "Floor", "FloorC"}, Step{b, "WallB", "WallD"}}) {
        SCOPED_TRACE(step.name);
        {
            const ActingAs user(step.user, step.user);
            EditName(NodeNamed(project, step.field), step.name);
        }
        EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
        struct stat now {};
        ASSERT_EQ(::stat(path_.c_str(), &now), 0);
        EXPECT_EQ(now.st_uid, a);
        EXPECT_EQ(now.st_gid, a);
        EXPECT_EQ(now.st_mode, shared.st_mode);
        EXPECT_EQ(AccessListOf(path_), list);
        const FilesOpened opened(ProjectDir);
        RightClick(NodeNamed(project, step.name));
        ASSERT_TRUE(Part->MessfeldMenue->isVisible());
        UserKey(Part->MessfeldMenue, Qt::Key_Escape);
        EXPECT_EQ(opened.Count("p.qel"), 0);
    }
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"WallD", "FloorC"}));
    EXPECT_TRUE(std::filesystem::is_empty(ProjectDir) || std::distance(std::filesystem::directory_iterator(ProjectDir), {}) == 1)
        << "nothing left beside the file";
}

// A project read whole from the tree, at the first right click on one of
// its fields and again after another program changed it: the window answers
// meanwhile and the step shows how far the reading is, rising, under the
// file's name (the main window puts it in its status line); the node keeps
// its caption.
TEST_F(ProjectFileChanges, ReadingAProjectFromTheTreeShowsHowFarItIs)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("Wand " + std::to_string(i));
    QTreeWidgetItem* project = LinkedProject(names);
    const std::string caption = Caption(project);
    std::vector<std::string> shown;
    std::vector<std::string> captions;
    StepProgress::SetDisplay([&](const std::string& what, int percent) {
        shown.push_back(what.empty() ? what : what + " " + std::to_string(percent) + " %");
        captions.push_back(Caption(project));
    });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    const std::string reading = "p.qel - " + Optionen->GetText(2009) + " ";
    auto expectProgressShown = [&] {
        std::vector<int> percents;
        for (const std::string& seen : shown)
            if (seen.rfind(reading, 0) == 0)
                percents.push_back(std::stoi(seen.substr(reading.size())));
        ASSERT_GE(percents.size(), 3u) << "texts seen: " << shown.size();
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_LT(percents.front(), 50);
        EXPECT_EQ(shown.back(), "") << "the step ends";
        for (const std::string& seen : captions)
            EXPECT_EQ(seen, caption);
        shown.clear();
        captions.clear();
    };
    LeapingClock clock;
    SetClockSource(&clock);
    const std::shared_ptr<void> restore(nullptr, [](void*) { SetClockSource(nullptr); });
    RightClick(project->child(1));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    expectProgressShown();

    UserKey(Part->MessfeldMenue, Qt::Key_Escape);
    EditFromOutside([](CQelDatei& file) { file.Fields[0]->Location = "Keller"; });
    RightClick(project->child(1));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    expectProgressShown();
    EXPECT_EQ(NodeProject(project)->Fields[0]->Location, "Keller");
}

// Another program renames what the tree lists (both fields, or the layer of
// the first field), and the user right-clicks the first field's node or its
// layer's, the project read before or only listed: a field that went is
// named as gone and the tree shows the file's fields; a layer that went
// leaves its field chosen, with its menu.
TEST_F(ProjectFileChanges, ARightClickOnANodeAnotherProgramRenamedAwayNamesWhatWentOrKeepsItsField)
{
    struct Case {
        const char* name;
        bool readBefore;
        bool onLayer;
    };
    for (const Case c : {Case{"listed only", false, false}, Case{"read before", true, false},
                         Case{"a layer of a read field", true, true}}) {
        SCOPED_TRACE(c.name);
        QTreeWidgetItem* project = LinkedProject({"Wall", "P"});
        if (c.readBefore) {
            ASSERT_TRUE(Prepare(project->child(0)));
            project->child(0)->setExpanded(true);
        }
        EditFromOutside([&c](CQelDatei& file) {
            if (c.onLayer) {
                file.Fields[0]->Layers[0]->QuantityName = "Neu";
            } else {
                file.Fields[0]->Name = "Wand";
                file.Fields[1]->Name = "Boden";
            }
        });
        Dialogs.Clear();
        RightClick(c.onLayer ? project->child(0)->child(0) : project->child(0));
        if (c.onLayer) {
            EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
            EXPECT_TRUE(Part->MessfeldMenue->isVisible());
            EXPECT_EQ(SelectedNode(Tree.get()), project->child(0));
            ASSERT_EQ(project->child(0)->childCount(), 1);
            EXPECT_EQ(Caption(project->child(0)->child(0)), "Neu");
            UserKey(Part->MessfeldMenue, Qt::Key_Escape);
        } else {
            ASSERT_EQ(Dialogs.Asked().size(), 1u);
            EXPECT_NE(Dialogs.Last().Text.find("\"Wall\" is no longer in the project file"), std::string::npos)
                << Dialogs.Last().Text;
            EXPECT_FALSE(Part->MessfeldMenue->isVisible());
            ASSERT_EQ(project->childCount(), 2);
            EXPECT_EQ(Caption(project->child(0)), "Wand");
            EXPECT_EQ(Caption(project->child(1)), "Boden");
        }
        QCoreApplication::processEvents();
        Optionen->ProjectFileList.Clear();
        Part->FillProjectTree(nullptr);
        std::filesystem::remove(path_);
    }
}

// A file whose index names its fields otherwise than their blocks do (as
// another program may write it): listed by the index, the fields keep their
// nodes when the file is read by a right click, which opens the menu of the
// field clicked; the nodes then show the fields' own names.
TEST_F(ProjectFileChanges, AFileWhoseIndexNamesDifferFromItsBlocksIsReadWithoutAWordOfAnotherProgram)
{
    path_ = MakeProject(ProjectDir + "/two.qel", {"Wall", "P"}, 1);
    std::string text;
    ASSERT_TRUE(ReadWholeFile(path_, text));
    const std::size_t index = text.find("\r\n") + 2;
    ASSERT_EQ(text.compare(index, 5, "Wall|"), 0);
    text.replace(index, 4, "A");
    const std::size_t second = text.find("|P|", index);
    ASSERT_NE(second, std::string::npos);
    text.replace(second + 1, 1, "B");
    WriteTestFile(path_, text);
    QTreeWidgetItem* project = ShownProject();
    ASSERT_EQ(project->childCount(), 2);
    ASSERT_EQ(Caption(project->child(0)), "A");
    QTreeWidgetItem* first = project->child(0);

    Dialogs.Clear();
    RightClick(first);
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    EXPECT_EQ(SelectedNode(Tree.get()), first);
    ASSERT_NE(Workspace.SelectedMessfeld(), nullptr);
    EXPECT_EQ(Workspace.SelectedMessfeld()->Name, "Wall");
    ASSERT_EQ(project->childCount(), 2);
    EXPECT_EQ(Caption(project->child(0)), "Wall");
    EXPECT_EQ(Caption(project->child(1)), "P");
    UserKey(Part->MessfeldMenue, Qt::Key_Escape);
}

// A field removed by another program after the menu came up: the command
// refuses with a message and deletes nothing.
TEST_F(ProjectFileChanges, DeleteOfAFieldThatIsNoLongerThereIsRefusedWithAMessage)
{
    QTreeWidgetItem* project = LinkedProject({"Wand 1", "Wand 2", "Wand 3"});
    RightClick(project->child(0));
    ASSERT_TRUE(Part->MessfeldMenue->isVisible());
    EditFromOutside([](CQelDatei& file) { ASSERT_TRUE(file.DeleteField("Wand 1")); });
    Dialogs.Clear();
    UserClick(Part->MessfeldMenue, Part->MessfeldMenue->actionGeometry(Part->MMFD_Loeschen).center());
    QCoreApplication::processEvents();
    ASSERT_EQ(Dialogs.Asked().size(), 1u) << Dialogs.Asked().front().Text;
    EXPECT_NE(Dialogs.Last().Text.find("\"Wand 1\" is no longer in the project file"), std::string::npos)
        << Dialogs.Last().Text;
    EXPECT_EQ(NamesIn(path_), (std::vector<std::string>{"Wand 2", "Wand 3"}));
    ASSERT_EQ(project->childCount(), 2) << Caption(project->child(0));
    EXPECT_EQ(Caption(project->child(0)), "Wand 2");
}

} // namespace

namespace {

// A project file linked itself and listed in a linked folder: renamed at its
// own link, it is followed by its node in the folder, whose field is then
// renamed in the file's new name without a word about another program.
TEST_F(ProjectFileChanges, AProjectFileRenamedAtOneNodeIsFollowedByItsOtherNode)
{
    const std::string folder = ProjectDir + "/dir";
    ForceDirectories(folder);
    path_ = MakeProject(folder + "/p.qel", {"A", "B"}, 1);
    Link(folder);
    Link(path_);
    Part->FillProjectTree(nullptr);
    Tree->show();
    EditName(Level1(1), "q");
    const std::string moved = folder + "/q.qel";
    ASSERT_TRUE(FileExists(moved));
    EXPECT_EQ(Optionen->ProjectFileList[1], moved);
    QTreeWidgetItem* listed = Level1(0)->child(0);
    EXPECT_EQ(Caption(listed), "q.qel");

    Dialogs.Clear();
    Level1(0)->setExpanded(true);
    listed->setExpanded(true);
    ASSERT_EQ(listed->childCount(), 2);
    EditName(listed->child(0), "A1");
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    EXPECT_EQ(NamesIn(moved), (std::vector<std::string>{"A1", "B"}));
    EXPECT_FALSE(FileExists(path_));
}

// A project renamed in the tree onto the name of a file that is there is
// refused, and the user is told which file, the name and the system's reason.
TEST_F(ProjectFileChanges, ARenameOntoAnExistingNameIsRefusedWithTheSystemsReason)
{
    QTreeWidgetItem* project = LinkedProject({"A"});
    WriteTestFile(ProjectDir + "/Other.qel", "322 0\r\n");
    Dialogs.Clear();
    EditName(project, "Other.qel");
    EXPECT_EQ(ReadTestFile(ProjectDir + "/Other.qel"), "322 0\r\n");
    EXPECT_TRUE(FileExists(path_));
    EXPECT_EQ(Caption(project), "p.qel");
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Last().Text,
              "The project file could not be renamed:\r\n" + path_ + "\r\n-> Other.qel\r\n" + SystemErrorText(EEXIST));
}

// A field of the device-data view stays shown when the project tree writes
// the same file (a rename of another field there) and the view then reads
// its copy again for the next command.
TEST_F(ProjectFileChanges, AShownFieldOfTheDeviceViewStaysWhenTheProjectTreeWritesItsFile)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    CQelDatei device(path_);
    DeviceFile = &device;
    QTreeWidgetItem* root = AddTreeNode(DeviceTree.get(), nullptr, "device", TreeNodeKind::DeviceFile);
    SetNodeDeviceFile(root, &device);
    AddTreeNode(DeviceTree.get(), root, "A", TreeNodeKind::Field);
    AddTreeNode(DeviceTree.get(), root, "B", TreeNodeKind::Field);
    CMessfeld* shown = device.Fields[0];
    Workspace.OpenFieldsOf(&device);
    Workspace.ShowField(shown);
    Workspace.ShowFieldAt(root->child(0));

    EditName(project->child(1), "B1");
    ASSERT_EQ(NamesIn(path_), (std::vector<std::string>{"A", "B1"}));
    Calls.clear();
    Dialogs.Clear();
    ASSERT_TRUE(Prepare(root->child(0)));
    EXPECT_EQ(Workspace.CurrentMessfeld(), shown);
    EXPECT_TRUE(std::find(Calls.begin(), Calls.end(), "close") == Calls.end());
    EXPECT_TRUE(Dialogs.Asked().empty()) << Dialogs.Last().Text;
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(Caption(root->child(1)), "B1");
    EXPECT_EQ(Workspace.SelectedProjectFile(), &device);
}

// With a field shown and the selection let go (as a drop into the tree
// leaves it), "Eigensch./Formatieren" acts on the field shown.
TEST_F(ProjectFileChanges, FormattingWithNoFieldChosenActsOnTheFieldShown)
{
    QTreeWidgetItem* project = LinkedProject({"A", "B"});
    ASSERT_TRUE(Prepare(project->child(1)));
    Part->MMFD_OeffnenClick();
    CMessfeld* shown = Workspace.CurrentMessfeld();
    ASSERT_NE(shown, nullptr);
    Workspace.SelectField(nullptr);
    SelectNode(Tree.get(), nullptr);
    CMessfeld* formatted = nullptr;
    Part->RunFormatDialog = [&](TFormatMessfeldForm& form) { formatted = form.Messfeld; };
    Part->MMFD_Formatieren->trigger();
    EXPECT_EQ(formatted, shown);
    CloseFormatMessfeldForm();
}

} // namespace

namespace {

// A linked folder handed over by someone else: a project file there that is
// a link out of the folder (to a private file of the user) is not listed, so
// nothing reads or writes it; a link to a file inside the folder is. A
// linked file opened by its own name stays followed.
TEST_F(ProjectFileChanges, ALinkOutOfALinkedFolderIsNotListedAndItsTargetStaysUntouched)
{
    const std::string folder = ProjectDir + "/handed";
    const std::string privateFile = MakeProject(ProjectDir + "/private.qel", {"Geheim"});
    ForceDirectories(folder);
    MakeProject(folder + "/a.qel", {"A"});
    std::filesystem::create_symlink(privateFile, folder + "/out.qel");
    std::filesystem::create_symlink(folder + "/a.qel", folder + "/same.qel");
    const std::string before = ReadTestFile(privateFile);
    Link(folder);
    Link(folder + "/out.qel");
    Part->FillProjectTree(nullptr);
    ASSERT_EQ(Root()->childCount(), 2);
    QTreeWidgetItem* handed = Level1(0);
    std::vector<std::string> listed;
    for (int i = 0; i < handed->childCount(); ++i)
        listed.push_back(Caption(handed->child(i)));
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"a.qel", "same.qel"}));
    EXPECT_EQ(ReadTestFile(privateFile), before);
    EXPECT_EQ(Caption(Level1(1)), "out.qel");
    EXPECT_EQ(Level1(1)->childCount(), 1);
}

} // namespace

namespace {

// A project made in the tree and removed by another program: a new empty
// field in it says the file is gone and makes no file.
TEST_F(ProjectFileChanges, ANewProjectAnotherProgramRemovedIsNotMadeAnewByANewField)
{
    ForceDirectories(ProjectDir + "/dir");
    MakeProject(ProjectDir + "/dir/a.qel", {"A"});
    Link(ProjectDir + "/dir");
    Part->FillProjectTree(nullptr);
    Select(Level1(0)->child(0));
    Part->PRJ_NewClick();
    const std::string made = ProjectDir + "/dir/new_project.qel";
    ASSERT_TRUE(FileExists(made));
    ASSERT_EQ(Level1(0)->childCount(), 2);
    std::filesystem::remove(made);
    Select(Level1(0)->child(1));
    Prompts.push_back([](TControlBox& box) {
        box.AuswahlInput->setCurrentIndex(0);
        return 1;
    });
    AnswerInput("4 * 5", 1);
    Answer(2);
    Dialogs.Clear();
    Part->PRJ_emptyMFClick();
    EXPECT_FALSE(FileExists(made));
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_NE(Dialogs.Last().Text.find("no longer there"), std::string::npos) << Dialogs.Last().Text;
}

} // namespace
