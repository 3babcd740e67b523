// The diagram page offscreen: how the channel panels share the page by
// their display modes, the value and moving-mean labels, the period input,
// the trimming of the curves with the limit lines, the settings' fallbacks
// and the report menu of the main chart.
#include "tests/app/FirstRunTestSupport.h"
#include "tests/recording/RecordingTestSupport.h"
#include "tests/support/FloatValues.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/UserInput.h"

#include "data/Messfeld.h"
#include "modules/DblVec.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Cp1252.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "recording/MonitorPart.h"
#include "recording/OnlineAnalysis.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace {

class DiagramPage : public DesktopSettingsTest {
protected:
    void SetUp() override
    {
        DesktopSettingsTest::SetUp();
        settings_ = ReadySettings();
        Optionen = settings_.get();
        shell.mode = 1;
        part = std::make_unique<CMonitorPart>(recording, shell, shell);
        part->BuildGraphControls([this](int flag) {
            changes.push_back(flag);
            part->LayoutDiagramPage();
            return true;
        });
        part->PageDiagram->resize(800, 600);
    }
    void TearDown() override
    {
        part.reset();
        Optionen = nullptr;
        settings_.reset();
        DesktopSettingsTest::TearDown();
    }
    void SetGraph(int channel, const std::string& text)
    {
        TStringList& entry = Optionen->DiagramGraphs[static_cast<size_t>(channel)];
        entry.Clear();
        size_t start = 0;
        for (size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
            entry.Add(text.substr(start, bar - start));
        entry.Add(text.substr(start));
    }
    CGraphControl& Panel(int channel) { return *part->GraphControls[static_cast<size_t>(channel)]; }
    // Selects the whole input and types over it key by key; '\b' is the
    // backspace key, '\r' the Enter key.
    static void TypeOver(QLineEdit* edit, const std::string& text)
    {
        QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
        QApplication::sendEvent(edit, &all);
        for (QChar c : QString::fromStdString(text)) {
            const int key = c == '|'    ? int(Qt::Key_Bar)
                            : c == '\b' ? int(Qt::Key_Backspace)
                            : c == '\r' ? int(Qt::Key_Return)
                            : c == '-'  ? int(Qt::Key_Minus)
                                        : c.toUpper().unicode();
            const QString typed = c == '\b' || c == '\r' ? QString() : QString(c);
            for (QEvent::Type kind : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent event(kind, key, Qt::NoModifier, typed);
                QApplication::sendEvent(edit, &event);
            }
        }
    }
    int PanelHeight(int channel) { return Panel(channel).Panel->height(); }

    CRecordingState recording;
    std::unique_ptr<CMonitorPart> part;
    recordingtest::ShellRecord shell;
    int& mode = shell.mode;
    const CMessfeld*& field = shell.field;
    int& reportMenus = shell.reportMenus;
    std::vector<int> changes;

private:
    std::unique_ptr<COptionen> settings_;
};

TEST_F(DiagramPage, CompactPanelsShareTheirCaptionsAndTheChartFollows)
{
    Optionen->DimY = 3;
    for (int c = 0; c < 3; ++c)
        SetGraph(c, "T" + std::to_string(c) + "|%|0|1|-1|1");
    part->LayoutDiagramPage();
    const int compact = std::min(27, 600 / 6);
    EXPECT_EQ(PanelHeight(0), 40);
    EXPECT_EQ(PanelHeight(1), compact);
    EXPECT_EQ(PanelHeight(2), compact);
    EXPECT_TRUE(Panel(0).NameCaption->isVisibleTo(Panel(0).Panel));
    EXPECT_FALSE(Panel(1).NameCaption->isVisibleTo(Panel(1).Panel));
    EXPECT_FALSE(Panel(3).Panel->isVisibleTo(part->PageDiagram));
    EXPECT_EQ(part->MainChart->y(), 26 + 40 + 2 * compact + 5);
    EXPECT_EQ(GetText(Panel(2).NameEdit), "T2");
    EXPECT_EQ(part->ChannelSeries(0)->ParentChart(), part->MainChart);
}

TEST_F(DiagramPage, SingleChartsShareTheFreeHeightUnlessAMainChartPanelExists)
{
    struct Case {
        std::vector<int> modes;
        std::vector<int> heights;
    };
    const Case cases[] = {
        {{2, 2}, {300, 300}},
        {{2, 2, 2, 2, 2, 2, 2, 2}, {90, 90, 90, 90, 90, 90, 90, 90}},
        {{1, 2, 2}, {40, 90, 90}},
        {{2, 4}, {510, 90}},
        {{0, 2}, {40, 600 - 13 - 27 - 0}},
    };
    for (const Case& c : cases) {
        Optionen->DimY = static_cast<int>(c.modes.size());
        for (size_t i = 0; i < c.modes.size(); ++i)
            SetGraph(static_cast<int>(i), "x|u|0|" + std::to_string(c.modes[i]) + "|-1|1");
        part->LayoutDiagramPage();
        for (size_t i = 0; i < c.heights.size(); ++i)
            EXPECT_EQ(PanelHeight(static_cast<int>(i)), c.heights[i]) << "case of " << c.modes.size() << " panel " << i;
    }
    // A single chart carries the series in the panel's own chart.
    EXPECT_EQ(part->ChannelSeries(1)->ParentChart(), Panel(1).Chart);
}

TEST_F(DiagramPage, AnalysisModeTurnsSingleValuesIntoCharts)
{
    CMessfeld stored;
    stored.Rows = 5;
    stored.RowQuantities = {6, 7, 9, 9, 25};
    field = &stored;
    mode = 2;
    SetGraph(0, "a|u|0|3|-1|1");
    SetGraph(1, "b|u|0|4|-1|1");
    part->LayoutDiagramPage();
    EXPECT_EQ(Optionen->DiagramGraphs[0][3], "1");
    EXPECT_EQ(Optionen->DiagramGraphs[1][3], "2");
    EXPECT_EQ(Panel(0).ModeBox->currentIndex(), 1);
    EXPECT_EQ(Panel(1).ModeBox->currentIndex(), 2);
    EXPECT_FALSE(Panel(2).Panel->isVisibleTo(part->PageDiagram)); // two measured rows
}

TEST_F(DiagramPage, ValueLabelAndTheValueTextOfTheOwnChart)
{
    LocaleGuard comma(FormatSettings {','});
    Optionen->DimY = 1;
    SetGraph(0, "T|%|0|4|-1|1");
    part->LayoutDiagramPage();
    Panel(0).ShowValue(12.34, 46000.5, 0);
    EXPECT_EQ(GetCaption(Panel(0).ValueLabel), "0012,3");
    EXPECT_EQ(Panel(0).ChartText(), "0012,3%");
    EXPECT_EQ(GetCaption(Panel(0).MeanLabel), "??");
    EXPECT_FALSE(part->ChannelSeries(0)->Active());
}

TEST_F(DiagramPage, MovingMeanOfThePeriodWhateverTheRingSlot)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|1|-1|2");
    part->LayoutDiagramPage();
    CGraphControl& panel = Panel(0);
    const double values[] = {1, 2, 3, 4, 5, 6, 7, 100};
    const double means[] = {1, 1.5, 2, 2.5, 3, 4, 5, 24.4};
    for (int i = 0; i < 8; ++i) {
        // The single-file recording puts every cycle's vector into slot 0.
        panel.ShowValue(values[i], 46000 + i, 0);
        EXPECT_EQ(panel.MeanLabel->font().italic(), i < 4) << i;
        EXPECT_DOUBLE_EQ(panel.Sum.Mean(), means[i]) << i;
    }
    EXPECT_TRUE(panel.MeanLabel->font().bold());
    // The marked mean is what the curve gets.
    ASSERT_EQ(part->ChannelSeries(0)->Count(), 8);
    EXPECT_DOUBLE_EQ(part->ChannelSeries(0)->YValue(7), 24.4);
}

// Readings from the smallest real to the largest: the moving mean stays the
// finite mean, and the value and mean labels show texts that read back as
// the reading whole within their room.
TEST_F(DiagramPage, MovingMeanAndLabelsOfReadingsAtTheEndsOfTheRange)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|1|-1|2");
    part->LayoutDiagramPage();
    CGraphControl& panel = Panel(0);
    for (const double m : EndMagnitudes()) {
        for (const double v : {m, -m}) {
            SCOPED_TRACE(v);
            HangGuard guard("moving mean of " + std::to_string(v));
            for (int i = 0; i < 6; ++i)
                panel.ShowValue(v, 46000 + i, 0);
            const CChartSeries* curve = part->ChannelSeries(0);
            EXPECT_DOUBLE_EQ(curve->YValue(curve->Count() - 1), v);
            for (const QLabel* label : {panel.ValueLabel, panel.MeanLabel}) {
                const std::string text = GetCaption(label);
                double back = 0;
                EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width()) << text.substr(0, 40);
                ASSERT_TRUE(TryStrToFloat(text, back)) << text.substr(0, 40);
                // From 10^15 on in three significant digits, cut next to
                // the largest real.
                if (std::fabs(v) >= 1) {
                    EXPECT_NEAR(back, v, std::fabs(v) * (std::fabs(v) < FixedFormLimit ? 1e-3 : 5e-3)) << text;
                }
            }
        }
    }
}

// Every set of readings over the magnitudes, after a period of failed
// readings: the moving mean the curve gets is their exact mean.
TEST_F(DiagramPage, MovingMeanOfEveryReadingSet)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|1|-1|2");
    part->LayoutDiagramPage();
    CGraphControl& panel = Panel(0);
    double t = 46000;
    for (const std::vector<double>& values : EndReadingSets()) {
        for (int i = 0; i < 5; ++i)
            panel.ShowValue(MF_NO_VALUE, t++, 0);
        for (const double v : values)
            panel.ShowValue(v, t++, 0);
        const CChartSeries* curve = part->ChannelSeries(0);
        EXPECT_TRUE(NearExact(curve->YValue(curve->Count() - 1), ExactMean(values))) << ReadingsText(values);
    }
}

TEST_F(DiagramPage, PeriodInputKeepsToNumbersWithinTwiceTheFieldLength)
{
    Optionen->DimX = 10;
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|1|-1|1");
    part->LayoutDiagramPage();
    QLineEdit* period = Panel(0).PeriodEdit;
    period->setText("abc");
    EXPECT_EQ(GetText(period), "5");
    period->setText("500");
    EXPECT_EQ(GetText(period), "20");
    EXPECT_EQ(Optionen->DiagramGraphs[0][2], "20");
    period->setText("0");
    EXPECT_EQ(Panel(0).MarkedValue, CGraphControl::MarkedValueShown);
    EXPECT_TRUE(Panel(0).ValueLabel->font().bold());
}

TEST_F(DiagramPage, PeriodTypedOverKeyByKeyIsTakenAsTypedAndAnUnfinishedOneGoesBack)
{
    Optionen->DimX = 10;
    Optionen->DimY = 1;
    const struct {
        const char* keys;
        const char* shown;
    } cases[] = {
        {"-1", "-1"},    // no mean, typed from its sign on
        {"\b8", "8"},    // emptied, then the new period
        {"15\r", "15"},  // a period within the limit, confirmed
        {"\b\r", "5"},  // emptied and confirmed: the stored period
        {"-\r", "5"},    // only a sign, confirmed: the stored period
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        SetGraph(0, "T|%|5|1|-1|1");
        part->LayoutDiagramPage();
        QLineEdit* period = Panel(0).PeriodEdit;
        TypeOver(period, c.keys);
        EXPECT_EQ(GetText(period), c.shown);
        EXPECT_EQ(Optionen->DiagramGraphs[0][2], c.shown);
    }
}

TEST_F(DiagramPage, CurvesAndRangeLinesTakeTheDesignedColoursAndStoreThem)
{
    Optionen->DimY = 8;
    for (int c = 0; c < 8; ++c)
        SetGraph(c, "???|??|0|1|-1|1");
    part->LayoutDiagramPage();
    // Decimal colours, blue in the high byte: red, green (0,128,0), yellow,
    // blue, white, gray (128,128,128), fuchsia, teal.
    const char* stored[] = {"255", "32768", "65535", "16711680", "16777215", "8421504", "16711935", "8421376"};
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(Optionen->DiagramGraphs[static_cast<size_t>(c)][4], stored[c]) << c;
    EXPECT_EQ(part->Series_allrange_down->SeriesColor(), QColor(128, 128, 128));
    EXPECT_EQ(part->Series_allrange_up->SeriesColor(), QColor(128, 128, 128));
}

TEST_F(DiagramPage, GarbledSettingsFallBack)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|x|y|z|w");
    part->LayoutDiagramPage();
    EXPECT_EQ(Panel(0).ModeBox->currentIndex(), 1);
    EXPECT_EQ(Panel(0).MarkedValue, 0);
    const QColor own = part->ChannelSeries(0)->SeriesColor();
    EXPECT_EQ(Optionen->DiagramGraphs[0][4], std::to_string(own.red() + own.green() * 256 + own.blue() * 65536));
    // A short entry gets the missing fields.
    Optionen->DiagramGraphs[0].Clear();
    Optionen->DiagramGraphs[0].Add("only");
    part->LayoutDiagramPage();
    EXPECT_EQ(Optionen->DiagramGraphs[0].Count(), 6);
}

TEST_F(DiagramPage, LabelClicksChooseTheMarkedValue)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|1|-1|1");
    part->LayoutDiagramPage();
    Panel(0).LabelClick(Panel(0).ValueLabel);
    EXPECT_EQ(Panel(0).MarkedValue, 2);
    Panel(0).LabelClick(Panel(0).QuantityCaption);
    EXPECT_EQ(Panel(0).MarkedValue, 1);
    EXPECT_EQ(Optionen->DiagramGraphs[0][5], "1");
}

TEST_F(DiagramPage, CurvesKeepTheNewestPointsOrTheFixedTimeRange)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|0|1|-1|1");
    part->LayoutDiagramPage();
    CChartSeries& series = *part->ChannelSeries(0);
    const double minute = 1.0 / 1440;
    for (int i = 0; i < 400; ++i)
        series.AddXY(46000 + i * minute, i);
    Optionen->MaxPoints = 300;
    part->AddDiagramValues(1);
    EXPECT_EQ(series.Count(), 300);
    EXPECT_DOUBLE_EQ(series.YValue(0), 100);
    // One hour of points stays, however many there are.
    Optionen->FixedTimeRange = 1;
    Optionen->MaxPoints = 10;
    part->AddDiagramValues(1);
    EXPECT_EQ(series.Count(), 61);
    // Without values added nothing is trimmed.
    Optionen->FixedTimeRange = 0;
    part->AddDiagramValues(-1);
    EXPECT_EQ(series.Count(), 61);
}

TEST_F(DiagramPage, MarkerLinesNeedBothLimits)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|0|1|-1|1");
    part->LayoutDiagramPage();
    CChartSeries& series = *part->ChannelSeries(0);
    series.AddXY(46000.0, 1);
    series.AddXY(46000.5, 2);
    Optionen->RangeDown = 10;
    part->AddDiagramValues(-1);
    EXPECT_FALSE(part->Series_range_down->Active());
    EXPECT_FALSE(part->Series_range_up->Active());
    Optionen->RangeUp = 20;
    Optionen->AllRangeUp = 30;
    part->AddDiagramValues(-1);
    for (CChartSeries* line : {part->Series_range_down.get(), part->Series_range_up.get(), part->Series_allrange_up.get()}) {
        ASSERT_TRUE(line->Active());
        ASSERT_EQ(line->Count(), 2);
        EXPECT_DOUBLE_EQ(line->XValue(0), 46000.0);
        EXPECT_DOUBLE_EQ(line->XValue(1), 46000.5);
    }
    EXPECT_DOUBLE_EQ(part->Series_range_up->YValue(0), 20);
    EXPECT_FALSE(part->Series_allrange_down->Active());
    // A new value moves only the lines' ends.
    series.AddXY(46001.0, 3);
    part->AddDiagramValues(1);
    EXPECT_DOUBLE_EQ(part->Series_range_down->XValue(1), 46001.0);
}

TEST_F(DiagramPage, RecordingShowsTheNewestVectorAndTheRange)
{
    Optionen->DimY = 2;
    Optionen->DimX = 10;
    SetGraph(0, "A|%|0|1|-1|1");
    SetGraph(1, "B|%|0|1|-1|1");
    part->LayoutDiagramPage();
    recording.PrepareColumns(59, 2);
    CDblVec* line = recording.TakeSlot(46000.25, 2);
    line->Set(0, 3.5);
    line->Set(1, -2);
    part->ScrollMainChart();
    EXPECT_EQ(GetCaption(Panel(1).ValueLabel), "-0002.0");
    EXPECT_DOUBLE_EQ(part->ChannelSeries(0)->XValue(0), 46000.25);
    EXPECT_DOUBLE_EQ(recording.LiveFieldMin, -2);
    EXPECT_DOUBLE_EQ(recording.LiveFieldMax, 3.5);
}

TEST_F(DiagramPage, OnlineAlarmsColourThePanelsAndTheMainChartGoesToReports)
{
    LocaleGuard comma(FormatSettings::German());
    Optionen->DimY = 2;
    SetGraph(0, "T|%|0|1|-1|1");
    SetGraph(1, "U|%|0|1|-1|1");
    part->LayoutDiagramPage();
    part->ChannelSeries(0)->AddXY(46000, 0);
    part->ChannelSeries(1)->AddXY(46000, 2);
    Optionen->OnlineAnalysisSteps.Clear();
    Optionen->OnlineAnalysisSteps.Add("a|0|1|0|1|13|0");
    part->RefreshOnlineAnalyse(false);
    part->RunOnlineAnalyse(1);
    EXPECT_FALSE(Panel(0).Alarm());
    EXPECT_TRUE(Panel(1).Alarm());
    EXPECT_EQ(Panel(1).NameEdit->palette().color(QPalette::Base), QColor(Qt::red));

    part->Button_Diagram_Export->click();
    ChartMouse right {Qt::RightButton, Qt::NoModifier, QPoint(5, 5), 0, 0};
    part->MainChart->OnMouseDown(right);
    EXPECT_EQ(reportMenus, 2);
}

// A channel's name and unit are kept in the settings as Windows-1252 while
// they are typed: a character they cannot hold leaves the input at once and
// the user is told which; what the input shows is what a restart reads.
TEST_F(DiagramPage, ACharacterBeyondWindows1252LeavesATypedNameOrUnitAtOnce)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|2|-1|1");
    part->LayoutDiagramPage();
    for (QLineEdit* edit : {Panel(0).NameEdit, Panel(0).UnitEdit}) {
        FocusOn(edit);
        UserKey(edit, Qt::Key_A, Qt::ControlModifier);
        UserTypeText(edit, QString::fromUtf8("m\xC4\x9Fs"));
        EXPECT_EQ(GetText(edit), "ms");
    }
    int told = 0;
    for (const DialogRecord& asked : Dialogs.Asked())
        told += asked.Text.find(QStringToFileName(QString::fromUtf8("\xC4\x9F"))) != std::string::npos;
    EXPECT_EQ(told, 2);
    ASSERT_TRUE(Optionen->Save(true));
    const std::unique_ptr<COptionen> restarted = Construct();
    const TStringList& entry = restarted->DiagramGraphs[0];
    ASSERT_EQ(entry.Count(), 6);
    EXPECT_EQ(entry[0], "ms");
    EXPECT_EQ(entry[1], "ms");
}

// A '|' typed into a channel's name or unit is left out at once (it joins
// the fields of the stored entry), so the channel keeps its fields when the
// settings are stored and read again at the next start.
TEST_F(DiagramPage, BarTypedIntoNameOrUnitIsLeftOutAndTheChannelSurvivesARestart)
{
    Optionen->DimY = 1;
    SetGraph(0, "T|%|5|2|-1|1");
    part->LayoutDiagramPage();
    TypeOver(Panel(0).NameEdit, "Na|me");
    TypeOver(Panel(0).UnitEdit, "m|s");
    EXPECT_EQ(GetText(Panel(0).NameEdit), "Name");
    EXPECT_EQ(GetText(Panel(0).UnitEdit), "ms");
    int told = 0;
    for (const DialogRecord& asked : Dialogs.Asked())
        told += asked.Text == Optionen->GetText(1263);
    EXPECT_EQ(told, 2);

    ASSERT_TRUE(Optionen->Save(true));
    const std::unique_ptr<COptionen> restarted = Construct();
    const TStringList& entry = restarted->DiagramGraphs[0];
    ASSERT_EQ(entry.Count(), 6);
    EXPECT_EQ(entry[0], "Name");
    EXPECT_EQ(entry[1], "ms");
    EXPECT_EQ(entry[2], "5");
    EXPECT_EQ(entry[3], "2") << "the channel is still shown in its own chart";
    EXPECT_EQ(entry[5], "1");
}

} // namespace
