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
#include "views/TablePatcher.h"

#include "platform/StringList.h"

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class CMessfeld;
class QComboBox;
class QLineEdit;
class QMenu;
class QAction;
class QObject;
class QPainter;
class QRect;
class QWidget;
class TStringGrid;
struct TGridDrawState;

using TableChangeCallback = bool (*)(int code);

class CMessfeldTable {
public:
    static constexpr long long MaxTableCells = 1'000'000;

    // owner: owns the editors' and menu's captions for relabelling; parent:
    // the control the in-place editors lie on; reportSourceSlot and
    // reportMenu may be null.
    CMessfeldTable(QWidget* owner, QWidget* parent, TStringGrid* grid, CMessfeld* field,
                   QWidget** reportSourceSlot = nullptr, QMenu* reportMenu = nullptr);
    ~CMessfeldTable();
    CMessfeldTable(const CMessfeldTable&) = delete;
    CMessfeldTable& operator=(const CMessfeldTable&) = delete;

    // flags: bit 0 EditValues, 1 EditRulers, 2 AllowExport, 3 ColouredCells.
    void SetViewOptions(unsigned char flags, int backgroundColour, TableChangeCallback callback, int columnWidth);
    void FitCellSizes();
    void FillRulers();
    // False for a field type without a table (4, -1) and for a refused field.
    bool FillValues();
    bool CheckRulers();
    void HideEditors();
    void HideAll();

    // Parses the header cells into the rulers and header dimensions (type 3:
    // the date and time entries of the working matrix). Every cell is read
    // before anything is written: a cell that is no number (date, time)
    // leaves the field unchanged and returns false with the reason in
    // StoreError.
    bool StoreRulersToField();
    // Rebuilds the working matrix from the value cells (type 3: and the
    // record texts) and widens smallest / largest by the numbers read; both
    // keep the caller's values when no cell holds a number. A cell whose
    // text is still what the table showed for its value keeps that value
    // unrounded.
    void StoreValuesToField(double& smallest, double& largest);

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
    bool RulersValid = false;
    bool MoveMode = false;
    TableChangeCallback ChangeCallback = nullptr;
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
    bool FillTimeVectorLayout();
    void FillTimeVectorDefault();
    void BuildPopup(QWidget* owner);
    void UpdateDryWetTag();
    QWidget* parent_;
    // The editors lie on the caller's control, which may go first.
    QPointer<QWidget> editors_[3];
};

// Quantity ids of mass moisture on dry and on wet base.
bool IsDryBaseMoisture(int quantity);
bool IsWetBaseMoisture(int quantity);
