/*
 * Converts between the bytes of a bitmap file and a QImage. Reading goes from the header through
 * the channel masks and the palette to the pixels, and each stage indexes the bytes without
 * further checks because earlier ones have proved the bounds, so the order of the checks matters.
 * Writing builds the complete file in memory, 54 bytes of headers and then the rows, before
 * anything goes to disk.
 */
#include "reports/BitmapFile.h"

#include "platform/FileIO.h"

#include <QImage>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kRgb = 0;       // BI_RGB
constexpr std::uint32_t kBitFields = 3; // BI_BITFIELDS
constexpr std::uint32_t kAlphaBitFields = 6;

// Reads four bytes, lowest first, by starting at the highest and shifting up: 36 00 00 00 in hex
// gives 54. The caller must have checked that at + 4 lies within the bytes. The cast to unsigned
// char keeps a byte of 0x80 or more from being sign-extended over the others.
std::uint32_t U32(const std::string& b, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

std::uint16_t U16(const std::string& b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

// Appends the lowest byte first, the order U32 reads.
void Put32(std::string& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void Put16(std::string& b, std::uint16_t v)
{
    b += static_cast<char>(v & 0xFF);
    b += static_cast<char>(v >> 8);
}

// A channel by its mask, scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(std::uint32_t m) : mask(m)
    {
        // For an empty mask countr_zero would give 32, and shifting a 32-bit value by that is
        // undefined, so shift and bits stay 0.
        if (m) {
            shift = std::countr_zero(m);
            bits = std::popcount(m);
        }
    }
    // Scales with rounding to the nearest step: in a 5-bit channel max is 31, so 31 gives 255 and
    // 16 gives (4080 + 15) / 31 = 132. The result for a missing mask is the caller's choice, 0 for
    // a colour and 255 for alpha.
    int Value(std::uint32_t pixel, int absent) const
    {
        if (!mask)
            return absent;
        const std::uint32_t v = (pixel & mask) >> shift;
        // A full 32-bit mask is handled apart because 1u << 32 is undefined.
        const std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
        return static_cast<int>((static_cast<unsigned long long>(v) * 255 + max / 2) / max);
    }
};

} // namespace

bool ReadBitmap(const std::string& b, QImage& image)
{
    // 26 bytes are the 14-byte file header and the smallest info header of 12, so the reads up to
    // there are in bounds and the subtraction of 14 below cannot wrap.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const std::uint32_t dataOffset = U32(b, 10);
    const std::uint32_t headerSize = U32(b, 14);
    if (headerSize < 12 || headerSize > b.size() - 14)
        return false;
    long long width = 0, height = 0;
    int bitCount = 0;
    std::uint32_t compression = kRgb, colorsUsed = 0;
    std::size_t paletteEntrySize = 4;
    // The 12-byte header has 16-bit sizes, no compression field and palette entries of three bytes
    // instead of four.
    if (headerSize == 12) {
        width = U16(b, 18);
        height = static_cast<std::int16_t>(U16(b, 20));
        bitCount = U16(b, 24);
        paletteEntrySize = 3;
    } else {
        // From here the header is at least 40 bytes long and known to fit, so the fields up to
        // offset 50 can be read.
        if (headerSize < 40)
            return false;
        width = static_cast<std::int32_t>(U32(b, 18));
        height = static_cast<std::int32_t>(U32(b, 22));
        bitCount = U16(b, 28);
        compression = U32(b, 30);
        colorsUsed = U32(b, 46);
    }
    // A negative height marks rows stored from the top down. The sizes are 64-bit, so negating the
    // smallest 32-bit height and multiplying width by height cannot overflow.
    const bool topDown = height < 0;
    if (topDown)
        height = -height;
    if (width <= 0 || height <= 0 || width * height > MaxBitmapPixels)
        return false;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return false;

    // Masks: the defaults of the uncompressed forms, else the header's (or
    // the three values behind a 40-byte header).
    std::uint32_t red = 0, green = 0, blue = 0, alpha = 0;
    if (bitCount == 16) {
        red = 0x7C00;
        green = 0x03E0;
        blue = 0x001F;
    } else if (bitCount == 32) {
        red = 0x00FF0000;
        green = 0x0000FF00;
        blue = 0x000000FF;
    }
    std::size_t paletteAt = 14 + headerSize;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (bitCount != 16 && bitCount != 32)
            return false;
        // The masks start at offset 54 in both cases: directly behind a 40-byte header, or as
        // fields inside a longer one, which must then be at least 52 bytes, or 56 with alpha.
        const std::size_t masksAt = 14 + 40;
        const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
        if (headerSize == 40) {
            if (b.size() < masksAt + 4 * count)
                return false;
            paletteAt += 4 * count;
        } else if (headerSize < 40 + 4 * count) {
            return false;
        }
        red = U32(b, masksAt);
        green = U32(b, masksAt + 4);
        blue = U32(b, masksAt + 8);
        alpha = count == 4 ? U32(b, masksAt + 12) : 0;
        if (!red && !green && !blue)
            return false;
    } else if (compression != kRgb) {
        return false; // run-length and embedded JPEG/PNG forms are not written by the program
    }

    std::vector<QRgb> palette;
    if (bitCount <= 8) {
        const std::size_t full = std::size_t{1} << bitCount;
        // A count of 0 means the full palette, 256 entries at 8 bits; a larger count than the
        // pixel bits can address is cut to that.
        const std::size_t count = colorsUsed == 0 || colorsUsed > full ? full : colorsUsed;
        // Dividing the bytes that are left, rather than multiplying the count, keeps the test free
        // of overflow.
        if (paletteAt > b.size() || count > (b.size() - paletteAt) / paletteEntrySize)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = paletteAt + i * paletteEntrySize;
            // Entries are stored blue, green, red; a fourth byte is skipped.
            palette.push_back(qRgb(static_cast<unsigned char>(b[at + 2]), static_cast<unsigned char>(b[at + 1]),
                                   static_cast<unsigned char>(b[at])));
        }
    }

    // Each row is padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, which
    // gives (120 + 31) / 32 = 4 words or 16 bytes.
    const unsigned long long stride = ((static_cast<unsigned long long>(width) * bitCount + 31) / 32) * 4;
    // The file must hold all rows before the picture is allocated, and the pixel loop below relies
    // on this for its unchecked reads.
    if (dataOffset > b.size() || stride * static_cast<unsigned long long>(height) > b.size() - dataOffset)
        return false;

    QImage picture(static_cast<int>(width), static_cast<int>(height),
                   alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const Channel r(red), g(green), bl(blue), a(alpha);
    for (long long row = 0; row < height; ++row) {
        const std::size_t line = dataOffset + static_cast<std::size_t>(stride * static_cast<unsigned long long>(row));
        // Without the top-down mark the first row in the file is the bottom row of the picture.
        QRgb* out = reinterpret_cast<QRgb*>(picture.scanLine(static_cast<int>(topDown ? row : height - 1 - row)));
        for (long long x = 0; x < width; ++x) {
            const std::size_t ux = static_cast<std::size_t>(x);
            if (bitCount <= 8) {
                const std::size_t bitAt = ux * static_cast<std::size_t>(bitCount);
                const unsigned byte = static_cast<unsigned char>(b[line + bitAt / 8]);
                // The leftmost pixel sits in the highest bits. At 4 bits, pixel 2 starts at bit 8
                // and is shifted down by 4, while pixel 3 starts at bit 12 and is shifted by 0.
                const unsigned index = (byte >> (8 - bitCount - static_cast<int>(bitAt % 8))) & ((1u << bitCount) - 1);
                // A shortened palette may have fewer entries than the index can reach; such pixels
                // become black.
                out[x] = index < palette.size() ? palette[index] : qRgb(0, 0, 0);
            } else if (bitCount == 24) {
                const std::size_t at = line + ux * 3;
                out[x] = qRgb(static_cast<unsigned char>(b[at + 2]), static_cast<unsigned char>(b[at + 1]),
                              static_cast<unsigned char>(b[at]));
            } else {
                const std::uint32_t pixel = bitCount == 16 ? U16(b, line + ux * 2) : U32(b, line + ux * 4);
                out[x] = qRgba(r.Value(pixel, 0), g.Value(pixel, 0), bl.Value(pixel, 0), a.Value(pixel, 255));
            }
        }
    }
    // The caller's image is replaced only here, so it is unchanged whenever the result is false.
    image = std::move(picture);
    return true;
}

bool ReadBitmapFile(const std::string& path, QImage& image)
{
    std::string bytes;
    return ReadWholeFile(path, bytes) && ReadBitmap(bytes, image);
}

std::string BitmapBytes(const QImage& source)
{
    if (source.isNull())
        return {};
    // The conversion gives one QRgb per pixel, which the row loop below relies on; transparency is
    // not written.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const std::uint32_t width = static_cast<std::uint32_t>(image.width());
    const std::uint32_t height = static_cast<std::uint32_t>(image.height());
    // Rounds the row up to four bytes: 5 pixels need 15 bytes and take 16.
    const std::uint32_t stride = (width * 3 + 3) & ~3u;
    const std::uint32_t dataSize = stride * height;
    std::string b;
    b.reserve(54 + dataSize);
    b += "BM";
    Put32(b, 54 + dataSize);
    Put32(b, 0);
    Put32(b, 54);
    Put32(b, 40);
    Put32(b, width);
    // Written as a positive height, which means rows from the bottom up; the loop below runs in
    // that order.
    Put32(b, height);
    Put16(b, 1);
    Put16(b, 24);
    Put32(b, kRgb);
    Put32(b, dataSize);
    // The field counts pixels per metre: 96 / 0.0254 is about 3780.
    Put32(b, 3780); // 96 dpi
    Put32(b, 3780);
    Put32(b, 0);
    Put32(b, 0);
    for (int row = static_cast<int>(height) - 1; row >= 0; --row) {
        const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
        const std::size_t start = b.size();
        for (std::uint32_t x = 0; x < width; ++x) {
            b += static_cast<char>(qBlue(in[x]));
            b += static_cast<char>(qGreen(in[x]));
            b += static_cast<char>(qRed(in[x]));
        }
        // Fills the row up to the stride, one zero byte for a width of 5.
        b.append(stride - (b.size() - start), '\0');
    }
    return b;
}

bool WriteBitmapFile(const QImage& image, const std::string& path)
{
    const std::string bytes = BitmapBytes(image);
    // A null picture gives no bytes and returns false before the path is touched.
    return !bytes.empty() && WriteFileAtomic(path, bytes);
}
