// In-place editing with real key events: commits per locale, refused input,
// the colour check while typing, layout columns, ruler edits and Escape.
#include "tests/views/TableInput.h"

#include "platform/Numbers.h"
#include "tests/support/UserInput.h"
#include "platform/WidgetText.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPalette>

namespace {

bool Red(const QLineEdit* edit) { return edit->palette().color(QPalette::Text) == QColor(Qt::red); }

class TableEditing : public TableInputTest {
protected:
    // A 3 x 2 field whose X ruler is 0, 100, 200 mm, shown in mm and editable.
    CMessfeldTable& OpenPlanar(CMessfeld& f)
    {
        Optionen->LengthUnit = 10;
        Make2D(f, 3, 2, [](int c, int r) { return c * 10 + r + 1.0; });
        return Open(f, 11);
    }

    // Opens the value editor of data cell (col, row) by a double click.
    void EditCell(int col, int row)
    {
        Click(col, row);
        QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(CellCentre(col, row)),
                          grid->viewport()->mapToGlobal(QPointF(CellCentre(col, row))), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(grid->viewport(), &twice);
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, CellCentre(col, row));
        ASSERT_TRUE(table->ValueEdit->isVisible());
        ASSERT_EQ(QApplication::focusWidget(), table->ValueEdit);
    }
};

TEST_F(TableEditing, ANumberIsCommittedInEachLocaleWithAllItsDigits)
{
    const struct {
        FormatSettings locale;
        const char* typed;
        double stored;
        const char* shown;
    } cases[] = {
        {FormatSettings::German(), "12,5", 12.5, "12,5"},
        {FormatSettings::English(), "12.5", 12.5, "12.5"},
        // Not cut to a few characters: the cell is what the field stores.
        {FormatSettings::German(), "12345678", 12345678, "12345678"},
        {FormatSettings::English(), "1.23456789E-5", 1.23456789E-5, "0.0000123456789"},
        {FormatSettings::English(), "?/?", MF_NO_VALUE, "?/?"},
    };
    for (const auto& c : cases) {
        LocaleGuard locale(c.locale);
        CMessfeld f;
        CMessfeldTable& t = OpenPlanar(f);
        int calls = 0;
        static int* counter;
        counter = &calls;
        t.SetViewOptions(11, clWindow, [](int code) { *counter += code == 0; return true; }, 0);
        EditCell(3, 3);
        Type(c.typed);
        Enter();
        EXPECT_FALSE(t.ValueEdit->isVisible()) << c.typed;
        EXPECT_EQ(Cell(3, 3), c.shown) << c.typed;
        EXPECT_EQ(f.Values[1][1], c.stored) << c.typed;
        EXPECT_TRUE(t.ValuesChanged);
        EXPECT_FALSE(t.RulersChanged);
        EXPECT_TRUE(t.Item_UndoAll->isEnabled());
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(dialogs.Asked().empty()) << c.typed;
    }
}

// A commit writes the one value into the field: at the place the mirrors
// give it, while every other value keeps its unrounded digits; a field of
// points takes it at its point and step. The table filled anew shows it
// where it was typed.
TEST_F(TableEditing, ACommittedValueReachesItsOwnPlaceAndEveryOtherValueStaysWhole)
{
    LocaleGuard locale(FormatSettings::English());
    const struct {
        int type, flags, col, row, fieldCol, fieldRow;
    } cases[] = {
        {MF_TYPE_2D, 0, 3, 4, 1, 2},
        {MF_TYPE_2D, 1, 3, 4, 2, 2},
        {MF_TYPE_2D, 2, 3, 4, 1, 0},
        {MF_TYPE_2D, 3, 2, 2, 3, 2},
        {MF_TYPE_3D_POINTS, 0, 4, 3, 1, 1},
    };
    for (const auto& c : cases) {
        CMessfeld f;
        if (c.type == MF_TYPE_3D_POINTS) {
            MakePoints(f);
            for (int q = 0; q < 2; ++q)
                for (int s = 0; s < 3; ++s)
                    f.Values[q][s] = q * 10 + s + 0.123456;
        } else {
            Make2D(f, 4, 3, [](int col, int row) { return col * 10 + row + 0.123456; });
            f.Flags = c.flags;
        }
        const CDoubleVectorVector before = f.Values;
        CMessfeldTable& t = Open(f, 11);
        EditCell(c.col, c.row);
        Type("12.5");
        Enter();
        CDoubleVectorVector want = before;
        want[c.fieldCol][c.fieldRow] = 12.5;
        EXPECT_EQ(f.Values, want) << "type " << c.type << ", mirror flags " << c.flags;
        t.FillValues();
        EXPECT_EQ(Cell(c.col, c.row), "12.5") << "type " << c.type << ", mirror flags " << c.flags;
    }
}

TEST_F(TableEditing, TextThatIsNoNumberIsRefusedAndKeptForCorrection)
{
    const struct {
        FormatSettings locale;
        const char* typed;
        const char* hint;
    } cases[] = {
        {FormatSettings::German(), "abc", "durch Komma"},
        {FormatSettings::English(), "abc", "durch Punkt"},
        // Black while typing, but no value marker on Enter in a 2D table.
        {FormatSettings::German(), "?/!", "durch Komma"},
        {FormatSettings::English(), "12,5", "durch Punkt"},
    };
    for (const auto& c : cases) {
        LocaleGuard locale(c.locale);
        dialogs.Clear();
        CMessfeld f;
        CMessfeldTable& t = OpenPlanar(f);
        const std::string before = Cell(2, 2);
        EditCell(2, 2);
        Type(c.typed);
        EXPECT_EQ(Red(t.ValueEdit), std::string(c.typed) == "abc" || std::string(c.typed) == "12,5") << c.typed;
        Enter();
        ASSERT_EQ(dialogs.Asked().size(), 1u) << c.typed;
        EXPECT_EQ(dialogs.Last().Caption, "Fehler");
        EXPECT_NE(dialogs.Last().Text.find("nicht als Zahl"), std::string::npos);
        EXPECT_NE(dialogs.Last().Text.find(c.hint), std::string::npos) << c.typed;
        EXPECT_TRUE(t.ValueEdit->isVisible()) << c.typed;
        EXPECT_EQ(GetText(t.ValueEdit), c.typed);
        EXPECT_EQ(Cell(2, 2), before);
        EXPECT_EQ(f.Values[0][0], 1.0);
        EXPECT_FALSE(t.ValuesChanged);

        // Escape drops the input; the cell is as it was.
        Escape();
        EXPECT_FALSE(t.ValueEdit->isVisible());
        EXPECT_EQ(Cell(2, 2), before);
        EXPECT_EQ(t.EditRow, -1);
    }
}

TEST_F(TableEditing, LayoutColumnsClampRangesAndStripSeparatorsFromFreeText)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld& t = fields.emplace_back();
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#4|Info|0|0");
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);

    // The range column: out-of-range numbers take the bound at once.
    Click(2, 2);
    ASSERT_TRUE(table.ValueEdit->isVisible());
    EXPECT_TRUE(table.LayoutEditActive);
    Type("150");
    EXPECT_EQ(GetText(table.ValueEdit), "100");
    Type("-3");
    EXPECT_EQ(GetText(table.ValueEdit), "0");
    Type("?/?");
    EXPECT_EQ(GetText(table.ValueEdit), "?/?");
    EXPECT_FALSE(Red(table.ValueEdit));
    // Letters are red and refused on Enter, not committed as an empty cell.
    Type("a|b");
    EXPECT_EQ(GetText(table.ValueEdit), "ab");
    EXPECT_TRUE(Red(table.ValueEdit));
    const std::string before = Cell(2, 2);
    Enter();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(table.ValueEdit->isVisible());
    EXPECT_EQ(Cell(2, 2), before);
    Type("42");
    Enter();
    EXPECT_FALSE(table.ValueEdit->isVisible());
    EXPECT_EQ(Cell(2, 2), "42");

    // The free-text column keeps the record texts' separators out.
    Click(3, 3);
    ASSERT_TRUE(table.ValueEdit->isVisible());
    Type("x;y:z#");
    EXPECT_EQ(GetText(table.ValueEdit), "xyz");
    EXPECT_FALSE(Red(table.ValueEdit));
    Enter();
    EXPECT_EQ(Cell(3, 3), "xyz");
    EXPECT_EQ(t.ColumnTexts[1], "xyz;b1");
    EXPECT_TRUE(table.ValuesChanged);
}

// A record text goes into the field's Windows-1252 text: typed with a
// character it cannot hold, it is refused on Enter with a message naming it
// and kept in the editor for correction; the cell and the field keep theirs.
TEST_F(TableEditing, ARecordTextBeyondWindows1252IsRefusedAndKeptForCorrection)
{
    CMessfeld& t = fields.emplace_back();
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#4|Info|0|0");
    CMessfeldTable& table = Open(t, 5);
    Click(3, 3);
    ASSERT_TRUE(table.ValueEdit->isVisible());
    const std::string before = Cell(3, 3);
    const QString typed = QString::fromUtf8("nass \xC4\x9F");
    UserKey(table.ValueEdit, Qt::Key_A, Qt::ControlModifier);
    UserTypeText(table.ValueEdit, typed);
    Enter();
    ASSERT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_NE(dialogs.Last().Text.find(QStringToFileName(QString::fromUtf8("\xC4\x9F"))), std::string::npos)
        << dialogs.Last().Text;
    EXPECT_TRUE(table.ValueEdit->isVisible());
    EXPECT_EQ(table.ValueEdit->text(), typed);
    EXPECT_EQ(Cell(3, 3), before);
    Type("nass g");
    Enter();
    EXPECT_EQ(Cell(3, 3), "nass g");
    EXPECT_EQ(t.ColumnTexts[1], "nass g;b1");
}

TEST_F(TableEditing, AChoiceColumnCommitsThePickedItemAndReadOnlyColumnsOpenNothing)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld& t = fields.emplace_back();
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#-3|Value|0|0#4|Info|[dry/wet/frozen]|0");
    CMessfeldTable& table = Open(t, 5);
    ASSERT_TRUE(table.Layout);
    Click(2, 2); // read-only
    EXPECT_FALSE(table.ValueEdit->isVisible() || table.ChoiceBox->isVisible());
    Click(3, 2);
    ASSERT_TRUE(table.ChoiceBox->isVisible());
    EXPECT_EQ(table.ChoiceBox->count(), 3);
    table.ChoiceBox->setCurrentIndex(1);
    Q_EMIT table.ChoiceBox->activated(1);
    EXPECT_FALSE(table.ChoiceBox->isVisible());
    EXPECT_EQ(Cell(3, 2), "wet");
    EXPECT_EQ(t.ColumnTexts[0], "wet;b0");
}

// A field can go before the table that shows it (its project file is
// closed): the table hands its changed values over while the field is still
// there and then never reaches it again, its own end included.
TEST_F(TableEditing, ATableLetsGoOfAFieldThatGoesAndHandsItsChangesOverOnce)
{
    LocaleGuard locale(FormatSettings::German());
    auto t = std::make_unique<CMessfeld>();
    MakeTimeVector(*t, {6, 7, 2, 25}, 2, true);
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#4|Info|0|0");
    CMessfeldTable& view = Open(*t, 5);
    ASSERT_TRUE(view.Layout);
    static int handedOver;
    handedOver = 0;
    view.SetViewOptions(5, clWindow, [](int code) { handedOver += code == 1; return true; }, 0);
    Click(3, 3);
    ASSERT_TRUE(view.ValueEdit->isVisible());
    Type("xyz");
    Enter();
    ASSERT_TRUE(view.ValuesChanged);
    ASSERT_FALSE(t->Modified);

    view.ReleaseField();
    EXPECT_TRUE(t->Modified);
    EXPECT_EQ(handedOver, 1);
    EXPECT_EQ(view.Field, nullptr);
    t.reset();

    // The grid no longer opens editors on the gone field.
    Click(2, 2);
    EXPECT_FALSE(view.ValueEdit->isVisible());
    table.reset();
    EXPECT_EQ(handedOver, 1);
}

TEST_F(TableEditing, ARulerEditThatBreaksTheOrderKeepsTheEditorAndTheField)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld f;
    CMessfeldTable& t = OpenPlanar(f);
    ASSERT_TRUE(t.RulersValid);
    Click(3, 0); // the X ruler cell of the second data column
    ASSERT_TRUE(t.ValueEdit->isVisible());
    EXPECT_EQ(GetText(t.ValueEdit), "100");
    Type("500");
    Enter();
    EXPECT_TRUE(t.ValueEdit->isVisible());
    EXPECT_FALSE(t.RulersValid);
    EXPECT_EQ(grid->FixedColor, clBtnFace);
    EXPECT_EQ(Cell(3, 0), "500");
    EXPECT_EQ(f.XRuler, (std::vector<int>{0, 100, 200}));
    EXPECT_TRUE(t.Item_UndoAll->isEnabled());

    // A second Enter takes it, since the rulers were invalid already.
    Enter();
    EXPECT_FALSE(t.ValueEdit->isVisible());
    EXPECT_TRUE(t.RulersChanged);
}

TEST_F(TableEditing, APointsTwoPositionsAreEditedTogether)
{
    LocaleGuard locale(FormatSettings::English());
    Optionen->LengthUnit = 10;
    CMessfeld p;
    MakePoints(p);
    CMessfeldTable& t = Open(p, 11);
    Click(1, 3); // the Y position of the second point
    ASSERT_TRUE(t.ValueEdit->isVisible());
    ASSERT_TRUE(t.SecondEdit->isVisible());
    EXPECT_EQ(t.EditCol, -1);
    EXPECT_EQ(QApplication::focusWidget(), t.SecondEdit);
    Type("9.5");
    t.ValueEdit->setFocus();
    Type("x");
    EXPECT_TRUE(Red(t.ValueEdit));
    Enter();
    // The X cell is refused; nothing is written until it is a number.
    EXPECT_EQ(dialogs.Asked().size(), 1u);
    EXPECT_TRUE(t.ValueEdit->isVisible());
    Type("4");
    Enter();
    EXPECT_FALSE(t.ValueEdit->isVisible());
    EXPECT_EQ(Cell(0, 3) + " " + Cell(1, 3), "4 9.5");
    EXPECT_TRUE(t.RulersChanged);
}

TEST_F(TableEditing, TheCellOfAFieldTooLargeToShowIsNeverReadBackIntoIt)
{
    LocaleGuard locale(FormatSettings::German());
    // More values than a table shows: the grid holds one cell with the reason.
    CMessfeld f;
    MakeTimeVector(f, {6, 7, 2, 2, 2, 2, 2, 2, 2, 2, 2}, 1, false);
    f.Values.assign(91000, f.Values[0]);
    f.Columns = 91000;
    const CDoubleVectorVector before = f.Values;
    CMessfeldTable& t = Open(f, 11);
    ASSERT_TRUE(t.Refused);
    EditCell(0, 0);
    Type("?/?");
    Enter();
    EXPECT_TRUE(f.Values == before) << f.Values.size() << " records";
    // What the save and the recording save run first: the field keeps its stamps.
    EXPECT_TRUE(t.RulersStorable());
    EXPECT_TRUE(t.StoreRulersToField());
    EXPECT_TRUE(f.Values == before) << f.Values.size() << " records";
}

} // namespace
