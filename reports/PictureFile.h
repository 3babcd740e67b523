#pragma once
// Picture files a user puts on a report page: JPEG pictures (".jpg",
// ".jpeg" in any case) decoded with libjpeg, anything else read as a
// Windows bitmap. Files from users are outside input: a damaged or huge
// file gives false with a message, never a crash or a huge allocation.
#include <string>

class QImage;

// Decodes JPEG bytes into a 24-bit picture; error tells why not.
bool ReadJpeg(const std::string& bytes, QImage& image, std::string& error);
// Reads the picture file at path by its extension. A file that can't be
// read, is no picture or is larger than a picture may be gives false, and
// error the message for the user: what failed, the file and (for a failed
// read) the system's reason, in the interface's language.
bool ReadPictureFile(const std::string& path, QImage& image, std::string& error);
