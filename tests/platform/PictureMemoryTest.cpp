// Pictures of many megabytes get memory of their own; small ones the
// image's own. Either is a whole, writable picture, and a pixmap made from
// it draws on the same memory.
#include "platform/PictureMemory.h"

#include <QPixmap>

#include <gtest/gtest.h>

TEST(PictureMemory, PicturesLargeAndSmallAreWholeAndWritable)
{
    const QSize sizes[] = {{735, 450}, {4096, 4096}, {1, 1}, {8191, 3}};
    for (const QSize& size : sizes) {
        QImage picture = NewPicture(size, QImage::Format_RGB32);
        ASSERT_FALSE(picture.isNull()) << size.width() << " x " << size.height();
        EXPECT_EQ(picture.size(), size);
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_GE(picture.bytesPerLine(), size.width() * 4);
        picture.fill(Qt::red);
        EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::red));
        picture.setPixel(size.width() - 1, size.height() - 1, qRgb(0, 0, 255));
        EXPECT_EQ(picture.pixel(size.width() - 1, size.height() - 1), qRgb(0, 0, 255));
        // The 2D page keeps its picture as a pixmap: the picture's memory
        // goes with it, not a copy.
        const uchar* bits = picture.constBits();
        const QPixmap kept = QPixmap::fromImage(std::move(picture));
        EXPECT_EQ(kept.toImage().constBits(), bits) << size.width() << " x " << size.height();
    }
    EXPECT_TRUE(NewPicture(QSize(0, 10), QImage::Format_RGB32).isNull());
}
