#pragma once
// Whole-file reads and writes of raw bytes. Paths are 1252 texts; they are
// turned into UTF-8 file names here, nowhere else.
#include <string>

std::string NativePath(const std::string& ansiPath);

bool ReadWholeFile(const std::string& path, std::string& data);

// Writes data into a temporary file beside path, flushes and syncs it, then
// renames it over path: a failed or interrupted write leaves the old file
// whole. On failure errorText (when given) gets the system's reason.
bool WriteFileAtomic(const std::string& path, const std::string& data,
                     std::string* errorText = nullptr);
