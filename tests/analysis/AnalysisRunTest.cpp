// The start button's run: the guard, the page locked and given back, the
// record range, and the statistics methods (average variance, histogram,
// layer comparison) with their labels and chart points.
#include "analysis/AnalysisRun.h"
#include "analysis/RecordStatistics.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/support/FloatValues.h"
#include "tests/support/LocaleGuard.h"

#include "data/FarbProfil.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Numbers.h"
#include "platform/TrackBar.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// Thresholds 10, 15, 20, 30 over a lowest class: five classes.
CFarbProfil FiveClasses()
{
    CFarbProfil profile;
    for (double threshold : {10.0, 15.0, 20.0, 30.0})
        profile.InsertThreshold(threshold, 0x00FF00);
    return profile;
}

TEST(RecordStatistics, RangesLabelsAndPlaces)
{
    const struct {
        int files, start, end;
        bool archive;
        int first, last;
    } ranges[] = {{10, -1, -1, true, 0, 9}, {10, 5, 9, true, 5, 9}, {1, -1, -1, false, 0, 0}};
    for (const auto& c : ranges) {
        int first = -7, last = -7;
        CAnalysisRun::RecordRange(c.files, c.start, c.end, c.archive, first, last);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(last, c.last);
    }

    LocaleGuard german {FormatSettings::German()};
    EXPECT_EQ(HistogramBarLabel(0, 12), "0");
    EXPECT_EQ(HistogramBarLabel(1e-10, 12), "0");
    EXPECT_EQ(HistogramBarLabel(3, 12), "3,0(25,0%)");
    EXPECT_EQ(LayerComparisonLabel(12.345, "Feuchte 100%"), "   12,35 @ Feuchte 100%");

    const CFarbProfil profile = FiveClasses();
    const struct {
        double value, place;
    } places[] = {{0, 0.5}, {16, 2.2}, {10, 1.0}, {25, 3.5}, {31, 4.5}, {1e9, 4.5}};
    for (const auto& c : places)
        EXPECT_NEAR(HistogramMarkerPlace(profile, c.value), c.place, 1e-12) << c.value;

    // A class from -v to v, up to the whole range of reals: the middle of
    // the class is its middle, the marker never sits on the class's edge.
    for (double v : EndMagnitudes()) {
        if (v < 1e-300)
            continue; // v / 2 is no longer the midpoint's quarter
        CFarbProfil wide;
        wide.InsertThreshold(-v, 0x00FF00);
        wide.InsertThreshold(v, 0x0000FF);
        const struct {
            double value, place;
        } marks[] = {{0, 1.5}, {-v, 1.0}, {v / 2, 1.75}, {-v / 2, 1.25}};
        for (const auto& m : marks)
            EXPECT_DOUBLE_EQ(HistogramMarkerPlace(wide, m.value), m.place) << "class +-" << v << " value " << m.value;
    }

    // A later record with more classes widens the sums.
    std::vector<double> sums = {1, 2};
    AddClassCounts(sums, {1, 1, 5});
    EXPECT_EQ(sums, (std::vector<double>{2, 3, 5}));
}

TEST_F(AnalysisPageTest, TooFewValuesRunNothing)
{
    MakeAnalysisField(*ProjectField(), 1, 1, 1, [](int, int) { return 3; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(1);
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Asked().back().Text, T(1251));
    EXPECT_TRUE(Page->Button_UnloadOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled()) << "nothing was locked";
}

TEST_F(AnalysisPageTest, AverageVarianceOverARangeOfRecords)
{
    Archive = Make2DArchive(10);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(5, 0));
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    Page->OfflineAnalyse_TrackBar->SetPosition(9);
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    ChooseMethod(1);
    ASSERT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    PlotModes.clear();
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    // The user watches the run go through the records: each one visited is
    // drawn on the 2D map.
    EXPECT_EQ(std::count(PlotModes.begin(), PlotModes.end(), 5), 5);

    // Record i holds i * 100 + c * 10 + r over 4 x 3 cells.
    EXPECT_EQ(Caption(Page->Label_Blue), T(1828) + ": " + FormatFloat("0.00", 500) + "...(" + FormatFloat("0.00", 700)
                                             + ")..." + FormatFloat("0.00", 900));
    EXPECT_EQ(Caption(Page->Label_Green), T(1829) + ": " + FormatFloat("0.00", 516) + "...("
                                              + FormatFloat("0.00", 716) + ")..." + FormatFloat("0.00", 916));
    ASSERT_EQ(Page->Series_MW->Count(), 6);
    EXPECT_DOUBLE_EQ(Page->Series_MW->XValue(0), 5);
    EXPECT_DOUBLE_EQ(Page->Series_MW->XValue(5), 10);
    EXPECT_DOUBLE_EQ(Page->Series_MAX->YValue(5), 932);
    // The record axis reaches the closing point: the last stair shows whole.
    EXPECT_LE(Page->OfflineAnalyse_Chart->BottomAxis().Minimum(), 5);
    EXPECT_GE(Page->OfflineAnalyse_Chart->BottomAxis().Maximum(), 10);

    // The range stays: choosing and the track bar stay off, the range
    // button on; the page is unlocked.
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyse->isEnabled());
    EXPECT_FALSE(Page->OfflineAnalyse_TrackBar->isEnabled());
    EXPECT_TRUE(Page->Button_RangeOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->Button_UnloadOfflineAnalyse->isEnabled());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_FALSE(Page->Running);
}

TEST_F(AnalysisPageTest, AverageVarianceOfOneRecordFillsTheLabels)
{
    MakeAnalysisField(*ProjectField(), 2, 2, 1, [](int c, int r) { return c * 2 + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(1);
    Page->Button_StartOfflineAnalyseClick(nullptr);
    // Values 0, 1, 2, 3: mean 1.5; the standard deviation is the layer's.
    EXPECT_EQ(Caption(Page->Label_Blue), T(1828) + ": " + FormatFloat("0.00", 0));
    EXPECT_EQ(Caption(Page->Label_Red), T(1830) + ": " + FormatFloat("0.00", 3));
    EXPECT_EQ(Caption(Page->Label_Green), T(1829) + ": " + FormatFloat("0.00", 1.5) + " (" + T(1845) + ":"
                                              + FormatFloat("0.00", Page->LayerStatistics.StdDev) + ")");
    EXPECT_EQ(Page->Series_MW->Count(), 0);
    EXPECT_FALSE(Page->Button_RangeOfflineAnalyse->isEnabled());
}

TEST_F(AnalysisPageTest, HistogramBarsLabelsAndMarkers)
{
    CMessfeld* field = ProjectField();
    MakeAnalysisField(*field, 4, 3, 1, [](int c, int r) { return c * 10 + r; });
    field->ColorProfile = FiveClasses();
    field->Layers[0]->ColorProfile = FiveClasses();
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(2);
    Page->Button_StartOfflineAnalyseClick(nullptr);

    // Classes <10, 10..15, 15..20, 20..30, 30..: 3, 3, 0, 3, 3 of 12 cells.
    ASSERT_EQ(Page->Series_MAX->Count(), 5);
    EXPECT_EQ(Page->Series_MAX->Label(0), HistogramBarLabel(3, 12));
    EXPECT_EQ(Page->Series_MAX->Label(2), "0");
    EXPECT_DOUBLE_EQ(Page->Series_MAX->YValue(2), 0);
    EXPECT_DOUBLE_EQ(Page->Series_MAX->XValue(4), 4.5);
    // Thresholds, then three markers of three points each.
    ASSERT_EQ(Page->Series_MW->Count(), 4 + 9);
    EXPECT_EQ(Page->Series_MW->Label(0), "10");
    const double places[] = {0.5, 2.2, 4.5}; // minimum 0, mean 16, maximum 32
    for (int j = 0; j < 3; ++j) {
        EXPECT_NEAR(Page->Series_MW->XValue(5 + 3 * j), places[j], 1e-12) << j;
        // A mark rises to its third of the tallest bar, unless its label
        // would meet a bar's count there: then the mark moves, the count
        // stays (the maximum's stands on the last bar's top).
        if (j < 2)
            EXPECT_DOUBLE_EQ(Page->Series_MW->YValue(5 + 3 * j), j + 1.0);
        else
            EXPECT_NE(Page->Series_MW->YValue(5 + 3 * j), j + 1.0);
        EXPECT_NE(Page->Series_MW->Label(5 + 3 * j), " ") << j;
    }
    const double counts[] = {3, 3, 0, 3, 3};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(Page->Series_MAX->Label(k), HistogramBarLabel(counts[k], 12)) << k;
    EXPECT_EQ(Page->Series_MIN->Count(), 6) << "the colour strip";
    const std::string method = ItemText(Page->OfflineAnalyse_ComboboxMethodes, 2);
    EXPECT_EQ(Caption(Page->Label_Red), method + "->" + T(1832) + "  (100% = 12" + T(1833) + ")/(12)");
    EXPECT_EQ(Caption(Page->Label_Green).rfind(method + "->" + T(1828) + "(", 0), 0u);
}

TEST_F(AnalysisPageTest, HistogramClassLimitsReadAsWholeNumbersAtEveryMagnitude)
{
    // Each limit truncated toward zero, written with every digit up to the
    // separator: no limit beyond an integer type turns into another number.
    const struct {
        double threshold;
        std::string label;
    } limits[] = {
        {-DBL_MAX, "-17976931348623157" + std::string(292, '0')},
        {-1e300, "-1" + std::string(300, '0')},
        {-1e19, "-10000000000000000000"},
        {-9.2e18, "-9200000000000000000"},
        {-0.75, "0"},
        {5e-324, "0"},
        {1e-300, "0"},
        {1e15, "1000000000000000"},
        {1e16, "10000000000000000"},
        {9.2e18, "9200000000000000000"},
        {1e19, "10000000000000000000"},
        {1e300, "1" + std::string(300, '0')},
        {DBL_MAX, "17976931348623157" + std::string(292, '0')},
    };
    // One limit a run: a label that would run into another is left out.
    for (const auto& c : limits) {
        SCOPED_TRACE(c.threshold);
        CFarbProfil profile;
        profile.InsertThreshold(c.threshold, 0x00FF00);
        CMessfeld* field = ProjectField();
        MakeAnalysisField(*field, 2, 2, 1, [](int c, int r) { return c + r; });
        field->ColorProfile = profile;
        field->Layers[0]->ColorProfile = profile;
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
        ChooseMethod(2);
        Page->Button_StartOfflineAnalyseClick(nullptr);
        ASSERT_GE(Page->Series_MW->Count(), 1);
        EXPECT_EQ(Page->Series_MW->Label(0), c.label);
    }
}

TEST_F(AnalysisPageTest, ARecordWithoutValuesIsLeftOutOfTheStatistics)
{
    // Record 1 of three holds no value; the others i * 100 + c * 10 + r.
    const std::string folder = "20130521_143005_Estrich";
    for (int i = 0; i < 3; ++i) {
        auto field = std::make_unique<CMessfeld>();
        MakeAnalysisField(*field, 4, 3, 1, [i](int c, int r) { return i == 1 ? MF_NO_VALUE : i * 100 + c * 10 + r; });
        std::vector<std::unique_ptr<CMessfeld>> fields;
        fields.push_back(std::move(field));
        WriteRecord(folder, i, std::move(fields));
    }
    Archive = OpenArchive(folder);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    auto pointsBelow = [](const CChartSeries& series, double limit) {
        for (int k = 0; k < series.Count(); ++k)
            if (!(std::fabs(series.YValue(k)) < limit))
                return false;
        return true;
    };

    ChooseMethod(1);
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    EXPECT_EQ(Caption(Page->Label_Blue), T(1828) + ": " + FormatFloat("0.00", 0) + "...(" + FormatFloat("0.00", 100)
                                             + ")..." + FormatFloat("0.00", 200));
    EXPECT_EQ(Caption(Page->Label_Red), T(1830) + ": " + FormatFloat("0.00", 32) + "...(" + FormatFloat("0.00", 132)
                                            + ")..." + FormatFloat("0.00", 232));
    EXPECT_EQ(Caption(Page->Label_Green), T(1829) + ": " + FormatFloat("0.00", 16) + "...("
                                              + FormatFloat("0.00", 116) + ")..." + FormatFloat("0.00", 216));
    for (const CChartSeries* series : {Page->Series_MW.get(), Page->Series_MIN.get(), Page->Series_MAX.get()}) {
        EXPECT_EQ(series->Count(), 3) << "records 0 and 2 and the closing point";
        EXPECT_TRUE(pointsBelow(*series, 1000));
    }

    ChooseMethod(2);
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    EXPECT_EQ(Caption(Page->Label_Green).find("21474836"), std::string::npos) << "no marker at the no-value mark";
    EXPECT_NE(Caption(Page->Label_Green).find(T(1829) + "(" + FormatFloat("0.00", 116) + ")"), std::string::npos)
        << Caption(Page->Label_Green);
    EXPECT_TRUE(pointsBelow(*Page->Series_MW, 1000));
}

TEST_F(AnalysisPageTest, AFieldWithoutValuesShowsNoStatistics)
{
    MakeAnalysisField(*ProjectField(), 2, 2, 1, [](int, int) { return MF_NO_VALUE; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(1);
    Page->Button_StartOfflineAnalyseClick(nullptr);
    EXPECT_EQ(Caption(Page->Label_Blue), T(1828) + ": " + T(5039));
    EXPECT_EQ(Caption(Page->Label_Red), T(1830) + ": " + T(5039));
    EXPECT_EQ(Caption(Page->Label_Green), T(1829) + ": " + T(5039));
}

TEST_F(AnalysisPageTest, LayersAreComparedOnThe3DSheet)
{
    MakeAnalysisField(*ProjectField(), 3, 2, 2, [](int c, int r) { return c + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Sheet = AnalysisSheet::Plot3D;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    ChooseMethod(2);
    Page->Button_StartOfflineAnalyseClick(nullptr);
    ASSERT_EQ(Page->Series10->Count(), 2);
    // Layer l holds c + r + 1000 l: means 1.5 and 1001.5.
    EXPECT_DOUBLE_EQ(Page->Series10->YValue(1), 1001.5);
    EXPECT_EQ(Page->Series10->Label(0), LayerComparisonLabel(1.5, Field->Layers[0]->QuantityName));
}

// Standard deviation and mean compared over five layers of a project
// field, whose record axis spans 0..1: a whole bar for every layer, all
// inside the chart, each with its value and layer's name written above
// it, whole and clear of its neighbours'.
TEST_F(AnalysisPageTest, EveryLayerGetsAWholeBarInTheComparison)
{
    MakeAnalysisField(*ProjectField(), 20, 20, 5, [](int c, int r) { return (c * 7 + r * 3) % 11; });
    Page->OfflineAnalyse_Chart->resize(700, 320);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Sheet = AnalysisSheet::Plot3D;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    for (const int method : {1, 2}) {
        SCOPED_TRACE(method);
        ChooseMethod(method);
        Page->Button_StartOfflineAnalyseClick(nullptr);
        ASSERT_EQ(Page->Series10->Count(), 5);
        const CChartAxis& axis = Page->OfflineAnalyse_Chart->BottomAxis();
        const QRect plot = Page->OfflineAnalyse_Chart->ChartRect();
        for (int k = 0; k < 5; ++k) {
            const double x = Page->Series10->XValue(k);
            EXPECT_EQ(x, k);
            EXPECT_LE(axis.Minimum(), x - 0.5) << k;
            EXPECT_GE(axis.Maximum(), x + 0.5) << k;
            EXPECT_TRUE(plot.contains(axis.CalcPosValue(x), plot.center().y())) << k;
        }
        std::vector<QRect> written;
        for (int k = 0; k < 5; ++k) {
            const QRect place = Page->OfflineAnalyse_Chart->MarkTextRect(*Page->Series10, k);
            EXPECT_TRUE(plot.contains(place)) << k;
            for (const QRect& other : written)
                EXPECT_FALSE(place.intersects(other)) << k;
            written.push_back(place);
            const double value = Page->Series10->YValue(k);
            EXPECT_EQ(Page->Series10->Label(k), LayerComparisonLabel(value, Field->Layers[k]->QuantityName)) << k;
        }
        // Layer l holds the readings plus 1000 l.
        if (method == 2) {
            EXPECT_DOUBLE_EQ(Page->Series10->YValue(4) - Page->Series10->YValue(0), 4000);
        }
    }
}

TEST_F(AnalysisPageTest, NothingUnloadsThePageDuringARun)
{
    Archive = Make2DArchive(2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Page->Running = true;
    Page->Unload();
    EXPECT_NE(Archive, nullptr);
    EXPECT_NE(Archive->LoadedFile, nullptr);
    EXPECT_FALSE(Page->LoadOfflineAnalyse(1, 0));
    Page->Running = false;
    Page->Unload();
    EXPECT_EQ(Archive, nullptr);
}

} // namespace

namespace {

TEST_F(AnalysisPageTest, RightClicksOfferTheInfoTextsAndTheChart)
{
    Archive = Make2DArchive(2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Page->OfflineAnalyse_InfoPanelMouseDown(Page->Label_Red, Qt::LeftButton, {});
    EXPECT_EQ(ReportSource, nullptr);
    Page->OfflineAnalyse_InfoPanelMouseDown(Page->Label_Red, Qt::RightButton, {});
    EXPECT_EQ(ReportSource, Page->OfflineAnalyse_InfoPanel);
    ASSERT_EQ(Page->ReportText.Count(), 5);
    EXPECT_EQ(Page->ReportText[0], T(1801) + "Estrich; Halle; Quendra; Kim; " + T(1806));
    EXPECT_EQ(Page->ReportText[1], T(1800) + Archive->FolderPath);
    EXPECT_EQ(Page->ReportText[3], T(5556) + "-" + Caption(Page->Label_Diagramlegende) + "---");

    // The chart only for a field with a tree node.
    ReportSource = nullptr;
    Page->OfflineAnalyse_ChartMouseDown(nullptr, Qt::RightButton, {});
    EXPECT_EQ(ReportSource, nullptr);
    FieldNode = true;
    Page->OfflineAnalyse_ChartMouseDown(nullptr, Qt::RightButton, {});
    EXPECT_EQ(ReportSource, Page->OfflineAnalyse_Chart);
}

} // namespace
