// The options menu of report elements: items and checks per kind, toggled
// bits, and the editors of tables, texts and properties blocks answered
// through the prompt box by script.
#include "modules/CControlBoxForm.h"
#include "platform/StringList.h"
#include "platform/WidgetText.h"
#include "reports/ElementMenu.h"
#include "tests/reports/ReportTestSupport.h"
#include "tests/support/UserInput.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cstdlib>
#include <deque>
#include <optional>
#include <functional>

namespace {

// Answers the prompt box: each step may change the input, then presses a
// button (1 left, 2 middle, 3 right of the three; 1 and 2 of two) or a key.
// Records the titles and the current cell shown.
class MenuBoxScript {
public:
    using Edit = std::function<void(TControlBox&)>;

    // The timer runs from construction on, but its ticks arrive only while events are processed. A
    // prompt box that waits for its answer does that, so Tick can answer it from inside the very
    // call that opened it.
    MenuBoxScript()
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
    }
    // Steps are used up in the order they were queued, one for each box answered, so they must be
    // queued before the call that opens the box.
    void Answer(int button, Edit edit = {}) { steps_.push_back({button, std::move(edit), {}}); }
    // The 0 stands for no button; Tick looks at the key first and returns before the button number
    // is checked.
    void AnswerByKey(Qt::Key key, Edit edit = {}) { steps_.push_back({0, std::move(edit), key}); }

    // Titles, Cells and Buttons grow together by one entry per answered box, so one index means
    // the same box in all three. Cells holds the row before the column.
    std::vector<std::string> Titles;
    std::vector<std::pair<int, int>> Cells;
    std::vector<std::string> Buttons;

private:
    // Handles at most one step per tick: find the waiting box, record how it looks, apply the
    // edit, then press the key or the button.
    void Tick()
    {
        // While a question waits, ControlBox names the spare box for nested
        // questions: look for the box on the screen.
        TControlBox* box = nullptr;
        // A visible box counts as waiting while its ResultCode is 0, so one that already has an
        // answer but is still on the screen does not use up the next step.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* shown = qobject_cast<TControlBox*>(window); shown && shown->isVisible() && shown->ResultCode == 0)
                box = shown;
        if (!box)
            return;
        // Without a step left the box would wait forever. The failure is recorded and the right
        // button pressed, so that the call which opened the box can return.
        if (steps_.empty()) {
            ADD_FAILURE() << "unexpected question: " << GetCaption(box);
            box->Button_Right->click();
            return;
        }
        // The step is copied before it leaves the queue, since a reference would dangle. It leaves
        // before the click, so that a tick during the click already sees the next step.
        const auto [button, edit, key] = steps_.front();
        steps_.pop_front();
        // Recorded before the edit runs, so the entries show the box as it was opened.
        Titles.push_back(GetCaption(box));
        Cells.push_back({box->TableInput->currentRow(), box->TableInput->currentColumn()});
        std::vector<QPushButton*> visible;
        std::string captions;
        // Hidden buttons are skipped, so the script's numbers count what the user sees from left
        // to right: with one of the three hidden, 2 means the second of the remaining two.
        for (QPushButton* b : {box->Button_Left, box->Button_Middle, box->Button_Right})
            if (!b->isHidden()) {
                visible.push_back(b);
                captions += GetCaption(b) + ";";
            }
        Buttons.push_back(captions);
        if (edit)
            edit(*box);
        if (key) {
            UserKey(box, *key);
            return;
        }
        // A wrong number would index past the visible buttons, and 0 would wrap around to a huge
        // index. Recording a failure does not stop the function, so the program ends here.
        if (button < 1 || button > static_cast<int>(visible.size())) {
            ADD_FAILURE() << "no button " << button;
            std::abort();
        }
        visible[static_cast<std::size_t>(button - 1)]->click();
    }

    struct Step {
        int button;
        Edit edit;
        std::optional<Qt::Key> key;
    };
    QTimer timer_;
    std::deque<Step> steps_;
};

// Elements in these tests carry their content in memory, and their change notifications are added
// up in one counter.
class ElementMenu : public ReportTest {
protected:
    void SetUp() override
    {
        ReportTest::SetUp();
        // The expected captions and titles are German, so the language is set before the prompt
        // box is created.
        texts_.Language = CTexts::German;
        ASSERT_TRUE(CreateControlBox());
    }
    void TearDown() override
    {
        delete ControlBox;
        // The pointer is global and outlives the test; cleared, it cannot lead the next test to
        // the deleted box.
        ControlBox = nullptr;
    }

    // An element of a kind with its content in memory, counting the change
    // notifications.
    std::unique_ptr<CReportElement> Element(const std::string& line)
    {
        auto element = ElementOf(line);
        // The callback writes to the fixture's counter through this, so it must not be called
        // after the fixture is gone. Its true is the answer that tells a menu action the report
        // took the change.
        element->ChangeCallback = [this](int code) {
            EXPECT_EQ(code, 0);
            ++changes;
            return true;
        };
        return element;
    }
    static void GiveLines(CReportElement& element, const std::vector<std::string>& lines)
    {
        // The empty list has to be adopted first, because Lines() then gives access to that same
        // list for filling.
        element.AdoptContent(ReportContent::OfLines(std::make_unique<TStringList>()));
        for (const std::string& line : lines)
            element.Lines()->Add(line);
        element.DataLoaded = true;
    }
    static void GiveProperties(CReportElement& element, CTextItemVector items)
    {
        element.AdoptContent(ReportContent::OfProperties(std::make_unique<CTextItemVector>(std::move(items))));
        element.DataLoaded = true;
    }
    // A checked item is marked by a star after its caption, so one comparison covers order,
    // wording and check marks.
    static std::vector<std::string> Captions(const CReportElement& element)
    {
        std::vector<std::string> captions;
        for (QAction* item : element.MenuItems)
            captions.push_back(GetCaption(item) + (item->isChecked() ? "*" : ""));
        return captions;
    }

    // Shared by all elements a test makes through Element(), so expected counts are running
    // totals.
    int changes = 0;
};

TEST_F(ElementMenu, ItemsAndChecksFollowTheKindAndItsBits)
{
    struct Case {
        std::string line;
        std::vector<std::string> captions;
    };
    // Bit n of the first parameter checks item n: 3 is 1 + 2 and checks the first two, 5 is 1 + 4
    // and checks the first and third, 8 checks the fourth.
    const Case cases[] = {
        {"1|p||0|0|10|10|0|3",
         {"Hintergrund l\xF6schen*", "Lineale anzeigen*", "Seitenverh\xE4ltnisse beibehalten", "Gitter anzeigen",
          "Messwerte anzeigen", "Farbprofil anzeigen"}},
        {"4|t||0|0|10|10|0|2", {"Hintergrund l\xF6schen", "Rahmen anzeigen*", "Tabelle \xE4ndern"}},
        {"16|b||0|0|10|10|0|5",
         {"Hintergrund l\xF6schen*", "Rahmen anzeigen", "Seitenverh\xE4ltnisse beibehalten*"}},
        {"128|d||0|0|10|10|0|0", {"Hintergrund l\xF6schen", "Rahmen anzeigen", "Seitenverh\xE4ltnisse beibehalten"}},
        {"32|x||0|0|10|10|0|3", {"Hintergrund l\xF6schen*", "Rahmen anzeigen*", "Text \xE4ndern"}},
        {"256|s||0|0|10|10|0|8|2",
         {"Hintergrund l\xF6schen", "Rahmen anzeigen", "Attributnamen verbergen", "Fixierung*", " Spaltenanzahl",
          "Signatur \xE4ndern"}},
    };
    QMenu menu;
    for (const Case& c : cases) {
        auto element = Element(c.line);
        // Without a menu to fill, the call just tells whether the kind has one, 1 or 0, and
        // creates no items.
        EXPECT_EQ(element->BuildPopupMenu(nullptr), 1) << c.line;
        EXPECT_TRUE(element->MenuItems.empty());
        // The same menu serves all cases. Its size matches each case alone, so building replaces
        // the earlier items instead of adding to them.
        EXPECT_EQ(element->BuildPopupMenu(&menu), static_cast<int>(c.captions.size())) << c.line;
        EXPECT_EQ(Captions(*element), c.captions) << c.line;
        EXPECT_EQ(menu.actions().size(), static_cast<qsizetype>(c.captions.size()));
        // Only the display options carry checks.
        int checkable = 0;
        for (QAction* item : element->MenuItems)
            checkable += item->isCheckable();
        EXPECT_EQ(checkable, ElementCheckItemCount(element->Kind));
        menu.hide();
    }
    // Diagrams and labels have no menu, and the menu stays as it was.
    for (const char* line : {"2|d||0|0|10|10|0|3", "64|l||0|0|10|10|0|3"}) {
        auto element = Element(line);
        EXPECT_EQ(element->BuildPopupMenu(nullptr), 0);
        EXPECT_EQ(element->BuildPopupMenu(&menu), 0);
        // Six items are left over from the properties block, the last case above.
        EXPECT_EQ(menu.actions().size(), 6);
        EXPECT_FALSE(element->DefaultAction());
    }
}

TEST_F(ElementMenu, ClickingAnOptionTogglesItsBitAndTellsTheReport)
{
    QMenu menu;
    auto plot = Element("1|p||0|0|10|10|0|3");
    plot->BuildPopupMenu(&menu);
    plot->NeedsRepaint = false;
    plot->MenuItems[3]->trigger(); // "Gitter anzeigen"
    // Item 3 stands for the bit of value 8, so 3 becomes 11; the second click below takes it back
    // to 3.
    EXPECT_EQ(plot->Parameter1, 11);
    EXPECT_TRUE(plot->NeedsRepaint);
    EXPECT_TRUE(plot->ChangedByMenu);
    EXPECT_EQ(changes, 1);
    // The open menu still shows what it showed; building it again shows the change.
    EXPECT_FALSE(plot->MenuItems[3]->isChecked());
    // Building makes the list of items anew, so the item is fetched from MenuItems again and not
    // kept from before.
    plot->BuildPopupMenu(&menu);
    EXPECT_TRUE(plot->MenuItems[3]->isChecked());
    plot->MenuItems[3]->trigger();
    EXPECT_EQ(plot->Parameter1, 3);

    auto text = Element("32|x||0|0|10|10|0|3");
    text->BuildPopupMenu(&menu);
    text->MenuItems[1]->trigger(); // a checked "Rahmen anzeigen"
    EXPECT_EQ(text->Parameter1, 1);
    // Without the menu a toggle changes nothing and a picture answers false.
    auto picture = Element("16|b||0|0|10|10|0|5");
    // Toggling an option needs its menu item; with none given, the 5 stays as it is.
    EXPECT_FALSE(picture->MenuAction(0, nullptr));
    EXPECT_EQ(picture->Parameter1, 5);
    // An element without a change callback (one of the pool) keeps the change
    // but answers false.
    auto pooled = ElementOf("16|b||0|0|10|10|0|5");
    pooled->BuildPopupMenu(&menu);
    pooled->MenuItems[1]->trigger();
    EXPECT_EQ(pooled->Parameter1, 7);
    EXPECT_FALSE(pooled->MenuAction(1, pooled->MenuItems[1]));
    // The total equals the calls made on plot, text and picture: three clicks and the direct one
    // without an item. The pooled element has no callback and adds nothing.
    EXPECT_EQ(changes, 4);
    menu.hide();
}

TEST_F(ElementMenu, TablesAndTextsAreEditedOnAcceptOnly)
{
    MenuBoxScript script;
    auto table = Element("4|t||0|0|10|10|0|3");
    GiveLines(*table, {"a|b", "c|d"});
    // The cell is really changed in the box before Cancel, so the unchanged lines below show that
    // the editor works on a copy until it is accepted.
    script.Answer(2, [](TControlBox& box) { SetCell(box.TableInput, 0, 0, "zz"); }); // cancelled
    // True although the edit was cancelled: the answer does not tell whether the content changed.
    EXPECT_TRUE(table->DefaultAction());
    EXPECT_EQ(table->Lines()->Lines(), (std::vector<std::string>{"a|b", "c|d"}));
    script.Answer(1, [](TControlBox& box) { SetCell(box.TableInput, 1, 1, "e"); });
    table->NeedsRepaint = false;
    EXPECT_TRUE(table->DefaultAction());
    EXPECT_EQ(table->Lines()->Lines(), (std::vector<std::string>{"a|b", "c|e"}));
    EXPECT_TRUE(table->NeedsRepaint);
    EXPECT_EQ(script.Titles[0], "Tabelle \xE4ndern");
    // The literal is split after \xDC because the b and e that follow are hex digits and would be
    // read as part of the escape.
    EXPECT_EQ(script.Buttons[0], "\xDC" "bernehmen;Abbrechen;");
    EXPECT_EQ(script.Cells[0], std::make_pair(0, 0));

    auto text = Element("32|x||0|0|10|10|0|3");
    GiveLines(*text, {"one"});
    script.Answer(1, [](TControlBox& box) { box.TextInput->setPlainText("first\nsecond"); });
    text->NeedsRepaint = false;
    EXPECT_TRUE(text->DefaultAction());
    EXPECT_EQ(text->Lines()->Lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(text->NeedsRepaint);
    script.Answer(2, [](TControlBox& box) { box.TextInput->setPlainText("lost"); });
    text->NeedsRepaint = false;
    // Item 2 opens the text editor and, unlike the toggles, works without a menu item.
    EXPECT_TRUE(text->MenuAction(2, nullptr));
    EXPECT_EQ(text->Lines()->Lines(), (std::vector<std::string>{"first", "second"}));
    EXPECT_FALSE(text->NeedsRepaint);
    EXPECT_EQ(script.Titles.back(), "Text \xE4ndern");
    // The text's menu ends at item 2. No step is queued, so a box opened here would fail the test.
    EXPECT_FALSE(text->MenuAction(3, nullptr));
    // The total equals the five calls made on table and text, the cancelled ones and the refused
    // item 3 among them.
    EXPECT_EQ(changes, 5);
}

// Escape answers each editor as "Abbrechen" does, wherever the focus is in
// the box: what was typed is dropped.
TEST_F(ElementMenu, EscapeCancelsEveryEditor)
{
    MenuBoxScript script;
    const struct {
        const char* line;
        const char* title;
        MenuBoxScript::Edit edit;
    } cases[] = {
        {"32|x||0|0|10|10|0|3", "Text \xE4ndern", [](TControlBox& box) { UserType(box.TextInput, "lost"); }},
        {"4|t||0|0|10|10|0|3", "Tabelle \xE4ndern", [](TControlBox& box) { SetCell(box.TableInput, 0, 0, "zz"); }},
        {"256|s||0|0|10|10|0|3|2", "Signatur \xE4ndern",
         [](TControlBox& box) { SetCell(box.TableInput, 0, 0, "zz"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        auto element = Element(c.line);
        const bool properties = element->Kind == rekSignature;
        if (properties)
            GiveProperties(*element, {{"Ort", "Halle"}});
        else
            GiveLines(*element, {"a|b"});
        // The edit runs before the key is sent, so Escape meets a box that holds unsaved input.
        script.AnswerByKey(Qt::Key_Escape, c.edit);
        EXPECT_TRUE(element->DefaultAction());
        ASSERT_FALSE(script.Titles.empty());
        EXPECT_EQ(script.Titles.back(), c.title);
        if (properties)
            EXPECT_EQ(*element->Properties(), (CTextItemVector{{"Ort", "Halle"}}));
        else
            EXPECT_EQ(element->Lines()->Lines(), std::vector<std::string>{"a|b"});
    }
}

TEST_F(ElementMenu, PropertiesBlockTakesColumnsAndEntries)
{
    MenuBoxScript script;
    auto block = Element("256|s||0|0|10|10|0|3|2");
    GiveProperties(*block, {{"Ort", "Halle"}, {"Datum", "1.2.2026"}});
    struct Count {
        std::string typed;
        int button;
        int columns;
    };
    // The rows build on each other: 3 is taken, abc is no number and gives 1, and the cancelled 5
    // leaves that 1 in place.
    for (const Count& c : {Count{"3", 1, 3}, Count{"abc", 1, 1}, Count{"5", 2, 1}}) {
        // The typed text is captured by value, since the step is stored in the queue and run
        // later.
        script.Answer(c.button, [typed = c.typed](TControlBox& box) { SetText(box.StringInput, typed); });
        EXPECT_TRUE(block->MenuAction(4, nullptr));
        EXPECT_EQ(block->ExtraParameters, std::vector<int>{c.columns}) << c.typed;
    }
    EXPECT_EQ(script.Titles[0], "Spaltenanzahl eingeben");

    // Two new lines left empty, then Accept: nothing added.
    script.Answer(2);
    // Each press of the middle button adds a row and asks again, so the one DefaultAction below
    // uses up three steps.
    script.Answer(2);
    script.Answer(1);
    EXPECT_TRUE(block->DefaultAction());
    EXPECT_EQ(*block->Properties(), (CTextItemVector{{"Ort", "Halle"}, {"Datum", "1.2.2026"}}));
    EXPECT_EQ(script.Titles.back(), "Signatur \xE4ndern");
    EXPECT_EQ(script.Buttons.back(), "\xDC" "bernehmen;neue Zeile;Abbrechen;");
    // The first pass starts at the top, later ones at the last row.
    EXPECT_EQ(script.Cells[3], std::make_pair(0, 0));
    // Entries 0 to 2 belong to the column questions, so 3 is the editor's first pass. With two
    // items present, the added row has index 2.
    EXPECT_EQ(script.Cells[4], std::make_pair(2, 0));

    // A new line filled in, then Accept; a line of only a value keeps it.
    script.Answer(2);
    script.Answer(1, [](TControlBox& box) {
        // SetCell takes the column before the row: this fills the caption of the new third row,
        // the next call its value, and the last one empties the caption of the first row.
        SetCell(box.TableInput, 0, 2, "Firma");
        SetCell(box.TableInput, 1, 2, "Kelmo");
        SetCell(box.TableInput, 0, 0, "");
    });
    EXPECT_TRUE(block->DefaultAction());
    EXPECT_EQ(*block->Properties(), (CTextItemVector{{"", "Halle"}, {"Datum", "1.2.2026"}, {"Firma", "Kelmo"}}));
    // Cancel leaves the items.
    script.Answer(3, [](TControlBox& box) { SetCell(box.TableInput, 1, 0, "x"); });
    EXPECT_TRUE(block->DefaultAction());
    EXPECT_EQ(block->Properties()->size(), 3u);
    EXPECT_EQ(block->Properties()->front().Object, "Halle");
}

TEST_F(ElementMenu, EditorLinesBecomeProperties)
{
    TStringList lines;
    for (const char* line : {"Ort|Halle", "|", "nur Wert", "|Wert", "Name|", "a|b|c"})
        lines.Add(line);
    // A line with nothing on either side of its bar is dropped, while one empty half is kept.
    // Further bars stay in the value, as in a|b|c.
    EXPECT_EQ(PropertiesFromLines(lines),
              (CTextItemVector{{"Ort", "Halle"}, {"", "nur Wert"}, {"", "Wert"}, {"Name", ""}, {"a", "b|c"}}));
}

} // namespace
