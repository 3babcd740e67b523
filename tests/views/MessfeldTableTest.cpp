// Filling the table from a field: construction and destruction, view
// options, cell sizes, the header cells per type, ruler checks and the
// coloured cells sampled from a grab.
#include "tests/views/TableTestSupport.h"

#include "platform/Numbers.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QImage>
#include <QPainter>

namespace {

// Shared by every test in the program run, so a test that reads it has to clear it first.
bool g_called1 = false;
// Latches: a later call with another code can't clear the flag, so a test learns that code 1 came
// at some time, not that it came last.
bool RecordClose(int code)
{
    g_called1 = g_called1 || code == 1;
    return true;
}

TEST_F(TableTest, MirrorXShowsTheLastFieldColumnFirstAndKeepsTheRulerOrder)
{
    // The expected texts carry a decimal point, which depends on the format settings held here.
    LocaleGuard locale(FormatSettings::English());
    Optionen->LengthUnit = 10;
    CMessfeld f;
    // Each value names its own place: field column 2, row 0 gives 20.5, so a cell's text tells
    // which field cell it came from.
    Make2D(f, 3, 2, [](int c, int r) { return c * 10 + r + 0.5; });
    f.Flags = 1;
    // Only the columns are mirrored, so field row 1 stays in grid row 3 (after two header rows),
    // where its ruler cell shows ?/?.
    f.YRuler[1] = MF_UNDEF_INT;
    Open(f);
    // Three field columns and two fixed ones; likewise two field rows and two fixed ones.
    EXPECT_EQ(grid->ColCount(), 5);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->FixedCols(), 2);
    EXPECT_EQ(grid->FixedRows(), 2);
    EXPECT_EQ(Cell(0, 0), "[mm]");
    EXPECT_EQ(Cell(0, 1), "Y-Wert");
    EXPECT_EQ(Cell(1, 0), "X-Wert");
    EXPECT_EQ(Cell(1, 1), "Index");
    // The indices run backwards with the mirrored columns, while the positions in the row above
    // still rise from 0 to 200.
    EXPECT_EQ(Cell(2, 1) + Cell(3, 1) + Cell(4, 1), "210");
    EXPECT_EQ(Cell(2, 0) + " " + Cell(4, 0), "0 200");
    EXPECT_EQ(Cell(2, 2), "20.5"); // the last field column
    EXPECT_EQ(Cell(1, 3), "1");
    EXPECT_EQ(Cell(0, 3), "?/?");
}

// A field of many thousand cells is filled in shares made side by side:
// every cell shows its own value, whatever the mirrors, and the points of a
// field of points each their own steps.
TEST_F(TableTest, EveryCellOfABigFieldShowsItsOwnValue)
{
    LocaleGuard locale(FormatSettings::English());
    // Bit 1 mirrors the columns and bit 2 the rows, so 0 to 3 covers each combination.
    for (int flags = 0; flags < 4; ++flags) {
        CMessfeld f;
        // The row stays below 1000, so no two cells share a value and a swapped cell can't go
        // unnoticed.
        Make2D(f, 150, 130, [](int c, int r) { return c * 1000 + r + 0.25; });
        // The two kinds of missing value have different texts. They are set in field coordinates,
        // so they move in the grid with the mirrors.
        f.Values[7][9] = MF_NO_VALUE;
        f.Values[8][9] = MF_MARKED_NO_VALUE;
        f.Flags = flags;
        Open(f);
        // Counted rather than checked one by one: an error in the filling gives one failure, not
        // up to 19500.
        int wrong = 0;
        for (int c = 0; c < 150; ++c)
            for (int r = 0; r < 130; ++r) {
                // With the columns mirrored, grid column 142 of the data shows field column 149 -
                // 142 = 7.
                const int fc = flags & 1 ? 149 - c : c, fr = flags & 2 ? 129 - r : r;
                const std::string want = fc == 7 && fr == 9   ? "?/?"
                                         : fc == 8 && fr == 9 ? "?/!"
                                                              : FloatToStr(fc * 1000 + fr + 0.25);
                wrong += Cell(2 + c, 2 + r) != want;
            }
        EXPECT_EQ(wrong, 0) << "mirror flags " << flags;
    }
    CMessfeld p;
    // Points lie the other way round from a 2D field: the first index (the point) runs down the
    // rows, the second (the step) across the columns, after three fixed columns instead of two.
    p.Init(MF_TYPE_3D_POINTS, 200, 90, 1, nullptr, false);
    for (int q = 0; q < 200; ++q)
        for (int s = 0; s < 90; ++s)
            p.Values[q][s] = q * 100 + s;
    Open(p);
    int wrong = 0;
    for (int q = 0; q < 200; ++q)
        for (int s = 0; s < 90; ++s)
            wrong += Cell(3 + s, 2 + q) != IntToStr(q * 100 + s);
    EXPECT_EQ(wrong, 0);
}

TEST_F(TableTest, RulerPositionsInEachLengthUnit)
{
    LocaleGuard locale(FormatSettings::German());
    CMessfeld f;
    Make2D(f, 2, 1, [](int, int) { return 1.0; });
    // Positions are whole millimetres. The unit counts tenths of a millimetre, so the shown number
    // is position * 10 / unit: for 254, 250 / 254 = 0,98 and 10050 / 254 = 39,57. The unlisted
    // unit 77 gets no rounding to fixed decimals and no caption.
    f.XRuler = {25, 1005};
    const struct {
        int unit;
        const char* first;
        const char* second;
        const char* caption;
    } cases[] = {
        {10, "25", "1005", "[mm]"},
        {100, "2,5", "100,5", "[cm]"},
        // Two decimals: 25 mm shows 0,98 and still comes back as 25 mm.
        {254, "0,98", "39,57", "[Zoll]"},
        {10000, "0,025", "1,005", "[m]"},
        {77, "3,24675324675325", "130,519480519481", ""},
    };
    for (const auto& c : cases) {
        // Set before Open, which fills the ruler texts in the unit then in force.
        Optionen->LengthUnit = c.unit;
        Open(f);
        EXPECT_EQ(Cell(2, 0), c.first) << c.unit;
        EXPECT_EQ(Cell(3, 0), c.second) << c.unit;
        EXPECT_EQ(Cell(0, 0), c.caption) << c.unit;
    }
}

TEST_F(TableTest, PointsAndTimeVectorsGetTheirOwnHeaders)
{
    LocaleGuard locale(FormatSettings::German());
    Optionen->LengthUnit = 10;
    CMessfeld p;
    MakePoints(p);
    // Point 1, step 2: grid column 3 + 2 = 5 and row 2 + 1 = 3, checked below as 4,5.
    p.Values[1][2] = 4.5;
    Open(p);
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(grid->RowCount(), 4);
    EXPECT_EQ(grid->FixedCols(), 3);
    EXPECT_EQ(Cell(2, 0), "Z-Wert");
    EXPECT_EQ(Cell(0, 3) + "/" + Cell(1, 3) + "/" + Cell(2, 3), "6/8/1");
    EXPECT_EQ(Cell(5, 0), "30");
    EXPECT_EQ(Cell(5, 3), "4,5");

    // Time point in row 2: one column fewer than row quantities.
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 10, 2, 25}, 2, true);
    Open(t);
    EXPECT_EQ(grid->ColCount(), 4);
    EXPECT_EQ(Cell(0, 0), "Tag");
    EXPECT_EQ(Cell(1, 1), "[hh:mm:ss]");
    // The first two columns hold date and time, so the third quantity's name and unit head column
    // 2.
    EXPECT_EQ(Cell(2, 0), "name3");
    EXPECT_EQ(Cell(2, 1), "unit3");
    EXPECT_EQ(Cell(2, 3), "13,25");
    EXPECT_EQ(Cell(3, 3), "a1;b1");
    EXPECT_EQ(Cell(0, 2), "01.03.2024");
    EXPECT_EQ(Cell(1, 2), "10:20:30");

    // Without a date or time: the zero forms.
    t.Values[0][0] = MF_NO_VALUE;
    // The first index is the time point, the second the quantity, so both missing values belong to
    // grid row 2.
    t.Values[0][1] = MF_NO_VALUE;
    Open(t);
    EXPECT_EQ(Cell(0, 2), "00.00.0000");
    EXPECT_EQ(Cell(1, 2), "00:00:00");

    // Fewer than three row quantities: no row is hidden and nothing is read past.
    CMessfeld s;
    MakeTimeVector(s, {6, 7}, 2, false);
    Open(s);
    EXPECT_EQ(grid->ColCount(), 2);
    EXPECT_EQ(Cell(0, 3), "02.03.2024");
}

TEST_F(TableTest, ViewOptionsSetTheFlagsAndTheCellPainter)
{
    CMessfeld f;
    Make2D(f, 3, 3, [](int c, int r) { return c + r; });
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2}, 2, false);
    // The flags add up from 1 (edit values), 2 (edit rulers), 4 (export) and 8 (coloured cells):
    // 11 = 1 + 2 + 8 allows both edits and colours but no export, 12 = 4 + 8 exports and colours.
    const struct {
        unsigned char flags;
        bool values, rulers, exportable, coloured;
    } cases[] = {{11, true, true, false, true}, {12, false, false, true, true}, {4, false, false, true, false},
                 {5, true, false, true, false}, {0, false, false, false, false}};
    for (const auto& c : cases) {
        // This reference is good only until the next Open, which replaces the table, so its checks
        // come before the time vector is opened.
        CMessfeldTable& table = Open(f, c.flags);
        EXPECT_EQ(table.EditValues, c.values) << int(c.flags);
        EXPECT_EQ(table.EditRulers, c.rulers) << int(c.flags);
        EXPECT_EQ(table.AllowExport, c.exportable) << int(c.flags);
        EXPECT_EQ(table.ColouredCells, c.coloured) << int(c.flags);
        EXPECT_EQ(static_cast<bool>(grid->OnDrawCell), c.coloured) << int(c.flags);
        Open(t, c.flags); // a time vector is never coloured
        EXPECT_FALSE(grid->OnDrawCell) << int(c.flags);
    }
    // A fixed column width makes square cells.
    CMessfeldTable& table = Open(f, 11);
    table.SetViewOptions(11, 0x008000, nullptr, 5);
    EXPECT_EQ(grid->DefaultColWidth(), 5);
    EXPECT_EQ(grid->DefaultRowHeight(), 5);
    EXPECT_EQ(grid->FixedColor, 0x008000); // rulers valid: the background colour
}

TEST_F(TableTest, CellSizesFollowTheClientArea)
{
    CMessfeld f;
    Make2D(f, 3, 3, [](int c, int r) { return c + r; });
    CMessfeldTable& table = Open(f, 12);
    const int cw = grid->ClientWidth();
    const int ch = grid->ClientHeight();
    table.FitCellSizes();
    // Five columns, two of them fixed, share the width, but none gets less than 50: a client width
    // of 400 gives 393 / 5 = 78, one of 200 gives 38 and so 50.
    EXPECT_EQ(grid->DefaultColWidth(), std::max((cw - 5 - 2) / 5, 50));
    EXPECT_EQ(grid->DefaultRowHeight(), std::max((ch - 5 - 2) / 5, 18));

    // Many columns: the minimum width, room for a horizontal scroll bar.
    CMessfeld wide;
    Make2D(wide, 40, 3, [](int c, int r) { return c + r; });
    Open(wide, 12);
    // 42 columns of 50 need 2100 pixels, so the minimum applies in any client area narrower than
    // that.
    EXPECT_EQ(grid->DefaultColWidth(), 50);
    // ch was measured with the small field. A height of 300 now gives 278 / 5 = 55 instead of 58.
    EXPECT_EQ(grid->DefaultRowHeight(), std::max((ch - 5 - 17) / 5, 18));
}

TEST_F(TableTest, DestructionLeavesOneCellAndReportsUnsavedLayoutValues)
{
    CMessfeld t;
    MakeTimeVector(t, {6, 7, 2, 25}, 2, true);
    // The key repeats the field's quantities. It has to be known before Open, or the table finds
    // no layout and its destruction reports nothing.
    Optionen->AddTablePatch("6|7|2|25-2", "1|Date|0|0#2|Time|0|0#3|Value|[0..100]|0#4|Info|0|0");
    CMessfeldTable& table = Open(t, 5);
    table.SetViewOptions(5, clWindow, RecordClose, 0);
    ASSERT_TRUE(table.Layout);
    // Stands in for an edit that was not saved.
    table.ValuesChanged = true;
    g_called1 = false;
    // The local reference hides the fixture's member of the same name, hence this->. It dangles
    // from here on, so only the field and the flag are looked at.
    this->table.reset();
    EXPECT_TRUE(t.Modified);
    EXPECT_TRUE(g_called1);

    CMessfeld f;
    Make2D(f, 3, 3, [](int c, int r) { return c + r; });
    Open(f);
    this->table.reset();
    EXPECT_FALSE(f.Modified); // no layout: nothing to report
    // The grid belongs to the fixture and outlives the table, which has to leave it without its
    // cells, fixed parts and painter.
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_EQ(grid->FixedCols(), 0);
    EXPECT_EQ(grid->FixedRows(), 0);
    EXPECT_EQ(Cell(0, 0), "");
    EXPECT_FALSE(grid->OnDrawCell);
}

TEST_F(TableTest, LayeredFieldsHaveNoTableAndTheDryWetEntryFollowsTheQuantity)
{
    CMessfeld f;
    f.Init(MF_TYPE_3D_LAYERED, 2, 2, 2, nullptr, false);
    grid->SetCell(0, 0, "kept");
    CMessfeldTable& layered = Open(f);
    // Set again after Open, so that the check below speaks of FillValues alone, whatever opening
    // did to the cell.
    grid->SetCell(0, 0, "kept");
    EXPECT_FALSE(layered.FillValues());
    EXPECT_EQ(Cell(0, 0), "kept");

    CMessfeld wet;
    Make2D(wet, 2, 2, [](int, int) { return 1.0; });
    wet.CurrentLayer->Quantity = 3;
    // The entry is chosen while the table opens, so each quantity needs an Open of its own.
    EXPECT_EQ(GetTag(Open(wet).Item_DryWetBase), 5138);
    wet.CurrentLayer->Quantity = 48;
    EXPECT_EQ(GetTag(Open(wet).Item_DryWetBase), 5137);
    wet.CurrentLayer->Quantity = 1;
    EXPECT_EQ(GetTag(Open(wet).Item_DryWetBase), 5139);
    // No mass moisture: the entry says so instead of offering a conversion.
    Optionen->SetLanguage(2);
    EXPECT_EQ(GetCaption(Open(wet).Item_DryWetBase), "[keine wet/dry Wertebasis]");
    Optionen->SetLanguage(1);
    EXPECT_EQ(GetCaption(Open(wet).Item_DryWetBase), "[no wet/dry value base]");
    // Each Open replaced the table before: the last one is the fixture's.
    EXPECT_FALSE(table->Item_UndoAll == nullptr);
}

TEST_F(TableTest, CheckRulersInterpolatesAfterAnEndEditAndFlagsDisorder)
{
    LocaleGuard locale(FormatSettings::English());
    Optionen->LengthUnit = 10;
    CMessfeld f;
    Make2D(f, 5, 2, [](int, int) { return 1.0; });
    // Only the ends are known; the three positions between them have to be worked out.
    f.XRuler = {0, MF_UNDEF_INT, MF_UNDEF_INT, MF_UNDEF_INT, 1000};
    CMessfeldTable& table = Open(f);
    table.BackgroundColour = 0x00FF00;
    EXPECT_FALSE(table.CheckRulers()); // inner cells undefined, no end edited
    EXPECT_EQ(grid->FixedColor, clBtnFace);
    // The last data column (2 + 4) counts as the one just edited, which lets the gaps be filled in
    // equal steps of 1000 / 4 = 250.
    table.EditCol = 6;
    EXPECT_TRUE(table.CheckRulers());
    EXPECT_EQ(Cell(3, 0) + " " + Cell(4, 0) + " " + Cell(5, 0), "250 500 750");
    EXPECT_EQ(grid->FixedColor, 0x00FF00);

    // The interpolated texts keep the unit's decimals instead of 7 characters.
    Optionen->LengthUnit = 254;
    f.XRuler = {0, MF_UNDEF_INT, MF_UNDEF_INT, MF_UNDEF_INT, 1000};
    CMessfeldTable& inch = Open(f);
    // The first data column is the other end and starts the interpolation as well. 250 mm are
    // 9.8425 inches, shown as 9.84.
    inch.EditCol = 2;
    EXPECT_TRUE(inch.CheckRulers());
    EXPECT_EQ(Cell(3, 0), "9.84");

    // Tried between 0 and 200. Equal to its neighbour is already disorder, and ?/? is not
    // interpolated here since no end was edited.
    const struct {
        const char* second;
        bool ok;
    } cases[] = {{"100", true}, {"0", false}, {"abc", false}, {"?/?", false}};
    Optionen->LengthUnit = 10;
    f.XRuler = {0, 100, 200, 300, 400};
    CMessfeldTable& t = Open(f);
    for (const auto& c : cases) {
        grid->SetCell(3, 0, c.second);
        EXPECT_EQ(t.CheckRulers(), c.ok) << c.second;
    }
    // Valid again, so that only the end cell can make the next check fail.
    grid->SetCell(3, 0, "100");
    grid->SetCell(6, 0, "x"); // a non-numeric end cell
    EXPECT_FALSE(t.CheckRulers());

    // One data column or row has nothing to order and divides by nothing.
    CMessfeld one;
    Make2D(one, 1, 1, [](int, int) { return 1.0; });
    EXPECT_TRUE(Open(one).CheckRulers());
}

TEST_F(TableTest, AHugeFieldIsRefusedWithAMessage)
{
    CMessfeld f;
    // 1001 * 1000 cells, just over a million; the message has to name that count.
    f.Type = MF_TYPE_2D;
    f.Columns = 1001;
    f.Rows = 1000;
    f.Values.assign(1001, CDoubleVector(1000, 1.0));
    CMessfeldTable& table = Open(f, 12);
    EXPECT_TRUE(table.Refused);
    EXPECT_FALSE(table.FillValues());
    EXPECT_EQ(grid->ColCount(), 1);
    EXPECT_EQ(grid->RowCount(), 1);
    EXPECT_NE(Cell(0, 0).find("1001000"), std::string::npos);
    // The flags asked for coloured cells, yet a refused table sets no painter, so the message is
    // drawn as plain text.
    EXPECT_FALSE(grid->OnDrawCell);
}

// --- coloured cells, sampled from a grab ----------------------------------

class ColouredCellsTest : public TableTest {
protected:
    // Paints straight into an image, with no need to wait for a paint event. The painter has to be
    // given the grid's font, as one on an image doesn't take it over.
    QImage Grab()
    {
        QImage image(grid->ClientWidth(), grid->ClientHeight(), QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(grid->font());
        grid->PaintCells(painter);
        return image;
    }
    // The cell as the painter should draw it: colour and text at (1, 1).
    QImage Expected(const QRect& rect, QColor colour, const std::string& text, bool withText = true)
    {
        // As large as the whole grid, so the text falls on the same pixels as in the grab; the
        // copy at the end cuts off what runs out of the cell.
        QImage image(grid->ClientWidth(), grid->ClientHeight(), QImage::Format_RGB32);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        painter.setFont(grid->font());
        painter.fillRect(rect, colour);
        if (withText) {
            painter.setPen(Qt::black);
            painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, QString::fromStdString(text));
        }
        return image.copy(rect);
    }
};

TEST_F(ColouredCellsTest, CellsTakeTheProfileColourAndTheirGeneralForm)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    Make2D(f, 3, 2, [](int c, int r) { return c * 10.0 + r; });
    f.ColorProfile = CFarbProfil();
    // Colours hold red in the lowest byte, so 0x0000FF is the QColor(255, 0, 0) expected below.
    // Values under 5 stay white.
    f.ColorProfile.InsertThreshold(5, 0x0000FF);
    Open(f, 12);
    // A 2D field is coloured by the cell's text, not the stored 10: 12.50 is read as a number,
    // passes the threshold and is drawn as 12.5. Text that is no number gives a white cell with
    // ?/?.
    grid->SetCell(3, 2, "12.50");
    grid->SetCell(4, 2, "abc");
    const QRect a = grid->CellRect(3, 2);
    const QRect b = grid->CellRect(4, 2);
    QImage grab = Grab();
    EXPECT_EQ(grab.copy(a), Expected(a, QColor(255, 0, 0), "12.5"));
    EXPECT_EQ(grab.copy(b), Expected(b, QColor(255, 255, 255), "?/?"));
    // Fixed cells keep the grid's own look.
    EXPECT_EQ(grab.pixelColor(grid->CellRect(0, 3).topRight() + QPoint(-2, 2)), WinColour(grid->FixedColor));

    // Selected white: light grey with text; in the small squares black.
    const QRect white = grid->CellRect(2, 2);
    // Field cell (0, 0) holds 0, below the threshold, so it would be white if not selected.
    grid->SetSelection({2, 2, 2, 2});
    EXPECT_EQ(Grab().copy(white), Expected(white, QColor(170, 170, 170), "0"));
    table->SetViewOptions(12, clWindow, nullptr, 20);
    grid->SetSelection({2, 2, 2, 2});
    // Asked for anew, because the fixed width of 20 has changed the cell's size and place.
    const QRect square = grid->CellRect(2, 2);
    EXPECT_EQ(Grab().copy(square), Expected(square, QColor(0, 0, 0), "", false));
}

TEST_F(ColouredCellsTest, PointFieldsColourTheStoredValueNotTheEditedText)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld p;
    p.Init(MF_TYPE_3D_POINTS, 2, 2, 1, nullptr, false);
    // The 9 is point 1, step 1, which lies in grid column 3 + 1 and row 2 + 1.
    p.Values = {{1, 1}, {1, 9}};
    p.ColorProfile = CFarbProfil();
    p.ColorProfile.InsertThreshold(5, 0x00FF00);
    Open(p, 12);
    // Coloured by this text, the cell would fall below the threshold of 5. Green with a 9 shows
    // that the painter read the field.
    grid->SetCell(4, 3, "1"); // edited, not written back
    const QRect cell = grid->CellRect(4, 3);
    EXPECT_EQ(Grab().copy(cell), Expected(cell, QColor(0, 255, 0), "9"));
}

} // namespace
