#pragma once
// The picture of a thing being dragged: an image whose pixels of one colour
// are transparent, shown over a widget with its hot spot under the mouse.
// The picture lies on top of the widget's children and lets every mouse
// event through to them. The object is owned by its creator and keeps the
// picture until the next SetImage.
#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class CDragImage {
public:
    CDragImage() = default;
    ~CDragImage();
    CDragImage(const CDragImage&) = delete;
    CDragImage& operator=(const CDragImage&) = delete;

    // The picture; pixels of exactly the transparent colour are not drawn.
    void SetImage(const QImage& image, QColor transparent);
    QImage Image() const { return image_; }
    // The pixel of the picture that stays under the mouse.
    void SetHotSpot(QPoint hotSpot) { hotSpot_ = hotSpot; }
    QPoint HotSpot() const { return hotSpot_; }

    // Shows the picture over the widget at a position on the screen. False
    // (and nothing shown) without a picture or a widget.
    bool BeginDrag(QWidget* over, QPoint globalPos);
    void DragMove(QPoint globalPos);
    void EndDrag();
    bool Dragging() const;
    // The picture's widget while dragging (for tests and hit checks).
    QWidget* Picture() const { return picture_; }

private:
    QImage image_;
    QImage mask_;
    QPoint hotSpot_;
    QPointer<QWidget> picture_;
};
