// The step table of the analysing sequence (adding and removing steps,
// opening the cell editor over a step's cell) and the saved filters of the
// spatial-filter method (saving the edited filter under a new name,
// deleting the chosen one).
#include "analysis/MethodRows.h"
#include "analysis/OfflineAnalysePart.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "modules/BasisDefs.h"
#include "modules/CControlBoxForm.h"
#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kCellEditorRow = 4;
constexpr int kDoNotSaveId = 1849;
constexpr int kResultStepId = 2309;
constexpr int kNoFilterTextId = 2303;
constexpr int kCancelTextId = 1870;
constexpr int kSaveTextId = 1871;
constexpr int kDeleteFilterId = 1873;
constexpr int kSaveFilterId = 1874;
constexpr int kSaveNewFilterTitleId = 1875;
constexpr int kFilterNameQuestionId = 1876;
constexpr int kReallyDeleteId = 1877;
// "The name must not be empty and must not contain '|'!"
constexpr int kBadNameTextId = 6118;

std::string StepText(int id)
{
    return Optionen->GetText(id);
}

// Any mouse button going down over the table's cells.
class StepTableMouse : public QObject {
public:
    StepTableMouse(QTableWidget* table, COfflineAnalysePart& page) : QObject(table), table_(table), page_(page) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // A disabled table (while a run goes) takes no clicks; its event
        // filter sees them all the same.
        if (event->type() != QEvent::MouseButtonPress || !table_->isEnabled())
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex cell = table_->indexAt(at);
        if (!cell.isValid())
            return false;
        const size_t steps = page_.OfflineSteps.size();
        page_.StepTableClick(cell.column(), cell.row());
        // A click that opened the cell editor, or added or removed a step,
        // is the page's alone: the table neither makes the cell under the
        // pointer its current one nor scrolls to it a moment later, which
        // would move the cells from under the editor.
        const bool editing = page_.ParamEditors.size() > static_cast<size_t>(kCellEditorRow)
                             && !page_.ParamEditors[kCellEditorRow]->Combo->isHidden();
        return editing || page_.OfflineSteps.size() != steps;
    }

private:
    QTableWidget* table_;
    COfflineAnalysePart& page_;
};

// The keyboard's road to the same commands: on the current cell, F2,
// Enter or the space bar do what a click on it does (adding a step on
// "[+]", opening the editor over a step's cell), and a character typed
// there opens the editor with it, as typing into a cell starts its editing.
// Only Enter or the space bar press "[-]": it removes a step, which an F2 or
// a letter meant for a cell must not. The editor closed again (Enter, Esc,
// or a choice taken), the keys come back to the table, on the cell edited:
// the cell current before may be the "[+]" that now shows the new step's
// "[-]".
class StepTableKeys : public QObject {
public:
    StepTableKeys(QTableWidget* table, COfflineAnalysePart& page) : QObject(table), table_(table), page_(page) {}

    // Follows the cell editor's closing; the editor is made anew with the
    // method's rows, so each opening names it.
    void Watch(QComboBox* editor)
    {
        if (editor != editor_) {
            editor_ = editor;
            editor->installEventFilter(this);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == editor_ && event->type() == QEvent::Hide) {
            KeepKeysOnEditedCell();
            // Hidden while it has the keys: they go back to the table
            // (before Qt hands them to the next control in the chain).
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == editor_ || editor_->isAncestorOf(focus)) && table_->isVisible()
                && table_->isEnabled())
                table_->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (watched != table_ || event->type() != QEvent::KeyPress || !table_->isEnabled())
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        if (modifiers != Qt::NoModifier)
            return false;
        const bool command = key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter
                             || key->key() == Qt::Key_Space;
        const QString text = key->text();
        const bool typed = !command && !text.isEmpty() && text.at(0).isPrint();
        const QModelIndex cell = table_->currentIndex();
        if ((!command && !typed) || !cell.isValid())
            return false;
        const int steps = static_cast<int>(page_.OfflineSteps.size());
        const bool removes = cell.column() == 0 && cell.row() == steps && steps >= 1;
        if (removes && (typed || key->key() == Qt::Key_F2))
            return false;
        page_.StepTableClick(cell.column(), cell.row());
        QComboBox* editor = OpenEditor();
        if (typed && editor) {
            // The character starts the editor's text, as in a cell typed into.
            if (QLineEdit* line = editor->lineEdit())
                line->selectAll();
            QKeyEvent again(QEvent::KeyPress, key->key(), key->modifiers(), text, key->isAutoRepeat(), key->count());
            QCoreApplication::sendEvent(editor->lineEdit() ? static_cast<QObject*>(editor->lineEdit()) : editor,
                                        &again);
        }
        return true;
    }

private:
    void KeepKeysOnEditedCell() const
    {
        const int row = page_.SelectedStepIndex + 1;
        const int column = page_.StepEditColumn;
        if (column >= 1 && column < table_->columnCount() && row >= 1
            && row <= static_cast<int>(page_.OfflineSteps.size()) && row < table_->rowCount())
            table_->setCurrentCell(row, column);
    }

    QComboBox* OpenEditor() const
    {
        if (page_.ParamEditors.size() <= static_cast<size_t>(kCellEditorRow))
            return nullptr;
        QComboBox* editor = page_.ParamEditors[kCellEditorRow]->Combo;
        return editor && !editor->isHidden() ? editor : nullptr;
    }

    QTableWidget* table_;
    COfflineAnalysePart& page_;
    QComboBox* editor_ = nullptr;
};

} // namespace

void COfflineAnalysePart::ConnectStepTable()
{
    OfflineAnalyseMethode_Table->viewport()->installEventFilter(
        new StepTableMouse(OfflineAnalyseMethode_Table, *this));
    stepTableKeys_ = new StepTableKeys(OfflineAnalyseMethode_Table, *this);
    OfflineAnalyseMethode_Table->installEventFilter(stepTableKeys_);
    QObject::connect(Button_SaveNewAlgo, &QPushButton::clicked, Button_SaveNewAlgo,
                     [this] { Button_SaveNewAlgoClick(Button_SaveNewAlgo); });
}

void COfflineAnalysePart::SetSaveChoices(int lastStep)
{
    if (ParamEditors.empty())
        return;
    QComboBox* save = ParamEditors[0]->Combo;
    sequenceSaveStep_ = lastStep;
    save->clear();
    AddItem(save, StepText(kDoNotSaveId));
    if (lastStep >= 0)
        AddItem(save, StepText(kResultStepId) + " " + IntToStr(lastStep));
    save->setCurrentIndex(0);
}

void COfflineAnalysePart::StepTableClick(int column, int row)
{
    if (ParamEditors.size() <= kCellEditorRow)
        return;
    CInputValue& editor = *ParamEditors[kCellEditorRow];
    // While the editor lies over a cell the table takes no clicks.
    if (!editor.Combo->isHidden())
        return;
    QTableWidget* table = OfflineAnalyseMethode_Table;
    const int steps = static_cast<int>(OfflineSteps.size());
    if (column >= 1 && row >= 1 && row <= steps) {
        CSequenceStep* step = OfflineSteps[static_cast<size_t>(row - 1)];
        const bool editable = column == 1 || column == 2 || column == 7 || (column == 3 && step->HasY())
                              || (column >= 4 && column <= 6 && step->GetParamCount() >= column - 3);
        if (!editable)
            return;
        StepEditColumn = column;
        SelectedStepIndex = row - 1;
        SelectedStep = step;
        OpenCellEditor(column, row);
    } else if (column == 0 && row == steps + 1) {
        // A new step at the end.
        CSequenceStep* step = OfflineSteps.push_back(
            std::make_unique<CSequenceStep>(steps, ViewOf(OfflineSteps), CSequenceStep::Offline, 0));
        SelectedStep = step;
        Optionen->OfflineAnalysisSteps.Add(step->ToText());
        Optionen->Save(false);
        table->setRowCount(steps + 3);
        if (steps > 0)
            SetCell(table, 0, steps, IntToStr(steps - 1));
        FillSequenceRow(steps + 1, *step, true);
        SetCell(table, 0, steps + 2, "[+]");
        StepEditColumn = 1;
        SelectedStepIndex = steps;
        OpenCellEditor(1, steps + 1);
        SetSaveChoices(steps);
    } else if (column == 0 && row == steps && steps >= 1) {
        // The last step goes.
        Optionen->OfflineAnalysisSteps.Delete(steps - 1);
        Optionen->Save(false);
        table->setRowCount(steps + 1);
        for (int c = 1; c < table->columnCount(); ++c)
            SetCell(table, c, steps, "");
        SetCell(table, 0, steps, "[+]");
        if (steps > 1)
            SetCell(table, 0, steps - 1, "[-]");
        OfflineSteps.pop_back();
        StepEditColumn = 0;
        SelectedStepIndex = row - 2;
        SelectedStep = SelectedStepIndex >= 0 ? OfflineSteps.back() : nullptr;
        SetSaveChoices(SelectedStepIndex);
    }
}

void COfflineAnalysePart::OpenCellEditor(int column, int row)
{
    CInputValue& editor = *ParamEditors[kCellEditorRow];
    const CSequenceStep& step = *SelectedStep;
    QTableWidget* table = OfflineAnalyseMethode_Table;
    QComboBox* combo = editor.Combo;
    const std::string cellText = GetCell(table, column, row);
    // A cell shown only in part comes into view first, so that the editor
    // lies over it whole; the table's own later scrolling to the clicked
    // cell then finds it shown and leaves the editor where it is.
    const QModelIndex index = table->model()->index(row, column);
    table->scrollTo(index);
    const QRect cell = table->visualRect(index);
    const QPoint corner = table->viewport()->mapTo(OfflineAnalyse_MethodParams, cell.topLeft());
    combo->setGeometry(corner.x() + 2, corner.y() + 2, std::max(cell.width(), 40), combo->height());
    combo->clear();
    editor.SetRange(-1, -1);
    switch (column) {
    case 1:
        SetItems(combo, step.Operations);
        combo->setCurrentIndex(step.GetOperationIndex());
        break;
    case 2:
        SetItems(combo, step.XSources);
        combo->setCurrentIndex(step.OperandX.SourceIndex);
        break;
    case 3:
        SetItems(combo, step.YSources ? *step.YSources : step.XSources);
        combo->setCurrentIndex(step.OperandY.SourceIndex);
        break;
    case 7: {
        TStringList names;
        SplitString(FilterChoiceList(Optionen->SpatialFilters), '#', names);
        if (Optionen->SpatialFilters.Count() == 0)
            names.Clear();
        names.Add(StepText(kNoFilterTextId));
        SetItems(combo, names);
        int chosen = names.Count() - 1;
        for (int i = 0; i + 1 < names.Count(); ++i)
            if (names[i] == cellText) {
                chosen = i;
                break;
            }
        combo->setCurrentIndex(chosen);
        break;
    }
    default:
        // Parameters: typed numbers only.
        combo->setCurrentIndex(-1);
        editor.SetRange(-10000, 10000);
        break;
    }
    // A chosen item shows its text; with none chosen (a parameter, or an
    // operand that is a constant) the editor starts from what the cell shows.
    SetText(combo, combo->currentIndex() < 0 ? cellText : GetText(combo));
    // The parameters are typed into an edit field, which Enter closes.
    editor.SimpleStyle = column >= 4 && column <= 6;
    editor.SetKeyHandler(true);
    combo->setEnabled(true);
    if (stepTableKeys_)
        static_cast<StepTableKeys*>(stepTableKeys_)->Watch(combo);
    combo->show();
    combo->raise();
    combo->setFocus();
}

void COfflineAnalysePart::Button_SaveNewAlgoClick(QObject*)
{
    if (ParamEditors.empty() || !CurrentFilter || !ControlBox)
        return;
    QComboBox* choice = ParamEditors[0]->Combo;
    if (GetTag(Button_SaveNewAlgo) == kDeleteFilterId) {
        ControlBox->SetTitle(StepText(kDeleteFilterId));
        ControlBox->SetTwoButtons(StepText(kCancelTextId), StepText(kDeleteFilterId), true, true);
        ControlBox->SetSafeChoice(ControlBox->Button_Left);
        ControlBox->ShowText(StepText(kReallyDeleteId) + "\r\n\r\n" + CurrentFilter->GetName());
        if (ControlBox->WaitForResult() != 2)
            return;
        const int index = choice->currentIndex();
        if (index < 0 || index >= Optionen->SpatialFilters.Count())
            return;
        Optionen->SpatialFilters.Delete(index);
        Optionen->Save(false);
        choice->removeItem(index);
        choice->setCurrentIndex(-1);
        OfflineParamEditChange(choice);
        return;
    }
    std::string name = CurrentFilter->GetName();
    std::string question = StepText(kFilterNameQuestionId);
    for (;;) {
        ControlBox->SetTitle(StepText(kSaveNewFilterTitleId));
        ControlBox->SetTwoButtons(StepText(kSaveTextId), StepText(kCancelTextId), true, true);
        // Always a line of input, also for a proposal holding '#'.
        ControlBox->AskInput(question, "", -1);
        SetText(ControlBox->StringInput, name);
        // The name is kept as Windows-1252: one with characters the code
        // page lacks is refused, naming them, and asked again as typed.
        do {
            if (ControlBox->WaitForResult() != 1)
                return;
        } while (!ControlBox->TakeInput(name));
        if (FilterNameValid(name))
            break;
        question = StepText(kFilterNameQuestionId) + "\r\n\r\n" + StepText(kBadNameTextId);
    }
    CurrentFilter->SetName(name);
    Optionen->SpatialFilters.Add(CurrentFilter->ToText());
    Optionen->Save(false);
    AddItem(choice, name);
    choice->setCurrentIndex(choice->count() - 1);
    ShowTextId(Button_SaveNewAlgo, kDeleteFilterId);
    Button_SaveNewAlgo->setEnabled(true);
}
