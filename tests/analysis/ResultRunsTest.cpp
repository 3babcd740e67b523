// The runs that make result layers, on the page with real record files:
// degree of moisture, the spatial filter run and the analysing sequence,
// each result shown in a field of its own, saved layers read back from the
// files, the colour scaling and the settings' profile given back.
#include "analysis/AnalysisRun.h"
#include "analysis/DegreeOfMoisture.h"
#include "analysis/Filter.h"
#include "analysis/FilterRun.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/support/LeapingClock.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/UserInput.h"

#include "app/Optionen.h"
#include "data/FarbProfil.h"
#include "platform/Clock.h"
#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/TrackBar.h"

#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <functional>
#include <utility>

namespace {

const char* const kMeanFilterText =
    "Mittel 3 3 0 0 0 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000";

// Layer 0 of record i of Make2DArchive.
CDoubleVectorVector ArchiveRecordValues(int record)
{
    CDoubleVectorVector values(4, CDoubleVector(3));
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r)
            values[static_cast<size_t>(c)][static_cast<size_t>(r)] = record * 100 + c * 10 + r;
    return values;
}

CDoubleVectorVector MeanFiltered(const CDoubleVectorVector& values)
{
    CFilter filter;
    EXPECT_TRUE(filter.FromText(kMeanFilterText));
    CDoubleVectorVector filtered;
    CFilterRun().Apply(filter, values, filtered);
    return filtered;
}

// Values read back from a file carry 15 significant digits.
void ExpectGridNear(const CDoubleVectorVector& actual, const CDoubleVectorVector& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t c = 0; c < expected.size(); ++c) {
        ASSERT_EQ(actual[c].size(), expected[c].size());
        for (size_t r = 0; r < expected[c].size(); ++r)
            EXPECT_NEAR(actual[c][r], expected[c][r], 1e-12 * std::max(1.0, std::fabs(expected[c][r])))
                << c << "," << r;
    }
}

// The profile's bands cover lowest .. highest, and not much more.
void ExpectScaledTo(const CFarbProfil& profile, double lowest, double highest)
{
    ASSERT_GT(profile.Entries.size(), 2u);
    const double span = highest - lowest;
    const double first = profile.Entries[1].Threshold;
    const double last = profile.Entries.back().Threshold;
    EXPECT_LE(first, lowest + 0.005);
    EXPECT_GT(first, lowest - span / 2);
    EXPECT_GE(last, highest - 0.005);
    EXPECT_LT(last, highest + span / 2);
}

class ResultRuns : public AnalysisPageTest {
protected:
    // Visiting a record refills the method list, which leaves it at item 0:
    // the method is chosen again (its rows stay) before each start.
    void Run(int method)
    {
        ChooseMethod(method);
        Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    }
    int ShownResults() const { return static_cast<int>(std::count(PlotModes.begin(), PlotModes.end(), 4)); }
    const CLayer& ShownLayer() const
    {
        EXPECT_NE(Page->ResultField(), nullptr);
        EXPECT_EQ(Page->ResultField()->Layers.size(), 1u);
        return *Page->ResultField()->Layers.front();
    }
    std::string SettingsProfile() const { return Optionen->ActiveColorProfile->ToText(); }
    std::unique_ptr<CQelDatei> ReadRecord(int record) const
    {
        return std::make_unique<CQelDatei>(RecordPath("20130521_143005_Estrich", record));
    }
};

TEST_F(ResultRuns, DegreeOfMoistureShowsAndSavesUnderATypedName)
{
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 3, 2, 2, [](int, int) { return 10; }, 3);
    field->Values[0][0] = 5.55;
    field->Values[1][0] = 0;
    field->Values[2][0] = MF_NO_VALUE;
    field->Values[0][1] = MF_MARKED_NO_VALUE;
    field->SelectLayer(0);
    field->SaturationWaterContent = 20;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 2u) << "saturation layout with a save row";
    Type(1, "Grad");
    const std::string settings = SettingsProfile();
    const std::string degreeProfile = CDegreeOfMoisture::DegreeProfile().ToText();
    PlotModes.clear();
    Run(3);

    // Shown: a field of header, rulers and the result layer alone, drawn
    // with the degree profile, which the settings give back afterwards.
    ASSERT_EQ(ShownResults(), 1);
    ASSERT_FALSE(ResultFields.empty());
    EXPECT_EQ(ResultFields.back(), Page->ResultField());
    const CLayer& shown = ShownLayer();
    EXPECT_EQ(Page->ResultField()->Name, field->Name);
    EXPECT_EQ(Page->ResultField()->XRuler, field->XRuler);
    EXPECT_EQ(Page->ResultField()->YRuler, field->YRuler);
    EXPECT_NEAR(shown.Values[0][0], 27.7, 1e-9);
    EXPECT_EQ(shown.Values[1][0], 0.0);
    EXPECT_EQ(shown.Values[2][0], MF_NO_VALUE);
    EXPECT_EQ(shown.Values[0][1], MF_MARKED_NO_VALUE);
    EXPECT_NEAR(shown.Values[1][1], 50.0, 1e-9);
    EXPECT_EQ(shown.Quantity, CDegreeOfMoisture::QuantitySaturation);
    EXPECT_EQ(shown.ColorProfile.ToText(), degreeProfile);
    EXPECT_EQ(SettingsProfile(), settings);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // Saved: appended to the field, written to the project file, a tree node.
    ASSERT_EQ(field->Layers.size(), 3u);
    EXPECT_EQ(field->Layers.back()->QuantityName, "Grad");
    EXPECT_EQ(LayerNodes, (std::vector<std::string>{"Grad"}));
    {
        CQelDatei reread(Project->FileName);
        ASSERT_EQ(reread.Fields.size(), 1u);
        ASSERT_EQ(reread.Fields[0]->Layers.size(), 3u);
        const CLayer& saved = *reread.Fields[0]->Layers.back();
        EXPECT_EQ(saved.QuantityName, "Grad");
        EXPECT_NEAR(saved.Values[0][0], 27.7, 1e-9);
        EXPECT_EQ(saved.Values[0][1], MF_MARKED_NO_VALUE);
    }

    // s = 0 relates to nothing: no result.
    Type(0, "0");
    Run(3);
    EXPECT_EQ(ShownResults(), 1);
    EXPECT_EQ(field->Layers.size(), 3u);
    Type(0, "20");

    // "do not save": shown again, nothing added, no file written.
    std::filesystem::remove(Project->FileName);
    Choose(1, 0);
    Run(3);
    EXPECT_EQ(ShownResults(), 2);
    EXPECT_EQ(field->Layers.size(), 3u);
    EXPECT_EQ(LayerNodes.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(Project->FileName));
}

TEST_F(ResultRuns, DegreeOfMoistureTakesTheChosenSaturationUnderEitherNumberFormat)
{
    for (const FormatSettings& locale : {FormatSettings::German(), FormatSettings::English()}) {
        LocaleGuard guard(locale);
        SCOPED_TRACE(locale.DecimalSeparator);
        CMessfeld* field = ProjectField();
        MakeAnalysisField(*field, 2, 2, 1, [](int c, int r) { return 50.0 + 10 * c + r; }, 3);
        field->SaturationWaterContent = 20;
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
        ChooseMethod(3);
        ASSERT_EQ(Page->ParamEditors.size(), 1u) << "saturation layout, nothing to save";
        // The list's last item is the top of the range, 100 %.
        ASSERT_EQ(Page->ParamEditors[0]->Combo->count(), 3);
        Choose(0, 2);
        Run(3);
        ASSERT_NE(Page->ResultField(), nullptr);
        const CLayer& shown = ShownLayer();
        EXPECT_NEAR(shown.Values[0][0], 50.0, 1e-9);
        EXPECT_NEAR(shown.Values[1][1], 61.0, 1e-9);
    }
}

TEST_F(ResultRuns, AFailedSaveLeavesTheFieldAndTheTreeAsTheyWere)
{
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 3, 2, 2, [](int c, int r) { return c + r; }, 3);
    field->SaturationWaterContent = 20;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 2u) << "saturation layout with a save row";
    Type(1, "Grad");
    FailSaves = true;
    PlotModes.clear();
    Run(3);
    EXPECT_EQ(FileSaves, 1);
    // The result is still shown, but the field holds no layer its file
    // lacks, and the tree got no node for it.
    EXPECT_EQ(ShownResults(), 1);
    EXPECT_EQ(field->Layers.size(), 2u);
    EXPECT_TRUE(LayerNodes.empty());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // A later save of the project writes the field as it was.
    FailSaves = false;
    ASSERT_TRUE(Project->Save(""));
    CQelDatei reread(Project->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    EXPECT_EQ(reread.Fields[0]->Layers.size(), 2u);

    // The same run saving successfully adds exactly one layer and node.
    Run(3);
    EXPECT_EQ(field->Layers.size(), 3u);
    EXPECT_EQ(LayerNodes, (std::vector<std::string>{"Grad"}));
}

// The linear layout offers the shown layer's smallest and largest value as
// the dry and wet readings: the values as the user left them in the working
// matrix, cells without a value left out, another layer not looked at.
TEST_F(ResultRuns, DegreeOfMoistureOffersTheShownLayersRange)
{
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 3, 2, 2, [](int c, int r) { return 100 + c * 10 + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    field->Values[1][1] = 250.5;
    field->Values[0][0] = MF_NO_VALUE;
    field->Values[2][0] = MF_MARKED_NO_VALUE;
    ChooseMethod(3);
    ASSERT_GE(Page->ParamEditors.size(), 4u) << "the linear layout";
    std::string low, high;
    Page->ParamEditors[0]->GetString(low);
    Page->ParamEditors[1]->GetString(high);
    EXPECT_EQ(low, "101");
    EXPECT_EQ(high, FormatFloat("0.##", 250.5));
}

TEST_F(ResultRuns, DegreeOfMoistureLinearOverAnArchiveWithoutSaveRow)
{
    Archive = Make2DArchive(3, 2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    ChooseMethod(3);
    ASSERT_EQ(Page->ParamEditors.size(), 4u);
    const char* const values[] = {"100", "1100", "0", "100"};
    for (size_t row = 0; row < 4; ++row)
        Type(row, values[row]);
    PlotModes.clear();
    Run(3);
    // Every record of the archive converted and shown; the last stays.
    EXPECT_EQ(ShownResults(), 3);
    const CLayer& shown = ShownLayer();
    EXPECT_NEAR(shown.Values[0][0], 10.0, 1e-9);
    EXPECT_NEAR(shown.Values[3][2], 13.2, 1e-9);
    EXPECT_EQ(shown.Quantity, CDegreeOfMoisture::QuantityLinear);
    EXPECT_EQ(ReadRecord(2)->Fields[0]->Layers.size(), 2u) << "nothing saved";

    // a1 = a2 ends the method without a result.
    const CMessfeld* before = Page->ResultField();
    Type(1, "100");
    Run(3);
    EXPECT_EQ(ShownResults(), 3);
    EXPECT_EQ(Page->ResultField(), before);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
}

class FilterRuns : public ResultRuns {
protected:
    void SetUp() override
    {
        ResultRuns::SetUp();
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add(kMeanFilterText);
        Optionen->FixedFilterCount = 1;
        Archive = Make2DArchive(3, 2);
        ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
        ChooseMethod(4);
        Choose(0, 0);
        ASSERT_NE(Page->CurrentFilter, nullptr);
        ASSERT_TRUE(Page->RowShown(1)) << "records of version 322 with layers may save";
    }
};

TEST_F(FilterRuns, WithoutSavingOnlyTheShownRecordIsFiltered)
{
    // Nothing the window does meanwhile loads another record under the run.
    bool lockedWhileShowing = false;
    WhileShowing = [&] {
        const CMessfeld* analysed = Page->CurrentField();
        Page->Button_ChooseOfflineAnalyseClick(nullptr);
        Page->Unload();
        lockedWhileShowing = !WindowLocks.empty() && WindowLocks.back();
        EXPECT_EQ(Page->CurrentField(), analysed);
    };
    const std::string settings = SettingsProfile();
    const CDoubleVectorVector expected = MeanFiltered(ArchiveRecordValues(1));
    const int choices[] = {0, 1, 2};
    for (int choice : choices) {
        SCOPED_TRACE(choice);
        Choose(2, choice);
        if (choice == 0) {
            Type(3, "5");
            Type(4, "25");
        }
        PlotModes.clear();
        Run(4);
        ASSERT_EQ(ShownResults(), 1);
        EXPECT_EQ(PlotModes.back(), 4) << "the result stays on view";
        const CLayer& shown = ShownLayer();
        EXPECT_EQ(shown.Values, expected);
        if (choice == 0)
            ExpectScaledTo(shown.ColorProfile, 5, 25);
        else if (choice == 1)
            ExpectScaledTo(shown.ColorProfile, expected[0][0], expected[3][2]);
        else
            EXPECT_EQ(shown.ColorProfile.ToText(), settings) << "maintain keeps the settings' profile";
        EXPECT_EQ(SettingsProfile(), settings);
    }
    for (int record = 0; record < 3; ++record)
        EXPECT_EQ(ReadRecord(record)->Fields[0]->Layers.size(), 2u);
    EXPECT_TRUE(LayerNodes.empty());
    EXPECT_TRUE(lockedWhileShowing);
    EXPECT_EQ(WindowLocks.size(), 6u);
    EXPECT_FALSE(WindowLocks.back());
}

TEST_F(FilterRuns, SavingWithCommonScalingWritesEveryRecord)
{
    // A range on the archive does not limit a saving run.
    Archive->SelectionStart = Archive->SelectionEnd = 1;
    const std::string settings = SettingsProfile();
    Choose(1, 1);
    Choose(2, 1);
    Run(4);
    const double lowest = MeanFiltered(ArchiveRecordValues(0))[0][0];
    const double highest = MeanFiltered(ArchiveRecordValues(2))[3][2];
    std::string common;
    for (int record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        const CDoubleVectorVector expected = MeanFiltered(ArchiveRecordValues(record));
        std::unique_ptr<CQelDatei> file = ReadRecord(record);
        ASSERT_EQ(file->Fields[0]->Layers.size(), 3u);
        const CLayer& saved = *file->Fields[0]->Layers.back();
        EXPECT_EQ(saved.QuantityName, "Mittel");
        ExpectGridNear(saved.Values, expected);
        // All records share the scale of the whole run (thresholds are kept
        // with two decimals).
        if (record == 0)
            common = saved.ColorProfile.ToText();
        EXPECT_EQ(saved.ColorProfile.ToText(), common);
        ExpectScaledTo(saved.ColorProfile, lowest, highest);
    }
    EXPECT_EQ(LayerNodes.size(), 3u);
    EXPECT_EQ(FileSaves, 6) << "each record with its layer, then with the common scale";
    // Each record's reading and saving, in both passes, is a step in which
    // the window answers.
    EXPECT_EQ(SavingSteps, std::vector<std::string>(6, CAnalysisRun::RecordWorkText()));
    EXPECT_EQ(SettingsProfile(), settings);
    // The run ends on the last record's result.
    EXPECT_EQ(ShownLayer().Values, MeanFiltered(ArchiveRecordValues(2)));
}

// Another program rewrites a record between the run's two passes (here as
// the run shows that record's result) so that it no longer holds the run's
// layer: the common scale leaves that record as it is and names it; the
// others get the scale.
TEST_F(FilterRuns, ARecordRewrittenBetweenThePassesIsNamedAndLeftAsItIs)
{
    const std::string rewritten = RecordPath("20130521_143005_Estrich", 1);
    const std::string original = ReadTestFile(rewritten);
    int shown = 0;
    WhileShowing = [&] {
        if (++shown == 2)
            WriteTestFile(rewritten, original);
    };
    Choose(1, 1);
    Choose(2, 1);
    Dialogs.Clear();
    Run(4);
    WhileShowing = nullptr;
    EXPECT_EQ(ReadTestFile(rewritten), original);
    ASSERT_FALSE(Dialogs.Asked().empty());
    const std::string told = Dialogs.Last().Text;
    EXPECT_NE(told.find(": 1\r\n" + rewritten), std::string::npos) << told;
    const std::string common = ReadRecord(0)->Fields[0]->Layers.back()->ColorProfile.ToText();
    for (int record : {0, 2}) {
        std::unique_ptr<CQelDatei> file = ReadRecord(record);
        ASSERT_EQ(file->Fields[0]->Layers.size(), 3u);
        EXPECT_EQ(file->Fields[0]->Layers.back()->ColorProfile.ToText(), common) << record;
    }
    EXPECT_EQ(FileSaves, 5) << "each record with its layer, then two with the common scale";
}

TEST_F(FilterRuns, AFailedSaveEndsTheRun)
{
    FailSaves = true;
    Choose(1, 1);
    Choose(2, 1);
    PlotModes.clear();
    Run(4);
    EXPECT_EQ(FileSaves, 1) << "no further record, no common scaling";
    EXPECT_EQ(ShownResults(), 1);
    EXPECT_TRUE(LayerNodes.empty());
    for (int record = 0; record < 3; ++record)
        EXPECT_EQ(ReadRecord(record)->Fields[0]->Layers.size(), 2u);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
}

// A damaged record file: one cut short within its values (the field's header
// and rulers read, no layer), and one that cannot be read at all. A saving
// run leaves that file as it is and writes no result for it into the record
// shown before it; the other records get their own result once.
TEST_F(FilterRuns, ADamagedRecordKeepsItsFileAndTheOthersTheirOwnResult)
{
    const std::string path = RecordPath("20130521_143005_Estrich", 2);
    std::string whole;
    {
        std::ifstream in(path, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Cut in the middle of the first line of values, after the rulers.
    size_t cut = 0;
    for (int line = 0; line < 6; ++line)
        cut = whole.find('\n', cut) + 1;
    ASSERT_GT(cut, 0u);
    const std::string damages[] = {whole.substr(0, cut + 3), "kein Messfeld\r\n"};
    for (const std::string& damaged : damages) {
        SCOPED_TRACE(damaged.size());
        Archive = Make2DArchive(3, 2);
        ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
        ChooseMethod(4);
        Choose(0, 0);
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out << damaged;
        }
        LayerNodes.clear();
        Choose(1, 1);
        Choose(2, 1);
        Run(4);
        {
            std::ifstream in(path, std::ios::binary);
            const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(after, damaged);
        }
        for (int record = 0; record < 2; ++record) {
            SCOPED_TRACE(record);
            std::unique_ptr<CQelDatei> file = ReadRecord(record);
            ASSERT_EQ(file->Fields[0]->Layers.size(), 3u);
            ExpectGridNear(file->Fields[0]->Layers.back()->Values, MeanFiltered(ArchiveRecordValues(record)));
        }
        EXPECT_EQ(LayerNodes.size(), 2u);
        Page->Unload();
    }
}

class SequenceRuns : public ResultRuns {
protected:
    void SetUp() override
    {
        ResultRuns::SetUp();
        SetClockSource(&clock_);
        Optionen->OfflineAnalysisSteps.Clear();
    }
    void TearDown() override
    {
        SetClockSource(nullptr);
        ResultRuns::TearDown();
    }
    // A step of the sequence the settings keep (the page builds its steps
    // from their texts when the method is chosen).
    CSequenceStep& AddStep(int code)
    {
        CSequenceStep& step = *steps_.push_back(std::make_unique<CSequenceStep>(
            static_cast<int>(steps_.size()), ViewOf(steps_), CSequenceStep::Offline, 0));
        step.SetOperation(code);
        return step;
    }
    void KeepSteps()
    {
        for (const CSequenceStep* step : steps_)
            Optionen->OfflineAnalysisSteps.Add(step->ToText());
    }
    static void ConstantY(CSequenceStep& step, double value)
    {
        std::string text = std::to_string(value);
        step.SetOperandY(-1, text);
    }
    ManualClock clock_;

private:
    CSequenceStepVector steps_;
};

TEST_F(SequenceRuns, OneRecordShowsWaitsAndSavesANamedResult)
{
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 4, 3, 2, [](int c, int r) { return c * 10 + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    AddStep(7).Params = {2, 0, 0}; // shows its result for 2 s
    AddStep(7).Params = {0, 1, 0}; // names its result
    CSequenceStep& filtered = AddStep(0);
    ConstantY(filtered, 0);
    filtered.Filter = std::make_unique<CFilter>();
    ASSERT_TRUE(filtered.Filter->FromText(kMeanFilterText));
    CSequenceStep& last = AddStep(7); // shown, never waited for
    last.Params = {2, 0, 0};
    std::string source;
    last.SetOperandX(3, source); // the filtered result of step 2
    KeepSteps();
    ChooseMethod(6);
    ASSERT_EQ(Page->OfflineSteps.size(), 4u);
    ASSERT_TRUE(Page->RowShown(0));
    EXPECT_EQ(Page->ParamEditors[0]->Combo->currentIndex(), 0) << "do not save";
    const uint64_t start = clock_.TickMs();
    PlotModes.clear();
    Run(6);
    EXPECT_EQ(clock_.TickMs() - start, 2000u);
    EXPECT_EQ(ShownResults(), 3) << "the waiting step, the named one and the last";
    const CDoubleVectorVector input = ArchiveRecordValues(0);
    ExpectGridNear(ShownLayer().Values, MeanFiltered(input));

    ASSERT_EQ(LayerNodes.size(), 1u);
    ASSERT_EQ(field->Layers.size(), 3u);
    CQelDatei reread(Project->FileName);
    ASSERT_EQ(reread.Fields.size(), 1u);
    ASSERT_EQ(reread.Fields[0]->Layers.size(), 3u);
    EXPECT_EQ(reread.Fields[0]->Layers.back()->QuantityName, LayerNodes[0]);
    ExpectGridNear(reread.Fields[0]->Layers.back()->Values, input);
}

// R0 = X * 1E305 and R1 = R0 - R0 over readings of 0 to 4000: the cells
// whose product passes the largest real hold no value in the result shown,
// never an infinity or NaN, the others 0, and the run tells once how many
// cells left the range.
TEST_F(SequenceRuns, ResultsBeyondTheLargestRealAreNoValueAndToldOnce)
{
    constexpr int columns = 20, rows = 21;
    const auto reading = [](int c, int r) { return (c * rows + r) * 4000.0 / (columns * rows - 1); };
    MakeAnalysisField(*ProjectField(), columns, rows, 1, reading);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ConstantY(AddStep(2), 1e305);
    CSequenceStep& difference = AddStep(1);
    std::string source;
    difference.SetOperandX(1, source);
    source.clear();
    difference.SetOperandY(1, source);
    KeepSteps();
    Dialogs.Clear();
    Run(6);
    const CLayer& shown = ShownLayer();
    std::size_t beyond = 0;
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            const bool left = reading(c, r) * 1e305L > DBL_MAX;
            beyond += left ? 1 : 0;
            EXPECT_EQ(shown.Values[static_cast<size_t>(c)][static_cast<size_t>(r)], left ? MF_NO_VALUE : 0.0)
                << c << "," << r;
        }
    ASSERT_GT(beyond, 0u);
    ASSERT_EQ(Dialogs.Asked().size(), 1u);
    EXPECT_EQ(Dialogs.Last().Text, LeftRangeText(beyond));
}

TEST_F(SequenceRuns, SavingOverAnArchiveEvaluatesEveryRecord)
{
    Archive = Make2DArchive(3, 2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    AddStep(7).Params = {2, 1, 0}; // named and timed: neither over records
    ConstantY(AddStep(0), 5);
    KeepSteps();
    ChooseMethod(6);
    Choose(0, 1);
    const uint64_t start = clock_.TickMs();
    const std::string settings = SettingsProfile();
    PlotModes.clear();
    Run(6);
    EXPECT_EQ(clock_.TickMs(), start);
    // Each record's result, and the last once more after the common
    // scaling has visited the measured records.
    EXPECT_EQ(ShownResults(), 4);
    for (int record = 0; record < 3; ++record) {
        SCOPED_TRACE(record);
        std::unique_ptr<CQelDatei> file = ReadRecord(record);
        ASSERT_EQ(file->Fields[0]->Layers.size(), 3u) << "the last result only";
        CDoubleVectorVector expected = ArchiveRecordValues(record);
        for (CDoubleVector& column : expected)
            for (double& cell : column)
                cell += 5;
        ExpectGridNear(file->Fields[0]->Layers.back()->Values, expected);
        ExpectScaledTo(file->Fields[0]->Layers.back()->ColorProfile, 5, 237);
    }
    EXPECT_EQ(FileSaves, 6);
    EXPECT_EQ(SettingsProfile(), settings);
}

// While the run waits for a step that shows its result for a while, the
// user clicks "[-]" of the last step: the step table takes no clicks while a
// run goes, so the sequence keeps its steps, the run ends with the last
// step's result, and the table takes clicks again afterwards.
TEST_F(SequenceRuns, TheStepTableTakesNoClicksWhileTheRunWaits)
{
    // A clock on which the user acts at the first pause of the run.
    class ActingClock : public ManualClock {
    public:
        std::function<void()> User;
        void SleepMs(uint32_t ms) override
        {
            if (std::function<void()> user = std::exchange(User, nullptr))
                user();
            ManualClock::SleepMs(ms);
        }
    } clock;
    SetClockSource(&clock);
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 4, 3, 2, [](int c, int r) { return c * 10 + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    AddStep(7).Params = {2, 0, 0}; // shows its result for 2 s
    ConstantY(AddStep(0), 5);
    KeepSteps();
    ChooseMethod(6);
    ASSERT_EQ(Page->OfflineSteps.size(), 2u);
    QWidget* window = Page->PageOfflineAnalyse->window();
    window->resize(1000, 400);
    window->show();
    QTableWidget* table = Page->OfflineAnalyseMethode_Table;
    const QRect minus = table->visualRect(table->model()->index(2, 0));
    ASSERT_EQ(GetCell(table, 0, 2), "[-]");
    ASSERT_TRUE(table->viewport()->rect().contains(minus.center()));
    bool clicked = false;
    clock.User = [&] {
        clicked = true;
        EXPECT_FALSE(Page->OfflineAnalyse_MethodParams->isEnabled());
        UserClick(table->viewport(), minus.center());
    };
    PlotModes.clear();
    UserClick(Page->Button_StartOfflineAnalyse);
    EXPECT_TRUE(clicked) << "the run did not wait";
    EXPECT_EQ(Page->OfflineSteps.size(), 2u);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 2);
    EXPECT_EQ(ShownResults(), 2);
    CDoubleVectorVector expected = field->Values;
    for (CDoubleVector& column : expected)
        for (double& cell : column)
            cell += 5;
    ExpectGridNear(ShownLayer().Values, expected);
    EXPECT_TRUE(Page->OfflineAnalyse_MethodParams->isEnabled());
    UserClick(table->viewport(), minus.center());
    EXPECT_EQ(Page->OfflineSteps.size(), 1u) << "the table takes clicks again";
    SetClockSource(&clock_);
}

// A sequence over a large field is long work: each stretch of computing
// between its pauses is a step in which the window answers and shows how far
// the record is, while a pause, in which the user looks at a result, holds
// no step, so that the window takes the user's input then.
TEST_F(SequenceRuns, ItsComputingShowsHowFarItIsAndItsPausesHoldNoStep)
{
    class PausingClock : public LeapingClock {
    public:
        std::vector<const StepProgress*> StepsInPauses;
        void SleepMs(uint32_t ms) override
        {
            StepsInPauses.push_back(StepProgress::Current());
            LeapingClock::SleepMs(ms);
        }
    } clock;
    SetClockSource(&clock);
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 40, 30, 1, [](int c, int r) { return c * 10 + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    AddStep(7).Params = {2, 0, 0}; // shows its result for 2 s
    ConstantY(AddStep(0), 5);
    KeepSteps();
    ChooseMethod(6);
    QWidget* window = Page->PageOfflineAnalyse->window();
    window->resize(1000, 400);
    window->show();
    std::vector<std::pair<std::string, int>> shown;
    StepProgress::SetDisplay([&](const std::string& what, int percent) { shown.push_back({what, percent}); });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    UserClick(Page->Button_StartOfflineAnalyse);

    ASSERT_FALSE(clock.StepsInPauses.empty()) << "the run did not pause";
    for (const StepProgress* step : clock.StepsInPauses)
        EXPECT_EQ(step, nullptr) << "a step ran through the pause";
    int stretches = 0;
    bool share = false;
    std::string before;
    for (const auto& [what, percent] : shown) {
        if (what == CAnalysisRun::RecordWorkText()) {
            stretches += before != what;
            share = share || (percent > 0 && percent < 100);
        }
        before = what;
    }
    EXPECT_EQ(stretches, 2) << "the computing before the pause and after it";
    EXPECT_TRUE(share) << "the run showed no share of its work";
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().first, "") << "the step ended";
    CDoubleVectorVector expected = field->Values;
    for (CDoubleVector& column : expected)
        for (double& cell : column)
            cell += 5;
    ExpectGridNear(ShownLayer().Values, expected);
    EXPECT_FALSE(Page->Running);
    SetClockSource(&clock_);
}

} // namespace
