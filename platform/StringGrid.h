#pragma once
// A grid of 1252 cell texts on a scroll area: the string grid of the table
// views. The texts live in one store (a fixed slot per cell, longer texts in
// a side map), so a grid of a million cells costs a few bytes per cell and
// no object each. The first FixedCols columns and FixedRows rows stay in
// place; the rest scroll cell by cell from LeftCol and TopRow. Only the
// visible cells are painted.
//
// Cells are addressed (column, row), both from 0. Colours are Windows
// colour values (red in the low byte, then green, blue).
#include <QAbstractScrollArea>
#include <QRect>

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class QPainter;

// Button face of the window scheme the program was drawn for.
constexpr int clBtnFace = 0xF0F0F0;
constexpr int clWindow = 0xFFFFFF;

QColor WinColour(int colour);
int WinColourOf(const QColor& colour);

// A cell range, inclusive; -1 everywhere is no selection.
struct TGridRect {
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool Empty() const { return Left < 0 || Top < 0; }
    bool Contains(int col, int row) const { return !Empty() && col >= Left && col <= Right && row >= Top && row <= Bottom; }
    bool operator==(const TGridRect&) const = default;
};

enum class TScrollStyle { None, Horizontal, Vertical, Both };

struct TGridDrawState {
    bool Selected = false;
    bool Fixed = false;
};

class TStringGrid : public QAbstractScrollArea {
public:
    explicit TStringGrid(QWidget* parent = nullptr);

    // --- size. Changing a count keeps the texts of the cells that remain.
    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    void SetColCount(int count);
    void SetRowCount(int count);
    void SetSize(int cols, int rows);
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    // Clamped so that one scrolling column or row remains (at least 0).
    void SetFixedCols(int count);
    void SetFixedRows(int count);

    // --- texts
    std::string Cell(int col, int row) const;
    // Ignored outside the grid.
    void SetCell(int col, int row, const std::string& text);
    bool CellIs(int col, int row, std::string_view text) const;
    void ClearCells();

    // --- sizes in pixels; a width of 0 or less falls back to the default.
    int DefaultColWidth() const { return defaultColWidth_; }
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void SetDefaultColWidth(int width);
    void SetDefaultRowHeight(int height);
    int ColWidth(int col) const;
    void SetColWidth(int col, int width);
    int ClientWidth() const;
    int ClientHeight() const;
    // Lets the user drag a scrolling column's right border.
    bool AllowColSizing = false;

    // --- scrolling
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }
    void SetTopRow(int row);
    // The scrolling rows that fit wholly below the fixed ones (at least 1).
    int VisibleRowCount() const;
    void SetLeftCol(int col);
    TScrollStyle ScrollBars() const { return scrollStyle_; }
    void SetScrollBars(TScrollStyle style);

    // --- geometry in the grid's own coordinates (its viewport); an empty
    // rectangle for a cell that is not in view.
    QRect CellRect(int col, int row) const;
    // Cell under a point, or false (col and row -1) outside every cell.
    bool MouseToCell(int x, int y, int& col, int& row) const;

    // --- selection: never fixed cells.
    TGridRect Selection() const { return selection_; }
    void SetSelection(const TGridRect& range);
    bool RangeSelect = true;

    // --- colours
    int Color = clWindow;
    int FixedColor = clBtnFace;
    void SetFixedColor(int colour);

    // --- events (a null function is unhooked). Mouse positions are in
    // viewport coordinates; the button is Qt's.
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseDown;
    std::function<void(Qt::KeyboardModifiers, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)> OnMouseUp;
    std::function<void()> OnDblClick;
    // The key code may be set to 0 to swallow the key.
    std::function<void(int& key, Qt::KeyboardModifiers)> OnKeyDown;
    std::function<void()> OnSelectionChanged;
    // Owner drawing, called after the grid drew the cell itself.
    std::function<void(QPainter&, int col, int row, const QRect&, TGridDrawState)> OnDrawCell;

    // Paints the visible cells onto painter (what the viewport shows).
    void PaintCells(QPainter& painter);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;

private:
    // A slot holds up to 15 bytes inline; length 255 marks a text in long_.
    static constexpr int SlotBytes = 16;
    static constexpr unsigned char LongMark = 255;
    std::size_t Index(int col, int row) const { return static_cast<std::size_t>(row) * cols_ + col; }
    void Resize(int cols, int rows);
    void UpdateScrollBars();
    int MaxLeftCol() const;
    int MaxTopRow() const;
    // Scrolls as little as brings the cell wholly into view.
    void ScrollIntoView(int col, int row);
    int ColX(int col) const; // left edge of a visible column, or -1
    int RowY(int row) const;
    int RowHeight() const { return defaultRowHeight_; }

    int cols_ = 0;
    int rows_ = 0;
    std::vector<unsigned char> slots_;
    std::unordered_map<std::size_t, std::string> long_;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    std::vector<int> colWidths_;
    int topRow_ = 0;
    int leftCol_ = 0;
    TScrollStyle scrollStyle_ = TScrollStyle::Both;
    TGridRect selection_;
    int anchorCol_ = -1;
    int anchorRow_ = -1;
    int sizingCol_ = -1;
    bool syncing_ = false;
};
