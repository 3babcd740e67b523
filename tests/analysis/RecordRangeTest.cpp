// The record track bar: its label places as plain arithmetic, the buttons
// by position, the range machine and the marker, and the choose operation
// on each view sheet.
#include "analysis/RecordRange.h"
#include "tests/analysis/AnalysisPageFixture.h"

#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/TrackBar.h"

#include <QFont>

namespace {

TEST(RecordLabels, PlacesFollowThePositionAndTheRangeStart)
{
    const struct {
        int W, L, wi, we, P, M, S;
        int index, end;
    } cases[] = {
        // No range: (W - wi - we) / (M - 1) * P + L, the end label beside it.
        {400, 10, 60, 50, 0, 5, -1, 10, 70},
        {400, 10, 60, 50, 4, 5, -1, 10 + 72 * 4, 10 + 72 * 4 + 60},
        {400, 10, 60, 50, 0, 1, -1, 10, 70}, // one record: d = 1
        // Start set, P below S: the start label at W / M * S + L, the end
        // label left of it by its width and 5 pixels at least.
        {400, 10, 60, 50, 3, 10, 7, 290, std::min(350 * 3 / 9 + 10, 290 - 60 - 5)},
        {400, 10, 60, 50, 0, 10, 7, 290, 10},
        // P at or above S: the start label at (W - wi) / M * S + L, the end
        // label right of it by wi and 5 pixels at least.
        {400, 10, 60, 50, 7, 10, 7, 34 * 7 + 10, 34 * 7 + 10 + 65},
        {400, 10, 60, 50, 9, 10, 2, 34 * 2 + 10, 38 * 9 + 10},
    };
    for (const auto& c : cases) {
        const RecordLabelPlaces places = PlaceRecordLabels(c.W, c.L, c.wi, c.we, c.P, c.M, c.S);
        EXPECT_EQ(places.IndexLeft, c.index) << c.P << " of " << c.M << " from " << c.S;
        EXPECT_EQ(places.IndexEndLeft, c.end) << c.P << " of " << c.M << " from " << c.S;
    }
}

TEST(RecordLabels, TheExtraLastPositionAndTheStepButtons)
{
    EXPECT_EQ(RecordPosition(5, 0, 5), 4);
    EXPECT_EQ(RecordPosition(4, 0, 5), 4);
    EXPECT_EQ(RecordPosition(1, 1, 1), 1) << "a minimum at the maximum leaves it";
    const struct {
        int P, M;
        bool minus, plus;
    } cases[] = {{0, 1, false, false}, {0, 5, false, true}, {4, 5, true, false}, {2, 5, true, true}};
    for (const auto& c : cases) {
        const RecordStepButtons buttons = StepButtonsForRecord(c.P, c.M);
        EXPECT_EQ(buttons.Minus, c.minus) << c.P << " of " << c.M;
        EXPECT_EQ(buttons.Plus, c.plus) << c.P << " of " << c.M;
    }
}

TEST_F(AnalysisPageTest, TheTrackBarStaysOnARecordAndMarksIt)
{
    Archive = Make2DArchive(5);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    CTrackBar* bar = Page->OfflineAnalyse_TrackBar;
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyseMinus->isEnabled());
    EXPECT_TRUE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());

    bar->SetPosition(5); // dragged to the end
    EXPECT_EQ(bar->Position(), 4);
    EXPECT_EQ(bar->SelStart(), 4);
    EXPECT_EQ(bar->SelEnd(), 5);
    EXPECT_TRUE(Page->Button_ChooseOfflineAnalyseMinus->isEnabled());
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());
    EXPECT_EQ(Caption(Page->Label_showindex), TimeToStr(Archive->FileStartTimes[4]) + " - ");
    EXPECT_EQ(Caption(Page->Label_showindexend), TimeToStr(Archive->FileEndTimes[4]));
    ASSERT_EQ(Page->Series_Marker->Count(), 2);
    EXPECT_DOUBLE_EQ(Page->Series_Marker->XValue(0), 4.5);
    EXPECT_DOUBLE_EQ(Page->Series_Marker->XValue(1), 4.5);

    // "<" moves and shows the record.
    Page->Button_ChooseOfflineAnalyseMinusClick(Page->Button_ChooseOfflineAnalyseMinus);
    EXPECT_EQ(bar->Position(), 3);
    EXPECT_EQ(Archive->LoadedFile->FileName, Archive->Files[3]);
    EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + "000003)");
    // A switch of the language, as the main window runs it: every window
    // relabelled, then the parts put their states back.
    ASSERT_TRUE(Optionen->SetLanguage(Optionen->Texts.Language == CTexts::German ? CTexts::English : CTexts::German));
    Optionen->LocaliseControls(Page->Label_Einzeldateiauswahl->window());
    Page->LanguageChanged();
    EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + "000003)");

    // One record: neither button, the marker at 0.5.
    Archive = Make2DArchive(1, 1, "20130522_080000_Estrich");
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyseMinus->isEnabled());
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());
    EXPECT_DOUBLE_EQ(Page->Series_Marker->XValue(0), 0.5);
}

TEST_F(AnalysisPageTest, ARangeDrawnBackwardsIsStoredInOrder)
{
    Archive = Make2DArchive(10);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(7, 0));
    CTrackBar* bar = Page->OfflineAnalyse_TrackBar;
    QPushButton* range = Page->Button_RangeOfflineAnalyse;

    Page->set_OfflineAnalyseRange(range);
    EXPECT_EQ(Archive->SelectionStart, 7);
    EXPECT_EQ(Caption(range), T(1821));
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyse->isEnabled());
    bar->SetPosition(3);
    EXPECT_EQ(bar->SelStart(), 3);
    EXPECT_EQ(bar->SelEnd(), 8);
    EXPECT_EQ(Caption(Page->Label_showindex), TimeToStr(Archive->FileEndTimes[7]));
    EXPECT_EQ(Caption(Page->Label_showindexend), TimeToStr(Archive->FileStartTimes[3]) + " -");

    Page->set_OfflineAnalyseRange(range);
    EXPECT_EQ(Archive->SelectionStart, 3);
    EXPECT_EQ(Archive->SelectionEnd, 7);
    EXPECT_EQ(bar->Position(), 3);
    EXPECT_FALSE(bar->isEnabled());
    EXPECT_EQ(Caption(range), T(1822));
    EXPECT_TRUE(Page->Label_Bereich->font().bold());
    EXPECT_TRUE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());
    EXPECT_EQ(Archive->LoadedFile->FileName, Archive->Files[3]);

    Page->set_OfflineAnalyseRange(range);
    EXPECT_EQ(Archive->SelectionStart, -1);
    EXPECT_EQ(Archive->SelectionEnd, -1);
    EXPECT_TRUE(bar->isEnabled());
    EXPECT_EQ(Caption(range), T(1820));
    EXPECT_FALSE(Page->Label_Bereich->font().bold());
    EXPECT_TRUE(Page->Button_ChooseOfflineAnalyse->isEnabled());

    // A range of one record leaves ">" off.
    Page->set_OfflineAnalyseRange(range);
    Page->set_OfflineAnalyseRange(range);
    EXPECT_EQ(Archive->SelectionStart, 3);
    EXPECT_EQ(Archive->SelectionEnd, 3);
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());
}

TEST_F(AnalysisPageTest, ChoosingOnThe2DSheetDrawsWithStatisticsAndResetsTheMethods)
{
    Archive = Make2DArchive(3, 2);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(1, 0));
    ASSERT_FALSE(PlotModes.empty());
    EXPECT_EQ(PlotModes.back(), 5);
    // Record 1 of layer 0: 100 + c * 10 + r over 4 x 3 cells.
    EXPECT_EQ(Page->LayerStatistics.Count, 12);
    EXPECT_DOUBLE_EQ(Page->LayerStatistics.Minimum, 100);
    EXPECT_DOUBLE_EQ(Page->LayerStatistics.Maximum, 132);
    EXPECT_FALSE(Page->ComboBox_ShowLayer->isHidden());
    EXPECT_EQ(Page->ComboBox_ShowLayer->count(), 2);

    // Another layer through the layer choice.
    Page->ComboBox_ShowLayer->setCurrentIndex(1);
    Page->ComboBox_ShowLayerChange(Page->ComboBox_ShowLayer);
    EXPECT_DOUBLE_EQ(Page->LayerStatistics.Minimum, 1100);
    EXPECT_EQ(Field->CurrentLayerIndex, 1);

    ChooseMethod(2);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    Page->Button_ChooseOfflineAnalyseClick(Page->Button_ChooseOfflineAnalyse);
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->currentIndex(), 0);
    EXPECT_EQ(GetTag(Page->OfflineAnalyse_ComboboxMethodes), 1826);
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());

    // The 3D sheet is no archive's: choosing there goes back to the 2D map.
    Sheet = AnalysisSheet::Plot3D;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    EXPECT_EQ(Sheet, AnalysisSheet::Plot2D);
}

TEST_F(AnalysisPageTest, TheOtherSheetsOfAProjectField)
{
    MakeAnalysisField(*ProjectField(), 3, 3, 1, [](int c, int r) { return c + r; });
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    EXPECT_EQ(PlotModes.back(), 3);

    Sheet = AnalysisSheet::Plot3D;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    EXPECT_EQ(Views3D, 1);
    EXPECT_EQ(GetTag(Page->OfflineAnalyse_ComboboxMethodes), 1891);
    EXPECT_EQ(Page->OfflineAnalyse_ComboboxMethodes->count(), 3);
    EXPECT_TRUE(Page->OfflineAnalyse_ComboboxMethodes->isEnabled());

    Sheet = AnalysisSheet::Table;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    ASSERT_EQ(TableOptions.size(), 1u);
    EXPECT_EQ(TableOptions[0], 12);
    EXPECT_TRUE(PropsOfData);
    EXPECT_FALSE(Page->OfflineAnalyse_ComboboxMethodes->isEnabled());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());

    // The diagram is no sheet of a 2D field.
    Sheet = AnalysisSheet::Diagram;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    EXPECT_EQ(Sheet, AnalysisSheet::Plot2D);
}

TEST_F(AnalysisPageTest, AValueVectorFillsAtMostEightChannels)
{
    // date, time, time point, ten measurands, information texts.
    std::vector<int> quantities = {6, 7, QUANTITY_TIME_STAMP};
    for (int i = 0; i < 10; ++i)
        quantities.push_back(1);
    quantities.push_back(QUANTITY_INFO_TEXT);
    for (int record = 0; record < 3; ++record) {
        auto field = std::make_unique<CMessfeld>();
        MakeAnalysisVector(*field, quantities, 4, record);
        std::vector<std::unique_ptr<CMessfeld>> fields;
        fields.push_back(std::move(field));
        WriteRecord("20130521_143005_Estrich", record, std::move(fields));
    }
    Archive = OpenArchive("20130521_143005_Estrich");
    Sheet = AnalysisSheet::Other;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    EXPECT_EQ(Sheet, AnalysisSheet::Diagram);
    ASSERT_EQ(Channels.size(), 8u);
    for (size_t n = 0; n < 8; ++n) {
        EXPECT_EQ(Optionen->DiagramGraphs[n][0], "name" + std::to_string(n + 3));
        EXPECT_EQ(Optionen->DiagramGraphs[n][1], "unit" + std::to_string(n + 3));
        ASSERT_EQ(Channels[n].size(), 4u);
        // x is the time point of row 2.
        EXPECT_DOUBLE_EQ(Channels[n][1].first, Field->Values[1][2]);
        EXPECT_DOUBLE_EQ(Channels[n][1].second, 10 + 3 + static_cast<double>(n));
    }
    EXPECT_TRUE(Page->OfflineAnalyse_ComboboxMethodes->isEnabled());
    EXPECT_EQ(GetTag(Page->OfflineAnalyse_ComboboxMethodes), 1835);

    // A range of all three records adds their points record by record.
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    Page->OfflineAnalyse_TrackBar->SetPosition(2);
    Page->set_OfflineAnalyseRange(Page->Button_RangeOfflineAnalyse);
    EXPECT_EQ(Channels[0].size(), 12u);
    EXPECT_EQ(Page->OfflineAnalyse_TrackBar->Position(), 0);
    EXPECT_EQ(Archive->LoadedFile->FileName, Archive->Files[0]);
    // Stepping inside the range of a vector draws the whole range again.
    Page->Button_ChooseOfflineAnalysePlusClick(Page->Button_ChooseOfflineAnalysePlus);
    EXPECT_EQ(Channels[0].size(), 12u);
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalyseMinus->isEnabled());
    EXPECT_FALSE(Page->Button_ChooseOfflineAnalysePlus->isEnabled());

    Sheet = AnalysisSheet::Table;
    Page->Button_ChooseOfflineAnalyseClick(nullptr);
    EXPECT_EQ(TableOptions.back(), 4);
}

TEST_F(AnalysisPageTest, AnInformationRowIsCaptionedButNotDrawn)
{
    CMessfeld* vector = ProjectField("v.qel");
    MakeAnalysisVector(*vector, {6, 7, 1, 1, QUANTITY_INFO_TEXT}, 5);
    Sheet = AnalysisSheet::Diagram;
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    ASSERT_EQ(Channels.size(), 3u);
    EXPECT_EQ(Optionen->DiagramGraphs[2][0], "name4");
    EXPECT_EQ(Channels[0].size(), 5u);
    EXPECT_EQ(Channels[1].size(), 5u);
    EXPECT_TRUE(Channels[2].empty());
    // Without a time point, x is the date plus the time.
    EXPECT_DOUBLE_EQ(Channels[0][2].first, vector->Values[2][0] + vector->Values[2][1]);
}

TEST_F(AnalysisPageTest, TheRecordNumberAndTheDataKindFollowALanguageSwitch)
{
    // The main window's language switch: every control relabelled by its
    // text id, then each page brings its composed texts into line.
    const auto switchTo = [this](int language) {
        Optionen->SetLanguage(language);
        Optionen->LocaliseControls(Page->PageOfflineAnalyse->window());
        Page->LanguageChanged();
    };
    Archive = Make2DArchive(5);
    ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    Page->Button_ChooseOfflineAnalysePlusClick(Page->Button_ChooseOfflineAnalysePlus);
    Page->Button_ChooseOfflineAnalysePlusClick(Page->Button_ChooseOfflineAnalysePlus);
    const std::string shown = Caption(Page->Label_ArchivAttributes);
    const std::string values = shown.substr(0, shown.size() - T(1806).size());
    for (int language : {1, 2}) {
        switchTo(language);
        EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + "000002)") << "language " << language;
        EXPECT_EQ(Caption(Page->Label_ArchivAttributes), values + T(1806)) << "language " << language;
    }
    // The track bar moved without choosing: the label still names the
    // record on view.
    Page->OfflineAnalyse_TrackBar->SetPosition(4);
    switchTo(1);
    EXPECT_EQ(Caption(Page->Label_Einzeldateiauswahl), "(" + T(1823) + "000002)");
    // Unloaded, the attributes show "---" in every language.
    Page->Button_UnloadOfflineAnalyseClick(Page->Button_UnloadOfflineAnalyse);
    switchTo(2);
    EXPECT_EQ(Caption(Page->Label_ArchivAttributes), "---");
}

} // namespace
