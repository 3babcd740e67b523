#pragma once
// How texts go into the '|'-separated lines of a field block and project
// file: a '|' would start a new piece and a line break a new line, so the
// writer puts the broken bar '¦' (0xA6) for '|' and a blank for a line break
// (the memo keeps its breaks as "[NL]", as the format dialog stores them).
#include "platform/StringList.h"

#include <string>
#include <string_view>
#include <vector>

std::string PieceText(std::string_view text);
std::string MemoText(std::string_view text);

// The pieces of one line: every separator ends a piece, two in a row give an
// empty piece, one at the very end gives none, an empty line none at all.
// Linear in the line's length: ruler and values lines of a big field hold
// hundreds of thousands of pieces.
void SplitPieces(std::string_view line, char separator, std::vector<std::string_view>& pieces);
void SplitPieces(std::string_view line, char separator, TStringList& pieces);
