// The parameter edits: every change of a parameter row is checked against
// its range, the start button follows, and the value goes into the chosen
// spatial filter (whose formula, parameters and mask weights get rows of
// their own) or into the sequence step whose table cell is edited.
#include "analysis/MethodRows.h"
#include "analysis/OfflineAnalysePart.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int kFilterMethod = 4;
constexpr int kPatchSkipMethod = 5;
constexpr int kSequenceMethod = 6;
constexpr int kFirstFilterRow = 5;
// The colour profile's rows: its choice ("in Grenzen" first), then "von"
// and "bis".
constexpr size_t kFilterProfileChoiceRow = 2;
constexpr size_t kSequenceProfileChoiceRow = 1;
constexpr int kFixedRangeItem = 0;
constexpr int kStepCellRow = 4;
constexpr int kDeleteFilterTextId = 1873;
constexpr int kSaveFilterTextId = 1874;
constexpr int kFormulaListTextId = 2300;
constexpr int kRingOptionListTextId = 2301;
constexpr int kToTextId = 1854;
constexpr int kNoValidValueTextId = 970;

// A text typed into a row chooses the item it names, or none. (The combo
// box itself keeps its item while the text is edited.)
void FollowTypedText(QComboBox* combo)
{
    const QString text = combo->currentText();
    const int chosen = combo->currentIndex();
    if (chosen >= 0 && combo->itemText(chosen) == text)
        return;
    const int named = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (named == chosen)
        return;
    // The user goes on typing where he was, over a completion offered.
    QLineEdit* edit = combo->lineEdit();
    const int cursor = edit ? edit->cursorPosition() : 0;
    const int selectionStart = edit ? edit->selectionStart() : -1;
    const int selectionLength = edit ? edit->selectionLength() : 0;
    combo->setCurrentIndex(named);
    combo->setEditText(text);
    if (edit && selectionStart >= 0 && cursor == selectionStart)
        edit->setSelection(selectionStart + selectionLength, -selectionLength);
    else if (edit && selectionStart >= 0)
        edit->setSelection(selectionStart, selectionLength);
    else if (edit)
        edit->setCursorPosition(cursor);
}

// A parameter or weight as a real number. A text that is none (also one on
// its way to a number, "-" of "-2", "1e" of "1e-307") leaves the value as it
// was: the row shows red and keeps the run back, and the user types on.
bool ReadTypedReal(const CInputValue& editor, double& value)
{
    std::string text;
    editor.GetString(text);
    return TryStrToFloat(text, value);
}

} // namespace

void COfflineAnalysePart::OfflineParamEditChange(QObject* sender)
{
    size_t changed = ParamEditors.size();
    for (size_t i = 0; i < ParamEditors.size(); ++i)
        if (ParamEditors[i]->Combo == sender)
            changed = i;
    if (changed == ParamEditors.size())
        return;
    CInputValue& editor = *ParamEditors[changed];
    refusedEntry_ = {};
    if (editor.Combo->isEditable())
        FollowTypedText(editor.Combo);
    const int row = static_cast<int>(changed);
    const int method = OfflineAnalyse_ComboboxMethodes->currentIndex();
    // A filter's formula is one of the list: a text that names none is
    // refused, and the filter keeps the formula it has.
    if (method == kFilterMethod && row == kFirstFilterRow && CurrentFilter)
        editor.CheckItemNamed();
    else
        editor.CheckValue();
    // Values go into the model as typed, also outside their range: the red
    // row and the start button report it.
    bool valid = true;
    if (OfflineDataKind == MF_TYPE_2D || OfflineDataKind == MF_TYPE_2D_LAYERS) {
        if (method == kFilterMethod) {
            EditSpatialFilter(row);
            if (!ParamEditors.empty() && ParamEditors[0]->Combo->currentIndex() < 0) {
                valid = false;
                Button_SaveNewAlgo->setEnabled(false);
            }
        } else if (method == kPatchSkipMethod && row == 0 && ParamEditors.size() > 1) {
            ParamEditors[1]->Combo->setEnabled(ParamEditors[0]->Combo->currentIndex() != 3);
        } else if (method == kSequenceMethod && row == 1 && ParamEditors.size() > 3) {
            const bool fixed = ParamEditors[1]->Combo->currentIndex() == 0;
            ParamEditors[2]->Combo->setEnabled(fixed);
            ParamEditors[3]->Combo->setEnabled(fixed);
        } else if (method == kSequenceMethod && row == kStepCellRow) {
            ApplyStepCell(editor);
        }
    }
    CheckFixedColourRange(method);
    // Every row counts, also those after the changed one: a red weight
    // further down keeps the run from starting. The rows are those left
    // after the change (another filter brings rows of its own).
    for (const auto& each : ParamEditors)
        if (each->IsRed())
            valid = false;
    if (!valid)
        Button_SaveNewAlgo->setEnabled(false);
    Button_StartOfflineAnalyse->setEnabled(valid);
}

void COfflineAnalysePart::OfflineParamEditLeft(QObject* sender)
{
    const CInputValue* editor = nullptr;
    for (const auto& each : ParamEditors)
        if (each->Combo == sender)
            editor = each.get();
    // Only rows that take a number; a chosen item stands for itself.
    if (!editor || editor->Max == editor->Min)
        return;
    double value = 0;
    std::string text;
    editor->GetString(text);
    if (editor->GetFloat(value)) {
        refusedEntry_ = {};
        return;
    }
    // Said once for a text: leaving the box again (the message itself takes
    // the focus) repeats nothing the user already read.
    if (refusedEntry_.first == sender && refusedEntry_.second == text)
        return;
    refusedEntry_ = {sender, text};
    MessageBox("'" + QuotedPiece(text) + "': " + Optionen->GetText(kNoValidValueTextId), "", MsgButtons::Ok, MsgIcon::Warning);
}

void COfflineAnalysePart::CheckFixedColourRange(int method)
{
    if (OfflineDataKind != MF_TYPE_2D && OfflineDataKind != MF_TYPE_2D_LAYERS)
        return;
    const size_t profileRow = method == kFilterMethod ? kFilterProfileChoiceRow
                              : method == kSequenceMethod ? kSequenceProfileChoiceRow
                                                          : ParamEditors.size();
    if (profileRow + 2 >= ParamEditors.size())
        return;
    // A fixed range ends ("bis") not below where it starts ("von"): the
    // run would spread the profile's bands over nothing.
    CInputValue& to = *ParamEditors[profileRow + 2];
    double from = 0;
    if (ParamEditors[profileRow]->Combo->currentIndex() == kFixedRangeItem
        && ParamEditors[profileRow + 1]->GetFloat(from))
        to.CheckNotBelow(from);
    else
        to.CheckValue();
}

void COfflineAnalysePart::ShowFilterButton(int textId, bool enabled)
{
    ShowTextId(Button_SaveNewAlgo, textId);
    Button_SaveNewAlgo->setEnabled(enabled);
}

void COfflineAnalysePart::EditSpatialFilter(int row)
{
    QComboBox* choice = ParamEditors[0]->Combo;
    const int chosen = choice->currentIndex();
    if (row == 0) {
        RemoveRows(kFirstFilterRow);
        // The result layer is proposed under the filter's name (after the
        // layer shown, when an archive offers several).
        std::string layerName = ComboBox_ShowLayer->isVisible() ? GetText(ComboBox_ShowLayer) + "@" : std::string();
        layerName += GetText(choice);
        QComboBox* save = ParamEditors[1]->Combo;
        if (save->count() >= 2)
            SetItemText(save, 1, layerName);
        else
            AddItem(save, layerName);
        CurrentFilter.reset();
        if (chosen < 0 || chosen >= Optionen->SpatialFilters.Count()) {
            ShowFilterButton(kDeleteFilterTextId, false);
            return;
        }
        CurrentFilter = std::make_unique<CFilter>(kFormulaListTextId, kRingOptionListTextId);
        CurrentFilter->FromText(Optionen->SpatialFilters[chosen]);
        CreateFilterEditors(true);
    } else if (row == 2 && ParamEditors.size() > 4) {
        const bool fixed = ParamEditors[2]->Combo->currentIndex() == 0;
        ParamEditors[3]->Combo->setEnabled(fixed);
        ParamEditors[4]->Combo->setEnabled(fixed);
    } else if (row == kFirstFilterRow && CurrentFilter) {
        if (ParamEditors[kFirstFilterRow]->IsRed())
            return;
        RemoveRows(kFirstFilterRow + 1);
        CurrentFilter->SetKind(ParamEditors[kFirstFilterRow]->Combo->currentIndex());
        CreateFilterEditors(false);
    } else if (row > kFirstFilterRow && CurrentFilter) {
        // Values are kept as typed, also outside the range (the row shows
        // red); a text that is no number leaves the filter as it was.
        double value = 0;
        if (!ReadTypedReal(*ParamEditors[static_cast<size_t>(row)], value))
            return;
        const int params = CurrentFilter->GetParamCount();
        const int index = row - kFirstFilterRow - 1;
        if (index < params)
            CurrentFilter->Params[static_cast<size_t>(index)] = value;
        else if (index - params < static_cast<int>(CurrentFilter->Weights.size()))
            CurrentFilter->Weights[static_cast<size_t>(index - params)] = value;
    }
    if (row >= kFirstFilterRow)
        ShowFilterButton(kSaveFilterTextId, true);
    else
        ShowFilterButton(kDeleteFilterTextId, chosen >= Optionen->FixedFilterCount);
}

void COfflineAnalysePart::CreateFilterEditors(bool withKind)
{
    CreateRows(FilterEditorRows(withKind));
}

std::vector<MethodRow> COfflineAnalysePart::FilterEditorRows(bool withKind) const
{
    const CFilter& filter = *CurrentFilter;
    const int width = filter.GetMaskWidth();
    const int left = width * 40 + 195;
    std::vector<MethodRow> rows;
    auto add = [&rows](int x, int y, int w, int captionId, std::string list, std::string value) {
        rows.push_back(MethodRowAt(x, y, w, captionId, 0, std::move(list), std::move(value), false));
    };
    if (withKind) {
        // The formulas in the program's language now (the filter keeps those
        // of its making).
        add(left, 20, 180, 1856, Optionen->GetText(kFormulaListTextId), "index" + IntToStr(filter.GetKind()));
    }
    const std::string to = Optionen->GetText(kToTextId);
    for (int i = 0; i < filter.GetParamCount(); ++i)
        add(left, i * 40 + 60, 180, 1857 + i, "-100#" + to + "#100",
            FormatFloat("##0.#", filter.Params[static_cast<size_t>(i)]));
    for (int b = 0; b < filter.GetMaskHeight(); ++b)
        for (int a = 0; a < width; ++a) {
            const size_t index = static_cast<size_t>(b * width + a);
            const double weight = index < filter.Weights.size() ? filter.Weights[index] : 0;
            add(a * 40 + 190, b * 20 + 20, 40, a == 0 && b == 0 ? 1855 : 0, "-10#" + to + "#10", FloatToStr(weight));
        }
    return rows;
}

void COfflineAnalysePart::ApplyStepCell(CInputValue& editor)
{
    CSequenceStep* step = SelectedStep;
    if (!step || SelectedStepIndex < 0 || SelectedStepIndex >= Optionen->OfflineAnalysisSteps.Count())
        return;
    const int chosen = editor.Combo->currentIndex();
    std::string text;
    editor.GetString(text);
    switch (StepEditColumn) {
    case 1:
        step->SetOperation(chosen);
        editor.Combo->hide();
        break;
    case 2:
    case 3:
        if (StepEditColumn == 2)
            step->SetOperandX(chosen, text);
        else
            step->SetOperandY(chosen, text);
        // A typed constant keeps the editor open for more typing; one that
        // is no number was taken as 1.0, which the editor then shows.
        editor.Combo->setVisible(chosen < 0);
        editor.SimpleStyle = chosen < 0;
        if (chosen < 0) {
            editor.SetRange(-10000, 10000);
            if (text != GetText(editor.Combo)) {
                SetText(editor.Combo, text);
                editor.CheckValue();
            }
        }
        break;
    case 4:
    case 5:
    case 6: {
        double value = 0;
        if (!ReadTypedReal(editor, value))
            return;
        step->Params[static_cast<size_t>(StepEditColumn - 4)] = value;
        break;
    }
    case 7:
        if (chosen >= 0 && chosen < Optionen->SpatialFilters.Count()) {
            if (!step->Filter)
                step->Filter = std::make_unique<CFilter>();
            step->Filter->FromText(Optionen->SpatialFilters[chosen]);
        } else {
            step->Filter.reset();
        }
        editor.Combo->hide();
        break;
    default:
        return;
    }
    Optionen->OfflineAnalysisSteps.Put(SelectedStepIndex, step->ToText());
    Optionen->Save(false);
    FillSequenceRow(SelectedStepIndex + 1, *step, step == OfflineSteps.back());
}
