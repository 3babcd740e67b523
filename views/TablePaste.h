#pragma once
// Reading numbers from clipboard text into a block of table cells: lines
// (at "\r\n", "\n" or "\r") go to rows, tab-separated items to columns.
// Each item is trimmed of blanks and control characters and read with
// either decimal separator; an item that is no number is skipped. Nothing
// past the block's rows and columns is read, whatever the text's size.
#include <functional>
#include <string_view>

// Calls put(row, column, value), both from 0, for every item inside
// rows x columns that is a number.
void ReadPasteBlock(std::string_view text, int rows, int columns,
                    const std::function<void(int row, int column, double value)>& put);

// The text up to its first tab or line break is a number (what a paste
// offers itself for).
bool PasteStartsWithNumber(std::string_view text);
