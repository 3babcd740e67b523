// In-place editing of the table: the editors laid over a cell, the colour
// check while typing, and the commit on Enter (or the drop on Escape).
#include "views/MessfeldTable.h"
#include "views/Messfeld2DPlot.h"

#include "views/TableCells.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/ErrorTexts.h"
#include "modules/TextLookup.h"
#include "platform/MenuKey.h"
#include "platform/Cp1252.h"
#include "platform/Dialogs.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"
#include "platform/StorableText.h"
#include "platform/StringGrid.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <cmath>

using namespace table_cells;

namespace {

// "The text must not contain the '|'-character!"
constexpr int kNoBarTextId = 1263;
// "Fehler" / "Error": the title of a refused input.
constexpr int kErrorTitleTextId = 1726;

bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }

// Enter and Escape in an editor go to the table; other keys stay the editor's.
class EditorKeys : public QObject {
public:
    explicit EditorKeys(CMessfeldTable* table) : table_(table) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        int key = static_cast<QKeyEvent*>(event)->key();
        if (!IsEnter(key) && key != Qt::Key_Escape)
            return false;
        table_->GridKeyDown(key);
        return true;
    }

private:
    CMessfeldTable* table_;
};

// The characters that separate the stored items and records.
void RemoveSeparators(std::string& text)
{
    std::erase_if(text, [](char c) { return c == '|' || c == '#' || c == ';' || c == ':'; });
}

bool IsNoValueText(const std::string& t) { return t.empty() || t == kNoValue; }

} // namespace

void CMessfeldTable::HookEvents()
{
    Grid->OnMouseDown = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        GridMouseDown(button, x, y);
    };
    Grid->OnMouseMove = [this](Qt::KeyboardModifiers, int x, int y) { GridMouseMove(x, y); };
    Grid->OnMouseUp = [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
        GridMouseUp(button, x, y);
    };
    Grid->OnDblClick = [this] { GridDblClick(); };
    Grid->OnKeyDown = [this](int& key, Qt::KeyboardModifiers modifiers) {
        if (GridCommandKey(key, modifiers))
            key = 0;
        else
            GridKeyDown(key);
    };

    keyFilter_ = std::make_unique<EditorKeys>(this);
    ValueEdit->installEventFilter(keyFilter_.get());
    SecondEdit->installEventFilter(keyFilter_.get());
    ChoiceBox->installEventFilter(keyFilter_.get());
    if (ChoiceBox->lineEdit())
        ChoiceBox->lineEdit()->installEventFilter(keyFilter_.get());
    QObject::connect(ValueEdit, &QLineEdit::textChanged, ValueEdit, [this] { EditChange(ValueEdit); });
    QObject::connect(SecondEdit, &QLineEdit::textChanged, SecondEdit, [this] { EditChange(SecondEdit); });
    // A choice taken from the list commits at once.
    QObject::connect(ChoiceBox, &QComboBox::activated, ChoiceBox, [this] { EditChange(ChoiceBox); });
}

// --- opening ----------------------------------------------------------------

void CMessfeldTable::PlaceEditor(QWidget* editor, int col, int row, const std::string& text)
{
    QRect cell = Grid->CellRect(col, row);
    if (cell.isEmpty())
        cell = QRect(0, 0, Grid->ColWidth(col), Grid->DefaultRowHeight());
    const QPoint topLeft = parent_->mapFromGlobal(Grid->viewport()->mapToGlobal(cell.topLeft()));
    editor->setGeometry(topLeft.x() + 1, topLeft.y() + 1, std::max(cell.width() - 1, 8), std::max(cell.height() - 1, 8));
    editChanging_ = true;
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        SetText(edit, text);
        SetEditColour(edit, false);
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setEditText(AnsiToQString(text));
    }
    editChanging_ = false;
    editor->show();
    editor->raise();
    Grid->SetScrollBars(TScrollStyle::None);
}

void CMessfeldTable::OpenLayoutEditor(int col, int row)
{
    if (!Layout || col < 0 || col >= static_cast<int>(Layout->ColumnOrder.size()) || Layout->ColumnOrder[col] <= 0)
        return;
    const int record = Layout->ColumnOrder[col] - 1;
    const CTableConstraint rule =
        record < static_cast<int>(Layout->ConstraintRules.size()) ? Layout->ConstraintRules[record] : CTableConstraint{};
    EditCol = col;
    EditRow = row;
    LayoutEditActive = true;
    SecondEdit->hide();
    if (!rule.HasRange && !rule.Choices.empty()) {
        ValueEdit->hide();
        ChoiceBox->clear();
        for (const std::string& choice : rule.Choices)
            AddItem(ChoiceBox, choice);
        PlaceEditor(ChoiceBox, col, row, Grid->Cell(col, row));
        return;
    }
    ChoiceBox->hide();
    SetTag(ValueEdit, rule.HasRange ? record : -1);
    PlaceEditor(ValueEdit, col, row, Grid->Cell(col, row));
}

void CMessfeldTable::FocusEditor(int clickedCol)
{
    QLineEdit* edit = nullptr;
    if (SecondEdit->isVisible() && clickedCol != 0)
        edit = SecondEdit;
    else if (ValueEdit->isVisible())
        edit = ValueEdit;
    if (edit) {
        edit->setFocus();
        edit->selectAll();
    } else if (ChoiceBox->isVisible()) {
        ChoiceBox->setFocus();
    }
}

bool CMessfeldTable::GridCommandKey(int key, Qt::KeyboardModifiers modifiers)
{
    const TGridRect sel = Grid->Selection();
    if (MoveMode) {
        // Enter drops the block being moved on the cell the arrows chose, as
        // the left button released there does; on its own place it waits.
        if (!IsEnter(key) || sel.Empty() || (sel.Left == EditCol && sel.Top == EditRow))
            return false;
        DropBlock(sel.Left, sel.Top);
        return true;
    }
    if (EditRow != -1 || EditCol != -1)
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool control = modifiers & Qt::ControlModifier;
    if (IsMenuKey(key, modifiers)) {
        // The popup at the current cell, as the right button shows it there.
        if (UpdatePopupMenu() && (EditValues || AllowExport)) {
            const QRect cell = sel.Empty() ? QRect() : Grid->CellRect(sel.Left, sel.Top);
            const QPoint at = cell.isEmpty() ? QPoint(2, 2) : cell.center();
            PopupAt(ActivePopup, Grid->viewport()->mapToGlobal(at));
        }
        return true;
    }
    if (sel.Empty())
        return false;
    const bool f2 = key == Qt::Key_F2;
    if (f2 && (shift || control)) {
        // The ruler position of the current cell's column (Shift) or row
        // (Ctrl), as a click on that header cell opens it.
        OpenRulerEditor(shift ? sel.Left : -1, shift ? -1 : sel.Top);
        FocusEditor(0);
        return true;
    }
    if (!f2 && !IsEnter(key))
        return false;
    if (sel.Left != sel.Right || sel.Top != sel.Bottom)
        return f2;
    // The current cell, as a click (a layout's column) or a double click
    // (any other value) opens it.
    if (Field->Type == MF_TYPE_TIME_VECTOR && Layout && sel.Left < static_cast<int>(Layout->ColumnOrder.size())
        && Layout->ColumnOrder[sel.Left] > 0) {
        OpenLayoutEditor(sel.Left, sel.Top);
        FocusEditor(sel.Left);
        return true;
    }
    UpdatePopupMenu();
    if (Item_ChangeValue->isEnabled() && EditValues && ColumnWidth == 0) {
        ChangeCellValueClick();
        return true;
    }
    return f2;
}

void CMessfeldTable::GridDblClick()
{
    UpdatePopupMenu();
    if (Item_ChangeValue->isEnabled() && EditValues && ColumnWidth == 0) {
        DoubleClicked = true;
        ChangeCellValueClick();
    }
}

// --- typing -----------------------------------------------------------------

void CMessfeldTable::SetEditColour(QLineEdit* edit, bool red)
{
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Text, red ? Qt::red : Qt::black);
    edit->setPalette(palette);
}

bool CMessfeldTable::EditIsRed(const QLineEdit* edit) const
{
    return edit->palette().color(QPalette::Text) == QColor(Qt::red);
}

void CMessfeldTable::EditChange(QWidget* sender)
{
    if (editChanging_)
        return;
    editChanging_ = true;
    if (LayoutEditActive) {
        if (sender == ChoiceBox && ChoiceBox->isVisible()) {
            editChanging_ = false;
            int key = Qt::Key_Return;
            GridKeyDown(key);
            return;
        }
        if (ValueEdit->isVisible() && !Layout) {
            // The whole record text: '|' would end the piece in the field
            // block, so it is taken out at once (also from a pasted text)
            // and the user is told.
            std::string text = GetText(ValueEdit);
            if (text.find('|') != std::string::npos) {
                std::erase(text, '|');
                const int cursor = std::max(0, ValueEdit->cursorPosition() - 1);
                SetText(ValueEdit, text);
                ValueEdit->setCursorPosition(std::min(cursor, static_cast<int>(ValueEdit->text().size())));
                ShowMessage(Optionen ? Optionen->GetText(kNoBarTextId) : std::string());
                GiveKeysBack(ValueEdit);
            }
        }
        if (ValueEdit->isVisible() && Layout) {
            std::string text = GetText(ValueEdit);
            const int record = GetTag(ValueEdit);
            if (record < 0 || record >= static_cast<int>(Layout->ConstraintRules.size()) ||
                !Layout->ConstraintRules[record].HasRange) {
                RemoveSeparators(text);
                if (text != GetText(ValueEdit))
                    SetText(ValueEdit, text);
            } else {
                const CTableConstraint& rule = Layout->ConstraintRules[record];
                double v = 0;
                if (IsNoValueText(text) || text == kMarkedNoValue) {
                    SetEditColour(ValueEdit, false);
                } else if (TryStrToFloat(text, v)) {
                    SetEditColour(ValueEdit, false);
                    if (v < rule.Low)
                        SetText(ValueEdit, FormatFloat(kValueFormat, rule.Low));
                    else if (v > rule.High)
                        SetText(ValueEdit, FormatFloat(kValueFormat, rule.High));
                } else {
                    RemoveSeparators(text);
                    if (text != GetText(ValueEdit))
                        SetText(ValueEdit, text);
                    SetEditColour(ValueEdit, true);
                }
            }
        }
        editChanging_ = false;
        return;
    }
    for (QLineEdit* edit : {ValueEdit, SecondEdit}) {
        if (!edit->isVisible())
            continue;
        const std::string text = GetText(edit);
        double v = 0;
        SetEditColour(edit, !(IsNoValueText(text) || text == kMarkedNoValue || TryStrToFloat(text, v)));
    }
    editChanging_ = false;
}

// --- committing -------------------------------------------------------------

void CMessfeldTable::GiveKeysBack(QWidget* editor)
{
    const auto ours = [this](const QWidget* w) {
        return w && w->isVisible() && (w == ValueEdit || w == SecondEdit || w == ChoiceBox);
    };
    if (editor == ChoiceBox->lineEdit())
        editor = ChoiceBox;
    if (!ours(editor))
        editor = ours(ValueEdit) ? static_cast<QWidget*>(ValueEdit)
                 : ours(SecondEdit) ? static_cast<QWidget*>(SecondEdit)
                 : ours(ChoiceBox)  ? static_cast<QWidget*>(ChoiceBox)
                                    : nullptr;
    if (!editor)
        return;
    // The message box had the keys: its window gives them back to the
    // window of the editor only once it is active again.
    editor->activateWindow();
    editor->setFocus(Qt::OtherFocusReason);
}

void CMessfeldTable::RejectRulerValue(const std::string& text)
{
    InputRefused = true;
    QWidget* editing = QApplication::focusWidget();
    MessageBox(RulerRangeText(text, Unit() * 0.1, UnitFormat().empty() ? "0.0" : UnitFormat()), ::GetText(kErrorTitleTextId), MsgButtons::Ok,
               MsgIcon::Error);
    GiveKeysBack(editing);
}

void CMessfeldTable::RejectInput()
{
    InputRefused = true;
    QWidget* editing = QApplication::focusWidget();
    std::string message = GetErrorText("", 10048);
    // The stored hint names the comma; under a point as decimal separator
    // it has to name the point, or the user is sent round in circles.
    if (DecimalSeparator() == '.') {
        const std::string comma = "durch Komma";
        if (const auto at = message.find(comma); at != std::string::npos)
            message.replace(at, comma.size(), "durch Punkt");
    }
    MessageBox(message, ::GetText(kErrorTitleTextId), MsgButtons::Ok, MsgIcon::Error);
    GiveKeysBack(editing);
}

bool CMessfeldTable::CommitNumber(QLineEdit* edit, int col, int row, bool ruler)
{
    const std::string text = GetText(edit);
    if (IsNoValueText(text)) {
        Grid->SetCell(col, row, kNoValue);
        return true;
    }
    double v = 0;
    if (!TryStrToFloat(text, v)) {
        RejectInput();
        return false;
    }
    // A ruler holds whole millimetres within an int: a position beyond that
    // is refused here, with the range, and not first when it is saved.
    int position = 0;
    if (ruler && !RulerPosition(v * Unit() * 0.1, position)) {
        RejectRulerValue(text);
        return false;
    }
    // The whole number: a shortened text would be what the write-back stores.
    const std::string shown = CommittedText(v);
    Grid->SetCell(col, row, shown);
    editChanging_ = true;
    SetText(edit, shown);
    editChanging_ = false;
    return true;
}

void CMessfeldTable::EnableUndo() { Item_UndoAll->setEnabled(RulersChanged || ValuesChanged); }

void CMessfeldTable::ForgetChanges()
{
    RulersChanged = ValuesChanged = false;
    EnableUndo();
}

void CMessfeldTable::GridKeyDown(int& key)
{
    if (key == Qt::Key_Escape) {
        if (EditRow >= 0 || EditCol >= 0)
            key = 0;
        HideEditors();
        return;
    }
    if (!IsEnter(key) || EditRow == -1)
        return;
    key = 0;
    // A block being moved waits for its target: EditCol and EditRow hold its
    // source, and no editor is open whose text Enter could take.
    if (MoveMode)
        return;
    InputRefused = false;
    const int type = Field->Type;
    // Every change of a value goes into the field at once, so the field
    // holds the other cells already: only the committed cell goes in, and a
    // ruler position changes no value (the rulers are read when the field
    // is saved).
    auto finish = [&](bool valueCell) {
        if (valueCell)
            PutCellText(EditCol, EditRow, Grid->Cell(EditCol, EditRow));
        if (ChangeCallback)
            ChangeCallback(0);
        EnableUndo();
    };
    if (IsPlanar(type) || type == MF_TYPE_3D_POINTS) {
        bool rulers = false;
        if (type == MF_TYPE_3D_POINTS && EditCol == -1) {
            if (!CommitNumber(ValueEdit, 0, EditRow, true) || !CommitNumber(SecondEdit, 1, EditRow, true))
                return;
            rulers = true;
        } else {
            rulers = IsPlanar(type) ? EditCol == 0 || EditRow == 0 : EditRow == 0;
            if (!CommitNumber(ValueEdit, EditCol, EditRow, rulers))
                return;
        }
        bool justInvalid = false;
        if (rulers) {
            RulersChanged = true;
            const bool wasValid = RulersValid;
            RulersValid = CheckRulers();
            justInvalid = wasValid && !RulersValid;
            if (justInvalid && IsPlanar(type)) {
                // The editor stays for a correction; a second Enter takes it.
                EnableUndo();
                return;
            }
        } else {
            ValuesChanged = true;
        }
        // A point's positions that leave the rulers invalid are written back
        // and reported all the same; only the editor stays for a correction.
        finish(!rulers);
        if (!justInvalid)
            HideEditors();
        return;
    }
    if (type == MF_TYPE_TIME_VECTOR) {
        if (!LayoutEditActive) {
            const std::string text = GetText(ValueEdit);
            if (ValueEdit->isVisible() && !IsNoValueText(text)) {
                double v = 0;
                if (!TryStrToFloat(text, v)) {
                    RejectInput();
                    return;
                }
                Grid->SetCell(EditCol, EditRow, FormatFloat("######0.###", v));
                editChanging_ = true;
                SetText(ValueEdit, Grid->Cell(EditCol, EditRow));
                editChanging_ = false;
            } else {
                Grid->SetCell(EditCol, EditRow, kNoValue);
            }
        } else if (EditIsRed(ValueEdit) && !ChoiceBox->isVisible()) {
            // Not a number in a range column: said, and kept for correction.
            RejectInput();
            return;
        } else {
            // The field keeps its texts as Windows-1252: characters it lacks
            // are refused, naming them, and kept in the editor for correction.
            std::string text;
            if (!TakeText(ChoiceBox->isVisible() ? static_cast<QWidget*>(ChoiceBox) : ValueEdit, text)) {
                InputRefused = true;
                return;
            }
            Grid->SetCell(EditCol, EditRow, text);
        }
        ValuesChanged = true;
        finish(true);
        HideEditors();
        return;
    }
    HideEditors();
}
