/*
 * Drives the box that puts questions to the user and checks its layout, inputs, buttons, keyboard
 * handling and waiting. A question is built from a call that sets the button row and one that sets
 * message and input; then the box is shown, a click or key stores a code, and the caller fetches
 * it with TakeResult and the input with GetInput. Code 0 means that no answer has come yet. State
 * stays in the box between questions, so the order of calls matters, both for callers and inside
 * the tests that run a table of cases on one box.
 */
#include "modules/CControlBoxForm.h"

#include "modules/TextLookup.h"
#include "tests/support/UserInput.h"
#include "platform/Application.h"
#include "platform/StringList.h"
#include "platform/SystemInfo.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/TextFit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace {

TStringList List(const std::vector<std::string>& items)
{
    TStringList list;
    for (const std::string& item : items)
        list.Add(item);
    return list;
}

// Gives each test a fresh box, reached through the global ControlBox, and counts the beeps it asks
// for.
class ControlBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook is in place before the box is created, so a beep during creation would be
        // counted too.
        SetBeepHook([this] { ++beeps; });
        ASSERT_TRUE(CreateControlBox());
        box = ControlBox;
        ASSERT_NE(box, nullptr);
    }
    // Box first, hook second: the hook refers to this fixture and must be gone before the fixture
    // is. A test that deletes the box itself has to put the new one into box, or this would delete
    // it twice.
    void TearDown() override
    {
        delete box;
        SetBeepHook(nullptr);
    }

    // Sends the key straight to the target, which needs no focus for it. Tests about who receives
    // Enter set the focus and use EnterKey instead.
    static void PressEnter(QWidget* target)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(target, &release);
    }

    static bool Underlined(const QPushButton* button) { return button->font().underline(); }
    // Asks for the control's own hidden flag. isVisible would be false for any child as long as
    // the box itself isn't shown, which is the case in many of these tests.
    static bool Shown(const QWidget* control) { return !control->isHidden(); }

    TControlBox* box = nullptr;
    int beeps = 0;
};

// ---- window and layout -------------------------------------------------------

class SmallTextTable : public TextProvider {
public:
    // Knows the two ids the box carries as tags, 991 for the title and 990 for the hint. The texts
    // are single-byte strings, with \xF6 as the o umlaut.
    std::string GetText(int id, int) const override
    {
        if (id == 991)
            return "Hinweis";
        if (id == 990)
            return "Unterstrichen beschrifteter Knopf kann durch ENTER ausgel\xF6st werden!";
        return "?" + std::to_string(id) + "?";
    }
};

TEST_F(ControlBoxTest, WindowAsDesigned)
{
    EXPECT_EQ(box->width(), 427);
    EXPECT_EQ(box->height(), 276);
    EXPECT_EQ(box->pos(), QPoint(325, 103));
    EXPECT_TRUE(box->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(box->windowFlags() & Qt::WindowSystemMenuHint);
    EXPECT_EQ(GetTag(box), 991);
    EXPECT_EQ(GetTag(box->Label1), 990);
    // The button panel starts at 214 and is 62 high, which fills the 276 of the window. The layout
    // tests divide the 214 above it between message, splitter and input.
    EXPECT_EQ(box->Panel_buttom->geometry(), QRect(0, 214, 427, 62));
    EXPECT_EQ(box->ResultCode, 0);
    EXPECT_EQ(box->TableSeparator, 0);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(box->CheckBoxes[i]->objectName(), QStringLiteral("CheckBox%1").arg(i));
}

TEST_F(ControlBoxTest, TitleAndHintComeFromTheTextTable)
{
    // Without a text table the ids show between question marks.
    EXPECT_EQ(GetCaption(box), "?991?");
    delete box;
    SmallTextTable texts;
    // The provider is a local object, so it is taken out again before the test ends. The title is
    // read while the box is created and stays after that.
    SetTextProvider(&texts);
    ASSERT_TRUE(CreateControlBox());
    box = ControlBox;
    SetTextProvider(nullptr);
    EXPECT_EQ(GetCaption(box), "Hinweis");
    EXPECT_EQ(GetCaption(box->Label1), "Unterstrichen beschrifteter Knopf kann durch ENTER ausgel\xF6st werden!");
    box->SetTitle("Frage");
    EXPECT_EQ(GetCaption(box), "Frage");

    // The hint follows the text table installed later, at the next question.
    delete box;
    ASSERT_TRUE(CreateControlBox());
    box = ControlBox;
    EXPECT_EQ(GetCaption(box->Label1), "?990?");
    SetTextProvider(&texts);
    // ShowText reads the hint anew, which is why a text table installed after creation still
    // reaches Label1.
    box->ShowText("m");
    SetTextProvider(nullptr);
    EXPECT_EQ(GetCaption(box->Label1), "Unterstrichen beschrifteter Knopf kann durch ENTER ausgel\xF6st werden!");
}

// One question and the layout it must produce. topHeight is the height of the message panel; the
// splitter and the middle panel follow from it.
struct LayoutCase {
    const char* name;
    std::function<void(TControlBox*)> ask;
    int topHeight;
    bool middleShown;
    const char* shownInput; // object name, or "" for none
    bool hintShown;
};

TEST_F(ControlBoxTest, LayoutOperationsSetHeightsInputsAndHint)
{
    // The cases share one box and depend on their order: AskTextLines and AskTable keep the height
    // they find, except after ShowText. The more check boxes there are, the smaller the message
    // gets: 174 without any, 124 for two and 74 for seven.
    const std::vector<LayoutCase> cases = {
        {"ShowText", [](TControlBox* b) { b->ShowText("m"); }, 211, false, "", true},
        {"AskInput edit", [](TControlBox* b) { b->AskInput("m", "abc", 0); }, 174, true, "StringInput", true},
        {"AskInput list", [](TControlBox* b) { b->AskInput("m", "a#b", 0); }, 174, true, "AuswahlInput", true},
        {"AskChoice", [](TControlBox* b) { b->AskChoice("m", {{"a", {}}}, 0); }, 174, true, "AuswahlInput", true},
        {"AskCheckBoxes 0", [](TControlBox* b) { b->AskCheckBoxes("m", List({})); }, 174, true, "", true},
        {"AskCheckBoxes 2", [](TControlBox* b) { b->AskCheckBoxes("m", List({"1", "2"})); }, 124, true, "", true},
        {"AskCheckBoxes 7", [](TControlBox* b) { b->AskCheckBoxes("m", List({"1", "2", "3", "4", "5", "6", "7"})); },
         74, true, "", true},
        // After the check boxes (74) the next two keep the height.
        {"AskTextLines", [](TControlBox* b) { b->AskTextLines("m", List({"x"})); }, 74, true, "TextInput", false},
        {"AskTable", [](TControlBox* b) { b->AskTable("m", List({"x"}), '|'); }, 74, true, "TableInput", true},
        // After ShowText (211) the input keeps the room a one-line question has.
        {"ShowText again", [](TControlBox* b) { b->ShowText("m"); }, 211, false, "", true},
        {"AskTextLines after text", [](TControlBox* b) { b->AskTextLines("m", List({})); }, 174, true, "TextInput", false},
    };
    const std::vector<QWidget*> inputs = {box->StringInput, box->AuswahlInput, box->TextInput, box->TableInput};
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask(box);
        EXPECT_TRUE(Shown(box->Panel_top));
        EXPECT_EQ(box->Panel_top->geometry(), QRect(0, 0, 427, c.topHeight));
        // The splitter is 3 high and the buttons start at 214. A message of 174 therefore leaves
        // 37 for the input, and one of 211 leaves nothing, so the middle panel is hidden.
        EXPECT_EQ(box->SplitterTopMiddle->geometry(), QRect(0, c.topHeight, 427, 3));
        EXPECT_EQ(Shown(box->Panel_middle), c.middleShown);
        if (c.middleShown) {
            EXPECT_EQ(box->Panel_middle->geometry(), QRect(0, c.topHeight + 3, 427, 214 - c.topHeight - 3));
        }
        for (QWidget* input : inputs)
            EXPECT_EQ(Shown(input), input->objectName() == QLatin1String(c.shownInput)) << input->objectName().toStdString();
        // The hint says that Enter presses a button. It is hidden for text lines, where Enter
        // makes a new line instead.
        EXPECT_EQ(Shown(box->Label1), c.hintShown);
    }
}

// Without a message the splitter moves to 0 and the input gets 214 - 3 = 211. A later question
// with a message has to bring the panel back.
TEST_F(ControlBoxTest, EmptyMessageHidesTheMessageAreaAndTheInputMovesUp)
{
    box->AskInput("", "abc", 0);
    EXPECT_FALSE(Shown(box->Panel_top));
    EXPECT_EQ(box->SplitterTopMiddle->geometry(), QRect(0, 0, 427, 3));
    EXPECT_EQ(box->Panel_middle->geometry(), QRect(0, 3, 427, 211));
    box->AskInput("Zeile 1\r\nZeile 2", "abc", 0);
    EXPECT_TRUE(Shown(box->Panel_top));
    EXPECT_EQ(box->Message->document()->blockCount(), 2);
}

TEST_F(ControlBoxTest, AnchoredInputsFollowTheMiddlePanel)
{
    // The edit keeps 8 above and 11 below itself, together the 19 taken from the panel height. The
    // table leaves 3 below: 8 + 200 + 3 is 211.
    box->AskTextLines("m", List({}));
    const int middle = box->Panel_middle->height();
    EXPECT_EQ(box->TextInput->geometry(), QRect(9, 8, 408, middle - 19));
    box->AskTable("", List({"x"}), '|');
    EXPECT_EQ(box->Panel_middle->height(), 211);
    EXPECT_EQ(box->TableInput->geometry(), QRect(8, 8, 409, 200));
}

TEST_F(ControlBoxTest, SplitterMovesTheBorderWithinItsMinimumSizes)
{
    box->AskInput("m", "x", 0);
    // Drags from one border position to another. Mouse positions are relative to the splitter, so
    // the move ends at the press point plus the distance; the move event names no changed button
    // but lists the left one as held.
    const auto drag = [this](int fromY, int toY) {
        QWidget* splitter = box->SplitterTopMiddle;
        const QPointF start(10, 1);
        QMouseEvent press(QEvent::MouseButtonPress, start, splitter->mapToGlobal(start), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(splitter, &press);
        const QPointF end(10, 1 + toY - fromY);
        QMouseEvent move(QEvent::MouseMove, end, splitter->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(splitter, &move);
    };
    drag(174, 100);
    EXPECT_EQ(box->Panel_top->height(), 100);
    EXPECT_EQ(box->Panel_middle->geometry(), QRect(0, 103, 427, 111));
    // Each drag starts where the last one left the border. Both panels keep at least 40, so the
    // message ends between 40 and 214 - 3 - 40 = 171.
    drag(100, 0);
    EXPECT_EQ(box->Panel_top->height(), 40);
    drag(40, 400);
    EXPECT_EQ(box->Panel_top->height(), 214 - 3 - 40);
    EXPECT_EQ(box->Panel_middle->height(), 40);
}

// ---- inputs ----------------------------------------------------------------

TEST_F(ControlBoxTest, AskInputWithOneEntryShowsTheEdit)
{
    // A trailing separator adds no second entry, so "a#" is still a single text and is shown and
    // returned with its '#'.
    for (const char* text : {"abc", "", "a#"}) {
        SCOPED_TRACE(text);
        box->AskInput("m", text, 0);
        EXPECT_TRUE(Shown(box->StringInput));
        EXPECT_FALSE(Shown(box->AuswahlInput));
        EXPECT_EQ(GetText(box->StringInput), text);
        EXPECT_EQ(box->GetInput(), text);
    }
}

// itemIndex is what the caller passes; selected is the item it must lead to, with -1 for none, and
// input is the answer then returned.
struct ChoiceCase {
    const char* list;
    int itemIndex;
    std::vector<std::string> items;
    int selected;
    const char* input;
};

// A list is read as pairs of text and value if every second item is a number that can be a value;
// otherwise the items are plain texts. The index is looked up among the values first and used as a
// position only if no value matches: 100 finds "cm" by its value, 1 finds it by position, and 7
// finds nothing. A pair answers with its value, a plain item with its text.
TEST_F(ControlBoxTest, AskInputBuildsPlainAndPairLists)
{
    const std::vector<ChoiceCase> cases = {
        {"mm#10#cm#100", 100, {"mm", "cm"}, 1, "100"},
        {"mm#10#cm#100", 10, {"mm", "cm"}, 0, "10"},
        // No pair carries 1: taken as the position.
        {"mm#10#cm#100", 1, {"mm", "cm"}, 1, "100"},
        {"mm#10#cm#100", 7, {"mm", "cm"}, -1, ""},
        {"a#b#c", 1, {"a", "b", "c"}, 1, "b"},
        {"a#b#c", -1, {"a", "b", "c"}, -1, ""},
        {"a#b#c", 3, {"a", "b", "c"}, -1, ""},
        // -1 cannot be a value: four plain items.
        {"x#-1#y#2", 3, {"x", "-1", "y", "2"}, 3, "2"},
        // The last pair with the value wins.
        {"a#5#b#5", 5, {"a", "b"}, 1, "5"},
        // A text position holding a number is still a text.
        {"7#1#8#2", 2, {"7", "8"}, 1, "2"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + std::to_string(c.itemIndex));
        box->AskInput("m", c.list, c.itemIndex);
        ASSERT_TRUE(Shown(box->AuswahlInput));
        EXPECT_FALSE(Shown(box->StringInput));
        std::vector<std::string> items;
        for (int i = 0; i < box->AuswahlInput->count(); ++i)
            items.push_back(ItemText(box->AuswahlInput, i));
        EXPECT_EQ(items, c.items);
        EXPECT_EQ(box->AuswahlInput->currentIndex(), c.selected);
        EXPECT_EQ(box->GetInput(), c.input);
    }
}

TEST_F(ControlBoxTest, TypedTextIsTheAnswerOfTheChoice)
{
    // Index -1 chooses nothing and leaves the edit empty, so that the answer can only come from
    // typing.
    box->AskInput("m", "a#b#c", -1);
    EXPECT_EQ(GetText(box->AuswahlInput), "");
    box->AuswahlInput->lineEdit()->setText(QStringLiteral("xyz"));
    EXPECT_EQ(box->GetInput(), "xyz");
    // Typed over a chosen item, too.
    box->AskInput("m", "mm#10#cm#100", 100);
    box->AuswahlInput->lineEdit()->setText(QStringLiteral("dm"));
    EXPECT_EQ(box->GetInput(), "dm");
    // The typed text never becomes an item.
    EXPECT_EQ(box->AuswahlInput->count(), 2);
}

TEST_F(ControlBoxTest, AskChoiceTakesTheCallersItemsAndValues)
{
    // "Beton" has no value and answers with its text, while "Ziegel" answers with "12". No
    // selection answers with an empty text.
    const std::vector<ChoiceItem> items = {{"Ziegel", 12}, {"Beton", {}}, {"Estrich", 3}};
    box->AskChoice("m", items, 0);
    EXPECT_EQ(box->GetInput(), "12");
    box->AskChoice("m", items, 1);
    EXPECT_EQ(box->GetInput(), "Beton");
    box->AskChoice("m", items, -1);
    EXPECT_EQ(box->GetInput(), "");
    EXPECT_EQ(box->AuswahlInput->count(), 3);
}

// The size of a state is the group and a positive sign means checked. Here 1 checks box 0 in group
// 1, and 2 checks box 4 in group 2. The answer is the sum of 2 to the power of the box number over
// the checked boxes, 1 + 16 = 17. The eighth state has no caption and its box stays hidden.
TEST_F(ControlBoxTest, CheckBoxesFollowTheirGroups)
{
    box->AskCheckBoxes("m", List({"a", "b", "c", "d", "e", "f", "g"}), 1, -1, -1, -1, 2, -3, -4, 0);
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(Shown(box->CheckBoxes[i])) << i;
    EXPECT_FALSE(Shown(box->CheckBox7));
    EXPECT_EQ(box->CheckBoxGroup(0), 1);
    EXPECT_EQ(box->CheckBoxGroup(6), 4);
    EXPECT_EQ(GetCaption(box->CheckBox4), "e");
    EXPECT_EQ(box->GetInput(), "17");

    box->CheckBox2->click(); // checks 2, unchecks 0 of its group
    EXPECT_EQ(box->GetInput(), "20");
    box->CheckBox2->click(); // the only checked box of its group stays checked
    EXPECT_EQ(box->GetInput(), "20");
    box->CheckBox4->click(); // alone in its group: unchecks freely
    EXPECT_EQ(box->GetInput(), "4");
    // Box 5 is alone in its group, started unchecked through -3, and adds 32 to the 4 of box 2.
    box->CheckBox5->click();
    EXPECT_EQ(box->GetInput(), "36");
}

// State 0 leaves a box unchecked but still puts it in a group, so checking box 2 unchecks box 1
// and leaves 4. With boxes shown and none checked the answer is "0", not an empty text.
TEST_F(ControlBoxTest, BoxesWithStateZeroFormOneGroup)
{
    box->AskCheckBoxes("m", List({"a", "b", "c"}), 0, 0, 0);
    EXPECT_EQ(box->GetInput(), "0");
    box->CheckBox1->click();
    box->CheckBox2->click();
    EXPECT_EQ(box->GetInput(), "4");
}

TEST_F(ControlBoxTest, NoCaptionsNoBoxesNoInput)
{
    // The first question leaves two boxes shown and checked; the second must clear both marks,
    // although its states are again 1.
    box->AskCheckBoxes("m", List({"a", "b"}), 1, 1);
    box->AskCheckBoxes("m", List({}), 1, 1, 1, 1, 1, 1, 1, 1);
    for (QCheckBox* check : box->CheckBoxes) {
        EXPECT_FALSE(Shown(check));
        EXPECT_FALSE(check->isChecked());
    }
    EXPECT_EQ(box->GetInput(), "");
}

TEST_F(ControlBoxTest, TextLinesAndPlainText)
{
    // Lines are joined with CR LF and the last one gets it too, whereas an empty input gives no
    // line end at all.
    box->AskTextLines("m", List({"eins", "", "drei"}));
    EXPECT_EQ(box->GetInput(), "eins\r\n\r\ndrei\r\n");
    box->AskTextLines("m", List({}));
    EXPECT_EQ(box->GetInput(), "");
    box->ShowText("nur Text");
    EXPECT_EQ(box->GetInput(), "");
}

// A table as asked, the cells typed over it and the text it must give back.
struct TableCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<std::vector<std::string>> cellsTyped; // by row, then column; empty: as asked
    const char* result;
};

// A leading column is dropped only if it is empty in all rows. "||b" and "||c|d" make four
// columns, lose the first two and give "b|" and "c|d". Rows shorter than the widest one are filled
// up, so "c" in a two-column table returns as "c|". A separator typed into a cell is removed,
// since it would split the cell in the answer.
TEST_F(ControlBoxTest, TableTextKeepsFilledRowsAndDropsLeadingEmptyColumns)
{
    const std::vector<TableCase> cases = {
        {"as asked", {"a|b", "c"}, {}, "a|b\r\nc|\r\n"},
        {"first column empty", {"|b", "|c"}, {}, "b\r\nc\r\n"},
        {"empty row left out", {"a|b", "|", "c|d"}, {}, "a|b\r\nc|d\r\n"},
        {"only empty cells", {"|", "|"}, {}, ""},
        {"two leading empty columns", {"||b", "||c|d"}, {}, "b|\r\nc|d\r\n"},
        {"separator typed into a cell", {"a|b"}, {{"x|y", "b"}}, "xy|b\r\n"},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.name);
        box->AskTable("m", List(c.rows), '|');
        for (std::size_t row = 0; row < c.cellsTyped.size(); ++row)
            for (std::size_t col = 0; col < c.cellsTyped[row].size(); ++col)
                SetCell(box->TableInput, static_cast<int>(col), static_cast<int>(row), c.cellsTyped[row][col]);
        EXPECT_EQ(box->GetInput(), c.result);
    }
    // The cleaned text is written back into the cell.
    EXPECT_EQ(GetCell(box->TableInput, 0, 0), "xy");
}

TEST_F(ControlBoxTest, TableGridAsAsked)
{
    box->AskTable("m", List({"a|b", "c"}), '|');
    EXPECT_EQ(box->TableSeparator, '|');
    EXPECT_EQ(box->TableInput->rowCount(), 2);
    EXPECT_EQ(box->TableInput->columnCount(), 2);
    EXPECT_EQ(GetCell(box->TableInput, 1, 1), "");
    // The table opens with its last cell as the current one, here row 1 and column 1.
    EXPECT_EQ(box->TableInput->currentRow(), 1);
    EXPECT_EQ(box->TableInput->currentColumn(), 1);
    // The two columns share the table's width of 409 less 4, which gives 202 after integer
    // division.
    EXPECT_EQ(box->TableInput->columnWidth(0), (409 - 4) / 2);

    // A later, longer row widens the grid; no rows still give one row.
    box->AskTable("m", List({"a", "b|c|d"}), '|');
    EXPECT_EQ(box->TableInput->columnCount(), 3);
    EXPECT_EQ(GetCell(box->TableInput, 2, 0), "");
    box->AskTable("m", List({}), ';');
    EXPECT_EQ(box->TableInput->rowCount(), 1);
    EXPECT_EQ(box->TableInput->columnCount(), 1);
    // The one empty row is there for typing; left empty, it is dropped from the answer.
    EXPECT_EQ(box->GetInput(), "");
}

// ---- buttons -------------------------------------------------------------------

TEST_F(ControlBoxTest, ResultIsThePositionAmongVisibleButtonsTakenOnce)
{
    // With two buttons the middle one is hidden, so the right one is number 2; with three it is
    // number 3, and a lone button is number 1. A click stores this number, adds " !" to the
    // caption and disables the row, so that a question is answered once.
    box->ShowTwoButtons("Ja", "Nein");
    box->Button_Right->click();
    EXPECT_EQ(GetCaption(box->Button_Right), "Nein !");
    EXPECT_FALSE(box->Button_Left->isEnabled());
    EXPECT_FALSE(box->Button_Middle->isEnabled());
    EXPECT_FALSE(box->Button_Right->isEnabled());
    EXPECT_EQ(box->TakeResult(), 2);
    // The first call took the code and reset it to 0, so one click can't answer two questions.
    EXPECT_EQ(box->TakeResult(), 0);

    // Enabling the row again keeps the captions with their marks, and another click adds another
    // one. Showing a row with new captions starts without marks.
    box->EnableTwoButtons(true, true);
    EXPECT_EQ(GetCaption(box->Button_Right), "Nein !");
    box->Button_Right->click();
    EXPECT_EQ(GetCaption(box->Button_Right), "Nein ! !");
    EXPECT_EQ(box->TakeResult(), 2);

    box->ShowOneButton("OK");
    box->Button_Middle->click();
    EXPECT_EQ(box->TakeResult(), 1);

    box->ShowThreeButtons("Ja", "Nein", "Abbruch");
    box->Button_Middle->click();
    EXPECT_EQ(box->TakeResult(), 2);
    box->EnableThreeButtons(true, true, true);
    EXPECT_EQ(GetCaption(box->Button_Middle), "Nein !");
    box->Button_Right->click();
    EXPECT_EQ(box->TakeResult(), 3);
}

// The captions of the button row read whole: a long caption of either
// language, and one that gains a mark at each press while its caller asks
// again (as the choice of the data folder does at the first start).
TEST_F(ControlBoxTest, TheButtonCaptionsReadWholeAfterRepeatedPresses)
{
    const struct {
        const char* name;
        std::function<void()> ask;
        std::function<void()> askAgain;
        QPushButton* pressed;
    } cases[] = {
        {"two",
         [this] {
             // The string is split after \xDC because the following b and e would be read as
             // further hex digits of the escape.
             box->ShowTwoButtons("Verzeichnis w\xE4hlen ...", "\xDC" "bernehmen ...");
         },
         [this] { box->EnableTwoButtons(true, true); }, box->Button_Left},
        {"three",
         [this] {
             box->ShowThreeButtons("Weiter", "qel-Dateiverkn\xFCpfung", "Beenden");
         },
         [this] { box->EnableThreeButtons(true, true, true); }, box->Button_Middle},
        {"one",
         [this] { box->ShowOneButton("select installation folder and go on"); },
         [this] { box->SetOneButton(GetCaption(box->Button_Middle), true); }, box->Button_Middle},
    };
    // The box is shown and its events are processed before captions are measured, so that the row
    // has its real geometry.
    box->show();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.ask();
        QCoreApplication::processEvents();
        EXPECT_EQ(CutTexts(box->Panel_buttom), std::vector<std::string>{});
        // Each press adds " !" and disables the row, and asking again enables it. After three
        // rounds the caption is six characters longer and must still fit.
        for (int press = 0; press < 3; ++press) {
            UserClick(c.pressed);
            c.askAgain();
            QCoreApplication::processEvents();
        }
        EXPECT_NE(GetCaption(c.pressed).find(" ! ! !"), std::string::npos) << GetCaption(c.pressed);
        EXPECT_EQ(CutTexts(box->Panel_buttom), std::vector<std::string>{});
    }
    // A short row again: the buttons back in their places.
    box->ShowThreeButtons("Ja", "Nein", "Abbruch");
    // The regular row: left ends at 137 and middle at 273, each with a gap of 7 before the next.
    // Room taken for long captions has to be given back.
    EXPECT_EQ(box->Button_Left->geometry(), QRect(16, 8, 121, 33));
    EXPECT_EQ(box->Button_Middle->geometry(), QRect(144, 8, 129, 33));
    EXPECT_EQ(box->Button_Right->geometry(), QRect(280, 8, 129, 33));
}

TEST_F(ControlBoxTest, ButtonRowAndMostLayoutsClearTheCode)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->Button_Left->click();
    // Enabling the row discards the answer of the click before it, so a caller has to take the
    // result first.
    box->EnableTwoButtons(true, true);
    EXPECT_EQ(box->TakeResult(), 0);

    box->Button_Left->click();
    // These two leave an earlier answer in place. A caller that uses them without setting the
    // button row anew would take the old 1 for the answer to the new question.
    box->AskChoice("m", {{"a", {}}}, 0); // leaves the code
    box->AskCheckBoxes("m", List({"a"}));  // leaves the code
    EXPECT_EQ(box->ResultCode, 1);
    box->AskInput("m", "x", 0);
    EXPECT_EQ(box->ResultCode, 0);
}

// The underline follows the default button: the middle one when alone, otherwise the left one. If
// that button is disabled none is underlined, as Enter doesn't move on to another button.
TEST_F(ControlBoxTest, UnderlineMarksTheButtonEnterAnswers)
{
    box->ShowOneButton("OK");
    EXPECT_TRUE(Underlined(box->Button_Middle));
    box->SetOneButton("OK", false);
    EXPECT_FALSE(Underlined(box->Button_Middle));

    box->ShowThreeButtons("a", "b", "c");
    EXPECT_TRUE(Underlined(box->Button_Left));
    EXPECT_FALSE(Underlined(box->Button_Middle));
    EXPECT_FALSE(Underlined(box->Button_Right));

    box->SetTwoButtons("a", "c", false, true);
    EXPECT_FALSE(Shown(box->Button_Middle));
    EXPECT_FALSE(Underlined(box->Button_Left));
    EXPECT_FALSE(Underlined(box->Button_Right));

    box->ShowOneButton("OK");
    EXPECT_FALSE(Shown(box->Button_Left));
    EXPECT_FALSE(Shown(box->Button_Right));
    EXPECT_FALSE(Underlined(box->Button_Left));
}

TEST_F(ControlBoxTest, BeepWhenANewRowEnablesButtons)
{
    // The buttons start enabled: the first row changes nothing.
    box->ShowTwoButtons("Ja", "Nein");
    EXPECT_EQ(beeps, 0);
    // The click disables the row, so enabling it afterwards is a change and beeps.
    box->Button_Left->click();
    box->EnableTwoButtons(true, true);
    EXPECT_EQ(beeps, 1);
    box->SetTwoButtons("Ja", "Nein", false, true);
    EXPECT_EQ(beeps, 2);
    box->SetTwoButtons("Ja", "Nein", false, false); // a change, but nothing enabled
    EXPECT_EQ(beeps, 2);
    box->SetTwoButtons("Ja", "Nein", false, false); // no change
    EXPECT_EQ(beeps, 2);

    // Asking beeps for an input, a text and a table; not for the others.
    box->AskInput("m", "x", 0);
    box->AskTextLines("m", List({}));
    box->AskTable("m", List({}), '|');
    // Two beeps from the button rows and one each from the three questions above.
    EXPECT_EQ(beeps, 5);
    box->ShowText("m");
    box->AskChoice("m", {}, -1);
    box->AskCheckBoxes("m", List({"a"}));
    EXPECT_EQ(beeps, 5);
}

TEST_F(ControlBoxTest, FocusMovesOnlyWhileTheBoxShows)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->AskInput("m", "x", 0);
    // Until the box is shown, asking leaves the focus unset.
    EXPECT_EQ(box->focusWidget(), nullptr);

    box->show();
    box->AskInput("m", "x", 0);
    EXPECT_EQ(box->focusWidget(), box->StringInput);
    box->AskTable("m", List({"a|b"}), '|');
    EXPECT_EQ(box->focusWidget(), box->TableInput);

    // A button row that changes something: the first enabled button when no
    // edit, choice or text shows, else Message.
    box->ShowText("m");
    EXPECT_EQ(box->focusWidget(), box->Message);
    // The click disables the row, so the following SetTwoButtons counts as a change and moves the
    // focus. With the left button off, the right one is the first enabled button.
    box->Button_Right->click();
    box->SetTwoButtons("Ja", "Nein", false, true);
    EXPECT_EQ(box->focusWidget(), box->Button_Right);
    box->Button_Right->click();
    box->ShowText("m");
    box->SetTwoButtons("Ja", "Nein", false, false);
    EXPECT_EQ(box->focusWidget(), box->Message);
    box->AskTextLines("m", List({}));
    box->EnableTwoButtons(true, true);
    // The text input is showing, so the changed row leaves the keys there instead of giving them
    // to a button.
    EXPECT_EQ(box->focusWidget(), box->TextInput);
    box->hide();
}

// A question set up while the box is hidden, as its callers do, has the
// keys when the box shows again: the control it names (or the first one),
// not the hidden one the last question left them in; Enter answers it.
TEST_F(ControlBoxTest, AQuestionAskedWhileHiddenHasTheKeysWhenShown)
{
    const struct {
        const char* what;
        std::function<void()> ask;
        QWidget* input;
    } cases[] = {
        {"input", [this] { box->AskInput("m", "x", 0); }, box->StringInput},
        {"table", [this] { box->AskTable("m", List({"1;2"}), ';'); }, box->TableInput},
        {"check boxes", [this] { box->AskCheckBoxes("m", List({"a", "b"})); }, box->CheckBox0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box->ShowTwoButtons("Ja", "Nein");
        box->AskTextLines("m", List({}));
        box->show();
        // Puts the keys into a control that the next question hides. If the box kept it as the
        // focus, the new question would open with no usable control for the keyboard.
        FocusOn(box->TextInput);
        box->hide();
        box->ShowTwoButtons("Ja", "Nein");
        // The row is set before the question, both while the box is hidden. The input named by the
        // question must win over the buttons, which the changed row could have chosen.
        c.ask();
        box->show();
        box->activateWindow();
        QApplication::processEvents();
        EXPECT_EQ(box->focusWidget(), c.input);
        UserKey(box, Qt::Key_Return);
        EXPECT_EQ(box->TakeResult(), 1);
        box->hide();
    }
}

// ---- Enter -----------------------------------------------------------------

TEST_F(ControlBoxTest, EnterAnswersWithTheUnderlinedButton)
{
    box->show();
    box->ShowTwoButtons("Ja", "Nein");
    box->AskInput("m", "x", 0);
    // Enter in the edit works like a click on the left button, including the mark on its caption
    // and the disabled row.
    PressEnter(box->StringInput);
    EXPECT_EQ(box->TakeResult(), 1);
    EXPECT_EQ(GetCaption(box->Button_Left), "Ja !");

    // Left button disabled: nothing, and the right one is never the default.
    box->SetTwoButtons("Ja", "Nein", false, true);
    PressEnter(box->StringInput);
    EXPECT_EQ(box->TakeResult(), 0);
    // A click would have disabled the right button, so being still enabled shows that it wasn't
    // pressed.
    EXPECT_TRUE(box->Button_Right->isEnabled());

    // In a choice the box has the focus, not its edit.
    box->ShowOneButton("OK");
    box->AskInput("m", "a#b", 0);
    FocusOn(box->AuswahlInput);
    ASSERT_EQ(QApplication::focusWidget(), box->AuswahlInput);
    ASSERT_TRUE(EnterKey());
    EXPECT_EQ(box->TakeResult(), 1);
    // Enter answered the question and left the chosen item as it was.
    EXPECT_EQ(box->GetInput(), "a");

    box->ShowThreeButtons("a", "b", "c");
    box->ShowText("m");
    PressEnter(box->Message);
    EXPECT_EQ(box->TakeResult(), 1);
    box->SetThreeButtons("a", "b", "c", false, true, true);
    PressEnter(box->Message);
    EXPECT_EQ(box->TakeResult(), 0);
    box->hide();
}

// A button with the focus answers Enter itself, as the platform's buttons
// do: the first enabled button the focus rule gives a re-armed row, and a
// button the user reaches with Tab.
TEST_F(ControlBoxTest, EnterOnAButtonWithTheFocusPressesIt)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->ShowText("m");
    box->show();
    // The click disables both buttons. Enabling them later is then a change, which moves the focus
    // to the left button because only a message is showing.
    box->Button_Left->click();
    ASSERT_EQ(box->TakeResult(), 1);
    box->ShowText("m again");
    box->EnableTwoButtons(true, true);
    FocusOn(box->focusWidget() ? box->focusWidget() : box);
    ASSERT_EQ(QApplication::focusWidget(), box->Button_Left);
    ASSERT_TRUE(EnterKey());
    EXPECT_EQ(box->TakeResult(), 1);

    box->ShowTwoButtons("Ja", "Nein");
    box->AskInput("m", "x", 0);
    FocusOn(box->StringInput);
    // The first Tab leads from the edit to the left button and the second to the right one. Enter
    // must then give 2, although the underlined left button would give 1.
    ASSERT_TRUE(TabKey());
    ASSERT_TRUE(TabKey());
    ASSERT_EQ(QApplication::focusWidget(), box->Button_Right);
    ASSERT_TRUE(EnterKey());
    EXPECT_EQ(box->TakeResult(), 2);
    EXPECT_EQ(GetCaption(box->Button_Right), "Nein !");
    box->hide();
}

TEST_F(ControlBoxTest, EnterInTheTextInputMakesANewLine)
{
    box->show();
    box->ShowTwoButtons("Ja", "Nein");
    box->AskTextLines("m", List({"abc"}));
    // The cursor goes to the end so that Enter adds an empty line after "abc" instead of breaking
    // the text elsewhere. Two lines give two CR LF in the answer.
    box->TextInput->moveCursor(QTextCursor::End);
    PressEnter(box->TextInput);
    EXPECT_EQ(box->TakeResult(), 0);
    EXPECT_EQ(box->GetInput(), "abc\r\n\r\n");
    box->hide();
}

TEST_F(ControlBoxTest, TabLeavesTheTextInputAndTypesNoTab)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->AskTextLines("m", List({"abc"}));
    FocusOn(box->TextInput);
    box->TextInput->moveCursor(QTextCursor::End);
    ASSERT_TRUE(TabKey());
    // The focus has moved on, and the unchanged text shows that no tab character was typed.
    EXPECT_NE(QApplication::focusWidget(), box->TextInput);
    EXPECT_EQ(box->GetInput(), "abc\r\n");
    EXPECT_EQ(box->TakeResult(), 0);
    box->hide();
}

// Enter answers with the underlined button wherever the focus is in the
// box: on a check box (as in the device search's choice of IDs) and in the
// table. Escape there answers with the cancelling button.
TEST_F(ControlBoxTest, EnterAndEscapeOnACheckBoxOrTheTableAnswer)
{
    const struct {
        const char* what;
        // Asks the question and returns the control that is to receive the keys.
        std::function<QWidget*()> ask;
    } cases[] = {
        {"check box", [this] {
             box->AskCheckBoxes("m", List({"ID(hex): 0x01-0x1E", "ID(hex): 0x20-0x3E"}));
             return static_cast<QWidget*>(box->CheckBox1);
         }},
        {"table", [this] {
             box->AskTable("m", List({"1;2", "3;4"}), ';');
             return static_cast<QWidget*>(box->TableInput);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        box->ShowTwoButtons("Suchen", "Abbrechen");
        QWidget* control = c.ask();
        box->show();
        FocusOn(control);
        ASSERT_EQ(QApplication::focusWidget(), control);
        UserKey(control, Qt::Key_Escape);
        EXPECT_EQ(box->TakeResult(), 2);
        // The Escape answer disabled the row, so it is shown anew. That can move the focus to a
        // button, since neither a check box nor a table holds it there; hence the focus is set
        // again before Enter.
        box->ShowTwoButtons("Suchen", "Abbrechen");
        FocusOn(control);
        UserKey(control, Qt::Key_Return);
        EXPECT_EQ(box->TakeResult(), 1);
        // With the left button off, Enter presses nothing.
        box->SetTwoButtons("Suchen", "Abbrechen", false, true);
        FocusOn(control);
        UserKey(control, Qt::Key_Return);
        EXPECT_EQ(box->TakeResult(), 0);
    }
    box->hide();
}

// Escape answers every question with its safe choice: the rightmost button,
// or the one the question names; a safe choice that is off takes no key.
TEST_F(ControlBoxTest, EscapeAnswersWithTheSafeChoice)
{
    // The code is the button position Escape must give, with 0 for no answer. The cases run on one
    // box, and some build on the row the case before them left.
    const struct {
        const char* what;
        std::function<void()> ask;
        int code;
    } cases[] = {
        {"one button", [this] { box->ShowOneButton("Weiter"); }, 1},
        {"two buttons", [this] { box->ShowTwoButtons("Ja", "Nein"); }, 2},
        {"three buttons", [this] { box->ShowThreeButtons("Kopieren", "Verschieben", "Abbrechen"); }, 3},
        {"named left",
         [this] {
             box->ShowTwoButtons("Abbrechen", "Weiter");
             // The choice is named after the row is shown and has to last through the AskInput
             // that follows in the loop.
             box->SetSafeChoice(box->Button_Left);
         },
         1},
        {"named, then enabled anew",
         [this] {
             box->SetSafeChoice(box->Button_Left);
             // Switching the named button off and on again must not hand the safe choice to the
             // rightmost button.
             box->SetTwoButtons("Nein", "Ja", false, true);
             box->EnableTwoButtons(true, true);
         },
         1},
        {"safe choice off", [this] { box->SetTwoButtons("Verzeichnis w\xE4hlen ...", "\xDC" "bernehmen", true, false); }, 0},
        {"no answer safe",
         [this] {
             box->ShowOneButton("Start");
             box->SetNoSafeChoice();
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        // Gives the box an edit for the focus, so that Escape is tested from an input and not from
        // a button.
        box->AskInput("m", "", 0);
        box->show();
        FocusOn(box->StringInput);
        UserKey(box->StringInput, Qt::Key_Escape);
        EXPECT_EQ(box->TakeResult(), c.code);
        // A hidden box forgets the named choice: the next question starts
        // from the rightmost button.
        box->hide();
    }
    // The last case allowed no safe answer. After hiding, an ordinary row has to answer Escape
    // with its right button again, code 2.
    box->ShowTwoButtons("Abbrechen", "Weiter");
    box->show();
    UserKey(box, Qt::Key_Escape);
    EXPECT_EQ(box->TakeResult(), 2);
    box->hide();
}

// ---- showing and waiting -----------------------------------------------------

TEST_F(ControlBoxTest, ModalShowingEndsOnAClick)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->ShowText("m");
    // exec blocks until the box closes, so the click is queued beforehand and runs in the loop
    // exec starts.
    QTimer::singleShot(0, box, [this] { box->Button_Left->click(); });
    // The modal result is the number of visible buttons; the code is the position.
    EXPECT_EQ(box->exec(), 2);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(box->TakeResult(), 1);
}

TEST_F(ControlBoxTest, AModelessBoxStaysUpAfterAClick)
{
    box->ShowOneButton("OK");
    box->show();
    // Only the modal showing closes on a click; here the caller hides the box after taking the
    // answer.
    box->Button_Middle->click();
    EXPECT_TRUE(box->isVisible());
    box->hide();
}

TEST_F(ControlBoxTest, APollingCallerSeesTheAnswerClicked)
{
    box->SetTitle("Frage");
    box->ShowTwoButtons("Ja", "Nein");
    box->AskInput("m", "abc", 0);
    box->show();
    int ticks = 0;
    QTimer ticker;
    // Counts timer events to show that the waiting loop below keeps the rest of the program
    // running.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(1);
    QTimer::singleShot(20, box, [this] {
        SetText(box->StringInput, "neu");
        box->Button_Right->click();
    });
    int code = 0;
    // TakeResult doesn't wait, so the loop has to process messages itself; without that the click
    // would never be delivered and the loop would not end. The code is kept in a variable because
    // the call that finds it also clears it.
    while ((code = ControlBox->TakeResult()) == 0)
        Application->ProcessMessages();
    box->hide();
    EXPECT_EQ(code, 2);
    // The input can still be read after the box was hidden.
    EXPECT_EQ(box->GetInput(), "neu");
    EXPECT_GT(ticks, 0); // timers kept running while the caller waited
}

TEST_F(ControlBoxTest, WaitForResultShowsWaitsAndHides)
{
    box->ShowTwoButtons("Ja", "Nein");
    box->ShowText("m");
    // The click has to be scheduled first, as WaitForResult returns only with an answer.
    QTimer::singleShot(10, box, [this] { box->Button_Left->click(); });
    EXPECT_EQ(box->WaitForResult(), 1);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(ControlBox, box);
}

// The outer wait processes events, so a timer handler can ask a question in the middle of it. For
// that time ControlBox refers to another box; once the inner question is answered it refers to the
// first one again, whose message and buttons are untouched.
TEST_F(ControlBoxTest, AQuestionAskedWhileAnotherWaitsGetsItsOwnBox)
{
    box->ShowTwoButtons("Speichern", "Verwerfen");
    box->ShowText("erste Frage");
    int innerCode = 0;
    TControlBox* inner = nullptr;
    QTimer::singleShot(10, box, [&] {
        // A timer handler asks its own question while the first one waits.
        inner = ControlBox;
        ControlBox->ShowTwoButtons("Ja", "Nein");
        ControlBox->ShowText("zweite Frage");
        QTimer::singleShot(10, [&] { inner->Button_Right->click(); });
        innerCode = ControlBox->WaitForResult();
        // Scheduled only after the inner wait has returned, so the outer question is answered
        // second.
        QTimer::singleShot(10, box, [this] { box->Button_Left->click(); });
    });
    EXPECT_EQ(box->WaitForResult(), 1);
    EXPECT_EQ(innerCode, 2);
    ASSERT_NE(inner, nullptr);
    // The inner box is only compared by address here and not used any more.
    EXPECT_NE(inner, box);
    EXPECT_EQ(ControlBox, box);
    // The first question was left as it was asked.
    EXPECT_EQ(GetText(box->Message), "erste Frage");
    EXPECT_EQ(GetCaption(box->Button_Left), "Speichern !");
}

TEST_F(ControlBoxTest, ClosingTheMainWindowNeverAnswersAChoice)
{
    // With no question showing, nothing stands against closing.
    EXPECT_TRUE(TControlBox::CloseRequest());

    box->ShowTwoButtons("L\xF6schen", "Abbrechen");
    box->ShowText("Feld l\xF6schen?");
    box->show();
    // Two buttons are a decision, so closing is refused and the question stays as it was, with no
    // code and its buttons enabled.
    EXPECT_FALSE(TControlBox::CloseRequest());
    EXPECT_EQ(box->ResultCode, 0);
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->Button_Left->isEnabled());

    // A lone message has nothing to decide: it is acknowledged.
    box->ShowOneButton("OK");
    EXPECT_TRUE(TControlBox::CloseRequest());
    EXPECT_EQ(box->TakeResult(), 1);

    // A lone button with an input would hand the input on: refused.
    box->ShowOneButton("OK");
    // The input turns the lone button from an acknowledgement into an answer. It has to be asked
    // after the row for the box to hold both.
    box->AskInput("Name?", "", 0);
    EXPECT_FALSE(TControlBox::CloseRequest());
    EXPECT_EQ(box->ResultCode, 0);
    box->hide();
}

} // namespace

namespace {

// Runs the question twice inside a modal dialog, with a second window behind it, to check that the
// box alone receives input, on its first and on a repeated showing.
TEST_F(ControlBoxTest, AQuestionAskedWhileAModalDialogRunsTakesTheUsersKeysAndClicksAlone)
{
    QDialog dialog;
    auto* other = new QPushButton("anderes", &dialog);
    // Counts clicks that reach either the dialog's button or the one in the window behind; it must
    // stay 0.
    int otherClicks = 0;
    QObject::connect(other, &QPushButton::clicked, [&] { ++otherClicks; });
    QWidget window;
    auto* behind = new QPushButton("dahinter", &window);
    QObject::connect(behind, &QPushButton::clicked, [&] { ++otherClicks; });
    window.show();

    std::vector<int> codes;
    bool reached = true;
    int step = 0;
    // Set up before the question because WaitForResult blocks. It acts on both showings of the
    // box, and step makes the first one answer with Enter, code 1, and the second with a click on
    // the right button, code 2.
    WhenShown answer(box, [&](QWidget*) {
        // The user clicks the dialog and the window behind, then answers.
        UserClick(other);
        UserClick(behind);
        if (step++ == 0)
            UserKey(box, Qt::Key_Return);
        else
            UserClick(box->Button_Right);
        if (box->ResultCode == 0) {
            // The answer never arrived: end the wait so the test can go on.
            reached = false;
            // Calls the handler directly, without going through keys or mouse. Otherwise a blocked
            // answer would leave WaitForResult waiting for ever instead of failing the test.
            box->Button_Click(box->Button_Right);
        }
    });
    // The timer fires inside dialog.exec(), so the dialog is already modal when the question is
    // asked. Accepting it at the end lets exec return and the checks run.
    QTimer::singleShot(0, &dialog, [&] {
        for (int i = 0; i < 2; ++i) {
            box->ShowTwoButtons("Ja", "Nein");
            box->ShowText("Frage");
            codes.push_back(box->WaitForResult());
        }
        dialog.accept();
    });
    dialog.exec();
    EXPECT_TRUE(reached);
    EXPECT_EQ(codes, (std::vector<int>{1, 2}));
    EXPECT_EQ(otherClicks, 0);
}

} // namespace
