// Bitmap resources: what we write Qt reads, what Qt writes we read, and
// damaged files are refused before anything is allocated.
#include "reports/BitmapFile.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Checks the bitmap writer and reader against Qt's own BMP code in each direction, so an error
// common to both cannot cancel itself out. Sample paints colours that depend on x and y, which
// makes swapped rows or columns visible. The refusal test takes one good file, overwrites a header
// field in a copy and expects the reader to return false.
QImage Sample(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 40, y * 60, (x + y) * 10));
    return image;
}

std::string QtBitmap(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "BMP"));
    return bytes.toStdString();
}

// Stores v with the low byte first, as BMP headers do, whatever the machine's byte order: 70
// becomes 46 00 00 00 in hex. The caller must leave four bytes from at on, since the index is not
// checked.
void Put32(std::string& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

TEST(BitmapFile, WritesWhatQtReadsAndReadsWhatQtWrites)
{
    // Odd widths matter because BMP rows are padded to four bytes: three pixels of 24 bits take 9
    // bytes and are stored as 12.
    for (const QSize size : {QSize(1, 1), QSize(3, 2), QSize(5, 4)}) {
        const QImage sample = Sample(size.width(), size.height());
        const std::string ours = BitmapBytes(sample);
        QImage byQt;
        ASSERT_TRUE(byQt.loadFromData(reinterpret_cast<const uchar*>(ours.data()), static_cast<int>(ours.size()), "BMP"));
        EXPECT_EQ(byQt.convertToFormat(QImage::Format_RGB32), sample);

        for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32, QImage::Format_Indexed8,
                                      QImage::Format_Mono}) {
            const QImage converted = sample.convertToFormat(format);
            QImage read;
            ASSERT_TRUE(ReadBitmap(QtBitmap(converted), read)) << format;
            // The comparison is with the converted image, not the sample, because Indexed8 and
            // Mono lose colours before the file is written.
            EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), converted.convertToFormat(QImage::Format_RGB32))
                << format;
        }
    }
    TempDir folder;
    ASSERT_TRUE(WriteBitmapFile(Sample(4, 4), folder / "a.bmp"));
    QImage read;
    ASSERT_TRUE(ReadBitmapFile(folder / "a.bmp", read));
    EXPECT_EQ(read, Sample(4, 4));
    EXPECT_FALSE(WriteBitmapFile(QImage(), folder / "b.bmp"));
    EXPECT_FALSE(ReadBitmapFile(folder / "b.bmp", read));
}

TEST(BitmapFile, RefusesDamagedAndForgedHeaders)
{
    const std::string good = BitmapBytes(Sample(3, 2));
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Offsets follow the BMP header: 10 pixel start, 14 header size, 18 width, 22 height, 28
    // depth, 30 compression. Depth has only 16 bits, so that case also zeroes the low half of the
    // compression field. The most negative height has no positive counterpart in 32 bits.
    const Case cases[] = {
        {"huge width", 18, 0x7FFFFFFF},
        {"huge height", 22, 0x40000000},
        {"no width", 18, 0},
        {"most negative height", 22, 0x80000000},
        {"pixels beyond the file", 10, 70},
        {"offset beyond the file", 10, 0xFFFFFFF0},
        {"run-length compressed", 30, 1},
        {"odd depth", 28, 0x00000007},
        {"header past the end", 14, 0xFFFFFF00},
    };
    for (const Case& c : cases) {
        std::string forged = good;
        Put32(forged, c.at, c.value);
        QImage image;
        EXPECT_FALSE(ReadBitmap(forged, image)) << c.what;
    }
    QImage image;
    // One missing byte at the end is enough for a refusal, since the last row is then incomplete.
    EXPECT_FALSE(ReadBitmap(good.substr(0, good.size() - 1), image));
    EXPECT_FALSE(ReadBitmap("BM", image));
    EXPECT_FALSE(ReadBitmap("PNG not a bitmap at all, long enough", image));
    EXPECT_TRUE(ReadBitmap(good, image));
    // Top-down rows read the right way up.
    std::string topDown = good;
    Put32(topDown, 22, static_cast<std::uint32_t>(-2));
    ASSERT_TRUE(ReadBitmap(topDown, image));
    // A negative height means that the first stored row is the top one. The rows were stored
    // bottom first, so the result is the sample upside down.
    EXPECT_EQ(image, Sample(3, 2).mirrored(false, true));
}

} // namespace
