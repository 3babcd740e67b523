/*
 * Turns the selected cells of a string grid into separated text. TableExportText runs the steps in
 * order: it refuses an empty selection, asks about the fixed cells, then has TableSelectionText
 * build the string with the target's separator. TableElementLines puts such text into a string
 * list, a step left to the caller.
 */
#include "reports/TableExport.h"

#include "modules/TextLookup.h"
#include "platform/Dialogs.h"
#include "platform/StringGrid.h"
#include "platform/StringList.h"

namespace {

constexpr int kTableAskFixedText = 5129;
constexpr int kTableToClipboardCaption = 5128;
constexpr int kTableToFileCaption = 5130;

} // namespace

std::string TableSelectionText(const TStringGrid& grid, bool withFixed, std::string_view cellSeparator,
    std::string_view rowEnd)
{
    const TGridRect selection = grid.Selection();
    std::string text;
    // Counting starts at 0, not at the selection's top, because fixed rows lie above it. With one
    // fixed row and rows 3 to 4 selected, rows 0, 3 and 4 are taken, or just 3 and 4 without fixed
    // cells.
    for (int r = 0; r <= selection.Bottom; ++r) {
        if (!((r < grid.FixedRows() && withFixed) || r >= selection.Top))
            continue;
        bool taken = false;
        for (int c = 0; c <= selection.Right; ++c) {
            if (!((c < grid.FixedCols() && withFixed) || c >= selection.Left))
                continue;
            if (taken)
                text += cellSeparator;
            text += grid.Cell(c, r);
            taken = true;
        }
        if (taken)
            text += rowEnd;
    }
    return text;
}

bool AskTableFixedCells(bool toFile, bool& withFixed)
{
    const MsgAnswer answer = MessageBox(GetText(kTableAskFixedText),
        GetText(toFile ? kTableToFileCaption : kTableToClipboardCaption), MsgButtons::YesNoCancel, MsgIcon::Question);
    // Anything but Yes or No counts as cancel and leaves withFixed untouched.
    if (answer != MsgAnswer::Yes && answer != MsgAnswer::No)
        return false;
    withFixed = answer == MsgAnswer::Yes;
    return true;
}

bool TableExportText(const TStringGrid& grid, TableTarget target, std::string& text)
{
    // Without a selected cell there is nothing to copy, and nothing to ask.
    if (grid.Selection().Empty())
        return false;
    bool withFixed = false;
    if (!AskTableFixedCells(target == TableTarget::File, withFixed))
        return false;
    text = TableSelectionText(grid, withFixed, target == TableTarget::Element ? "|" : "\t", "\r\n");
    return true;
}

std::unique_ptr<TStringList> TableElementLines(const std::string& text)
{
    auto lines = std::make_unique<TStringList>();
    lines->SetText(text);
    return lines;
}
