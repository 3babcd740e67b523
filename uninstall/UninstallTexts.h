#pragma once
// The uninstaller's own bilingual text table. Its texts are addressed by id
// from 1; an id without text (0, the unused ids, anything beyond the table)
// gives the empty text, which the window shows as the id between two
// question marks.
#include <string>

inline constexpr int kUninstallTextCount = 47;

// german false: the English text.
std::string UninstallText(int id, bool german);
