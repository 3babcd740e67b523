// The step table of the analysing sequence and the saved filters, with the
// prompt box answered by the test.
#include "tests/support/UserInput.h"
#include "tests/analysis/AnalysisPageFixture.h"
#include "tests/analysis/PromptAnswers.h"
#include "tests/support/FocusKeys.h"

#include "analysis/MethodRows.h"

#include "modules/CControlBoxForm.h"
#include "platform/Tags.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

class StepTable : public AnalysisPageTest {
protected:
    void SetUp() override
    {
        AnalysisPageTest::SetUp();
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        Optionen->OfflineAnalysisSteps.Clear();
        Optionen->SpatialFilters.Clear();
        Optionen->SpatialFilters.Add("Mittel 3 3 0 0 0 " + Weights());
        Optionen->SpatialFilters.Add("Eigen 1 2 0 0 0 1.0E+0000 1.0E+0000");
        Optionen->FixedFilterCount = 1;
        MakeAnalysisField(*ProjectField(), 4, 3, 2, [](int c, int r) { return c + r; });
        ASSERT_TRUE(Page->LoadOfflineAnalyse(0, 0));
    }
    static std::string Weights()
    {
        std::string text;
        for (int i = 0; i < 9; ++i)
            text += (i ? " " : "") + std::string("1.0E+0000");
        return text;
    }
    QTableWidget* Table() const { return Page->OfflineAnalyseMethode_Table; }
    QComboBox* CellEditor() const { return Page->ParamEditors.at(4)->Combo; }
    // The spatial filter chosen, filter 1 picked and one of its parameters
    // edited: the filter button offers to save it under a new name.
    void EditSavedFilter()
    {
        ChooseMethod(4);
        Page->ParamEditors[0]->Combo->setCurrentIndex(1);
        Page->OfflineParamEditChange(Page->ParamEditors[0]->Combo);
        SetText(Page->ParamEditors[6]->Combo, "3");
        Page->OfflineParamEditChange(Page->ParamEditors[6]->Combo);
    }
    void AddStep()
    {
        Page->StepTableClick(0, static_cast<int>(Page->OfflineSteps.size()) + 1);
        CellEditor()->hide();
    }
};

TEST_F(StepTable, StepsAreAddedAndRemovedAtTheEnd)
{
    ChooseMethod(6);
    ASSERT_EQ(Table()->rowCount(), 2);
    Page->StepTableClick(0, 1);
    ASSERT_EQ(Page->OfflineSteps.size(), 1u);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 1);
    EXPECT_EQ(GetCell(Table(), 0, 1), "[-]");
    EXPECT_EQ(GetCell(Table(), 0, 2), "[+]");
    EXPECT_EQ(Page->StepEditColumn, 1);
    EXPECT_EQ(Page->SelectedStep, Page->OfflineSteps[0]);
    EXPECT_FALSE(CellEditor()->isHidden());
    EXPECT_EQ(GetItems(CellEditor()).Count(), Page->OfflineSteps[0]->Operations.Count());
    // Clicks while the editor is open do nothing.
    Page->StepTableClick(0, 2);
    EXPECT_EQ(Page->OfflineSteps.size(), 1u);
    CellEditor()->hide();

    AddStep();
    AddStep();
    ASSERT_EQ(Page->OfflineSteps.size(), 3u);
    EXPECT_EQ(GetCell(Table(), 0, 2), "1");
    Page->StepTableClick(0, 3);
    ASSERT_EQ(Page->OfflineSteps.size(), 2u);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 2);
    EXPECT_EQ(Table()->rowCount(), 4);
    EXPECT_EQ(GetCell(Table(), 0, 2), "[-]");
    EXPECT_EQ(GetCell(Table(), 0, 3), "[+]");
    EXPECT_EQ(Page->SelectedStep, Page->OfflineSteps[1]);
    EXPECT_EQ(GetItems(Page->ParamEditors[0]->Combo).Lines(),
              (std::vector<std::string>{T(1849), T(2309) + " 1"}));

    Page->StepTableClick(0, 2);
    Page->StepTableClick(0, 1);
    EXPECT_TRUE(Page->OfflineSteps.empty());
    EXPECT_EQ(Page->SelectedStep, nullptr);
    EXPECT_EQ(GetItems(Page->ParamEditors[0]->Combo).Lines(), (std::vector<std::string>{T(1849)}));
}

TEST_F(StepTable, OnlyCellsTheOperationUsesOpenTheEditor)
{
    ChooseMethod(6);
    AddStep();
    CSequenceStep& step = *Page->OfflineSteps[0];
    int withoutY = -1, twoParams = -1;
    for (int code = 0; code <= CSequenceStep::LastCode; ++code) {
        step.SetOperation(code);
        if (!step.HasY() && withoutY < 0)
            withoutY = code;
        if (step.GetParamCount() == 2 && twoParams < 0)
            twoParams = code;
    }
    ASSERT_GE(withoutY, 0);
    ASSERT_GE(twoParams, 0);
    step.SetOperation(withoutY);
    Page->StepTableClick(3, 1);
    EXPECT_TRUE(CellEditor()->isHidden()) << "no Y";
    step.SetOperation(twoParams);
    Page->StepTableClick(6, 1);
    EXPECT_TRUE(CellEditor()->isHidden()) << "no C";
    Page->StepTableClick(5, 1);
    EXPECT_FALSE(CellEditor()->isHidden());
    EXPECT_EQ(Page->StepEditColumn, 5);
    EXPECT_DOUBLE_EQ(Page->ParamEditors[4]->Max, 10000);
    CellEditor()->hide();

    // The filter cell: the saved filters, "[no filter]" last, the step's own chosen.
    Page->StepTableClick(7, 1);
    EXPECT_EQ(GetItems(CellEditor()).Lines(), (std::vector<std::string>{"Mittel", "Eigen", T(2303)}));
    EXPECT_EQ(CellEditor()->currentIndex(), 2);
    Page->OfflineParamEditChange(CellEditor());
    CellEditor()->setCurrentIndex(1);
    Page->OfflineParamEditChange(CellEditor());
    EXPECT_EQ(GetCell(Table(), 7, 1), "Eigen");
    Page->StepTableClick(7, 1);
    EXPECT_EQ(CellEditor()->currentIndex(), 1);
}

// A parameter, and a constant typed into X, are typed into an edit field
// that Enter closes (as Esc does), so that the next click reaches the table.
TEST_F(StepTable, EnterClosesTheEditorOfATypedValue)
{
    ChooseMethod(6);
    AddStep();
    CSequenceStep& step = *Page->OfflineSteps[0];
    int twoParams = -1;
    for (int code = 0; code <= CSequenceStep::LastCode && twoParams < 0; ++code) {
        step.SetOperation(code);
        if (step.GetParamCount() == 2)
            twoParams = code;
    }
    ASSERT_GE(twoParams, 0);
    struct Case {
        int column;
        const char* typed;
    };
    for (const Case c : {Case {4, "3"}, Case {5, "7"}, Case {2, "9"}}) {
        Page->StepTableClick(c.column, 1);
        ASSERT_FALSE(CellEditor()->isHidden()) << c.column;
        FocusOn(CellEditor());
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        TypeKeys(c.typed);
        EXPECT_EQ(GetCell(Table(), c.column, 1), c.typed);
        ASSERT_TRUE(EnterKey());
        EXPECT_TRUE(CellEditor()->isHidden()) << "Enter left the editor open in column " << c.column;
    }
    EXPECT_DOUBLE_EQ(step.Params[0], 3);
    EXPECT_DOUBLE_EQ(step.Params[1], 7);
    EXPECT_LT(step.OperandX.SourceIndex, 0);
    EXPECT_DOUBLE_EQ(step.OperandX.Constant, 9);

    // Esc closes a list choice as before.
    Page->StepTableClick(1, 1);
    ASSERT_FALSE(CellEditor()->isHidden());
    FocusOn(CellEditor());
    ASSERT_TRUE(EscapeKey());
    EXPECT_TRUE(CellEditor()->isHidden());
}

// A click on a cell that the table shows only in part brings that cell into
// view: the cell editor then lies whole inside the table, over the cell it
// edits, for a column cut at the right and for a new step whose row lies
// below the rows shown (the table's own scrolling to the clicked cell follows
// later and finds it shown).
TEST_F(StepTable, TheCellEditorLiesInsideTheTableOverTheCellItEdits)
{
    ChooseMethod(6);
    QTableWidget* table = Table();
    table->window()->resize(1000, 400);
    table->window()->show();
    const auto cellAt = [table](int column, int row) { return table->visualRect(table->model()->index(row, column)); };
    const auto cutOff = [&](int column, int row) {
        const QRect shown = cellAt(column, row).intersected(table->viewport()->rect());
        return !shown.isEmpty() && shown != cellAt(column, row);
    };
    // Steps until the row of "[+]" is cut at the bottom.
    for (int n = 0; n < 8 && !cutOff(0, static_cast<int>(Page->OfflineSteps.size()) + 1); ++n)
        AddStep();
    const int plusRow = static_cast<int>(Page->OfflineSteps.size()) + 1;
    struct Case {
        int column, row;         // the cell clicked
        int editColumn, editRow; // the cell the editor edits
    };
    for (const Case c : {Case {2, 1, 2, 1}, Case {0, plusRow, 1, plusRow}}) {
        table->horizontalScrollBar()->setValue(0);
        table->verticalScrollBar()->setValue(0);
        ASSERT_TRUE(cutOff(c.column, c.row)) << "cell " << c.column << "," << c.row << " is shown whole";
        const QModelIndex current = table->currentIndex();
        UserClick(table->viewport(), cellAt(c.column, c.row).intersected(table->viewport()->rect()).center());
        // The click is the editor's: the table does not take the cell under
        // the pointer as its current one, to which it would scroll a moment
        // later and so move the cells from under the editor.
        EXPECT_EQ(table->currentIndex(), current) << "the table took the click on cell " << c.column << "," << c.row;
        ASSERT_FALSE(CellEditor()->isHidden()) << c.column;
        ASSERT_EQ(Page->StepEditColumn, c.editColumn);
        const QRect editor(table->viewport()->mapFrom(CellEditor()->parentWidget(), CellEditor()->pos()),
                           CellEditor()->size());
        const QRect cell = cellAt(c.editColumn, c.editRow);
        EXPECT_TRUE(table->viewport()->rect().contains(editor))
            << "the editor of cell " << c.editColumn << "," << c.editRow << " reaches out of the table";
        EXPECT_TRUE(cell.contains(editor.center()))
            << "the editor of cell " << c.editColumn << "," << c.editRow << " lies beside it";
        FocusOn(CellEditor());
        ASSERT_TRUE(EscapeKey());
    }
}

// The cell editor lies over a narrow cell; its list, once opened, is wide
// enough to show every operation and every source whole.
TEST_F(StepTable, TheCellEditorsListShowsItsItemsWhole)
{
    ChooseMethod(6);
    AddStep();
    AddStep();
    QTableWidget* table = Table();
    table->window()->resize(1000, 400);
    table->window()->show();
    for (const int column : {1, 2}) {
        table->horizontalScrollBar()->setValue(0);
        UserClick(table->viewport(), table->visualRect(table->model()->index(2, column)).center());
        ASSERT_FALSE(CellEditor()->isHidden()) << column;
        UserKey(CellEditor(), Qt::Key_F4);
        QAbstractItemView* list = CellEditor()->view();
        ASSERT_TRUE(list->isVisible()) << "the list did not open in column " << column;
        EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0))
            << "the items of column " << column << " are cut";
        UserKey(list, Qt::Key_Escape);
        FocusOn(CellEditor());
        ASSERT_TRUE(EscapeKey());
    }
}

// An operand that is a constant opens its editor with the constant the cell
// shows, ready to be changed, for X and for Y alike.
TEST_F(StepTable, AConstantOperandOpensWithItsValue)
{
    ChooseMethod(6);
    AddStep();
    for (const int column : {2, 3}) {
        Page->StepTableClick(column, 1);
        ASSERT_FALSE(CellEditor()->isHidden()) << column;
        FocusOn(CellEditor());
        KeyToFocus(Qt::Key_A, Qt::ControlModifier);
        TypeKeys("25");
        ASSERT_TRUE(EnterKey());
        ASSERT_EQ(GetCell(Table(), column, 1), "25");
    }
    for (const int column : {2, 3}) {
        Page->StepTableClick(column, 1);
        ASSERT_FALSE(CellEditor()->isHidden()) << column;
        EXPECT_EQ(GetText(CellEditor()), "25") << "column " << column;
        EXPECT_EQ(CellEditor()->currentIndex(), -1) << "column " << column;
        FocusOn(CellEditor());
        ASSERT_TRUE(EscapeKey());
    }
}

// The step table by the keys alone: Enter on "[+]" adds a step with its
// operation's editor open; a choice there closes the editor and gives the
// keys back to the table; F2 opens the editor of the current cell and Esc
// closes it; a digit typed on an operand's cell opens its editor with that
// digit, which Enter takes; the space bar on "[-]" removes the step.
TEST_F(StepTable, TheKeysAloneAddAStepAndEditItsCells)
{
    ChooseMethod(6);
    QTableWidget* table = Table();
    table->window()->resize(1000, 400);
    FocusOn(table);
    table->setCurrentCell(1, 0);
    ASSERT_EQ(GetCell(table, 0, 1), "[+]");

    UserKey(table, Qt::Key_Return);
    ASSERT_EQ(Page->OfflineSteps.size(), 1u) << "Enter on [+] adds a step";
    ASSERT_FALSE(CellEditor()->isHidden());
    EXPECT_EQ(Page->StepEditColumn, 1);
    const QString operation = QString::fromStdString(GetCell(table, 1, 1));
    UserKey(CellEditor(), Qt::Key_Down);
    EXPECT_TRUE(CellEditor()->isHidden()) << "a choice closes the editor";
    EXPECT_NE(QString::fromStdString(GetCell(table, 1, 1)), operation);
    EXPECT_EQ(QApplication::focusWidget(), table) << "the keys are back in the table";
    ASSERT_EQ(table->currentColumn(), 1) << "on the cell edited";
    UserKey(table, Qt::Key_F2);
    ASSERT_FALSE(CellEditor()->isHidden()) << "F2 opens the editor of the current cell";
    EXPECT_EQ(Page->StepEditColumn, 1);
    UserKey(CellEditor(), Qt::Key_Escape);
    EXPECT_TRUE(CellEditor()->isHidden());
    EXPECT_EQ(QApplication::focusWidget(), table);

    UserKey(table, Qt::Key_Right);
    ASSERT_EQ(table->currentColumn(), 2);
    UserType(table, "9");
    ASSERT_FALSE(CellEditor()->isHidden()) << "a typed digit opens the editor";
    EXPECT_EQ(Page->StepEditColumn, 2);
    EXPECT_EQ(GetText(CellEditor()), "9");
    UserKey(CellEditor(), Qt::Key_Return);
    EXPECT_TRUE(CellEditor()->isHidden());
    EXPECT_EQ(GetCell(table, 2, 1), "9");
    EXPECT_DOUBLE_EQ(Page->OfflineSteps[0]->OperandX.Constant, 9);
    EXPECT_EQ(QApplication::focusWidget(), table);

    table->setCurrentCell(1, 0);
    ASSERT_EQ(GetCell(table, 0, 1), "[-]");
    UserKey(table, Qt::Key_Space);
    EXPECT_TRUE(Page->OfflineSteps.empty()) << "the space bar on [-] removes the step";
    EXPECT_EQ(GetCell(table, 0, 1), "[+]");
}

// The method chosen and the step table reached by the keys alone: Tab from
// the method list, Down to "[+]", F2 adds step 0 and opens its operation
// editor; an operation chosen from the list (Alt+Down, Down, Return) closes
// the editor. The keys then stay on the operation cell: Return, as a user
// confirms, opens its editor again and deletes nothing; a letter typed on
// the "[-]" of the step deletes nothing either.
TEST_F(StepTable, AfterAnEditTheKeysStayOnTheCellEditedAndNoKeyDeletesTheStep)
{
    QTableWidget* table = Table();
    table->window()->resize(1000, 400);
    QComboBox* methods = Page->OfflineAnalyse_ComboboxMethodes;
    FocusOn(methods);
    UserStepComboTo(methods, 6);
    ASSERT_EQ(methods->currentIndex(), 6);
    for (int i = 0; i < 20 && QApplication::focusWidget() != table; ++i)
        UserKey(methods, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), table) << "Tab reaches the step table";
    for (int i = 0; i < 5 && table->currentRow() < 1; ++i)
        UserKey(table, Qt::Key_Down);
    ASSERT_EQ(table->currentRow(), 1);
    if (table->currentColumn() > 0)
        UserKey(table, Qt::Key_Home);
    ASSERT_EQ(GetCell(table, table->currentColumn(), table->currentRow()), "[+]");

    UserKey(table, Qt::Key_F2);
    ASSERT_EQ(Page->OfflineSteps.size(), 1u);
    ASSERT_FALSE(CellEditor()->isHidden());
    const QString before = QString::fromStdString(GetCell(table, 1, 1));
    UserKey(CellEditor(), Qt::Key_Down, Qt::AltModifier);
    // The open list has the keys, as the window system hands them to it.
    QWidget* list = QApplication::activePopupWidget();
    ASSERT_NE(list, nullptr) << "Alt+Down opens the list";
    UserKey(list, Qt::Key_Down);
    UserKey(list, Qt::Key_Return);
    ASSERT_TRUE(CellEditor()->isHidden()) << "the choice closes the editor";
    const std::string chosen = GetCell(table, 1, 1);
    EXPECT_NE(QString::fromStdString(chosen), before);
    EXPECT_EQ(QApplication::focusWidget(), table);
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), 1) << "the keys stay on the cell edited";

    UserKey(table, Qt::Key_Return);
    ASSERT_EQ(Page->OfflineSteps.size(), 1u) << "Return after the choice keeps the step";
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 1);
    EXPECT_FALSE(CellEditor()->isHidden()) << "Return opens the editor of the cell edited";
    EXPECT_EQ(Page->StepEditColumn, 1);
    UserKey(CellEditor(), Qt::Key_Escape);
    ASSERT_TRUE(CellEditor()->isHidden());
    EXPECT_EQ(GetCell(table, 1, 1), chosen);
    EXPECT_EQ(table->currentColumn(), 1);

    UserKey(table, Qt::Key_Left);
    ASSERT_EQ(GetCell(table, table->currentColumn(), table->currentRow()), "[-]");
    UserType(table, "x");
    UserKey(table, Qt::Key_F2);
    EXPECT_EQ(Page->OfflineSteps.size(), 1u) << "neither a letter nor F2 on [-] deletes the step";
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 1);
}

// The same with the mouse: "[+]" clicked, an operation clicked in the
// editor's list; the next Return goes to the operation cell, not to the
// "[-]" under the click.
TEST_F(StepTable, AfterAnEditByMouseTheNextKeyDeletesNothing)
{
    ChooseMethod(6);
    QTableWidget* table = Table();
    table->window()->resize(1000, 400);
    FocusOn(table);
    UserClick(table->viewport(), table->visualRect(table->model()->index(1, 0)).center());
    ASSERT_EQ(Page->OfflineSteps.size(), 1u);
    ASSERT_FALSE(CellEditor()->isHidden());
    // The arrow at the editor's right end.
    UserClick(CellEditor(), QPoint(CellEditor()->width() - 6, CellEditor()->height() / 2));
    auto* list = qobject_cast<QAbstractItemView*>(CellEditor()->view());
    ASSERT_TRUE(list && list->isVisible()) << "the click opens the list";
    UserClick(list->viewport(), list->visualRect(list->model()->index(2, 0)).center());
    ASSERT_TRUE(CellEditor()->isHidden());
    EXPECT_EQ(table->currentRow(), 1);
    EXPECT_EQ(table->currentColumn(), 1);
    UserKey(table, Qt::Key_Return);
    EXPECT_EQ(Page->OfflineSteps.size(), 1u);
    EXPECT_EQ(Optionen->OfflineAnalysisSteps.Count(), 1);
}

// The step table's row 0 names the step, operation and filter columns, in
// the language shown, after a rebuild and after a switch.
TEST_F(StepTable, HeadingsFollowTheLanguage)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
    ChooseMethod(6);
    AddStep();
    const auto heads = [this] {
        std::vector<std::string> row;
        for (int column = 0; column < 8; ++column)
            row.push_back(GetCell(Table(), column, 0));
        return row;
    };
    EXPECT_EQ(heads(), (std::vector<std::string>{"Schritt", "Operand X", "X", "Y", "A", "B", "C", "Ergebnis"}));
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::English));
    Optionen->LocaliseControls(Table()->window());
    Page->LanguageChanged();
    EXPECT_EQ(heads(), (std::vector<std::string>{"step", "operand X", "X", "Y", "A", "B", "C", "result"}));
    AddStep();
    EXPECT_EQ(heads()[7], "result");
}

// The steps' rows, and the lists the cell editor offers, read in the
// language shown after a switch, as the headings do.
TEST_F(StepTable, StepRowsFollowTheLanguage)
{
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::German));
    ChooseMethod(6);
    AddStep();
    AddStep();
    // Step 1 shows the value for A seconds, of the result of step 0.
    Page->StepTableClick(1, 2);
    CellEditor()->setCurrentIndex(7);
    Page->OfflineParamEditChange(CellEditor());
    Page->StepTableClick(2, 2);
    CellEditor()->setCurrentIndex(1);
    Page->OfflineParamEditChange(CellEditor());
    ASSERT_EQ(Page->OfflineSteps[1]->GetOperationCode(), 7);
    ASSERT_EQ(GetCell(Table(), 2, 1), T(2207));
    ASSERT_EQ(GetCell(Table(), 2, 2), T(2208) + " R0");
    ASSERT_TRUE(Optionen->SetLanguage(CTexts::English));
    Optionen->LocaliseControls(Table()->window());
    Page->LanguageChanged();
    EXPECT_EQ(GetCell(Table(), 2, 1), "actual 2D-plot");
    EXPECT_EQ(GetCell(Table(), 2, 2), T(2208) + " R0");
    EXPECT_EQ(GetCell(Table(), 1, 2), "R1=X;" + T(2211));
    EXPECT_EQ(GetCell(Table(), 0, 2), "[-]");
    Page->StepTableClick(2, 1);
    ASSERT_FALSE(CellEditor()->isHidden());
    EXPECT_EQ(GetItems(CellEditor()).Lines()[0], "actual 2D-plot");
}

TEST_F(StepTable, FiltersAreSavedUnderANewNameAndDeleted)
{
    EditSavedFilter();
    ASSERT_EQ(GetTag(Page->Button_SaveNewAlgo), 1874);

    {
        // A blank, and a whole number, ask again; then a good name.
        PromptAnswers answers({{1, "mit blank"}, {1, "12"}, {1, "Neu"}});
        Page->Button_SaveNewAlgoClick(Page->Button_SaveNewAlgo);
        EXPECT_EQ(answers.Pending(), 0);
        EXPECT_EQ(answers.Messages.size(), 3u);
    }
    ASSERT_EQ(Optionen->SpatialFilters.Count(), 3);
    EXPECT_EQ(Optionen->SpatialFilters[0].rfind("Mittel ", 0), 0u);
    EXPECT_EQ(Optionen->SpatialFilters[2].rfind("Neu 1 2 0 0 0 3", 0), 0u) << Optionen->SpatialFilters[2];
    EXPECT_EQ(GetText(Page->ParamEditors[0]->Combo), "Neu");
    EXPECT_EQ(GetTag(Page->Button_SaveNewAlgo), 1873);
    EXPECT_TRUE(Page->Button_SaveNewAlgo->isEnabled());

    // Cancelling the name changes nothing.
    Page->OfflineParamEditChange(Page->ParamEditors[6]->Combo);
    {
        PromptAnswers answers({{2, ""}});
        Page->Button_SaveNewAlgoClick(Page->Button_SaveNewAlgo);
    }
    EXPECT_EQ(Optionen->SpatialFilters.Count(), 3);

    // Deleting filter 1.
    Page->ParamEditors[0]->Combo->setCurrentIndex(1);
    Page->OfflineParamEditChange(Page->ParamEditors[0]->Combo);
    ASSERT_EQ(GetTag(Page->Button_SaveNewAlgo), 1873);
    {
        PromptAnswers answers({{2, ""}});
        Page->Button_SaveNewAlgoClick(Page->Button_SaveNewAlgo);
        ASSERT_EQ(answers.Messages.size(), 1u);
        EXPECT_NE(answers.Messages[0].find("Eigen"), std::string::npos);
    }
    EXPECT_EQ(Optionen->SpatialFilters.Count(), 2);
    EXPECT_EQ(Optionen->SpatialFilters[1].rfind("Neu ", 0), 0u);
    EXPECT_EQ(GetItems(Page->ParamEditors[0]->Combo).Lines(), (std::vector<std::string>{"Mittel", "Neu"}));
    EXPECT_EQ(Page->CurrentFilter, nullptr);
    EXPECT_FALSE(Page->Button_SaveNewAlgo->isEnabled());
}

TEST_F(StepTable, TheFilterTheDeleteQuestionNamesIsTheOneDeleted)
{
    ChooseMethod(4);
    QComboBox* choice = Page->ParamEditors[0]->Combo;
    choice->setCurrentIndex(1);
    Page->OfflineParamEditChange(choice);
    ASSERT_EQ(GetTag(Page->Button_SaveNewAlgo), 1873);
    choice->window()->show();
    choice->setFocus();
    // While the question names "Eigen", the user picks another filter with
    // the arrow key, then answers Delete.
    TControlBox* box = ControlBox;
    std::string asked;
    bool reached = true;
    WhenShown user(box, [&](QWidget*) {
        asked = GetText(box->Message);
        UserKey(choice, Qt::Key_Up);
        UserClick(box->Button_Right);
        if (box->ResultCode == 0) {
            reached = false;
            box->Button_Click(box->Button_Right);
        }
    });
    Page->Button_SaveNewAlgoClick(Page->Button_SaveNewAlgo);
    EXPECT_TRUE(reached);
    EXPECT_NE(asked.find("Eigen"), std::string::npos);
    ASSERT_EQ(Optionen->SpatialFilters.Count(), 1);
    EXPECT_EQ(Optionen->SpatialFilters[0].rfind("Mittel ", 0), 0u);
}

TEST_F(StepTable, FilterNamesWithSeparatorsAreRefusedWithTheBadNameText)
{
    // '|' separates the step texts that name a filter, '#' the choice list:
    // such names would come back broken after a restart.
    EditSavedFilter();
    ASSERT_EQ(GetTag(Page->Button_SaveNewAlgo), 1874);
    {
        PromptAnswers answers({{1, "a|b"}, {1, "c#d"}, {1, "Gut"}});
        Page->Button_SaveNewAlgoClick(Page->Button_SaveNewAlgo);
        EXPECT_EQ(answers.Pending(), 0);
        ASSERT_EQ(answers.Messages.size(), 3u);
        EXPECT_EQ(answers.Messages[0].find(T(6118)), std::string::npos);
        for (size_t i = 1; i < 3; ++i) {
            EXPECT_EQ(answers.Messages[i].rfind(T(1876), 0), 0u) << answers.Messages[i];
            EXPECT_NE(answers.Messages[i].find(T(6118)), std::string::npos) << answers.Messages[i];
        }
        // The refused name comes back as it was typed, in the line input.
        EXPECT_EQ(answers.Proposals, (std::vector<std::string>{"Eigen", "a|b", "c#d"}));
    }
    ASSERT_EQ(Optionen->SpatialFilters.Count(), 3);
    EXPECT_EQ(Optionen->SpatialFilters[2].rfind("Gut ", 0), 0u) << Optionen->SpatialFilters[2];
    EXPECT_EQ(GetItems(Page->ParamEditors[0]->Combo).Lines(), (std::vector<std::string>{"Mittel", "Eigen", "Gut"}));
    EXPECT_EQ(FilterChoiceList(Optionen->SpatialFilters), "Mittel#Eigen#Gut");
}

} // namespace
