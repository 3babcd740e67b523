// Picture files from users: JPEG decoded by libjpeg, bitmaps by their
// reader, chosen by the extension; damaged and huge files refused with a
// message.
#include "reports/BitmapFile.h"
#include "reports/PictureFile.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <iterator>

namespace {

// Feeds one small JPEG to ReadJpeg whole, damaged, cut short and with a forged size, then writes
// picture files into a temporary folder for ReadPictureFile. Both readers answer with a bool and
// an image or an error text, so the tests also check that a refusal brings a message. The two
// tests share only the sample's bytes, which each reads afresh from the fuzz corpus.
std::string JpegSample()
{
    std::ifstream file(std::string(KELMO_REPORTS_GOLDEN) + "/../fuzz/corpus/jpeg/rgb16x8.jpg", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

TEST(PictureFile, JpegIsDecodedAndDamageRefused)
{
    const std::string jpeg = JpegSample();
    // A sample that can't be opened reads as an empty string; this stops the test before the loops
    // run on nothing.
    ASSERT_GT(jpeg.size(), 100u);
    QImage image;
    std::string error;
    ASSERT_TRUE(ReadJpeg(jpeg, image, error)) << error;
    EXPECT_EQ(image.size(), QSize(16, 8));
    EXPECT_NEAR(qRed(image.pixel(0, 0)), 200, 12);

    // Garbage, empty, the header only: false with libjpeg's message, no exit.
    for (const std::string& damaged : {std::string("not a picture"), std::string(), jpeg.substr(0, 20)}) {
        error.clear();
        EXPECT_FALSE(ReadJpeg(damaged, image, error)) << damaged.size();
        EXPECT_FALSE(error.empty()) << damaged.size();
    }
    // Cut anywhere: an answer, never a crash.
    for (std::size_t length = 0; length < jpeg.size(); length += 7) {
        error.clear();
        // libjpeg can make up for the missing end of a cut file and still deliver an image, so
        // success is allowed and only a refusal needs a message.
        if (!ReadJpeg(jpeg.substr(0, length), image, error)) {
            EXPECT_FALSE(error.empty()) << length;
        }
    }

    // A header claiming 60000 x 60000 pixels is refused before decoding.
    std::string huge = jpeg;
    const std::size_t sof = huge.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    // After the two marker bytes come two of length and one of precision, then the height at 5 and
    // 6 and the width at 7 and 8, high byte first: 0xEA60 is 60000.
    huge[sof + 5] = huge[sof + 7] = '\xEA';
    huge[sof + 6] = huge[sof + 8] = '\x60';
    error.clear();
    EXPECT_FALSE(ReadJpeg(huge, image, error));
    EXPECT_EQ(error, "picture too large");
}

TEST(PictureFile, ExtensionChoosesTheReader)
{
    TempDir folder;
    const std::string jpeg = JpegSample();
    QImage bitmap(5, 3, QImage::Format_RGB32);
    bitmap.fill(Qt::green);
    ASSERT_TRUE(WriteBitmapFile(bitmap, folder / "photo.bmp"));
    for (const char* name : {"photo.JPEG", "photo.jpg"}) {
        std::ofstream(folder / name, std::ios::binary) << jpeg;
    }
    // Bitmap bytes under a JPEG name: the read must fail, as the contents don't overrule the
    // extension.
    std::ofstream(folder / "bitmap.jpg", std::ios::binary) << std::ifstream(folder / "photo.bmp", std::ios::binary).rdbuf();
    struct Case {
        const char* name;
        bool read;
        QSize size;
    };
    for (const Case& c : {Case{"photo.JPEG", true, {16, 8}}, Case{"photo.jpg", true, {16, 8}},
                          Case{"photo.bmp", true, {5, 3}}, Case{"bitmap.jpg", false, {}}, Case{"missing.bmp", false, {}}}) {
        QImage image;
        std::string error;
        EXPECT_EQ(ReadPictureFile(folder / c.name, image, error), c.read) << c.name;
        if (c.read)
            EXPECT_EQ(image.size(), c.size) << c.name;
        else
            EXPECT_FALSE(error.empty()) << c.name;
    }
}

} // namespace
