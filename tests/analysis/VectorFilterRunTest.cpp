// The value-vector filters run on the page: a channel of the diagram is
// filtered and drawn into its chart, the label summarises the result, a
// hidden channel is only labelled, too few values give message 1250 and a
// row beyond the channel panels draws nothing.
#include "analysis/VectorFilters.h"
#include "tests/analysis/AnalysisPageFixture.h"

#include "platform/ChartSeries.h"
#include "platform/StringGrid.h"

namespace {

class VectorFilterRun : public AnalysisPageTest {
protected:
    // A value vector of one channel whose values are values, loaded.
    void LoadChannel(const std::vector<double>& values)
    {
        CMessfeld* vector = ProjectField("v.qel");
        MakeAnalysisVector(*vector, {6, 7, 1}, static_cast<int>(values.size()));
        for (size_t w = 0; w < values.size(); ++w)
            vector->Values[w][2] = values[w];
        vector->SelectLayer(0);
        Sheet = AnalysisSheet::Diagram;
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
        ASSERT_FALSE(Channels.empty());
        ASSERT_EQ(Channels[0].size(), values.size());
    }
    // Runs method with rows 1 and 2 set to the given texts ("" keeps one).
    void Filter(int method, const std::string& row1, const std::string& row2 = {})
    {
        ChooseMethod(method);
        if (!row1.empty())
            Page->ParamEditors.at(1)->Combo->setEditText(QString::fromStdString(row1));
        if (!row2.empty())
            Page->ParamEditors.at(2)->Combo->setEditText(QString::fromStdString(row2));
        Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    }
    static std::vector<double> Ys(const CChartSeries& series)
    {
        std::vector<double> ys;
        for (int i = 0; i < series.Count(); ++i)
            ys.push_back(series.YValue(i));
        return ys;
    }
    std::string GreenLabel() const { return Caption(Page->Label_Green); }
};

TEST_F(VectorFilterRun, FiltersDrawIntoTheChannelsChart)
{
    const struct {
        int method;
        std::vector<double> values;
        const char* period;
        std::vector<double> startUp, filtered;
        std::string summary;
    } cases[] = {
        {VectorFloatingAverage, {1, 2, 3, 4, 5}, "3", {1, 1.5, 2}, {2, 3, 4}, "[3]   Kanal0:2...(3)...4"},
        {VectorFloatingMedian, {5, 1, 4, 2, 8}, "4", {5, 3, 4}, {3, 3}, "[4]   Kanal0: 3...(3)...3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        TearDown();
        SetUp();
        LoadChannel(c.values);
        Filter(c.method, c.period);
        EXPECT_EQ(Page->Series_MW->ParentChart(), ChannelChart.get());
        EXPECT_EQ(Page->Series_MIN->ParentChart(), ChannelChart.get());
        EXPECT_EQ(Ys(*Page->Series_MIN), c.startUp);
        EXPECT_EQ(Ys(*Page->Series_MW), c.filtered);
        EXPECT_TRUE(Page->Series_MW->XValues().DateTime());
        EXPECT_DOUBLE_EQ(Page->Series_MW->XValue(Page->Series_MW->Count() - 1), Channels[0].back().first);
        // Start-up points alternate between the channel's colour (odd
        // window) and the button face (even window).
        EXPECT_EQ(Page->Series_MIN->PointColor(0), ChannelColour);
        EXPECT_EQ(Page->Series_MIN->PointColor(1).rgb() & 0xFFFFFF, static_cast<QRgb>(clBtnFace));
        EXPECT_EQ(Page->Series_MW->PointColor(0), ChannelColour);
        EXPECT_EQ(GreenLabel(), ItemText(Page->OfflineAnalyse_ComboboxMethodes, c.method) + c.summary);
        EXPECT_TRUE(Page->Label_Green->styleSheet().contains(ChannelColour.name()));
    }
}

TEST_F(VectorFilterRun, TheLabelsAreTheirOwnColourAgainAfterARun)
{
    const auto colour = [](const QLabel* label) {
        return QColor(label->styleSheet().section(':', 1).trimmed());
    };
    LoadChannel({1, 2, 3, 4, 5});
    Filter(VectorFloatingAverage, "3");
    ASSERT_EQ(colour(Page->Label_Green), ChannelColour);
    // Showing the diagram again clears the labels in their own colours.
    Page->Button_ChooseOfflineAnalyseClick(Page->Button_ChooseOfflineAnalyse);
    for (const auto& [label, own] : {std::pair {Page->Label_Blue, QColor(0, 0, 255)},
                                     std::pair {Page->Label_Red, QColor(255, 0, 0)},
                                     std::pair {Page->Label_Green, QColor(0, 128, 0)}}) {
        EXPECT_EQ(Caption(label), "---");
        EXPECT_EQ(colour(label), own) << label->objectName().toStdString();
    }
    // A run starts with them as well, and the chart keeps the size the page
    // gave it.
    Filter(VectorFloatingAverage, "3");
    ASSERT_EQ(colour(Page->Label_Green), ChannelColour);
    Filter(VectorFloatingAverage, "x");
    EXPECT_EQ(Caption(Page->Label_Green), "---") << "no filter result this time";
    EXPECT_EQ(colour(Page->Label_Green), QColor(0, 128, 0));
    const QSizePolicy size = Page->OfflineAnalyse_Chart->sizePolicy();
    EXPECT_EQ(size.horizontalPolicy(), QSizePolicy::Fixed);
    EXPECT_EQ(size.verticalPolicy(), QSizePolicy::Fixed);
}

TEST_F(VectorFilterRun, PbaLabelNamesWindowAndMode)
{
    LoadChannel({3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
    Filter(VectorPba, "", "");
    EXPECT_EQ(Page->Series_MIN->Count(), 7);
    EXPECT_EQ(Page->Series_MW->Count(), 5);
    const std::string head = ItemText(Page->OfflineAnalyse_ComboboxMethodes, VectorPba) + "[8:2]("
                             + ItemText(Page->ParamEditors[2]->Combo, 0) + ")   Kanal0: ";
    EXPECT_EQ(GreenLabel().substr(0, head.size()), head);
}

TEST_F(VectorFilterRun, HiddenChannelTooFewValuesAndNoPanel)
{
    // A hidden channel: nothing drawn, the label written.
    ChannelShown = false;
    LoadChannel({1, 2, 3, 4, 5});
    Filter(VectorFloatingAverage, "3");
    EXPECT_EQ(Page->Series_MW->Count(), 0);
    EXPECT_NE(Page->Series_MW->ParentChart(), ChannelChart.get());
    EXPECT_EQ(GreenLabel(), ItemText(Page->OfflineAnalyse_ComboboxMethodes, 1) + "[3]   Kanal0:2...(3)...4");

    // As many values as the period: message 1250, also in the label.
    ChannelShown = true;
    Filter(VectorFloatingAverage, "5");
    ASSERT_FALSE(Dialogs.Asked().empty());
    EXPECT_EQ(Dialogs.Asked().back().Text, T(1250));
    EXPECT_EQ(GreenLabel(), T(1250));
    EXPECT_EQ(Dialogs.Problems().size(), 0u);
}

TEST_F(VectorFilterRun, AChannelNamedByANumberIsChosenByItsPlace)
{
    CMessfeld* vector = ProjectField("v.qel");
    MakeAnalysisVector(*vector, {6, 7, 1, 1}, 6);
    vector->RowNames.Put(2, "5");
    vector->RowNames.Put(3, "0");
    Sheet = AnalysisSheet::Diagram;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(VectorFloatingAverage);
    Page->ParamEditors[0]->Combo->setCurrentIndex(1);
    ASSERT_EQ(RowText(0), "0");
    Filter(VectorFloatingAverage, "3");
    EXPECT_NE(GreenLabel().find("Kanal1:"), std::string::npos) << GreenLabel();
    // Column w of row 3 holds 10 w + 3: the last window's mean is 43.
    EXPECT_DOUBLE_EQ(Page->Series_MW->YValue(Page->Series_MW->Count() - 1), 43);
}

TEST_F(VectorFilterRun, ARowBeyondTheEightPanelsDrawsNothing)
{
    CMessfeld* vector = ProjectField("v.qel");
    MakeAnalysisVector(*vector, {6, 7, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 6);
    Sheet = AnalysisSheet::Diagram;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ChooseMethod(VectorFloatingAverage);
    ASSERT_EQ(Page->ParamEditors[0]->Combo->count(), 9);
    Page->ParamEditors[0]->Combo->setCurrentIndex(8);
    Page->ParamEditors[1]->Combo->setEditText("3");
    const size_t asked = Dialogs.Asked().size();
    Page->Button_StartOfflineAnalyseClick(Page->Button_StartOfflineAnalyse);
    EXPECT_EQ(Page->Series_MW->Count(), 0);
    EXPECT_EQ(ChannelChart->SeriesCount(), 0);
    EXPECT_EQ(GreenLabel(), "---");
    EXPECT_EQ(Dialogs.Asked().size(), asked);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
}

} // namespace

namespace {
// A filter drew into a channel's chart of the recording page; the analysis
// is unloaded: what it drew goes with it, and the channel's chart keeps
// only its own curves (a recording started next shows itself alone).
TEST_F(VectorFilterRun, WhatAFilterDrewIntoAChannelsChartGoesWithTheAnalysis)
{
    LoadChannel({1, 2, 3, 4, 5});
    Filter(VectorFloatingAverage, "3");
    ASSERT_GE(ChannelChart->SeriesIndex(Page->Series_MW.get()), 0);
    Page->Button_UnloadOfflineAnalyse->click();
    EXPECT_EQ(ChannelChart->SeriesCount(), 0);
    EXPECT_EQ(Page->Series_MW->ParentChart(), Page->OfflineAnalyse_Chart);
    EXPECT_EQ(Page->Series_MW->Count(), 0);
}
} // namespace
