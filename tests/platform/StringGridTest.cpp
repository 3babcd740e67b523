// The string grid: its text store, fixed cells, geometry, scrolling,
// selection, events, owner drawing and an edit laid over a cell.
#include "platform/StringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace {

void Mouse(QWidget* target, QEvent::Type type, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    // On release the button is already up, so the set of buttons still held is empty, while a
    // press lists its own button. sendEvent returns only after the handlers have run, so callers
    // can check results at once.
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button), mods);
    QApplication::sendEvent(target, &event);
}

void Click(QWidget* target, Qt::MouseButton button, Qt::KeyboardModifiers mods, QPoint at)
{
    Mouse(target, QEvent::MouseButtonPress, button, mods, at);
    Mouse(target, QEvent::MouseButtonRelease, button, mods, at);
}

void Key(QWidget* target, int key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A grid of 20 columns and 30 rows whose geometry the tests work out by hand. Each cell is
// followed by a line one pixel wide, so unscrolled columns start at multiples of 51 and rows at
// multiples of 21. The two fixed columns and one fixed row therefore end where the scrolling part
// begins, at 102 and 21.
struct GridFixture : ::testing::Test {
    GridFixture()
    {
        grid.resize(400, 300);
        grid.SetScrollBars(TScrollStyle::None);
        grid.SetSize(20, 30);
        grid.SetFixedCols(2);
        grid.SetFixedRows(1);
        grid.SetDefaultColWidth(50);
        grid.SetDefaultRowHeight(20);
        grid.show(); // the viewport takes its size
    }
    TStringGrid grid;
};

TEST_F(GridFixture, TextsSurviveResizingAndLongTextsKeepEveryByte)
{
    const std::string longText = "a text well beyond the inline slot \xe4\xf6\xfc\x80";
    grid.SetCell(3, 4, "12.5");
    grid.SetCell(19, 29, longText);
    grid.SetCell(0, 0, "");
    // Column 25 does not exist in a grid of 20 columns: the write is dropped and reading the cell
    // gives an empty text.
    grid.SetCell(25, 0, "outside");
    EXPECT_EQ(grid.Cell(3, 4), "12.5");
    EXPECT_EQ(grid.Cell(19, 29), longText);
    EXPECT_TRUE(grid.CellIs(3, 4, "12.5"));
    // Cells are compared as text, so 12.5 and 12.50 differ although the numbers are equal.
    EXPECT_FALSE(grid.CellIs(3, 4, "12.50"));
    EXPECT_EQ(grid.Cell(25, 0), "");

    grid.SetSize(30, 40); // grows: both kept, in their places
    EXPECT_EQ(grid.Cell(3, 4), "12.5");
    EXPECT_EQ(grid.Cell(19, 29), longText);
    grid.SetSize(10, 10); // shrinks: the long text is gone, a regrow shows empty
    grid.SetSize(30, 40);
    EXPECT_EQ(grid.Cell(3, 4), "12.5");
    EXPECT_EQ(grid.Cell(19, 29), "");
    grid.SetCell(3, 4, longText); // an inline slot takes a long text and back
    grid.SetCell(3, 4, "?/?");
    EXPECT_EQ(grid.Cell(3, 4), "?/?");

    // Back to one empty cell, the way a table view leaves its grid.
    grid.SetFixedCols(0);
    // The fixed counts go to zero before the size shrinks, because a single column could not hold
    // two fixed ones.
    grid.SetFixedRows(0);
    grid.SetRowCount(1);
    grid.SetColCount(1);
    grid.SetCell(0, 0, "");
    EXPECT_EQ(grid.ColCount(), 1);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
}

TEST_F(GridFixture, FixedCellsStayWhileTheRestScrolls)
{
    EXPECT_EQ(grid.LeftCol(), 2);
    EXPECT_EQ(grid.TopRow(), 1);
    EXPECT_EQ(grid.CellRect(0, 0), QRect(0, 0, 50, 20));
    EXPECT_EQ(grid.CellRect(2, 1), QRect(102, 21, 50, 20));

    grid.SetLeftCol(5);
    grid.SetTopRow(10);
    EXPECT_EQ(grid.CellRect(1, 0), QRect(51, 0, 50, 20));     // fixed: same place
    EXPECT_EQ(grid.CellRect(1, 10), QRect(51, 21, 50, 20));   // fixed column, scrolled row
    EXPECT_EQ(grid.CellRect(5, 10), QRect(102, 21, 50, 20));  // first scrolled cell
    EXPECT_TRUE(grid.CellRect(2, 1).isEmpty());               // scrolled out of view
    // With column 5 first at 102, column 19 would start at 102 + 14 * 51 = 816, far outside a
    // width of 400.
    EXPECT_TRUE(grid.CellRect(19, 10).isEmpty());             // beyond the right edge

    int col = 0, row = 0;
    // 110 lies in the first scrolling column (102 to 151) and 30 in the first scrolling row (21 to
    // 40), which now show column 5 and row 10.
    EXPECT_TRUE(grid.MouseToCell(110, 30, col, row));
    EXPECT_EQ(col, 5);
    EXPECT_EQ(row, 10);
    EXPECT_TRUE(grid.MouseToCell(10, 5, col, row));
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, 0);
    // A miss also overwrites both results with -1, so the cell found before cannot be taken for a
    // hit.
    EXPECT_FALSE(grid.MouseToCell(-1, 5, col, row));
    EXPECT_EQ(col, -1);
    EXPECT_EQ(row, -1);

    // Scrolling stops where the last column and row are in view.
    grid.SetLeftCol(1000);
    grid.SetTopRow(1000);
    EXPECT_FALSE(grid.CellRect(19, 29).isEmpty());
    EXPECT_TRUE(grid.CellRect(grid.LeftCol() - 1, grid.TopRow() - 1).isEmpty());
    grid.SetLeftCol(0); // never into the fixed columns
    EXPECT_EQ(grid.LeftCol(), 2);
}

TEST_F(GridFixture, ColumnWidthsAndScrollBars)
{
    grid.SetColWidth(2, 80);
    // The width of 80 plus its line moves column 3 from 153 to 183.
    EXPECT_EQ(grid.CellRect(3, 1).left(), 102 + 81);
    grid.SetDefaultColWidth(40); // a new default replaces single widths
    EXPECT_EQ(grid.ColWidth(2), 40);

    grid.SetScrollBars(TScrollStyle::Both);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    grid.SetScrollBars(TScrollStyle::Vertical);
    EXPECT_EQ(grid.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    grid.SetScrollBars(TScrollStyle::None);
    EXPECT_EQ(grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The scroll bars move the grid in whole cells.
    grid.SetScrollBars(TScrollStyle::Both);
    // The bar's value is the row number itself, not a distance from the first scrolling row, which
    // would give 8 here.
    grid.verticalScrollBar()->setValue(7);
    EXPECT_EQ(grid.TopRow(), 7);
}

TEST_F(GridFixture, SelectionNeverHoldsFixedCellsAndMinusOneIsNone)
{
    EXPECT_TRUE(grid.Selection().Empty());
    int changes = 0;
    grid.OnSelectionChanged = [&] { ++changes; };
    // The order is left, top, right, bottom. The corner at 0, 0 is moved to 2, 1, the first cell
    // that is not fixed.
    grid.SetSelection({0, 0, 4, 3});
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 4, 3}));
    grid.SetSelection({6, 8, 3, 2}); // corners in any order
    EXPECT_EQ(grid.Selection(), (TGridRect{3, 2, 6, 8}));
    grid.SetSelection({});
    EXPECT_EQ(grid.Selection(), (TGridRect{-1, -1, -1, -1}));
    // Each of the three calls reports one change, clearing the selection included.
    EXPECT_EQ(changes, 3);
}

TEST_F(GridFixture, MouseAndKeyEventsReachTheHandlers)
{
    std::vector<std::string> seen;
    grid.OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
        seen.push_back("down " + std::to_string(b == Qt::RightButton) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    grid.OnMouseUp = [&](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { seen.push_back("up"); };
    grid.OnDblClick = [&] { seen.push_back("dbl"); };
    // The key is passed by reference: setting it to 0 keeps the grid from acting on Return, while
    // Down is left as it is and still moves the selection.
    grid.OnKeyDown = [&](int& key, Qt::KeyboardModifiers) {
        seen.push_back("key " + std::to_string(key == Qt::Key_Return));
        if (key == Qt::Key_Return)
            key = 0;
    };
    Click(grid.viewport(), Qt::LeftButton, {}, QPoint(110, 30));
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 2, 1}));
    // Shift extends the selection from the cell clicked before. 170 falls in column 3 (from 153)
    // and 70 in row 3 (from 63), so it grows from 2, 1 to 3, 3.
    Click(grid.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(170, 70));
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 1, 3, 3}));
    Click(grid.viewport(), Qt::RightButton, {}, QPoint(5, 5));
    Mouse(grid.viewport(), QEvent::MouseButtonDblClick, Qt::LeftButton, {}, QPoint(110, 30));
    Key(&grid, Qt::Key_Return);
    Key(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.Selection(), (TGridRect{2, 2, 2, 2}));
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], "down 0 110,30");
    EXPECT_EQ(seen[1], "up");
    // Two clicks with a press and a release each fill entries 0 to 3, so entry 4 is the right
    // button's press. It is reported although it hits a fixed cell.
    EXPECT_EQ(seen[4], "down 1 5,5");
    EXPECT_NE(std::find(seen.begin(), seen.end(), "dbl"), seen.end());
    EXPECT_EQ(seen.back(), "key 0");
}

TEST_F(GridFixture, OwnerDrawingPaintsOverTheCellAndFixedCellsKeepTheirColour)
{
    grid.SetFixedColor(0x0000FF); // red in a Windows colour
    grid.OnDrawCell = [](QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state) {
        if (!state.Fixed && col == 3 && row == 2)
            painter.fillRect(rect, QColor(0, 255, 0));
    };
    QImage image(grid.ClientWidth(), grid.ClientHeight(), QImage::Format_RGB32);
    QPainter painter(&image);
    grid.PaintCells(painter);
    // Ends painting before the image's pixels are read.
    painter.end();
    const QRect cell = grid.CellRect(3, 2);
    EXPECT_EQ(image.pixelColor(cell.center()), QColor(0, 255, 0));
    // The centre is at x = 24, so the sample at 44 is still inside the 50 pixels of the cell but
    // away from its middle.
    EXPECT_EQ(image.pixelColor(grid.CellRect(0, 5).center() + QPoint(20, 0)), QColor(255, 0, 0));
    // The three bytes differ, so swapping red and blue in only one direction would give 0x563412.
    EXPECT_EQ(WinColourOf(WinColour(0x123456)), 0x123456);
}

TEST_F(GridFixture, AnEditLaidOverACellCoversIt)
{
    QWidget parent;
    parent.resize(600, 500);
    grid.setParent(&parent);
    grid.move(10, 30);
    QLineEdit edit(&parent);
    const QRect cell = grid.CellRect(4, 3);
    // The cell's rectangle counts from the viewport, the edit's from the parent. Mapping the
    // viewport's corner takes in the grid's position and any frame around it.
    const QPoint origin = grid.viewport()->mapTo(&parent, QPoint(0, 0));
    edit.setGeometry(cell.translated(origin));
    parent.show();
    EXPECT_EQ(edit.geometry().topLeft(), grid.viewport()->mapTo(&parent, cell.topLeft()));
    int col = 0, row = 0;
    // The way back: the middle of the edit, seen from the grid, must hit the very cell it covers.
    const QPoint inGrid = grid.viewport()->mapFrom(&parent, edit.geometry().center());
    EXPECT_TRUE(grid.MouseToCell(inGrid.x(), inGrid.y(), col, row));
    EXPECT_EQ(col, 4);
    EXPECT_EQ(row, 3);
    // The grid is a member of the fixture, so it must leave the parent before that is destroyed,
    // because a Qt parent deletes its children.
    grid.setParent(nullptr);
}

} // namespace
