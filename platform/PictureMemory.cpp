#include "platform/PictureMemory.h"

#include "platform/Memory.h"

#include <sys/mman.h>

#include <limits>
#include <memory>

namespace {
// Below this a picture fills few pages: the ordinary image memory serves.
constexpr qsizetype kLargePicture = 4 << 20;

// The pages of one picture, given back to the system when the mapping goes.
class Mapping {
public:
    Mapping(void* start, size_t length) : start_(start), length_(length) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { munmap(start_, length_); }

private:
    void* start_;
    size_t length_;
};

// The image's clean-up: the image owned the mapping from its making on.
void Unmap(void* info)
{
    std::unique_ptr<Mapping> owned(static_cast<Mapping*>(info));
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
    auto mapping = std::make_unique<Mapping>(start, static_cast<size_t>(length));
    PreferLargePages(start, static_cast<size_t>(length));
    QImage image(static_cast<uchar*>(start), size.width(), size.height(), bytesPerLine, format, Unmap, mapping.get());
    // A null image never calls its clean-up: the mapping stays ours and goes here.
    if (!image.isNull())
        (void)mapping.release();
    return image;
}
