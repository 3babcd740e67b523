#pragma once
// The program's own picture: the icon of its windows and of its desktop link
// (written beside the program as a picture file the link names).
#include <string>

class QIcon;

QIcon ProgramIcon();
// Writes the picture as a PNG file; false when it cannot be written.
bool SaveProgramIcon(const std::string& path);
