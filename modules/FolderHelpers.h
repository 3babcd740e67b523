#pragma once
// Listing the sub-folders and files of a folder, making a folder path end in
// the path separator, and copying the files of one folder tree into another.
// Paths are 1252 texts with '/' as the separator; names in result lists are
// bare names without folder, in case-insensitive order. Hidden entries (names
// beginning with '.') and entries that are neither files nor folders are
// never listed or copied.
#include <string>

class TStringList;

// The path separator of the platform.
inline constexpr char kPathDelimiter = '/';

// Clears list, makes it sorted and fills it with the names of the folder's
// sub-folders (without "." and ".."). A missing folder gives an empty list.
void ListSubDirs(const std::string& folder, TStringList& list);

// Clears list, makes it sorted and fills it with the names of the files that
// match the mask at the end of pathWithMask (for instance "/data/*.qel").
// '*' stands for any run of characters, '?' for one; letters match in either
// case, and a mask ending in ".*" also matches names without a dot.
void ListFiles(const std::string& pathWithMask, TStringList& list);

// The path with the separator appended unless it already ends in one. An
// empty path stays empty: there is no folder to end.
std::string AddTrailingBackslash(const std::string& path);

// Copies the files of source that match mask into target, overwriting files
// of the same name, and with withSubfolders the whole tree below: a
// sub-folder is copied only when it does not exist in target yet. Copies are
// made writable for their owner; a target file that is read-only is left
// alone. Returns the number of files copied. Nothing is copied (0) when
// either folder is missing or when target is source or lies inside it.
int CopyDirectory(const std::string& source, const std::string& target, const std::string& mask,
                  bool withSubfolders);
