// A run that saves its result into every record of an archive, stopped by a
// record file that may not be written: the user learns where the run
// stopped and what it left, the records before it keep their result and
// share the common colour scale, the records from it on stay as they were.
#include "analysis/SavingStop.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/analysis/PromptAnswers.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QPushButton>

#include <fstream>
#include <sstream>

#include <sys/stat.h>

namespace {

constexpr int kStopRecords = 6;
// The record whose file is read-only.
constexpr int kStopLocked = 3;
// The skip of record i, (1, 1) of its first layer: the records' results
// range far apart.
double StopSkip(int record)
{
    return 70000.0 * (record + 1);
}

class SavingStopRuns : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 "
                                     "1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000");
        Optionen->FixedFilterCount = 1;
        // One step: X + 0, the shown layer itself.
        CSequenceStepVector steps;
        CSequenceStep& step = *steps.push_back(std::make_unique<CSequenceStep>(0, ViewOf(steps), CSequenceStep::Offline, 0));
        step.SetOperation(0);
        std::string zero = "0";
        step.SetOperandY(-1, zero);
        Optionen->OfflineAnalysisSteps.Clear();
        Optionen->OfflineAnalysisSteps.Add(step.ToText());
    }
    void TearDown() override
    {
        for (const std::string& path : locked_)
            ::chmod(path.c_str(), 0644);
        AnalysisPageTest::TearDown();
    }
    // An archive in folder of records of two layers, cell (1, 1) of the
    // first a skip, record kStopLocked read-only; record 1 shown.
    void LoadArchive(const std::string& folder)
    {
        for (int i = 0; i < kStopRecords; ++i) {
            auto field = std::make_unique<CMessfeld>();
            MakeAnalysisField(*field, 4, 3, 2, [i](int c, int r) { return c == 1 && r == 1 ? StopSkip(i) : i * 100 + c * 10 + r; });
            std::vector<std::unique_ptr<CMessfeld>> fields;
            fields.push_back(std::move(field));
            WriteRecord(folder, i, std::move(fields));
        }
        Archive = OpenArchive(folder);
        before_.clear();
        for (int i = 0; i < kStopRecords; ++i)
            before_.push_back(FileBytes(RecordPath(folder, i)));
        locked_.push_back(RecordPath(folder, kStopLocked));
        ASSERT_EQ(::chmod(locked_.back().c_str(), 0444), 0);
        ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    }
    static std::string FileBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    // The user steps row's list to item with the keys.
    void ChooseRow(size_t row, int item)
    {
        ASSERT_LT(row, Page->ParamEditors.size());
        UserStepComboTo(Page->ParamEditors[row]->Combo, item);
        ASSERT_EQ(Page->ParamEditors[row]->Combo->currentIndex(), item) << row;
    }
    std::vector<std::string> before_;
    std::vector<std::string> locked_;
};

TEST_F(SavingStopRuns, ARunStoppedByARefusedSaveSaysWhereAndTheRecordsSavedShareOneScale)
{
    struct Case {
        const char* name;
        int method;
        // The rows: the filter choice (-1: none), the save row, the profile
        // row (-1: none).
        int filterRow, saveRow, profileRow;
    };
    const Case cases[] = {
        {"spatial filter", 4, 0, 1, 2},
        {"sequence", 6, -1, 0, 1},
        {"patch skips", 5, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = "20130521_14300" + std::to_string(c.method) + "_Estrich";
        ASSERT_NO_FATAL_FAILURE(LoadArchive(folder));
        UserStepComboTo(Page->OfflineAnalyse_ComboboxMethodes, c.method);
        ASSERT_EQ(Page->OfflineAnalyse_ComboboxMethodes->currentIndex(), c.method);
        if (c.filterRow >= 0) {
            ASSERT_NO_FATAL_FAILURE(ChooseRow(static_cast<size_t>(c.filterRow), 0));
        }
        if (c.saveRow >= 0) {
            ASSERT_NO_FATAL_FAILURE(ChooseRow(static_cast<size_t>(c.saveRow), 1));
        }
        if (c.profileRow >= 0) {
            ASSERT_NO_FATAL_FAILURE(ChooseRow(static_cast<size_t>(c.profileRow), 1)); // autoscaled
        }
        Dialogs.Clear();
        PromptAnswers consent({{2, ""}});
        UserClick(Page->Button_StartOfflineAnalyse);

        const bool patch = c.method == 5;
        EXPECT_EQ(consent.Pending(), patch ? 0 : 1);
        // Where the run stopped and what it left, in one message.
        std::string told;
        for (const DialogRecord& asked : Dialogs.Asked())
            if (asked.Text.find(T(1203)) != std::string::npos)
                told = asked.Text;
        EXPECT_FALSE(told.empty()) << "no word of the stop";
        EXPECT_NE(told.find(RecordPath(folder, kStopLocked)), std::string::npos) << told;
        EXPECT_NE(told.find(T(1205) + " 0 - 2"), std::string::npos) << told;
        EXPECT_NE(told.find(T(1206) + " 3 - 5"), std::string::npos) << told;
        EXPECT_EQ(told.find(T(1207) + " 0 - 2") != std::string::npos, !patch) << told;

        // The map shows the result of the record the page names.
        if (!patch) {
            ASSERT_NE(Page->ResultField(), nullptr);
            ASSERT_FALSE(Page->ResultField()->Values.empty());
            const double value = Page->ResultField()->Values[1][1];
            // Cell (1, 1) of record i's result is about its skip (mean
            // filter: a ninth of it) and far from any other record's.
            const double skip = c.method == 4 ? value * 9 : value;
            const int shown = static_cast<int>(skip / 70000.0) - 1;
            char name[16];
            std::snprintf(name, sizeof name, "%06d", shown);
            EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + name + ")");
        }

        std::string commonScale;
        for (int i = 0; i < kStopRecords; ++i) {
            SCOPED_TRACE(i);
            if (i >= kStopLocked) {
                EXPECT_EQ(FileBytes(RecordPath(folder, i)), before_[static_cast<size_t>(i)]);
                continue;
            }
            CQelDatei saved(RecordPath(folder, i));
            ASSERT_EQ(saved.Fields.size(), 1u);
            const CMessfeld& field = *saved.Fields[0];
            if (patch) {
                ASSERT_EQ(field.Layers.size(), 2u);
                EXPECT_NE(field.Layers[0]->Values[1][1], StopSkip(i)) << "corrected";
                continue;
            }
            ASSERT_EQ(field.Layers.size(), 3u);
            const std::string profile = field.Layers.back()->ColorProfile.ToText();
            if (i == 0)
                commonScale = profile;
            EXPECT_EQ(profile, commonScale) << "one colour scale for the records saved";
        }
    }
}

TEST(SavingStop, RecordListsJoinNeighbours)
{
    EXPECT_EQ(RecordList({}), "");
    EXPECT_EQ(RecordList({4}), "4");
    EXPECT_EQ(RecordList({2, 1, 0, 1, 5, 7, 8, 9}), "0 - 2, 5, 7 - 9");
}

} // namespace
