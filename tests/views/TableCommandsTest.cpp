// The popup commands on small fields: mirroring, swapping, deleting and
// inserting with the labels, the dry/wet conversion, undo and the paste.
#include "tests/views/TableInput.h"

#include "tests/support/LeapingClock.h"

#include "platform/Numbers.h"
#include "platform/StepProgress.h"
#include "platform/Tags.h"
#include "tests/support/FloatValues.h"

#include <QAction>
#include <QLineEdit>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>

#include <cfloat>
#include <cmath>
#include <vector>

namespace {

class TableCommands : public TableInputTest {
protected:
    // A single-layer 2D field, cell (c, r) = 10 c + r, opened for editing.
    CMessfeldTable& Planar(CMessfeld& f, int columns, int rows)
    {
        Optionen->LengthUnit = 10;
        Make2D(f, columns, rows, [](int c, int r) { return 10.0 * c + r; });
        f.SelectLayer(f.CurrentLayerIndex); // the layer holds the values too
        return Open(f, 11);
    }

    // The data cells of one grid row, joined by blanks.
    std::string Row(int row) const
    {
        std::string out;
        for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
            out += (out.empty() ? "" : " ") + Cell(c, row);
        return out;
    }

    std::string Column0() const
    {
        std::string out;
        for (int r = grid->FixedRows(); r < grid->RowCount(); ++r)
            out += (out.empty() ? "" : " ") + Cell(0, r);
        return out;
    }
};

TEST_F(TableCommands, MirroringReversesTheSelectedCellsInPlace)
{
    LocaleGuard locale(FormatSettings::English());
    const struct {
        int right; // last selected grid column, from column 2
        const char* row;
    } cases[] = {
        {4, "20 10 0 30 40"},  // three wide: the middle stays
        {5, "30 20 10 0 40"},  // four wide: outer and inner pairs
    };
    for (const auto& c : cases) {
        CMessfeld f;
        CMessfeldTable& t = Planar(f, 5, 2);
        Select(2, 2, c.right, 2);
        ASSERT_TRUE(t.Item_MirrorVertical->isEnabled());
        t.Item_MirrorVertical->trigger();
        EXPECT_EQ(Row(2), c.row);
        EXPECT_EQ(f.Values[0][0], std::stod(c.row)); // written back
        EXPECT_TRUE(t.ValuesChanged);
    }
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 1, 3);
    Select(2, 2, 2, 4);
    t.Item_MirrorHorizontal->trigger();
    EXPECT_EQ(Cell(2, 2) + Cell(2, 3) + Cell(2, 4), "210");
}

TEST_F(TableCommands, SwapTransposesASquareBlockOrTheWholeTable)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 4, 4);
    Select(2, 2, 4, 4);
    ASSERT_TRUE(t.Item_SwapRowsColumns->isEnabled());
    t.Item_SwapRowsColumns->trigger();
    EXPECT_EQ(Row(2), "0 1 2 30");
    EXPECT_EQ(Row(3), "10 11 12 31");
    EXPECT_EQ(Row(4), "20 21 22 32");
    EXPECT_EQ(f.Values[1][0], 1);
    EXPECT_FALSE(t.RulersChanged);

    // The whole 4 x 2 table: 2 x 4, labels exchanged, counts exchanged.
    CMessfeld w;
    CMessfeldTable& whole = Planar(w, 4, 2);
    Select(2, 2, 5, 3);
    ASSERT_TRUE(whole.SelWholeGrid);
    whole.Item_SwapRowsColumns->trigger();
    EXPECT_EQ(grid->ColCount() - 2, 2);
    EXPECT_EQ(grid->RowCount() - 2, 4);
    EXPECT_EQ(w.Columns, 2);
    EXPECT_EQ(w.Rows, 4);
    EXPECT_EQ(Cell(2, 0) + " " + Cell(3, 0), "0 50");           // the former Y labels
    EXPECT_EQ(Column0(), "0 100 200 300");                      // the former X labels
    EXPECT_EQ(Cell(1, 0) + "/" + Cell(0, 1), "Y-Wert/X-Wert"); // captions went along
    EXPECT_EQ(Row(2), "0 1");
    EXPECT_EQ(Row(5), "30 31");
    EXPECT_EQ(Cell(1, 5), "3"); // the index column follows the new shape
    EXPECT_TRUE(whole.RulersChanged);
    EXPECT_TRUE(whole.ValuesChanged);
}

TEST_F(TableCommands, DeletingARowSpreadsOrKeepsTheLabels)
{
    LocaleGuard locale(FormatSettings::English());
    const struct {
        bool firstDefined;
        const char* labels;
    } cases[] = {{true, "0 13 27 40"}, {false, "?/? 10 30 40"}};
    for (const auto& c : cases) {
        CMessfeld f;
        CMessfeldTable& t = Planar(f, 3, 5);
        f.YRuler = {0, 10, 20, 30, 40};
        if (!c.firstDefined)
            f.YRuler[0] = MF_UNDEF_INT;
        t.FillRulers();
        t.FillValues();
        Select(2, 4, 4, 4); // the third row
        ASSERT_TRUE(t.Item_DeleteRow->isEnabled());
        t.Item_DeleteRow->trigger();
        EXPECT_EQ(grid->RowCount() - 2, 4);
        EXPECT_EQ(f.Rows, 4);
        EXPECT_EQ(f.Values[0].size(), 4u);
        EXPECT_EQ(Column0(), c.labels) << c.firstDefined;
        EXPECT_EQ(Row(4), "3 13 23"); // the fourth row moved up
        EXPECT_TRUE(t.RulersChanged && t.ValuesChanged);
    }
    // A column likewise.
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 2);
    Select(3, 2, 3, 3);
    ASSERT_TRUE(t.Item_DeleteColumn->isEnabled());
    t.Item_DeleteColumn->trigger();
    EXPECT_EQ(Row(0), "0 200");
    EXPECT_EQ(Row(2), "0 20");
    EXPECT_EQ(f.Columns, 2);
}

TEST_F(TableCommands, InsertingAddsEmptyLinesBeforeOrBehindTheSelection)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 2, 3);
    f.YRuler = {0, 10, 40};
    t.FillRulers();
    t.FillValues();
    Select(2, 2, 3, 3); // two whole rows
    ASSERT_TRUE(t.Item_InsertBehind->isEnabled());
    t.Item_InsertBehind->trigger();
    EXPECT_EQ(grid->RowCount() - 2, 5);
    EXPECT_EQ(f.Rows, 5);
    EXPECT_EQ(Row(4) + "|" + Row(5), "?/? ?/?|?/? ?/?");
    EXPECT_EQ(Row(6), "2 12");
    EXPECT_EQ(Column0(), "0 10 20 30 40"); // spread between the defined ends
    EXPECT_EQ(Cell(1, 6), "4");

    // The whole table before itself: as many rows as it has.
    CMessfeld g;
    CMessfeldTable& u = Planar(g, 2, 2);
    Select(2, 2, 3, 3);
    u.Item_InsertBefore->trigger();
    EXPECT_EQ(grid->RowCount() - 2, 4);
    EXPECT_EQ(Row(2) + "|" + Row(4), "?/? ?/?|0 10");

    // A single row spanning all columns: as many rows as there are columns.
    CMessfeld h;
    CMessfeldTable& v = Planar(h, 3, 1);
    Select(2, 2, 4, 2);
    v.Item_InsertBefore->trigger();
    EXPECT_EQ(grid->RowCount() - 2, 4);
}

TEST_F(TableCommands, TheSelectionStaysWhereItWasWhenLinesGoOrCome)
{
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 4);
    Select(2, 3, 4, 3); // the second row
    t.Item_DeleteRow->trigger();
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 4, 3}));
    t.UpdatePopupMenu();
    EXPECT_TRUE(t.Item_DeleteRow->isEnabled()); // the next row can go the same way
    t.Item_InsertBehind->trigger();
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 4, 3}));
    // The last row gone: the row above it is selected.
    Select(2, 5, 4, 5);
    t.Item_DeleteRow->trigger();
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 4, 4, 4}));
}

TEST_F(TableCommands, DryAndWetBaseConvertBackAndForth)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 2, 1);
    f.CurrentLayer->Quantity = 2;
    f.Values[0][0] = 25;
    f.Values[1][0] = MF_NO_VALUE;
    t.FillValues();
    EXPECT_EQ(GetTag(t.Item_DryWetBase), 5137);
    Select(2, 2, 3, 2);
    ASSERT_TRUE(t.Item_DryWetBase->isEnabled());
    t.Item_DryWetBase->trigger();
    EXPECT_EQ(Row(2), "20 ?/?");
    EXPECT_EQ(t.QuantityId, 3);
    EXPECT_EQ(GetTag(t.Item_DryWetBase), 5138);
    t.Item_DryWetBase->trigger();
    EXPECT_EQ(Row(2), "25 ?/?");
    EXPECT_EQ(t.QuantityId, 2);

    // Units of 0.1 % and 0.01 %, and values without a counterpart.
    const struct {
        int q;
        double v;
        bool ok;
        double result;
    } cases[] = {{48, 250, true, 200}, {69, 2000, true, 2500}, {3, 100, false, 0},
                 {49, 1200, false, 0}, {69, 10000, false, 0}, {2, -100, false, 0}, {7, 5, false, 0}};
    for (const auto& c : cases) {
        double result = 0;
        EXPECT_EQ(ConvertMoistureBase(c.q, c.v, result), c.ok) << c.q << " " << c.v;
        if (c.ok) {
            EXPECT_NEAR(result, c.result, 1e-9);
        }
    }
}

// v x 100 / (100 + v) and back, in every unit, for readings from the
// smallest subnormal to the largest real of either sign: the exact answer
// (long double holds the product) rounded once, about 100 where the reading
// lies near the largest real, never an infinity.
TEST_F(TableCommands, DryAndWetBaseConvertAtEveryMagnitude)
{
    std::vector<double> readings = {0.0, 25.0, -99.5};
    for (const double m : EndMagnitudes())
        readings.insert(readings.end(), {m, -m});
    const struct {
        int q;
        double parts; // of the whole in the unit: %, 0.1 %, 0.01 %
        bool dry;
    } units[] = {{2, 100, true}, {48, 1000, true}, {68, 10000, true}, {3, 100, false}, {49, 1000, false}, {69, 10000, false}};
    for (const auto& unit : units)
        for (const double v : readings) {
            const long double denominator = unit.dry ? unit.parts + static_cast<long double>(v) : unit.parts - static_cast<long double>(v);
            double result = 0;
            const bool ok = ConvertMoistureBase(unit.q, v, result);
            EXPECT_EQ(ok, denominator > 0) << unit.q << " " << v;
            if (!ok)
                continue;
            const long double exact = static_cast<long double>(v) * unit.parts / denominator;
            EXPECT_TRUE(std::isfinite(result)) << unit.q << " " << v;
            EXPECT_LE(std::fabs(result - exact), 4 * DBL_EPSILON * std::fabs(exact) + kSmallest)
                << unit.q << " " << v << ": " << result << " for " << static_cast<double>(exact);
        }
    // Through the command: dry-base 1e307 and 2e306 are 100 % on wet base.
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 2, 1);
    f.CurrentLayer->Quantity = 2;
    f.Values[0][0] = 1e307;
    f.Values[1][0] = 2e306;
    t.FillValues();
    Select(2, 2, 3, 2);
    t.Item_DryWetBase->trigger();
    EXPECT_EQ(Row(2), "100 100");
    EXPECT_EQ(f.Values[0][0], 100);
}

TEST_F(TableCommands, AValueWithoutACounterpartOnTheOtherBaseBecomesNoValue)
{
    // Kept as it was, the number would stand for the other quantity and mean
    // something else: 100 % water on wet base is no dry-base value at all.
    LocaleGuard locale(FormatSettings::English());
    const struct {
        int q;
        double v;
        int converted;
    } cases[] = {{3, 100, 2}, {3, 150, 2}, {49, 1000, 48}, {69, 12000, 68}, {2, -100, 3}, {54, -250, 55}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.q) + " " + std::to_string(c.v));
        CMessfeld f;
        CMessfeldTable& t = Planar(f, 2, 1);
        f.CurrentLayer->Quantity = c.q;
        f.Values[0][0] = c.v;
        f.Values[1][0] = 20;
        f.SelectLayer(f.CurrentLayerIndex); // what undo goes back to
        t.FillValues();
        Select(2, 2, 3, 2);
        ASSERT_TRUE(t.Item_DryWetBase->isEnabled());
        t.Item_DryWetBase->trigger();
        EXPECT_EQ(Cell(2, 2), "?/?");
        EXPECT_NE(Cell(3, 2), "20"); // the convertible cell is converted
        EXPECT_EQ(t.QuantityId, c.converted);
        EXPECT_EQ(f.Values[0][0], MF_NO_VALUE);
        // Undo brings the number back with its quantity.
        t.Item_UndoAll->trigger();
        EXPECT_EQ(Cell(2, 2), FormatFloat("0.###", c.v));
        EXPECT_EQ(t.QuantityId, c.q);
    }
}

TEST_F(TableCommands, UndoAllRestoresTheLayerAndDisablesItself)
{
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 3);
    Select(2, 2, 4, 2);
    t.Item_MarkUnmeasured->trigger();
    Select(2, 3, 4, 3);
    t.Item_DeleteRow->trigger();
    Select(2, 2, 4, 4 - 1);
    t.Item_SwapRowsColumns->trigger();
    ASSERT_TRUE(t.Item_UndoAll->isEnabled());
    t.Item_UndoAll->trigger();
    EXPECT_FALSE(t.Item_UndoAll->isEnabled());
    EXPECT_FALSE(t.RulersChanged || t.ValuesChanged);
    EXPECT_EQ(grid->ColCount() - 2, 3);
    EXPECT_EQ(grid->RowCount() - 2, 3);
    EXPECT_EQ(f.Columns, 3);
    EXPECT_EQ(f.Rows, 3);
    EXPECT_EQ(Row(2), "0 10 20");
    EXPECT_EQ(Row(4), "2 12 22");
    EXPECT_EQ(Column0(), "0 50 100");
}

// Each command changes only the cells it names, in the field's own values:
// values it moves arrive unrounded (the grid shows them to three places),
// every other value stays as it was, and the grid shows what the field
// holds, whichever way the field's axes run.
TEST_F(TableCommands, ACommandMovesTheFieldsOwnValuesAndLeavesTheOthers)
{
    LocaleGuard locale(FormatSettings::English());
    constexpr int kCols = 4, kRows = 3;
    // The value first shown at data cell (c, r), unrounded.
    auto shownAt = [](int c, int r) { return 10.0 * c + r + 0.123456789; };
    using Source = std::function<double(int c, int r)>;
    const struct {
        const char* name;
        QAction* CMessfeldTable::*command;
        TGridRect block; // data cells, from (0, 0)
        Source after;    // the value then shown at data cell (c, r)
    } cases[] = {
        {"mirror vertical", &CMessfeldTable::Item_MirrorVertical, {0, 1, 2, 1},
         [&](int c, int r) { return r == 1 && c <= 2 ? shownAt(2 - c, r) : shownAt(c, r); }},
        {"mirror horizontal", &CMessfeldTable::Item_MirrorHorizontal, {3, 0, 3, 2},
         [&](int c, int r) { return c == 3 ? shownAt(c, 2 - r) : shownAt(c, r); }},
        {"swap a square block", &CMessfeldTable::Item_SwapRowsColumns, {1, 0, 2, 1},
         [&](int c, int r) { return c >= 1 && c <= 2 && r <= 1 ? shownAt(r + 1, c - 1) : shownAt(c, r); }},
        {"mark as unmeasured", &CMessfeldTable::Item_MarkUnmeasured, {1, 1, 2, 2},
         [&](int c, int r) { return c >= 1 && c <= 2 && r >= 1 ? MF_NO_VALUE : shownAt(c, r); }},
        {"fill diagonally", &CMessfeldTable::Item_FillDiagonally, {2, 1, 2, 1},
         [&](int c, int r) { return c == 2 && r == 1 ? MF_MARKED_NO_VALUE : shownAt(c, r); }},
        {"paste", &CMessfeldTable::Item_PasteClipboard, {0, 0, 1, 0},
         [&](int c, int r) { return r == 0 && c <= 1 ? 7.5 + c : shownAt(c, r); }},
    };
    QGuiApplication::clipboard()->setText("7.5\t8.5");
    for (const unsigned flags : {0u, 3u}) {
        for (const auto& k : cases) {
            SCOPED_TRACE(std::string(k.name) + (flags ? ", both axes mirrored" : ""));
            CMessfeld f;
            CMessfeldTable& t = Planar(f, kCols, kRows);
            f.Flags = flags;
            // The field's matrix place of data cell (c, r) as shown.
            auto fieldAt = [&f, flags](int c, int r) -> double& {
                return f.Values[flags & 1 ? kCols - 1 - c : c][flags & 2 ? kRows - 1 - r : r];
            };
            for (int c = 0; c < kCols; ++c)
                for (int r = 0; r < kRows; ++r)
                    fieldAt(c, r) = shownAt(c, r);
            t.FillValues();
            Select(2 + k.block.Left, 2 + k.block.Top, 2 + k.block.Right, 2 + k.block.Bottom);
            QAction* command = t.*k.command;
            ASSERT_TRUE(command->isEnabled());
            command->trigger();
            for (int c = 0; c < kCols; ++c) {
                for (int r = 0; r < kRows; ++r) {
                    EXPECT_EQ(fieldAt(c, r), k.after(c, r)) << "cell " << c << ", " << r;
                    EXPECT_EQ(Cell(2 + c, 2 + r), CMessfeldTable::ValueText(fieldAt(c, r), true));
                }
            }
            EXPECT_TRUE(t.ValuesChanged);
        }
    }
    QGuiApplication::clipboard()->clear();
}

// A command over a large block runs as a step: the window answers while it
// works, and the progress display shows the step rising to its end.
TEST_F(TableCommands, ACommandOverALargeBlockIsAStepThatShowsHowFarItIs)
{
    LocaleGuard locale(FormatSettings::English());
    constexpr int kCols = 250, kRows = 200;
    std::vector<int> percents;
    StepProgress::SetDisplay([&](const std::string& what, int percent) {
        if (what == "Changing the table" || what == "Tabelle wird ge\xE4ndert")
            percents.push_back(percent);
    });
    const std::shared_ptr<void> noDisplay(nullptr, [](void*) { StepProgress::SetDisplay({}); });
    std::string rows;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c)
            rows += (c > 0 ? "\t" : "") + std::to_string(c + r);
        rows += "\n";
    }
    QGuiApplication::clipboard()->setText(QString::fromStdString(rows));
    const struct {
        const char* name;
        QAction* CMessfeldTable::*command;
    } cases[] = {{"paste", &CMessfeldTable::Item_PasteClipboard},
                 {"mark as unmeasured", &CMessfeldTable::Item_MarkUnmeasured},
                 {"swap", &CMessfeldTable::Item_SwapRowsColumns}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CMessfeld f;
        CMessfeldTable& t = Planar(f, kCols, kRows);
        Select(2, 2, grid->ColCount() - 1, grid->RowCount() - 1);
        percents.clear();
        int turns = 0;
        QTimer meanwhile;
        QObject::connect(&meanwhile, &QTimer::timeout, [&] { turns += StepProgress::Current() ? 1 : 0; });
        {
            meanwhile.start(0);
            LeapingClock clock;
            SetClockSource(&clock);
            (t.*k.command)->trigger();
            SetClockSource(nullptr);
            meanwhile.stop();
        }
        EXPECT_GT(turns, 0) << "the window did not answer during the command";
        ASSERT_GE(percents.size(), 3u);
        EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
        EXPECT_GE(percents.back(), 80);
        EXPECT_TRUE(t.ValuesChanged);
    }
    QGuiApplication::clipboard()->clear();
}

TEST_F(TableCommands, PasteWritesNumbersOnlyInsideTheSelection)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const struct {
        FormatSettings locale;
        const char* text;
        int right, bottom; // selection from (2, 2)
        const char* rows;  // grid rows 2 to 4
        bool offered;
    } cases[] = {
        {FormatSettings::English(), "1,5\t2.5\t9\r\n7\n8", 4, 4, "1.5 2.5 9|7 11 21|8 12 22", true},
        {FormatSettings::German(), "1.5\t2,5", 4, 3, "1,5 2,5 20|1 11 21|2 12 22", true},
        {FormatSettings::English(), "5\t6\n7\t8", 2, 2, "5 10 20|1 11 21|2 12 22", true},
        {FormatSettings::English(), "3\tab\t1.234,5\t4", 4, 2, "3 10 20|1 11 21|2 12 22", true},
        {FormatSettings::English(), "3\r\n\r\n4", 2, 4, "3 10 20|1 11 21|4 12 22", true},
        {FormatSettings::English(), "garbage\t1", 4, 4, "0 1 20|1 11 21|2 12 22", false},
        {FormatSettings::English(), "", 4, 4, "0 10 20|1 11 21|2 12 22", false},
    };
    for (const auto& c : cases) {
        LocaleGuard locale(c.locale);
        CMessfeld f;
        CMessfeldTable& t = Planar(f, 3, 3);
        clipboard->setText(QString::fromLatin1(c.text));
        Select(2, 2, c.right, c.bottom);
        EXPECT_EQ(t.Item_PasteClipboard->isEnabled(), c.offered) << c.text;
        // Called directly too where it is not offered: bad items change nothing.
        t.PasteClipboardClick();
        EXPECT_EQ(Row(2) + "|" + Row(3) + "|" + Row(4), c.rows) << c.text;
    }

    // Megabytes: neither offering nor pasting reads past what the selection takes.
    LocaleGuard locale(FormatSettings::English());
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 3);
    QString big = QStringLiteral("4\t") + QString(4 << 20, QLatin1Char('x'));
    for (int i = 0; i < 20000; ++i)
        big += QStringLiteral("\n1\t2\t3");
    clipboard->setText(big);
    Select(2, 2, 4, 4);
    EXPECT_TRUE(t.Item_PasteClipboard->isEnabled());
    t.PasteClipboardClick();
    EXPECT_EQ(Row(2), "4 10 20");
    EXPECT_EQ(Row(3), "1 2 3");
    EXPECT_EQ(Row(4), "1 2 3");
    clipboard->clear();
}

} // namespace
