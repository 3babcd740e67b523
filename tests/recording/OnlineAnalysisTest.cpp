#include "recording/OnlineAnalysis.h"
#include "app/Texts.h"
#include "data/Messfeld.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "modules/TextLookup.h"
#include "platform/WidgetText.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QWidget>

#include <QApplication>

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The online analysis on a sheet of its own, with the settings' step list,
// a counter of saves, a main chart with eight channel series and a record
// of the alarm colours.
class OnlineAnalysisTest : public ::testing::Test, public COnlineAnalysisHost {
protected:
    OnlineAnalysisTest() : locale_(FormatSettings::German())
    {
        texts_.Language = CTexts::English;
        texts_.Install();
        sheet_.resize(700, 200);
        for (auto& s : series_) {
            s = std::make_unique<CChartSeries>(SeriesKind::Line);
            chart_.AddSeries(s.get());
        }
        online_ = std::make_unique<COnlineAnalysis>(&sheet_, *this);
        online_->FillHeader();
    }

    // The page and the settings as the analysis reaches them.
    TStringList* StepTexts() override { return &steps_; }
    void SaveSteps() override { ++saves_; }
    CChart* DiagramChart() override { return &chart_; }
    CChartSeries* ChannelCurve(int channel) override { return series_[static_cast<size_t>(channel)].get(); }
    void SetChannelAlarm(int channel, bool on) override
    {
        alarms_[channel] = on;
        ++alarmCalls_;
    }

    void Rebuild(std::initializer_list<const char*> lines)
    {
        steps_.Clear();
        for (const char* line : lines)
            steps_.Add(line);
        online_->RefreshOnlineAnalyse(false);
    }
    std::string Cell(int col, int row) const { return online_->OnlineAnalyseMethode_Table->Cell(col, row); }
    void Select(int col, int row)
    {
        online_->OnlineAnalyseMethode_Table->SetSelection({col, row, col, row});
        online_->OnlineAnalyseMethode_TableClick();
    }
    static void Key(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
    }
    QComboBox* Combo() const { return online_->ComboBox_OnlineAnalyseParameter; }
    QLineEdit* Edit() const { return online_->Edit_OnlineAnalyseParameter; }
    bool Shown(QWidget* w) const { return w->isVisibleTo(&sheet_); }
    bool Editing() const { return !online_->OnlineAnalyseMethode_Table->isEnabled(); }
    // Series of the channels with the values, oldest first.
    void Values(int channel, std::initializer_list<double> values)
    {
        for (double v : values)
            series_[static_cast<size_t>(channel)]->AddXY(series_[static_cast<size_t>(channel)]->Count(), v);
    }

    LocaleGuard locale_;
    CTexts texts_;
    QWidget sheet_;
    CChart chart_;
    std::array<std::unique_ptr<CChartSeries>, 8> series_;
    TStringList steps_;
    int saves_ = 0;
    std::map<int, bool> alarms_;
    int alarmCalls_ = 0;
    std::unique_ptr<COnlineAnalysis> online_;
};

TEST_F(OnlineAnalysisTest, RebuildsStepsAndTableFromTheSettings)
{
    Rebuild({"sum|0|1|-1|2,5|0|0", "broken|x", "band|1|1|0|1|8|2|1,0E+0000|4,0E+0000"});
    ASSERT_EQ(online_->OnlineSteps.size(), 3u);
    EXPECT_EQ(online_->OnlineAnalyseMethode_Table->RowCount(), COnlineAnalysis::TableRows);
    EXPECT_EQ(Cell(2, 0), "X");
    const std::vector<std::string> row1 = {"0", "R0=X+Y", "values from main chart", "2,5", "-", "-", "-"};
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(Cell(col, 1), row1[static_cast<size_t>(col)]) << col;
    // An unreadable line still gives a step, shown with what it holds.
    EXPECT_EQ(Cell(0, 2), "1");
    EXPECT_EQ(Cell(1, 2), "R1=X+Y");
    const std::vector<std::string> row3 = {"2", "R2=X>A? * X<B?", "result R0", "-", "1", "4", "-"};
    for (int col = 0; col < 7; ++col)
        EXPECT_EQ(Cell(col, 3), row3[static_cast<size_t>(col)]) << col;
    EXPECT_TRUE(online_->Button_RemoveOnlineAnalyseMethode->isEnabled());
    EXPECT_EQ(saves_, 0);

    Rebuild({});
    EXPECT_TRUE(online_->OnlineSteps.empty());
    EXPECT_EQ(Cell(1, 1), "");
    EXPECT_FALSE(online_->Button_RemoveOnlineAnalyseMethode->isEnabled());
}

// Step and operation columns carry their headings, in the language shown,
// after a rebuild and after a switch.
TEST_F(OnlineAnalysisTest, HeadingsFollowTheLanguage)
{
    Rebuild({"sum|0|1|-1|2,5|0|0"});
    EXPECT_EQ(Cell(0, 0), "step");
    EXPECT_EQ(Cell(1, 0), "operand X");
    EXPECT_EQ(Cell(2, 0), "X");
    texts_.Language = CTexts::German;
    online_->LanguageChanged();
    EXPECT_EQ(Cell(0, 0), "Schritt");
    EXPECT_EQ(Cell(1, 0), "Operand X");
    Rebuild({"sum|0|1|-1|2,5|0|0", "sum|0|1|-1|2,5|0|0"});
    EXPECT_EQ(Cell(0, 0), "Schritt");
    EXPECT_EQ(Cell(6, 0), "C");
}

TEST_F(OnlineAnalysisTest, AddedStepTakesItsOperationFromTheList)
{
    Rebuild({"sum|0|1|0|1|0|0"});
    online_->Button_AddOnlineAnalyseMethode->click();
    ASSERT_EQ(online_->OnlineSteps.size(), 2u);
    EXPECT_EQ(steps_.Count(), 2);
    EXPECT_EQ(saves_, 0); // saved with its first change
    EXPECT_TRUE(Shown(Combo()));
    EXPECT_FALSE(Shown(Edit()));
    EXPECT_EQ(GetText(Combo()), "??");
    EXPECT_EQ(Combo()->count(), 10);
    EXPECT_TRUE(Editing());
    EXPECT_FALSE(online_->Button_AddOnlineAnalyseMethode->isEnabled());
    EXPECT_FALSE(online_->Button_RemoveOnlineAnalyseMethode->isEnabled());

    // Shown with the arrows, chosen with Enter: R1=X(t-A).
    sheet_.show();
    FocusOn(Combo());
    for (int i = Combo()->currentIndex(); i < 4; ++i)
        UserKey(Combo(), Qt::Key_Down);
    EXPECT_EQ(saves_, 0) << "an item shown is no choice";
    UserKey(Combo(), Qt::Key_Return);
    EXPECT_EQ(online_->OnlineSteps[1]->GetOperationCode(), 12);
    EXPECT_EQ(Cell(1, 2), "R1=X(t-A)");
    EXPECT_EQ(Cell(4, 2), "1");
    EXPECT_EQ(steps_[1], "|0|1|0|1|12|1|1,0E+0000");
    EXPECT_EQ(saves_, 1);
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(Shown(Combo()));
    EXPECT_TRUE(online_->Button_RemoveOnlineAnalyseMethode->isEnabled());
}

TEST_F(OnlineAnalysisTest, RemovingTakesTheLastStepAndSavesAtOnce)
{
    Rebuild({"a|0|1|0|1|0|0", "b|0|1|0|1|1|0"});
    online_->OnlineAnalyseMethode_Table->SetSelection({1, 1, 1, 1});
    online_->Button_RemoveOnlineAnalyseMethode->click();
    ASSERT_EQ(online_->OnlineSteps.size(), 1u);
    EXPECT_EQ(steps_.Lines(), std::vector<std::string>{"a|0|1|0|1|0|0"});
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(Cell(1, 1), "R0=X+Y");
    EXPECT_EQ(saves_, 1);
    online_->Button_RemoveOnlineAnalyseMethode->click();
    EXPECT_EQ(steps_.Count(), 0);
    EXPECT_FALSE(online_->Button_RemoveOnlineAnalyseMethode->isEnabled());
}

TEST_F(OnlineAnalysisTest, ParametersAndOperandsAreEditedInPlace)
{
    Rebuild({"a|0|1|0|1|10|1|2,0E+0000"});
    // Columns the step does not use start nothing.
    Select(3, 1);
    Select(5, 1);
    Select(1, 2);
    EXPECT_FALSE(Editing());

    // A parameter: a number with Enter is taken, anything else reverts.
    Select(4, 1);
    ASSERT_TRUE(Shown(Edit()));
    EXPECT_EQ(GetText(Edit()), "2");
    SetText(Edit(), "abc");
    Key(Edit(), Qt::Key_Return);
    EXPECT_EQ(GetText(Edit()), "2");
    EXPECT_EQ(saves_, 0);
    EXPECT_TRUE(Editing());
    SetText(Edit(), "3,5");
    Key(Edit(), Qt::Key_Return);
    EXPECT_EQ(online_->OnlineSteps[0]->Params[0], 3.5);
    EXPECT_EQ(Cell(4, 1), "3,5");
    EXPECT_EQ(steps_[0], "a|0|1|0|1|10|1|3,5E+0000");
    EXPECT_EQ(saves_, 1);
    EXPECT_FALSE(Editing());

    // Operand X: a typed number with Enter makes a constant.
    Select(2, 1);
    ASSERT_TRUE(Shown(Combo()));
    EXPECT_EQ(Combo()->currentIndex(), 0);
    Combo()->setEditText("7,25");
    EXPECT_EQ(saves_, 1); // typing is no choice
    Key(Combo()->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(online_->OnlineSteps[0]->OperandX.SourceKind, StepOperand::KindConstant);
    EXPECT_EQ(online_->OnlineSteps[0]->OperandX.Constant, 7.25);
    EXPECT_EQ(Cell(2, 1), "7,25");
    EXPECT_EQ(steps_[0], "a|-1|7,25|0|1|10|1|3,5E+0000");
    EXPECT_EQ(saves_, 2);

    // Escape leaves without a change.
    Select(1, 1);
    ASSERT_TRUE(Editing());
    Key(Combo()->lineEdit(), Qt::Key_Escape);
    EXPECT_FALSE(Editing());
    EXPECT_FALSE(Shown(Combo()));
    EXPECT_EQ(saves_, 2);
}

TEST_F(OnlineAnalysisTest, AClickOnACellStartsEditing)
{
    Rebuild({"a|0|1|0|1|10|1|2,0E+0000"});
    sheet_.show();
    TStringGrid* table = online_->OnlineAnalyseMethode_Table;
    const QPoint centre = table->CellRect(4, 1).center();
    QMouseEvent press(QEvent::MouseButtonPress, centre, table->viewport()->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, table->viewport()->mapToGlobal(centre),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &release);
    EXPECT_TRUE(Shown(Edit()));
    EXPECT_EQ(online_->StepEditColumn, 4);
    EXPECT_EQ(online_->SelectedStepIndex, 0);
}

// The arrow keys move between the cells and change no step; Enter, Space,
// F2 or a click starts editing the cell, where the arrows show another item
// and only Enter (or a click in the list) chooses it.
TEST_F(OnlineAnalysisTest, ArrowsMoveBetweenCellsAndEnterSpaceF2OrAClickStartEditing)
{
    Rebuild({"a|0|1|0|1|0|0"});
    const std::string stored = steps_[0];
    TStringGrid* table = online_->OnlineAnalyseMethode_Table;
    FocusOn(table);
    // The table starts on the first step's operation.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Right, Qt::Key_Left}) {
        UserKey(table, key);
        EXPECT_FALSE(Editing()) << key;
    }
    EXPECT_EQ(table->Selection(), (TGridRect {1, 1, 1, 1}));
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_F2}) {
        SCOPED_TRACE(key);
        UserKey(table, key);
        ASSERT_TRUE(Shown(Combo()));
        EXPECT_EQ(online_->StepEditColumn, 1);
        EXPECT_EQ(online_->SelectedStepIndex, 0);
        UserKey(Combo(), Qt::Key_Down);
        EXPECT_EQ(GetText(Combo()), ItemText(Combo(), 1)) << "the next operation shown";
        EXPECT_EQ(steps_[0], stored) << "and not chosen";
        // Escape gives the keys back to the table, which goes on from there.
        UserKey(Combo(), Qt::Key_Escape);
        EXPECT_FALSE(Editing());
        EXPECT_EQ(QApplication::focusWidget(), table);
        EXPECT_EQ(Cell(1, 1), "R0=X+Y");
    }
    EXPECT_EQ(saves_, 0);
    EXPECT_EQ(steps_[0], stored);

    // Enter takes the operation shown.
    UserKey(table, Qt::Key_Return);
    UserKey(Combo(), Qt::Key_Down);
    const std::string chosen = GetText(Combo());
    UserKey(Combo(), Qt::Key_Return);
    EXPECT_FALSE(Editing());
    EXPECT_EQ(Cell(1, 1), chosen);
    EXPECT_EQ(saves_, 1);
    EXPECT_NE(steps_[0], stored);

    // A click on a cell starts editing it.
    UserClick(table->viewport(), table->CellRect(2, 1).center());
    EXPECT_TRUE(Shown(Combo()));
    EXPECT_EQ(online_->StepEditColumn, 2);
}

// --- evaluation over the chart's series

TEST_F(OnlineAnalysisTest, NoActiveSeriesDoesNothing)
{
    Rebuild({"alarm|0|1|0|1|13|0"});
    Values(0, {5});
    for (auto& s : series_)
        s->SetActive(false);
    online_->RunOnlineAnalyse(1);
    EXPECT_EQ(alarmCalls_, 0);
    EXPECT_EQ(online_->OnlineSteps[0]->Result(), nullptr);
    series_[0]->SetActive(true);
    online_->RunOnlineAnalyse(0); // only mode 1 evaluates
    EXPECT_EQ(alarmCalls_, 0);
}

TEST_F(OnlineAnalysisTest, AlarmsColourTheFlaggedChannelsAndAQuietCycleResetsThem)
{
    // Two alarm steps over the same values flag channel 3 twice.
    Rebuild({"a|0|1|0|1|13|0", "b|0|1|0|1|13|0"});
    for (int channel : {1, 2, 5, 6, 7})
        series_[static_cast<size_t>(channel)]->SetActive(false);
    chart_.RemoveSeries(series_[4].get()); // active, but not in the main chart
    Values(0, {0});
    Values(3, {2});
    Values(4, {9});
    online_->RunOnlineAnalyse(1);
    const std::map<int, bool> flagged = {{0, false}, {1, false}, {2, false}, {3, true},
                                         {4, false}, {5, false}, {6, false}, {7, false}};
    EXPECT_EQ(alarms_, flagged);
    EXPECT_EQ(alarmCalls_, 8);

    alarms_.clear();
    Values(3, {0});
    online_->RunOnlineAnalyse(1);
    const std::map<int, bool> quiet = {{0, false}, {3, false}, {4, false}};
    EXPECT_EQ(alarms_, quiet);

    // The operation reads "X>0?": a value of 0.5 is above 0 and fires.
    EXPECT_EQ(Cell(1, 1), "R0=X>0?->" + GetText(2210));
    Values(3, {0.5});
    online_->RunOnlineAnalyse(1);
    EXPECT_TRUE(alarms_[3]);
}

TEST_F(OnlineAnalysisTest, DelayedValuesComeFromTheSeries)
{
    Rebuild({"late|0|1|0|1|12|1|1,0E+0000", "far|0|1|0|1|12|1|5,0E+0000", "alarm|2|1|0|1|13|0"});
    for (int channel = 2; channel < 8; ++channel)
        series_[static_cast<size_t>(channel)]->SetActive(false);
    Values(0, {1, 2, 3});
    Values(1, {4, 5, 6});
    online_->RunOnlineAnalyse(1);
    // One sample back.
    EXPECT_EQ(online_->OnlineSteps[0]->Result()[0][0], 2);
    EXPECT_EQ(online_->OnlineSteps[0]->Result()[0][1], 5);
    // Five samples back is before the recording began: the newest values.
    EXPECT_EQ(online_->OnlineSteps[1]->Result()[0][0], 3);
    EXPECT_EQ(online_->OnlineSteps[1]->Result()[0][1], 6);
    // A later step reads the result of an earlier one.
    EXPECT_EQ(alarms_[0], true);
    EXPECT_EQ(alarms_[1], true);
}

} // namespace
