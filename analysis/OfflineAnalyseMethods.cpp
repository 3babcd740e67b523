// The method list's change handler: the panel in front, the parameter rows
// of every method and the table of the analysing sequence.
#include "analysis/MethodRows.h"
#include "analysis/OfflineAnalysePart.h"
#include "views/InputValue.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "data/QelArchiv.h"
#include "platform/Chart.h"
#include "platform/Dialogs.h"
#include "platform/Numbers.h"
#include "platform/StringList.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

constexpr int kSequenceColumns = 8;
constexpr int kFilterPanelHeight = 215;
constexpr int kDegreeOfMoistureQuantity = 44;
// The method numbers are item positions in the method list and must agree with the cases of
// ChangeMethodOfField.
constexpr int kMoistureRowsMethod = 3;
constexpr int kFilterRowsMethod = 4;
constexpr int kSequenceRowsMethod = 6;
constexpr int kObjectCounterMethod = 7;
// Two filter rows and three profile rows come first in SpatialFilterRows, so the filter's own
// editors begin at index 5.
constexpr int kFirstFilterEditorRow = 5;
constexpr int kSaveRowCaptionId = 1848;
constexpr int kSaveNothingTextId = 1849;
constexpr int kNormalRangeLayerTextId = 1889;
constexpr int kSequenceResultTextId = 2309;

// Gives the items of combo the texts of list ('#'-separated) when it holds
// as many, keeping the item chosen and a text the user typed over it.
void RelabelItems(QComboBox* combo, const std::string& list)
{
    TStringList items;
    SplitString(list, '#', items);
    // Items are matched by position alone, so a list of another length is not applied at all.
    if (items.Count() != combo->count() || items.Count() == 0)
        return;
    const int chosen = combo->currentIndex();
    const QString shown = combo->currentText();
    // This is decided before the loop below, because the comparison needs the old item texts. Text
    // that differs from the chosen item, or stands there with no item chosen, counts as typed.
    const bool typed = combo->isEditable() && (chosen < 0 || shown != combo->itemText(chosen));
    for (int i = 0; i < items.Count(); ++i)
        SetItemText(combo, i, items[i]);
    if (!combo->isEditable())
        return;
    // Typed text is put back as it was, while an untouched choice shows the new text of its item.
    if (typed)
        combo->setEditText(shown);
    else if (chosen >= 0)
        combo->setEditText(combo->itemText(chosen));
}

// The height of a one-line caption label in font.
int CaptionLineHeight(const QFont& font)
{
    // A label that is never shown measures the line, so the result includes whatever a QLabel adds
    // to the bare font height.
    QLabel probe(QStringLiteral("Ag"));
    probe.setFont(font);
    return probe.sizeHint().height();
}

} // namespace

void COfflineAnalysePart::OfflineAnalyse_ComboboxMethodesChange(QObject* sender)
{
    // A call without a sender is a reset: it forgets the last method and kind, so the next change
    // does not find its rows already in place.
    if (!sender) {
        lastMethod_ = -1;
        lastKind_ = -1;
        return;
    }
    const int method = OfflineAnalyse_ComboboxMethodes->currentIndex();
    const int kind = OfflineDataKind;
    const MethodKeep keep = KeepMethodRows(method, kind, lastMethod_, lastKind_);
    // Only the method is stored here. lastKind_ waits until the end, because ChangeMethodOfVector
    // still has to see the former kind.
    lastMethod_ = keep.LastMethod;
    // The object counter names the chart's axis for its result; the chart
    // of any other method has no such name.
    const bool field = kind == MF_TYPE_2D || kind == MF_TYPE_2D_LAYERS;
    if (!(field && method == kObjectCounterMethod))
        OfflineAnalyse_Chart->BottomAxis().SetTitle("");
    // Both start hidden on every change; the filter method shows the button again and the sequence
    // method the table.
    Button_SaveNewAlgo->hide();
    OfflineAnalyseMethode_Table->hide();
    switch (kind) {
    case MF_TYPE_2D:
    case MF_TYPE_2D_LAYERS:
        host_.KeepOrShowAnalysisMap(3);
        ChangeMethodOfField(method, keep.Keep);
        break;
    case MF_TYPE_TIME_VECTOR:
        ChangeMethodOfVector(method, keep.Keep);
        break;
    default:
        break;
    }
    lastKind_ = kind;
}

void COfflineAnalysePart::ShowPanel(QWidget* panel)
{
    // Raising changes only the stacking order, so the panels behind keep their widgets and
    // contents.
    panel->raise();
}

// Rows are rebuilt only where keep is false; the panel is brought to the front in either case. Old
// rows have to be removed before new ones are created, because CreateRows appends and the rows are
// read by index.
void COfflineAnalysePart::ChangeMethodOfField(int method, bool keep)
{
    CMessfeld* field = currentField_;
    switch (method) {
    case 0:
        ShowPanel(OfflineAnalyse_InfoPanel);
        break;
    case 1:
    case 2:
        ShowPanel(OfflineAnalyse_DiagramPanel);
        Button_StartOfflineAnalyse->setEnabled(true);
        break;
    case 3: {
        ShowPanel(OfflineAnalyse_MethodParams);
        // Kept rows leave the start button as it was, since the check below belongs to freshly
        // built rows.
        if (keep)
            break;
        RemoveRows();
        CreateRows(MoistureRows(field, Archive() != nullptr, OfflineDataKind,
                                Optionen->GetQuantityText(kDegreeOfMoistureQuantity, 1)));
        bool ready = UsesSaturationLayout(field) ? RowHoldsNumber(0)
                                                 : RowHoldsNumber(0) && RowHoldsNumber(1) && RowHoldsNumber(2)
                                                       && RowHoldsNumber(3);
        Button_StartOfflineAnalyse->setEnabled(ready);
        break;
    }
    case 4:
        host_.SetControlPanelHeight(kFilterPanelHeight);
        Button_SaveNewAlgo->show();
        // The button appears with the method but cannot be pressed yet, whether the rows are kept
        // or new.
        Button_SaveNewAlgo->setEnabled(false);
        ShowPanel(OfflineAnalyse_MethodParams);
        if (!keep) {
            RemoveRows();
            CreateRows(SpatialFilterRows(Optionen->SpatialFilters, field, OfflineDataKind, ""));
        }
        // New rows start with no filter chosen and so disable the start, while kept rows may
        // already have a choice. The test for empty protects the access to row 0.
        Button_StartOfflineAnalyse->setEnabled(!ParamEditors.empty() && ParamEditors[0]->Combo->currentIndex() >= 0);
        break;
    case 5:
        ShowPanel(OfflineAnalyse_MethodParams);
        if (!keep) {
            RemoveRows();
            CreateRows(PatchSkipRows());
        }
        Button_StartOfflineAnalyse->setEnabled(true);
        break;
    case 6:
        ShowPanel(OfflineAnalyse_MethodParams);
        OfflineAnalyseMethode_Table->show();
        if (!keep)
            BuildSequence();
        // An empty sequence has nothing to run. The count comes from the stored step texts, from
        // which BuildSequence makes the steps.
        Button_StartOfflineAnalyse->setEnabled(Optionen->OfflineAnalysisSteps.Count() > 0);
        break;
    case 7:
        ShowPanel(OfflineAnalyse_MethodParams);
        if (!keep) {
            RemoveRows();
            CreateRows(ObjectCounterRows());
        }
        Button_StartOfflineAnalyse->setEnabled(true);
        break;
    default:
        // This also covers index -1, when the list has no item chosen.
        Button_StartOfflineAnalyse->setEnabled(false);
        break;
    }
}

void COfflineAnalysePart::ChangeMethodOfVector(int method, bool keep)
{
    // The choice of the value row belongs to the kind, not to the method, so it is built once on
    // arriving from another kind. This works only while lastKind_ still holds the former kind.
    if (lastKind_ != MF_TYPE_TIME_VECTOR && currentField_) {
        RemoveRows();
        CreateRows({ValueVectorChoiceRow(*currentField_)});
    }
    switch (method) {
    case 0:
        ShowPanel(OfflineAnalyse_InfoPanel);
        Button_StartOfflineAnalyse->setEnabled(false);
        break;
    case 1:
    case 2:
    case 3:
        ShowPanel(OfflineAnalyse_MethodParams);
        if (!keep) {
            // Row 0 stays with the user's choice. Going from method 1 to method 3 removes the one
            // row after it and appends two, which gives three editors.
            RemoveRows(1);
            CreateRows(ValueVectorMethodRows(method));
        }
        Button_StartOfflineAnalyse->setEnabled(true);
        break;
    default:
        Button_StartOfflineAnalyse->setEnabled(false);
        break;
    }
}

void COfflineAnalysePart::RemoveRows(size_t keep)
{
    // Taking rows from the end leaves the first keep rows at their indexes; a keep at or above the
    // count removes nothing.
    while (ParamEditors.size() > keep)
        ParamEditors.pop_back();
}

// Appends to the rows already there, so the first new row gets the old count as its index.
// Position and visibility are set before the signals are connected.
void COfflineAnalysePart::CreateRows(const std::vector<MethodRow>& rows)
{
    for (const MethodRow& row : rows) {
        CInputValue* editor =
            row.ListId != 0
                ? CInputValue::CreateWithListId(OfflineAnalyse_MethodParams, row.Left, row.Top, row.Width,
                                                row.CaptionId, row.ListId, row.Value)
                : CInputValue::CreateWithList(OfflineAnalyse_MethodParams, row.Left, row.Top, row.Width,
                                              row.CaptionId, row.List, row.Value);
        ParamEditors.emplace_back(editor);
        QComboBox* combo = editor->Combo;
        // The box stands below the whole caption line, not over its lower
        // part; rows of one top keep their boxes level, with a caption or
        // without.
        combo->move(combo->x(), row.Top + CaptionLineHeight(editor->Label->font()));
        // Bottom is taken again after the move, as the box no longer ends where the editor was
        // created.
        editor->Bottom = combo->y() + combo->height();
        combo->setEnabled(row.ComboEnabled);
        combo->setVisible(row.Visible);
        // A row without a caption is skipped, because making it visible here would also show its
        // label.
        if (row.CaptionId > 0)
            editor->Label->setVisible(row.Visible);
        // Only what the user does reaches the parameter edits, not what the
        // program writes into a row.
        QObject::connect(combo, &QComboBox::textActivated, combo, [this, combo] { OfflineParamEditChange(combo); });
        // A combo that is not editable has no line edit and reports through textActivated alone.
        if (QLineEdit* edit = combo->lineEdit()) {
            QObject::connect(edit, &QLineEdit::textEdited, combo, [this, combo] { OfflineParamEditChange(combo); });
            // Before the change an exit makes, which may replace the rows.
            QObject::connect(edit, &QLineEdit::editingFinished, combo, [this, combo] { OfflineParamEditLeft(combo); });
            // Qt calls slots in the order they were connected, which is what puts
            // OfflineParamEditLeft ahead of this one.
            if (row.OnExit)
                QObject::connect(edit, &QLineEdit::editingFinished, combo,
                                 [this, combo] { OfflineParamEditChange(combo); });
        }
    }
}

bool COfflineAnalysePart::RowHoldsNumber(size_t row) const
{
    double value = 0;
    // The bound is tested first, so a row that does not exist counts as holding no number.
    return row < ParamEditors.size() && ParamEditors[row]->GetFloat(value);
}

void COfflineAnalysePart::BuildSequence()
{
    RemoveRows();
    // The selection is reset before the steps are cleared, so that it cannot refer to a step of
    // the old sequence.
    SelectedStep = nullptr;
    SelectedStepIndex = -1;
    OfflineSteps.clear();
    const TStringList& texts = Optionen->OfflineAnalysisSteps;
    // Numbers in the table: the general form of FloatToStr (up to 15
    // significant digits, the user's decimal separator).
    const int n = texts.Count();
    QTableWidget* table = OfflineAnalyseMethode_Table;
    table->clearContents();
    table->setColumnCount(kSequenceColumns);
    // One row for the heads, one per step and one for "[+]": three steps give five rows, with the
    // steps in rows 1 to 3 and "[+]" in row 4.
    table->setRowCount(n + 2);
    // The table must have its size by now, because the heads are not written into a table that is
    // too small.
    WriteStepTableHeads();
    const int layers = currentField_ ? static_cast<int>(currentField_->Layers.size()) : 0;
    for (int i = 0; i < n; ++i) {
        // At this point OfflineSteps holds just the i steps before this one.
        auto step = std::make_unique<CSequenceStep>(i, ViewOf(OfflineSteps), CSequenceStep::Offline, layers);
        // FromText has to run first, as the layer index is asked of the step it has read. The
        // message appears only for a layer the field lacks: with two layers, index 2 is already
        // too high. Without a field the layer count is 0.
        if (!step->FromText(texts[i]) && step->GetYLayerIndex() >= layers) {
            MessageBox(Optionen->GetText(2305) + " " + IntToStr(i) + " " + Optionen->GetText(2306) + " "
                           + IntToStr(step->GetYLayerIndex()) + " " + Optionen->GetText(2308),
                       Optionen->GetText(2304), MsgButtons::Ok);
        }
        // A step that does not read stays in the sequence, to be mended.
        CSequenceStep* kept = OfflineSteps.push_back(std::move(step));
        FillSequenceRow(i + 1, *kept, i == n - 1);
    }
    // SetCell takes the column before the row.
    SetCell(table, 0, n + 1, "[+]");
    CreateRows(SequenceRows(n, currentField_, OfflineDataKind));
    // The number that SequenceRows has put into the save choice is remembered, so that
    // RelabelComposedRows can write the same text in another language. It is -1 for an empty
    // sequence.
    sequenceSaveStep_ = n - 1;
}

void COfflineAnalysePart::WriteStepTableHeads()
{
    QTableWidget* table = OfflineAnalyseMethode_Table;
    // LanguageChanged calls this too, possibly before BuildSequence has given the table its rows
    // and columns.
    if (table->rowCount() < 1 || table->columnCount() < kSequenceColumns)
        return;
    // Step number, operation and filter by their texts; operands and
    // parameters by their letters.
    const std::string heads[kSequenceColumns] = {Optionen->GetText(2209), Optionen->GetText(2206), "X", "Y", "A",
                                                 "B", "C", Optionen->GetText(2302)};
    for (int column = 0; column < kSequenceColumns; ++column)
        SetCell(table, column, 0, heads[column]);
}

void COfflineAnalysePart::LanguageChanged()
{
    WriteStepTableHeads();
    // The steps' operations and sources read in the new language, in their
    // rows and in the lists the cell editor offers next.
    const int steps = static_cast<int>(OfflineSteps.size());
    // The table shows this sequence only if it has the two extra rows BuildSequence gives it.
    // Otherwise the steps are relabelled but no row is written.
    const bool rowsShown = OfflineAnalyseMethode_Table->rowCount() == steps + 2;
    for (int i = 0; i < steps; ++i) {
        CSequenceStep& step = *OfflineSteps[static_cast<size_t>(i)];
        // This comes before FillSequenceRow, which copies the step's texts into the cells.
        step.RelabelTexts();
        if (rowsShown)
            FillSequenceRow(i + 1, step, i == steps - 1);
    }
    // Relabelling gave the record label its bare text.
    if (shownRecord_ >= 0)
        ShowRecordCaption();
    // The attributes end with the name of the data kind; "---" and "???"
    // stay as they are.
    if (!attributesShown_.empty() && GetCaption(Label_ArchivAttributes) == attributesShown_)
        ShowAttributes(attributeValues_, attributeKindTextId_);
    RelabelComposedRows();
    // The callback is optional and is called only when set.
    if (ResultTexts)
        ResultTexts();
}

// Renews choice lists that were put together from several texts and so cannot be fetched by a
// single text id. The lists must be composed as they were when the rows were built, with the same
// number of items, or RelabelItems leaves them alone.
void COfflineAnalysePart::RelabelComposedRows()
{
    if (ParamEditors.empty() || (lastKind_ != MF_TYPE_2D && lastKind_ != MF_TYPE_2D_LAYERS))
        return;
    const auto relabel = [this](size_t row, const std::string& list) {
        if (row < ParamEditors.size() && GetTag(ParamEditors[row]->Combo) == 0)
            RelabelItems(ParamEditors[row]->Combo, list);
    };
    // A save row is recognised by the caption id in its label's tag, because its index alone does
    // not prove that it exists.
    const auto isSaveRow = [this](size_t row) {
        return row < ParamEditors.size() && GetTag(ParamEditors[row]->Label) == kSaveRowCaptionId;
    };
    const std::string doNotSave = Optionen->GetText(kSaveNothingTextId);
    // lastMethod_ is used instead of the chosen item: while the info screen is in front, it still
    // names the method whose rows exist.
    switch (lastMethod_) {
    case kMoistureRowsMethod: {
        // The save row closes the rows: after the saturation row it offers
        // the degree of moisture, after the four range rows the normal range.
        const size_t save = ParamEditors.size() - 1;
        // With a save row the last index is 1 in the saturation layout and 4 in the linear one.
        // Without it the last row is 0 or 3 and fails the caption test.
        if (isSaveRow(save))
            relabel(save, doNotSave + "#"
                              + (save == 1 ? Optionen->GetQuantityText(kDegreeOfMoistureQuantity, 1)
                                           : Optionen->GetText(kNormalRangeLayerTextId)));
        break;
    }
    case kFilterRowsMethod: {
        // The filter choice is renewed first, because the layer name below is read back from this
        // combo.
        relabel(0, FilterChoiceList(Optionen->SpatialFilters));
        // The result layer is offered under the filter's name, as choosing
        // the filter proposed it.
        if (isSaveRow(1) && ParamEditors[1]->Combo->count() >= 2) {
            // With the layer box visible, layer "L" and filter "F" give "L@F"; otherwise the name
            // is "F" alone.
            std::string layerName = ComboBox_ShowLayer->isVisible() ? GetText(ComboBox_ShowLayer) + "@" : std::string();
            layerName += GetText(ParamEditors[0]->Combo);
            relabel(1, doNotSave + "#" + layerName);
        } else if (isSaveRow(1)) {
            // A combo with fewer than two items gets a list of one, as a longer list would not
            // match its count.
            relabel(1, doNotSave);
        }
        if (CurrentFilter) {
            // The editor rows follow the five fixed rows, so entry 2 here is row 7. Entries with a
            // list id are passed over, since their choices are not composed.
            const std::vector<MethodRow> rows = FilterEditorRows(true);
            for (size_t i = 0; i < rows.size(); ++i)
                if (rows[i].ListId == 0)
                    relabel(kFirstFilterEditorRow + i, rows[i].List);
        }
        break;
    }
    case kSequenceRowsMethod:
        if (isSaveRow(0))
            relabel(0, doNotSave
                           + (sequenceSaveStep_ >= 0
                                  ? "#" + Optionen->GetText(kSequenceResultTextId) + " " + IntToStr(sequenceSaveStep_)
                                  : std::string()));
        break;
    default:
        break;
    }
}

void COfflineAnalysePart::FillSequenceRow(int row, const CSequenceStep& step, bool last)
{
    QTableWidget* table = OfflineAnalyseMethode_Table;
    // The last step shows "[-]" where the others show their number.
    SetCell(table, 0, row, last ? "[-]" : IntToStr(step.GetStepNumber()));
    const int operation = step.GetOperationIndex();
    // A step that could not be read stays in the sequence and may have no valid operation; its
    // cell is then left empty.
    SetCell(table, 1, row, operation >= 0 && operation < step.Operations.Count() ? step.Operations[operation] : "");
    const auto source = [](const TStringList& items, const StepOperand& operand) {
        // A negative source index means that the operand is a constant, so its number is shown. An
        // index past the end of the list gives an empty cell.
        if (operand.SourceIndex < 0)
            return FloatToStr(operand.Constant);
        return operand.SourceIndex < items.Count() ? items[operand.SourceIndex] : std::string();
    };
    SetCell(table, 2, row, source(step.XSources, step.OperandX));
    // A step without a Y list of its own takes the names from its X sources.
    if (step.HasY())
        SetCell(table, 3, row, source(step.YSources ? *step.YSources : step.XSources, step.OperandY));
    else
        SetCell(table, 3, row, "-");
    // Parameters begin at column 4, under "A". Unused ones are written as "-", so a refilled row
    // keeps no number from an earlier operation.
    for (int i = 0; i < CSequenceStep::MaxParams; ++i)
        SetCell(table, 4 + i, row,
                i < step.GetParamCount() ? FloatToStr(step.Params[static_cast<size_t>(i)]) : "-");
    SetCell(table, 7, row, step.Filter ? step.Filter->GetName() : "-");
}
