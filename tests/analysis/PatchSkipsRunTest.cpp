// Patch skips run on the page: the correction shown, the question in the
// prompt box, nothing written on cancel, the shown record and then the
// rest of the range written and saved on consent, and the summary.
#include "analysis/PatchSkips.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/analysis/PromptAnswers.h"

#include "platform/TrackBar.h"

#include <fstream>
#include <sstream>

namespace {

constexpr double kSkip = 65535;

class PatchSkipsRun : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        // The values of each result as it is shown.
        WhileShowing = [this] { Shown.push_back(ResultFields.back()->Values); };
    }
    std::vector<CDoubleVectorVector> Shown;
    // Cell (c, r) of record i holds i * 1000 + 100 + 10 c + r; cell (1, 1)
    // is a skip and cell (3, 2) is marked empty.
    static void FillPatchRecord(CMessfeld& field, int record)
    {
        MakeAnalysisField(field, 4, 3, 1, [record](int c, int r) {
            if (c == 1 && r == 1)
                return kSkip;
            if (c == 3 && r == 2)
                return MF_MARKED_NO_VALUE;
            return record * 1000.0 + 100 + 10 * c + r;
        });
    }
    CQelArchiv* MakePatchArchive(int records)
    {
        const std::string folder = "20130521_143005_Estrich";
        for (int i = 0; i < records; ++i) {
            auto field = std::make_unique<CMessfeld>();
            FillPatchRecord(*field, i);
            std::vector<std::unique_ptr<CMessfeld>> fields;
            fields.push_back(std::move(field));
            WriteRecord(folder, i, std::move(fields));
        }
        return OpenArchive(folder);
    }
    static std::string FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // Layer 0 of the first field of the project file at path, as saved.
    static CDoubleVectorVector SavedValues(const std::string& path)
    {
        CQelDatei file(path);
        if (file.Fields.empty() || file.Fields[0]->Layers.empty())
            return {};
        return file.Fields[0]->Layers[0]->Values;
    }
    void Start()
    {
        ChooseMethod(5);
        ASSERT_EQ(Page->ParamEditors.size(), 3u);
        Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const DialogRecord& asked : Dialogs.Asked())
            texts.push_back(asked.Text);
        return texts;
    }
};

TEST_F(PatchSkipsRun, AProjectFieldIsCorrectedAndSavedOnConsent)
{
    CMessfeld* field = ProjectField();
    FillPatchRecord(*field, 0);
    // "=?/?" fills the cell without a value, never the marked one.
    field->Values[1][1] = MF_NO_VALUE;
    field->SelectLayer(0);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(5);
    Page->ParamEditors[0]->Combo->setCurrentIndex(SkipNoValue);
    PromptAnswers answers({{2, ""}});
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    EXPECT_EQ(answers.Pending(), 0);
    ASSERT_EQ(answers.Messages.size(), 1u);
    EXPECT_EQ(answers.Messages[0], T(1869)) << "without an archive only this record is written";

    // The result shown: the field's header and rulers with the correction
    // as its only layer; the mean of the eight neighbours is 111.
    ASSERT_EQ(Shown.size(), 1u);
    ASSERT_NE(Page->ResultField(), nullptr);
    const CMessfeld& shown = *Page->ResultField();
    EXPECT_EQ(shown.Name, "Feld");
    EXPECT_EQ(shown.XRuler, field->XRuler);
    ASSERT_EQ(shown.Layers.size(), 1u);
    EXPECT_DOUBLE_EQ(shown.Values[1][1], 111);
    EXPECT_EQ(shown.Values[3][2], MF_MARKED_NO_VALUE);

    const CDoubleVectorVector saved = SavedValues(Tmp / "p.qel");
    ASSERT_EQ(saved.size(), 4u);
    EXPECT_DOUBLE_EQ(saved[1][1], 111);
    EXPECT_EQ(saved[3][2], MF_MARKED_NO_VALUE);
    EXPECT_DOUBLE_EQ(saved[2][0], 120);
    EXPECT_EQ(Messages().back(), "1x ?/?");
    EXPECT_EQ(PlotModes.back(), 3) << "the field is drawn again";
}

TEST_F(PatchSkipsRun, AFileThatCannotBeSavedStopsTheWriting)
{
    CMessfeld* field = ProjectField();
    FillPatchRecord(*field, 0);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    FailSaves = true;
    PromptAnswers answers({{2, ""}});
    Start();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(FileSaves, 1);
    EXPECT_EQ(Messages().back(), "1x > 65000");
    EXPECT_FALSE(std::filesystem::exists(Tmp / "p.qel"));
    EXPECT_EQ(field->Values[1][1], kSkip) << "the field keeps what its file holds";
    EXPECT_EQ(field->Layers[0]->Values[1][1], kSkip);
}

TEST_F(PatchSkipsRun, CancelWritesNothingButTellsTheCount)
{
    Archive = MakePatchArchive(3);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    std::vector<std::string> before;
    for (int i = 0; i < 3; ++i)
        before.push_back(FileBytes(RecordPath("20130521_143005_Estrich", i)));
    PromptAnswers answers({{1, ""}});
    Start();
    EXPECT_EQ(answers.Pending(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(FileBytes(RecordPath("20130521_143005_Estrich", i)), before[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(Messages().back(), "1x > 65000");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_DOUBLE_EQ(Shown[0][1][1], 1111) << "the correction is shown all the same";
}

TEST_F(PatchSkipsRun, ConsentWritesTheShownRecordThenTheRange)
{
    Archive = MakePatchArchive(7);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(3, 0));
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    Page->OfflineAnalyse_TrackBar->SetPosition(5);
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    Page->Button_ChooseOfflineAnalysePlusClick(Page->Button_ChooseOfflineAnalysePlus);
    ASSERT_EQ(Page->OfflineAnalyse_TrackBar->Position(), 4);
    PromptAnswers answers({{2, ""}});
    Start();
    EXPECT_EQ(answers.Pending(), 0);
    ASSERT_EQ(answers.Messages.size(), 1u);
    EXPECT_EQ(answers.Messages[0], T(1869) + "\r\n\r\n" + T(1260)) << "the question says that all records are written";

    // The shown record first, then the others of the range, each once.
    ASSERT_EQ(Shown.size(), 3u);
    EXPECT_DOUBLE_EQ(Shown[0][0][0], 4100);
    EXPECT_DOUBLE_EQ(Shown[1][0][0], 3100);
    EXPECT_DOUBLE_EQ(Shown[2][0][0], 5100);
    EXPECT_EQ(FileSaves, 3);
    for (int i = 0; i < 7; ++i) {
        const CDoubleVectorVector saved = SavedValues(RecordPath("20130521_143005_Estrich", i));
        ASSERT_EQ(saved.size(), 4u) << i;
        const bool inRange = i >= 3 && i <= 5;
        EXPECT_DOUBLE_EQ(saved[1][1], inRange ? i * 1000.0 + 111 : kSkip) << i;
        EXPECT_EQ(saved[3][2], MF_MARKED_NO_VALUE) << i;
    }
    EXPECT_EQ(Messages().back(), "3x > 65000") << "every record's skip counted once";
}

// A record of the archive whose file is cut short within its values: the
// correction after consent leaves that file as it is and goes on with the
// records after it.
TEST_F(PatchSkipsRun, ARecordCutShortKeepsItsFileAndTheOthersAreCorrected)
{
    Archive = MakePatchArchive(4);
    const std::string cutPath = RecordPath("20130521_143005_Estrich", 2);
    const std::string whole = FileBytes(cutPath);
    size_t cut = 0;
    for (int line = 0; line < 6; ++line)
        cut = whole.find('\n', cut) + 1;
    const std::string damaged = whole.substr(0, cut + 3);
    {
        std::ofstream out(cutPath, std::ios::binary | std::ios::trunc);
        out << damaged;
    }
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    PromptAnswers answers({{2, ""}});
    Start();
    EXPECT_EQ(answers.Pending(), 0);
    EXPECT_EQ(FileBytes(cutPath), damaged);
    for (const int i : {0, 1, 3}) {
        const CDoubleVectorVector saved = SavedValues(RecordPath("20130521_143005_Estrich", i));
        ASSERT_EQ(saved.size(), 4u) << i;
        EXPECT_DOUBLE_EQ(saved[1][1], i * 1000.0 + 111) << i;
    }
}

} // namespace
