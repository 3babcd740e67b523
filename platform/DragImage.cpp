/*
 * Shows a dragged image as a child widget of the window area it moves over. SetImage clears the
 * pixels of the key colour, and BeginDrag makes from the result both the widget's picture and its
 * mask. The widget belongs to its parent and is held through a QPointer, so a parent destroyed
 * during the drag leaves a null pointer, which DragMove and EndDrag accept.
 */
#include "platform/DragImage.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>

namespace {

// Draws the picture; the widget's mask leaves out the transparent pixels.
class DragPicture : public QWidget {
public:
    DragPicture(QWidget* parent, const QImage& image) : QWidget(parent), image_(image)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(image.size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawImage(0, 0, image_);
    }

private:
    QImage image_;
};

} // namespace

CDragImage::~CDragImage()
{
    EndDrag();
}

void CDragImage::SetImage(const QImage& image, QColor transparent)
{
    // With 32 bits per pixel, each scan line can be read as QRgb values.
    image_ = image.convertToFormat(QImage::Format_ARGB32);
    // Transparent pixels become fully transparent, so both the mask and the
    // drawn picture leave them out.
    const QRgb key = transparent.rgb() & 0xFFFFFFu;
    if (transparent.isValid())
        for (int y = 0; y < image_.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            for (int x = 0; x < image_.width(); ++x)
                if ((line[x] & 0xFFFFFFu) == key)
                    line[x] = 0;
        }
}

bool CDragImage::BeginDrag(QWidget* over, QPoint globalPos)
{
    EndDrag();
    if (!over || image_.isNull())
        return false;
    auto* picture = new DragPicture(over, image_);
    picture->setMask(QBitmap::fromImage(image_.createAlphaMask()));
    picture_ = picture;
    // Needs picture_ set already, and comes before show() so that the picture first appears in its
    // place.
    DragMove(globalPos);
    picture->raise();
    picture->show();
    return true;
}

void CDragImage::DragMove(QPoint globalPos)
{
    if (!picture_)
        return;
    QWidget* over = picture_->parentWidget();
    // With the mouse at (100, 80) in the parent and the hot spot (10, 5), the picture's corner
    // goes to (90, 75).
    picture_->move(over->mapFromGlobal(globalPos) - hotSpot_);
}

void CDragImage::EndDrag()
{
    delete picture_.data();
    picture_ = nullptr;
}

bool CDragImage::Dragging() const
{
    return !picture_.isNull();
}
