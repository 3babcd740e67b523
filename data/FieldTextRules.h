#pragma once
// How texts go into the '|'-separated lines of a field block and project
// file: a '|' would start a new piece and a line break a new line, so the
// writer puts the broken bar '¦' (0xA6) for '|' and a blank for a line break
// (the memo keeps its breaks as "[NL]", as the format dialog stores them).
#include <string>
#include <string_view>

std::string PieceText(std::string_view text);
std::string MemoText(std::string_view text);
// A text at the end of a blank-separated line: only line breaks matter.
std::string LineText(std::string_view text);
