// 1252 text into and out of each kind of widget, the tags controls carry and
// the walk over menus that the form does not own.
#include "platform/Cp1252.h"
#include "platform/RadioGroup.h"
#include "platform/StringList.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QCoreApplication>
#include <QScrollBar>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace {

// Every byte that 1252 defines, the undefined ones and a line break.
const std::string kAllBytes = [] {
    std::string s;
    // The counter is an int because an unsigned char could never reach 0x100. The range includes
    // '&', which Qt takes as a shortcut mark in the captions of buttons and menus, so the round
    // trip covers that as well.
    for (int b = 0x20; b < 0x100; ++b)
        s += static_cast<char>(b);
    return s;
}();

TEST(WidgetText, CaptionsKeepEvery1252Byte)
{
    QWidget form;
    std::vector<QObject*> controls = {new QLabel(&form), new QPushButton(&form), new QCheckBox(&form),
        new QGroupBox(&form), new TRadioGroup(&form), new QAction(&form), new QMenu(&form)};
    for (QObject* control : controls) {
        SetCaption(control, kAllBytes);
        EXPECT_EQ(GetCaption(control), kAllBytes) << control->metaObject()->className();
        EXPECT_EQ(GetText(control), kAllBytes) << control->metaObject()->className();
    }
    // Byte 0x96 is the en dash in 1252 and takes three bytes in UTF-8.
    SetCaption(&form, "KelmoTools \x96 Projekt");
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("KelmoTools \xE2\x80\x93 Projekt"));
}

TEST(WidgetText, LabelShowsMarkupAsPlainTextAndBreaksLines)
{
    QLabel label;
    SetCaption(&label, "<b>x</b> < 5\r\nzweite Zeile");
    // By default a label guesses its format and would show "<b>" as markup. Inside the label a
    // line ends with LF alone; GetCaption gives the CR back.
    EXPECT_EQ(label.textFormat(), Qt::PlainText);
    EXPECT_EQ(label.text(), QString("<b>x</b> < 5\nzweite Zeile"));
    EXPECT_EQ(GetCaption(&label), "<b>x</b> < 5\r\nzweite Zeile");
}

TEST(WidgetText, MemoLinesAndText)
{
    QPlainTextEdit memo;
    TStringList lines;
    lines.Add("erste");
    lines.Add("");
    lines.Add("dritte \xB1");
    SetLines(&memo, lines);
    // CRLF stands between the lines and not after the last, unlike the Text of a string list.
    EXPECT_EQ(GetText(&memo), "erste\r\n\r\ndritte \xB1");
    AddLine(&memo, "vierte");
    EXPECT_EQ(GetLines(&memo).Count(), 4);
    EXPECT_EQ(GetLines(&memo)[3], "vierte");

    SetText(&memo, "a\rb\nc");
    EXPECT_EQ(GetLines(&memo).Count(), 3);
    SetText(&memo, "");
    // Qt keeps one empty block even in an empty document, yet this counts as no lines.
    EXPECT_EQ(GetLines(&memo).Count(), 0);
}

// Lines added at once leave the memo as adding them one by one does: its
// text, its lines and, shown, where it is scrolled to.
TEST(WidgetText, MemoLinesAddedAtOnceAsOneByOne)
{
    // The cases vary what makes appending differ: an empty or filled memo, empty lines at the
    // start and end, and lines that carry breaks of their own. The last one has 100 lines, far
    // more than the small memo can show, so that scrolling matters.
    const struct {
        std::vector<std::string> before;
        std::vector<std::string> added;
    } cases[] = {
        {{}, {"eins", "zwei"}},
        {{}, {"", "", "eins", "", "zwei", ""}},
        {{}, {"", ""}},
        {{"alt"}, {"", "eins"}},
        {{"alt"}, {""}},
        {{"alt"}, {"ende\r", "cr\rlf\r\n", "\r\n", "nach"}},
        {{}, {"\n", "x"}},
        {{"alt"}, {}},
        {std::vector<std::string>(40, "davor"), std::vector<std::string>(60, "0123456789 \xB1")},
    };
    for (const auto& c : cases) {
        QPlainTextEdit oneByOne;
        QPlainTextEdit atOnce;
        TStringList added;
        for (QPlainTextEdit* memo : {&oneByOne, &atOnce}) {
            memo->resize(200, 120);
            // The scroll range depends on the laid-out size, so both memos are shown before any
            // line goes in.
            memo->show();
            for (const std::string& line : c.before)
                AddLine(memo, line);
        }
        for (const std::string& line : c.added) {
            AddLine(&oneByOne, line);
            added.Add(line);
        }
        AddLines(&atOnce, added);
        // Lets pending layout and scroll bar updates finish before the two memos are compared.
        QCoreApplication::processEvents();
        const std::string trace = added.Text();
        EXPECT_EQ(atOnce.toPlainText(), oneByOne.toPlainText()) << trace;
        // Block count and emptiness are compared besides the text, because the text alone would
        // not show a difference in the state of the document.
        EXPECT_EQ(atOnce.blockCount(), oneByOne.blockCount()) << trace;
        EXPECT_EQ(atOnce.document()->isEmpty(), oneByOne.document()->isEmpty()) << trace;
        EXPECT_EQ(atOnce.verticalScrollBar()->maximum(), oneByOne.verticalScrollBar()->maximum()) << trace;
        EXPECT_EQ(atOnce.verticalScrollBar()->value(), oneByOne.verticalScrollBar()->value()) << trace;
    }
}

TEST(WidgetText, ComboItemsValuesAndText)
{
    QComboBox box;
    TStringList items;
    items.Add("deutsch");
    items.Add("english");
    SetItems(&box, items);
    AddItem(&box, "cm", 100);
    EXPECT_EQ(GetItems(&box).Count(), 3);
    int value = -1;
    // Items that came from SetItems carry no value, so the call reports failure; "cm" was added
    // with 100.
    EXPECT_FALSE(ItemValue(&box, 0, value));
    EXPECT_TRUE(ItemValue(&box, 2, value));
    EXPECT_EQ(value, 100);

    // A list box selects the item of that text; none when there is none.
    SetText(&box, "english");
    EXPECT_EQ(box.currentIndex(), 1);
    SetText(&box, "fran\xE7" "ais");
    EXPECT_EQ(box.currentIndex(), -1);
    SetItemText(&box, 0, "Deutsch \xC4");
    EXPECT_EQ(ItemText(&box, 0), "Deutsch \xC4");

    // An editable box takes any text.
    box.setEditable(true);
    SetText(&box, "xyz \xFC");
    EXPECT_EQ(GetText(&box), "xyz \xFC");
}

TEST(WidgetText, ListGridAndTree)
{
    QListWidget list;
    AddItem(&list, "COM1");
    AddItem(&list, "COM\xB3");
    EXPECT_EQ(ItemText(&list, 1), "COM\xB3");
    EXPECT_EQ(ItemText(&list, 5), "");
    EXPECT_EQ(GetItems(&list).Count(), 2);

    QTableWidget grid(2, 3);
    // The column comes before the row here, while QTableWidget takes the row first: cell (2, 1) is
    // item(1, 2).
    SetCell(&grid, 2, 1, "?/?");
    EXPECT_EQ(GetCell(&grid, 2, 1), "?/?");
    EXPECT_EQ(grid.item(1, 2)->text(), QString("?/?"));
    // The grid has columns 0 to 2, so writing to 3 or -1 does nothing.
    SetCell(&grid, 3, 0, "outside");
    SetCell(&grid, -1, 0, "outside");
    EXPECT_EQ(GetCell(&grid, 3, 0), "");
    // This cell lies inside the grid but was never filled, and reads as empty too.
    EXPECT_EQ(GetCell(&grid, 0, 0), "");
}

TEST(RadioGroup, SelectionAndItems)
{
    TRadioGroup group;
    int changes = 0;
    int clicks = 0;
    QObject::connect(&group, &TRadioGroup::ItemIndexChanged, [&] { ++changes; });
    QObject::connect(&group, &TRadioGroup::Clicked, [&] { ++clicks; });
    group.SetItems({"eins", "zwei", "drei", "vier"});
    group.SetColumns(2);
    EXPECT_EQ(group.Count(), 4);
    EXPECT_EQ(group.ItemIndex(), -1);

    group.SetItemIndex(1);
    EXPECT_TRUE(group.Button(1)->isChecked());
    group.Button(3)->click();
    EXPECT_EQ(group.ItemIndex(), 3);
    EXPECT_FALSE(group.Button(1)->isChecked());
    // Selecting by index is not a click; only the button press counts.
    EXPECT_EQ(clicks, 1);

    group.SetItemIndex(-1);
    // Clearing must reach every button, since Qt does not let the checked one of an exclusive
    // group simply be unchecked.
    for (int i = 0; i < group.Count(); ++i)
        EXPECT_FALSE(group.Button(i)->isChecked());
    group.SetItemIndex(7); // outside: nothing selected
    EXPECT_EQ(group.ItemIndex(), -1);
    // The changes are to 1, to 3 and to -1. Index 7 ends at -1 again and reports nothing.
    EXPECT_EQ(changes, 3);

    group.SetItemText(2, "dr\xE9i");
    EXPECT_EQ(group.ItemText(2), "dr\xE9i");
    EXPECT_EQ(group.ItemText(9), "");
}

TEST(Tags, EveryWidgetAndActionCarriesOne)
{
    QWidget form;
    auto* label = new QLabel(&form);
    auto* action = new QAction(&form);
    // An untagged object reads as 0, so a tag of 0 cannot be told from no tag.
    EXPECT_EQ(GetTag(label), 0);
    EXPECT_EQ(GetTag(nullptr), 0);
    SetTag(label, 1270);
    SetTag(action, 19205);
    EXPECT_EQ(GetTag(label), 1270);
    EXPECT_EQ(GetTag(action), 19205);
    SetTag(label, 0);
    EXPECT_EQ(GetTag(label), 0);
}

TEST(Tags, WalkReachesMenusShownButNotOwnedOnce)
{
    QWidget form;
    auto* bar = new QMenuBar(&form);
    auto popup = std::make_unique<QMenu>(); // a menu without a parent
    SetTag(popup.get(), 10);
    SetTag(popup->addAction(QString()), 11);
    // This action is both a child of the menu and in its action list, so a walk can meet it twice
    // but must report it once.
    auto* loose = new QAction(popup.get());
    SetTag(loose, 12);
    popup->addAction(loose);
    // The bar does not take ownership of a menu passed in, so this one is found through the bar's
    // actions and not among the form's children.
    bar->addMenu(popup.get());
    auto* owned = bar->addMenu(QString());
    SetTag(owned, 20);
    auto* timer = new QTimer(&form); // not a control
    SetTag(timer, 99);

    std::vector<int> tags;
    WalkControls(&form, [&](QObject* control) {
        if (GetTag(control))
            tags.push_back(GetTag(control));
    });
    // The owned menu comes first although it was added second: the menu without a parent follows
    // it. The timer's 99 is absent.
    EXPECT_EQ(tags, (std::vector<int>{20, 10, 11, 12}));
}

} // namespace
