// The value editor: ranges, choices and typed text under ',' and '.', the
// red marks of wrong entries, and a parameter bound to it.
#include "app/Localise.h"
#include "app/Texts.h"
#include "platform/Tags.h"
#include "platform/LabelAutoSize.h"
#include "platform/WidgetText.h"
#include "tests/support/LocaleGuard.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"
#include "views/InputValue.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Runs each TEST_P under both decimal separators. The locale guard is the first member, so the
// separator is in force before the texts and the parent widget are made and is given back after
// they are gone.
class InputValueTest : public ::testing::TestWithParam<FormatSettings> {
protected:
    void SetUp() override { texts_.Install(); }
    std::unique_ptr<CInputValue> List(const std::string& list, const std::string& value)
    {
        // The caller owns the editor, while its controls have parent_ as their Qt parent. Editors
        // are locals of the test body, so they end before parent_ does. The number after the width
        // is the id of the caption text.
        return std::unique_ptr<CInputValue>(CInputValue::CreateWithList(&parent_, 4, 4, 120, 1847, list, value));
    }
    LocaleGuard locale_ {GetParam()};
    CTexts texts_;
    QWidget parent_;
};

TEST_P(InputValueTest, RangesAndEntries)
{
    const char separator = GetParam().DecimalSeparator;
    const std::string low = std::string("0") + separator + "1";
    const std::string range = low + "#bis#100" + separator + "0";
    // A number, a word and a number make a range: the first and third items give Min and Max, and
    // all three remain in the box as items. The limits are written with the separator of the
    // current run, because they are parsed under it.
    auto editor = List(range, "index0");
    EXPECT_DOUBLE_EQ(editor->Min, 0.1);
    EXPECT_DOUBLE_EQ(editor->Max, 100);
    EXPECT_EQ(editor->Combo->count(), 3);
    EXPECT_EQ(GetText(editor->Combo), low);
    EXPECT_EQ(editor->Combo->currentIndex(), 0);

    // Taken before the first check, since CheckValue writes its message behind the caption. Each
    // later message must follow this plain caption, not the message before it.
    const std::string caption = GetCaption(editor->Label);
    SetText(editor->Combo, "150");
    EXPECT_FALSE(editor->CheckValue());
    EXPECT_EQ(GetCaption(editor->Label), caption + " " + texts_.GetText(971) + " 100");
    EXPECT_TRUE(editor->IsRed());
    SetText(editor->Combo, "abc");
    EXPECT_FALSE(editor->CheckValue());
    EXPECT_EQ(GetCaption(editor->Label), caption + " " + texts_.GetText(970));
    SetText(editor->Combo, "50");
    EXPECT_TRUE(editor->CheckValue());
    EXPECT_FALSE(editor->IsRed());
    EXPECT_EQ(GetCaption(editor->Label), caption);

    // The middle word of a range goes back to the minimum.
    editor->Combo->setCurrentIndex(1);
    EXPECT_TRUE(editor->CheckValue());
    EXPECT_EQ(editor->Combo->currentIndex(), 0);

    auto numbers = List("1#2#3", "2");
    // Three numbers without a word between them are plain choices, so Min and Max stay 0, which
    // means no range.
    EXPECT_EQ(numbers->Min, 0);
    EXPECT_EQ(numbers->Max, 0);

    auto free = List("a#b", "index-1");
    EXPECT_EQ(GetText(free->Combo), "");
    // Needed before the free text: with limits 0/0 an entry that differs from the chosen item is
    // refused, as the last check of this test shows.
    free->SetRange(-1, -1);
    SetText(free->Combo, "typed");
    EXPECT_TRUE(free->CheckValue());
    EXPECT_EQ(GetText(free->Combo), "typed");

    auto choice = List("a#b", "a");
    SetText(choice->Combo, "c");
    choice->Combo->setCurrentIndex(-1);
    EXPECT_TRUE(choice->CheckValue()) << "nothing chosen in a list";
    // With item 1 chosen, the typed "x" differs from its text "b", so the entry is wrong. With no
    // item chosen the same kind of entry would pass.
    choice->Combo->setCurrentIndex(1);
    SetText(choice->Combo, "x");
    EXPECT_FALSE(choice->CheckValue());
}

TEST_P(InputValueTest, LimitsChoicesAndRowsWithoutCaption)
{
    const char separator = GetParam().DecimalSeparator;
    auto editor = List("10#to#20", "5");
    const std::string caption = GetCaption(editor->Label);
    EXPECT_FALSE(editor->CheckValue());
    // Text 972 announces the lower limit, as 971 does the upper one; the limit itself follows the
    // text.
    EXPECT_EQ(GetCaption(editor->Label), caption + " " + texts_.GetText(972) + " 10");
    EXPECT_TRUE(editor->IsRed());
    SetText(editor->Combo, std::string("12") + separator + "5");
    double value = 0;
    EXPECT_TRUE(editor->GetFloat(value));
    EXPECT_DOUBLE_EQ(value, 12.5);
    EXPECT_TRUE(editor->CheckValue());

    // 0/0 and -1/-1 switch the range off: the entry must be an item, or is free.
    editor->SetRange(0, 0);
    // 500 lies outside the former range of 10 to 20, so passing shows that the limits no longer
    // count.
    SetText(editor->Combo, "500");
    EXPECT_TRUE(editor->CheckValue()) << "nothing chosen";
    editor->SetRange(-1, -1);
    EXPECT_TRUE(editor->CheckValue());

    // "index<n>" chooses item n; a chosen item's text reads as its position.
    auto choice = List("left#middle#right#far", "index2");
    EXPECT_EQ(choice->Combo->currentIndex(), 2);
    EXPECT_EQ(GetText(choice->Combo), "right");
    // A start value that is no position, so that the 2 below can only come from GetInt.
    int index = -5;
    EXPECT_TRUE(choice->GetInt(index));
    EXPECT_EQ(index, 2);
    SetText(choice->Combo, "typed");
    EXPECT_FALSE(choice->GetInt(index)) << "typed text differs from the chosen item";
    EXPECT_EQ(index, 2);
    choice->Combo->setCurrentIndex(-1);
    SetText(choice->Combo, "typed");
    EXPECT_FALSE(choice->GetInt(index));
    // GetInt stores the current index, here -1, even when it returns false. Callers must look at
    // the result before they use the number.
    EXPECT_EQ(index, -1);
    // Two items have the positions 0 and 1, so index 7 chooses nothing and leaves the box empty
    // rather than taking the last item.
    auto beyond = List("a#b", "index7");
    EXPECT_EQ(beyond->Combo->currentIndex(), -1);
    EXPECT_EQ(GetText(beyond->Combo), "");

    // A row without caption: the label stays hidden, also with a list id.
    std::unique_ptr<CInputValue> bare(CInputValue::CreateWithListId(&parent_, 4, 40, 80, 0, 1866, "65000"));
    // Caption id 0 makes a row without caption. The label still exists, so code that uses it needs
    // no null check.
    EXPECT_TRUE(bare->Label->isHidden());
    EXPECT_EQ(GetTag(bare->Combo), 1866);
    EXPECT_DOUBLE_EQ(bare->Max, 65535);
    EXPECT_EQ(GetText(bare->Combo), "65000");
}

// The width a label's caption needs, against the width it has.
::testing::AssertionResult CaptionShowsWhole(const QLabel* label)
{
    // Measured with the label's own font; a text exactly as wide as the label still counts as
    // whole.
    const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
    if (label->width() >= needed)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << label->text().toStdString() << "\" needs " << needed << " px, has "
                                         << label->width();
}

// A caption is whole when the editor is made, after a range message, and
// after the language of its group box changes.
TEST(InputValueCaptions, ShowWholeAfterEveryChange)
{
    CTexts texts;
    texts.Install();
    // Set before the editor is made, because the label gets its first width from the caption in
    // the language of that moment.
    texts.Language = CTexts::German;
    QGroupBox box;
    box.resize(400, 200);
    std::unique_ptr<CInputValue> editor(CInputValue::CreateWithListId(&box, 4, 20, 120, 1848, 1847, "index0"));
    EXPECT_EQ(GetCaption(editor->Label), texts.GetText(1848));
    EXPECT_TRUE(CaptionShowsWhole(editor->Label));
    EXPECT_GT(editor->Combo->y(), editor->Label->y()) << "the combo box stands below its caption";

    SetText(editor->Combo, "150");
    // The range message makes the caption longer, so the label has to grow with it.
    EXPECT_FALSE(editor->CheckValue());
    EXPECT_TRUE(CaptionShowsWhole(editor->Label));

    texts.Language = CTexts::English;
    // Localising starts from the stored caption id: the German caption with its message gives way
    // to the plain English one, and the label is measured anew.
    ASSERT_TRUE(LocaliseChildren(&box, texts));
    EXPECT_EQ(GetCaption(editor->Label), texts.GetText(1848));
    EXPECT_TRUE(CaptionShowsWhole(editor->Label));
}

// What the user types stays as typed, whether the box is left by Tab or the
// entry confirmed by Enter: the list's items that begin with it ("1" of
// "10", "100", "100000") are offered, never put in its place.
TEST_P(InputValueTest, ATypedNumberStaysAsTypedBesideItemsItBegins)
{
    parent_.resize(300, 120);
    // Tab needs another widget that can take the focus; otherwise the box would not be left.
    auto* next = new QLineEdit(&parent_);
    next->setGeometry(4, 80, 100, 21);
    // The cases cover numbers and words that begin an item, and words that equal an item except
    // for case: "beton" must not turn into "Beton".
    const struct {
        const char* list;
        const char* typed;
        Qt::Key end;
    } cases[] = {{"-100#bis#100", "1", Qt::Key_Tab},
                 {"-10#bis#10", "1", Qt::Key_Return},
                 {"10#100#100000", "10", Qt::Key_Tab},
                 {"Median_3x3#Mittelwert_3x3", "M", Qt::Key_Tab},
                 {"Beton#beton2", "b", Qt::Key_Return},
                 {"Beton#Kies", "beton", Qt::Key_Tab},
                 {"Beton#Kies", "kies", Qt::Key_Return}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.typed);
        std::unique_ptr<CInputValue> editor = List(c.list, "5");
        editor->Combo->show();
        FocusOn(editor->Combo);
        // Selects the starting "5", so that the typed text replaces it instead of being added to
        // it.
        UserKey(editor->Combo, Qt::Key_A, Qt::ControlModifier);
        UserType(editor->Combo, c.typed);
        UserKey(editor->Combo, c.end);
        EXPECT_EQ(GetText(editor->Combo), c.typed);
        std::string read;
        // The text handed to the program must match the text shown, so a completion cannot slip in
        // on reading either.
        editor->GetString(read);
        EXPECT_EQ(read, c.typed);
    }
}

// TEST_P bodies run only through this line, once with each separator.
INSTANTIATE_TEST_SUITE_P(Separators, InputValueTest,
                         ::testing::Values(FormatSettings::German(), FormatSettings::English()));

// A parameter as the editor sees it.
class FakeParameter : public InputValueSource {
public:
    std::string EditorCaption() const override { return "Kurve:"; }
    const TStringList& EditorItems() const override { return items; }
    bool EditorItemValue(int index, int& value) const override
    {
        // An item beyond the end of values has no number: the answer is false and value stays as
        // it was.
        if (index >= static_cast<int>(values.size()))
            return false;
        value = values[static_cast<size_t>(index)];
        return true;
    }
    bool EditorItemsArePositions() const override { return positions; }
    bool EditorHasRange() const override { return range; }
    std::string EditorValueText() override { return shown; }
    std::string EditorDefaultText() override { return "rising"; }
    bool EditorEnabled() const override { return enabled; }

    // Item i belongs to values[i], unless positions is set; then the item's place in the list is
    // its value.
    TStringList items;
    std::vector<int> values;
    bool positions = false;
    bool range = false;
    std::string shown;
    bool enabled = true;
};

TEST(InputValueForPara, ShowsAndReadsTheParameter)
{
    CTexts texts;
    texts.Install();
    QWidget parent;
    FakeParameter pairs;
    pairs.items.Add("rising");
    pairs.items.Add("falling");
    pairs.values = {0, 1};
    pairs.shown = "rising";
    std::unique_ptr<CInputValue> editor(CInputValue::CreateForPara(&parent, 0, 0, 100, pairs));
    int value = -5;
    // The shown text "rising" is item 0, and the number comes from values[0].
    EXPECT_TRUE(editor->GetInt(value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(editor->IsRed());
    EXPECT_EQ(editor->ValueText, "rising");

    // Neither text is an item of the list, so the editor is red as soon as it is made, without a
    // call to CheckValue. The disabled parameter also disables the box.
    for (const char* shown : {"7?", "?"}) {
        pairs.shown = shown;
        pairs.enabled = false;
        std::unique_ptr<CInputValue> unmatched(CInputValue::CreateForPara(&parent, 0, 0, 100, pairs));
        EXPECT_TRUE(unmatched->IsRed()) << shown;
        EXPECT_FALSE(unmatched->Combo->isEnabled());
    }

    // A plain list: the chosen item stands for its position, also when its
    // name reads as a number.
    FakeParameter curves;
    curves.items.Add("1:1");
    curves.items.Add("3");
    curves.positions = true;
    curves.shown = "3";
    std::unique_ptr<CInputValue> curve(CInputValue::CreateForPara(&parent, 0, 0, 100, curves));
    EXPECT_TRUE(curve->GetInt(value));
    // "3" is the second item, so it reads as position 1 and not as the number 3.
    EXPECT_EQ(value, 1);

    FakeParameter range;
    range.items.Add("0");
    range.items.Add("to");
    range.items.Add("700");
    range.range = true;
    range.shown = "400";
    std::unique_ptr<CInputValue> ranged(CInputValue::CreateForPara(&parent, 0, 0, 100, range));
    EXPECT_EQ(ranged->Max, 700);
    // One above the upper limit of 700, the smallest whole number that must fail.
    SetText(ranged->Combo, "701");
    EXPECT_FALSE(ranged->CheckValue());
    EXPECT_TRUE(ranged->SetKeyHandler(true));
}

// An editor bound to controls it does not own leaves them to their parent,
// and takes its key handling (which reads the editor) with it.
TEST(InputValueForPara, AnEditorOnControlsItDoesNotOwnTakesItsKeysAlong)
{
    CTexts texts;
    texts.Install();
    QWidget parent;
    FakeParameter para;
    para.items.Add("a");
    para.shown = "a";
    auto* label = new QLabel(&parent);
    auto* combo = new QComboBox(&parent);
    combo->setEditable(true);
    // A QPointer becomes null when its object is deleted, so it can tell later whether the label
    // outlived the editor.
    QPointer<QLabel> ownLabel;
    {
        // The inner scope ends the editor while the label and the combo box live on with their
        // parent.
        std::unique_ptr<CInputValue> editor(CInputValue::CreateForPara(&parent, 0, 0, 100, para));
        ownLabel = editor->Label;
        // Binding moves the editor to controls from outside and clears Owner. The label it made
        // first is no longer its to delete.
        editor->BindToPara(label, combo, para);
        ASSERT_FALSE(editor->Owner);
        EXPECT_TRUE(editor->SetKeyHandler(true));
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(combo, &escape);
        EXPECT_TRUE(combo->isHidden()) << "Esc hides a valid editor";
        // Shown again so that the check after the scope starts from a visible box. isHidden
        // reports only an explicit hide, so it works although the parent is never shown.
        combo->show();
    }
    EXPECT_FALSE(ownLabel.isNull()) << "left to the parent";
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers at once. A key filter left on the combo box would run here and read the
    // destroyed editor.
    QCoreApplication::sendEvent(combo, &escape);
    EXPECT_FALSE(combo->isHidden()) << "no editor handles the keys any more";
}

} // namespace
