// Relabelling forms from the text ids their controls carry.
#include "app/Localise.h"
#include "app/Texts.h"
#include "modules/TextLookup.h"
#include "platform/RadioGroup.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>

#include <map>
#include <memory>
#include <string>

namespace {

// Labels forms through LocaliseControls and LocaliseChildren by the text id each control carries
// as its tag, and checks the captions, items and selections that result. Tagged sets the id and
// hands the control back, so a form can be built in single expressions. The texts come from the
// real CTexts, or from a fixed map where a test needs a particular list. For combo boxes and radio
// groups a text is split at '#', and the number of parts decides how, or whether, it is applied.
template <class T>
T* Tagged(T* control, int id)
{
    SetTag(control, id);
    return control;
}

// A form with a tagged control of every kind, some inside group boxes,
// a page and a panel.
struct TestForm {
    TestForm()
    {
        SetTag(&form, 1412);
        bar = new QMenuBar(&form);
        menu = Tagged(bar->addMenu("Options"), 1400);
        action = Tagged(menu->addAction("General"), 1412);
        label = Tagged(new QLabel("Language", &form), 1010);
        // Carries no id, so its caption must survive each language switch.
        untagged = new QLabel("as designed", &form);
        // There is no text for 602; the label then shows the id between question marks.
        missing = Tagged(new QLabel("?", &form), 602);
        group = Tagged(new QGroupBox("group", &form), 1502);
        check = Tagged(new QCheckBox("check", group), 1553);
        inner = Tagged(new QGroupBox("inner", group), 1504);
        radio = Tagged(new QRadioButton("radio", inner), 1556);
        tabs = new QTabWidget(&form);
        // Created without a parent; addTab below hands it to the tab widget.
        page = Tagged(new QWidget, 1601);
        tabs->addTab(page, "page");
        button = Tagged(new QPushButton("button", page), 1004);
        panel = Tagged(new QFrame(&form), 1500);
        tool = Tagged(new QToolButton(panel), 5812);
        radios = Tagged(new TRadioGroup(&form), 1561);
        radios->SetItems({"1", "2", "3", "4", "5"});
        // A selection other than the first, so that a relabelling that resets it is noticed.
        radios->SetItemIndex(3);
        combo = Tagged(new QComboBox(&form), 5092);
        for (const char* item : {"1", "2", "3", "4"})
            combo->addItem(item);
        combo->setCurrentIndex(2);
    }

    // The controls are its direct or indirect children and are deleted with it; the pointers below
    // own nothing.
    QWidget form;
    QMenuBar* bar;
    QMenu* menu;
    QAction* action;
    QLabel* label;
    QLabel* untagged;
    QLabel* missing;
    QGroupBox* group;
    QCheckBox* check;
    QGroupBox* inner;
    QRadioButton* radio;
    QTabWidget* tabs;
    QWidget* page;
    QPushButton* button;
    QFrame* panel;
    QToolButton* tool;
    TRadioGroup* radios;
    QComboBox* combo;
};

// Texts given by the test.
class FixedTexts : public TextProvider {
public:
    // The second argument is ignored, so these texts are the same in whatever language is asked
    // for.
    std::string GetText(int id, int) const override
    {
        auto it = texts.find(id);
        // A missing id gives a visible mark such as ?9?, the form CTexts also uses.
        return it != texts.end() ? it->second : "?" + std::to_string(id) + "?";
    }
    std::map<int, std::string> texts;
};

// Covers the controls whose caption is the whole text. The list controls and the two special
// labels are checked by the test itself.
void ExpectLabelledIn(const TestForm& f, const CTexts& texts)
{
    const auto text = [&](int id) { return texts.GetText(id); };
    EXPECT_EQ(GetCaption(&f.form), text(1412));
    EXPECT_EQ(GetCaption(f.menu), text(1400));
    EXPECT_EQ(GetCaption(f.action), text(1412));
    EXPECT_EQ(GetCaption(f.label), text(1010));
    EXPECT_EQ(GetCaption(f.group), text(1502));
    EXPECT_EQ(GetCaption(f.check), text(1553));
    EXPECT_EQ(GetCaption(f.inner), text(1504));
    EXPECT_EQ(GetCaption(f.radio), text(1556));
    EXPECT_EQ(GetCaption(f.page), text(1601));
    EXPECT_EQ(GetCaption(f.button), text(1004));
    EXPECT_EQ(GetCaption(f.tool), text(5812));
}

} // namespace

TEST(Localise, RelabelsEveryTaggedControlOnLanguageSwitches)
{
    CTexts texts;
    TestForm f;
    // German comes twice: the last pass shows that labels are found by id, and not by the caption
    // the English pass left.
    for (int language : {CTexts::German, CTexts::English, CTexts::German}) {
        texts.Language = language;
        ASSERT_TRUE(LocaliseControls(&f.form, texts));
        ExpectLabelledIn(f, texts);
    }
    EXPECT_EQ(GetCaption(f.untagged), "as designed");
    EXPECT_EQ(GetCaption(f.missing), "?602?");
    // The radio group's first list item is its caption, the others its items.
    EXPECT_EQ(GetCaption(f.radios), "keine");
    // The caption takes the first part of the text, so item 0 gets the second part and item 4 the
    // sixth.
    EXPECT_EQ(f.radios->ItemText(0), "2D-Plot (1 Schicht)");
    EXPECT_EQ(f.radios->ItemText(4), "2D-Plot (3 Schicht)");
    EXPECT_EQ(f.radios->ItemIndex(), 3);
    EXPECT_EQ(ItemText(f.combo, 2), "links unten");
    EXPECT_EQ(f.combo->currentIndex(), 2);
}

TEST(Localise, GroupBoxAloneRelabelsItsCaptionAndInnerControls)
{
    CTexts texts;
    texts.Language = CTexts::English;
    TestForm f;
    ASSERT_TRUE(LocaliseChildren(f.group, texts));
    EXPECT_EQ(GetCaption(f.group), "Offline analyze");
    EXPECT_EQ(GetCaption(f.check), "show values");
    EXPECT_EQ(GetCaption(f.radio), "upper left");
    EXPECT_EQ(GetCaption(f.label), "Language"); // outside the group box
}

TEST(Localise, ComboBoxTakesItemsOrItemValuePairsAndKeepsItsSelection)
{
    struct Case {
        const char* Text;
        const char* Items;  // expected items joined by '|'
        const char* Values; // expected values joined by '|', empty: none
    };
    // The box has three items. Three parts replace the item texts; six are read as pairs of text
    // and value, so zwei gets 20 and drei gets -3. Two or four parts are neither, and the box
    // stays as it is while the call still succeeds.
    const Case cases[] = {
        {"eins#zwei#drei", "eins|zwei|drei", ""},
        {"eins#1#zwei#20#drei#-3", "eins|zwei|drei", "1|20|-3"},
        {"eins#zwei", "a|b|c", ""},             // fits neither: unchanged
        {"eins#zwei#drei#vier", "a|b|c", ""},    // four items for three
    };
    for (const Case& c : cases) {
        FixedTexts texts;
        texts.texts[7] = c.Text;
        QWidget form;
        auto* box = Tagged(new QComboBox(&form), 7);
        box->addItems({"a", "b", "c"});
        box->setCurrentIndex(1);
        ASSERT_TRUE(LocaliseControls(&form, texts)) << c.Text;
        std::string items, values;
        for (int k = 0; k < box->count(); ++k) {
            items += (k ? "|" : "") + ItemText(box, k);
            int value = 0;
            // Items without a value add nothing, so the joined string stays empty when the text
            // gave plain items.
            if (ItemValue(box, k, value))
                values += (values.empty() ? "" : "|") + std::to_string(value);
        }
        EXPECT_EQ(items, c.Items) << c.Text;
        EXPECT_EQ(values, c.Values) << c.Text;
        EXPECT_EQ(box->currentIndex(), 1) << c.Text;
    }
}

TEST(Localise, NothingSelectedStaysUnselectedAndEditTextFollowsTheItemUnlessTyped)
{
    FixedTexts texts;
    texts.texts[7] = "eins#zwei";
    texts.texts[8] = "eins#zwei";
    QWidget form;
    auto* none = Tagged(new QComboBox(&form), 7);
    none->addItems({"a", "b"});
    none->setCurrentIndex(-1);
    auto* editable = Tagged(new QComboBox(&form), 8);
    editable->setEditable(true);
    editable->addItems({"a", "b"});
    // The edit text b is the selected item's own text, so it counts as a label and becomes zwei.
    editable->setCurrentIndex(1);
    // A value typed into an editable box is no label: it stays, with or
    // without a selected item (a range list "0#to#65535" and 65000).
    auto* typed = Tagged(new QComboBox(&form), 7);
    typed->setEditable(true);
    typed->addItems({"a", "b"});
    typed->setCurrentIndex(-1);
    typed->setEditText("65000");
    auto* edited = Tagged(new QComboBox(&form), 8);
    edited->setEditable(true);
    edited->addItems({"a", "b"});
    edited->setCurrentIndex(0);
    // Item 0 is selected, but 12 differs from its text a, so it counts as typed: it stays, while
    // the item itself becomes eins.
    edited->setEditText("12");
    ASSERT_TRUE(LocaliseControls(&form, texts));
    EXPECT_EQ(none->currentIndex(), -1);
    EXPECT_EQ(GetText(editable), "zwei");
    EXPECT_EQ(GetText(typed), "65000");
    EXPECT_EQ(typed->currentIndex(), -1);
    EXPECT_EQ(GetText(edited), "12");
    EXPECT_EQ(edited->itemText(0).toStdString(), "eins");
}

TEST(Localise, RadioGroupKeepsItemsBeyondTheList)
{
    FixedTexts texts;
    // One caption and two labels for four items: the first two items are renamed, the others keep
    // 3 and 4. A list that is too short is accepted here, while one that is too long is an error.
    texts.texts[7] = "Titel#a#b";
    QWidget form;
    auto* group = Tagged(new TRadioGroup(&form), 7);
    group->SetItems({"1", "2", "3", "4"});
    group->SetItemIndex(2);
    ASSERT_TRUE(LocaliseControls(&form, texts));
    EXPECT_EQ(GetCaption(group), "Titel");
    EXPECT_EQ(group->ItemText(0), "a");
    EXPECT_EQ(group->ItemText(1), "b");
    EXPECT_EQ(group->ItemText(2), "3");
    EXPECT_EQ(group->ItemText(3), "4");
    EXPECT_EQ(group->ItemIndex(), 2);
}

TEST(Localise, ListThatDoesNotFitStopsWithAnError)
{
    struct Case {
        const char* Text;
        bool Radio;
    };
    // The radio text has three labels for two items. The combo text has four parts for two items
    // and so reads as pairs, but x is no number.
    for (const Case& c : {Case{"Titel#a#b#c", true}, Case{"eins#1#zwei#x", false}}) {
        FixedTexts texts;
        texts.texts[1] = "before";
        texts.texts[2] = c.Text;
        texts.texts[3] = "after";
        QWidget form;
        auto* first = Tagged(new QLabel("1", &form), 1);
        QWidget* bad = nullptr;
        if (c.Radio) {
            auto* group = Tagged(new TRadioGroup(&form), 2);
            group->SetItems({"x", "y"});
            bad = group;
        } else {
            auto* box = Tagged(new QComboBox(&form), 2);
            box->addItems({"x", "y"});
            bad = box;
        }
        // Created after the control that fails. Children are visited in the order of their
        // creation, so this label keeps its 3 while the first one has already changed.
        auto* last = Tagged(new QLabel("3", &form), 3);
        std::string error;
        EXPECT_FALSE(LocaliseControls(&form, texts, &error)) << c.Text;
        // The error quotes the text that did not fit, so it can be found in the language file.
        EXPECT_NE(error.find(c.Text), std::string::npos) << error;
        EXPECT_EQ(GetCaption(first), "before");
        EXPECT_EQ(GetCaption(last), "3");
        if (!c.Radio) { // the box is left as it was
            auto* box = static_cast<QComboBox*>(bad);
            ASSERT_EQ(box->count(), 2);
            EXPECT_EQ(ItemText(box, 0), "x");
        }
    }
}

TEST(Localise, LanguageFileInWindows1252ShowsEuroAndUmlauts)
{
    TempDir dir;
    CTexts texts;
    std::string bytes;
    const int position = texts.TextIndexMap.Get(1010);
    // Empty lines fill the file up to the position of text 1010, which is then the next line.
    for (int i = 0; i < position; ++i)
        bytes += "\r\n";
    // The literal is split because the c of che is a hex digit and would be read into the escape
    // \xE4. In Windows-1252 E4 is ä, 80 is the euro sign and DF is ß.
    bytes += "Spr\xE4" "che \x80 \xDF\r\n";
    WriteTestFile(dir / "test.language", bytes);
    texts.LanguageFilePath = dir / "test.language";
    ASSERT_TRUE(texts.SetLanguage(CTexts::LanguageFile));
    QWidget form;
    auto* label = Tagged(new QLabel(&form), 1010);
    ASSERT_TRUE(LocaliseControls(&form, texts));
    // The same characters in UTF-8. Reading the file as Latin-1 would get the umlaut right but
    // turn 80 into a control character.
    EXPECT_EQ(label->text(), QString::fromUtf8("Spr\xC3\xA4" "che \xE2\x82\xAC \xC3\x9F"));
}
