// The parameter edits: a chosen spatial filter with its formula, parameter
// and weight rows, values carried into it and checked against their
// ranges, and a sequence step edited through its table cell.
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include "analysis/Filter.h"
#include "platform/Tags.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QGroupBox>
#include <QLineEdit>
#include <QTableWidget>

namespace {

const char* const kThreeByThreeTwoParams =
    "Korr 3 3 7 2 1.0E+0000 2.0E+0000 0 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 2.0E+0000 1.0E+0000 1.0E+0000 "
    "1.0E+0000 1.0E+0000";
const char* const kThreeByThreeMean =
    "Mittel 3 3 0 0 0 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000 1.0E+0000";

class ParamEdits : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add(kThreeByThreeMean);
        Optionen->SpatialFilters.Add(kThreeByThreeTwoParams);
        Optionen->FixedFilterCount = 1;
        MakeAnalysisField(*ProjectField(), 4, 3, 2, [](int c, int r) { return c + r; });
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    }
    QPushButton* FilterButton() const { return Page->Button_SaveNewAlgo; }
    // The user clicks into row, chooses all, types text (or deletes when
    // empty) and ends with end.
    void TypeKeys(size_t row, const std::string& text, Qt::Key end)
    {
        QComboBox* combo = Page->ParamEditors.at(row)->Combo;
        FocusOn(combo);
        UserKey(combo, Qt::Key_A, Qt::ControlModifier);
        if (text.empty())
            UserKey(combo, Qt::Key_Delete);
        else
            UserType(combo, text);
        UserKey(combo, end);
    }
};

TEST_F(ParamEdits, AChosenFilterGetsItsFormulaParameterAndWeightRows)
{
    ChooseMethod(4);
    Choose(0, 1);
    ASSERT_NE(Page->CurrentFilter, nullptr);
    ASSERT_EQ(Page->ParamEditors.size(), 5u + 1 + 2 + 9);
    EXPECT_EQ(Page->ParamEditors[5]->Combo->currentIndex(), 7);
    EXPECT_EQ(Page->ParamEditors[5]->Combo->x(), 3 * 40 + 195);
    EXPECT_EQ(RowText(6), "1");
    EXPECT_EQ(RowText(7), "2");
    EXPECT_EQ(Caption(Page->ParamEditors[7]->Label), T(1858));
    const int lefts[] = {190, 230, 270};
    const int tops[] = {20, 40, 60};
    for (int b = 0; b < 3; ++b)
        for (int a = 0; a < 3; ++a) {
            const CInputValue& weight = *Page->ParamEditors[static_cast<size_t>(8 + b * 3 + a)];
            EXPECT_EQ(weight.Label->x(), lefts[a]);
            EXPECT_EQ(weight.Label->y(), tops[b]);
            EXPECT_EQ(weight.Label->isHidden(), a + b > 0);
        }
    EXPECT_EQ(Caption(Page->ParamEditors[8]->Label), T(1855));
    EXPECT_EQ(RowText(12), "2");
    EXPECT_EQ(ItemText(Page->ParamEditors[1]->Combo, 1), "Korr");
    EXPECT_TRUE(FilterButton()->isEnabled()) << "a filter of the user's";
    EXPECT_EQ(GetTag(FilterButton()), 1873);
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

    // A weight: stored as typed; 15 lies beyond the range, 5 within.
    Type(10, "15");
    EXPECT_DOUBLE_EQ(Page->CurrentFilter->Weights[2], 15);
    EXPECT_TRUE(Page->ParamEditors[10]->IsRed());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    // A red weight after the row changed next still keeps the run back.
    Type(6, "3");
    EXPECT_DOUBLE_EQ(Page->CurrentFilter->Params[0], 3);
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    Type(10, "5");
    EXPECT_DOUBLE_EQ(Page->CurrentFilter->Weights[2], 5);
    EXPECT_FALSE(Page->ParamEditors[10]->IsRed());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_EQ(GetTag(FilterButton()), 1874);
    EXPECT_EQ(Caption(FilterButton()), T(1874));
}

// Row 6 is parameter A (1), row 10 the weight of mask cell (2, 0) (1). A
// number goes in key by key, also through texts on the way to it ("-",
// "1e"); a text that is no number is named when the box is left or the
// entry confirmed, in the program's language, and changes no value.
TEST_F(ParamEdits, ANumberIsTypedKeyByKeyAndATextThatIsNoneIsNamedOnLeaving)
{
    for (int language : {1, 2}) {
        SCOPED_TRACE(language);
        Optionen->SetLanguage(language);
        ChooseMethod(4);
        Choose(0, 1);
        ASSERT_NE(Page->CurrentFilter, nullptr);
        const size_t asked = Dialogs.Asked().size();
        TypeKeys(6, "-2", Qt::Key_Tab);
        TypeKeys(10, "1e-307", Qt::Key_Return);
        EXPECT_EQ(Dialogs.Asked().size(), asked) << "nothing in the way of the keys";
        EXPECT_DOUBLE_EQ(Page->CurrentFilter->Params[0], -2);
        EXPECT_DOUBLE_EQ(Page->CurrentFilter->Weights[2], 1e-307);
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());

        const struct {
            size_t row;
            const char* text;
            Qt::Key end;
        } cases[] = {{10, "x", Qt::Key_Tab}, {10, "-", Qt::Key_Return}, {6, "A", Qt::Key_Tab}, {6, "", Qt::Key_Tab}};
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.row) + " " + c.text);
            const size_t before = Dialogs.Asked().size();
            TypeKeys(c.row, c.text, c.end);
            ASSERT_EQ(Dialogs.Asked().size(), before + 1) << "named once";
            EXPECT_EQ(Dialogs.Asked().back().Text, std::string("'") + c.text + "': " + T(970));
            EXPECT_DOUBLE_EQ(Page->CurrentFilter->Weights[2], 1e-307);
            EXPECT_DOUBLE_EQ(Page->CurrentFilter->Params[0], -2);
            EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
        }
        // A number again goes in; the run may start once no row holds text.
        TypeKeys(10, "3", Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(Page->CurrentFilter->Weights[2], 3);
        EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled()) << "row 6 still holds no number";
        TypeKeys(6, "2", Qt::Key_Tab);
        EXPECT_DOUBLE_EQ(Page->CurrentFilter->Params[0], 2);
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    }
}

// A fixed colour range whose "bis" lies below its "von" is marked as the
// other inputs are, before the run: the row red with the minimum, in the
// program's language, and the run kept back until the range is mended.
TEST_F(ParamEdits, AFixedColourRangeEndingBelowItsStartKeepsTheRunBack)
{
    Optionen->SetLanguage(1);
    for (int method : {4, 6}) {
        SCOPED_TRACE(method);
        ChooseMethod(method);
        if (method == 4)
            Choose(0, 0);
        const size_t profile = method == 4 ? 2 : 1;
        Choose(profile, 0); // "in Grenzen"
        ASSERT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
        TypeKeys(profile + 1, "60", Qt::Key_Tab);
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
        TypeKeys(profile + 2, "50", Qt::Key_Tab);
        EXPECT_TRUE(Page->ParamEditors[profile + 2]->IsRed());
        EXPECT_EQ(Caption(Page->ParamEditors[profile + 2]->Label), T(1863) + " " + T(972) + " 60");
        EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
        // "von" lowered below it mends the range, raised again breaks it.
        TypeKeys(profile + 1, "40", Qt::Key_Tab);
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
        TypeKeys(profile + 1, "60", Qt::Key_Tab);
        EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
        // Autoscaled, the range does not count.
        Choose(profile, 1);
        EXPECT_FALSE(Page->ParamEditors[profile + 2]->IsRed());
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
        Choose(profile, 0);
        EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
        TypeKeys(profile + 2, "70", Qt::Key_Return);
        EXPECT_FALSE(Page->ParamEditors[profile + 2]->IsRed());
        EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    }
}

// The degree of moisture's range refusal is read whole at the default
// size in both languages: no other caption or box is drawn into it, it
// stays within its group and covers no box, and its text has the room it
// needs.
TEST_F(ParamEdits, ARangeRefusalOfTheDegreeOfMoistureReadsWhole)
{
    for (int language : {1, 2}) {
        Optionen->SetLanguage(language);
        ChooseMethod(3);
        ASSERT_GE(Page->ParamEditors.size(), 4u) << "the linear layout";
        const struct {
            size_t row;
            std::string text;
            std::string message;
        } cases[] = {
            {0, "-5", T(972) + " 0"},
            {1, FloatToStr(1.7976931348623157e308), T(971) + " 65500"},
            {2, FloatToStr(-1.7976931348623157e308), T(972) + " 0"},
            {3, FloatToStr(1e19), T(971) + " 100"},
            {3, FloatToStr(-5e-324), T(972) + " 0"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(language) + " row " + std::to_string(c.row) + " " + c.text);
            TypeKeys(c.row, c.text, Qt::Key_Tab);
            const CInputValue& editor = *Page->ParamEditors[c.row];
            ASSERT_TRUE(editor.IsRed());
            const QLabel* label = editor.Label;
            const std::string caption = Caption(label);
            EXPECT_NE(caption.find(c.message), std::string::npos) << caption;
            const QWidget* parent = label->parentWidget();
            const QRect place = label->geometry();
            EXPECT_TRUE(parent->rect().contains(place)) << place.x() << "+" << place.width();
            const QFontMetrics metrics(label->font());
            if (label->wordWrap())
                EXPECT_GE(place.height(), label->heightForWidth(place.width()));
            else
                EXPECT_LE(metrics.horizontalAdvance(label->text()), place.width());
            // Siblings later in the list are drawn over the label.
            const QObjectList siblings = parent->children();
            bool above = false;
            for (const QObject* sibling : siblings) {
                const auto* widget = qobject_cast<const QWidget*>(sibling);
                if (sibling == label) {
                    above = true;
                    continue;
                }
                if (!widget || !widget->isVisible() || !widget->geometry().intersects(place))
                    continue;
                EXPECT_FALSE(above) << "drawn over by " << widget->objectName().toStdString();
                EXPECT_EQ(qobject_cast<const QComboBox*>(widget), nullptr)
                    << "covers " << widget->objectName().toStdString();
            }
            // A number in range takes the caption back.
            TypeKeys(c.row, "50", Qt::Key_Tab);
            EXPECT_FALSE(editor.IsRed());
            EXPECT_EQ(Caption(label).find(c.message), std::string::npos);
            EXPECT_EQ(label->x(), editor.Combo->x()) << "back over its box";
        }
    }
}

TEST_F(ParamEdits, TextTypedIntoTheFilterChoiceChoosesTheFilterItNamesOrNone)
{
    ChooseMethod(4);
    Choose(0, 1);
    ASSERT_NE(Page->CurrentFilter, nullptr);
    // Typing on after the name of the chosen filter: no saved filter is
    // named so.
    Type(0, "Korrx");
    EXPECT_EQ(Page->ParamEditors[0]->Combo->currentIndex(), -1);
    EXPECT_EQ(RowText(0), "Korrx");
    EXPECT_FALSE(Page->ParamEditors[0]->IsRed());
    EXPECT_EQ(Page->CurrentFilter, nullptr);
    EXPECT_EQ(Page->ParamEditors.size(), 5u);
    EXPECT_EQ(GetTag(FilterButton()), 1873);
    EXPECT_EQ(Caption(FilterButton()), T(1873));
    EXPECT_FALSE(FilterButton()->isEnabled());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_EQ(ItemText(Page->ParamEditors[1]->Combo, 1), "Korrx");
    // Typing goes on where the cursor stands.
    QLineEdit* edit = Page->ParamEditors[0]->Combo->lineEdit();
    ASSERT_NE(edit, nullptr);
    Choose(0, 1);
    edit->setText("Koyrr");
    edit->setCursorPosition(3);
    Page->OfflineParamEditChange(Page->ParamEditors[0]->Combo);
    EXPECT_EQ(Page->CurrentFilter, nullptr);
    EXPECT_EQ(edit->cursorPosition(), 3);

    // The full name of a saved filter chooses it.
    Type(0, "Korr");
    EXPECT_EQ(Page->ParamEditors[0]->Combo->currentIndex(), 1);
    ASSERT_NE(Page->CurrentFilter, nullptr);
    EXPECT_EQ(Page->CurrentFilter->GetName(), "Korr");
    EXPECT_EQ(Page->ParamEditors.size(), 5u + 1 + 2 + 9);
    EXPECT_TRUE(FilterButton()->isEnabled());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
}

// A formula typed that the list does not hold (the case differs) is
// refused in red: the filter keeps its formula and its unsaved weight, and
// neither the run nor the save takes it until the text names a formula.
TEST_F(ParamEdits, AFormulaTextThatNamesNoneIsRefusedAndTheFilterKeepsItsFormula)
{
    ChooseMethod(4);
    Choose(0, 0);
    TypeKeys(6, "2", Qt::Key_Tab);
    ASSERT_EQ(GetTag(FilterButton()), 1874);
    ASSERT_TRUE(FilterButton()->isEnabled());
    const std::string formula = ItemText(Page->ParamEditors[5]->Combo, 0);

    TypeKeys(5, LowerCase1252(formula), Qt::Key_Tab);
    EXPECT_TRUE(Page->ParamEditors[5]->IsRed());
    EXPECT_FALSE(FilterButton()->isEnabled());
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
    ASSERT_NE(Page->CurrentFilter, nullptr);
    EXPECT_EQ(Page->CurrentFilter->GetKind(), 0);
    EXPECT_EQ(Page->CurrentFilter->Weights[0], 2.0);

    TypeKeys(5, formula, Qt::Key_Tab);
    EXPECT_FALSE(Page->ParamEditors[5]->IsRed());
    EXPECT_TRUE(FilterButton()->isEnabled());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_EQ(RowText(6), "2");
}

TEST_F(ParamEdits, FixedFiltersFormulasAndNoFilter)
{
    ChooseMethod(4);
    Choose(0, 0);
    EXPECT_FALSE(FilterButton()->isEnabled()) << "a fixed filter cannot be deleted";
    ASSERT_EQ(Page->ParamEditors.size(), 5u + 1 + 0 + 9);

    // Another formula: kind 7 brings A and B at 1.
    Choose(5, 7);
    ASSERT_EQ(Page->ParamEditors.size(), 5u + 1 + 2 + 9);
    EXPECT_EQ(Page->CurrentFilter->GetKind(), 7);
    EXPECT_EQ(RowText(6), "1");
    EXPECT_EQ(RowText(7), "1");
    EXPECT_TRUE(FilterButton()->isEnabled());
    EXPECT_EQ(GetTag(FilterButton()), 1874);

    // The colour range follows the profile mode.
    Choose(2, 0);
    EXPECT_TRUE(Page->ParamEditors[3]->Combo->isEnabled());
    Choose(2, 1);
    EXPECT_FALSE(Page->ParamEditors[4]->Combo->isEnabled());

    // No filter chosen.
    Choose(0, -1);
    EXPECT_EQ(Page->CurrentFilter, nullptr);
    EXPECT_EQ(Page->ParamEditors.size(), 5u);
    EXPECT_FALSE(FilterButton()->isEnabled());
    EXPECT_EQ(GetTag(FilterButton()), 1873);
    EXPECT_FALSE(Page->Button_StartOfflineAnalyse->isEnabled());
}

TEST_F(ParamEdits, PatchSkipsAndSequenceRowsFollowTheirChoice)
{
    ChooseMethod(5);
    Choose(0, 3);
    EXPECT_FALSE(Page->ParamEditors[1]->Combo->isEnabled());
    Choose(0, 0);
    EXPECT_TRUE(Page->ParamEditors[1]->Combo->isEnabled());

    Optionen->OfflineAnalysisSteps.Clear();
    Optionen->OfflineAnalysisSteps.Add("plain|0|1|0|1|0|0");
    ChooseMethod(6);
    Choose(1, 0);
    EXPECT_TRUE(Page->ParamEditors[2]->Combo->isEnabled());
    EXPECT_TRUE(Page->ParamEditors[3]->Combo->isEnabled());
}

TEST_F(ParamEdits, AStepCellEditGoesIntoTheStepAndTheSettings)
{
    LocaleGuard german {FormatSettings::German()};
    Optionen->OfflineAnalysisSteps.Clear();
    Optionen->OfflineAnalysisSteps.Add("plain|0|1|0|1|0|0");
    Optionen->OfflineAnalysisSteps.Add("second|0|1|0|1|0|0");
    ChooseMethod(6);
    ASSERT_EQ(Page->OfflineSteps.size(), 2u);
    Page->SelectedStep = Page->OfflineSteps[1];
    Page->SelectedStepIndex = 1;

    // A typed constant for X.
    Page->StepEditColumn = 2;
    CInputValue& cell = *Page->ParamEditors[4];
    cell.Combo->show();
    cell.Combo->setCurrentIndex(-1);
    cell.SetRange(-1, -1); // the cell takes any text until a constant is typed
    Type(4, "2,5");
    EXPECT_EQ(Page->OfflineSteps[1]->OperandX.SourceIndex, -1);
    EXPECT_DOUBLE_EQ(Page->OfflineSteps[1]->OperandX.Constant, 2.5);
    EXPECT_FALSE(cell.Combo->isHidden());
    EXPECT_DOUBLE_EQ(cell.Max, 10000);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps[1], Page->OfflineSteps[1]->ToText());
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 2, 2), "2,5");
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 0, 2), "[-]");

    // A constant that is no number becomes 1.0, and the editor says so.
    Type(4, "abc");
    EXPECT_EQ(Page->OfflineSteps[1]->OperandX.SourceIndex, -1);
    EXPECT_DOUBLE_EQ(Page->OfflineSteps[1]->OperandX.Constant, 1.0);
    EXPECT_EQ(RowText(4), "1,0");
    EXPECT_FALSE(cell.IsRed());
    EXPECT_TRUE(Page->Button_StartOfflineAnalyse->isEnabled());
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 2, 2), "1");
    EXPECT_EQ(Optionen->OfflineAnalysisSteps[1], Page->OfflineSteps[1]->ToText());

    // Parameter A of the step: a number goes in, a text that is none
    // changes nothing (and is named when the box is left).
    Page->OfflineSteps[1]->SetOperation(4);
    Page->StepEditColumn = 4;
    cell.SetRange(-10000, 10000);
    Type(4, "0,5");
    EXPECT_DOUBLE_EQ(Page->OfflineSteps[1]->Params[0], 0.5);
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 4, 2), "0,5");
    const std::string stored = Optionen->OfflineAnalysisSteps[1];
    const size_t asked = Dialogs.Asked().size();
    Type(4, "0,5x");
    EXPECT_EQ(Dialogs.Asked().size(), asked) << "no box in the way of the keys";
    EXPECT_DOUBLE_EQ(Page->OfflineSteps[1]->Params[0], 0.5);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps[1], stored);

    // A filter for the step, then none.
    Optionen->SpatialFilters.Clear();
    Optionen->SpatialFilters.Add(kThreeByThreeMean);
    Page->StepEditColumn = 7;
    SetItems(cell.Combo, TStringList());
    AddItem(cell.Combo, "Mittel");
    AddItem(cell.Combo, "[no filter]");
    cell.SetRange(0, 0);
    Choose(4, 0);
    ASSERT_NE(Page->OfflineSteps[1]->Filter, nullptr);
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 7, 2), "Mittel");
    EXPECT_TRUE(cell.Combo->isHidden());
    Choose(4, 1);
    EXPECT_EQ(Page->OfflineSteps[1]->Filter, nullptr);
    EXPECT_EQ(GetCell(Page->OfflineAnalyseMethode_Table, 7, 2), "-");
    EXPECT_EQ(Optionen->OfflineAnalysisSteps[1], Page->OfflineSteps[1]->ToText());
}

} // namespace
