#pragma once
// Windows bitmap files (".bmp") as report resources keep their pictures:
// written as uncompressed 24-bit pictures, read in the uncompressed forms
// (1, 4, 8, 16, 24 and 32 bits per pixel, with or without bit-field masks)
// that Windows programs write. A resource file is outside input: the reader
// checks every size against the file before it allocates, so a damaged or
// forged header gives false, never a crash or a huge picture.
#include <string>

class QImage;

// Largest picture the reader accepts, in pixels.
inline constexpr long long MaxBitmapPixels = 64LL * 1024 * 1024;

bool ReadBitmap(const std::string& bytes, QImage& image);
bool ReadBitmapFile(const std::string& path, QImage& image);
// The picture's bytes as a bitmap file; empty for a null picture.
std::string BitmapBytes(const QImage& image);
// Written beside the path and renamed over it once complete.
bool WriteBitmapFile(const QImage& image, const std::string& path);
