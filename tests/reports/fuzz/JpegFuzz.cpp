// Fuzz target: any bytes as a JPEG picture from a user give a picture or
// false with a message; never a crash, an exit or a picture beyond the limit.
#include "reports/BitmapFile.h"
#include "reports/PictureFile.h"

#include <QImage>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage image;
    std::string error;
    if (ReadJpeg(std::string(reinterpret_cast<const char*>(data), size), image, error)) {
        if (image.isNull() || static_cast<long long>(image.width()) * image.height() > MaxBitmapPixels)
            __builtin_trap();
        image.pixel(image.width() - 1, image.height() - 1);
    } else if (error.empty()) {
        __builtin_trap();
    }
    return 0;
}
