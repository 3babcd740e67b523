/*
 * Cuts pasted text into rows and items in one forward walk and hands the numbers to the caller's
 * function, so nothing here knows the grid. The check for a leading number looks only at a bounded
 * head of the text, however long the text is.
 */
#include "views/TablePaste.h"

#include "platform/Numbers.h"

namespace {

// Anything longer cannot be the number a paste starts with.
constexpr std::size_t kNumberProbe = 256;

std::string_view Trimmed(std::string_view item)
{
    while (!item.empty() && static_cast<unsigned char>(item.front()) <= ' ')
        item.remove_prefix(1);
    while (!item.empty() && static_cast<unsigned char>(item.back()) <= ' ')
        item.remove_suffix(1);
    return item;
}

} // namespace

void ReadPasteBlock(std::string_view text, int rows, int columns,
                    const std::function<void(int row, int column, double value)>& put)
{
    std::size_t pos = 0;
    for (int r = 0; r < rows && pos < text.size(); ++r) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::size_t item = pos;
        // An item may start right at the line's end: "5\t" has an empty second item. After the
        // last item the position is end + 1, which stops the loop.
        for (int c = 0; c < columns && item <= end; ++c) {
            std::size_t stop = text.find('\t', item);
            if (stop == std::string_view::npos || stop > end)
                stop = end;
            double v = 0;
            if (TryStrToFloatAnySep(Trimmed(text.substr(item, stop - item)), v))
                put(r, c, v);
            item = stop + 1;
        }
        pos = end;
        // "\r\n" is one break, but an empty line still takes a row: "1\r\n\r\n2" puts 2 into row
        // 2.
        if (pos < text.size() && text[pos] == '\r')
            ++pos;
        if (pos < text.size() && text[pos] == '\n')
            ++pos;
    }
}

bool PasteStartsWithNumber(std::string_view text)
{
    const std::string_view head = text.substr(0, kNumberProbe);
    const std::size_t end = head.find_first_of("\t\r\n");
    // A full probe without a break may be a longer item cut short, whose head could still read as
    // a number.
    if (end == std::string_view::npos && head.size() >= kNumberProbe)
        return false;
    double v = 0;
    return TryStrToFloatAnySep(head.substr(0, end), v);
}
