// Loading an archive or a project field into the analysis page: the
// refusals with their messages and vuz lines, the record opened first, the
// info labels, and unloading with and without a sender.
#include "tests/analysis/AnalysisPageFixture.h"

#include "data/ReadFailure.h"
#include "platform/ChartSeries.h"
#include "platform/DialogScript.h"
#include "platform/Files.h"
#include "platform/TrackBar.h"
#include "tests/support/TempDir.h"
#include "tests/support/UserInput.h"

#include <cerrno>
#include <functional>
#include <utility>

namespace {

// back() on an empty list is undefined, so a test in which no dialog came up gets an empty string
// and fails at its comparison instead.
std::string LastMessage(const ScopedDialogScript& dialogs)
{
    return dialogs.Asked().empty() ? std::string() : dialogs.Asked().back().Text;
}

// The cases share one page and run in sequence, so each refusal also has to leave the page fit for
// the next attempt.
TEST_F(AnalysisPageTest, RefusalsLeaveThePageEmptyWithTheirMessage)
{
    // No source at all.
    EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 0));
    EXPECT_EQ(LastMessage(Dialogs), T(1246));
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "???");
    EXPECT_EQ(Caption(Page->Label_ArchivLocation), "???");
    EXPECT_EQ(Caption(Page->Label_LocBez), T(1802));

    // A field index beyond the project.
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 3, 3, 1, [](int c, int r) { return c + r; });
    EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 1));
    EXPECT_EQ(LastMessage(Dialogs), T(1246));
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "???");
    EXPECT_EQ(Caption(Page->Label_ArchivLocation), Project->FileName);
    EXPECT_EQ(Caption(Page->Label_LocBez), T(1804));

    // Kinds that cannot be analysed.
    for (int type : {static_cast<int>(MF_TYPE_3D_LAYERED), -1}) {
        // Overwriting Type alone keeps the 3 x 3 data valid, so the kind is the one reason left
        // for the refusal.
        field->Type = type;
        VuzLines.clear();
        EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 0)) << type;
        EXPECT_EQ(LastMessage(Dialogs), T(1247));
        ASSERT_EQ(VuzLines.size(), 1u);
        // rfind with position 0 matches at the start of the line or not at all, which makes this a
        // prefix test; whatever follows the expected text is left open. The other vuz checks work
        // the same way.
        EXPECT_EQ(VuzLines[0].rfind(Project->FileName + " " + T(1811) + T(1247), 0), 0u) << VuzLines[0];
        EXPECT_EQ(Page->OfflineDataKind, -1);
    }
    Project = nullptr;

    // An archive folder without records.
    Archive = OpenArchive("20130521_143005_Leer");
    EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 0));
    EXPECT_EQ(LastMessage(Dialogs), T(1252));
    EXPECT_FALSE(Page->Button_UnloadOfflineAnalyse->isEnabled());
    EXPECT_EQ(Mode, 0);
}

// The user gets the general message 1246 for each of these states, while the vuz line carries the
// particular reason.
TEST_F(AnalysisPageTest, ArchiveStatesBelowZeroAreNamedInTheVuz)
{
    CQelArchiv* archive = Make2DArchive(1);
    const struct {
        int state;
        // For -1 to -6 the text is 1811 minus the state, so -3 gives 1814. The row for -9 checks
        // that lower states stay at 1817 instead of running on to 1820, which is the range
        // button's caption.
        int text;
    } cases[] = {{-1, 1812}, {-2, 1813}, {-3, 1814}, {-4, 1815}, {-5, 1816}, {-6, 1817}, {-9, 1817}};
    for (const auto& c : cases) {
        archive->State = c.state;
        Archive = archive;
        VuzLines.clear();
        EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 0)) << c.state;
        ASSERT_EQ(VuzLines.size(), 1u);
        EXPECT_EQ(VuzLines[0].rfind(archive->Caption + " " + T(1811) + T(c.text), 0), 0u) << VuzLines[0];
        EXPECT_EQ(LastMessage(Dialogs), T(1246));
        EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "???");
        EXPECT_EQ(Caption(Page->Label_ArchivLocation), archive->FolderPath);
        EXPECT_EQ(archive->LoadedFile, nullptr);
    }
}

// A start of -1 picks the middle record, 5 / 2 = 2 of five and 1 / 2 = 0 of one. A start past the
// end falls back to the last record, so 5 becomes 4; starts within the archive are kept.
TEST_F(AnalysisPageTest, TheStartRecordIsKeptOnARecord)
{
    CQelArchiv* five = Make2DArchive(5);
    // The second archive gets a folder name of its own so that both can exist side by side.
    CQelArchiv* one = Make2DArchive(1, 1, "20130522_080000_Estrich");
    const struct {
        CQelArchiv* archive;
        int start;
        int record;
    } cases[] = {{five, -1, 2}, {one, -1, 0}, {five, 5, 4}, {five, 0, 0}, {five, 3, 3}};
    for (const auto& c : cases) {
        Archive = c.archive;
        ASSERT_TRUE(Page->LoadOfflineAnalyse(c.start, 0)) << c.start;
        EXPECT_EQ(Page->OfflineAnalyse_TrackBar->Position(), c.record) << c.start;
        ASSERT_NE(c.archive->LoadedFile, nullptr);
        EXPECT_EQ(c.archive->LoadedFile->FileName, c.archive->Files[c.record]);
        // The page shows the field object held by the loaded file, not a copy, so Field is valid
        // no longer than that file stays loaded.
        EXPECT_EQ(Field, c.archive->LoadedFile->Fields[0]);
        EXPECT_EQ(Mode, 2);
    }
}

TEST_F(AnalysisPageTest, ALoadedArchiveShowsItsAttributesAndMethods)
{
    Archive = Make2DArchive(5);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    // Material, location, company and editor are joined with "; " and the text for the kind of
    // data comes last.
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "Estrich; Halle; Quendra; Kim; " + T(1806));
    EXPECT_EQ(Caption(Page->Label_LocBez), T(1800));
    EXPECT_EQ(Caption(Page->Label_AttribBez), T(1801));
    EXPECT_EQ(GetTag(Page->OfflineAnalyse_ComboboxMethodes), 1826);
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->count(), 8);
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->currentIndex(), 0);
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->Button_UnloadOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->Button_RangeOfflineAnalyse->isEnabled());
    EXPECT_FALSE(Page->OfflineAnalyse_TrackBar->isHidden());
    // Max is the number of records, 5, although positions count from 0 and the last record sits at
    // 4.
    EXPECT_EQ(Page->OfflineAnalyse_TrackBar->Max(), 5);
    ASSERT_FALSE(VuzLines.empty());
    EXPECT_EQ(VuzLines.back().rfind(Archive->Caption + " " + T(1818), 0), 0u);
    EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + "000000)");

    // A project field of 3D single points offers the info screen only.
    CMessfeld* points = ProjectField();
    points->Init(MF_TYPE_3D_POINTS, 2, 3, 1, nullptr, false);
    Archive = nullptr;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    // Init alone sets no header texts here, so the four empty entries leave just their separators
    // before the kind.
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "; ; ; ; " + T(1843));
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->count(), 1);
    EXPECT_TRUE(Page->OfflineAnalyse_TrackBar->isHidden());
    EXPECT_FALSE(Page->Button_RangeOfflineAnalyse->isEnabled());
    EXPECT_EQ(VuzLines.back().rfind(Project->FileName + " " + T(1840), 0), 0u);
    EXPECT_EQ(Field, points);
}

TEST_F(AnalysisPageTest, ANewLoadUnloadsThePreviousFirst)
{
    Archive = Make2DArchive(10);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(7, 0));
    // Pressing the range button marks the current record, 7, as the start of the selection; this
    // gives the second load something to clear.
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    EXPECT_EQ(Archive->SelectionStart, 7);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(2, 0));
    // The archive object is the same for both loads, so a selection left standing would carry over
    // into the new one. -1 means that no record is marked.
    EXPECT_EQ(Archive->SelectionStart, -1);
    EXPECT_EQ(Archive->SelectionEnd, -1);
    EXPECT_NE(Archive->LoadedFile, nullptr);
    EXPECT_EQ(Archive->LoadedFile->FileName, Archive->Files[2]);
    EXPECT_EQ(Caption(Page->Button_RangeOfflineAnalyse), T(1820));
}

TEST_F(AnalysisPageTest, UnloadWithASenderForgetsTheSourceWithoutKeepsIt)
{
    CQelArchiv* archive = Make2DArchive(3);
    Archive = archive;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    // A null sender closes the record but leaves Archive set, which is why the load further down
    // works without assigning it again.
    Page->Button_UnloadOfflineAnalyseClick(nullptr);
    EXPECT_EQ(Mode, 0);
    EXPECT_EQ(Archive, archive);
    EXPECT_EQ(archive->LoadedFile, nullptr);
    EXPECT_EQ(Field, nullptr);
    EXPECT_EQ(Page->OfflineDataKind, -1);
    EXPECT_EQ(Page->OfflineAnalyse_TrackBar->Max(), 1);
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "---");

    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    Page->Unload();
    // On this path Mode keeps the 2 that the load gave it, whereas the unload with a null sender
    // put it to 0.
    EXPECT_EQ(Mode, 2);
    EXPECT_EQ(Archive, nullptr);
    // The local pointer is needed because Archive is null by now; the archive object itself
    // outlives the unload and has merely closed its file.
    EXPECT_EQ(archive->LoadedFile, nullptr);
    // The counters are not reset between the two unloads, so these totals cover both.
    EXPECT_EQ(NodeReleases, 1);
    EXPECT_EQ(Relayouts, 1);
    EXPECT_FALSE(Page->Button_UnloadOfflineAnalyse->isEnabled());
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->OfflineAnalyse_TrackBar->isHidden());
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->count(), 0);
}

// Answers the dialogs as the script does and runs seen as each message
// comes, while it is up; installed for its life.
class MessageWatch : public DialogScript {
public:
    // Members are initialised in declaration order, so seen_ is ready before SetDialogProvider
    // makes this object reachable. An empty function must not be passed, as calling it throws.
    explicit MessageWatch(std::function<void()> seen) : seen_(std::move(seen)), before_(SetDialogProvider(this)) {}
    // Puts back the provider found at construction, so nested watches have to end in the reverse
    // order of their creation.
    ~MessageWatch() override { SetDialogProvider(before_); }
    void ShowMessage(const std::string& text) override
    {
        // Runs before the base class records the message, so the callback sees the page as the
        // user would, with Asked() not yet holding this text.
        seen_();
        DialogScript::ShowMessage(text);
    }

private:
    std::function<void()> seen_;
    DialogProvider* before_;
};

// A record file that is gone or damaged is reported when the user steps onto
// it, and never created or written in the archive: the record shown before
// stays, the track bar and its times go back to it, and the records after it
// are still reached.
TEST_F(AnalysisPageTest, AMissingOrDamagedRecordIsReportedAndTheArchiveStays)
{
    for (const bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "gone");
        // Different folder names keep the two passes from sharing an archive.
        Archive = Make2DArchive(3, 1, damaged ? "20130521_150000_Estrich" : "20130521_143005_Estrich");
        const std::string bad = Archive->Files[1];
        const std::string badBytes = "322 1\r\nA|99999999999|\r\nline\r\n";
        if (damaged)
            WriteTestFile(bad, badBytes);
        else
            ASSERT_TRUE(DeleteFile(bad));
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
        Page->PageOfflineAnalyse->show();
        // Kept as a pointer so that the later checks can tell the same field object from a
        // reloaded one with equal values.
        CMessfeld* const first = Field;
        const std::string firstEnd = Caption(Page->Label_showindexend);
        // What the track bar shows while the message is up.
        int shownPosition = -1;
        std::string shownEnd;
        // Installed after the load, so Asked() holds just what the click brings up. The captured
        // variables are declared earlier and therefore outlive the watch; the -1 in shownPosition
        // would show that the callback never ran.
        MessageWatch watch([&] {
            shownPosition = Page->OfflineAnalyse_TrackBar->Position();
            shownEnd = Caption(Page->Label_showindexend);
        });
        UserClick(Page->Button_ChooseOfflineAnalysePlus);
        // A hard stop, since front() below needs at least one message.
        ASSERT_EQ(watch.Asked().size(), 1u);
        // The message names the record's file and why it does not show.
        const std::string told = watch.Asked().front().Text;
        EXPECT_EQ(told.rfind(T(1808) + "\r\n" + bad + "\r\n", 0), 0u) << told;
        if (!damaged) {
            // The whole text can be compared only for the missing file, whose reason is the one
            // for ENOENT; for the damaged file the test asks just for some reason.
            EXPECT_EQ(told, T(1808) + "\r\n" + bad + "\r\n" + FileFailureText(ENOENT));
        }
        // The two CR LF pairs take 4 characters, so a length above the sum plus 5 leaves at least
        // 2 characters for the reason.
        EXPECT_GT(told.size(), T(1808).size() + bad.size() + 5);
        // The track bar and its end time must be back at record 0 before the message appears, not
        // after it is closed.
        EXPECT_EQ(shownPosition, 0);
        EXPECT_EQ(shownEnd, firstEnd);
        if (damaged)
            EXPECT_EQ(ReadTestFile(bad), badBytes);
        else
            EXPECT_FALSE(FileExists(bad));
        ASSERT_NE(Archive, nullptr);
        EXPECT_EQ(Field, first);
        EXPECT_EQ(Archive->LoadedFile->Fields[0], first);
        EXPECT_EQ(Page->OfflineAnalyse_TrackBar->Position(), 0);
        EXPECT_EQ(Caption(Page->Label_showindexend), firstEnd);
        // At record 0 there is nothing before it, so minus is off, while plus stays on and the
        // user can try the step again.
        EXPECT_TRUE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());
        EXPECT_FALSE(Page->Button_ChooseOfflineAnalyseMinus->isEnabled());
        EXPECT_EQ(Page->OfflineDataKind, MF_TYPE_2D);

        // The record after the bad one.
        Page->OfflineAnalyse_TrackBar->SetPosition(2);
        // Moving the bar straight from 0 to 2 passes over the bad record 1, and the click then
        // opens the record at the bar's position.
        UserClick(Page->Button_ChooseOfflineAnalyse);
        ASSERT_NE(Archive->LoadedFile, nullptr);
        EXPECT_EQ(Archive->LoadedFile->FileName, Archive->Files[2]);
        EXPECT_EQ(Field, Archive->LoadedFile->Fields[0]);
        Page->PageOfflineAnalyse->hide();
    }
}

// A record that lacks the analysed field is reported and refused.
TEST_F(AnalysisPageTest, ARecordWithoutTheAnalysedFieldIsRefused)
{
    // Field index 1 of records holding one field.
    Archive = Make2DArchive(3);
    EXPECT_FALSE(Page->LoadOfflineAnalyse(0, 1));
    // The message names the record's file and the field it lacks.
    const std::string told = LastMessage(Dialogs);
    EXPECT_EQ(told.rfind(T(1808) + "\r\n" + Archive->Files[0] + "\r\n", 0), 0u) << told;
    // The message counts fields from one, so index 1 appears as " 2.", the last three characters.
    EXPECT_EQ(told.substr(told.size() - 3), " 2.") << told;
    // No earlier record is on show to go back to, unlike when stepping, so the whole load is
    // refused and the page stays without a field.
    EXPECT_EQ(Field, nullptr);
    EXPECT_EQ(Page->OfflineDataKind, -1);
}

} // namespace
