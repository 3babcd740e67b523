// Fuzz target: any bytes as a bitmap resource give a picture or false;
// never a crash or a picture larger than the reader's limit.
#include "reports/BitmapFile.h"

#include <QImage>

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QImage image;
    if (ReadBitmap(std::string(reinterpret_cast<const char*>(data), size), image)) {
        if (image.isNull() || static_cast<long long>(image.width()) * image.height() > MaxBitmapPixels)
            __builtin_trap();
        image.pixel(image.width() - 1, image.height() - 1);
    }
    return 0;
}
