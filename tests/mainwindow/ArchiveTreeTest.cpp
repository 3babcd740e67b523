// The archive tree: linked recording archives with their record choices and
// fields, linking and unlinking, and handing a choice to the offline analysis.
#include "tests/mainwindow/TreeFixture.h"

#include "data/QelArchiv.h"
#include "data/ReadFailure.h"
#include "platform/Cp1252.h"
#include "platform/DateTime.h"
#include "tests/support/UserInput.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>
#include <QMessageBox>
#include <QTimer>

#include <cstdio>
#include <filesystem>

namespace {

class ArchiveTree : public TreeFixture {
protected:
    void SetUp() override
    {
        TreeFixture::SetUp();
        ArchiveView = std::make_unique<QTreeWidget>();
        ArchiveView->resize(400, 600);
        Link = new QPushButton(ArchiveView.get());
        Unlink = new QPushButton(ArchiveView.get());
        Archives = std::make_unique<CArchiveTreePart>(ArchiveView.get(), Link, Unlink, nullptr,
                                                      Workspace, archiveHost_);
        Archives->RebuildArchiveTree();
    }
    void TearDown() override
    {
        Archives.reset();
        ArchiveView.reset();
        TreeFixture::TearDown();
    }

    // An archive folder started 21.05.2013 14:30:05 with files whose first
    // fields are dated by endOffsets (days after the start); fields per file.
    std::string MakeArchive(const std::string& name, const std::vector<double>& endOffsets, int fields,
                            const std::vector<std::string>& companies = {})
    {
        const std::string folder = Tmp / name;
        ForceDirectories(folder + "/000000");
        const TDateTime start = EncodeDate(2013, 5, 21) + EncodeTime(14, 30, 5, 0);
        for (std::size_t i = 0; i < endOffsets.size(); ++i) {
            char file[32];
            std::snprintf(file, sizeof file, "/000000/%06d.qel", static_cast<int>(i));
            char date[64];
            std::snprintf(date, sizeof date, "%.9f", start + endOffsets[i]);
            const std::string company = i < companies.size() ? companies[i] : "Quendra";
            WriteTestFile(folder + file, "322 " + std::to_string(fields) + "\r\nA|2|\r\nx|Estrich|0|x|Halle|" + date
                                             + "|" + company + "|Kim|\r\nx\r\nx\r\nx\r\n");
        }
        return folder;
    }
    QTreeWidgetItem* ARoot() const { return ArchiveView->topLevelItem(0); }
    void Open(QTreeWidgetItem* node)
    {
        SelectNode(ArchiveView.get(), node);
        Archives->Archive_TreeViewDblClick();
    }

    std::unique_ptr<QTreeWidget> ArchiveView;
    QPushButton* Link = nullptr;
    QPushButton* Unlink = nullptr;
    std::unique_ptr<CArchiveTreePart> Archives;
    // The analysis the archive tree loads into, as the main window hands
    // it on.
    class ArchiveHost : public CTreeHost {
    public:
        explicit ArchiveHost(ArchiveTree& test) : t(test) {}
        bool LoadOfflineAnalyse(int record, int field) override
        {
            t.Loads.push_back({record, field});
            return t.LoadSucceeds;
        }

    private:
        ArchiveTree& t;
    };
    ArchiveHost archiveHost_ {*this};
    std::vector<std::pair<int, int>> Loads;
    bool LoadSucceeds = true;
};

TEST_F(ArchiveTree, WithoutArchivesTheRootStandsAlone)
{
    EXPECT_EQ(Caption(ARoot()), "0 archive(s)");
    EXPECT_EQ(NodeImage(ARoot()), IMG_ROOT);
    EXPECT_EQ(ARoot()->childCount(), 0);
    EXPECT_FALSE(Unlink->isEnabled());
}

TEST_F(ArchiveTree, FiveFilesOfFourFieldsGiveThreeChoicesWithFourFieldsEach)
{
    const std::string folder = MakeArchive("20130521_143005_Estrich", {0.1, 0.2, 0.3, 0.4, 1.0 + (2 * 60 + 3) / 1440.0}, 4);
    Archives->Button_LinkArchiveClick("  " + folder + "\r\n");
    ASSERT_EQ(ARoot()->childCount(), 1);
    EXPECT_EQ(Caption(ARoot()), "1 archive(s)");
    QTreeWidgetItem* archive = ARoot()->child(0);
    EXPECT_EQ(Caption(archive), "Estrich/Halle/Quendra/Kim[20130521_143005_Estrich x 5]");
    EXPECT_EQ(NodeImage(archive), IMG_ARCHIVE);
    ASSERT_EQ(archive->childCount(), 3);
    EXPECT_EQ(NodeImage(archive->child(0)), IMG_FIRST_RECORD);
    EXPECT_EQ(NodeImage(archive->child(1)), IMG_WHOLE_RECORD);
    EXPECT_EQ(NodeImage(archive->child(2)), IMG_LAST_RECORD);
    EXPECT_EQ(Caption(archive->child(0)), DateTimeToStr(EncodeDate(2013, 5, 21) + EncodeTime(14, 30, 5, 0)));
    EXPECT_EQ(Caption(archive->child(1)), "  duration: 1d " + TimeToStr(EncodeTime(2, 3, 0, 0)));
    ASSERT_EQ(archive->child(1)->childCount(), 4);
    EXPECT_EQ(Caption(archive->child(1)->child(3)), "measurement array3");
    EXPECT_NE(ReadTestFile(ProgDir + COptionen::SettingsFileName).find(folder), std::string::npos);

    Open(archive->child(1));
    Open(archive->child(1)->child(2));
    Open(archive->child(2));
    Open(archive);
    EXPECT_EQ(Loads, (std::vector<std::pair<int, int>>{{-1, 0}, {-1, 2}, {4, 0}, {0, 0}}));
    EXPECT_EQ(Workspace.OfflineArchive(), static_cast<CQelArchiv*>(Optionen->ArchiveList.Objects(0)));
    EXPECT_EQ(Workspace.CurrentProjectFile(), nullptr);
    EXPECT_FALSE(Link->isEnabled());
    EXPECT_FALSE(Unlink->isEnabled());
}

TEST_F(ArchiveTree, OneOrTwoFilesGiveOneOrTwoChoices)
{
    Archives->Button_LinkArchiveClick(MakeArchive("20130521_143005_One", {0.5}, 1));
    Archives->Button_LinkArchiveClick(MakeArchive("20130522_143005_Two", {0.1, 0.2}, 1));
    QTreeWidgetItem* one = ARoot()->child(0);
    ASSERT_EQ(one->childCount(), 1);
    EXPECT_EQ(NodeImage(one->child(0)), IMG_WHOLE_RECORD);
    EXPECT_NE(Caption(one->child(0)).find("..."), std::string::npos);
    EXPECT_EQ(one->child(0)->childCount(), 0);
    QTreeWidgetItem* two = ARoot()->child(1);
    ASSERT_EQ(two->childCount(), 2);
    Open(two->child(1));
    EXPECT_EQ(Loads, (std::vector<std::pair<int, int>>{{1, 0}}));
}

TEST_F(ArchiveTree, LinkingRefusesInvalidFoldersAndUnlinkingRemovesOnlyTheChosenEntry)
{
    ForceDirectories(Tmp / "not-a-date");
    Archives->Button_LinkArchiveClick(Tmp / "not-a-date");
    EXPECT_EQ(Dialogs.Last().Text, "not valid archive:" + Tmp / "not-a-date");
    EXPECT_EQ(Dialogs.Last().Caption, "warning");
    Archives->Button_LinkArchiveClick(Tmp / "missing");
    EXPECT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Optionen->ArchiveList.Count(), 0);

    const std::string folder = MakeArchive("20130521_143005_Estrich", {0.1}, 1);
    Archives->Button_LinkArchiveClick(folder);
    // Blanks and control characters around the path are no part of it.
    Archives->Button_LinkArchiveClick("\x02 " + folder + "\t\x1f");
    ASSERT_EQ(ARoot()->childCount(), 2);
    EXPECT_EQ(Caption(ARoot()->child(0)), Caption(ARoot()->child(1)));
    auto* first = static_cast<CQelArchiv*>(Optionen->ArchiveList.Objects(0));
    SelectNode(ArchiveView.get(), ARoot()->child(1)->child(0));
    Archives->Button_UnlinkArchivClick();
    ASSERT_EQ(Optionen->ArchiveList.Count(), 1);
    EXPECT_EQ(Optionen->ArchiveList.Objects(0), first);
    EXPECT_EQ(ARoot()->childCount(), 1);
    EXPECT_EQ(Caption(ARoot()), "1 archive(s)");

    // The archive the analysis holds stays usable after its unlink.
    Open(ARoot()->child(0));
    ASSERT_EQ(Workspace.OfflineArchive(), first);
    SelectNode(ArchiveView.get(), ARoot()->child(0));
    Archives->Button_UnlinkArchivClick();
    EXPECT_EQ(Optionen->ArchiveList.Count(), 0);
    EXPECT_EQ(Workspace.OfflineArchive()->Files.Count(), 1);
}

// The link button's folder browser stands in the project folder. An archive
// typed there is linked; one typed outside it is refused with a message that
// names it, and the browser stays open for another choice.
TEST_F(ArchiveTree, AnArchiveTypedIntoTheLinkBrowserIsLinkedOnlyFromTheProjectFolder)
{
    const std::string outside = MakeArchive("20130521_143005_Estrich", {0.1}, 1);
    const std::string inside = MakeArchive("projects/20130521_150000_Halle", {0.1}, 1);
    DialogProvider* script = SetDialogProvider(nullptr);
    ArchiveView->show();
    Link->raise();
    // The user answers each window as it comes up; a message box comes up
    // while the browser still waits for its answer, so each has its own eye.
    QString told;
    int rounds = 0;
    QTimer browserUser;
    QObject::connect(&browserUser, &QTimer::timeout, [&] {
        auto* browser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!browser)
            return;
        if (rounds++ == 0) {
            QLineEdit* name = browser->findChild<QLineEdit*>("fileNameEdit");
            UserClick(name);
            UserType(name, "../20130521_143005_Estrich\r");
            return;
        }
        // Back in the project folder: the archive there, clicked in the
        // list, and the button that takes it.
        auto* list = browser->findChild<QTreeView*>("treeView");
        const auto* model = browser->findChild<QFileSystemModel*>();
        const QModelIndex archive = model->index(QString::fromStdString(inside));
        if (!archive.isValid() || list->visualRect(archive).isEmpty())
            return; // not listed yet
        UserClick(list->viewport(), list->visualRect(archive).center());
        UserClick(browser->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open));
    });
    QTimer boxUser;
    QObject::connect(&boxUser, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told = box->text();
            UserKey(box, Qt::Key_Return);
        }
    });
    browserUser.start(5);
    boxUser.start(5);
    UserClick(Link);
    SetDialogProvider(script);
    EXPECT_GE(rounds, 2);
    EXPECT_TRUE(told.startsWith(QString::fromStdString(outside + "\n"))) << told.toStdString();
    ASSERT_EQ(Optionen->ArchiveList.Count(), 1);
    EXPECT_EQ(static_cast<CQelArchiv*>(Optionen->ArchiveList.Objects(0))->FolderPath, inside);
}

TEST_F(ArchiveTree, AnArchiveWhoseFilesDisagreeIsBracketedAndNotLoaded)
{
    const std::string folder = MakeArchive("20130521_143005_Estrich", {0.1, 0.2, 0.3}, 1, {"Q", "Q", "Other"});
    Archives->Button_LinkArchiveClick(folder);
    Open(ARoot()->child(0)->child(0));
    EXPECT_TRUE(Loads.empty());
    EXPECT_EQ(Workspace.OfflineArchive(), nullptr);
    const std::string wrapped = "(" + Optionen->ArchiveList[0] + ")";
    EXPECT_EQ(Caption(ARoot()->child(0)), wrapped);
    EXPECT_TRUE(Link->isEnabled());
    // Opened again, by the archive node and by a record: still wrapped once.
    Open(ARoot()->child(0));
    EXPECT_EQ(Caption(ARoot()->child(0)), wrapped);
    Open(ARoot()->child(0)->child(1));
    EXPECT_EQ(Caption(ARoot()->child(0)), wrapped);
    EXPECT_TRUE(Loads.empty());
}

// A record that does not read at the archive's start or end (a named pipe
// in the last one's place, a first one whose header is cut short) no longer
// refuses the archive: it is linked with the others, the user learns which
// files are left out and why, once, and opening it loads the others. Only
// an archive of nothing but such records is refused, naming each.
TEST_F(ArchiveTree, ARecordThatDoesNotReadAtEitherEndIsLeftOutAndNamed)
{
    const std::string folder = MakeArchive("20130521_143005_Estrich", {0.1, 0.2, 0.3, 0.4}, 1);
    const std::string first = folder + "/000000/000000.qel", last = folder + "/000000/000003.qel";
    WriteTestFile(first, "322 1\r\nA|2|\r\nx|Estrich|0\r\nx\r\nx\r\nx\r\n");
    ASSERT_TRUE(DeleteFile(last));
    ASSERT_EQ(::mkfifo(last.c_str(), 0600), 0);
    Archives->Button_LinkArchiveClick(folder);
    ASSERT_EQ(Optionen->ArchiveList.Count(), 1);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    const std::string told = Dialogs.Last().Text;
    EXPECT_NE(told.find(first + ": "), std::string::npos) << told;
    EXPECT_NE(told.find(last + ": " + FileFailureReason(EINVAL)), std::string::npos) << told;
    Open(ARoot()->child(0));
    EXPECT_EQ(Dialogs.Asked().size(), 1u) << "named once";
    ASSERT_EQ(Workspace.OfflineArchive()->Files.Count(), 2);
    EXPECT_EQ(Loads.size(), 1u);

    const std::string none = MakeArchive("20130521_150000_Estrich", {0.1}, 1);
    const std::string only = none + "/000000/000000.qel";
    ASSERT_TRUE(DeleteFile(only));
    ASSERT_EQ(::mkfifo(only.c_str(), 0600), 0);
    Archives->Button_LinkArchiveClick(none);
    EXPECT_EQ(Optionen->ArchiveList.Count(), 1);
    EXPECT_EQ(Dialogs.Last().Text.rfind("not valid archive:" + none, 0), 0u);
    EXPECT_NE(Dialogs.Last().Text.find(only + ": " + FileFailureReason(EINVAL)), std::string::npos);
}

TEST_F(ArchiveTree, PressesKeepTheUnlinkButtonInStepWithTheItem)
{
    Archives->Button_LinkArchiveClick(MakeArchive("20130521_143005_Estrich", {0.1}, 1));
    ArchiveView->show();
    Archives->Archive_TreeViewMouseDown(Qt::RightButton, ArchiveView->visualItemRect(ARoot()->child(0)).center());
    EXPECT_TRUE(Unlink->isEnabled());
    Archives->Archive_TreeViewMouseDown(Qt::LeftButton, ArchiveView->visualItemRect(ARoot()).center());
    EXPECT_FALSE(Unlink->isEnabled());
    Archives->Archive_TreeViewMouseDown(Qt::LeftButton, ArchiveView->visualItemRect(ARoot()->child(0)).center());
    EXPECT_TRUE(Unlink->isEnabled());
    Archives->Archive_TreeViewMouseDown(Qt::LeftButton, QPoint(390, 590));
    EXPECT_FALSE(Unlink->isEnabled());
    EXPECT_EQ(SelectedNode(ArchiveView.get()), nullptr);
    // Nothing selected: the unlink button only disables itself.
    Archives->Button_UnlinkArchivClick();
    EXPECT_EQ(Optionen->ArchiveList.Count(), 1);
}

// An archive folder whose name holds a character beyond Windows-1252 (a
// material typed as "Estrich ő" where the system allows it) shows in the
// archive's caption as the system names it, also once a failed check
// brackets it.
TEST_F(ArchiveTree, AnArchiveFolderBeyondWindows1252ShowsAsTheSystemNamesIt)
{
    const std::string folder = Tmp / "projects/20130521_143005_Estrich \xC5\x91"; // UTF-8 on disk
    std::filesystem::rename(MakeArchive("projects/20130521_143005_Estrich", {0.1}, 1), folder);
    ArchiveView->show();
    Link->raise();
    Dialogs.AnswerFolder(FileNameToAnsi(folder));
    UserClick(Link);
    ASSERT_EQ(ARoot()->childCount(), 1);
    QTreeWidgetItem* archive = ARoot()->child(0);
    EXPECT_TRUE(archive->text(0).endsWith(QString::fromUtf8("[20130521_143005_Estrich \xC5\x91 x 1]")))
        << archive->text(0).toStdString();

    // The file changed between two looks: the check fails and brackets it.
    WriteTestFile(folder + "/000000/000000.qel", "322 1\r\n");
    Open(archive);
    EXPECT_TRUE(archive->text(0).startsWith(QStringLiteral("(")));
    EXPECT_TRUE(archive->text(0).contains(QString::fromUtf8("Estrich \xC5\x91"))) << archive->text(0).toStdString();
}

} // namespace
