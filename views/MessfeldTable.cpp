/*
 * Shows a measurement field in a string grid and parses the edited header texts back into the
 * field. The grid's texts are the working copy: FillRulers sizes the grid and writes the headers,
 * FillValues then fills the data cells relative to the fixed columns and rows, and ReadRulers
 * turns header texts into millimetres or time stamps. The field's type picks one of three
 * arrangements, and a time-vector table may also be rearranged by a stored column layout. A field
 * with too many values leaves a one-cell grid with a message, marked by Refused, which the other
 * steps test. The field is borrowed and can be let go before the table ends.
 */
#include "views/MessfeldTable.h"

#include "views/TableCells.h"

#include "app/Optionen.h"
#include "data/Messfeld.h"
#include "modules/BasisDefs.h"
#include "modules/ErrorTexts.h"
#include "modules/QuantityCatalogue.h"
#include "modules/RawValueConverter.h"
#include "platform/Controls.h"
#include "platform/DateTime.h"
#include "platform/Locale.h"
#include "platform/Numbers.h"
#include "platform/QuotedPiece.h"
#include "platform/ResizeFollower.h"
#include "platform/SharedWork.h"
#include "platform/StringGrid.h"
#include "platform/SystemReason.h"
#include "platform/Tags.h"
#include "platform/WidgetText.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

using namespace table_cells;

// Searches by object name, not caption, so the lookup works in whichever language the menu shows.
// Only the menu's direct entries are searched, not those of submenus; a null menu or an unknown
// name gives null.
QAction* table_cells::ReportMenuEntry(QMenu* menu, const char* name)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions())
        if (action->objectName() == QLatin1String(name))
            return action;
    return nullptr;
}

// Uses the general number form, whereas ValueText shortens a value to kValueFormat for display.
std::string table_cells::CommittedText(double value) { return FloatToStr(value); }
namespace {

// An index outside the list gives an empty text, so callers can ask for names, units and items
// that a field or record does not have.
std::string ListItem(const TStringList& list, int index)
{
    return index >= 0 && index < list.Count() ? list[index] : std::string();
}

// The first index picks the column, the second the position in it. Each column is tested against
// its own length because columns may differ in size; anything outside reads as MF_NO_VALUE.
double MatrixAt(const CDoubleVectorVector& m, std::size_t col, std::size_t row)
{
    if (col >= m.size() || row >= m[col].size())
        return MF_NO_VALUE;
    return m[col][row];
}

// The locale's date and time forms with every digit 0: what a record
// without date or time shows.
std::string ZeroForm(const std::string& pattern, char separator, char patternSeparator)
{
    // For example "dd/mm/yyyy" with the separator '.' becomes "00.00.0000", and "hh:nn:ss" with
    // ':' becomes "00:00:00". Characters that are neither letters nor the pattern's separator are
    // copied.
    std::string out;
    for (char c : pattern) {
        // The cast is needed because isalpha is undefined for negative values, which a plain char
        // above 127 can have.
        if (std::isalpha(static_cast<unsigned char>(c)))
            out += '0';
        else if (c == patternSeparator)
            out += separator;
        else
            out += c;
    }
    return out;
}

std::string ZeroDate()
{
    const FormatSettings& f = CurrentFormat();
    return ZeroForm(f.ShortDateFormat, f.DateSeparator, '/');
}

std::string ZeroTime()
{
    const FormatSettings& f = CurrentFormat();
    return ZeroForm(f.LongTimeFormat, f.TimeSeparator, ':');
}

// A missing date is shown in the zero form that IsNoDateText recognises, so ReadRulers turns it
// back into MF_NO_VALUE instead of rejecting it as a bad date. TimeText and IsNoTimeText pair up
// in the same way.
std::string DateText(double value) { return value == MF_NO_VALUE ? ZeroDate() : DateToStr(value); }
std::string TimeText(double value) { return value == MF_NO_VALUE ? ZeroTime() : TimeToStr(value); }

// The fixed forms are accepted next to the current locale's own, so a zero date written in one of
// them still reads as missing when the locale's form differs.
bool IsNoDateText(const std::string& t)
{
    return t.empty() || t == "00.00.00" || t == "00.00.0000" || t == ZeroDate();
}

bool IsNoTimeText(const std::string& t) { return t.empty() || t == "00:00:00" || t == ZeroTime(); }

} // namespace

// The ids pair up with those of IsWetBaseMoisture: each id here plus one is an id there, as 2 and
// 3 or 48 and 49. A new pair has to be entered in both functions, or UpdateDryWetTag handles one
// side only.
bool IsDryBaseMoisture(int q) { return q == 2 || q == 48 || q == 54 || q == 68; }
bool IsWetBaseMoisture(int q) { return q == 3 || q == 49 || q == 55 || q == 69; }

// --- life -------------------------------------------------------------------

namespace {

// The tables alive, for a switch of the language.
std::vector<CMessfeldTable*>& LiveTables()
{
    // A static inside the function is created on first use, so it does not depend on the
    // initialisation order of other files. The pointers own nothing: the constructor adds a table
    // and the destructor takes it out.
    static std::vector<CMessfeldTable*> tables;
    return tables;
}

} // namespace

// The field must not be null, since the steps below dereference it. Their order matters:
// BuildPopup creates the dry/wet entry that FillValues retags, and FillRulers sets the grid's size
// and fixed counts that FillValues writes by.
CMessfeldTable::CMessfeldTable(QWidget* /*owner*/, QWidget* parent, TStringGrid* grid, CMessfeld* field,
                               QWidget** reportSourceSlot, QMenu* reportMenu)
    : Grid(grid), ReportSourceSlot(reportSourceSlot), ReportMenu(reportMenu), BackgroundColour(clBtnFace),
      Field(field), parent_(parent)
{
    Grid->OnDrawCell = nullptr;
    ValueEdit = new QLineEdit(parent);
    SecondEdit = new QLineEdit(parent);
    ChoiceBox = new QComboBox(parent);
    MakeTypedEntry(ChoiceBox);
    for (QWidget* edit : {static_cast<QWidget*>(ValueEdit), static_cast<QWidget*>(SecondEdit)}) {
        static_cast<QLineEdit*>(edit)->setFrame(false);
        edit->hide();
    }
    // A tag of -1 is the editor's idle state; HideEditors restores the same value.
    SetTag(ValueEdit, -1);
    ChoiceBox->hide();
    // The slots own the editors while the named pointers only refer to them. The positions are
    // fixed: HideEditors tests slot 0 before it touches ValueEdit and slot 1 before SecondEdit.
    editors_[0].reset(ValueEdit);
    editors_[1].reset(SecondEdit);
    editors_[2].reset(ChoiceBox);
    LiveTables().push_back(this);
    HookEvents();
    BuildPopup();
    FillRulers();
    FillValues();
    UpdatePopupMenu();
    // Editing stays off until SetViewOptions passes in the flags, and filling the grid does not
    // count as a change by the user.
    RulersChanged = ValuesChanged = EditValues = EditRulers = MoveMode = false;
    BackgroundColour = clBtnFace;
    ChangeCallback = nullptr;
    CheckRulers();
    // A grid that was hidden or not yet laid out when the table filled it
    // reports its final size only later: the cells are fitted again then.
    sizeFollower_.reset(FollowResize(Grid->viewport(), [this] {
        // The field is null after ReleaseField, while the grid can still be resized; FitCellSizes
        // reads the field's type.
        if (Field)
            FitCellSizes();
    }));
}

// The loop runs over the live list itself, so Relabel must not create or destroy a table.
void CMessfeldTable::RelabelAll()
{
    for (CMessfeldTable* table : LiveTables())
        table->Relabel();
}

void CMessfeldTable::Relabel()
{
    if (Optionen)
        Optionen->LocaliseControls(TablePopup.get());
    if (Optionen && GetTag(Item_DryWetBase) != 0)
        SetCaption(Item_DryWetBase, Optionen->GetText(GetTag(Item_DryWetBase)));
    // A column layout writes its own titles over the whole header.
    if (!Field || (Field->Type == MF_TYPE_TIME_VECTOR && Layout))
        return;
    // Only the captions are written again. Value and ruler cells keep their texts, including edits
    // not yet stored in the field.
    WriteCaptions();
    Grid->viewport()->update();
}

CMessfeldTable::~CMessfeldTable()
{
    // The follower goes first, because shrinking the grid below could otherwise call FitCellSizes
    // on a table that is being taken apart.
    sizeFollower_.reset();
    std::erase(LiveTables(), this);
    // The report menu belongs to the owner and outlives the table, so its template entry is hidden
    // rather than deleted.
    if (ReportMenu)
        if (QAction* templates = ReportMenuEntry(ReportMenu, kTemplateEntry))
            templates->setVisible(false);
    for (OwnedChild<QWidget>& editor : editors_)
        editor.reset();
    moveFrame_.reset();
    EditValues = EditRulers = AllowExport = false;
    // The handlers are removed before the grid is emptied, so that none of them runs for a cell
    // that is about to disappear.
    UnhookGrid();
    // The fixed counts drop to 0 before the size does, as a grid of one cell has no room for two
    // header lines.
    Grid->SetFixedCols(0);
    Grid->SetFixedRows(0);
    Grid->SetRowCount(1);
    Grid->SetColCount(1);
    Grid->SetCell(0, 0, "");
    ColumnWidth = 0;
    if (Layout) {
        // This has to come before the layout is reset: without a layout HandOverChanges returns at
        // once and the edits would go unreported. After ReleaseField it does nothing, as the field
        // is null by then.
        HandOverChanges();
        Layout.reset();
    }
    ColumnTextItems.clear();
}

// Cuts the table off from a field that is about to go while the grid keeps its texts. Changes are
// handed over first, since that needs the field. Afterwards the methods that read the field
// without a test, such as SetViewOptions or FillValues, must not be called. A second call does
// nothing.
void CMessfeldTable::ReleaseField()
{
    if (!Field)
        return;
    HandOverChanges();
    // Handed over once: the table's end does not tell the owner again.
    ValuesChanged = false;
    HideEditors();
    // HideEditors has just asked for a repaint, which Qt delivers later. With the drawing handler
    // gone by then, it cannot reach the null field.
    UnhookGrid();
    Field = nullptr;
}

// Reports edits only for a table shown through a column layout; without a layout, a field or a
// change it does nothing. Modified is set before the callback so that the owner already finds the
// field marked.
void CMessfeldTable::HandOverChanges()
{
    if (!Field || !Layout || !ValuesChanged)
        return;
    Field->Modified = true;
    if (ChangeCallback)
        ChangeCallback(1);
}

// The grid is not the table's own and goes on living, while a handler such as the cell drawing
// holds a pointer to the table. A handler added in future has to be cleared here too.
void CMessfeldTable::UnhookGrid()
{
    Grid->OnMouseDown = nullptr;
    Grid->OnMouseUp = nullptr;
    Grid->OnMouseMove = nullptr;
    Grid->OnKeyDown = nullptr;
    Grid->OnDblClick = nullptr;
    Grid->OnDrawCell = nullptr;
}

void CMessfeldTable::BuildPopup()
{
    TablePopup = std::make_unique<QMenu>();
    ActivePopup = TablePopup.get();
    // Entries start without a text. The tag is the id of the caption, which lets a later language
    // switch look the text up again.
    auto entry = [this](QMenu* menu, int tag) {
        QAction* action = menu->addAction(QString());
        SetTag(action, tag);
        return action;
    };
    QMenu* m = TablePopup.get();
    Item_MarkUnmeasured = entry(m, 5100);
    Item_FillDiagonally = entry(m, 5120);
    Item_SwapRowsColumns = entry(m, 5101);
    Item_MirrorVertical = entry(m, 5102);
    Item_MirrorHorizontal = entry(m, 5103);
    Item_MoveContent = entry(m, 5118);
    Item_DeleteRow = entry(m, 5107);
    Item_DeleteColumn = entry(m, 5106);
    Item_AddCells = m->addMenu(QString());
    SetTag(Item_AddCells, 5105);
    Item_InsertBefore = entry(Item_AddCells, 5108);
    Item_InsertBehind = entry(Item_AddCells, 5109);
    Item_ChangeValue = entry(m, 5110);
    Item_PasteClipboard = entry(m, 5126);
    Item_UndoAll = entry(m, 5117);
    Item_DryWetBase = entry(m, 5139);
    // UpdateDryWetTag decides by QuantityId, so the id is set first. A field without a current
    // layer counts as quantity 0, which leaves the entry's tag at 5139.
    QuantityId = Field->CurrentLayer ? Field->CurrentLayer->Quantity : 0;
    UpdateDryWetTag();
    Item_DryWetBase->setEnabled(false);
    Item_UndoAll->setEnabled(false);
    Item_CopyTable = entry(m, 5119);
    Item_CopyTable->setEnabled(false);
    Item_CopyTable->setVisible(ReportMenu != nullptr);
    // Only the table's own entries: the owner's controls carry captions of
    // their own state (a pressed pause button's "continue"), which their
    // owners set and relabel.
    if (Optionen)
        Optionen->LocaliseControls(TablePopup.get());
    // Handlers without parameters share this table. The copy entry is connected separately because
    // ExportSelection takes the action that asked for it.
    const std::pair<QAction*, void (CMessfeldTable::*)()> commands[] = {
        {Item_MarkUnmeasured, &CMessfeldTable::MarkUnmeasuredClick},
        {Item_FillDiagonally, &CMessfeldTable::FillDiagonallyClick},
        {Item_SwapRowsColumns, &CMessfeldTable::SwapRowsColumnsClick},
        {Item_MirrorVertical, &CMessfeldTable::MirrorVerticalClick},
        {Item_MirrorHorizontal, &CMessfeldTable::MirrorHorizontalClick},
        {Item_MoveContent, &CMessfeldTable::MoveContentClick},
        {Item_DeleteRow, &CMessfeldTable::DeleteRowClick},
        {Item_DeleteColumn, &CMessfeldTable::DeleteColumnClick},
        {Item_InsertBefore, &CMessfeldTable::InsertBeforeClick},
        {Item_InsertBehind, &CMessfeldTable::InsertBehindClick},
        {Item_ChangeValue, &CMessfeldTable::ChangeCellValueClick},
        {Item_PasteClipboard, &CMessfeldTable::PasteClipboardClick},
        {Item_UndoAll, &CMessfeldTable::UndoAllClick},
        {Item_DryWetBase, &CMessfeldTable::ConvertWetDryBaseClick},
    };
    // The menu is the context object, so the connections end with it. The init-capture copies the
    // member pointer out of the structured binding, whose reference would end with the loop.
    for (const auto& [action, handler] : commands)
        QObject::connect(action, &QAction::triggered, TablePopup.get(), [this, handler = handler] { (this->*handler)(); });
    QObject::connect(Item_CopyTable, &QAction::triggered, TablePopup.get(), [this] { ExportSelection(Item_CopyTable); });
}

void CMessfeldTable::UpdateDryWetTag()
{
    // The two groups of ids get different captions, for example 5137 for id 2 and 5138 for id 3.
    // Any other quantity leaves the tag and caption as they were.
    if (IsDryBaseMoisture(QuantityId))
        SetTag(Item_DryWetBase, 5137);
    else if (IsWetBaseMoisture(QuantityId))
        SetTag(Item_DryWetBase, 5138);
    else
        return;
    if (Optionen)
        SetCaption(Item_DryWetBase, Optionen->GetText(GetTag(Item_DryWetBase)));
}

// --- view options and sizes -------------------------------------------------

void CMessfeldTable::SetViewOptions(unsigned char flags, int backgroundColour, TableChangeCallback callback,
                                    int columnWidth)
{
    // Undoes the hiding done by HideAll.
    Grid->show();
    ChangeCallback = callback;
    // The options are bits: 1 edits values, 2 edits rulers, 4 allows export and 8 colours the
    // cells. A value of 11 (8 + 2 + 1) therefore gives both kinds of editing and colours, but no
    // export.
    EditValues = flags & 1;
    EditRulers = flags & 2;
    AllowExport = flags & 4;
    ColouredCells = flags & 8;
    // Other field types are left to the grid's own drawing, because DrawColouredCell returns
    // without painting for them. A refused field is excluded as well, since its one cell holds the
    // message.
    if (ColouredCells && (IsPlanar(Field->Type) || Field->Type == MF_TYPE_3D_POINTS) && !Refused)
        Grid->OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect, TGridDrawState s) {
            DrawColouredCell(p, c, r, rect, s);
        };
    else
        Grid->OnDrawCell = nullptr;
    // The new width is stored before the refit because FitCellSizes reads it from the member.
    if (columnWidth != ColumnWidth) {
        ColumnWidth = columnWidth;
        FitCellSizes();
    }
    // Set before CheckRulers, which paints the headers in this colour when the rulers are in
    // order.
    BackgroundColour = backgroundColour;
    CheckRulers();
    // The entries depend on the flags just set (the export button asks
    // before the user has touched the grid).
    UpdatePopupMenu();
}

// Sizes come from the grid's current row and column counts, so this has to run again whenever
// those change. The counts are divisors and must be at least 1.
void CMessfeldTable::FitCellSizes()
{
    const int cw = Grid->ClientWidth();
    const int ch = Grid->ClientHeight();
    const int cols = Grid->ColCount();
    const int rows = Grid->RowCount();
    if (Refused) {
        Grid->SetDefaultColWidth(std::max(cw - 2, 50));
        Grid->SetDefaultRowHeight(24);
        return;
    }
    const int type = Field->Type;
    if (!IsPlanar(type) && type != MF_TYPE_3D_POINTS && type != MF_TYPE_TIME_VECTOR)
        return;
    // A positive ColumnWidth asks for square cells of that size; 0 means fitting the cells to the
    // window. DrawColouredCell leaves the text out of cells with a set width.
    if (IsPlanar(type) && ColumnWidth > 0) {
        Grid->SetDefaultColWidth(ColumnWidth);
        Grid->SetDefaultRowHeight(ColumnWidth);
        return;
    }
    const int barAllowance = type == MF_TYPE_TIME_VECTOR ? 15 : 17;
    // Shares the width among the columns with a floor of 50. With 800 pixels and 12 columns this
    // is (800 - 12 - 2) / 12 = 65.
    const int colWidth = std::max((cw - cols - 2) / cols, 50);
    // A width at the floor of 50 is taken to mean that the columns may not fit, so the row height
    // leaves room for a horizontal scroll bar.
    const int rowHeight = colWidth == 50 ? std::max((ch - rows - barAllowance) / rows, 18)
                                         : std::max((ch - rows - 2) / rows, 18);
    Grid->SetDefaultColWidth(colWidth);
    Grid->SetDefaultRowHeight(rowHeight);
    // Rows at their floor of 18 may overflow and bring a vertical scroll bar, so the width is
    // worked out again with room for it: 800 pixels and 12 columns now give (800 - 12 - 15) / 12 =
    // 64.
    if (IsPlanar(type) && rowHeight == 18 && colWidth > 50)
        Grid->SetDefaultColWidth(std::max((cw - cols - 15) / cols, 50));
    Grid->AllowColSizing = type == MF_TYPE_TIME_VECTOR;
}

// --- rulers -----------------------------------------------------------------

int CMessfeldTable::Unit() const { return Optionen ? Optionen->LengthUnit : 100; }

// Enough decimals that every whole millimetre comes back exactly: the
// write-back rounds to whole millimetres, and two decimals of an inch are
// within 0.13 mm.
std::string CMessfeldTable::UnitFormat() const
{
    // The unit is counted in tenths of a millimetre, so 10 is a millimetre, 100 a centimetre, 254
    // an inch and 10000 a metre. An empty format makes the callers use the general number form.
    switch (Unit()) {
    case 10: return "0";
    case 100: return "0.0";
    case 254: return "0.0#";
    case 10000: return "0.0##";
    default: return {};
    }
}

std::string CMessfeldTable::PositionText(double mm) const
{
    // With unit 254, 100 mm become 1000 / 254 = 3.937 and show as "3.94". ReadRulers multiplies by
    // 25.4, gets 100.076 and rounds back to 100. The test keeps a unit of 0 from being a divisor.
    const double shown = Unit() != 0 ? mm * 10.0 / Unit() : mm;
    const std::string format = UnitFormat();
    return format.empty() ? FloatToStr(shown) : FormatFloat(format, shown);
}

// Undefined positions and those beyond the ruler's end show kNoValue, which ReadRulers stores as
// MF_UNDEF_INT, so gaps survive a round trip.
std::string CMessfeldTable::RulerText(const std::vector<int>& ruler, int index) const
{
    if (index < 0 || index >= static_cast<int>(ruler.size()) || ruler[index] == MF_UNDEF_INT)
        return kNoValue;
    return PositionText(ruler[index]);
}

// The flag decides whether a marked missing value gets its own text or is formatted like a number.
// FillValues sets it for planar fields, where DrawColouredCell reads that text back from the grid.
std::string CMessfeldTable::ValueText(double value, bool markedText)
{
    if (value == MF_NO_VALUE)
        return kNoValue;
    if (markedText && value == MF_MARKED_NO_VALUE)
        return kMarkedNoValue;
    return FormatFloat(kValueFormat, value);
}

// Tells whether the third field row holds the time stamp. That row gets no column of its own in
// the grid, which shifts later rows one column left; ReadRulers can fill it from the date and
// time.
bool CMessfeldTable::HasTimePointRow() const
{
    return Field->RowQuantities.size() > 2 && Field->RowQuantities[2] == QUANTITY_TIME_STAMP;
}

namespace {

// Adds up the real column lengths, which may differ, in a 64-bit sum so that a very large field
// does not overflow the count it is refused by.
long long FieldCells(const CMessfeld& f)
{
    long long cells = 0;
    for (const CDoubleVector& column : f.Values)
        cells += static_cast<long long>(column.size());
    return cells;
}

} // namespace

std::string CMessfeldTable::RefusalText() const
{
    // The literal is split after \xf6 because a hexadecimal escape takes in each hex digit that
    // follows: the 'c' of the next letters would otherwise become part of the character code.
    return InterfaceText("Das Messfeld ist zu gro\xdf f\xfcr die Tabelle: ", "The field is too large for the table: ")
           + IntToStr(FieldCells(*Field)) + InterfaceText(" Werte (h\xf6" "chstens ", " values (at most ")
           + IntToStr(MaxTableCells) + ").";
}

// Writes only the corner cells where the headers cross, or the message of a refused field. The
// grid must already have its size, so FillRulers calls this after SetSize; Relabel calls it alone.
void CMessfeldTable::WriteCaptions()
{
    const CMessfeld& f = *Field;
    if (Refused) {
        Grid->SetCell(0, 0, RefusalText());
        return;
    }
    std::string caption;
    // A unit not listed leaves the caption empty, just as UnitFormat returns no format for it.
    switch (Unit()) {
    case 10: caption = LookupQuantityText(14, 2, 0); break;
    case 100: caption = LookupQuantityText(15, 2, 0); break;
    case 254: caption = LookupQuantityText(17, 2, 0); break;
    case 10000: caption = LookupQuantityText(16, 2, 0); break;
    default: break;
    }
    auto text = [](int id) { return Optionen ? Optionen->GetText(id) : std::string(); };
    if (IsPlanar(f.Type)) {
        Grid->SetCell(0, 0, caption);
        Grid->SetCell(0, 1, text(5115));
        Grid->SetCell(1, 0, text(5116));
        Grid->SetCell(1, 1, text(5123));
    } else if (f.Type == MF_TYPE_3D_POINTS) {
        Grid->SetCell(0, 0, caption);
        Grid->SetCell(1, 0, caption);
        Grid->SetCell(2, 0, text(5122));
        Grid->SetCell(0, 1, text(5116));
        Grid->SetCell(1, 1, text(5115));
        Grid->SetCell(2, 1, text(5123));
    } else if (f.Type == MF_TYPE_TIME_VECTOR) {
        Grid->SetCell(0, 0, text(5113));
        Grid->SetCell(1, 0, text(5114));
        Grid->SetCell(0, 1, text(5124));
        Grid->SetCell(1, 1, text(5125));
    }
}

// Decides whether the field can be shown, sizes the grid and writes the header lines. It has to
// run before FillValues, which depends on the fixed counts and on Refused.
void CMessfeldTable::FillRulers()
{
    CMessfeld& f = *Field;
    Refused = false;
    if (FieldCells(f) > MaxTableCells) {
        Refused = true;
        Grid->OnDrawCell = nullptr;
        Grid->SetFixedCols(0);
        Grid->SetFixedRows(0);
        Grid->SetSize(1, 1);
        WriteCaptions();
        FitCellSizes();
        return;
    }

    if (IsPlanar(f.Type)) {
        const int cols = static_cast<int>(f.Values.size());
        // The first column's length stands for the whole field. FillValues covers shorter columns
        // with "no value" through MatrixAt.
        const int rows = f.Values.empty() ? 0 : static_cast<int>(f.Values[0].size());
        Grid->SetSize(cols + 2, rows + 2);
        Grid->SetFixedCols(2);
        Grid->SetFixedRows(2);
        WriteCaptions();
        const bool mirrorX = f.Flags & 1;
        const bool mirrorY = f.Flags & 2;
        for (int j = 0; j < cols; ++j) {
            // Mirroring turns the index numbers round but not the ruler positions. With 5 columns
            // and mirrorX the first data column is labelled 4, and FillValues puts the values of
            // field column 4 there.
            Grid->SetCell(j + 2, 1, IntToStr(mirrorX ? f.Columns - 1 - j : j));
            Grid->SetCell(j + 2, 0, RulerText(f.XRuler, j));
        }
        for (int i = 0; i < rows; ++i) {
            Grid->SetCell(1, i + 2, IntToStr(mirrorY ? f.Rows - 1 - i : i));
            Grid->SetCell(0, i + 2, RulerText(f.YRuler, i));
        }
    } else if (f.Type == MF_TYPE_3D_POINTS) {
        // Points run down the rows and steps across the columns. The three fixed columns hold a
        // point's two positions and its index; the two fixed rows hold the step's position and its
        // index.
        Grid->SetSize(f.Steps + 3, f.Columns + 2);
        Grid->SetFixedCols(3);
        Grid->SetFixedRows(2);
        WriteCaptions();
        for (int p = 0; p < f.Columns; ++p) {
            Grid->SetCell(2, p + 2, IntToStr(p));
            if (p < static_cast<int>(f.XRuler.size()) && p < static_cast<int>(f.YRuler.size())) {
                Grid->SetCell(0, p + 2, RulerText(f.XRuler, p));
                Grid->SetCell(1, p + 2, RulerText(f.YRuler, p));
            }
        }
        for (int s = 0; s < f.Steps; ++s) {
            Grid->SetCell(s + 3, 1, IntToStr(s));
            Grid->SetCell(s + 3, 0, RulerText(f.ZRuler, s));
        }
    } else if (f.Type == MF_TYPE_TIME_VECTOR) {
        const int quantities = static_cast<int>(f.RowQuantities.size());
        const bool hidden = HasTimePointRow();
        // The hidden time stamp takes one column away, so with it field row 3 lands in grid column
        // 2, the first one after date and time.
        Grid->SetSize(hidden ? quantities - 1 : quantities, static_cast<int>(f.Values.size()) + 2);
        for (int g = hidden ? 3 : 2; g < f.Rows; ++g) {
            const int col = hidden ? g - 1 : g;
            Grid->SetCell(col, 0, ListItem(f.RowNames, g));
            Grid->SetCell(col, 1, ListItem(f.RowUnits, g));
        }
        Grid->SetFixedCols(2);
        Grid->SetFixedRows(2);
        WriteCaptions();
    }
    // The first data cell is the current cell until the user picks another,
    // so that an export right after opening has a cell to take.
    const int firstCol = Grid->FixedCols(), firstRow = Grid->FixedRows();
    if (Grid->Selection().Empty() && firstCol < Grid->ColCount() && firstRow < Grid->RowCount())
        Grid->SetSelection({firstCol, firstRow, firstCol, firstRow});
    FitCellSizes();
}

// One header line (row 0 across the data columns, or column 0 down the
// data rows): ends must be numbers; inner cells all "?/?" after an edit of
// an end are interpolated, else the line must run strictly one way.
bool CMessfeldTable::CheckRulerLine(bool across, int editIndex)
{
    const int first = across ? Grid->FixedCols() : Grid->FixedRows();
    const int last = (across ? Grid->ColCount() : Grid->RowCount()) - 1;
    auto cell = [&](int i) { return across ? Grid->Cell(i, 0) : Grid->Cell(0, i); };
    // Without data cells there is nothing to contradict, so the line counts as valid.
    if (last < first)
        return true;
    double x0 = 0, xN = 0;
    if (!TryStrToFloat(cell(first), x0) || !TryStrToFloat(cell(last), xN))
        return false;
    const int steps = last - first;
    if (steps == 0)
        return true; // one position has no neighbour to be ordered against
    // With five cells whose ends read 0 and 100 the step is 100 / 4 = 25, so the inner cells
    // become 25, 50 and 75.
    const double step = (xN - x0) / steps;
    const bool ascending = x0 < xN;
    bool innerUndefined = true;
    for (int i = first + 1; i < last && innerUndefined; ++i)
        innerUndefined = cell(i) == kNoValue;
    // Interpolation needs at least one inner cell and an edit of one of the ends. In other cases
    // an undefined inner cell falls through to the loop below, where it fails as not being a
    // number.
    if (innerUndefined && steps > 1 && (editIndex == first || editIndex == last)) {
        const std::string format = UnitFormat();
        for (int k = 1; k < steps; ++k) {
            const double x = x0 + k * step;
            const std::string t = format.empty() ? FloatToStr(x) : FormatFloat(format, x);
            if (across)
                Grid->SetCell(first + k, 0, t);
            else
                Grid->SetCell(0, first + k, t);
        }
        return true;
    }
    double previous = x0;
    for (int i = first + 1; i <= last; ++i) {
        double x = 0;
        if (!TryStrToFloat(cell(i), x))
            return false;
        // Equal neighbours fail in both directions. Equal ends count as descending, and since no
        // falling line returns to its start, they are rejected here too.
        if (ascending ? !(previous < x) : !(previous > x))
            return false;
        previous = x;
    }
    return true;
}

// Shows the result in the header colour: BackgroundColour when the rulers are in order, clBtnFace
// when not. It can also change cells, because CheckRulerLine interpolates after an edit of an end.
// A refused field has no rulers to check and passes.
bool CMessfeldTable::CheckRulers()
{
    bool ok = true;
    if (!Refused) {
        const int type = Field->Type;
        if (IsPlanar(type) || type == MF_TYPE_3D_POINTS)
            ok = CheckRulerLine(true, EditCol);
        if (ok && IsPlanar(type))
            ok = CheckRulerLine(false, EditRow);
        if (ok && type == MF_TYPE_3D_POINTS) {
            // The points of such a field may lie in any order, so their two positions only have to
            // be present.
            for (int r = Grid->FixedRows(); r < Grid->RowCount() && ok; ++r)
                ok = !Grid->CellIs(0, r, kNoValue) && !Grid->CellIs(1, r, kNoValue);
        }
    }
    Grid->SetFixedColor(ok ? BackgroundColour : clBtnFace);
    return ok;
}

// --- values -----------------------------------------------------------------

bool CMessfeldTable::FillValues()
{
    HideEditors();
    Grid->SetScrollBars(TScrollStyle::Both);
    // HideEditors has set EditCol and EditRow to -1, so this check matches no end cell and
    // interpolates nothing.
    RulersValid = CheckRulers();
    CMessfeld& f = *Field;
    // Read anew on each filling, because the current layer and with it the quantity may have
    // changed since the menu was built.
    QuantityId = f.CurrentLayer ? f.CurrentLayer->Quantity : 0;
    UpdateDryWetTag();
    if (Refused)
        return false;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    if (IsPlanar(f.Type)) {
        const bool mirrorX = f.Flags & 1;
        const bool mirrorY = f.Flags & 2;
        const int columns = f.Columns, rows = f.Rows;
        // The callback gets positions counted from the first data cell and turns them into field
        // positions: with 5 columns mirrored, c = 0 reads field column 4. FillRulers numbers the
        // headers by the same rule, and the two must stay in step.
        WriteBlockTexts(*Grid, fc, fr, columns, rows, [&f, mirrorX, mirrorY, columns, rows](int c, int r) {
            const int fieldCol = mirrorX ? columns - 1 - c : c;
            const int fieldRow = mirrorY ? rows - 1 - r : r;
            return ValueText(MatrixAt(f.Values, fieldCol, fieldRow), true);
        });
        return true;
    }
    if (f.Type == MF_TYPE_3D_POINTS) {
        // A point with fewer steps than the longest shows no value in the rest.
        std::size_t steps = 0;
        for (const CDoubleVector& point : f.Values)
            steps = std::max(steps, point.size());
        // The grid's column is the step and its row the point, while the field stores points as
        // columns, so the indices change places on the way to MatrixAt.
        WriteBlockTexts(*Grid, fc, fr, static_cast<int>(steps), static_cast<int>(f.Values.size()),
                          [&f](int s, int p) { return ValueText(MatrixAt(f.Values, p, s), false); });
        return true;
    }
    if (f.Type == MF_TYPE_TIME_VECTOR) {
        if (!FillTimeVectorLayout())
            FillTimeVectorDefault();
        return true;
    }
    return false;
}

void CMessfeldTable::FillTimeVectorDefault()
{
    CMessfeld& f = *Field;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    const int first = FirstValueRow();
    for (std::size_t w = 0; w < f.Values.size(); ++w) {
        const int row = fr + static_cast<int>(w);
        // The first value row goes to the first data column, hence the subtraction. The rows
        // before it are not written by this loop; date and time follow below.
        for (int a = first; a < static_cast<int>(f.Values[w].size()); ++a)
            Grid->SetCell(fc + a - first, row, ValueText(f.Values[w][a], false));
        // A record's text goes into the last column after the values are written, so it wins if a
        // value was put there too.
        if (f.ColumnTexts.Count() > 0 && static_cast<int>(w) < f.ColumnTexts.Count())
            Grid->SetCell(Grid->ColCount() - 1, row, f.ColumnTexts[static_cast<int>(w)]);
    }
    for (int w = 0; w < f.Columns && w < static_cast<int>(f.Values.size()); ++w) {
        Grid->SetCell(0, fr + w, DateText(MatrixAt(f.Values, w, 0)));
        Grid->SetCell(1, fr + w, TimeText(MatrixAt(f.Values, w, 1)));
    }
}

// The layout part of filling a time-vector table; false when the default
// filling is to run.
bool CMessfeldTable::FillTimeVectorLayout()
{
    CMessfeld& f = *Field;
    // Items and layout of an earlier filling go first, because the early returns below must not
    // leave old ones behind.
    ColumnTextItems.clear();
    Layout.reset();
    int items = 0;
    if (f.ColumnTexts.Count() > 0) {
        const int n = std::min(static_cast<int>(f.Values.size()), f.ColumnTexts.Count());
        int largest = 0;
        int smallest = std::numeric_limits<int>::max();
        for (int w = 0; w < n; ++w) {
            const std::string& text = f.ColumnTexts[w];
            TStringList list;
            SplitString(text, ';', list);
            // A text ending in ';' has an empty last item, which is added here so that it takes
            // part in the count and keeps its place.
            if (!text.empty() && text.back() == ';')
                list.Add("");
            largest = std::max(largest, list.Count());
            smallest = std::min(smallest, list.Count());
            ColumnTextItems.push_back(std::move(list));
        }
        items = largest;
        // When records differ in their number of items, the smallest number counts, as each record
        // has at least that many.
        if (n > 0 && largest != smallest)
            items = smallest;
    }
    // The layout is found by the field's quantities and item count: ids 1, 2 and 7 with three
    // items per record give "1|2|7-3". A single item adds no suffix.
    std::string name;
    for (std::size_t i = 0; i < f.RowQuantities.size(); ++i) {
        if (i > 0)
            name += '|';
        name += IntToStr(f.RowQuantities[i]);
    }
    if (items > 1) {
        name += '-';
        name += IntToStr(items);
    }

    int found = -1;
    // Without Optionen nothing is found and the method returns below, so the code after that
    // return can use Optionen without a test.
    if (Optionen)
        for (int i = 0; i < Optionen->TablePatches.Count() && found < 0; ++i)
            if (Optionen->TablePatchName(i) == name)
                found = i;
    // Record texts without items (one record without text makes the count
    // 0) leave the layout nothing to arrange: the default filling shows the
    // whole texts, and the whole texts are what the write-back then stores.
    // A layout left in place would store each whole text as item 0 of every
    // record, and its derived layout would reach the settings for nothing.
    if (found < 0 || (f.ColumnTexts.Count() > 0 && items == 0)) {
        ColumnTextItems.clear();
        return false;
    }
    // Kept as a local copy because AddTablePatch is called with it further down, while the list it
    // came from is being extended.
    const std::string patch = Optionen->TablePatches[found];
    Layout = std::make_unique<CTablePatcher>(patch, name);
    const CTablePatcher& layout = *Layout;
    Grid->SetColCount(layout.ShownCount);
    FitCellSizes();
    const int records = static_cast<int>(layout.ColumnIndex.size());
    for (int q = 0; q < records; ++q) {
        // Column indices count from 1 and 0 leaves the record out. The sign plays no part in the
        // placing: 3 and -3 both mean grid column 2.
        const int index = layout.ColumnIndex[q];
        if (index == 0)
            continue;
        const int col = std::abs(index) - 1;
        // Layout records before TextItemRecord stand for field rows, the others for items of the
        // record's text. Only field rows can fall back on the field's own names and units when the
        // layout gives none.
        const bool fieldRow = q < layout.TextItemRecord;
        if (Grid->FixedRows() >= 1) {
            const std::string title = layout.Title(q);
            Grid->SetCell(col, 0, !title.empty() || !fieldRow ? title : ListItem(f.RowNames, q));
        }
        if (Grid->FixedRows() >= 2) {
            const std::string constraint = layout.Constraint(q);
            Grid->SetCell(col, 1, !constraint.empty() || !fieldRow ? constraint : ListItem(f.RowUnits, q));
        }
    }

    if (layout.TrailingCount > 0) {
        // With 3 items and 2 trailing records, 5 are wanted. A list of 3 gets both defaults, while
        // a list that already has 4 gets only the first of them.
        const int wanted = layout.TrailingCount + items;
        for (TStringList& list : ColumnTextItems) {
            for (int k = 0; list.Count() < wanted && k < layout.TrailingCount; ++k)
                list.Add(layout.Default(records - layout.TrailingCount + k));
        }
        // A name without a count gets one, so the derived layout never has
        // a bare number for a name.
        const auto dash = name.find('-');
        // In that example "1|2|7-3" leads to "1|2|7-5", the name that records with the added items
        // would produce. Storing the same layout under it lets them be matched as well.
        std::string derived = dash == std::string::npos ? name + '-' : name.substr(0, dash + 1);
        derived += IntToStr(wanted);
        bool exists = false;
        for (int i = 0; i < Optionen->TablePatches.Count() && !exists; ++i)
            exists = Optionen->TablePatchName(i) == derived;
        // Added only once, so that filling the table again does not pile up equal layouts or save
        // the settings each time.
        if (!exists) {
            Optionen->AddTablePatch(derived, patch);
            Optionen->Save(false);
        }
    }

    if (ColumnTextItems.empty())
        return false;
    const int fr = Grid->FixedRows();
    for (std::size_t w = 0; w < ColumnTextItems.size(); ++w) {
        const int row = fr + static_cast<int>(w);
        for (int d = 0; d < records; ++d) {
            const int index = layout.ColumnIndex[d];
            if (index == 0)
                continue;
            const int col = std::abs(index) - 1;
            std::string t;
            if (d < layout.TextItemRecord) {
                // Grid columns 0 and 1 show date and time from field rows 0 and 1, whichever
                // record the layout puts there. A missing value appears as the zero form in those
                // columns and as kNoValue in the rest.
                const double v = MatrixAt(f.Values, w, d);
                if (v == MF_NO_VALUE)
                    t = col == 0 ? ZeroDate() : col == 1 ? ZeroTime() : kNoValue;
                else if (col == 0)
                    t = DateText(MatrixAt(f.Values, w, 0));
                else if (col == 1)
                    t = TimeText(MatrixAt(f.Values, w, 1));
                else
                    t = FormatFloat(kValueFormat, v);
            } else {
                // With TextItemRecord at 5, record 7 shows item 2. A list that is too short gives
                // an empty cell.
                t = ListItem(ColumnTextItems[w], d - layout.TextItemRecord);
            }
            Grid->SetCell(col, row, t);
        }
    }
    return true;
}

// Ends an edit or a move without storing anything: texts still in the editors are dropped, and the
// state returns to that of an untouched table.
void CMessfeldTable::HideEditors()
{
    // An editor that had the keys hands them back to the grid, so that a
    // user without the pointer goes on from the cell just edited.
    bool hadKeys = false;
    for (const OwnedChild<QWidget>& editor : editors_)
        if (editor) {
            // Focus is read before hiding, since a hidden widget loses it. The ancestor test
            // covers the choice box, where the line edit inside it can hold the focus.
            hadKeys = hadKeys || editor->hasFocus() || editor->isAncestorOf(QApplication::focusWidget());
            editor->hide();
        }
    if (hadKeys && Grid->isVisible())
        Grid->setFocus(Qt::OtherFocusReason);
    // The slot is tested along with the pointer because a parent deleted first takes its editors
    // with it, and only the slot shows that.
    if (ValueEdit && editors_[0])
        SetTag(ValueEdit, -1);
    LayoutEditActive = false;
    EditCol = EditRow = -1;
    MoveBlockColumns = MoveBlockRows = 0;
    if (editors_[0])
        SetEditColour(ValueEdit, false);
    if (editors_[1])
        SetEditColour(SecondEdit, false);
    Grid->SetScrollBars(TScrollStyle::Both);
    MoveMode = false;
    MoveFrameShown = false;
    Grid->viewport()->unsetCursor();
    Grid->viewport()->update();
}

// The editors go first, while the grid is still visible and can take the focus back.
void CMessfeldTable::HideAll()
{
    HideEditors();
    Grid->hide();
}

// --- coloured cells ---------------------------------------------------------

void CMessfeldTable::DrawColouredCell(QPainter& painter, int col, int row, const QRect& rect, TGridDrawState state)
{
    if (col < Grid->FixedCols() || row < Grid->FixedRows())
        return;
    double v = MF_NO_VALUE;
    if (IsPlanar(Field->Type)) {
        // Planar cells are coloured from the grid's text, so edits not yet stored and the mirrored
        // order show at once. A text that is no number is drawn as no value.
        if (Grid->CellIs(col, row, kMarkedNoValue))
            v = MF_MARKED_NO_VALUE;
        else if (!Grid->CellIs(col, row, kNoValue) && !TryStrToFloat(Grid->Cell(col, row), v))
            v = MF_NO_VALUE;
    } else if (Field->Type == MF_TYPE_3D_POINTS) {
        // The grid's row is the point and its column the step, so they are swapped for the field.
        v = MatrixAt(Field->Values, row - Grid->FixedRows(), col - Grid->FixedCols());
    } else {
        return;
    }
    std::string text;
    int brush = Grid->Color;
    if (v == MF_NO_VALUE)
        text = kNoValue;
    else if (v == MF_MARKED_NO_VALUE)
        text = kMarkedNoValue;
    else {
        text = FloatToStr(v);
        brush = Field->ColorProfile.GetColor(v);
    }
    if (state.Selected) {
        // Inverts the colour to show the selection. The mask drops the high byte that the
        // complement sets: 0x00FF00 becomes 0xFF00FF.
        brush = (~brush) & 0xFFFFFF;
        // White inverts to black, which would hide the black text, so grey is used. Cells of a set
        // width carry no text and can stay black.
        if (brush == 0 && ColumnWidth == 0)
            brush = 0xAAAAAA;
    }
    painter.fillRect(rect, WinColour(brush));
    if (ColumnWidth == 0) {
        painter.setPen(Qt::black);
        painter.drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, DisplayText(text));
    }
}

// --- write-back -------------------------------------------------------------

bool CMessfeldTable::StoreRulersToField() { return ReadRulers(true); }

// A trial run that parses the same texts and sets StoreError but leaves the field unchanged, for
// asking before anything is written.
bool CMessfeldTable::RulersStorable() { return ReadRulers(false); }

// Reads the headers completely before the first assignment, so a bad text leaves the field as it
// was. StoreError tells the caller which text failed and serves as the result of the ruler
// branches.
bool CMessfeldTable::ReadRulers(bool write)
{
    StoreError.clear();
    // A field too large to show has no header cells: its rulers stay.
    if (Refused)
        return true;
    CMessfeld& f = *Field;
    // Converts back from the shown unit, the reverse of PositionText: 254 gives 25.4 mm for each
    // inch.
    const double mmPerUnit = Unit() * 0.1;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    // A number that is no ruler position (beyond the millimetres a ruler holds).
    auto failRange = [this](const std::string& text) {
        StoreError = GetErrorText("\"" + QuotedPiece(text) + "\": ", 10048);
        return false;
    };
    // A header text that is no number (date, time): which text it is and
    // what it should have been.
    auto failConversion = [this](const std::string& text, bool dateTime) {
        const std::string quoted = "\"" + QuotedPiece(text) + "\"";
        StoreError = dateTime ? InterfaceText(quoted + " ist kein g\xFCltiges Datum und keine g\xFCltige Uhrzeit.",
                                              quoted + " is not a valid date or time.")
                              : InterfaceText(quoted + " ist keine g\xFCltige Zahl.", quoted + " is not a valid number.");
        return false;
    };
    // One ruler from a header line; first and last are the end positions
    // (negative when undefined).
    struct Line {
        std::vector<int> ruler;
        double first = -1.0, last = -1.0, maximum = 0;
        bool anyDefined = false;
    };
    auto read = [&](bool across, int fixedIndex, Line& line) {
        const int begin = across ? fc : fr;
        const int end = across ? Grid->ColCount() : Grid->RowCount();
        for (int i = begin; i < end; ++i) {
            const std::string t = across ? Grid->Cell(i, fixedIndex) : Grid->Cell(fixedIndex, i);
            // An emptied cell counts as undefined, the same as kNoValue, and still takes its place
            // so that later positions keep their index.
            if (t == kNoValue || t.empty()) {
                line.ruler.push_back(MF_UNDEF_INT);
                continue;
            }
            double n = 0;
            int mm = 0;
            if (!TryStrToFloat(t, n))
                return failConversion(t, false);
            if (!RulerPosition(n * mmPerUnit, mm))
                return failRange(t);
            if (i == begin)
                line.first = mm;
            if (i == end - 1)
                line.last = mm;
            // The first defined position replaces the initial 0 instead of being compared with it.
            line.maximum = line.anyDefined ? std::max(line.maximum, static_cast<double>(mm)) : mm;
            line.anyDefined = true;
            line.ruler.push_back(mm);
        }
        return true;
    };
    auto span = [](const Line& line, int& extent, int& offset) {
        // A falling ruler works too: ends of 300 and 100 give an extent of 200 and an offset of
        // 100. If either end is undefined, the field keeps its old extent and offset.
        if (line.first >= 0 && line.last >= 0) {
            extent = static_cast<int>(std::fabs(line.last - line.first));
            offset = static_cast<int>(std::min(line.first, line.last));
        }
    };

    if (IsPlanar(f.Type)) {
        Line x, y;
        // Failed reading and a trial run leave by the same return: after a failure StoreError
        // holds a text and the result is false, after a clean trial it is empty and the result is
        // true.
        if (!read(true, 0, x) || !read(false, 0, y) || !write)
            return StoreError.empty();
        f.XRuler = std::move(x.ruler);
        span(x, f.Width, f.XOffset);
        f.YRuler = std::move(y.ruler);
        span(y, f.Height, f.YOffset);
        return true;
    }
    if (f.Type == MF_TYPE_3D_POINTS) {
        Line z, x, y;
        if (!read(true, 0, z) || !read(false, 0, x) || !read(false, 1, y) || !write)
            return StoreError.empty();
        f.ZRuler = std::move(z.ruler);
        span(z, f.Depth, f.ZOffset);
        f.XRuler = std::move(x.ruler);
        f.YRuler = std::move(y.ruler);
        // The extents are the largest defined positions; without any they stay.
        if (x.anyDefined)
            f.Width = static_cast<int>(x.maximum);
        if (y.anyDefined)
            f.Height = static_cast<int>(y.maximum);
        return true;
    }
    if (f.Type == MF_TYPE_TIME_VECTOR) {
        // The stamps are gathered first and written in a second pass, so that a bad date in a late
        // row does not leave the earlier records changed.
        std::vector<std::pair<double, double>> stamps;
        for (int r = fr; r < Grid->RowCount(); ++r) {
            const std::string d = Grid->Cell(0, r);
            const std::string t = Grid->Cell(1, r);
            double date = MF_NO_VALUE, time = MF_NO_VALUE;
            // A recording fills the date cells with the device calendar's
            // own form, which reads back whatever the user's date format.
            if (!IsNoDateText(d) && !TryStrToDateTime(d, date) && !TryReadCalendarDate(d, date))
                return failConversion(d, true);
            if (!IsNoTimeText(t) && !TryStrToDateTime(t, time))
                return failConversion(t, true);
            stamps.emplace_back(date, time);
        }
        if (!write)
            return true;
        // The grid can have more rows than the field has records; the extra ones are ignored.
        for (std::size_t m = 0; m < stamps.size() && m < f.Values.size(); ++m) {
            CDoubleVector& column = f.Values[m];
            if (column.size() < 2)
                continue;
            column[0] = stamps[m].first;
            column[1] = stamps[m].second;
            // Fills the hidden time stamp only where it is missing and both parts are known. The
            // date is the whole days and the time the fraction, so 45000 and 0.25 give 45000.25.
            if (HasTimePointRow() && column.size() > 2 && column[2] == MF_NO_VALUE && column[0] != MF_NO_VALUE &&
                column[1] != MF_NO_VALUE)
                column[2] = column[0] + column[1];
        }
    }
    return true;
}
