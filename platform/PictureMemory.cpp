#include "platform/PictureMemory.h"

#include "platform/Memory.h"

#include <sys/mman.h>

#include <limits>

namespace {
// Below this a picture fills few pages: the ordinary image memory serves.
constexpr qsizetype kLargePicture = 4 << 20;

struct Mapping {
    void* Start;
    size_t Length;
};

void Unmap(void* info)
{
    auto* mapping = static_cast<Mapping*>(info);
    munmap(mapping->Start, mapping->Length);
    delete mapping;
}
} // namespace

QImage NewPicture(const QSize& size, QImage::Format format)
{
    if (size.isEmpty())
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Lines aligned to 4 bytes, as the image's own memory has them.
    const qint64 bytesPerLine = ((static_cast<qint64>(size.width()) * depth + 31) / 32) * 4;
    const qint64 length = bytesPerLine * size.height();
    if (length < kLargePicture || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    void* start = mmap(nullptr, static_cast<size_t>(length), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (start == MAP_FAILED)
        return QImage();
    PreferLargePages(start, static_cast<size_t>(length));
    auto* mapping = new Mapping {start, static_cast<size_t>(length)};
    QImage image(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format, Unmap, mapping);
    if (image.isNull())
        Unmap(mapping);
    return image;
}
