#pragma once
// Numbered export files in the export folder: base + four digits +
// extension ("ExportTable0002.txt"), the first free number from 0001 on.
// An existing export file is never overwritten: when 0001 to 9999 are all
// taken there is no name, and the export ends in a message.
#include <string>
#include <string_view>

class QImage;
class TStringList;

// The full path of the first free name, "" when every number is taken.
std::string NextExportFileName(std::string_view folder, std::string_view base, std::string_view extension);

// Writes into the next free numbered file. path receives the file's full
// path (or "" when no name was free). A failure (no free number, folder not
// writable, disk full) shows text 718 with the path and answers false; it
// never throws. The file is written beside its name and takes the name once
// complete, so a failed write leaves no half file; a file that took the
// name meanwhile stays, and the export takes the next number.
bool WriteExportText(const std::string& folder, std::string_view base, const std::string& text, std::string& path);
bool WriteExportBitmap(const std::string& folder, std::string_view base, const QImage& image, std::string& path);
