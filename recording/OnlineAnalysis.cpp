/*
 * Holds the online-analysis steps, lets the user edit them in a table and evaluates them on the
 * newest readings of the main chart's channels. A step exists in three places that must stay in
 * line: its text at index i of the host's list, its object at OnlineSteps[i] and its display in
 * table row i + 1. An edit starts at a table cell, runs in a combo box or line edit laid over that
 * cell, changes the step object, redraws its row and then stores its text through the host. While
 * an editor is open, the table and both buttons are disabled. RunOnlineAnalyse passes one row of
 * channel values through the steps in order and turns the optical-alarm results into channel
 * alarms.
 */
#include "recording/OnlineAnalysis.h"

#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Chart.h"
#include "platform/ChartSeries.h"
#include "platform/Controls.h"
#include "platform/Numbers.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "views/FormControls.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTextAddStep = 2212;
constexpr int kTextRemoveStep = 2213;

// The value of a series' point, no value outside its points and at a gap
// (a failed reading), which the steps skip.
double PointValue(const CChartSeries& series, double index)
{
    int point = 0;
    // The negated comparison also catches NaN. An empty series is asked for index -1 by
    // RunOnlineAnalyse and so yields no value here.
    if (!(index >= 0) || !TruncFits(index, point) || point >= series.Count())
        return MF_NO_VALUE;
    const double value = series.YValue(point);
    return std::isfinite(value) ? value : MF_NO_VALUE;
}

// A source's text in a table cell: the constant, or the source's item.
std::string OperandText(const CSequenceStep& step, const StepOperand& operand, bool isY)
{
    // Source index -1 stands for a typed constant; the other valid indexes point into the source
    // lists. An index outside the lists that apply gives an empty cell.
    if (operand.SourceIndex == -1)
        return FloatToStr(operand.Constant);
    if (operand.SourceIndex >= 0 && operand.SourceIndex < step.XSources.Count())
        return step.XSources[operand.SourceIndex];
    if (isY && step.YSources && operand.SourceIndex >= 0 && operand.SourceIndex < step.YSources->Count())
        return (*step.YSources)[operand.SourceIndex];
    return "";
}

} // namespace

COnlineAnalysis::COnlineAnalysis(QWidget* box, COnlineAnalysisHost& host) : box_(box), host_(host)
{
    OnlineAnalyseMethode_Table = NewControl<TStringGrid>(box, "OnlineAnalyseMethode_Table", 0, 4, 18, 528, 126);
    OnlineAnalyseMethode_Table->SetSize(TableColumns, TableRows);
    OnlineAnalyseMethode_Table->SetFixedRows(1);
    OnlineAnalyseMethode_Table->SetColWidth(0, 24);
    OnlineAnalyseMethode_Table->SetColWidth(1, 160);
    OnlineAnalyseMethode_Table->SetColWidth(2, 110);
    OnlineAnalyseMethode_Table->SetColWidth(3, 110);
    for (int column = 4; column < TableColumns; ++column)
        OnlineAnalyseMethode_Table->SetColWidth(column, 34);
    OnlineAnalyseMethode_Table->RangeSelect = false;
    OnlineAnalyseMethode_Table->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
        if (button == Qt::LeftButton)
            OnlineAnalyseMethode_TableClick();
    };
    // The arrow keys move between the cells; Enter, Space or F2 starts
    // editing the cell reached, as a click does. The table starts on its
    // first step's operation, so that the keys have a cell to move from.
    OnlineAnalyseMethode_Table->OnKeyDown = [this](int& key, Qt::KeyboardModifiers modifiers) {
        const bool starts = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F2;
        // The Enter key of the number pad carries the keypad modifier, so that one is let through;
        // with Ctrl, Shift or Alt held the key does not start an edit.
        if (starts && !(modifiers & ~Qt::KeypadModifier)) {
            key = 0;
            OnlineAnalyseMethode_TableClick();
        }
    };
    OnlineAnalyseMethode_Table->SetSelection({1, 1, 1, 1});
    Button_AddOnlineAnalyseMethode = NewButton(box, "Button_AddOnlineAnalyseMethode", kTextAddStep, 536, 18, 96);
    Button_RemoveOnlineAnalyseMethode =
        NewButton(box, "Button_RemoveOnlineAnalyseMethode", kTextRemoveStep, 536, 44, 96);
    QObject::connect(Button_AddOnlineAnalyseMethode, &QPushButton::clicked, this,
                     [this] { Button_AddOnlineAnalyseMethodeClick(); });
    QObject::connect(Button_RemoveOnlineAnalyseMethode, &QPushButton::clicked, this,
                     [this] { Button_RemoveOnlineAnalyseMethodeClick(); });

    ComboBox_OnlineAnalyseParameter = NewControl<QComboBox>(box, "ComboBox_OnlineAnalyseParameter");
    // Must come before the line edit is used below: a combo box that is not editable has no line
    // edit.
    MakeTypedEntry(ComboBox_OnlineAnalyseParameter);
    ComboBox_OnlineAnalyseParameter->hide();
    ComboBox_OnlineAnalyseParameter->installEventFilter(this);
    // The keys typed into an editable combo box arrive at its line edit, so the box and its line
    // edit are both watched; eventFilter treats the two as one sender.
    ComboBox_OnlineAnalyseParameter->lineEdit()->installEventFilter(this);
    // An item is chosen from the dropped list (a click, or Enter there);
    // the arrow keys on the closed box only show another item, which Enter
    // takes (OnlineAnalyseParameterKeyDown).
    QObject::connect(ComboBox_OnlineAnalyseParameter, &QComboBox::activated, this,
                     [this](int) { ComboBox_OnlineAnalyseParameterChange(); });
    Edit_OnlineAnalyseParameter = NewControl<QLineEdit>(box, "Edit_OnlineAnalyseParameter");
    Edit_OnlineAnalyseParameter->hide();
    Edit_OnlineAnalyseParameter->installEventFilter(this);
}

COnlineAnalysis::~COnlineAnalysis()
{
    ClearSteps();
}

// SelectedStep points into OnlineSteps without owning anything, so it has to be reset whenever the
// list is emptied.
void COnlineAnalysis::ClearSteps()
{
    OnlineSteps.clear();
    SelectedStep = nullptr;
}

// Gives the steps present at the time of the call. A new step is built with this view before it is
// appended, so it is offered the steps before it and not itself.
CSequenceStepView COnlineAnalysis::EarlierSteps() const
{
    return ViewOf(OnlineSteps);
}

// May be null when the host has no step list; StepCount then reports 0 and the editing methods
// return without a change.
TStringList* COnlineAnalysis::StepTexts() const
{
    return host_.StepTexts();
}

int COnlineAnalysis::StepCount() const
{
    TStringList* texts = StepTexts();
    return texts ? texts->Count() : 0;
}

void COnlineAnalysis::FillHeader()
{
    // Step number and operation by their texts, operands and parameters by
    // their letters.
    const std::string heads[] = {::GetText(2209), ::GetText(2206), "X", "Y", "A", "B", "C"};
    // There are seven heads, so TableColumns must not grow beyond seven without a further entry
    // here.
    for (int column = 0; column < TableColumns; ++column)
        OnlineAnalyseMethode_Table->SetCell(column, 0, heads[column]);
}

// Shows a step in its row and adds rows when the table is too short. Row 0 is the header, so steps
// are numbered from 0: row 3 shows the number 2. A dash marks an operand or parameter that the
// operation does not use, the same cells that OnlineAnalyseMethode_TableClick refuses to edit.
void COnlineAnalysis::FillRow(int row, const CSequenceStep& step)
{
    TStringGrid* table = OnlineAnalyseMethode_Table;
    if (row >= table->RowCount())
        table->SetRowCount(row + 1);
    table->SetCell(0, row, IntToStr(row - 1));
    const int operation = step.GetOperationIndex();
    // A negative index means that the step has no operation in its list, and the cell stays empty.
    table->SetCell(1, row, operation >= 0 ? step.Operations[operation] : "");
    table->SetCell(2, row, OperandText(step, step.OperandX, false));
    table->SetCell(3, row, step.HasY() ? OperandText(step, step.OperandY, true) : "-");
    for (int i = 0; i < CSequenceStep::MaxParams; ++i)
        table->SetCell(4 + i, row, i < step.GetParamCount() ? FloatToStr(step.Params[static_cast<size_t>(i)]) : "-");
}

void COnlineAnalysis::ClearRow(int row)
{
    for (int column = 0; column < TableColumns; ++column)
        OnlineAnalyseMethode_Table->SetCell(column, row, "");
}

// With true, redraws the row of the edited step from the object and closes the editor; the text
// list is not touched, so callers store the step afterwards. With false, drops all step objects
// and reads them again from the host's texts, which also ends an edit in progress.
void COnlineAnalysis::RefreshOnlineAnalyse(bool onlyCurrentRow)
{
    if (onlyCurrentRow) {
        if (SelectedStep)
            FillRow(SelectedStepIndex + 1, *SelectedStep);
        SetOnlineStepEditing(false);
        return;
    }
    ClearSteps();
    const int lines = StepCount();
    // The table never gets shorter than TableRows; the rows without a step are blanked below,
    // which removes what a longer list left there.
    OnlineAnalyseMethode_Table->SetRowCount(std::max(TableRows, lines + 1));
    OnlineAnalyseMethode_Table->SetSelection({1, 1, 1, 1});
    for (int row = 1; row < OnlineAnalyseMethode_Table->RowCount(); ++row)
        ClearRow(row);
    for (int b = 0; b < lines; ++b) {
        // Steps are built in list order, each before it is appended. With three lines, step 0 sees
        // no earlier step, step 1 sees step 0, and step 2 sees steps 0 and 1.
        auto step = std::make_unique<CSequenceStep>(b, EarlierSteps(), CSequenceStep::Online, 0);
        // An unreadable line still gives a step: what was read stays.
        step->FromText((*StepTexts())[b]);
        FillRow(b + 1, *step);
        OnlineSteps.push_back(std::move(step));
    }
    SetOnlineStepEditing(false);
}

void COnlineAnalysis::LanguageChanged()
{
    FillHeader();
    // The rows contain translated operation names as well, so all the steps are rebuilt and not
    // just the header.
    RefreshOnlineAnalyse(false);
}

// Switches between editing and rest. For on, the editor must already have been shown by
// PlaceEditor, because its visibility decides which of the two is hidden; if both are showing, the
// combo box stays.
void COnlineAnalysis::SetOnlineStepEditing(bool on)
{
    TStringGrid* table = OnlineAnalyseMethode_Table;
    if (on) {
        if (ComboBox_OnlineAnalyseParameter->isVisibleTo(box_))
            Edit_OnlineAnalyseParameter->hide();
        if (Edit_OnlineAnalyseParameter->isVisibleTo(box_))
            ComboBox_OnlineAnalyseParameter->hide();
        Button_AddOnlineAnalyseMethode->setEnabled(false);
        Button_RemoveOnlineAnalyseMethode->setEnabled(false);
        table->SetScrollBars(TScrollStyle::None);
        table->setEnabled(false);
    } else {
        // An editor that had the focus hands it back to the table it
        // edited, where the keys left off.
        QWidget* focus = QApplication::focusWidget();
        const bool editorFocused = focus
                                   && (focus == Edit_OnlineAnalyseParameter || focus == ComboBox_OnlineAnalyseParameter
                                       || ComboBox_OnlineAnalyseParameter->isAncestorOf(focus));
        // Has to precede the setFocus at the end: a disabled widget cannot take the focus.
        table->setEnabled(true);
        ComboBox_OnlineAnalyseParameter->hide();
        Edit_OnlineAnalyseParameter->hide();
        Button_AddOnlineAnalyseMethode->setEnabled(true);
        Button_RemoveOnlineAnalyseMethode->setEnabled(StepCount() > 0);
        table->SetScrollBars(TScrollStyle::Both);
        if (editorFocused)
            table->setFocus(Qt::OtherFocusReason);
    }
}

// Number of step rows that fit below the header, at least 1. A client height of 120 with rows of
// 20 and one fixed row gives 120 / 20 - 1 = 5.
int COnlineAnalysis::VisibleRows() const
{
    const TStringGrid* table = OnlineAnalyseMethode_Table;
    const int rowHeight = std::max(1, table->DefaultRowHeight());
    return std::max(1, table->ClientHeight() / rowHeight - table->FixedRows());
}

// Lays an editor over a cell. The cell's rectangle is relative to the table's viewport while the
// editor is a child of box_, hence the mapping. The table must be scrolled to its final position
// first, as the editor does not follow later scrolling.
void COnlineAnalysis::PlaceEditor(QWidget* editor, int column, int row)
{
    TStringGrid* table = OnlineAnalyseMethode_Table;
    const QRect cell = table->CellRect(column, row);
    const QPoint topLeft = table->viewport()->mapTo(box_, cell.topLeft());
    editor->setGeometry(topLeft.x() + 1, topLeft.y(), std::max(20, cell.width() + 3), std::max(20, cell.height()));
    editor->show();
    editor->raise();
    editor->setFocus();
}

// Fills the combo box for the cell being edited. Every item carries the number that ItemValue
// reads back later: an operation code in column 1, a source index in columns 2 and 3. A selected
// value of -1, or one past the end, leaves no item chosen.
void COnlineAnalysis::FillCombo(const TStringList& items, int selected)
{
    QComboBox* combo = ComboBox_OnlineAnalyseParameter;
    // While filling_ is set, ComboBox_OnlineAnalyseParameterChange returns at once, so changes
    // made by code are not taken for the user's choice.
    filling_ = true;
    combo->clear();
    for (int i = 0; i < items.Count(); ++i)
        AddItem(combo, items[i], OperationCodeOf(items, i));
    combo->setCurrentIndex(selected < items.Count() ? selected : -1);
    filling_ = false;
}

// Appends a step to the object list and the text list together, then opens the operation list on
// its row. The step remains in both lists even when the user leaves the editor with Escape.
void COnlineAnalysis::Button_AddOnlineAnalyseMethodeClick()
{
    TStringList* texts = StepTexts();
    if (!texts)
        return;
    Button_AddOnlineAnalyseMethode->setEnabled(false);
    Button_RemoveOnlineAnalyseMethode->setEnabled(false);
    StepEditColumn = 1;
    // The count before the append is the index of the new step: with two steps it becomes 2 and
    // goes to row 3.
    SelectedStepIndex = texts->Count();
    const int row = SelectedStepIndex + 1;
    if (row >= OnlineAnalyseMethode_Table->RowCount())
        OnlineAnalyseMethode_Table->SetRowCount(row + 1);
    // The new row in view.
    OnlineAnalyseMethode_Table->SetTopRow(std::max(1, row - VisibleRows() + 1));

    SelectedStep = OnlineSteps.push_back(
        std::make_unique<CSequenceStep>(SelectedStepIndex, EarlierSteps(), CSequenceStep::Online, 0));
    texts->Add(SelectedStep->ToText()); // saved with its first change
    FillRow(row, *SelectedStep);

    FillCombo(SelectedStep->Operations, -1);
    // No item is selected yet, so the placeholder is plain text; Enter on it finds no current item
    // and closes the editor with the operation unchanged.
    filling_ = true;
    ComboBox_OnlineAnalyseParameter->setEditText("??");
    filling_ = false;
    PlaceEditor(ComboBox_OnlineAnalyseParameter, 1, row);
    SetOnlineStepEditing(true);
}

// Removes the last step, whatever cell is selected. Since steps are built on the ones before them,
// taking the last one leaves no later step behind that was built with it.
void COnlineAnalysis::Button_RemoveOnlineAnalyseMethodeClick()
{
    TStringList* texts = StepTexts();
    if (!texts || texts->Count() == 0 || OnlineSteps.empty())
        return;
    SelectedStepIndex = texts->Count() - 1;
    OnlineAnalyseMethode_Table->SetTopRow(std::max(1, SelectedStepIndex - VisibleRows()));
    // Both lists are known to be non-empty here, so the subtraction cannot wrap around. The
    // smaller size keeps the index valid should the lists differ in length.
    const size_t last = std::min(OnlineSteps.size(), static_cast<size_t>(texts->Count())) - 1;
    OnlineSteps.erase(last);
    // The erased object may have been the selected one; a kept pointer would dangle.
    SelectedStep = nullptr;
    ClearRow(SelectedStepIndex + 1);
    texts->Delete(texts->Count() - 1);
    host_.SaveSteps();
    Button_RemoveOnlineAnalyseMethode->setEnabled(texts->Count() > 0);
}

// Opens the editor that fits the selected cell: the combo box for the operation and the operands,
// the line edit for a parameter. Clicks on the header, on empty rows and on unused cells do
// nothing, nor does a click while an editor is open.
void COnlineAnalysis::OnlineAnalyseMethode_TableClick()
{
    if (ComboBox_OnlineAnalyseParameter->isVisibleTo(box_)
        || Edit_OnlineAnalyseParameter->isVisibleTo(box_))
        return;
    const TGridRect selection = OnlineAnalyseMethode_Table->Selection();
    const int row = selection.Top;
    const int column = selection.Left;
    if (row < 1 || row > StepCount() || row > static_cast<int>(OnlineSteps.size()))
        return;
    CSequenceStep* step = OnlineSteps[static_cast<size_t>(row - 1)];
    // Columns 4 to 6 hold parameters 0 to 2. A step with one parameter opens column 4 (1 > 0) but
    // not column 5 (1 > 1 is false).
    const bool used = column == 1 || column == 2 || (column == 3 && step->HasY())
                      || (column >= 4 && column <= 6 && step->GetParamCount() > column - 4);
    if (!used)
        return;
    StepEditColumn = column;
    SelectedStepIndex = row - 1;
    SelectedStep = step;
    if (column == 1) {
        FillCombo(step->Operations, step->GetOperationIndex());
        PlaceEditor(ComboBox_OnlineAnalyseParameter, column, row);
    } else if (column <= 3) {
        const StepOperand& operand = column == 2 ? step->OperandX : step->OperandY;
        FillCombo(step->XSources, operand.SourceIndex);
        // A constant has no item in the list, so its number is put into the text field for the
        // user to change.
        if (operand.SourceIndex == -1) {
            filling_ = true;
            ComboBox_OnlineAnalyseParameter->setEditText(DisplayText(FloatToStr(operand.Constant)));
            filling_ = false;
        }
        PlaceEditor(ComboBox_OnlineAnalyseParameter, column, row);
    } else {
        SetText(Edit_OnlineAnalyseParameter, FloatToStr(step->Params[static_cast<size_t>(column - 4)]));
        PlaceEditor(Edit_OnlineAnalyseParameter, column, row);
    }
    SetOnlineStepEditing(true);
}

// Writes the selected step's text back to its place in the host's list and has the host save. The
// bounds check covers a list that is missing or has become shorter since the step was selected.
void COnlineAnalysis::StoreSelectedStep()
{
    TStringList* texts = StepTexts();
    if (!texts || !SelectedStep || SelectedStepIndex < 0 || SelectedStepIndex >= texts->Count())
        return;
    texts->Put(SelectedStepIndex, SelectedStep->ToText());
    host_.SaveSteps();
}

// Every column other than 2 is taken as Y, so callers must make sure that the column is 2 or 3;
// SelectedStep must not be null.
void COnlineAnalysis::SetOperand(int column, int index, std::string& text)
{
    if (column == 2)
        SelectedStep->SetOperandX(index, text);
    else
        SelectedStep->SetOperandY(index, text);
}

// Applies an item picked from the dropped list to the selected step, redraws the row, which closes
// the editor, and stores the step. Constants typed by hand go through
// OnlineAnalyseParameterKeyDown instead.
void COnlineAnalysis::ComboBox_OnlineAnalyseParameterChange()
{
    QComboBox* combo = ComboBox_OnlineAnalyseParameter;
    if (filling_ || !SelectedStep || combo->currentIndex() < 0)
        return;
    // Typing is no choice: only an item picked from the list applies.
    std::string text = GetText(combo);
    if (text != ItemText(combo, combo->currentIndex()))
        return;
    int code = 0;
    if (!ItemValue(combo, combo->currentIndex(), code))
        return;
    if (StepEditColumn == 1)
        SelectedStep->SetOperation(code);
    else if (StepEditColumn == 2 || StepEditColumn == 3)
        SetOperand(StepEditColumn, code, text);
    else
        return;
    RefreshOnlineAnalyse(true);
    StoreSelectedStep();
}

// Handles Enter and Escape in the editors; true means that the key is used up. Escape closes the
// editor without changing the step, and keys other than these two go on to the widget.
bool COnlineAnalysis::OnlineAnalyseParameterKeyDown(QObject* sender, int key)
{
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape) {
        SetOnlineStepEditing(false);
        return true;
    }
    if (!enter || !SelectedStep)
        return false;
    if (sender == Edit_OnlineAnalyseParameter) {
        if (StepEditColumn < 4 || StepEditColumn > 6)
            return true;
        double& param = SelectedStep->Params[static_cast<size_t>(StepEditColumn - 4)];
        double value = 0;
        // Text that is not a number is replaced by the parameter's present value and the editor
        // stays open; nothing is stored.
        if (!TryStrToFloatAnySep(GetText(Edit_OnlineAnalyseParameter), value)) {
            SetText(Edit_OnlineAnalyseParameter, FloatToStr(param));
            return true;
        }
        param = value;
        RefreshOnlineAnalyse(true);
        StoreSelectedStep();
        return true;
    }
    QComboBox* combo = ComboBox_OnlineAnalyseParameter;
    if (StepEditColumn == 1) {
        // The operation shown is the one chosen.
        int code = 0;
        // An unchanged operation is not set again and nothing is saved; the editor just closes.
        if (combo->currentIndex() >= 0 && ItemValue(combo, combo->currentIndex(), code)
            && code != SelectedStep->GetOperationCode())
            ComboBox_OnlineAnalyseParameterChange();
        SetOnlineStepEditing(false);
        return true;
    }
    if (StepEditColumn != 2 && StepEditColumn != 3)
        return true;
    std::string text = GetText(combo);
    // Index -1 passes the text on as a constant. It is replaced by the item's number only if the
    // text still equals the current item, so typing over a chosen item turns the operand into a
    // constant.
    int index = -1;
    if (combo->currentIndex() >= 0 && text == ItemText(combo, combo->currentIndex()))
        ItemValue(combo, combo->currentIndex(), index);
    SetOperand(StepEditColumn, index, text);
    RefreshOnlineAnalyse(true);
    StoreSelectedStep();
    return true;
}

// Sees the key presses of both editors before they do, and swallows those for which it returns
// true.
bool COnlineAnalysis::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    QObject* sender = watched == ComboBox_OnlineAnalyseParameter->lineEdit()
                          ? static_cast<QObject*>(ComboBox_OnlineAnalyseParameter)
                          : watched;
    if (sender != ComboBox_OnlineAnalyseParameter && sender != Edit_OnlineAnalyseParameter)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Alt with an arrow is left to the combo box, which opens its list with it.
    if (sender == ComboBox_OnlineAnalyseParameter && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
        && !(key->modifiers() & Qt::AltModifier) && ComboBox_OnlineAnalyseParameter->count() > 0) {
        // The closed box shows the next item up or down; the box itself
        // would take it as a choice and store it.
        QComboBox* combo = ComboBox_OnlineAnalyseParameter;
        // Stops at both ends instead of wrapping. With no item chosen (-1), Down gives 0, and Up
        // gives -2, which is raised to 0.
        const int next = std::clamp(combo->currentIndex() + (key->key() == Qt::Key_Down ? 1 : -1), 0,
                                    combo->count() - 1);
        filling_ = true;
        combo->setCurrentIndex(next);
        filling_ = false;
        return true;
    }
    return OnlineAnalyseParameterKeyDown(sender, key->key());
}

// Evaluates all steps once for mode 1 and does nothing for other modes. Only active series shown
// in the main chart supply values; without any, it returns early and the alarms stay as they are.
void COnlineAnalysis::RunOnlineAnalyse(int mode)
{
    if (mode != 1)
        return;
    CChart* chart = host_.DiagramChart();
    CChartSeries* series[ChannelCount] = {};
    bool active[ChannelCount] = {};
    std::vector<int> channels;
    for (int i = 0; i < ChannelCount; ++i) {
        series[i] = host_.ChannelCurve(i);
        active[i] = series[i] && series[i]->Active();
        if (active[i] && chart && series[i]->ParentChart() == chart)
            channels.push_back(i);
    }
    const int n = static_cast<int>(channels.size());
    if (n == 0)
        return;
    // The grids are one row with a column per participating channel and are made anew only when
    // that number changes. Column j belongs to channels[j], not to channel j.
    if (inputGrid_.Outer() != 1 || inputGrid_.Inner() != n) {
        inputGrid_.Reset(1, n, true, 0.0);
        secondGrid_.Reset(1, n, true, 0.0);
    }
    for (int j = 0; j < n; ++j) {
        const CChartSeries& s = *series[channels[static_cast<size_t>(j)]];
        // The steps share this row and run in list order, so it is filled again from the series in
        // each run.
        inputGrid_[0][j] = PointValue(s, s.Count() - 1);
    }

    std::string alarm;
    std::string message;
    for (CSequenceStep* step : OnlineSteps) {
        const int code = step->GetOperationCode();
        if (code == CSequenceStep::CodeDelayed) {
            // The values A samples back, while the recording is that long.
            bool filled = true;
            for (int j = 0; j < n; ++j) {
                const CChartSeries& s = *series[channels[static_cast<size_t>(j)]];
                // With 10 points and A = 3.7, k is 9 - 3 = 6, three samples before the newest at
                // 9. A negative k means the series is still too short.
                const double k = s.Count() - 1 - std::trunc(step->Params[0]);
                if (!(k >= 0)) {
                    filled = false;
                    break;
                }
                secondGrid_[0][j] = PointValue(s, k);
            }
            // One series that is too short withholds the delayed values of all channels: the step
            // gets null, not a partly filled row.
            step->Evaluate(0, n - 1, inputGrid_.Get(), message, filled ? secondGrid_.Get() : nullptr);
        } else if (code == CSequenceStep::CodeOpticalAlarm) {
            // The messages of several alarm steps are joined with blanks, the separator at which
            // they are split again below.
            if (step->Evaluate(0, n - 1, inputGrid_.Get(), message, nullptr) > 0)
                alarm = alarm.empty() ? message : alarm + " " + message;
        } else {
            step->Evaluate(0, n - 1, inputGrid_.Get(), message, nullptr);
        }
    }

    if (alarm.empty()) {
        for (int i = 0; i < ChannelCount; ++i)
            if (active[i])
                host_.SetChannelAlarm(i, false);
        return;
    }
    // Items "0;j" name the flagged positions in the list of channels.
    TStringList items;
    SplitString(alarm, ' ', items);
    // k runs through the channel list alongside i. With channels 0, 2 and 5 and the alarm "0;1", k
    // is 1 when i reaches 2, so channel 2 gets the alarm. An active series outside the main chart
    // matches no entry and is switched off.
    int k = 0;
    for (int i = 0; i < ChannelCount; ++i) {
        if (!active[i]) {
            host_.SetChannelAlarm(i, false);
            continue;
        }
        bool on = false;
        if (i == channels[static_cast<size_t>(k)]) {
            // Skips the two characters "0;" and compares the rest with k. An item shorter than
            // that leaves an empty string, which becomes -1 and matches no position.
            for (int item = 0; item < items.Count() && !on; ++item)
                on = StrToIntDef(items[item].substr(std::min<size_t>(2, items[item].size())), -1) == k;
            // k stops at the last entry, so channels[k] stays in range for the remaining channels.
            if (k + 1 < n)
                ++k;
        }
        host_.SetChannelAlarm(i, on);
    }
}
