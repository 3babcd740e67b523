// The reports tree: which folders are reports, their order and numbering,
// creating and deleting reports and choosing another report folder.
#include "tests/reports/ReportPartFixture.h"

#include "platform/Files.h"
#include "platform/WidgetText.h"
#include "reports/Report.h"
#include "reports/ReportTextIds.h"
#include "tests/support/FullDisk.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using ReportTree = ReportPartTest;

// Runs the tree from listing through to making a report. Misc is left out because it has no
// root.rpt, and the order ignores case: by plain character codes report0005_x would come last,
// here it stands between 0003 and 0010. The new report takes the highest number plus one, 10 + 1 =
// 0011, and leaves the gaps at 0001 or 0004 unfilled.
TEST_F(ReportTree, ListsFoldersWithAnIndexInCaseInsensitiveOrderAndNumbersTheNext)
{
    WriteReport("Report0003_a", {{}});
    WriteReport("Report0010_b", {{}});
    WriteReport("report0005_x", {{}});
    WriteReport("Notes_x", {{}});
    ForceDirectories(Reports + "/Misc");
    Part->FillReportsTree();
    EXPECT_EQ(ChildTexts(), (std::vector<std::string>{"Notes_x", "Report0003_a", "report0005_x", "Report0010_b"}));
    EXPECT_EQ(GetNodeText(Part->Reports_TreeView->topLevelItem(0)), Reports);
    EXPECT_EQ(Node("Report0003_a")->data(0, CReportPart::NodePathRole).toString().toStdString(), Reports + "/Report0003_a");
    // Notes_x is listed as a report although its name carries no number; -1 keeps it below every
    // real number.
    EXPECT_EQ(ReportFolderNumber("Notes_x"), -1);

    Select("Report0003_a");
    // One button serves both commands; its tag follows the selection and decides what the next
    // click does.
    EXPECT_EQ(GetTag(Part->Button_NewDeleteReport), CReportPart::DeleteReportTag);
    Select("");
    ASSERT_EQ(GetTag(Part->Button_NewDeleteReport), CReportPart::NewReportTag);
    Part->Button_NewDeleteReportClick();
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_EQ(Part->CurrentReport->Folder, Reports + "/Report0011_");
    EXPECT_TRUE(FileExists(Reports + "/Report0011_/root.rpt"));
    // Creating a report already saves it, so it starts out unmodified with its root.rpt on disk.
    EXPECT_FALSE(Part->CurrentReport->Modified);
    EXPECT_EQ(Mode, 3);
    EXPECT_EQ(GetCaption(Part->Label_ReportNumber), "0011");
    // With a report open, the button is off: neither a new report nor a deletion can start until
    // it is closed.
    EXPECT_FALSE(Part->Button_NewDeleteReport->isEnabled());
    // The new report's node is the marked selection.
    QTreeWidgetItem* open = Node("Report0011_");
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->data(0, CReportPart::NodeImageRole).toInt(), CReportPart::OpenReportImage);
    EXPECT_EQ(Part->Reports_TreeView->currentItem(), open);
    // The user sees the folders and which report is open.
    const auto picture = [](const QTreeWidgetItem* node) { return node->icon(0).pixmap(16, 16).toImage(); };
    const QTreeWidgetItem* root = Part->Reports_TreeView->topLevelItem(0);
    EXPECT_FALSE(root->icon(0).isNull());
    EXPECT_FALSE(Node("Notes_x")->icon(0).isNull());
    EXPECT_EQ(picture(Node("Notes_x")), picture(root));
    EXPECT_NE(picture(open), picture(Node("Notes_x")));
}

// Each case gets its own folder, so the numbering starts afresh. An empty folder gives 0001. After
// 9999 the next number would need a fifth digit, so no report is made and nothing is said. A
// missing report folder does give a message.
TEST_F(ReportTree, NewReportNumbersFromOneStopsAtTheEndAndSaysWhenTheFolderCannotBeMade)
{
    struct Case {
        const char* name;
        std::vector<std::string> existing;
        bool folderMissing;
        std::string expectedFolder; // empty: no report
        bool message;
    };
    const Case cases[] = {
        {"first ever", {}, false, "Report0001_", false},
        {"none beyond 9999", {"Report9999_z"}, false, "", false},
        {"report folder missing", {}, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = Tmp / c.name;
        ForceDirectories(folder);
        // The folder "gone" is never created, so making a report below it must fail, and the
        // parent isn't made along the way.
        Optionen->ReportFolder = c.folderMissing ? folder + "/gone" : folder;
        for (const std::string& name : c.existing)
            WriteReport(folder + "/" + name, {{}});
        Part->FillReportsTree();
        // Messages of the case before are dropped, so the count below belongs to this click alone.
        Dialogs.Clear();
        Select("");
        Part->Button_NewDeleteReportClick();
        if (c.expectedFolder.empty()) {
            EXPECT_FALSE(Part->CurrentReport);
        } else {
            ASSERT_TRUE(Part->CurrentReport);
            EXPECT_EQ(Part->CurrentReport->Folder, folder + "/" + c.expectedFolder);
            // The next case needs the start state again, as no new report can be made while one is
            // open.
            Part->Button_CloseReportClick(nullptr);
        }
        if (c.message) {
            ASSERT_EQ(Dialogs.Asked().size(), 1u);
            // The message names the report's full path: with nothing to list, the number tried is
            // 0001. The system's own error text follows on a line of its own.
            EXPECT_EQ(Dialogs.Last().Text, Text(1725) + folder + "/gone/Report0001_\r\nNo such file or directory\r\n");
            EXPECT_EQ(Dialogs.Last().Caption, Text(1726));
        } else {
            EXPECT_TRUE(Dialogs.Asked().empty());
        }
    }
}

// A new report whose first save failed (the disk full) and that the user
// then closed without saving: once space is free, the next new report is
// made and saved under the same number. An empty numbered folder that an
// earlier run left is taken again.
TEST_F(ReportTree, ANewReportWhoseFirstSaveFailedDoesNotBlockTheNext)
{
    // The report folder lies on a disk without free space, so the first save fails for real.
    FullDisk disk;
    if (!disk.Available())
        GTEST_SKIP() << "a full disk is made only by root";
    const std::string reports = disk.Path();
    Optionen->ReportFolder = reports;
    Part->FillReportsTree();
    // The clicks are sent to the widget as a user's would be, which needs the window shown and
    // large enough for the button to be within it.
    auto click = [](QWidget* button) {
        button->window()->resize(1200, 900);
        button->window()->show();
        UserClick(button);
    };
    Select("");
    click(Part->Button_NewDeleteReport);
    EXPECT_EQ(Messages(), std::vector<std::string>{Text(1725) + reports + "/Report0001_\r\nNo space left on device\r\n"});
    // The report stays open in memory although its save failed, while the folder made for it is
    // gone again, so number 0001 isn't used up.
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_FALSE(DirectoryExists(reports + "/Report0001_"));
    // Not offered for import as a report from elsewhere: only the save.
    Answer(2);
    click(Part->Button_CloseReport);
    ASSERT_FALSE(Part->CurrentReport);
    // Exactly one question comes on closing, whether to save.
    EXPECT_EQ(Prompts, std::vector<std::string>{Text(ReportTextId::AskSave)});

    disk.Free();
    // In the first round 0001 is free again. The line at the end of the loop then leaves an empty
    // Report0002_ folder, so the second round meets a folder that exists but holds no report, and
    // must use it instead of failing or going on to 0003.
    for (const char* next : {"Report0001_", "Report0002_"}) {
        SCOPED_TRACE(next);
        Select("");
        click(Part->Button_NewDeleteReport);
        ASSERT_TRUE(Part->CurrentReport);
        EXPECT_EQ(Part->CurrentReport->Folder, reports + "/" + next);
        EXPECT_TRUE(FileExists(reports + "/" + next + "/root.rpt"));
        click(Part->Button_CloseReport);
        ForceDirectories(reports + "/Report0002_");
    }
    // The one message is still that of the full disk; neither of the later reports added another.
    EXPECT_EQ(Messages().size(), 1u) << Messages().back();
    EXPECT_EQ(ChildTexts(), (std::vector<std::string>{"Report0001_", "Report0002_"}));
}

// Goes through deletion refused, confirmed, tried on the open report, and confirmed for a report
// without foreign files. Report a holds notes.doc, which isn't the report's own, so its folder
// outlives the deletion; b holds only report files, so its folder goes too.
TEST_F(ReportTree, DeleteAsksAndRemovesOnlyTheReportsOwnFilesNeverTheOpenReport)
{
    const std::string a = WriteReport("Report0003_a", {{}});
    WriteTestFile(a + "/resource0001.txt", "line\r\n");
    WriteTestFile(a + "/notes.doc", "mine");
    const std::string b = WriteReport("Report0004_b", {{}});
    WriteTestFile(b + "/resource0001.bmp", "BM");
    Part->FillReportsTree();

    Select("Report0003_a");
    Dialogs.AnswerButton(MsgAnswer::No);
    Part->Button_NewDeleteReportClick();
    EXPECT_EQ(Dialogs.Last().Text, Text(1727));
    EXPECT_EQ(Dialogs.Last().Caption, Text(1724));
    // The answer No leaves the index file, and with it the report, in place.
    EXPECT_TRUE(FileExists(a + "/root.rpt"));

    Dialogs.AnswerButton(MsgAnswer::Yes);
    Part->Button_NewDeleteReportClick();
    EXPECT_FALSE(FileExists(a + "/root.rpt"));
    EXPECT_FALSE(FileExists(a + "/resource0001.txt"));
    EXPECT_EQ(ReadTestFile(a + "/notes.doc"), "mine") << "a file of the user's stays";
    // The folder of report a is still on disk because of notes.doc, but without root.rpt it no
    // longer counts as a report.
    EXPECT_EQ(ChildTexts(), std::vector<std::string>{"Report0004_b"});

    // The open report is not deleted, and nothing is asked.
    ASSERT_TRUE(Part->OpenReport(b));
    Part->FillReportsTree();
    Select("Report0004_b");
    // Deleting is offered in start mode only; the command itself refuses too.
    SetTag(Part->Button_NewDeleteReport, CReportPart::DeleteReportTag);
    // The tag was set by hand to get past the button's own state. An unchanged number of questions
    // shows that the command stops before asking, not merely that the answer was no.
    const std::size_t asked = Dialogs.Asked().size();
    Part->Button_NewDeleteReportClick();
    EXPECT_EQ(Dialogs.Asked().size(), asked);
    EXPECT_TRUE(FileExists(b + "/root.rpt"));
    Part->Button_CloseReportClick(nullptr);

    // Closed, it goes completely.
    Select("Report0004_b");
    Dialogs.AnswerButton(MsgAnswer::Yes);
    Part->Button_NewDeleteReportClick();
    // Nothing but the report's own files was in this folder, so the folder itself is removed as
    // well.
    EXPECT_FALSE(DirectoryExists(b));
    EXPECT_TRUE(ChildTexts().empty());
}

// The question comes up three times: button 1 chooses a folder and asks again, button 2 accepts,
// and button 3 cancels. Accepting is possible only after a chosen folder has passed.
TEST_F(ReportTree, FolderDialogAcceptsOnlyAFolderThatPassedTheWriteTest)
{
    // A '#' in the path is shown as part of the line, not as a choice list.
    const std::string good = Tmp / "chosen#2";
    ForceDirectories(good);
    // The user already has a file called test.txt here, and trying out the folder must neither
    // overwrite nor delete it.
    WriteTestFile(good + "/test.txt", "the user's own");
    // Each flag starts with the opposite of the expected value, so a question that never appears
    // fails the test.
    bool acceptAtStart = true, acceptAfterRefusal = true, acceptAfterGood = false;
    std::string shown;
    Answer(1, [&] { acceptAtStart = ControlBox->Button_Middle->isEnabled(); });
    Dialogs.AnswerFolder(Tmp / "no such folder");
    Answer(1, [&] { acceptAfterRefusal = ControlBox->Button_Middle->isEnabled(); });
    Dialogs.AnswerFolder(good);
    Answer(2, [&] {
        acceptAfterGood = ControlBox->Button_Middle->isEnabled();
        shown = ControlBox->StringInput->isHidden() ? "" : GetText(ControlBox->StringInput);
    });
    Part->ReportFolderClick();
    EXPECT_FALSE(acceptAtStart);
    EXPECT_FALSE(acceptAfterRefusal);
    EXPECT_TRUE(acceptAfterGood);
    EXPECT_EQ(shown, good);
    EXPECT_EQ(Optionen->ReportFolder, good);
    // The choice is written to the settings file at once, not only kept in memory.
    EXPECT_NE(ReadIni().find("reportfolder=" + good), std::string::npos);
    EXPECT_EQ(GetNodeText(Part->Reports_TreeView->topLevelItem(0)), good);
    // The test leaves the user's file and nothing else.
    EXPECT_EQ(ReadTestFile(good + "/test.txt"), "the user's own");
    TStringList files;
    ListFiles(good + "/*", files);
    // One file means that nothing used for trying the folder was left behind.
    EXPECT_EQ(files.Count(), 1);

    // Cancel changes nothing.
    Answer(3);
    Part->ReportFolderClick();
    EXPECT_EQ(Optionen->ReportFolder, good);
}

// Only a report's node opens something. After a double click on the root no node stays current,
// whereas a report that was opened remains the current node.
TEST_F(ReportTree, DoubleClickOnTheRootOpensNothing)
{
    WriteReport("Report0001_a", {{}});
    Part->FillReportsTree();
    Select("");
    Part->Reports_TreeViewDblClick();
    EXPECT_FALSE(Part->CurrentReport);
    EXPECT_EQ(Part->Reports_TreeView->currentItem(), nullptr);
    Select("Report0001_a");
    Part->Reports_TreeViewDblClick();
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_EQ(Part->Reports_TreeView->currentItem(), Node("Report0001_a"));
}

// The element editor's question waits while the user double-clicks another
// report: the report stays open, and the answer goes into its element.
TEST_F(ReportTree, AReportDoubleClickedWhileAnElementEditorAsksStaysClosed)
{
    // The first field, 32, makes this a text element, the kind whose editor asks for several lines
    // of text.
    const std::string a = WriteReport("Report0001_a", {{"32|t||10|10|110|110|0|3"}});
    WriteReport("Report0002_b", {{}});
    ASSERT_TRUE(Part->OpenReport(a));
    Part->FillReportsTree();
    CReport* report = Part->CurrentReport.get();
    ASSERT_EQ(report->CurrentPage->Elements.size(), 1u);
    CReportElement* text = report->CurrentPage->Elements[0].get();
    auto lines = std::make_unique<TStringList>();
    lines->Add("alt");
    text->AdoptContent(ReportContent::OfLines(std::move(lines)));
    // The content is put into memory and marked as loaded, so the editor starts from "alt" without
    // reading a resource file.
    text->DataLoaded = true;
    QWidget* window = Part->Reports_TreeView->window();
    window->show();
    QApplication::processEvents();
    // The position is taken before the question appears, so that the double click inside the
    // callback has a fixed target.
    const QPoint other = Part->Reports_TreeView->visualItemRect(Node("Report0002_b")).center();
    bool reached = true;
    TControlBox* box = ControlBox;
    // The callback runs while the question is showing: it double-clicks the other report first,
    // then types the answer and accepts it.
    auto user = std::make_unique<WhenShown>(box, [&](QWidget*) {
        UserDoubleClick(Part->Reports_TreeView->viewport(), other);
        box->TextInput->setPlainText("neu");
        UserClick(box->Button_Left);
        // A result code of 0 means the click didn't get through to the button. The handler is then
        // called directly so that the question ends and the test can't hang; the flag still
        // reports the failure.
        if (box->ResultCode == 0) {
            reached = false;
            box->Button_Click(box->Button_Left);
        }
    });
    // The call returns only after the question is answered, so everything in the callback happens
    // inside it.
    text->DefaultAction();
    user.reset();
    EXPECT_TRUE(reached);
    // The same object must still be open: had the other report replaced it, both report and text
    // would point to freed memory.
    EXPECT_EQ(Part->CurrentReport.get(), report);
    ASSERT_TRUE(text->Lines());
    EXPECT_EQ(text->Lines()->Text(), "neu\r\n");
}


// By keys alone: the arrows make a report the chosen node, which turns the
// button into "delete", and Enter opens it as a double click does; back on
// the root the button makes a new report again.
TEST_F(ReportTree, ArrowKeysChooseAReportAndEnterOpensIt)
{
    WriteReport("Report0001_a", {{}});
    WriteReport("Report0002_b", {{}});
    Part->FillReportsTree();
    QWidget* window = Part->Reports_TreeView->window();
    window->show();
    QApplication::processEvents();
    QTreeWidget* tree = Part->Reports_TreeView;
    tree->setFocus();
    // Home goes to the root, and each Down moves one node on, so two of them reach the second
    // report.
    UserKey(tree, Qt::Key_Home);
    UserKey(tree, Qt::Key_Down);
    UserKey(tree, Qt::Key_Down);
    ASSERT_EQ(tree->currentItem(), Node("Report0002_b"));
    EXPECT_EQ(GetTag(Part->Button_NewDeleteReport), CReportPart::DeleteReportTag);
    UserKey(tree, Qt::Key_Return);
    ASSERT_TRUE(Part->CurrentReport);
    EXPECT_NE(Part->CurrentReport->Folder.find("Report0002_b"), std::string::npos);
    // Moving to the root changes the button's command even though the report opened by Enter is
    // still open.
    UserKey(tree, Qt::Key_Home);
    EXPECT_EQ(GetTag(Part->Button_NewDeleteReport), CReportPart::NewReportTag);
}

} // namespace
