#include "views/InputValue.h"

#include "modules/BasisDefs.h"
#include "modules/TextLookup.h"
#include "platform/Controls.h"
#include "platform/Numbers.h"
#include "platform/WidgetText.h"
#include "platform/LabelAutoSize.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QVariant>

namespace {

constexpr int InvalidTextId = 970;
constexpr int TooBigTextId = 971;
constexpr int TooSmallTextId = 972;

void Paint(QWidget* control, QPalette::ColorRole role, const QColor& colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

// Esc, and Enter in the simple style, close a valid editor; any other key
// brings it to the front.
class ComboKeys : public QObject {
public:
    ComboKeys(QComboBox* combo, const CInputValue& editor) : QObject(combo), combo_(combo), editor_(editor) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == combo_ && event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
            if ((key == Qt::Key_Escape || (enter && editor_.SimpleStyle)) && !editor_.IsRed())
                combo_->hide();
            else
                combo_->raise();
        }
        return false;
    }

private:
    QComboBox* combo_;
    const CInputValue& editor_;
};

// The list of a narrow combo box opens as wide as its widest item needs,
// so that its items read whole instead of cut in the middle.
class WideList : public QObject {
public:
    explicit WideList(QComboBox* combo) : QObject(combo), combo_(combo) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            QAbstractItemView* list = combo_->view();
            QWidget* popup = list->window();
            const int wanted = list->sizeHintForColumn(0) + popup->width() - list->viewport()->width();
            if (popup->width() < wanted)
                popup->resize(wanted, popup->height());
        }
        return false;
    }

private:
    QComboBox* combo_;
};

} // namespace

CInputValue* CInputValue::Create(QWidget* parent, int left, int top, int width)
{
    auto* editor = new CInputValue;
    editor->Label = NewControl<QLabel>(parent, "InputValueLabel");
    // One line high from the start, so that the combo box stands below it;
    // the width follows each caption the label gets.
    const int lineHeight = QFontMetrics(editor->Label->font()).height();
    editor->Label->setGeometry(left, top, width, lineHeight);
    SetAutoSize(editor->Label);
    editor->Combo = NewControl<QComboBox>(parent, "InputValueCombo");
    MakeTypedEntry(editor->Combo);
    editor->Combo->setGeometry(left, top + lineHeight - 3, width, editor->Combo->sizeHint().height());
    editor->Combo->view()->window()->installEventFilter(new WideList(editor->Combo));
    editor->Bottom = editor->Combo->y() + editor->Combo->height();
    editor->ownLabel_.reset(editor->Label);
    editor->ownCombo_.reset(editor->Combo);
    return editor;
}

CInputValue* CInputValue::CreateForPara(QWidget* parent, int left, int top, int width, InputValueSource& para)
{
    CInputValue* editor = Create(parent, left, top, width);
    editor->BindToPara(editor->Label, editor->Combo, para);
    editor->Owner = true;
    return editor;
}

CInputValue* CInputValue::CreateWithListId(QWidget* parent, int left, int top, int width, int captionId, int listId,
                                           const std::string& valueText)
{
    CInputValue* editor = Create(parent, left, top, width);
    editor->SetCaptionAndItems(captionId, listId, GetText(listId), valueText);
    editor->Owner = true;
    return editor;
}

CInputValue* CInputValue::CreateWithList(QWidget* parent, int left, int top, int width, int captionId,
                                         const std::string& list, const std::string& valueText)
{
    CInputValue* editor = Create(parent, left, top, width);
    editor->SetCaptionAndItems(captionId, 0, list, valueText);
    editor->Owner = true;
    return editor;
}

CInputValue::~CInputValue()
{
    // An editor that does not own its controls leaves them to their parent.
    if (!Owner) {
        ownCombo_.release();
        ownLabel_.release();
    }
}

void CInputValue::BindToPara(QLabel* label, QComboBox* combo, InputValueSource& para)
{
    Owner = false;
    Label = label;
    Combo = combo;
    CaptionText = para.EditorCaption();
    SetCaption(Label, CaptionText);
    SetTag(Label, 0);
    const TStringList& items = para.EditorItems();
    if (para.EditorHasRange() && items.Count() == 3) {
        Max = StrToFloatAnySep(items[2]);
        Min = StrToFloatAnySep(items[0]);
    }
    ItemsArePositions = para.EditorItemsArePositions();
    Combo->clear();
    for (int i = 0; i < items.Count(); ++i) {
        int value = 0;
        if (para.EditorItemValue(i, value))
            AddItem(Combo, items[i], value);
        else
            AddItem(Combo, items[i]);
    }
    const std::string shown = para.EditorValueText();
    const int match = Combo->findText(DisplayText(shown), Qt::MatchExactly);
    Combo->setCurrentIndex(match);
    SetText(Combo, shown);
    const bool unmatched = match < 0 && !shown.empty() && shown.back() == '?';
    Paint(Combo, QPalette::Base, unmatched ? Qt::red : Qt::white);
    SetTag(Combo, 0);
    ValueText = para.EditorDefaultText();
    Combo->setEnabled(para.EditorEnabled());
}

void CInputValue::SetCaptionAndItems(int captionId, int listId, const std::string& list, const std::string& valueText)
{
    Owner = false;
    // Without a caption id the label stays hidden (a row without caption);
    // a list id does not make one.
    if (captionId <= 0) {
        SetCaption(Label, "");
        SetTag(Label, 0);
        Label->hide();
    } else {
        CaptionText = GetText(captionId);
        SetCaption(Label, CaptionText);
        SetTag(Label, captionId);
    }
    Combo->clear();
    SetText(Combo, "");
    SetTag(Combo, listId);
    ValueText = valueText;

    TStringList items;
    SplitString(list, '#', items);
    Max = Min = 0;
    for (int i = 0; i < items.Count(); ++i)
        AddItem(Combo, items[i]);
    if (items.Count() == 3) {
        double number = 0;
        if (TryStrToFloatAnySep(items[0], number)) {
            Min = number;
            Max = Min + 1;
        } else {
            Min = Max = 1;
        }
        if (!(Min == 1 && Max == 1) && TryStrToFloatAnySep(items[1], number))
            Min = Max = 1; // three plain values, not a range
        if (Min == 1 && Max == 1)
            Min = Max = 0;
        else if (TryStrToFloatAnySep(items[2], number))
            Max = number;
        else
            Min = Max = 0;
    }
    if (valueText.rfind("index", 0) == 0) {
        int index = 0;
        if (!TryStrToInt(valueText.substr(5), index))
            index = 0;
        Combo->setCurrentIndex(index >= 0 && index < Combo->count() ? index : -1);
        SetText(Combo, Combo->currentIndex() >= 0 ? ItemText(Combo, index) : "");
    } else {
        // A value text chooses no item (adding the first item chose it).
        Combo->setCurrentIndex(-1);
        SetText(Combo, valueText);
    }
}

void CInputValue::SetRange(double min, double max)
{
    Min = min;
    Max = max;
}

bool CInputValue::SetKeyHandler(bool on)
{
    if (!Combo)
        return false;
    if (keyFilter_) {
        Combo->removeEventFilter(keyFilter_);
        keyFilter_.reset();
    }
    if (on) {
        keyFilter_.reset(new ComboKeys(Combo, *this));
        Combo->installEventFilter(keyFilter_);
    }
    return true;
}

bool CInputValue::GetInt(int& value) const
{
    const std::string text = GetText(Combo);
    const int selected = Combo->currentIndex();
    const bool matches = selected >= 0 && ItemText(Combo, selected) == text;
    // A chosen item stands for its value (or, in a plain list, its position)
    // even when its text reads as a number: a curve named "3" is not curve 3.
    int attached = 0;
    if (matches && ItemValue(Combo, selected, attached)) {
        value = attached;
        return true;
    }
    if (matches && ItemsArePositions) {
        value = selected;
        return true;
    }
    int number = 0;
    if (TryStrToInt(text, number)) {
        value = number;
        return true;
    }
    if (matches) {
        value = selected;
        return true;
    }
    if (selected < 0)
        value = -1;
    return false;
}

bool CInputValue::GetFloat(double& value) const
{
    const std::string text = GetText(Combo);
    double number = 0;
    if (TryStrToFloat(text, number)) {
        value = number;
        return true;
    }
    const int selected = Combo->currentIndex();
    if (selected < 0 || ItemText(Combo, selected) != text)
        return false;
    // A chosen item is the program's own list text, whose numbers are
    // written with either separator (as the range ends are read).
    if (TryStrToFloatAnySep(text, number)) {
        value = number;
        return true;
    }
    int attached = 0;
    value = ItemValue(Combo, selected, attached) ? attached : selected;
    return true;
}

void CInputValue::GetString(std::string& text) const
{
    text = GetText(Combo);
}

bool CInputValue::IsRed() const
{
    return Combo && Combo->palette().color(QPalette::Base) == QColor(Qt::red);
}

namespace {

// The left edge a caption had before a message moved it.
constexpr const char* kHomeLeftProperty = "kelmoHomeLeft";

} // namespace

void CInputValue::Mark(bool red, const std::string& message)
{
    const std::string caption = GetTag(Label) != 0 ? GetText(GetTag(Label)) : CaptionText;
    // The caption's own place, kept while a message moves it.
    const QVariant home = Label->property(kHomeLeftProperty);
    if (home.isValid())
        Label->move(home.toInt(), Label->y());
    Label->setWordWrap(false);
    SetCaption(Label, message.empty() ? caption : caption + " " + message);
    // A caption with a message is wider than its column: it stands above
    // the captions beside it on a background of its own, so that no other
    // caption is drawn into it. Where its line would leave the parent it
    // moves left along its line until it ends at the parent's edge; only a
    // line wider than the parent breaks into lines.
    Label->setAutoFillBackground(!message.empty());
    if (!message.empty()) {
        Label->raise();
        const QWidget* parent = Label->parentWidget();
        if (parent && Label->geometry().right() >= parent->width()) {
            if (!home.isValid())
                Label->setProperty(kHomeLeftProperty, Label->x());
            if (Label->width() <= parent->width()) {
                Label->move(parent->width() - Label->width(), Label->y());
            } else {
                Label->move(0, Label->y());
                Label->setWordWrap(true);
                Label->resize(parent->width(), Label->heightForWidth(parent->width()));
            }
        }
    }
    Paint(Label, QPalette::WindowText, red ? Qt::red : Qt::black);
    Paint(Combo, QPalette::Base, red ? Qt::red : Qt::white);
}

bool CInputValue::CheckNotBelow(double lowest)
{
    double value = 0;
    if (!CheckValue() || !GetFloat(value))
        return false;
    if (value >= lowest)
        return true;
    Mark(true, GetText(TooSmallTextId) + " " + FloatToStr(lowest));
    return false;
}

bool CInputValue::CheckItemNamed()
{
    if (!CheckValue())
        return false;
    const int selected = Combo->currentIndex();
    if (selected >= 0 && ItemText(Combo, selected) == GetText(Combo))
        return true;
    Mark(true, GetText(InvalidTextId));
    return false;
}

bool CInputValue::CheckValue()
{
    Mark(false, "");
    const bool noRange = Max == Min && (Max == 0 || Max == -1);
    const int selected = Combo->currentIndex();
    const std::string text = GetText(Combo);
    const bool matches = selected >= 0 && ItemText(Combo, selected) == text;
    if (!noRange) {
        if (selected == 1 && Combo->count() == 3) {
            Combo->setCurrentIndex(0);
            SetText(Combo, ItemText(Combo, 0));
            return true;
        }
        double v = 0;
        if (!GetFloat(v)) {
            Mark(true, GetText(InvalidTextId));
            return false;
        }
        if (v > Max) {
            Mark(true, GetText(TooBigTextId) + " " + FloatToStr(Max));
            return false;
        }
        if (v < Min) {
            Mark(true, GetText(TooSmallTextId) + " " + FloatToStr(Min));
            return false;
        }
        return true;
    }
    if (Max == -1 && !matches) {
        Combo->setCurrentIndex(-1);
        SetText(Combo, text);
        return true;
    }
    if (Combo->count() >= 2) {
        if (selected < 0 || matches)
            return true;
        Mark(true, GetText(InvalidTextId));
        return false;
    }
    const std::string item = selected >= 0 ? ItemText(Combo, selected) : std::string();
    if (item == text)
        return true;
    Combo->setCurrentIndex(-1);
    SetText(Combo, text);
    Mark(true, GetText(InvalidTextId));
    return false;
}
