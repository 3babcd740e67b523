#pragma once
// The table view of a measurement field on a string grid that belongs to the
// caller: header cells carry the ruler positions in the configured length
// unit (time vectors: date and time of each record), the other cells the
// values as text. The table fills the grid from the field and parses it
// back; neither the grid nor the field is owned.
//
// Grid layouts by field type (cells (column, row)):
//   0, 2  two fixed rows (X ruler, index) and columns (Y ruler, index);
//         data cell (2 + c, 2 + r) is field column c, row r (mirror flags
//         reverse the order of the values, never the rulers).
//   1     rows are points (columns 0, 1: X and Y, 2: index), columns from 3
//         the depth steps (row 0: Z ruler).
//   3     rows are records (columns 0, 1: date and time), then one column
//         per measurand; the record text in the last column. A column
//         layout (CTablePatcher) may rearrange it.
// A field with more data cells than MaxTableCells is not shown: the grid
// holds one cell with the reason, so a huge field never stalls the window.
#include "views/OwnedChild.h"
#include "views/TablePatcher.h"

#include "platform/StringList.h"

#include <QRect>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CMessfeld;
class QComboBox;
class QPushButton;
class QLineEdit;
class QMenu;
class QAction;
class QObject;
class QPainter;
class QRect;
class QWidget;
class StepProgress;
class TStringGrid;
struct TGridDrawState;
struct TGridRect;
namespace table_cells {
struct CellContent;
}

using TableChangeCallback = bool (*)(int code);

// A change of the table's data rows: a row deleted or inserted at a grid
// row (the rows after it moved), or every row back as the field's layer
// holds it (undo all).
struct TableRowsChange {
    enum Kind { Deleted, Inserted, Restored };
    Kind What;
    int Row = -1;
};

// The selection flags of a grid selection. A single cell is one row and
// one column; the square and whole-row / whole-column flags are only set
// for more than one cell. An empty selection sets none.
struct TableSelection {
    bool WholeGrid = false, Square = false, AllColumns = false, AllRows = false;
    bool SingleRow = false, SingleColumn = false;
};
TableSelection SelectionFlags(int left, int top, int right, int bottom, int dataCols, int dataRows);

// What the popup entries depend on, and which of them are enabled.
struct TablePopupInput {
    int Type = 0;
    int LayerCount = 1;
    bool EditValues = false;
    int ColumnWidth = 0;
    TableSelection Selection;
    bool ClipboardHasNumber = false;
    int DryWetTag = 5139;
};
struct TablePopupEnabling {
    // False for a field type the rules do not cover: the entries keep their states.
    bool Covered = false;
    bool MarkUnmeasured = false, FillDiagonally = false, SwapRowsColumns = false;
    bool MirrorVertical = false, MirrorHorizontal = false, MoveContent = false;
    bool AddCells = false, Insert = false, DeleteColumn = false, DeleteRow = false;
    bool ChangeValue = false, PasteClipboard = false, DryWetBase = false;
};
TablePopupEnabling PopupEnabling(const TablePopupInput& in);


// The conversion of one mass-moisture value between dry and wet base for
// quantity q (dry: 2, 48, 54, 68; wet: 3, 49, 55, 69, units %, 0.1 %,
// 0.01 %). False when q is none of them or the value has no counterpart
// (a wet base of 100 % or more, a dry base of -100 % or less).
bool ConvertMoistureBase(int q, double v, double& result);

class CMessfeldTable {
public:
    static constexpr long long MaxTableCells = 1'000'000;

    // owner: the window the table shows in (building the table relabels
    // only the table's own popup, never the owner's controls); parent: the
    // control the in-place editors lie on; reportSourceSlot and reportMenu
    // may be null.
    CMessfeldTable(QWidget* owner, QWidget* parent, TStringGrid* grid, CMessfeld* field,
                   QWidget** reportSourceSlot = nullptr, QMenu* reportMenu = nullptr);
    ~CMessfeldTable();
    CMessfeldTable(const CMessfeldTable&) = delete;
    // The field is about to go (its owner announces it). While it is still
    // there, values changed in a layout table mark it modified and the owner
    // is told, as when the table closes; then the editors close, the grid no
    // longer drives the table and the table holds no field: nothing it does
    // afterwards, its end included, reaches the field.
    void ReleaseField();
    CMessfeldTable& operator=(const CMessfeldTable&) = delete;

    // flags: bit 0 EditValues, 1 EditRulers, 2 AllowExport, 3 ColouredCells.
    void SetViewOptions(unsigned char flags, int backgroundColour, TableChangeCallback callback, int columnWidth);
    void FitCellSizes();
    void FillRulers();
    // After a switch of the language: the popup's entries and the header's
    // caption cells in the new language; values, rulers and edits stay.
    void Relabel();
    // Relabel for every table alive.
    static void RelabelAll();
    // False for a field type without a table (4, -1) and for a refused field.
    bool FillValues();
    bool CheckRulers();
    void HideEditors();
    void HideAll();
    // The owner saved or dropped the table's edits: nothing is left unsaved,
    // and "undo all changes" has nothing to go back to.
    void ForgetChanges();

    // In-place editing.
    void EditChange(QWidget* sender);
    // Only Escape and Enter act; the format dialog and the mouse handlers
    // call it with Enter to commit a pending edit.
    void GridKeyDown(int& key);
    void GridDblClick();

    // Selection, popup and moving blocks.
    bool UpdatePopupMenu();
    void GridMouseDown(Qt::MouseButton button, int x, int y);
    void GridMouseMove(int x, int y);
    void GridMouseUp(Qt::MouseButton button, int x, int y);

    // Popup commands.
    void MarkUnmeasuredClick();
    void FillDiagonallyClick();
    void SwapRowsColumnsClick();
    void MirrorVerticalClick();
    void MirrorHorizontalClick();
    void MoveContentClick();
    void DeleteRowClick();
    void DeleteColumnClick();
    void InsertBeforeClick();
    void InsertBehindClick();
    void ChangeCellValueClick();
    void PasteClipboardClick();
    void UndoAllClick();
    void ConvertWetDryBaseClick();
    // Inserts one empty row or column at data index i (rows while the
    // selection spans all columns, else columns); false when the field
    // refused it.
    bool InsertLineAt(int i);

    // Hands the grid to the report menu: below the button when sender is
    // one, else at the mouse.
    void ExportSelection(QObject* sender);

    // Parses the header cells into the rulers and header dimensions (type 3:
    // the date and time entries of the working matrix). Every cell is read
    // before anything is written: a cell that is no number (date, time)
    // leaves the field unchanged and returns false with the reason in
    // StoreError (the conversion error's message; for a number beyond a
    // ruler's range the text of the input error).
    bool StoreRulersToField();
    // Whether StoreRulersToField would take the header cells, without
    // writing anything; false with the reason in StoreError.
    bool RulersStorable();
    // The grid's values again from the field, after a change of the field
    // outside the table (a layer transformed): the quantity the table tracks
    // stays.
    void ShowFieldValues();

    // The cell painter for coloured cells.
    void DrawColouredCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state);

    // How a value or a ruler position shows in a cell.
    static std::string ValueText(double value, bool markedText);
    std::string RulerText(const std::vector<int>& ruler, int index) const;

    TStringGrid* Grid;
    bool LayoutEditActive = false;
    bool DoubleClicked = false;
    QWidget** ReportSourceSlot;
    QMenu* ReportMenu;
    std::unique_ptr<QMenu> TablePopup;
    QMenu* ActivePopup = nullptr;
    QAction* Item_MarkUnmeasured = nullptr;
    QAction* Item_FillDiagonally = nullptr;
    QAction* Item_SwapRowsColumns = nullptr;
    QAction* Item_MirrorVertical = nullptr;
    QAction* Item_MirrorHorizontal = nullptr;
    QAction* Item_MoveContent = nullptr;
    QAction* Item_DeleteRow = nullptr;
    QAction* Item_DeleteColumn = nullptr;
    QMenu* Item_AddCells = nullptr;
    QAction* Item_InsertBefore = nullptr;
    QAction* Item_InsertBehind = nullptr;
    QAction* Item_ChangeValue = nullptr;
    QAction* Item_PasteClipboard = nullptr;
    QAction* Item_UndoAll = nullptr;
    QAction* Item_DryWetBase = nullptr;
    QAction* Item_CopyTable = nullptr;
    int EditCol = -1;
    int EditRow = -1;
    int MoveBlockColumns = 0;
    int MoveBlockRows = 0;
    bool SelWholeGrid = false;
    bool SelSquare = false;
    bool SelAllColumns = false;
    bool SelAllRows = false;
    bool SelSingleRow = false;
    bool SelSingleColumn = false;
    bool ClipboardHasNumber = false;
    bool RulersValid = false;
    // The last Enter met a text that is no number: it was said, and the
    // editor keeps the text for a correction.
    bool InputRefused = false;
    bool MoveMode = false;
    bool MoveFrameShown = false;
    bool MouseDownHandled = false;
    // The last move frame drawn, in grid coordinates.
    QRect MoveFrame;
    TableChangeCallback ChangeCallback = nullptr;
    // Told of every change of the data rows, after it: a writer that fills
    // the rows one after the other keeps its place on the row it writes to.
    std::function<void(const TableRowsChange&)> RowsChanged;
    int BackgroundColour;
    std::unique_ptr<CTablePatcher> Layout;
    std::vector<TStringList> ColumnTextItems;
    int QuantityId = 0;
    int ColumnWidth = 0;
    QLineEdit* ValueEdit = nullptr;
    QLineEdit* SecondEdit = nullptr;
    QComboBox* ChoiceBox = nullptr;
    CMessfeld* Field;
    bool RulersChanged = false;
    bool ValuesChanged = false;
    bool EditValues = false;
    bool EditRulers = false;
    bool AllowExport = false;
    bool ColouredCells = false;
    // Set when the field is too large to show; the grid's one cell says so.
    bool Refused = false;
    std::string StoreError;

private:
    // The length unit (0.1 mm) and its cell format.
    int Unit() const;
    std::string UnitFormat() const;
    std::string PositionText(double mm) const;
    bool HasTimePointRow() const;
    int FirstValueRow() const { return HasTimePointRow() ? 3 : 2; }
    bool CheckRulerLine(bool row, int editIndex);
    // The ruler write-back; with write false only the reading.
    bool ReadRulers(bool write);
    bool FillTimeVectorLayout();
    void FillTimeVectorDefault();
    void BuildPopup();
    // Why a field too large to show has no table, with its count of values.
    std::string RefusalText() const;
    // The header's caption cells (or the reason a field is not shown).
    void WriteCaptions();
    void UpdateDryWetTag();
    void HookEvents();
    // Places an editor over cell (col, row) and shows it with text.
    void PlaceEditor(QWidget* editor, int col, int row, const std::string& text);
    void OpenLayoutEditor(int col, int row);
    // The ruler editor of a column (col >= 0) or of a row, as a click on
    // its header cell opens it; nothing where the table edits no rulers.
    void OpenRulerEditor(int col, int row);
    bool RulersEditable() const;
    // Keys of the grid while no editor is open: the menu key and Shift+F10
    // show the popup at the current cell; F2 and Enter edit the current
    // cell, Shift+F2 the ruler position of its column, Ctrl+F2 that of its
    // row; while a block is moved, Enter drops it on the current cell. True
    // when the key was taken.
    bool GridCommandKey(int key, Qt::KeyboardModifiers modifiers);
    void FocusEditor(int clickedCol);
    // Reads an editor's text into cell (col, row) in the general number
    // form; false (after the message) when it is no number, or, for a
    // ruler cell, a position beyond what a ruler holds.
    bool CommitNumber(QLineEdit* edit, int col, int row, bool ruler = false);
    void RejectInput();
    // A ruler position typed beyond the range a ruler holds: said with the
    // range in the length unit shown.
    void RejectRulerValue(const std::string& text);
    // After a message: the editor that stays open takes the keys back (the
    // one that had them, else the one shown).
    void GiveKeysBack(QWidget* editor);
    void SetEditColour(QLineEdit* edit, bool red);
    bool EditIsRed(const QLineEdit* edit) const;
    void PopupAt(QMenu* menu, const QPoint& globalPos);
    // Values changed in a layout table: the field is marked modified and
    // the owner told with 1 (it then saves the project file).
    void HandOverChanges();
    void UnhookGrid();
    // Where a data cell lives in the field: a value of the working matrix
    // (line, place), a record's text (line), a text item of a layout's
    // record (line, place), or nowhere (a column that only shows).
    struct FieldSlot {
        enum KindOf { None, Value, RecordText, TextItem } Kind = None;
        int Line = 0, Place = 0;
        // "?/!" is a marker here (a planar field).
        bool Marked = false;
    };
    FieldSlot Locate(int col, int row) const;
    // The working matrix takes every cell the grid shows (a line or place
    // beyond it is added without a value), once before a block of cells is
    // written; false where the table shows no cells of the field.
    bool FieldHoldsGrid();
    table_cells::CellContent FieldCell(int col, int row) const;
    // What the data cell (col, row) found at slot holds.
    table_cells::CellContent FieldCell(const FieldSlot& slot, int col, int row) const;
    void PutFieldCell(int col, int row, const table_cells::CellContent& content);
    // A text typed into a data cell, taken into the field (a cell of a
    // column that only shows shows the field's text again).
    void PutCellText(int col, int row, const std::string& text);
    // The text a data cell shows for what the field holds.
    std::string ShownText(int col, int row) const;
    // Exchanges what two data cells hold in the field.
    void SwapFieldCells(int colA, int rowA, int colB, int rowB);
    // The grid's cells of block from the field.
    void ShowFieldCells(const TGridRect& block);
    // The end of a command that changed the cells of block in the field.
    void CellsChanged(const TGridRect& block);
    // Opens step (once) when a command works on this many cells.
    static void OpenStep(std::optional<StepProgress>& step, long long cells);
    // The common end of a removal or insertion of lines.
    void StructureChanged();
    // FillValues after a command: the table keeps the quantity it tracks.
    void RefillValues();
    // The selection a command started from, after the grid changed its size.
    void KeepSelection(const TGridRect& sel);
    void WriteIndexCells();
    void InsertCells(bool behind);
    void CountsFromMatrix();
    bool DeleteFieldLine(bool gridRow, int index);
    // Writes text into every selected cell (a command).
    void FillSelection(const char* text);
    void EnableUndo();
    void DropBlock(int col, int row);
    // The clipped size of the block being moved when dropped at (col, row).
    void ClippedBlock(int col, int row, int& cols, int& rows) const;
    void DrawMoveFrame(const QRect& cells);
    bool ClipboardStartsWithNumber() const;
    std::string ClipboardText() const;
    bool editChanging_ = false;
    QWidget* parent_;
    // The red frame of a block being moved, over the grid.
    OwnedChild<QWidget> moveFrame_;
    // Hands the editors' Enter and Escape to GridKeyDown.
    std::unique_ptr<QObject> keyFilter_;
    // The editors lie on the caller's control, which may go first.
    OwnedChild<QWidget> editors_[3];
    // Fits the cells again whenever the grid's visible area changes size.
    OwnedChild<QObject> sizeFollower_;
};

// Quantity ids of mass moisture on dry and on wet base.
bool IsDryBaseMoisture(int quantity);
bool IsWetBaseMoisture(int quantity);
