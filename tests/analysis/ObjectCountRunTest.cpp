// The object counter run on the page: the size spikes on the chart, the
// count in a message, and objects that cross from one record into the next.
#include "tests/analysis/AnalysisPageFixture.h"

#include "platform/Chart.h"
#include "platform/ChartSeries.h"

#include <QFontMetrics>

#include <fstream>

namespace {

class ObjectCountRun : public AnalysisPageTest {
protected:
    // A field whose cell (c, r) is 9 where rows[r][c] is 'X', else 0.
    static void FillMask(CMessfeld& field, const std::vector<std::string>& rows)
    {
        MakeAnalysisField(field, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 1,
                          [&rows](int c, int r) { return rows[static_cast<size_t>(r)][static_cast<size_t>(c)] == 'X' ? 9.0 : 0.0; });
    }
    void Count(const std::string& limit)
    {
        ChooseMethod(7);
        ASSERT_EQ(Page->ParamEditors.size(), 2u);
        Page->ParamEditors[1]->Combo->setEditText(QString::fromStdString(limit));
        Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    }
    std::string CountMessage() const
    {
        for (auto at = Dialogs.Asked().rbegin(); at != Dialogs.Asked().rend(); ++at)
            if (at->Caption == T(1880))
                return at->Text;
        return "(none)";
    }
};

TEST_F(ObjectCountRun, SizesBecomeSpikesAndTheCountAMessage)
{
    FillMask(*ProjectField(), {"XX.XX.XXX", "XX.XX.XXX", "......XXX", "........."});
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Count("5");
    EXPECT_EQ(CountMessage(), T(1881) + "3");
    const CChartSeries& series = *Page->Series_MW;
    const struct {
        double x, y;
        const char* label;
    } points[] = {{-2, 0, " "}, {3.999, 0, " "}, {4, 2, "2x"}, {4.001, 0, "4"},
                  {8.999, 0, " "}, {9, 1, "1x"}, {9.001, 0, "9"}};
    ASSERT_EQ(series.Count(), static_cast<int>(std::size(points)));
    for (int i = 0; i < series.Count(); ++i) {
        EXPECT_NEAR(series.XValue(i), points[i].x, 1e-9) << i;
        EXPECT_DOUBLE_EQ(series.YValue(i), points[i].y) << i;
        EXPECT_EQ(series.Label(i), points[i].label) << i;
    }
    CChart& chart = *Page->OfflineAnalyse_Chart;
    EXPECT_EQ(chart.SeriesCount(), 1);
    EXPECT_EQ(chart.Series(0), Page->Series_MW.get());
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Minimum(), 3.5);
    EXPECT_DOUBLE_EQ(chart.BottomAxis().Maximum(), 9.5);
    EXPECT_FALSE(chart.LeftAxis().Visible());
    EXPECT_EQ(chart.BottomAxis().Title(), "Objektgr\xF6\xDF" "e");
}

TEST_F(ObjectCountRun, AnObjectAcrossTwoRecordsCountsOnce)
{
    // Record 0 ends with a marked cell in row 1, record 1 begins with one
    // in row 2: they touch at a corner across the border.
    const std::vector<std::vector<std::string>> records = {{"...", "..X", "..."}, {"...", "...", "X.."}};
    for (size_t i = 0; i < records.size(); ++i) {
        auto field = std::make_unique<CMessfeld>();
        FillMask(*field, records[i]);
        std::vector<std::unique_ptr<CMessfeld>> fields;
        fields.push_back(std::move(field));
        WriteRecord("20130521_143005_Estrich", static_cast<int>(i), std::move(fields));
    }
    Archive = OpenArchive("20130521_143005_Estrich");
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    const struct {
        const char* limit;
        int objects;
        int points;
    } cases[] = {{"5", 1, 4}, {"100", 0, 1}};
    for (const auto& c : cases) {
        Count(c.limit);
        EXPECT_EQ(CountMessage(), T(1881) + std::to_string(c.objects)) << c.limit;
        EXPECT_EQ(Page->Series_MW->Count(), c.points) << c.limit;
    }
    EXPECT_EQ(Page->Series_MW->Label(0), " ") << "no object: only the starting point";
}

// A record of the range that cannot be read is left out of the count, not
// counted again as the record before it.
TEST_F(ObjectCountRun, ARecordThatCannotBeReadIsNotCountedAsTheOneBefore)
{
    for (int i = 0; i < 3; ++i) {
        auto field = std::make_unique<CMessfeld>();
        FillMask(*field, {"...", ".X.", "..."});
        std::vector<std::unique_ptr<CMessfeld>> fields;
        fields.push_back(std::move(field));
        WriteRecord("20130521_143005_Estrich", i, std::move(fields));
    }
    Archive = OpenArchive("20130521_143005_Estrich");
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    {
        std::ofstream out(RecordPath("20130521_143005_Estrich", 1), std::ios::binary | std::ios::trunc);
        out << "kein Messfeld\r\n";
    }
    Count("5");
    EXPECT_EQ(CountMessage(), T(1881) + "2");
}

// With the value axis hidden the counts are read from the spikes' labels:
// the tallest spikes keep their "Nx" labels inside the chart. A method run
// afterwards has no "Objektgröße" under its chart.
TEST_F(ObjectCountRun, TheTallestSpikesKeepTheirCountsInsideTheChartAndTheAxisTitleGoesWithThem)
{
    // Six objects of one cell, two of two cells, one of four.
    FillMask(*ProjectField(), {"X.X.X.X", ".......", "X.X.XX.", ".......", "XX.XX..", "XX....."});
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Count("5");
    const CChartSeries& series = *Page->Series_MW;
    CChart& chart = *Page->OfflineAnalyse_Chart;
    ASSERT_FALSE(chart.LeftAxis().Visible());
    const QRect plot = chart.ChartRect();
    ASSERT_GT(plot.height(), 0);
    const int labelHeight = QFontMetrics(series.TextMarks().Font).height();
    int counts = 0;
    for (int i = 0; i < series.Count(); ++i) {
        const std::string label = series.Label(i);
        if (label.empty() || label.back() != 'x')
            continue;
        ++counts;
        const int y = chart.LeftAxis().CalcPosValue(series.YValue(i));
        EXPECT_GE(y - labelHeight - 3, plot.top()) << label << " of size " << series.XValue(i);
        EXPECT_LE(y, plot.bottom()) << label;
    }
    EXPECT_EQ(counts, 3);
    EXPECT_EQ(series.Label(2), "6x") << "the most frequent size, 1";

    ChooseMethod(1);
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    EXPECT_EQ(chart.BottomAxis().Title(), "");
}

} // namespace
