// Fuzz target: any clipboard text pasted into a block of cells writes only
// inside the block, once per cell at most, and never reads past the text.
#include "views/TablePaste.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int rows = 1 + data[0] % 16;
    const int columns = 1 + data[1] % 16;
    const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
    std::set<std::pair<int, int>> written;
    ReadPasteBlock(text, rows, columns, [&](int row, int column, double) {
        if (row < 0 || row >= rows || column < 0 || column >= columns || !written.insert({row, column}).second)
            std::abort();
    });
    PasteStartsWithNumber(text);
    return 0;
}
