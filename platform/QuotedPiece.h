#pragma once
// A piece of outside text (a file's cell, a typed entry, a line read) as a
// message quotes it: so that a message box stays small and quick to lay out
// whatever the file holds, at most QuotedPieceLength characters of it, and
// "..." where it was cut. Line breaks, tabs and other control characters
// stand as one blank each, so that the piece stays on its line.
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t QuotedPieceLength = 80;

std::string QuotedPiece(std::string_view text);
