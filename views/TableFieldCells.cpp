// The field's side of the table's data cells: where each cell lives in the
// field, and the writing of a block of cells into the field. A command, a
// typed value or a paste changes the cells it names in the field, in the
// field's own values, and the grid then shows those cells from the field;
// nothing reads the whole grid back.
#include "views/MessfeldTable.h"

#include "views/TableCells.h"

#include "data/Messfeld.h"
#include "platform/MessagePulse.h"
#include "platform/Numbers.h"
#include "platform/SharedWork.h"
#include "platform/StepProgress.h"
#include "platform/SystemReason.h"
#include "platform/StringGrid.h"
#include "platform/WidgetText.h"

#include <algorithm>

using namespace table_cells;

bool table_cells::ReadNumber(const std::string& text, double old, double& v)
{
    if (IsDefinedValue(old) && text == CMessfeldTable::ValueText(old, false)) {
        v = old;
        return true;
    }
    return TryStrToFloat(text, v);
}

void table_cells::WriteBlockTexts(TStringGrid& grid, int left, int top, int cols, int rows,
                                  const std::function<std::string(int col, int row)>& text)
{
    if (cols <= 0 || rows <= 0)
        return;
    constexpr std::size_t kShareCells = std::size_t(1) << 14;
    struct Share {
        std::string Chars;
        std::vector<std::size_t> Ends;
    };
    const std::size_t cells = static_cast<std::size_t>(cols) * static_cast<std::size_t>(rows);
    const std::size_t shareCount = (cells + kShareCells - 1) / kShareCells;
    // Column by column, a share of kShareCells cells at a time; a piece of
    // a share for each thread is made and put into the grid, each share
    // told as it is in.
    const std::size_t threads = std::max<std::size_t>(WorkThreads(), 1);
    const std::size_t piece = threads;
    std::string cell;
    for (std::size_t firstShare = 0; firstShare < shareCount; firstShare += piece) {
        const std::size_t n = std::min(piece, shareCount - firstShare);
        std::vector<Share> shares(n);
        ShareWork(n, threads, [&](std::size_t s) {
            Share& share = shares[s];
            const std::size_t from = (firstShare + s) * kShareCells, to = std::min(cells, from + kShareCells);
            share.Ends.reserve(to - from);
            for (std::size_t i = from; i < to; ++i) {
                share.Chars += text(static_cast<int>(i / rows), static_cast<int>(i % rows));
                share.Ends.push_back(share.Chars.size());
            }
        });
        for (std::size_t s = 0; s < n; ++s) {
            const Share& share = shares[s];
            std::size_t begin = 0;
            for (std::size_t j = 0; j < share.Ends.size(); ++j) {
                const std::size_t i = (firstShare + s) * kShareCells + j;
                cell.assign(share.Chars, begin, share.Ends[j] - begin);
                begin = share.Ends[j];
                grid.SetCell(left + static_cast<int>(i / rows), top + static_cast<int>(i % rows), cell);
            }
            PulseProgress(firstShare + s + 1, shareCount);
        }
    }
}

// --- where a cell lives -----------------------------------------------------

CMessfeldTable::FieldSlot CMessfeldTable::Locate(int col, int row) const
{
    FieldSlot slot;
    if (Refused || !Field)
        return slot;
    const CMessfeld& f = *Field;
    const int fc = Grid->FixedCols();
    const int fr = Grid->FixedRows();
    if (col < fc || row < fr || col >= Grid->ColCount() || row >= Grid->RowCount())
        return slot;
    const int dataCols = Grid->ColCount() - fc;
    const int dataRows = Grid->RowCount() - fr;
    auto valueAt = [&f, &slot](int line, int place, bool marked) {
        if (line < 0 || place < 0 || line >= static_cast<int>(f.Values.size()) ||
            place >= static_cast<int>(f.Values[static_cast<std::size_t>(line)].size()))
            return slot;
        slot.Kind = FieldSlot::Value;
        slot.Line = line;
        slot.Place = place;
        slot.Marked = marked;
        return slot;
    };
    if (IsPlanar(f.Type))
        return valueAt(f.Flags & 1 ? dataCols - 1 - (col - fc) : col - fc,
                       f.Flags & 2 ? dataRows - 1 - (row - fr) : row - fr, true);
    if (f.Type == MF_TYPE_3D_POINTS)
        return valueAt(row - fr, col - fc, false);
    if (f.Type != MF_TYPE_TIME_VECTOR)
        return slot;
    const int h = row - fr;
    if (!Layout) {
        if (f.ColumnTexts.Count() > 0 && col == Grid->ColCount() - 1) {
            if (h < f.ColumnTexts.Count()) {
                slot.Kind = FieldSlot::RecordText;
                slot.Line = h;
            }
            return slot;
        }
        return valueAt(h, FirstValueRow() + (col - fc), false);
    }
    // A column layout: the editable value columns past date and time, and
    // the text items of the record; other columns only show.
    const int records = static_cast<int>(Layout->ColumnIndex.size());
    for (int d = 0; d < Layout->TextItemRecord && d < records; ++d)
        if (Layout->ColumnIndex[static_cast<std::size_t>(d)] > 2 && Layout->ColumnIndex[static_cast<std::size_t>(d)] - 1 == col)
            return valueAt(h, d, false);
    if (f.ColumnTexts.Count() == 0 || ColumnTextItems.empty() || h >= f.ColumnTexts.Count())
        return slot;
    for (int e = Layout->TextItemRecord; e < records; ++e) {
        const int g = Layout->ColumnIndex[static_cast<std::size_t>(e)];
        if (g > 0 && g - 1 == col) {
            slot.Kind = FieldSlot::TextItem;
            slot.Line = h;
            slot.Place = e - Layout->TextItemRecord;
            return slot;
        }
    }
    return slot;
}

bool CMessfeldTable::FieldHoldsGrid()
{
    if (Refused || !Field)
        return false;
    CMessfeld& f = *Field;
    const int dataCols = std::max(Grid->ColCount() - Grid->FixedCols(), 0);
    const int dataRows = std::max(Grid->RowCount() - Grid->FixedRows(), 0);
    // The lines and places the grid shows: a planar field's matrix columns
    // are its data columns; points and records are data rows.
    int lines = 0, places = 0;
    if (IsPlanar(f.Type)) {
        lines = dataCols;
        places = dataRows;
    } else if (f.Type == MF_TYPE_3D_POINTS) {
        lines = dataRows;
        places = dataCols;
    } else if (f.Type == MF_TYPE_TIME_VECTOR) {
        if (Layout)
            return true; // a layout writes only what its records hold
        const bool texts = f.ColumnTexts.Count() > 0;
        lines = dataRows;
        places = FirstValueRow() + dataCols - (texts ? 1 : 0);
        while (texts && f.ColumnTexts.Count() < lines)
            f.ColumnTexts.Add("");
    } else {
        return false;
    }
    // A matrix smaller than the grid (a point with fewer depth steps, a
    // short record) gets the cells the grid shows it, without a value.
    if (static_cast<int>(f.Values.size()) < lines)
        f.Values.resize(static_cast<std::size_t>(lines));
    for (int k = 0; k < lines; ++k) {
        CDoubleVector& line = f.Values[static_cast<std::size_t>(k)];
        if (static_cast<int>(line.size()) < places)
            line.resize(static_cast<std::size_t>(places), MF_NO_VALUE);
    }
    return true;
}

CellContent CMessfeldTable::FieldCell(int col, int row) const { return FieldCell(Locate(col, row), col, row); }

CellContent CMessfeldTable::FieldCell(const FieldSlot& slot, int col, int row) const
{
    CellContent content;
    switch (slot.Kind) {
    case FieldSlot::Value:
        content.Value = Field->Values[static_cast<std::size_t>(slot.Line)][static_cast<std::size_t>(slot.Place)];
        break;
    case FieldSlot::RecordText:
        content.Text = true;
        content.Chars = Field->ColumnTexts[slot.Line];
        break;
    case FieldSlot::TextItem: {
        content.Text = true;
        const auto items = static_cast<std::size_t>(slot.Line);
        if (items < ColumnTextItems.size() && slot.Place < ColumnTextItems[items].Count())
            content.Chars = ColumnTextItems[items][slot.Place];
        break;
    }
    case FieldSlot::None:
        // Shown only: what the grid shows, and nothing to write.
        content.Text = true;
        content.Chars = Grid->Cell(col, row);
        break;
    }
    return content;
}

void CMessfeldTable::PutFieldCell(int col, int row, const CellContent& content)
{
    const FieldSlot slot = Locate(col, row);
    CMessfeld& f = *Field;
    switch (slot.Kind) {
    case FieldSlot::None:
        return;
    case FieldSlot::Value: {
        double& cell = f.Values[static_cast<std::size_t>(slot.Line)][static_cast<std::size_t>(slot.Place)];
        double v = MF_NO_VALUE;
        if (!content.Text)
            v = content.Value;
        else if (slot.Marked && content.Chars == kMarkedNoValue)
            v = MF_MARKED_NO_VALUE;
        else if (content.Chars == kNoValue || !ReadNumber(content.Chars, cell, v))
            v = MF_NO_VALUE;
        // Only a planar field fills a marked cell diagonally.
        cell = !slot.Marked && v == MF_MARKED_NO_VALUE ? MF_NO_VALUE : v;
        return;
    }
    case FieldSlot::RecordText:
        f.ColumnTexts.Put(slot.Line, content.Text ? content.Chars : ValueText(content.Value, false));
        return;
    case FieldSlot::TextItem: {
        // The record's text is its items joined again; a record without its
        // item list starts from an empty one.
        while (ColumnTextItems.size() <= static_cast<std::size_t>(slot.Line))
            ColumnTextItems.emplace_back();
        TStringList& items = ColumnTextItems[static_cast<std::size_t>(slot.Line)];
        while (items.Count() <= slot.Place)
            items.Add("");
        items.Put(slot.Place, content.Text ? content.Chars : ValueText(content.Value, false));
        std::string line;
        for (int i = 0; i < items.Count(); ++i)
            line += (i > 0 ? ";" : "") + items[i];
        f.ColumnTexts.Put(slot.Line, line);
        return;
    }
    }
}

void CMessfeldTable::PutCellText(int col, int row, const std::string& text)
{
    if (!FieldHoldsGrid())
        return;
    if (Locate(col, row).Kind == FieldSlot::None) {
        // A column that only shows takes nothing: it shows the field again.
        ShowFieldCells({col, row, col, row});
        return;
    }
    CellContent content;
    content.Text = true;
    content.Chars = text;
    PutFieldCell(col, row, content);
}

std::string CMessfeldTable::ShownText(int col, int row) const
{
    const FieldSlot slot = Locate(col, row);
    const CellContent content = FieldCell(slot, col, row);
    if (content.Text)
        return content.Chars;
    return ValueText(content.Value, slot.Marked);
}

void CMessfeldTable::ShowFieldCells(const TGridRect& block)
{
    if (block.Empty() || Refused)
        return;
    // A layout lays its columns out from the records as a whole.
    if (Layout) {
        RefillValues();
        return;
    }
    WriteBlockTexts(*Grid, block.Left, block.Top, block.Right - block.Left + 1, block.Bottom - block.Top + 1,
                    [this, &block](int c, int r) { return ShownText(block.Left + c, block.Top + r); });
}

void CMessfeldTable::CellsChanged(const TGridRect& block)
{
    {
        // The rest of a command's progress; the first part wrote the field.
        const ProgressSpan shown(kFieldProgressShare, 100);
        ShowFieldCells(block);
    }
    ValuesChanged = true;
    if (ChangeCallback)
        ChangeCallback(0);
    EnableUndo();
}

void CMessfeldTable::OpenStep(std::optional<StepProgress>& step, long long cells)
{
    // A command over this many cells takes longer than a window may stay
    // silent: the window answers between its pieces, with its progress.
    constexpr long long kStepCells = 20'000;
    if (cells >= kStepCells && !step)
        step.emplace(InterfaceText("Tabelle wird ge\xE4ndert", "Changing the table"));
}
