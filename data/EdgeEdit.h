#pragma once
// Editing the edges of a field across all of its layers: what the edge page
// of the format dialog shows (the layer counts of the points near the upper
// and the lower edge as the 2D view orients the field) and the three edits
// it runs (moving column contents to close gaps, deleting empty lines,
// inserting an empty line). Every edit changes the layers' matrices, the
// counts, rulers and dimensions in place; the caller reloads the working
// matrix afterwards (SelectLayer(-1)).
//
// Display columns and rows are those of the 2D view: orientation bit 0 of
// the field's Flags mirrors the columns, bit 1 the rows (display row 0 is the
// upper edge).
#include "data/Messfeld.h"

#include <string>
#include <vector>

// Layer counts near one edge: Cells[column][row], -1 where the grid shows
// nothing.
struct EdgeGridData {
    int Columns = 0;
    int Rows = 0;
    std::vector<std::vector<int>> Cells;
    int At(int column, int row) const;
};

struct EdgeGrids {
    EdgeGridData Upper;
    EdgeGridData Lower;
    // Per display column: 1 when every cell holds MF_NO_VALUE in every layer.
    std::vector<int> EmptyColumnFlags;
};

// An inclusive range of grid cells; -1 everywhere is none.
struct EdgeSelection {
    int Left = -1;
    int Top = -1;
    int Right = -1;
    int Bottom = -1;
    bool Valid() const { return Left <= Right && Top <= Bottom && Left >= 0 && Top >= 0; }
};

// The field index of a display column or row.
int EdgeFieldColumn(const CMessfeld& field, int displayColumn);
int EdgeFieldRow(const CMessfeld& field, int displayRow);
// The number of layers in which the point holds a value.
int EdgeLayerCount(const CMessfeld& field, int column, int row);

// Both edge grids: each column walked from its edge up to and including the
// first point that all layers hold (all rows when there is none). The lower
// grid is aligned at its last row: the lower edge point sits in row Rows - 1.
EdgeGrids ComputeEdgeGrids(const CMessfeld& field);

// The Windows colour of an edge grid cell: grey 255 - n * (255 / layers) for
// a count n (an empty cell counts as all layers), red (255) for a "0" cell
// drawn selected while moving, or in a selected column flagged empty while
// deleting.
struct EdgeCellState {
    bool DrawnSelected = false;
    bool ColumnInSelection = false;
    bool MoveChecked = false;
    bool ClearChecked = false;
    int EmptyFlag = 0;
};
int EdgeCellColour(int count, int layerCount, const EdgeCellState& state);

// Moves the contents of the selected columns towards the chosen edge over
// the "0" cells counted from the selection's edge row, in every layer; the
// gap moves to the opposite edge (MF_NO_VALUE). lower: the selection is on
// the lower grid. True when a column was moved.
bool MoveEdgeColumnContents(CMessfeld& field, const EdgeGridData& grid, bool lower, const EdgeSelection& selection);

// Deletes the selected columns flagged empty (selection may be null), then
// the leading and trailing columns and rows without any value in any layer,
// never going below two columns or rows. True when anything was deleted.
bool ClearEmptyEdgeLines(CMessfeld& field, const std::vector<int>& emptyFlags, const EdgeSelection* selection);

// The side an empty line goes to, as the combo box lists them.
enum class EdgeInsertSide { None = -1, ColumnRight = 0, ColumnLeft = 1, RowUpper = 2, RowLower = 3 };
// The field index the line goes to for a side and the orientation; false
// for None. column tells whether it is a column.
bool EdgeInsertPosition(const CMessfeld& field, EdgeInsertSide side, bool& column, int& index);
// Inserts an empty line (MF_NO_VALUE cells) in every layer; the ruler grows
// at the side where the line is shown, so that every existing line keeps its
// position.
// False (nothing changed) for None. Every layer is rebuilt before any is
// replaced, so a failed allocation leaves the field as it was.
bool InsertEmptyEdgeLine(CMessfeld& field, EdgeInsertSide side);

// Ruler upkeep. A ruler grows by one raster step at its front or its back
// (with fewer than two positions by 1 mm in the ruler's usual direction);
// from an undefined position, or beyond what a ruler holds, the new position
// is undefined. Span and origin follow from its ends where both are defined.
void GrowRuler(std::vector<int>& ruler, bool atFront, bool usuallyAscending);
void RulerSpan(const std::vector<int>& ruler, int& extent, int& origin);

// What the edits across layers change (the edge edits, and a layer
// transformation with its quantity), to put back when the dialog is cancelled.
struct FieldEditSnapshot {
    bool Taken = false;
    std::vector<CDoubleVectorVector> LayerValues;
    struct Quantity {
        int Id = 0;
        std::string Name, Unit;
    };
    std::vector<Quantity> LayerQuantities;
    int Columns = 0, Rows = 0;
    std::vector<int> XRuler, YRuler;
    int Width = 0, Height = 0, XOffset = 0, YOffset = 0;
};
FieldEditSnapshot TakeFieldEditSnapshot(const CMessfeld& field);
// Puts the layers' values and quantities, counts, rulers and dimensions back and reloads the
// working matrix. Nothing happens for a snapshot not taken or one whose
// layers no longer match.
void RestoreFieldEditSnapshot(CMessfeld& field, const FieldEditSnapshot& snapshot);
