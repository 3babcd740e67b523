// The diagram prompts of the options menu, answered through the prompt box.
#include "tests/mainwindow/MainWindowFixture.h"

#include "tests/support/LocaleGuard.h"
#include "platform/Cp1252.h"
#include "platform/Locale.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <deque>

namespace {

struct Answer {
    std::string input; // typed into the input line
    // True clicks the left button, false the right one; the input is typed in either case.
    bool accept;
};

// Each test calls a menu handler that does not return until its prompt is answered, so the answers
// come from a timer that fires while the prompt waits.
class DiagramPrompts : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        form = CreateAndShow();
    }
    // Runs the prompt and answers each pass in turn; returns what each pass
    // showed: its default input and its message.
    std::vector<std::pair<std::string, std::string>> Run(void (TMainForm::*prompt)(), std::deque<Answer> answers)
    {
        std::vector<std::pair<std::string, std::string>> shown;
        // While it waits, the global box points at a spare for nested questions.
        TControlBox* box = ControlBox;
        // Has to run before the prompt is called, because the call blocks and only events handled
        // during the wait can reach the box.
        QTimer answerer;
        answerer.setInterval(5);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            // A tick that finds the box hidden or its left button disabled uses up no answer; a
            // later tick tries again. Once the answers are used up nothing more is clicked, so the
            // list must hold one for the pass that ends the prompt.
            if (!box->isVisible() || answers.empty() || !box->Button_Left->isEnabled())
                return;
            // Read before the answer is typed, so that the recorded input is the default the
            // prompt offered.
            shown.emplace_back(QStringToAnsi(box->StringInput->text()),
                               QStringToAnsi(box->Message->toPlainText()));
            const Answer a = answers.front();
            // Removed before the click, so that a tick arriving while the click is handled cannot
            // give the same answer twice.
            answers.pop_front();
            box->StringInput->setText(AnsiToQString(a.input));
            (a.accept ? box->Button_Left : box->Button_Right)->click();
        });
        answerer.start();
        (form->*prompt)();
        // Answers left over mean that the prompt ended in fewer passes than the test expected.
        EXPECT_TRUE(answers.empty()) << "unused answers";
        return shown;
    }
    TMainForm* form = nullptr;
};

TEST_F(DiagramPrompts, PointsPerPageRefusesValuesOutsideTheRange)
{
    const auto shown = Run(&TMainForm::SubMenue_DiagramPointsPerPageClick,
                           {{"9", true}, {"10001", true}, {"abc", true}, {"10000", true}});
    // 9, 10001 and abc are each asked again, and 10000 is accepted as the largest value still in
    // range.
    ASSERT_EQ(shown.size(), 4u);
    // The refusal text is absent from the first pass and shows only in the second, after 9 was
    // refused.
    EXPECT_EQ(shown[0].second.find(QStringToAnsi(AnsiToQString(Optionen->GetText(1249)).trimmed())),
              std::string::npos);
    EXPECT_NE(shown[1].second.find(QStringToAnsi(AnsiToQString(Optionen->GetText(1249)).trimmed())),
              std::string::npos);
    EXPECT_EQ(Optionen->MaxPoints, 10000);
    EXPECT_NE(ReadSettings().find("maxpoints=10000"), std::string::npos);
}

TEST_F(DiagramPrompts, ValueRangeBottomAboveTheTopIsAdjustedAndAskedAgain)
{
    Optionen->AllRangeUp = 40;
    const auto shown = Run(&TMainForm::SubMenue_DiagramWertebereich_untenClick, {{"50", true}, {"39", true}});
    ASSERT_EQ(shown.size(), 2u);
    // The bottom has to stay below the top: 50 against a top of 40 becomes 40 - 1 = 39, offered as
    // the default of the second pass.
    EXPECT_EQ(shown[1].first, "39");
    EXPECT_EQ(Optionen->AllRangeDown, 39);

    // Cleared top: autoscale; the bottom keeps its value.
    Run(&TMainForm::SubMenue_DiagramWertebereich_obenClick, {{"", true}});
    EXPECT_EQ(Optionen->AllRangeUp, COptionen::UnsetBound);
    EXPECT_EQ(Optionen->AllRangeDown, 39);
}

TEST_F(DiagramPrompts, CancelPutsBackAValueAdjustedByAnEarlierPass)
{
    Optionen->AllRangeUp = 40;
    Optionen->AllRangeDown = 10;
    // The first pass turns 50 into 39; cancelling the second must bring back the 10 from before
    // the prompt, not the 39.
    Run(&TMainForm::SubMenue_DiagramWertebereich_untenClick, {{"50", true}, {"", false}});
    EXPECT_EQ(Optionen->AllRangeDown, 10);
}

// While a prompt waits the user can run another one from the menu: what
// that one stores stays when the first is cancelled, in the settings and
// in the store.
TEST_F(DiagramPrompts, CancelKeepsWhatAnotherPromptStoredMeanwhile)
{
    Optionen->AllRangeUp = 40;
    Optionen->AllRangeDown = 10;
    Optionen->MaxPoints = 100;
    QAction* pointsEntry = form->findChild<QAction*>("SubMenue_DiagramPointsPerPage");
    ASSERT_TRUE(pointsEntry);
    TControlBox* outer = ControlBox;
    TControlBox* nested = nullptr;
    // Counts the user's actions, so that each tick performs at most the next one: 0 enter 50, 1
    // open the second prompt, 2 answer it, 3 cancel the first, 4 done.
    int step = 0;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        const auto waits = [](TControlBox* box) { return box && box->isVisible() && box->Button_Left->isEnabled(); };
        if (step == 0 && waits(outer)) {
            step = 1; // 50 above the top: adjusted to 39 and asked again
            outer->StringInput->setText("50");
            outer->Button_Left->click();
        } else if (step == 1 && waits(outer)) {
            step = 2;
            nested = ControlBox;
            // Queued, so that this handler returns before the second prompt starts to wait;
            // triggered directly, that prompt would block inside the handler that has to answer
            // it.
            QTimer::singleShot(0, pointsEntry, &QAction::trigger);
        } else if (step == 2 && nested != outer && waits(nested)) {
            // The check against the outer box makes sure that 500 goes into the second prompt and
            // not into the one still waiting below it.
            step = 3;
            nested->StringInput->setText("500");
            nested->Button_Left->click();
        } else if (step == 3 && !nested->isVisible() && waits(outer)) {
            // The first prompt is cancelled only after the second has closed and stored its value,
            // which is the order under test.
            step = 4;
            outer->Button_Right->click();
        }
    });
    user.start();
    form->SubMenue_DiagramWertebereich_untenClick();
    ASSERT_EQ(step, 4);
    EXPECT_EQ(Optionen->MaxPoints, 500);
    EXPECT_EQ(Optionen->AllRangeDown, 10);
    const std::string stored = ReadSettings();
    EXPECT_NE(stored.find("maxpoints=500"), std::string::npos);
    // The line end belongs to the search text; without it a stored 100 would match as well.
    EXPECT_NE(stored.find("allrange_down=10\r"), std::string::npos);
}

TEST_F(DiagramPrompts, MarkerRangeBoundsFollowEachOther)
{
    Optionen->RangeUp = COptionen::UnsetBound;
    // With no top set, a bottom of 30 pulls the top to 30 too; clearing the bottom then unsets
    // both.
    Run(&TMainForm::SubMenue_DiagramZielbereich_untenClick, {{"30", true}});
    EXPECT_EQ(Optionen->RangeDown, 30);
    EXPECT_EQ(Optionen->RangeUp, 30);
    Run(&TMainForm::SubMenue_DiagramZielbereich_untenClick, {{"", true}});
    EXPECT_EQ(Optionen->RangeDown, COptionen::UnsetBound);
    EXPECT_EQ(Optionen->RangeUp, COptionen::UnsetBound);
}

TEST_F(DiagramPrompts, NumbersAreTruncatedAndTheFixedTimeKeepsFractions)
{
    // The inputs use a point as decimal separator, so the test must not depend on the locale of
    // the machine.
    LocaleGuard locale(FormatSettings::English());
    Optionen->AllRangeUp = COptionen::UnsetBound;
    Run(&TMainForm::SubMenue_DiagramWertebereich_untenClick, {{"12.7", true}});
    EXPECT_EQ(Optionen->AllRangeDown, 12);
    Run(&TMainForm::SubMenue_DiagramWertebereich_untenClick, {{"-3.9", true}});
    // Truncation goes towards zero: -3.9 gives -3, where rounding down would give -4.
    EXPECT_EQ(Optionen->AllRangeDown, -3);

    // Storing 0 first makes the next prompt open with a text as its default instead of a number.
    Run(&TMainForm::SubMenue_DiagramFixedTimeClick, {{"0", true}});
    const auto shown = Run(&TMainForm::SubMenue_DiagramFixedTimeClick, {{"1.5", true}});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, Optionen->GetText(1627));
    EXPECT_DOUBLE_EQ(Optionen->FixedTimeRange, 1.5);
}

TEST_F(DiagramPrompts, SweepsPerProbePreselectsTheStoredValueAndTheUnitListStartsWithTheCurrentUnit)
{
    Optionen->SweepsPerProbe = 5;
    TControlBox* box = ControlBox;
    std::string preselected;
    QTimer answerer;
    answerer.setInterval(5);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        // A text already read marks the prompt as answered, so later ticks leave the box alone.
        if (!box->isVisible() || !preselected.empty())
            return;
        preselected = QStringToAnsi(box->AuswahlInput->currentText());
        box->Button_Right->click();
    });
    answerer.start();
    Optionen->SweepsPerProbe = 5;
    form->MenuItem_SweepsPerProbeClick();
    EXPECT_EQ(preselected, "5 Wobbelungen");
    EXPECT_EQ(Optionen->SweepsPerProbe, 5);
    EXPECT_NE(ReadSettings().find("sweepsperprobe=5"), std::string::npos);

    // A stored count that no item carries preselects none (not the item at
    // that position); accepting the empty choice keeps the setting.
    Optionen->SweepsPerProbe = 7;
    // Starts at a value other than the expected -1, so the check below fails if the handler never
    // ran.
    int selectedIndex = 0;
    // The timer keeps running and only its handler changes. The new one cannot use the text as its
    // done mark, since an empty text is the expected result here.
    QObject::disconnect(&answerer, nullptr, nullptr, nullptr);
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        if (!box->isVisible())
            return;
        selectedIndex = box->AuswahlInput->currentIndex();
        preselected = QStringToAnsi(box->AuswahlInput->currentText());
        box->Button_Right->click();
    });
    // Drops dialogs recorded earlier, so that the count below covers this prompt alone.
    dialogs_.Clear();
    form->MenuItem_SweepsPerProbeClick();
    EXPECT_EQ(dialogs_.Asked().size(), 1u) << "the empty choice is no whole number";
    EXPECT_EQ(selectedIndex, -1);
    EXPECT_EQ(preselected, "");
    EXPECT_EQ(Optionen->SweepsPerProbe, 7);
    EXPECT_EQ(ReadSettings().find("sweepsperprobe=10"), std::string::npos);

    Optionen->LengthUnit = 254;
    const std::string mm = Optionen->GetQuantityText(14, 2), cm = Optionen->GetQuantityText(15, 2),
                      m = Optionen->GetQuantityText(16, 2), inch = Optionen->GetQuantityText(17, 2);
    // The current unit comes first and is not repeated among the others, which keep the order mm,
    // cm, m.
    EXPECT_EQ(LengthUnitChoices(), inch + "#" + mm + "#" + cm + "#" + m);
    // A value that matches no unit gives an empty list.
    Optionen->LengthUnit = 7;
    EXPECT_EQ(LengthUnitChoices(), "");
}

} // namespace
