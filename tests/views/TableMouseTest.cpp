// Selection by the mouse, the popup menu's enabling and where it shows,
// moving blocks of cells with the prompt, and handing the grid to the
// report menu.
#include "tests/views/TableInput.h"
#include "tests/support/FocusKeys.h"
#include "tests/support/UserInput.h"

#include "modules/CControlBoxForm.h"
#include "platform/Clock.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <map>

namespace {

// ---- enabling as a pure function --------------------------------------------

std::string Enabled(const TablePopupEnabling& e)
{
    std::string out;
    // The letters come out in the order of this list, not alphabetically, and the expected strings
    // below rely on it. Moving or adding an entry here means going through all those strings.
    const std::pair<bool, char> entries[] = {
        {e.MarkUnmeasured, 'M'}, {e.FillDiagonally, 'F'}, {e.SwapRowsColumns, 'S'}, {e.MirrorVertical, 'V'},
        {e.MirrorHorizontal, 'H'}, {e.MoveContent, 'O'}, {e.AddCells, 'A'}, {e.Insert, 'I'},
        {e.DeleteColumn, 'C'}, {e.DeleteRow, 'R'}, {e.ChangeValue, 'X'}, {e.PasteClipboard, 'P'},
        {e.DryWetBase, 'D'}};
    for (const auto& [on, letter] : entries)
        if (on)
            out += letter;
    return out;
}

// Selections are given as left, top, right, bottom in grid coordinates, followed by the numbers of
// data columns and rows. Data starts at column 2 and row 2, so 4 x 3 cells span 2..5 and 2..4, and
// "whole" is 2, 2, 5, 4.
TEST(TablePopupRules, EnablingFollowsTypeLayersFlagsAndSelection)
{
    // Selections of a grid of 4 x 3 data cells.
    const std::map<std::string, TableSelection> selections = {
        {"cell", SelectionFlags(2, 2, 2, 2, 4, 3)},  {"row", SelectionFlags(2, 2, 5, 2, 4, 3)},
        {"column", SelectionFlags(2, 2, 2, 4, 4, 3)}, {"square", SelectionFlags(2, 2, 3, 3, 4, 3)},
        {"whole", SelectionFlags(2, 2, 5, 4, 4, 3)},  {"none", SelectionFlags(-1, -1, -1, -1, 4, 3)},
    };
    // Neighbouring rows differ in few inputs to show what each one decides: without editing
    // nothing is enabled, tag 5139 instead of 5137 takes D from the whole grid, and a second layer
    // in type 2 takes away adding, inserting and deleting. The last row pins what the flags of an
    // empty selection give.
    const struct {
        int type, layers;
        bool edit;
        int columnWidth;
        const char* selection;
        bool clipboard;
        int tag;
        const char* enabled; // letters of the entries, see Enabled
    } cases[] = {
        {0, 1, true, 0, "cell", true, 5137, "MFOIXP"},
        {0, 1, true, 5, "cell", false, 5137, "MFOI"},
        {0, 1, false, 0, "cell", true, 5137, ""},
        {0, 1, true, 0, "row", false, 5137, "MVOAIR"},
        {0, 1, true, 0, "column", false, 5137, "MHOAIC"},
        {0, 1, true, 0, "square", false, 5137, "MSVHOI"},
        {0, 1, true, 0, "whole", false, 5137, "MSVHAID"},
        {0, 1, true, 0, "whole", false, 5139, "MSVHAI"},
        {2, 1, true, 0, "row", false, 5137, "MVOAIR"}, // one layer edits like type 0
        {2, 2, true, 0, "row", false, 5137, "MVO"},
        {2, 2, true, 0, "whole", false, 5137, "MVHD"},
        {2, 2, true, 0, "square", false, 5137, "MSVHO"},
        {1, 1, true, 0, "row", false, 5137, "MVOAIR"},
        {1, 1, true, 0, "column", false, 5137, "AIC"},
        {1, 1, true, 0, "whole", false, 5139, "VAI"},
        {1, 1, true, 5, "cell", true, 5137, "MVOIXP"},
        {3, 1, true, 0, "row", false, 5137, "R"},
        {3, 1, true, 0, "cell", true, 5137, "XP"},
        {3, 1, true, 0, "whole", false, 5137, ""},
        {0, 1, true, 0, "none", false, 5137, "MVHOI"},
    };
    for (const auto& c : cases) {
        TablePopupInput in;
        in.Type = c.type;
        in.LayerCount = c.layers;
        in.EditValues = c.edit;
        in.ColumnWidth = c.columnWidth;
        in.Selection = selections.at(c.selection);
        in.ClipboardHasNumber = c.clipboard;
        in.DryWetTag = c.tag;
        const TablePopupEnabling e = PopupEnabling(in);
        EXPECT_TRUE(e.Covered);
        // Comparing the whole string catches an entry enabled too many as well as one missing.
        EXPECT_EQ(Enabled(e), c.enabled) << "type " << c.type << ", " << c.layers << " layers, " << c.selection;
    }
    // For the layered type the rules report that they do not cover it, even with editing on, so
    // the other flags of the result carry no meaning there.
    TablePopupInput layered;
    layered.Type = MF_TYPE_3D_LAYERED;
    layered.EditValues = true;
    EXPECT_FALSE(PopupEnabling(layered).Covered);
}

// ---- mouse ------------------------------------------------------------------

// Answers the drop prompt with one of its buttons and keeps the message.
class DropAnswer {
public:
    // The button is counted from 1, left to right. The prompt holds up the call that opens it, so
    // the click has to come from a timer running in the event loop. Create the object before the
    // event that opens the prompt and keep it alive until that call returns.
    explicit DropAnswer(int button) : button_(button)
    {
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Ticks before the prompt shows do nothing, and a result code other than 0 means it is
            // answered already, so a later tick cannot click a second time.
            if (!ControlBox || !ControlBox->isVisible() || ControlBox->ResultCode != 0)
                return;
            // The texts are read before the click, while the prompt still shows this question.
            Title = GetCaption(ControlBox);
            Message = GetText(ControlBox->Message);
            QPushButton* buttons[] = {ControlBox->Button_Left, ControlBox->Button_Middle, ControlBox->Button_Right};
            buttons[button_ - 1]->click();
        });
        timer_.start();
    }
    // Stays empty when no prompt came up, so a test comparing the title also proves that it was
    // asked.
    std::string Title;
    std::string Message;

private:
    int button_;
    QTimer timer_;
};

// Adds what moving and exporting need to the input fixture: the prompt's window, a clock moved by
// hand and a report menu. Tables are built by Planar, since the menu pointers can only be passed
// to the constructor.
class TableMouse : public TableInputTest {
protected:
    void SetUp() override
    {
        TableInputTest::SetUp();
        // The prompt's window is a global that outlasts a single test, so it is created only when
        // there is none yet.
        if (!ControlBox) {
            ASSERT_TRUE(CreateControlBox());
        }
        // Waiting inside the program now moves this clock, which lets a test measure the wait
        // exactly and without real delay.
        SetClockSource(&clock);
        reportMenu.addAction("page");
        reportMenu.addAction("pool");
        // This is the one entry with an object name. Its position matters too, because a test
        // below fetches it as the third action.
        reportMenu.addAction("templates")->setObjectName("Menue_copyto_extern_template");
        reportMenu.addAction("clipboard");
    }
    void TearDown() override
    {
        // The clock is a member of this fixture, so the program must let go of it before the
        // fixture is destroyed.
        SetClockSource(nullptr);
        reportMenu.hide();
        TableInputTest::TearDown();
    }

    // Each value is 10 times its column plus its row, so a cell's text tells where it came from:
    // grid cell (2, 2) is field value [0][0] and shows 0, while (4, 4) shows 22. Flags 11 give an
    // editable table and 12 a read-only one.
    CMessfeldTable& Planar(CMessfeld& f, int columns, int rows, unsigned char flags, bool withMenu = false)
    {
        Optionen->LengthUnit = 10;
        Make2D(f, columns, rows, [](int c, int r) { return 10.0 * c + r; });
        // Both tables work on the same grid, so the old one has to end first. The assignment alone
        // would build the new table while the old one still held the grid.
        table.reset();
        table = std::make_unique<CMessfeldTable>(&page, &page, grid, &f, withMenu ? &source : nullptr,
                                                 withMenu ? &reportMenu : nullptr);
        table->SetViewOptions(flags, clWindow, nullptr, 0);
        return *table;
    }

    // Reads row by row: the block (2..3, 2..3) of a planar field gives "0 10 1 11", the second row
    // starting at 1.
    std::string Block(int left, int top, int right, int bottom) const
    {
        std::string out;
        for (int r = top; r <= bottom; ++r)
            for (int c = left; c <= right; ++c)
                out += (out.empty() ? "" : " ") + Cell(c, r);
        return out;
    }

    ManualClock clock;
    QMenu reportMenu;
    // The table gets the address of this pointer and stores the grid in it when it opens the
    // report menu for an export.
    QWidget* source = nullptr;
};

TEST_F(TableMouse, TheCornerSelectsEverythingThenClears)
{
    CMessfeld f;
    Planar(f, 3, 3, 11);
    // Starting from a single cell shows that the corner extends a partial selection to everything;
    // only a full selection is cleared by it.
    Click(2, 2);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 2, 2}));
    Click(0, 0);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 4, 4}));
    EXPECT_TRUE(table->SelWholeGrid);
    Click(0, 0);
    EXPECT_TRUE(grid->Selection().Empty());
    Click(0, 0);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 2, 4, 4}));
}

TEST_F(TableMouse, ARightClickShowsTheTableMenuOrInAReadOnlyTableTheReportMenu)
{
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 3, 12, true);
    // Taken by position, in the order SetUp adds the entries.
    QAction* templates = reportMenu.actions()[2];
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, CellCentre(3, 3));
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, CellCentre(3, 3));
    EXPECT_TRUE(reportMenu.isVisible());
    EXPECT_FALSE(t.TablePopup->isVisible());
    // No export templates are set yet, so their entry is hidden while the rest of the menu shows.
    EXPECT_FALSE(templates->isVisible());
    EXPECT_TRUE(t.Item_CopyTable->isEnabled());
    // Hidden by hand so that the next visibility check can only be met by the second click.
    reportMenu.hide();

    // Only the list in the settings counts here. The entry's visibility is worked out anew for
    // each right click, so the same table now shows it.
    Optionen->ExportTemplates.Add("/tmp/a.tpl");
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, CellCentre(2, 2));
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, CellCentre(2, 2));
    EXPECT_TRUE(reportMenu.isVisible());
    EXPECT_TRUE(templates->isVisible());
    reportMenu.hide();
    table.reset(); // the entry a read-only table showed goes with it
    EXPECT_FALSE(templates->isVisible());

    // An editable table shows its own menu.
    CMessfeld g;
    CMessfeldTable& e = Planar(g, 3, 3, 11, true);
    Mouse(QEvent::MouseButtonPress, Qt::RightButton, CellCentre(2, 2));
    Mouse(QEvent::MouseButtonRelease, Qt::RightButton, CellCentre(2, 2));
    EXPECT_TRUE(e.TablePopup->isVisible());
    EXPECT_FALSE(reportMenu.isVisible());
    EXPECT_TRUE(e.Item_MarkUnmeasured->isVisible());
    e.TablePopup->hide();
}

TEST_F(TableMouse, DraggingAlongTheHeaderWidensAWholeColumn)
{
    CMessfeld f;
    // Six data columns lie in grid columns 2 to 7 and three data rows in 2 to 4; rows 0 and 1 are
    // the header.
    Planar(f, 6, 3, 12);
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, CellCentre(3, 1));
    EXPECT_EQ(grid->Selection(), (TGridRect{3, 2, 3, 4}));
    Mouse(QEvent::MouseMove, Qt::LeftButton, CellCentre(4, 1));
    // The pointer jumps from column 4 to 6 without an event over 5. The range has to be drawn from
    // the column where the press began, or 5 would be left out.
    Mouse(QEvent::MouseMove, Qt::LeftButton, CellCentre(6, 1));
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, CellCentre(6, 1));
    EXPECT_EQ(grid->Selection(), (TGridRect{3, 2, 6, 4}));
    EXPECT_TRUE(table->SelAllRows);

    // A row header selects the row; the ruler column opens its editor.
    Planar(f, 6, 3, 11);
    // Column 1 is the row header and column 0 the ruler, so two neighbouring fixed cells react
    // differently to the same click.
    Click(1, 3);
    EXPECT_EQ(grid->Selection(), (TGridRect{2, 3, 7, 3}));
    Click(0, 3);
    EXPECT_TRUE(table->ValueEdit->isVisible());
    EXPECT_EQ(table->EditCol, 0);
    EXPECT_EQ(table->EditRow, 3);
}

TEST_F(TableMouse, ADoubleClickSwallowsItsOwnMouseDown)
{
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 3, 11);
    Click(3, 3);
    // The handlers are called directly to look at the table between the steps of one double click.
    // DoubleClicked has to last from here to the mouse-up, otherwise the mouse-down in between
    // would count as a click elsewhere and close the editor.
    t.GridDblClick();
    ASSERT_TRUE(t.ValueEdit->isVisible());
    ASSERT_TRUE(t.DoubleClicked);
    // The mouse-down of the same double click leaves the editor open.
    const QPoint at = CellCentre(3, 3);
    t.GridMouseDown(Qt::LeftButton, at.x(), at.y());
    EXPECT_TRUE(t.ValueEdit->isVisible());
    t.GridMouseUp(Qt::LeftButton, at.x(), at.y());
    EXPECT_FALSE(t.DoubleClicked);
    // The next click commits and closes it.
    Click(2, 2);
    EXPECT_FALSE(t.ValueEdit->isVisible());
}

TEST_F(TableMouse, MovingABlockAsksAndMovesCopiesOrCancels)
{
    LocaleGuard locale(FormatSettings::English());
    const struct {
        int button; // 1 copy, 2 move, 3 cancel
        int dropCol, dropRow;
        const char* source; // the block's cells (2..3, 2..3) after
        const char* target;
        bool notEmpty;
    } cases[] = {
        {2, 4, 4, "?/? ?/? ?/? ?/?", "0 10 1 11", true},
        {1, 4, 4, "0 10 1 11", "0 10 1 11", true},
        {3, 4, 4, "0 10 1 11", "22 32 23 33", true},
        // Past the last column only the part that fits is copied.
        {1, 5, 4, "0 10 1 11", "0 1", true},
    };
    for (const auto& c : cases) {
        CMessfeld f;
        CMessfeldTable& t = Planar(f, 4, 4, 11);
        // Checks the starting point of the first case: the whole target holds numbers, so the
        // warning about a target that is not empty has a cause.
        if (c.dropCol == 4 && c.button == 2) {
            for (int col = 4; col <= 5; ++col)
                for (int row = 4; row <= 5; ++row)
                    ASSERT_NE(Cell(col, row), "?/?");
        }
        Select(2, 2, 3, 3);
        ASSERT_TRUE(t.Item_MoveContent->isEnabled());
        t.Item_MoveContent->trigger();
        ASSERT_TRUE(t.MoveMode);
        // No button is held: in move mode the frame follows the free pointer.
        Mouse(QEvent::MouseMove, Qt::NoButton, CellCentre(c.dropCol, c.dropRow));
        // The block is two columns wide and the last data column is 5. At column 4 the frame fits;
        // at 5 it would need column 6, so no frame is drawn although the drop is still taken.
        EXPECT_EQ(t.MoveFrameShown, c.dropCol == 4);
        const uint64_t before = clock.TickMs();
        // Has to exist before the press, because the prompt runs inside the mouse events that
        // follow.
        DropAnswer answer(c.button);
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton, CellCentre(c.dropCol, c.dropRow));
        Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, CellCentre(c.dropCol, c.dropRow));
        EXPECT_FALSE(t.MoveMode);
        EXPECT_EQ(answer.Title, "Verschieben / Kopieren?");
        // The warning must open the message, not merely occur in it.
        EXPECT_EQ(answer.Message.find("Der Zielbereich ist nicht leer!") == 0, c.notEmpty) << answer.Message;
        EXPECT_NE(answer.Message.find("Was wollen Sie"), std::string::npos);
        // Polled on the program's clock, 50 ms a time.
        EXPECT_GE(clock.TickMs() - before, 50u);
        EXPECT_EQ((clock.TickMs() - before) % 50, 0u);
        EXPECT_FALSE(ControlBox->isVisible());
        EXPECT_EQ(Block(2, 2, 3, 3), c.source) << c.button;
        // Dropped at column 5, only the block's left column fits, so the cells to compare are 0
        // and 1 in column 5.
        if (c.dropCol == 4)
            EXPECT_EQ(Block(4, 4, 5, 5), c.target) << c.button;
        else
            EXPECT_EQ(Block(5, 4, 5, 5), c.target) << c.button;
        // Cancelling must not mark the table as changed.
        EXPECT_EQ(t.ValuesChanged, c.button != 3);
        if (c.button == 2) {
            // A move reaches the field as well as the grid. The emptied place holds the marker for
            // no value, while the target holds 0, which is a real measured value and must not be
            // mixed up with it.
            EXPECT_EQ(f.Values[0][0], MF_NO_VALUE);
            EXPECT_EQ(f.Values[2][2], 0);
        }
    }
}

// The same without the pointer: the menu key shows the read-only table's
// report menu at the current cell, and a block chosen with Shift and the
// arrows and moved by the popup's entry is dropped with Enter on the cell
// the arrows chose.
TEST_F(TableMouse, TheKeysShowTheMenusAndDropAMovedBlock)
{
    CMessfeld f;
    Planar(f, 3, 3, 12, true);
    // Key handling depends on the focus, so the grid gets it before the first key.
    FocusOn(grid);
    // The menu is placed at the current cell, so there has to be one first.
    UserKey(grid, Qt::Key_Down);
    UserKey(grid, Qt::Key_Menu);
    EXPECT_TRUE(reportMenu.isVisible());
    // The menu's position is in screen coordinates and is mapped back into the grid before
    // comparing.
    EXPECT_TRUE(grid->rect().contains(grid->mapFromGlobal(reportMenu.pos()))) << "at the current cell";
    UserKey(&reportMenu, Qt::Key_Escape);
    EXPECT_FALSE(reportMenu.isVisible());

    CMessfeld g;
    CMessfeldTable& t = Planar(g, 4, 4, 11);
    FocusOn(grid);
    grid->SetSelection({});
    UserKey(grid, Qt::Key_Down); // the first cell, (2, 2)
    UserKey(grid, Qt::Key_Right, Qt::ShiftModifier);
    UserKey(grid, Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(grid->Selection(), (TGridRect{2, 2, 3, 3}));
    // Kept before the move, because the source cells are empty afterwards.
    const std::string block = Block(2, 2, 3, 3);
    UserKey(grid, Qt::Key_F10, Qt::ShiftModifier);
    QMenu* menu = t.TablePopup.get();
    ASSERT_TRUE(menu->isVisible());
    // Walks down to the entry instead of counting steps, so changes in the menu's order do no
    // harm. The limit of 20 ends the loop if the entry cannot be reached.
    for (int i = 0; i < 20 && menu->activeAction() != t.Item_MoveContent; ++i)
        UserKey(menu, Qt::Key_Down);
    ASSERT_EQ(menu->activeAction(), t.Item_MoveContent);
    UserKey(menu, Qt::Key_Return);
    ASSERT_TRUE(t.MoveMode);
    // No answer is prepared yet, so Enter must not open the prompt here; it only leaves move mode
    // on.
    UserKey(grid, Qt::Key_Return);
    EXPECT_TRUE(t.MoveMode) << "on its own place the block waits";
    // Two steps right and two down lead to (4, 4) because the arrows start from the block's top
    // left cell (2, 2), not from the end (3, 3) where the selection was stretched to.
    for (int i = 0; i < 2; ++i) {
        UserKey(grid, Qt::Key_Right);
        UserKey(grid, Qt::Key_Down);
    }
    ASSERT_EQ(grid->Selection(), (TGridRect{4, 4, 4, 4}));
    DropAnswer answer(2);
    UserKey(grid, Qt::Key_Return);
    EXPECT_FALSE(t.MoveMode);
    EXPECT_EQ(answer.Title, "Verschieben / Kopieren?");
    EXPECT_EQ(Block(4, 4, 5, 5), block);
    EXPECT_EQ(Block(2, 2, 3, 3), "?/? ?/? ?/? ?/?");
}

// ---- report menu ------------------------------------------------------------

// The keys a grid takes: a page up and down, the first and last cell of the
// row, with Ctrl of the whole field, and with Shift each stretches the
// range from the cell it started at. The cell reached is in view.
TEST_F(TableMouse, PagesHomeAndEndMoveAndStretchTheCellAsInEveryGrid)
{
    CMessfeld f;
    // Large enough in both directions that pages and jumps leave the visible part and make the
    // grid scroll.
    Planar(f, 1000, 1000, 12);
    FocusOn(grid);
    grid->SetSelection({});
    UserKey(grid, Qt::Key_Down); // the first data cell
    const TGridRect first = grid->Selection();
    ASSERT_FALSE(first.Empty());
    const int left = first.Left, top = first.Top;
    const int right = grid->ColCount() - 1, bottom = grid->RowCount() - 1;
    // A page is as many rows as are visible. It is read once, since the expected ranges below are
    // all worked out from it.
    const int page = grid->VisibleRowCount();
    // Each step starts from the range the one before it left, so the order is part of the test.
    // The shifted steps keep the corner set by Ctrl+Home: Shift+PageDown reaches down one page,
    // Shift+End then goes right, and Shift+PageUp comes back to bottom - page. The last PageUp has
    // nowhere to go and stays in the first row.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TGridRect expected;
    } steps[] = {
        {Qt::Key_PageDown, Qt::NoModifier, {left, top + page, left, top + page}},
        {Qt::Key_PageDown, Qt::NoModifier, {left, top + 2 * page, left, top + 2 * page}},
        {Qt::Key_PageUp, Qt::NoModifier, {left, top + page, left, top + page}},
        {Qt::Key_End, Qt::NoModifier, {right, top + page, right, top + page}},
        {Qt::Key_Home, Qt::NoModifier, {left, top + page, left, top + page}},
        {Qt::Key_End, Qt::ControlModifier, {right, bottom, right, bottom}},
        {Qt::Key_Home, Qt::ControlModifier, {left, top, left, top}},
        {Qt::Key_PageDown, Qt::ShiftModifier, {left, top, left, top + page}},
        {Qt::Key_End, Qt::ShiftModifier, {left, top, right, top + page}},
        {Qt::Key_End, Qt::ShiftModifier | Qt::ControlModifier, {left, top, right, bottom}},
        {Qt::Key_PageUp, Qt::ShiftModifier, {left, top, right, bottom - page}},
        {Qt::Key_Home, Qt::ShiftModifier | Qt::ControlModifier, {left, top, left, top}},
        {Qt::Key_PageUp, Qt::NoModifier, {left, top, left, top}},
    };
    // The cell a key reaches shows whole, not cut by the view's edge.
    const auto whole = [&](int col, int row) {
        const QRect cell = grid->CellRect(col, row);
        // A cell scrolled out of view may have an empty rectangle, which must not pass as visible.
        return !cell.isEmpty() && grid->viewport()->rect().contains(cell);
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.key) + " " + std::to_string(step.modifiers.toInt()));
        UserKey(grid, step.key, step.modifiers);
        // Ends the test at the first mismatch, because every later step would start from a wrong
        // range.
        ASSERT_EQ(grid->Selection(), step.expected);
        // With Shift the cell reached may be the range's lower right corner, so Left and Top name
        // it only for steps without Shift.
        if (!(step.modifiers & Qt::ShiftModifier)) {
            EXPECT_TRUE(whole(step.expected.Left, step.expected.Top)) << "the cell reached in view";
        }
    }
    UserKey(grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_TRUE(whole(right, bottom)) << "the last cell in view";
    UserKey(grid, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_TRUE(whole(left, top)) << "the first cell in view";
    // The first data row is also the first one that scrolls, so the grid is back at its very top.
    EXPECT_EQ(grid->TopRow(), top);
}

TEST_F(TableMouse, ExportHandsTheGridToTheReportMenuBelowTheButtonOrAtTheMouse)
{
    CMessfeld f;
    CMessfeldTable& t = Planar(f, 3, 3, 12, true);
    ASSERT_TRUE(t.Item_CopyTable->isVisible());
    ASSERT_TRUE(t.Item_CopyTable->isEnabled());
    QPushButton button(&page);
    button.setGeometry(20, 100, 120, 25);
    button.show();
    t.ExportSelection(&button);
    EXPECT_EQ(source, grid);
    ASSERT_TRUE(reportMenu.isVisible());
    // The menu's top left corner sits at the button's lower left one, compared in screen
    // coordinates.
    EXPECT_EQ(reportMenu.pos(), button.mapToGlobal(QPoint(0, button.height())));
    reportMenu.hide();

    // Cleared so that the next check proves the popup entry hands over the grid itself.
    source = nullptr;
    t.Item_CopyTable->trigger();
    EXPECT_EQ(source, grid);
    EXPECT_TRUE(reportMenu.isVisible());
    reportMenu.hide();

    // Without a report menu (the format dialog, the recording) the entry
    // stays disabled and hidden, whatever the flags.
    for (unsigned char flags : {11, 5, 4}) {
        // Planar passes null for both the menu and the source pointer when withMenu is left out.
        CMessfeldTable& plain = Planar(f, 3, 3, flags);
        // The entry's state is worked out in this call, so it has to run before the checks.
        plain.UpdatePopupMenu();
        EXPECT_FALSE(plain.Item_CopyTable->isEnabled()) << int(flags);
        EXPECT_FALSE(plain.Item_CopyTable->isVisible()) << int(flags);
    }
}

} // namespace
